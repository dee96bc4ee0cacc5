#include "platform/threading/Synchronization.h"

#include "platform/threading/Clock.h"
#include "platform/threading/KernelObject.h"
#include "platform/threading/Process.h"
#include "platform/threading/SyncCore.h"
#include "platform/threading/ThreadState.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace wren::rt {
namespace {

class EventObject final : public KernelObject {
public:
    EventObject(bool manualReset, bool signalled)
        : KernelObject(ObjectKind::Event), m_manualReset(manualReset), m_signalled(signalled)
    {}
    bool CanAcquire(DWORD) override { return m_signalled; }
    bool Acquire(DWORD) override
    {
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
        --m_count;
        return false;
    }
    // False when the count would pass the maximum.
    bool Release(LONG count, LONG* previous)
    {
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
    std::lock_guard<std::mutex> lock(SyncMutex());
    event->Set(signalled);
    if (signalled) {
        WakeAll();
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
    std::lock_guard<std::mutex> lock(SyncMutex());
    if (!semaphore->Release(lReleaseCount, lpPreviousCount)) {
        SetLastError(lReleaseCount <= 0 ? ERROR_INVALID_PARAMETER : ERROR_TOO_MANY_POSTS);
        return FALSE;
    }
    WakeAll();
    return TRUE;
}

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
        if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        poll = poll || object->NeedsPolling();
        objects.push_back(std::move(object));
    }
    const DWORD self = CurrentThreadId();
    const std::int64_t deadline = DeadlineAfterMs(dwMilliseconds);
    const auto slice = poll ? kNamedPollSlice : std::chrono::milliseconds(0);

    std::unique_lock<std::mutex> lock(SyncMutex());
    for (;;) {
        if (waitAll && nCount > 0) {
            DWORD ready = 0;
            while (ready < nCount && objects[ready]->CanAcquire(self)) {
                ++ready;
            }
            if (ready == nCount) {
                DWORD abandoned = nCount;
                for (DWORD i = 0; i < nCount; ++i) {
                    if (objects[i]->Acquire(self) && abandoned == nCount) {
                        abandoned = i;
                    }
                }
                return abandoned < nCount ? WAIT_ABANDONED_0 + abandoned : WAIT_OBJECT_0;
            }
            for (DWORD i = 0; i < ready; ++i) {
                objects[i]->CancelProbe();
            }
            if (extra != nullptr && extra->Ready()) {
                return WAIT_OBJECT_0 + nCount;
            }
        } else {
            for (DWORD i = 0; i < nCount; ++i) {
                if (objects[i]->CanAcquire(self)) {
                    return (objects[i]->Acquire(self) ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                }
            }
            if (extra != nullptr && extra->Ready()) {
                return WAIT_OBJECT_0 + nCount;
            }
        }
        std::int64_t wake = deadline;
        if (extra != nullptr) {
            wake = std::min(wake, extra->NextDeadlineNs());
        }
        if (!SyncWait(lock, wake, slice)) {
            if (wren::Clock::NowNs() >= deadline) {
                return WAIT_TIMEOUT;
            }
            // An extra deadline passed without making the condition ready: do not spin on it.
            SyncWait(lock, deadline, std::chrono::milliseconds(1));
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
    const std::int64_t deadline = DeadlineAfterMs(dwMilliseconds);
    std::unique_lock<std::mutex> lock(SyncMutex());
    while (SyncWait(lock, deadline)) {
    }
}
