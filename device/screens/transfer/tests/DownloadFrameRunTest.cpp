// The download page in the reference frame against the simulated device: what the join key boxes
// take when the user sends the changes.
#include <gtest/gtest.h>

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

using DownloadFrameRunTest = wren::test::FrameRunTest;

// The join key boxes had no text type: a part typed "12,5" was kept as 125 and "-1" as 1. Now a
// part is a number box, and what is no whole number from 0 to 4294967295 as typed is refused with
// that range when the changes are sent; the offline data set does not take it.
TEST_F(DownloadFrameRunTest, JoinKeyPartIsTakenAsTypedOrRefusedWithItsRange)
{
    struct Case {
        const char* typed;
        const char* box;  // the box's words after the typing
        bool taken;
    };
    const Case cases[] = {
        {"12,5", "\",\" is not part of a number here", false},
        {"-1", "A join key part is a whole number from 0 to 4294967295.", false},
        {"60.5", "'60.5' is not a whole number. A join key part is a whole number from 0 to 4294967295.", false},
        {"42", "Value Changed; 2 characters hidden", true},
    };
    std::ifstream in(WREN_DOWNLOAD_JOIN_KEY_SCRIPT);
    const std::string steps{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string script = steps;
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
}

}  // namespace
