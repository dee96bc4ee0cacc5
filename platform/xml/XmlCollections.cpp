/*
 * Builds the objects through which callers see several nodes at once, and the object that reports
 * a parse or validation error. The Create functions go through CreateInitialized, which makes a
 * COM object, hands it its data and answers the interface. The child, element and attribute
 * collections are live: they hold a reference to their node and read the tree on demand, the first
 * two reusing earlier results while the document's version is unchanged. The snapshot keeps node
 * pointers instead and pins the document. Nodes become interfaces through the document's Wrap when
 * an item is asked for.
 */
#include "platform/xml/internal/XmlCollections.h"

#include "platform/xml/internal/XmlDocument.h"
#include "platform/xml/internal/XmlString.h"

namespace wren::xml {

namespace {

// The answer for an index or name without a node: S_FALSE with *item null. S_FALSE counts as
// success, so callers must test for S_OK or a non-null item.
HRESULT NoItem(IXMLDOMNode** item)
{
    if (item == nullptr) return E_POINTER;
    *item = nullptr;
    return S_FALSE;
}

// What every list of nodes (Itf: IXMLDOMNodeList or IXMLDOMNamedNodeMap) shares: walking it with
// nextNode over get_item.
template <class Itf>
class NodeListBase : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<Itf> {
public:
    STDMETHOD(nextNode)(IXMLDOMNode** item) override
    {
        // The position moves on only after S_OK. With two items the calls answer items 0 and 1,
        // then S_FALSE with m_next left at 2, so a node appended later to a live list is found by
        // the next call.
        const HRESULT hr = this->get_item(m_next, item);
        if (hr == S_OK) ++m_next;
        return hr;
    }
    STDMETHOD(reset)() override
    {
        m_next = 0;
        return S_OK;
    }
    STDMETHOD(get__newEnum)(IUnknown** enumerator) override
    {
        if (enumerator != nullptr) *enumerator = nullptr;
        return E_NOTIMPL;
    }

private:
    // Index that the next nextNode call asks for; direct get_item calls leave it alone.
    long m_next = 0;
};

// The live children of a node. Walking by index remembers where it was, so that going
// through the list in order costs one step per item. One thread at a time (the document's).
class XmlChildList : public NodeListBase<IXMLDOMNodeList> {
public:
    BEGIN_COM_MAP(XmlChildList)
        COM_INTERFACE_ENTRY(IXMLDOMNodeList)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void Initialize(NodeObject* owner)
    {
        m_owner = owner;
        // The reference keeps the owner's wrapper alive, and with it the raw m_owner pointer that
        // the methods use.
        m_ownerRef = owner->NodeInterface();
    }

    STDMETHOD(get_item)(long index, IXMLDOMNode** item) override
    {
        return CallGuarded([&]() -> HRESULT {
            if (item == nullptr) return E_POINTER;
            *item = nullptr;
            xmlNodePtr node = At(index);
            return node == nullptr ? S_FALSE : m_owner->Document().Wrap(node, item);
        });
    }
    STDMETHOD(get_length)(long* length) override
    {
        if (length == nullptr) return E_POINTER;
        long count = 0;
        // Counted anew at each call. The cache serves At alone, so a loop that asks for the length
        // in every turn walks all the children every time.
        for (xmlNodePtr c = FirstChild(); c != nullptr; c = c->next) ++count;
        *length = count;
        return S_OK;
    }

protected:
    XmlChildList() = default;
    ~XmlChildList() = default;

private:
    xmlNodePtr FirstChild() const
    {
        xmlNodePtr node = m_owner->Node();
        // Only these types have their children listed; a text or comment gives an empty list. In
        // libxml2 the children field of an entity reference points at the entity's declaration, so
        // it must not be followed as content.
        const bool hasChildren =
            node->type == XML_ELEMENT_NODE || node->type == XML_DOCUMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
        return hasChildren ? node->children : nullptr;
    }
    // Finds the child at index along the sibling links, starting from the cached child when the
    // tree is unchanged and index is not before it. After index 5, index 6 takes one step, while
    // index 4 starts again at the first child. Null for a negative index or one past the end.
    xmlNodePtr At(long index)
    {
        if (index < 0) return nullptr;
        const std::uint64_t version = m_owner->Document().Version();
        long position = 0;
        xmlNodePtr node = FirstChild();
        // The version is compared before the cached node is used: after a change that node may
        // have been moved or freed, so its links must not be followed.
        if (version == m_cachedVersion && m_cachedNode != nullptr && index >= m_cachedIndex) {
            position = m_cachedIndex;
            node = m_cachedNode;
        }
        while (node != nullptr && position < index) {
            node = node->next;
            ++position;
        }
        // A search past the end leaves the cache as it was, so the last child found still serves.
        if (node != nullptr) {
            m_cachedVersion = version;
            m_cachedIndex = index;
            m_cachedNode = node;
        }
        return node;
    }

