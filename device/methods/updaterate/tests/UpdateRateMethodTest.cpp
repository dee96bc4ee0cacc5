// The wireless update-rate method (function 4000) over the method bench: the start by the
// device's burst set-up, the choice and entry of the period, the confirmation pages and the writes
// one step per tick with the device's answers.
#include "device/methods/burst/BurstNames.h"
#include "device/methods/tests/MethodFixture.h"
#include "device/methods/updaterate/ChangingBurstRateConfig.h"
#include "device/methods/updaterate/UpdateRateChoicePages.h"
#include "device/methods/updaterate/UpdateRateNames.h"
#include "device/methods/updaterate/VerifyDeviceConfigurationPages.h"

#include "platform/text/Utf8.h"
#include "testsupport/HResultChecks.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace wren::test {
namespace update_rate_method {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Answers scripted for the device's reads and writes. Only kAdjusted leaves the top bit clear: the
// change is expected to go on to a finishing page after it, but to stop after kTooLarge.
constexpr std::uint32_t kAdjusted = 0x0400000Du;
constexpr std::uint32_t kTooLarge = 0x800000A5u;
constexpr std::uint32_t kBusy = 0x800000BAu;
constexpr std::uint32_t kNotImplemented = 0x80000140u;

// Covers both directions of the choice table, with the periods that no fixed choice stands for.
TEST(UpdateRateChoice, PeriodsAndChoicesMatch)
{
    // 1952000 is 61 s, just above the longest fixed period, and gives 7. 96000 is 3 s, between two
    // fixed periods, and falls back to 0, as zero and negative periods do.
    const struct {
        std::int64_t period;
        int choice;
    } cases[] = {{32000, 0},   {64000, 1},   {128000, 2},    {256000, 3}, {512000, 4}, {1024000, 5},
                 {1920000, 6}, {1952000, 7}, {115200000, 7}, {96000, 0},  {0, 0},      {-32000, 0}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.period);
        EXPECT_EQ(UpdateRate::ChoiceOfPeriod(row.period), row.choice);
    }
    // The round trip holds for 0 to 6 only: 7 gives the period 0, which would map back to choice
    // 0.
    for (int choice = 0; choice < 7; ++choice)
        EXPECT_EQ(UpdateRate::ChoiceOfPeriod(UpdateRate::PeriodOfChoice(choice)), choice);
    EXPECT_EQ(UpdateRate::PeriodOfChoice(7), 0);
    EXPECT_EQ(UpdateRate::PeriodOfChoice(8), 0);
}

// The choice decides the unit of the second argument: a fixed choice passes a period in 1/32 ms
// through, while choice 7 multiplies entered seconds by 32000, so 5 becomes 160000.
TEST(UpdateRateChoice, PeriodToWriteScalesEnteredSecondsAndRefusesAnOverflow)
{
    EXPECT_EQ(ChangingBurstRateConfig::PeriodToWrite(6, 1920000), 1920000);
    EXPECT_EQ(ChangingBurstRateConfig::PeriodToWrite(7, 5), 160000);
    EXPECT_EQ(ChangingBurstRateConfig::PeriodToWrite(7, 65535), 2097120000);
    // 67109 * 32000 = 2147488000 lies above the 32-bit limit of 2147483647, so there is no period
    // to write; 65535 s still fits with 2097120000.
    EXPECT_EQ(ChangingBurstRateConfig::PeriodToWrite(7, 67109), std::nullopt);
    EXPECT_EQ(ChangingBurstRateConfig::PeriodToWrite(7, -1), std::nullopt);
}

