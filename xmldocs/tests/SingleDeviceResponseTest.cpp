// SingleDevReadResponse and SingleDevWriteResponse: the answers to single-device reads and writes.

#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <vector>

namespace {

using wren::test::LogLines;
using wren::test::ReadTemplate;
using wren::test::XmlView;

constexpr wchar_t kSingleDeviceResponseNamespaces[] =
    L"xmlns:i='x-schema:DTMItemListSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'";
// Selects the items of the whole list. Tests that need a particular item spell out the path with a
// 1-based position.
constexpr wchar_t kItems[] = L"i:FDT/i:DtmItemList/i:DtmItem";

// Has the list element but no item in it, so there is a place to add to and no placeholder to
// remove.
constexpr wchar_t kEmptyList[] =
    L"<FDT xmlns=\"x-schema:DTMItemListSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">"
    L"<DtmItemList/></FDT>";
// Lacks the list element itself, so the add methods find no parent for a new item.
constexpr wchar_t kWithoutList[] =
    L"<FDT xmlns=\"x-schema:DTMItemListSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"/>";

// Compile-time description of one response class for the typed tests. kClass is the ProgID part
// used to create the object, and kSource is the name the object logs under; the two differ (Dev
// against Device) and must not be interchanged.
struct ReadResponse {
    using Interface = _SingleDevReadResponse;
    static constexpr const wchar_t* kClass = L"SingleDevReadResponse";
    static constexpr const wchar_t* kSource = L"SingleDeviceReadResponse";
    static constexpr const char* kTemplate = "SingleDeviceReadResponse.xml";
};

// The write counterpart. It needs the same member names as ReadResponse, because the fixture and
// the tests reach them through the type parameter.
struct WriteResponse {
    using Interface = _SingleDevWriteResponse;
    static constexpr const wchar_t* kClass = L"SingleDevWriteResponse";
    static constexpr const wchar_t* kSource = L"SingleDeviceWriteResponse";
    static constexpr const char* kTemplate = "SingleDeviceWriteResponse.xml";
};

// Runs one set of tests against both response classes. Kind supplies the interface, the class name
// and the template file, so a test body may call just those methods that both interfaces offer
// with the same parameters.
template <class Kind>
class SingleDeviceResponse : public wren::test::RegisteredLibraryTest {
protected:
    using Interface = typename Kind::Interface;

