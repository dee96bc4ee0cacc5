/*
 * Exercises the offline data source, which holds item values as text in an XML document and
 * answers reads and writes from it. The fixture loads a test data set under a test configuration;
 * tests then go through Read, Write, Process or LoadXML and compare the stored text, the
 * isValueModified mark and the XML that GetXML returns. Failures of single items are reported in
 * the result collections, apart from the status of the call. The item definitions steer
 * conversion, so the configuration helper is set before values are written. A derived fixture adds
 * items defined as copies of other items or of single bits.
 */
#include "DtmLib/data/OffLineDataSource.h"

#include "DataSourceTestSupport.h"
#include "testsupport/LogCapture.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/util/util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <set>
#include <thread>
#include <vector>

using namespace DtmLib;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using wren::test::LogCapture;

namespace {

constexpr std::int64_t kNow = 1'700'000'000;

// A value of another type gives empty text, so an item that failed and carries VT_EMPTY compares
// as an empty string. Tests that must tell the two apart look at vt or at the status.
std::wstring Text(const VARIANT& value)
{
    return value.vt == VT_BSTR ? wren::BstrToWString(value.bstrVal) : std::wstring();
}

std::vector<std::wstring> Names(const ItemCollection& items)
{
    std::vector<std::wstring> names;
    for (const Item& item : items) {
        names.push_back(item.GetName());
    }
    return names;
}

// An offline source over the test data set, with the test configuration's definitions.
class OffLineDataSourceTest : public ::testing::Test {
protected:
    OffLineDataSourceTest() : fixture(wren::test::ReadTestData(L"DataSourceConfiguration.xml"))
    {
        source.SetConfigurationHelper(&fixture.helper);
        source.SetGenericDtm(fixture.dtm);
        // A fixed clock keeps cache ages constant: a value stored at kNow and checked at kNow has
        // age zero, however slowly the test runs.
        source.SetClockForTesting([] { return kNow; });
        // EXPECT rather than ASSERT, because a fatal assertion contains a return statement that a
        // constructor does not allow.
        EXPECT_EQ(source.LoadXML(wren::test::ReadTestData(L"OffLineDataSet.xml")), VARIANT_TRUE);
    }

    // The stored text of the item, or nothing when the data set has no such item.
    std::optional<std::wstring> Stored(const std::wstring& name)
    {
        // Looks at the node itself and not through Read, so tests see what the document holds,
        // free of the cache and of the rules for copies.
        CComPtr<IXMLDOMNode> node = source.GetDataItemNode(name);
        if (!node) {
            return std::nullopt;
        }
        CComBSTR text;
        EXPECT_OK(node->get_text(&text));
        // A null BSTR stands for an empty string. It must stay distinct from nullopt, which means
        // that the item is absent.
        return text ? std::wstring(text) : std::wstring();
    }

    // The item's isValueModified, or nothing when it has none.
    std::optional<std::wstring> Mark(const std::wstring& name)
    {
        CComPtr<IXMLDOMNode> node = source.GetDataItemNode(name);
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        if (!node || node->get_attributes(&attributes) != S_OK) {
            return std::nullopt;
        }
        CComPtr<IXMLDOMNode> mark;
        // getNamedItem answers a missing attribute with S_FALSE, which is a success code, so the
        // test is for S_OK and not for SUCCEEDED.
        if (attributes->getNamedItem(CComBSTR(L"isValueModified"), &mark) != S_OK) {
            return std::nullopt;
        }
        CComBSTR text;
        EXPECT_OK(mark->get_text(&text));
        return std::wstring(text);
    }

    // Writes one value; its item result.
    ItemResult WriteOne(const std::wstring& name, const VARIANT& value)
    {
        ItemValueCollection values;
        values.Add(ItemValue(name, value));
        ItemResultCollection results;
        // The call succeeds even when its one value is refused; callers judge the outcome by the
        // item result that is returned.
        EXPECT_EQ(source.Write(values, results), kStatusSuccess);
        EXPECT_EQ(results.size(), 1u);
        // After a failed size check this hands back a default result, where front() on an empty
        // list would be undefined behaviour.
        return results.empty() ? ItemResult() : results.GetList().front();
    }

    // Declared before source, so it is built first and destroyed last; source is given a pointer
    // to the helper inside it.
    wren::test::HelperFixture fixture;
    OffLineDataSource source;
};

}  // namespace

TEST_F(OffLineDataSourceTest, ReadGivesTheTextsInOrderAndMarksMissingItems)
{
    ItemCollection items;
    items.Add(Item(L"units"));
    items.Add(Item(L"not_in_data_set"));
    items.Add(Item(L"upper_range"));
    ItemValueResultCollection results;
    // One present item is enough for success. The missing one keeps its place between the others
    // with an empty value and a status of its own, so results can be matched to the request by
    // position.
    EXPECT_EQ(source.Read(items, results), kStatusSuccess);

    const auto& list = results.GetList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].GetName(), L"units");
    EXPECT_EQ(list[0].GetValueRef().vt, VT_BSTR);  // not converted to the item's type
    EXPECT_EQ(Text(list[0].GetValueRef()), L"32");
    EXPECT_EQ(list[0].GetStatus(), kStatusSuccess);
    EXPECT_EQ(list[1].GetName(), L"not_in_data_set");
    EXPECT_EQ(list[1].GetValueRef().vt, VT_EMPTY);
    EXPECT_EQ(list[1].GetStatus(), kStatusItemNotInDataSet);
    // The stored digits come back as they are, twenty decimals included, with no conversion to a
    // number and back.
    EXPECT_EQ(Text(list[2].GetValueRef()), L"100.00000000000000000000");
}

