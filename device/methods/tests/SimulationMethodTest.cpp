// The simulation of a device variable and its deactivation over the method bench: the values
// written, the status choices, the device's refusals, and the end of the simulation on No, on
// Cancel and when the wizard closes.
#include "device/methods/common/MethodTextBoxPage.h"
#include "device/methods/simulation/ConfigureFixedSupplyVoltageWizard.h"
#include "device/methods/simulation/SimulatedVariables.h"
#include "device/methods/simulation/SimulationPages.h"
#include "device/methods/tests/MethodFixture.h"

#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

namespace wren::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct SimulatedCase {
    int methodId;
    const wchar_t* useCase;
    const wchar_t* drilled;  // prefix of the reported items
    const wchar_t* code;
    const wchar_t* fixed;
    const wchar_t* statusByte;
};

constexpr SimulatedCase kSimulatedCases[] = {
    {142, L"SimulateSupplyVoltage", L"batteryDrilled", L"battery_voltage_write_dev_var_code", L"battery_digital_value",
     L"batteryPDQ_LS_DFS"},
    {144, L"SimulateSensor", L"sensor1Drilled", L"sensor_write_dev_var_code", L"sensor1_digital_value",
     L"sensor1PDQ_LS_DFS"},
    {145, L"SimulateElectronicsTemperature", L"ambientDrilled", L"ambient_write_dev_var_code", L"ambient_digital_value",
     L"ambientPDQ_LS_DFS"},
};

class SimulationMethodTest : public MethodFixture {
protected:
    // Opens the method; the device reports the value, quality 3, limit status 0 and the device
    // family status.
    void OpenMethod(const SimulatedCase& variable, int familyStatus = 5,
                    const CComVariant& reported = CComVariant(21.5f))
    {
        Reset();
        SetDeviceState(0, 0);
        const std::wstring d = variable.drilled;
        bench.ScriptRead(d + L"_value", {MethodBench::Value(d + L"_value", reported)});
        bench.ScriptRead(d + L"LS", {MethodBench::Value(d + L"LS", CComVariant(0))});
        bench.ScriptRead(d + L"PDQ", {MethodBench::Value(d + L"PDQ", CComVariant(3))});
        bench.ScriptRead(d + L"Status", {MethodBench::Value(d + L"Status", CComVariant(familyStatus))});
        bench.ScriptRead(d + L"_units", {MethodBench::Value(d + L"_units", CComVariant(32))});
        Open(variable.useCase, variable.methodId);
    }
    void SetUserValue(int id, const CComVariant& value)
    {
        CComPtr<IDTMDataControl> control = Active()->GetDtmDataControlFromID(id);
        ASSERT_TRUE(control) << id;
        CComVariant copy(value);
        ASSERT_OK(control->SetUserValue(&copy));
    }
    void Radio(int first, int last, int checked) { ::CheckRadioButton(Active()->m_hWnd, first, last, checked); }
    void Next() { Click(DtmLib::kMethodOkButton); }
    std::wstring Label(int id) const
    {
        wchar_t text[64] = {};
        ::GetDlgItemTextW(Active()->m_hWnd, id, text, 64);
        return text;
    }
    // From the warning to the result page with the value, quality and limit status chosen.
    void Apply(const wchar_t* value, int quality, int limitStatus)
    {
        ASSERT_EQ(ActiveName(), L"WarningMessage");
        Next();
        SetUserValue(kTextBoxEntry, CComVariant(value));
        Next();
        ASSERT_EQ(ActiveName(), L"SelectDeviceVariableStatus");
        Radio(kStatusButtons[0], kStatusButtons[3], kStatusButtons[quality]);
        Next();
        ASSERT_EQ(ActiveName(), L"SelectLimitStatus");
        Radio(kStatusButtons[0], kStatusButtons[3], kStatusButtons[limitStatus]);
        Next();
        ASSERT_EQ(ActiveName(), L"SimulationIsBeingApplied");
        bench.writes.clear();
        AdvanceAndPump(clock, 1000);
    }
    int MethodInt(const wchar_t* name)
    {
        return CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(name).GetValueRef());
    }

    ManualClockForTesting clock;
};

TEST(SimulationStatusByte, PutsQualityAndLimitStatusAboveTheFamilyStatus)
{
    const struct {
        int quality, limitStatus, familyStatus, byte;
    } cases[] = {{3, 0, 0, 0xC0}, {3, 0, 5, 0xC5}, {0, 3, 0, 0x30}, {2, 1, 0x0F, 0x9F}, {1, 2, 8, 0x68}};
    for (const auto& row : cases) {
        EXPECT_EQ(SimulationStatusByte(row.quality, row.limitStatus, row.familyStatus), row.byte)
            << row.quality << " " << row.limitStatus << " " << row.familyStatus;
    }
}

