/*
 * Builds critical sections on a recursive pthread mutex and records the owner and the depth of
 * entry beside it. Entering and leaving change both fields only while the mutex is held. A section
 * must be initialized before use and left as often as it was entered before it is deleted.
 */
#include "platform/threading/CriticalSection.h"

#include "platform/threading/Thread.h"

#include <cassert>

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&lpCriticalSection->Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    lpCriticalSection->OwningThread = 0;
    lpCriticalSection->RecursionCount = 0;
}

// The spin count is ignored.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD)
{
    InitializeCriticalSection(lpCriticalSection);
    return TRUE;
}

void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    assert(lpCriticalSection->RecursionCount == 0 && "critical section deleted while entered");
    pthread_mutex_destroy(&lpCriticalSection->Mutex);
}

void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    pthread_mutex_lock(&lpCriticalSection->Mutex);
    lpCriticalSection->OwningThread = GetCurrentThreadId();
    ++lpCriticalSection->RecursionCount;
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    // Fails only while another thread is inside; the owner gets in again and raises the depth.
    if (pthread_mutex_trylock(&lpCriticalSection->Mutex) != 0) {
        return FALSE;
    }
    lpCriticalSection->OwningThread = GetCurrentThreadId();
    ++lpCriticalSection->RecursionCount;
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
    assert(lpCriticalSection->OwningThread == GetCurrentThreadId() && "critical section left by another thread");
    // The owner is cleared before the unlock, as afterwards another thread may already have stored
    // its own id. After two entries, the first leave takes the depth to 1 and keeps the owner.
    if (--lpCriticalSection->RecursionCount == 0) {
        lpCriticalSection->OwningThread = 0;
    }
    pthread_mutex_unlock(&lpCriticalSection->Mutex);
}
