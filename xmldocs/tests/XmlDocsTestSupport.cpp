/*
 * Loads and registers the document library for each test, creates its objects by ProgID and reads
 * back what they build. SetUp must have succeeded before an object can be created, because
 * creation looks the class up in the registry. The text from BuildText goes into an XmlView, whose
 * constructor parses it and binds the query prefixes once; the queries then work on that one
 * document. Problems inside the helpers are mostly reported as non-fatal test failures together
 * with an empty or marked result, so callers check what they get.
 */
#include "xmldocs/tests/XmlDocsTestSupport.h"

#include "platform/activation/Activation.h"
#include "platform/loader/Loader.h"
#include "platform/text/Utf8.h"
#include "testsupport/MainApartment.h"

#include <fstream>
#include <sstream>

// The documents' classes are single-threaded: the tests create and use them on an STA.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {

namespace {

// Placing the macro next to an empty wide literal makes the compiler join both into one wide
// string.
const std::wstring kLibrary = L"" WREN_XMLDOCS_LIBRARY;
const std::string kDataFolder = WREN_XMLDOCS_DATA_DIR;

}  // namespace

std::wstring ReadTemplate(std::string_view fileName)
{
    // Binary mode keeps the bytes as they are in the file, without line end conversion, before
    // they are decoded as UTF-8.
    std::ifstream in(kDataFolder + "/" + std::string(fileName), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return wren::utf8::ToWide(text.str());
}

std::vector<std::wstring> LogLines(wren::test::FakeGenericDtm& dtm)
{
    std::vector<std::wstring> lines;
    for (const wren::test::LogEntry& entry : dtm.LogEntries()) {
        lines.push_back(entry.source + L"|" + entry.text);
    }
    return lines;
}

// Runs before each test. The registry member is constructed with the fixture and therefore exists
// before the server writes its entries. A failed assertion here makes the test framework skip the
// test body.
void RegisteredLibraryTest::SetUp()
{
    HMODULE module = LoadLibrary(kLibrary.c_str());
    ASSERT_NE(module, nullptr) << "cannot load the document library";
    using EntryPoint = HRESULT (*)();
    const auto registerServer = reinterpret_cast<EntryPoint>(GetProcAddress(module, "DllRegisterServer"));
    // Guards the call below, which would otherwise go through a null function pointer.
    ASSERT_NE(registerServer, nullptr);
    ASSERT_OK(registerServer());
}

// Kept out of the template so that Create has nothing left to do but ask for the interface. On
// failure it records a test failure and returns null, which Create passes on.
CComPtr<IUnknown> RegisteredLibraryTest::CreateUnknown(std::wstring_view className)
{
    const std::wstring progId = std::wstring(kGenericDtmWrenR1Library) + L"." + std::wstring(className);
    CLSID clsid{};
    EXPECT_OK(CLSIDFromProgID(progId.c_str(), &clsid)) << "ProgID not registered";
    CComPtr<IUnknown> object;
    EXPECT_OK(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&object)));
    return object;
}

// Accepts any interface of the object, since the builder is queried from it. A missing builder is
// a test failure and gives an empty text.
std::wstring BuildText(IUnknown* object)
{
    CComQIPtr<IXmlBuilder> builder(object);
    if (!builder) {
        ADD_FAILURE() << "no IXmlBuilder";
        return {};
    }
    CComBSTR xml;
    EXPECT_OK(builder->Build(&xml));
    return xml.str();
}

// A text that does not parse is no test failure here: it shows in Loaded, and queries then find
// nothing.
XmlView::XmlView(const std::wstring& xml, std::wstring_view namespaces)
{
    if (FAILED(CreateXmlDocument(&m_document))) {
        ADD_FAILURE() << "no DOM document";
        return;
    }
    VARIANT_BOOL success = VARIANT_FALSE;
    // Turned off before loading so that loadXML has finished when it returns.
    EXPECT_OK(m_document->put_async(VARIANT_FALSE));
    // The flag is needed besides the result: for malformed text loadXML returns S_FALSE, which
    // SUCCEEDED accepts.
    m_loaded = SUCCEEDED(m_document->loadXML(CComBSTR(xml), &success)) && success == VARIANT_TRUE;
    EXPECT_OK(m_document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")));
    EXPECT_OK(m_document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(namespaces)));
}

// No match gives null without a test failure; a failing query, such as one with an unbound prefix,
// is reported.
CComPtr<IXMLDOMNode> XmlView::First(std::wstring_view xpath) const
{
    CComPtr<IXMLDOMNode> node;
    if (m_document) {
        EXPECT_TRUE(SUCCEEDED(m_document->selectSingleNode(CComBSTR(xpath), &node))) << "bad XPath";
    }
    return node;
}

// Returns -1 when there is no document or the query fails, which keeps a broken path apart from
// one that matches nothing and counts 0.
long XmlView::Count(std::wstring_view xpath) const
{
    CComPtr<IXMLDOMNodeList> nodes;
    long count = -1;
    if (m_document && SUCCEEDED(m_document->selectNodes(CComBSTR(xpath), &nodes)) && nodes) {
        EXPECT_OK(nodes->get_length(&count));
    }
    return count;
}

std::wstring XmlView::Attribute(std::wstring_view xpath, std::wstring_view name) const
{
    CComPtr<IXMLDOMNode> node = First(xpath);
    if (!node) return kMissing;
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    CComPtr<IXMLDOMNode> attribute;
    // The name is matched as written, prefix included. The null check is needed because
    // getNamedItem reports a missing attribute with S_FALSE, not with a failure code.
    if (FAILED(node->get_attributes(&attributes)) || !attributes ||
        FAILED(attributes->getNamedItem(CComBSTR(name), &attribute)) || !attribute) {
        return kMissing;
    }
    CComBSTR text;
    EXPECT_OK(attribute->get_text(&text));
    return text.str();
}

// Gives an empty list both for a node without attributes and for a path that selects nothing.
std::vector<std::wstring> XmlView::AttributeNames(std::wstring_view xpath) const
{
    std::vector<std::wstring> names;
    CComPtr<IXMLDOMNode> node = First(xpath);
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (!node || FAILED(node->get_attributes(&attributes)) || !attributes) return names;
    long count = 0;
    EXPECT_OK(attributes->get_length(&count));
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> attribute;
        CComBSTR name;
        if (SUCCEEDED(attributes->get_item(i, &attribute)) && attribute && SUCCEEDED(attribute->get_nodeName(&name))) {
            names.push_back(name.str());
        }
    }
    return names;
}

// Text and comment children are listed too, under DOM names such as #text, so an exact comparison
// also rules out stray text.
std::vector<std::wstring> XmlView::ChildNames(std::wstring_view xpath) const
{
    std::vector<std::wstring> names;
    CComPtr<IXMLDOMNode> node = First(xpath);
    CComPtr<IXMLDOMNodeList> children;
    if (!node || FAILED(node->get_childNodes(&children)) || !children) return names;
    long count = 0;
    EXPECT_OK(children->get_length(&count));
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> child;
        CComBSTR name;
        if (SUCCEEDED(children->get_item(i, &child)) && child && SUCCEEDED(child->get_nodeName(&name))) {
            names.push_back(name.str());
        }
    }
    return names;
}

std::wstring XmlView::NamespaceOf(std::wstring_view xpath) const
{
    CComPtr<IXMLDOMNode> node = First(xpath);
    if (!node) return kMissing;
    CComBSTR uri;
    EXPECT_OK(node->get_namespaceURI(&uri));
    return uri.str();
}

}  // namespace wren::test
