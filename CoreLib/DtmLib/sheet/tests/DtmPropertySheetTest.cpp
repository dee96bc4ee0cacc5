/*
 * Exercises the property sheet on a real window: which pages a use case gets, when the apply
 * buttons enable, what is written, published and scrolled, and how the pages are torn down. A test
 * calls Build for pages without a window or Open for a sheet on the parent, acts on it by
 * messages, direct calls or test controls, and then checks the fakes. pageGui records the pages'
 * requests in reads and writes, gui carries the operation flags, and dtm holds the application
 * data. Answers arrive only when messages are handled, so checks that depend on them follow a
 * Settle.
 */
#include "SheetTestSupport.h"

#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/page/DtmPropertyPage.h"
#include "platform/tests/GoldenImage.h"
#include "platform/windows/UserInput.h"
#include "platform/windows/WindowImage.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MainApartment.h"

#include <gmock/gmock.h>

// ActiveX controls hosted through ATL need a single-threaded apartment on the thread that creates
// them and pumps their messages.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

using namespace wren::test;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;
using wren::PumpPendingMessages;
using wren::RenderWindow;

namespace {

class Sheet : public SheetFixture {};

// ---- Which pages a use case gets

struct PageSetCase {
    const char* name;
    const wchar_t* useCase;
    // Changes the conditions before a second Initialize; null means the result of the plain Build
    // is checked.
    std::function<void(Sheet&)> arrange;
    std::vector<std::wstring> titles;
    // An empty list demands that no error was logged. Otherwise each entry must be among the
    // errors, and further ones are tolerated.
    std::vector<std::string> errors;  // logged at error level
};

// Initialize alone decides the page set, so no case creates a window. A case with an arrangement
// runs Initialize again on a sheet whose first pages were taken out, because Build already calls
// it under normal conditions.
TEST_F(Sheet, BuildsThePagesOfTheUseCaseScreens)
{
    const std::vector<PageSetCase> cases = {
        {"all three screens, the second by its feature", L"Setup", nullptr, {L"Setup", L"Details", L"Message"}, {}},
        {"a feature answering 0 drops, an unbound one keeps, an unknown one drops",
         L"Gated",
         nullptr,
         {L"Details"},
         {"DtmPropertySheet::Initialize : featureDef is NULL for item = NoSuchFeature"}},
        {"no class or no page drops that screen; a missing screen ends the list",
         L"Broken",
         nullptr,
         {L"Setup", L"Message"},
         {" DtmPropertySheet::Initialize : pFactory is null",
          " DtmPropertySheet::Initialize : Screen Definition null"}},
        {"a failed application path drops the gated screen",
         L"Setup",
         [](Sheet& fixture) { fixture.dtm->Recorder().SetResult(L"IGenericDtm::GetAppPath", E_FAIL); },
         {L"Setup", L"Message"},
         {" DtmPropertySheet::Initialize : Getting AppPath Failed "}},
        {"a condition whose items could not be read leaves its screen out",
         L"Setup",
         [](Sheet& fixture) { fixture.gui.unreadConditionItems = {L"tag"}; },
         {L"Setup", L"Message"},
         {"DtmPropertySheet::Initialize : ShowDetails left out, tag could not be read"}},
        {"items of other conditions that could not be read do not matter",
         L"Setup",
         [](Sheet& fixture) { fixture.gui.unreadConditionItems = {L"message"}; },
         {L"Setup", L"Details", L"Message"},
         {}},
        {"no business object adds nothing",
         L"Setup",
         [](Sheet& fixture) { fixture.sheet->SetGenericDtm(nullptr); },
         {},
         {" DtmPropertySheet::Initialize : GenericDtm Null "}},
        {"a releasing sheet adds nothing", L"Setup", [](Sheet& fixture) { fixture.sheet->MarkReleasing(); }, {}, {}},
    };
    for (const PageSetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake and gui belong to the fixture and outlive each case's sheet, so a failure set
        // by an earlier case would otherwise leak into this one.
        dtm->Recorder().ClearResult(L"IGenericDtm::GetAppPath");
        gui.unreadConditionItems.clear();
        // Capturing starts before Build, because the cases without an arrangement are judged by
        // the errors of that first Initialize.
        LogCapture log(log4cxx::Level::getError());
        Build(c.useCase);
        if (c.arrange) {
            // Once more, with the arrangement in place.
            Release();
            sheet = std::make_unique<DtmLib::DtmPropertySheet>();
            Build(c.useCase);
            // Runs from the last page to the first so that the remaining indexes stay valid: with
            // three pages it removes 2, 1, 0. RemovePage only takes the page out of the sheet,
            // hence the delete.
            for (int index = sheet->GetPageCount() - 1; index >= 0; --index) {
                CPropertyPage* page = sheet->GetPage(index);
                sheet->RemovePage(index);
                delete page;
            }
            // Must come after Build, which sets the business object itself and would undo the case
            // that replaces it with null.
            c.arrange(*this);
            // Drops the errors of the two earlier Initialize runs, leaving those of the arranged
            // one.
            log.Clear();
            sheet->Initialize();
        }
        // Compares the whole list in page order, so an extra, missing or misplaced page fails.
        EXPECT_THAT(PageTitles(), ElementsAreArray(c.titles));
        for (const std::string& error : c.errors) EXPECT_THAT(log.Errors(), Contains(error));
        if (c.errors.empty()) {
            EXPECT_THAT(log.Errors(), IsEmpty());
        }
        Release();
    }
}

// Screens are looked up by screen name, not by tab title: the page titled Details answers to
// DetailsScreen. The first half needs no window; the timers are checked on an opened sheet, after
// the first reads have been answered.
TEST_F(Sheet, HandsEachPageItsScreenAndSubscription)
{
    Build(L"Setup");
    ASSERT_EQ(sheet->GetPageCount(), 3);
    EXPECT_EQ(sheet->ScreenPage(0)->GetScreenDefinition()->GetName(), L"SetupScreen");
    EXPECT_EQ(sheet->ScreenPage(2)->GetScreenDefinition()->GetName(), L"MessageScreen");
    EXPECT_TRUE(sheet->HasPage(L"DetailsScreen"));
    EXPECT_FALSE(sheet->HasPage(L"NoClassScreen"));
    Release();
    Open(L"Setup");
    // The first screen subscribes: its page started a timer after its first read.
    EXPECT_NE(sheet->ScreenPage(0)->SubscriptionTimerIdForTesting(), 0u);
    EXPECT_EQ(sheet->ScreenPage(2)->SubscriptionTimerIdForTesting(), 0u);
}

// ---- The button row

struct ButtonCase {
    const wchar_t* useCase;
    bool applyAll;      // the button exists
    bool applyEnabled;  // once the first page holds an edit
    // Also tells the kinds of use case apart: with Cancel the Apply button must exist, with Close
    // it must not.
    const wchar_t* closeText;
    const wchar_t* edited;  // the control of the first page the user edits, or null
};

// Apply used to be enabled before any edit: pressing it wrote nothing.
TEST_F(Sheet, ButtonRowFollowsTheUseCaseFlagsAndApplyWaitsForAnEdit)
{
    const ButtonCase cases[] = {
        {L"Setup", true, true, L"Cancel", L"tag"},
        {L"Messages", false, true, L"Cancel", L"message"},  // applyAll="false"
        {L"ReadOnly", true, false, L"Cancel", L"tag"},      // apply other than "true"; applyAll missing counts as true
        {L"Overview", false, false, L"Close", nullptr},     // not a Tab use case: Close alone
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(wren::utf8::FromWide(c.useCase));
        Open(c.useCase);
        // The buttons are placed from the sheet's size at creation, before Open made it taller.
        // With a created corner at (400, 300), Close must span x 313 to 393 and y 310 to 340: 80
        // wide, 30 high, 7 in from the right and 10 below.
        const POINT corner{createdRect.right, createdRect.bottom + 10};

        const HWND close = Button(DtmLib::kCloseButtonId);
        ASSERT_NE(close, nullptr);
        wchar_t text[32] = {};
        ::GetWindowTextW(close, text, 32);
        EXPECT_STREQ(text, c.closeText);
        EXPECT_TRUE(::IsWindowEnabled(close));
        // GetWindowRect answers in screen coordinates; the rectangle is mapped as two points into
        // the sheet's client area, where the corner is expressed.
        RECT place{};
        ::GetWindowRect(close, &place);
        ::MapWindowPoints(nullptr, sheet->GetSafeHwnd(), reinterpret_cast<POINT*>(&place), 2);
        EXPECT_EQ(place.left, corner.x - 87);
        EXPECT_EQ(place.right, corner.x - 7);
        EXPECT_EQ(place.top, corner.y);
        EXPECT_EQ(place.bottom, corner.y + 30);

        const HWND applyAll = Button(DtmLib::kApplyAllButtonId);
        EXPECT_EQ(applyAll != nullptr, c.applyAll);
        const HWND apply = Button(DtmLib::kApplyButtonId);
        EXPECT_EQ(apply != nullptr, std::wstring(c.closeText) == L"Cancel");
        // Either handle may be null in use cases that lack the button, so each is tested before
        // use.
        for (const HWND button : {applyAll, apply}) {
            if (button != nullptr) {
                EXPECT_FALSE(::IsWindowEnabled(button)) << "before any edit";
            }
        }
        if (c.edited != nullptr) {
            Control(c.edited).TypeText(L"X");
            for (const HWND button : {applyAll, apply}) {
                if (button != nullptr) {
                    EXPECT_EQ(::IsWindowEnabled(button) != FALSE, c.applyEnabled) << "edited";
                }
            }
        }
        Release();
    }
}

// Apply is enabled while the active page holds an edit, Apply All while any page does.
TEST_F(Sheet, ApplyWritesTheActivePageAndApplyAllEveryPageWithAWindow)
{
    // Only pages 0 and 2 are ever activated, so page 1 has no window throughout. Edits are placed
    // on both visited pages to tell the active page's write from that of all pages.
    Open(L"Setup");
    const HWND applyAll = Button(DtmLib::kApplyAllButtonId);
    const HWND apply = Button(DtmLib::kApplyButtonId);
    // The page's window, and with it the message control, exists only after the page is first
    // activated.
    sheet->SetActivePage(2);
    pageGui.Settle();
    Control(L"message").TypeText(L"Hello");
    EXPECT_TRUE(::IsWindowEnabled(apply));
    sheet->SetActivePage(0);
    pageGui.Settle();
    EXPECT_FALSE(::IsWindowEnabled(apply)) << "the Setup page holds no edit yet";
    EXPECT_TRUE(::IsWindowEnabled(applyAll));
    Control(L"tag").TypeText(L"TT-1");
    EXPECT_TRUE(sheet->IsDirty());

    ::SendMessageW(sheet->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(DtmLib::kApplyButtonId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(apply));
    // A single write carrying tag shows that Apply left the edit on the inactive Message page
    // alone.
    ASSERT_EQ(pageGui.writes.size(), 1u);
    EXPECT_TRUE(pageGui.writes[0].Contains(L"tag"));
    EXPECT_TRUE(sheet->IsDirty());  // the message page still holds its edit
    EXPECT_EQ(sheet->IsParameterChanged(), 1);
    EXPECT_FALSE(::IsWindowEnabled(apply));
    EXPECT_TRUE(::IsWindowEnabled(applyAll));

    sheet->Notify(DtmLib::kNotifyApplyAll);
    // The total grows from 1 to 2, not 3: the tag edit was already written, so the Setup page has
    // nothing more to send.
    ASSERT_EQ(pageGui.writes.size(), 2u);
    EXPECT_TRUE(pageGui.writes[1].Contains(L"message"));
    EXPECT_FALSE(sheet->IsDirty());
    EXPECT_FALSE(::IsWindowEnabled(applyAll));
    // Both flags must be down again, or later commands would be refused as if an operation were
    // still running.
    EXPECT_FALSE(gui.operationInProgress);
    EXPECT_FALSE(gui.updateInProgress);
}

TEST_F(Sheet, CommandsDoNothingWhileAnOperationIsUnderWay)
{
    Open(L"Setup");
    Control(L"tag").TypeText(L"TT-1");
    // Stands for an operation begun elsewhere. The refused commands must leave the flag set, since
    // they did not begin that operation and must not end it.
    gui.operationInProgress = true;
    for (const int code : {DtmLib::kNotifyApplyAll, DtmLib::kNotifyRedraw}) sheet->Notify(code);
    sheet->OnButtonApply();
    EXPECT_THAT(pageGui.writes, IsEmpty());
    EXPECT_TRUE(gui.operationInProgress);
    EXPECT_FALSE(gui.updateInProgress);
    // The edit is still marked as unwritten, so a refused command loses nothing the user typed.
    EXPECT_TRUE(Control(L"tag").IsHot());
}

TEST_F(Sheet, OperationsSetTheUpdateFlagWhileTheyRun)
{
    Open(L"Setup");
    Control(L"tag").TypeText(L"TT-1");
    std::vector<std::pair<bool, bool>> seen;
    // The responder runs inside the write, the one moment at which both flags can be observed set;
    // after the command they are cleared again. It answers each value with status 0 so that the
    // write gets a complete result.
    pageGui.SetWriteResponder([&](const DtmLib::ItemValueCollection& values) {
        seen.emplace_back(gui.operationInProgress, gui.updateInProgress);
        DtmLib::ItemResultCollection results;
        for (const auto& value : values) results.Add(DtmLib::ItemResult(value.name, DtmLib::StatusCode{0}));
        return results;
    });
    sheet->OnButtonApplyAll();
    pageGui.Settle();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(true, true));
}

TEST_F(Sheet, NotificationsReachEveryPageWithAWindow)
{
    Open(L"Setup");
    // Activating page 1 creates its window; the reads that causes are discarded below, so the
    // counts cover the notifications alone.
    sheet->SetActivePage(1);
    pageGui.Settle();
    pageGui.reads.clear();

    sheet->Notify(DtmLib::kNotifyRefresh);  // pages 0 and 1 have windows, page 2 not
    pageGui.Settle();
    ASSERT_EQ(pageGui.reads.size(), 2u);
    EXPECT_THAT(pageGui.reads[0].requestId, ::testing::EndsWith(L"::SetupScreen"));
    EXPECT_THAT(pageGui.reads[1].requestId, ::testing::EndsWith(L"::DetailsScreen"));

    pageGui.reads.clear();
    // NotifyPage takes a non-const pointer, so the names are arrays rather than literals.
    wchar_t details[] = L"DetailsScreen";
    wchar_t message[] = L"MessageScreen";
    sheet->NotifyPage(0, details, 1);  // another mode: nothing
    sheet->NotifyPage(0, message, 0);  // no window yet: nothing
    sheet->NotifyPage(0, details, 0);
    pageGui.Settle();
    ASSERT_EQ(pageGui.reads.size(), 1u);
    EXPECT_THAT(pageGui.reads[0].requestId, ::testing::EndsWith(L"::DetailsScreen"));

    // A code outside those in NotifyCodes.h; the call merely has to return.
    sheet->Notify(4711);
    EXPECT_EQ(sheet->Notify(DtmLib::kNotifyRedraw), 0);
    EXPECT_FALSE(gui.updateInProgress);
}

TEST_F(Sheet, NotificationPublishesTheUnsavedEditsState)
{
    // Publishes and reads the value back as a VARIANT. A missing value fails the checks and counts
    // as VARIANT_FALSE instead of being dereferenced.
    const auto published = [this] {
        sheet->Notify(DtmLib::kNotifyPublishDirty);
        const auto value = dtm->ApplicationData(DtmLib::kCheckIsDirtyKey);
        EXPECT_TRUE(value.has_value());
        EXPECT_EQ(value ? value->vt : static_cast<VARTYPE>(VT_EMPTY), VT_BOOL);
        return value ? value->boolVal : VARIANT_FALSE;
    };
    // Publishing must work before the sheet has a window: the key is then present with false, not
    // absent.
    Build(L"Setup");  // no window yet
    EXPECT_EQ(published(), VARIANT_FALSE);
    Release();
    Open(L"Setup");
    EXPECT_EQ(published(), VARIANT_FALSE);
    Control(L"tag").TypeText(L"x");
    EXPECT_EQ(published(), VARIANT_TRUE);
}

TEST_F(Sheet, RefreshItemsRereadsOnlyBoundItems)
{
    Open(L"Setup");
    pageGui.reads.clear();
    // Three items are offered but the relation read must carry tag alone. The message item belongs
    // to a page that was never activated and so has no window.
    DtmLib::ItemCollection items;
    for (const wchar_t* name : {L"message", L"tag", L"polling_address"}) items.Add(DtmLib::Item(name));
    sheet->RefreshItems(items);
    pageGui.Settle();
    // The relation read, then the page's refresh that shows the value fetched again.
    ASSERT_EQ(pageGui.reads.size(), 2u);
    EXPECT_THAT(pageGui.reads[0].requestId, ::testing::StartsWith(L"REFRESHRELATION::"));
    EXPECT_THAT(pageGui.reads[0].items, ElementsAreArray({std::wstring(L"tag")}));
    EXPECT_THAT(pageGui.reads[1].requestId, ::testing::StartsWith(L"REFRESH::"));
}

TEST_F(Sheet, StoppedPagesStartNoFurtherReads)
{
    Open(L"Setup");
    // Visits page 1 and returns so that both pages have windows and finished their first reads.
    // Any read after the stop would then come from reactivation or from StartSubscription, which
    // are what must stay silent.
    sheet->SetActivePage(1);
    pageGui.Settle();
    sheet->SetActivePage(0);
    pageGui.Settle();
    sheet->StopSubscription();
    EXPECT_TRUE(sheet->ScreenPage(0)->SubscriptionStoppedForTesting());
    pageGui.reads.clear();
    sheet->SetActivePage(1);
    sheet->SetActivePage(0);
    sheet->ScreenPage(0)->StartSubscription();
    pageGui.Settle();
    EXPECT_THAT(pageGui.reads, IsEmpty());
    EXPECT_TRUE(sheet->ScreenPage(0)->SubscriptionStoppedForTesting());
}

// ---- The wheel scrolls the parent

TEST_F(Sheet, WheelPostsLineStepsToTheParent)
{
    struct WheelCase {
        short delta;
        int range;
        // The answer to WM_MOUSEWHEEL: TRUE when the sheet used the wheel for the parent, FALSE
        // when the parent has nothing to scroll.
        BOOL handled;
        std::vector<WPARAM> posted;
    };
    // One step is expected for each 120 of delta, and at least one: 240 gives 2 up, -720 gives 6
    // down, and -60 still gives 1 down. A delta of 0 counts as down.
    const WheelCase cases[] = {
        {240, 100, TRUE, {SB_LINEUP, SB_LINEUP}},
        {-60, 100, TRUE, {SB_LINEDOWN}},
        {0, 100, TRUE, {SB_LINEDOWN}},
        {-720, 100, TRUE, {SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}},
        {240, 0, FALSE, {}},  // the parent does not scroll
    };
    Open(L"Setup");
    std::vector<WPARAM> posted;
    // Records the scroll codes that reach the parent and swallows the message. Other windows and
    // messages return false and keep their normal handling.
    windowClass.SetHandler([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (hwnd != parent || message != WM_VSCROLL) return false;
        posted.push_back(wParam);
        *result = 0;
        return true;
    });
    for (const WheelCase& c : cases) {
        SCOPED_TRACE(c.delta);
        ::SetScrollRange(parent, SB_VERT, 0, c.range, FALSE);
        posted.clear();
        // The delta travels in the high word of wParam, and the sheet's answer comes back at once.
        const LRESULT handled = ::SendMessageW(sheet->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, c.delta), 0);
        // The scroll steps are posted rather than sent, so they are recorded only when the queue
        // is pumped.
        PumpPendingMessages();
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(posted, c.posted);
    }
    // The handler refers to the local list of this test, while the parent window lives on until
    // the fixture ends; it must be removed before the list goes out of scope.
    windowClass.SetHandler(nullptr);
}

