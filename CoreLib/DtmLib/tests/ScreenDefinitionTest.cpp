// Screens, use cases with their screen infos, and the function-naming elements.

#include "ConfigTestSupport.h"

#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/config/UseCaseDefinitions.h"

#include <gtest/gtest.h>

using DtmLib::ScreenDefinition;
using DtmLib::ScreenInfo;
using DtmLib::UseCaseDefinition;
using wren::test::ElementParser;
using wren::test::Names;

namespace {}  // namespace

// One element with all its attributes is compared with a bare one, so both the reading and the
// values for missing attributes are fixed here.
TEST(ScreenDefinition, ReadsItsAttributes)
{
    ElementParser parser;
    const auto screen = parser.Parse<ScreenDefinition>(
        L"<screen name='Overview' type='Tab' description='d' recommendedAction='r' deviceImage='i' status='s' "
        L"functionId='100' popupFunctionId='12abc' buttonText='b' alertName='an' alertGroup='ag' "
        L"textboxlabel='tb' gaugestatusimage='gi'/>");
    EXPECT_EQ(screen->GetType(), L"Tab");
    EXPECT_EQ(screen->GetDescription(), L"d");
    EXPECT_EQ(screen->GetRecommendedAction(), L"r");
    EXPECT_EQ(screen->GetDeviceImage(), L"i");
    EXPECT_EQ(screen->GetStatus(), L"s");
    EXPECT_EQ(screen->GetFunctionId(), 100);
    // The number is read from the leading digits and stops at the first other character, so
    // '12abc' gives 12 rather than an error or 0.
    EXPECT_EQ(screen->GetPopupFunctionId(), 12);
    EXPECT_EQ(screen->GetButtonText(), L"b");
    EXPECT_EQ(screen->GetAlertName(), L"an");
    EXPECT_EQ(screen->GetAlertGroup(), L"ag");
    EXPECT_EQ(screen->GetTextboxLabel(), L"tb");
    EXPECT_EQ(screen->GetGaugeStatusImage(), L"gi");

    const auto bare = parser.Parse<ScreenDefinition>(L"<screen name='Bare'/>");
    // A missing number reads as 0 and a missing text as empty, so a caller cannot tell a missing
    // functionId from functionId='0' by this getter.
    EXPECT_EQ(bare->GetFunctionId(), 0);
    EXPECT_EQ(bare->GetPopupFunctionId(), 0);
    EXPECT_EQ(bare->GetType(), L"");
}

