/*
 * Exercises the configuration helper, which turns XML elements into definition objects and caches
 * them by name, against a fake business object that records its calls. A table of getters drives
 * the shared rules for caching, empty names, missing elements and clearing, so each getter passes
 * through the same steps. The recorded call counts tell a cached answer from a fetched one. List
 * sections and loaded data items are read from the helper's own root instead, and tests that need
 * a helper without a root or business object build one by hand.
 */
#include "DtmLib/config/DtmConfigurationHelper.h"

#include "ConfigTestSupport.h"
#include "DataSourceTestSupport.h"
#include "testsupport/LogCapture.h"

#include "DtmLib/config/AlertDefinitions.h"
#include "DtmLib/config/ChannelDefinitions.h"
#include "DtmLib/config/ChartDefinitions.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DeviceInformationDefinitions.h"
#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/DtmDataGaugeDefinition.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/ItemListDefinitions.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/config/UseCaseDefinitions.h"

#include "platform/automation/ComSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

using namespace DtmLib;
using ::testing::ElementsAre;
using wren::test::HelperFixture;
using wren::test::LogCapture;

namespace {

// The name under which the recorder counts element requests. It has to equal the recorded text
// exactly, or the tests that expect zero calls would pass without checking anything.
constexpr wchar_t kGetElementXml[] = L"IGenericDtm::GetElementXml";

// The fake serves the same file that the helper's own root was loaded from, so an element can be
// reached on both paths, yet each path builds its own objects.
std::wstring FixtureConfiguration() { return wren::test::ReadTestData(L"DtmConfiguration.xml"); }

// Captured log lines are narrow strings while the names and some expected messages in the table
// are wide, so those are converted before they are compared or joined.
std::string Narrow(const std::wstring& text) { return wren::test::ToUtf8(text); }

// One getter of the family with an element of the fixture configuration.
struct GetterCase {
    const char* getter;
    // Hides the return type of the getter behind the base class, so that one loop can call them
    // all. The tests never delete the returned pointer, as it belongs to the helper's cache.
    std::function<ConfigurationElementDefinition*(DtmConfigurationHelper&, const std::wstring&)> get;
    // Section and element are the two arguments expected in the request to the business object;
    // the element is also the name passed to the getter.
    const wchar_t* section;
    const wchar_t* element;
    // True for the eleven getters whose cache ClearCaches empties, false for the six whose
    // definitions survive it.
    bool clearedByClearCaches;
    // The whole line logged for an empty name, compared literally.
    const char* emptyNameMessage;
    // The start of the line logged for a missing element; the tests append the name that was asked
    // for. The spaces at its end are part of the comparison.
    const wchar_t* notFoundMessage;
};

// Deduces the definition class from the member pointer and wraps the getter. The conversion to the
// base pointer needs the complete class, which is why the headers of the definition classes are
// included above.
template <class T>
std::function<ConfigurationElementDefinition*(DtmConfigurationHelper&, const std::wstring&)> Getter(
    T* (DtmConfigurationHelper::*getter)(const std::wstring&))
{
    // The member pointer is captured by value, so the wrapper stays valid after this function has
    // returned.
    return [getter](DtmConfigurationHelper& helper, const std::wstring& name) -> ConfigurationElementDefinition* {
        return (helper.*getter)(name);
    };
}

const std::vector<GetterCase>& GetterCases()
{
    using H = DtmConfigurationHelper;
    // Built once and then shared, so the row order is the same in each call, which the clearing
    // test relies on when it matches pointers by index. GetDataItemDefinition also has an overload
    // that takes a number; the parameter type of Getter picks the one that takes a name.
    static const std::vector<GetterCase> cases = {
        {"GetDataItemDefinition", Getter<DataItemDefinition>(&H::GetDataItemDefinition), L"dataItemSection",
         L"sensor1_digital_units", true, "DtmConfigurationHelper::GetDataItemDefinition itemName is empty",
         L"DtmConfigurationHelper::GetDataItemDefinition datanode is null for item =  "},
        {"GetDtmDataGaugeDefinition", Getter(&H::GetDtmDataGaugeDefinition), L"dtmDataGaugeSection", L"pvGauge", false,
         "DtmConfigurationHelper::GetDtmDataGaugeDefinition itemName is empty",
         L"DtmConfigurationHelper::GetDtmDataGaugeDefinition datanode is null for item =  "},
        {"GetEnumerationDefinition", Getter(&H::GetEnumerationDefinition), L"enumerationSection", L"temperatureUnits",
         true, "DtmConfigurationHelper::GetEnumerationDefinition enumName is empty",
         L"DtmConfigurationHelper::GetEnumerationDefinition enumerationNode is null for item =  "},
        {"GetScreenDefinition", Getter(&H::GetScreenDefinition), L"screenSection", L"Overview", true,
         "DtmConfigurationHelper::GetScreenDefinition itemName is empty",
         L"DtmConfigurationHelper::GetScreenDefinition screenNode is null for item =  "},
        {"GetUseCaseDefinition", Getter(&H::GetUseCaseDefinition), L"useCaseSection", L"ConfigureSensor", true,
         "DtmConfigurationHelper::GetUseCaseDefinition itemName is empty",
         L"DtmConfigurationHelper::GetUseCaseDefinition enumerationNode is null for item =  "},
        {"GetValidatorDefinition", Getter(&H::GetValidatorDefinition), L"validatorSection", L"rangeValidation", true,
         "DtmConfigurationHelper::GetValidatorDefinition validatorName is empty",
         L"DtmConfigurationHelper::GetValidatorDefinition validatorNode is null for item =  "},
        {"GetFeatureDefinition", Getter(&H::GetFeatureDefinition), L"featureSection", L"isWired", true,
         "DtmConfigurationHelper::GetFeatureDefinition itemName is empty",
         L"DtmConfigurationHelper::GetFeatureDefinition featureNode is null for item =  "},
        {"GetPrintDefinition", Getter(&H::GetPrintDefinition), L"printSection", L"sensorPrint", true,
         "DtmConfiguration::GetPrintDefinition groupName is empty",
         L"DtmConfiguration::GetPrintDefinition printNode is null for item =  "},
        {"GetModuleDefinition", Getter(&H::GetModuleDefinition), L"moduleSection", L"onUnitChanged", true,
         "DtmConfigurationHelper::GetModuleDefinition itemName is empty",
         L"DtmConfigurationHelper::GetModuleDefinition xmlNode is null for item =  "},
        {"GetDeviceInformationDefinition", Getter(&H::GetDeviceInformationDefinition), L"deviceInformationSection",
         L"Wren V01 Wireless DTM 5B1F01h", true,
         "DtmConfigurationHelper::GetDeviceInformationDefinition itemName is empty",
         L"DtmConfigurationHelper::GetDeviceInformationDefinition xmlNode is null for item =  "},
        {"GetAlertDefinition", Getter(&H::GetAlertDefinition), L"alertSection", L"activeAlerts", true,
         "DtmConfigurationHelper::GetAlertDefinition itemName is empty",
         L"DtmConfigurationHelper::GetAlertDefinition xmlNode is null for item =  "},
        {"GetChannelModuleDefinition", Getter(&H::GetChannelModuleDefinition), L"channelModuleSection", L"standard",
         true, "DtmConfigurationHelper::GetChannelModuleDefinition itemName is empty",
         L"DtmConfigurationHelper::GetChannelModuleDefinition xmlNode is null for item =  "},
        {"GetChannelDefinition", Getter(&H::GetChannelDefinition), L"channelSection", L"PV", false,
         "DtmConfigurationHelper::GetChannelDefinition itemName is empty",
         L"DtmConfigurationHelper::GetChannelDefinition xmlNode is null for item =  "},
        {"GetDtmTrendDefinition", Getter(&H::GetDtmTrendDefinition), L"dtmTrendSection", L"pvTrend", false,
         "DtmConfigurationHelper::GetDtmTrendDefinition itemName is empty",
         L"DtmConfigurationHelper::GetDtmTrendDefinition datanode is null for item =  "},
        {"GetDtmWaveFormTrendDefinition", Getter(&H::GetDtmWaveFormTrendDefinition), L"dtmWaveFormTrendSection",
         L"history", false, "DtmConfigurationHelper::GetDtmWaveFormTrendDefinition itemName is empty",
         L"DtmConfigurationHelper::GetDtmWaveFormTrendDefinition datanode is null for item =  "},
        {"GetDtmBarChartDefinition", Getter(&H::GetDtmBarChartDefinition), L"dtmBarChartSection", L"sensorBars", false,
         "DtmConfigurationHelper::GetDtmBarChartDefinition itemName is empty",
         L"DtmConfigurationHelper::GetDtmBarChartDefinition datanode is null for item =  "},
        {"GetDeviceValidityItemDefinition", Getter(&H::GetDeviceValidityItemDefinition), L"deviceValidityItemSection",
         L"Wren V01 Wireless DTM 5B1F01h", false,
         "DtmConfigurationHelper::GetDeviceValidityDefinition itemName is empty",
         L"DtmConfigurationHelper::GetDeviceValidityDefinition datanode is null for item =  "},
    };
    return cases;
}

}  // namespace

