// The burst message view methods (functions 950, 970, 990) over the method bench: the message by
// method, the values handed to the storing page, the write order by burst command, and the
// device's answers to each write step.
#include "device/methods/burst/BroadcastDetails.h"
#include "device/methods/burst/BurstMessageView.h"
#include "device/methods/burst/BurstNames.h"
#include "device/methods/burst/BurstWrites.h"
#include "device/methods/tests/MethodFixture.h"

#include "testsupport/HResultChecks.h"

#include "DtmLib/page/PostProcessorRegistry.h"

#include <gmock/gmock.h>

#include <array>

namespace wren::test {
namespace burst_message_method {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The device answers these tests script. Those that start with 0x8 have the top bit set, while
// kWarning and kConflict do not. That bit alone does not settle the outcome: kWarning on the first
// read ends the method on the abort page, yet kConflict on a write goes on to the success page.
// kRc6 and kBusy are the two answers that make the method repeat a write.
constexpr std::uint32_t kFailure = 0x80000999u;
constexpr std::uint32_t kWarning = 0x04000001u;
constexpr std::uint32_t kRc6 = 0x800000BDu;
constexpr std::uint32_t kBusy = 0x800000BAu;
constexpr std::uint32_t kAccessRestricted = 0x800000B7u;
constexpr std::uint32_t kWriteProtected = 0x800000BEu;
constexpr std::uint32_t kConflict = 0x0400000Cu;

// One row per burst message: what to pass to Open and the names of the wizard pages its method
// uses.
struct Message {
    int functionId;
    const wchar_t* useCase;
    const wchar_t* viewPage;
    const wchar_t* detailsPage;
    const wchar_t* donePage;
};

// The row index is the message number used throughout. It must equal the value expected in
// kMessageNumber and the digit at the end of the item names, so index 1 is function 970 with pages
// named "Two" and items such as compat_burst_cmd_1. Reordering the rows breaks that match.
constexpr Message kMessages[] = {
    {950, L"ViewBurstMessage1", L"ViewConfigureMsgOneWindow", L"BroadcastDetails",
     L"BurstMessageOneWasSuccessfullyConfigured"},
    {970, L"ViewBurstMessage2", L"ViewConfigureMsgTwoWindow", L"BroadcastDetailsMsgTwo",
     L"BurstMessageTwoWasSuccessfullyConfigured"},
    {990, L"ViewBurstMessage3", L"ViewConfigureMsgThreeWindow", L"BroadcastDetailsMsgThree",
     L"BurstMessageThreeWasSuccessfullyConfigured"},
};

// A test scripts its own answers first, then calls OpenMessage, edits controls with SetUserValue
// and moves on with NextAndStore. The results are read from the active page name, the method
// values and bench.writes, which keeps the writes in the order they were made.
class BurstMessageMethodTest : public MethodFixture {
protected:
    // Opens message index `message` with the device's burst command and burst mode.
    void OpenMessage(int message, int command, int mode = 0)
    {
        const Message& row = kMessages[message];
        SetDeviceState(0, 0);
        // The scripts have to be in place before Open, because the method reads the burst command
        // at its start and goes straight to the abort page if that read does not succeed.
        bench.ScriptRead(BurstNames::CommandItem(message),
                         {MethodBench::Value(BurstNames::CommandItem(message), CComVariant(command))});
        bench.ScriptRead(BurstNames::ModeItem(message),
                         {MethodBench::Value(BurstNames::ModeItem(message), CComVariant(mode))});
        // Each slot holds its own index as its value, so slot 0 reads 0 and slot 7 reads 7. Tests
        // that type 3 into slot 0 therefore make a real change, and a restored slot 0 is
        // recognised by its 0.
        for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
            bench.ScriptRead(BurstNames::VariableItem(slot, message),
                             {MethodBench::Value(BurstNames::VariableItem(slot, message), CComVariant(slot))});
        // The periods and trigger the details page replaces, read before it writes them (unless
        // the test scripted its own).
        const std::wstring digit = std::to_wstring(message);
        // The periods are in 1/32 ms, so 32000 units make a second: 64000 is 2 s and 128000 is 4
        // s. The message digit is appended to each name to give items such as compat_update_per_1.
        for (const auto& [item, value] : {std::pair{L"compat_update_per_", CComVariant(64000)},
                                          std::pair{L"compat_max_update_per_", CComVariant(128000)},
                                          std::pair{L"compat_burst_trig_mode_", CComVariant(0)},
                                          std::pair{L"compat_burst_trig_level_", CComVariant(0.0)}}) {
            // A script that already exists is kept, so a test that needs another period or trigger
            // value has to script it before it calls OpenMessage.
            if (!bench.HasReadScript(item + digit))
                bench.ScriptRead(item + digit, {MethodBench::Value(item + digit, value)});
        }
        Open(row.useCase, row.functionId);
        // The bench leaves the page's refresh unanswered: the values arrive as its answer would.
        Active()->SetDtmControlValue(BurstNames::CommandItem(message), _variant_t(command));
        Active()->SetDtmControlValue(BurstNames::ModeItem(message), _variant_t(mode));
        for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
            Active()->SetDtmControlValue(BurstNames::VariableItem(slot, message), _variant_t(slot));
    }
    // Converts the stored value to an integer whatever its VARIANT type, so a comparison with this
    // result says nothing about the type. A test that cares about the type has to look at vt
    // itself.
    int MethodInt(const wchar_t* name) const
    {
        return CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(name).GetValueRef());
    }
    // Puts a value into a control of the active page as the user would. The ASSERT checks return
    // from this helper alone, so after a missing control the calling test is marked failed but
    // keeps running.
    void SetUserValue(int id, const CComVariant& value)
    {
        CComPtr<IDTMDataControl> control = Active()->GetDtmDataControlFromID(id);
        ASSERT_TRUE(control) << id;
        // SetUserValue takes a pointer to a non-const VARIANT, so it is given a copy and the
        // caller's test row stays unchanged.
        CComVariant copy(value);
        ASSERT_OK(control->SetUserValue(&copy));
    }
    // Next on the view page, then the storing page's tick.
    void NextAndStore()
    {
        // The click alone must stop at the page that stores; the writes follow when the clock
        // moves. Use this helper only where Next is expected to be accepted, since it asserts that
        // page. Where the wizard stands afterwards depends on the burst mode, on a changed command
        // and on the device's answers.
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), BurstNames::kReadingBurstConfiguration);
        AdvanceAndPump(clock, 500);
    }
    // Lets the retry helper repeat until it has nothing pending.
    void PumpRepeats(int repeats)
    {
        // One pause more than the number of repeats, so a repeat beyond the limit would still fall
        // inside the time pumped and show up in the write count.
        AdvanceAndPump(clock, static_cast<DWORD>(repeats + 1) * BurstWrites::kRepeatPauseMs);
    }
    // The value the control shows, as text.
    std::wstring ShownText(int id) const
    {
        CComPtr<IDTMDataControl> control = Active()->GetDtmDataControlFromID(id);
        CComVariant value;
        // "?" stands for a missing control, a failed read or a value that has no text form, which
        // keeps those cases apart from an empty box.
        if (!control || FAILED(control->get_Value(&value)) || FAILED(value.ChangeType(VT_BSTR))) return L"?";
        // A null BSTR is a valid empty string, so it is returned as empty text and not used to
        // build the wstring, which would be undefined.
        return value.bstrVal != nullptr ? value.bstrVal : L"";
    }
    std::vector<std::wstring> WrittenItems() const
    {
        std::vector<std::wstring> items;
        // The bench records a write as "item=value". Cutting at the first '=' leaves the name, and
        // an entry without '=' is kept whole because find then returns npos.
        for (const std::wstring& write : bench.writes) items.push_back(write.substr(0, write.find(L'=')));
        return items;
    }
    // Counts the writes to exactly this item. A repeated write counts each time, which is how the
    // tests measure the number of attempts.
    int Writes(const std::wstring& item) const
    {
        int count = 0;
        for (const std::wstring& name : WrittenItems()) count += name == item ? 1 : 0;
        return count;
    }

    // Time stands still until a test advances this clock, so the storing tick, the repeat pauses
    // and the details page's poll happen at moments the test chooses.
    ManualClockForTesting clock;
};

