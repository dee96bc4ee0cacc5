// The device's screens beside the navigation menu ("wren-frame open 1") against the simulated
// device, with the device's own data folder: the Overview's status pictures from the device's
// status, the Sensor page reached through the menu, the Overview again once the sensor's reading
// is uncertain, and the Trends screen as its post-processor shows it.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <string>

namespace {

using NavigationFrameRunTest = wren::test::FrameRunTest;

TEST_F(NavigationFrameRunTest, MenuMovesBetweenScreensWhosePicturesFollowTheDevice)
{
    ASSERT_EQ(Open("1", WREN_NAVIGATION_SCRIPT, "--whole-page"), 0) << output;
    EXPECT_TRUE(Has("open 1: DTMWrenRev1.NavigationContainer")) << output;
    std::size_t at = 0;
    for (const char* line :
         {"page: Overview\n", "page: Sensor\n", "device sensor1PDQ=1\n", "page: Overview\n", "page: Trends\n"}) {
        at = output.find(line, at);
        ASSERT_NE(at, std::string::npos) << "in order, " << line << output;
    }
    ExpectGoldens({"navigation-overview", "navigation-sensor", "navigation-overview-uncertain", "navigation-trends"});
}

}  // namespace
