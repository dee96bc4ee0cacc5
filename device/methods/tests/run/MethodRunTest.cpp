// The device locate (520), the device lock (139), the sensor configuration (891) and the
// simulation of the sensor (144) opened with "wren-frame open" against the
// simulated device and the device's own data folder, the frame run as its own program with a
// registry of the test's own: the pages the scripts walk through, what the device holds
// afterwards, and each page as drawn.

#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameProgram.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class MethodRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Frame("register"), 0) << output; }

    // Runs wren-frame with the arguments in the test's folder (where the script's images go); its
    // exit code, its output in `output`.
    int Frame(const std::string& arguments)
    {
        return wren::test::RunFrameProgram(WREN_FRAME, folder.Path(), arguments, output);
    }
    int Open(const char* function, const char* script)
    {
        return Frame(std::string("open ") + function + " --input '" WREN_METHOD_SCRIPT_DIR "/" + script + "'");
    }
    bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }
    void ExpectImages(const std::vector<const char*>& names)
    {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            const auto image = wren::gdi::Surface::ReadPng((folder.Path() / (std::string(name) + ".png")).string());
            ASSERT_NE(image, nullptr);
            EXPECT_TRUE(wren::test::MatchesGolden(*image, name, 8, 40));
        }
    }

    wren::test::TempFolder folder;
    std::string output;
};

TEST_F(MethodRunTest, LocateShowsThePatternUntilCancelledAndEndsOnFinish)
{
    ASSERT_EQ(Open("520", "locate.script"), 0) << output;
    EXPECT_TRUE(Has("page: Find Device\n")) << output;
    EXPECT_TRUE(Has("page: Method Complete\n")) << output;
    EXPECT_TRUE(Has("; it closed")) << output;
    ExpectImages({"locate-first-page", "locate-showing", "locate-stopped"});
}

TEST_F(MethodRunTest, LockLocksTheDeviceAndCompletes)
{
    ASSERT_EQ(Open("139", "lock.script"), 0) << output;
    EXPECT_TRUE(Has("page: Lock/Unlock Device\n")) << output;
    EXPECT_TRUE(Has("page: Method Complete\n")) << output;
    EXPECT_TRUE(Has("device lock_device_status_code = 3\n")) << output;
    EXPECT_TRUE(Has("; it closed")) << output;
    ExpectImages({"lock-choice", "lock-chosen", "lock-complete"});
}

TEST_F(MethodRunTest, SensorConfigurationWritesTheChosenTypeAndConnection)
{
    ASSERT_EQ(Open("891", "sensor-type.script"), 0) << output;
    EXPECT_TRUE(Has("page: Configure Sensor\n")) << output;
    // Pt 200 with a 2-wire connection, written by the connection page's Next.
    EXPECT_TRUE(Has("device sensor_1_type = 2\n")) << output;
    EXPECT_TRUE(Has("device sensor_1_connection = 2\n")) << output;
    ExpectImages({"sensor-type-chosen", "sensor-connection-chosen", "sensor-units", "sensor-same-units"});
}

TEST_F(MethodRunTest, SensorSimulationWalksToTheStatusChoices)
{
    ASSERT_EQ(Open("144", "simulate.script"), 0) << output;
    EXPECT_TRUE(Has("page: Simulate Device Variable\n")) << output;
    EXPECT_FALSE(Has("page: Method Aborted\n")) << output;
    ExpectImages({"simulate-warning", "simulate-value-entered", "simulate-quality", "simulate-limit"});
}

}  // namespace
