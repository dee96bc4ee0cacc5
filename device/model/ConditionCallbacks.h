#pragma once
// The condition callbacks of the Wren DTM: the functions that the configuration's features name
// ("DTMWrenRev1.<function>") to decide whether a screen, list entry, menu entry or method page
// applies. Each looks only at values the DTM holds (the reader's cache), never at the device, and
// answers 1 for true, 0 for false. The feature argument is not used and may be null.
//
// An item counts only when its cached status has neither the warning nor the failure bit and its
// value is an integer (otherwise logged); an item that does not count is 0 in the tests. No
// exception leaves a callback: one that fails answers 0, logged. Any thread; no state.

#include "platform/com/WinTypes.h"

namespace DtmLib {
class FeatureDefinition;
class IReadWrite;
}  // namespace DtmLib

extern "C" {

// Gauges: the sensor type band (thermocouple: 129 and above but 250; below 129; 250, no sensor)
// and whether the device shows drilled values (status bit 0x80 on a wireless device).
WREN_EXPORT int IsGaugeOriginal(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsGaugeDrilled(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsGaugeNoTermTemp(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsGaugeNoTermTempDrilled(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsGaugeNoSensorNoTermTemp(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsGaugeNoSensorNoTermTempDrilled(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);

// Sensor types.
WREN_EXPORT int AllMappedVariables(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTypeThermocouple(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
// The complement of AllMappedVariables: true also when the type does not count.
WREN_EXPORT int MappedVariablesSecVarNotUsed(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTerminalTemperature(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsSensorTypeLessThan123(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTypeNotEqualToOhmsAndMV(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTypeOhms(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTypeMV(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTypeNotUsed(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
// A two-wire connection on a type below 128 (a type that does not count is 0).
WREN_EXPORT int IsRTD2WireOffsetPrint(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);

// Device state.
WREN_EXPORT int IsWired(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsWriteProtected(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsDeviceLockEnabled(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsMinBroadcastUpdatePeriod(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
// Any of the history status bits set; the statuses of these items are not looked at.
WREN_EXPORT int IsHistoryAvailable(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);

// Burst messages 0, 1, 2: enabled on the wireless data link (mode bit 0x02).
WREN_EXPORT int IsBurstCmdNum1Print(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsBurstCmdNum2Print(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsBurstCmdNum3Print(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
// The trigger modes that the command a burst message publishes allows.
WREN_EXPORT int IsTriggerModeContinuous(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTriggerModeNoChange(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTriggerModeOthers(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTriggerMode1Continuous(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTriggerMode1NoChange(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTriggerMode1Others(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTriggerMode2Continuous(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTriggerMode2NoChange(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsTriggerMode2Others(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);

// Process alerts 5 to 8 by the variable they watch (0 supply voltage, 1 electronics temperature,
// 3 and above 3 the sensor's).
WREN_EXPORT int IsSupplyVoltageAlert5(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsNotSupplyVoltageAlert5(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsNotSupplyVoltageNotElecTempAlert5(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsSensorAlert5(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsSupplyVoltageAlert6(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsNotSupplyVoltageAlert6(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsNotSupplyVoltageNotElecTempAlert6(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsSensorAlert6(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsSupplyVoltageAlert7(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsNotSupplyVoltageAlert7(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsNotSupplyVoltageNotElecTempAlert7(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsSensorAlert7(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsSupplyVoltageAlert8(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsNotSupplyVoltageAlert8(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsNotSupplyVoltageNotElecTempAlert8(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);
WREN_EXPORT int IsSensorAlert8(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature);

}  // extern "C"
