// The multi-trend and the waveform made by their ProgIDs in a host window and driven as a host and
// a user drive them: the multi-trend's definition, subscription, virtual-time sampling, navigation
// by messages and its picture with the bands; the waveform's members bound late through its
// interface, its arrays and modes and its picture; the dynamic gauge's viewer height.

#include "controls/PictureFromBytes.h"
#include "controls/chart/DynamicGaugeControl.h"
#include "controls/chart/MultiTrendControl.h"
#include "controls/chart/WaveFormControl.h"
#include "controls/tests/ControlHost.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/DispatchDriver.h"
#include "platform/chart/ChartViewer.h"
#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/TempRegistry.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/tests/XmlText.h"
#include "platform/threading/Clock.h"
#include "platform/threading/WallClock.h"
#include "platform/usercontrol/Twips.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <algorithm>
#include <cmath>

namespace wren::test {
namespace {

using controls::DTMDynamicGuageControl;
using controls::DTMMultiTrendControl;
using controls::DTMWaveFormControl;
using controls::kMultiTrendLength;

// A definition with three bands: the alert's high line excluded by its condition, its low line
// included by a blank one, the limit's high line by a true one and its low line without one.
constexpr wchar_t kTrendDefinition[] =
    L"<dtmTrend name='sensorTrend' lowerRange='lowerRange_value' upperRange='upperRange_value' isLegend='true'>"
    L"<trendSource color='0000C0' label='Sensor' itemName='sensor1_digital_value'/>"
    L"<rangeSource color='808080' label='Range' itemNameHi='upperRange_value' itemNameLow='lowerRange_value'/>"
    L"<alertSource color='FF8000' label='Alert' itemHiincludeIf=' $__FALSE__$ ' itemLowincludeIf=''"
    L" itemNameHi='alert_high' itemNameLow='alert_low'/>"
    L"<limitSource color='FF0000' label='Limit' itemHiincludeIf='$__TRUE__$' itemNameHi='limit_high'"
    L" itemNameLow='limit_low'/>"
    L"</dtmTrend>";

CComPtr<IXMLDOMNode> Node(const wchar_t* xml) { return wren::test::RootNode(xml); }

// An argument for the dispatch driver, alive to the end of the full expression.
const VARIANT* Arg(const CComVariant& value) { return &value; }

SAFEARRAY* Values(const std::vector<double>& values)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i) {
        CComVariant element(values[i]);
        SafeArrayPutElement(array, &i, &element);
    }
    return array;
}

// Counts the events the control's viewer raises (event 20: a redraw asked for).
class EventCounter final : public IDispatch {
public:
    int viewChanged = 0;
    STDMETHOD(QueryInterface)(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == DIID_ChartViewerEvents) {
            *object = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }  // lives in the fixture
    STDMETHOD(GetTypeInfoCount)(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    STDMETHOD(Invoke)(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (dispid == DISPID_ChartViewerEvents_ViewChanged) ++viewChanged;
        return S_OK;
    }
};

class TrendSurfaceControls : public UiFixture {
protected:
    TrendSurfaceControls() : UiFixture(L"WrenTrendSurfaceControlsTest")
    {
        RegisterControlsLibrary();
        dtm->SetExpressionResult(L"$__FALSE__$", false);
    }
    ~TrendSurfaceControls() override
    {
        if (point) point->Unadvise(cookie);
        point.Release();
        viewer.Release();
        control.Release();
        if (IsWindow(parent)) DestroyWindow(parent);
        PumpPendingMessages();
    }

