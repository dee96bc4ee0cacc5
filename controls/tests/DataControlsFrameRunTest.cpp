// The data controls on the device's own screens and methods, run in the reference frame against the
// simulated device and read through the frame's description of the window and its device report:
// combo boxes that show a value that is no entry give it back unchanged, dates that cannot exist
// and refused date reads show no date of their own, the long tag takes Latin-1.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

class DataControlsFrameRunTest : public wren::test::FrameRunTest {
protected:
    // The lines "changed: ITEM: ..." of the device report.
    std::vector<std::string> Changed() const
    {
        std::vector<std::string> lines;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("changed: ", 0) == 0) lines.push_back(line);
        }
        return lines;
    }
};

// Burst Message 2 wrote the first variable's code 246, no entry of its box, as 2 (the entry its
// list kept) while the box showed "246 [Undefined]"; Manual Setup wrote si_control 7 as 1 after the
// user chose an entry and then the "7 [Undefined]" row again.
TEST_F(DataControlsFrameRunTest, ComboBoxesGiveBackAValueThatIsNoEntry)
{
    // The second combo box in a method: shown as itself, and the method's writes leave it.
    ASSERT_EQ(
        Open("970", WREN_CONTROLS_SCRIPTS "/burst-message-2-details.script", "--device compat_burst_vars_0_1=246"), 0)
        << output;
    EXPECT_NE(Described("details.txt")
                  .find("DTMControlsWrenR1.DTMDataComboBox2: group; 246 [Undefined]; 246 "
                        "[Undefined], combo box\n"),
              std::string::npos)
        << Described("details.txt");
    ASSERT_EQ(Open("970", WREN_WALK_SCRIPTS "/burst-message-2.script",
                   "--device compat_burst_vars_0_1=246 --describe - --device-report -"),
              0)
        << output;
    EXPECT_TRUE(Has("Burst message 2 was successfully configured.")) << output;
    EXPECT_EQ(Changed(), (std::vector<std::string>{"changed: compat_burst_mode_1: 2 -> 0",
                                                   "changed: config_change_counter: 0 -> 3"}))
        << output;

    // The first combo box on a screen: an entry chosen, then the undefined row again, then Apply.
    ASSERT_EQ(Open("200", WREN_CONTROLS_SCRIPTS "/si-control-entry-then-undefined.script",
                   "--device si_control=7 --device-report -"),
              0)
        << output;
    EXPECT_NE(Described("entry.txt")
                  .find("1030 DTMControlsWrenR1.DTMDataComboBox: No restrictions, combo box; "
                        "Value Changed\n"),
              std::string::npos)
        << Described("entry.txt");
    const std::string again = Described("undefined.txt");
    EXPECT_NE(again.find("1030 DTMControlsWrenR1.DTMDataComboBox: 7 [Undefined], combo box\n"), std::string::npos)
        << again;
    EXPECT_NE(again.find("11000 Button: Apply, button, disabled\n"), std::string::npos) << again;
    EXPECT_TRUE(Has("writes:\n")) << output;
    EXPECT_TRUE(Changed().empty()) << output;
}

// A date the device holds that cannot exist, a refused date read and one still waiting for a busy
// device showed "1/1/1970" (the dialog's stored value), a real-looking date.
TEST_F(DataControlsFrameRunTest, DatesThatCannotExistOrWereNotReadShowNoDateOfTheirOwn)
{
    const struct {
        const char* options;
        const char* told;
    } rows[] = {
        {"open 11 --device date=2/31/2011",
         "5023 DTMControlsWrenR1.DTMDateTimeControl: \"2/31/2011\" is no date; 2/31/2011, date picker, disabled\n"},
        {"open 11 --device date=0/0/1900",
         "5023 DTMControlsWrenR1.DTMDateTimeControl: \"0/0/1900\" is no date; 0/0/1900, date picker, disabled\n"},
        {"open 11 --device-code 13=busy",
         "5023 DTMControlsWrenR1.DTMDateTimeControl: Insecure Value; date picker, disabled\n"},
        {"open 200 --device-code 13=64",
         "1028 DTMControlsWrenR1.DTMDateTimeControl: Read Error: The device does not implement the command; date "
         "picker\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.options);
        ASSERT_EQ(Frame(std::string(row.options) + " --describe - --device-report -"), 0) << output;
        EXPECT_TRUE(Has(row.told)) << output;
        EXPECT_FALSE(Has("1970")) << output;
        EXPECT_TRUE(Changed().empty()) << output;
    }
}

// The long tag's box dropped "\xc3\xa9" (é) without a word although the device takes it.
TEST_F(DataControlsFrameRunTest, LongTagTakesLatin1AndNamesTheKeyItDrops)
{
    ASSERT_EQ(Open("200", WREN_CONTROLS_SCRIPTS "/long-tag-latin1.script", "--device-report -"), 0) << output;
    EXPECT_NE(Described("typed.txt")
                  .find("5012 DTMControlsWrenR1.DTMDataTextBox: \"\xe2\x82\xac\" is not taken here "
                        "(Latin-1 characters): the key is dropped; Wren wireless temperature "
                        "0001\xc3\xa9, edit\n"),
              std::string::npos)
        << Described("typed.txt");
    EXPECT_EQ(Changed(), (std::vector<std::string>{
                             "changed: config_change_counter: 0 -> 1",
                             "changed: longTag: \"Wren wireless temperature 0001\" -> \"Wren wireless temperature "
                             "0001\xc3\xa9\xc3\xbc\"",
                         }))
        << output;
}

}  // namespace
