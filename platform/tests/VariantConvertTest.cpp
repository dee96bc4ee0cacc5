/*
 * Checks the conversion of VARIANT values between types, together with the single-value helpers
 * for text, dates and times. Most tests are tables: small builders make typed values, each row
 * names a source, a target type and the expected result, and Expect runs the row through
 * VariantChangeType into a fresh variant. In-place conversion, references, arrays and interfaces
 * call it directly, because there the destination's old content, ownership or reference counts
 * matter. Separators come from process-wide locale settings, so tests that change them must start
 * from and return to the defaults.
 */
#include "platform/automation/VariantConvert.h"

#include "platform/automation/ComVariant.h"
#include "platform/automation/SafeArray.h"
#include "platform/com/ComObject.h"
#include "testsupport/HResultChecks.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Builders of typed values.
CComVariant Typed(VARTYPE vt)
{
    // Only the type tag is set here. Typed(VT_BSTR) and Typed(VT_UNKNOWN) serve later as a null
    // text and a null interface, so they rely on the constructor leaving the value part zeroed.
    CComVariant v;
    v.vt = vt;
    return v;
}
CComVariant I1(int x)
{
    auto v = Typed(VT_I1);
    // The cast narrows without complaint, here and in the similar builders, so a row must pass a
    // number that fits. Otherwise it would compare against a wrapped value.
    v.cVal = static_cast<CHAR>(x);
    return v;
}
CComVariant I2(int x)
{
    auto v = Typed(VT_I2);
    v.iVal = static_cast<SHORT>(x);
    return v;
}
CComVariant I4(long long x)
{
    auto v = Typed(VT_I4);
    // The wide parameter lets rows write the lowest 32-bit value as -2147483648LL and pass status
    // codes such as DISP_E_PARAMNOTFOUND directly.
    v.lVal = static_cast<LONG>(x);
    return v;
}
CComVariant Int(int x)
{
    auto v = Typed(VT_INT);
    v.intVal = x;
    return v;
}
CComVariant I8(long long x)
{
    auto v = Typed(VT_I8);
    v.llVal = x;
    return v;
}
CComVariant UI1(unsigned x)
{
    auto v = Typed(VT_UI1);
    v.bVal = static_cast<BYTE>(x);
    return v;
}
CComVariant UI2(unsigned x)
{
    auto v = Typed(VT_UI2);
    v.uiVal = static_cast<USHORT>(x);
    return v;
}
CComVariant UI4(unsigned long long x)
{
    auto v = Typed(VT_UI4);
    v.ulVal = static_cast<ULONG>(x);
    return v;
}
CComVariant UInt(unsigned x)
{
    auto v = Typed(VT_UINT);
    v.uintVal = x;
    return v;
}
CComVariant UI8(unsigned long long x)
{
    auto v = Typed(VT_UI8);
    v.ullVal = x;
    return v;
}
CComVariant R4(float x)
{
    auto v = Typed(VT_R4);
    v.fltVal = x;
    return v;
}
CComVariant R8(double x)
{
    auto v = Typed(VT_R8);
    v.dblVal = x;
    return v;
}
CComVariant Date(double x)
{
    auto v = Typed(VT_DATE);
    v.date = x;
    return v;
}
CComVariant Cy(long long tenThousandths)
{
    auto v = Typed(VT_CY);
    // Currency is a 64-bit count of ten-thousandths, so Cy(15000) is 1.5 and Cy(1) is 0.0001.
    v.cyVal.int64 = tenThousandths;
    return v;
}
CComVariant Bool(bool b)
{
    auto v = Typed(VT_BOOL);
    // VARIANT_TRUE is -1 and not 1, which is the reason the boolean rows expect -1 in signed types
    // and an overflow in unsigned ones.
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
CComVariant Err(SCODE sc)
{
    auto v = Typed(VT_ERROR);
    v.scode = sc;
    return v;
}
CComVariant Str(const wchar_t* s) { return CComVariant(s); }
CComVariant Empty() { return CComVariant(); }
CComVariant Null() { return Typed(VT_NULL); }

// Used for failure messages only. It goes through the conversion under test itself, so a value
// with no text form, such as Null, is shown as "?" beside its type number instead of failing the
// test.
std::wstring Describe(const VARIANT& v)
{
    CComVariant text;
    const HRESULT hr = VariantChangeType(&text, &v, VARIANT_ALPHABOOL, VT_BSTR);
    return L"vt " + std::to_wstring(v.vt) + L" " +
           (SUCCEEDED(hr) ? std::wstring(text.bstrVal ? text.bstrVal : L"") : L"?");
}

// One table row. Rows that expect a failure leave the last member as {}, since Expect does not
// look at it then.
struct Conversion {
    CComVariant from;
    VARTYPE to;
    HRESULT hr;
    CComVariant expected;  // read only when hr succeeds
};

class VariantChangeTypeTest : public ::testing::Test {
protected:
    // Overrides made by SetLocaleInfo outlive the test that made them. Resetting on both sides
    // protects these tests from earlier changes and later tests from theirs.
    void SetUp() override { ResetLocaleInfoForTesting(); }
    void TearDown() override { ResetLocaleInfoForTesting(); }

    // Runs each row independently, so one wrong row does not hide the others. The flags apply to
    // the whole table, which is why rows needing other flags sit in a call of their own.
    static void Expect(const std::vector<Conversion>& cases, unsigned short flags = 0)
    {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const Conversion& c = cases[i];
            SCOPED_TRACE(testing::Message()
                         << "case " << i << ": " << testing::PrintToString(Describe(c.from)) << " to vt " << c.to);
            CComVariant out;
            EXPECT_HR(c.hr, VariantChangeType(&out, &c.from, flags, c.to));
            if (SUCCEEDED(c.hr)) {
                // The type is checked apart from the value, so a result with the right number
                // under the wrong tag is still reported.
                EXPECT_EQ(out.vt, c.to);
                EXPECT_TRUE(out == c.expected) << testing::PrintToString(Describe(out));
            } else {
                // out began empty, so this shows that a failed conversion wrote nothing to the
                // destination.
                EXPECT_EQ(out.vt, VT_EMPTY);
            }
        }
    }
};

