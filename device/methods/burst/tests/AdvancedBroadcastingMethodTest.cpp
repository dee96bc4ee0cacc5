// The advanced broadcasting method (function 1037) over the method bench: the start by device
// state and method identifier, the hub page's choices, the storing order of the broadcasting
// method, and the standard or optimized burst set-up with the device's answers.
#include "device/methods/burst/BurstMessageView.h"
#include "device/methods/burst/BurstNames.h"
#include "device/methods/burst/BurstWrites.h"
#include "device/methods/burst/DisableAdvancedBroadcasting.h"
#include "device/methods/burst/SelectConfigureMessage.h"
#include "device/methods/tests/MethodFixture.h"

#include "testsupport/HResultChecks.h"

#include <gmock/gmock.h>

namespace wren::test {
namespace advanced_broadcasting_method {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Answers the tests script for the bench's writes and reads. The first three have the top bit set
// and the tests expect them to stop a change or a read. kConflict has it clear, and a slot write
// answered with it leads to the conflict page, not to the abort page.
constexpr std::uint32_t kFailure = 0x80000999u;
constexpr std::uint32_t kBusy = 0x800000BAu;
constexpr std::uint32_t kAccessRestricted = 0x800000B7u;
constexpr std::uint32_t kConflict = 0x0400000Cu;

// The tests share one pattern: script the bench's answers, open the method, drive the active page
// by its controls, move the clock where a page works on timers, then compare the page shown, the
// method values kept in the wizard and the texts in bench.writes. Tests with a table of cases call
// Reset first in each row, so that no script, write or method value of the row before decides the
// next.
class AdvancedBroadcastingMethodTest : public MethodFixture {
protected:
    // The device state is set before the method is opened, because the start page is chosen from
    // it. The defaults give an unprotected, unlocked device, on which function 1037 starts on the
    // hub page.
    void OpenMethod(int functionId = 1037, int writeProtect = 0, int lock = 0)
    {
        SetDeviceState(writeProtect, lock);
        Open(L"AdvancedBroadcasting", functionId);
    }
    bool IsBroadcasting() const { return BurstWrites::IsAdvancedBroadcasting(wizard); }
    // Goes through the page's own conversion, so that a number compares as int whatever variant
    // type it was stored in: the message number, for one, is set as a BYTE in the refused trigger
    // test. A test that must know whether a value was stored at all looks at the variant type
    // instead.
    int MethodInt(const wchar_t* name) const
    {
        return CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(name).GetValueRef());
    }
    // CheckRadioButton clears each button in the id range and checks the one given, so the range
    // has to span the hub's choices, kExit and kDisable included. A choice added outside it would
    // leave two buttons checked. The click on Next then acts on the choice.
    void Choose(int radio)
    {
        ::CheckRadioButton(Active()->m_hWnd, SelectConfigureMessage::kEventNotification,
                           SelectConfigureMessage::kMessage3, radio);
        Click(DtmLib::kMethodOkButton);
    }
    // Message numbers count from 0: message 1 here is the one the pages call burst message 2, with
    // items such as compat_burst_cmd_1. Call it before the hub choice that reads the items. Each
    // variable slot answers with its own index, so slot 3 reads 3.
    void ScriptMessage(int message, int command, int mode)
    {
        bench.ScriptRead(BurstNames::CommandItem(message),
                         {MethodBench::Value(BurstNames::CommandItem(message), CComVariant(command))});
        bench.ScriptRead(BurstNames::ModeItem(message),
                         {MethodBench::Value(BurstNames::ModeItem(message), CComVariant(mode))});
        for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
            bench.ScriptRead(BurstNames::VariableItem(slot, message),
                             {MethodBench::Value(BurstNames::VariableItem(slot, message), CComVariant(slot))});
    }
    // The bench leaves the view page's refresh unanswered: the values arrive as its answer would.
    void ShowDeviceValues(int message, int command, int mode)
    {
        // Give the same message, command and mode as to ScriptMessage, so that the page shows what
        // the bench would have answered. Slots again hold their index, which makes a later user
        // value of 5 in slot 0 or 1 a real change.
        Active()->SetDtmControlValue(BurstNames::CommandItem(message), _variant_t(command));
        Active()->SetDtmControlValue(BurstNames::ModeItem(message), _variant_t(mode));
        for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
            Active()->SetDtmControlValue(BurstNames::VariableItem(slot, message), _variant_t(slot));
    }
    // A failed ASSERT in here leaves this helper, not the calling test, which then runs on with
    // the control unchanged. The id in the message tells which control was missing.
    void SetUserValue(int id, const CComVariant& value)
    {
        CComPtr<IDTMDataControl> control = Active()->GetDtmDataControlFromID(id);
        ASSERT_TRUE(control) << id;
        CComVariant copy(value);
        ASSERT_OK(control->SetUserValue(&copy));
    }
    // The burst set-up as the device reports it before the set-up page changes it: event
    // notification on, the generic set-up, message 0's variables 10 to 17.
    void ScriptSetUp()
    {
        const auto script = [this](const std::wstring& item, int value) {
            bench.ScriptRead(item, {MethodBench::Value(item, CComVariant(value))});
        };
        // Starting from 1 makes the set-up's first write, 0, a real change, and makes the value
        // put back after a failure easy to tell from the value written.
        script(L"event_notification_control_n", 1);
        // These command, trigger and mode values equal the ones the generic set-up writes. Writing
        // that set-up therefore changes none of them, while the optimized one changes the command
        // of message 0 (9 to 178) and the mode of message 1 (2 to 0).
        script(L"compat_burst_cmd_0", 9);
        script(L"compat_burst_trig_mode_0", 0);
        script(L"compat_burst_mode_0", 2);
        script(L"compat_burst_cmd_1", 48);
        script(L"compat_burst_trig_mode_1", 0);
        script(L"compat_burst_mode_1", 2);
        script(L"compat_burst_mode_2", 0);
        // None of 10 to 17 equals what the set-up writes to the same slot (2, 3, 1, 0, 244, 245,
        // 250, 250), so all eight variables count as changed in the texts the tests compare.
        for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
            script(BurstNames::VariableItem(slot, 0), 10 + slot);
    }
    // Keeps the order of the writes and drops the values: "compat_burst_mode_1=0" becomes
    // "compat_burst_mode_1". An entry without an equals sign would be kept whole, since substr
    // then runs to the end.
    std::vector<std::wstring> WrittenItems() const
    {
        std::vector<std::wstring> items;
        for (const std::wstring& write : bench.writes) items.push_back(write.substr(0, write.find(L'=')));
        return items;
    }

