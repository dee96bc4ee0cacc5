/*
 * Pins down, byte by byte, how VARIANT and BSTR values are laid out on an IStream and how reading
 * reacts to bad input. The tests fill an in-memory stream, either by writing values or from
 * literal bytes, then compare its contents, rewind and read back. A seek position after a read
 * shows how much was consumed, or that a failed read went back to where it began. The object tests
 * share a fixture whose creator must be alive while objects are loaded.
 */
#include "PersistTestObjects.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/SafeArray.h"
#include "platform/persist/MemoryStream.h"
#include "platform/persist/VariantStream.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/TestText.h"

#include <cstring>
#include <string>
#include <vector>

using wren::test::Text;

using namespace wren::test;

namespace {

// Writing leaves the seek position behind the last byte, so this has to run before the same stream
// is read back.
void Rewind(IStream* stream) { ASSERT_OK(stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr)); }

// Writes one value to a fresh stream and returns all its bytes. The check is non-fatal because
// gtest's fatal assertions cannot be used in a function that returns a value.
Bytes Written(const VARIANT& value)
{
    CComPtr<IStream> stream = StreamOf({});
    EXPECT_OK(WriteVariantToStream(stream, value));
    return Contents(stream);
}

// Sets the type and the raw 64 bits directly, bypassing the constructors. Use it only for types
// that own nothing: the destructor clears by type, so bits under a string or object type would be
// treated as a pointer.
CComVariant Typed(VARTYPE vt, std::uint64_t bits)
{
    CComVariant v;
    v.vt = vt;
    v.ullVal = bits;
    return v;
}

// The name takes 2 bytes of type, 4 of count and 18 of text (eight characters and a terminator,
// two bytes each), so 24. The byte value adds 2 of type and 1 of payload, which makes 27.
TEST(VariantStream, NameAndByteValuePairIsTwentySevenBytes)
{
    CComPtr<IStream> stream = StreamOf({});
    ASSERT_OK(WriteVariantToStream(stream, CComVariant(L"Address1")));
    ASSERT_OK(WriteVariantToStream(stream, CComVariant(BYTE(5))));
    const Bytes expected{0x08, 0x00, 0x12, 0x00, 0x00, 0x00, 0x41, 0x00, 0x64, 0x00, 0x64, 0x00, 0x72, 0x00,
                         0x65, 0x00, 0x73, 0x00, 0x73, 0x00, 0x31, 0x00, 0x00, 0x00, 0x11, 0x00, 0x05};
    EXPECT_EQ(Contents(stream), expected);

    Rewind(stream);
    CComVariant name, value;
    ASSERT_OK(ReadVariantFromStream(stream, &name));
    ASSERT_OK(ReadVariantFromStream(stream, &value));
    ASSERT_EQ(name.vt, VT_BSTR);
    EXPECT_EQ(Text(name.bstrVal), L"Address1");
    EXPECT_EQ(value.vt, VT_UI1);
    EXPECT_EQ(value.bVal, 5);
    // The second read starts where the first stopped, so ending at 27 shows that the reads
    // together consumed exactly what was written.
    EXPECT_EQ(Position(stream), 27u);
}