// The first look-up must fetch and parse, and the second must return the very same object. The
// device information and device validity rows use one and the same element name, yet each still
// has to make its own request, so a cache must not be shared between the kinds.
TEST(DtmConfigurationHelper, EveryGetterBuildsItsDefinitionOnceAndCachesIt)
{
    HelperFixture fixture(FixtureConfiguration());
    for (const GetterCase& c : GetterCases()) {
        SCOPED_TRACE(c.getter);
        // One fixture serves all rows, so the record is emptied to count the calls of this row
        // alone.
        fixture.dtm->Recorder().Clear();
        ConfigurationElementDefinition* first = c.get(fixture.helper, c.element);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->GetName(), c.element);
        EXPECT_EQ(c.get(fixture.helper, c.element), first);

        const auto calls = fixture.dtm->Recorder().CallsTo(kGetElementXml);
        // The count is asserted first because the next line reads element 0.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_THAT(calls[0].args, ElementsAre(c.section, c.element));
    }
}

// Checks parsed values as well as identity: the cached definition comes from the text that the
// business object returned.
TEST(DtmConfigurationHelper, DefinitionsAreParsedFromTheBusinessObjectsElement)
{
    HelperFixture fixture(FixtureConfiguration());
    DataItemDefinition* units = fixture.helper.GetDataItemDefinition(L"sensor1_digital_units");
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->GetDataType(), DataItemType::UInt8);
    EXPECT_TRUE(units->IsCachable());
    EXPECT_EQ(units->GetCacheExpiry(), 30);
    ASSERT_NE(units->GetRefreshItems(), nullptr);
    EXPECT_EQ(units->GetRefreshItems()->size(), 1u);

    // Independent of the tree of the helper's own root.
    ConfigurationElementDefinition* section = fixture.helper.GetConfiguration()->GetSection(L"dataItemSection");
    ASSERT_NE(section, nullptr);
    // The same name yields two distinct objects, so a pointer from the root's section must not be
    // taken for the one in the helper's cache.
    EXPECT_NE(section->GetChild(L"sensor1_digital_units"), units);
}