TEST_F(SimulationMethodTest, StartKeepsTheStatusAndPrimesTheEntry)
{
    OpenMethod(kSimulatedCases[1], 4);
    EXPECT_EQ(ActiveName(), L"WarningMessage");
    EXPECT_EQ(MethodInt(kDeviceFamilyStatus), 4);
    EXPECT_EQ(MethodInt(kDataQuality), 3);
    EXPECT_EQ(MethodInt(kLimitStatus), 0);
    EXPECT_EQ(MethodInt(kSimulateStatus), 0);
    EXPECT_EQ(std::wstring(wizard->GetMethodValue(kSimulateMethodType).GetStringValue()), L"Sensor");
    EXPECT_THAT(bench.writes, ElementsAre(L"simulate_sensor1_digital_value=21.5"));
}

TEST_F(SimulationMethodTest, StartRefusesAProtectedDeviceAndAbortsOnAFailedRead)
{
    Reset();
    SetDeviceState(1, 0);
    Open(L"SimulateSensor", 144);
    EXPECT_EQ(ActiveName(), L"DtmMethodMessage");
    Reset();
    SetDeviceState(0, 3);
    Open(L"SimulateSensor", 144);
    EXPECT_EQ(ActiveName(), L"HartLockMessage");
    Reset();
    SetDeviceState(0, 0);
    bench.ScriptRead(L"sensor1Drilled_value", {MethodBench::Failure(L"sensor1Drilled_value", 0x80000999u)});
    LogCapture log(log4cxx::Level::getError());
    Open(L"SimulateSensor", 144);
    EXPECT_EQ(ActiveName(), L"AbortOnError");
    EXPECT_THAT(bench.writes, IsEmpty());
}

TEST_F(SimulationMethodTest, StatusPagesShowTheirChoicesAndPreselectTheStoredOnes)
{
    OpenMethod(kSimulatedCases[2]);
    Next();
    SetUserValue(kTextBoxEntry, CComVariant(L"30"));
    Next();
    ASSERT_EQ(ActiveName(), L"SelectDeviceVariableStatus");
    EXPECT_EQ(Label(1408), L"Bad");
    EXPECT_EQ(Label(1411), L"Good");
    EXPECT_EQ(IsDlgButtonChecked(Active()->m_hWnd, 1411), BST_CHECKED) << "quality 3 read at the start";
    Next();
    ASSERT_EQ(ActiveName(), L"SelectLimitStatus");
    EXPECT_EQ(Label(1408), L"Not limited");
    EXPECT_EQ(Label(1411), L"Constant");
    EXPECT_EQ(IsDlgButtonChecked(Active()->m_hWnd, 1408), BST_CHECKED);
}

TEST_F(SimulationMethodTest, StoredStatusOutsideTheChoicesPreselectsTheFirst)
{
    Reset();
    SetDeviceState(0, 0);
    bench.ScriptRead(L"sensor1Drilled_value", {MethodBench::Value(L"sensor1Drilled_value", CComVariant(1.0f))});
    bench.ScriptRead(L"sensor1DrilledLS", {MethodBench::Value(L"sensor1DrilledLS", CComVariant(7))});
    bench.ScriptRead(L"sensor1DrilledPDQ", {MethodBench::Value(L"sensor1DrilledPDQ", CComVariant(7))});
    bench.ScriptRead(L"sensor1DrilledStatus", {MethodBench::Value(L"sensor1DrilledStatus", CComVariant(0))});
    Open(L"SimulateSensor", 144);
    wizard->SetActivePageByName(L"SelectLimitStatus");
    EXPECT_EQ(IsDlgButtonChecked(Active()->m_hWnd, 1408), BST_CHECKED);
}

TEST_F(SimulationMethodTest, ApplyingWritesTheFixedValueAndStatusAndShowsTheReading)
{
    for (const SimulatedCase& variable : kSimulatedCases) {
        SCOPED_TRACE(variable.methodId);
        OpenMethod(variable, 5);
        Apply(L"12.5", 3, 0);
        EXPECT_THAT(bench.writes,
                    ElementsAre(L"time_interval_setup=600", std::wstring(variable.code) + L"=1",
                                std::wstring(variable.fixed) + L"=12.5", std::wstring(variable.statusByte) + L"=197",
                                std::wstring(L"simulate_") +
                                    (variable.methodId == 142   ? L"battery"
                                     : variable.methodId == 144 ? L"sensor1"
                                                                : L"ambient") +
                                    L"_digital_value=21.5"));
        EXPECT_EQ(ActiveName(), L"SupplyVoltageFixed");
        EXPECT_EQ(MethodInt(kSimulateStatus), 1);
        EXPECT_TRUE(wizard->IsAbortMethodAdded(kAbortSimulationPage));
    }
}

