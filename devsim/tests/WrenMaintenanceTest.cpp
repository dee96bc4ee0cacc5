// The simulated device after a master reset: its status read answers busy while it restarts, the
// other commands are served; the shed time sent before the reset is kept.
#include "devsim/WrenSimulator.h"

#include "DevSimTestSupport.h"

#include "platform/threading/Clock.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

namespace {

using DevSim::HartReply;
using DevSim::Value;
using DevSim::WrenMaintenance;
using DevSim::WrenSimulator;
using wren::test::FromHex;

class WrenMaintenanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_OK(device.LoadCommands(wren::test::DataPath(L"HartConfiguration.xml"))); }

    HartReply Send(std::uint8_t command) { return device.Exchange({command, {}}); }

    // Declared before the device, so the clock exists before the simulator is built and outlives
    // it. The device is not handed the clock, yet advancing it is what ends the restart.
    wren::ManualClockForTesting clock;
    WrenSimulator device;
};

TEST_F(WrenMaintenanceTest, StatusReadAnswersBusyWhileTheDeviceRestarts)
{
    EXPECT_EQ(Send(48).responseCode, 0) << "no reset yet";
    ASSERT_EQ(Send(42).responseCode, 0);
    // The advances add up: the third step stands at kRestartMs - 1 and is still busy, the fourth
    // reaches exactly kRestartMs and is served. Command 0 is answered during the restart, since
    // only the status read, 48, reports busy.
    const struct {
        DWORD advanceMs;
        std::uint8_t command;
        int responseCode;
    } steps[] = {
        {0, 48, DevSim::kResponseBusy},
        {0, 0, 0},
        {WrenMaintenance::kRestartMs - 1, 48, DevSim::kResponseBusy},
        {1, 48, 0},
    };
    for (const auto& step : steps) {
        clock.Advance(step.advanceMs);
        SCOPED_TRACE(step.command);
        EXPECT_EQ(Send(step.command).responseCode, step.responseCode);
    }
}

// The data starts with the two-byte extended command number, high byte first: 0x0302 is 770. The
// four bytes after it are the time.
TEST_F(WrenMaintenanceTest, ShedTimeIsKept)
{
    // 3600 s in 1/32 ms: 115200000 = 0x06DDD000.
    ASSERT_EQ(device.Exchange({DevSim::kExtendedCommand, FromHex("030206DDD000")}).responseCode, 0);
    EXPECT_EQ(DevSim::AsInteger(device.Get(L"shed_time").value_or(Value())), 115200000);
}

TEST_F(WrenMaintenanceTest, ClearOptionZeroClearsTheAlertHistoryOnly)
{
    const struct {
        const char* name;
        const char* option;
        std::int64_t history;
    } cases[] = {{"clear", "00", 0}, {"another option", "01", 0x10}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // A new device for each row, so a history cleared by the first row cannot affect the
        // second.
        WrenSimulator fresh;
        ASSERT_OK(fresh.LoadCommands(wren::test::DataPath(L"HartConfiguration.xml")));
        // The history and the present status get the same bit, 0x10, so clearing the wrong one of
        // the two would show. Option 01 is also answered with 0 but leaves both as they were.
        fresh.Set(L"device_specific_status_1_h", Value(std::int64_t{0x10}));
        fresh.Set(L"device_specific_status_1", Value(std::int64_t{0x10}));
        ASSERT_EQ(fresh.Exchange({153, FromHex(row.option)}).responseCode, 0);
        EXPECT_EQ(DevSim::AsInteger(fresh.Get(L"device_specific_status_1_h").value_or(Value())), row.history);
        EXPECT_EQ(DevSim::AsInteger(fresh.Get(L"device_specific_status_1").value_or(Value())), 0x10)
            << "the present status stays";
    }
}

}  // namespace
