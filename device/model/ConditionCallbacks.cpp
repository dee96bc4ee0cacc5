/*
 * Answers yes-or-no questions about the device from item values in the caller's cache, as 1 or 0.
 * An exported condition picks a helper, an item and a test; the helper runs a lambda through
 * Evaluate, which checks the reader, wraps it in a CacheReader and catches what the test throws.
 * The CacheReader turns an item into a Reading whose value is 0 when the item is not usable. Some
 * tests demand a usable Reading, others let that 0 stand as an ordinary value, and the difference
 * decides the answer for missing data. Nothing is kept between calls, and the FeatureDefinition
 * pointer has no effect on an answer.
 */
#include "device/model/ConditionCallbacks.h"

#include "device/model/ItemValues.h"

#include "DtmLib/data/IReadWrite.h"
#include "DtmLib/logging/DtmLogger.h"

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <string>

namespace {

// An item as a condition sees it: its value counts only when usable, and is 0 otherwise.
struct Reading {
    bool usable = false;
    std::int32_t value = 0;
};

// Reads items from the caller's cache for one condition.
class CacheReader {
public:
    CacheReader(DtmLib::IReadWrite& reader, const char* condition) : m_reader(reader), m_condition(condition) {}

    Reading operator()(const wchar_t* name) const
    {
        // The return value of the read is dropped: the status stored in the result decides whether
        // the value counts.
        DtmLib::ItemValueResult result;
        (void)m_reader.ReadDataFromCache(std::wstring(name), result);
        constexpr std::uint32_t kNotUsable = DtmLib::StatusCode::kFailureBit | DtmLib::StatusCode::kWarningBit;
        // A warning rules a value out just as a failure does. The empty braces give the defaults,
        // usable false and value 0.
        if ((result.GetStatus().GetCode() & kNotUsable) != 0) return {};
        // A result with a good status can still hold no integer; it then becomes an unusable
        // Reading too.
        const std::optional<std::int32_t> value = IntegerValue(result, m_condition);
        return value ? Reading{true, *value} : Reading{};
    }

    // For a condition that reads a whole collection at once and so bypasses the call operator, as
    // IsHistoryAvailable does.
    DtmLib::IReadWrite& Reader() const { return m_reader; }
    const char* Condition() const { return m_condition; }

private:
    DtmLib::IReadWrite& m_reader;
    const char* m_condition;
};

// Runs a test over the caller's cache: 1 for true, 0 for false or when the test fails (logged).
template <class Test>
int Evaluate(const char* condition, DtmLib::IReadWrite* reader, Test test)
{
    // Tested before the CacheReader is built, since that dereferences the pointer.
    if (reader == nullptr) {
        DTM_LOG_ERROR(std::string(condition) + " called without a reader");
        return 0;
    }
    try {
        // The temporary CacheReader lives until the test returns, so a test may use it freely but
        // must not keep it.
        return test(CacheReader(*reader, condition)) ? 1 : 0;
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string(condition) + " failed: " + error.what());
    } catch (...) {
        DTM_LOG_ERROR(std::string(condition) + " failed");
    }
    // Reached after either handler. A failure thus looks like a false condition, also for a
    // condition and its opposite, which can both be 0 at once.
    return 0;
}

// An unusable reading matches no code, not even 0. A caller that negates the answer must therefore
// check usable first, or missing data would turn into true.
bool IsOneOf(const Reading& reading, std::initializer_list<std::int32_t> codes)
{
    return reading.usable && std::find(codes.begin(), codes.end(), reading.value) != codes.end();
}

// Sensor types (sensor_1_type) and the drilled display.
constexpr wchar_t kSensorType[] = L"sensor_1_type";
constexpr std::int32_t kFirstThermocouple = 129;
constexpr std::int32_t kNoSensor = 250;
constexpr std::int32_t kWirelessSignaling = 4;
constexpr std::int32_t kDrilledBit = 0x80;
constexpr std::int32_t kTwoWireConnection = 2;

// Code 250 lies inside the open range from 129 up and has to be cut out: 128 gives false, 129
// true, 250 false, 251 true.
bool IsThermocouple(std::int32_t type) { return type >= kFirstThermocouple && type != kNoSensor; }

