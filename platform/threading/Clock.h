#pragma once
// The platform's time source. Every wait, Sleep, tick count, performance counter reading and
// window timer of the platform reads this clock, which normally follows CLOCK_MONOTONIC.
//
// How long waits are tested: callers wait real milliseconds (their time-outs may be constants
// or settable members, as suits them); a test changes the clock instead of the callers.
//  - ManualClockForTesting stops the clock: time moves only when the test advances it, and every
//    wait whose deadline is passed then ends (a 9 s stop protocol takes no real time at all).
//  - FastClockForTesting lets the clock run N times as fast as real time, for tests that cannot
//    step the clock themselves (several threads with polls and slices).
// Waits that are not timed (INFINITE, a message arriving, an event set) behave alike in all modes.
// std::this_thread::sleep_for and the C library clocks are not affected.
//
// Any thread. Only one test clock may be active at a time.

#include "platform/com/WinTypes.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace wren {

class Clock {
public:
    // Nanoseconds on the platform's monotonic clock (never goes back, also across mode changes).
    static std::int64_t NowNs();
    static std::uint64_t NowMs() { return static_cast<std::uint64_t>(NowNs() / 1000000); }
    static std::chrono::nanoseconds Now() { return std::chrono::nanoseconds(NowNs()); }
};

// Stops the platform clock for the life of the object, then lets it run again from where it stood.
class ManualClockForTesting {
public:
    ManualClockForTesting();
    ~ManualClockForTesting();
    ManualClockForTesting(const ManualClockForTesting&) = delete;
    ManualClockForTesting& operator=(const ManualClockForTesting&) = delete;

    // Moves the clock on; waits whose deadline has passed end.
    void Advance(DWORD ms);
    // Number of threads blocked in a wait with a deadline (Sleep, a finite time-out, a message
    // wait with a window timer pending).
    std::size_t TimedWaiters() const;
    // Blocks, in real time for at most realTimeoutMs, until at least n threads wait with a deadline.
    bool WaitForTimedWaiters(std::size_t n, DWORD realTimeoutMs = 10000) const;
    // Moves the clock to the earliest deadline that a thread waits for; false when none waits.
    bool AdvanceToNextDeadline();
};

// Lets the platform clock run `speed` times as fast as real time for the life of the object.
class FastClockForTesting {
public:
    explicit FastClockForTesting(double speed);
    ~FastClockForTesting();
    FastClockForTesting(const FastClockForTesting&) = delete;
    FastClockForTesting& operator=(const FastClockForTesting&) = delete;
};

// WREN_CLOCK_SPEED=N runs a process's clock N times as fast, so that a test run against the
// simulated device waits out the device's pauses and the DTM's retry pauses and limits in a
// fraction of the time. Read by the program (wren-frame) or the test fixture that honours it.
inline constexpr char kClockSpeedVariable[] = "WREN_CLOCK_SPEED";
inline constexpr double kMaxClockSpeed = 100.0;

struct ClockSpeedRequest {
    double speed = 1.0;  // 1: the variable is not set, the clock keeps real time
    std::string error;   // not empty: the variable holds no number above 1 and at most kMaxClockSpeed
};

// What WREN_CLOCK_SPEED asks for; the value given is read, never acted on.
ClockSpeedRequest ClockSpeedFromEnvironment();

}  // namespace wren
