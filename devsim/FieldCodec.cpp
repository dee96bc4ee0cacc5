/*
 * Converts between typed values and the bytes of a single field in a command's data. A type name
 * is looked up in one table that gives its kind and its own size; the kind then selects the branch
 * in EncodeField, DecodeField and ParseConstant. Numbers pass through a 64-bit integer that Fold
 * gathers from the bytes and Unfold spreads back, which lets fields of one to eight bytes, masked
 * parts and single bits share the same steps. A field that does not fit is refused before a byte
 * is written.
 */
#include "devsim/FieldCodec.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <map>

namespace DevSim {

namespace {

constexpr std::uint32_t kHartNotANumber = 0x7FA00000;

enum class Kind { Unsigned, Signed, Boolean, Bit, Real, PackedText, LatinText, Date };

struct TypeInfo {
    Kind kind;
    int size;  // bytes; 0 for texts, whose length the field gives
};

// Built on first use and never changed afterwards, so the pointers that Find returns stay valid
// and can be read from several threads.
const std::map<std::wstring, TypeInfo>& Types()
{
    static const std::map<std::wstring, TypeInfo> types = {
        {L"UInt8", {Kind::Unsigned, 1}},      {L"Byte", {Kind::Unsigned, 1}},
        {L"Bool", {Kind::Boolean, 1}},        {L"Bit", {Kind::Bit, 1}},
        {L"Int16", {Kind::Signed, 2}},        {L"UInt16", {Kind::Unsigned, 2}},
        {L"Int24", {Kind::Signed, 3}},        {L"UInt24", {Kind::Unsigned, 3}},
        {L"Int32", {Kind::Signed, 4}},        {L"UInt32", {Kind::Unsigned, 4}},
        {L"Int64", {Kind::Signed, 8}},        {L"UInt64", {Kind::Unsigned, 8}},
        {L"Time_Value", {Kind::Unsigned, 4}}, {L"Float", {Kind::Real, 4}},
        {L"DATE", {Kind::Date, 3}},           {L"PackedAscii", {Kind::PackedText, 0}},
        {L"String", {Kind::LatinText, 0}},
    };
    return types;
}

const TypeInfo* Find(const std::wstring& type)
{
    const auto found = Types().find(type);
    return found != Types().end() ? &found->second : nullptr;
}

// Gathers bytes with the first one highest: 0x12 0x34 gives 0x1234. The caller has checked that
// the bytes exist and that size is at most 8; with more, the first bytes would be shifted out.
std::uint64_t Fold(const Bytes& data, std::size_t position, int size)
{
    std::uint64_t number = 0;
    for (int i = 0; i < size; ++i) {
        number = number << 8 | data[position + static_cast<std::size_t>(i)];
    }
    return number;
}

// The reverse of Fold: it fills from the last byte backwards, and bits above the field's size are
// dropped.
void Unfold(std::uint64_t number, Bytes& data, std::size_t position, int size)
{
    for (int i = size - 1; i >= 0; --i) {
        data[position + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(number & 0xFFu);
        number >>= 8;
    }
}

// The low 8 * size bits set, for three bytes 0xFFFFFF. Eight bytes need their own case because
// shifting a 64-bit number by 64 is undefined.
std::uint64_t SizeMask(int size) { return size >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * size)) - 1; }

// Day, month and year of the text month/day/year; nothing for any other text.
std::optional<Bytes> ParseDate(const std::wstring& text)
{
    unsigned month = 0, day = 0, year = 0;
    wchar_t rest = 0;
    // The fourth conversion catches trailing text: "12/31/2024x" converts four items instead of
    // three and is refused. The year limits keep year - 1900 within one byte, as 2155 gives 255.
    if (std::swscanf(text.c_str(), L"%u/%u/%u%lc", &month, &day, &year, &rest) != 3 || month < 1 || month > 12 ||
        day < 1 || day > 31 || year < 1900 || year > 2155) {
        return std::nullopt;
    }
    return Bytes{static_cast<std::uint8_t>(day), static_cast<std::uint8_t>(month),
                 static_cast<std::uint8_t>(year - 1900)};
}

// Lower case becomes upper case, and a character outside 0x20 to 0x5F becomes a question mark.
// Keeping the low six bits turns "A" (0x41) into 0x01 and leaves a space at 0x20.
std::uint8_t PackedCode(wchar_t character)
{
    if (character >= L'a' && character <= L'z') {
        character = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(character)));
    }
    if (character < 0x20 || character > 0x5F) {
        character = L'?';
    }
    return static_cast<std::uint8_t>(character & 0x3F);
}

}  // namespace

