#include "hartlib/HartHostToDeviceConverter.h"

#include "DtmLib/config/ConfigurationElementDefinition.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/Locale.h"
#include "platform/text/Decimal.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <optional>
#include <string_view>

namespace HartLib {

namespace {

constexpr std::uint32_t UnitsPerSecond = 32000;  // Time_Value counts 1/32 ms
constexpr std::uint32_t FloatNegativeInfinity = 0xFF800000;
constexpr std::uint32_t FloatPositiveInfinity = 0x7F800000;
constexpr std::uint32_t HartNotANumber = 0x7FA00000;  // the NaN HART devices and hosts exchange
constexpr std::uint64_t MaxTimeUnits = 0xFFFFFFFF;
constexpr int FirstYear = 1900;  // a HART date holds the year - 1900 in one byte
constexpr int LastYear = FirstYear + 255;
// A Latin-1 text shorter than its field ends with zero bytes: the device and the reader of the reply
// end the text at the first one, so a text read and written back gives the device the same bytes.
constexpr unsigned char Latin1Padding = 0x00;
constexpr unsigned char PackedBlanks[3] = {0x82, 0x08, 0x20};  // four packed blanks

// A copy of value coerced to vt, or nothing when the coercion fails (*hr tells why).
std::optional<CComVariant> Coerce(const VARIANT& value, VARTYPE vt, HRESULT* hr = nullptr)
{
    CComVariant copy(value);
    const HRESULT changed = VariantChangeType(&copy, &copy, 0, vt);
    if (hr != nullptr) {
        *hr = changed;
    }
    if (FAILED(changed)) {
        return std::nullopt;
    }
    return copy;
}

// The user's locale setting (decimal or thousands separator); empty when there is none.
std::wstring LocaleSeparator(LCTYPE setting)
{
    constexpr int Capacity = 32;
    wchar_t buffer[Capacity] = {};
    return GetLocaleInfo(LOCALE_USER_DEFAULT, setting, buffer, Capacity) > 1 ? std::wstring(buffer) : std::wstring();
}

std::wstring Trimmed(const std::wstring& text)
{
    const std::size_t first = text.find_first_not_of(L" \t");
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L" \t") - first + 1);
}

// The value as the user wrote it, for a refusal.
std::wstring Quoted(const VARIANT& value)
{
    if (value.vt == VT_BSTR) return L"'" + Trimmed(wren::BstrToWString(value.bstrVal)) + L"'";
    std::optional<CComVariant> text = Coerce(value, VT_BSTR);
    return text ? wren::BstrToWString(text->bstrVal) : std::wstring(L"the value");
}

// Why a number's text cannot be taken as it is: the automation conversion skips the locale's
// thousands separator, so "1,5" would be sent as 15. Empty when the text has none.
std::wstring SeparatorRefusal(const VARIANT& value)
{
    if (value.vt != VT_BSTR) return {};
    const std::wstring thousands = LocaleSeparator(LOCALE_STHOUSAND);
    const std::wstring decimal = LocaleSeparator(LOCALE_SDECIMAL);
    if (thousands.empty() || thousands == decimal ||
        wren::BstrToWString(value.bstrVal).find(thousands) == std::wstring::npos) {
        return {};
    }
    return Quoted(value) + L" is not a number as written: a thousands separator '" + thousands +
           L"' is not accepted, and the decimal separator is '" + decimal + L"'";
}

// Why the value is no whole number (a fraction, or no number at all); empty when it is one or
// when it is no number but may convert otherwise (a Boolean, empty).
std::wstring WholeNumberRefusal(const VARIANT& value)
{
    switch (value.vt) {
    case VT_BSTR:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_DECIMAL: break;
    default: return {};
    }
    std::wstring why = SeparatorRefusal(value);
    if (!why.empty()) return why;
    std::optional<CComVariant> number = Coerce(value, VT_R8);
    if (!number) return Quoted(value) + L" is not a number";
    if (!std::isfinite(number->dblVal) || std::floor(number->dblVal) != number->dblVal) {
        return Quoted(value) + L" is not a whole number: the item holds whole numbers only";
    }
    return {};
}