TEST_F(VariantChangeTypeTest, IntegersOverflowJustPastEachBoundary)
{
    // The rows come mostly in pairs, the last value that fits and the first that does not, for
    // example 127 and 128 for VT_I1. Values are converted by number and not by bit pattern:
    // UI1(200) to VT_I1 overflows instead of becoming -56.
    Expect({
        {I4(127), VT_I1, S_OK, I1(127)},
        {I4(128), VT_I1, DISP_E_OVERFLOW, {}},
        {I4(-128), VT_I1, S_OK, I1(-128)},
        {I4(-129), VT_I1, DISP_E_OVERFLOW, {}},
        {I4(32767), VT_I2, S_OK, I2(32767)},
        {I4(32768), VT_I2, DISP_E_OVERFLOW, {}},
        {I4(-32768), VT_I2, S_OK, I2(-32768)},
        {I4(-32769), VT_I2, DISP_E_OVERFLOW, {}},
        {I8(2147483647), VT_I4, S_OK, I4(2147483647)},
        {I8(2147483648LL), VT_I4, DISP_E_OVERFLOW, {}},
        {I8(-2147483648LL), VT_I4, S_OK, I4(-2147483648LL)},
        {I8(-2147483649LL), VT_I4, DISP_E_OVERFLOW, {}},
        {I8(2147483648LL), VT_INT, DISP_E_OVERFLOW, {}},
        {UI8(9223372036854775807ULL), VT_I8, S_OK, I8(9223372036854775807LL)},
        {UI8(9223372036854775808ULL), VT_I8, DISP_E_OVERFLOW, {}},
        {I4(255), VT_UI1, S_OK, UI1(255)},
        {I4(256), VT_UI1, DISP_E_OVERFLOW, {}},
        {I4(-1), VT_UI1, DISP_E_OVERFLOW, {}},
        {I4(65535), VT_UI2, S_OK, UI2(65535)},
        {I4(65536), VT_UI2, DISP_E_OVERFLOW, {}},
        {I8(4294967295LL), VT_UI4, S_OK, UI4(4294967295ULL)},
        {I8(4294967296LL), VT_UI4, DISP_E_OVERFLOW, {}},
        {I8(4294967296LL), VT_UINT, DISP_E_OVERFLOW, {}},
        {I4(-1), VT_UI4, DISP_E_OVERFLOW, {}},
        {I8(-1), VT_UI8, DISP_E_OVERFLOW, {}},
        {UI4(4294967295ULL), VT_I4, DISP_E_OVERFLOW, {}},
        {UI1(200), VT_I1, DISP_E_OVERFLOW, {}},
        {I1(-5), VT_I8, S_OK, I8(-5)},
        {UInt(7), VT_I2, S_OK, I2(7)},
        {Int(-7), VT_I2, S_OK, I2(-7)},
    });
}

TEST_F(VariantChangeTypeTest, FloatingPointOverflowsAfterRounding)
{
    // The range is checked on the rounded number. 254.5 goes to the even 254 and fits VT_UI1,
    // while 127.5 goes to the even 128 and overflows VT_I1. NaN and infinity count as overflow for
    // integers, but a number too small for the target, such as 1e-50 in VT_R4, quietly becomes 0.
    Expect({
        {R8(127.4), VT_I1, S_OK, I1(127)},
        {R8(127.5), VT_I1, DISP_E_OVERFLOW, {}},  // rounds to 128
        {R8(-128.5), VT_I1, S_OK, I1(-128)},      // rounds to even -128
        {R8(-128.6), VT_I1, DISP_E_OVERFLOW, {}},
        {R8(32767.5), VT_I2, DISP_E_OVERFLOW, {}},
        {R8(2147483647.4), VT_I4, S_OK, I4(2147483647)},
        {R8(2147483647.5), VT_I4, DISP_E_OVERFLOW, {}},
        {R8(-0.4), VT_UI1, S_OK, UI1(0)},
        {R8(-0.5), VT_UI1, S_OK, UI1(0)},  // rounds to even 0
        {R8(-0.6), VT_UI1, DISP_E_OVERFLOW, {}},
        {R8(255.5), VT_UI1, DISP_E_OVERFLOW, {}},  // rounds to 256
        {R8(254.5), VT_UI1, S_OK, UI1(254)},
        {R8(9223372036854775808.0), VT_I8, DISP_E_OVERFLOW, {}},
        {R8(-9223372036854775808.0), VT_I8, S_OK, I8(std::numeric_limits<long long>::min())},
        {R8(18446744073709551616.0), VT_UI8, DISP_E_OVERFLOW, {}},
        {R8(9007199254740992.0), VT_UI8, S_OK, UI8(9007199254740992ULL)},
        {R8(std::numeric_limits<double>::quiet_NaN()), VT_I4, DISP_E_OVERFLOW, {}},
        {R8(std::numeric_limits<double>::infinity()), VT_I8, DISP_E_OVERFLOW, {}},
        {R8(FLT_MAX), VT_R4, S_OK, R4(FLT_MAX)},
        {R8(1e39), VT_R4, DISP_E_OVERFLOW, {}},
        {R8(-1e39), VT_R4, DISP_E_OVERFLOW, {}},
        {R8(std::numeric_limits<double>::infinity()), VT_R4, DISP_E_OVERFLOW, {}},
        {R8(1e-50), VT_R4, S_OK, R4(0.0f)},
        {Str(L"1e39"), VT_R4, DISP_E_OVERFLOW, {}},
        {Str(L"1e400"), VT_R8, DISP_E_OVERFLOW, {}},
        {Str(L"1e-400"), VT_R8, S_OK, R8(0.0)},
    });
}

TEST_F(VariantChangeTypeTest, RoundsHalfToEven)
{
    // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, for currency and text too.
    // Text is not rounded by way of a double: 2.50000000000000000001 would be exactly 2.5 there
    // and give 2, but 3 is expected. Currency keeps four decimals, so 1.23445 is 12344.5 units and
    // ends at 12344.
    Expect({
        {R8(0.5), VT_I4, S_OK, I4(0)},
        {R8(1.5), VT_I4, S_OK, I4(2)},
        {R8(2.5), VT_I4, S_OK, I4(2)},
        {R8(3.5), VT_I4, S_OK, I4(4)},
        {R8(2.5000001), VT_I4, S_OK, I4(3)},
        {R8(-0.5), VT_I4, S_OK, I4(0)},
        {R8(-1.5), VT_I4, S_OK, I4(-2)},
        {R8(-2.5), VT_I4, S_OK, I4(-2)},
        {R4(2.5f), VT_I2, S_OK, I2(2)},
        {R4(3.5f), VT_UI1, S_OK, UI1(4)},
        {Date(36526.5), VT_I4, S_OK, I4(36526)},
        {Cy(25000), VT_I4, S_OK, I4(2)},
        {Cy(35000), VT_I4, S_OK, I4(4)},
        {Cy(-25000), VT_I4, S_OK, I4(-2)},
        {Cy(-35000), VT_I4, S_OK, I4(-4)},
        {Cy(25001), VT_I4, S_OK, I4(3)},
        {Str(L"2.5"), VT_I4, S_OK, I4(2)},
        {Str(L"3.5"), VT_I4, S_OK, I4(4)},
        {Str(L"-2.5"), VT_I4, S_OK, I4(-2)},
        {Str(L"2.50000000000000000001"), VT_I4, S_OK, I4(3)},
        {Str(L"0.05"), VT_I4, S_OK, I4(0)},
        {R8(1.5), VT_CY, S_OK, Cy(15000)},
        {Str(L"1.23445"), VT_CY, S_OK, Cy(12344)},
        {Str(L"1.23455"), VT_CY, S_OK, Cy(12346)},
    });
}

