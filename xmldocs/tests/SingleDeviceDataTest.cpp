// SingleDeviceData: the list of the items offered for single-device access.

#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <vector>

namespace {

using wren::test::BuildText;
using wren::test::ReadTemplate;
using wren::test::XmlView;

// Second half of the ProgID: CreateUnknown puts the library name and a dot in front of it.
constexpr wchar_t kSingleDeviceDataClass[] = L"SingleDeviceData";
// These prefixes serve the XPath queries alone. XPath cannot address a default namespace without a
// prefix, so i stands for the elements the document writes unprefixed, and d for those it writes
// with fdt.
constexpr wchar_t kSingleDeviceDataNamespaces[] =
    L"xmlns:i='x-schema:DTMItemListSchema.xml' xmlns:d='x-schema:FDTDataTypesSchema.xml'";
// Without a position this selects the items of the whole list: Count sees them all, while
// Attribute, AttributeNames and ChildNames look at the first one.
constexpr wchar_t kInfos[] = L"i:FDT/i:DtmItemInfoList/i:DtmItemInfo";

class SingleDeviceData : public wren::test::RegisteredLibraryTest {
protected:
    CComPtr<_SingleDeviceData> LoadTemplate()
    {
        return CreateLoaded<_SingleDeviceData>(kSingleDeviceDataClass,
                                               ReadTemplate("SingleDeviceItemListInstance.xml"));
    }
    // Fills the six texts a test does not care about with one value. The result goes back to the
    // caller, so each test decides whether a failure ends it (ASSERT_OK) or not (EXPECT_OK).
    static HRESULT Add(_SingleDeviceData* list, short id, const wchar_t* name, short readAccess, short writeAccess,
                       const wchar_t* text = L"x")
    {
        return list->AddDtmItemInfo(id, CComBSTR(name), CComBSTR(text), CComBSTR(text), CComBSTR(text), readAccess,
                                    writeAccess, CComBSTR(text), CComBSTR(text), CComBSTR(text));
    }
};

// The texts differ from one another and the access flags are 1 and 0, so two swapped arguments
// would show up as a wrong value.
TEST_F(SingleDeviceData, ItemInfoCarriesEveryValueInOrder)
{
    CComPtr<_SingleDeviceData> list = LoadTemplate();
    ASSERT_TRUE(list);
    ASSERT_OK(list->AddDtmItemInfo(4, CComBSTR(L"PV"), CComBSTR(L"float"), CComBSTR(L"variable"),
                                   CComBSTR(L"Primary variable"), 1, 0, CComBSTR(L"temperature"), CComBSTR(L"PV-1"),
                                   CComBSTR(L"dynamic")));
    XmlView view(BuildText(list), kSingleDeviceDataNamespaces);
    // One call must leave exactly one item, so an item loaded with the template would make this
    // fail.
    ASSERT_EQ(view.Count(kInfos), 1);
    // Comparing whole vectors pins the order and also rules out additional attributes.
    EXPECT_EQ(view.AttributeNames(kInfos),
              (std::vector<std::wstring>{L"fdt:id", L"fdt:name", L"fdt:dataType", L"itemType", L"label",
                                         L"fdt:readAccess", L"fdt:writeAccess"}));
    const std::pair<const wchar_t*, const wchar_t*> values[] = {
        {L"fdt:id", L"4"},
        {L"fdt:name", L"PV"},
        {L"fdt:dataType", L"float"},
        {L"itemType", L"variable"},
        {L"label", L"Primary variable"},
        {L"fdt:readAccess", L"1"},
        {L"fdt:writeAccess", L"0"},
    };
    for (const auto& [name, value] : values) {
        EXPECT_EQ(view.Attribute(kInfos, name), value) << std::wstring(name);
    }
    // ChildNames returns names as written, hence fdt:SemanticInformation here, while the path
    // below reaches the same element through the query prefix d.
    EXPECT_EQ(view.ChildNames(kInfos), (std::vector<std::wstring>{L"fdt:SemanticInformation", L"ItemKind"}));
    const std::wstring semantic = std::wstring(kInfos) + L"/d:SemanticInformation";
    EXPECT_EQ(view.AttributeNames(semantic), (std::vector<std::wstring>{L"applicationDomain", L"semanticId"}));
    EXPECT_EQ(view.Attribute(semantic, L"applicationDomain"), L"temperature");
    EXPECT_EQ(view.Attribute(semantic, L"semanticId"), L"PV-1");
    EXPECT_EQ(view.Attribute(std::wstring(kInfos) + L"/i:ItemKind", L"itemKind"), L"dynamic");
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(SingleDeviceData, ItemsFollowTheCallOrderWithSignedAccessAndEmptyTexts)
{
    CComPtr<_SingleDeviceData> list = LoadTemplate();
    ASSERT_TRUE(list);
    ASSERT_OK(Add(list, 1, L"first", 1, 1));
    // The -1 checks that a negative short is written with its sign, and the empty text replaces
    // the default x in all six places.
    ASSERT_OK(Add(list, 2, L"second", -1, 0, L""));
    XmlView view(BuildText(list), kSingleDeviceDataNamespaces);
    ASSERT_EQ(view.Count(kInfos), 2);
    // XPath positions start at 1, so [2] is the item of the second call.
    const std::wstring second = std::wstring(kInfos) + L"[2]";
    EXPECT_EQ(view.Attribute(std::wstring(kInfos) + L"[1]", L"fdt:name"), L"first");
    EXPECT_EQ(view.Attribute(second, L"fdt:name"), L"second");
    EXPECT_EQ(view.Attribute(second, L"fdt:readAccess"), L"-1");
    EXPECT_EQ(view.Attribute(second, L"fdt:writeAccess"), L"0");
    EXPECT_EQ(view.Attribute(second, L"label"), L"") << "an empty text is written, not left out";
    EXPECT_EQ(view.Attribute(second + L"/d:SemanticInformation", L"semanticId"), L"");
    EXPECT_EQ(view.Attribute(second + L"/i:ItemKind", L"itemKind"), L"");
}

// The list element here is DtmItemList, not the DtmItemInfoList that items go into. The add still
// reports success, but the built text stays the same and nothing is logged.
TEST_F(SingleDeviceData, DocumentWithoutItemInfoListIsLeftAloneSilently)
{
    CComPtr<_SingleDeviceData> list = CreateLoaded<_SingleDeviceData>(
        kSingleDeviceDataClass, L"<FDT xmlns=\"x-schema:DTMItemListSchema.xml\"><DtmItemList/></FDT>");
    ASSERT_TRUE(list);
    const std::wstring before = BuildText(list);
    EXPECT_OK(Add(list, 1, L"first", 1, 1));
    EXPECT_EQ(BuildText(list), before);
    EXPECT_TRUE(dtm->LogEntries().empty());
}

}  // namespace
