/*
 * Converts XML text to typed VARIANT values and VARIANT values back to XML text, with the
 * XmlDataType choosing the rule. ParseTypedText hands the text to a strict parser, checks the
 * range of integers and only then fills in the VARIANT. FormatTypedValue follows VARIANT
 * references first, reads the value and writes one normal form, running strings through the same
 * parsers where the type asks for it. PartsToDate and DateToParts link the calendar fields in the
 * text to the OLE DATE number. Failures come back as HRESULTs, and no state is kept between calls.
 */
#include "platform/xml/internal/TypedValue.h"

#include "platform/automation/OleDate.h"
#include "platform/automation/SafeArray.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <limits>

namespace wren::xml {

namespace {

// Narrows the view without copying, so the result points into the caller's text and lives only as
// long as that does. Text of white space alone becomes empty.
std::wstring_view Trim(std::wstring_view s)
{
    while (!s.empty() && std::iswspace(static_cast<wint_t>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::iswspace(static_cast<wint_t>(s.back()))) s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    // Unequal lengths end the comparison here, which also keeps b[i] within bounds in the loop
    // below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) return false;
    }
    return true;
}

// A whole decimal number: optional sign, at least one digit, nothing else.
HRESULT ParseInteger(std::wstring_view text, long long* value)
{
    // White space is dropped only around the number. A space between the sign and the digits, as
    // in "- 5", still fails in the digit loop.
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == L'+' || text.front() == L'-')) {
        negative = text.front() == L'-';
        text.remove_prefix(1);
    }
    // Catches empty text and a lone sign alike, so the loop below sees at least one character.
    if (text.empty()) return DISP_E_TYPEMISMATCH;
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9') return DISP_E_TYPEMISMATCH;
        // The limit is 1844674407370955160, which times ten plus nine still fits in 64 bits, so
        // the step below cannot wrap. After an overflow the loop goes on only to check the
        // remaining characters: a long number with a letter at its end is a type mismatch, not an
        // overflow.
        if (magnitude > (std::numeric_limits<unsigned long long>::max() - 9) / 10) {
            overflow = true;
        } else {
            magnitude = magnitude * 10 + static_cast<unsigned>(c - L'0');
        }
    }
    // The magnitude must fit a signed 64-bit number before the cast below, and its negation then
    // fits as well.
    if (overflow || magnitude > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) {
        return DISP_E_OVERFLOW;
    }
    *value = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return S_OK;
}

// Accepts exactly 1, 0, true and false, the words in any letter case, with white space around
// them. Other numbers such as "2" are refused here; FormatTypedValue tries ParseInteger first for
// that reason.
HRESULT ParseBoolean(std::wstring_view text, bool* value)
{
    text = Trim(text);
    if (text == L"1" || EqualsNoCase(text, L"true")) {
        *value = true;
        return S_OK;
    }
    if (text == L"0" || EqualsNoCase(text, L"false")) {
        *value = false;
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

// Returns -1 for a character that is no hexadecimal digit, so that callers can test the sign
// before they combine two digits.
int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Turns each pair of digits into one byte, high digit first: "0aFF" gives 0x0A and 0xFF. Empty
// text is valid and gives no bytes. After a failure the output may hold the bytes read so far, so
// callers must look at the result first.
HRESULT ParseHex(std::wstring_view text, std::string* bytes)
{
    text = Trim(text);
    // An even length is also what keeps text[i + 1] within bounds in the loop.
    if (text.size() % 2 != 0) return DISP_E_TYPEMISMATCH;
    bytes->clear();
    bytes->reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexValue(text[i]);
        const int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return DISP_E_TYPEMISMATCH;
        *bytes += static_cast<char>((hi << 4) | lo);
    }
    return S_OK;
}

// Writes two lower-case digits per byte at the end of the text, so the caller clears the text when
// it wants the digits alone. The byte 0xAF becomes "af".
void AppendHex(std::wstring* text, const unsigned char* data, std::size_t size)
{
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    text->reserve(text->size() + size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        *text += kDigits[data[i] >> 4];
        *text += kDigits[data[i] & 0x0F];
    }
}

// Reads exactly n digits at text[pos].
bool ReadDigits(std::wstring_view text, std::size_t& pos, std::size_t n, int* value)
{
    // On failure neither pos nor the value changes. Digits beyond the n asked for stay unread, and
    // the caller's test of the next separator or of the end finds them.
    if (pos + n > text.size()) return false;
    int v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t c = text[pos + i];
        if (c < L'0' || c > L'9') return false;
        v = v * 10 + (c - L'0');
    }
    pos += n;
    *value = v;
    return true;
}

