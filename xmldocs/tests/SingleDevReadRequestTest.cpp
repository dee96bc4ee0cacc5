// SingleDevReadRequest: the ids of the frame's single-device read request.

#include "platform/automation/SafeArray.h"
#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <vector>

namespace {

using wren::test::LogLines;

constexpr wchar_t kSingleDevReadRequestClass[] = L"SingleDevReadRequest";

// Takes the content of the root element as it is, so that a test can leave out the selection list.
// Selection below adds the list around the items.
std::wstring Request(const std::wstring& selection)
{
    return L"<FDT xmlns=\"x-schema:DTMItemListSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" + selection +
           L"</FDT>";
}

std::wstring Selection(const std::wstring& items)
{
    return Request(L"<DtmItemSelectionList>" + items + L"</DtmItemSelectionList>");
}

// The shorts of a one-dimensional array, after checking its shape.
std::vector<short> Ids(SAFEARRAY* array)
{
    std::vector<short> ids;
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    VARTYPE type = VT_EMPTY;
    EXPECT_OK(SafeArrayGetVartype(array, &type));
    EXPECT_EQ(type, VT_I2);
    // Starts at -1 so that a bound left unset shows up in the check for 0 below.
    LONG lower = -1, upper = -1;
    EXPECT_OK(SafeArrayGetLBound(array, 1, &lower));
    EXPECT_OK(SafeArrayGetUBound(array, 1, &upper));
    EXPECT_EQ(lower, 0);
    // The upper bound of a SAFEARRAY is inclusive, hence <=. Five ids have the bounds 0 and 4.
    for (LONG i = lower; i <= upper; ++i) {
        short id = 0;
        EXPECT_OK(SafeArrayGetElement(array, &i, &id));
        ids.push_back(id);
    }
    return ids;
}

class SingleDevReadRequest : public wren::test::RegisteredLibraryTest {
protected:
    // Returns the result of the list call and tells separately whether an array came back, because
    // success without an array is a valid answer. ids is filled only when there is one.
    HRESULT Read(const std::wstring& xml, std::vector<short>* ids, bool* hasArray)
    {
        CComPtr<_SingleDevReadRequest> request = CreateLoaded<_SingleDevReadRequest>(kSingleDevReadRequestClass, xml);
        // Matches none of the results the tests expect, so a missing object is reported as a
        // failure.
        if (!request) return E_FAIL;
        SAFEARRAY* array = nullptr;
        const HRESULT hr = request->GetDtmItemSelectionList(&array);
        *hasArray = array != nullptr;
        if (array != nullptr) {
            *ids = Ids(array);
            // The array belongs to the caller once it is returned, so it is destroyed here after
            // its ids are copied.
            EXPECT_OK(SafeArrayDestroy(array));
        }
        return hr;
    }
};

TEST_F(SingleDevReadRequest, GivesTheIdsInRequestOrderWithADebugEntryEach)
{
    std::vector<short> ids;
    bool hasArray = false;
    ASSERT_OK(Read(Selection(L"<DtmItemSelection fdt:id=\"3\"/><DtmItemSelection fdt:id=\"7\"/>"
                             L"<DtmItemSelection fdt:id=\"12\"/><DtmItemSelection fdt:id=\"7\"/>"
                             L"<DtmItemSelection fdt:id=\"-4\"/>"),
                   &ids, &hasArray));
    ASSERT_TRUE(hasArray);
    EXPECT_EQ(ids, (std::vector<short>{3, 7, 12, 7, -4})) << "document order, duplicates kept";
    // LogLines puts a bar between source and message, so the entry for id 3 reads as this text
    // followed by 3. The source says SingleDevice where the class name says SingleDev.
    const std::wstring source = L"SingleDeviceReadRequest::GetDtmItemSelectionList -> |";
    EXPECT_EQ(LogLines(*dtm),
              (std::vector<std::wstring>{source + L"3", source + L"7", source + L"12", source + L"7", source + L"-4"}));
    for (const auto& entry : dtm->LogEntries()) {
        EXPECT_EQ(entry.level, wren::test::LogLevel::Debug);
    }
}

TEST_F(SingleDevReadRequest, RequestWithoutSelectionListGivesNoArrayAndAnErrorEntry)
{
    std::vector<short> ids;
    // Starts as true, so the check below holds only if Read has really seen a null array.
    bool hasArray = true;
    // A missing list is not an error for the caller: the call succeeds with no array. An empty
    // list, in the next test, fails instead.
    EXPECT_OK(Read(Request(L"<DtmItemList/>"), &ids, &hasArray));
    EXPECT_FALSE(hasArray);
    EXPECT_EQ(LogLines(*dtm), std::vector<std::wstring>{L"SingleDeviceReadRequest|Failed to get dtmItemSelectionList"});
    EXPECT_EQ(dtm->LogEntries()[0].level, wren::test::LogLevel::Error);
}

TEST_F(SingleDevReadRequest, UnreadableSelectionFailsWithoutAPartialArray)
{
    struct Case {
        const char* what;
        std::wstring items;
        HRESULT result;
    };
    // The ids must fit a signed 16-bit number, so 40000 is over the limit of 32767. The second
    // item of the second case has an id without the fdt prefix, which is a different attribute and
    // does not count. In the last case the stray text is a child node of the list and is taken for
    // an item that has no id.
    const Case cases[] = {
        {"empty list", L"", XMLOBJ_E_SUBSCRIPTOUTOFRANGE},
        {"item without id", L"<DtmItemSelection fdt:id=\"1\"/><DtmItemSelection id=\"2\"/>", XMLOBJ_E_OBJECTNOTSET},
        {"id beyond 16 bits", L"<DtmItemSelection fdt:id=\"40000\"/>", XMLOBJ_E_OVERFLOW},
        {"id that is no number", L"<DtmItemSelection fdt:id=\"seven\"/>", XMLOBJ_E_TYPEMISMATCH},
        {"text among the items", L"<DtmItemSelection fdt:id=\"1\"/>stray", XMLOBJ_E_OBJECTNOTSET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<short> ids;
        bool hasArray = true;
        EXPECT_HR(c.result, Read(Selection(c.items), &ids, &hasArray));
        // Two of the cases start with a readable id 1, and even then nothing of it is handed out.
        EXPECT_FALSE(hasArray);
    }
}

TEST_F(SingleDevReadRequest, MalformedRequestFailsParseWithOneEntry)
{
    // The object itself is not needed. CreateLoaded compares the result of Parse with the last
    // argument.
    CreateLoaded<_SingleDevReadRequest>(kSingleDevReadRequestClass, L"<FDT><DtmItemSelectionList></FDT>",
                                        XMLOBJ_E_OBJECTNOTSET);
    const auto lines = LogLines(*dtm);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with(L"SingleDeviceReadRequest|IXmlParser_Parse::")) << lines[0];
}

}  // namespace
