// The simulated device's own layouts of the universal and common-practice commands against the
// DTM's "HartConfiguration.xml": they must agree field by field, and a layout error of the file
// shows (the device keeps answering with its own layout) instead of confirming itself.
#include "devsim/HartCommandLayouts.h"
#include "devsim/WrenSimulator.h"

#include "DevSimTestSupport.h"

#include "platform/text/Utf8.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using wren::test::DataPath;
using wren::test::Hex;
using wren::test::ToUtf8;

std::string Joined(const std::vector<std::wstring>& lines)
{
    std::string text;
    for (const std::wstring& line : lines) text += ToUtf8(line) + "\n";
    return text;
}

// A copy of the shipped file with texts replaced, in a folder of the test's own.
class EditedConfiguration : public ::testing::Test {
protected:
    std::wstring CopyWith(const std::vector<std::pair<std::string, std::string>>& replacements)
    {
        std::ifstream in(ToUtf8(DataPath(L"HartConfiguration.xml")), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string content = text.str();
        for (const auto& [from, to] : replacements) {
            const std::size_t at = content.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos) content.replace(at, from.size(), to);
        }
        std::filesystem::create_directories(m_folder);
        const std::filesystem::path path = m_folder / "HartConfiguration.xml";
        std::ofstream(path, std::ios::binary) << content;
        return wren::utf8::ToWide(path.string());
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

private:
    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() /
        ("wren-layouts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(reinterpret_cast<std::uintptr_t>(this)));
};

// Command 15 with its upper and lower range values swapped.
constexpr char kUpperRange15[] = R"(<param name="upperRange_value" type="Float" position="3" length="4"/>)";
constexpr char kUpperRange15Moved[] = R"(<param name="upperRange_value" type="Float" position="7" length="4"/>)";
constexpr char kLowerRange15[] = R"(<param name="lowerRange_value" type="Float" position="7" length="4"/>)";
constexpr char kLowerRange15Moved[] = R"(<param name="lowerRange_value" type="Float" position="3" length="4"/>)";

TEST(HartCommandLayouts, TheDtmsFileAgreesWithTheDevicesOwnLayouts)
{
    EXPECT_EQ(Joined(DevSim::CompareWithHartLayouts(DataPath(L"HartConfiguration.xml"))), "");
}

TEST(HartCommandLayouts, TableCoversTheUniversalAndCommonPracticeCommandsOfTheFile)
{
    for (std::uint16_t number :
         {0, 1, 2, 3, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 34, 35, 44, 48}) {
        bool found = false;
        for (const DevSim::CommandLayout& layout : DevSim::HartCommandLayouts()) found |= layout.number == number;
        EXPECT_TRUE(found) << "command " << number;
    }
    EXPECT_NE(DevSim::FindHartLayout(54, false, {L"2"}), nullptr) << "sensor 1's information";
    EXPECT_EQ(DevSim::FindHartLayout(54, false, {L"9"}), nullptr) << "no such device variable";
    EXPECT_NE(DevSim::FindHartLayout(105, false, {L"1"}), nullptr) << "burst message 1";
    EXPECT_NE(DevSim::FindHartLayout(769, true, {}), nullptr);
    EXPECT_EQ(DevSim::FindHartLayout(769, false, {}), nullptr) << "only through command 31";
}

TEST_F(EditedConfiguration, ASwappedFieldOfTheFileConfirmedItselfThroughTheDevice)
{
    // The file swaps command 15's range values: the comparison names both fields...
    const std::wstring path = CopyWith({{kUpperRange15, kUpperRange15Moved}, {kLowerRange15, kLowerRange15Moved}});
    const std::string differences = Joined(DevSim::CompareWithHartLayouts(path));
    EXPECT_NE(differences.find("command 15 (Read_Device_Information) reply field 3: the file has upperRange_value "
                               "Float at 7 length 4, the device upperRange_value Float at 3 length 4"),
              std::string::npos)
        << differences;
    EXPECT_NE(differences.find("command 15 (Read_Device_Information) reply field 4"), std::string::npos) << differences;

    // ... and the device, loaded with that file, still sends the upper range value at byte 3.
    DevSim::WrenSimulator device;
    ASSERT_OK(device.LoadCommands(path));
    device.Set(L"upperRange_value", 100.0);
    device.Set(L"lowerRange_value", 0.0);
    const DevSim::HartReply reply = device.Exchange({15, {}});
    ASSERT_GE(reply.data.size(), 11u);
    EXPECT_EQ(Hex({reply.data.begin() + 3, reply.data.begin() + 11}), "42C8000000000000");
}

TEST_F(EditedConfiguration, AFurtherReadingOfACommandMustLieOnTheDevicesFields)
{
    // The second definition of command 54 for sensor 1 reads the upper limit one byte late.
    const std::wstring path =
        CopyWith({{R"(<param name="sensor1_upper_sensor_limit_54" type="Float" position="5" length="4"/>)",
                   R"(<param name="sensor1_upper_sensor_limit_54" type="Float" position="6" length="4"/>)"}});
    const std::string differences = Joined(DevSim::CompareWithHartLayouts(path));
    EXPECT_EQ(
        differences,
        "command 54 (Read_Sensor1_Limits_54) reply field 0: the file has sensor1_upper_sensor_limit_54 Float at 6 "
        "length 4, where the device has no such field\n");
}

TEST(HartCommandLayouts, AFileThatDoesNotLoadIsReported)
{
    const std::string differences = Joined(DevSim::CompareWithHartLayouts(L"/no/such/HartConfiguration.xml"));
    EXPECT_NE(differences.find("did not load"), std::string::npos) << differences;
}

}  // namespace