TEST_F(VariantChangeTypeTest, ReadsNumbersFromText)
{
    // Hexadecimal and octal text counts as a plain positive number: &HFFFFFFFF is 4294967295,
    // which fits VT_UI4 and overflows VT_I4 instead of turning into -1. The range depends on the
    // value and not on the number of digits, so thirty leading zeros before a 1 are accepted.
    Expect({
        {Str(L"42"), VT_I4, S_OK, I4(42)},
        {Str(L"  42  "), VT_I4, S_OK, I4(42)},
        {Str(L"\t-7 "), VT_I2, S_OK, I2(-7)},
        {Str(L"+5"), VT_UI1, S_OK, UI1(5)},
        {Str(L"1,234"), VT_I4, S_OK, I4(1234)},
        {Str(L"1,234.5"), VT_R8, S_OK, R8(1234.5)},
        {Str(L"1.5E3"), VT_I4, S_OK, I4(1500)},
        {Str(L"2.5e-1"), VT_R8, S_OK, R8(0.25)},
        {Str(L".5"), VT_R8, S_OK, R8(0.5)},
        {Str(L"5."), VT_R8, S_OK, R8(5.0)},
        {Str(L"0.1"), VT_R4, S_OK, R4(0.1f)},
        {Str(L"&H1F"), VT_I4, S_OK, I4(31)},
        {Str(L"&o17"), VT_I4, S_OK, I4(15)},
        {Str(L"&HFFFFFFFF"), VT_UI4, S_OK, UI4(0xFFFFFFFFULL)},
        {Str(L"&HFFFFFFFF"), VT_I4, DISP_E_OVERFLOW, {}},
        {Str(L"32767"), VT_I2, S_OK, I2(32767)},
        {Str(L"32768"), VT_I2, DISP_E_OVERFLOW, {}},
        {Str(L"-32769"), VT_I2, DISP_E_OVERFLOW, {}},
        {Str(L"-1"), VT_UI4, DISP_E_OVERFLOW, {}},
        {Str(L"-0"), VT_UI4, S_OK, UI4(0)},
        {Str(L"18446744073709551615"), VT_UI8, S_OK, UI8(18446744073709551615ULL)},
        {Str(L"18446744073709551616"), VT_UI8, DISP_E_OVERFLOW, {}},
        {Str(L"-9223372036854775808"), VT_I8, S_OK, I8(std::numeric_limits<long long>::min())},
        {Str(L"-9223372036854775809"), VT_I8, DISP_E_OVERFLOW, {}},
        {Str(L"123456789012345678901234567890"), VT_I8, DISP_E_OVERFLOW, {}},
        {Str(L"0000000000000000000000000000001"), VT_I8, S_OK, I8(1)},
        {Str(L"1e5"), VT_I2, DISP_E_OVERFLOW, {}},
    });
}

TEST_F(VariantChangeTypeTest, RejectsTextThatIsNoNumber)
{
    // These are near misses: an exponent without digits, a sign apart from its number, a separator
    // after the decimals, a prefix with no digit or one outside its base. Each must be a type
    // mismatch and not an overflow or a partly read number.
    const wchar_t* bad[] = {L"",  L"   ", L"abc", L"1.2.3", L"1e",  L"1e+", L"- 5", L"12abc", L"1.5,3", L"+",
                            L"-", L".",   L",5",  L"&H",    L"&HG", L"&O8", L"1 2", L"NaN",   L"inf"};
    for (const wchar_t* text : bad) {
        for (const VARTYPE vt : {VT_I4, VT_UI1, VT_R8, VT_R4, VT_CY, VT_I8}) {
            CComVariant out;
            const CComVariant in(text);
            EXPECT_HR(DISP_E_TYPEMISMATCH, VariantChangeType(&out, &in, 0, vt)) << text << " to vt " << vt;
            EXPECT_EQ(out.vt, VT_EMPTY);
        }
    }
    // A VT_BSTR with a null pointer is treated like the empty text in the list above, and not as
    // zero.
    CComVariant nullText = Typed(VT_BSTR);
    CComVariant out;
    EXPECT_HR(DISP_E_TYPEMISMATCH, VariantChangeType(&out, &nullText, 0, VT_I4));
}

TEST_F(VariantChangeTypeTest, TextEndsAtItsFirstNul)
{
    CComVariant in;
    in.vt = VT_BSTR;
    // The length form is needed because the text contains a zero character: all 6 characters are
    // stored, yet only the "12" before the zero may be read. The variant owns the string from here
    // on.
    in.bstrVal = SysAllocStringLen(L"12\0xyz", 6);
    Expect({{in, VT_I4, S_OK, I4(12)}});
}

TEST_F(VariantChangeTypeTest, WritesNumbersAsShortestText)
{
    // Doubles are written with at most 15 significant digits and floats with 7, without trailing
    // zeros. 123456789012345 just fits in plain form, whereas 1e15 would need a sixteenth digit
    // and switches to an exponent. On the small side 0.0001 stays plain and 1.5e-5 does not.
    // Negative zero loses its sign.
    Expect({
        {I4(-42), VT_BSTR, S_OK, Str(L"-42")},
        {I1(-5), VT_BSTR, S_OK, Str(L"-5")},
        {UI1(250), VT_BSTR, S_OK, Str(L"250")},
        {UI8(18446744073709551615ULL), VT_BSTR, S_OK, Str(L"18446744073709551615")},
        {I8(std::numeric_limits<long long>::min()), VT_BSTR, S_OK, Str(L"-9223372036854775808")},
        {R8(0.1), VT_BSTR, S_OK, Str(L"0.1")},
        {R8(1.5), VT_BSTR, S_OK, Str(L"1.5")},
        {R8(-2.0), VT_BSTR, S_OK, Str(L"-2")},
        {R8(1e20), VT_BSTR, S_OK, Str(L"1E+20")},
        {R8(1.0 / 3), VT_BSTR, S_OK, Str(L"0.333333333333333")},
        {R8(123456789012345.0), VT_BSTR, S_OK, Str(L"123456789012345")},
        {R8(1e15), VT_BSTR, S_OK, Str(L"1E+15")},
        {R8(1.5e-5), VT_BSTR, S_OK, Str(L"1.5E-05")},
        {R8(0.0001), VT_BSTR, S_OK, Str(L"0.0001")},
        {R8(-0.0), VT_BSTR, S_OK, Str(L"0")},
        {R8(std::numeric_limits<double>::infinity()), VT_BSTR, S_OK, Str(L"1.#INF")},
        {R8(-std::numeric_limits<double>::infinity()), VT_BSTR, S_OK, Str(L"-1.#INF")},
        {R8(std::numeric_limits<double>::quiet_NaN()), VT_BSTR, S_OK, Str(L"1.#QNAN")},
        {R4(0.1f), VT_BSTR, S_OK, Str(L"0.1")},
        {R4(1.0f / 3), VT_BSTR, S_OK, Str(L"0.3333333")},
        {R4(16777216.0f), VT_BSTR, S_OK, Str(L"1.677722E+07")},
        {R4(-37.5f), VT_BSTR, S_OK, Str(L"-37.5")},
        {Cy(12345), VT_BSTR, S_OK, Str(L"1.2345")},
        {Cy(-5000), VT_BSTR, S_OK, Str(L"-0.5")},
        {Cy(10000), VT_BSTR, S_OK, Str(L"1")},
        {Cy(std::numeric_limits<long long>::min()), VT_BSTR, S_OK, Str(L"-922337203685477.5808")},
    });
}

