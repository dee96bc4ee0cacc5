/*
 * Runs the multi-trend: the host sets values, samples build up on a time grid, and the viewer's
 * events trigger the drawing. PutTrendValue stores a value and records the whole set with the
 * clock time; for the item value it also asks for a redraw. The viewer's ViewChanged event calls
 * createChart, which samples the due grid times from those records and then draws m_state.
 * Definition, labels and axis bounds only change m_state and show at the next drawing.
 * CreateConstituents has to succeed first, as it makes the children, the chart API object and the
 * grid's starting time.
 */
#include "controls/chart/MultiTrendControl.h"

#include "controls/chart/TrendChildren.h"
#include "controls/trend/NavigationPictures.h"
#include "controls/trend/TrendViewer.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/SafeArray.h"
#include "platform/chart/ChartViewer.h"
#include "platform/usercontrol/Twips.h"

namespace wren::controls {
namespace {

constexpr ChartClassInfo kMultiTrendInfo{L"DtmDynamicTrend", ChartFamily::Surface, KeyFamily::Surface, true};
constexpr TrendLayout kMultiTrendLayout{
    11070, 7260, 495, 10800, 6975, 6960, 11055, 11055, 7215, L"MultiChartViewer", {3, 5, 4, 0, 1, 2}};
// In twips. At 96 dpi a pixel is 15 twips, so 3610 is about 240.67 pixels and no window has
// exactly this height; the resize therefore compares pixels.
constexpr float kMultiTrendMinHeight = 3610;
constexpr float kMultiTrendMinWidth = 6630;
// The sample step in seconds is DataRateTimer's interval over this (250 ms: 2.5 s).
constexpr double kMultiTrendIntervalPerSecond = 100;

// Shortens the six decimals of to_wstring for the log: 3610 becomes "3610.000000", then "3610.",
// then "3610", while 6630.5 keeps its fraction. The point stops the trimming, so zeros before it
// survive.
std::wstring NumberText(float twips)
{
    std::wstring text = std::to_wstring(twips);
    text.erase(text.find_last_not_of(L'0') + 1);
    if (!text.empty() && text.back() == L'.') text.pop_back();
    return text;
}

}  // namespace

DTMMultiTrendControl::DTMMultiTrendControl() : ChartControl(L"DTMMultiTrendControl", kMultiTrendInfo) {}

// The order matters: the clock is read through the chart API object, and the grid starts at that
// reading, so the time before creation is not sampled. The handlers are wired last, when no step
// that can fail is left.
HRESULT DTMMultiTrendControl::CreateConstituents()
{
    HRESULT hr = CreateTrendLayout(kMultiTrendLayout);
    if (SUCCEEDED(hr)) hr = ChartApiOnce(m_chartApi);
    TrendClock::Reading clock{};
    if (SUCCEEDED(hr)) hr = m_clock.Read(m_chartApi, &clock);
    if (FAILED(hr)) return hr;
    m_grid = SampleGrid(clock.now, SampleGrid::Due::AtOrBeforeNow);
    if (FAILED(hr = ApplyCreationValues()) || FAILED(hr = ResetViewer(ViewerDispatch()))) return hr;
    SetNavigationPictures(zoomIn, ZoomOut, Home, HandScroll);
    WireNavigation();
    return S_OK;
}

// The handlers have no failure handling of their own: a failing viewer call ends them there.
void DTMMultiTrendControl::WireNavigation()
{
    const auto tool = [this](NavigationTool which) {
        return [this, which] { (void)m_navigation.Click(ViewerDispatch(), which); };
    };
    HandScroll->OnClick = tool(NavigationTool::HandScroll);
    zoomIn->OnClick = tool(NavigationTool::ZoomIn);
    ZoomOut->OnClick = tool(NavigationTool::ZoomOut);
    // The view is recentred only if the viewer accepted the Home click; both calls use the same
    // viewer pointer.
    Home->OnClick = [this] {
        const CComPtr<IDispatch> viewer = ViewerDispatch();
        if (SUCCEEDED(m_navigation.Click(viewer, NavigationTool::Home))) (void)RecentreVerticalView(viewer);
    };
    WireScrollBarsAndTimer(MultiChartViewer, HScrollbar, VScrollbar, false, ChartUpdateTimer);
    MultiChartViewer->OnEvent = [this](DISPID dispid, DISPPARAMS*) {
        if (dispid == DISPID_ChartViewerEvents_ViewChanged) {
            createChart();
        } else if (dispid == DISPID_ChartViewerEvents_PointerEvent) {
            if (SUCCEEDED(m_navigation.Press(ViewerDispatch()))) createChart();
        }
    };
}

void DTMMultiTrendControl::UserControl_Resize()
{
    (void)LogError(L"UserControl_Resize called");
    // Compared in whole pixels: a size in twips between two pixels would never settle.
    if (PixelsFromTwips(m_userControl.Height()) < PixelsFromTwips(kMultiTrendMinHeight)) {
        m_userControl.Size(m_userControl.Width(), kMultiTrendMinHeight);
    }
    // Checked after the height and passes on the height as it now stands, so an enlarged height is
    // not undone.
    if (PixelsFromTwips(m_userControl.Width()) < PixelsFromTwips(kMultiTrendMinWidth)) {
        m_userControl.Size(kMultiTrendMinWidth, m_userControl.Height());
    }
    (void)LogError(L"UserControl_Resize end" + NumberText(m_userControl.Width()) + L" " +
                   NumberText(m_userControl.Height()));
}

// ---- The definition.

HRESULT DTMMultiTrendControl::putref_TrendDataDef(IDispatch* node)
{
    // Converted into a local first, so an object that is no XML node leaves the kept definition
    // unchanged.
    CComPtr<IXMLDOMNode> kept;
    const HRESULT hr = NodeOfObject(node, kept);
    if (FAILED(hr)) return hr;
    m_trendNode = kept;
    ReadDefinition();
    return S_OK;
}

void DTMMultiTrendControl::ReadDefinition()
{
    if (!m_trendNode) {
        (void)LogError(L"TrendNode is null for trend" + m_name);
        // The definition read earlier stays in m_state and goes on being drawn.
        return;
    }
    const EvaluateCondition evaluate = [this](const std::wstring& condition, bool* result) -> HRESULT {
        // Without the business object a condition is an error that ends up in the log below, not a
        // condition that is false.
        if (!m_dtm) return HResultFromErrorNumber(kErrObjectVariableNotSet);
        VARIANT_BOOL value = VARIANT_FALSE;
        const HRESULT hr = m_dtm->EvaluateExpression(CComBSTR(condition.c_str()), &value);
        *result = value != VARIANT_FALSE;
        return hr;
    };
    const HRESULT hr = ReadTrendNode(m_trendNode, evaluate, &m_state.definition);
    if (FAILED(hr)) LogFailure(L"Error on Trend ReadTrendNode", hr);
}

// ---- The values.

CComVariant& DTMMultiTrendControl::ValueOf(TrendValue slot)
{
    switch (slot) {
    case TrendValue::Item: return m_values.item;
    case TrendValue::RangeHigh: return m_values.rangeHigh;
    case TrendValue::RangeLow: return m_values.rangeLow;
    case TrendValue::AlertHigh: return m_values.alertHigh;
    case TrendValue::AlertLow: return m_values.alertLow;
    case TrendValue::LimitHigh: return m_values.limitHigh;
    case TrendValue::LimitLow: return m_values.limitLow;
    }
    return m_values.item;
}

HRESULT DTMMultiTrendControl::GetTrendValue(TrendValue slot, VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    // VariantCopy clears its target first, so the caller's uninitialised memory must become a
    // valid empty variant before it.
    VariantInit(value);
    return VariantCopy(value, &ValueOf(slot));
}

// The item value enables DataRateTimer (whose interval is the sample step) and asks the viewer for
// a redraw; the band values wait for the next drawing.
HRESULT DTMMultiTrendControl::PutTrendValue(TrendValue slot, const VARIANT& value)
{
    // Follows VT_BYREF, so the stored value does not depend on the caller's variable after the
    // call.
    HRESULT hr = VariantCopyInd(&ValueOf(slot), &value);
    TrendClock::Reading clock{};
    if (SUCCEEDED(hr)) hr = ChartApiOnce(m_chartApi);
    if (SUCCEEDED(hr)) hr = m_clock.Read(m_chartApi, &clock);
    // Records the whole set, not just the changed slot, so one lookup gives the values that held
    // together at a time. This has to come before the redraw request, since the drawing samples
    // from these records.
    if (SUCCEEDED(hr)) m_valuesOverTime.Record(clock.now, m_values);
    if (FAILED(hr) || slot != TrendValue::Item) return hr;
    DataRateTimer->SetEnabled(true);
    return ViewerUpdateRequest(ViewerDispatch());
}

HRESULT DTMMultiTrendControl::put_XLabel(BSTR label)
{
    m_state.xLabel = label != nullptr ? std::wstring(label, SysStringLen(label)) : std::wstring();
    return S_OK;
}

HRESULT DTMMultiTrendControl::put_YLabel(BSTR label)
{
    m_state.yLabel = label != nullptr ? std::wstring(label, SysStringLen(label)) : std::wstring();
    return S_OK;
}

// ---- The subscription of the y-axis bounds.

HRESULT DTMMultiTrendControl::get_SubscriptionItems(SAFEARRAY** items)
{
    if (items == nullptr) return E_POINTER;
    *items = nullptr;
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, 3);
    if (array == nullptr) {
        LogFailure(L"Error on MultiTrend IDtmDataSubscriptionControl_SubscriptionItems", E_OUTOFMEMORY);
        return S_OK;
    }
    const std::wstring names[] = {m_state.definition.axisLowItem, m_state.definition.axisHighItem, L""};
    for (LONG i = 0; i < 3; ++i) {
        // SafeArrayPutElement copies the string, so the local can free its own. After a failure
        // the array is still handed out, with its remaining elements null.
        CComBSTR name(names[i].c_str());
        const HRESULT hr = SafeArrayPutElement(array, &i, name.m_str);
        if (FAILED(hr)) {
            LogFailure(L"Error on MultiTrend IDtmDataSubscriptionControl_SubscriptionItems", hr);
            break;
        }
    }
    *items = array;
    return S_OK;
}