    // The control of a ProgID in a new host window of the control's designed size.
    void Host(const wchar_t* progId, RECT rect = RECT{0, 0, 738, 484})
    {
        host = HostControl(parent, rect, progId, nullptr, &control);
        ASSERT_TRUE(control);
        PumpPendingMessages();
        CComPtr<_DTMMultiTrendControl> trend;
        control->QueryInterface(IID__DTMMultiTrendControl, reinterpret_cast<void**>(&trend));
        trendObject = static_cast<DTMMultiTrendControl*>(trend.p);
        CComPtr<_DTMWaveFormControl> wave;
        control->QueryInterface(IID__DTMWaveFormControl, reinterpret_cast<void**>(&wave));
        waveObject = static_cast<DTMWaveFormControl*>(wave.p);
        ActiveXConstituent* child = trendObject != nullptr  ? trendObject->ViewerForTesting()
                                    : waveObject != nullptr ? waveObject->ViewerForTesting()
                                                            : nullptr;
        if (child == nullptr) return;
        ASSERT_OK(child->Control()->QueryInterface(IID_IChartViewer, reinterpret_cast<void**>(&viewer)));
        CComPtr<IConnectionPointContainer> container;
        ASSERT_OK(viewer->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)));
        ASSERT_OK(container->FindConnectionPoint(DIID_ChartViewerEvents, &point));
        ASSERT_OK(point->Advise(&events, &cookie));
    }
    UserControlBase& Base() const
    {
        return trendObject != nullptr ? static_cast<UserControlBase&>(*trendObject)
                                      : static_cast<UserControlBase&>(*waveObject);
    }
    HWND Child(const wchar_t* name) const { return Base().Controls.Item(name)->hWnd(); }
    void Click(const wchar_t* button) { SendMessageW(Child(button), BM_CLICK, 0, 0); }
    void PressOnViewer(int x = 200, int y = 150)
    {
        // The viewer's own window, inside the window that hosts it.
        HWND viewerWindow = GetWindow(Child(L"MultiChartViewer"), GW_CHILD);
        ASSERT_NE(viewerWindow, nullptr);
        SendMessageW(viewerWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageW(viewerWindow, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    CComPtr<IDtmTrendControl> Trend()
    {
        CComPtr<IDtmTrendControl> trend;
        EXPECT_OK(control->QueryInterface(IID_IDtmTrendControl, reinterpret_cast<void**>(&trend)));
        return trend;
    }
    // The chart last handed to the viewer (each drawing hands a new one).
    CComPtr<IDispatch> Chart()
    {
        CComPtr<IDispatch> chart;
        EXPECT_OK(viewer->get_viewerChart(&chart));
        return chart;
    }
    struct ViewerState {
        LONG mode, pointer;
        bool operator==(const ViewerState&) const = default;
    };
    ViewerState State()
    {
        ViewerState s{};
        EXPECT_OK(viewer->get_mouseMode(&s.mode));
        EXPECT_OK(viewer->get_pointerStyle(&s.pointer));
        return s;
    }
    ::testing::AssertionResult Logged(const std::wstring& prefix) const
    {
        std::string lines;
        for (const auto& entry : dtm->LogEntries()) {
            if (entry.text.rfind(prefix, 0) == 0) return ::testing::AssertionSuccess();
            lines += std::string(entry.text.begin(), entry.text.end()) + "\n";
        }
        return ::testing::AssertionFailure() << "logged:\n" << lines;
    }

    ManualClockForTesting clock;
    WallClockForTesting wall{SYSTEMTIME{2026, 12, 0, 14, 10, 0, 0, 0}};
    TempRegistry registry;
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    HWND parent = Make(nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 800, 560});
    HWND host = nullptr;
    CComPtr<IUnknown> control;
    DTMMultiTrendControl* trendObject = nullptr;
    DTMWaveFormControl* waveObject = nullptr;
    CComPtr<IChartViewer> viewer;
    EventCounter events;
    CComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
};

// ---- The multi-trend.

TEST_F(TrendSurfaceControls, MultiTrendReadsItsDefinitionThroughTheClass)
{
    Host(L"DTMControlsWrenR1.DTMMultiTrendControl");
    ASSERT_NE(trendObject, nullptr);
    ASSERT_OK(trendObject->IDTMControl_Init(dtm));
    ASSERT_OK(trendObject->put_IDtmControl_Name(CComBSTR(L"trend1")));
    ASSERT_OK(trendObject->putref_IDtmTrendControl_TrendDataDef(Node(kTrendDefinition)));

    const auto& d = trendObject->StateForTesting().definition;
    EXPECT_TRUE(d.isLegend);
    EXPECT_EQ(d.trend.color, L"192");
    EXPECT_EQ(d.trend.label, L"Sensor");
    const struct {
        const char* name;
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

    // The subscription: the two bound items and an empty name; their values are the y bounds.
    CComPtr<IDtmDataSubscriptionControl> subscription;
    ASSERT_OK(control->QueryInterface(IID_IDtmDataSubscriptionControl, reinterpret_cast<void**>(&subscription)));
    SAFEARRAY* items = nullptr;
    ASSERT_OK(subscription->get_SubscriptionItems(&items));
    ASSERT_NE(items, nullptr);
    const auto* names = static_cast<BSTR*>(items->pvData);
    ASSERT_EQ(items->rgsabound[0].cElements, 3u);
    EXPECT_STREQ(names[0], L"lowerRange_value");
    EXPECT_STREQ(names[1], L"upperRange_value");
    EXPECT_EQ(SysStringLen(names[2]), 0u);
    SafeArrayDestroy(items);
    ASSERT_OK(subscription->UpdateSubscriptionValues(CComBSTR(L"lowerRange_value"), CComVariant(-5.0)));
    ASSERT_OK(subscription->UpdateSubscriptionValues(CComBSTR(L"upperRange_value"), CComVariant(L"120")));
    ASSERT_OK(subscription->UpdateSubscriptionValues(CComBSTR(L"Upperrange_value"), CComVariant(7.0)));
    EXPECT_FALSE(Logged(L"Error on MultiTrend"));
    // A bound that is no number is logged and the old bound kept.
    ASSERT_OK(subscription->UpdateSubscriptionValues(CComBSTR(L"upperRange_value"), CComVariant(L"abc")));
    EXPECT_TRUE(Logged(L"Error on MultiTrend IDtmDataSubscriptionControl_UpdateSubscriptionValues13 ,Description"));
    EXPECT_EQ(trendObject->StateForTesting().axisLow, -5);
    EXPECT_EQ(trendObject->StateForTesting().axisHigh, 120);

    // An object that is no node fails and changes nothing; nothing logs and keeps what was read.
    EXPECT_HR(DISP_E_TYPEMISMATCH, trendObject->putref_IDtmTrendControl_TrendDataDef(&events));
    CComPtr<IDispatch> kept;
    ASSERT_OK(Trend()->get_TrendDataDef(&kept));
    EXPECT_TRUE(kept);
    ASSERT_OK(Trend()->putref_TrendDataDef(nullptr));
    EXPECT_TRUE(Logged(L"TrendNode is null for trendtrend1"));
    EXPECT_EQ(trendObject->StateForTesting().definition.range.label, L"Range");
    // A missing required attribute is logged; what came before it is read.
    ASSERT_OK(Trend()->putref_TrendDataDef(Node(L"<t lowerRange='a' upperRange='b'/>")));
    EXPECT_TRUE(Logged(L"Error on Trend ReadTrendNode91 ,Description"));
    EXPECT_EQ(trendObject->StateForTesting().definition.axisLowItem, L"a");
}

TEST_F(TrendSurfaceControls, MultiTrendMembersAreBoundLateOnBothInterfaces)
{
    Host(L"DTMControlsWrenR1.DTMMultiTrendControl");
    ASSERT_NE(trendObject, nullptr);
    CComDispatchDriver own(static_cast<_DTMMultiTrendControl*>(trendObject));
    CComPtr<IDtmTrendControl> trend = Trend();
    CComDispatchDriver byInterface(static_cast<IDispatch*>(trend.p));
    ASSERT_OK(own.PutPropertyByName(L"IDtmTrendControl_XLabel", Arg(CComVariant(L"Sensor trend"))));
    ASSERT_OK(byInterface.PutPropertyByName(L"YLabel", Arg(CComVariant(L"degC"))));
    ASSERT_OK(byInterface.PutPropertyByName(L"RangeHighValue", Arg(CComVariant(90.0))));
    CComVariant x, y, high, lower;
    ASSERT_OK(byInterface.GetPropertyByName(L"XLabel", &x));
    ASSERT_OK(own.GetPropertyByName(L"IDtmTrendControl_YLabel", &y));
    ASSERT_OK(own.GetPropertyByName(L"IDtmTrendControl_RangeHighValue", &high));
    EXPECT_STREQ(x.bstrVal, L"Sensor trend");
    EXPECT_STREQ(y.bstrVal, L"degC");
    EXPECT_EQ(high, CComVariant(90.0));
    // The range texts take anything and give the empty text.
    ASSERT_OK(own.PutPropertyByName(L"IDtmTrendControl_LowerRange", Arg(CComVariant(L"x"))));
    ASSERT_OK(own.GetPropertyByName(L"IDtmTrendControl_LowerRange", &lower));
    EXPECT_EQ(SysStringLen(lower.bstrVal), 0u);
    // A band value asks for no redraw; the item value does, once, and enables DataRateTimer.
    auto* dataRate = dynamic_cast<Timer*>(Base().Controls.Item(L"DataRateTimer"));
    ASSERT_NE(dataRate, nullptr);
    EXPECT_FALSE(dataRate->Enabled());
    EXPECT_EQ(events.viewChanged, 0);
    ASSERT_OK(own.PutPropertyByName(L"IDtmTrendControl_ItemValue", Arg(CComVariant(5.0))));
    EXPECT_EQ(events.viewChanged, 1);
    EXPECT_TRUE(dataRate->Enabled());
    EXPECT_TRUE(Chart());
}

TEST_F(TrendSurfaceControls, MultiTrendTimersRunOnTheManualClockAndItKeepsAMinimumSize)
{
    Host(L"DTMControlsWrenR1.DTMMultiTrendControl");
    ASSERT_NE(trendObject, nullptr);
    ASSERT_OK(trendObject->IDTMControl_Init(dtm));
    // DataRateTimer has no handler (its interval is the sample step); ChartUpdateTimer's event asks
    // for a redraw.
    ASSERT_OK(Trend()->put_ItemValue(CComVariant(5.0)));
    auto* update = dynamic_cast<Timer*>(Base().Controls.Item(L"ChartUpdateTimer"));
    ASSERT_NE(update, nullptr);
    EXPECT_FALSE(update->Enabled());
    const int before = events.viewChanged;
    clock.Advance(1000);
    PumpPendingMessages();
    EXPECT_EQ(events.viewChanged, before);
    update->SetEnabled(true);
    clock.Advance(250);
    PumpPendingMessages();
    EXPECT_EQ(events.viewChanged, before + 1);
    update->SetEnabled(false);

    // Made smaller than 6630 x 3610 twips, it takes that size back and logs it.
    SetWindowPos(host, nullptr, 0, 0, 200, 100, SWP_NOZORDER | SWP_NOMOVE);
    PumpPendingMessages();
    EXPECT_EQ(PixelsFromTwips(Base().Width()), 442);
    EXPECT_EQ(PixelsFromTwips(Base().Height()), 241);
    EXPECT_TRUE(Logged(L"UserControl_Resize called"));
    EXPECT_TRUE(Logged(L"UserControl_Resize end6630 3615"));
}

TEST_F(TrendSurfaceControls, MultiTrendSamplesInVirtualTimeWithAllHistoriesAligned)
{
    Host(L"DTMControlsWrenR1.DTMMultiTrendControl");
    ASSERT_NE(trendObject, nullptr);
    CComPtr<IDtmTrendControl> trend = Trend();
    const auto& h = trendObject->StateForTesting().histories;
    const double start = trendObject->NextSampleTimeForTesting();
    const std::size_t last = kMultiTrendLength - 1;

    ASSERT_OK(trend->put_RangeHighValue(CComVariant(90.0)));
    ASSERT_OK(trend->put_RangeLowValue(CComVariant(10.0)));
    ASSERT_OK(trend->put_AlertLowValue(CComVariant(L"1.#QNAN")));  // no number: a missing point
    // The limit values stay Empty: missing points that move with the others.
    // The clock is read in whole seconds: a pass takes the grid's times up to the present second.
    ASSERT_OK(trend->put_ItemValue(CComVariant(50.0)));  // the first sample, at the start
    clock.Advance(5000);
    ASSERT_OK(trend->put_ItemValue(CComVariant(L"NaN")));  // 2.5 s still takes 50
    clock.Advance(10000);  // four sample times: each takes the values that held at its time
    ASSERT_OK(trend->put_RangeLowValue(CComVariant(12.0)));
    ASSERT_OK(trend->put_ItemValue(CComVariant(52.0)));
    EXPECT_EQ(events.viewChanged, 3);

    const struct {
        double time, item, rangeHigh, rangeLow;
    } rows[] = {
        {start, 50, 90, 10},
        {start + 2.5, 50, 90, 10},
        {start + 5, kChartNoValue, 90, 10},
        {start + 7.5, kChartNoValue, 90, 10},
        {start + 10, kChartNoValue, 90, 10},
        {start + 12.5, kChartNoValue, 90, 10},
        {start + 15, 52, 90, 12},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const std::size_t at = last - (std::size(rows) - 1) + i;
        EXPECT_DOUBLE_EQ(h.time[at], rows[i].time);
        EXPECT_EQ(h.item[at], rows[i].item);
        EXPECT_EQ(h.rangeHigh[at], rows[i].rangeHigh);
        EXPECT_EQ(h.rangeLow[at], rows[i].rangeLow);
        EXPECT_EQ(h.alertLow[at], kChartNoValue);
        EXPECT_EQ(h.limitHigh[at], kChartNoValue);
    }
    EXPECT_EQ(h.time[last - std::size(rows)], kChartNoValue);
    const auto& window = trendObject->StateForTesting().window;
    EXPECT_DOUBLE_EQ(window.start, start);
    EXPECT_DOUBLE_EQ(window.end, start + 3600);

    // After two hours without a value the pass catches up with one history length only, all of it
    // on the grid and aligned; the next sample time lies past the present.
    clock.Advance(2 * 3600 * 1000);
    ASSERT_OK(trend->put_ItemValue(CComVariant(60.0)));
    const double newest = start + 15 + 2 * 3600;
    EXPECT_DOUBLE_EQ(h.time[last], newest);
    EXPECT_DOUBLE_EQ(h.time[0], newest - 2.5 * last);
    EXPECT_EQ(h.item[0], 52);  // what held then
    EXPECT_EQ(h.item[last], 60);
    EXPECT_EQ(h.rangeLow[0], 12);
    EXPECT_DOUBLE_EQ(trendObject->NextSampleTimeForTesting(), newest + 2.5);
    // The window moves on by a tenth per drawing.
    EXPECT_DOUBLE_EQ(window.start, start + 360);
    EXPECT_FALSE(Logged(L"Error on createChart"));
}

TEST_F(TrendSurfaceControls, MultiTrendNavigatesByMessagesAndPressesOnItsViewer)
{
    Host(L"DTMControlsWrenR1.DTMMultiTrendControl");
    ASSERT_NE(trendObject, nullptr);
    ASSERT_OK(Trend()->put_ItemValue(CComVariant(5.0)));
    const auto& flags = trendObject->NavigationForTesting();
    EXPECT_EQ(State(), (ViewerState{0, 0}));

    // Zoom out before any zoom-in shows its pointer only; a press then only redraws.
    Click(L"ZoomOut");
    EXPECT_EQ(State(), (ViewerState{0, 53}));
    CComPtr<IDispatch> before = Chart();
    PressOnViewer();
    EXPECT_EQ(State(), (ViewerState{0, 53}));
    EXPECT_NE(Chart(), before);

    // Zoom in is armed by the press (event 23); zoom out after it at once.
    Click(L"zoomIn");
    EXPECT_EQ(State(), (ViewerState{0, 51}));
    PressOnViewer();
    EXPECT_EQ(State(), (ViewerState{3, 51}));
    EXPECT_TRUE(flags.zoomedIn);
    Click(L"ZoomOut");
    EXPECT_EQ(State(), (ViewerState{4, 52}));

    // Hand scroll: armed by the press, which sets both settings and clears the zoom choices.
    Click(L"HandScroll");
    EXPECT_EQ(State(), (ViewerState{4, 50}));
    PressOnViewer();
    EXPECT_EQ(State(), (ViewerState{1, 50}));
    EXPECT_FALSE(flags.zoomOutChosen);
    LONG settingA = 0, settingB = 0;
    ASSERT_OK(viewer->get_viewSettingA(&settingA));
    ASSERT_OK(viewer->get_viewSettingB(&settingB));
    EXPECT_EQ(settingA, 2);
    EXPECT_EQ(settingB, 2);

    // Home: mode 0, every choice cleared and the vertical view recentred with one redraw.
    ASSERT_OK(viewer->put_viewPortWidth(0.5));
    ASSERT_OK(viewer->put_viewPortHeight(0.5));
    ASSERT_OK(viewer->put_viewPortTop(0.25));
    int redraws = events.viewChanged;
    Click(L"Home");
    EXPECT_EQ(State(), (ViewerState{0, 1}));
    EXPECT_FALSE(flags.zoomedIn || flags.zoomInChosen || flags.zoomOutChosen || flags.handScrollChosen);
    double top = 0, height = 0;
    ASSERT_OK(viewer->get_viewPortHeight(&height));
    ASSERT_OK(viewer->get_viewPortTop(&top));
    EXPECT_DOUBLE_EQ(height, 1);  // width over height is 1: the inverse, 1
    EXPECT_DOUBLE_EQ(top, 0);     // centred where it was (0.5)
    EXPECT_EQ(events.viewChanged, redraws + 1);

    // The scroll bars move the view port and ask for a redraw.
    ASSERT_OK(viewer->put_viewPortWidth(0.25));
    redraws = events.viewChanged;
    SendMessageW(trendObject->hWnd(), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 32767),
                 reinterpret_cast<LPARAM>(Child(L"HScrollbar")));
    double left = 0;
    ASSERT_OK(viewer->get_viewPortLeft(&left));
    EXPECT_DOUBLE_EQ(left, 0.75);
    EXPECT_GT(events.viewChanged, redraws);
    ASSERT_OK(viewer->put_viewPortHeight(0.5));
    SendMessageW(trendObject->hWnd(), WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 16383),
                 reinterpret_cast<LPARAM>(Child(L"VScrollbar")));
    ASSERT_OK(viewer->get_viewPortTop(&top));
    EXPECT_NEAR(top, 0.25, 1e-4);
    EXPECT_FALSE(Logged(L"Error on createChart"));
}

