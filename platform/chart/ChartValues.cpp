/*
 * Turns loosely typed automation values into numbers, series and colours, and numbers into ticks,
 * ranges and label text. NumberOf is the common reader: SeriesOf and the VARIANT form of ColourOf
 * both go through it. FormatChartValue finds the placeholders and leaves the number to ValueText,
 * which picks among Printed, Plain and TimeText. Unusable input is reported as a result, not an
 * exception: nullopt for a single value, kChartNoValue inside a series, an empty list for ticks.
 * The functions keep nothing between calls.
 */
#include "platform/chart/ChartValues.h"

#include "platform/automation/SafeArray.h"
#include "platform/automation/VariantConvert.h"
#include "platform/chart/ChartInterfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

namespace wren::chart {
namespace {

// Follows nested references to the innermost VARIANT. The result refers to the caller's storage,
// so it must not outlive the argument; a wrapper with a null pointer is returned as it is.
const VARIANT& Dereferenced(const VARIANT& value)
{
    if (value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal != nullptr) {
        return Dereferenced(*value.pvarVal);
    }
    return value;
}

// Null and all-blank texts both give an empty string, so callers need one test for them.
std::wstring Trimmed(const wchar_t* text)
{
    std::wstring s = text != nullptr ? text : L"";
    const auto first = s.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    const auto last = s.find_last_not_of(L" \t");
    return s.substr(first, last - first + 1);
}

// "&H" followed by hexadecimal digits, as a 32-bit number.
std::optional<double> HexNumber(const std::wstring& s)
{
    // The length limits admit one to eight digits, which is what fits the 32-bit accumulator
    // below.
    if (s.size() < 3 || s[0] != L'&' || std::towupper(s[1]) != L'H' || s.size() > 10) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 2; i < s.size(); ++i) {
        if (!std::iswxdigit(s[i])) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(std::iswdigit(s[i]) ? s[i] - L'0' : std::towupper(s[i]) - L'A' + 10);
    }
    // Going through a signed type makes "&HFFFFFFFF" read as -1, the same as the decimal text for
    // the default colour.
    return static_cast<double>(static_cast<std::int32_t>(v));
}

// A double through one printf conversion with a precision ("%.*f", "%.*g", "%.*e").
std::wstring Printed(const wchar_t* format, int precision, double v)
{
    wchar_t buffer[400];  // the longest fixed form of a double with 40 decimals fits
    const int written = std::swprintf(buffer, std::size(buffer), format, std::clamp(precision, 0, 40), v);
    // A negative result means the text did not fit or could not be converted; 15 significant
    // digits are short enough to fit.
    if (written < 0) {
        std::swprintf(buffer, std::size(buffer), L"%.*g", 15, v);
    }
    return buffer;
}

// Significant digits of a double in plain decimal form, without trailing zeros.
std::wstring Plain(double v, int digits)
{
    digits = std::clamp(digits, 1, 17);
    const std::wstring s = Printed(L"%.*g", digits, v);
    if (s.find(L'e') == std::wstring::npos) return s;
    // Too large or small for %g's plain form: the rounded value in fixed notation.
    const double rounded = std::wcstod(s.c_str(), nullptr);
    // Zero does not get here, because %g prints it without an exponent, so the logarithm is
    // finite.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
    // With 3 digits, 0.00001234 is rounded to 1.23e-05, its exponent is -5 and the precision 3 - 1
    // + 5 = 7, giving 0.0000123. For 1234567 the precision comes out as -4, which Printed raises
    // to 0, giving 1230000.
    return Printed(L"%.*f", digits - 1 - exponent, rounded);
}

// Writes seconds since 1899-12-30 by a pattern of field letters, with m for the month and n for
// the minute. Fractions of a second are dropped, and a date the system cannot convert gives an
// empty text.
std::wstring TimeText(double seconds, const std::wstring& pattern)
{
    const double whole = std::floor(seconds);
    // Flooring keeps the time of day positive before the epoch: -1 second gives day -1 and rest
    // 86399, which is 23:59:59 on 1899-12-29.
    const double days = std::floor(whole / 86400.0);
    const long long rest = static_cast<long long>(whole - days * 86400.0);
    const int hour = static_cast<int>(rest / 3600), minute = static_cast<int>(rest / 60 % 60),
              second = static_cast<int>(rest % 60);
    SYSTEMTIME date{};
    if (!VariantTimeToSystemTime(days, &date)) return {};
    const long long year = date.wYear;
    const int month = date.wMonth, day = date.wDay;
    std::wstring out;
    // Takes the pattern one run of equal characters at a time. The run length sets the least
    // width, up to 4, so at nine o'clock "h" writes 9 and "hh" writes 09.
    for (std::size_t i = 0; i < pattern.size();) {
        const wchar_t c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        int field = -1;
        switch (c) {
        case L'y': field = static_cast<int>(run <= 2 ? year % 100 : year); break;
        case L'm': field = month; break;
        case L'd': field = day; break;
        case L'h': field = hour; break;
        case L'n': field = minute; break;
        case L's': field = second; break;
        default: break;
        }
        // Separators are copied through at their full run length.
        if (field < 0) {
            out.append(run, c);
        } else {
            wchar_t buffer[16];
            std::swprintf(buffer, 16, L"%0*d", static_cast<int>(std::min<std::size_t>(run, 4)), field);
            out += buffer;
        }
        i += run;
    }
    return out;
}

// Needs at least one field letter and nothing beyond letters and separators, so "--" does not
// count as a time.
bool IsTimePattern(const std::wstring& spec)
{
    return !spec.empty() && spec.find_first_of(L"ymdhns") != std::wstring::npos &&
           std::all_of(spec.begin(), spec.end(), [](wchar_t c) { return std::wcschr(L"ymdhns:-/. ", c) != nullptr; });
}

// Tries the spec forms in turn; one that fits none gives 15 significant digits. For example, "2"
// prints two decimals, "e3" prints 12000 as 1.20e+4, and "P4" prints 1234.56 as 1235.
std::wstring ValueText(double value, const std::wstring& spec)
{
    if (!IsDrawable(value)) return {};
    if (spec.empty()) return Plain(value, 15);
    // The digits are checked before stoi, which would throw on text without a number; two digits
    // also rule out overflow.
    if (std::all_of(spec.begin(), spec.end(), [](wchar_t c) { return std::iswdigit(c) != 0; }) && spec.size() <= 2) {
        return Printed(L"%.*f", std::stoi(spec), value);
    }
    const bool counted = spec.size() >= 2 && spec.size() <= 3 &&
                         std::all_of(spec.begin() + 1, spec.end(), [](wchar_t c) { return std::iswdigit(c) != 0; });
    if (counted && (spec[0] == L'e' || spec[0] == L'E')) {
        const int digits = std::clamp(std::stoi(spec.substr(1)), 1, 17);
        // "1.20e+04" becomes "1.20e+4".
        std::wstring s = Printed(spec[0] == L'e' ? L"%.*e" : L"%.*E", digits - 1, value);
        const auto e = s.find_first_of(L"eE");
        // Skips the letter and the sign. The loop below stops at the last digit, so an exponent of
        // zero keeps one 0.
        std::size_t digit = e + 2;
        while (digit + 1 < s.size() && s[digit] == L'0') s.erase(digit, 1);
        return s;
    }
    if (counted && (spec[0] == L'P' || spec[0] == L'p')) return Plain(value, std::stoi(spec.substr(1)));
    if (IsTimePattern(spec)) return TimeText(value, spec);
    return Plain(value, 15);
}

}  // namespace

