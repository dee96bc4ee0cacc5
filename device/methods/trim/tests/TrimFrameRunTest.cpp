// The lower sensor trim opened with "wren-frame open 860" against the simulated device, with the
// device's own data folder: the warnings, the calibrator question, the live reading, the unit,
// the applied value, the adjusted reading and the accepted trim; the trim point reaches the device
// and both settings the trim switched on are off again at the end.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

namespace {

using TrimFrameRunTest = wren::test::FrameRunTest;

TEST_F(TrimFrameRunTest, LowerTrimRunsFromTheWarningToTheAcceptedTrim)
{
    ASSERT_EQ(Open("860", WREN_TRIM_SCRIPT), 0) << output;
    EXPECT_TRUE(Has("device sensor_1_lower_trim_point_value_80 = 25")) << output;
    EXPECT_TRUE(Has("device calibrator_mode = 0")) << output;
    EXPECT_TRUE(Has("device time_interval_setup = 0")) << output;
    ExpectGoldens({"trim-loop-warning", "trim-calibrator", "trim-apply-input", "trim-unit", "trim-applied",
                   "trim-adjusted", "trim-choice", "trim-complete"});
}

}  // namespace
