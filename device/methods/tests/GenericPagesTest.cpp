// The generic method pages: the value-entry page (number check, method value, the process alert
// write, the simulated values), and the message pages (message at each activation, Cancel
// disabled, acknowledge and return).
#include "device/methods/common/MethodTextBoxPage.h"
#include "device/methods/tests/MethodFixture.h"

#include <gmock/gmock.h>

namespace wren::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A method of one value-entry page for `item`, with the pages it may lead to.
std::function<void(std::wstring&)> EntryMethod(const std::wstring& item, const std::wstring& nextPage = L"")
{
    // The names are captured by copy, so the edit can run after EntryMethod has returned. Each
    // insert goes in front of a closing tag; a text without that tag makes find return npos, and
    // insert then throws std::out_of_range.
    return [item, nextPage](std::wstring& text) {
        // Without a next page the attribute is left out altogether rather than written empty.
        const std::wstring next = nextPage.empty() ? L"" : L" nextPage=\"" + nextPage + L"\"";
        // The pages after EnterValue are the places a test may land on: success, the
        // simulated-value page, a chosen next page, abort and cancel. AbortOnError and
        // MethodCancelPage get no screen entry in the next insert, so the edited text has to
        // supply theirs.
        text.insert(text.find(L"</useCaseSection>"),
                    L"<useCase name=\"Entry\" id=\"9998\" type=\"CommonMethodWizard\" operationalMode=\"Online\">"
                    L"<screenInfo name=\"EnterValue\" order=\"1\" message=\"find_device_label\" processItem=\"" +
                        item + L"\" unitItem=\"lock_device_status_code\"" + next +
                        L"/>"
                        L"<screenInfo name=\"AlarmConfiguredPage\" order=\"2\" finishButton=\"1\"/>"
                        L"<screenInfo name=\"SelectDeviceVariableStatus\" order=\"3\"/>"
                        L"<screenInfo name=\"NextStep\" order=\"4\"/>"
                        L"<screenInfo name=\"AbortOnError\" order=\"5\" finishButton=\"1\"/>"
                        L"<screenInfo name=\"MethodCancelPage\" order=\"6\" finishButton=\"1\"/>"
                        L"</useCase>");
        text.insert(text.find(L"</screenSection>"),
                    L"<screen name=\"EnterValue\" type=\"MethodTextBoxPage\"/>"
                    L"<screen name=\"AlarmConfiguredPage\" type=\"DtmMethodMessage\"/>"
                    L"<screen name=\"SelectDeviceVariableStatus\" type=\"DtmMethodMessage\"/>"
                    L"<screen name=\"NextStep\" type=\"DtmMethodMessage\"/>");
        text.insert(text.find(L"</dataItemSection>"),
                    L"<dataItem name=\"" + item +
                        L"\" type=\"Float\" access=\"ReadWrite\" storageType=\"Dynamic\" "
                        L"label=\"lock_device_code_label\"/>");
    };
}

// A test opens the value-entry page with OpenEntry, adds the device answers its case needs, then
// calls Enter and looks at the active page, the method values and what the bench recorded. Since
// OpenEntry starts afresh, one test can run several cases in a row.
class GenericPagesTest : public MethodFixture {
protected:
    void OpenEntry(const std::wstring& item, const std::wstring& nextPage = L"")
    {
        // Reset comes first so that writes and messages of an earlier case don't count in this
        // one. Answers special to a case are scripted after OpenEntry returns.
        Reset();
        SetDeviceState(0, 0);
        ScriptSensorLimits(bench, -200.0, 850.0, 32);
        Open(L"Entry", 0, EntryMethod(item, nextPage));
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // next line.
        ASSERT_EQ(ActiveName(), L"EnterValue");
    }
    // Types the entry as the engineer would and presses Next.
    void Enter(const wchar_t* text)
    {
        // The control is looked up on whichever page is active, so Enter works only while the
        // value-entry page is shown.
        const CComPtr<IDTMDataControl> entry = Active()->GetDtmDataControlFromID(kTextBoxEntry);
        ASSERT_TRUE(entry);
        // The value is handed over as text, which leaves the number check and the conversion to
        // the page.
        CComVariant value(text);
        ASSERT_TRUE(SUCCEEDED(entry->SetUserValue(&value)));
        Click(DtmLib::kMethodOkButton);
    }
    std::vector<std::wstring> Written() const
    {
        std::vector<std::wstring> names;
        for (const std::wstring& entry : bench.writes) names.push_back(entry);
        return names;
    }
};

