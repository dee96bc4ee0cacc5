// The master reset ("wren-frame open 138") and the default configuration ("open 1900") against the
// simulated device, with the device's own data folder: the warning pages, the reset followed until
// the device answers again, the factory set-up written; the pages are compared with the goldens.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

namespace {

using MaintenanceFrameRunTest = wren::test::FrameRunTest;

TEST_F(MaintenanceFrameRunTest, MasterResetFollowsTheDeviceUntilItAnswers)
{
    ASSERT_EQ(Open("138", WREN_SCRIPT_DIR "/master-reset.script", "--device physical_signaling_code=1"), 0) << output;
    EXPECT_TRUE(Has("page: Master Reset\n")) << output;
    EXPECT_TRUE(Has("device shed_time = 115200000")) << "the shed time went first: " << output;
    ExpectGoldens({"reset-warning", "reset-progress", "reset-completed"});
}

TEST_F(MaintenanceFrameRunTest, DefaultConfigurationWritesTheFactorySetUp)
{
    ASSERT_EQ(Open("1900", WREN_SCRIPT_DIR "/default-configuration.script"), 0) << output;
    EXPECT_TRUE(Has("page: Default Configuration\n")) << output;
    EXPECT_TRUE(Has("device compat_burst_cmd_0 = 178")) << output;
    EXPECT_TRUE(Has("device compat_update_per_0 = 1920000")) << output;
    EXPECT_TRUE(Has("device trend_sample_interval = 1920000")) << output;
    EXPECT_TRUE(Has("device event_notification_control_n = 0")) << output;
    ExpectGoldens({"default-warning", "default-progress", "default-done"});
}

}  // namespace