// "YYYY-MM-DD", optionally followed by "Thh:mm:ss", fractions of a second and a zone (ignored).
HRESULT ParseIsoDate(std::wstring_view text, DATE* date)
{
    text = Trim(text);
    DateParts p;
    std::size_t pos = 0;
    // Each separator is consumed inside its own test by pos++. The bounds test before it must stay
    // first, since it keeps text[pos] from reading past the end.
    if (!ReadDigits(text, pos, 4, &p.year) || pos >= text.size() || text[pos++] != L'-' ||
        !ReadDigits(text, pos, 2, &p.month) || pos >= text.size() || text[pos++] != L'-' ||
        !ReadDigits(text, pos, 2, &p.day)) {
        return DISP_E_TYPEMISMATCH;
    }
    if (pos < text.size() && text[pos] == L'T') {
        ++pos;
        if (!ReadDigits(text, pos, 2, &p.hour) || pos >= text.size() || text[pos++] != L':' ||
            !ReadDigits(text, pos, 2, &p.minute) || pos >= text.size() || text[pos++] != L':' ||
            !ReadDigits(text, pos, 2, &p.second)) {
            return DISP_E_TYPEMISMATCH;
        }
        // A fraction needs at least one digit after the point. Its digits are skipped and do not
        // reach the result, so 10:20:30.9 gives second 30.
        if (pos < text.size() && text[pos] == L'.') {
            ++pos;
            const std::size_t start = pos;
            while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') ++pos;
            if (pos == start) return DISP_E_TYPEMISMATCH;
        }
    }
    // A zone is accepted after a time and also straight after a date. It is checked for form, with
    // at most 14 hours and 59 minutes, but the time is not shifted: 10:20:30+01:00 stays 10:20:30.
    if (pos < text.size()) {
        int zh = 0, zm = 0;
        if (text[pos] == L'Z') {
            ++pos;
        } else if (text[pos] == L'+' || text[pos] == L'-') {
            ++pos;
            if (!ReadDigits(text, pos, 2, &zh) || pos >= text.size() || text[pos++] != L':' ||
                !ReadDigits(text, pos, 2, &zm) || zh > 14 || zm > 59) {
                return DISP_E_TYPEMISMATCH;
            }
        }
    }
    // Anything left over, such as a second zone or trailing letters, makes the whole text invalid.
    if (pos != text.size()) return DISP_E_TYPEMISMATCH;
    return PartsToDate(p, date) ? S_OK : DISP_E_TYPEMISMATCH;
}

