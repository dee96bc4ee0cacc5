// The condition callbacks over a fake cache: one table of cases per family, each case the cache's
// items (value and status) and the answers of the family's conditions.
#include "device/model/ConditionCallbacks.h"

#include "DtmLib/data/IReadWrite.h"

#include "platform/automation/ComVariant.h"
#include "platform/text/Utf8.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using DtmLib::StatusCode;

// A warning is not a success: the conditions that look at the status treat a value with this one
// just like a failed read.
constexpr StatusCode kWarning{0x04000001u};
constexpr StatusCode kFailed{0x80000001u};
constexpr StatusCode kNotInCache{0x80000012u};

// The DTM's cache as a condition reads it: an item held gives its value and status, any other an
// empty value with 0x80000012. Counts the reads.
class FakeCache : public DtmLib::IReadWrite {
public:
    using IReadWrite::ReadDataFromCache;
    using IReadWrite::WriteDataToCache;

    void Put(const std::wstring& name, const CComVariant& value, StatusCode status = DtmLib::kStatusSuccess)
    {
        // Putting a name again replaces its earlier value and status.
        m_items[name] = {value, status};
    }

    // Conditions must get by with the cache. A call here marks the test as failed but lets it run
    // on, with a failure status as the answer.
    StatusCode ReadItems(DtmLib::ItemCollection&, DtmLib::ItemValueResultCollection&) override
    {
        ADD_FAILURE() << "a condition asked the device";
        return DtmLib::kStatusFailure;
    }
    // Gives one result per requested item, in the order asked. The call as a whole succeeds even
    // when nothing is held, so a condition learns of a missing item from that item's own status.
    StatusCode ReadDataFromCache(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results) override
    {
        for (const DtmLib::Item& item : items) {
            const auto found = m_items.find(item.GetName());
            if (found == m_items.end()) {
                results.Add(DtmLib::ItemValueResult(item.GetName(), CComVariant(), kNotInCache));
            } else {
                results.Add(DtmLib::ItemValueResult(item.GetName(), found->second.value, found->second.status));
            }
        }
        return DtmLib::kStatusSuccess;
    }
    // Drops what is written; the items held come from Put alone.
    long WriteDataToCache(DtmLib::ItemValueCollection) override { return 0; }

private:
    struct Entry {
        CComVariant value;
        StatusCode status;
    };
    std::map<std::wstring, Entry> m_items;
};

using Condition = int (*)(DtmLib::IReadWrite*, DtmLib::FeatureDefinition*);

// Pairs a condition with the text that stands for it in the expected lists.
struct Named {
    const char* name;
    Condition condition;
};

// The names of the conditions that answer true, in the order of the list.
std::vector<std::string> TrueOnes(DtmLib::IReadWrite& reader, std::initializer_list<Named> conditions)
{
    std::vector<std::string> names;
    for (const Named& named : conditions) {
        // No condition under test gets a feature definition; each has to answer from the cache
        // alone.
        const int answer = named.condition(&reader, nullptr);
        EXPECT_TRUE(answer == 0 || answer == 1) << named.name << " answered " << answer;
        // An answer such as 2 fails the check above and is still listed as true, so the list
        // comparison shows it as well.
        if (answer != 0) names.push_back(named.name);
    }
    return names;
}

using Names = std::vector<std::string>;

// An item's cache entry in a case: absent, or a value with a status.
struct Cached {
    // Keeps "not in the cache" apart from "in the cache with value 0". Several conditions answer
    // differently for the two.
    bool present = false;
    CComVariant value;
    StatusCode status = DtmLib::kStatusSuccess;
};
Cached Absent() { return {}; }
// The value goes in as an integer variant; the tests for text values call FakeCache::Put directly.
Cached Value(int value, StatusCode status = DtmLib::kStatusSuccess) { return {true, CComVariant(value), status}; }

void PutIf(FakeCache& cache, const wchar_t* name, const Cached& cached)
{
    // An absent entry is simply not put, so the cache answers for it with an empty value and
    // kNotInCache.
    if (cached.present) cache.Put(name, cached.value, cached.status);
}