// Opens the method on a scripted device and drives its pages by values and clicks. The set-up must
// be scripted before the method opens, because the start already reads it; a test that wants
// another answer for a later page scripts that item again after opening.
class UpdateRateMethodTest : public MethodFixture {
protected:
    // The burst values the start decides by, in the order the rows list them: mode, command and
    // trigger of messages 0 and 1, then the mode of message 2 and the event notification control.
    struct SetUp {
        int mode0, command0, trigger0, mode1, command1, trigger1, mode2, events;
    };
    // Command 178 in message 0 with message 1 at mode 0 is recognised as the optimized set-up, 9
    // in message 0 with 48 in message 1 as the generic one. StartsBySetUp shows that changing a
    // single field can make it neither.
    static constexpr SetUp kOptimized{2, 178, 0, 0, 0, 0, 0, 0};
    static constexpr SetUp kGeneric{2, 9, 0, 2, 48, 0, 0, 0};
    // 3600 s and 900 s in 1/32 ms. Both differ from the periods the tests write, so a value put
    // back can be told from a new one.
    static constexpr int kMaxPeriod = 115200000;
    static constexpr int kPeriod1 = 28800000;

    // Gives an item one answer. Scripting the same item again afterwards replaces it, which the
    // tests use to make a single read fail.
    void ScriptInt(const wchar_t* item, int value)
    {
        bench.ScriptRead(item, {MethodBench::Value(item, CComVariant(value))});
    }
    // Scripts what the start reads and also what the change saves before its first write; if one
    // of the saved values cannot be read, the change ends on the abort page.
    void ScriptDevice(const SetUp& setUp, int period)
    {
        ScriptInt(L"compat_burst_mode_0", setUp.mode0);
        ScriptInt(L"compat_burst_cmd_0", setUp.command0);
        ScriptInt(L"compat_burst_trig_mode_0", setUp.trigger0);
        ScriptInt(L"compat_burst_mode_1", setUp.mode1);
        ScriptInt(L"compat_burst_cmd_1", setUp.command1);
        ScriptInt(L"compat_burst_trig_mode_1", setUp.trigger1);
        ScriptInt(L"compat_burst_mode_2", setUp.mode2);
        ScriptInt(L"event_notification_control_n", setUp.events);
        ScriptInt(L"compat_update_per_0", period);
        // The same period in whole seconds, 1920000 / 32000 = 60, kept in step with the item
        // above.
        ScriptInt(L"update_period_seconds_0", period / 32000);
        // The other values the change replaces, read before its first write.
        ScriptInt(L"compat_max_update_per_0", kMaxPeriod);
        ScriptInt(L"compat_update_per_1", kPeriod1);
        ScriptInt(L"compat_max_update_per_1", kMaxPeriod);
        // The generic set-up overwrites these eight slots, so their old contents have to be
        // readable too.
        for (int slot = 0; slot < 8; ++slot) ScriptInt(BurstNames::VariableItem(slot, 0).c_str(), 250);
        for (const wchar_t* item :
             {L"min_broadcast_update_period", L"lcd_operating_mode", L"my_power_source", L"power_mode"})
            ScriptInt(item, 0);
    }
    // Clears both protection states first, since either one would stop the start before the choice
    // page. The default period is 60 s, which is choice 6.
    void OpenMethod(const SetUp& setUp, int period = 1920000)
    {
        SetDeviceState(0, 0);
        ScriptDevice(setUp, period);
        Open(L"ConfigureUpdateRate", 4000);
    }
    int MethodInt(const wchar_t* name) const
    {
        return CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(name).GetValueRef());
    }
    // The control takes a pointer to a writable variant, hence the copy of the const value. A
    // failed ASSERT leaves only this helper, so the calling test runs on after it.
    void SetUserValue(int id, const CComVariant& value)
    {
        CComPtr<IDTMDataControl> control = Active()->GetDtmDataControlFromID(id);
        ASSERT_TRUE(control) << id;
        CComVariant copy(value);
        ASSERT_OK(control->SetUserValue(&copy));
    }
    // Answers the choice page and presses Next. The button is enabled by hand, so that the click
    // does not depend on the page having enabled it for a value set from outside.
    void Choose(int choice)
    {
        ASSERT_EQ(ActiveName(), L"ConfigureUpdateRateValue");
        SetUserValue(ConfigureUpdateRateValue::kChoice, CComVariant(choice));
        ::EnableWindow(Button(DtmLib::kMethodOkButton), TRUE);
        Click(DtmLib::kMethodOkButton);
    }

    // The tests advance this clock themselves, which makes the 500 ms write steps and the repeats
    // after a busy answer countable without real waiting.
    ManualClockForTesting clock;
};

