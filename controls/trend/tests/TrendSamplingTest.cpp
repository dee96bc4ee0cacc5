// The trends' sampling on virtual time (the manual clock moves the wall clock): the grids of the
// data trend (2.5 s) and of the dynamic trend (0.25 s), the histories' length, catching up after a
// pause, the present time across midnight; the ranges that follow the values; the time window.

#include "controls/trend/RangeFollower.h"
#include "controls/trend/TimeWindow.h"
#include "controls/trend/TrendSampling.h"
#include "controls/trend/tests/ViewerEvents.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComVariant.h"
#include "platform/chart/ChartApi.h"
#include "platform/threading/Clock.h"
#include "platform/threading/WallClock.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/MainApartment.h"

#include <cmath>
#include <limits>

WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {
namespace {

using controls::History;
using controls::LogLevel;
using controls::RangeFollower;
using controls::SampleGrid;
using controls::SampleOf;
using controls::TimeWindow;

// A wall clock at a chosen local time that moves only with the manual clock.
class VirtualTime : public ::testing::Test {
protected:
    // SYSTEMTIME holds the day of the week between month and day, hence the 0 in third place. The
    // milliseconds are 0 too, so the midnight test spells out its own SYSTEMTIME to get 999.
    static SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
    {
        return SYSTEMTIME{year, month, 0, day, hour, minute, second, 0};
    }
    double Now() { return Read().now; }
    controls::TrendClock::Reading Read()
    {
        controls::TrendClock::Reading reading{};
        // GoogleTest's fatal assertions work only in functions that return void, so the helpers
        // that return a value use the EXPECT form and go on after a failure.
        EXPECT_OK(trendClock.Read(api, &reading));
        return reading;
    }
    // Expected times come from the chart's own conversion, so they are in the same unit as the
    // readings: seconds.
    double ChartTime(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second)
    {
        double t = 0;
        EXPECT_OK(api->chartTime(year, month, day, hour, minute, second, &t));
        return t;
    }

    // Members are constructed in this order and destroyed in reverse, so the manual clock is in
    // place for the whole life of the wall clock.
    ManualClockForTesting clock;
    WallClockForTesting wall{At(2026, 12, 14, 10, 0, 0)};
    CComPtr<IChartApi> api = MakeChartApi();
    controls::TrendClock trendClock;
};

// The time is cut to whole seconds at the reading, not at each advance: 2500 ms reads as 2, and
// the 500 ms left over joins the next 500 to make 3.
TEST_F(VirtualTime, ChartNowFollowsTheManualClock)
{
    const double start = Now();
    EXPECT_EQ(start, ChartTime(2026, 12, 14, 10, 0, 0));
    clock.Advance(2500);
    EXPECT_EQ(Now(), start + 2);  // whole seconds
    clock.Advance(500);
    EXPECT_EQ(Now(), start + 3);
}

// If the date and the time came from two readings, the date could be the 14th and the time
// 00:00:00, almost a day too early.
TEST_F(VirtualTime, ChartNowAtMidnightTakesDateAndTimeFromOneReading)
{
    // 23:59:59.999 local, one millisecond before the date changes.
    wall.Set(SYSTEMTIME{2026, 12, 0, 14, 23, 59, 59, 999});
    EXPECT_EQ(Now(), ChartTime(2026, 12, 14, 23, 59, 59));
    clock.Advance(1);
    EXPECT_EQ(Now(), ChartTime(2026, 12, 15, 0, 0, 0));
}

// Samples were stamped with local wall time, so the spring change took an hour of samples at once
// (wiping the history) and the autumn change stopped them for an hour. The clock runs on; only the
// labels' offset follows the local time.
TEST_F(VirtualTime, DaylightSavingChangesMovedTheSampleTimes)
{
    struct Change {
        const char* name;
        SYSTEMTIME utcBefore;  // ten seconds before the change
        // Minutes ahead of UTC. Their difference times 60 is the label offset in seconds: 3600 in
        // spring, -3600 in autumn.
        int offsetBefore, offsetAfter;
        SYSTEMTIME localBefore;
    };
    const Change changes[] = {
        {"spring, 02:00 CET becomes 03:00 CEST", At(2026, 3, 29, 0, 59, 50), 60, 120, At(2026, 3, 29, 1, 59, 50)},
        {"autumn, 03:00 CEST becomes 02:00 CET", At(2026, 10, 25, 0, 59, 50), 120, 60, At(2026, 10, 25, 2, 59, 50)},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // The clock keeps state between readings, so each case starts a new one; its first reading
        // then takes the case's local time with a label offset of 0.
        trendClock = controls::TrendClock();
        wall.Set(c.utcBefore, c.offsetBefore);
        const controls::TrendClock::Reading start = Read();
        const SYSTEMTIME& l = c.localBefore;
        EXPECT_EQ(start.now, ChartTime(l.wYear, l.wMonth, l.wDay, l.wHour, l.wMinute, l.wSecond));
        EXPECT_EQ(start.labelOffset, 0);
        SampleGrid grid(start.now, SampleGrid::Due::AtOrBeforeNow);
        clock.Advance(10000);
        // Ten seconds after 00:59:50 it is 01:00:00 UTC, the instant the manual clock has already
        // reached. Setting the wall clock to it changes nothing but the offset. Both cases begin
        // in hour 0, so adding one to the hour never has to carry into the day.
        SYSTEMTIME utcAtChange = c.utcBefore;
        utcAtChange.wMinute = 0;
        utcAtChange.wHour = static_cast<WORD>(utcAtChange.wHour + 1);
        utcAtChange.wSecond = 0;
        wall.Set(utcAtChange, c.offsetAfter);
        clock.Advance(10000);
        const controls::TrendClock::Reading after = Read();
        // 10 s before the change and 10 s after it make 20 s of running time. Local time would
        // show 3620 s in spring and go backwards in autumn.
        EXPECT_EQ(after.now, start.now + 20);
        EXPECT_EQ(after.labelOffset, (c.offsetAfter - c.offsetBefore) * 60);
        const std::vector<double> times = grid.Take(after.now, 2.5, 1500);
        // Steps of 2.5 s from 0 to 20 with both ends taken: 20 / 2.5 + 1 = 9.
        ASSERT_EQ(times.size(), 9u);
        EXPECT_EQ(times.back(), start.now + 20);
    }
}

// Samples taken on a grid as the drawings or ticks come: the count and the newest time.
TEST_F(VirtualTime, GridsTakeOneSamplePerStepThatHasCome)
{
    struct Case {
        const char* name;
        SampleGrid::Due due;
        double step;
        DWORD pause;        // ms between the start and the pass
        std::size_t taken;  // samples of the pass
        double lastOffset;  // the newest sample's time after the start
    };
    const Case cases[] = {
        // The data trend's grid: the start itself is due at once.
        {"data trend, at once", SampleGrid::Due::AtOrBeforeNow, 2.5, 0, 1, 0},
        {"data trend, 10 s", SampleGrid::Due::AtOrBeforeNow, 2.5, 10000, 5, 10},
        {"data trend, 11 s", SampleGrid::Due::AtOrBeforeNow, 2.5, 11000, 5, 10},
        // The dynamic trend's grid: only times before the present.
        {"dynamic trend, at once", SampleGrid::Due::BeforeNow, 0.25, 0, 0, 0},
        {"dynamic trend, 1 s", SampleGrid::Due::BeforeNow, 0.25, 1000, 4, 0.75},
        {"dynamic trend, 1.9 s", SampleGrid::Due::BeforeNow, 0.25, 1900, 4, 0.75},
    };
    // The manual clock is not set back between cases, so each one reads its own start. The pauses
    // before the last row are whole seconds; that row therefore begins on a full second and its
    // 1.9 s reads as 1, which gives the same four samples as the row before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double start = Now();
        SampleGrid grid(start, c.due);
        clock.Advance(c.pause);
        const std::vector<double> times = grid.Take(Now(), c.step, 2500);
        ASSERT_EQ(times.size(), c.taken);
        // The dynamic trend's first row takes nothing, and front() or back() on an empty vector is
        // undefined.
        if (!times.empty()) {
            EXPECT_EQ(times.front(), start);
            // Exact comparison works because steps of 2.5 and 0.25 and whole-second starts have
            // exact binary values.
            EXPECT_EQ(times.back(), start + c.lastOffset);
        }
        // The next time is the first one not taken. After 10 s on the data trend's grid it is
        // 12.5; after 1 s on the dynamic trend's it is 1, the present itself, which that grid
        // leaves for a later pass.
        EXPECT_EQ(grid.Next(), start + static_cast<double>(c.taken) * c.step);
        EXPECT_TRUE(grid.Take(Now(), c.step, 2500).empty());  // nothing twice
    }
}

TEST_F(VirtualTime, CatchingUpAfterAPauseTakesAtMostOneHistoryLength)
{
    // An hour at 0.25 s is 14,400 steps; only the newest 2,500 are taken, on the same grid.
    const double start = Now();
    SampleGrid grid(start, SampleGrid::Due::BeforeNow);
    clock.Advance(3600 * 1000);
    const std::vector<double> times = grid.Take(Now(), 0.25, 2500);
    ASSERT_EQ(times.size(), 2500U);
    EXPECT_EQ(times.back(), start + 3600 - 0.25);
    // 2,500 steps cover 625 s, so the oldest time taken is 2975 s after the start. The 11,900
    // steps before it are skipped for good, since the grid goes on from 3600.
    EXPECT_EQ(times.front(), start + 3600 - 2500 * 0.25);
    EXPECT_EQ(grid.Next(), start + 3600);
    // The next pass goes on from there.
    clock.Advance(1000);
    EXPECT_EQ(grid.Take(Now(), 0.25, 2500),
              (std::vector<double>{start + 3600, start + 3600.25, start + 3600.5, start + 3600.75}));
}

// A step of 0 would never bring the grid nearer to the present, and a negative one would lead away
// from it. Time 100 is already due here, so an unchanged Next() shows that the refused calls used
// nothing up.
TEST(SampleGrid, AStepThatIsNotPositiveTakesNothing)
{
    SampleGrid grid(100, SampleGrid::Due::AtOrBeforeNow);
    EXPECT_TRUE(grid.Take(200, 0, 1500).empty());
    EXPECT_TRUE(grid.Take(200, -2.5, 1500).empty());
    EXPECT_EQ(grid.Next(), 100);
}

// The length is fixed from the start: unused places hold kChartNoValue, and each Append drops the
// oldest value. With 1500 places, appending 0 to 1499 pushes out the last placeholder; appending
// -1 then drops the 0, so index 0 holds 1.
TEST(History, KeepsItsLengthAndDropsTheOldest)
{
    for (const std::size_t length : {std::size_t{1500}, std::size_t{2500}}) {
        History history(length);
        EXPECT_EQ(history[0], kChartNoValue);
        for (std::size_t i = 0; i < length; ++i) history.Append(static_cast<double>(i));
        EXPECT_EQ(history[0], 0);
        EXPECT_EQ(history.Newest(), static_cast<double>(length - 1));
        history.Append(-1);
        EXPECT_EQ(history.Length(), length);
        EXPECT_EQ(history[0], 1);
        EXPECT_EQ(history.Newest(), -1);

        CComVariant series;
        ASSERT_OK(history.ToVariant(&series));
        EXPECT_EQ(series.vt, VT_ARRAY | VT_R8);
        LONG upper = 0;
        // SafeArrayGetUBound counts dimensions from 1, so this asks for the first one.
        ASSERT_OK(SafeArrayGetUBound(series.parray, 1, &upper));
        EXPECT_EQ(upper, static_cast<LONG>(length - 1));
    }
}

TEST(SampleOf, NumbersAreSampledAndEverythingElseIsAMissingPoint)
{
    const struct {
        CComVariant value;
        double sample;
    } cases[] = {
        {CComVariant(12.5), 12.5},
        {CComVariant(L"-3"), -3},
        {CComVariant(), 0},  // Empty reads as 0 (the multi-trend's item)
        {CComVariant(L""), kChartNoValue},
        {CComVariant(L"NaN"), kChartNoValue},
        {CComVariant(L"1.#QNAN"), kChartNoValue},
        {CComVariant(L"abc"), kChartNoValue},
        {CComVariant(std::numeric_limits<double>::quiet_NaN()), kChartNoValue},
        {CComVariant(std::numeric_limits<double>::infinity()), kChartNoValue},
    };
    // kChartNoValue compares equal to itself, which a NaN would not, so missing points can be
    // checked with EXPECT_EQ.
    for (const auto& c : cases) EXPECT_EQ(SampleOf(c.value), c.sample);
}

// ---- Ranges.

struct Logged {
    std::vector<std::pair<LogLevel, std::wstring>> lines;
    controls::LogLine Sink()
    {
        // The returned function holds a pointer to this object, so the Logged must outlive it. The
        // lines of successive sinks collect in the same vector, in call order.
        return [this](LogLevel level, const std::wstring& line) {
            lines.emplace_back(level, line);
            return S_OK;
        };
    }
};

struct RangeCase {
    const char* name;
    std::vector<double> values;
    double low, high;
};

// Each case gets a new follower, because the result depends on the values before and on their
// order. The second rule decides whether the range can narrow: with false it widens only, with
// true a far upper end falls back.
void ExpectRanges(RangeFollower::Rules rules, const std::vector<RangeCase>& cases)
{
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        RangeFollower range(rules);
        Logged log;
        for (double v : c.values) ASSERT_OK(range.Calculate(CComVariant(v), L"T1", log.Sink()));
        EXPECT_DOUBLE_EQ(range.Low(), c.low);
        EXPECT_DOUBLE_EQ(range.High(), c.high);
    }
}

