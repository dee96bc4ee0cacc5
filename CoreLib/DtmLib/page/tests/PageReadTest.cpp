// Reading: request ids and tags, read responses, post-processors and actions in order, closing in
// the middle of a response, charts, the subscription cycle, timer ids and the scroll range.

#include "PageTestSupport.h"

#include "platform/threading/Clock.h"
#include "testsupport/BoTestSupport.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace wren::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

class PageRead : public PageFixture {};

DtmLib::ItemCollection Items(std::initializer_list<const wchar_t*> names)
{
    DtmLib::ItemCollection items;
    for (const wchar_t* name : names) items.Add(DtmLib::Item(name));
    return items;
}

TEST_F(PageRead, FirstActivationReadsEveryItemUnderARefreshId)
{
    OpenPage();
    ASSERT_EQ(gui.reads.size(), 1u);
    EXPECT_THAT(gui.reads[0].requestId, StartsWith(L"REFRESH::"));
    EXPECT_THAT(gui.reads[0].requestId, ::testing::EndsWith(L"::TestScreen"));
    EXPECT_EQ(gui.reads[0].priority, 0);
    EXPECT_EQ(gui.reads[0].items.size(),
              page->ReadItemsForTesting().size() + page->SubscriptionItemsForTesting().size());
    EXPECT_EQ(gui.busy.back(), false);
    EXPECT_THAT(gui.initializing, ElementsAre(true, false));
}

TEST_F(PageRead, RequestTagsDecideWhatACompletionDoes)
{
    OpenPage(kSmallPageTemplate);
    struct Row {
        const wchar_t* tag;
        const wchar_t* idStart;
        bool custom;
        bool shown;
        bool followedByRefresh;
    };
    const Row rows[] = {
        {L"REFRESH", L"REFRESH::", false, true, false},
        // not shown itself: the page reads all its items again and shows those
        {L"REFRESHRELATION", L"REFRESHRELATION::", true, false, true},
        {L"MYTAG", L"MYTAG::", true, true, false},
        {L"   ", L"", true, true, false},  // a blank tag gives an id without tag
    };
    gui.Values()[L"tag"] = CComVariant(L"first");
    for (const Row& row : rows) {
        SCOPED_TRACE(utf8::FromWide(row.tag));
        page->customResponses.clear();
        const int shownBefore = page->preProcessed;
        const std::size_t readsBefore = gui.reads.size();
        auto items = Items({L"tag"});
        page->AsyncReadItems(row.tag, items);
        gui.Settle();
        ASSERT_EQ(gui.reads.size(), readsBefore + (row.followedByRefresh ? 2u : 1u));
        EXPECT_THAT(gui.reads[readsBefore].requestId, StartsWith(row.idStart));
        EXPECT_EQ(page->customResponses.size(), row.custom ? 1u : 0u);
        EXPECT_EQ(page->preProcessed - shownBefore, (row.shown || row.followedByRefresh) ? 1 : 0);
        if (row.followedByRefresh) {
            EXPECT_THAT(gui.reads.back().requestId, StartsWith(L"REFRESH::"));
            EXPECT_EQ(gui.reads.back().items.size(),
                      page->ReadItemsForTesting().size() + page->SubscriptionItemsForTesting().size());
        }
    }
    // A blank tag: GUID and screen only.
    EXPECT_EQ(std::count(gui.reads.back().requestId.begin(), gui.reads.back().requestId.end(), L':'), 2);
    // An empty collection reads nothing.
    const std::size_t reads = gui.reads.size();
    DtmLib::ItemCollection none;
    page->AsyncReadItems(L"MYTAG", none);
    EXPECT_EQ(gui.reads.size(), reads);
}

TEST_F(PageRead, PageWithoutScreenReadsUnderIdsWithoutScreenPart)
{
    OpenPage(kSmallPageTemplate, L"");
    EXPECT_EQ(std::count(gui.reads[0].requestId.begin(), gui.reads[0].requestId.end(), L':'), 2);
}