// Appends the low `count` bytes of number, most significant first.
void AppendBigEndian(std::vector<unsigned char>* data, std::uint64_t number, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        data->push_back(static_cast<unsigned char>(number >> (8 * i)));
    }
}

// The value as text: a BSTR as it is, anything else coerced; nothing for an empty value or
// one without a text form.
std::optional<std::wstring> ValueText(const VARIANT& value)
{
    if (value.vt == VT_EMPTY) {
        return std::nullopt;
    }
    if (value.vt == VT_BSTR) {
        return wren::BstrToWString(value.bstrVal);
    }
    if (value.vt == VT_UNKNOWN) {
        return std::nullopt;
    }
    std::optional<CComVariant> text = Coerce(value, VT_BSTR);
    if (!text) {
        return std::nullopt;
    }
    return wren::BstrToWString(text->bstrVal);
}

struct TextField {
    std::wstring text;
    std::size_t length = 0;
};

// The text and field length of a text conversion; nothing when there is no byte vector or no
// text, or (logged) when the length is above limit.
std::optional<TextField> PrepareTextField(const VARIANT& value, const std::vector<unsigned char>* data,
                                          int lengthSetting, std::size_t limit, const char* who)
{
    if (data == nullptr) {
        return std::nullopt;
    }
    std::optional<std::wstring> text = ValueText(value);
    if (!text) {
        return std::nullopt;
    }
    const std::size_t length = lengthSetting > 0 ? static_cast<std::size_t>(lengthSetting) : 0;
    if (length > limit) {
        DTM_LOG_ERROR(who << " : Length above " << limit << " " << lengthSetting);
        return std::nullopt;
    }
    return TextField{std::move(*text), length};
}

// The character as the user sees it in a message: itself, or its code point when it is a
// control character.
std::wstring Shown(wchar_t c)
{
    const auto code = static_cast<std::uint32_t>(c);
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) {
        wchar_t hex[16];
        (void)std::swprintf(hex, std::size(hex), L"U+%04X", code);
        return std::wstring(L"control character ") + hex;
    }
    return std::wstring(L"character '") + c + L"'";
}

bool IsLatin1Text(wchar_t c)
{
    const auto code = static_cast<std::uint32_t>(c);
    return (code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0xFF);
}

// Packed ASCII holds 0x20 to 0x5F; lower-case letters are folded into it.
bool IsPackedAsciiText(wchar_t c) { return (c >= L' ' && c <= L'_') || (c >= L'a' && c <= L'z'); }

// Why text cannot go into a field of `characters` characters whose encoding holds what `holds`
// accepts; empty when it can. Trailing blanks beyond the field are what the field is filled with.
std::wstring TextRefusal(const std::wstring& text, std::size_t characters, bool (*holds)(wchar_t),
                         const wchar_t* encoding)
{
    std::size_t used = text.size();
    while (used > characters && text[used - 1] == L' ') {
        --used;
    }
    for (std::size_t i = 0; i < used; ++i) {
        if (!holds(text[i])) {
            return L"the " + Shown(text[i]) + L" cannot be sent: the field holds " + encoding;
        }
    }
    if (used > characters) {
        return L"the text has " + std::to_wstring(used) + L" characters, the field holds " +
               std::to_wstring(characters);
    }
    return {};
}

// A hexadecimal number the way the C run-time's 32-bit wcstoul reads it with base 16: leading
// white space, a sign, an optional 0x prefix, then hexadecimal digits; no digits give 0, a
// number above 0xFFFFFFFF gives 0xFFFFFFFF, and a minus sign negates modulo 2^32.
std::uint32_t HexToULong(std::wstring_view text)
{
    auto digit = [](wchar_t c) -> int {
        if (c >= L'0' && c <= L'9') return c - L'0';
        if (c >= L'a' && c <= L'f') return c - L'a' + 10;
        if (c >= L'A' && c <= L'F') return c - L'A' + 10;
        return -1;
    };
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
        i += 2;
    }
    std::uint64_t number = 0;
    bool overflow = false;
    for (; i < text.size() && digit(text[i]) >= 0; ++i) {
        number = number * 16 + static_cast<std::uint64_t>(digit(text[i]));
        if (number > 0xFFFFFFFFull) {
            overflow = true;
            number = 0xFFFFFFFFull;
        }
    }
    if (overflow) {
        return 0xFFFFFFFFu;
    }
    const auto result = static_cast<std::uint32_t>(number);
    return negative ? 0u - result : result;
}