TEST(ScreenDefinition, ListsSubscriptionsPostProcessorsAndPreWriteActions)
{
    ElementParser parser;
    const auto screen = parser.Parse<ScreenDefinition>(
        L"<screen name='Overview'><subscriptionItems><subscriptionItem name='pv'/><subscriptionItem name='sv' "
        L"includeIf='isWired'/></subscriptionItems><screenPostProcessors/>"
        L"<preWriteActions><screenPreWriteAction name='check' module='DTMWrenRev1.Check'/></preWriteActions>"
        L"</screen>");
    // The lists come back as pointers that are null when their element is missing, so they have to
    // be tested before use.
    ASSERT_NE(screen->GetSubscriptionItems(), nullptr);
    EXPECT_EQ(Names(screen->GetSubscriptionItems()), (std::vector<std::wstring>{L"pv", L"sv"}));
    ASSERT_NE(screen->GetScreenPostProcessors(), nullptr);
    // An element that is present but has no children gives a list that exists and is empty; the
    // bare screen below gives null instead.
    EXPECT_TRUE(screen->GetScreenPostProcessors()->empty());
    ASSERT_NE(screen->GetScreenPreWriteActions(), nullptr);
    // Find returns the general definition type, and the cast gives null for another class, so the
    // result is asserted before its module is read.
    const auto* action = DtmLib::DefinitionCast<DtmLib::ScreenPreWriteActionDefinition>(
        screen->GetScreenPreWriteActions()->Find(L"check"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetModule(), L"DTMWrenRev1.Check");

    const auto bare = parser.Parse<ScreenDefinition>(L"<screen name='Bare'/>");
    // None of the three container elements is in the XML, and no empty list is made up for them.
    EXPECT_EQ(bare->GetSubscriptionItems(), nullptr);
    EXPECT_EQ(bare->GetScreenPostProcessors(), nullptr);
    EXPECT_EQ(bare->GetScreenPreWriteActions(), nullptr);
}

TEST(FunctionDefinitions, ReadModuleAndIncludeIf)
{
    ElementParser parser;
    const auto postProcessor = parser.Parse<DtmLib::ScreenPostprocessorDefinition>(
        L"<screenPostProcessor name='OverviewPost' module='DTMWrenRev1.OverviewPost' includeIf='isWired'/>");
    EXPECT_EQ(postProcessor->GetModule(), L"DTMWrenRev1.OverviewPost");
    EXPECT_EQ(postProcessor->GetIncludeIf(), L"isWired");
    // Without the attributes both getters return empty text; a missing includeIf is therefore seen
    // as an empty name, not as a null.
    const auto always = parser.Parse<DtmLib::ScreenPostprocessorDefinition>(L"<screenPostProcessor name='p'/>");
    EXPECT_EQ(always->GetModule(), L"");
    EXPECT_EQ(always->GetIncludeIf(), L"");
    // The feature and module elements read the same attribute name as the post-processor, each
    // through its own definition class.
    EXPECT_EQ(parser.Parse<DtmLib::FeatureDefinition>(L"<feature name='f' module='DTMWrenRev1.IsWired'/>")->GetModule(),
              L"DTMWrenRev1.IsWired");
    EXPECT_EQ(parser.Parse<DtmLib::ModuleDefinition>(L"<module name='m' module='Lib.Fn'/>")->GetModule(), L"Lib.Fn");
}

TEST(UseCaseDefinition, ReadsItsAttributesWithTheFlagRules)
{
    // Flags compare the exact text and keep their default otherwise. apply and isPopupOnPopup
    // start false and need 'true'; applyAll starts true and needs 'false'. So apply='True' stays
    // false, applyAll='False' stays true, and an empty applyAll is still true. The type follows
    // the same strictness: 'Tab' gives a tab, while 'tab' or nothing gives a dialog.
    const struct {
        const wchar_t* attributes;
        int screenType;
        const wchar_t* operationalMode;
        bool apply;
        bool applyAll;
        bool isPopupOnPopup;
    } cases[] = {
        {L"", DtmLib::kScreenTypeDialog, L"", false, true, false},
        {L"type='Tab'", DtmLib::kScreenTypeTab, L"", false, true, false},
        {L"type='tab'", DtmLib::kScreenTypeDialog, L"", false, true, false},
        {L"type='Dialog' operationalMode='Online'", DtmLib::kScreenTypeDialog, L"Online", false, true, false},
        {L"apply='true' applyAll='false' isPopupOnPopup='true'", DtmLib::kScreenTypeDialog, L"", true, false, true},
        {L"apply='True' applyAll='False' isPopupOnPopup='1'", DtmLib::kScreenTypeDialog, L"", false, true, false},
        {L"applyAll=''", DtmLib::kScreenTypeDialog, L"", false, true, false},
    };
    ElementParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "attributes " << c.attributes);
        // The case text is pasted into the element, so the first case parses a use case with no
        // attributes at all.
        const auto useCase = parser.Parse<UseCaseDefinition>(std::wstring(L"<useCase ") + c.attributes + L"/>");
        EXPECT_EQ(useCase->GetScreenType(), c.screenType);
        EXPECT_EQ(useCase->GetOperationalMode(), c.operationalMode);
        EXPECT_EQ(useCase->GetApply(), c.apply);
        EXPECT_EQ(useCase->GetApplyAll(), c.applyAll);
        EXPECT_EQ(useCase->GetIsPopupOnPopup(), c.isPopupOnPopup);
    }
    const auto texts = parser.Parse<UseCaseDefinition>(
        L"<useCase name='Reset' id='300' progId='DTMWrenRev1.DtmMethod' module='DTMWrenRev1' method='MasterReset' "
        L"features='a,b'/>");
    // The id stays text here, unlike the functionId of a screen, which is turned into a number.
    EXPECT_EQ(texts->GetId(), L"300");
    EXPECT_EQ(texts->GetProgId(), L"DTMWrenRev1.DtmMethod");
    EXPECT_EQ(texts->GetModule(), L"DTMWrenRev1");
    EXPECT_EQ(texts->GetMethod(), L"MasterReset");
    EXPECT_EQ(texts->GetFeatures(), L"a,b");

    // An object built by code has other defaults than a parsed one: mode OfflineOnline instead of
    // empty text, and a tab instead of a dialog. Code that swaps one way of creating it for the
    // other changes behaviour.
    const UseCaseDefinition byCode;
    EXPECT_EQ(byCode.GetOperationalMode(), L"OfflineOnline");
    EXPECT_EQ(byCode.GetScreenType(), DtmLib::kScreenTypeTab);
    EXPECT_TRUE(byCode.GetApplyAll());
}

