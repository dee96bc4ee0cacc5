#include "controls/chart/DataGaugeControl.h"

#include "controls/Log.h"
#include "controls/ResourceManager.h"
#include "controls/Tooltip.h"
#include "platform/activation/Activation.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/chart/ChartViewer.h"
#include "platform/gdi/WinGdi.h"

#include <cmath>

namespace wren::controls {
namespace {

constexpr wchar_t kLoggerName[] = L"DTMDataGuageControl";
constexpr wchar_t kSetDeviceValueError[] = L"Error on IDTMDataControl_SetDeviceValue";

// The designed size and the children's places, in pixels.
constexpr float kWidthTwips = 3113;
constexpr float kHeightTwips = 2458;
constexpr int kLabelWidth = 208;
constexpr int kLabelHeight = 18;
constexpr int kViewerWidth = 200;
constexpr int kViewerHeight = 145;
constexpr LONG kTooltipWidth = 400;
constexpr LONG kTooltipVisibleTime = 10000;
constexpr LONG kTooltipDelay = 500;

constexpr float Twips(int pixels) { return static_cast<float>(pixels * kTwipsPerPixel); }
long Pixels(float twips) { return std::lround(twips / kTwipsPerPixel); }

HRESULT CopyText(const std::wstring& text, BSTR* out)
{
    if (out == nullptr) return E_POINTER;
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CopyFlag(bool flag, VARIANT_BOOL* out)
{
    if (out == nullptr) return E_POINTER;
    *out = flag ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

std::wstring Text(BSTR text) { return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// The node an object stands for; null stays null, an object that is no node is a type mismatch.
HRESULT AsNode(IDispatch* object, CComPtr<IXMLDOMNode>& node)
{
    CComPtr<IXMLDOMNode> result;
    if (object != nullptr &&
        (FAILED(object->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&result))) || !result)) {
        return DISP_E_TYPEMISMATCH;
    }
    node = result;
    return S_OK;
}

HRESULT NodeOut(IXMLDOMNode* node, IDispatch** out)
{
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return node != nullptr ? node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out)) : S_OK;
}

LONG HandleValue(HWND window) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)); }

}  // namespace

DTMDataGuageControl::DTMDataGuageControl() : UserControl(L"DTMDataGuageControl") {}

DTMDataGuageControl::~DTMDataGuageControl()
{
    if (m_tooltip != nullptr) m_tooltip->Release();
}

HRESULT DTMDataGuageControl::CreateConstituents()
{
    Label1 = Controls.Add<Label>(L"Label1");
    if (Label1 == nullptr) return Err().HResult();
    Label1->Move(0, 0, 3120, 255);
    Label1->SetAlignment(2);
    ChartViewer1 = Controls.Add(kChartViewerProgId, L"ChartViewer1");
    if (ChartViewer1 == nullptr) return Err().HResult();
    ChartViewer1->Move(0, 360, 3120, 495);
    // Creation: the data members' start values, the source and the colour through their setters.
    HRESULT hr = put_IDTMDataControl_Source(0);
    if (SUCCEEDED(hr)) hr = put_BackColor(static_cast<OLE_COLOR>(GetContainerBackColor()));
    return hr;
}

HRESULT DTMDataGuageControl::UserControl_InitProperties() { return ApplyNewControlDefaults(*this); }

HRESULT DTMDataGuageControl::UserControl_ReadProperties(PropertyBag& PropBag)
{
    return ReadPersistedProperties(KeyFamily::SingleItemWithRange, PropBag, *this);
}

HRESULT DTMDataGuageControl::UserControl_WriteProperties(PropertyBag& PropBag)
{
    return WritePersistedProperties(KeyFamily::SingleItemWithRange, PropBag, *this);
}

