// Data item definitions and the entries of their grouping children.

#include "ConfigTestSupport.h"

#include "DtmLib/config/DataItemChildDefinitions.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/FunctionDefinitions.h"

#include <gtest/gtest.h>

using DtmLib::DataItemAccess;
using DtmLib::DataItemDefinition;
using DtmLib::DataItemStorageType;
using DtmLib::DataItemType;
using wren::test::ElementParser;
using wren::test::Names;

namespace {}  // namespace

// Fixes what a definition reports when its attributes and grouping children are absent: empty
// text, zero numbers, Static storage, Read access and null lists. The provider pointer given to
// the item comes from the parser's root, so the parser is declared first and outlives the item.
TEST(DataItemDefinition, AnItemWithOnlyANameHasTheDefaults)
{
    ElementParser parser;
    const auto item = parser.Parse<DataItemDefinition>(L"<dataItem name='tag'/>");
    EXPECT_EQ(item->GetName(), L"tag");
    EXPECT_EQ(item->GetDataType(), DataItemType::Unknown);
    EXPECT_EQ(item->GetDataTypeName(), L"");
    EXPECT_EQ(item->GetSource(), DtmLib::kDataItemSourceOther);
    EXPECT_EQ(item->GetStorageType(), DataItemStorageType::Static);
    EXPECT_EQ(item->GetAccess(), DataItemAccess::Read);
    EXPECT_EQ(item->GetOrder(), 0);
    EXPECT_FALSE(item->IsCachable());
    EXPECT_EQ(item->GetCacheExpiry(), 0);
    EXPECT_EQ(item->GetSpecialUnitCode(), 0);
    for (const std::wstring& text :
         {item->GetFormatString(), item->GetUnit(), item->GetUnitItem(), item->GetEnumeration(),
          item->GetLowerRangeItem(), item->GetUpperRangeItem(), item->GetStatusItem(), item->GetDescription(),
          item->GetTextboxLabel(), item->GetGaugeStatusImage(), item->GetHelp(), item->GetPrintLabel(),
          item->GetFormatter(), item->GetUnitLabel(), item->GetDefaultValue(), item->GetSpecialUnitItem(),
          item->GetEditFormat(), item->GetEditFormatter()}) {
        EXPECT_EQ(text, L"");
    }
    // A grouping child that is absent gives a null list, not an empty one, so users of these
    // getters must check for null. GetValidator can still be called without a validator list and
    // then finds nothing.
    EXPECT_EQ(item->GetValidatorList(), nullptr);
    EXPECT_EQ(item->GetValidator(L"rangeValidation"), nullptr);
    EXPECT_EQ(item->GetRefreshItems(), nullptr);
    EXPECT_EQ(item->GetPostEditActions(), nullptr);
    EXPECT_EQ(item->GetPostReadActions(), nullptr);
    EXPECT_EQ(item->GetPostWriteActions(), nullptr);
    EXPECT_EQ(item->GetPreWriteActions(), nullptr);
}

TEST(DataItemDefinition, ReadsTheTypeByItsExactName)
{
    // The position of a name is the expected numeric value of its DataItemType, so the order here
    // is part of the test: "Bit" must give 0, "Float" 10 and "Date_Time" 21. Inserting a name in
    // the middle shifts the number expected for each one after it.
    const wchar_t* const names[] = {
        L"Bit",         L"Bool",        L"Byte",        L"UInt8",       L"Int16", L"UInt16",
        L"Int24",       L"UInt24",      L"Int32",       L"UInt32",      L"Float", L"String",
        L"Time_Value",  L"Time",        L"Duration",    L"PackedAscii", L"DATE",  L"BitString8",
        L"BitString16", L"BitString32", L"BitString64", L"Date_Time",
    };
    ElementParser parser;
    // The bound is written out and has to grow with the array, otherwise a name added at the end
    // is not tested.
    for (int number = 0; number < 22; ++number) {
        const auto item = parser.Parse<DataItemDefinition>(std::wstring(L"<dataItem type='") + names[number] + L"'/>");
        EXPECT_EQ(static_cast<int>(item->GetDataType()), number) << names[number];
        EXPECT_EQ(item->GetDataTypeName(), names[number]);
        EXPECT_EQ(item->GetType(), names[number]);
    }
    // Near misses of valid names: other case, empty text, a leading blank, and the word "Unknown",
    // which is no type name either. GetDataTypeName is empty for them although the attribute may
    // hold text, so it reflects the recognised type and not the raw attribute.
    for (const wchar_t* other : {L"bool", L"FLOAT", L"", L" Float", L"Unknown"}) {
        const auto item = parser.Parse<DataItemDefinition>(std::wstring(L"<dataItem type='") + other + L"'/>");
        EXPECT_EQ(item->GetDataType(), DataItemType::Unknown) << "type \"" << other << "\"";
        EXPECT_EQ(item->GetDataTypeName(), L"");
    }
}

