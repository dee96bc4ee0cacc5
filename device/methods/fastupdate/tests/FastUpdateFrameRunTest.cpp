// Fast update (function 127) opened with "wren-frame open" against the simulated device, with the
// device's own data folder in strict mode: how each way out of the method leaves fast update, told
// by the page the run ends on and the device's report.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <fstream>
#include <iterator>
#include <string>

namespace {

class FastUpdateFrameRunTest : public wren::test::StrictFrameRunTest {
protected:
    int Run(const std::string& steps, const std::string& options)
    {
        return OpenSteps("127", steps, options + " --device-report -");
    }
};

// Cancel on the page that says fast update is on ended on "The method has been cancelled." with
// fast update left on for ten minutes. Only the completed method leaves it on.
TEST_F(FastUpdateFrameRunTest, EveryWayOutSaysWhetherFastUpdateIsOn)
{
    const struct {
        const char* name;
        const char* options;
        const char* steps;
        const char* shown;
        bool leftOn;
    } cases[] = {
        {"completed", "", "page\npress Next\nwait\ndescribe -\n",
         "DtmStaticLabel: The method has been completed. Click Finish to close it. / Fast update stays on: the "
         "device updates its measurements quickly for the next ten minutes.\n",
         true},
        {"cancelled", "", "page\npress Cancel\nsettle 60\ndescribe -\n",
         "The method has been cancelled. Click Finish to close it. / Fast update has been switched off again", false},
        {"closed on the first page", "", "page\ndescribe -\n", "quickly for the next ten minutes", false},
        {"refused at the start", "--device-code 162=64", "page\ndescribe -\n",
         "DtmStaticLabel: Fast update has not been switched on. The answer of the device: The device does not "
         "implement the command\n",
         false},
        {"no answer at the start", "--device-code 162=time-out", "page\ndescribe -\n",
         "DtmStaticLabel: The device did not answer the request to switch fast update on, so whether it is on is "
         "not known",
         false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Run(row.steps, row.options), 0) << output;
        EXPECT_TRUE(Has(row.shown)) << output;
        EXPECT_EQ(Has("changed: time_interval_setup: 0 -> 600\n"), row.leftOn) << output;
    }
}

// Fast update completed, then a simulation or a lower sensor trim in the same session: the method
// switched fast update on for its work and off at its end (the interval cannot be read), and no page
// said that the fast update left on before had ended. The second method starts on the device as Fast
// Update leaves it; its end page names the switch-off.
TEST_F(FastUpdateFrameRunTest, AMethodAfterFastUpdateNamesTheFastUpdateItEnded)
{
    ASSERT_EQ(Run("page\npress Next\nwait\n", ""), 0) << output;
    ASSERT_TRUE(Has("changed: time_interval_setup: 0 -> 600\n")) << output;
    const struct {
        const char* name;
        const char* function;
        const char* script;
    } cases[] = {
        {"simulation ended with No", "144", WREN_SIMULATE_END_SCRIPT},
        {"lower sensor trim accepted", "860", WREN_LOWER_TRIM_SCRIPT},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        std::ifstream script(row.script);
        const std::string steps((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
        ASSERT_EQ(OpenSteps(row.function, steps + "describe -\n", "--device time_interval_setup=600 --device-report -"),
                  0)
            << output;
        EXPECT_TRUE(Has("changed: time_interval_setup: 600 -> 0\n")) << output;
        EXPECT_TRUE(
            Has("This method switched fast update (High Power Refresh) off at its end; a fast update switched "
                "on before the method has ended as well."))
            << output;
    }
}

// The switch-off refused: the cancel page names fast update as staying on, and for how long.
TEST_F(FastUpdateFrameRunTest, RefusedSwitchOffIsNamedOnTheCancelPage)
{
    ASSERT_EQ(Run("page\nfault 162=64\npress Cancel\nsettle 60\ndescribe -\n", ""), 0) << output;
    EXPECT_TRUE(
        Has("The method has been cancelled. Click Finish to close it. / The device did not switch fast update "
            "off: it updates its measurements quickly for up to ten minutes more. The answer of the device: "
            "The device does not implement the command\n"))
        << output;
    EXPECT_TRUE(Has("changed: time_interval_setup: 0 -> 600\n")) << output;
}

}  // namespace
