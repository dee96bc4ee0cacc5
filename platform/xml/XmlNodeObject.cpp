/*
 * Implements the COM DOM node interfaces on top of libxml2 nodes. A call enters an ATL class, runs
 * inside CallGuarded and mostly ends in a Dom method of NodeObject that works on m_node; nodes are
 * inserted, replaced and removed through XmlDocument. Bind ties wrapper and node together in both
 * directions, through m_node and the node's _private, until Unbind or the destructor clears the
 * link. The tree holds UTF-8 while the interfaces use wide characters, so offsets and lengths
 * apply to the converted text. ReadXmlAttribute reads an attribute from the tree without making a
 * wrapper for it.
 */
#include "platform/xml/internal/XmlNodeObject.h"

#include "platform/xml/XmlAttributeReader.h"

#include "platform/xml/internal/TypedValue.h"
#include "platform/xml/internal/XmlCollections.h"
#include "platform/xml/internal/XmlDocument.h"
#include "platform/xml/internal/XmlString.h"

#include <algorithm>

namespace wren::xml {

namespace {

// Reports that there is no object to return. S_FALSE is a success code, so a caller that tests
// with SUCCEEDED must still check the pointer for null.
template <class I>
HRESULT NullResult(I** out)
{
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    return S_FALSE;
}

// These types keep their text in the node's own content field instead of in child nodes.
bool IsCharacterData(xmlNodePtr node)
{
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_COMMENT_NODE ||
           node->type == XML_PI_NODE;
}

// The data type of a node's typed value.
XmlDataType TypeOf(xmlNodePtr node)
{
    // The lookup needs the namespace and name of the element as well as the attribute's name, so
    // an attribute outside any element is untyped.
    if (node->type != XML_ATTRIBUTE_NODE || node->parent == nullptr) return XmlDataType::None;
    return LookUpAttributeType(NamespaceUriOf(node->parent), LocalName(node->parent), LocalName(node));
}

// The node that an insertBefore reference VARIANT names: null to append.
HRESULT ReferenceNode(XmlDocument& document, const VARIANT& ref, xmlNodePtr* node)
{
    const VARIANT* v = &ref;
    // Callers may pass a VARIANT that refers to another one; one such level is followed.
    if (v->vt == (VT_BYREF | VT_VARIANT) && v->pvarVal != nullptr) v = v->pvarVal;
    *node = nullptr;
    switch (v->vt) {
    case VT_EMPTY:
    case VT_NULL: return S_OK;
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        IUnknown* object = v->vt == VT_DISPATCH ? static_cast<IUnknown*>(v->pdispVal) : v->punkVal;
        if (object == nullptr) return S_OK;
        *node = document.OwnNode(object);
        // An object that OwnNode cannot match is an error. Passing its null on would append the
        // child at the end instead of placing it where the caller asked.
        return *node ? S_OK : E_INVALIDARG;
    }
    default: return E_INVALIDARG;
    }
}

const wchar_t* NodeTypeString(xmlElementType type)
{
    switch (type) {
    case XML_ELEMENT_NODE: return L"element";
    case XML_ATTRIBUTE_NODE: return L"attribute";
    case XML_TEXT_NODE: return L"text";
    case XML_CDATA_SECTION_NODE: return L"cdatasection";
    case XML_ENTITY_REF_NODE: return L"entityreference";
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL: return L"entity";
    case XML_PI_NODE: return L"processinginstruction";
    case XML_COMMENT_NODE: return L"comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return L"document";
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: return L"documenttype";
    case XML_DOCUMENT_FRAG_NODE: return L"documentfragment";
    case XML_NOTATION_NODE: return L"notation";
    default: return L"";
    }
}

// Wide-character editing of a character data node's content.
HRESULT CheckRange(const std::wstring& text, long offset, long count)
{
    // The offset may equal the length, which is the place after the last character: for "abcd", 4
    // passes and 5 fails. A count that reaches past the end is allowed, because substr and replace
    // cut it off there.
    if (offset < 0 || count < 0 || static_cast<std::size_t>(offset) > text.size()) return E_INVALIDARG;
    return S_OK;
}

// ---- node classes -------------------------------------------------------------------------

class XmlElement : public CComObjectRootEx<CComSingleThreadModel>, public NodeImpl<IXMLDOMElement> {
public:
    // QueryInterface answers just for the interfaces in this map, so the base interfaces are named
    // too. NodeObjectOf relies on the IXmlNodeObject entry: without it, it would return null for
    // this class.
    BEGIN_COM_MAP(XmlElement)
        COM_INTERFACE_ENTRY(IXMLDOMElement)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IXmlNodeObject)
    END_COM_MAP()

    void Initialize(XmlDocument* document, xmlNodePtr node) { Bind(document, node, true); }

