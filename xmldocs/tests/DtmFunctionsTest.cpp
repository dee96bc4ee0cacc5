// DtmFunctions: document entries appended to a DTM functions document.

#include "xmldocs/tests/XmlDocsTestSupport.h"

#include <vector>

namespace {

using wren::test::BuildText;
using wren::test::LogLines;
using wren::test::ReadTemplate;
using wren::test::XmlView;

constexpr wchar_t kDtmFunctionsClass[] = L"DtmFunctions";
constexpr wchar_t kDtmFunctionsNamespaces[] = L"xmlns:x='x-schema:DTMFunctionsSchema.xml'";
// XPath 1.0 has no default namespace, so the x prefix is needed here although the documents
// themselves use unprefixed element names.
constexpr wchar_t kDocuments[] = L"x:FDT/x:DtmFunctions/x:Document";

// The tests share the inherited dtm, whose log shows what an object reported while it was parsed
// or called.
class DtmFunctions : public wren::test::RegisteredLibraryTest {
protected:
    CComPtr<_DtmFunctions> LoadTemplate()
    {
        return CreateLoaded<_DtmFunctions>(kDtmFunctionsClass, ReadTemplate("DTMFunctions.xml"));
    }
    static HRESULT AddDocument(_DtmFunctions* functions, const wchar_t* label, const wchar_t* mime, const wchar_t* help,
                               const wchar_t* path)
    {
        return functions->put_AddDocument(CComBSTR(label), CComBSTR(mime), CComBSTR(help), CComBSTR(path));
    }
};

TEST_F(DtmFunctions, DocumentsAreAppendedInCallOrderWithTheirMimeType)
{
    CComPtr<_DtmFunctions> functions = LoadTemplate();
    ASSERT_TRUE(functions);
    // Taken before anything is appended so that the same count can be compared at the end. The
    // check for more than zero keeps that comparison from passing on a template that has no
    // functions at all.
    const int functionCount = XmlView(BuildText(functions), kDtmFunctionsNamespaces).Count(L"//x:Function");
    ASSERT_GT(functionCount, 0);
    ASSERT_OK(AddDocument(functions, L"Manual", L"application/pdf", L"Operating manual", L"Docs/Manual.pdf"));
    ASSERT_OK(AddDocument(functions, L"Certificate", L"text/html", L"", L"Docs/Certificate.htm"));
    XmlView view(BuildText(functions), kDtmFunctionsNamespaces);
    ASSERT_EQ(view.Count(kDocuments), 2);
    // XPath positions start at 1, so [1] is the document added by the first call. The path is
    // turned into a std::wstring first because two wide character pointers cannot be joined with
    // +.
    const std::wstring first = std::wstring(kDocuments) + L"[1]";
    // The mime type is missing from this list on purpose: it is stored as the mime-type attribute
    // of a MimeType child, not on the Document element.
    EXPECT_EQ(view.AttributeNames(first), (std::vector<std::wstring>{L"label", L"help", L"path"}));
    EXPECT_EQ(view.Attribute(first, L"label"), L"Manual");
    EXPECT_EQ(view.Attribute(first, L"help"), L"Operating manual");
    EXPECT_EQ(view.Attribute(first, L"path"), L"Docs/Manual.pdf");
    EXPECT_EQ(view.ChildNames(first), std::vector<std::wstring>{L"MimeType"});
    EXPECT_EQ(view.Attribute(first + L"/x:MimeType", L"mime-type"), L"application/pdf");
    const std::wstring second = std::wstring(kDocuments) + L"[2]";
    EXPECT_EQ(view.Attribute(second, L"label"), L"Certificate");
    EXPECT_EQ(view.Attribute(second + L"/x:MimeType", L"mime-type"), L"text/html");
    EXPECT_EQ(view.Count(L"//x:Function"), functionCount) << "the functions stay as they were";
    EXPECT_TRUE(dtm->LogEntries().empty());
}

// Elements of another XML document are refused by both procedures, and neither document may change
// on the way. The text of both is compared at the end for that reason.
TEST_F(DtmFunctions, ElementProceduresRefuseElementsThatAreNotTheirDocuments)
{
    CComPtr<_DtmFunctions> functions = LoadTemplate();
    ASSERT_TRUE(functions);
    const std::wstring before = BuildText(functions);
    CComPtr<IXMLDOMDocument2> other;
    ASSERT_OK(CreateXmlDocument(&other));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(other->loadXML(CComBSTR(L"<FDT><Documents/></FDT>"), &loaded));
    CComPtr<IXMLDOMElement> foreign;
    ASSERT_OK(other->get_documentElement(&foreign));

    CComPtr<IXMLDOMElement> created;
    EXPECT_TRUE(FAILED(functions->CreateElementWithNameSpace(foreign, CComBSTR(L"Document"), &created)));
    // The pointer has to stay null after the refusal, since its address is passed again in the
    // next call.
    EXPECT_FALSE(created);
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, functions->CreateElementWithNameSpace(nullptr, CComBSTR(L"Document"), &created));
    // A plain alias without a reference of its own; foreign keeps the element alive. The procedure
    // takes the address of the pointer and could therefore replace it, which the comparison with
    // foreign.p rules out.
    IXMLDOMElement* element = foreign;
    EXPECT_TRUE(FAILED(functions->AddAttribute(&element, CComBSTR(L"label"), CComBSTR(L"l"))));
    EXPECT_EQ(element, foreign.p) << "the element argument is not changed";
    // Two kinds of null are told apart: a valid address holding a null element gives
    // XMLOBJ_E_OBJECTNOTSET, a null address gives E_POINTER.
    IXMLDOMElement* none = nullptr;
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, functions->AddAttribute(&none, CComBSTR(L"label"), CComBSTR(L"l")));
    EXPECT_HR(E_POINTER, functions->AddAttribute(nullptr, CComBSTR(L"label"), CComBSTR(L"l")));

    EXPECT_EQ(BuildText(functions), before);
    CComBSTR otherText;
    ASSERT_OK(other->get_xml(&otherText));
    // The serialized text ends with a line break that the loaded text did not have; apart from
    // that the two are equal.
    EXPECT_EQ(otherText.str(), L"<FDT><Documents/></FDT>\r\n");
}