TEST_F(OffLineDataSourceTest, ReadOfNoPresentItemFails)
{
    ItemCollection absent;
    absent.Add(Item(L"not_in_data_set"));
    absent.Add(Item(L"nothing"));
    ItemValueResultCollection results;
    // The call fails when none of the items is found, but it still gives one result for each item
    // asked for.
    EXPECT_EQ(source.Read(absent, results), kStatusFailure);
    EXPECT_EQ(results.size(), 2u);

    ItemCollection none;
    ItemValueResultCollection noResults;
    // An empty request counts as failure too, as there is nothing it could have found.
    EXPECT_EQ(source.Read(none, noResults), kStatusFailure);
    EXPECT_TRUE(noResults.empty());
}

TEST_F(OffLineDataSourceTest, ReadCachesCachableItemsOnly)
{
    ItemCollection items;
    // The four items are all read in one call, so what is in the cache afterwards depends on the
    // item and not on the way it was read.
    for (const wchar_t* name : {L"units", L"tag", L"message", L"counter"}) {
        items.Add(Item(name));
    }
    ItemValueResultCollection results;
    ASSERT_EQ(source.Read(items, results), kStatusSuccess);
    EXPECT_TRUE(source.IsInCache(L"units"));
    EXPECT_TRUE(source.IsInCache(L"tag"));
    EXPECT_FALSE(source.IsInCache(L"message"));
    EXPECT_FALSE(source.IsInCache(L"counter"));
    EXPECT_EQ(Text(source.GetCachedValue(L"units")), L"32");
    EXPECT_FALSE(source.IsItemCacheExpired(L"units"));  // stored with the source's clock

    EXPECT_TRUE(source.IsItemCachable(L"units"));
    EXPECT_FALSE(source.IsItemCachable(L"message"));
    // Without a definition there is nothing that allows caching, so the answer is no.
    EXPECT_FALSE(source.IsItemCachable(L"no_definition"));
}

TEST_F(OffLineDataSourceTest, RequestsAreProcessedIntoTheirResults)
{
    DtmReadRequest read;
    read.items.Add(Item(L"tag"));
    // The outcome is given twice, as the return value and in the request, and the two have to
    // agree.
    EXPECT_EQ(source.Process(&read), kStatusSuccess);
    EXPECT_EQ(read.GetStatusCode(), kStatusSuccess);
    ASSERT_EQ(read.results.size(), 1u);
    EXPECT_EQ(Text(read.results.GetList()[0].GetValueRef()), L"WREN");
    EXPECT_EQ(read.items.size(), 1u);  // read from a copy

    DtmWriteRequest write;
    write.SetRequestType(kWriteRequest);
    write.values.Add(ItemValue(L"tag", CComVariant(L"ROBIN")));
    write.values.Add(ItemValue(L"write_protect", CComVariant(L"abc")));
    // The text abc does not convert for write_protect, yet the request as a whole succeeds: the
    // refusal shows in the second result, and the tag before it is stored.
    EXPECT_EQ(source.Process(&write), kStatusSuccess);
    EXPECT_EQ(write.GetStatusCode(), kStatusSuccess);
    ASSERT_EQ(write.results.size(), 2u);
    EXPECT_EQ(write.results.GetList()[0].GetStatus(), kStatusSuccess);
    EXPECT_EQ(write.results.GetList()[1].GetStatus(), kStatusValueNotConvertible);
    EXPECT_EQ(Stored(L"tag"), L"ROBIN");

    DtmReadRequest nothing;
    // A request without items fails in the same way as a Read of an empty collection.
    EXPECT_EQ(source.Process(&nothing), kStatusFailure);
    EXPECT_EQ(nothing.GetStatusCode(), kStatusFailure);
}

