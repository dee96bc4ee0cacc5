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
    // "12,5", "-1" and "1.5" are no whole numbers: they were refused as "Invalid Range".
    for (const char* part : {"1", "2", "3"}) {
        EXPECT_TRUE(Has(std::string("Warning: Join Key Part ") + part +
                        " is not a whole number: type digits only (0 to 4294967295)"))
            << part << output;
    }
    EXPECT_FALSE(Has("Invalid Range for Join Key Part")) << output;
    EXPECT_FALSE(Has("Join Key Part 4")) << output;
    EXPECT_TRUE(Has("device network_id = 1229\ndevice join_key_1 = 0\n")) << output;
    EXPECT_TRUE(Has("\nwrites:\n")) << output;
}

// The Network ID and the four key parts typed, then Next: what join-frame.script does first.
constexpr const char* kKeysTyped =
    "click 210 52\nkey END\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\ntype 4321\n"
    "click 210 118\nkey END\ntype 11111111\nclick 210 142\nkey END\ntype 22222222\n"
    "click 210 167\nkey END\ntype 33333333\nclick 210 191\nkey END\ntype 44444444\n"
    "click 280 227\nwait\n";

class JoinRefusalFrameRunTest : public wren::test::FrameRunTest {
protected:
    int Run(const std::string& steps, const std::string& options)
    {
        std::string all = kKeysTyped;
        all += steps;
        return OpenSteps("125", all, "--device join_mode=0 " + options + " --device-report -");
    }
};

// The page the abort page's Next leads to: the method cancelled, naming what stays; after a request
// without an answer the connection is lost, and the method cannot go on.
constexpr const char* kCancelledNamingTheKeys =
    "page: Method Cancelled\n8082 DTMControlsWrenR1.DtmStaticLabel: The method has been cancelled. Click Finish to "
    "close it. / The settings entered in this method have been written and stay in the device: Network ID, Join Key "
    "Part 1, Join Key Part 2, Join Key Part 3, Join Key Part 4.\n";
constexpr const char* kConnectionLost = "The connection to the device was lost, so the method stopped";

// With the join refused, "Method Aborted: Access restricted" had Next enabled, and Next ended on "The
// Network ID and the Join Key have been changed. The device is joining the network." The abort page
// says the join was not started and what stays written; its Next ends the method cancelled.
TEST_F(JoinRefusalFrameRunTest, RefusedJoinStartEndsWithoutAJoin)
{
    const struct {
        const char* fault;
        const char* shown;
        const char* end;
    } cases[] = {
        {"771=16",
         "DtmStaticLabel: The device did not start the join: it refused the request to join the network. "
         "The Network ID and the Join Key written in this method stay in the device. The answer of the "
         "device: Access restricted\n",
         kCancelledNamingTheKeys},
        {"771=64", "DtmStaticLabel: The device did not start the join: it refused the request to join the network.",
         kCancelledNamingTheKeys},
        {"771=time-out",
         "DtmStaticLabel: The device did not answer the request to join the network, so whether it "
         "joins is not known.",
         kConnectionLost},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fault);
        // "Yes - Attempt join now." is chosen: Next writes the join request; the abort page's Next.
        ASSERT_EQ(Run("click 280 227\nwait\npage\ndescribe -\npress Next\nwait\nsettle 60\npage\ndescribe -\n",
                      std::string("--device-code ") + row.fault),
                  0)
            << output;
        EXPECT_TRUE(Has(row.shown)) << output;
        EXPECT_TRUE(Has(row.end)) << output;
        EXPECT_FALSE(Has("joining the network")) << output;
        EXPECT_FALSE(Has("changed: join_mode")) << output;
    }
}

// A device joining already (join mode 1) that does not implement the read of the radio state (769):
// the page said "The device's radio is not responding" though the device answered each read. It
// names the device's answer, with the keys written.
TEST_F(JoinRefusalFrameRunTest, RadioStateNotReadNamesTheDevicesAnswer)
{
    ASSERT_EQ(Run("settle 60\npage\ndescribe -\n", "--device join_mode=1 --device-code 769=64"), 0) << output;
    EXPECT_TRUE(
        Has("DtmStaticLabel: The Network ID and the Join Key have been written, but the state of the device's radio "
            "could not be read. Check the wireless status of the device later. The answer of the device: The device "
            "does not implement the command\n"))
        << output;
    EXPECT_FALSE(Has("not responding")) << output;
}

// The Network ID or the key refused with 64 or not answered: the method ends on its failure page,
// whose Next ends it; no page the user can still reach claims a change, and a request without an
// answer is not called a refusal.
TEST_F(JoinRefusalFrameRunTest, RefusedKeysEndWithoutAClaim)
{
    const struct {
        const char* fault;
        const char* shown;
        const char* end;
    } cases[] = {
        {"773=64", "DtmStaticLabel: The device refused the Network ID, so the Join Key was not sent.",
         "page: Method Cancelled\n"},
        {"773=time-out", "DtmStaticLabel: The device did not answer the Network ID, so the Join Key was not sent.",
         kConnectionLost},
        {"768=64", "DtmStaticLabel: The device refused the Join Key.", "page: Method Cancelled\n"},
        {"768=time-out", "DtmStaticLabel: The device did not answer the Join Key, so whether it took it is not known.",
         kConnectionLost},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fault);
        ASSERT_EQ(
            Run("page\ndescribe -\npress Next\nwait\npage\ndescribe -\n", std::string("--device-code ") + row.fault), 0)
            << output;
        EXPECT_TRUE(Has(row.shown)) << output;
        EXPECT_TRUE(Has(row.end)) << output;
        EXPECT_FALSE(Has("have been changed")) << output;
        EXPECT_FALSE(Has("have been written to the device")) << output;
        EXPECT_FALSE(Has("changed: join_mode")) << output;
    }
}

}  // namespace
