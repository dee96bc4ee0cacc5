// The screens that build their content at run time, opened with "wren-frame open" (in this
// process) from the device's own data folder against the simulated device: the active-alerts
// panel with failed, maintenance and advisory alerts and with none, the alert history and the data
// history view (with history recorded and without), each compared with its reviewed image
// (golden/panels/).

#include "frame/FrameCommands.h"

#include "FrameTestSupport.h"

#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class PanelImageTest : public wren::test::RegisteredFrameTest {
protected:
    // Runs "open" in the test's folder, where the script's images go; the exit code.
    int Open(const std::string& function, const std::vector<std::string>& device, const std::string& steps)
    {
        const std::filesystem::path script = folder.Path() / "panels.script";
        std::ofstream(script) << steps;
        std::vector<std::string> args{"open", function, "--quiet", "--input", script.string()};
        for (const std::string& value : device) {
            args.push_back("--device");
            args.push_back(value);
        }
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        const int code = wren::frame::RunCommand(args, sink.get(), sink.get());
        std::filesystem::current_path(before);
        return code;
    }
};

struct Shot {
    const char* golden;  // under golden/panels/
    const char* steps;   // what brings it up, from the previous one
};

struct PanelRun {
    const char* function;
    std::vector<std::string> device;  // simulator values set before connecting
    std::vector<Shot> shots;
};

TEST_F(PanelImageTest, PanelsShowTheDevicesAlertsAndTrend)
{
    const PanelRun runs[] = {
        // sensor failure (failed), supply voltage out of range (maintenance), a limit alert (advisory)
        {"15",
         {"device_specific_status_3=128", "standardized_status_0=16", "device_specific_status_5=16"},
         {{"ActiveFailedAndAdvisory", ""}}},
        {"15", {}, {{"ActiveEmpty", ""}}},
        {"15", {"device_specific_status_3_h=255"}, {{"AlertHistory", "click 130 18\n"}}},
        // the data history recorded, and not: the view says so in place of samples and settings
        {"17", {"trend_control=1"}, {{"ViewDataHistory", ""}}},
        {"17", {}, {{"ViewDataHistoryNotConfigured", ""}}},
    };
    for (const PanelRun& run : runs) {
        std::string steps = "wait\n";
        std::string names;
        for (const Shot& shot : run.shots) {
            steps += std::string(shot.steps) + "wait\npng " + shot.golden + ".png\n";
            names += std::string(shot.golden) + " ";
        }
        SCOPED_TRACE(std::string(run.function) + ": " + names);
        sink.reset(std::tmpfile());
        ASSERT_EQ(Open(run.function, run.device, steps), wren::frame::kExitOk) << Output();
        for (const Shot& shot : run.shots) {
            SCOPED_TRACE(shot.golden);
            const auto image =
                wren::gdi::Surface::ReadPng((folder.Path() / (std::string(shot.golden) + ".png")).string());
            ASSERT_NE(image, nullptr);
            EXPECT_TRUE(wren::test::MatchesGolden(*image, std::string("panels/") + shot.golden, 8, 40));
        }
    }
}

}  // namespace