TEST_F(OffLineDataSourceTest, WriteStoresEachTypeInItsTextForm)
{
    struct Case {
        const char* what;
        const wchar_t* name;
        CComVariant value;
        const wchar_t* text;
    };
    // Floats are stored with twenty decimals; 1.5, -12.25 and 3 are exact in binary, so the digits
    // are plain zeros with no rounding tail. True is stored as -1, the numeric value of
    // VARIANT_TRUE. The counter takes even abc, since its type is stored without validation.
    const Case cases[] = {
        {"float", L"upper_range", CComVariant(1.5f), L"1.50000000000000000000"},
        {"negative float", L"upper_range", CComVariant(-12.25), L"-12.25000000000000000000"},
        {"float from an integer", L"upper_range", CComVariant(3), L"3.00000000000000000000"},
        {"unsigned byte", L"units", CComVariant(33), L"33"},
        {"packed ascii", L"tag", CComVariant(L"ROBIN"), L"ROBIN"},
        {"string", L"message", CComVariant(L"hi there"), L"hi there"},
        {"string keeps blanks", L"message", CComVariant(L"  padded  "), L"  padded  "},
        {"empty string", L"message", CComVariant(L""), L""},
        {"bool", L"write_protect", CComVariant(true), L"-1"},
        {"int32 number", L"counter", CComVariant(42), L"42"},
        {"int32 never validated", L"counter", CComVariant(L"abc"), L"abc"},
        {"reserved", L"RESERVED", CComVariant(5), L"5"},
        {"quoted name", L"say\"hi", CComVariant(L"said"), L"said"},
        {"bracket in name", L"odd]name", CComVariant(L"still"), L"still"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ItemResult result = WriteOne(c.name, c.value);
        EXPECT_EQ(result.GetName(), c.name);
        EXPECT_EQ(result.GetStatus(), kStatusSuccess);
        // The lookup has to cope with say"hi and odd]name: pasted unescaped into an XPath query, a
        // quote or a bracket could end the expression too early.
        EXPECT_EQ(Stored(c.name), c.text);
        // Overwriting an existing item turns its mark to true; a newly added item is treated
        // differently.
        EXPECT_EQ(Mark(c.name), L"true");

        ItemValueResult read;
        // The item upper_range is written and read three times in this loop, so a read that
        // returned an earlier value would show here.
        EXPECT_EQ(source.ReadItem(Item(c.name), read), kStatusSuccess);
        EXPECT_EQ(Text(read.GetValueRef()), c.text);
    }
}

TEST_F(OffLineDataSourceTest, ValueThatDoesNotConvertLeavesTextAndMark)
{
    struct Case {
        const char* what;
        const wchar_t* name;
        CComVariant value;
    };
    CComVariant object;
    // An interface has no text or number form, so it fails for string and integer items alike. The
    // pointer is null, which leaves nothing to release when the variant is destroyed.
    object.vt = VT_UNKNOWN;
    object.punkVal = nullptr;
    const Case cases[] = {
        {"text to bool", L"write_protect", CComVariant(L"abc")},
        {"text to unsigned byte", L"units", CComVariant(L"abc")},
        {"text to float", L"upper_range", CComVariant(L"abc")},
        {"interface to string", L"message", object},
        {"interface to int32", L"counter", object},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the write, as a refused value must leave the old text in place and must not
        // empty it.
        const std::optional<std::wstring> before = Stored(c.name);
        const ItemResult result = WriteOne(c.name, c.value);
        EXPECT_EQ(result.GetStatus(), kStatusValueNotConvertible);
        EXPECT_EQ(Stored(c.name), before);
        // The mark has to stay false, or the item would count as modified although its value never
        // changed.
        EXPECT_EQ(Mark(c.name), L"false");
    }
}

TEST_F(OffLineDataSourceTest, ValidationFollowsTheDataType)
{
    struct Case {
        const char* what;
        const wchar_t* item;
        CComVariant value;
        StatusCode expected;
    };
    // The bounds are tested on both sides: a byte takes 255 and refuses 300, a uint32 takes
    // 4294967295 and refuses 4294967296. The value 2^31 is passed as a double because it does not
    // fit a signed 32-bit integer. Minus one must be refused and not wrap round to 4294967295.
    // Types without a getter accept whatever they are given.
    const Case cases[] = {
        {"bit takes a short", L"bit_flag", CComVariant(1), kStatusSuccess},
        {"bit refuses text", L"bit_flag", CComVariant(L"x"), kStatusValueNotConvertible},
        {"byte refuses 300", L"flags", CComVariant(300), kStatusValueNotConvertible},
        {"byte takes 255", L"flags", CComVariant(255), kStatusSuccess},
        {"int16 refuses text", L"poll_address", CComVariant(L"x"), kStatusValueNotConvertible},
        {"DATE has no getter", L"install_date", CComVariant(L"x"), kStatusSuccess},
        {"Int32 has no getter", L"counter", CComVariant(L"x"), kStatusSuccess},
        {"uint32 takes its highest value", L"join_key", CComVariant(L"4294967295"), kStatusSuccess},
        {"uint32 takes 2^31", L"join_key", CComVariant(2147483648.0), kStatusSuccess},
        {"uint32 refuses 2^32", L"join_key", CComVariant(L"4294967296"), kStatusValueNotConvertible},
        {"uint32 refuses a negative value", L"join_key", CComVariant(-1), kStatusValueNotConvertible},
        {"uint32 refuses text", L"join_key", CComVariant(L"x"), kStatusValueNotConvertible},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataItemDefinition* definition = fixture.helper.GetDataItemDefinition(c.item);
        ASSERT_NE(definition, nullptr);
        // Validation is called directly with the definition, so nothing is stored and an item can
        // be checked whether or not the data set holds it.
        EXPECT_EQ(source.ValidateValue(definition, ItemValue(c.item, c.value)), c.expected);
    }
}

TEST_F(OffLineDataSourceTest, WriteOfANewItemAppendsItUnmodified)
{
    // States the precondition: were the item already in the data set, the write would overwrite it
    // and set its mark to true.
    ASSERT_EQ(Stored(L"install_date"), std::nullopt);
    const ItemResult result = WriteOne(L"install_date", CComVariant(L"1/2/2024"));
    EXPECT_EQ(result.GetStatus(), kStatusSuccess);
    EXPECT_EQ(Stored(L"install_date"), L"1/2/2024");
    // A new entry starts with a mark of false; the mark turns true when an existing value is
    // overwritten.
    EXPECT_EQ(Mark(L"install_date"), L"false");

    ItemCollection items;
    source.GetOffLineItems(items);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.GetList().back().GetName(), L"install_date");  // at the end of dataSection
}

TEST_F(OffLineDataSourceTest, WriteDoesNotAddAMarkToAnItemWithoutOne)
{
    EXPECT_EQ(WriteOne(L"no_mark", CComVariant(L"y")).GetStatus(), kStatusSuccess);
    EXPECT_EQ(Stored(L"no_mark"), L"y");
    // The mark is updated where it exists and not created, so an item saved without one keeps its
    // form.
    EXPECT_EQ(Mark(L"no_mark"), std::nullopt);
}

TEST_F(OffLineDataSourceTest, WriteOfAnItemWithoutDefinitionFailsAndChangesNothing)
{
    const std::wstring before = source.GetXML();
    // The capture has to start before the write whose error message it is to hold.
    LogCapture log;
    const ItemResult result = WriteOne(L"unknown_item", CComVariant(L"v"));
    EXPECT_EQ(result.GetName(), L"unknown_item");
    EXPECT_EQ(result.GetStatus(), kStatusFailure);
    // Comparing the whole document also catches an empty element left behind by the failed write.
    EXPECT_EQ(source.GetXML(), before);
    EXPECT_THAT(log.Messages(log4cxx::Level::getError()),
                ::testing::Contains("OffLineDataSource::Write no definition for item = unknown_item"));
}

