/*
 * Checks the helpers for files, SAFEARRAYs, strings, data type names, GUIDs and invoke ids, mostly
 * with tables of inputs and expected results. File tests work in a temporary folder and go around
 * the helpers with raw byte access, so that writing and reading are each judged on their own.
 * Array tests keep their arrays in a holder that destroys them even when an assertion ends the
 * test early. Many expectations fix narrow behaviour at the edges, such as empty, null, cut short
 * or wrongly typed input, which callers may see as a change if it moves.
 */
#include "DtmLib/util/util.h"

#include "testsupport/LogCapture.h"
#include "testsupport/TempFolder.h"

#include "platform/automation/ComBstr.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using wren::test::TempFolder;

namespace {

// Binary mode keeps line ends and zero bytes as they are on disk. The braces still pick the
// vector's range constructor, because stream iterators do not convert to bytes. A file that cannot
// be opened gives an empty vector.
std::vector<unsigned char> FileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next call reads it. Inserting a std::string writes its full length, zero bytes included.
void WriteBytes(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Owns a SAFEARRAY for the length of a test.
struct ArrayHolder {
    ~ArrayHolder()
    {
        if (array) SafeArrayDestroy(array);
    }
    // Open to the tests so that its address can serve as an output argument. Fill it once per
    // holder: a second array would replace the first without destroying it.
    SAFEARRAY* array = nullptr;
};

// Builds an array with lower bound 0 that the caller has to destroy. An empty list gives an array
// without elements, whose upper bound is -1.
SAFEARRAY* StringVector(std::initializer_list<const wchar_t*> texts)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
    LONG index = 0;
    for (const wchar_t* text : texts) {
        CComBSTR value(text);
        // The array stores its own copy of the string, so the local one may be freed at the end of
        // each pass.
        EXPECT_OK(SafeArrayPutElement(array, &index, value.m_str));
        ++index;
    }
    return array;
}

}  // namespace

// As many bytes are written as the text has characters, taken from its UTF-16 form with the low
// byte first. "TRUE" has 4 characters, so 54 00 52 00 reach the file, which is only "TR". Reading
// stops at the first zero byte and returns "T", so just the first letter survives the round trip.
TEST(UtilFiles, MarkerTextsWriteTheirLeadingUtf16BytesAndReadBackAsOneLetter)
{
    TempFolder folder;
    const struct {
        std::wstring text;
        std::vector<unsigned char> bytes;
        std::wstring readBack;
    } cases[] = {
        {L"TRUE", {0x54, 0x00, 0x52, 0x00}, L"T"},
        {L"FALSE", {0x46, 0x00, 0x41, 0x00, 0x4C}, L"F"},
        {L"", {}, L""},
    };
    for (const auto& c : cases) {
        const fs::path file = folder.Path() / "ProbelarkMainCompare.xml";
        ASSERT_TRUE(DtmLib::WriteStringToFile(file.wstring(), c.text));
        EXPECT_EQ(FileBytes(file), c.bytes);
        // The old content shows that a read replaces the text and does not append to it, even when
        // the file is empty.
        std::wstring text = L"previous";
        ASSERT_TRUE(DtmLib::ReadFileToString(file.wstring(), text));
        EXPECT_EQ(text, c.readBack);
    }
}

// The old content is 25 bytes long; any of it left behind the 4 new bytes would show in the file
// size.
TEST(UtilFiles, WriteTruncatesAnExistingFile)
{
    TempFolder folder;
    const fs::path file = folder.Path() / "f.txt";
    WriteBytes(file, "a much longer old content");
    ASSERT_TRUE(DtmLib::WriteStringToFile(file.wstring(), L"TRUE"));
    EXPECT_EQ(fs::file_size(file), 4u);
}

TEST(UtilFiles, WriteIntoMissingFolderFails)
{
    EXPECT_FALSE(DtmLib::WriteStringToFile(L"/nonexistent/folder/f.txt", L"TRUE"));
}

// A failed read leaves the caller's text alone, so a default put there beforehand stays valid. The
// error names the requested path.
TEST(UtilFiles, ReadOfMissingFileLogsAndLeavesTextUnchanged)
{
    wren::test::LogCapture capture;
    std::wstring text = L"unchanged";
    EXPECT_FALSE(DtmLib::ReadFileToString(L"/nonexistent/DtmConfiguration.xml", text));
    EXPECT_EQ(text, L"unchanged");
    EXPECT_EQ(
        capture.Messages(log4cxx::Level::getError()),
        std::vector<std::string>{"DtmLib::ReadFileToString : Requested file is missing to read, from the physical "
                                 "path = /nonexistent/DtmConfiguration.xml"});
}

