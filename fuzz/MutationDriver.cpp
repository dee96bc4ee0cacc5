// Runs a fuzz target without libFuzzer, in the test build (any compiler, the tests' sanitizers):
// every input of the given files and folders once, then mutations of them (bits and bytes
// changed, ranges inserted, deleted or repeated, dictionary words, two inputs spliced) drawn from
// a fixed seed, until --runs inputs were run or --seconds have passed. This is the bounded fuzz
// run of the test suite; fuzz/run.sh runs the same targets under libFuzzer for as long as asked.
//
//   <target> [--runs N] [--seconds S] [--seed N] [--dict FILE] [--crash FILE] FILE|FOLDER...
//
// An input that stops the target (a broken invariant, a sanitizer report) is written to the
// --crash file first, so that `<target> FILE` replays it.

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// Runs inputs one at a time through the target linked in with it. main reads the options, installs
// signal handlers and loads the corpus and the dictionary; it then runs each corpus input
// unchanged before Mutator derives new ones from the same corpus. Run publishes the current input
// in a global, which the signal handler reads to save it when the target dies. A target that
// returns from every input gives exit code 0, and a command line that does not parse gives 2.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Weak, so a target without this hook still links and the address is null, which main tests before
// the call.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Options {
    long runs = 1000;
    double seconds = 10;
    unsigned seed = 1;
    std::string dictionary;
    std::string crashFile = "fuzz-crash-input";
    std::vector<std::string> inputs;
};

// The input being run and where to keep it if the run never returns.
const Bytes* g_current = nullptr;
// A plain array, filled before the handlers are installed, so the handler has no string to build.
char g_crashPath[4096] = {};

extern "C" void KeepCurrentInput(int signal)
{
    // Between runs g_current is null, and an empty --crash name leaves the path empty; in both
    // cases nothing is written and the signal still ends the process.
    if (g_current != nullptr && g_crashPath[0] != '\0') {
        // Bare open and write, because streams and allocation are not allowed in a signal handler
        // and the heap may be damaged by then.
        const int file = open(g_crashPath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file >= 0) {
            const std::uint8_t* data = g_current->data();
            std::size_t left = g_current->size();
            // write may take fewer bytes than asked, so the loop goes on from where it stopped and
            // gives up on an error.
            while (left > 0) {
                const ssize_t written = write(file, data, left);
                if (written <= 0) break;
                data += written;
                left -= static_cast<std::size_t>(written);
            }
            close(file);
            static const char kNote[] = "\nfuzz: the input is kept in the --crash file\n";
            (void)!write(STDERR_FILENO, kNote, sizeof kNote - 1);
        }
    }
    // With the default action restored, the raised signal ends the process and the caller sees the
    // real cause; otherwise it would come back to this handler.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    // A flag that stands last has no value, so it fails its own test, reaches the "--" prefix test
    // and is refused like an unknown flag.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--runs" && hasValue)
            options.runs = std::strtol(argv[++i], nullptr, 10);
        else if (argument == "--seconds" && hasValue)
            options.seconds = std::strtod(argv[++i], nullptr);
        else if (argument == "--seed" && hasValue)
            options.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else if (argument == "--dict" && hasValue)
            options.dictionary = argv[++i];
        else if (argument == "--crash" && hasValue)
            options.crashFile = argv[++i];
        else if (argument.rfind("--", 0) == 0)
            return false;
        else
            options.inputs.push_back(argument);
    }
    return !options.inputs.empty();
}

Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // The stream buffer iterators copy bytes as they are, white space included. A file that does
    // not open gives an empty input.
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Files in name order, so that a seed gives the same runs everywhere.
std::vector<Bytes> ReadInputs(const std::vector<std::string>& inputs)
{
    std::vector<std::filesystem::path> paths;
    for (const std::string& input : inputs) {
        if (std::filesystem::is_directory(input)) {
            // Only files directly in the folder are taken; subfolders are not entered.
            for (const auto& entry : std::filesystem::directory_iterator(input))
                if (entry.is_regular_file()) paths.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(input)) {
            paths.push_back(input);
        } else {
            std::cerr << "fuzz: no file or folder " << input << "\n";
        }
    }
    // Folder iteration has no defined order, and Mutator picks inputs by index, so the order
    // decides what a seed produces.
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> corpus;
    for (const auto& path : paths) corpus.push_back(ReadFile(path));
    return corpus;
}

// The words of a libFuzzer dictionary: one "quoted" word per line, optionally name= before it,
// with \\, \" and \xNN escapes; # starts a comment.
std::vector<Bytes> ReadDictionary(const std::string& path)
{
    std::vector<Bytes> words;
    if (path.empty()) return words;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        // A line with a single quote has close equal to open and is skipped too.
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open) continue;
        Bytes word;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] == '\\' && i + 1 < close) {
                // Both digits must lie before the closing quote. For "\x41" with open at 0, close
                // is 5 and i is 1: 4 < 5, so 0x41 is stored and i moves to the last digit. With
                // fewer characters left, the x is taken literally.
                if (line[i + 1] == 'x' && i + 3 < close) {
                    word.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i + 2, 2), nullptr, 16)));
                    i += 3;
                    continue;
                }
                ++i;
            }
            word.push_back(static_cast<std::uint8_t>(line[i]));
        }
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

class Mutator {
public:
    Mutator(unsigned seed, const std::vector<Bytes>& corpus, const std::vector<Bytes>& words, std::size_t maxSize)
        : m_random(seed), m_corpus(corpus), m_words(words), m_maxSize(maxSize)
    {}