TEST_F(SimulationMethodTest, ResultShowsTheReadingOrThatItIsNoNumber)
{
    OpenMethod(kSimulatedCases[1]);
    Apply(L"12.5", 3, 0);
    EXPECT_EQ(ControlName(kMethodMessageControl),
              L"The sensor now reads 21.500 degC. Do you want to simulate another value?");
    OpenMethod(kSimulatedCases[1], 0, CComVariant(L"NaN"));
    Apply(L"12.5", 3, 0);
    EXPECT_EQ(ControlName(kMethodMessageControl),
              L"The sensor reads no number (degC). Do you want to simulate another value?");
}

TEST_F(SimulationMethodTest, DeviceAnswersToTheSimulationAreRouted)
{
    const struct {
        const char* name;
        std::uint32_t writeStatus;
        std::uint32_t readStatus;
        const wchar_t* page;
        bool abortMethodLeft;
        // The OK button of the page and where it leads ("closed": the method ends).
        const wchar_t* okText = nullptr;
        const wchar_t* afterOk = nullptr;
    } cases[] = {
        // The lock refused it all: nothing to end, but fast update was switched on: the page's Next
        // switches it off.
        {"refused, access restricted", 0x800000B7u, 0, L"HartLockIsEnabled", true, L"Next",
         L"AbortOriginalOutputVoltage"},
        // A blank abort page followed; it names the answer and its Next ends the simulation.
        {"refused otherwise", 0x80000999u, 0, L"AbortOnError", true, L"Next", L"AbortOriginalOutputVoltage"},
        {"written with a warning", 0x04000010u, 0, L"SupplyVoltageFixed", true},
        {"read back with update failure", 0, 0x04000008u, L"SupplyVoltageFixed", true},
        // The device took the value, then its reading failed: the simulation ends at once.
        {"read back failed", 0, 0x80000999u, L"AbortOnError", false},
        {"read back with another warning", 0, 0x04000010u, L"AbortOnError", false},
    };
    const wchar_t* const ended =
        L"Unknown Error\n\nThe simulation has ended; the device variable reports its measured "
        L"value again. This method switched fast update (High Power Refresh) off at its end; a fast update "
        L"switched on before the method has ended as well.";
    const wchar_t* const refused =
        L"The device refused the simulated value, so this method switched no simulation on. The answer of the "
        L"device: Unknown Error";
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenMethod(kSimulatedCases[1]);
        bench.ScriptWrite(L"sensor1PDQ_LS_DFS", {row.writeStatus});
        // The units are read last: their status is the one the read-back hands out.
        if (row.readStatus != 0)
            bench.ScriptRead(L"sensor1Drilled_units", {MethodBench::Failure(L"sensor1Drilled_units", row.readStatus)});
        Apply(L"12.5", 3, 0);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(wizard->IsAbortMethodAdded(kAbortSimulationPage), row.abortMethodLeft);
        if (std::wstring(row.page) == L"AbortOnError") {
            EXPECT_EQ(ControlName(kMethodMessageControl), row.readStatus != 0 ? ended : refused);
        }
        if (row.readStatus != 0 && std::wstring(row.page) == L"AbortOnError") {
            EXPECT_THAT(bench.writes, testing::IsSupersetOf({L"sensor_write_dev_var_code=0", L"sensor1PDQ_LS_DFS=197",
                                                             L"time_interval_setup=0"}));
            bench.writes.clear();
            EXPECT_TRUE(wizard->PrepareToRelease());
            EXPECT_THAT(bench.writes, IsEmpty()) << "nothing left to end";
        }
        if (row.okText == nullptr) continue;
        EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), row.okText);
        Next();
        if (std::wstring(row.afterOk) == L"closed") {
            EXPECT_EQ(bench.closes, 1);
        } else {
            EXPECT_EQ(ActiveName(), row.afterOk);
        }
        // The end page of a refused simulation tells the refusal, not a simulation that ended.
        if (std::wstring(row.afterOk) == L"AbortOriginalOutputVoltage") {
            EXPECT_THAT(ControlName(kMethodMessageControl),
                        testing::StartsWith(L"The device refused the simulated value, so this method switched no "
                                            L"simulation on. The answer of the device: "));
        }
    }
}

