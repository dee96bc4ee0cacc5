// The sensor configuration method over the method bench: the start, the view, the choice of type
// and connection with its boundaries, the routing of the device's answer to the type and
// connection write, the Callendar-Van Dusen coefficients and the unit pages.
#include "device/methods/common/MethodTextBoxPage.h"
#include "device/methods/sensor/ConfigureSensorWizard.h"
#include "device/methods/sensor/SensorCoefficientPages.h"
#include "device/methods/sensor/SensorConfigPages.h"
#include "device/methods/sensor/SensorTypePages.h"
#include "device/methods/sensor/TemperatureUnitPages.h"
#include "device/methods/sensor/TranslatedFormat.h"
#include "device/methods/tests/MethodFixture.h"
#include "platform/windows/WindowDescription.h"

#include "testsupport/HResultChecks.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

#include <cmath>

namespace wren::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr int kSensorConfigMethod = 891;

class SensorConfigurationTest : public MethodFixture {
protected:
    // Opens the method on a writable, unlocked device reporting the type and connection.
    void OpenMethod(int type = 1, int connection = 3)
    {
        Reset();
        SetDeviceState(0, 0);
        bench.ScriptRead(L"sensor_1_type", {MethodBench::Value(L"sensor_1_type", CComVariant(type))});
        bench.ScriptRead(L"sensor_1_connection", {MethodBench::Value(L"sensor_1_connection", CComVariant(connection))});
        Open(L"ConfigureSensor", kSensorConfigMethod);
        ASSERT_EQ(ActiveName(), L"LoopToManualWarningMessage");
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
    // From the warning to the type page.
    void ToTypePage()
    {
        Next();
        ASSERT_EQ(ActiveName(), L"ConfigureSensorOption");
        Radio(kConfigureSensorButton, kViewSensorButton, kConfigureSensorButton);
        Next();
        ASSERT_EQ(ActiveName(), L"DisplayConfigureSensorCoeff");
    }
    void ChooseType(int type)
    {
        SetUserValue(kSensorCombo, CComVariant(type));
        Next();
    }
    // Type and connection chosen and written, the sensor's unit written: the question of the
    // other variables' units.
    void ToSameUnitsQuestion(int type, int connection, int sensorUnit = 32)
    {
        ToTypePage();
        ChooseType(type);
        if (ActiveName() == L"SelectSensor1Connection") {
            SetUserValue(kSensorCombo, CComVariant(connection));
        }
        Next();
        ASSERT_EQ(ActiveName(), L"SelectTempUnit");
        SetUserValue(kUnitCombo, CComVariant(sensorUnit));
        Next();
        ASSERT_EQ(ActiveName(), L"SelectTemperatureUnits");
        bench.writes.clear();
    }
    // The unit the active page's combo box shows, and whether it is marked as the user's change.
    int ShownUnit(bool* changed = nullptr) const
    {
        CComPtr<IDTMDataControl> unit = Active()->GetDtmDataControlFromID(kUnitCombo);
        CComVariant shown;
        if (!unit || FAILED(unit->get_Value(&shown))) return -1;
        if (changed != nullptr) {
            VARIANT_BOOL hot = VARIANT_FALSE;
            (void)unit->get_Hot(&hot);
            *changed = hot != VARIANT_FALSE;
        }
        return CWrenRev1DtmMethodPage::AsInteger(shown);
    }
    int MethodInt(const wchar_t* name)
    {
        return CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(name).GetValueRef());
    }
    std::wstring Message() const { return ControlName(kMethodMessageControl); }

    ManualClockForTesting clock;
};

// The number written in a bench entry "item=value".
double WrittenNumber(const std::wstring& entry) { return std::stod(entry.substr(entry.find(L'=') + 1)); }

// ---- Start

