// The data trend and the dynamic trend made by their ProgIDs in a host window and driven on virtual
// time (the manual clock moves the wall clock and the window timers): the sampling grids (2.5 s at
// each redraw, 0.25 s on the timer), the histories' length, catching up after a pause, the time
// windows' moves, a midnight crossing, the y range and a value that is no number; the navigation
// driven by messages to the buttons and scroll bars, with the redraws counted through the viewer's
// event 20; the pictures of a dynamic trend bound to a simulated item and of a zoomed data trend.

#include "controls/chart/DataTrendControl.h"
#include "controls/chart/DynamicTrendControl.h"
#include "controls/tests/ControlHost.h"
#include "controls/trend/tests/ViewerEvents.h"
#include "devsim/WrenSimulator.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/threading/Clock.h"
#include "platform/threading/WallClock.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace wren::test {
namespace {

using controls::DTMDataTrendControl;
using controls::DTMDynamicTrendControl;
using controls::SingleTrend;

constexpr SYSTEMTIME kMorning{2026, 12, 0, 14, 10, 0, 0, 0};

// How many entries of a history hold a sample (not noValue).
std::size_t Filled(const controls::History& history)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < history.Length(); ++i) n += history[i] != kChartNoValue ? 1 : 0;
    return n;
}

class SingleTrendControls : public UiFixture {
protected:
    SingleTrendControls() : UiFixture(L"WrenSingleTrendControlsTest") { RegisterControlsLibrary(); }
    ~SingleTrendControls() override
    {
        Unhost();
        if (IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
    }

    // The control of a ProgID in a host window (by default of the smallest size, which draws
    // fastest); its viewer's events counted.
    SingleTrend* Host(const wchar_t* progId, RECT place = RECT{0, 0, 442, 241})
    {
        HostControl(parent, place, progId, nullptr, &control);
        PumpPendingMessages();
        if (!control) return nullptr;
        CComPtr<_DTMDataTrendControl> data;
        CComPtr<_DTMDynamicTrendControl> dynamic;
        SingleTrend* trend = nullptr;
        if (SUCCEEDED(control->QueryInterface(IID__DTMDataTrendControl, reinterpret_cast<void**>(&data)))) {
            dataTrend = static_cast<DTMDataTrendControl*>(data.p);
            trend = dataTrend;
        } else if (SUCCEEDED(
                       control->QueryInterface(IID__DTMDynamicTrendControl, reinterpret_cast<void**>(&dynamic)))) {
            dynamicTrend = static_cast<DTMDynamicTrendControl*>(dynamic.p);
            trend = dynamicTrend;
        }
        if (trend == nullptr) return nullptr;
        object = trend;
        base = dataTrend != nullptr ? static_cast<UserControlBase*>(dataTrend)
                                    : static_cast<UserControlBase*>(dynamicTrend);
        trend->ViewerForTesting()->Control()->QueryInterface(IID_IChartViewer, reinterpret_cast<void**>(&viewer));
        CComPtr<IConnectionPointContainer> container;
        viewer->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
        if (container) container->FindConnectionPoint(DIID_ChartViewerEvents, &point);
        if (point) {
            EXPECT_OK(point->Advise(&events, &cookie));
        }
        return trend;
    }
    void Put(const wchar_t* member, const CComVariant& value)
    {
        CComVariant copy(value);
        ASSERT_OK(CComDispatchDriver(control.p).PutPropertyByName(member, &copy));
    }
    // Name "pv", unit item "unit", initialised with the fake business object.
    void Name()
    {
        CComPtr<IDtmControl> frame;
        ASSERT_OK(control->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&frame)));
        ASSERT_OK(frame->Init(dtm));
        Put(L"IDtmControl_Name", CComVariant(L"pv"));
        Put(L"DTMDataGaugeControl_Unit", CComVariant(L"unit"));
    }
    HRESULT Deliver(const wchar_t* name, const CComVariant& value)
    {
        CComPtr<IDtmDataSubscriptionControl> subscription;
        const HRESULT hr =
            control->QueryInterface(IID_IDtmDataSubscriptionControl, reinterpret_cast<void**>(&subscription));
        return FAILED(hr) ? hr : subscription->UpdateSubscriptionValues(CComBSTR(name), value);
    }
    // Virtual time in steps of the timers' 250 ms, pumping the user-interface queue after each.
    void Run(DWORD ms)
    {
        for (DWORD done = 0; done < ms; done += 250) {
            clock.Advance(std::min<DWORD>(250, ms - done));
            PumpPendingMessages();
        }
    }
    double ChartTime(WORD day, WORD hour, WORD minute, WORD second)
    {
        double t = 0;
        EXPECT_OK(api->chartTime(2026, 12, day, hour, minute, second, &t));
        return t;
    }
    int Redraws() { return events.counts[DISPID_ChartViewerEvents_ViewChanged]; }
    const controls::SingleTrendState& Trend() const { return object->TrendForTesting(); }
    HWND Child(const wchar_t* name) const { return base->Controls.Item(name)->hWnd(); }
    HWND ControlWindow() const { return base->hWnd(); }
    // Before hosting the next control.
    void Unhost()
    {
        if (point) point->Unadvise(cookie);
        point.Release();
        events.counts.clear();
        viewer.Release();
        control.Release();
        dataTrend = nullptr;
        dynamicTrend = nullptr;
        object = nullptr;
        base = nullptr;
        PumpPendingMessages();
    }
    std::shared_ptr<gdi::Surface> Picture()
    {
        CComPtr<IPictureDisp> disp;
        if (FAILED(viewer->get_viewerPicture(&disp)) || !disp) return nullptr;
        CComPtr<IPicture> picture;
        disp->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&picture));
        return gdi::PictureSurface(picture);
    }

    TempRegistry registry;
    ManualClockForTesting clock;
    WallClockForTesting wall{kMorning};
    CComPtr<IChartApi> api = MakeChartApi();
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 760, 440});
    CComPtr<IUnknown> control;
    SingleTrend* object = nullptr;
    UserControlBase* base = nullptr;
    DTMDataTrendControl* dataTrend = nullptr;
    DTMDynamicTrendControl* dynamicTrend = nullptr;
    CComPtr<IChartViewer> viewer;
    ViewerEvents events;
    CComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
};

