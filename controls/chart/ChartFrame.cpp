/*
 * Builds the child controls of a gauge or trend layout, keeps the state common to the chart
 * classes and reports changes to it, with m_info.family choosing the branch wherever the families
 * differ. A layout method has to succeed first: it fills the child pointers that start null, and
 * ResizeGauge uses Label1 and ChartViewer1 without testing them. InitFrame then supplies the DTM
 * object, logger and colour. The persisted keys go through the same setters as live calls, so a
 * loaded value is reported like a set one, except a surface's colour. ReleaseOnTerminate undoes
 * the logger, tooltip and picture.
 */
#include "controls/chart/ChartFrame.h"

#include "controls/Log.h"
#include "controls/ResourceManager.h"
#include "controls/Tooltip.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/chart/ChartViewer.h"
#include "platform/gdi/WinGdi.h"
#include "platform/usercontrol/Twips.h"

namespace wren::controls {
namespace {

constexpr TooltipTimes kChartTooltipTimes{400, 10000, 500};
constexpr SHORT kChartButtonStyle = 1;
constexpr LONG kChartTimerInterval = 250;
constexpr LONG kChartScrollMax = 32767;
constexpr float kChartButtonWidth = 495;

}  // namespace

HRESULT NodeOfObject(IDispatch* object, CComPtr<IXMLDOMNode>& node)
{
    // The query fills a local first, so a type mismatch leaves the caller's node as it was. A null
    // object skips the query and clears the node with S_OK.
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
    // The query adds a reference that the caller has to release. A null node is a success with a
    // null result, not an error.
    return node != nullptr ? node->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out)) : S_OK;
}

// Window handles carry 32 significant bits, so the cut loses nothing even in a 64-bit process.
// CreateTooltip widens the value back through LONG_PTR.
LONG WindowValue(HWND window) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)); }

// The initializer overrides the member's default of true: a surface starts with the visible flag
// false, gauges and trends with true.
ChartFrame::ChartFrame(UserControlBase& control, const ChartClassInfo& info)
    : m_userControl(control), m_info(info), m_visibleFlag(info.family != ChartFamily::Surface)
{}

ChartFrame::~ChartFrame()
{
    // Covers a control destroyed without ReleaseOnTerminate, which sets the pointer to null, so
    // the reference is not given back twice.
    if (m_tooltip != nullptr) m_tooltip->Release();
}

// ---- Layouts.

HRESULT ChartFrame::CreateGaugeLayout()
{
    Label1 = m_userControl.Controls.Add<Label>(L"Label1");
    if (Label1 == nullptr) return Err().HResult();
    Label1->Move(0, 0, 3120, 255);
    Label1->SetAlignment(2);
    ChartViewer1 = m_userControl.Controls.Add(kChartViewerProgId, L"ChartViewer1");
    if (ChartViewer1 == nullptr) return Err().HResult();
    ChartViewer1->Move(0, 360, 3120, 495);
    return S_OK;
}