// ---- Start

TEST_F(BurstMessageMethodTest, EachMethodOpensItsMessageWithTheControlsBoundToItsItems)
{
    for (int message = 0; message < 3; ++message) {
        SCOPED_TRACE(message);
        // Each round is reset before anything is scripted or opened, so that what it checks comes
        // from its own message and not from the round before.
        Reset();
        OpenMessage(message, 33);
        EXPECT_EQ(ActiveName(), kMessages[message].viewPage);
        EXPECT_EQ(MethodInt(BurstNames::kMessageNumber), message);
        // MethodInt would accept another integer type as well, so the one-byte unsigned type of
        // the message number is checked separately.
        EXPECT_EQ(wizard->GetMethodValue(BurstNames::kMessageNumber).GetValueRef().vt, VT_UI1);
        EXPECT_EQ(MethodInt(BurstNames::kCommandNumber), 33);
        EXPECT_EQ(ControlName(BurstMessageViewPage::kMode), BurstNames::ModeItem(message));
        EXPECT_EQ(ControlName(BurstMessageViewPage::kCommand), BurstNames::CommandItem(message));
        EXPECT_EQ(ControlName(BurstMessageViewPage::kModeLabel), BurstNames::ModeLabel(message));
        EXPECT_EQ(ControlName(BurstMessageViewPage::kCommandLabel), BurstNames::CommandLabel(message));
        for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
            EXPECT_EQ(ControlName(BurstMessageViewPage::kSlots[static_cast<std::size_t>(slot)]),
                      BurstNames::VariableItem(slot, message));
    }
}

