// The download page in the reference frame against the simulated device: what the join key boxes
// take when the user sends the changes.
#include <gtest/gtest.h>

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

using DownloadFrameRunTest = wren::test::FrameRunTest;

// The join key boxes had no text type: a part typed "12,5" was kept as 125 and "-1" as 1. Now a
// part is a number box, and what is no whole number from 0 to 4294967295 as typed is refused with
// that range when the changes are sent; the offline data set does not take it.
struct JoinKeyCase {
    const char* typed;
    const char* box;  // the box's words after the typing
    bool taken;
};

void PrintTo(const JoinKeyCase& c, std::ostream* os) { *os << c.typed; }

class JoinKeyPart : public DownloadFrameRunTest, public ::testing::WithParamInterface<JoinKeyCase> {};

TEST_P(JoinKeyPart, IsTakenAsTypedOrRefusedWithItsRange)
{
    const JoinKeyCase& c = GetParam();
    std::ifstream in(WREN_DOWNLOAD_JOIN_KEY_SCRIPT);
    std::string script{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    script.replace(script.find("type TYPED"), 10, std::string("type ") + c.typed);
    const std::string path = (folder.Path() / "join-key.script").string();
    std::ofstream(path) << script;
    ASSERT_EQ(Open("9785", path, "--device-report -"), 0) << output;
    EXPECT_TRUE(Has(std::string("8132 DTMControlsWrenR1.DTMDataTextBox: ") + c.box)) << output;
    const bool warned = Has("Warning: Invalid Value: Join Key Part 1\n") &&
                        Has("A join key part is a whole number from 0 to 4294967295.\n");
    EXPECT_EQ(warned, !c.taken) << output;
    EXPECT_EQ(Has("fdt:name=\"Join Key Part 1\""), c.taken) << "the data set took it: " << output;
    EXPECT_TRUE(Has("\nwrites:\n")) << "the device is written by a download only: " << output;
}

// One frame run each: CTest runs them side by side.
INSTANTIATE_TEST_SUITE_P(
    Typed, JoinKeyPart,
    ::testing::Values(JoinKeyCase{"12,5", "\",\" is not part of a number here", false},
                      JoinKeyCase{"-1", "A join key part is a whole number from 0 to 4294967295.", false},
                      JoinKeyCase{"60.5",
                                  "'60.5' is not a whole number. A join key part is a whole number from 0 to "
                                  "4294967295.",
                                  false},
                      JoinKeyCase{"42", "Value Changed; 2 characters hidden", true}));

// The commands of the run's "writes:" line of the device report.
std::set<int> WrittenCommands(const std::string& output)
{
    std::set<int> commands;
    const std::size_t line = output.find("\nwrites:");
    if (line == std::string::npos) return commands;
    std::istringstream numbers(output.substr(line + 8, output.find('\n', line + 1) - line - 8));
    for (int command = 0; numbers >> command;) commands.insert(command);
    return commands;
}

// A "Download" box unticked, or "Download None" pressed, showed every box unticked while Apply
// stayed disabled, and the next download wrote all the groups. Now a changed box enables Apply, a
// download asks first about a choice not yet stored, and what the boxes show is what is written
// (the device's display mode, set to 0 beforehand, tells whether "Display Mode" was written).
struct ChoiceCase {
    const char* label;
    std::string steps;  // up to the download
    std::set<int> written;
    bool displayWritten;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.label; }

// From the tab row, the "Download" box of "Display Mode" (6037) by the template's tab order.
std::string ToDisplayBox()
{
    std::string steps = "click 135 18\nwait\n";
    for (int tab = 0; tab < 72; ++tab) steps += "key TAB\n";
    return steps;
}

const std::set<int> kPageOne = {35, 44, 53, 103, 104, 107, 108, 109, 147, 151, 155, 157, 174, 175, 771};

std::set<int> WithoutDisplay()
{
    std::set<int> written = kPageOne;
    written.erase(147);
    written.erase(151);
    return written;
}

class DownloadChoice : public DownloadFrameRunTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(DownloadChoice, WritesTheGroupsTheBoxesShow)
{
    const ChoiceCase& c = GetParam();
    const int code = OpenSteps("9785",
                               "wait\n" + c.steps +
                                   "device lcd_operating_mode=0\ndownload\nwait\ndescribe after.txt\n"
                                   "device lcd_operating_mode\nclose\n",
                               "--device-report -");
    EXPECT_EQ(WrittenCommands(output), c.written) << output;
    if (c.written.empty()) {
        // The download fails, and says why; the script ends there.
        EXPECT_NE(code, 0) << output;
        EXPECT_TRUE(Has("DTM: No items to download")) << output;
        EXPECT_TRUE(Has("changed: lcd_operating_mode: 2 -> 0\n")) << "nothing written back: " << output;
        return;
    }
    ASSERT_EQ(code, 0) << output;
    EXPECT_EQ(Has("device lcd_operating_mode = 2\n"), c.displayWritten) << output;
    // After the download nothing is left unstored: the boxes show the choice written.
    EXPECT_NE(Described("after.txt").find("11000 Button: Apply, button, disabled"), std::string::npos)
        << Described("after.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, DownloadChoice,
    ::testing::Values(ChoiceCase{"display box unticked and applied", ToDisplayBox() + "key SPACE\npress Apply\nwait\n",
                                 WithoutDisplay(), false},
                      ChoiceCase{"display box unticked, the download's question answered Yes",
                                 ToDisplayBox() + "key SPACE\nanswer buttonYes\n", WithoutDisplay(), false},
                      ChoiceCase{"display box unticked, the download's question answered No",
                                 ToDisplayBox() + "key SPACE\nanswer buttonNo\n", kPageOne, true},
                      ChoiceCase{"Download None on page one, applied",
                                 "click 135 18\nwait\npress Download None\npress Apply\nwait\n",
                                 {},
                                 false},
                      ChoiceCase{"Download None on page two, applied",
                                 "click 135 18\nwait\nclick 200 18\nwait\npress Download None\npress Apply\nwait\n",
                                 kPageOne, true}));

}  // namespace