HRESULT ChartFrame::CreateTrendLayout(const TrendLayout& layout)
{
    m_userControl.Size(layout.width, layout.height);
    auto& controls = m_userControl.Controls;
    // Paired by index with names and with the first four entries of layout.tabIndex; a change of
    // order has to be made in all three.
    OptionButton** buttons[] = {&HandScroll, &zoomIn, &ZoomOut, &Home};
    const wchar_t* names[] = {L"HandScroll", L"zoomIn", L"ZoomOut", L"Home"};
    for (int i = 0; i < 4; ++i) {
        OptionButton* button = controls.Add<OptionButton>(names[i], kChartButtonStyle);
        if (button == nullptr) return Err().HResult();
        // The step is 480 twips for a width of 495, so the buttons start at 0, 480, 960 and 1440
        // and each overlaps the one before by 15 twips, one pixel at 96 dpi.
        button->Move(static_cast<float>(i) * (kChartButtonWidth - 15), 0, kChartButtonWidth, layout.buttonSize);
        button->SetTabIndex(layout.tabIndex[i]);
        *buttons[i] = button;
    }
    VScrollbar = controls.Add<ScrollBar>(L"VScrollbar", true);
    HScrollbar = controls.Add<ScrollBar>(L"HScrollbar", false);
    if (VScrollbar == nullptr || HScrollbar == nullptr) return Err().HResult();
    VScrollbar->Move(layout.vScrollLeft, 0, 255, layout.vScrollHeight);
    VScrollbar->SetTabIndex(layout.tabIndex[4]);
    HScrollbar->Move(0, layout.hScrollTop, layout.hScrollWidth, 255);
    HScrollbar->SetTabIndex(layout.tabIndex[5]);
    for (ScrollBar* bar : {VScrollbar, HScrollbar}) {
        bar->SetMin(0);
        bar->SetMax(kChartScrollMax);
        bar->SetSmallChange(1);
        bar->SetLargeChange(1);
    }
    ChartUpdateTimer = controls.Add<Timer>(L"ChartUpdateTimer");
    DataRateTimer = controls.Add<Timer>(L"DataRateTimer");
    if (ChartUpdateTimer == nullptr || DataRateTimer == nullptr) return Err().HResult();
    // Both timers are left stopped; nothing in the layout starts them.
    for (Timer* timer : {ChartUpdateTimer, DataRateTimer}) {
        timer->SetInterval(kChartTimerInterval);
        timer->SetEnabled(false);
    }
    // The name also decides which pointer is set: "MultiChartViewer" fills that member, any other
    // name ChartViewer1. The other one stays null, which Viewer() and ReleaseOnTerminate depend
    // on. The name must not be null, because it is compared as a string view.
    ActiveXConstituent* viewer = controls.Add(kChartViewerProgId, layout.viewerName);
    if (viewer == nullptr) return Err().HResult();
    viewer->Move(0, 0, layout.viewerWidth, layout.viewerHeight);
    (std::wstring_view(layout.viewerName) == L"MultiChartViewer" ? MultiChartViewer : ChartViewer1) = viewer;
    return S_OK;
}

HRESULT ChartFrame::ApplyCreationValues()
{
    HRESULT hr = S_OK;
    const LONG colour = GetContainerBackColor();
    switch (m_info.family) {
    case ChartFamily::Gauge:
    case ChartFamily::Trend:
        // A virtual call: the Put of this class answers Source with E_INVALIDARG, so a gauge or
        // trend class must override it or its creation fails here.
        if (FAILED(hr = Put(PersistedMember::Source, CComVariant(0)))) return hr;
        if (FAILED(hr = PutBackColor(static_cast<OLE_COLOR>(colour)))) return hr;
        return m_info.family == ChartFamily::Trend ? PutDataMode(kDefaultDataMode) : S_OK;
    case ChartFamily::Surface:
        if (FAILED(hr = PutDataMode(kDefaultDataMode))) return hr;
        m_userControl.SetBackColor(static_cast<OLE_COLOR>(colour));
        return S_OK;
    }
    return S_OK;
}

void ChartFrame::ResizeGauge(int viewerHeight)
{
    constexpr float kWidthTwips = 3113;
    constexpr float kHeightTwips = 2458;
    constexpr int kLabelWidth = 208;
    constexpr int kLabelHeight = 18;
    constexpr int kViewerWidth = 200;
    // Whole pixels: a size in twips between two pixels would never settle.
    if (PixelsFromTwips(m_userControl.Height()) != PixelsFromTwips(kHeightTwips) ||
        PixelsFromTwips(m_userControl.Width()) != PixelsFromTwips(kWidthTwips)) {
        // The children are not placed in this pass, but on a later call that finds the control at
        // its fixed size.
        m_userControl.Size(kWidthTwips, kHeightTwips);
        return;
    }
    Label1->Move(0, 0, TwipsFromPixels(kLabelWidth), TwipsFromPixels(kLabelHeight));
    Label1->SetAlignment(2);
    // The viewer starts one pixel below the label: the label covers rows 0 to 17, the viewer
    // starts at row 19 and with a height of 145 ends at row 163.
    ChartViewer1->Move(0, TwipsFromPixels(kLabelHeight + 1), TwipsFromPixels(kViewerWidth),
                       TwipsFromPixels(viewerHeight));
}

