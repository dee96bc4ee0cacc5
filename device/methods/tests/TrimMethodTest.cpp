// The sensor trim (functions 860 and 880) and the sensor calibration (907): the page graph walked
// row by row over the method bench, the choices that depend on the sensor, the messages, the
// reading refresh on the manual clock, and the undo of the trim's settings on Cancel, accept and
// revert, with busy answers repeated only a bounded number of times.
#include "device/methods/common/AbortOnError.h"
#include "device/methods/tests/MethodFixture.h"
#include "device/methods/trim/CalibrationEntryPages.h"
#include "device/methods/trim/CalibrationUnitPages.h"
#include "device/methods/trim/TrimAbortPages.h"
#include "device/methods/trim/TrimExecutionPages.h"
#include "device/methods/trim/TrimGraph.h"
#include "device/methods/trim/TrimMethodPage.h"
#include "device/methods/trim/TrimPreparationPages.h"
#include "device/methods/trim/TrimReadingPages.h"

#include "testsupport/HResultChecks.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <map>

namespace wren::test {
namespace trim_method {

using namespace Wren::Trim;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr std::uint32_t kBusy = 0x800000BAu;
constexpr std::uint32_t kRefused = 0x80000983u;

// ---- The choices that depend on the sensor

TEST(TrimGraph, CalibrationUnitPageFollowsSensorType)
{
    struct Row {
        int type;
        const wchar_t* page;
    };
    const Row rows[] = {
        {0, kUnitOhm},      {1, kUnitMinOhm}, {5, kUnitMinOhm},   {16, kUnitMinOhm},   {17, kUnitMaxOhm},
        {127, kUnitMaxOhm}, {128, kUnitMV},   {129, kUnitMaxOhm}, {250, kUnitNotUsed}, {251, kUnitMaxOhm},
    };
    for (const Row& row : rows) EXPECT_STREQ(CalibrationUnitPageFor(row.type), row.page) << row.type;
}

TEST(TrimGraph, MethodAndTrimPointFollowMethodIdentifierAndTrimType)
{
    ASSERT_TRUE(TrimMethodFor(860));
    EXPECT_STREQ(TrimMethodFor(860)->methodType, kLowerTrim);
    EXPECT_EQ(TrimMethodFor(860)->trimType, 1);
    EXPECT_STREQ(TrimMethodFor(880)->methodType, kUpperTrim);
    EXPECT_EQ(TrimMethodFor(880)->trimType, 2);
    EXPECT_STREQ(TrimMethodFor(907)->methodType, kCalibration);
    EXPECT_FALSE(TrimMethodFor(125));

    struct Row {
        const wchar_t* methodType;
        int trimType;
        int code;
    };
    const Row rows[] = {{kCalibration, 2, 2}, {kCalibration, 1, 1}, {kCalibration, 0, 1}, {kLowerTrim, 2, 1},
                        {kUpperTrim, 1, 2},   {kUpperTrim, 0, 2},   {L"other", 1, 0}};
    for (const Row& row : rows) EXPECT_EQ(TrimPointCode(row.methodType, row.trimType), row.code) << row.methodType;
    EXPECT_STREQ(PerformingPageFor(2), kPerformingUpperSensor);
    EXPECT_STREQ(PerformingPageFor(0), kPerformingLowerSensor);
    EXPECT_STREQ(TrimPointItemFor(kLowerTrim), kLowerTrimPoint);
    EXPECT_STREQ(TrimPointItemFor(kCalibration), kUpperTrimPoint);
}

TEST(TrimGraph, TwoWireOffsetBoundaries)
{
    EXPECT_TRUE(TwoWireOffsetInRange(0.0F));
    EXPECT_TRUE(TwoWireOffsetInRange(100.0F));
    EXPECT_FALSE(TwoWireOffsetInRange(-0.01F));
    EXPECT_FALSE(TwoWireOffsetInRange(100.01F));

    EXPECT_TRUE(NeedsZeroTwoWireOffset(2, 127, 1.5, false));
    EXPECT_TRUE(NeedsZeroTwoWireOffset(2, 5, 0.0, true));
    EXPECT_FALSE(NeedsZeroTwoWireOffset(2, 128, 1.5, false));
    EXPECT_FALSE(NeedsZeroTwoWireOffset(2, 5, 0.0, false));
    EXPECT_FALSE(NeedsZeroTwoWireOffset(3, 5, 1.5, false));
}

// ---- The messages

TEST(TrimMessages, ApplyInputMessageFormatsValuesFailedReadsAndNaN)
{
    const std::wstring format = L"[%s %s|%s %s|%s %s|%s %s]";
    EXPECT_EQ(ComposeApplyInputMessage(format, L"degC", CComVariant(12.345F), CComVariant(0.5F), CComVariant(-200.0F),
                                       CComVariant(850.0F)),
              L"[-200.00 degC|850.00 degC|0.50 degC|12.35 degC]");
    // A failed read leaves the value empty: 0.00.
    EXPECT_EQ(ComposeApplyInputMessage(format, L"", CComVariant(), CComVariant(), CComVariant(), CComVariant()),
              L"[  0.00 |  0.00 |0.00 |0.00 ]");
    EXPECT_EQ(ComposeApplyInputMessage(format, L"mV", CComVariant(L"nan"), CComVariant(L"#"), CComVariant(L"-NaN"),
                                       CComVariant(1.0F)),
              L"[NaN mV|  1.00 mV|NaN mV|NaN mV]");
}

TEST(TrimMessages, FormatThatDoesNotMatchItsValuesIsShownUnformatted)
{
    // A translated text whose fields are numbers gets texts: the checked formatter keeps the text.
    const std::wstring shown = ComposeApplyInputMessage(L"between %d and %d", L"degC", CComVariant(1.0F),
                                                        CComVariant(2.0F), CComVariant(3.0F), CComVariant(4.0F));
    EXPECT_THAT(shown, HasSubstr(L"%d"));
}

TEST(TrimMessages, AdjustedReadingTexts)
{
    EXPECT_EQ(ComposeAdjustedReading(L"reading %.2f %s", L"reading NaN %s", CComVariant(25.5F), L"degC"),
              L"reading 25.50 degC");
    EXPECT_EQ(ComposeAdjustedReading(L"reading %.2f %s", L"reading NaN %s", CComVariant(L"nan"), L"degC"),
              L"reading NaN degC");
}

// ---- The methods over the bench

class TrimMethodTest : public MethodFixture {
protected:
    // Opens the trim or the calibration on a writable, unlocked device with a 2-wire-free sensor.
    void OpenMethod(int functionId, int sensorType = 5, int connection = 3, float offset = 0.0F)
    {
        SetDeviceState(0, 0);
        ScriptSensor(sensorType, connection, offset);
        bench.ScriptRead(kDeviceSpecificStatus0, {MethodBench::Value(kDeviceSpecificStatus0, CComVariant(0))});
        Open(functionId == 907 ? L"CalibrateSensor" : (functionId == 880 ? L"UpperSensorTrim" : L"LowerSensorTrim"),
             functionId);
    }
    void ScriptSensor(int type, int connection = 3, float offset = 0.0F)
    {
        Script(kSensorType, CComVariant(type));
        Script(kSensorConnection, CComVariant(connection));
        Script(kLowerSensorLimit, CComVariant(-200.0F));
        Script(kUpperSensorLimit, CComVariant(850.0F));
        Script(L"sensor1_limits_units", CComVariant(32));
        Script(kTwoWireOffset, CComVariant(offset));
        Script(kCalibratorMode161, CComVariant(0));
        Script(kLowerTrimPoint, CComVariant(0.0F));
        Script(kUpperTrimPoint, CComVariant(100.0F));
        Script(kDrilledValue, CComVariant(21.5F));
        Script(kDrilledUnits, CComVariant(32));
        Script(kDigitalValue, CComVariant(25.5F));
        Script(kDigitalUnits, CComVariant(32));
        Script(kTrimUnits, CComVariant(32));
    }
    void Script(const std::wstring& item, const CComVariant& value)
    {
        bench.ScriptRead(item, {MethodBench::Value(item, value)});
    }
    void SetMethodType(const wchar_t* type)
    {
        wizard->SetMethodValue(DtmLib::ItemValue(kMethodType, CComVariant(type)));
    }
    void Goto(const std::wstring& page)
    {
        wizard->SetActivePageByName(page);
        PumpPendingMessages();
        ASSERT_EQ(ActiveName(), page);
    }
    void Check(int radio)
    {
        ASSERT_NE(Active(), nullptr);
        const HWND page = Active()->m_hWnd;
        // Unchecks the other buttons of the page's groups, as a click on the button would.
        for (const int id : {1338, 1339, 1340, 1091, 1092, 1095, 1096, 1097, 1098, 1099, 1100, 1101, 1103, 1104})
            if (::GetDlgItem(page, id) != nullptr) ::CheckDlgButton(page, id, BST_UNCHECKED);
        ::CheckDlgButton(page, radio, BST_CHECKED);
    }
    // Types the text into the entry: its previous value stays the one shown before, as typing leaves it.
    void Enter(int control, const std::wstring& text)
    {
        CComPtr<IDTMDataControl> entry = Active()->GetDtmDataControlFromID(control);
        ASSERT_TRUE(entry) << control;
        CComVariant previous;
        ASSERT_OK(entry->get_PreviousValue(&previous));
        CComVariant value(text.c_str());
        ASSERT_OK(entry->SetUserValue(&value));
        ASSERT_OK(entry->put_PreviousValue(previous));
    }
    std::wstring EntryText(int control) const
    {
        CComPtr<IDTMDataControl> entry = Active()->GetDtmDataControlFromID(control);
        CComVariant shown;
        if (!entry || FAILED(entry->get_Value(&shown)) || FAILED(shown.ChangeType(VT_BSTR))) return L"(none)";
        return shown.bstrVal != nullptr ? std::wstring(shown.bstrVal) : std::wstring();
    }
    int Writes(const std::wstring& entry) const
    {
        return static_cast<int>(std::count(bench.writes.begin(), bench.writes.end(), entry));
    }
    std::vector<std::wstring> WritesOf(const std::wstring& item) const
    {
        std::vector<std::wstring> found;
        for (const std::wstring& write : bench.writes)
            if (write.rfind(item + L"=", 0) == 0) found.push_back(write);
        return found;
    }
    std::vector<std::wstring> AbortNames() const
    {
        std::vector<std::wstring> names;
        for (const DtmLib::AbortMethodEntry& entry : wizard->AbortMethods()) names.push_back(entry.name);
        return names;
    }
    std::wstring Message() const { return ControlName(kMethodMessageControl); }
    // Opens the method with calibrator mode and high power refresh switched on ("Yes" on the
    // calibrator question): the reading is shown.
    void OpenWithSettingsOn(int functionId, const wchar_t* methodType)
    {
        OpenMethod(functionId);
        SetMethodType(methodType);
        Goto(kActiveCalibratorsRequireLowerSensor);
        Check(ActiveCalibratorsRequireLowerSensor::kYes);
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), kApplyInputBetweenPrevious);
    }

