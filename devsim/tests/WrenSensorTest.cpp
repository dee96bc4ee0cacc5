// The simulated Wren's sensor configuration and simulated device variables through HART request
// bytes: command 155 refuses type and connection pairs the transmitter cannot measure, command 79
// holds a variable at a simulated value and status and releases it again, command 53 sets the units
// of a temperature variable.
#include "devsim/WrenSensor.h"
#include "devsim/WrenSimulator.h"

#include "DevSimTestSupport.h"

#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using DevSim::HartReply;
using DevSim::Value;
using DevSim::WrenSimulator;
using wren::test::FromHex;

class WrenSensorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_OK(device.LoadCommands(wren::test::DataPath(L"HartConfiguration.xml"))); }

    HartReply Command(std::uint8_t command, const std::string& data)
    {
        return device.Exchange({command, FromHex(data)});
    }
    // Command 155 with type and connection and the coefficients of a Pt 100.
    HartReply WriteSensor(int type, int connection)
    {
        char head[5];
        std::snprintf(head, sizeof head, "%02X%02X", type, connection);
        return Command(155, std::string(head) + "42C80000" + "3B801B7B" + "B51B0000" + "AC931C00");
    }
    std::int64_t Integer(const wchar_t* item) const { return DevSim::AsInteger(device.Get(item).value_or(Value())); }
    double Real(const wchar_t* item) const { return DevSim::AsReal(device.Get(item).value_or(Value())); }

    WrenSimulator device;
};

TEST_F(WrenSensorTest, SensorConfigurationRefusesPairsTheTransmitterCannotMeasure)
{
    const struct {
        int type;
        int connection;
        int responseCode;
    } cases[] = {
        {0, 4, 0},
        {16, 3, 0},
        {17, 2, DevSim::kInvalidSensorTypeCode},  // no type the enumeration names
        {20, 2, DevSim::kInvalidSensorTypeCode},
        {128, 2, 0},
        {128, 3, DevSim::kInvalidSensorConnectionCode},
        {129, 4, DevSim::kInvalidSensorConnectionCode},
        {136, 2, 0},
        {137, 2, DevSim::kInvalidSensorTypeCode},
        {250, 250, 0},
        {250, 2, DevSim::kInvalidSensorConnectionCode},
        {5, 250, DevSim::kInvalidSensorConnectionCode},
        {5, 1, DevSim::kInvalidSensorConnectionCode},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.type) + "/" + std::to_string(row.connection));
        device.Set(L"sensor_1_type", std::int64_t{1});
        device.Set(L"sensor_1_connection", std::int64_t{3});
        const int answer = WriteSensor(row.type, row.connection).responseCode;
        // A type that measures in other units than the Pt 100's degC takes its own, with a warning.
        EXPECT_EQ(answer == DevSim::kEngineeringUnitsChanged ? 0 : answer, row.responseCode);
        device.Set(L"sensor1_digital_units", std::int64_t{32});
        EXPECT_EQ(Integer(L"sensor_1_type"), row.responseCode == 0 ? row.type : 1) << "nothing stored on a refusal";
        EXPECT_EQ(Integer(L"sensor_1_connection"), row.responseCode == 0 ? row.connection : 3);
    }
}

TEST_F(WrenSensorTest, WriteDeviceVariableUnitsSetsTheUnitsOfTheVariableItNames)
{
    const struct {
        const char* request;  // variable code, units
        int responseCode;
        const wchar_t* units;
        const wchar_t* reported;
        std::int64_t expected;
    } cases[] = {
        {"0121", 0, L"ambient_digital_units", L"ambientDrilled_units", 33},
        {"0323", 0, L"cjc_digital_units", L"cjcDrilled_units", 35},
        {"0124", 12, L"ambient_digital_units", L"ambientDrilled_units", 32},
        {"03FA", 0, L"cjc_digital_units", L"cjcDrilled_units", 250},  // the terminal temperature not used
        {"0324", 12, L"cjc_digital_units", L"cjcDrilled_units", 32},
        {"0921", 2, L"ambient_digital_units", L"ambientDrilled_units", 32},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.request);
        for (const wchar_t* item :
             {L"ambient_digital_units", L"ambientDrilled_units", L"cjc_digital_units", L"cjcDrilled_units"})
            device.Set(item, std::int64_t{32});
        EXPECT_EQ(Command(53, row.request).responseCode, row.responseCode);
        EXPECT_EQ(Integer(row.units), row.expected);
        EXPECT_EQ(Integer(row.reported), row.expected) << "the variable reports in the units written";
    }
}

