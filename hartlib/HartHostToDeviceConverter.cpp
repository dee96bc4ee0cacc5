#include "hartlib/HartHostToDeviceConverter.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/text/Decimal.h"

#include <climits>
#include <cstring>
#include <cwctype>
#include <optional>
#include <string_view>

namespace HartLib {

namespace {

constexpr std::uint32_t UnitsPerSecond = 32000;  // Time_Value counts 1/32 ms
constexpr std::uint32_t FloatNegativeInfinity = 0xFF800000;
constexpr std::uint32_t FloatPositiveInfinity = 0x7F800000;
constexpr std::uint32_t FloatQuietNaN = 0x7FC00000;
constexpr unsigned char Blank = 0x20;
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

// Appends the low `count` bytes of number, most significant first.
void AppendBigEndian(std::vector<unsigned char>* data, std::uint64_t number, int count)
{
    for (int i = count - 1; i >= 0; --i) {
        data->push_back(static_cast<unsigned char>(number >> (8 * i)));
    }
}

// Coerces value to vt, then (for a clearing converter) empties *data; shared first steps of
// the number converters. Interface values are refused.
std::optional<CComVariant> Prepare(const VARIANT& value, VARTYPE vt, std::vector<unsigned char>* data, bool clear)
{
    if (data == nullptr || value.vt == VT_UNKNOWN) {
        return std::nullopt;
    }
    std::optional<CComVariant> coerced = Coerce(value, vt);
    if (coerced && clear) {
        data->clear();
    }
    return coerced;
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

// The first "/", or when there is none the first "-".
std::size_t DateSeparator(std::wstring_view text)
{
    const std::size_t slash = text.find(L'/');
    return slash != std::wstring_view::npos ? slash : text.find(L'-');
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

int HostToDeviceUInt8Converter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceUInt8Converter::Convert");
    std::optional<CComVariant> v = Prepare(value, VT_UI1, data, false);
    if (!v) {
        return 0;
    }
    data->push_back(v->bVal);
    return 1;
}

int HostToDeviceByteConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceByteConverter::Convert");
    std::optional<CComVariant> v = Prepare(value, VT_UI1, data, false);
    if (!v) {
        return 0;
    }
    data->push_back(v->bVal);
    return 1;
}

int HostToDeviceInt16Converter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceInt16Converter::Convert");
    std::optional<CComVariant> v = Prepare(value, VT_I2, data, true);
    if (!v) {
        return 0;
    }
    AppendBigEndian(data, static_cast<std::uint16_t>(v->iVal), 2);
    return 1;
}

int HostToDeviceUInt16Converter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceUInt16Converter::Convert");
    std::optional<CComVariant> v = Prepare(value, VT_UI2, data, true);
    if (!v) {
        return 0;
    }
    AppendBigEndian(data, v->uiVal, 2);
    return 1;
}

int HostToDeviceInt24Converter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceInt24Converter::Convert");
    std::optional<CComVariant> v = Prepare(value, VT_I4, data, true);
    if (!v) {
        return 0;
    }
    AppendBigEndian(data, static_cast<std::uint32_t>(v->lVal), 3);
    return 1;
}

int HostToDeviceUInt24Converter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceUInt24Converter::Convert");
    if (data == nullptr || value.vt == VT_UNKNOWN) {
        return 0;
    }
    std::optional<CComVariant> v = Coerce(value, VT_UI4);
    if (!v || v->ulVal >= Limit) {
        return 0;
    }
    data->clear();
    AppendBigEndian(data, v->ulVal, 3);
    return 1;
}

int HostToDeviceInt32Converter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceInt32Converter::Convert");
    std::optional<CComVariant> v = Prepare(value, VT_I4, data, true);
    if (!v) {
        return 0;
    }
    AppendBigEndian(data, static_cast<std::uint32_t>(v->lVal), 4);
    return 1;
}

int HostToDeviceUInt32Converter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceUInt32Converter::Convert");
    std::optional<CComVariant> v = Prepare(value, VT_UI4, data, true);
    if (!v) {
        return 0;
    }
    AppendBigEndian(data, v->ulVal, 4);
    return 1;
}

int HostToDeviceInt64Converter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceInt64Converter::Convert");
    std::optional<CComVariant> v = Prepare(value, VT_I8, data, true);
    if (!v) {
        return 0;
    }
    AppendBigEndian(data, static_cast<std::uint64_t>(v->llVal), 8);
    return 1;
}

int HostToDeviceUInt64Converter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceUInt64Converter::Convert");
    std::optional<CComVariant> v = Prepare(value, VT_UI8, data, true);
    if (!v) {
        return 0;
    }
    AppendBigEndian(data, v->ullVal, 8);
    return 1;
}

int HostToDeviceFloatConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceFloatConverter::Convert");
    if (data == nullptr || value.vt == VT_UNKNOWN) {
        return 0;
    }
    std::uint32_t bits = 0;  // 0.0
    HRESULT hr = S_OK;
    if (std::optional<CComVariant> v = Coerce(value, VT_R4, &hr)) {
        static_assert(sizeof bits == sizeof v->fltVal);
        std::memcpy(&bits, &v->fltVal, sizeof bits);
    } else if (hr != DISP_E_OVERFLOW && value.vt == VT_BSTR) {
        std::wstring text = wren::BstrToWString(value.bstrVal);
        for (wchar_t& c : text) {
            c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
        }
        // "-1.#INF" also contains "1.#INF", so it is tested first.
        if (text.find(L"-1.#INF") != std::wstring::npos) {
            bits = FloatNegativeInfinity;
        } else if (text.find(L"1.#INF") != std::wstring::npos) {
            bits = FloatPositiveInfinity;
        } else if (text.find(L"NAN") != std::wstring::npos || text.find(L"QNB") != std::wstring::npos) {
            bits = FloatQuietNaN;
        }
    }
    AppendBigEndian(data, bits, 4);
    return 1;
}

int HostToDeviceStringConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceStringConverter::Convert");
    if (data == nullptr) {
        return 0;
    }
    std::optional<std::wstring> text = ValueText(value);
    if (!text) {
        return 0;
    }
    const std::size_t length = _Length > 0 ? static_cast<std::size_t>(_Length) : 0;
    for (std::size_t i = 0; i < length; ++i) {
        data->push_back(i < text->size() ? static_cast<unsigned char>((*text)[i] & 0xFF) : Blank);
    }
    return 1;
}

int HostToDevicePackedStringConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDevicePackedStringConverter::Convert");
    if (data == nullptr) {
        return 0;
    }
    std::optional<std::wstring> text = ValueText(value);
    if (!text) {
        return 0;
    }
    if (_Length > MaxFieldBytes) {
        DTM_LOG_ERROR("HostToDevicePackedStringConverter::Convert : Length above 336 " << _Length);
        return 0;
    }
    const std::size_t length = _Length > 0 ? static_cast<std::size_t>(_Length) : 0;
    const std::size_t characters = length / 6 * 8;

    std::string narrow;
    narrow.reserve(characters);
    for (std::size_t i = 0; i < characters; ++i) {
        narrow.push_back(i < text->size() ? static_cast<char>((*text)[i] & 0xFF) : ' ');
    }

    std::vector<unsigned char> field(length);
    for (std::size_t i = 0; i < length; ++i) {
        field[i] = PackedBlanks[i % 3];
    }
    for (std::size_t group = 0; group < characters / 4; ++group) {
        std::uint32_t packed = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            unsigned char c = static_cast<unsigned char>(narrow[group * 4 + k]);
            if (c >= 'a' && c <= 'z') {
                c = static_cast<unsigned char>(c - 'a' + 'A');
            }
            packed = packed << 6 | (c & 0x3Fu);
        }
        field[group * 3] = static_cast<unsigned char>(packed >> 16);
        field[group * 3 + 1] = static_cast<unsigned char>(packed >> 8);
        field[group * 3 + 2] = static_cast<unsigned char>(packed);
    }
    data->insert(data->end(), field.begin(), field.end());
    return 1;
}

int HostToDeviceHexStringConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceHexStringConverter::Convert");
    std::optional<CComVariant> v = Prepare(value, VT_UI4, data, true);
    if (!v) {
        return 0;
    }
    std::uint32_t number = v->ulVal;
    if (_BitNumber >= 1 && _BitNumber <= 32) {
        number ^= 1u << (_BitNumber - 1);
    }
    AppendBigEndian(data, number, 4);
    return 1;
}

int HostToDeviceBoolConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceBoolConverter::Convert");
    std::optional<CComVariant> v = Prepare(value, VT_BOOL, data, false);
    if (!v) {
        return 0;
    }
    data->push_back(LOBYTE(static_cast<std::uint16_t>(v->boolVal)));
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
    std::uint32_t units = 0;
    if (_Format == L"%H:%M:%S") {
        std::optional<CComVariant> v = Coerce(value, VT_BSTR);
        if (!v) {
            return 0;
        }
        const std::wstring text = wren::BstrToWString(v->bstrVal);
        const std::wstring_view view(text);
        const std::size_t first = view.find(L':');
        const std::size_t last = view.rfind(L':');
        const long long hours = wren::ParseDecimalInt(LeftOf(view, first));
        const long long minutes = wren::ParseDecimalInt(RestAfter(view, first).substr(0, 2));
        const long long seconds = wren::ParseDecimalInt(RestAfter(view, last));
        units = static_cast<std::uint32_t>((hours * 3600 + minutes * 60 + seconds) * UnitsPerSecond);
    } else {
        std::optional<CComVariant> v = Coerce(value, VT_I4);
        if (!v) {
            return 0;
        }
        std::uint32_t factor = 1;
        if (_Format == L"%S" || _Format.empty()) {
            factor = UnitsPerSecond;
        } else if (_Format == L"%M") {
            factor = UnitsPerSecond * 60;
        } else if (_Format == L"%H") {
            factor = UnitsPerSecond * 3600;
        }
        units = static_cast<std::uint32_t>(v->lVal) * factor;
    }
    data->clear();
    AppendBigEndian(data, units, 4);
    return 1;
}

int HostToDeviceDATEConverter::Convert(const VARIANT& value, std::vector<unsigned char>* data)
{
    DTM_SCOPE_TRACE("HostToDeviceDATEConverter::Convert");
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

    const std::wstring_view all(text);
    const std::size_t first = DateSeparator(all);
    const int month = wren::ParseDecimalInt(LeftOf(all, first));
    const std::wstring_view dayAndYear = RestAfter(all, first);
    DTM_LOG_DEBUG(L"HostToDeviceDATEConverter::Convert after month " << std::wstring(dayAndYear));

    const std::size_t second = DateSeparator(dayAndYear);
    const int day = wren::ParseDecimalInt(LeftOf(dayAndYear, second));
    const std::wstring_view year = RestAfter(dayAndYear, second);
    DTM_LOG_DEBUG(L"HostToDeviceDATEConverter::Convert after day " << std::wstring(year));

    const int years = wren::ParseDecimalInt(year.substr(0, 4));
    DTM_LOG_DEBUG("HostToDeviceDATEConverter::Convert day " << day << " month " << month << " year " << years);
    data->clear();
    data->push_back(static_cast<unsigned char>(day));
    data->push_back(static_cast<unsigned char>(month));
    data->push_back(static_cast<unsigned char>(years - 1900));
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
