// Offline Parameterize ("wren-frame open 2 --offline") with the device's own data folder, the
// DTM not connected: the parameter screens show the offline data set of a new DTM, a tag applied
// there is kept in the saved data set, nothing reaches the device, and the function's printout
// shows the data set's values under the screens' print groups.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <fstream>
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

// The Wireless screen's message buttons were enabled offline, where their methods cannot run and a
// click did nothing; online they stay enabled. The other method buttons beside them for contrast.
TEST_F(OfflineFrameRunTest, WirelessMessageButtonsNeedTheDevice)
{
    const std::string script = (folder.Path() / "wireless.script").string();
    std::ofstream(script) << "click 200 18\nwait\npage\ndescribe -\n";
    const struct {
        const char* function;
        const char* options;
        const char* state;
    } rows[] = {
        {"2", "--offline", "disabled"},  // Offline Parameterize, its Wireless tab
        {"14", "", "enabled"},           // Wireless, online
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.function);
        ASSERT_EQ(Open(row.function, script, row.options), 0) << output;
        EXPECT_TRUE(Has("page: Wireless\n")) << output;
        for (const char* button : {"5015 DTMControlsWrenR1.DTMLaunchButton: Configure Advanced Broadcasting",
                                   "5041 DTMControlsWrenR1.DTMLaunchButton: View/Configure Message 1",
                                   "5042 DTMControlsWrenR1.DTMLaunchButton: View/Configure Message 2"}) {
            EXPECT_TRUE(Has(std::string(button) + ", button, " + row.state + "\n")) << button << "\n" << output;
        }
    }
}

// Online, the offline function is not offered: no user interface opens.
TEST_F(OfflineFrameRunTest, OfflineParameterizeIsNotOfferedOnline)
{
    EXPECT_NE(Frame("open 2 --quiet"), 0) << output;
    EXPECT_TRUE(Has("no user interface for function 2")) << output;
}

}  // namespace
