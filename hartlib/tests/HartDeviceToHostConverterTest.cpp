/*
 * Checks the converters that turn the bytes of a device reply into a VARIANT for the host. Most
 * tests go through a fixture that holds the table of converters by type name; it copies a row's
 * settings into the shared converter and then converts. Results are compared as text made of the
 * variant type and the value, so a right number in a wrong type fails too. Good rows expect the
 * return value 1, while failing rows expect 0, an untouched value and exactly one logged error.
 */
#include "hartlib/HartDeviceToHostConverter.h"

#include "VariantText.h"
#include "testsupport/LogCapture.h"

#include "platform/automation/ComVariant.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using wren::test::LogCapture;
using wren::test::Show;
using Bytes = std::vector<unsigned char>;

// One conversion: the settings a command copies from the reply parameter, the field bytes and
// what the converter gives.
struct DeviceCase {
    // Type, data and the settings come first and have defaults after the data, so the failure rows
    // can name just a type, its bytes and perhaps a position.
    const wchar_t* type;
    Bytes data;
    // A byte offset for Byte, Int16 and UInt16, but a bit number for Bit. UInt8 ignores it: bytes
    // 01 80 at position 1 give 1 as UInt8 and 128 as Byte.
    int position = 0;
    // Zero means no masking, not a result of zero: 0x5C with mask 0 stays 92. Only the low 8 bits
    // count, so 0x1F0 acts as 0xF0 and turns 0xA7 into 0xA0, which is 160.
    int bitmask = 0;
    // Applied after the mask: 0xA7 with mask 240 is 0xA0, and 4 to the right gives 10. A shift of
    // 8 empties the byte, but a shift of 32 acts like 0 and leaves 0xFF at 255.
    int shiftRight = 0;
    // Applied last, and the result is cut to 8 bits: 0x5C shifted by 4 is 0x5C0, which becomes
    // 0xC0 or 192.
    int shiftLeft = 0;
    const wchar_t* format = L"";
    // Variant type, a blank, then the value, as in "UI1 3". Floats are shown by their bit pattern,
    // so infinities and NaN can be compared exactly.
    std::string expected = {};
};

// Names the failing row in a test message. The cast to char loses nothing because the type names
// are plain ASCII.
std::ostream& operator<<(std::ostream& os, const DeviceCase& c)
{
    std::string type;
    for (const wchar_t* p = c.type; *p != 0; ++p) type.push_back(static_cast<char>(*p));
    return os << type << " [" << wren::test::Hex(c.data) << "] at " << c.position;
}

class DeviceToHostConverterTable : public ::testing::Test {
protected:
    // Converts as the read command does: settings first, then a fresh value.
    int Convert(const DeviceCase& c, VARIANT* value)
    {
        auto found = _Converters.find(c.type);
        if (found == _Converters.end()) {
            ADD_FAILURE() << "no converter for " << c;
            // Neither 1 nor 0, so an unknown type name cannot pass for a success or for an
            // expected failure.
            return -1;
        }
        DtmLib::DeviceToHostConverter& converter = *found->second;
        // The converter is shared by all rows of its type, so each setting is written every time.
        // One left out would carry over from the row before.
        converter._Bitmask = c.bitmask;
        converter._ShiftRight = c.shiftRight;
        converter._ShiftLeft = c.shiftLeft;
        converter._Format = c.format;
        return converter.Convert(c.data, value, c.position);
    }

    // The test framework builds a new fixture object for each test, so settings left in the
    // converters do not reach the next test.
    HartLib::DeviceToHostConverterTable _Converters = HartLib::CreateDeviceToHostConverters();
};

// Comparing whole sets catches a type name that was added as well as one that is missing. The null
// check protects the other tests, which dereference the converters without asking.
TEST_F(DeviceToHostConverterTable, HoldsOneConverterPerTypeName)
{
    std::set<std::wstring> names;
    for (const auto& [name, converter] : _Converters) {
        ASSERT_NE(converter, nullptr);
        names.insert(name);
    }
    const std::set<std::wstring> expected = {L"UInt8",  L"Byte",          L"Int16",  L"UInt16",      L"Int24",
                                             L"UInt24", L"Int32",         L"UInt32", L"Int64",       L"UInt64",
                                             L"Float",  L"HexString",     L"String", L"PackedAscii", L"Bool",
                                             L"Bit",    L"ProgVarStatus", L"DATE",   L"Time_Value"};
    EXPECT_EQ(names, expected);
}

