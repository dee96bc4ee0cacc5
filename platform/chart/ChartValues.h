#pragma once
// The chart component's values: numbers, series and colours out of VARIANTs, scale ticks, automatic
// axis ranges, label formats and chart time. Plain functions, any thread.

#include "platform/automation/Variant.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wren::chart {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr std::uint32_t kInk = 0xFF000000u;  // black

// The text of a BSTR (null: empty).
std::wstring TextOf(BSTR text);
// v when it is finite, else fallback.
double FiniteOr(double v, double fallback);

// Whether v is a number that can be drawn (not noValue, not NaN or infinite).
bool IsDrawable(double v);

// A number from a VARIANT (numbers, truth values, numeric texts; by reference too); nullopt for
// anything else.
std::optional<double> NumberOf(const VARIANT& value);

// The elements of a one-dimensional array (of VARIANTs or numbers, by reference too) as numbers;
// elements that are no number become noValue. Anything but an array gives no elements.
std::vector<double> SeriesOf(const VARIANT& value);

// A resolved colour: 0xAARRGGBB (alpha 0 transparent), or nothing for "the default".
std::optional<std::uint32_t> ColourOf(const VARIANT& value);
std::optional<std::uint32_t> ColourOf(std::int64_t value);

// The ticks from lower to upper, one per step: lower, lower + step... up to upper (within a
// millionth of a step). The step's sign is taken from the direction of the ends; equal ends give
// the one tick lower; a step of zero, no number, or one that needs more than kMostTicks steps gives
// no ticks.
inline constexpr int kMostTicks = 2000;
std::vector<double> ScaleTicks(double lower, double upper, double step);
// The ticks of an XY axis: the whole multiples of the step between the ends (within a millionth of
// a step), ordered from lower to upper; zero is +0. Equal ends give the one tick lower; a step of
// zero or no number, an end that is no number, or more than kMostTicks ticks give no ticks.
std::vector<double> AxisTicks(double lower, double upper, double step);

// A range chosen for values from low to high: ends on multiples of a step of 1, 2 or 5 times a
// power of ten, about five steps. No values (low > high or not drawable): 0 to 10; equal values get
// room of one step around them.
struct AutoRange {
    double lower;
    double upper;
    double step;
};
AutoRange ChooseRange(double low, double high);
// The step for a fixed range: about five steps of 1, 2 or 5 times a power of ten (sign of the
// range); 0 when the range is empty or no number.
double ChooseStep(double lower, double upper);

// A value through a label format: each "{value}" or "{value|spec}" becomes the value; the rest of
// the template stays. spec: n (n decimals), "en" (exponent form, n significant digits), "Pn" (n
// significant digits, plain), or a time pattern of y, m (month), d, h, n (minutes), s for chart
// time. noValue or no number gives the empty text for the value.
std::wstring FormatChartValue(double value, const std::wstring& format);

// Seconds since 1899-12-30 00:00:00 (the automation date's day 0) of a date and time of the years
// 100 to 9999; nullopt for a date that does not exist.
std::optional<double> ChartTimeOf(int year, int month, int day, int hour, int minute, double second);

// A drawn text: the text without its "<*...*>" marks, and the background that "<*bgColor=RRGGBB*>"
// gives it.
struct MarkedText {
    std::wstring text;
    std::optional<std::uint32_t> background;
};
MarkedText ParseMarkup(const std::wstring& text);

}  // namespace wren::chart