    // Pages that work on timers get on only when a test advances this clock, so waits of many
    // seconds cost no real time. As a member it is created after the fixture base and destroyed
    // before it.
    ManualClockForTesting clock;
};

// ---- Start

TEST_F(AdvancedBroadcastingMethodTest, StartsOnTheHubUnlessTheDeviceIsProtectedOrLocked)
{
    // Function 950 starts on the same hub page but does not count as broadcasting. The row with
    // both flags set shows that write protection is judged before the lock. On the two message
    // pages broadcasting stays off even for 1037.
    const struct {
        int functionId;
        int writeProtect;
        int lock;
        const wchar_t* page;
        bool broadcasting;
    } cases[] = {
        {1037, 0, 0, L"SelectConfigureMessage", true},    {4000, 0, 0, L"SelectConfigureMessage", true},
        {950, 0, 0, L"SelectConfigureMessage", false},    {1037, 1, 1, L"DtmMethodMessageBroadCast", false},
        {1037, 0, 1, L"HartLockMessageBroadCast", false},
    };
    for (const auto& row : cases) {
        // Packs the row into one number for the failure message: function 1037 with both flags set
        // gives 103711.
        SCOPED_TRACE(row.functionId * 100 + row.writeProtect * 10 + row.lock);
        Reset();
        OpenMethod(row.functionId, row.writeProtect, row.lock);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(IsBroadcasting(), row.broadcasting);
    }
}

// Before, the pages of both methods named no cancel page: Cancel looked for "MethodCancelPage",
// which neither method has, and left both buttons disabled.
TEST_F(AdvancedBroadcastingMethodTest, CancelEndsOnTheBroadcastCancelPage)
{
    const struct {
        const wchar_t* useCase;
        int functionId;
        const wchar_t* page;
    } cases[] = {
        {L"AdvancedBroadcasting", 1037, L"SelectConfigureMessage"},
        {L"AdvancedBroadcasting", 1037, L"DisableAdvancedBroadcasting"},
        {L"AdvancedBroadcasting", 1037, L"AbortOnErrorBroadCast"},
        {L"ConfigureUpdateRate", 4000, L"VerifyDeviceConfigurationPage1"},
        {L"ConfigureUpdateRate", 4000, L"EnterConfigureUpdateValue"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.page);
        Reset();
        SetDeviceState(0, 0);
        Open(row.useCase, row.functionId);
        // Jumps straight to the page instead of walking there. The check after it makes sure the
        // jump was taken, as otherwise Cancel would be tried on the start page and the row would
        // prove nothing.
        wizard->SetActivePageByName(row.page);
        ASSERT_EQ(ActiveName(), row.page);
        ASSERT_TRUE(Enabled(DtmLib::kMethodCancelButton));
        Click(DtmLib::kMethodCancelButton);
        EXPECT_EQ(ActiveName(), L"MethodCancelPageBroadCast");
        EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Finish");
    }
}

// ---- Hub page

TEST_F(AdvancedBroadcastingMethodTest, HubReadsTheChosenMessagesCommandAndOpensItsViewPage)
{
    // Indexed by the message number from 0, so the radio for message 1 belongs to index 0.
    const int radios[] = {SelectConfigureMessage::kMessage1, SelectConfigureMessage::kMessage2,
                          SelectConfigureMessage::kMessage3};
    for (int message = 0; message < 3; ++message) {
        SCOPED_TRACE(message);
        Reset();
        ScriptMessage(message, 33, 0);
        OpenMethod();
        Choose(radios[message]);
        EXPECT_EQ(ActiveName(), BurstNames::ViewPage(message, true));
        EXPECT_EQ(MethodInt(BurstNames::kMessageNumber), message);
        EXPECT_EQ(MethodInt(BurstNames::kCommandNumber), 33);
        // The page's controls are bound to the items of the chosen message while it is shown. The
        // mode and the last of the eight slots are checked: for message 2, slot 7 has to name that
        // message's item and not one of a message viewed earlier.
        EXPECT_EQ(ControlName(BurstMessageViewPage::kMode), BurstNames::ModeItem(message));
        EXPECT_EQ(ControlName(BurstMessageViewPage::kSlots[7]), BurstNames::VariableItem(7, message));
    }
}

TEST_F(AdvancedBroadcastingMethodTest, HubReadFailureShowsTheAbortPageAndKeepsTheMessage)
{
    // Message 0 is chosen first and read without fault, so the message number holds 0. The failing
    // read of message 1 must leave it there. If the hub stored the number before reading the
    // command, the last check would find 1.
    ScriptMessage(0, 1, 0);
    bench.ScriptRead(L"compat_burst_cmd_1", {MethodBench::Failure(L"compat_burst_cmd_1", kFailure)});
    OpenMethod();
    Choose(SelectConfigureMessage::kMessage1);
    wizard->SetActivePageByName(L"SelectConfigureMessage");
    Choose(SelectConfigureMessage::kMessage2);
    EXPECT_EQ(ActiveName(), L"AbortOnErrorBroadCast");
    EXPECT_EQ(MethodInt(BurstNames::kMessageNumber), 0);
}

TEST_F(AdvancedBroadcastingMethodTest, HubOtherChoices)
{
    OpenMethod();
    // Registers an abort method first, so that the count of 0 after Exit shows that Exit cleared
    // it and not that there was none.
    wizard->AddAbortMethod(L"MethodCancelPageBroadCast", true);
    Choose(SelectConfigureMessage::kExit);
    EXPECT_EQ(ActiveName(), L"MethodCompletePageBroadCast");
    EXPECT_EQ(wizard->AbortMethodCount(), 0u);
    wizard->SetActivePageByName(L"SelectConfigureMessage");
    Choose(SelectConfigureMessage::kDisable);
    EXPECT_EQ(ActiveName(), L"DisableAdvancedBroadcasting");
}

// ---- Storing in the broadcasting method

TEST_F(AdvancedBroadcastingMethodTest, StoringWritesModeThenSlotsThenCommandAndReturnsToTheHub)
{
    ScriptMessage(1, 33, 0);
    OpenMethod();
    Choose(SelectConfigureMessage::kMessage2);
    ShowDeviceValues(1, 33, 0);
    // Slot 1 showed 1 and now holds 5. One edited slot is enough to have the mode, slots 0 to 3
    // and the command written.
    SetUserValue(BurstMessageViewPage::kSlots[1], CComVariant(5));
    Click(DtmLib::kMethodOkButton);
    // The storing runs on timers after the click, so the clock has to move before the writes and
    // the page can be judged.
    AdvanceAndPump(clock, 500);
    // The order matters here, which is why ElementsAre is used: mode first, command last. Slots 4
    // to 7 are not written for this message, though the bench holds values for them.
    EXPECT_THAT(WrittenItems(), ElementsAre(L"compat_burst_mode_1", L"compat_burst_vars_0_1", L"compat_burst_vars_1_1",
                                            L"compat_burst_vars_2_1", L"compat_burst_vars_3_1", L"compat_burst_cmd_1"));
    EXPECT_EQ(ActiveName(), L"SelectConfigureMessage");
}

TEST_F(AdvancedBroadcastingMethodTest, ConflictWarningOnTheSlotsGoesToTheConflictPage)
{
    ScriptMessage(1, 1, 0);
    // The warning comes from the write of slot 0, the slot edited below. The method has to
    // remember it in kDisplayWarn until the conflict page is left, which the checks on 1 and then
    // 0 follow.
    bench.ScriptWrite(L"compat_burst_vars_0_1", {kConflict});
    OpenMethod();
    Choose(SelectConfigureMessage::kMessage2);
    ShowDeviceValues(1, 1, 0);
    SetUserValue(BurstMessageViewPage::kSlots[0], CComVariant(5));
    Click(DtmLib::kMethodOkButton);
    AdvanceAndPump(clock, 500);
    EXPECT_EQ(MethodInt(BurstNames::kDisplayWarn), 1);
    EXPECT_EQ(ActiveName(), BurstNames::kBurstConditionConflict);
    // Its Next clears the warning and returns to the hub.
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(MethodInt(BurstNames::kDisplayWarn), 0);
    EXPECT_EQ(ActiveName(), BurstNames::kSelectConfigureMessage);
}

// A trigger the device refused showed only its answer, and Next led on to "Burst message 1 was
// successfully configured.": the page says the message was not configured and Next returns to the hub.
TEST_F(AdvancedBroadcastingMethodTest, RefusedTriggerIsToldAndLeadsBackToTheHub)
{
    const struct {
        const char* name;
        std::uint32_t status;
        const wchar_t* shown;
    } cases[] = {
        {"refused", kFailure, L"The burst message could not be configured as chosen."},
        {"no answer", 0x80000016u, L"The device did not respond to the settings of the burst message"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMethod();
        // The hub's choice is skipped, so the message number that choice would have stored is set
        // by hand before the response is shown.
        wizard->SetMethodValue(DtmLib::ItemValue(BurstNames::kMessageNumber, CComVariant(static_cast<BYTE>(0))));
        auto* hub = dynamic_cast<CWrenRev1DtmMethodPage*>(Active());
        ASSERT_NE(hub, nullptr);
        // Calls the response step directly with the hub as the page it starts from. This tests the
        // wording and the way back for each status without scripting a whole storing run.
        BurstWrites::ShowBurstWriteResponse(*hub, DtmLib::StatusCode(row.status));
        ASSERT_EQ(ActiveName(), BurstNames::kCommand107Response);
        EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(row.shown));
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), L"SelectConfigureMessage");
    }
}

