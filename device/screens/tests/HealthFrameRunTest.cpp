// The device's screens against a simulated device that refuses the reads they show, with the
// device's own data folder ("wren-frame open"): no picture or text shows a healthy state for a
// value the device did not give, and the texts a refused write and a validator hand on are no
// missing keys in strict mode. Beside them, on a device that answers: the alert panels' empty
// state and a failure alert's box. What the screens say is read from the frame's description of
// the window (a line per visible control); the alert panels' pictures are compared with goldens.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class HealthFrameRunTest : public wren::test::FrameRunTest {
protected:
    // Writes the text into the test's folder; its path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::filesystem::path path = folder.Path() / name;
        std::ofstream(path) << text;
        return path.string();
    }
    static std::size_t Count(const std::string& text, const std::string& words)
    {
        std::size_t count = 0;
        for (std::size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1)) ++count;
        return count;
    }
};

// Texts and pictures that claim a state the device reports; none may show for a read it refused.
const std::vector<std::string> kHealthyClaims = {"Device Status: Good", "Simulation Status: Simulation active",
                                                 "Update rate: not published", "Data history is not configured.",
                                                 "No Active Alerts"};

// The screens that show command 48 (status bytes), 105 (burst messages) and 91 (trend settings)
// through the navigation, each command refused with the code.
const char kRefusedScreens[] =
    "wait\npage\ndescribe overview.txt\n"
    // Configure, then its Wireless entry
    "click 90 563\nwait\nclick 33 98\nwait\npage\ndescribe wireless.txt\n"
    // Service Tools, then Trends
    "click 90 585\nwait\nclick 33 133\nwait\npage\ndescribe trends.txt\n";

// Configure, Manual Setup: a tag typed past its eight characters (typing stops at the limit), a new
// descriptor, Apply.
const char kRefusedWrite[] =
    "click 90 39\nwait\nclick 33 85\nwait\npage\nclick 460 65\nkey END\nkey BACK\ntype ABCDEFGHI\nkey TAB\n"
    "click 460 120\nkey END\ntype X\nclick 668 347\nwait\n";

struct RefusalCase {
    const char* code;
    bool read;          // the DTM stays connected and shows what it could not read (a busy device is lost)
    bool refusedWrite;  // then, in strict mode, a write the validator and the device refuse
};

class RefusedReads : public HealthFrameRunTest, public ::testing::WithParamInterface<RefusalCase> {};

