// The wireless network join opened with "wren-frame open 125" against the simulated device, with
// the device's own data folder: the entry of network id and key (masked), the join offered and
// started, the wait for the radio and the end page; key and id reach the device and the radio joins.

#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameProgram.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

class JoinFrameRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Frame("register"), 0) << output; }

    // Runs wren-frame with the arguments in the test's folder (where the script's images go); its
    // exit code, its output in `output`.
    int Frame(const std::string& arguments)
    {
        return wren::test::RunFrameProgram(WREN_FRAME, folder.Path(), arguments, output);
    }
    bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }

    wren::test::TempFolder folder;
    std::string output;
};

TEST_F(JoinFrameRunTest, JoinRunsFromTheKeysToTheJoinedDevice)
{
    ASSERT_EQ(Frame("open 125 --device join_mode=0 --input '" WREN_JOIN_SCRIPT "'"), 0) << output;
    EXPECT_TRUE(Has("page: Join Device to Network\n")) << output;
    EXPECT_TRUE(Has("device network_id = 4321")) << output;
    EXPECT_TRUE(Has("device join_key_2 = 22222222")) << output;
    EXPECT_TRUE(Has("device join_mode = 1")) << "the join was requested: " << output;
    EXPECT_TRUE(Has("device join_attempts = 2")) << "the radio counted the join attempt: " << output;
    for (const char* name : {"join-keys", "join-attempt", "join-waiting", "join-done"}) {
        SCOPED_TRACE(name);
        const auto image = wren::gdi::Surface::ReadPng((folder.Path() / (std::string(name) + ".png")).string());
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(wren::test::MatchesGolden(*image, name, 8, 40));
    }
}

}  // namespace
