#include "frame/Interruption.h"

#include <semaphore.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace wren::frame {

namespace {

// Written by the handler, read by every thread: a lock-free atomic is safe in both.
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);
sem_t g_raised;

// The windows told of the interruption, and whether it was told already.
struct Listeners {
    std::mutex lock;
    std::vector<std::pair<HWND, UINT>> windows;
    bool told = false;
};

struct DiskRecord {
    std::mutex lock;
    std::vector<std::string> written;
};

DiskRecord& TheDiskRecord()
{
    static DiskRecord* const record = new DiskRecord();  // never destroyed, as the listeners
    return *record;
}

Listeners& TheListeners()
{
    static Listeners* const listeners = new Listeners();  // never destroyed: the watcher may still use it at exit
    return *listeners;
}

extern "C" void OnInterruptingSignal(int signal)
{
    const int first = g_signal.exchange(signal);
    if (first != 0) {  // the second: at once
        static constexpr char kText[] = "wren-frame: a second signal: the run ends now\n";
        (void)!write(STDERR_FILENO, kText, sizeof kText - 1);
        _exit(128 + first);
    }
    (void)sem_post(&g_raised);
}

// Waits for the first signal, tells the windows and ends the process when the run has not ended
// in order within its limit.
void Watch()
{
    while (sem_wait(&g_raised) != 0 && errno == EINTR) {
    }
    std::fprintf(stderr, "wren-frame: %s: the run ends\n", InterruptingSignalName());
    std::fflush(stderr);
    {
        Listeners& listeners = TheListeners();
        std::lock_guard guard(listeners.lock);
        listeners.told = true;
        for (const auto& [window, message] : listeners.windows) (void)PostMessageW(window, message, 0, 0);
    }
    std::this_thread::sleep_for(kWindDownLimit);
    std::fprintf(stderr, "wren-frame: the run did not end within %lld s of %s: it ends now\n",
                 static_cast<long long>(kWindDownLimit.count()), InterruptingSignalName());
    std::fflush(stderr);
    _exit(InterruptedExitCode());
}

}  // namespace

void InstallInterruptionHandlers()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        if (sem_init(&g_raised, 0, 0) != 0) return;
        std::thread(&Watch).detach();
        struct sigaction action {};
        action.sa_handler = &OnInterruptingSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) (void)sigaction(signal, &action, nullptr);
    });
}

int InterruptingSignal() { return g_signal; }

int InterruptedExitCode() { return 128 + g_signal; }

const char* InterruptingSignalName()
{
    switch (g_signal) {
    case 0: return "no signal";
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

void PostOnInterruption(HWND window, UINT message)
{
    Listeners& listeners = TheListeners();
    std::lock_guard guard(listeners.lock);
    listeners.windows.emplace_back(window, message);
    if (listeners.told) (void)PostMessageW(window, message, 0, 0);
}

void StopPostingOnInterruption(HWND window)
{
    Listeners& listeners = TheListeners();
    std::lock_guard guard(listeners.lock);
    std::erase_if(listeners.windows, [&](const auto& entry) { return entry.first == window; });
}

void NoteWrittenToDisk(const std::string& what)
{
    DiskRecord& record = TheDiskRecord();
    std::lock_guard guard(record.lock);
    record.written.push_back(what);
}

std::vector<std::string> WrittenToDisk()
{
    DiskRecord& record = TheDiskRecord();
    std::lock_guard guard(record.lock);
    return record.written;
}

}  // namespace wren::frame