// Takes the text from the function's own name, so label and function cannot drift apart:
// ENTRY(IsWired) gives Named { "IsWired", IsWired }.
#define ENTRY(f) \
    Named { #f, f }

// --- Sensor type, gauges and mapping --------------------------------------------------------

struct SensorCase {
    // The four cached items that the sensor conditions are given, and the names expected to be
    // true, in the order of kSensorConditions.
    const char* label;
    Cached type;
    Cached drilledStatus;  // device_specific_status_2_drilled_static
    Cached signaling;      // physical_signaling_code
    Cached connection;     // sensor_1_connection
    Names expected;
};

// This order decides the order of the names in each expected list, so moving an entry means
// reordering the cases too.
const std::initializer_list<Named> kSensorConditions = {
    ENTRY(IsGaugeOriginal),
    ENTRY(IsGaugeDrilled),
    ENTRY(IsGaugeNoTermTemp),
    ENTRY(IsGaugeNoTermTempDrilled),
    ENTRY(IsGaugeNoSensorNoTermTemp),
    ENTRY(IsGaugeNoSensorNoTermTempDrilled),
    ENTRY(AllMappedVariables),
    ENTRY(IsTypeThermocouple),
    ENTRY(MappedVariablesSecVarNotUsed),
    ENTRY(IsTerminalTemperature),
    ENTRY(IsSensorTypeLessThan123),
    ENTRY(IsTypeNotEqualToOhmsAndMV),
    ENTRY(IsTypeOhms),
    ENTRY(IsTypeMV),
    ENTRY(IsTypeNotUsed),
    ENTRY(IsRTD2WireOffsetPrint),
    ENTRY(IsWired),
};

// In each case exactly one of the six gauge conditions holds, and exactly one of
// AllMappedVariables and MappedVariablesSecVarNotUsed. A new row that breaks this points to a gap
// or an overlap in the type ranges.
TEST(ConditionCallbacks, SensorTypeGaugeAndMappingConditionsAnswerTheirTable)
{
    const Cached none = Absent();
    const Cached wireless = Value(4);
    // The types sit at the edges of the ranges: 16 is still ohms and 17 is not, mV starts at 18,
    // "less than 123" ends at 122, and the thermocouple conditions hold for 129 and 251 but not
    // for 128 or 250. A type that is absent or has a bad status counts as 0 for gauge and mapping,
    // yet the ohms and "less than 123" conditions then answer false, unlike for a real 0. Drilled
    // needs bit 0x80 of the drilled status and a device that is not wired.
    const SensorCase cases[] = {
        {"type 0 (ohms)",
         Value(0),
         Value(0),
         wireless,
         Value(2),
         {"IsGaugeNoTermTemp", "MappedVariablesSecVarNotUsed", "IsSensorTypeLessThan123", "IsTypeOhms",
          "IsRTD2WireOffsetPrint"}},
        {"type 16",
         Value(16),
         Value(0),
         wireless,
         Value(4),
         {"IsGaugeNoTermTemp", "MappedVariablesSecVarNotUsed", "IsSensorTypeLessThan123", "IsTypeNotEqualToOhmsAndMV",
          "IsTypeOhms"}},
        {"type 17: neither ohms nor mV",
         Value(17),
         Value(0),
         wireless,
         none,
         {"IsGaugeNoTermTemp", "MappedVariablesSecVarNotUsed", "IsSensorTypeLessThan123", "IsTypeNotEqualToOhmsAndMV"}},
        {"type 18",
         Value(18),
         Value(0),
         wireless,
         none,
         {"IsGaugeNoTermTemp", "MappedVariablesSecVarNotUsed", "IsSensorTypeLessThan123", "IsTypeNotEqualToOhmsAndMV",
          "IsTypeMV"}},
        {"type 122",
         Value(122),
         Value(0),
         wireless,
         none,
         {"IsGaugeNoTermTemp", "MappedVariablesSecVarNotUsed", "IsSensorTypeLessThan123", "IsTypeNotEqualToOhmsAndMV",
          "IsTypeMV"}},
        {"type 123",
         Value(123),
         Value(0),
         wireless,
         none,
         {"IsGaugeNoTermTemp", "MappedVariablesSecVarNotUsed", "IsTypeNotEqualToOhmsAndMV", "IsTypeMV"}},
        {"type 128 (mV), two wires: no offset",
         Value(128),
         Value(0),
         wireless,
         Value(2),
         {"IsGaugeNoTermTemp", "MappedVariablesSecVarNotUsed", "IsTypeMV"}},
        {"type 129, thermocouple",
         Value(129),
         Value(0),
         wireless,
         none,
         {"IsGaugeOriginal", "AllMappedVariables", "IsTypeThermocouple", "IsTerminalTemperature",
          "IsTypeNotEqualToOhmsAndMV", "IsTypeMV"}},
        {"type 129 drilled",
         Value(129),
         Value(0x80),
         wireless,
         none,
         {"IsGaugeDrilled", "AllMappedVariables", "IsTypeThermocouple", "IsTerminalTemperature",
          "IsTypeNotEqualToOhmsAndMV", "IsTypeMV"}},
        {"type 250, no sensor",
         Value(250),
         Value(0),
         wireless,
         none,
         {"IsGaugeNoSensorNoTermTemp", "MappedVariablesSecVarNotUsed", "IsTypeNotUsed"}},
        {"type 250 drilled",
         Value(250),
         Value(0xFF),
         wireless,
         none,
         {"IsGaugeNoSensorNoTermTempDrilled", "MappedVariablesSecVarNotUsed", "IsTypeNotUsed"}},
        {"type 251",
         Value(251),
         Value(0),
         wireless,
         none,
         {"IsGaugeOriginal", "AllMappedVariables", "IsTypeThermocouple", "IsTerminalTemperature",
          "IsTypeNotEqualToOhmsAndMV", "IsTypeMV"}},
        {"drilled bit on a wired device is not drilled",
         Value(129),
         Value(0x80),
         Value(0),
         none,
         {"IsGaugeOriginal", "AllMappedVariables", "IsTypeThermocouple", "IsTerminalTemperature",
          "IsTypeNotEqualToOhmsAndMV", "IsTypeMV", "IsWired"}},
        {"0x7F is not the drilled bit",
         Value(10),
         Value(0x7F),
         wireless,
         none,
         {"IsGaugeNoTermTemp", "MappedVariablesSecVarNotUsed", "IsSensorTypeLessThan123", "IsTypeNotEqualToOhmsAndMV",
          "IsTypeOhms"}},
        {"type not in the cache, two wires",
         none,
         Value(0x80),
         wireless,
         Value(2),
         {"IsGaugeNoTermTempDrilled", "MappedVariablesSecVarNotUsed", "IsRTD2WireOffsetPrint"}},
        {"type with a warning counts as 0",
         Value(129, kWarning),
         Value(0),
         wireless,
         none,
         {"IsGaugeNoTermTemp", "MappedVariablesSecVarNotUsed"}},
        {"type failed counts as 0",
         Value(250, kFailed),
         Value(0),
         wireless,
         none,
         {"IsGaugeNoTermTemp", "MappedVariablesSecVarNotUsed"}},
        {"drilled status failed counts as 0",
         Value(129),
         Value(0x80, kFailed),
         wireless,
         none,
         {"IsGaugeOriginal", "AllMappedVariables", "IsTypeThermocouple", "IsTerminalTemperature",
          "IsTypeNotEqualToOhmsAndMV", "IsTypeMV"}},
        {"signaling code unknown: not wired",
         Value(129),
         Value(0),
         none,
         none,
         {"IsGaugeOriginal", "AllMappedVariables", "IsTypeThermocouple", "IsTerminalTemperature",
          "IsTypeNotEqualToOhmsAndMV", "IsTypeMV"}},
        {"connection with a warning: no offset",
         Value(0),
         Value(0),
         wireless,
         Value(2, kWarning),
         {"IsGaugeNoTermTemp", "MappedVariablesSecVarNotUsed", "IsSensorTypeLessThan123", "IsTypeOhms"}},
    };
    for (const SensorCase& c : cases) {
        // A new cache for each case, so an absent item cannot be answered by a value left from the
        // case before.
        FakeCache cache;
        PutIf(cache, L"sensor_1_type", c.type);
        PutIf(cache, L"device_specific_status_2_drilled_static", c.drilledStatus);
        PutIf(cache, L"physical_signaling_code", c.signaling);
        PutIf(cache, L"sensor_1_connection", c.connection);
        // All 17 conditions run on each case, so a condition that wrongly turns true is caught as
        // surely as one that stays false.
        EXPECT_EQ(TrueOnes(cache, kSensorConditions), c.expected) << c.label;
    }
}

// --- Device state ------------------------------------------------------------------------------

struct StateCase {
    const wchar_t* item;
    Cached cached;
    Names expected;
};

TEST(ConditionCallbacks, DeviceStateConditionsNeedAUsableItem)
{
    const std::initializer_list<Named> conditions = {ENTRY(IsWriteProtected), ENTRY(IsDeviceLockEnabled),
                                                     ENTRY(IsMinBroadcastUpdatePeriod)};
    // Each item has its own rule: write protect holds for 1, the device lock for 3 but not for 0,
    // and the minimum update period for 1 but not for 2. A matching value with a warning or failed
    // status still answers false.
    const StateCase cases[] = {
        {L"write_protect", Value(1), {"IsWriteProtected"}},
        {L"write_protect", Value(0), {}},
        {L"write_protect", Value(1, kWarning), {}},
        {L"lock_device_status_code", Value(3), {"IsDeviceLockEnabled"}},
        {L"lock_device_status_code", Value(0), {}},
        {L"lock_device_status_code", Value(3, kFailed), {}},
        {L"min_broadcast_update_period", Value(1), {"IsMinBroadcastUpdatePeriod"}},
        {L"min_broadcast_update_period", Value(2), {}},
        {L"write_protect", Absent(), {}},
    };
    for (const StateCase& c : cases) {
        FakeCache cache;
        PutIf(cache, c.item, c.cached);
        EXPECT_EQ(TrueOnes(cache, conditions), c.expected) << wren::utf8::FromWide(c.item);
    }
}

// --- Burst messages and trigger modes ------------------------------------------------------------

struct BurstCase {
    // Indexed from 0 like the item names, while the conditions count from 1: modes[0] is
    // compat_burst_mode_0 and belongs to IsBurstCmdNum1Print.
    Cached modes[3];
    Names expected;
};

TEST(ConditionCallbacks, BurstMessagePrintedByBit1OfItsOwnModeOnly)
{
    const std::initializer_list<Named> conditions = {ENTRY(IsBurstCmdNum1Print), ENTRY(IsBurstCmdNum2Print),
                                                     ENTRY(IsBurstCmdNum3Print)};
    // Bit 1 has the value 2, so modes 2 and 3 pass and mode 1 does not. In the second row, message
    // 1 has mode 1 and message 2 has mode 2, and just message 2 is printed.
    const BurstCase cases[] = {
        {{Value(3), Value(0), Value(0)}, {"IsBurstCmdNum1Print"}},
        {{Value(1), Value(2), Value(0)}, {"IsBurstCmdNum2Print"}},
        {{Value(0), Value(0), Value(2)}, {"IsBurstCmdNum3Print"}},
        {{Value(2, kWarning), Value(2, kFailed), Absent()}, {}},
        {{Value(2), Value(2), Value(2)}, {"IsBurstCmdNum1Print", "IsBurstCmdNum2Print", "IsBurstCmdNum3Print"}},
    };
    for (const BurstCase& c : cases) {
        FakeCache cache;
        // The position in this array ties an item to its entry in modes; both must keep the same
        // order.
        const wchar_t* items[] = {L"compat_burst_mode_0", L"compat_burst_mode_1", L"compat_burst_mode_2"};
        for (int index = 0; index < 3; ++index) PutIf(cache, items[index], c.modes[index]);
        EXPECT_EQ(TrueOnes(cache, conditions), c.expected);
    }
}

// One command number for a burst message and the trigger modes it allows.
struct TriggerCase {
    Cached command;
    Names expected;  // of Continuous, NoChange, Others
};

TEST(ConditionCallbacks, TriggerModesFollowTheCommandOfTheirBurstMessage)
{
    // The three answers are independent of each other: 48 allows NoChange but not Others, 9 allows
    // Others but not NoChange, 90 and 778 allow Continuous alone, and 178 allows all three.
    // Command 5 gives nothing, and neither does 178 with a warning.
    const TriggerCase cases[] = {
        {Value(48), {"Continuous", "NoChange"}},
        {Value(178), {"Continuous", "NoChange", "Others"}},
        {Value(90), {"Continuous"}},
        {Value(9), {"Continuous", "Others"}},
        {Value(778), {"Continuous"}},
        {Value(5), {}},
        {Value(178, kWarning), {}},
        {Absent(), {}},
    };
    // The item of one burst message with the three conditions that must read that item and no
    // other.
    struct Message {
        const wchar_t* item;
        Condition continuous, noChange, others;
    };
    const Message messages[] = {
        {L"compat_burst_cmd_0", IsTriggerModeContinuous, IsTriggerModeNoChange, IsTriggerModeOthers},
        {L"compat_burst_cmd_1", IsTriggerMode1Continuous, IsTriggerMode1NoChange, IsTriggerMode1Others},
        {L"compat_burst_cmd_2", IsTriggerMode2Continuous, IsTriggerMode2NoChange, IsTriggerMode2Others},
    };
    // Runs the eight commands against each of the three messages, 24 caches in all, so the
    // messages are held to one shared table.
    for (const Message& message : messages) {
        for (const TriggerCase& c : cases) {
            FakeCache cache;
            PutIf(cache, message.item, c.command);
            // The other messages' commands never matter.
            for (const Message& other : messages) {
                // Compares pointers, not text, which works because both sides come from the same
                // array. The others get 48, which allows Continuous and NoChange, so a condition
                // reading the wrong item would answer true in the rows that expect nothing.
                if (other.item != message.item) cache.Put(other.item, CComVariant(48));
            }
            EXPECT_EQ(TrueOnes(cache, {{"Continuous", message.continuous},
                                       {"NoChange", message.noChange},
                                       {"Others", message.others}}),
                      c.expected)
                << wren::utf8::FromWide(message.item);
        }
    }
}

// --- Process alerts ------------------------------------------------------------------------------

TEST(ConditionCallbacks, ProcessAlertConditionsFollowTheAlertsVariableCode)
{
    // The variable code assigned to an alert and the conditions that hold for it; the same table
    // serves alerts 5 to 8.
    struct AlertCase {
        Cached assign;
        Names expected;  // of SupplyVoltage, NotSupplyVoltage, NotSupplyVoltageNotElecTemp, Sensor
    };
    // Code 0 is supply voltage. Code 1 is excluded by NotSupplyVoltageNotElecTemp, while 3 passes
    // it without being a sensor; 2 and 4 are sensors. With an unusable code both SupplyVoltage and
    // NotSupplyVoltage are false, so neither may be written as the plain negation of the other.
    const AlertCase cases[] = {
        {Value(0), {"SupplyVoltage"}},
        {Value(1), {"NotSupplyVoltage"}},
        {Value(3), {"NotSupplyVoltage", "NotSupplyVoltageNotElecTemp"}},
        {Value(2), {"NotSupplyVoltage", "NotSupplyVoltageNotElecTemp", "Sensor"}},
        {Value(4), {"NotSupplyVoltage", "NotSupplyVoltageNotElecTemp", "Sensor"}},
        {Value(0, kFailed), {}},
        {Absent(), {}},
    };
    struct Alert {
        const wchar_t* item;
        Condition supply, notSupply, notSupplyNotElecTemp, sensor;
    };
    // A condition paired here with another alert's item would fail, since each row expects its
    // conditions to follow that item alone.
    const Alert alerts[] = {
        {L"alert_5_var_assign", IsSupplyVoltageAlert5, IsNotSupplyVoltageAlert5, IsNotSupplyVoltageNotElecTempAlert5,
         IsSensorAlert5},
        {L"alert_6_var_assign", IsSupplyVoltageAlert6, IsNotSupplyVoltageAlert6, IsNotSupplyVoltageNotElecTempAlert6,
         IsSensorAlert6},
        {L"alert_7_var_assign", IsSupplyVoltageAlert7, IsNotSupplyVoltageAlert7, IsNotSupplyVoltageNotElecTempAlert7,
         IsSensorAlert7},
        {L"alert_8_var_assign", IsSupplyVoltageAlert8, IsNotSupplyVoltageAlert8, IsNotSupplyVoltageNotElecTempAlert8,
         IsSensorAlert8},
    };
    for (const Alert& alert : alerts) {
        for (const AlertCase& c : cases) {
            FakeCache cache;
            PutIf(cache, alert.item, c.assign);
            for (const Alert& other : alerts) {
                // Code 0 in the other alerts would make SupplyVoltage true if a condition read the
                // wrong item, which shows in the rows for codes 1 to 4 and in the two unusable
                // ones.
                if (other.item != alert.item) cache.Put(other.item, CComVariant(0));
            }
            EXPECT_EQ(TrueOnes(cache, {{"SupplyVoltage", alert.supply},
                                       {"NotSupplyVoltage", alert.notSupply},
                                       {"NotSupplyVoltageNotElecTemp", alert.notSupplyNotElecTemp},
                                       {"Sensor", alert.sensor}}),
                      c.expected)
                << wren::utf8::FromWide(alert.item);
        }
    }
}

// --- History -------------------------------------------------------------------------------------

TEST(ConditionCallbacks, HistoryIsAvailableWhenAnyMaskedBitIsSetWhateverTheStatus)
{
    // One status item with its value and whether history must be available; the other status items
    // stay out of the cache.
    struct HistoryCase {
        const wchar_t* item;  // null: nothing cached
        Cached cached;
        bool available;
    };
    // Most items come as a pair: one bit that counts, then a value with the counted bits cleared.
    // For status 2, 0x40 gives true and 0xBF, which is every other bit of the byte, gives false,
    // so 0x40 is the whole mask. For status 0, 0xF3 leaves 0x04 and 0x08 clear. The last row
    // differs from the other conditions: a failed status does not keep the value from counting.
    const HistoryCase cases[] = {
        {nullptr, Absent(), false},
        {L"standardized_status_0_h_static", Value(0x08), false},
        {L"standardized_status_0_h_static", Value(0x10), true},
        {L"device_specific_status_0_h_static", Value(0x04), true},
        {L"device_specific_status_0_h_static", Value(0xF3), false},
        {L"device_specific_status_1_h_static", Value(0x80), true},
        {L"device_specific_status_1_h_static", Value(0x7D), false},
        {L"device_specific_status_2_h_static", Value(0x40), true},
        {L"device_specific_status_2_h_static", Value(0xBF), false},
        {L"device_specific_status_3_h_static", Value(0x02), true},
        {L"device_specific_status_3_h_static", Value(0x51), false},
        {L"device_specific_status_5_h_static", Value(0x10), true},
        {L"device_specific_status_5_h_static", Value(0x0F), false},
        {L"extended_fld_device_status_h_static", Value(0x04), true},
        {L"extended_fld_device_status_h_static", Value(0xFB), false},
        {L"device_specific_status_3_h_static", Value(0x08, kFailed), true},  // statuses are not looked at
    };
    for (const HistoryCase& c : cases) {
        // The null row leaves this cache empty, so each item read comes back as an empty value,
        // which has to count as no bits set.
        FakeCache cache;
        if (c.item != nullptr) PutIf(cache, c.item, c.cached);
        EXPECT_EQ(IsHistoryAvailable(&cache, nullptr), c.available ? 1 : 0)
            << (c.item ? wren::utf8::FromWide(c.item) : "empty cache");
    }
}

// --- Values that are no integers -------------------------------------------------------------------

TEST(ConditionCallbacks, ValueThatIsNoIntegerCountsAsUnusableAndIsLoggedNeverThrown)
{
    // Set up before the first condition runs, so that the message about the first unreadable value
    // is caught.
    wren::test::LogCapture capture(log4cxx::Level::getError());
    FakeCache cache;
    // These three go in with a success status, so it is the failed conversion alone that makes
    // them unusable.
    cache.Put(L"sensor_1_type", CComVariant(L"thermo"));
    cache.Put(L"write_protect", CComVariant(L"yes"));
    cache.Put(L"standardized_status_0_h_static", CComVariant(L"0x10"));
    EXPECT_EQ(AllMappedVariables(&cache, nullptr), 0);
    // An unreadable type counts as 0, just like one with a bad status, and 0 belongs to the types
    // without a mapped secondary variable. That is why this answers 1 where AllMappedVariables
    // answers 0.
    EXPECT_EQ(MappedVariablesSecVarNotUsed(&cache, nullptr), 1) << "the type does not count";
    EXPECT_EQ(IsGaugeNoTermTemp(&cache, nullptr), 1);
    EXPECT_EQ(IsWriteProtected(&cache, nullptr), 0);
    // The text "0x10" would match the counted bit 0x10 if it were read as hexadecimal. It is not,
    // so no history is reported.
    EXPECT_EQ(IsHistoryAvailable(&cache, nullptr), 0);
    EXPECT_FALSE(capture.Messages().empty());
    // The first message is about the sensor type because AllMappedVariables, the first call above,
    // reads that item.
    EXPECT_NE(capture.Messages().front().find("sensor_1_type is not an integer"), std::string::npos)
        << capture.Messages().front();
}

TEST(ConditionCallbacks, NoReaderAnswersFalse)
{
    wren::test::LogCapture capture(log4cxx::Level::getError());
    // A null reader is not the same as an empty cache: with the type missing from a cache this
    // condition answers 1, but without a reader it has to answer 0.
    EXPECT_EQ(MappedVariablesSecVarNotUsed(nullptr, nullptr), 0);
    EXPECT_EQ(IsHistoryAvailable(nullptr, nullptr), 0);
}

#undef ENTRY

}  // namespace
