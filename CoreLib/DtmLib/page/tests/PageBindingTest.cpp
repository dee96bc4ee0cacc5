// Binding of a page's controls: indexes, item lists, data modes and user levels, charts.

#include "PageTestSupport.h"

#include "testsupport/LogCapture.h"
#include "testsupport/MainApartment.h"

#include <gmock/gmock.h>

#include <algorithm>

WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::size_t CountOf(const DtmLib::ItemCollection& items, const std::wstring& name)
{
    return static_cast<std::size_t>(
        std::count_if(items.begin(), items.end(), [&](const DtmLib::Item& item) { return item.name == name; }));
}

class PageBinding : public PageFixture {};

TEST_F(PageBinding, ItemListsFollowSourceStorageTypeAndCharts)
{
    OpenPage();
    struct Row {
        const wchar_t* item;
        std::size_t read, subscribed, staticItems;
    };
    // After binding and the first activation (which subscribes the static items once more).
    const Row rows[] = {
        {L"device_temperature", 3, 3, 0},  // Dynamic control, gauge, trend source
        {L"upper_range", 3, 4, 1},         // Static control; trend upper range and range source
        {L"units", 3, 4, 1},               // Static control, gauge's first item, trend y label
        {L"lower_range", 1, 0, 0},         // NonVolatile
        {L"poll_address", 2, 0, 0},        // two controls of one item
        {L"sensor_count", 1, 1, 0},        // ApplicationRequest
        {L"unit_label_item", 1, 1, 0},     // Dynamic
        {L"limit_high", 1, 1, 0},          // inactive control: only the trend's limit source
        {L"limit_low", 2, 1, 0},           // not subscribable control, and the trend's limit source
        {L"remote_value", 0, 0, 0},        // Dynamic, but not from the device
        {L"not_configured", 0, 0, 0},      // no data item
        {L"screen_item_a", 1, 1, 0},       // screen subscription without condition
        {L"screen_item_b", 0, 0, 0},       // condition not met
        {L"screen_item_c", 1, 1, 0},       // condition met
        {L"screen_item_d", 0, 0, 0},       // condition without feature
        {L"unit_source", 0, 1, 0},         // input of an enumeration entry's condition
        {L"not_an_item", 0, 0, 0},         // trend attribute that names no item
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(utf8::FromWide(row.item));
        EXPECT_EQ(CountOf(page->ReadItemsForTesting(), row.item), row.read);
        EXPECT_EQ(CountOf(page->SubscriptionItemsForTesting(), row.item), row.subscribed);
        EXPECT_EQ(CountOf(page->StaticItemsForTesting(), row.item), row.staticItems);
    }
}

TEST_F(PageBinding, IndexesHoldEveryNamedControlAndTheActiveDataControls)
{
    OpenPage();
    const auto& data = page->DataControlsForTesting();
    const auto& controls = page->DtmControlsForTesting();
    EXPECT_EQ(data.count(L"poll_address"), 2u);
    EXPECT_EQ(data.count(L"remote_value"), 1u);  // indexed and given its definition
    EXPECT_NE(Control(L"remote_value").DataItemDef(), nullptr);
    EXPECT_EQ(data.count(L"limit_high"), 0u);  // inactive
    EXPECT_EQ(data.count(L"not_configured"), 0u);
    EXPECT_EQ(data.count(L"TestGauge"), 0u);  // a gauge's name is no data item
    EXPECT_EQ(controls.count(L"caption_label"), 1u);
    EXPECT_EQ(controls.count(L"TestGauge"), 1u);
    EXPECT_EQ(controls.count(L"poll_address"), 2u);
    EXPECT_EQ(controls.count(L"limit_high"), 1u);
    EXPECT_EQ(page->SubscriptionControlsForTesting().count(L"units"), 1u);
    EXPECT_EQ(page->SubscriptionControlsForTesting().count(L""), 0u);  // empty names are passed over
    EXPECT_EQ(page->TrendControlsForTesting().count(L"TestTrend"), 1u);
    // Every data control starts not loaded; the inactive one too.
    EXPECT_THAT(CallsOf(L"limit_high", L"IDTMDataControl::SetMode")[0].args, ElementsAre(L"105", L"Insecure Value"));
}

