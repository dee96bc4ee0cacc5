/*
 * Gives every DOM node object its shared body. A COM call enters through a NodeImpl method, which
 * runs the matching Dom method of NodeObject inside CallGuarded, and that method works on the
 * libxml2 node the object is bound to. The object must be bound to its node and document before
 * such a call can do anything useful. CharacterDataImpl adds the string editing calls on top and
 * reduces them to a single edit primitive. To get from a foreign interface pointer back to the
 * node, the DOM's own objects also answer to a private interface that hands out their NodeObject.
 */
#pragma once
// Internal to platform/xml: the common part of every DOM node object.

#include "platform/com/CallGuarded.h"
#include "platform/com/ComObject.h"
#include "platform/xml/XmlDom.h"
#include "platform/xml/internal/XmlString.h"

#include <libxml/tree.h>

#include <string>
#include <string_view>

namespace wren::xml {

// Only declared, because XmlDocument.h includes this header and derives XmlDocument from NodeImpl;
// including it here would be circular. Pointers and references to XmlDocument are therefore fine
// in this header, but inline code here cannot call its members.
class XmlDocument;
class NodeObject;

// Finds the DOM's own object behind an interface pointer.
DECLARE_IID(IXmlNodeObject, "6B0D5C3E-2A41-4F7B-9E58-3C1A7D2B9F64");
struct IXmlNodeObject : IUnknown {
    // The result carries no reference of its own, so it is usable only while the caller keeps the
    // interface pointer it came from.
    virtual NodeObject* GetNodeObject() = 0;

protected:
    // Protected and not virtual, so that nobody can delete an object through this interface; its
    // lifetime ends through Release.
    ~IXmlNodeObject() = default;
};

// The libxml2 node behind a DOM object and the behaviour of IXMLDOMNode.
// One thread at a time (the document's).
class NodeObject {
public:
    xmlNodePtr Node() const { return m_node; }
    // Dereferences without a check. The pointer starts out null, so this may be called only once
    // Bind has set it.
    XmlDocument& Document() const { return *m_document; }
    // The object as IXMLDOMNode (no reference added).
    virtual IXMLDOMNode* NodeInterface() = 0;

    // The forwarders in NodeImpl hand their out pointers on unchecked, so a null from the COM
    // caller arrives in these methods and has to be dealt with here.
    HRESULT DomNodeName(BSTR* name);
    HRESULT DomNodeValue(VARIANT* value);
    HRESULT DomPutNodeValue(const VARIANT& value);
    HRESULT DomNodeType(DOMNodeType* type);
    HRESULT DomParentNode(IXMLDOMNode** parent);
    HRESULT DomChildNodes(IXMLDOMNodeList** list);
    HRESULT DomFirstChild(IXMLDOMNode** child);
    HRESULT DomLastChild(IXMLDOMNode** child);
    HRESULT DomPreviousSibling(IXMLDOMNode** sibling);
    HRESULT DomNextSibling(IXMLDOMNode** sibling);
    HRESULT DomAttributes(IXMLDOMNamedNodeMap** map);
    HRESULT DomInsertBefore(IXMLDOMNode* newChild, const VARIANT& refChild, IXMLDOMNode** out);
    HRESULT DomReplaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** out);
    HRESULT DomRemoveChild(IXMLDOMNode* child, IXMLDOMNode** out);
    HRESULT DomAppendChild(IXMLDOMNode* newChild, IXMLDOMNode** out);
    HRESULT DomHasChildNodes(VARIANT_BOOL* has);
    HRESULT DomOwnerDocument(IXMLDOMDocument** document);
    HRESULT DomCloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone);
    HRESULT DomNodeTypeString(BSTR* text);
    HRESULT DomText(BSTR* text);
    // Replaces the node's text; XML_E_INVALID_CHARACTER (nothing changed) for a text the node
    // cannot hold.
    HRESULT DomPutText(std::wstring_view text);
    HRESULT DomNodeTypedValue(VARIANT* value);
    HRESULT DomPutNodeTypedValue(const VARIANT& value);
    HRESULT DomDataType(VARIANT* name);
    HRESULT DomXml(BSTR* xml);
    HRESULT DomSelectNodes(const OLECHAR* query, IXMLDOMNodeList** list);
    HRESULT DomSelectSingleNode(const OLECHAR* query, IXMLDOMNode** node);
    HRESULT DomNamespaceUri(BSTR* uri);
    HRESULT DomPrefix(BSTR* prefix);
    HRESULT DomBaseName(BSTR* name);

    // Character data (text, CDATA, comment) and processing instructions.
    HRESULT DomData(BSTR* data);
    HRESULT DomPutData(std::wstring_view data);
    HRESULT DomLength(long* length);
    HRESULT DomSubstringData(long offset, long count, BSTR* data);
    // The one primitive behind append, insert, delete and replace. With the data "abcdef", offset
    // 2, count 3 and insert "X" give "abXf"; a count of 0 only inserts and an empty insert only
    // deletes.
    HRESULT DomEditData(long offset, long count, std::wstring_view insert);  // replace count chars at offset
    // CharacterDataImpl does not forward this one, since comments use that template too and the
    // DOM splits only text and CDATA sections.
    HRESULT DomSplitText(long offset, IXMLDOMText** right);

