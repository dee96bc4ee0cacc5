// The simulated record store: the searches by type, the end of the store and the empty store.
#include "devsim/WrenHistory.h"

#include <gtest/gtest.h>

namespace DevSim {
namespace {

std::map<std::wstring, Value> SearchState(std::int64_t type, std::int64_t timestamp = 0)
{
    return {{L"search_type", Value(type)}, {L"search_timestamp", Value(timestamp)}};
}

// The record time the read answers, or the response code.
std::int64_t Read(WrenHistory& history, std::map<std::wstring, Value>& state)
{
    // A refusal comes back as the negated response code, so one integer carries either result and
    // a code cannot pass for a record time. The time is read from the state only after Fetch has
    // returned 0 and filled it.
    const std::uint8_t code = history.Fetch(state);
    return code != 0 ? -static_cast<std::int64_t>(code) : AsInteger(state[L"read_time"]);
}

TEST(WrenHistoryTest, SearchesWalkTheStore)
{
    const auto records = WrenHistory::DefaultRecords();
    const std::int64_t first = AsInteger(records[0].at(L"read_time"));
    const std::int64_t second = AsInteger(records[1].at(L"read_time"));
    const std::int64_t third = AsInteger(records[2].at(L"read_time"));
    const std::int64_t end = -WrenHistory::kResponseAllRead;
    const struct {
        const char* name;
        // Type 0 looks for a time stamp, 1 takes the oldest record, 2 the newest and 3 the next
        // one. A time stamp finds the first record at or after it: first + 1 gives the second
        // record, third + 1 the end.
        std::vector<std::pair<std::int64_t, std::int64_t>> searches;  // type, time stamp
        std::int64_t expected;
    } cases[] = {
        {"oldest", {{1, 0}}, first},
        {"newest", {{2, 0}}, third},
        {"oldest, next", {{1, 0}, {3, 0}}, second},
        {"newest, next", {{2, 0}, {3, 0}}, end},
        {"past the end stays there", {{2, 0}, {3, 0}, {3, 0}}, end},
        {"time stamp 0", {{0, 0}}, first},
        {"time stamp between", {{0, first + 1}}, second},
        {"time stamp of a record", {{0, third}}, third},
        {"time stamp after the last", {{0, third + 1}}, end},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        WrenHistory history;
        std::map<std::wstring, Value> state;
        for (const auto& [type, timestamp] : row.searches) {
            std::map<std::wstring, Value> written = SearchState(type, timestamp);
            // Each search is followed by a read, and the last one is read again below. For
            // "oldest, next" the reads give first, second, second: only a search moves the
            // position, so a Fetch that advanced by itself would fail here.
            history.Search(written);
            (void)Read(history, state);
        }
        EXPECT_EQ(Read(history, state), row.expected) << "a second read answers the same";
    }
}

TEST(WrenHistoryTest, RecordCarriesItsValuesAndEmptyStoreAnswersEmpty)
{
    WrenHistory history;
    std::map<std::wstring, Value> state;
    history.Search(SearchState(2));
    ASSERT_EQ(history.Fetch(state), 0);
    EXPECT_EQ(AsInteger(state[L"device_status_DB"]), 0x80);
    EXPECT_EQ(AsInteger(state[L"standardized_status_3_DB"]), 0x04);
    EXPECT_EQ(AsReal(state[L"battery_digital_value_DB_DNM"]), AsReal(state[L"battery_digital_value_DB"]));

    // An empty store has its own response code, distinct from the one for reading past the last
    // record. The search is made again after the records are replaced.
    history.SetRecords({});
    history.Search(SearchState(1));
    EXPECT_EQ(history.Fetch(state), WrenHistory::kResponseStoreEmpty);
}

}  // namespace
}  // namespace DevSim