    STDMETHOD(get_tagName)(BSTR* name) override
    {
        return CallGuarded([&] { return DomNodeName(name); });
    }
    STDMETHOD(getAttribute)(BSTR name, VARIANT* value) override
    {
        return CallGuarded([&]() -> HRESULT {
            if (value == nullptr) return E_POINTER;
            // The VARIANT starts as VT_EMPTY and gets its type once the string exists, so on
            // failure the caller has nothing to free.
            VariantInit(value);
            xmlAttrPtr attribute = FindAttribute(Node(), ToUtf8(ArgView(name)));
            if (attribute == nullptr) {
                // VT_NULL with S_FALSE marks a missing attribute; one that is present but empty
                // gives a VT_BSTR and S_OK.
                value->vt = VT_NULL;
                return S_FALSE;
            }
            BSTR text = nullptr;
            // The cast works because xmlAttr starts with the same fields as xmlNode, as far as
            // doc. It has no content field: the value is in its child nodes.
            const HRESULT hr = NewBstrFromUtf8(TextOf(reinterpret_cast<xmlNodePtr>(attribute)), &text);
            if (FAILED(hr)) return hr;
            value->vt = VT_BSTR;
            value->bstrVal = text;
            return S_OK;
        });
    }
    STDMETHOD(setAttribute)(BSTR name, VARIANT value) override
    {
        return CallGuarded([&]() -> HRESULT {
            std::string qualifiedName;
            // Name and text are both checked before SetAttribute runs, so a bad argument leaves
            // the element unchanged.
            HRESULT hr = StoredUtf8(name, &qualifiedName);
            if (FAILED(hr)) return hr;
            // xmlValidateQName returns 0 for a well-formed name with or without a prefix; its
            // second argument, 0, disallows blanks around the name.
            if (xmlValidateQName(Chars(qualifiedName), 0) != 0) return E_INVALIDARG;
            std::wstring text;
            hr = FormatTypedValue(XmlDataType::None, value, &text);
            if (FAILED(hr)) return hr;
            hr = CheckText(text);
            if (FAILED(hr)) return hr;
            return Document().SetAttribute(Node(), qualifiedName, ToUtf8(text));
        });
    }
    STDMETHOD(removeAttribute)(BSTR name) override
    {
        return CallGuarded([&]() -> HRESULT {
            xmlAttrPtr attribute = FindAttribute(Node(), ToUtf8(ArgView(name)));
            // Removing an attribute that is not there counts as success, with S_FALSE to tell the
            // difference.
            if (attribute == nullptr) return S_FALSE;
            return Document().RemoveAttributeNode(Node(), attribute);
        });
    }
    STDMETHOD(getAttributeNode)(BSTR name, IXMLDOMAttribute** attributeNode) override
    {
        return CallGuarded([&]() -> HRESULT {
            if (attributeNode == nullptr) return E_POINTER;
            *attributeNode = nullptr;
            xmlAttrPtr attribute = FindAttribute(Node(), ToUtf8(ArgView(name)));
            if (attribute == nullptr) return S_FALSE;
            return Document().WrapAs(reinterpret_cast<xmlNodePtr>(attribute), attributeNode);
        });
    }
    STDMETHOD(setAttributeNode)(IXMLDOMAttribute* newAttribute, IXMLDOMAttribute** replaced) override
    {
        return CallGuarded([&]() -> HRESULT {
            if (replaced != nullptr) *replaced = nullptr;
            xmlNodePtr node = Document().OwnNode(newAttribute);
            if (node == nullptr || node->type != XML_ATTRIBUTE_NODE) return E_INVALIDARG;
            xmlAttrPtr old = nullptr;
            HRESULT hr = Document().SetAttributeNode(Node(), reinterpret_cast<xmlAttrPtr>(node), &old);
            if (FAILED(hr) || old == nullptr) return hr;
            // The old attribute has left the element by now. It is wrapped for the caller before
            // ReleaseDetached gets it, because the wrapper must be built on a node that still
            // exists.
            if (replaced != nullptr) hr = Document().WrapAs(reinterpret_cast<xmlNodePtr>(old), replaced);
            Document().ReleaseDetached(reinterpret_cast<xmlNodePtr>(old));
            return hr;
        });
    }
    STDMETHOD(removeAttributeNode)(IXMLDOMAttribute* attribute, IXMLDOMAttribute** removed) override
    {
        return CallGuarded([&]() -> HRESULT {
            if (removed != nullptr) *removed = nullptr;
            xmlNodePtr node = Document().OwnNode(attribute);
            if (node == nullptr || node->type != XML_ATTRIBUTE_NODE) return E_INVALIDARG;
            const HRESULT hr = Document().RemoveAttributeNode(Node(), reinterpret_cast<xmlAttrPtr>(node));
            if (FAILED(hr) || removed == nullptr) return hr;
            // The caller's own object is handed back with one more reference, so no new wrapper is
            // made.
            return attribute->QueryInterface(removed);
        });
    }
    STDMETHOD(getElementsByTagName)(BSTR tagName, IXMLDOMNodeList** list) override
    {
        return CallGuarded([&] { return Document().ElementsByTagName(this, ArgView(tagName), list); });
    }
    STDMETHOD(normalize)() override
    {
        return CallGuarded([&]() -> HRESULT {
            // The elements are collected first, because merging removes nodes and could upset a
            // walk in progress. Just text nodes are removed, so the collected pointers stay good.
            std::vector<xmlNodePtr> parents;
            WalkTree(Node(), [&](xmlNodePtr n) {
                if (n->type != XML_ELEMENT_NODE) return false;
                parents.push_back(n);
                return true;
            });
            for (xmlNodePtr parent : parents) {
                xmlNodePtr c = parent->children;
                while (c != nullptr && c->next != nullptr) {
                    // After a merge c stays in place, so a run of texts gathers in its first node:
                    // "a", "b", "c" becomes "ab", "c" and then "abc". A CDATA section has another
                    // type and keeps the texts on either side of it apart.
                    if (c->type == XML_TEXT_NODE && c->next->type == XML_TEXT_NODE) {
                        xmlNodePtr next = c->next;
                        xmlNodeAddContent(c, next->content);
                        const HRESULT hr = Document().RemoveNode(parent, next);
                        if (FAILED(hr)) return hr;
                    } else {
                        c = c->next;
                    }
                }
            }
            return S_OK;
        });
    }

protected:
    XmlElement() = default;
    ~XmlElement() override = default;
};

