// The advanced broadcasting method opened with "wren-frame open 1037" against the simulated device,
// with the device's own data folder, the device answering burst command writes with the burst
// condition conflict warning: the hub, message 2 as found with its details, the message switched
// off, the conflict shown and its Next back to the hub, and Exit; and its event notification on a
// write-protected device.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using BroadcastingFrameRunTest = wren::test::FrameRunTest;
using EventNotificationFrameRunTest = wren::test::FrameRunTest;

TEST_F(BroadcastingFrameRunTest, MessageTwoSwitchedOffShowsTheConflictAndReturnsToTheHub)
{
    ASSERT_EQ(Open("1037", WREN_BROADCASTING_SCRIPT, "--device-code 108=8"), 0) << output;
    EXPECT_TRUE(Has("page: Advanced Broadcasting\npng: broadcasting-hub.png\npage: Burst Message 2\n")) << output;
    EXPECT_TRUE(Has("page: Burst Configuration\npng: broadcasting-conflict.png\n")) << output;
    EXPECT_TRUE(Has("device compat_burst_mode_1 = 0\n")) << output;
    EXPECT_TRUE(Has("page: Advanced Broadcasting\npng: broadcasting-hub-again.png\n")) << output;
    EXPECT_TRUE(Has("page: Method Complete\n")) << output;
    EXPECT_FALSE(Has("dialog (")) << "no entry was refused: " << output;
    // The access handlers the configuration names for the details: a continuous message leaves
    // the trigger level and the default update rate unused.
    std::ifstream describedFile(folder.Path() / "broadcasting-details.txt");
    std::stringstream described;
    described << describedFile.rdbuf();
    for (const char* line : {"1401 DTMControlsWrenR1.DTMDataTextBox: 0.00, edit, disabled",
                             "1405 DTMControlsWrenR1.DTMDataTextBox: 900, edit\n",
                             "1406 DTMControlsWrenR1.DTMDataTextBox: 3600, edit, disabled"})
        EXPECT_NE(described.str().find(line), std::string::npos) << line << "\n" << described.str();
    ExpectGoldens({"broadcasting-hub", "broadcasting-message", "broadcasting-details", "broadcasting-conflict",
                   "broadcasting-hub-again", "broadcasting-complete"});
}

// The period box dropped what its filter did not take: "12,5" s reached the device as 125 s and
// "60.5" as 605 s. A period that is no number as typed is refused naming the field and the range,
// nothing written; "60.5" is written as 60.5 s.
TEST_F(BroadcastingFrameRunTest, PeriodIsWrittenAsTypedOrRefused)
{
    ASSERT_EQ(Open("970", WREN_BURST_PERIOD_TYPED_SCRIPT, "--device-report -"), 0) << output;
    EXPECT_TRUE(
        Has("Warning: Update Rate: Type the number without thousands separators or spaces. Nothing was "
            "written. Enter a number of seconds from 0 to 134217.727.\n"))
        << output;
    EXPECT_TRUE(Has("device compat_update_per_1 = 28800000\n")) << "nothing written after the refusal: " << output;
    EXPECT_TRUE(Has("device compat_update_per_1 = 1936000\n")) << output;
    EXPECT_TRUE(Has("changed: compat_update_per_1: 28800000 -> 1936000\n")) << output;
}

// A write-protected device refuses all three writes: each notice goes on with the writes left and
// the method never claims the event notification configured (before, it ended on "The event
// notification has been configured."). Strict: every name the run looks up exists.
TEST_F(EventNotificationFrameRunTest, WriteProtectedDeviceEndsOnWhatItDidNotTake)
{
    ::setenv("WREN_STRICT", "1", 1);
    const int exitCode =
        Open("1037", WREN_EVENTS_WRITE_PROTECTED_SCRIPT,
             "--device event_notification_control_n=1 --device-code 116=7 --device-code 117=7 --device-code 118=7");
    ::unsetenv("WREN_STRICT");
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(
        Has("png: events-timing.png\npage: Event Notification\npage: Event Notification\n"
            "page: Event Notification\npage: Advanced Broadcasting\npng: events-refused.png\n"
            "8082 DTMControlsWrenR1.DtmStaticLabel: The event notification has not been configured "
            "completely: the device is write-protected and did not take the status masks, the timing, "
            "the control.\n"))
        << output;
    ExpectGoldens({"events-masks", "events-timing", "events-refused"});
}

