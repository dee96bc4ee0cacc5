// The configuration loader: the element table, loading "DtmConfiguration.xml" into a tree,
// the section and element queries and the use-case look-up.

#include "ConfigTestSupport.h"
#include "testsupport/LogCapture.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/Section.h"
#include "platform/automation/ComSupport.h"
#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using DtmLib::ConfigurationElementDefinition;
using DtmLib::DtmConfiguration;
using wren::test::TempFile;
using wren::test::TestDataPath;

namespace {

// Element name -> class of "DtmConfiguration.xml".
const std::map<std::wstring, std::string>& ExpectedClasses()
{
    // The table is built on the first call and then shared. Two tests compare its size, one with
    // the number of registered classes and one with the number of tags met in the fixture, so a
    // new element name has to be added here, in the registration and in the fixture together. The
    // class names carry no namespace because they are compared with m_lpszClassName.
    static const std::map<std::wstring, std::string> classes = {
        {L"moduleSection", "Section"},
        {L"alertSection", "Section"},
        {L"alertGroup", "AlertDefinition"},
        {L"alert", "Alert"},
        {L"alertItems", "Section"},
        {L"alertItem", "ConfigurationElementDefinition"},
        {L"screenItems", "ScreenItemsDefinition"},
        {L"screenItem", "ScreenItemDefinition"},
        {L"dataItemSection", "Section"},
        {L"dataItem", "DataItemDefinition"},
        {L"enumerationSection", "Section"},
        {L"enumeration", "EnumerationDefinition"},
        {L"enum", "EnumItem"},
        {L"validatorSection", "Section"},
        {L"validatorModule", "ValidatorDefinition"},
        {L"channelSection", "Section"},
        {L"channel", "ChannelDefinition"},
        {L"channelModuleSection", "Section"},
        {L"channelModule", "ChannelModuleDefinition"},
        {L"option", "ChannelModuleOptionDefinition"},
        {L"channelElement", "ChannelElementDefinition"},
        {L"featureSection", "Section"},
        {L"feature", "FeatureDefinition"},
        {L"offlineNavigationSection", "Section"},
        {L"navigationSection", "Section"},
        {L"menuGroup", "MenuGroupDefinition"},
        {L"menuItem", "MenuItem"},
        {L"module", "ModuleDefinition"},
        {L"printSection", "Section"},
        {L"printGroup", "PrintDefinition"},
        {L"printItem", "PrintItemDefinition"},
        {L"blockSection", "Section"},
        {L"blockGroup", "BlockDefinition"},
        {L"blockItem", "BlockItemDefinition"},
        {L"taskSection", "Section"},
        {L"task", "TaskDefinition"},
        {L"screenSection", "Section"},
        {L"screen", "ScreenDefinition"},
        {L"useCaseSection", "Section"},
        {L"useCase", "UseCaseDefinition"},
        {L"screenInfo", "ScreenInfo"},
        {L"postReadActions", "Section"},
        {L"postReadAction", "PostReadActionElementDefinition"},
        {L"deviceValidityItemSection", "Section"},
        {L"deviceValidityItems", "DeviceValidityItemDefinition"},
        {L"deviceInformationSection", "Section"},
        {L"deviceInformation", "DeviceInformationDefinition"},
        {L"vendorInformationSection", "Section"},
        {L"vendorInformation", "VendorInformationDefinition"},
        {L"softwareRevisions", "Section"},
        {L"softwareRevision", "SoftwareRevisionDefinition"},
        {L"hardwareRevisions", "Section"},
        {L"hardwareRevision", "HardwareRevisionDefinition"},
        {L"fdtVersions", "Section"},
        {L"fdtVersion", "FdtVersionDefinition"},
        {L"uploadSection", "Section"},
        {L"downloadSection", "Section"},
        {L"uploadDataItem", "UploadDownloadItemDefinition"},
        {L"downloadDataItem", "UploadDownloadItemDefinition"},
        {L"dtmItemListSection", "Section"},
        {L"dtmItem", "DtmItemDefinition"},
        {L"refreshRelation", "Section"},
        {L"refreshItem", "RefreshItemDefinition"},
        {L"subscriptionItems", "Section"},
        {L"subscriptionItem", "SubscriptionItemDefinition"},
        {L"screenPostProcessors", "Section"},
        {L"screenPostProcessor", "ScreenPostprocessorDefinition"},
        {L"postEditActions", "Section"},
        {L"postEditAction", "PostEditActionElementDefinition"},
        {L"preWriteActions", "Section"},
        {L"preWriteAction", "PreWriteActionElementDefinition"},
        {L"postWriteActions", "Section"},
        {L"postWriteAction", "PostWriteActionElementDefinition"},
        {L"screenPreWriteActions", "Section"},
        {L"screenPreWriteAction", "ScreenPreWriteActionDefinition"},
        {L"validators", "Section"},
        {L"validator", "ValidatorElementDefinition"},
        {L"dtmDataGaugeSection", "Section"},
        {L"dtmDataGauge", "DtmDataGaugeDefinition"},
        {L"dtmTrendSection", "Section"},
        {L"dtmWaveFormTrendSection", "Section"},
        {L"dtmBarChartSection", "Section"},
        {L"dtmTrend", "DtmTrendDefinition"},
        {L"dtmWaveFormTrend", "DtmWaveFormTrendDefinition"},
        {L"dtmBarChart", "DtmBarChartDefinition"},
        {L"barOneSource", "BarOneSourceDefinition"},
        {L"barTwoSource", "BarTwoSourceDefinition"},
        {L"trendSource", "TrendSourceDefinition"},
        {L"rangeSource", "TrendRangeSourceDefinition"},
        {L"limitSource", "TrendLimitSourceDefinition"},
        {L"alertSource", "TrendAlertSourceDefinition"},
        {L"waveFormInitActions", "TrendWaveFormInitActionsDefinition"},
    };
    return classes;
}

// A root with the element table of "DtmConfiguration.xml".
std::unique_ptr<DtmConfiguration> NewConfiguration()
{
    // The constructor is followed by an explicit registration, which must come before a load
    // because the tree is built from this table. It is a virtual call, so a derived root can add
    // classes of its own.
    auto configuration = std::make_unique<DtmConfiguration>();
    configuration->RegisterElementClasses();
    return configuration;
}

// Repeated sections appear as often as they were loaded, in load order. The tests use this list to
// compare the tree before and after a load.
std::vector<std::wstring> SectionNames(const DtmConfiguration& configuration)
{
    std::vector<std::wstring> names;
    for (const ConfigurationElementDefinition* section : *configuration.GetChildren()) {
        names.push_back(section->GetName());
    }
    return names;
}

// The element nodes below node, in document order.
std::vector<CComPtr<IXMLDOMNode>> ChildElements(IXMLDOMNode* node)
{
    std::vector<CComPtr<IXMLDOMNode>> elements;
    CComPtr<IXMLDOMNodeList> children;
    // EXPECT is used here since the ASSERT macros return without a value and so need a void
    // function.
    EXPECT_OK(node->get_childNodes(&children));
    long count = 0;
    EXPECT_OK(children->get_length(&count));
    for (long i = 0; i < count; ++i) {
        // A new pointer for each round gives get_item an empty place to write to, so no reference
        // is overwritten without being released.
        CComPtr<IXMLDOMNode> child;
        EXPECT_OK(children->get_item(i, &child));
        DOMNodeType type = NODE_INVALID;
        EXPECT_OK(child->get_nodeType(&type));
        // Text and comment nodes are left out because the loader makes no definitions for them;
        // counting them would break the comparison with the child list.
        if (type == NODE_ELEMENT) {
            elements.push_back(child);
        }
    }
    return elements;
}

// Checks that the definitions below element stand for the element nodes below node, one by one
// and each of the class its tag is registered for; collects the tags met.
void ExpectTreeMirrorsDocument(const ConfigurationElementDefinition& element, IXMLDOMNode* node,
                               std::set<std::wstring>& tagsMet)
{
    const auto childNodes = ChildElements(node);
    const auto* children = element.GetChildren();
    // The counts must agree before the loop starts, since the iterator over the definitions
    // advances once for each node and would otherwise run past the end.
    ASSERT_EQ(children->Count(), childNodes.size()) << "below " << element.GetName();
    auto child = children->begin();
    for (const auto& childNode : childNodes) {
        // The tag comes from the document and not from the definition, whose GetName may return a
        // name attribute instead.
        const std::wstring tag = ConfigurationElementDefinition::GetNodeName(childNode);
        // The set is shared by the whole recursion, so after the outermost call it holds each
        // different tag of the document once.
        tagsMet.insert(tag);
        const auto expected = ExpectedClasses().find(tag);
        // The iterator is read through just below, so an unknown tag has to end this call here.
        // The return leaves only this level; the calls above it go on.
        ASSERT_NE(expected, ExpectedClasses().end()) << "unknown element " << tag;
        // The right-hand side is a std::string, so the class names are compared by content and not
        // by address.
        EXPECT_EQ((*child)->GetRuntimeClass()->m_lpszClassName, expected->second) << "element " << tag;
        // A definition keeps the very node it was parsed from, which is checked by pointer.
        EXPECT_EQ((*child)->GetXmlNode(), static_cast<IXMLDOMNode*>(childNode)) << "element " << tag;
        // Goes down into the children before moving on to the next sibling, so the walk follows
        // the document order.
        ExpectTreeMirrorsDocument(**child, childNode, tagsMet);
        ++child;
    }
}

// The temporary lasts until the end of the full statement, long enough for the call it is passed
// to, and then frees its string.
CComBSTR Bstr(const wchar_t* text) { return CComBSTR(text); }

}  // namespace

