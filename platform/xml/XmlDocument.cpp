/*
 * Implements the DOM document: it owns a libxml2 tree, changes it, and fills it from a file or a
 * string. Both kinds of load meet in LoadBytes, which parses and checks a separate tree and moves
 * its content over only when that succeeded. Nodes outside the tree, new or removed, wait in
 * m_detached until they are linked in or until no wrapper and no pin holds them. Inserting,
 * replacing and removing check first, then relink and raise m_version, which live lists compare,
 * and give removed nodes to ReleaseDetached last, as that may free them.
 */
#include "platform/xml/internal/XmlDocument.h"

#include "platform/xml/internal/XmlCollections.h"
#include "platform/xml/internal/XmlLibrary.h"
#include "platform/xml/internal/XmlString.h"
#include "platform/xml/internal/XmlTree.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <iterator>
#include <memory>

namespace wren::xml {

namespace {

// A file larger than this is not loaded.
constexpr std::uintmax_t kMaxXmlFileBytes = 256 * 1024 * 1024;
// Entity expansion may add this much beside ten times the size of the document.
constexpr std::size_t kExpansionAllowance = 1 << 20;
// Each entity the parser expands inside another costs this much beside its text.
constexpr std::size_t kEntityCost = 32;
// XML_PARSE_HUGE lifts libxml2's own limits (10 MB texts, its entity heuristics, its depth); ParseGuard
// and NormalizeParsed keep the DOM's.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NODICT | XML_PARSE_BIG_LINES | XML_PARSE_HUGE;
constexpr long kReadyStateComplete = 4;
// Parser error numbers above this share one code.
constexpr int kMaxDistinctParseCode = 0xF00;

constexpr std::wstring_view kSelectionLanguage = L"SelectionLanguage";
constexpr std::wstring_view kSelectionNamespaces = L"SelectionNamespaces";
constexpr std::wstring_view kFileUrlPrefix = L"file://";
constexpr const wchar_t* kExpansionLimitReason = L"Entities expand beyond the size limit.";

struct ParserDeleter {
    void operator()(xmlParserCtxtPtr ctxt) const { xmlFreeParserCtxt(ctxt); }
};

// Bounds what the parser builds beyond the DOM's limits, which XML_PARSE_HUGE lifts.
//
// Entities: the parser expands entities nested in an entity referenced from an attribute value in
// full, which without a bound is the billion-laughs attack. Every entity looked up inside another
// is charged its text against the load's budget; past the budget or kMaxEntityDepth the parse
// stops. References written in the document itself are not charged here: NormalizeParsed expands
// them against what is left of the budget.
//
// Depth: an element nested deeper than kMaxXmlElementDepth stops the parse; the parser would
// otherwise follow any depth, with time and memory growing with it.
class ParseGuard {
public:
    // The callbacks find the guard through _private and replace two entries of the parser's SAX
    // table, passing on to libxml2's own functions. The guard must stay alive and in place until
    // the parse is over.
    ParseGuard(xmlParserCtxtPtr parser, std::size_t budget) : m_budget(budget)
    {
        parser->_private = this;
        parser->sax->getEntity = &ParseGuard::GetEntity;
        parser->sax->startElementNs = &ParseGuard::StartElement;
    }
    bool EntitiesExceeded() const { return m_entitiesExceeded; }
    bool TooDeep() const { return m_tooDeep; }
    std::size_t Remaining() const { return m_budget; }

private:
    static xmlEntityPtr GetEntity(void* context, const xmlChar* name)
    {
        auto* parser = static_cast<xmlParserCtxtPtr>(context);
        auto* self = static_cast<ParseGuard*>(parser->_private);
        xmlEntityPtr entity = xmlSAX2GetEntity(context, name);
        if (entity == nullptr || parser->depth == 0) return entity;
        // An entity with 100 bytes of text costs 132. The fixed part makes empty entities cost
        // something too, so a flood of them also reaches the limit.
        const std::size_t cost = kEntityCost + static_cast<std::size_t>(xmlStrlen(entity->content));
        // The cost is compared before it is taken off, since m_budget is unsigned and would
        // otherwise wrap round to a huge value.
        if (parser->depth > kMaxEntityDepth || cost > self->m_budget) {
            self->m_entitiesExceeded = true;
            xmlStopParser(parser);
            return nullptr;
        }
        self->m_budget -= cost;
        return entity;
    }

    static void StartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                             int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaulted,
                             const xmlChar** attributes)
    {
        auto* parser = static_cast<xmlParserCtxtPtr>(context);
        // nameNr counts the open elements around this one.
        if (parser->nameNr >= kMaxXmlElementDepth) {
            // Nothing is built for this element. LoadBytes reads the flag afterwards to tell this
            // stop from a syntax error.
            static_cast<ParseGuard*>(parser->_private)->m_tooDeep = true;
            xmlStopParser(parser);
            return;
        }
        xmlSAX2StartElementNs(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted,
                              attributes);
    }