void DTMDataGuageControl::UserControl_Resize()
{
    // Whole pixels: a size in twips between two pixels would never settle.
    if (Pixels(Height()) != Pixels(kHeightTwips) || Pixels(Width()) != Pixels(kWidthTwips)) {
        Size(kWidthTwips, kHeightTwips);
        return;
    }
    Label1->Move(0, 0, Twips(kLabelWidth), Twips(kLabelHeight));
    Label1->SetAlignment(2);
    ChartViewer1->Move(0, Twips(kLabelHeight + 1), Twips(kViewerWidth), Twips(kViewerHeight));
}

void DTMDataGuageControl::UserControl_Terminate()
{
    m_logger.Release();
    m_dataItemNode.Release();
    m_enumNode.Release();
    if (m_tooltip != nullptr) {
        m_tooltip->Destroy();
        m_tooltip->Release();
        m_tooltip = nullptr;
    }
    SetPicture(nullptr);
}

LONG DTMDataGuageControl::GetContainerBackColor()
{
    const HWND container = hWnd() != nullptr ? ::GetParent(hWnd()) : nullptr;
    HDC dc = container != nullptr ? GetDC(container) : nullptr;
    if (dc == nullptr) return static_cast<LONG>(BackColor());
    const COLORREF colour = GetBkColor(dc);
    ReleaseDC(container, dc);
    return static_cast<LONG>(colour);
}

HWND DTMDataGuageControl::TooltipWindowForTesting() const
{
    return m_tooltip != nullptr ? m_tooltip->WindowForTesting() : nullptr;
}

// ---- Frame.

