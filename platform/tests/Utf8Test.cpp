// The platform's one UTF-8 codec, and the parts of the platform that hand text to the system
// through it (named mutexes, environment variables).

#include "platform/text/Utf8.h"
#include "platform/threading/Threading.h"
#include "testsupport/HResultChecks.h"

#include <cstdlib>
#include <string>

namespace {

using wren::utf8::FromWide;
using wren::utf8::ToWide;

TEST(Utf8, ConvertsBothWaysIncludingCharactersBeyondTheBasicPlane)
{
    const std::wstring wide = L"Gr\u00FC\u00DFe \u20AC\U0001D11E";
    const std::string utf8 =
        "Gr\xC3\xBC\xC3\x9F"
        "e \xE2\x82\xAC\xF0\x9D\x84\x9E";
    EXPECT_EQ(FromWide(wide), utf8);
    EXPECT_EQ(ToWide(utf8), wide);
    EXPECT_EQ(ToWide(FromWide(L"a\u00E9\u20AC\U0001D11E\U0010FFFF")), L"a\u00E9\u20AC\U0001D11E\U0010FFFF");
}

// Characters beyond U+FFFF take four bytes, whether the wide text holds the code point or the
// UTF-16 surrogate pair of it; a surrogate without its partner is no character.
TEST(Utf8, CharactersBeyondTheBasicPlaneTakeFourBytesAndLoneSurrogatesOneReplacement)
{
    const struct {
        std::wstring wide;
        std::string utf8;
    } cases[] = {
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "\xF0\x9F\x98\x80"},  // the pair is joined
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {std::wstring{wchar_t(0xD83D)}, "\xEF\xBF\xBD"},                               // lone high surrogate
        {std::wstring{wchar_t(0xDE00)}, "\xEF\xBF\xBD"},                               // lone low surrogate
        {std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // reversed pair
        {std::wstring{wchar_t(0xD83D), L'x'}, "\xEF\xBF\xBDx"},
        {std::wstring{wchar_t(0x110000)}, "\xEF\xBF\xBD"},  // beyond Unicode
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromWide(c.wide), c.utf8) << testing::PrintToString(c.utf8);
    }
}

TEST(Utf8, MalformedInputBecomesReplacementCharacters)
{
    const struct {
        std::string in;
        std::wstring out;
    } cases[] = {
        {"a\xFF"
         "b",
         L"a\uFFFDb"},
        {"\xC3", L"\uFFFD"},              // cut short
        {"\xC3(", L"\uFFFD("},            // bad continuation
        {"\xC0\xAF", L"\uFFFD\uFFFD"},    // overlong: bad lead byte, stray continuation
        {"\xED\xA0\x80", L"\uFFFD"},      // encoded high surrogate
        {"\xED\xB8\x80x", L"\uFFFDx"},    // encoded low surrogate
        {"\xF0\x9F\x98", L"\uFFFD"},      // four-byte form cut short
        {"\xF4\x90\x80\x80", L"\uFFFD"},  // beyond U+10FFFF
        {std::string("x\0y", 3), std::wstring(L"x\0y", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToWide(c.in), c.out) << testing::PrintToString(c.in);
    }
}

// A name spelled with a character beyond U+FFFF names one mutex, whichever spelling of it is given.
TEST(Utf8, NamedMutexNameBeyondTheBasicPlaneIsOneNameInEverySpelling)
{
    const std::wstring name = L"Local\\WrenUtf8Test\U0001F600";
    const std::wstring pairSpelling = std::wstring(L"Local\\WrenUtf8Test") + wchar_t(0xD83D) + wchar_t(0xDE00);
    HANDLE first = CreateMutexW(nullptr, FALSE, name.c_str());
    ASSERT_NE(first, nullptr);
    HANDLE second = CreateMutexW(nullptr, FALSE, pairSpelling.c_str());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(second);
    CloseHandle(first);
}

TEST(Utf8, EnvironmentValueBeyondTheBasicPlaneReachesTheSystemAsFourBytes)
{
    ASSERT_TRUE(SetEnvironmentVariableW(L"WREN_UTF8_TEST", L"x\U0001F600"));
    const char* value = std::getenv("WREN_UTF8_TEST");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::string(value), "x\xF0\x9F\x98\x80");
    wchar_t back[8] = {};
    EXPECT_EQ(GetEnvironmentVariableW(L"WREN_UTF8_TEST", back, 8), 2u);
    EXPECT_EQ(std::wstring(back), L"x\U0001F600");
    SetEnvironmentVariableW(L"WREN_UTF8_TEST", nullptr);
}

}  // namespace
