// The configuration element base: attribute readers, child lists, the element factory and
// RandomAccessList.

#include "ConfigTestSupport.h"

#include "DtmLib/config/ConditionalElementDefinition.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/Section.h"
#include "platform/automation/ComSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using DtmLib::ConfigurationElementDefinition;
using DtmLib::ElementClassProvider;
using DtmLib::Section;
using wren::test::ElementParser;
using wren::test::LoadXmlElement;

namespace {

// Counts the live objects, to show that a tree destroys each element exactly once.
class CountedDefinition : public DtmLib::ConfigurationElementDefinition {
    // Gives the class the runtime information that RUNTIME_CLASS needs and lets the factory create
    // it by its registered tag. It must be paired with IMPLEMENT_DYNCREATE below and needs a
    // default constructor.
    DECLARE_DYNCREATE(CountedDefinition)

public:
    CountedDefinition() { ++live; }
    ~CountedDefinition() override { --live; }

    // One counter for the whole process. A test that checks absolute values relies on earlier
    // tests having destroyed all their counted elements.
    static inline int live = 0;
};
IMPLEMENT_DYNCREATE(CountedDefinition, ConfigurationElementDefinition)

// A creatable class that is no configuration element.
class NotAnElement : public CObject {
    // The class has to be creatable, so that when the factory refuses it the reason is its base
    // class and not a failed creation.
    DECLARE_DYNCREATE(NotAnElement)
};
IMPLEMENT_DYNCREATE(NotAnElement, CObject)

std::vector<std::wstring> ChildNames(const ConfigurationElementDefinition& element)
{
    // Lists the direct children in document order. A child without a name shows up under its tag,
    // and names that occur twice are listed twice.
    std::vector<std::wstring> names;
    for (const ConfigurationElementDefinition* child : *element.GetChildren()) {
        names.push_back(child->GetName());
    }
    return names;
}

}  // namespace

// Leading white space and one sign directly before the digits are accepted, then ASCII digits are
// read up to the first other character. Text without a leading number gives 0, and there is no
// error result to tell that apart from a real 0.
TEST(ParseDecimalInt, FollowsTheWideDecimalConversion)
{
    // Values out of range are clamped rather than wrapped: 2147483648 is one above INT_MAX and
    // gives INT_MAX. '- 5' gives 0 because a blank separates the sign from the digit.
    const struct {
        const wchar_t* text;
        int expected;
    } cases[] = {
        {L"", 0},
        {L"abc", 0},
        {L"12", 12},
        {L"12abc", 12},
        {L"30s", 30},
        {L"-5", -5},
        {L"+7", 7},
        {L"  42", 42},
        {L"\t\r\n-8x", -8},
        {L"- 5", 0},
        {L"0x0F", 0},
        {L"15", 15},
        {L"1.5", 1},
        {L"2147483647", INT_MAX},
        {L"2147483648", INT_MAX},
        {L"-2147483648", INT_MIN},
        {L"-99999999999999999999", INT_MIN},
        {L"\xFF11\xFF12", 0},  // full-width digits are no digits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DtmLib::ParseDecimalInt(c.text), c.expected) << "text \"" << c.text << "\"";
    }
}

// An absent and an empty attribute read alike. Only the exact text 'true' is true: neither '1' nor
// a different case nor a leading blank will do.
TEST(ConfigurationElementDefinition, AttributeReadersFollowTheConventions)
{
    const struct {
        const wchar_t* element;
        const wchar_t* text;
        int asInt;
        bool asBool;
    } cases[] = {
        {L"<e/>", L"", 0, false},
        {L"<e a=''/>", L"", 0, false},
        {L"<e a='abc'/>", L"abc", 0, false},
        {L"<e a='12abc'/>", L"12abc", 12, false},
        {L"<e a='-5'/>", L"-5", -5, false},
        {L"<e a='true'/>", L"true", 0, true},
        {L"<e a='True'/>", L"True", 0, false},
        {L"<e a='TRUE'/>", L"TRUE", 0, false},
        {L"<e a='1'/>", L"1", 1, false},
        {L"<e a=' true'/>", L" true", 0, false},
    };
    ElementParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "element " << c.element);
        const auto element = parser.Parse<ConfigurationElementDefinition>(c.element);
        EXPECT_EQ(element->GetAttribute(L"a"), c.text);
        EXPECT_EQ(element->GetAttributeAsInt(L"a"), c.asInt);
        EXPECT_EQ(element->GetAttributeAsBool(L"a"), c.asBool);
        const CComVariant asVariant = element->GetAttributeAsVariant(L"a");
        // The variant holds a string even when the attribute is absent. The type is asserted first
        // because bstrVal may be read only from a VT_BSTR variant.
        ASSERT_EQ(asVariant.vt, VT_BSTR);
        EXPECT_STREQ(asVariant.bstrVal, c.text);
    }
}

