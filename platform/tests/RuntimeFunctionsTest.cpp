// The run-time functions of user controls (Format, Str, Val, the conversions, the clock) in the
// user's locale, and the Err object.

#include "platform/automation/ComVariant.h"
#include "platform/automation/VariantConvert.h"
#include "platform/threading/WallClock.h"
#include "platform/usercontrol/ErrObject.h"
#include "platform/usercontrol/RuntimeFunctions.h"
#include "testsupport/HResultChecks.h"

#include <string>
#include <thread>

namespace wren::test {
namespace {

// Cuts each wide character down to one char, so only ASCII comes through unchanged; it serves
// failure messages, not comparisons.
std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// The user's separators for one test, "." and "," swapped when comma is true.
class UserLocale {
public:
    explicit UserLocale(bool comma)
    {
        // Resets first, so settings left by an earlier test cannot leak in; with comma false the
        // default separators simply stay.
        ResetLocaleInfoForTesting();
        if (comma) {
            EXPECT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
            EXPECT_TRUE(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, L"."));
        }
    }
    // Goes back to the defaults, not to what was set before, so after a nested UserLocale an outer
    // one keeps its separators only if it was built with comma false.
    ~UserLocale() { ResetLocaleInfoForTesting(); }
};

DATE MakeDate(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    // The third field of SYSTEMTIME is the day of the week, which the conversion does not need;
    // the day of the month comes fourth.
    SYSTEMTIME t{year, month, 0, day, hour, minute, second, 0};
    DATE date = 0;
    SystemTimeToVariantTime(&t, &date);
    return date;
}

struct FormatCase {
    bool comma;
    CComVariant value;
    // Sections split by ";" serve positive, negative and zero values in that order. The negative
    // one supplies its own sign, so -2.0 under "0.0;(0.0)" gives "(2.0)" without a minus.
    const wchar_t* pattern;
    const wchar_t* expected;
};

TEST(RuntimeFunctions, FormatsNumbersAndDatesByPatternInTheUsersLocale)
{
    const CComVariant when(MakeDate(2026, 3, 7, 14, 5, 9), VT_DATE);
    // -0.001 under "0.00" rounds to zero and drops its sign. Text that reads as a number is
    // formatted as one, while "abc" comes back unchanged. In date patterns "mm" is the month, but
    // after the hours it means minutes: "hh:mm:ss" gives 14:05:09, not 14:03:09.
    const FormatCase cases[] = {
        // Numbers, "." locale.
        {false, CComVariant(1234.5), L"0.00", L"1234.50"},
        {false, CComVariant(1234.5), L"#,##0.0", L"1,234.5"},
        {false, CComVariant(0.5), L"#.##", L".5"},
        {false, CComVariant(0.5), L"0.0%", L"50.0%"},
        {false, CComVariant(-3.14159), L"0.00", L"-3.14"},
        {false, CComVariant(-0.001), L"0.00", L"0.00"},
        {false, CComVariant(-2.0), L"0.0;(0.0)", L"(2.0)"},
        {false, CComVariant(0.0), L"0.0;(0.0);\"zero\"", L"zero"},
        {false, CComVariant(12345.678), L"0.00E+00", L"1.23E+04"},
        {false, CComVariant(0.00012), L"0.0E-00", L"1.2E-04"},
        {false, CComVariant(5), L"00", L"05"},
        {false, CComVariant(7), L"\\#0 \"pcs\"", L"#7 pcs"},
        {false, CComVariant(L"12.5"), L"0.0", L"12.5"},
        {false, CComVariant(L"abc"), L"0.0", L"abc"},
        {false, CComVariant(2.5), L"General Number", L"2.5"},
        {false, CComVariant(1234567.891), L"Standard", L"1,234,567.89"},
        {false, CComVariant(0.125), L"Percent", L"12.50%"},
        {false, CComVariant(1), L"Yes/No", L"Yes"},
        {false, CComVariant(0), L"On/Off", L"Off"},
        {false, CComVariant(3.14159), L"", L"3.14159"},
        {false, CComVariant(), L"0.00", L""},
        // Numbers, "," locale: the pattern's "." and "," are the locale's separators.
        {true, CComVariant(1234.5), L"0.00", L"1234,50"},
        {true, CComVariant(1234.5), L"#,##0.0", L"1.234,5"},
        {true, CComVariant(L"12,5"), L"0.00", L"12,50"},
        {true, CComVariant(2.5), L"General Number", L"2,5"},
        {true, CComVariant(2.5), L"", L"2,5"},
        // Dates and times.
        {false, when, L"yyyy-mm-dd hh:nn:ss", L"2026-03-07 14:05:09"},
        {false, when, L"hh:mm:ss", L"14:05:09"},
        {false, when, L"dd.mm.yy", L"07.03.26"},
        {false, when, L"mmm d, yyyy", L"Mar 7, 2026"},
        {false, when, L"dddd, mmmm d", L"Saturday, March 7"},
        {false, when, L"h:nn AM/PM", L"2:05 PM"},
        {false, when, L"m/d/yyyy", L"3/7/2026"},
        {false, when, L"Short Date", L"3/7/2026"},
        {false, when, L"Long Time", L"2:05:09 PM"},
        {false, when, L"General Date", L"3/7/2026 2:05:09 PM"},
        {false, CComVariant(MakeDate(2026, 3, 7), VT_DATE), L"General Date", L"3/7/2026"},
        {false, CComVariant(L"3/7/2026 14:05"), L"yyyy-mm-dd hh:nn", L"2026-03-07 14:05"},
        {true, when, L"dd/mm/yyyy", L"07/03/2026"},
    };
    for (const FormatCase& c : cases) {
        UserLocale locale(c.comma);
        EXPECT_EQ(rt::Format(c.value, c.pattern), c.expected)
            << "pattern \"" << Narrow(c.pattern) << "\"" << (c.comma ? " in the \",\" locale" : "");
    }
}

TEST(RuntimeFunctions, StrUsesThePointAndALeadingBlankWhateverTheLocale)
{
    // The comma locale is set on purpose, as Str must still write ".". The blank stands where a
    // minus would, and the zero before the point is dropped: 0.5 gives " .5".
    UserLocale locale(true);
    EXPECT_EQ(rt::Str(5), L" 5");
    EXPECT_EQ(rt::Str(-2.5), L"-2.5");
    EXPECT_EQ(rt::Str(0.5), L" .5");
    EXPECT_EQ(rt::Str(1234.5), L" 1234.5");
}

TEST(RuntimeFunctions, ValReadsTheNumberAtTheStartOfAText)
{
    // Blanks are skipped, so " 1 2 3" is 123, and reading stops at the first character that does
    // not fit: "1.2.3" gives 1.2. &HFFFF is taken as a signed 16-bit value, hence -1. "D" marks an
    // exponent like "e", so "1D2" is 1 * 10^2 = 100.
    const struct {
        const wchar_t* text;
        double expected;
    } cases[] = {
        {L"12abc", 12},  {L" 1 2 3", 123}, {L"abc", 0}, {L"", 0},      {L"-3.5e2x", -350},
        {L"1.2.3", 1.2}, {L"  .5", 0.5},   {L"1,5", 1}, {L"&H1F", 31}, {L"&HFFFF", -1},
        {L"&O17", 15},   {L"+7 kg", 7},    {L"2e", 2},  {L"1D2", 100},
    };
    UserLocale locale(true);  // Val knows only the point
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(rt::Val(c.text), c.expected) << Narrow(c.text);
    }
}

