#include "device/methods/history/MeasurementDateConverter.h"

#include <algorithm>

namespace {

constexpr std::int32_t kLeapYearSeconds = 31622400;
constexpr std::int32_t kYearSeconds = 31536000;
constexpr std::int32_t kFourYearSeconds = kLeapYearSeconds + 3 * kYearSeconds;

// 32-bit arithmetic that wraps as the device's does, without signed overflow.
std::int32_t Wrap(std::uint32_t value) { return static_cast<std::int32_t>(value); }
std::uint32_t U(std::int32_t value) { return static_cast<std::uint32_t>(value); }

}  // namespace

void MeasurementDateConverter::ToSeconds()
{
    leapDays = year == 0 ? 0 : ((year - 1) >> 2) + 1;
    leapExtra = (year % 4 == 0 && month > 2) ? kSecondsPerDay : 0;
    elapsed = 0;
    for (counter = 0; counter < month && counter < 13; ++counter) elapsed += monthLengths[counter];
    const std::uint32_t days = U(year) * 365u + U(day) + U(leapDays) + U(elapsed);
    elapsed = Wrap((((days - 1u) * 24u + U(hour)) * 60u + U(minute)) * 60u + U(leapExtra));
    seconds = Wrap(U(elapsed) + U(base));
}

void MeasurementDateConverter::FromSeconds()
{
    // The seconds since the base; any time before it (the wrapped signed 32-bit values included)
    // counts as one second before, which every step below turns into 2000-01-01 00:00.
    const std::int64_t rest = std::int64_t{seconds} - base;
    seconds = rest < 0 ? -1 : static_cast<std::int32_t>(rest);

    // Whole years: a leap year every fourth year from 2000, so whole four-year cycles first.
    counter = 0;
    if (seconds >= 0) {
        const std::int32_t cycles = seconds / kFourYearSeconds;
        seconds -= cycles * kFourYearSeconds;
        counter = cycles * 4;
    }
    for (; counter < 100; ++counter) {
        const std::int32_t length = counter % 4 == 0 ? kLeapYearSeconds : kYearSeconds;
        if (seconds < length) break;
        seconds -= length;
    }
    year = counter;
    // Whole months of that year.
    for (counter = 1; counter <= 12; ++counter) {
        const std::int32_t days = (counter == 2 && year % 4 == 0) ? 29 : monthLengths[counter];
        const std::int32_t length = days * kSecondsPerDay;
        if (seconds < length) break;
        seconds -= length;
    }
    month = counter;
    // Whole days of that month (at most 31).
    counter = seconds < 0 ? 0 : std::min(seconds / kSecondsPerDay, std::int32_t{31});
    seconds -= counter * kSecondsPerDay;
    day = counter + 1;
    hour = seconds / 3600;
    minute = (seconds - hour * 3600) / 60;
    if (hour < 0 || hour > 24) hour = 0;
    if (minute < 0 || minute > 60) minute = 0;
}

int MeasurementDateConverter::DaysInMonth(int year, int month)
{
    static constexpr int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    return (month == 2 && year % 4 == 0) ? 29 : kDays[month];
}

int MeasurementDateConverter::MaxMonth(int year) { return year == kLatestYear ? kLatestMonth : 12; }

int MeasurementDateConverter::MaxDay(int year, int month)
{
    if (year == kLatestYear && month == kLatestMonth) return kLatestDay;
    return DaysInMonth(year, month);
}

int MeasurementDateConverter::MaxHour(int year, int month, int day)
{
    return (year == kLatestYear && month == kLatestMonth && day == kLatestDay) ? kLatestHour : 23;
}

int MeasurementDateConverter::MaxMinute(int year, int month, int day, int hour)
{
    return (year == kLatestYear && month == kLatestMonth && day == kLatestDay && hour == kLatestHour) ? kLatestMinute
                                                                                                      : 59;
}