enum class TypeBand { Thermocouple, Other, NoSensor };

// Puts a code into exactly one band. 250 is picked out first because IsThermocouple rejects it and
// it would otherwise land in Other. Examples: 0 and 128 give Other, 129 gives Thermocouple, 250
// gives NoSensor.
TypeBand BandOf(std::int32_t type)
{
    if (type == kNoSensor) return TypeBand::NoSensor;
    return IsThermocouple(type) ? TypeBand::Thermocouple : TypeBand::Other;
}

// The gauge of a band, drilled or not: reads the type, the drilled status and the signaling code,
// in this order.
int Gauge(const char* condition, DtmLib::IReadWrite* reader, TypeBand band, bool drilled)
{
    return Evaluate(condition, reader, [&](const CacheReader& read) {
        // The usable flag is not asked for here: an unreadable type counts as 0 and falls into the
        // band Other, so a gauge is still chosen.
        const Reading type = read(kSensorType);
        const Reading status = read(L"device_specific_status_2_drilled_static");
        const Reading signaling = read(L"physical_signaling_code");
        // Both halves are needed: status 0x80 with signaling code 4 is drilled, status 0x80 with
        // another code is not. An unusable status or signaling code counts as 0 and makes the
        // gauge undrilled.
        const bool isDrilled = (status.value & kDrilledBit) != 0 && signaling.value == kWirelessSignaling;
        // Three bands times two drilled states match the six gauge exports, so for the same cached
        // values exactly one of them is true, unless the evaluation fails.
        return BandOf(type.value) == band && isDrilled == drilled;
    });
}

// Applies the test to the sensor type only if that is usable. Without this check a missing type
// would reach the test as 0 and pass ranges such as "at most 16".
template <class Test>
int OnSensorType(const char* condition, DtmLib::IReadWrite* reader, Test test)
{
    return Evaluate(condition, reader, [&](const CacheReader& read) {
        const Reading type = read(kSensorType);
        return type.usable && test(type.value);
    });
}

// The same rule as OnSensorType for an item of the caller's choice: an unusable item gives 0
// whatever the test says, which matters for tests such as "not equal to 4" that the default 0
// would pass.
template <class Test>
int OnItem(const char* condition, DtmLib::IReadWrite* reader, const wchar_t* item, Test test)
{
    return Evaluate(condition, reader, [&](const CacheReader& read) {
        const Reading reading = read(item);
        return reading.usable && test(reading.value);
    });
}

// Burst messages: the mode of each message is read on every call.
constexpr std::int32_t kBurstOnWirelessBit = 0x02;
constexpr const wchar_t* kBurstModes[] = {L"compat_burst_mode_0", L"compat_burst_mode_1", L"compat_burst_mode_2"};

// The message index counts from 0 and must be below the size of kBurstModes; it is not checked,
// and the exports pass 0, 1 and 2.
int BurstMessagePrinted(const char* condition, DtmLib::IReadWrite* reader, std::size_t message)
{
    return Evaluate(condition, reader, [&](const CacheReader& read) {
        Reading modes[std::size(kBurstModes)];
        for (std::size_t index = 0; index < std::size(kBurstModes); ++index) modes[index] = read(kBurstModes[index]);
        // No usable check is needed, since the 0 of an unusable mode has no bit set. Mode 3
        // contains 0x02 and gives true, mode 1 does not.
        return (modes[message].value & kBurstOnWirelessBit) != 0;
    });
}

// Trigger modes by the HART command that a burst message publishes.
enum class TriggerMode { Continuous, NoChange, Others };

// The code lists overlap, so the modes do not exclude each other: command 178 is in all three, 48
// in Continuous and NoChange, 9 in Continuous and Others, 90 in Continuous alone. A command
// outside the lists, or an unusable one, gives 0 for every mode.
int Trigger(const char* condition, DtmLib::IReadWrite* reader, const wchar_t* commandItem, TriggerMode mode)
{
    return Evaluate(condition, reader, [&](const CacheReader& read) {
        const Reading command = read(commandItem);
        switch (mode) {
        case TriggerMode::Continuous: return IsOneOf(command, {1, 2, 3, 9, 33, 90, 93, 769, 778, 48, 178});
        case TriggerMode::NoChange: return IsOneOf(command, {48, 178});
        case TriggerMode::Others: return IsOneOf(command, {1, 2, 3, 9, 33, 178});
        }
        return false;
    });
}