// A busy reading is asked again; a device that then refuses to end the simulation keeps the abort
// method and the close's restore, and the page says what stays.
TEST_F(SimulationMethodTest, ReadBackBusyIsAskedAgainAndARefusedEndIsNamed)
{
    OpenMethod(kSimulatedCases[1], 0);
    bench.ScriptRead(L"sensor1Drilled_units", {MethodBench::Failure(L"sensor1Drilled_units", kStatusBusy),
                                               MethodBench::Value(L"sensor1Drilled_units", CComVariant(32))});
    Apply(L"12.5", 3, 0);
    EXPECT_EQ(ActiveName(), L"SupplyVoltageFixed");

    OpenMethod(kSimulatedCases[1], 0);
    dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000B7u), L"Access restricted");
    bench.ScriptRead(L"sensor1Drilled_units", {MethodBench::Failure(L"sensor1Drilled_units", 0x80000999u)});
    bench.ScriptWrite(L"sensor_write_dev_var_code", {0, 0x800000B7u});
    Apply(L"12.5", 3, 0);
    ASSERT_EQ(ActiveName(), L"AbortOnError");
    EXPECT_THAT(ControlName(kMethodMessageControl), testing::HasSubstr(L"The simulation has not ended"));
    EXPECT_TRUE(wizard->IsAbortMethodAdded(kAbortSimulationPage));
    // Fast update went off with the refused end; the close ends the simulation.
    EXPECT_EQ(bench.writes.back(), L"time_interval_setup=0");
    bench.ScriptWrite(L"sensor_write_dev_var_code", {0});
    bench.writes.clear();
    EXPECT_TRUE(wizard->PrepareToRelease());
    EXPECT_THAT(bench.writes,
                ElementsAre(L"sensor1PDQ_LS_DFS=192", L"sensor_write_dev_var_code=0", L"sensor1_digital_value=12.5"));
}

// No, Cancel and closing the wizard each end the simulation: code 0 and the status byte the variable
// had (quality 3, not limited, the family status: 0xC0 | family) back, fast update off.
TEST_F(SimulationMethodTest, NoEndsTheSimulation)
{
    OpenMethod(kSimulatedCases[1], 5);
    Apply(L"12.5", 3, 0);
    Radio(kFixAnotherYes, kFixAnotherNo, kFixAnotherNo);
    bench.writes.clear();
    Next();
    EXPECT_EQ(ActiveName(), L"AbortOriginalOutputVoltage");
    EXPECT_THAT(bench.writes,
                ElementsAre(L"time_interval_setup=600", L"sensor_write_dev_var_code=0", L"sensor1PDQ_LS_DFS=197",
                            L"sensor1_digital_value=12.5", L"time_interval_setup=0"));
    EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
    EXPECT_EQ(MethodInt(kSimulateStatus), 0);
    // The interval cannot be read: a fast update switched on before the method ended with it.
    EXPECT_THAT(ControlName(kMethodMessageControl),
                testing::HasSubstr(L"value again. This method switched fast update (High Power Refresh) off at its "
                                   L"end; a fast update switched on before the method has ended as well."));
    bench.writes.clear();
    EXPECT_TRUE(wizard->PrepareToRelease());
    EXPECT_THAT(bench.writes, IsEmpty()) << "nothing left to restore";
}

// "The simulation has ended" was shown when the device refused to end it, and the close did not
// try again. Then fast update stayed on with the simulation it served, and Next ended on "The method
// has been completed": fast update goes off all the same, and Next ends on the cancel page, which
// names the simulation that stays.
TEST_F(SimulationMethodTest, RefusedEndIsShownFastUpdateGoesOffAndTheCloseTriesAgain)
{
    OpenMethod(kSimulatedCases[1], 5);
    Apply(L"12.5", 3, 0);
    Radio(kFixAnotherYes, kFixAnotherNo, kFixAnotherNo);
    dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000B7u), L"Access restricted");
    bench.ScriptWrite(L"sensor_write_dev_var_code", {0x800000B7u});
    bench.writes.clear();
    Next();
    ASSERT_EQ(ActiveName(), L"AbortOriginalOutputVoltage");
    const std::wstring notEnded =
        L"The simulation has not ended; the device variable may still report the simulated value. The "
        L"answer of the device: Access restricted";
    // The sentences stay apart: the device's answer has no full stop of its own.
    EXPECT_EQ(ControlName(kMethodMessageControl),
              notEnded +
                  L". This method switched fast update (High Power Refresh) off at its end; a fast "
                  L"update switched on before the method has ended as well.");
    EXPECT_EQ(bench.writes.back(), L"time_interval_setup=0");
    EXPECT_EQ(MethodInt(kSimulateStatus), 1);
    EXPECT_EQ(MethodInt(kFastUpdateOn), 0);
    Next();
    ASSERT_EQ(ActiveName(), L"MethodCancelPage");
    EXPECT_THAT(ControlName(kMethodMessageControl), testing::HasSubstr(notEnded));
    bench.writes.clear();
    EXPECT_TRUE(wizard->PrepareToRelease());
    EXPECT_THAT(bench.writes,
                ElementsAre(L"sensor1PDQ_LS_DFS=197", L"sensor_write_dev_var_code=0", L"sensor1_digital_value=12.5"));
}

