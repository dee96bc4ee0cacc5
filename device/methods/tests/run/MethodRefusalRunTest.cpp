// Methods against a simulated device that refuses them, opened with "wren-frame open" and the
// device's own data folder in strict mode: the words of the page each run ends on (the frame's
// description of the window) and what the run did to the device (its report: the write commands
// received and the items changed). A refused step ends on a page that names the refusal and
// claims nothing; the device keeps what it held.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class MethodRefusalRunTest : public wren::test::FrameRunTest {
protected:
    // Opens the function with the script of this folder and the options, strict, with a report.
    int Run(const std::string& function, const std::string& script, const std::string& options = {})
    {
        return Frame("open " + function + " " + options + " --device-report report.txt --input '" +
                     WREN_METHOD_SCRIPT_DIR + "/" + script + "'");
    }
    std::string Report() const
    {
        std::ifstream file(folder.Path() / "report.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool Reports(const std::string& line) const { return Report().find(line) != std::string::npos; }
};

// The join ended on "The Network ID and the Join Key have been written", the power module on "The
// battery life has been reset", the process alarms on "All process alarms have been disabled".
TEST_F(MethodRefusalRunTest, RefusedStepEndsOnAPageThatNamesTheRefusal)
{
    const struct {
        const char* function;
        const char* script;
        const char* options;
        std::vector<std::string> shown;  // lines of the pages described, in order
        const char* claimed;             // the words of the page that claimed the change
        const char* unchanged;           // the report's line of an item the device keeps
    } cases[] = {
        {"125",
         "refused-network-id.script",
         "--device-code 773=6",
         {"DtmStaticLabel: The device refused the Network ID, so the Join Key was not sent.",
          "The device keeps the settings it had.\n"},
         "have been written to the device",
         "changed: network_id"},
        {"126",
         "refused-battery-reset.script",
         "--device-code 152=16",
         {"DtmStaticLabel: The battery life has not been reset. The answer of the device: Access restricted\n",
          "1 Button: Finish, button, enabled\n"},
         "The battery life has been reset",
         "changed:"},
        {"143",
         "refused-disable-all.script",
         "--device alert_5_mode=1 --device-code 149=7",
         {"These process alarms have not been disabled; they keep their settings: / Hi-Hi alarm: The "
          "device is in write-protect mode",
          "1375 Button: Disable all process alarms, radio button, checked\n"},
         "have been disabled",
         "changed: alert_"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.function);
        ASSERT_EQ(Run(row.function, row.script, row.options), 0) << output;
        std::size_t at = 0;
        for (const std::string& line : row.shown) {
            at = output.find(line, at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << output;
        }
        EXPECT_FALSE(Has(row.claimed)) << output;
        EXPECT_FALSE(Reports(row.unchanged)) << Report();
    }
}

TEST_F(MethodRefusalRunTest, DeactivationEndsTheSimulationOfEveryVariable)
{
    ASSERT_EQ(Run("3000", "deactivate-simulation.script",
                  "--device sensor_write_dev_var_code=1 --device battery_voltage_write_dev_var_code=1 "
                  "--device ambient_write_dev_var_code=1"),
              0)
        << output;
    EXPECT_TRUE(Has("DtmStaticLabel: The simulation of every device variable has ended.\n")) << output;
    for (const char* code :
         {"sensor_write_dev_var_code", "battery_voltage_write_dev_var_code", "ambient_write_dev_var_code"})
        EXPECT_TRUE(Reports(std::string("changed: ") + code + ": 1 -> 0\n")) << code << "\n" << Report();
}

TEST_F(MethodRefusalRunTest, ClosingTheWindowEndsAnAppliedSimulation)
{
    ASSERT_EQ(Run("144", "simulate-close.script"), 0) << output;
    EXPECT_TRUE(
        Has("device sensor_write_dev_var_code = 1\nclosed: function 144\n"
            "device sensor_write_dev_var_code = 0\n"))
        << output;
}

// A locked or write-protected device is told so before anything is written.
TEST_F(MethodRefusalRunTest, LockedOrProtectedDeviceStopsOnItsFirstPage)
{
    const struct {
        const char* function;
        const char* device;
        const char* shown;
    } cases[] = {
        {"860", "--device lock_device_status_code=1",
         "DtmStaticLabel: The device is locked by another host. The method cannot change its configuration."},
        {"1900", "--device write_protect=1",
         "DtmStaticLabel: The device is write-protected. The method cannot change its configuration."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.function);
        ASSERT_EQ(Run(row.function, "first-page.script", row.device), 0) << output;
        EXPECT_TRUE(Has(row.shown)) << output;
        EXPECT_TRUE(Reports("writes:\n")) << Report();
    }
}

}  // namespace
