// Find Device (function 520) opened with "wren-frame open" against a simulated device that
// refuses it or stops answering, with the device's own data folder in strict mode: the words of
// the page the run ends on and of the pages its buttons still lead to.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <string>

namespace {

class LocateFrameRunTest : public wren::test::StrictFrameRunTest {
protected:
    int Run(const std::string& steps, const std::string& options) { return OpenSteps("520", steps, options); }
};

// The page said "The device is showing the pattern on its local display. Click Cancel to stop." for
// as long as the user waited, asking again on any answer; an access restriction led on to "Find
// Device has been stopped." and "The method has been completed.".
TEST_F(LocateFrameRunTest, RefusedOrSilentFindDeviceStopsAndSaysSo)
{
    const struct {
        const char* fault;
        const char* shown;
    } cases[] = {
        {"72=64",
         "DtmStaticLabel: The device refused Find Device, so it does not show the pattern. The answer of the device: "
         "The device does not implement the command\n"},
        {"72=16", "DtmStaticLabel: The device refused Find Device: access is restricted.\n"},
        {"72=time-out",
         "DtmStaticLabel: The device stopped answering, so this method no longer asks it to show the pattern"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fault);
        ASSERT_EQ(Run("press Next\nwait\nsettle 120\npage\ndescribe -\npress Finish\nwait\n",
                      std::string("--device-code ") + row.fault),
                  0)
            << output;
        EXPECT_TRUE(Has(row.shown)) << output;
        EXPECT_FALSE(Has("has been completed")) << output;
        EXPECT_FALSE(Has("has been stopped")) << output;
        EXPECT_TRUE(Has("1 Button: Finish, button, enabled\n")) << "the refusal ends the method: " << output;
    }
}

// A device answering busy to Find Device (command 72): the page said "The device is showing the
// pattern on its local display" for as long as the user waited. Busy is asked again; a device that
// then takes the request shows the pattern. (One that stays busy for the whole bound, about 45 s
// here, is walked in the method's own tests on a clock they advance.)
TEST_F(LocateFrameRunTest, BusyFindDeviceIsAskedAgainUntilTheDeviceTakesIt)
{
    ASSERT_EQ(Run("fault 72=busy 2\npress Next\nwait\nsettle 60\npage\ndescribe -\n", ""), 0) << output;
    EXPECT_TRUE(Has("DtmStaticLabel: The device has shown the pattern on its local display.\n")) << output;
    EXPECT_FALSE(Has("stayed busy")) << output;
}

}  // namespace
