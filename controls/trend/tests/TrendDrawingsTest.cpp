// The trends' drawings on the real chart component and viewer: the dynamic trend after five
// virtual minutes of a moving value, the data trend with a negative value, the multi-trend with its
// definition's bands, the waveform at home and zoomed; and the multi-trend's definition table.

#include "controls/PictureFromBytes.h"
#include "controls/trend/MultiTrend.h"
#include "controls/trend/RangeFollower.h"
#include "controls/trend/SingleTrendDrawing.h"
#include "controls/trend/TrendNavigation.h"
#include "controls/trend/Waveform.h"
#include "controls/trend/tests/ViewerEvents.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/chart/ChartApi.h"
#include "platform/chart/XYChart.h"
#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/XmlText.h"
#include "platform/threading/Clock.h"
#include "platform/threading/WallClock.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeGenericDtm.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace wren::test {
namespace {

using controls::MultiTrendState;
using controls::SingleTrendState;
using controls::TimeWindow;
using controls::WaveformState;

CComPtr<IXMLDOMNode> Node(const std::wstring& xml) { return wren::test::RootNode(xml); }

std::wstring Fixture(const char* name)
{
    // The directory is a macro set by the build. A file that cannot be opened is not reported
    // here; it yields an empty text.
    std::ifstream file(std::string(WREN_TREND_DATA_DIR) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    const std::string bytes = text.str();
    return std::wstring(bytes.begin(), bytes.end());  // the fixtures are ASCII
}

// The image of what the viewer shows at the moment, or null if it has no picture. Callers
// therefore assert on the result before they compare it.
std::shared_ptr<gdi::Surface> ViewerImage(IChartViewer* viewer)
{
    CComPtr<IPictureDisp> disp;
    if (FAILED(viewer->get_viewerPicture(&disp)) || !disp) return nullptr;
    CComPtr<IPicture> picture;
    disp->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&picture));
    return gdi::PictureSurface(picture);
}

// A text is 6 pixels a character wide, as the controls' 8-point font roughly is.
const controls::TrendSurface kDynamicSurface{10620, 5745, [](const std::wstring& t) { return 6.0 * t.size(); }};
// The sizes are in twips, 15 to the pixel: 9855 by 5835 is 657 by 389 pixels. The width function
// replaces a measurement with a real font, so the layout does not depend on one: a text of eight
// characters counts as 48 wide.
const controls::TrendSurface kDataSurface{9855, 5835, [](const std::wstring& t) { return 6.0 * t.size(); }};

// Fixes both clocks, so that the time labels on the axis, and with them the golden images, are the
// same on each run.
class TrendClock : public ::testing::Test {
protected:
    // Members are constructed in this order, so both clocks are in place before the chart
    // component and the trend clock exist.
    ManualClockForTesting clock;
    // The third field of SYSTEMTIME is the day of the week, so 14 is the day and 10 the hour.
    WallClockForTesting wall{SYSTEMTIME{2026, 12, 0, 14, 10, 0, 0, 0}};
    CComPtr<IChartApi> api = MakeChartApi();
    controls::TrendClock trendClock;
    // The present time on the chart's scale, in seconds. A failed reading is reported as a test
    // failure and the time stays 0.
    double Now()
    {
        controls::TrendClock::Reading reading{};
        EXPECT_OK(trendClock.Read(api, &reading));
        return reading.now;
    }
};

