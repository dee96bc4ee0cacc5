#pragma once
// Internal to platform/xml: the DOM document and the bookkeeping of its libxml2 tree.

#include "platform/xml/internal/XPathSelection.h"
#include "platform/xml/internal/XmlNodeObject.h"
#include "platform/xml/internal/XmlTree.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace wren::xml {

// A DOM document. It owns one libxml2 document for its whole life: loading replaces the
// content, and nodes removed from the tree (or created and not yet inserted) stay owned by
// it until nothing refers to them. One thread at a time.
class XmlDocument : public CComObjectRootEx<CComSingleThreadModel>, public NodeImpl<IXMLDOMDocument2> {
public:
    BEGIN_COM_MAP(XmlDocument)
        COM_INTERFACE_ENTRY(IXMLDOMDocument2)
        COM_INTERFACE_ENTRY(IXMLDOMDocument)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IXmlNodeObject)
    END_COM_MAP()

    HRESULT FinalConstruct();
    void FinalRelease();

    // IXMLDOMDocument
    STDMETHOD(get_doctype)(IXMLDOMDocumentType** documentType) override;
    STDMETHOD(get_implementation)(IXMLDOMImplementation** impl) override;
    STDMETHOD(get_documentElement)(IXMLDOMElement** element) override;
    STDMETHOD(putref_documentElement)(IXMLDOMElement* element) override;
    STDMETHOD(createElement)(BSTR tagName, IXMLDOMElement** element) override;
    STDMETHOD(createDocumentFragment)(IXMLDOMDocumentFragment** fragment) override;
    STDMETHOD(createTextNode)(BSTR data, IXMLDOMText** text) override;
    STDMETHOD(createComment)(BSTR data, IXMLDOMComment** comment) override;
    STDMETHOD(createCDATASection)(BSTR data, IXMLDOMCDATASection** cdata) override;
    STDMETHOD(createProcessingInstruction)(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi) override;
    STDMETHOD(createAttribute)(BSTR name, IXMLDOMAttribute** attribute) override;
    STDMETHOD(createEntityReference)(BSTR name, IXMLDOMEntityReference** entityRef) override;
    STDMETHOD(getElementsByTagName)(BSTR tagName, IXMLDOMNodeList** list) override;
    STDMETHOD(createNode)(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) override;
    STDMETHOD(nodeFromID)(BSTR idString, IXMLDOMNode** node) override;
    STDMETHOD(load)(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) override;
    STDMETHOD(get_readyState)(long* value) override;
    STDMETHOD(get_parseError)(IXMLDOMParseError** errorObj) override;
    STDMETHOD(get_url)(BSTR* url) override;
    STDMETHOD(get_async)(VARIANT_BOOL* isAsync) override;
    STDMETHOD(put_async)(VARIANT_BOOL isAsync) override;
    STDMETHOD(abort)() override;
    STDMETHOD(loadXML)(BSTR xml, VARIANT_BOOL* isSuccessful) override;
    STDMETHOD(save)(VARIANT destination) override;
    STDMETHOD(get_validateOnParse)(VARIANT_BOOL* value) override;
    STDMETHOD(put_validateOnParse)(VARIANT_BOOL value) override;
    STDMETHOD(get_resolveExternals)(VARIANT_BOOL* value) override;
    STDMETHOD(put_resolveExternals)(VARIANT_BOOL value) override;
    STDMETHOD(get_preserveWhiteSpace)(VARIANT_BOOL* value) override;
    STDMETHOD(put_preserveWhiteSpace)(VARIANT_BOOL value) override;
    STDMETHOD(put_onreadystatechange)(VARIANT sink) override;
    STDMETHOD(put_ondataavailable)(VARIANT sink) override;
    STDMETHOD(put_ontransformnode)(VARIANT sink) override;
    // IXMLDOMDocument2
    STDMETHOD(get_namespaces)(IXMLDOMSchemaCollection** collection) override;
    STDMETHOD(get_schemas)(VARIANT* collection) override;
    STDMETHOD(putref_schemas)(VARIANT collection) override;
    STDMETHOD(validate)(IXMLDOMParseError** errorObj) override;
    STDMETHOD(setProperty)(BSTR name, VARIANT value) override;
    STDMETHOD(getProperty)(BSTR name, VARIANT* value) override;

    // For the node objects.
    xmlDocPtr Tree() const { return m_tree; }
    NamespacePool& Pool() { return m_pool; }
    // Changes with every change of the tree's structure.
    std::uint64_t Version() const { return m_version; }
    const std::vector<SelectionNamespace>& SelectionNamespaces() const { return m_selectionNamespaces; }

    // The DOM object of a node of this document (created on first use).
    [[nodiscard]] HRESULT Wrap(xmlNodePtr node, IXMLDOMNode** out);
    template <class I>
    [[nodiscard]] HRESULT WrapAs(xmlNodePtr node, I** out)
    {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        CComPtr<IXMLDOMNode> wrapped;
        const HRESULT hr = Wrap(node, &wrapped);
        return FAILED(hr) ? hr : wrapped->QueryInterface(out);
    }
    // The node behind a DOM object of this document; null for anything else.
    xmlNodePtr OwnNode(IUnknown* object) const;

    // Snapshot lists hold raw nodes: while one lives, removed nodes are not freed.
    void Pin() { ++m_pins; }
    void Unpin();
    // A node object of this document went away.
    void OnWrapperGone(xmlNodePtr node);
    // A new node linked nowhere.
    void AddDetached(xmlNodePtr root);

    // Tree changes; they keep the namespace invariants and the detached-node bookkeeping.
    [[nodiscard]] HRESULT InsertNode(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before);
    [[nodiscard]] HRESULT RemoveNode(xmlNodePtr parent, xmlNodePtr child);
    [[nodiscard]] HRESULT ReplaceNode(xmlNodePtr parent, xmlNodePtr newChild, xmlNodePtr oldChild);
    // Replaces the children of an element or attribute by one text node (none for empty text).
    void SetTextContent(xmlNodePtr parent, std::string_view text);
    [[nodiscard]] HRESULT SetAttributeNode(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr* replaced);
    [[nodiscard]] HRESULT RemoveAttributeNode(xmlNodePtr element, xmlAttrPtr attribute);
    // Sets the attribute of that qualified name, creating it when missing.
    [[nodiscard]] HRESULT SetAttribute(xmlNodePtr element, std::string_view qualifiedName, std::string_view value);
    // Takes a node out of the tree (or the detached set) for good when nothing refers to it.
    void ReleaseDetached(xmlNodePtr root);

    // A new document with a copy of this one's content and settings.
    [[nodiscard]] HRESULT CloneDocument(bool deep, IXMLDOMNode** clone);
    // The live list of the elements below parent (in document order) named so ("*": all).
    [[nodiscard]] HRESULT ElementsByTagName(NodeObject* parent, std::wstring_view tagName, IXMLDOMNodeList** list);