// ---- IDtmControl and Init.

HRESULT ChartFrame::InitFrame(IGenericDtm* genericDtm)
{
    m_dtm = genericDtm;
    InitResourceManager(genericDtm);
    // A local pointer, so that a failed GetLogger leaves the previous logger in place.
    CComPtr<_Logger> logger;
    HRESULT hr = GetLogger(genericDtm, m_info.loggerName, &logger);
    if (FAILED(hr)) return hr;
    m_logger = logger;
    const LONG colour = GetContainerBackColor();
    if (m_info.family == ChartFamily::Surface) {
        m_userControl.SetBackColor(static_cast<OLE_COLOR>(colour));
    } else if (FAILED(hr = PutBackColor(static_cast<OLE_COLOR>(colour)))) {
        return hr;
    }
    if (FAILED(hr = InitCaption())) return hr;
    return ResetOnInit();
}

HRESULT ChartFrame::GetName(BSTR* name) const { return TextToBstr(m_name, name); }

HRESULT ChartFrame::PutName(BSTR name, const wchar_t* key)
{
    // The length comes from the BSTR, so embedded null characters are kept; a null BSTR is the
    // empty name.
    m_name = name != nullptr ? std::wstring(name, SysStringLen(name)) : std::wstring();
    Report(key);
    return S_OK;
}

HRESULT ChartFrame::PutDataMode(LONG dataMode)
{
    m_dataMode = dataMode;
    Report(L"IDtmControl_DataMode");
    return S_OK;
}

HRESULT ChartFrame::PutEnable(VARIANT_BOOL enable)
{
    // Any nonzero value counts as true, so a caller passing 1 instead of VARIANT_TRUE (-1) still
    // enables the control.
    m_enableFlag = enable != VARIANT_FALSE;
    Report(L"IDtmControl_Enable");
    return S_OK;
}

HRESULT ChartFrame::PutVisible(VARIANT_BOOL visible)
{
    // Stored before the children are touched, so the flag is kept and reported also for a class
    // whose children do not follow it.
    m_visibleFlag = visible != VARIANT_FALSE;
    const HRESULT hr = ShowChildren(m_visibleFlag);
    if (FAILED(hr)) return hr;
    Report(L"IDtmControl_Visible");
    return S_OK;
}

// The viewer first, then Label1 (gauges) or the four option buttons; never the scroll bars.
HRESULT ChartFrame::ShowChildren(bool visible)
{
    if (!m_info.visibleShowsChildren) return S_OK;
    // One list serves both layouts: the entries a class does not have are null and are skipped
    // below.
    Constituent* children[] = {Viewer(), Label1, HandScroll, Home, zoomIn, ZoomOut};
    for (Constituent* child : children) {
        if (child != nullptr) child->SetVisible(visible);
    }
    return S_OK;
}

// ---- Appearance.

HRESULT ChartFrame::GetBackColor(OLE_COLOR* colour) const
{
    // A gauge whose label does not exist yet also reads 0.
    if (colour == nullptr) return E_POINTER;
    *colour = m_info.family == ChartFamily::Gauge && Label1 != nullptr ? Label1->BackColor() : 0;
    return S_OK;
}

HRESULT ChartFrame::PutBackColor(OLE_COLOR colour)
{
    // The label is the store of the colour; no field keeps it, and GetBackColor reads it back from
    // there.
    if (m_info.family == ChartFamily::Gauge && Label1 != nullptr) Label1->SetBackColor(colour);
    Report(L"BackColor");
    return S_OK;
}

HRESULT ChartFrame::GetToolTipText(BSTR* text) const
{
    return TextToBstr(m_info.family == ChartFamily::Gauge ? m_toolTipText : std::wstring(), text);
}

HRESULT ChartFrame::PutToolTipText(BSTR text)
{
    // For the other families the text is dropped, not stored, so this property cannot overwrite
    // the tooltip text that CreateTooltip takes from the same field.
    if (m_info.family == ChartFamily::Gauge) m_toolTipText = text != nullptr ? text : L"";
    Report(L"ToolTipText");
    return S_OK;
}

