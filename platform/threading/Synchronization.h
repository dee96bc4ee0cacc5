#pragma once
// Kernel objects and waits: events, mutexes (named ones are shared with the other processes of
// the same user), semaphores, WaitForSingleObject / WaitForMultipleObjects, Sleep, CloseHandle.
//
// Any thread. Every wait reads the platform clock (platform/threading/Clock.h).
// Waits do not process messages; see MsgWaitForMultipleObjects and wren::WaitWithMessageLoop
// (platform/windows/) and CoWaitForMultipleHandles (platform/apartment/).
//
// Named mutexes across processes: a mutex name (at most MAX_PATH characters, any characters; the
// name is encoded into a file name and cannot leave the folder) is backed by two files in the
// private folder "$XDG_RUNTIME_DIR/wren-mutexes" (or "/tmp/wren-<uid>/mutexes" without it; the
// folder must belong to the user and be closed to others):
//  - "<name>.mutex": every process that holds a handle of the mutex keeps a shared flock on it;
//    a process that can take it exclusively knows that no other process has the mutex open.
//  - "<name>.owner": the owning process holds an exclusive flock; its one byte is '1' while owned
//    and '0' after a proper release, so the next owner sees a mutex abandoned by a process that
//    ended while owning it (WAIT_ABANDONED).
// Creating, opening and the final close serialise on the folder's ".guard" file; the last close
// removes both files. Within one process the name maps to one object. Waits on a named mutex poll
// for a release by another process every few milliseconds. Names of events and semaphores are
// known in this process only.

#include "platform/threading/SystemErrors.h"

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

constexpr DWORD WAIT_OBJECT_0 = 0x00000000;
constexpr DWORD WAIT_ABANDONED = 0x00000080;
constexpr DWORD WAIT_ABANDONED_0 = 0x00000080;
constexpr DWORD WAIT_IO_COMPLETION = 0x000000C0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Access rights (accepted and not enforced).
constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;
constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
constexpr DWORD SEMAPHORE_MODIFY_STATE = 0x0002;
constexpr DWORD SEMAPHORE_ALL_ACCESS = 0x001F0003;
constexpr DWORD DUPLICATE_CLOSE_SOURCE = 0x00000001;
constexpr DWORD DUPLICATE_SAME_ACCESS = 0x00000002;

// Handles.
BOOL CloseHandle(HANDLE hObject);
BOOL DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                     HANDLE* lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions);

// Events. An auto-reset event releases exactly one waiter per SetEvent.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName);
HANDLE OpenEventW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// Mutexes. A mutex whose owning thread ends is abandoned: the next wait gets WAIT_ABANDONED_0 + n
// and owns it.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCWSTR lpName);
HANDLE OpenMutexW(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCWSTR lpName);
BOOL ReleaseMutex(HANDLE hMutex);

// Semaphores.
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                        LPCWSTR lpName);
BOOL ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LONG* lpPreviousCount);

// Waits. WAIT_FAILED with ERROR_INVALID_HANDLE for a closed or unknown handle, with
// ERROR_INVALID_PARAMETER for a bad count or the same object twice in a wait for all.
DWORD WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

// Suspends the thread on the platform clock; Sleep(0) yields.
void Sleep(DWORD dwMilliseconds);

inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES a, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return CreateEventW(a, manualReset, initialState, name);
}
inline HANDLE OpenEvent(DWORD access, BOOL inherit, LPCWSTR name) { return OpenEventW(access, inherit, name); }
inline HANDLE CreateMutex(LPSECURITY_ATTRIBUTES a, BOOL initialOwner, LPCWSTR name)
{
    return CreateMutexW(a, initialOwner, name);
}
inline HANDLE OpenMutex(DWORD access, BOOL inherit, LPCWSTR name) { return OpenMutexW(access, inherit, name); }
inline HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES a, LONG initial, LONG maximum, LPCWSTR name)
{
    return CreateSemaphoreW(a, initial, maximum, name);
}

namespace wren {

// The wait of WaitForMultipleObjects with one more condition, checked under the platform's
// synchronisation lock: the message waits build on it. Ready() true ends the wait with
// WAIT_OBJECT_0 + nCount, also in a wait for all objects; NextDeadlineNs() gives an earlier
// clock deadline at which to check again (window timers), or INT64_MAX.
class WaitCondition {
public:
    virtual bool Ready() = 0;
    virtual std::int64_t NextDeadlineNs() = 0;

protected:
    ~WaitCondition() = default;
};
DWORD WaitForObjects(DWORD nCount, const HANDLE* lpHandles, bool waitAll, DWORD dwMilliseconds, WaitCondition* extra);

}  // namespace wren
