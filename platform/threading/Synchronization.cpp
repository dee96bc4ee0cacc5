/*
 * Win32-style events, semaphores, handle duplication, waits and Sleep, built on one lock per
 * object and one waiter per thread. Setting an event or releasing a semaphore changes the state
 * under the object's lock and then wakes every linked waiter; it hands the object to no particular
 * thread. The woken threads loop in WaitForObjects, which looks again and acquires under the same
 * lock, so the first to get there wins and the others go back to sleep. Both public wait functions
 * end up in that loop, while Sleep uses the thread's waiter without linking it to an object.
 */
#include "platform/threading/Synchronization.h"

#include "platform/threading/Clock.h"
#include "platform/threading/KernelObject.h"
#include "platform/threading/Process.h"
#include "platform/threading/SyncCore.h"
#include "platform/threading/ThreadState.h"

#include <algorithm>
#include <array>
#include <optional>
#include <thread>
#include <vector>

namespace wren::rt {
namespace {

// The state has no lock of its own: callers hold the object's lock, so that CanAcquire and the
// Acquire after it are one step. Acquire's result says whether the object was abandoned, which is
// false here because an event has no owner.
class EventObject final : public KernelObject {
public:
    EventObject(bool manualReset, bool signalled)
        : KernelObject(ObjectKind::Event), m_manualReset(manualReset), m_signalled(signalled)
    {}
    bool CanAcquire(DWORD) override { return m_signalled; }
    bool Acquire(DWORD) override
    {
        // A manual-reset event stays signalled until it is reset; an auto-reset one is used up by
        // the first wait that acquires it.
        if (!m_manualReset) {
            m_signalled = false;
        }
        return false;
    }
    void Set(bool signalled) { m_signalled = signalled; }

private:
    const bool m_manualReset;
    bool m_signalled;
};

class SemaphoreObject final : public KernelObject {
public:
    SemaphoreObject(LONG initial, LONG maximum)
        : KernelObject(ObjectKind::Semaphore), m_count(initial), m_maximum(maximum)
    {}
    bool CanAcquire(DWORD) override { return m_count > 0; }
    bool Acquire(DWORD) override
    {
        // Relies on CanAcquire having returned true under the same lock; without that the count
        // could drop below zero.
        --m_count;
        return false;
    }
    // False when the count would pass the maximum.
    bool Release(LONG count, LONG* previous)
    {
        // Compared by subtraction, as m_count + count could overflow. With a maximum of 5 and a
        // count of 3, releasing 2 is accepted and releasing 3 refused; a refusal leaves the count
        // and *previous untouched.
        if (count <= 0 || count > m_maximum - m_count) {
            return false;
        }
        if (previous) *previous = m_count;
        m_count += count;
        return true;
    }

private:
    LONG m_count;
    const LONG m_maximum;
};

constexpr auto kNamedPollSlice = std::chrono::milliseconds(5);

}  // namespace
}  // namespace wren::rt