TEST_F(TrendClock, DynamicTrendAfterFiveMinutesOfAMovingValue)
{
    TestViewer v;
    ASSERT_OK(controls::ResetViewer(v.dispatch));
    // Room for 2500 samples, which at 0.25 s each cover 625 s and so more than the window of 600
    // s. The window's start is "no value" until a drawing sets it.
    SingleTrendState state(2500, TimeWindow::Starting(600, kChartNoValue));
    state.caption = L"Sensor 1";
    state.unitValue = CComVariant(L"32");
    state.entries = std::vector<controls::EnumerationEntry>{{L"degC", L"32", L"degC", L"degC"}, {}};
    controls::SampleGrid grid(Now(), controls::SampleGrid::Due::BeforeNow);
    // Host values every second, a tick every 250 ms: the value rises and swings.
    for (int ms = 0; ms < 5 * 60 * 1000; ms += 250) {
        // The value changes at every fourth tick; the three ticks between sample the old value
        // again, so the curve has steps of one second.
        if (ms % 1000 == 0) {
            const double t = ms / 1000.0;
            // Climbs from 20 to about 25 over the five minutes and swings by 2 around that, so the
            // values stay roughly between 18 and 27.
            state.value = CComVariant(20 + t / 60 + 2 * std::sin(t / 20));
        }
        // Time moves before the grid is asked, because the grid hands out the points that have
        // fallen due since the last call. There may be none or several, hence the loop below.
        clock.Advance(250);
        for (double time : grid.Take(Now(), 0.25, 2500)) {
            state.values.Append(controls::SampleOf(state.value));
            state.times.Append(time);
        }
        // The first value's redraw starts the window at the newest sample.
        if (ms == 1000) {
            ASSERT_OK(
                controls::DrawSingleTrend(api, v.dispatch, controls::kDynamicTrendRecipe, kDynamicSurface, state));
        }
    }
    // Kept from the first drawing, to show that the second one does not move a window that still
    // holds the samples.
    const double windowStart = state.window.start;
    ASSERT_OK(controls::DrawSingleTrend(api, v.dispatch, controls::kDynamicTrendRecipe, kDynamicSurface, state));
    // Five minutes lie inside the 600 s window; the range widened around the values.
    EXPECT_EQ(state.window.start, windowStart);
    EXPECT_EQ(state.window.end, windowStart + 600);
    // The values lie well inside these bounds, so the test asks for a clear margin without fixing
    // the exact ends.
    EXPECT_LT(state.scaleLow, 10);
    EXPECT_GT(state.scaleHigh, 35);
    const auto image = ViewerImage(v.viewer);
    ASSERT_TRUE(image);
    // 10620 twips at 15 to the pixel.
    EXPECT_EQ(image->Width(), 708);
    EXPECT_TRUE(MatchesGolden(*image, "dynamic_trend_five_minutes", 8, 200));
}

TEST_F(TrendClock, DataTrendWithANegativeValueDrawsItInsideItsRange)
{
    TestViewer v;
    ASSERT_OK(controls::ResetViewer(v.dispatch));
    // 1500 samples at 2.5 s cover 3750 s, enough for the window of one hour.
    SingleTrendState state(1500, TimeWindow::Starting(3600, 0));
    state.caption = L"Cold junction";
    controls::RangeFollower range({controls::LogLevel::Error, false});
    controls::SampleGrid grid(Now(), controls::SampleGrid::Due::AtOrBeforeNow);
    // Takes the range follower's log lines and drops them.
    const auto quiet = [](controls::LogLevel, const std::wstring&) { return S_OK; };
    for (int step = 0; step < 120; ++step) {
        // Falls from -10 to -12.975 in 120 steps, which at 2.5 s each make five minutes.
        state.value = CComVariant(-10 - step / 40.0);
        ASSERT_OK(range.Calculate(state.value, L"cjc", quiet));
        clock.Advance(2500);
        for (double time : grid.Take(Now(), 2.5, 1500)) {
            state.values.Append(controls::SampleOf(state.value));
            state.times.Append(time);
        }
        if (step == 0) {  // the first delivery's redraw starts the window
            // The follower does not know the trend's state, so its range has to be copied over
            // before a drawing, here and again after the loop.
            state.scaleLow = range.Low();
            state.scaleHigh = range.High();
            ASSERT_OK(controls::DrawSingleTrend(api, v.dispatch, controls::kDataTrendRecipe, kDataSurface, state));
        }
    }
    state.scaleLow = range.Low();
    state.scaleHigh = range.High();
    // The order of the ends needs care below zero: 0.85 and 1.15 times -10 are -8.5 and -11.5,
    // which is the wrong way round for an axis.
    EXPECT_LT(state.scaleLow, state.scaleHigh);
    ASSERT_OK(controls::DrawSingleTrend(api, v.dispatch, controls::kDataTrendRecipe, kDataSurface, state));
    const auto image = ViewerImage(v.viewer);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "data_trend_negative", 8, 200));
}