TEST_F(SingleTrendControls, SubscribeTheirUnitItemAndTheirOwnName)
{
    const struct {
        const wchar_t* progId;
        std::vector<std::wstring> items;
    } cases[] = {
        {L"DTMControlsWrenR1.DTMDataTrendControl", {L"unit", L"", L"", L"pv"}},
        {L"DTMControlsWrenR1.DTMDynamicTrendControl", {L"unit", L"pv"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.progId, c.progId + wcslen(c.progId)));
        ASSERT_TRUE(Host(c.progId));
        Name();
        CComPtr<IDtmDataSubscriptionControl> subscription;
        ASSERT_OK(control->QueryInterface(IID_IDtmDataSubscriptionControl, reinterpret_cast<void**>(&subscription)));
        SAFEARRAY* items = nullptr;
        ASSERT_OK(subscription->get_SubscriptionItems(&items));
        std::vector<std::wstring> names;
        for (LONG i = 0; i < static_cast<LONG>(items->rgsabound[0].cElements); ++i) {
            BSTR name = nullptr;
            ASSERT_OK(SafeArrayGetElement(items, &i, &name));
            names.emplace_back(name != nullptr ? name : L"");
            SysFreeString(name);
        }
        SafeArrayDestroy(items);
        EXPECT_EQ(names, c.items);
        // The smallest size: 6630 x 3610 twips.
        SetWindowPos(GetParent(ControlWindow()), nullptr, 0, 0, 100, 100, SWP_NOZORDER | SWP_NOMOVE);
        PumpPendingMessages();
        RECT r{};
        GetClientRect(ControlWindow(), &r);
        EXPECT_EQ(r.right, 442);
        EXPECT_GE(r.bottom, 241);
        Unhost();
    }
}