std::shared_ptr<gdi::Surface> Rendered(IDispatch* chart)
{
    CComPtr<IXYChart> xy;
    if (chart == nullptr || FAILED(chart->QueryInterface(IID_IXYChart, reinterpret_cast<void**>(&xy)))) return nullptr;
    CComVariant bytes;
    if (FAILED(xy->renderImage(kChartImagePng, &bytes))) return nullptr;
    return gdi::PictureSurface(LoadPictureFromBytes(bytes.parray));
}

TEST_F(TrendSurfaceControls, MultiTrendWithItsBandsAfterHalfAnHourOfValues)
{
    Host(L"DTMControlsWrenR1.DTMMultiTrendControl");
    ASSERT_NE(trendObject, nullptr);
    ASSERT_OK(trendObject->IDTMControl_Init(dtm));
    CComPtr<IDtmTrendControl> trend = Trend();
    ASSERT_OK(trend->putref_TrendDataDef(Node(kTrendDefinition)));
    ASSERT_OK(trend->put_XLabel(CComBSTR(L"Sensor trend")));
    ASSERT_OK(trend->put_YLabel(CComBSTR(L"degC")));
    CComPtr<IDtmDataSubscriptionControl> subscription;
    ASSERT_OK(control->QueryInterface(IID_IDtmDataSubscriptionControl, reinterpret_cast<void**>(&subscription)));
    ASSERT_OK(subscription->UpdateSubscriptionValues(CComBSTR(L"lowerRange_value"), CComVariant(0.0)));
    ASSERT_OK(subscription->UpdateSubscriptionValues(CComBSTR(L"upperRange_value"), CComVariant(100.0)));
    ASSERT_OK(trend->put_RangeHighValue(CComVariant(90.0)));
    ASSERT_OK(trend->put_RangeLowValue(CComVariant(10.0)));
    ASSERT_OK(trend->put_AlertLowValue(CComVariant(25.0)));
    ASSERT_OK(trend->put_LimitHighValue(CComVariant(75.0)));
    ASSERT_OK(trend->put_LimitLowValue(CComVariant(15.0)));
    // A value a minute (each pass samples the minute's grid times with it): few drawings.
    for (int step = 0; step < 30; ++step) {
        // Minute 12 is no number: a gap in the line, the bands go on.
        const CComVariant value = step == 12 ? CComVariant(L"NaN") : CComVariant(50 + 20 * std::sin(step / 4.0));
        ASSERT_OK(trend->put_ItemValue(value));
        clock.Advance(60000);
    }
    const auto image = Rendered(Chart());
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "multi-trend-control", 8, 200));
    EXPECT_FALSE(Logged(L"Error on"));
}