TEST(UseCaseDefinition, IsAvailableByItsOperationalMode)
{
    // Just the exact texts 'Online' and 'Offline' restrict a use case. A missing mode,
    // 'OfflineOnline' and an unknown text such as 'online' in lower case leave it available in
    // both states.
    const struct {
        const wchar_t* attributes;
        bool online;
        bool offline;
    } cases[] = {
        {L"", true, true},
        {L"operationalMode='OfflineOnline'", true, true},
        {L"operationalMode='Online'", true, false},
        {L"operationalMode='Offline'", false, true},
        {L"operationalMode='online'", true, true},
    };
    ElementParser parser;
    for (const auto& c : cases) {
        const auto useCase = parser.Parse<UseCaseDefinition>(std::wstring(L"<useCase ") + c.attributes + L"/>");
        // The argument says whether the device side is online: true asks for the online column,
        // false for the offline one.
        EXPECT_EQ(useCase->IsAvailable(true), c.online) << c.attributes;
        EXPECT_EQ(useCase->IsAvailable(false), c.offline) << c.attributes;
    }
}

TEST(ScreenInfo, ParsedAndBuiltByCodeDifferInTheirDefaults)
{
    // The two ways of creation differ in order (-1 against 0), cancel page ('MethodCancelPage'
    // against empty) and process value (an empty VARIANT against an empty string). The two enable
    // flags are true in both.
    const ScreenInfo byCode;
    EXPECT_EQ(byCode.GetOrder(), -1);
    EXPECT_TRUE(byCode.GetEnableCancel());
    EXPECT_TRUE(byCode.GetEnableOK());
    EXPECT_EQ(byCode.GetCancelPage(), L"MethodCancelPage");
    EXPECT_EQ(byCode.GetProcessValue().vt, VT_EMPTY);

    ElementParser parser;
    const auto parsed = parser.Parse<ScreenInfo>(L"<screenInfo/>");
    EXPECT_EQ(parsed->GetScreenName(), L"");
    // GetName falls back to the element's tag when there is no name attribute, while GetScreenName
    // stays empty. Use the latter to find out whether a page was named.
    EXPECT_EQ(parsed->GetName(), L"screenInfo");
    EXPECT_EQ(parsed->GetOrder(), 0);
    EXPECT_TRUE(parsed->GetEnableCancel());
    EXPECT_TRUE(parsed->GetEnableOK());
    EXPECT_EQ(parsed->GetCancelPage(), L"");
    // A local copy keeps the string alive for the check, and the type is asserted first because
    // bstrVal is meaningful just for VT_BSTR.
    const CComVariant processValue = parsed->GetProcessValue();
    ASSERT_EQ(processValue.vt, VT_BSTR);
    EXPECT_STREQ(processValue.bstrVal, L"");
}