// Process alerts by their variable (alert_N_var_assign).
enum class AlertVariable { SupplyVoltage, NotSupplyVoltage, NotSupplyVoltageNotElecTemp, Sensor };

// The kinds overlap except for SupplyVoltage. Variable 0 meets SupplyVoltage alone, 1 meets
// NotSupplyVoltage alone, 3 meets both "not" kinds, and 2 meets these and Sensor.
int ProcessAlert(const char* condition, DtmLib::IReadWrite* reader, const wchar_t* assignItem, AlertVariable kind)
{
    return Evaluate(condition, reader, [&](const CacheReader& read) {
        const Reading variable = read(assignItem);
        // Must come before the switch: an unusable reading has value 0 and would pass as supply
        // voltage, and the negated IsOneOf tests would turn it into true.
        if (!variable.usable) return false;
        switch (kind) {
        case AlertVariable::SupplyVoltage: return variable.value == 0;
        case AlertVariable::NotSupplyVoltage: return variable.value != 0;
        case AlertVariable::NotSupplyVoltageNotElecTemp: return !IsOneOf(variable, {0, 1});
        case AlertVariable::Sensor: return !IsOneOf(variable, {0, 1, 3});
        }
        return false;
    });
}

// The history status items and the bits that tell a recorded event.
constexpr StatusBits kHistoryBits[] = {
    {L"device_specific_status_0_h_static", 0x0C}, {L"device_specific_status_1_h_static", 0x82},
    {L"device_specific_status_2_h_static", 0x40}, {L"device_specific_status_3_h_static", 0xAE},
    {L"device_specific_status_5_h_static", 0xF0}, {L"extended_fld_device_status_h_static", 0x04},
    {L"standardized_status_0_h_static", 0x37},
};

}  // namespace