// A failed read left the control as it was ("not loaded", or the last value with the normal state
// after an earlier read), so a value the device did not give looked like one it did.
TEST_F(PageRead, FailedItemsKeepTheirValueAndShowTheReadErrorWarningsShown)
{
    gui.SetReadResponder([](const DtmLib::ItemCollection& items) {
        DtmLib::ItemValueResultCollection results;
        for (const DtmLib::Item& item : items) {
            if (item.name == L"device_temperature") {
                results.Add(DtmLib::ItemValueResult(item.name, CComVariant(99.0f), DtmLib::StatusCode(0x80000002u)));
            } else if (item.name == L"tag") {
                results.Add(
                    DtmLib::ItemValueResult(item.name, CComVariant(L"warned"), DtmLib::StatusCode(0x04000000u)));
            }
        }
        return results;
    });
    OpenPage(kSmallPageTemplate);
    EXPECT_EQ(Control(L"device_temperature").Mode(), kStatusModeReadError);
    EXPECT_THAT(CallsOf(L"device_temperature", L"IDTMDataControl::SetMode").back().args,
                ElementsAre(L"101", StartsWith(L"Read Error")));
    EXPECT_TRUE(CallsOf(L"device_temperature", L"IDTMDataControl::SetDeviceValue").empty());
    EXPECT_THAT(ModuleCalls(), ::testing::Not(Contains("ActionA")));  // no post-read action for a failure
    EXPECT_EQ(Control(L"tag").Mode(), 100);
    EXPECT_EQ(std::wstring(Control(L"tag").Value().bstrVal), L"warned");
}

TEST_F(PageRead, PostProcessorsRunBeforeValuesAndPostReadActionsAfterEachValue)
{
    gui.Values() = {{L"device_temperature", CComVariant(20.0f)}, {L"tag", CComVariant(L"t")}};
    OpenPage(kSmallPageTemplate);
    ModuleCalls().clear();
    TestRecordingPostProcessor::Runs().clear();
    LogCapture log(log4cxx::Level::getError());
    page->RefreshDataAsync();
    gui.Settle();
    // An entry without a module is a class: no function is looked up for it.
    EXPECT_THAT(log.Messages(), ::testing::Not(Contains(HasSubstr("GetFunction"))));
    // Gates and functions in configuration order; the undefined feature and the class that no
    // GUI object registered are passed over; the post-read action follows each value of its item
    // (read once for the page and once for its subscription).
    EXPECT_THAT(ModuleCalls(),
                ElementsAre("FeatureCalling:FeatureCalling", "PostProcessorFunction:7", "PostProcessorFunction:7",
                            "FeatureOff:FeatureUnitsOff", "ActionA", "ActionA"));
    ASSERT_EQ(TestRecordingPostProcessor::Runs().size(), 1u);
    EXPECT_EQ(TestRecordingPostProcessor::Runs()[0].first, 7u);  // every item read, failed ones too
    EXPECT_EQ(TestRecordingPostProcessor::Runs()[0].second, static_cast<DtmLib::DtmUIBase*>(page.get()));
}

// A post-processor whose Execute throws (as an item's integer accessor does on a text).
class ThrowingPostProcessor : public DtmLib::DtmPostProcessorBase {
    DECLARE_DYNCREATE(ThrowingPostProcessor)
public:
    ThrowingPostProcessor() { ++Alive(); }
    ~ThrowingPostProcessor() override { --Alive(); }
    void Execute() override { throw std::runtime_error("Not an Integer value"); }
    static int& Alive()
    {
        static int alive = 0;
        return alive;
    }
};
IMPLEMENT_DYNCREATE(ThrowingPostProcessor, DtmLib::DtmPostProcessorBase)

TEST_F(PageRead, ThrowingPostProcessorIsDeletedLoggedAndTheLaterOnesAndTheControlsStillServed)
{
    gui.Values() = {{L"device_temperature", CComVariant(20.0f)}, {L"tag", CComVariant(L"t")}};
    gui.registry.RegisterPostProcessor(L"TestRecordingPostProcessor", RUNTIME_CLASS(ThrowingPostProcessor));
    OpenPage(kSmallPageTemplate);
    ModuleCalls().clear();
    gui.Values()[L"tag"] = CComVariant(L"u");
    LogCapture log(log4cxx::Level::getError());
    page->RefreshDataAsync();
    gui.Settle();
    EXPECT_EQ(ThrowingPostProcessor::Alive(), 0);
    EXPECT_THAT(log.Messages(),
                Contains("DtmUIBase::ApplyPostProcessors : TestRecordingPostProcessor failed: Not an Integer value"));
    // The function listed after it ran, and the values reached their controls.
    EXPECT_THAT(ModuleCalls(),
                ElementsAre("FeatureCalling:FeatureCalling", "PostProcessorFunction:7", "PostProcessorFunction:7",
                            "FeatureOff:FeatureUnitsOff", "ActionA", "ActionA"));
    EXPECT_EQ(std::wstring(Control(L"tag").Value().bstrVal), L"u");
    EXPECT_EQ(gui.busy.back(), false);
}