class XmlAttribute : public CComObjectRootEx<CComSingleThreadModel>, public NodeImpl<IXMLDOMAttribute> {
public:
    BEGIN_COM_MAP(XmlAttribute)
        COM_INTERFACE_ENTRY(IXMLDOMAttribute)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IXmlNodeObject)
    END_COM_MAP()

    void Initialize(XmlDocument* document, xmlNodePtr node) { Bind(document, node, true); }

    STDMETHOD(get_name)(BSTR* name) override
    {
        return CallGuarded([&] { return DomNodeName(name); });
    }
    STDMETHOD(get_value)(VARIANT* value) override
    {
        return CallGuarded([&] { return DomNodeValue(value); });
    }
    STDMETHOD(put_value)(VARIANT value) override
    {
        // The value is formatted without a data type here; DomPutNodeTypedValue is the path that
        // looks one up.
        return CallGuarded([&] { return DomPutNodeValue(value); });
    }

protected:
    XmlAttribute() = default;
    ~XmlAttribute() override = default;
};

// Adds splitText for text nodes and CDATA sections. Comments use CharacterDataImpl directly and so
// do not offer it.
template <class Itf>
class TextImpl : public CharacterDataImpl<Itf> {
public:
    STDMETHOD(splitText)(long offset, IXMLDOMText** right) override
    {
        // The explicit this-> is needed because the base class depends on Itf, and the compiler
        // does not look up a plain name there.
        return CallGuarded([&] { return this->DomSplitText(offset, right); });
    }

protected:
    ~TextImpl() = default;
};

class XmlText : public CComObjectRootEx<CComSingleThreadModel>, public TextImpl<IXMLDOMText> {
public:
    BEGIN_COM_MAP(XmlText)
        COM_INTERFACE_ENTRY(IXMLDOMText)
        COM_INTERFACE_ENTRY(IXMLDOMCharacterData)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IXmlNodeObject)
    END_COM_MAP()

    void Initialize(XmlDocument* document, xmlNodePtr node) { Bind(document, node, true); }

protected:
    XmlText() = default;
    ~XmlText() override = default;
};

class XmlCDataSection : public CComObjectRootEx<CComSingleThreadModel>, public TextImpl<IXMLDOMCDATASection> {
public:
    // IXMLDOMText is listed because a CDATA section is also a text in the DOM, and callers may ask
    // for it under that interface.
    BEGIN_COM_MAP(XmlCDataSection)
        COM_INTERFACE_ENTRY(IXMLDOMCDATASection)
        COM_INTERFACE_ENTRY(IXMLDOMText)
        COM_INTERFACE_ENTRY(IXMLDOMCharacterData)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IXmlNodeObject)
    END_COM_MAP()

    void Initialize(XmlDocument* document, xmlNodePtr node) { Bind(document, node, true); }

protected:
    XmlCDataSection() = default;
    ~XmlCDataSection() override = default;
};

class XmlComment : public CComObjectRootEx<CComSingleThreadModel>, public CharacterDataImpl<IXMLDOMComment> {
public:
    BEGIN_COM_MAP(XmlComment)
        COM_INTERFACE_ENTRY(IXMLDOMComment)
        COM_INTERFACE_ENTRY(IXMLDOMCharacterData)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IXmlNodeObject)
    END_COM_MAP()

    void Initialize(XmlDocument* document, xmlNodePtr node) { Bind(document, node, true); }

protected:
    XmlComment() = default;
    ~XmlComment() override = default;
};

