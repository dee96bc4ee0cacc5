/*
 * Turns the values put into a chart into a history over time and draws it into the chart viewer.
 * OnValueStored records each value with the clock's time, SampleValues later takes the grid times
 * that have come due and appends the value held at each to m_trend, and DrawTrend hands that state
 * to the drawing. CreateTrend has to run first, since it creates the parts, sets the grid to the
 * present and attaches the handlers. The tools and scroll bars only change the viewer, whose
 * ViewChanged event then leads to the drawing.
 */
#include "controls/chart/SingleTrend.h"

#include "controls/trend/NavigationPictures.h"
#include "controls/trend/TrendNavigation.h"
#include "controls/trend/TrendViewer.h"
#include "platform/automation/ComBstr.h"
#include "platform/chart/ChartViewer.h"
#include "platform/usercontrol/Twips.h"

namespace wren::controls {
namespace {

constexpr float kTrendMinimumHeight = 3610;
constexpr float kTrendMinimumWidth = 6630;

}  // namespace

// SampleOf turns whatever is no number into kChartNoValue, so this comparison is the whole test.
bool IsSampledNumber(const VARIANT& value) { return SampleOf(value) != kChartNoValue; }

// The grid begins at 0 only until CreateTrend replaces it, because the clock cannot be read before
// the chart API object exists.
SingleTrend::SingleTrend(UserControlBase& control, const ChartClassInfo& info, const SingleItemRules& itemRules,
                         const SingleTrendRules& rules)
    : SingleItemChart(control, info, itemRules),
      m_trendRules(rules),
      m_trend(rules.historyLength, TimeWindow::Starting(rules.windowWidth, rules.windowUnset)),
      m_grid(0, rules.due)
{}

HRESULT SingleTrend::CreateTrend(const TrendLayout& layout)
{
    HRESULT hr = CreateTrendLayout(layout);
    if (SUCCEEDED(hr)) hr = ApplyCreationValues();
    if (SUCCEEDED(hr)) hr = ChartApiOnce(m_chartApi);
    TrendClock::Reading clock{};
    if (SUCCEEDED(hr)) hr = m_clock.Read(m_chartApi, &clock);
    if (SUCCEEDED(hr)) hr = ResetViewer(ViewerDispatch());
    if (FAILED(hr)) return hr;
    // Starting from the clock's present keeps times before the start of the trend from coming due.
    m_grid = SampleGrid(clock.now, m_trendRules.due);
    SetNavigationPictures(zoomIn, ZoomOut, Home, HandScroll);
    // Attached last, so an event raised while the viewer is being reset does not draw.
    WireNavigation();
    return S_OK;
}

CComPtr<IDispatch> SingleTrend::ViewerDispatch() const
{
    CComPtr<IDispatch> viewer;
    // Without a viewer or its control the result is a null pointer, which the callers pass on.
    // Otherwise QueryInterface adds a reference that the returned smart pointer releases.
    if (ChartViewer1 != nullptr && ChartViewer1->Control() != nullptr) {
        ChartViewer1->Control()->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&viewer));
    }
    return viewer;
}

// The tool buttons write the viewer's state without a redraw; the scroll bars move the view port
// and ask for one; the viewer's event 20 draws. Handlers have no failure handling of their own.
void SingleTrend::WireNavigation()
{
    // Builds one handler per tool. The handler outlives this method, so it copies the tool and
    // asks for the viewer at each click instead of holding a reference to it.
    const auto tool = [this](NavigationTool which) {
        return [this, which] { (void)ApplyTool(ViewerDispatch(), which); };
    };
    HandScroll->OnClick = tool(NavigationTool::HandScroll);
    zoomIn->OnClick = tool(NavigationTool::ZoomIn);
    ZoomOut->OnClick = tool(NavigationTool::ZoomOut);
    Home->OnClick = tool(NavigationTool::Home);
    const auto scroll = [this](ScrollBar* bar, bool vertical) {
        // The bar's range and position are read when the event fires, not when the handler is
        // attached.
        return [this, bar, vertical] {
            (void)ScrollViewPort(ViewerDispatch(), vertical, bar->Min(), bar->Max(), bar->Value());
        };
    };
    HScrollbar->OnScroll = scroll(HScrollbar, false);
    HScrollbar->OnChange = scroll(HScrollbar, false);
    VScrollbar->OnScroll = scroll(VScrollbar, true);
    if (m_trendRules.vScrollChangeScrolls) VScrollbar->OnChange = scroll(VScrollbar, true);
    if (m_trendRules.chartTimerRedraws) ChartUpdateTimer->OnTimer = [this] { (void)RequestRedraw(); };
    ChartViewer1->OnEvent = [this](DISPID dispid, DISPPARAMS*) {
        if (dispid == DISPID_ChartViewerEvents_ViewChanged) (void)DrawTrend();
    };
}

