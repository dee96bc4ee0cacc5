#pragma once
// MeasurementDateConverter: converts between the record times of the device's measurement store
// (Unix seconds, UTC, signed 32 bits) and the date fields the measurement history shows and
// enters (years since 2000, month, day, hour, minute). It uses its own month table and the rule
// that every fourth year from 2000 is a leap year (exact for 2000 to 2099); conversions work to
// the minute.
//
//   MeasurementDateConverter date;
//   date.seconds = 1275725040;
//   date.FromSeconds();          // year 10, month 6, day 5, 08:04
//   date.ToSeconds();            // seconds == 1275725040 again
//
// ToSeconds validates nothing (a day beyond its month runs into the next one, years after 2038
// wrap); the pages that take dates check them first against the limits below, which keep every
// accepted date between 2000-01-01 00:00 and 2038-01-19 03:14 (the last minute a signed 32-bit
// Unix time reaches).

#include <cstdint>

class MeasurementDateConverter {
public:
    static constexpr std::int32_t kBase = 946684800;  // 2000-01-01 00:00:00 UTC
    static constexpr std::int32_t kSecondsPerDay = 86400;

    // The latest date a record time can hold: 2038-01-19 03:14 (years since 2000).
    static constexpr int kLatestYear = 38;
    static constexpr int kLatestMonth = 1;
    static constexpr int kLatestDay = 19;
    static constexpr int kLatestHour = 3;
    static constexpr int kLatestMinute = 14;

    // Reads year, month, day, hour and minute; sets elapsed and seconds.
    void ToSeconds();
    // Reads seconds; sets year, month, day, hour and minute. A time before 2000 (negative as a
    // signed 32-bit number included) gives 2000-01-01 00:00.
    void FromSeconds();

    // The days of the month (1 to 12) in the year (since 2000); 0 for a month outside 1 to 12.
    static int DaysInMonth(int year, int month);
    // The largest value each field may take after the fields before it, so that the date exists
    // and does not pass the latest date.
    static int MaxYear() { return kLatestYear; }
    static int MaxMonth(int year);
    static int MaxDay(int year, int month);
    static int MaxHour(int year, int month, int day);
    static int MaxMinute(int year, int month, int day, int hour);

    std::int32_t year = 0;
    std::int32_t elapsed = 0;
    std::int32_t leapDays = 0;
    std::int32_t leapExtra = 0;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t counter = 0;
    std::int32_t seconds = 0;
    std::int32_t base = kBase;
    std::int8_t monthLengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
};
