// BasicChannelParameters: version information, tag and id, and gateway bus category of a channel.

#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <vector>

namespace {

using wren::test::BuildText;
using wren::test::LogLines;
using wren::test::ReadTemplate;
using wren::test::XmlView;

// The class name that CreateLoaded gets for the objects under test; the expected log line further
// down starts with the same text.
constexpr wchar_t kClass[] = L"BasicChannelParameters";
// XPath 1.0 has no default namespace, so elements the documents write without a prefix must be
// queried through x. Attribute names are passed to XmlView separately and keep the document's own
// prefix, as in fdt:tag.
constexpr wchar_t kBasicChannelParametersNamespaces[] =
    L"xmlns:x='x-schema:FDTBasicChannelParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
constexpr wchar_t kVersion[] = L"x:FDT/x:FDTChannelType/fdt:VersionInformation";
constexpr wchar_t kChannel[] = L"x:FDT/x:FDTBasicChannel";
constexpr wchar_t kChannelType[] = L"x:FDT/x:FDTChannelType";
// A DATE counts days from 30 December 1899, with whole numbers at midnight. 36526 is 1 January
// 2000; 5239 days later, at 41765, comes 6 May 2014.
constexpr DATE k20140506 = 41765;
constexpr DATE k20000101 = 36526;

// The body is pasted in as raw markup, so it must be well formed and already escaped. The root
// declares the default and the fdt namespace, which lets bodies use both; an empty body leaves a
// root without children.
std::wstring ChannelDocument(const std::wstring& body)
{
    return L"<FDT xmlns=\"x-schema:FDTBasicChannelParameterSchema.xml\" "
           L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" +
           body + L"</FDT>";
}

// An in/out string argument holding a text of its own; the callee replaces it.
struct InOutText {
    // SysAllocString makes a copy owned by this object. Tests pass the address of text to a
    // getter, and the destructor frees whatever string is there by then, whether the first one or
    // its replacement.
    explicit InOutText(const wchar_t* initial) : text(SysAllocString(initial)) {}
    ~InOutText() { SysFreeString(text); }
    // A copy would hold the same BSTR and free it a second time.
    InOutText(const InOutText&) = delete;
    InOutText& operator=(const InOutText&) = delete;
    std::wstring str() const { return wren::BstrToWString(text); }
    BSTR text;
};

class BasicChannelParameters : public wren::test::RegisteredLibraryTest {
protected:
    // The pointer can be empty, so the tests assert it before calling through it.
    CComPtr<_BasicChannelParameters> LoadTemplate()
    {
        return CreateLoaded<_BasicChannelParameters>(kClass, ReadTemplate("BasicChannelParameter.xml"));
    }
};

// Reads the six new values back through XPath, then restores the old ones and compares the whole
// text. That last comparison also catches a change outside the six attributes, which the single
// checks would miss.
TEST_F(BasicChannelParameters, SettersReplaceExactlyTheSixValuesOfTheTemplate)
{
    CComPtr<_BasicChannelParameters> channel = LoadTemplate();
    ASSERT_TRUE(channel);
    const std::wstring before = BuildText(channel);
    ASSERT_OK(channel->SetVersionInformation(CComBSTR(L"Wren V01 Wireless DTM 5B1F01h"), CComBSTR(L"Pellimore"),
                                             CComBSTR(L"1.0.3"), k20140506));
    ASSERT_OK(channel->SetBasicChannel(CComBSTR(L"TT-101"), CComBSTR(L"Channel1")));
    const std::wstring after = BuildText(channel);
    XmlView view(after, kBasicChannelParametersNamespaces);
    EXPECT_EQ(view.Attribute(kVersion, L"name"), L"Wren V01 Wireless DTM 5B1F01h");
    EXPECT_EQ(view.Attribute(kVersion, L"vendor"), L"Pellimore");
    EXPECT_EQ(view.Attribute(kVersion, L"version"), L"1.0.3");
    // The setter takes a DATE but the document stores text: 41765 has to come out as year, month
    // and day with leading zeros.
    EXPECT_EQ(view.Attribute(kVersion, L"date"), L"2014-05-06");
    EXPECT_EQ(view.Attribute(kChannel, L"fdt:tag"), L"TT-101");
    EXPECT_EQ(view.Attribute(kChannel, L"fdt:id"), L"Channel1");

    // Writing the template's own values back gives the template's text again: nothing else moved.
    XmlView original(before, kBasicChannelParametersNamespaces);
    // Three texts come from the untouched copy, but the date is a constant. The comparison below
    // therefore holds as long as the template's own date is 1 January 2000 in the form the setter
    // writes.
    ASSERT_OK(channel->SetVersionInformation(CComBSTR(original.Attribute(kVersion, L"name")),
                                             CComBSTR(original.Attribute(kVersion, L"vendor")),
                                             CComBSTR(original.Attribute(kVersion, L"version")), k20000101));
    ASSERT_OK(channel->SetBasicChannel(CComBSTR(original.Attribute(kChannel, L"fdt:tag")),
                                       CComBSTR(original.Attribute(kChannel, L"fdt:id"))));
    EXPECT_EQ(BuildText(channel), before);
    EXPECT_TRUE(dtm->LogEntries().empty());
}

// The arguments are in/out strings that already hold text, unlike the empty CComBSTR variables
// used elsewhere. A getter has to put its own string in place of the old one.
TEST_F(BasicChannelParameters, GettersReplaceTheTextsTheArgumentsHeld)
{
    CComPtr<_BasicChannelParameters> channel = CreateLoaded<_BasicChannelParameters>(
        kClass, ChannelDocument(L"<FDTChannelType><fdt:VersionInformation name=\"n\" vendor=\"v\" version=\"2.1\" "
                                L"date=\"2014-05-06\"/></FDTChannelType><FDTBasicChannel fdt:tag=\"\" fdt:id=\"7\"/>"));
    ASSERT_TRUE(channel);
    InOutText name(L"old name"), vendor(L"old vendor"), version(L"old version");
    DATE date = 0;
    ASSERT_OK(channel->GetVersionInformation(&name.text, &vendor.text, &version.text, &date));
    EXPECT_EQ(name.str(), L"n");
    EXPECT_EQ(vendor.str(), L"v");
    EXPECT_EQ(version.str(), L"2.1");
    // Exact comparison of a floating-point DATE works here because a date without a time is a
    // whole number of days.
    EXPECT_EQ(date, k20140506);
    InOutText tag(L"old tag"), id(L"old id");
    ASSERT_OK(channel->GetBasicChannel(&tag.text, &id.text));
    // An attribute that is present but empty counts as a value, so it replaces the old tag and the
    // call succeeds.
    EXPECT_EQ(tag.str(), L"");
    EXPECT_EQ(id.str(), L"7");
}

TEST_F(BasicChannelParameters, EmptyTagIsWrittenEmpty)
{
    CComPtr<_BasicChannelParameters> channel = LoadTemplate();
    ASSERT_TRUE(channel);
    // A tag with text is written first, so the empty tag found at the end must come from the
    // second call and not from the template.
    ASSERT_OK(channel->SetBasicChannel(CComBSTR(L"TT-101"), CComBSTR(L"1")));
    ASSERT_OK(channel->SetBasicChannel(CComBSTR(L""), CComBSTR(L"2")));
    XmlView view(BuildText(channel), kBasicChannelParametersNamespaces);
    EXPECT_EQ(view.Attribute(kChannel, L"fdt:tag"), L"");
    EXPECT_EQ(view.Attribute(kChannel, L"fdt:id"), L"2");
}

// Unlike the version and channel setters, which fail when an attribute is missing, this put
// creates its attribute. The first put adds it and the second overwrites it.
TEST_F(BasicChannelParameters, GatewayBusCategoryIsAddedThenReplaced)
{
    CComPtr<_BasicChannelParameters> channel = LoadTemplate();
    ASSERT_TRUE(channel);
    CComBSTR category;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, channel->get_GatewayBusCategory(&category)) << "the template has none";
    // The value is taken as plain text: a GUID in braces and a simple word are both accepted.
    ASSERT_OK(channel->put_GatewayBusCategory(CComBSTR(L"{036D1498-387B-11D4-86E1-00E0987270B9}")));
    ASSERT_OK(channel->put_GatewayBusCategory(CComBSTR(L"HART")));
    ASSERT_OK(channel->get_GatewayBusCategory(&category));
    EXPECT_EQ(category.str(), L"HART");
    XmlView view(BuildText(channel), kBasicChannelParametersNamespaces);
    EXPECT_EQ(view.Attribute(kChannelType, L"gatewayBusCategory"), L"HART");
    // Comparing the full list of names shows that the second put left one attribute and that
    // nothing else was added to the element.
    EXPECT_EQ(view.AttributeNames(kChannelType), std::vector<std::wstring>{L"gatewayBusCategory"});
}

