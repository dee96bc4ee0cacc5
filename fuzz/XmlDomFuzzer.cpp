// The XML DOM: a document loaded from the input, walked, written and queried with XPath.
//
// Input: a flags byte (bit 0 preserveWhiteSpace, bit 1 a namespace binding for the query, bit 2
// new elements and attributes named by the query text), an XPath expression up to a zero byte,
// then the document text (UTF-8).
// - A failed load leaves an empty document with a parse error.
// - What the DOM writes parses again, to a document that writes the same text and holds the same
//   nodes (names, namespaces, texts), also after elements and attributes were added to it; each
//   element's own text parses on its own.
// - Every node answers its name, type, text, typed value and namespace, and its attributes theirs.
// - The query either fails or selects nodes; it selects as many in the reloaded document, and its
//   first node is the one selectSingleNode gives (one object per node).
#include "FuzzSupport.h"

#include "platform/xml/XmlDom.h"

#include <string>

namespace {

constexpr int kMaxNodes = 2000;
constexpr long kMaxSelected = 200;

CComPtr<IXMLDOMDocument2> NewDocument(bool preserveWhiteSpace)
{
    CComPtr<IXMLDOMDocument2> document;
    FUZZ_CHECK(SUCCEEDED(CreateXmlDocument(&document)) && document, "no document");
    FUZZ_CHECK(SUCCEEDED(document->put_async(VARIANT_FALSE)), "async");
    FUZZ_CHECK(SUCCEEDED(document->put_preserveWhiteSpace(preserveWhiteSpace ? VARIANT_TRUE : VARIANT_FALSE)),
               "preserveWhiteSpace");
    return document;
}

bool Load(IXMLDOMDocument2* document, BSTR text)
{
    VARIANT_BOOL loaded = VARIANT_FALSE;
    const HRESULT hr = document->loadXML(text, &loaded);
    FUZZ_CHECK(SUCCEEDED(hr), "loadXML failed instead of answering VARIANT_FALSE");
    FUZZ_CHECK((hr == S_OK) == (loaded == VARIANT_TRUE), "loadXML's answer and its result disagree");
    return loaded == VARIANT_TRUE;
}

std::wstring Xml(IXMLDOMNode* node)
{
    CComBSTR xml;
    FUZZ_CHECK(SUCCEEDED(node->get_xml(&xml)), "xml");
    return std::wstring(xml.view());
}

void CheckFailedLoad(IXMLDOMDocument2* document)
{
    CComPtr<IXMLDOMElement> root;
    FUZZ_CHECK(document->get_documentElement(&root) == S_FALSE && !root, "a failed load left a document element");
    CComPtr<IXMLDOMParseError> error;
    FUZZ_CHECK(SUCCEEDED(document->get_parseError(&error)) && error, "no parse error");
    long code = 0;
    FUZZ_CHECK(SUCCEEDED(error->get_errorCode(&code)) && code != 0, "a failed load has error code 0");
    CComBSTR reason;
    FUZZ_CHECK(SUCCEEDED(error->get_reason(&reason)), "no reason");
    FUZZ_CHECK(Xml(document).empty(), "a failed load left text in the document");
}

// Reads what each node says about itself; checks that each element's own text parses.
void Walk(IXMLDOMNode* node, bool preserveWhiteSpace, int& budget)
{
    if (--budget < 0) return;
    CComBSTR name, text, uri;
    DOMNodeType type = NODE_INVALID;
    FUZZ_CHECK(SUCCEEDED(node->get_nodeName(&name)), "nodeName");
    FUZZ_CHECK(SUCCEEDED(node->get_nodeType(&type)), "nodeType");
    FUZZ_CHECK(SUCCEEDED(node->get_text(&text)), "text of " + fuzz::Narrow(name.view()));
    FUZZ_CHECK(SUCCEEDED(node->get_namespaceURI(&uri)), "namespaceURI");
    CComVariant typed;
    static_cast<void>(node->get_nodeTypedValue(&typed));  // a typed value may not convert

    if (type == NODE_ELEMENT) {
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        FUZZ_CHECK(SUCCEEDED(node->get_attributes(&attributes)) && attributes, "attributes");
        long count = 0;
        FUZZ_CHECK(SUCCEEDED(attributes->get_length(&count)), "attribute count");
        for (long i = 0; i < count && i < 64; ++i) {
            CComPtr<IXMLDOMNode> attribute;
            FUZZ_CHECK(SUCCEEDED(attributes->get_item(i, &attribute)) && attribute, "attribute item");
            CComBSTR attributeName;
            CComVariant value, attributeTyped;
            FUZZ_CHECK(SUCCEEDED(attribute->get_nodeName(&attributeName)), "attribute name");
            FUZZ_CHECK(SUCCEEDED(attribute->get_nodeValue(&value)), "attribute value");
            static_cast<void>(attribute->get_nodeTypedValue(&attributeTyped));
            CComPtr<IXMLDOMNode> named;
            FUZZ_CHECK(SUCCEEDED(attributes->getNamedItem(attributeName, &named)) && named,
                       "attribute " + fuzz::Narrow(attributeName.view()) + " is not found by its name");
        }
        const std::wstring xml = budget > kMaxNodes - 50 ? Xml(node) : std::wstring();
        if (!xml.empty() && xml.size() < 16384) {  // the first elements: their own text parses on its own
            CComPtr<IXMLDOMDocument2> alone = NewDocument(preserveWhiteSpace);
            FUZZ_CHECK(Load(alone, CComBSTR(xml.c_str())),
                       "an element's own text does not parse: " + fuzz::Narrow(xml).substr(0, 2000));
        }
    }
    CComPtr<IXMLDOMNode> child;
    static_cast<void>(node->get_firstChild(&child));
    while (child && budget >= 0) {
        Walk(child, preserveWhiteSpace, budget);
        CComPtr<IXMLDOMNode> next;
        static_cast<void>(child->get_nextSibling(&next));
        child = next;
    }
}

// The nodes under node as text: type, name, namespace and, for other nodes than elements, text.
void Signature(IXMLDOMNode* node, bool preserveWhiteSpace, std::wstring& out, int& budget)
{
    if (--budget < 0) return;
    DOMNodeType type = NODE_INVALID;
    CComBSTR name, uri, text;
    FUZZ_CHECK(SUCCEEDED(node->get_nodeType(&type)), "nodeType");
    FUZZ_CHECK(SUCCEEDED(node->get_nodeName(&name)), "nodeName");
    FUZZ_CHECK(SUCCEEDED(node->get_namespaceURI(&uri)), "namespaceURI");
    if (type != NODE_ELEMENT && type != NODE_DOCUMENT) FUZZ_CHECK(SUCCEEDED(node->get_text(&text)), "text");
    out += std::to_wstring(type) + L" " + std::wstring(name.view()) + L" {" + std::wstring(uri.view()) + L"} " +
           std::wstring(text.view()) + L"\n";
    if (type == NODE_ELEMENT) {
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        FUZZ_CHECK(SUCCEEDED(node->get_attributes(&attributes)) && attributes, "attributes");
        long count = 0;
        FUZZ_CHECK(SUCCEEDED(attributes->get_length(&count)), "attribute count");
        for (long i = 0; i < count && budget >= 0; ++i) {
            CComPtr<IXMLDOMNode> attribute;
            FUZZ_CHECK(SUCCEEDED(attributes->get_item(i, &attribute)) && attribute, "attribute");
            Signature(attribute, preserveWhiteSpace, out, budget);
        }
    }
    CComPtr<IXMLDOMNode> child;
    static_cast<void>(node->get_firstChild(&child));
    while (child && budget >= 0) {
        Signature(child, preserveWhiteSpace, out, budget);
        CComPtr<IXMLDOMNode> next;
        static_cast<void>(child->get_nextSibling(&next));
        child = next;
    }
}

std::wstring Signature(IXMLDOMNode* node, bool preserveWhiteSpace)
{
    std::wstring out;
    int budget = kMaxNodes;
    Signature(node, preserveWhiteSpace, out, budget);
    return out;
}

// Adds to the first elements a new element (of no namespace, or of a namespace of its own) and an
// attribute, named by name; names that XML refuses are refused.
void AddNodes(IXMLDOMDocument2* document, const std::wstring& name)
{
    CComPtr<IXMLDOMNodeList> elements;
    if (FAILED(document->selectNodes(CComBSTR(L"//*"), &elements)) || !elements) return;
    long count = 0;
    FUZZ_CHECK(SUCCEEDED(elements->get_length(&count)), "length");
    for (long i = 0; i < count && i < 4; ++i) {
        CComPtr<IXMLDOMNode> parent;
        FUZZ_CHECK(SUCCEEDED(elements->get_item(i, &parent)) && parent, "element");
        CComPtr<IXMLDOMNode> created;
        if ((i & 1) == 0) {
            CComPtr<IXMLDOMElement> element;
            if (FAILED(document->createElement(CComBSTR(name.c_str()), &element))) continue;
            created = element.p;
        } else if (FAILED(document->createNode(CComVariant(static_cast<int>(NODE_ELEMENT)), CComBSTR(name.c_str()),
                                               CComBSTR(L"urn:fuzz"), &created))) {
            continue;
        }
        CComPtr<IXMLDOMNode> appended;
        static_cast<void>(parent->appendChild(created, &appended));
        CComQIPtr<IXMLDOMElement> element(parent);
        if (element) static_cast<void>(element->setAttribute(CComBSTR(name.c_str()), CComVariant(L"v")));
    }
}

// The number of nodes the query selects, or -1 when it fails.
long Query(IXMLDOMDocument2* document, BSTR query)
{
    CComPtr<IXMLDOMNodeList> list;
    if (FAILED(document->selectNodes(query, &list)) || !list) return -1;
    long count = 0;
    FUZZ_CHECK(SUCCEEDED(list->get_length(&count)), "length");
    for (long i = 0; i < count && i < kMaxSelected; ++i) {
        CComPtr<IXMLDOMNode> node;
        FUZZ_CHECK(SUCCEEDED(list->get_item(i, &node)) && node,
                   "item " + std::to_string(i) + " of " + std::to_string(count));
        CComBSTR name;
        FUZZ_CHECK(SUCCEEDED(node->get_nodeName(&name)), "name of a selected node");
        static_cast<void>(Xml(node));
    }
    CComPtr<IXMLDOMNode> single;
    const HRESULT hr = document->selectSingleNode(query, &single);
    FUZZ_CHECK(SUCCEEDED(hr), "selectSingleNode fails where selectNodes does not");
    if (count > 0) {
        CComPtr<IXMLDOMNode> first;
        FUZZ_CHECK(SUCCEEDED(list->get_item(0, &first)) && first, "first item");
        FUZZ_CHECK(single.IsEqualObject(first), "selectSingleNode gives another object than the first selected");
    } else {
        FUZZ_CHECK(hr == S_FALSE && !single, "selectSingleNode found what selectNodes did not");
    }
    return count;
}

void Bind(IXMLDOMDocument2* document)
{
    // fdt to the namespace of the document element, as the document objects do.
    CComPtr<IXMLDOMElement> root;
    std::wstring uri;
    if (document->get_documentElement(&root) == S_OK) {
        CComBSTR text;
        if (SUCCEEDED(root->get_namespaceURI(&text))) uri = std::wstring(text.view());
    }
    if (uri.find(L'\'') != std::wstring::npos) return;
    const std::wstring bindings = L"xmlns:fdt='" + uri + L"'";
    static_cast<void>(document->setProperty(CComBSTR(L"SelectionLanguage"), CComVariant(L"XPath")));
    static_cast<void>(document->setProperty(CComBSTR(L"SelectionNamespaces"), CComVariant(bindings.c_str())));
}

}  // namespace