bool IsKnownFieldType(const std::wstring& type) { return Find(type) != nullptr; }

// A given length wins over the type's size, so a "UInt8" of length 2 is handled as a two-byte
// number. A text without a length takes 0 bytes.
int FieldSize(const FieldLayout& layout)
{
    if (layout.length > 0) {
        return layout.length;
    }
    const TypeInfo* info = Find(layout.type);
    return info != nullptr ? info->size : 0;
}

bool EncodeField(const FieldLayout& layout, const Value& value, Bytes& data, std::size_t position)
{
    const TypeInfo* info = Find(layout.type);
    const int size = FieldSize(layout);
    // The position is tested first, so that the unsigned subtraction cannot wrap around. With 4
    // bytes of data, a three-byte field at position 2 is refused because 2 bytes are left.
    if (info == nullptr || size < 0 || position > data.size() ||
        data.size() - position < static_cast<std::size_t>(size)) {
        return false;
    }
    switch (info->kind) {
    case Kind::Unsigned:
    case Kind::Signed:
    case Kind::Boolean: {
        if (size > 8) {
            return false;
        }
        // Negative numbers become two's complement, so -2 in an "Int16" is stored as FF FE. A
        // number too large for the field loses its high bytes: 300 in one byte is stored as 44.
        std::uint64_t number = static_cast<std::uint64_t>(AsInteger(value));
        if (info->kind == Kind::Boolean) {
            number = number != 0 ? 1 : 0;
        }
        if (layout.bitmask != 0) {
            const std::uint64_t mask = static_cast<std::uint64_t>(static_cast<std::uint32_t>(layout.bitmask));
            // Bits outside the mask are kept from the data. Value 5 with mask 0xF8 and shift 3
            // gives 0x28; over an old byte 0x02 the result is 0x2A. Value bits that fall outside
            // the mask are lost.
            const std::uint64_t bits = (number << (layout.shiftRight & 63)) & mask;
            number = (Fold(data, position, size) & ~mask) | bits;
        }
        Unfold(number & SizeMask(size), data, position, size);
        return true;
    }
    case Kind::Bit: {
        if (size > 8 || layout.bitPosition < 0 || layout.bitPosition >= 8 * size) {
            return false;
        }
        const std::uint64_t bit = std::uint64_t{1} << layout.bitPosition;
        std::uint64_t number = Fold(data, position, size);
        number = AsInteger(value) != 0 ? number | bit : number & ~bit;
        Unfold(number, data, position, size);
        return true;
    }
    case Kind::Real: {
        if (size != 4) {
            return false;
        }
        const float single = static_cast<float>(AsReal(value));
        std::uint32_t bits = kHartNotANumber;  // every not-a-number goes out as HART's own
        if (!std::isnan(single)) std::memcpy(&bits, &single, sizeof bits);
        Unfold(bits, data, position, 4);
        return true;
    }
    case Kind::Date: {
        const std::optional<Bytes> date = ParseDate(AsText(value));
        if (!date || size != 3) {
            return false;
        }
        std::copy(date->begin(), date->end(), data.begin() + static_cast<std::ptrdiff_t>(position));
        return true;
    }
    case Kind::PackedText: {
        if (size % 3 != 0) {
            return false;
        }
        std::wstring text = AsText(value);
        // Three bytes hold four characters, so 6 bytes take 8 characters. A longer text is cut, a
        // shorter one filled with spaces.
        text.resize(static_cast<std::size_t>(size) / 3 * 4, L' ');
        for (std::size_t group = 0; group < text.size() / 4; ++group) {
            std::uint32_t bits = 0;
            for (std::size_t i = 0; i < 4; ++i) {
                // The first character lands in the highest six bits: "WREN" has the codes 17, 12,
                // 05 and 0E (hexadecimal) and becomes 5D 21 4E.
                bits = bits << 6 | PackedCode(text[group * 4 + i]);
            }
            Unfold(bits, data, position + group * 3, 3);
        }
        return true;
    }
    case Kind::LatinText: {
        const std::wstring text = AsText(value);
        for (std::size_t i = 0; i < static_cast<std::size_t>(size); ++i) {
            // A text that fills the field gets no closing zero, and a longer one is cut.
            // DecodeField therefore stops at the first zero byte or at the field's end.
            const wchar_t character = i < text.size() ? text[i] : L'\0';
            data[position + i] = static_cast<std::uint8_t>(character <= 0xFF ? character : L'?');
        }
        return true;
    }
    }
    return false;
}