TEST_F(PageRead, ClosingInTheMiddleOfAResponseShowsNothingMoreAndClearsTheBusyFlag)
{
    gui.Values() = {{L"device_temperature", CComVariant(20.0f)}, {L"tag", CComVariant(L"t")}};
    gui.onCacheWrite = [this] { page->SetClosingWindow(); };  // inside the first gate's condition
    OpenPage(kSmallPageTemplate);
    EXPECT_EQ(ModuleCalls().back(), "FeatureCalling:FeatureCalling");
    EXPECT_TRUE(TestRecordingPostProcessor::Runs().empty());
    EXPECT_TRUE(CallsOf(L"tag", L"IDTMDataControl::SetDeviceValue").empty());
    EXPECT_EQ(gui.busy.back(), false);
    // A closing page starts no read.
    const std::size_t reads = gui.reads.size();
    auto items = Items({L"tag"});
    page->AsyncReadItems(L"MYTAG", items);
    page->RefreshDataAsync();
    EXPECT_EQ(gui.reads.size(), reads);
}

TEST_F(PageRead, EmptyResponseStillSetsEnumerationsFeedsChartsAndRedraws)
{
    gui.SetReadResponder([](const DtmLib::ItemCollection&) { return DtmLib::ItemValueResultCollection(); });
    LogCapture log(log4cxx::Level::getError());
    OpenPage();
    EXPECT_THAT(log.Messages(), Contains("DtmUIBase::ProcessReadResponse : Value Collection is 0"));
    EXPECT_THAT(log.Messages(), Contains("DtmUIBase::ApplyPostProcessors : valueResultCollection Null"));
    EXPECT_NE(Control(L"units").EnumDataDef(), nullptr);
    EXPECT_THAT(CallsOf(L"TestTrend", L"put_XLabel").back().args, ElementsAre(L"Time"));
    EXPECT_THAT(CallsOf(L"TestTrend", L"IDtmTrendControl::put_ItemValue").back().args, ElementsAre(L""));
    EXPECT_EQ(Control(L"TestWave").Recorder().Count(L"IDtmWaveFormControl::DrawChart"), 1u);
}

TEST_F(PageRead, ChartsGetLabelsValuesAndWaveFormPoints)
{
    gui.Values() = {{L"device_temperature", CComVariant(20.5f)}, {L"units", CComVariant(32)},
                    {L"upper_range", CComVariant(100.0f)},       {L"limit_high", CComVariant(90.0f)},
                    {L"limit_low", CComVariant(-10.0f)},         {L"unit_label_item", CComVariant(L"mbar")}};
    OpenPage();
    TestDtmControl& trend = Control(L"TestTrend");
    EXPECT_THAT(CallsOf(L"TestTrend", L"put_YLabel").back().args, ElementsAre(L"degC"));  // enumeration label of 32
    EXPECT_THAT(CallsOf(L"TestTrend", L"IDtmTrendControl::put_ItemValue").back().args, ElementsAre(L"20.5"));
    EXPECT_THAT(CallsOf(L"TestTrend", L"IDtmTrendControl::put_RangeHighValue").back().args, ElementsAre(L"100"));
    EXPECT_THAT(CallsOf(L"TestTrend", L"IDtmTrendControl::put_LimitLowValue").back().args, ElementsAre(L"-10"));
    EXPECT_EQ(trend.Recorder().Count(L"IDtmTrendControl::put_AlertHighValue"), 0u);  // no alert source
    EXPECT_THAT(CallsOf(L"TestWave", L"put_XLabel").back().args, ElementsAre(L"Samples degC"));
    EXPECT_THAT(CallsOf(L"TestWave", L"put_YLabel").back().args, ElementsAre(L"Level mbar"));
    EXPECT_THAT(CallsOf(L"TestWave", L"IDtmWaveFormControl::put_SetXUpperValue").back().args, ElementsAre(L"10"));
    EXPECT_THAT(CallsOf(L"TestWave", L"IDtmWaveFormControl::put_SetXAxisValues").back().args,
                ElementsAre(L"(5 elements)"));
    // The gauge gets its items formatted.
    EXPECT_THAT(CallsOf(L"TestGauge", L"IDtmDataSubscriptionControl::UpdateSubscriptionValues"),
                Contains(::testing::Field(&RecordedCall::args, ElementsAre(L"device_temperature", L"20.50"))));
    EXPECT_EQ(page->ScreenSubscriptionValuesForTesting().size(), 2u);
}