class XmlProcessingInstruction : public CComObjectRootEx<CComSingleThreadModel>,
                                 public NodeImpl<IXMLDOMProcessingInstruction> {
public:
    BEGIN_COM_MAP(XmlProcessingInstruction)
        COM_INTERFACE_ENTRY(IXMLDOMProcessingInstruction)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IXmlNodeObject)
    END_COM_MAP()

    void Initialize(XmlDocument* document, xmlNodePtr node) { Bind(document, node, true); }

    STDMETHOD(get_target)(BSTR* name) override
    {
        // The target is held as the node's name, so the general name method serves here.
        return CallGuarded([&] { return DomNodeName(name); });
    }
    STDMETHOD(get_data)(BSTR* value) override
    {
        return CallGuarded([&] { return DomData(value); });
    }
    STDMETHOD(put_data)(BSTR value) override
    {
        return CallGuarded([&] { return DomPutData(value); });
    }

protected:
    XmlProcessingInstruction() = default;
    ~XmlProcessingInstruction() override = default;
};

// Serves the node types without a class of their own, such as entity references, with the general
// node interface alone.
class XmlOtherNode : public CComObjectRootEx<CComSingleThreadModel>, public NodeImpl<IXMLDOMNode> {
public:
    BEGIN_COM_MAP(XmlOtherNode)
        COM_INTERFACE_ENTRY(IXMLDOMNode)
        COM_INTERFACE_ENTRY(IDispatch)
        COM_INTERFACE_ENTRY(IXmlNodeObject)
    END_COM_MAP()

    void Initialize(XmlDocument* document, xmlNodePtr node) { Bind(document, node, true); }

protected:
    XmlOtherNode() = default;
    ~XmlOtherNode() override = default;
};

template <class T>
HRESULT Create(XmlDocument* document, xmlNodePtr node, IXMLDOMNode** out)
{
    // CreateInstance returns an object with a reference count of 0. It is bound to its node before
    // anyone else sees it, and the AddRef at the end gives the caller the first reference.
    CComObject<T>* object = nullptr;
    const HRESULT hr = CComObject<T>::CreateInstance(&object);
    if (FAILED(hr)) return hr;
    object->Initialize(document, node);
    *out = object->NodeInterface();
    (*out)->AddRef();
    return S_OK;
}

}  // namespace

// ---- NodeObject -------------------------------------------------------------------------------

NodeObject::~NodeObject()
{
    // After Unbind there is nothing left to undo. Otherwise _private is cleared first, so that
    // OnWrapperGone sees a node that no longer points to this object.
    if (m_node != nullptr) {
        m_node->_private = nullptr;
        // m_documentRef is a member and is released after this body, so the document is still
        // alive during the call. An object bound without that reference skips the notice.
        if (m_documentRef) m_document->OnWrapperGone(m_node);
    }
}

void NodeObject::Bind(XmlDocument* document, xmlNodePtr node, bool holdDocument)
{
    m_document = document;
    m_node = node;
    // A node has room for one back pointer, so it must not be bound to a second wrapper while the
    // first is in use.
    node->_private = this;
    // The reference keeps the document object alive as long as this wrapper exists. With
    // holdDocument false, the lifetime of the document must be secured in another way.
    if (holdDocument) m_documentRef = document->GetUnknown();
}

void NodeObject::Unbind()
{
    // Clearing both directions keeps the destructor away from the node, which may be gone by then.
    // The Dom methods need a bound node and must not be called after this.
    if (m_node != nullptr) m_node->_private = nullptr;
    m_node = nullptr;
}

HRESULT NodeObject::WrapNode(xmlNodePtr node, IXMLDOMNode** out)
{
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // No node is a normal answer, for instance for the first child of an empty element.
    if (node == nullptr) return S_FALSE;
    return m_document->Wrap(node, out);
}

HRESULT NodeObject::DomNodeName(BSTR* name) { return NewBstrFromUtf8(QualifiedName(m_node), name); }

HRESULT NodeObject::DomNodeValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    VariantInit(value);
    // Elements and other containers have no value of their own in the DOM; their text is available
    // through DomText.
    if (m_node->type != XML_ATTRIBUTE_NODE && !IsCharacterData(m_node)) {
        value->vt = VT_NULL;
        return S_FALSE;
    }
    BSTR text = nullptr;
    const HRESULT hr = NewBstrFromUtf8(TextOf(m_node), &text);
    if (FAILED(hr)) return hr;
    value->vt = VT_BSTR;
    value->bstrVal = text;
    return S_OK;
}

HRESULT NodeObject::DomPutNodeValue(const VARIANT& value)
{
    // This is the same test as in DomNodeValue. Without it an element would get through, since
    // DomPutText accepts elements.
    if (m_node->type != XML_ATTRIBUTE_NODE && !IsCharacterData(m_node)) return E_FAIL;
    std::wstring text;
    const HRESULT hr = FormatTypedValue(XmlDataType::None, value, &text);
    if (FAILED(hr)) return hr;
    return DomPutText(text);
}