TEST_F(OffLineDataSourceTest, WriteOfANewItemWithoutDataSectionFailsAndChangesNothing)
{
    // The document is well formed and has the right root, so it loads, but a new item has no
    // dataSection to go into. The item units has a definition, which makes the missing section the
    // reason for the status below.
    ASSERT_EQ(source.LoadXML(L"<configuration><other/></configuration>"), VARIANT_TRUE);
    const std::wstring before = source.GetXML();
    EXPECT_EQ(WriteOne(L"units", CComVariant(1)).GetStatus(), kStatusItemNotInDataSet);
    EXPECT_EQ(source.GetXML(), before);

    ItemCollection items;
    items.Add(Item(L"units"));
    ItemValueResultCollection results;
    EXPECT_EQ(source.Read(items, results), kStatusFailure);
    EXPECT_EQ(results.GetList()[0].GetStatus(), kStatusItemNotInDataSet);
}

TEST_F(OffLineDataSourceTest, WriteGoesOnAfterAFailedItemAndSkipsNamelessValues)
{
    ItemValueCollection values;
    values.Add(ItemValue(L"write_protect", CComVariant(L"abc")));
    values.Add(ItemValue(L"", CComVariant(1)));
    values.Add(ItemValue(L"unknown_item", CComVariant(1)));
    values.Add(ItemValue(L"units", CComVariant(40)));
    ItemResultCollection results;
    EXPECT_EQ(source.Write(values, results), kStatusSuccess);  // failures are per item
    std::vector<std::uint32_t> codes;
    for (const ItemResult& result : results) {
        codes.push_back(result.GetStatus().GetCode());
    }
    // Four values give three results, as the nameless one is skipped without a result. The codes
    // follow the order of writing: 0x8000001B for abc, which does not convert, 0x80000000 for the
    // item without a definition, and 0 for units, which is stored despite the failures before it.
    EXPECT_THAT(codes, ElementsAre(0x8000001Bu, 0x80000000u, 0u));
    EXPECT_EQ(Stored(L"units"), L"40");
}

TEST_F(OffLineDataSourceTest, SingleItemWriteThroughTheBase)
{
    // The result starts with another name to show that WriteItem replaces it by the name of the
    // item written.
    ItemResult result(L"mine");
    EXPECT_EQ(source.WriteItem(ItemValue(L"counter", CComVariant(9)), result), kStatusSuccess);
    EXPECT_EQ(result.GetName(), L"counter");
    EXPECT_EQ(result.GetStatus(), kStatusSuccess);
    EXPECT_EQ(Stored(L"counter"), L"9");
}

TEST_F(OffLineDataSourceTest, OffLineItemsLeaveOutReservedAndAppend)
{
    ItemCollection items;
    items.Add(Item(L"already_there"));
    source.GetOffLineItems(items);
    // The items follow in document order after the one the caller had put in, which shows that the
    // collection is not cleared. RESERVED is left out, while the entry with an empty name is
    // listed.
    EXPECT_THAT(Names(items), ElementsAre(L"already_there", L"units", L"upper_range", L"tag", L"message",
                                          L"write_protect", L"counter", L"say\"hi", L"odd]name", L"no_mark", L""));
}

TEST_F(OffLineDataSourceTest, RoundTripThroughThePersistedText)
{
    WriteOne(L"upper_range", CComVariant(250.5f));
    // Markup characters have to be escaped on saving, and the blanks at both ends must not be
    // trimmed on loading.
    WriteOne(L"message", CComVariant(L" <&> \"quoted\" "));
    WriteOne(L"install_date", CComVariant(L"2024-01-02"));
    const std::wstring saved = source.GetXML();

    OffLineDataSource loaded;
    loaded.SetConfigurationHelper(&fixture.helper);
    ASSERT_EQ(loaded.LoadXML(saved), VARIANT_TRUE);
    // Loading and saving again must give the same text, or a document would change a little with
    // each session.
    EXPECT_EQ(loaded.GetXML(), saved);

    ItemCollection items;
    source.GetOffLineItems(items);
    ItemValueResultCollection expected;
    ItemValueResultCollection actual;
    ASSERT_EQ(source.Read(items, expected), kStatusSuccess);
    ASSERT_EQ(loaded.Read(items, actual), kStatusSuccess);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        // The index is put into the failure message, since the two comparisons do not name the
        // item.
        SCOPED_TRACE(i);
        EXPECT_EQ(Text(actual.GetList()[i].GetValueRef()), Text(expected.GetList()[i].GetValueRef()));
        EXPECT_EQ(actual.GetList()[i].GetStatus(), expected.GetList()[i].GetStatus());
    }
    // The rest of the document travels along.
    EXPECT_NE(saved.find(L"<otherSection keep=\"yes\"/>"), std::wstring::npos);
    EXPECT_NE(saved.find(L"an offline data set of the data source tests"), std::wstring::npos);
    EXPECT_NE(saved.find(L"version=\"1\""), std::wstring::npos);
    EXPECT_NE(saved.find(L"name=\"upper_range\" isValueModified=\"true\""), std::wstring::npos);
}