    ManualClockForTesting clock;
};

// Every row of the page graph: open the method of the row's branch, go to the row's page, make
// the event happen and find the page the row names.
TEST_F(TrimMethodTest, EveryRowOfThePageGraphLeadsWhereTheTableSays)
{
    // The radio button of each choice.
    const std::map<std::wstring, int> radios = {
        {kEventContinueAsIs, 1091},  {kEventAbortToChange, 1092}, {kEventCalibrateSensor, 1338},
        {kEventSensorNotUsed, 1338}, {kEventResetFactory, 1339},  {kEventLeadCorrection, 1340},
        {kEventNotApplicable, 1340}, {kEventLowerTrim, 1338},     {kEventUpperTrim, 1339},
        {kEventExit, 1340},          {kEventYes, 1095},           {kEventNo, 1096},
        {kEventAccept, 1338},        {kEventRecalibrate, 1339},   {kEventRevert, 1340},
    };
    for (std::size_t index = 0; index < kTrimPageGraphSize; ++index) {
        const TrimEdge& edge = kTrimPageGraph[index];
        const std::wstring event = edge.event;
        SCOPED_TRACE(std::wstring(edge.from) + L" / " + event);
        Reset();
        const bool calibration = edge.branch == TrimBranch::Calibration;
        const int sensorType = event == kEventSensorNotUsed ? 250 : 5;
        const int connection = event == kEventLeadCorrection ? 2 : 3;
        OpenMethod(calibration ? 907 : 860, sensorType, connection);
        SetMethodType(calibration ? kCalibration : kLowerTrim);
        wizard->SetMethodValue(DtmLib::ItemValue(kTrimType, CWrenRev1DtmMethodPage::IntValue(1)));
        Script(kCalibratorMode, CComVariant(event == kEventCalibratorOn ? 1 : 0));
        // A value the device finds too large: another entry may get through.
        if (event == kEventTrimRefused) bench.ScriptWrite(kTrimPoint, {0x800000A5u});
        Goto(edge.from);

        if (const auto radio = radios.find(event); radio != radios.end()) Check(radio->second);
        if (event == kEventOffsetWritten) Enter(EnterTwoWireOffsetValue::kEntry, L"50");
        if (event == kEventOffsetOutOfRange) Enter(EnterTwoWireOffsetValue::kEntry, L"150");
        if (event == kEventTrimRefused) Enter(EnterAppliedCalibration::kEntry, L"10");
        if (edge.from == std::wstring(kPerformingLowerSensor)) {
            AdvanceAndPump(clock, PerformingLowerSensor::kWaitMs);
        } else if (event == kEventReverted) {
            AdvanceAndPump(clock, AbortAMSensor1Trim::kRevertPauseMs);
        } else {
            Click(DtmLib::kMethodOkButton);
        }

        std::wstring expected;
        switch (edge.step) {
        case TrimStep::Page: expected = edge.page; break;
        case TrimStep::NextPage: expected = kLoopToManualWarning; break;
        case TrimStep::ApplyInput: expected = kApplyInputBetweenPrevious; break;
        case TrimStep::HighPowerRefresh:
        case TrimStep::UnitPage: expected = kUnitMinOhm; break;
        }
        EXPECT_EQ(ActiveName(), expected);
        if (edge.step == TrimStep::ApplyInput || edge.step == TrimStep::HighPowerRefresh) {
            EXPECT_THAT(bench.writes, Contains(L"time_interval_setup=600"));
            EXPECT_THAT(AbortNames(), Contains(std::wstring(kAbortHighPowerRefreshDisabling)));
        }
    }
}