TEST_F(PageBinding, GaugeIsInitialisedThenRegisteredAsDataAndSubscriptionControl)
{
    OpenPage();
    std::vector<std::wstring> order;
    for (const RecordedCall& call : Control(L"TestGauge").Recorder().Calls()) order.push_back(call.method);
    const auto at = [&](const wchar_t* method) {
        return std::find(order.begin(), order.end(), method) - order.begin();
    };
    EXPECT_LT(at(L"IDtmControl::Init"), at(L"IDTMDataControl::SetMode"));
    EXPECT_LT(at(L"IDTMDataControl::SetMode"), at(L"IDtmDataSubscriptionControlRange::putref_GaugeDataDef"));
    EXPECT_LT(at(L"IDtmDataSubscriptionControlRange::putref_GaugeDataDef"),
              at(L"IDtmDataSubscriptionControl::get_SubscriptionItems"));
    // The enumeration of its first item, "units".
    EXPECT_NE(Control(L"TestGauge").EnumDataDef(), nullptr);
    EXPECT_NE(Control(L"TestGauge").GaugeDataDef(), nullptr);
    EXPECT_NE(Control(L"TestTrend").TrendDataDef(), nullptr);
    EXPECT_NE(Control(L"TestWave").TrendDataDef(), nullptr);
}

struct DataModeCase {
    bool online;
    const wchar_t* control;
    bool enabled;
};

class PageDataMode : public PageFixture, public ::testing::WithParamInterface<DataModeCase> {};

TEST_P(PageDataMode, ControlOfTheOtherModeIsDisabled)
{
    dtm->PutApplicationData(L"DATA_MODE", CComVariant(GetParam().online));
    OpenPage();
    EXPECT_EQ(Control(GetParam().control).IsEnabled(), GetParam().enabled);
}

INSTANTIATE_TEST_SUITE_P(Table, PageDataMode,
                         ::testing::Values(DataModeCase{true, L"online_only", true},
                                           DataModeCase{true, L"offline_only", false}, DataModeCase{true, L"tag", true},
                                           DataModeCase{false, L"online_only", false},
                                           DataModeCase{false, L"offline_only", true},
                                           DataModeCase{false, L"tag", true}));

TEST_F(PageBinding, ObserverAndEmptyUserLevelDisableEveryDataControl)
{
    for (const wchar_t* level : {L"observer", L""}) {
        SCOPED_TRACE(utf8::FromWide(level));
        OpenPage(kSmallPageTemplate, L"TestScreen", true, level);
        EXPECT_FALSE(Control(L"device_temperature").IsEnabled());
        EXPECT_FALSE(Control(L"tag").IsEnabled());
        ClosePage();
    }
    OpenPage(kSmallPageTemplate, L"TestScreen", true, L"maintenance");
    EXPECT_TRUE(Control(L"tag").IsEnabled());
}

TEST_F(PageBinding, MissingDataModeLeavesTheControlOutOfTheIndex)
{
    dtm = FakeGenericDtm::Create();  // no application data at all
    ASSERT_TRUE(SUCCEEDED(dtm->LoadConfiguration(L"<configuration/>")));
    LogCapture log(log4cxx::Level::getError());
    OpenPage(kSmallPageTemplate);
    EXPECT_TRUE(page->DtmControlsForTesting().empty());
    EXPECT_THAT(log.Messages(), Contains(HasSubstr(" DtmUIBase::AddDtmControl GetApplicationData Failed; hr = ")));
}

TEST_F(PageBinding, FailingInitKeepsTheControlOutOfTheIndex)
{
    // The controls are made while the page is created: fail every Init of the process's new controls.
    LogCapture log(log4cxx::Level::getError());
    OpenPage(kSmallPageTemplate);
    TestDtmControl& control = Control(L"tag");
    control.Recorder().SetResult(L"IDtmControl::Init", E_FAIL);
    page->AddDtmControl(CComPtr<IDtmControl>(static_cast<IDtmControl*>(&control)));
    EXPECT_EQ(page->DtmControlsForTesting().count(L"tag"), 1u);  // the one bound at creation only
    EXPECT_THAT(log.Messages(), Contains(HasSubstr(" DtmUIBase::AddDtmControl Init Failed; hr = -2147467259")));
}