TEST(SingleTrendDrawing, EmptyRangeLetsTheChartChooseItAndZoomShowsPartOfIt)
{
    auto api = MakeChartApi();
    TestViewer v;
    ASSERT_OK(controls::ResetViewer(v.dispatch));
    SingleTrendState state(1500, TimeWindow::Starting(3600, 0));
    state.caption = L"Zoomed";
    // A fixed time in seconds. This test samples no clock, so the picture depends on this number
    // alone.
    const double start = 3.9e9;
    state.values.Append(60);
    state.times.Append(start);
    // The range in the state has not been set at this point; the single value 60 is all the chart
    // has to choose a range from.
    ASSERT_OK(controls::DrawSingleTrend(api, v.dispatch, controls::kDataTrendRecipe, kDataSurface, state));
    EXPECT_LT(state.scaleLow, 60);  // the chart's choice became the range
    EXPECT_GT(state.scaleHigh, 60);

    // Zoomed in on the upper half of 0 to 100: the y axis shows 50 to 100.
    for (int i = 1; i < 1000; ++i) {
        // Runs between 55 and 95, so the whole curve lies in the upper half that the zoom will
        // show.
        state.values.Append(75 + 20 * std::sin(i / 50.0));
        state.times.Append(start + 2.5 * i);
    }
    // Replaces the range the chart chose by a round one, which makes the visible half easy to
    // state.
    state.scaleLow = 0;
    state.scaleHigh = 100;
    ASSERT_OK(controls::ApplyTool(v.dispatch, controls::NavigationTool::ZoomIn));
    // The view port counts from the upper end, so top 0 with height 0.5 selects the upper half.
    ASSERT_OK(v.viewer->put_viewPortTop(0));
    ASSERT_OK(v.viewer->put_viewPortHeight(0.5));
    ASSERT_OK(controls::DrawSingleTrend(api, v.dispatch, controls::kDataTrendRecipe, kDataSurface, state));
    const auto image = ViewerImage(v.viewer);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "data_trend_zoomed", 8, 200));
}

// ---- The multi-trend.

class MultiTrendDefinition : public ::testing::Test {
protected:
    // Sets the one condition that has to come out false, before each test of this fixture.
    MultiTrendDefinition() { dtm->SetExpressionResult(L"$__FALSE__$", false); }
    // Wraps the fake's evaluation in the form the reader takes: VARIANT_BOOL becomes bool, and a
    // failure is passed on with the result false. The function refers to the fixture and must not
    // outlive it.
    controls::EvaluateCondition Evaluate()
    {
        return [this](const std::wstring& condition, bool* result) {
            VARIANT_BOOL value = VARIANT_FALSE;
            const HRESULT hr = dtm->EvaluateExpression(CComBSTR(condition.c_str()), &value);
            *result = value == VARIANT_TRUE;
            return hr;
        };
    }
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
};

