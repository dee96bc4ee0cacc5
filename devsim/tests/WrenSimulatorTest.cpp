#include "devsim/WrenSimulator.h"

#include "devsim/WrenDefaults.h"

#include "DevSimTestSupport.h"

#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using DevSim::Bytes;
using DevSim::Fault;
using DevSim::HartReply;
using DevSim::Value;
using DevSim::WrenSimulator;
using wren::test::FromHex;
using wren::test::Hex;
using wren::test::ToUtf8;

// The Wren with the commands of the shipped "HartConfiguration.xml".
class WrenSimulatorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_OK(device.LoadCommands(wren::test::DataPath(L"HartConfiguration.xml"))); }

    HartReply Send(std::uint16_t command, const std::string& data = "")
    {
        return device.Exchange({command, FromHex(data)});
    }
    HartReply Extended(std::uint16_t command, const std::string& data = "")
    {
        char number[5];
        std::snprintf(number, sizeof number, "%04X", command);
        return Send(DevSim::kExtendedCommand, number + data);
    }

    WrenSimulator device;
};

// "code/status/data" of a command response, for compact comparisons.
std::string Text(const HartReply& reply)
{
    if (reply.kind != HartReply::Kind::Response) {
        return "not a command response";
    }
    return std::to_string(reply.responseCode) + "/" + std::to_string(reply.deviceStatus) + "/" + Hex(reply.data);
}

TEST_F(WrenSimulatorTest, ServesEveryCommandOfTheDataFileFromItsState)
{
    EXPECT_TRUE(device.Problems().empty()) << ToUtf8(device.Problems().front());
    for (const std::wstring& item : device.ItemsWithoutValue()) {
        ADD_FAILURE() << "no default value for " << ToUtf8(item);
    }
    const std::set<std::wstring> carried = device.CarriedItems();
    for (const auto& [item, value] : DevSim::WrenDefaultState()) {
        EXPECT_TRUE(carried.count(item)) << "a default for an item no command carries: " << ToUtf8(item);
    }
}

