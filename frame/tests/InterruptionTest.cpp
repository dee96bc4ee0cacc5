// wren-frame as a process of its own, ended from outside: killed, its shared registry is as it was
// (the data folder of an "open --data" run is the run's alone); interrupted by SIGINT, SIGTERM or
// SIGHUP, it ends in order within seconds, also while the device keeps delaying a request, exits
// with 128 + the signal's number and says what it had written to disk.

#include "FrameTestSupport.h"

#include "platform/registry/RegKey.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr wchar_t kSettings[] = L"SOFTWARE\\Pellimore\\DTMWrenRev1";
// A guard against a hang, far above the few seconds a run takes to end.
constexpr auto kGuard = std::chrono::seconds(120);

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::wstring RegisteredDataFolder()
{
    CRegKey key;
    wchar_t text[4096] = {};
    ULONG chars = 4096;
    if (key.Open(HKEY_LOCAL_MACHINE, kSettings, KEY_READ) != ERROR_SUCCESS ||
        key.QueryStringValue(L"AppData", text, &chars) != ERROR_SUCCESS) {
        return L"<none>";
    }
    return text;
}

// wren-frame started with the arguments, its output and errors in a file; the registry is the
// test's (the environment's WREN_REGISTRY).
class FrameProcess {
public:
    // stdin is `input`: /dev/null, or a FIFO the test keeps open for a terminal that never answers.
    FrameProcess(const std::vector<std::string>& args, std::string output, const std::string& input = "/dev/null")
        : m_output(std::move(output))
    {
        std::vector<std::string> words{WREN_FRAME_PROGRAM};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~FrameProcess()
    {
        if (m_pid > 0 && !m_status) {
            kill(m_pid, SIGKILL);
            (void)Wait();
        }
    }
    FrameProcess(const FrameProcess&) = delete;
    FrameProcess& operator=(const FrameProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    std::string Output() const { return ReadAll(m_output); }
    // Waits until the output holds the text (true) or the process ended first (false).
    bool WaitForOutput(const std::string& text)
    {
        const auto end = std::chrono::steady_clock::now() + kGuard;
        while (std::chrono::steady_clock::now() < end) {
            if (Output().find(text) != std::string::npos) return true;
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = status;
                return Output().find(text) != std::string::npos;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void Signal(int signal) const { kill(m_pid, signal); }
    // After a SIGSTOP: true once the process is stopped, false when it had ended instead.
    bool WaitUntilStopped()
    {
        int status = 0;
        while (waitpid(m_pid, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
        if (WIFSTOPPED(status)) return true;
        m_status = status;
        return false;
    }
    // The wait status once it ended.
    int Wait()
    {
        if (!m_status) {
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_status = status;
        }
        return *m_status;
    }

private:
    std::string m_output;
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

const char* SignalName(int signal)
{
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "?";
}

class InterruptionTest : public wren::test::RegisteredFrameTest {
protected:
    std::string Script(const std::string& name, const std::string& steps) const
    {
        const std::string path = (folder.Path() / name).string();
        std::ofstream(path) << steps;
        return path;
    }
    std::string OutputFile(const std::string& name) const { return (folder.Path() / name).string(); }
};

// "open --data" wrote its folder into the shared registry for the run: another process meanwhile
// took it, and a killed run left it there for every later command.
TEST_F(InterruptionTest, KilledOpenRunWithItsOwnDataFolderLeavesTheRegistryAsItWas)
{
    const std::wstring registered = RegisteredDataFolder();
    ASSERT_NE(registered, L"<none>");
    const std::string before = ReadAll(registry.File());
    FrameProcess run({"open", "301", "--data", WREN_FRAME_FIXTURE_DATA, "--input",
                      Script("long.script", "fault delayed all\nupload\n")},
                     OutputFile("killed.txt"));
    ASSERT_TRUE(run.Started());
    // The fixture's screen from its folder is open and its upload under way (stderr: unbuffered).
    ASSERT_TRUE(run.WaitForOutput("progress: Uploading")) << run.Output();
    EXPECT_EQ(RegisteredDataFolder(), registered) << "another process meanwhile";
    run.Signal(SIGKILL);
    const int status = run.Wait();
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(RegisteredDataFolder(), registered);
    EXPECT_EQ(ReadAll(registry.File()), before);
}

// SIGINT during a write the device keeps delaying was lost for ten minutes, and an open run ended
// by SIGINT exited 0.
TEST_F(InterruptionTest, InterruptedRunEndsInOrderWithTheSignalsExitCode)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* started;  // the error output (unbuffered) once the run is under way
        int signal;
        const char* told;  // what the run says of the step it cut short; none to check
        bool terminal;     // stdin a terminal that never answers (a FIFO with a silent writer)
    };
    const Case cases[] = {
        {"a write the device delays",
         {"write", "descriptor=X", "--device-code", "18=delayed"},
         "frame: the DTM is online",
         SIGINT,
         nullptr,
         false},
        // The dialog's question on the terminal kept the run until its ten seconds were up.
        {"a dialog asked on the terminal",
         {"upload", "--interactive"},
         "answer (default buttonOk): ",
         SIGINT,
         nullptr,
         true},
        {"an open run's upload the device delays",
         {"open", "301", "--data", WREN_FRAME_FIXTURE_DATA, "--input",
          Script("upload.script", "fault delayed all\nupload\n"), "--save", OutputFile("kept.dtm")},
         "progress: Uploading",
         SIGTERM,
         "kept.dtm was not saved: the open was interrupted",
         false},
        // A closed terminal killed the run at once: the DTM was not released, and a save under way
        // left its hidden file beside the target.
        {"an open run's upload the device delays, its terminal closed",
         {"open", "301", "--data", WREN_FRAME_FIXTURE_DATA, "--input",
          Script("upload.script", "fault delayed all\nupload\n"), "--save", OutputFile("kept.dtm")},
         "progress: Uploading",
         SIGHUP,
         "kept.dtm was not saved: the open was interrupted",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string terminal = OutputFile("terminal");
        int silentWriter = -1;
        if (c.terminal) {
            std::filesystem::remove(terminal);
            ASSERT_EQ(mkfifo(terminal.c_str(), 0600), 0);
            silentWriter = open(terminal.c_str(), O_RDWR);  // open at once, without a reader
            ASSERT_GE(silentWriter, 0);
        }
        FrameProcess run(c.args, OutputFile("interrupted.txt"), c.terminal ? terminal : "/dev/null");
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.WaitForOutput(c.started)) << run.Output();
        const auto signalled = std::chrono::steady_clock::now();
        run.Signal(c.signal);
        const int status = run.Wait();
        const std::string output = run.Output();
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal) << output;
        EXPECT_LT(std::chrono::steady_clock::now() - signalled, kGuard);
        EXPECT_NE(output.find(std::string("interrupted by ") + SignalName(c.signal) +
                              ": the run ended early and saved nothing"),
                  std::string::npos)
            << output;
        // It ended in order, not at the limit of its wind-down, and released the DTM.
        EXPECT_EQ(output.find("did not end within"), std::string::npos) << output;
        EXPECT_NE(output.find("release: done"), std::string::npos) << output;
        if (c.told != nullptr) {
            EXPECT_NE(output.find(c.told), std::string::npos) << output;
        }
        if (silentWriter >= 0) close(silentWriter);
    }
    EXPECT_FALSE(std::filesystem::exists(OutputFile("kept.dtm"))) << "an interrupted run saves nothing";
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        EXPECT_NE(entry.path().filename().string().rfind(".kept.dtm", 0), 0u) << entry.path();
    }
}

// A signal after the save had renamed its file over the target said "saved nothing".
TEST_F(InterruptionTest, SignalAfterTheSaveSaysTheFileWasSaved)
{
    const std::string saved = OutputFile("saved.dtm");
    // The run is caught between the rename and its end: stopped as soon as the file is there, and
    // signalled while stopped. A run that ended before it was stopped is tried again.
    bool caught = false;
    for (int attempt = 0; attempt < 5 && !caught; ++attempt) {
        std::filesystem::remove(saved);
        FrameProcess run({"offline", "--quiet", "--save", saved}, OutputFile("saved.txt"));
        ASSERT_TRUE(run.Started());
        const auto end = std::chrono::steady_clock::now() + kGuard;
        while (!std::filesystem::exists(saved) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_TRUE(std::filesystem::exists(saved)) << run.Output();
        run.Signal(SIGSTOP);
        if (!run.WaitUntilStopped()) continue;
        caught = true;
        run.Signal(SIGTERM);
        run.Signal(SIGCONT);
        const int status = run.Wait();
        const std::string output = run.Output();
        ASSERT_TRUE(WIFEXITED(status)) << output;
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << output;
        EXPECT_NE(
            output.find("interrupted by SIGTERM: the run ended early but had written to disk; " + saved + " was saved"),
            std::string::npos)
            << output;
        EXPECT_EQ(output.find("saved nothing"), std::string::npos) << output;
        EXPECT_GT(std::filesystem::file_size(saved), 0u);
    }
    EXPECT_TRUE(caught) << "every run ended before it could be stopped";
}

}  // namespace