    std::size_t m_budget;
    bool m_entitiesExceeded = false;
    bool m_tooDeep = false;
};

// Whether an element of the tree below node lies deeper than kMaxXmlElementDepth; walked without
// recursion. Entities expanded into the tree can nest deeper than the parser saw.
bool NestedTooDeep(xmlNodePtr node)
{
    int depth = 0;  // the elements around current
    xmlNodePtr current = node->children;
    while (current != nullptr && current != node) {
        if (current->type == XML_ELEMENT_NODE) {
            if (depth >= kMaxXmlElementDepth) return true;
            // Only elements are entered, so depth counts elements alone. If the limit were 2, a/b
            // would pass, while c in a/b/c has two elements around it and is too deep.
            if (current->children != nullptr) {
                ++depth;
                current = current->children;
                continue;
            }
        }
        // Climbs until a node has a next sibling or the start is reached. Leaving an element takes
        // it off depth again; the start node was never counted, so it is not taken off.
        while (current != node && current->next == nullptr) {
            current = current->parent;
            if (current != node && current->type == XML_ELEMENT_NODE) --depth;
        }
        if (current != node) current = current->next;
    }
    return false;
}

// Keeps the offset between 1 and 0xF00: library code 76 gives base + 76, 5000 gives base + 3840,
// and 0 gives base + 1, so the bare base does not occur.
HRESULT ParseCode(int libraryCode) { return XML_E_PARSE_BASE + std::clamp(libraryCode, 1, kMaxDistinctParseCode); }

// The string of a VT_BSTR (or by-reference VT_BSTR) VARIANT.
bool StringOf(const VARIANT& in, std::wstring_view* text)
{
    // The result is a view into the VARIANT's string, not a copy, so it must not outlive that
    // string.
    const VARIANT& v = Deref(in);
    if (v.vt == VT_BSTR) {
        *text = ArgView(v.bstrVal);
        return true;
    }
    if (v.vt == (VT_BYREF | VT_BSTR) && v.pbstrVal != nullptr) {
        *text = ArgView(*v.pbstrVal);
        return true;
    }
    return false;
}

// Whether the regular file at path was read whole; *tooLarge when it is larger than kMaxXmlFileBytes.
// What is no regular file (a folder, a pipe that may never end, a device) is not read. One open
// and one status of the open file, whose size sizes the buffer.
bool ReadFile(const std::string& path, std::string* bytes, bool* tooLarge)
{
    // O_NONBLOCK keeps the open from waiting for a writer when path is a pipe; fstat then rules
    // the pipe out. Asking the descriptor and not the path means that the file examined is the
    // file read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat status {};
    bool read = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (read && static_cast<std::uintmax_t>(status.st_size) > kMaxXmlFileBytes) {
        *tooLarge = true;
        read = false;
    }
    if (read) {
        bytes->clear();
        bytes->reserve(static_cast<std::size_t>(status.st_size));
        // In blocks, not byte by byte; up to the end, whatever the size said.
        char block[64 * 1024];
        for (;;) {
            const ssize_t n = ::read(fd, block, sizeof block);
            // A signal can interrupt the read before any byte arrived; that is no error and the
            // read is repeated.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                read = n == 0;
                break;
            }
            // Checked again for each block, because the file may have grown since fstat. The check
            // precedes the append, so bytes stays within the limit.
            if (bytes->size() + static_cast<std::size_t>(n) > kMaxXmlFileBytes) {
                *tooLarge = true;
                read = false;
                break;
            }
            bytes->append(block, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return read;
}

// The node type that createNode's type VARIANT names.
bool NodeTypeOf(const VARIANT& in, long* type)
{
    static constexpr std::pair<std::wstring_view, long> kNames[] = {
        {L"element", NODE_ELEMENT},
        {L"attribute", NODE_ATTRIBUTE},
        {L"text", NODE_TEXT},
        {L"cdatasection", NODE_CDATA_SECTION},
        {L"entityreference", NODE_ENTITY_REFERENCE},
        {L"processinginstruction", NODE_PROCESSING_INSTRUCTION},
        {L"comment", NODE_COMMENT},
        {L"documentfragment", NODE_DOCUMENT_FRAGMENT},
    };
    const VARIANT& v = Deref(in);
    std::wstring_view name;
    // A string must equal one of the listed names, in lower case; one that is not listed fails,
    // even when it holds digits.
    if (StringOf(v, &name)) {
        for (const auto& [text, value] : kNames) {
            if (text == name) {
                *type = value;
                return true;
            }
        }
        return false;
    }
    // Numbers pass unchecked; createNode turns away those it cannot make.
    switch (v.vt) {
    case VT_I1: *type = v.cVal; return true;
    case VT_UI1: *type = v.bVal; return true;
    case VT_I2: *type = v.iVal; return true;
    case VT_UI2: *type = v.uiVal; return true;
    case VT_I4: *type = v.lVal; return true;
    case VT_UI4: *type = static_cast<long>(v.ulVal); return true;
    case VT_INT: *type = v.intVal; return true;
    case VT_UINT: *type = static_cast<long>(v.uintVal); return true;
    default: return false;
    }
}

// Splits "p:local"; the prefix is empty without a colon.
void SplitQualifiedName(const std::string& name, std::string* prefix, std::string* local)
{
    // Splits at the first colon: "p:item" gives "p" and "item". Without a colon the prefix is
    // emptied, so no earlier value stays in it.
    const std::size_t colon = name.find(':');
    if (colon == std::string::npos) {
        prefix->clear();
        *local = name;
    } else {
        *prefix = name.substr(0, colon);
        *local = name.substr(colon + 1);
    }
}

// The text of line `line` (from 1) of UTF-8 source and the character offset of a column in it.
void LocateSource(const std::string& source, long line, long column, std::wstring* lineText, long* offset)
{
    // Reaches the line by skipping line - 1 newlines. When the source has fewer lines, both
    // outputs keep the values they had.
    std::size_t start = 0;
    for (long l = 1; l < line && start != std::string::npos; ++l) {
        start = source.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos || start > source.size()) return;
    std::size_t end = source.find('\n', start);
    if (end == std::string::npos) end = source.size();
    std::string text = source.substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    *lineText = FromUtf8(text);
    long characters = 0;
    for (std::size_t i = 0; i < start; ++i) {
        if ((static_cast<unsigned char>(source[i]) & 0xC0) != 0x80) ++characters;
    }
    *offset = characters + std::max(0L, column - 1);
}

}  // namespace

// ---- life ---------------------------------------------------------------------------------------

HRESULT XmlDocument::FinalConstruct()
{
    EnsureXmlLibrary();
    m_tree = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (m_tree == nullptr) return E_OUTOFMEMORY;
    // Serialisation writes characters as they are when the document's encoding is known.
    m_tree->encoding = xmlStrdup(reinterpret_cast<const xmlChar*>("UTF-8"));
    Bind(this, reinterpret_cast<xmlNodePtr>(m_tree), false);
    // An error object exists from the start, so get_parseError has one to hand out before the
    // first load.
    return CreateParseError({}, &m_parseError);
}

void XmlDocument::FinalRelease() { FreeTree(); }

XmlDocument::~XmlDocument() { FreeTree(); }

// Called from FinalRelease and from the destructor; the null m_tree makes the second call do
// nothing. Detached subtrees go first: xmlFreeDoc reaches only nodes linked into the tree, and
// freeing a node still reads its document.
void XmlDocument::FreeTree()
{
    if (m_tree == nullptr) return;
    Unbind();
    for (xmlNodePtr root : m_detached) FreeSubtree(root);
    m_detached.clear();
    xmlFreeDoc(m_tree);
    m_tree = nullptr;
}

// ---- bookkeeping ------------------------------------------------------------------------------

HRESULT XmlDocument::Wrap(xmlNodePtr node, IXMLDOMNode** out)
{
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // The document is its own wrapper, so it is asked for the interface directly.
    if (node == reinterpret_cast<xmlNodePtr>(m_tree)) {
        return _InternalQueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(out));
    }
    // _private holds the wrapper a node already has. Reusing it gives the node one identity:
    // asking twice answers the same object with one more reference.
    if (node->_private != nullptr) {
        *out = static_cast<NodeObject*>(node->_private)->NodeInterface();
        (*out)->AddRef();
        return S_OK;
    }
    return CreateNodeObject(this, node, out);
}

xmlNodePtr XmlDocument::OwnNode(IUnknown* object) const
{
    NodeObject* own = NodeObjectOf(object);
    // A wrapper of another document counts as foreign, since its node belongs to another tree and
    // cannot be linked into this one.
    if (own == nullptr || &own->Document() != this) return nullptr;
    return own->Node();
}

void XmlDocument::Unpin()
{
    // Only the last pin to go cleans up; until then unused subtrees wait in m_detached.
    if (--m_pins > 0) return;
    // The loop goes over a copy of the roots, because erasing from m_detached while iterating it
    // would invalidate the iterator.
    std::vector<xmlNodePtr> roots(m_detached.begin(), m_detached.end());
    for (xmlNodePtr root : roots) {
        if (!SubtreeHasWrappers(root)) {
            m_detached.erase(root);
            FreeSubtree(root);
        }
    }
}

void XmlDocument::OnWrapperGone(xmlNodePtr node)
{
    // While pins are held nothing is freed here; Unpin makes up for it. With m_tree null, FreeTree
    // has already freed the nodes.
    if (m_pins > 0 || m_tree == nullptr) return;
    xmlNodePtr top = node;
    while (top->parent != nullptr) top = top->parent;
    if (top->type == XML_DOCUMENT_NODE) return;
    // The subtree is freed only when no node in it has a wrapper left, because a caller holding
    // any one of them can still reach the others through parent and child links.
    auto it = m_detached.find(top);
    if (it != m_detached.end() && !SubtreeHasWrappers(top)) {
        m_detached.erase(it);
        FreeSubtree(top);
    }
}

// A node made outside the tree must be entered here until it is linked, or FreeTree would not find
// it.
void XmlDocument::AddDetached(xmlNodePtr root) { m_detached.insert(root); }

// The root must already be unlinked from its parent. It may be freed here, so callers must not use
// it afterwards unless they hold a wrapper or a pin.
void XmlDocument::ReleaseDetached(xmlNodePtr root)
{
    if (m_pins == 0 && !SubtreeHasWrappers(root)) {
        m_detached.erase(root);
        FreeSubtree(root);
    } else {
        m_detached.insert(root);
    }
}

void XmlDocument::Unlink(xmlNodePtr node)
{
    // A node without a parent is a detached root. Its entry must go before it is linked elsewhere,
    // or FreeTree would free it once through m_detached and again with the tree.
    if (node->parent != nullptr) {
        xmlUnlinkNode(node);
    } else {
        m_detached.erase(node);
    }
}

// ---- tree changes -------------------------------------------------------------------------------

HRESULT XmlDocument::CheckInsert(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr replaced) const
{
    if (child->doc != m_tree || child == reinterpret_cast<xmlNodePtr>(m_tree)) return E_INVALIDARG;
    switch (child->type) {
    case XML_ELEMENT_NODE:
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: break;
    default: return E_INVALIDARG;
    }
    switch (parent->type) {
    case XML_ELEMENT_NODE: break;
    case XML_ATTRIBUTE_NODE:
        if (child->type != XML_TEXT_NODE) return E_FAIL;
        break;
    case XML_DOCUMENT_NODE:
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) return E_FAIL;
        if (child->type == XML_ELEMENT_NODE) {
            for (xmlNodePtr c = parent->children; c != nullptr; c = c->next) {
                // A document holds one element. The child itself and the one it replaces do not
                // count, so moving the root among comments or swapping it for another passes.
                if (c->type == XML_ELEMENT_NODE && c != child && c != replaced) return E_FAIL;
            }
        }
        break;
    default: return E_FAIL;
    }
    // Walks up from parent. Meeting child on the way, or at once when both are the same node,
    // means that child would end up inside itself, a cycle that tree walks would not leave.
    for (xmlNodePtr p = parent; p != nullptr; p = p->parent) {
        if (p == child) return E_FAIL;
    }
    return S_OK;
}