std::wstring TextOf(BSTR text) { return text != nullptr ? std::wstring(text) : std::wstring(); }

double FiniteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// The mark of a missing value is itself finite, so it needs its own test.
bool IsDrawable(double v) { return std::isfinite(v) && v != kChartNoValue; }

// Reads texts itself, since they may be hexadecimal or padded with blanks, and leaves other scalar
// types to the system conversion. The result may still be infinite, as for "1e999", so ColourOf
// and SeriesOf test it again.
std::optional<double> NumberOf(const VARIANT& original)
{
    const VARIANT& value = Dereferenced(original);
    if (value.vt == VT_BSTR || value.vt == (VT_BYREF | VT_BSTR)) {
        const BSTR text = value.vt == VT_BSTR ? value.bstrVal : (value.pbstrVal ? *value.pbstrVal : nullptr);
        const std::wstring s = Trimmed(text);
        if (auto hex = HexNumber(s)) return hex;
        if (s.empty()) return std::nullopt;
        wchar_t* end = nullptr;
        const double v = std::wcstod(s.c_str(), &end);
        // The whole text must be a number, so "12px" is refused. The letter test turns away "nan"
        // and "inf", which wcstod would accept.
        if (end == nullptr || *end != L'\0' || std::iswalpha(s[0]) != 0) return std::nullopt;
        return v;
    }
    // Tested before the conversion, which would turn an empty VARIANT into 0 and so make a missing
    // value look like a real one.
    if (value.vt == VT_EMPTY || value.vt == VT_NULL || value.vt == VT_ERROR || (value.vt & VT_ARRAY) != 0) {
        return std::nullopt;
    }
    VARIANT converted;
    VariantInit(&converted);
    if (FAILED(VariantChangeType(&converted, &value, 0, VT_R8))) return std::nullopt;
    return converted.dblVal;
}

