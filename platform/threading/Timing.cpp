/*
 * Serves tick counts and the performance counter from the platform clock.
 */
#include "platform/threading/Timing.h"

#include "platform/threading/Clock.h"

// The cast keeps the low 32 bits, so 4294967296 ms reads as 0.
DWORD GetTickCount() { return static_cast<DWORD>(wren::Clock::NowMs()); }

ULONGLONG GetTickCount64() { return wren::Clock::NowMs(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (lpPerformanceCount == nullptr) {
        return FALSE;
    }
    lpPerformanceCount->QuadPart = wren::Clock::NowNs();
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (lpFrequency == nullptr) {
        return FALSE;
    }
    lpFrequency->QuadPart = 1000000000;
    return TRUE;
}
