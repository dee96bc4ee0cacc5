#include "controls/text/DTMDateTimeControl.h"

#include "controls/DTMStatusControl.h"
#include "controls/Log.h"
#include "controls/ResourceManager.h"
#include "controls/data/DataControlRecords.h"
#include "controls/text/ControlSupport.h"
#include "platform/automation/ComBstr.h"
#include "platform/usercontrol/RuntimeFunctions.h"

#include <algorithm>

namespace {

using wren::Err;
using wren::PropertyBag;

constexpr wchar_t kDateTimeStatusProgId[] = L"DTMControlsWrenR1.DTMStatusControl";
constexpr wchar_t kDateTimeLoggerName[] = L"DTMDateTimeControl";
constexpr OLE_COLOR kDateTimeHotColor = 0x0000FFFF;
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
    TooltipLabel = Controls.Add<wren::Label>(L"TooltipLabel");
    if (TooltipLabel == nullptr) return Err().HResult();
    TooltipLabel->Move(0, 0, 3495, 375);
    TooltipLabel->ZOrder(1);  // under the other constituents
    DTMStatusControl1 = Controls.Add(kDateTimeStatusProgId, L"DTMStatusControl1");
    if (DTMStatusControl1 == nullptr) return Err().HResult();
    DTMStatusControl1->Move(0, 0, kDateTimeStatusSize, kDateTimeStatusSize);
    DTPicker = Controls.Add<wren::DTPicker>(L"DTPicker");
    if (DTPicker == nullptr) return Err().HResult();
    DTPicker->SetFormat(kDateTimeCustomFormat);
    DTPicker->SetCustomFormat(kDesignFormat);
    DTPicker->OnChange = [this] { UserChange(m_cleanDate, L"Error on DTPicker_Change"); };
    DTPicker->OnClick = [this] { UserChange(m_setDate, L"Error on DTPicker_Click"); };
    DTPicker->OnKeyPress = [this](SHORT&) { UserChange(m_setDate, L"Error on DTPicker_KeyPress"); };
    Size(3495, 375);
    return S_OK;
}

void DTMDateTimeControl::UserControl_Initialize()
{
    m_value = CComVariant(L"");
    const CComVariant stretch(false);
    (void)DTMStatusControl1->Object().PutProperty(DISPID_DTMStatusControl_Stretch, &stretch);
}

HRESULT DTMDateTimeControl::UserControl_InitProperties()
{
    m_help.clear();
    m_formatText.clear();
    return S_OK;
}

void DTMDateTimeControl::UserControl_Resize()
{
    if (Height() <= kDateTimeSmallestHeight) SetHeight(kDateTimeShortHeight);
    if (Width() < kDateTimeNarrowestWidth) SetWidth(kDateTimeNarrowestWidth);
    const float statusWidth = DTMStatusControl1->Width();
    DTPicker->Move(statusWidth + kDateTimeGap, 0, std::max<float>(0, Width() - statusWidth - kDateTimeGap), Height());
}

void DTMDateTimeControl::UserControl_EnterFocus() { RebuildTooltip(); }

void DTMDateTimeControl::UserControl_Terminate()
{
    m_logger.Release();
    m_dataItemNode.Release();
    m_deviceDataNode.Release();
    if (m_tooltip) {
        (void)m_tooltip->Destroy();
        m_tooltip.Release();
    }
}

void DTMDateTimeControl::LogFailure(const wchar_t* context, HRESULT failure)
{
    wren::controls::LogFailure(m_logger, kDateTimeLoggerName, context, failure);
}

void DTMDateTimeControl::RebuildTooltip()
{
    wren::controls::TooltipSettings settings;
    settings.errorContext = L"Error in CreateTooltip of DtmDataCombo ";
    wren::controls::RebuildTooltip(m_tooltip, settings, m_help, m_visible, hWnd(), DTPicker->hWnd(), &m_toolTipText,
                                   m_logger, kDateTimeLoggerName);
}

HWND DTMDateTimeControl::TooltipWindowForTesting() const { return wren::controls::TooltipWindowOf(m_tooltip); }

// ---- IDtmControl.

