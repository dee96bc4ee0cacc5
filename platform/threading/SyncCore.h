#pragma once
// Internal to the platform: the one lock and condition under which message queues and
// apartments change state, the threads' own waiters, and the timed wait on the platform clock.
//
// Message queues and apartments change state under SyncMutex(), followed by WakeAll(). Kernel
// objects (events, semaphores, mutexes, threads) change state under their own lock and wake only
// the threads linked into their list of waiters (WaitLink, ObjectWaiter), so that a thread waiting
// for its own objects neither takes the one lock nor is woken by the rest of the process. Waiters
// re-check their condition after every wake-up. No code runs user callbacks (window procedures,
// COM calls, object releases) while holding a lock.

#include "platform/com/WinTypes.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace wren::rt {

class ObjectWaiter;

// The one lock of message queues and apartments. Wake-ups asked for by the thread holding it
// (WakeAll, WakeAfterUnlock) are carried out when it lets the lock go: a woken thread that runs
// at once on the same core would otherwise block on the lock at its first step, and every hand-over
// would cost two more switches.
class SyncLockable {
public:
    void lock();
    bool try_lock();
    void unlock();

private:
    std::mutex m_mutex;
};

SyncLockable& SyncMutex();
using SyncLock = std::unique_lock<SyncLockable>;
using SyncGuard = std::lock_guard<SyncLockable>;

// Wakes every thread waiting in SyncWait, and the object waiters that also wait for a condition
// under SyncMutex() (ConditionWaiterScope); the caller may or may not hold the lock (when it
// does, the wake-up follows its unlock).
void WakeAll();
// Wakes one waiter; the caller holds SyncMutex(), and the wake-up follows its unlock.
void WakeAfterUnlock(ObjectWaiter& waiter);

// The wait of one thread for kernel objects, a sent item's reply or the clock (Sleep): what it
// waits for wakes it through its own condition (kernel objects link it into their lists). One
// per thread (it lives as long as the thread); a thread waits for one thing at a time.
class ObjectWaiter : public std::enable_shared_from_this<ObjectWaiter> {
public:
    // The calling thread's waiter.
    static ObjectWaiter& OfThisThread();

    // Marks the waiter woken and wakes its thread. Any thread; the caller may hold object locks.
    void Wake();
    // Forgets earlier wake-ups: called before the waiter looks at what it waits for, so that a
    // change after the look wakes the next Wait.
    void Reset();
    // Sleeps until woken since the last Reset, the clock deadline passes or, when pollSlice is
    // positive, at most that long in real time. False without sleeping when the deadline has
    // passed. Takes no lock of the process while the clock runs in real time.
    bool Wait(std::int64_t deadlineNs, std::chrono::milliseconds pollSlice = std::chrono::milliseconds(0));

    ObjectWaiter() = default;
    ObjectWaiter(const ObjectWaiter&) = delete;
    ObjectWaiter& operator=(const ObjectWaiter&) = delete;

private:
    friend struct WaiterRegistry;
    friend class ConditionWaiterScope;
    friend class SyncLockable;
    friend void WakeAfterUnlock(ObjectWaiter& waiter);
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_woken = false;                             // under m_mutex
    std::atomic<std::int64_t> m_deadline{INT64_MAX};  // while in Wait with a deadline, for the test clocks
    ObjectWaiter* m_prev = nullptr;                   // in the registry of all waiters
    ObjectWaiter* m_next = nullptr;
    ObjectWaiter* m_conditionPrev = nullptr;  // in the list of ConditionWaiterScope
    ObjectWaiter* m_conditionNext = nullptr;
    // Waiters this thread wakes once it lets SyncMutex() go (WakeAfterUnlock).
    std::vector<std::shared_ptr<ObjectWaiter>> m_pendingWakes;
};

// A waiter's place in the list of one kernel object (nothing is allocated under the object's lock).
struct WaitLink {
    ObjectWaiter* waiter = nullptr;
    WaitLink* prev = nullptr;
    WaitLink* next = nullptr;
};

// Waiters to wake once the caller has let go of its locks: declared before the lock it follows,
// it wakes them when it goes out of scope. It keeps each waiter alive meanwhile.
class WakeList {
public:
    WakeList() = default;
    ~WakeList();
    WakeList(const WakeList&) = delete;
    WakeList& operator=(const WakeList&) = delete;
    void Add(ObjectWaiter& waiter);

private:
    std::array<std::shared_ptr<ObjectWaiter>, 4> m_first;  // most wakes have one waiter: no allocation
    std::size_t m_count = 0;
    std::vector<std::shared_ptr<ObjectWaiter>> m_more;
};

// The waiters of one kernel object; guarded by the object's lock.
class WaitList {
public:
    void Link(WaitLink& link, ObjectWaiter& waiter);
    void Unlink(WaitLink& link);
    // Every linked waiter, to be woken after the object's lock is let go.
    void WakeAll(WakeList& wakes);

private:
    WaitLink* m_first = nullptr;
};

// For the life of the scope WakeAll() also wakes the calling thread's waiter: for a wait for
// objects and a condition under SyncMutex() at once.
class ConditionWaiterScope {
public:
    explicit ConditionWaiterScope(ObjectWaiter& waiter);
    ~ConditionWaiterScope();
    ConditionWaiterScope(const ConditionWaiterScope&) = delete;
    ConditionWaiterScope& operator=(const ConditionWaiterScope&) = delete;

private:
    ObjectWaiter& m_waiter;
};

constexpr std::int64_t kNoDeadline = INT64_MAX;
// The clock deadline `ms` from now; INFINITE gives kNoDeadline.
std::int64_t DeadlineAfterMs(DWORD ms);
// Milliseconds from now until the deadline, rounded up; 0 once passed, INFINITE for none.
DWORD MsUntil(std::int64_t deadlineNs);

// Waits until woken, the clock deadline passes or, when pollSlice is positive, at most that
// long in real time. Returns false without waiting when the deadline has already passed.
// The caller holds `lock` on SyncMutex().
bool SyncWait(SyncLock& lock, std::int64_t deadlineNs,
              std::chrono::milliseconds pollSlice = std::chrono::milliseconds(0));

}  // namespace wren::rt
