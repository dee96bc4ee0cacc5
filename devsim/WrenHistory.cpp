/*
 * Keeps the records and a cursor into them. Search only notes the wanted type and time stamp; the
 * next Fetch moves the cursor by them once, forgets the type and copies the record under the
 * cursor into the device state. A Fetch with no search pending leaves the cursor where it is.
 * SetRecords replaces the store, drops a pending search and starts again at the first record.
 */
#include "devsim/WrenHistory.h"

#include <algorithm>

namespace DevSim {

namespace {

constexpr const wchar_t* kSearchType = L"search_type";
constexpr const wchar_t* kSearchTimestamp = L"search_timestamp";
constexpr const wchar_t* kReadTime = L"read_time";
constexpr const wchar_t* kBatteryNotMapped = L"battery_digital_value_DB_DNM";
constexpr const wchar_t* kBattery = L"battery_digital_value_DB";
constexpr std::int64_t kOldest = 1;
constexpr std::int64_t kNewest = 2;
constexpr std::int64_t kNext = 3;
constexpr std::int64_t kAtTimestamp = 0;

WrenHistory::Record MakeRecord(std::int64_t time, std::int64_t timeStatus, double sensor, double cjc,
                               std::int64_t cjcUnits, double ambient, double battery,
                               std::map<std::wstring, std::int64_t> statusBytes)
{
    WrenHistory::Record record{
        {kReadTime, Value(time)},
        {L"time_status", Value(timeStatus)},
        {L"sensor1_digital_value_DB", Value(sensor)},
        {L"sensor1_digital_units_DB", Value(std::int64_t{32})},
        {L"cjc_digital_value_DB", Value(cjc)},
        {L"cjc_digital_units_DB", Value(cjcUnits)},
        {L"ambient_digital_value_DB", Value(ambient)},
        {L"ambient_digital_units_DB", Value(std::int64_t{32})},
        {kBattery, Value(battery)},
    };
    // Every record gets all seven status bytes, 0 where none is given. Fetch overwrites only the
    // items a record has, so a byte left out here would keep the value of the record read before.
    for (const wchar_t* name : {L"device_status_DB", L"device_specific_status_0_DB", L"device_specific_status_1_DB",
                                L"device_specific_status_2_DB", L"device_specific_status_3_DB",
                                L"device_specific_status_5_DB", L"standardized_status_3_DB"}) {
        const auto given = statusBytes.find(name);
        record[name] = Value(given != statusBytes.end() ? given->second : std::int64_t{0});
    }
    return record;
}

}  // namespace

WrenHistory::WrenHistory() : m_records(DefaultRecords()) {}

std::vector<WrenHistory::Record> WrenHistory::DefaultRecords()
{
    // 2026-03-01 10:30, 11:30 and 12:30 UTC: a clean record with the time from the network; one
    // without CJC, of uncertain time, with an electronics temperature warning; one with a device
    // failure and three status conditions.
    return {
        MakeRecord(1772361000, 1, 21.43, 22.0, 32, 23.5, 7.21, {}),
        MakeRecord(1772364600, 0, 21.9, 0.0, 250, 24.25, 7.2,
                   {{L"device_status_DB", 0x40}, {L"device_specific_status_1_DB", 0x04}}),
        MakeRecord(
            1772368200, 1, 22.37, 22.5, 32, 24.0, 7.18,
            {{L"device_status_DB", 0x80}, {L"device_specific_status_0_DB", 0x81}, {L"standardized_status_3_DB", 0x04}}),
    };
}

void WrenHistory::SetRecords(std::vector<Record> records)
{
    m_records = std::move(records);
    m_cursor = 0;
    m_pendingType.reset();
}

void WrenHistory::Search(const std::map<std::wstring, Value>& state)
{
    const auto type = state.find(kSearchType);
    const auto timestamp = state.find(kSearchTimestamp);
    // A later search replaces one not yet carried out, and a missing type counts as oldest. The
    // type is taken from the state again each time, so a call after a new time stamp with type 3
    // still held makes the next read step on once more.
    m_pendingType = type != state.end() ? AsInteger(type->second) : kOldest;
    m_pendingTimestamp = timestamp != state.end() ? AsInteger(timestamp->second) : 0;
}

std::uint8_t WrenHistory::Fetch(std::map<std::wstring, Value>& state)
{
    if (m_records.empty()) {
        m_pendingType.reset();
        return kResponseStoreEmpty;
    }
    if (m_pendingType) {
        switch (*m_pendingType) {
        case kOldest: m_cursor = 0; break;
        case kNewest: m_cursor = m_records.size() - 1; break;
        // The cursor may stand one past the last record but no further: with three records it goes
        // from 2 to 3 and then stays at 3, and both reads answer "all elements read".
        case kNext: m_cursor = std::min(m_cursor + 1, m_records.size()); break;
        case kAtTimestamp:
        default: {
            // Types other than 1 to 3 search by time. The first match in store order wins, which
            // is why the records must be oldest first: among the default records, 1772362000 finds
            // the one of 1772364600 at index 1. With no match the cursor becomes the store's size.
            // Each record needs a "read_time", as at() throws without it.
            const auto found = std::find_if(m_records.begin(), m_records.end(), [&](const Record& record) {
                return AsInteger(record.at(kReadTime)) >= m_pendingTimestamp;
            });
            m_cursor = static_cast<std::size_t>(found - m_records.begin());
            break;
        }
        }
        m_pendingType.reset();
    }
    if (m_cursor >= m_records.size()) return kResponseAllRead;
    for (const auto& [item, value] : m_records[m_cursor]) state[item] = value;
    // The battery value is put into the state under a second item name as well, so a record must
    // have it.
    state[kBatteryNotMapped] = m_records[m_cursor].at(kBattery);
    return 0;
}

}  // namespace DevSim