STDMETHODIMP DTMDateTimeControl::IDTMControl_Init(IGenericDtm* genericDtm)
{
    m_dtm = genericDtm;
    InitResourceManager(genericDtm);
    CComPtr<_Logger> logger;
    HRESULT hr = GetLogger(genericDtm, kDateTimeLoggerName, &logger);
    if (FAILED(hr)) return hr;
    m_logger = logger;
    CComVariant dtm(static_cast<IDispatch*>(genericDtm));
    return DTMStatusControl1->Object().Invoke1(DISPID_DTMStatusControl_Init, &dtm);
}

STDMETHODIMP DTMDateTimeControl::get_IDtmControl_GenericDtm(IGenericDtm** genericDtm)
{
    if (genericDtm == nullptr) return E_POINTER;
    *genericDtm = m_dtm;
    if (*genericDtm != nullptr) (*genericDtm)->AddRef();
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::put_IDtmControl_GenericDtm(IGenericDtm* genericDtm)
{
    m_dtm = genericDtm;
    PropertyChanged(L"IDtmControl_GenericDtm");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDtmControl_DtmContainer(IDtmContainerControl** container)
{
    if (container == nullptr) return E_POINTER;
    *container = m_container;
    if (*container != nullptr) (*container)->AddRef();
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::put_IDtmControl_DtmContainer(IDtmContainerControl* container)
{
    m_container = container;
    PropertyChanged(L"IDtmControl_DtmContainer");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDtmControl_DataMode(LONG* dataMode)
{
    if (dataMode == nullptr) return E_POINTER;
    *dataMode = m_dataMode;
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::put_IDtmControl_DataMode(LONG dataMode)
{
    m_dataMode = dataMode;
    PropertyChanged(L"IDtmControl_DataMode");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDtmControl_Name(BSTR* name) { return wren::controls::CopyText(m_name, name); }

STDMETHODIMP DTMDateTimeControl::put_IDtmControl_Name(BSTR name)
{
    m_name = wren::controls::TextOfBstr(name);
    PropertyChanged(L"IDtmControl_Name");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDtmControl_Enable(VARIANT_BOOL* enable)
{
    if (enable == nullptr) return E_POINTER;
    *enable = wren::controls::AsVariantBool(m_enable);
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::put_IDtmControl_Enable(VARIANT_BOOL enable)
{
    m_enable = enable != VARIANT_FALSE;
    DTPicker->SetEnabled(m_enable);
    PropertyChanged(L"IDtmControl_Enable");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDtmControl_Visible(VARIANT_BOOL* visible)
{
    if (visible == nullptr) return E_POINTER;
    *visible = wren::controls::AsVariantBool(m_visible);
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::put_IDtmControl_Visible(VARIANT_BOOL visible)
{
    m_visible = visible != VARIANT_FALSE;
    DTPicker->SetVisible(m_visible);
    DTMStatusControl1->SetVisible(m_visible);
    TooltipLabel->SetVisible(m_visible);
    RebuildTooltip();
    PropertyChanged(L"IDtmControl_Visible");
    return S_OK;
}

// ---- IDTMDataControl.

STDMETHODIMP DTMDateTimeControl::get_IDTMDataControl_Hot(VARIANT_BOOL* hot)
{
    if (hot == nullptr) return E_POINTER;
    *hot = wren::controls::AsVariantBool(m_hot);
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::put_IDTMDataControl_Hot(VARIANT_BOOL hot)
{
    m_hot = hot == VARIANT_TRUE;
    HRESULT hr = S_OK;
    if (m_hot) {
        DTPicker->SetBackColor(kDateTimeHotColor);
        LONG mode = 0;
        if (FAILED(hr = StatusMode(&mode))) return hr;
        if (mode != kStatusModeInvalidValue && FAILED(hr = SetStatus(kStatusModeValueChanged))) return hr;
    } else {
        if (FAILED(hr = SetStatus(kStatusModeNone))) return hr;
        DTPicker->SetBackColor(wren::kOleWindow);
        m_cleanDate = DTPicker->Value();
    }
    PropertyChanged(L"IDTMDataControl_Hot");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDTMDataControl_Source(LONG* source)
{
    if (source == nullptr) return E_POINTER;
    *source = m_source;
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::put_IDTMDataControl_Source(LONG source)
{
    m_source = source;
    PropertyChanged(L"IDTMDataControl_Source");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDTMDataControl_Access(LONG* access)
{
    if (access == nullptr) return E_POINTER;
    *access = m_access;
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::put_IDTMDataControl_Access(LONG access)
{
    m_access = access;
    PropertyChanged(L"IDTMDataControl_Access");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDTMDataControl_Value(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    VariantInit(value);
    // Without a pattern, the general date form: the short date, then the time unless it is midnight.
    const DATE picked = DTPicker->Value();
    const CComVariant date(picked, VT_DATE);
    std::wstring text;
    if (!m_formatText.empty()) {
        text = wren::DTPicker::FormatPickerDate(picked, m_formatText);
    } else {
        text = wren::rt::Format(date, L"Short Date");
        if (picked != static_cast<double>(static_cast<long long>(picked))) {
            text += L" " + wren::rt::Format(date, L"Long Time");
        }
    }
    m_value = CComVariant(text.c_str());
    return VariantCopy(value, &m_value);
}

STDMETHODIMP DTMDateTimeControl::put_IDTMDataControl_Value(VARIANT value)
{
    const HRESULT hr = ShowValue(value);
    if (FAILED(hr)) LogFailure(L"Error on IDTMDataControl_Value", hr);
    return S_OK;
}

HRESULT DTMDateTimeControl::ShowValue(const VARIANT& given)
{
    DTPicker->SetCustomFormat(m_formatText);
    CComVariant value;
    HRESULT hr = VariantCopyInd(&value, &given);
    if (FAILED(hr)) return hr;
    m_previousValue = value;
    m_value = value;
    DATE date = 0;
    if (FAILED(hr = wren::rt::CDate(value, &date))) return hr;
    m_setDate = date;
    DTPicker->SetValue(date);
    PropertyChanged(L"IDTMDataControl_Value");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDTMDataControl_PreviousValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    VariantInit(value);
    return VariantCopy(value, &m_previousValue);
}

STDMETHODIMP DTMDateTimeControl::put_IDTMDataControl_PreviousValue(VARIANT value)
{
    const HRESULT hr = VariantCopyInd(&m_previousValue, &value);
    if (FAILED(hr)) return hr;
    PropertyChanged(L"IDTMDataControl_PreviousValue");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDTMDataControl_Active(VARIANT_BOOL* active)
{
    if (active == nullptr) return E_POINTER;
    *active = wren::controls::AsVariantBool(m_active);
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::put_IDTMDataControl_Active(VARIANT_BOOL active)
{
    m_active = active != VARIANT_FALSE;
    PropertyChanged(L"IDTMDataControl_Active");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDTMDataControl_CanSubscribe(VARIANT_BOOL* can)
{
    if (can == nullptr) return E_POINTER;
    *can = wren::controls::AsVariantBool(m_canSubscribe);
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::put_IDTMDataControl_CanSubscribe(VARIANT_BOOL can)
{
    m_canSubscribe = can != VARIANT_FALSE;
    PropertyChanged(L"IDTMDataControl_CanSubscribe");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDTMDataControl_DataItemDef(IDispatch** node)
{
    return wren::controls::CopyNode(m_dataItemNode, node);
}

STDMETHODIMP DTMDateTimeControl::putref_IDTMDataControl_DataItemDef(IDispatch* node)
{
    m_dataItemNode.Release();
    if (node != nullptr) node->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&m_dataItemNode));
    // Attributes the definition leaves out keep their earlier values.
    wren::controls::DeviceDataItem record;
    record.Help = m_help;
    record.FormatString = m_formatText;
    const HRESULT hr = wren::controls::ReadDeviceDataItem(m_dataItemNode, &record);
    if (FAILED(hr)) return hr;
    m_help = std::move(record.Help);
    m_formatText = std::move(record.FormatString);
    RebuildTooltip();
    PropertyChanged(L"IDTMDataControl_DataItemDef");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::get_IDTMDataControl_DeviceDataDef(IDispatch** node)
{
    return wren::controls::CopyNode(m_deviceDataNode, node);
}

STDMETHODIMP DTMDateTimeControl::putref_IDTMDataControl_DeviceDataDef(IDispatch* node)
{
    m_deviceDataNode.Release();
    if (node != nullptr) node->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&m_deviceDataNode));
    PropertyChanged(L"IDTMDataControl_DeviceDataDef");
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::IDTMDataControl_SetMode(LONG mode, BSTR text)
{
    m_statusMode = mode;
    HRESULT hr = SetStatus(mode);
    if (FAILED(hr)) return hr;
    CComVariant shown(wren::controls::TextOfBstr(text).c_str());
    return DTMStatusControl1->Object().PutProperty(DISPID_DTMStatusControl_Text, &shown);
}

STDMETHODIMP DTMDateTimeControl::IDTMDataControl_Validate(VARIANT_BOOL* valid)
{
    if (valid == nullptr) return E_POINTER;
    *valid = VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::IDTMDataControl_CanWrite(VARIANT_BOOL* can)
{
    if (can == nullptr) return E_POINTER;
    *can = VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::IDTMDataControl_IsError(VARIANT_BOOL* isError)
{
    if (isError == nullptr) return E_POINTER;
    *isError = VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP DTMDateTimeControl::IDTMDataControl_ErrorString(BSTR* text) { return wren::controls::CopyText(L"", text); }

STDMETHODIMP DTMDateTimeControl::IDTMDataControl_SetUserValue(VARIANT*) { return S_OK; }

STDMETHODIMP DTMDateTimeControl::IDTMDataControl_SetDeviceValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    if (m_hot) return S_OK;
    const HRESULT hr = ShowValue(*value);
    if (FAILED(hr)) LogFailure(L"Error on DateTime Control IDTMDataControl_SetDeviceValue", hr);
    return S_OK;
}

HRESULT DTMDateTimeControl::get_ToolTipText(BSTR* text) { return wren::controls::CopyText(m_toolTipText, text); }

HRESULT DTMDateTimeControl::put_ToolTipText(BSTR text)
{
    m_toolTipText = wren::controls::TextOfBstr(text);
    PropertyChanged(L"ToolTipText");
    return S_OK;
}

// ---- User changes and the indicator.

void DTMDateTimeControl::UserChange(DATE reference, const wchar_t* context)
{
    HRESULT hr = put_IDTMDataControl_Hot(wren::controls::AsVariantBool(DTPicker->Value() != reference));
    if (SUCCEEDED(hr) && m_container) hr = m_container->UserValueChanged(static_cast<IDtmControl*>(this));
    if (FAILED(hr)) LogFailure(context, hr);
}

HRESULT DTMDateTimeControl::SetStatus(LONG mode)
{
    CComVariant value(mode);
    return DTMStatusControl1->Object().PutProperty(DISPID_DTMStatusControl_Mode, &value);
}

HRESULT DTMDateTimeControl::StatusMode(LONG* mode)
{
    CComVariant value;
    const HRESULT hr = DTMStatusControl1->Object().GetProperty(DISPID_DTMStatusControl_Mode, &value);
    if (FAILED(hr)) return hr;
    return wren::rt::CLng(value, mode);
}

LONG DTMDateTimeControl::StatusModeForTesting()
{
    LONG mode = -1;
    (void)StatusMode(&mode);
    return mode;
}

// ---- Persistence.

HRESULT DTMDateTimeControl::UserControl_ReadProperties(PropertyBag& PropBag)
{
    CComVariant v;
    VARIANT_BOOL b = VARIANT_FALSE;
    LONG n = 0;
    std::wstring s;
    HRESULT hr = S_OK;
    auto read = [&](const wchar_t* key, const CComVariant& fallback) {
        v.Clear();
        return PropBag.ReadProperty(key, fallback, &v);
    };
    auto flag = [&]() {
        bool value = false;
        const HRESULT result = wren::rt::CBool(v, &value);
        b = wren::controls::AsVariantBool(value);
        return result;
    };
    auto number = [&]() { return wren::rt::CLng(v, &n); };
    auto text = [&]() { return wren::rt::CStr(v, &s); };
    // clang-format off
    if (FAILED(hr = read(L"IDTMDataControl_Name", CComVariant(L""))) || FAILED(hr = text()) || FAILED(hr = put_IDtmControl_Name(CComBSTR(s.c_str())))) return hr;
    if (FAILED(hr = read(L"IDtmControl_Name", CComVariant(s.c_str()))) || FAILED(hr = text()) || FAILED(hr = put_IDtmControl_Name(CComBSTR(s.c_str())))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_Active", CComVariant(true))) || FAILED(hr = flag()) || FAILED(hr = put_IDTMDataControl_Active(b))) return hr;
    if (FAILED(hr = read(L"IDtmControl_Enable", CComVariant(true))) || FAILED(hr = flag()) || FAILED(hr = put_IDtmControl_Enable(b))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_Hot", CComVariant(false))) || FAILED(hr = flag()) || FAILED(hr = put_IDTMDataControl_Hot(b))) return hr;
    if (FAILED(hr = read(L"IDtmControl_Visible", CComVariant(true))) || FAILED(hr = flag()) || FAILED(hr = put_IDtmControl_Visible(b))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_CanSubscribe", CComVariant(true))) || FAILED(hr = flag()) || FAILED(hr = put_IDTMDataControl_CanSubscribe(b))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_Value", CComVariant(L"test"))) || FAILED(hr = put_IDTMDataControl_Value(v))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_PreviousValue", CComVariant(L""))) || FAILED(hr = put_IDTMDataControl_PreviousValue(v))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_Access", CComVariant(2))) || FAILED(hr = number()) || FAILED(hr = put_IDTMDataControl_Access(n))) return hr;
    if (FAILED(hr = read(L"IDtmControl_DataMode", CComVariant(2))) || FAILED(hr = number()) || FAILED(hr = put_IDtmControl_DataMode(n))) return hr;
    if (FAILED(hr = read(L"IDTMDataControl_Source", CComVariant(0))) || FAILED(hr = number()) || FAILED(hr = put_IDTMDataControl_Source(n))) return hr;
    if (FAILED(hr = read(L"ToolTipText", CComVariant(L""))) || FAILED(hr = text())) return hr;
    // clang-format on
    TooltipLabel->SetToolTipText(s);
    return S_OK;
}

HRESULT DTMDateTimeControl::UserControl_WriteProperties(PropertyBag& PropBag)
{
    HRESULT hr = S_OK;
    auto write = [&](const wchar_t* key, const CComVariant& value, const CComVariant& fallback) {
        if (SUCCEEDED(hr)) hr = PropBag.WriteProperty(key, value, fallback);
    };
    CComVariant value;
    if (FAILED(hr = get_IDTMDataControl_Value(&value))) return hr;
    write(L"IDTMDataControl_Name", CComVariant(m_name.c_str()), CComVariant(L""));
    write(L"IDtmControl_Name", CComVariant(m_name.c_str()), CComVariant(m_name.c_str()));
    write(L"IDTMDataControl_Active", CComVariant(m_active), CComVariant(true));
    write(L"IDtmControl_Enable", CComVariant(m_enable), CComVariant(true));
    write(L"IDTMDataControl_Hot", CComVariant(m_hot), CComVariant(false));
    write(L"IDtmControl_Visible", CComVariant(m_visible), CComVariant(true));
    write(L"IDTMDataControl_Value", value, CComVariant(L""));
    write(L"IDTMDataControl_PreviousValue", m_previousValue, CComVariant(L""));
    write(L"IDTMDataControl_CanSubscribe", CComVariant(m_canSubscribe), CComVariant(true));
    write(L"IDTMDataControl_Access", CComVariant(m_access), CComVariant(2));
    write(L"IDtmControl_DataMode", CComVariant(m_dataMode), CComVariant(2));
    write(L"IDTMDataControl_Source", CComVariant(m_source), CComVariant(0));
    write(L"ToolTipText", CComVariant(m_toolTipText.c_str()), CComVariant(L""));
    return hr;
}