HRESULT XmlDocument::InsertNode(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before)
{
    HRESULT hr = CheckInsert(parent, child, nullptr);
    if (FAILED(hr)) return hr;
    if (before != nullptr) {
        // An attribute also names its element as parent but sits in a separate list, so it cannot
        // mark a place among the children.
        if (before->parent != parent || before->type == XML_ATTRIBUTE_NODE) return E_INVALIDARG;
        // Inserting a node before itself changes nothing; going on would unlink the very node that
        // LinkChild needs as its mark.
        if (before == child) return S_OK;
    }
    Unlink(child);
    LinkChild(parent, child, before);
    AdoptScope(m_tree, child);
    ++m_version;
    return S_OK;
}

HRESULT XmlDocument::RemoveNode(xmlNodePtr parent, xmlNodePtr child)
{
    if (child->parent != parent || child->type == XML_ATTRIBUTE_NODE) return E_INVALIDARG;
    xmlUnlinkNode(child);
    // Unlinking leaves namespace pointers in the subtree aimed at declarations on its former
    // ancestors, which may be freed before it. DetachScope is given m_pool to deal with them.
    DetachScope(child, m_pool);
    ++m_version;
    ReleaseDetached(child);
    return S_OK;
}

HRESULT XmlDocument::ReplaceNode(xmlNodePtr parent, xmlNodePtr newChild, xmlNodePtr oldChild)
{
    if (oldChild->parent != parent || oldChild->type == XML_ATTRIBUTE_NODE) return E_INVALIDARG;
    // oldChild is passed along so that the present root does not block its own replacement.
    HRESULT hr = CheckInsert(parent, newChild, oldChild);
    if (FAILED(hr)) return hr;
    if (newChild == oldChild) return S_OK;
    Unlink(newChild);
    // The new child is linked in front of the old one while that is still there, and so takes its
    // exact place.
    LinkChild(parent, newChild, oldChild);
    xmlUnlinkNode(oldChild);
    DetachScope(oldChild, m_pool);
    AdoptScope(m_tree, newChild);
    ++m_version;
    // Comes last, as it may free oldChild. newChild may have been inside it, but Unlink has
    // already taken it out.
    ReleaseDetached(oldChild);
    return S_OK;
}

