/*
 * Checks the record of names that were looked up in vain, which all threads share and which is
 * filled only while WREN_STRICT is 1. The fixture switches that mode on and empties the record
 * around every test, because entries left behind would show up in the next one. The tests report
 * misses and probes, then read back what was kept, in which order, and how many were dropped at
 * the limit.
 */
#include "platform/runtime/MissingNames.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using wren::MissingName;

// Strict mode, in which alone misses are kept.
class MissingNames : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("WREN_STRICT", "1", 1);
        wren::ClearMissingNames();
    }
    void TearDown() override
    {
        wren::ClearMissingNames();
        unsetenv("WREN_STRICT");
    }
};

TEST_F(MissingNames, KeepsEachMissOnceInTheOrderFirstRecordedAndIgnoresEmptyNames)
{
    wren::RecordMissingName(L"text", L"b_key");
    wren::RecordMissingName(L"data item", L"a_item");
    wren::RecordMissingName(L"text", L"b_key");
    wren::RecordMissingName(L"data item", L"b_key");  // same name, other kind
    wren::RecordMissingName(L"text", L"");
    EXPECT_EQ(wren::RecordedMissingNames(),
              (std::vector<MissingName>{{L"text", L"b_key"}, {L"data item", L"a_item"}, {L"data item", L"b_key"}}));
    wren::ClearMissingNames();
    EXPECT_TRUE(wren::RecordedMissingNames().empty());
}

TEST_F(MissingNames, AProbedNameIsNotAMissBeforeOrAfterTheNote)
{
    wren::RecordMissingName(L"text", L"Unknown Error");
    // Works in both directions: it takes out the miss recorded just before and keeps out the one
    // that follows.
    wren::NoteProbedName(L"text", L"Unknown Error");
    wren::RecordMissingName(L"text", L"Unknown Error");
    wren::RecordMissingName(L"data item", L"Unknown Error");  // other kind: still a miss
    EXPECT_EQ(wren::RecordedMissingNames(), (std::vector<MissingName>{{L"data item", L"Unknown Error"}}));
}

TEST_F(MissingNames, RecordsFromManyThreadsLoseNothing)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            // Thread t records the numbers from t * 50 to t * 50 + 49, so the four threads cover 0
            // to 199 without a duplicate, and any shortfall from 200 is a lost record.
            for (int i = 0; i < 50; ++i) wren::RecordMissingName(L"item", std::to_wstring(t * 50 + i));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wren::RecordedMissingNames().size(), 200u);
}

TEST_F(MissingNames, NothingIsKeptOutsideStrictMode)
{
    // Takes effect at the next call, so the mode can be switched in the middle of a test.
    unsetenv("WREN_STRICT");
    wren::RecordMissingName(L"module", L"a");
    wren::NoteProbedName(L"text", L"b");
    setenv("WREN_STRICT", "1", 1);
    wren::RecordMissingName(L"text", L"b");  // the probe outside strict mode was not kept either
    EXPECT_EQ(wren::RecordedMissingNames(), (std::vector<MissingName>{{L"text", L"b"}}));
}

// A session file naming 200,000 unknown modules took minutes (a linear search per miss) and kept
// every name.
TEST_F(MissingNames, ManyDistinctMissesCostLittleAndAreBounded)
{
    const std::size_t total = wren::kMaxMissingNames + 50000;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < total; ++i) wren::RecordMissingName(L"module", L"unknown_" + std::to_wstring(i));
    wren::RecordMissingName(L"module", L"unknown_0");  // kept already: neither kept again nor dropped
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    const std::vector<MissingName> kept = wren::RecordedMissingNames();
    ASSERT_EQ(kept.size(), wren::kMaxMissingNames);
    EXPECT_EQ(kept.front().name, L"unknown_0");
    EXPECT_EQ(kept.back().name, L"unknown_" + std::to_wstring(wren::kMaxMissingNames - 1));
    // The first names are the ones kept. The count is exactly the 50000 beyond the limit, as the
    // repeated unknown_0 is not counted as dropped.
    EXPECT_EQ(wren::DroppedMissingNames(), total - wren::kMaxMissingNames);
    wren::ClearMissingNames();
    EXPECT_EQ(wren::DroppedMissingNames(), 0u);
}

TEST_F(MissingNames, StrictModeIsAskedForWithOne)
{
    // Only the exact text 1 switches strict mode on; a null value here means that the variable is
    // unset.
    const struct {
        const char* value;
        bool strict;
    } cases[] = {{nullptr, false}, {"1", true}, {"0", false}, {"yes", false}, {"", false}};
    for (const auto& c : cases) {
        if (c.value == nullptr) {
            unsetenv("WREN_STRICT");
        } else {
            setenv("WREN_STRICT", c.value, 1);
        }
        EXPECT_EQ(wren::StrictModeRequested(), c.strict) << (c.value != nullptr ? c.value : "(unset)");
    }
    unsetenv("WREN_STRICT");
}

}  // namespace