TEST_F(SingleTrendControls, DataTrendSamplesEveryTwoAndAHalfSecondsAtEachRedraw)
{
    const double start = ChartTime(14, 10, 0, 0);
    ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDataTrendControl"));
    Name();
    EXPECT_EQ(object->NextSampleTimeForTesting(), start);

    // Any delivery redraws, and the redraw samples one value per grid step since the start; before
    // the first value the current value is the empty text, which is no sample.
    Run(10000);
    ASSERT_OK(Deliver(L"other", CComVariant(1.0)));
    EXPECT_EQ(Redraws(), 1);
    EXPECT_EQ(Filled(Trend().times), 5u);
    EXPECT_EQ(Trend().times.Newest(), start + 10);
    EXPECT_EQ(Filled(Trend().values), 0u);
    EXPECT_EQ(Trend().window.start, start + 10);
    EXPECT_EQ(Trend().window.end, start + 3610);

    // The own value: the range starts around it (one error-level line), then the redraw; the next
    // grid time has not come yet.
    ASSERT_OK(Deliver(L"pv", CComVariant(50.0)));
    EXPECT_EQ(Redraws(), 2);
    EXPECT_EQ(Filled(Trend().times), 5u);
    EXPECT_DOUBLE_EQ(dataTrend->RangeForTesting().Low(), 42.5);
    EXPECT_DOUBLE_EQ(dataTrend->RangeForTesting().High(), 57.5);
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 1u);

    Run(5000);
    ASSERT_OK(Deliver(L"pv", CComVariant(60.0)));
    EXPECT_EQ(Trend().times.Newest(), start + 15);
    EXPECT_EQ(Trend().values.Newest(), 60);
    EXPECT_DOUBLE_EQ(Trend().scaleLow, 42.5);
    EXPECT_DOUBLE_EQ(Trend().scaleHigh, 69);
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 1u);
    EXPECT_TRUE(Picture());

    // The unit value is kept for the axis title; the timers sample nothing.
    ASSERT_OK(Deliver(L"unit", CComVariant(L"32")));
    Run(10000);
    EXPECT_EQ(Trend().times.Newest(), start + 15);
    double tick = 0;
    ASSERT_OK(CComPtr<_DTMDataTrendControl>(dataTrend)->get_yMajorTick(&tick));
    EXPECT_DOUBLE_EQ(tick, 2.65);
}

TEST_F(SingleTrendControls, DataTrendRangeKeepsItsLowEndBelowItsHighEndForNegativeValues)
{
    ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDataTrendControl"));
    Name();
    const struct {
        double value, low, high;
    } steps[] = {{-10, -11.5, -8.5}, {-20, -23, -8.5}, {0, -23, 2}};
    for (const auto& s : steps) {
        ASSERT_OK(Deliver(L"pv", CComVariant(s.value)));
        EXPECT_DOUBLE_EQ(Trend().scaleLow, s.low) << s.value;
        EXPECT_DOUBLE_EQ(Trend().scaleHigh, s.high) << s.value;
    }
    // Init starts the range afresh with the next value.
    CComPtr<IDtmControl> frame;
    ASSERT_OK(control->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&frame)));
    ASSERT_OK(frame->Init(dtm));
    ASSERT_OK(Deliver(L"pv", CComVariant(100.0)));
    EXPECT_DOUBLE_EQ(Trend().scaleLow, 85);
    EXPECT_DOUBLE_EQ(Trend().scaleHigh, 115);
}

