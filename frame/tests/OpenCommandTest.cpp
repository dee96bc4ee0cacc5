// Screens of the fixture data folder opened with "wren-frame open" against the simulated device:
// the Tab use case's first page shows the device's values, an edit turns its tab yellow, Apply
// writes the value into the device, and tab clicks and arrow keys given while a page initialises
// are refused. The steps are the fixture's input script. The fixture's method runs its pages to
// the end, also when the setup page's launch button starts it in the method host, and its
// navigation menu switches the screen.

#include "frame/FrameCommands.h"

#include "FrameTestSupport.h"

#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/TempRegistry.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class OpenCommandTest : public wren::test::RegisteredFrameTest {
protected:
    // Runs the command in the test's folder, where the script's images go.
    int Run(std::vector<std::string> args)
    {
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        const int code = wren::frame::RunCommand(args, sink.get(), sink.get());
        std::filesystem::current_path(before);
        return code;
    }

    std::string Image(const std::string& name) const { return (folder.Path() / name).string(); }

    // Writes a script into the test's folder; its path.
    std::string Script(const std::string& name, const std::string& steps) const
    {
        const std::filesystem::path path = folder.Path() / name;
        std::ofstream(path) << steps;
        return path.string();
    }

    // Opens the Tab use case with the script; the exit code.
    int OpenSetup(const std::string& script)
    {
        return Run({"open", "301", "--data", WREN_FRAME_FIXTURE_DATA, "--device", "tag=TT-101", "--input", script});
    }

    static bool Has(const std::string& output, const std::string& text)
    {
        return output.find(text) != std::string::npos;
    }
};

// The tag field of the first page, its end, and the Apply button.
constexpr const char* kEditTag = "click 143 52\nkey END\ntype X\n";