TEST_F(WrenSimulatorTest, AnswersTheUniversalReadCommandsInHartLayout)
{
    struct Case {
        std::uint16_t command;
        const char* reply;
    };
    const Case cases[] = {
        // 254, device type 5B1F, 5 preambles, HART 7, device revision 1, software 1, hardware 1 with
        // signaling code 4, flags, device id 1A2B3C, 5 response preambles, last variable 3,
        // change counter 0, extended status 0, manufacturer 91, distributor 91, wireless profile.
        {0, "0/0/FE5B1F050701010C001A2B3C0503000000005B005B81"},
        // Sensor in degC: 21.5.
        {1, "0/0/2041AC0000"},
        // Loop current HART's not-a-number (no loop), then sensor, terminal, electronics and supply voltage.
        {3, "0/0/7FA000002041AC00002041B200002041BC00003A40E80000"},
        // Tag WREN0001, descriptor, date 1 June 2011.
        {13,
         "0/0/5D214EC30C31505350152054552160820820"
         "01066F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(Text(Send(c.command)), c.reply);
    }

    const HartReply longTag = Send(20);
    ASSERT_EQ(longTag.data.size(), 32u);
    EXPECT_EQ(DevSim::DecodeField({L"String", 32}, longTag.data, 0),
              Value(std::wstring(L"Wren wireless temperature 0001")));
    EXPECT_EQ(Hex(Bytes(longTag.data.end() - 2, longTag.data.end())), "0000") << "the long tag is filled with zeros";
}

TEST_F(WrenSimulatorTest, AnswersTheTagCommandsOnlyToItsOwnTag)
{
    Bytes tag(6, 0);
    ASSERT_TRUE(DevSim::EncodeField({L"PackedAscii", 6}, std::wstring(L"WREN0001"), tag, 0));
    EXPECT_EQ(Text(device.Exchange({11, tag})), Text(Send(0))) << "the reply of command 0";
    ASSERT_TRUE(DevSim::EncodeField({L"PackedAscii", 6}, std::wstring(L"OTHER"), tag, 0));
    EXPECT_EQ(device.Exchange({11, tag}).kind, HartReply::Kind::NoAnswer) << "another device's tag";

    // The long tag as the DTM sends it, filled with blanks.
    Bytes longTag(32, 0);
    ASSERT_TRUE(DevSim::EncodeField({L"String", 32}, std::wstring(L"Wren wireless temperature 0001  "), longTag, 0));
    EXPECT_EQ(device.Exchange({21, longTag}).responseCode, 0);
    EXPECT_EQ(Text(Send(21, "00")), "5/0/") << "too short for a long tag";
}

TEST_F(WrenSimulatorTest, AWriteChangesTheStateThatLaterReadsAnswer)
{
    // Command 18: tag, descriptor, date.
    Bytes request(21, 0);
    ASSERT_TRUE(DevSim::EncodeField({L"PackedAscii", 6}, std::wstring(L"TT-101"), request, 0));
    ASSERT_TRUE(DevSim::EncodeField({L"PackedAscii", 12}, std::wstring(L"BOILER FEED"), request, 6));
    ASSERT_TRUE(DevSim::EncodeField({L"DATE", 3}, std::wstring(L"12/24/2023"), request, 18));
    const HartReply written = device.Exchange({18, request});
    EXPECT_EQ(Text(written), "0/64/" + Hex(request))
        << "the reply echoes the new values; the status reports the change";
    EXPECT_EQ(device.Get(L"tag"), Value(std::wstring(L"TT-101  ")));
    EXPECT_EQ(device.Get(L"descriptor"), Value(std::wstring(L"BOILER FEED     ")));
    EXPECT_EQ(device.Get(L"date"), Value(std::wstring(L"12/24/2023")));
    EXPECT_EQ(Text(Send(13)), "0/64/" + Hex(request));

    // Command 44 writes the sensor units that command 1 reads, with the measurement in them
    // (21.5 degC is 70.7 degF).
    EXPECT_EQ(Text(Send(44, "21")), "0/64/21");
    EXPECT_EQ(Text(Send(1)), "0/64/21428D6666");

    // Two writes counted; command 38 answers the counter and clears the change flag.
    EXPECT_EQ(device.Get(L"config_change_counter"), Value(std::int64_t{2}));
    EXPECT_EQ(Text(Send(38)), "0/0/0002");
    EXPECT_EQ(Send(0).deviceStatus, 0);
}

TEST_F(WrenSimulatorTest, WritesOfExtendedCommandsAndReadsByConstants)
{
    // Command 773 through 31 writes the network id, 774 reads it back.
    EXPECT_EQ(Text(Extended(773, "1234")), "0/64/03051234");
    EXPECT_EQ(device.Get(L"network_id"), Value(std::int64_t{0x1234}));
    EXPECT_EQ(Text(Extended(774)), "0/64/03061234");
    // 769: wireless mode 4, join status 0, 3 neighbours, 12 advertisements, 1 attempt, two timers.
    EXPECT_EQ(Text(Extended(769)), "0/64/0301040000030C010000000000000000");

    // Command 105 serves the burst message its data byte selects; 108 writes the command of one.
    const HartReply message1 = Send(105, "01");
    ASSERT_EQ(message1.data.size(), 29u);
    EXPECT_EQ(message1.data[10], 1) << "the message number";
    EXPECT_EQ(Hex(Bytes(message1.data.begin() + 12, message1.data.begin() + 14)), "0030") << "command 48";
    EXPECT_EQ(Text(Send(108, "000301")), "0/64/000301");
    EXPECT_EQ(device.Get(L"compat_burst_cmd_1"), Value(std::int64_t{3}));
    EXPECT_EQ(device.Get(L"compat_burst_cmd_0"), Value(std::int64_t{9})) << "message 0 untouched";

    // Command 33 reads one device variable per code: 2 is the sensor.
    EXPECT_EQ(Text(Send(33, "02")), "0/64/022041AC0000");
    // Command 54 for the terminal temperature: code 3, limits 85 and -40 degC.
    const HartReply terminal = Send(54, "03");
    ASSERT_EQ(terminal.data.size(), 22u);
    EXPECT_EQ(Hex(Bytes(terminal.data.begin(), terminal.data.begin() + 13)), "030000002042AA0000C2200000");
}

TEST_F(WrenSimulatorTest, RefusesRequestsItCannotServe)
{
    struct Case {
        const char* what;
        std::uint16_t command;
        const char* data;
        const char* reply;
    };
    const Case cases[] = {
        {"unknown command", 200, "", "64/0/"},
        {"unknown extended command, its number echoed", 31, "7FFF", "64/0/7FFF"},
        {"extended command without its number", 31, "03", "5/0/"},
        {"write with too few data bytes", 18, "0102", "5/0/"},
        {"read without the selection byte", 105, "", "5/0/"},
        {"no such burst message", 105, "05", "2/0/"},
        {"no such device variable", 33, "09", "2/0/"},
        {"no such device variable, extended selection", 54, "07", "2/0/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Text(Send(c.command, c.data)), c.reply);
    }
    EXPECT_EQ(device.Get(L"config_change_counter"), Value(std::int64_t{0})) << "refused writes change nothing";
}

TEST_F(WrenSimulatorTest, WriteProtectedDeviceRefusesWritesOnly)
{
    device.Set(L"write_protect", std::int64_t{1});
    EXPECT_EQ(Text(Send(44, "21")), "7/0/");
    EXPECT_EQ(device.Get(L"sensor1_digital_units"), Value(std::int64_t{32}));
    EXPECT_EQ(Send(1).responseCode, 0);
}

TEST_F(WrenSimulatorTest, BusyDeviceRefusesUntilTheFaultIsUsedUp)
{
    device.Inject(Fault::Busy(), 2);
    EXPECT_EQ(Text(Send(44, "21")), "32/0/");
    EXPECT_EQ(Text(Send(44, "21")), "32/0/");
    EXPECT_EQ(device.Get(L"sensor1_digital_units"), Value(std::int64_t{32})) << "a busy device does not write";
    EXPECT_EQ(Text(Send(44, "21")), "0/64/21");
    EXPECT_EQ(device.RequestCount(44), 3u);
    EXPECT_EQ(device.DistinctRequestCount(), 1u);
}

TEST_F(WrenSimulatorTest, DelayedResponseRunsThenAnswersTheSameRequest)
{
    device.Inject(Fault::DelayedResponse(2));
    EXPECT_EQ(Text(Send(44, "21")), "33/0/");
    EXPECT_EQ(Text(Send(44, "21")), "34/0/");
    EXPECT_EQ(Text(Send(44, "20")), "36/0/") << "the same command with other data while one is delayed";
    EXPECT_EQ(Send(13).responseCode, 0) << "another command is answered meanwhile";
    EXPECT_EQ(Text(Send(44, "21")), "34/0/");
    EXPECT_EQ(device.Get(L"sensor1_digital_units"), Value(std::int64_t{32})) << "not written before the result";
    EXPECT_EQ(Text(Send(44, "21")), "0/64/21");
    EXPECT_EQ(Send(13).responseCode, 0) << "the delayed response is over";
}

TEST_F(WrenSimulatorTest, EndlessDelayedResponseNeverCarriesTheRequestOut)
{
    device.Inject(Fault::DelayedResponse(WrenSimulator::kEveryTime));
    EXPECT_EQ(Text(Send(44, "21")), "33/0/");
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Text(Send(44, "21")), "34/0/") << i;
    EXPECT_EQ(device.Get(L"sensor1_digital_units"), Value(std::int64_t{32}));
    device.ClearFaults();
    EXPECT_EQ(Text(Send(44, "21")), "0/64/21");
}

TEST_F(WrenSimulatorTest, ForcedResponseCodeTakesEffectAsItsClassSays)
{
    // An error has no effect; a warning (14 of command 35: span too small) carries the command out.
    device.Inject(Fault::HartResponseCode(64), 1, 34);
    EXPECT_EQ(Text(Send(34, "40E00000")), "64/0/");
    EXPECT_EQ(device.Get(L"pv_damping"), Value(0.0));
    device.Inject(Fault::HartResponseCode(14), 1, 35);
    EXPECT_EQ(Send(35, "204316000000000000").responseCode, 14);
    EXPECT_EQ(device.Get(L"upperRange_value"), Value(150.0));
}

TEST_F(WrenSimulatorTest, FaultsApplyToTheirCommandAndKind)
{
    device.Inject(Fault::TimeOut(), 1, 13);
    device.Inject(Fault::NoAnswer(), 1, 13);
    device.Inject(Fault::CommunicationStatus(0x88), 1, 769);
    device.Inject(Fault::ResponseCode(8, true), 1, 1);
    device.Inject(Fault::ResponseCode(6), WrenSimulator::kEveryTime, 16);

    EXPECT_EQ(Send(0).responseCode, 0) << "faults of other commands leave command 0 alone";
    const HartReply timedOut = Send(13);
    EXPECT_EQ(timedOut.kind, HartReply::Kind::CommunicationError);
    EXPECT_EQ(timedOut.communicationError, L"timeout");
    EXPECT_EQ(Send(13).kind, HartReply::Kind::NoAnswer);
    EXPECT_EQ(Send(13).responseCode, 0);
    const HartReply status = Extended(769);
    EXPECT_EQ(status.kind, HartReply::Kind::CommunicationStatus);
    EXPECT_EQ(status.responseCode, 0x88);
    EXPECT_EQ(Text(Send(1)), "8/0/2041AC0000") << "a warning comes with the data";
    EXPECT_EQ(Text(Send(16)), "6/0/");
    EXPECT_EQ(Text(Send(16)), "6/0/") << "for every request";
    device.ClearFaults();
    EXPECT_EQ(Send(16).responseCode, 0);
}

TEST_F(WrenSimulatorTest, StatusByteReportsSetBitsResetAndChanges)
{
    device.SetDeviceStatusBits(0x80);
    device.Inject(Fault::Busy());
    EXPECT_EQ(Send(0).deviceStatus, 0x80) << "also on a busy reply";
    EXPECT_EQ(Text(Send(42)), "0/128/") << "the device restarts after answering";
    EXPECT_EQ(Send(0).deviceStatus, 0x80 | DevSim::kStatusColdStart);
    EXPECT_EQ(Send(0).deviceStatus, 0x80) << "the cold start is reported once";
}

TEST_F(WrenSimulatorTest, MoreStatusAvailableWasNeverSetWhileCommand48HadStatus)
{
    EXPECT_EQ(Send(0).deviceStatus & DevSim::kStatusMoreStatusAvailable, 0);
    device.Set(L"dev_operating_mode", std::int64_t{1});
    EXPECT_EQ(Send(0).deviceStatus & DevSim::kStatusMoreStatusAvailable, 0) << "the operating mode is no status";
    for (const wchar_t* item : {L"device_specific_status_2", L"standardized_status_0", L"extended_fld_device_status"}) {
        SCOPED_TRACE(ToUtf8(item));
        device.Set(item, std::int64_t{4});
        EXPECT_EQ(Send(0).deviceStatus, DevSim::kStatusMoreStatusAvailable);
        EXPECT_EQ(Send(48).deviceStatus, DevSim::kStatusMoreStatusAvailable) << "command 48 itself too";
        device.Set(item, std::int64_t{0});
        EXPECT_EQ(Send(0).deviceStatus, 0);
    }
}

TEST_F(WrenSimulatorTest, CountsEveryRequestByCommand)
{
    Send(0);
    Send(0);
    Send(13);
    Extended(769);
    device.Inject(Fault::Busy());
    Send(1);
    EXPECT_EQ(device.RequestCount(), 5u);
    EXPECT_EQ(device.RequestCount(0), 2u);
    EXPECT_EQ(device.RequestCount(769), 1u) << "extended commands count under their own number";
    EXPECT_EQ(device.RequestCount(31), 0u);
    EXPECT_EQ(device.DistinctRequestCount(), 4u);
    device.ResetCounters();
    EXPECT_EQ(device.RequestCount(), 0u);
    EXPECT_EQ(device.DistinctRequestCount(), 0u);
}

// The delay holds each answer and counts as busy time; the counters stay readable meanwhile.
TEST_F(WrenSimulatorTest, AnswerDelayHoldsEachAnswerAndCountsAsBusyTime)
{
    using namespace std::chrono;
    constexpr auto kDelay = milliseconds(5);
    device.SetAnswerDelay(kDelay);
    const auto start = steady_clock::now();
    std::thread other([this] { EXPECT_EQ(Text(Send(13)).substr(0, 4), "0/0/"); });
    while (device.BusyTime() == nanoseconds{0} && steady_clock::now() - start < seconds(5)) {
        EXPECT_LE(device.RequestCount(), 1u) << "counters are read while an answer waits";
        std::this_thread::yield();
    }
    other.join();
    EXPECT_GE(steady_clock::now() - start, kDelay);
    EXPECT_GE(device.BusyTime(), kDelay);
    EXPECT_EQ(device.RequestCount(), 1u);
    device.ResetCounters();
    EXPECT_EQ(device.BusyTime(), nanoseconds{0});
    device.SetAnswerDelay(microseconds{0});
    Send(13);
    EXPECT_LT(device.BusyTime(), kDelay) << "no delay once it is set back to zero";
}

TEST_F(WrenSimulatorTest, ServesRequestsFromSeveralThreads)
{
    constexpr int kThreads = 4;
    constexpr int kRequests = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kRequests; ++i) {
                if (t % 2 == 0) {
                    device.Exchange({13, {}});
                } else {
                    device.Exchange({44, {static_cast<std::uint8_t>(32 + i % 4)}});
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(device.RequestCount(), std::size_t{kThreads * kRequests});
    EXPECT_EQ(device.Get(L"config_change_counter"), Value(std::int64_t{kThreads / 2 * kRequests}));
}

TEST(WrenSimulator, MissingCommandFileLeavesADeviceThatKnowsNoCommand)
{
    WrenSimulator device;
    EXPECT_TRUE(FAILED(device.LoadCommands(L"/no/such/HartConfiguration.xml")));
    EXPECT_FALSE(device.Problems().empty());
    EXPECT_EQ(device.Exchange({0, {}}).responseCode, DevSim::kResponseCommandNotImplemented);
}

}  // namespace

TEST_F(WrenSimulatorTest, LockCommandSetsTheLockStateCommand76Reads)
{
    const struct {
        const char* code;
        const char* state;
    } cases[] = {{"01", "01"}, {"03", "03"}, {"00", "00"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(Send(71, row.code).responseCode, 0);
        const HartReply state = Send(76);
        EXPECT_EQ(state.responseCode, 0);
        EXPECT_EQ(Hex(state.data), row.state);
    }
}

// A device locked by another master took every write: a method run against a locked device
// seemed to succeed. This master's own lock (command 71) leaves its writes alone.
TEST_F(WrenSimulatorTest, LockOfAnotherMasterRefusesWritesAsAccessRestricted)
{
    device.Set(L"lock_device_status_code", std::int64_t{1});
    EXPECT_EQ(Text(Send(44, "21")), "16/0/");
    EXPECT_EQ(device.Get(L"sensor1_digital_units"), Value(std::int64_t{32}));
    EXPECT_EQ(Send(1).responseCode, 0) << "reads are served";
    EXPECT_EQ(Send(71, "01").responseCode, 16) << "nor can this master take the lock";

    device.Set(L"lock_device_status_code", std::int64_t{0});
    ASSERT_EQ(Send(71, "01").responseCode, 0);
    EXPECT_EQ(Send(44, "21").responseCode, 0) << "locked by this master";
    ASSERT_EQ(Send(71, "00").responseCode, 0);
    EXPECT_EQ(device.Get(L"lock_device_status_code"), Value(std::int64_t{0}));
}

// The write commands received, also those a fault refused; reads are not among them.
TEST_F(WrenSimulatorTest, WriteCommandsReceivedNameEveryWriteOnce)
{
    Send(1);
    Send(44, "21");
    Send(44, "20");
    device.Inject(Fault::HartResponseCode(7), 1, 6);
    Send(6, "0000");
    Extended(769);
    EXPECT_EQ(device.WriteCommandsReceived(), (std::vector<std::uint16_t>{6, 44}));
}

TEST_F(WrenSimulatorTest, SquawksThreeTimesThenReportsThePatternShown)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int request = 0; request < 3; ++request) EXPECT_EQ(Text(Send(72, "00")).substr(0, 2), "0/");
        EXPECT_EQ(Send(72, "00").responseCode, 9);
    }
}