LONG ChartFrame::GetContainerBackColor()
{
    const HWND container = m_userControl.hWnd() != nullptr ? ::GetParent(m_userControl.hWnd()) : nullptr;
    HDC dc = container != nullptr ? GetDC(container) : nullptr;
    if (dc == nullptr) return static_cast<LONG>(m_userControl.BackColor());
    // This is the text background colour of the device context, not the colour the container
    // paints itself with.
    const COLORREF colour = GetBkColor(dc);
    // Each context from GetDC has to be returned with the window it was taken from, so this comes
    // before the return.
    ReleaseDC(container, dc);
    return static_cast<LONG>(colour);
}

// ---- Logging.

HRESULT ChartFrame::LogError(const std::wstring& line)
{
    // The logger is made on first use and kept for later lines until InitFrame replaces it. The
    // test also keeps the address-of below on an empty CComPtr, which would otherwise leak the
    // held reference.
    if (!m_logger) {
        const HRESULT hr = GetLogger(nullptr, m_info.loggerName, &m_logger);
        if (FAILED(hr)) return hr;
    }
    CComBSTR text(line.c_str());
    return m_logger->Error(text, nullptr);
}

HRESULT ChartFrame::LogDebug(const std::wstring& line)
{
    if (!m_logger) {
        const HRESULT hr = GetLogger(nullptr, m_info.loggerName, &m_logger);
        if (FAILED(hr)) return hr;
    }
    CComBSTR text(line.c_str());
    return m_logger->DebugL(text, nullptr);
}

void ChartFrame::LogFailure(const wchar_t* text, HRESULT failure)
{
    // One number serves both the printed code and the description lookup, so the two parts of the
    // line agree.
    const LONG number = ErrorNumberFromHResult(failure);
    (void)LogError(text + std::to_wstring(number) + L" ,Description = " + StandardErrorDescription(number));
}

// ---- Tooltip.

// A tooltip window over the windows; the previous window is destroyed first, so that a repeated
// set-up does not leave tooltip windows behind. Gauges register both windows, the dynamic trend
// the first while it is enabled, else the second.
void ChartFrame::CreateTooltip(LONG firstWindow, LONG secondWindow)
{
    const wchar_t* text = m_info.family == ChartFamily::Gauge ? L"Error in CreateTooltip of DtmDataGaugeControl "
                                                              : L"Error in CreateTooltip of DynamicTrend ";
    // Logs a failure and returns nothing, so the set-up goes on with its next step; SetUpTooltip
    // is handed the same function.
    const auto step = [this, text](HRESULT hr) {
        if (FAILED(hr)) {
            const LONG number = ErrorNumberFromHResult(hr);
            (void)LogError(text + std::to_wstring(number) + L":" + StandardErrorDescription(number));
        }
    };
    if (m_tooltip == nullptr) {
        CComObject<cTooltip>* tooltip = nullptr;
        const HRESULT hr = CComObject<cTooltip>::CreateInstance(&tooltip);
        step(hr);
        // Without an object there is nothing to set up. The pointer stays null, so the next call
        // tries again.
        if (FAILED(hr)) return;
        // CreateInstance returns an object with a reference count of zero; this is the reference
        // m_tooltip owns.
        tooltip->AddRef();
        m_tooltip = tooltip;
    }
    step(m_tooltip->Destroy());
    const HWND first = reinterpret_cast<HWND>(static_cast<LONG_PTR>(firstWindow));
    const HWND second = reinterpret_cast<HWND>(static_cast<LONG_PTR>(secondWindow));
    if (m_info.family == ChartFamily::Gauge) {
        SetUpTooltip(*m_tooltip, m_userControl.hWnd(), kChartTooltipTimes, {first, second}, m_toolTipText, step);
    } else {
        // The enabled flag is read at set-up time only. PutEnable does not move the tooltip, so a
        // changed flag takes effect with the next call.
        SetUpTooltip(*m_tooltip, m_userControl.hWnd(), kChartTooltipTimes, {m_enableFlag ? first : second},
                     m_toolTipText, step);
    }
}

HWND ChartFrame::TooltipWindowForTesting() const
{
    return m_tooltip != nullptr ? m_tooltip->WindowForTesting() : nullptr;
}