// ---- Closing and release

TEST_F(Sheet, CloseButtonAsksTheGuiObjectUntilTheSheetIsReleased)
{
    Open(L"Setup");
    ::SendMessageW(sheet->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(DtmLib::kCloseButtonId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Button(DtmLib::kCloseButtonId)));
    // The click asks the GUI object to close but does not destroy the sheet, so the same window
    // can take the second click, which must leave the count at 1.
    EXPECT_EQ(gui.closes, 1);
    EXPECT_TRUE(sheet->PrepareToRelease());
    ::SendMessageW(sheet->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(DtmLib::kCloseButtonId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Button(DtmLib::kCloseButtonId)));
    EXPECT_EQ(gui.closes, 1);
}

TEST_F(Sheet, ReleasedPagesIgnoreLateResultsAndAreDeletedActivePageLast)
{
    Open(L"Setup");
    // With page 1 active, the others go from last to first and the active one follows: 2, 0, 1,
    // which is Message, Setup, Details.
    sheet->SetActivePage(1);
    pageGui.Settle();
    // The list is shared by the whole test process and may hold titles from earlier tests.
    SheetDestroyed().clear();
    sheet->PrepareToRelease();
    // Page 2 never had a window and must be marked as closing as well.
    for (int index = 0; index < sheet->GetPageCount(); ++index) {
        EXPECT_TRUE(sheet->ScreenPage(index)->IsClosingWindow()) << index;
    }
    sheet->Destroy();
    EXPECT_EQ(sheet->GetPageCount(), 0);
    EXPECT_THAT(SheetDestroyed(),
                ElementsAreArray({std::wstring(L"Message"), std::wstring(L"Setup"), std::wstring(L"Details")}));
    // Destroy has already run here; with the pointer empty, the fixture's Release returns at once
    // instead of destroying the sheet a second time.
    sheet.reset();
}

