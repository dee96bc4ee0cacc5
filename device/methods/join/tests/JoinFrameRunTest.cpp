// The wireless network join opened with "wren-frame open 125" against the simulated device, with
// the device's own data folder: the entry of network id and key, the join offered and started,
// the wait for the radio and the end page; the key and id reach the device and the device joins.
#include "frame/FrameCommands.h"
#include "frame/tests/FrameTestSupport.h"

#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class JoinFrameRunTest : public wren::test::RegisteredFrameTest {
protected:
    int Run(std::vector<std::string> args)
    {
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        const int code = wren::frame::RunCommand(args, sink.get(), sink.get());
        std::filesystem::current_path(before);
        return code;
    }
    bool Has(const std::string& text) { return Output().find(text) != std::string::npos; }
};

TEST_F(JoinFrameRunTest, JoinRunsFromTheKeysToTheJoinedDevice)
{
    const int code = Run({"open", "125", "--device", "join_mode=0", "--input", WREN_JOIN_SCRIPT});
    const std::string output = Output();
    ASSERT_EQ(code, wren::frame::kExitOk) << output;
    EXPECT_NE(output.find("page: Join Device to Network\n"), std::string::npos) << output;
    EXPECT_TRUE(Has("device network_id = 4321")) << output;
    EXPECT_TRUE(Has("device join_key_2 = 22222222")) << output;
    EXPECT_TRUE(Has("device join_mode = 1")) << "the join was requested: " << output;
    EXPECT_TRUE(Has("device wireless_mode = 4")) << "the device joined: " << output;
    for (const char* name : {"join-keys", "join-attempt", "join-waiting", "join-done"}) {
        SCOPED_TRACE(name);
        const auto image = wren::gdi::Surface::ReadPng((folder.Path() / (std::string(name) + ".png")).string());
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(wren::test::MatchesGolden(*image, name, 8, 40));
    }
}

}  // namespace
