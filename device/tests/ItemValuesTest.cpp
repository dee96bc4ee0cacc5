/*
 * Checks which texts count as not a number: "nan" in either case anywhere in the text, even in
 * "Banana", or a lone "#", but neither empty text nor "inf".
 */
#include "device/model/ItemValues.h"

#include <gtest/gtest.h>

namespace {

struct NanCase {
    const wchar_t* text;
    bool nan;
};

TEST(IsNanValueString, TellsNumbersFromNotANumberTexts)
{
    const NanCase cases[] = {
        {L"12.5", false}, {L"", false},      {L"-0.000001", false}, {L"1e+30", false},
        {L"NaN", true},   {L"nan", true},    {L"-NAN(ind)", true},  {L"1.#QNAN", true},
        {L"#", true},     {L"Banana", true}, {L"inf", false},
    };
    for (const NanCase& c : cases)
        EXPECT_EQ(IsNanValueString(c.text), c.nan) << testing::PrintToString(std::wstring(c.text));
}

}  // namespace