TEST_F(TrimMethodTest, TrimStartChecksTheSensorBeforeTheFirstPage)
{
    struct Row {
        int method;
        int type;
        int connection;
        float offset;
        const wchar_t* page;
    };
    const Row rows[] = {
        {860, 250, 3, 0.0F, kAbortingSensor1Configured}, {880, 127, 2, 1.5F, kSensorConnection2WOffset0Ohms},
        {880, 128, 2, 1.5F, kLoopToManualWarning},       {880, 127, 2, 0.0F, kLoopToManualWarning},
        {880, 127, 3, 1.5F, kLoopToManualWarning},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.page);
        Reset();
        OpenMethod(row.method, row.type, row.connection, row.offset);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(kTrimType).GetValueRef()),
                  row.method == 860 ? 1 : 2);
    }
    // The offset goes into the translated text.
    Reset();
    OpenMethod(880, 127, 2, 1.5F);
    EXPECT_THAT(Page(kSensorConnection2WOffset0Ohms)->GetMessage(), HasSubstr(L"1.50"));
}

TEST_F(TrimMethodTest, TrimStartReadFailureEndsOnAbortOnError)
{
    SetDeviceState(0, 0);
    ScriptSensor(5);
    bench.ScriptRead(kUpperTrimPoint, {MethodBench::Failure(kUpperTrimPoint, kRefused)});
    Open(L"LowerSensorTrim", 860);
    EXPECT_EQ(ActiveName(), L"AbortOnError");
}

TEST_F(TrimMethodTest, CalibrationStartsOnItsChoiceAndSetsCalibrationMode)
{
    OpenMethod(907);
    EXPECT_EQ(ActiveName(), kSelectCalibrationType);
    Check(1338);
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), kSelectLowerOrUpperTrim);
    EXPECT_EQ(std::wstring(wizard->GetMethodValue(kMethodType).GetStringValue()), kCalibration);
    // The upper trim sets trim type 2 and still leads through the warning to WarnAffectLowerSensor.
    Check(1339);
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), kLoopToManualWarning);
    EXPECT_EQ(CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(kTrimType).GetValueRef()), 2);
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), kWarnAffectLowerSensor);
}

TEST_F(TrimMethodTest, UnitPagesPreselectTheDeviceUnitAndStoreTheChoice)
{
    OpenMethod(907);
    SetMethodType(kCalibration);
    Script(kDigitalUnits, CComVariant(33));
    Goto(kUnitMaxOhm);
    EXPECT_EQ(::IsDlgButtonChecked(Active()->m_hWnd, kRadioDegF), BST_CHECKED);
    Check(kRadioKelvin);
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), kEnterAppliedCalibration);
    EXPECT_EQ(CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(kTrimUnits).GetValueRef()), 35);

    // In a trim the device's trim units decide: ohm on the MinOhm page, degC on the MaxOhm page.
    SetMethodType(kLowerTrim);
    wizard->SetMethodValue(DtmLib::ItemValue(kTrimType, CWrenRev1DtmMethodPage::IntValue(1)));
    Script(kTrimUnits, CComVariant(37));
    Goto(kUnitMinOhm);
    EXPECT_EQ(::IsDlgButtonChecked(Active()->m_hWnd, kRadioOhm), BST_CHECKED);
    Goto(kUnitMaxOhm);
    EXPECT_EQ(::IsDlgButtonChecked(Active()->m_hWnd, kRadioDegC), BST_CHECKED);
}

TEST_F(TrimMethodTest, TwoWireOffsetIsCheckedThenWritten)
{
    struct Row {
        const wchar_t* text;
        const wchar_t* page;
        bool written;
    };
    const Row rows[] = {
        {L"0", kMethodCompletePage, true},
        {L"100", kMethodCompletePage, true},
        {L"-0.01", kTwoWireOffsetValueOutOfRange, false},
        {L"100.01", kTwoWireOffsetValueOutOfRange, false},
        // Refused with the reason, the page stays.
        {L"abc", kEnterTwoWireOffsetValue, false},
        {L"12,5", kEnterTwoWireOffsetValue, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Reset();
        OpenMethod(907, 5, 2);
        Check(1340);
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), kEnterTwoWireOffsetValue);
        bench.messages.clear();
        Enter(EnterTwoWireOffsetValue::kEntry, row.text);
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(WritesOf(kTwoWireOffset).size(), row.written ? 1U : 0U);
        EXPECT_EQ(bench.messages.size(), row.page == std::wstring(kEnterTwoWireOffsetValue) ? 1U : 0U);
    }
}

