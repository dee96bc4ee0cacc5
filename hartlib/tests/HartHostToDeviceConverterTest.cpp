/*
 * Checks the converters that turn a VARIANT from the host into the bytes of a HART request,
 * comparing the result code, the exact bytes and, in the table-driven cases, the logged error. The
 * fixture builds a fresh converter table for a test, looks a converter up by type name, stores
 * length and format in it and then converts. Converters keep their settings and their last refusal
 * reason between calls, so within one test the order of conversions matters, while separate tests
 * share nothing through the table. The bit, hex string and date converters, and the rule that the
 * caller's value stays unchanged, are also tested on converters built directly.
 */
#include "hartlib/HartHostToDeviceConverter.h"

#include "hartlib/HartDeviceToHostConverter.h"

#include "VariantText.h"
#include "testsupport/LogCapture.h"

#include "platform/automation/ComVariant.h"
#include "platform/automation/Locale.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

namespace {

using wren::test::Hex;
using wren::test::LogCapture;
using wren::test::Show;
using Bytes = std::vector<unsigned char>;

// One conversion: the settings a write command copies from the request parameter, the value,
// the bytes the vector held before, and what the converter leaves there.
struct Case {
    // Key into the converter table. The cases fill this struct by position, so a field added or
    // moved here shifts the meaning of the rows below.
    const wchar_t* type;
    CComVariant value;
    // Filled with a marker byte in many rows: the expected bytes then show whether a converter
    // appends (the marker stays) or replaces the contents (it is gone).
    Bytes before;
    // Field size in bytes, copied to _Length. The text converters depend on it; rows for
    // fixed-size types leave it at 0.
    int length = 0;
    // Copied to _Format; the Time_Value rows use it to say how the number or text is to be read.
    const wchar_t* format = L"";
    // 1 when bytes were written, 0 when the value was refused.
    int result = 1;
    Bytes after = {};
    // A refusal's error text (a part of it); no error may be logged when empty.
    std::string message = {};
};

// Lets a failed expectation name its row. The wide strings are narrowed character by character,
// which suits the plain ASCII type names and formats used here.
std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << std::string(c.type, c.type + std::wcslen(c.type)) << " " << Show(c.value) << " length " << c.length
              << " format " << std::string(c.format, c.format + std::wcslen(c.format));
}

// A value that no converter may take: an interface pointer.
class Dummy : public IUnknown {
public:
    // Offers no other interface, so a conversion cannot obtain a default value through IDispatch.
    HRESULT QueryInterface(const IID&, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts, because the object lives on the stack: a variant that holds it may call AddRef
    // and Release freely, and nothing is ever deleted.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// Appends whole patterns until at least count bytes are there, then cuts to the exact size, so
// count need not be a multiple of the pattern's length. The pattern must not be empty, or the loop
// would not end for a count above 0.
Bytes Repeat(std::initializer_list<unsigned char> pattern, std::size_t count)
{
    Bytes bytes;
    while (bytes.size() < count) bytes.insert(bytes.end(), pattern);
    bytes.resize(count);
    return bytes;
}

// Takes the first vector by value and extends that copy, so constants such as held can be passed
// without being changed.
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class HostToDeviceConverterTable : public ::testing::Test {
protected:
    // Placed in SetUp, the condition covers all tests on this fixture; the plain TEST cases
    // further down have to name it themselves.
    void SetUp() override { SKIP_WITHOUT_VARIANT_CONVERSION(); }

    // Returns the table's own converter, not a copy. A test can therefore convert first and
    // afterwards read _Refusal through a second call with the same name. An unknown name throws,
    // which ends the test instead of dereferencing the end iterator.
    DtmLib::HostToDeviceConverter& Get(const wchar_t* type)
    {
        auto found = _Converters.find(type);
        if (found == _Converters.end()) {
            throw std::runtime_error("no converter");
        }
        return *found->second;
    }

    // Converts as the write command does: settings first, then the value.
    int Convert(const Case& c, Bytes* bytes)
    {
        // Both settings are written on each call, since the converter is shared by the rows of a
        // table and would otherwise still hold the previous row's length or format.
        DtmLib::HostToDeviceConverter& converter = Get(c.type);
        converter._Length = c.length;
        converter._Format = c.format;
        return converter.Convert(c.value, bytes);
    }

    // Converts every case and checks result, bytes and what was logged.
    void Check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            // A new capture per row keeps the errors of one case from being counted for the next.
            LogCapture log;
            Bytes bytes = c.before;
            EXPECT_EQ(Convert(c, &bytes), c.result) << c;
            EXPECT_EQ(Hex(bytes), Hex(c.after)) << c;
            const std::vector<std::string> errors = log.Errors();
            // An empty message also covers silent refusals: an empty variant given to String is
            // expected to return 0 and log nothing.
            if (c.message.empty()) {
                EXPECT_TRUE(errors.empty()) << c << ": " << (errors.empty() ? "" : errors.front());
            } else {
                // Must be an ASSERT: front() on an empty vector is undefined. It leaves Check at
                // once, so the rows after a wrong error count are not run.
                ASSERT_EQ(errors.size(), 1u) << c;
                EXPECT_NE(errors.front().find(c.message), std::string::npos) << c << ": " << errors.front();
            }
        }
    }

    HartLib::HostToDeviceConverterTable _Converters = HartLib::CreateHostToDeviceConverters();
};

TEST_F(HostToDeviceConverterTable, HoldsOneConverterPerTypeName)
{
    // Comparing whole sets fails in both directions, for a type name that has vanished and for one
    // that was added without being listed here.
    std::set<std::wstring> names;
    for (const auto& [name, converter] : _Converters) {
        ASSERT_NE(converter, nullptr);
        names.insert(name);
    }
    const std::set<std::wstring> expected = {L"HexInt32", L"UInt8",  L"Byte",       L"Int16",       L"UInt16",
                                             L"Int24",    L"UInt24", L"Int32",      L"UInt32",      L"Int64",
                                             L"UInt64",   L"Float",  L"String",     L"PackedAscii", L"HexString",
                                             L"Bool",     L"Bit",    L"Time_Value", L"DATE"};
    EXPECT_EQ(names, expected);
}

