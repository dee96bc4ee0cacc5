#include "devsim/WrenDefaults.h"

#include <cstdint>
#include <limits>

namespace DevSim {

namespace {

constexpr std::int64_t kUnitsPerSecond = 32000;  // "Time_Value" counts 1/32 ms
constexpr std::int64_t kDegreesCelsius = 32;
constexpr std::int64_t kVolts = 58;
constexpr std::int64_t kTemperatureClass = 64;
constexpr std::int64_t kNotUsed = 250;

}  // namespace

std::map<std::wstring, Value> WrenDefaultState()
{
    using I = std::int64_t;
    std::map<std::wstring, Value> state = {
        // Identity (command 0).
        {L"expansion_code", I{254}},
        {L"device_type", I{0x5B1F}},
        {L"request_preambles", I{5}},
        {L"universal_revision", I{7}},
        {L"transmitter_revision", I{1}},
        {L"software_revision", I{1}},
        {L"hardware_revision", I{1}},
        {L"physical_signaling_code", I{4}},  // wireless
        {L"device_flags", I{0}},
        {L"device_id", I{0x1A2B3C}},
        {L"response_preambles", I{5}},
        {L"max_device_variables", I{3}},
        {L"config_change_counter", I{0}},
        {L"extended_fld_device_status", I{0}},
        {L"manufacturer_id", I{91}},
        {L"distributor_id", I{91}},
        {L"device_profile", I{129}},  // wireless process automation device
        // Device variables: 0 supply voltage, 1 electronics, 2 sensor, 3 terminal temperature.
        {L"loop_current", std::numeric_limits<double>::quiet_NaN()},  // no loop on a wireless device
        {L"percent_of_range", 21.5},
        {L"sensor1_digital_units", kDegreesCelsius},
        {L"sensor1_digital_value", 21.5},
        {L"sensor1_variable_code", I{2}},
        {L"sensor1_classification", kTemperatureClass},
        {L"sensor1PDQ", I{3}},  // good
        {L"sensor1LS", I{0}},   // not limited
        {L"cjc_digital_units", kDegreesCelsius},
        {L"cjc_digital_value", 22.25},
        {L"cjc_variable_code", I{3}},
        {L"cjc_classification", kTemperatureClass},
        {L"cjcPDQ", I{3}},
        {L"ambient_digital_units", kDegreesCelsius},
        {L"ambient_digital_value", 23.5},
        {L"ambient_variable_code", I{1}},
        {L"ambient_classification", kTemperatureClass},
        {L"ambientPDQ", I{3}},
        {L"battery_digital_units", kVolts},
        {L"battery_digital_value", 7.25},
        {L"battery_variable_code", I{0}},
        {L"battery_classification", I{0}},
        {L"batteryPDQ", I{3}},
        {L"time_stamp", I{0}},
        // Loop configuration, identification.
        {L"polling_address", I{0}},
        {L"loop_current_mode", I{0}},
        {L"message", std::wstring(L"WREN WIRELESS TEMPERATURE XMTR  ")},  // 32 characters
        {L"tag", std::wstring(L"WREN0001")},
        {L"descriptor", std::wstring(L"TEMPERATURE     ")},
        {L"date", std::wstring(L"6/1/2011")},
        {L"final_assembly_number", I{123456}},
        {L"longTag", std::wstring(L"Wren wireless temperature 0001")},
        // Sensor and device information.
        {L"sensor1_serial_number", I{654321}},
        {L"sensor1_limits_units", kDegreesCelsius},
        {L"sensor1_upper_sensor_limit", 850.0},
        {L"sensor1_lower_sensor_limit", -200.0},
        {L"sensor1_minimum_span", 10.0},
        {L"sensor1_damping", 0.0},
        {L"cjc_limits_units", kDegreesCelsius},
        {L"cjc_upper_sensor_limit", 85.0},
        {L"cjc_lower_sensor_limit", -40.0},
        {L"cjc_minimum_span", 1.0},
        {L"cjc_damping", 0.0},
        {L"ambient_limits_units", kDegreesCelsius},
        {L"ambient_upper_sensor_limit", 85.0},
        {L"ambient_lower_sensor_limit", -40.0},
        {L"ambient_minimum_span", 1.0},
        {L"ambient_damping", 0.0},
        {L"battery_limits_units", kVolts},
        {L"battery_upper_sensor_limit", 7.5},
        {L"battery_lower_sensor_limit", 0.0},
        {L"battery_minimum_span", 0.1},
        {L"battery_damping", 0.0},
        {L"pv_alarm_selection", kNotUsed},
        {L"pv_transfer_function", I{0}},  // linear
        {L"pv_range_units", kDegreesCelsius},
        {L"upperRange_value", 100.0},
        {L"lowerRange_value", 0.0},
        {L"pv_damping", 0.0},
        {L"write_protect", I{0}},
        {L"analog_channel_flags", I{0}},
        // Operations (commands 38 and 42 answer them; their values are never shown).
        {L"reset_configuration_changed_flag", I{0}},
        {L"device_reset", I{0}},
        // Additional status (command 48): all clear.
        {L"device_specific_status_0", I{0}},
        {L"device_specific_status_1", I{0}},
        {L"device_specific_status_2", I{0}},
        {L"device_specific_status_3", I{0}},
        {L"device_specific_status_4", I{0}},
        {L"device_specific_status_5", I{0}},
        {L"dev_operating_mode", I{0}},
        {L"standardized_status_0", I{0}},
        {L"standardized_status_1", I{0}},
        {L"standardized_status_2", I{0}},
        {L"standardized_status_3", I{0}},
        {L"analog_channel_saturated1", I{0}},
        {L"analog_channel_fixed1", I{0}},
        // Wireless network.
        {L"wireless_mode", I{4}},  // operational
        {L"join_status", I{0}},
        {L"neighbor_count", I{3}},
        {L"advertisements", I{12}},
        {L"join_attempts", I{1}},
        {L"join_retry_timer", I{0}},
        {L"network_search_timer", I{0}},
        {L"join_mode", I{2}},  // join on power-up
        {L"join_shed_time", I{3600 * kUnitsPerSecond}},
        {L"network_id", I{1229}},
        {L"join_key_1", I{0}},
        {L"join_key_2", I{0}},
        {L"join_key_3", I{0}},
        {L"join_key_4", I{0}},
        {L"max_burst_messages", I{3}},
    };

    // Burst messages: command, period and maximum period in seconds, the eight device variables.
    struct Burst {
        I mode;
        I command;
        I period;
        I maximumPeriod;
        I variables[8];
    };
    const Burst bursts[] = {
        {2, 9, 60, 3600, {2, 3, 1, 0, kNotUsed, kNotUsed, kNotUsed, kNotUsed}},
        {2, 48, 900, 3600, {kNotUsed, kNotUsed, kNotUsed, kNotUsed, kNotUsed, kNotUsed, kNotUsed, kNotUsed}},
        {0, 1, 60, 3600, {kNotUsed, kNotUsed, kNotUsed, kNotUsed, kNotUsed, kNotUsed, kNotUsed, kNotUsed}},
    };
    for (int n = 0; n < 3; ++n) {
        const std::wstring message = std::to_wstring(n);
        const Burst& burst = bursts[n];
        state[L"burst_message_" + message] = I{n};
        state[L"compat_burst_mode_" + message] = burst.mode;
        state[L"compat_burst_cmd_" + message] = burst.command;
        state[L"compat_update_per_" + message] = burst.period * kUnitsPerSecond;
        state[L"compat_max_update_per_" + message] = burst.maximumPeriod * kUnitsPerSecond;
        for (int slot = 0; slot < 8; ++slot) {
            state[L"compat_burst_vars_" + std::to_wstring(slot) + L"_" + message] = burst.variables[slot];
        }
        state[L"compat_burst_trig_mode_" + message] = I{0};  // continuous
        state[L"compat_burst_trig_class_" + message] = kTemperatureClass;
        state[L"compat_burst_trig_units_" + message] = kDegreesCelsius;
        state[n == 0 ? std::wstring(L"compat_trig_level_0") : L"compat_burst_trig_level_" + message] = 0.0;
    }
    return state;
}

}  // namespace DevSim