// CString-style slices: a missing separator (npos) gives an empty left part and the whole
// text as the rest.
std::wstring_view LeftOf(std::wstring_view text, std::size_t separator)
{
    return separator == std::wstring_view::npos ? std::wstring_view() : text.substr(0, separator);
}

std::wstring_view RestAfter(std::wstring_view text, std::size_t separator)
{
    return separator == std::wstring_view::npos ? text : text.substr(separator + 1);
}

// The number a coerced integer VARIANT holds, as its two's complement bits.
std::uint64_t IntegerBits(const VARIANT& value)
{
    switch (value.vt) {
    case VT_UI1: return value.bVal;
    case VT_I2: return static_cast<std::uint64_t>(static_cast<std::int64_t>(value.iVal));
    case VT_UI2: return value.uiVal;
    case VT_BOOL: return static_cast<std::uint16_t>(value.boolVal);
    case VT_I4: return static_cast<std::uint64_t>(static_cast<std::int64_t>(value.lVal));
    case VT_UI4: return value.ulVal;
    case VT_I8: return static_cast<std::uint64_t>(value.llVal);
    case VT_UI8: return value.ullVal;
    default: return 0;
    }
}

// The bit pattern of a single-precision float.
std::uint32_t FloatBits(float single)
{
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof single);
    std::memcpy(&bits, &single, sizeof bits);
    return bits;
}

// The pattern of a number that is infinite or not a number; nothing for a finite number or a
// value that is no floating-point number.
std::optional<std::uint32_t> SpecialFloatBits(const VARIANT& value)
{
    double number = 0;
    if (value.vt == VT_R8) {
        number = value.dblVal;
    } else if (value.vt == VT_R4) {
        number = value.fltVal;
    } else {
        return std::nullopt;
    }
    if (std::isnan(number)) {
        return HartNotANumber;
    }
    if (std::isinf(number)) {
        return number < 0 ? FloatNegativeInfinity : FloatPositiveInfinity;
    }
    return std::nullopt;
}

// The pattern the special texts stand for ("-1.#INF", "1.#INF", "NAN", "QNB", in any case);
// nothing for other text.
std::optional<std::uint32_t> SpecialFloatText(std::wstring text)
{
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    }
    // "-1.#INF" also contains "1.#INF", so it is tested first.
    if (text.find(L"-1.#INF") != std::wstring::npos) {
        return FloatNegativeInfinity;
    }
    if (text.find(L"1.#INF") != std::wstring::npos) {
        return FloatPositiveInfinity;
    }
    if (text.find(L"NAN") != std::wstring::npos || text.find(L"QNB") != std::wstring::npos) {
        return HartNotANumber;
    }
    return std::nullopt;
}

// Reads the digits at text[*i] onward as a decimal number; nothing when there is no digit or
// more than four.
std::optional<int> DateNumber(std::wstring_view text, std::size_t* i)
{
    constexpr std::size_t MaxDigits = 4;
    const std::size_t first = *i;
    int number = 0;
    while (*i < text.size() && text[*i] >= L'0' && text[*i] <= L'9' && *i - first < MaxDigits) {
        number = number * 10 + (text[*i] - L'0');
        ++*i;
    }
    if (*i == first || (*i < text.size() && text[*i] >= L'0' && text[*i] <= L'9')) {
        return std::nullopt;
    }
    return number;
}

struct HartDate {
    int month = 0;
    int day = 0;
    int year = 0;
};