TEST_F(Sheet, WaitCursorWhilePagesInitialise)
{
    Open(L"Setup");
    const POINT inside{20, 100};
    // The value is kept as given, not reduced to 0 or 1, and is passed on to the tab row, which
    // refuses page changes by it.
    EXPECT_EQ(sheet->SetBusy(5), 5);
    EXPECT_EQ(sheet->IsBusy(), 5);
    EXPECT_EQ(sheet->TabControl().busy, 5);
    wren::UserInput::MoveTo(sheet->GetSafeHwnd(), inside);
    EXPECT_EQ(wren::CursorName(::GetCursor()), L"IDC_WAIT");
    sheet->SetBusy(0);
    // One pixel away from the first point, so that the pointer really moves and the cursor is
    // chosen anew.
    wren::UserInput::MoveTo(sheet->GetSafeHwnd(), POINT{21, 101});
    EXPECT_NE(wren::CursorName(::GetCursor()), L"IDC_WAIT");
}

// ---- Tab colours

TEST_F(Sheet, TabOfAPageWithUnwrittenEditsTurnsYellowUntilApplied)
{
    // Fixed device values make the page's content the same on each run, as the image comparison
    // needs.
    pageGui.Values()[L"tag"] = CComVariant(L"TT-0");
    pageGui.Values()[L"descriptor"] = CComVariant(L"Boiler inlet");
    Open(L"Setup");
    EXPECT_THAT(TabTexts(),
                ElementsAreArray({std::wstring(L"Setup"), std::wstring(L"Details"), std::wstring(L"Message")}));
    // Repaints the sheet and its children at once, so that the image does not depend on paint
    // messages still waiting in the queue.
    const auto render = [this] {
        ::RedrawWindow(sheet->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        return RenderWindow(parent, true);
    };
    auto image = render();
    ASSERT_TRUE(image);
    EXPECT_TRUE(MatchesGolden(*image, "sheet-first-page", 8, 40));

    Control(L"tag").TypeText(L"TT-1");
    image = render();
    EXPECT_TRUE(MatchesGolden(*image, "sheet-edited-tab", 8, 40));
    // Set before Apply so that reading back after the write fetches TT-1; otherwise the page would
    // return to TT-0.
    pageGui.Values()[L"tag"] = CComVariant(L"TT-1");  // the device takes the value

    ::SendMessageW(sheet->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(DtmLib::kApplyButtonId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(Button(DtmLib::kApplyButtonId)));
    pageGui.Settle();
    // The page shows the value the device holds now, no longer as an edit.
    image = render();
    EXPECT_TRUE(MatchesGolden(*image, "sheet-applied", 8, 40));
}

}  // namespace
