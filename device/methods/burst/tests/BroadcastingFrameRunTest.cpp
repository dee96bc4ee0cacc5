// The advanced broadcasting method opened with "wren-frame open 1037" against the simulated device,
// with the device's own data folder, the device answering burst command writes with the burst
// condition conflict warning: the hub, message 2 as found with its details, the message switched
// off, the conflict shown and its Next back to the hub, and Exit.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <fstream>
#include <sstream>

namespace {

using BroadcastingFrameRunTest = wren::test::FrameRunTest;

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

}  // namespace