TEST_F(TrimMethodTest, TwoWireOffsetRefusedByTheDeviceIsNoSuccess)
{
    OpenMethod(907, 5, 2);
    bench.ScriptWrite(kTwoWireOffset, {kRefused});
    Check(1340);
    Click(DtmLib::kMethodOkButton);
    Enter(EnterTwoWireOffsetValue::kEntry, L"5");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"AbortOnError");
}

TEST_F(TrimMethodTest, ReadingRefreshRunsAt1000Then5000AndStopsOnNextAndCancel)
{
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Next");
        Reset();
        OpenMethod(860);
        SetMethodType(kLowerTrim);
        Goto(kApplyInputBetweenPrevious);
        const int before = bench.ReadCount(kDrilledValue);
        AdvanceAndPump(clock, 999);
        EXPECT_EQ(bench.ReadCount(kDrilledValue), before);
        AdvanceAndPump(clock, 1);
        EXPECT_EQ(bench.ReadCount(kDrilledValue), before + 1);
        EXPECT_THAT(Message(), HasSubstr(L"21.50"));
        AdvanceAndPump(clock, 4999);
        EXPECT_EQ(bench.ReadCount(kDrilledValue), before + 1);
        AdvanceAndPump(clock, 1);
        EXPECT_EQ(bench.ReadCount(kDrilledValue), before + 2);

        Click(cancel ? DtmLib::kMethodCancelButton : DtmLib::kMethodOkButton);
        EXPECT_NE(ActiveName(), kApplyInputBetweenPrevious);
        const int after = bench.ReadCount(kDrilledValue);
        AdvanceAndPump(clock, 20000);
        EXPECT_EQ(bench.ReadCount(kDrilledValue), after);
        EXPECT_EQ(CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(kTrimTimerStatus).GetValueRef()), 0);
    }
}

TEST_F(TrimMethodTest, CancelRunsTheAbortPagesInRegistrationOrder)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithSettingsOn(860, kLowerTrim));
    EXPECT_THAT(AbortNames(), ElementsAre(kAbortActiveCalibratorDisabling, kAbortHighPowerRefreshDisabling));

    bench.writes.clear();
    Click(DtmLib::kMethodCancelButton);
    EXPECT_EQ(ActiveName(), kAbortActiveCalibratorDisabling);
    AdvanceAndPump(clock, 1000);
    EXPECT_EQ(ActiveName(), kAbortHighPowerRefreshDisabling);
    AdvanceAndPump(clock, 1000);
    EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    EXPECT_THAT(bench.writes, ElementsAre(L"calibrator_mode=0", L"time_interval_setup=0"));
}

TEST_F(TrimMethodTest, AbortPageShowsARefusalAndGoesOnWithNext)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithSettingsOn(860, kLowerTrim));
    bench.ScriptWrite(kCalibratorMode, {kRefused});
    Click(DtmLib::kMethodCancelButton);
    AdvanceAndPump(clock, 1000);
    EXPECT_EQ(ActiveName(), kAbortActiveCalibratorDisabling);
    EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), kAbortHighPowerRefreshDisabling);
}

// Cancel on a device that did not answer left calibrator mode on and ended on "Method Cancelled"
// with no word of it; closing warned. An unanswered switch-off is asked again, then the end page
// (and the close) names what stays on.
TEST_F(TrimMethodTest, CancelOnASilentDeviceAsksAgainThenNamesTheSettingLeftOn)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithSettingsOn(860, kLowerTrim));
    dtm->SetProtocolErrorDescription(static_cast<LONG>(0x80000000u), L"No answer");
    const std::uint32_t unanswered = 0x80000000u;
    bench.ScriptWrite(kCalibratorMode, {unanswered, unanswered, unanswered, unanswered});
    bench.writes.clear();
    Click(DtmLib::kMethodCancelButton);
    AdvanceAndPump(clock, 1000 + 4 * MethodRetry::kStandardPauseMs);
    EXPECT_EQ(ActiveName(), kAbortActiveCalibratorDisabling);
    EXPECT_EQ(WritesOf(kCalibratorMode).size(), 1U + SettingOffPage::kNoAnswerBound);
    Click(DtmLib::kMethodOkButton);
    AdvanceAndPump(clock, 1000);
    ASSERT_EQ(ActiveName(), L"MethodCancelPage");
    EXPECT_THAT(Message(), testing::HasSubstr(L"Calibrator Mode stays on in the device"));
    EXPECT_THAT(Message(), testing::HasSubstr(L"No answer"));
    // The page shown names it: closing does not tell it again.
    bench.messages.clear();
    EXPECT_TRUE(wizard->PrepareToRelease());
    EXPECT_THAT(bench.messages, IsEmpty());
}

TEST_F(TrimMethodTest, BusyAbortWriteEndsAtTheBoundWithNextEnabled)
{
    OpenMethod(860);
    SetMethodType(kLowerTrim);
    Goto(kWarnAffectLowerSensor);
    Script(kCalibratorMode, CComVariant(1));
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), kApplyInputBetweenPrevious);
    bench.ScriptWrite(kTimeIntervalSetup, {kBusy});
    bench.writes.clear();
    Click(DtmLib::kMethodCancelButton);
    ASSERT_EQ(ActiveName(), kAbortHighPowerRefreshDisabling);
    AdvanceAndPump(clock, 1000 + 60 * MethodRetry::kStandardPauseMs);
    EXPECT_EQ(ActiveName(), kAbortHighPowerRefreshDisabling);
    EXPECT_TRUE(Enabled(DtmLib::kMethodOkButton));
    const std::size_t writes = bench.writes.size();
    EXPECT_GT(writes, 1U);
    AdvanceAndPump(clock, 60000);
    EXPECT_EQ(bench.writes.size(), writes);
}

TEST_F(TrimMethodTest, RevertRepeatsBusyEvery3sThenEnds)
{
    struct Row {
        const wchar_t* methodType;
        const wchar_t* page;
    };
    for (const Row& row : {Row{kUpperTrim, kMethodCompletePage}, Row{kCalibration, kSelectLowerOrUpperTrim}}) {
        SCOPED_TRACE(row.methodType);
        Reset();
        OpenMethod(row.methodType == std::wstring(kCalibration) ? 907 : 880);
        SetMethodType(row.methodType);
        bench.ScriptWrite(kTrimCode, {kBusy, kBusy, 0});
        Goto(kAbortAMSensor1Trim);
        EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
        EXPECT_FALSE(Enabled(DtmLib::kMethodCancelButton));
        AdvanceAndPump(clock, 3000);
        EXPECT_EQ(WritesOf(kTrimCode).size(), 1U);
        AdvanceAndPump(clock, 2999);
        EXPECT_EQ(WritesOf(kTrimCode).size(), 1U);
        AdvanceAndPump(clock, 1);
        EXPECT_EQ(WritesOf(kTrimCode).size(), 2U);
        AdvanceAndPump(clock, 3000);
        EXPECT_EQ(WritesOf(kTrimCode).size(), 3U);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_THAT(bench.writes, Contains(L"time_interval_setup=0"));
        EXPECT_THAT(bench.writes, Contains(L"calibrator_mode=0"));
        EXPECT_TRUE(wizard->AbortMethods().empty());
    }
}