TEST_F(OffLineDataSourceTest, ValueXmlCannotHoldIsRefusedAndTheSavedTextAlwaysLoads)
{
    struct Case {
        const char* label;
        std::wstring value;
        bool stored;
        // Cases that give no fourth value take their own value as the expected text; just the
        // surrogate pair differs.
        std::wstring readBack = value;  // what a stored value reads back as
    };
    // XML 1.0 allows tab, line feed and carriage return but no other character below 0x20, no lone
    // surrogate and no U+FFFE. The explicit length 5 keeps the zero inside its string, which would
    // otherwise end after ab. The pair D83D DE00 stands for 0x10000 + 0x3D * 0x400 + 0x200 =
    // 0x1F600, so it reads back as that one character.
    const Case cases[] = {
        {"ordinary text", L"TT-101 \"left\" <&>", true},
        {"tab, line feed, carriage return", L"a\tb\nc\r\nd", true},
        {"latin-1 and beyond the basic plane", L"caf\xE9 \x1F600", true},
        {"leading and trailing blanks", L"  x  ", true},
        {"start of heading", L"a\x01", false},
        {"vertical tab", L"\x0B", false},
        {"escape of a HART Latin-1 string", L"\x1B[1m", false},
        {"zero inside", std::wstring(L"ab\0cd", 5), false},
        {"lone surrogate", L"\xD800", false},
        {"surrogate pair in wide text", L"\xD83D\xDE00", true, L"\x1F600"},  // the character it encodes
        {"U+FFFE", L"\xFFFE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An item already in the data set and one that a write adds.
        for (const wchar_t* name : {L"message", L"install_date"}) {
            SCOPED_TRACE(wren::test::ToUtf8(name));
            // A source of its own for each name, so that the text taken before the write is the
            // untouched data set.
            OffLineDataSource written;
            written.SetConfigurationHelper(&fixture.helper);
            ASSERT_EQ(written.LoadXML(wren::test::ReadTestData(L"OffLineDataSet.xml")), VARIANT_TRUE);
            const std::wstring before = written.GetXML();

            ItemValueCollection values;
            // The view carries the length. A plain pointer would cut the value at its inner zero,
            // and the harmless rest ab would be stored instead of refused.
            values.Add(ItemValue(name, CComVariant(std::wstring_view(c.value))));
            ItemResultCollection results;
            EXPECT_EQ(written.Write(values, results), kStatusSuccess);
            ASSERT_EQ(results.size(), 1u);
            const std::wstring saved = written.GetXML();
            if (!c.stored) {
                EXPECT_EQ(results.GetList()[0].GetStatus(), kStatusValueNotConvertible);
                // For install_date, which is not in the data set yet, this also proves that no
                // element was added for the refused value.
                EXPECT_EQ(saved, before);
                continue;
            }
            EXPECT_EQ(results.GetList()[0].GetStatus(), kStatusSuccess);
            OffLineDataSource loaded;
            loaded.SetConfigurationHelper(&fixture.helper);
            ASSERT_EQ(loaded.LoadXML(saved), VARIANT_TRUE);
            ItemCollection items;
            items.Add(Item(name));
            ItemValueResultCollection read;
            ASSERT_EQ(loaded.Read(items, read), kStatusSuccess);
            // The carriage return is the delicate character here: an XML parser turns a raw CR LF
            // into a single LF, so saving has to write it in an escaped form for it to come back.
            EXPECT_EQ(Text(read.GetList()[0].GetValueRef()), c.readBack);
        }
    }
}

TEST_F(OffLineDataSourceTest, BadPersistedTextIsRefusedAndTheDataSetKept)
{
    // Makes the data set differ from the one in the test file, so that a kept document can be told
    // from a reloaded or an emptied one.
    WriteOne(L"message", CComVariant(L"keep me"));
    const std::wstring before = source.GetXML();
    // The texts fail in different ways: empty, no markup, unclosed, wrongly nested, an undefined
    // entity and, last, well-formed XML with the wrong root. The last shows that parsing without
    // error is not enough.
    const wchar_t* texts[] = {
        L"",
        L"not xml at all",
        L"<configuration><dataSection>",
        L"<configuration><dataSection></configuration></dataSection>",
        L"<configuration>&undefined;</configuration>",
        L"<otherRoot><dataSection/></otherRoot>",
    };
    for (const wchar_t* text : texts) {
        SCOPED_TRACE(wren::test::ToUtf8(text));
        // A new capture for each text starts the count at zero, so exactly one error must be
        // logged for each refusal.
        LogCapture log;
        EXPECT_EQ(source.LoadXML(text), VARIANT_FALSE);
        EXPECT_EQ(source.GetXML(), before);
        EXPECT_EQ(log.Messages(log4cxx::Level::getError()).size(), 1u);
    }
    EXPECT_EQ(Stored(L"message"), L"keep me");
}

// A million empty elements took 255 MB, an item of 10 MB 250 MB: a data set with more elements or
// a longer text than its bounds is refused before it is parsed; one at the bounds loads.
TEST_F(OffLineDataSourceTest, ADataSetBeyondItsBoundsIsRefusedBeforeParsing)
{
    WriteOne(L"message", CComVariant(L"keep me"));
    const std::wstring before = source.GetXML();
    // Builds a data set with a given number of filler elements and one value of a given length.
    // Its element total is items + 3, for configuration, dataSection and dataItem; the XML
    // declaration and the comment do not count.
    const auto dataSet = [](std::size_t items, std::size_t textLength) {
        std::wstring text = L"<?xml version=\"1.0\"?><!-- a data set --><configuration><dataSection>";
        for (std::size_t i = 0; i < items; ++i) text += L"<a/>";
        return text + L"<dataItem name=\"tag\">" + std::wstring(textLength, L'x') +
               L"</dataItem></dataSection></configuration>";
    };
    const std::size_t elements = OffLineDataSource::kMaxOffLineElements;
    const std::size_t longest = OffLineDataSource::kMaxOffLineText;
    // Each bound is tested at its value and one above it. With elements - 3 fillers the total is
    // exactly the bound; with elements - 2 it is the bound + 1, the number the refusal has to
    // name.
    const struct {
        const char* what;
        std::wstring text;
        std::wstring refusal;  // empty: it loads
    } cases[] = {
        {"elements at the bound", dataSet(elements - 3, 8), L""},
        {"one element more", dataSet(elements - 2, 8),
         L"it holds " + std::to_wstring(elements + 1) + L" elements, more than the " + std::to_wstring(elements) +
             L" an offline data set may have"},
        {"a value at the bound", dataSet(1, longest), L""},
        {"a value one character longer", dataSet(1, longest + 1),
         L"it holds a text of " + std::to_wstring(longest + 1) + L" characters, more than the " +
             std::to_wstring(longest) + L" a value may have"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring why;
        const short loaded = source.LoadXML(c.text, &why);
        // The reason stays empty when the text loads, so one comparison covers both outcomes.
        EXPECT_EQ(why, c.refusal);
        if (c.refusal.empty()) {
            EXPECT_EQ(loaded, VARIANT_TRUE);
            // A successful load has replaced the data set, so the earlier one is put back for the
            // refusals that follow to be compared with it.
            ASSERT_EQ(source.LoadXML(before), VARIANT_TRUE);
        } else {
            EXPECT_EQ(loaded, VARIANT_FALSE);
            EXPECT_EQ(source.GetXML(), before);
        }
    }
    // A write cannot make a data set that would be refused.
    EXPECT_EQ(WriteOne(L"message", CComVariant(std::wstring(longest + 1, L'y').c_str())).GetStatus().GetCode(),
              0x8000001Bu);
    // The overlong value was refused as a whole and not shortened to the bound.
    EXPECT_EQ(Stored(L"message"), L"keep me");
}

TEST_F(OffLineDataSourceTest, LoadReplacesTheWholeDataSet)
{
    ASSERT_EQ(source.LoadXML(L"<configuration><dataSection><dataItem name=\"units\" isValueModified=\"true\">1"
                             L"</dataItem></dataSection></configuration>"),
              VARIANT_TRUE);
    EXPECT_EQ(Stored(L"units"), L"1");
    EXPECT_EQ(Mark(L"units"), L"true");
    // The new document does not list tag, so the value from the earlier data set is gone: loading
    // replaces and does not merge.
    EXPECT_EQ(Stored(L"tag"), std::nullopt);
}

TEST(OffLineDataSource, ShippedTemplateIsAnOfflineDataSet)
{
    std::wstring text;
    // Reads the template from the source tree and not from the test data, so editing that file can
    // break this test.
    ASSERT_TRUE(ReadFileToString(std::wstring(WREN_DATA_SOURCE_DIR) + L"/OffLineDataSourceTemplate.xml", text));
    OffLineDataSource source;
    ASSERT_EQ(source.LoadXML(text), VARIANT_TRUE);
    ItemCollection items;
    source.GetOffLineItems(items);
    EXPECT_GT(items.size(), 10u);
    std::set<std::wstring> names;
    for (const Item& item : items) {
        EXPECT_FALSE(item.GetName().empty());
        EXPECT_NE(item.GetName(), L"RESERVED");
        // The insertion reports false for a name seen before. Names have to be unique because an
        // item is looked up by its name alone.
        EXPECT_TRUE(names.insert(item.GetName()).second) << wren::test::ToUtf8(item.GetName());
        CComPtr<IXMLDOMNode> node = source.GetDataItemNode(item.GetName());
        // An item that is listed must also be found by name; this source has no configuration
        // helper, so the lookup needs none.
        ASSERT_TRUE(node);
    }
    // A fresh template must not claim changes made by a user.
    EXPECT_EQ(source.GetXML().find(L"isValueModified=\"true\""), std::wstring::npos);
}

// A source without a document and without a helper must answer calmly: items are missing, the list
// is empty, and no call may crash.
TEST(OffLineDataSource, UnloadedSourceAnswersEveryItemMissing)
{
    OffLineDataSource source;
    ItemCollection items;
    items.Add(Item(L"units"));
    ItemValueResultCollection results;
    EXPECT_EQ(source.Read(items, results), kStatusFailure);
    EXPECT_EQ(results.GetList()[0].GetStatus(), kStatusItemNotInDataSet);
    ItemCollection listed;
    source.GetOffLineItems(listed);
    EXPECT_TRUE(listed.empty());
    EXPECT_FALSE(source.GetDataItemNode(L"units"));
    // The cast selects the overload that takes a request; a null request gets a status of its own
    // and is not dereferenced.
    EXPECT_EQ(source.Read(static_cast<DtmReadRequest*>(nullptr)), kStatusBadRequest);
    EXPECT_EQ(source.Write(static_cast<DtmWriteRequest*>(nullptr)), kStatusBadRequest);
}

// One thread writes and reads while the other saves, lists and reloads the same source, so the
// source has to guard its document itself; the test takes no lock.
TEST_F(OffLineDataSourceTest, WorkerWritesWhileTheUserInterfaceSavesAndLists)
{
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        int i = 0;
        while (!stop) {
            ItemValueCollection values;
            // Both items are already in the data set, so the worker changes texts but not the
            // number of items that the main thread counts.
            values.Add(ItemValue(L"counter", CComVariant(i)));
            values.Add(ItemValue(L"message", CComVariant(L"m")));
            ItemResultCollection results;
            (void)source.Write(values, results);
            ItemCollection items;
            items.Add(Item(L"units"));
            ItemValueResultCollection read;
            (void)source.Read(items, read);
            ++i;
        }
    });
    for (int i = 0; i < 100; ++i) {
        const std::wstring saved = source.GetXML();
        ItemCollection items;
        source.GetOffLineItems(items);
        // EXPECT and not ASSERT: a return from here would destroy a thread that has not been
        // joined, which ends the process.
        EXPECT_EQ(items.size(), 10u);
        if (i % 25 == 0) {
            // Reloads at i = 0, 25, 50 and 75, so the document is replaced while the worker may be
            // in the middle of its calls.
            EXPECT_EQ(source.LoadXML(saved), VARIANT_TRUE);
        }
    }
    // Has to come before the join, since the worker loops until it sees the flag. The join in turn
    // must come before the locals that the worker refers to go out of scope.
    stop = true;
    worker.join();
    // Just the presence is checked: a reload may have put an older counter back, so its value
    // depends on timing.
    EXPECT_TRUE(Stored(L"counter").has_value());
}