// month/day/year, each separator "/" or "-", with white space around it and, after a blank, a
// time of day (as a date converted to text carries); nothing for any other text.
std::optional<HartDate> ParseDate(std::wstring_view text)
{
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    };
    auto separator = [&] {
        if (i < text.size() && (text[i] == L'/' || text[i] == L'-')) {
            ++i;
            return true;
        }
        return false;
    };
    skipSpace();
    HartDate date;
    std::optional<int> number = DateNumber(text, &i);
    if (!number || !separator()) return std::nullopt;
    date.month = *number;
    number = DateNumber(text, &i);
    if (!number || !separator()) return std::nullopt;
    date.day = *number;
    number = DateNumber(text, &i);
    if (!number) return std::nullopt;
    date.year = *number;
    if (i < text.size() && !std::iswspace(static_cast<wint_t>(text[i]))) return std::nullopt;
    return date;
}

constexpr const wchar_t* MonthNames[12] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                           L"July",    L"August",   L"September", L"October", L"November", L"December"};

int DaysInMonth(int month, int year)
{
    constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

std::string Narrow(std::wstring_view text)
{
    std::string narrow;
    for (wchar_t c : text) narrow.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return narrow;
}

}  // namespace

int HostToDeviceHexInt32Converter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceHexInt32Converter::Convert");
    if (data == nullptr || value.vt == VT_UNKNOWN) {
        return 0;
    }
    std::optional<CComVariant> text = Coerce(value, VT_BSTR);
    if (!text) {
        return 0;
    }
    AppendBigEndian(data, HexToULong(wren::BstrToWString(text->bstrVal)), 4);
    return 1;
}

int HostToDeviceIntegerConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    const std::string name = _Shape.name;
    DTM_SCOPE_TRACE(name + "::Convert");
    _Refusal.clear();
    if (data == nullptr || value.vt == VT_UNKNOWN) {
        return 0;
    }
    if (_Shape.vt != VT_BOOL) {
        _Refusal = WholeNumberRefusal(value);
        if (!_Refusal.empty()) {
            DTM_LOG_ERROR(std::wstring(name.begin(), name.end()) << L"::Convert : " << _Refusal);
            return 0;
        }
    }
    HRESULT hr = S_OK;
    std::optional<CComVariant> coerced = Coerce(value, _Shape.vt, &hr);
    if (!coerced) {
        DTM_LOG_ERROR(name << "::Convert : value does not fit the type, hr = " << hr);
        _Refusal = hr == DISP_E_OVERFLOW ? Quoted(value) + L" is out of range: " + RangeText()
                                         : Quoted(value) + L" is not a number";
        return 0;
    }
    const std::uint64_t bits = IntegerBits(*coerced);
    const bool isUnsigned64 = _Shape.vt == VT_UI8;
    const auto number = static_cast<std::int64_t>(bits);
    if (!isUnsigned64 && (number < _Shape.lowest || number > _Shape.highest)) {
        DTM_LOG_ERROR(name << "::Convert : value " << number << " outside " << _Shape.lowest << " to "
                           << _Shape.highest);
        _Refusal = Quoted(value) + L" is out of range: " + RangeText();
        return 0;
    }
    if (_Shape.clears) {
        data->clear();
    }
    AppendBigEndian(data, Adjust(bits), _Shape.bytes);
    return 1;
}

std::wstring HostToDeviceIntegerConverter::RangeText() const
{
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    switch (_Shape.vt) {
    case VT_UI1: highest = UCHAR_MAX; break;
    case VT_I2:
        lowest = SHRT_MIN;
        highest = SHRT_MAX;
        break;
    case VT_UI2: highest = USHRT_MAX; break;
    case VT_I4:
        lowest = INT_MIN;
        highest = INT_MAX;
        break;
    case VT_UI4: highest = UINT_MAX; break;
    case VT_I8:
        lowest = INT64_MIN;
        highest = INT64_MAX;
        break;
    default: return L"the item holds 0 to " + std::to_wstring(UINT64_MAX);
    }
    lowest = std::max(lowest, _Shape.lowest);
    highest = std::min(highest, _Shape.highest);
    return L"the item holds " + std::to_wstring(lowest) + L" to " + std::to_wstring(highest);
}