TEST_F(SimulationMethodTest, CancelEndsTheSimulation)
{
    OpenMethod(kSimulatedCases[0], 2);
    Apply(L"7", 3, 0);
    bench.writes.clear();
    Click(DtmLib::kMethodCancelButton);
    EXPECT_EQ(ActiveName(), L"AbortOriginalOutputVoltage");
    EXPECT_THAT(bench.writes,
                ElementsAre(L"time_interval_setup=600", L"battery_voltage_write_dev_var_code=0",
                            L"batteryPDQ_LS_DFS=194", L"battery_digital_value=7", L"time_interval_setup=0"));
}

// A refused simulation write left fast update on, and the undo wrote the end of a simulation the
// device never took, clearing the variable's status byte. Then the end page told no refusal: it
// said only that the device took no simulated value.
TEST_F(SimulationMethodTest, RefusedSimulationOrFastUpdateLeavesTheDeviceAsItWas)
{
    const struct {
        const char* name;
        const wchar_t* refusedItem;
        std::uint32_t refusal;
        // What the abort page's Next writes, and the end page's words.
        std::vector<std::wstring> undo;
        const wchar_t* message;
    } cases[] = {
        {"simulation refused",
         L"sensor1PDQ_LS_DFS",
         0x800000BEu,
         {L"time_interval_setup=0"},
         L"The device refused the simulated value, so this method switched no simulation on. The answer of the "
         L"device: Write protected. This method switched fast update (High Power Refresh) off at its end; a fast "
         L"update switched on before the method has ended as well."},
        {"fast update refused",
         L"time_interval_setup",
         0x800000BEu,
         {},
         L"The device refused the fast update interval the simulation needs, so no simulated value was sent and "
         L"this method switched no simulation on. The answer of the device: Write protected"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenMethod(kSimulatedCases[1], 5);
        dtm->SetProtocolErrorDescription(static_cast<LONG>(row.refusal), L"Write protected");
        bench.ScriptWrite(row.refusedItem, {row.refusal});
        Apply(L"12.5", 3, 0);
        ASSERT_EQ(ActiveName(), L"AbortOnError");
        bench.writes.clear();
        Next();
        EXPECT_EQ(ActiveName(), L"AbortOriginalOutputVoltage");
        EXPECT_EQ(bench.writes, row.undo);
        EXPECT_EQ(ControlName(kMethodMessageControl), row.message);
        Next();
        EXPECT_EQ(ActiveName(), L"MethodCancelPage") << "an abort never ends on the completion page";
    }
}

// A simulated value the device did not answer was called refused ("this method switched no
// simulation on") and never ended, although the device may have taken it: it is ended as if taken.
// So too a value the device kept answering "delayed response running" until the DTM stopped
// waiting: that was told as a refusal with "Unknown Error".
TEST_F(SimulationMethodTest, UnansweredOrUnfinishedSimulationIsEndedAsIfTaken)
{
    const struct {
        const char* name;
        std::uint32_t answer;
        const wchar_t* told;
    } cases[] = {
        {"time-out", 0x80000016u, L"The device did not answer in time"},
        {"delayed response running", 0x800000C4u, L"The device had not finished the request"},
        {"delayed response initiated", 0x800000C3u, L"The device had not finished the request"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenMethod(kSimulatedCases[1], 5);
        dtm->SetProtocolErrorDescription(static_cast<LONG>(0x80000016u), L"The device did not answer in time");
        bench.ScriptWrite(L"sensor1PDQ_LS_DFS", {row.answer, 0});
        Apply(L"12.5", 3, 0);
        ASSERT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_THAT(ControlName(kMethodMessageControl),
                    testing::StartsWith(L"The device did not answer the simulated value, so it may simulate it"));
        EXPECT_THAT(ControlName(kMethodMessageControl), testing::HasSubstr(row.told));
        EXPECT_THAT(ControlName(kMethodMessageControl), testing::Not(testing::HasSubstr(L"refused")));
        bench.writes.clear();
        Next();
        ASSERT_EQ(ActiveName(), L"AbortOriginalOutputVoltage");
        EXPECT_THAT(bench.writes, testing::IsSupersetOf({L"sensor_write_dev_var_code=0", L"time_interval_setup=0"}));
        Next();
        EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    }
}

// The device stayed busy while fast update was to be switched off: the end page says so.
TEST_F(SimulationMethodTest, FastUpdateLeftOnIsNamedOnTheEndPage)
{
    OpenMethod(kSimulatedCases[1], 5);
    Apply(L"12.5", 3, 0);
    Radio(kFixAnotherYes, kFixAnotherNo, kFixAnotherNo);
    dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000BAu), L"Busy");
    bench.ScriptWrite(L"time_interval_setup", std::vector<std::uint32_t>(40, 0x800000BAu));
    bench.writes.clear();
    Next();
    ASSERT_EQ(ActiveName(), L"AbortOriginalOutputVoltage");
    // The first switch of the end, then the switch off asked 21 times.
    EXPECT_EQ(std::count(bench.writes.begin(), bench.writes.end(), L"time_interval_setup=0"), 21);
    EXPECT_THAT(ControlName(kMethodMessageControl), testing::StartsWith(L"The simulation has ended"));
    EXPECT_THAT(ControlName(kMethodMessageControl),
                testing::EndsWith(L"The fast update interval could not be set back; the device keeps updating at "
                                  L"the fast rate. The answer of the device: Busy"));
}

