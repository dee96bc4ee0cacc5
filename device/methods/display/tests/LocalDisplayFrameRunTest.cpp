// The local display (function 347) opened with "wren-frame open" against the simulated device,
// with the device's own data folder in strict mode: a periodic display of no variable, and the
// display's write refused or not answered, followed with Next to the end of the method.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <string>

namespace {

class LocalDisplayFrameRunTest : public wren::test::StrictFrameRunTest {
protected:
    int Run(const std::string& steps, const std::string& options)
    {
        return OpenSteps("347", steps, options + " --device-report -");
    }
    // "Periodic" chosen on the mode page, then the steps on the variables' page.
    int RunOnVariables(const std::string& steps, const std::string& options)
    {
        std::string all = "wait\nclick 30 126\npress Next\nwait\n";
        all += steps;
        return Run(all, options);
    }
};

// Periodic with no variable chosen was written, "The local display has been configured.", and the
// display cycled through nothing.
TEST_F(LocalDisplayFrameRunTest, PeriodicWithNoVariableIsRefused)
{
    // The sensor and the percent of range, the device's two, unchecked.
    ASSERT_EQ(RunOnVariables("click 54 88\nclick 54 110\npress Next\nwait\npage\npng none.png\n", ""), 0) << output;
    EXPECT_TRUE(Has("Warning: Choose at least one variable for the periodic display")) << output;
    EXPECT_TRUE(Has("\nwrites:\n")) << "nothing written: " << output;
    EXPECT_FALSE(Has("has been configured")) << output;
    ExpectGoldens({"none"});
}

// The refusal showed only the device's answer, and its Next led to "The method has been completed.".
TEST_F(LocalDisplayFrameRunTest, WriteNotTakenEndsSayingSo)
{
    const struct {
        const char* fault;
        const char* shown;
        const char* end;  // the page after the failure page's Next
    } cases[] = {
        {"147=64",
         "DtmStaticLabel: The local display could not be configured; it keeps its settings. The answer of the "
         "device: The device does not implement the command\n",
         "DtmStaticLabel: The method has been cancelled. Click Finish to close it.\n"},
        // Without an answer the connection is lost: the method cannot go on.
        {"147=time-out",
         "DtmStaticLabel: The device did not respond to the display settings, so whether it took them is not known.",
         "DtmStaticLabel: The connection to the device was lost, so the method stopped"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.fault);
        ASSERT_EQ(RunOnVariables("press Next\nwait\ndescribe -\npress Next\nwait\ndescribe -\n",
                                 std::string("--device-code ") + row.fault),
                  0)
            << output;
        EXPECT_TRUE(Has(row.shown)) << output;
        EXPECT_TRUE(Has(row.end)) << output;
        EXPECT_FALSE(Has("has been configured")) << output;
        EXPECT_FALSE(Has("has been completed")) << output;
        EXPECT_FALSE(Has("changed: lcd_")) << output;
    }
}

}  // namespace
