#pragma once
// WrenSensor: what the Wren does with its sensor configuration, the units it measures in and a
// device variable held at a simulated value.
//
// Command 155 (write sensor configuration) refuses a pair of type and connection the transmitter
// cannot measure: a connection that the type does not take answers
// "invalid_sensor_connection_code"; nothing is stored then (a type the enumeration does not name is
// refused before, WrenCodes.h). A new type brings its own sensor limits and minimum span, in the
// units of the primary variable; a type that cannot measure in those units (millivolts for a
// resistance thermometer) takes its own units instead (ohms, millivolts or degC), for the range
// too, whose values become the new limits, and the write answers the warning 8 "engineering units
// changed".
//
//   type                      connections      units
//   0 (ohms)                  2, 3, 4          ohms
//   1 to 17 (resistance)      2, 3, 4          temperature
//   18 to 122 (millivolt)     2, 3, 4          millivolts
//   123 to 128                2                millivolts
//   129 to 249 (thermocouple) 2                temperature
//   250 (no sensor)           250              any
//
// Commands 44 and 35 refuse units the sensor cannot measure in (12 and 18); command 44 converts
// the sensor limits, the minimum span and the range values (with their units) into the new units.
// A device whose units do not fit its sensor (set so from outside) reports a configuration error:
// device-specific status 2, bit 6, and the reason in the detailed invalid configuration (command
// 233, first byte, bit 0).
//
// Command 149 refuses alert units its variable cannot take (67): volts for the supply voltage,
// temperature units for the electronics and terminal temperatures, the units the sensor measures
// in for the sensor. Command 82 refuses trim units outside the sensor's list (12), the units the
// trim method offers for its type:
//
//   type                      trim units
//   0 (ohms)                  ohms
//   1 to 16                   temperature, ohms
//   128 (millivolts)          millivolts
//   250 (no sensor)           not used (250)
//   any other                 temperature, millivolts
//
// Command 79 (write device variable) with code 1 holds the variable at the value and status
// written; code 0 lets it report its measurement again. HoldSimulatedVariables puts the held
// values into the items the device reports, before a reply is encoded.
//
// Command 53 (write device variable units) sets the units of the electronics (1) or terminal (3)
// temperature (which units it takes, WrenCodes.h); a variable code the device does not have is
// refused as an invalid selection before (no command of that code). The variable then reports its
// value in the new units, converted (command 44 likewise for the sensor).
//
// Stateless; any thread (the simulator calls it under its lock).

#include "devsim/WrenRefusals.h"

namespace DevSim {

inline constexpr std::uint8_t kInvalidSensorTypeCode = 65;
inline constexpr std::uint8_t kInvalidSensorConnectionCode = 66;
inline constexpr std::uint8_t kEngineeringUnitsChanged = 8;
inline constexpr std::uint16_t kWriteDeviceVariableUnits = 53;
inline constexpr std::uint16_t kWritePrimaryVariableUnits = 44;
// The bit of device-specific status 2 that reports a configuration error.
inline constexpr std::uint8_t kConfigurationErrorBit = 0x40;
// The bit of "detailed_invalid_config1" that names sensor units that do not suit the sensor type.
inline constexpr std::uint8_t kSensorUnitsInvalidBit = 0x01;
inline constexpr std::uint8_t kInvalidAlertUnitsCode = 67;

// The check of command 155's values against the device's state before the write.
WriteCheck CheckSensorConfiguration(const std::map<std::wstring, Value>& sent,
                                    const std::map<std::wstring, Value>& state);

// The sensor limits and minimum span of the type the state holds, in the sensor's units when the
// type measures in them (else in the type's own): the state a device with that sensor reports.
// Nothing for a type without a known range.
void FitSensorLimits(std::map<std::wstring, Value>& state);

// Whether the sensor the state holds measures in the units (HART unit code).
bool SensorTakesUnits(const std::map<std::wstring, Value>& state, std::int64_t units);

// The bits a configuration the state holds adds to device-specific status 2: the configuration
// error when the units do not fit the sensor.
std::uint8_t ConfigurationStatusBits(const std::map<std::wstring, Value>& state);

// The bits the configuration the state holds adds to the reported item `item`: the configuration
// error of device-specific status 2 and its reason in "detailed_invalid_config1"; 0 for any
// other item.
std::uint8_t ReportedConfigurationBits(const std::wstring& item, const std::map<std::wstring, Value>& state);

// Whether an alert of device variable `variable` takes the units (command 149); a variable
// without units of its own is not judged here.
bool AlertVariableTakesUnits(const std::map<std::wstring, Value>& state, std::int64_t variable, std::int64_t units);

// Whether the sensor the state holds is trimmed in the units (command 82).
bool TrimTakesUnits(const std::map<std::wstring, Value>& state, std::int64_t units);

// After a write of command `number`: the units a command 53 or 44 wrote become those the
// variable reports with its status too; command 44 brings the sensor limits and the range values
// into the new units.
void FollowDeviceVariableUnits(std::uint16_t number, const std::map<std::wstring, Value>& sent,
                               std::map<std::wstring, Value>& state);

// Sets the reported value, quality, limit status and family status of each variable whose
// write-device-variable code is 1 from the values written with it; `measured` keeps what the
// variable reported before, so that code 0 gives it back.
void HoldSimulatedVariables(std::map<std::wstring, Value>& state, std::map<std::wstring, Value>& measured);

}  // namespace DevSim