TEST_F(SensorConfigurationTest, StartRefusesAProtectedDeviceAndReadsTheConfigurationOtherwise)
{
    const struct {
        const char* name;
        int writeProtect;
        int lockStatus;
        const wchar_t* page;
        int typeReads;
    } cases[] = {
        {"write-protected", 1, 0, L"DtmMethodMessage", 0},
        {"write-protected and locked", 1, 3, L"DtmMethodMessage", 0},
        {"locked", 0, 2, L"HartLockMessage", 0},
        {"free", 0, 0, L"LoopToManualWarningMessage", 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        SetDeviceState(row.writeProtect, row.lockStatus);
        bench.ScriptRead(L"sensor_1_type", {MethodBench::Value(L"sensor_1_type", CComVariant(5))});
        bench.ScriptRead(L"sensor_1_connection", {MethodBench::Value(L"sensor_1_connection", CComVariant(4))});
        Open(L"ConfigureSensor", kSensorConfigMethod);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(bench.ReadCount(L"sensor_1_type"), row.typeReads);
        EXPECT_EQ(initResult, FALSE);
        if (row.typeReads != 0) {
            EXPECT_EQ(MethodInt(L"sensor_1_type_154"), 5);
            EXPECT_EQ(MethodInt(L"sensor_1_connection_154"), 4);
        }
    }
}

// A failed start read counted 0: the method went on, and a cancel then "put back" type 0 and
// connection 0. The method does not start, and says why.
TEST_F(SensorConfigurationTest, FailedStartReadEndsNamingTheReadAndWritesNothing)
{
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> type;
        std::vector<DtmLib::ItemValueResult> connection;
    } cases[] = {
        {"both refused", {MethodBench::Failure(L"sensor_1_type")}, {MethodBench::Failure(L"sensor_1_connection")}},
        {"connection busy",
         {MethodBench::Value(L"sensor_1_type", CComVariant(5))},
         {MethodBench::Failure(L"sensor_1_connection", 0x800000BAu)}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        SetDeviceState(0, 0);
        bench.ScriptRead(L"sensor_1_type", row.type);
        bench.ScriptRead(L"sensor_1_connection", row.connection);
        LogCapture log(log4cxx::Level::getError());
        Open(L"ConfigureSensor", kSensorConfigMethod);
        EXPECT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_THAT(ControlName(kMethodMessageControl),
                    HasSubstr(L"The sensor type and connection of the device could not be read"));
        EXPECT_EQ(wizard->GetMethodValue(L"sensor_1_type_154").GetValueRef().vt, VT_EMPTY);
        EXPECT_THAT(log.Errors(), Contains("ConfigureSensorWizard::ReadCommand154 ReadItem Failed"));
        EXPECT_THAT(bench.writes, IsEmpty());
    }
}

// ---- View

TEST_F(SensorConfigurationTest, ViewShowsTheTypeAndConnectionReadAtTheStart)
{
    OpenMethod(1, 3);
    Next();
    Radio(kConfigureSensorButton, kViewSensorButton, kViewSensorButton);
    Next();
    ASSERT_EQ(ActiveName(), L"ConfigureSensorType");
    EXPECT_EQ(Message(), L"Current sensor configuration:\nSensor type: Pt 100 (a=0.00385)\nSensor connection: 3-wire");
    Next();
    EXPECT_EQ(ActiveName(), L"MethodCompletePage");
    EXPECT_THAT(bench.writes, IsEmpty());
}

// The view page tested a type that its road never sets, so a Callendar-Van Dusen sensor never
// showed its data.
TEST_F(SensorConfigurationTest, ViewOfCallendarVanDusenSensorShowsItsCoefficients)
{
    OpenMethod(kSensorTypeCvd, 2);
    bench.ScriptRead(L"sensor_1_special_snsr_coeff_0",
                     {MethodBench::Value(L"sensor_1_special_snsr_coeff_0", CComVariant(100.0f))});
    bench.ScriptRead(L"sensor_1_special_snsr_coeff_1",
                     {MethodBench::Value(L"sensor_1_special_snsr_coeff_1", CComVariant(3.9e-3f))});
    for (const wchar_t* name : {L"sensor_1_special_snsr_coeff_2", L"sensor_1_special_snsr_coeff_3"})
        bench.ScriptRead(name, {MethodBench::Value(name, CComVariant(0.0f))});
    Next();
    Radio(kConfigureSensorButton, kViewSensorButton, kViewSensorButton);
    Next();
    Next();
    ASSERT_EQ(ActiveName(), L"DisplayCvdData");
    EXPECT_THAT(Message(), HasSubstr(L"Callendar-Van Dusen sensor, 2-wire"));
    EXPECT_THAT(Message(), HasSubstr(L"R0 = 100"));
    EXPECT_THAT(Message(), HasSubstr(L"A = 3.900000e-03"));
    Next();
    EXPECT_EQ(ActiveName(), L"MethodCompletePage");
}

// A coefficient that could not be read was shown as 0.
TEST_F(SensorConfigurationTest, ViewOfCoefficientsNotReadEndsNamingTheRead)
{
    OpenMethod(kSensorTypeCvd, 2);
    for (const wchar_t* name :
         {L"sensor_1_special_snsr_coeff_0", L"sensor_1_special_snsr_coeff_1", L"sensor_1_special_snsr_coeff_3"})
        bench.ScriptRead(name, {MethodBench::Value(name, CComVariant(1.0f))});
    bench.ScriptRead(L"sensor_1_special_snsr_coeff_2", {MethodBench::Failure(L"sensor_1_special_snsr_coeff_2")});
    Next();
    Radio(kConfigureSensorButton, kViewSensorButton, kViewSensorButton);
    Next();
    Next();
    EXPECT_EQ(ActiveName(), L"AbortOnError");
    EXPECT_THAT(Message(), HasSubstr(L"The Callendar-Van Dusen coefficients of the device could not be read."));
}

// ---- Type and connection choice

TEST_F(SensorConfigurationTest, TypeDecidesTheConnectionAndItsList)
{
    const struct {
        int type;
        const wchar_t* page;
        int connection;       // set without asking (0: asked)
        const wchar_t* list;  // bound on the connection page
    } cases[] = {
        {0, L"SelectSensor1Connection", 0, L"sensor_1_connection_all"},
        {16, L"SelectSensor1Connection", 0, L"sensor_1_connection_all"},
        {122, L"SelectSensor1Connection", 0, L"sensor_1_connection_all"},
        {123, L"SelectSensor1Connection", 0, L"sensor_1_connection_two_wire"},
        {127, L"SelectSensor1Connection", 0, L"sensor_1_connection_two_wire"},
        {128, L"SensorConnectionSet", 2, nullptr},
        {129, L"SensorConnectionSet", 2, nullptr},
        {143, L"SensorConnectionSet", 2, nullptr},
        {144, L"SelectSensor1Connection", 0, L"sensor_1_connection_two_wire"},
        {250, L"SensorConnectionSet", 250, nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.type);
        OpenMethod();
        ToTypePage();
        ChooseType(row.type);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(MethodInt(L"sensor_1_type"), row.type);
        if (row.list != nullptr) {
            EXPECT_EQ(ControlName(kSensorCombo), row.list);
            continue;
        }
        EXPECT_EQ(MethodInt(L"sensor_1_connection"), row.connection);
        const std::wstring label = row.connection == 2 ? L"2-wire" : L"Not Used";
        EXPECT_EQ(Message(), L"For this sensor type the connection is set to " + label + L".");
        Next();
        EXPECT_THAT(bench.writes, ElementsAre(L"sensor_1_connection=" + std::to_wstring(row.connection),
                                              L"sensor_1_type=" + std::to_wstring(row.type)));
        EXPECT_EQ(ActiveName(), L"SelectTempUnit");
    }
}

TEST_F(SensorConfigurationTest, ConnectionNotUsedIsRefusedAndTwoWiresWritten)
{
    OpenMethod();
    ToTypePage();
    ChooseType(5);
    SetUserValue(kSensorCombo, CComVariant(250));
    Next();
    ASSERT_EQ(ActiveName(), L"NotUsedInvalidNumberOfWires");
    EXPECT_THAT(bench.writes, IsEmpty());
    Next();
    EXPECT_THAT(bench.writes, ElementsAre(L"sensor_1_connection=2", L"sensor_1_type=5"));
    EXPECT_EQ(MethodInt(L"sensor_1_connection"), 2);
    EXPECT_EQ(ActiveName(), L"SelectTempUnit");
}

TEST_F(SensorConfigurationTest, ConnectionThatIsNoNumberKeepsThePageAndSaysSo)
{
    OpenMethod();
    ToTypePage();
    ChooseType(5);
    SetUserValue(kSensorCombo, CComVariant(L"three"));
    Next();
    EXPECT_EQ(ActiveName(), L"SelectSensor1Connection");
    EXPECT_THAT(bench.writes, IsEmpty());
    ASSERT_EQ(bench.messages.size(), 1u) << "Next did nothing without a word";
    EXPECT_EQ(bench.messages.front().text, L"Choose a sensor connection: the page holds none.");
}

// The page showed "Read Error: Unknown Error" (the list is the DTM's own item, read without a
// value) and not the connection the device holds.
TEST_F(SensorConfigurationTest, ConnectionPageChoosesTheHeldConnectionWhenItsListOffersIt)
{
    const struct {
        int heldConnection;
        int type;
        int shown;  // -1: nothing chosen
    } cases[] = {
        {4, 5, 4},   {3, 5, 3}, {2, 5, 2}, {4, 123, -1},  // the two-wire list offers no 4-wire
        {2, 123, 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.heldConnection * 1000 + row.type);
        OpenMethod(1, row.heldConnection);
        ToTypePage();
        ChooseType(row.type);
        ASSERT_EQ(ActiveName(), L"SelectSensor1Connection");
        const std::wstring list = ControlName(kSensorCombo);
        DtmLib::ItemValueResultCollection results;
        results.Add(MethodBench::Failure(list));
        Active()->ProcessReadResponse(results);
        _variant_t value;
        const bool holds = Active()->GetDtmControlValue(list, value) != 0 && value.vt != VT_EMPTY;
        if (row.shown < 0) {
            EXPECT_FALSE(holds && CWrenRev1DtmMethodPage::AsInteger(value) != 0);
        } else {
            ASSERT_TRUE(holds);
            EXPECT_EQ(CWrenRev1DtmMethodPage::AsInteger(value), row.shown);
        }
        for (const wren::DescribedWindow& window : wren::DescribeWindowTree(Active()->m_hWnd)) {
            if (window.id == kSensorCombo) {
                EXPECT_EQ(window.description.text.find(L"Read Error"), std::wstring::npos);
            }
        }
    }
}

// The type box held nothing (the device's type not read, none chosen): Next did nothing.
TEST_F(SensorConfigurationTest, TypePageWithoutATypeSaysSo)
{
    OpenMethod();
    ToTypePage();
    SetUserValue(kSensorCombo, CComVariant(L"none"));
    Next();
    EXPECT_EQ(ActiveName(), L"DisplayConfigureSensorCoeff");
    ASSERT_EQ(bench.messages.size(), 1u);
    EXPECT_EQ(bench.messages.front().text, L"Choose a sensor type: the page holds none.");
    EXPECT_THAT(bench.writes, IsEmpty());
}

// The type box's read refused: its read error stays through Next, which writes nothing and says that
// no type is chosen (Next cleared the box's hot state and with it the mark, as if a type had been
// read); a type read later clears it.
TEST_F(SensorConfigurationTest, TypeNotReadKeepsItsReadErrorThroughNext)
{
    OpenMethod();
    ToTypePage();
    const auto typeBoxText = [this] {
        for (const wren::DescribedWindow& window : wren::DescribeWindowTree(Active()->m_hWnd)) {
            if (window.id == kSensorCombo) return window.description.text;
        }
        return std::wstring(L"(no type box)");
    };
    DtmLib::ItemValueResultCollection refused;
    refused.Add(MethodBench::Failure(L"sensor_1_type"));
    Active()->ProcessReadResponse(refused);
    ASSERT_THAT(typeBoxText(), HasSubstr(L"Read Error"));
    Next();
    EXPECT_EQ(ActiveName(), L"DisplayConfigureSensorCoeff");
    EXPECT_THAT(typeBoxText(), HasSubstr(L"Read Error"));
    EXPECT_THAT(bench.writes, IsEmpty());
    DtmLib::ItemValueResultCollection read;
    read.Add(MethodBench::Value(L"sensor_1_type", CComVariant(1)));
    Active()->ProcessReadResponse(read);
    EXPECT_EQ(typeBoxText().find(L"Read Error"), std::wstring::npos) << typeBoxText();
}

// A warning counts as a failure of the pair write, yet the device took it: the method still goes on
// with the units. A refused pair write went on with the units too, setting units for a type the
// device does not have; it now ends the method.
TEST_F(SensorConfigurationTest, FailedPairWriteShowsTheAbortPageThenTheUnitsOrTheEnd)
{
    const struct {
        std::uint32_t status;
        const wchar_t* afterAbortPage;
    } cases[] = {
        {0x04000010u, L"SelectTempUnit"},
        {0x80000999u, L"MethodCancelPage"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.status);
        OpenMethod();
        dtm->SetProtocolErrorDescription(static_cast<LONG>(row.status), L"refused");
        bench.ScriptWrite(L"sensor_1_type", {row.status});
        ToTypePage();
        ChooseType(5);
        SetUserValue(kSensorCombo, CComVariant(3));
        Next();
        ASSERT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_EQ(Message(), L"refused");
        Next();
        EXPECT_EQ(ActiveName(), row.afterAbortPage);
    }
}

// ---- Routing of the answer to the type and connection write

TEST_F(SensorConfigurationTest, AnswerToTheTypeAndConnectionWriteIsRouted)
{
    const struct {
        const char* name;
        std::uint32_t status;
        const wchar_t* next;
        bool trimDataRead;
        // The page that puts back the type and connection written at the connection step stays
        // registered while the method may still be cancelled.
        std::size_t abortMethodsLeft;
    } cases[] = {
        {"warning engineering units", 0x04000007u, L"ConfigSuccess", false, 0},
        // The ends that cancel go through the page that puts the type and connection back.
        {"access restricted", 0x800000B7u, L"AbortAMSensor1Config", true, 0},
        {"write protected", 0x800000BEu, L"AbortAMSensor1Config", false, 0},
        {"invalid type", 0x800000F0u, L"EnterSensor1Type", false, 1},
        {"invalid connection", 0x800000F1u, L"EnterSensor1Connection", false, 1},
        {"busy", 0x800000BAu, L"AbortAMSensor1Config", false, 0},
        {"other warning", 0x04000010u, L"AbortAMSensor1Config", false, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenMethod();
        ToSameUnitsQuestion(5, 3);
        dtm->SetProtocolErrorDescription(static_cast<LONG>(row.status), L"the device's answer");
        bench.ScriptWrite(L"sensor_1_type", {row.status});
        bench.ScriptWrite(L"sensor_1_connection", {row.status});
        Radio(kSameUnitsYes, kSameUnitsNo, kSameUnitsNo);
        Next();
        EXPECT_THAT(bench.writes, ElementsAre(L"device_variable_code=2", L"sensor_1_type=5", L"sensor_1_connection=3"));
        ASSERT_EQ(ActiveName(), L"DisplayResponseStatus155Command");
        EXPECT_EQ(Message(), L"the device's answer");
        EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
        EXPECT_EQ(bench.ReadCount(L"device_variable_trim_code"), row.trimDataRead ? 1 : 0);
        Next();
        EXPECT_EQ(ActiveName(), row.next);
        EXPECT_EQ(wizard->AbortMethodCount(), row.abortMethodsLeft);
    }
}

TEST_F(SensorConfigurationTest, ReenteredTypeIsWrittenAgain)
{
    OpenMethod();
    ToSameUnitsQuestion(5, 3);
    // The pair write before the question was the first write of both items.
    bench.ScriptWrite(L"sensor_1_type", {0, 0x800000F0u, 0});
    bench.ScriptWrite(L"sensor_1_connection", {0, 0x800000F0u, 0});
    Radio(kSameUnitsYes, kSameUnitsNo, kSameUnitsNo);
    Next();
    Next();
    ASSERT_EQ(ActiveName(), L"EnterSensor1Type");
    SetUserValue(kSensorCombo, CComVariant(7));
    bench.writes.clear();
    Next();
    EXPECT_THAT(bench.writes, ElementsAre(L"sensor_1_type=7", L"sensor_1_connection=3"));
    EXPECT_EQ(ActiveName(), L"ConfigSuccess");
}

TEST_F(SensorConfigurationTest, NoChoiceWithFailedDeviceVariableCodeWriteAbortsWithoutTheTypeWrite)
{
    OpenMethod();
    ToSameUnitsQuestion(5, 3);
    bench.ScriptWrite(L"device_variable_code", {0x80000999u});
    Radio(kSameUnitsYes, kSameUnitsNo, kSameUnitsNo);
    Next();
    EXPECT_THAT(bench.writes, ElementsAre(L"device_variable_code=2"));
    EXPECT_EQ(ActiveName(), L"AbortOnError");
}

// ---- Success, abort page

// A trim data read that failed after the type and connection were written ended on the device's
// answer alone: the end page now says the read failed and names the configuration the device
// keeps; a busy read is read again first.
TEST_F(SensorConfigurationTest, SuccessPageReadsTheTrimDataAndCompletes)
{
    const std::uint32_t kBusy = 0x800000BAu;
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> reads;  // of "loop_flags_DNM"
        const wchar_t* page;
    } cases[] = {
        {"read", {MethodBench::Value(L"loop_flags_DNM", CComVariant(0))}, L"MethodCompletePage"},
        {"busy, then read",
         {MethodBench::Failure(L"loop_flags_DNM", kBusy), MethodBench::Value(L"loop_flags_DNM", CComVariant(0))},
         L"MethodCompletePage"},
        {"refused", {MethodBench::Failure(L"loop_flags_DNM")}, L"AbortOnError"},
        {"busy for ever", {MethodBench::Failure(L"loop_flags_DNM", kBusy)}, L"AbortOnError"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenMethod();
        ToSameUnitsQuestion(5, 3);
        bench.ScriptRead(L"loop_flags_DNM", row.reads);
        Radio(kSameUnitsYes, kSameUnitsNo, kSameUnitsNo);
        Next();
        ASSERT_EQ(ActiveName(), L"ConfigSuccess");
        EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
        EXPECT_THAT(Message(), HasSubstr(L"Sensor Connection: "));
        Next();
        AdvanceAndPump(clock, 40 * MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        if (std::wstring(row.page) == L"AbortOnError") {
            EXPECT_THAT(Message(), HasSubstr(L"could not be read back after the sensor configuration was written"));
            EXPECT_THAT(Message(), HasSubstr(L"The device keeps the new sensor configuration:"));
            EXPECT_THAT(Message(), HasSubstr(L"Sensor Connection: "));
        }
    }
}

// A unit page whose unit could not be read showed an empty list and Next stayed without a word,
// the type and connection the method had written left in the device. The page reads the unit
// again (busy repeated); a unit still not read ends the method after putting those back.
TEST_F(SensorConfigurationTest, UnitNotReadEndsTheMethodAfterPuttingBackTheTypeAndConnection)
{
    const std::uint32_t kBusy = 0x800000BAu;
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> reads;  // the page's own reads of the unit
        const wchar_t* page;
    } cases[] = {
        {"refused", {MethodBench::Failure(L"sensor1_digital_units")}, L"AbortOnError"},
        {"busy for ever", {MethodBench::Failure(L"sensor1_digital_units", kBusy)}, L"AbortOnError"},
        {"busy, then read",
         {MethodBench::Failure(L"sensor1_digital_units", kBusy),
          MethodBench::Value(L"sensor1_digital_units", CComVariant(32))},
         L"SelectTempUnit"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenMethod(1, 3);
        ToTypePage();
        ChooseType(5);
        SetUserValue(kSensorCombo, CComVariant(2));
        Next();
        ASSERT_EQ(ActiveName(), L"SelectTempUnit");
        bench.writes.clear();
        bench.ScriptRead(L"sensor1_digital_units", row.reads);
        DtmLib::ItemValueResultCollection answer;
        answer.Add(MethodBench::Failure(L"sensor1_digital_units"));
        Active()->ProcessReadResponse(answer);
        if (ActiveName() == L"SelectTempUnit") {
            // While it reads again the page says so, and what the method has written.
            EXPECT_THAT(Message(), HasSubstr(L"The present units could not be read; they are read again."));
            EXPECT_THAT(Message(), HasSubstr(L"Sensor Connection: 2-wire"));
        }
        AdvanceAndPump(clock, 40 * MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        if (ActiveName() == L"SelectTempUnit") {
            EXPECT_THAT(Message(), testing::Not(HasSubstr(L"read again")));
        }
        EXPECT_THAT(bench.writes, testing::Not(Contains(testing::StartsWith(L"sensor1_digital_units="))));
        if (std::wstring(row.page) == L"AbortOnError") {
            EXPECT_THAT(bench.writes, testing::IsSupersetOf({L"sensor_1_type=1", L"sensor_1_connection=3"}));
            EXPECT_THAT(Message(), HasSubstr(L"The units of the sensor could not be read"));
            EXPECT_THAT(Message(), HasSubstr(L"were set back"));
        }
    }
}

// The abort page reset sensor 1 to its factory trim and ended on "Method Complete" while the device
// kept the type and connection the method had written. It puts back those it found; only when the
// device refuses that does the trim go back to the factory trim, and the end page says so.
TEST_F(SensorConfigurationTest, WriteProtectedAnswerPutsBackTheTypeAndConnection)
{
    const struct {
        const char* name;
        std::uint32_t restoreStatus;
        std::uint32_t trimCodeStatus;
        bool trimCodeWritten;
        const wchar_t* end;
        const wchar_t* message;
    } cases[] = {
        {"put back", 0, 0, false, L"MethodCancelPage", nullptr},
        {"put back refused", 0x800000BEu, 0, true, L"AbortOnError",
         L"Sensor Type and Sensor Connection could not be set back: the device keeps the new sensor configuration, "
         L"and sensor 1 returned to its factory trim. The answer of the device: refused\n\nThe units written stay in "
         L"the device: Sensor Units."},
        {"put back and trim code refused", 0x800000BEu, 0x80000999u, true, L"AbortOnError",
         L"trim refused\n\nThe sensor configuration written could not be set back and stays in the device: Sensor "
         L"Type, Sensor Connection.\n\nThe units written stay in the device: Sensor Units."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenMethod(1, 3);
        ToSameUnitsQuestion(5, 2);
        dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000BEu), L"refused");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(0x80000999u), L"trim refused");
        // The first write (the connection step) passed, the second is refused, the third puts back.
        bench.ScriptWrite(L"sensor_1_type", {0, 0x800000BEu, row.restoreStatus});
        bench.ScriptWrite(L"device_variable_trim_code", {row.trimCodeStatus});
        Radio(kSameUnitsYes, kSameUnitsNo, kSameUnitsNo);
        Next();
        Next();
        ASSERT_EQ(ActiveName(), L"AbortAMSensor1Config");
        EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
        EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
        bench.writes.clear();
        AdvanceAndPump(clock, 1000);
        EXPECT_THAT(bench.writes, testing::IsSupersetOf({L"sensor_1_type=1", L"sensor_1_connection=3"}));
        EXPECT_EQ(
            static_cast<int>(std::count(bench.writes.begin(), bench.writes.end(), L"device_variable_trim_code=2")),
            row.trimCodeWritten ? 1 : 0);
        EXPECT_EQ(ActiveName(), row.end);
        if (row.message != nullptr) {
            EXPECT_EQ(Message(), row.message);
            // The cancel page the failure page's Next leads to names what stays as well (it said
            // only that the method was cancelled).
            Next();
            EXPECT_EQ(ActiveName(), L"MethodCancelPage");
            EXPECT_THAT(Message(), HasSubstr(L"could not be set back"));
            EXPECT_THAT(Message(), HasSubstr(L"Sensor Connection"));
            EXPECT_THAT(Message(), HasSubstr(L"The units written stay in the device: Sensor Units."));
        }
    }
}

// ---- Units

TEST_F(SensorConfigurationTest, YesChoiceAsksTheTerminalTemperatureForThermocouplesOnly)
{
    const struct {
        int type;
        const wchar_t* page;
    } cases[] = {
        {0, L"SelectUnitsUsedOtherTemperature"},      {128, L"SelectUnitsUsedOtherTemperature"},
        {129, L"SelectUnitsUsedTerminalTemperature"}, {143, L"SelectUnitsUsedTerminalTemperature"},
        {250, L"SelectUnitsUsedOtherTemperature"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.type);
        OpenMethod();
        ToSameUnitsQuestion(row.type, 2);
        Radio(kSameUnitsYes, kSameUnitsNo, kSameUnitsYes);
        Next();
        EXPECT_EQ(ActiveName(), row.page);
    }
}

TEST_F(SensorConfigurationTest, SensorUnitIsWrittenWholeAndNamedInTheQuestion)
{
    OpenMethod();
    ToTypePage();
    ChooseType(5);
    SetUserValue(kSensorCombo, CComVariant(3));
    Next();
    ASSERT_EQ(ActiveName(), L"SelectTempUnit");
    bench.writes.clear();
    SetUserValue(kUnitCombo, CComVariant(300));
    Next();
    EXPECT_THAT(bench.writes, ElementsAre(L"sensor1_digital_units=300"));
    const CComVariant stored = wizard->GetMethodValue(L"sensor1_digital_units").GetValueRef();
    EXPECT_EQ(stored.vt, VT_UI1);
    EXPECT_EQ(stored.bVal, 44);
    EXPECT_EQ(ActiveName(), L"SelectTemperatureUnits");
}

// The window closed on a unit page after the type and connection were written: the device kept
// them, and nothing said so. They are now written back as the window goes; a device that refuses
// that is named with the settings that stay.
TEST_F(SensorConfigurationTest, ClosedAfterTheTypeWriteSetsTheTypeAndConnectionBack)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> putBack;
        size_t messages;
    } cases[] = {
        // The sensor units written stay either way, and are named first.
        {"taken", {0}, 1},
        {"refused", {0x800000BEu}, 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMethod();
        ToSameUnitsQuestion(5, 3);
        const std::wstring type = L"sensor_1_type=" + std::to_wstring(MethodInt(L"sensor_1_type_154"));
        const std::wstring connection =
            L"sensor_1_connection=" + std::to_wstring(MethodInt(L"sensor_1_connection_154"));
        bench.ScriptWrite(L"sensor_1_type", row.putBack);
        bench.messages.clear();
        EXPECT_TRUE(wizard->PrepareToRelease());
        EXPECT_THAT(bench.writes, ElementsAre(type, connection));
        ASSERT_EQ(bench.messages.size(), row.messages);
        EXPECT_EQ(bench.messages[0].text, L"The units written stay in the device: Sensor Units.");
        if (row.messages > 1) {
            EXPECT_THAT(bench.messages[1].text, HasSubstr(L"stays in the device: Sensor Type, Sensor Connection."));
        }
        bench.writes.clear();
        EXPECT_TRUE(wizard->PrepareToRelease());
        EXPECT_THAT(bench.writes, IsEmpty()) << "once";
    }
}

// The device lost after the type and connection were written ended the method on the connection
// page, and the window went without a word of them: the close puts them back, and names them when
// the device is still away.
TEST_F(SensorConfigurationTest, ConnectionLostAfterTheTypeWriteNamesWhatStaysAsTheWindowGoes)
{
    OpenMethod();
    ToSameUnitsQuestion(5, 3);
    bench.connected = false;
    bench.messageAnswers = {L"buttonNo"};
    Next();
    ASSERT_EQ(ActiveName(), DtmLib::kAbortDueToConnectionFailure);
    bench.ScriptWrite(L"sensor_1_type", {0x80000027u});
    bench.messages.clear();
    EXPECT_TRUE(wizard->PrepareToRelease());
    EXPECT_THAT(bench.writes, testing::IsSupersetOf({L"sensor_1_type=1", L"sensor_1_connection=3"}));
    ASSERT_FALSE(bench.messages.empty());
    EXPECT_THAT(bench.messages.back().text, HasSubstr(L"Sensor Type, Sensor Connection"));
}

// A refused unit write went on with the next unit page (or, for the electronics temperature,
// stopped on a page showing the refusal), the device keeping the type and connection the method had
// written; the complete road then claimed the configuration written. The method now puts back the
// type and connection and ends on a failure page naming the refused units.
TEST_F(SensorConfigurationTest, RefusedUnitWriteEndsTheMethodAfterPuttingBackTheTypeAndConnection)
{
    const struct {
        const char* name;
        int type;
        const wchar_t* unitPage;
        const wchar_t* unitItem;
        std::uint32_t refusal;
        std::uint32_t restoreStatus;
        const wchar_t* shown;
        const wchar_t* note;
        bool sensorUnitsStay;  // written before the refusal: the end pages name them
    } cases[] = {
        {"sensor units write-protected", 5, L"SelectTempUnit", L"sensor1_digital_units", 0x800000BEu, 0,
         L"The device refused the units of the sensor, so the sensor configuration has ended. "
         L"The answer of the device: refused",
         L"The sensor type and connection were set back to those the device had before the method.", false},
        {"terminal units access restricted", 129, L"SelectUnitsUsedTerminalTemperature", L"cjc_digital_units",
         0x800000B7u, 0, L"The device refused the units of the terminal temperature", L"were set back", true},
        {"electronics units write-protected", 5, L"SelectUnitsUsedOtherTemperature", L"ambient_digital_units",
         0x800000BEu, 0, L"The device refused the units of the electronics temperature", L"were set back", true},
        {"electronics units busy", 5, L"SelectUnitsUsedOtherTemperature", L"ambient_digital_units", 0x800000BAu, 0,
         L"The device refused the units of the electronics temperature", L"were set back", true},
        // The put-back refused too: the trim returns to the factory trim and the page says what the
        // device keeps, the unit refusal as its note.
        {"electronics units and put-back refused", 5, L"SelectUnitsUsedOtherTemperature", L"ambient_digital_units",
         0x800000BEu, 0x800000BEu, L"Sensor Type and Sensor Connection could not be set back",
         L"The device refused the units of the electronics temperature", true},
    };
    const auto unitsStay = HasSubstr(L"The units written stay in the device: Sensor Units.");
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenMethod(1, 3);
        dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000BEu), L"refused");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000B7u), L"restricted");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000BAu), L"busy");
        // The write at the connection step passes; the next one puts back.
        bench.ScriptWrite(L"sensor_1_type", {0, row.restoreStatus});
        bench.ScriptWrite(row.unitItem, {row.refusal});
        if (std::wstring(row.unitPage) == L"SelectTempUnit") {
            ToTypePage();
            ChooseType(row.type);
            SetUserValue(kSensorCombo, CComVariant(2));
            Next();
        } else {
            ToSameUnitsQuestion(row.type, 2);
            Radio(kSameUnitsYes, kSameUnitsNo, kSameUnitsYes);
            Next();
        }
        ASSERT_EQ(ActiveName(), row.unitPage);
        SetUserValue(kUnitCombo, CComVariant(33));
        Next();
        ASSERT_EQ(ActiveName(), L"AbortAMSensor1Config");
        // Cancel on the end page must not run the put-back again.
        EXPECT_EQ(wizard->AbortMethodCount(), 0u);
        bench.writes.clear();
        AdvanceAndPump(clock, 1000);
        EXPECT_THAT(bench.writes, testing::IsSupersetOf({L"sensor_1_type=1", L"sensor_1_connection=3"}));
        EXPECT_THAT(bench.writes, testing::Not(Contains(testing::StartsWith(L"sensor_1_type=5"))));
        EXPECT_EQ(
            static_cast<int>(std::count(bench.writes.begin(), bench.writes.end(), L"device_variable_trim_code=2")),
            row.restoreStatus != 0 ? 1 : 0);
        ASSERT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_THAT(Message(), HasSubstr(row.shown));
        EXPECT_THAT(Message(), HasSubstr(row.note));
        EXPECT_THAT(Message(), testing::Not(HasSubstr(L"written to the device")));
        if (row.sensorUnitsStay) {
            EXPECT_THAT(Message(), unitsStay);
        } else {
            EXPECT_THAT(Message(), testing::Not(HasSubstr(L"units written stay")));
        }
        Next();
        EXPECT_EQ(ActiveName(), L"MethodCancelPage");
        if (row.sensorUnitsStay) {
            EXPECT_THAT(Message(), unitsStay);
        }
    }
}

