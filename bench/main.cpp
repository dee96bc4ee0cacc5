// wren-bench: what the DTM costs, measured side by side in one run (see README.md).

#include "bench/Bench.h"

#include "frame/FrameCommands.h"

#include "platform/apartment/Apartment.h"
#include "platform/text/Utf8.h"

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

using wren::bench::Options;
using wren::bench::Table;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Returned only with --check-goals; a failed measure or CSV write is tested first and takes
// precedence.
constexpr int kExitGoalMissed = 3;

constexpr char kUsage[] =
    "usage: wren-bench [options]\n"
    "  --runs N             runs of each measure (default 5): median, minimum, maximum\n"
    "  --transactions N     synchronous reads and writes per run (default 20; a quarter with the delay)\n"
    "  --queue A,B,...      queued requests (default 1,10,100)\n"
    "  --instances A,B,...  DTM instances at once (default 1,100,1000)\n"
    "  --loads N            configuration loads per run (default 20)\n"
    "  --delay-ms N         the slow device's answer delay (default 50)\n"
    "  --soak N             transactions of the soak's session per run (default 10000)\n"
    "  --only M,...         only these measures: transactions, configuration, upload, instances, soak\n"
    "  --regression         adds, on purpose, as much time again as the DTM spends per transaction\n"
    "  --csv FILE           appends the figures to FILE; compares with the last run in it\n"
    "  --label TEXT         added to the run's name in the CSV\n"
    "  --check-goals        exit code 3 when a goal is missed\n"
    "  --smoke              a few iterations of everything (seconds), for the test build\n";

// Splits at commas and gives the numbers in order. One part that is empty, has trailing characters
// or is not above zero rejects the whole text: "1,10,100" gives three numbers, "1,,3" and "5x"
// give none. Callers take the empty list as a wrong argument.
std::vector<int> Numbers(const std::string& text)
{
    std::vector<int> numbers;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) {
        char* end = nullptr;
        const long number = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end != '\0' || number <= 0) return {};
        numbers.push_back(static_cast<int>(number));
    }
    return numbers;
}

// Names are not checked here: an unknown one matches no measure in main, so it runs nothing. Empty
// text gives an empty list, which Wanted takes as every measure.
std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, ',')) words.push_back(part);
    return words;
}

std::string RunId(const std::string& label)
{
    char text[32];
    // The time is in UTC, so a run's name does not depend on the machine's time zone. Formatted,
    // it takes 20 characters and a terminator, which fit the buffer of 32.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return label.empty() ? text : std::string(text) + " " + label;
}

// Follows the link to the running executable, so the result depends neither on the working
// directory nor on how the program was called. A link that cannot be read gives an empty string,
// as the failure goes to the error code and is not thrown.
std::string ProgramFolder()
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path().string();
}

