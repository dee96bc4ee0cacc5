#pragma once
// CHiPerfTimer: measures an interval on the high-resolution performance counter (the platform
// clock) against a time-out in milliseconds. One thread.

namespace DtmLib {

class CHiPerfTimer {
public:
    CHiPerfTimer();
    virtual ~CHiPerfTimer() = default;

    // Starts the interval now, with the given limit.
    void Start(long timeoutMs);
    // True once at least the time-out has passed since Start.
    bool IsExpired();

private:
    long long m_start = 0;
    long long m_last = 0;
    long m_timeoutMs = 0;
    double m_ticksPerMs = 1.0;
};

}  // namespace DtmLib