TEST(DtmConfigurationHelper, EmptyNameIsLoggedWithoutAskingTheBusinessObject)
{
    HelperFixture fixture(FixtureConfiguration());
    for (const GetterCase& c : GetterCases()) {
        SCOPED_TRACE(c.getter);
        // A new capture for each row keeps the messages of earlier rows out of the exact match
        // below.
        LogCapture log;
        fixture.dtm->Recorder().Clear();
        EXPECT_EQ(c.get(fixture.helper, L""), nullptr);
        EXPECT_EQ(fixture.Calls(kGetElementXml), 0u);
        EXPECT_THAT(log.Errors(), ElementsAre(c.emptyNameMessage));
    }
}

// A miss is not remembered. Two look-ups of the same absent name make two requests and log two
// errors, so code that polls for an optional element pays for a request each time.
TEST(DtmConfigurationHelper, MissingElementIsLoggedAndAskedForAgain)
{
    HelperFixture fixture(FixtureConfiguration());
    for (const GetterCase& c : GetterCases()) {
        SCOPED_TRACE(c.getter);
        LogCapture log;
        fixture.dtm->Recorder().Clear();
        EXPECT_EQ(c.get(fixture.helper, L"missing"), nullptr);
        EXPECT_EQ(c.get(fixture.helper, L"missing"), nullptr);
        EXPECT_EQ(fixture.Calls(kGetElementXml), 2u);
        const std::string expected = Narrow(c.notFoundMessage) + "missing";
        EXPECT_THAT(log.Errors(), ElementsAre(expected, expected));
    }
}