// Gives one number for each array element, with kChartNoValue where an element cannot be read, so
// that positions still match those of a parallel series. Anything but a one-dimensional array
// gives an empty list.
std::vector<double> SeriesOf(const VARIANT& original)
{
    const VARIANT& value = Dereferenced(original);
    if ((value.vt & VT_ARRAY) == 0) return {};
    SAFEARRAY* array = (value.vt & VT_BYREF) != 0 ? (value.pparray ? *value.pparray : nullptr) : value.parray;
    if (array == nullptr || SafeArrayGetDim(array) != 1) return {};
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) return {};
    VARTYPE type = VT_EMPTY;
    if (FAILED(SafeArrayGetVartype(array, &type))) return {};
    std::vector<double> out;
    // An empty array has an upper bound one below its lower bound.
    if (upper < lower) return out;
    out.reserve(static_cast<std::size_t>(upper - lower) + 1);
    // Runs between the array's own bounds, since arrays from automation clients need not start at
    // 0.
    for (LONG i = lower; i <= upper; ++i) {
        VARIANT element;
        VariantInit(&element);
        if (type == VT_VARIANT) {
            if (FAILED(SafeArrayGetElement(array, &i, &element))) {
                out.push_back(kChartNoValue);
                continue;
            }
        } else {
            void* p = nullptr;
            if (FAILED(SafeArrayPtrOfIndex(array, &i, &p))) {
                out.push_back(kChartNoValue);
                continue;
            }
            switch (type) {
            case VT_R8:
                element.vt = VT_R8;
                element.dblVal = *static_cast<double*>(p);
                break;
            case VT_R4:
                element.vt = VT_R4;
                element.fltVal = *static_cast<float*>(p);
                break;
            case VT_I4:
                element.vt = VT_I4;
                element.lVal = *static_cast<LONG*>(p);
                break;
            case VT_I2:
                element.vt = VT_I2;
                element.iVal = *static_cast<SHORT*>(p);
                break;
            case VT_UI1:
                element.vt = VT_UI1;
                element.bVal = *static_cast<BYTE*>(p);
                break;
            case VT_BSTR:
                element.vt = VT_BSTR;
                // A copy, because VariantClear below frees the string while the array keeps its
                // own.
                element.bstrVal = SysAllocString(*static_cast<BSTR*>(p));
                break;
            // Other element types leave the VARIANT empty, which NumberOf refuses, so they become
            // kChartNoValue.
            default: break;
            }
        }
        const auto number = NumberOf(element);
        out.push_back(number && std::isfinite(*number) ? *number : kChartNoValue);
        VariantClear(&element);
    }
    return out;
}