HRESULT NodeObject::DomNodeType(DOMNodeType* type)
{
    if (type == nullptr) return E_POINTER;
    switch (m_node->type) {
    case XML_ELEMENT_NODE: *type = NODE_ELEMENT; break;
    case XML_ATTRIBUTE_NODE: *type = NODE_ATTRIBUTE; break;
    case XML_TEXT_NODE: *type = NODE_TEXT; break;
    case XML_CDATA_SECTION_NODE: *type = NODE_CDATA_SECTION; break;
    case XML_ENTITY_REF_NODE: *type = NODE_ENTITY_REFERENCE; break;
    case XML_ENTITY_NODE:
    case XML_ENTITY_DECL: *type = NODE_ENTITY; break;
    case XML_PI_NODE: *type = NODE_PROCESSING_INSTRUCTION; break;
    case XML_COMMENT_NODE: *type = NODE_COMMENT; break;
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: *type = NODE_DOCUMENT; break;
    case XML_DOCUMENT_TYPE_NODE:
    case XML_DTD_NODE: *type = NODE_DOCUMENT_TYPE; break;
    case XML_DOCUMENT_FRAG_NODE: *type = NODE_DOCUMENT_FRAGMENT; break;
    case XML_NOTATION_NODE: *type = NODE_NOTATION; break;
    default: *type = NODE_INVALID; break;
    }
    return S_OK;
}

HRESULT NodeObject::DomParentNode(IXMLDOMNode** parent)
{
    // libxml2 links an attribute to its element through parent, but in the DOM an attribute is not
    // a child of its element, so the link is hidden.
    if (m_node->type == XML_ATTRIBUTE_NODE || m_node->type == XML_DOCUMENT_NODE) return NullResult(parent);
    return WrapNode(m_node->parent, parent);
}

HRESULT NodeObject::DomChildNodes(IXMLDOMNodeList** list) { return CreateChildList(this, list); }

HRESULT NodeObject::DomFirstChild(IXMLDOMNode** child) { return WrapNode(m_node->children, child); }

HRESULT NodeObject::DomLastChild(IXMLDOMNode** child) { return WrapNode(m_node->last, child); }

HRESULT NodeObject::DomPreviousSibling(IXMLDOMNode** sibling)
{
    // libxml2 also chains the attributes of an element through prev and next, which the DOM does
    // not regard as siblings.
    if (m_node->type == XML_ATTRIBUTE_NODE || m_node->type == XML_DOCUMENT_NODE) return NullResult(sibling);
    return WrapNode(m_node->prev, sibling);
}

HRESULT NodeObject::DomNextSibling(IXMLDOMNode** sibling)
{
    if (m_node->type == XML_ATTRIBUTE_NODE || m_node->type == XML_DOCUMENT_NODE) return NullResult(sibling);
    return WrapNode(m_node->next, sibling);
}

HRESULT NodeObject::DomAttributes(IXMLDOMNamedNodeMap** map)
{
    if (m_node->type != XML_ELEMENT_NODE) return NullResult(map);
    return CreateAttributeMap(this, map);
}

HRESULT NodeObject::DomInsertBefore(IXMLDOMNode* newChild, const VARIANT& refChild, IXMLDOMNode** out)
{
    if (out != nullptr) *out = nullptr;
    xmlNodePtr child = m_document->OwnNode(newChild);
    if (child == nullptr) return E_INVALIDARG;
    xmlNodePtr before = nullptr;
    // Child and reference are both resolved before InsertNode, so a bad argument leaves the tree
    // untouched.
    HRESULT hr = ReferenceNode(*m_document, refChild, &before);
    if (FAILED(hr)) return hr;
    hr = m_document->InsertNode(m_node, child, before);
    if (FAILED(hr) || out == nullptr) return hr;
    return WrapNode(child, out);
}

HRESULT NodeObject::DomReplaceChild(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** out)
{
    if (out != nullptr) *out = nullptr;
    xmlNodePtr fresh = m_document->OwnNode(newChild);
    xmlNodePtr old = m_document->OwnNode(oldChild);
    if (fresh == nullptr || old == nullptr) return E_INVALIDARG;
    const HRESULT hr = m_document->ReplaceNode(m_node, fresh, old);
    if (FAILED(hr) || out == nullptr) return hr;
    // The DOM returns the node that was replaced, not the new one.
    return WrapNode(old, out);
}

HRESULT NodeObject::DomRemoveChild(IXMLDOMNode* child, IXMLDOMNode** out)
{
    if (out != nullptr) *out = nullptr;
    xmlNodePtr node = m_document->OwnNode(child);
    if (node == nullptr) return E_INVALIDARG;
    const HRESULT hr = m_document->RemoveNode(m_node, node);
    if (FAILED(hr) || out == nullptr) return hr;
    return WrapNode(node, out);
}