// The first spelling is found and cached; the second differs in its first letter, misses the
// cache, is requested on its own and is not found, which makes two calls.
TEST(DtmConfigurationHelper, NamesDifferingInCaseAreDifferentKeys)
{
    HelperFixture fixture(FixtureConfiguration());
    ASSERT_NE(fixture.helper.GetScreenDefinition(L"Overview"), nullptr);
    EXPECT_EQ(fixture.helper.GetScreenDefinition(L"overview"), nullptr);
    EXPECT_EQ(fixture.Calls(kGetElementXml), 2u);
}

TEST(DtmConfigurationHelper, ElementOfAnotherKindIsRefusedAndNotCached)
{
    // A section entry whose tag the registry maps to another class.
    HelperFixture fixture(
        L"<configuration><dataItemSection><enumeration name=\"odd\"><enum code=\"1\"/></enumeration>"
        L"</dataItemSection></configuration>");
    EXPECT_EQ(fixture.helper.GetDataItemDefinition(L"odd"), nullptr);
    EXPECT_EQ(fixture.helper.GetDataItemDefinition(L"odd"), nullptr);
    EXPECT_EQ(fixture.Calls(kGetElementXml), 2u);
}

TEST(DtmConfigurationHelper, ClearCachesEmptiesElevenCachesAndKeepsTheOthers)
{
    HelperFixture fixture(FixtureConfiguration());
    // Holds the pointers in table order, so that entry i belongs to row i after the clearing.
    std::vector<ConfigurationElementDefinition*> before;
    for (const GetterCase& c : GetterCases()) {
        before.push_back(c.get(fixture.helper, c.element));
        ASSERT_NE(before.back(), nullptr) << c.getter;
    }

    // Clearing also lets go of the root and of the business object. A later miss can therefore not
    // be refetched, which is what makes an emptied cache visible as null below.
    fixture.helper.ClearCaches();
    EXPECT_EQ(fixture.helper.GetConfiguration(), nullptr);
    EXPECT_FALSE(fixture.helper.GetGenericDtm());
    fixture.dtm->Recorder().Clear();

    for (std::size_t i = 0; i < GetterCases().size(); ++i) {
        const GetterCase& c = GetterCases()[i];
        SCOPED_TRACE(c.getter);
        LogCapture log;
        ConfigurationElementDefinition* after = c.get(fixture.helper, c.element);
        if (c.clearedByClearCaches) {
            // With the cache emptied, the getter tries to fetch and finds no business object. That
            // logs two errors in a fixed order: first from the section look-up, then from the
            // getter itself.
            EXPECT_EQ(after, nullptr);
            EXPECT_THAT(
                log.Errors(),
                ElementsAre("DtmConfigurationHelper::GetSectionElementXmlNode _GenericDtmPtr is NULL sectionName = " +
                                Narrow(c.section),
                            Narrow(c.notFoundMessage) + Narrow(c.element)));
        } else {
            // These definitions outlive the clearing, so the getter returns the earlier pointer
            // without needing the business object.
            EXPECT_EQ(after, before[i]);
        }
    }
    EXPECT_EQ(fixture.Calls(kGetElementXml), 0u);
    // What is read from the root or asked of the business object must give null or an empty list
    // here, not fail on the missing pointers.
    EXPECT_EQ(fixture.helper.GetUploadSection(), nullptr);
    EXPECT_TRUE(fixture.helper.GetUploadItems().empty());
    EXPECT_EQ(fixture.helper.GetDataItemDefinition(1), nullptr);
    EXPECT_FALSE(fixture.helper.GetNavigation());

    fixture.helper.ClearCaches();  // harmless a second time
}

