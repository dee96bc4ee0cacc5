// Alert groups and alerts.

#include "ConfigTestSupport.h"

#include "DtmLib/config/AlertDefinitions.h"

#include <gtest/gtest.h>

using DtmLib::Alert;
using DtmLib::AlertDefinition;
using wren::test::ElementParser;

// An attribute missing from the XML is not an error. Text getters then give an empty string,
// numeric getters give 0, and the launch type falls back to kAlertLaunchOutsideContainer. Callers
// therefore cannot tell a missing attribute from one written empty or as 0.
TEST(Alert, AnAlertWithOnlyANameHasEmptyTextsZeroNumbersAndLaunchType1)
{
    ElementParser parser;
    const auto alert = parser.Parse<Alert>(L"<alert name='a1'/>");
    EXPECT_EQ(alert->GetNameAttribute(), L"a1");
    for (const std::wstring& text :
         {alert->GetItemName(), alert->GetIncludeIf(), alert->GetLabel(), alert->GetHelp(), alert->GetDescription(),
          alert->GetRecommendedAction(), alert->GetControlName(), alert->GetStatusImageName(), alert->GetControlType(),
          alert->GetControlUnitItem(), alert->GetControlLabel(), alert->GetIsDetailAvailable(),
          alert->GetTextboxLabel(), alert->GetGaugeStatusImage()}) {
        EXPECT_EQ(text, L"");
    }
    for (int number : {alert->GetFunctionId(), alert->GetHeight(), alert->GetLabelHeight(),
                       alert->GetDescriptionHeight(), alert->GetRAHeight()}) {
        EXPECT_EQ(number, 0);
    }
    EXPECT_EQ(alert->GetLaunchType(), DtmLib::kAlertLaunchOutsideContainer);
    // Even the name may be missing: the element still parses and reports an empty name.
    EXPECT_EQ(parser.Parse<Alert>(L"<alert/>")->GetNameAttribute(), L"");
}

TEST(Alert, ReadsItsAttributes)
{
    ElementParser parser;
    const auto alert = parser.Parse<Alert>(
        L"<alert name='electronics' itemName='alert_5_mode' includeIf='isWired' label='L' help='H' "
        L"description='D' recommendedAction='R' functionId='301' height='25px' controlName='cn' "
        L"statusImageName='si' controlType='ct' labelHeight='12' descriptionHeight='-3' rAHeight='40' "
        L"controlUnitItem='cu' controlLabel='cl' isDetailAvailable='yes' launchType='InsideContainer' "
        L"textboxlabel='tb' gaugestatusimage='gi'/>");
    EXPECT_EQ(alert->GetItemName(), L"alert_5_mode");
    EXPECT_EQ(alert->GetIncludeIf(), L"isWired");
    EXPECT_EQ(alert->GetLabel(), L"L");
    EXPECT_EQ(alert->GetHelp(), L"H");
    EXPECT_EQ(alert->GetDescription(), L"D");
    EXPECT_EQ(alert->GetRecommendedAction(), L"R");
    EXPECT_EQ(alert->GetFunctionId(), 301);
    // The height was written as '25px'. The number is taken from the leading digits and the unit
    // is dropped, giving 25.
    EXPECT_EQ(alert->GetHeight(), 25);
    EXPECT_EQ(alert->GetControlName(), L"cn");
    EXPECT_EQ(alert->GetStatusImageName(), L"si");
    EXPECT_EQ(alert->GetControlType(), L"ct");
    EXPECT_EQ(alert->GetLabelHeight(), 12);
    // A negative number is kept as written, not clamped to 0.
    EXPECT_EQ(alert->GetDescriptionHeight(), -3);
    EXPECT_EQ(alert->GetRAHeight(), 40);
    EXPECT_EQ(alert->GetControlUnitItem(), L"cu");
    EXPECT_EQ(alert->GetControlLabel(), L"cl");
    EXPECT_EQ(alert->GetIsDetailAvailable(), L"yes");
    EXPECT_EQ(alert->GetLaunchType(), DtmLib::kAlertLaunchInsideContainer);
    EXPECT_EQ(alert->GetTextboxLabel(), L"tb");
    EXPECT_EQ(alert->GetGaugeStatusImage(), L"gi");

    // Only the exact spelling 'InsideContainer' selects the inside launch. A different case,
    // another word or an empty value gives the outside launch, so a misspelt configuration changes
    // behaviour without failing to parse.
    for (const wchar_t* other : {L"insideContainer", L"INSIDECONTAINER", L"OutsideContainer", L""}) {
        const auto launched = parser.Parse<Alert>(std::wstring(L"<alert launchType='") + other + L"'/>");
        EXPECT_EQ(launched->GetLaunchType(), DtmLib::kAlertLaunchOutsideContainer) << other;
    }
}

// The group holds two alerts named 'a' with function ids 1 and 2, to show how the ordered
// collection and the lookup by name treat a duplicate differently.
TEST(AlertDefinition, FindsAlertsOfItsGroup)
{
    ElementParser parser;
    const auto group = parser.Parse<AlertDefinition>(
        L"<alertGroup name='active'><alert name='a' functionId='1'/><alert name='b' itemName='b_mode'>"
        L"<alertItems><alertItem name='b_status'/><alertItem name='b_detail'/></alertItems></alert>"
        L"<alert name='a' functionId='2'/></alertGroup>");

    // An assertion rather than an expectation, because the loop below dereferences the collection.
    ASSERT_NE(group->GetAlertCollection(), nullptr);
    std::vector<std::wstring> names;
    for (const auto* alert : *group->GetAlertCollection()) {
        names.push_back(alert->GetName());
    }
    // The collection keeps document order and both alerts named 'a'.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"b", L"a"}));

    EXPECT_TRUE(group->HasAlert(L"a"));
    ASSERT_NE(group->GetAlert(L"a"), nullptr);
    // Lookup by name yields the later duplicate: function id 2 from the third element, not 1 from
    // the first.
    EXPECT_EQ(group->GetAlert(L"a")->GetFunctionId(), 2);
    // Names are matched with case, so 'A' does not find 'a'.
    EXPECT_FALSE(group->HasAlert(L"A"));
    EXPECT_EQ(group->GetAlert(L"c"), nullptr);

    const Alert* b = group->GetAlert(L"b");
    ASSERT_NE(b, nullptr);
    // The nested items are reached through the generic child access of the parsed element, by tag
    // name, and they too keep their document order.
    const auto* alertItems = b->GetChild(L"alertItems");
    ASSERT_NE(alertItems, nullptr);
    std::vector<std::wstring> itemNames;
    for (const auto* item : *alertItems->GetChildren()) {
        itemNames.push_back(item->GetName());
    }
    EXPECT_EQ(itemNames, (std::vector<std::wstring>{L"b_status", L"b_detail"}));

    const auto empty = parser.Parse<AlertDefinition>(L"<alertGroup name='none'/>");
    // A group without alerts has an empty collection, not a null one, so it can be iterated
    // directly. Only the lookup of a single alert answers null.
    ASSERT_NE(empty->GetAlertCollection(), nullptr);
    EXPECT_TRUE(empty->GetAlertCollection()->empty());
    EXPECT_EQ(empty->GetAlert(L"a"), nullptr);
    EXPECT_FALSE(empty->HasAlert(L"a"));
}