TEST(DtmConfiguration, RegistersEveryElementNameOfTheTable)
{
    const auto configuration = NewConfiguration();
    const DtmLib::ElementClassProvider* provider = configuration->GetRuntimeClassProvider();
    ASSERT_NE(provider, nullptr);
    // Equal counts together with a hit for each expected name prove that the table holds these
    // names and no others.
    EXPECT_EQ(provider->Count(), ExpectedClasses().size());
    for (const auto& [elementName, className] : ExpectedClasses()) {
        const CRuntimeClass* registered = provider->Find(elementName);
        ASSERT_NE(registered, nullptr) << "element " << elementName;
        EXPECT_EQ(registered->m_lpszClassName, className) << "element " << elementName;
    }
    // The root element is not in the table, since its definition is the DtmConfiguration object
    // itself and is not made by the factory. Tags are case-sensitive, so 'DataItem' is unknown
    // too.
    EXPECT_EQ(provider->Find(L"configuration"), nullptr);
    EXPECT_EQ(provider->Find(L"DataItem"), nullptr);
}

TEST(DtmConfiguration, LoadsTheFixtureIntoATreeOfEveryElementName)
{
    const auto configuration = NewConfiguration();
    const std::wstring path = TestDataPath(L"DtmConfiguration.xml");
    ASSERT_OK(configuration->LoadConfiguration(path));
    EXPECT_EQ(configuration->GetFilePath(), path);
    // The root object has neither a name nor a node even after a load; only its children stand for
    // elements of the document.
    EXPECT_EQ(configuration->GetName(), L"");
    EXPECT_FALSE(configuration->GetXmlNode());

    const CComPtr<IXMLDOMDocument2> document = configuration->GetDocument();
    ASSERT_TRUE(document);
    CComPtr<IXMLDOMElement> root;
    ASSERT_OK(document->get_documentElement(&root));
    std::set<std::wstring> tagsMet;
    // The walk starts at the document element, so the sections of the fixture have to lie directly
    // below it.
    ExpectTreeMirrorsDocument(*configuration, root, tagsMet);
    // The walk has already rejected unknown tags, so equal sizes mean that each registered name
    // occurs in the fixture at least once.
    EXPECT_EQ(tagsMet.size(), ExpectedClasses().size()) << "the fixture lacks element names";
}

