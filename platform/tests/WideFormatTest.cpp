/*
 * Checks FormatWide by comparing its text with literal expected strings, for formats whose
 * arguments fit and for formats whose arguments don't. The fixture installs an error handler that
 * appends each report to a vector, so a test can check both the returned text and the number of
 * reports. In the two table tests the formatting runs while the table is built, so the reports are
 * already in the vector when the loop starts comparing.
 */
#include "platform/automation/WideFormat.h"

#include "platform/automation/ComBstr.h"
#include "testsupport/HResultChecks.h"

#include <limits>
#include <string>
#include <vector>

namespace {

// Collects the format error reports of one test.
class FormatWideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this, so it must not outlive the fixture object. TearDown takes it
        // out again before the object is destroyed.
        m_previous = SetFormatErrorHandler([this](const std::wstring& report) { reports.push_back(report); });
    }
    void TearDown() override { SetFormatErrorHandler(m_previous); }

    std::vector<std::wstring> reports;

private:
    FormatErrorHandler m_previous;
};

// Comparing the two members compares characters, not addresses, because std::wstring has an
// operator== for a wchar_t pointer.
struct Formatted {
    std::wstring actual;
    const wchar_t* expected;
};

TEST_F(FormatWideTest, FormatsMatchingArgumentsLikeTheWindowsLibrary)
{
    enum Colour { Red = 2 };
    const std::wstring wide = L"wide";
    const std::string narrow = "n\xC3\xA4rrow";  // UTF-8
    BSTR bstr = SysAllocString(L"bstr");
    // Narrowing keeps the low bits: 70000 - 65536 = 4464 for %hd, 300 - 256 = 44 for %hhu. A
    // negative width from * means left alignment, so -4 gives "1" and three spaces. Exact ties go
    // to the even digit, 0.25 to 0.2 and 2.5 to +2, while 2.345 is stored slightly above the tie
    // and gives 2.35.
    const Formatted cases[] = {
        {FormatWide(L"plain text"), L"plain text"},
        {FormatWide(L"%d|%i|%u", 42, -7, 7u), L"42|-7|7"},
        {FormatWide(L"%5d|%-5d|%05d|%+d|% d", 42, 42, 42, 42, 42), L"   42|42   |00042|+42| 42"},
        {FormatWide(L"%x|%X|%#x|%o|%#o", 255, 255, 255, 8, 8), L"ff|FF|0xff|10|010"},
        {FormatWide(L"%x", -1), L"ffffffff"},
        {FormatWide(L"%d", 0x100000001LL), L"1"},   // an unadorned size is 32 bits
        {FormatWide(L"%ld", 0x100000001LL), L"1"},  // so is l, as on Windows
        {FormatWide(L"%lld|%I64d|%I64u", 0x100000001LL, -5LL, 18446744073709551615ULL),
         L"4294967297|-5|18446744073709551615"},
        {FormatWide(L"%hd|%hhu", 70000, 300), L"4464|44"},
        {FormatWide(L"%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 3.14159), L"   1|2  |3.1"},
        {FormatWide(L"%*d", -4, 1), L"1   "},
        {FormatWide(L"%.3d", 7), L"007"},
        {FormatWide(L"%f|%.2f|%e|%E|%g|%G", 1.5, 2.345, 1500.0, 0.00015, 0.0001, 1e20),
         L"1.500000|2.35|1.500000e+03|1.500000E-04|0.0001|1E+20"},
        {FormatWide(L"%8.3f|%-8.1f|%+.0f", 3.14159, 2.0, 2.5), L"   3.142|2.0     |+2"},
        {FormatWide(L"%.1f", 0.25f), L"0.2"},
        {FormatWide(L"%g|%f", std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()),
         L"inf|-inf"},
        {FormatWide(L"%s|%ls|%ws", L"a", wide, std::wstring_view(L"view")), L"a|wide|view"},
        {FormatWide(L"%S|%hs", narrow, "plain"), L"n\u00E4rrow|plain"},
        {FormatWide(L"%s", bstr), L"bstr"},
        {FormatWide(L"%s", CComBSTR(L"ccombstr")), L"ccombstr"},
        {FormatWide(L"[%6s][%-6s][%.2s][%06s]", L"ab", L"ab", L"abcdef", L"ab"), L"[    ab][ab    ][ab][0000ab]"},
        {FormatWide(L"%s|%S", static_cast<const wchar_t*>(nullptr), static_cast<const char*>(nullptr)),
         L"(null)|(null)"},
        {FormatWide(L"%s", nullptr), L"(null)"},
        {FormatWide(L"%c%c%C%hc|%3c", L'x', 0x20AC, 'y', 'z', L'w'), L"x\u20ACyz|  w"},
        {FormatWide(L"%d%%", 50), L"50%"},
        {FormatWide(L"%d", Red), L"2"},
        {FormatWide(L"%d %s", 1, L"two", L"extra", 4), L"1 two"},  // extra arguments are ignored
        {FormatWide(std::wstring(L"%s-%d"), L"w", 3), L"w-3"},
        {FormatWide(L"%p", reinterpret_cast<void*>(0x1234)), L"0000000000001234"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
    }
    // Null strings and surplus arguments count as matching too, so none of these rows may leave a
    // report.
    EXPECT_TRUE(reports.empty()) << testing::PrintToString(reports);
    SysFreeString(bstr);
}

TEST_F(FormatWideTest, MismatchedDirectiveIsReportedAndShownLiterally)
{
    struct Mismatch {
        std::wstring actual;
        const wchar_t* expected;
        std::size_t reports;
    };
    // A directive that fails stays in the text as written, and formatting goes on after it. An
    // unknown directive uses up no argument: in "%y%d" the 1 is still there for %d, which gives
    // "%y1". Excessive widths fail the same way whether written in the format (99999) or passed
    // through * (100000).
    const Mismatch cases[] = {
        {FormatWide(L"Value %d units", L"text"), L"Value %d units", 1},
        {FormatWide(L"Value %s", 42), L"Value %s", 1},
        {FormatWide(L"Value %S", L"wide for narrow"), L"Value %S", 1},
        {FormatWide(L"Value %s", "narrow for wide"), L"Value %s", 1},
        {FormatWide(L"%f", 3), L"%f", 1},
        {FormatWide(L"%d", 2.5), L"%d", 1},
        {FormatWide(L"%c", L"text"), L"%c", 1},
        {FormatWide(L"%p", 5), L"%p", 1},
        {FormatWide(L"%d and %d", 1), L"1 and %d", 1},
        {FormatWide(L"%s %d %s", 1, 2, L"three"), L"%s 2 three", 1},  // the bad argument is still used up
        {FormatWide(L"%*d", L"w", 5), L"%*d", 1},
        {FormatWide(L"%*d"), L"%*d", 1},
        {FormatWide(L"%y%d", 1), L"%y1", 1},
        {FormatWide(L"100%"), L"100%", 1},
        {FormatWide(L"%-5", 1), L"%-5", 1},
        {FormatWide(L"%n", 1), L"%n", 1},
        {FormatWide(L"%99999d", 1), L"%99999d", 1},
        {FormatWide(L"%.99999f", 1.0), L"%.99999f", 1},
        {FormatWide(L"%*d", 100000, 1), L"%*d", 1},
        {FormatWide(L"%s %s", 1, 2), L"%s %s", 2},
    };
    // The handler can't tell rows apart once the table is built, so the sum is compared: nineteen
    // rows with one report and one row with two make 21.
    std::size_t expectedReports = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected);
        expectedReports += c.reports;
    }
    EXPECT_EQ(reports.size(), expectedReports);
}

TEST_F(FormatWideTest, ReportNamesTheDirectiveTheArgumentAndTheFormat)
{
    FormatWide(L"Temperature %d", L"hot");
    // Fatal on purpose, since reports[0] below needs an element.
    ASSERT_EQ(reports.size(), 1u);
    const std::wstring& report = reports[0];
    EXPECT_NE(report.find(L"\"%d\""), std::wstring::npos) << report;
    EXPECT_NE(report.find(L"argument 1"), std::wstring::npos) << report;
    EXPECT_NE(report.find(L"wide text"), std::wstring::npos) << report;
    EXPECT_NE(report.find(L"Temperature %d"), std::wstring::npos) << report;
}

TEST_F(FormatWideTest, NullFormatGivesEmptyTextAndAReport)
{
    EXPECT_EQ(FormatWide(static_cast<const wchar_t*>(nullptr), 1), L"");
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(FormatWideTest, HandlerCanBeReplacedAndRestored)
{
    std::vector<std::wstring> mine;
    // The new handler refers to the local vector, so the fixture's handler, returned here as the
    // previous one, has to be back before this test ends.
    FormatErrorHandler outer = SetFormatErrorHandler([&](const std::wstring& r) { mine.push_back(r); });
    FormatWide(L"%d", L"x");
    EXPECT_EQ(mine.size(), 1u);
    EXPECT_TRUE(reports.empty());
    SetFormatErrorHandler(outer);
    FormatWide(L"%d", L"x");
    EXPECT_EQ(mine.size(), 1u);
    EXPECT_EQ(reports.size(), 1u);
}

}  // namespace