// A cancel puts back the type and connection; units whose pages never got the device's unit cannot
// be put back: the cancel page said only that the type and connection were set back.
TEST_F(SensorConfigurationTest, CancelNamesTheUnitsWrittenBeforeIt)
{
    OpenMethod(1, 3);
    ToSameUnitsQuestion(129, 2, 33);
    Radio(kSameUnitsYes, kSameUnitsNo, kSameUnitsYes);
    Next();
    ASSERT_EQ(ActiveName(), L"SelectUnitsUsedTerminalTemperature");
    SetUserValue(kUnitCombo, CComVariant(33));
    Next();
    ASSERT_EQ(ActiveName(), L"SelectUnitsUsedOtherTemperature");
    Click(DtmLib::kMethodCancelButton);
    AdvanceAndPump(clock, 1000);
    ASSERT_EQ(ActiveName(), L"MethodCancelPage");
    EXPECT_THAT(Message(),
                HasSubstr(L"The units written stay in the device: Sensor Units, Terminal Temperature Units."));
}

// The terminal temperature's unit refused after the sensor's unit was taken: the type and connection
// went back, the sensor's unit stayed, named. Each unit written goes back to the unit its page read;
// one written with the unit the device held is no change, and one the device will not take back
// stays named.
TEST_F(SensorConfigurationTest, UnitsWrittenGoBackToThoseTheDeviceHeld)
{
    const struct {
        const char* name;
        int sensorUnit;
        std::uint32_t putBackStatus;  // the sensor unit's second write
        bool cancel;                  // Cancel on the electronics page instead of a refused terminal unit
        std::vector<std::wstring> putBack;
        const wchar_t* shown;
        const wchar_t* notShown;
    } cases[] = {
        {"terminal unit refused",
         33,
         0,
         false,
         {L"sensor1_digital_units=32"},
         L"The units written were set back to those the device had before the method.",
         L"units written stay"},
        {"the sensor unit held written", 32, 0, false, {}, nullptr, L"units written"},
        {"put-back refused",
         33,
         0x800000BEu,
         false,
         {L"sensor1_digital_units=32"},
         L"The units written stay in the device: Sensor Units.",
         L"The units written were set back"},
        {"cancel", 33, 0, true, {L"cjc_digital_units=32", L"sensor1_digital_units=32"}, nullptr, L"units written"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenMethod(1, 3);
        dtm->SetProtocolErrorDescription(static_cast<LONG>(0x800000B7u), L"restricted");
        bench.ScriptWrite(L"sensor1_digital_units", {0, row.putBackStatus});
        if (!row.cancel) bench.ScriptWrite(L"cjc_digital_units", {0x800000B7u});
        // Each unit page reads the device's unit (degC) before the user chooses.
        const auto deviceHolds = [this](const wchar_t* item) {
            DtmLib::ItemValueResultCollection answer;
            answer.Add(MethodBench::Value(item, CComVariant(32)));
            Active()->ProcessReadResponse(answer);
        };
        ToTypePage();
        ChooseType(129);
        if (ActiveName() == L"SelectSensor1Connection") SetUserValue(kSensorCombo, CComVariant(2));
        Next();
        ASSERT_EQ(ActiveName(), L"SelectTempUnit");
        deviceHolds(L"sensor1_digital_units");
        SetUserValue(kUnitCombo, CComVariant(row.sensorUnit));
        Next();
        ASSERT_EQ(ActiveName(), L"SelectTemperatureUnits");
        Radio(kSameUnitsYes, kSameUnitsNo, kSameUnitsYes);
        Next();
        ASSERT_EQ(ActiveName(), L"SelectUnitsUsedTerminalTemperature");
        deviceHolds(L"cjc_digital_units");
        SetUserValue(kUnitCombo, CComVariant(33));
        Next();
        if (row.cancel) {
            ASSERT_EQ(ActiveName(), L"SelectUnitsUsedOtherTemperature");
            Click(DtmLib::kMethodCancelButton);
        }
        ASSERT_EQ(ActiveName(), L"AbortAMSensor1Config");
        bench.writes.clear();
        AdvanceAndPump(clock, 1000);
        std::vector<std::wstring> unitWrites;
        for (const std::wstring& write : bench.writes)
            if (write.find(L"_units=") != std::wstring::npos) unitWrites.push_back(write);
        EXPECT_THAT(unitWrites, testing::UnorderedElementsAreArray(row.putBack));
        ASSERT_EQ(ActiveName(), row.cancel ? L"MethodCancelPage" : L"AbortOnError");
        if (row.shown != nullptr) {
            EXPECT_THAT(Message(), HasSubstr(row.shown));
        }
        EXPECT_THAT(Message(), testing::Not(HasSubstr(row.notShown)));
        if (row.cancel) continue;
        Next();
        EXPECT_EQ(ActiveName(), L"MethodCancelPage");
        EXPECT_EQ(Message().find(L"The units written stay") != std::wstring::npos, row.putBackStatus != 0);
    }
}

TEST_F(SensorConfigurationTest, UnitPagesOfTheOtherVariablesEndOnTheSuccessPage)
{
    OpenMethod();
    ToSameUnitsQuestion(129, 2);
    Radio(kSameUnitsYes, kSameUnitsNo, kSameUnitsYes);
    Next();
    ASSERT_EQ(ActiveName(), L"SelectUnitsUsedTerminalTemperature");
    SetUserValue(kUnitCombo, CComVariant(33));
    Next();
    ASSERT_EQ(ActiveName(), L"SelectUnitsUsedOtherTemperature");
    bench.writes.clear();
    SetUserValue(kUnitCombo, CComVariant(33));
    Next();
    EXPECT_THAT(bench.writes, ElementsAre(L"ambient_digital_units=33", L"device_variable_code=2", L"sensor_1_type=129",
                                          L"sensor_1_connection=2"));
    EXPECT_EQ(ActiveName(), L"ConfigSuccess");
    EXPECT_EQ(wizard->AbortMethodCount(), 0u);
}

// After "Yes - Set other device variables to same units" for degF the terminal and electronics
// temperature pages preselected the device's degC, and Next wrote it. They offer the unit chosen for
// the sensor, marked as the user's change; a unit their variable does not take (millivolts) leaves
// the one the device holds.
TEST_F(SensorConfigurationTest, SameUnitsOfferTheUnitChosenForTheSensor)
{
    const struct {
        const char* name;
        int type;
        int sensorUnit;
        std::vector<const wchar_t*> pages;
        int offered;
        std::vector<std::wstring> written;
    } cases[] = {
        {"thermocouple in degF",
         129,
         33,
         {L"SelectUnitsUsedTerminalTemperature", L"SelectUnitsUsedOtherTemperature"},
         33,
         {L"cjc_digital_units=33", L"ambient_digital_units=33"}},
        {"resistance thermometer in Kelvin",
         5,
         35,
         {L"SelectUnitsUsedOtherTemperature"},
         35,
         {L"ambient_digital_units=35"}},
        {"millivolts", 128, 36, {L"SelectUnitsUsedOtherTemperature"}, 32, {L"ambient_digital_units=32"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        OpenMethod();
        ToSameUnitsQuestion(row.type, 2, row.sensorUnit);
        Radio(kSameUnitsYes, kSameUnitsNo, kSameUnitsYes);
        Next();
        for (const wchar_t* page : row.pages) {
            ASSERT_EQ(ActiveName(), page);
            // The page's read: the device holds degC.
            const std::wstring item = page == std::wstring(L"SelectUnitsUsedTerminalTemperature")
                                          ? L"cjc_digital_units"
                                          : L"ambient_digital_units";
            DtmLib::ItemValueResultCollection answer;
            answer.Add(MethodBench::Value(item, CComVariant(32)));
            Active()->ProcessReadResponse(answer);
            bool changed = false;
            EXPECT_EQ(ShownUnit(&changed), row.offered);
            EXPECT_EQ(changed, row.offered != 32);
            Next();
        }
        EXPECT_EQ(ActiveName(), L"ConfigSuccess");
        for (const std::wstring& write : row.written) EXPECT_THAT(bench.writes, Contains(write));
    }
}

// ---- Callendar-Van Dusen coefficients

TEST(CvdCoefficients, FollowTheConstants)
{
    const struct {
        float alpha, beta, delta;
        double a, b, c;
    } cases[] = {
        {0.00385f, 0.10863f, 1.4999f, 3.907746e-03, -5.774615e-07, -4.182255e-12},
        {0.00385f, 0.10863f, 0.0f, 0.00385f, 0.0, -4.182255e-12},
        {0.00385f, 0.0f, 1.4999f, 3.907746e-03, -5.774615e-07, 0.0},
    };
    for (const auto& row : cases) {
        const CvdCoefficients abc = ComputeCvdCoefficients(row.alpha, row.beta, row.delta);
        EXPECT_NEAR(abc.a, row.a, std::abs(row.a) * 1e-6);
        EXPECT_NEAR(abc.b, row.b, std::abs(row.b) * 1e-6);
        EXPECT_NEAR(abc.c, row.c, std::abs(row.c) * 1e-6);
    }
}

// The type and connection written, a Callendar-Van Dusen sensor asks for its constants before the
// units; every other type goes to the units.
TEST_F(SensorConfigurationTest, CallendarVanDusenTypeWentStraightToTheUnits)
{
    const struct {
        int type;
        int connection;  // chosen on the connection page; 250 is refused and written as 2
        const wchar_t* page;
    } cases[] = {
        {kSensorTypeCvd, 3, L"EnterSensorR0"},
        {kSensorTypeCvd, 250, L"EnterSensorR0"},
        {kSensorTypeCvd - 1, 3, L"SelectTempUnit"},
        {kSensorTypeCvd + 1, 4, L"SelectTempUnit"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.type << "/" << row.connection);
        OpenMethod();
        ToTypePage();
        ChooseType(row.type);
        ASSERT_EQ(ActiveName(), L"SelectSensor1Connection");
        SetUserValue(kSensorCombo, CComVariant(row.connection));
        Next();
        if (row.connection == 250) {
            ASSERT_EQ(ActiveName(), L"NotUsedInvalidNumberOfWires");
            Next();
        }
        EXPECT_EQ(ActiveName(), row.page);
        const int written = row.connection == 250 ? 2 : row.connection;
        EXPECT_THAT(bench.writes, ElementsAre(L"sensor_1_connection=" + std::to_wstring(written),
                                              L"sensor_1_type=" + std::to_wstring(row.type)));
    }
}

// A refused type and connection write ends the method, never goes on with the constants.
TEST_F(SensorConfigurationTest, RefusedCallendarVanDusenTypeSkipsTheConstants)
{
    OpenMethod();
    bench.ScriptWrite(L"sensor_1_type", {0x80000999u});
    ToTypePage();
    ChooseType(kSensorTypeCvd);
    SetUserValue(kSensorCombo, CComVariant(3));
    Next();
    ASSERT_EQ(ActiveName(), L"AbortOnError");
    Next();
    EXPECT_EQ(ActiveName(), L"MethodCancelPage");
}

TEST_F(SensorConfigurationTest, CoefficientsAreComputedWrittenAndShown)
{
    OpenMethod();
    bench.ScriptRead(L"sensor_1_special_snsr_coeff_0",
                     {MethodBench::Value(L"sensor_1_special_snsr_coeff_0", CComVariant(100.0f))});
    ToTypePage();
    ChooseType(kSensorTypeCvd);
    SetUserValue(kSensorCombo, CComVariant(4));
    Next();
    ASSERT_EQ(ActiveName(), L"EnterSensorR0");
    bench.writes.clear();
    for (const wchar_t* entry : {L"100", L"0.00385", L"0.10863"}) {
        SetUserValue(kTextBoxEntry, CComVariant(entry));
        Next();
    }
    ASSERT_EQ(ActiveName(), L"EnterSensorDeltaCalibrate");
    SetUserValue(kDeltaEntry, CComVariant(L"1.4999"));
    Next();
    ASSERT_EQ(bench.writes.size(), 4u);
    const struct {
        const wchar_t* item;
        double value;
    } written[] = {
        {L"sensor_1_special_snsr_coeff_0=", 100},
        {L"sensor_1_special_snsr_coeff_1=", 3.907746e-03},
        {L"sensor_1_special_snsr_coeff_2=", -5.774615e-07},
        {L"sensor_1_special_snsr_coeff_3=", -4.182255e-12},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(bench.writes[i]);
        EXPECT_EQ(bench.writes[i].rfind(written[i].item, 0), 0u);
        EXPECT_NEAR(WrittenNumber(bench.writes[i]), written[i].value, std::abs(written[i].value) * 1e-6);
    }
    ASSERT_EQ(ActiveName(), L"DisplaySensorCoeff");
    EXPECT_THAT(Message(), HasSubstr(L"A = 3.907746e-03"));
    EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
    AdvanceAndPump(clock, 1000);
    EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
    Next();
    EXPECT_EQ(bench.ReadCount(L"sensor_1_special_snsr_coeff_0"), 1);
    EXPECT_EQ(ActiveName(), L"SelectTempUnit");
    // A cancel puts back the type and connection only: the cancel page, or the warning as the window
    // goes, names the coefficients that stay.
    const std::wstring stays =
        L"The sensor coefficients written stay in the device: R0, Coefficient A, Coefficient B, Coefficient C.";
    const auto* cancelPage = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard->GetPageByName(L"MethodCancelPage"));
    ASSERT_NE(cancelPage, nullptr);
    EXPECT_EQ(cancelPage->GetNote(), stays);
    bench.messages.clear();
    EXPECT_TRUE(wizard->PrepareToRelease());
    ASSERT_FALSE(bench.messages.empty());
    EXPECT_EQ(bench.messages[0].text, stays);
}

// "1,5" was read as 15 and "1e39" written as infinity: a delta that is no plain number, or that no
// single-precision value holds, is refused with its reason and nothing is written.
TEST_F(SensorConfigurationTest, DeltaThatIsNoPlainNumberKeepsTheEntryPage)
{
    const struct {
        const wchar_t* typed;
        const wchar_t* message;
    } cases[] = {
        {L"abc", L"Delta: The value is not a number"},
        {L"1,5", L"Delta: Type the number without thousands separators"},
        {L"1e9", L"Delta: Type the number in full, without an exponent"},
        {L"1.4.9", L"Delta: The value has more than one decimal separator"},
        {L"1000000000000000000000000000000000000000", L"Delta: The number is too large"},
        {L"0.00000000000000000000000000000000000001", L"Delta: The number is too close to zero"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.typed)));
        Reset();
        OpenMethod();
        wizard->SetActivePageByName(L"EnterSensorDeltaCalibrate");
        LogCapture log(log4cxx::Level::getError());
        bench.messages.clear();
        SetUserValue(kDeltaEntry, CComVariant(row.typed));
        Next();
        EXPECT_EQ(ActiveName(), L"EnterSensorDeltaCalibrate");
        EXPECT_THAT(bench.writes, IsEmpty());
        ASSERT_EQ(bench.messages.size(), 1u);
        EXPECT_THAT(bench.messages[0].text, testing::StartsWith(row.message));
        EXPECT_THAT(log.Errors(), Contains(testing::HasSubstr("EnterSensorDeltaCalibrate::HandleOKBtnClick")));
    }
}

