// The device's measurement, alarm, calibration and maintenance screens opened with "wren-frame open"
// from the device's own data folder against the simulated device in its factory state: each tab of
// their functions, compared with its reviewed image (frame/tests/golden/measurement/). Which of the
// twin variable and mapped-variable screens a tab shows, the device's sensor and assignments decide;
// the images are named after the tab.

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

class MeasurementScreenImageTest : public wren::test::RegisteredFrameTest {
protected:
    // Runs "open" in the test's folder, where the script's images go; the exit code.
    int Open(const std::string& function, const std::string& steps)
    {
        const std::filesystem::path script = folder.Path() / "screens.script";
        std::ofstream(script) << steps;
        const std::filesystem::path before = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        const int code = wren::frame::RunCommand({"open", function, "--whole-page", "--input", script.string()},
                                                 sink.get(), sink.get());
        std::filesystem::current_path(before);
        return code;
    }
};

struct Tab {
    const char* golden;  // under golden/measurement/
    const char* steps;   // what brings the tab up, from the previous one
};

struct Function {
    const char* id;
    std::vector<Tab> tabs;
};

TEST_F(MeasurementScreenImageTest, EveryTabShowsItsTemplateWithTheDevicesValues)
{
    const Function functions[] = {
        {"12",
         {{"Sensor", ""},
          {"DeviceTemperature", "click 80 18\n"},
          {"Variables", "click 158 18\n"},
          {"MappedVariables", "click 260 18\n"}}},
        {"21",
         {{"HiHiAlarm", ""},
          {"HiAlarm", "click 90 18\n"},
          {"LoAlarm", "click 150 18\n"},
          {"LoLoAlarm", "click 205 18\n"}}},
        {"22",
         {{"RoutineMaintenance", ""},
          {"Calibration", "click 150 18\n"},
          {"Reset", "click 215 18\n"},
          {"Simulate", "click 260 18\n"}}},
        {"1400", {{"Calibrate", ""}}},
    };
    for (const Function& function : functions) {
        SCOPED_TRACE(function.id);
        std::string steps = "wait\n";
        for (const Tab& tab : function.tabs) steps += std::string(tab.steps) + "wait\npng " + tab.golden + ".png\n";
        sink.reset(std::tmpfile());
        ASSERT_EQ(Open(function.id, steps), wren::frame::kExitOk) << Output();
        for (const Tab& tab : function.tabs) {
            SCOPED_TRACE(tab.golden);
            const auto image =
                wren::gdi::Surface::ReadPng((folder.Path() / (std::string(tab.golden) + ".png")).string());
            ASSERT_NE(image, nullptr);
            EXPECT_TRUE(wren::test::MatchesGolden(*image, std::string("measurement/") + tab.golden, 8, 40));
        }
    }
}

}  // namespace