TEST_F(VariantChangeTypeTest, TextRoundTripsThroughEveryNumericType)
{
    // The currency limits are those of a 64-bit integer divided by 10000. The largest count,
    // 9223372036854775807, reads as 922337203685477.5807; one more unit overflows, while the
    // negative side reaches one unit further.
    Expect({
        {Str(L"0.1"), VT_R8, S_OK, R8(0.1)},
        {Str(L"-1.23456789012345E+300"), VT_R8, S_OK, R8(-1.23456789012345e300)},
        {Str(L"922337203685477.5807"), VT_CY, S_OK, Cy(std::numeric_limits<long long>::max())},
        {Str(L"922337203685477.5808"), VT_CY, DISP_E_OVERFLOW, {}},
        {Str(L"-922337203685477.5808"), VT_CY, S_OK, Cy(std::numeric_limits<long long>::min())},
        {Str(L"-922337203685477.5809"), VT_CY, DISP_E_OVERFLOW, {}},
    });
}

TEST_F(VariantChangeTypeTest, UsesTheUsersSeparatorsAndOnlyThem)
{
    // The two separators are swapped, so "1.234,5" now reads as 1234.5. Output takes the new
    // decimal separator but never groups digits, as the row giving "1234" shows.
    ASSERT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
    ASSERT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, L"."));
    Expect({
        {Str(L"1,5"), VT_R8, S_OK, R8(1.5)},
        {Str(L"1.234,5"), VT_R8, S_OK, R8(1234.5)},
        {Str(L" -0,25 "), VT_R4, S_OK, R4(-0.25f)},
        {Str(L"1,5"), VT_CY, S_OK, Cy(15000)},
        {Str(L"2,5"), VT_I4, S_OK, I4(2)},
        {Str(L"1,2,3"), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {R8(1.5), VT_BSTR, S_OK, Str(L"1,5")},
        {R4(-0.25f), VT_BSTR, S_OK, Str(L"-0,25")},
        {Cy(15000), VT_BSTR, S_OK, Str(L"1,5")},
        {R8(1.5e-5), VT_BSTR, S_OK, Str(L"1,5E-05")},
        {I4(1234), VT_BSTR, S_OK, Str(L"1234")},
    });
    // No user override: the built-in "." and ",".
    Expect(
        {
            {Str(L"1.5"), VT_R8, S_OK, R8(1.5)},
            {Str(L"1,234.5"), VT_R8, S_OK, R8(1234.5)},
            {R8(1.5), VT_BSTR, S_OK, Str(L"1.5")},
        },
        VARIANT_NOUSEROVERRIDE);

    // The user's overrides are still in force here, yet "2.75" is expected with a point: they
    // apply to the user's default locale and not to the invariant or system one.
    for (const LCID lcid : {LOCALE_INVARIANT, LOCALE_SYSTEM_DEFAULT}) {
        CComVariant out;
        const CComVariant in = R8(2.75);
        ASSERT_OK(VariantChangeTypeEx(&out, &in, lcid, 0, VT_BSTR));
        EXPECT_STREQ(out.bstrVal, L"2.75");
    }
}

TEST_F(VariantChangeTypeTest, DecimalCommaWithoutOtherThousandsSeparatorStillReadsFractions)
{
    // The thousands separator stays "," and clashes with the decimal separator: the decimal one wins.
    ASSERT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
    // Only the decimal separator was changed. "1.5" is refused because the point is now neither a
    // decimal nor a thousands separator.
    Expect({
        {Str(L"1,5"), VT_R8, S_OK, R8(1.5)},
        {Str(L"1.5"), VT_R8, DISP_E_TYPEMISMATCH, {}},
    });
}

