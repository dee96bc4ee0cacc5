/*
 * Checks how a function call document reads and writes its function id, a 16-bit number kept as
 * attribute text. CallDocument builds small documents around given attributes, Load parses them,
 * and the tests compare the getter's number or the rebuilt text. Bad text, a number out of range
 * and a missing attribute each give their own error code.
 */
#include "xmldocs/tests/XmlDocsTestSupport.h"

namespace {

using namespace wren::test;

constexpr wchar_t kDTMFunctionCallNamespaces[] = L"xmlns:f='x-schema:DTMFunctionCallSchema.xml'";

// The attributes are pasted in as raw markup. The root name can be changed to show that an
// FDTFunctionCall under another root is not found.
std::wstring CallDocument(std::wstring_view attributes, std::wstring_view root = L"FDT")
{
    return L"<" + std::wstring(root) +
           L" xmlns=\"x-schema:DTMFunctionCallSchema.xml\" xmlns:func=\"x-schema:DTMFunctionsSchema.xml\">"
           L"<FDTFunctionCall " +
           std::wstring(attributes) + L"/></" + std::wstring(root) + L">";
}

class DTMFunctionCallDocument : public RegisteredLibraryTest {
protected:
    CComPtr<_DTMFunctionCall> Load(const std::wstring& xml, HRESULT parseResult = S_OK)
    {
        return CreateLoaded<_DTMFunctionCall>(L"DTMFunctionCall", xml, parseResult);
    }
};

TEST_F(DTMFunctionCallDocument, ReadsTheFunctionIdOfTheFramesDocument)
{
    // The form with a leading blank must be readable too, since the setter writes 7 that way.
    for (const wchar_t* text : {L"7", L" 7"}) {
        auto call = Load(CallDocument(L"func:functionId=\"" + std::wstring(text) + L"\""));
        short id = 0;
        EXPECT_OK(call->get_functionID(&id));
        EXPECT_EQ(id, 7);
    }
}

TEST_F(DTMFunctionCallDocument, WritesTheIdIntoTheTemplateWithABlankForPositiveNumbers)
{
    auto call = Load(ReadTemplate("FunctionCallTemplate.xml"));
    ASSERT_OK(call->put_functionID(7));
    XmlView seven(BuildText(call), kDTMFunctionCallNamespaces);
    // The blank stands where a minus sign would be, so 7 becomes a blank and 7 while -1 stays as
    // it is.
    EXPECT_EQ(seven.Attribute(L"f:FDT/f:FDTFunctionCall", L"func:functionId"), L" 7");

    ASSERT_OK(call->put_functionID(-1));
    XmlView minusOne(BuildText(call), kDTMFunctionCallNamespaces);
    EXPECT_EQ(minusOne.Attribute(L"f:FDT/f:FDTFunctionCall", L"func:functionId"), L"-1");
    short id = 0;
    EXPECT_OK(call->get_functionID(&id));
    EXPECT_EQ(id, -1);
}

TEST_F(DTMFunctionCallDocument, RejectsDocumentsWithoutAUsableId)
{
    struct Case {
        std::wstring xml;
        HRESULT result;
    };
    const Case cases[] = {
        {CallDocument(L"func:functionId=\"open\""), XMLOBJ_E_TYPEMISMATCH},
        {CallDocument(L"func:functionId=\"40000\""), XMLOBJ_E_OVERFLOW},
        {CallDocument(L"functionId=\"7\""), XMLOBJ_E_OBJECTNOTSET},
        {CallDocument(L"func:functionId=\"7\"", L"Other"), XMLOBJ_E_OBJECTNOTSET},
    };
    for (const Case& c : cases) {
        auto call = Load(c.xml);
        short id = 0;
        EXPECT_HR(c.result, call->get_functionID(&id));
        // In the other two rows the attribute exists, so a put would have a place to write to.
        if (c.result == XMLOBJ_E_OBJECTNOTSET) {
            const std::wstring before = BuildText(call);
            EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, call->put_functionID(1)) << "a put never creates the attribute";
            EXPECT_EQ(BuildText(call), before);
        }
    }
    EXPECT_TRUE(dtm->LogEntries().empty());
}

}  // namespace