TEST_F(SingleTrendControls, DataTrendValueThatIsNoNumberIsSampledAsNoValueNotAsTheStaleValue)
{
    ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDataTrendControl"));
    Name();
    ASSERT_OK(Deliver(L"pv", CComVariant(50.0)));
    ASSERT_EQ(Trend().values.Newest(), 50);
    const CComVariant notNumbers[] = {CComVariant(L"NaN"), CComVariant(std::numeric_limits<double>::quiet_NaN()),
                                      CComVariant(L"1.#QNAN"), CComVariant(L"no reply")};
    for (const CComVariant& value : notNumbers) {
        const int redraws = Redraws();
        Run(5000);  // two grid steps, whole seconds
        ASSERT_OK(Deliver(L"pv", value));
        EXPECT_EQ(Redraws(), redraws + 1);
        EXPECT_EQ(Trend().values.Newest(), kChartNoValue);
        EXPECT_DOUBLE_EQ(Trend().scaleLow, 42.5);
        EXPECT_DOUBLE_EQ(Trend().scaleHigh, 57.5);
        // The next value that is a number is sampled again.
        Run(5000);
        ASSERT_OK(Deliver(L"pv", CComVariant(50.0)));
        EXPECT_EQ(Trend().values.Newest(), 50);
    }
    // CalculateRange called by the host still refuses what does not convert.
    EXPECT_HR(HResultFromErrorNumber(kErrTypeMismatch),
              CComPtr<_DTMDataTrendControl>(dataTrend)->CalculateRange(CComVariant(L"no reply")));
}

TEST_F(SingleTrendControls, DataTrendKeeps1500SamplesAndMovesItsHourByATenthPerRedraw)
{
    const double start = ChartTime(14, 10, 0, 0);
    ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDataTrendControl"));
    Name();
    ASSERT_OK(Deliver(L"pv", CComVariant(5.0)));
    EXPECT_EQ(Trend().window.start, start);
    EXPECT_EQ(Trend().window.end, start + 3600);

    // Past the end of the window: one redraw moves it by 360 s and keeps it an hour wide.
    clock.Advance(3605000);
    ASSERT_OK(Deliver(L"pv", CComVariant(6.0)));
    EXPECT_EQ(Trend().times.Newest(), start + 3605);
    EXPECT_EQ(Trend().window.start, start + 360);
    EXPECT_EQ(Trend().window.end, start + 3960);
    EXPECT_EQ(Filled(Trend().times), 1443u);

    // 1500 samples at most: the oldest fall out.
    clock.Advance(200000);
    ASSERT_OK(Deliver(L"pv", CComVariant(7.0)));
    EXPECT_EQ(Filled(Trend().times), 1500u);
    EXPECT_EQ(Trend().times[0], start + 3805 - 1499 * 2.5);

    // Two hours later: one redraw appends at most one history length of samples, each with the
    // value that held at its time, and moves the grid past the present; the window catches up one
    // tenth per redraw.
    clock.Advance(7200000);
    ASSERT_OK(Deliver(L"pv", CComVariant(8.0)));
    const double newest = start + 11005;
    EXPECT_EQ(Trend().times.Newest(), newest);
    EXPECT_EQ(Trend().times[0], newest - 1499 * 2.5);
    EXPECT_EQ(Trend().values[0], 7);
    EXPECT_EQ(Trend().values.Newest(), 8);
    EXPECT_EQ(object->NextSampleTimeForTesting(), newest + 2.5);
    EXPECT_EQ(Trend().window.start, start + 720);
    int redraws = 1;
    while (Trend().window.end < newest && redraws < 100) {
        ASSERT_OK(Deliver(L"other", CComVariant()));
        ++redraws;
    }
    EXPECT_EQ(redraws, 20);
    EXPECT_EQ(Trend().window.start, start + 21 * 360);
}

TEST_F(SingleTrendControls, DataTrendSampleTimesRunOnAcrossMidnight)
{
    wall.Set(SYSTEMTIME{2026, 12, 0, 14, 23, 59, 55, 0});
    ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDataTrendControl"));
    Name();
    clock.Advance(10000);
    ASSERT_OK(Deliver(L"pv", CComVariant(1.0)));
    ASSERT_EQ(Filled(Trend().times), 5u);
    EXPECT_EQ(Trend().times.Newest(), ChartTime(15, 0, 0, 5));
    for (std::size_t i = 1496; i < 1500; ++i) EXPECT_EQ(Trend().times[i] - Trend().times[i - 1], 2.5);
}