// A refused revert, or one still busy past the bound, leaves the new trim in the device: the
// method ends on the failure page that says so, never on "Method Complete". What the trim switched
// on goes off as the method stops there: calibrator mode and high power refresh stayed on while the
// failure page was shown.
// The factory calibration warning is a screen the sensor configuration shares: in the calibration
// it was titled "Configure Sensor".
TEST_F(TrimMethodTest, FactoryCalibrationWarningCarriesTheCalibrationsTitle)
{
    OpenMethod(907);
    Check(1339);
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), kLoopToManualWarningMessage);
    ASSERT_NE(Active()->m_psp.pszTitle, nullptr);
    EXPECT_STREQ(Active()->m_psp.pszTitle, L"Sensor Trim");
}

TEST_F(TrimMethodTest, RefusedRevertEndsOnTheFailurePageNotOnMethodComplete)
{
    struct Row {
        const char* name;
        int method;
        bool settingsOn;  // calibrator mode and high power refresh switched on before the revert
        std::uint32_t answer;
        std::size_t revertWrites;
    };
    const Row rows[] = {
        {"trim revert refused", 880, true, kRefused, 1},
        {"factory calibration reset refused", 907, false, kRefused, 1},
        {"revert busy past the bound", 880, true, kBusy, AbortAMSensor1Trim::kRevertBound + 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        if (row.settingsOn) {
            ASSERT_NO_FATAL_FAILURE(OpenWithSettingsOn(row.method, kUpperTrim));
            Goto(kAbortAMSensor1Trim);
        } else {
            // "Reset Factory Calibration", its warning, then the revert.
            OpenMethod(row.method);
            Check(1339);
            Click(DtmLib::kMethodOkButton);
            ASSERT_EQ(ActiveName(), kLoopToManualWarningMessage);
            Click(DtmLib::kMethodOkButton);
            ASSERT_EQ(ActiveName(), kAbortAMSensor1Trim);
        }
        bench.ScriptWrite(kTrimCode, {row.answer});
        bench.writes.clear();
        // The settings whose undo pages are registered: each goes off once as the method stops.
        const std::size_t refreshOn = wizard->IsAbortMethodAdded(kAbortHighPowerRefreshDisabling) ? 1U : 0U;
        const std::size_t calibratorOn = wizard->IsAbortMethodAdded(kAbortActiveCalibratorDisabling) ? 1U : 0U;
        if (row.settingsOn) {
            EXPECT_EQ(refreshOn + calibratorOn, 2U);
        }
        AdvanceAndPump(clock, AbortAMSensor1Trim::kRevertPauseMs * (AbortAMSensor1Trim::kRevertBound + 2));
        EXPECT_EQ(WritesOf(kTrimCode).size(), row.revertWrites);
        ASSERT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_THAT(dynamic_cast<AbortMessagePage*>(Active())->GetAbortText(),
                    HasSubstr(L"was not returned to its factory trim and keeps its present trim"));
        EXPECT_EQ(WritesOf(kTimeIntervalSetup).size(), refreshOn);
        EXPECT_EQ(WritesOf(kCalibratorMode).size(), calibratorOn);
        EXPECT_TRUE(wizard->AbortMethods().empty()) << "nothing is left for the window's close to switch off";

        bench.writes.clear();
        Click(DtmLib::kMethodOkButton);
        AdvanceAndPump(clock, 2000);
        EXPECT_EQ(ActiveName(), L"MethodCancelPage");
        EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Finish");
        EXPECT_THAT(bench.writes, IsEmpty());
    }
}

// The device keeps a setting on while the revert is refused: the failure page names it with the
// refusal, and the close still tries to switch it off.
TEST_F(TrimMethodTest, RefusedRevertNamesTheSettingTheDeviceKeptOn)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithSettingsOn(880, kUpperTrim));
    Goto(kAbortAMSensor1Trim);
    bench.ScriptWrite(kTrimCode, {kRefused});
    bench.ScriptWrite(kCalibratorMode, {kRefused});
    AdvanceAndPump(clock, AbortAMSensor1Trim::kRevertPauseMs * 2);
    ASSERT_EQ(ActiveName(), L"AbortOnError");
    const std::wstring text = dynamic_cast<AbortMessagePage*>(Active())->GetAbortText();
    EXPECT_THAT(text, HasSubstr(L"keeps its present trim"));
    EXPECT_THAT(text, HasSubstr(L"stays on in the device"));
    ASSERT_EQ(wizard->AbortMethods().size(), 1U);
    EXPECT_EQ(wizard->AbortMethods().front().name, kAbortActiveCalibratorDisabling);
}