HRESULT SingleTrend::NameArray(const std::vector<std::wstring>& names, SAFEARRAY** items)
{
    if (items == nullptr) return E_POINTER;
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(names.size()));
    if (array == nullptr) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(names.size()); ++i) {
        const CComBSTR name(names[static_cast<std::size_t>(i)].c_str());
        // SafeArrayPutElement copies the string, so the local one may free its own. On a failure,
        // destroying the array also frees the strings already in it, and items is left unwritten.
        const HRESULT hr = SafeArrayPutElement(array, &i, name.m_str);
        if (FAILED(hr)) {
            SafeArrayDestroy(array);
            return hr;
        }
    }
    *items = array;
    return S_OK;
}

HRESULT SingleTrend::RequestRedraw() { return ViewerUpdateRequest(ViewerDispatch()); }

HRESULT SingleTrend::SampleValues()
{
    TrendClock::Reading clock{};
    HRESULT hr = ChartApiOnce(m_chartApi);
    if (SUCCEEDED(hr)) hr = m_clock.Read(m_chartApi, &clock);
    if (FAILED(hr)) return hr;
    m_trend.labelOffset = clock.labelOffset;
    // An interval of 1000 gives a step of 1 with the divisor 1000 and of 10 with 100; without a
    // timer the step is 0.
    const double step = DataRateTimer != nullptr ? DataRateTimer->Interval() / m_trendRules.stepDivisor : 0;
    const std::vector<double> times = m_grid.Take(clock.now, step, m_trendRules.historyLength);
    for (const double time : times) {
        const double* sample = m_samples.At(time);
        // Values and times are appended in pairs, so the same index in both histories belongs to
        // one sample.
        m_trend.values.Append(sample != nullptr ? *sample : kChartNoValue);
        m_trend.times.Append(time);
    }
    // Later grid times lie after the last one taken, so older entries are no longer needed;
    // otherwise the timeline would grow with every value put.
    if (!times.empty()) m_samples.ForgetBefore(times.back());
    return S_OK;
}

void SingleTrend::OnValueStored()
{
    CComVariant current;
    TrendClock::Reading clock{};
    // The hook cannot return a failure: the value stays stored and only its sample is left out.
    if (FAILED(ChartApiOnce(m_chartApi)) || FAILED(m_clock.Read(m_chartApi, &clock)) || FAILED(GetValue(&current))) {
        return;
    }
    m_samples.Record(clock.now, SampleOf(current));
}

HRESULT SingleTrend::DrawTrend()
{
    HRESULT hr = ChartApiOnce(m_chartApi);
    if (SUCCEEDED(hr) && m_trendRules.samplesOnDrawing) hr = SampleValues();
    if (SUCCEEDED(hr) && m_trendRules.recipe->widensAroundValue) {
        // GetValue fills an out argument, so the content left from the previous drawing is freed
        // first.
        m_trend.value.Clear();
        hr = GetValue(&m_trend.value);
    }
    if (SUCCEEDED(hr)) {
        m_trend.caption = m_caption;
        m_trend.unitValue = m_unitValue;
        m_trend.entries = m_entries;
        const TrendSurface surface{m_userControl.Width(), m_userControl.Height(), [this](const std::wstring& text) {
                                       return static_cast<double>(m_userControl.TextWidth(text)) / kTwipsPerPixel;
                                   }};
        hr = DrawSingleTrend(m_chartApi, ViewerDispatch(), *m_trendRules.recipe, surface, m_trend);
    }
    if (FAILED(hr)) LogFailure(L"Error on createChart ", hr);
    return S_OK;
}

HRESULT SingleTrend::YMajorTick(double* step)
{
    if (step == nullptr) return E_POINTER;
    // A range of 0 to 200 gives 20, and that step stays even if the range later shrinks to 50.
    // Equal limits give 0, so the next call computes it again.
    if (m_yTickStep == 0) m_yTickStep = (m_trend.scaleHigh - m_trend.scaleLow) / 10;
    *step = m_yTickStep;
    return S_OK;
}

void SingleTrend::ResizeTrend()
{
    if (m_userControl.Height() <= kTrendMinimumHeight) m_userControl.SetHeight(kTrendMinimumHeight);
    if (m_userControl.Width() <= kTrendMinimumWidth) m_userControl.SetWidth(kTrendMinimumWidth);
}

void SingleTrend::ReleaseHeld()
{
    SingleItemChart::ReleaseHeld();
    m_chartApi.Release();
}

}  // namespace wren::controls