// A path that exists but is a folder counts as a failed read too, not as an empty file.
TEST(UtilFiles, ReadOfFolderFails)
{
    TempFolder folder;
    std::wstring text = L"unchanged";
    EXPECT_FALSE(DtmLib::ReadFileToString(folder.WidePath(), text));
    EXPECT_EQ(text, L"unchanged");
}

// Malformed input does not make the read fail: the bad byte or cut sequence becomes U+FFFD and the
// rest is kept. Line ends pass through unchanged.
TEST(UtilFiles, ReadConvertsUtf8AndMarksMalformedBytes)
{
    TempFolder folder;
    const struct {
        // Some literals are split after a hex escape, since the escape would otherwise swallow a
        // following "e" or "b" as a further hex digit. The entry with a zero byte needs its length
        // given, or the string would end at "ab".
        std::string bytes;
        std::wstring text;
    } cases[] = {
        {"<a>Gr\xC3\xBC\xC3\x9F"
         "e</a>\r\n",
         L"<a>Gr\u00FC\u00DFe</a>\r\n"},
        {"\xE2\x82\xAC 5", L"\u20AC 5"},
        {"a\xFF"
         "b",
         L"a\uFFFDb"},                      // not UTF-8
        {"x\xC3", L"x\uFFFD"},              // sequence cut short
        {std::string("ab\0cd", 5), L"ab"},  // stops at the first zero byte
    };
    for (const auto& c : cases) {
        const fs::path file = folder.Path() / "f.txt";
        WriteBytes(file, c.bytes);
        std::wstring text;
        ASSERT_TRUE(DtmLib::ReadFileToString(file.wstring(), text));
        EXPECT_EQ(text, c.text);
    }
}

TEST(UtilArrays, ByteVectorRoundTrip)
{
    const std::vector<unsigned char> bytes = {0x00, 0x01, 0xFE, 0xFF, 0x80};
    ArrayHolder holder;
    ASSERT_TRUE(DtmLib::VectorToSafeArray(bytes, &holder.array));
    VARTYPE type = VT_EMPTY;
    ASSERT_OK(SafeArrayGetVartype(holder.array, &type));
    EXPECT_EQ(type, VT_UI1);
    LONG lower = -1;
    ASSERT_OK(SafeArrayGetLBound(holder.array, 1, &lower));
    EXPECT_EQ(lower, 0);

    // Reading an array appends to the vector: the AA already there stays in front of the five
    // bytes. Callers who want only the array's content have to pass an empty vector.
    std::vector<unsigned char> back = {0xAA};
    ASSERT_TRUE(DtmLib::SafeArrayToVector(holder.array, back));
    EXPECT_EQ(back, (std::vector<unsigned char>{0xAA, 0x00, 0x01, 0xFE, 0xFF, 0x80}));

    std::vector<unsigned char> none;
    // A null array is reported as a failure, unlike an array without elements, which is read with
    // success.
    EXPECT_FALSE(DtmLib::SafeArrayToVector(nullptr, none));
    EXPECT_TRUE(none.empty());
}

// An empty vector still yields a real array, so the way back succeeds and adds nothing.
TEST(UtilArrays, EmptyByteVectorGivesEmptyArray)
{
    ArrayHolder holder;
    ASSERT_TRUE(DtmLib::VectorToSafeArray({}, &holder.array));
    std::vector<unsigned char> back;
    ASSERT_TRUE(DtmLib::SafeArrayToVector(holder.array, back));
    EXPECT_TRUE(back.empty());
}

TEST(UtilArrays, AppendBytesKeepsOrder)
{
    std::vector<unsigned char> target = {1, 2};
    DtmLib::AppendBytes(target, {3, 4});
    EXPECT_EQ(target, (std::vector<unsigned char>{1, 2, 3, 4}));
}