// A trim closed while its undo pages were still registered (mid-trim, or while a write waited for
// a busy device) left calibrator mode and high power refresh on: nothing ran the pages.
TEST_F(TrimMethodTest, ClosingMidTrimSwitchesOffWhatTheTrimSwitchedOn)
{
    const struct {
        const char* name;
        std::uint32_t answer;
        bool told;  // the user is told that the settings may still be on
    } rows[] = {{"taken", 0, false}, {"refused", kRefused, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Reset();
        ASSERT_NO_FATAL_FAILURE(OpenWithSettingsOn(860, kLowerTrim));
        bench.ScriptWrite(kCalibratorMode, {row.answer});
        bench.writes.clear();
        EXPECT_TRUE(wizard->PrepareToRelease());
        EXPECT_THAT(bench.writes, Contains(L"calibrator_mode=0"));
        EXPECT_THAT(bench.writes, Contains(L"time_interval_setup=0"));
        EXPECT_THAT(AbortNames(), IsEmpty());
        EXPECT_EQ(bench.messages.size(), row.told ? 1U : 0U);
        // Asked again while the window goes: nothing more is written or said.
        bench.writes.clear();
        EXPECT_TRUE(wizard->PrepareToRelease());
        EXPECT_THAT(bench.writes, IsEmpty());
        EXPECT_EQ(bench.messages.size(), row.told ? 1U : 0U);
    }
}

// Before, the abort page's Next went straight to the cancel page: the device kept calibrator mode
// and high power refresh on. Now Next, like Cancel, runs the undo pages first.
TEST_F(TrimMethodTest, ReadFailureAfterTheSettingsWereSwitchedOnRunsTheUndoPages)
{
    for (const int button : {DtmLib::kMethodOkButton, DtmLib::kMethodCancelButton}) {
        SCOPED_TRACE(button == DtmLib::kMethodOkButton ? "Next" : "Cancel");
        Reset();
        ASSERT_NO_FATAL_FAILURE(OpenWithSettingsOn(860, kLowerTrim));
        bench.ScriptRead(kDrilledValue, {MethodBench::Failure(kDrilledValue, kRefused)});
        bench.writes.clear();
        AdvanceAndPump(clock, ApplyInputBetweenPrevious::kFirstRefreshMs);
        ASSERT_EQ(ActiveName(), L"AbortOnError");

        Click(button);
        EXPECT_EQ(ActiveName(), kAbortActiveCalibratorDisabling);
        AdvanceAndPump(clock, 1000);
        EXPECT_EQ(ActiveName(), kAbortHighPowerRefreshDisabling);
        AdvanceAndPump(clock, 1000);
        EXPECT_EQ(ActiveName(), L"MethodCancelPage");
        EXPECT_EQ(ButtonText(DtmLib::kMethodOkButton), L"Finish");
        EXPECT_THAT(bench.writes, ElementsAre(L"calibrator_mode=0", L"time_interval_setup=0"));
        EXPECT_TRUE(wizard->AbortMethods().empty());
    }
}

// Before, the wizards tested the status of the read request only: a busy item went on as if the
// device had reported no malfunction.
TEST_F(TrimMethodTest, StartStatusReadThatFailsEndsOnAbortOnError)
{
    struct Row {
        const char* name;
        int method;
        bool answered;  // the read gives the item a result
    };
    for (const Row& row :
         {Row{"busy, trim", 860, true}, Row{"busy, calibration", 907, true}, Row{"no answer, trim", 880, false}}) {
        SCOPED_TRACE(row.name);
        Reset();
        SetDeviceState(0, 0);
        ScriptSensor(5);
        if (row.answered)
            bench.ScriptRead(kDeviceSpecificStatus0, {MethodBench::Failure(kDeviceSpecificStatus0, kBusy)});
        Open(row.method == 907 ? L"CalibrateSensor" : (row.method == 880 ? L"UpperSensorTrim" : L"LowerSensorTrim"),
             row.method);
        EXPECT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_EQ(bench.ReadCount(kSensorType), 0);
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), L"MethodCancelPage");
        EXPECT_TRUE(bench.writes.empty());
    }
}

TEST_F(TrimMethodTest, AcceptSwitchesOffWhatTheTrimSwitchedOn)
{
    for (const bool calibrator : {false, true}) {
        SCOPED_TRACE(calibrator ? "with calibrator" : "without calibrator");
        Reset();
        OpenMethod(860);
        SetMethodType(kLowerTrim);
        Goto(kActiveCalibratorsRequireLowerSensor);
        Check(calibrator ? ActiveCalibratorsRequireLowerSensor::kYes : ActiveCalibratorsRequireLowerSensor::kNo);
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), kApplyInputBetweenPrevious);
        bench.writes.clear();
        Goto(L"LowerSensorChoicePage");
        Check(1338);
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), kMethodCompletePage);
        if (calibrator) {
            EXPECT_THAT(bench.writes, ElementsAre(L"time_interval_setup=0", L"calibrator_mode=0"));
        } else {
            EXPECT_THAT(bench.writes, ElementsAre(L"time_interval_setup=0"));
        }
        EXPECT_TRUE(wizard->AbortMethods().empty());
    }
}

TEST_F(TrimMethodTest, BusyCalibratorWriteIsRepeatedAndRegisteredOnce)
{
    OpenMethod(860);
    SetMethodType(kLowerTrim);
    bench.ScriptWrite(kCalibratorMode, {kBusy, kBusy, kBusy, 0});
    Goto(kActiveCalibratorsRequireLowerSensor);
    Check(ActiveCalibratorsRequireLowerSensor::kYes);
    Click(DtmLib::kMethodOkButton);
    AdvanceAndPump(clock, 3 * MethodRetry::kStandardPauseMs);
    EXPECT_EQ(WritesOf(kCalibratorMode).size(), 4U);
    EXPECT_EQ(ActiveName(), kApplyInputBetweenPrevious);
    const std::vector<std::wstring> aborts = AbortNames();
    EXPECT_EQ(std::count(aborts.begin(), aborts.end(), kAbortActiveCalibratorDisabling), 1);
}

TEST_F(TrimMethodTest, TrimWriteGoesToThePerformingPageOrShowsTheRefusal)
{
    OpenMethod(880);
    SetMethodType(kUpperTrim);
    wizard->SetMethodValue(DtmLib::ItemValue(kTrimType, CWrenRev1DtmMethodPage::IntValue(2)));
    wizard->SetMethodValue(DtmLib::ItemValue(kTrimUnits, CWrenRev1DtmMethodPage::IntValue(32)));
    Goto(kEnterAppliedCalibration);
    Enter(EnterAppliedCalibration::kEntry, L"abc");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), kEnterAppliedCalibration);
    EXPECT_TRUE(WritesOf(kTrimPoint).empty());

    bench.ScriptWrite(kTrimPoint, {kBusy, 0});
    Enter(EnterAppliedCalibration::kEntry, L"100");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), kDisplayResponse82Command);
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), kEnterAppliedCalibration);
    Enter(EnterAppliedCalibration::kEntry, L"100");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), kPerformingUpperSensor);
    EXPECT_THAT(bench.writes, Contains(L"sensor_trim_point_supported=2"));
}