// The slots and their labels are placed hidden; the method's post-processors show, on the page's
// read, as many as the command carries, and the group box that frames them.
TEST_F(BurstMessageMethodTest, VariableSlotsPlacedHiddenNeverAppeared)
{
    // The bench is given just the address of this registry, so it is declared outside the loops
    // and lives through all rounds.
    DtmLib::PostProcessorRegistry registry;
    // With nothing registered the controls would simply stay hidden, so the test stops here
    // instead of reporting a mismatch for each control.
    ASSERT_GT(DtmLib::RegisterPostProcessors(registry, DtmLib::PostProcessorSet::Method), 0u);
    // Paired with kSlots by index: kLabels[i] is the label of kSlots[i]. The ids are not in
    // ascending order, so sorting them would check the wrong label.
    constexpr std::array<int, 8> kLabels = {8083, 8088, 8084, 8089, 8085, 8090, 8086, 8091};
    // Command 9 shows all eight slots, command 33 the first four, and command 1 none, though
    // command 1 still has a group box of its own.
    const struct {
        int command;
        std::size_t slots;
        int groupBox;
    } cases[] = {{9, 8, 1398}, {33, 4, 1400}, {1, 0, 1399}};
    for (int message = 0; message < 3; ++message) {
        for (const auto& row : cases) {
            SCOPED_TRACE(testing::Message() << "message " << message << ", command " << row.command);
            Reset();
            bench.postProcessors = &registry;
            OpenMessage(message, row.command);
            // The response carries the burst command and nothing else, so what becomes visible can
            // follow from that value alone.
            DtmLib::ItemValueResultCollection results;
            results.Add(MethodBench::Value(BurstNames::CommandItem(message), CComVariant(row.command)));
            // Setting control values in OpenMessage is not a read. The post-processors run on the
            // page's read response, so the test has to deliver one.
            Active()->ProcessReadResponse(results);
            const HWND page = Active()->m_hWnd;
            for (std::size_t slot = 0; slot < kLabels.size(); ++slot) {
                // IsWindowVisible also needs all parent windows to be visible, so this checks what
                // is really on screen. For command 33, slots 0 to 3 must be visible and slots 4 to
                // 7 hidden.
                EXPECT_EQ(::IsWindowVisible(::GetDlgItem(page, BurstMessageViewPage::kSlots[slot])) != FALSE,
                          slot < row.slots)
                    << "slot " << slot;
                EXPECT_EQ(::IsWindowVisible(::GetDlgItem(page, kLabels[slot])) != FALSE, slot < row.slots)
                    << "label " << slot;
            }
            // All three boxes are checked, so exactly one may be visible; a second box left
            // showing fails as surely as a missing one.
            for (const int box : {1398, 1399, 1400})
                EXPECT_EQ(::IsWindowVisible(::GetDlgItem(page, box)) != FALSE, box == row.groupBox) << box;
        }
    }
}

TEST_F(BurstMessageMethodTest, UnreadableBurstCommandEndsOnTheAbortPageWithoutTheView)
{
    // A warning is treated like a failure here: without a plain good answer for the command, the
    // method does not open the view. OpenMessage is not used because it would script a readable
    // command.
    for (std::uint32_t status : {kFailure, kWarning}) {
        SCOPED_TRACE(status);
        Reset();
        SetDeviceState(0, 0);
        bench.ScriptRead(L"compat_burst_cmd_1", {MethodBench::Failure(L"compat_burst_cmd_1", status)});
        Open(L"ViewBurstMessage2", 970);
        EXPECT_EQ(ActiveName(), L"AbortOnErrorBroadCast");
        EXPECT_THAT(bench.writes, IsEmpty());
    }
}

// ---- Next on the view page and the storing page

TEST_F(BurstMessageMethodTest, NextWithoutChangeWritesNothingAndGoesByTheModeReadBack)
{
    // Burst mode 2 leads on to the details page, mode 0 ends the method on the success page. The
    // change flag stays 0 and no write is made in either case.
    const struct {
        int mode;
        const wchar_t* page;
    } cases[] = {{2, L"BroadcastDetailsMsgTwo"}, {0, L"BurstMessageTwoWasSuccessfullyConfigured"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.mode);
        Reset();
        bench.ScriptRead(L"compat_burst_trig_mode_1",
                         {MethodBench::Value(L"compat_burst_trig_mode_1", CComVariant(1))});
        OpenMessage(1, 33, row.mode);
        NextAndStore();
        EXPECT_EQ(MethodInt(BurstNames::kChanged), 0);
        EXPECT_THAT(bench.writes, IsEmpty());
        EXPECT_EQ(ActiveName(), row.page);
    }
}

TEST_F(BurstMessageMethodTest, ChangedSlotWritesTheSlotsOfTheDeviceCommandThenCommandThenMode)
{
    // The number of slots written follows the command: 9 writes eight, 33 writes four and the
    // others one. For command 33 that gives variables 0 to 3, then the command, then the mode, six
    // writes in all. Command 1 still stores slot 0, although the view does not show that slot for
    // it.
    const struct {
        int command;
        int slots;
    } cases[] = {{1, 1}, {2, 1}, {48, 1}, {33, 4}, {9, 8}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.command);
        Reset();
        OpenMessage(1, row.command);
        SetUserValue(BurstMessageViewPage::kSlots[0], CComVariant(3));
        NextAndStore();
        EXPECT_EQ(MethodInt(BurstNames::kChanged), 1);
        EXPECT_EQ(MethodInt(BurstNames::kCommandNumberChanged), 0);
        std::vector<std::wstring> expected;
        for (int slot = 0; slot < row.slots; ++slot) expected.push_back(BurstNames::VariableItem(slot, 1));
        expected.push_back(L"compat_burst_cmd_1");
        expected.push_back(L"compat_burst_mode_1");
        // The whole list is compared in order, so an extra, missing or swapped write fails. The
        // command and the mode are written even though the user changed just a slot.
        EXPECT_THAT(WrittenItems(), ElementsAreArray(expected));
        EXPECT_EQ(ActiveName(), L"BurstMessageTwoWasSuccessfullyConfigured");
    }
}