STDMETHODIMP DTMDataGuageControl::IDTMControl_Init(IGenericDtm* genericDtm)
{
    m_dtm = genericDtm;
    InitResourceManager(genericDtm);
    CComPtr<_Logger> logger;
    HRESULT hr = GetLogger(genericDtm, kLoggerName, &logger);
    if (FAILED(hr)) return hr;
    m_logger = logger;
    if (FAILED(hr = put_BackColor(static_cast<OLE_COLOR>(GetContainerBackColor())))) return hr;
    if (FAILED(hr = ShowCaption())) return hr;
    m_definition.pointerColour = L"&H0";
    m_definition.limitCount = 0;
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::get_IDtmControl_GenericDtm(IGenericDtm** genericDtm)
{
    if (genericDtm == nullptr) return E_POINTER;
    *genericDtm = nullptr;
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::put_IDtmControl_GenericDtm(IGenericDtm*) { return S_OK; }

STDMETHODIMP DTMDataGuageControl::get_IDtmControl_DtmContainer(IDtmContainerControl** container)
{
    if (container == nullptr) return E_POINTER;
    *container = nullptr;
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::put_IDtmControl_DtmContainer(IDtmContainerControl*) { return S_OK; }

STDMETHODIMP DTMDataGuageControl::get_IDtmControl_DataMode(LONG* dataMode)
{
    if (dataMode == nullptr) return E_POINTER;
    *dataMode = m_dataMode;
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::put_IDtmControl_DataMode(LONG dataMode)
{
    m_dataMode = dataMode;
    PropertyChanged(L"IDtmControl_DataMode");
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::get_IDtmControl_Name(BSTR* name) { return CopyText(m_name, name); }
STDMETHODIMP DTMDataGuageControl::put_IDtmControl_Name(BSTR name) { return PutText(m_name, name, L"IDtmControl_Name"); }
STDMETHODIMP DTMDataGuageControl::get_IDtmControl_Enable(VARIANT_BOOL* enable) { return CopyFlag(m_enabled, enable); }
STDMETHODIMP DTMDataGuageControl::put_IDtmControl_Enable(VARIANT_BOOL enable)
{
    return PutFlag(m_enabled, enable, L"IDtmControl_Enable");
}
STDMETHODIMP DTMDataGuageControl::get_IDtmControl_Visible(VARIANT_BOOL* visible)
{
    return CopyFlag(m_visible, visible);
}
// The data gauge keeps the flag; its dial and caption stay as they are.
STDMETHODIMP DTMDataGuageControl::put_IDtmControl_Visible(VARIANT_BOOL visible)
{
    return PutFlag(m_visible, visible, L"IDtmControl_Visible");
}

STDMETHODIMP DTMDataGuageControl::get_BackColor(OLE_COLOR* colour)
{
    if (colour == nullptr) return E_POINTER;
    *colour = Label1->BackColor();
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::put_BackColor(OLE_COLOR colour)
{
    Label1->SetBackColor(colour);
    PropertyChanged(L"BackColor");
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::get_MousePointer(SHORT* pointer)
{
    if (pointer == nullptr) return E_POINTER;
    *pointer = 0;
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::put_MousePointer(SHORT)
{
    PropertyChanged(L"MousePointer");
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::get_MouseIcon(IPictureDisp** icon)
{
    if (icon == nullptr) return E_POINTER;
    *icon = nullptr;
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::putref_MouseIcon(IPictureDisp*)
{
    PropertyChanged(L"MouseIcon");
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::get_ToolTipText(BSTR* text) { return CopyText(m_toolTipText, text); }
STDMETHODIMP DTMDataGuageControl::put_ToolTipText(BSTR text) { return PutText(m_toolTipText, text, L"ToolTipText"); }

STDMETHODIMP DTMDataGuageControl::getNoOfCharts(SHORT* count)
{
    if (count == nullptr) return E_POINTER;
    *count = 1;
    return S_OK;
}

// ---- Data-control members.

STDMETHODIMP DTMDataGuageControl::get_IDTMDataControl_Active(VARIANT_BOOL* active)
{
    return CopyFlag(m_active, active);
}
STDMETHODIMP DTMDataGuageControl::put_IDTMDataControl_Active(VARIANT_BOOL active)
{
    return PutFlag(m_active, active, L"IDTMDataControl_Active");
}
STDMETHODIMP DTMDataGuageControl::get_IDTMDataControl_CanSubscribe(VARIANT_BOOL* canSubscribe)
{
    return CopyFlag(m_canSubscribe, canSubscribe);
}
STDMETHODIMP DTMDataGuageControl::put_IDTMDataControl_CanSubscribe(VARIANT_BOOL canSubscribe)
{
    return PutFlag(m_canSubscribe, canSubscribe, L"IDTMDataControl_CanSubscribe");
}

STDMETHODIMP DTMDataGuageControl::get_IDTMDataControl_Source(LONG* source)
{
    if (source == nullptr) return E_POINTER;
    *source = m_source;
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::put_IDTMDataControl_Source(LONG source)
{
    m_source = source;
    PropertyChanged(L"IDTMDataControl_Source");
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::get_IDTMDataControl_Name(BSTR* name) { return CopyText(m_name, name); }
STDMETHODIMP DTMDataGuageControl::put_IDTMDataControl_Name(BSTR name)
{
    return PutText(m_name, name, L"IDTMDataControl_Name");
}
STDMETHODIMP DTMDataGuageControl::get_IDTMDataControl_Caption(BSTR* caption) { return CopyText(m_caption, caption); }

STDMETHODIMP DTMDataGuageControl::put_IDTMDataControl_Caption(BSTR caption)
{
    m_caption = Text(caption);
    const HRESULT hr = ShowCaption();
    if (FAILED(hr)) return hr;
    PropertyChanged(L"IDTMDataControl_Caption");
    return S_OK;
}

HRESULT DTMDataGuageControl::ShowCaption()
{
    std::wstring shown;
    const HRESULT hr = GetLocalizedString(m_caption, &shown);
    if (FAILED(hr)) return hr;
    Label1->SetCaption(shown);
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::get_IDTMDataControl_Value(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    std::wstring text;
    const HRESULT hr = ValueText(m_value, &text);
    if (FAILED(hr)) return hr;
    return CComVariant(text.c_str()).Detach(value);
}

STDMETHODIMP DTMDataGuageControl::put_IDTMDataControl_Value(VARIANT value)
{
    const HRESULT hr = m_value.Copy(&value);
    if (FAILED(hr)) {
        LogFailure(kSetDeviceValueError, hr);
        return S_OK;
    }
    PropertyChanged(L"IDTMDataControl_Value");
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::IDTMDataControl_SetUserValue(VARIANT value)
{
    return put_IDTMDataControl_Value(value);
}

// Stores the value; the dial is drawn once both range values are there.
STDMETHODIMP DTMDataGuageControl::IDTMDataControl_SetDeviceValue(VARIANT value)
{
    put_IDTMDataControl_Value(value);
    if (m_lowerValue.vt != VT_EMPTY && m_upperValue.vt != VT_EMPTY) createChart();
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::IDTMDataControl_Validate(VARIANT_BOOL* valid) { return CopyFlag(true, valid); }
STDMETHODIMP DTMDataGuageControl::IDTMDataControl_ErrorString(BSTR* text) { return CopyText(L"", text); }

STDMETHODIMP DTMDataGuageControl::get_IDTMDataControl_DataItemDef(IDispatch** node)
{
    return NodeOut(m_dataItemNode, node);
}

STDMETHODIMP DTMDataGuageControl::putref_IDTMDataControl_DataItemDef(IDispatch* node)
{
    HRESULT hr = AsNode(node, m_dataItemNode);
    if (SUCCEEDED(hr)) hr = ReadDataItemNode(m_dataItemNode, &m_dataItem);
    if (FAILED(hr)) return hr;
    UpdateGuageControl();
    PropertyChanged(L"IDTMDataControl_DataItemDef");
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::get_IDTMDataControl_DeviceDataDef(IDispatch** node)
{
    return NodeOut(m_deviceDataNode, node);
}

STDMETHODIMP DTMDataGuageControl::putref_IDTMDataControl_DeviceDataDef(IDispatch* node)
{
    const HRESULT hr = AsNode(node, m_deviceDataNode);
    if (FAILED(hr)) return hr;
    PropertyChanged(L"IDTMDataControl_DeviceDataDef");
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::get_IDTMEnumeration_EnumDataDef(IDispatch** node)
{
    return NodeOut(m_enumNode, node);
}

STDMETHODIMP DTMDataGuageControl::putref_IDTMEnumeration_EnumDataDef(IDispatch* node)
{
    const HRESULT hr = AsNode(node, m_enumNode);
    return FAILED(hr) ? hr : ReadEnumerationNode(m_enumNode, &m_entries);
}

STDMETHODIMP DTMDataGuageControl::UpdateEnumString(BSTR code, BSTR label)
{
    return controls::UpdateEnumString(&m_entries, Text(code), Text(label));
}

STDMETHODIMP DTMDataGuageControl::get_DTMDataGaugeControl_Unit(BSTR* item) { return CopyText(m_unit, item); }
STDMETHODIMP DTMDataGuageControl::put_DTMDataGaugeControl_Unit(BSTR item)
{
    return PutText(m_unit, item, L"DTMDataGaugeControl_Unit");
}
STDMETHODIMP DTMDataGuageControl::get_DTMDataGaugeControl_LowerRange(BSTR* item)
{
    return CopyText(m_definition.lowerRange, item);
}
STDMETHODIMP DTMDataGuageControl::put_DTMDataGaugeControl_LowerRange(BSTR item)
{
    return PutText(m_definition.lowerRange, item, L"DTMDataGaugeControl_LowerRange");
}
STDMETHODIMP DTMDataGuageControl::get_DTMDataGaugeControl_UpperRange(BSTR* item)
{
    return CopyText(m_definition.upperRange, item);
}
STDMETHODIMP DTMDataGuageControl::put_DTMDataGaugeControl_UpperRange(BSTR item)
{
    return PutText(m_definition.upperRange, item, L"DTMDataGaugeControl_UpperRange");
}

// ---- Subscription and drawing.

// Unit, lower and upper range items, the own item, the limit items, one empty slot; the limit
// values start afresh. Without a gauge definition there is no list.
STDMETHODIMP DTMDataGuageControl::get_IDtmDataSubscriptionControl_SubscriptionItems(SAFEARRAY** items)
{
    if (items == nullptr) return E_POINTER;
    *items = nullptr;
    if (m_definition.limitNames.empty()) {
        LogFailure(L"Error on IDtmDataSubscriptionControl_SubscriptionItems",
                   HResultFromErrorNumber(kErrSubscriptOutOfRange));
        return S_OK;
    }
    const std::size_t n = m_definition.limitNames.size() - 1;
    m_limitValues.assign(n + 1, CComVariant());
    m_limitValuesSized = true;
    std::vector<std::wstring> names{m_unit, m_definition.lowerRange, m_definition.upperRange, m_name};
    names.insert(names.end(), m_definition.limitNames.begin(), m_definition.limitNames.begin() + n);
    names.emplace_back();
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(names.size()));
    if (array == nullptr) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(names.size()); ++i) {
        CComBSTR name(names[i].c_str());
        SafeArrayPutElement(array, &i, name.m_str);
    }
    *items = array;
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::put_IDtmDataSubscriptionControl_SubscriptionItems(SAFEARRAY*) { return S_OK; }

STDMETHODIMP DTMDataGuageControl::IDtmDataSubscriptionControl_UpdateSubscriptionValues(BSTR name, VARIANT value)
{
    const std::wstring item = Text(name);
    HRESULT hr = S_OK;
    if (item == m_definition.lowerRange) {
        hr = m_lowerValue.Copy(&value);
    } else if (item == m_definition.upperRange) {
        hr = m_upperValue.Copy(&value);
    } else if (item == m_unit) {
        hr = m_unitValue.Copy(&value);
    } else if (item == m_name) {
        IDTMDataControl_SetDeviceValue(value);
    }
    if (SUCCEEDED(hr) && (m_definition.limitNames.empty() || !m_limitValuesSized)) {
        hr = HResultFromErrorNumber(kErrSubscriptOutOfRange);
    }
    for (std::size_t k = 0; SUCCEEDED(hr) && k + 1 < m_definition.limitNames.size(); ++k) {
        if (m_definition.limitNames[k] != item) continue;
        hr = k < m_limitValues.size() ? m_limitValues[k].Copy(&value) : HResultFromErrorNumber(kErrSubscriptOutOfRange);
    }
    if (FAILED(hr)) LogFailure(L"Error on IDtmDataSubscriptionControl_UpdateSubscriptionValues", hr);
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::get_IDtmDataSubscriptionControlRange_GaugeDataDef(IDispatch** node)
{
    return NodeOut(nullptr, node);
}

STDMETHODIMP DTMDataGuageControl::putref_IDtmDataSubscriptionControlRange_GaugeDataDef(IDispatch* node)
{
    const HRESULT hr = AsNode(node, m_gaugeNode);
    return FAILED(hr) ? hr : ReadGaugeNode();
}

STDMETHODIMP DTMDataGuageControl::ReadGaugeNode()
{
    const HRESULT hr = controls::ReadGaugeNode(m_gaugeNode, &m_definition);
    if (FAILED(hr)) LogFailure(L"Error on ReadGaugeNode", hr);
    return S_OK;
}

STDMETHODIMP DTMDataGuageControl::createChart()
{
    DataGaugeState state;
    state.value = m_value;
    state.lowerValue = m_lowerValue;
    state.upperValue = m_upperValue;
    state.unitValue = m_unitValue;
    state.pointerColour = m_definition.pointerColour;
    state.limitType = m_definition.limitType;
    state.limitColours = m_definition.limitColours;
    state.limitValues = m_limitValues;
    state.entries = m_entries;
    CComPtr<IChartApi> api;
    HRESULT hr =
        CoCreateInstance(CLSID_ChartApi, nullptr, CLSCTX_INPROC_SERVER, IID_IChartApi, reinterpret_cast<void**>(&api));
    if (SUCCEEDED(hr)) hr = DrawDataGauge(api, state, *this);
    if (FAILED(hr)) LogFailure(L"Error on createChart ", hr);
    return S_OK;
}

void DTMDataGuageControl::SetPicture(IPicture* picture)
{
    CComPtr<IChartViewer> viewer;
    if (ChartViewer1 == nullptr || ChartViewer1->Control() == nullptr ||
        FAILED(ChartViewer1->Control()->QueryInterface(IID_IChartViewer, reinterpret_cast<void**>(&viewer)))) {
        return;
    }
    CComPtr<IPictureDisp> shown;
    if (picture != nullptr) picture->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&shown));
    viewer->putref_viewerPicture(shown);
}

HRESULT DTMDataGuageControl::LogError(const std::wstring& line)
{
    if (!m_logger) {
        const HRESULT hr = GetLogger(nullptr, kLoggerName, &m_logger);
        if (FAILED(hr)) return hr;
    }
    CComBSTR text(line.c_str());
    return m_logger->Error(text, nullptr);
}

void DTMDataGuageControl::LogFailure(const wchar_t* text, HRESULT failure)
{
    const LONG number = ErrorNumberFromHResult(failure);
    (void)LogError(text + std::to_wstring(number) + L" ,Description = " + StandardErrorDescription(number));
}

// ---- Tooltip.

void DTMDataGuageControl::UpdateGuageControl()
{
    std::wstring description;
    HRESULT hr = GetLocalizedString(m_dataItem.description, &description);
    if (SUCCEEDED(hr)) {
        CComBSTR text(description.c_str());
        hr = put_ToolTipText(text);
    }
    if (FAILED(hr)) {
        LogFailure(L"Error on UpdateGuageControl", hr);
        return;
    }
    const LONG viewer = HandleValue(ChartViewer1->hWnd());
    CreateTooltip(viewer, viewer);
}

// A tooltip window over the two windows; the previous window is destroyed first, so that setting
// a data item definition again does not leave tooltip windows behind.
void DTMDataGuageControl::CreateTooltip(LONG firstWindow, LONG secondWindow)
{
    const auto step = [this](HRESULT hr) {
        if (FAILED(hr)) {
            const LONG number = ErrorNumberFromHResult(hr);
            (void)LogError(L"Error in CreateTooltip of DtmDataGaugeControl " + std::to_wstring(number) + L":" +
                           StandardErrorDescription(number));
        }
    };
    if (m_tooltip == nullptr) {
        CComObject<cTooltip>* tooltip = nullptr;
        const HRESULT hr = CComObject<cTooltip>::CreateInstance(&tooltip);
        step(hr);
        if (FAILED(hr)) return;
        tooltip->AddRef();
        m_tooltip = tooltip;
    }
    step(m_tooltip->Destroy());
    LONG parent = HandleValue(hWnd());
    step(m_tooltip->Create(&parent));
    LONG width = kTooltipWidth;
    step(m_tooltip->put_MaxWidth(&width));
    LONG visible = kTooltipVisibleTime;
    step(m_tooltip->put_VisibleTime(&visible));
    LONG delay = kTooltipDelay;
    step(m_tooltip->put_DelayTime(&delay));
    CComBSTR caption(m_toolTipText.c_str());
    BSTR text = caption.m_str;
    VARIANT_BOOL centre = VARIANT_FALSE;
    step(m_tooltip->AddControl(&firstWindow, &text, &centre));
    step(m_tooltip->AddControl(&secondWindow, &text, &centre));
}

// ---- Persistence.

HRESULT DTMDataGuageControl::Get(PersistedMember member, VARIANT* value)
{
    switch (member) {
    case PersistedMember::Active: return CComVariant(m_active).Detach(value);
    case PersistedMember::Enable: return CComVariant(m_enabled).Detach(value);
    case PersistedMember::Visible: return CComVariant(m_visible).Detach(value);
    case PersistedMember::DataName:
    case PersistedMember::ControlName: return CComVariant(m_name.c_str()).Detach(value);
    case PersistedMember::Unit: return CComVariant(m_unit.c_str()).Detach(value);
    case PersistedMember::LowerRange: return CComVariant(m_definition.lowerRange.c_str()).Detach(value);
    case PersistedMember::UpperRange: return CComVariant(m_definition.upperRange.c_str()).Detach(value);
    case PersistedMember::Caption: return CComVariant(m_caption.c_str()).Detach(value);
    case PersistedMember::CanSubscribe: return CComVariant(m_canSubscribe).Detach(value);
    case PersistedMember::Value: return get_IDTMDataControl_Value(value);
    case PersistedMember::Source: return CComVariant(m_source).Detach(value);
    case PersistedMember::DataMode: return CComVariant(m_dataMode).Detach(value);
    case PersistedMember::BackColor: return CComVariant(static_cast<LONG>(Label1->BackColor())).Detach(value);
    }
    return E_INVALIDARG;
}

HRESULT DTMDataGuageControl::Put(PersistedMember member, const VARIANT& value)
{
    if (member == PersistedMember::Value) return put_IDTMDataControl_Value(value);
    CComVariant converted;
    VARTYPE type = VT_BSTR;
    switch (member) {
    case PersistedMember::Active:
    case PersistedMember::Enable:
    case PersistedMember::Visible:
    case PersistedMember::CanSubscribe: type = VT_BOOL; break;
    case PersistedMember::Source:
    case PersistedMember::DataMode:
    case PersistedMember::BackColor: type = VT_I4; break;
    default: break;
    }
    HRESULT hr = VariantChangeType(&converted, &value, 0, type);
    if (FAILED(hr)) return hr;
    switch (member) {
    case PersistedMember::Active: return put_IDTMDataControl_Active(converted.boolVal);
    case PersistedMember::Enable: return put_IDtmControl_Enable(converted.boolVal);
    case PersistedMember::Visible: return put_IDtmControl_Visible(converted.boolVal);
    case PersistedMember::CanSubscribe: return put_IDTMDataControl_CanSubscribe(converted.boolVal);
    case PersistedMember::DataName: return put_IDTMDataControl_Name(converted.bstrVal);
    case PersistedMember::ControlName: return put_IDtmControl_Name(converted.bstrVal);
    case PersistedMember::Unit: return put_DTMDataGaugeControl_Unit(converted.bstrVal);
    case PersistedMember::LowerRange: return put_DTMDataGaugeControl_LowerRange(converted.bstrVal);
    case PersistedMember::UpperRange: return put_DTMDataGaugeControl_UpperRange(converted.bstrVal);
    case PersistedMember::Caption: return put_IDTMDataControl_Caption(converted.bstrVal);
    case PersistedMember::Source: return put_IDTMDataControl_Source(converted.lVal);
    case PersistedMember::DataMode: return put_IDtmControl_DataMode(converted.lVal);
    case PersistedMember::BackColor: return put_BackColor(static_cast<OLE_COLOR>(converted.lVal));
    default: return E_INVALIDARG;
    }
}

HRESULT DTMDataGuageControl::PutText(std::wstring& field, BSTR text, const wchar_t* key)
{
    field = Text(text);
    PropertyChanged(key);
    return S_OK;
}

HRESULT DTMDataGuageControl::PutFlag(bool& field, VARIANT_BOOL flag, const wchar_t* key)
{
    field = flag != VARIANT_FALSE;
    PropertyChanged(key);
    return S_OK;
}

}  // namespace wren::controls