HRESULT NodeObject::DomAppendChild(IXMLDOMNode* newChild, IXMLDOMNode** out)
{
    VARIANT none;
    VariantInit(&none);
    // ReferenceNode turns the empty VARIANT into a null reference, which means the end of the
    // child list.
    return DomInsertBefore(newChild, none, out);
}

HRESULT NodeObject::DomHasChildNodes(VARIANT_BOOL* has)
{
    if (has == nullptr) return E_POINTER;
    *has = m_node->children != nullptr && !IsCharacterData(m_node) ? VARIANT_TRUE : VARIANT_FALSE;
    // The result code repeats the flag: S_OK for true, S_FALSE for false.
    return *has ? S_OK : S_FALSE;
}

HRESULT NodeObject::DomOwnerDocument(IXMLDOMDocument** document)
{
    if (document == nullptr) return E_POINTER;
    *document = nullptr;
    if (m_node->type == XML_DOCUMENT_NODE) return S_FALSE;
    return m_document->_InternalQueryInterface(IID_IXMLDOMDocument, reinterpret_cast<void**>(document));
}

HRESULT NodeObject::DomCloneNode(VARIANT_BOOL deep, IXMLDOMNode** clone)
{
    if (clone == nullptr) return E_POINTER;
    *clone = nullptr;
    if (m_node->type == XML_DOCUMENT_NODE) return m_document->CloneDocument(deep != VARIANT_FALSE, clone);
    xmlNodePtr copy = CopySubtree(m_document->Tree(), m_node, deep != VARIANT_FALSE, m_document->Pool());
    if (copy == nullptr) return E_FAIL;
    // The copy has no parent, so it is entered with the document before it is wrapped. If wrapping
    // fails, the document still knows the node.
    m_document->AddDetached(copy);
    return WrapNode(copy, clone);
}

HRESULT NodeObject::DomNodeTypeString(BSTR* text) { return NewBstr(NodeTypeString(m_node->type), text); }

HRESULT NodeObject::DomText(BSTR* text) { return NewBstrFromUtf8(TextOf(m_node), text); }

HRESULT NodeObject::DomPutText(std::wstring_view text)
{
    // In XML, comments, CDATA sections and processing instructions are each ended by a different
    // sequence, so CheckText is told which kind of text it gets.
    TextKind kind = TextKind::Text;
    switch (m_node->type) {
    case XML_COMMENT_NODE: kind = TextKind::Comment; break;
    case XML_CDATA_SECTION_NODE: kind = TextKind::CData; break;
    case XML_PI_NODE: kind = TextKind::ProcessingInstruction; break;
    default: break;
    }
    const HRESULT hr = CheckText(text, kind);
    if (FAILED(hr)) return hr;
    const std::string value = ToUtf8(text);
    switch (m_node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: m_document->SetTextContent(m_node, value); return S_OK;
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    // For these types the bytes are stored as they are. For an element or attribute,
    // xmlNodeSetContentLen would read the value as XML with entity references, which is why those
    // go to SetTextContent.
    case XML_PI_NODE: xmlNodeSetContentLen(m_node, Chars(value), static_cast<int>(value.size())); return S_OK;
    default: return E_FAIL;
    }
}

HRESULT NodeObject::DomNodeTypedValue(VARIANT* value)
{
    if (value == nullptr) return E_POINTER;
    return ParseTypedText(TypeOf(m_node), FromUtf8(TextOf(m_node)), value);
}

HRESULT NodeObject::DomPutNodeTypedValue(const VARIANT& value)
{
    std::wstring text;
    // The text is written for the same type that DomNodeTypedValue reads with; DomPutText then
    // checks and stores it.
    const HRESULT hr = FormatTypedValue(TypeOf(m_node), value, &text);
    if (FAILED(hr)) return hr;
    return DomPutText(text);
}

HRESULT NodeObject::DomDataType(VARIANT* name)
{
    if (name == nullptr) return E_POINTER;
    VariantInit(name);
    const wchar_t* typeName = DataTypeName(TypeOf(m_node));
    // A node without a named type gives VT_NULL and S_FALSE, so having no type is not a failure.
    if (typeName == nullptr) {
        name->vt = VT_NULL;
        return S_FALSE;
    }
    name->bstrVal = SysAllocString(typeName);
    if (name->bstrVal == nullptr) return E_OUTOFMEMORY;
    name->vt = VT_BSTR;
    return S_OK;
}

HRESULT NodeObject::DomXml(BSTR* xml) { return NewBstrFromUtf8(SerializeNode(m_document->Tree(), m_node), xml); }

HRESULT NodeObject::DomSelectNodes(const OLECHAR* query, IXMLDOMNodeList** list)
{
    if (list == nullptr) return E_POINTER;
    *list = nullptr;
    std::vector<xmlNodePtr> nodes;
    const HRESULT hr =
        SelectNodes(m_document->Tree(), m_node, ArgView(query), m_document->SelectionNamespaces(), false, &nodes);
    if (FAILED(hr)) return hr;
    // The vector moves into the list, which therefore holds the matches found at this moment.
    return CreateSnapshotList(m_document, std::move(nodes), list);
}