    NodeObject* m_owner = nullptr;
    CComPtr<IXMLDOMNode> m_ownerRef;
    std::uint64_t m_cachedVersion = 0;
    long m_cachedIndex = 0;
    xmlNodePtr m_cachedNode = nullptr;
};

// The live list of the elements below a node that have a qualified name ("*": every element),
// in document order. The search runs again when the document has changed since the last one.
// One thread at a time (the document's).
class XmlElementList : public NodeListBase<IXMLDOMNodeList> {
public:
    BEGIN_COM_MAP(XmlElementList)
        COM_INTERFACE_ENTRY(IXMLDOMNodeList)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void Initialize(NodeObject* owner, std::string name)
    {
        m_owner = owner;
        m_ownerRef = owner->NodeInterface();
        m_name = std::move(name);
    }

    STDMETHOD(get_item)(long index, IXMLDOMNode** item) override
    {
        return CallGuarded([&]() -> HRESULT {
            const std::vector<xmlNodePtr>& nodes = Nodes();
            if (index < 0 || static_cast<std::size_t>(index) >= nodes.size()) return NoItem(item);
            return m_owner->Document().Wrap(nodes[static_cast<std::size_t>(index)], item);
        });
    }
    STDMETHOD(get_length)(long* length) override
    {
        return CallGuarded([&]() -> HRESULT {
            if (length == nullptr) return E_POINTER;
            *length = static_cast<long>(Nodes().size());
            return S_OK;
        });
    }

protected:
    XmlElementList() = default;
    ~XmlElementList() = default;

private:
    // Answers the matching elements, from m_nodes while the version still equals that of the last
    // search. The next call after a change refills the same vector, so the reference must not be
    // kept across tree changes.
    const std::vector<xmlNodePtr>& Nodes()
    {
        const std::uint64_t version = m_owner->Document().Version();
        if (m_searched && version == m_version) return m_nodes;
        xmlNodePtr root = m_owner->Node();
        const bool all = m_name == "*";
        m_nodes.clear();
        // Cleared before the walk, so that an exception from push_back cannot leave a half-filled
        // list marked as current.
        m_searched = false;
        // The callback answers true for elements and the document, the types that can have
        // elements below them, and false for the rest. The root itself is not listed, even when
        // its name matches.
        WalkTree(root, [&](xmlNodePtr n) {
            if (n->type == XML_ELEMENT_NODE) {
                if (n != root && (all || HasQualifiedName(n, m_name))) m_nodes.push_back(n);
                return true;
            }
            return n->type == XML_DOCUMENT_NODE;
        });
        m_searched = true;
        m_version = version;
        return m_nodes;
    }

    NodeObject* m_owner = nullptr;
    CComPtr<IXMLDOMNode> m_ownerRef;
    std::string m_name;
    bool m_searched = false;
    std::uint64_t m_version = 0;
    std::vector<xmlNodePtr> m_nodes;
};

// Nodes as a selection or search found them. The document keeps them while the list lives.
// One thread at a time (the document's).
class XmlSnapshotList : public NodeListBase<IXMLDOMNodeList> {
public:
    BEGIN_COM_MAP(XmlSnapshotList)
        COM_INTERFACE_ENTRY(IXMLDOMNodeList)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void Initialize(XmlDocument* document, std::vector<xmlNodePtr> nodes)
    {
        m_document = document;
        m_documentRef = document->GetUnknown();
        m_nodes = std::move(nodes);
        // The pin holds off the freeing of detached subtrees, so the raw pointers in m_nodes stay
        // valid when their nodes are removed from the tree. The destructor gives it back.
        document->Pin();
    }

    STDMETHOD(get_item)(long index, IXMLDOMNode** item) override
    {
        return CallGuarded([&]() -> HRESULT {
            if (index < 0 || static_cast<std::size_t>(index) >= m_nodes.size()) return NoItem(item);
            return m_document->Wrap(m_nodes[static_cast<std::size_t>(index)], item);
        });
    }
    STDMETHOD(get_length)(long* length) override
    {
        if (length == nullptr) return E_POINTER;
        *length = static_cast<long>(m_nodes.size());
        return S_OK;
    }

protected:
    XmlSnapshotList() = default;
    ~XmlSnapshotList()
    {
        // m_document is null when Initialize never ran, and then there is no pin to give back.
        // This body runs before m_documentRef is released, so the document still exists.
        if (m_document != nullptr) m_document->Unpin();
    }

private:
    XmlDocument* m_document = nullptr;
    CComPtr<IUnknown> m_documentRef;
    std::vector<xmlNodePtr> m_nodes;
};

// The live attributes of an element. One thread at a time (the document's).
class XmlAttributeMap : public NodeListBase<IXMLDOMNamedNodeMap> {
public:
    BEGIN_COM_MAP(XmlAttributeMap)
        COM_INTERFACE_ENTRY(IXMLDOMNamedNodeMap)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void Initialize(NodeObject* element)
    {
        m_element = element;
        m_elementRef = element->NodeInterface();
    }

