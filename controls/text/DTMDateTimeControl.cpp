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
    DTPicker->OnChange = [this] { UserChange(m_cleanDate, L"Error on DTPicker_Change"); };
    DTPicker->OnClick = [this] { UserChange(m_setDate, L"Error on DTPicker_Click"); };
    DTPicker->OnKeyPress = [this](SHORT&) { UserChange(m_setDate, L"Error on DTPicker_KeyPress"); };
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
        if (FAILED(hr = ClearChangedMark(kStatusModeNone))) return hr;
        DTPicker->SetBackColor(NormalColor());
        m_cleanDate = DTPicker->Value();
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
    DTPicker->SetCustomFormat(m_record.FormatString);
    DATE date = 0;
    const HRESULT hr = wren::rt::CDate(value, &date);
    if (FAILED(hr)) return hr;
    m_setDate = date;
    DTPicker->SetValue(date);
    return S_OK;
}

HRESULT DTMDateTimeControl::ReadValueBack()
{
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

void DTMDateTimeControl::UserChange(DATE reference, const wchar_t* context)
{
    HRESULT hr = PutHot(DTPicker->Value() != reference ? VARIANT_TRUE : VARIANT_FALSE);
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
