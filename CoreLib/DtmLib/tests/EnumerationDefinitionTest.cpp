// Enumerations, their entries and the screen items.

#include "ConfigTestSupport.h"

#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/config/ScreenItemDefinitions.h"

#include <gtest/gtest.h>

using DtmLib::EnumerationDefinition;
using DtmLib::EnumItem;
using wren::test::ElementParser;

// Codes are compared as text and in document order. Of the two entries with code '1' the first
// wins, and '01' is a code of its own, not another spelling of 1.
TEST(EnumerationDefinition, GivesTheLabelOfTheFirstEntryWithTheExactCode)
{
    ElementParser parser;
    const auto enumeration = parser.Parse<EnumerationDefinition>(
        L"<enumeration name='units'><enum code='1' label='first'/><enum code='01' label='second'/>"
        L"<enum code='1' label='third'/><enum code='x'/><enum code='A' label='upper'/></enumeration>");
    // Blanks around a code are not trimmed and case counts. An empty result is ambiguous: 'x'
    // matches an entry without a label, while 'a' matches no entry, and both give empty text.
    const struct {
        const wchar_t* code;
        const wchar_t* label;
    } cases[] = {
        {L"1", L"first"}, {L"01", L"second"}, {L" 1", L""}, {L"1 ", L""}, {L"x", L""},  // matched, without a label
        {L"a", L""},      {L"A", L"upper"},   {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(enumeration->GetEnumLabel(c.code), c.label) << "code \"" << c.code << "\"";
    }
    EXPECT_EQ(parser.Parse<EnumerationDefinition>(L"<enumeration name='empty'/>")->GetEnumLabel(L"1"), L"");
}

TEST(EnumItem, ReadsItsAttributes)
{
    // Without a name attribute, GetName falls back to the tag name "enum" while GetNameAttribute
    // stays empty, so only the latter tells whether a name was written. The function id takes the
    // leading number, so '12abc' gives 12, and it is 0 when absent.
    const struct {
        const wchar_t* element;
        const wchar_t* nameAttribute;
        const wchar_t* name;
        const wchar_t* label;
        const wchar_t* code;
        int functionId;
    } cases[] = {
        {L"<enum name='degC' label='Celsius' code='32' functionId='7'/>", L"degC", L"degC", L"Celsius", L"32", 7},
        {L"<enum code='33'/>", L"", L"enum", L"", L"33", 0},
        {L"<enum functionId='12abc'/>", L"", L"enum", L"", L"", 12},
        {L"<enum functionId='-4'/>", L"", L"enum", L"", L"", -4},
    };
    ElementParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "element " << c.element);
        const auto entry = parser.Parse<EnumItem>(c.element);
        EXPECT_EQ(entry->GetNameAttribute(), c.nameAttribute);
        EXPECT_EQ(entry->GetName(), c.name);
        EXPECT_EQ(entry->GetLabel(), c.label);
        EXPECT_EQ(entry->GetCode(), c.code);
        EXPECT_EQ(entry->GetFunctionId(), c.functionId);
    }
}

TEST(ScreenItemDefinition, ReadsTypeAndUnitItem)
{
    ElementParser parser;
    const auto items = parser.Parse<DtmLib::ScreenItemsDefinition>(
        L"<screenItems name='overview'><screenItem name='pv' type='gauge' "
        L"unitItem='units'/><screenItem/></screenItems>");
    // The item without attributes counts as a child too.
    ASSERT_EQ(items->GetChildren()->Count(), 2u);
    const auto* pv = DtmLib::DefinitionCast<DtmLib::ScreenItemDefinition>(items->GetChild(L"pv"));
    ASSERT_NE(pv, nullptr);
    EXPECT_EQ(pv->GetType(), L"gauge");
    EXPECT_EQ(pv->GetUnitItem(), L"units");
    // The second item has no name and is therefore looked up by its tag; its absent attributes
    // read as empty text.
    const auto* bare = DtmLib::DefinitionCast<DtmLib::ScreenItemDefinition>(items->GetChild(L"screenItem"));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetType(), L"");
    EXPECT_EQ(bare->GetUnitItem(), L"");
}
