/*
 * Measures elapsed time by scaling performance counter ticks to milliseconds. The constructor
 * fixes the scale, Start takes the reference reading and IsExpired compares a fresh reading with
 * it, so Start must come before IsExpired.
 */
#include "DtmLib/worker/HiPerfTimer.h"

#include "platform/threading/Timing.h"

#include <cstdio>

namespace DtmLib {

namespace {

constexpr double kMsPerSecond = 1000.0;

}  // namespace

CHiPerfTimer::CHiPerfTimer()
{
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) {
        std::printf("Can not query the CPU frequency!\n");
        return;  // one tick per millisecond: the timer still ends
    }
    m_ticksPerMs = static_cast<double>(frequency.QuadPart) / kMsPerSecond;
}

void CHiPerfTimer::Start(long timeoutMs)
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    m_start = now.QuadPart;
    m_last = m_start;
    m_timeoutMs = timeoutMs;
}

bool CHiPerfTimer::IsExpired()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    m_last = now.QuadPart;
    // At 10,000 ticks per millisecond, 25,000 ticks are 2.5 ms, which has not reached a limit of
    // 3; a limit of 0 has expired at once.
    return static_cast<double>(m_last - m_start) / m_ticksPerMs >= static_cast<double>(m_timeoutMs);
}

}  // namespace DtmLib