// Nothing stored the variable's name, so closing the wizard left the device simulating; then it
// left fast update on.
TEST_F(SimulationMethodTest, ClosingTheWizardEndsAnAppliedSimulation)
{
    const struct {
        const SimulatedCase& variable;
        std::vector<std::wstring> writes;
    } cases[] = {
        {kSimulatedCases[0],
         {L"battery_voltage_write_dev_var_code=0", L"batteryPDQ_LS_DFS=197", L"battery_digital_value=1",
          L"time_interval_setup=0"}},
        {kSimulatedCases[1],
         {L"sensor1PDQ_LS_DFS=197", L"sensor_write_dev_var_code=0", L"sensor1_digital_value=1",
          L"time_interval_setup=0"}},
        {kSimulatedCases[2],
         {L"ambient_write_dev_var_code=0", L"ambientPDQ_LS_DFS=197", L"ambient_digital_value=1",
          L"time_interval_setup=0"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.variable.methodId);
        OpenMethod(row.variable, 5);
        bench.writes.clear();
        EXPECT_TRUE(wizard->PrepareToRelease());
        EXPECT_THAT(bench.writes, IsEmpty()) << "not applied yet";
        Apply(L"1", 3, 0);
        bench.writes.clear();
        EXPECT_TRUE(wizard->PrepareToRelease());
        EXPECT_EQ(bench.writes, row.writes);
    }
}

// Closing with the simulation's end refused warned of the simulation and left fast update on with it:
// fast update goes off as well, and one warning names everything that stays on.
TEST_F(SimulationMethodTest, ClosingSaysPlainlyWhenTheDeviceDidNotEndTheSimulation)
{
    const struct {
        const char* name;
        std::uint32_t fastUpdateOff;
        const wchar_t* warningEnd;
    } cases[] = {
        {"fast update off", 0, L"Access restricted"},
        {"fast update kept too", 0x800000BEu,
         L"The fast update interval could not be set back; the device keeps updating at the fast rate. The answer "
         L"of the device: Write protected"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenMethod(kSimulatedCases[1], 5);
        Apply(L"1", 3, 0);
        dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000B7u), L"Access restricted");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000BEu), L"Write protected");
        bench.ScriptWrite(L"sensor_write_dev_var_code", {0x800000B7u});
        bench.ScriptWrite(L"time_interval_setup", {row.fastUpdateOff});
        bench.writes.clear();
        bench.messages.clear();
        EXPECT_TRUE(wizard->PrepareToRelease());
        ASSERT_EQ(bench.messages.size(), 1u);
        EXPECT_EQ(bench.messages[0].title, L"Warning");
        EXPECT_THAT(bench.messages[0].text, testing::StartsWith(L"The simulation has not ended"));
        EXPECT_THAT(bench.messages[0].text, testing::EndsWith(row.warningEnd));
        EXPECT_EQ(bench.writes.back(), L"time_interval_setup=0");
        // Asked again while the window goes: no second write, no second message.
        const std::size_t writes = bench.writes.size();
        EXPECT_TRUE(wizard->PrepareToRelease());
        EXPECT_EQ(bench.writes.size(), writes);
        EXPECT_EQ(bench.messages.size(), 1u);
    }
}