TEST(RuntimeFunctions, ConversionsFollowTheAutomationRulesAndFailWithRuntimeNumbers)
{
    UserLocale dotted(false);
    SHORT i = 0;
    // Halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4.
    EXPECT_OK(rt::CInt(CComVariant(L"2.5"), &i));
    EXPECT_EQ(i, 2);
    EXPECT_OK(rt::CInt(CComVariant(3.5), &i));
    EXPECT_EQ(i, 4);
    // 40000 is past the SHORT limit of 32767. Catch turns the failed HRESULT into a run-time error
    // number and also fills Err, whose description is read after the next failure.
    EXPECT_EQ(Err().Catch(rt::CInt(CComVariant(L"40000"), &i)), kErrOverflow);
    EXPECT_EQ(Err().Catch(rt::CInt(CComVariant(L"abc"), &i)), kErrTypeMismatch);
    EXPECT_EQ(Err().Description(), L"Type mismatch");
    CComVariant null;
    null.vt = VT_NULL;
    std::wstring text;
    EXPECT_EQ(Err().Catch(rt::CStr(null, &text)), kErrInvalidUseOfNull);
    double d = 0;
    EXPECT_OK(rt::CDbl(CComVariant(L"1,5"), &d));  // "," groups thousands here
    EXPECT_EQ(d, 15);
    {
        // The same text now reads as 1.5. Leaving the block resets to the default separators,
        // which are the ones dotted stands for.
        UserLocale comma(true);
        EXPECT_OK(rt::CDbl(CComVariant(L"1,5"), &d));
        EXPECT_EQ(d, 1.5);
        EXPECT_OK(rt::CStr(CComVariant(1.5), &text));
        EXPECT_EQ(text, L"1,5");
    }
    bool flag = false;
    EXPECT_OK(rt::CBool(CComVariant(L"True"), &flag));
    EXPECT_TRUE(flag);
    // Err outlives the test on this thread, so it is emptied for the tests that follow.
    Err().Clear();
}

