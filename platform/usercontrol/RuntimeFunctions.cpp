/*
 * Formats numbers, dates and truth values by pattern, and converts between text, numbers and
 * variants. Format first looks for a named format, then lets the first section of the pattern
 * decide between date and number. A number goes through Sections, ParseNumber and
 * FormatNumberSection; a date goes through FormatDateSection, which calls itself again for letters
 * that stand for a whole date or time. A value that does not convert to the kind asked for comes
 * out as its plain text. The checked conversions report failure by HRESULT instead, and nothing is
 * kept between calls.
 */
#include "platform/usercontrol/RuntimeFunctions.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/VariantConvert.h"
#include "platform/threading/WallClock.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <vector>

namespace wren::rt {
namespace {

// Text conversions and separators use this one locale, so numbers are read and written by the same
// rules. Str stays outside it with the invariant locale.
constexpr LCID kUser = LOCALE_USER_DEFAULT;

// GetLocaleInfoW returns 0 on failure, also when the text does not fit the buffer, and the result
// is then empty.
std::wstring LocaleText(LCTYPE type)
{
    wchar_t buffer[64] = {};
    return GetLocaleInfoW(kUser, type, buffer, 64) > 0 ? std::wstring(buffer) : std::wstring();
}

// Compares character by character after lowering each, so texts of different length are never
// equal.
bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

// The length test comes first, so a prefix running past the end gives false and substr is not
// asked for it.
bool StartsNoCase(std::wstring_view text, std::size_t at, std::wstring_view prefix)
{
    return at + prefix.size() <= text.size() && EqualsNoCase(text.substr(at, prefix.size()), prefix);
}

// ---- Patterns: sections and literals.

// The sections of a pattern, split at ";" outside quotes and escapes.
std::vector<std::wstring> Sections(std::wstring_view pattern)
{
    // Starts with one empty section, so callers may use the first even for an empty pattern.
    std::vector<std::wstring> sections(1);
    bool quoted = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t c = pattern[i];
        if (c == L'"') {
            quoted = !quoted;
        } else if (c == L'\\' && !quoted && i + 1 < pattern.size()) {
            // Quotes and backslashes stay in the section, because the number and date formatters
            // interpret them again. Here the escaped character is only stepped over, so that "\;"
            // does not split.
            sections.back() += c;
            sections.back() += pattern[++i];
            continue;
        } else if (c == L';' && !quoted) {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// Whether a section formats dates and times rather than numbers.
bool IsDateSection(std::wstring_view section)
{
    // Quoted and escaped letters do not count, so 0 "days" is a number pattern, while an unquoted
    // d would make it a date.
    bool quoted = false;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const wchar_t c = section[i];
        if (c == L'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == L'\\') {
            ++i;
        } else if (std::wcschr(L"dDmMyYhHnNsSwWqQcCtT", c) != nullptr) {
            // One such letter is enough: "hh:nn" is a date section at its first character, and
            // "#,##0.00" has none.
            return true;
        } else if (StartsNoCase(section, i, L"AM/PM") || StartsNoCase(section, i, L"A/P")) {
            return true;
        }
    }
    return false;
}

// ---- Numbers.

struct NumberPattern {
    std::wstring prefix;
    std::wstring suffix;
    int integerZeros = 0;  // "0" before the point
    int decimalZeros = 0;  // "0" after the point
    int decimalHashes = 0;
    bool point = false;
    bool grouping = false;
    bool percent = false;
    bool scientific = false;
    bool exponentSignAlways = false;
    int exponentZeros = 0;
};

// Reads one section into counts and flags. "$#,##0.00" gives the prefix "$", grouping, one integer
// zero and two decimal zeros. Literals before the first placeholder go to the prefix, later ones
// to the suffix.
NumberPattern ParseNumber(std::wstring_view section)
{
    NumberPattern p;
    bool inNumber = false;
    bool afterNumber = false;
    bool quoted = false;
    auto literal = [&](wchar_t c) { (afterNumber || inNumber ? p.suffix : p.prefix) += c; };
    for (std::size_t i = 0; i < section.size(); ++i) {
        const wchar_t c = section[i];
        if (quoted) {
            if (c == L'"') {
                quoted = false;
            } else {
                literal(c);
            }
            continue;
        }
        switch (c) {
        case L'"': quoted = true; break;
        case L'\\':
            if (i + 1 < section.size()) literal(section[++i]);
            break;
        case L'0':
        case L'#':
            if (p.scientific) {
                // After the exponent mark, "0" and "#" alike count towards the least number of
                // exponent digits.
                ++p.exponentZeros;
            } else if (p.point) {
                (c == L'0' ? p.decimalZeros : p.decimalHashes) += 1;
                if (c == L'0') p.decimalHashes = 0;
            } else if (c == L'0') {
                ++p.integerZeros;
            }
            inNumber = true;
            break;
        case L'.':
            if (!p.scientific) {
                p.point = true;
                inNumber = true;
            } else {
                literal(c);
            }
            break;
        case L',':
            // A comma between integer placeholders turns grouping on, wherever it stands; its
            // place does not set the group size. Before the number or after the point it is a
            // literal.
            if (inNumber && !p.point) {
                p.grouping = true;
            } else {
                literal(c);
            }
            break;
        case L'%':
            // The sign is remembered for the scaling by 100 and is also kept as a literal, so it
            // is printed where it stood.
            p.percent = true;
            literal(c);
            break;
        case L'E':
        case L'e':
            // Only an E followed by a sign, after a placeholder, begins an exponent; another E is
            // an ordinary literal.
            if (inNumber && i + 1 < section.size() && (section[i + 1] == L'+' || section[i + 1] == L'-')) {
                p.scientific = true;
                p.exponentSignAlways = section[i + 1] == L'+';
                p.suffix.clear();
                // Steps over the sign, which the flag already records.
                ++i;
                break;
            }
            literal(c);
            break;
        default:
            if (inNumber) afterNumber = true;
            literal(c);
            break;
        }
    }
    return p;
}

// A separator goes before each digit that has a multiple of three digits from itself to the end:
// "1234567" gets one before the 2 and one before the 5, giving "1,234,567".
std::wstring Group(const std::wstring& digits, const std::wstring& separator)
{
    std::wstring out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// The digits of |value| rounded to `decimals` places (halves away from zero): integer and fraction.
void Digits(double value, int decimals, std::wstring* integer, std::wstring* fraction)
{
    char buffer[400];
    // The tiny relative nudge lifts values whose binary form falls just short of a half. 1.005 is
    // stored slightly below itself and would print as 1.00 with two decimals; nudged, it prints as
    // 1.01. The largest double has 309 integer digits, which the buffer holds, and snprintf cuts
    // rather than overruns.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value) + std::fabs(value) * 1e-15);
    std::string text(buffer);
    const std::size_t dot = text.find('.');
    integer->assign(text.begin(), dot == std::string::npos ? text.end() : text.begin() + static_cast<long>(dot));
    fraction->clear();
    if (dot != std::string::npos) fraction->assign(text.begin() + static_cast<long>(dot) + 1, text.end());
}

// Builds the text from the inside out: scale, round to digits, trim or pad, group, then add point,
// exponent and literals. The sign is not handled here; FormatNumber passes the magnitude.
std::wstring FormatNumberSection(double value, const NumberPattern& p)
{
    const std::wstring decimalSeparator = LocaleText(LOCALE_SDECIMAL);
    const std::wstring thousandSeparator = LocaleText(LOCALE_STHOUSAND);
    if (p.percent) value *= 100;
    const int decimals = p.decimalZeros + p.decimalHashes;
    std::wstring exponent;
    if (p.scientific) {
        int power = 0;
        if (value != 0) {
            const int integerPlaces = std::max(p.integerZeros, 1);
            // Chooses the power that leaves as many integer digits as the pattern has zeros, at
            // least one. 12345 in "0.00E+00" has a logarithm of about 4.09, so the power is 4 and
            // the value becomes 1.2345, printed as "1.23E+04".
            power = static_cast<int>(std::floor(std::log10(std::fabs(value)))) - (integerPlaces - 1);
            value /= std::pow(10.0, power);
            // Rounding may carry into one more integer digit.
            if (std::fabs(value) + 0.5 * std::pow(10.0, -decimals) >= std::pow(10.0, integerPlaces)) {
                // 9.996 with two decimals would print as "10.00"; dividing once more and raising
                // the power gives "1.00E+01".
                value /= 10;
                ++power;
            }
        }
        std::wstring powerDigits = std::to_wstring(std::abs(power));
        while (static_cast<int>(powerDigits.size()) < p.exponentZeros) powerDigits.insert(0, 1, L'0');
        exponent = L"E";
        if (power < 0) {
            exponent += L'-';
        } else if (p.exponentSignAlways) {
            exponent += L'+';
        }
        exponent += powerDigits;
    }
    std::wstring integer;
    std::wstring fraction;
    Digits(value, decimals, &integer, &fraction);
    // Without an integer zero in the pattern a lone 0 is dropped, so 0.5 in "#.##" gives ".5".
    if (integer == L"0" && p.integerZeros == 0) integer.clear();
    while (static_cast<int>(integer.size()) < p.integerZeros) integer.insert(0, 1, L'0');
    // Optional trailing digits go when they are zeros.
    while (static_cast<int>(fraction.size()) > p.decimalZeros && !fraction.empty() && fraction.back() == L'0') {
        fraction.pop_back();
    }
    std::wstring number = p.grouping ? Group(integer, thousandSeparator) : integer;
    // The point goes when all optional decimals were trimmed, so 5 in "0.##" gives "5". A pattern
    // that ends in the point, such as "0.", keeps it.
    if (p.point && (!fraction.empty() || decimals == 0)) {
        number += decimalSeparator;
        number += fraction;
    }
    return p.prefix + number + exponent + p.suffix;
}

// ---- Dates.

constexpr std::array<const wchar_t*, 12> kMonths = {L"January",   L"February", L"March",    L"April",
                                                    L"May",       L"June",     L"July",     L"August",
                                                    L"September", L"October",  L"November", L"December"};
// Indexed by SYSTEMTIME's wDayOfWeek, where 0 is Sunday, so the order must stay. Like the month
// names, these are English whatever the user's locale.
constexpr std::array<const wchar_t*, 7> kDays = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                                 L"Thursday", L"Friday", L"Saturday"};

std::wstring Two(int n) { return (n < 10 ? L"0" : L"") + std::to_wstring(n); }

// Declared ahead because the helpers below call it and it calls them back.
std::wstring FormatDateSection(DATE date, std::wstring_view section);

std::wstring ShortDatePattern()
{
    // The locale's short date in the pattern letters of Format ("M/d/yyyy" -> "m/d/yyyy").
    std::wstring pattern = LocaleText(LOCALE_SSHORTDATE);
    for (wchar_t& c : pattern) {
        if (c == L'M') c = L'm';
    }
    return pattern;
}

std::wstring LongTime(DATE date) { return FormatDateSection(date, L"h:nn:ss AM/PM"); }

// Leaves out the part that says nothing: a whole day prints as the date alone, and a time on day
// zero as the time alone, so 0.5 gives "12:00:00 PM" where the locale separates times with colons.
std::wstring GeneralDate(DATE date)
{
    // A DATE counts its time away from zero even before day zero: -1.25 is 6:00 on 29 December
    // 1899. Cutting towards zero therefore gives the day, where floor would give the day before.
    const double day = std::trunc(date);
    const bool hasTime = date != day;
    if (day == 0 && hasTime) return LongTime(date);
    std::wstring text = FormatDateSection(date, ShortDatePattern());
    if (hasTime) text += L" " + LongTime(date);
    return text;
}

// Walks the section run by run; a run is one letter repeated in either case, and its length picks
// the form. A date outside the range of SYSTEMTIME gives an empty text.
std::wstring FormatDateSection(DATE date, std::wstring_view section)
{
    SYSTEMTIME t{};
    if (!VariantTimeToSystemTime(date, &t)) return std::wstring();
    // Twelve-hour clock when the section asks for AM/PM.
    bool twelve = false;
    for (std::size_t i = 0; i < section.size(); ++i) {
        if (StartsNoCase(section, i, L"AM/PM") || StartsNoCase(section, i, L"A/P") ||
            StartsNoCase(section, i, L"AMPM")) {
            twelve = true;
        }
    }
    const std::wstring dateSeparator = LocaleText(LOCALE_SDATE);
    const std::wstring timeSeparator = LocaleText(LOCALE_STIME);
    std::wstring out;
    bool afterHour = false;
    for (std::size_t i = 0; i < section.size();) {
        const wchar_t c = section[i];
        std::size_t run = 1;
        while (i + run < section.size() && std::towlower(section[i + run]) == std::towlower(c)) ++run;
        const wchar_t lower = static_cast<wchar_t>(std::towlower(c));
        // Tells whether seconds come next, past blanks, colons and points, so the m's in "m:ss"
        // are read as minutes without an hour before them.
        auto minuteFollows = [&] {
            std::size_t j = i + run;
            while (j < section.size() && std::wcschr(L" :.", section[j]) != nullptr) ++j;
            return j < section.size() && std::towlower(section[j]) == L's';
        };
        if (c == L'"') {
            const std::size_t end = section.find(L'"', i + 1);
            // A quote that is never closed takes the rest of the section as literal text.
            out.append(section.substr(i + 1, (end == std::wstring_view::npos ? section.size() : end) - i - 1));
            i = end == std::wstring_view::npos ? section.size() : end + 1;
            continue;
        }
        if (c == L'\\' && i + 1 < section.size()) {
            out += section[i + 1];
            i += 2;
            continue;
        }
        // The markers are matched before the switch, which would otherwise take the M in them for
        // a month or minute. The case of the first letter decides the case of the output.
        if (StartsNoCase(section, i, L"AM/PM")) {
            const bool upper = section[i] == L'A';
            out += t.wHour < 12 ? (upper ? L"AM" : L"am") : (upper ? L"PM" : L"pm");
            i += 5;
            continue;
        }
        if (StartsNoCase(section, i, L"A/P")) {
            const bool upper = section[i] == L'A';
            out += t.wHour < 12 ? (upper ? L'A' : L'a') : (upper ? L'P' : L'p');
            i += 3;
            continue;
        }
        // Unlike the two forms above, this one prints the locale's own morning and afternoon
        // texts.
        if (StartsNoCase(section, i, L"AMPM")) {
            out += LocaleText(t.wHour < 12 ? LOCALE_S1159 : LOCALE_S2359);
            i += 4;
            continue;
        }
        switch (lower) {
        case L'c': out += GeneralDate(date); break;
        case L'd':
            if (run == 1) {
                out += std::to_wstring(t.wDay);
            } else if (run == 2) {
                out += Two(t.wDay);
            } else if (run == 3) {
                out += std::wstring(kDays[t.wDayOfWeek]).substr(0, 3);
            } else if (run == 4) {
                out += kDays[t.wDayOfWeek];
            } else if (run == 5) {
                out += FormatDateSection(date, ShortDatePattern());
            } else {
                out += FormatDateSection(date, L"dddd, mmmm d, yyyy");
            }
            break;
        case L'm':
            // One or two m's mean minutes just after an hour or just before seconds, otherwise the
            // month: "h:mm" prints minutes, "mm/dd" the month. Three or more are always a month
            // name.
            if (run <= 2 && (afterHour || minuteFollows())) {
                out += run == 1 ? std::to_wstring(t.wMinute) : Two(t.wMinute);
            } else if (run == 1) {
                out += std::to_wstring(t.wMonth);
            } else if (run == 2) {
                out += Two(t.wMonth);
            } else if (run == 3) {
                out += std::wstring(kMonths[t.wMonth - 1]).substr(0, 3);
            } else {
                out += kMonths[t.wMonth - 1];
            }
            afterHour = false;
            break;
        case L'n':
            out += run == 1 ? std::to_wstring(t.wMinute) : Two(t.wMinute);
            afterHour = false;
            break;
        case L'y':
            if (run == 1) {
                const DATE firstOfYear = [&] {
                    SYSTEMTIME first{};
                    first.wYear = t.wYear;
                    first.wMonth = 1;
                    first.wDay = 1;
                    DATE d = 0;
                    SystemTimeToVariantTime(&first, &d);
                    return d;
                }();
                // A single y is the day of the year, counted from 1: 1 February lies 31 days after
                // 1 January and gives 32.
                out += std::to_wstring(static_cast<int>(std::trunc(date) - firstOfYear) + 1);
            } else if (run <= 3) {
                out += Two(t.wYear % 100);
            } else {
                out += std::to_wstring(t.wYear);
            }
            break;
        case L'h': {
            int hour = t.wHour;
            // Hours 0 and 12 both show as 12 on the twelve-hour clock, and 13 shows as 1.
            if (twelve) hour = hour % 12 == 0 ? 12 : hour % 12;
            out += run == 1 ? std::to_wstring(hour) : Two(hour);
            afterHour = true;
            i += run;
            continue;
        }
        case L's': out += run == 1 ? std::to_wstring(t.wSecond) : Two(t.wSecond); break;
        case L'w': out += std::to_wstring(t.wDayOfWeek + 1); break;
        // Months 1 to 3 give 1; May gives (5 - 1) / 3 + 1 = 2.
        case L'q': out += std::to_wstring((t.wMonth - 1) / 3 + 1); break;
        case L't':
            // Only a run of exactly five means the long time; other runs of t are printed as they
            // stand.
            if (run == 5) {
                out += LongTime(date);
                break;
            }
            out.append(run, c);
            break;
        case L'/':
            for (std::size_t k = 0; k < run; ++k) out += dateSeparator;
            break;
        case L':':
            for (std::size_t k = 0; k < run; ++k) out += timeSeparator;
            break;
        default: out.append(section.substr(i, run)); break;
        }
        // Blanks and colons keep the mark that an hour came before, so "h:mm" and "h mm" both read
        // minutes. Other characters drop it, so the m in "h/m" is the month.
        if (lower != L' ' && lower != L':' && lower != L'h') {
            if (lower != L'm' && lower != L'n') afterHour = afterHour && false;
        }
        i += run;
    }
    return out;
}

// ---- Named formats.

enum class Named { None, GeneralNumber, Boolean, Date, Number };

struct NamedFormat {
    const wchar_t* name;
    Named kind;
    const wchar_t* pattern;  // Number and Date kinds; Boolean: "true text/false text"
};

// These patterns run through the same formatters as a caller's own, so an entry must follow their
// syntax. The Boolean entries are the exception: Format splits them at the slash, with the text
// for true first.
const NamedFormat kNamedFormats[] = {
    {L"General Number", Named::GeneralNumber, L""},
    {L"Currency", Named::Number, L"$#,##0.00;($#,##0.00)"},
    {L"Fixed", Named::Number, L"0.00"},
    {L"Standard", Named::Number, L"#,##0.00"},
    {L"Percent", Named::Number, L"0.00%"},
    {L"Scientific", Named::Number, L"0.00E+00"},
    {L"Yes/No", Named::Boolean, L"Yes/No"},
    {L"True/False", Named::Boolean, L"True/False"},
    {L"On/Off", Named::Boolean, L"On/Off"},
    {L"General Date", Named::Date, L"c"},
    {L"Long Date", Named::Date, L"dddddd"},
    {L"Medium Date", Named::Date, L"dd-mmm-yy"},
    {L"Short Date", Named::Date, L"ddddd"},
    {L"Long Time", Named::Date, L"ttttt"},
    {L"Medium Time", Named::Date, L"hh:nn AM/PM"},
    {L"Short Time", Named::Date, L"hh:nn"},
};

const NamedFormat* FindNamed(std::wstring_view pattern)
{
    for (const NamedFormat& f : kNamedFormats) {
        if (EqualsNoCase(pattern, f.name)) return &f;
    }
    return nullptr;
}

std::wstring TextOf(const VARIANT& value)
{
    CComVariant text;
    // VARIANT_ALPHABOOL makes a truth value read "True" or "False" rather than a number. A value
    // with no text form gives an empty text.
    if (FAILED(VariantChangeTypeEx(&text, &value, kUser, VARIANT_ALPHABOOL, VT_BSTR))) return std::wstring();
    return std::wstring(text.bstrVal, SysStringLen(text.bstrVal));
}

bool AsNumber(const VARIANT& value, double* number)
{
    if (value.vt == VT_BSTR) {
        return SUCCEEDED(VarR8FromStr(value.bstrVal, kUser, 0, number));
    }
    CComVariant converted;
    if (FAILED(VariantChangeTypeEx(&converted, &value, kUser, 0, VT_R8))) return false;
    *number = converted.dblVal;
    return true;
}

// A plain number is taken as a day count with the time as its fraction. False tells Format to fall
// back on the plain text.
bool AsDate(const VARIANT& value, DATE* date)
{
    if (value.vt == VT_BSTR) {
        if (SUCCEEDED(VarDateFromStr(value.bstrVal, kUser, 0, date))) return true;
    }
    CComVariant converted;
    if (FAILED(VariantChangeTypeEx(&converted, &value, kUser, 0, VT_DATE))) return false;
    *date = converted.date;
    return true;
}

// The section is picked by the number before rounding: the second for negatives, the third for
// zero, and the first when the wanted one is missing or empty. With "0;(0)", -5 gives "(5)",
// because a negative section supplies its own sign; with "0" alone it gives the locale's minus
// sign and 5.
std::wstring FormatNumber(double number, std::wstring_view pattern)
{
    const std::vector<std::wstring> sections = Sections(pattern);
    std::wstring section = sections[0];
    bool sign = number < 0;
    if (number < 0 && sections.size() >= 2 && !sections[1].empty()) {
        section = sections[1];
        sign = false;
    } else if (number == 0 && sections.size() >= 3 && !sections[2].empty()) {
        section = sections[2];
    }
    std::wstring text = FormatNumberSection(std::fabs(number), ParseNumber(section));
    // A negative number that rounds to nothing shows no sign.
    if (sign && text.find_first_of(L"123456789") != std::wstring::npos) {
        text.insert(0, LocaleText(LOCALE_SNEGATIVESIGN));
    }
    return text;
}

}  // namespace

std::wstring Format(const VARIANT& in, std::wstring_view pattern)
{
    const VARIANT* value = &in;
    while (value->vt == (VT_BYREF | VT_VARIANT) && value->pvarVal != nullptr) value = value->pvarVal;
    // Empty and Null give an empty text whatever the pattern, before a conversion could turn Empty
    // into 0.
    if (value->vt == VT_EMPTY || value->vt == VT_NULL) return std::wstring();
    if (pattern.empty()) return TextOf(*value);
    double number = 0;
    DATE date = 0;
    // Named formats must be tried first: "Currency" and "Standard" contain date letters and would
    // otherwise be taken for date patterns.
    if (const NamedFormat* named = FindNamed(pattern)) {
        switch (named->kind) {
        case Named::GeneralNumber:
            // Going through a number normalises texts, so "12.50" becomes 12.5. A date is kept
            // out, since it would convert to its day count.
            if (value->vt != VT_DATE && AsNumber(*value, &number)) {
                return TextOf(CComVariant(number));
            }
            return TextOf(*value);
        case Named::Boolean: {
            if (!AsNumber(*value, &number)) return TextOf(*value);
            const std::wstring_view texts(named->pattern);
            const std::size_t slash = texts.find(L'/');
            return std::wstring(number != 0 ? texts.substr(0, slash) : texts.substr(slash + 1));
        }
        case Named::Date: return AsDate(*value, &date) ? FormatDateSection(date, named->pattern) : TextOf(*value);
        case Named::Number: return AsNumber(*value, &number) ? FormatNumber(number, named->pattern) : TextOf(*value);
        case Named::None: break;
        }
    }
    // Only the first section decides, and a date uses only that one; choosing a section by sign
    // belongs to numbers.
    if (IsDateSection(Sections(pattern)[0])) {
        return AsDate(*value, &date) ? FormatDateSection(date, Sections(pattern)[0]) : TextOf(*value);
    }
    return AsNumber(*value, &number) ? FormatNumber(number, pattern) : TextOf(*value);
}

std::wstring Format(double value, std::wstring_view pattern) { return Format(CComVariant(value), pattern); }

// The first character is always the sign place: a blank for zero and positive numbers, a minus for
// negative ones. The zero before the point is dropped, so 0.5 gives " .5" and -0.5 gives "-.5",
// while 0 itself stays " 0".
std::wstring Str(double value)
{
    CComBSTR text;
    if (FAILED(VarBstrFromR8(value, LOCALE_INVARIANT, LOCALE_NOUSEROVERRIDE, &text))) return std::wstring();
    std::wstring out(text.m_str, text.Length());
    const bool negative = !out.empty() && out[0] == L'-';
    std::wstring digits = negative ? out.substr(1) : out;
    if (digits.size() > 1 && digits[0] == L'0' && digits[1] == L'.') digits.erase(0, 1);
    return (negative ? L"-" : L" ") + digits;
}

// Reads the longest number at the start of the text and ignores the rest; it never fails, and a
// text without a number gives 0. Blanks are removed first, so "1 234 abc" gives 1234.
double Val(std::wstring_view text)
{
    // The characters that make the number, blanks left out.
    std::wstring compact;
    for (const wchar_t c : text) {
        if (c != L' ' && c != L'\t' && c != L'\n' && c != L'\r') compact += c;
    }
    if (compact.size() >= 2 && compact[0] == L'&') {
        const wchar_t kind = static_cast<wchar_t>(std::towupper(compact[1]));
        const int base = kind == L'H' ? 16 : kind == L'O' ? 8 : 0;
        if (base != 0) {
            std::uint64_t n = 0;
            std::size_t i = 2;
            for (; i < compact.size(); ++i) {
                const wchar_t c = static_cast<wchar_t>(std::towupper(compact[i]));
                const int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10 : 99;
                // The first character that is no digit of the base ends the number; 99 marks
                // characters that are a digit in neither base.
                if (digit >= base) break;
                n = n * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
                if (n > 0xFFFFFFFFull) break;
            }
            // Up to 16 bits read as an Integer, up to 32 as a Long, both two's complement.
            if (n <= 0xFFFF && i - 2 <= (base == 16 ? 4u : 6u)) return static_cast<SHORT>(n);
            return static_cast<LONG>(static_cast<std::uint32_t>(n));
        }
    }
    std::string number;
    std::size_t i = 0;
    if (i < compact.size() && (compact[i] == L'+' || compact[i] == L'-')) number += static_cast<char>(compact[i++]);
    bool digits = false;
    bool point = false;
    for (; i < compact.size(); ++i) {
        const wchar_t c = compact[i];
        if (c >= L'0' && c <= L'9') {
            number += static_cast<char>(c);
            digits = true;
        } else if (c == L'.' && !point) {
            number += '.';
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point is not a number.
    if (!digits) return 0;
    if (i < compact.size() && (compact[i] == L'e' || compact[i] == L'E' || compact[i] == L'd' || compact[i] == L'D')) {
        std::string exponent = "e";
        std::size_t j = i + 1;
        if (j < compact.size() && (compact[j] == L'+' || compact[j] == L'-'))
            exponent += static_cast<char>(compact[j++]);
        const std::size_t start = j;
        while (j < compact.size() && compact[j] >= L'0' && compact[j] <= L'9')
            exponent += static_cast<char>(compact[j++]);
        // The exponent is added only when digits follow it, so "12e" gives 12. D works like E:
        // "1.5D3" gives 1500.
        if (j > start) number += exponent;
    }
    return std::strtod(number.c_str(), nullptr);
}

namespace {

// The type code and the member must belong together, as VT_I2 with iVal, since the member is read
// straight from the converted variant. On failure the result keeps its old value. Null is refused
// before the conversion, so it gets its own run-time error.
template <class T>
HRESULT Convert(const VARIANT& value, VARTYPE vt, T* result, T VARIANT::*field)
{
    if (result == nullptr) return E_POINTER;
    if (value.vt == VT_NULL) return HResultFromErrorNumber(kErrInvalidUseOfNull);
    CComVariant converted;
    const HRESULT hr = VariantChangeTypeEx(&converted, &value, kUser, 0, vt);
    if (FAILED(hr)) return hr;
    *result = converted.*field;
    return S_OK;
}

}  // namespace

// Works like Convert, but by itself, because it needs the flag that spells truth values as words
// and must copy the text before the variant frees it.
HRESULT CStr(const VARIANT& value, std::wstring* result)
{
    if (result == nullptr) return E_POINTER;
    if (value.vt == VT_NULL) return HResultFromErrorNumber(kErrInvalidUseOfNull);
    CComVariant converted;
    const HRESULT hr = VariantChangeTypeEx(&converted, &value, kUser, VARIANT_ALPHABOOL, VT_BSTR);
    if (FAILED(hr)) return hr;
    result->assign(converted.bstrVal, SysStringLen(converted.bstrVal));
    return S_OK;
}

// A value too large for the type fails instead of wrapping: 40000 gives DISP_E_OVERFLOW here and
// converts with CLng.
HRESULT CInt(const VARIANT& value, SHORT* result) { return Convert(value, VT_I2, result, &VARIANT::iVal); }
HRESULT CLng(const VARIANT& value, LONG* result) { return Convert(value, VT_I4, result, &VARIANT::lVal); }
HRESULT CDbl(const VARIANT& value, double* result) { return Convert(value, VT_R8, result, &VARIANT::dblVal); }
HRESULT CDate(const VARIANT& value, DATE* result) { return Convert(value, VT_DATE, result, &VARIANT::date); }

HRESULT CBool(const VARIANT& value, bool* result)
{
    VARIANT_BOOL flag = VARIANT_FALSE;
    const HRESULT hr = Convert(value, VT_BOOL, &flag, &VARIANT::boolVal);
    // Convert writes to a local flag, since VARIANT_BOOL holds -1 for true and is not a bool. Its
    // own null test therefore cannot see the caller's pointer, which is tested here.
    if (SUCCEEDED(hr) && result != nullptr) *result = flag != VARIANT_FALSE;
    return result == nullptr ? E_POINTER : hr;
}

DATE Now()
{
    SYSTEMTIME local{};
    GetLocalTime(&local);
    // The clock is kept to whole seconds, the finest step the formats above print.
    local.wMilliseconds = 0;
    DATE now = 0;
    SystemTimeToVariantTime(&local, &now);
    return now;
}

// Date and Time each read the clock anew; a caller that needs both parts of one moment takes them
// from a single Now.
DATE Date() { return std::trunc(Now()); }

DATE Time()
{
    const DATE now = Now();
    return now - std::trunc(now);
}

}  // namespace wren::rt