protected:
    NodeObject() = default;
    virtual ~NodeObject();
    // Binds the object to its node; every node but the document keeps its document alive.
    void Bind(XmlDocument* document, xmlNodePtr node, bool holdDocument);
    // Forgets the node (the document, before it frees its tree).
    void Unbind();

    HRESULT WrapNode(xmlNodePtr node, IXMLDOMNode** out);

private:
    // Not owned: the node belongs to the document's libxml2 tree or its set of detached nodes, so
    // this object must never free it directly.
    xmlNodePtr m_node = nullptr;
    // A plain pointer without a reference; m_documentRef is what keeps the target alive.
    XmlDocument* m_document = nullptr;
    // Left empty for the document's own object. A document holding a reference to itself would
    // never see its count reach zero.
    CComPtr<IUnknown> m_documentRef;
};

// The IXMLDOMNode part of a DOM interface Itf, forwarded to NodeObject.
template <class Itf>
class NodeImpl : public IDispatchImpl<Itf>, public IXmlNodeObject, public NodeObject {
public:
    NodeObject* GetNodeObject() override { return this; }
    // The cast goes through Itf first, so Itf must derive from IXMLDOMNode; any other interface
    // fails to compile.
    IXMLDOMNode* NodeInterface() override { return static_cast<IXMLDOMNode*>(static_cast<Itf*>(this)); }