// A value's band is 15 % to either side, and 0 gets -2 to 2. For 50 that is 42.5 to 57.5 and for
// 60 it is 51 to 69, so the two together give 42.5 to 69 in either order.
TEST(DataTrendRange, WidensToTakeInEachValuesBand)
{
    ExpectRanges({LogLevel::Error, false}, {
                                               {"0", {0}, -2, 2},
                                               {"50", {50}, 42.5, 57.5},
                                               {"50 then 60", {50, 60}, 42.5, 69},
                                               {"60 then 50", {60, 50}, 42.5, 69},
                                               {"100 then 10 keeps the wide range", {100, 10}, 8.5, 115},
                                           });
}

TEST(DataTrendRange, NegativeValueDoesNotInvertTheRange)
{
    // Without the magnitude, -10 gave the range -8.5 to -11.5.
    ExpectRanges({LogLevel::Error, false}, {
                                               {"-10", {-10}, -11.5, -8.5},
                                               {"-10 then -20", {-10, -20}, -23, -8.5},
                                               {"-10 then 10", {-10, 10}, -11.5, 11.5},
                                           });
}

// After 100 the upper end is 115; the band of 10 is 8.5 to 11.5, and the upper end comes down to
// 11.5 instead of staying. The lower end does not move up in the same way: 10 then 100 keeps 8.5.
TEST(DynamicGaugeRange, FollowsTheValueAndFallsBackFromFarEnds)
{
    ExpectRanges({LogLevel::Debug, true}, {
                                              {"100 then 10", {100, 10}, 8.5, 11.5},
                                              {"10 then 100", {10, 100}, 8.5, 115},
                                              {"-20", {-20}, -23, -17},
                                              {"50 then 0", {50, 0}, -2, 2},
                                              {"0 then 50", {0, 50}, -2, 57.5},
                                          });
}