TEST(DataItemDefinition, ReadsAttributesWithTheirDefaultsAndCaseRules)
{
    // Each row gives the attributes under test and the full set of expected values, so a row also
    // shows that the other properties keep their defaults. Text is matched exactly: "NonVolatile"
    // is another spelling of Constant, while "Volatile" and "dynamic" are not recognised and fall
    // back to Static. Source is 0 for "Device" and 1 otherwise. Numbers are read from the leading
    // part of the text: " 253" gives 253, "30s" gives 30, and "abc", "x" or an empty text give 0.
    const struct {
        const wchar_t* attributes;
        DataItemStorageType storageType;
        int source;
        DataItemAccess access;
        int order;
        bool cachable;
        int cacheExpiry;
        int specialUnitCode;
    } cases[] = {
        {L"storageType='Constant'", DataItemStorageType::Constant, 1, DataItemAccess::Read, 0, false, 0, 0},
        {L"storageType='NonVolatile'", DataItemStorageType::Constant, 1, DataItemAccess::Read, 0, false, 0, 0},
        {L"storageType='Static'", DataItemStorageType::Static, 1, DataItemAccess::Read, 0, false, 0, 0},
        {L"storageType='Dynamic'", DataItemStorageType::Dynamic, 1, DataItemAccess::Read, 0, false, 0, 0},
        {L"storageType='ApplicationRequest'", DataItemStorageType::ApplicationRequest, 1, DataItemAccess::Read, 0,
         false, 0, 0},
        {L"storageType='Volatile'", DataItemStorageType::Static, 1, DataItemAccess::Read, 0, false, 0, 0},
        {L"storageType='dynamic'", DataItemStorageType::Static, 1, DataItemAccess::Read, 0, false, 0, 0},
        {L"source='Device'", DataItemStorageType::Static, 0, DataItemAccess::Read, 0, false, 0, 0},
        {L"source='device'", DataItemStorageType::Static, 1, DataItemAccess::Read, 0, false, 0, 0},
        {L"access='Write'", DataItemStorageType::Static, 1, DataItemAccess::Write, 0, false, 0, 0},
        {L"access='ReadWrite'", DataItemStorageType::Static, 1, DataItemAccess::ReadWrite, 0, false, 0, 0},
        {L"access='readwrite'", DataItemStorageType::Static, 1, DataItemAccess::Read, 0, false, 0, 0},
        {L"order='-3'", DataItemStorageType::Static, 1, DataItemAccess::Read, -3, false, 0, 0},
        {L"order=''", DataItemStorageType::Static, 1, DataItemAccess::Read, 0, false, 0, 0},
        {L"order='abc'", DataItemStorageType::Static, 1, DataItemAccess::Read, 0, false, 0, 0},
        {L"cachable='true' cacheExpiry='30s'", DataItemStorageType::Static, 1, DataItemAccess::Read, 0, true, 30, 0},
        {L"cachable='True' cacheExpiry='x'", DataItemStorageType::Static, 1, DataItemAccess::Read, 0, false, 0, 0},
        {L"specialUnitCode=' 253'", DataItemStorageType::Static, 1, DataItemAccess::Read, 0, false, 0, 253},
    };
    ElementParser parser;
    for (const auto& c : cases) {
        // The checks below are shared by all rows, so the trace is what tells which attributes a
        // failure belongs to.
        SCOPED_TRACE(testing::Message() << "attributes " << c.attributes);
        const auto item = parser.Parse<DataItemDefinition>(std::wstring(L"<dataItem ") + c.attributes + L"/>");
        EXPECT_EQ(item->GetStorageType(), c.storageType);
        EXPECT_EQ(item->GetSource(), c.source);
        EXPECT_EQ(item->GetAccess(), c.access);
        EXPECT_EQ(item->GetOrder(), c.order);
        EXPECT_EQ(item->IsCachable(), c.cachable);
        EXPECT_EQ(item->GetCacheExpiry(), c.cacheExpiry);
        EXPECT_EQ(item->GetSpecialUnitCode(), c.specialUnitCode);
    }
}

