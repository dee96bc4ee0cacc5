#pragma once
// WrenHistory: the Wren's store of measurement records and its detailed invalid-configuration
// reasons, as the record search commands see them. A search is chosen by writing the search type
// (command 230: 1 oldest, 2 newest, 3 next, 0 first record at or after the time stamp) and the
// time stamp (command 231); the record read (command 232) that follows carries it out and answers
// the record found, 65 "all elements read" past the end (or when no record is at or after the
// time stamp) and 68 "database is empty" when the store holds no record. Reading again without a
// new search answers the same record.
//
//   WrenHistory history;                         // three records, see DefaultRecords
//   history.Search(state);                       // after a write of command 230 or 231
//   if (std::uint8_t code = history.Fetch(state)) return StatusOnly(code);   // before a 232 reply
//
// Not thread-safe: the simulator calls it under its lock.

#include "devsim/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace DevSim {

class WrenHistory {
public:
    static constexpr std::uint16_t kWriteSearchType = 230;
    static constexpr std::uint16_t kWriteSearchTimestamp = 231;
    static constexpr std::uint16_t kReadRecord = 232;
    static constexpr std::uint8_t kResponseAllRead = 65;
    static constexpr std::uint8_t kResponseStoreEmpty = 68;

    // One record: its values by item name ("read_time" and the "*_DB" items, "time_status").
    using Record = std::map<std::wstring, Value>;

    WrenHistory();

    // The store: oldest first.
    void SetRecords(std::vector<Record> records);
    const std::vector<Record>& Records() const { return m_records; }
    static std::vector<Record> DefaultRecords();

    static bool IsSearchCommand(std::uint16_t number)
    {
        return number == kWriteSearchType || number == kWriteSearchTimestamp;
    }

    // A search was written; `state` holds "search_type" and "search_timestamp" as written.
    void Search(const std::map<std::wstring, Value>& state);
    // Carries out a pending search and puts the current record into `state`; the response code
    // (0 when a record was found).
    std::uint8_t Fetch(std::map<std::wstring, Value>& state);

private:
    std::vector<Record> m_records;
    std::optional<std::int64_t> m_pendingType;
    std::int64_t m_pendingTimestamp = 0;
    // The current record; past the end when it equals the store's size.
    std::size_t m_cursor = 0;
};

}  // namespace DevSim