HRESULT DTMMultiTrendControl::UpdateSubscriptionValues(BSTR name, VARIANT value)
{
    const std::wstring item = name != nullptr ? std::wstring(name, SysStringLen(name)) : std::wstring();
    double* bound = item == m_state.definition.axisLowItem    ? &m_state.axisLow
                    : item == m_state.definition.axisHighItem ? &m_state.axisHigh
                                                              : nullptr;
    if (bound == nullptr) return S_OK;
    // Converted into a local, so when the conversion fails the bound in use stays as it was.
    double number = 0;
    const HRESULT hr = NumberOrZero(value, &number);
    if (FAILED(hr)) {
        LogFailure(L"Error on MultiTrend IDtmDataSubscriptionControl_UpdateSubscriptionValues", hr);
        return S_OK;
    }
    *bound = number;
    return S_OK;
}

// ---- Sampling and drawing.

// One clock reading; every due sample time (at most one history length of them) appends the
// values current at that time to all histories together (none before the first value).
HRESULT DTMMultiTrendControl::SampleValues()
{
    TrendClock::Reading clock{};
    const HRESULT hr = m_clock.Read(m_chartApi, &clock);
    if (FAILED(hr)) return hr;
    m_state.labelOffset = clock.labelOffset;
    const double step = DataRateTimer->Interval() / kMultiTrendIntervalPerSecond;
    const std::vector<double> times = m_grid.Take(clock.now, step, kMultiTrendLength);
    for (double time : times) {
        // Looked up for each time, not once per pass: with a 2.5 s step, a pass 6 s after the last
        // sample time fills 2.5 s and 5 s, and a value set at 4 s shows only in the second.
        const MultiTrendValues* values = m_valuesOverTime.At(time);
        m_state.histories.Sample(time, values != nullptr ? *values : MultiTrendValues{});
    }
    // Later passes ask for later times, so older records can go. The test is needed because back()
    // on an empty vector is undefined.
    if (!times.empty()) m_valuesOverTime.ForgetBefore(times.back());
    return S_OK;
}

void DTMMultiTrendControl::createChart()
{
    // Sampling reads the clock through this object and the drawing uses it too, so it comes first.
    // A failure skips the steps after it and is only logged, as the viewer's event has no result
    // to return.
    HRESULT hr = ChartApiOnce(m_chartApi);
    if (SUCCEEDED(hr)) hr = SampleValues();
    if (SUCCEEDED(hr)) {
        hr = DrawMultiTrend(m_chartApi, ViewerDispatch(), m_userControl.Width(), m_userControl.Height(), m_state);
    }
    if (FAILED(hr)) LogFailure(L"Error on createChart ", hr);
}

}  // namespace wren::controls
