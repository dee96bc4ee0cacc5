/*
 * Turns raw byte fields into VARIANT values, with one converter class per data type and a table
 * that finds them by type name. Every Convert returns 1 on success and 0 on failure, and touches
 * the caller's variant only after the input has been accepted, so a failure leaves its old content
 * in place. The integer converters build their numbers most significant byte first through shared
 * helpers. The last parameter is a byte index for Byte, Int16 and UInt16 and a bit number for Bit;
 * it has no effect on the others.
 */
#include "hartlib/HartDeviceToHostConverter.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace HartLib {

namespace {

// Logs a conversion failure and gives the failed result.
int Fail(const char* text)
{
    DTM_LOG_ERROR(text);
    return 0;
}

// Replaces *value with a number of the given type; the union member is written by the caller.
VARIANT& Reset(VARIANT* value, VARTYPE vt)
{
    // Frees a string or object the variant still holds, so the variant must have been initialised
    // before it gets here.
    VariantClear(value);
    value->vt = vt;
    return *value;
}

void SetText(VARIANT* value, const std::wstring& text)
{
    // The variant owns this string afterwards and frees it when cleared. Passing the length makes
    // empty text an allocated empty string, not a null one.
    BSTR bstr = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    Reset(value, VT_BSTR).bstrVal = bstr;
}

// Folds the bytes most significant first; bytes that move beyond the width drop out.
template <class T>
T FoldBigEndian(const std::vector<unsigned char>& data)
{
    T folded = 0;
    for (unsigned char b : data) {
        // With a 32-bit T, the bytes 12 34 56 (hex) give 0x123456, and 01 02 03 04 05 give
        // 0x02030405 because the first byte is pushed out. Fewer bytes than the width leave the
        // upper bits zero.
        folded = static_cast<T>(folded << 8) | b;
    }
    return folded;
}

// The mask and shift rule of UInt8 and Byte; shift counts are taken modulo 32.
BYTE MaskAndShift(BYTE byte, int bitmask, int shiftRight, int shiftLeft)
{
    // Mask, right shift and left shift apply in this order. Byte 0xB4 with mask 0xF0, right 4 and
    // left 1 goes 0xB0, 0x0B, 0x16. The work is done in 32 bits, and the final cut to 8 drops what
    // the left shift moved out.
    std::uint32_t v = byte;
    // A mask of 0 means that no mask is set, so the byte passes whole instead of becoming 0.
    if (bitmask != 0) {
        v &= static_cast<std::uint32_t>(bitmask) & 0xFFu;
    }
    v >>= static_cast<std::uint32_t>(shiftRight) & 31u;
    v <<= static_cast<std::uint32_t>(shiftLeft) & 31u;
    return static_cast<BYTE>(v & 0xFFu);
}

// The two bytes at position and position + 1, most significant first.
bool ReadWord(const std::vector<unsigned char>& data, int position, std::uint16_t* word)
{
    // The sign is tested before the cast, which would turn a negative position into a huge index.
    // A word needs a byte after its first, so three bytes allow positions 0 and 1 only.
    if (position < 0 || static_cast<std::size_t>(position) + 1 >= data.size()) {
        return false;
    }
    *word = static_cast<std::uint16_t>(data[position] << 8 | data[position + 1]);
    return true;
}

}  // namespace

// Uses the first byte whatever position is passed; DeviceToHostByteConverter applies the same rule
// to a byte of the caller's choice.
int DeviceToHostUInt8Converter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostUInt8Converter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostUInt8Converter::Convert : Data size less than 1");
    }
    Reset(value, VT_UI1).bVal = MaskAndShift(data[0], _Bitmask, _ShiftRight, _ShiftLeft);
    return 1;
}

// Here bitPosition is an index of a byte, not of a bit: with three bytes, 2 picks the last one and
// 3 fails.
int DeviceToHostByteConverter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition)
{
    DTM_SCOPE_TRACE("DeviceToHostByteConverter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostByteConverter::Convert : Data size less than 1");
    }
    if (bitPosition < 0 || static_cast<std::size_t>(bitPosition) >= data.size()) {
        return Fail("DeviceToHostByteConverter::Convert : Position outside the data");
    }
    Reset(value, VT_UI1).bVal = MaskAndShift(data[bitPosition], _Bitmask, _ShiftRight, _ShiftLeft);
    return 1;
}