// The root is named Functions instead of FDT. Loading still yields a usable object and one log
// entry; the failure reaches the caller later, when a document is added.
TEST_F(DtmFunctions, DocumentWithoutFdtRootIsLoggedAndTakesNoDocuments)
{
    CComPtr<_DtmFunctions> functions = CreateLoaded<_DtmFunctions>(
        kDtmFunctionsClass, L"<Functions xmlns=\"x-schema:DTMFunctionsSchema.xml\"><DtmFunctions/></Functions>");
    ASSERT_TRUE(functions);
    EXPECT_EQ(LogLines(*dtm),
              std::vector<std::wstring>{L"DtmFunctions|DtmFunctions Parse: Getting fdt:FDT Parent node Failed"});
    const std::wstring before = BuildText(functions);
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, AddDocument(functions, L"l", L"m", L"h", L"p"));
    EXPECT_EQ(BuildText(functions), before);
}

// An empty FDT root gives the same error on adding, but unlike a root with the wrong name it
// leaves the log empty.
TEST_F(DtmFunctions, RootWithoutChildrenTakesNoDocuments)
{
    CComPtr<_DtmFunctions> functions =
        CreateLoaded<_DtmFunctions>(kDtmFunctionsClass, L"<FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\"/>");
    ASSERT_TRUE(functions);
    EXPECT_HR(XMLOBJ_E_OBJECTNOTSET, AddDocument(functions, L"l", L"m", L"h", L"p"));
    EXPECT_TRUE(dtm->LogEntries().empty());
}

TEST_F(DtmFunctions, FirstChildThatIsNoElementFailsParse)
{
    // The text node stands before the DtmFunctions element, so the first child of the root is not
    // an element. The last argument is the result that the parse has to give.
    CreateLoaded<_DtmFunctions>(kDtmFunctionsClass,
                                L"<FDT xmlns=\"x-schema:DTMFunctionsSchema.xml\">text<DtmFunctions/></FDT>",
                                XMLOBJ_E_TYPEMISMATCH);
}

TEST_F(DtmFunctions, MalformedTextIsLoggedAndFailsParse)
{
    CreateLoaded<_DtmFunctions>(kDtmFunctionsClass, L"<FDT><DtmFunctions>", XMLOBJ_E_OBJECTNOTSET);
    const auto lines = LogLines(*dtm);
    ASSERT_EQ(lines.size(), 1u);
    // Just the start of the entry is compared; the whole line is printed if it differs.
    EXPECT_TRUE(lines[0].starts_with(L"DtmFunctions|::Parse Load Failed")) << lines[0];
}

}  // namespace
