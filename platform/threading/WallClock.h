#pragma once
// The wall clock behind GetSystemTime and GetLocalTime. It moves with the platform clock
// (Clock.h): it is the real time when the process first reads it plus the platform time since, so
// a test's manual clock moves it too. WallClockForTesting sets it to a chosen time and time zone
// offset for its life. Any thread.

#include "platform/com/WinTypes.h"

#include <cstdint>

void GetSystemTime(SYSTEMTIME* lpSystemTime);
void GetLocalTime(SYSTEMTIME* lpSystemTime);

namespace wren {

class WallClockForTesting {
public:
    // The clock reads `utc` now and moves on with the platform clock; local time is
    // utcOffsetMinutes ahead of it.
    explicit WallClockForTesting(const SYSTEMTIME& utc, int utcOffsetMinutes = 0);
    ~WallClockForTesting();
    WallClockForTesting(const WallClockForTesting&) = delete;
    WallClockForTesting& operator=(const WallClockForTesting&) = delete;

    void Set(const SYSTEMTIME& utc, int utcOffsetMinutes = 0);
};

// Milliseconds since 1970-01-01 UTC and back; SYSTEMTIME fields out of range give false.
bool SystemTimeToUnixMs(const SYSTEMTIME& time, std::int64_t* ms);
SYSTEMTIME UnixMsToSystemTime(std::int64_t ms);
// The wall clock now (UTC milliseconds since 1970), its local offset and whether a test set it.
std::int64_t NowUnixMsForWallClock(int* offsetMinutes, bool* testing);
// The wall clock now (UTC milliseconds since 1970) and, from the same reading, how far local time
// is ahead of it in milliseconds (the test's offset, or the machine's time zone then).
std::int64_t NowUnixMsAndLocalOffset(std::int64_t* localOffsetMs);

}  // namespace wren