TEST_F(PageRead, SynchronousReadOfAnItemWithoutResultFails)
{
    gui.Values() = {{L"tag", CComVariant(L"x")}};
    gui.SetReadResponder([](const DtmLib::ItemCollection&) { return DtmLib::ItemValueResultCollection(); });
    OpenPage(kSmallPageTemplate);
    DtmLib::ItemValueResult result(L"tag", CComVariant(1), DtmLib::kStatusSuccess);
    EXPECT_EQ(page->ReadItem(std::wstring(L"tag"), result).GetCode(), 0u);
    EXPECT_EQ(result.GetStatus().GetCode(), 0x80000000u);
    EXPECT_EQ(gui.reads.back().priority, 2);
}

TEST_F(PageRead, SubscriptionReadsOneIntervalAfterEachResponseOnTheManualClock)
{
    ManualClockForTesting clock;
    OpenPage();
    ASSERT_EQ(gui.reads.size(), 1u);
    EXPECT_FALSE(page->SubscriptionStoppedForTesting());  // restarted by the response
    for (int tick = 1; tick <= 3; ++tick) {
        clock.Advance(999);
        gui.Settle();
        EXPECT_EQ(gui.reads.size(), static_cast<std::size_t>(tick));
        clock.Advance(1);
        ASSERT_TRUE(PumpUntil([&] { return gui.reads.size() == static_cast<std::size_t>(tick + 1); }));
        EXPECT_THAT(gui.reads.back().requestId, StartsWith(L"REFRESH::"));
        EXPECT_EQ(gui.reads.back().items.size(), page->SubscriptionItemsForTesting().size());
        gui.Settle();
        EXPECT_FALSE(page->SubscriptionStoppedForTesting());
    }
    // Leaving the page stops the timer; no read follows.
    EXPECT_TRUE(page->OnKillActive());
    EXPECT_TRUE(page->SubscriptionStoppedForTesting());
    clock.Advance(5000);
    gui.Settle();
    EXPECT_EQ(gui.reads.size(), 4u);
}

TEST_F(PageRead, ClosingPageIgnoresTimerAndCompletions)
{
    ManualClockForTesting clock;
    OpenPage(kSmallPageTemplate);
    const std::size_t reads = gui.reads.size();
    page->SetClosingWindow();
    LogCapture log(log4cxx::Level::getError());
    clock.Advance(1000);
    gui.Settle();
    EXPECT_EQ(gui.reads.size(), reads);  // the tick reads nothing
    DtmLib::ItemValueResultCollection results;
    std::wstring id = L"REFRESH::x";
    page->ReadCallbackFunc(results, id, DtmLib::kStatusSuccess);
    EXPECT_THAT(log.Messages(), Contains("_ClosingWindow DtmUIBase::ReadCallbackFunc returning"));
    // A relation read that completes while the page closes asks for no refresh.
    std::wstring relation = L"REFRESHRELATION::x";
    page->ReadCallbackFunc(results, relation, DtmLib::kStatusSuccess);
    gui.Settle();
    EXPECT_EQ(gui.reads.size(), reads);
}

TEST_F(PageRead, RelationReadShowsTheRefetchedValueWithoutWaitingForTheTimer)
{
    // The periodic read never comes (the clock stands still): the value the relation read made
    // the business object fetch again reaches the control through the page's refresh.
    ManualClockForTesting clock;
    gui.Values()[L"tag"] = CComVariant(L"old");
    OpenPage(kSmallPageTemplate);
    ASSERT_EQ(std::wstring(Control(L"tag").Value().bstrVal), L"old");
    gui.Values()[L"tag"] = CComVariant(L"new");
    auto items = Items({L"tag"});
    page->AsyncReadItems(DtmLib::kRefreshRelationTag, items);
    gui.Settle();
    EXPECT_EQ(std::wstring(Control(L"tag").Value().bstrVal), L"new");
}

TEST(PageTimerIds, IdsComeFromACounterOfTheWindowAndStayDistinct)
{
    // Ids taken from registered message names run out after 16,384 names; a counter does not.
    HWND first = CreateWindowExW(0, L"Static", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND second = CreateWindowExW(0, L"Static", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    std::set<UINT_PTR> ids;
    for (int i = 0; i < 20000; ++i) ids.insert(DtmLib::NextWindowTimerId(first));
    EXPECT_EQ(ids.size(), 20000u);
    EXPECT_EQ(ids.count(0), 0u);
    EXPECT_EQ(DtmLib::NextWindowTimerId(second), DtmLib::kFirstPageTimerId);
    EXPECT_EQ(DtmLib::NextWindowTimerId(nullptr), 0u);
    DestroyWindow(first);
    DestroyWindow(second);
}

// A height in dialog units of the page, in pixels.
int PagePixels(HWND page, int dialogUnits)
{
    RECT rect{0, 0, 0, dialogUnits};
    MapDialogRect(page, &rect);
    return static_cast<int>(rect.bottom);
}

// The bottom of a control in the page's client coordinates.
int ControlBottom(HWND page, int id)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(page, id), &rect);
    MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rect), 2);
    return static_cast<int>(rect.bottom);
}