    STDMETHOD(getNamedItem)(BSTR name, IXMLDOMNode** item) override
    {
        return CallGuarded([&]() -> HRESULT {
            xmlAttrPtr attribute = FindAttribute(m_element->Node(), ToUtf8(ArgView(name)));
            return attribute == nullptr ? NoItem(item) : Wrap(attribute, item);
        });
    }
    STDMETHOD(setNamedItem)(IXMLDOMNode* newItem, IXMLDOMNode** item) override
    {
        return CallGuarded([&]() -> HRESULT {
            if (item != nullptr) *item = nullptr;
            XmlDocument& document = m_element->Document();
            // The attribute is linked in as it is, not copied, so it must be an attribute node of
            // this same document.
            xmlNodePtr node = document.OwnNode(newItem);
            if (node == nullptr || node->type != XML_ATTRIBUTE_NODE) return E_INVALIDARG;
            xmlAttrPtr replaced = nullptr;
            const HRESULT hr =
                document.SetAttributeNode(m_element->Node(), reinterpret_cast<xmlAttrPtr>(node), &replaced);
            if (FAILED(hr)) return hr;
            // The displaced attribute now belongs to no element. ReleaseDetached frees it or, when
            // it is still wrapped or the document is pinned, keeps it with the document.
            if (replaced != nullptr) document.ReleaseDetached(reinterpret_cast<xmlNodePtr>(replaced));
            // The item answered is the attribute just set, not the displaced one, with a reference
            // for the caller.
            if (item == nullptr) return S_OK;
            *item = newItem;
            newItem->AddRef();
            return S_OK;
        });
    }
    STDMETHOD(removeNamedItem)(BSTR name, IXMLDOMNode** item) override
    {
        return CallGuarded(
            [&]() -> HRESULT { return Remove(FindAttribute(m_element->Node(), ToUtf8(ArgView(name))), item); });
    }
    STDMETHOD(get_item)(long index, IXMLDOMNode** item) override
    {
        return CallGuarded([&]() -> HRESULT {
            xmlAttrPtr attribute = m_element->Node()->properties;
            // Attributes form a linked list, so index n costs n steps. A negative index skips the
            // loop and is turned away below.
            for (long i = 0; attribute != nullptr && i < index; ++i) attribute = attribute->next;
            return index < 0 || attribute == nullptr ? NoItem(item) : Wrap(attribute, item);
        });
    }
    STDMETHOD(get_length)(long* length) override
    {
        if (length == nullptr) return E_POINTER;
        long count = 0;
        for (xmlAttrPtr a = m_element->Node()->properties; a != nullptr; a = a->next) ++count;
        *length = count;
        return S_OK;
    }
    STDMETHOD(getQualifiedItem)(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** item) override
    {
        return CallGuarded([&]() -> HRESULT {
            xmlAttrPtr attribute = FindQualified(baseName, namespaceURI);
            return attribute == nullptr ? NoItem(item) : Wrap(attribute, item);
        });
    }
    STDMETHOD(removeQualifiedItem)(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** item) override
    {
        return CallGuarded([&] { return Remove(FindQualified(baseName, namespaceURI), item); });
    }

protected:
    XmlAttributeMap() = default;
    ~XmlAttributeMap() = default;

private:
    HRESULT Wrap(xmlAttrPtr attribute, IXMLDOMNode** item)
    {
        if (item == nullptr) return E_POINTER;
        return m_element->Document().Wrap(reinterpret_cast<xmlNodePtr>(attribute), item);
    }
    // Matches local name and namespace URI; the prefix plays no part, so a:id and b:id are the
    // same attribute when both prefixes stand for one URI.
    xmlAttrPtr FindQualified(BSTR baseName, BSTR namespaceURI) const
    {
        const std::string local = ToUtf8(ArgView(baseName));
        const std::string uri = ToUtf8(ArgView(namespaceURI));
        for (xmlAttrPtr a = m_element->Node()->properties; a != nullptr; a = a->next) {
            auto* node = reinterpret_cast<xmlNodePtr>(a);
            if (LocalName(node) == local && NamespaceUriOf(node) == uri) return a;
        }
        return nullptr;
    }
    HRESULT Remove(xmlAttrPtr attribute, IXMLDOMNode** item)
    {
        if (item != nullptr) *item = nullptr;
        if (attribute == nullptr) return S_FALSE;
        CComPtr<IXMLDOMNode> removed;
        // The wrapper is made before the removal: it marks the node as in use, so that
        // ReleaseDetached keeps it for the caller. When no item is wanted and nothing else holds
        // the attribute, it is freed.
        if (item != nullptr) {
            const HRESULT hr = Wrap(attribute, &removed);
            if (FAILED(hr)) return hr;
        }
        const HRESULT hr = m_element->Document().RemoveAttributeNode(m_element->Node(), attribute);
        if (FAILED(hr)) return hr;
        if (item != nullptr) *item = removed.Detach();
        return S_OK;
    }