// A set-up that is neither optimized nor generic must leave both flags 0 and end on the advanced
// page, because the method then offers no period to choose.
TEST_F(UpdateRateMethodTest, StartsBySetUp)
{
    const struct {
        const char* name;
        SetUp setUp;
        int period;
        int optimized;
        int generic;
        const wchar_t* page;
        // -1 marks a row that ends on the advanced page, where no choice is stored or checked.
        int choice;
    } cases[] = {
        {"optimized", kOptimized, 1920000, 1, 0, L"ConfigureUpdateRateValue", 6},
        {"generic", kGeneric, 64000, 0, 1, L"ConfigureUpdateRateValue", 1},
        {"optimized with event notification on",
         {2, 178, 0, 0, 0, 0, 0, 1},
         32000,
         0,
         0,
         L"AdvancedBroadcastingEnabled",
         -1},
        {"optimized, message 0 triggered", {2, 178, 1, 0, 0, 0, 0, 0}, 32000, 0, 0, L"AdvancedBroadcastingEnabled", -1},
        {"generic with message 1 command 3", {2, 9, 0, 2, 3, 0, 0, 0}, 32000, 0, 0, L"AdvancedBroadcastingEnabled", -1},
        {"an entered period", kOptimized, 3600 * 32000, 1, 0, L"ConfigureUpdateRateValue", 7},
        {"an odd period", kGeneric, 3 * 32000, 0, 1, L"ConfigureUpdateRateValue", 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMethod(row.setUp, row.period);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(MethodInt(L"halvorn_optimization_present"), row.optimized);
        EXPECT_EQ(MethodInt(L"generic_configuration_present"), row.generic);
        const bool advanced = row.choice < 0;
        const VARIANT& type = wizard->GetMethodValue(L"MethodType").GetValueRef();
        // MethodType is a string exactly in the rows that end on the advanced page.
        EXPECT_EQ(type.vt == VT_BSTR, advanced);
        if (!advanced) {
            EXPECT_EQ(MethodInt(L"update_rate_method_local"), row.choice);
            // Opening writes the choice derived from the device's period and nothing else: 64000
            // gives 1, while 3 * 32000 matches no fixed period and gives 0.
            EXPECT_THAT(bench.writes, ElementsAre(L"update_rate_method_local=" + std::to_wstring(row.choice)));
        }
    }
}

// Each of the three obstacles has its own page, and none of them reaches the choice.
TEST_F(UpdateRateMethodTest, ProtectionAndFailedReadsStopTheStart)
{
    // With both states set the page of the first one is shown; the second state gets its own page
    // only when the first is clear.
    SetDeviceState(1, 1);
    Open(L"ConfigureUpdateRate", 4000);
    EXPECT_EQ(ActiveName(), L"DtmMethodMessageBroadCast");

    Reset();
    SetDeviceState(0, 1);
    Open(L"ConfigureUpdateRate", 4000);
    EXPECT_EQ(ActiveName(), L"HartLockMessageBroadCast");

    // A failed period read is no silent stop.
    Reset();
    SetDeviceState(0, 0);
    ScriptDevice(kOptimized, 32000);
    // Has to follow ScriptDevice, which scripts a good answer for the same item. The burst set-up
    // itself stays readable, so only the period is missing.
    bench.ScriptRead(L"compat_update_per_0", {MethodBench::Failure(L"compat_update_per_0", 0x800000BAu)});
    Open(L"ConfigureUpdateRate", 4000);
    EXPECT_EQ(ActiveName(), L"AbortOnErrorBroadCast");
    // Not even the choice is written, since without a period there is nothing to derive it from.
    EXPECT_THAT(bench.writes, IsEmpty());
}

// A fixed choice goes straight to the confirmation page that fits the device's set-up; choice 7
// goes to the entry page first.
TEST_F(UpdateRateMethodTest, ChoiceLeadsToTheConfirmationPageOfTheDevice)
{
    const struct {
        const char* name;
        SetUp setUp;
        int choice;
        int period;
        const wchar_t* page;
    } cases[] = {
        {"60 s, optimized", kOptimized, 6, 1920000, L"VerifyDeviceConfigurationPage2"},
        {"1 s, generic", kGeneric, 0, 32000, L"VerifyDeviceConfigurationPage1"},
        {"entered", kOptimized, 7, 0, L"EnterConfigureUpdateValue"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMethod(row.setUp);
        Choose(row.choice);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(MethodInt(L"update_rate_method_local"), row.choice);
        // The period follows from the choice, so 6 stores 1920000. Choice 7 stores 0, as the
        // period is still to be entered.
        EXPECT_EQ(MethodInt(L"update_period_local_time"), row.period);
    }
}

// "70000" was refused as "Please enter valid data for" and "5" taken, though the page states 61 to
// 3600; "12,5" and "1e3" were read as other numbers. Each typed period is stored as typed or refused
// naming the rule and the range, nothing stored.
TEST_F(UpdateRateMethodTest, EnteredPeriodIsWholeSecondsWithinTheStatedRangeOrRefused)
{
    // The messages for a number out of range consist of the field name and this sentence. For
    // malformed text the broken rule comes first and this sentence closes the message.
    const std::wstring range = L"Enter the update rate in seconds (61 to 3600).";
    const struct {
        const wchar_t* entry;
        int stored;  // 0: refused
        std::wstring message = {};
    } cases[] = {
        {L"120", 120},
        {L"61", 61},
        {L"3600", 3600},
        {L"0", 0, L"Update Period (s): " + range},
        {L"60", 0, L"Update Period (s): " + range},
        {L"3601", 0, L"Update Period (s): " + range},
        {L"70000", 0, L"Update Period (s): " + range},
        {L"-1", 0, L"Update Period (s): " + range},
        {L"60.5", 0, L"Update Period (s): The value takes whole numbers only"},
        {L"12,5", 0, L"Update Period (s): Type the number without thousands separators"},
        {L"1e3", 0, L"Update Period (s): Type the number in full, without an exponent"},
        {L"abc", 0, L"Update Period (s): The value is not a number"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(utf8::FromWide(row.entry));
        Reset();
        OpenMethod(kOptimized);
        Choose(7);
        ASSERT_EQ(ActiveName(), L"EnterConfigureUpdateValue");
        // Reaching the entry page has already left traces in the bench; clearing them makes the
        // checks below see only what Next on this page does.
        bench.messages.clear();
        bench.writes.clear();
        // The entry is passed as text, the way it is typed, so that the page's own parsing is
        // tested.
        SetUserValue(EnterConfigureUpdateValue::kEntry, CComVariant(row.entry));
        Click(DtmLib::kMethodOkButton);
        if (row.stored != 0) {
            EXPECT_EQ(ActiveName(), L"VerifyDeviceConfigurationPage2");
            const VARIANT& period = wizard->GetMethodValue(L"update_period_local_time").GetValueRef();
            // Stored in seconds as an unsigned 16-bit value, not in 1/32 ms. The same method value
            // holds 1/32 ms after a fixed choice, so a reader must look at the choice to know the
            // unit.
            EXPECT_EQ(period.vt, VT_UI2);
            EXPECT_EQ(period.uiVal, row.stored);
            EXPECT_THAT(bench.messages, IsEmpty());
        } else {
            EXPECT_EQ(ActiveName(), L"EnterConfigureUpdateValue");
            ASSERT_EQ(bench.messages.size(), 1u);
            EXPECT_EQ(bench.messages[0].title, L"Warning");
            EXPECT_THAT(bench.messages[0].text, testing::StartsWith(row.message));
            EXPECT_THAT(bench.messages[0].text, testing::EndsWith(range));
            // 0 is what choosing 7 stored before, so it shows that the refused entry has not
            // replaced it.
            EXPECT_EQ(MethodInt(L"update_period_local_time"), 0) << "nothing stored";
            EXPECT_THAT(bench.writes, IsEmpty());
        }
    }
}

// The default button keeps the set-up found on the device and the other one reverses it. Page 2
// keeps with flag 1, so its other button stores 1 - 1 = 0 and asks for changes.
TEST_F(UpdateRateMethodTest, ConfirmationAnswersSetTheFlags)
{
    const struct {
        const char* name;
        SetUp setUp;
        int radio;
        int flag;
        int needChanges;
    } cases[] = {
        {"page 1 default", kGeneric, VerifyDeviceConfigurationPage1::kNoContinue, 0, 0},
        {"page 1 enable", kGeneric, VerifyDeviceConfigurationPage1::kEnable, 1, 1},
        {"page 2 default", kOptimized, VerifyDeviceConfigurationPage2::kYesContinue, 1, 0},
        {"page 2 disable", kOptimized, VerifyDeviceConfigurationPage2::kDisable, 0, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMethod(row.setUp);
        // Any fixed choice would do here, since it skips the entry page. The id range 6065 to 6069
        // used below spans the buttons of both confirmation pages, so one call serves all rows.
        Choose(0);
        ::CheckRadioButton(Active()->m_hWnd, 6065, 6069, row.radio);
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), L"ChangingBurstRateConfig");
        EXPECT_EQ(MethodInt(L"halvorn_burst_config_flag"), row.flag);
        // Only the changing answer stores 1; after the default answer the value is expected to
        // read as 0.
        EXPECT_EQ(MethodInt(L"need_changes"), row.needChanges);
    }
}

// Fixes the order of the writes as well as their pace. The periods of message 0 come first in both
// set-ups, and the mode of message 2 comes last.
TEST_F(UpdateRateMethodTest, WritesOneStepPerTickInTheOrderOfTheSetUp)
{
    // 5 s entered give 5 * 32000 = 160000, written both as the period and as the maximum period.
    const std::vector<std::wstring> periods0{L"compat_update_per_0=160000", L"compat_max_update_per_0=160000"};
    const struct {
        const char* name;
        int flag;
        std::vector<std::wstring> rest;
    } cases[] = {
        {"optimized",
         1,
         {L"compat_burst_mode_0=2", L"compat_burst_cmd_0=178", L"compat_burst_mode_1=0", L"compat_burst_mode_2=0"}},
        {"generic",
         0,
         {L"compat_burst_vars_0_0=2", L"compat_burst_vars_1_0=3", L"compat_burst_vars_2_0=1",
          L"compat_burst_vars_3_0=0", L"compat_burst_vars_4_0=245", L"compat_burst_vars_5_0=244",
          L"compat_burst_vars_6_0=250", L"compat_burst_vars_7_0=250", L"compat_burst_mode_0=2", L"compat_burst_cmd_0=9",
          L"compat_update_per_1=160000", L"compat_max_update_per_1=160000", L"compat_burst_mode_1=2",
          L"compat_burst_cmd_1=48", L"compat_burst_mode_2=0"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMethod(kOptimized);
        bench.writes.clear();
        // The changing page takes its input from the method values alone, so the test sets them
        // directly and skips the pages that normally store them. Choice 7 makes the 5 below count
        // as seconds.
        wizard->SetMethodValue(DtmLib::ItemValue(L"update_rate_method_local", CWrenRev1DtmMethodPage::IntValue(7)));
        wizard->SetMethodValue(DtmLib::ItemValue(L"update_period_local_time", CWrenRev1DtmMethodPage::IntValue(5)));
        wizard->SetMethodValue(
            DtmLib::ItemValue(L"halvorn_burst_config_flag", CWrenRev1DtmMethodPage::IntValue(row.flag)));
        wizard->SetActivePageByName(L"ChangingBurstRateConfig");
        // Next stays disabled while the writes are still to be made.
        EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
        AdvanceAndPump(clock, 500);
        // Both periods belong to one step: a single tick of 500 ms writes the two, and nothing of
        // the next step.
        EXPECT_THAT(bench.writes, ElementsAreArray(periods0));  // one step per tick
        // Four more ticks must finish either set-up, 4 writes for the optimized one and 15 for the
        // generic one, so a step may hold several writes.
        AdvanceAndPump(clock, 4 * 500);
        std::vector<std::wstring> expected = periods0;
        expected.insert(expected.end(), row.rest.begin(), row.rest.end());
        EXPECT_THAT(bench.writes, ElementsAreArray(expected));
        EXPECT_EQ(ActiveName(), L"DisplayMessageSuccessfully");
    }
}

// The choice page reads the set-up again before it picks a confirmation page. A failed read must
// not pass for a set-up without the optimizations, as that would lead to the wrong question.
TEST_F(UpdateRateMethodTest, ChoiceDecidesNothingOnASetUpItCouldNotRead)
{
    // The start reads message 0's mode once; the choice reads it again.
    const struct {
        const char* name;
        // Answers in the order of the reads: the first serves the start, the next ones the choice.
        // The row that stays busy relies on the last answer being repeated.
        std::vector<DtmLib::ItemValueResult> mode0;
        // 1000 ms leaves time to repeat a read after one busy answer; 21 s is long enough for the
        // page to give up on a device that stays busy.
        DWORD waitMs;
        const wchar_t* page;
    } cases[] = {
        {"refused",
         {MethodBench::Value(L"compat_burst_mode_0", CComVariant(2)),
          MethodBench::Failure(L"compat_burst_mode_0", kNotImplemented)},
         0,
         L"AbortOnErrorBroadCast"},
        {"busy, then answered",
         {MethodBench::Value(L"compat_burst_mode_0", CComVariant(2)),
          MethodBench::Failure(L"compat_burst_mode_0", kBusy),
          MethodBench::Value(L"compat_burst_mode_0", CComVariant(2))},
         1000,
         L"VerifyDeviceConfigurationPage2"},
        {"busy throughout",
         {MethodBench::Value(L"compat_burst_mode_0", CComVariant(2)),
          MethodBench::Failure(L"compat_burst_mode_0", kBusy)},
         21 * 1000,
         L"AbortOnErrorBroadCast"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        SetDeviceState(0, 0);
        ScriptDevice(kOptimized, 1920000);
        // Replaces the single answer ScriptDevice gave this item. OpenMethod cannot be used here,
        // because it scripts and opens in one go and leaves no room for the replacement.
        bench.ScriptRead(L"compat_burst_mode_0", row.mode0);
        Open(L"ConfigureUpdateRate", 4000);
        // Drops the choice the start wrote, so that the check below covers only what follows.
        bench.writes.clear();
        Choose(6);
        AdvanceAndPump(clock, row.waitMs);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_THAT(bench.writes, IsEmpty());
        if (std::wstring(row.page) == L"AbortOnErrorBroadCast") {
            EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"could not be read"));
            // OK on the abort page leads to the cancel page, so the method does not end as if it
            // had completed.
            Click(DtmLib::kMethodOkButton);
            EXPECT_EQ(ActiveName(), L"MethodCancelPageBroadCast");
        }
    }
}

// A change that stops halfway must not leave a mixed set-up behind. Steps already taken are
// undone, and the abort page tells whether that worked and what the device holds if it did not.
TEST_F(UpdateRateMethodTest, RefusedWriteStopsTheChangeAndPutsBackWhatItWrote)
{
    const std::wstring periods0 = L"compat_update_per_0=1920000";
    const std::wstring maxPeriod0 = L"compat_max_update_per_0=1920000";
    // What the device held, written back newest write first.
    const std::wstring periodsBack = L"compat_update_per_0=1920000";
    // Only the maximum shows that old values are restored: the device already had the period
    // 1920000, but its maximum goes from 1920000 back to 115200000.
    const std::wstring maxPeriodBack = L"compat_max_update_per_0=" + std::to_wstring(kMaxPeriod);
    const struct {
        const char* name;
        const wchar_t* item;
        // Answers to successive writes of the item. In {0, kTooLarge} the change itself is
        // accepted and the later write that puts the old value back is refused.
        std::vector<std::uint32_t> answers;
        DWORD waitMs;
        // Left empty where the row checks only the text. In the first row command 178 is refused,
        // so the mode is put back before the period pair, and the command is not written again. A
        // refusal within the pair counts as nothing taken, so that row has no put-back.
        std::vector<std::wstring> writes;
        const wchar_t* note;
        // The headline follows what the device holds; a busy or silent device is no refusal.
        const wchar_t* headline = L"has not been changed: the device refused a setting";
    } cases[] = {
        {"command refused",
         L"compat_burst_cmd_0",
         {kTooLarge},
         4 * 500,
         {periods0, maxPeriod0, L"compat_burst_mode_0=2", L"compat_burst_cmd_0=178", L"compat_burst_mode_0=2",
          periodsBack, maxPeriodBack},
         L"put back"},
        {"a mode busy throughout",
         L"compat_burst_mode_2",
         {kBusy},
         4 * 500 + 21 * 1000,
         {},
         L"put back",
         L"has not been changed: the device stayed busy"},
        {"the period refused: nothing was taken",
         L"compat_max_update_per_0",
         {kTooLarge},
         500,
         {periods0, maxPeriod0},
         L"keeps"},
        // The page said "has not been changed" over a list of the new settings the device kept.
        {"a put-back refused",
         L"compat_burst_mode_0",
         {0, kTooLarge},
         4 * 500,
         {},
         L"Burst Mode",
         L"change has not been completed"},
        // The periods the device kept were shown in 1/32 ms ("Triggered Update Rate: 1920000").
        {"the periods' put-back refused",
         L"compat_update_per_0",
         {0, kTooLarge},
         4 * 500,
         {},
         L"Triggered Update Rate: 60 s; Default Update Rate: 60 s",
         L"change has not been completed"},
        {"no answer",
         L"compat_burst_cmd_0",
         {0x80000016u},
         4 * 500,
         {},
         L"put back",
         L"did not answer a setting of the change, so whether it took that setting is not known"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMethod(kOptimized, 1920000);
        bench.writes.clear();
        bench.ScriptWrite(row.item, row.answers);
        // In these two rows the scripted item accepts its first write, so the change would not
        // stop there. Refusing the command, which is written later, starts the put-back that the
        // row wants to see fail.
        if (std::wstring(row.item) == L"compat_burst_mode_0" || std::wstring(row.item) == L"compat_update_per_0")
            bench.ScriptWrite(L"compat_burst_cmd_0", {kTooLarge});
        wizard->SetMethodValue(DtmLib::ItemValue(L"update_rate_method_local", CWrenRev1DtmMethodPage::IntValue(6)));
        wizard->SetMethodValue(
            DtmLib::ItemValue(L"update_period_local_time", CWrenRev1DtmMethodPage::IntValue(1920000)));
        wizard->SetMethodValue(DtmLib::ItemValue(L"halvorn_burst_config_flag", CWrenRev1DtmMethodPage::IntValue(1)));
        wizard->SetActivePageByName(L"ChangingBurstRateConfig");
        AdvanceAndPump(clock, row.waitMs);
        // Extra ticks for the put-back, which begins only after the refusal or the last busy
        // answer.
        AdvanceAndPump(clock, 5 * 500);
        EXPECT_EQ(ActiveName(), L"AbortOnErrorBroadCast");
        EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(row.headline));
        EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(row.note));
        if (!row.writes.empty()) {
            EXPECT_THAT(bench.writes, ElementsAreArray(row.writes));
        }
        // The steps after the refusal are not run.
        if (std::wstring(row.item) != L"compat_burst_mode_2") {
            // The row for message 2's mode is left out, because there this very write is the one
            // that stays busy. In the others it is the last step and must not be reached.
            EXPECT_EQ(std::count(bench.writes.begin(), bench.writes.end(), L"compat_burst_mode_2=0"), 0);
        }
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), L"MethodCancelPageBroadCast");
    }
}