TEST_F(OpenCommandTest, TabUseCaseShowsEditsAppliesAndRefusesTabsWhilePagesInitialise)
{
    const int code = Run({"open", "301", "--data", WREN_FRAME_FIXTURE_DATA, "--device", "tag=TT-101", "--input",
                          WREN_FRAME_FIXTURE_DIR "/tab-use-case.script", "--quiet"});
    const std::string output = Output();
    ASSERT_EQ(code, wren::frame::kExitOk) << output;

    // The typed character reached the device through Apply.
    EXPECT_NE(output.find("device tag = TT-101X"), std::string::npos) << output;
    // The click on the third tab and the Right key came while the second page initialised.
    EXPECT_NE(output.find("page: Details\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("page: Message\n"), std::string::npos) << output;

    for (const char* name : {"open-first-page", "open-edited-tab", "open-applied", "open-second-page"}) {
        SCOPED_TRACE(name);
        const auto image = wren::gdi::Surface::ReadPng(Image(std::string(name) + ".png"));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(wren::test::MatchesGolden(*image, name, 8, 40));
    }
}

// Tab from the Tag field went to the text box's status indicator, where typed characters
// vanished; the Descriptor field was never reached.
TEST_F(OpenCommandTest, TabVisitsEveryFieldThenTheTabRowAndTheButtons)
{
    const int code = OpenSetup(Script("tab-walk.script", std::string(kEditTag) +
                                                             "key TAB\nfocus\nkey END\ntype Y\n"
                                                             "key TAB\nfocus\nkey TAB\nfocus\nkey TAB\nfocus\n"
                                                             "key SPACE\nwait\ndevice tag\ndevice descriptor\n"));
    const std::string output = Output();
    ASSERT_EQ(code, wren::frame::kExitOk) << output;
    EXPECT_TRUE(Has(output, "focus: Edit #3 154x23 in ATL:")) << output;
    EXPECT_TRUE(Has(output, "in AtlAxWin #1202 ")) << "the Descriptor field: " << output;
    EXPECT_TRUE(Has(output, "in AtlAxWin #1203 ")) << "the launch button: " << output;
    EXPECT_TRUE(Has(output, "focus: SysTabControl32 #12320")) << output;
    EXPECT_TRUE(Has(output, "focus: Button #10000")) << output;
    // Each field's typed character reached the device through the button.
    EXPECT_TRUE(Has(output, "device tag = TT-101X")) << output;
    EXPECT_TRUE(Has(output, "device descriptor = TEMPERATUREY")) << output;
}

TEST_F(OpenCommandTest, WrongCommandLinesAndUnknownFunctionsAreReported)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        const char* message;
    };
    const Case cases[] = {
        {"no function id", {"open"}, wren::frame::kExitUsage, "open needs a function id"},
        {"not a number", {"open", "tab"}, wren::frame::kExitUsage, "tab is not a function id"},
        {"unknown script step",
         {"open", "301", "--input", WREN_FRAME_FIXTURE_DIR "/Screens.xml"},
         wren::frame::kExitUsage,
         "unknown step"},
        {"scroll without a direction",
         {"open", "301", "--input", Script("scroll.script", "scroll\n")},
         wren::frame::kExitUsage,
         "scroll.script:1: scroll takes top, bottom, up N, down N, pageup N or pagedown N"},
        {"scroll by no lines",
         {"open", "301", "--input", Script("scroll-none.script", "wait\nscroll down 0\n")},
         wren::frame::kExitUsage,
         "scroll-none.script:2: scroll down takes a count from 1 to 1000"},
        {"scroll to the top by a count",
         {"open", "301", "--input", Script("scroll-top.script", "scroll top 3\n")},
         wren::frame::kExitUsage,
         "scroll top takes no count"},
        {"missing script",
         {"open", "301", "--input", "no-such.script"},
         wren::frame::kExitUsage,
         "--input: no-such.script does not exist"},
        // A directory given for a file aborted the run (--load) or was taken as an empty file.
        {"input script is a directory",
         {"open", "301", "--input", WREN_FRAME_FIXTURE_DIR},
         wren::frame::kExitUsage,
         "--input: " WREN_FRAME_FIXTURE_DIR " is a directory, not a file"},
        {"saved state is a directory",
         {"open", "301", "--offline", "--load", WREN_FRAME_FIXTURE_DIR},
         wren::frame::kExitUsage,
         "--load: " WREN_FRAME_FIXTURE_DIR " is a directory, not a file"},
        {"answers are a directory",
         {"open", "301", "--answers", WREN_FRAME_FIXTURE_DIR},
         wren::frame::kExitUsage,
         "--answers: " WREN_FRAME_FIXTURE_DIR " is a directory, not a file"},
        {"data folder without configuration",
         {"open", "301", "--data", "/"},
         wren::frame::kExitFailed,
         "holds no DtmConfiguration.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sink.reset(std::tmpfile());
        EXPECT_EQ(Run(c.args), c.code);
        EXPECT_NE(Output().find(c.message), std::string::npos) << Output();
    }
}

// The screen used to count as shown when the GUI object's window held any window, its hidden
// placeholder among them: a screen without a page ended the run with exit code 0.
TEST_F(OpenCommandTest, ScreenWithoutAPageEndsTheRunWithItsReason)
{
    struct Case {
        const char* function;
        const char* reason;
    };
    const Case cases[] = {
        {"305", "the user interface of function 305 showed no screen: the DTM made no sheet or wizard for it"},
        {"306", "the user interface of function 306 showed no page: none of its pages could be made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        sink.reset(std::tmpfile());
        EXPECT_EQ(Run({"open", c.function, "--data", WREN_FRAME_FIXTURE_DATA, "--quiet"}), wren::frame::kExitFailed);
        EXPECT_TRUE(Has(Output(), c.reason)) << Output();
    }
}

// The frame answered the DTM's close request with yes and left the screen up.
TEST_F(OpenCommandTest, CloseRequestOfTheDtmClosesTheScreen)
{
    EXPECT_EQ(OpenSetup(Script("close.script", "close-request\ndevice tag\n")), wren::frame::kExitOk) << Output();
    EXPECT_TRUE(Has(Output(), "it closed")) << Output();
    EXPECT_TRUE(Has(Output(), "close request: function 301 closed")) << Output();
    // Nothing is left to click.
    sink.reset(std::tmpfile());
    EXPECT_EQ(OpenSetup(Script("close.script", "close-request\nclick 143 52\n")), wren::frame::kExitFailed);
    EXPECT_TRUE(Has(Output(), "line 2: the user interface of function 301 is closed")) << Output();
}

// The frame tore the screen down although it refused to close, and the edit was lost with exit
// code 0. The answer to "Some values were changed..." decides now.
TEST_F(OpenCommandTest, CloseFollowsTheAnswerAboutUnwrittenEdits)
{
    struct Case {
        const char* answer;
        const char* steps;  // after the edit and the answer
        int code;
        const char* said;
        const char* device;
    };
    const Case cases[] = {
        {"buttonYes", "close\ndevice tag\n", wren::frame::kExitOk, "closed: function 301", "TT-101X"},
        {"buttonNo", "close\ndevice tag\n", wren::frame::kExitOk, "closed: function 301", "TT-101\n"},
        {"buttonCancel", "close\ndevice tag\n", wren::frame::kExitFailed, "close refused: function 301 stays open",
         "TT-101\n"},
        // Refused at the end of the run: the edit stays unwritten and the run says so.
        {"buttonCancel", "device tag\n", wren::frame::kExitFailed, "refused to close: its edits were not written",
         "TT-101\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.answer) + " " + c.steps);
        sink.reset(std::tmpfile());
        const int code =
            OpenSetup(Script("close.script", std::string(kEditTag) + "answer " + c.answer + "\n" + c.steps));
        const std::string output = Output();
        EXPECT_EQ(code, c.code) << output;
        EXPECT_TRUE(Has(output, c.said)) << output;
        EXPECT_TRUE(Has(output, std::string("device tag = ") + c.device)) << output;
        EXPECT_TRUE(Has(output, "Some values were changed")) << output;
    }
}

// Disconnect asked "Online screens are open..." although the screen had been closed.
TEST_F(OpenCommandTest, DisconnectAfterTheScreenClosedAsksNothing)
{
    EXPECT_EQ(OpenSetup(Script("close.script", "close\n")), wren::frame::kExitOk) << Output();
    EXPECT_TRUE(Has(Output(), "closed: function 301")) << Output();
    EXPECT_TRUE(Has(Output(), "disconnect: done")) << Output();
    EXPECT_FALSE(Has(Output(), "Online screens are open")) << Output();
}

// Tabbing into a text field left the caret at its start: typed text went before the old value.
// The keyboard selects the whole text, as the edit control of Windows does; a click does not.
TEST_F(OpenCommandTest, TabIntoATextFieldSelectsItsText)
{
    const int code =
        OpenSetup(Script("tab-select.script", std::string(kEditTag) + "key TAB\ntype NEW\nclick 220 161\nwait\n"
                                                                      "device tag\ndevice descriptor\n"));
    const std::string output = Output();
    ASSERT_EQ(code, wren::frame::kExitOk) << output;
    EXPECT_TRUE(Has(output, "device tag = TT-101X")) << output;
    EXPECT_TRUE(Has(output, "device descriptor = NEW")) << output;
    EXPECT_FALSE(Has(output, "NEWTEMPERATURE")) << output;
}

// No control had the focus when a method page opened, so Enter did nothing. The page's first tab
// stop, or else the Next button, takes the focus; Enter presses Next (Finish on the last page).
TEST_F(OpenCommandTest, EnterInAMethodPagePressesNext)
{
    const std::string script = Script("enter.script",
                                      "focus\nkey RETURN\nwait\npage\nfocus\nkey END\ntype Z\n"
                                      "key RETURN\nwait\npage\ndevice descriptor\nkey RETURN\nwait\n");
    EXPECT_EQ(Run({"open", "307", "--data", WREN_FRAME_FIXTURE_DATA, "--input", script}), wren::frame::kExitOk)
        << Output();
    const std::string output = Output();
    EXPECT_TRUE(Has(output, "focus: Button #1 75x23")) << "the page's Next button: " << output;
    EXPECT_TRUE(Has(output, "page: Descriptor\nfocus: Edit")) << output;
    EXPECT_TRUE(Has(output, "page: Done\n")) << output;
    EXPECT_TRUE(Has(output, "device descriptor = TEMPERATUREZ")) << output;
    EXPECT_TRUE(Has(output, "; it closed")) << output;
}

// A method stepped through by its buttons' captions, each page waited for until it offers a button
// with nothing more going to the device; a caption no button has, and a page that cannot settle
// within the step's limit (the quiet alone takes longer), fail the run, as does a disabled button.
TEST_F(OpenCommandTest, PressAndSettleStepThroughAMethod)
{
    const std::string script = Script("press.script",
                                      "press Next\nsettle 60\npage\nclick 180 24\nkey END\ntype S\n"
                                      "press Next\nsettle 60\npage\ndevice descriptor\npress Finish\nsettle 60\n");
    EXPECT_EQ(Run({"open", "307", "--data", WREN_FRAME_FIXTURE_DATA, "--input", script}), wren::frame::kExitOk)
        << Output();
    const std::string output = Output();
    EXPECT_TRUE(Has(output, "page: Descriptor\n")) << output;
    EXPECT_TRUE(Has(output, "page: Done\ndevice descriptor = TEMPERATURES")) << output;
    EXPECT_TRUE(Has(output, "; it closed")) << output;

    const struct {
        const char* step;
        const char* message;
    } failures[] = {
        {"press Nothing", "line 1: no button Nothing is shown"},
        // The click on the first page's disabled Back did nothing, and the step passed.
        {"press Back", "line 1: the button Back is disabled"},
        {"settle 1", "line 1: the page did not settle within 1 s"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.step);
        sink.reset(std::tmpfile());
        EXPECT_EQ(Run({"open", "307", "--data", WREN_FRAME_FIXTURE_DATA, "--input",
                       Script("fails.script", std::string(failure.step) + "\n")}),
                  wren::frame::kExitFailed);
        EXPECT_TRUE(Has(Output(), failure.message)) << Output();
    }
}

// The setup page's launch button started the method in the method host, whose window the frame
// did not show: the script could not go on in the method. The view follows the host's window, its
// pages, focus and keys, until the method ends, and then comes back to the screen.
TEST_F(OpenCommandTest, LaunchButtonRunsTheMethodInTheHostsWindowAndComesBack)
{
    const int code = OpenSetup(Script("launch.script",
                                      "click 173 114\nwait\npage\npng launch-method.png\nfocus\n"
                                      "click 217 138\nwait\npage\nclick 180 24\nkey END\ntype L\n"
                                      "click 217 138\nwait\npage\ndevice descriptor\n"
                                      "click 217 138\nwait\npage\npng launch-back.png\n"));
    const std::string output = Output();
    ASSERT_EQ(code, wren::frame::kExitOk) << output;
    std::size_t at = 0;
    for (const char* text : {"method host: ", "page: Start\n", "in WrenMethodHostWindow", "page: Descriptor\n",
                             "page: Done\n", "device descriptor = TEMPERATUREL ", "method ended: ", "page: Setup\n"}) {
        at = output.find(text, at);
        ASSERT_NE(at, std::string::npos) << "in order, " << text << ": " << output;
    }
    for (const char* name : {"launch-method", "launch-back"}) {
        SCOPED_TRACE(name);
        const auto image = wren::gdi::Surface::ReadPng(Image(std::string(name) + ".png"));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(wren::test::MatchesGolden(*image, name, 8, 40));
    }
}

// The fixture's navigation data named attributes the menu control does not read: no menu showed.
TEST_F(OpenCommandTest, NavigationMenuSwitchesTheScreen)
{
    // The menu's Overview entry, under Setup and Message.
    const std::string script = Script("navigation.script", "page\nclick 40 76\nwait\npage\n");
    EXPECT_EQ(Run({"open", "308", "--data", WREN_FRAME_FIXTURE_DATA, "--input", script, "--quiet"}),
              wren::frame::kExitOk)
        << Output();
    EXPECT_TRUE(Has(Output(), "page: Setup\npage: Message\n")) << Output();
}

// No method opened: its plain method pages looked for their templates outside the provider.
TEST_F(OpenCommandTest, MethodRunsItsPagesWritesTheEntryAndEndsOnFinish)
{
    const int code = Run({"open", "307", "--data", WREN_FRAME_FIXTURE_DATA, "--input",
                          WREN_FRAME_FIXTURE_DIR "/method-use-case.script"});
    const std::string output = Output();
    ASSERT_EQ(code, wren::frame::kExitOk) << output;
    for (const char* page : {"page: Start\n", "page: Descriptor\n", "page: Done\n"})
        EXPECT_TRUE(Has(output, page)) << output;
    EXPECT_TRUE(Has(output, "device descriptor = TEMPERATUREX")) << output;
    // Finish asks the frame to close the method.
    EXPECT_TRUE(Has(output, "; it closed")) << output;
    for (const char* name : {"method-start", "method-entry", "method-done"}) {
        SCOPED_TRACE(name);
        const auto image = wren::gdi::Surface::ReadPng(Image(std::string(name) + ".png"));
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(wren::test::MatchesGolden(*image, name, 8, 40));
    }
}

TEST_F(OpenCommandTest, CancelledMethodEndsOnItsCancelPageWithoutWritingTheEntry)
{
    // Next, an edit of the descriptor, Cancel, then Finish on the cancel page.
    const std::string script = Script("cancel.script",
                                      "click 217 138\nwait\nclick 180 24\nkey END\ntype X\nclick 297 138\nwait\n"
                                      "page\nclick 217 138\nwait\ndevice descriptor\n");
    EXPECT_EQ(Run({"open", "307", "--data", WREN_FRAME_FIXTURE_DATA, "--input", script}), wren::frame::kExitOk)
        << Output();
    EXPECT_TRUE(Has(Output(), "page: Cancelled\n")) << Output();
    EXPECT_TRUE(Has(Output(), "device descriptor = TEMPERATURE ")) << Output();
    EXPECT_TRUE(Has(Output(), "; it closed")) << Output();
}

// The describe step tells the page shown, a line per control as a screen reader tells it; at the
// end of a run in which the method closed, --describe and --device-report tell its last page.
TEST_F(OpenCommandTest, DescribeTellsEachControlOfThePageShown)
{
    const std::string script = Script("describe.script",
                                      "describe -\nclick 217 138\nwait\nclick 180 24\nkey END\n"
                                      "type X\ndescribe -\nclick 217 138\nwait\nclick 217 138\nwait\n");
    ASSERT_EQ(Run({"open", "307", "--data", WREN_FRAME_FIXTURE_DATA, "--quiet", "--input", script, "--describe",
                   Image("end.txt"), "--device-report", Image("report.txt")}),
              wren::frame::kExitOk)
        << Output();
    EXPECT_TRUE(Has(Output(),
                    "1000 Static: This method sets the device's descriptor.\n"
                    "4 Button: Back, button, disabled\n"
                    "1 Button: Next, button, enabled\n"
                    "2 Button: Cancel, button, enabled\n"))
        << Output();
    // The edit's status indicator tells the change before the text.
    EXPECT_TRUE(Has(Output(),
                    "1000 Static: Descriptor\n"
                    "1202 DTMControlsWrenR1.DTMDataTextBox: Value Changed; TEMPERATUREX, edit\n"))
        << Output();
    auto contents = [](const std::string& path) {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    EXPECT_EQ(contents(Image("end.txt")),
              "1000 Static: The method has ended.\n"
              "4 Button: Back, button, disabled\n"
              "1 Button: Finish, button, enabled\n"
              "2 Button: Cancel, button, disabled\n");
    EXPECT_EQ(contents(Image("report.txt")),
              "page: Done\nreads: 0 13\nwrites: 18\nchanged: config_change_counter: 0 -> 1\n"
              "changed: descriptor: \"TEMPERATURE     \" -> \"TEMPERATUREX    \"\n");
}

// The Sensor screen (function 12) is taller than the frame's window: its GUI object scrolls it.
// The scroll step found no scroll bar that moved ("0 of 100"); a whole-page image shows the page
// down to its end, and the window scrolls as before after it.
TEST_F(OpenCommandTest, TallTabScreenScrollsAndItsWholePageIsOneImage)
{
    const std::string script = Script("tall.script", "scroll down 1\nscroll top\npng whole.png\nscroll down 1\n");
    wren::test::WholePageLooks grown;
    ASSERT_EQ(Run({"open", "12", "--whole-page", "--input", script}), wren::frame::kExitOk) << Output();
    ASSERT_EQ(grown.looks.size(), 1u);
    EXPECT_EQ(grown.looks[0].scrolling, std::vector<std::string>());
    EXPECT_EQ(grown.looks[0].cut, std::vector<std::string>());
    EXPECT_GT(grown.looks[0].lowest, 400) << "the sheet's buttons below the window's first height";
    const std::string output = Output();
    const std::size_t first = output.find("scroll: 60 of ");
    ASSERT_NE(first, std::string::npos) << output;
    const int reach = std::atoi(output.c_str() + first + std::strlen("scroll: 60 of "));
    EXPECT_GT(reach, 60) << output;
    EXPECT_NE(output.find("scroll: 60 of ", first + 1), std::string::npos) << "the window keeps its size: " << output;
    const auto whole = wren::gdi::Surface::ReadPng(Image("whole.png"));
    ASSERT_NE(whole, nullptr);
    // The window is 640 by 400 with its frame and caption (less than 40 pixels): the image holds
    // its client area and the page's hidden part.
    EXPECT_GE(whole->Height(), 400 - 40 + reach);
}

// Alerts of every group active: the alert panel scrolled inside its sheet, which kept its size, so
// the whole-page image grew only the window around the sheet and showed the panel's scroll bar
// over the first alerts. The panel grows with the sheet: every alert box shows, no bar is left, and
// the window is put back after the image.
TEST_F(OpenCommandTest, WholePageOfManyAlertsShowsEveryAlertWithoutAScrollBar)
{
    const std::string script = Script("alerts.script", "wait\npng alerts.png\ndescribe -\nscroll down 1\n");
    wren::test::WholePageLooks whole;
    ASSERT_EQ(Run({"open", "3", "--whole-page", "--device", "device_specific_status_0=255", "--device",
                   "device_specific_status_3=255", "--input", script}),
              wren::frame::kExitOk)
        << Output();
    ASSERT_EQ(whole.looks.size(), 1u);
    const wren::test::WholePageLook& look = whole.looks[0];
    EXPECT_EQ(look.scrolling, std::vector<std::string>());
    EXPECT_EQ(look.cut, std::vector<std::string>());
    // Below the panel only the sheet's buttons and the room under them.
    EXPECT_LE(look.client.cy - look.lowest, 150) << look.client.cy << " " << look.lowest;
    const auto image = wren::gdi::Surface::ReadPng(Image("alerts.png"));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Height(), look.client.cy);
    EXPECT_GT(look.client.cy, 1000);  // the boxes of two groups, far taller than the window
    const std::string output = Output();
    for (const char* alert : {"Electronics Failure", "Sensor Failure", "Terminal Block Failure"}) {
        EXPECT_TRUE(Has(output, alert)) << alert << "\n" << output;
    }
    EXPECT_TRUE(Has(output, "scroll: 1 of ")) << "the panel scrolls again: " << output;
}

// The Sensor screen's Apply button lies below the frame's window: press clicked where the button
// would be, outside the window, and nothing was written (the run failed only at its close). It
// scrolls the button into view first, as a user would.
TEST_F(OpenCommandTest, PressScrollsAButtonBelowTheWindowIntoViewAndClicksIt)
{
    const std::string script = Script("units.script", "click 236 170\nkey DOWN\nkey RETURN\nwait\npress Apply\nwait\n");
    ASSERT_EQ(Run({"open", "12", "--quiet", "--input", script, "--device-report", Image("report.txt")}),
              wren::frame::kExitOk)
        << Output();
    std::ifstream file(Image("report.txt"));
    const std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Has(report, "writes: 44\n")) << report;
    EXPECT_TRUE(Has(report, "changed: sensor1_digital_units: 32 -> 33\n")) << report;
}

// One change of Sensor Units gave six audit events: the real one and "'' -> 32" from each unit
// label that shows the item. One event, with the entries' texts and the codes the device holds.
TEST_F(OpenCommandTest, SensorUnitsChangeGivesOneAuditEventAsTheUserSawIt)
{
    const std::string script = Script("units.script", "click 236 170\nkey DOWN\nkey RETURN\nwait\npress Apply\nwait\n");
    ASSERT_EQ(Run({"open", "12", "--input", script}), wren::frame::kExitOk) << Output();
    const std::string output = Output();
    std::size_t events = 0;
    for (std::size_t at = output.find("<AuditTrailVariableEvent "); at != std::string::npos;
         at = output.find("<AuditTrailVariableEvent ", at + 1)) {
        ++events;
    }
    EXPECT_EQ(events, 1u) << output;
    EXPECT_TRUE(Has(output, "fdt:name=\"Sensor Units\"")) << output;
    EXPECT_TRUE(Has(output,
                    "<ChangedFrom xmlns=\"x-schema:DTMAuditTrailSchema.xml\"><AuditTrailVariable "
                    "xmlns=\"x-schema:DTMAuditTrailSchema.xml\" fdt:display=\"degC (32)\"/>"))
        << output;
    EXPECT_TRUE(Has(output,
                    "<ChangedTo xmlns=\"x-schema:DTMAuditTrailSchema.xml\"><AuditTrailVariable "
                    "xmlns=\"x-schema:DTMAuditTrailSchema.xml\" fdt:display=\"degF (33)\"/>"))
        << output;
}

// Manual Setup on a write-protected device, tag and long tag edited, Yes on closing: the Write
// Error said only "not written: an earlier command of the write failed". It names the refused
// command with the device's answer, and what was not written.
TEST_F(OpenCommandTest, WriteProtectedCloseNamesTheRefusedCommandAndWhatWasNotWritten)
{
    const std::string script = Script("protected.script",
                                      "click 260 65\nkey END\nkey BACK\ntype X\n"
                                      "click 300 93\nkey END\ntype Y\nanswer buttonYes\nclose\n");
    Run({"open", "200", "--quiet", "--device", "write_protect=1", "--input", script});
    const std::string output = Output();
    EXPECT_TRUE(Has(output,
                    "dialog (messageStop, buttonsOk): Write Error: Writing data to the device failed!!\n"
                    "Error: command 22 (Write_Long_Tag) refused with response code 7, in write protect mode; "
                    "it carried longTag\nNot written: Long Tag, Tag\n"))
        << output;
    EXPECT_FALSE(Has(output, "an earlier command of the write failed")) << output;
}

// The device lost during Apply: the message said "DTM is Offline, can not write to Offline data
// source.", and the Connection and Units lists lost their values while the other fields kept
// theirs. The loss is named with what was not written; every field keeps its last value, marked
// as not read.
TEST_F(OpenCommandTest, DeviceLostDuringApplyIsNamedAndTheFieldsKeepTheirValues)
{
    const std::string script = Script("lost.script",
                                      "fault time-out all\nclick 480 106\nkey END\nkey BACK\ntype 5\n"
                                      "press Apply\nwait\ndescribe -\nanswer buttonNo\nclose\n");
    ASSERT_EQ(Run({"open", "12", "--quiet", "--input", script}), wren::frame::kExitOk) << Output();
    const std::string output = Output();
    EXPECT_TRUE(Has(output,
                    "dialog (messageStop, buttonsOk): Write Error: The connection to the device was lost.\n"
                    "Not written: Upper Range Value\n"))
        << output;
    const char* const kept[] = {
        "1077 DTMControlsWrenR1.DTMDataComboBox: Pt 100 (a=0.00385), combo box; Read Error: The connection",
        "5118 DTMControlsWrenR1.DTMDataComboBox: 3-wire, combo box; Read Error: The connection",
        "5117 DTMControlsWrenR1.DTMDataComboBox: degC, combo box; Read Error: The connection",
        "1029 DTMControlsWrenR1.DTMDataComboBox: Sensor, combo box, disabled; Read Error: The connection",
    };
    for (const char* line : kept) EXPECT_TRUE(Has(output, line)) << line << "\n" << output;
}

// A fault set by the script meets the method's own write, long after the connect's requests; the
// device keeps the descriptor it had. A fault of another command, or one used up, lets it through.
TEST_F(OpenCommandTest, FaultStepHitsTheMethodsOwnWrite)
{
    struct Case {
        const char* fault;
        const char* descriptor;
    };
    const Case cases[] = {
        {"fault 18=7 1", "device descriptor = TEMPERATURE "},
        {"fault 17=7\nfault 18=16 1\nfault clear", "device descriptor = TEMPERATUREX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        sink.reset(std::tmpfile());
        const std::string script =
            Script("fault.script", std::string("click 217 138\nwait\nclick 180 24\nkey END\ntype X\n") + c.fault +
                                       "\nclick 217 138\nwait\nfault clear\ndevice descriptor\n");
        Run({"open", "307", "--data", WREN_FRAME_FIXTURE_DATA, "--input", script});
        EXPECT_TRUE(Has(Output(), c.descriptor)) << Output();
    }
}

TEST_F(OpenCommandTest, WrongFaultSettleAndPressStepsAreReported)
{
    struct Case {
        const char* step;
        const char* message;
    };
    const Case cases[] = {
        {"fault", "fault takes KIND or CMD=KIND"},
        {"fault 18=slow", "a fault is busy, time-out, silent, delayed or a response code from 1 to 127: 18=slow"},
        {"fault 18=0", "a fault is busy"},
        {"fault 18=128", "a fault is busy"},
        {"fault 70000=busy", "a fault names a command number from 0 to 65535"},
        {"fault x=busy", "a fault names a command number"},
        {"fault busy 0", "fault takes a number of requests from 1, or all"},
        {"fault busy 2 3", "fault takes KIND or CMD=KIND"},
        {"fault clear 2", "fault clear takes nothing more"},
        {"settle 0", "settle takes a number of seconds from 1 to 3600"},
        {"settle soon", "settle takes a number of seconds from 1 to 3600"},
        {"settle 5 6", "settle takes a number of seconds from 1 to 3600"},
        {"press", "press needs an operand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        sink.reset(std::tmpfile());
        EXPECT_EQ(Run({"open", "301", "--input", Script("wrong-fault.script", std::string(c.step) + "\n")}),
                  wren::frame::kExitUsage);
        EXPECT_TRUE(Has(Output(), std::string("wrong-fault.script:1: ") + c.message)) << Output();
    }
}

}  // namespace