// R0 = -100, R0 = 0, alpha = 0 and delta = 99999 were taken and written: each constant is taken only
// within the range of a platinum sensor, which its page states; anything else is refused with the
// range, the entry shows its value before the edit again and nothing is written.
TEST_F(SensorConfigurationTest, SensorConstantsAreTakenWithinThePlatinumRangesOnly)
{
    // The entry pages in order, their label and the range their page states.
    const struct {
        const wchar_t* page;
        int entry;
        const wchar_t* label;
        const wchar_t* range;
        const wchar_t* valid;
    } pages[] = {
        {L"EnterSensorR0", kTextBoxEntry, L"R0", L"from 5 to 2000 ohm", L"100"},
        {L"EnterSensorAlpha", kTextBoxEntry, L"Alpha", L"from 0.0035 to 0.0040 per degree Celsius", L"0.00385"},
        {L"EnterSensorBeta", kTextBoxEntry, L"Beta", L"from 0 to 0.2", L"0.10863"},
        {L"EnterSensorDeltaCalibrate", kDeltaEntry, L"Delta", L"from 1 to 2", L"1.4999"},
    };
    const struct {
        int page;  // index into pages
        const wchar_t* typed;
        bool taken;
    } cases[] = {
        {0, L"-100", false},   {0, L"0", false},     {0, L"4.9", false},  {0, L"2001", false},  {0, L"5", true},
        {0, L"2000", true},    {0, L"abc", false},   {0, L"12,5", false}, {1, L"0", false},     {1, L"-0.00385", false},
        {1, L"0.0041", false}, {1, L"0.0035", true}, {1, L"0.004", true}, {1, L"1e-3", false},  {2, L"-0.1", false},
        {2, L"0.21", false},   {2, L"0", true},      {2, L"0.2", true},   {3, L"99999", false}, {3, L"0", false},
        {3, L"-1.5", false},   {3, L"2.01", false},  {3, L"1", true},     {3, L"2", true},
    };
    for (const auto& row : cases) {
        const auto& target = pages[row.page];
        SCOPED_TRACE(testing::PrintToString(std::wstring(target.label) + L" " + row.typed));
        OpenMethod();
        ToTypePage();
        ChooseType(kSensorTypeCvd);
        SetUserValue(kSensorCombo, CComVariant(4));
        Next();
        for (int before = 0; before < row.page; ++before) {
            ASSERT_EQ(ActiveName(), pages[before].page);
            SetUserValue(pages[before].entry, CComVariant(pages[before].valid));
            Next();
        }
        ASSERT_EQ(ActiveName(), target.page);
        // The page states the range.
        EXPECT_THAT(ControlName(target.entry == kDeltaEntry ? kMethodMessageControl : kTextBoxMessage),
                    HasSubstr(target.range));
        CComPtr<IDTMDataControl> entry = Active()->GetDtmDataControlFromID(target.entry);
        ASSERT_TRUE(entry);
        CComVariant shownBefore;
        ASSERT_OK(entry->get_Value(&shownBefore));
        SetUserValue(target.entry, CComVariant(row.typed));
        ASSERT_OK(entry->put_PreviousValue(shownBefore));  // as typing leaves it
        bench.writes.clear();
        bench.messages.clear();
        Next();
        if (row.taken) {
            EXPECT_NE(ActiveName(), target.page);
            EXPECT_THAT(bench.messages, IsEmpty());
            continue;
        }
        EXPECT_EQ(ActiveName(), target.page);
        EXPECT_THAT(bench.writes, IsEmpty());
        ASSERT_EQ(bench.messages.size(), 1u);
        EXPECT_THAT(bench.messages[0].text, testing::StartsWith(std::wstring(target.label) + L": "));
        EXPECT_THAT(bench.messages[0].text, HasSubstr(target.range));
        CComVariant shown;
        ASSERT_OK(entry->get_Value(&shown));
        EXPECT_EQ(shown, shownBefore) << "the refused text goes";
    }
}

// ---- Translated formats

// A translated text asking for other values than the page gives was filled regardless.
TEST(FormatTranslated, ShowsATextThatDoesNotFitItsValuesUnformatted)
{
    const struct {
        const wchar_t* format;
        const wchar_t* shown;
        bool logged;
    } cases[] = {
        {L"Set to %s.", L"Set to 2-wire.", false},
        {L"Set to %d.", L"Set to %d.", true},
        {L"Set to %s and %s.", L"Set to %s and %s.", true},
        {L"No value", L"No value", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.format);
        LogCapture log(log4cxx::Level::getError());
        EXPECT_EQ(FormatTranslated(row.format, "Test", std::wstring(L"2-wire")), row.shown);
        EXPECT_EQ(!log.Errors().empty(), row.logged);
    }
}

}  // namespace
}  // namespace wren::test
