// The wireless network join opened with "wren-frame open 125" against the simulated device, with
// the device's own data folder: the entry of network id and key (masked), the join offered and
// started, the wait for the radio and the end page; key and id reach the device and the radio joins.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <string>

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

// The key boxes dropped what their filter did not take: a key part typed "12,5" reached the device
// as 125, "-1" as 1. Every entry that is no whole number as typed is refused with its warning and
// nothing is written.
TEST_F(JoinFrameRunTest, EntriesThatAreNoWholeNumberAsTypedAreRefusedAndNothingIsWritten)
{
    ASSERT_EQ(Open("125", WREN_JOIN_TYPED_SCRIPT, "--device join_mode=0 --device-report -"), 0) << output;
    EXPECT_TRUE(
        Has("Warning: Type the number without thousands separators or spaces. Nothing was written. The "
            "network ID must be between 1 and 36863.\n"))
        << output;
    for (const char* part : {"1", "2", "3"})
        EXPECT_TRUE(Has(std::string("Warning: Invalid Range for Join Key Part ") + part)) << part << output;
    EXPECT_FALSE(Has("Join Key Part 4")) << output;
    EXPECT_TRUE(Has("device network_id = 1229\ndevice join_key_1 = 0\n")) << output;
    EXPECT_TRUE(Has("\nwrites:\n")) << output;
}

}  // namespace