    // parseResult is the result Parse is expected to give. A different one is recorded as a test
    // failure inside CreateLoaded, and the object is returned either way.
    CComPtr<Interface> Load(const std::wstring& xml, HRESULT parseResult = S_OK)
    {
        return this->template CreateLoaded<Interface>(Kind::kClass, xml, parseResult);
    }
    CComPtr<Interface> LoadTemplate() { return Load(ReadTemplate(Kind::kTemplate)); }
};

using ResponseKinds = ::testing::Types<ReadResponse, WriteResponse>;
// Instantiates each TYPED_TEST below once per kind, so a further response class needs a struct
// like the two above and an entry in ResponseKinds.
TYPED_TEST_SUITE(SingleDeviceResponse, ResponseKinds);

// No add is called between loading and building, so the item in the template has to disappear
// without one.
TYPED_TEST(SingleDeviceResponse, TemplateLosesItsPlaceholderItem)
{
    auto response = this->LoadTemplate();
    ASSERT_TRUE(response);
    XmlView view(wren::test::BuildText(response), kSingleDeviceResponseNamespaces);
    ASSERT_TRUE(view.Loaded());
    EXPECT_EQ(view.Count(L"i:FDT/i:DtmItemList"), 1);
    // node() matches text and comments as well as elements, so the list must have no child of any
    // kind.
    EXPECT_EQ(view.Count(L"i:FDT/i:DtmItemList/node()"), 0);
    EXPECT_TRUE(this->dtm->LogEntries().empty());
}

// Three items are loaded with ids 1, 2 and 3, then one with id 4 is added. Item 1 goes as the
// placeholder and the new one is appended, which leaves 2, 3, 4 and a count of 3.
TYPED_TEST(SingleDeviceResponse, OnlyTheFirstOfSeveralPlaceholdersIsRemoved)
{
    auto response = this->Load(
        L"<FDT xmlns=\"x-schema:DTMItemListSchema.xml\" "
        L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><DtmItemList>"
        L"<DtmItem fdt:id=\"1\"/><DtmItem fdt:id=\"2\"/><DtmItem fdt:id=\"3\"/>"
        L"</DtmItemList></FDT>");
    ASSERT_TRUE(response);
    ASSERT_OK(response->AddDtmItemInfo(4, CComBSTR(L"2014-05-06T10:11:12"), CComBSTR(L"good"), CComBSTR(L"float"),
                                       CComBSTR(L"1")));
    XmlView view(wren::test::BuildText(response), kSingleDeviceResponseNamespaces);
    ASSERT_EQ(view.Count(kItems), 3);
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmItemList/i:DtmItem[1]", L"fdt:id"), L"2");
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmItemList/i:DtmItem[2]", L"fdt:id"), L"3");
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmItemList/i:DtmItem[3]", L"fdt:id"), L"4");
    EXPECT_TRUE(this->dtm->LogEntries().empty());
}

// Finding no placeholder to remove is a normal case: the load succeeds, the list stays empty and
// the logger receives nothing.
TYPED_TEST(SingleDeviceResponse, EmptyItemListStaysEmptyWithoutALogEntry)
{
    auto response = this->Load(kEmptyList);
    ASSERT_TRUE(response);
    XmlView view(wren::test::BuildText(response), kSingleDeviceResponseNamespaces);
    EXPECT_EQ(view.Count(L"i:FDT/i:DtmItemList/node()"), 0);
    EXPECT_TRUE(this->dtm->LogEntries().empty());
}

// Follows each argument to its place: the id goes on the item, time and quality into child
// elements, the data type onto Variant and the number into NumberData below it.
TYPED_TEST(SingleDeviceResponse, ValueItemCarriesIdTimeQualityAndNumber)
{
    auto response = this->LoadTemplate();
    ASSERT_TRUE(response);
    ASSERT_OK(response->AddDtmItemInfo(12, CComBSTR(L"2014-05-06T10:11:12"), CComBSTR(L"good"), CComBSTR(L"float"),
                                       CComBSTR(L"21.5")));
    XmlView view(wren::test::BuildText(response), kSingleDeviceResponseNamespaces);
    ASSERT_EQ(view.Count(kItems), 1);
    EXPECT_EQ(view.Attribute(kItems, L"fdt:id"), L"12");
    // The order of the children is checked too: time, quality, then the value.
    EXPECT_EQ(view.ChildNames(kItems), (std::vector<std::wstring>{L"TimeStamp", L"Quality", L"fdt:Variant"}));
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmItemList/i:DtmItem/i:TimeStamp", L"fdt:time"), L"2014-05-06T10:11:12");
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmItemList/i:DtmItem/i:Quality", L"qualityBits"), L"good");
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmItemList/i:DtmItem/d:Variant", L"dataType"), L"float");
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmItemList/i:DtmItem/d:Variant/d:NumberData", L"number"), L"21.5");
    EXPECT_TRUE(this->dtm->LogEntries().empty());
}

// Both error methods put ItemError in the third place, where a value item has its Variant. They
// differ inside it: the first writes a CommunicationError with code and tag, the second a
// description text.
TYPED_TEST(SingleDeviceResponse, ErrorItemsCarryTheirErrorInsteadOfAValue)
{
    auto response = this->LoadTemplate();
    ASSERT_TRUE(response);
    ASSERT_OK(response->AddDtmItemInfoWithComError(3, CComBSTR(L"t1"), CComBSTR(L"bad"), CComBSTR(L"timeout"),
                                                   CComBSTR(L"TT-101")));
    ASSERT_OK(
        response->AddDtmItemInfoWithError(4, CComBSTR(L"t2"), CComBSTR(L"uncertain"), CComBSTR(L"Value out of range")));
    XmlView view(wren::test::BuildText(response), kSingleDeviceResponseNamespaces);
    const std::wstring first = L"i:FDT/i:DtmItemList/i:DtmItem[1]";
    const std::wstring second = L"i:FDT/i:DtmItemList/i:DtmItem[2]";
    EXPECT_EQ(view.ChildNames(first), (std::vector<std::wstring>{L"TimeStamp", L"Quality", L"ItemError"}));
    // ItemError holds exactly one child here, so a communication error comes without a description
    // element.
    EXPECT_EQ(view.ChildNames(first + L"/i:ItemError"), std::vector<std::wstring>{L"fdt:CommunicationError"});
    const std::wstring communicationError = first + L"/i:ItemError/d:CommunicationError";
    EXPECT_EQ(view.AttributeNames(communicationError), (std::vector<std::wstring>{L"communicationError", L"tag"}));
    EXPECT_EQ(view.Attribute(communicationError, L"communicationError"), L"timeout");
    EXPECT_EQ(view.Attribute(communicationError, L"tag"), L"TT-101");
    EXPECT_EQ(view.ChildNames(second), (std::vector<std::wstring>{L"TimeStamp", L"Quality", L"ItemError"}));
    EXPECT_EQ(view.Attribute(second + L"/i:ItemError/i:ItemErrorDescription", L"itemErrorDescription"),
              L"Value out of range");
    EXPECT_EQ(view.Attribute(second + L"/i:Quality", L"qualityBits"), L"uncertain");
}

// Mixes the three add methods to show that they append to the same list in call order, whichever
// method wrote the item. The id -2 must come out signed and not as 65534.
TYPED_TEST(SingleDeviceResponse, ItemsFollowTheCallOrderAndKeepTheSignOfTheirIds)
{
    auto response = this->LoadTemplate();
    ASSERT_TRUE(response);
    // Passed to several calls in turn. By the COM rules an input string stays the property of the
    // caller, so reusing it is allowed.
    CComBSTR t(L"t"), q(L"good");
    ASSERT_OK(response->AddDtmItemInfo(1, t, q, CComBSTR(L"int"), CComBSTR(L"7")));
    ASSERT_OK(response->AddDtmItemInfoWithError(-2, t, q, CComBSTR(L"e")));
    ASSERT_OK(response->AddDtmItemInfoWithComError(3, t, q, CComBSTR(L"c"), CComBSTR(L"x")));
    XmlView view(wren::test::BuildText(response), kSingleDeviceResponseNamespaces);
    ASSERT_EQ(view.Count(kItems), 3);
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmItemList/i:DtmItem[1]", L"fdt:id"), L"1");
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmItemList/i:DtmItem[2]", L"fdt:id"), L"-2");
    EXPECT_EQ(view.Attribute(L"i:FDT/i:DtmItemList/i:DtmItem[3]", L"fdt:id"), L"3");
}

// Each add reports success although it cannot place its item, so the log entry is the sole sign of
// the loss. The entry names the method that was called.
TYPED_TEST(SingleDeviceResponse, DocumentWithoutItemListIsLoggedPerMemberAndLeftAlone)
{
    // The load is expected to succeed: a missing list does not count as a parse failure. The exact
    // comparison of the log below also shows that loading adds no entry of its own.
    auto response = this->Load(kWithoutList);
    ASSERT_TRUE(response);
    const std::wstring before = wren::test::BuildText(response);
    CComBSTR t(L"t"), q(L"good");
    EXPECT_OK(response->AddDtmItemInfo(1, t, q, CComBSTR(L"int"), CComBSTR(L"7")));
    EXPECT_OK(response->AddDtmItemInfoWithComError(1, t, q, CComBSTR(L"c"), CComBSTR(L"x")));
    EXPECT_OK(response->AddDtmItemInfoWithError(1, t, q, CComBSTR(L"e")));
    const std::wstring source = std::wstring(TypeParam::kSource) + L"|";
    EXPECT_EQ(LogLines(*this->dtm),
              (std::vector<std::wstring>{source + L"AddDtmItemInfo dtmItemList Node is empty",
                                         source + L"AddDtmItemInfoWithComError dtmItemList Node is empty",
                                         source + L"AddDtmItemInfoWithError dtmItemList Node is empty"}));
    // A failed add must leave no half-built item behind.
    EXPECT_EQ(wren::test::BuildText(response), before);
}

// The text ends with two elements still open. The parse has to fail and log once under kSource,
// not under the class name used to create the object.
TYPED_TEST(SingleDeviceResponse, MalformedTemplateFailsParseWithOneEntryUnderItsSource)
{
    // The returned object is not needed: CreateLoaded itself checks the parse result against the
    // expected one.
    this->Load(L"<FDT><DtmItemList>", XMLOBJ_E_OBJECTNOTSET);
    const auto lines = LogLines(*this->dtm);
    // Has to be an assertion that ends the test, because the next line reads lines[0].
    ASSERT_EQ(lines.size(), 1u);
    // Compares the beginning alone, so the wording of the reason that follows it is not pinned.
    EXPECT_TRUE(lines[0].starts_with(std::wstring(TypeParam::kSource) + L"|IXmlParser_Parse::")) << lines[0];
}

// Feeds a built response to the write request class, which shows that both agree on where an item
// keeps its id and its value.
TYPED_TEST(SingleDeviceResponse, BuiltValueItemsReadBackAsAWriteRequest)
{
    auto response = this->LoadTemplate();
    ASSERT_TRUE(response);
    ASSERT_OK(response->AddDtmItemInfo(12, CComBSTR(L"t"), CComBSTR(L"good"), CComBSTR(L"float"), CComBSTR(L"21.5")));
    ASSERT_OK(response->AddDtmItemInfo(-3, CComBSTR(L"t"), CComBSTR(L"good"), CComBSTR(L"int"), CComBSTR(L"4")));
    // The word template is required here: the base class depends on the type parameter, so without
    // it the compiler would read the < as a comparison.
    CComPtr<_SingleDevWriteRequest> request =
        this->template CreateLoaded<_SingleDevWriteRequest>(L"SingleDevWriteRequest", wren::test::BuildText(response));
    ASSERT_TRUE(request);
    short count = 0;
    ASSERT_OK(request->GetItemListSize(&count));
    ASSERT_EQ(count, 2);
    // Items are counted from 0 by the request, so index 1 is the second item, the one with id -3
    // and value 4.
    short index = 1, id = 0;
    CComVariant value;
    ASSERT_OK(request->GetItemID(&index, &id));
    ASSERT_OK(request->GetItemValue(&index, &value));
    EXPECT_EQ(id, -3);
    // Checked before bstrVal is read, since that member of the union is valid for VT_BSTR alone.
    // The value arrives as text although its data type is int.
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(value.bstrVal), L"4");
}

}  // namespace