void XmlDocument::SetTextContent(xmlNodePtr parent, std::string_view text)
{
    xmlNodePtr fresh = nullptr;
    // The new text is made before the old children go, so a failed allocation throws with the
    // content untouched. An empty text means no child at all.
    if (!text.empty()) {
        fresh = xmlNewDocTextLen(m_tree, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
        if (fresh == nullptr) throw std::bad_alloc();
    }
    // Old children are released one by one, so a child that a caller still holds lives on as a
    // detached root.
    while (xmlNodePtr child = parent->children) {
        xmlUnlinkNode(child);
        DetachScope(child, m_pool);
        ReleaseDetached(child);
    }
    if (fresh != nullptr) LinkChild(parent, fresh, nullptr);
    ++m_version;
}

// Links a detached attribute to the element and unlinks one of the same qualified name. That one
// comes back in *replaced, neither freed nor entered in m_detached, so the caller must pass it to
// ReleaseDetached.
HRESULT XmlDocument::SetAttributeNode(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr* replaced)
{
    *replaced = nullptr;
    auto* node = reinterpret_cast<xmlNodePtr>(attribute);
    if (element->type != XML_ELEMENT_NODE) return E_FAIL;
    if (attribute->doc != m_tree) return E_INVALIDARG;
    if (attribute->parent == element) return S_OK;
    if (attribute->parent != nullptr) return E_FAIL;  // in use on another element
    // Looked up before linking, as afterwards the search by name could answer the new attribute
    // itself.
    xmlAttrPtr existing = FindAttribute(element, QualifiedName(node));
    m_detached.erase(node);
    LinkAttribute(element, attribute, existing);
    if (existing != nullptr) {
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(existing));
        DetachScope(reinterpret_cast<xmlNodePtr>(existing), m_pool);
    }
    AdoptScope(m_tree, node);
    ++m_version;
    *replaced = existing;
    return S_OK;
}

HRESULT XmlDocument::RemoveAttributeNode(xmlNodePtr element, xmlAttrPtr attribute)
{
    if (attribute->parent != element) return E_INVALIDARG;
    auto* node = reinterpret_cast<xmlNodePtr>(attribute);
    xmlUnlinkNode(node);
    DetachScope(node, m_pool);
    ++m_version;
    ReleaseDetached(node);
    return S_OK;
}

HRESULT XmlDocument::SetAttribute(xmlNodePtr element, std::string_view qualifiedName, std::string_view value)
{
    if (element->type != XML_ELEMENT_NODE) return E_FAIL;
    // An existing attribute keeps its node and only gets a new text, so wrappers that callers hold
    // show the new value.
    if (xmlAttrPtr existing = FindAttribute(element, qualifiedName)) {
        SetTextContent(reinterpret_cast<xmlNodePtr>(existing), value);
        return S_OK;
    }
    const std::string name(qualifiedName);
    xmlAttrPtr attribute = xmlNewDocProp(m_tree, Chars(name), nullptr);
    if (attribute == nullptr) return E_OUTOFMEMORY;
    LinkAttribute(element, attribute, nullptr);
    AdoptScope(m_tree, reinterpret_cast<xmlNodePtr>(attribute));
    // The attribute is linked first, so it belongs to the element and is not lost when
    // SetTextContent throws. That call also raises m_version for the whole change.
    SetTextContent(reinterpret_cast<xmlNodePtr>(attribute), value);
    return S_OK;
}

void XmlDocument::ClearContent()
{
    // Unlinking makes the next child the first, so the loop ends when none is left. Nodes still
    // held by callers survive as detached roots.
    while (xmlNodePtr child = m_tree->children) {
        xmlUnlinkNode(child);
        DetachScope(child, m_pool);
        ReleaseDetached(child);
    }
    ++m_version;
}

HRESULT XmlDocument::CloneDocument(bool deep, IXMLDOMNode** clone)
{
    CComObject<XmlDocument>* copy = nullptr;
    HRESULT hr = CComObject<XmlDocument>::CreateInstance(&copy);
    if (FAILED(hr)) return hr;
    // The new object starts without references; holder takes the first, so a failure while copying
    // releases the clone.
    CComPtr<IXMLDOMNode> holder(copy->NodeInterface());
    copy->m_async = m_async;
    copy->m_validateOnParse = m_validateOnParse;
    copy->m_resolveExternals = m_resolveExternals;
    copy->m_preserveWhiteSpace = m_preserveWhiteSpace;
    copy->m_url = m_url;
    copy->m_selectionLanguage = m_selectionLanguage;
    copy->m_selectionNamespacesText = m_selectionNamespacesText;
    copy->m_selectionNamespaces = m_selectionNamespaces;
    // The schema collection is shared between both documents; the other settings are copied and
    // can then change separately.
    copy->m_schemas = m_schemas;
    if (deep) {
        for (xmlNodePtr c = m_tree->children; c != nullptr; c = c->next) {
            // The copy is made for copy->m_tree with the clone's own pool, so that its nodes do
            // not lean on this document. A shallow clone gets the settings and no nodes.
            xmlNodePtr node = CopySubtree(copy->m_tree, c, true, copy->m_pool);
            if (node == nullptr) continue;
            LinkChild(reinterpret_cast<xmlNodePtr>(copy->m_tree), node, nullptr);
            AdoptScope(copy->m_tree, node);
        }
    }
    *clone = holder.Detach();
    return S_OK;
}

HRESULT XmlDocument::ElementsByTagName(NodeObject* parent, std::wstring_view tagName, IXMLDOMNodeList** list)
{
    if (list == nullptr) return E_POINTER;
    *list = nullptr;
    return CreateElementList(parent, ToUtf8(tagName), list);
}

// ---- loading ------------------------------------------------------------------------------------

HRESULT XmlDocument::SetParseError(HRESULT code, const std::wstring& reason, long line, long column,
                                   const std::string& source, const std::wstring& url)
{
    ParseErrorInfo info;
    info.code = code;
    info.reason = reason;
    info.url = url;
    info.line = line;
    info.linePosition = column;
    if (line > 0) LocateSource(source, line, column, &info.sourceText, &info.filePosition);
    // A new object takes the place of the old one, which callers may still hold and which must not
    // change under them.
    CComPtr<IXMLDOMParseError> error;
    const HRESULT hr = CreateParseError(std::move(info), &error);
    if (FAILED(hr)) return hr;
    m_parseError = error;
    return S_OK;
}