FUZZ_TARGET_SETUP

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input input(data, size);
    const std::uint8_t flags = input.Byte();
    const bool preserveWhiteSpace = (flags & 1) != 0;
    const CComBSTR query(fuzz::Wide(input.Until('\0')).c_str());
    const CComBSTR text(fuzz::Wide(input.Rest()).c_str());

    CComPtr<IXMLDOMDocument2> document = NewDocument(preserveWhiteSpace);
    if (!Load(document, text)) {
        CheckFailedLoad(document);
        return 0;
    }
    const std::wstring written = Xml(document);
    CComPtr<IXMLDOMDocument2> reloaded = NewDocument(preserveWhiteSpace);
    FUZZ_CHECK(Load(reloaded, CComBSTR(written.c_str())),
               "what the DOM wrote does not parse:\n" + fuzz::Narrow(written).substr(0, 4000));
    const std::wstring rewritten = Xml(reloaded);
    FUZZ_CHECK(rewritten == written,
               "the document changed on its way through its text; " + fuzz::Difference(written, rewritten));

    FUZZ_CHECK(Signature(reloaded, preserveWhiteSpace) == Signature(document, preserveWhiteSpace),
               "the nodes changed on their way through the text; " +
                   fuzz::Difference(Signature(document, preserveWhiteSpace), Signature(reloaded, preserveWhiteSpace)));
    if ((flags & 4) != 0) {
        AddNodes(document, std::wstring(query.view()));
        const std::wstring changed = Xml(document);
        CComPtr<IXMLDOMDocument2> again = NewDocument(preserveWhiteSpace);
        // Names are added as written, bound by the declarations in scope (the DOM's contract).
        if (!Load(again, CComBSTR(changed.c_str())) && fuzz::UsesUndeclaredPrefix(changed)) return 0;
        again = NewDocument(preserveWhiteSpace);
        FUZZ_CHECK(Load(again, CComBSTR(changed.c_str())),
                   "what the DOM wrote after a change does not parse:\n" + fuzz::Narrow(changed).substr(0, 4000));
        FUZZ_CHECK(Signature(again, preserveWhiteSpace) == Signature(document, preserveWhiteSpace),
                   "added nodes changed on their way through the text; " +
                       fuzz::Difference(Signature(document, preserveWhiteSpace), Signature(again, preserveWhiteSpace)));
        return 0;
    }

    int budget = kMaxNodes;
    Walk(document, preserveWhiteSpace, budget);

    if ((flags & 2) != 0) {
        Bind(document);
        Bind(reloaded);
    }
    const long selected = Query(document, query);
    if (selected >= 0) {
        const long again = Query(reloaded, query);
        FUZZ_CHECK(again == selected, "the query selects " + std::to_string(selected) + " nodes, " +
                                          std::to_string(again) + " after a reload");
    }
    return 0;
}