TEST(DtmConfiguration, HandsOutSectionAndElementXml)
{
    const auto configuration = NewConfiguration();
    ASSERT_OK(configuration->LoadConfiguration(TestDataPath(L"DtmConfiguration.xml")));

    CComBSTR sectionXml;
    // The XML covers the element with its own tag, attributes and children. The returned string
    // belongs to the caller; here the CComBSTR frees it.
    ASSERT_OK(configuration->GetSectionXml(Bstr(L"featureSection"), &sectionXml));
    EXPECT_STREQ(sectionXml,
                 L"<featureSection><feature name=\"isWired\" module=\"DTMWrenRev1.IsWired\"/></featureSection>");

    CComBSTR elementXml;
    // The element is looked up in two steps, first the section by its tag and then the child by
    // its name attribute.
    ASSERT_OK(configuration->GetElementXml(Bstr(L"dataItemSection"), Bstr(L"sensor1_upper_range"), &elementXml));
    EXPECT_STREQ(elementXml,
                 L"<dataItem name=\"sensor1_upper_range\" type=\"Float\" storageType=\"NonVolatile\" "
                 L"unitItem=\"sensor1_digital_units\"/>");

    CComPtr<IXMLDOMNode> sectionNode;
    // The node queries follow the same look-up but hand out the DOM node, from which attributes
    // can be read directly.
    ASSERT_OK(configuration->GetSectionNode(L"useCaseSection", &sectionNode));
    EXPECT_EQ(ConfigurationElementDefinition::GetNodeName(sectionNode), L"useCaseSection");
    CComPtr<IXMLDOMNode> elementNode;
    ASSERT_OK(configuration->GetElementNode(L"useCaseSection", L"ConfigureSensor", &elementNode));
    EXPECT_EQ(ConfigurationElementDefinition::GetNodeAttribute(elementNode, L"id"), L"200");
}

