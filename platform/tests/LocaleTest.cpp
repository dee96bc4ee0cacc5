/*
 * Exercises the locale calls against their English defaults: sizes and error codes, overrides made
 * with SetLocaleInfo, the narrow variant, and reads that race with a writer. An override lives in
 * state shared by the whole process, so what one test sets would be seen by the next one. The
 * fixture therefore resets that state on both sides of each test. Most checks go through Read,
 * which folds a failed call into a marker string; tests of sizes and errors call the functions
 * directly.
 */
#include "platform/automation/Locale.h"

#include "testsupport/HResultChecks.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class LocaleInfo : public ::testing::Test {
protected:
    void SetUp() override { ResetLocaleInfoForTesting(); }
    void TearDown() override { ResetLocaleInfoForTesting(); }

    // A failed call gives "<failed>" rather than an empty string, because an empty value can be a
    // legitimate answer. The count includes the terminator, so even an empty value returns 1 and
    // passes the test for n > 0.
    static std::wstring Read(LCID lcid, LCTYPE type)
    {
        wchar_t buffer[64] = L"";
        const int n = GetLocaleInfo(lcid, type, buffer, 64);
        return n > 0 ? std::wstring(buffer) : L"<failed>";
    }
};

TEST_F(LocaleInfo, AnswersTheEnglishDefaults)
{
    EXPECT_EQ(Read(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), L".");
    EXPECT_EQ(Read(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND), L",");
    EXPECT_EQ(Read(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL), L".");
    EXPECT_EQ(Read(LOCALE_INVARIANT, LOCALE_STHOUSAND), L",");
    EXPECT_EQ(Read(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE), L"M/d/yyyy");
    // The primary language 0x09 and the sublanguage 0x01 shifted left by 10 give 0x0409; the
    // default sort order adds nothing in the high word.
    EXPECT_EQ(GetUserDefaultLCID(), MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT));
    EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
    EXPECT_EQ(LOCALE_USER_DEFAULT, 0x0400u);
    EXPECT_EQ(LOCALE_SYSTEM_DEFAULT, 0x0800u);
}

TEST_F(LocaleInfo, ReportsSizesAndShortBuffers)
{
    // Size 0 asks for the length needed: eight characters of "M/d/yyyy" and the terminator.
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, nullptr, 0), 9);
    wchar_t small[4] = L"xyz";
    // Cleared first, so the error read below can only come from the short-buffer call.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, small, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    wchar_t exact[9];
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, exact, 9), 9);
    EXPECT_STREQ(exact, L"M/d/yyyy");

    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, 0x4242, exact, 9), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // A null buffer goes only with size 0; with any other size the call is refused.
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 5), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, exact, -1), 0);
}

TEST_F(LocaleInfo, UserOverrideReachesOnlyTheUsersLocale)
{
    ASSERT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
    EXPECT_EQ(Read(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), L",");
    // The concrete identifier 0x0409 and the neutral one both name the user's locale, so they see
    // the override as well.
    EXPECT_EQ(Read(GetUserDefaultLCID(), LOCALE_SDECIMAL), L",");
    EXPECT_EQ(Read(LOCALE_NEUTRAL, LOCALE_SDECIMAL), L",");
    // The flag skips the override for this one read and leaves it in place.
    EXPECT_EQ(Read(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE), L".");
    EXPECT_EQ(Read(LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL), L".");
    EXPECT_EQ(Read(LOCALE_INVARIANT, LOCALE_SDECIMAL), L".");
    // Overrides are kept per type: the thousands separator still has its default, which now equals
    // the decimal separator.
    EXPECT_EQ(Read(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND), L",");

    ResetLocaleInfoForTesting();
    EXPECT_EQ(Read(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), L".");
}

TEST_F(LocaleInfo, RefusesUnfitOverridesAndKeepsThePreviousValue)
{
    // The value differs from the default ".", so the read after the loop can tell an override that
    // was kept from one that was dropped.
    ASSERT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
    // Each row is wrong in one respect: the text (empty, a digit, too long, null), a locale that
    // takes no override, or a type that cannot be set.
    struct Refused {
        LCID lcid;
        LCTYPE type;
        const wchar_t* value;
    } refused[] = {
        {LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L""},
        {LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L"1"},
        {LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L"...."},
        {LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr},
        {LOCALE_SYSTEM_DEFAULT, LOCALE_SDECIMAL, L"."},
        {LOCALE_INVARIANT, LOCALE_SDECIMAL, L"."},
        {LOCALE_USER_DEFAULT, LOCALE_SNAME, L"de-DE"},
        {LOCALE_USER_DEFAULT, LOCALE_SDECIMAL | LOCALE_NOUSEROVERRIDE, L"."},
        {LOCALE_USER_DEFAULT, 0x4242, L"."},
    };
    for (const auto& r : refused) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(SetLocaleInfo(r.lcid, r.type, r.value)) << r.type;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(Read(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL), L",");
    // Empty text is refused for the decimal separator but accepted for the thousands separator,
    // where it means no grouping mark.
    EXPECT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, L""));
    EXPECT_EQ(Read(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND), L"");
}

TEST_F(LocaleInfo, NarrowCallAnswersUtf8)
{
    ASSERT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L"\u066B"));  // Arabic decimal separator
    char buffer[1024];
    // U+066B takes two bytes in UTF-8, D9 AB, and the terminator makes 3. The count is in bytes,
    // not in characters.
    ASSERT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "\xD9\xAB");
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0), 3);
    // Room for both bytes of the character but not for the terminator, so the call fails.
    char two[2];
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, two, 2), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST_F(LocaleInfo, ReadersSeeWholeValuesWhileAnotherThreadChangesThem)
{
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            // The two values differ in length and content, so a read that mixed them, such as
            // ",:", would match neither.
            SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, i % 2 ? L"," : L"::");
        }
        stop = true;
    });
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                wchar_t buffer[8];
                GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, 8);
                const std::wstring value = buffer;
                // The default "." counts as whole too, since a reader may run before the first
                // override is set.
                if (value != L"," && value != L"::" && value != L".") ++torn;
            }
        });
    }
    // The writer sets stop as its last act, so the readers' loops end only after it has made all
    // its changes.
    writer.join();
    for (auto& t : readers) t.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