// The online navigation section is chosen just when the data mode is read successfully as true. A
// false value, a missing value and a failed call all lead to the offline section.
TEST(DtmConfigurationHelper, NavigationFollowsTheDataMode)
{
    struct Case {
        const char* what;
        // Without a value, the fake is given no DATA_MODE entry at all, which differs from an
        // entry that is false.
        std::optional<CComVariant> dataMode;
        HRESULT result;
        const wchar_t* expectedFirstItem;
    };
    const Case cases[] = {
        {"online", CComVariant(true), S_OK, L"device"},
        {"offline", CComVariant(false), S_OK, L"device"},
        {"not found", std::nullopt, S_OK, L"device"},
        {"call fails", CComVariant(true), E_FAIL, L"device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HelperFixture fixture(FixtureConfiguration());
        if (c.dataMode) {
            fixture.dtm->PutApplicationData(L"DATA_MODE", *c.dataMode);
        }
        if (c.result != S_OK) {
            // The stored value is true in this row, so the offline result can come only from the
            // failed call.
            fixture.dtm->Recorder().SetResult(L"IGenericDtm::GetApplicationData", c.result);
        }
        CComPtr<IXMLDOMNode> navigation = fixture.helper.GetNavigation();
        ASSERT_TRUE(navigation);
        // The expected section depends on the row's label, so changing the text "online" in the
        // table changes what is expected.
        const bool online = std::string(c.what) == "online";
        EXPECT_EQ(ConfigurationElementDefinition::GetNodeName(navigation),
                  online ? L"navigationSection" : L"offlineNavigationSection");
        const auto sections = fixture.dtm->Recorder().CallsTo(L"IGenericDtm::GetSectionXml");
        // Exactly one section may be requested: the helper has to decide on the mode first, not
        // fetch both and choose afterwards.
        ASSERT_EQ(sections.size(), 1u);
        EXPECT_THAT(sections[0].args, ElementsAre(online ? L"navigationSection" : L"offlineNavigationSection"));
    }
}

// An unknown section gives a null node rather than an exception, both for the section itself and
// for an element in it. The last check shows that a failed request does not spoil a later one for
// an existing section.
TEST(DtmConfigurationHelper, SectionNodeOfUnloadableTextIsNull)
{
    HelperFixture fixture(FixtureConfiguration());
    EXPECT_FALSE(fixture.helper.GetSectionXmlNode(L"noSuchSection"));
    EXPECT_FALSE(fixture.helper.GetSectionElementXmlNode(L"x", L"noSuchSection"));
    EXPECT_TRUE(fixture.helper.GetSectionXmlNode(L"screenSection"));
}

// Upload, download and item lists are answered by the root that the helper loaded, which the final
// count of zero element requests confirms.
TEST(DtmConfigurationHelper, ListSectionsComeFromTheOwnRoot)
{
    HelperFixture fixture(FixtureConfiguration());
    std::vector<std::wstring> upload;
    for (const Item& item : fixture.helper.GetUploadItems()) {
        upload.push_back(item.GetName());
    }
    EXPECT_THAT(upload, ElementsAre(L"tag", L"sensor1_digital_units"));
    ASSERT_NE(fixture.helper.GetDownloadSection(), nullptr);
    EXPECT_EQ(fixture.helper.GetDownloadSection()->size(), 1u);
    ASSERT_NE(fixture.helper.GetDtmItemListSection(), nullptr);
    EXPECT_EQ(fixture.helper.GetDtmItemListSection()->size(), 2u);

    // The overload with a number searches the item list by id, not by position or name: 2 gives
    // "tag", 1 gives "pv", and 7 matches no entry and gives null.
    DtmItemDefinition* second = fixture.helper.GetDataItemDefinition(2);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetName(), L"tag");
    EXPECT_EQ(fixture.helper.GetDataItemDefinition(1)->GetName(), L"pv");
    EXPECT_EQ(fixture.helper.GetDataItemDefinition(7), nullptr);
    EXPECT_EQ(fixture.Calls(kGetElementXml), 0u);
}