HRESULT XmlDocument::LoadBytes(const std::string& bytes, bool isText, const std::wstring& url, VARIANT_BOOL* ok)
{
    // The source line of an error is shown for UTF-8 input (text, or files without zero bytes in their start).
    const bool sourceIsUtf8 = isText || bytes.substr(0, 4).find('\0') == std::string::npos;
    // A document that does not load empties this one and records why, then answers S_FALSE: the
    // call itself worked. *ok is left alone; load and loadXML have set it to false before.
    auto fail = [&](HRESULT code, const std::wstring& reason, long line, long column) {
        ClearContent();
        const HRESULT hr = SetParseError(code, reason, line, column, sourceIsUtf8 ? bytes : std::string(), url);
        return FAILED(hr) ? hr : S_FALSE;
    };
    // xmlCtxtReadMemory takes the length as an int, so a larger size could not be passed on.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        return fail(XML_E_EXPANSION_LIMIT, L"The document is too large.", 0, 0);
    }
    // The raw bytes are scanned before the parse, so the attributes of such an element are not
    // built at all.
    if (const auto crowded = FindCrowdedStartTag(bytes, kMaxXmlAttributes)) {
        return fail(XML_E_ATTRIBUTE_LIMIT,
                    L"An element has more than " + std::to_wstring(kMaxXmlAttributes) + L" attributes.", crowded->line,
                    crowded->column);
    }
    EnsureXmlLibrary();
    // Must be in place before the parse, so that First() can answer the earliest error, from which
    // later ones often follow.
    ErrorCapture capture;
    std::unique_ptr<xmlParserCtxt, ParserDeleter> parser(xmlNewParserCtxt());
    if (!parser) return E_OUTOFMEMORY;
    // A document of 1000 bytes may spend 1000 * 10 + 1048576 = 1058576. Nested entities use it up
    // during the parse, and NormalizeParsed gets the rest.
    ParseGuard guard(parser.get(), bytes.size() * 10 + kExpansionAllowance);
    const std::string urlText = ToUtf8(url);
    // Blank text that NormalizeParsed would drop is not built at all (xml:space is honoured).
    const int options = m_preserveWhiteSpace ? kParseOptions : kParseOptions | XML_PARSE_NOBLANKS;
    // Text from loadXML is UTF-8 by now, whatever its declaration says, hence the fixed encoding;
    // for files libxml2 works it out from the bytes. XML_PARSE_NODICT keeps names out of the
    // parser's dictionary, so the nodes can move to m_tree later.
    DocPtr parsed(xmlCtxtReadMemory(parser.get(), bytes.data(), static_cast<int>(bytes.size()),
                                    url.empty() ? nullptr : urlText.c_str(), isText ? "UTF-8" : nullptr, options));
    // Read before parser.reset() frees the context. Namespace errors, such as an undeclared
    // prefix, have a flag of their own and are asked for separately.
    const bool wellFormed = parsed && parser->wellFormed && parser->nsWellFormed;
    parser.reset();
    // The guard's flags are read before the general check: a stopped parse is not well-formed
    // either, and would otherwise be reported with a less telling reason.
    if (guard.EntitiesExceeded()) return fail(XML_E_EXPANSION_LIMIT, kExpansionLimitReason, 0, 0);
    const std::wstring tooDeep = L"Elements are nested more than " + std::to_wstring(kMaxXmlElementDepth) + L" deep.";
    if (guard.TooDeep()) return fail(XML_E_DEPTH_LIMIT, tooDeep, 0, 0);
    if (!wellFormed) {
        if (const auto& error = capture.First()) {
            return fail(ParseCode(error->code), FromUtf8(error->message), error->line, error->column);
        }
        return fail(ParseCode(XML_ERR_INTERNAL_ERROR), L"The document is not well-formed.", 0, 0);
    }

    HRESULT hr = NormalizeParsed(parsed.get(), m_preserveWhiteSpace, guard.Remaining());
    if (hr == XML_E_EXPANSION_LIMIT) return fail(hr, kExpansionLimitReason, 0, 0);
    if (hr == XML_E_TEXT_LIMIT) return fail(hr, L"A text of the document is longer than 64 MiB.", 0, 0);
    // Any other failure goes back as it is, before ClearContent, so the present content stays.
    if (FAILED(hr)) return hr;
    if (NestedTooDeep(reinterpret_cast<xmlNodePtr>(parsed.get()))) return fail(XML_E_DEPTH_LIMIT, tooDeep, 0, 0);

    // Validation works on parsed, not on m_tree, so content that the schemas reject does not
    // become visible in the document.
    if (m_validateOnParse && m_schemas) {
        ParseErrorInfo invalid;
        hr = ValidateWithSchemas(m_schemas, parsed.get(), &invalid);
        if (FAILED(hr)) return hr;
        // S_FALSE means that the document is invalid, which is recorded as a parse error; a
        // failing code means that the validation itself did not work.
        if (hr == S_FALSE) return fail(invalid.code, invalid.reason, invalid.line, invalid.linePosition);
    }

    if (StartsWithXmlDeclaration(bytes)) {
        // The declaration stays visible as the processing instruction "xml", without its encoding.
        std::string data = "version=\"";
        data += parsed->version ? reinterpret_cast<const char*>(parsed->version) : "1.0";
        data += '"';
        // libxml2 keeps 1 for yes and 0 for no; negative values mean that nothing was stated, and
        // nothing is written. A declaration with version 1.0, encoding UTF-8 and standalone yes
        // becomes version="1.0" standalone="yes".
        if (parsed->standalone == 1) data += " standalone=\"yes\"";
        if (parsed->standalone == 0) data += " standalone=\"no\"";
        xmlNodePtr declaration = xmlNewDocPI(parsed.get(), reinterpret_cast<const xmlChar*>("xml"), Chars(data));
        if (declaration == nullptr) return E_OUTOFMEMORY;
        LinkChild(reinterpret_cast<xmlNodePtr>(parsed.get()), declaration, parsed->children);
    }

    // The old content goes only now that the new tree has passed its checks. m_version is raised
    // here and again after the move, so lists see both the loss and the new nodes.
    ClearContent();
    MoveDocumentContent(parsed.get(), m_tree);
    m_url = url;
    ++m_version;
    // Replaces the error of an earlier load by one with code S_OK and no position.
    hr = SetParseError(S_OK, L"", 0, 0, std::string(), url);
    if (FAILED(hr)) return hr;
    if (ok != nullptr) *ok = VARIANT_TRUE;
    return S_OK;
}

