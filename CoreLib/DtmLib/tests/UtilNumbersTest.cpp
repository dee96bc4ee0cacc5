// Numbers in the user's locale.
#include "DtmLib/util/util.h"

#include "DtmLib/data/Items.h"

#include "platform/automation/ComVariant.h"
#include "platform/automation/Locale.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

namespace {

// The type is checked before the union member is read, so a number or a null string shows up as a
// plain mismatch in the comparison.
std::wstring NumberText(const VARIANT& value)
{
    return value.vt == VT_BSTR && value.bstrVal ? wren::BstrToWString(value.bstrVal) : L"<not text>";
}

// Runs a test under a user locale whose decimal separator is the comma.
class CommaLocale : public ::testing::Test {
protected:
    // The setting belongs to the user locale, not to this object, and would stay in force for
    // later tests if the destructor did not reset it.
    CommaLocale() { EXPECT_TRUE(SetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, L",")); }
    ~CommaLocale() override { ResetLocaleInfoForTesting(); }
};

}  // namespace

// The reset at the start keeps the result independent of any locale setting made earlier in the
// same process.
TEST(UtilNumbers, DefaultSeparatorIsThePoint)
{
    ResetLocaleInfoForTesting();
    EXPECT_EQ(DtmLib::GetUserDecimalSeparator(), L".");
    EXPECT_EQ(DtmLib::ToLocaleDecimalSeparator(L"1.5"), L"1.5");
}

// Each separator is replaced, not just the first, and the text need not be a number: "a,b,"
// becomes "a.b.".
TEST_F(CommaLocale, SeparatorReplacementBothWays)
{
    EXPECT_EQ(DtmLib::GetUserDecimalSeparator(), L",");
    EXPECT_EQ(DtmLib::ToLocaleDecimalSeparator(L"1.5.2"), L"1,5,2");
    EXPECT_EQ(DtmLib::FromLocaleDecimalSeparator(L"a,b,"), L"a.b.");
    EXPECT_EQ(DtmLib::ToLocaleDecimalSeparator(L""), L"");
}

// The point in the source is changed to the user's separator before the conversion, and the change
// stays in the caller's variant: "1.5" reads "1,5" afterwards. A caller that still needs the
// original text has to pass a copy.
TEST_F(CommaLocale, FloatFromPointTextRewritesTheSourceText)
{
    CComVariant value(L"1.5");
    CComVariant result;
    ASSERT_OK(DtmLib::VariantChangeTypeFloat(&result, &value));
    EXPECT_EQ(result.vt, VT_R4);
    EXPECT_EQ(result.fltVal, 1.5f);
    EXPECT_EQ(NumberText(value), L"1,5");
}

// Source and destination may be the same variant, which then changes from text to a 4-byte float.
// Text that is no number gives a failure code.
TEST_F(CommaLocale, FloatConversionInPlace)
{
    // -2.25 has an exact binary form, so it can be compared without a tolerance.
    CComVariant value(L"-2.25");
    ASSERT_OK(DtmLib::VariantChangeTypeFloat(&value, &value));
    EXPECT_EQ(value.vt, VT_R4);
    EXPECT_EQ(value.fltVal, -2.25f);

    CComVariant bad(L"abc");
    EXPECT_TRUE(FAILED(DtmLib::VariantChangeTypeFloat(&bad, &bad)));
}

// Only the 4-byte float and text come out with a point; the 8-byte float keeps the user's
// separator. The same number 1.5 thus gives "1.5" or "1,5", depending on its variant type.
TEST_F(CommaLocale, StringFromFloatAndTextUsesThePoint)
{
    const struct {
        const char* what;
        CComVariant value;
        std::wstring text;
    } cases[] = {
        {"4-byte float", CComVariant(1.5f), L"1.5"},
        {"text with commas", CComVariant(L"a,b"), L"a.b"},
        {"8-byte float keeps the comma", CComVariant(1.5), L"1,5"},
        {"integer", CComVariant(12), L"12"},
    };
    for (const auto& c : cases) {
        // The conversion takes its source by pointer, so each run works on its own copy and the
        // table entry stays as written for the in-place run.
        CComVariant value = c.value;
        CComVariant result;
        ASSERT_OK(DtmLib::VariantChangeTypeString(&value, &result)) << c.what;
        EXPECT_EQ(NumberText(result), c.text) << c.what;
        CComVariant inPlace = c.value;
        ASSERT_OK(DtmLib::VariantChangeTypeString(&inPlace, &inPlace)) << c.what;
        EXPECT_EQ(NumberText(inPlace), c.text) << c.what;
    }
}

// The getters follow the same split by type: 3.75 stored as text or as a 4-byte float reads
// "3.75", stored as an 8-byte float "3,75".
TEST_F(CommaLocale, ItemValueGettersHonourTheSeparator)
{
    const DtmLib::ItemValue text(L"T", CComVariant(L"3.75"));
    EXPECT_EQ(text.GetFloatValue(), 3.75f);
    EXPECT_EQ(text.GetStringValue(), L"3.75");
    const DtmLib::ItemValue single(L"S", CComVariant(3.75f));
    EXPECT_EQ(single.GetStringValue(), L"3.75");
    const DtmLib::ItemValue twice(L"D", CComVariant(3.75));
    EXPECT_EQ(twice.GetStringValue(), L"3,75");
}
