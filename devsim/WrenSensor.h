#pragma once
// WrenSensor: what the Wren does with its sensor configuration and with a device variable held
// at a simulated value.
//
// Command 155 (write sensor configuration) refuses a pair of type and connection the transmitter
// cannot measure: an unknown type code answers "invalid_sensor_type_code", a connection that the
// type does not take "invalid_sensor_connection_code"; nothing is stored then.
//
//   type                      connections
//   0 to 16 (resistance)      2, 3, 4 (types below 123 take any number of wires)
//   18 to 122 (millivolt)     2, 3, 4
//   123 to 143                2
//   250 (no sensor)           250
//
// Command 79 (write device variable) with code 1 holds the variable at the value and status
// written; code 0 lets it report its measurement again. HoldSimulatedVariables puts the held
// values into the items the device reports, before a reply is encoded.
//
// Command 53 (write device variable units) sets the units of the electronics (1) or terminal (3)
// temperature: a unit that is no temperature unit (degC, degF, degR, Kelvin) answers
// "invalid_units"; a variable code the device does not have is refused as an invalid selection
// before (no command of that code). The variable then reports its value in the new units.
//
// Stateless; any thread (the simulator calls it under its lock).

#include "devsim/WrenRefusals.h"

namespace DevSim {

inline constexpr std::uint8_t kInvalidSensorTypeCode = 65;
inline constexpr std::uint8_t kInvalidSensorConnectionCode = 66;
inline constexpr std::uint8_t kInvalidVariableUnits = 12;
inline constexpr std::uint16_t kWriteDeviceVariableUnits = 53;

// The check of command 155's values.
WriteCheck CheckSensorConfiguration(const std::map<std::wstring, Value>& sent);

// The check of command 53's units.
WriteCheck CheckDeviceVariableUnits(const std::map<std::wstring, Value>& sent);

// After a write of command `number`: the units a command 53 wrote become those the variable
// reports with its status too.
void FollowDeviceVariableUnits(std::uint16_t number, const std::map<std::wstring, Value>& sent,
                               std::map<std::wstring, Value>& state);

// Sets the reported value, quality, limit status and family status of each variable whose
// write-device-variable code is 1 from the values written with it; `measured` keeps what the
// variable reported before, so that code 0 gives it back.
void HoldSimulatedVariables(std::map<std::wstring, Value>& state, std::map<std::wstring, Value>& measured);

}  // namespace DevSim