const Bytes held = {0xAA};  // what the request held before: kept by appending converters

// Unreadable text is not refused by this type: "xyz" and the empty text give 0 with result 1.
// Leading blanks and 0x are skipped and reading stops at the first character that is no hex digit,
// so "  0x1a2bq" gives 1A2B. "-2" ends as the two's complement FF FF FF FE, and the nine-digit
// text as four FF bytes. The four bytes are appended, high byte first.
TEST_F(HostToDeviceConverterTable, HexInt32ReadsTheTextAsHexadecimal)
{
    Check({
        {L"HexInt32", CComVariant(L"1A2B"), held, 0, L"", 1, {0xAA, 0x00, 0x00, 0x1A, 0x2B}},
        {L"HexInt32", CComVariant(L"xyz"), held, 0, L"", 1, {0xAA, 0x00, 0x00, 0x00, 0x00}},
        {L"HexInt32", CComVariant(L"  0x1a2bq"), {}, 0, L"", 1, {0x00, 0x00, 0x1A, 0x2B}},
        {L"HexInt32", CComVariant(L"1FFFFFFFF"), {}, 0, L"", 1, {0xFF, 0xFF, 0xFF, 0xFF}},
        {L"HexInt32", CComVariant(L"-2"), {}, 0, L"", 1, {0xFF, 0xFF, 0xFF, 0xFE}},
        {L"HexInt32", CComVariant(L""), {}, 0, L"", 1, {0x00, 0x00, 0x00, 0x00}},
    });
}

