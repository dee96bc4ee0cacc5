// The simulated radio through the join commands: a join request makes command 769 answer busy
// while the radio restarts, then report the join under way over time; join key and trend
// configuration are written and read back.
#include "devsim/WrenSimulator.h"

#include "DevSimTestSupport.h"

#include "platform/threading/Clock.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using DevSim::HartReply;
using DevSim::Value;
using DevSim::WrenRadio;
using DevSim::WrenSimulator;
using wren::test::FromHex;

class WrenRadioTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_OK(device.LoadCommands(wren::test::DataPath(L"HartConfiguration.xml"))); }

    HartReply Extended(std::uint16_t command, const std::string& data = "")
    {
        char number[5];
        std::snprintf(number, sizeof number, "%04X", command);
        return device.Exchange({DevSim::kExtendedCommand, FromHex(number + data)});
    }
    std::int64_t Integer(const wchar_t* item) const { return DevSim::AsInteger(device.Get(item).value_or(Value())); }

    wren::ManualClockForTesting clock;
    WrenSimulator device;
};

TEST_F(WrenRadioTest, JoinRequestRestartsTheRadioThenReportsTheJoinOverTime)
{
    device.Set(L"join_mode", std::int64_t{0});
    const std::int64_t attempts = Integer(L"join_attempts");
    // Join now, shed time 900 s (28800000 in 1/32 ms).
    ASSERT_EQ(Extended(771, "0101B77400").responseCode, 0);
    struct Step {
        DWORD advanceMs;
        int responseCode;
        std::int64_t wirelessMode;  // -1: not read
    };
    const Step steps[] = {
        {0, 32, -1},
        {WrenRadio::kRestartMs - 1, 32, -1},
        {1, 0, WrenRadio::kActiveSearch},
        {WrenRadio::kSearchMs, 0, WrenRadio::kNegotiating},
        {WrenRadio::kNegotiateMs, 0, WrenRadio::kOperational},
        {60000, 0, WrenRadio::kOperational},
    };
    for (const Step& step : steps) {
        clock.Advance(step.advanceMs);
        const HartReply reply = Extended(769);
        SCOPED_TRACE(step.advanceMs);
        EXPECT_EQ(reply.responseCode, step.responseCode);
        if (step.wirelessMode >= 0) {
            ASSERT_GE(reply.data.size(), 3u);
            EXPECT_EQ(reply.data[2], step.wirelessMode);
        }
    }
    EXPECT_EQ(Integer(L"join_attempts"), attempts + 1);
    EXPECT_EQ(Integer(L"join_status") & WrenRadio::kJoinComplete, WrenRadio::kJoinComplete);
}

TEST_F(WrenRadioTest, OtherJoinModesLeaveTheRadioAlone)
{
    ASSERT_EQ(Extended(771, "0201B77400").responseCode, 0);
    EXPECT_EQ(Extended(769).responseCode, 0);
    EXPECT_EQ(Integer(L"wireless_mode"), WrenRadio::kOperational);
}

TEST_F(WrenRadioTest, JoinKeyAndTrendConfigurationAreStored)
{
    ASSERT_EQ(Extended(768, "00000001000000020000000300000004").responseCode, 0);
    EXPECT_EQ(Integer(L"join_key_3"), 3);
    // Trend 0 on, the sensor (2), every 30 s.
    ASSERT_EQ(device.Exchange({92, FromHex("000102000EA600")}).responseCode, 0);
    const HartReply trend = device.Exchange({91, FromHex("00")});
    EXPECT_EQ(trend.responseCode, 0);
    EXPECT_EQ(wren::test::Hex(trend.data), "000102000EA600");
}

}  // namespace