TEST_F(MultiTrendDefinition, BandsFollowTheirConditions)
{
    controls::TrendDefinition d;
    ASSERT_OK(controls::ReadTrendNode(Node(Fixture("trend-definition.xml")), Evaluate(), &d));
    EXPECT_EQ(d.axisLowItem, L"lowerRange_value");
    EXPECT_EQ(d.axisHighItem, L"upperRange_value");
    EXPECT_TRUE(d.isLegend);
    // Colours come out as decimal text: 192 is C0, and 8421504 in the table below is 808080.
    EXPECT_EQ(d.trend.color, L"192");
    EXPECT_EQ(d.trend.label, L"Sensor");
    EXPECT_EQ(d.trend.itemName, L"sensor1_digital_value");
    const struct {
        const char* name;
        // Refers to the band in the definition read above, so the rows show what that reading left
        // there. An excluded side is expected as an empty item name.
        const controls::RangeSource& band;
        controls::RangeSource expected;
    } rows[] = {
        {"range: no conditions", d.range, {L"Range", L"8421504", L"upperRange_value", L"lowerRange_value"}},
        {"alert: high excluded, blank low included", d.alert, {L"Alert", L"16744448", L"", L"alert_low"}},
        {"limit: high true, low without condition", d.limit, {L"Limit", L"16711680", L"limit_high", L"limit_low"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.band.label, row.expected.label);
        EXPECT_EQ(row.band.color, row.expected.color);
        EXPECT_EQ(row.band.itemNameHigh, row.expected.itemNameHigh);
        EXPECT_EQ(row.band.itemNameLow, row.expected.itemNameLow);
    }
}

TEST_F(MultiTrendDefinition, LegendColoursAndLaterDefinitions)
{
    // FFFF becomes -1 because four hexadecimal digits are read as a signed 16-bit number; FF0000
    // does not fit into 16 bits and becomes 16711680. The legend needs the exact text "true".
    const struct {
        const char* name;
        const wchar_t* xml;
        bool legend;
        const wchar_t* colour;
    } rows[] = {
        {"True is no legend",
         L"<t lowerRange='a' upperRange='b' isLegend='True'><trendSource color='FFFF' label='l' itemName='i'/></t>",
         false, L"-1"},
        {"1 is no legend",
         L"<t lowerRange='a' upperRange='b' isLegend='1'><trendSource color='FF0000' label='l' itemName='i'/></t>",
         false, L"16711680"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        controls::TrendDefinition d;
        ASSERT_OK(controls::ReadTrendNode(Node(row.xml), Evaluate(), &d));
        EXPECT_EQ(d.isLegend, row.legend);
        EXPECT_EQ(d.trend.color, row.colour);
    }
    // A later definition without a range band leaves the old band; a missing attribute stops there.
    controls::TrendDefinition d;
    ASSERT_OK(controls::ReadTrendNode(Node(Fixture("trend-definition.xml")), Evaluate(), &d));
    // The same definition object is read into twice on purpose. The second node has the two range
    // attributes but no "isLegend", so the reading fails after replacing the axis items and before
    // it reaches the legend and the bands.
    EXPECT_HR(HResultFromErrorNumber(kErrObjectVariableNotSet),
              controls::ReadTrendNode(Node(L"<t lowerRange='x' upperRange='y'/>"), Evaluate(), &d));
    EXPECT_EQ(d.axisLowItem, L"x");
    EXPECT_EQ(d.axisHighItem, L"y");
    EXPECT_TRUE(d.isLegend);
    EXPECT_EQ(d.range.label, L"Range");
}

// The histories are parallel arrays in which one index stands for one time. If a sample without a
// number were skipped in one of them, its later points would be drawn at the wrong times.
TEST(MultiTrendHistories, ValueThatIsNoNumberKeepsAllHistoriesAlignedWithTheirTimes)
{
    controls::MultiTrendHistories h;
    controls::MultiTrendValues values;
    values.item = CComVariant(5.0);
    values.rangeHigh = CComVariant(10.0);
    // Each sample moves the older ones down by one place and takes the last index, so after three
    // samples this one is at last - 2.
    h.Sample(100, values);
    values.item = CComVariant(L"NaN");
    // Set from the second sample on, with another spelling of "no number".
    values.alertLow = CComVariant(L"1.#IND");
    h.Sample(102.5, values);
    values.item = CComVariant();
    h.Sample(105, values);
    const std::size_t last = controls::kMultiTrendLength - 1;
    // Every history moved with every sample.
    EXPECT_EQ(h.time[last - 2], 100);
    EXPECT_EQ(h.item[last - 2], 5);
    EXPECT_EQ(h.item[last - 1], kChartNoValue);
    EXPECT_EQ(h.item[last], 0);  // Empty reads as 0
    EXPECT_EQ(h.rangeHigh[last - 2], 10);
    // The range's value was not touched between the samples, so it is repeated in each of them.
    EXPECT_EQ(h.rangeHigh[last], 10);
    EXPECT_EQ(h.alertLow[last - 1], kChartNoValue);
    // A band never set moves with the others, as missing points.
    EXPECT_EQ(h.limitHigh[last], kChartNoValue);
    // The place before the first sample: a history starts out filled with missing points.
    EXPECT_EQ(h.limitHigh[last - 3], kChartNoValue);
}

TEST_F(MultiTrendDefinition, MultiTrendWithItsBands)
{
    ManualClockForTesting clock;
    WallClockForTesting wall{SYSTEMTIME{2026, 12, 0, 14, 10, 0, 0, 0}};
    auto api = MakeChartApi();
    TestViewer v;
    ASSERT_OK(controls::ResetViewer(v.dispatch));
    MultiTrendState state;
    ASSERT_OK(controls::ReadTrendNode(Node(Fixture("trend-definition.xml")), Evaluate(), &state.definition));
    state.xLabel = L"Sensor trend";
    state.yLabel = L"degC";
    state.axisLow = 0;
    state.axisHigh = 100;
    controls::TrendClock trendClock;
    controls::TrendClock::Reading reading{};
    ASSERT_OK(trendClock.Read(api, &reading));
    const double start = reading.now;
    controls::SampleGrid grid(start, controls::SampleGrid::Due::AtOrBeforeNow);
    controls::MultiTrendValues values;
    // The upper alert value is left out, matching the definition, which excludes that side of the
    // alert band.
    values.rangeHigh = CComVariant(90.0);
    values.rangeLow = CComVariant(10.0);
    values.alertLow = CComVariant(25.0);
    values.limitHigh = CComVariant(75.0);
    values.limitLow = CComVariant(15.0);
    // 600 samples at 2.5 s make 1500 s of a curve between 30 and 70.
    for (int step = 0; step < 600; ++step) {
        values.item = CComVariant(50 + 20 * std::sin(step / 40.0));
        clock.Advance(2500);
        ASSERT_OK(trendClock.Read(api, &reading));
        for (double t : grid.Take(reading.now, 2.5, controls::kMultiTrendLength)) state.histories.Sample(t, values);
        if (step == 0) {  // the first value's redraw starts the window
            ASSERT_OK(controls::DrawMultiTrend(api, v.dispatch, 11070, 7260, state));
        }
    }
    ASSERT_OK(controls::DrawMultiTrend(api, v.dispatch, 11070, 7260, state));
    // The unzoomed drawing keeps its y range in the state. The zoom below takes its part from
    // these ends.
    EXPECT_EQ(state.savedYMin, 0);
    EXPECT_EQ(state.savedYMax, 100);
    CComPtr<IDispatch> chart;
    // This trend is checked through the chart that the viewer holds and not through its picture,
    // so the test renders the chart itself.
    ASSERT_OK(v.viewer->get_viewerChart(&chart));
    ASSERT_TRUE(chart);
    CComPtr<IXYChart> xy;
    ASSERT_OK(chart->QueryInterface(IID_IXYChart, reinterpret_cast<void**>(&xy)));
    CComVariant bytes;
    // Rendered as PNG bytes, which then take the same way into a picture as in the controls.
    ASSERT_OK(xy->renderImage(kChartImagePng, &bytes));
    const auto image = gdi::PictureSurface(LoadPictureFromBytes(bytes.parray));
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "multi_trend_bands", 8, 200));

    // Zoomed to the part from 25 to 70 of 0 to 100: the y axis shows exactly that, not a range
    // rounded outward to its steps (20 to 70).
    ASSERT_OK(v.viewer->put_mouseMode(controls::kMouseModeZoomIn));
    // Measured down from 100: the top is 100 - 30 = 70 and the bottom 100 - (30 + 45) = 25.
    ASSERT_OK(v.viewer->put_viewPortTop(0.3));
    ASSERT_OK(v.viewer->put_viewPortHeight(0.45));
    ASSERT_OK(controls::DrawMultiTrend(api, v.dispatch, 11070, 7260, state));
    CComPtr<IDispatch> zoomed;
    // Asked from the viewer again, so that the axis read below belongs to the zoomed drawing.
    ASSERT_OK(v.viewer->get_viewerChart(&zoomed));
    CComPtr<IXYChart> zoomedChart;
    ASSERT_OK(zoomed->QueryInterface(IID_IXYChart, reinterpret_cast<void**>(&zoomedChart)));
    CComPtr<IChartAxis> y;
    ASSERT_OK(zoomedChart->yAxis(&y));
    double low = 0, high = 0;
    ASSERT_OK(y->minValue(&low));
    ASSERT_OK(y->maxValue(&high));
    EXPECT_DOUBLE_EQ(low, 25);
    EXPECT_DOUBLE_EQ(high, 70);
}

