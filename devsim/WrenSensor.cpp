#include "devsim/WrenSensor.h"

namespace DevSim {

namespace {

constexpr std::int64_t kLastResistanceType = 16;
constexpr std::int64_t kFirstMillivoltType = 18;
constexpr std::int64_t kFirstTwoWireOnlyType = 123;
constexpr std::int64_t kLastType = 143;
constexpr std::int64_t kNoSensor = 250;

struct HeldVariable {
    const wchar_t* code;
    const wchar_t* fixedValue;
    const wchar_t* statusByte;
    const wchar_t* value;
    const wchar_t* quality;
    const wchar_t* limitStatus;
    const wchar_t* familyStatus;
};

constexpr HeldVariable kHeld[] = {
    {L"sensor_write_dev_var_code", L"sensor1_digital_value", L"sensor1PDQ_LS_DFS", L"sensor1Drilled_value",
     L"sensor1DrilledPDQ", L"sensor1DrilledLS", L"sensor1DrilledStatus"},
    {L"ambient_write_dev_var_code", L"ambient_digital_value", L"ambientPDQ_LS_DFS", L"ambientDrilled_value",
     L"ambientDrilledPDQ", L"ambientDrilledLS", L"ambientDrilledStatus"},
    {L"battery_voltage_write_dev_var_code", L"battery_digital_value", L"batteryPDQ_LS_DFS", L"batteryDrilled_value",
     L"batteryDrilledPDQ", L"batteryDrilledLS", L"batteryDrilledStatus"},
};

// The units each variable of command 53 carries, and the units it reports with its status.
struct VariableUnits {
    const wchar_t* units;
    const wchar_t* reported;
};

constexpr VariableUnits kVariableUnits[] = {
    {L"ambient_digital_units", L"ambientDrilled_units"},
    {L"cjc_digital_units", L"cjcDrilled_units"},
};

// The temperature units: degC (32) to Kelvin (35).
constexpr std::int64_t kFirstTemperatureUnit = 32, kLastTemperatureUnit = 35;

bool KnownType(std::int64_t type)
{
    return (type >= 0 && type <= kLastResistanceType) || (type >= kFirstMillivoltType && type <= kLastType) ||
           type == kNoSensor;
}

bool TakesConnection(std::int64_t type, std::int64_t connection)
{
    if (type == kNoSensor) return connection == kNoSensor;
    if (type >= kFirstTwoWireOnlyType) return connection == 2;
    return connection == 2 || connection == 3 || connection == 4;
}

std::int64_t IntegerOf(const std::map<std::wstring, Value>& values, const wchar_t* item)
{
    const auto found = values.find(item);
    return found == values.end() ? 0 : AsInteger(found->second);
}

}  // namespace

WriteCheck CheckSensorConfiguration(const std::map<std::wstring, Value>& sent)
{
    WriteCheck check;
    const std::int64_t type = IntegerOf(sent, L"sensor_1_type");
    const std::int64_t connection = IntegerOf(sent, L"sensor_1_connection");
    if (!KnownType(type)) {
        check.responseCode = kInvalidSensorTypeCode;
        check.refused = true;
    } else if (!TakesConnection(type, connection)) {
        check.responseCode = kInvalidSensorConnectionCode;
        check.refused = true;
    }
    return check;
}

WriteCheck CheckDeviceVariableUnits(const std::map<std::wstring, Value>& sent)
{
    WriteCheck check;
    for (const VariableUnits& variable : kVariableUnits) {
        const auto units = sent.find(variable.units);
        if (units == sent.end()) continue;
        const std::int64_t code = AsInteger(units->second);
        if (code < kFirstTemperatureUnit || code > kLastTemperatureUnit) {
            check.responseCode = kInvalidVariableUnits;
            check.refused = true;
        }
    }
    return check;
}

void FollowDeviceVariableUnits(std::uint16_t number, const std::map<std::wstring, Value>& sent,
                               std::map<std::wstring, Value>& state)
{
    if (number != kWriteDeviceVariableUnits) return;
    for (const VariableUnits& variable : kVariableUnits) {
        const auto units = sent.find(variable.units);
        if (units != sent.end()) state[variable.reported] = units->second;
    }
}

void HoldSimulatedVariables(std::map<std::wstring, Value>& state, std::map<std::wstring, Value>& measured)
{
    for (const HeldVariable& held : kHeld) {
        const bool simulating = IntegerOf(state, held.code) == 1;
        const bool wasHeld = measured.count(held.value) != 0;
        if (simulating) {
            if (!wasHeld) {
                for (const wchar_t* item : {held.value, held.quality, held.limitStatus, held.familyStatus})
                    measured[item] = state[item];
            }
            const std::int64_t status = IntegerOf(state, held.statusByte);
            state[held.value] = state[held.fixedValue];
            state[held.quality] = Value(std::int64_t{(status >> 6) & 0x03});
            state[held.limitStatus] = Value(std::int64_t{(status >> 4) & 0x03});
            state[held.familyStatus] = Value(std::int64_t{status & 0x0F});
        } else if (wasHeld) {
            for (const wchar_t* item : {held.value, held.quality, held.limitStatus, held.familyStatus}) {
                state[item] = measured[item];
                measured.erase(item);
            }
            // The status written back on the end of the simulation holds the family status.
            state[held.familyStatus] = Value(std::int64_t{IntegerOf(state, held.statusByte) & 0x0F});
        }
    }
}

}  // namespace DevSim