    Bytes Next()
    {
        Bytes data = m_corpus.empty() ? Bytes{} : m_corpus[Below(m_corpus.size())];
        const std::size_t steps = 1 + Below(4);
        for (std::size_t step = 0; step < steps; ++step) Mutate(data);
        // Cut only after all steps, so a step may work on data that is over the limit.
        if (data.size() > m_maxSize) data.resize(m_maxSize);
        return data;
    }

private:
    // Gives 0 to count - 1, and 0 for a count of 0, so callers that index must rule out empty data
    // themselves.
    std::size_t Below(std::size_t count) { return count == 0 ? 0 : m_random() % count; }

    void Mutate(Bytes& data)
    {
        switch (Below(8)) {
        case 0:
            if (!data.empty()) data[Below(data.size())] ^= static_cast<std::uint8_t>(1u << Below(8));
            break;
        case 1:
            if (!data.empty()) data[Below(data.size())] = Interesting();
            break;
        case 2: data.insert(data.begin() + static_cast<long>(Below(data.size() + 1)), Interesting()); break;
        case 3: Erase(data); break;
        case 4: Repeat(data); break;
        case 5:
        case 6: InsertWord(data); break;
        default: Splice(data); break;
        }
    }

    std::uint8_t Interesting()
    {
        static const std::uint8_t kBytes[] = {0, 1, 0x7F, 0x80, 0xFF, '<', '>', '"', '&', '%', '\\', ' ', '0', '9'};
        return Below(2) == 0 ? kBytes[Below(sizeof kBytes)] : static_cast<std::uint8_t>(m_random());
    }

    void Erase(Bytes& data)
    {
        if (data.empty()) return;
        const std::size_t from = Below(data.size());
        // Stays inside the data: with 10 bytes and from 7, count is 1 to 3.
        const std::size_t count = 1 + Below(std::min<std::size_t>(data.size() - from, 16));
        data.erase(data.begin() + static_cast<long>(from), data.begin() + static_cast<long>(from + count));
    }

    void Repeat(Bytes& data)
    {
        if (data.empty()) return;
        const std::size_t from = Below(data.size());
        const std::size_t count = 1 + Below(std::min<std::size_t>(data.size() - from, 64));
        // A copy, since a vector cannot insert a range of its own elements.
        const Bytes piece(data.begin() + static_cast<long>(from), data.begin() + static_cast<long>(from + count));
        data.insert(data.begin() + static_cast<long>(Below(data.size() + 1)), piece.begin(), piece.end());
    }

    void InsertWord(Bytes& data)
    {
        // Without a dictionary, three of the eight choices repeat a piece.
        if (m_words.empty()) return Repeat(data);
        const Bytes& word = m_words[Below(m_words.size())];
        const std::size_t at = Below(data.size() + 1);
        // Half the time the word is inserted, otherwise it overwrites, if it fits: a 4-byte word
        // in 10 bytes overwrites at 6 but is inserted at 7.
        if (Below(2) == 0 || at + word.size() > data.size()) {
            data.insert(data.begin() + static_cast<long>(at), word.begin(), word.end());
        } else {
            std::copy(word.begin(), word.end(), data.begin() + static_cast<long>(at));
        }
    }

    void Splice(Bytes& data)
    {
        if (m_corpus.empty()) return;
        const Bytes& other = m_corpus[Below(m_corpus.size())];
        // Both cuts may fall at either end. Keeping 4 of 10 bytes and taking another input of 6
        // from 2 gives 8 bytes.
        const std::size_t keep = Below(data.size() + 1);
        const std::size_t from = Below(other.size() + 1);
        data.resize(keep);
        data.insert(data.end(), other.begin() + static_cast<long>(from), other.end());
    }

    std::mt19937 m_random;
    // References, so the corpus and the words must outlive the mutator and stay unchanged.
    const std::vector<Bytes>& m_corpus;
    const std::vector<Bytes>& m_words;
    const std::size_t m_maxSize;
};

void Run(const Bytes& data)
{
    // Only the address is kept, so data must live until the target returns.
    g_current = &data;
    LLVMFuzzerTestOneInput(data.data(), data.size());
    g_current = nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: " << argv[0]
                  << " [--runs N] [--seconds S] [--seed N] [--dict FILE] [--crash FILE] FILE|FOLDER...\n";
        return 2;
    }
    std::snprintf(g_crashPath, sizeof g_crashPath, "%s", options.crashFile.c_str());
    for (const int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(signal, KeepCurrentInput);
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);

    const std::vector<Bytes> corpus = ReadInputs(options.inputs);
    const std::vector<Bytes> words = ReadDictionary(options.dictionary);
    std::size_t largest = 0;
    for (const Bytes& input : corpus) largest = std::max(largest, input.size());

    // The clock starts before the corpus runs, so those runs use up part of --seconds, though they
    // are never cut short by it.
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (const Bytes& input : corpus) Run(input);
    // Mutations may grow to twice the largest input but at least to 4096 bytes: 3000 gives 6000,
    // 1000 gives 4096.
    Mutator mutator(options.seed, corpus, words, std::max<std::size_t>(4096, 2 * largest));
    long runs = 0;
    // Limits are tested between inputs, so a slow input finishes first. With --runs 0 only the
    // corpus runs.
    while (runs < options.runs && elapsed() < options.seconds) {
        const Bytes input = mutator.Next();
        Run(input);
        ++runs;
    }
    std::cout << "fuzz: " << corpus.size() << " inputs and " << runs << " mutations in " << elapsed() << " s\n";
    return 0;
}