// A new sensor brings its limits, in the units of the primary variable; one that cannot measure in
// them takes its own units, for the range too, and says so with the warning 8.
TEST_F(WrenSensorTest, ANewSensorBringsItsLimitsAndTheUnitsItMeasuresIn)
{
    const struct {
        const char* label;
        int type;
        std::int64_t unitsBefore;
        int responseCode;
        std::int64_t units;
        double lower;
        double upper;
    } cases[] = {
        {"thermocouple K in degC", 132, 32, 0, 32, -180.0, 1372.0},
        {"thermocouple K in degF", 132, 33, 0, 33, -292.0, 2501.6},
        {"millivolts from degC", 128, 32, DevSim::kEngineeringUnitsChanged, 36, -10.0, 100.0},
        {"ohms from degC", 0, 32, DevSim::kEngineeringUnitsChanged, 37, 0.0, 2000.0},
        {"a Pt 100 from millivolts", 1, 36, DevSim::kEngineeringUnitsChanged, 32, -200.0, 850.0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        device.Set(L"sensor_1_type", std::int64_t{row.unitsBefore == 36 ? 128 : 1});
        device.Set(L"sensor_1_connection", std::int64_t{2});
        device.Set(L"sensor1_digital_units", row.unitsBefore);
        ASSERT_EQ(WriteSensor(row.type, 2).responseCode, row.responseCode);
        EXPECT_EQ(Integer(L"sensor1_digital_units"), row.units);
        EXPECT_EQ(Integer(L"sensor1_limits_units"), row.units);
        EXPECT_NEAR(Real(L"sensor1_lower_sensor_limit"), row.lower, 1e-3);
        EXPECT_NEAR(Real(L"sensor1_upper_sensor_limit"), row.upper, 1e-3);
        if (row.responseCode != 0) {
            EXPECT_EQ(Integer(L"pv_range_units"), row.units);
            EXPECT_NEAR(Real(L"upperRange_value"), row.upper, 1e-3) << "the range follows the new sensor";
        }
        EXPECT_EQ(Command(48, "").data[2] & DevSim::kConfigurationErrorBit, 0) << "the configuration fits";
    }
}

// A type set from outside (a test's device state) reports that sensor's limits, as a device with it
// does: a later write of the same type then changes nothing.
TEST_F(WrenSensorTest, FittedLimitsAreThoseOfTheTypeHeld)
{
    const struct {
        const char* label;
        std::int64_t type;
        std::int64_t units;
        std::int64_t limitsUnits;
        double lower;
        double upper;
    } cases[] = {
        {"Callendar-Van Dusen in degC", 7, 32, 32, -200.0, 645.0},
        {"thermocouple B in degF", 129, 33, 33, 212.0, 3308.0},
        // Units the sensor cannot measure in: the limits stay in its own.
        {"millivolts held in degC", 128, 32, 36, -10.0, 100.0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        device.Set(L"sensor_1_type", row.type);
        device.Set(L"sensor1_digital_units", row.units);
        device.FitSensorLimits();
        EXPECT_EQ(Integer(L"sensor1_limits_units"), row.limitsUnits);
        EXPECT_NEAR(Real(L"sensor1_lower_sensor_limit"), row.lower, 1e-3);
        EXPECT_NEAR(Real(L"sensor1_upper_sensor_limit"), row.upper, 1e-3);
    }
}

// The units of the primary variable: those the sensor cannot measure in are refused; others bring
// the limits along. Units set from outside that do not fit the sensor are a configuration error.
TEST_F(WrenSensorTest, UnitsTheSensorCannotMeasureInAreRefusedOrReported)
{
    EXPECT_EQ(Command(44, "24").responseCode, 12) << "millivolts for a Pt 100";
    EXPECT_EQ(Integer(L"sensor1_digital_units"), 32);
    ASSERT_EQ(Command(44, "21").responseCode, 0);  // degF
    EXPECT_NEAR(Real(L"sensor1_upper_sensor_limit"), 1562.0, 1e-3);
    EXPECT_NEAR(Real(L"sensor1_minimum_span"), 18.0, 1e-3);
    EXPECT_EQ(Integer(L"sensor1Drilled_units"), 33) << "the variable reports in the units written";
    EXPECT_EQ(Command(48, "").data[2] & DevSim::kConfigurationErrorBit, 0);
    device.Set(L"sensor1_digital_units", std::int64_t{36});
    const HartReply status = Command(48, "");
    EXPECT_EQ(status.data[2] & DevSim::kConfigurationErrorBit, DevSim::kConfigurationErrorBit);
    EXPECT_NE(status.deviceStatus & 0x10, 0) << "more status available";
}

// Command 44 takes the range values into the new units, as command 15 then reports them; the
// range's units follow the primary variable's, and the sensor reports its measurement in them.
TEST_F(WrenSensorTest, PrimaryVariableUnitsConvertTheRangeAndTheMeasurement)
{
    const struct {
        const char* units;
        std::int64_t code;
        double lower;
        double upper;
        double measured;  // 21.5 degC
    } cases[] = {
        {"21", 33, 32.0, 212.0, 70.7},
        {"22", 34, 491.67, 671.67, 530.37},
        {"23", 35, 273.15, 373.15, 294.65},
        {"20", 32, 0.0, 100.0, 21.5},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.units);
        for (const wchar_t* item : {L"pv_range_units", L"sensor1_digital_units", L"sensor1Drilled_units"})
            device.Set(item, std::int64_t{32});
        device.Set(L"upperRange_value", 100.0);
        device.Set(L"lowerRange_value", 0.0);
        device.Set(L"sensor1Drilled_value", 21.5);
        ASSERT_EQ(Command(44, row.units).responseCode, 0);
        EXPECT_EQ(Integer(L"pv_range_units"), row.code);
        EXPECT_NEAR(Real(L"lowerRange_value"), row.lower, 1e-3);
        EXPECT_NEAR(Real(L"upperRange_value"), row.upper, 1e-3);
        EXPECT_NEAR(Real(L"sensor1Drilled_value"), row.measured, 1e-3);
    }
    // A refused unit leaves the range as it was.
    ASSERT_EQ(Command(44, "24").responseCode, 12);
    EXPECT_EQ(Integer(L"pv_range_units"), 32);
    EXPECT_NEAR(Real(L"upperRange_value"), 100.0, 1e-3);
}

// Units set from outside that the sensor cannot measure in: the configuration error of command 48
// and its reason in command 233 (first byte, bit 0) tell the same; fitting units clear both.
TEST_F(WrenSensorTest, UnitsThatDoNotSuitTheSensorAreAnInvalidConfigurationReason)
{
    for (const std::int64_t units : {36, 32}) {
        SCOPED_TRACE(units);
        device.Set(L"sensor1_digital_units", units);
        const bool invalid = units == 36;
        const HartReply status = Command(48, "");
        ASSERT_EQ(status.responseCode, 0);
        EXPECT_EQ((status.data[2] & DevSim::kConfigurationErrorBit) != 0, invalid);
        const HartReply reasons = Command(233, "");
        ASSERT_EQ(reasons.responseCode, 0);
        ASSERT_GE(reasons.data.size(), 2u);
        EXPECT_EQ(reasons.data[0], invalid ? DevSim::kSensorUnitsInvalidBit : 0);
        EXPECT_EQ(reasons.data[1], 0) << "the second byte holds no unit reason";
    }
}

TEST_F(WrenSensorTest, WriteDeviceVariableHoldsTheSensorUntilReleased)
{
    const double measured = Real(L"sensor1Drilled_value");
    // Sensor (2), fixed (1), degC, 12.5, quality good, not limited, family status 5.
    ASSERT_EQ(Command(79, "02012041480000C5").responseCode, 0);
    EXPECT_DOUBLE_EQ(Real(L"sensor1Drilled_value"), 12.5);
    EXPECT_EQ(Integer(L"sensor1DrilledPDQ"), 3);
    EXPECT_EQ(Integer(L"sensor1DrilledLS"), 0);
    EXPECT_EQ(Integer(L"sensor1DrilledStatus"), 5);
    // Normal (0) with the family status 0 written back.
    ASSERT_EQ(Command(79,
                      "02002041480000"
                      "00")
                  .responseCode,
              0);
    EXPECT_DOUBLE_EQ(Real(L"sensor1Drilled_value"), measured);
    EXPECT_EQ(Integer(L"sensor_write_dev_var_code"), 0);
    EXPECT_EQ(Integer(L"sensor1DrilledStatus"), 0);
}

}  // namespace