protected:
    XmlDocument() = default;
    ~XmlDocument() override;

private:
    // Loads bytes (text: UTF-16 text converted to UTF-8 by loadXML; else a file's bytes).
    [[nodiscard]] HRESULT LoadBytes(const std::string& bytes, bool isText, const std::wstring& url, VARIANT_BOOL* ok);
    [[nodiscard]] HRESULT SetParseError(HRESULT code, const std::wstring& reason, long line, long column,
                                        const std::string& source, const std::wstring& url);
    void ClearContent();
    [[nodiscard]] HRESULT CheckInsert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr replaced) const;
    void Unlink(xmlNodePtr node);
    void FreeTree();

    xmlDocPtr m_tree = nullptr;
    NamespacePool m_pool;
    std::unordered_set<xmlNodePtr> m_detached;
    std::uint64_t m_version = 0;
    int m_pins = 0;

    bool m_async = true;
    bool m_validateOnParse = true;
    bool m_resolveExternals = false;
    bool m_preserveWhiteSpace = false;
    std::wstring m_url;
    std::wstring m_selectionLanguage = L"XPath";
    std::wstring m_selectionNamespacesText;
    std::vector<SelectionNamespace> m_selectionNamespaces;
    CComPtr<IXMLDOMSchemaCollection> m_schemas;
    CComPtr<IXMLDOMParseError> m_parseError;
};

}  // namespace wren::xml
