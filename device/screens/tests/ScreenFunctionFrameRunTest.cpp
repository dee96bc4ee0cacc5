// Screens opened by their own functions (the screen container, not the navigation) against the
// simulated device, read through the frame's description of the window (one file per "describe"
// step of the script): the Sensor function's tabs and their post-processors follow the sensor the
// device reports, and the Display screen's apply buttons and closing follow the user's edits. The
// Overview's and the Wireless screen's post-processors show in their goldens (screen_images.py).

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <string>
#include <vector>

namespace {

using ScreenFunctionFrameRunTest = wren::test::FrameRunTest;

// The texts are found in the text, each after the one before.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts)
{
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << "after offset " << at << ": " << part << "\nin:\n" << text;
        at = found + part.size();
    }
}

// The Sensor function chose its variable screens before the sensor type was read (the two-gauge
// screen for a thermocouple), a Pt100 got the screen without the Sensor gauge, and the two-wire
// offset row of the sensor page never showed.
TEST_F(ScreenFunctionFrameRunTest, SensorTabsFollowTheSensorTheDeviceReports)
{
    const struct {
        const char* options;
        std::vector<std::string> sensor, temperature, variables, mapped;  // each in this order
    } cases[] = {
        {"--device sensor_1_type=1 --device sensor_1_connection=2",
         {"1077 DTMControlsWrenR1.DTMDataComboBox: Pt 100 (a=0.00385), combo box\n",
          "1014 DTMControlsWrenR1.DtmStaticLabel: 2-Wire Offset\n",
          "tabs: Sensor | Temperature | Variables | Mapped Variables\n"},
         {"1055 Button: Electronics Temperature, group\n"},
         // The variables with the Sensor gauge and without the terminal temperature.
         {"4299 Button: Variables, group\n4088 DTMControlsWrenR1.DTMDataGuageControl: Sensor, 21.50 degC\n"},
         // No secondary variable for a sensor without terminal temperature.
         {"5047 Button: Secondary Variable, group\n65535 Static: image\n"}},
        {"--device sensor_1_type=129",
         {"1077 DTMControlsWrenR1.DTMDataComboBox: Type B thermocouple, combo box\n"},
         {"1053 Button: Terminal Temperature, group\n", ": Terminal Temperature\n",
          "DTMDataTextBox: Dynamic Value; 22.25, edit, disabled\n"},
         {"4294 Button: Variables, group\n4088 DTMControlsWrenR1.DTMDataGuageControl: Sensor, 21.50 degC\n",
          "DTMDataGuageControl: Terminal Temperature, 22.25 degC\n"},
         {"5047 Button: Secondary Variable, group\n9087 DTMControlsWrenR1.DTMDataGuageControl: Terminal "
          "Temperature, 22.25 degC\n"}},
        // The sensor configuration cannot be read: no variable screen is chosen from a guess.
        {"--device-code 154=64", {"tabs: Sensor | Temperature\n"}, {}, {}, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.options);
        ASSERT_EQ(Open("12", WREN_SCREEN_SCRIPTS "/sensor-tabs.script", row.options), 0) << output;
        ExpectInOrder(Described("sensor.txt"), row.sensor);
        ExpectInOrder(Described("temperature.txt"), row.temperature);
        ExpectInOrder(Described("variables.txt"), row.variables);
        ExpectInOrder(Described("mapped.txt"), row.mapped);
        if (row.variables.empty()) {
            EXPECT_EQ(Described("mapped.txt").find("Variables, group"), std::string::npos);
        }
    }
}

// Apply was enabled before any edit; the question on closing is answered as the user chose.
TEST_F(ScreenFunctionFrameRunTest, DisplayApplyWaitsForAnEditAndClosingAsksAboutIt)
{
    ASSERT_EQ(Open("13", WREN_SCREEN_SCRIPTS "/display-edits.script"), 0) << output;
    // The check boxes for the Pt100 the device reports: no terminal temperature to choose.
    ExpectInOrder(Described("display.txt"),
                  {"1041 DTMControlsWrenR1.DTMDataCheckBox: Terminal Temperature, check box, not checked, disabled\n",
                   "1042 DTMControlsWrenR1.DTMDataCheckBox: Electronics Temperature, check box, not checked\n",
                   "10000 Button: Apply All, button, disabled\n11000 Button: Apply, button, disabled\n"});
    ExpectInOrder(Described("display-edited.txt"),
                  {"1042 DTMControlsWrenR1.DTMDataCheckBox: Electronics Temperature, check box, checked; Value "
                   "Changed\n",
                   "10000 Button: Apply All, button, enabled\n11000 Button: Apply, button, enabled\n"});
    ExpectInOrder(output, {"close refused: function 13 stays open\n", "device lcd_display_items_bit3 = 0\n",
                           "closed: function 13\n", "device lcd_display_items_bit3 = 1\n"});
}

