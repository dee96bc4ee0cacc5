// The event notification commands of the simulated Wren and the period warnings it gives on
// demand: masks and timing written (116, 117) are what the summary (115) reads, and the two
// settings make the device adjust a period with warning code 8.
#include "devsim/WrenEvents.h"
#include "devsim/WrenSimulator.h"

#include "DevSimTestSupport.h"

#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

namespace {

using DevSim::HartReply;
using DevSim::Value;
using DevSim::WrenSimulator;
using wren::test::FromHex;

class WrenEventsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_OK(device.LoadCommands(wren::test::DataPath(L"HartConfiguration.xml"))); }
    std::int64_t Integer(const wchar_t* item) const { return DevSim::AsInteger(device.Get(item).value_or(Value())); }

    WrenSimulator device;
};

TEST_F(WrenEventsTest, MasksAndTimingWrittenAreReadBack)
{
    // Event 0, device status mask 0, DS0 0x0C DS1 0x82 DS2 0x40 DS3 0xAE (DS4) DS5 0xF0 EXT 0x04 mode 0 SS0
    // 0x37, SS1 0, saturated channels 0x02, SS2 0, SS3 0x0D.
    ASSERT_EQ(device.Exchange({116, FromHex("00000C8240AE00F00400370002000D")}).responseCode, 0);
    // Event 0, retry 5 s, maximum update 60 s, debounce 1 s (1/32 ms).
    ASSERT_EQ(device.Exchange({117, FromHex("0000027100001D4C0000007D00")}).responseCode, 0);
    const HartReply summary = device.Exchange({115, FromHex("00")});
    ASSERT_EQ(summary.responseCode, 0);
    ASSERT_GE(summary.data.size(), 32u);
    EXPECT_EQ(summary.data[19], 0x0C);
    EXPECT_EQ(summary.data[20], 0x82);
    EXPECT_EQ(summary.data[22], 0xAE);
    EXPECT_EQ(summary.data[24], 0xF0);
    EXPECT_EQ(summary.data[25], 0x04);
    EXPECT_EQ(summary.data[27], 0x37);
    EXPECT_EQ(summary.data[29], 0x02);
    EXPECT_EQ(summary.data[31], 0x0D);
    EXPECT_EQ(Integer(L"max_update_time_event"), 60 * 32000);
    EXPECT_EQ(Integer(L"event_debounce_interval_event"), 32000);
}

TEST_F(WrenEventsTest, SettingsAdjustPeriodsWithAWarning)
{
    const struct {
        const char* name;
        const wchar_t* setting;
        std::uint8_t command;
        const char* data;
        int responseCode;
        const wchar_t* item;
        std::int64_t stored;
    } cases[] = {
        {"period as sent", nullptr, 103, "00001DC900001DC900", 0, L"compat_update_per_0", 1952000},
        {"period up to 64 s", DevSim::WrenEvents::kAdjustUpdatePeriod, 103, "00001DC900001DC900", 8,
         L"compat_update_per_0", 2048000},
        {"timing as sent", nullptr, 117, "0000027100001D4C000000BB80", 0, L"event_debounce_interval_event", 48000},
        {"debounce up to 2 s", DevSim::WrenEvents::kAdjustEventTiming, 117, "0000027100001D4C000000BB80", 8,
         L"event_debounce_interval_event", 64000},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        WrenSimulator fresh;
        ASSERT_OK(fresh.LoadCommands(wren::test::DataPath(L"HartConfiguration.xml")));
        if (row.setting != nullptr) fresh.Set(row.setting, std::int64_t{1});
        EXPECT_EQ(fresh.Exchange({row.command, FromHex(row.data)}).responseCode, row.responseCode);
        EXPECT_EQ(DevSim::AsInteger(fresh.Get(row.item).value_or(Value())), row.stored);
    }
}

}  // namespace
