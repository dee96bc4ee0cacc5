// The master reset ("wren-frame open 138") and the default configuration ("open 1900") against the
// simulated device, with the device's own data folder: the warning pages, the reset followed until
// the device answers again, the factory set-up written; the pages are compared with the goldens. A
// reset the device refuses or does not answer ends on a page that says what it answered.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <string>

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
    // Event notification on, as the factory set-up does not have it, so that its write shows.
    ASSERT_EQ(Open("1900", WREN_SCRIPT_DIR "/default-configuration.script", "--device event_notification_control_n=1"),
              0)
        << output;
    EXPECT_TRUE(Has("page: Default Configuration\n")) << output;
    EXPECT_TRUE(Has("device compat_burst_cmd_0 = 178")) << output;
    EXPECT_TRUE(Has("device compat_update_per_0 = 1920000")) << output;
    EXPECT_TRUE(Has("device trend_sample_interval = 1920000")) << output;
    EXPECT_TRUE(Has("device event_notification_control_n = 0")) << output;
    ExpectGoldens({"default-warning", "default-progress", "default-done"});
}

// The trigger units follow the sensor type (ohms for a resistance, millivolts for a millivolt
// sensor); the device takes them, and the update-period warning of the burst modes is accepted.
TEST_F(MaintenanceFrameRunTest, DefaultConfigurationSucceedsOnEverySensorFamily)
{
    struct Case {
        const char* family;
        std::string options;
        int units;
    };
    const Case cases[] = {
        {"thermocouple", "--device sensor_1_type=129 --device sensor_1_connection=2", 250},
        {"RTD", "--device sensor_1_type=1 --device sensor_1_connection=4", 250},
        {"resistance", "--device sensor_1_type=0 --device sensor_1_connection=2", 37},
        {"millivolt", "--device sensor_1_type=128 --device sensor_1_connection=2", 36},
        {"burst modes answered with the update-period warning", "--device-code 109=8", 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.family);
        ASSERT_EQ(Open("1900", WREN_SCRIPT_DIR "/default-configuration-outcome.script", c.options), 0) << output;
        EXPECT_TRUE(Has("The default configuration has been written to the device.\n")) << output;
        EXPECT_TRUE(Has("device compat_burst_trig_units_0 = " + std::to_string(c.units) + "\n")) << output;
    }
}

}  // namespace

namespace {

class MasterResetRefusalFrameRunTest : public wren::test::FrameRunTest {
protected:
    // "Continue - reset this device", Next, and the page the method ends on.
    int RunReset(const std::string& options)
    {
        return OpenSteps("138", "click 60 139\npress Next\nwait\nsettle 120\npage\ndescribe -\n",
                         "--device physical_signaling_code=1 " + options + " --device-report -");
    }
};

// The status poll timed out and the end page said "The device took the master reset and answers
// again, but ...". A device that did not answer is never said to answer, and a reset it did not
// take (or did not answer) is never told as done.
TEST_F(MasterResetRefusalFrameRunTest, EndPageSaysWhatTheDeviceAnswered)
{
    const struct {
        const char* fault;
        const char* shown;
    } cases[] = {
        {"48=time-out", "DtmStaticLabel: The device took the master reset request, but it has not answered since."},
        {"42=64",
         "DtmStaticLabel: The device did not take the master reset; it has not been reset. The answer of the device: "
         "The device does not implement the command"},
        {"42=time-out",
         "DtmStaticLabel: The device did not answer the master reset request, so it is not known whether it "
         "restarts."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fault);
        ASSERT_EQ(RunReset(std::string("--device-code ") + row.fault), 0) << output;
        EXPECT_TRUE(Has("page: Method Aborted\n")) << output;
        EXPECT_TRUE(Has(row.shown)) << output;
        EXPECT_FALSE(Has("answers again")) << output;
        EXPECT_FALSE(Has("has been completed")) << output;
        EXPECT_TRUE(Has("1 Button: Finish, button, enabled\n")) << output;
    }
}

}  // namespace
