// Values as their items format them: the formats that are used, the display format of an item, the
// text of each type's value, and the stored form of the offline data set.
#include "DtmLib/data/ValueFormat.h"

#include "platform/automation/ComVariant.h"
#include "platform/text/Utf8.h"
#include "testsupport/LogCapture.h"

#include <gmock/gmock.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace wren::test {
namespace {

using DtmLib::DataItemType;
using ::testing::Contains;
using ::testing::HasSubstr;

TEST(FloatFormat, FormatsOfOneFloatingConversionOnly)
{
    struct Row {
        const wchar_t* format;
        bool single;
    };
    const Row rows[] = {
        {L"%.2f", true},         {L"%g", true},     {L"%8.3e units", true},
        {L"%% %.1f %%", true},   {L"%lf", true},    {L"", false},
        {L"plain text", false},  {L"%s", false},    {L"%d", false},
        {L"%.1f / %.1f", false}, {L"%*.1f", false}, {L"50%", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DtmLib::IsSingleFloatFormat(row.format), row.single) << utf8::FromWide(row.format);
    }
}

// A format that is none for one number is logged and the value shown as it reads back (it was "%g",
// which loses digits).
TEST(FloatFormat, TranslatedTextThatIsNoFloatFormatShowsTheValueAsItReadsBack)
{
    LogCapture log(log4cxx::Level::getError());
    EXPECT_EQ(DtmLib::FormatFloat(21.5f, L"%s degrees"), L"21.5");
    EXPECT_EQ(DtmLib::FormatFloat(123456.7f, L"%.1f / %.1f"), L"123456.7");
    EXPECT_EQ(DtmLib::FormatFloat(21.5f, L"%.3f"), L"21.500");
    EXPECT_EQ(DtmLib::FormatFloat(21.5f, L""), L"21.5");
    EXPECT_EQ(log.Messages().size(), 2u) << "an empty format is none the item named";
    EXPECT_THAT(log.Messages(), Contains(HasSubstr("\"%s degrees\" is no format of one number")));
}

// A large float the device holds showed in fixed notation as 39 digits ("%.2f" of 3.4e38): from 1e15
// on a fixed conversion shows the shortest text that reads back to the same float, so that an entry
// left as shown gives the device's value back; other formats and values stay.
TEST(FloatFormat, LargeValuesShowTheDigitsAFloatHolds)
{
    const struct {
        float value;
        const wchar_t* format;
        const wchar_t* shown;
    } rows[] = {
        {3.4028235e38f, L"%.2f", L"3.4028235e+38"},
        {-3.4e38f, L"%.2f", L"-3.4e+38"},
        {1e16f, L"%.3f", L"1e+16"},
        {123456789.0f, L"%.2f", L"123456792.00"},
        {999999986991104.0f, L"%.0f", L"999999986991104"},
        {3.4028235e38f, L"%.2e", L"3.40e+38"},
        {3.4028235e38f, L"%g", L"3.40282e+38"},
        {std::numeric_limits<float>::infinity(), L"%.2f", L"inf"},
        {21.5f, L"%.2f", L"21.50"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(utf8::FromWide(row.format) + " " + std::to_string(row.value));
        EXPECT_EQ(DtmLib::FormatFloat(row.value, row.format), row.shown);
    }
    // In a message the first conversion is the value's; the text around it stays.
    EXPECT_EQ(DtmLib::LargeValueFormat(L"%% reads %.3f %s.", 1e38), L"%% reads %s %s.");
    EXPECT_EQ(DtmLib::LargeValueFormat(L"%s reads %.3f", 1e38), L"");
    EXPECT_EQ(DtmLib::LargeValueFormat(L"reads %.3f %s", 12.5), L"");
    EXPECT_EQ(DtmLib::LargeValueText(1e300), L"1e+300");
}

// The shortest text reads back to the very same float, where "%g" gave six digits.
TEST(FloatFormat, ShortestTextReadsBackToTheSameFloat)
{
    for (const float value :
         {0.1f, 21.456f, 123456.7f, -0.001953125f, 1e20f, 3.4028235e38f, 1.17549435e-38f, 16777217.0f, 0.3f, 100.0f}) {
        const std::wstring text = DtmLib::ShortestFloatText(value);
        EXPECT_EQ(std::strtof(utf8::FromWide(text).c_str(), nullptr), value) << utf8::FromWide(text);
        EXPECT_LE(text.size(), 15u) << utf8::FromWide(text);
    }
}

TEST(ValueFormat, EachTypeFormatAndValueGivesItsText)
{
    struct Row {
        DataItemType type;
        const wchar_t* format;
        CComVariant value;
        const wchar_t* text;
    };
    const Row rows[] = {
        // A Float with its format, from any number or from text.
        {DataItemType::Float, L"%.2f", CComVariant(21.456f), L"21.46"},
        {DataItemType::Float, L"%.3f", CComVariant(L"0.10000000149011611938"), L"0.100"},
        {DataItemType::Float, L"%.2f", CComVariant(12), L"12.00"},
        {DataItemType::Float, L"%e", CComVariant(1500.0f), L"1.500000e+03"},
        {DataItemType::Float, L"%.1f %%", CComVariant(99.94f), L"99.9 %"},
        // Without a format: the shortest text of the 32-bit value.
        {DataItemType::Float, L"", CComVariant(0.1f), L"0.1"},
        {DataItemType::Float, L"", CComVariant(0.1), L"0.1"},
        {DataItemType::Float, L"", CComVariant(L"0.10000000149011611938"), L"0.1"},  // the stored form
        {DataItemType::Float, L"", CComVariant(123456.7f), L"123456.7"},
        {DataItemType::Float, L"", CComVariant(3.0f), L"3"},
        {DataItemType::Float, L"", CComVariant(-12.25f), L"-12.25"},
        {DataItemType::Float, L"", CComVariant(1e20f), L"1e+20"},
        // What is not a number.
        {DataItemType::Float, L"%.2f", CComVariant(L"1.#QNAN"), L"NaN"},
        {DataItemType::Float, L"%.2f", CComVariant(L"-1.#IND"), L"NaN"},
        {DataItemType::Float, L"", CComVariant(std::numeric_limits<float>::quiet_NaN()), L"NaN"},
        {DataItemType::Float, L"", CComVariant(L"n/a"), L"NaN"},
        {DataItemType::Float, L"%.2f", CComVariant(), L""},
        // Other types are their text, whatever the format.
        {DataItemType::Int16, L"%.2f", CComVariant(7), L"7"},
        {DataItemType::String, L"", CComVariant(L"TT-101"), L"TT-101"},
        {DataItemType::UInt8, L"", CComVariant(BYTE{200}), L"200"},
    };
    for (const Row& row : rows) {
        CComVariant text;
        (void)text.ChangeType(VT_BSTR, &row.value);
        SCOPED_TRACE(utf8::FromWide(row.format) + " " + (text.vt == VT_BSTR ? utf8::FromWide(text.bstrVal) : ""));
        EXPECT_EQ(DtmLib::FormatItemValue(row.value, row.type, row.format), row.text);
    }
}

// The item's key translated; for an item without one the default's translation, when the language
// file has it as a format (without it the translation is the key itself).
TEST(ValueFormat, DisplayFormatOfAnItem)
{
    struct Row {
        const char* what;
        const wchar_t* key;
        const wchar_t* defaultFormat;  // translation of "DEFAULT_DISPLAY_FORMAT"; null: none
        const wchar_t* format;
    };
    const Row rows[] = {
        {"translated key", L"TEMP_FORMAT", L"%.1f", L"%.3f"},
        {"a format as key", L"%.2f", L"%.1f", L"%.2f"},
        {"a format as key is not looked up as a text", L"%.4e", L"%.1f", L"%.4e"},
        {"default", L"", L"%.1f", L"%.1f"},
        {"no default", L"", nullptr, L""},
        {"default that is no format", L"", L"value", L""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto translate = [&](const std::wstring& key) -> std::wstring {
            if (key == L"TEMP_FORMAT") return L"%.3f";
            if (key == L"%.4e") return L"looked up";  // strict mode would count such a look-up as a miss
            if (key == DtmLib::kDefaultDisplayFormatKey && row.defaultFormat != nullptr) return row.defaultFormat;
            return key;
        };
        EXPECT_EQ(DtmLib::DisplayFormat(row.key, translate), row.format);
    }
}

// The offline data set keeps what stored projects hold: twenty digits after the point.
TEST(ValueFormat, StoredFormOfAFloatIsUnchanged)
{
    EXPECT_EQ(DtmLib::StoredFloatText(0.1f), L"0.10000000149011611938");
    EXPECT_EQ(DtmLib::StoredFloatText(-12.25f), L"-12.25000000000000000000");
}

}  // namespace
}  // namespace wren::test