TEST(ScreenInfo, ReadsItsAttributesWithTheFlagRules)
{
    ElementParser parser;
    const auto page = parser.Parse<ScreenInfo>(
        L"<screenInfo name='SensorPage1' order='2' functionId='201' subscriptionInterval='500' includeIf='isWired' "
        L"canSubscriped='true' canPrint='true' printGroupName='sensorPrint' dynamicSubsription='true' "
        L"finishButton='true' message='msgKey' isAbortPage='true' enableCancel='false' enableOK='false' "
        L"delayInterval='30' processItem='pv' unitItem='units' processValue='4.0' nextPage='SensorPage2' "
        L"cancelPage='Cancelled' previousPage='Start'/>");
    EXPECT_EQ(page->GetScreenName(), L"SensorPage1");
    EXPECT_EQ(page->GetOrder(), 2);
    EXPECT_EQ(page->GetFunctionId(), 201);
    EXPECT_EQ(page->GetSubscriptionInterval(), 500);
    EXPECT_EQ(page->GetIncludeIf(), L"isWired");
    // The attribute names canSubscriped and dynamicSubsription are part of the file format as
    // spelt; correcting them in the reader would make existing files lose these flags.
    EXPECT_TRUE(page->GetCanSubscriped());
    EXPECT_TRUE(page->GetCanPrint());
    EXPECT_EQ(page->GetPrintGroupName(), L"sensorPrint");
    EXPECT_TRUE(page->GetDynamicSubsription());
    EXPECT_TRUE(page->GetFinishButton());
    EXPECT_EQ(page->GetMessageKey(), L"msgKey");
    EXPECT_TRUE(page->GetIsAbortPage());
    EXPECT_FALSE(page->GetEnableCancel());
    EXPECT_FALSE(page->GetEnableOK());
    EXPECT_EQ(page->GetDelayInterval(), 30);
    EXPECT_EQ(page->GetProcessItem(), L"pv");
    EXPECT_EQ(page->GetUnitItem(), L"units");
    const CComVariant processValue = page->GetProcessValue();
    ASSERT_EQ(processValue.vt, VT_BSTR);
    // The process value keeps its text: '4.0' is not turned into the number 4, so its decimals
    // survive.
    EXPECT_STREQ(processValue.bstrVal, L"4.0");
    EXPECT_EQ(page->GetNextPage(), L"SensorPage2");
    EXPECT_EQ(page->GetCancelPage(), L"Cancelled");
    EXPECT_EQ(page->GetPreviousPage(), L"Start");

    // Only the exact texts count; the attribute names are spelt as the file has them.
    const auto loose = parser.Parse<ScreenInfo>(
        L"<screenInfo canSubscribed='true' dynamicSubscription='true' enableOK='False' enableCancel='FALSE' "
        L"finishButton='True'/>");
    // The correctly spelt attributes are not recognised, so both flags keep their default of false
    // although the text says 'true'.
    EXPECT_FALSE(loose->GetCanSubscriped());
    EXPECT_FALSE(loose->GetDynamicSubsription());
    // 'False' and 'FALSE' are not the exact 'false', so the two buttons stay enabled.
    EXPECT_TRUE(loose->GetEnableOK());
    EXPECT_TRUE(loose->GetEnableCancel());
    EXPECT_FALSE(loose->GetFinishButton());
}

// The order attributes 2 and 1 do not rearrange the children: Page2 stands first in the document
// and comes first here. Sorting by GetOrder is left to the user of the list.
TEST(UseCaseDefinition, ListsItsScreenInfosInDocumentOrder)
{
    ElementParser parser;
    const auto useCase = parser.Parse<UseCaseDefinition>(
        L"<useCase name='ConfigureSensor' id='200'><screenInfo name='Page2' order='2'/>"
        L"<screenInfo name='Page1' order='1'/></useCase>");
    std::vector<std::wstring> pages;
    for (auto* child : *useCase->GetChildren()) {
        const auto* page = DtmLib::DefinitionCast<ScreenInfo>(child);
        ASSERT_NE(page, nullptr);
        pages.push_back(page->GetScreenName());
    }
    EXPECT_EQ(pages, (std::vector<std::wstring>{L"Page2", L"Page1"}));
}
