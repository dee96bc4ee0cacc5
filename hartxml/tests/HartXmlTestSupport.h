#pragma once
// Helpers of the HART document library tests: templates from the data folder, a fake logger, and
// XPath checks on the text a document object builds.

#include "hartxml/HartXmlInterfaces.h"
#include "platform/automation/ComBstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/MainApartment.h"
#include "xmldocs/frame/XmlObjectErrors.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// The documents' classes are single-threaded: the tests create and use them on an STA.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {

// The namespaces the checks bind (the same prefixes the documents' own classes use).
inline constexpr const wchar_t* kCheckNamespaces =
    L"xmlns:x='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:p='x-schema:DTMParameterSchema.xml' xmlns:c='x-schema:FDTHARTChannelParameterSchema.xml' "
    L"xmlns:fftypes='x-schema:FDTFFTypesSchema.xml'";

// The text of a template of the data folder.
inline std::wstring Template(const std::string& name)
{
    std::ifstream in(std::string(WREN_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string utf8 = text.str();
    return std::wstring(utf8.begin(), utf8.end());  // the templates are ASCII
}

// A built text loaded for checking.
class Checked {
public:
    explicit Checked(const std::wstring& xml)
    {
        EXPECT_OK(CreateXmlDocument(&m_document));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_OK(m_document->loadXML(CComBSTR(xml), &loaded));
        EXPECT_EQ(loaded, VARIANT_TRUE) << "not well-formed: " << std::string(xml.begin(), xml.end());
        EXPECT_OK(m_document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")));
        EXPECT_OK(m_document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(kCheckNamespaces)));
    }

    // The number of nodes an XPath selects.
    long Count(const wchar_t* xpath) const
    {
        CComPtr<IXMLDOMNodeList> nodes;
        if (FAILED(m_document->selectNodes(CComBSTR(xpath), &nodes)) || !nodes) return -1;
        long length = 0;
        nodes->get_length(&length);
        return length;
    }

    // The text of the first node an XPath selects (an attribute's value); nothing when none.
    std::optional<std::wstring> Text(const wchar_t* xpath) const
    {
        CComPtr<IXMLDOMNode> node;
        if (m_document->selectSingleNode(CComBSTR(xpath), &node) != S_OK || !node) return std::nullopt;
        CComBSTR text;
        node->get_text(&text);
        return text.str();
    }

    // The qualified name of the first node an XPath selects.
    std::wstring Name(const wchar_t* xpath) const
    {
        CComPtr<IXMLDOMNode> node;
        if (m_document->selectSingleNode(CComBSTR(xpath), &node) != S_OK || !node) return L"<none>";
        CComBSTR name;
        node->get_nodeName(&name);
        return name.str();
    }

private:
    CComPtr<IXMLDOMDocument2> m_document;
};

// The schema collection of the FDT schemas that the DTM validates against (our own XDR stand-ins
// in the data folder's "schemas"), every file added as the business object adds the frame's
// schema folder.
inline CComPtr<IXMLDOMSchemaCollection> FdtSchemas()
{
    CComPtr<IXMLDOMSchemaCollection> schemas;
    EXPECT_OK(CreateXmlSchemaCollection(&schemas));
    for (const auto& file : std::filesystem::directory_iterator(std::string(WREN_DATA_DIR) + "/schemas")) {
        const std::wstring name = file.path().filename().wstring();
        EXPECT_OK(schemas->add(CComBSTR(L"x-schema:" + name), CComVariant(file.path().wstring().c_str())))
            << file.path();
    }
    return schemas;
}

// A document object of class T, initialised with logger and the schema collection (none by
// default) and parsed from xml.
template <class Interface, class T>
CComPtr<Interface> Make(IGenericDtm* logger, const std::wstring& xml, IXMLDOMSchemaCollection* schemas = nullptr)
{
    CComPtr<Interface> object;
    EXPECT_OK(T::CreateInstance(nullptr, __uuidof(Interface), reinterpret_cast<void**>(&object)));
    if (!object) return nullptr;
    CComQIPtr<IXmlObject> xmlObject(object);
    EXPECT_OK(xmlObject->Init(logger, schemas));
    CComQIPtr<IXmlParser> parser(object);
    EXPECT_OK(parser->Parse(CComBSTR(xml)));
    return object;
}

// The text IXmlBuilder::Build gives.
inline HRESULT BuildText(IUnknown* object, std::wstring* text)
{
    CComQIPtr<IXmlBuilder> builder(object);
    if (!builder) return E_NOINTERFACE;
    CComBSTR xml;
    const HRESULT hr = builder->Build(&xml);
    *text = xml.str();
    return hr;
}

inline std::wstring Built(IUnknown* object)
{
    std::wstring text;
    EXPECT_OK(BuildText(object, &text));
    return text;
}

// A one-dimensional array of bytes (from 0).
inline SAFEARRAY* ByteArray(const std::vector<BYTE>& bytes)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    for (LONG i = 0; i < static_cast<LONG>(bytes.size()); ++i) {
        BYTE b = bytes[static_cast<size_t>(i)];
        SafeArrayPutElement(array, &i, &b);
    }
    return array;
}

inline std::vector<BYTE> Bytes(SAFEARRAY* array)
{
    std::vector<BYTE> bytes;
    if (array == nullptr) return bytes;
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        BYTE b = 0;
        SafeArrayGetElement(array, &i, &b);
        bytes.push_back(b);
    }
    return bytes;
}

// A one-dimensional array of strings (from 0).
inline SAFEARRAY* StringArray(const std::vector<std::wstring>& texts)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
    for (LONG i = 0; i < static_cast<LONG>(texts.size()); ++i) {
        CComBSTR text(texts[static_cast<size_t>(i)]);
        SafeArrayPutElement(array, &i, text.m_str);
    }
    return array;
}

// The error lines the fake logger received.
inline std::vector<wren::test::LogEntry> Errors(wren::test::FakeGenericDtm* logger)
{
    std::vector<wren::test::LogEntry> errors;
    for (const auto& entry : logger->LogEntries()) {
        if (entry.level == wren::test::LogLevel::Error) errors.push_back(entry);
    }
    return errors;
}

// Test fixture with a fresh fake logger.
class HartXmlTest : public ::testing::Test {
protected:
    CComPtr<wren::test::FakeGenericDtm> logger = wren::test::FakeGenericDtm::Create();

    std::vector<wren::test::LogEntry> Errors() const { return wren::test::Errors(logger); }
};

}  // namespace wren::test