using namespace wren::rt;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName)
{
    auto create = [&](DWORD*) -> ObjectPtr {
        return std::make_shared<EventObject>(bManualReset != FALSE, bInitialState != FALSE);
    };
    if (lpName == nullptr || *lpName == L'\0') {
        SetLastError(ERROR_SUCCESS);
        DWORD unused = 0;
        return NewHandle(create(&unused));
    }
    const NamedOpenResult r = OpenOrCreateNamed(lpName, ObjectKind::Event, create);
    // ERROR_ALREADY_EXISTS comes with a valid handle: it tells the caller that the name was
    // already in use, not that the call failed.
    SetLastError(r.handle == nullptr ? r.error : (r.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS));
    return r.handle;
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR lpName)
{
    if (lpName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ObjectPtr object = FindNamedObject(lpName);
    if (!object) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (object->Kind() != ObjectKind::Event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return NewHandle(std::move(object));
}

static BOOL SetEventState(HANDLE hEvent, bool signalled)
{
    auto event = ObjectFromHandleAs<EventObject>(hEvent, ObjectKind::Event);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    WakeList wakes;  // after the lock: the woken thread's first step takes it
    std::lock_guard<std::mutex> lock(event->Lock());
    event->Set(signalled);
    if (signalled) {
        // All are woken even for an auto-reset event: a single chosen waiter might be waiting for
        // all of several objects and be unable to take the signal. A reset wakes nobody, since it
        // cannot end a wait.
        event->Waiters().WakeAll(wakes);
    }
    return TRUE;
}

BOOL SetEvent(HANDLE hEvent) { return SetEventState(hEvent, true); }
BOOL ResetEvent(HANDLE hEvent) { return SetEventState(hEvent, false); }

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG lInitialCount, LONG lMaximumCount, LPCWSTR lpName)
{
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto create = [&](DWORD*) -> ObjectPtr { return std::make_shared<SemaphoreObject>(lInitialCount, lMaximumCount); };
    if (lpName == nullptr || *lpName == L'\0') {
        SetLastError(ERROR_SUCCESS);
        DWORD unused = 0;
        return NewHandle(create(&unused));
    }
    const NamedOpenResult r = OpenOrCreateNamed(lpName, ObjectKind::Semaphore, create);
    SetLastError(r.handle == nullptr ? r.error : (r.existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS));
    return r.handle;
}

BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LONG* lpPreviousCount)
{
    auto semaphore = ObjectFromHandleAs<SemaphoreObject>(hSemaphore, ObjectKind::Semaphore);
    if (!semaphore) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    WakeList wakes;
    std::lock_guard<std::mutex> lock(semaphore->Lock());
    if (!semaphore->Release(lReleaseCount, lpPreviousCount)) {
        // Release refuses for two reasons without saying which; the sign of the count tells them
        // apart.
        SetLastError(lReleaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    semaphore->Waiters().WakeAll(wakes);
    return TRUE;
}

// The new handle refers to the same object, not to a copy, so a wait for all that is given both
// handles is refused as a duplicate.
BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     HANDLE* lpTargetHandle, DWORD, BOOL, DWORD dwOptions)
{
    if (hSourceProcessHandle != GetCurrentProcess() || hTargetProcessHandle != GetCurrentProcess()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (lpTargetHandle == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ObjectPtr object = ObjectFromHandle(hSourceHandle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *lpTargetHandle = NewHandle(std::move(object));
    if (dwOptions & DUPLICATE_CLOSE_SOURCE) {
        CloseHandle(hSourceHandle);
    }
    return TRUE;
}

DWORD wren::WaitForObjects(DWORD nCount, const HANDLE* lpHandles, bool waitAll, DWORD dwMilliseconds,
                           WaitCondition* extra)
{
    // The upper limit also keeps the indexes within the links array below. No handles at all is
    // valid here: the wait is then for the extra condition or the timeout alone.
    if (nCount > MAXIMUM_WAIT_OBJECTS || (nCount > 0 && lpHandles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<ObjectPtr> objects;  // kept alive for the wait, released after the lock
    objects.reserve(nCount);
    bool poll = false;
    for (DWORD i = 0; i < nCount; ++i) {
        ObjectPtr object = ObjectFromHandle(lpHandles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // Objects are compared, not handles, as two handles may share one object. Waiting for all
        // would lock that object's mutex twice and block on itself; waiting for any locks one
        // object at a time and allows duplicates.
        if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        // One such object puts the whole wait on slices of 5 ms; otherwise the slice is 0 and sets
        // no limit.
        poll = poll || object->NeedsPolling();
        objects.push_back(std::move(object));
    }
    const DWORD self = CurrentThreadId();
    // Fixed once, so that wake-ups that lead to nothing do not lengthen the wait.
    const std::int64_t deadline = DeadlineAfterMs(dwMilliseconds);
    const auto slice = poll ? kNamedPollSlice : std::chrono::milliseconds(0);

    // The objects link the thread's waiter into their lists for the whole wait (WaitAny, WaitAll)
    // and wake it when their state changes; a wait with a further condition (a message queue) is
    // also woken by the process's other changes.
    ObjectWaiter& waiter = ObjectWaiter::OfThisThread();
    // The objects' lists point into this array on the stack, so every return after the first Link
    // must go through unlink.
    std::array<WaitLink, MAXIMUM_WAIT_OBJECTS> links{};
    DWORD linked = 0;  // objects [0, linked) hold the waiter in their lists
    std::optional<ConditionWaiterScope> condition;
    if (extra != nullptr) condition.emplace(waiter);
    const auto unlink = [&] {
        for (DWORD i = 0; i < linked; ++i) {
            std::lock_guard<std::mutex> objectLock(objects[i]->Lock());
            objects[i]->Waiters().Unlink(links[i]);
        }
        linked = 0;
    };
    // waitAll locks every object at once, in one order of all threads.
    std::vector<KernelObject*> lockOrder;
    if (waitAll) {
        for (const ObjectPtr& object : objects) lockOrder.push_back(object.get());
        // Sorted by address: two threads naming the same objects in opposite orders still lock
        // them in the same order and cannot deadlock.
        std::sort(lockOrder.begin(), lockOrder.end());
    }
    for (;;) {
        // Must come before the look at the objects: a change after the look then leaves the waiter
        // marked woken and Wait returns at once. Resetting later would lose that wake-up.
        waiter.Reset();
        if (waitAll && nCount > 0) {
            for (KernelObject* object : lockOrder) object->Lock().lock();
            DWORD ready = 0;
            while (ready < nCount && objects[ready]->CanAcquire(self)) {
                ++ready;
            }
            DWORD result = WAIT_TIMEOUT;
            if (ready == nCount) {
                DWORD abandoned = nCount;
                for (DWORD i = 0; i < nCount; ++i) {
                    // Acquire stands first in the condition so that it runs for every object, even
                    // after an abandoned one was found. The lowest abandoned index is reported: if
                    // 1 and 2 of three are abandoned, the result is WAIT_ABANDONED_0 + 1.
                    if (objects[i]->Acquire(self) && abandoned == nCount) {
                        abandoned = i;
                    }
                }
                result = abandoned < nCount ? WAIT_ABANDONED_0 + abandoned : WAIT_OBJECT_0;
            } else {
                // Objects before the first unavailable one answered CanAcquire with true but will
                // not be acquired, so their probes are withdrawn. Nothing is taken unless all can
                // be.
                for (DWORD i = 0; i < ready; ++i) {
                    objects[i]->CancelProbe();
                }
                // Links on the first pass only, and while the locks are still held, so no change
                // can slip in between the look and the link.
                for (; linked < nCount; ++linked) objects[linked]->Waiters().Link(links[linked], waiter);
            }
            for (auto it = lockOrder.rbegin(); it != lockOrder.rend(); ++it) (*it)->Lock().unlock();
            if (result != WAIT_TIMEOUT) {
                unlink();
                return result;
            }
        } else {
            for (DWORD i = 0; i < nCount; ++i) {
                std::unique_lock<std::mutex> objectLock(objects[i]->Lock());
                if (objects[i]->CanAcquire(self)) {
                    const DWORD result = (objects[i]->Acquire(self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                    // unlink locks this same mutex again, which would deadlock if it were still
                    // held.
                    objectLock.unlock();
                    unlink();
                    return result;
                }
                // True only on the first pass; later ones find linked equal to nCount, and a
                // second Link of the same entry would corrupt the list.
                if (i == linked) {
                    objects[i]->Waiters().Link(links[i], waiter);
                    ++linked;
                }
            }
        }
        std::int64_t wake = deadline;
        if (extra != nullptr) {
            SyncGuard lock(SyncMutex());
            // Looked at after the objects, so an available object wins over a ready condition. The
            // condition's result is one past the last object: WAIT_OBJECT_0 + 2 for two handles.
            // It ends a wait for all as well.
            if (extra->Ready()) {
                // Takes object locks while SyncMutex() is held, so nothing may take SyncMutex()
                // while holding an object's lock.
                unlink();
                return WAIT_OBJECT_0 + nCount;
            }
            wake = std::min(wake, extra->NextDeadlineNs());
        }
        // Reached only after a full look, so a timeout of 0 still acquires what is available. A
        // sleep that runs out returns true and leads to one more look before the timeout is
        // reported.
        if (!waiter.Wait(wake, slice)) {
            if (wren::Clock::NowNs() >= deadline) {
                unlink();
                return WAIT_TIMEOUT;
            }
            // An extra deadline passed without making the condition ready: do not spin on it.
            (void)waiter.Wait(deadline, std::chrono::milliseconds(1));
        }
    }
}

DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds)
{
    return wren::WaitForObjects(1, &hHandle, false, dwMilliseconds, nullptr);
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds)
{
    if (nCount == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    return wren::WaitForObjects(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds, nullptr);
}

void Sleep(DWORD dwMilliseconds)
{
    if (dwMilliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    // Nothing but the clock ends a sleep: no object or condition wakes it.
    const std::int64_t deadline = DeadlineAfterMs(dwMilliseconds);
    ObjectWaiter& waiter = ObjectWaiter::OfThisThread();
    // Wait also returns true when its real-time sleep ends, so only false, meaning the clock has
    // reached the deadline, ends the loop. With INFINITE there is no deadline and the loop does
    // not end.
    do {
        waiter.Reset();
    } while (waiter.Wait(deadline));
}
