// The lower sensor trim opened with "wren-frame open 860" against the simulated device, with the
// device's own data folder: the warnings, the calibrator question, the live reading, the unit,
// the applied value, the adjusted reading and the accepted trim; the trim point reaches the device
// and both settings the trim switched on are off again at the end; a revert that the device
// refuses; and the window closed by the frame after the trim was written.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <cstdlib>

namespace {

using TrimFrameRunTest = wren::test::FrameRunTest;
// A suite of its own, so that it runs beside the other one.
using TrimRefusalFrameRunTest = wren::test::FrameRunTest;

TEST_F(TrimFrameRunTest, LowerTrimRunsFromTheWarningToTheAcceptedTrim)
{
    ASSERT_EQ(Open("860", WREN_TRIM_SCRIPT), 0) << output;
    EXPECT_TRUE(Has("device sensor_1_lower_trim_point_value_80 = 25")) << output;
    EXPECT_TRUE(Has("device calibrator_mode = 0")) << output;
    EXPECT_TRUE(Has("device time_interval_setup = 0")) << output;
    ExpectGoldens({"trim-loop-warning", "trim-calibrator", "trim-apply-input", "trim-unit", "trim-applied",
                   "trim-adjusted", "trim-choice", "trim-complete"});
}

// The reading the entry starts with refused by the device: the box was empty with no word why. The
// page says the reading was not read, with the device's answer, and an empty box is written nowhere.
TEST_F(TrimRefusalFrameRunTest, ReadingNotReadLeavesTheEntryEmptyAndSaysSo)
{
    // To the unit page, whose Next reads the entry's reading with every command that carries it
    // refused.
    ASSERT_EQ(OpenSteps("860",
                        "click 280 227\nwait\nclick 280 227\nwait\nclick 280 227\nsettle\nclick 280 227\nwait\n"
                        "fault 1=64\nfault 2=64\nfault 3=64\nfault 9=64\nfault 33=64\nclick 280 227\nwait\n"
                        "page\ndescribe -\npress Next\nwait\npage\nfault clear\npress Cancel\nwait\nsettle 60\n"
                        "page\ndevice sensor_1_lower_trim_point_value_80\n"),
              0)
        << output;
    EXPECT_TRUE(
        Has("1099 DTMControlsWrenR1.DTMDataTextBox: Dynamic Value; edit\n1100 DTMControlsWrenR1.DTMDataLabel: degC\n"
            "1101 DTMControlsWrenR1.DtmStaticLabel: The value the device reads could not be read, so the box is "
            "empty: type the input applied to the sensor. The answer of the device: The device does not implement "
            "the command\n"))
        << output;
    // Next on the empty box: refused, nothing trimmed.
    EXPECT_TRUE(Has("Warning: Sensor: ")) << output;
    EXPECT_TRUE(Has("device sensor_1_lower_trim_point_value_80 = 0.000000\n")) << output;
}

// In degF the entry started with the reading in degC ("21.50" under "degF"), and the device took
// 77 degF as 77 degC ("The adjusted reading of sensor 1 is 77.00 degC").
TEST_F(TrimRefusalFrameRunTest, TrimInDegFStartsFromTheReadingInDegFAndIsTakenInDegF)
{
    ASSERT_EQ(Open("860", WREN_TRIM_DEGF_SCRIPT, "--device sensor_1_trim_units_80=33"), 0) << output;
    EXPECT_TRUE(
        Has("1099 DTMControlsWrenR1.DTMDataTextBox: Dynamic Value; 70.70, edit\n"
            "1100 DTMControlsWrenR1.DTMDataLabel: degF\n"))
        << output;
    EXPECT_TRUE(Has("DtmStaticLabel: The adjusted reading of sensor 1 is 25.00 degC.\n")) << output;
    EXPECT_TRUE(Has("device sensor_1_lower_trim_point_value_80 = 77")) << output;
    EXPECT_TRUE(Has("device sensor_1_trim_units_80 = 33")) << output;
}

// The unit the device trims in (command 80) refused: the unit page preselected degC on the unit it
// could not read, and the trim wrote degC over the device's degF. Now the method ends naming the
// read, with nothing trimmed and what it switched on off again.
TEST_F(TrimRefusalFrameRunTest, TrimUnitNotReadEndsBeforeAnyUnitIsChosen)
{
    ASSERT_EQ(Open("860", WREN_TRIM_UNIT_REFUSED_SCRIPT, "--device sensor_1_trim_units_80=33 --device-code 80=64"), 0)
        << output;
    EXPECT_TRUE(
        Has("page: Method Aborted\n8082 DTMControlsWrenR1.DtmStaticLabel: The unit of sensor 1 could not be read, so "
            "the method cannot tell which unit to offer for the applied input. The answer of the device: The device "
            "does not implement the command\n"))
        << output;
    EXPECT_TRUE(Has("page: Method Cancelled\n")) << output;
    EXPECT_TRUE(
        Has("device sensor_1_trim_units_80 = 33\ndevice sensor_1_lower_trim_point_value_80 = 0.000000\n"
            "device calibrator_mode = 0\ndevice time_interval_setup = 0\n"))
        << output;
}

// A refused revert leaves the new trim in the device: the method ends on the failure page that
// says so (before, the method ended on "Method Complete"). What the trim switched on goes off as the
// method stops there: calibrator mode and high power refresh stayed on while the failure page was
// shown. Strict: every name the run looks up exists.
TEST_F(TrimRefusalFrameRunTest, RefusedRevertEndsOnTheFailurePageWithTheSettingsOff)
{
    ::setenv("WREN_STRICT", "1", 1);
    const int exitCode = Open("860", WREN_TRIM_REVERT_REFUSED_SCRIPT, "--device-code 164=7");
    ::unsetenv("WREN_STRICT");
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(
        Has("page: Method Aborted\npng: trim-revert-refused.png\n8082 DTMControlsWrenR1.DtmStaticLabel: "
            "Sensor 1 was not returned to its factory trim and keeps its present trim. The device "
            "answered: The device is in write-protect mode. / The trim written stays in the device: Lower Trim "
            "Point: 25.000 degC"))
        << output;
    EXPECT_TRUE(Has("device calibrator_mode = 0\ndevice time_interval_setup = 0\n")) << output;
    EXPECT_TRUE(Has("This method switched fast update (High Power Refresh) off at its end")) << output;
    EXPECT_TRUE(Has("page: Method Cancelled\npng: trim-revert-refused-end.png\n")) << output;
    EXPECT_TRUE(Has("1 Button: Finish, button, enabled\n")) << output;
    EXPECT_TRUE(
        Has("device device_variable_trim_code = 0\ndevice calibrator_mode = 0\n"
            "device time_interval_setup = 0\n"))
        << output;
    EXPECT_FALSE(Has("Method Complete")) << output;
    ExpectGoldens({"trim-revert-refused", "trim-revert-refused-end"});
}

// The frame closes the window while the adjusted reading is shown: the release switches off what the
// trim switched on and tells once that the trim stays (the release and the window's end both asked
// the window, and the warning came twice).
TEST_F(TrimRefusalFrameRunTest, CloseAfterTheTrimWarnsOnceThatTheTrimStays)
{
    ASSERT_EQ(Open("860", WREN_TRIM_CLOSE_SCRIPT), 0) << output;
    EXPECT_TRUE(Has("closed: function 860\n")) << output;
    const std::string warning =
        "dialog (messageExclamation, buttonsOk): Warning: The trim written stays in the device: "
        "Lower Trim Point: 25.000 degC";
    std::size_t shown = 0;
    for (std::size_t at = output.find(warning); at != std::string::npos; at = output.find(warning, at + 1)) ++shown;
    EXPECT_EQ(shown, 1u) << output;
    EXPECT_TRUE(
        Has("device sensor_1_lower_trim_point_value_80 = 25.000000\ndevice calibrator_mode = 0\n"
            "device time_interval_setup = 0\n"))
        << output;
}

}  // namespace