TEST_F(HostToDeviceConverterTable, IntegersWriteTheirBytesOrRefuseWhatDoesNotFit)
{
    // Common tail of the range errors; two rows put the converter's name in front to check that as
    // well. The one-byte types UInt8, Byte and Bool append, so 200 after the marker gives AA C8,
    // whereas the wider types and HexString replace what was held, so Int16 -2 gives just FF FE. A
    // refusal leaves the vector as it was. Int24 takes signed and unsigned readings alike: -1 and
    // 0xFFFFFF both give FF FF FF.
    const char* noFit = "::Convert : value does not fit the type";
    Check({
        {L"UInt8", CComVariant(200), held, 0, L"", 1, {0xAA, 0xC8}},
        {L"UInt8", CComVariant(300), held, 0, L"", 0, held, "HostToDeviceUInt8Converter" + std::string(noFit)},
        {L"UInt8", CComVariant(L"x"), held, 0, L"", 0, held, "'x' is not a number"},
        {L"Byte", CComVariant(L"7"), held, 0, L"", 1, {0xAA, 0x07}},
        {L"Byte", CComVariant(-1), held, 0, L"", 0, held, "HostToDeviceByteConverter" + std::string(noFit)},
        {L"Int16", CComVariant(-2), held, 0, L"", 1, {0xFF, 0xFE}},
        {L"Int16", CComVariant(40000), held, 0, L"", 0, held, noFit},
        {L"UInt16", CComVariant(0x1234), held, 0, L"", 1, {0x12, 0x34}},
        {L"UInt16", CComVariant(-1), held, 0, L"", 0, held, noFit},
        {L"Int24", CComVariant(-1), held, 0, L"", 1, {0xFF, 0xFF, 0xFF}},
        {L"Int24", CComVariant(0x123456), held, 0, L"", 1, {0x12, 0x34, 0x56}},
        {L"Int24", CComVariant(-0x800000), held, 0, L"", 1, {0x80, 0x00, 0x00}},
        {L"Int24", CComVariant(0xFFFFFF), held, 0, L"", 1, {0xFF, 0xFF, 0xFF}},
        {L"UInt24", CComVariant(16777215), held, 0, L"", 1, {0xFF, 0xFF, 0xFF}},
        {L"UInt24", CComVariant(16777216), held, 0, L"", 0, held, "value 16777216 outside 0 to 16777215"},
        {L"Int32", CComVariant(-2), held, 0, L"", 1, {0xFF, 0xFF, 0xFF, 0xFE}},
        {L"Int32", CComVariant(3e9), held, 0, L"", 0, held, noFit},
        {L"UInt32", CComVariant(0x89ABCDEFu), held, 0, L"", 1, {0x89, 0xAB, 0xCD, 0xEF}},
        {L"Int64", CComVariant(-2LL), held, 0, L"", 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
        {L"UInt64", CComVariant(0x0102030405060708ULL), held, 0, L"", 1, {1, 2, 3, 4, 5, 6, 7, 8}},
        {L"UInt64", CComVariant(0xFFFFFFFFFFFFFFFFULL), held, 0, L"", 1, Bytes(8, 0xFF)},
        {L"HexString", CComVariant(0x01020304), held, 0, L"", 1, {0x01, 0x02, 0x03, 0x04}},
        {L"HexString", CComVariant(-1), held, 0, L"", 0, held, noFit},
        // Bool is written as the low byte of VARIANT_BOOL.
        {L"Bool", CComVariant(true), held, 0, L"", 1, {0xAA, 0xFF}},
        {L"Bool", CComVariant(false), {}, 0, L"", 1, {0x00}},
    });
}

// The accepted range runs from the lowest signed value, -0x800000, to the highest unsigned one,
// 0xFFFFFF. The first two rows lie one step outside either end. Keeping only the low 24 bits would
// have sent 0x1000000 as 00 00 00 and -0x800001 as 7F FF FF, both of them plausible but wrong
// values.
TEST_F(HostToDeviceConverterTable, Int24RefusesNumbersBeyondTwentyFourBitsInsteadOfCuttingThem)
{
    Check({
        {L"Int24", CComVariant(0x1000000), held, 0, L"", 0, held, "value 16777216 outside -8388608 to 16777215"},
        {L"Int24", CComVariant(-0x800001), held, 0, L"", 0, held, "outside -8388608 to 16777215"},
        {L"Int24", CComVariant(0x7FFFFFFF), held, 0, L"", 0, held, "outside -8388608 to 16777215"},
    });
}

// A value the field cannot hold as it is was rounded (1.5 sent as 2) or read with its thousands
// separator skipped (1,5 sent as 15); it is refused, and _Refusal says which rule it breaks.
TEST_F(HostToDeviceConverterTable, FractionsAndThousandsSeparatorsWereAlteredInsteadOfRefused)
{
    struct Refusal {
        const wchar_t* type;
        CComVariant value;
        const wchar_t* why;  // a part of _Refusal; empty: the value is written
    };
    // Accepted rows are mixed in on purpose: a whole number may be written with blanks around it,
    // as "7.0" or as "1e2" (100), because the value counts and not the spelling. Reasons quote
    // text in apostrophes and numbers without them. The type's limits appear in the integer range
    // reasons, so changing a range means changing these texts too.
    const Refusal cases[] = {
        // integers: no fraction, whatever the value's type
        {L"UInt8", CComVariant(L"1.5"), L"'1.5' is not a whole number"},
        {L"UInt8", CComVariant(L"2.5"), L"'2.5' is not a whole number"},
        {L"UInt24", CComVariant(L"1.5"), L"'1.5' is not a whole number"},
        {L"Int16", CComVariant(-0.5), L"-0.5 is not a whole number"},
        {L"UInt32", CComVariant(1.25f), L"1.25 is not a whole number"},
        {L"UInt8", CComVariant(L" 7 "), L""},
        {L"UInt8", CComVariant(L"7.0"), L""},
        {L"UInt8", CComVariant(7.0), L""},
        {L"Int16", CComVariant(L"-2"), L""},
        {L"UInt8", CComVariant(L"1e2"), L""},
        // no thousands separator (en-US: ",")
        {L"UInt8", CComVariant(L"1,5"), L"'1,5' is not a number as written: a thousands separator ','"},
        {L"UInt24", CComVariant(L"123,456"), L"a thousands separator ',' is not accepted"},
        {L"Float", CComVariant(L"1,5"), L"and the decimal separator is '.'"},
        {L"Float", CComVariant(L"1.5"), L""},
        // out of range, not a number
        {L"UInt8", CComVariant(L"999"), L"'999' is out of range: the item holds 0 to 255"},
        {L"UInt8", CComVariant(L"-1"), L"'-1' is out of range: the item holds 0 to 255"},
        {L"Int16", CComVariant(40000), L"40000 is out of range: the item holds -32768 to 32767"},
        {L"UInt24", CComVariant(L"16777216"), L"'16777216' is out of range: the item holds 0 to 16777215"},
        {L"Int24", CComVariant(L"-8388609"), L"the item holds -8388608 to 16777215"},
        {L"UInt64", CComVariant(L"-1"), L"the item holds 0 to 18446744073709551615"},
        {L"UInt16", CComVariant(L"twelve"), L"'twelve' is not a number"},
        {L"UInt16", CComVariant(L""), L"'' is not a number"},
        {L"Float", CComVariant(L"abc"), L"'abc' is not a number"},
        {L"Float", CComVariant(L"1e39"), L"'1e39' is out of range"},
        // calendar dates only
        {L"DATE", CComVariant(L"2/30/2021"), L"'2/30/2021' is not a calendar date: February 2021 has 28 days"},
        {L"DATE", CComVariant(L"2/29/2024"), L""},
    };
    for (const Refusal& c : cases) {
        LogCapture log;
        DtmLib::HostToDeviceConverter& converter = Get(c.type);
        // Starts from the marker byte so that a refused conversion can be shown to have added and
        // removed nothing.
        Bytes bytes = held;
        const int result = converter.Convert(c.value, &bytes);
        const std::string shown = std::string(c.type, c.type + std::wcslen(c.type)) + " " + Show(c.value);
        // The same converter may have refused an earlier row, as UInt8 does with "2.5" just before
        // " 7 ". An empty _Refusal here therefore also shows that a successful conversion clears
        // the old reason.
        if (std::wcslen(c.why) == 0) {
            EXPECT_EQ(result, 1) << shown;
            EXPECT_TRUE(converter._Refusal.empty()) << shown;
            continue;
        }
        EXPECT_EQ(result, 0) << shown;
        EXPECT_EQ(Hex(bytes), Hex(held)) << shown;
        EXPECT_NE(converter._Refusal.find(c.why), std::wstring::npos)
            << shown << ": " << std::string(converter._Refusal.begin(), converter._Refusal.end());
        // A refusal is reported twice, as a reason in _Refusal and as exactly one log entry.
        EXPECT_EQ(log.Errors().size(), 1u) << shown;
    }
}

TEST_F(HostToDeviceConverterTable, ThousandsSeparatorFollowsTheUsersLocale)
{
    // With "," as the decimal separator "1,5" is one and a half: a fraction for an integer.
    struct CommaLocale {
        // Changes the decimal separator that number parsing uses. The destructor puts the setting
        // back however the test is left; otherwise later tests that write "1.5" would run with the
        // comma still in force.
        CommaLocale() { EXPECT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L",")); }
        ~CommaLocale() { ResetLocaleInfoForTesting(); }
    } comma;
    // Shared by both conversions. Since Float appends, the final comparison with 3F C0 00 00 (1.5)
    // also proves that the refused UInt8 conversion wrote nothing.
    Bytes bytes;
    EXPECT_EQ(Get(L"UInt8").Convert(CComVariant(L"1,5"), &bytes), 0);
    EXPECT_NE(Get(L"UInt8")._Refusal.find(L"is not a whole number"), std::wstring::npos);
    EXPECT_EQ(Get(L"Float").Convert(CComVariant(L"1,5"), &bytes), 1);
    EXPECT_EQ(Hex(bytes), "3F C0 00 00");
}

