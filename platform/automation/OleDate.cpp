/*
 * Converts between automation dates, calendar days and Unix day numbers. SplitRounded is the gate
 * for incoming dates: it rounds to whole seconds and applies the range, and both OleDateToParts
 * and IsValidOleDate rely on it. OleDateFromParts runs its result through the same check, so a
 * date it produces can be taken apart again.
 */
#include "platform/automation/OleDate.h"

#include <cmath>

namespace wren {

namespace {

constexpr long long kMinDay = -657434;          // 1 January 100
constexpr long long kMaxDay = 2958465;          // 31 December 9999
constexpr long long kOleEpochFromUnix = 25569;  // days from 30 December 1899 to 1 January 1970
constexpr long long kSecondsPerDay = 86400;

bool IsLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Day number (toward zero) and seconds into the day, rounded; a time that rounds up to midnight
// moves to the next day.
bool SplitRounded(double date, long long* dayNumber, long long* seconds)
{
    // Outside this the cast below would overflow; well outside the range either way.
    if (!std::isfinite(date) || std::fabs(date) > 1e9) return false;
    // The cast drops the fraction toward zero, and the fraction's size is the time of day on
    // either side of zero: -1.25 gives day -1 and 0.25 * 86400 = 21600 seconds, 6:00 AM.
    long long days = static_cast<long long>(date);
    long long s = std::llround(std::fabs(date - static_cast<double>(days)) * kSecondsPerDay);
    if (s >= kSecondsPerDay) {
        s -= kSecondsPerDay;
        // Correct for negative dates too, because time runs forward within the day: just above -2
        // is the end of day -1, and the carry gives day 0.
        ++days;
    }
    if (days < kMinDay || days > kMaxDay) return false;
    *dayNumber = days;
    *seconds = s;
    return true;
}

}  // namespace

long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // Years are counted from March, so that the leap day falls at the end: January and February
    // belong to the year before.
    y -= m <= 2;
    // Subtracting 399 turns the truncating division into a floor for negative years: -1 gives era
    // -1, not 0.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yearOfEra = y - era * 400;
    const long long dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(long long z, long long* y, unsigned* m, unsigned* d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long dayOfEra = z - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Months count from March as 0, so 10 and 11 are January and February of the next calendar
    // year.
    const long long mp = (5 * dayOfYear + 2) / 153;
    *d = static_cast<unsigned>(dayOfYear - (153 * mp + 2) / 5 + 1);
    *m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    *y = yearOfEra + era * 400 + (*m <= 2);
}

unsigned DaysInMonth(long long y, unsigned m)
{
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A result of 0 lets OleDateFromParts reject a bad month through its day check alone.
    if (m < 1 || m > 12) return 0;
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool IsValidOleDate(double date)
{
    long long days = 0, seconds = 0;
    return SplitRounded(date, &days, &seconds);
}

bool OleDateToParts(double date, OleDateParts* parts)
{
    long long days = 0, seconds = 0;
    if (!SplitRounded(date, &days, &seconds)) return false;
    parts->dayNumber = days;
    CivilFromDays(days - kOleEpochFromUnix, &parts->year, &parts->month, &parts->day);
    parts->hour = static_cast<unsigned>(seconds / 3600);
    parts->minute = static_cast<unsigned>(seconds / 60 % 60);
    parts->second = static_cast<unsigned>(seconds % 60);
    return true;
}

bool OleDateFromParts(long long year, unsigned month, unsigned day, double timeOfDay, double* date)
{
    if (year < 100 || year > 9999 || day < 1 || day > DaysInMonth(year, month)) return false;
    // Written as a negation so that NaN, which fails both comparisons, is refused.
    if (!(timeOfDay >= 0 && timeOfDay < 1)) return false;
    const auto days = static_cast<double>(DaysFromCivil(year, month, day) + kOleEpochFromUnix);
    // Before day 0 the time is subtracted: day -1 at 6:00 AM is -1 - 0.25 = -1.25.
    const double joined = days >= 0 ? days + timeOfDay : days - timeOfDay;
    // 31 December 9999 just before midnight rounds up out of the range.
    if (!IsValidOleDate(joined)) return false;
    *date = joined;
    return true;
}

}  // namespace wren
