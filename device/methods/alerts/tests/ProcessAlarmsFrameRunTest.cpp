// The process alarms (function 143) opened with "wren-frame open" against the simulated device,
// with the device's own data folder in strict mode: an alarm whose write the device does not take,
// followed with Next (back to the menu); the menu's picture.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <string>

namespace {

class ProcessAlarmsFrameRunTest : public wren::test::StrictFrameRunTest {
protected:
    int Run(const std::string& steps, const std::string& options)
    {
        return OpenSteps("143", steps, options + " --device-report -");
    }
};

// The page showed only "The device does not implement the command"; the menu's window scrolled
// though its pages fit.
TEST_F(ProcessAlarmsFrameRunTest, AlarmNotTakenIsNamedAndTheMethodEndsWithoutAClaim)
{
    // The Hi-Hi alarm through its mode page, the setpoint and the deadband as the device has them.
    const std::string toWrite =
        "page\npng menu.png\nclick 60 106\npress Next\nwait\npress Next\nwait\npress Next\nwait\npress Next\nwait\n"
        "page\ndescribe -\npress Next\nwait\npage\ndescribe -\n";
    const struct {
        const char* fault;
        const char* shown;
        const char* end;
    } cases[] = {
        // Back on the menu, which tells the alarm not taken below its prompt.
        {"149=64",
         "DtmStaticLabel: Hi-Hi alarm: The alarm could not be configured; it keeps its settings. The answer of the "
         "device: The device does not implement the command\n",
         "page: Process Alarms\n1067 DTMControlsWrenR1.DtmStaticLabel: Select a process alarm option. / Hi-Hi alarm: "
         "The alarm could not be configured; it keeps its settings. The answer of the device: The device does not "
         "implement the command\n"},
        // Without an answer the connection is lost: the method cannot go on.
        {"149=time-out",
         "DtmStaticLabel: Hi-Hi alarm: The device did not respond to the settings of the alarm, so whether it took "
         "them "
         "is not known.",
         "DtmStaticLabel: The connection to the device was lost, so the method stopped"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fault);
        ASSERT_EQ(Run(toWrite, std::string("--device-code ") + row.fault), 0) << output;
        EXPECT_TRUE(Has(row.shown)) << output;
        EXPECT_TRUE(Has(row.end)) << output;
        EXPECT_FALSE(Has("has been configured")) << output;
        EXPECT_FALSE(Has("changed: alert_")) << output;
    }
    ExpectGoldens({"menu"});
}

}  // namespace
