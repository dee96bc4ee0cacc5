/*
 * Loads a DTM functions document and appends document entries to it. OnInit and ParseText both
 * clear the cached elements; ParseText then looks up the root and its first child, and
 * put_AddDocument uses that child as the parent of each entry, so a parse that found it has to
 * come first. The other two public methods expose base-class helpers for attributes and elements.
 */
#include "xmldocs/DtmFunctions.h"

namespace {

constexpr wchar_t kFunctionsNamespace[] = L"x-schema:DTMFunctionsSchema.xml";
constexpr wchar_t kFunctionsRoot[] = L"fdt:FDT";

}  // namespace

DtmFunctions::DtmFunctions() : XmlDocumentComObject(L"DtmFunctions") {}

DtmFunctions::~DtmFunctions() = default;

// Without these releases, put_AddDocument could still append to the previous document's tree until
// the next parse.
HRESULT DtmFunctions::OnInit()
{
    // The new document has neither.
    m_root.Release();
    m_documentsParent.Release();
    return S_OK;
}

HRESULT DtmFunctions::ParseText(BSTR xmlData)
{
    IXMLDOMDocument2* document = Document();
    if (document == nullptr) {
        return XMLOBJ_E_OBJECTNOTSET;
    }
    m_root.Release();
    m_documentsParent.Release();
    CComBSTR empty(L"");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    // A null xmlData is swapped for the local BSTR, so loadXML gets a string in either case.
    HRESULT hr = document->loadXML(xmlData != nullptr ? xmlData : static_cast<BSTR>(empty), &loaded);
    if (FAILED(hr)) {
        return hr;
    }
    // Once the failed load is logged, the parse goes on; only a failure of LogError itself ends it
    // here.
    if (loaded != VARIANT_TRUE) {
        hr = LogError(L"::Parse Load Failed" + LastParseErrorReason());
        if (FAILED(hr)) {
            return hr;
        }
    }
    hr = BindRootNamespace();
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> root;
    hr = SelectNode(kFunctionsRoot, &root);
    if (FAILED(hr)) {
        return hr;
    }
    if (!root) {
        return LogError(L"DtmFunctions Parse: Getting fdt:FDT Parent node Failed");
    }
    CComPtr<IXMLDOMElement> rootElement;
    hr = AsElement(root, &rootElement);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMNode> firstChild;
    hr = root->get_firstChild(&firstChild);
    if (FAILED(hr)) {
        return hr;
    }
    CComPtr<IXMLDOMElement> documentsParent;
    // An empty root is accepted and leaves the parent null; put_AddDocument then fails for want of
    // a parent.
    if (firstChild) {
        hr = AsElement(firstChild, &documentsParent);
        if (FAILED(hr)) {
            return hr;
        }
    }
    // Assigned only after every lookup has succeeded, so an earlier return leaves both members
    // null.
    m_root = rootElement;
    m_documentsParent = documentsParent;
    return S_OK;
}

STDMETHODIMP DtmFunctions::AddAttribute(IXMLDOMElement** nodeElement, BSTR attrbuteName, BSTR value)
{
    return CallGuarded([&]() -> HRESULT {
        if (nodeElement == nullptr) {
            return E_POINTER;
        }
        return XmlDocumentObject::AddAttribute(*nodeElement, BstrView(attrbuteName), BstrView(value));
    });
}

STDMETHODIMP DtmFunctions::CreateElementWithNameSpace(IXMLDOMElement* parentElement, BSTR elementName,
                                                      IXMLDOMElement** element)
{
    return CallGuarded([&]() -> HRESULT {
        if (element == nullptr) {
            return E_POINTER;
        }
        return XmlDocumentObject::CreateElementWithNameSpace(parentElement, BstrView(elementName), kFunctionsNamespace,
                                                             element);
    });
}

// Label, help and path become attributes of the Document element, but the MIME type goes on a
// MimeType child: application/pdf ends up as that child's mime-type attribute. The entry is
// appended before its attributes are added, so a later failure leaves a partial entry in the tree.
STDMETHODIMP DtmFunctions::put_AddDocument(BSTR labelName, BSTR mimeType, BSTR helpText, BSTR path)
{
    return CallGuarded([&]() -> HRESULT {
        CComPtr<IXMLDOMElement> document;
        HRESULT hr = XmlDocumentObject::CreateElementWithNameSpace(m_documentsParent, L"Document", kFunctionsNamespace,
                                                                   &document);
        if (FAILED(hr)) {
            return hr;
        }
        const std::pair<const wchar_t*, BSTR> attributes[] = {
            {L"label", labelName}, {L"help", helpText}, {L"path", path}};
        for (const auto& [name, value] : attributes) {
            hr = XmlDocumentObject::AddAttribute(document, name, BstrView(value));
            if (FAILED(hr)) {
                return hr;
            }
        }
        CComPtr<IXMLDOMElement> mime;
        hr = XmlDocumentObject::CreateElementWithNameSpace(document, L"MimeType", kFunctionsNamespace, &mime);
        if (FAILED(hr)) {
            return hr;
        }
        return XmlDocumentObject::AddAttribute(mime, L"mime-type", BstrView(mimeType));
    });
}