TEST_F(GenericPagesTest, DeadbandWritesTheWholeProcessAlertInOrder)
{
    for (const int alert : {5, 6, 7, 8}) {
        SCOPED_TRACE(alert);
        const std::wstring prefix = L"alert_" + std::to_wstring(alert) + L"_";
        OpenEntry(prefix + L"deadband");
        // Units and setpoint must be method values before Next is pressed: the page writes them
        // along with the typed deadband, here 32 and 40.5.
        wizard->SetMethodValue(DtmLib::ItemValue(prefix + L"units", CComVariant(32)));
        wizard->SetMethodValue(DtmLib::ItemValue(prefix + L"setpoint", CComVariant(40.5f)));
        Enter(L"2.5");
        // Alerts 5 and 6 are written with direction 1, alerts 7 and 8 with 0.
        const std::wstring direction = alert <= 6 ? L"1" : L"0";
        // ElementsAre fixes order and count, so a missing, extra or swapped write fails the test.
        EXPECT_THAT(bench.writes, ElementsAre(prefix + L"mode=1", prefix + L"var_assign=2", prefix + L"units=32",
                                              prefix + L"setpoint=40.5", prefix + L"deadband=2.5",
                                              prefix + L"direction=" + direction));
        EXPECT_EQ(ActiveName(), L"AlarmConfiguredPage");
        // The entry was typed as text but must be stored as a 4-byte float.
        const CComVariant stored = wizard->GetMethodValue(prefix + L"deadband").GetValue();
        EXPECT_EQ(stored.vt, VT_R4);
    }
}

TEST_F(GenericPagesTest, DeadbandWriteGoesToTheNextPageOrAborts)
{
    OpenEntry(L"alert_7_deadband", L"NextStep");
    Enter(L"1");
    EXPECT_EQ(ActiveName(), L"NextStep");

    OpenEntry(L"alert_7_deadband");
    // The answer concerns the last of the six writes, and a status that is only a warning is
    // enough to abort.
    bench.ScriptWrite(L"alert_7_direction", {0x04000010u});
    Enter(L"1");
    EXPECT_EQ(ActiveName(), L"AbortOnError");

    // A busy device is asked again after the pause.
    OpenEntry(L"alert_7_deadband");
    // The clock is in place before Next is pressed, so that the pause before the repeat runs on it
    // and not on real time.
    ManualClockForTesting clock;
    // The first write of the mode is answered busy, the second is accepted.
    bench.ScriptWrite(L"alert_7_mode", {0x800000BAu, 0});
    Enter(L"1");
    EXPECT_EQ(ActiveName(), L"EnterValue");
    AdvanceAndPump(clock, MethodRetry::kStandardPauseMs);
    EXPECT_EQ(ActiveName(), L"AlarmConfiguredPage");
    // The whole alert is sent again, not just the busy item: six writes before the pause and six
    // after it make 12.
    EXPECT_EQ(bench.writes.size(), 12u);
}

TEST_F(GenericPagesTest, LettersWarnRestoreThePreviousValueAndStay)
{
    OpenEntry(L"alert_7_deadband");
    // The steps of Enter are spelled out here because the previous value has to be set between
    // typing and pressing Next.
    const CComPtr<IDTMDataControl> entry = Active()->GetDtmDataControlFromID(kTextBoxEntry);
    ASSERT_TRUE(entry);
    CComVariant typed(L"abc");
    ASSERT_TRUE(SUCCEEDED(entry->SetUserValue(&typed)));
    // The value shown before the edit.
    ASSERT_TRUE(SUCCEEDED(entry->put_PreviousValue(CComVariant(L"1.5"))));
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"EnterValue");
    ASSERT_EQ(bench.messages.size(), 1u);
    EXPECT_THAT(bench.messages[0].text, testing::StartsWith(L"Lock Code: The value is not a number"));
    EXPECT_THAT(bench.writes, IsEmpty());
    // VT_EMPTY shows that the refused text was not stored as a method value.
    EXPECT_EQ(wizard->GetMethodValue(L"alert_7_deadband").GetValue().vt, VT_EMPTY);
    CComVariant shown;
    ASSERT_TRUE(SUCCEEDED(entry->get_Value(&shown)));
    ASSERT_TRUE(SUCCEEDED(shown.ChangeType(VT_BSTR)));
    EXPECT_EQ(std::wstring(shown.bstrVal), L"1.5");
    // Starting from VARIANT_TRUE makes the check fail if get_Hot leaves the variable untouched.
    VARIANT_BOOL hot = VARIANT_TRUE;
    entry->get_Hot(&hot);
    EXPECT_EQ(hot, VARIANT_FALSE);
    // Next works again.
    EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
    Enter(L"3");
    EXPECT_EQ(ActiveName(), L"AlarmConfiguredPage");
}

