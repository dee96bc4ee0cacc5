// The lower sensor trim opened with "wren-frame open 860" against the simulated device, with the
// device's own data folder: the warnings, the calibrator question, the live reading, the unit,
// the applied value, the adjusted reading and the accepted trim; the trim point reaches the device
// and both settings the trim switched on are off again at the end.

#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameProgram.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class TrimFrameRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Frame("register"), 0) << output; }

    int Frame(const std::string& arguments)
    {
        return wren::test::RunFrameProgram(WREN_FRAME, folder.Path(), arguments, output);
    }
    bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }

    wren::test::TempFolder folder;
    std::string output;
};

TEST_F(TrimFrameRunTest, LowerTrimRunsFromTheWarningToTheAcceptedTrim)
{
    ASSERT_EQ(Frame("open 860 --input '" WREN_TRIM_SCRIPT "'"), 0) << output;
    EXPECT_TRUE(Has("device sensor_1_lower_trim_point_value_80 = 25")) << output;
    EXPECT_TRUE(Has("device calibrator_mode = 0")) << output;
    EXPECT_TRUE(Has("device time_interval_setup = 0")) << output;
    for (const char* name : {"trim-loop-warning", "trim-calibrator", "trim-apply-input", "trim-unit", "trim-applied",
                             "trim-adjusted", "trim-choice", "trim-complete"}) {
        SCOPED_TRACE(name);
        const auto image = wren::gdi::Surface::ReadPng((folder.Path() / (std::string(name) + ".png")).string());
        ASSERT_NE(image, nullptr);
        EXPECT_TRUE(wren::test::MatchesGolden(*image, name, 8, 40));
    }
}

}  // namespace
