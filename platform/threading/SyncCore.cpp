#include "platform/threading/SyncCore.h"

#include "platform/threading/Clock.h"

#include <pthread.h>
#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace wren {
namespace {

enum class ClockMode { Real, Manual, Fast };

std::int64_t RealNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Clock state. Written under its own small lock (taken after SyncMutex() when both are needed);
// read without a lock: a reader retries while the sequence number is odd or changes under it.
struct ClockState {
    std::mutex mutex;
    std::atomic<std::uint64_t> sequence{0};
    std::atomic<ClockMode> mode{ClockMode::Real};
    std::atomic<std::int64_t> baseVirtual{0};  // virtual time at the last mode change
    std::atomic<std::int64_t> baseReal{0};     // real time at the last mode change
    std::atomic<double> speed{1.0};

    struct Snapshot {
        ClockMode mode;
        std::int64_t baseVirtual;
        std::int64_t baseReal;
        double speed;
        std::int64_t real;

        std::int64_t Now() const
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

    Snapshot Read() const
    {
        for (;;) {
            const std::uint64_t before = sequence.load(std::memory_order_acquire);
            if ((before & 1) != 0) {
                continue;
            }
            Snapshot snapshot{mode.load(std::memory_order_relaxed), baseVirtual.load(std::memory_order_relaxed),
                              baseReal.load(std::memory_order_relaxed), speed.load(std::memory_order_relaxed),
                              RealNs()};
            std::atomic_thread_fence(std::memory_order_acquire);
            if (sequence.load(std::memory_order_relaxed) == before) {
                return snapshot;
            }
        }
    }

    // Under mutex: a change seen whole or not at all by Read.
    template <class F>
    void Write(F&& change)
    {
        sequence.fetch_add(1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        change();
        sequence.fetch_add(1, std::memory_order_release);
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
    rt::SyncLockable mutex;
    std::condition_variable_any wake;
    std::multiset<std::int64_t> deadlines;         // of the threads in a timed SyncWait
    std::condition_variable_any deadlinesChanged;  // for WaitForTimedWaiters
};

SyncState& TheSync()
{
    static SyncState* state = new SyncState;
    return *state;
}

}  // namespace

namespace rt {

// Every thread's ObjectWaiter, for the changes of the clock (which end or move every timed wait),
// and the waiters that also wait for a condition under SyncMutex(). Its lock is taken when a
// thread waits for the first time, when it ends, and by the clock's changes and WakeAll; never
// by a wait itself.
struct WaiterRegistry {
    std::mutex mutex;
    ObjectWaiter* first = nullptr;
    std::mutex conditionMutex;  // after SyncMutex(), before a waiter's own lock
    ObjectWaiter* firstCondition = nullptr;

    static WaiterRegistry& Get()
    {
        static WaiterRegistry* registry = new WaiterRegistry;
        return *registry;
    }

    void Add(ObjectWaiter* waiter)
    {
        std::lock_guard<std::mutex> lock(mutex);
        waiter->m_next = first;
        if (first != nullptr) first->m_prev = waiter;
        first = waiter;
    }

    void Remove(ObjectWaiter* waiter)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (waiter->m_prev != nullptr) {
            waiter->m_prev->m_next = waiter->m_next;
        } else {
            first = waiter->m_next;
        }
        if (waiter->m_next != nullptr) waiter->m_next->m_prev = waiter->m_prev;
        waiter->m_prev = waiter->m_next = nullptr;
    }

    void WakeEveryWaiter()
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (ObjectWaiter* w = first; w != nullptr; w = w->m_next) {
            w->Wake();
        }
    }

    // Deadlines of the waiters now in a timed Wait.
    template <class F>
    void ForEachDeadline(F&& f)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (ObjectWaiter* w = first; w != nullptr; w = w->m_next) {
            const std::int64_t deadline = w->m_deadline.load(std::memory_order_acquire);
            if (deadline != kNoDeadline) f(deadline);
        }
    }

