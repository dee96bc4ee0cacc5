// VariantChangeType(Ex): conversions between the automation types.
//
// Rules, after the Windows automation conversions:
// - A VT_BYREF source is converted from the value it points at. The result goes into a temporary
//   first, so dest may be src (in place) and a failed conversion leaves dest untouched.
// - Same type: a copy. Arrays convert only to the same array type; anything else is a type mismatch.
// - VT_EMPTY converts to 0, "", False, the zero date and zero currency. Anything but VT_NULL converts to
//   VT_EMPTY (the value is dropped). VT_NULL converts to nothing but VT_NULL.
// - Integers are range checked (DISP_E_OVERFLOW). Floating-point, date and currency values round to
//   integers half to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2), as Windows does.
// - VT_BOOL true is VARIANT_TRUE (-1); a number converts to True when it is not 0. A Boolean converts to a
//   number as the VT_I2 value -1 or 0 (the Windows documentation of VariantChangeType: "if the source
//   variant is of type VT_BOOL and the destination is of type VT_UINT, the pvarSrc argument is first
//   converted to VT_I2"), so True to an unsigned type is DISP_E_OVERFLOW.
// - A Boolean becomes the text "True"/"False" with VARIANT_ALPHABOOL, otherwise "-1"/"0".
//   Text converts to a Boolean from "True"/"False" (any case, also "#TRUE#"/"#FALSE#") or from a number.
// - Text to number: blanks around, an optional sign, digits with the locale's thousands separator
//   between them (ignored), the locale's decimal separator, an optional exponent (1.5E3), or "&H"/"&O"
//   followed by hexadecimal/octal digits (read as an unsigned magnitude). Anything else, and empty
//   text, is DISP_E_TYPEMISMATCH.
// - Number to text: integers in decimal, VT_R4 with up to 7 and VT_R8 with up to 15 significant digits in
//   the shortest form (0.1, 1E+20, 1.5E-05), currency with up to four decimals; all with the locale's
//   decimal separator. Infinite and NaN values give "1.#INF", "-1.#INF" and "1.#QNAN".
// - Dates as text: "M/D/YYYY h:mm:ss AM" (the date alone at midnight, the time alone on 30 December
//   1899). Text to date reads that form (with or without seconds, AM/PM optional, 24-hour otherwise),
//   ISO "YYYY-MM-DD[( |T)hh:mm[:ss]]" and a time alone.
// - VT_ERROR converts only to VT_ERROR and VT_I4. VT_UNKNOWN and VT_DISPATCH convert only to each other
//   (through QueryInterface; E_NOINTERFACE becomes DISP_E_TYPEMISMATCH): there is no late binding, so an
//   object has no value property to read.
// - The locale: the decimal and thousands separators of the LCID (VariantChangeType uses
//   LOCALE_USER_DEFAULT); VARIANT_NOUSEROVERRIDE or LOCALE_INVARIANT gives "." and ",".
// - An unknown VARTYPE, and VT_BYREF as the destination type, is DISP_E_BADVARTYPE.

#include "platform/automation/VariantConvert.h"

#include "platform/automation/Dispatch.h"
#include "platform/automation/OleDate.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <limits>
#include <string>
#include <string_view>

