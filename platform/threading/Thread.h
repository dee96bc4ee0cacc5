#pragma once
// Threads with handles and ids. A thread handle is signalled when the thread has ended; by then
// the thread's apartment has released its objects, its windows and message queue are gone and
// the mutexes it still owned are abandoned.
//
// Thread ids are never reused within a process. Any thread.

#include "platform/threading/Synchronization.h"

using LPTHREAD_START_ROUTINE = DWORD(WINAPI*)(LPVOID lpThreadParameter);

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STILL_ACTIVE = 259;
// Exit code of a thread whose start routine let a C++ exception escape.
constexpr DWORD WREN_THREAD_EXCEPTION_EXIT_CODE = 0xE06D7363;

// Starts a thread; null (with GetLastError) when the system refuses. CREATE_SUSPENDED holds it
// until ResumeThread. A stack size of 0 takes the default.
HANDLE CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize, LPTHREAD_START_ROUTINE lpStartAddress,
                    LPVOID lpParameter, DWORD dwCreationFlags, LPDWORD lpThreadId);
// Previous suspend count, or (DWORD)-1 on a bad handle.
DWORD ResumeThread(HANDLE hThread);
BOOL GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
DWORD GetThreadId(HANDLE hThread);
DWORD GetCurrentThreadId();