TEST(DataItemDefinition, ReadsEveryTextAttributeByItsExactName)
{
    ElementParser parser;
    // Every attribute has a value of its own, so a getter that reads a neighbouring attribute
    // fails. XML names are case-sensitive, which lets "textboxlabel" and "textBoxLabel" stand in
    // one element; the label must come from the first, "tb", and not from "wrongCase".
    const auto item = parser.Parse<DataItemDefinition>(
        L"<dataItem name='pv' formatString='%.2f' unit='degC' unitItem='u' enumeration='e' lowerRangeItem='lo' "
        L"upperRangeItem='hi' statusItem='st' description='d' textboxlabel='tb' gaugestatusimage='gi' help='h' "
        L"printlabel='pl' formatter='f' unitLabel='ul' defaultValue='0.0' specialUnitItem='su' editFormat='ef' "
        L"editFormatter='eff' textBoxLabel='wrongCase' cacheable='true'/>");
    EXPECT_EQ(item->GetFormatString(), L"%.2f");
    EXPECT_EQ(item->GetUnit(), L"degC");
    EXPECT_EQ(item->GetUnitItem(), L"u");
    EXPECT_EQ(item->GetEnumeration(), L"e");
    EXPECT_EQ(item->GetLowerRangeItem(), L"lo");
    EXPECT_EQ(item->GetUpperRangeItem(), L"hi");
    EXPECT_EQ(item->GetStatusItem(), L"st");
    EXPECT_EQ(item->GetDescription(), L"d");
    EXPECT_EQ(item->GetTextboxLabel(), L"tb");
    EXPECT_EQ(item->GetGaugeStatusImage(), L"gi");
    EXPECT_EQ(item->GetHelp(), L"h");
    EXPECT_EQ(item->GetPrintLabel(), L"pl");
    EXPECT_EQ(item->GetFormatter(), L"f");
    EXPECT_EQ(item->GetUnitLabel(), L"ul");
    EXPECT_EQ(item->GetDefaultValue(), L"0.0");
    EXPECT_EQ(item->GetSpecialUnitItem(), L"su");
    EXPECT_EQ(item->GetEditFormat(), L"ef");
    EXPECT_EQ(item->GetEditFormatter(), L"eff");
    EXPECT_FALSE(item->IsCachable());  // the flag is spelt "cachable"
}