// Before, Cancel on the details page ended the method as cancelled with the message's mode,
// command and variables left as the storing page had written them; so did closing the window.
TEST_F(BurstMessageMethodTest, CancelOrClosingOnTheDetailsPutsBackWhatTheMessageStored)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "Cancel" : "the window goes");
        Reset();
        // Mode 2 is what brings the method to the details page after storing; with mode 0 it would
        // already have ended.
        OpenMessage(1, 1, 2);
        SetUserValue(BurstMessageViewPage::kSlots[0], CComVariant(3));
        NextAndStore();
        ASSERT_EQ(ActiveName(), L"BroadcastDetailsMsgTwo");
        ASSERT_THAT(bench.writes,
                    ElementsAre(L"compat_burst_vars_0_1=3", L"compat_burst_cmd_1=1", L"compat_burst_mode_1=2"));
        // Cleared so that the next check sees the restoring writes alone.
        bench.writes.clear();
        if (cancel) {
            Click(DtmLib::kMethodCancelButton);
        } else {
            // The clock is not advanced after either exit, so the restoring writes must be made
            // before the click or PrepareToRelease returns. Left to a timer, they would be missing
            // here.
            EXPECT_TRUE(wizard->PrepareToRelease());
        }
        // The newest write first, each with the value the device had.
        EXPECT_THAT(bench.writes,
                    ElementsAre(L"compat_burst_mode_1=2", L"compat_burst_cmd_1=1", L"compat_burst_vars_0_1=0"));
        if (cancel) {
            EXPECT_EQ(ActiveName(), L"MethodCancelPage");
            EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"put back"));
        }
    }
}

TEST_F(BurstMessageMethodTest, ChangedCommandStoresThenReturnsToTheViewPage)
{
    // The device has command 9 with eight slots and the user picks 33 with four. The write to slot
    // 7 proves that the count comes from the device's command and not from the new choice.
    OpenMessage(1, 9);
    SetUserValue(BurstMessageViewPage::kCommand, CComVariant(33));
    NextAndStore();
    EXPECT_EQ(Writes(L"compat_burst_vars_7_1"), 1) << "the slots of the command read at the start";
    // The new command becomes the current one and, as checked below, its change flag returns to 0.
    // A flag left set would make the next pass look like another command change.
    EXPECT_EQ(MethodInt(BurstNames::kCommandNumber), 33);
    EXPECT_EQ(ActiveName(), L"ViewConfigureMsgTwoWindow");
    // Back on the view page the change is done: Next without a change moves on by the mode.
    EXPECT_EQ(MethodInt(BurstNames::kCommandNumberChanged), 0);
    // The second pass has to start with an empty list to show that an unchanged Next writes
    // nothing.
    bench.writes.clear();
    NextAndStore();
    EXPECT_THAT(bench.writes, IsEmpty());
    EXPECT_EQ(ActiveName(), L"BurstMessageTwoWasSuccessfullyConfigured");
}

TEST_F(BurstMessageMethodTest, UnreadableControlValueFailsAndWritesNothing)
{
    OpenMessage(1, 1);
    SetUserValue(BurstMessageViewPage::kSlots[0], CComVariant(3));
    // The mode's read failed: its box shows no number.
    Active()->SetDtmControlValue(L"compat_burst_mode_1", _variant_t(L"Combo1"));
    // A plain click instead of NextAndStore, because the method must leave for the abort page
    // without ever reaching the page that stores.
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"AbortOnErrorBroadCast");
    // A slot was edited, yet the change flag is still 0 and the mode's method value is still
    // empty: one unreadable control keeps the method from marking the edit as a change to store.
    EXPECT_EQ(MethodInt(BurstNames::kChanged), 0);
    EXPECT_EQ(wizard->GetMethodValue(L"compat_burst_mode_1").GetValueRef().vt, VT_EMPTY);
    // Twice the time NextAndStore allows for storing, so a write that was merely delayed would be
    // caught.
    AdvanceAndPump(clock, 1000);
    EXPECT_THAT(bench.writes, IsEmpty());
}

// ---- The device's answers to the storing writes

