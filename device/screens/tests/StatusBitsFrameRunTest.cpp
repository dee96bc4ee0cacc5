// Every status bit that the Overview's device status counts, and a few it does not, set alone in
// the simulated device ("wren-frame" with the device's own data folder): the Overview's device
// status, the active alerts of the Alerts function and of Diagnosis, "DEVICE_STATUS" and the alert
// history (the same bit latched in the history bytes) tell the same condition at the same level.
// What the screens say is read from the frame's description of the window.

#include "testsupport/FrameRunRows.h"

#include "testsupport/FrameProgram.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef WREN_FRAME
#error "WREN_FRAME names the wren-frame program"
#endif

namespace {

enum Level { kGood = 0, kFailed = 1, kMaintenance = 2, kAdvisory = 3 };

struct StatusBit {
    const char* byte;        // the status item of command 48; its history twin ends in "_h"
    int mask;                // the bit
    Level level;             // as the Overview counts it
    const char* alert;       // the alert box's caption, none for a bit without an alert
    bool diagnosis = false;  // also opened through Diagnosis
};

const StatusBit kBits[] = {
    // failed
    {"device_specific_status_0", 0x08, kFailed, "Electronics Failure"},
    {"standardized_status_0", 0x02, kFailed, "Electronics Failure"},
    {"standardized_status_0", 0x04, kFailed, "Electronics Failure"},
    {"device_specific_status_3", 0x04, kFailed, "Terminal Block Failure"},
    {"device_specific_status_3", 0x08, kFailed, "Terminal Block Failure"},
    {"device_specific_status_3", 0x80, kFailed, "Sensor Failure", true},
    {"device_specific_status_1", 0x02, kFailed, "Radio Failure"},
    {"device_specific_status_1", 0x80, kFailed, "Radio Failure"},
    {"extended_fld_device_status", 0x04, kFailed, "Power Module Failure"},
    // maintenance
    {"device_specific_status_3", 0x20, kMaintenance, "Sensor Out of Limits"},
    {"device_specific_status_3", 0x02, kMaintenance, "Terminal Temperature Out of Limits"},
    {"standardized_status_0", 0x10, kMaintenance, "Supply Voltage Out of Range", true},
    {"standardized_status_0", 0x20, kMaintenance, "Electronics Temperature Out of Limits"},
    // advisory
    {"device_specific_status_0", 0x04, kAdvisory, "Database Failure"},
    {"device_specific_status_2", 0x40, kAdvisory, "Configuration Error", true},
    {"standardized_status_0", 0x01, kAdvisory, "Simulation Active"},
    {"device_specific_status_5", 0x10, kAdvisory, "Process Alert 1"},
    {"device_specific_status_5", 0x20, kAdvisory, "Process Alert 2"},
    {"device_specific_status_5", 0x40, kAdvisory, "Process Alert 3"},
    {"device_specific_status_5", 0x80, kAdvisory, "Process Alert 4"},
    // bits the Overview does not count: no alert either (ROM error, supply voltage low, wireless
    // publish failure, maintenance required)
    {"device_specific_status_0", 0x01, kGood, nullptr, true},
    {"device_specific_status_1", 0x40, kGood, nullptr},
    {"device_specific_status_2", 0x01, kGood, nullptr},
    {"extended_fld_device_status", 0x01, kGood, nullptr},
};

// Per level: the Overview's picture text, the active alerts' group caption, the history's suffix.
struct LevelWords {
    const char* overview;
    const char* group;
    const char* history;
};
const LevelWords kLevelWords[] = {{"Device Status: Good", nullptr, nullptr},
                                  {"Device Status: Failed", "Failed - Fix Now", " (Failed)"},
                                  {"Device Status: Maintenance required", "Maintenance - Fix Soon", " (Maintenance)"},
                                  {"Device Status: Advisory", "Advisory", " (Advisory)"}};

bool Contains(const std::string& text, const std::string& words) { return text.find(words) != std::string::npos; }

// The captions of the alert boxes and group frames a description shows ("0 Button: X, group").
std::vector<std::string> Frames(const std::string& description)
{
    std::vector<std::string> frames;
    std::istringstream lines(description);
    for (std::string line; std::getline(lines, line);) {
        const std::string head = "0 Button: ";
        const std::string tail = ", group";
        if (line.rfind(head, 0) == 0 && line.size() > head.size() + tail.size() &&
            line.compare(line.size() - tail.size(), tail.size(), tail) == 0)
            frames.push_back(line.substr(head.size(), line.size() - head.size() - tail.size()));
    }
    return frames;
}

// What the runs of one bit found wrong; empty when everything agrees.
std::vector<std::string> CheckBit(const StatusBit& bit, const std::filesystem::path& folder)
{
    std::vector<std::string> faults;
    std::string output;
    const auto run = [&](const std::string& arguments) {
        const int exit = wren::test::RunFrameProgram(WREN_FRAME, folder, arguments, output);
        if (exit != 0) faults.push_back("exit " + std::to_string(exit) + " of " + arguments + "\n" + output);
        return exit == 0;
    };
    if (!run("register")) return faults;
    const std::string value = std::to_string(bit.mask);
    const std::string live = " --device " + std::string(bit.byte) + "=" + value;
    const std::string latched = " --device " + std::string(bit.byte) + "_h=" + value;
    const LevelWords& words = kLevelWords[bit.level];

    if (run("read DEVICE_STATUS" + live) && !Contains(output, "DEVICE_STATUS = " + std::to_string(bit.level)))
        faults.push_back("DEVICE_STATUS: " + output);
    if (run("open 10 --describe overview.txt" + live) &&
        !Contains(wren::test::ReadRunFile(folder / "overview.txt"), words.overview))
        faults.push_back("Overview, wanted " + std::string(words.overview) + ":\n" +
                         wren::test::ReadRunFile(folder / "overview.txt"));

    // The Alerts function with both tabs; Diagnosis, which holds the same two pages, for one bit of
    // each level.
    std::ofstream(folder / "alerts.script") << "wait\ndescribe active.txt\nclick 130 18\nwait\ndescribe history.txt\n";
    std::ofstream(folder / "diagnosis.script") << "wait\ndescribe active.txt\n";
    for (const char* function : {"15", "3"}) {
        const bool alerts = function == std::string("15");
        if (!alerts && !bit.diagnosis) continue;
        if (!run(std::string("open ") + function + " --input " + (alerts ? "alerts.script" : "diagnosis.script") +
                 live + latched))
            continue;
        const std::string active = wren::test::ReadRunFile(folder / "active.txt");
        std::vector<std::string> wanted;
        if (bit.alert != nullptr) wanted = {words.group, bit.alert};
        if (Frames(active) != wanted || Contains(active, "No Active Alerts") != (bit.alert == nullptr))
            faults.push_back(std::string("active alerts of ") + function + ":\n" + active);
        if (!alerts) continue;
        const std::string history = wren::test::ReadRunFile(folder / "history.txt");
        std::vector<std::string> latchedAlerts;
        if (bit.alert != nullptr) latchedAlerts = {std::string(bit.alert) + words.history};
        if (Frames(history) != latchedAlerts) faults.push_back("alert history:\n" + history);
    }
    return faults;
}

// One level's bits per test: the whole table outlasted CTest's ten minutes on a loaded machine.
class StatusBitsFrameRunTest : public ::testing::TestWithParam<Level> {
protected:
    wren::test::TempFolder folder;
};

// The catalogue put the sensor failure on bit 0 of device-specific status 0 (the ROM error) and the
// supply voltage low on bit 0 of device-specific status 2 (wireless publish failure), so that the
// Overview said "Failed" for a sensor failure that no alert showed and "Good" beside a "Sensor
// Failure" alert; other bits the Overview counts had no alert, or one at another level.
TEST_P(StatusBitsFrameRunTest, OverviewAlertsDeviceStatusAndHistoryAgreeOnEveryBit)
{
    std::vector<std::size_t> bits;
    for (std::size_t i = 0; i < std::size(kBits); ++i) {
        if (kBits[i].level == GetParam()) bits.push_back(i);
    }
    ASSERT_FALSE(bits.empty());
    const auto faults = wren::test::CheckFrameRows(bits.size(), folder.Path(), "bit",
                                                   [&bits](std::size_t row, const std::filesystem::path& bitFolder) {
                                                       return CheckBit(kBits[bits[row]], bitFolder);
                                                   });
    for (std::size_t i = 0; i < bits.size(); ++i) {
        const StatusBit& bit = kBits[bits[i]];
        SCOPED_TRACE(std::string(bit.byte) + " bit mask " + std::to_string(bit.mask));
        for (const std::string& fault : faults[i]) ADD_FAILURE() << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Failed, StatusBitsFrameRunTest, ::testing::Values(kFailed));
INSTANTIATE_TEST_SUITE_P(Maintenance, StatusBitsFrameRunTest, ::testing::Values(kMaintenance));
INSTANTIATE_TEST_SUITE_P(Advisory, StatusBitsFrameRunTest, ::testing::Values(kAdvisory));
INSTANTIATE_TEST_SUITE_P(NotCounted, StatusBitsFrameRunTest, ::testing::Values(kGood));

}  // namespace