// ---- Optimizations

// On the generic set-up the page asked "...optimizations... Keep them?" with "Yes - Continue"
// chosen, and Next put the optimized set-up into the device. The question fits the set-up read;
// a generic set-up kept has nothing written, and a set-up not read decides nothing.
TEST_F(AdvancedBroadcastingMethodTest, DisablePageAsksWhatFitsTheSetUpAndStoresTheChoice)
{
    // The second choice means the opposite of the set-up read, so its result depends on the row:
    // with command 178 it stores notOptimized 1, with command 9 it stores 0. Keeping the generic
    // set-up stores nothing and skips the writing page. A command0 below 0 makes the read fail,
    // and a null question marks that no question is shown.
    const struct {
        const char* name;
        int command0;  // of message 1; messages 2 and 3 are off, message 1 bursts
        bool change;   // the second choice taken
        const wchar_t* question;
        const wchar_t* page;
        int notOptimized;  // -1: none stored
    } cases[] = {
        {"optimized, kept", 178, false, L"Keep them?", L"ChangingUpdateConfig", 0},
        {"optimized, switched off", 178, true, L"Keep them?", L"ChangingUpdateConfig", 1},
        {"generic, kept", 9, false, L"Enable them?", L"DisplayErrorResonse", -1},
        {"generic, optimizations enabled", 9, true, L"Enable them?", L"ChangingUpdateConfig", 0},
        {"set-up not read", -1, false, nullptr, L"AbortOnErrorBroadCast", -1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        for (int message = 0; message < 3; ++message)
            bench.ScriptRead(BurstNames::ModeItem(message),
                             {MethodBench::Value(BurstNames::ModeItem(message), CComVariant(message == 0 ? 2 : 0))});
        bench.ScriptRead(
            BurstNames::CommandItem(0),
            {row.command0 < 0 ? MethodBench::Failure(BurstNames::CommandItem(0), kFailure)
                              : MethodBench::Value(BurstNames::CommandItem(0), CComVariant(row.command0))});
        OpenMethod();
        wizard->SetActivePageByName(L"DisableAdvancedBroadcasting");
        // The page reads the set-up on a timer after it is shown. Until then Next stays disabled,
        // because an answer given earlier would belong to a question not yet known.
        EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton)) << "no answer before the set-up is read";
        // The shortest timer period Windows allows is enough for the read to take place.
        AdvanceAndPump(clock, USER_TIMER_MINIMUM);
        if (row.question == nullptr) {
            EXPECT_EQ(ActiveName(), row.page);
            EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"could not be read"));
            continue;
        }
        ASSERT_EQ(ActiveName(), L"DisableAdvancedBroadcasting");
        EXPECT_THAT(ControlName(DisableAdvancedBroadcasting::kQuestion), HasSubstr(row.question));
        EXPECT_EQ(::IsDlgButtonChecked(Active()->m_hWnd, DisableAdvancedBroadcasting::kKeep), BST_CHECKED)
            << "keeping the set-up comes first";
        // The first button was checked above as the default, so a row that keeps the set-up clicks
        // Next without touching the choice.
        if (row.change)
            ::CheckRadioButton(Active()->m_hWnd, DisableAdvancedBroadcasting::kKeep,
                               DisableAdvancedBroadcasting::kDisable, DisableAdvancedBroadcasting::kDisable);
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), row.page);
        if (row.notOptimized >= 0) {
            EXPECT_EQ(MethodInt(L"notOptimized"), row.notOptimized);
        } else {
            // An empty variant shows that no choice was stored, which a comparison with 0 might
            // not tell from a stored 0.
            EXPECT_EQ(wizard->GetMethodValue(L"notOptimized").GetValueRef().vt, VT_EMPTY);
            EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"has not been changed"));
            Click(DtmLib::kMethodOkButton);
            EXPECT_EQ(ActiveName(), L"SelectConfigureMessage");
        }
        // This page only decides. Rows that go on to ChangingUpdateConfig have written nothing yet
        // either, since the clock is not advanced after the click.
        EXPECT_THAT(bench.writes, IsEmpty());
    }
}

