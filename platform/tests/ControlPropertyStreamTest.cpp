/*
 * Checks how a control's property stream and the standard font stream nested in it are read and
 * written, largely against bytes spelled out by hand. DialogSet and kDialogStream describe the
 * same five properties, one as values and one as bytes, so writing is compared with the second and
 * reading with the first. The corruption table patches copies of kDialogStream or replaces them
 * with small built streams, then looks for a part of the error text. Later tests put such bytes
 * into an IStream to check what is stored and where loading leaves the position.
 */
#include "platform/persist/ControlPropertyStream.h"
#include "platform/persist/FontStream.h"
#include "platform/persist/MemoryStream.h"
#include "platform/text/Utf8.h"
#include "testsupport/HResultChecks.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Hex digits; spaces and line breaks between bytes are ignored.
Bytes Hex(std::string_view text)
{
    // Digits are taken in pairs: high keeps the first of a pair, and -1 means none is waiting.
    // "93B2" gives 9 * 16 + 3 = 0x93 and then 0xB2. The text must hold an even number of hex
    // digits, because other characters aren't checked and a lone last digit adds no byte.
    Bytes bytes;
    int high = -1;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) continue;
        // A letter is lowered first, so 'F' and 'f' both give 5 + 10 = 15.
        const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<BYTE>(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

Bytes Utf16Name(std::string_view ascii)
{
    // A character becomes its code followed by a zero byte, which is little-endian UTF-16 for
    // ASCII alone. "font" takes 8 bytes.
    Bytes bytes;
    for (const char c : ascii) bytes.insert(bytes.end(), {static_cast<BYTE>(c), 0});
    return bytes;
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::uint32_t U32At(const Bytes& bytes, std::size_t at)
{
    // memcpy allows offsets that aren't aligned for a 32-bit read. The value is taken in the
    // machine's own byte order, so the expected numbers suppose a little-endian one. The caller
    // must see to it that at + 4 stays within the vector.
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

void PutU32At(Bytes& bytes, std::size_t at, std::uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

Bytes ToBytes(const ControlPropertySet& set)
{
    // EXPECT_OK records a failure without ending the test, so the caller still gets the vector and
    // goes on.
    Bytes bytes;
    EXPECT_OK(set.ToBytes(&bytes));
    return bytes;
}

// The size counts ten-thousandths of a point: 82500 is 8.25 pt, just as 100000 is 10 pt in the
// font cases below. After it come weight, character set and style flags.
const FontDescription kDialogFont{L"MS Sans Serif", 82500, 400, 0, 0};

PersistedObject DialogFontObject()
{
    // The data is the font's own stream without the class identifier, which the property stream
    // writes ahead of it.
    PersistedObject font{CLSID_StdFont, {}};
    EXPECT_OK(EncodeStdFont(kDialogFont, &font.data));
    return font;
}

// The stream of a data text box as a dialog template holds it: its extent, its item's name, an
// empty value and its font.
ControlPropertySet DialogSet()
{
    // The order of the calls matters, because new names are appended and the records are written
    // in that order. LONG{...} and std::wstring(...) select the value's type and with it the type
    // word of the record.
    ControlPropertySet set;
    set.Set(L"_ExtentX", LONG{2646});
    set.Set(L"_ExtentY", LONG{582});
    set.Set(L"IDTMDataControl_Name", std::wstring(L"pv_unit"));
    set.Set(L"IDTMDataControl_Value", std::wstring());
    set.Set(L"Font", DialogFontObject());
    return set;
}

// These are literal bytes, not output of ToBytes, so a mistake shared by writer and reader would
// still show. A record is a type word, a name length in UTF-16 units, the name's hash, the
// distance to the next record, the name and the value, filled with zeros to a multiple of 4. The
// distances run from record start to record start: 12 + 32 = 44, 44 + 32 = 76, 76 + 72 = 148, 148
// + 60 = 208, and 208 - 196 = 12 closes the ring. N leaves out the leading word: 268 - 4 = 264.
const Bytes kDialogStream = Join({
    Hex("00000000 93B20000 08010000"),  // leading 0, signature, N = 264
    // at 12: "_extentx", 32-bit 2646, next 32
    Hex("0300 0800 0BF25747 20000000"),
    Utf16Name("_extentx"),
    Hex("560A0000"),
    // at 44: "_extenty", 32-bit 582, next 32
    Hex("0300 0800 0AF25747 20000000"),
    Utf16Name("_extenty"),
    Hex("46020000"),
    // at 76: "idtmdatacontrol_name", "pv_unit", next 72 (two bytes of padding)
    Hex("0800 1400 2BD9BBA0 48000000"),
    Utf16Name("idtmdatacontrol_name"),
    Hex("07000000"),
    Utf16Name("pv_unit"),
    Hex("0000"),
    // at 148: "idtmdatacontrol_value" (21 units), empty text, next 60 (two bytes of padding)
    Hex("0800 1500 7274A77E 3C000000"),
    Utf16Name("idtmdatacontrol_value"),
    Hex("00000000 0000"),
    // at 208: "font", the standard font, next -196 back to the first record
    Hex("0D00 0400 75F30DBC 3CFFFFFF"),
    Utf16Name("font"),
    Hex("0352E30B 918F CE11 9DE300AA004BB851"),  // CLSID_StdFont
    Hex("01 0000 00 9001 44420100 0D"),
    Bytes{'M', 'S', ' ', 'S', 'a', 'n', 's', ' ', 'S', 'e', 'r', 'i', 'f'},
});

// ---------------------------------------------------------------------------------------------
// Names and their hashes

TEST(ControlPropertyStream, HashesNamesInLowerCase)
{
    // Mixed-case and upper-case rows expect the hash of their lower-case twins, so a caller need
    // not lower a name before hashing it. The empty name is allowed and hashes to 0.
    const struct {
        const wchar_t* name;
        DWORD hash;
    } cases[] = {
        {L"_extentx", 0x4757F20B},
        {L"_extenty", 0x4757F20A},
        {L"font", 0xBC0DF375},
        {L"idtmdatacontrol_name", 0xA0BBD92B},
        {L"IDTMDataControl_Name", 0xA0BBD92B},
        {L"FONT", 0xBC0DF375},
        {L"a", 0x61},
        {L"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "name " << wren::utf8::FromWide(c.name));
        EXPECT_EQ(HashControlPropertyName(c.name), c.hash);
    }
}

TEST(ControlPropertySet, FindsNamesWithoutRegardToCaseAndStoresThemInLowerCase)
{
    ControlPropertySet set;
    set.Set(L"IDtmControl_Enable", false);
    set.Set(L"BackColor", static_cast<LONG>(0x8000000F));
    set.Set(L"idtmcontrol_enable", true);  // the same key: replaced where it stands

    ASSERT_EQ(set.Properties().size(), 2u);
    EXPECT_EQ(set.Properties()[0], (ControlProperty{L"idtmcontrol_enable", true}));
    EXPECT_EQ(set.Properties()[1].name, L"backcolor");
    // Find returns a pointer to the stored value, or null for an unknown name, so the pointer is
    // tested before it is followed.
    ASSERT_NE(set.Find(L"BACKCOLOR"), nullptr);
    EXPECT_EQ(*set.Find(L"BACKCOLOR"), ControlPropertyValue(static_cast<LONG>(0x8000000F)));
    EXPECT_EQ(set.Find(L"ForeColor"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Whole streams

TEST(ControlPropertyStream, WritesTheDialogStreamByteForByte) { EXPECT_EQ(ToBytes(DialogSet()), kDialogStream); }

TEST(ControlPropertyStream, ReadsTheDialogStreamBack)
{
    ControlPropertySet set;
    std::wstring error;
    ASSERT_OK(ControlPropertySet::FromBytes(kDialogStream, &set, &error)) << wren::utf8::FromWide(error);

    // The font can be compared whole because its record needs no padding: 12 header bytes, 8 of
    // name, 16 of class identifier and 24 of data make 60.
    EXPECT_EQ(set.Properties(), DialogSet().Properties());
    // An empty text is still a property: Find must lead to a value holding an empty string, not
    // return null.
    EXPECT_EQ(*set.Find(L"IDTMDataControl_Value"), ControlPropertyValue(std::wstring()));
    // get_if yields null both when Find returns null and when the value has another type, so one
    // check covers the two.
    const auto* font = std::get_if<PersistedObject>(set.Find(L"font"));
    ASSERT_NE(font, nullptr);
    FontDescription description;
    ASSERT_OK(DecodeStdFont(font->data, &description));
    EXPECT_EQ(description, kDialogFont);
}

TEST(ControlPropertyStream, ControlWithDefaultsOnlyKeepsExtentAndFont)
{
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{2646});
    set.Set(L"_extenty", LONG{582});
    set.Set(L"Font", DialogFontObject());

    const Bytes bytes = ToBytes(set);
    // That makes 136 bytes, so N is 132. The font starts at 12 + 32 + 32 = 76, and its way back is
    // 12 - 76 = -64.
    EXPECT_EQ(bytes.size(), 12u + 32 + 32 + 60);
    EXPECT_EQ(U32At(bytes, 8), bytes.size() - 4);
    EXPECT_EQ(static_cast<std::int32_t>(U32At(bytes, 76 + 8)), -64);  // the font leads back to the first record
}

TEST(ControlPropertyStream, EmptySetIsTheHeaderAlone)
{
    const Bytes bytes = ToBytes(ControlPropertySet{});
    // N counts from the signature, so a header without records still declares 12 - 4 = 8.
    EXPECT_EQ(bytes, Hex("00000000 93B20000 08000000"));
    ControlPropertySet set;
    // The set gets a property beforehand so that the load has something to remove. Reading an
    // empty stream must empty the set, not merely add nothing.
    set.Set(L"x", true);
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &set));
    EXPECT_TRUE(set.Properties().empty());
}

TEST(ControlPropertyStream, SingleRecordLeadsBackToItselfWithZero)
{
    ControlPropertySet set;
    set.Set(L"IDTMDataControl_Hot", true);
    const Bytes bytes = ToBytes(set);
    // The record at 12 is both first and last, so its way back is 12 - 12 = 0. In a record with
    // others after it, the corrupt cases below expect zero to be refused.
    EXPECT_EQ(U32At(bytes, 12 + 8), 0u);
    ControlPropertySet read;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &read));
    EXPECT_EQ(read.Properties(), set.Properties());
}

TEST(ControlPropertyStream, AcceptsAnyLeadingWordAndIgnoresBytesAfterTheStream)
{
    Bytes bytes = kDialogStream;
    // The first word isn't checked on reading, whereas the signature right after it is. The three
    // extra bytes lie past 4 + 264 = 268, where the declared stream ends, so they must not be
    // taken for a record.
    PutU32At(bytes, 0, 0xDEADBEEF);
    bytes.insert(bytes.end(), {1, 2, 3});
    ControlPropertySet set;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &set));
    EXPECT_EQ(set.Properties(), DialogSet().Properties());
}

// Following the next offsets from the first record until they lead back to it finds the records
// that walking N bytes from the signature finds.
TEST(ControlPropertyStream, RingWalkFindsTheRecordsOfTheLinearWalk)
{
    // The lengths differ so that the padding does too: "ab" takes 12 + 4 + 2 = 18 bytes and gets
    // two more, "abc" takes 12 + 6 + 4 + 2 = 24 and gets none. The four objects take 42, 43, 44
    // and 45 bytes and get 2, 1, 0 and 3.
    ControlPropertySet set;
    set.Set(L"_extentx", LONG{100});
    set.Set(L"ab", SHORT{-2});
    set.Set(L"abc", std::wstring(L"x"));
    set.Set(L"abcd", std::wstring(L"xy"));
    set.Set(L"abcde", std::wstring(L"xyz"));
    set.Set(L"flag", false);
    for (std::size_t extra = 0; extra < 4; ++extra) {
        set.Set(L"object" + std::to_wstring(extra), PersistedObject{CLSID_StdFont, Bytes(extra, 0x5A)});
    }
    const Bytes bytes = ToBytes(set);

    std::vector<std::wstring> ring;
    std::size_t offset = 12;
    // The walk begins at the offset where it must end, so the condition is tested after the first
    // step.
    do {
        // A distance that leads too far fails here, before the header is read from outside the
        // vector.
        ASSERT_LE(offset + 12, bytes.size());
        const std::size_t units = bytes[offset + 2] | (bytes[offset + 3] << 8);
        std::wstring name;
        for (std::size_t i = 0; i < units; ++i) name += static_cast<wchar_t>(bytes[offset + 12 + 2 * i]);
        ring.push_back(name);
        // Without this bound, a ring that closed on a later record and never came back to 12 would
        // loop forever.
        ASSERT_LE(ring.size(), set.Properties().size()) << "the ring does not close";
        // The distance is signed. A negative one wraps when converted to size_t, and the sum still
        // comes out right, as 208 - 196 = 12 does in the dialog stream.
        offset += static_cast<std::int32_t>(U32At(bytes, offset + 8));
    } while (offset != 12);

    ControlPropertySet linear;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &linear));
    ASSERT_EQ(linear.Properties().size(), ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) EXPECT_EQ(linear.Properties()[i].name, ring[i]);
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // Written and read properties pair up by index because the set keeps the order of the Set
        // calls and the stream follows it.
        const ControlPropertyValue& written = set.Properties()[i].value;
        const ControlPropertyValue& read = linear.Properties()[i].value;
        // A text carries its length, but an object's record has just the class identifier and then
        // data up to the record's end, so the reader can't tell data from padding. The object with
        // one byte 5A sits in a record padded from 43 to 44 bytes and comes back as 5A 00.
        if (const auto* object = std::get_if<PersistedObject>(&written)) {
            // An object's data comes back with its record's padding.
            const auto& data = std::get<PersistedObject>(read).data;
            ASSERT_GE(data.size(), object->data.size());
            EXPECT_EQ(Bytes(data.begin(), data.begin() + object->data.size()), object->data);
            EXPECT_EQ(Bytes(data.begin() + object->data.size(), data.end()),
                      Bytes(data.size() - object->data.size(), 0));
        } else {
            EXPECT_EQ(read, written);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Every value type

TEST(ControlPropertyStream, WritesAndReadsEveryValueType)
{
    // Text counts UTF-16 units, not characters: U+1F600 is one wchar_t here but is stored as the
    // pair D83D DE00 with a count of 2. Numbers of 16 bits and booleans take 2 bytes and 2 of
    // padding. The two object rows have values of 16 and 40 bytes, multiples of 4, so they come
    // back without padding and can be compared whole.
    const struct {
        const char* what;
        ControlPropertyValue value;
        VARTYPE type;
        Bytes valueBytes;  // after the name, padding included
    } cases[] = {
        {"16-bit -2", SHORT{-2}, VT_I2, Hex("FEFF 0000")},
        {"16-bit 32767", SHORT{32767}, VT_I2, Hex("FF7F 0000")},
        {"32-bit -1", LONG{-1}, VT_I4, Hex("FFFFFFFF")},
        {"32-bit OLE colour", LONG{static_cast<LONG>(0x80000005)}, VT_I4, Hex("05000080")},
        {"True", true, VT_BOOL, Hex("FFFF 0000")},
        {"False", false, VT_BOOL, Hex("0000 0000")},
        {"empty text", std::wstring(), VT_BSTR, Hex("00000000")},
        {"text of one unit", std::wstring(L"A"), VT_BSTR, Hex("01000000 4100 0000")},
        {"text of two units", std::wstring(L"Ab"), VT_BSTR, Hex("02000000 4100 6200")},
        {"text beyond U+FFFF", std::wstring(1, wchar_t(0x1F600)), VT_BSTR, Hex("02000000 3DD8 00DE")},
        {"object without data", PersistedObject{CLSID_StdFont, {}}, VT_UNKNOWN,
         Hex("0352E30B918FCE119DE300AA004BB851")},
        {"font", DialogFontObject(), VT_UNKNOWN,
         Join({Hex("0352E30B918FCE119DE300AA004BB851 01 0000 00 9001 44420100 0D"),
               Bytes{'M', 'S', ' ', 'S', 'a', 'n', 's', ' ', 'S', 'e', 'r', 'i', 'f'}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ControlPropertySet set;
        set.Set(L"abcd", c.value);  // a name of 8 bytes: the value starts on a multiple of 4
        const Bytes bytes = ToBytes(set);
        // The lone record starts at 12 with its type word. Its value starts at 12 + 12 + 8 = 32
        // and runs to the end of the stream.
        EXPECT_EQ(bytes[12] | (bytes[13] << 8), c.type);
        EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.end()), c.valueBytes);

        ControlPropertySet read;
        std::wstring error;
        ASSERT_OK(ControlPropertySet::FromBytes(bytes, &read, &error)) << wren::utf8::FromWide(error);
        EXPECT_EQ(ControlPropertyType(*read.Find(L"abcd")), c.type);
        EXPECT_EQ(*read.Find(L"abcd"), c.value);
    }
}

TEST(ControlPropertyStream, OddNameLengthPadsAfterTheValue)
{
    ControlPropertySet set;
    // The value follows the name without a gap, at 12 + 12 + 42 = 66, although 66 is no multiple
    // of 4. The padding goes behind it and takes the record from 58 bytes to 60.
    set.Set(L"idtmdatacontrol_value", std::wstring());
    const Bytes bytes = ToBytes(set);
    // 12 header bytes, 42 name bytes, a length of 0, then two zero bytes.
    ASSERT_EQ(bytes.size(), 12u + 60);
    EXPECT_EQ(Bytes(bytes.begin() + 12 + 54, bytes.end()), Hex("00000000 0000"));
}

TEST(ControlPropertyStream, ReadsAnyNonZeroBooleanAsTrue)
{
    // One record named "a" holds the boolean 0001 instead of the FFFF that the writer uses. N is
    // 0x18 = 24, because the stream has 12 + 12 + 2 + 2 = 28 bytes.
    const Bytes bytes = Hex("00000000 93B20000 18000000 0B00 0100 61000000 00000000 6100 0100");
    ControlPropertySet set;
    ASSERT_OK(ControlPropertySet::FromBytes(bytes, &set));
    EXPECT_EQ(*set.Find(L"a"), ControlPropertyValue(true));
}

TEST(ControlPropertyStream, RefusesNamesLongerThanItsLengthField)
{
    ControlPropertySet set;
    // 65536 units is one more than the 16-bit length field can hold; cut to 16 bits it would read
    // as 0. ToBytes must refuse the name and leave the output vector as it was.
    set.Set(std::wstring(0x10000, L'n'), true);
    Bytes bytes{1, 2, 3};
    EXPECT_HR(E_INVALIDARG, set.ToBytes(&bytes));
    EXPECT_EQ(bytes, (Bytes{1, 2, 3}));
}

// ---------------------------------------------------------------------------------------------
// Corrupt streams: each fails the load with a reason, reads nothing out of bounds (the sanitizers
// watch) and leaves the set it was to fill as it was.

struct CorruptCase {
    const char* what;
    // Receives a fresh copy of kDialogStream, which it may patch in place or replace entirely.
    std::function<void(Bytes&)> corrupt;
    const char* reason;  // a part of the error text
};

// The header text gives type, name length, hash and next offset as hex. Nothing is derived, padded
// or checked, so a row can make one of them disagree with the content.
Bytes Record(std::string_view header, std::string_view name, std::string_view value)
{
    return Join({Hex(header), Utf16Name(name), Hex(value)});
}

Bytes StreamOfRecords(const Bytes& records)
{
    Bytes bytes = Join({Hex("00000000 93B20000 00000000"), records});
    // N is filled in from the real size, so the stream passes the length check and the error comes
    // from the records.
    PutU32At(bytes, 8, static_cast<std::uint32_t>(bytes.size() - 4));
    return bytes;
}

// Offsets are written as record start plus place in the record: 76 + 12 + 40 = 128 is the text
// count of "pv_unit". That value has 72 - 52 = 20 bytes of room, so 9 units fail with 4 + 18 = 22.
// A count of 0xFFFFFFFF needs 8589934594 bytes, which would wrap to 2 in 32 bits, so the size must
// be computed wider. A next offset of 64 lands on the real record at 76 and fails because the
// first record's content fills just 32 bytes.
const CorruptCase kCorruptCases[] = {
    {"fewer bytes than a header", [](Bytes& b) { b.resize(11); }, "fewer than its header"},
    {"another signature", [](Bytes& b) { b[4] = 0x94; }, "signature 0x0000B294"},
    {"declared length below the header", [](Bytes& b) { PutU32At(b, 8, 7); }, "declared length 7"},
    {"negative declared length", [](Bytes& b) { PutU32At(b, 8, 0x80000000); }, "declared length -2147483648"},
    {"declared length past the end", [](Bytes& b) { PutU32At(b, 8, 265); }, "runs past the end of the stream"},
    {"stream cut short", [](Bytes& b) { b.pop_back(); }, "runs past the end of the stream"},
    {"records end inside a record header", [](Bytes& b) { b = StreamOfRecords(Hex("0300 0000 00000000 0000")); },
     "header runs past"},
    {"name length past the end",
     [](Bytes& b) {
         // The two bytes make 65535, the largest name length the field can state. Such a name
         // needs 131070 bytes, and the stream has 268.
         b[12 + 2] = 0xFF;
         b[12 + 3] = 0xFF;
     },
     "name of 65535 units"},
    {"hash of another name", [](Bytes& b) { b[12 + 4] ^= 1; }, "hash 0x4757F20A does not match"},
    {"next offset past the end", [](Bytes& b) { PutU32At(b, 12 + 8, 0x7FFFFFF0); }, "points outside the stream"},
    {"next offset cutting into the name", [](Bytes& b) { PutU32At(b, 12 + 8, 16); }, "cuts into its name"},
    {"next offset shorter than the value", [](Bytes& b) { PutU32At(b, 76 + 8, 56); },
     "needs 18 bytes, the record has 4"},
    {"next offset longer than the record", [](Bytes& b) { PutU32At(b, 12 + 8, 64); }, "does not match its content"},
    {"next offset not a multiple of 4", [](Bytes& b) { PutU32At(b, 12 + 8, 34); }, "not a multiple of 4"},
    {"next offset zero before the last record", [](Bytes& b) { PutU32At(b, 12 + 8, 0); }, "does not match its content"},
    {"next offset back into the stream", [](Bytes& b) { PutU32At(b, 44 + 8, static_cast<std::uint32_t>(-4)); },
     "leads neither forward nor back"},
    {"last record leading forward to the end", [](Bytes& b) { PutU32At(b, 208 + 8, 60); }, "does not lead back"},
    {"bytes after the last record",
     [](Bytes& b) {
         // The last record's length is measured to the end of the stream, since its next offset
         // leads back: 16 bytes of content and 4 stray ones make 20.
         b = StreamOfRecords(Join({Record("0B00 0100 61000000 00000000", "a", "FFFF"), Hex("00000000")}));
     },
     "length 20 does not match its content (16 bytes)"},
    {"text count past its record", [](Bytes& b) { PutU32At(b, 76 + 12 + 40, 0x7FFFFFFF); }, "needs 4294967298 bytes"},
    {"text count that overflows", [](Bytes& b) { PutU32At(b, 76 + 12 + 40, 0xFFFFFFFF); }, "needs 8589934594 bytes"},
    {"text count one unit too long", [](Bytes& b) { PutU32At(b, 76 + 12 + 40, 9); }, "needs 22 bytes"},
    {"unknown type", [](Bytes& b) { b[12] = 5; }, "type 5 is not one of"},
    {"object shorter than its class",
     [](Bytes& b) { b = StreamOfRecords(Record("0D00 0100 61000000 00000000", "a", "0000 00000000")); },
     "needs 16 bytes"},
    {"boolean without its value",
     [](Bytes& b) { b = StreamOfRecords(Record("0B00 0200 62200C00 00000000", "ab", "")); },
     "needs 2 bytes, the record has 0"},
};

TEST(ControlPropertyStream, RejectsCorruptStreams)
{
    for (const CorruptCase& c : kCorruptCases) {
        SCOPED_TRACE(c.what);
        Bytes corrupt = kDialogStream;
        c.corrupt(corrupt);
        corrupt.shrink_to_fit();  // so that a read past the end meets the sanitizer

        ControlPropertySet set;
        // A known property shows that a failed load neither clears the set nor leaves in it the
        // records read before the error.
        set.Set(L"kept", true);
        std::wstring error;
        EXPECT_HR(kControlPropertiesCorrupt, ControlPropertySet::FromBytes(corrupt, &set, &error));
        // A null reason asks for no particular wording, just for some error text.
        if (c.reason != nullptr) {
            EXPECT_NE(error.find(wren::utf8::ToWide(c.reason)), std::wstring::npos) << wren::utf8::FromWide(error);
        } else {
            EXPECT_FALSE(error.empty());
        }
        EXPECT_EQ(set.Properties(), (std::vector<ControlProperty>{{L"kept", true}}));
    }
}

TEST(ControlPropertyStream, ErrorNamesTheRecordAndItsOffset)
{
    Bytes corrupt = kDialogStream;
    // Records are counted from 1, which makes this one number 4. From 148 the distance 0x1000 =
    // 4096 leads to 4244, far past the 268 bytes.
    PutU32At(corrupt, 148 + 8, 0x1000);
    ControlPropertySet set;
    std::wstring error;
    EXPECT_HR(kControlPropertiesCorrupt, ControlPropertySet::FromBytes(corrupt, &set, &error));
    EXPECT_EQ(error,
              L"record 4 \"idtmdatacontrol_value\" at offset 148: its next offset 4096 points outside the stream");
}

// ---------------------------------------------------------------------------------------------
// Streams

CComPtr<IStream> StreamOf(const Bytes& bytes)
{
    CComPtr<IStream> stream;
    // The new stream must stand at its start, since callers load from it without seeking first.
    EXPECT_OK(CreateStreamOnBytes(bytes, &stream));
    return stream;
}

ULONGLONG Position(IStream* stream)
{
    ULARGE_INTEGER position{};
    // A move of zero bytes from the current place reports the position without changing it.
    EXPECT_OK(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &position));
    return position.QuadPart;
}

TEST(ControlPropertyStream, LoadsStreamsOneAfterTheOther)
{
    ControlPropertySet second;
    second.Set(L"IDtmControl_Visible", false);
    CComPtr<IStream> stream = StreamOf(Join({kDialogStream, ToBytes(second)}));

    ControlPropertySet set;
    ASSERT_OK(LoadControlProperties(stream, &set));
    EXPECT_EQ(set.Properties(), DialogSet().Properties());
    // Loading must stop at the declared end, 4 + 264 = 268, because the next call starts reading
    // there.
    EXPECT_EQ(Position(stream), kDialogStream.size());
    // The same set is used again: the second load must replace the five dialog properties, not add
    // to them.
    ASSERT_OK(LoadControlProperties(stream, &set));
    EXPECT_EQ(set.Properties(), second.Properties());
}

TEST(ControlPropertyStream, SavesWhatItLoads)
{
    CComPtr<IStream> stream = StreamOf({});
    // Saving adds no length or marker of its own around the bytes, which is what lets one stream
    // follow another directly.
    ASSERT_OK(SaveControlProperties(stream, DialogSet()));
    Bytes bytes;
    ASSERT_OK(GetStreamBytes(stream, &bytes));
    EXPECT_EQ(bytes, kDialogStream);
}

TEST(ControlPropertyStream, LoadOfCorruptStreamGoesBackToWhereItBegan)
{
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"short header", Hex("00000000 93B2"), "fewer than its header"},
        {"huge declared length", Hex("00000000 93B20000 FFFFFF7F 0300"), "ends after 14 of its 2147483651 bytes"},
        {"bad record",
         Join({Bytes(kDialogStream.begin(), kDialogStream.begin() + 12 + 4), Hex("00000000"),
               Bytes(kDialogStream.begin() + 12 + 8, kDialogStream.end())}),
         "does not match"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Four foreign bytes come first and loading starts behind them, so going back to the start
        // of the load, 4, can be told from going back to 0.
        CComPtr<IStream> stream = StreamOf(Join({Hex("AABBCCDD"), c.bytes}));
        LARGE_INTEGER start{};
        start.QuadPart = 4;
        ASSERT_OK(stream->Seek(start, STREAM_SEEK_SET, nullptr));
        ControlPropertySet set;
        std::wstring error;
        EXPECT_HR(kControlPropertiesCorrupt, LoadControlProperties(stream, &set, &error));
        EXPECT_NE(error.find(wren::utf8::ToWide(c.reason)), std::wstring::npos) << wren::utf8::FromWide(error);
        EXPECT_EQ(Position(stream), 4u);
        EXPECT_TRUE(set.Properties().empty());
    }
}

