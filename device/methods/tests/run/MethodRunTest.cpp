// The device locate (520), the device lock (139), the sensor configuration (891) and the
// simulation of the sensor (144) opened with "wren-frame open" against the
// simulated device and the device's own data folder, the frame run as its own program with a
// registry of the test's own: the pages the scripts walk through, what the device holds
// afterwards, and each page as drawn.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

namespace {

using MethodRunTest = wren::test::FrameRunTest;

TEST_F(MethodRunTest, LocateShowsThePatternUntilCancelledAndEndsOnFinish)
{
    ASSERT_EQ(Open("520", WREN_METHOD_SCRIPT_DIR "/locate.script"), 0) << output;
    EXPECT_TRUE(Has("page: Find Device\n")) << output;
    EXPECT_TRUE(Has("page: Method Complete\n")) << output;
    EXPECT_TRUE(Has("; it closed")) << output;
    ExpectGoldens({"locate-first-page", "locate-showing", "locate-stopped"});
}

TEST_F(MethodRunTest, LockLocksTheDeviceAndCompletes)
{
    ASSERT_EQ(Open("139", WREN_METHOD_SCRIPT_DIR "/lock.script"), 0) << output;
    EXPECT_TRUE(Has("page: Lock/Unlock Device\n")) << output;
    EXPECT_TRUE(Has("page: Method Complete\n")) << output;
    EXPECT_TRUE(Has("device lock_device_status_code = 3\n")) << output;
    EXPECT_TRUE(Has("; it closed")) << output;
    ExpectGoldens({"lock-choice", "lock-chosen", "lock-complete"});
}

TEST_F(MethodRunTest, SensorConfigurationWritesTheChosenTypeAndConnection)
{
    ASSERT_EQ(Open("891", WREN_METHOD_SCRIPT_DIR "/sensor-type.script"), 0) << output;
    EXPECT_TRUE(Has("page: Configure Sensor\n")) << output;
    // Pt 200 with a 2-wire connection, written by the connection page's Next.
    EXPECT_TRUE(Has("device sensor_1_type = 2\n")) << output;
    EXPECT_TRUE(Has("device sensor_1_connection = 2\n")) << output;
    ExpectGoldens({"sensor-type-chosen", "sensor-connection-chosen", "sensor-units", "sensor-same-units"});
}

TEST_F(MethodRunTest, SensorSimulationWalksToTheStatusChoices)
{
    ASSERT_EQ(Open("144", WREN_METHOD_SCRIPT_DIR "/simulate.script"), 0) << output;
    EXPECT_TRUE(Has("page: Simulate Device Variable\n")) << output;
    EXPECT_FALSE(Has("page: Method Aborted\n")) << output;
    // The entry starts with the sensor's current value.
    ExpectGoldens(
        {"simulate-warning", "simulate-value", "simulate-value-entered", "simulate-quality", "simulate-limit"});
}

}  // namespace