int DeviceToHostInt16Converter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition)
{
    DTM_SCOPE_TRACE("DeviceToHostInt16Converter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.size() < 2) {
        return Fail("DeviceToHostInt16Converter::Convert : Data size less than 2");
    }
    std::uint16_t word = 0;
    if (!ReadWord(data, bitPosition, &word)) {
        return Fail("DeviceToHostInt16Converter::Convert : Position outside the data");
    }
    // The cast reinterprets the sixteen bits as signed, so FF FE becomes -2.
    Reset(value, VT_I2).iVal = static_cast<SHORT>(word);
    return 1;
}

// Reads the word as the Int16 converter does, with bitPosition as the index of its first byte, but
// keeps it unsigned: FF FE becomes 65534.
int DeviceToHostUInt16Converter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition)
{
    DTM_SCOPE_TRACE("DeviceToHostUInt16Converter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.size() < 2) {
        return Fail("DeviceToHostUInt16Converter::Convert : Data size less than 2");
    }
    std::uint16_t word = 0;
    if (!ReadWord(data, bitPosition, &word)) {
        return Fail("DeviceToHostUInt16Converter::Convert : Position outside the data");
    }
    Reset(value, VT_UI2).uiVal = word;
    return 1;
}

int DeviceToHostInt24Converter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostInt24Converter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostInt24Converter::Convert : Data size is 0");
    }
    Reset(value, VT_I4).lVal = static_cast<LONG>(FoldBigEndian<std::uint32_t>(data));
    return 1;
}

// The length is not held to three bytes; any field that is not empty is folded. 01 00 00 gives
// 65536.
int DeviceToHostUInt24Converter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostUInt24Converter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostUInt24Converter::Convert : Data size is zero");
    }
    Reset(value, VT_UI4).ulVal = FoldBigEndian<std::uint32_t>(data);
    return 1;
}

// A full four-byte field carries its sign, so FF FF FF FE gives -2. A shorter one is filled with
// zeros from the top, so a single FF gives 255.
int DeviceToHostInt32Converter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostInt32Converter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostInt32Converter::Convert : Data size is 0");
    }
    Reset(value, VT_I4).lVal = static_cast<LONG>(FoldBigEndian<std::uint32_t>(data));
    return 1;
}

// Of a field longer than four bytes only the last four count.
int DeviceToHostUInt32Converter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostUInt32Converter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostUInt32Converter::Convert : Data size is zero");
    }
    Reset(value, VT_UI4).ulVal = FoldBigEndian<std::uint32_t>(data);
    return 1;
}

// Folds in 64 bits, so eight bytes of FF give -1 and only fields above eight bytes lose their
// leading ones.
int DeviceToHostInt64Converter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostInt64Converter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostInt64Converter::Convert : Data size is 0");
    }
    Reset(value, VT_I8).llVal = static_cast<LONGLONG>(FoldBigEndian<std::uint64_t>(data));
    return 1;
}

int DeviceToHostUInt64Converter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostUInt64Converter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostUInt64Converter::Convert : Data size is 0");
    }
    Reset(value, VT_UI8).ullVal = FoldBigEndian<std::uint64_t>(data);
    return 1;
}

int DeviceToHostFloatConverter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostFloatConverter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostFloatConverter::Convert : Data size is zero");
    }
    if (data.size() < 4) {
        return Fail("DeviceToHostFloatConverter::Convert : Data size less than 4");
    }
    // Only the first four bytes are used and any further ones are ignored. 41 20 00 00 gives the
    // pattern 0x41200000, which is 10.0 as an IEEE single.
    const std::uint32_t bits = static_cast<std::uint32_t>(data[0]) << 24 | static_cast<std::uint32_t>(data[1]) << 16 |
                               static_cast<std::uint32_t>(data[2]) << 8 | data[3];
    float single = 0;
    static_assert(sizeof single == sizeof bits);
    // Copies the bit pattern as it is; a cast from the integer would convert its numeric value
    // instead.
    std::memcpy(&single, &bits, sizeof single);
    Reset(value, VT_R4).fltVal = single;
    return 1;
}