// ---------------------------------------------------------------------------------------------
// The standard font's stream

TEST(FontStream, WritesAndReadsFonts)
{
    // The fixed part takes 11 bytes: version, character set, flags, weight, size and name length.
    // The name is stored as UTF-8 and its length counts bytes, so the accented name of four
    // characters has length 6. Flags combine as bits: italic 02 and underline 04 give 06.
    const struct {
        const char* what;
        FontDescription font;
        Bytes bytes;
    } cases[] = {
        {"dialog font", kDialogFont,
         Join({Hex("01 0000 00 9001 44420100 0D"),
               Bytes{'M', 'S', ' ', 'S', 'a', 'n', 's', ' ', 'S', 'e', 'r', 'i', 'f'}})},
        {"bold italic underlined 10 pt, character set 2",
         {L"Arial", 100000, 700, 2, kFontItalic | kFontUnderline},
         Join({Hex("01 0200 06 BC02 A0860100 05"), Bytes{'A', 'r', 'i', 'a', 'l'}})},
        {"no name", {L"", 0, 0, 0, kFontStrikethrough}, Hex("01 0000 08 0000 00000000 00")},
        {"name beyond ASCII",
         {L"D\u00e9j\u00e0", 90000, 400, 0, 0},
         Join({Hex("01 0000 00 9001 905F0100 06"), Bytes{'D', 0xC3, 0xA9, 'j', 0xC3, 0xA0}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes;
        ASSERT_OK(EncodeStdFont(c.font, &bytes));
        EXPECT_EQ(bytes, c.bytes);
        // A property record can return the data with up to three zero bytes behind it. The decoder
        // must end the name by its length byte and ignore the rest.
        Bytes padded = bytes;
        padded.insert(padded.end(), 3, 0);  // a record's padding after the name
        FontDescription read;
        ASSERT_OK(DecodeStdFont(padded, &read));
        EXPECT_EQ(read, c.font);
    }
}

TEST(FontStream, RejectsCorruptFonts)
{
    // The first row has 10 of the 11 fixed bytes. The third promises a name of 5 bytes and holds
    // 2.
    const struct {
        const char* what;
        Bytes bytes;
        const char* reason;
    } cases[] = {
        {"too short", Hex("01 0000 00 9001 44420100"), "needs 11 bytes"},
        {"version 2", Hex("02 0000 00 9001 44420100 00"), "version 2"},
        {"name past the end", Hex("01 0000 00 9001 44420100 05 4142"), "name of 5 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled in advance to show that a failed decode leaves the caller's font unchanged.
        FontDescription font = kDialogFont;
        std::wstring error;
        Bytes exact = c.bytes;
        exact.shrink_to_fit();
        EXPECT_HR(E_FAIL, DecodeStdFont(exact, &font, &error));
        EXPECT_NE(error.find(wren::utf8::ToWide(c.reason)), std::wstring::npos) << wren::utf8::FromWide(error);
        EXPECT_EQ(font, kDialogFont);
    }
}

TEST(FontStream, RefusesNamesLongerThanItsLengthByte)
{
    Bytes bytes;
    // The length byte ends at 255. An x is one byte in UTF-8, so 255 of them just fit and 256 must
    // be refused.
    EXPECT_HR(E_INVALIDARG, EncodeStdFont({std::wstring(256, L'x'), 0, 0, 0, 0}, &bytes));
    EXPECT_OK(EncodeStdFont({std::wstring(255, L'x'), 0, 0, 0, 0}, &bytes));
    EXPECT_EQ(bytes.size(), 11u + 255);
}

}  // namespace
