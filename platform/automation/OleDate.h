#pragma once

// Calendar arithmetic of automation dates (DATE): days since 30 December 1899, the fraction being
// the time of day counted away from zero (-1.25 is 29 December 1899, 6:00 AM). Every date
// conversion of the platform (VariantChangeType, the system-time functions, the XML typed values)
// takes its range from here: 1 January 100 to 31 December 9999, to the second, whichever way the
// date came in.

namespace wren {

struct OleDateParts {
    long long year = 1899;
    unsigned month = 12;
    unsigned day = 30;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    long long dayNumber = 0;  // days since 30 December 1899
};

// The calendar day and time of date, rounded to the second; false for NaN, infinities and dates
// outside the range (also those that round up to 1 January 10000).
[[nodiscard]] bool OleDateToParts(double date, OleDateParts* parts);

// Whether OleDateToParts takes date.
[[nodiscard]] bool IsValidOleDate(double date);

// The date of a calendar day in the range and a time of day (a fraction of a day, below one);
// false for a day outside the range or not in the calendar.
[[nodiscard]] bool OleDateFromParts(long long year, unsigned month, unsigned day, double timeOfDay, double* date);

// Days since 1 January 1970 of a day of the proleptic Gregorian calendar, and back.
[[nodiscard]] long long DaysFromCivil(long long year, unsigned month, unsigned day);
void CivilFromDays(long long days, long long* year, unsigned* month, unsigned* day);

[[nodiscard]] unsigned DaysInMonth(long long year, unsigned month);

}  // namespace wren
