#include "controls/text/DTMDateTimeControl.h"

#include "platform/automation/ComBstr.h"
#include "platform/usercontrol/RuntimeFunctions.h"

#include <algorithm>

namespace {

using wren::Err;
using wren::PropertyBag;

constexpr wchar_t kDateTimeStatusProgId[] = L"DTMControlsWrenR1.DTMStatusControl";
constexpr SHORT kDateTimeCustomFormat = 3;
constexpr float kDateTimeStatusSize = 375;
constexpr float kDateTimeGap = 10;
constexpr float kDateTimeSmallestHeight = 100;
constexpr float kDateTimeShortHeight = 150;
constexpr float kDateTimeNarrowestWidth = 500;

// The picker's custom format that shows text as it is, quoted; the format has no way to quote an
// apostrophe, which shows as a typographic one.
std::wstring TextAsPickerFormat(const std::wstring& text)
{
    std::wstring quoted = L"'";
    for (wchar_t c : text) quoted += c == L'\'' ? L'\u2019' : c;
    return quoted + L"'";
}

}  // namespace

// ---- Life of the user control.

HRESULT DTMDateTimeControl::CreateConstituents()
{
    m_tooltipLabel = Controls.Add<wren::Label>(L"TooltipLabel");
    if (m_tooltipLabel == nullptr) return Err().HResult();
    m_tooltipLabel->Move(0, 0, 3495, kDateTimeStatusSize);
    m_tooltipLabel->ZOrder(1);  // under the other constituents
    m_status = Controls.Add(kDateTimeStatusProgId, L"DTMStatusControl1");
    if (m_status == nullptr) return Err().HResult();
    m_status->Move(0, 0, kDateTimeStatusSize, kDateTimeStatusSize);
    DTPicker = Controls.Add<wren::DTPicker>(L"DTPicker");
    if (DTPicker == nullptr) return Err().HResult();
    DTPicker->SetFormat(kDateTimeCustomFormat);
    DTPicker->SetCustomFormat(kDesignFormat);
    DTPicker->OnChange = [this] { UserChange(m_cleanDate, m_cleanIsDate, true, L"Error on DTPicker_Change"); };
    DTPicker->OnClick = [this] { UserChange(m_setDate, m_setIsDate, false, L"Error on DTPicker_Click"); };
    DTPicker->OnKeyPress = [this](SHORT&) { UserChange(m_setDate, m_setIsDate, false, L"Error on DTPicker_KeyPress"); };
    // A typed value the picker refused: the indicator says why until the next change.
    DTPicker->OnRefused = [this](const std::wstring& reason) {
        m_refusalMarked = true;
        const HRESULT hr =
            wren::controls::DataControlCore::SetStatusMode(kStatusModeInvalidValue, CComBSTR(reason.c_str()));
        if (FAILED(hr)) LogFailure(L"Error on DTPicker_KeyPress", hr);
    };
    m_inner = DTPicker;
    Size(3495, 375);
    return S_OK;
}

void DTMDateTimeControl::UserControl_Initialize()
{
    m_value = CComVariant(L"");
    (void)SetIndicatorStretch(false);
}

HRESULT DTMDateTimeControl::UserControl_InitProperties()
{
    m_record.Help.clear();
    m_record.FormatString.clear();
    return S_OK;
}

void DTMDateTimeControl::UserControl_Resize()
{
    if (Height() <= kDateTimeSmallestHeight) SetHeight(kDateTimeShortHeight);
    if (Width() < kDateTimeNarrowestWidth) SetWidth(kDateTimeNarrowestWidth);
    const float statusWidth = m_status->Width();
    DTPicker->Move(statusWidth + kDateTimeGap, 0, std::max<float>(0, Width() - statusWidth - kDateTimeGap), Height());
}

void DTMDateTimeControl::UserControl_EnterFocus() { RebuildTooltip(); }

void DTMDateTimeControl::UserControl_Terminate() { ReleaseCommon(); }

// ---- The common members where the control departs from the base.

HRESULT DTMDateTimeControl::GetGenericDtm(IGenericDtm** genericDtm)
{
    if (genericDtm == nullptr) return E_POINTER;
    *genericDtm = m_dtm;
    if (*genericDtm != nullptr) (*genericDtm)->AddRef();
    return S_OK;
}

HRESULT DTMDateTimeControl::PutGenericDtm(IGenericDtm* genericDtm)
{
    m_dtm = genericDtm;
    Changed(L"IDtmControl_GenericDtm");
    return S_OK;
}