// Across a daylight-saving change the samples go on every 2.5 s and keep what was sampled before;
// the x axis labels move by the change. Spring took an hour of samples at once (the history
// overwritten with the current value); autumn took none for an hour.
TEST_F(SingleTrendControls, DataTrendAcrossDaylightSavingChangesLostOrStoppedItsHistory)
{
    struct Change {
        const char* name;
        SYSTEMTIME utcStart;  // ten minutes before the change
        int offsetBefore, offsetAfter;
    };
    const Change changes[] = {
        {"spring", SYSTEMTIME{2026, 3, 0, 29, 0, 50, 0, 0}, 60, 120},
        {"autumn", SYSTEMTIME{2026, 10, 0, 25, 0, 50, 0, 0}, 120, 60},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        wall.Set(c.utcStart, c.offsetBefore);
        ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDataTrendControl"));
        Name();
        ASSERT_OK(Deliver(L"pv", CComVariant(1.0)));
        for (int i = 0; i < 60; ++i) {  // ten minutes, a value every ten seconds
            Run(10000);
            ASSERT_OK(Deliver(L"pv", CComVariant(1.0)));
        }
        ASSERT_EQ(Filled(Trend().values), 241u);
        const double before = Trend().times.Newest();
        wall.Set(SYSTEMTIME{c.utcStart.wYear, c.utcStart.wMonth, 0, c.utcStart.wDay, 1, 0, 0, 0}, c.offsetAfter);
        Run(10000);
        ASSERT_OK(Deliver(L"pv", CComVariant(2.0)));
        EXPECT_EQ(Filled(Trend().values), 245u);
        EXPECT_EQ(Trend().times.Newest(), before + 10);
        EXPECT_EQ(Trend().values[1499 - 4], 1.0);
        EXPECT_EQ(Trend().values.Newest(), 2.0);
        EXPECT_EQ(Trend().labelOffset, (c.offsetAfter - c.offsetBefore) * 60);
        Unhost();
    }
}

// Grid times missed between two redraws took the value of the later delivery, and the first value
// was back-filled to the control's creation: each takes the value that held at its time.
TEST_F(SingleTrendControls, MissedGridTimesTookTheValueJustReceived)
{
    ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDataTrendControl"));
    Name();
    Run(10000);
    Put(L"IDTMDataControl_Value", CComVariant(1.0));
    Run(10000);
    ASSERT_OK(Deliver(L"pv", CComVariant(2.0)));  // the first redraw since the start
    ASSERT_EQ(Filled(Trend().times), 9u);
    std::vector<double> samples;
    for (std::size_t i = 1500 - 9; i < 1500; ++i) samples.push_back(Trend().values[i]);
    const double none = kChartNoValue;
    EXPECT_EQ(samples, (std::vector<double>{none, none, none, none, 1, 1, 1, 1, 2}));
}

