/*
 * Checks the two lists, bus categories and languages, that a device type document returns as
 * string arrays. A test loads a document, calls a getter and passes the array to Read, which
 * copies the content and destroys the array. Arrays start at 0 and end with one empty entry after
 * the values. A failing call hands back no array at all.
 */
#include "xmldocs/tests/XmlDocsTestSupport.h"

#include "platform/automation/SafeArray.h"

namespace {

using namespace wren::test;

// Bounds of -1 mark an array that was never read, as a real one here has a lower bound of 0.
struct ArrayContent {
    LONG lower = -1;
    LONG upper = -1;
    std::vector<std::wstring> entries;
};

// Takes over the array and destroys it, so the caller must not use the pointer again. A null array
// gives the default content.
ArrayContent Read(SAFEARRAY* array)
{
    ArrayContent content;
    if (array == nullptr) return content;
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    EXPECT_OK(SafeArrayGetLBound(array, 1, &content.lower));
    EXPECT_OK(SafeArrayGetUBound(array, 1, &content.upper));
    for (LONG i = content.lower; i <= content.upper; ++i) {
        // SafeArrayGetElement hands out a copy of the string; declaring the variable inside the
        // loop frees that copy on each pass.
        CComBSTR text;
        EXPECT_OK(SafeArrayGetElement(array, &i, &text));
        EXPECT_NE(text.m_str, nullptr) << "entries are strings, never null";
        content.entries.push_back(text.str());
    }
    EXPECT_OK(SafeArrayDestroy(array));
    return content;
}

std::wstring DeviceTypes(std::wstring_view content)
{
    return L"<FDT xmlns=\"x-schema:DTMDeviceTypeSchema.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" +
           std::wstring(content) + L"</FDT>";
}

class DeviceTypeDocument : public RegisteredLibraryTest {
protected:
    CComPtr<_DeviceType> Load(const std::wstring& xml) { return CreateLoaded<_DeviceType>(L"DeviceType", xml); }
};

TEST_F(DeviceTypeDocument, ListsValuesInDocumentOrderFollowedByOneEmptyEntry)
{
    auto types =
        Load(DeviceTypes(L"<fdt:BusCategories><fdt:BusCategory busCategory=\"036d1498-387b-11d4-86e1-00e0987270b9\"/>"
                         L"<fdt:BusCategory busCategory=\"PROFIBUS\"/></fdt:BusCategories>"
                         L"<BusCategory busCategory=\"not counted\"/>"));
    SAFEARRAY* array = nullptr;
    ASSERT_OK(types->get_BusCategory(&array));
    const ArrayContent categories = Read(array);
    EXPECT_EQ(categories.lower, 0);
    // Two values at 0 and 1 put the empty entry at 2.
    EXPECT_EQ(categories.upper, 2);
    EXPECT_EQ(categories.entries,
              (std::vector<std::wstring>{L"036d1498-387b-11d4-86e1-00e0987270b9", L"PROFIBUS", L""}));

    // Read has destroyed the first array, so the old pointer must be cleared before it is used
    // again.
    array = nullptr;
    ASSERT_OK(types->get_Language(&array));
    const ArrayContent languages = Read(array);
    // Without any language the array still exists and holds just the empty entry at 0.
    EXPECT_EQ(languages.upper, 0);
    EXPECT_EQ(languages.entries, std::vector<std::wstring>{L""});
}

TEST_F(DeviceTypeDocument, ReadsTheDtmsOwnInformationTemplates)
{
    for (const char* fileName : {"DtmInformation.xml", "DtmInformation1_2.xml"}) {
        SCOPED_TRACE(fileName);
        auto types = Load(ReadTemplate(fileName));
        SAFEARRAY* array = nullptr;
        ASSERT_OK(types->get_BusCategory(&array));
        EXPECT_EQ(Read(array).entries, (std::vector<std::wstring>{L"036D1498-387B-11D4-86E1-00E0987270B9", L""}));
        array = nullptr;
        ASSERT_OK(types->get_Language(&array));
        EXPECT_EQ(Read(array).entries, (std::vector<std::wstring>{L"1033", L""}));
    }
}

// The first element is valid, yet no partial list is returned.
TEST_F(DeviceTypeDocument, ElementWithoutItsAttributeFailsTheWholeCall)
{
    auto types = Load(DeviceTypes(L"<fdt:LanguageId languageId=\"1033\"/><fdt:LanguageId/>"));
    SAFEARRAY* array = nullptr;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, types->get_Language(&array));
    EXPECT_EQ(array, nullptr);
}

TEST_F(DeviceTypeDocument, FailsBeforeInit)
{
    // Create is used without loading anything, so there is no document to search.
    auto types = Create<_DeviceType>(L"DeviceType");
    SAFEARRAY* array = nullptr;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, types->get_BusCategory(&array));
    EXPECT_EQ(array, nullptr);
}

TEST_F(DeviceTypeDocument, MoreEntriesThanTheIndexCountsOverflow)
{
    std::wstring many;
    // Counting from 0 through 32767 makes 32768 elements, one more than the largest signed 16-bit
    // number.
    for (long i = 0; i <= 32767; ++i) {
        many += L"<fdt:LanguageId languageId=\"1\"/>";
    }
    auto types = Load(DeviceTypes(many));
    SAFEARRAY* array = nullptr;
    EXPECT_HR(XMLOBJ_E_OVERFLOW, types->get_Language(&array));
    EXPECT_EQ(array, nullptr);
}

}  // namespace