// ---- The waveform.

SAFEARRAY* Array(const std::vector<double>& values)
{
    // Builds the array as a host would, with VARIANT elements, the one form that the waveform's
    // search for the extremes accepts. New elements are Empty, so writing over them releases
    // nothing. The caller destroys the array.
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
    auto* elements = static_cast<VARIANT*>(array->pvData);
    for (std::size_t i = 0; i < values.size(); ++i) {
        elements[i].vt = VT_R8;
        elements[i].dblVal = values[i];
    }
    return array;
}

WaveformState Wave()
{
    WaveformState state;
    state.title = L"Sensor response";
    state.xLabel = L"ms";
    state.yLabel = L"mV";
    state.definition.lineColour = L"16711680";
    state.xLower = CComVariant(0);
    state.xUpper = CComVariant(200);
    std::vector<double> xs, ys;
    // 101 points, two apart, which fill the x bounds of 0 to 200 given above.
    for (int i = 0; i <= 200; i += 2) {
        xs.push_back(i);
        ys.push_back(std::sin(i / 15.0) * std::exp(-i / 120.0));
    }
    // Stretched to run from 0 to 20 exactly: the y step is 2.
    const auto [low, high] = std::minmax_element(ys.begin(), ys.end());
    // Taken out before the loop, which overwrites the very elements that low and high point to.
    // The smallest value becomes 0 and the largest span / span * 20, which is 20 without a
    // rounding error, so the tests can compare for equality.
    const double from = *low, span = *high - *low;
    for (double& y : ys) y = (y - from) / span * 20;
    SAFEARRAY* x = Array(xs);
    SAFEARRAY* y = Array(ys);
    // The copying function takes the address of the array pointer, as an Automation method gets an
    // array by reference.
    EXPECT_OK(controls::CopyArray(&x, &state.xValues));
    EXPECT_OK(controls::CopyArray(&y, &state.yValues));
    SafeArrayDestroy(x);  // the host destroys its arrays: the copies stay
    SafeArrayDestroy(y);
    return state;
}