std::optional<Value> DecodeField(const FieldLayout& layout, const Bytes& data, std::size_t position)
{
    const TypeInfo* info = Find(layout.type);
    const int size = FieldSize(layout);
    if (info == nullptr || size < 0 || position > data.size() ||
        data.size() - position < static_cast<std::size_t>(size)) {
        return std::nullopt;
    }
    switch (info->kind) {
    case Kind::Unsigned:
    case Kind::Signed:
    case Kind::Boolean: {
        if (size > 8) {
            return std::nullopt;
        }
        std::uint64_t number = Fold(data, position, size);
        if (layout.bitmask != 0) {
            // A masked value is taken as unsigned even for a signed type; the sign extension below
            // is for whole fields. Byte 0x2A with mask 0xF8 and shift 3 gives 5.
            number = (number & static_cast<std::uint32_t>(layout.bitmask)) >> (layout.shiftRight & 63);
        } else if (info->kind == Kind::Signed && size < 8 && (number >> (8 * size - 1)) != 0) {
            number |= ~SizeMask(size);  // sign extension
        }
        if (info->kind == Kind::Boolean) {
            number = number != 0 ? 1 : 0;
        }
        return Value(static_cast<std::int64_t>(number));
    }
    case Kind::Bit: {
        if (size > 8 || layout.bitPosition < 0 || layout.bitPosition >= 8 * size) {
            return std::nullopt;
        }
        return Value(static_cast<std::int64_t>(Fold(data, position, size) >> layout.bitPosition & 1u));
    }
    case Kind::Real: {
        if (size != 4) {
            return std::nullopt;
        }
        const auto bits = static_cast<std::uint32_t>(Fold(data, position, 4));
        float single = 0;
        std::memcpy(&single, &bits, sizeof single);
        return Value(static_cast<double>(single));
    }
    case Kind::Date: {
        if (size != 3) {
            return std::nullopt;
        }
        wchar_t text[32];
        // The bytes 31, 12 and 124 give 12/31/2024. They are not range-checked: three zero bytes
        // give 0/0/1900, which ParseDate does not accept.
        std::swprintf(text, sizeof text / sizeof text[0], L"%u/%u/%u", data[position + 1], data[position],
                      data[position + 2] + 1900u);
        return Value(std::wstring(text));
    }
    case Kind::PackedText: {
        if (size % 3 != 0) {
            return std::nullopt;
        }
        std::wstring text;
        for (std::size_t group = 0; group < static_cast<std::size_t>(size) / 3; ++group) {
            const auto bits = static_cast<std::uint32_t>(Fold(data, position + group * 3, 3));
            for (int shift = 18; shift >= 0; shift -= 6) {
                const std::uint32_t code = bits >> shift & 0x3Fu;
                // Restores the bit that packing dropped: codes with bit 5 set are already the
                // character, the others gain 0x40, so 0x01 becomes "A". The filling spaces stay in
                // the text.
                text.push_back(static_cast<wchar_t>((code & 0x20u) != 0 ? code : code | 0x40u));
            }
        }
        return Value(text);
    }
    case Kind::LatinText: {
        std::wstring text;
        for (std::size_t i = 0; i < static_cast<std::size_t>(size) && data[position + i] != 0; ++i) {
            text.push_back(static_cast<wchar_t>(data[position + i]));
        }
        return Value(text);
    }
    }
    return std::nullopt;
}

// Checks the form of a number, not its range: "300" is accepted for a "UInt8". Texts and dates are
// passed on unread.
std::optional<Value> ParseConstant(const std::wstring& type, const std::wstring& text)
{
    const TypeInfo* info = Find(type);
    if (info == nullptr) {
        return std::nullopt;
    }
    switch (info->kind) {
    case Kind::PackedText:
    case Kind::LatinText:
    case Kind::Date: return Value(text);
    case Kind::Real: {
        wchar_t* end = nullptr;
        errno = 0;
        const double number = std::wcstod(text.c_str(), &end);
        // An empty text needs its own test because the conversion gives 0 and stops at the closing
        // zero, just as after a complete number. Since errno is set on failure but not cleared on
        // success, it is reset beforehand.
        if (text.empty() || end == nullptr || *end != L'\0' || errno != 0) {
            return std::nullopt;
        }
        return Value(number);
    }
    default: {
        wchar_t* end = nullptr;
        errno = 0;
        const long long number = std::wcstoll(text.c_str(), &end, 10);
        if (text.empty() || end == nullptr || *end != L'\0' || errno != 0) {
            return std::nullopt;
        }
        return Value(static_cast<std::int64_t>(number));
    }
    }
}

}  // namespace DevSim