// Gives a VT_I4 number, not text. Reversing makes the first byte the least significant: 01 02
// becomes 02 01 and so 513. Null and empty input are caught by the Int32 converter, which logs
// under its own name.
int DeviceToHostHexStringConverter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition)
{
    DTM_SCOPE_TRACE("DeviceToHostHexStringConverter::Convert");
    const std::vector<unsigned char> reversed(data.rbegin(), data.rend());
    DeviceToHostInt32Converter int32;
    return int32.Convert(reversed, value, bitPosition);
}

// Each byte becomes the character of the same code, up to the first zero byte or the end of the
// data. Empty data is no failure here and gives an empty string.
int DeviceToHostStringConverter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostStringConverter::Convert");
    if (value == nullptr) {
        return 0;
    }
    std::wstring text;
    for (unsigned char b : data) {
        if (b == 0) {
            break;
        }
        text.push_back(static_cast<wchar_t>(b));
    }
    SetText(value, text);
    return 1;
}

int DeviceToHostPackedStringConverter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    if (value == nullptr) {
        return 0;
    }
    if (data.size() > MaxFieldBytes) {
        return Fail("DeviceToHostPackedStringConverter::Convert : Data size above 252");
    }
    // Four 6-bit characters fill three bytes, and the loop below reads i + 1 and i + 2 unchecked,
    // so it relies on this test. Empty data passes and gives an empty text.
    if (data.size() % 3 != 0) {
        return Fail("DeviceToHostPackedStringConverter::Convert : Data size not a multiple of 3");
    }
    std::wstring text;
    text.reserve(data.size() / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        const std::uint32_t group =
            static_cast<std::uint32_t>(data[i]) << 16 | static_cast<std::uint32_t>(data[i + 1]) << 8 | data[i + 2];
        // Takes the four codes from the top down. The bytes 04 20 C4 hold the codes 1, 2, 3 and 4
        // and give "ABCD".
        for (int shift = 18; shift >= 0; shift -= 6) {
            const std::uint32_t code = group >> shift & 0x3Fu;
            // Codes 32 to 63 already are their ASCII characters, from space to question mark;
            // codes 0 to 31 move up by 64 to the range from @ to underscore.
            text.push_back(static_cast<wchar_t>((code & 0x20u) != 0 ? code : code + 64));
        }
    }
    SetText(value, text);
    return 1;
}

// Only the first byte counts, and only the value 1 is true; 2 or 0xFF give false.
int DeviceToHostBoolConverter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostBoolConverter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostBoolConverter::Convert : Data size 0 ");
    }
    // True is kept as 1, not as VARIANT_TRUE.
    Reset(value, VT_BOOL).boolVal = data[0] == 1 ? 1 : 0;
    return 1;
}

// Bits are counted from the least significant bit of the last byte, so in 01 00 bit 8 is the one
// that is set. Empty data, or more than four bytes, reads as 0 and still succeeds.
int DeviceToHostBitConverter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition)
{
    if (value == nullptr) {
        return 0;
    }
    std::uint64_t number = 0;
    if (!data.empty() && data.size() <= 4) {
        number = FoldBigEndian<std::uint32_t>(data);
    }
    // The range is tested first because shifting a 64-bit number by a negative count or by 64 and
    // more is undefined. Positions 32 to 63 are valid and read 0.
    const bool set = bitPosition >= 0 && bitPosition < 64 && (number >> bitPosition & 1u) != 0;
    Reset(value, VT_INT).intVal = set ? 1 : 0;
    return 1;
}

int DeviceToHostProgVarStatusConverter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostProgVarStatusConverter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostProgVarStatusConverter::Convert : Data size less than 1");
    }
    // Keeps the top two bits as a number from 0 to 3: 0xC0 gives 3 and 0x7F gives 1.
    Reset(value, VT_UI1).bVal = static_cast<BYTE>(data[0] >> 6);
    return 1;
}