std::uint64_t HostToDeviceHexStringConverter::Adjust(std::uint64_t number) const
{
    if (_BitNumber >= 1 && _BitNumber <= 32) {
        number ^= 1u << (_BitNumber - 1);
    }
    return number;
}

int HostToDeviceFloatConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceFloatConverter::Convert");
    _Refusal.clear();
    if (data == nullptr || value.vt == VT_UNKNOWN) {
        return 0;
    }
    std::optional<std::uint32_t> bits = SpecialFloatBits(value);
    if (!bits && value.vt == VT_BSTR && !SpecialFloatText(wren::BstrToWString(value.bstrVal))) {
        _Refusal = SeparatorRefusal(value);
        if (!_Refusal.empty()) {
            DTM_LOG_ERROR(L"HostToDeviceFloatConverter::Convert : " << _Refusal);
            return 0;
        }
    }
    HRESULT hr = S_OK;
    if (bits) {
        // an infinity or not-a-number, written as such
    } else if (std::optional<CComVariant> v = Coerce(value, VT_R4, &hr)) {
        bits = std::isnan(v->fltVal) ? HartNotANumber : FloatBits(v->fltVal);
    } else if (hr == DISP_E_OVERFLOW) {
        DTM_LOG_ERROR("HostToDeviceFloatConverter::Convert : value beyond the single-precision range");
        _Refusal = Quoted(value) + L" is out of range: the item holds single-precision numbers up to 3.4E+38";
        return 0;
    } else if (value.vt == VT_BSTR) {
        bits = SpecialFloatText(wren::BstrToWString(value.bstrVal));
    }
    if (!bits) {
        DTM_LOG_ERROR("HostToDeviceFloatConverter::Convert : value is not a number, hr = " << hr);
        _Refusal = Quoted(value) + L" is not a number";
        return 0;
    }
    AppendBigEndian(data, *bits, 4);
    return 1;
}

int HostToDeviceStringConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceStringConverter::Convert");
    _Refusal.clear();
    const std::optional<TextField> field =
        PrepareTextField(value, data, _Length, kMaxFieldBytes, "HostToDeviceStringConverter::Convert");
    if (!field) {
        return 0;
    }
    _Refusal = TextRefusal(field->text, field->length, IsLatin1Text, L"Latin-1 text");
    if (!_Refusal.empty()) {
        DTM_LOG_ERROR(L"HostToDeviceStringConverter::Convert : " << _Refusal);
        return 0;
    }
    for (std::size_t i = 0; i < field->length; ++i) {
        data->push_back(i < field->text.size() ? static_cast<unsigned char>(field->text[i] & 0xFF) : Latin1Padding);
    }
    return 1;
}

int HostToDevicePackedStringConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDevicePackedStringConverter::Convert");
    _Refusal.clear();
    const std::optional<TextField> textField =
        PrepareTextField(value, data, _Length, MaxFieldBytes, "HostToDevicePackedStringConverter::Convert");
    if (!textField) {
        return 0;
    }
    const std::wstring* text = &textField->text;
    const std::size_t length = textField->length;
    if (length % kPackedAsciiBytesPerGroup != 0) {
        DTM_LOG_ERROR("HostToDevicePackedStringConverter::Convert : Length not a multiple of 3 " << _Length);
        return 0;
    }
    const std::size_t groups = length / kPackedAsciiBytesPerGroup;
    _Refusal = TextRefusal(*text, groups * kPackedAsciiCharactersPerGroup, IsPackedAsciiText,
                           L"packed ASCII: upper-case letters, digits, space and the signs "
                           L"!\"#$%&'()*+,-./:;<=>?@[\\]^_ (lower case is sent as upper case)");
    if (!_Refusal.empty()) {
        DTM_LOG_ERROR(L"HostToDevicePackedStringConverter::Convert : " << _Refusal);
        return 0;
    }
    std::vector<unsigned char> field;
    field.reserve(length);
    for (std::size_t group = 0; group < groups; ++group) {
        std::uint32_t packed = 0;
        for (std::size_t k = 0; k < kPackedAsciiCharactersPerGroup; ++k) {
            const std::size_t i = group * kPackedAsciiCharactersPerGroup + k;
            wchar_t c = i < text->size() ? (*text)[i] : L' ';
            if (c >= L'a' && c <= L'z') {
                c = static_cast<wchar_t>(c - L'a' + L'A');
            }
            packed = packed << 6 | (static_cast<std::uint32_t>(c) & 0x3Fu);
        }
        AppendBigEndian(&field, packed, static_cast<int>(kPackedAsciiBytesPerGroup));
    }
    data->insert(data->end(), field.begin(), field.end());
    return 1;
}