TEST(WaveformDrawing, HomeShowsTheHostsBoundsAndZoomShowsPartOfTheFullRange)
{
    auto api = MakeChartApi();
    TestViewer v;
    ASSERT_OK(controls::ResetViewer(v.dispatch));
    WaveformState state = Wave();
    // The viewer has just been reset, and this drawing takes the home branch: x from 0 to 200 in
    // steps of 20, y from 0 to 20 in steps of 2.
    ASSERT_OK(controls::DrawWaveform(api, v.dispatch, 11130, 7305, state));
    EXPECT_EQ(state.dataMin, 0);
    EXPECT_EQ(state.dataMax, 20);
    auto image = ViewerImage(v.viewer);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "waveform_home", 8, 200));

    // Zoom: the first drawing lets the chart choose the full ranges, the next shows a part.
    ASSERT_OK(controls::ApplyTool(v.dispatch, controls::NavigationTool::ZoomIn));
    ASSERT_OK(controls::DrawWaveform(api, v.dispatch, 11130, 7305, state));
    // Different ends mark the full x range as chosen, which makes the next drawing use the view
    // port.
    EXPECT_LT(state.xFullMin, state.xFullMax);
    // The middle half in both directions; on the y axis, whose values run from 0 to 20, that is 5
    // to 15.
    ASSERT_OK(v.viewer->put_viewPortLeft(0.25));
    ASSERT_OK(v.viewer->put_viewPortWidth(0.5));
    ASSERT_OK(v.viewer->put_viewPortTop(0.25));
    ASSERT_OK(v.viewer->put_viewPortHeight(0.5));
    ASSERT_OK(controls::DrawWaveform(api, v.dispatch, 11130, 7305, state));
    image = ViewerImage(v.viewer);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "waveform_zoomed", 8, 200));
}