TEST_F(SingleTrendControls, DynamicTrendSamplesEveryQuarterSecondOnItsTimerOnceAValueCame)
{
    const double start = ChartTime(14, 10, 0, 0);
    ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDynamicTrendControl"));
    Name();
    Run(60000);
    EXPECT_FALSE(object->DataRateTimerForTesting()->Enabled());
    EXPECT_EQ(Filled(Trend().times), 0u);
    EXPECT_EQ(Redraws(), 0);

    // The first own value starts the timer and redraws; the drawing does not sample.
    ASSERT_OK(Deliver(L"pv", CComVariant(20.0)));
    EXPECT_TRUE(object->DataRateTimerForTesting()->Enabled());
    EXPECT_EQ(Redraws(), 1);
    EXPECT_EQ(Filled(Trend().times), 0u);
    EXPECT_EQ(Trend().window.start, kChartNoValue);
    // The first tick takes every step since the start, none with a value before the first one came;
    // the present is read in whole seconds and only earlier times are due.
    Run(250);
    EXPECT_EQ(Filled(Trend().times), 240u);
    EXPECT_EQ(Trend().times.Newest(), start + 59.75);
    EXPECT_EQ(Filled(Trend().values), 0u);
    Run(750);
    EXPECT_EQ(Filled(Trend().times), 244u);
    EXPECT_EQ(Trend().times.Newest(), start + 60.75);
    EXPECT_EQ(Filled(Trend().values), 4u);
    EXPECT_EQ(Trend().values.Newest(), 20);
    EXPECT_EQ(Redraws(), 1);  // ticks do not draw

    // Other names change nothing and do not redraw; the unit value is kept.
    ASSERT_OK(Deliver(L"other", CComVariant(3.0)));
    ASSERT_OK(Deliver(L"unit", CComVariant(L"32")));
    EXPECT_EQ(Redraws(), 1);
    // A value that is no number is sampled as noValue and does not widen the range.
    ASSERT_OK(Deliver(L"pv", CComVariant(L"NaN")));
    Run(1000);
    EXPECT_EQ(Trend().values.Newest(), kChartNoValue);
    EXPECT_DOUBLE_EQ(Trend().scaleLow, 0);
    EXPECT_DOUBLE_EQ(Trend().scaleHigh, 35);
}

TEST_F(SingleTrendControls, DynamicTrendCatchesUpAtMostOneHistoryLengthAfterAPause)
{
    const double start = ChartTime(14, 10, 0, 0);
    ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDynamicTrendControl"));
    Name();
    ASSERT_OK(Deliver(L"pv", CComVariant(20.0)));
    Run(1000);
    ASSERT_OK(Deliver(L"pv", CComVariant(21.0)));
    // An hour without ticks (14,400 steps), then one tick: only the newest 2500 are appended.
    clock.Advance(3600000);
    PumpPendingMessages();
    const double newest = start + 3601 - 0.25;
    EXPECT_EQ(Filled(Trend().times), 2500u);
    EXPECT_EQ(Trend().times.Newest(), newest);
    EXPECT_EQ(Trend().times[0], newest - 2499 * 0.25);
    EXPECT_EQ(Trend().values[0], 21);
    EXPECT_EQ(object->NextSampleTimeForTesting(), start + 3601);
}

TEST_F(SingleTrendControls, DynamicTrendMovesItsTenMinutesBySixtySecondsPerRedraw)
{
    const double start = ChartTime(14, 10, 0, 0);
    ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDynamicTrendControl"));
    Name();
    ASSERT_OK(Deliver(L"pv", CComVariant(20.0)));
    Run(1000);
    ASSERT_OK(Deliver(L"pv", CComVariant(20.0)));
    EXPECT_EQ(Trend().window.start, start + 0.75);
    EXPECT_EQ(Trend().window.end, start + 600.75);

    clock.Advance(601000);
    PumpPendingMessages();
    ASSERT_OK(Deliver(L"pv", CComVariant(20.0)));
    EXPECT_EQ(Trend().window.start, start + 60.75);
    EXPECT_EQ(Trend().window.end, start + 660.75);

    // Twenty minutes later the window catches up one step per redraw.
    clock.Advance(1200000);
    PumpPendingMessages();
    const double newest = Trend().times.Newest();
    int redraws = 0;
    while (Trend().window.end < newest && redraws < 100) {
        ASSERT_OK(Deliver(L"pv", CComVariant(20.0)));
        ++redraws;
    }
    EXPECT_EQ(redraws, 20);
    EXPECT_EQ(Trend().window.end - Trend().window.start, 600);
}