void ChartFrame::SetViewerPicture(IPicture* picture)
{
    ActiveXConstituent* viewerChild = Viewer();
    CComPtr<IChartViewer> viewer;
    // The order matters: the control is asked for its interface only after both null tests. A
    // viewer that is missing or of another kind is passed over silently.
    if (viewerChild == nullptr || viewerChild->Control() == nullptr ||
        FAILED(viewerChild->Control()->QueryInterface(IID_IChartViewer, reinterpret_cast<void**>(&viewer)))) {
        return;
    }
    CComPtr<IPictureDisp> shown;
    // A null picture, or one without IPictureDisp, leaves this pointer null, and null is what the
    // viewer then receives.
    if (picture != nullptr) picture->QueryInterface(IID_IPictureDisp, reinterpret_cast<void**>(&shown));
    viewer->putref_viewerPicture(shown);
}

void ChartFrame::ReleaseOnTerminate()
{
    m_logger.Release();
    ReleaseHeld();
    if (m_tooltip != nullptr) {
        // The window is destroyed explicitly, because releasing the reference need not end the
        // object while others hold it.
        m_tooltip->Destroy();
        m_tooltip->Release();
        m_tooltip = nullptr;
    }
    // The multi-trend leaves its viewer as it is.
    if (ChartViewer1 != nullptr) SetViewerPicture(nullptr);
}

// ---- Persisted frame keys.

HRESULT ChartFrame::Get(PersistedMember member, VARIANT* value)
{
    switch (member) {
    case PersistedMember::Enable: return CComVariant(m_enableFlag).Detach(value);
    case PersistedMember::Visible: return CComVariant(m_visibleFlag).Detach(value);
    case PersistedMember::DataName:
    // Both keys read the same field, but Put accepts ControlName alone and answers DataName with
    // E_INVALIDARG.
    case PersistedMember::ControlName: return CComVariant(m_name.c_str()).Detach(value);
    case PersistedMember::DataMode: return CComVariant(m_dataMode).Detach(value);
    case PersistedMember::BackColor: {
        // Stands for a surface only; for gauges and trends GetBackColor overwrites it, so a
        // trend's stored colour is 0.
        OLE_COLOR colour = m_userControl.BackColor();
        if (m_info.family != ChartFamily::Surface) (void)GetBackColor(&colour);
        return CComVariant(static_cast<LONG>(colour)).Detach(value);
    }
    default: return E_INVALIDARG;
    }
}

HRESULT ChartFrame::Put(PersistedMember member, const VARIANT& value)
{
    // The first switch picks the target type and turns away unknown members before any conversion;
    // text is the default and serves ControlName.
    VARTYPE type = VT_BSTR;
    switch (member) {
    case PersistedMember::Enable:
    case PersistedMember::Visible: type = VT_BOOL; break;
    case PersistedMember::DataMode:
    case PersistedMember::BackColor: type = VT_I4; break;
    case PersistedMember::ControlName: break;
    default: return E_INVALIDARG;
    }
    CComVariant converted;
    // Converts into a copy, so the caller's value stays untouched: for DataMode the text "3"
    // becomes the number 3, while "abc" fails and no setter runs.
    const HRESULT hr = VariantChangeType(&converted, &value, 0, type);
    if (FAILED(hr)) return hr;
    switch (member) {
    case PersistedMember::Enable: return PutEnable(converted.boolVal);
    case PersistedMember::Visible: return PutVisible(converted.boolVal);
    case PersistedMember::ControlName: return PutName(converted.bstrVal, L"IDtmControl_Name");
    case PersistedMember::DataMode: return PutDataMode(converted.lVal);
    // Reached for BackColor alone, since the first switch has already returned for the members not
    // listed here. A surface takes the colour directly, without a change report.
    default:
        if (m_info.family == ChartFamily::Surface) {
            m_userControl.SetBackColor(static_cast<OLE_COLOR>(converted.lVal));
            return S_OK;
        }
        return PutBackColor(static_cast<OLE_COLOR>(converted.lVal));
    }
}

}  // namespace wren::controls