// A registry of the run's own, with the DTM's libraries beside the program registered in it;
// removed with the object.
class BenchRegistry {
public:
    bool Create(std::FILE* err)
    {
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable string.
        // m_folder is set only once the folder exists, which keeps the destructor from removing
        // anything else.
        std::string pattern = (std::filesystem::temp_directory_path() / "wren-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return false;
        m_folder = pattern;
        // Must come before the register command, which would otherwise work on whatever registry
        // the environment names; the 1 replaces an inherited value.
        setenv("WREN_REGISTRY", (m_folder + "/registry").c_str(), 1);
        std::FILE* devNull = std::fopen("/dev/null", "w");
        const int registered = wren::frame::RunCommand({"register", ProgramFolder()}, devNull, err);
        if (devNull != nullptr) std::fclose(devNull);
        return registered == wren::frame::kExitOk;
    }
    ~BenchRegistry()
    {
        // The overload with an error code is used because a throw from a destructor would end the
        // program; a folder that cannot be removed is left behind.
        std::error_code ignored;
        if (!m_folder.empty()) std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::string m_folder;
};

bool Wanted(const Options& options, const std::string& measure)
{
    return options.only.empty() || std::find(options.only.begin(), options.only.end(), measure) != options.only.end();
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string csv;
    std::string label;
    bool checkGoals = false;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // Takes the next argument as the option's value, moving i past it, and demands exactly one
        // number: "--runs 1,2" or a missing value returns false and leaves into unchanged.
        auto number = [&](int& into) {
            const std::vector<int> numbers = hasValue ? Numbers(args[++i]) : std::vector<int>{};
            if (numbers.size() != 1) return false;
            into = numbers.front();
            return true;
        };
        bool ok = true;
        if (arg == "--runs") {
            ok = number(options.runs);
        } else if (arg == "--transactions") {
            ok = number(options.transactions);
        } else if (arg == "--loads") {
            ok = number(options.configurationLoads);
        } else if (arg == "--soak") {
            ok = number(options.soakTransactions);
        } else if (arg == "--delay-ms") {
            int delay = 0;
            // Numbers refuses zero, so a delay of 0 ms is a wrong argument.
            ok = number(delay);
            options.delay = std::chrono::milliseconds(delay);
        } else if (arg == "--queue" || arg == "--instances") {
            std::vector<int> numbers = hasValue ? Numbers(args[++i]) : std::vector<int>{};
            ok = !numbers.empty();
            (arg == "--queue" ? options.queueSizes : options.instanceCounts) = std::move(numbers);
        } else if (arg == "--only" && hasValue) {
            // hasValue belongs to the condition here: with no value after it, the option falls
            // through to the last branch and is reported as wrong.
            options.only = Words(args[++i]);
        } else if (arg == "--csv" && hasValue) {
            csv = args[++i];
        } else if (arg == "--label" && hasValue) {
            label = args[++i];
        } else if (arg == "--regression") {
            options.regression = true;
        } else if (arg == "--check-goals") {
            checkGoals = true;
        } else if (arg == "--smoke") {
            // Options apply in the order given: "--smoke --runs 3" makes 3 runs, "--runs 3
            // --smoke" makes 1.
            options.runs = 1;
            options.transactions = 4;
            options.queueSizes = {1, 3};
            options.instanceCounts = {1, 3};
            options.configurationLoads = 2;
            options.soakTransactions = 600;
            options.delay = std::chrono::milliseconds(5);
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "wren-bench: wrong argument %s\n%s", arg.c_str(), kUsage);
            return kExitUsage;
        }
    }
    // Done after the loop, so the mark is added whether --label comes before or after
    // --regression.
    if (options.regression) {
        label = label.empty() ? wren::bench::kRegressionLabel : label + " " + wren::bench::kRegressionLabel;
    }

    // Declared before COM starts, so its destructor runs after CoUninitialize, when the measures
    // no longer need the registered libraries.
    BenchRegistry registry;
    if (!registry.Create(stderr)) {
        std::fprintf(stderr, "wren-bench: cannot register the DTM's libraries from %s\n", ProgramFolder().c_str());
        return kExitFailed;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return kExitFailed;
    const std::wstring dataFolder = wren::utf8::ToWide(ProgramFolder()) + L"/data/";

    Table table;
    bool ran = true;
    // Each wanted measure is called before ran is tested, so a failure does not skip the later
    // ones, yet one failure keeps ran false to the end.
    if (Wanted(options, "transactions")) ran = wren::bench::MeasureTransactions(options, table) && ran;
    if (Wanted(options, "configuration")) ran = wren::bench::MeasureConfiguration(options, dataFolder, table) && ran;
    if (Wanted(options, "upload")) ran = wren::bench::MeasureUpload(options, table) && ran;
    if (Wanted(options, "instances")) ran = wren::bench::MeasureInstances(options, dataFolder, table) && ran;
    if (Wanted(options, "soak")) ran = wren::bench::MeasureSoak(options, table) && ran;
    CoUninitialize();

    // Read before WriteCsv adds this run's rows, or the run would be compared with itself.
    const wren::bench::Previous previous = csv.empty() ? wren::bench::Previous{} : Table::ReadLastRun(csv);
    const std::string runId = RunId(label);
    std::printf("wren-bench run %s (%d runs each)%s\n", runId.c_str(), options.runs,
                previous.empty() ? "" : "; \"vs last\": median against the last run in the CSV");
    table.Print(stdout, previous);
    const auto missed = table.Missed();
    std::printf("\n%zu goals missed\n", missed.size());
    for (const wren::bench::Row* row : missed) std::printf("  %s: %s\n", row->measure.c_str(), row->name.c_str());
    if (!csv.empty() && !table.WriteCsv(csv, runId)) {
        std::fprintf(stderr, "wren-bench: cannot write %s\n", csv.c_str());
        return kExitFailed;
    }
    if (!ran) return kExitFailed;
    return checkGoals && !missed.empty() ? kExitGoalMissed : kExitOk;
}
