// The wireless update rate opened with "wren-frame open 4000" against the simulated device in the
// optimized burst set-up, with the device's own data folder: the choice of one's own period, its
// entry, the confirmation that keeps the optimizations, the writes and the period the device
// rounded, read back and shown in seconds.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

namespace {

using UpdateRateFrameRunTest = wren::test::FrameRunTest;

TEST_F(UpdateRateFrameRunTest, OwnPeriodIsWrittenAndTheRoundedPeriodShown)
{
    ASSERT_EQ(Open("4000", WREN_UPDATE_RATE_SCRIPT,
                   "--device compat_burst_cmd_0=178 --device compat_burst_mode_1=0 "
                   "--device event_notification_control_n=0 --device sim_adjust_update_period=1"),
              0)
        << output;
    EXPECT_FALSE(Has("page: Method Aborted\n")) << output;
    // 122 s asked for, 124 s (in 1/32 ms) kept by the device; message 0 keeps command 178.
    EXPECT_TRUE(Has("device compat_update_per_0 = 3968000\n")) << output;
    EXPECT_TRUE(Has("device compat_burst_cmd_0 = 178\n")) << output;
    EXPECT_TRUE(Has("page: Method Complete\n")) << output;
    ExpectGoldens({"update-rate-choice", "update-rate-entry", "update-rate-verify", "update-rate-adjusted"});
}

}  // namespace
