// The readers of the definitions a host hands a data control: the data item's attributes and the
// enumeration's entries with their conditions, labels and translations.

#include "controls/ResourceManager.h"
#include "controls/data/DataControlRecords.h"
#include "controls/data/tests/DataControlTestSupport.h"
#include "platform/automation/AutomationError.h"

#include <string>
#include <vector>

namespace wren::controls {
namespace {

using test::DefinitionElement;
using test::FakeGenericDtm;

// Runs the two definition readers over small XML texts and compares the records they leave with
// the expected ones. The enumeration tests share this fixture: its constructor teaches the fake
// business object one translation and the answers to two conditions, then hands it to the resource
// manager, through which labels are translated. The destructor takes it out again while dtm is
// still alive, because members are destroyed after the destructor body. The data item test needs
// neither, so it runs without the fixture.
class EnumDataReader : public ::testing::Test {
protected:
    EnumDataReader()
    {
        dtm->SetTranslation(L"Celsius", L"degC");
        dtm->SetExpressionResult(L"IsWired", false);
        dtm->SetExpressionResult(L"IsWireless", true);
        InitResourceManager(dtm);
    }
    ~EnumDataReader() override { InitResourceManager(nullptr); }

    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
};

TEST_F(EnumDataReader, ChildrenBecomeEntriesByConditionNameCodeAndLabel)
{
    // One child element and the entries it must yield; an empty list means the child is left out.
    struct Row {
        const wchar_t* child;
        std::vector<EnumData> entries;
    };
    // Only "Celsius" has a translation, so Local is "degC" there, while "a" comes back as itself.
    // The spaces around ' IsWireless ' must be trimmed, since the fake knows the condition without
    // them.
    const Row rows[] = {
        {L"<item name='c' code='32' label='Celsius'/>", {{L"c", L"32", L"Celsius", L"degC", L"", L""}}},
        // No label: the name, translated.
        {L"<item name='Celsius' code='32'/>", {{L"Celsius", L"32", L"Celsius", L"degC", L"", L""}}},
        {L"<item name='c' label='Celsius'/>", {}},
        {L"<item code='32' label='Celsius'/>", {}},
        {L"<item name='a' code='1' includeIf='IsWired'/>", {}},
        {L"<item name='a' code='1' includeIf=' IsWireless '/>", {{L"a", L"1", L"a", L"a", L"", L""}}},
        // An empty condition keeps the entry, whatever the business object answers.
        {L"<item name='a' code='1' includeIf='  '/>", {{L"a", L"1", L"a", L"a", L"", L""}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.child);
        const std::wstring xml = std::wstring(L"<enumeration name='e'>") + row.child + L"</enumeration>";
        // Starting with an "old" entry tells replacing from appending. In the rows that expect
        // nothing the list must end up empty, and read must still be True, because the enumeration
        // itself was read.
        std::vector<EnumData> entries{{L"old", L"0", L"", L"", L"", L""}};
        bool read = false;
        ASSERT_OK(ReadEnumData(DefinitionElement(xml.c_str()), dtm, &entries, &read));
        EXPECT_TRUE(read);
        EXPECT_EQ(entries, row.entries);
    }
}

TEST_F(EnumDataReader, EntriesKeepDocumentOrderAndDuplicates)
{
    std::vector<EnumData> entries;
    bool read = false;
    ASSERT_OK(ReadEnumData(DefinitionElement(L"<enumeration><i name='b' code='2'/><i name='a' code='1'/>"
                                             L"<i name='b2' code='2' label='b'/></enumeration>"),
                           dtm, &entries, &read));
    // Code 2 occurs twice and both entries stay, so a code does not identify an entry. The order
    // is 2, 1, 2 as written, not sorted.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].code, L"2");
    EXPECT_EQ(entries[1].code, L"1");
    // The third entry has the name "b2" and the label "b"; Local follows the label.
    EXPECT_EQ(entries[2].Local, L"b");
}

TEST_F(EnumDataReader, OtherNodesLeaveTheEntriesAsTheyWere)
{
    const std::vector<EnumData> before{{L"old", L"0", L"", L"", L"", L""}};
    // The second text differs from a readable enumeration only in its capital E and holds a
    // complete child, so it is the exact name comparison that turns it away.
    for (const wchar_t* xml : {L"<dataItem name='x'/>", L"<Enumeration><i name='a' code='1'/></Enumeration>"}) {
        SCOPED_TRACE(xml);
        std::vector<EnumData> entries = before;
        // read starts True so that the reader has to write False itself; a reader that left it
        // alone would fail here.
        bool read = true;
        ASSERT_OK(ReadEnumData(DefinitionElement(xml), dtm, &entries, &read));
        EXPECT_FALSE(read);
        EXPECT_EQ(entries, before);
    }
    std::vector<EnumData> entries = before;
    bool read = true;
    ASSERT_OK(ReadEnumData(nullptr, dtm, &entries, &read));
    EXPECT_FALSE(read);
}

TEST_F(EnumDataReader, AFailedConditionFailsTheWholeRead)
{
    // From here on each condition fails, whatever result was set for its expression.
    dtm->Recorder().SetResult(L"IGenericDtm::EvaluateExpression", E_FAIL);
    const std::vector<EnumData> before{{L"old", L"0", L"", L"", L"", L""}};
    std::vector<EnumData> entries = before;
    bool read = false;
    // The first child has no condition and would be accepted; the failure comes at the second.
    // That entries still equals before shows that the accepted child is not handed out from a
    // visit that broke off.
    EXPECT_EQ(ReadEnumData(DefinitionElement(L"<enumeration><i name='a' code='1'/><i name='b' code='2' "
                                             L"includeIf='IsWired'/></enumeration>"),
                           dtm, &entries, &read),
              E_FAIL);
    EXPECT_EQ(entries, before);
    // Without a business object a condition cannot be asked.
    EXPECT_EQ(ReadEnumData(DefinitionElement(L"<enumeration><i name='b' code='2' includeIf='x'/></enumeration>"),
                           nullptr, &entries, &read),
              HResultFromErrorNumber(kErrObjectVariableNotSet));
}

TEST(DeviceDataItemReader, PresentAttributesReplaceFieldsAbsentOnesKeepThem)
{
    // The same record goes through all four reads below, because the rule under test is what a
    // later read leaves of an earlier one.
    DeviceDataItem record;
    ASSERT_OK(ReadDeviceDataItem(DefinitionElement(L"<dataItem name='n' type='INT' formatString='0.0' access='rw' "
                                                   L"defaultValue='1' label='L' unit='u' source='s' "
                                                   L"description='D' help='H'/>"),
                                 &record));
    EXPECT_EQ(record.name, L"n");
    EXPECT_EQ(record.Type, L"INT");
    EXPECT_EQ(record.FormatString, L"0.0");
    EXPECT_EQ(record.Access, L"rw");
    EXPECT_EQ(record.DefaultValue, L"1");
    EXPECT_EQ(record.Label, L"L");
    EXPECT_EQ(record.Unit, L"u");
    EXPECT_EQ(record.Source, L"s");
    EXPECT_EQ(record.Description, L"D");
    EXPECT_EQ(record.Help, L"H");
    // Only name is given, so it changes from "n" to "m" while Help keeps the "H" of the first
    // read.
    ASSERT_OK(ReadDeviceDataItem(DefinitionElement(L"<dataItem name='m'/>"), &record));
    EXPECT_EQ(record.name, L"m");
    EXPECT_EQ(record.Help, L"H");
    // Neither of the next two elements may change the record: the first has a name attribute but
    // is no data item, the second is a data item without attributes. Both still succeed.
    ASSERT_OK(ReadDeviceDataItem(DefinitionElement(L"<enumeration name='x'/>"), &record));
    ASSERT_OK(ReadDeviceDataItem(DefinitionElement(L"<dataItem/>"), &record));
    // An "x" here would mean that the enumeration's name had been taken over.
    EXPECT_EQ(record.name, L"m");
}

}  // namespace
}  // namespace wren::controls