TEST_F(AdvancedBroadcastingMethodTest, SetUpWritesTheStandardOrOptimizedSequence)
{
    // Both set-ups begin with these nine writes. Event notification is switched off first, before
    // any burst setting is touched.
    const std::vector<std::wstring> prefix = {
        L"event_notification_control_n=0", L"compat_burst_vars_0_0=2",   L"compat_burst_vars_1_0=3",
        L"compat_burst_vars_2_0=1",        L"compat_burst_vars_3_0=0",   L"compat_burst_vars_4_0=244",
        L"compat_burst_vars_5_0=245",      L"compat_burst_vars_6_0=250", L"compat_burst_vars_7_0=250"};
    // The end page names each setting whose value changed (those written with the value read are left out).
    const std::wstring variables =
        L"Event Notification Control, First Variable of burst message 1, Second Variable of burst message 1, "
        L"Third Variable of burst message 1, Fourth Variable of burst message 1, Fifth Variable of burst message 1, "
        L"Sixth Variable of burst message 1, Seventh Variable of burst message 1, Eighth Variable of burst message 1";
    // The names follow from comparing each write with the value ScriptSetUp reports. For
    // notOptimized 1 the seven writes in rest repeat the values read, so only the nine from the
    // prefix are named. For 0, the command goes from 9 to 178 and the mode of message 2 from 2 to
    // 0, which adds two names. The optimized set-up leaves the command and trigger mode of message
    // 2 unwritten.
    const struct {
        int notOptimized;
        std::vector<std::wstring> rest;
        std::wstring changed;
    } cases[] = {
        {1,
         {L"compat_burst_cmd_0=9", L"compat_burst_trig_mode_0=0", L"compat_burst_mode_0=2", L"compat_burst_cmd_1=48",
          L"compat_burst_trig_mode_1=0", L"compat_burst_mode_1=2", L"compat_burst_mode_2=0"},
         variables},
        {0,
         {L"compat_burst_cmd_0=178", L"compat_burst_trig_mode_0=0", L"compat_burst_mode_0=2", L"compat_burst_mode_1=0",
          L"compat_burst_mode_2=0"},
         variables + L", Burst Command of burst message 1, Burst Mode of burst message 2"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.notOptimized);
        Reset();
        ScriptSetUp();
        OpenMethod();
        // Stored by hand in place of the answer on the question page. It has to be there before
        // the writing page runs, as it selects the sequence.
        wizard->SetMethodValue(DtmLib::ItemValue(L"notOptimized", CWrenRev1DtmMethodPage::IntValue(row.notOptimized)));
        wizard->SetActivePageByName(L"ChangingUpdateConfig");
        AdvanceAndPump(clock, 500);
        std::vector<std::wstring> expected = prefix;
        expected.insert(expected.end(), row.rest.begin(), row.rest.end());
        EXPECT_THAT(bench.writes, ElementsAreArray(expected));
        EXPECT_EQ(ActiveName(), L"DisplayErrorResonse");
        EXPECT_EQ(Active()->GetMessage(),
                  L"The burst configuration has been changed. The settings changed: " + row.changed + L".");
        // A later Cancel names them as staying.
        auto* cancel = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard->GetPageByName(L"MethodCancelPageBroadCast"));
        // The cancel page is looked up, not shown: its note must be in place as soon as the change
        // is completed, whichever page Cancel is pressed on later.
        ASSERT_NE(cancel, nullptr);
        const std::wstring kept =
            L"Changes this method completed before stay in the device: the burst configuration (" + row.changed + L").";
        EXPECT_EQ(cancel->GetNote(), kept);
        // So does the window closed on the hub, once.
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), L"SelectConfigureMessage");
        // Drops earlier messages so that the count below covers the two release calls alone. The
        // second call must not repeat the note.
        bench.messages.clear();
        EXPECT_TRUE(wizard->PrepareToRelease());
        EXPECT_TRUE(wizard->PrepareToRelease());
        ASSERT_EQ(bench.messages.size(), 1u);
        EXPECT_EQ(bench.messages[0].text, kept);
    }
}