// The number box dropped what its filter did not take and the rest was simulated: "12,5" V as 125 V,
// "1e9" as 19. On both entry pages (the first value, another value) a typed value is simulated as
// typed or refused with a message, nothing written.
TEST_F(SimulationMethodTest, TypedValuesAreSimulatedAsTypedOrRefused)
{
    const struct {
        const wchar_t* typed;
        const wchar_t* written;  // the fixed value written; null: refused
        const wchar_t* message = nullptr;
    } cases[] = {
        {L"12.5", L"battery_digital_value=12.5"},
        {L"-3", L"battery_digital_value=-3"},
        {L"12,5", nullptr, L"Supply Voltage: Type the number without thousands separators"},
        {L"1e9", nullptr, L"Supply Voltage: Type the number in full, without an exponent"},
        {L"7.2.1", nullptr, L"Supply Voltage: The value has more than one decimal separator"},
        {L"7V", nullptr, L"Supply Voltage: The value is not a number"},
        {L"-", nullptr, L"Supply Voltage: The value is not a number"},
        // What a 4-byte float holds: beyond it the device got infinity ("inf").
        {L"99999999999999999999999999999999999999999", nullptr, L"Supply Voltage: The number is too large"},
        {L"350000000000000000000000000000000000000", nullptr, L"Supply Voltage: The number is too large"},
        // The smallest value that rounds to infinity, and the largest float just below it.
        {L"340282356779733661637539395458142568448", nullptr, L"Supply Voltage: The number is too large"},
        {L"-340282356779733661637539395458142568448", nullptr, L"Supply Voltage: The number is too large"},
        {L"340282346638528859811704183484516925440", L"battery_digital_value=3.402823E+38"},
        // As a large value the device holds shows, left as shown: the same value goes back.
        {L"3.4028235e+38", L"battery_digital_value=3.402823E+38"},
        {L"1e+14", nullptr, L"Supply Voltage: Type the number in full, without an exponent"},
        // A value below the smallest normal float keeps too few digits, or becomes 0.
        {L"0.00000000000000000000000000000000000001", nullptr, L"Supply Voltage: The number is too close to zero"},
        {L"0.000000000000000000000000000000000000000000000001", nullptr,
         L"Supply Voltage: The number is too close to zero"},
        {L"0.000000000000000000000000000000000000011754944", L"battery_digital_value=1.175494E-38"},
        // -0 is 0: the device gets no negative zero.
        {L"-0", L"battery_digital_value=0"},
        {L"-0.000", L"battery_digital_value=0"},
    };
    for (const bool another : {false, true}) {
        for (const auto& row : cases) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(row.typed)) + (another ? " (another value)" : ""));
            OpenMethod(kSimulatedCases[0], 5);
            const wchar_t* entryPage = L"EnterSimulatedValue";
            if (another) {
                Apply(L"7", 3, 0);
                Radio(kFixAnotherYes, kFixAnotherNo, kFixAnotherYes);
                Next();
                entryPage = L"EnterFixedSimulatedValue";
            } else {
                Next();
            }
            ASSERT_EQ(ActiveName(), entryPage);
            bench.messages.clear();
            SetUserValue(kTextBoxEntry, CComVariant(row.typed));
            Next();
            if (row.written == nullptr) {
                EXPECT_EQ(ActiveName(), entryPage);
                ASSERT_EQ(bench.messages.size(), 1u);
                EXPECT_THAT(bench.messages[0].text, testing::StartsWith(row.message));
                continue;
            }
            EXPECT_THAT(bench.messages, IsEmpty());
            ASSERT_EQ(ActiveName(), L"SelectDeviceVariableStatus");
            Next();
            Next();
            ASSERT_EQ(ActiveName(), L"SimulationIsBeingApplied");
            bench.writes.clear();
            AdvanceAndPump(clock, 1000);
            EXPECT_THAT(bench.writes, testing::Contains(row.written));
        }
    }
}

TEST_F(SimulationMethodTest, YesAsksForAnotherValue)
{
    OpenMethod(kSimulatedCases[1]);
    Apply(L"12.5", 3, 0);
    Radio(kFixAnotherYes, kFixAnotherNo, kFixAnotherYes);
    Next();
    ASSERT_EQ(ActiveName(), L"EnterFixedSimulatedValue");
    SetUserValue(kTextBoxEntry, CComVariant(L"abc"));
    bench.messageAnswers = {L"buttonOK"};
    Next();
    EXPECT_EQ(ActiveName(), L"EnterFixedSimulatedValue");
    SetUserValue(kTextBoxEntry, CComVariant(L"40"));
    Next();
    EXPECT_EQ(ActiveName(), L"SelectDeviceVariableStatus");
    EXPECT_FLOAT_EQ(wizard->GetMethodValue(L"simulate_sensor1_digital_value").GetFloatValue(), 40.0f);
}