namespace {

constexpr long long kSecondsPerDay = 86400;
constexpr long long kOleEpochFromUnix = -25569;  // 30 December 1899 in days from 1 January 1970
// A currency value is a whole number of ten-thousandths: 1.25 is held as 12500. Rounding,
// formatting and the VT_CY conversions below all divide or multiply by this scale.
constexpr long long kCurrencyScale = 10000;
// Significant digits given to std::to_chars. With 15 the double nearest to 0.1 prints as 0.1; 17
// digits would show its binary error as 0.10000000000000001.
constexpr int kDoubleDigits = 15;
constexpr int kFloatDigits = 7;
// Half an ulp above FLT_MAX: doubles from here on round to infinity as floats.
constexpr double kFloatOverflow = 0x1.ffffffp+127;

// The settings of one conversion: the two separators and the caller's flags. The defaults stay in
// force for a separator that GetLocaleInfo does not deliver. A separator is a string, so it may
// have more than one character, and the parser removes it by its length.
struct Context {
    std::wstring decimal = L".";
    std::wstring thousand = L",";
    unsigned short flags = 0;
};

// Builds the settings for one call from the locale. The two length tests differ on purpose:
// GetLocaleInfo counts the terminating NUL, so a result of 1 is an empty string.
Context MakeContext(LCID lcid, bool noUserOverride, unsigned short flags)
{
    Context c;
    c.flags = flags;
    const LCTYPE extra = noUserOverride ? LOCALE_NOUSEROVERRIDE : 0;
    wchar_t buffer[32];
    // Needs at least one character besides the NUL: an empty decimal separator would make 1.5
    // print as 15, so "." is kept instead.
    if (GetLocaleInfo(lcid, LOCALE_SDECIMAL | extra, buffer, 32) > 1) {
        c.decimal = buffer;
    }
    // An empty thousands separator is accepted here and means that digits are not grouped.
    // StartsWith never matches an empty prefix, so ParseNumber then finds no separator.
    if (GetLocaleInfo(lcid, LOCALE_STHOUSAND | extra, buffer, 32) > 0) {
        c.thousand = buffer;
    }
    // With equal separators a text such as "1,5" could be read in two ways. The decimal meaning
    // wins and the thousands separator is given up.
    if (c.thousand == c.decimal) {
        c.thousand.clear();
    }
    return c;
}

// ---------------------------------------------------------------------------------------------
// Numbers

// Rounds half to even without depending on the floating-point rounding mode.
double RoundHalfEven(double x)
{
    // Infinity and NaN pass through unchanged. The callers reject them afterwards, since neither
    // satisfies their range comparisons.
    if (!std::isfinite(x)) {
        return x;
    }
    // floor, not truncation, keeps the fraction in 0 to 1 for negative values too: -2.5 gives
    // below = -3 and fraction = 0.5.
    const double below = std::floor(x);
    const double fraction = x - below;
    if (fraction > 0.5) return below + 1;
    if (fraction < 0.5) return below;
    // An exact tie goes to the even neighbour. For 2.5, below is 2 and stays; for 3.5, below is 3
    // and becomes 4; for -2.5, below is -3, fmod gives -1, and the result is -2.
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

// Currency (ten-thousandths) to a whole number, half to even.
long long RoundCurrency(long long cy)
{
    // Integer division cuts toward zero, so the remainder has the sign of cy, and the two steps
    // below move the quotient away from zero. 25000 gives q = 2, r = 5000 and stays 2; 35000 gives
    // q = 3 and becomes 4; -35000 gives q = -3 and becomes -4.
    long long q = cy / kCurrencyScale;
    const long long r = cy % kCurrencyScale;
    const long long half = kCurrencyScale / 2;
    if (r > half || (r == half && (q & 1))) ++q;
    if (r < -half || (r == -half && (q & 1))) --q;
    return q;
}

// A number read from text: digits x 10^exponent.
struct Decimal {
    // Kept apart from the digits so that the magnitude can use the full unsigned 64-bit range.
    // Each conversion decides what a negative sign means for its target.
    bool negative = false;
    std::string digits;  // no leading zeros; empty for zero
    // Power of ten for the last digit: "1.25" is digits "125" with exponent -2.
    long exponent = 0;
};

bool IsBlank(wchar_t c)
{
    // 0xA0 is the no-break space, which is treated as a blank like the ASCII ones.
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f' || c == 0xA0;
}

std::wstring_view Trim(std::wstring_view s)
{
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool StartsWith(std::wstring_view s, std::wstring_view prefix)
{
    // An empty prefix counts as no match. Otherwise the loop in ParseNumber would remove zero
    // characters for an empty separator and never end. substr shortens itself to the text that is
    // left, so a prefix longer than s just compares unequal.
    return !prefix.empty() && s.substr(0, prefix.size()) == prefix;
}

// Compares character by character after lowering both sides, so it suits the fixed English words
// used here and does no linguistic comparison.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

// "&H1F" / "&O17": an unsigned magnitude.
[[nodiscard]] HRESULT ParseRadix(std::wstring_view s, Decimal* out)
{
    // The caller has already checked that s starts with "&" and one of H, h, O or o, so s[1]
    // exists and whatever is not H means octal.
    const unsigned base = (s[1] == L'H' || s[1] == L'h') ? 16 : 8;
    s.remove_prefix(2);
    if (s.empty()) return DISP_E_TYPEMISMATCH;
    unsigned long long value = 0;
    for (const wchar_t c : s) {
        unsigned digit;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<unsigned>(c - L'0');
        else if (c >= L'a' && c <= L'f')
            digit = static_cast<unsigned>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
            digit = static_cast<unsigned>(c - L'A' + 10);
        else
            return DISP_E_TYPEMISMATCH;
        // The letters and digits were decoded without regard to the base, so this rejects "&O8"
        // and "&O1F".
        if (digit >= base) return DISP_E_TYPEMISMATCH;
        // Tests before multiplying, because unsigned arithmetic would wrap silently. value * base
        // + digit fits exactly when value is not above (max - digit) / base, so sixteen F digits
        // are accepted and a seventeenth is an overflow.
        if (value > (std::numeric_limits<unsigned long long>::max() - digit) / base) return DISP_E_OVERFLOW;
        value = value * base + digit;
    }
    // Written back as decimal digits so that the shared conversions from Decimal apply: "&H1F"
    // becomes "31" with exponent 0. Zero must be the empty string, as Decimal requires.
    out->digits = value ? std::to_string(value) : std::string();
    return S_OK;
}

// Splits a number text into sign, digits and power of ten without any rounding, so each target
// type can round or check the range once, from the exact value. "-1,250.50" with "." and ","
// becomes negative, digits "125" and exponent 1 - 1 = 0 after the last zeros are moved... as
// traced: digits "125050", exponent -2, then "12505" with exponent -1.
[[nodiscard]] HRESULT ParseNumber(std::wstring_view text, const Context& ctx, Decimal* out)
{
    *out = Decimal();
    std::wstring_view s = Trim(text);
    if (s.empty()) return DISP_E_TYPEMISMATCH;
    // wcschr would also find the terminating NUL of its list. The text was cut at its first NUL in
    // ReadScalar, so s[1] is not NUL here. The test comes before the sign is read, so a signed
    // "&H" text is not a number.
    if (s.size() >= 2 && s[0] == L'&' && std::wcschr(L"HhOo", s[1]) != nullptr) {
        return ParseRadix(s, out);
    }
    if (s[0] == L'+' || s[0] == L'-') {
        out->negative = s[0] == L'-';
        s.remove_prefix(1);
    }
    bool sawDigit = false;
    bool inFraction = false;
    while (!s.empty()) {
        const wchar_t c = s[0];
        if (c >= L'0' && c <= L'9') {
            sawDigit = true;
            // Leading zeros are dropped, also those after the decimal separator; the exponent
            // below still counts the latter. "0.05" leaves digits "5" with exponent -2.
            if (!(out->digits.empty() && c == L'0')) {
                out->digits += static_cast<char>(c);
            }
            if (inFraction) --out->exponent;
            s.remove_prefix(1);
        } else if (!inFraction && StartsWith(s, ctx.decimal)) {
            inFraction = true;
            s.remove_prefix(ctx.decimal.size());
        } else if (!inFraction && sawDigit && StartsWith(s, ctx.thousand)) {
            s.remove_prefix(ctx.thousand.size());
        } else {
            break;
        }
    }
    // A lone sign, a lone separator or plain words end here. digits cannot serve for this test
    // because it is also empty for "0".
    if (!sawDigit) return DISP_E_TYPEMISMATCH;
    if (!s.empty() && (s[0] == L'e' || s[0] == L'E')) {
        s.remove_prefix(1);
        bool negativeExponent = false;
        if (!s.empty() && (s[0] == L'+' || s[0] == L'-')) {
            negativeExponent = s[0] == L'-';
            s.remove_prefix(1);
        }
        if (s.empty() || s[0] < L'0' || s[0] > L'9') return DISP_E_TYPEMISMATCH;
        long exponent = 0;
        while (!s.empty() && s[0] >= L'0' && s[0] <= L'9') {
            // The exponent is capped so that a long run of digits cannot overflow a long. A
            // million is already far outside the range of a double.
            exponent = std::min(exponent * 10 + (s[0] - L'0'), 1000000L);
            s.remove_prefix(1);
        }
        // Adds to the count from the fraction: "1.5E3" has -1 from the fraction and 3 from the
        // exponent, which gives digits "15" with exponent 2.
        out->exponent += negativeExponent ? -exponent : exponent;
    }
    if (!s.empty()) return DISP_E_TYPEMISMATCH;
    // Trailing zeros move into the exponent so that huge texts of zeros stay small.
    while (!out->digits.empty() && out->digits.back() == '0') {
        out->digits.pop_back();
        ++out->exponent;
    }
    return S_OK;
}

// The magnitude of value x 10^shift rounded half to even to a whole number.
[[nodiscard]] HRESULT DecimalMagnitude(const Decimal& value, long shift, unsigned long long* out)
{
    *out = 0;
    if (value.digits.empty()) return S_OK;
    const long size = static_cast<long>(value.digits.size());
    // For "2.5" this is 2 - 1 + 0 = 1: one digit belongs to the whole part and the rest is only
    // used for rounding. It is zero or negative for values below 1.
    const long whole = size + value.exponent + shift;  // digits before the decimal point
    // digits has no leading zero, so more than 20 whole digits means at least 10^20, which is
    // beyond 2^64. The limit also bounds the loop below and keeps acc inside 128 bits.
    if (whole > 20) return DISP_E_OVERFLOW;
    unsigned __int128 acc = 0;
    for (long k = 0; k < whole; ++k) {
        // Places past the last stored digit are zeros: digits "2" with exponent 3 has four whole
        // digits and gives 2000.
        acc = acc * 10 + static_cast<unsigned>(k < size ? value.digits[static_cast<std::size_t>(k)] - '0' : 0);
    }
    // When whole is negative the value is below 0.1 and rounds to zero. When it is 0 the first
    // digit is the tenths digit, so "0.5" is a tie against an even zero and stays 0, while "0.51"
    // becomes 1.
    if (whole >= 0 && whole < size) {
        const int first = value.digits[static_cast<std::size_t>(whole)] - '0';
        bool rest = false;
        for (long k = whole + 1; k < size; ++k) {
            rest = rest || value.digits[static_cast<std::size_t>(k)] != '0';
        }
        // A first dropped digit of 5 is a tie only when nothing but zeros follows; then an odd
        // result moves up. "2.5" stays 2, "3.5" becomes 4 and "2.51" becomes 3.
        if (first > 5 || (first == 5 && (rest || (acc & 1)))) ++acc;
    }
    // Checked after rounding, because twenty digits can exceed the 64-bit range and the last step
    // up can also cross it.
    if (acc > std::numeric_limits<unsigned long long>::max()) return DISP_E_OVERFLOW;
    *out = static_cast<unsigned long long>(acc);
    return S_OK;
}

// Hands the digits to std::from_chars, which ignores the C locale and rounds the whole text once
// to a double. The locale's separators were already removed by ParseNumber.
[[nodiscard]] HRESULT DecimalToDouble(const Decimal& value, double* out)
{
    if (value.digits.empty()) {
        *out = 0.0;
        return S_OK;
    }
    // Joins the parts without a decimal point: "1.5" becomes "15e-1".
    const std::string text = value.digits + "e" + std::to_string(value.exponent);
    double d = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), d);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars reports values that are too large and too small with the same error. The sum
        // is the number of digits before the decimal point: 1E400 gives 401 and is an overflow,
        // 1E-400 gives -399 and becomes zero.
        if (static_cast<long>(value.digits.size()) + value.exponent > 0) return DISP_E_OVERFLOW;
        d = 0.0;  // too small: zero
    } else if (result.ec != std::errc()) {
        return DISP_E_TYPEMISMATCH;
    }
    *out = value.negative ? -d : d;
    return S_OK;
}