TEST(VariantStream, FixedSizeTypesAreWrittenLittleEndianAndReadBack)
{
    struct Case {
        CComVariant value;
        Bytes bytes;
    };
    // Records start with the type word, low byte first, and the payload follows without padding.
    // True is stored as VARIANT_TRUE, which is -1 and so FF FF. Currency counts ten-thousandths:
    // 12345 becomes 123,450,000, or 0x075BB290, stored as 90 B2 5B 07 and four zero bytes.
    const Case cases[] = {
        {CComVariant(true), {0x0B, 0x00, 0xFF, 0xFF}},
        {CComVariant(false), {0x0B, 0x00, 0x00, 0x00}},
        {CComVariant(char(-1)), {0x10, 0x00, 0xFF}},
        {CComVariant(short(-2)), {0x02, 0x00, 0xFE, 0xFF}},
        {CComVariant(static_cast<unsigned short>(0x1234)), {0x12, 0x00, 0x34, 0x12}},
        {CComVariant(0x01020304), {0x03, 0x00, 0x04, 0x03, 0x02, 0x01}},
        {CComVariant(0x01020304u), {0x13, 0x00, 0x04, 0x03, 0x02, 0x01}},
        {CComVariant(-1, VT_INT), {0x16, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {CComVariant(7u, VT_UINT), {0x17, 0x00, 0x07, 0x00, 0x00, 0x00}},
        {CComVariant(int(E_FAIL), VT_ERROR), {0x0A, 0x00, 0x05, 0x40, 0x00, 0x80}},
        {CComVariant(1.0f), {0x04, 0x00, 0x00, 0x00, 0x80, 0x3F}},
        {CComVariant(1.0), {0x05, 0x00, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {CComVariant(2.0, VT_DATE), {0x07, 0x00, 0, 0, 0, 0, 0, 0, 0x00, 0x40}},
        {CComVariant(-2LL), {0x14, 0x00, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {CComVariant(0x0102030405060708ULL), {0x15, 0x00, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {Typed(VT_CY, 12345 * 10000ull), {0x06, 0x00, 0x90, 0xB2, 0x5B, 0x07, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        CComPtr<IStream> stream = StreamOf({});
        ASSERT_OK(WriteVariantToStream(stream, c.value));
        EXPECT_EQ(Contents(stream), c.bytes) << "vt " << c.value.vt;
        Rewind(stream);
        CComVariant read;
        ASSERT_OK(ReadVariantFromStream(stream, &read));
        EXPECT_EQ(read.vt, c.value.vt);
        // Only the bytes that belong to the type are compared, the record less its type word,
        // because the rest of the union has no defined content. For the one-byte char this is 3 -
        // 2 = 1.
        const std::size_t payload = c.bytes.size() - 2;
        EXPECT_EQ(std::memcmp(&read.llVal, &c.value.llVal, payload), 0) << "vt " << c.value.vt;
    }
}

TEST(VariantStream, EmptyValueIsWrittenAsAnEmptyText)
{
    // An empty variant still carries a text record after its zero type word: a count of 2 and a
    // lone terminator.
    EXPECT_EQ(Written(CComVariant()), (Bytes{0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}));
    CComPtr<IStream> stream = StreamOf({0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00, 0x00});
    // The stream holds the text "A" under the empty type. The read must discard it yet still step
    // over it, 2 + 4 + 4 = 10 bytes, or the next value would start in the wrong place. Starting
    // from 42 shows that the old value is replaced.
    CComVariant read(42);
    ASSERT_OK(ReadVariantFromStream(stream, &read));
    EXPECT_EQ(read.vt, VT_EMPTY);
    EXPECT_EQ(Position(stream), 10u);
}

TEST(VariantStream, StringRecordsCountBytesWithTheTerminator)
{
    VARIANT nullString;
    VariantInit(&nullString);
    nullString.vt = VT_BSTR;
    struct Case {
        const char* what;
        CComVariant value;
        Bytes bytes;
    };
    // Null and empty strings stay distinct: null has count 0 and no terminator, empty has count 2.
    // An embedded zero does not end the text, so three characters and the terminator give 8.
    // U+1F600 takes the two units D83D and DE00, which with the terminator give 6.
    const Case cases[] = {
        {"null", CComVariant(nullString), {0x08, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"empty", CComVariant(L""), {0x08, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"embedded zero",
         CComVariant(std::wstring_view(L"a\0b", 3)),
         {0x08, 0x00, 0x08, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00, 0x00, 0x62, 0x00, 0x00, 0x00}},
        {"beyond the BMP",
         CComVariant(L"\U0001F600"),
         {0x08, 0x00, 0x06, 0x00, 0x00, 0x00, 0x3D, 0xD8, 0x00, 0xDE, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        CComPtr<IStream> stream = StreamOf({});
        ASSERT_OK(WriteVariantToStream(stream, c.value));
        EXPECT_EQ(Contents(stream), c.bytes) << c.what;
        Rewind(stream);
        CComVariant read(1);
        ASSERT_OK(ReadVariantFromStream(stream, &read)) << c.what;
        ASSERT_EQ(read.vt, VT_BSTR) << c.what;
        // Null is compared separately from the text, so that a null string read back as an empty
        // one is noticed.
        EXPECT_EQ(read.bstrVal == nullptr, c.value.bstrVal == nullptr) << c.what;
        EXPECT_EQ(Text(read.bstrVal), Text(c.value.bstrVal)) << c.what;
    }
}

TEST(VariantStream, LoneSurrogatesBecomeTheReplacementCharacter)
{
    // On the stream: a high surrogate followed by a plain letter, and a low surrogate alone.
    CComPtr<IStream> stream =
        StreamOf({0x08, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0xD8, 0x41, 0x00, 0x00, 0xDC, 0x00, 0x00});
    // D800 is followed by 0041, which cannot complete a pair, so only the surrogate is replaced
    // and the letter survives.
    CComVariant read;
    ASSERT_OK(ReadVariantFromStream(stream, &read));
    EXPECT_EQ(Text(read.bstrVal), L"\uFFFDA\uFFFD");

    // In memory: a surrogate value or a number beyond Unicode cannot be written as such.
    const std::wstring invalidText{wchar_t(0xD800), L'B', wchar_t(0x110000)};
    // The value 0x110000 needs a wchar_t wider than 16 bits. Both bad elements shrink to a single
    // FFFD unit, so three units and the terminator give a count of 8.
    CComVariant invalid{std::wstring_view(invalidText)};
    EXPECT_EQ(Written(invalid),
              (Bytes{0x08, 0x00, 0x08, 0x00, 0x00, 0x00, 0xFD, 0xFF, 0x42, 0x00, 0xFD, 0xFF, 0x00, 0x00}));
}

TEST(VariantStream, ReadsBackAStringLongerThanOneMebibyte)
{
    // 600,000 characters make a record of 1,200,002 bytes: written before, but never read back.
    const std::wstring offlineData(600000, L'x');
    CComPtr<IStream> stream = StreamOf({});
    // Neither call passes a limit, so the default one has to admit a record above 1,048,576 bytes
    // in both directions.
    ASSERT_OK(WriteVariantToStream(stream, CComVariant(std::wstring_view(offlineData))));
    Rewind(stream);
    CComVariant read;
    ASSERT_OK(ReadVariantFromStream(stream, &read));
    ASSERT_EQ(read.vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(read.bstrVal), offlineData.size());
    EXPECT_EQ(std::wstring(read.bstrVal, SysStringLen(read.bstrVal)), offlineData);
}

TEST(VariantStream, OneLimitHoldsForWritingAndReading)
{
    // The limit applies to the counted text bytes, not to the type word or the count itself:
    // "abcd" takes 5 * 2 = 10 and just fits.
    constexpr ULONG kLimit = 10;  // four characters and the terminator
    CComPtr<IStream> stream = StreamOf({});
    ASSERT_OK(WriteVariantToStream(stream, CComVariant(L"abcd"), kLimit));
    EXPECT_HR(STG_E_MEDIUMFULL, WriteVariantToStream(stream, CComVariant(L"abcde"), kLimit));
    // Four characters again, but the last needs two UTF-16 units, so the record would be 12 bytes.
    // The limit must be checked against the encoded size, not the number of characters.
    EXPECT_HR(STG_E_MEDIUMFULL, WriteVariantToStream(stream, CComVariant(L"abc\U0001F600"), kLimit));
    EXPECT_EQ(Contents(stream).size(), 2u + 4u + 10u);  // the refused texts wrote nothing
    Rewind(stream);
    CComVariant read;
    ASSERT_OK(ReadVariantFromStream(stream, &read, kLimit));
    EXPECT_EQ(Text(read.bstrVal), L"abcd");

    CComPtr<IStream> longer = StreamOf({});
    ASSERT_OK(WriteVariantToStream(longer, CComVariant(L"abcde")));
    Rewind(longer);
    // Being over the limit counts as a failed read: the variable that held "abcd" is emptied and
    // the position stays at 0. That lets the next call read the same record under the default
    // limit without a rewind.
    EXPECT_HR(E_FAIL, ReadVariantFromStream(longer, &read, kLimit));
    EXPECT_EQ(read.vt, VT_EMPTY);
    EXPECT_EQ(Position(longer), 0u);
    ASSERT_OK(ReadVariantFromStream(longer, &read));
    EXPECT_EQ(Text(read.bstrVal), L"abcde");
}

TEST(VariantStream, MalformedOrTruncatedInputFailsAndRestoresThePosition)
{
    // Every input follows a valid VT_I2 variant (4 bytes), so that the failing one starts at 4.
    struct Case {
        const char* what;
        Bytes tail;
        HRESULT expected;
    };
    // Counts of 1 and 3 cannot describe whole UTF-16 units. "Short string" promises 10 bytes and
    // supplies 4. Type 0x0E, VT_DECIMAL, is stored as text, so it can run short in the same way. A
    // cut-off class id reports a different error from the other cases, hence the code per case.
    const Case cases[] = {
        {"nothing left", {}, E_FAIL},
        {"half a type word", {0x03}, E_FAIL},
        {"short fixed payload", {0x03, 0x00, 0x01, 0x02}, E_FAIL},
        {"short count", {0x08, 0x00, 0x02, 0x00}, E_FAIL},
        {"count of one", {0x08, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00}, E_FAIL},
        {"odd count", {0x08, 0x00, 0x03, 0x00, 0x00, 0x00, 0x41, 0x00, 0x00}, E_FAIL},
        {"short string", {0x08, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x41, 0x00, 0x42, 0x00}, E_FAIL},
        {"short text of a converted type", {0x0E, 0x00, 0x06, 0x00, 0x00, 0x00, 0x31, 0x00}, E_FAIL},
        {"short class id", {0x0D, 0x00, 0x01, 0x02, 0x03}, STG_E_READFAULT},
    };
    for (const Case& c : cases) {
        Bytes bytes{0x02, 0x00, 0x07, 0x00};
        for (BYTE b : c.tail) bytes.push_back(b);
        CComPtr<IStream> stream = StreamOf(bytes);
        // The second variable starts with a string, so a failing read has to replace an existing
        // value and not merely leave a fresh variant empty.
        CComVariant first, second(L"previous");
        ASSERT_OK(ReadVariantFromStream(stream, &first)) << c.what;
        EXPECT_HR(c.expected, ReadVariantFromStream(stream, &second)) << c.what;
        EXPECT_EQ(second.vt, VT_EMPTY) << c.what;
        // Restoring means going back to the start of the failing value, here 4, and not to the
        // start of the stream.
        EXPECT_EQ(Position(stream), 4u) << c.what;
    }
}

TEST(VariantStream, ReferenceIsWrittenAsTheTextOfItsValueUnderItsOwnType)
{
    LONG five = 5;
    VARIANT reference;
    VariantInit(&reference);
    reference.vt = VT_BYREF | VT_I4;
    reference.plVal = &five;
    CComVariant probe;
    // The expected text comes from VariantChangeType, so where that is not implemented the test is
    // skipped rather than failed.
    if (VariantChangeType(&probe, &reference, VARIANT_NOVALUEPROP, VT_BSTR) == E_NOTIMPL) {
        GTEST_SKIP() << "needs VariantChangeType";
    }
    // The type word keeps the reference flag, 0x4000 | 3 = 0x4003, while the content is the text
    // "5" with its terminator, 4 bytes.
    EXPECT_EQ(Written(reference), (Bytes{0x03, 0x40, 0x04, 0x00, 0x00, 0x00, 0x35, 0x00, 0x00, 0x00}));
}

TEST(VariantStream, TextThatDoesNotConvertToItsTypeLeavesTheValueEmpty)
{
    // A reference type cannot be made from text.
    CComPtr<IStream> stream = StreamOf({0x03, 0x40, 0x04, 0x00, 0x00, 0x00, 0x35, 0x00, 0x00, 0x00});
    // These are the bytes the previous test expects from writing a reference, so such a value can
    // be written but not read back. The text itself is complete; it is the conversion that fails,
    // and the position must still return to 0.
    CComVariant read(3);
    EXPECT_TRUE(FAILED(ReadVariantFromStream(stream, &read)));
    EXPECT_EQ(read.vt, VT_EMPTY);
    EXPECT_EQ(Position(stream), 0u);
}

TEST(VariantStream, ValueWithoutTextFormWritesNothing)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 2);
    ASSERT_NE(psa, nullptr);
    VARIANT array;
    VariantInit(&array);
    array.vt = VT_ARRAY | VT_I4;
    array.parray = psa;
    CComPtr<IStream> stream = StreamOf({});
    // The failure must come before the type word goes out, otherwise a stray half record would be
    // left on the stream.
    EXPECT_TRUE(FAILED(WriteVariantToStream(stream, array)));
    EXPECT_TRUE(Contents(stream).empty());
    // A plain VARIANT has no destructor, so the array it took over has to be released by hand.
    VariantClear(&array);
}

// Keeps a creator in force for the whole of a test, so that reading can make an object from a
// stored class id.
class VariantStreamObjects : public ::testing::Test {
protected:
    ScopedTestObjectCreator creator;
};

TEST_F(VariantStreamObjects, ObjectsAreStoredWithTheirClassIdAndLoadedBack)
{
    struct Case {
        const char* what;
        CComPtr<INumber> number;
        VARTYPE vt;
    };
    const Case cases[] = {
        {"unknown", MakeNumber<PersistedNumber>(42), VT_UNKNOWN},
        {"dispatch", MakeNumber<PersistedNumber>(43), VT_DISPATCH},
        {"persist stream init", MakeNumber<InitOnlyNumber>(44), VT_UNKNOWN},
    };
    for (const Case& c : cases) {
        CComVariant value;
        if (c.vt == VT_DISPATCH) {
            CComPtr<IDispatch> dispatch;
            ASSERT_OK(c.number->QueryInterface(&dispatch));
            value = CComVariant(dispatch.p);
        } else {
            value = CComVariant(static_cast<IUnknown*>(c.number.p));
        }
        CComPtr<IStream> stream = StreamOf({});
        ASSERT_OK(WriteVariantToStream(stream, value)) << c.what;
        // The short after the object shows that loading consumes exactly the object's own bytes;
        // one too many or too few would spoil this value.
        ASSERT_OK(WriteVariantToStream(stream, CComVariant(short(9)))) << c.what;
        const Bytes bytes = Contents(stream);
        // Type word 2, class id 16, the number's state 4, then the trailing short with its type
        // word 4: 26 in all. The state therefore starts at offset 18, and its first byte equals
        // the number because the values used fit in one byte.
        ASSERT_EQ(bytes.size(), 2u + 16u + 4u + 4u) << c.what;
        EXPECT_EQ(bytes[0], c.vt) << c.what;
        EXPECT_EQ(bytes[18], c.number->Value()) << c.what;

        Rewind(stream);
        CComVariant read, next;
        ASSERT_OK(ReadVariantFromStream(stream, &read)) << c.what;
        ASSERT_OK(ReadVariantFromStream(stream, &next)) << c.what;
        ASSERT_EQ(read.vt, c.vt) << c.what;
        ASSERT_NE(read.punkVal, nullptr) << c.what;
        // Reading has to build a new object, not hand back the pointer that was written.
        EXPECT_NE(read.punkVal, value.punkVal) << c.what;
        CComPtr<INumber> loaded;
        ASSERT_OK(read.punkVal->QueryInterface(&loaded)) << c.what;
        EXPECT_EQ(loaded->Value(), c.number->Value()) << c.what;
        EXPECT_EQ(next.iVal, 9) << c.what;
    }
}

TEST_F(VariantStreamObjects, NullObjectIsSixteenZeroBytesAndReadsAsNull)
{
    const CComVariant null(static_cast<IUnknown*>(nullptr));
    // A null pointer is stored as its type word and a class id of sixteen zeros, with no state
    // after it, hence 18 bytes.
    Bytes expected{0x0D, 0x00};
    expected.resize(18, 0);
    EXPECT_EQ(Written(null), expected);
    CComPtr<IStream> stream = StreamOf(expected);
    CComVariant read;
    ASSERT_OK(ReadVariantFromStream(stream, &read));
    EXPECT_EQ(read.vt, VT_UNKNOWN);
    EXPECT_EQ(read.punkVal, nullptr);
}

TEST_F(VariantStreamObjects, ObjectThatCannotSaveItselfWritesNothing)
{
    CComPtr<IStream> stream = StreamOf({});
    // Whether the object can be saved has to be settled before anything is written, so the refusal
    // leaves the stream empty.
    EXPECT_HR(E_NOINTERFACE, WriteVariantToStream(stream, CComVariant(MakeNumber<PlainNumber>(1).p)));
    EXPECT_TRUE(Contents(stream).empty());
}

TEST_F(VariantStreamObjects, UnregisteredClassIsNotReadAsANullObject)
{
    // Read as null, the object's own bytes would be taken for the next value.
    CComPtr<IStream> stream = StreamOf({});
    ASSERT_OK(WriteVariantToStream(stream, CComVariant(static_cast<IUnknown*>(MakeNumber<PersistedNumber>(5).p))));
    {
        // Takes over from the fixture's creator until the block ends. The object is written
        // beforehand, so only the read meets a class that cannot be created.
        const ScopedTestObjectCreator unknownClasses(CreateNoObject);
        Rewind(stream);
        CComVariant read;
        EXPECT_HR(REGDB_E_CLASSNOTREG, ReadVariantFromStream(stream, &read));
        EXPECT_EQ(read.vt, VT_EMPTY);
        EXPECT_EQ(Position(stream), 0u);
    }
}

// Standalone records have no type word: just the count and the text. A null string is written as a
// record too and comes back as null.
TEST(VariantStream, StandaloneStringRecordsRoundTripAndRestoreOnFailure)
{
    CComPtr<IStream> stream = StreamOf({});
    CComBSTR text(L"record");
    ASSERT_OK(WriteBstrToStream(stream, text));
    ASSERT_OK(WriteBstrToStream(stream, nullptr));
    Rewind(stream);
    BSTR read = nullptr;
    ASSERT_OK(ReadBstrFromStream(stream, &read));
    EXPECT_EQ(Text(read), L"record");
    // The caller owns the string it receives. The variable still holds the freed pointer at the
    // next call, so the function must overwrite it without using or freeing it.
    SysFreeString(read);
    ASSERT_OK(ReadBstrFromStream(stream, &read));
    EXPECT_EQ(read, nullptr);

    CComPtr<IStream> truncated = StreamOf({0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x41, 0x00});
    LARGE_INTEGER two{};
    // The record starts after two leading bytes, so going back to its start can be told apart from
    // going back to 0. Its count promises 10 bytes and only 2 follow.
    two.QuadPart = 2;
    ASSERT_OK(truncated->Seek(two, STREAM_SEEK_SET, nullptr));
    EXPECT_HR(E_FAIL, ReadBstrFromStream(truncated, &read));
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(Position(truncated), 2u);
}

TEST(VariantStream, RejectsNullArguments)
{
    CComPtr<IStream> stream = StreamOf({});
    CComVariant value;
    BSTR text = nullptr;
    EXPECT_HR(E_INVALIDARG, WriteVariantToStream(nullptr, value));
    EXPECT_HR(E_INVALIDARG, ReadVariantFromStream(nullptr, &value));
    EXPECT_HR(E_POINTER, ReadVariantFromStream(stream, nullptr));
    // Only the null stream is at fault here, since a null string is a valid value to write. A null
    // stream gives E_INVALIDARG, a null output pointer E_POINTER.
    EXPECT_HR(E_INVALIDARG, WriteBstrToStream(nullptr, nullptr));
    EXPECT_HR(E_POINTER, ReadBstrFromStream(stream, nullptr));
    EXPECT_HR(E_INVALIDARG, ReadBstrFromStream(nullptr, &text));
}

}  // namespace