TEST_F(PageBinding, PageWithoutScreenLogsAndHasNoScreenSubscriptions)
{
    LogCapture log(log4cxx::Level::getError());
    OpenPage(kSmallPageTemplate, L"");
    EXPECT_TRUE(page->ScreenSubscriptionItemsForTesting().empty());
    EXPECT_THAT(log.Messages(), Contains("DtmUIBase::AddScreenSubscriptionItems ScreenDefinition Null"));
}

TEST_F(PageBinding, RemovingStaticItemsAlsoRemovesTheSameItemSubscribedByOthers)
{
    OpenPage();
    page->RemoveStaticItemsFromSubscribtion();
    EXPECT_EQ(CountOf(page->SubscriptionItemsForTesting(), L"units"), 0u);  // the gauge's and trend's entries too
    EXPECT_EQ(CountOf(page->SubscriptionItemsForTesting(), L"device_temperature"), 3u);
}

TEST_F(PageBinding, ControlLookupByIdAnswersOnlyControlsOfTheLibrary)
{
    OpenPage();
    EXPECT_TRUE(page->GetDtmControlFromID(1019));       // a label: IDtmControl only
    EXPECT_FALSE(page->GetDtmDataControlFromID(1019));  // but no data control
    EXPECT_TRUE(page->GetDtmDataControlFromID(1004));
    EXPECT_FALSE(page->GetDtmControlFromID(1020));  // a plain button
    EXPECT_FALSE(page->GetDtmControlFromID(4711));  // no such item
    EXPECT_EQ(page->ClearHot(4711), E_FAIL);
    EXPECT_EQ(page->SetDtmDataControlName(4711, L"x"), 1);
    EXPECT_EQ(page->SetDtmDataControlName(1019, L"renamed_label"), 0);
    EXPECT_EQ(page->DtmControlsForTesting().count(L"caption_label"), 1u);  // the index stays
    ClosePage();
}

// The screen container had nine of the classes, so a screen opened by its own function missed the
// post-processors that the same screen ran beside the navigation menu.
TEST(PostProcessorRegistry, ScreenAndNavigationContainersRegisterTheSameClasses)
{
    using DtmLib::PostProcessorNames;
    using DtmLib::PostProcessorSet;
    EXPECT_EQ(PostProcessorNames(PostProcessorSet::Navigation).size(), 31u);
    EXPECT_EQ(PostProcessorNames(PostProcessorSet::Screen), PostProcessorNames(PostProcessorSet::Navigation));
    EXPECT_EQ(PostProcessorNames(PostProcessorSet::Navigation).front(), L"OverviewPostProcessor");
    EXPECT_THAT(
        PostProcessorNames(PostProcessorSet::Method),
        ElementsAre(L"ShowMsgOneBurstVariablesPostProcessor", L"ShowMsgTwoBurstVariablesPostProcessor",
                    L"ShowMsgThreeBurstVariablesPostProcessor", L"ShowMsgOneBurstVariablesBrodCastPostProcessor",
                    L"ShowMsgTwoBurstVariablesBrodCastPostProcessor",
                    L"ShowMsgThreeBurstVariablesBrodCastPostProcessor"));
}

TEST(PostProcessorRegistry, MissingClassesAreLoggedAndSkipped)
{
    // None of the device's classes is loaded in this program.
    LogCapture log(log4cxx::Level::getError());
    DtmLib::PostProcessorRegistry registry;
    EXPECT_EQ(DtmLib::RegisterPostProcessors(registry, DtmLib::PostProcessorSet::Method), 0u);
    EXPECT_EQ(registry.Count(), 0u);
    EXPECT_EQ(log.Messages().size(), 6u);
    EXPECT_THAT(log.Messages(), Contains(HasSubstr("ShowMsgTwoBurstVariablesPostProcessor; skipped")));
    registry.RegisterPostProcessor(L"X", RUNTIME_CLASS(TestRecordingPostProcessor));
    registry.RegisterPostProcessor(L"X", nullptr);  // a later registration replaces the earlier one
    EXPECT_EQ(registry.Find(L"X"), nullptr);
}

}  // namespace
}  // namespace wren::test
