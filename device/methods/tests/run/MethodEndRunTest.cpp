// The sensor trim, calibration, configuration, simulation, data history, alert history clear and
// trim reset against a device that refuses a write (response code 64) or does not answer it, each
// run in the frame with the device's own data folder: the path's script, then Next on every page
// that follows until the method ends. No page the user reaches after the fault claims the change,
// and a setting the method switched on for its work is off again or named as staying on.

#include "platform/tests/GoldenImage.h"
#include "testsupport/FrameRunFixture.h"

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The words of a page that claim a change made, unless a word just before them in their clause
// denies them ("Nothing has been written").
std::vector<std::string> SuccessClaims(const std::string& words)
{
    static const std::regex claim(
        R"(\b(ha(s|ve) been (written|reset|disabled|enabled|configured|changed|set|sent|applied|cleared|updated|)"
        R"(saved|restored|started|stopped|ended|joined|trimmed|calibrated|activated|deactivated|completed|removed)|)"
        R"(successful(ly)?|was (written|reset|changed|applied|set))\b)",
        std::regex::icase);
    static const std::regex denial(R"(^(no|not|nothing|none|never|neither|nor|cannot|without)$|n't$)",
                                   std::regex::icase);
    static const std::regex clauseEnd(R"([.;:!?,|/]|\b(but|and|or)\b)", std::regex::icase);
    std::vector<std::string> claims;
    for (auto match = std::sregex_iterator(words.begin(), words.end(), claim); match != std::sregex_iterator();
         ++match) {
        const std::string before = words.substr(0, static_cast<std::size_t>(match->position()));
        std::string clause = before;
        for (auto end = std::sregex_iterator(before.begin(), before.end(), clauseEnd); end != std::sregex_iterator();
             ++end)
            clause = before.substr(static_cast<std::size_t>(end->position() + end->length()));
        std::istringstream stream(clause);
        std::vector<std::string> last;
        for (std::string word; stream >> word;) last.push_back(word);
        bool denied = false;
        for (std::size_t i = last.size() > 4 ? last.size() - 4 : 0; i < last.size(); ++i)
            denied = denied || std::regex_search(last[i], denial);
        if (!denied) claims.push_back(match->str());
    }
    return claims;
}

TEST(MethodEndWords, ClaimsAreFoundUnlessDenied)
{
    const struct {
        const char* words;
        std::vector<std::string> claims;
    } cases[] = {
        {"The method has been completed. Click Finish to close it.", {"has been completed"}},
        {"The simulation has been applied successfully", {"has been applied", "successfully"}},
        {"Nothing has been written.", {}},
        {"The trim was not written successfully", {}},
        {"The device refused it, and the value has been written", {"has been written"}},
        {"The simulation has not ended; the device variable may still report the simulated value.", {}},
    };
    for (const auto& row : cases) EXPECT_EQ(SuccessClaims(row.words), row.claims) << row.words;
}

struct EndCase;

class MethodEndRunTest : public wren::test::FrameRunTest {
protected:
    // Runs the case to its end and checks every page and warning shown.
    void ExpectNoClaim(const EndCase& row);
    // The path's script, then on each page that follows: the page's words, and Next. The run ends
    // where no Next is shown (the method's last page, its Finish pressed) or the window has gone.
    int RunToTheEnd(const std::string& function, const std::string& options, const std::string& script)
    {
        std::ifstream base(std::string(WREN_SOURCE_DIR) + "/" + script);
        std::stringstream text;
        text << base.rdbuf() << "\n";
        for (int page = 0; page < 6; ++page) text << "settle 200\npage\ndescribe -\npress Next\n";
        const auto path = folder.Path() / "to-the-end.script";
        std::ofstream(path) << text.str();
        return Frame("open " + function + " " + options + " --device-report - --input '" + path.string() + "'");
    }
    // The words of every page and warning shown.
    std::vector<std::string> Words() const
    {
        std::vector<std::string> words;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("DtmStaticLabel: ") != std::string::npos || line.rfind("dialog (", 0) == 0)
                words.push_back(line);
        }
        return words;
    }
};

struct EndCase {
    const char* function;
    const char* options;
    const char* script;
    const char* fault;
    // Words that must be shown when the fault left something changed (the device no longer answers).
    const char* staysOn;
};

void MethodEndRunTest::ExpectNoClaim(const EndCase& row)
{
    SCOPED_TRACE(std::string(row.function) + " " + row.fault);
    (void)RunToTheEnd(row.function, std::string(row.options) + " --device-code " + row.fault, row.script);
    EXPECT_TRUE(Has("\nwrites:")) << output;
    EXPECT_FALSE(Has("page: Method Complete\n")) << output;
    for (const std::string& words : Words()) EXPECT_EQ(SuccessClaims(words), std::vector<std::string>()) << words;
    // A setting switched on for the work is off again, and what the method changed is put back, or
    // (with the device gone) the user is told what stays.
    const bool settingOn = Has("changed: calibrator_mode: 0 -> 1") || Has("changed: time_interval_setup: 0 -> 600") ||
                           Has("_write_dev_var_code: 0 -> 1");
    const bool leftChanged = settingOn || Has("changed: sensor_1_connection:") || Has("changed: sensor_1_type:");
    if (row.staysOn == nullptr) {
        EXPECT_FALSE(settingOn) << output;
    } else if (leftChanged) {
        EXPECT_TRUE(Has(row.staysOn)) << output;
    }
}

