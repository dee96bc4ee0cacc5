// Offline Parameterize ("wren-frame open 2 --offline") with the device's own data folder, the
// DTM not connected: the parameter screens show the offline data set of a new DTM, a tag applied
// there is kept in the saved data set, and nothing reaches the device.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <string>

namespace {

using OfflineFrameRunTest = wren::test::FrameRunTest;

TEST_F(OfflineFrameRunTest, AppliedTagIsKeptInTheOfflineDataSet)
{
    ASSERT_EQ(Open("2", WREN_OFFLINE_SCRIPT, "--offline --save wren.dtm"), 0) << output;
    EXPECT_TRUE(Has("open 2: DTMWrenRev1.DtmGuiContainer")) << output;
    EXPECT_FALSE(Has("the DTM is online")) << output;
    std::size_t at = 0;
    for (const char* line : {"page: Device Information\n", "page: Display\n", "page: Power\n"}) {
        at = output.find(line, at);
        ASSERT_NE(at, std::string::npos) << "in order, " << line << output;
    }
    ExpectGoldens({"offline-device-information", "offline-display", "offline-power"});

    ASSERT_EQ(Frame("offline --load wren.dtm --quiet"), 0) << output;
    EXPECT_TRUE(Has("tag = TT-101\n")) << output;
    EXPECT_TRUE(Has("power_mode = 0\n")) << output;
}

// Online, the offline function is not offered: no user interface opens.
TEST_F(OfflineFrameRunTest, OfflineParameterizeIsNotOfferedOnline)
{
    EXPECT_NE(Frame("open 2 --quiet"), 0) << output;
    EXPECT_TRUE(Has("no user interface for function 2")) << output;
}

}  // namespace