// A change the device refuses part-way ends on a page that tells what the device holds, the device
// as it was (before, the optimizations' set-up claimed "The burst configuration has been changed."
// with event notification still on, and a cancel after the status masks were taken left them).
TEST_F(BroadcastingFrameRunTest, RefusedOrCancelledChangesLeaveTheDeviceAsItWas)
{
    // The burst set-up the optimizations are kept on (the generic one is asked whether to enable them).
    const std::string optimized =
        "--device compat_burst_cmd_0=178 --device compat_burst_mode_1=0 --device compat_burst_mode_2=0";
    const struct {
        const char* name;
        std::string options;
        std::string script;
        std::vector<std::string> expected;
    } cases[] = {
        {"optimizations kept, event notification refused",
         optimized + " --device event_notification_control_n=1 --device-code 118=16",
         "click 37 201\nclick 402 333\nwait\nsettle 30\nclick 402 333\nwait\nwait\nwait\nwait\npage\ndescribe -\n",
         {"page: Method Aborted\n", "Access restricted / The device keeps the settings it had."}},
        // The event notification answered busy throughout: the page repeats the write for about half
        // a minute and then tells it (the run used to end its script on "Please wait...").
        {"optimizations kept, event notification busy",
         optimized + " --device event_notification_control_n=1 --device-code 118=busy",
         "click 37 201\npress Next\nsettle 30\npress Next\nsettle\npage\ndescribe -\n",
         {"page: Burst Configuration\n", "The device stayed busy.", "The device keeps the settings it had."}},
        {"event notification cancelled after the masks were taken",
         "--device event_notification_control_n=1 --device-code 117=7",
         "click 37 175\nclick 402 333\nwait\nclick 402 333\nwait\nclick 402 333\nwait\nwait\n"
         "click 488 333\nwait\npage\ndescribe -\n",
         {"page: Method Cancelled\n", "the device holds the values it had before"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto path = folder.Path() / "refused.script";
        std::ofstream(path) << row.script;
        ASSERT_EQ(Open("1037", path.string(), row.options + " --device-report -"), 0) << output;
        for (const std::string& line : row.expected) EXPECT_TRUE(Has(line)) << line << "\n" << output;
        EXPECT_FALSE(Has("changed: compat_")) << output;
        EXPECT_FALSE(Has("changed: event_")) << output;
        EXPECT_FALSE(Has("changed: device_specific")) << output;
        EXPECT_FALSE(Has("has been changed")) << output;
    }
}

// Burst message 2's update rate set to 120 s, which the device takes as the nearest rate it supports,
// after a first attempt whose trigger the device refused (invalid trigger mode: its page puts the
// period back and returns to the hub): the notice's Next writes the trigger and the message's
// success page shows. Before, the change stayed journaled there and was put back as the window
// went, after the page had claimed it; the close now names it as staying.
TEST_F(BroadcastingFrameRunTest, AdjustedUpdateRateStaysAfterItsSuccessPage)
{
    const std::string change =
        "click 37 123\npress Next\nsettle\npress Next\nsettle\nclick 244 156\nkey END\nkey BACK\nkey BACK\n"
        "key BACK\ntype 120\nwait\npress Next\nsettle\npage\npress Next\nsettle\npage\ndescribe -\n";
    const auto path = folder.Path() / "adjusted.script";
    std::ofstream(path) << "fault 104=13 1\n" << change << "press Next\nsettle\n" << change;
    ASSERT_EQ(Open("1037", path.string(), "--device sim_adjust_update_period=1 --device-report -"), 0) << output;
    EXPECT_TRUE(Has("The trigger mode selected is not compatible with the burst command.")) << output;
    EXPECT_TRUE(Has("8082 DTMControlsWrenR1.DtmStaticLabel: Burst message 2 was successfully configured.\n")) << output;
    EXPECT_TRUE(Has("changed: compat_update_per_1: 28800000 -> 3840000\n")) << output;
    // The window closed on the success page: nothing is put back, and what stays is named.
    EXPECT_TRUE(
        Has("dialog (messageExclamation, buttonsOk): Warning: Changes this method completed before stay in "
            "the device: burst message 2 (Triggered Update Rate of burst message 2).\n"))
        << output;
    EXPECT_EQ(output.find("dialog ("), output.rfind("dialog (")) << "one message: " << output;
}

class BroadcastingChoiceFrameRunTest : public wren::test::FrameRunTest {
protected:
    int Run(const std::string& steps, const std::string& options)
    {
        return OpenSteps("1037", steps, options + " --device-report -");
    }
};

// "Disable Advanced Broadcasting" on the generic set-up (the simulator's default) asked "...
// optimizations ... Keep them?" with "Yes - Continue" chosen, and Next put the optimized set-up into
// the device (command 9 -> 178, burst message 2 off). The question fits the set-up read, and what
// keeps the device's set-up is chosen at first.
TEST_F(BroadcastingChoiceFrameRunTest, OptimizationsQuestionFitsTheSetUpTheDeviceHolds)
{
    const std::string steps =
        "click 37 201\npress Next\nwait\nsettle 60\npage\ndescribe -\npress Next\nsettle 120\n"
        "page\ndescribe -\n";
    const struct {
        const char* name;
        const char* options;
        std::vector<std::string> shown;
        bool written;
    } cases[] = {
        {"generic",
         "",
         {"6077 DTMControlsWrenR1.DtmStaticLabel: The device's burst messages are in the generic set-up: it does "
          "not use the broadcasting optimizations, which publish its measurements with the least power. Enable them?\n"
          "1382 Button: No - Continue, radio button, checked\n1383 Button: Yes - Enable optimizations, radio button, "
          "not checked\n",
          "8082 DTMControlsWrenR1.DtmStaticLabel: The burst configuration has not been changed: the device keeps its "
          "generic set-up.\n"},
         false},
        {"optimized",
         "--device compat_burst_cmd_0=178 --device compat_burst_mode_1=0 --device compat_burst_mode_2=0",
         {"6077 DTMControlsWrenR1.DtmStaticLabel: The device's broadcasting optimizations publish its measurements "
          "with the least power. Keep them?\n1382 Button: Yes - Continue, radio button, checked\n",
          "8082 DTMControlsWrenR1.DtmStaticLabel: The burst configuration has been changed. The settings changed: "
          "Fifth Variable of burst message 1, Sixth Variable of burst message 1.\n"},
         true},
        {"set-up not read",
         "--device-code 105=64",
         {"The burst configuration has not been changed: the present burst settings of the device could not be "
          "read"},
         false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Run(steps, row.options), 0) << output;
        for (const std::string& line : row.shown) EXPECT_TRUE(Has(line)) << line << "\n" << output;
        EXPECT_EQ(Has("changed: compat_burst_cmd_0"), false) << output;
        EXPECT_EQ(!Has("writes:\n"), row.written) << output;
    }
}

// An update rate typed, then Back and Next: the page showed the old rate again and Next ended on
// "Burst message 1 was successfully configured." with nothing written. What was typed stays and is
// written once.
TEST_F(BroadcastingChoiceFrameRunTest, TypedRateStaysAcrossBackAndNext)
{
    const std::string toDetails = "click 37 97\npress Next\nwait\npress Next\nwait\nsettle 60\n";
    const std::string typed = "click 244 156\nkey END\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\n";
    ASSERT_EQ(Run(toDetails + typed +
                      "type 120\npress < Back\nwait\nsettle 60\npage\npress Next\nwait\nsettle 60\n"
                      "page\ndescribe -\npress Next\nsettle 90\npage\ndescribe -\n",
                  ""),
              0)
        << output;
    EXPECT_TRUE(Has("1405 DTMControlsWrenR1.DTMDataTextBox: Value Changed; 120, edit\n")) << output;
    EXPECT_TRUE(Has("Burst message 1 was successfully configured.")) << output;
    EXPECT_TRUE(Has("writes: 103 104\n")) << "each written once: " << output;
    EXPECT_TRUE(Has("changed: compat_update_per_0: 1920000 -> 3840000\n")) << output;
}

// An update rate of 0 s was taken (the device sets 1 s) and no page said which rate was set.
TEST_F(BroadcastingChoiceFrameRunTest, RateTheDeviceSetIsNamed)
{
    const std::string steps =
        "click 37 97\npress Next\nwait\npress Next\nwait\nsettle 60\nclick 244 156\nkey END\nkey BACK\nkey BACK\n"
        "key BACK\nkey BACK\nkey BACK\nkey BACK\ntype 0\npress Next\nsettle 90\npage\ndescribe -\n"
        "device compat_update_per_0\n";
    ASSERT_EQ(Run(steps, ""), 0) << output;
    EXPECT_TRUE(
        Has("DtmStaticLabel: The device set the wireless update rate to the nearest rate it supports. The "
            "device now holds: Triggered Update Rate: 1 s; Default Update Rate: 3600 s.\n"))
        << output;
    EXPECT_TRUE(Has("device compat_update_per_0 = 32000\n")) << output;
}

// The optimizations' set-up with a write refused (64) or not answered: the change is put back and
// the page says what the device holds; the hub's Exit ends the method without a claim of the change.
TEST_F(BroadcastingChoiceFrameRunTest, SetUpWriteNotTakenIsPutBack)
{
    const std::string steps =
        "click 37 201\npress Next\nwait\nsettle 60\nclick 45 159\npress Next\nsettle 150\npage\n"
        "describe -\npress Next\nwait\npage\ndescribe -\n";
    for (const char* fault : {"108=64", "109=64", "107=time-out"}) {
        SCOPED_TRACE(fault);
        ASSERT_EQ(Run(steps, std::string("--device-code ") + fault), 0) << output;
        EXPECT_TRUE(Has("page: Method Aborted\n")) << output;
        EXPECT_FALSE(Has("has been changed")) << output;
        EXPECT_FALSE(Has("changed: compat_burst_cmd_0")) << output;
        EXPECT_FALSE(Has("changed: compat_burst_mode_")) << output;
    }
}

// A write without an answer in the middle of the set-up: the settings already written could not be
// put back once the device was lost, and the page that said so gave way to the lost-connection page
// ("what it changed before may stay in the device") without naming them.
TEST_F(BroadcastingChoiceFrameRunTest, LostConnectionNamesTheSetUpLeftInTheDevice)
{
    const std::string steps =
        "click 37 201\npress Next\nwait\nsettle 60\nclick 45 159\npress Next\nsettle 150\npress Next\nwait\n"
        "page\ndescribe -\n";
    ASSERT_EQ(Run(steps, "--device-code 104=time-out"), 0) << output;
    EXPECT_TRUE(Has("dialog answered: buttonNo\n")) << output;
    EXPECT_TRUE(
        Has("DtmStaticLabel: The connection to the device was lost, so the method stopped: what it changed before "
            "may stay in the device. Click Finish to close it. / The settings already written could not all be put "
            "back. The device now holds: Burst Command: Publish Optimized Data;"))
        << output;
    EXPECT_TRUE(Has("changed: compat_burst_cmd_0: 9 -> 178\n")) << output;
}

}  // namespace