STDMETHODIMP XmlDocument::load(VARIANT xmlSource, VARIANT_BOOL* isSuccessful)
{
    return CallGuarded([&]() -> HRESULT {
        if (isSuccessful != nullptr) *isSuccessful = VARIANT_FALSE;
        std::wstring_view source;
        // A source that is not a string is refused, with the content and the parse error
        // untouched.
        if (!StringOf(xmlSource, &source)) return E_INVALIDARG;
        std::wstring path(source);
        if (path.starts_with(kFileUrlPrefix)) path.erase(0, kFileUrlPrefix.size());
        std::string bytes;
        bool tooLarge = false;
        bool read = !path.empty() && ReadFile(ToUtf8(path), &bytes, &tooLarge);
        // Tried only after the path as given has failed, since a backslash is an ordinary
        // character in a POSIX file name. A file that was found but is too large is not looked for
        // again.
        if (!read && !tooLarge && path.find(L'\\') != std::wstring::npos) {
            // Paths built the Windows way.
            std::wstring slashed = path;
            std::replace(slashed.begin(), slashed.end(), L'\\', L'/');
            read = ReadFile(ToUtf8(slashed), &bytes, &tooLarge);
        }
        if (tooLarge) {
            ClearContent();
            const HRESULT hr = SetParseError(XML_E_EXPANSION_LIMIT, L"The file is larger than 256 MiB.", 0, 0,
                                             std::string(), std::wstring(source));
            return FAILED(hr) ? hr : S_FALSE;
        }
        if (!read) {
            ClearContent();
            const HRESULT hr = SetParseError(INET_E_OBJECT_NOT_FOUND, L"The system cannot locate the object specified.",
                                             0, 0, std::string(), std::wstring(source));
            return FAILED(hr) ? hr : S_FALSE;
        }
        return LoadBytes(bytes, false, std::wstring(source), isSuccessful);
    });
}

STDMETHODIMP XmlDocument::loadXML(BSTR xml, VARIANT_BOOL* isSuccessful)
{
    return CallGuarded([&]() -> HRESULT {
        if (isSuccessful != nullptr) *isSuccessful = VARIANT_FALSE;
        return LoadBytes(ToUtf8(ArgView(xml)), true, std::wstring(), isSuccessful);
    });
}

// ---- IXMLDOMDocument -----------------------------------------------------------------------------

STDMETHODIMP XmlDocument::get_doctype(IXMLDOMDocumentType** documentType)
{
    if (documentType == nullptr) return E_POINTER;
    *documentType = nullptr;
    return S_FALSE;
}