TEST(DtmConfigurationHelper, DtmItemIdThatIsNoNumberCountsAsZero)
{
    // Item "b" has the id text "x1", which converts to 0, so a look-up of 0 finds it ahead of "c",
    // which has no id. Item "a" is still found under 5.
    wren::test::TempFile file(
        "<configuration><dtmItemListSection><dtmItem name=\"a\" id=\"5\"/><dtmItem name=\"b\" id=\"x1\"/>"
        "<dtmItem name=\"c\"/></dtmItemListSection></configuration>");
    DtmConfigurationHelper helper;
    auto root = std::make_unique<DtmConfiguration>();
    // The element classes are registered before the load, so that the tags in the file already
    // have a class when they are read.
    root->RegisterElementClasses();
    ASSERT_OK(root->LoadConfiguration(file.Path()));
    // The helper takes a raw pointer, so release() gives up ownership here and the test must not
    // delete the root afterwards.
    helper.SetConfiguration(root.release());

    ASSERT_NE(helper.GetDataItemDefinition(0), nullptr);
    EXPECT_EQ(helper.GetDataItemDefinition(0)->GetName(), L"b");
    EXPECT_EQ(helper.GetDataItemDefinition(5)->GetName(), L"a");
    // A root that loads but lacks the upload section gives an empty list from one getter and null
    // from the other.
    EXPECT_TRUE(helper.GetUploadItems().empty());
    EXPECT_EQ(helper.GetUploadSection(), nullptr);
    helper.ClearCaches();
}

TEST(DtmConfigurationHelper, InitializeNeedsTheBusinessObjectAndLogsAFailedLoad)
{
    DtmConfigurationHelper helper;
    // The exception is caught by hand because its error code is checked too; ADD_FAILURE is
    // reached only if Initialize returns normally.
    try {
        helper.Initialize();
        ADD_FAILURE() << "no exception";
    } catch (const _com_error& error) {
        EXPECT_HR(error.Error(), E_POINTER);
    }

    CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();
    // The folder does not exist, so the load fails although the business object itself answers.
    dtm->SetTextAnswer(L"IGenericDtm::GetAppDataPath", L"/no/such/folder/");
    helper.SetGenericDtm(dtm);
    LogCapture log;
    // Unlike the missing business object, a failed load does not throw; it is logged and
    // Initialize returns. The code appears in the message as a signed decimal number, -2147467259
    // for E_FAIL.
    helper.Initialize();
    EXPECT_THAT(log.Errors(),
                ::testing::Contains(" DtmConfigurationHelper::Initialize DtmConfiguration Load failed: hResult =" +
                                    std::to_string(static_cast<long>(E_FAIL))));
    // The root stays, with its registry, so definitions can still be built.
    ASSERT_NE(helper.GetConfiguration(), nullptr);
    EXPECT_GT(helper.GetConfiguration()->GetRuntimeClassProvider()->Count(), 0u);
    helper.ClearCaches();
}

TEST(DtmConfigurationHelper, CreateNeedsARootAndARegisteredTag)
{
    CComPtr<IXMLDOMNode> screen = wren::test::LoadXmlElement(L"<screen name=\"S\"/>");
    CComPtr<IXMLDOMNode> unknown = wren::test::LoadXmlElement(L"<unknownThing name=\"S\"/>");
    DtmConfigurationHelper helper;
    {
        LogCapture log;
        // Without a root there is no registry from which to pick a class, so Create logs an error
        // and returns null even for a tag that is otherwise known.
        EXPECT_EQ(helper.Create(screen), nullptr);
        EXPECT_THAT(log.Errors(), ElementsAre("DtmConfigurationHelper::Create GetRuntimeClassProvider Failed"));
    }
    auto root = std::make_unique<DtmConfiguration>();
    root->RegisterElementClasses();
    helper.SetConfiguration(root.release());
    // Create passes ownership to the caller, unlike the getters by name, so the result is held in
    // a unique_ptr.
    std::unique_ptr<ConfigurationElementDefinition> created(helper.Create(screen));
    ASSERT_NE(created, nullptr);
    EXPECT_NE(DefinitionCast<ScreenDefinition>(created.get()), nullptr);
    EXPECT_EQ(created->GetName(), L"S");
    EXPECT_EQ(helper.Create(unknown), nullptr);
    helper.ClearCaches();
}