    void WakeConditionWaiters()
    {
        WakeList wakes;  // after the lock: a woken waiter's first step leaves the list under it
        std::lock_guard<std::mutex> lock(conditionMutex);
        for (ObjectWaiter* w = firstCondition; w != nullptr; w = w->m_conditionNext) {
            wakes.Add(*w);
        }
    }
};

}  // namespace rt

namespace {

// Waiters read the clock before they sleep; every one is woken after the change, so none sleeps
// on the old time.
void WakeWaitersAfterClockChange()
{
    {
        rt::SyncGuard lock(TheSync().mutex);
        TheSync().wake.notify_all();
    }
    rt::WaiterRegistry::Get().WakeEveryWaiter();
}

void SetMode(ClockMode mode, double speed)
{
    {
        ClockState& c = TheClock();
        std::lock_guard<std::mutex> lock(c.mutex);
        const std::int64_t now = c.Read().Now();
        c.Write([&] {
            c.baseVirtual.store(now, std::memory_order_relaxed);
            c.baseReal.store(RealNs(), std::memory_order_relaxed);
            c.mode.store(mode, std::memory_order_relaxed);
            c.speed.store(speed, std::memory_order_relaxed);
        });
    }
    WakeWaitersAfterClockChange();
}

// Real time to wait for a virtual span; negative when the clock does not run by itself.
std::int64_t RealSpanFor(std::int64_t virtualSpan)
{
    const ClockState::Snapshot c = TheClock().Read();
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

// The time a test clock should move to: the earliest deadline of a waiting thread, or INT64_MAX.
std::int64_t EarliestDeadlineLocked(SyncState& s)
{
    std::int64_t earliest = s.deadlines.empty() ? rt::kNoDeadline : *s.deadlines.begin();
    rt::WaiterRegistry::Get().ForEachDeadline([&](std::int64_t d) { earliest = std::min(earliest, d); });
    return earliest;
}

std::size_t TimedWaitersLocked(SyncState& s)
{
    std::size_t n = s.deadlines.size();
    rt::WaiterRegistry::Get().ForEachDeadline([&](std::int64_t) { ++n; });
    return n;
}

}  // namespace

std::int64_t Clock::NowNs() { return TheClock().Read().Now(); }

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
        const std::int64_t next =
            c.baseVirtual.load(std::memory_order_relaxed) + static_cast<std::int64_t>(ms) * 1000000;
        c.Write([&] { c.baseVirtual.store(next, std::memory_order_relaxed); });
    }
    WakeWaitersAfterClockChange();
}

std::size_t ManualClockForTesting::TimedWaiters() const
{
    rt::SyncGuard lock(TheSync().mutex);
    return TimedWaitersLocked(TheSync());
}

bool ManualClockForTesting::WaitForTimedWaiters(std::size_t n, DWORD realTimeoutMs) const
{
    // The waiters of kernel objects do not report their deadlines: looked at every millisecond.
    SyncState& s = TheSync();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(realTimeoutMs);
    rt::SyncLock lock(s.mutex);
    for (;;) {
        if (TimedWaitersLocked(s) >= n) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        s.deadlinesChanged.wait_for(lock, std::chrono::milliseconds(1));
    }
}