TEST_F(OffLineDataSourceTest, SecretItemIsKeptForTheSessionButNeverInThePersistedText)
{
    EXPECT_EQ(WriteOne(L"join_key", CComVariant(0x5EC2E7)).GetStatus(), kStatusSuccess);
    // The hexadecimal 5EC2E7 is 6210279 in decimal. The value stays in the document in memory,
    // where the running session can read it.
    EXPECT_EQ(Stored(L"join_key"), L"6210279");
    const std::wstring saved = source.GetXML();
    // Name and value are searched for separately, so an element with its text removed would fail
    // here too.
    EXPECT_EQ(saved.find(L"join_key"), std::wstring::npos) << wren::test::ToUtf8(saved);
    EXPECT_EQ(saved.find(L"6210279"), std::wstring::npos);
    EXPECT_NE(saved.find(L"<otherSection"), std::wstring::npos);  // the rest is saved as before
    EXPECT_NE(saved.find(L"WREN"), std::wstring::npos);
}

TEST_F(OffLineDataSourceTest, LoadOfAnOlderSetThatHoldsASecretDropsIt)
{
    OffLineDataSource loaded;
    loaded.SetConfigurationHelper(&fixture.helper);
    ASSERT_EQ(loaded.LoadXML(L"<configuration><dataSection><dataItem name=\"tag\">T</dataItem>"
                             L"<dataItem name=\"join_key\">12345</dataItem></dataSection></configuration>"),
              VARIANT_TRUE);
    // The secret goes at loading time and does not wait for the next save, so the session does not
    // see the old value either.
    EXPECT_FALSE(loaded.GetDataItemNode(L"join_key"));
    EXPECT_TRUE(loaded.GetDataItemNode(L"tag"));
    ItemCollection items;
    loaded.GetOffLineItems(items);
    EXPECT_THAT(Names(items), ElementsAre(L"tag"));
}

