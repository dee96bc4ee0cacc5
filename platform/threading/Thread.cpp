/*
 * Runs threads as waitable kernel objects on top of detached pthreads. CreateThread allocates the
 * id and the object, then hands the new thread its own reference; Main takes on the id, waits out
 * a suspended start, runs the start routine and the exit actions, and finally marks the object
 * ended. The other functions look the object up from its handle. The suspend count is guarded by
 * SyncMutex(), while the end flag and exit code are guarded by the object's own lock.
 */
#include "platform/threading/Thread.h"

#include "platform/threading/KernelObject.h"
#include "platform/threading/SyncCore.h"
#include "platform/threading/ThreadState.h"

#include <limits.h>
#include <pthread.h>
#include <algorithm>
#include <cstdio>
#include <exception>

namespace wren::rt {
namespace {

class ThreadObject final : public KernelObject {
public:
    ThreadObject(DWORD id, LPTHREAD_START_ROUTINE start, LPVOID parameter, bool suspended)
        : KernelObject(ObjectKind::Thread),
          m_id(id),
          m_start(start),
          m_parameter(parameter),
          m_suspendCount(suspended ? 1 : 0)
    {}

    // Acquiring changes nothing, so once the thread has ended every later wait succeeds too.
    bool CanAcquire(DWORD) override { return m_ended; }

    DWORD Id() const { return m_id; }

    // Under Lock().
    bool Ended() const { return m_ended; }
    DWORD ExitCode() const { return m_exitCode; }
    // Under SyncMutex().
    DWORD Resume()
    {
        // The count stops at 0: resuming a thread created suspended returns 1, and a second call
        // returns 0.
        const DWORD previous = m_suspendCount;
        if (m_suspendCount > 0) {
            --m_suspendCount;
        }
        return previous;
    }

    static void* Main(void* argument)
    {
        // The thread holds a reference to its own object until it has signalled it.
        std::shared_ptr<ThreadObject> self(std::move(*static_cast<std::shared_ptr<ThreadObject>*>(argument)));
        delete static_cast<std::shared_ptr<ThreadObject>*>(argument);
        // Must come before any code that asks for the current id, or the start routine could see a
        // different id from the one the creator received.
        AdoptThreadId(self->m_id);
        {
            SyncLock lock(SyncMutex());
            // Tests the count again after each wake, because a wake may be meant for something
            // else.
            while (self->m_suspendCount > 0) {
                SyncWait(lock, kNoDeadline);
            }
        }
        // Stays in place when an exception escapes the start routine.
        DWORD exitCode = WREN_THREAD_EXCEPTION_EXIT_CODE;
        try {
            exitCode = self->m_start(self->m_parameter);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "wren: thread %u ended by exception: %s\n", static_cast<unsigned>(self->m_id),
                         e.what());
        } catch (...) {
            std::fprintf(stderr, "wren: thread %u ended by an unknown exception\n", static_cast<unsigned>(self->m_id));
        }
        // Runs with no lock held, as the actions are arbitrary functions, and before m_ended is
        // set, so a waiter cannot get ahead of the cleanup.
        RunThreadExitActions();
        {
            // Declared before the lock, so it is destroyed after the lock has been released.
            WakeList wakes;
            std::lock_guard<std::mutex> lock(self->Lock());
            self->m_exitCode = exitCode;
            self->m_ended = true;
            self->Waiters().WakeAll(wakes);
        }
        return nullptr;
    }

private:
    const DWORD m_id;
    const LPTHREAD_START_ROUTINE m_start;
    const LPVOID m_parameter;
    DWORD m_suspendCount;
    bool m_ended = false;
    // Reads as STILL_ACTIVE until the end, so a start routine that returns 259 looks as if it were
    // still running.
    DWORD m_exitCode = STILL_ACTIVE;
};

}  // namespace
}  // namespace wren::rt

using namespace wren::rt;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId)
{
    if (lpStartAddress == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const DWORD id = AllocateThreadId();
    auto thread =
        std::make_shared<ThreadObject>(id, lpStartAddress, lpParameter, (dwCreationFlags & CREATE_SUSPENDED) != 0);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Nothing joins the thread; its end is observed through the object instead.
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (dwStackSize != 0) {
        // pthread_attr_setstacksize refuses sizes below PTHREAD_STACK_MIN, so smaller requests are
        // raised to it.
        pthread_attr_setstacksize(&attributes, std::max<SIZE_T>(dwStackSize, static_cast<SIZE_T>(PTHREAD_STACK_MIN)));
    }
    // On the heap because Main may read it after this call has returned; Main deletes it.
    auto* argument = new std::shared_ptr<ThreadObject>(thread);
    pthread_t native;
    const int error = pthread_create(&native, &attributes, &ThreadObject::Main, argument);
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        // Main never ran, so the reference is still owned here.
        delete argument;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (lpThreadId != nullptr) {
        *lpThreadId = id;
    }
    return NewHandle(std::move(thread));
}

DWORD ResumeThread(HANDLE hThread)
{
    auto thread = ObjectFromHandleAs<ThreadObject>(hThread, ObjectKind::Thread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    SyncGuard lock(SyncMutex());
    const DWORD previous = thread->Resume();
    // Lowering the count does not by itself wake the loop in Main.
    WakeAll();
    return previous;
}

BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode)
{
    auto thread = ObjectFromHandleAs<ThreadObject>(hThread, ObjectKind::Thread);
    if (!thread || lpExitCode == nullptr) {
        // A bad handle takes precedence over a null lpExitCode.
        SetLastError(thread ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(thread->Lock());
    *lpExitCode = thread->ExitCode();
    return TRUE;
}

DWORD GetThreadId(HANDLE hThread)
{
    auto thread = ObjectFromHandleAs<ThreadObject>(hThread, ObjectKind::Thread);
    if (!thread) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Needs no lock because the id is constant.
    return thread->Id();
}

DWORD GetCurrentThreadId() { return CurrentThreadId(); }