// The applied value was written as typed with its characters dropped ("1e9" as 19), outside the range
// the apply-input page states (5000 under "between -200.00 degC and 850.00 degC"), and in degF as if
// degC. Each typed value: refused with a message and nothing written, or written as typed.
TEST_F(TrimMethodTest, AppliedValueIsAPlainNumberWithinTheSensorRangeInTheTrimUnits)
{
    const struct {
        const wchar_t* typed;
        int units;
        const wchar_t* message;  // the start of the refusal; null: written
        const wchar_t* written;  // the trim point written
    } cases[] = {
        {L"25", 32, nullptr, L"sensor_1_trim_point=25"},
        {L"0", 32, nullptr, L"sensor_1_trim_point=0"},
        {L"-12.5", 32, nullptr, L"sensor_1_trim_point=-12.5"},
        {L"850", 32, nullptr, L"sensor_1_trim_point=850"},
        {L"5000", 32, L"Sensor: Enter a value between -200.00 and 850.00 degC", nullptr},
        {L"-300", 32, L"Sensor: Enter a value between -200.00 and 850.00 degC", nullptr},
        // degF: the range in degF (-328 to 1562), the value written as typed, in degF.
        {L"77", 33, nullptr, L"sensor_1_trim_point=77"},
        {L"1600", 33, L"Sensor: Enter a value between -328.00 and 1562.00 degF", nullptr},
        {L"1e9", 32, L"Sensor: Type the number in full, without an exponent", nullptr},
        {L"12,5", 32, L"Sensor: Type the number without thousands separators", nullptr},
        {L"1,000", 32, L"Sensor: Type the number without thousands separators", nullptr},
        {L"2.5.1", 32, L"Sensor: The value has more than one decimal separator", nullptr},
        {L"25 degC", 32, L"Sensor: Type the number without thousands separators or spaces", nullptr},
        {L"abc", 32, L"Sensor: The value is not a number", nullptr},
        {L"", 32, L"Sensor: An empty value is not allowed", nullptr},
        // What a 4-byte float cannot hold is refused before any range is read.
        {L"99999999999999999999999999999999999999999", 32, L"Sensor: The number is too large", nullptr},
        {L"340282356779733661637539395458142568448", 32, L"Sensor: The number is too large", nullptr},
        {L"0.00000000000000000000000000000000000001", 32, L"Sensor: The number is too close to zero", nullptr},
        {L"-0", 32, nullptr, L"sensor_1_trim_point=0"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.typed)));
        Reset();
        OpenMethod(860);
        SetMethodType(kLowerTrim);
        wizard->SetMethodValue(DtmLib::ItemValue(kTrimType, CWrenRev1DtmMethodPage::IntValue(1)));
        wizard->SetMethodValue(DtmLib::ItemValue(kTrimUnits, CWrenRev1DtmMethodPage::IntValue(row.units)));
        Goto(kEnterAppliedCalibration);
        bench.writes.clear();
        bench.messages.clear();
        const std::wstring before = EntryText(EnterAppliedCalibration::kEntry);
        Enter(EnterAppliedCalibration::kEntry, row.typed);
        Click(DtmLib::kMethodOkButton);
        if (row.message != nullptr) {
            EXPECT_EQ(ActiveName(), kEnterAppliedCalibration);
            ASSERT_EQ(bench.messages.size(), 1u);
            EXPECT_THAT(bench.messages[0].text, testing::StartsWith(row.message));
            EXPECT_TRUE(WritesOf(kTrimPoint).empty());
            // The refused text went: the box shows the value it showed before the edit (it kept "abc").
            EXPECT_EQ(EntryText(EnterAppliedCalibration::kEntry), before);
        } else {
            EXPECT_THAT(bench.messages, IsEmpty());
            EXPECT_THAT(bench.writes, Contains(row.written));
            EXPECT_THAT(bench.writes, Contains(L"sensor_1_trim_units=" + std::to_wstring(row.units)));
        }
    }
}

// Cancel after the trim write ended on "The method has been cancelled." with nothing said of the
// trim that stays in the device.
TEST_F(TrimMethodTest, CancelAfterTheTrimWriteNamesTheTrimThatStays)
{
    OpenMethod(860);
    SetMethodType(kLowerTrim);
    wizard->SetMethodValue(DtmLib::ItemValue(kTrimType, CWrenRev1DtmMethodPage::IntValue(1)));
    wizard->SetMethodValue(DtmLib::ItemValue(kTrimUnits, CWrenRev1DtmMethodPage::IntValue(32)));
    Goto(kEnterAppliedCalibration);
    Enter(EnterAppliedCalibration::kEntry, L"25");
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), kPerformingLowerSensor);
    auto* cancelPage = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard->GetPageByName(DtmLib::kMethodCancelPage));
    ASSERT_NE(cancelPage, nullptr);
    EXPECT_THAT(cancelPage->GetNote(), testing::StartsWith(L"The trim written stays in the device: Lower Trim Point"));
    // Each item the trim write carried, the trim point's selection too.
    EXPECT_THAT(cancelPage->GetNote(), testing::HasSubstr(L"(Trim Point Selection, Trim Point, Trim Units sent)"));
    // Closed here instead: told before the window goes.
    bench.messages.clear();
    EXPECT_TRUE(wizard->PrepareToRelease());
    ASSERT_EQ(bench.messages.size(), 1u);
    EXPECT_THAT(bench.messages[0].text, testing::StartsWith(L"The trim written stays in the device"));
}

// A sensor type that could not be read chose the ohm unit page, and the trim went on in ohm.
TEST_F(TrimMethodTest, SensorTypeNotReadChoosesNoUnitPage)
{
    OpenMethod(860);
    SetMethodType(kLowerTrim);
    wizard->SetMethodValue(DtmLib::ItemValue(kTrimType, CWrenRev1DtmMethodPage::IntValue(1)));
    Goto(kApplyInputBetweenPrevious);
    bench.ScriptRead(kSensorType, {MethodBench::Failure(kSensorType, kRefused)});
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), kAbortOnErrorPage);
    EXPECT_TRUE(WritesOf(kTrimPoint).empty());
}