// A failed call and a missing business object are reported differently: the first gives an empty
// name, the second throws. Callers therefore need to handle both.
TEST(DtmConfigurationHelper, UseCaseNameComesFromTheBusinessObject)
{
    HelperFixture fixture(FixtureConfiguration());
    EXPECT_EQ(fixture.helper.GetUseCaseNameByID(L"100"), L"Overview");
    fixture.dtm->Recorder().SetResult(L"IGenericDtm::GetUseCaseNameByID", E_FAIL);
    EXPECT_EQ(fixture.helper.GetUseCaseNameByID(L"100"), L"");
    DtmConfigurationHelper empty;
    EXPECT_THROW(empty.GetUseCaseNameByID(L"100"), _com_error);
}

// Threads that look up the same uncached name at once may each fetch it, but all have to end up
// with the one pointer that was stored, or some callers would hold a definition apart from the
// cache.
TEST(DtmConfigurationHelper, ConcurrentFirstLookUpsShareOneDefinition)
{
    HelperFixture fixture(FixtureConfiguration());
    const std::wstring names[] = {L"sensor1_digital_units", L"sensor1_upper_range", L"tag", L"pv"};
    constexpr int kThreads = 4;
    // The outer vector has its full size before the threads start and each thread appends to its
    // own entry, so the recording needs no lock.
    std::vector<std::vector<DataItemDefinition*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop goes on changing it while the threads
        // run.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (const std::wstring& name : names) {
                    seen[t].push_back(fixture.helper.GetDataItemDefinition(name));
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        // Joining comes before the comparison, since the vectors may be read only once the threads
        // have stopped writing.
        thread.join();
    }
    for (std::size_t n = 0; n < std::size(names); ++n) {
        DataItemDefinition* cached = fixture.helper.GetDataItemDefinition(names[n]);
        ASSERT_NE(cached, nullptr);
        for (const auto& perThread : seen) {
            // Each round appends the names in the same order, so name n sits at n, n + 4, n + 8
            // and so on. For n = 1 that is 1, 5, up to 77 of the 80 entries a thread records.
            for (std::size_t i = n; i < perThread.size(); i += std::size(names)) {
                EXPECT_EQ(perThread[i], cached);
            }
        }
    }
    // Each name is fetched at most once per thread that raced for it.
    EXPECT_LE(fixture.Calls(kGetElementXml), std::size(names) * kThreads);
}

// Every load of an offline data set asked for the definition of each of its items; each one was built
// from the business object's text and kept by the instance (about 4.5 KiB an item, in every instance).
// The root's own definition serves on the root's thread; its nodes serve that thread alone.
TEST(DtmConfigurationHelper, LoadedDefinitionsComeFromTheRootOnItsOwnThread)
{
    // The fixture loads the root on this thread, so look-ups made here may use the root's own
    // definitions directly.
    HelperFixture fixture(FixtureConfiguration());
    const DataItemDefinition* loaded = fixture.helper.FindLoadedDataItemDefinition(L"tag");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetName(), L"tag");
    EXPECT_FALSE(fixture.helper.IsDataItemSecret(L"tag"));
    EXPECT_EQ(fixture.Calls(kGetElementXml), 0u) << "nothing written out and parsed again";

    const DataItemDefinition* elsewhere = nullptr;
    // The temporary thread is joined in the same statement, so the pointer is completely written
    // before it is read below.
    std::thread([&] { elsewhere = fixture.helper.FindLoadedDataItemDefinition(L"tag"); }).join();
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_NE(elsewhere, loaded) << "another thread gets the helper's own definition";
    // The other thread's look-up filled the helper's cache, so this call by name finds the same
    // object and the count stays at one request.
    EXPECT_EQ(elsewhere, fixture.helper.FindDataItemDefinition(L"tag"));
    EXPECT_EQ(fixture.Calls(kGetElementXml), 1u);

    // A name the root lacks is asked of the business object, as FindDataItemDefinition does.
    EXPECT_EQ(fixture.helper.FindLoadedDataItemDefinition(L"noSuchItem"), nullptr);
    EXPECT_EQ(fixture.Calls(kGetElementXml), 2u);
}