// The simulated value answered "delayed response running" until the DTM stops waiting (ten minutes,
// run here on a clock 50 times as fast: about twelve seconds). The page waited for the whole retry
// loop: it had given up after three minutes and told a request still under way as failed with
// "Unknown Error", while the switch-off of fast update queued behind it failed too. The end page
// says the request was not finished and whether the device took it is not known, and fast update
// is off again.
TEST_F(MethodEndRunTest, ASimulatedValueLeftDelayedEndsNotFinishedWithFastUpdateOff)
{
    const char* speed = std::getenv("WREN_CLOCK_SPEED");
    const std::string before = speed != nullptr ? speed : "";
    ::setenv("WREN_CLOCK_SPEED", "50", 1);
    const int exitCode =
        OpenSteps("144",
                  "click 280 227\nwait\nclick 100 115\nkey END\n"
                  "key BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\n"
                  "key BACK\ntype 42.5\nclick 280 227\nwait\nclick 280 227\nwait\n"
                  // Apply: the simulated value is sent, and asked again until the DTM gives up.
                  "click 280 227\nsettle 900\npage\ndescribe -\npress Next\nsettle 60\n",
                  "--device-code 79=delayed --device-report -");
    if (speed != nullptr) {
        ::setenv("WREN_CLOCK_SPEED", before.c_str(), 1);
    } else {
        ::unsetenv("WREN_CLOCK_SPEED");
    }
    ASSERT_EQ(exitCode, 0) << output;
    EXPECT_TRUE(
        Has("The device had not finished the request when the DTM stopped waiting for it, so whether the "
            "device took it is not known."))
        << output;
    EXPECT_FALSE(Has("Unknown Error")) << output;
    EXPECT_FALSE(Has("could not be set back")) << output;
    for (const std::string& words : Words()) EXPECT_EQ(SuccessClaims(words), std::vector<std::string>()) << words;
    // Switched on for the simulation (600 s), and off again at its end.
    EXPECT_TRUE(Has("\nwrites: 79 162\n")) << output;
    EXPECT_FALSE(Has("changed: time_interval_setup:")) << output;
    EXPECT_FALSE(Has("_write_dev_var_code: 0 -> 1")) << output;
}

// The rows of a table a test runs: [first, last).
using Rows = std::pair<std::size_t, std::size_t>;

const EndCase kRefused[] = {
    {"860", "", "device/methods/trim/tests/lower-trim-frame.script", "82=64", nullptr},
    {"907", "--device sensor_1_connection=2", "frame/tests/walk/calibrate-lead-correction-2wire.script", "165=64",
     nullptr},
    {"907", "", "frame/tests/walk/calibrate-factory-reset.script", "164=64", nullptr},
    {"891", "", "frame/tests/walk/sensor-configure-complete.script", "155=64", nullptr},
    {"144", "", "frame/tests/walk/simulate-to-complete.script", "79=64", nullptr},
    {"3000", "--device sensor_write_dev_var_code=1", "device/methods/tests/run/first-page.script", "79=64", nullptr},
    {"9000", "", "frame/tests/walk/data-history.script", "92=64", nullptr},
    {"137", "", "frame/tests/walk/alert-history-clear.script", "153=64", nullptr},
    {"890", "", "frame/tests/walk/trim-reset.script", "164=64", nullptr},
};

const EndCase kNotAnswered[] = {
    {"860", "", "device/methods/trim/tests/lower-trim-frame.script", "82=time-out", "may still be on"},
    {"891", "", "frame/tests/walk/sensor-configure-complete.script", "44=time-out", "Sensor Connection"},
    {"145", "", "frame/tests/walk/simulate-to-complete.script", "79=time-out", "fast update"},
    {"9000", "", "frame/tests/walk/data-history.script", "92=time-out", nullptr},
};

// Each table runs in parts of three or two rows, each its own CTest entry, side by side: a run to
// the end takes half a minute, and a write not answered waits for the device's time-out.
class MethodEndRefusalRunTest : public MethodEndRunTest, public ::testing::WithParamInterface<Rows> {};

TEST_P(MethodEndRefusalRunTest, NoPageAfterARefusalClaimsTheChange)
{
    for (std::size_t row = GetParam().first; row < GetParam().second; ++row) ExpectNoClaim(kRefused[row]);
}

INSTANTIATE_TEST_SUITE_P(Trims, MethodEndRefusalRunTest, ::testing::Values(Rows{0, 3}));
INSTANTIATE_TEST_SUITE_P(Configuration, MethodEndRefusalRunTest, ::testing::Values(Rows{3, 6}));
INSTANTIATE_TEST_SUITE_P(Records, MethodEndRefusalRunTest, ::testing::Values(Rows{6, std::size(kRefused)}));

class MethodEndNoAnswerRunTest : public MethodEndRunTest, public ::testing::WithParamInterface<Rows> {};

TEST_P(MethodEndNoAnswerRunTest, NoPageAfterAWriteNotAnsweredClaimsTheChange)
{
    for (std::size_t row = GetParam().first; row < GetParam().second; ++row) ExpectNoClaim(kNotAnswered[row]);
}

INSTANTIATE_TEST_SUITE_P(Trims, MethodEndNoAnswerRunTest, ::testing::Values(Rows{0, 2}));
INSTANTIATE_TEST_SUITE_P(Simulation, MethodEndNoAnswerRunTest, ::testing::Values(Rows{2, std::size(kNotAnswered)}));

}  // namespace
