/*
 * Knows what each sensor type measures in and keeps units, limits, range values and readings in
 * step with it. CheckSensorConfiguration works out what must be stored along with a new sensor,
 * and FollowDeviceVariableUnits converts what the device holds when a write changes units.
 * HoldSimulatedVariables puts fixed values in place of readings and later gives the readings back
 * from a map the caller keeps. The code has no state of its own; it all lives in the maps passed
 * in.
 */
#include "devsim/WrenSensor.h"

#include "hartlib/HartUnits.h"

namespace DevSim {

namespace {

// Types are told apart by number: 0 measures in ohms, 1 to 17 in temperature units, 18 to 128 in
// millivolts, and higher ones in temperature units again, except 250, which means no sensor.
constexpr std::int64_t kOhmsType = 0;
constexpr std::int64_t kLastResistanceType = 17;
constexpr std::int64_t kFirstTwoWireOnlyType = 123;
constexpr std::int64_t kLastMillivoltType = 128;
constexpr std::int64_t kNoSensor = 250;

constexpr wchar_t kTypeItem[] = L"sensor_1_type";
constexpr wchar_t kConnectionItem[] = L"sensor_1_connection";
constexpr wchar_t kUnitsItem[] = L"sensor1_digital_units";
constexpr wchar_t kLimitsUnitsItem[] = L"sensor1_limits_units";
constexpr wchar_t kUpperLimitItem[] = L"sensor1_upper_sensor_limit";
constexpr wchar_t kLowerLimitItem[] = L"sensor1_lower_sensor_limit";
constexpr wchar_t kMinimumSpanItem[] = L"sensor1_minimum_span";
constexpr wchar_t kStatusItem[] = L"device_specific_status_2";
constexpr wchar_t kInvalidConfigurationItem[] = L"detailed_invalid_config1";
constexpr wchar_t kRangeUnitsItem[] = L"pv_range_units";
constexpr wchar_t kUpperRangeItem[] = L"upperRange_value";
constexpr wchar_t kLowerRangeItem[] = L"lowerRange_value";
constexpr std::int64_t kLastMinOhmTrimType = 16;

// Device variable codes (command 149's variable assignment).
constexpr std::int64_t kSupplyVoltageVariable = 0;
constexpr std::int64_t kElectronicsTemperatureVariable = 1;
constexpr std::int64_t kSensorVariable = 2;
constexpr std::int64_t kTerminalTemperatureVariable = 3;

// What a sensor type measures in, and its limits and minimum span in those units (degC for the
// temperature sensors).
struct SensorRange {
    std::int64_t type;
    int units;
    double lower;
    double upper;
    double span;
};

constexpr SensorRange kRanges[] = {
    {0, HartLib::kUnitOhm, 0.0, 2000.0, 10.0},       {1, HartLib::kUnitDegC, -200.0, 850.0, 10.0},
    {2, HartLib::kUnitDegC, -200.0, 850.0, 10.0},    {3, HartLib::kUnitDegC, -200.0, 850.0, 10.0},
    {4, HartLib::kUnitDegC, -200.0, 300.0, 10.0},    {5, HartLib::kUnitDegC, -200.0, 645.0, 10.0},
    {6, HartLib::kUnitDegC, -200.0, 645.0, 10.0},    {7, HartLib::kUnitDegC, -200.0, 645.0, 10.0},
    {8, HartLib::kUnitDegC, -200.0, 850.0, 10.0},    {9, HartLib::kUnitDegC, -70.0, 300.0, 10.0},
    {10, HartLib::kUnitDegC, -50.0, 250.0, 10.0},    {11, HartLib::kUnitDegC, -200.0, 1100.0, 10.0},
    {12, HartLib::kUnitDegC, -200.0, 1100.0, 10.0},  {13, HartLib::kUnitDegC, -50.0, 150.0, 10.0},
    {14, HartLib::kUnitDegC, -185.0, 200.0, 10.0},   {15, HartLib::kUnitDegC, -60.0, 250.0, 10.0},
    {16, HartLib::kUnitDegC, -50.0, 160.0, 10.0},    {128, HartLib::kUnitMillivolt, -10.0, 100.0, 1.0},
    {129, HartLib::kUnitDegC, 100.0, 1820.0, 10.0},  {130, HartLib::kUnitDegC, -50.0, 1000.0, 10.0},
    {131, HartLib::kUnitDegC, -180.0, 760.0, 10.0},  {132, HartLib::kUnitDegC, -180.0, 1372.0, 10.0},
    {133, HartLib::kUnitDegC, -200.0, 1300.0, 10.0}, {134, HartLib::kUnitDegC, 0.0, 1768.0, 10.0},
    {135, HartLib::kUnitDegC, 0.0, 1768.0, 10.0},    {136, HartLib::kUnitDegC, -250.0, 400.0, 10.0},
};

const SensorRange* RangeOf(std::int64_t type)
{
    // Types such as 17 and 250 have no row and give null, so a caller must test the result. Both
    // callers then leave the limits alone.
    for (const SensorRange& range : kRanges) {
        if (range.type == type) return &range;
    }
    return nullptr;
}

// The item names of one variable that can be held at a fixed value. The variable is held while the
// item named by code is 1; fixedValue and statusByte then supply what is reported, and the last
// four name the reported items that are overwritten and later restored.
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

// The units each variable of commands 53 and 44 carries, the units it reports with its status,
// and the values it reports in them.
struct VariableUnits {
    const wchar_t* units;
    // These units describe both values below, so they are what a conversion starts from.
    const wchar_t* reported;
    const wchar_t* values[2];
};

constexpr VariableUnits kVariableUnits[] = {
    {L"ambient_digital_units", L"ambientDrilled_units", {L"ambient_digital_value", L"ambientDrilled_value"}},
    {L"cjc_digital_units", L"cjcDrilled_units", {L"cjc_digital_value", L"cjcDrilled_value"}},
    {kUnitsItem, L"sensor1Drilled_units", {L"sensor1_digital_value", L"sensor1Drilled_value"}},
};

// The range values and their units after they are taken into `units`; a range whose units do not
// convert stays as it is.
void ConvertRange(std::map<std::wstring, Value>& state, int units)
{
    const int held = static_cast<int>(IntegerOf(state, kRangeUnitsItem));
    // Both values are converted before either is stored. If one does not convert, the range and
    // its units stay untouched rather than half changed. A range of 0 to 100 degC becomes 32 to
    // 212 degF.
    std::map<std::wstring, Value> converted;
    for (const wchar_t* item : {kUpperRangeItem, kLowerRangeItem}) {
        const auto value = state.find(item);
        if (value == state.end()) continue;
        const auto into = HartLib::ConvertUnit(AsReal(value->second), held, units);
        if (!into) return;
        converted[item] = *into;
    }
    for (auto& [item, value] : converted) state[item] = std::move(value);
    state[kRangeUnitsItem] = Value(std::int64_t{units});
}

bool TakesConnection(std::int64_t type, std::int64_t connection)
{
    // This test must come first: 250 also lies above the first type that takes two wires only and
    // would otherwise ask for connection 2.
    if (type == kNoSensor) return connection == kNoSensor;
    if (type >= kFirstTwoWireOnlyType) return connection == 2;
    return connection == 2 || connection == 3 || connection == 4;
}

bool TypeTakesUnits(std::int64_t type, std::int64_t units)
{
    // With no sensor there is nothing for the units to contradict. The test stands ahead of the
    // number ranges, where 250 would count as a temperature type.
    if (type == kNoSensor) return true;
    if (type == kOhmsType) return units == HartLib::kUnitOhm;
    if (type <= kLastResistanceType || type > kLastMillivoltType) {
        return HartLib::IsTemperatureUnit(static_cast<int>(units));
    }
    return units == HartLib::kUnitMillivolt;
}

// The units a type measures in when the present ones do not fit it.
int OwnUnits(std::int64_t type)
{
    // The answer has to be one that TypeTakesUnits accepts for the same type, because
    // CheckSensorConfiguration stores it without asking again.
    if (type == kOhmsType) return HartLib::kUnitOhm;
    if (type > kLastResistanceType && type <= kLastMillivoltType) return HartLib::kUnitMillivolt;
    return HartLib::kUnitDegC;
}

// The sensor limits, the minimum span and their units after `from`'s values are taken into `units`.
void ConvertLimits(const std::map<std::wstring, Value>& from, int units, std::map<std::wstring, Value>& into)
{
    // The old units are read once, before anything is written: FollowDeviceVariableUnits passes
    // the same map as source and target, and the last step here replaces these units.
    const int held = static_cast<int>(IntegerOf(from, kLimitsUnitsItem));
    for (const wchar_t* item : {kUpperLimitItem, kLowerLimitItem}) {
        const auto value = from.find(item);
        if (value == from.end()) continue;
        if (const auto converted = HartLib::ConvertUnit(AsReal(value->second), held, units)) into[item] = *converted;
    }
    if (const auto span = from.find(kMinimumSpanItem); span != from.end()) {
        // The span is converted as a width, without the offset of the scale: where a limit of 850
        // degC becomes 1562 degF, a span of 10 degC becomes 18 degF.
        if (const auto converted = HartLib::ConvertSpan(AsReal(span->second), held, units)) {
            into[kMinimumSpanItem] = *converted;
        }
    }
    into[kLimitsUnitsItem] = Value(std::int64_t{units});
}

}  // namespace

WriteCheck CheckSensorConfiguration(const std::map<std::wstring, Value>& sent,
                                    const std::map<std::wstring, Value>& state)
{
    WriteCheck check;
    const std::int64_t type = IntegerOf(sent, kTypeItem);
    if (!TakesConnection(type, IntegerOf(sent, kConnectionItem))) {
        check.responseCode = kInvalidSensorConnectionCode;
        check.refused = true;
        return check;
    }
    const SensorRange* range = RangeOf(type);
    // The connection is checked even when the type stays the same, but limits are worked out only
    // for a type that differs from the held one and has a row in the table.
    if (type == IntegerOf(state, kTypeItem) || range == nullptr) return check;
    // A new sensor: its limits, in the units it keeps or in its own.
    std::int64_t units = IntegerOf(state, kUnitsItem);
    // Units that fit the new type are kept: going from type 1 to type 4 in degF leaves the code at
    // 0 and lists limits of -328 and 572 degF. Going from type 1 in degC to type 128 changes the
    // units to millivolts and answers with the warning code.
    const bool ownUnits = !TypeTakesUnits(type, units);
    if (ownUnits) {
        units = OwnUnits(type);
        check.responseCode = kEngineeringUnitsChanged;
        // The digital, reported and range units change together, so that no item is left in units
        // the new sensor cannot measure in.
        for (const wchar_t* item : {kUnitsItem, L"sensor1Drilled_units", L"pv_range_units"}) {
            check.adjusted[item] = Value(units);
        }
    }
    const std::map<std::wstring, Value> limits = {{kUpperLimitItem, Value(range->upper)},
                                                  {kLowerLimitItem, Value(range->lower)},
                                                  {kMinimumSpanItem, Value(range->span)},
                                                  {kLimitsUnitsItem, Value(std::int64_t{range->units})}};
    ConvertLimits(limits, static_cast<int>(units), check.adjusted);
    if (ownUnits) {
        // The old range values belong to units the new type does not take, so the range is set to
        // the full sensor limits, for type 128 from -10 to 100 mV. This must follow ConvertLimits,
        // which fills in the limits copied here.
        check.adjusted[L"upperRange_value"] = check.adjusted[kUpperLimitItem];
        check.adjusted[L"lowerRange_value"] = check.adjusted[kLowerLimitItem];
    }
    return check;
}

// Rebuilds the limits, the minimum span and their units from the table, whatever the state held
// for them. The digital units and the range values are not touched.
void FitSensorLimits(std::map<std::wstring, Value>& state)
{
    const std::int64_t type = IntegerOf(state, kTypeItem);
    const SensorRange* range = RangeOf(type);
    if (range == nullptr) return;
    const std::int64_t units = IntegerOf(state, kUnitsItem);
    const std::map<std::wstring, Value> limits = {{kUpperLimitItem, Value(range->upper)},
                                                  {kLowerLimitItem, Value(range->lower)},
                                                  {kMinimumSpanItem, Value(range->span)},
                                                  {kLimitsUnitsItem, Value(std::int64_t{range->units})}};
    // If the digital units do not fit the type, the limits stay in the table's units instead of
    // being converted.
    ConvertLimits(limits, static_cast<int>(TypeTakesUnits(type, units) ? units : range->units), state);
}

bool SensorTakesUnits(const std::map<std::wstring, Value>& state, std::int64_t units)
{
    // The type is the one in the given state, so the answer changes once a new sensor is stored
    // there.
    return TypeTakesUnits(IntegerOf(state, kTypeItem), units);
}

std::uint8_t ConfigurationStatusBits(const std::map<std::wstring, Value>& state)
{
    return ReportedConfigurationBits(kStatusItem, state);
}

std::uint8_t ReportedConfigurationBits(const std::wstring& item, const std::map<std::wstring, Value>& state)
{
    // One condition, digital units that do not fit the sensor type, is reported in two items, each
    // with its own bit. It is worked out from the state on each call, so the bits go away as soon
    // as the units fit. Other items get 0.
    const bool unitsFit = SensorTakesUnits(state, IntegerOf(state, kUnitsItem));
    if (item == kStatusItem) return unitsFit ? 0 : kConfigurationErrorBit;
    if (item == kInvalidConfigurationItem) return unitsFit ? 0 : kSensorUnitsInvalidBit;
    return 0;
}

bool AlertVariableTakesUnits(const std::map<std::wstring, Value>& state, std::int64_t variable, std::int64_t units)
{
    switch (variable) {
    case kSupplyVoltageVariable: return units == HartLib::kUnitVolt;
    case kElectronicsTemperatureVariable:
    case kTerminalTemperatureVariable: return HartLib::IsTemperatureUnit(static_cast<int>(units));
    // With no sensor SensorTakesUnits accepts any units, so "not used" has to be ruled out
    // separately.
    case kSensorVariable: return units != HartLib::kUnitNotUsed && SensorTakesUnits(state, units);
    default: return true;
    }
}

bool TrimTakesUnits(const std::map<std::wstring, Value>& state, std::int64_t units)
{
    const std::int64_t type = IntegerOf(state, kTypeItem);
    const bool temperature = HartLib::IsTemperatureUnit(static_cast<int>(units));
    // The single types 0, 128 and 250 are settled first, because the number ranges below would
    // take them in. A temperature sensor can be trimmed in temperature units or in its electrical
    // signal: ohms up to type 16, millivolts above it.
    if (type == kOhmsType) return units == HartLib::kUnitOhm;
    if (type == kLastMillivoltType) return units == HartLib::kUnitMillivolt;
    if (type == kNoSensor) return units == HartLib::kUnitNotUsed;
    if (type <= kLastMinOhmTrimType) return temperature || units == HartLib::kUnitOhm;
    return temperature || units == HartLib::kUnitMillivolt;
}

void FollowDeviceVariableUnits(std::uint16_t number, const std::map<std::wstring, Value>& sent,
                               std::map<std::wstring, Value>& state)
{
    if (number != kWriteDeviceVariableUnits && number != kWritePrimaryVariableUnits) return;
    for (const VariableUnits& variable : kVariableUnits) {
        const auto units = sent.find(variable.units);
        if (units == sent.end()) continue;
        // The same measurement, reported in the new units (a value that does not convert stays).
        const int from = static_cast<int>(IntegerOf(state, variable.reported));
        for (const wchar_t* item : variable.values) {
            const auto value = state.find(item);
            if (value == state.end()) continue;
            const auto converted =
                HartLib::ConvertUnit(AsReal(value->second), from, static_cast<int>(AsInteger(units->second)));
            if (converted) value->second = *converted;
        }
        // Written after both values are converted, since it holds the units they start from.
        // Sending the same units again then converts from those units into themselves.
        state[variable.reported] = units->second;
    }
    const auto primary = sent.find(kUnitsItem);
    // Only the primary variable command takes the limits and the range along; the other one
    // changes readings and their units alone.
    if (number == kWritePrimaryVariableUnits && primary != sent.end()) {
        ConvertLimits(state, static_cast<int>(AsInteger(primary->second)), state);
        ConvertRange(state, static_cast<int>(AsInteger(primary->second)));
    }
}

void HoldSimulatedVariables(std::map<std::wstring, Value>& state, std::map<std::wstring, Value>& measured)
{
    for (const HeldVariable& held : kHeld) {
        const bool simulating = IntegerOf(state, held.code) == 1;
        // A saved value in the map is the only sign that a hold is in progress, so the caller must
        // pass the same map each time and keep it between calls.
        const bool wasHeld = measured.count(held.value) != 0;
        if (simulating) {
            // The reading is saved only when the hold begins. On later calls the state already
            // contains the fixed value, and saving again would lose the real reading.
            if (!wasHeld) {
                for (const wchar_t* item : {held.value, held.quality, held.limitStatus, held.familyStatus})
                    measured[item] = state[item];
            }
            const std::int64_t status = IntegerOf(state, held.statusByte);
            // Copied on each call, so a new fixed value or status written during the hold shows at
            // the next one. The status byte is split into bits 7 and 6 for quality, 5 and 4 for
            // limit and the low four for family: 0x95 gives 2, 1 and 5.
            state[held.value] = state[held.fixedValue];
            state[held.quality] = Value(std::int64_t{(status >> 6) & 0x03});
            state[held.limitStatus] = Value(std::int64_t{(status >> 4) & 0x03});
            state[held.familyStatus] = Value(std::int64_t{status & 0x0F});
        } else if (wasHeld) {
            // Gives the saved items back and erases them, which also marks the hold as ended. The
            // family status is set after this loop, as the restored one would otherwise replace
            // it.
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