HRESULT NodeObject::DomSelectSingleNode(const OLECHAR* query, IXMLDOMNode** node)
{
    if (node == nullptr) return E_POINTER;
    *node = nullptr;
    std::vector<xmlNodePtr> nodes;
    const HRESULT hr =
        SelectNodes(m_document->Tree(), m_node, ArgView(query), m_document->SelectionNamespaces(), true, &nodes);
    if (FAILED(hr)) return hr;
    // Just the first match is wrapped; finding none is S_FALSE with a null node.
    return nodes.empty() ? S_FALSE : WrapNode(nodes.front(), node);
}

HRESULT NodeObject::DomNamespaceUri(BSTR* uri) { return NewBstrFromUtf8(NamespaceUriOf(m_node), uri); }

HRESULT NodeObject::DomPrefix(BSTR* prefix) { return NewBstrFromUtf8(PrefixOf(m_node), prefix); }

HRESULT NodeObject::DomBaseName(BSTR* name) { return NewBstrFromUtf8(LocalName(m_node), name); }

HRESULT NodeObject::DomData(BSTR* data) { return NewBstrFromUtf8(TextOf(m_node), data); }

HRESULT NodeObject::DomPutData(std::wstring_view data) { return DomPutText(data); }

HRESULT NodeObject::DomLength(long* length)
{
    // The length counts wide characters, not stored bytes: "é" takes two bytes in UTF-8 but counts
    // as 1. Offsets in the methods below use the same unit.
    if (length == nullptr) return E_POINTER;
    *length = static_cast<long>(FromUtf8(TextOf(m_node)).size());
    return S_OK;
}

HRESULT NodeObject::DomSubstringData(long offset, long count, BSTR* data)
{
    if (data == nullptr) return E_POINTER;
    *data = nullptr;
    const std::wstring text = FromUtf8(TextOf(m_node));
    const HRESULT hr = CheckRange(text, offset, count);
    if (FAILED(hr)) return hr;
    // substr shortens a count that is too large: in "abcdef", offset 4 with count 10 gives "ef".
    // An offset at the very end gives an empty string.
    return NewBstr(std::wstring_view(text).substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(count)),
                   data);
}

HRESULT NodeObject::DomEditData(long offset, long count, std::wstring_view insert)
{
    std::wstring text = FromUtf8(TextOf(m_node));
    const HRESULT hr = CheckRange(text, offset, count);
    if (FAILED(hr)) return hr;
    // One call covers three edits: count 0 inserts, an empty `insert` deletes, and otherwise text
    // is replaced. "abcdef" with offset 2, count 3 and "X" becomes "abXf".
    text.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(count), insert);
    // The whole new text is checked, not just the inserted part, because a forbidden sequence can
    // arise where old and new text meet. If the check fails, the node keeps its old content.
    return DomPutText(text);
}

HRESULT NodeObject::DomSplitText(long offset, IXMLDOMText** right)
{
    if (right != nullptr) *right = nullptr;
    const std::wstring text = FromUtf8(TextOf(m_node));
    // Offset 0 and the offset at the end are both allowed; one of the halves is then empty.
    HRESULT hr = CheckRange(text, offset, 0);
    if (FAILED(hr)) return hr;
    const std::string tail = ToUtf8(std::wstring_view(text).substr(static_cast<std::size_t>(offset)));
    // The right half gets the same type as this node, so a CDATA section splits into two CDATA
    // sections.
    xmlNodePtr fresh = m_node->type == XML_CDATA_SECTION_NODE
                           ? xmlNewCDataBlock(m_document->Tree(), Chars(tail), static_cast<int>(tail.size()))
                           : xmlNewDocTextLen(m_document->Tree(), Chars(tail), static_cast<int>(tail.size()));
    if (fresh == nullptr) return E_OUTOFMEMORY;
    // From here on the document knows the new node, so an early return does not lose it.
    m_document->AddDetached(fresh);
    // Both halves are cut from the copy in `text`, so the order of changes to the node does not
    // matter to them: "hello" at offset 2 leaves "he" here and puts "llo" in the new node.
    const std::string head = ToUtf8(std::wstring_view(text).substr(0, static_cast<std::size_t>(offset)));
    xmlNodeSetContentLen(m_node, Chars(head), static_cast<int>(head.size()));
    if (m_node->parent != nullptr) {
        // Placing the tail before the next sibling puts it right after this node; when there is
        // none, the null reference appends it.
        hr = m_document->InsertNode(m_node->parent, fresh, m_node->next);
        if (FAILED(hr)) return hr;
    }
    if (right == nullptr) {
        // Without a parent the tail is in no tree, and the caller did not ask for it, so it is
        // given up at once.
        if (m_node->parent == nullptr) m_document->ReleaseDetached(fresh);
        return S_OK;
    }
    return m_document->WrapAs(fresh, right);
}