TEST(DtmConfiguration, SectionAndElementQueriesFailForMissingNames)
{
    const auto configuration = NewConfiguration();
    ASSERT_OK(configuration->LoadConfiguration(TestDataPath(L"DtmConfiguration.xml")));

    // The output variable starts with an old string to show that a failed query sets it to null
    // and does not leave it alone.
    BSTR xml = SysAllocString(L"stale");
    // The query overwrites the pointer without freeing it, so a second copy is kept for the
    // release below.
    BSTR stale = xml;
    EXPECT_HR(E_FAIL, configuration->GetSectionXml(Bstr(L"missingSection"), &xml));
    EXPECT_EQ(xml, nullptr);
    SysFreeString(stale);
    EXPECT_HR(E_FAIL, configuration->GetSectionXml(Bstr(L"FeatureSection"), &xml));
    // A null name counts as not found and gives E_FAIL, while a null output pointer gives
    // E_POINTER, even for names that exist.
    EXPECT_HR(E_FAIL, configuration->GetSectionXml(nullptr, &xml));
    EXPECT_HR(E_FAIL, configuration->GetElementXml(Bstr(L"dataItemSection"), Bstr(L"missing"), &xml));
    EXPECT_HR(E_FAIL, configuration->GetElementXml(Bstr(L"missingSection"), Bstr(L"tag"), &xml));
    EXPECT_EQ(xml, nullptr);
    EXPECT_HR(E_POINTER, configuration->GetSectionXml(Bstr(L"featureSection"), nullptr));
    EXPECT_HR(E_POINTER, configuration->GetElementXml(Bstr(L"dataItemSection"), Bstr(L"tag"), nullptr));

    CComPtr<IXMLDOMNode> node;
    EXPECT_HR(E_FAIL, configuration->GetSectionNode(L"missingSection", &node));
    EXPECT_HR(E_FAIL, configuration->GetElementNode(L"dataItemSection", L"missing", &node));
    // The pointer is still empty after both failed node queries.
    EXPECT_FALSE(node);
    EXPECT_EQ(configuration->GetSection(L"missingSection"), nullptr);
}