TEST_F(HostToDeviceConverterTable, FloatWritesTheSinglePatternOrRefusesWhatItCannotWrite)
{
    // The limit case 3.4028234663852886e38 is the largest finite single and must still give 7F 7F
    // FF FF. A finite 1e39 is refused and not turned into infinity, while a real infinity passes.
    // Not-a-number values, whether text or number, end in one fixed pattern, so the payload of
    // quiet_NaN is not carried over. The marker stays in front, so Float appends.
    const double infinity = std::numeric_limits<double>::infinity();
    Check({
        {L"Float", CComVariant(1.0f), held, 0, L"", 1, {0xAA, 0x3F, 0x80, 0x00, 0x00}},
        {L"Float", CComVariant(-2.5), {}, 0, L"", 1, {0xC0, 0x20, 0x00, 0x00}},
        {L"Float", CComVariant(L"0.5"), {}, 0, L"", 1, {0x3F, 0x00, 0x00, 0x00}},
        {L"Float", CComVariant(3.4028234663852886e38), {}, 0, L"", 1, {0x7F, 0x7F, 0xFF, 0xFF}},
        // Infinities are valid HART floats.
        {L"Float", CComVariant(infinity), held, 0, L"", 1, {0xAA, 0x7F, 0x80, 0x00, 0x00}},
        {L"Float", CComVariant(-infinity), {}, 0, L"", 1, {0xFF, 0x80, 0x00, 0x00}},
        {L"Float", CComVariant(std::numeric_limits<float>::infinity()), {}, 0, L"", 1, {0x7F, 0x80, 0x00, 0x00}},
        {L"Float", CComVariant(L"-1.#INF"), {}, 0, L"", 1, {0xFF, 0x80, 0x00, 0x00}},
        {L"Float", CComVariant(L"1.#INF"), {}, 0, L"", 1, {0x7F, 0x80, 0x00, 0x00}},
        // Any not-a-number is HART's 0x7FA00000.
        {L"Float", CComVariant(L"NAN"), {}, 0, L"", 1, {0x7F, 0xA0, 0x00, 0x00}},
        {L"Float", CComVariant(L"nan"), {}, 0, L"", 1, {0x7F, 0xA0, 0x00, 0x00}},
        {L"Float", CComVariant(L"1.#QNAN"), {}, 0, L"", 1, {0x7F, 0xA0, 0x00, 0x00}},
        {L"Float", CComVariant(L"1.#QNB"), {}, 0, L"", 1, {0x7F, 0xA0, 0x00, 0x00}},
        {L"Float", CComVariant(std::numeric_limits<double>::quiet_NaN()), {}, 0, L"", 1, {0x7F, 0xA0, 0x00, 0x00}},
        // Refused: finite numbers beyond the range, text that is no number.
        {L"Float", CComVariant(1e39), held, 0, L"", 0, held, "value beyond the single-precision range"},
        {L"Float", CComVariant(-1e40), held, 0, L"", 0, held, "value beyond the single-precision range"},
        {L"Float", CComVariant(L"1e39"), held, 0, L"", 0, held, "value beyond the single-precision range"},
        {L"Float", CComVariant(L"abc"), held, 0, L"", 0, held, "value is not a number"},
        {L"Float", CComVariant(L""), held, 0, L"", 0, held, "value is not a number"},
    });
}

// Short text is filled with zero bytes: "AB" in a field of 8 gets six of them, and blanks that
// fit, as in "A B ", are kept. A number is converted to text first, so 12 becomes the characters
// '1' and '2'. Length 255 is the last one accepted; above it the conversion fails before anything
// is added. Empty text with length 0 succeeds with no bytes, but an empty variant is refused.
TEST_F(HostToDeviceConverterTable, StringFillsToTheLengthAndRefusesFieldsAboveAFrame)
{
    Check({
        {L"String", CComVariant(L"AB"), held, 8, L"", 1, {0xAA, 'A', 'B', 0, 0, 0, 0, 0, 0}},
        {L"String", CComVariant(L"A B "), {}, 6, L"", 1, {'A', ' ', 'B', ' ', 0, 0}},
        {L"String", CComVariant(L"A\u00E9"), {}, 2, L"", 1, {'A', 0xE9}},
        {L"String", CComVariant(L""), held, 0, L"", 1, held},
        {L"String", CComVariant(), held, 8, L"", 0, held},
        {L"String", CComVariant(12), {}, 3, L"", 1, {'1', '2', 0}},
        {L"String", CComVariant(L"AB"), {}, 255, L"", 1, Concat({'A', 'B'}, Bytes(253, 0))},
        {L"String", CComVariant(L"AB"), held, 256, L"", 0, held,
         "HostToDeviceStringConverter::Convert : Length above 255 256"},
        {L"String", CComVariant(L"AB"), held, 100000000, L"", 0, held, "Length above 255"},
    });
}