HRESULT DTMDateTimeControl::PutHot(VARIANT_BOOL hot)
{
    m_hot = hot == VARIANT_TRUE ? VARIANT_TRUE : VARIANT_FALSE;
    HRESULT hr = S_OK;
    if (m_hot != VARIANT_FALSE) {
        DTPicker->SetBackColor(HotColor());
        if (FAILED(hr = MarkChangedUnlessInvalid())) return hr;
    } else {
        // A value that is no date stays marked.
        hr = m_noDateText.empty() ? ClearChangedMark(kStatusModeNone) : MarkNoDate();
        if (FAILED(hr)) return hr;
        DTPicker->SetBackColor(NormalColor());
        m_cleanDate = DTPicker->Value();
        m_cleanIsDate = m_showsDate;
    }
    Changed(L"IDTMDataControl_Hot");
    return S_OK;
}

HRESULT DTMDateTimeControl::PutAccess(LONG access)
{
    // Only kept: the picker stays enabled.
    m_access = access;
    Changed(L"IDTMDataControl_Access");
    return S_OK;
}

HRESULT DTMDateTimeControl::PutValue(const VARIANT& value)
{
    (void)SetValueLogged(value, L"Error on IDTMDataControl_Value");
    return S_OK;
}

bool DTMDateTimeControl::SetValueLogged(const VARIANT& given, const wchar_t* context)
{
    CComVariant value;
    HRESULT hr = VariantCopyInd(&value, &given);
    if (SUCCEEDED(hr)) hr = wren::controls::DataControlCore::PutValue(value);
    if (FAILED(hr)) LogFailure(context, hr);
    return SUCCEEDED(hr);
}

HRESULT DTMDateTimeControl::ShowValue(const VARIANT& value)
{
    DATE date = 0;
    const HRESULT hr = wren::rt::CDate(value, &date);
    if (FAILED(hr)) {
        // Shown as it is, never as the date the picker held; the failure is logged by the caller.
        std::wstring text;
        (void)wren::rt::CStr(value, &text);
        m_noDateText = text;
        m_setIsDate = m_cleanIsDate = false;
        ShowInPlaceOfDate(text);
        if (!text.empty()) (void)MarkNoDate();
        return hr;
    }
    m_noDateText.clear();
    if (m_noDateMarked) {
        m_noDateMarked = false;
        const HRESULT cleared = ClearChangedMark(kStatusModeNone);
        if (FAILED(cleared)) return cleared;
    }
    m_setDate = date;
    m_setIsDate = true;
    ShowPickerDate();
    DTPicker->SetValue(date);
    return S_OK;
}

HRESULT DTMDateTimeControl::ReadValueBack()
{
    // While the picker shows no date of its own, the value put stays what Value gives.
    if (!m_showsDate) return S_OK;
    // Without a pattern, the general date form: the short date, then the time unless it is midnight.
    const DATE picked = DTPicker->Value();
    std::wstring text;
    if (!m_record.FormatString.empty()) {
        text = wren::DTPicker::FormatPickerDate(picked, m_record.FormatString);
    } else {
        const CComVariant date(picked, VT_DATE);
        text = wren::rt::Format(date, L"Short Date");
        if (picked != static_cast<double>(static_cast<long long>(picked))) {
            text += L" " + wren::rt::Format(date, L"Long Time");
        }
    }
    m_value = CComVariant(text.c_str());
    return S_OK;
}

HRESULT DTMDateTimeControl::SetStatusMode(LONG mode, BSTR text)
{
    if ((mode == kStatusModeReadError || mode == kStatusModeNotLoaded) && m_hot == VARIANT_FALSE) {
        // A read error, or a value not read yet, shows no date: the one the picker holds (the
        // dialog's stored one) was not read.
        m_noDateText.clear();
        m_setIsDate = m_cleanIsDate = false;
        ShowInPlaceOfDate(L"");
    } else if (!m_noDateText.empty() &&
               (mode == kStatusModeNone || mode == kStatusModeNormal || mode == kStatusModeDynamicValue)) {
        // A good state does not hide that the value is no date.
        m_statusMode = mode;
        return MarkNoDate();
    }
    m_noDateMarked = false;
    return wren::controls::DataControlCore::SetStatusMode(mode, text);
}

