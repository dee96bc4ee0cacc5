// The alert history clear (function 137), the single process alerts (325, 332, 333, 340), the
// process alarms (143), the local display (347) and the device variable trim reset (890): page
// graphs over the device's answers, the values and order of the writes, and the repeats of busy
// answers.
#include "device/methods/alerts/ProcessAlerts.h"
#include "device/methods/common/MethodTextBoxPage.h"
#include "device/methods/display/ConfigureDeviceDisplay.h"
#include "device/methods/maintenance/DeviceVarTrimReset.h"
#include "device/methods/tests/MethodFixture.h"

#include <gmock/gmock.h>

namespace wren::test {
namespace process_alert_method {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr std::uint32_t kFailure = 0x80000999u;
constexpr std::uint32_t kBusy = 0x800000BAu;
// Busy answers the retry helper repeats, and one more.
constexpr int kBusyWrites = 21;

DtmLib::ItemValueResult Answer(const std::wstring& item, std::uint32_t status, int value = 0)
{
    return status == 0 ? MethodBench::Value(item, CComVariant(value)) : MethodBench::Failure(item, status);
}

std::vector<std::uint32_t> Busy(int times, std::vector<std::uint32_t> then = {})
{
    std::vector<std::uint32_t> statuses(static_cast<std::size_t>(times), kBusy);
    statuses.insert(statuses.end(), then.begin(), then.end());
    return statuses;
}

std::wstring Alert(int alert, const wchar_t* field) { return Wren::ProcessAlerts::AlertItem(alert, field); }

class ProcessAlertMethodTest : public MethodFixture {
protected:
    int WriteCount(const std::wstring& item) const
    {
        int count = 0;
        for (const std::wstring& entry : bench.writes)
            if (entry.rfind(item + L"=", 0) == 0) ++count;
        return count;
    }
    bool Checked(int id) const { return ::IsDlgButtonChecked(Active()->m_hWnd, id) == BST_CHECKED; }
    void Choose(int first, int last, int choice) { ::CheckRadioButton(Active()->m_hWnd, first, last, choice); }
    void Next() { Click(DtmLib::kMethodOkButton); }
    // The text typed into the entry: shown and marked as changed by the engineer.
    void Enter(const wchar_t* text)
    {
        CComPtr<IDTMDataControl> control = Active()->GetDtmDataControlFromID(kTextBoxEntry);
        ASSERT_TRUE(control);
        CComVariant value(text);
        ASSERT_TRUE(SUCCEEDED(control->SetUserValue(&value)));
        ASSERT_TRUE(SUCCEEDED(control->put_Hot(VARIANT_TRUE)));
    }
    // The device's units and the mode of every alert.
    void ScriptAlerts(int mode, int units = 32)
    {
        ScriptSensorLimits(bench, -200.0, 850.0, 32);
        bench.ScriptRead(L"sensor1_digital_units", {Answer(L"sensor1_digital_units", 0, units)});
        for (const int alert : {5, 6, 7, 8})
            bench.ScriptRead(Alert(alert, L"mode"), {Answer(Alert(alert, L"mode"), 0, mode)});
    }
    std::vector<std::wstring> WritesOf(int alert) const
    {
        std::vector<std::wstring> writes;
        const std::wstring prefix = L"alert_" + std::to_wstring(alert) + L"_";
        for (const std::wstring& entry : bench.writes)
            if (entry.rfind(prefix, 0) == 0) writes.push_back(entry);
        return writes;
    }

