// The wireless network join opened with "wren-frame open 125" against the simulated device, with
// the device's own data folder: the entry of network id and key (masked), the join offered and
// started, the wait for the radio and the end page; key and id reach the device and the radio joins.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

namespace {

using JoinFrameRunTest = wren::test::FrameRunTest;

TEST_F(JoinFrameRunTest, JoinRunsFromTheKeysToTheJoinedDevice)
{
    ASSERT_EQ(Open("125", WREN_JOIN_SCRIPT, "--device join_mode=0"), 0) << output;
    EXPECT_TRUE(Has("page: Join Device to Network\n")) << output;
    EXPECT_TRUE(Has("device network_id = 4321")) << output;
    EXPECT_TRUE(Has("device join_key_2 = 22222222")) << output;
    EXPECT_TRUE(Has("device join_mode = 1")) << "the join was requested: " << output;
    EXPECT_TRUE(Has("device join_attempts = 2")) << "the radio counted the join attempt: " << output;
    ExpectGoldens({"join-keys", "join-attempt", "join-waiting", "join-done"});
}

}  // namespace