std::wstring FormatDate(const DateParts& p, bool withTime)
{
    wchar_t buffer[40];
    if (withTime) {
        std::swprintf(buffer, std::size(buffer), L"%04d-%02d-%02dT%02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
    } else {
        std::swprintf(buffer, std::size(buffer), L"%04d-%02d-%02d", p.year, p.month, p.day);
    }
    return buffer;
}

// Follows VARIANTs that only refer to another VARIANT, for at most four steps, so a chain that
// loops back on itself cannot hang the caller. It returns a pointer into the caller's data and
// copies nothing. A reference with a null target is returned as it is, and the type switches of
// the callers then refuse it.
const VARIANT* Innermost(const VARIANT& v)
{
    const VARIANT* p = &v;
    for (int depth = 0; depth < 4 && p->vt == (VT_BYREF | VT_VARIANT) && p->pvarVal; ++depth) {
        p = p->pvarVal;
    }
    return p;
}

// An integer-like VARIANT as a 64-bit number (reals rounded half to even).
HRESULT VariantToInteger(const VARIANT& in, long long* value)
{
    const VARIANT& v = *Innermost(in);
    const bool byRef = (v.vt & VT_BYREF) != 0;
    // The reference flag is masked out so that a value and a reference to it share one case; byRef
    // then picks the member to read.
    switch (v.vt & ~VT_BYREF) {
    case VT_I1: *value = byRef ? *v.pcVal : v.cVal; return S_OK;
    case VT_UI1: *value = byRef ? *v.pbVal : v.bVal; return S_OK;
    case VT_I2: *value = byRef ? *v.piVal : v.iVal; return S_OK;
    case VT_UI2: *value = byRef ? *v.puiVal : v.uiVal; return S_OK;
    case VT_I4: *value = byRef ? *v.plVal : v.lVal; return S_OK;
    case VT_INT: *value = byRef ? *v.pintVal : v.intVal; return S_OK;
    case VT_UI4: *value = byRef ? *v.pulVal : v.ulVal; return S_OK;
    case VT_UINT: *value = byRef ? *v.puintVal : v.uintVal; return S_OK;
    case VT_I8: *value = byRef ? *v.pllVal : v.llVal; return S_OK;
    case VT_UI8: {
        const ULONGLONG u = byRef ? *v.pullVal : v.ullVal;
        // The upper half of the unsigned range has no signed 64-bit counterpart and would turn
        // negative in the cast.
        if (u > static_cast<ULONGLONG>(std::numeric_limits<long long>::max())) return DISP_E_OVERFLOW;
        *value = static_cast<long long>(u);
        return S_OK;
    }
    // True becomes -1, the numeric value of VARIANT_TRUE. Formatted as Int32 it reads "-1", while
    // the unsigned types refuse it in CheckRange.
    case VT_BOOL: *value = (byRef ? *v.pboolVal : v.boolVal) ? -1 : 0; return S_OK;
    case VT_R4:
    case VT_R8: {
        const double d =
            (v.vt & ~VT_BYREF) == VT_R4 ? (byRef ? *v.pfltVal : v.fltVal) : (byRef ? *v.pdblVal : v.dblVal);
        // The bound lies a little below 2 to the power of 63, about 9.223e18, so the cast after
        // rounding stays defined. Infinities and NaN are refused in the same test.
        if (!std::isfinite(d) || std::fabs(d) > 9.2e18) return DISP_E_OVERFLOW;
        *value = static_cast<long long>(std::nearbyint(d));
        return S_OK;
    }
    case VT_BSTR: {
        // A null BSTR counts as empty text, which ParseInteger then reports as a type mismatch.
        const BSTR s = byRef ? (v.pbstrVal ? *v.pbstrVal : nullptr) : v.bstrVal;
        return ParseInteger(s ? std::wstring_view(s) : std::wstring_view(), value);
    }
    default: return DISP_E_TYPEMISMATCH;
    }
}

// The low bound stays 0 for the unsigned types, so both -1 and 256 overflow a UInt8. Types that
// are no integers give E_UNEXPECTED.
HRESULT CheckRange(XmlDataType type, long long v)
{
    long long lo = 0, hi = 0;
    switch (type) {
    case XmlDataType::Int32: lo = std::numeric_limits<LONG>::min(), hi = std::numeric_limits<LONG>::max(); break;
    case XmlDataType::UInt8: hi = 0xFF; break;
    case XmlDataType::UInt16: hi = 0xFFFF; break;
    case XmlDataType::UInt32: hi = 0xFFFFFFFFLL; break;
    default: return E_UNEXPECTED;
    }
    return v < lo || v > hi ? DISP_E_OVERFLOW : S_OK;
}

// Gives the untyped text of a VARIANT, used for attributes without a data type and to fetch the
// characters of a BSTR. Empty and null values become empty text. Types without a case of their own
// are tried as integers, and what VariantToInteger refuses is refused here too.
HRESULT VariantToText(const VARIANT& in, std::wstring* text)
{
    const VARIANT& v = *Innermost(in);
    const bool byRef = (v.vt & VT_BYREF) != 0;
    const VARTYPE vt = v.vt & ~VT_BYREF;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: text->clear(); return S_OK;
    case VT_BSTR: {
        const BSTR s = byRef ? (v.pbstrVal ? *v.pbstrVal : nullptr) : v.bstrVal;
        // Takes the length from the BSTR itself instead of looking for a terminator, so embedded
        // null characters are kept.
        text->assign(s ? s : L"", s ? SysStringLen(s) : 0);
        return S_OK;
    }
    case VT_BOOL: *text = (byRef ? *v.pboolVal : v.boolVal) ? L"True" : L"False"; return S_OK;
    case VT_R4:
    case VT_R8: {
        const double d =
            vt == VT_R4 ? static_cast<double>(byRef ? *v.pfltVal : v.fltVal) : (byRef ? *v.pdblVal : v.dblVal);
        char buffer[64];
        // A float is formatted as a float because to_chars writes the shortest text that reads
        // back to the same value of its type. The float 0.1 gives "0.1"; as a double it would give
        // 0.10000000149011612.
        const auto result = vt == VT_R4 ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(d))
                                        : std::to_chars(buffer, buffer + sizeof buffer, d);
        if (result.ec != std::errc()) return DISP_E_OVERFLOW;
        text->assign(buffer, result.ptr);
        return S_OK;
    }
    case VT_CY: {
        const LONGLONG units = byRef ? v.pcyVal->int64 : v.cyVal.int64;
        wchar_t buffer[48];
        // Currency is a count of ten-thousandths. Negating in unsigned arithmetic also works for
        // the smallest 64-bit value, whose signed negation would overflow.
        const unsigned long long magnitude =
            units < 0 ? 0ULL - static_cast<unsigned long long>(units) : static_cast<unsigned long long>(units);
        std::swprintf(buffer, std::size(buffer), L"%s%llu.%04llu", units < 0 ? L"-" : L"", magnitude / 10000,
                      magnitude % 10000);
        // Trailing zeros go first and then a bare point: 12500 units give "1.2500" and then
        // "1.25", and 10000 units give "1.0000", "1." and "1". The point ends the loop, so zeros
        // of the whole part are never removed.
        std::wstring s = buffer;
        while (s.back() == L'0') s.pop_back();
        if (s.back() == L'.') s.pop_back();
        *text = s;
        return S_OK;
    }
    case VT_DATE: {
        DateParts p;
        if (!DateToParts(byRef ? *v.pdate : v.date, &p)) return DISP_E_OVERFLOW;
        *text = FormatDate(p, true);
        return S_OK;
    }
    default: {
        long long n = 0;
        const HRESULT hr = VariantToInteger(v, &n);
        if (FAILED(hr)) return hr;
        *text = std::to_wstring(n);
        return S_OK;
    }
    }
}

}  // namespace