// ---- The waveform.

TEST_F(TrendSurfaceControls, WaveformMembersAreBoundLateThroughItsInterfaceAndItsModesChooseTheScales)
{
    Host(L"DTMControlsWrenR1.DTMWaveFormControl");
    ASSERT_NE(waveObject, nullptr);
    CComPtr<IDtmWaveFormControl> wave;
    ASSERT_OK(control->QueryInterface(IID_IDtmWaveFormControl, reinterpret_cast<void**>(&wave)));
    CComDispatchDriver late(static_cast<IDispatch*>(wave.p));
    ASSERT_OK(late.PutPropertyByName(L"XLabel", Arg(CComVariant(L"ms"))));
    ASSERT_OK(late.PutPropertyByName(L"YLabel", Arg(CComVariant(L"mV"))));
    ASSERT_OK(late.PutPropertyByName(L"title", Arg(CComVariant(L"Sensor response"))));
    ASSERT_OK(late.PutPropertyByName(L"SetXUnit", Arg(CComVariant(L"ms"))));
    ASSERT_OK(late.PutPropertyByName(L"SetXLowerValue", Arg(CComVariant(0))));
    ASSERT_OK(late.PutPropertyByName(L"SetXUpperValue", Arg(CComVariant(200))));
    ASSERT_OK(late.PutPropertyByName(
        L"TrendDataDef",
        Arg(CComVariant(Node(L"<w lowerRange='lo' upperRange='hi' lineColor='C00000' isLegend='x'/>")))));
    EXPECT_EQ(waveObject->StateForTesting().definition.lineColour, L"12582912");
    std::vector<double> xs, ys;
    for (int i = 0; i <= 200; i += 2) {
        xs.push_back(i);
        ys.push_back(std::sin(i / 15.0) * std::exp(-i / 120.0));
    }
    // Stretched to run from 0 to 20 exactly: the y step (a tenth of the largest) is 2.
    const auto [least, most] = std::minmax_element(ys.begin(), ys.end());
    const double from = *least, span = *most - *least;
    for (double& y : ys) y = (y - from) / span * 20;
    CComVariant xArray, yArray;
    xArray.vt = VT_ARRAY | VT_VARIANT;
    xArray.parray = Values(xs);
    yArray.vt = VT_ARRAY | VT_VARIANT;
    yArray.parray = Values(ys);
    ASSERT_OK(late.PutPropertyByName(L"SetXAxisValues", &xArray));
    ASSERT_OK(late.PutPropertyByName(L"SetYAxisValues", &yArray));
    xArray.Clear();  // the host's arrays go: the control keeps copies
    yArray.Clear();
    CComVariant title;
    ASSERT_OK(late.GetPropertyByName(L"title", &title));
    EXPECT_STREQ(title.bstrVal, L"Sensor response");
    ASSERT_OK(late.InvokeN(L"DrawChart", {}));

    const auto& state = waveObject->StateForTesting();
    EXPECT_DOUBLE_EQ(state.dataMin, 0);
    EXPECT_DOUBLE_EQ(state.dataMax, 20);
    EXPECT_EQ(state.xFullMin, state.xFullMax);
    CComPtr<IPictureDisp> picture;
    ASSERT_OK(viewer->get_viewerPicture(&picture));
    ASSERT_TRUE(picture);
    CComPtr<IPicture> shown;
    ASSERT_OK(picture->QueryInterface(IID_IPicture, reinterpret_cast<void**>(&shown)));
    const auto image = gdi::PictureSurface(shown);
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "waveform-control", 8, 200));

    // Zoom in: the first drawing lets the chart choose both ranges and keeps them as the full ones.
    Click(L"zoomIn");
    ASSERT_OK(wave->DrawChart());
    EXPECT_LT(state.xFullMin, state.xFullMax);
    EXPECT_LE(state.xFullMin, 0);
    EXPECT_GE(state.xFullMax, 200);
    // Zoom out: a drawing marks it; back at the top, the next drawing returns to mode 0.
    Click(L"ZoomOut");
    ASSERT_OK(viewer->put_viewPortTop(0.1));
    ASSERT_OK(wave->DrawChart());
    EXPECT_TRUE(state.zoomedOut);
    ASSERT_OK(viewer->put_viewPortTop(0));
    ASSERT_OK(wave->DrawChart());
    EXPECT_EQ(State().mode, 0);
    ASSERT_OK(wave->DrawChart());
    EXPECT_FALSE(state.zoomedOut);
    EXPECT_FALSE(Logged(L"Error on"));
}

// ---- The dynamic gauge.

TEST_F(TrendSurfaceControls, DynamicGaugeViewerIs148PixelsHigh)
{
    Host(L"DTMControlsWrenR1.DTMDynamicGuageControl", RECT{0, 0, 300, 200});
    CComPtr<_DTMDynamicGuageControl> gauge;
    ASSERT_OK(control->QueryInterface(IID__DTMDynamicGuageControl, reinterpret_cast<void**>(&gauge)));
    auto* object = static_cast<DTMDynamicGuageControl*>(gauge.p);
    ActiveXConstituent* chartViewer = object->ViewerForTesting();
    EXPECT_EQ(PixelsFromTwips(chartViewer->Height()), 148);
    EXPECT_EQ(PixelsFromTwips(chartViewer->Width()), 200);
    EXPECT_EQ(PixelsFromTwips(chartViewer->Top()), 19);
}

}  // namespace
}  // namespace wren::test