extern "C" {

// Of the six gauge exports, those with TypeBand::Thermocouple stand for codes from 129 up without
// 250. This one also answers 1 when the drilled bit is set but the signaling code is not 4.
WREN_EXPORT int IsGaugeOriginal(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Gauge(__func__, reader, TypeBand::Thermocouple, false);
}

WREN_EXPORT int IsGaugeDrilled(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Gauge(__func__, reader, TypeBand::Thermocouple, true);
}

// Also the gauge for a sensor type that cannot be read, as long as the device does not count as
// drilled.
WREN_EXPORT int IsGaugeNoTermTemp(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Gauge(__func__, reader, TypeBand::Other, false);
}

WREN_EXPORT int IsGaugeNoTermTempDrilled(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Gauge(__func__, reader, TypeBand::Other, true);
}

// Needs a type that was read as 250; an unreadable type goes to the band Other instead.
WREN_EXPORT int IsGaugeNoSensorNoTermTemp(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Gauge(__func__, reader, TypeBand::NoSensor, false);
}

WREN_EXPORT int IsGaugeNoSensorNoTermTempDrilled(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Gauge(__func__, reader, TypeBand::NoSensor, true);
}

WREN_EXPORT int AllMappedVariables(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return OnSensorType(__func__, reader, IsThermocouple);
}

WREN_EXPORT int IsTypeThermocouple(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition* feature)
{
    // Delegates completely, so __func__ is taken over there and a log entry carries the name
    // AllMappedVariables.
    return AllMappedVariables(reader, feature);
}

WREN_EXPORT int MappedVariablesSecVarNotUsed(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Evaluate(__func__, reader, [](const CacheReader& read) {
        const Reading type = read(kSensorType);
        // The exact opposite of AllMappedVariables, so an unusable type has to give true here.
        // OnSensorType would give false for it and cannot be used.
        return !type.usable || !IsThermocouple(type.value);
    });
}

WREN_EXPORT int IsTerminalTemperature(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    // For whole numbers "above 128" equals "from 129 up", so this accepts the same codes as
    // IsThermocouple.
    return OnSensorType(__func__, reader, [](std::int32_t type) { return type > 128 && type != kNoSensor; });
}

WREN_EXPORT int IsSensorTypeLessThan123(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    // The bound is exclusive: 122 passes, 123 does not.
    return OnSensorType(__func__, reader, [](std::int32_t type) { return type < 123; });
}

WREN_EXPORT int IsTypeNotEqualToOhmsAndMV(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    // Excludes three single codes and no ranges: 1 and 127 pass, 0, 128 and 250 do not.
    return OnSensorType(__func__, reader,
                        [](std::int32_t type) { return type != 0 && type != 128 && type != kNoSensor; });
}

WREN_EXPORT int IsTypeOhms(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return OnSensorType(__func__, reader, [](std::int32_t type) { return type <= 16; });
}

WREN_EXPORT int IsTypeMV(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    // Starts at 18 while IsTypeOhms ends at 16, so code 17 meets neither. Codes from 129 up pass
    // as well, apart from 250.
    return OnSensorType(__func__, reader, [](std::int32_t type) { return type >= 18 && type != kNoSensor; });
}

WREN_EXPORT int IsTypeNotUsed(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return OnSensorType(__func__, reader, [](std::int32_t type) { return type == kNoSensor; });
}

WREN_EXPORT int IsRTD2WireOffsetPrint(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Evaluate(__func__, reader, [](const CacheReader& read) {
        const Reading connection = read(L"sensor_1_connection");
        const Reading type = read(kSensorType);
        // The connection must be usable, but the type need not be: an unreadable type counts as 0,
        // is below 128 and lets the condition hold.
        return connection.usable && connection.value == kTwoWireConnection && type.value < 128;
    });
}

// A 0 does not prove a wireless device, because an unusable signaling code gives 0 as well.
WREN_EXPORT int IsWired(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return OnItem(__func__, reader, L"physical_signaling_code",
                  [](std::int32_t code) { return code != kWirelessSignaling; });
}

WREN_EXPORT int IsWriteProtected(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    // Exactly code 1 counts; any other code gives 0, unlike the lock test below, which accepts
    // every nonzero code.
    return OnItem(__func__, reader, L"write_protect", [](std::int32_t code) { return code == 1; });
}

WREN_EXPORT int IsDeviceLockEnabled(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return OnItem(__func__, reader, L"lock_device_status_code", [](std::int32_t code) { return code != 0; });
}

WREN_EXPORT int IsMinBroadcastUpdatePeriod(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return OnItem(__func__, reader, L"min_broadcast_update_period", [](std::int32_t code) { return code == 1; });
}

WREN_EXPORT int IsHistoryAvailable(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Evaluate(__func__, reader, [](const CacheReader& read) {
        DtmLib::ItemCollection items;
        // The items are taken from the same table that the test below uses, so a new history item
        // needs just one new row there.
        for (const StatusBits& bits : kHistoryBits) items.Add(DtmLib::Item(bits.item));
        DtmLib::ItemValueResultCollection results;
        (void)read.Reader().ReadDataFromCache(items, results);
        // No Reading is made for these results, so the failure and warning bits are not tested in
        // this function.
        return AnyStatusBitSet(results, kHistoryBits, read.Condition());
    });
}

// The export names count from 1 and the items from 0: number 1 is index 0 and reads the bit of
// compat_burst_mode_0.
WREN_EXPORT int IsBurstCmdNum1Print(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return BurstMessagePrinted(__func__, reader, 0);
}

WREN_EXPORT int IsBurstCmdNum2Print(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return BurstMessagePrinted(__func__, reader, 1);
}

WREN_EXPORT int IsBurstCmdNum3Print(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return BurstMessagePrinted(__func__, reader, 2);
}

// The trigger exports without a number read command item 0; those named Mode1 and Mode2 read items
// 1 and 2. The number is thus the item's own suffix, unlike in the burst exports above.
WREN_EXPORT int IsTriggerModeContinuous(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Trigger(__func__, reader, L"compat_burst_cmd_0", TriggerMode::Continuous);
}

WREN_EXPORT int IsTriggerModeNoChange(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Trigger(__func__, reader, L"compat_burst_cmd_0", TriggerMode::NoChange);
}

WREN_EXPORT int IsTriggerModeOthers(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Trigger(__func__, reader, L"compat_burst_cmd_0", TriggerMode::Others);
}

// Reads the command with suffix 1, the suffix of the mode item behind IsBurstCmdNum2Print.
WREN_EXPORT int IsTriggerMode1Continuous(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Trigger(__func__, reader, L"compat_burst_cmd_1", TriggerMode::Continuous);
}

WREN_EXPORT int IsTriggerMode1NoChange(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Trigger(__func__, reader, L"compat_burst_cmd_1", TriggerMode::NoChange);
}

WREN_EXPORT int IsTriggerMode1Others(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Trigger(__func__, reader, L"compat_burst_cmd_1", TriggerMode::Others);
}

WREN_EXPORT int IsTriggerMode2Continuous(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Trigger(__func__, reader, L"compat_burst_cmd_2", TriggerMode::Continuous);
}

WREN_EXPORT int IsTriggerMode2NoChange(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Trigger(__func__, reader, L"compat_burst_cmd_2", TriggerMode::NoChange);
}

WREN_EXPORT int IsTriggerMode2Others(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return Trigger(__func__, reader, L"compat_burst_cmd_2", TriggerMode::Others);
}

// For alerts 5 to 8 the number in the export's name is the number in the item's name, with no
// shift. The four exports of an alert differ in the kind alone.
WREN_EXPORT int IsSupplyVoltageAlert5(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_5_var_assign", AlertVariable::SupplyVoltage);
}

WREN_EXPORT int IsNotSupplyVoltageAlert5(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_5_var_assign", AlertVariable::NotSupplyVoltage);
}

WREN_EXPORT int IsNotSupplyVoltageNotElecTempAlert5(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_5_var_assign", AlertVariable::NotSupplyVoltageNotElecTemp);
}

// True for a usable variable other than 0, 1 and 3, so a code unknown to this list counts as a
// sensor.
WREN_EXPORT int IsSensorAlert5(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_5_var_assign", AlertVariable::Sensor);
}

WREN_EXPORT int IsSupplyVoltageAlert6(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_6_var_assign", AlertVariable::SupplyVoltage);
}

WREN_EXPORT int IsNotSupplyVoltageAlert6(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_6_var_assign", AlertVariable::NotSupplyVoltage);
}

WREN_EXPORT int IsNotSupplyVoltageNotElecTempAlert6(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_6_var_assign", AlertVariable::NotSupplyVoltageNotElecTemp);
}

WREN_EXPORT int IsSensorAlert6(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_6_var_assign", AlertVariable::Sensor);
}

WREN_EXPORT int IsSupplyVoltageAlert7(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_7_var_assign", AlertVariable::SupplyVoltage);
}

WREN_EXPORT int IsNotSupplyVoltageAlert7(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_7_var_assign", AlertVariable::NotSupplyVoltage);
}

WREN_EXPORT int IsNotSupplyVoltageNotElecTempAlert7(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_7_var_assign", AlertVariable::NotSupplyVoltageNotElecTemp);
}

WREN_EXPORT int IsSensorAlert7(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_7_var_assign", AlertVariable::Sensor);
}

WREN_EXPORT int IsSupplyVoltageAlert8(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_8_var_assign", AlertVariable::SupplyVoltage);
}

WREN_EXPORT int IsNotSupplyVoltageAlert8(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_8_var_assign", AlertVariable::NotSupplyVoltage);
}

WREN_EXPORT int IsNotSupplyVoltageNotElecTempAlert8(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_8_var_assign", AlertVariable::NotSupplyVoltageNotElecTemp);
}

// Whenever this is 1, both "not" conditions of alert 8 are 1 for the same cached value, because
// their excluded codes are a subset of 0, 1 and 3.
WREN_EXPORT int IsSensorAlert8(DtmLib::IReadWrite* reader, DtmLib::FeatureDefinition*)
{
    return ProcessAlert(__func__, reader, L"alert_8_var_assign", AlertVariable::Sensor);
}

}  // extern "C"
