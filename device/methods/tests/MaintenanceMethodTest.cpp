// The master reset (function 138) and the default configuration (function 1900): the page graph
// over the device's answers, the order of the device requests, the polls after the reset and the
// repeats of busy and 0xBD answers.
#include "device/methods/maintenance/DefaultConfiguration.h"
#include "device/methods/maintenance/MasterReset.h"
#include "device/methods/maintenance/ReplacePower.h"
#include "device/methods/tests/MethodFixture.h"

#include "hartlib/HartConfiguration.h"
#include "hartlib/HartHostToDeviceConverter.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace wren::test {
namespace maintenance_method {

using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The table tests use this as a refusal with no handling of its own: the abort pages that show the
// device's answer give "Unknown Error" for it. The methods tell the other statuses below apart, so
// each of those leads to its own page or number of repeats.
constexpr std::uint32_t kFailure = 0x80000999u;
// Busy is the status that gets repeated up to a bound. In the default configuration that is the
// first write plus twenty repetitions, so a device that stays busy sees 21 writes of the item.
constexpr std::uint32_t kBusy = 0x800000BAu;
// Whether 0xBD is repeated depends on the step: the burst variables, the event notification and
// the trend are sent again on it, while the trigger of burst message 1 ends the pass at the first
// one.
constexpr std::uint32_t kXmtrError = 0x800000BDu;
constexpr std::uint32_t kRestricted = 0x800000B7u;
// This and the next status are warnings: the device carried the request out. A step either accepts
// its warning and the pass stays clean, or the pass goes on and ends on SomeErrorsWereEncountered.
constexpr std::uint32_t kBurstConflict = 0x0400000Cu;
constexpr std::uint32_t kPeriodIncreased = 0x0400000Fu;

// The value counts only with status 0. Any other status, a warning included, becomes a failure
// result and the value is dropped.
DtmLib::ItemValueResult Answer(const std::wstring& item, std::uint32_t status, int value = 0)
{
    return status == 0 ? MethodBench::Value(item, CComVariant(value)) : MethodBench::Failure(item, status);
}

// Builds a script of answers for one item: Repeated(kBusy, 10, {0}) is ten busy answers followed
// by one success. Without a tail the last status goes on answering further requests, which is what
// the rows with a device that stays busy rely on.
std::vector<std::uint32_t> Repeated(std::uint32_t status, int times, std::vector<std::uint32_t> then = {})
{
    std::vector<std::uint32_t> statuses(static_cast<std::size_t>(times), status);
    statuses.insert(statuses.end(), then.begin(), then.end());
    return statuses;
}

// Helpers shared by the power module, master reset and default configuration tests. They look at
// the bench from two sides: the trace keeps reads and writes in one sequence, for tests of request
// order, while the list of writes serves for counts and values.
class MaintenanceMethodTest : public MethodFixture {
protected:
    // The device requests of the trace (reads and writes), in order.
    std::vector<std::wstring> DeviceRequests() const
    {
        std::vector<std::wstring> requests;
        // rfind with position 0 can match only at the start, so this is a prefix test. Trace
        // entries with another prefix are left out of the comparison.
        for (const std::wstring& entry : bench.trace)
            if (entry.rfind(L"read:", 0) == 0 || entry.rfind(L"write:", 0) == 0) requests.push_back(entry);
        return requests;
    }
    // Counts repetitions too: an item sent once and repeated twenty times gives 21.
    int WriteCount(const std::wstring& item) const
    {
        int count = 0;
        // A write is recorded as item=value. Searching with the equals sign keeps an item whose
        // name merely begins with the wanted one from being counted.
        for (const std::wstring& entry : bench.writes)
            if (entry.rfind(item + L"=", 0) == 0) ++count;
        return count;
    }
    // Clears the radio buttons from first to last and checks the chosen one, so the choice must
    // lie within that range. It acts on the page that is active now and has to come before the
    // click on Next that acts on the choice.
    void Choose(int first, int last, int choice) { ::CheckRadioButton(Active()->m_hWnd, first, last, choice); }