int DeviceToHostDATEConverter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostDATEConverter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostDATEConverter::Convert : Data size is 0");
    }
    if (data.size() < 3) {
        return Fail("DeviceToHostDATEConverter::Convert : Data size less than 3");
    }
    wchar_t text[32];
    // The second byte is printed first and the third counts years from 1900, so 15, 3, 124 gives
    // "3/15/2024". Nothing is padded or checked against a calendar.
    std::swprintf(text, sizeof text / sizeof text[0], L"%d/%d/%d", data[1], data[0], data[2] + 1900);
    SetText(value, text);
    return 1;
}

int DeviceToHostTimeValueConverter::Convert(const std::vector<unsigned char>& data, VARIANT* value, int)
{
    DTM_SCOPE_TRACE("DeviceToHostTimeValueConverter::Convert");
    if (value == nullptr) {
        return 0;
    }
    if (data.empty()) {
        return Fail("DeviceToHostTimeValueConverter::Convert : Data size less than 1");
    }
    // One unit is 1/32 of a millisecond. 32 bits of them reach 134217 whole seconds, a little over
    // 37 hours, so every result below fits a LONG.
    constexpr std::uint32_t UnitsPerSecond = 32000;
    const std::uint32_t units = FoldBigEndian<std::uint32_t>(data);
    // An empty format means seconds. The divisions drop the remainder: 117152000 units give 3661
    // for %S, 61 for %M and 1 for %H.
    if (_Format == L"%S" || _Format.empty()) {
        Reset(value, VT_I4).lVal = static_cast<LONG>(units / UnitsPerSecond);
    } else if (_Format == L"%M") {
        Reset(value, VT_I4).lVal = static_cast<LONG>(units / (UnitsPerSecond * 60));
    } else if (_Format == L"%H") {
        Reset(value, VT_I4).lVal = static_cast<LONG>(units / (UnitsPerSecond * 3600));
    } else if (_Format == L"%H:%M:%S") {
        // The same 117152000 units give "01:01:01". Hours are not wrapped at 24, so the largest
        // value reads "37:16:57".
        const std::uint32_t seconds = units / UnitsPerSecond;
        wchar_t text[32];
        std::swprintf(text, sizeof text / sizeof text[0], L"%02u:%02u:%02u", seconds / 3600, seconds % 3600 / 60,
                      seconds % 60);
        SetText(value, text);
    } else {
        return Fail("DeviceToHostTimeValueConverter::Convert : Unknown format");
    }
    return 1;
}

// The table owns one default-constructed instance per type name, so a pointer taken from an entry
// is valid only as long as that entry. A new converter class can be found by name only once it is
// entered here, and entering a name twice would replace the earlier converter.
DeviceToHostConverterTable CreateDeviceToHostConverters()
{
    DeviceToHostConverterTable table;
    table[L"UInt8"] = std::make_unique<DeviceToHostUInt8Converter>();
    table[L"Byte"] = std::make_unique<DeviceToHostByteConverter>();
    table[L"Int16"] = std::make_unique<DeviceToHostInt16Converter>();
    table[L"UInt16"] = std::make_unique<DeviceToHostUInt16Converter>();
    table[L"Int24"] = std::make_unique<DeviceToHostInt24Converter>();
    table[L"UInt24"] = std::make_unique<DeviceToHostUInt24Converter>();
    table[L"Int32"] = std::make_unique<DeviceToHostInt32Converter>();
    table[L"UInt32"] = std::make_unique<DeviceToHostUInt32Converter>();
    table[L"Int64"] = std::make_unique<DeviceToHostInt64Converter>();
    table[L"UInt64"] = std::make_unique<DeviceToHostUInt64Converter>();
    table[L"Float"] = std::make_unique<DeviceToHostFloatConverter>();
    table[L"HexString"] = std::make_unique<DeviceToHostHexStringConverter>();
    table[L"String"] = std::make_unique<DeviceToHostStringConverter>();
    table[L"PackedAscii"] = std::make_unique<DeviceToHostPackedStringConverter>();
    table[L"Bool"] = std::make_unique<DeviceToHostBoolConverter>();
    table[L"Bit"] = std::make_unique<DeviceToHostBitConverter>();
    table[L"ProgVarStatus"] = std::make_unique<DeviceToHostProgVarStatusConverter>();
    table[L"DATE"] = std::make_unique<DeviceToHostDATEConverter>();
    table[L"Time_Value"] = std::make_unique<DeviceToHostTimeValueConverter>();
    return table;
}

}  // namespace HartLib