    STDMETHOD(get_nodeName)(BSTR* p) override
    {
        return CallGuarded([&] { return DomNodeName(p); });
    }
    STDMETHOD(get_nodeValue)(VARIANT* p) override
    {
        return CallGuarded([&] { return DomNodeValue(p); });
    }
    STDMETHOD(put_nodeValue)(VARIANT v) override
    {
        // The VARIANT goes on by const reference, so a string or array inside it stays the
        // caller's to clear.
        return CallGuarded([&] { return DomPutNodeValue(v); });
    }
    STDMETHOD(get_nodeType)(DOMNodeType* p) override
    {
        return CallGuarded([&] { return DomNodeType(p); });
    }
    STDMETHOD(get_parentNode)(IXMLDOMNode** p) override
    {
        return CallGuarded([&] { return DomParentNode(p); });
    }
    STDMETHOD(get_childNodes)(IXMLDOMNodeList** p) override
    {
        return CallGuarded([&] { return DomChildNodes(p); });
    }
    STDMETHOD(get_firstChild)(IXMLDOMNode** p) override
    {
        return CallGuarded([&] { return DomFirstChild(p); });
    }
    STDMETHOD(get_lastChild)(IXMLDOMNode** p) override
    {
        return CallGuarded([&] { return DomLastChild(p); });
    }
    STDMETHOD(get_previousSibling)(IXMLDOMNode** p) override
    {
        return CallGuarded([&] { return DomPreviousSibling(p); });
    }
    STDMETHOD(get_nextSibling)(IXMLDOMNode** p) override
    {
        return CallGuarded([&] { return DomNextSibling(p); });
    }
    STDMETHOD(get_attributes)(IXMLDOMNamedNodeMap** p) override
    {
        return CallGuarded([&] { return DomAttributes(p); });
    }
    STDMETHOD(insertBefore)(IXMLDOMNode* n, VARIANT ref, IXMLDOMNode** p) override
    {
        return CallGuarded([&] { return DomInsertBefore(n, ref, p); });
    }
    STDMETHOD(replaceChild)(IXMLDOMNode* n, IXMLDOMNode* o, IXMLDOMNode** p) override
    {
        return CallGuarded([&] { return DomReplaceChild(n, o, p); });
    }
    STDMETHOD(removeChild)(IXMLDOMNode* n, IXMLDOMNode** p) override
    {
        return CallGuarded([&] { return DomRemoveChild(n, p); });
    }
    STDMETHOD(appendChild)(IXMLDOMNode* n, IXMLDOMNode** p) override
    {
        return CallGuarded([&] { return DomAppendChild(n, p); });
    }
    STDMETHOD(hasChildNodes)(VARIANT_BOOL* p) override
    {
        return CallGuarded([&] { return DomHasChildNodes(p); });
    }
    STDMETHOD(get_ownerDocument)(IXMLDOMDocument** p) override
    {
        return CallGuarded([&] { return DomOwnerDocument(p); });
    }
    STDMETHOD(cloneNode)(VARIANT_BOOL deep, IXMLDOMNode** p) override
    {
        return CallGuarded([&] { return DomCloneNode(deep, p); });
    }
    STDMETHOD(get_nodeTypeString)(BSTR* p) override
    {
        return CallGuarded([&] { return DomNodeTypeString(p); });
    }
    STDMETHOD(get_text)(BSTR* p) override
    {
        return CallGuarded([&] { return DomText(p); });
    }
    STDMETHOD(put_text)(BSTR v) override
    {
        // The text arrives as a view that does not own its characters, so whatever is to outlive
        // the call must be copied.
        return CallGuarded([&] { return DomPutText(CountedView(v)); });
    }
    STDMETHOD(get_specified)(VARIANT_BOOL* p) override
    {
        if (p == nullptr) return E_POINTER;
        *p = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHOD(get_definition)(IXMLDOMNode** p) override
    {
        if (p == nullptr) return E_POINTER;
        *p = nullptr;
        // S_FALSE is a success code, so FAILED does not catch it; callers have to test the
        // returned pointer for null.
        return S_FALSE;
    }
    STDMETHOD(get_nodeTypedValue)(VARIANT* p) override
    {
        return CallGuarded([&] { return DomNodeTypedValue(p); });
    }
    STDMETHOD(put_nodeTypedValue)(VARIANT v) override
    {
        return CallGuarded([&] { return DomPutNodeTypedValue(v); });
    }
    STDMETHOD(get_dataType)(VARIANT* p) override
    {
        return CallGuarded([&] { return DomDataType(p); });
    }
    STDMETHOD(put_dataType)(BSTR) override { return E_NOTIMPL; }
    STDMETHOD(get_xml)(BSTR* p) override
    {
        return CallGuarded([&] { return DomXml(p); });
    }
    STDMETHOD(transformNode)(IXMLDOMNode*, BSTR* p) override
    {
        // Clears the result even though the call fails, so a caller that frees or reads it does
        // not meet an uninitialised pointer.
        if (p) *p = nullptr;
        return E_NOTIMPL;
    }
    STDMETHOD(selectNodes)(BSTR q, IXMLDOMNodeList** p) override
    {
        return CallGuarded([&] { return DomSelectNodes(q, p); });
    }
    STDMETHOD(selectSingleNode)(BSTR q, IXMLDOMNode** p) override
    {
        return CallGuarded([&] { return DomSelectSingleNode(q, p); });
    }
    STDMETHOD(get_parsed)(VARIANT_BOOL* p) override
    {
        if (p == nullptr) return E_POINTER;
        *p = VARIANT_TRUE;
        return S_OK;
    }
    STDMETHOD(get_namespaceURI)(BSTR* p) override
    {
        return CallGuarded([&] { return DomNamespaceUri(p); });
    }
    STDMETHOD(get_prefix)(BSTR* p) override
    {
        return CallGuarded([&] { return DomPrefix(p); });
    }
    STDMETHOD(get_baseName)(BSTR* p) override
    {
        return CallGuarded([&] { return DomBaseName(p); });
    }
    STDMETHOD(transformNodeToObject)(IXMLDOMNode*, VARIANT) override { return E_NOTIMPL; }

protected:
    ~NodeImpl() = default;
};

// The IXMLDOMCharacterData part, for text, CDATA sections and comments.
template <class Itf>
class CharacterDataImpl : public NodeImpl<Itf> {
public:
    STDMETHOD(get_data)(BSTR* p) override
    {
        // The base class depends on Itf, so without "this->" the compiler would not look for the
        // Dom methods there.
        return CallGuarded([&] { return this->DomData(p); });
    }
    STDMETHOD(put_data)(BSTR v) override
    {
        return CallGuarded([&] { return this->DomPutData(CountedView(v)); });
    }
    STDMETHOD(get_length)(long* p) override
    {
        return CallGuarded([&] { return this->DomLength(p); });
    }
    STDMETHOD(substringData)(long offset, long count, BSTR* p) override
    {
        return CallGuarded([&] { return this->DomSubstringData(offset, count, p); });
    }
    STDMETHOD(appendData)(BSTR v) override
    {
        return CallGuarded([&] {
            long length = 0;
            // The current length is the offset of the end: for "abc" it is 3, and inserting "de"
            // at 3 with count 0 gives "abcde". If the length cannot be read, its error is returned
            // and nothing is edited.
            const HRESULT hr = this->DomLength(&length);
            return FAILED(hr) ? hr : this->DomEditData(length, 0, CountedView(v));
        });
    }
    STDMETHOD(insertData)(long offset, BSTR v) override
    {
        return CallGuarded([&] { return this->DomEditData(offset, 0, CountedView(v)); });
    }
    STDMETHOD(deleteData)(long offset, long count) override
    {
        // Replaces the range with nothing: deleting 2 characters at offset 1 of "abcdef" leaves
        // "adef".
        return CallGuarded([&] { return this->DomEditData(offset, count, L""); });
    }
    STDMETHOD(replaceData)(long offset, long count, BSTR v) override
    {
        return CallGuarded([&] { return this->DomEditData(offset, count, CountedView(v)); });
    }

protected:
    ~CharacterDataImpl() = default;
};

// Creates the DOM object of node (which has none yet); it holds its document alive.
[[nodiscard]] HRESULT CreateNodeObject(XmlDocument* document, xmlNodePtr node, IXMLDOMNode** out);

// The DOM's own object behind an interface pointer; null for objects of other implementations.
NodeObject* NodeObjectOf(IUnknown* object);

}  // namespace wren::xml