    // The waits of the pages run on this clock, so a test passes ten seconds at once through
    // AdvanceAndPump. It belongs to the test object, not to a table row: the time goes on from one
    // row to the next.
    ManualClockForTesting clock;
};

// ---- Power module replacement

TEST_F(MaintenanceMethodTest, ReplacePowerResetsTheBatteryLifeOnlyWhenChosen)
{
    // The battery life is reset by reading reset_battery, so the number of reads shows whether the
    // request went out. Zero reads in the row without a reset prove that the device was left
    // alone, which the page reached could not show by itself.
    const struct {
        const char* name;
        int choice;
        std::uint32_t status;
        const wchar_t* page;
        int reads;
    } cases[] = {
        {"reset", ReplacePower::kReset, 0, L"BatteryLifeIndicator", 1},
        // Not resetting ended on "The method has been completed".
        {"no reset", ReplacePower::kDoNotReset, 0, L"MethodCancelPage", 0},
        // A refused reset went on to "The battery life has been reset".
        {"reset refused", ReplacePower::kReset, kFailure, L"AbortOnError", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // Scripted for every row, though the row that does not reset must leave this answer
        // unused.
        bench.ScriptRead(L"reset_battery", {Answer(L"reset_battery", row.status)});
        SetDeviceState(0, 0);
        Open(L"ReplacePowerModule", 126);
        ASSERT_EQ(ActiveName(), L"ReplacePower");
        EXPECT_EQ(IsDlgButtonChecked(Active()->m_hWnd, ReplacePower::kReset), BST_CHECKED) << "reset first";
        Choose(ReplacePower::kReset, ReplacePower::kDoNotReset, row.choice);
        Click(DtmLib::kMethodOkButton);
        // The clock has not moved since the click: the request and the change of page both happen
        // within it.
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(bench.ReadCount(L"reset_battery"), row.reads);
        // Only the refused row gets here. The abort page has to give the device's answer and to be
        // the last page, with its OK button closing the method instead of leading on.
        if (row.status != 0) {
            EXPECT_EQ(ControlName(kMethodMessageControl),
                      L"The battery life has not been reset. The answer of the device: Unknown Error");
            EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Finish");
            Click(DtmLib::kMethodOkButton);
            EXPECT_EQ(bench.closes, 1) << "the method ends there";
        }
    }
}

// ---- Master reset

class MasterResetTest : public MaintenanceMethodTest {
protected:
    // A failed ASSERT_EQ in here leaves this helper only, and the calling test runs on. The tests
    // script the device's answers before this call or, for the default choice, need none.
    void OpenReset()
    {
        SetDeviceState(0, 0);
        Open(L"MasterReset", 138);
        ASSERT_EQ(ActiveName(), L"DeviceMasterReset");
    }
    // Sets the two values that pick the path. Signaling 4 leads to the request page; with
    // signaling 1 the wireless mode is read too, and mode 4 puts a write of the shed time before
    // the reset. Tests that need another answer script the same item again afterwards, which
    // replaces the one given here.
    void ScriptDevice(int signaling, int wireless, std::uint32_t resetStatus = 0)
    {
        bench.ScriptRead(L"physical_signaling_code", {Answer(L"physical_signaling_code", 0, signaling)});
        bench.ScriptRead(L"wireless_mode", {Answer(L"wireless_mode", 0, wireless)});
        // The reset is sent as a read of device_reset, so it appears in the trace as a read and
        // its status is the device's answer to the reset.
        bench.ScriptRead(L"device_reset", {Answer(L"device_reset", resetStatus)});
        // This is asked for only after the reset, once the polls have ended with a device that
        // answers or is still busy. Success is the default, so tests of other steps need not care
        // about it.
        bench.ScriptRead(L"calibrator_mode", {Answer(L"calibrator_mode", 0)});
    }
    // Needs the DeviceMasterReset page to be active. On the direct path the click alone sends the
    // reset; on the request path it only reads the signaling, and the reset follows after the
    // wait.
    void ChooseReset()
    {
        Choose(DeviceMasterReset::kDoNotReset, DeviceMasterReset::kReset, DeviceMasterReset::kReset);
        Click(DtmLib::kMethodOkButton);
    }
};

// The harmless choice must be the one preset: a user who just clicks Next gets the cancel page
// with a note, and the device sees no request.
TEST_F(MasterResetTest, NotResettingIsTheDefaultAndTouchesNothing)
{
    OpenReset();
    EXPECT_EQ(IsDlgButtonChecked(Active()->m_hWnd, DeviceMasterReset::kDoNotReset), BST_CHECKED);
    // Opening the method may already have sent requests, so the count is compared with the one
    // before the click, not with zero.
    const std::size_t before = DeviceRequests().size();
    Click(DtmLib::kMethodOkButton);
    // It ended on "The method has been completed" though nothing was done.
    EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    // The note belongs to the method page class, not to the page type that Active() returns, hence
    // the cast.
    EXPECT_EQ(dynamic_cast<CWrenRev1DtmMethodPage*>(Active())->GetNote(), L"Nothing has been changed in the device.");
    EXPECT_EQ(DeviceRequests().size(), before);
}

// Checks the exact sequence of requests that Next causes. The order matters because the shed time
// must be in the device before the reset is sent.
TEST_F(MasterResetTest, SignalingAndWirelessModeChooseThePathAndTheRequests)
{
    const struct {
        const char* name;
        int signaling;
        int wireless;
        const wchar_t* page;  // after Next
        // The full list, so an extra request fails the row as well. The wireless mode is missing
        // from the request path because it is not read there. The written shed time is 3600 s in
        // units of 1/32 ms: 3600 * 1000 * 32 = 115200000.
        std::vector<std::wstring> requests;
    } cases[] = {
        {"request path", 4, 4, L"MasterResetRequest", {L"read:physical_signaling_code"}},
        {"operational radio: shed time first",
         1,
         4,
         L"MasterResetProgressPlease",
         {L"read:physical_signaling_code", L"read:wireless_mode", L"write:shed_time=115200000", L"read:device_reset"}},
        {"radio not operational: reset only",
         1,
         1,
         L"MasterResetProgressPlease",
         {L"read:physical_signaling_code", L"read:wireless_mode", L"read:device_reset"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        ScriptDevice(row.signaling, row.wireless);
        OpenReset();
        // Drops what opening the method sent, so that the list starts with the first request
        // caused by Next.
        bench.trace.clear();
        ChooseReset();
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_THAT(DeviceRequests(), ElementsAreArray(row.requests));
    }
}

// On the request path both requests wait for the timer of the page, and neither button is enabled
// meanwhile, so the user can neither hurry nor leave the wait.
TEST_F(MasterResetTest, RequestPathSendsShedTimeAndResetAfterTenSeconds)
{
    // Wireless mode 1 would skip the shed time on the direct path. Here the shed time is written
    // all the same, because this path does not ask for the mode.
    ScriptDevice(4, 1);
    OpenReset();
    ChooseReset();
    ASSERT_EQ(ActiveName(), L"MasterResetRequest");
    EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    bench.trace.clear();
    // One millisecond short of the wait nothing may have been sent. The single millisecond added
    // below then triggers both requests, which pins the delay from both sides.
    AdvanceAndPump(clock, Wren::MasterReset::kResetWaitMs - 1);
    EXPECT_THAT(DeviceRequests(), IsEmpty());
    AdvanceAndPump(clock, 1);
    EXPECT_EQ(ActiveName(), L"MasterResetRequestCompleted");
    EXPECT_THAT(DeviceRequests(), ElementsAreArray({L"write:shed_time=115200000", L"read:device_reset"}));
}

// A refused shed time or reset request ends on the abort page; the reset is never reported sent
// when the device refused it. A refused reset showed only the device's answer, the shed time
// written for it left in the device unnamed: the page names both.
TEST_F(MasterResetTest, RefusedShedTimeOrResetShowsTheAbortPage)
{
    // The two statuses are the answers to the shed time write and to the reset. When the shed time
    // is refused the reset must not be sent, so resetReads is 0. The leftover shed time is named
    // only when it was written and the reset was then refused, which excludes the row with
    // wireless mode 1.
    const struct {
        const char* name;
        int signaling;
        int wireless;
        std::uint32_t shedTime;
        std::uint32_t reset;
        int resetReads;
        const wchar_t* shown;  // null: the device's answer alone
        bool shedTimeNamed;
    } cases[] = {
        {"shed time, direct path", 1, 4, kFailure, 0, 0, nullptr, false},
        {"reset, direct path", 1, 4, 0, kFailure, 1, L"The device did not take the master reset", true},
        {"reset, direct path, radio not operational", 1, 1, 0, kFailure, 1, L"did not take the master reset", false},
        {"shed time, request path", 4, 4, kFailure, 0, 0, nullptr, false},
        {"reset, request path", 4, 4, 0, kFailure, 1, L"The device did not take the master reset", true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        ScriptDevice(row.signaling, row.wireless, row.reset);
        // ScriptDevice covers reads only, so the answer to the write is set here.
        bench.ScriptWrite(L"shed_time", {row.shedTime});
        OpenReset();
        ChooseReset();
        // The direct path has already reached the abort page at the click. The request path sends
        // its requests only after this wait, so one call serves the rows of both.
        AdvanceAndPump(clock, Wren::MasterReset::kResetWaitMs);
        EXPECT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_EQ(bench.ReadCount(L"device_reset"), row.resetReads);
        // This item is what the progress page polls after a reset. Zero reads show that no polling
        // began for a reset that was not taken.
        EXPECT_EQ(bench.ReadCount(L"device_specific_status_0"), 0);
        if (row.shown != nullptr) {
            EXPECT_THAT(ControlName(kMethodMessageControl), ::testing::HasSubstr(row.shown));
        }
        // Compared in both directions: the sentence must also be absent where no shed time was
        // left in the device.
        EXPECT_EQ(ControlName(kMethodMessageControl).find(L"shed time written for the reset (3600 s) stays") !=
                      std::wstring::npos,
                  row.shedTimeNamed);
    }
}

// A failed read kept the page without a word: Next seemed to do nothing.
TEST_F(MasterResetTest, FailedSignalingOrWirelessReadEndsNamingTheRead)
{
    // Both rows use signaling 1, since the wireless mode is read only on that path. Whichever read
    // fails, nothing has been written and no reset sent when the method ends.
    const struct {
        const wchar_t* item;
        const wchar_t* shown;
    } cases[] = {
        {L"physical_signaling_code", L"The physical signaling of the device could not be read"},
        {L"wireless_mode", L"The wireless mode of the device could not be read"},
    };
    for (const auto& row : cases) {
        // SCOPED_TRACE needs narrow text. Copying character by character is enough because the
        // item names are plain ASCII.
        SCOPED_TRACE(std::string(row.item, row.item + wcslen(row.item)));
        Reset();
        ScriptDevice(1, 4);
        // Replaces the good answer that ScriptDevice has just set for this item; the other item
        // keeps its own.
        bench.ScriptRead(row.item, {Answer(row.item, kFailure)});
        OpenReset();
        ChooseReset();
        EXPECT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_THAT(ControlName(kMethodMessageControl), ::testing::HasSubstr(row.shown));
        EXPECT_THAT(bench.writes, IsEmpty());
        EXPECT_EQ(bench.ReadCount(L"device_reset"), 0);
    }
}

// The calibrator mode read after the device answered: a busy answer ended the method at once, and
// a refusal showed only the device's answer; it is read again while busy, and a refusal names it.
// A poll that got no answer ended saying that the device "answers again": it says that it has not
// answered since the reset.
TEST_F(MasterResetTest, ProgressPollsWhileBusyThenEnds)
{
    // The polls end in one of three ways. No answer (0x80000016 or 0x80000027) aborts after one
    // poll without reading the calibrator mode. Success or another failure shows that the device
    // is back. The eleventh busy answer gives up on MasterResetStruck, where a refused calibrator
    // mode no longer changes the page.
    const struct {
        const char* name;
        std::vector<std::uint32_t> polls;
        std::vector<std::uint32_t> calibrator;
        const wchar_t* page;
        int reads;
        int calibratorReads;
        // The default serves the rows that leave this out. The text is compared only for rows that
        // end on the abort page, so for the others it has no effect.
        const wchar_t* words = L"its calibrator mode could not be read afterwards";
    } cases[] = {
        {"no answer", {0x80000016u}, {0}, L"AbortOnError", 1, 0, L"it has not answered since"},
        {"lost connection", {0x80000027u}, {0}, L"AbortOnError", 1, 0, L"it has not answered since"},
        {"answers at once", {0}, {0}, L"MasterResetCompleted", 1, 1},
        {"ten busy, then answers", Repeated(kBusy, 10, {0}), {0}, L"MasterResetCompleted", 11, 1},
        {"eleven busy", Repeated(kBusy, 11, {0}), {0}, L"MasterResetStruck", 11, 1},
        {"eleven busy, calibrator mode refused", Repeated(kBusy, 11), {kFailure}, L"MasterResetStruck", 11, 1},
        {"another failure ends the wait", {kFailure}, {0}, L"MasterResetCompleted", 1, 1},
        {"calibrator mode refused", {0}, {kFailure}, L"AbortOnError", 1, 1},
        {"calibrator mode busy, then read", {0}, {kBusy, 0}, L"MasterResetCompleted", 1, 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // Signaling 1 with wireless mode 1 is the shortest way to the progress page: the reset
        // goes out at the click and no shed time is written.
        ScriptDevice(1, 1);
        std::vector<DtmLib::ItemValueResult> answers;
        for (const std::uint32_t status : row.polls) answers.push_back(Answer(L"device_specific_status_0", status));
        bench.ScriptRead(L"device_specific_status_0", answers);
        std::vector<DtmLib::ItemValueResult> calibrator;
        for (const std::uint32_t status : row.calibrator) calibrator.push_back(Answer(L"calibrator_mode", status));
        // Overrides the single success from ScriptDevice, so that a row can make the calibrator
        // mode busy first: {kBusy, 0} must give two reads.
        bench.ScriptRead(L"calibrator_mode", calibrator);
        OpenReset();
        ChooseReset();
        ASSERT_EQ(ActiveName(), L"MasterResetProgressPlease");
        EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
        AdvanceAndPump(clock, Wren::MasterReset::kResetWaitMs - 1);
        EXPECT_EQ(bench.ReadCount(L"device_specific_status_0"), 0) << "the first poll after ten seconds";
        // The first millisecond completes the ten seconds and brings the first poll. Eleven polls
        // need ten pauses after it, so twenty leave room for repeating the calibrator mode as
        // well.
        AdvanceAndPump(clock, 1 + 20 * Wren::MasterReset::kPollPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(bench.ReadCount(L"device_specific_status_0"), row.reads);
        EXPECT_EQ(bench.ReadCount(L"calibrator_mode"), row.calibratorReads);
        // Converted to wstring because comparing two wchar_t pointers would compare addresses, not
        // text.
        if (std::wstring(row.page) == L"AbortOnError") {
            EXPECT_THAT(ControlName(kMethodMessageControl), ::testing::HasSubstr(row.words));
        }
    }
}

// ---- Default configuration

// The settings the pass replaces, as the device reads them before the pass (none of them the
// factory value), in the order the pass writes them.
const std::pair<const wchar_t*, int> kDeviceSettings[] = {
    {L"compat_burst_cmd_0", 9},
    {L"compat_burst_vars_0_0", 7},
    {L"compat_burst_vars_1_0", 7},
    {L"compat_burst_vars_2_0", 7},
    {L"compat_burst_vars_3_0", 7},
    {L"compat_burst_vars_4_0", 7},
    {L"compat_burst_vars_5_0", 7},
    {L"compat_burst_vars_6_0", 7},
    {L"compat_burst_vars_7_0", 7},
    {L"compat_burst_trig_mode_0", 1},
    {L"compat_burst_trig_class_0", 1},
    {L"compat_burst_trig_units_0", 32},
    {L"compat_trig_level_0", 5},
    {L"compat_update_per_0", 64000},
    {L"compat_max_update_per_0", 64000},
    {L"compat_burst_mode_0", 0},
    {L"compat_burst_mode_1", 2},
    {L"compat_burst_mode_2", 2},
    {L"power_mode", 1},
    {L"event_notification_control_n", 1},
    {L"trend_control", 1},
    {L"trend_device_variable_code", 1},
    {L"trend_sample_interval", 30},
    {L"calibrator_mode", 1},
    {L"sensor_accuracy_mode", 1},
};

// OpenDefault prepares a device whose settings all differ from the factory set-up, and RunPass
// confirms the warning and lets the whole pass run. Because of that difference a put-back write
// can be told from a write of the pass by its value.
class DefaultConfigurationTest : public MaintenanceMethodTest {
protected:
    // Scripts reads only, so answers to writes that a test set before this call stay in force.
    // Reads that should fail are scripted after it, before RunPass, because the pass and not the
    // opening asks for these settings.
    void OpenDefault(int sensorType = 0, std::uint32_t sensorStatus = 0)
    {
        SetDeviceState(0, 0);
        for (const auto& [item, value] : kDeviceSettings) bench.ScriptRead(item, {Answer(item, 0, value)});
        bench.ScriptRead(L"sensor_1_type", {Answer(L"sensor_1_type", sensorStatus, sensorType)});
        Open(L"DefaultConfiguration", 1900);
        ASSERT_EQ(ActiveName(), L"WarnSettingsWillBeModified");
    }
    // Continue on the warning, then the pass on the page timer, with every repetition.
    void RunPass()
    {
        Choose(WarnSettingsWillBeModified::kCancelChoice, WarnSettingsWillBeModified::kContinueChoice,
               WarnSettingsWillBeModified::kContinueChoice);
        // From here on the user cannot step in: both buttons stay disabled while the page's timer
        // drives the pass.
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), L"ConfigurationInProgress");
        EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
        EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
        // This one advance has to cover the start delay, every repetition and a possible put-back.
        // The longest script repeats a write 32 times, so 120 pauses leave a margin. If the repeat
        // bounds grow, this has to grow too, or the tests would still find ConfigurationInProgress
        // active.
        AdvanceAndPump(clock, Wren::DefaultConfiguration::kStartDelayMs + 120 * MethodRetry::kStandardPauseMs);
    }
};

// As with the master reset, a plain click on Next must change nothing, so Cancel is the preset
// choice and the cancel page carries the same note.
TEST_F(DefaultConfigurationTest, WarningDefaultsToCancelAndWritesNothing)
{
    OpenDefault();
    EXPECT_EQ(IsDlgButtonChecked(Active()->m_hWnd, WarnSettingsWillBeModified::kCancelChoice), BST_CHECKED);
    // GetDlgItemTextW cuts the text at 63 characters plus the terminator. The expected caption has
    // 29, so the comparison sees the whole of it.
    wchar_t caption[64] = {};
    ::GetDlgItemTextW(Active()->m_hWnd, WarnSettingsWillBeModified::kContinueChoice, caption, 64);
    EXPECT_EQ(std::wstring(caption), L"Continue - Reset this device.");
    Click(DtmLib::kMethodOkButton);
    // It ended on "The method has been completed" though nothing was done.
    EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    EXPECT_EQ(dynamic_cast<CWrenRev1DtmMethodPage*>(Active())->GetNote(), L"Nothing has been changed in the device.");
    EXPECT_THAT(bench.writes, IsEmpty());
}

// Checks the order of all items but the values of only four of them. Later steps rely on this
// order: the put-back goes through it backwards, and the status table names items that must not
// have been reached.
TEST_F(DefaultConfigurationTest, PassWritesTheFactorySetUpInOrder)
{
    OpenDefault();
    RunPass();
    EXPECT_EQ(ActiveName(), L"DefaultConfigurationSuccessful");
    std::vector<std::wstring> items;
    // Keeps the part before the equals sign, so a changed value does not disturb the check of the
    // order.
    for (const std::wstring& write : bench.writes) items.push_back(write.substr(0, write.find(L'=')));
    EXPECT_THAT(items, ElementsAreArray({L"compat_burst_cmd_0",
                                         L"compat_burst_vars_0_0",
                                         L"compat_burst_vars_1_0",
                                         L"compat_burst_vars_2_0",
                                         L"compat_burst_vars_3_0",
                                         L"compat_burst_vars_4_0",
                                         L"compat_burst_vars_5_0",
                                         L"compat_burst_vars_6_0",
                                         L"compat_burst_vars_7_0",
                                         L"compat_burst_trig_mode_0",
                                         L"compat_burst_trig_class_0",
                                         L"compat_burst_trig_units_0",
                                         L"compat_trig_level_0",
                                         L"compat_update_per_0",
                                         L"compat_max_update_per_0",
                                         L"compat_burst_mode_0",
                                         L"compat_burst_mode_1",
                                         L"compat_burst_mode_2",
                                         L"power_mode",
                                         L"event_notification_control_n",
                                         L"trend_control",
                                         L"trend_device_variable_code",
                                         L"trend_sample_interval",
                                         L"calibrator_mode",
                                         L"sensor_accuracy_mode"}));
    EXPECT_THAT(bench.writes, Contains(L"compat_burst_cmd_0=178"));
    // 1920000 is 60 * 32000, while the trend interval below is written as a plain 60: that item
    // takes seconds and is converted further down, as the last test shows.
    EXPECT_THAT(bench.writes, Contains(L"compat_update_per_0=1920000"));
    EXPECT_THAT(bench.writes, Contains(L"compat_burst_mode_0=2"));
    EXPECT_THAT(bench.writes, Contains(L"trend_sample_interval=60"));
}

// The unit written for the burst trigger depends on the sensor type that the pass reads from the
// device, so each row needs a freshly opened method with its own sensor type.
TEST_F(DefaultConfigurationTest, TriggerUnitsFollowTheSensorType)
{
    const struct {
        int sensorType;
        const wchar_t* write;
    } cases[] = {{0, L"compat_burst_trig_units_0=37"},
                 {128, L"compat_burst_trig_units_0=36"},
                 {250, L"compat_burst_trig_units_0=250"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.sensorType);
        Reset();
        OpenDefault(row.sensorType);
        RunPass();
        EXPECT_THAT(bench.writes, Contains(row.write));
    }
}

// Per step, the device's answers to one item: the final page, the error flag and the writes.
TEST_F(DefaultConfigurationTest, StatusScriptsDecideTheFinalPage)
{
    // A refusal or a device that stays busy aborts, and 0xBD until the bound has a page of its
    // own. The same answer can end differently by step: 0xBD followed by success leaves the trend
    // clean but marks the pass for the event notification, and restricted access on the trend
    // shows DeviceIsLocked.
    const struct {
        const char* name;
        const wchar_t* item;
        // Answers to the successive writes of the item. The last one stays in force, so {kBusy}
        // alone is a device that never becomes free.
        std::vector<std::uint32_t> statuses;
        const wchar_t* page;
        // The first write plus its repetitions: 32 answers of 0xBD and then success make 33
        // writes, which is also the bound. An aborted pass puts back only the steps before the
        // failing one, so its put-back does not add to this count.
        int writes;  // of the item
        // An item of a later step. As that step was never reached it is not put back either, so
        // its count must be exactly zero. Null where the row makes no such check.
        const wchar_t* notWritten;
    } cases[] = {
        // A refused step ended on "...has been written, but the device refused some of the settings".
        {"burst command refused", L"compat_burst_cmd_0", {kFailure}, L"AbortOnError", 1, L"compat_burst_vars_0_0"},
        {"burst conflict accepted",
         L"compat_burst_cmd_0",
         {kBurstConflict},
         L"DefaultConfigurationSuccessful",
         1,
         nullptr},
        {"variables 0xBD 30 times, then taken", L"compat_burst_vars_0_0", Repeated(kXmtrError, 31, {0}),
         L"DefaultConfigurationSuccessful", 32, nullptr},
        {"variables 0xBD 32 times, the last repetition taken", L"compat_burst_vars_0_0", Repeated(kXmtrError, 32, {0}),
         L"DefaultConfigurationSuccessful", 33, nullptr},
        {"variables 0xBD for ever",
         L"compat_burst_vars_0_0",
         {kXmtrError},
         L"ConcfigurationCouldNotBeStored",
         33,
         L"compat_burst_trig_mode_0"},
        {"trigger busy, then taken", L"compat_burst_trig_mode_0", Repeated(kBusy, 5, {0}),
         L"DefaultConfigurationSuccessful", 6, nullptr},
        {"trigger busy until the bound", L"compat_burst_trig_mode_0", {kBusy}, L"AbortOnError", 21, L"power_mode"},
        {"trigger 0xBD is not repeated", L"compat_burst_trig_mode_0", {kXmtrError}, L"AbortOnError", 1, L"power_mode"},
        {"update period increase accepted for a burst mode",
         L"compat_burst_mode_1",
         {kPeriodIncreased},
         L"DefaultConfigurationSuccessful",
         1,
         nullptr},
        // A warning the step does not accept was carried out: the pass goes on, marked.
        {"update period increase not accepted for the periods",
         L"compat_max_update_per_0",
         {kPeriodIncreased},
         L"SomeErrorsWereEncountered",
         1,
         nullptr},
        {"power mode refused", L"power_mode", {kFailure}, L"AbortOnError", 1, L"event_notification_control_n"},
        {"event notification 0xBD, then taken",
         L"event_notification_control_n",
         {kXmtrError, 0},
         L"SomeErrorsWereEncountered",
         2,
         nullptr},
        {"trend 0xBD, then taken", L"trend_control", {kXmtrError, 0}, L"DefaultConfigurationSuccessful", 2, nullptr},
        {"trend access restricted", L"trend_control", {kRestricted}, L"DeviceIsLocked", 1, L"calibrator_mode"},
        {"trend refused", L"trend_control", {kFailure}, L"AbortOnError", 1, L"calibrator_mode"},
        {"calibrator mode refused", L"calibrator_mode", {kFailure}, L"AbortOnError", 1, L"sensor_accuracy_mode"},
        {"calibrator mode busy, then taken",
         L"calibrator_mode",
         {kBusy, 0},
         L"DefaultConfigurationSuccessful",
         2,
         nullptr},
        {"accuracy mode busy, then taken",
         L"sensor_accuracy_mode",
         {kBusy, 0},
         L"DefaultConfigurationSuccessful",
         2,
         nullptr},
        {"accuracy mode busy until the bound", L"sensor_accuracy_mode", {kBusy}, L"AbortOnError", 21, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // Set before OpenDefault, which scripts no writes and so leaves these answers alone.
        bench.ScriptWrite(row.item, row.statuses);
        OpenDefault();
        RunPass();
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(WriteCount(row.item), row.writes);
        if (row.notWritten != nullptr) {
            EXPECT_EQ(WriteCount(row.notWritten), 0);
        }
    }
}

// The put-back of the burst steps, newest first, from the step `from` on: 0 to 2 the burst modes
// of messages 3 to 1, 3 the update periods, 4 the trigger.
std::vector<std::wstring> BurstPutBack(std::size_t from)
{
    // The steps run backwards, but the items inside a step keep the order in which the pass writes
    // them, as the two periods and the four trigger items show. The values are those of
    // kDeviceSettings, not the factory ones.
    const std::vector<std::wstring> all = {
        L"compat_burst_mode_2=2",       L"compat_burst_mode_1=2",         L"compat_burst_mode_0=0",
        L"compat_update_per_0=64000",   L"compat_max_update_per_0=64000", L"compat_burst_trig_mode_0=1",
        L"compat_burst_trig_class_0=1", L"compat_burst_trig_units_0=32",  L"compat_trig_level_0=5",
        L"compat_burst_vars_0_0=7",     L"compat_burst_vars_1_0=7",       L"compat_burst_vars_2_0=7",
        L"compat_burst_vars_3_0=7",     L"compat_burst_vars_4_0=7",       L"compat_burst_vars_5_0=7",
        L"compat_burst_vars_6_0=7",     L"compat_burst_vars_7_0=7",       L"compat_burst_cmd_0=9"};
    // The first item of each step: a burst mode has one, the periods two.
    const std::size_t first[] = {0, 1, 2, 3, 5};
    // The table has five entries, so from must be 0 to 4. For example, 4 gives index 5, which
    // skips the three burst modes and the two periods and leaves 13 of the 18 writes.
    return {all.begin() + static_cast<std::ptrdiff_t>(first[from]), all.end()};
}

// A refused step left the steps before it in the device: they go back to the values read before
// the pass, the newest first, and the end page names the refused step and what the device holds.
TEST_F(DefaultConfigurationTest, RefusedStepPutsBackTheStepsWrittenBeforeIt)
{
    const std::vector<std::wstring> burstPutBack = BurstPutBack(0);
    // The power mode is written after the burst settings, so it goes back before them.
    std::vector<std::wstring> fromPower = {L"power_mode=1"};
    fromPower.insert(fromPower.end(), burstPutBack.begin(), burstPutBack.end());
    const struct {
        const char* name;
        // The statuses answer the writes of the pass and of the put-back in one sequence. {0,
        // kRestricted} for the power mode means that the pass's write is taken and the write that
        // puts it back is refused.
        std::vector<std::pair<const wchar_t*, std::vector<std::uint32_t>>> scripts;
        // A request may write several items, all recorded before its answer counts. The trend is
        // refused at trend_control, but its request ends with trend_sample_interval, and the
        // put-back starts after that.
        const wchar_t* refused;  // the last item of the refused request: the writes after it put back
        const wchar_t* page;
        std::vector<std::wstring> putBack;
        std::vector<const wchar_t*> shown;  // parts of the end page's text
    } cases[] = {
        {"first step refused: nothing to put back",
         {{L"compat_burst_cmd_0", {kRestricted}}},
         L"compat_burst_cmd_0",
         L"AbortOnError",
         {},
         {L"the device refused the command of burst message 1", L"The device keeps the settings it had."}},
        {"power mode refused: the burst settings go back",
         {{L"power_mode", {kFailure}}},
         L"power_mode",
         L"AbortOnError",
         burstPutBack,
         {L"the device refused the power mode", L"were put back: the device holds the values it had before"}},
        {"trend access restricted: locked, the steps before it go back",
         {{L"trend_control", {kRestricted}}},
         L"trend_sample_interval",
         L"DeviceIsLocked",
         [&] {
             // The event notification is the last step before the trend, so it is the first to go
             // back.
             std::vector<std::wstring> writes = {L"event_notification_control_n=1"};
             writes.insert(writes.end(), fromPower.begin(), fromPower.end());
             return writes;
         }(),
         {L"The device is locked.", L"were put back"}},
        {"a put-back refused: the page says what the device now holds",
         {{L"sensor_accuracy_mode", {kFailure}}, {L"power_mode", {0, kRestricted}}},
         L"sensor_accuracy_mode",
         L"AbortOnError",
         [&] {
             // The calibrator mode comes first and then the trend as one step with its three items
             // in order. The refused power mode does not stop the put-back: the burst settings
             // after it are still expected.
             std::vector<std::wstring> writes = {L"calibrator_mode=1", L"trend_control=1",
                                                 L"trend_device_variable_code=1", L"trend_sample_interval=30",
                                                 L"event_notification_control_n=1"};
             writes.insert(writes.end(), fromPower.begin(), fromPower.end());
             return writes;
         }(),
         {L"the device refused the sensor accuracy mode", L"could not all be put back. The device now holds: Power",
          L"The other settings already written were put back."}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        for (const auto& [item, statuses] : row.scripts) bench.ScriptWrite(item, statuses);
        OpenDefault();
        RunPass();
        EXPECT_EQ(ActiveName(), row.page);
        // The first write of the item is enough to find the split, as the refused request is sent
        // only once in these rows.
        const auto refused = std::find_if(bench.writes.begin(), bench.writes.end(), [&](const std::wstring& write) {
            return write.rfind(std::wstring(row.refused) + L"=", 0) == 0;
        });
        // Has to be an ASSERT: without a match, stepping one past the end iterator below would be
        // undefined.
        ASSERT_NE(refused, bench.writes.end());
        // Compares everything after the refused request, so a missing, extra or misplaced put-back
        // fails, and so does any further step of the pass.
        EXPECT_EQ(std::vector<std::wstring>(refused + 1, bench.writes.end()), row.putBack);
        const std::wstring shown = ControlName(kMethodMessageControl);
        for (const wchar_t* part : row.shown) EXPECT_THAT(shown, HasSubstr(part));
    }
}

// A step the device answered busy until the bound, or did not answer, was called "refused".
TEST_F(DefaultConfigurationTest, AbortPageTellsARefusalFromABusyOrSilentDevice)
{
    // The same step fails in three ways that all end on AbortOnError, so only the wording tells
    // them apart. Busy is reported after the repetitions have run out.
    const struct {
        const char* name;
        std::uint32_t status;
        const wchar_t* shown;
    } cases[] = {
        {"refused", kFailure, L"the device refused the trigger of burst message 1."},
        {"busy", kBusy, L"the device stayed busy and did not carry out the trigger of burst message 1."},
        {"no answer", 0x80000016u, L"the device did not answer when the trigger of burst message 1 was sent."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptWrite(L"compat_burst_trig_mode_0", {row.status});
        OpenDefault();
        RunPass();
        EXPECT_EQ(ActiveName(), L"AbortOnError");
        const std::wstring shown = ControlName(kMethodMessageControl);
        EXPECT_THAT(shown, HasSubstr(row.shown));
        // The kFailure row is left out because its own text contains the word.
        if (row.status != kFailure) {
            EXPECT_THAT(shown, Not(HasSubstr(L"refused")));
        }
    }
}

// Closing the window while the pass waited on a busy device left the steps already written in
// the device: the close puts them back at once, and says so when the device refuses that too.
TEST_F(DefaultConfigurationTest, ClosingDuringThePassPutsBackWhatItWrote)
{
    // In the first row the periods are step 3 and were never taken, so the put-back begins with
    // step 4, the trigger. In the second the power mode is refused and the put-back already under
    // way hangs on the burst mode of message 1, so the close goes on from step 2 and sends that
    // item once more.
    const struct {
        const char* name;
        std::vector<std::pair<const wchar_t*, std::vector<std::uint32_t>>> scripts;
        std::vector<std::wstring> putBack;  // the writes of the close
        const wchar_t* message;             // the start of the message shown, or none
    } cases[] = {
        {"a step busy: the steps before it go back", {{L"compat_update_per_0", {kBusy}}}, BurstPutBack(4), nullptr},
        {"the put-back busy: the rest goes back, the busy one is named",
         {{L"power_mode", {kFailure}}, {L"compat_burst_mode_0", {0, kBusy}}},
         BurstPutBack(2),
         L"The settings already written could not all be put back. The device now holds: "},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        for (const auto& [item, statuses] : row.scripts) bench.ScriptWrite(item, statuses);
        OpenDefault();
        Choose(WarnSettingsWillBeModified::kCancelChoice, WarnSettingsWillBeModified::kContinueChoice,
               WarnSettingsWillBeModified::kContinueChoice);
        Click(DtmLib::kMethodOkButton);
        // The pass and its put-back wait on the busy answers: the window goes meanwhile.
        AdvanceAndPump(clock, Wren::DefaultConfiguration::kStartDelayMs + 5 * MethodRetry::kStandardPauseMs);
        ASSERT_EQ(ActiveName(), L"ConfigurationInProgress");
        // Removes the writes of the pass and of any put-back so far, so that only what the close
        // itself writes is compared.
        bench.writes.clear();
        // Returns true even when a setting could not be put back: the device's refusal is reported
        // but does not keep the window open.
        EXPECT_TRUE(wizard->PrepareToRelease());
        EXPECT_EQ(bench.writes, row.putBack);
        if (row.message == nullptr) {
            EXPECT_THAT(bench.messages, IsEmpty());
        } else {
            // Exactly one message however many settings are involved. The ASSERT also guards the
            // access to the first element below.
            ASSERT_EQ(bench.messages.size(), 1u);
            EXPECT_THAT(bench.messages[0].text, testing::StartsWith(row.message));
        }
        // Nothing is left for a second close.
        bench.writes.clear();
        // The first call has used up the list of steps to put back, so a repeated call may not
        // write old values into the device again.
        EXPECT_TRUE(wizard->PrepareToRelease());
        EXPECT_THAT(bench.writes, IsEmpty());
    }
}

// The pass reads what it replaces before its first write: a setting it cannot read ends it with
// nothing written.
TEST_F(DefaultConfigurationTest, UnreadableSettingsEndThePassBeforeAnyWrite)
{
    OpenDefault();
    // Replaces the answer set by OpenDefault. The trend comes late in the pass, so an empty list
    // of writes shows that every setting is read before the first one is written, not step by
    // step.
    bench.ScriptRead(L"trend_control", {Answer(L"trend_control", kBusy)});
    RunPass();
    EXPECT_EQ(ActiveName(), L"AbortOnError");
    EXPECT_THAT(bench.writes, IsEmpty());
    EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"has not been started"));
}

// The trigger units cannot be chosen without the sensor type, so its failed read has to end the
// pass before the burst command, the first write, and not only at the trigger.
TEST_F(DefaultConfigurationTest, UnreadableSensorTypeAbortsBeforeAnyWrite)
{
    OpenDefault(0, kFailure);
    RunPass();
    EXPECT_EQ(ActiveName(), L"AbortOnError");
    EXPECT_THAT(bench.writes, IsEmpty());
}

// Errors of one pass say nothing about the next run of the method.
TEST_F(DefaultConfigurationTest, ANewRunStartsWithoutTheErrorsOfTheLast)
{
    // One answer for each run: the warning marks the first pass, and the success lets the second
    // end clean.
    bench.ScriptWrite(L"compat_max_update_per_0", {kPeriodIncreased, 0});
    OpenDefault();
    RunPass();
    ASSERT_EQ(ActiveName(), L"SomeErrorsWereEncountered");
    // Fetched by name because the page is no longer active. The error flag lives in this page
    // object, which the second run uses again.
    auto* page = dynamic_cast<ConfigurationInProgress*>(Page(L"ConfigurationInProgress"));
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->HasErrors());
    // Showing the page again starts another pass, and that start must clear the flag.
    wizard->SetActivePageByName(L"ConfigurationInProgress");
    // The start delay alone is enough here: no write is answered busy, so the pass needs no pause
    // for a repetition.
    AdvanceAndPump(clock, Wren::DefaultConfiguration::kStartDelayMs);
    EXPECT_EQ(ActiveName(), L"DefaultConfigurationSuccessful");
    EXPECT_FALSE(page->HasErrors());
}

// The trend's sample interval is a seconds item: the 60 the pass writes reaches the device as
// 60 s in 1/32 ms.
TEST_F(DefaultConfigurationTest, TrendIntervalIsWrittenAsSixtySeconds)
{
    OpenDefault();
    RunPass();
    // First half of the proof: the pass hands over a plain 60. What follows takes the real device
    // configuration and converts that same number as the transmission would.
    ASSERT_THAT(bench.writes, Contains(L"trend_sample_interval=60"));

    HartLib::HartConfiguration configuration;
    // The element classes are registered before the file is loaded, and Initialize() follows the
    // load; the command looked up below comes from that finished tree.
    configuration.RegisterElementClasses();
    // The file name is appended directly, so WREN_DEVICE_DATA_DIR has to end with a path
    // separator.
    ASSERT_TRUE(
        SUCCEEDED(configuration.LoadConfiguration(std::wstring(WREN_DEVICE_DATA_DIR) + L"HartConfiguration.xml")));
    configuration.Initialize();
    DtmLib::ConfigurationElementDefinition* command =
        configuration.GetChild(L"commandSection")->GetChild(L"Write_Trend_Configuration");
    ASSERT_NE(command, nullptr);
    // Stays null unless the request contains the parameter, so the ASSERT after the loop catches a
    // configuration in which it was renamed or removed.
    HartLib::HartParameterDefinition* interval = nullptr;
    for (DtmLib::ConfigurationElementDefinition* element : *DtmLib::TransactionDefinition::GetRequest(
             DtmLib::CommandDefinition::GetTransaction(command, L"transaction"))) {
        // The request may hold elements of other kinds, for which the cast gives null; they are
        // passed over.
        auto* parameter = DtmLib::DefinitionCast<HartLib::HartParameterDefinition>(element);
        if (parameter != nullptr && parameter->GetName() == L"trend_sample_interval") interval = parameter;
    }
    ASSERT_NE(interval, nullptr);
    HartLib::HostToDeviceConverterTable converters = HartLib::CreateHostToDeviceConverters();
    // The reference points to a converter held by the table, so the table has to live until the
    // conversion is done. at() throws if no converter exists for the parameter's type.
    DtmLib::HostToDeviceConverter& converter = *converters.at(interval->GetType());
    // Length and format come from the parameter's definition and must be set before Convert. The
    // test therefore also fails if the configuration gives this item another type or size.
    converter._Length = static_cast<unsigned>(interval->GetLength());
    converter._Format = interval->GetFormat();
    std::vector<unsigned char> field;
    // 60 * 1000 * 32 gives 1920000, sent in four bytes with the highest first. Had the pass
    // written 1920000 itself, the factor would be applied twice.
    ASSERT_EQ(converter.Convert(CComVariant(60), &field), 1);
    // 60 s = 1920000 = 0x001D4C00 units of 1/32 ms.
    EXPECT_THAT(field, ElementsAreArray({0x00, 0x1D, 0x4C, 0x00}));
}

}  // namespace maintenance_method
}  // namespace wren::test