// The change saves the old values before it writes, since without them it could not put anything
// back. One unreadable value is therefore enough to stop it.
TEST_F(UpdateRateMethodTest, UnreadValuesStopTheChangeBeforeItsFirstWrite)
{
    OpenMethod(kOptimized, 1920000);
    // Scripted after opening, so that the start succeeds and the failure meets the change's own
    // read.
    bench.ScriptRead(L"compat_max_update_per_0", {MethodBench::Failure(L"compat_max_update_per_0", kNotImplemented)});
    bench.writes.clear();
    wizard->SetMethodValue(DtmLib::ItemValue(L"update_rate_method_local", CWrenRev1DtmMethodPage::IntValue(6)));
    wizard->SetMethodValue(DtmLib::ItemValue(L"update_period_local_time", CWrenRev1DtmMethodPage::IntValue(1920000)));
    wizard->SetActivePageByName(L"ChangingBurstRateConfig");
    // Time enough for all the steps of a change, so an empty write list means that none was begun.
    AdvanceAndPump(clock, 5 * 500);
    EXPECT_EQ(ActiveName(), L"AbortOnErrorBroadCast");
    EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"could not be read"));
    EXPECT_THAT(bench.writes, IsEmpty());
}

// An adjusted answer counts as success: the device took the write but chose another period. Only
// an adjustment of message 0 is shown to the user, with the period read back from the device.
TEST_F(UpdateRateMethodTest, FinishShowsTheAdjustedPeriodTheDeviceReports)
{
    const struct {
        const char* name;
        const wchar_t* item;
        // False makes the read-back fail. The writes are done by then, so the method still ends in
        // success, only without naming a period.
        bool readBack;
        const wchar_t* page;
    } cases[] = {
        {"message 0 adjusted", L"compat_max_update_per_0", true, L"UpdateTimeAdjusted"},
        {"message 0 adjusted, read-back refused: the change still stands", L"compat_max_update_per_0", false,
         L"DisplayMessageSuccessfully"},
        {"message 1 adjusted alone", L"compat_max_update_per_1", true, L"DisplayMessageSuccessfully"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMethod(kOptimized, 1920000);
        bench.ScriptWrite(row.item, {kAdjusted});
        // Replaces the 60 s that ScriptDevice gave for this item, so the period shown must come
        // from a read made after the writes.
        bench.ScriptRead(L"update_period_seconds_0",
                         {row.readBack ? MethodBench::Value(L"update_period_seconds_0", CComVariant(61))
                                       : MethodBench::Failure(L"update_period_seconds_0", kNotImplemented)});
        wizard->SetMethodValue(DtmLib::ItemValue(L"update_rate_method_local", CWrenRev1DtmMethodPage::IntValue(7)));
        wizard->SetMethodValue(DtmLib::ItemValue(L"update_period_local_time", CWrenRev1DtmMethodPage::IntValue(61)));
        // Flag 0 selects the generic set-up, the only one that writes the periods of message 1.
        // With flag 1 the last row's adjusted answer would never be given.
        wizard->SetMethodValue(DtmLib::ItemValue(L"halvorn_burst_config_flag", CWrenRev1DtmMethodPage::IntValue(0)));
        wizard->SetActivePageByName(L"ChangingBurstRateConfig");
        AdvanceAndPump(clock, 5 * 500);
        EXPECT_EQ(ActiveName(), row.page);
        if (std::wstring(row.page) == L"UpdateTimeAdjusted") {
            EXPECT_EQ(Active()->GetMessage(), L"The device set the wireless update rate to 61 seconds.");
            // The adjusted page is a stop on the way: its OK still leads to the completion page.
            Click(DtmLib::kMethodOkButton);
            EXPECT_EQ(ActiveName(), L"MethodCompletePageBroadCast");
        }
    }
}

}  // namespace update_rate_method
}  // namespace wren::test