// ---- Deactivation

// The steps of the supply voltage and the electronics temperature wrote the code alone, which the
// device's command cannot carry without the status byte, and the method ended on "The simulation of
// every device variable has ended" all the same. Each step writes code 0 with the family status
// it reads; the end page names every variable whose simulation did not end.
TEST_F(SimulationMethodTest, DeactivationEndsEachVariableInTurnAndTellsWhatDidNotEnd)
{
    constexpr std::uint32_t kRestricted = 0x800000B7u;
    constexpr std::uint32_t kWarning = 0x04000010u;
    struct Step {
        const wchar_t* drilled;
        const wchar_t* code;
        const wchar_t* statusByte;
        const wchar_t* label;
    };
    const Step steps[] = {
        {L"sensor1Drilled", L"sensor_write_dev_var_code", L"sensor1PDQ_LS_DFS", L"Sensor"},
        {L"batteryDrilled", L"battery_voltage_write_dev_var_code", L"batteryPDQ_LS_DFS", L"Supply Voltage"},
        {L"ambientDrilled", L"ambient_write_dev_var_code", L"ambientPDQ_LS_DFS", L"Electronics Temperature"},
    };
    const wchar_t* const stepPages[] = {L"DeactivateSimulation", L"DeactivateSimulationElectronics",
                                        L"DeactivateSimulationSupply"};
    // The status read: read, read with the update-failure warning (the value comes), not read.
    constexpr std::uint32_t kRead = 0;
    constexpr std::uint32_t kUpdateFailure = 0x04000008u;
    constexpr std::uint32_t kNotRead = 0x80000000u;
    const struct {
        const char* name;
        std::uint32_t codeWrite[3];
        std::uint32_t statusRead[3];
        const wchar_t* end;
    } cases[] = {
        {"all ended", {0, 0, 0}, {kRead, kRead, kRead}, L"The simulation of every device variable has ended."},
        {"supply voltage refused",
         {0, kRestricted, 0},
         {kRead, kRead, kRead},
         L"The simulation could not be ended for: Supply Voltage"},
        {"a warning on the sensor, no status of the electronics temperature",
         {kWarning, 0, 0},
         {kRead, kRead, kNotRead},
         L"The simulation could not be ended for: Sensor, Electronics Temperature"},
        // The status read with a warning kept every simulation on.
        {"statuses read with the update-failure warning",
         {0, 0, 0},
         {kUpdateFailure, kUpdateFailure, kUpdateFailure},
         L"The simulation of every device variable has ended."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kRestricted), L"Access restricted");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kWarning), L"the device's warning");
        for (std::size_t step = 0; step < 3; ++step) {
            const std::wstring status = std::wstring(steps[step].drilled) + L"Status";
            bench.ScriptRead(status, {row.statusRead[step] == kNotRead
                                          ? MethodBench::Failure(status)
                                          : DtmLib::ItemValueResult(status, CComVariant(int(step) + 1),
                                                                    DtmLib::StatusCode(row.statusRead[step]))});
            bench.ScriptWrite(steps[step].code, {row.codeWrite[step]});
        }
        Open(L"DeactivateSimulation", 3000);
        for (std::size_t step = 0; step < 3; ++step) {
            SCOPED_TRACE(step);
            ASSERT_EQ(ActiveName(), stepPages[step]);
            EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
            AdvanceAndPump(clock, 1000);
            if (row.statusRead[step] == kNotRead || row.codeWrite[step] != 0) {
                ASSERT_EQ(ActiveName(), L"DtmMethodMessage");
                EXPECT_THAT(ControlName(kMethodMessageControl),
                            testing::StartsWith(std::wstring(steps[step].label) + L": The simulation has not ended"));
                Next();
            }
        }
        ASSERT_EQ(ActiveName(), L"SimulationDisabled");
        EXPECT_EQ(ControlName(kMethodMessageControl), row.end);
        std::vector<std::wstring> written;
        for (std::size_t step = 0; step < 3; ++step) {
            if (row.statusRead[step] == kNotRead) continue;
            written.push_back(std::wstring(steps[step].code) + L"=0");
            written.push_back(std::wstring(steps[step].statusByte) + L"=" + std::to_wstring(step + 1));
        }
        EXPECT_EQ(bench.writes, written);
    }
}

}  // namespace
}  // namespace wren::test
