// The chart controls' definition readers and value procedures: data item and enumeration nodes,
// the not-a-number tests, the unit text and the enumeration text update, per control rule.

#include "controls/ResourceManager.h"
#include "controls/chart/DataMembers.h"
#include "controls/chart/DefinitionReaders.h"
#include "controls/data/DataControlRecords.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/tests/XmlText.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <cmath>
#include <limits>

namespace wren::test {
namespace {

using controls::EnumerationEntries;
using controls::EnumerationEntry;

// Exercises the functions that turn XML definitions and variant values into what the chart
// controls show. ReadDeviceDataItem fills a record and ReadEnumerationNode builds a list of
// entries, while IsNotNumber, GetUnitText and UpdateEnumString work on values and on such a list.
// XML cases are written inline and passed in as nodes through Node. Several tests hand the same
// record or list to successive reads, so later expectations rest on what earlier calls left
// behind. The enumeration reads need a translation provider, which their fixture installs before
// each test.
CComPtr<IXMLDOMNode> Node(std::wstring_view xml) { return wren::test::RootNode(xml); }

// Translates with a fake business object on this thread; the provider is cleared afterwards.
class TranslatingFixture : public ::testing::Test {
protected:
    // The provider has to be in place before ReadEnumerationNode runs, because the display text of
    // an entry comes from it. Only these two texts are translated; the tests show that others,
    // such as "a", come back unchanged.
    void SetUp() override
    {
        dtm->SetTranslation(L"degC", L"°C");
        dtm->SetTranslation(L"C", L"Celsius");
        InitResourceManager(dtm);
    }
    // Without this, the next test on the thread would still find this fixture's fake as the
    // provider.
    void TearDown() override { InitResourceManager(nullptr); }
    // Created with the fixture object, before SetUp, and kept as a member so that a test body can
    // still program it, as the translation failure test does.
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
};

// ---------------------------------------------------------------------------------------------
// A data item node, read through the library's one reader (ReadDeviceDataItem).

TEST(ChartDataItemNode, SetsOnlyTheFieldsWhoseAttributesArePresent)
{
    // One record goes through all three reads, which is what makes it visible whether a field
    // survives a later definition.
    controls::DeviceDataItem record;
    ASSERT_OK(controls::ReadDeviceDataItem(
        Node(L"<dataItem name='pv' type='float' formatString='%.2f' access='read' defaultValue='0' label='PV' "
             L"unit='degC' source='device' description='Primary value' validators='v1'/>"),
        &record));
    EXPECT_EQ(record.name, L"pv");
    EXPECT_EQ(record.Type, L"float");
    EXPECT_EQ(record.FormatString, L"%.2f");
    EXPECT_EQ(record.Access, L"read");
    EXPECT_EQ(record.DefaultValue, L"0");
    EXPECT_EQ(record.Label, L"PV");
    EXPECT_EQ(record.Unit, L"degC");
    EXPECT_EQ(record.Source, L"device");
    EXPECT_EQ(record.Description, L"Primary value");
    // The validators are kept as a node and not as text, so their content has to be fetched
    // through the node.
    ASSERT_TRUE(record.ValidatorNode);
    CComBSTR validators;
    record.ValidatorNode->get_text(&validators);
    EXPECT_STREQ(validators, L"v1");

    // A second definition with only a description changes only that field.
    ASSERT_OK(controls::ReadDeviceDataItem(Node(L"<dataItem description='Sensor temperature'/>"), &record));
    EXPECT_EQ(record.Description, L"Sensor temperature");
    EXPECT_EQ(record.name, L"pv");
    EXPECT_TRUE(record.ValidatorNode);

    // An attribute present with an empty value empties its field.
    ASSERT_OK(controls::ReadDeviceDataItem(Node(L"<dataItem label=''/>"), &record));
    // The first read left "PV" here. An absent attribute would have kept it, but one that is
    // present and empty overwrites it.
    EXPECT_EQ(record.Label, L"");
}

TEST(ChartDataItemNode, IgnoresOtherNodes)
{
    controls::DeviceDataItem record;
    record.Description = L"kept";
    // Three ways to be ignored: the element name is compared with case, so "DataItem" does not
    // match; another element is skipped even with a known attribute; and a matching element
    // without attributes has nothing to set. Each one succeeds.
    for (const wchar_t* xml : {L"<DataItem description='x'/>", L"<enumeration description='x'/>", L"<dataItem/>"}) {
        EXPECT_OK(controls::ReadDeviceDataItem(Node(xml), &record)) << xml;
        EXPECT_EQ(record.Description, L"kept") << xml;
    }
    // A null node counts as nothing to read, not as an error.
    EXPECT_OK(controls::ReadDeviceDataItem(nullptr, &record));
    EXPECT_EQ(record.Description, L"kept");
}

// ---------------------------------------------------------------------------------------------
// ReadEnumerationNode.

TEST_F(TranslatingFixture, EnumerationFillsSlotsWithTheChildrenThatHaveNameAndCode)
{
    // Starts without a list, so the check after the read shows that the read created one.
    EnumerationEntries entries;
    ASSERT_OK(controls::ReadEnumerationNode(
        Node(L"<enumeration><entry name='a' code='1'/><entry code='2'/><entry name='c' code='3' label='C'/>"
             L"</enumeration>"),
        &entries));
    ASSERT_TRUE(entries);
    // Three children give 3 + 1 = 4 slots. The child without a name takes no slot, so "c" moves up
    // to slot 1 and two slots stay empty. The fields are name, code, label and text: "a" has no
    // label, so its name stands in, while label "C" is translated to "Celsius".
    const std::vector<EnumerationEntry> expected = {{L"a", L"1", L"a", L"a"}, {L"c", L"3", L"C", L"Celsius"}, {}, {}};
    EXPECT_EQ(*entries, expected);
}

TEST_F(TranslatingFixture, EnumerationCasesOfSlotsAndReplacement)
{
    EnumerationEntries entries;
    // No children: only the spare slot.
    ASSERT_OK(controls::ReadEnumerationNode(Node(L"<enumeration/>"), &entries));
    ASSERT_TRUE(entries);
    // The size is the number of children plus one, here 0 + 1.
    EXPECT_EQ(entries->size(), 1u);

    // Two children with the same code are both kept, in order.
    ASSERT_OK(controls::ReadEnumerationNode(
        Node(L"<enumeration><e name='degC' code='32'/><e name='x' code='32' label='degC'/><e name='F' code='33'/>"
             L"</enumeration>"),
        &entries));
    ASSERT_EQ(entries->size(), 4u);
    EXPECT_EQ((*entries)[0], (EnumerationEntry{L"degC", L"32", L"degC", L"°C"}));
    // The text is the translation of the label. Name "x" is not translated here because the label
    // "degC" takes precedence over it.
    EXPECT_EQ((*entries)[1], (EnumerationEntry{L"x", L"32", L"degC", L"°C"}));

    // A node of another name keeps the entries; a new enumeration replaces them all.
    ASSERT_OK(controls::ReadEnumerationNode(Node(L"<dataItem><e name='z' code='9'/></dataItem>"), &entries));
    // Still 4 and not 2, so the child under the dataItem element was not read.
    EXPECT_EQ(entries->size(), 4u);
    ASSERT_OK(controls::ReadEnumerationNode(Node(L"<enumeration><e name='z' code='9'/></enumeration>"), &entries));
    // The list shrinks from 4 slots to 1 + 1 = 2, so nothing of the longer list is left behind the
    // new entries.
    const std::vector<EnumerationEntry> replaced = {{L"z", L"9", L"z", L"z"}, {}};
    EXPECT_EQ(*entries, replaced);
}

TEST_F(TranslatingFixture, EnumerationStopsAtAChildWithoutAttributes)
{
    EnumerationEntries entries;
    // An XML comment is a child node too, but it has no attribute collection, and the read fails
    // when it gets there.
    const HRESULT hr = controls::ReadEnumerationNode(
        Node(L"<enumeration><e name='a' code='1'/><!-- note --><e name='b' code='2'/></enumeration>"), &entries);
    EXPECT_HR(HResultFromErrorNumber(kErrObjectVariableNotSet), hr);
    ASSERT_TRUE(entries);
    // The slots are counted from all child nodes, the comment included: 3 + 1 = 4. The list is
    // therefore already replaced when the read fails, with "a" in slot 0 and "b" never stored.
    ASSERT_EQ(entries->size(), 4u);
    EXPECT_EQ((*entries)[0].code, L"1");
    EXPECT_EQ((*entries)[1].code, L"");
}

TEST_F(TranslatingFixture, EnumerationTranslationFailureReachesTheCaller)
{
    // Makes the translation call fail. The entry has no label, yet its name still needs
    // translating, so the error reaches the caller unchanged.
    dtm->Recorder().SetResult(L"IGenericDtm::GetString", E_OUTOFMEMORY);
    EnumerationEntries entries;
    EXPECT_HR(E_OUTOFMEMORY,
              controls::ReadEnumerationNode(Node(L"<enumeration><e name='a' code='1'/></enumeration>"), &entries));
}

// ---------------------------------------------------------------------------------------------
// IsNotNumber, per rule.

TEST(ChartIsNotNumber, TextMarksAndGeneralNumberRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row holds one value and the answer expected from each of the two rules; true means the
    // value is not a number.
    struct Row {
        const char* name;
        CComVariant value;
        bool textMarks;      // data gauge
        bool generalNumber;  // the other controls
    };
    // The rules differ only for "$5", which TextMarks flags and GeneralNumber accepts. Infinities
    // count as not a number under both. Plain text such as "abc" and empty values are not flagged,
    // so a false result does not promise that the value can be converted to a number.
    const Row rows[] = {
        {"text NaN", CComVariant(L"NaN"), true, true},
        {"text nan", CComVariant(L"nan"), true, true},
        {"double NaN", CComVariant(nan), true, true},
        {"infinite double", CComVariant(inf), true, true},
        {"minus infinite double", CComVariant(-inf), true, true},
        {"text of an undefined value", CComVariant(L"-1.#IND"), true, true},
        {"number", CComVariant(12.5), false, false},
        {"numeric text", CComVariant(L"12.5"), false, false},
        {"integer", CComVariant(42), false, false},
        {"dollar text", CComVariant(L"$5"), true, false},
        {"plain text", CComVariant(L"abc"), false, false},
        {"empty text", CComVariant(L""), false, false},
        {"empty value", CComVariant(), false, false},
        {"truth value", CComVariant(true), false, false},
    };
    for (const Row& row : rows) {
        // Starts from the opposite of the expected answer, so a call that succeeds without writing
        // its result is caught.
        bool result = !row.textMarks;
        ASSERT_OK(controls::IsNotNumber(row.value, controls::NumberTest::TextMarks, &result)) << row.name;
        EXPECT_EQ(result, row.textMarks) << row.name;
        result = !row.generalNumber;
        ASSERT_OK(controls::IsNotNumber(row.value, controls::NumberTest::GeneralNumber, &result)) << row.name;
        EXPECT_EQ(result, row.generalNumber) << row.name;
    }
    CComVariant null;
    null.vt = VT_NULL;
    bool result = false;
    // Null is an error, unlike the empty value in the table, which simply gives false.
    EXPECT_HR(HResultFromErrorNumber(kErrInvalidUseOfNull),
              controls::IsNotNumber(null, controls::NumberTest::TextMarks, &result));
}

// ---------------------------------------------------------------------------------------------
// GetUnitText, per rule.

TEST(ChartGetUnitText, EntryTextOrTheRulesFallback)
{
    using controls::UnknownUnit;
    // Holds code 35 twice to show which entry is taken, and ends with the empty spare slot that
    // ReadEnumerationNode leaves.
    const EnumerationEntries entries = std::vector<EnumerationEntry>{
        {L"degC", L"32", L"degC", L"°C"}, {L"K", L"35", L"K", L"K"}, {L"kelvin", L"35", L"kelvin", L"Kelvin"}, {}};
    // No list at all, as in a control that has read no enumeration. The lookup then uses the
    // fallback for each code instead of failing.
    const EnumerationEntries none;
    // The last three columns are the texts expected from the three fallback rules, in the order
    // the loop calls them.
    struct Row {
        const char* name;
        CComVariant unit;
        const EnumerationEntries* entries;
        const wchar_t* dataGauge;
        const wchar_t* dynamicTrend;
        const wchar_t* ownText;
    };
    // The rules part only where no entry matches. Code "99" gives the unknown text under the first
    // two rules and "99" itself under OwnText; "**" is kept by the first rule because of its star,
    // but not by the second. A numeric 32 finds the entry with code "32", so codes are matched as
    // text.
    const Row rows[] = {
        {"code with an entry", CComVariant(L"32"), &entries, L"°C", L"°C", L"°C"},
        {"numeric code", CComVariant(32), &entries, L"°C", L"°C", L"°C"},
        {"two entries: the last wins", CComVariant(L"35"), &entries, L"Kelvin", L"Kelvin", L"Kelvin"},
        {"code without entry", CComVariant(L"99"), &entries, controls::kUnknownUnits, controls::kUnknownUnits, L"99"},
        {"text with a star", CComVariant(L"**"), &entries, L"**", controls::kUnknownUnits, L"**"},
        {"empty unit", CComVariant(), &entries, L"", L"", L""},
        {"empty text", CComVariant(L""), &entries, L"", L"", L""},
        {"no entries at all", CComVariant(L"32"), &none, controls::kUnknownUnits, controls::kUnknownUnits, L"32"},
        {"the spare slot is never matched", CComVariant(L""), &entries, L"", L"", L""},
    };
    for (const Row& row : rows) {
        std::wstring text;
        ASSERT_OK(controls::GetUnitText(row.unit, *row.entries, UnknownUnit::UnknownUnlessEmptyOrStarred, &text));
        EXPECT_EQ(text, row.dataGauge) << row.name;
        ASSERT_OK(controls::GetUnitText(row.unit, *row.entries, UnknownUnit::UnknownUnlessEmpty, &text));
        EXPECT_EQ(text, row.dynamicTrend) << row.name;
        ASSERT_OK(controls::GetUnitText(row.unit, *row.entries, UnknownUnit::OwnText, &text));
        EXPECT_EQ(text, row.ownText) << row.name;
    }
    CComVariant null;
    null.vt = VT_NULL;
    // Preset so that the check after the call shows a failing lookup leaves the caller's text
    // alone.
    std::wstring text = L"kept";
    EXPECT_HR(HResultFromErrorNumber(kErrInvalidUseOfNull),
              controls::GetUnitText(null, entries, UnknownUnit::OwnText, &text));
    EXPECT_EQ(text, L"kept");
}

TEST(ChartUpdateEnumString, ChangesEverySlotWithTheCode)
{
    // The last slot carries code 32 on purpose: it must be passed over because of its position,
    // not because its code is empty.
    EnumerationEntries entries = std::vector<EnumerationEntry>{
        {L"a", L"32", L"a", L"A"}, {L"b", L"35", L"b", L"B"}, {L"c", L"32", L"c", L"C"}, {L"", L"32", L"", L""}};
    ASSERT_OK(controls::UpdateEnumString(&entries, L"32", L"deg C"));
    EXPECT_EQ((*entries)[0].text, L"deg C");
    EXPECT_EQ((*entries)[1].text, L"B");
    EXPECT_EQ((*entries)[2].text, L"deg C");
    EXPECT_EQ((*entries)[3].text, L"");  // the spare slot
    // A code without an entry is no error and changes nothing.
    ASSERT_OK(controls::UpdateEnumString(&entries, L"99", L"x"));
    EXPECT_EQ((*entries)[1].text, L"B");

    // The changed text is the unit shown next.
    std::wstring unit;
    // Code 32 is in slots 0 and 2 and the last match is the one shown. Since the update changed
    // both, it does not matter which of them the lookup takes.
    ASSERT_OK(controls::GetUnitText(CComVariant(L"32"), entries, controls::UnknownUnit::OwnText, &unit));
    EXPECT_EQ(unit, L"deg C");

    EnumerationEntries none;
    // A missing list is an error here, whereas GetUnitText accepts one and falls back.
    EXPECT_HR(HResultFromErrorNumber(kErrSubscriptOutOfRange), controls::UpdateEnumString(&none, L"32", L"x"));
}

}  // namespace
}  // namespace wren::test