// With the sensor's read refused or busy, "Set 2-wire sensor lead correction" ended on "applies to a
// 2-wire resistance sensor only" (a 2-wire RTD), and the calibration chose the ohm unit page for a
// degC RTD: a sensor that could not be read ends the method on a page naming the read, nothing
// written; a busy device is asked again and the method goes on once it answers.
TEST_F(TrimMethodTest, SensorNotReadDecidesNothing)
{
    enum class Step { LeadCorrection, CalibrateSensor, UnitPage };
    const struct {
        const char* name;
        Step step;
        std::vector<DtmLib::ItemValueResult> typeReads;
        const wchar_t* page;
        const wchar_t* words;  // of the abort page
    } cases[] = {
        {"lead correction, refused",
         Step::LeadCorrection,
         {MethodBench::Failure(kSensorType, kRefused)},
         kAbortOnErrorPage,
         L"cannot tell whether the 2-wire lead correction applies"},
        {"lead correction, busy throughout",
         Step::LeadCorrection,
         {MethodBench::Failure(kSensorType, kBusy)},
         kAbortOnErrorPage,
         L"cannot tell whether the 2-wire lead correction applies"},
        {"lead correction, busy, then read",
         Step::LeadCorrection,
         {MethodBench::Failure(kSensorType, kBusy), MethodBench::Value(kSensorType, CComVariant(5))},
         kEnterTwoWireOffsetValue,
         nullptr},
        {"calibrate sensor, refused",
         Step::CalibrateSensor,
         {MethodBench::Failure(kSensorType, kRefused)},
         kAbortOnErrorPage,
         L"could not be read, so the method cannot tell how to trim the sensor"},
        {"unit page, refused",
         Step::UnitPage,
         {MethodBench::Failure(kSensorType, kRefused)},
         kAbortOnErrorPage,
         L"The type of sensor 1 could not be read"},
        {"unit page, busy throughout",
         Step::UnitPage,
         {MethodBench::Failure(kSensorType, kBusy)},
         kAbortOnErrorPage,
         L"The type of sensor 1 could not be read"},
        {"unit page, busy, then read",
         Step::UnitPage,
         {MethodBench::Failure(kSensorType, kBusy), MethodBench::Value(kSensorType, CComVariant(5))},
         kUnitMinOhm,
         nullptr},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // A 2-wire RTD in degC.
        OpenMethod(907, 5, 2);
        if (row.step == Step::UnitPage) {
            SetMethodType(kCalibration);
            Script(kCalibratorMode, CComVariant(1));
            Goto(kWarnAffectLowerSensor);
        }
        bench.ScriptRead(kSensorType, row.typeReads);
        bench.writes.clear();
        if (row.step != Step::UnitPage) Check(row.step == Step::LeadCorrection ? 1340 : 1338);
        Click(DtmLib::kMethodOkButton);
        AdvanceAndPump(clock, 60 * MethodRetry::kStandardPauseMs);
        ASSERT_EQ(ActiveName(), row.page);
        if (row.words != nullptr) {
            EXPECT_THAT(dynamic_cast<AbortMessagePage*>(Active())->GetAbortText(), HasSubstr(row.words));
            // Only what the method switched on for its work was written (and the abort page's Next
            // switches it off): no offset, no trim.
            for (const std::wstring& write : bench.writes) EXPECT_EQ(write, L"time_interval_setup=600");
        }
    }
}

// A write-protected or locked device, or one without the command, refused the trim write and the
// page returned to the entry for ever, calibrator mode and high power refresh left on.
TEST_F(TrimMethodTest, TrimWriteRefusedByTheDeviceEndsAndSwitchesTheSettingsOff)
{
    for (const std::uint32_t refusal : {0x800000BEu, 0x800000B7u, 0x8000022Du}) {
        SCOPED_TRACE(refusal);
        Reset();
        OpenMethod(880);
        SetMethodType(kUpperTrim);
        wizard->SetMethodValue(DtmLib::ItemValue(kTrimType, CWrenRev1DtmMethodPage::IntValue(2)));
        wizard->SetMethodValue(DtmLib::ItemValue(kTrimUnits, CWrenRev1DtmMethodPage::IntValue(32)));
        wizard->AddAbortMethod(kAbortActiveCalibratorDisabling, true);
        wizard->AddAbortMethod(kAbortHighPowerRefreshDisabling, true);
        Goto(kEnterAppliedCalibration);
        dtm->SetProtocolErrorDescription(static_cast<LONG>(refusal), L"Refused");
        bench.ScriptWrite(kTrimPoint, {refusal});
        Enter(EnterAppliedCalibration::kEntry, L"100");
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), kAbortOnErrorPage);
        EXPECT_EQ(ControlName(kMethodMessageControl), L"Refused");
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), kAbortActiveCalibratorDisabling);
        AdvanceAndPump(clock, 1000);
        AdvanceAndPump(clock, 1000);
        EXPECT_THAT(WritesOf(kCalibratorMode), Contains(L"calibrator_mode=0"));
        EXPECT_THAT(bench.writes, Contains(L"time_interval_setup=0"));
        EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    }
}

TEST_F(TrimMethodTest, PerformingShowsTheAdjustedReading)
{
    OpenMethod(860);
    SetMethodType(kLowerTrim);
    Goto(kPerformingLowerSensor);
    EXPECT_FALSE(Enabled(DtmLib::kMethodOkButton));
    AdvanceAndPump(clock, PerformingLowerSensor::kWaitMs);
    EXPECT_EQ(ActiveName(), kAdjustedReading);
    EXPECT_THAT(Page(kAdjustedReading)->GetMessage(), HasSubstr(L"25.50"));
    EXPECT_EQ(bench.ReadCount(kDrilledStatus3), 0);
}

// A reading after the trim that could not be read ended on the device's answer alone, a busy one
// at once: it is read again while busy, and a refusal names the read.
TEST_F(TrimMethodTest, AdjustedReadingNotReadIsReadAgainOrNamed)
{
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> reads;
        const wchar_t* page;
    } cases[] = {
        {"busy, then read",
         {MethodBench::Failure(kDigitalValue, kStatusBusy), MethodBench::Value(kDigitalValue, CComVariant(25.5))},
         kAdjustedReading},
        {"refused", {MethodBench::Failure(kDigitalValue)}, L"AbortOnError"},
        {"busy for ever", {MethodBench::Failure(kDigitalValue, kStatusBusy)}, L"AbortOnError"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        OpenMethod(860);
        SetMethodType(kLowerTrim);
        bench.ScriptRead(kDigitalValue, row.reads);
        Goto(kPerformingLowerSensor);
        AdvanceAndPump(clock, PerformingLowerSensor::kWaitMs);
        if (ActiveName() == kPerformingLowerSensor) {
            EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"could not be read yet; it is read again"));
        }
        AdvanceAndPump(clock, 40 * MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        if (std::wstring(row.page) == L"AbortOnError") {
            EXPECT_THAT(ControlName(kMethodMessageControl), HasSubstr(L"reading after the trim could not be read"));
        }
    }
}

}  // namespace trim_method
}  // namespace wren::test