int HostToDeviceBitConverter::Convert(const VARIANT& value, std::vector<unsigned char>*)
{
    DTM_SCOPE_TRACE("HostToDeviceBitConverter::Convert");
    HRESULT hr = S_OK;
    std::optional<CComVariant> reg = Coerce(_ProcessItemValue, VT_UI4, &hr);
    if (!reg) {
        // The register is left as it was rather than rebuilt from nothing.
        DTM_LOG_ERROR("HostToDeviceBitConverter::Convert register is not a number hr = " << hr);
        return 0;
    }
    const std::uint32_t mask = _BitPosition < 32 ? 1u << _BitPosition : 0u;
    std::optional<CComVariant> bit = Coerce(value, VT_UI1);
    if (bit && bit->bVal == 1) {
        reg->ulVal |= mask;
    } else {
        reg->ulVal &= ~mask;
    }
    _ProcessItemValue = std::move(*reg);
    return 0;
}

int HostToDeviceTimeValueConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceTimeValueConverter::Convert");
    if (data == nullptr || value.vt == VT_UNKNOWN) {
        return 0;
    }
    std::int64_t units = 0;
    if (_Format == L"%H:%M:%S") {
        std::optional<CComVariant> v = Coerce(value, VT_BSTR);
        if (!v) {
            return 0;
        }
        const std::wstring text = wren::BstrToWString(v->bstrVal);
        const std::wstring_view view(text);
        const std::size_t first = view.find(L':');
        const std::size_t last = view.rfind(L':');
        const std::int64_t hours = wren::ParseDecimalInt(LeftOf(view, first));
        const std::int64_t minutes = wren::ParseDecimalInt(RestAfter(view, first).substr(0, 2));
        const std::int64_t seconds = wren::ParseDecimalInt(RestAfter(view, last));
        units = (hours * 3600 + minutes * 60 + seconds) * UnitsPerSecond;
    } else {
        std::optional<CComVariant> v = Coerce(value, VT_I4);
        if (!v) {
            return 0;
        }
        std::int64_t factor = 1;
        if (_Format == L"%S" || _Format.empty()) {
            factor = UnitsPerSecond;
        } else if (_Format == L"%M") {
            factor = UnitsPerSecond * 60;
        } else if (_Format == L"%H") {
            factor = UnitsPerSecond * 3600;
        }
        units = std::int64_t{v->lVal} * factor;
    }
    if (units < 0 || static_cast<std::uint64_t>(units) > MaxTimeUnits) {
        DTM_LOG_ERROR("HostToDeviceTimeValueConverter::Convert : duration outside 0 to 37:16:57, "
                      << units << " units of 1/32 ms");
        return 0;
    }
    data->clear();
    AppendBigEndian(data, static_cast<std::uint64_t>(units), 4);
    return 1;
}

int HostToDeviceDATEConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceDATEConverter::Convert");
    _Refusal.clear();
    if (data == nullptr) {
        return 0;
    }
    if (value.vt == VT_UNKNOWN) {
        DTM_LOG_ERROR("HostToDeviceDATEConverter::Convert dataItem VT is VT_UNKNOWN ");
        return 0;
    }
    HRESULT hr = S_OK;
    std::optional<CComVariant> v = Coerce(value, VT_BSTR, &hr);
    if (!v) {
        DTM_LOG_ERROR("HostToDeviceDATEConverter::Convert VariantChangeType Failed hr = " << hr);
        return 0;
    }
    const std::wstring text = wren::BstrToWString(v->bstrVal);
    DTM_LOG_DEBUG(L"HostToDeviceDATEConverter::Convert date text " << text);
    const std::optional<HartDate> date = ParseDate(text);
    if (!date) {
        DTM_LOG_ERROR("HostToDeviceDATEConverter::Convert : not a date month/day/year '" << Narrow(text) << "'");
        _Refusal = L"'" + text + L"' is not a date written month/day/year";
        return 0;
    }
    DTM_LOG_DEBUG("HostToDeviceDATEConverter::Convert day " << date->day << " month " << date->month << " year "
                                                            << date->year);
    if (date->day < 1 || date->day > 31 || date->month < 1 || date->month > 12 || date->year < FirstYear ||
        date->year > LastYear) {
        DTM_LOG_ERROR(
            "HostToDeviceDATEConverter::Convert : date outside day 1 to 31, month 1 to 12, year 1900 to "
            "2155: day "
            << date->day << " month " << date->month << " year " << date->year);
        _Refusal = L"'" + text + L"' is no date from 1/1/1900 to 12/31/2155";
        return 0;
    }
    const int days = DaysInMonth(date->month, date->year);
    if (date->day > days) {
        DTM_LOG_ERROR("HostToDeviceDATEConverter::Convert : no such day: day " << date->day << " month " << date->month
                                                                               << " year " << date->year);
        _Refusal = L"'" + text + L"' is not a calendar date: " + MonthNames[date->month - 1] + L" " +
                   std::to_wstring(date->year) + L" has " + std::to_wstring(days) + L" days";
        return 0;
    }
    data->clear();
    data->push_back(static_cast<unsigned char>(date->day));
    data->push_back(static_cast<unsigned char>(date->month));
    data->push_back(static_cast<unsigned char>(date->year - FirstYear));
    return 1;
}

HostToDeviceConverterTable CreateHostToDeviceConverters()
{
    HostToDeviceConverterTable table;
    table[L"HexInt32"] = std::make_unique<HostToDeviceHexInt32Converter>();
    table[L"UInt8"] = std::make_unique<HostToDeviceUInt8Converter>();
    table[L"Byte"] = std::make_unique<HostToDeviceByteConverter>();
    table[L"Int16"] = std::make_unique<HostToDeviceInt16Converter>();
    table[L"UInt16"] = std::make_unique<HostToDeviceUInt16Converter>();
    table[L"Int24"] = std::make_unique<HostToDeviceInt24Converter>();
    table[L"UInt24"] = std::make_unique<HostToDeviceUInt24Converter>();
    table[L"Int32"] = std::make_unique<HostToDeviceInt32Converter>();
    table[L"UInt32"] = std::make_unique<HostToDeviceUInt32Converter>();
    table[L"Int64"] = std::make_unique<HostToDeviceInt64Converter>();
    table[L"UInt64"] = std::make_unique<HostToDeviceUInt64Converter>();
    table[L"Float"] = std::make_unique<HostToDeviceFloatConverter>();
    table[L"String"] = std::make_unique<HostToDeviceStringConverter>();
    table[L"PackedAscii"] = std::make_unique<HostToDevicePackedStringConverter>();
    table[L"HexString"] = std::make_unique<HostToDeviceHexStringConverter>();
    table[L"Bool"] = std::make_unique<HostToDeviceBoolConverter>();
    table[L"Bit"] = std::make_unique<HostToDeviceBitConverter>();
    table[L"Time_Value"] = std::make_unique<HostToDeviceTimeValueConverter>();
    table[L"DATE"] = std::make_unique<HostToDeviceDATEConverter>();
    return table;
}

}  // namespace HartLib