TEST_F(DeviceToHostConverterTable, ConvertsEveryTypeName)
{
    Bytes packed252;
    // 84 groups of three bytes make 252, the largest packed size accepted, and each group unpacks
    // to four characters, 336 in all.
    for (int i = 0; i < 84; ++i) packed252.insert(packed252.end(), {0x50, 0x54, 0xD4});
    std::string test336;
    for (int i = 0; i < 84; ++i) test336 += "TEST";

    // Packed text, 50 54 D4: the 6-bit groups are 20, 5, 19 and 20, and values below 32 get 64
    // added, giving TEST, while 32 to 63 stay as they are. Time_Value, 00 01 F4 00: 128000 / 32 is
    // 4000 ms, so 4 seconds. For 06 DD D0 00, exactly one hour, %M gives 60 because a single unit
    // is the total and not the part within the hour. ProgVarStatus keeps the top two bits, so 0xC5
    // gives 3.
    const DeviceCase cases[] = {
        // Mask and shift: mask ANDs its low 8 bits, then right, then left, cut to 8 bits.
        {L"UInt8", {0x5C}, 0, 12, 2, 0, L"", "UI1 3"},
        {L"UInt8", {0x5C}, 0, 0, 0, 0, L"", "UI1 92"},
        {L"UInt8", {0x5C}, 0, 0, 0, 4, L"", "UI1 192"},
        {L"UInt8", {0xA7}, 0, 240, 4, 0, L"", "UI1 10"},
        {L"UInt8", {0xA7}, 0, 0x1F0, 0, 0, L"", "UI1 160"},
        {L"UInt8", {0xFF}, 0, 0, 8, 0, L"", "UI1 0"},
        {L"UInt8", {0xFF}, 0, 0, 32, 0, L"", "UI1 255"},
        {L"UInt8", {0x01, 0x80}, 1, 0, 0, 0, L"", "UI1 1"},
        {L"Byte", {0x01, 0x80}, 1, 0, 0, 0, L"", "UI1 128"},
        {L"Byte", {0x00, 0xA7}, 1, 240, 4, 0, L"", "UI1 10"},
        // Two-byte numbers at the position, most significant first.
        {L"Int16", {0xFF, 0xFE}, 0, 0, 0, 0, L"", "I2 -2"},
        {L"UInt16", {0xFF, 0xFE}, 0, 0, 0, 0, L"", "UI2 65534"},
        {L"Int16", {0x00, 0x12, 0x34}, 1, 0, 0, 0, L"", "I2 4660"},
        {L"UInt16", {0x80, 0x00, 0x01}, 0, 0, 0, 0, L"", "UI2 32768"},
        // Folded numbers; Int24 is not sign-extended, extra leading bytes drop out.
        {L"Int24", {0xFF, 0xFF, 0xFF}, 0, 0, 0, 0, L"", "I4 16777215"},
        {L"Int24", {0x80, 0x00, 0x00}, 0, 0, 0, 0, L"", "I4 8388608"},
        {L"UInt24", {0x12, 0x34, 0x56}, 0, 0, 0, 0, L"", "UI4 1193046"},
        {L"Int32", {0xFF, 0xFF, 0xFF, 0xFE}, 0, 0, 0, 0, L"", "I4 -2"},
        {L"Int32", {0x7F, 0xFF, 0xFF, 0xFF}, 0, 0, 0, 0, L"", "I4 2147483647"},
        {L"UInt32", {9, 0, 0, 1, 2}, 0, 0, 0, 0, L"", "UI4 258"},
        {L"UInt32", {0xFF, 0xFF, 0xFF, 0xFF}, 0, 0, 0, 0, L"", "UI4 4294967295"},
        {L"Int64", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, 0, 0, 0, 0, L"", "I8 -2"},
        {L"Int64", {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05}, 0, 0, 0, 0, L"", "I8 5"},
        {L"UInt64", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 0, 0, 0, L"", "UI8 18446744073709551615"},
        {L"UInt64", {0x01, 0x02}, 0, 0, 0, 0, L"", "UI8 258"},
        // IEEE singles, sign and exponent byte first; special patterns pass through.
        {L"Float", {0x3F, 0x80, 0x00, 0x00}, 0, 0, 0, 0, L"", "R4 0x3F800000"},
        {L"Float", {0x7F, 0x80, 0x00, 0x00}, 0, 0, 0, 0, L"", "R4 0x7F800000"},
        {L"Float", {0xFF, 0x80, 0x00, 0x00}, 0, 0, 0, 0, L"", "R4 0xFF800000"},
        {L"Float", {0x7F, 0xC0, 0x00, 0x00}, 0, 0, 0, 0, L"", "R4 0x7FC00000"},
        // HexString is read least significant byte first.
        {L"HexString", {0x01, 0x02}, 0, 0, 0, 0, L"", "I4 513"},
        {L"HexString", {0x00, 0x00, 0x00, 0x80}, 0, 0, 0, 0, L"", "I4 -2147483648"},
        {L"HexString", {0x78, 0x56, 0x34, 0x12}, 0, 0, 0, 0, L"", "I4 305419896"},
        // Text ends at the first zero byte; blanks stay; bytes are Latin-1.
        {L"String", {0x41, 0x42, 0x00, 0x43}, 0, 0, 0, 0, L"", "BSTR 'AB'"},
        {L"String", {0x20, 0x20}, 0, 0, 0, 0, L"", "BSTR '  '"},
        {L"String", {}, 0, 0, 0, 0, L"", "BSTR ''"},
        {L"String", {0x41, 0xE9}, 0, 0, 0, 0, L"", "BSTR 'A\\u00E9'"},
        // Packed ASCII: four 6-bit characters in three bytes.
        {L"PackedAscii", {0x82, 0x08, 0x20}, 0, 0, 0, 0, L"", "BSTR '    '"},
        {L"PackedAscii", {0x50, 0x54, 0xD4}, 0, 0, 0, 0, L"", "BSTR 'TEST'"},
        {L"PackedAscii", {0x50, 0x54, 0xD4, 0x82, 0x08, 0x20}, 0, 0, 0, 0, L"", "BSTR 'TEST    '"},
        {L"PackedAscii", {0x00, 0x00, 0x00}, 0, 0, 0, 0, L"", "BSTR '@@@@'"},
        {L"PackedAscii", {0xFF, 0xFF, 0xFF}, 0, 0, 0, 0, L"", "BSTR '?\?\?\?'"},
        {L"PackedAscii", {0x7D, 0xF7, 0xDF}, 0, 0, 0, 0, L"", "BSTR '____'"},
        {L"PackedAscii", {}, 0, 0, 0, 0, L"", "BSTR ''"},
        {L"PackedAscii", packed252, 0, 0, 0, 0, L"", "BSTR '" + test336 + "'"},
        // Bool is true only for the byte 1, and true is kept as 1.
        {L"Bool", {0x01}, 0, 0, 0, 0, L"", "BOOL 1"},
        {L"Bool", {0xFF}, 0, 0, 0, 0, L"", "BOOL 0"},
        {L"Bool", {0x00}, 0, 0, 0, 0, L"", "BOOL 0"},
        // Bit positions count from the least significant bit of the last byte.
        {L"Bit", {0x01, 0x00}, 8, 0, 0, 0, L"", "INT 1"},
        {L"Bit", {0x01, 0x00}, 0, 0, 0, 0, L"", "INT 0"},
        {L"Bit", {0x01}, 0, 0, 0, 0, L"", "INT 1"},
        {L"Bit", {0x04, 0x00, 0x00}, 18, 0, 0, 0, L"", "INT 1"},
        {L"Bit", {0x80, 0x00, 0x00, 0x00}, 31, 0, 0, 0, L"", "INT 1"},
        {L"Bit", {0xFF, 0xFF, 0xFF, 0xFF}, 32, 0, 0, 0, L"", "INT 0"},
        {L"Bit", {0xFF, 0xFF, 0xFF, 0xFF}, 64, 0, 0, 0, L"", "INT 0"},
        {L"Bit", {0xFF, 0xFF, 0xFF, 0xFF}, -1, 0, 0, 0, L"", "INT 0"},
        {L"Bit", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 0, 0, 0, 0, L"", "INT 0"},
        {L"Bit", {}, 0, 0, 0, 0, L"", "INT 0"},
        {L"ProgVarStatus", {0xC5}, 0, 0, 0, 0, L"", "UI1 3"},
        {L"ProgVarStatus", {0x3F}, 0, 0, 0, 0, L"", "UI1 0"},
        {L"ProgVarStatus", {0x40}, 0, 0, 0, 0, L"", "UI1 1"},
        // DATE: day, month, year - 1900 as month/day/year.
        {L"DATE", {1, 1, 0}, 0, 0, 0, 0, L"", "BSTR '1/1/1900'"},
        {L"DATE", {31, 12, 255}, 0, 0, 0, 0, L"", "BSTR '12/31/2155'"},
        {L"DATE", {13, 5, 120}, 0, 0, 0, 0, L"", "BSTR '5/13/2020'"},
        // Time_Value counts 1/32 ms.
        {L"Time_Value", {0x00, 0x01, 0xF4, 0x00}, 0, 0, 0, 0, L"%S", "I4 4"},
        {L"Time_Value", {0x00, 0x01, 0xF4, 0x00}, 0, 0, 0, 0, L"", "I4 4"},
        {L"Time_Value", {0x00, 0x01, 0xF4, 0x00}, 0, 0, 0, 0, L"%M", "I4 0"},
        {L"Time_Value", {0x00, 0x01, 0xF4, 0x00}, 0, 0, 0, 0, L"%H:%M:%S", "BSTR '00:00:04'"},
        {L"Time_Value", {0x06, 0xDD, 0xD0, 0x00}, 0, 0, 0, 0, L"%H", "I4 1"},
        {L"Time_Value", {0x06, 0xDD, 0xD0, 0x00}, 0, 0, 0, 0, L"%M", "I4 60"},
        {L"Time_Value", {0x06, 0xDD, 0xD0, 0x00}, 0, 0, 0, 0, L"%H:%M:%S", "BSTR '01:00:00'"},
        {L"Time_Value", {0x07, 0x19, 0xDF, 0x00}, 0, 0, 0, 0, L"%H:%M:%S", "BSTR '01:02:03'"},
        {L"Time_Value", {0xFF, 0xFF, 0xFF, 0xFF}, 0, 0, 0, 0, L"%H:%M:%S", "BSTR '37:16:57'"},
    };
    for (const DeviceCase& c : cases) {
        // A new empty value for each row, so a converter that writes nothing cannot pass on the
        // previous row's result.
        CComVariant value;
        // Expectations rather than assertions, so one bad row does not hide the rows after it.
        EXPECT_EQ(Convert(c, &value), 1) << c;
        EXPECT_EQ(Show(value), c.expected) << c;
    }
}

