#include "platform/runtime/MissingNames.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using wren::MissingName;

class MissingNames : public ::testing::Test {
protected:
    void SetUp() override { wren::ClearMissingNames(); }
    void TearDown() override { wren::ClearMissingNames(); }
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
            for (int i = 0; i < 50; ++i) wren::RecordMissingName(L"item", std::to_wstring(t * 50 + i));
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wren::RecordedMissingNames().size(), 200u);
}

TEST_F(MissingNames, StrictModeIsAskedForWithOne)
{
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