// The text comes from digits formatted here with ".", so each point is the decimal point and is
// replaced by the locale's separator, which may be longer than one character.
std::wstring WithDecimal(std::string text, const Context& ctx)
{
    std::wstring out;
    for (const char c : text) {
        if (c == '.')
            out += ctx.decimal;
        else
            out += static_cast<wchar_t>(c);
    }
    return out;
}

// The general format with a precision drops trailing zeros and changes to an exponent by itself,
// so 0.5 prints as "0.5" and 1e20 as "1E+20". The special values are handled first because
// to_chars would spell them in its own way.
std::wstring FormatReal(double value, int digits, const Context& ctx)
{
    if (std::isnan(value)) return std::signbit(value) ? L"-1.#QNAN" : L"1.#QNAN";
    if (std::isinf(value)) return value < 0 ? L"-1.#INF" : L"1.#INF";
    // Also catches negative zero, which would otherwise print as "-0".
    if (value == 0) return L"0";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        // Finite values contain no letter but the one that starts the exponent, so only that is
        // changed.
        if (c == 'e') c = 'E';
    }
    return WithDecimal(std::move(text), ctx);
}

std::wstring FormatCurrency(long long cy, const Context& ctx)
{
    const bool negative = cy < 0;
    // Negating as unsigned keeps the lowest 64-bit value correct; its magnitude does not fit a
    // signed 64-bit integer.
    const unsigned long long magnitude =
        negative ? 0ull - static_cast<unsigned long long>(cy) : static_cast<unsigned long long>(cy);
    std::string text = std::to_string(magnitude / kCurrencyScale);
    unsigned long long fraction = magnitude % kCurrencyScale;
    if (fraction != 0) {
        // Adding the scale keeps the leading zeros of the fraction: 500 becomes "10500", then
        // "0500", and without the trailing zeros "05", so 120500 prints as 12.05. The fraction is
        // not zero here, so the loop that removes zeros stops in time.
        std::string digits = std::to_string(fraction + kCurrencyScale).substr(1);
        while (digits.back() == '0') digits.pop_back();
        text += "." + digits;
    }
    return (negative ? L"-" : L"") + WithDecimal(std::move(text), ctx);
}

// ---------------------------------------------------------------------------------------------
// Dates

std::wstring FormatTime(const wren::OleDateParts& p)
{
    // Hour 0 shows as 12 AM and hour 12 as 12 PM; 13 shows as 1 PM.
    const unsigned hour12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    std::wstring text = std::to_wstring(hour12) + L":";
    if (p.minute < 10) text += L"0";
    text += std::to_wstring(p.minute) + L":";
    if (p.second < 10) text += L"0";
    text += std::to_wstring(p.second) + (p.hour < 12 ? L" AM" : L" PM");
    return text;
}

// Turns a date into text in the fixed month/day/year order without looking at the locale. A value
// that cannot be split into parts gives E_INVALIDARG and leaves out alone. If both the date-only
// and the time-only flag are set, the date wins.
[[nodiscard]] HRESULT FormatDate(double date, ULONG varFlags, std::wstring* out)
{
    wren::OleDateParts p;
    if (!wren::OleDateToParts(date, &p)) return E_INVALIDARG;
    const std::wstring day = std::to_wstring(p.month) + L"/" + std::to_wstring(p.day) + L"/" + std::to_wstring(p.year);
    const bool midnight = p.hour == 0 && p.minute == 0 && p.second == 0;
    if (varFlags & VAR_DATEVALUEONLY)
        *out = day;
    else if (varFlags & VAR_TIMEVALUEONLY)
        *out = FormatTime(p);
    else if (p.dayNumber == 0)
        *out = FormatTime(p);
    else if (midnight)
        *out = day;
    else
        *out = day + L" " + FormatTime(p);
    return S_OK;
}

// A small reader over the date text.
class DateReader {
public:
    // Keeps a view, not a copy, so the text must outlive the reader. A failed read may already
    // have moved the position; a caller that wants to try another form saves the position or calls
    // Reset.
    explicit DateReader(std::wstring_view s) : m_s(s) {}

    bool AtEnd() const { return m_pos >= m_s.size(); }
    std::size_t Position() const { return m_pos; }
    void Reset(std::size_t pos) { m_pos = pos; }
    // Gives 0 at the end, so Take can compare without its own bounds check.
    wchar_t Peek() const { return AtEnd() ? 0 : m_s[m_pos]; }
    bool Take(wchar_t c)
    {
        if (Peek() != c) return false;
        ++m_pos;
        return true;
    }
    bool SkipBlanks()
    {
        const std::size_t start = m_pos;
        while (!AtEnd() && IsBlank(m_s[m_pos])) ++m_pos;
        // Tells whether a blank was really there, which ParseDate needs to insist on a gap between
        // date and time.
        return m_pos > start;
    }
    // minDigits to maxDigits decimal digits.
    bool Number(unsigned minDigits, unsigned maxDigits, long long* value, unsigned* count = nullptr)
    {
        unsigned n = 0;
        long long v = 0;
        // Stops at maxDigits even when more digits follow. The rest stays in the text, and the
        // next expected character or the end check refuses it: in "123/1/2024" the month takes
        // "12" and the slash is then missing.
        while (n < maxDigits && !AtEnd() && m_s[m_pos] >= L'0' && m_s[m_pos] <= L'9') {
            v = v * 10 + (m_s[m_pos] - L'0');
            ++m_pos;
            ++n;
        }
        // The number of digits read, which the value alone cannot tell: it separates the year "30"
        // from "0030" and the fraction ".5" from ".05".
        if (count) *count = n;
        *value = v;
        return n >= minDigits;
    }
    bool Word(std::wstring_view w)
    {
        // m_pos does not pass the end, so the subtraction cannot wrap. No word boundary is
        // required after the match; leftover letters are refused by whatever is read next.
        if (m_s.size() - m_pos < w.size() || !EqualsNoCase(m_s.substr(m_pos, w.size()), w)) return false;
        m_pos += w.size();
        return true;
    }

private:
    std::wstring_view m_s;
    std::size_t m_pos = 0;
};