// The result is the array's upper bound, and the elements below it are copied in upper case. Three
// elements have bounds 0 to 2, so 2 is returned and the third is left out; one element gives 0,
// and an empty array gives -1. The lists with a trailing empty string lose nothing but that
// string.
TEST(UtilArrays, UpperStringVectorLeavesOutTheElementAtTheUpperBound)
{
    const struct {
        std::initializer_list<const wchar_t*> elements;
        int count;
        std::vector<std::wstring> strings;
    } cases[] = {
        {{L"hart", L"Profibus", L""}, 2, {L"HART", L"PROFIBUS"}},
        {{L"en-us", L""}, 1, {L"EN-US"}},
        {{L"only"}, 0, {}},
        {{}, -1, {}},
    };
    for (const auto& c : cases) {
        ArrayHolder holder;
        holder.array = StringVector(c.elements);
        std::vector<std::wstring> strings;
        EXPECT_EQ(DtmLib::SafeArrayToUpperStringVector(holder.array, strings), c.count);
        EXPECT_EQ(strings, c.strings);
    }
    std::vector<std::wstring> strings;
    EXPECT_EQ(DtmLib::SafeArrayToUpperStringVector(nullptr, strings), 0);
}

// Bytes in place of strings give 0 and no strings. The same 0 comes back for a null array and for
// a single element, so it does not tell these cases apart.
TEST(UtilArrays, UpperStringVectorRejectsArrayOfOtherType)
{
    ArrayHolder holder;
    ASSERT_TRUE(DtmLib::VectorToSafeArray({1, 2, 3}, &holder.array));
    std::vector<std::wstring> strings;
    EXPECT_EQ(DtmLib::SafeArrayToUpperStringVector(holder.array, strings), 0);
    EXPECT_TRUE(strings.empty());
}

// Empty strings keep their place and the order is not sorted, so positions in the list and in the
// array agree. A null output pointer is answered with E_POINTER.
TEST(UtilArrays, StringListToSafeArrayKeepsListOrder)
{
    ArrayHolder holder;
    ASSERT_OK(DtmLib::StringListToSafeArray({L"b", L"", L"a"}, &holder.array));
    LONG lower = -1, upper = -1;
    ASSERT_OK(SafeArrayGetLBound(holder.array, 1, &lower));
    ASSERT_OK(SafeArrayGetUBound(holder.array, 1, &upper));
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 2);
    const wchar_t* expected[] = {L"b", L"", L"a"};
    for (LONG i = 0; i <= upper; ++i) {
        // Each pass needs a fresh string: the call writes a new copy into it without freeing what
        // it held before.
        CComBSTR element;
        ASSERT_OK(SafeArrayGetElement(holder.array, &i, &element));
        EXPECT_EQ(element, expected[i]);
    }
    EXPECT_HR(E_POINTER, DtmLib::StringListToSafeArray({}, nullptr));
}

// The length 5 puts a zero in the middle of the source, yet the result ends before it. Attach
// takes over the returned string without copying it, so it is freed once.
TEST(UtilStrings, WStringToBstrStopsAtFirstZero)
{
    CComBSTR text;
    text.Attach(DtmLib::WStringToBSTR(std::wstring(L"ab\0cd", 5)));
    EXPECT_EQ(text.Length(), 2u);
    EXPECT_EQ(text, L"ab");
}

// Each UTF-16 unit is cut to its low byte, with no code page involved: U+0141 becomes 41, the
// letter "A", and U+20AC becomes AC. The conversion therefore loses information above U+00FF.
TEST(UtilStrings, RewriteNarrowStringKeepsLowBytes)
{
    EXPECT_EQ(DtmLib::RewriteNarrowString(L"Ab\u00E9\u0141\u20AC"), "Ab\xE9\x41\xAC");
    // A character beyond the basic plane is the surrogate pair D83D DE00.
    EXPECT_EQ(DtmLib::RewriteNarrowString(L"\U0001F600"), std::string("\x3D\x00", 2));
}

// Trimming removes tabs and line ends as well as spaces, but only at the ends. The search is
// case-sensitive and finds an empty text in any text.
TEST(UtilStrings, TrimContainsAndNumericCharacters)
{
    EXPECT_EQ(DtmLib::Trim(L" \t a b \r\n"), L"a b");
    EXPECT_EQ(DtmLib::Trim(L"   "), L"");
    EXPECT_EQ(DtmLib::Trim(L""), L"");
    EXPECT_TRUE(DtmLib::Contains(L"abc", L"bc"));
    EXPECT_TRUE(DtmLib::Contains(L"abc", L""));
    EXPECT_FALSE(DtmLib::Contains(L"abc", L"C"));
    for (const int c : {'0', '5', '9', '.', '-'}) {
        EXPECT_FALSE(DtmLib::IsNonNumericChar(c)) << c;
    }
    // "/" and ":" are the neighbours of "0" and "9" in the character table and guard both ends of
    // the digit range. 0x0660 is a digit of another script and does not count; nor do a plus sign,
    // an exponent or a comma.
    for (const int c : std::initializer_list<int>{'+', 'e', ',', ' ', 0, '/', ':', 0x0660}) {
        EXPECT_TRUE(DtmLib::IsNonNumericChar(c)) << c;
    }
}

