// Named mutexes seen from a second process (the MutexProbe helper program).

#include "RuntimeTestSupport.h"
#include "testsupport/HResultChecks.h"

#include "platform/com/Guid.h"
#include "platform/text/Utf8.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <string>

// POSIX leaves this declaration to the program. It is passed on when the probe is started, so both
// processes see the same environment, including XDG_RUNTIME_DIR.
extern char** environ;

namespace {

// A unique name of the form the DTM uses.
std::wstring NewMutexName(const wchar_t* prefix = L"Global\\")
{
    GUID guid{};
    CoCreateGuid(&guid);
    return prefix + GuidToString(guid, false);
}

// The probe program as a child process, with its standard input and output as pipes.
class Probe {
public:
    // Makes one pipe for each direction and starts the probe with the given command and mutex name
    // as its arguments. The expectations do not stop the constructor when one fails, so m_pid is
    // still -1 if no process was started.
    Probe(const char* command, const std::wstring& name)
    {
        int in[2], out[2];
        EXPECT_EQ(::pipe(in), 0);
        EXPECT_EQ(::pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not keep the parent's ends. With a copy of in[1] open in the child
        // itself, its standard input would never come to an end, even after CloseInput.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // argv points into this string, so it has to live until posix_spawn has returned.
        const std::string narrowName = wren::utf8::FromWide(name);
        char* argv[] = {const_cast<char*>(WREN_MUTEX_PROBE), const_cast<char*>(command),
                        const_cast<char*>(narrowName.c_str()), nullptr};
        EXPECT_EQ(posix_spawn(&m_pid, WREN_MUTEX_PROBE, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_stdin = in[1];
        m_stdout = out[0];
    }
    // The input is closed before the wait, because a probe that holds its mutex until its input
    // ends would otherwise never exit, and the wait would hang. After an explicit Finish m_pid is
    // -1, and the child is not waited for twice.
    ~Probe()
    {
        CloseInput();
        if (m_pid > 0) {
            Finish();
        }
        ::close(m_stdout);
    }

    // Reads one byte at a time, so nothing after the newline is taken from the pipe. It blocks
    // until a line arrives; if the child ends first, it returns what came so far, perhaps nothing.
    std::string ReadLine()
    {
        std::string line;
        char c;
        while (::read(m_stdout, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }
    void CloseInput()
    {
        if (m_stdin >= 0) {
            ::close(m_stdin);
            m_stdin = -1;
        }
    }
    // Gives the child's exit code, or -1 if it did not exit normally, for example when a signal
    // ended it.
    int Finish()
    {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
};

int RunProbe(const char* command, const std::wstring& name)
{
    Probe probe(command, name);
    probe.CloseInput();
    return probe.Finish();
}

TEST(NamedMutex, CreatedHereIsSeenByAnotherProcessUntilClosed)
{
    const std::wstring name = NewMutexName();
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // The probe's exit code is its answer: 0 if the mutex was already there, 1 if not. Each probe
    // has ended by the time RunProbe returns, so no handle of its own can keep the mutex alive for
    // the next check.
    EXPECT_EQ(RunProbe("exists", name), 0);
    EXPECT_EQ(RunProbe("create", name), 0) << "the other process's CreateMutex must report ERROR_ALREADY_EXISTS";
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    // The name goes away with the last handle, and this process held the only one left.
    EXPECT_EQ(RunProbe("exists", name), 1);
    EXPECT_EQ(RunProbe("create", name), 1);
}

TEST(NamedMutex, CreatedElsewhereReportsAlreadyExistsAndIsOwnedThere)
{
    const std::wstring name = NewMutexName(L"");
    const std::wstring methodName = name + L"::METHOD";
    Probe holder("hold", methodName);
    // Waits until the probe says it owns the mutex. Without this the calls below could run first,
    // and CreateMutexW would create the mutex here and own it.
    ASSERT_EQ(holder.ReadLine(), "held");

    HANDLE opened = OpenMutexW(SYNCHRONIZE, FALSE, methodName.c_str());
    ASSERT_NE(opened, nullptr) << "OpenMutex sees a mutex of another process";
    HANDLE mutex = CreateMutexW(nullptr, TRUE, methodName.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_TIMEOUT) << "initial ownership is ignored for an existing mutex";

    holder.CloseInput();  // the other process releases it and ends
    EXPECT_EQ(holder.Finish(), 0);
    // WAIT_OBJECT_0, not WAIT_ABANDONED_0, shows that the probe released the mutex before it
    // ended.
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    CloseHandle(mutex);
    CloseHandle(opened);
}

TEST(NamedMutex, ProcessEndingWhileOwningAbandonsIt)
{
    const std::wstring name = NewMutexName();
    // This handle keeps the mutex in existence when the probe ends, so there is still an object
    // that can report the abandonment.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(RunProbe("abandon", name), 0);
    EXPECT_EQ(WaitForSingleObject(mutex, 10000), WAIT_ABANDONED_0);
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0) << "abandonment is reported once";
    ReleaseMutex(mutex);
    CloseHandle(mutex);
}

TEST(NamedMutex, NamesCannotLeaveTheMutexFolder)
{
    // The folder the platform uses, as Synchronization.h describes it.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // The runtime folder counts only if it is an absolute path that exists, belongs to this user
    // and is closed to everyone else. Mode 0700 passes, since 0700 & 077 is 0; 0755 leaves 055 and
    // falls back to the folder in /tmp.
    const bool xdg = runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &st) == 0 && st.st_uid == ::getuid() &&
                     (st.st_mode & 077) == 0;
    const std::string parent = xdg ? std::string(runtime) : "/tmp/wren-" + std::to_string(::getuid());
    // Two ways up out of the folder, an absolute path, a name of the greatest length allowed, and
    // one with characters outside ASCII. All have to work as ordinary names.
    const std::wstring names[] = {L"../escaped-wren-mutex", L"..\\..\\escaped-wren-mutex", L"/tmp/escaped-wren-mutex",
                                  std::wstring(MAX_PATH, L'x'), L"caf\u00e9 \u2603"};
    for (const std::wstring& name : names) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
        ASSERT_NE(mutex, nullptr) << wren::utf8::FromWide(name);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        // The probe finds the mutex by the same odd name, so both processes turn the name into the
        // same file.
        EXPECT_EQ(RunProbe("exists", name), 0) << wren::utf8::FromWide(name);
        struct stat escaped {};
        EXPECT_NE(::stat((parent + "/escaped-wren-mutex.mutex").c_str(), &escaped), 0);
        EXPECT_NE(::stat("/tmp/escaped-wren-mutex.mutex", &escaped), 0);
        CloseHandle(mutex);
    }
    // One character more than the longest name accepted above.
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, std::wstring(MAX_PATH + 1, L'y').c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
