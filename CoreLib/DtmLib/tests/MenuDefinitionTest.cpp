// Menu groups and menu items of the navigation sections.

#include "ConfigTestSupport.h"

#include "DtmLib/config/MenuDefinitions.h"
#include "DtmLib/config/Section.h"

#include <gtest/gtest.h>

using namespace DtmLib;
using wren::test::ElementParser;

// One document covers the whole tree: a group holding an item and another group, which nests once
// more. The test walks down from the section by child name.
TEST(MenuDefinitions, GroupsNestAndItemsKeepTheirTexts)
{
    ElementParser parser;
    const auto navigation = parser.Parse<Section>(
        L"<navigationSection><menuGroup name='device' key='dk' treeName='Device' iconPath='d.ico' functionId='100'>"
        L"<menuItem name='overview' action='open' includeIf='isWired' key='ok' functionId='0100'/>"
        L"<menuGroup name='methods'><menuGroup name='service'><menuItem name='reset'/></menuGroup></menuGroup>"
        L"</menuGroup></navigationSection>");

    const auto* device = DefinitionCast<MenuGroupDefinition>(navigation->GetChild(L"device"));
    // The cast result is asserted before the getters are called, since a missing child or a child
    // of another type would otherwise be dereferenced as null.
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->GetKey(), L"dk");
    EXPECT_EQ(device->GetTreeName(), L"Device");
    EXPECT_EQ(device->GetIconPath(), L"d.ico");
    EXPECT_EQ(device->GetFunctionId(), L"100");

    const auto* overview = DefinitionCast<MenuItem>(device->GetChild(L"overview"));
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->GetAction(), L"open");
    EXPECT_EQ(overview->GetIncludeIf(), L"isWired");
    EXPECT_EQ(overview->GetKey(), L"ok");
    EXPECT_EQ(overview->GetFunctionId(), L"0100");  // text, not a number

    const auto* methods = DefinitionCast<MenuGroupDefinition>(device->GetChild(L"methods"));
    ASSERT_NE(methods, nullptr);
    // The groups methods and service carry nothing but a name, so nesting must not depend on the
    // optional attributes.
    const auto* service = DefinitionCast<MenuGroupDefinition>(methods->GetChild(L"service"));
    ASSERT_NE(service, nullptr);
    const auto* reset = DefinitionCast<MenuItem>(service->GetChild(L"reset"));
    ASSERT_NE(reset, nullptr);
    // Attributes left out read as empty text. Nothing is inherited either: the outer group has
    // functionId 100, yet this item reports none.
    EXPECT_EQ(reset->GetAction(), L"");
    EXPECT_EQ(reset->GetIncludeIf(), L"");
    EXPECT_EQ(reset->GetFunctionId(), L"");
}
