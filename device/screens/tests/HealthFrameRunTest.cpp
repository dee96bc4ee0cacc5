// The device's screens against a simulated device that refuses the reads they show, with the
// device's own data folder ("wren-frame open"): no picture or text shows a healthy state for a
// value the device did not give, and the texts a refused write and a validator hand on are no
// missing keys in strict mode. Beside them, on a device that answers: the alert panels' empty
// state and a failure alert's box.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class HealthFrameRunTest : public wren::test::FrameRunTest {
protected:
    // Writes the script's steps into the test's folder; its path.
    std::string Script(const std::string& name, const std::string& steps) const
    {
        const std::filesystem::path path = folder.Path() / name;
        std::ofstream(path) << steps;
        return path.string();
    }
};

// Command 48 (status bytes) refused with 64, 105 (burst messages) with 16, 91 (trend settings)
// with 64: the Overview's device status and simulation show "not read" (not the green check), its
// update rate "not read" (not "not published"); the Wireless screen keeps the burst rows with
// their read errors (not no rows at all); the Trends screen says its settings could not be read
// (not "not configured"). In the same run, in strict mode: the tag refused by its validator and
// the descriptor refused by the device (command 18 with 7) show their texts, which the status
// indicator took for text keys, so that strict mode reported them as missing.
TEST_F(HealthFrameRunTest, RefusedReadsShowNoHealthyStateAndHandedOnTextsAreNoMissingKeys)
{
    const std::string script = Script(
        "refused.script",
        "wait\npage\npng health-overview.png\n"
        // Configure, then its Wireless entry
        "click 90 563\nwait\nclick 33 98\nwait\npage\npng health-wireless.png\n"
        // Service Tools, then Trends and Communication
        "click 90 585\nwait\nclick 33 133\nwait\npage\npng health-trends.png\n"
        "click 33 120\nwait\npage\npng health-communication.png\n"
        // Configure, Manual Setup: a tag of nine characters, a new descriptor, Apply
        "click 90 39\nwait\nclick 33 85\nwait\npage\nclick 460 65\nkey END\ntype ABCDEFGHI\nkey TAB\n"
        "click 460 120\nkey END\ntype X\nclick 668 347\nwait\npng health-refused-write.png\n");
    // The validator's warning, the refused write, and at the end the edits are discarded.
    const std::string answers = Script("refused.answers", "buttonOk\nbuttonOk\nbuttonNo\n");
    ::setenv("WREN_STRICT", "1", 1);
    const int code = Open("1", script,
                          "--device-code 48=64 --device-code 105=16 --device-code 91=64 --device-code 18=7 --answers '" +
                              answers + "'");
    ::unsetenv("WREN_STRICT");
    ASSERT_EQ(code, 0) << output;
    EXPECT_TRUE(Has("The tag holds at most 8 characters.")) << output;
    EXPECT_TRUE(Has("command 18 (Write_Tag_Descriptor_Date) refused with response code 7")) << output;
    EXPECT_FALSE(Has("missing text")) << output;
    std::size_t at = 0;
    for (const char* line : {"page: Overview\n", "page: Wireless\n", "page: Trends\n", "page: Communication\n",
                             "page: Device Information\n"}) {
        at = output.find(line, at);
        ASSERT_NE(at, std::string::npos) << "in order, " << line << output;
    }
    ExpectGoldens(
        {"health-overview", "health-wireless", "health-trends", "health-communication", "health-refused-write"});
}

// The alert items refused (48 with 16, the alert history's command 143 with 64): both panels say
// that alerts could not be read, without the "No Active Alerts" picture.
TEST_F(HealthFrameRunTest, RefusedAlertReadsSayTheAlertsCouldNotBeRead)
{
    const std::string script =
        Script("alerts.script", "wait\npng health-alerts.png\nclick 130 18\nwait\npng health-alert-history.png\n");
    ASSERT_EQ(Open("3", script, "--device-code 48=16 --device-code 143=64"), 0) << output;
    ExpectGoldens({"health-alerts", "health-alert-history"});
}

// The electronics failure alert active, no alert in the history: the failure's box holds its
// detail button; the history page, titled as itself, shows "No Active Alerts" with its picture
// inside the frame.
TEST_F(HealthFrameRunTest, FailureBoxHoldsItsDetailButtonAndTheEmptyHistoryItsPicture)
{
    const std::string script = Script(
        "empty.script", "wait\npng alerts-electronics-failure.png\nclick 130 18\nwait\npng alert-history-empty.png\n");
    ASSERT_EQ(Open("3", script, "--device device_specific_status_0=8"), 0) << output;
    ExpectGoldens({"alerts-electronics-failure", "alert-history-empty"});
}

}  // namespace