TEST(RuntimeFunctions, DatesAreParsedByTheUsersLocale)
{
    UserLocale locale(false);
    // The default locale puts the month first, so "3/7/2026" is 7 March.
    const struct {
        const wchar_t* text;
        DATE expected;
    } cases[] = {
        {L"3/7/2026", MakeDate(2026, 3, 7)},
        {L"3/7/2026 2:05:09 PM", MakeDate(2026, 3, 7, 14, 5, 9)},
        {L"2026-03-07 14:05", MakeDate(2026, 3, 7, 14, 5)},
        {L"3/7/2026 14:05:09", MakeDate(2026, 3, 7, 14, 5, 9)},
    };
    // Each text goes through VarDateFromStr directly and through CDate in a variant; both must
    // reach the same date.
    for (const auto& c : cases) {
        DATE date = 0;
        EXPECT_OK(VarDateFromStr(c.text, LOCALE_USER_DEFAULT, 0, &date)) << Narrow(c.text);
        EXPECT_DOUBLE_EQ(date, c.expected) << Narrow(c.text);
        DATE converted = 0;
        EXPECT_OK(rt::CDate(CComVariant(c.text), &converted));
        EXPECT_DOUBLE_EQ(converted, c.expected) << Narrow(c.text);
    }
    DATE date = 0;
    // Neither 13 nor 45 can be a month, so no order of the parts yields a date.
    EXPECT_EQ(Err().Catch(rt::CDate(CComVariant(L"13/45/2026"), &date)), kErrTypeMismatch);
    Err().Clear();
}

TEST(RuntimeFunctions, NowDateAndTimeReadTheLocalWallClock)
{
    // The clock is given 14:05:09 and an offset of 60 minutes, so local time is 15:05:09.
    WallClockForTesting clock(SYSTEMTIME{2026, 3, 0, 7, 14, 5, 9, 0}, 60);
    EXPECT_DOUBLE_EQ(rt::Now(), MakeDate(2026, 3, 7, 15, 5, 9));
    EXPECT_DOUBLE_EQ(rt::Date(), MakeDate(2026, 3, 7));
    // A time is the fraction of a day: 54309 s / 86400 s is about 0.62858.
    EXPECT_NEAR(rt::Time(), (15 * 3600 + 5 * 60 + 9) / 86400.0, 1e-9);
}

TEST(ErrObject, NumbersHaveTheirStandardTexts)
{
    const struct {
        LONG number;
        const wchar_t* description;
    } cases[] = {
        {5, L"Invalid procedure call or argument"},
        {6, L"Overflow"},
        {9, L"Subscript out of range"},
        {13, L"Type mismatch"},
        {91, L"Object variable or With block variable not set"},
        {94, L"Invalid use of Null"},
        {380, L"Invalid property value"},
        {457, L"This key is already associated with an element of this collection"},
        {1001, L"Application-defined or object-defined error"},
    };
    for (const auto& c : cases) {
        // No description is passed, so the standard text for the number must fill in.
        const HRESULT hr = Err().Raise(c.number, L"DTMControlsWrenR1.Test");
        EXPECT_EQ(hr, HResultFromErrorNumber(c.number));
        EXPECT_EQ(Err().Number(), c.number);
        EXPECT_EQ(Err().Description(), c.description) << c.number;
        EXPECT_EQ(Err().Source(), L"DTMControlsWrenR1.Test");
    }
    Err().Clear();
    EXPECT_EQ(Err().Number(), 0);
    EXPECT_EQ(Err().Description(), L"");
    EXPECT_EQ(Err().HResult(), S_OK);
}

TEST(ErrObject, CatchTakesWhatTheCalleeRaisedAndEachThreadHasItsOwn)
{
    // The details are raised before Clear and still reach Catch, so they travel apart from Err's
    // own fields.
    const HRESULT hr = RaiseAutomationError(380, L"Gauge", L"Range too small");
    Err().Clear();
    EXPECT_EQ(Err().Catch(hr), 380);
    EXPECT_EQ(Err().Description(), L"Range too small");
    EXPECT_EQ(Err().Source(), L"Gauge");
    // Nothing was raised for this code, so Catch must use the standard text and not keep "Range
    // too small".
    EXPECT_EQ(Err().Catch(DISP_E_OVERFLOW), kErrOverflow);
    EXPECT_EQ(Err().Description(), L"Overflow");

    // Starts at -1 so that 0 proves the other thread ran and found its own Err empty, although
    // this thread holds kErrOverflow.
    LONG seenElsewhere = -1;
    std::thread other([&] { seenElsewhere = Err().Number(); });
    other.join();
    EXPECT_EQ(seenElsewhere, 0);
    EXPECT_EQ(Err().Number(), kErrOverflow);
    Err().Clear();
}

}  // namespace
}  // namespace wren::test