TEST(ConfigurationElementDefinition, ReadsTheCommonAttributesAndFallsBackToTheTagName)
{
    ElementParser parser;
    const auto named = parser.Parse<ConfigurationElementDefinition>(
        L"<dataItem name='tag' type='String' label='Tag' id='7' value='x' other='y'/>");
    EXPECT_EQ(named->GetName(), L"tag");
    EXPECT_EQ(named->GetType(), L"String");
    EXPECT_EQ(named->GetLabel(), L"Tag");
    EXPECT_EQ(named->GetId(), L"7");
    EXPECT_EQ(named->GetValue(), L"x");

    // An empty name falls back to the tag just as an absent one does.
    const auto unnamed = parser.Parse<ConfigurationElementDefinition>(L"<dataItem name=''/>");
    EXPECT_EQ(unnamed->GetName(), L"dataItem");
    EXPECT_EQ(unnamed->GetType(), L"");
    EXPECT_TRUE(unnamed->GetXmlNode());
}

// The child list keeps every element, while the look-up by name keeps only the latest. The unnamed
// items 'u1' and 'u2' share the name 'dataItem', so GetChild gives 'u2'.
TEST(ConfigurationElementDefinition, KeepsChildrenOfOneNameInOrderAndFindsTheLast)
{
    ElementParser parser;
    const auto section = parser.Parse<Section>(
        L"<dataItemSection><dataItem name='a' label='first'/><dataItem name='b'/>"
        L"<dataItem name='a' label='second'/><dataItem label='u1'/><dataItem label='u2'/></dataItemSection>");
    EXPECT_EQ(ChildNames(*section), (std::vector<std::wstring>{L"a", L"b", L"a", L"dataItem", L"dataItem"}));
    ASSERT_NE(section->GetChild(L"a"), nullptr);
    EXPECT_EQ(section->GetChild(L"a")->GetLabel(), L"second");
    ASSERT_NE(section->GetChild(L"dataItem"), nullptr);
    EXPECT_EQ(section->GetChild(L"dataItem")->GetLabel(), L"u2");
    EXPECT_EQ(section->GetChild(L"missing"), nullptr);
    EXPECT_EQ(section->GetChild(L"A"), nullptr);
}

// The item 'hidden' is dropped with its unregistered parent and not moved up a level. Comments and
// text make no children, and tags are case-sensitive.
TEST(ConfigurationElementDefinition, SkipsUnregisteredElementsWithTheirSubtree)
{
    ElementParser parser;
    const auto section = parser.Parse<Section>(
        L"<dataItemSection><dataItem name='a'/><bogus><dataItem name='hidden'/></bogus>"
        L"<!-- a comment -->text<DataItem name='wrongCase'/><dataItem name='b'/></dataItemSection>");
    EXPECT_EQ(ChildNames(*section), (std::vector<std::wstring>{L"a", L"b"}));
    EXPECT_NE(DtmLib::DefinitionCast<DtmLib::DataItemDefinition>(section->GetChild(L"a")), nullptr);
}

TEST(ConfigurationElementDefinition, RemoveChildDetachesOnlyAMember)
{
    ElementParser parser;
    const auto section = parser.Parse<Section>(L"<s><dataItem name='a'/><dataItem name='b'/></s>");
    ConfigurationElementDefinition stranger;
    // Removing an element that is not a child does nothing; it neither fails nor touches the list.
    section->RemoveChild(&stranger);
    EXPECT_EQ(ChildNames(*section), (std::vector<std::wstring>{L"a", L"b"}));

    // RemoveChild detaches without deleting, so ownership passes to the caller. The pointer has to
    // be removed from the section before either owner is destroyed, or the element would be
    // deleted twice.
    std::unique_ptr<ConfigurationElementDefinition> detached(section->GetChild(L"a"));
    section->RemoveChild(detached.get());
    EXPECT_EQ(ChildNames(*section), (std::vector<std::wstring>{L"b"}));
    EXPECT_EQ(section->GetChild(L"a"), nullptr);
}

