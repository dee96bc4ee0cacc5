/*
 * Checks how a sensor trim changes a simulated reading, working on WrenTrim through a map of named
 * values. A test sets the sensor input, writes trim items into the map and calls AfterWrite with a
 * command constant; the results come back in the same map, where the test reads them. Map and trim
 * object belong to the fixture, so no state passes from one test to the next.
 */
#include "devsim/WrenTrim.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using DevSim::AsInteger;
using DevSim::AsReal;
using DevSim::Value;
using DevSim::WrenTrim;

class WrenTrimTest : public ::testing::Test {
protected:
    // The three items must be in the map before AfterWrite, because that call is given only the
    // command and the map.
    void WriteTrimPoint(int point, double applied, std::int64_t units = 37)
    {
        state[L"sensor_trim_point_supported"] = Value(std::int64_t{point});
        state[L"sensor_1_trim_point"] = Value(applied);
        state[L"sensor_1_trim_units"] = Value(units);
        trim.AfterWrite(WrenTrim::kWriteTrimPoint, state);
    }
    double Reading() { return AsReal(state[L"sensor1_digital_value"]); }

    WrenTrim trim;
    std::map<std::wstring, Value> state;
};

TEST_F(WrenTrimTest, TrimPointMakesTheReadingEqualTheAppliedValue)
{
    trim.SetSensorInput(24.0, state);
    EXPECT_DOUBLE_EQ(Reading(), 24.0);
    WriteTrimPoint(1, 25.0);
    EXPECT_DOUBLE_EQ(Reading(), 25.0);
    EXPECT_DOUBLE_EQ(AsReal(state[L"sensor_1_lower_trim_point_value_80"]), 25.0);
    EXPECT_DOUBLE_EQ(AsReal(state[L"sensor_1_lower_trim_point_value"]), 25.0);
    EXPECT_EQ(AsInteger(state[L"sensor_1_trim_units_80"]), 37);
    // The correction stays when the input moves.
    trim.SetSensorInput(30.0, state);
    // The input of 24.0 was trimmed to 25.0, an offset of 1.0, so 30.0 now reads 31.0.
    EXPECT_DOUBLE_EQ(Reading(), 31.0);
    WriteTrimPoint(2, 100.5);
    EXPECT_DOUBLE_EQ(AsReal(state[L"sensor_1_upper_trim_point_value_80"]), 100.5);
    EXPECT_DOUBLE_EQ(Reading(), 100.5);
}

// A trim point in degF was taken as degC: 77 degF made the reading 77.00 degC.
TEST_F(WrenTrimTest, TrimPointIsInTheTrimUnitsAndTheReadingInItsOwn)
{
    // The first two rows work out as (77 - 32) * 5 / 9 = 25 and 298.15 - 273.15 = 25.
    const struct {
        std::int64_t readingUnits, trimUnits;
        double applied, reading;
    } cases[] = {
        {32, 33, 77.0, 25.0},    // degF trim, degC reading
        {32, 35, 298.15, 25.0},  // Kelvin trim
        {33, 32, 25.0, 77.0},    // degC trim, degF reading
        {32, 37, 25.0, 25.0},    // ohm: no temperature, taken as the reading's units
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.trimUnits);
        // Only the map is emptied here. The trim object lives through the whole loop, so a row
        // sets its units, input and trim point anew before it reads.
        state.clear();
        state[L"sensor1_digital_units"] = Value(row.readingUnits);
        trim.SetSensorInput(21.5, state);
        WriteTrimPoint(1, row.applied, row.trimUnits);
        EXPECT_NEAR(Reading(), row.reading, 1e-9);
        // The trim data reports the point as written, in the trim units.
        EXPECT_DOUBLE_EQ(AsReal(state[L"sensor_1_lower_trim_point_value_80"]), row.applied);
        EXPECT_EQ(AsInteger(state[L"sensor_1_trim_units_80"]), row.trimUnits);
    }
}

TEST_F(WrenTrimTest, RevertReturnsToTheFactoryTrimOnlyForCode2)
{
    trim.SetSensorInput(24.0, state);
    WriteTrimPoint(1, 25.0);
    state[L"device_variable_trim_code"] = Value(std::int64_t{1});
    trim.AfterWrite(WrenTrim::kWriteTrimCode, state);
    // Code 1 must leave the trim of 25.0 in force.
    EXPECT_DOUBLE_EQ(Reading(), 25.0);
    state[L"device_variable_trim_code"] = Value(std::int64_t{2});
    trim.AfterWrite(WrenTrim::kWriteTrimCode, state);
    // The input was not set again, so the revert itself has to bring the reading back to 24.0.
    EXPECT_DOUBLE_EQ(Reading(), 24.0);
    EXPECT_DOUBLE_EQ(AsReal(state[L"sensor_1_lower_trim_point_value_80"]), WrenTrim::kFactoryLowerPoint);
    EXPECT_DOUBLE_EQ(AsReal(state[L"sensor_1_upper_trim_point_value"]), WrenTrim::kFactoryUpperPoint);
}

TEST_F(WrenTrimTest, CalibratorModeWrittenIsTheOneTheTrimDataReports)
{
    state[L"calibrator_mode"] = Value(std::int64_t{1});
    trim.AfterWrite(WrenTrim::kWriteCalibratorMode, state);
    EXPECT_EQ(AsInteger(state[L"calibrator_mode_161"]), 1);
}

}  // namespace