TEST_F(BasicChannelParameters, MissingElementOrAttributeFailsAndChangesNothing)
{
    const std::wstring fullVersion =
        L"<FDTChannelType><fdt:VersionInformation name=\"n\" vendor=\"v\" version=\"1\" date=\"2000-01-01\"/>"
        L"</FDTChannelType>";
    const std::wstring fullChannel = L"<FDTBasicChannel fdt:tag=\"t\" fdt:id=\"i\"/>";
    // The two results belong to the two setters, which are both called on the same document. In
    // each row exactly one of them fails, which shows that a gap in one element does not stop the
    // setter of the other.
    struct Case {
        const char* what;
        std::wstring body;
        HRESULT versionResult;
        HRESULT channelResult;
    };
    const Case cases[] = {
        {"no version information", L"<FDTChannelType/>" + fullChannel, XMLOBJ_E_OBJECTNOTSET, S_OK},
        {"version information without a date",
         L"<FDTChannelType><fdt:VersionInformation name=\"n\" vendor=\"v\" version=\"1\"/></FDTChannelType>" +
             fullChannel,
         XMLOBJ_E_OBJECTNOTSET, S_OK},
        {"no channel", fullVersion, S_OK, XMLOBJ_E_OBJECTNOTSET},
        {"channel without its id", fullVersion + L"<FDTBasicChannel fdt:tag=\"t\"/>", S_OK, XMLOBJ_E_OBJECTNOTSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComPtr<_BasicChannelParameters> channel =
            CreateLoaded<_BasicChannelParameters>(kClass, ChannelDocument(c.body));
        ASSERT_TRUE(channel);
        const CComBSTR a(L"a"), b(L"b"), x(L"x"), y(L"y");
        // The working setter does write its values, so the search has to stay inside the part
        // whose setter failed. A failed version result selects the channel type, otherwise the
        // channel.
        const std::wstring failing = FAILED(c.versionResult) ? L"x:FDT/x:FDTChannelType" : L"x:FDT/x:FDTBasicChannel";
        EXPECT_HR(c.versionResult, channel->SetVersionInformation(a, b, a, k20140506));
        EXPECT_HR(c.channelResult, channel->SetBasicChannel(x, y));
        // The element whose setter failed took none of the new values.
        const XmlView after(BuildText(channel), kBasicChannelParametersNamespaces);
        // The original values n, v, 1, t and i differ from the four new ones, so a match could
        // only be a leftover of the failed call. With the date missing, for example, name must not
        // have become a.
        EXPECT_EQ(after.Count(failing + L"//@*[.='a' or .='b' or .='x' or .='y']"), 0);
    }
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(BasicChannelParameters, DateOutsideTheCalendarFailsAndChangesNothing)
{
    CComPtr<_BasicChannelParameters> channel = LoadTemplate();
    ASSERT_TRUE(channel);
    const std::wstring before = BuildText(channel);
    // The Automation calendar ends at day 2958465, the last day of 9999, so 1e12 has no calendar
    // date. The test accepts any failure code.
    EXPECT_TRUE(FAILED(channel->SetVersionInformation(CComBSTR(L"a"), CComBSTR(L"b"), CComBSTR(L"c"), 1e12)));
    EXPECT_EQ(BuildText(channel), before) << "the texts already set are put back";
}

TEST_F(BasicChannelParameters, GetBasicChannelWithoutTheChannelFailsKeepingTheArguments)
{
    CComPtr<_BasicChannelParameters> channel = CreateLoaded<_BasicChannelParameters>(kClass, ChannelDocument(L""));
    ASSERT_TRUE(channel);
    InOutText tag(L"kept"), id(L"kept too");
    // On failure the getter must leave both strings as they were, neither freed nor emptied;
    // InOutText still reads and frees them afterwards.
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, channel->GetBasicChannel(&tag.text, &id.text));
    EXPECT_EQ(tag.str(), L"kept");
    EXPECT_EQ(id.str(), L"kept too");
}

// Parse reports success even though the text does not load; the failure shows in the log and in
// the later calls. Getters then answer as if the object were not set, and building gives an empty
// text.
TEST_F(BasicChannelParameters, MalformedTextIsLoggedParseSucceedsAndGettersFail)
{
    CComPtr<_BasicChannelParameters> channel = CreateLoaded<_BasicChannelParameters>(kClass, L"<FDT><FDTBasicChannel>");
    ASSERT_TRUE(channel);
    const auto lines = LogLines(*dtm);
    // This has to be an ASSERT, because the next statement reads the first line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(L"BasicChannelParameters|IXmlParser_Parse::")) << lines[0];
    CComBSTR tag, id, category;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, channel->GetBasicChannel(&tag, &id));
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, channel->get_GatewayBusCategory(&category));
    EXPECT_EQ(BuildText(channel), L"");
}

}  // namespace
