#pragma once
// Tick counts and the high-resolution performance counter, read from the platform clock
// (platform/threading/Clock.h), which follows CLOCK_MONOTONIC unless a test has taken it over.
// Any thread.

#include "platform/com/WinTypes.h"

// Milliseconds of the monotonic clock; GetTickCount wraps after 49.7 days as on Windows.
DWORD GetTickCount();
ULONGLONG GetTickCount64();
// Nanosecond ticks: the frequency is 1 000 000 000 per second. Always succeed for a valid pointer.
BOOL QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
