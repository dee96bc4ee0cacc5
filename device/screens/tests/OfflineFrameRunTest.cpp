// Offline Parameterize ("wren-frame open 2 --offline") with the device's own data folder, the
// DTM not connected: the parameter screens show the offline data set of a new DTM, a tag applied
// there is kept in the saved data set, nothing reaches the device, and the function's printout
// shows the data set's values under the screens' print groups.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <string>

namespace {

using OfflineFrameRunTest = wren::test::FrameRunTest;

TEST_F(OfflineFrameRunTest, AppliedTagIsKeptInTheOfflineDataSet)
{
    ASSERT_EQ(Open("2", WREN_OFFLINE_SCRIPT, "--offline --whole-page --save wren.dtm"), 0) << output;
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

    ASSERT_EQ(Frame("documentation --function 2 --load wren.dtm --quiet"), 0) << output;
    for (const char* text :
         {R"(title="Offline Parameterize")", "images/transmitter.png\"", R"(fdt:name="Device Information")",
          R"(fdt:name="Tag" fdt:display="TT-101")", R"(fdt:name="Country" fdt:display="United States")",
          R"(fdt:name="Power")", R"(fdt:name="Power Mode" fdt:display="Normal Power")"}) {
        EXPECT_TRUE(Has(text)) << text << "\n" << output;
    }
    EXPECT_FALSE(Has(R"(fdt:statusFlag="error")")) << output;
}

// Online, the offline function is not offered: no user interface opens.
TEST_F(OfflineFrameRunTest, OfflineParameterizeIsNotOfferedOnline)
{
    EXPECT_NE(Frame("open 2 --quiet"), 0) << output;
    EXPECT_TRUE(Has("no user interface for function 2")) << output;
}

}  // namespace