// Ids are compared as text, not as numbers, so ' 100' and '0100' do not match '100'. Of two use
// cases with the same id the first wins, whereas the look-up by name gives the last.
TEST(DtmConfiguration, FindsUseCaseNamesById)
{
    const auto configuration = NewConfiguration();
    ASSERT_OK(configuration->LoadConfiguration(TestDataPath(L"DtmConfiguration.xml")));
    const struct {
        const wchar_t* id;
        const wchar_t* name;
    } cases[] = {
        {L"100", L"Overview"},    {L"200", L"ConfigureSensor"},  // the first of two alike
        {L"300", L"MasterReset"}, {L" 100", L""},
        {L"0100", L""},           {L"999", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(configuration->GetUseCaseNameByID(c.id), c.name) << "id \"" << c.id << "\"";
    }

    // Without a loaded use-case section the answer is also an empty string, so a caller can't tell
    // this case from an unknown id.
    const auto empty = NewConfiguration();
    EXPECT_EQ(empty->GetUseCaseNameByID(L"100"), L"");
}

TEST(DtmConfiguration, GetMenuItemFailsForEveryName)
{
    const auto configuration = NewConfiguration();
    ASSERT_OK(configuration->LoadConfiguration(TestDataPath(L"DtmConfiguration.xml")));
    EXPECT_HR(E_FAIL, configuration->GetMenuItem(Bstr(L"overview")));
    EXPECT_HR(E_FAIL, configuration->GetMenuItem(nullptr));
}

TEST(DtmConfiguration, FailedLoadLeavesTheTreeAsItWas)
{
    const auto configuration = NewConfiguration();
    ASSERT_OK(configuration->LoadConfiguration(TestDataPath(L"DtmConfiguration.xml")));
    const auto sectionsBefore = SectionNames(*configuration);
    // Holding a reference keeps the old document alive, so no new document can take its address
    // and make the final comparison pass by accident.
    const CComPtr<IXMLDOMDocument2> documentBefore = configuration->GetDocument();

    // The closing tag doesn't match the open featureSection, so the parser rejects the file before
    // any element is built.
    const TempFile malformed("<configuration><featureSection><feature name='x'></configuration>");
    EXPECT_HR(E_FAIL, configuration->LoadConfiguration(malformed.Path()));
    EXPECT_HR(E_FAIL, configuration->LoadConfiguration(TestDataPath(L"NoSuchFile.xml")));
    const TempFile empty("");
    EXPECT_HR(E_FAIL, configuration->LoadConfiguration(empty.Path()));

    EXPECT_EQ(SectionNames(*configuration), sectionsBefore);
    EXPECT_EQ(configuration->GetDocument(), static_cast<IXMLDOMDocument2*>(documentBefore));
}

// The reasons are compared by their beginning, because for malformed XML the parser's own message
// follows the colon.
TEST(DtmConfiguration, AFailedLoadSaysWhatIsWrongWithTheFile)
{
    const struct {
        const char* name;
        std::string content;
        const wchar_t* reason;
    } cases[] = {
        {"empty", "", L"the file is empty"},
        {"truncated", "<configuration><featureSection><feature name='x'", L"it is not well-formed XML: "},
        {"not XML", "DtmConfiguration", L"it is not well-formed XML: "},
        // Saved in a Windows code page under a declaration that says UTF-8.
        {"Latin-1 declared UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><configuration a=\"caf\xE9\"/>",
         L"it is not well-formed XML: "},
    };
    // One object serves all cases, which shows that each failed load replaces the reason left by
    // the one before.
    const auto configuration = NewConfiguration();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFile file(c.content);
        EXPECT_HR(E_FAIL, configuration->LoadConfiguration(file.Path()));
        EXPECT_TRUE(configuration->GetLoadError().starts_with(c.reason)) << configuration->GetLoadError();
    }
    EXPECT_HR(E_FAIL, configuration->LoadConfiguration(TestDataPath(L"NoSuchFile.xml")));
    EXPECT_EQ(configuration->GetLoadError(), L"the file is missing");
    // An empty file name leaves the path of the data directory itself, which exists but can't be
    // read as a file.
    EXPECT_HR(E_FAIL, configuration->LoadConfiguration(TestDataPath(L"")));
    EXPECT_EQ(configuration->GetLoadError(), L"it is a directory, not a file");

    const TempFile truncated("<configuration>\n<featureSection>");
    EXPECT_HR(E_FAIL, configuration->LoadConfiguration(truncated.Path()));
    EXPECT_NE(configuration->GetLoadError().find(L"(line 2"), std::wstring::npos) << "where the parser stopped";

    ASSERT_OK(configuration->LoadConfiguration(TestDataPath(L"DtmConfiguration.xml")));
    EXPECT_EQ(configuration->GetLoadError(), L"") << "a load that succeeds clears it";
}