// Clicks and scroll positions as messages to the children: the viewer's mouse mode, pointer style
// and view port, and the redraws that follow, on both controls.
TEST_F(SingleTrendControls, NavigationDrivenByMessages)
{
    for (const wchar_t* progId :
         {L"DTMControlsWrenR1.DTMDataTrendControl", L"DTMControlsWrenR1.DTMDynamicTrendControl"}) {
        SCOPED_TRACE(std::string(progId, progId + wcslen(progId)));
        ASSERT_TRUE(Host(progId));
        Name();
        const auto state = [&] {
            LONG mode = -1, pointer = -1;
            EXPECT_OK(viewer->get_mouseMode(&mode));
            EXPECT_OK(viewer->get_pointerStyle(&pointer));
            return std::pair<LONG, LONG>(mode, pointer);
        };
        // The buttons show the library's bitmaps; the viewer starts at mode 0, settings 2.
        for (const wchar_t* name : {L"zoomIn", L"ZoomOut", L"Home", L"HandScroll"}) {
            auto* option = dynamic_cast<OptionButton*>(base->Controls.Item(name));
            ASSERT_NE(option, nullptr);
            CComPtr<IPictureDisp> picture;
            ASSERT_OK(option->get_Picture(&picture));
            EXPECT_TRUE(picture);
        }
        LONG settingA = 0;
        ASSERT_OK(viewer->get_viewSettingA(&settingA));
        EXPECT_EQ(settingA, 2);

        const struct {
            const wchar_t* button;
            LONG mode, pointer;
        } clicks[] = {
            {L"HandScroll", 1, 50}, {L"zoomIn", 3, 50}, {L"ZoomOut", 4, 50}, {L"Home", 0, 1}, {L"zoomIn", 3, 1}};
        for (const auto& c : clicks) {
            SendMessageW(Child(c.button), BM_CLICK, 0, 0);
            EXPECT_EQ(state(), std::make_pair(c.mode, c.pointer)) << "after a click with mode " << c.mode;
        }
        EXPECT_EQ(Redraws(), 0);  // a click alone does not redraw

        // Scroll boxes: the view port moves and the control redraws (event 20 draws a picture).
        ASSERT_OK(viewer->put_viewPortWidth(0.25));
        ASSERT_OK(viewer->put_viewPortHeight(0.5));
        SendMessageW(ControlWindow(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 32767),
                     reinterpret_cast<LPARAM>(Child(L"HScrollbar")));
        double left = 0, top = 0;
        ASSERT_OK(viewer->get_viewPortLeft(&left));
        EXPECT_DOUBLE_EQ(left, 0.75);
        EXPECT_EQ(Redraws(), 1);
        EXPECT_TRUE(Picture());
        SendMessageW(ControlWindow(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 16383),
                     reinterpret_cast<LPARAM>(Child(L"VScrollbar")));
        ASSERT_OK(viewer->get_viewPortTop(&top));
        EXPECT_NEAR(top, 0.25, 1e-4);
        EXPECT_EQ(Redraws(), 2);
        // The vertical Change (a released scroll box) runs the same handler.
        SendMessageW(ControlWindow(), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0),
                     reinterpret_cast<LPARAM>(Child(L"VScrollbar")));
        ASSERT_OK(viewer->get_viewPortTop(&top));
        EXPECT_EQ(top, 0);
        EXPECT_EQ(Redraws(), 3);
        EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);  // drawn before any value, without failing
        Unhost();
    }
}

// A zoomed view: zoom in, the vertical scroll box half-way with the view port half the height:
// the y axis shows the middle half of the range.
TEST_F(SingleTrendControls, DataTrendZoomedIntoTheMiddleOfItsRange)
{
    ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDataTrendControl", RECT{0, 0, 657, 389}));
    Name();
    Put(L"IDTMDataControl_Caption", CComVariant(L"Terminal temperature"));
    ASSERT_OK(Deliver(L"unit", CComVariant(L"degC")));
    for (int step = 0; step < 12; ++step) {
        clock.Advance(50000);
        ASSERT_OK(Deliver(L"pv", CComVariant(40 + 10 * std::sin(step / 1.5))));
    }
    SendMessageW(Child(L"zoomIn"), BM_CLICK, 0, 0);
    ASSERT_OK(viewer->put_viewPortHeight(0.5));
    SendMessageW(ControlWindow(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 16384),
                 reinterpret_cast<LPARAM>(Child(L"VScrollbar")));
    const auto image = Picture();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 657);
    EXPECT_TRUE(MatchesGolden(*image, "data-trend-control-zoomed", 8, 200));
}

