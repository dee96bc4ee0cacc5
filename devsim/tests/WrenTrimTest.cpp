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
    void WriteTrimPoint(int point, double applied)
    {
        state[L"sensor_trim_point_supported"] = Value(std::int64_t{point});
        state[L"sensor_1_trim_point"] = Value(applied);
        state[L"sensor_1_trim_units"] = Value(std::int64_t{37});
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
    EXPECT_DOUBLE_EQ(Reading(), 31.0);
    WriteTrimPoint(2, 100.5);
    EXPECT_DOUBLE_EQ(AsReal(state[L"sensor_1_upper_trim_point_value_80"]), 100.5);
    EXPECT_DOUBLE_EQ(Reading(), 100.5);
}

TEST_F(WrenTrimTest, RevertReturnsToTheFactoryTrimOnlyForCode2)
{
    trim.SetSensorInput(24.0, state);
    WriteTrimPoint(1, 25.0);
    state[L"device_variable_trim_code"] = Value(std::int64_t{1});
    trim.AfterWrite(WrenTrim::kWriteTrimCode, state);
    EXPECT_DOUBLE_EQ(Reading(), 25.0);
    state[L"device_variable_trim_code"] = Value(std::int64_t{2});
    trim.AfterWrite(WrenTrim::kWriteTrimCode, state);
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
