// The wireless update rate opened with "wren-frame open 4000" against the simulated device in the
// optimized burst set-up, with the device's own data folder: the choice of one's own period, its
// entry, the confirmation that keeps the optimizations, the writes and the period the device
// rounded, read back and shown in seconds.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <fstream>
#include <string>
#include <vector>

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

// Each run ends on a page that tells the truth, the device as it was: a set-up that could not be
// read decides nothing (before, a refused read made the page offer to enable the optimizations and
// Next wrote the generic set-up); a refused write puts back what the change wrote (before, the
// periods stayed behind "Method Aborted"); the protection pages carry the method's title.
TEST_F(UpdateRateFrameRunTest, RefusalsEndOnAPageTellingWhatTheDeviceHolds)
{
    const std::string optimized =
        "--device compat_burst_cmd_0=178 --device compat_burst_mode_1=0 --device event_notification_control_n=0 "
        "--device-report -";
    // 60 s chosen; Next on the choice, then "Yes - Continue" writes it, one step per tick.
    const std::string choice = "wait\nclick 402 333\nwait\npage\n";
    const std::string write = choice + "click 402 333\nwait\nwait\nwait\nwait\nwait\nwait\npage\ndescribe -\n";
    const struct {
        const char* name;
        std::string options;
        std::string script;
        std::vector<std::string> expected;
    } cases[] = {
        {"the set-up read refused once",
         optimized,
         "wait\nfault 105=64 1\nclick 402 333\nwait\npage\ndescribe -\n",
         {"page: Method Aborted\n", "the burst set-up of the device could not be read"}},
        {"the burst mode write refused",
         optimized + " --device-code 109=16",
         write,
         {"page: Method Aborted\n", "Access restricted", "the device holds the values it had before"}},
        {"write-protected",
         "--device write_protect=1",
         "page\ndescribe -\n",
         {"page: Wireless Update Rate\n8082 DTMControlsWrenR1.DtmStaticLabel: The device is write-protected."}},
        {"locked",
         "--device lock_device_status_code=1",
         "page\ndescribe -\n",
         {"page: Wireless Update Rate\n8082 DTMControlsWrenR1.DtmStaticLabel: The device is locked"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto path = folder.Path() / "refused.script";
        std::ofstream(path) << row.script;
        ASSERT_EQ(Open("4000", path.string(), row.options), 0) << output;
        for (const std::string& line : row.expected) EXPECT_TRUE(Has(line)) << line << "\n" << output;
        EXPECT_FALSE(Has("changed: compat_")) << output;
        EXPECT_FALSE(Has("Advanced Broadcasting")) << output;
        EXPECT_FALSE(Has("has been changed")) << output;
    }
}

// The rate changed with the optimizations enabled (the change that rewrites the burst set-up), its
// writes answered busy or refused: busy answers are repeated and the change then completes, a device
// busy throughout or refusing a write ends on a page that says so and holds what it held before
// (the run used to end its script on "Please wait..." while the page still repeated the write).
TEST_F(UpdateRateFrameRunTest, RateChangeEndsOnThePageOfTheDevicesAnswer)
{
    const std::string change =
        "click 90 38\nkey UP\nkey RETURN\npress Next\nwait\nclick 57 92\npress Next\nsettle\n"
        "page\ndescribe -\n";
    const struct {
        const char* name;
        std::string options;
        std::string script;
        std::vector<std::string> expected;
        bool changed;
        std::vector<std::string> absent = {};
    } cases[] = {
        {"the period answered busy four times",
         "",
         "fault 103=busy 4\n" + change,
         {"The wireless update rate has been changed.", "changed: compat_update_per_0: 1920000 -> 1024000\n",
          "changed: compat_burst_cmd_0: 9 -> 178\n", "changed: compat_burst_mode_1: 2 -> 0\n"},
         true},
        {"the period answered busy throughout",
         "--device-code 103=busy",
         change,
         {"page: Method Aborted\n", "The device is busy", "The device keeps the settings it had."},
         false},
        // The device may have taken a period it did not answer (the connection is then lost): what it
        // may hold is named; it was said to keep the settings it had.
        {"the period without an answer",
         "--device-code 103=time-out",
         change,
         {"page: Method Aborted\n", "whether it took that setting is not known", "so it may now hold:"},
         false,
         {"keeps the settings it had"}},
        {"a burst mode refused as write-protected",
         "--device-code 109=7",
         change,
         {"page: Method Aborted\n", "the device holds the values it had before"},
         false},
        {"a burst mode refused, access restricted",
         "--device-code 109=16",
         change,
         {"page: Method Aborted\n", "Access restricted", "the device holds the values it had before"},
         false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto path = folder.Path() / "change.script";
        std::ofstream(path) << row.script;
        ASSERT_EQ(Open("4000", path.string(), row.options + " --device-report -"), 0) << output;
        for (const std::string& line : row.expected) EXPECT_TRUE(Has(line)) << line << "\n" << output;
        for (const std::string& line : row.absent) EXPECT_FALSE(Has(line)) << line << "\n" << output;
        EXPECT_FALSE(Has("Please wait")) << output;
        if (!row.changed) {
            EXPECT_FALSE(Has("changed: compat_")) << output;
            EXPECT_FALSE(Has("has been changed")) << output;
        }
    }
}

// 32 s chosen in the optimized set-up and the burst mode write not answered: the page said "The
// wireless update rate has not been changed: the device refused a setting ... The device now holds:
// Triggered Update Rate: 1024000" while the device held the new rate. Its headline claims nothing a
// write without an answer may have done, and the periods it holds are in seconds.
TEST_F(UpdateRateFrameRunTest, WriteNotAnsweredIsNoRefusalAndThePeriodsHeldAreInSeconds)
{
    ASSERT_EQ(OpenSteps("4000",
                        "click 90 38\nkey UP\nkey RETURN\npress Next\nwait\npress Next\nsettle 120\npage\ndescribe -\n",
                        "--device compat_burst_cmd_0=178 --device compat_burst_mode_1=0 "
                        "--device event_notification_control_n=0 --device-code 109=time-out --device-report -"),
              0)
        << output;
    EXPECT_TRUE(
        Has("page: Method Aborted\n8082 DTMControlsWrenR1.DtmStaticLabel: The wireless update rate change did "
            "not go on: the device did not answer a setting of the change, so whether it took that setting "
            "is not known."))
        << output;
    // The burst mode not answered may have been taken as well.
    EXPECT_TRUE(
        Has("The device now holds: Triggered Update Rate: 32 s; Default Update Rate: 32 s. The device gave no "
            "final answer to settings of this method and they could not be put back, so it may now hold: Burst "
            "Mode: Enable on TDMA Data Link Layer.\n"))
        << output;
    EXPECT_TRUE(Has("changed: compat_update_per_0: 1920000 -> 1024000\n")) << output;
    EXPECT_FALSE(Has("refused")) << output;
    EXPECT_FALSE(Has("has not been changed")) << output;
}

}  // namespace
