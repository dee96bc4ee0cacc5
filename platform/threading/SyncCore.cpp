#include "platform/threading/SyncCore.h"

#include "platform/threading/Clock.h"

#include <cassert>
#include <condition_variable>
#include <limits>
#include <set>

namespace wren {
namespace {

enum class ClockMode { Real, Manual, Fast };

std::int64_t RealNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Clock state; its own small lock, taken after SyncMutex() when both are needed.
struct ClockState {
    std::mutex mutex;
    ClockMode mode = ClockMode::Real;
    std::int64_t baseVirtual = 0;  // virtual time at the last mode change
    std::int64_t baseReal = 0;     // real time at the last mode change
    double speed = 1.0;

    std::int64_t NowLocked(std::int64_t real) const
    {
        switch (mode) {
        case ClockMode::Manual: return baseVirtual;
        case ClockMode::Fast:
            return baseVirtual + static_cast<std::int64_t>(static_cast<double>(real - baseReal) * speed);
        case ClockMode::Real: break;
        }
        return baseVirtual + (real - baseReal);
    }
};

// Process-wide state lives for the life of the process (never destroyed, so that threads still
// running at exit find it intact).
ClockState& TheClock()
{
    static ClockState* clock = new ClockState;
    return *clock;
}

struct SyncState {
    std::mutex mutex;
    std::condition_variable wake;
    std::multiset<std::int64_t> deadlines;     // of the threads in a timed SyncWait
    std::condition_variable deadlinesChanged;  // for WaitForTimedWaiters
};

SyncState& TheSync()
{
    static SyncState* state = new SyncState;
    return *state;
}

// Waiters read the clock under the sync lock; taking it here means none misses the change.
void WakeWaitersAfterClockChange()
{
    std::lock_guard<std::mutex> lock(TheSync().mutex);
    TheSync().wake.notify_all();
}

void SetMode(ClockMode mode, double speed)
{
    {
        ClockState& c = TheClock();
        std::lock_guard<std::mutex> lock(c.mutex);
        const std::int64_t real = RealNs();
        c.baseVirtual = c.NowLocked(real);
        c.baseReal = real;
        c.mode = mode;
        c.speed = speed;
    }
    WakeWaitersAfterClockChange();
}

// Real time to wait for a virtual span; negative when the clock does not run by itself.
std::int64_t RealSpanFor(std::int64_t virtualSpan)
{
    ClockState& c = TheClock();
    std::lock_guard<std::mutex> lock(c.mutex);
    switch (c.mode) {
    case ClockMode::Manual: return -1;
    case ClockMode::Fast: return static_cast<std::int64_t>(static_cast<double>(virtualSpan) / c.speed) + 1;
    case ClockMode::Real: break;
    }
    return virtualSpan;
}

bool g_testClockActive = false;  // guarded by TheClock().mutex

void ClaimTestClock()
{
    ClockState& c = TheClock();
    std::lock_guard<std::mutex> lock(c.mutex);
    assert(!g_testClockActive && "only one test clock at a time");
    g_testClockActive = true;
}

void ReleaseTestClock()
{
    ClockState& c = TheClock();
    std::lock_guard<std::mutex> lock(c.mutex);
    g_testClockActive = false;
}

}  // namespace

std::int64_t Clock::NowNs()
{
    ClockState& c = TheClock();
    const std::int64_t real = RealNs();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.NowLocked(real);
}

ManualClockForTesting::ManualClockForTesting()
{
    ClaimTestClock();
    SetMode(ClockMode::Manual, 1.0);
}

ManualClockForTesting::~ManualClockForTesting()
{
    SetMode(ClockMode::Real, 1.0);
    ReleaseTestClock();
}

void ManualClockForTesting::Advance(DWORD ms)
{
    {
        ClockState& c = TheClock();
        std::lock_guard<std::mutex> lock(c.mutex);
        c.baseVirtual += static_cast<std::int64_t>(ms) * 1000000;
    }
    WakeWaitersAfterClockChange();
}

std::size_t ManualClockForTesting::TimedWaiters() const
{
    std::lock_guard<std::mutex> lock(TheSync().mutex);
    return TheSync().deadlines.size();
}

bool ManualClockForTesting::WaitForTimedWaiters(std::size_t n, DWORD realTimeoutMs) const
{
    SyncState& s = TheSync();
    std::unique_lock<std::mutex> lock(s.mutex);
    return s.deadlinesChanged.wait_for(lock, std::chrono::milliseconds(realTimeoutMs),
                                       [&] { return s.deadlines.size() >= n; });
}

bool ManualClockForTesting::AdvanceToNextDeadline()
{
    SyncState& s = TheSync();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.deadlines.empty()) {
        return false;
    }
    const std::int64_t next = *s.deadlines.begin();
    {
        ClockState& c = TheClock();
        std::lock_guard<std::mutex> clockLock(c.mutex);
        if (next > c.baseVirtual) {
            c.baseVirtual = next;
        }
    }
    s.wake.notify_all();
    return true;
}

FastClockForTesting::FastClockForTesting(double speed)
{
    assert(speed > 0.0);
    ClaimTestClock();
    SetMode(ClockMode::Fast, speed);
}

FastClockForTesting::~FastClockForTesting()
{
    SetMode(ClockMode::Real, 1.0);
    ReleaseTestClock();
}

namespace rt {

std::mutex& SyncMutex() { return TheSync().mutex; }

void WakeAll() { TheSync().wake.notify_all(); }

std::int64_t DeadlineAfterMs(DWORD ms)
{
    if (ms == INFINITE) {
        return kNoDeadline;
    }
    return Clock::NowNs() + static_cast<std::int64_t>(ms) * 1000000;
}

DWORD MsUntil(std::int64_t deadlineNs)
{
    if (deadlineNs == kNoDeadline) {
        return INFINITE;
    }
    const std::int64_t left = deadlineNs - Clock::NowNs();
    if (left <= 0) {
        return 0;
    }
    const std::int64_t ms = (left + 999999) / 1000000;
    return ms >= static_cast<std::int64_t>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(ms);
}

bool SyncWait(std::unique_lock<std::mutex>& lock, std::int64_t deadlineNs, std::chrono::milliseconds pollSlice)
{
    SyncState& s = TheSync();
    assert(lock.owns_lock() && lock.mutex() == &s.mutex);
    std::int64_t realSpan = -1;  // negative: no real-time limit
    std::multiset<std::int64_t>::iterator registered = s.deadlines.end();
    if (deadlineNs != kNoDeadline) {
        const std::int64_t now = Clock::NowNs();
        if (now >= deadlineNs) {
            return false;
        }
        realSpan = RealSpanFor(deadlineNs - now);
        registered = s.deadlines.insert(deadlineNs);
        s.deadlinesChanged.notify_all();
    }
    if (pollSlice.count() > 0) {
        const std::int64_t slice = std::chrono::duration_cast<std::chrono::nanoseconds>(pollSlice).count();
        realSpan = realSpan < 0 ? slice : std::min(realSpan, slice);
    }
    if (realSpan < 0) {
        s.wake.wait(lock);
    } else {
        s.wake.wait_for(lock, std::chrono::nanoseconds(realSpan));
    }
    if (registered != s.deadlines.end()) {
        s.deadlines.erase(registered);
    }
    return true;
}

}  // namespace rt
}  // namespace wren