bool ManualClockForTesting::AdvanceToNextDeadline()
{
    SyncState& s = TheSync();
    {
        rt::SyncGuard lock(s.mutex);
        const std::int64_t next = EarliestDeadlineLocked(s);
        if (next == rt::kNoDeadline) {
            return false;
        }
        ClockState& c = TheClock();
        std::lock_guard<std::mutex> clockLock(c.mutex);
        if (next > c.baseVirtual.load(std::memory_order_relaxed)) {
            c.Write([&] { c.baseVirtual.store(next, std::memory_order_relaxed); });
        }
        s.wake.notify_all();
    }
    rt::WaiterRegistry::Get().WakeEveryWaiter();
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

namespace {

// What the thread holding SyncMutex() asked to wake; carried out when it lets the lock go. Plain
// flags, so that they outlive the thread's other thread_local objects (whose ends may take the
// lock); the waiters to wake are kept by the thread's own waiter.
thread_local bool t_holdingSync = false;
thread_local bool t_pendingAll = false;
thread_local bool t_pendingWaiters = false;

void WakeAllNow()
{
    TheSync().wake.notify_all();
    WaiterRegistry::Get().WakeConditionWaiters();
}

}  // namespace

void SyncLockable::lock()
{
    m_mutex.lock();
    t_holdingSync = true;
}

bool SyncLockable::try_lock()
{
    if (!m_mutex.try_lock()) return false;
    t_holdingSync = true;
    return true;
}

void SyncLockable::unlock()
{
    t_holdingSync = false;
    const bool all = std::exchange(t_pendingAll, false);
    if (!std::exchange(t_pendingWaiters, false)) {
        m_mutex.unlock();
        if (all) WakeAllNow();
        return;
    }
    std::vector<std::shared_ptr<ObjectWaiter>>& pending = ObjectWaiter::OfThisThread().m_pendingWakes;
    std::vector<std::shared_ptr<ObjectWaiter>> waiters;
    waiters.swap(pending);
    m_mutex.unlock();
    for (const std::shared_ptr<ObjectWaiter>& waiter : waiters) waiter->Wake();
    if (all) WakeAllNow();
    // The storage goes back for the next time: no allocation per hand-over.
    waiters.clear();
    if (pending.empty()) pending.swap(waiters);
}

SyncLockable& SyncMutex() { return TheSync().mutex; }

void WakeAll()
{
    if (t_holdingSync) {
        t_pendingAll = true;
        return;
    }
    WakeAllNow();
}

void WakeAfterUnlock(ObjectWaiter& waiter)
{
    assert(t_holdingSync);
    ObjectWaiter::OfThisThread().m_pendingWakes.push_back(waiter.shared_from_this());
    t_pendingWaiters = true;
}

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

namespace {

// The real time to sleep for a deadline and a poll slice; negative for no limit, 0 when the
// deadline has passed.
std::int64_t RealSpanUntil(std::int64_t deadlineNs, std::chrono::milliseconds pollSlice, bool* passed)
{
    *passed = false;
    std::int64_t realSpan = -1;  // negative: no real-time limit
    if (deadlineNs != kNoDeadline) {
        const std::int64_t now = Clock::NowNs();
        if (now >= deadlineNs) {
            *passed = true;
            return 0;
        }
        realSpan = RealSpanFor(deadlineNs - now);
    }
    if (pollSlice.count() > 0) {
        const std::int64_t slice = std::chrono::duration_cast<std::chrono::nanoseconds>(pollSlice).count();
        realSpan = realSpan < 0 ? slice : std::min(realSpan, slice);
    }
    return realSpan;
}

// The threads' waiters. A thread key rather than a thread_local object: its destructor runs after
// those of the thread_local objects, whose own ends may still wait; a wait after it makes a new one.
pthread_key_t WaiterKey()
{
    static const pthread_key_t key = [] {
        pthread_key_t k{};
        const int error = pthread_key_create(&k, [](void* p) {
            auto* waiter = static_cast<std::shared_ptr<ObjectWaiter>*>(p);
            WaiterRegistry::Get().Remove(waiter->get());
            delete waiter;  // a wake-up still on its way keeps the waiter until it is done
        });
        if (error != 0) std::abort();
        return k;
    }();
    return key;
}

}  // namespace

bool SyncWait(SyncLock& lock, std::int64_t deadlineNs, std::chrono::milliseconds pollSlice)
{
    SyncState& s = TheSync();
    assert(lock.owns_lock() && lock.mutex() == &s.mutex);
    bool passed = false;
    const std::int64_t realSpan = RealSpanUntil(deadlineNs, pollSlice, &passed);
    if (passed) {
        return false;
    }
    std::multiset<std::int64_t>::iterator registered = s.deadlines.end();
    if (deadlineNs != kNoDeadline) {
        registered = s.deadlines.insert(deadlineNs);
        s.deadlinesChanged.notify_all();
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

ObjectWaiter& ObjectWaiter::OfThisThread()
{
    const pthread_key_t key = WaiterKey();
    if (void* existing = pthread_getspecific(key)) {
        return **static_cast<std::shared_ptr<ObjectWaiter>*>(existing);
    }
    auto* waiter = new std::shared_ptr<ObjectWaiter>(std::make_shared<ObjectWaiter>());
    WaiterRegistry::Get().Add(waiter->get());
    if (pthread_setspecific(key, waiter) != 0) std::abort();
    return **waiter;
}

void ObjectWaiter::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    // Notified after the lock is let go: the woken thread, when it runs at once on this core,
    // must not block on the lock at its first step. The caller's own lock keeps the waiter alive.
    m_wake.notify_one();
}

void ObjectWaiter::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_woken = false;
}

bool ObjectWaiter::Wait(std::int64_t deadlineNs, std::chrono::milliseconds pollSlice)
{
    // The deadline is published before the clock is read: a test clock that moves after the read
    // finds it and wakes the waiter (the registry wakes every waiter after a change).
    m_deadline.store(deadlineNs, std::memory_order_release);
    bool passed = false;
    const std::int64_t realSpan = RealSpanUntil(deadlineNs, pollSlice, &passed);
    if (!passed) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (realSpan < 0) {
            m_wake.wait(lock, [this] { return m_woken; });
        } else {
            m_wake.wait_for(lock, std::chrono::nanoseconds(realSpan), [this] { return m_woken; });
        }
    }
    m_deadline.store(kNoDeadline, std::memory_order_release);
    return !passed;
}