    NodeObject* m_element = nullptr;
    CComPtr<IXMLDOMNode> m_elementRef;
};

// A parse or validation error; immutable, any thread.
class XmlParseError : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IXMLDOMParseError> {
public:
    BEGIN_COM_MAP(XmlParseError)
        COM_INTERFACE_ENTRY(IXMLDOMParseError)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void Initialize(ParseErrorInfo info) { m_info = std::move(info); }

    STDMETHOD(get_errorCode)(long* code) override { return Number(m_info.code, code); }
    STDMETHOD(get_url)(BSTR* url) override { return Text(m_info.url, url); }
    STDMETHOD(get_reason)(BSTR* reason) override { return Text(m_info.reason, reason); }
    STDMETHOD(get_srcText)(BSTR* source) override { return Text(m_info.sourceText, source); }
    STDMETHOD(get_line)(long* line) override { return Number(m_info.line, line); }
    STDMETHOD(get_linepos)(long* position) override { return Number(m_info.linePosition, position); }
    STDMETHOD(get_filepos)(long* position) override { return Number(m_info.filePosition, position); }

protected:
    XmlParseError() = default;
    ~XmlParseError() = default;

private:
    static HRESULT Number(long value, long* out)
    {
        if (out == nullptr) return E_POINTER;
        *out = value;
        return S_OK;
    }
    static HRESULT Text(const std::wstring& value, BSTR* out)
    {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        // An empty text is answered as S_FALSE with a null string, not as an empty BSTR.
        return value.empty() ? S_FALSE : NewBstr(value, out);
    }

    ParseErrorInfo m_info;
};

// Creates a T, passes args to its Initialize and answers riid. The object starts without
// references; the temporary one taken here is given back on each way out, so the object is gone
// after a throwing Initialize or a failed QueryInterface.
template <class T, class... Args>
HRESULT CreateInitialized(REFIID riid, void** out, Args&&... args)
{
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    CComObject<T>* object = nullptr;
    HRESULT hr = CComObject<T>::CreateInstance(&object);
    if (FAILED(hr)) return hr;
    object->AddRef();
    try {
        object->Initialize(std::forward<Args>(args)...);
    } catch (...) {
        object->Release();
        throw;
    }
    hr = object->QueryInterface(riid, out);
    object->Release();
    return hr;
}

}  // namespace

HRESULT CreateChildList(NodeObject* owner, IXMLDOMNodeList** list)
{
    return CreateInitialized<XmlChildList>(IID_IXMLDOMNodeList, reinterpret_cast<void**>(list), owner);
}

HRESULT CreateElementList(NodeObject* owner, std::string name, IXMLDOMNodeList** list)
{
    return CreateInitialized<XmlElementList>(IID_IXMLDOMNodeList, reinterpret_cast<void**>(list), owner,
                                             std::move(name));
}

HRESULT CreateSnapshotList(XmlDocument* document, std::vector<xmlNodePtr> nodes, IXMLDOMNodeList** list)
{
    return CreateInitialized<XmlSnapshotList>(IID_IXMLDOMNodeList, reinterpret_cast<void**>(list), document,
                                              std::move(nodes));
}

HRESULT CreateAttributeMap(NodeObject* element, IXMLDOMNamedNodeMap** map)
{
    return CreateInitialized<XmlAttributeMap>(IID_IXMLDOMNamedNodeMap, reinterpret_cast<void**>(map), element);
}

HRESULT CreateParseError(ParseErrorInfo info, IXMLDOMParseError** error)
{
    return CreateInitialized<XmlParseError>(IID_IXMLDOMParseError, reinterpret_cast<void**>(error), std::move(info));
}

}  // namespace wren::xml