    ManualClockForTesting clock;
};

// ---- Alert history clear

TEST_F(ProcessAlertMethodTest, AlertHistoryIsClearedOnlyWhenChosen)
{
    const struct {
        const char* name;
        int choice;
        std::vector<std::uint32_t> clear;
        const wchar_t* page;
        std::vector<std::wstring> writes;
    } cases[] = {
        // Keeping the history ended on "The method has been completed".
        {"keep", AlertClearHistory::kKeep, {0}, L"MethodCancelPage", {L"method_alert_history_cleared=0"}},
        {"clear",
         AlertClearHistory::kClear,
         {0},
         L"DtmMethodMessageCancelDisabled",
         {L"method_alert_history_cleared=0", L"method_alert_history_cleared=1", L"status_history_clear_option=0"}},
        {"clear refused",
         AlertClearHistory::kClear,
         {kFailure},
         L"AbortOnError",
         {L"method_alert_history_cleared=0", L"method_alert_history_cleared=1", L"status_history_clear_option=0"}},
        {"clear busy, then taken",
         AlertClearHistory::kClear,
         Busy(1, {0}),
         L"DtmMethodMessageCancelDisabled",
         {L"method_alert_history_cleared=0", L"method_alert_history_cleared=1", L"status_history_clear_option=0",
          L"status_history_clear_option=0"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptWrite(L"status_history_clear_option", row.clear);
        Open(L"ClearAlertHistory", 137);
        ASSERT_EQ(ActiveName(), L"AlertClearHistory");
        EXPECT_TRUE(Checked(AlertClearHistory::kClear)) << "clearing is offered first";
        Choose(AlertClearHistory::kClear, AlertClearHistory::kKeep, row.choice);
        Next();
        AdvanceAndPump(clock, 5 * MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_THAT(bench.writes, ElementsAreArray(row.writes));
    }
}

// ---- Single process alert

TEST_F(ProcessAlertMethodTest, MethodIdChoosesTheAlertAndItsModePage)
{
    const struct {
        const char* name;
        int methodId;
        int alert;
        int mode;
        int writeProtect;
        const wchar_t* page;
    } cases[] = {
        {"Hi-Hi disabled", 325, 5, 0, 0, L"Alert5ModeDisabled"},
        {"Hi enabled", 332, 6, 1, 0, L"Alert5ModeEnabled"},
        {"Lo, another mode counts as enabled", 333, 7, 3, 0, L"Alert5ModeEnabled"},
        {"Lo-Lo disabled", 340, 8, 0, 0, L"Alert5ModeDisabled"},
        {"write-protected", 325, 5, 0, 1, L"DtmMethodMessage"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        ScriptAlerts(row.mode, 33);
        SetDeviceState(row.writeProtect, 0);
        Open(L"ConfigureProcessAlert" + std::to_wstring(row.alert), row.methodId);
        EXPECT_EQ(ActiveName(), row.page);
        if (row.writeProtect != 0) {
            EXPECT_EQ(bench.ReadCount(Alert(row.alert, L"mode")), 0);
            continue;
        }
        EXPECT_EQ(bench.ReadCount(Alert(row.alert, L"mode")), 1);
        EXPECT_EQ(CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(Alert(row.alert, L"units")).GetValueRef()),
                  33);
    }
}

TEST_F(ProcessAlertMethodTest, FailedModeOrUnitsReadAborts)
{
    for (const wchar_t* item : {L"alert_5_mode", L"sensor1_digital_units"}) {
        SCOPED_TRACE(std::string(item, item + wcslen(item)));
        Reset();
        ScriptAlerts(0);
        bench.ScriptRead(item, {Answer(item, kFailure)});
        SetDeviceState(0, 0);
        Open(L"ConfigureProcessAlert5", 325);
        EXPECT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_EQ(ControlName(kMethodMessageControl),
                  L"The settings of the alarm could not be read, so nothing has been written. The answer of the "
                  L"device: Unknown Error");
    }
}

// Disable writes the mode 0; busy is repeated and a busy answer after the bound is a failure.
TEST_F(ProcessAlertMethodTest, DisableWritesModeZeroAndRepeatsBusy)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> statuses;
        const wchar_t* page;
        int writes;
    } cases[] = {
        {"taken", {0}, L"MethodCompletePage", 1},
        {"busy twice, then taken", Busy(2, {0}), L"MethodCompletePage", 3},
        {"busy until the bound", {kBusy}, L"AbortOnError", kBusyWrites},
        {"refused", {kFailure}, L"AbortOnError", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        ScriptAlerts(1);
        bench.ScriptWrite(L"alert_7_mode", row.statuses);
        SetDeviceState(0, 0);
        Open(L"ConfigureProcessAlert7", 333);
        ASSERT_EQ(ActiveName(), L"Alert5ModeEnabled");
        EXPECT_TRUE(Checked(Alert5ModeEnabled::kDisable));
        Next();
        AdvanceAndPump(clock, 30 * MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(WriteCount(L"alert_7_mode"), row.writes);
        EXPECT_THAT(bench.writes, Contains(L"alert_7_mode=0"));
    }
}

TEST_F(ProcessAlertMethodTest, LeavingTheModeAsItIsWritesNothing)
{
    const struct {
        int mode;
        const wchar_t* page;
        int first;
        int last;
        int leave;
    } cases[] = {
        {0, L"Alert5ModeDisabled", Alert5ModeDisabled::kEnable, Alert5ModeDisabled::kLeaveDisabled,
         Alert5ModeDisabled::kLeaveDisabled},
        {1, L"Alert5ModeEnabled", Alert5ModeEnabled::kDisable, Alert5ModeEnabled::kLeaveEnabled,
         Alert5ModeEnabled::kLeaveEnabled},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.mode);
        Reset();
        ScriptAlerts(row.mode);
        SetDeviceState(0, 0);
        Open(L"ConfigureProcessAlert5", 325);
        ASSERT_EQ(ActiveName(), row.page);
        Choose(row.first, row.last, row.leave);
        Next();
        EXPECT_EQ(ActiveName(), row.mode == 0 ? L"MethodCompletePage" : L"EnterAlert5Setpoint");
        EXPECT_THAT(bench.writes, IsEmpty());
    }
}

// One alert configured from its own method: the six items in order, the direction by alert.
TEST_F(ProcessAlertMethodTest, OneAlertWritesItsRecordWithItsDirection)
{
    const struct {
        int methodId;
        int alert;
        const wchar_t* direction;
    } cases[] = {{325, 5, L"1"}, {332, 6, L"1"}, {333, 7, L"0"}, {340, 8, L"0"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.alert);
        Reset();
        ScriptAlerts(0, 33);
        SetDeviceState(0, 0);
        Open(L"ConfigureProcessAlert" + std::to_wstring(row.alert), row.methodId);
        ASSERT_EQ(ActiveName(), L"Alert5ModeDisabled");
        Next();
        ASSERT_EQ(ActiveName(), L"EnterAlert" + std::to_wstring(row.alert) + L"Setpoint");
        Enter(L"80");
        Next();
        ASSERT_EQ(ActiveName(), L"EnterAlert" + std::to_wstring(row.alert) + L"Deadband");
        Enter(L"2");
        Next();
        EXPECT_EQ(ActiveName(), L"AlarmConfiguredPage");
        const std::wstring p = L"alert_" + std::to_wstring(row.alert) + L"_";
        EXPECT_THAT(WritesOf(row.alert),
                    ElementsAreArray({p + L"mode=1", p + L"var_assign=2", p + L"units=33", p + L"setpoint=80",
                                      p + L"deadband=2", p + L"direction=" + row.direction}));
    }
}

// ---- Process alarms

class ProcessAlarmsTest : public ProcessAlertMethodTest {
protected:
    void OpenMenu(int mode = 0, int units = 32)
    {
        ScriptAlerts(mode, units);
        SetDeviceState(0, 0);
        Open(L"ProcessAlarms", 143);
        ASSERT_EQ(ActiveName(), L"ConfigureProcessAlarms");
    }
    void ChooseMenu(int choice)
    {
        Choose(ConfigureProcessAlarms::kDisableAll, ConfigureProcessAlarms::kFinished, choice);
        Next();
    }
    // From the menu through the disabled-mode page and the entries to the deadband page's Next.
    void ConfigureAlarm(int alert)
    {
        ChooseMenu(ConfigureProcessAlarms::kHiHi + alert - 5);
        ASSERT_EQ(ActiveName(), L"Alert" + std::to_wstring(alert) + L"ModeDisabled");
        Next();
        ASSERT_EQ(ActiveName(), L"EnterAlert" + std::to_wstring(alert) + L"Setpoint");
        Enter(L"90");
        Next();
        ASSERT_EQ(ActiveName(), L"EnterAlarm" + std::to_wstring(alert) + L"Deadband");
        Enter(L"3");
        Next();
        AdvanceAndPump(clock, 30 * MethodRetry::kStandardPauseMs);
    }
};

TEST_F(ProcessAlarmsTest, EachAlarmWritesItsRecordAndReturnsToTheMenu)
{
    const struct {
        int alert;
        const wchar_t* direction;
    } cases[] = {{5, L"1"}, {6, L"1"}, {7, L"0"}, {8, L"0"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.alert);
        Reset();
        OpenMenu(0, 33);
        // Limits wide enough in either unit (0 to 5000 K).
        ScriptSensorLimits(bench, 0.0, 5000.0, 35);
        // The units written are those read at the deadband's Next, not those the menu read.
        bench.ScriptRead(L"sensor1_digital_units",
                         {Answer(L"sensor1_digital_units", 0, 33), Answer(L"sensor1_digital_units", 0, 34)});
        ConfigureAlarm(row.alert);
        EXPECT_EQ(ActiveName(), L"ConfigureProcessAlarms");
        EXPECT_TRUE(Checked(ConfigureProcessAlarms::kDisableAll)) << "the menu offers disable-all again";
        const std::wstring p = L"alert_" + std::to_wstring(row.alert) + L"_";
        EXPECT_THAT(WritesOf(row.alert),
                    ElementsAreArray({p + L"var_assign=2", p + L"mode=1", p + L"units=34", p + L"setpoint=90",
                                      p + L"deadband=3", p + L"direction=" + row.direction}));
        ChooseMenu(ConfigureProcessAlarms::kFinished);
        EXPECT_EQ(ActiveName(), L"MethodCompletePage");
    }
}

// A deadband of -2 was written with the whole alarm: the deadband page refuses it with its range
// and writes nothing; a deadband within the range then writes the alarm.
TEST_F(ProcessAlarmsTest, DeadbandOutsideTheSpanIsRefusedBeforeTheAlarmIsWritten)
{
    OpenMenu();
    ChooseMenu(ConfigureProcessAlarms::kHiHi);
    Next();
    Enter(L"90");
    Next();
    ASSERT_EQ(ActiveName(), L"EnterAlarm5Deadband");
    Enter(L"-2");
    Next();
    EXPECT_EQ(ActiveName(), L"EnterAlarm5Deadband");
    ASSERT_EQ(bench.messages.size(), 1u);
    EXPECT_EQ(bench.messages[0].text,
              L"The alarm deadband must lie between 0 and the span of the sensor limits: 0.00 to 1050.00 degC.");
    EXPECT_THAT(bench.writes, IsEmpty());
    Enter(L"2");
    Next();
    AdvanceAndPump(clock, MethodRetry::kStandardPauseMs);
    EXPECT_EQ(ActiveName(), L"ConfigureProcessAlarms");
    EXPECT_THAT(bench.writes, Contains(L"alert_5_deadband=2"));
}

// The deadband was checked as a lenient conversion read it ("12,5" as 125, "1e1" as 10) and the
// typed text written as it was: a deadband that is no plain number is refused with its reason and
// nothing is written; one typed plainly is written as that number.
TEST_F(ProcessAlarmsTest, DeadbandIsTakenAsTypedOrRefused)
{
    const struct {
        const wchar_t* typed;
        const wchar_t* message;  // the start of the refusal; null: written
        const wchar_t* written = nullptr;
    } cases[] = {
        {L"2.5", nullptr, L"alert_5_deadband=2.5"},
        {L"12,5", L"Type the number without thousands separators"},
        {L"1e1", L"Type the number in full, without an exponent"},
        {L"2.5.1", L"The value has more than one decimal separator"},
        {L"2 degC", L"Type the number without thousands separators or spaces"},
        {L"abc", L"The value is not a number"},
        {L"99999999999999999999999999999999999999999", L"The number is too large"},
        {L"0.00000000000000000000000000000000000001", L"The number is too close to zero"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.typed)));
        Reset();
        OpenMenu();
        ChooseMenu(ConfigureProcessAlarms::kHiHi);
        Next();
        Enter(L"90");
        Next();
        ASSERT_EQ(ActiveName(), L"EnterAlarm5Deadband");
        bench.messages.clear();
        Enter(row.typed);
        Next();
        AdvanceAndPump(clock, MethodRetry::kStandardPauseMs);
        if (row.message == nullptr) {
            EXPECT_THAT(bench.messages, IsEmpty());
            EXPECT_THAT(bench.writes, Contains(row.written));
            continue;
        }
        EXPECT_EQ(ActiveName(), L"EnterAlarm5Deadband");
        ASSERT_EQ(bench.messages.size(), 1u);
        EXPECT_THAT(bench.messages[0].text, testing::HasSubstr(row.message));
        EXPECT_THAT(bench.writes, IsEmpty());
    }
}

// An alarm was written, the menu came back, and Cancel ended on "The method has been cancelled."
// while the alarm kept its new settings: the cancel page names the alarms written with the labels
// of their settings (disable-all writes the mode only), and closing the window on the menu instead
// tells it before the window goes.
TEST_F(ProcessAlarmsTest, CancelAfterAnAlarmWasWrittenNamesTheAlarmsThatStay)
{
    OpenMenu();
    Click(DtmLib::kMethodCancelButton);
    ASSERT_EQ(ActiveName(), L"MethodCancelPage");
    EXPECT_EQ(dynamic_cast<CWrenRev1DtmMethodPage*>(Active())->GetNote(), L"") << "nothing written yet";

    Reset();
    OpenMenu();
    ConfigureAlarm(5);
    ConfigureAlarm(7);
    ASSERT_EQ(ActiveName(), L"ConfigureProcessAlarms");
    Click(DtmLib::kMethodCancelButton);
    ASSERT_EQ(ActiveName(), L"MethodCancelPage");
    const std::wstring stays =
        L"The settings this method has written stay in the device for these process alarms: "
        L"Hi-Hi alarm (Alert Mode, Variable, Units, Setpoint, Deadband, Direction); Lo alarm "
        L"(Alert Mode, Variable, Units, Setpoint, Deadband, Direction).";
    EXPECT_EQ(dynamic_cast<CWrenRev1DtmMethodPage*>(Active())->GetNote(), stays);
    bench.messages.clear();
    EXPECT_TRUE(wizard->PrepareToRelease());
    EXPECT_THAT(bench.messages, IsEmpty()) << "the cancel page names them";

    Reset();
    OpenMenu();
    ConfigureAlarm(5);
    ChooseMenu(ConfigureProcessAlarms::kDisableAll);
    AdvanceAndPump(clock, 30 * MethodRetry::kStandardPauseMs);
    bench.messages.clear();
    EXPECT_TRUE(wizard->PrepareToRelease());
    ASSERT_EQ(bench.messages.size(), 1u);
    EXPECT_EQ(bench.messages[0].text,
              L"The settings this method has written stay in the device for these process alarms: Hi-Hi alarm "
              L"(Alert Mode, Variable, Units, Setpoint, Deadband, Direction); Hi alarm (Alert Mode); Lo alarm (Alert "
              L"Mode); Lo-Lo alarm (Alert Mode).");
    EXPECT_TRUE(wizard->PrepareToRelease());
    EXPECT_EQ(bench.messages.size(), 1u) << "told once";
}

// A refused alert write, or one still busy after the bound, shows its description before the menu.
TEST_F(ProcessAlarmsTest, AlarmWriteFailureIsShownThenTheMenuComesBack)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> statuses;
        const wchar_t* page;
        int writes;
    } cases[] = {
        {"busy, then taken", Busy(3, {0}), L"ConfigureProcessAlarms", 4},
        {"busy until the bound", {kBusy}, L"ShowAlarmWriteErrorStatus", kBusyWrites},
        {"refused", {kFailure}, L"ShowAlarmWriteErrorStatus", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptWrite(L"alert_6_mode", row.statuses);
        OpenMenu();
        ConfigureAlarm(6);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(WriteCount(L"alert_6_direction"), row.writes);
        // The deadband typed is written with the whole alert only: one refusal, one message.
        EXPECT_EQ(WriteCount(L"alert_6_deadband"), row.writes);
        if (std::wstring(row.page) == L"ShowAlarmWriteErrorStatus") {
            // The page showed the device's answer alone ("The device does not implement the command").
            EXPECT_THAT(ControlName(kMethodMessageControl),
                        ::testing::StartsWith(L"Hi alarm: The alarm could not be configured; it keeps its settings. "
                                              L"The answer of the device: "));
            Next();
            EXPECT_EQ(ActiveName(), L"ConfigureProcessAlarms");
            // The menu ended a run as if nothing had happened: it tells the alarm not taken.
            EXPECT_THAT(ControlName(ConfigureProcessAlarms::kPrompt),
                        ::testing::StartsWith(L"Select a process alarm option.\nHi alarm: The alarm could not be "
                                              L"configured"));
        }
    }
}

TEST_F(ProcessAlarmsTest, FailedReadOnTheMenuAborts)
{
    for (const wchar_t* item : {L"sensor1_digital_units", L"alert_8_mode"}) {
        SCOPED_TRACE(std::string(item, item + wcslen(item)));
        Reset();
        OpenMenu();
        bench.ScriptRead(item, {Answer(item, kFailure)});
        ChooseMenu(ConfigureProcessAlarms::kLoLo);
        EXPECT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_EQ(ControlName(kMethodMessageControl),
                  L"The settings of the alarm could not be read, so nothing has been written. The answer of the "
                  L"device: Unknown Error");
        EXPECT_THAT(bench.writes, IsEmpty());
    }
}

// Disable-all writes the four modes 3 s after the page is shown; busy is repeated, and a busy
// answer after the bound is a failure. The alarms after one still busy are not tried (each would
// keep the user waiting as long again, with Cancel off): they are named as not written.
TEST_F(ProcessAlarmsTest, DisableAllWritesTheFourModesOnTheTimer)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> first;  // answers of alert 5's mode
        const wchar_t* page;
        bool nextEnabled;
        int firstWrites;
        const wchar_t* shown = nullptr;  // the page's words after a failure
        bool readFails = false;          // alert 5 cannot be read
        const wchar_t* menu = L"Hi-Hi alarm";
    } cases[] = {
        {"all taken", {0}, L"ProcessAlarmsDisabled", true, 1},
        {"busy, then taken", Busy(2, {0}), L"ProcessAlarmsDisabled", true, 3},
        {"busy until the bound",
         {kBusy},
         L"DisablingProcessAlarm",
         true,
         kBusyWrites,
         L"Hi-Hi alarm: Unknown Error\nHi alarm: not written: the device was still busy with an alarm before it.\n"
         L"Lo alarm: not written: the device was still busy with an alarm before it.\nLo-Lo alarm: not written: the "
         L"device was still busy with an alarm before it.",
         false,
         L"Hi-Hi alarm, Hi alarm, Lo alarm, Lo-Lo alarm"},
        {"refused", {kFailure}, L"DisablingProcessAlarm", true, 1, L"Hi-Hi alarm: Unknown Error"},
        // Its write carries what was read: an alarm that was not read was named as refused though
        // nothing had been sent.
        {"not read",
         {0},
         L"DisablingProcessAlarm",
         true,
         0,
         L"Hi-Hi alarm: its settings could not be read, so it was not written. The answer of the device: Unknown "
         L"Error",
         true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptWrite(L"alert_5_mode", row.first);
        OpenMenu();
        if (row.readFails) bench.ScriptRead(L"alert_5_mode", {Answer(L"alert_5_mode", kFailure)});
        ChooseMenu(ConfigureProcessAlarms::kDisableAll);
        ASSERT_EQ(ActiveName(), L"DisablingProcessAlarm");
        EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
        AdvanceAndPump(clock, Wren::ProcessAlerts::kDisableDelayMs - 1);
        EXPECT_THAT(bench.writes, IsEmpty());
        AdvanceAndPump(clock, 1 + 30 * MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(WriteCount(L"alert_5_mode"), row.firstWrites);
        const bool stillBusy = row.first == std::vector<std::uint32_t>{kBusy};
        for (const int alert : {6, 7, 8})
            EXPECT_EQ(WriteCount(Alert(alert, L"mode")), stillBusy ? 0 : 1) << "later alerts";
        EXPECT_EQ(Enabled(DtmLib::kMethodOkButton), row.nextEnabled);
        if (std::wstring(row.page) == L"DisablingProcessAlarm") {
            // The refusal ended on "All process alarms have been disabled".
            EXPECT_EQ(
                ControlName(kMethodMessageControl),
                std::wstring(L"These process alarms have not been disabled; they keep their settings:\n") + row.shown);
            Next();
            EXPECT_EQ(ActiveName(), L"ConfigureProcessAlarms") << "back to the menu";
            EXPECT_EQ(ControlName(ConfigureProcessAlarms::kPrompt),
                      std::wstring(L"Select a process alarm option.\nThese process alarms have not been disabled; they "
                                   L"keep their settings: ") +
                          row.menu + L".");
        }
    }
}

// ---- Local display

class LocalDisplayTest : public ProcessAlertMethodTest {
protected:
    void OpenDisplay()
    {
        SetDeviceState(0, 0);
        Open(L"LocalDisplay", 347);
        ASSERT_EQ(ActiveName(), L"Configurelcd");
    }
    void Respond(std::vector<DtmLib::ItemValueResult> values)
    {
        DtmLib::ItemValueResultCollection results;
        for (const auto& value : values) results.Add(value);
        Active()->ProcessReadResponse(results);
    }
    // The unit page's read: the five variables (on) and the sensor type, one of them answered
    // `failedStatus` when `failed` names it.
    void RespondUnitItems(const std::wstring& failed = {}, std::uint32_t failedStatus = 0)
    {
        std::vector<DtmLib::ItemValueResult> values;
        for (const std::wstring& item : UnitItems())
            values.push_back(Answer(item, item == failed ? failedStatus : 0, item == L"sensor_1_type" ? 129 : 1));
        Respond(values);
    }
    static std::vector<std::wstring> UnitItems()
    {
        return {L"lcd_display_items_bit0", L"lcd_display_items_bit1", L"lcd_display_items_bit2",
                L"lcd_display_items_bit3", L"lcd_display_items_bit4", L"sensor_1_type"};
    }
};

TEST_F(LocalDisplayTest, DeviceModeChoosesTheRadioAndNoChoiceMeansDisabled)
{
    const struct {
        const char* name;
        int mode;
        int checked;  // 0: none
        const wchar_t* page;
        std::vector<std::wstring> writes;
    } cases[] = {
        {"off", 0, Configurelcd::kDisabled, L"ConfiguredDeviceDisplayPage", {L"lcd_operating_mode=0"}},
        {"periodic", 2, Configurelcd::kPeriodic, L"ConfigurelcdUnit", {}},
        {"a mode no choice shows", 1, 0, L"ConfiguredDeviceDisplayPage", {L"lcd_operating_mode=0"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenDisplay();
        EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
        Respond({Answer(L"lcd_operating_mode", 0, row.mode)});
        EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
        EXPECT_TRUE(Enabled(DtmLib::kMethodCancelButton));
        EXPECT_EQ(Checked(Configurelcd::kDisabled), row.checked == Configurelcd::kDisabled);
        EXPECT_EQ(Checked(Configurelcd::kPeriodic), row.checked == Configurelcd::kPeriodic);
        Next();
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_THAT(bench.writes, ElementsAreArray(row.writes));
    }
}

// A mode that was not read checked nothing, and Next did nothing without a word. The page reads
// the mode again (busy repeated) and ends naming the read when it still fails; nothing is written.
TEST_F(LocalDisplayTest, ModeNotReadIsReadAgainOrEndsNamingTheRead)
{
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> reads;  // the page's own reads of the mode
        const wchar_t* page;
        int checked;
    } cases[] = {
        {"read again", {Answer(L"lcd_operating_mode", 0, 2)}, L"Configurelcd", Configurelcd::kPeriodic},
        {"busy, then read",
         {Answer(L"lcd_operating_mode", kBusy), Answer(L"lcd_operating_mode", 0, 0)},
         L"Configurelcd",
         Configurelcd::kDisabled},
        {"refused", {Answer(L"lcd_operating_mode", kFailure)}, L"AbortOnError", 0},
        {"busy for ever", {Answer(L"lcd_operating_mode", kBusy)}, L"AbortOnError", 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenDisplay();
        bench.ScriptRead(L"lcd_operating_mode", row.reads);
        Respond({Answer(L"lcd_operating_mode", kFailure)});
        AdvanceAndPump(clock, 25 * MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_THAT(bench.writes, IsEmpty());
        if (row.checked != 0) {
            EXPECT_TRUE(Checked(row.checked));
            EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
        } else {
            EXPECT_THAT(ControlName(kMethodMessageControl),
                        ::testing::HasSubstr(L"operating mode of the local display could not be read"));
        }
    }
}

TEST_F(LocalDisplayTest, ALaterResponseKeepsTheUsersChoice)
{
    OpenDisplay();
    Respond({Answer(L"lcd_operating_mode", 0, 2)});
    Choose(Configurelcd::kDisabled, Configurelcd::kPeriodic, Configurelcd::kDisabled);
    Respond({Answer(L"lcd_operating_mode", 0, 2)});
    EXPECT_TRUE(Checked(Configurelcd::kDisabled));
}

// The page's first answer can come before its activation turns the buttons off (the read of its
// creation): the answer of the activation brings both back.
TEST_F(LocalDisplayTest, CancelStaysDisabledAfterTheModeWasRead)
{
    OpenDisplay();
    Respond({Answer(L"lcd_operating_mode", 0, 2)});
    ASSERT_TRUE(Checked(Configurelcd::kPeriodic));
    Active()->OnSetActive();
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    Respond({Answer(L"lcd_operating_mode", 0, 2)});
    EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
    EXPECT_TRUE(Enabled(DtmLib::kMethodCancelButton));
    Click(DtmLib::kMethodCancelButton);
    EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    EXPECT_THAT(bench.writes, IsEmpty());
}

TEST_F(LocalDisplayTest, TerminalTemperatureFollowsTheSensorType)
{
    const struct {
        int sensorType;
        bool terminal;
    } cases[] = {{128, false}, {129, true}, {250, false}, {251, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sensorType);
        Reset();
        OpenDisplay();
        Respond({Answer(L"lcd_operating_mode", 0, 2)});
        Next();
        ASSERT_EQ(ActiveName(), L"ConfigurelcdUnit");
        Respond({Answer(L"sensor_1_type", 0, row.sensorType)});
        CComPtr<IDtmControl> box = Active()->GetDtmControlFromID(ConfigurelcdUnit::kTerminalTemperature);
        ASSERT_TRUE(box);
        VARIANT_BOOL enabled = VARIANT_FALSE;
        ASSERT_TRUE(SUCCEEDED(box->get_Enable(&enabled)));
        EXPECT_EQ(enabled != VARIANT_FALSE, row.terminal);
    }
}

TEST_F(LocalDisplayTest, PeriodicWritesModeAndTheFiveVariables)
{
    const struct {
        const char* name;
        std::uint32_t status;
        const wchar_t* page;
    } cases[] = {
        {"taken", 0, L"ConfiguredDeviceDisplayPage"},
        {"refused", kFailure, L"DisplayResponseStatusPage"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptWrite(L"lcd_operating_mode", {row.status});
        OpenDisplay();
        Respond({Answer(L"lcd_operating_mode", 0, 2)});
        Next();
        ASSERT_EQ(ActiveName(), L"ConfigurelcdUnit");
        RespondUnitItems();
        Next();
        EXPECT_EQ(ActiveName(), row.page);
        std::vector<std::wstring> items;
        for (const std::wstring& write : bench.writes) items.push_back(write.substr(0, write.find(L'=')));
        EXPECT_THAT(
            items, ElementsAreArray({L"lcd_operating_mode", L"lcd_display_items_bit0", L"lcd_display_items_bit1",
                                     L"lcd_display_items_bit2", L"lcd_display_items_bit3", L"lcd_display_items_bit4"}));
        EXPECT_EQ(bench.writes.front(), L"lcd_operating_mode=2");
        if (row.status == 0) continue;
        // The refusal said only the device's answer, and its Next led to "The method has been completed".
        EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"The local display could not be configured"));
        Next();
        EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    }
}

// Periodic with no variable chosen was written, and the display cycled through nothing.
TEST_F(LocalDisplayTest, PeriodicWithNoVariableIsRefusedWithItsReason)
{
    OpenDisplay();
    Respond({Answer(L"lcd_operating_mode", 0, 2)});
    Next();
    ASSERT_EQ(ActiveName(), L"ConfigurelcdUnit");
    std::vector<DtmLib::ItemValueResult> values;
    for (const std::wstring& item : UnitItems()) values.push_back(Answer(item, 0, item == L"sensor_1_type" ? 129 : 0));
    Respond(values);
    bench.messages.clear();
    Next();
    EXPECT_EQ(ActiveName(), L"ConfigurelcdUnit");
    ASSERT_EQ(bench.messages.size(), 1u);
    EXPECT_THAT(bench.messages[0].text, HasSubstr(L"Choose at least one variable"));
    EXPECT_THAT(bench.writes, IsEmpty());
}

// A variable whose read failed was written as its box stood, unchecked: a refused or busy read
// switched the display's variables off and the end page said "has been configured". Next writes
// nothing until all six are read (busy repeated); one still not read ends naming the read.
TEST_F(LocalDisplayTest, VariablesNotReadAreNeverWritten)
{
    const struct {
        const char* name;
        const wchar_t* failed;                       // answered failing in the page's read
        std::vector<DtmLib::ItemValueResult> reads;  // the page's own reads of it after that
        const wchar_t* page;
    } cases[] = {
        {"a variable refused",
         L"lcd_display_items_bit1",
         {Answer(L"lcd_display_items_bit1", kFailure)},
         L"AbortOnError"},
        {"a variable busy for ever",
         L"lcd_display_items_bit1",
         {Answer(L"lcd_display_items_bit1", kBusy)},
         L"AbortOnError"},
        {"the sensor type refused", L"sensor_1_type", {Answer(L"sensor_1_type", kFailure)}, L"AbortOnError"},
        {"busy, then read",
         L"lcd_display_items_bit1",
         {Answer(L"lcd_display_items_bit1", kBusy), Answer(L"lcd_display_items_bit1", 0, 1)},
         L"ConfiguredDeviceDisplayPage"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenDisplay();
        Respond({Answer(L"lcd_operating_mode", 0, 2)});
        Next();
        ASSERT_EQ(ActiveName(), L"ConfigurelcdUnit");
        bench.ScriptRead(row.failed, row.reads);
        RespondUnitItems(row.failed, row.failed == std::wstring(L"sensor_1_type") ? kFailure : kBusy);
        if (ActiveName() == L"ConfigurelcdUnit") {
            EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton)) << "nothing to write before the read";
        }
        Next();
        EXPECT_THAT(bench.writes, IsEmpty());
        if (ActiveName() == L"ConfigurelcdUnit") {
            EXPECT_TRUE(Enabled(DtmLib::kMethodCancelButton)) << "the read can be cancelled";
        }
        AdvanceAndPump(clock, 25 * MethodRetry::kStandardPauseMs);
        if (std::wstring(row.page) == L"AbortOnError") {
            EXPECT_EQ(ActiveName(), row.page);
            EXPECT_THAT(ControlName(kMethodMessageControl),
                        ::testing::HasSubstr(L"variables the local display shows, or the sensor type"));
            EXPECT_THAT(bench.writes, IsEmpty());
            continue;
        }
        ASSERT_EQ(ActiveName(), L"ConfigurelcdUnit");
        EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
        Next();
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_THAT(bench.writes, Contains(L"lcd_display_items_bit1=1")) << "the value read, not the box's default";
    }
}

// ---- Device variable trim reset

class TrimResetTest : public ProcessAlertMethodTest {
protected:
    void ScriptReads()
    {
        for (const wchar_t* item : {L"standardized_status_3_drilled", L"sensor_1_lower_trim_point_value_80",
                                    L"battery_digital_units33", L"PCNTRNGSTATUS", L"battery_digital_value33"})
            bench.ScriptRead(item, {Answer(item, 0)});
    }
    void OpenTrimReset()
    {
        SetDeviceState(0, 0);
        Open(L"DeviceVariableTrimReset", 890);
        ASSERT_EQ(ActiveName(), L"LoopToManualWarningMessage");
        Next();
        ASSERT_EQ(ActiveName(), L"DeviceVarTrimResetMessage");
    }
};

// The warning page is a screen the sensor configuration shares; in this method it carries the
// method's own title.
TEST_F(TrimResetTest, FirstPageWasTitledConfigureSensor)
{
    const struct {
        const wchar_t* useCase;
        int methodId;
        const wchar_t* title;
    } cases[] = {{L"DeviceVariableTrimReset", 890, L"Device Variable Trim Reset"},
                 {L"ConfigureSensor", 891, L"Configure Sensor"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.methodId);
        Reset();
        SetDeviceState(0, 0);
        bench.ScriptRead(L"sensor_1_type", {MethodBench::Value(L"sensor_1_type", CComVariant(1))});
        bench.ScriptRead(L"sensor_1_connection", {MethodBench::Value(L"sensor_1_connection", CComVariant(3))});
        Open(row.useCase, row.methodId);
        ASSERT_EQ(ActiveName(), L"LoopToManualWarningMessage");
        ASSERT_NE(Active()->m_psp.pszTitle, nullptr);
        EXPECT_STREQ(Active()->m_psp.pszTitle, row.title);
    }
}

TEST_F(TrimResetTest, ResetWritesReadsAgainAndEndsAfterTheWait)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> statuses;
        const wchar_t* failedRead;
        const wchar_t* page;
        int writes;
        int statusReads;  // of "PCNTRNGSTATUS"
    } cases[] = {
        {"taken", {0}, nullptr, L"MethodCompletePage", 1, 2},
        {"busy twice, then taken", Busy(2, {0}), nullptr, L"MethodCompletePage", 3, 2},
        {"busy until the bound", {kBusy}, nullptr, L"AbortOnError", kBusyWrites, 0},
        {"refused", {kFailure}, nullptr, L"AbortOnError", 1, 0},
        // A read after the reset that failed showed the device's answer alone, a busy one at once:
        // busy is read again, and a failure names the read and the reset that stays.
        {"supply voltage units unreadable", {0}, L"battery_digital_units33", L"AbortOnError", 1, 0},
        {"supply voltage units busy, then read", {0}, L"battery_digital_units33", L"MethodCompletePage", 1, 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        ScriptReads();
        bench.ScriptWrite(L"device_variable_trim_code", row.statuses);
        const bool busy = std::string(row.name).find("busy, then") != std::string::npos;
        if (row.failedRead != nullptr) {
            bench.ScriptRead(
                row.failedRead,
                busy ? std::vector<DtmLib::ItemValueResult>{Answer(row.failedRead, kBusy), Answer(row.failedRead, 0)}
                     : std::vector<DtmLib::ItemValueResult>{Answer(row.failedRead, kFailure)});
        }
        OpenTrimReset();
        Next();
        AdvanceAndPump(clock, 30 * MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        if (row.failedRead != nullptr && !busy) {
            EXPECT_THAT(ControlName(kMethodMessageControl),
                        ::testing::HasSubstr(L"The device took the trim reset, but its state could not be read"));
            EXPECT_THAT(ControlName(kMethodMessageControl), ::testing::HasSubstr(L"(Trim Code 2)"));
        }
        EXPECT_EQ(WriteCount(L"device_variable_trim_code"), row.writes);
        EXPECT_THAT(bench.writes, Contains(L"device_variable_trim_code=2"));
        EXPECT_EQ(bench.ReadCount(L"PCNTRNGSTATUS"), row.statusReads);
    }
}

// While the reads after the reset are repeated for a busy device, the page says so and takes no
// second Next: Next sent the reset again on every click.
TEST_F(TrimResetTest, ABusyDeviceIsWaitedForWithNextOff)
{
    ScriptReads();
    bench.ScriptRead(L"PCNTRNGSTATUS", {Answer(L"PCNTRNGSTATUS", kBusy), Answer(L"PCNTRNGSTATUS", 0)});
    OpenTrimReset();
    Next();
    ASSERT_EQ(ActiveName(), L"DeviceVarTrimResetMessage");
    EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
    EXPECT_TRUE(Enabled(DtmLib::kMethodCancelButton));
    EXPECT_THAT(ControlName(kMethodMessageControl), ::testing::HasSubstr(L"The device is busy"));
    Next();
    Next();
    EXPECT_EQ(WriteCount(L"device_variable_trim_code"), 1);
    AdvanceAndPump(clock, MethodRetry::kStandardPauseMs);
    EXPECT_EQ(ActiveName(), L"DeviceVarTrimResetDelay");
    EXPECT_EQ(WriteCount(L"device_variable_trim_code"), 1);
}

TEST_F(TrimResetTest, DelayPageWaitsThreeSecondsWithItsButtonsOff)
{
    ScriptReads();
    OpenTrimReset();
    Next();
    ASSERT_EQ(ActiveName(), L"DeviceVarTrimResetDelay");
    EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    AdvanceAndPump(clock, Wren::TrimReset::kDelayMs - 1);
    EXPECT_EQ(ActiveName(), L"DeviceVarTrimResetDelay");
    EXPECT_EQ(bench.ReadCount(L"battery_digital_value33"), 0);
    AdvanceAndPump(clock, 1);
    EXPECT_EQ(ActiveName(), L"MethodCompletePage");
    EXPECT_EQ(bench.ReadCount(L"battery_digital_value33"), 1);
}

}  // namespace process_alert_method
}  // namespace wren::test
