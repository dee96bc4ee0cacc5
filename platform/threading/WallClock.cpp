/*
 * Tells the time of day by adding the time elapsed on the platform clock to a stored base. The
 * base is read from CLOCK_REALTIME on first use and kept, so later changes to the system time are
 * not followed. WallClockForTesting replaces the base and the local offset until it is destroyed.
 * Conversions to and from SYSTEMTIME use plain day arithmetic, and one mutex guards the shared
 * state.
 */
#include "platform/threading/WallClock.h"

#include "platform/threading/Clock.h"

#include <ctime>
#include <mutex>

namespace wren {
namespace {

struct WallState {
    std::mutex mutex;
    bool started = false;
    bool testing = false;
    // The Unix time and the platform clock reading that belong to the same moment; they are set
    // together.
    std::int64_t baseUnixMs = 0;
    std::int64_t baseClockNs = 0;
    int offsetMinutes = 0;
};

WallState& State()
{
    // Never deleted, so the clock can still be read while static objects are being destroyed.
    static auto* state = new WallState;
    return *state;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Day of the March-based year. For 1 January 1970 it is 306, with era 4 and yoe 369, so doe is
    // 135080 and the result is 584388 + 135080 - 719468 = 0.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The caller holds s.mutex, as the first call writes the base.
std::int64_t NowUnixMsLocked(WallState& s, int* offsetMinutes, bool* testing)
{
    if (!s.started) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        s.baseUnixMs = static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
        s.baseClockNs = Clock::NowNs();
        s.started = true;
    }
    *offsetMinutes = s.offsetMinutes;
    *testing = s.testing;
    return s.baseUnixMs + (Clock::NowNs() - s.baseClockNs) / 1000000;
}

}  // namespace

std::int64_t NowUnixMsForWallClock(int* offsetMinutes, bool* testing)
{
    WallState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return NowUnixMsLocked(s, offsetMinutes, testing);
}

std::int64_t NowUnixMsAndLocalOffset(std::int64_t* localOffsetMs)
{
    int offset = 0;
    bool testing = false;
    const std::int64_t utc = NowUnixMsForWallClock(&offset, &testing);
    // A test's offset replaces the machine's zone, so results do not depend on where the test
    // runs: 120 minutes gives 7200000 ms.
    if (testing) {
        *localOffsetMs = static_cast<std::int64_t>(offset) * 60000;
        return utc;
    }
    // The machine's time zone.
    const std::time_t seconds = static_cast<std::time_t>(utc >= 0 ? utc / 1000 : (utc - 999) / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    *localOffsetMs = static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
    return utc;
}

// Leaves *ms untouched when a field is out of range. wDayOfWeek is not read.
bool SystemTimeToUnixMs(const SYSTEMTIME& t, std::int64_t* ms)
{
    if (t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 || t.wHour > 23 || t.wMinute > 59 ||
        t.wSecond > 59 || t.wMilliseconds > 999) {
        return false;
    }
    const std::int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay);
    *ms = ((days * 24 + t.wHour) * 60 + t.wMinute) * 60000 + t.wSecond * 1000 + t.wMilliseconds;
    return true;
}

SYSTEMTIME UnixMsToSystemTime(std::int64_t ms)
{
    // Rounds down for times before 1970, keeping rest non-negative: -1 ms is day -1 with rest
    // 86399999, which is 23:59:59.999.
    std::int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
    std::int64_t rest = ms - days * 86400000;
    SYSTEMTIME t{};
    t.wMilliseconds = static_cast<WORD>(rest % 1000);
    rest /= 1000;
    t.wSecond = static_cast<WORD>(rest % 60);
    rest /= 60;
    t.wMinute = static_cast<WORD>(rest % 60);
    t.wHour = static_cast<WORD>(rest / 60);
    // Adding 11 keeps the sum positive for negative days; day 0 gives 4, Thursday, and day -1
    // gives 3.
    t.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    // Takes out the leap days before dividing by 365. For 1 January 1970, doe 135080 gives (135080
    // - 92 + 3) / 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March as 0; doy 306 gives 10, which is January, and d is 1.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    t.wYear = static_cast<WORD>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0));
    t.wMonth = static_cast<WORD>(m);
    t.wDay = static_cast<WORD>(d);
    return t;
}

WallClockForTesting::WallClockForTesting(const SYSTEMTIME& utc, int utcOffsetMinutes) { Set(utc, utcOffsetMinutes); }

WallClockForTesting::~WallClockForTesting()
{
    WallState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The next reading takes a new base from CLOCK_REALTIME.
    s.started = false;
    s.testing = false;
    s.offsetMinutes = 0;
}

void WallClockForTesting::Set(const SYSTEMTIME& utc, int utcOffsetMinutes)
{
    std::int64_t ms = 0;
    if (!SystemTimeToUnixMs(utc, &ms)) {
        // An invalid time keeps the state as it was.
        return;
    }
    WallState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.started = true;
    s.testing = true;
    s.baseUnixMs = ms;
    // Time goes on from utc as the platform clock advances; it is not frozen.
    s.baseClockNs = Clock::NowNs();
    s.offsetMinutes = utcOffsetMinutes;
}

}  // namespace wren

void GetSystemTime(SYSTEMTIME* lpSystemTime)
{
    if (lpSystemTime == nullptr) {
        return;
    }
    int offset = 0;
    bool testing = false;
    *lpSystemTime = wren::UnixMsToSystemTime(wren::NowUnixMsForWallClock(&offset, &testing));
}

void GetLocalTime(SYSTEMTIME* lpSystemTime)
{
    if (lpSystemTime == nullptr) {
        return;
    }
    // The shift is added first and the sum split as if it were UTC, so a change of date or year
    // carries over.
    std::int64_t shift = 0;
    const std::int64_t utc = wren::NowUnixMsAndLocalOffset(&shift);
    *lpSystemTime = wren::UnixMsToSystemTime(utc + shift);
}