TEST(ConfigurationElementDefinition, DestroyingTheRootDestroysEveryElementOnce)
{
    // The provider is declared outside the block so that it outlives the tree that points to it.
    ElementClassProvider provider;
    provider.Register(L"counted", RUNTIME_CLASS(CountedDefinition));
    {
        auto root = std::make_unique<CountedDefinition>();
        root->SetRuntimeClassProvider(&provider);
        root->ParseXML(
            LoadXmlElement(L"<counted><counted name='a'><counted/><counted/></counted>"
                           L"<counted name='a'><counted><counted/></counted></counted></counted>"));
        // The root, its two children named 'a', the two elements below the first and the chain of
        // two below the second make 1 + 2 + 2 + 2 = 7. The shared name matters: the look-up holds
        // only one of the two, yet both must be destroyed.
        EXPECT_EQ(CountedDefinition::live, 7);
    }
    EXPECT_EQ(CountedDefinition::live, 0);
}

// An element gets its XML node from ParseXML. Before that, reading an attribute throws a
// _com_error and does not return an empty string.
TEST(ConfigurationElementDefinition, ReadingAttributesBeforeParsingThrowsPointerError)
{
    ConfigurationElementDefinition element;
    try {
        static_cast<void>(element.GetAttribute(L"name"));
        FAIL() << "no exception";
    } catch (const _com_error& error) {
        EXPECT_HR(E_POINTER, error.Error());
    }
    EXPECT_FALSE(element.GetXmlNode());
}

// The root reads its own name and attributes without a provider, but no class can be found for its
// children, so they are left out silently.
TEST(ConfigurationElementDefinition, WithoutProviderCreatesNoChildren)
{
    Section section;
    section.ParseXML(LoadXmlElement(L"<s><dataItem name='a'/></s>"));
    EXPECT_EQ(section.GetName(), L"s");
    EXPECT_TRUE(section.GetChildren()->empty());
}

TEST(CreateElementDefinition, CreatesOnlyRegisteredConfigurationElements)
{
    ElementClassProvider provider;
    provider.Register(L"section", RUNTIME_CLASS(Section));
    provider.Register(L"notAnElement", RUNTIME_CLASS(NotAnElement));
    provider.Register(L"abstract", RUNTIME_CLASS(DtmLib::ConditionalElementDefinition));

    // The factory returns a raw pointer that the caller owns. The new element already carries the
    // provider, so it can create children of its own.
    std::unique_ptr<ConfigurationElementDefinition> created(DtmLib::CreateElementDefinition(&provider, L"section"));
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->IsKindOf(RUNTIME_CLASS(Section)));
    EXPECT_EQ(created->GetRuntimeClassProvider(), &provider);

    // Each refusal is a null result and not an exception: a tag in the wrong case, a class outside
    // the element hierarchy, a class that gives no object, and an absent provider.
    EXPECT_EQ(DtmLib::CreateElementDefinition(&provider, L"Section"), nullptr);
    EXPECT_EQ(DtmLib::CreateElementDefinition(&provider, L"notAnElement"), nullptr);
    EXPECT_EQ(DtmLib::CreateElementDefinition(&provider, L"abstract"), nullptr);
    EXPECT_EQ(DtmLib::CreateElementDefinition(nullptr, L"section"), nullptr);
    // This look-up returns the registered class without creating anything.
    EXPECT_EQ(DtmLib::GetElementRuntimeClass(&provider, L"section"), RUNTIME_CLASS(Section));
    EXPECT_EQ(DtmLib::GetElementRuntimeClass(&provider, L"other"), nullptr);
}

TEST(RandomAccessList, KeepsInsertionOrderAndRemovesFirstEntries)
{
    DtmLib::RandomAccessList<std::wstring, int> list;
    // The value 1 is stored under two keys and the key 'c' holds two values, which separates what
    // the ordered list does from what the key look-up does.
    list.Add(L"b", 1);
    list.Add(L"a", 1);
    list.Add(L"c", 2);
    list.Add(L"c", 3);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{1, 1, 2, 3}));
    // The list holds both 2 and 3, but the key answers with the value added last.
    EXPECT_EQ(list.Find(L"c"), 3);
    // An unknown key gives a value-initialized result: 0 here, null for a list of pointers.
    EXPECT_EQ(list.Find(L"missing"), 0);

    // The first list entry, and the first map entry in key order ("a", not "b").
    list.Remove(1);
    // One call removes one occurrence. The second 1 stays in the list and is still found under
    // 'b'.
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.Find(L"a"), 0);
    EXPECT_EQ(list.Find(L"b"), 1);

    // Removing a value that is not in the list changes nothing.
    list.Remove(7);
    EXPECT_EQ(list.Count(), 3u);
}