// A field that is too short, or a position outside it, must fail before anything is written, so
// the caller's old value survives.
TEST_F(DeviceToHostConverterTable, ShortFieldFailsWithItsTextAndKeepsTheValue)
{
    struct Failure {
        DeviceCase conversion;
        const char* text;
    };
    // The texts are compared whole, so differences such as "is 0" and "is zero" or a trailing
    // blank matter. HexString reports under the Int32 converter's name. The 255-byte packed row is
    // a multiple of 3 on purpose, so it passes that check and reaches the size limit. A two-byte
    // number needs its second byte as well, hence position 2 of three bytes fails.
    const Failure failures[] = {
        {{L"UInt8", {}}, "DeviceToHostUInt8Converter::Convert : Data size less than 1"},
        {{L"Byte", {}}, "DeviceToHostByteConverter::Convert : Data size less than 1"},
        {{L"Byte", {0x01}, 1}, "DeviceToHostByteConverter::Convert : Position outside the data"},
        {{L"Byte", {0x01}, -1}, "DeviceToHostByteConverter::Convert : Position outside the data"},
        {{L"Int16", {0x01}}, "DeviceToHostInt16Converter::Convert : Data size less than 2"},
        {{L"UInt16", {0x01}}, "DeviceToHostUInt16Converter::Convert : Data size less than 2"},
        {{L"Int16", {0x01, 0x02}, 1}, "DeviceToHostInt16Converter::Convert : Position outside the data"},
        {{L"UInt16", {0x01, 0x02, 0x03}, 2}, "DeviceToHostUInt16Converter::Convert : Position outside the data"},
        {{L"UInt16", {0x01, 0x02}, -1}, "DeviceToHostUInt16Converter::Convert : Position outside the data"},
        {{L"Int24", {}}, "DeviceToHostInt24Converter::Convert : Data size is 0"},
        {{L"UInt24", {}}, "DeviceToHostUInt24Converter::Convert : Data size is zero"},
        {{L"Int32", {}}, "DeviceToHostInt32Converter::Convert : Data size is 0"},
        {{L"UInt32", {}}, "DeviceToHostUInt32Converter::Convert : Data size is zero"},
        {{L"Int64", {}}, "DeviceToHostInt64Converter::Convert : Data size is 0"},
        {{L"UInt64", {}}, "DeviceToHostUInt64Converter::Convert : Data size is 0"},
        {{L"Float", {}}, "DeviceToHostFloatConverter::Convert : Data size is zero"},
        {{L"Float", {0x3F, 0x80, 0x00}}, "DeviceToHostFloatConverter::Convert : Data size less than 4"},
        {{L"HexString", {}}, "DeviceToHostInt32Converter::Convert : Data size is 0"},
        {{L"PackedAscii", {0x50, 0x54, 0xD4, 0x82}},
         "DeviceToHostPackedStringConverter::Convert : Data size not a multiple of 3"},
        {{L"PackedAscii", Bytes(255, 0x20)}, "DeviceToHostPackedStringConverter::Convert : Data size above 252"},
        {{L"Bool", {}}, "DeviceToHostBoolConverter::Convert : Data size 0 "},
        {{L"ProgVarStatus", {}}, "DeviceToHostProgVarStatusConverter::Convert : Data size less than 1"},
        {{L"DATE", {}}, "DeviceToHostDATEConverter::Convert : Data size is 0"},
        {{L"DATE", {13, 5}}, "DeviceToHostDATEConverter::Convert : Data size less than 3"},
        {{L"Time_Value", {}}, "DeviceToHostTimeValueConverter::Convert : Data size less than 1"},
    };
    for (const Failure& f : failures) {
        // Created inside the loop so that it holds the errors of this row alone.
        LogCapture log;
        // A recognisable starting value: any write or clear by the converter would change "I4 77".
        CComVariant value(77);
        EXPECT_EQ(Convert(f.conversion, &value), 0) << f.conversion;
        EXPECT_EQ(Show(value), "I4 77") << f.conversion;
        EXPECT_EQ(log.Errors(), std::vector<std::string>{f.text}) << f.conversion;
    }
}

