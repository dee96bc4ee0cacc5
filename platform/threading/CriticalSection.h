#pragma once
// Critical sections: re-entrant locks of one process, with the Windows functions and the ATL
// wrappers. Any thread; a critical section is left by the thread that entered it.

#include "platform/com/WinTypes.h"

#include <pthread.h>

struct CRITICAL_SECTION {
    pthread_mutex_t Mutex;
    DWORD OwningThread;   // for diagnostics; 0 when free
    LONG RecursionCount;  // for diagnostics
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// ATL's critical section classes: Init/Term explicitly, or automatically in the Auto form.
class CComCriticalSection {
public:
    CComCriticalSection() = default;
    CComCriticalSection(const CComCriticalSection&) = delete;
    CComCriticalSection& operator=(const CComCriticalSection&) = delete;
    HRESULT Init()
    {
        InitializeCriticalSection(&m_sec);
        return 0;
    }
    HRESULT Term()
    {
        DeleteCriticalSection(&m_sec);
        return 0;
    }
    HRESULT Lock()
    {
        EnterCriticalSection(&m_sec);
        return 0;
    }
    HRESULT Unlock()
    {
        LeaveCriticalSection(&m_sec);
        return 0;
    }

    CRITICAL_SECTION m_sec{};
};

class CComAutoCriticalSection : public CComCriticalSection {
public:
    CComAutoCriticalSection() { Init(); }
    ~CComAutoCriticalSection() { Term(); }
};

// Holds a critical section from construction (or Lock) to destruction (or Unlock).
template <class TLock>
class CComCritSecLock {
public:
    explicit CComCritSecLock(TLock& cs, bool initialLock = true) : m_cs(cs)
    {
        if (initialLock) Lock();
    }
    ~CComCritSecLock()
    {
        if (m_locked) Unlock();
    }
    CComCritSecLock(const CComCritSecLock&) = delete;
    CComCritSecLock& operator=(const CComCritSecLock&) = delete;
    HRESULT Lock()
    {
        m_cs.Lock();
        m_locked = true;
        return 0;
    }
    void Unlock()
    {
        m_cs.Unlock();
        m_locked = false;
    }

private:
    TLock& m_cs;
    bool m_locked = false;
};