// "h:mm[:ss[.fff]] [AM|PM]" into a fraction of a day.
bool ReadTime(DateReader& r, double* fraction)
{
    long long hour = 0, minute = 0, second = 0;
    double subSecond = 0;
    if (!r.Number(1, 2, &hour) || !r.Take(L':') || !r.Number(2, 2, &minute)) return false;
    if (r.Take(L':')) {
        if (!r.Number(2, 2, &second)) return false;
        if (r.Take(L'.')) {
            long long digits = 0;
            unsigned count = 0;
            if (!r.Number(1, 9, &digits, &count)) return false;
            // Divides by the number of digits read: ".05" gives 5 / 100 = 0.05 of a second. The
            // count is at least 1 here.
            subSecond = static_cast<double>(digits) / std::pow(10.0, count);
        }
    }
    // The blanks before a suffix are given back when no suffix follows, so the position ends right
    // after the time.
    const std::size_t beforeSuffix = r.Position();
    r.SkipBlanks();
    // "AM" must be tried before "A"; the other way round "A" would match and leave an "M" that
    // fails the end check.
    if (r.Word(L"AM") || r.Word(L"A")) {
        if (hour < 1 || hour > 12) return false;
        // 12 AM is the first hour of the day, so "12:30 AM" becomes 0:30. In the branch below 12
        // PM stays 12 and "1:30 PM" becomes 13:30.
        if (hour == 12) hour = 0;
    } else if (r.Word(L"PM") || r.Word(L"P")) {
        if (hour < 1 || hour > 12) return false;
        if (hour != 12) hour += 12;
    } else {
        r.Reset(beforeSuffix);
    }
    if (hour > 23 || minute > 59 || second > 59) return false;
    *fraction = (static_cast<double>(hour * 3600 + minute * 60 + second) + subSecond) / kSecondsPerDay;
    return true;
}