// Each end is logged on its own. The band of 60 is 51 to 69: 51 is not below 42.5, so the previous
// lower end stays, while 69 is above 57.5 and replaces it. The texts are compared whole, so a
// change of a single space in the log wording fails here.
TEST(DataTrendRange, LogsTheFirstValueAtErrorLevelAndLaterOnesAtDebugLevel)
{
    RangeFollower range({LogLevel::Error, false});
    Logged log;
    ASSERT_OK(range.Calculate(CComVariant(50), L"T1", log.Sink()));
    ASSERT_OK(range.Calculate(CComVariant(60), L"T1", log.Sink()));
    const std::vector<std::pair<LogLevel, std::wstring>> expected{
        {LogLevel::Error, L" GAUGE Prev Value Initialized for T1"},
        {LogLevel::Debug, L" GAUGE Prev Lower value taken for T1 Prev Value= 42.5 Currnet Value= 51"},
        {LogLevel::Debug, L" GAUGE Current Upper value taken for T1Prev Value = 57.5 Currnet Value= 69"},
    };
    EXPECT_EQ(log.lines, expected);
}

TEST(DynamicGaugeRange, RestartTakesTheNextValuesBandAfresh)
{
    RangeFollower range({LogLevel::Debug, true});
    Logged log;
    ASSERT_OK(range.Calculate(CComVariant(10), L"G", log.Sink()));
    ASSERT_OK(range.Calculate(CComVariant(100), L"G", log.Sink()));
    range.Restart();
    EXPECT_DOUBLE_EQ(range.High(), 115);  // kept until the next value
    ASSERT_OK(range.Calculate(CComVariant(100), L"G", log.Sink()));
    // Without the restart the lower end would still be 8.5 from the value 10, as in "10 then 100"
    // above.
    EXPECT_DOUBLE_EQ(range.Low(), 85);
    EXPECT_EQ(log.lines.back().second, L" GAUGE Prev Value Initialized for G");
}

