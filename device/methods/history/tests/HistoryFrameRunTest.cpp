// The measurement history opened with "wren-frame open 146" against the simulated device and its
// record store, with the device's own data folder: the oldest record, the next two (one with its
// status conditions listed), the end of the store leading back, and the end of the method; the
// time stamp search with a refused year; a write-protected or locked device.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <string>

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

// A write-protected or locked device takes no search: the method ended after its first page on
// "Access restricted", without the message the other methods give at their start.
TEST_F(HistoryFrameRunTest, ProtectedOrLockedDeviceIsToldAtTheStart)
{
    const struct {
        const char* device;
        const char* shown;
    } cases[] = {
        {"write_protect=1",
         "page: Measurement History\n8082 DTMControlsWrenR1.DtmStaticLabel: The device is write-protected. It takes "
         "no search of its measurement history, so no record can be read.\n1 Button: Finish, button, enabled\n"},
        {"lock_device_status_code=1",
         "page: Measurement History\n8082 DTMControlsWrenR1.DtmStaticLabel: The device is locked by another host. It "
         "takes no search of its measurement history, so no record can be read.\n1 Button: Finish, button, "
         "enabled\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.device);
        ASSERT_EQ(OpenSteps("146", "page\ndescribe -\n", std::string("--device ") + row.device + " --device-report -"),
                  0)
            << output;
        EXPECT_TRUE(Has(row.shown)) << output;
        EXPECT_TRUE(Has("\nwrites:\n")) << output;
    }
}

}  // namespace