// Tries the date forms in turn, ISO first, then with slashes, then with a month name, and starts
// again at the beginning after each failure. If none fits, the whole text must be a time. All text
// must be used up, and out is written only by OleDateFromParts at the end. The locale plays no
// part, so the order of month and day is fixed.
[[nodiscard]] HRESULT ParseDate(std::wstring_view text, double* out)
{
    const std::wstring_view s = Trim(text);
    if (s.empty()) return DISP_E_TYPEMISMATCH;
    DateReader r(s);
    long long a = 0, b = 0, c = 0;
    unsigned yearDigits = 0;
    bool haveDate = false;
    bool iso = false;
    long long year = 0, month = 0, day = 0;
    // ISO: YYYY-MM-DD
    if (r.Number(4, 4, &a) && r.Take(L'-') && r.Number(1, 2, &b) && r.Take(L'-') && r.Number(1, 2, &c)) {
        year = a, month = b, day = c;
        haveDate = iso = true;
    } else {
        r.Reset(0);
        // M/D/YYYY (a year of one or two digits means 1930 to 2029)
        if (r.Number(1, 2, &a) && r.Take(L'/') && r.Number(1, 2, &b) && r.Take(L'/') &&
            r.Number(1, 4, &c, &yearDigits)) {
            month = a, day = b, year = c;
            // Decided by the digits typed, not by the value: "29" means 2029, "30" means 1930, and
            // "0030" stays the year 30.
            if (yearDigits <= 2) year += year < 30 ? 2000 : 1900;
            haveDate = true;
        } else {
            r.Reset(0);
            // D-Mon-YYYY with the month's English abbreviation ("01-Jan-70")
            static constexpr std::wstring_view kMonthNames[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                                                L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};
            if (r.Number(1, 2, &a) && r.Take(L'-')) {
                // Stops at the first name that fits, because the loop also ends once month is set.
                for (long long m = 0; m < 12 && month == 0; ++m) {
                    if (r.Word(kMonthNames[m])) month = m + 1;
                }
            }
            if (month != 0 && r.Take(L'-') && r.Number(1, 4, &c, &yearDigits)) {
                day = a, year = c;
                if (yearDigits <= 2) year += year < 30 ? 2000 : 1900;
                haveDate = true;
            } else {
                // Clears a month found in a text that failed later, such as "01-Jan" without a
                // year, before the text is tried as a time.
                month = 0;
                r.Reset(0);
            }
        }
    }
    double time = 0;
    if (haveDate) {
        if (!r.AtEnd()) {
            // A time must be set off from the date by a blank, or by T in the ISO form only. This
            // also refuses surplus digits: in "1/2/20245" the year takes four digits and the "5"
            // is no separator.
            const bool separated = r.SkipBlanks() || (iso && (r.Take(L'T') || r.Take(L't')));
            if (!separated || !ReadTime(r, &time)) return DISP_E_TYPEMISMATCH;
        }
    } else {
        if (!ReadTime(r, &time)) return DISP_E_TYPEMISMATCH;
        // A time alone belongs to day zero of the automation calendar, so "6:00 AM" becomes 0.25.
        year = 1899, month = 12, day = 30;
    }
    r.SkipBlanks();
    if (!r.AtEnd()) return DISP_E_TYPEMISMATCH;
    // Catches a day or month such as 0 or 13 before the parts are handed on as unsigned values.
    // Whether the day exists in that month is left to the result of OleDateFromParts.
    if (month < 1 || month > 12 || day < 1 || day > 31) return DISP_E_TYPEMISMATCH;
    if (!wren::OleDateFromParts(year, static_cast<unsigned>(month), static_cast<unsigned>(day), time, out)) {
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// ---------------------------------------------------------------------------------------------
// One source value

struct Scalar {
    enum class Kind { Empty, Signed, Unsigned, Real, Date, Currency, Bool, Text };
    Kind kind = Kind::Empty;
    long long i = 0;  // Signed, Currency (ten-thousandths), Bool (-1 or 0)
    unsigned long long u = 0;
    double d = 0;         // Real, Date
    bool single = false;  // Real from VT_R4
    // Points into the source BSTR without owning it, so the source VARIANT must stay alive and
    // unchanged while the Scalar is used.
    std::wstring_view text;
};

// Sorts a VARIANT into its kind by widening, which loses nothing. It returns false for types
// without a simple value, among them the interface types; Convert turns that into a type mismatch.
bool ReadScalar(const VARIANT& v, Scalar* s)
{
    using Kind = Scalar::Kind;
    switch (v.vt) {
    case VT_EMPTY: s->kind = Kind::Empty; return true;
    // The cast fixes the sign, since a plain char may be unsigned on some platforms and -1 would
    // then read as 255.
    case VT_I1: s->kind = Kind::Signed, s->i = static_cast<signed char>(v.cVal); return true;
    case VT_I2: s->kind = Kind::Signed, s->i = v.iVal; return true;
    case VT_I4: s->kind = Kind::Signed, s->i = v.lVal; return true;
    case VT_INT: s->kind = Kind::Signed, s->i = v.intVal; return true;
    case VT_I8: s->kind = Kind::Signed, s->i = v.llVal; return true;
    case VT_UI1: s->kind = Kind::Unsigned, s->u = v.bVal; return true;
    case VT_UI2: s->kind = Kind::Unsigned, s->u = v.uiVal; return true;
    case VT_UI4: s->kind = Kind::Unsigned, s->u = v.ulVal; return true;
    case VT_UINT: s->kind = Kind::Unsigned, s->u = v.uintVal; return true;
    case VT_UI8: s->kind = Kind::Unsigned, s->u = v.ullVal; return true;
    case VT_R4: s->kind = Kind::Real, s->d = v.fltVal, s->single = true; return true;
    case VT_R8: s->kind = Kind::Real, s->d = v.dblVal; return true;
    case VT_DATE: s->kind = Kind::Date, s->d = v.date; return true;
    case VT_CY: s->kind = Kind::Currency, s->i = v.cyVal.int64; return true;
    // Any non-zero boolVal counts as true and becomes exactly -1, so odd values such as 1 do not
    // reach the numeric conversions.
    case VT_BOOL: s->kind = Kind::Bool, s->i = v.boolVal ? -1 : 0; return true;
    case VT_BSTR: {
        s->kind = Kind::Text;
        // A null BSTR is read as empty text, as is usual in automation, and text stays an empty
        // view.
        if (v.bstrVal != nullptr) {
            // Text ends at its first NUL, as the Windows text conversions read it.
            const std::wstring_view all(v.bstrVal, SysStringLen(v.bstrVal));
            s->text = all.substr(0, all.find(L'\0'));
        }
        return true;
    }
    default: return false;
    }
}

// Expects a value that is already rounded. The upper test is "below hi + 1" because the largest
// 64-bit integer has no exact double: it becomes 2^63, adding 1 changes nothing, and 2^63 itself
// is still refused. NaN fails the first comparison, so it is out of range.
bool InRange(double r, double lo, double hi) { return r >= lo && r < hi + 1.0; }

// Converts to a signed integer between lo and hi, which Convert sets to the limits of the target
// type. lo must be negative and hi not, as the text branch and the unsigned comparison rely on it.
// The range is tested before out is written for integers, currency and text.
[[nodiscard]] HRESULT ToSigned(const Scalar& s, const Context& ctx, long long lo, long long hi, long long* out)
{
    using Kind = Scalar::Kind;
    switch (s.kind) {
    case Kind::Empty: *out = 0; return S_OK;
    case Kind::Signed:
    case Kind::Bool:
        if (s.i < lo || s.i > hi) return DISP_E_OVERFLOW;
        *out = s.i;
        return S_OK;
    case Kind::Unsigned:
        if (s.u > static_cast<unsigned long long>(hi)) return DISP_E_OVERFLOW;
        *out = static_cast<long long>(s.u);
        return S_OK;
    case Kind::Real:
    case Kind::Date: {
        const double r = RoundHalfEven(s.d);
        // The test must come before the cast, because casting a double outside the range of the
        // integer type is undefined.
        if (!InRange(r, static_cast<double>(lo), static_cast<double>(hi))) return DISP_E_OVERFLOW;
        *out = static_cast<long long>(r);
        if (*out < lo || *out > hi) return DISP_E_OVERFLOW;
        return S_OK;
    }
    case Kind::Currency: {
        const long long r = RoundCurrency(s.i);
        if (r < lo || r > hi) return DISP_E_OVERFLOW;
        *out = r;
        return S_OK;
    }
    case Kind::Text: {
        Decimal dec;
        HRESULT hr = ParseNumber(s.text, ctx, &dec);
        if (FAILED(hr)) return hr;
        unsigned long long magnitude = 0;
        hr = DecimalMagnitude(dec, 0, &magnitude);
        if (FAILED(hr)) return hr;
        // A negative text that rounds to zero, such as "-0.4", takes the other branch and gives 0.
        if (dec.negative && magnitude != 0) {
            // Compares magnitude - 1 with -(lo + 1) so that no step overflows, even when lo is the
            // lowest 64-bit value. For lo = -128 the limit is 127: magnitude 128 passes and
            // becomes -127 - 1 = -128, while 129 is an overflow.
            if (magnitude - 1 > static_cast<unsigned long long>(-(lo + 1))) return DISP_E_OVERFLOW;
            *out = -static_cast<long long>(magnitude - 1) - 1;
        } else {
            if (magnitude > static_cast<unsigned long long>(hi)) return DISP_E_OVERFLOW;
            *out = static_cast<long long>(magnitude);
        }
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// The unsigned counterpart of ToSigned, with zero as the lower limit. A true Boolean arrives as -1
// and so fails the sign test.
[[nodiscard]] HRESULT ToUnsigned(const Scalar& s, const Context& ctx, unsigned long long hi, unsigned long long* out)
{
    using Kind = Scalar::Kind;
    switch (s.kind) {
    case Kind::Empty: *out = 0; return S_OK;
    case Kind::Signed:
    case Kind::Bool:
        if (s.i < 0 || static_cast<unsigned long long>(s.i) > hi) return DISP_E_OVERFLOW;
        *out = static_cast<unsigned long long>(s.i);
        return S_OK;
    case Kind::Unsigned:
        if (s.u > hi) return DISP_E_OVERFLOW;
        *out = s.u;
        return S_OK;
    case Kind::Real:
    case Kind::Date: {
        // Rounding comes first, so -0.4 becomes 0 and is accepted, while -0.6 becomes -1 and is an
        // overflow.
        const double r = RoundHalfEven(s.d);
        if (!InRange(r, 0.0, static_cast<double>(hi))) return DISP_E_OVERFLOW;
        *out = static_cast<unsigned long long>(r);
        if (*out > hi) return DISP_E_OVERFLOW;
        return S_OK;
    }
    case Kind::Currency: {
        const long long r = RoundCurrency(s.i);
        if (r < 0 || static_cast<unsigned long long>(r) > hi) return DISP_E_OVERFLOW;
        *out = static_cast<unsigned long long>(r);
        return S_OK;
    }
    case Kind::Text: {
        Decimal dec;
        HRESULT hr = ParseNumber(s.text, ctx, &dec);
        if (FAILED(hr)) return hr;
        unsigned long long magnitude = 0;
        hr = DecimalMagnitude(dec, 0, &magnitude);
        if (FAILED(hr)) return hr;
        // The sign matters only if something is left after rounding: "-0.4" gives 0 and "-1" is an
        // overflow.
        if ((dec.negative && magnitude != 0) || magnitude > hi) return DISP_E_OVERFLOW;
        *out = magnitude;
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// Does no range check of its own; only a text can fail. Integers beyond 2^53 may lose their last
// digits without an error. ToFloat and ToDate build on this result.
[[nodiscard]] HRESULT ToDouble(const Scalar& s, const Context& ctx, double* out)
{
    using Kind = Scalar::Kind;
    switch (s.kind) {
    case Kind::Empty: *out = 0; return S_OK;
    case Kind::Signed:
    case Kind::Bool: *out = static_cast<double>(s.i); return S_OK;
    case Kind::Unsigned: *out = static_cast<double>(s.u); return S_OK;
    case Kind::Real:
    case Kind::Date: *out = s.d; return S_OK;
    case Kind::Currency: *out = static_cast<double>(s.i) / kCurrencyScale; return S_OK;
    case Kind::Text: {
        Decimal dec;
        const HRESULT hr = ParseNumber(s.text, ctx, &dec);
        return FAILED(hr) ? hr : DecimalToDouble(dec, out);
    }
    }
    return DISP_E_TYPEMISMATCH;
}

[[nodiscard]] HRESULT ToFloat(const Scalar& s, const Context& ctx, float* out)
{
    double d = 0;
    const HRESULT hr = ToDouble(s, ctx, &d);
    if (FAILED(hr)) return hr;
    // NaN is let through and stays NaN. The negated comparison refuses infinity together with all
    // finite values that would round to infinity as a float.
    if (!std::isnan(d) && !(std::fabs(d) < kFloatOverflow)) return DISP_E_OVERFLOW;
    *out = static_cast<float>(d);
    return S_OK;
}

// Produces ten-thousandths. Texts are scaled in decimal, so their last digit is rounded exactly;
// floating-point sources are scaled in binary and then rounded half to even.
[[nodiscard]] HRESULT ToCurrency(const Scalar& s, const Context& ctx, long long* out)
{
    using Kind = Scalar::Kind;
    // Largest whole amount that can be multiplied by 10000 without overflow: 922337203685477.
    constexpr long long kMaxWhole = std::numeric_limits<long long>::max() / kCurrencyScale;
    switch (s.kind) {
    case Kind::Empty: *out = 0; return S_OK;
    case Kind::Signed:
    case Kind::Bool:
        if (s.i > kMaxWhole || s.i < -kMaxWhole) return DISP_E_OVERFLOW;
        *out = s.i * kCurrencyScale;
        return S_OK;
    case Kind::Unsigned:
        if (s.u > static_cast<unsigned long long>(kMaxWhole)) return DISP_E_OVERFLOW;
        *out = static_cast<long long>(s.u) * kCurrencyScale;
        return S_OK;
    case Kind::Real:
    case Kind::Date: {
        const double r = RoundHalfEven(s.d * kCurrencyScale);
        // Both limits are exact doubles, and the upper one is excluded because 2^63 does not fit.
        // Written as a negated test so that NaN is refused as well.
        if (!(r >= -0x1p63 && r < 0x1p63)) return DISP_E_OVERFLOW;
        *out = static_cast<long long>(r);
        return S_OK;
    }
    case Kind::Currency: *out = s.i; return S_OK;
    case Kind::Text: {
        Decimal dec;
        HRESULT hr = ParseNumber(s.text, ctx, &dec);
        if (FAILED(hr)) return hr;
        unsigned long long magnitude = 0;
        // The shift moves the decimal point four places before rounding: "1.23455" becomes 12345
        // with a dropped 5, a tie on an odd number, so the result is 12346, which is 1.2346.
        hr = DecimalMagnitude(dec, 4, &magnitude);
        if (FAILED(hr)) return hr;
        constexpr auto kMax = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
        if (dec.negative && magnitude != 0) {
            // The negative side reaches one further than the positive. Subtracting 1 before the
            // cast and again after the negation gets there without signed overflow.
            if (magnitude > kMax + 1) return DISP_E_OVERFLOW;
            *out = -static_cast<long long>(magnitude - 1) - 1;
        } else {
            if (magnitude > kMax) return DISP_E_OVERFLOW;
            *out = static_cast<long long>(magnitude);
        }
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// Numbers are compared with zero without rounding, so 0.4 is True, and so is NaN. Words are tried
// before numbers, and a text that is neither returns the error from ParseNumber.
[[nodiscard]] HRESULT ToBool(const Scalar& s, const Context& ctx, bool* out)
{
    using Kind = Scalar::Kind;
    switch (s.kind) {
    case Kind::Empty: *out = false; return S_OK;
    case Kind::Signed:
    case Kind::Bool:
    case Kind::Currency: *out = s.i != 0; return S_OK;
    case Kind::Unsigned: *out = s.u != 0; return S_OK;
    case Kind::Real:
    case Kind::Date: *out = s.d != 0; return S_OK;
    case Kind::Text: {
        const std::wstring_view t = Trim(s.text);
        if (EqualsNoCase(t, L"True") || EqualsNoCase(t, L"#TRUE#")) {
            *out = true;
            return S_OK;
        }
        if (EqualsNoCase(t, L"False") || EqualsNoCase(t, L"#FALSE#")) {
            *out = false;
            return S_OK;
        }
        Decimal dec;
        const HRESULT hr = ParseNumber(t, ctx, &dec);
        if (FAILED(hr)) return hr;
        *out = !dec.digits.empty();
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// Texts are read as dates and nothing else, so the text "45000" is a mismatch although the number
// 45000 can convert. Every other kind is taken as a day count and must pass IsValidOleDate.
[[nodiscard]] HRESULT ToDate(const Scalar& s, const Context& ctx, double* out)
{
    if (s.kind == Scalar::Kind::Text) {
        return ParseDate(s.text, out);
    }
    double d = 0;
    const HRESULT hr = ToDouble(s, ctx, &d);
    if (FAILED(hr)) return hr;
    if (!wren::IsValidOleDate(d)) return DISP_E_OVERFLOW;
    *out = d;
    return S_OK;
}

[[nodiscard]] HRESULT ToText(const Scalar& s, const Context& ctx, std::wstring* out)
{
    using Kind = Scalar::Kind;
    switch (s.kind) {
    case Kind::Empty: out->clear(); return S_OK;
    case Kind::Signed: *out = std::to_wstring(s.i); return S_OK;
    case Kind::Unsigned: *out = std::to_wstring(s.u); return S_OK;
    // A float widened to double carries its binary error into the later digits: 0.1 from VT_R4
    // would print as 0.100000001490116 with 15 digits, so it gets only 7.
    case Kind::Real: *out = FormatReal(s.d, s.single ? kFloatDigits : kDoubleDigits, ctx); return S_OK;
    case Kind::Date: return FormatDate(s.d, 0, out);
    case Kind::Currency: *out = FormatCurrency(s.i, ctx); return S_OK;
    case Kind::Bool:
        if (ctx.flags & VARIANT_ALPHABOOL)
            *out = s.i ? L"True" : L"False";
        else
            *out = s.i ? L"-1" : L"0";
        return S_OK;
    case Kind::Text: *out = std::wstring(s.text); return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

// ---------------------------------------------------------------------------------------------
// Types

bool IsScalarType(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_BOOL:
    case VT_ERROR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
    case VT_RECORD: return true;
    default: return false;
    }
}

// Decides between DISP_E_BADVARTYPE and the later type mismatch. VT_BYREF fails here, so a source
// by reference must be resolved before Convert sees it.
bool IsKnownType(VARTYPE vt)
{
    if (vt & (VT_BYREF | VT_VECTOR | VT_RESERVED)) return false;
    if (vt & VT_ARRAY) {
        const auto element = static_cast<VARTYPE>(vt & ~VT_ARRAY);
        // An array needs elements that have a value, so arrays of VT_EMPTY or VT_NULL are refused.
        return element == VT_VARIANT || (IsScalarType(element) && element != VT_EMPTY && element != VT_NULL);
    }
    return IsScalarType(vt);
}

// Asks the object for the other interface. On success out owns the reference that QueryInterface
// added; on failure its type is set back to VT_EMPTY. The source keeps its own reference.
[[nodiscard]] HRESULT ToInterface(const VARIANT& in, VARTYPE vt, VARIANT* out)
{
    if (in.vt != VT_UNKNOWN && in.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    out->vt = vt;
    out->punkVal = nullptr;
    // A null pointer has no object to ask and converts to a null pointer of the new type.
    if (in.punkVal == nullptr) return S_OK;
    void* query = nullptr;
    const HRESULT hr = in.punkVal->QueryInterface(vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &query);
    // Success with a null pointer is treated like a missing interface, so the caller does not get
    // S_OK for an object that is not there.
    if (hr == E_NOINTERFACE || (SUCCEEDED(hr) && query == nullptr)) {
        out->vt = VT_EMPTY;
        return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) {
        out->vt = VT_EMPTY;
        return hr;
    }
    out->punkVal = static_cast<IUnknown*>(query);
    return S_OK;
}

// The new BSTR belongs to out, which must be empty on entry because its old content is not
// released. The type is set only after the allocation succeeded.
[[nodiscard]] HRESULT StoreText(const std::wstring& text, VARIANT* out)
{
    BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (b == nullptr) return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    out->bstrVal = b;
    return S_OK;
}

// Converts in (not by reference) into out (empty); out stays empty on failure.
[[nodiscard]] HRESULT Convert(const VARIANT& in, const Context& ctx, VARTYPE vt, VARIANT* out)
{
    const VARTYPE from = in.vt;
    if (!IsKnownType(from) || !IsKnownType(vt)) return DISP_E_BADVARTYPE;
    if ((from & VT_ARRAY) || (vt & VT_ARRAY)) {
        // VariantCopy makes an own copy of the array, so clearing the source later does not affect
        // the result.
        return from == vt ? VariantCopy(out, &in) : DISP_E_TYPEMISMATCH;
    }
    if (from == vt) return VariantCopy(out, &in);
    // Nothing is written because out is already VT_EMPTY. This stands after the same-type test and
    // before the VT_NULL test, which would otherwise give the same mismatch for null but never let
    // other types be dropped.
    if (vt == VT_EMPTY) return from == VT_NULL ? DISP_E_TYPEMISMATCH : S_OK;
    // Same-type pairs were copied above, so whatever still involves VT_NULL or VT_RECORD has no
    // conversion.
    if (from == VT_NULL || vt == VT_NULL || vt == VT_RECORD || from == VT_RECORD) return DISP_E_TYPEMISMATCH;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) return ToInterface(in, vt, out);
    if (from == VT_ERROR) {
        // The error code is handed over bit for bit as a VT_I4; even VT_INT is refused as a
        // target.
        if (vt != VT_I4) return DISP_E_TYPEMISMATCH;
        out->vt = VT_I4;
        out->lVal = in.scode;
        return S_OK;
    }
    if (vt == VT_ERROR) return DISP_E_TYPEMISMATCH;

    Scalar s;
    if (!ReadScalar(in, &s)) return DISP_E_TYPEMISMATCH;  // interfaces

    HRESULT hr = S_OK;
    long long i = 0;
    unsigned long long u = 0;
    // Each case writes its member even when the conversion failed; the value is then a harmless
    // default or partial result under a type that is still VT_EMPTY. The type is set once, after
    // hr has been checked.
    switch (vt) {
    case VT_I1:
        hr = ToSigned(s, ctx, -128, 127, &i);
        out->cVal = static_cast<CHAR>(static_cast<signed char>(i));
        break;
    case VT_I2:
        hr = ToSigned(s, ctx, -32768, 32767, &i);
        out->iVal = static_cast<SHORT>(i);
        break;
    case VT_I4:
    case VT_INT:
        // VT_INT shares the range and the storage of VT_I4, so both write lVal; VT_UI4 and VT_UINT
        // share ulVal in the same way.
        hr = ToSigned(s, ctx, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(), &i);
        out->lVal = static_cast<LONG>(i);
        break;
    case VT_I8:
        hr = ToSigned(s, ctx, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max(), &i);
        out->llVal = i;
        break;
    case VT_UI1:
        hr = ToUnsigned(s, ctx, 0xFF, &u);
        out->bVal = static_cast<BYTE>(u);
        break;
    case VT_UI2:
        hr = ToUnsigned(s, ctx, 0xFFFF, &u);
        out->uiVal = static_cast<USHORT>(u);
        break;
    case VT_UI4:
    case VT_UINT:
        hr = ToUnsigned(s, ctx, 0xFFFFFFFFull, &u);
        out->ulVal = static_cast<ULONG>(u);
        break;
    case VT_UI8:
        hr = ToUnsigned(s, ctx, std::numeric_limits<unsigned long long>::max(), &u);
        out->ullVal = u;
        break;
    case VT_R4: {
        float f = 0;
        hr = ToFloat(s, ctx, &f);
        out->fltVal = f;
        break;
    }
    case VT_R8: {
        double d = 0;
        hr = ToDouble(s, ctx, &d);
        out->dblVal = d;
        break;
    }
    case VT_DATE: {
        double d = 0;
        hr = ToDate(s, ctx, &d);
        out->date = d;
        break;
    }
    case VT_CY: {
        long long cy = 0;
        hr = ToCurrency(s, ctx, &cy);
        out->cyVal.int64 = cy;
        break;
    }
    case VT_BOOL: {
        bool b = false;
        hr = ToBool(s, ctx, &b);
        out->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    case VT_BSTR: {
        std::wstring text;
        hr = ToText(s, ctx, &text);
        // StoreText sets the type itself and leaves out empty when the allocation fails, so its
        // result can be returned directly.
        if (SUCCEEDED(hr)) return StoreText(text, out);
        break;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr)) {
        // Wipes the member written above. No release is needed, because no case that reaches this
        // point stored anything that out would own.
        VariantInit(out);
        return hr;
    }
    out->vt = vt;
    return S_OK;
}

// Wraps a plain string in a temporary BSTR variant and runs the common conversion. out must be an
// initialized, empty VARIANT. Only LOCALE_NOUSEROVERRIDE is used from dwFlags.
[[nodiscard]] HRESULT ConvertFromText(LPCOLESTR text, LCID lcid, ULONG dwFlags, VARTYPE vt, VARIANT* out)
{
    if (text == nullptr || out == nullptr) return E_INVALIDARG;
    const Context ctx = MakeContext(lcid, (dwFlags & LOCALE_NOUSEROVERRIDE) != 0, 0);
    VARIANT in;
    VariantInit(&in);
    // The conversions read a counted string: give them a copy of the text.
    BSTR copy = SysAllocString(text);
    if (copy == nullptr) return E_OUTOFMEMORY;
    in.vt = VT_BSTR;
    in.bstrVal = copy;
    const HRESULT hr = Convert(in, ctx, vt, out);
    // The copy is released on success and failure alike. The results keep no pointer into it,
    // since numbers and dates are stored by value.
    SysFreeString(copy);
    return hr;
}

// The text counterpart of ConvertFromText. out is set to null first, so a failed call leaves no
// stale pointer. The flags in the context are 0, so a Boolean would be written as "-1" or "0".
[[nodiscard]] HRESULT ConvertToText(const VARIANT& in, LCID lcid, ULONG dwFlags, BSTR* out)
{
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    const Context ctx = MakeContext(lcid, (dwFlags & LOCALE_NOUSEROVERRIDE) != 0, 0);
    VARIANT result;
    VariantInit(&result);
    const HRESULT hr = Convert(in, ctx, VT_BSTR, &result);
    // Ownership of the BSTR passes to the caller, so result is deliberately not cleared.
    if (SUCCEEDED(hr)) *out = result.bstrVal;
    return hr;
}

}  // namespace

HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, unsigned short flags, VARTYPE vt)
{
    return VariantChangeTypeEx(dest, src, LOCALE_USER_DEFAULT, flags, vt);
}

// Works in three stages: resolve a reference into direct, convert into result, and only then
// replace dest. Since dest is not touched before the conversion succeeded, it may be the same
// VARIANT as src, and an error leaves its old value in place.
HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid, unsigned short flags, VARTYPE vt)
{
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    // Converting in place to the same type needs no work. The type must still be known, so that
    // VT_BYREF or a bad type reaches Convert and gets its error.
    if (dest == src && vt == src->vt && IsKnownType(vt)) {
        return S_OK;
    }
    VARIANT direct;
    VariantInit(&direct);
    const VARIANT* from = src;
    if (src->vt & VT_BYREF) {
        // Takes an own copy of the value pointed at, which direct then has to release.
        const HRESULT hr = VariantCopyInd(&direct, src);
        if (FAILED(hr)) {
            return hr;
        }
        from = &direct;
    }
    const Context ctx = MakeContext(lcid, (flags & VARIANT_NOUSEROVERRIDE) != 0, flags);
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = Convert(*from, ctx, vt, &result);
    // Done before hr is looked at, so both paths release the copy. result holds its own strings,
    // arrays and references and does not depend on it.
    VariantClear(&direct);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // Clearing can fail, for example for a locked array. Then dest keeps its value and the new
    // result is dropped.
    hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // Moves the value by copying its bytes: dest now owns any string, array or interface, so
    // result must not be cleared afterwards.
    std::memcpy(dest, &result, sizeof result);
    return S_OK;
}

namespace {

// The text conversion of one scalar, through a VARIANT of the target type.
template <class T>
HRESULT ScalarFromText(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, VARTYPE vt, T VARIANT::*member, T* out)
{
    if (out == nullptr) return E_INVALIDARG;
    VARIANT v;
    VariantInit(&v);
    const HRESULT hr = ConvertFromText(strIn, lcid, dwFlags, vt, &v);
    if (SUCCEEDED(hr)) *out = v.*member;
    return hr;
}

// Builds the source VARIANT on the stack from a plain value. As above, member and vt must belong
// together, and the value must own nothing, since v is not cleared.
template <class T>
HRESULT TextFromScalar(T value, VARTYPE vt, T VARIANT::*member, LCID lcid, ULONG dwFlags, BSTR* pbstrOut)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    v.*member = value;
    return ConvertToText(v, lcid, dwFlags, pbstrOut);
}

}  // namespace

HRESULT VarR8FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DOUBLE* pdblOut)
{
    return ScalarFromText(strIn, lcid, dwFlags, VT_R8, &VARIANT::dblVal, pdblOut);
}

HRESULT VarR4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, FLOAT* pfltOut)
{
    return ScalarFromText(strIn, lcid, dwFlags, VT_R4, &VARIANT::fltVal, pfltOut);
}

HRESULT VarI4FromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, LONG* plOut)
{
    return ScalarFromText(strIn, lcid, dwFlags, VT_I4, &VARIANT::lVal, plOut);
}

HRESULT VarBoolFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, VARIANT_BOOL* pboolOut)
{
    return ScalarFromText(strIn, lcid, dwFlags, VT_BOOL, &VARIANT::boolVal, pboolOut);
}

HRESULT VarDateFromStr(LPCOLESTR strIn, LCID lcid, ULONG dwFlags, DATE* pdateOut)
{
    return ScalarFromText(strIn, lcid, dwFlags, VT_DATE, &VARIANT::date, pdateOut);
}

HRESULT VarBstrFromR8(DOUBLE dblIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut)
{
    return TextFromScalar(dblIn, VT_R8, &VARIANT::dblVal, lcid, dwFlags, pbstrOut);
}

HRESULT VarBstrFromR4(FLOAT fltIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut)
{
    return TextFromScalar(fltIn, VT_R4, &VARIANT::fltVal, lcid, dwFlags, pbstrOut);
}

HRESULT VarBstrFromI4(LONG lIn, LCID lcid, ULONG dwFlags, BSTR* pbstrOut)
{
    return TextFromScalar(lIn, VT_I4, &VARIANT::lVal, lcid, dwFlags, pbstrOut);
}

// Calls FormatDate directly because the path through Convert passes no date flags, and
// VAR_DATEVALUEONLY and VAR_TIMEVALUEONLY would be lost. The LCID is ignored, as the date format
// is fixed.
HRESULT VarBstrFromDate(DATE dateIn, LCID, ULONG dwFlags, BSTR* pbstrOut)
{
    if (pbstrOut == nullptr) return E_INVALIDARG;
    *pbstrOut = nullptr;
    std::wstring text;
    const HRESULT hr = FormatDate(dateIn, dwFlags, &text);
    if (FAILED(hr)) return hr;
    *pbstrOut = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *pbstrOut ? S_OK : E_OUTOFMEMORY;
}

INT VariantTimeToSystemTime(DOUBLE vtime, SYSTEMTIME* lpSystemTime)
{
    wren::OleDateParts p;
    if (lpSystemTime == nullptr || !wren::OleDateToParts(vtime, &p)) {
        return FALSE;
    }
    // 1 January 1970 was a Thursday (4).
    const long long unixDay = p.dayNumber + kOleEpochFromUnix;
    // The remainder of a negative day number is negative, so 7 is added before the final
    // remainder. Day zero gives -25569 % 7 = -5, then -5 + 7 + 4 = 6: Saturday, counting from
    // Sunday as 0.
    const long long weekday = ((unixDay % 7) + 7 + 4) % 7;
    lpSystemTime->wYear = static_cast<WORD>(p.year);
    lpSystemTime->wMonth = static_cast<WORD>(p.month);
    lpSystemTime->wDayOfWeek = static_cast<WORD>(weekday);
    lpSystemTime->wDay = static_cast<WORD>(p.day);
    lpSystemTime->wHour = static_cast<WORD>(p.hour);
    lpSystemTime->wMinute = static_cast<WORD>(p.minute);
    lpSystemTime->wSecond = static_cast<WORD>(p.second);
    lpSystemTime->wMilliseconds = 0;
    return TRUE;
}

// Ignores wDayOfWeek and wMilliseconds, so the result has whole seconds.
INT SystemTimeToVariantTime(const SYSTEMTIME* lpSystemTime, DOUBLE* pvtime)
{
    if (lpSystemTime == nullptr || pvtime == nullptr) {
        return FALSE;
    }
    const SYSTEMTIME& t = *lpSystemTime;
    // These limits keep the fraction below 1, so the time cannot spill into the next day. The date
    // itself is judged by OleDateFromParts, whose answer becomes the return value.
    if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59) {
        return FALSE;
    }
    const double fraction = static_cast<double>(t.wHour * 3600 + t.wMinute * 60 + t.wSecond) / kSecondsPerDay;
    return wren::OleDateFromParts(t.wYear, t.wMonth, t.wDay, fraction, pvtime) ? TRUE : FALSE;
}
