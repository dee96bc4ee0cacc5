#pragma once
// The three device variables a simulation can fix to a value and status, with the data items of
// each: the supply voltage (method 142), the sensor (144) and the electronics temperature (145).
// A page finds its variable by its process item, the wizard by its method identifier.
//
// Any thread (constant data).

#include "DtmLib/data/ItemCollections.h"

#include <string>

struct SimulatedVariable {
    int methodId;
    const wchar_t* methodType;  // "SimulateMethodType"
    const wchar_t* value;       // as the device reports it
    const wchar_t* status;      // device family status
    const wchar_t* limitStatus;
    const wchar_t* quality;  // process data quality
    const wchar_t* units;
    const wchar_t* entered;     // the fixed value the engineer entered
    const wchar_t* code;        // write-device-variable code: 1 fixed, 0 normal
    const wchar_t* fixedValue;  // the fixed value written
    const wchar_t* statusByte;  // the status written
    const wchar_t* resultText;
    const wchar_t* nanResultText;
    const wchar_t* label;  // text key of the variable's name
};

// Null when no variable has that method identifier or item.
const SimulatedVariable* SimulatedVariableOfMethod(int methodId);
const SimulatedVariable* SimulatedVariableOfMethodType(const std::wstring& methodType);
// The variable whose code, quality, limit status or entered value the item is.
const SimulatedVariable* SimulatedVariableOfItem(const std::wstring& item);
bool IsQualityItem(const std::wstring& item);

// The status byte written with the fixed value: quality and limit status above the device
// family status, nothing masked.
int SimulationStatusByte(int quality, int limitStatus, int deviceFamilyStatus);

// What ends the simulation of the variable: the write-device-variable code 0 (normal) and, so that
// the device can compose its command, a status byte: the one the variable had before the method
// (its quality, limit status and device family status), or when only the device family status is
// known, that alone.
// With the fixed value given (the one the method wrote), the command carries it too, so that the
// device's command is composed without reading the variable first (a read the device may refuse).
DtmLib::ItemValueCollection SimulationEndValues(const SimulatedVariable& variable, int statusByte,
                                                const VARIANT* fixedValue = nullptr);

// The method values of the simulation.
inline constexpr wchar_t kSimulateStatus[] = L"SimulateStatus";
inline constexpr wchar_t kSimulateMethodType[] = L"SimulateMethodType";
inline constexpr wchar_t kDeviceFamilyStatus[] = L"_deviceFamilyStatus";
inline constexpr wchar_t kDataQuality[] = L"_dataQuality";
inline constexpr wchar_t kLimitStatus[] = L"_limitStatus";
inline constexpr wchar_t kAbortSimulationPage[] = L"AbortOriginalOutputVoltage";
// 1 from the device's acceptance of a simulated value until the device accepted its end.
inline constexpr wchar_t kSimulationApplied[] = L"_simulationApplied";
// The fixed value the device last took (VT_R4).
inline constexpr wchar_t kSimulatedValueWritten[] = L"_simulatedValueWritten";
// 1 while the fast update interval the method wrote ("time_interval_setup") is on.
inline constexpr wchar_t kFastUpdateOn[] = L"_fastUpdateOn";
// The words of the device's refusal of the last attempt to apply a simulation (text); empty once a
// simulated value was taken.
inline constexpr wchar_t kSimulationRefusal[] = L"_simulationRefusal";