// After a change to degF the Sensor screen showed "100.00 degF / 0.00 degF" while command 15 said
// degC: the range and the sensor limits were labelled with the primary variable's units. Each is
// labelled with its own units item, and the device converts its range with its units. The screen
// reads them again as soon as the units are written (not at its next cycle, up to 5 s later).
TEST_F(ScreenFunctionFrameRunTest, SensorRangeAndLimitsShowTheirOwnUnits)
{
    const struct {
        const char* label;
        const char* options;
        const char* steps;  // before the description
        std::vector<std::string> shown;
    } cases[] = {
        {"units changed to degF on the screen",
         "",
         "click 235 170\nkey DOWN\nkey RETURN\nwait\npress Apply\nwait\nsettle 60\n",
         {"1021 DTMControlsWrenR1.DTMDataTextBox: 212.00, edit\n1042 DTMControlsWrenR1.DTMDataLabel: degF\n",
          "1022 DTMControlsWrenR1.DTMDataTextBox: 32.00, edit\n1043 DTMControlsWrenR1.DTMDataLabel: degF\n",
          "1045 DTMControlsWrenR1.DTMDataLabel: degF\n", "1046 DTMControlsWrenR1.DTMDataLabel: degF\n"}},
        // Units set from outside: the range and the limits stay in degC, and say so.
        {"units degF held with a range in degC",
         "--device sensor1_digital_units=33",
         "",
         {"1021 DTMControlsWrenR1.DTMDataTextBox: 100.00, edit\n1042 DTMControlsWrenR1.DTMDataLabel: degC\n",
          "1043 DTMControlsWrenR1.DTMDataLabel: degC\n", "1045 DTMControlsWrenR1.DTMDataLabel: degC\n",
          "1046 DTMControlsWrenR1.DTMDataLabel: degC\n", "1047 DTMControlsWrenR1.DTMDataLabel: degF\n"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        ASSERT_EQ(OpenSteps("12", std::string("wait\n") + row.steps + "describe sensor.txt\nclose\n", row.options), 0)
            << output;
        ExpectInOrder(Described("sensor.txt"), row.shown);
    }
}

// Units the sensor cannot measure in raised the configuration error while Configuration Errors
// said the device reported no invalid configuration.
TEST_F(ScreenFunctionFrameRunTest, ConfigurationErrorsNameUnitsThatDoNotSuitTheSensor)
{
    ASSERT_EQ(OpenSteps("9461", "wait\ndescribe reasons.txt\nclose\n", "--device sensor1_digital_units=36"), 0)
        << output;
    ExpectInOrder(Described("reasons.txt"),
                  {"8082 DTMControlsWrenR1.DtmStaticLabel: Sensor 1 units do not suit the sensor type.\n"});
}

// A long tag or message of 32 wide characters was cut in a disabled box on Identification, with no
// way to read the rest. The two boxes are read-only: a click puts the caret in, End shows the end
// of the text, and nothing reaches the device.
TEST_F(ScreenFunctionFrameRunTest, IdentificationLongTextsReachTheirEnd)
{
    const std::string script = (folder.Path() / "ends.script").string();
    std::ofstream(script) << "click 320 88\nkey END\nfocus\nclick 320 134\nkey END\nfocus\n"
                             "png identification-long-text-ends.png\ndescribe ends.txt\n";
    ASSERT_EQ(Open("11", script,
                   "--device longTag=MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMZ "
                   "--device message=WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW@ --device-report -"),
              0)
        << output;
    ExpectInOrder(output, {"focus: Edit", "in AtlAxWin #5012", "focus: Edit", "in AtlAxWin #5015"});
    ExpectInOrder(Described("ends.txt"),
                  {"5012 DTMControlsWrenR1.DTMDataTextBox: MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMZ, edit, read-only",
                   "5015 DTMControlsWrenR1.DTMDataTextBox: WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW@, edit, read-only"});
    EXPECT_NE(output.find("writes:\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("changed:"), std::string::npos) << output;
    ExpectGoldens({"identification-long-text-ends"});
}

}  // namespace