// SampleOf turns these same texts into missing points; here they are a type mismatch, and the band
// of 20, 17 to 23, must survive all three failures.
TEST(DynamicGaugeRange, ValueThatIsNoNumberFailsAndKeepsTheRange)
{
    RangeFollower range({LogLevel::Debug, true});
    Logged log;
    ASSERT_OK(range.Calculate(CComVariant(20), L"G", log.Sink()));
    for (const wchar_t* text : {L"abc", L"1.#QNAN", L"NaN"}) {
        EXPECT_HR(HResultFromErrorNumber(kErrTypeMismatch), range.Calculate(CComVariant(text), L"G", log.Sink()));
    }
    EXPECT_DOUBLE_EQ(range.Low(), 17);
    EXPECT_DOUBLE_EQ(range.High(), 23);
    ASSERT_OK(range.Calculate(CComVariant(L"20"), L"G", log.Sink()));  // a numeric text is a number
}

// ---- The time window.

TEST(TimeWindow, StartsAtTheNewestSampleAndMovesATenthWhenPassed)
{
    struct Case {
        const char* name;
        // The unset value marks a window that has no start yet; the first real sample time then
        // becomes the start, and the end lies one width later.
        double width, unset;
        std::vector<double> newest;  // one drawing each
        double start, end;
    };
    const Case cases[] = {
        {"data trend, first drawing", 3600, 0, {1000}, 1000, 4600},
        {"data trend, inside", 3600, 0, {1000, 4600}, 1000, 4600},
        {"data trend, passed", 3600, 0, {1000, 4601}, 1360, 4960},
        {"data trend, far beyond: one step per drawing", 3600, 0, {1000, 9000, 9000}, 1720, 5320},
        {"dynamic trend, passed", 600, kChartNoValue, {1000, 1600.25}, 1060, 1660},
        {"no samples yet", 600, kChartNoValue, {kChartNoValue}, kChartNoValue, kChartNoValue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeWindow window = TimeWindow::Starting(c.width, c.unset);
        // One call moves the window by at most a tenth of its width, and only when the time is
        // past the end: 4600 stays, 4601 moves it by 360. For 9000, two calls give 1720 to 5320,
        // still short of the sample.
        for (double t : c.newest) window.Follow(t);
        EXPECT_EQ(window.start, c.start);
        EXPECT_EQ(window.end, c.end);
    }
}

}  // namespace
}  // namespace wren::test
