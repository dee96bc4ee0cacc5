// SingleDevWriteRequest: ids and values of the frame's single-device write request.

#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <vector>

namespace {

using wren::test::LogLines;

constexpr wchar_t kSingleDevWriteRequestClass[] = L"SingleDevWriteRequest";

// Wraps any body in the root element, which lets a test leave out the item list. ItemList below
// covers the usual case.
std::wstring WriteRequest(const std::wstring& body)
{
    return L"<FDT xmlns=\"x-schema:DTMItemListSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" + body +
           L"</FDT>";
}

std::wstring ItemList(const std::wstring& items) { return WriteRequest(L"<DtmItemList>" + items + L"</DtmItemList>"); }

// An item with time stamp, quality and the given value holder content.
std::wstring Item(const std::wstring& id, const std::wstring& holderContent)
{
    // The data type says float whatever the holder contains, so an item with string data carries
    // it too. The holder is the third child, after time stamp and quality.
    return L"<DtmItem fdt:id=\"" + id +
           L"\"><TimeStamp fdt:time=\"2014-05-06T10:11:12\"/>"
           L"<Quality qualityBits=\"good\"/><fdt:Variant dataType=\"float\">" +
           holderContent + L"</fdt:Variant></DtmItem>";
}

std::wstring NumberItem(const std::wstring& id, const std::wstring& number)
{
    return Item(id, L"<fdt:NumberData number=\"" + number + L"\"/>");
}

class SingleDevWriteRequest : public wren::test::RegisteredLibraryTest {
protected:
    // Starts at -1, which is no possible size, so a call that leaves the count untouched cannot
    // pass for an empty list.
    short Count(_SingleDevWriteRequest* request)
    {
        short count = -1;
        EXPECT_OK(request->GetItemListSize(&count));
        return count;
    }
    // The methods take the index by pointer, so the address of this local copy is passed. The
    // index is the position in the list counted from 0, not the id of the item.
    short Id(_SingleDevWriteRequest* request, short index)
    {
        short id = 0;
        EXPECT_OK(request->GetItemID(&index, &id));
        return id;
    }
    CComVariant Value(_SingleDevWriteRequest* request, short index)
    {
        CComVariant value;
        EXPECT_OK(request->GetItemValue(&index, &value));
        return value;
    }
};

TEST_F(SingleDevWriteRequest, ReadsIdsAndValuesByIndex)
{
    CComPtr<_SingleDevWriteRequest> request = CreateLoaded<_SingleDevWriteRequest>(
        kSingleDevWriteRequestClass,
        ItemList(NumberItem(L"5", L"21.5") + Item(L"9", L"<fdt:StringData string=\"abc\"/>")));
    ASSERT_TRUE(request);
    ASSERT_EQ(Count(request), 2);
    EXPECT_EQ(Id(request, 0), 5);
    EXPECT_EQ(Id(request, 1), 9);
    const CComVariant number = Value(request, 0);
    // The number comes back as the string "21.5" and not as a floating-point value, even though
    // the holder names float as its data type.
    ASSERT_EQ(number.vt, VT_BSTR) << "the number keeps the type of its typed value";
    EXPECT_EQ(std::wstring(number.bstrVal), L"21.5");
    const CComVariant text = Value(request, 1);
    ASSERT_EQ(text.vt, VT_BSTR);
    EXPECT_EQ(std::wstring(text.bstrVal), L"abc");
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(SingleDevWriteRequest, ItemWithoutAKnownValueGivesAnEmptyValue)
{
    // This item stops after time stamp and quality, so it has no third child to hold a value.
    const std::wstring twoChildren =
        L"<DtmItem fdt:id=\"2\"><TimeStamp fdt:time=\"t\"/><Quality qualityBits=\"good\"/></DtmItem>";
    CComPtr<_SingleDevWriteRequest> request = CreateLoaded<_SingleDevWriteRequest>(
        kSingleDevWriteRequestClass, ItemList(Item(L"1", L"<fdt:BinaryData bytes=\"00\"/>") + twoChildren));
    ASSERT_TRUE(request);
    ASSERT_EQ(Count(request), 2);
    EXPECT_EQ(Id(request, 1), 2);
    // Neither an unknown kind of data nor a missing holder makes Parse fail: the item keeps its id
    // and its place in the list, and its value is empty.
    EXPECT_EQ(Value(request, 0).vt, VT_EMPTY) << "another kind of value";
    EXPECT_EQ(Value(request, 1).vt, VT_EMPTY) << "no value holder";
}

TEST_F(SingleDevWriteRequest, RequestWithoutItemListIsLoggedAndHasNoItems)
{
    CComPtr<_SingleDevWriteRequest> request =
        CreateLoaded<_SingleDevWriteRequest>(kSingleDevWriteRequestClass, WriteRequest(L"<DtmItemSelectionList/>"));
    ASSERT_TRUE(request);
    // Parse succeeded here, so the missing list shows only as a size of 0 and one log entry.
    EXPECT_EQ(Count(request), 0);
    EXPECT_EQ(LogLines(*dtm), std::vector<std::wstring>{L"SingleDeviceWriteRequest|Failed to get DtmItemList"});
    // id starts at 7 to show that a failed GetItemID writes 0 to it and does not leave the old
    // number.
    short index = 0, id = 7;
    EXPECT_HR(XMLOBJ_E_SUBSCRIPTOUTOFRANGE, request->GetItemID(&index, &id));
    EXPECT_EQ(id, 0);
}

TEST_F(SingleDevWriteRequest, UnreadableItemListFailsParse)
{
    struct Case {
        const char* what;
        std::wstring items;
        HRESULT result;
    };
    // One bad item fails the whole request, even after a good one as in the second case. 70000
    // does not fit a signed 16-bit id, whose limit is 32767. A holder that is present but empty is
    // an error, unlike a missing holder or an unknown kind of data, which give an empty value.
    const Case cases[] = {
        {"empty list", L"", XMLOBJ_E_SUBSCRIPTOUTOFRANGE},
        {"item without id", NumberItem(L"1", L"2") + L"<DtmItem/>", XMLOBJ_E_OBJECTNOTSET},
        {"id beyond 16 bits", NumberItem(L"70000", L"2"), XMLOBJ_E_OVERFLOW},
        {"value holder without a value", Item(L"1", L""), XMLOBJ_E_OBJECTNOTSET},
        {"number data without its number", Item(L"1", L"<fdt:NumberData value=\"1\"/>"), XMLOBJ_E_OBJECTNOTSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check is made inside CreateLoaded, which compares the result of Parse with the last
        // argument.
        CreateLoaded<_SingleDevWriteRequest>(kSingleDevWriteRequestClass, ItemList(c.items), c.result);
    }
}

TEST_F(SingleDevWriteRequest, IndexOutsideTheItemsFails)
{
    CComPtr<_SingleDevWriteRequest> request = CreateLoaded<_SingleDevWriteRequest>(
        kSingleDevWriteRequestClass, ItemList(NumberItem(L"5", L"1") + NumberItem(L"6", L"2")));
    ASSERT_TRUE(request);
    // With two items the valid indexes are 0 and 1. Tried are the first one past the end, a
    // negative one and the largest short.
    for (short index : {short{2}, short{-1}, short{32767}}) {
        SCOPED_TRACE(index);
        short id = 9;
        // Both outputs start with a value of their own, so the checks below prove that a failing
        // call clears them.
        CComVariant value(5);
        EXPECT_HR(XMLOBJ_E_SUBSCRIPTOUTOFRANGE, request->GetItemID(&index, &id));
        EXPECT_HR(XMLOBJ_E_SUBSCRIPTOUTOFRANGE, request->GetItemValue(&index, &value));
        EXPECT_EQ(id, 0);
        EXPECT_EQ(value.vt, VT_EMPTY);
    }
}

TEST_F(SingleDevWriteRequest, FailedRequestLeavesNothingOfTheEarlierOne)
{
    CComPtr<_SingleDevWriteRequest> request =
        CreateLoaded<_SingleDevWriteRequest>(kSingleDevWriteRequestClass, ItemList(NumberItem(L"5", L"1")));
    ASSERT_TRUE(request);
    CComQIPtr<IXmlParser> parser(request.p);
    // Parses again on the same object. The text is well-formed and fails only when its items are
    // read, so the items of the first request must be gone by then.
    EXPECT_HR(XMLOBJ_E_SUBSCRIPTOUTOFRANGE, parser->Parse(CComBSTR(ItemList(L""))));
    EXPECT_EQ(Count(request), 0);
    short index = 0, id = 0;
    EXPECT_HR(XMLOBJ_E_SUBSCRIPTOUTOFRANGE, request->GetItemID(&index, &id));
}

TEST_F(SingleDevWriteRequest, FailedReparseDropsTheItemsOfTheFirstRequest)
{
    const std::wstring failing[] = {
        L"<FDT><DtmItemList></FDT>",  // does not parse
        L"",                          // nothing at all
        WriteRequest(L""),            // no item list: logged, no items
    };
    for (const std::wstring& text : failing) {
        SCOPED_TRACE(wren::test::ToUtf8(text));
        // A new object for each text, so that each starts with one item to lose and no failure
        // carries over to the next.
        CComPtr<_SingleDevWriteRequest> request =
            CreateLoaded<_SingleDevWriteRequest>(kSingleDevWriteRequestClass, ItemList(NumberItem(L"5", L"1")));
        ASSERT_TRUE(request);
        // Makes sure that there was an item to drop; otherwise the count of 0 below would prove
        // nothing.
        ASSERT_EQ(Count(request), 1);
        // The result is left out of account because the texts differ in it: a request without an
        // item list is only logged, while a malformed one fails. What counts is the state
        // afterwards.
        static_cast<void>(CComQIPtr<IXmlParser>(request.p)->Parse(CComBSTR(text)));
        // The size can still be asked for after a failed Parse: Count also checks that the call
        // succeeds.
        EXPECT_EQ(Count(request), 0);
        short index = 0, id = 0;
        EXPECT_HR(XMLOBJ_E_SUBSCRIPTOUTOFRANGE, request->GetItemID(&index, &id));
        CComVariant value;
        EXPECT_HR(XMLOBJ_E_SUBSCRIPTOUTOFRANGE, request->GetItemValue(&index, &value));
    }
}

TEST_F(SingleDevWriteRequest, ParseRequestDataAgainReadsTheSameItems)
{
    CComPtr<_SingleDevWriteRequest> request = CreateLoaded<_SingleDevWriteRequest>(
        kSingleDevWriteRequestClass, ItemList(NumberItem(L"5", L"1") + NumberItem(L"6", L"2")));
    ASSERT_TRUE(request);
    // Parse has already read the items once. The second reading replaces them and does not append,
    // so the count stays 2 and does not become 4.
    ASSERT_OK(request->ParseRequestData());
    EXPECT_EQ(Count(request), 2);
    EXPECT_EQ(Id(request, 1), 6);
}

TEST_F(SingleDevWriteRequest, MalformedRequestFailsParseWithOneEntry)
{
    CreateLoaded<_SingleDevWriteRequest>(kSingleDevWriteRequestClass, L"<FDT><DtmItemList></FDT>",
                                         XMLOBJ_E_OBJECTNOTSET);
    // A malformed text is logged once, by Parse. There is no further entry about the missing item
    // list, which a well-formed request without one would cause.
    const auto lines = LogLines(*dtm);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(L"SingleDeviceWriteRequest|IXmlParser_Parse::")) << lines[0];
}

}  // namespace
