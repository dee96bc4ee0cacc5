// The device's connection to its network on the Overview (function 10, "Communication Status") and
// on the Communication screen (function 18, "Join Status"), in the simulated device's states that
// each row of the connection rule needs: both screens tell the same words, the rule's. What the
// screens say is read from the frame's description of the window.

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

struct ConnectionState {
    const char* device;  // --device options
    const char* words;   // what both pictures tell
};

const ConnectionState kStates[] = {
    // operational: connected, limited while a bandwidth allocation is pending, not connected with
    // its capacity denied (status 3 = 5 was "Connection lost" on one screen and "Connected,
    // limited bandwidth" on the other)
    {"", "Connected"},
    {"--device standardized_status_3=2", "Connected"},
    {"--device standardized_status_3=4", "Connected, limited bandwidth"},
    {"--device standardized_status_3=5", "Connected, limited bandwidth"},
    {"--device standardized_status_3=1", "Not connected"},
    // the physical signaling code does not decide (a wireless device always reports 4)
    {"--device physical_signaling_code=0", "Connected"},
    // nor does the join status: idle with an advertisement heard was "Joined" and "Not connected"
    {"--device physical_signaling_code=0 --device wireless_mode=0 --device join_status=8", "Not connected"},
    {"--device wireless_mode=6 --device join_status=8", "Searching"},
    // the other wireless modes
    {"--device wireless_mode=0", "Not connected"},
    {"--device wireless_mode=1", "Searching"},
    {"--device wireless_mode=2", "Joining"},
    {"--device wireless_mode=3", "Joining"},
    {"--device wireless_mode=5", "Not connected"},
    {"--device wireless_mode=6", "Searching"},
};

// The words a status picture of that label tells ("... DTMDataPictureButton: LABEL: WORDS"), or
// what the description holds when no such line is there.
std::string PictureWords(const std::string& description, const std::string& label)
{
    std::istringstream lines(description);
    const std::string marker = "DTMDataPictureButton: " + label + ": ";
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(marker);
        if (at != std::string::npos) return line.substr(at + marker.size());
    }
    return "(no " + label + " picture in)\n" + description;
}

// What the two screens tell of one state, or why not.
std::vector<std::string> CheckState(const ConnectionState& state, const std::filesystem::path& folder)
{
    std::vector<std::string> faults;
    std::string output;
    if (wren::test::RunFrameProgram(WREN_FRAME, folder, "register", output) != 0) return {"register: " + output};
    std::ofstream(folder / "describe.script") << "wait\ndescribe screen.txt\n";
    const struct {
        const char* function;
        const char* label;
    } screens[] = {{"10", "Communication Status"}, {"18", "Join Status"}};
    for (const auto& screen : screens) {
        const std::string arguments =
            std::string("open ") + screen.function + " --input describe.script " + state.device;
        if (wren::test::RunFrameProgram(WREN_FRAME, folder, arguments, output) != 0) {
            faults.push_back(arguments + ":\n" + output);
            continue;
        }
        const std::string words = PictureWords(wren::test::ReadRunFile(folder / "screen.txt"), screen.label);
        if (words != state.words) faults.push_back("open " + std::string(screen.function) + ": " + words);
    }
    return faults;
}

class CommunicationStatusFrameRunTest : public ::testing::Test {
protected:
    wren::test::TempFolder folder;
};

TEST_F(CommunicationStatusFrameRunTest, OverviewAndCommunicationScreenTellTheSameConnection)
{
    const auto faults = wren::test::CheckFrameRows(std::size(kStates), folder.Path(), "state",
                                                   [](std::size_t row, const std::filesystem::path& stateFolder) {
                                                       return CheckState(kStates[row], stateFolder);
                                                   });
    for (std::size_t i = 0; i < std::size(kStates); ++i) {
        SCOPED_TRACE(std::string("device state '") + kStates[i].device + "', wanted " + kStates[i].words);
        for (const std::string& fault : faults[i]) ADD_FAILURE() << fault;
    }
}

}  // namespace