TEST_F(PageRead, ScrollRangeCoversTheHiddenContentOnce)
{
    // Heights in dialog units; the visible height is 361; one unit scrolls 5 pixels.
    for (const unsigned short height : {361, 700, 1600}) {
        SCOPED_TRACE(height);
        pageHeight = height;
        OpenPage(kSmallPageTemplate);
        const HWND window = page->GetSafeHwnd();
        const int hidden = PagePixels(window, height) - PagePixels(window, DtmLib::kDefaultPageHeight);
        const int max = (hidden + DtmLib::kScrollUnitPixels - 1) / DtmLib::kScrollUnitPixels;
        EXPECT_EQ(page->ScrollMaxForTesting(), max);
        if (max > 0) {
            int low = -1, high = -1;
            GetScrollRange(window, SB_VERT, &low, &high);
            EXPECT_EQ(high, max);
            page->OnVScroll(SB_BOTTOM, 0, nullptr);
            EXPECT_EQ(page->ScrollPosForTesting(), max);
            EXPECT_EQ(GetScrollPos(window, SB_VERT), max);
            page->OnVScroll(SB_PAGEUP, 0, nullptr);
            EXPECT_EQ(page->ScrollPosForTesting(), std::max(0, max - page->ScrollPage()));
            page->OnVScroll(SB_LINEDOWN, 0, nullptr);
            page->ScrollToTop();
            EXPECT_EQ(page->ScrollPosForTesting(), 0);
        }
        ClosePage();
    }
}

// The heights are dialog units, as the template's: taken as pixels, the range stopped hundreds of
// pixels above the lowest control of a tall page. Scrolled to the bottom, the lowest control ends
// within the last scroll unit above the visible height; scrolled back, it is where it was.
TEST_F(PageRead, ScrollRangeReachesTheLowestControlOfATallPage)
{
    pageHeight = 700;
    OpenPage(kTallPageTemplate);
    const HWND window = page->GetSafeHwnd();
    const int visible = PagePixels(window, DtmLib::kDefaultPageHeight);
    const int unscrolled = ControlBottom(window, kTallPageLowest);
    EXPECT_EQ(unscrolled, PagePixels(window, pageHeight));
    page->OnVScroll(SB_BOTTOM, 0, nullptr);
    const int bottom = ControlBottom(window, kTallPageLowest);
    EXPECT_LE(bottom, visible);
    EXPECT_GT(bottom, visible - DtmLib::kScrollUnitPixels);
    page->OnVScroll(SB_TOP, 0, nullptr);
    EXPECT_EQ(ControlBottom(window, kTallPageLowest), unscrolled);
    ClosePage();
}

// The range was set once for the template's size: a page made taller to show all of it (a frame's
// whole-page image) kept its scroll bar. Taller than its template and its content, it shows no
// bar and its content from the top; back at its size, the range it had comes back.
TEST_F(PageRead, PageMadeTallerThanItsContentDropsItsScrollBarUntilItShrinks)
{
    pageHeight = 700;
    OpenPage(kTallPageTemplate);
    const HWND window = page->GetSafeHwnd();
    const int max = page->ScrollMaxForTesting();
    ASSERT_GT(max, 0);
    const int unscrolled = ControlBottom(window, kTallPageLowest);
    page->OnVScroll(SB_PAGEDOWN, 0, nullptr);
    RECT place{};
    GetWindowRect(window, &place);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    struct Step {
        int grow;  // pixels added to the page's height
        int max;   // the range then
    };
    // The template is as tall as the content: one pixel more drops the range, its own size keeps it.
    ASSERT_EQ(height, PagePixels(window, pageHeight));
    const Step steps[] = {{1, 0}, {0, max}, {300, 0}, {-1, max}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.grow);
        SetWindowPos(window, nullptr, 0, 0, width, height + step.grow, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(page->ScrollMaxForTesting(), step.max);
        int low = -1, high = -1;
        GetScrollRange(window, SB_VERT, &low, &high);
        EXPECT_EQ(high, step.max);
        EXPECT_EQ((GetWindowLongW(window, GWL_STYLE) & WS_VSCROLL) != 0, step.max > 0);
        EXPECT_EQ(page->ScrollPosForTesting(), 0);
        EXPECT_EQ(ControlBottom(window, kTallPageLowest), unscrolled);
    }
    ClosePage();
}

}  // namespace
}  // namespace wren::test
