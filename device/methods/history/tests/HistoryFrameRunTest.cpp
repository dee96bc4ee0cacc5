// The measurement history opened with "wren-frame open 146" against the simulated device and its
// record store, with the device's own data folder: the oldest record, the next two (one with its
// status conditions listed), the end of the store leading back, and the end of the method; the
// time stamp search with a refused year.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

namespace {

using HistoryFrameRunTest = wren::test::FrameRunTest;

TEST_F(HistoryFrameRunTest, OldestNextNextAndTheEndOfTheStore)
{
    ASSERT_EQ(Open("146", WREN_HISTORY_SCRIPT), 0) << output;
    EXPECT_TRUE(Has("device search_type = 3")) << "the walk asked for the next records: " << output;
    ExpectGoldens({"history-search", "history-oldest", "history-next", "history-status", "history-third", "history-end",
                   "history-complete"});
}

TEST_F(HistoryFrameRunTest, TimeStampSearchRefusesYearsBeyond2038AndFindsTheRecord)
{
    ASSERT_EQ(Open("146", WREN_HISTORY_DATE_SCRIPT), 0) << output;
    // 2026-03-01 11:00 UTC.
    EXPECT_TRUE(Has("device search_timestamp = 1772362800")) << output;
    ExpectGoldens({"history-year", "history-year-refused", "history-minute", "history-found"});
}

}  // namespace
