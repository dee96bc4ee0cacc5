#include "platform/automation/OleDate.h"

#include "platform/automation/ComVariant.h"
#include "platform/automation/VariantConvert.h"
#include "platform/xml/internal/TypedValue.h"
#include "testsupport/HResultChecks.h"

#include <string>

namespace {

// One instant at an end of the date range, in each form a conversion reads or writes it.
struct DateRangeRow {
    const char* what;
    double date;
    const wchar_t* text;                          // VariantChangeType's form
    const wchar_t* iso;                           // the XML typed values' form
    WORD year, month, day, hour, minute, second;  // the system time; year 0: none (a fraction of a second)
    bool valid;
};

constexpr double kSecond = 1.0 / 86400;

const DateRangeRow kDateRange[] = {
    // The first day of the range; its times count away from zero.
    {"first instant", -657434.0, L"1/1/100", L"0100-01-01T00:00:00", 100, 1, 1, 0, 0, 0, true},
    {"noon of the first day", -657434.5, L"1/1/100 12:00:00 PM", L"0100-01-01T12:00:00", 100, 1, 1, 12, 0, 0, true},
    {"last second of the first day", -657434.0 - 86399 * kSecond, L"1/1/100 11:59:59 PM", L"0100-01-01T23:59:59", 100,
     1, 1, 23, 59, 59, true},
    {"the day before", -657435.0, L"12/31/0099", L"0099-12-31T00:00:00", 99, 12, 31, 0, 0, 0, false},
    // The last day of the range.
    {"last instant", 2958465.0 + 86399 * kSecond, L"12/31/9999 11:59:59 PM", L"9999-12-31T23:59:59", 9999, 12, 31, 23,
     59, 59, true},
    {"the day after", 2958466.0, L"1/1/10000", L"10000-01-01T00:00:00", 10000, 1, 1, 0, 0, 0, false},
    {"a time that rounds up to the day after", 2958465.0 + 86399.7 * kSecond, L"12/31/9999 11:59:59.7 PM", nullptr, 0,
     0, 0, 0, 0, 0, false},
};

CComVariant DateVariant(double date)
{
    CComVariant v;
    v.vt = VT_DATE;
    v.date = date;
    return v;
}

}  // namespace

// Every date conversion takes the same range: what one accepts, the others accept and give back.
TEST(OleDateRange, FirstAndLastInstantsConvertEveryWayAndTheOnesBeyondNowhere)
{
    for (const DateRangeRow& row : kDateRange) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(wren::IsValidOleDate(row.date), row.valid);

        CComVariant number(row.date);
        CComVariant date;
        EXPECT_HR(row.valid ? S_OK : DISP_E_OVERFLOW, VariantChangeType(&date, &number, 0, VT_DATE));

        const CComVariant in = DateVariant(row.date);
        CComVariant text;
        if (row.valid) {
            ASSERT_OK(VariantChangeType(&text, &in, 0, VT_BSTR));
            EXPECT_STREQ(text.bstrVal, row.text);
        } else {
            EXPECT_HR(E_INVALIDARG, VariantChangeType(&text, &in, 0, VT_BSTR));
        }

        const CComVariant textIn(row.text);
        CComVariant parsed;
        if (row.valid) {
            ASSERT_OK(VariantChangeType(&parsed, &textIn, 0, VT_DATE));
            EXPECT_NEAR(parsed.date, row.date, 0.5 * kSecond);
        } else {
            EXPECT_HR(DISP_E_TYPEMISMATCH, VariantChangeType(&parsed, &textIn, 0, VT_DATE));
        }

        SYSTEMTIME st{};
        EXPECT_EQ(VariantTimeToSystemTime(row.date, &st), row.valid ? TRUE : FALSE);
        if (row.year != 0) {
            if (row.valid) {
                EXPECT_EQ(st.wYear, row.year);
                EXPECT_EQ(st.wMonth, row.month);
                EXPECT_EQ(st.wDay, row.day);
                EXPECT_EQ(st.wHour, row.hour);
                EXPECT_EQ(st.wMinute, row.minute);
                EXPECT_EQ(st.wSecond, row.second);
            }
            SYSTEMTIME given{};
            given.wYear = row.year;
            given.wMonth = row.month;
            given.wDay = row.day;
            given.wHour = row.hour;
            given.wMinute = row.minute;
            given.wSecond = row.second;
            DOUBLE back = 0;
            EXPECT_EQ(SystemTimeToVariantTime(&given, &back), row.valid ? TRUE : FALSE);
            if (row.valid) {
                EXPECT_NEAR(back, row.date, 0.5 * kSecond);
            }
        }

        if (row.iso != nullptr) {
            std::wstring iso;
            EXPECT_HR(row.valid ? S_OK : DISP_E_OVERFLOW,
                      wren::xml::FormatTypedValue(wren::xml::XmlDataType::None, in, &iso));
            if (row.valid) {
                EXPECT_EQ(iso, row.iso);
            }
            CComVariant typed;
            EXPECT_HR(row.valid ? S_OK : DISP_E_TYPEMISMATCH,
                      wren::xml::ParseTypedText(wren::xml::XmlDataType::Date, row.iso, &typed));
            if (row.valid) {
                EXPECT_NEAR(typed.date, row.date, 0.5 * kSecond);
            }
        }
    }
}

// 1 January 100 with a time of day came in from text, and then could not go back to text.
TEST(OleDateRange, TimeOfDayOnTheFirstDayConvertsFromTextAndBack)
{
    const CComVariant text(L"1/1/100 6:00 PM");
    CComVariant date;
    ASSERT_OK(VariantChangeType(&date, &text, 0, VT_DATE));
    EXPECT_DOUBLE_EQ(date.date, -657434.75);
    CComVariant back;
    ASSERT_OK(VariantChangeType(&back, &date, 0, VT_BSTR));
    EXPECT_STREQ(back.bstrVal, L"1/1/100 6:00:00 PM");
}

// Just before midnight a date rounds up to the next day, below zero too (29 December 1899, 23:59:59.9 is
// midnight of 30 December); the XML typed values went a day back instead.
TEST(OleDateRange, TimeRoundingUpToMidnightMovesForwardBelowZeroToo)
{
    const struct {
        double date;
        WORD day;
        const wchar_t* iso;
    } rows[] = {{-1.0 - 86399.9 * kSecond, 30, L"1899-12-30T00:00:00"},
                {-0.99999999, 31, L"1899-12-31T00:00:00"},
                {1.99999999, 1, L"1900-01-01T00:00:00"}};
    for (const auto& row : rows) {
        SYSTEMTIME st{};
        ASSERT_EQ(VariantTimeToSystemTime(row.date, &st), TRUE) << row.date;
        EXPECT_EQ(st.wDay, row.day) << row.date;
        EXPECT_EQ(st.wHour, 0) << row.date;
        std::wstring iso;
        ASSERT_OK(wren::xml::FormatTypedValue(wren::xml::XmlDataType::None, DateVariant(row.date), &iso));
        EXPECT_EQ(iso, row.iso) << row.date;
    }
}