void WaitList::Link(WaitLink& link, ObjectWaiter& waiter)
{
    link.waiter = &waiter;
    link.prev = nullptr;
    link.next = m_first;
    if (m_first != nullptr) m_first->prev = &link;
    m_first = &link;
}

void WaitList::Unlink(WaitLink& link)
{
    if (link.prev != nullptr) {
        link.prev->next = link.next;
    } else {
        m_first = link.next;
    }
    if (link.next != nullptr) link.next->prev = link.prev;
    link.prev = link.next = nullptr;
    link.waiter = nullptr;
}

void WaitList::WakeAll(WakeList& wakes)
{
    for (WaitLink* link = m_first; link != nullptr; link = link->next) {
        wakes.Add(*link->waiter);
    }
}

WakeList::~WakeList()
{
    for (std::size_t i = 0; i < m_count; ++i) m_first[i]->Wake();
    for (const std::shared_ptr<ObjectWaiter>& waiter : m_more) waiter->Wake();
}

void WakeList::Add(ObjectWaiter& waiter)
{
    if (m_count < m_first.size()) {
        m_first[m_count++] = waiter.shared_from_this();
    } else {
        m_more.push_back(waiter.shared_from_this());
    }
}

ConditionWaiterScope::ConditionWaiterScope(ObjectWaiter& waiter) : m_waiter(waiter)
{
    WaiterRegistry& r = WaiterRegistry::Get();
    std::lock_guard<std::mutex> lock(r.conditionMutex);
    waiter.m_conditionPrev = nullptr;
    waiter.m_conditionNext = r.firstCondition;
    if (r.firstCondition != nullptr) r.firstCondition->m_conditionPrev = &waiter;
    r.firstCondition = &waiter;
}

ConditionWaiterScope::~ConditionWaiterScope()
{
    WaiterRegistry& r = WaiterRegistry::Get();
    std::lock_guard<std::mutex> lock(r.conditionMutex);
    ObjectWaiter& w = m_waiter;
    if (w.m_conditionPrev != nullptr) {
        w.m_conditionPrev->m_conditionNext = w.m_conditionNext;
    } else {
        r.firstCondition = w.m_conditionNext;
    }
    if (w.m_conditionNext != nullptr) w.m_conditionNext->m_conditionPrev = w.m_conditionPrev;
    w.m_conditionPrev = w.m_conditionNext = nullptr;
}

}  // namespace rt
}  // namespace wren