// Text is written as typed or refused with the reason, never altered: no character replaced,
// none cut off. Packed ASCII's folding of lower case to upper case is the one change the field's
// encoding itself makes.
TEST_F(HostToDeviceConverterTable, TextWasAlteredWithSuccessInsteadOfRefused)
{
    // Packed ASCII keeps the low six bits of a character: A to D are 000001 000010 000011 000100,
    // which regroup to 04 20 C4.
    const Bytes abcdPacked = {0x04, 0x20, 0xC4};  // "ABCD"
    std::wstring packedFull;
    // 336 characters are 84 groups of four and so exactly fill 252 bytes, the longest packed
    // field. Lower-case "test" folds to "TEST", whose group packs to 50 54 D4.
    for (int i = 0; i < 336; ++i) packedFull.push_back(L"test"[i % 4]);
    // Trailing blanks beyond the field's end are the exception to the length rule: "ABCDEFGH" with
    // three blanks fits 8 bytes, but a ninth letter is refused. Characters outside the field's set
    // are refused even where there is room. The backquote and '~' have no packed code, although
    // small letters are accepted through folding.
    Check({
        // Latin-1 text, "String"
        {L"String", CComVariant(L"Ab1 -_~"), {}, 7, L"", 1, {'A', 'b', '1', ' ', '-', '_', '~'}},
        {L"String", CComVariant(L"h\u00E9llo\u00FF"), {}, 6, L"", 1, {'h', 0xE9, 'l', 'l', 'o', 0xFF}},
        {L"String", CComVariant(L"ABCDEFGH"), {}, 8, L"", 1, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {L"String", CComVariant(L"ABCDEFGH   "), {}, 8, L"", 1, {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}},
        {L"String", CComVariant(L"ABCDEFGHI"), held, 8, L"", 0, held, "the text has 9 characters, the field holds 8"},
        {L"String", CComVariant(L"AB"), held, 0, L"", 0, held, "the text has 2 characters, the field holds 0"},
        {L"String", CComVariant(L"ok \u2713"), held, 8, L"", 0, held, "cannot be sent: the field holds Latin-1 text"},
        {L"String", CComVariant(L"a\u0013b"), held, 8, L"", 0, held, "the control character U+0013 cannot be sent"},
        {L"String", CComVariant(L"a\u0085"), held, 8, L"", 0, held, "the control character U+0085 cannot be sent"},
        // Packed ASCII, "PackedAscii": four characters in three bytes
        {L"PackedAscii", CComVariant(L"ABCD"), {}, 3, L"", 1, abcdPacked},
        {L"PackedAscii", CComVariant(L"abcd"), {}, 3, L"", 1, abcdPacked},
        {L"PackedAscii", CComVariant(L"ABCD  "), {}, 3, L"", 1, abcdPacked},
        {L"PackedAscii", CComVariant(L"@[\\]"), {}, 3, L"", 1, {0x01, 0xB7, 0x1D}},
        {L"PackedAscii", CComVariant(std::wstring_view(packedFull)), {}, 252, L"", 1, Repeat({0x50, 0x54, 0xD4}, 252)},
        {L"PackedAscii", CComVariant(L"ABCDE"), held, 3, L"", 0, held, "the text has 5 characters, the field holds 4"},
        {L"PackedAscii", CComVariant(L"abc"), held, 0, L"", 0, held, "the text has 3 characters, the field holds 0"},
        {L"PackedAscii", CComVariant(L"h\u00E9llo~{x}"), held, 12, L"", 0, held,
         "cannot be sent: the field holds packed ASCII"},
        {L"PackedAscii", CComVariant(L"AB~"), held, 3, L"", 0, held, "the character '~' cannot be sent"},
        {L"PackedAscii", CComVariant(L"AB`"), held, 3, L"", 0, held, "the character '`' cannot be sent"},
        {L"PackedAscii", CComVariant(L"A\tB"), held, 3, L"", 0, held, "the control character U+0009 cannot be sent"},
    });
    // The reason is kept for the user as well.
    Bytes bytes;
    // Fields left out of the braces take their defaults. Only type, value, length and format reach
    // the converter; the result is checked here directly.
    EXPECT_EQ(Convert({L"PackedAscii", CComVariant(L"AB~"), {}, 3}, &bytes), 0);
    EXPECT_EQ(Get(L"PackedAscii")._Refusal.substr(0, 21), L"the character '~' can");
    EXPECT_EQ(Convert({L"PackedAscii", CComVariant(L"AB"), {}, 3}, &bytes), 1);
    // Get returns the converter that Convert has just used, so the reason of the refused "AB~"
    // would still be visible if the second conversion did not clear it.
    EXPECT_TRUE(Get(L"PackedAscii")._Refusal.empty()) << "a later conversion has no reason left over";
}

TEST_F(HostToDeviceConverterTable, PackedAsciiFillsEveryGroupOfThreeBytes)
{
    // Unused places are filled with blanks, code 100000, and not with zeros, since zero is the
    // code of '@'. C followed by a blank makes the third byte E0, and four blanks make 82 08 20.
    const Bytes abcPacked = {0x04, 0x20, 0xE0, 0x82, 0x08, 0x20};  // "ABC" and five blanks
    const Bytes testPacked = {0x50, 0x54, 0xD4};                   // "TEST"
    // Two rules limit the length. It must be a multiple of 3, because four six-bit characters fill
    // three bytes, and it may not exceed 252. 255 and 336 are multiples of 3, so those rows reach
    // the upper limit alone; 4 and 8 break only the first rule. The data is appended behind the
    // marker, and a refused length leaves the marker in place.
    Check({
        {L"PackedAscii", CComVariant(L"abc"), held, 6, L"", 1, Concat(held, abcPacked)},
        {L"PackedAscii", CComVariant(L"abc"), {}, 9, L"", 1, Concat(abcPacked, {0x82, 0x08, 0x20})},
        {L"PackedAscii", CComVariant(L"TEST"), {}, 3, L"", 1, testPacked},
        {L"PackedAscii", CComVariant(L"TESTTEST"), {}, 6, L"", 1, Concat(testPacked, testPacked)},
        {L"PackedAscii", CComVariant(L"TESTTESTTEST"), {}, 9, L"", 1, Repeat({0x50, 0x54, 0xD4}, 9)},
        {L"PackedAscii", CComVariant(L""), held, 0, L"", 1, held},
        {L"PackedAscii", CComVariant(), held, 6, L"", 0, held},
        // Refused: lengths the encoding cannot fill, and fields above the read limit.
        {L"PackedAscii", CComVariant(L"abc"), held, 4, L"", 0, held, "Length not a multiple of 3 4"},
        {L"PackedAscii", CComVariant(L"abc"), held, 8, L"", 0, held, "Length not a multiple of 3 8"},
        {L"PackedAscii", CComVariant(L"abc"), held, 255, L"", 0, held, "Length above 252 255"},
        {L"PackedAscii", CComVariant(L"abc"), held, 336, L"", 0, held, "Length above 252 336"},
    });
}

// Both lengths are odd multiples of 3, so the last three bytes are half of a six-byte group. They
// must be packed like the others: I J K L gives 24 A2 CC at the end of the 9-byte field, and WREN
// alone gives 5D 21 4E.
TEST_F(HostToDeviceConverterTable, PackedAsciiNoLongerDropsTheCharactersOfAPartialSixByteGroup)
{
    // A 9-byte field holds 12 characters; a 3-byte field holds 4.
    Check({
        {L"PackedAscii",
         CComVariant(L"ABCDEFGHIJKL"),
         {},
         9,
         L"",
         1,
         {0x04, 0x20, 0xC4, 0x14, 0x61, 0xC8, 0x24, 0xA2, 0xCC}},
        {L"PackedAscii", CComVariant(L"WREN"), {}, 3, L"", 1, {0x5D, 0x21, 0x4E}},
    });
}

TEST_F(HostToDeviceConverterTable, PackedAsciiReadAndWriteShareTheirLimit)
{
    // A larger limit on the writing side would allow fields to be sent that the reading side then
    // refuses. 252 is the largest multiple of 3 that does not exceed 255.
    EXPECT_EQ(HartLib::HostToDevicePackedStringConverter::MaxFieldBytes,
              HartLib::DeviceToHostPackedStringConverter::MaxFieldBytes);
    EXPECT_EQ(HartLib::HostToDevicePackedStringConverter::MaxFieldBytes, 252u);
}

// One second is 32000 units, written as four bytes, high byte first, replacing what was held.
// 01:02:03 is 3723 seconds, 119136000 units or 07 19 DF 00. The format sets the unit of a plain
// number: %H hours, %M minutes, %S or none seconds, and %X takes the number as the raw count. A
// lone "45" under the full format comes out as 2745 seconds, that is 45 minutes and 45 seconds.
TEST_F(HostToDeviceConverterTable, TimeValueCountsThirtySecondsOfAMillisecond)
{
    Check({
        {L"Time_Value", CComVariant(L"01:02:03"), held, 0, L"%H:%M:%S", 1, {0x07, 0x19, 0xDF, 0x00}},
        {L"Time_Value", CComVariant(L"45"), {}, 0, L"%H:%M:%S", 1, {0x05, 0x3C, 0x55, 0x00}},
        {L"Time_Value", CComVariant(L"37:16:57"), {}, 0, L"%H:%M:%S", 1, {0xFF, 0xFF, 0xA5, 0x00}},
        {L"Time_Value", CComVariant(2), {}, 0, L"%M", 1, {0x00, 0x3A, 0x98, 0x00}},
        {L"Time_Value", CComVariant(4), {}, 0, L"%S", 1, {0x00, 0x01, 0xF4, 0x00}},
        {L"Time_Value", CComVariant(4), {}, 0, L"", 1, {0x00, 0x01, 0xF4, 0x00}},
        {L"Time_Value", CComVariant(1), {}, 0, L"%H", 1, {0x06, 0xDD, 0xD0, 0x00}},
        {L"Time_Value", CComVariant(37), {}, 0, L"%H", 1, {0xFE, 0x0F, 0x10, 0x00}},
        {L"Time_Value", CComVariant(5), {}, 0, L"%X", 1, {0x00, 0x00, 0x00, 0x05}},
        {L"Time_Value", CComVariant(L"x"), held, 0, L"%S", 0, held},
    });
}

TEST_F(HostToDeviceConverterTable, TimeValueRefusesDurationsOutsideTheFieldInsteadOfWrapping)
{
    // 37:16:57 is 134217 seconds or 4294944000 units, the last whole second below 2^32. One second
    // more is 4294976000 units, which would wrap to 8704, about a quarter of a second. For the
    // same reason 2237 minutes (134220 seconds) is too long. Negative values are refused in all
    // forms, the raw %X count included.
    const char* outside = "HostToDeviceTimeValueConverter::Convert : duration outside 0 to 37:16:57";
    Check({
        {L"Time_Value", CComVariant(L"38:00:00"), held, 0, L"%H:%M:%S", 0, held, outside},
        {L"Time_Value", CComVariant(L"37:16:58"), held, 0, L"%H:%M:%S", 0, held, outside},
        {L"Time_Value", CComVariant(L"-1:00:00"), held, 0, L"%H:%M:%S", 0, held, outside},
        {L"Time_Value", CComVariant(L"99999999999:00:00"), held, 0, L"%H:%M:%S", 0, held, outside},
        {L"Time_Value", CComVariant(38), held, 0, L"%H", 0, held, outside},
        {L"Time_Value", CComVariant(2237), held, 0, L"%M", 0, held, outside},
        {L"Time_Value", CComVariant(134218), held, 0, L"%S", 0, held, outside},
        {L"Time_Value", CComVariant(-1), held, 0, L"%S", 0, held, outside},
        {L"Time_Value", CComVariant(-5), held, 0, L"%X", 0, held, outside},
    });
}

// Text is read month first and written day first: 2/3/2010 becomes 03 02 6E, with 110 years since
// 1900. The year has a single byte, which is why 2155 (255) is the last one. Slashes and hyphens
// may be mixed, and a time after the date is ignored. 2000 is divisible by 400 and so has a 29
// February.
TEST_F(HostToDeviceConverterTable, DateWritesDayMonthAndYearSince1900)
{
    Check({
        {L"DATE", CComVariant(L"2/3/2010"), held, 0, L"", 1, {0x03, 0x02, 0x6E}},
        {L"DATE", CComVariant(L"12/31/2009"), {}, 0, L"", 1, {31, 12, 109}},
        {L"DATE", CComVariant(L"12-31-2009"), {}, 0, L"", 1, {31, 12, 109}},
        {L"DATE", CComVariant(L"12/31-2009"), {}, 0, L"", 1, {31, 12, 109}},
        {L"DATE", CComVariant(L" 12/31/2009 10:30:00"), {}, 0, L"", 1, {31, 12, 109}},
        {L"DATE", CComVariant(L"1/1/1900"), {}, 0, L"", 1, {1, 1, 0}},
        {L"DATE", CComVariant(L"12/31/2155"), {}, 0, L"", 1, {31, 12, 255}},
        {L"DATE", CComVariant(L"2/29/2020"), {}, 0, L"", 1, {29, 2, 120}},
        {L"DATE", CComVariant(L"2/29/2000"), {}, 0, L"", 1, {29, 2, 100}},
        {L"DATE", CComVariant(L"4/30/2021"), {}, 0, L"", 1, {30, 4, 121}},
    });
}

TEST_F(HostToDeviceConverterTable, DateRefusesDaysMonthsYearsOutOfRangeAndTextThatIsNoDate)
{
    // Three kinds of refusal are told apart: numbers outside their ranges, days that the month
    // lacks, and text without the expected form. "2/3/10" means the year 10, with no century
    // added, and fails the range. "2/3/20100" is not readable at all, and neither is the number
    // 20100203, which has no separators. 1900 is no leap year, so its 29 February does not exist.
    const char* range =
        "HostToDeviceDATEConverter::Convert : date outside day 1 to 31, month 1 to 12, year 1900 to 2155";
    const char* unreadable = "HostToDeviceDATEConverter::Convert : not a date month/day/year";
    Check({
        {L"DATE", CComVariant(L"1/1/2156"), held, 0, L"", 0, held, range},
        {L"DATE", CComVariant(L"1/1/1899"), held, 0, L"", 0, held, range},
        {L"DATE", CComVariant(L"13/45/2000"), held, 0, L"", 0, held, range},
        {L"DATE", CComVariant(L"0/10/2000"), held, 0, L"", 0, held, range},
        {L"DATE", CComVariant(L"2/0/2000"), held, 0, L"", 0, held, range},
        {L"DATE", CComVariant(L"2/32/2000"), held, 0, L"", 0, held, range},
        {L"DATE", CComVariant(L"2/3/10"), held, 0, L"", 0, held, range},
        // only days the month has
        {L"DATE", CComVariant(L"2/30/2021"), held, 0, L"", 0, held, "no such day: day 30 month 2 year 2021"},
        {L"DATE", CComVariant(L"2/29/2021"), held, 0, L"", 0, held, "no such day"},
        {L"DATE", CComVariant(L"2/29/1900"), held, 0, L"", 0, held, "no such day"},
        {L"DATE", CComVariant(L"4/31/2021"), held, 0, L"", 0, held, "no such day"},
        {L"DATE", CComVariant(L"yesterday"), held, 0, L"", 0, held, unreadable},
        {L"DATE", CComVariant(L""), held, 0, L"", 0, held, unreadable},
        {L"DATE", CComVariant(L"2/3"), held, 0, L"", 0, held, unreadable},
        {L"DATE", CComVariant(L"2/3/2010x"), held, 0, L"", 0, held, unreadable},
        {L"DATE", CComVariant(L"2.3.2010"), held, 0, L"", 0, held, unreadable},
        {L"DATE", CComVariant(L"2/3/20100"), held, 0, L"", 0, held, unreadable},
        {L"DATE", CComVariant(20100203), held, 0, L"", 0, held, unreadable},
    });
}

TEST_F(HostToDeviceConverterTable, RefusesInterfaceValues)
{
    Dummy dummy;
    // Declared after dummy so that it is destroyed first: its destructor still calls Release on
    // the object.
    const CComVariant value(static_cast<IUnknown*>(&dummy));
    for (const auto& [name, converter] : _Converters) {
        if (name == L"Bit") continue;  // answers 0 whatever the value
        Bytes bytes = {0xAA};
        // Six bytes suit both text converters, being a multiple of 3 and below their limits, so a
        // refusal comes from the value and not from the length.
        converter->_Length = 6;
        converter->_Format = L"";
        EXPECT_EQ(converter->Convert(value, &bytes), 0) << std::string(name.begin(), name.end());
        EXPECT_EQ(bytes, Bytes{0xAA}) << std::string(name.begin(), name.end());
    }
}

// A missing output vector has to give 0 and not a crash, for the whole table. The value 1 is an
// ordinary number and the length is valid for text, which leaves the null pointer as the thing to
// refuse.
TEST_F(HostToDeviceConverterTable, NullByteVectorFailsCleanly)
{
    for (const auto& [name, converter] : _Converters) {
        converter->_Length = 6;
        EXPECT_EQ(converter->Convert(CComVariant(1), nullptr), 0) << std::string(name.begin(), name.end());
    }
}

TEST(HostToDeviceBitConverter, SetsOrClearsOneRegisterBitAndWritesNoBytes)
{
    SKIP_WITHOUT_VARIANT_CONVERSION();
    struct BitCase {
        CComVariant reg;
        int position;
        CComVariant bit;
        std::string after;
    };
    // Positions count from 0: bit 3 set in 0 gives 8, cleared in 0xFF gives 247. Only a value that
    // converts to the number 1 sets the bit; 2 and "x" clear it, and so does VT_BOOL true, whose
    // number is -1. Position 40 lies outside the 32 bits and leaves the 5 as it is. An empty
    // register counts as 0, and the result is an unsigned 32-bit number whatever type went in.
    const BitCase cases[] = {
        {CComVariant(0), 3, CComVariant(1), "UI4 8"},
        {CComVariant(), 3, CComVariant(1), "UI4 8"},
        {CComVariant(0xFF), 3, CComVariant(2), "UI4 247"},
        {CComVariant(0xFF), 3, CComVariant(0), "UI4 247"},
        {CComVariant(0xFF), 3, CComVariant(L"x"), "UI4 247"},
        {CComVariant(0u), 31, CComVariant(true), "UI4 0"},  // VT_BOOL true is not the number 1
        {CComVariant(0u), 31, CComVariant(L"1"), "UI4 2147483648"},
        {CComVariant(5), 40, CComVariant(1), "UI4 5"},
        {CComVariant(L"12"), 0, CComVariant(1), "UI4 13"},
    };
    HartLib::HostToDeviceBitConverter converter;
    for (const BitCase& c : cases) {
        converter._ProcessItemValue = c.reg;
        converter._BitPosition = static_cast<BYTE>(c.position);
        Bytes bytes;
        // 0 is the normal answer here and not a refusal: the outcome is the updated register, and
        // no bytes are produced for the request.
        EXPECT_EQ(converter.Convert(c.bit, &bytes), 0);
        EXPECT_TRUE(bytes.empty());
        EXPECT_EQ(Show(converter.GetProcessItemValue()), c.after) << Show(c.reg) << " bit " << c.position;
    }
}

TEST(HostToDeviceBitConverter, KeepsARegisterThatIsNotANumber)
{
    SKIP_WITHOUT_VARIANT_CONVERSION();
    LogCapture log;
    HartLib::HostToDeviceBitConverter converter;
    // A register that cannot be read as a number must keep its type and text. Treating it as 0
    // would replace the caller's value with a single bit. The failure is visible only in the log,
    // as the return value is 0 in either case.
    converter._ProcessItemValue = CComVariant(L"not a number");
    converter._BitPosition = 1;
    EXPECT_EQ(converter.Convert(CComVariant(1), nullptr), 0);
    EXPECT_EQ(Show(converter._ProcessItemValue), "BSTR 'not a number'");
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(HostToDeviceHexStringConverter, InvertsTheSelectedBitOnlyWhenOneIsSet)
{
    SKIP_WITHOUT_VARIANT_CONVERSION();
    HartLib::HostToDeviceHexStringConverter converter;
    Bytes bytes;
    ASSERT_EQ(converter.Convert(CComVariant(0x80000001u), &bytes), 1);
    EXPECT_EQ(Hex(bytes), "80 00 00 01");
    // Numbers count from 1, unlike the positions of the bit converter: 1 flips the lowest bit,
    // 80000001 to 80000000, and 32 flips the highest, giving 00000001. Until a number is set the
    // value goes out unchanged. The vector is reused without clearing because this converter
    // replaces its contents.
    converter._BitNumber = 1;
    ASSERT_EQ(converter.Convert(CComVariant(0x80000001u), &bytes), 1);
    EXPECT_EQ(Hex(bytes), "80 00 00 00");
    converter._BitNumber = 32;
    ASSERT_EQ(converter.Convert(CComVariant(0x80000001u), &bytes), 1);
    EXPECT_EQ(Hex(bytes), "00 00 00 01");
}

TEST(HostToDeviceDATEConverter, LogsRefusedValues)
{
    SKIP_WITHOUT_VARIANT_CONVERSION();
    HartLib::HostToDeviceDATEConverter converter;
    {
        // The two blocks have a capture each, so that the exact comparison of the error list sees
        // one refusal only.
        LogCapture log;
        Dummy dummy;
        Bytes bytes;
        EXPECT_EQ(converter.Convert(CComVariant(static_cast<IUnknown*>(&dummy)), &bytes), 0);
        EXPECT_EQ(log.Errors(),
                  std::vector<std::string>{"HostToDeviceDATEConverter::Convert dataItem VT is VT_UNKNOWN "});
    }
    {
        LogCapture log;
        // A plain VARIANT set to VT_NULL owns nothing, so it needs no clearing.
        VARIANT null;
        VariantInit(&null);
        null.vt = VT_NULL;
        CComVariant probe;
        // Runs the same conversion to learn the error code it yields on this platform; the
        // expected log text is built from that code and not from a fixed number. If the conversion
        // succeeded, the case would prove nothing, hence the ASSERT below.
        const HRESULT hr = VariantChangeType(&probe, &null, 0, VT_BSTR);
        ASSERT_TRUE(FAILED(hr));
        Bytes bytes = {0xAA};
        EXPECT_EQ(converter.Convert(null, &bytes), 0);
        EXPECT_EQ(bytes, Bytes{0xAA});
        EXPECT_EQ(log.Errors(),
                  std::vector<std::string>{"HostToDeviceDATEConverter::Convert VariantChangeType Failed hr = " +
                                           std::to_string(hr)});
    }
}

// The text has to become a number on the way (4660 is 0x1234), and that conversion must not happen
// in the caller's variant: it is still a string with the same text afterwards, so one value can be
// given to several converters.
TEST(HostToDeviceConverter, LeavesTheCallersValueUnchanged)
{
    SKIP_WITHOUT_VARIANT_CONVERSION();
    HartLib::HostToDeviceUInt16Converter converter;
    const CComVariant value(L"4660");
    Bytes bytes;
    ASSERT_EQ(converter.Convert(value, &bytes), 1);
    EXPECT_EQ(Hex(bytes), "12 34");
    EXPECT_EQ(Show(value), "BSTR '4660'");
}

}  // namespace
