// The measurement date converter: the round trip and the agreement with the calendar, the fixed
// points of the conversions, the times before 2000 and the limits the date pages take.
#include "device/methods/history/MeasurementDateConverter.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace date_converter_test {

// The Unix days of a civil date (proleptic Gregorian calendar, any year).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t UnixTime(int year, int month, int day, int hour, int minute)
{
    return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
           minute * 60;
}

struct Fields {
    int year, month, day, hour, minute;
};

MeasurementDateConverter From(std::int32_t seconds)
{
    MeasurementDateConverter date;
    date.seconds = seconds;
    date.FromSeconds();
    return date;
}

std::int32_t To(Fields fields)
{
    MeasurementDateConverter date;
    date.year = fields.year;
    date.month = fields.month;
    date.day = fields.day;
    date.hour = fields.hour;
    date.minute = fields.minute;
    date.ToSeconds();
    return date.seconds;
}

// One minute: ToSeconds agrees with the calendar and FromSeconds gives the fields back.
::testing::AssertionResult RoundTrips(int year, int month, int day, int hour, int minute)
{
    const std::int32_t seconds = To({year, month, day, hour, minute});
    const std::int64_t expected = UnixTime(2000 + year, month, day, hour, minute);
    if (seconds != expected)
        return ::testing::AssertionFailure() << 2000 + year << "-" << month << "-" << day << " " << hour << ":"
                                             << minute << " gives " << seconds << ", the calendar " << expected;
    const MeasurementDateConverter back = From(seconds);
    if (back.year != year || back.month != month || back.day != day || back.hour != hour || back.minute != minute)
        return ::testing::AssertionFailure() << seconds << " comes back as " << back.year << "-" << back.month << "-"
                                             << back.day << " " << back.hour << ":" << back.minute;
    return ::testing::AssertionSuccess();
}

bool IsLast(int year, int month, int day, int hour, int minute)
{
    return year == 38 && month == 1 && day == 19 && hour == 3 && minute == 14;
}

// Calls check(year, month, day) for every day from 2000-01-01 on, until it returns false.
template <class Check>
void EveryDay(Check check)
{
    for (int year = 0; year <= 38; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= MeasurementDateConverter::DaysInMonth(year, month); ++day) {
                if (!check(year, month, day)) return;
            }
        }
    }
}

TEST(MeasurementDateConverterTest, EveryMinuteRoundTripsAndAgreesWithTheCalendar)
{
    // Every minute from 2000-01-01 00:00 to 2038-01-19 03:14, the last one a signed 32-bit Unix
    // time reaches (twenty million; about two seconds in the sanitizer build).
    int failures = 0;
    EveryDay([&](int year, int month, int day) {
        for (int hour = 0; hour < 24; ++hour) {
            for (int minute = 0; minute < 60; ++minute) {
                if (const auto result = RoundTrips(year, month, day, hour, minute); !result) {
                    ADD_FAILURE() << result.message();
                    if (++failures > 10) return false;
                }
                if (IsLast(year, month, day, hour, minute)) return false;
            }
        }
        return true;
    });
}

TEST(MeasurementDateConverterTest, FixedPoints)
{
    const struct {
        Fields fields;
        std::int64_t seconds;
    } cases[] = {
        {{0, 1, 1, 0, 0}, 946684800},
        {{0, 3, 1, 0, 0}, 946684800 + 60 * 86400},  // 2000 is a leap year
        {{37, 1, 1, 0, 0}, UnixTime(2037, 1, 1, 0, 0)},
        {{10, 6, 5, 8, 4}, UnixTime(2010, 6, 5, 8, 4)},
        {{38, 1, 19, 3, 14}, 2147483640},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(To(row.fields), row.seconds);
        const MeasurementDateConverter back = From(static_cast<std::int32_t>(row.seconds));
        EXPECT_EQ(back.year, row.fields.year);
        EXPECT_EQ(back.month, row.fields.month);
        EXPECT_EQ(back.day, row.fields.day);
        EXPECT_EQ(back.hour, row.fields.hour);
        EXPECT_EQ(back.minute, row.fields.minute);
    }
    // The day before 1 March 2000 ends at 29 February 23:59.
    const MeasurementDateConverter leapDay = From(946684800 + 60 * 86400 - 1);
    EXPECT_EQ(leapDay.month, 2);
    EXPECT_EQ(leapDay.day, 29);
    EXPECT_EQ(leapDay.hour, 23);
    EXPECT_EQ(leapDay.minute, 59);
}

TEST(MeasurementDateConverterTest, TimesBefore2000GiveItsFirstMinute)
{
    for (const std::int64_t seconds : {std::int64_t{946684799}, std::int64_t{0}, std::int64_t{-1},
                                       std::int64_t{INT32_MIN}, std::int64_t{INT32_MIN} + 946684800}) {
        SCOPED_TRACE(seconds);
        const MeasurementDateConverter date = From(static_cast<std::int32_t>(seconds));
        EXPECT_EQ(date.year, 0);
        EXPECT_EQ(date.month, 1);
        EXPECT_EQ(date.day, 1);
        EXPECT_EQ(date.hour, 0);
        EXPECT_EQ(date.minute, 0);
    }
}

// ToSeconds itself validates nothing: a day beyond its month runs into the next one. The date
// pages refuse such dates with the limits below.
TEST(MeasurementDateConverterTest, DayBeyondItsMonthRunsOnAndTheLimitsRefuseIt)
{
    EXPECT_EQ(To({10, 4, 31, 0, 0}), UnixTime(2010, 5, 1, 0, 0));
    EXPECT_EQ(To({10, 2, 30, 0, 0}), UnixTime(2010, 3, 2, 0, 0));

    const struct {
        const char* name;
        int limit;
        int expected;
    } limits[] = {
        {"year", MeasurementDateConverter::MaxYear(), 38},
        {"month of 2037", MeasurementDateConverter::MaxMonth(37), 12},
        {"month of 2038", MeasurementDateConverter::MaxMonth(38), 1},
        {"February 2000", MeasurementDateConverter::MaxDay(0, 2), 29},
        {"February 2010", MeasurementDateConverter::MaxDay(10, 2), 28},
        {"April", MeasurementDateConverter::MaxDay(10, 4), 30},
        {"December", MeasurementDateConverter::MaxDay(10, 12), 31},
        {"January 2038", MeasurementDateConverter::MaxDay(38, 1), 19},
        {"2038-01-18", MeasurementDateConverter::MaxHour(38, 1, 18), 23},
        {"2038-01-19", MeasurementDateConverter::MaxHour(38, 1, 19), 3},
        {"2038-01-19 02", MeasurementDateConverter::MaxMinute(38, 1, 19, 2), 59},
        {"2038-01-19 03", MeasurementDateConverter::MaxMinute(38, 1, 19, 3), 14},
    };
    for (const auto& row : limits) EXPECT_EQ(row.limit, row.expected) << row.name;
}

}  // namespace date_converter_test