TEST_F(AdvancedBroadcastingMethodTest, SetUpJudgesEachStepsLastAnswerAndPutsBackAChangeCutShort)
{
    // Five busy answers and then an error, six in all. The repeats allowed by kBusyRepeats must
    // reach the sixth for this row to test the error; with fewer it would end as busy throughout.
    std::vector<std::uint32_t> busyThenError(5, kBusy);
    busyThenError.push_back(kFailure);
    // The last write of a change put back: the event notification as the device had it.
    const std::wstring eventsBack = L"event_notification_control_n=1";
    // In the first three rows the very first write fails, so there is nothing to put back and the
    // last write is the failed attempt itself, value 0. In the others the event notification was
    // already switched off, and its old value 1 comes back last, after the burst settings. A
    // single kBusy in the list serves for every repeat.
    const struct {
        const char* name;
        const wchar_t* item;
        std::vector<std::uint32_t> answers;
        const wchar_t* page;
        std::wstring lastWrite;
        const wchar_t* note;
    } cases[] = {
        {"event notification refused: nothing more is written",
         L"event_notification_control_n",
         {kFailure},
         L"AbortOnErrorBroadCast",
         L"event_notification_control_n=0",
         L"keeps"},
        {"event notification access restricted",
         L"event_notification_control_n",
         {kAccessRestricted},
         L"AbortOnErrorBroadCast",
         L"event_notification_control_n=0",
         L"keeps"},
        {"event notification busy throughout",
         L"event_notification_control_n",
         {kBusy},
         BurstNames::kNotCompleted,
         L"event_notification_control_n=0",
         L"keeps"},
        {"command conflict goes on, then the abort page",
         L"compat_burst_cmd_0",
         {kConflict},
         L"AbortOnErrorBroadCast",
         eventsBack,
         L"put back"},
        {"trigger mode access restricted",
         L"compat_burst_trig_mode_0",
         {kAccessRestricted},
         L"AbortOnErrorBroadCast",
         eventsBack,
         L"put back"},
        {"busy wait ending in an error aborts", L"compat_burst_mode_0", busyThenError, L"AbortOnErrorBroadCast",
         eventsBack, L"put back"},
        {"busy throughout", L"compat_burst_mode_0", {kBusy}, BurstNames::kNotCompleted, eventsBack, L"put back"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        ScriptSetUp();
        bench.ScriptWrite(row.item, row.answers);
        OpenMethod();
        // notOptimized is left unset. The rows do not depend on it, because the items they fail on
        // are written in both sequences.
        wizard->SetActivePageByName(L"ChangingUpdateConfig");
        // Covers the start of the writing plus the longest busy wait, with one pause to spare. The
        // next advance leaves time for the old values to be put back.
        AdvanceAndPump(clock, 500 + (BurstWrites::kBusyRepeats + 1) * BurstWrites::kRepeatPauseMs);
        AdvanceAndPump(clock, 2 * BurstWrites::kRepeatPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        // Must stop the test when it fails, since back() on an empty vector is undefined.
        ASSERT_FALSE(bench.writes.empty());
        EXPECT_EQ(bench.writes.back(), row.lastWrite);
        EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(row.note));
        // Nothing claims the change.
        EXPECT_THAT(Active()->GetMessage(), Not(HasSubstr(L"has been changed")));
    }
}

TEST_F(AdvancedBroadcastingMethodTest, SetUpWritesNothingWhenTheValuesItReplacesCannotBeRead)
{
    ScriptSetUp();
    // Has to come after ScriptSetUp, which scripts a good value for the same item. The item is
    // written well after the event notification, so an empty write list proves that the values are
    // read before the first write and not one by one along the way.
    bench.ScriptRead(L"compat_burst_mode_1", {MethodBench::Failure(L"compat_burst_mode_1", kFailure)});
    OpenMethod();
    wizard->SetActivePageByName(L"ChangingUpdateConfig");
    AdvanceAndPump(clock, 500);
    EXPECT_EQ(ActiveName(), L"AbortOnErrorBroadCast");
    EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"could not be read"));
    EXPECT_THAT(bench.writes, IsEmpty());
}

}  // namespace advanced_broadcasting_method
}  // namespace wren::test