TEST_F(BurstMessageMethodTest, StoringAnswersEndOnTheirPagesAndTheLastRepeatIsJudgedLikeAFirstAnswer)
{
    // Thirty-two 0xBD answers use up the first write and 31 repeats. The 33rd write is the last
    // one allowed, and its answer alone decides the page: 0 ends in success, an error on the
    // response page.
    std::vector<std::uint32_t> rc6ThenGood(32, kRc6);
    rc6ThenGood.push_back(0);
    std::vector<std::uint32_t> rc6ThenFailure(32, kRc6);
    rc6ThenFailure.push_back(kFailure);
    // One answer more than the 33 writes expected, so a repeat too many would again get 0xBD and
    // be seen as a count of 34.
    std::vector<std::uint32_t> rc6Always(34, kRc6);
    const struct {
        const char* name;
        std::vector<std::uint32_t> answers;  // of the first slot write
        int writes;
        const wchar_t* page;
    } cases[] = {
        {"first answer good", {0}, 1, L"BurstMessageTwoWasSuccessfullyConfigured"},
        {"0xBD 32 times, then good", rc6ThenGood, 33, L"BurstMessageTwoWasSuccessfullyConfigured"},
        {"0xBD 32 times, then an error", rc6ThenFailure, 33, L"DisplayCmnd107Response"},
        {"0xBD 33 times", rc6Always, 33, BurstNames::kCouldNotBeStored},
        {"write protection", {kWriteProtected}, 1, BurstNames::kWriteProtectionEnabled},
        {"access restricted", {kAccessRestricted}, 1, L"AbortOnErrorBroadCast"},
        {"conflict warning", {kConflict}, 1, L"BurstMessageTwoWasSuccessfullyConfigured"},
        {"other error", {kFailure}, 1, L"DisplayCmnd107Response"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptWrite(L"compat_burst_vars_0_1", row.answers);
        OpenMessage(1, 1);
        SetUserValue(BurstMessageViewPage::kSlots[0], CComVariant(3));
        NextAndStore();
        // Pumped for every row, including those answered once, which shows that write protection,
        // restricted access, the conflict and the other error are not tried again.
        PumpRepeats(BurstWrites::kDelayedRepeats);
        EXPECT_EQ(Writes(L"compat_burst_vars_0_1"), row.writes);
        EXPECT_EQ(ActiveName(), row.page);
    }
}

TEST_F(BurstMessageMethodTest, BusyModeWriteRepeatsBoundedAndJudgesTheAnswerThatEndsIt)
{
    // Five busy answers take the first write and four repeats; the sixth write gets the answer
    // that is judged. Restricted access then ends the method just as it does when it is the first
    // answer.
    std::vector<std::uint32_t> busyThenError(5, kBusy);
    busyThenError.push_back(kAccessRestricted);
    std::vector<std::uint32_t> busyThenGood(5, kBusy);
    busyThenGood.push_back(0);
    const struct {
        const char* name;
        std::vector<std::uint32_t> answers;
        int writes;
        const wchar_t* page;
    } cases[] = {
        {"busy, then good", busyThenGood, 6, L"BurstMessageTwoWasSuccessfullyConfigured"},
        {"busy, then access restricted", busyThenError, 6, L"AbortOnErrorBroadCast"},
        {"busy throughout", {kBusy}, 1 + BurstWrites::kBusyRepeats, BurstNames::kNotCompleted},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // The mode is written last, so the slot and command writes have already been accepted when
        // the busy answers begin. The "busy throughout" row scripts one answer and relies on the
        // bench giving it to all later writes too.
        bench.ScriptWrite(L"compat_burst_mode_1", row.answers);
        OpenMessage(1, 1);
        SetUserValue(BurstMessageViewPage::kSlots[0], CComVariant(3));
        NextAndStore();
        PumpRepeats(BurstWrites::kBusyRepeats);
        EXPECT_EQ(Writes(L"compat_burst_mode_1"), row.writes);
        EXPECT_EQ(ActiveName(), row.page);
    }
}

// ---- Details page

TEST(BroadcastDetailsPeriods, PeriodsAreCheckedInSixtyFourBitsBeforeTheyAreConverted)
{
    // A period is stored as seconds times 32000 in an unsigned 32-bit field. 67109 gives
    // 2147488000, past the signed limit but allowed; 134217 gives 4294944000 and fits; 134218
    // gives 4294976000 and does not. Computed in 32 bits, 4294967 would wrap to 4294957824 and
    // look valid, so the check needs the wider type. Text is accepted if it is a number that is
    // not negative.
    const struct {
        CComVariant entry;
        bool fits;
    } cases[] = {
        {CComVariant(60), true},       {CComVariant(3600), true},    {CComVariant(L"0.5"), true},
        {CComVariant(67109), true},    {CComVariant(134217), true},  {CComVariant(134218), false},
        {CComVariant(4294967), false}, {CComVariant(L"abc"), false}, {CComVariant(L"-5"), false},
    };
    for (const auto& row : cases) {
        CComBSTR text;
        CComVariant copy(row.entry);
        EXPECT_EQ(BroadcastDetails::PeriodFits(copy), row.fits) << (copy.vt == VT_BSTR ? "text" : "number");
    }
    // The fifth decimal, 7, rounds the fourth up from 6 to 7.
    EXPECT_DOUBLE_EQ(BroadcastDetails::RoundToFourDecimals(12.34567), 12.3457);
}

TEST_F(BurstMessageMethodTest, DetailsPageWritesPeriodsInTimeUnitsAndKillsItsPollWhenLeft)
{
    bench.ScriptRead(L"compat_burst_trig_mode_1", {MethodBench::Value(L"compat_burst_trig_mode_1", CComVariant(0))});
    OpenMessage(1, 1, 2);
    NextAndStore();
    ASSERT_EQ(ActiveName(), L"BroadcastDetailsMsgTwo");
    auto* details = dynamic_cast<BroadcastDetails*>(Active());
    ASSERT_NE(details, nullptr);
    // The id is kept now because it is needed again after the page has been left.
    const UINT_PTR poll = details->PollTimerIdForTesting();
    ASSERT_NE(poll, 0u);
    // Three poll periods pass. A poll that started a new timer on each tick would show a different
    // id here.
    AdvanceAndPump(clock, 3 * BroadcastDetails::kPollMs);
    EXPECT_EQ(details->PollTimerIdForTesting(), poll) << "one id for the page";
    // The bench leaves the page's refresh unanswered: the values arrive as its answer would.
    details->SetDtmControlValue(L"compat_burst_trig_mode_1", _variant_t(0));
    details->SetDtmControlValue(L"compat_burst_trig_level_1", _variant_t(0.0));
    details->SetDtmControlValue(L"compat_burst_trig_units_1", _variant_t(32));
    details->SetDtmControlValue(L"compat_burst_vars_0_1", _variant_t(0));
    SetUserValue(BroadcastDetails::kPeriod, CComVariant(60));
    SetUserValue(BroadcastDetails::kMaxPeriod, CComVariant(3600));
    // A typed value is hot once the box has its committed text; the bench's boxes have none.
    for (int id : {BroadcastDetails::kPeriod, BroadcastDetails::kMaxPeriod})
        ASSERT_OK(details->GetDtmDataControlFromID(id)->put_Hot(VARIANT_TRUE));
    Click(DtmLib::kMethodOkButton);
    // 60 s becomes 60 * 32000 = 1920000 and 3600 s becomes 115200000. The order matters as well:
    // update period, maximum period, then the trigger.
    EXPECT_THAT(bench.writes, ElementsAre(L"compat_update_per_1=1920000", L"compat_max_update_per_1=115200000",
                                          L"compat_burst_trig_mode_1=0"));
    EXPECT_EQ(ActiveName(), L"BurstMessageTwoWasSuccessfullyConfigured");
    // KillTimer returns zero when the window has no timer with that id, so FALSE means the timer
    // was already gone.
    EXPECT_FALSE(::KillTimer(details->GetSafeHwnd(), poll)) << "the poll stopped with the page";
}

// Before, a refused trigger write left its mark for the rest of the method: a later attempt the
// device took ended on the details page with every field and button disabled.
TEST_F(BurstMessageMethodTest, AnAcceptedTriggerAfterARefusedOneEndsOnTheSuccessPage)
{
    bench.ScriptRead(L"compat_burst_trig_mode_1", {MethodBench::Value(L"compat_burst_trig_mode_1", CComVariant(0))});
    // The first trigger write is refused and the second accepted, one answer for each call of
    // changePeriods below.
    bench.ScriptWrite(L"compat_burst_trig_mode_1", {0x80000999u, 0});
    OpenMessage(1, 1, 2);
    NextAndStore();
    // Used for both attempts. The active page is looked up and filled anew on each call, and a
    // failed ASSERT leaves just the lambda, not the test.
    const auto changePeriods = [this] {
        ASSERT_EQ(ActiveName(), L"BroadcastDetailsMsgTwo");
        auto* details = dynamic_cast<BroadcastDetails*>(Active());
        ASSERT_NE(details, nullptr);
        details->SetDtmControlValue(L"compat_burst_trig_mode_1", _variant_t(0));
        details->SetDtmControlValue(L"compat_burst_trig_level_1", _variant_t(0.0));
        details->SetDtmControlValue(L"compat_burst_vars_0_1", _variant_t(0));
        SetUserValue(BroadcastDetails::kPeriod, CComVariant(60));
        SetUserValue(BroadcastDetails::kMaxPeriod, CComVariant(3600));
        ASSERT_OK(details->GetDtmDataControlFromID(BroadcastDetails::kPeriod)->put_Hot(VARIANT_TRUE));
        Click(DtmLib::kMethodOkButton);
    };
    changePeriods();
    EXPECT_EQ(ActiveName(), BurstNames::kCommand107Response);
    // Wrapping both sides in CComBSTR compares the text; comparing the raw pointers would compare
    // addresses.
    EXPECT_EQ(CComBSTR(wizard->GetMethodValue(BurstNames::kStatusCode).GetValueRef().bstrVal),
              CComBSTR(BurstNames::kStatusNotGood));
    // Goes back to the details within the same method run, so the values left by the refused
    // attempt are still there. Opening the method again would not exercise that.
    wizard->SetActivePageByName(L"BroadcastDetailsMsgTwo");
    changePeriods();
    EXPECT_EQ(ActiveName(), L"BurstMessageTwoWasSuccessfullyConfigured");
}

// The warning names the field as the page labels it (before, the update rate was named by its
// item's label, "Triggered Update Rate"), and each typed value is taken as typed or refused with its
// reason: "12,5" was read as 125 and "1e9" as a period beyond the device's field; a period's
// refusal names the range. Nothing is written when one is refused.
TEST_F(BurstMessageMethodTest, DetailsPageRefusesAnInvalidEntryNamingItsFieldAndWritesNothing)
{
    // The upper limit is the last whole millisecond that fits the device's field: 134217.727 *
    // 32000 = 4294967264, while 134217.728 gives 4294967296, which is 2^32 and one too many.
    const std::wstring range = L"Enter a number of seconds from 0 to 134217.727.";
    // An empty warning marks an accepted entry. Where written is null, the row checks no
    // particular write, as for the negative trigger level, which must simply be taken without a
    // message.
    const struct {
        const char* name;
        int id;
        CComVariant entry;
        std::wstring warning;              // empty: accepted
        const wchar_t* written = nullptr;  // a write of the accepted entry
    } cases[] = {
        {"beyond the field", BroadcastDetails::kPeriod, CComVariant(134218), L"Update Rate: " + range},
        {"typed beyond the field", BroadcastDetails::kPeriod, CComVariant(L"134217.728"), L"Update Rate: " + range},
        {"the longest period", BroadcastDetails::kPeriod, CComVariant(L"134217.727"), L"",
         L"compat_update_per_1=4294967264"},
        {"a fraction of a second", BroadcastDetails::kPeriod, CComVariant(L"60.5"), L"",
         L"compat_update_per_1=1936000"},
        {"negative", BroadcastDetails::kMaxPeriod, CComVariant(L"-1"), L"Default Update Rate: " + range},
        // Taken: the device sets the nearest rate it supports, and the page after the write names it.
        {"zero", BroadcastDetails::kPeriod, CComVariant(L"0"), L"", L"compat_update_per_1=0"},
        {"letters in the update rate", BroadcastDetails::kPeriod, CComVariant(L"abc"),
         L"Update Rate: The value is not a number: type digits, a \"-\" first and at most one decimal separator. "
         L"Nothing was written. " +
             range},
        {"a comma in the update rate", BroadcastDetails::kPeriod, CComVariant(L"12,5"),
         L"Update Rate: Type the number without thousands separators or spaces. Nothing was written. " + range},
        {"an exponent in the default update rate", BroadcastDetails::kMaxPeriod, CComVariant(L"1e9"),
         L"Default Update Rate: Type the number in full, without an exponent. Nothing was written. " + range},
        {"letters in the default update rate", BroadcastDetails::kMaxPeriod, CComVariant(L"abc"),
         L"Default Update Rate: The value is not a number: type digits, a \"-\" first and at most one decimal "
         L"separator. Nothing was written. " +
             range},
        {"a comma in the trigger level", BroadcastDetails::kLevel, CComVariant(L"12,5"),
         L"Trigger Level: Type the number without thousands separators or spaces. Nothing was written."},
        {"an exponent in the trigger level", BroadcastDetails::kLevel, CComVariant(L"1e9"),
         L"Trigger Level: Type the number in full, without an exponent. Nothing was written."},
        {"a trigger level no float holds", BroadcastDetails::kLevel,
         CComVariant(L"1000000000000000000000000000000000000000"),
         L"Trigger Level: The number is too large. Nothing was written."},
        {"a negative trigger level", BroadcastDetails::kLevel, CComVariant(L"-12.5"), L""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptRead(L"compat_burst_trig_mode_1",
                         {MethodBench::Value(L"compat_burst_trig_mode_1", CComVariant(0))});
        OpenMessage(1, 1, 2);
        NextAndStore();
        ASSERT_EQ(ActiveName(), L"BroadcastDetailsMsgTwo");
        auto* details = dynamic_cast<BroadcastDetails*>(Active());
        ASSERT_NE(details, nullptr);
        // The bench leaves the page's refresh unanswered: the values arrive as its answer would.
        details->SetDtmControlValue(L"compat_burst_trig_mode_1", _variant_t(0));
        details->SetDtmControlValue(L"compat_burst_trig_units_1", _variant_t(32));
        details->SetDtmControlValue(L"compat_burst_vars_0_1", _variant_t(0));
        // Valid entries in the other fields: one warning, for the field at fault.
        SetUserValue(BroadcastDetails::kLevel, CComVariant(L"1.5"));
        SetUserValue(BroadcastDetails::kPeriod, CComVariant(60));
        SetUserValue(BroadcastDetails::kMaxPeriod, CComVariant(3600));
        // Cleared just before the entry under test, so the messages counted later belong to this
        // entry and this click.
        bench.messages.clear();
        // Must follow the valid entries above, because it replaces one of them; set earlier, it
        // would be overwritten and the row would test nothing.
        SetUserValue(row.id, row.entry);
        ASSERT_OK(details->GetDtmDataControlFromID(row.id)->put_Hot(VARIANT_TRUE));
        Click(DtmLib::kMethodOkButton);
        if (row.warning.empty()) {
            EXPECT_THAT(bench.messages, IsEmpty());
            // Accepted rows check just that the details page was left, not which page follows.
            EXPECT_NE(ActiveName(), L"BroadcastDetailsMsgTwo");
            if (row.written != nullptr) {
                EXPECT_THAT(bench.writes, Contains(row.written));
            }
            continue;
        }
        // The other two entries are valid, yet they are not written either: all fields are checked
        // before the first write goes out.
        EXPECT_THAT(bench.writes, IsEmpty());
        EXPECT_EQ(ActiveName(), L"BroadcastDetailsMsgTwo");
        ASSERT_EQ(bench.messages.size(), 1u);
        EXPECT_EQ(bench.messages[0].text, row.warning);
    }
}

// The device holds the periods in 1/32 ms: the page shows seconds, and what it shows is what Next
// writes back, so a period the engineer left alone reaches the device as it was read.
TEST_F(BurstMessageMethodTest, DetailsPageShowsPeriodsInSecondsAndWritesTheShownValuesBackUnchanged)
{
    // Both directions divide or multiply by 32000: 16000 is shown as 0.5 and goes back as 16000,
    // 48000 as 1.5 and back as 48000. The fractions show that nothing is cut to whole seconds on
    // the way.
    const struct {
        int read;
        const wchar_t* shown;
        const wchar_t* written;
    } cases[] = {
        {1920000, L"60", L"compat_update_per_1=1920000"},
        {16000, L"0.5", L"compat_update_per_1=16000"},
        {48000, L"1.5", L"compat_update_per_1=48000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.read);
        Reset();
        bench.ScriptRead(L"compat_burst_trig_mode_1",
                         {MethodBench::Value(L"compat_burst_trig_mode_1", CComVariant(1))});
        // 115200000 / 32000 = 3600 s. The same number is given in the refresh below, so the later
        // poll finds the device's maximum equal to the one shown.
        bench.ScriptRead(L"compat_max_update_per_1",
                         {MethodBench::Value(L"compat_max_update_per_1", CComVariant(115200000))});
        OpenMessage(1, 1, 2);
        NextAndStore();
        ASSERT_EQ(ActiveName(), L"BroadcastDetailsMsgTwo");
        auto* details = dynamic_cast<BroadcastDetails*>(Active());
        ASSERT_NE(details, nullptr);
        // The maximum is kept as a method value in seconds, already converted. dblVal is read
        // without a conversion, so the value has to be stored as a double.
        EXPECT_DOUBLE_EQ(CComVariant(wizard->GetMethodValue(L"original_max_update_period").GetValueRef()).dblVal,
                         3600.0);
        // The page's refresh as the device answers it.
        DtmLib::ItemValueResultCollection read;
        const auto add = [&read](const wchar_t* item, const CComVariant& value) {
            read.Add(MethodBench::Value(item, value));
        };
        add(L"compat_burst_trig_mode_1", CComVariant(1));
        add(L"compat_burst_trig_level_1", CComVariant(20.0));
        add(L"compat_burst_trig_units_1", CComVariant(32));
        add(L"compat_burst_vars_0_1", CComVariant(0));
        add(L"compat_update_per_1", CComVariant(c.read));
        add(L"compat_max_update_per_1", CComVariant(115200000));
        // The periods arrive here in device units through the page's own read handling, and the
        // boxes must then show seconds.
        details->ProcessReadResponse(read);
        EXPECT_EQ(ShownText(BroadcastDetails::kPeriod), c.shown);
        EXPECT_EQ(ShownText(BroadcastDetails::kMaxPeriod), L"3600");
        // The poll compares the shown maximum with the device's in seconds: unchanged stays cold.
        SetUserValue(BroadcastDetails::kMode, CComVariant(2));
        // One poll period is enough for the comparison to run. If it mixed units, 3600 against
        // 115200000 would pass for an edit and turn the control hot.
        AdvanceAndPump(clock, BroadcastDetails::kPollMs);
        // Starts as TRUE so that a get_Hot that leaves it untouched cannot pass the check for
        // FALSE.
        VARIANT_BOOL hot = VARIANT_TRUE;
        ASSERT_OK(details->GetDtmDataControlFromID(BroadcastDetails::kMaxPeriod)->get_Hot(&hot));
        EXPECT_EQ(hot, VARIANT_FALSE) << "the shown maximum is the device's";
        // Only the trigger level is edited; both periods go back as shown.
        SetUserValue(BroadcastDetails::kLevel, CComVariant(25.0));
        ASSERT_OK(details->GetDtmDataControlFromID(BroadcastDetails::kLevel)->put_Hot(VARIANT_TRUE));
        Click(DtmLib::kMethodOkButton);
        EXPECT_THAT(WrittenItems(), ::testing::Contains(L"compat_update_per_1"));
        // Contains is used because the trigger values are written as well; this test is about the
        // two periods, not the full list or its order.
        EXPECT_THAT(bench.writes, ::testing::Contains(c.written));
        EXPECT_THAT(bench.writes, ::testing::Contains(L"compat_max_update_per_1=115200000"));
    }
}

}  // namespace burst_message_method
}  // namespace wren::test