namespace {

// An element whose parse fails, as a broken definition class would.
class FailingDefinition : public DtmLib::ConfigurationElementDefinition {
    DECLARE_DYNCREATE(FailingDefinition)

public:
    void ParseXML(CComPtr<IXMLDOMNode> node) override
    {
        // The base class parses first, so the element and its children already exist when the
        // exception is thrown. That is the state in which a partial tree could be left behind.
        ConfigurationElementDefinition::ParseXML(node);
        // Throws a _com_error that carries E_UNEXPECTED; the loader is expected to return this
        // very code.
        _com_issue_error(E_UNEXPECTED);
    }
};
IMPLEMENT_DYNCREATE(FailingDefinition, ConfigurationElementDefinition)

class ConfigurationWithFailingElement : public DtmConfiguration {
public:
    void RegisterElementClasses() override
    {
        // The standard table comes first and one more tag is added to it, so normal sections still
        // load next to the failing element.
        DtmConfiguration::RegisterElementClasses();
        GetRuntimeClassProvider()->Register(L"failing", RUNTIME_CLASS(FailingDefinition));
    }
};

}  // namespace

TEST(DtmConfiguration, ExceptionWhileBuildingIsReportedAsFailureWithoutPartialTree)
{
    ConfigurationWithFailingElement configuration;
    configuration.RegisterElementClasses();
    const TempFile good("<configuration><featureSection><feature name='isWired'/></featureSection></configuration>");
    // Loads one section first, so that the final check can tell an untouched tree from an emptied
    // one.
    ASSERT_OK(configuration.LoadConfiguration(good.Path()));

    // The failure comes after a section that was built successfully. That section must be dropped
    // too, which means the new sections may join the tree only once all of them are complete.
    const TempFile failingSection(
        "<configuration><dataItemSection><dataItem name='a'/></dataItemSection><failing/>"
        "<screenSection/></configuration>");
    EXPECT_HR(E_UNEXPECTED, configuration.LoadConfiguration(failingSection.Path()));
    // Here the exception has to pass through the validators, the data item and its section before
    // it reaches the loader, and it must still come out as the same code.
    const TempFile failingDeepDown(
        "<configuration><moduleSection/><dataItemSection><dataItem name='a'><validators><failing/>"
        "</validators></dataItem></dataItemSection></configuration>");
    EXPECT_HR(E_UNEXPECTED, configuration.LoadConfiguration(failingDeepDown.Path()));

    // Neither dataItemSection nor moduleSection from the failed files has reached the tree.
    EXPECT_EQ(SectionNames(configuration), (std::vector<std::wstring>{L"featureSection"}));
}

// The first match in document order counts, whatever its depth. The configuration inside the
// wrapper is read, and the later one is ignored although it lies closer to the root.
TEST(DtmConfiguration, ReadsTheFirstConfigurationElementAnywhere)
{
    const auto configuration = NewConfiguration();
    const TempFile nested(
        "<installation><wrapper><configuration><featureSection/></configuration></wrapper>"
        "<configuration><screenSection/></configuration></installation>");
    ASSERT_OK(configuration->LoadConfiguration(nested.Path()));
    EXPECT_EQ(SectionNames(*configuration), (std::vector<std::wstring>{L"featureSection"}));
}

// Well-formed XML without a configuration element is not an error. The load succeeds and adds
// nothing, so success alone doesn't mean that there are sections.
TEST(DtmConfiguration, WithoutConfigurationElementLoadsNothing)
{
    const auto configuration = NewConfiguration();
    const TempFile other("<settings><featureSection/></settings>");
    ASSERT_OK(configuration->LoadConfiguration(other.Path()));
    EXPECT_TRUE(configuration->GetChildren()->empty());
}