TEST_F(DeviceToHostConverterTable, TimeValueOfUnknownFormatFailsInsteadOfReportingAValue)
{
    // The format must match as a whole and in case: %s is not %S, and %H:%M is refused although
    // %H, %M and %H:%M:%S are each known.
    for (const wchar_t* format : {L"%s", L"%X", L"%H:%M"}) {
        LogCapture log;
        CComVariant value(77);
        // The same bytes convert to 4 seconds with a known format, so the format is the only
        // possible reason for the failure.
        const DeviceCase c{L"Time_Value", {0x00, 0x01, 0xF4, 0x00}, 0, 0, 0, 0, format};
        EXPECT_EQ(Convert(c, &value), 0) << c;
        EXPECT_EQ(Show(value), "I4 77") << c;
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"DeviceToHostTimeValueConverter::Convert : Unknown format"});
    }
}

TEST_F(DeviceToHostConverterTable, ReleasesWhatTheValueHeld)
{
    // A value that still holds text is replaced, not overwritten in place.
    for (const auto& [name, converter] : _Converters) {
        CComVariant value(L"previous text");
        // Only Time_Value needs a format it knows; setting it on every converter saves a special
        // case.
        converter->_Format = L"%S";
        // Six bytes suit every type at once: a multiple of 3 for PackedAscii and at least the 4
        // that Float asks for. The return value is not looked at, since a failed conversion keeps
        // the old text and is caught below.
        converter->Convert({0x00, 0x01, 0xF4, 0x00, 0x00, 0x00}, &value, 0);
        // A converter may well give text again, so for a BSTR the content decides. For String the
        // leading zero byte gives empty text.
        EXPECT_TRUE(value.vt != VT_BSTR || std::wstring(value.bstrVal) != L"previous text")
            << std::string(name.begin(), name.end());
    }
}

TEST_F(DeviceToHostConverterTable, NullValueFailsWithoutWriting)
{
    for (const auto& [name, converter] : _Converters) {
        // A null destination counts as a failed conversion with result 0. The type name is added
        // because the loop would otherwise not tell which converter failed.
        EXPECT_EQ(converter->Convert({0x01, 0x02, 0x03, 0x04}, nullptr, 0), 0) << std::string(name.begin(), name.end());
    }
}

// Position 1 picks 0xCD, the mask leaves 0x0D, and 4 to the left gives 0xD0 or 208. The arithmetic
// must not be done in the caller's buffer, because other fields may be read from the same bytes.
TEST(DeviceToHostConverter, CallerBytesStayUnchanged)
{
    HartLib::DeviceToHostByteConverter converter;
    converter._Bitmask = 0x0F;
    converter._ShiftLeft = 4;
    const Bytes data = {0xAB, 0xCD};
    CComVariant value;
    ASSERT_EQ(converter.Convert(data, &value, 1), 1);
    EXPECT_EQ(Show(value), "UI1 208");
    EXPECT_EQ(data, (Bytes{0xAB, 0xCD}));
}

}  // namespace