// Keeps the low 32 bits, so -1 and 4294967295 are the same colour code. The result has opacity in
// its top byte, as the canvas expects.
std::optional<std::uint32_t> ColourOf(std::int64_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    // Must come before the palette test, whose mask also matches this value.
    if (bits == 0xFFFFFFFFu) return std::nullopt;
    if ((bits & 0xFFFF0000u) == 0xFFFF0000u) {
        // The palette: background, face, text, lines.
        static constexpr std::uint32_t kPalette[] = {0xFFFFFFFFu, 0xFFE0E0E0u, 0xFF000000u, 0xFF404040u};
        const std::uint32_t k = bits & 0xFFFFu;
        // Entries past the end of the palette come out as opaque black.
        return k < std::size(kPalette) ? kPalette[k] : 0xFF000000u;
    }
    // Turns transparency into opacity: 0x80FF0000 has top byte 128, so it becomes 0x7FFF0000,
    // while a plain 0xRRGGBB becomes fully opaque.
    const std::uint32_t alpha = 255u - (bits >> 24);
    return (alpha << 24) | (bits & 0xFFFFFFu);
}

std::optional<std::uint32_t> ColourOf(const VARIANT& value)
{
    const auto number = NumberOf(value);
    // The limit lets both signed and unsigned 32-bit forms through and keeps llround within its
    // range.
    if (!number || !std::isfinite(*number) || std::fabs(*number) > 4294967295.0) return std::nullopt;
    return ColourOf(static_cast<std::int64_t>(std::llround(*number)));
}

// Counts ticks from the lower end, not from multiples of the step: 0 to 10 by 3 gives 0, 3, 6, 9.
// The sign of the step is ignored and the ends set the direction, so 10 to 0 gives 10, 7, 4, 1.
std::vector<double> ScaleTicks(double lower, double upper, double step)
{
    if (!IsDrawable(lower) || !IsDrawable(upper) || !std::isfinite(step)) return {};
    if (lower == upper) return {lower};
    if (step == 0) return {};
    const double span = upper - lower;
    const double directed = span > 0 ? std::fabs(step) : -std::fabs(step);
    const double count = span / directed;
    // Refuses tiny steps, which also keeps the conversion to int in range.
    if (!std::isfinite(count) || count > kMostTicks) return {};
    // The tolerance saves the last tick from rounding: 0.3 / 0.1 comes out just under 3 and would
    // lose the tick at 0.3.
    const int n = static_cast<int>(std::floor(count + 1e-6));
    std::vector<double> ticks;
    ticks.reserve(static_cast<std::size_t>(n) + 1);
    // Multiplying by the index keeps rounding errors from adding up along the scale.
    for (int i = 0; i <= n; ++i) ticks.push_back(lower + directed * i);
    return ticks;
}

// Puts ticks at whole multiples of the step within the range: 3 to 17 by 5 gives 5, 10, 15, where
// ScaleTicks would give 3, 8, 13. Reversed ends give the same ticks in falling order.
std::vector<double> AxisTicks(double lower, double upper, double step)
{
    if (!IsDrawable(lower) || !IsDrawable(upper) || !std::isfinite(step)) return {};
    if (lower == upper) return {lower};
    if (step == 0) return {};
    const double s = std::fabs(step);
    const double first = std::ceil(std::min(lower, upper) / s - 1e-6);
    const double last = std::floor(std::max(lower, upper) / s + 1e-6);
    if (!std::isfinite(first) || !std::isfinite(last) || last - first >= kMostTicks) return {};
    std::vector<double> ticks;
    // With no multiple in the range, as in 1 to 4 by 5, first is 1 and last is 0, so the list
    // stays empty.
    ticks.reserve(static_cast<std::size_t>(std::max(0.0, last - first + 1)));
    for (double k = first; k <= last; ++k) ticks.push_back(k * s + 0.0);  // + 0.0 turns -0 into 0
    if (upper < lower) std::reverse(ticks.begin(), ticks.end());
    return ticks;
}

// Picks the smallest of 1, 2, 5 or 10 times a power of ten that is at least a fifth of the span. A
// span of 37 gives 7.4 and so a step of 10. It is negative for reversed ends, and 0 means no step
// can be chosen.
double ChooseStep(double lower, double upper)
{
    const double span = upper - lower;
    if (!std::isfinite(span) || span == 0) return 0;
    const double rough = std::fabs(span) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= rough) break;
    }
    return span > 0 ? step : -step;
}