TEST(DataItemDefinition, ListsItsGroupEntriesInDocumentOrder)
{
    ElementParser parser;
    // The group contents are chosen for their edge cases: two validators share the name
    // "rangeValidation" with another one between them, the refresh items are not in alphabetical
    // order, one action has a condition and others have none, and the last group is empty.
    const auto item = parser.Parse<DataItemDefinition>(
        L"<dataItem name='units'>"
        L"<validators><validator name='rangeValidation' min='0' max='10' errorString='first'/>"
        L"<validator name='lengthValidation' max='8'/><validator name='rangeValidation' min='-5' max='5.5' "
        L"errorString='second'/></validators>"
        L"<refreshRelation><refreshItem name='upper'/><refreshItem name='lower'/></refreshRelation>"
        L"<postEditActions><postEditAction name='edited' includeIf='isWired'/></postEditActions>"
        L"<postReadActions><postReadAction name='read1'/><postReadAction name='read2'/></postReadActions>"
        L"<postWriteActions><postWriteAction name='written'/></postWriteActions>"
        L"<preWriteActions/></dataItem>");

    // Names dereferences the list without a check, so a null list has to end the test here. The
    // same holds for the other lists below.
    ASSERT_NE(item->GetValidatorList(), nullptr);
    // The list keeps both entries of the same name, at their places in the document.
    EXPECT_EQ(Names(item->GetValidatorList()),
              (std::vector<std::wstring>{L"rangeValidation", L"lengthValidation", L"rangeValidation"}));
    // Among entries of one name the lookup gives the last: the first "rangeValidation" has the
    // limits 0 to 10 and the text "first", the later one -5 to 5.5 and "second", and it is
    // "second" and "5.5" that come back.
    const DtmLib::ValidatorElementDefinition* range = item->GetValidator(L"rangeValidation");
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetErrorString(), L"second");
    const CComVariant max = range->GetAttributeAsVariant(L"max");
    // An attribute comes back as text, not converted to a number. The type tag is asserted first
    // because bstrVal is one member of a union and may only be read when the variant holds a BSTR.
    ASSERT_EQ(max.vt, VT_BSTR);
    EXPECT_STREQ(max.bstrVal, L"5.5");
    ASSERT_NE(item->GetValidator(L"lengthValidation"), nullptr);
    EXPECT_EQ(item->GetValidator(L"lengthValidation")->GetErrorString(), L"");
    // The lookup by name is case-sensitive, like the attribute names.
    EXPECT_EQ(item->GetValidator(L"RangeValidation"), nullptr);

    ASSERT_NE(item->GetRefreshItems(), nullptr);
    EXPECT_EQ(Names(item->GetRefreshItems()), (std::vector<std::wstring>{L"upper", L"lower"}));
    ASSERT_NE(item->GetPostEditActions(), nullptr);
    // Find gives an entry by name, and the cast to the concrete class then shows that the element
    // table created the class belonging to the postEditAction tag; its condition can only be read
    // through that class.
    const auto* edited =
        DtmLib::DefinitionCast<DtmLib::PostEditActionElementDefinition>(item->GetPostEditActions()->Find(L"edited"));
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->GetIncludeIf(), L"isWired");
    ASSERT_NE(item->GetPostReadActions(), nullptr);
    EXPECT_EQ(Names(item->GetPostReadActions()), (std::vector<std::wstring>{L"read1", L"read2"}));
    const auto* read =
        DtmLib::DefinitionCast<DtmLib::PostReadActionElementDefinition>(item->GetPostReadActions()->Find(L"read1"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetIncludeIf(), L"");
    ASSERT_NE(item->GetPostWriteActions(), nullptr);
    EXPECT_NE(
        DtmLib::DefinitionCast<DtmLib::PostWriteActionElementDefinition>(item->GetPostWriteActions()->Find(L"written")),
        nullptr);
    // A grouping child that is present but empty gives an empty list, in contrast to the null for
    // one that is absent.
    ASSERT_NE(item->GetPreWriteActions(), nullptr);
    EXPECT_TRUE(item->GetPreWriteActions()->empty());
}

// The class of an entry follows its own tag, not the group it stands in. The refreshItem is
// accepted into the validators list and counted, but GetValidator returns null for it even though
// the name matches, so callers never get an entry of the wrong class.
TEST(DataItemDefinition, GetValidatorGivesNullForAnEntryOfAnotherClass)
{
    ElementParser parser;
    const auto item = parser.Parse<DataItemDefinition>(
        L"<dataItem><validators><refreshItem name='rangeValidation'/></validators></dataItem>");
    EXPECT_EQ(item->GetValidatorList()->Count(), 1u);
    EXPECT_EQ(item->GetValidator(L"rangeValidation"), nullptr);
}

// These definitions are parsed directly as the document element, without the parent that normally
// groups them. Parse creates the class named by its template argument, so the test picks the class
// itself and checks only how the attributes are read; an absent includeIf or module reads as empty
// text.
TEST(DataItemChildDefinitions, SubscriptionItemsAndFunctionElementsReadTheirAttributes)
{
    ElementParser parser;
    const auto subscription =
        parser.Parse<DtmLib::SubscriptionItemDefinition>(L"<subscriptionItem name='pv' includeIf='isWired'/>");
    EXPECT_EQ(subscription->GetName(), L"pv");
    EXPECT_EQ(subscription->GetIncludeIf(), L"isWired");
    // The temporary definition lives until the end of the full expression, so its text can be
    // compared in the same statement.
    EXPECT_EQ(parser.Parse<DtmLib::SubscriptionItemDefinition>(L"<subscriptionItem name='pv'/>")->GetIncludeIf(), L"");

    const auto validatorModule = parser.Parse<DtmLib::ValidatorDefinition>(
        L"<validatorModule name='rangeValidation' module='DTMWrenRev1.RangeValidator'/>");
    EXPECT_EQ(validatorModule->GetModule(), L"DTMWrenRev1.RangeValidator");
    EXPECT_EQ(parser.Parse<DtmLib::FeatureDefinition>(L"<feature name='isWired'/>")->GetModule(), L"");
}