void DTMDateTimeControl::ShowInPlaceOfDate(const std::wstring& text)
{
    m_showsDate = false;
    DTPicker->SetCustomFormat(TextAsPickerFormat(text));
}

void DTMDateTimeControl::ShowPickerDate()
{
    m_showsDate = true;
    DTPicker->SetCustomFormat(m_record.FormatString);
}

HRESULT DTMDateTimeControl::MarkNoDate()
{
    m_noDateMarked = true;
    const std::wstring words = L"\"" + m_noDateText + L"\" is no date";
    return wren::controls::DataControlCore::SetStatusMode(kStatusModeInvalidValue, CComBSTR(words.c_str()));
}

HRESULT DTMDateTimeControl::PutDataItemDef(IDispatch* node)
{
    // Attributes the definition leaves out keep their earlier values; the format reaches the
    // picker with the next value.
    const HRESULT hr = wren::controls::DataControlCore::PutDataItemDef(node);
    if (FAILED(hr)) return hr;
    Changed(L"IDTMDataControl_DataItemDef");
    return S_OK;
}

HRESULT DTMDateTimeControl::PutDeviceDataDef(IDispatch* node)
{
    const HRESULT hr = wren::controls::DataControlCore::PutDeviceDataDef(node);
    if (FAILED(hr)) return hr;
    Changed(L"IDTMDataControl_DeviceDataDef");
    return S_OK;
}

HRESULT DTMDateTimeControl::TakeUserValue(VARIANT*) { return S_OK; }

HRESULT DTMDateTimeControl::TakeDeviceValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    if (m_hot != VARIANT_FALSE) return S_OK;
    if (SetValueLogged(*value, DeviceValueErrorText())) {
        const HRESULT hr = ClearReadError();
        if (FAILED(hr)) LogFailure(DeviceValueErrorText(), hr);
    }
    return S_OK;
}

HRESULT DTMDateTimeControl::get_ToolTipText(BSTR* text) { return CComBSTR(TooltipText()).CopyTo(text); }

HRESULT DTMDateTimeControl::put_ToolTipText(BSTR text)
{
    SetTooltipText(wren::BstrToWString(text));
    Changed(L"ToolTipText");
    return S_OK;
}

// ---- User changes.

void DTMDateTimeControl::UserChange(DATE reference, bool referenceIsDate, bool change, const wchar_t* context)
{
    HRESULT hr = S_OK;
    if (m_refusalMarked && change) {
        m_refusalMarked = false;
        hr = wren::controls::DataControlCore::SetStatusMode(kStatusModeNone, nullptr);
    }
    if (SUCCEEDED(hr) && !m_showsDate && change) {
        // The user picked a date in place of none: it shows, and the mark of the value that was no
        // date goes with that value.
        m_noDateText.clear();
        if (m_noDateMarked) {
            m_noDateMarked = false;
            hr = wren::controls::DataControlCore::SetStatusMode(kStatusModeNone, nullptr);
        }
        ShowPickerDate();
    }
    // A click or key that picked nothing leaves a picker without a date as it is.
    if (SUCCEEDED(hr) && m_showsDate) {
        hr = PutHot(!referenceIsDate || DTPicker->Value() != reference ? VARIANT_TRUE : VARIANT_FALSE);
    }
    if (SUCCEEDED(hr)) hr = NotifyContainer();
    if (FAILED(hr)) LogFailure(context, hr);
}

// ---- Persistence.

HRESULT DTMDateTimeControl::UserControl_ReadProperties(PropertyBag& PropBag)
{
    HRESULT hr = ReadCommonProperties(PropBag, CComVariant(L"test"));
    if (FAILED(hr)) return hr;
    CComVariant text;
    if (FAILED(hr = PropBag.ReadProperty(L"ToolTipText", CComVariant(L""), &text))) return hr;
    std::wstring toolTip;
    if (FAILED(hr = wren::rt::CStr(text, &toolTip))) return hr;
    // The label's own tooltip text, not the control's.
    m_tooltipLabel->SetToolTipText(toolTip);
    return S_OK;
}

HRESULT DTMDateTimeControl::UserControl_WriteProperties(PropertyBag& PropBag)
{
    const HRESULT hr = WriteCommonProperties(PropBag, CComVariant(L""), wren::controls::PreviousValueKey::AfterValue);
    if (FAILED(hr)) return hr;
    return PropBag.WriteProperty(L"ToolTipText", CComVariant(TooltipText().c_str()), CComVariant(L""));
}
