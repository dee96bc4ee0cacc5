// The response codes with which the Wren refuses or adjusts the values of a write. The DTM's
// validators stop most of these values before they are sent, so the device's own answer is
// checked here, on the values as they would arrive (the device in its factory state: a Pt 100 in
// degC, limits -200 to 850 degC, minimum span 10).

#include "devsim/WrenDefaults.h"
#include "devsim/WrenRefusals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace {

using DevSim::Value;

TEST(WrenRefusalsTest, BadValuesGetTheCodesOfTheirCommand)
{
    struct Case {
        const char* label;
        std::uint16_t command;
        std::map<std::wstring, Value> sent;
        std::uint8_t code;
        bool refused;
        std::optional<std::pair<std::wstring, Value>> stored;  // an adjusted value the device keeps
    };
    const Case cases[] = {
        {"polling address 64", 6, {{L"polling_address", std::int64_t{64}}}, 2, true, {}},
        {"polling address 63",
         6,
         {{L"polling_address", std::int64_t{63}}, {L"loop_current_mode", std::int64_t{1}}},
         0,
         false,
         {}},
        {"loop current mode 5",
         6,
         {{L"polling_address", std::int64_t{0}}, {L"loop_current_mode", std::int64_t{5}}},
         12,
         true,
         {}},
        {"damping 33", 34, {{L"pv_damping", 33.0}}, 3, true, {}},
        {"damping -5", 34, {{L"pv_damping", -5.0}}, 4, true, {}},
        {"pressure range units",
         35,
         {{L"pv_range_units", std::int64_t{7}}, {L"upperRange_value", 100.0}, {L"lowerRange_value", 0.0}},
         18,
         true,
         {}},
        {"lower range above the upper sensor limit",
         35,
         {{L"pv_range_units", std::int64_t{32}}, {L"upperRange_value", 100.0}, {L"lowerRange_value", 900.0}},
         9,
         true,
         {}},
        {"lower range below the lower sensor limit",
         35,
         {{L"pv_range_units", std::int64_t{32}}, {L"upperRange_value", 100.0}, {L"lowerRange_value", -300.0}},
         10,
         true,
         {}},
        {"upper range above the upper sensor limit",
         35,
         {{L"pv_range_units", std::int64_t{32}}, {L"upperRange_value", 900.0}, {L"lowerRange_value", 0.0}},
         11,
         true,
         {}},
        {"both range values beyond the limits",
         35,
         {{L"pv_range_units", std::int64_t{32}}, {L"upperRange_value", 900.0}, {L"lowerRange_value", -300.0}},
         13,
         true,
         {}},
        {"pressure digital units", 44, {{L"sensor1_digital_units", std::int64_t{7}}}, 12, true, {}},
        {"update period 0",
         103,
         {{L"compat_update_per_0", std::int64_t{0}}},
         8,
         false,
         std::pair<std::wstring, Value>{L"compat_update_per_0", std::int64_t{32000}}},
        {"join mode 7", 771, {{L"join_mode", std::int64_t{7}}}, 2, true, {}},
        {"burst percent of range and loop current",
         107,
         {{L"compat_burst_vars_4_0", std::int64_t{244}}, {L"compat_burst_vars_5_0", std::int64_t{245}}},
         0,
         false,
         {}},
        {"burst the primary and the quaternary variable codes",
         107,
         {{L"compat_burst_vars_0_0", std::int64_t{246}}, {L"compat_burst_vars_1_0", std::int64_t{249}}},
         0,
         false,
         {}},
        {"burst a code past the dynamic variables", 107, {{L"compat_burst_vars_0_0", std::int64_t{251}}}, 2, true, {}},
        {"burst a device variable the Wren has not", 107, {{L"compat_burst_vars_0_0", std::int64_t{17}}}, 2, true, {}},
        {"burst the join status", 108, {{L"compat_burst_cmd_0", std::int64_t{769}}}, 0, false, {}},
        {"burst a command that publishes nothing", 108, {{L"compat_burst_cmd_0", std::int64_t{13}}}, 2, true, {}},
        {"millivolt units of a resistance thermometer",
         44,
         {{L"sensor1_digital_units", std::int64_t{36}}},
         12,
         true,
         {}},
        {"millivolt range of a resistance thermometer",
         35,
         {{L"pv_range_units", std::int64_t{36}}, {L"upperRange_value", 50.0}, {L"lowerRange_value", 0.0}},
         18,
         true,
         {}},
        {"range in degF within the limits held in degC",
         35,
         {{L"pv_range_units", std::int64_t{33}}, {L"upperRange_value", 1562.0}, {L"lowerRange_value", -328.0}},
         0,
         false,
         {}},
        {"range in degF above the limits held in degC",
         35,
         {{L"pv_range_units", std::int64_t{33}}, {L"upperRange_value", 1600.0}, {L"lowerRange_value", 0.0}},
         11,
         true,
         {}},
        {"span below the minimum span",
         35,
         {{L"pv_range_units", std::int64_t{32}}, {L"upperRange_value", 100.0}, {L"lowerRange_value", 95.0}},
         14,
         false,
         {}},
        {"maximum update period below the update period",
         103,
         {{L"compat_update_per_0", std::int64_t{64000}}, {L"compat_max_update_per_0", std::int64_t{32000}}},
         8,
         false,
         std::pair<std::wstring, Value>{L"compat_max_update_per_0", std::int64_t{64000}}},
        // Alert units against the variable the alert watches; the sensor is a Pt 100.
        {"alert on the sensor in degF",
         149,
         {{L"alert_5_var_assign", std::int64_t{2}}, {L"alert_5_units", std::int64_t{33}}},
         0,
         false,
         {}},
        {"alert on the sensor in millivolts",
         149,
         {{L"alert_6_var_assign", std::int64_t{2}}, {L"alert_6_units", std::int64_t{36}}},
         67,
         true,
         {}},
        {"alert on the electronics temperature in ohms",
         149,
         {{L"alert_7_var_assign", std::int64_t{1}}, {L"alert_7_units", std::int64_t{37}}},
         67,
         true,
         {}},
        {"alert on the terminal temperature in kelvin",
         149,
         {{L"alert_8_var_assign", std::int64_t{3}}, {L"alert_8_units", std::int64_t{35}}},
         0,
         false,
         {}},
        {"alert on the supply voltage in degC",
         149,
         {{L"alert_5_var_assign", std::int64_t{0}}, {L"alert_5_units", std::int64_t{32}}},
         67,
         true,
         {}},
        // Trim units of the Pt 100: temperature or ohms.
        {"trim in ohms", 82, {{L"sensor_1_trim_units", std::int64_t{37}}}, 0, false, {}},
        {"trim in degR", 82, {{L"sensor_1_trim_units", std::int64_t{34}}}, 0, false, {}},
        {"trim in millivolts", 82, {{L"sensor_1_trim_units", std::int64_t{36}}}, 12, true, {}},
        {"trim not used with a sensor", 82, {{L"sensor_1_trim_units", std::int64_t{250}}}, 12, true, {}},
        {"a country code of two letters", 513, {{L"country_code", std::int64_t{0x4445}}}, 0, false, {}},
        {"a country code that is no letters", 513, {{L"country_code", std::int64_t{0x3132}}}, 2, true, {}},
    };
    const std::map<std::wstring, Value> state = DevSim::WrenDefaultState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const DevSim::WriteCheck check = DevSim::CheckWrite(c.command, c.command > 255, c.sent, state);
        EXPECT_EQ(check.responseCode, c.code);
        EXPECT_EQ(check.refused, c.refused);
        if (c.stored) {
            ASSERT_EQ(check.adjusted.count(c.stored->first), 1u);
            EXPECT_EQ(check.adjusted.at(c.stored->first), c.stored->second);
        } else {
            EXPECT_TRUE(check.adjusted.empty());
        }
    }
}

}  // namespace