STDMETHODIMP XmlDocument::get_implementation(IXMLDOMImplementation** impl)
{
    if (impl != nullptr) *impl = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP XmlDocument::get_documentElement(IXMLDOMElement** element)
{
    return CallGuarded([&]() -> HRESULT {
        if (element == nullptr) return E_POINTER;
        *element = nullptr;
        xmlNodePtr root = xmlDocGetRootElement(m_tree);
        return root == nullptr ? S_FALSE : WrapAs(root, element);
    });
}

STDMETHODIMP XmlDocument::putref_documentElement(IXMLDOMElement* element)
{
    return CallGuarded([&]() -> HRESULT {
        xmlNodePtr node = OwnNode(element);
        if (node == nullptr || node->type != XML_ELEMENT_NODE) return E_INVALIDARG;
        xmlNodePtr root = xmlDocGetRootElement(m_tree);
        if (root == node) return S_OK;
        auto* document = reinterpret_cast<xmlNodePtr>(m_tree);
        // Replacing puts the new root where the old one stood among comments and processing
        // instructions; without a root there is no place to keep and the element is simply
        // inserted.
        return root != nullptr ? ReplaceNode(document, node, root) : InsertNode(document, node, nullptr);
    });
}

STDMETHODIMP XmlDocument::createElement(BSTR tagName, IXMLDOMElement** element)
{
    return CallGuarded([&]() -> HRESULT {
        if (element == nullptr) return E_POINTER;
        *element = nullptr;
        std::string name;
        const HRESULT hr = StoredUtf8(tagName, &name);
        if (FAILED(hr)) return hr;
        // xmlValidateQName answers 0 for a valid name, and its second argument 0 refuses blanks
        // around it. A prefix stays part of the stored name; no namespace is looked up here.
        if (xmlValidateQName(Chars(name), 0) != 0) return E_INVALIDARG;
        xmlNodePtr node = xmlNewDocNode(m_tree, nullptr, Chars(name), nullptr);
        if (node == nullptr) return E_OUTOFMEMORY;
        // Entered before it is wrapped, so that the document still owns the node and frees it when
        // wrapping fails.
        AddDetached(node);
        return WrapAs(node, element);
    });
}

STDMETHODIMP XmlDocument::createDocumentFragment(IXMLDOMDocumentFragment** fragment)
{
    if (fragment != nullptr) *fragment = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP XmlDocument::createTextNode(BSTR data, IXMLDOMText** text)
{
    return CallGuarded([&]() -> HRESULT {
        if (text == nullptr) return E_POINTER;
        *text = nullptr;
        std::string value;
        const HRESULT hr = StoredUtf8(data, &value);
        if (FAILED(hr)) return hr;
        xmlNodePtr node = xmlNewDocTextLen(m_tree, Chars(value), static_cast<int>(value.size()));
        if (node == nullptr) return E_OUTOFMEMORY;
        AddDetached(node);
        return WrapAs(node, text);
    });
}

STDMETHODIMP XmlDocument::createComment(BSTR data, IXMLDOMComment** comment)
{
    return CallGuarded([&]() -> HRESULT {
        if (comment == nullptr) return E_POINTER;
        *comment = nullptr;
        std::string value;
        const HRESULT hr = StoredUtf8(data, &value, TextKind::Comment);
        if (FAILED(hr)) return hr;
        xmlNodePtr node = xmlNewDocComment(m_tree, Chars(value));
        if (node == nullptr) return E_OUTOFMEMORY;
        AddDetached(node);
        return WrapAs(node, comment);
    });
}

STDMETHODIMP XmlDocument::createCDATASection(BSTR data, IXMLDOMCDATASection** cdata)
{
    return CallGuarded([&]() -> HRESULT {
        if (cdata == nullptr) return E_POINTER;
        *cdata = nullptr;
        std::string value;
        const HRESULT hr = StoredUtf8(data, &value, TextKind::CData);
        if (FAILED(hr)) return hr;
        xmlNodePtr node = xmlNewCDataBlock(m_tree, Chars(value), static_cast<int>(value.size()));
        if (node == nullptr) return E_OUTOFMEMORY;
        AddDetached(node);
        return WrapAs(node, cdata);
    });
}

STDMETHODIMP XmlDocument::createProcessingInstruction(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi)
{
    return CallGuarded([&]() -> HRESULT {
        if (pi == nullptr) return E_POINTER;
        *pi = nullptr;
        std::string name, value;
        HRESULT hr = StoredUtf8(target, &name);
        if (SUCCEEDED(hr)) hr = StoredUtf8(data, &value, TextKind::ProcessingInstruction);
        if (FAILED(hr)) return hr;
        if (xmlValidateName(Chars(name), 0) != 0) return E_INVALIDARG;
        // Empty data is stored as no content at all.
        xmlNodePtr node = xmlNewDocPI(m_tree, Chars(name), value.empty() ? nullptr : Chars(value));
        if (node == nullptr) return E_OUTOFMEMORY;
        AddDetached(node);
        return WrapAs(node, pi);
    });
}

STDMETHODIMP XmlDocument::createAttribute(BSTR name, IXMLDOMAttribute** attribute)
{
    return CallGuarded([&]() -> HRESULT {
        if (attribute == nullptr) return E_POINTER;
        *attribute = nullptr;
        std::string qualifiedName;
        const HRESULT hr = StoredUtf8(name, &qualifiedName);
        if (FAILED(hr)) return hr;
        if (xmlValidateQName(Chars(qualifiedName), 0) != 0) return E_INVALIDARG;
        xmlAttrPtr node = xmlNewDocProp(m_tree, Chars(qualifiedName), nullptr);
        if (node == nullptr) return E_OUTOFMEMORY;
        // In libxml2 attributes and nodes begin with the same fields, which allows this cast and
        // lets m_detached hold both.
        AddDetached(reinterpret_cast<xmlNodePtr>(node));
        return WrapAs(reinterpret_cast<xmlNodePtr>(node), attribute);
    });
}

STDMETHODIMP XmlDocument::createEntityReference(BSTR, IXMLDOMEntityReference** entityRef)
{
    if (entityRef != nullptr) *entityRef = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP XmlDocument::getElementsByTagName(BSTR tagName, IXMLDOMNodeList** list)
{
    return CallGuarded([&] { return ElementsByTagName(this, ArgView(tagName), list); });
}

STDMETHODIMP XmlDocument::createNode(VARIANT type, BSTR name, BSTR namespaceURI, IXMLDOMNode** out)
{
    return CallGuarded([&]() -> HRESULT {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        long kind = NODE_INVALID;
        if (!NodeTypeOf(type, &kind)) return E_INVALIDARG;
        std::string qualifiedName, uri;
        HRESULT hr = StoredUtf8(name, &qualifiedName);
        if (SUCCEEDED(hr)) hr = StoredUtf8(namespaceURI, &uri);
        if (FAILED(hr)) return hr;
        xmlNodePtr node = nullptr;
        switch (kind) {
        case NODE_ELEMENT:
        case NODE_ATTRIBUTE: {
            if (xmlValidateQName(Chars(qualifiedName), 0) != 0) return E_INVALIDARG;
            std::string prefix, local;
            SplitQualifiedName(qualifiedName, &prefix, &local);
            // libxml2 keeps namespace declarations as separate records and not as attributes, so a
            // name with the prefix xmlns is not made into a node.
            if (prefix == "xmlns") return E_INVALIDARG;
            const bool inNamespace = !uri.empty();
            if (kind == NODE_ELEMENT) {
                // With a URI, "p:item" is stored as the name "item" and a namespace of prefix "p";
                // without one, the whole "p:item" is the name.
                node = xmlNewDocNode(m_tree, nullptr, Chars(inNamespace ? local : qualifiedName), nullptr);
                if (node == nullptr) return E_OUTOFMEMORY;
                if (inNamespace) {
                    // A new element has no ancestors to take a declaration from, so it declares
                    // the namespace itself.
                    node->ns = xmlNewNs(node, Chars(uri), prefix.empty() ? nullptr : Chars(prefix));
                    // The node is not in m_detached yet, so it must be freed here by hand.
                    if (node->ns == nullptr) {
                        xmlFreeNode(node);
                        return E_INVALIDARG;
                    }
                }
            } else {
                xmlAttrPtr attribute = xmlNewDocProp(m_tree, Chars(inNamespace ? local : qualifiedName), nullptr);
                if (attribute == nullptr) return E_OUTOFMEMORY;
                // An attribute cannot carry declarations, so its namespace comes from the
                // document's pool.
                if (inNamespace) attribute->ns = m_pool.Get(prefix.empty() ? nullptr : Chars(prefix), Chars(uri));
                node = reinterpret_cast<xmlNodePtr>(attribute);
            }
            break;
        }
        // Text, CDATA and comment nodes start empty, and the name and URI play no part in them.
        case NODE_TEXT: node = xmlNewDocText(m_tree, nullptr); break;
        case NODE_CDATA_SECTION: node = xmlNewCDataBlock(m_tree, nullptr, 0); break;
        case NODE_COMMENT: node = xmlNewDocComment(m_tree, nullptr); break;
        case NODE_PROCESSING_INSTRUCTION:
            if (xmlValidateName(Chars(qualifiedName), 0) != 0) return E_INVALIDARG;
            node = xmlNewDocPI(m_tree, Chars(qualifiedName), nullptr);
            break;
        case NODE_ENTITY_REFERENCE:
        case NODE_DOCUMENT_FRAGMENT: return E_NOTIMPL;
        default: return E_INVALIDARG;
        }
        if (node == nullptr) return E_OUTOFMEMORY;
        AddDetached(node);
        return Wrap(node, out);
    });
}

STDMETHODIMP XmlDocument::nodeFromID(BSTR, IXMLDOMNode** node)
{
    if (node != nullptr) *node = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP XmlDocument::get_readyState(long* value)
{
    // Loads finish before they return, so there is no other state to report.
    if (value == nullptr) return E_POINTER;
    *value = kReadyStateComplete;
    return S_OK;
}

// CopyTo adds a reference for the caller. FinalConstruct makes the first error object and
// SetParseError replaces it after a load.
STDMETHODIMP XmlDocument::get_parseError(IXMLDOMParseError** errorObj) { return m_parseError.CopyTo(errorObj); }

STDMETHODIMP XmlDocument::get_url(BSTR* url)
{
    return CallGuarded([&]() -> HRESULT {
        if (url == nullptr) return E_POINTER;
        *url = nullptr;
        return m_url.empty() ? S_FALSE : NewBstr(m_url, url);
    });
}

STDMETHODIMP XmlDocument::get_async(VARIANT_BOOL* isAsync)
{
    if (isAsync == nullptr) return E_POINTER;
    *isAsync = m_async ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP XmlDocument::put_async(VARIANT_BOOL isAsync)
{
    m_async = isAsync != VARIANT_FALSE;  // loading is always synchronous
    return S_OK;
}

// Loads run to their end inside load and loadXML, so there is nothing to stop.
STDMETHODIMP XmlDocument::abort() { return S_OK; }

STDMETHODIMP XmlDocument::save(VARIANT) { return E_NOTIMPL; }

STDMETHODIMP XmlDocument::get_validateOnParse(VARIANT_BOOL* value)
{
    if (value == nullptr) return E_POINTER;
    *value = m_validateOnParse ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP XmlDocument::put_validateOnParse(VARIANT_BOOL value)
{
    m_validateOnParse = value != VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP XmlDocument::get_resolveExternals(VARIANT_BOOL* value)
{
    if (value == nullptr) return E_POINTER;
    *value = m_resolveExternals ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP XmlDocument::put_resolveExternals(VARIANT_BOOL value)
{
    // Recorded only: external resources are never loaded.
    m_resolveExternals = value != VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP XmlDocument::get_preserveWhiteSpace(VARIANT_BOOL* value)
{
    if (value == nullptr) return E_POINTER;
    *value = m_preserveWhiteSpace ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP XmlDocument::put_preserveWhiteSpace(VARIANT_BOOL value)
{
    m_preserveWhiteSpace = value != VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP XmlDocument::put_onreadystatechange(VARIANT) { return E_NOTIMPL; }
STDMETHODIMP XmlDocument::put_ondataavailable(VARIANT) { return E_NOTIMPL; }
STDMETHODIMP XmlDocument::put_ontransformnode(VARIANT) { return E_NOTIMPL; }

// ---- IXMLDOMDocument2 ----------------------------------------------------------------------------

STDMETHODIMP XmlDocument::get_namespaces(IXMLDOMSchemaCollection** collection)
{
    if (collection != nullptr) *collection = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP XmlDocument::get_schemas(VARIANT* collection)
{
    if (collection == nullptr) return E_POINTER;
    VariantInit(collection);
    if (!m_schemas) {
        // Without schemas the answer is VT_NULL, which putref_schemas accepts in turn as no
        // schemas.
        collection->vt = VT_NULL;
        return S_FALSE;
    }
    collection->vt = VT_DISPATCH;
    // Only the pointer is copied here, so the reference that the VARIANT owns is added by hand.
    collection->pdispVal = m_schemas.p;
    m_schemas->AddRef();
    return S_OK;
}

STDMETHODIMP XmlDocument::putref_schemas(VARIANT collection)
{
    const VARIANT& v = Deref(collection);
    IUnknown* object = nullptr;
    switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL: break;
    case VT_DISPATCH: object = v.pdispVal; break;
    case VT_UNKNOWN: object = v.punkVal; break;
    default: return E_INVALIDARG;
    }
    // An empty or null VARIANT and a null object pointer all remove the schemas.
    if (object == nullptr) {
        m_schemas = nullptr;
        return S_OK;
    }
    CComPtr<IXMLDOMSchemaCollection> schemas;
    // Tests that the object is a schema collection; when it is not, the previous collection stays.
    if (FAILED(object->QueryInterface(&schemas))) return E_INVALIDARG;
    m_schemas = schemas;
    return S_OK;
}

STDMETHODIMP XmlDocument::validate(IXMLDOMParseError** errorObj)
{
    return CallGuarded([&]() -> HRESULT {
        if (errorObj != nullptr) *errorObj = nullptr;
        ParseErrorInfo info;
        HRESULT result = S_OK;
        if (xmlDocGetRootElement(m_tree) == nullptr) {
            info.code = XML_E_INVALID_BY_SCHEMA;
            info.reason = L"The document has no document element.";
            result = S_FALSE;
        } else if (m_schemas) {
            result = ValidateWithSchemas(m_schemas, m_tree, &info);
            if (FAILED(result)) return result;
        }
        // The outcome goes to errorObj alone; m_parseError goes on describing the last load. With
        // a root element but no schemas, the result is S_OK and the error object is built from an
        // untouched info.
        if (errorObj != nullptr) {
            const HRESULT hr = CreateParseError(std::move(info), errorObj);
            if (FAILED(hr)) return hr;
        }
        return result;
    });
}

STDMETHODIMP XmlDocument::setProperty(BSTR name, VARIANT value)
{
    return CallGuarded([&]() -> HRESULT {
        const std::wstring_view property = ArgView(name);
        std::wstring_view text;
        if (property == kSelectionLanguage) {
            // The comparison is exact, so "xpath" is refused. A refused value leaves the earlier
            // setting in force.
            if (!StringOf(value, &text) || (text != L"XPath" && text != L"XSLPattern")) return E_INVALIDARG;
            m_selectionLanguage = text;
            return S_OK;
        }
        if (property == kSelectionNamespaces) {
            if (!StringOf(value, &text)) return E_INVALIDARG;
            // Parsed into a local first: a text that fails leaves both the namespace list and its
            // text as they were, and so the two stay in step.
            std::vector<SelectionNamespace> parsed;
            const HRESULT hr = ParseSelectionNamespaces(text, &parsed);
            if (FAILED(hr)) return hr;
            m_selectionNamespaces = std::move(parsed);
            m_selectionNamespacesText = text;
            return S_OK;
        }
        return E_INVALIDARG;
    });
}

STDMETHODIMP XmlDocument::getProperty(BSTR name, VARIANT* value)
{
    return CallGuarded([&]() -> HRESULT {
        if (value == nullptr) return E_POINTER;
        VariantInit(value);
        const std::wstring_view property = ArgView(name);
        const std::wstring* text = nullptr;
        if (property == kSelectionLanguage) text = &m_selectionLanguage;
        if (property == kSelectionNamespaces) text = &m_selectionNamespacesText;
        if (text == nullptr) return E_INVALIDARG;
        const HRESULT hr = NewBstr(*text, &value->bstrVal);
        // The type is set only once the string exists; on failure the VARIANT stays VT_EMPTY and
        // does not claim a string.
        if (SUCCEEDED(hr)) value->vt = VT_BSTR;
        return hr;
    });
}

// ---- creation ------------------------------------------------------------------------------------

}  // namespace wren::xml

HRESULT CreateXmlDocument(IXMLDOMDocument2** document)
{
    if (document == nullptr) return E_POINTER;
    *document = nullptr;
    return wren::CallGuarded([&] {
        return CreateComInstance<wren::xml::XmlDocument>(IID_IXMLDOMDocument2, reinterpret_cast<void**>(document));
    });
}

std::wstring ParseErrorText(IXMLDOMDocument* document)
{
    CComPtr<IXMLDOMParseError> error;
    long code = 0;
    // A missing document, a failing call and code 0, which a successful load records, all give an
    // empty text.
    if (document == nullptr || FAILED(document->get_parseError(&error)) || !error ||
        FAILED(error->get_errorCode(&code)) || code == 0) {
        return {};
    }
    CComBSTR reason;
    long line = 0;
    long column = 0;
    (void)error->get_reason(&reason);
    (void)error->get_line(&line);
    (void)error->get_linepos(&column);
    std::wstring text = reason.str();
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
    if (line > 0) text += L" (line " + std::to_wstring(line) + L", column " + std::to_wstring(column) + L")";
    return text;
}