// An alarm setpoint of 99999 degC and a deadband of -2 were written although the device's sensor
// limits are -200 to 850 degC: each is refused with the range, nothing stored or written.
TEST_F(GenericPagesTest, AlarmSetpointAndDeadbandOutsideTheSensorLimitsAreRefused)
{
    const std::wstring setpointRange = L"The alarm setpoint must lie within the sensor limits: ";
    // The span is 850 - (-200) = 1050, and the bound itself is allowed: 1050 is accepted, 1051
    // refused.
    const std::wstring deadbandRange = L"The alarm deadband must lie between 0 and the span of the sensor limits: ";
    const struct {
        const char* name;
        const wchar_t* item;
        const wchar_t* entry;
        int digitalUnits;      // the limits are in degC (32)
        std::wstring warning;  // empty: accepted
    } cases[] = {
        {"setpoint at the upper limit", L"alert_5_setpoint", L"850", 32, L""},
        {"setpoint at the lower limit", L"alert_5_setpoint", L"-200", 32, L""},
        {"setpoint far above", L"alert_5_setpoint", L"99999", 32, setpointRange + L"-200.00 to 850.00 degC."},
        {"setpoint below", L"alert_8_setpoint", L"-200.5", 32, setpointRange + L"-200.00 to 850.00 degC."},
        {"setpoint in degF within", L"alert_5_setpoint", L"1500", 33, L""},
        {"setpoint in degF above", L"alert_5_setpoint", L"1600", 33, setpointRange + L"-328.00 to 1562.00 degF."},
        {"deadband of the span", L"alert_7_deadband", L"1050", 32, L""},
        {"deadband negative", L"alert_7_deadband", L"-2", 32, deadbandRange + L"0.00 to 1050.00 degC."},
        {"deadband above the span", L"alert_6_deadband", L"1051", 32, deadbandRange + L"0.00 to 1050.00 degC."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenEntry(row.item, L"NextStep");
        // This replaces the answers scripted by OpenEntry. The limits stay in degC while the entry
        // is judged in the digital units: for 33, -200 * 1.8 + 32 = -328 and 850 * 1.8 + 32 =
        // 1562, so 1500 passes and 1600 does not.
        ScriptSensorLimits(bench, -200.0, 850.0, 32, row.digitalUnits);
        Enter(row.entry);
        if (row.warning.empty()) {
            EXPECT_THAT(bench.messages, IsEmpty());
            // Accepted rows check only that the page was left without a warning, not which writes
            // followed.
            EXPECT_NE(ActiveName(), L"EnterValue");
            continue;
        }
        ASSERT_EQ(bench.messages.size(), 1u);
        EXPECT_EQ(bench.messages[0].text, row.warning);
        EXPECT_EQ(ActiveName(), L"EnterValue");
        EXPECT_THAT(bench.writes, IsEmpty());
        EXPECT_EQ(wizard->GetMethodValue(row.item).GetValue().vt, VT_EMPTY);
        EXPECT_TRUE(Enabled(DtmLib::kMethodCancelButton)) << "the engineer may leave instead of correcting";
    }
}

TEST_F(GenericPagesTest, AlarmEntryWithoutTheSensorLimitsEndsNamingTheRead)
{
    OpenEntry(L"alert_5_deadband");
    // One unreadable limit is enough. Unlike a value out of range, which keeps the page open for
    // correction, this ends on the abort page.
    bench.ScriptRead(L"sensor1_upper_sensor_limit", {MethodBench::Failure(L"sensor1_upper_sensor_limit")});
    Enter(L"2");
    EXPECT_EQ(ActiveName(), L"AbortOnError");
    // rfind with position 0 matches only at the start of the text, so this is a prefix check.
    EXPECT_EQ(ControlName(kMethodMessageControl).rfind(L"The sensor limits could not be read", 0), 0u);
    EXPECT_THAT(bench.writes, IsEmpty());
}

TEST_F(GenericPagesTest, OtherItemsStoreTheValueAndGoOn)
{
    // An item that is no alert is only stored for later pages; nothing goes to the device.
    OpenEntry(L"sensor_1_special_snsr_coeff_0", L"NextStep");
    Enter(L"100.125");
    EXPECT_EQ(ActiveName(), L"NextStep");
    EXPECT_THAT(bench.writes, IsEmpty());
    EXPECT_FLOAT_EQ(wizard->GetMethodValue(L"sensor_1_special_snsr_coeff_0").GetValue().fltVal, 100.125f);

    // For this simulated value the page chosen by the item wins over the nextPage given in the
    // method text.
    OpenEntry(L"simulate_sensor1_digital_value", L"NextStep");
    Enter(L"21");
    EXPECT_EQ(ActiveName(), L"SelectDeviceVariableStatus");
}

TEST_F(GenericPagesTest, EntryPageShowsItsMessageAndUnit)
{
    OpenEntry(L"alert_5_deadband");
    // The message key is shown as its label text, while the unit and the entry carry the names
    // given in the method text.
    EXPECT_EQ(ControlName(kTextBoxMessage), L"Find Device");
    EXPECT_EQ(ControlName(kTextBoxUnit), L"lock_device_status_code");
    EXPECT_EQ(ControlName(kTextBoxEntry), L"alert_5_deadband");
}

TEST_F(GenericPagesTest, MessagePagesShowTheMessageCurrentAtEachActivation)
{
    Reset();
    Open(L"LockDevice", 139);
    DtmLib::DtmMethodPage* unlock = Page(L"Unlock3");
    ASSERT_NE(unlock, nullptr);
    wizard->SetActivePageByName(L"Unlock3");
    EXPECT_EQ(ControlName(kMethodMessageControl), L"The device could not be unlocked.");
    wizard->SetActivePageByName(L"Unlock6");
    // The message is changed while another page is active, so the new text can appear only if
    // activation reads it again.
    unlock->SetMessage(L"Changed in between.");
    wizard->SetActivePageByName(L"Unlock3");
    EXPECT_EQ(ControlName(kMethodMessageControl), L"Changed in between.");
}

}  // namespace
}  // namespace wren::test