TEST(DtmConfiguration, LaterSectionOfOneNameAnswersQueriesAndUnknownSectionsAreSkipped)
{
    const auto configuration = NewConfiguration();
    const TempFile twice(
        "<configuration><featureSection><feature name='first'/></featureSection><featureSectoin/>"
        "<featureSection><feature name='second'/></featureSection></configuration>");
    ASSERT_OK(configuration->LoadConfiguration(twice.Path()));
    // Both sections of the same name stay in the tree as separate children and are not merged; the
    // tag that isn't registered is left out.
    EXPECT_EQ(SectionNames(*configuration), (std::vector<std::wstring>{L"featureSection", L"featureSection"}));
    CComBSTR xml;
    ASSERT_OK(configuration->GetSectionXml(Bstr(L"featureSection"), &xml));
    // The query by name reaches only the later section, so the feature 'first' can't be found this
    // way.
    EXPECT_STREQ(xml, L"<featureSection><feature name=\"second\"/></featureSection>");
    EXPECT_EQ(configuration->GetSection(L"featureSectoin"), nullptr);
}

// A load doesn't clear what is there: new sections are appended behind the old ones. The file
// path, in contrast, is that of the last load.
TEST(DtmConfiguration, SecondLoadAddsToTheTree)
{
    const auto configuration = NewConfiguration();
    const TempFile first("<configuration><featureSection/></configuration>");
    const TempFile second("<configuration><screenSection/></configuration>");
    ASSERT_OK(configuration->LoadConfiguration(first.Path()));
    ASSERT_OK(configuration->LoadConfiguration(second.Path()));
    EXPECT_EQ(SectionNames(*configuration), (std::vector<std::wstring>{L"featureSection", L"screenSection"}));
    EXPECT_EQ(configuration->GetFilePath(), second.Path());
}

TEST(DtmConfiguration, LogsWhyALoadOrALookUpFailed)
{
    // The capture has to exist before the calls whose messages it is to collect.
    wren::test::LogCapture capture;
    ConfigurationWithFailingElement configuration;
    configuration.RegisterElementClasses();

    const TempFile malformed("<configuration>");
    EXPECT_HR(E_FAIL, configuration.LoadConfiguration(malformed.Path()));
    const TempFile failing("<configuration><failing/></configuration>");
    EXPECT_HR(E_UNEXPECTED, configuration.LoadConfiguration(failing.Path()));
    // Both loads failed, so the tree has no use-case section; the look-up returns an empty string
    // and logs the cause.
    EXPECT_EQ(configuration.GetUseCaseNameByID(L"100"), L"");
    const std::vector<std::string> errors = capture.Messages(log4cxx::Level::getError());
    // The entries are read by index below, so a wrong count has to end the test here.
    ASSERT_EQ(errors.size(), 3u);
    // Only the beginning is fixed, since the parser's message comes after it. The wide path is
    // converted to UTF-8 because the log messages are narrow strings.
    EXPECT_TRUE(errors[0].starts_with("DtmConfiguration::LoadConfiguration Failed to Load Configuration " +
                                      wren::utf8::FromWide(malformed.Path()) + ": it is not well-formed XML: "))
        << errors[0];
    // The code is logged as a signed decimal number, so 0x8000FFFF appears as -2147418113.
    EXPECT_EQ(errors[1], "DtmConfiguration::LoadConfiguration Error Caught hr = " + std::to_string(E_UNEXPECTED));
    EXPECT_EQ(errors[2], "DtmConfiguration::GetUseCaseNameByID useCaseSection null");

    // Drops the three errors so that only the messages of the next call remain.
    capture.Clear();
    EXPECT_HR(E_FAIL, configuration.GetMenuItem(nullptr));
    // Without a level the capture returns all messages, whatever their level. The blanks at both
    // ends and the double blank before the last word are part of the expected text.
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{" DtmConfiguration::GetMenuItem  Entering ",
                                                            " DtmConfiguration::GetMenuItem  Leaving "}));
}
