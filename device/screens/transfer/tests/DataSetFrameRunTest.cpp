// The offline data set as the download pages and the transfers keep it, in the reference frame
// against the simulated device: an upload beside the open download page, a long tag uploaded and
// downloaded untouched, the question on closing with edits that Apply keeps in the DTM's data set
// (online and offline), and the message of a failed upload.
#include <gtest/gtest.h>

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

class DataSetFrameRunTest : public wren::test::FrameRunTest {
protected:
    // A script of the steps in the test's folder; its path.
    std::string Script(const std::string& name, const std::string& steps)
    {
        const std::string path = (folder.Path() / name).string();
        std::ofstream(path) << steps;
        return path;
    }
    std::string Described(const std::string& name) const
    {
        std::ifstream in(folder.Path() / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

constexpr char kQuestionToDevice[] =
    "Some values were changed and not sent to the device. Send them to the device now?";
constexpr char kQuestionToDataSet[] =
    "Some values were changed and not stored. Store them in the DTM's data set now? Nothing is written to the "
    "device; a download writes the offline values to it.";
// The first variable of burst message 1 on the first download page (tab "Download 1").
constexpr char kFirstVariableSensor[] = "8006 DTMControlsWrenR1.DTMDataComboBox2: group; Sensor; Sensor, combo box";
constexpr char kFirstVariableSupplyVoltage[] =
    "8006 DTMControlsWrenR1.DTMDataComboBox2: group; Supply Voltage; Supply Voltage, combo box";

// An upload made beside the open download page left the page showing the values from before it
// until its tab was shown again; a download then wrote values that differed from those shown.
TEST_F(DataSetFrameRunTest, AnUploadBesideTheDownloadPageShowsWhatTheDownloadWrites)
{
    const std::string script = Script("upload.script",
                                      "wait\nclick 135 18\nwait\ndescribe before.txt\n"
                                      "device compat_burst_vars_0_0=0\nupload\nwait\ndescribe after.txt\n"
                                      "download\ndevice compat_burst_vars_0_0\n");
    ASSERT_EQ(Open("9785", script, "--quiet"), 0) << output;
    EXPECT_NE(Described("before.txt").find(kFirstVariableSensor), std::string::npos) << Described("before.txt");
    EXPECT_NE(Described("after.txt").find(kFirstVariableSupplyVoltage), std::string::npos) << Described("after.txt");
    EXPECT_TRUE(Has("device compat_burst_vars_0_0 = 0\n")) << output;
}

// The long tag "Wren wireless temperature 0001" (30 of its 32 characters) came back from the
// download of its uploaded, untouched value with two blanks added: the device changed.
TEST_F(DataSetFrameRunTest, AnUntouchedLongTagGoesBackByteForByte)
{
    const std::string script = Script("round-trip.script", "wait\nupload\ndownload\ndevice longTag\n");
    ASSERT_EQ(Open("9785", script, "--quiet --device-report -"), 0) << output;
    EXPECT_TRUE(Has("device longTag = Wren wireless temperature 0001\n")) << output;
    EXPECT_TRUE(Has("\nwrites: ")) << "the download wrote: " << output;
    EXPECT_FALSE(Has("changed: longTag")) << output;
}

// Closing with edits asked "Send them to the device now?" where Yes kept them in the DTM's data
// set and wrote nothing, online on the download pages as offline: the question now says what Yes
// does. A screen whose Apply writes the device keeps its question.
TEST_F(DataSetFrameRunTest, TheClosingQuestionSaysWhatYesDoes)
{
    struct Case {
        const char* function;
        const char* options;
        const char* edit;  // the steps of the edit
        const char* question;
        const char* kept;  // what the data set holds after Yes, or nothing
        bool writes;       // whether Yes writes the device
    };
    const Case cases[] = {
        // the first download page, online: burst message 1's first variable, one entry down
        {"9785", "", "click 135 18\nwait\nclick 330 205\nkey DOWN\n", kQuestionToDataSet, "compat_burst_vars_0_0 = 3\n",
         false},
        // Offline Parameterize: the tag's last character
        {"2", "--offline", "click 260 64\nkey END\nkey BACK\ntype X\n", kQuestionToDataSet, "tag = WREN000X\n", false},
        // the Display screen, online: a check box
        {"13", "", "click 64 224\n", kQuestionToDevice, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        const std::string script =
            Script("close.script", std::string("wait\n") + c.edit + "wait\nanswer buttonYes\nclose\n");
        ASSERT_EQ(Open(c.function, script, std::string(c.options) + " --save wren.dtm --device-report -"), 0) << output;
        EXPECT_TRUE(Has(c.question)) << output;
        EXPECT_TRUE(Has("closed: function " + std::string(c.function) + "\n")) << output;
        EXPECT_EQ(Has("\nwrites:\n"), !c.writes) << output;
        if (c.kept == nullptr) continue;
        ASSERT_EQ(Frame("offline --load wren.dtm --quiet"), 0) << output;
        EXPECT_TRUE(Has(c.kept)) << output;
    }
}

// A failed upload asked to save "the information that was uploaded from the device", whatever
// was not read: its message now says that it failed and what was not read.
TEST_F(DataSetFrameRunTest, AFailedUploadSaysWhatWasNotRead)
{
    EXPECT_NE(Frame("upload --device-code 20=64 --quiet"), 0) << output;
    EXPECT_TRUE(Has("dialog (messageStop, buttonsOk): Upload Failed: The upload failed: 1 of ")) << output;
    EXPECT_TRUE(Has(" values were not read from the device (Long Tag). The ")) << output;
    EXPECT_FALSE(Has("uploaded from the device")) << output;
}

}  // namespace
