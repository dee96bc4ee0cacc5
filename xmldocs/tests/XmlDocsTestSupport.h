#pragma once
// Helpers of the document library tests: the registered library, templates of the data folder,
// the fake logger, and a reader that checks built documents by XPath.

#include "platform/automation/ComBstr.h"
#include "platform/tests/TempRegistry.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"
#include "xmldocs/GenericDtmWrenR1.h"
#include "xmldocs/frame/XmlObjectErrors.h"

#include <string>
#include <string_view>
#include <vector>

namespace wren::test {

// The text of a file of the DTM's data folder (the templates); empty when it cannot be read.
std::wstring ReadTemplate(std::string_view fileName);

// The log entries the fake logger received, as "source|text".
std::vector<std::wstring> LogLines(wren::test::FakeGenericDtm& dtm);

// Registers GenericDtmWrenR1 in a registry of the test's own and creates its classes by ProgID.
class RegisteredLibraryTest : public ::testing::Test {
protected:
    void SetUp() override;

    // "GenericDtmWrenR1." + className, created and asked for I; fails the test when that does not work.
    template <class I>
    CComPtr<I> Create(std::wstring_view className)
    {
        CComPtr<IUnknown> object = CreateUnknown(className);
        CComPtr<I> result;
        if (object) {
            EXPECT_OK(object.QueryInterface(&result));
        }
        return result;
    }

    // Created, Init with the fake logger (no schema collection) and parsed with xml.
    template <class I>
    CComPtr<I> CreateLoaded(std::wstring_view className, const std::wstring& xml, HRESULT parseResult = S_OK)
    {
        CComPtr<I> result = Create<I>(className);
        if (!result) return result;
        CComQIPtr<IXmlObject> object(result.p);
        EXPECT_OK(object->Init(dtm, nullptr));
        CComQIPtr<IXmlParser> parser(result.p);
        EXPECT_HR(parseResult, parser->Parse(CComBSTR(xml)));
        return result;
    }

    TempRegistry registry;
    CComPtr<wren::test::FakeGenericDtm> dtm = wren::test::FakeGenericDtm::Create();

private:
    CComPtr<IUnknown> CreateUnknown(std::wstring_view className);
};

// The text an object builds.
std::wstring BuildText(IUnknown* object);

// A built document read back for checks, with prefixes bound for XPath.
class XmlView {
public:
    // namespaces: a SelectionNamespaces value.
    XmlView(const std::wstring& xml, std::wstring_view namespaces);

    bool Loaded() const { return m_loaded; }
    long Count(std::wstring_view xpath) const;
    // The attribute of the first node the XPath selects; kMissing when either is missing.
    std::wstring Attribute(std::wstring_view xpath, std::wstring_view name) const;
    // The qualified names of the attributes of the first node, in document order.
    std::vector<std::wstring> AttributeNames(std::wstring_view xpath) const;
    // The node names of the children of the first node, in document order.
    std::vector<std::wstring> ChildNames(std::wstring_view xpath) const;
    // The namespace URI of the first node.
    std::wstring NamespaceOf(std::wstring_view xpath) const;

private:
    CComPtr<IXMLDOMNode> First(std::wstring_view xpath) const;

    CComPtr<IXMLDOMDocument2> m_document;
    bool m_loaded = false;
};

inline constexpr wchar_t kMissing[] = L"<missing>";

}  // namespace wren::test