TEST_F(VariantChangeTypeTest, BooleansFollowTheAutomationForms)
{
    // Any nonzero number is true, even Cy(1), which is only 0.0001, and numeric text is judged by
    // its value. The words are read without regard to case or surrounding spaces and without any
    // flag. In the other direction the plain text form is "-1" or "0".
    Expect({
        {Bool(true), VT_I2, S_OK, I2(-1)},
        {Bool(true), VT_I4, S_OK, I4(-1)},
        {Bool(true), VT_I1, S_OK, I1(-1)},
        {Bool(true), VT_R8, S_OK, R8(-1.0)},
        {Bool(true), VT_CY, S_OK, Cy(-10000)},
        {Bool(true), VT_DATE, S_OK, Date(-1.0)},
        {Bool(false), VT_I4, S_OK, I4(0)},
        {Bool(true), VT_UI1, DISP_E_OVERFLOW, {}},
        {Bool(true), VT_UI2, DISP_E_OVERFLOW, {}},
        {Bool(true), VT_UI4, DISP_E_OVERFLOW, {}},
        {Bool(true), VT_UINT, DISP_E_OVERFLOW, {}},
        {Bool(false), VT_UI1, S_OK, UI1(0)},
        {I4(2), VT_BOOL, S_OK, Bool(true)},
        {I4(-1), VT_BOOL, S_OK, Bool(true)},
        {I4(0), VT_BOOL, S_OK, Bool(false)},
        {R8(0.0), VT_BOOL, S_OK, Bool(false)},
        {R8(0.001), VT_BOOL, S_OK, Bool(true)},
        {Cy(1), VT_BOOL, S_OK, Bool(true)},
        {UI8(1ULL << 40), VT_BOOL, S_OK, Bool(true)},
        {Str(L"True"), VT_BOOL, S_OK, Bool(true)},
        {Str(L"false"), VT_BOOL, S_OK, Bool(false)},
        {Str(L" TRUE "), VT_BOOL, S_OK, Bool(true)},
        {Str(L"#FALSE#"), VT_BOOL, S_OK, Bool(false)},
        {Str(L"1"), VT_BOOL, S_OK, Bool(true)},
        {Str(L"-1"), VT_BOOL, S_OK, Bool(true)},
        {Str(L"0"), VT_BOOL, S_OK, Bool(false)},
        {Str(L"0.0"), VT_BOOL, S_OK, Bool(false)},
        {Str(L"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {Str(L"Truee"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {Str(L""), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {Bool(true), VT_BSTR, S_OK, Str(L"-1")},
        {Bool(false), VT_BSTR, S_OK, Str(L"0")},
    });
    // The flag changes only how a boolean is written; reading the words worked without it above.
    Expect(
        {
            {Bool(true), VT_BSTR, S_OK, Str(L"True")},
            {Bool(false), VT_BSTR, S_OK, Str(L"False")},
            {Str(L"TRUE"), VT_BOOL, S_OK, Bool(true)},
        },
        VARIANT_ALPHABOOL);
    Expect(
        {
            {Bool(true), VT_BSTR, S_OK, Str(L"True")},
            {Str(L"False"), VT_BOOL, S_OK, Bool(false)},
        },
        VARIANT_ALPHABOOL | VARIANT_LOCALBOOL);
    // LOCALBOOL alone changes nothing: there is only one language.
    Expect({{Str(L"true"), VT_BOOL, S_OK, Bool(true)}, {Bool(true), VT_BSTR, S_OK, Str(L"-1")}}, VARIANT_LOCALBOOL);
}

TEST_F(VariantChangeTypeTest, EmptyNullAndErrorValues)
{
    // Empty acts as the zero or empty text of most targets, while Null converts to nothing but
    // itself. Any scalar may become Empty, though Null may not. An error value yields its code
    // only as VT_I4 or VT_ERROR; other number types and text refuse it.
    Expect({
        {Empty(), VT_I4, S_OK, I4(0)},
        {Empty(), VT_UI8, S_OK, UI8(0)},
        {Empty(), VT_R8, S_OK, R8(0)},
        {Empty(), VT_BSTR, S_OK, Str(L"")},
        {Empty(), VT_BOOL, S_OK, Bool(false)},
        {Empty(), VT_DATE, S_OK, Date(0)},
        {Empty(), VT_CY, S_OK, Cy(0)},
        {Empty(), VT_EMPTY, S_OK, Empty()},
        {Empty(), VT_ERROR, DISP_E_TYPEMISMATCH, {}},
        {Empty(), VT_UNKNOWN, DISP_E_TYPEMISMATCH, {}},
        {Empty(), VT_NULL, DISP_E_TYPEMISMATCH, {}},
        {Null(), VT_NULL, S_OK, Null()},
        {Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
        {Null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {Null(), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
        {Null(), VT_EMPTY, DISP_E_TYPEMISMATCH, {}},
        {I4(5), VT_EMPTY, S_OK, Empty()},
        {Str(L"x"), VT_EMPTY, S_OK, Empty()},
        {I4(5), VT_NULL, DISP_E_TYPEMISMATCH, {}},
        {Err(DISP_E_PARAMNOTFOUND), VT_I4, S_OK, I4(DISP_E_PARAMNOTFOUND)},
        {Err(DISP_E_PARAMNOTFOUND), VT_ERROR, S_OK, Err(DISP_E_PARAMNOTFOUND)},
        {Err(E_FAIL), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
        {Err(E_FAIL), VT_R8, DISP_E_TYPEMISMATCH, {}},
        {Err(E_FAIL), VT_UI4, DISP_E_TYPEMISMATCH, {}},
        {I4(5), VT_ERROR, DISP_E_TYPEMISMATCH, {}},
    });
}

TEST_F(VariantChangeTypeTest, UnknownTypesAreBadVarTypes)
{
    // An unsupported type number is reported as such whether it stands on the source or the target
    // side, and so is a target with the by-reference or vector bit. VT_RECORD differs: it is a
    // known type with no conversion, hence a mismatch.
    Expect({
        {Typed(15), VT_I4, DISP_E_BADVARTYPE, {}},
        {Typed(VT_DECIMAL), VT_I4, DISP_E_BADVARTYPE, {}},
        {Typed(VT_VARIANT), VT_I4, DISP_E_BADVARTYPE, {}},
        {I4(1), VT_DECIMAL, DISP_E_BADVARTYPE, {}},
        {I4(1), VT_VARIANT, DISP_E_BADVARTYPE, {}},
        {I4(1), 99, DISP_E_BADVARTYPE, {}},
        {I4(1), VT_I4 | VT_BYREF, DISP_E_BADVARTYPE, {}},
        {I4(1), VT_I4 | VT_VECTOR, DISP_E_BADVARTYPE, {}},
        {I4(1), VT_RECORD, DISP_E_TYPEMISMATCH, {}},
    });
    CComVariant out;
    // A missing source or destination is an argument error, told apart from a conversion that
    // cannot be done.
    EXPECT_HR(E_INVALIDARG, VariantChangeType(&out, nullptr, 0, VT_I4));
    const CComVariant in = I4(1);
    EXPECT_HR(E_INVALIDARG, VariantChangeType(nullptr, &in, 0, VT_I4));
}

TEST_F(VariantChangeTypeTest, ArraysConvertOnlyToTheirOwnType)
{
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 2);
    ASSERT_NE(psa, nullptr);
    LONG index = 1;
    LONG value = 77;
    ASSERT_OK(SafeArrayPutElement(psa, &index, &value));
    CComVariant array(psa);
    // The variant holds its own copy of the array. The original can be destroyed here while array
    // is still read below.
    ASSERT_OK(SafeArrayDestroy(psa));
    ASSERT_EQ(array.vt, VT_ARRAY | VT_I4);

    CComVariant copy;
    ASSERT_OK(VariantChangeType(&copy, &array, 0, VT_ARRAY | VT_I4));
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_I4);
    // Converting to the same array type must make another array. With a shared pointer both
    // variants would free the same one.
    EXPECT_NE(copy.parray, array.parray);
    LONG read = 0;
    ASSERT_OK(SafeArrayGetElement(copy.parray, &index, &read));
    EXPECT_EQ(read, 77);

    // VT_EMPTY is among the refused targets: a number or text may be turned into Empty, but an
    // array may not.
    for (const VARTYPE vt : std::initializer_list<VARTYPE>{VT_BSTR, VT_I4, VT_ARRAY | VT_R8, VT_EMPTY}) {
        CComVariant out;
        EXPECT_HR(DISP_E_TYPEMISMATCH, VariantChangeType(&out, &array, 0, vt)) << vt;
    }
    CComVariant out;
    const CComVariant scalar = I4(3);
    EXPECT_HR(DISP_E_TYPEMISMATCH, VariantChangeType(&out, &scalar, 0, VT_ARRAY | VT_I4));
}

TEST_F(VariantChangeTypeTest, ConvertsInPlace)
{
    CComVariant v(L"  42 ");
    // Source and destination are the same variant, so the source text has to be read before the
    // destination is cleared to take the result.
    ASSERT_OK(VariantChangeType(&v, &v, 0, VT_I4));
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 42);
    ASSERT_OK(VariantChangeType(&v, &v, 0, VT_BSTR));
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_STREQ(v.bstrVal, L"42");
    ASSERT_OK(VariantChangeType(&v, &v, 0, VT_BSTR));  // same type in place: untouched
    EXPECT_STREQ(v.bstrVal, L"42");
}

TEST_F(VariantChangeTypeTest, FailureLeavesDestinationUntouched)
{
    CComVariant text(L"not a number");
    // In place, clearing the destination too early would lose the only copy of the text. The
    // result must be complete before anything is replaced.
    ASSERT_HR(DISP_E_TYPEMISMATCH, VariantChangeType(&text, &text, 0, VT_I4));
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_STREQ(text.bstrVal, L"not a number");

    CComVariant dest(L"keep me");
    const CComVariant tooBig = I4(1000);
    // 1000 does not fit in a byte. The destination keeps both its type and its old text, not
    // merely a valid state.
    ASSERT_HR(DISP_E_OVERFLOW, VariantChangeType(&dest, &tooBig, 0, VT_UI1));
    ASSERT_EQ(dest.vt, VT_BSTR);
    EXPECT_STREQ(dest.bstrVal, L"keep me");

    CComVariant number = I4(7);
    const CComVariant null = Null();
    ASSERT_HR(DISP_E_TYPEMISMATCH, VariantChangeType(&number, &null, 0, VT_I4));
    EXPECT_EQ(number.vt, VT_I4);
    EXPECT_EQ(number.lVal, 7);
}

TEST_F(VariantChangeTypeTest, ByReferenceSourcesConvertTheValueTheyPointAt)
{
    LONG x = 5;
    VARIANT ref;
    VariantInit(&ref);
    // A plain VARIANT that points at the local x and owns nothing, so there is nothing to clear
    // afterwards.
    ref.vt = VT_BYREF | VT_I4;
    ref.plVal = &x;
    CComVariant out;
    ASSERT_OK(VariantChangeType(&out, &ref, 0, VT_BSTR));
    EXPECT_STREQ(out.bstrVal, L"5");

    BSTR text = SysAllocString(L"12.5");
    VARIANT textRef;
    VariantInit(&textRef);
    textRef.vt = VT_BYREF | VT_BSTR;
    textRef.pbstrVal = &text;
    CComVariant number;
    ASSERT_OK(VariantChangeType(&number, &textRef, 0, VT_R8));
    EXPECT_EQ(number.dblVal, 12.5);
    EXPECT_STREQ(text, L"12.5");  // the referenced text is not consumed

    CComVariant inner(L"7");
    VARIANT variantRef;
    VariantInit(&variantRef);
    variantRef.vt = VT_BYREF | VT_VARIANT;
    variantRef.pvarVal = &inner;
    // In place: the reference is replaced by a value, the referenced VARIANT stays.
    ASSERT_OK(VariantChangeType(&variantRef, &variantRef, 0, VT_I2));
    EXPECT_EQ(variantRef.vt, VT_I2);
    // The result overwrites the very variant that held the reference, so the pointer has to be
    // followed before the tag changes.
    EXPECT_EQ(variantRef.iVal, 7);
    EXPECT_STREQ(inner.bstrVal, L"7");
    // textRef only pointed at this string, and the conversion did not take it, so the test must
    // free it.
    SysFreeString(text);

    VARIANT dangling;
    VariantInit(&dangling);
    dangling.vt = VT_BYREF | VT_I4;
    EXPECT_HR(E_INVALIDARG, VariantChangeType(&out, &dangling, 0, VT_BSTR));
}

// Interface conversions.
DECLARE_IID(IConvertProbe, "0B7E2C44-9C7D-4E1B-8B7E-1D2C3B4A5F01");
// An interface unrelated to IDispatch. It gives an object that is a valid IUnknown but cannot
// answer a request for VT_DISPATCH.
struct IConvertProbe : IUnknown {
    STDMETHOD(Ping)() PURE;
};

class PlainObject : public CComObjectRootEx<CComSingleThreadModel>, public IConvertProbe {
public:
    BEGIN_COM_MAP(PlainObject)
        COM_INTERFACE_ENTRY(IConvertProbe)
    END_COM_MAP()
    STDMETHOD(Ping)() override { return S_OK; }
};

// The counterpart to PlainObject: its map lists IDispatch, so the same request made through
// IUnknown succeeds.
class DispatchObject : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IDispatch> {
public:
    BEGIN_COM_MAP(DispatchObject)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
};

// Answers every query other than IUnknown with a failure of its own.
class FailingQuery : public IUnknown {
public:
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override
    {
        *ppv = nullptr;
        if (iid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        // Deliberately not E_NOINTERFACE, so the test can tell whether the object's own error is
        // passed on or replaced by a type mismatch.
        return E_OUTOFMEMORY;
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++refs; }
    // Release never deletes, because the object lives on the test's stack. The public count lets
    // the test check that references balance.
    STDMETHOD_(ULONG, Release)() override { return --refs; }
    ULONG refs = 1;
};

TEST_F(VariantChangeTypeTest, InterfacesConvertOnlyByQuery)
{
    auto plain = MakeComObject<PlainObject>();
    auto dispatch = MakeComObject<DispatchObject>();
    ASSERT_TRUE(plain && dispatch);
    // The inner cast picks one base of the object, through which the conversion to IUnknown is
    // unambiguous.
    const CComVariant plainUnknown(static_cast<IUnknown*>(static_cast<IConvertProbe*>(plain.p)));
    const CComVariant dispatchUnknown(static_cast<IUnknown*>(static_cast<IDispatch*>(dispatch.p)));
    const CComVariant dispatchValue(static_cast<IDispatch*>(dispatch.p));

    CComVariant out;
    // An object that merely lacks the interface gives a type mismatch, not the E_NOINTERFACE of
    // its query.
    EXPECT_HR(DISP_E_TYPEMISMATCH, VariantChangeType(&out, &plainUnknown, 0, VT_DISPATCH));
    EXPECT_EQ(out.vt, VT_EMPTY);
    ASSERT_OK(VariantChangeType(&out, &dispatchUnknown, 0, VT_DISPATCH));
    EXPECT_EQ(out.vt, VT_DISPATCH);
    EXPECT_EQ(out.pdispVal, static_cast<IDispatch*>(dispatch.p));
    ASSERT_OK(VariantChangeType(&out, &dispatchValue, 0, VT_UNKNOWN));
    EXPECT_EQ(out.vt, VT_UNKNOWN);
    // Releases the object and leaves out empty before the failing conversions below.
    out.Clear();

    for (const VARTYPE vt : {VT_I4, VT_BSTR, VT_BOOL, VT_R8, VT_DATE}) {
        EXPECT_HR(DISP_E_TYPEMISMATCH, VariantChangeType(&out, &plainUnknown, 0, vt)) << vt;
        EXPECT_HR(DISP_E_TYPEMISMATCH, VariantChangeType(&out, &dispatchValue, 0, vt)) << vt;
    }
    CComVariant nullUnknown = Typed(VT_UNKNOWN);
    // With no object to query, a null interface converts successfully and stays null under the new
    // type.
    ASSERT_OK(VariantChangeType(&out, &nullUnknown, 0, VT_DISPATCH));
    EXPECT_EQ(out.vt, VT_DISPATCH);
    EXPECT_EQ(out.pdispVal, nullptr);

    FailingQuery failing;
    VARIANT failingValue;
    VariantInit(&failingValue);
    failingValue.vt = VT_UNKNOWN;
    failingValue.punkVal = &failing;
    CComVariant kept = I4(9);
    // Here the query fails for a reason other than a missing interface, and that code reaches the
    // caller unchanged. The destination keeps its number, and the count checked below shows that
    // no reference was left behind.
    EXPECT_HR(E_OUTOFMEMORY, VariantChangeType(&kept, &failingValue, 0, VT_DISPATCH));
    EXPECT_EQ(kept.vt, VT_I4);
    EXPECT_EQ(failing.refs, 1u);
}

TEST_F(VariantChangeTypeTest, DatesAsText)
{
    // Day 0 is 12/30/1899 and the fraction is the time of day, counted forward even for negative
    // dates: -1.25 is one day earlier at 6:00 AM. Text omits midnight on a dated value and omits
    // the date on day 0. Two-digit years split between centuries, 29 giving 2029 and 70 giving
    // 1970. Out of range is E_INVALIDARG when a date becomes text, but an overflow when a number
    // becomes a date.
    Expect({
        {Date(36526.0), VT_BSTR, S_OK, Str(L"1/1/2000")},
        {Date(36526.5), VT_BSTR, S_OK, Str(L"1/1/2000 12:00:00 PM")},
        {Date(36526.75 + 1.0 / 86400), VT_BSTR, S_OK, Str(L"1/1/2000 6:00:01 PM")},
        {Date(36526.0 + 1.0 / 86400), VT_BSTR, S_OK, Str(L"1/1/2000 12:00:01 AM")},
        {Date(0.25), VT_BSTR, S_OK, Str(L"6:00:00 AM")},
        {Date(0.0), VT_BSTR, S_OK, Str(L"12:00:00 AM")},
        {Date(-1.25), VT_BSTR, S_OK, Str(L"12/29/1899 6:00:00 AM")},
        {Date(2958465.0 + 86399.0 / 86400), VT_BSTR, S_OK, Str(L"12/31/9999 11:59:59 PM")},
        {Date(36526.0 + 0.99999999), VT_BSTR, S_OK, Str(L"1/2/2000")},  // rounds up to the next midnight
        {Date(-657434.0), VT_BSTR, S_OK, Str(L"1/1/100")},
        {Date(3e6), VT_BSTR, E_INVALIDARG, {}},
        {Date(std::numeric_limits<double>::quiet_NaN()), VT_BSTR, E_INVALIDARG, {}},
        {Str(L"1/1/2000"), VT_DATE, S_OK, Date(36526.0)},
        {Str(L" 1/1/2000 "), VT_DATE, S_OK, Date(36526.0)},
        {Str(L"2000-01-01"), VT_DATE, S_OK, Date(36526.0)},
        {Str(L"2000-01-01 12:00"), VT_DATE, S_OK, Date(36526.5)},
        {Str(L"2000-01-01T18:00:00"), VT_DATE, S_OK, Date(36526.75)},
        {Str(L"1/1/2000 6:00:00 PM"), VT_DATE, S_OK, Date(36526.75)},
        {Str(L"1/1/2000 12:00:00 AM"), VT_DATE, S_OK, Date(36526.0)},
        {Str(L"1/1/2000 18:00"), VT_DATE, S_OK, Date(36526.75)},
        {Str(L"12/29/1899 6:00:00 AM"), VT_DATE, S_OK, Date(-1.25)},
        {Str(L"6:00 PM"), VT_DATE, S_OK, Date(0.75)},
        {Str(L"12:00:00 AM"), VT_DATE, S_OK, Date(0.0)},
        {Str(L"1/1/70"), VT_DATE, S_OK, Date(25569.0)},
        {Str(L"1/1/29"), VT_DATE, S_OK, Date(47119.0)},
        {Str(L"2/29/2000"), VT_DATE, S_OK, Date(36585.0)},
        {Str(L"2/29/1900"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {Str(L"2/30/2000"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {Str(L"13/1/2000"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {Str(L"1/1/2000 25:00"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {Str(L"1/1/2000 13:00 PM"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {Str(L"1/1/2000 10:61"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {Str(L"1/1/2000x"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {Str(L"2000-01-01 12"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {Str(L"1/1/10000"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {Str(L"36526"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {Str(L"hello"), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {Str(L""), VT_DATE, DISP_E_TYPEMISMATCH, {}},
        {I4(36526), VT_DATE, S_OK, Date(36526.0)},
        {R8(3e6), VT_DATE, DISP_E_OVERFLOW, {}},
        {R8(-700000.0), VT_DATE, DISP_E_OVERFLOW, {}},
        {Date(36526.25), VT_R8, S_OK, R8(36526.25)},
        {Cy(365265000), VT_DATE, S_OK, Date(36526.5)},
    });
}

TEST_F(VariantChangeTypeTest, DateTextRoundTrips)
{
    for (const double date : {36526.0, 36526.5, -1.25, 0.75, 45000.123456, -657434.0, 2958465.5}) {
        CComVariant text;
        const CComVariant in = Date(date);
        ASSERT_OK(VariantChangeType(&text, &in, 0, VT_BSTR)) << date;
        CComVariant back;
        ASSERT_OK(VariantChangeType(&back, &text, 0, VT_DATE)) << text.bstrVal;
        // Text holds whole seconds, so half a second may be lost. The fraction of 45000.123456 is
        // 10666.5984 seconds: rounded to 10667 it is about 0.4 seconds off and passes, while
        // cutting it to 10666 would miss by about 0.6.
        EXPECT_NEAR(back.date, date, 0.5 / 86400) << text.bstrVal;
    }
}

TEST_F(VariantChangeTypeTest, CurrencyFromAndToNumbers)
{
    // Integers are multiplied by 10000, and that product must fit in 64 bits. 922337203685477
    // gives 9223372036854770000, just below the limit, and the next integer exceeds it. Going
    // back, 2545000 is 254.5 and rounds to 254, but 2555000 is 255.5, which becomes 256 and no
    // longer fits a byte.
    Expect({
        {R8(1.5), VT_CY, S_OK, Cy(15000)},
        {R8(-0.00005), VT_CY, S_OK, Cy(0)},
        {R8(1e15), VT_CY, DISP_E_OVERFLOW, {}},
        {I8(922337203685477LL), VT_CY, S_OK, Cy(9223372036854770000LL)},
        {I8(922337203685478LL), VT_CY, DISP_E_OVERFLOW, {}},
        {I8(-922337203685478LL), VT_CY, DISP_E_OVERFLOW, {}},
        {UI8(922337203685478ULL), VT_CY, DISP_E_OVERFLOW, {}},
        {Cy(15000), VT_R8, S_OK, R8(1.5)},
        {Cy(15000), VT_R4, S_OK, R4(1.5f)},
        {Cy(-15000), VT_UI1, DISP_E_OVERFLOW, {}},
        {Cy(2555000), VT_UI1, DISP_E_OVERFLOW, {}},
        {Cy(2545000), VT_UI1, S_OK, UI1(254)},
    });
}

TEST(VariantTime, SystemTimeRoundTripAndWeekday)
{
    SYSTEMTIME st{};
    ASSERT_TRUE(VariantTimeToSystemTime(36526.75, &st));
    EXPECT_EQ(st.wYear, 2000);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wDayOfWeek, 6);  // Saturday
    EXPECT_EQ(st.wHour, 18);
    EXPECT_EQ(st.wMinute, 0);
    double back = 0;
    // Variant time is handled in whole seconds, so a stray millisecond value must not shift the
    // result.
    st.wMilliseconds = 999;  // ignored
    ASSERT_TRUE(SystemTimeToVariantTime(&st, &back));
    EXPECT_DOUBLE_EQ(back, 36526.75);

    // For a negative date the day is taken toward zero and the fraction added forward: day -1 is
    // December 29, and 0.25 of a day is 6 o'clock.
    ASSERT_TRUE(VariantTimeToSystemTime(-1.25, &st));
    EXPECT_EQ(st.wYear, 1899);
    EXPECT_EQ(st.wDay, 29);
    EXPECT_EQ(st.wHour, 6);
    EXPECT_EQ(st.wDayOfWeek, 5);  // Friday

    // The third field is the day of the week, so this is February 30. The next value is a valid
    // day with hour 24, one past the last.
    SYSTEMTIME bad{2000, 2, 0, 30, 0, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToVariantTime(&bad, &back));
    bad = SYSTEMTIME{2000, 1, 0, 1, 24, 0, 0, 0};
    EXPECT_FALSE(SystemTimeToVariantTime(&bad, &back));
    EXPECT_FALSE(VariantTimeToSystemTime(3e6, &st));
}

TEST(VarFromStr, SingleValueHelpersFollowTheSameRules)
{
    // This test has no fixture to restore the locale, so it resets the settings itself here and
    // again at its end.
    ResetLocaleInfoForTesting();
    double d = 0;
    EXPECT_OK(VarR8FromStr(L" 2.5 ", LOCALE_USER_DEFAULT, 0, &d));
    EXPECT_EQ(d, 2.5);
    LONG l = 0;
    EXPECT_OK(VarI4FromStr(L"2.5", LOCALE_USER_DEFAULT, 0, &l));
    EXPECT_EQ(l, 2);
    EXPECT_HR(DISP_E_TYPEMISMATCH, VarI4FromStr(L"x", LOCALE_USER_DEFAULT, 0, &l));
    // A null text pointer is an argument error in these helpers, unlike the null BSTR inside a
    // variant, which is a type mismatch.
    EXPECT_HR(E_INVALIDARG, VarI4FromStr(nullptr, LOCALE_USER_DEFAULT, 0, &l));
    float f = 0;
    EXPECT_HR(DISP_E_OVERFLOW, VarR4FromStr(L"1e39", LOCALE_USER_DEFAULT, 0, &f));
    VARIANT_BOOL b = VARIANT_FALSE;
    EXPECT_OK(VarBoolFromStr(L"true", LOCALE_USER_DEFAULT, 0, &b));
    EXPECT_EQ(b, VARIANT_TRUE);
    DATE date = 0;
    EXPECT_OK(VarDateFromStr(L"1/1/1970", LOCALE_USER_DEFAULT, 0, &date));
    EXPECT_EQ(date, 25569.0);

    ASSERT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L","));
    BSTR text = nullptr;
    EXPECT_OK(VarBstrFromR8(0.5, LOCALE_USER_DEFAULT, 0, &text));
    EXPECT_STREQ(text, L"0,5");
    // Each helper returns a new string that the caller must free before the pointer is used for
    // the next result.
    SysFreeString(text);
    // The decimal comma is still set, so the point in "0.5" shows that this flag bypasses the
    // user's override.
    EXPECT_OK(VarBstrFromR4(0.5f, LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, &text));
    EXPECT_STREQ(text, L"0.5");
    SysFreeString(text);
    EXPECT_OK(VarBstrFromI4(-3, LOCALE_USER_DEFAULT, 0, &text));
    EXPECT_STREQ(text, L"-3");
    SysFreeString(text);
    // The value has both a date and a time. The flags select one half each: day 36526 as the date,
    // and the fraction 0.75 as 6 PM.
    EXPECT_OK(VarBstrFromDate(36526.75, LOCALE_USER_DEFAULT, VAR_DATEVALUEONLY, &text));
    EXPECT_STREQ(text, L"1/1/2000");
    SysFreeString(text);
    EXPECT_OK(VarBstrFromDate(36526.75, LOCALE_USER_DEFAULT, VAR_TIMEVALUEONLY, &text));
    EXPECT_STREQ(text, L"6:00:00 PM");
    SysFreeString(text);
    ResetLocaleInfoForTesting();
}

TEST(CComVariant, ChangeTypeUsesTheConversions)
{
    CComVariant v(L"17");
    // Called without a source, ChangeType converts the variant's own value and replaces it.
    ASSERT_OK(v.ChangeType(VT_UI2));
    EXPECT_EQ(v.vt, VT_UI2);
    EXPECT_EQ(v.uiVal, 17);
}

// The text a control shows for a key or caption given as any value.
TEST(VariantDisplayText, TextOfEveryScalarAndEmptyForNoText)
{
    CComVariant null;
    null.vt = VT_NULL;
    CComVariant error;
    error.vt = VT_ERROR;
    error.scode = DISP_E_PARAMNOTFOUND;
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
    CComVariant list;
    list.vt = VT_ARRAY | VT_I4;
    // The variant takes over the array itself and frees it, so no SafeArrayDestroy follows. The
    // table row below holds a copy.
    list.parray = array;
    const struct {
        const char* what;
        CComVariant value;
        const wchar_t* text;
    } rows[] = {
        {"text", CComVariant(L"Device setup"), L"Device setup"},
        {"number", CComVariant(LONG{42}), L"42"},
        {"empty", CComVariant(), L""},
        {"Null", null, L""},
        {"missing argument", error, L""},
        {"array", list, L""},
    };
    for (const auto& row : rows) {
        // Null, error values and arrays give a type mismatch when converted to text. Here they
        // must become empty text instead, so a caller always has something to show.
        EXPECT_EQ(wren::VariantDisplayText(row.value), row.text) << row.what;
    }
}

}  // namespace