// Names are matched with their exact case, and a name that is not known falls back to "int"
// without any sign of an error. So "DATE" gives "date" but "Date" gives "int", and "Float" gives
// "float" but "float" gives "int".
TEST(UtilDataTypes, FdtTypeForEachConfigurationTypeName)
{
    const struct {
        const wchar_t* type;
        const wchar_t* fdt;
    } cases[] = {
        {L"Bit", L"byte"},
        {L"Bool", L"byte"},
        {L"Byte", L"byte"},
        {L"UInt8", L"byte"},
        {L"Int16", L"int"},
        {L"UInt16", L"int"},
        {L"Int24", L"int"},
        {L"UInt24", L"int"},
        {L"Int32", L"int"},
        {L"UInt32", L"int"},
        {L"Float", L"float"},
        {L"String", L"ascii"},
        {L"Time_Value", L"time"},
        {L"Time", L"time"},
        {L"Duration", L"time"},
        {L"PackedAscii", L"packedAscii"},
        {L"DATE", L"date"},
        {L"BitString8", L"bitString"},
        {L"BitString16", L"bitString"},
        {L"BitString32", L"bitString"},
        {L"BitString64", L"bitString"},
        {L"Date_Time", L"date"},
        {L"float", L"int"},
        {L"", L"int"},
        {L"Double", L"int"},
        {L"Date", L"int"},
    };
    for (const auto& c : cases) {
        // A failure prints the length of the name, since the message stream is narrow and takes no
        // wide text.
        EXPECT_EQ(DtmLib::GetFdtDataType(c.type), c.fdt) << std::wstring(c.type).size();
    }
}

TEST(UtilGuids, TextFormIsUpperCaseWithoutBraces)
{
    // Given in lower case, so that the upper case of the result must come from the formatting.
    constexpr GUID guid = GuidFromLiteral("6b29fc40-ca47-1067-b31d-00dd010662da");
    const CString text = DtmLib::GuidToString(guid);
    EXPECT_EQ(text.Str(), L"6B29FC40-CA47-1067-B31D-00DD010662DA");
    EXPECT_EQ(DtmLib::GuidToWString(guid), L"6B29FC40-CA47-1067-B31D-00DD010662DA");
}

TEST(UtilGuids, NewGuidTextsAreWellFormedAndDiffer)
{
    const std::wstring first = DtmLib::CreateGuidString();
    const std::wstring second = DtmLib::CreateGuidString();
    const CString third = DtmLib::CreateGuidCString();
    EXPECT_NE(first, second);
    EXPECT_NE(third.Str(), first);
    EXPECT_NE(third.Str(), second);
    for (const std::wstring& text : {first, second, third.Str()}) {
        // 32 hex digits and 4 hyphens make 36 characters, which leaves no room for braces.
        ASSERT_EQ(text.size(), 36u);
        GUID parsed{};
        EXPECT_TRUE(GuidFromString(text, &parsed));
        EXPECT_EQ(text.find_first_of(L"abcdef{}"), std::wstring::npos);
    }
    const _bstr_t bstr = DtmLib::CreateGuidBstr();
    EXPECT_EQ(bstr.length(), 36u);
    EXPECT_NE(std::wstring(static_cast<const wchar_t*>(bstr)), first);
}

// Braces, even doubled, are ignored and the id is split at hyphens. It needs at least four groups;
// changing the first group to 8585858 or the third to 9998 makes it foreign. A null pointer is
// allowed and counts as not own.
TEST(UtilInvokeIds, RecognisesTheDtmOwnShape)
{
    const struct {
        const wchar_t* id;
        bool own;
    } cases[] = {
        {L"{85858585-1A2B-9999-8C9D-0123456789AB}", true},
        {L"85858585-1A2B-9999-8C9D-0123456789AB", true},
        {L"{{85858585-1A2B-9999-8C9D}}", true},
        {L"85858585--1A2B--9999-8C9D", true},  // empty tokens are skipped
        {L"85858585-0000-9999", false},        // three groups only
        {L"{6B29FC40-CA47-1067-B31D-00DD010662DA}", false},
        {L"85858585-1A2B-9998-8C9D-0123456789AB", false},
        {L"8585858-1A2B-9999-8C9D-0123456789AB", false},
        {L"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DtmLib::IsDtmOwnHostInvokeId(c.id), c.own) << (c.id ? std::wstring(c.id).size() : 0);
    }
}