// Five virtual minutes of a simulated item, bound in the screens' order (Init, container, data
// mode, name; the item list, the enumeration of its first item), its values read every 15 seconds
// and the timer ticking every 250 ms.
TEST_F(SingleTrendControls, DynamicTrendAfterFiveMinutesOfASimulatedItem)
{
    ASSERT_TRUE(Host(L"DTMControlsWrenR1.DTMDynamicTrendControl", RECT{0, 0, 708, 383}));
    dtm->SetTranslation(L"units_degC", L"degC");
    Put(L"IDtmControl_Name", CComVariant(L"sensor1_digital_value"));
    Put(L"DTMDataGaugeControl_Unit", CComVariant(L"sensor1_digital_units"));
    Put(L"IDTMDataControl_Caption", CComVariant(L"Sensor 1"));
    CComPtr<IDtmControl> frame;
    ASSERT_OK(control->QueryInterface(IID_IDtmControl, reinterpret_cast<void**>(&frame)));
    ASSERT_OK(frame->Init(dtm));
    ASSERT_OK(frame->put_DtmContainer(nullptr));
    LONG dataMode = 0;
    ASSERT_OK(frame->get_DataMode(&dataMode));
    EXPECT_EQ(dataMode, 2);
    CComPtr<IDtmDataSubscriptionControl> subscription;
    ASSERT_OK(control->QueryInterface(IID_IDtmDataSubscriptionControl, reinterpret_cast<void**>(&subscription)));
    SAFEARRAY* items = nullptr;
    ASSERT_OK(subscription->get_SubscriptionItems(&items));
    std::vector<std::wstring> subscribed;
    for (LONG i = 0; i < 2; ++i) {
        BSTR item = nullptr;
        ASSERT_OK(SafeArrayGetElement(items, &i, &item));
        subscribed.emplace_back(item);
        SysFreeString(item);
    }
    SafeArrayDestroy(items);
    CComPtr<IXMLDOMDocument2> document;
    ASSERT_OK(CreateXmlDocument(&document));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->loadXML(CComBSTR(L"<enumeration name='sensor_units'><enum name='units_degC' code='32' "
                                         L"label='units_degC'/><enum name='units_degF' code='33' "
                                         L"label='units_degF'/></enumeration>"),
                                &loaded));
    CComPtr<IXMLDOMElement> units;
    ASSERT_OK(document->get_documentElement(&units));
    CComPtr<IDTMEnumeration> enumeration;
    ASSERT_OK(control->QueryInterface(IID_IDTMEnumeration, reinterpret_cast<void**>(&enumeration)));
    ASSERT_OK(enumeration->putref_EnumDataDef(units));

    DevSim::WrenSimulator device;
    for (int second = 0; second < 300; second += 15) {
        device.Set(L"sensor1_digital_value", 20 + second / 60.0 + 2 * std::sin(second / 20.0));
        for (const std::wstring& item : subscribed) {
            const std::optional<DevSim::Value> value = device.Get(item);
            ASSERT_TRUE(value);
            const CComVariant v = std::holds_alternative<double>(*value)
                                      ? CComVariant(std::get<double>(*value))
                                      : CComVariant(static_cast<LONG>(std::get<std::int64_t>(*value)));
            ASSERT_OK(subscription->UpdateSubscriptionValues(CComBSTR(item.c_str()), v));
        }
        Run(15000);
    }
    EXPECT_EQ(Filled(Trend().times), 1200u);
    EXPECT_EQ(Trend().window.end - Trend().window.start, 600);
    EXPECT_EQ(dtm->LogCount(LogLevel::Error), 0u);
    const auto image = Picture();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 708);
    EXPECT_TRUE(MatchesGolden(*image, "dynamic-trend-control-five-minutes", 8, 200));
}

}  // namespace
}  // namespace wren::test