namespace {

// The data source test items with copies: of a whole item, of bits of a mask, of a text, of items
// the data set lacks (flags, poll_address).
class OffLineCopiesTest : public OffLineDataSourceTest {
protected:
    // The base constructor has already loaded the data set under the configuration without copies.
    // The helper is exchanged here and the data set loaded again, so that loading runs with the
    // copies defined.
    OffLineCopiesTest() : copies(WithCopies())
    {
        source.SetConfigurationHelper(&copies.helper);
        source.SetGenericDtm(copies.dtm);
        EXPECT_EQ(source.LoadXML(wren::test::ReadTestData(L"OffLineDataSet.xml")), VARIANT_TRUE);
    }

    // Static, because the constructor calls it to initialize a member.
    static std::wstring WithCopies()
    {
        std::wstring xml = wren::test::ReadTestData(L"DataSourceConfiguration.xml");
        const std::size_t end = xml.find(L"</dataItemSection>");
        if (end != std::wstring::npos) {
            // Inserted just before the closing tag, so the copies become the last entries of the
            // section. If the tag is not found the configuration stays as it was, and the tests
            // fail on the missing copies.
            xml.insert(end,
                       L"<dataItem name=\"units_copy\" type=\"UInt8\" copyOf=\"units\"/>"
                       L"<dataItem name=\"counter_bit_0\" type=\"UInt8\" copyOf=\"counter\" copyBit=\"0\"/>"
                       L"<dataItem name=\"counter_bit_3\" type=\"UInt8\" copyOf=\"counter\" copyBit=\"3\"/>"
                       L"<dataItem name=\"message_bit_0\" type=\"UInt8\" copyOf=\"message\" copyBit=\"0\"/>"
                       L"<dataItem name=\"flags_copy\" type=\"Byte\" copyOf=\"flags\"/>"
                       L"<dataItem name=\"poll_bit_2\" type=\"UInt8\" copyOf=\"poll_address\" copyBit=\"2\"/>");
        }
        return xml;
    }

    wren::test::HelperFixture copies;
};

}  // namespace

