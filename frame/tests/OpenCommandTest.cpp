// Screens of the fixture data folder opened with "wren-frame open" against the simulated device:
// the Tab use case's first page shows the device's values, an edit turns its tab yellow, Apply
// writes the value into the device, and tab clicks and arrow keys given while a page initialises
// are refused. The steps are the fixture's input script.

#include "frame/FrameCommands.h"

#include "FrameTestSupport.h"

#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/TempRegistry.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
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
};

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
        {"missing script",
         {"open", "301", "--input", "no-such.script"},
         wren::frame::kExitUsage,
         "cannot read the input script"},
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

}  // namespace