bool PartsToDate(const DateParts& p, DATE* date)
{
    // Lower bounds are tested before the casts to unsigned, which would turn a negative month or
    // day into a huge number. Month and day have no upper test here; the result of
    // OleDateFromParts decides on them.
    if (p.year < 0 || p.month < 1 || p.day < 1 || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59 ||
        p.second < 0 || p.second > 59) {
        return false;
    }
    // The time of day is a fraction of a day: 12:00:00 is 43200 seconds and gives 0.5.
    const double time = (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
    return OleDateFromParts(p.year, static_cast<unsigned>(p.month), static_cast<unsigned>(p.day), time, date);
}

// Fills the parts only when the DATE could be split; after a false return they are as the caller
// left them.
bool DateToParts(DATE date, DateParts* p)
{
    OleDateParts parts;
    if (!OleDateToParts(date, &parts)) return false;
    p->year = static_cast<int>(parts.year);
    p->month = static_cast<int>(parts.month);
    p->day = static_cast<int>(parts.day);
    p->hour = static_cast<int>(parts.hour);
    p->minute = static_cast<int>(parts.minute);
    p->second = static_cast<int>(parts.second);
    return true;
}

// Returns a static string that the caller must not free, or null for None, so callers need a null
// test.
const wchar_t* DataTypeName(XmlDataType type)
{
    switch (type) {
    case XmlDataType::BinHex: return L"bin.hex";
    case XmlDataType::Boolean: return L"boolean";
    case XmlDataType::Date: return L"date";
    case XmlDataType::Int32: return L"i4";
    case XmlDataType::UInt8: return L"ui1";
    case XmlDataType::UInt16: return L"ui2";
    case XmlDataType::UInt32: return L"ui4";
    case XmlDataType::None: break;
    }
    return nullptr;
}

HRESULT ParseTypedText(XmlDataType type, std::wstring_view text, VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    // The VARIANT is made empty before anything can fail, and its type is set only once a value is
    // ready. A caller may therefore clear it after success and failure alike. The old content is
    // not released, so the VARIANT passed in must not own anything.
    VariantInit(value);
    switch (type) {
    case XmlDataType::None: {
        // Untyped text is kept exactly as it is, white space included, unlike in the typed cases
        // below.
        BSTR s = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (s == nullptr) return E_OUTOFMEMORY;
        value->vt = VT_BSTR;
        value->bstrVal = s;
        return S_OK;
    }
    case XmlDataType::BinHex: {
        std::string bytes;
        HRESULT hr = ParseHex(text, &bytes);
        if (FAILED(hr)) return hr;
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
        if (array == nullptr) return E_OUTOFMEMORY;
        // Empty text gives a valid array of no elements, and there is nothing to lock or copy for
        // it.
        if (!bytes.empty()) {
            void* data = nullptr;
            hr = SafeArrayAccessData(array, &data);
            if (FAILED(hr)) {
                // The array belongs to this function until it is stored in the VARIANT, so it has
                // to be destroyed on this way out.
                SafeArrayDestroy(array);
                return hr;
            }
            std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
            SafeArrayUnaccessData(array);
        }
        value->vt = VT_ARRAY | VT_UI1;
        value->parray = array;
        return S_OK;
    }
    case XmlDataType::Boolean: {
        bool b = false;
        const HRESULT hr = ParseBoolean(text, &b);
        if (FAILED(hr)) return hr;
        value->vt = VT_BOOL;
        value->boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    case XmlDataType::Date: {
        DATE d = 0;
        const HRESULT hr = ParseIsoDate(text, &d);
        if (FAILED(hr)) return hr;
        value->vt = VT_DATE;
        value->date = d;
        return S_OK;
    }
    case XmlDataType::Int32:
    case XmlDataType::UInt8:
    case XmlDataType::UInt16:
    case XmlDataType::UInt32: {
        long long n = 0;
        HRESULT hr = ParseInteger(text, &n);
        if (FAILED(hr)) return hr;
        hr = CheckRange(type, n);
        if (FAILED(hr)) return hr;
        // The casts lose nothing because CheckRange has passed the number. The default branch is
        // UInt32, the last type that reaches this switch.
        switch (type) {
        case XmlDataType::Int32: value->vt = VT_I4, value->lVal = static_cast<LONG>(n); break;
        case XmlDataType::UInt8: value->vt = VT_UI1, value->bVal = static_cast<BYTE>(n); break;
        case XmlDataType::UInt16: value->vt = VT_UI2, value->uiVal = static_cast<USHORT>(n); break;
        default: value->vt = VT_UI4, value->ulVal = static_cast<ULONG>(n); break;
        }
        return S_OK;
    }
    }
    return E_UNEXPECTED;
}

HRESULT FormatTypedValue(XmlDataType type, const VARIANT& in, std::wstring* text)
{
    if (text == nullptr) return E_POINTER;
    const VARIANT& v = *Innermost(in);
    const VARTYPE vt = v.vt & ~VT_BYREF;
    switch (type) {
    case XmlDataType::None: return VariantToText(v, text);
    case XmlDataType::BinHex: {
        if (vt == (VT_ARRAY | VT_UI1)) {
            SAFEARRAY* array = (v.vt & VT_BYREF) ? (v.pparray ? *v.pparray : nullptr) : v.parray;
            text->clear();
            // A null array formats as empty text, the same as an array of no bytes.
            if (array == nullptr) return S_OK;
            // Only the first bound is used as the byte count below, so an array of more dimensions
            // must be turned away.
            if (SafeArrayGetDim(array) != 1) return DISP_E_TYPEMISMATCH;
            void* data = nullptr;
            const HRESULT hr = SafeArrayAccessData(array, &data);
            if (FAILED(hr)) return hr;
            AppendHex(text, static_cast<const unsigned char*>(data), array->rgsabound[0].cElements);
            SafeArrayUnaccessData(array);
            return S_OK;
        }
        if (vt == VT_BSTR) {
            std::wstring source;
            // The string is parsed and written anew, which checks it and brings it to the normal
            // form: " 0AFF " becomes "0aff".
            HRESULT hr = VariantToText(v, &source);
            if (FAILED(hr)) return hr;
            std::string bytes;
            hr = ParseHex(source, &bytes);
            if (FAILED(hr)) return hr;
            text->clear();
            AppendHex(text, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    }
    case XmlDataType::Boolean: {
        bool b = false;
        if (vt == VT_BSTR) {
            std::wstring source;
            HRESULT hr = VariantToText(v, &source);
            if (FAILED(hr)) return hr;
            long long n = 0;
            // Strings are tried as integers first, so "-1" and "2" count as true. Words, and
            // numbers too long for ParseInteger, go on to ParseBoolean.
            if (SUCCEEDED(ParseInteger(source, &n))) {
                b = n != 0;
            } else {
                hr = ParseBoolean(source, &b);
                if (FAILED(hr)) return hr;
            }
        } else {
            long long n = 0;
            const HRESULT hr = VariantToInteger(v, &n);
            if (FAILED(hr)) return hr;
            b = n != 0;
        }
        *text = b ? L"1" : L"0";
        return S_OK;
    }
    case XmlDataType::Date: {
        DATE d = 0;
        if (vt == VT_DATE) {
            d = (v.vt & VT_BYREF) ? *v.pdate : v.date;
        } else if (vt == VT_BSTR) {
            std::wstring source;
            HRESULT hr = VariantToText(v, &source);
            if (FAILED(hr)) return hr;
            hr = ParseIsoDate(source, &d);
            if (FAILED(hr)) return hr;
        } else {
            return DISP_E_TYPEMISMATCH;
        }
        DateParts p;
        // Only the date part is written, so two DATE values that differ in the time of day alone
        // give the same text.
        if (!DateToParts(d, &p)) return DISP_E_OVERFLOW;
        *text = FormatDate(p, false);
        return S_OK;
    }
    case XmlDataType::Int32:
    case XmlDataType::UInt8:
    case XmlDataType::UInt16:
    case XmlDataType::UInt32: {
        long long n = 0;
        HRESULT hr = VariantToInteger(v, &n);
        if (FAILED(hr)) return hr;
        hr = CheckRange(type, n);
        if (FAILED(hr)) return hr;
        *text = std::to_wstring(n);
        return S_OK;
    }
    }
    return E_UNEXPECTED;
}

}  // namespace wren::xml
