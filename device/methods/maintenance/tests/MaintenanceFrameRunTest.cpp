// The master reset ("wren-frame open 138") and the default configuration ("open 1900") against the
// simulated device, with the device's own data folder: the warning pages, the reset followed until
// the device answers again, the factory set-up written; the pages are compared with the goldens.

#include "platform/gdi/Surface.h"
#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameProgram.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class MaintenanceFrameRunTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Frame("register"), 0) << output; }

    int Frame(const std::string& arguments)
    {
        return wren::test::RunFrameProgram(WREN_FRAME, folder.Path(), arguments, output);
    }
    bool Has(const std::string& text) const { return output.find(text) != std::string::npos; }
    void ExpectGoldens(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            SCOPED_TRACE(name);
            const auto image = wren::gdi::Surface::ReadPng((folder.Path() / (std::string(name) + ".png")).string());
            ASSERT_NE(image, nullptr);
            EXPECT_TRUE(wren::test::MatchesGolden(*image, name, 8, 40));
        }
    }

    wren::test::TempFolder folder;
    std::string output;
};

TEST_F(MaintenanceFrameRunTest, MasterResetFollowsTheDeviceUntilItAnswers)
{
    ASSERT_EQ(Frame("open 138 --device physical_signaling_code=1 --input '" WREN_SCRIPT_DIR "/master-reset.script'"), 0)
        << output;
    EXPECT_TRUE(Has("page: Master Reset\n")) << output;
    EXPECT_TRUE(Has("device shed_time = 115200000")) << "the shed time went first: " << output;
    ExpectGoldens({"reset-warning", "reset-progress", "reset-completed"});
}

TEST_F(MaintenanceFrameRunTest, DefaultConfigurationWritesTheFactorySetUp)
{
    ASSERT_EQ(Frame("open 1900 --input '" WREN_SCRIPT_DIR "/default-configuration.script'"), 0) << output;
    EXPECT_TRUE(Has("page: Default Configuration\n")) << output;
    EXPECT_TRUE(Has("device compat_burst_cmd_0 = 178")) << output;
    EXPECT_TRUE(Has("device compat_update_per_0 = 1920000")) << output;
    EXPECT_TRUE(Has("device trend_sample_interval = 1920000")) << output;
    EXPECT_TRUE(Has("device event_notification_control_n = 0")) << output;
    ExpectGoldens({"default-warning", "default-progress", "default-done"});
}

}  // namespace