TEST(WaveformDrawing, ZoomOutBackAtTheTopReturnsToHome)
{
    auto api = MakeChartApi();
    TestViewer v;
    ASSERT_OK(controls::ResetViewer(v.dispatch));
    WaveformState state = Wave();
    ASSERT_OK(controls::ApplyTool(v.dispatch, controls::NavigationTool::ZoomOut));
    ASSERT_OK(controls::DrawWaveform(api, v.dispatch, 11130, 7305, state));  // chooses the full ranges
    // Away from the top, so the drawing stays in zoom-out mode. The mark is set by this second
    // drawing; the first one merely found the full ranges.
    ASSERT_OK(v.viewer->put_viewPortTop(0.1));
    ASSERT_OK(controls::DrawWaveform(api, v.dispatch, 11130, 7305, state));
    EXPECT_TRUE(state.zoomedOut);
    // Back at the top with the mark set: this drawing puts the viewer's mode back to home.
    ASSERT_OK(v.viewer->put_viewPortTop(0));
    ASSERT_OK(controls::DrawWaveform(api, v.dispatch, 11130, 7305, state));
    // Starts at -1, so the 0 expected below has to come from the viewer.
    LONG mode = -1;
    ASSERT_OK(v.viewer->get_mouseMode(&mode));
    EXPECT_EQ(mode, 0);
}

TEST(WaveformDrawing, StepsAndFailures)
{
    auto api = MakeChartApi();
    TestViewer v;
    ASSERT_OK(controls::ResetViewer(v.dispatch));
    WaveformState state;
    // The y values are still Empty, so the search for their extremes refuses them.
    EXPECT_HR(HResultFromErrorNumber(kErrSubscriptOutOfRange),
              controls::DrawWaveform(api, v.dispatch, 11130, 7305, state));
    // No value is near 0, so a search that started from 0 would give a wrong lower end. The
    // largest value is in the middle, which also rules out taking the last one.
    SAFEARRAY* y = Array({10, 20, 15});
    ASSERT_OK(controls::CopyArray(&y, &state.yValues));
    SafeArrayDestroy(y);
    // The x values and both x bounds are still Empty. The bounds are read as 0, so the drawing
    // succeeds without them.
    ASSERT_OK(controls::DrawWaveform(api, v.dispatch, 11130, 7305, state));
    EXPECT_EQ(state.dataMin, 10);
    EXPECT_EQ(state.dataMax, 20);
}

TEST(WaveformDefinition, ReadsColourAndLegendAndStopsAtAMissingAttribute)
{
    controls::WaveformDefinition d;
    ASSERT_OK(controls::ReadWaveformNode(
        Node(L"<w lowerRange='lo' upperRange='hi' lineColor='FF0000' isLegend='true'/>"), &d));
    EXPECT_EQ(d.lineColour, L"16711680");
    EXPECT_TRUE(d.isLegend);
    // Without "lineColor" the reading stops at the third attribute: both ranges are new, while the
    // colour and the legend are those of the first node. Had it gone on, 'True' would have turned
    // the legend off.
    EXPECT_HR(HResultFromErrorNumber(kErrObjectVariableNotSet),
              controls::ReadWaveformNode(Node(L"<w lowerRange='a' upperRange='b' isLegend='True'/>"), &d));
    EXPECT_EQ(d.lowerRange, L"a");
    EXPECT_EQ(d.lineColour, L"16711680");
    EXPECT_TRUE(d.isLegend);  // not reached
}

}  // namespace
}  // namespace wren::test