AutoRange ChooseRange(double low, double high)
{
    // Ends in the wrong order or not drawable, as when no data was found, give a plain 0 to 10
    // scale.
    if (!IsDrawable(low) || !IsDrawable(high) || low > high) return {0, 10, 2};
    if (low == high) {
        // A single value needs room around it, or the span would be zero: 50 widens by 10 to 40
        // and 60, and then gets a step of 5.
        const double room = low == 0 ? 1 : std::fabs(ChooseStep(0, low));
        low -= room;
        high += room;
    }
    const double step = ChooseStep(low, high);
    // Rounds outward to whole steps: 3 to 37 has step 10 and becomes 0 to 40. The tolerance keeps
    // an end that already lies on a multiple from moving out by another step.
    return {std::floor(low / step + 1e-9) * step, std::ceil(high / step - 1e-9) * step, step};
}

// Copies the template and replaces its placeholders: "{value|2} kW" with 3.14159 gives "3.14 kW".
// A value that is not drawable leaves an empty place, while the text around it stays.
std::wstring FormatChartValue(double value, const std::wstring& format)
{
    std::wstring out;
    std::size_t i = 0;
    while (i < format.size()) {
        const auto open = format.find(L"{value", i);
        if (open == std::wstring::npos) break;
        const auto close = format.find(L'}', open);
        if (close == std::wstring::npos) break;
        const std::wstring inside = format.substr(open + 6, close - open - 6);
        // A longer name such as "{values}" is no placeholder and is copied as it stands.
        if (!inside.empty() && inside[0] != L'|') {
            out += format.substr(i, close + 1 - i);
            i = close + 1;
            continue;
        }
        out += format.substr(i, open - i);
        out += ValueText(value, inside.empty() ? std::wstring() : inside.substr(1));
        i = close + 1;
    }
    // Copies what follows the last placeholder, including one that lacks its closing brace.
    out += format.substr(std::min(i, format.size()));
    return out;
}

std::optional<double> ChartTimeOf(int year, int month, int day, int hour, int minute, double second)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The seconds test is written as a negation so that NaN fails it too. A second of 60 passes
    // and runs on into the next minute.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || !(second >= 0 && second < 61)) {
        return std::nullopt;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month has been checked above, so the table index is in range.
    if (day > kDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    double days = 0;
    if (!SystemTimeToVariantTime(&date, &days)) return std::nullopt;
    // The system converts the date alone, and the time is added as plain seconds. Dates before the
    // epoch thus still count forward within the day, as TimeText reads them; 1900-01-01 is day 2,
    // or 172800.
    return static_cast<double>(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
}

// Removes the marks and keeps the last readable background colour for the whole text. An opening
// mark with no end stays in the text.
MarkedText ParseMarkup(const std::wstring& text)
{
    MarkedText out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto open = text.find(L"<*", i);
        if (open == std::wstring::npos) break;
        const auto close = text.find(L"*>", open + 2);
        if (close == std::wstring::npos) break;
        out.text += text.substr(i, open - i);
        const std::wstring mark = text.substr(open + 2, close - open - 2);
        const std::wstring key = L"bgColor=";
        // The key is matched without regard to case and must be followed by at least one
        // character.
        if (mark.size() > key.size() && std::equal(key.begin(), key.end(), mark.begin(), [](wchar_t a, wchar_t b) {
                return std::towlower(a) == std::towlower(b);
            })) {
            const auto colour = HexNumber(L"&H" + mark.substr(key.size()));
            // Keeping 24 bits makes the colour opaque and stops eight digits from being read as
            // the default or a palette entry: "FF0000" gives 0xFFFF0000.
            if (colour) out.background = ColourOf(static_cast<std::int64_t>(*colour) & 0xFFFFFF);
        }
        i = close + 2;
    }
    out.text += text.substr(std::min(i, text.size()));
    return out;
}

}  // namespace wren::chart