// Copies follow the item they copy on every road: read, written, written beside their item, and
// after a load. Before, a copy was an entry of its own that only the roads which happened to
// store it filled, and a read of an unfilled copy failed.
TEST_F(OffLineCopiesTest, CopiesFollowTheItemTheyCopy)
{
    // counter 7 = bits 0, 1, 2; units 32; poll_address and flags are not in the data set.
    const auto read = [this](std::initializer_list<const wchar_t*> names) {
        ItemCollection items;
        for (const wchar_t* name : names) items.Add(Item(name));
        ItemValueResultCollection results;
        (void)source.Read(items, results);
        std::vector<std::wstring> rows;
        for (const ItemValueResult& result : results) {
            wchar_t status[16] = {};
            // The status is written as eight hexadecimal digits, which fit the buffer of 16 with
            // their terminating zero.
            std::swprintf(status, 16, L"%08X", static_cast<unsigned>(result.GetStatus().GetCode()));
            rows.push_back(result.GetName() + L" " + status + L" " + Text(result.GetValueRef()));
        }
        return rows;
    };
    // With counter at 7, binary 0111, bit 0 reads 1 and bit 3 reads 0. The copy of the missing
    // poll_address gives 8000002D, and a bit of the text in message gives 8000001B. Rows without a
    // value end in a blank, since the empty text still follows the separator.
    EXPECT_THAT(read({L"units_copy", L"counter_bit_0", L"counter_bit_3", L"poll_bit_2", L"message_bit_0"}),
                ElementsAre(L"units_copy 00000000 32", L"counter_bit_0 00000000 1", L"counter_bit_3 00000000 0",
                            L"poll_bit_2 8000002D ", L"message_bit_0 8000001B "));

    struct Case {
        const char* what;
        std::vector<std::pair<const wchar_t*, int>> written;
        std::vector<std::wstring> results;   // per value written
        std::vector<std::wstring> expected;  // read afterwards: the copies and their items
    };
    // The cases share one source and build on each other, so their order matters. In the bit case
    // the counter starts at 7: setting bit 3 gives 15 and clearing bit 0 gives 14. In the next
    // case the counter itself is written as 6, binary 0110, and this wins over the 1 written to
    // its bit 0, which then reads 0. A bit whose mask is missing is kept alone, because the other
    // bits of the mask are unknown.
    const Case cases[] = {
        {"a whole copy writes its item",
         {{L"units_copy", 33}},
         {L"00000000"},
         {L"units_copy 00000000 33", L"units 00000000 33"}},
        {"an item's write shows in its copy",
         {{L"units", 34}},
         {L"00000000"},
         {L"units_copy 00000000 34", L"units 00000000 34"}},
        {"a bit copy sets its bit in the mask, the others kept",
         {{L"counter_bit_3", 1}, {L"counter_bit_0", 0}},
         {L"00000000", L"00000000"},
         {L"counter_bit_0 00000000 0", L"counter_bit_3 00000000 1", L"counter 00000000 14"}},
        {"the item written beside its copies keeps its own value",
         {{L"counter_bit_0", 1}, {L"counter", 6}, {L"units_copy", 40}, {L"units", 41}},
         {L"00000000", L"00000000", L"00000000", L"00000000"},
         {L"counter_bit_0 00000000 0", L"counter 00000000 6", L"units_copy 00000000 41"}},
        {"a copy of an item the data set lacks stores its item",
         {{L"flags_copy", 5}},
         {L"00000000"},
         {L"flags_copy 00000000 5", L"flags 00000000 5"}},
        {"a bit of a mask the data set lacks is kept on its own",
         {{L"poll_bit_2", 1}},
         {L"00000000"},
         {L"poll_bit_2 00000000 1", L"poll_address 8000002D "}},
        {"a mask that is no integer takes no bit", {{L"message_bit_0", 1}}, {L"8000001B"}, {L"message 00000000 hello"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemValueCollection values;
        // The values are passed in one Write call, so the source sees an item and its copies
        // together and has to settle which of them counts.
        for (const auto& [name, value] : c.written) values.Add(ItemValue(name, CComVariant(value)));
        ItemResultCollection results;
        EXPECT_EQ(source.Write(values, results), kStatusSuccess);
        std::vector<std::wstring> statuses;
        for (const ItemResult& result : results) {
            wchar_t status[16] = {};
            std::swprintf(status, 16, L"%08X", static_cast<unsigned>(result.GetStatus().GetCode()));
            statuses.push_back(status);
        }
        EXPECT_EQ(statuses, c.results);
        std::vector<std::wstring> names;
        // The names to read are cut from the expected rows up to the first blank, so the two lists
        // cannot drift apart. Item names with blanks would not work here.
        for (const std::wstring& row : c.expected) names.push_back(row.substr(0, row.find(L' ')));
        ItemCollection items;
        for (const std::wstring& name : names) items.Add(Item(name));
        ItemValueResultCollection after;
        (void)source.Read(items, after);
        std::vector<std::wstring> rows;
        for (const ItemValueResult& result : after) {
            wchar_t status[16] = {};
            std::swprintf(status, 16, L"%08X", static_cast<unsigned>(result.GetStatus().GetCode()));
            rows.push_back(result.GetName() + L" " + status + L" " + Text(result.GetValueRef()));
        }
        EXPECT_EQ(rows, c.expected);
    }
    // No copy is kept beside its item; the lone bit stays while its mask is missing.
    EXPECT_FALSE(Stored(L"units_copy"));
    // Reading flags_copy gave 5 above, yet it has no entry: the value was stored under flags and
    // is looked up there.
    EXPECT_FALSE(Stored(L"flags_copy"));
    EXPECT_EQ(Stored(L"poll_bit_2"), L"1");
}

TEST_F(OffLineCopiesTest, LoadTakesTheItemOverAStaleCopy)
{
    // A data set saved while copies were entries of their own: the item wins, and the stale
    // entry goes; a copy whose item is missing keeps its entry.
    const std::wstring saved =
        L"<configuration><dataSection>"
        L"<dataItem name=\"units\" isValueModified=\"false\">33</dataItem>"
        L"<dataItem name=\"units_copy\" isValueModified=\"false\">32</dataItem>"
        L"<dataItem name=\"counter_bit_3\" isValueModified=\"false\">1</dataItem>"
        L"<dataItem name=\"counter\" isValueModified=\"false\">0</dataItem>"
        L"<dataItem name=\"poll_bit_2\" isValueModified=\"false\">1</dataItem>"
        L"</dataSection></configuration>";
    // The entry counter_bit_3 stands before counter in the text, so whether a copy is stale cannot
    // be decided from the entries read up to that point.
    ASSERT_EQ(source.LoadXML(saved), VARIANT_TRUE);
    ItemCollection items;
    for (const wchar_t* name : {L"units_copy", L"counter_bit_3", L"poll_bit_2"}) items.Add(Item(name));
    ItemValueResultCollection results;
    ASSERT_EQ(source.Read(items, results), kStatusSuccess);
    std::vector<std::wstring> values;
    for (const ItemValueResult& result : results) values.push_back(Text(result.GetValueRef()));
    // The copy of units gives 33 from its item and not its own 32. Bit 3 of counter 0 is 0,
    // against the stale 1. The item poll_address is missing, so poll_bit_2 answers with its own
    // entry.
    EXPECT_THAT(values, ElementsAre(L"33", L"0", L"1"));
    ItemCollection stored;
    source.GetOffLineItems(stored);
    // The two stale copies are gone from the document, not just hidden on reading, and the
    // remaining entries keep their order.
    EXPECT_THAT(Names(stored), ElementsAre(L"units", L"counter", L"poll_bit_2"));
}