// Command 48 refused showed the device status "good" with its green check, 105 hid every burst row
// and the update rate read "not published", 91 read "Data history is not configured". A
// validator's message and the refusal text of command 18 reached the status indicator, which took
// them for text keys: strict mode reported them as missing texts (exit 3).
TEST_P(RefusedReads, ScreensShowNoHealthyStateForWhatTheDeviceRefused)
{
    const RefusalCase& c = GetParam();
    const std::string code = c.code;
    std::string options = "--device-code 48=" + code + " --device-code 105=" + code + " --device-code 91=" + code;
    std::string steps = kRefusedScreens;
    if (c.refusedWrite) {
        steps += kRefusedWrite;
        // The refused write, and at the end the edits are discarded.
        options += " --device-code 18=7 --answers '" + Write("refused.answers", "buttonOk\nbuttonNo\n") + "'";
        ::setenv("WREN_STRICT", "1", 1);
    }
    const int exitCode = Open("1", Write("refused.script", steps), options);
    ::unsetenv("WREN_STRICT");
    ASSERT_EQ(exitCode, 0) << output;
    const std::string screens = Described("overview.txt") + Described("wireless.txt") + Described("trends.txt");
    for (const std::string& claim : kHealthyClaims) EXPECT_EQ(screens.find(claim), std::string::npos) << claim;
    if (c.read) {
        const std::string overview = Described("overview.txt");
        for (const char* words : {"Device Status: Not read", "Simulation Status: Not read", "Update rate: not read"})
            EXPECT_NE(overview.find(words), std::string::npos) << words << "\n" << overview;
        // The three burst rows stay, each command box with its read error.
        EXPECT_EQ(Count(Described("wireless.txt"), "DTMDataComboBox: combo box, disabled; Read Error"), 3u)
            << Described("wireless.txt");
        EXPECT_NE(Described("trends.txt").find("Data history settings could not be read."), std::string::npos)
            << Described("trends.txt");
    }
    if (c.refusedWrite) {
        EXPECT_FALSE(Has("The tag holds at most 8 characters.")) << "typing stopped at the tag's length\n" << output;
        EXPECT_TRUE(Has("command 18 (Write_Tag_Descriptor_Date) refused with response code 7")) << output;
        EXPECT_FALSE(Has("missing text")) << output;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, RefusedReads,
                         ::testing::Values(RefusalCase{"64", true, true}, RefusalCase{"16", true, false},
                                           RefusalCase{"busy", false, false}));

// The alert items refused: both panels say that alerts could not be read, without the "No Active
// Alerts" picture.
TEST_F(HealthFrameRunTest, RefusedAlertReadsSayTheAlertsCouldNotBeRead)
{
    const std::string script = Write("alerts.script",
                                     "wait\npng health-alerts.png\ndescribe active.txt\n"
                                     "click 130 18\nwait\npng health-alert-history.png\ndescribe history.txt\n");
    for (const char* codes :
         {"--device-code 48=16 --device-code 143=64", "--device-code 48=busy --device-code 143=busy"}) {
        SCOPED_TRACE(codes);
        ASSERT_EQ(Open("3", script, codes), 0) << output;
        const std::string panels = Described("active.txt") + Described("history.txt");
        for (const std::string& claim : kHealthyClaims) EXPECT_EQ(panels.find(claim), std::string::npos) << claim;
        if (std::string(codes).find("busy") == std::string::npos) {
            EXPECT_EQ(Count(panels, "Alerts could not be read"), 2u) << panels;
            ExpectGoldens({"health-alerts", "health-alert-history"});
        }
    }
}

// The electronics failure alert active, no alert in the history: the failure's box holds its
// detail button; the history page, titled as itself, shows "No Active Alerts" with its picture
// inside the frame.
TEST_F(HealthFrameRunTest, FailureBoxHoldsItsDetailButtonAndTheEmptyHistoryItsPicture)
{
    const std::string script = Write("empty.script",
                                     "wait\npng alerts-electronics-failure.png\nclick 130 18\nwait\npng "
                                     "alert-history-empty.png\ndescribe history.txt\n");
    ASSERT_EQ(Open("3", script, "--device device_specific_status_0=8"), 0) << output;
    EXPECT_NE(Described("history.txt").find("tabs: Active Alerts | Alert History"), std::string::npos)
        << Described("history.txt");
    ExpectGoldens({"alerts-electronics-failure", "alert-history-empty"});
}

// The alert panels scrolled over a fixed page of 1600 pixels: an empty panel showed a scroll bar
// over nothing, which a whole-page image kept however far the window grew. The range follows the
// boxes laid out now: the empty panel's whole page has no scroll bar of its own.
TEST_F(HealthFrameRunTest, WholePageOfAnEmptyAlertPanelHasNoScrollBarOfItsOwn)
{
    const std::string script = Write("whole.script", "wait\npng alerts-whole-page-empty.png\n");
    ASSERT_EQ(Open("3", script, "--whole-page"), 0) << output;
    ExpectGoldens({"alerts-whole-page-empty"});
}

// A sensor failure (bit 7 of device-specific status 3, "Sensor 1 failure") showed no alert while
// the Overview said "Failed": the failed group holds the sensor failure's box with its gauge.
TEST_F(HealthFrameRunTest, SensorFailureShowsItsAlertBox)
{
    const std::string script = Write("sensor.script", "wait\npng alerts-sensor-failure.png\ndescribe active.txt\n");
    ASSERT_EQ(Open("15", script, "--device device_specific_status_3=128"), 0) << output;
    const std::string active = Described("active.txt");
    for (const char* words :
         {"0 Button: Failed - Fix Now, group", "0 Button: Sensor Failure, group", "The sensor is open or shorted."})
        EXPECT_NE(active.find(words), std::string::npos) << words << "\n" << active;
    EXPECT_EQ(active.find("No Active Alerts"), std::string::npos) << active;
    ExpectGoldens({"alerts-sensor-failure"});
}

// The device variables' command timing out lost the device: the Overview still showed the device,
// the connection and the variable as good and the update rate; now each status says that the device
// does not answer and no rate is shown. The gauge was a blank box without a reason ("no value"): it
// shows the read error: once the device was found lost, the connection to it.
TEST_F(HealthFrameRunTest, OverviewOfALostDeviceShowsNothingAsGood)
{
    std::string steps;
    for (int wait = 0; wait < 10; ++wait) steps += "wait\n";
    const std::string script = Write("lost.script", steps + "png overview-device-lost.png\ndescribe overview.txt\n");
    ASSERT_EQ(Open("10", script, "--device-code 33=time-out"), 0) << output;
    const std::string overview = Described("overview.txt");
    for (const std::string& claim : kHealthyClaims) EXPECT_EQ(overview.find(claim), std::string::npos) << claim;
    for (const char* words :
         {"Device Status: No answer from the device", "Communication Status: No answer from the device",
          "Variable Status: No answer from the device", "Update rate: not read",
          "DTMDataGuageControl: Sensor, Read Error: The connection to the device was lost"})
        EXPECT_NE(overview.find(words), std::string::npos) << words << "\n" << overview;
    EXPECT_EQ(overview.find("Connected"), std::string::npos) << overview;
    ExpectGoldens({"overview-device-lost"});
}

// The device refusing the variables' command (64) left the gauge a blank box without a reason
// ("no value"); the pictures of the statuses the device did give stay as read.
TEST_F(HealthFrameRunTest, OverviewGaugeTellsWhyItsValueWasRefused)
{
    const std::string script = Write("refused.script", "wait\npng overview-gauge-refused.png\ndescribe overview.txt\n");
    ASSERT_EQ(Open("10", script, "--device-code 33=64"), 0) << output;
    const std::string overview = Described("overview.txt");
    for (const char* words :
         {"DTMDataGuageControl: Sensor, Read Error: The device does not implement the command", "Device Status: Good"})
        EXPECT_NE(overview.find(words), std::string::npos) << words << "\n" << overview;
    ExpectGoldens({"overview-gauge-refused"});
}

// Before the first read has ended, the status pictures say so instead of showing no image.
TEST_F(HealthFrameRunTest, StatusPicturesTellNotReadYetWhileTheFirstReadRuns)
{
    const std::string script = Write("first.script", "describe overview.txt\n");
    ASSERT_EQ(Open("10", script, "--device-code 33=time-out"), 0) << output;
    const std::string overview = Described("overview.txt");
    EXPECT_EQ(overview.find("no image"), std::string::npos) << overview;
    for (const char* words :
         {"Device Status: Not read yet", "Communication Status: Not read yet", "Variable Status: Not read yet"})
        EXPECT_NE(overview.find(words), std::string::npos) << words << "\n" << overview;
}

}  // namespace