// ---- creation -----------------------------------------------------------------------------------

HRESULT CreateNodeObject(XmlDocument* document, xmlNodePtr node, IXMLDOMNode** out)
{
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // The node must not be null. Its type picks the wrapper class, and so decides which interfaces
    // a caller can query for.
    switch (node->type) {
    case XML_ELEMENT_NODE: return Create<XmlElement>(document, node, out);
    case XML_ATTRIBUTE_NODE: return Create<XmlAttribute>(document, node, out);
    case XML_TEXT_NODE: return Create<XmlText>(document, node, out);
    case XML_CDATA_SECTION_NODE: return Create<XmlCDataSection>(document, node, out);
    case XML_COMMENT_NODE: return Create<XmlComment>(document, node, out);
    case XML_PI_NODE: return Create<XmlProcessingInstruction>(document, node, out);
    default: return Create<XmlOtherNode>(document, node, out);
    }
}

NodeObject* NodeObjectOf(IUnknown* object)
{
    if (object == nullptr) return nullptr;
    IXmlNodeObject* own = nullptr;
    // The private interface tells this library's nodes from those of another DOM implementation,
    // which do not answer to it and give null here.
    if (FAILED(object->QueryInterface(IID_IXmlNodeObject, reinterpret_cast<void**>(&own))) || own == nullptr) {
        return nullptr;
    }
    NodeObject* result = own->GetNodeObject();
    // The reference is returned straight away, so the result is borrowed: it is valid only while
    // the caller keeps `object` alive.
    own->Release();
    return result;
}

}  // namespace wren::xml

wren::xml::NodeObject* PlatformXmlNode(IXMLDOMNode* node) { return wren::xml::NodeObjectOf(node); }

HRESULT ReadXmlAttribute(IXMLDOMNode* node, std::wstring_view name, std::wstring* value)
{
    if (node == nullptr || value == nullptr) return E_POINTER;
    value->clear();
    const wren::xml::NodeObject* own = wren::xml::NodeObjectOf(node);
    // A node from another implementation is reported as E_NOINTERFACE, so the caller can tell it
    // from a missing attribute and fall back to the COM methods.
    if (own == nullptr) return E_NOINTERFACE;
    return ReadXmlAttribute(*own, name, value);
}

HRESULT ReadXmlAttribute(const wren::xml::NodeObject& own, std::wstring_view name, std::wstring* value)
{
    if (value == nullptr) return E_POINTER;
    // The value is emptied before the name is read, so `name` must not be a view into *value.
    value->clear();
    return wren::CallGuarded([&]() -> HRESULT {
        // Names are ASCII as a rule: converted on the stack.
        char buffer[64];
        // Declared outside the branch because utf8Name may point into it until FindAttribute has
        // returned.
        std::string converted;
        std::string_view utf8Name;
        // No terminator is stored, so a name of exactly 64 characters still fits the buffer.
        if (name.size() <= sizeof buffer &&
            std::all_of(name.begin(), name.end(), [](wchar_t c) { return c > 0 && c < 0x80; })) {
            std::transform(name.begin(), name.end(), buffer, [](wchar_t c) { return static_cast<char>(c); });
            utf8Name = std::string_view(buffer, name.size());
        } else {
            converted = wren::xml::ToUtf8(name);
            utf8Name = converted;
        }
        const xmlAttrPtr attribute = wren::xml::FindAttribute(own.Node(), utf8Name);
        // S_FALSE with an empty value means that the attribute is missing; S_OK with an empty
        // value means that it is there and empty.
        if (attribute == nullptr) return S_FALSE;
        const xmlNodePtr text = attribute->children;
        // An empty value can have no child at all, and one with entity references can have several
        // children; such cases go to TextOf below.
        if (text != nullptr && text->next == nullptr && text->type == XML_TEXT_NODE && text->content != nullptr) {
            // The usual case, one text: widened in one pass into the value, ASCII as it is.
            const std::string_view bytes(reinterpret_cast<const char*>(text->content));
            // In ASCII one byte becomes one wide character, so the final size is known beforehand.
            value->resize(bytes.size());
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const auto c = static_cast<unsigned char>(bytes[i]);
                // A byte from 0x80 up belongs to a longer UTF-8 sequence, so the whole value is
                // converted anew: "aé" first stores "a", then meets C3 and replaces everything
                // written so far.
                if (c >= 0x80) {
                    *value = wren::xml::FromUtf8(bytes);
                    return S_OK;
                }
                (*value)[i] = static_cast<wchar_t>(c);
            }
            return S_OK;
        }
        *value = wren::xml::FromUtf8(wren::xml::TextOf(reinterpret_cast<xmlNodePtr>(attribute)));
        return S_OK;
    });
}
