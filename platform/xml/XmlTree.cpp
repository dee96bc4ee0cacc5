/*
 * Works directly on libxml2 trees: it reads names and text, links, copies, serialises and frees
 * nodes, and tidies a freshly parsed document. The recurring concern is that a node's ns is a bare
 * pointer to a declaration owned elsewhere. DetachScope redirects such pointers into a
 * NamespacePool before a subtree loses its surroundings, and AdoptScope binds them to real
 * declarations once the subtree is linked in its new place; both track visible prefixes with
 * NsScope. NormalizeParsed runs expansion, merging, length checks and blank removal in a fixed
 * order, because each step relies on the result of the one before.
 */
#include "platform/xml/internal/XmlTree.h"

#include "platform/xml/XmlDom.h"

#include <libxml/entities.h>
#include <libxml/valid.h>
#include <libxml/xmlsave.h>

#include <memory>
#include <unordered_map>
#include <utility>

namespace wren::xml {

namespace {

constexpr std::string_view kXmlPrefix = "xml";
constexpr std::string_view kXmlnsPrefix = "xmlns";
// Accounting of expanded entity content: each node counts this much beside its text.
constexpr std::size_t kNodeCost = 32;

bool IsElementOrAttribute(xmlNodePtr node)
{
    return node->type == XML_ELEMENT_NODE || node->type == XML_ATTRIBUTE_NODE;
}

// The xml prefix is bound without a declaration in the tree, and libxml2 keeps its namespace
// object with the document. Code that declares or rebinds namespaces therefore has to treat it
// apart.
bool IsXmlNamespace(xmlNsPtr ns) { return ns != nullptr && View(ns->prefix) == kXmlPrefix; }

// A null prefix stands for the default namespace and matches only another null, not an empty
// string.
bool SamePrefix(const xmlChar* a, const xmlChar* b) { return View(a) == View(b) && (a == nullptr) == (b == nullptr); }

// The position of the prefix separator of a name written with a prefix but without namespace.
std::size_t LiteralColon(xmlNodePtr node)
{
    // Once a node has a namespace its prefix lives in ns->prefix, so a colon is looked for only in
    // names without one. For "p:item" with no namespace the result is 1.
    if (node->ns != nullptr || !IsElementOrAttribute(node)) {
        return std::string_view::npos;
    }
    return View(node->name).find(':');
}

bool IsWhitespaceOnly(const xmlChar* s)
{
    // Null content counts as blank. Only XML's four white space characters do otherwise, so a
    // no-break space keeps a text from being blank.
    if (s == nullptr) return true;
    for (; *s; ++s) {
        if (*s != ' ' && *s != '\t' && *s != '\n' && *s != '\r') return false;
    }
    return true;
}

// Bindings of prefixes in one place of a tree: the declarations of the visited path (nearest
// last), declarations added at the level of the walked root, and those of the ancestors.
class NsScope {
public:
    // Walks outwards and keeps the first declaration met for a prefix, so a nearer declaration
    // hides a farther one. The walk ends at the first parent that is not an element, and a null
    // start adds nothing.
    void AddAncestors(xmlNodePtr start)
    {
        for (xmlNodePtr p = start; p != nullptr && p->type == XML_ELEMENT_NODE; p = p->parent) {
            for (xmlNsPtr ns = p->nsDef; ns != nullptr; ns = ns->next) {
                if (Find(m_outer, ns->prefix) == nullptr) {
                    m_outer.push_back(ns);
                }
            }
        }
    }
    // Remembers the length of m_path before adding the element's declarations. With 3 entries on
    // the path and 2 declarations on the element, m_frames gets 3 and the path grows to 5.
    void Push(xmlNodePtr element)
    {
        m_frames.push_back(m_path.size());
        for (xmlNsPtr ns = element->nsDef; ns != nullptr; ns = ns->next) {
            m_path.push_back(ns);
        }
    }
    // Cuts m_path back to the remembered length, which also drops what AddToCurrentFrame added
    // since the matching Push. It needs an open frame, so calls to Push and Pop must pair up.
    void Pop()
    {
        m_path.resize(m_frames.back());
        m_frames.pop_back();
    }
    // The entry belongs to the innermost open Push. Added with no frame open, it would outlast
    // every later Pop.
    void AddToCurrentFrame(xmlNsPtr ns) { m_path.push_back(ns); }
    void AddRootLevel(xmlNsPtr ns) { m_rootLevel.push_back(ns); }
    // Searches from the inside out: the path from its newest entry back, then declarations added
    // on the walked root, then the ancestors. Null means unbound; a default namespace switched off
    // with an empty URI still returns its declaration, so callers have to look at href.
    xmlNsPtr Lookup(const xmlChar* prefix) const
    {
        for (auto it = m_path.rbegin(); it != m_path.rend(); ++it) {
            if (SamePrefix((*it)->prefix, prefix)) return *it;
        }
        if (xmlNsPtr ns = Find(m_rootLevel, prefix)) return ns;
        return Find(m_outer, prefix);
    }
    // A prefix bound nowhere in this scope: "ns0", "ns1", ...
    std::string FreshPrefix() const
    {
        // The loop ends because only finitely many prefixes are bound. With ns0 and ns2 visible it
        // returns "ns1".
        for (int i = 0;; ++i) {
            std::string candidate = "ns" + std::to_string(i);
            if (Lookup(Chars(candidate)) == nullptr) return candidate;
        }
    }

private:
    static xmlNsPtr Find(const std::vector<xmlNsPtr>& list, const xmlChar* prefix)
    {
        for (xmlNsPtr ns : list) {
            if (SamePrefix(ns->prefix, prefix)) return ns;
        }
        return nullptr;
    }
    std::vector<xmlNsPtr> m_path;
    std::vector<std::size_t> m_frames;
    std::vector<xmlNsPtr> m_rootLevel;
    std::vector<xmlNsPtr> m_outer;
};

// Ties the buffer to a unique_ptr so that it is released even when building the result string
// throws.
struct OutputBufferCloser {
    void operator()(xmlOutputBufferPtr out) const { xmlOutputBufferClose(out); }
};

std::string Dump(xmlDocPtr doc, xmlNodePtr node)
{
    std::unique_ptr<xmlOutputBuffer, OutputBufferCloser> out(xmlAllocOutputBuffer(nullptr));
    if (!out) throw std::bad_alloc();
    // Level 0 and format 0 keep libxml2 from adding indentation, which would come back as extra
    // text when the output is parsed.
    xmlNodeDumpOutput(out.get(), doc, node, 0, 0, "UTF-8");
    xmlOutputBufferFlush(out.get());
    // The bytes are copied into the string before out is destroyed, because the content belongs to
    // the buffer.
    return std::string(reinterpret_cast<const char*>(xmlOutputBufferGetContent(out.get())),
                       xmlOutputBufferGetSize(out.get()));
}

// Line feed, carriage return and tab become character references because a parser turns the
// literal characters in an attribute value into spaces. Bytes of multi-byte UTF-8 sequences match
// none of the cases and pass through unchanged.
void AppendEscapedAttributeValue(std::string& out, std::string_view value)
{
    for (char c : value) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        case '\t': out += "&#9;"; break;
        default: out += c; break;
        }
    }
}

// An element's serialisation with temporary declarations for the namespaces it uses from outside.
std::string SerializeElement(xmlDocPtr doc, xmlNodePtr root)
{
    // Pairs each temporary declaration with the element carrying it, so that the tree can be
    // restored after the dump.
    std::vector<std::pair<xmlNodePtr, xmlNsPtr>> added;
    NsScope scope;
    // Does nothing when the prefix already leads to the same URI here. A missing default namespace
    // is declared on the element itself, and only for element names, since unprefixed attributes
    // do not take the default namespace. A missing prefix is declared on the root, so one
    // declaration serves later uses as well: if p is declared only on an ancestor of root, root
    // carries it during the dump.
    auto declare = [&](xmlNodePtr element, xmlNodePtr owner, xmlNsPtr ns) {
        if (ns == nullptr || IsXmlNamespace(ns)) return;
        xmlNsPtr bound = scope.Lookup(ns->prefix);
        if (bound == ns || (bound != nullptr && View(bound->href) == View(ns->href))) return;
        if (ns->prefix == nullptr && owner->type == XML_ELEMENT_NODE) {
            if (xmlNsPtr d = xmlNewNs(element, ns->href, nullptr)) {
                added.emplace_back(element, d);
                scope.AddToCurrentFrame(d);
            }
        } else if (ns->prefix != nullptr && bound == nullptr) {
            if (xmlNsPtr d = xmlNewNs(root, ns->href, ns->prefix)) {
                added.emplace_back(root, d);
                scope.AddRootLevel(d);
            }
        }
    };
    WalkTree(
        root,
        [&](xmlNodePtr n) {
            if (n->type != XML_ELEMENT_NODE) return false;
            scope.Push(n);
            declare(n, n, n->ns);
            if (n->ns == nullptr && LiteralColon(n) == std::string_view::npos) {
                // An element in no namespace under a default namespace says so: read back
                // without xmlns="" it would be in the default namespace.
                xmlNsPtr bound = scope.Lookup(nullptr);
                // An empty href means that the default namespace is already switched off here, so
                // no second declaration is needed.
                if (bound != nullptr && !View(bound->href).empty()) {
                    if (xmlNsPtr d = xmlNewNs(n, reinterpret_cast<const xmlChar*>(""), nullptr)) {
                        added.emplace_back(n, d);
                        scope.AddToCurrentFrame(d);
                    }
                }
            }
            for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
                declare(n, reinterpret_cast<xmlNodePtr>(a), a->ns);
            }
            return true;
        },
        [&](xmlNodePtr n) {
            if (n->type == XML_ELEMENT_NODE) scope.Pop();
        });
    std::string text;
    // The temporary declarations have to come off the tree whatever happens, so an exception is
    // held back here and the caller gets an empty string instead.
    try {
        text = Dump(doc, root);
    } catch (...) {
        text.clear();
    }
    for (auto it = added.rbegin(); it != added.rend(); ++it) {
        xmlNodePtr element = it->first;
        // link addresses the pointer that leads to the declaration, so the first entry of nsDef
        // and a later one are taken out in the same way.
        xmlNsPtr* link = &element->nsDef;
        while (*link != nullptr && *link != it->second) link = &(*link)->next;
        if (*link != nullptr) *link = it->second->next;
        it->second->next = nullptr;
        xmlFreeNs(it->second);
    }
    return text;
}

// Copies one node without its child nodes, but an element with its declarations and attributes.
// The map, shared by all calls of one CopyNodes run, leads from a source declaration to its copy,
// so descendants refer to the copied ancestor; declarations from outside the copied part come from
// the pool. The pool must therefore live as long as the copy refers to it. Null means a node type
// that is not copied, while failed allocations throw.
xmlNodePtr CopyShallow(xmlDocPtr doc, xmlNodePtr src, std::unordered_map<xmlNsPtr, xmlNsPtr>& map, NamespacePool& pool)
{
    auto mapNs = [&](xmlNsPtr ns) -> xmlNsPtr {
        if (ns == nullptr || IsXmlNamespace(ns)) return ns;
        auto it = map.find(ns);
        return it != map.end() ? it->second : pool.Get(ns->prefix, ns->href);
    };
    // TextOf joins the pieces of the value, so the copy holds a single text node, or no child at
    // all for an empty value.
    auto copyValue = [&](xmlAttrPtr from, xmlAttrPtr to) {
        const std::string value = TextOf(reinterpret_cast<xmlNodePtr>(from));
        if (!value.empty()) {
            xmlNodePtr text = xmlNewDocTextLen(doc, Chars(value), static_cast<int>(value.size()));
            if (text == nullptr) throw std::bad_alloc();
            LinkChild(reinterpret_cast<xmlNodePtr>(to), text, nullptr);
        }
    };
    xmlNodePtr copy = nullptr;
    switch (src->type) {
    case XML_ELEMENT_NODE: {
        copy = xmlNewDocNode(doc, nullptr, src->name, nullptr);
        if (copy == nullptr) throw std::bad_alloc();
        try {
            // Declarations are copied before any name is mapped, because the element's own name
            // and attributes may use them.
            for (xmlNsPtr ns = src->nsDef; ns != nullptr; ns = ns->next) {
                if (xmlNsPtr d = xmlNewNs(copy, ns->href, ns->prefix)) map[ns] = d;
            }
            copy->ns = mapNs(src->ns);
            for (xmlAttrPtr a = src->properties; a != nullptr; a = a->next) {
                xmlAttrPtr ca = xmlNewDocProp(doc, a->name, nullptr);
                if (ca == nullptr) throw std::bad_alloc();
                // Linked before its value is copied, so that xmlFreeNode in the handler below
                // releases the attribute too if copyValue throws.
                LinkAttribute(copy, ca, nullptr);
                ca->ns = mapNs(a->ns);
                copyValue(a, ca);
            }
        } catch (...) {
            xmlFreeNode(copy);
            throw;
        }
        break;
    }
    case XML_ATTRIBUTE_NODE: {
        xmlAttrPtr ca = xmlNewDocProp(doc, src->name, nullptr);
        if (ca == nullptr) throw std::bad_alloc();
        ca->ns = mapNs(src->ns);
        copy = reinterpret_cast<xmlNodePtr>(ca);
        try {
            copyValue(reinterpret_cast<xmlAttrPtr>(src), ca);
        } catch (...) {
            xmlFreeProp(ca);
            throw;
        }
        break;
    }
    case XML_TEXT_NODE: copy = xmlNewDocTextLen(doc, src->content, xmlStrlen(src->content)); break;
    case XML_CDATA_SECTION_NODE: copy = xmlNewCDataBlock(doc, src->content, xmlStrlen(src->content)); break;
    case XML_COMMENT_NODE: copy = xmlNewDocComment(doc, src->content); break;
    case XML_PI_NODE: copy = xmlNewDocPI(doc, src->name, src->content); break;
    case XML_ENTITY_REF_NODE: copy = xmlNewReference(doc, src->name); break;
    default: return nullptr;
    }
    // Unsupported types have already returned above, so null at this point can only be a failed
    // allocation.
    if (copy == nullptr) throw std::bad_alloc();
    return copy;
}

// Copies src (with its descendants when deep); with a budget, copying stops once the copied
// text and nodes would exceed it (*overBudget then tells).
xmlNodePtr CopyNodes(xmlDocPtr doc, xmlNodePtr src, bool deep, NamespacePool& pool, std::size_t* budget,
                     bool* overBudget)
{
    std::unordered_map<xmlNsPtr, xmlNsPtr> map;
    xmlNodePtr top = nullptr;
    std::vector<std::pair<xmlNodePtr, xmlNodePtr>> open;  // source element, its copy
    try {
        WalkTree(
            src,
            [&](xmlNodePtr n) {
                if (budget != nullptr) {
                    // A text of 10 bytes costs 42. An element has null content, for which
                    // xmlStrlen gives 0, and costs 32. The budget is reduced in place, so
                    // successive calls draw on the same amount.
                    const std::size_t cost = kNodeCost + static_cast<std::size_t>(xmlStrlen(n->content));
                    if (*overBudget || cost > *budget) {
                        *overBudget = true;
                        return false;
                    }
                    *budget -= cost;
                }
                xmlNodePtr copy = CopyShallow(doc, n, map, pool);
                if (copy == nullptr) return false;
                // The first node copied becomes the result and stays unlinked for the caller to
                // place. Later copies go under the innermost open element.
                if (top == nullptr) {
                    top = copy;
                } else {
                    LinkChild(open.back().second, copy, nullptr);
                }
                // Only elements can be the parent of a later copy, so only they are put on the
                // open stack.
                if (n->type != XML_ELEMENT_NODE) return false;
                open.emplace_back(n, copy);
                return deep;
            },
            [&](xmlNodePtr n) {
                // Comparing with n keeps the parent's entry in place when the node being left was
                // never pushed.
                if (!open.empty() && open.back().first == n) open.pop_back();
            });
    } catch (...) {
        // Each later copy is linked below top as soon as it exists, so freeing top releases the
        // whole partial copy.
        if (top != nullptr) FreeSubtree(top);
        throw;
    }
    return top;
}

// Expands the entity references of the document one level; tells how many it replaced.
HRESULT ExpandEntityReferences(xmlDocPtr doc, NamespacePool& pool, std::size_t& budget, std::size_t* replaced)
{
    // References are collected first and replaced afterwards, because replacing them during the
    // walk would change the links it follows.
    std::vector<xmlNodePtr> references;
    WalkTree(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr n) {
        if (n->type == XML_ENTITY_REF_NODE) {
            references.push_back(n);
            // The child pointer of a reference node leads to the entity declaration, which is not
            // part of the content and must not be walked.
            return false;
        }
        if (n->type == XML_ELEMENT_NODE) {
            // Attributes hang on properties, not among the children, so references inside their
            // values are gathered separately.
            for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
                for (xmlNodePtr c = a->children; c != nullptr; c = c->next) {
                    if (c->type == XML_ENTITY_REF_NODE) references.push_back(c);
                }
            }
            return true;
        }
        // The DTD is not entered. References inside an entity's own content stay there and are
        // expanded in the copies, one round later.
        return n->type == XML_DOCUMENT_NODE;
    });
    *replaced = references.size();
    for (xmlNodePtr ref : references) {
        auto* entity = reinterpret_cast<xmlEntityPtr>(ref->children);
        // Only internal entities have content; external ones are never loaded.
        if (entity != nullptr && entity->type == XML_ENTITY_DECL && entity->etype == XML_INTERNAL_GENERAL_ENTITY) {
            // Copies go in front of the reference one by one, which keeps their order. If the
            // entity holds "x", a reference to b and "y", all three are inserted and the reference
            // to b waits for the next call.
            for (xmlNodePtr c = entity->children; c != nullptr; c = c->next) {
                bool overBudget = false;
                // A copy cut short by the budget is linked as well, so the document owns it and
                // frees it later.
                if (xmlNodePtr copy = CopyNodes(doc, c, true, pool, &budget, &overBudget)) {
                    LinkChild(ref->parent, copy, ref);
                }
                if (overBudget) return XML_E_EXPANSION_LIMIT;
            }
        }
        // Reached also when nothing was inserted, so a reference without an internal entity simply
        // disappears. Freeing the reference node leaves the entity declaration alone, which other
        // references may share.
        xmlUnlinkNode(ref);
        xmlFreeNode(ref);
    }
    return S_OK;
}

// CDATA sections do not count as text here, so they end a run and stay separate nodes.
bool IsTextFollowedByText(xmlNodePtr node)
{
    return node->type == XML_TEXT_NODE && node->next != nullptr && node->next->type == XML_TEXT_NODE;
}

// Joins each run of adjacent text nodes into its first node, copying every text once;
// XML_E_TEXT_LIMIT when a joined text would be longer than kMaxTextBytes.
HRESULT MergeAdjacentText(xmlNodePtr parent)
{
    std::string joined;
    for (xmlNodePtr c = parent->children; c != nullptr; c = c->next) {
        if (!IsTextFollowedByText(c)) continue;
        joined.assign(View(c->content));
        // Each pass removes the node after c and looks at the new neighbour. c itself stays in the
        // tree, so the outer loop can go on from it.
        while (IsTextFollowedByText(c)) {
            xmlNodePtr next = c->next;
            // Checked before appending, so joined does not grow past the limit here. A text
            // without a text neighbour is not measured in this function; CheckTextLengths covers
            // it.
            if (joined.size() + static_cast<std::size_t>(xmlStrlen(next->content)) > kMaxTextBytes) {
                return XML_E_TEXT_LIMIT;
            }
            joined += View(next->content);
            xmlUnlinkNode(next);
            xmlFreeNode(next);
        }
        xmlNodeSetContentLen(c, Chars(joined), static_cast<int>(joined.size()));
    }
    return S_OK;
}

// XML_E_TEXT_LIMIT when a text, attribute value, comment or processing instruction of the
// document is longer than kMaxTextBytes.
HRESULT CheckTextLengths(xmlDocPtr doc)
{
    HRESULT result = S_OK;
    // An attribute keeps its value in child nodes, whose lengths are added up, while the other
    // types hold their text in content. A length of exactly kMaxTextBytes still passes.
    auto tooLong = [](xmlNodePtr n) {
        std::size_t length = 0;
        if (n->type == XML_ATTRIBUTE_NODE) {
            for (xmlNodePtr c = n->children; c != nullptr; c = c->next) length += xmlStrlen(c->content);
        } else {
            length = static_cast<std::size_t>(xmlStrlen(n->content));
        }
        return length > kMaxTextBytes;
    };
    WalkTree(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr n) {
        // After the first failure the remaining nodes are declined, so the walk runs out without
        // measuring more.
        if (FAILED(result)) return false;
        if (n->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
                if (tooLong(reinterpret_cast<xmlNodePtr>(a))) result = XML_E_TEXT_LIMIT;
            }
            return true;
        }
        if (n->type == XML_DOCUMENT_NODE) return true;
        if (tooLong(n)) result = XML_E_TEXT_LIMIT;
        return false;
    });
    return result;
}

}  // namespace

// Gives the name as written, with its prefix, or a fixed "#" name for nodes that have none. A name
// without namespace is returned as stored, so a literal "p:x" keeps its prefix. Processing
// instructions and entity references yield their stored name.
std::string QualifiedName(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
        if (node->ns != nullptr && node->ns->prefix != nullptr) {
            std::string name(View(node->ns->prefix));
            name += ':';
            name += View(node->name);
            return name;
        }
        return std::string(View(node->name));
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    default: return std::string(View(node->name));
    }
}

// The result is a view into the node's own name, so it ends when the node is renamed or freed. An
// unresolved "p:item" yields "item", as it would with a namespace.
std::string_view LocalName(xmlNodePtr node)
{
    switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
        const std::string_view name = View(node->name);
        const std::size_t colon = LiteralColon(node);
        return colon == std::string_view::npos ? name : name.substr(colon + 1);
    }
    case XML_PI_NODE:
    case XML_ENTITY_REF_NODE: return View(node->name);
    default: return {};
    }
}

// Takes the prefix from the namespace if there is one, else from the literal name: "p" for an
// unresolved "p:item". As a view it lives no longer than the string it points into.
std::string_view PrefixOf(xmlNodePtr node)
{
    if (!IsElementOrAttribute(node)) return {};
    if (node->ns != nullptr) return View(node->ns->prefix);
    const std::size_t colon = LiteralColon(node);
    return colon == std::string_view::npos ? std::string_view() : View(node->name).substr(0, colon);
}

// An unresolved literal prefix has no URI, so the result is empty even where PrefixOf returns
// something.
std::string_view NamespaceUriOf(xmlNodePtr node)
{
    if (!IsElementOrAttribute(node) || node->ns == nullptr) return {};
    return View(node->ns->href);
}

bool HasQualifiedName(xmlNodePtr node, std::string_view qualifiedName)
{
    if (node->ns == nullptr || node->ns->prefix == nullptr) {
        // Without measuring the name first: most names differ in their first bytes.
        const xmlChar* name = node->name;
        if (name == nullptr) return qualifiedName.empty();
        std::size_t i = 0;
        for (; i < qualifiedName.size(); ++i) {
            // The end of name is tested before the comparison, so a zero character inside
            // qualifiedName cannot carry the loop past the terminator.
            if (name[i] == '\0' || name[i] != static_cast<unsigned char>(qualifiedName[i])) return false;
        }
        // The stored name has to end here too, otherwise "item" would match "items".
        return name[i] == '\0';
    }
    const std::string_view name = View(node->name);
    const std::string_view prefix = View(node->ns->prefix);
    // The length test comes first and makes the index of the colon valid. For prefix "a" and name
    // "b" the length must be 1 + 1 + 1 = 3.
    return qualifiedName.size() == prefix.size() + 1 + name.size() && qualifiedName.starts_with(prefix) &&
           qualifiedName[prefix.size()] == ':' && qualifiedName.ends_with(name);
}

std::string TextOf(xmlNodePtr node)
{
    switch (node->type) {
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return std::string(View(node->content));
    case XML_ATTRIBUTE_NODE:
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE: {
        std::string text;
        if (node->type == XML_ATTRIBUTE_NODE) {
            for (xmlNodePtr c = node->children; c != nullptr; c = c->next) text += View(c->content);
            return text;
        }
        // Collects text and CDATA of all descendants in document order. Comments and processing
        // instructions inside an element add nothing, although each returns its own content when
        // asked directly.
        WalkTree(node, [&](xmlNodePtr n) {
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                text += View(n->content);
                return false;
            }
            return n->type == XML_ELEMENT_NODE || n->type == XML_DOCUMENT_NODE;
        });
        return text;
    }
    default: return {};
    }
}

// Tells whether _private, the field libxml2 leaves to the application, is set on the root or
// anything below it, including attributes and the text nodes of their values.
bool SubtreeHasWrappers(xmlNodePtr root)
{
    bool found = false;
    WalkTree(root, [&](xmlNodePtr n) {
        if (found) return false;
        if (n->_private != nullptr) {
            found = true;
            return false;
        }
        if (n->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = n->properties; a != nullptr && !found; a = a->next) {
                // The recursive call reaches the child nodes of the attribute, which the walk over
                // elements does not visit.
                if (a->_private != nullptr || SubtreeHasWrappers(reinterpret_cast<xmlNodePtr>(a))) found = true;
            }
        }
        // Below an entity reference lies the shared entity declaration, not content of this
        // subtree.
        return !found && n->type != XML_ENTITY_REF_NODE;
    });
    return found;
}

// Neither call unlinks root, so it must already be out of its parent's and siblings' lists, or
// they keep pointers to freed memory.
void FreeSubtree(xmlNodePtr root)
{
    if (root->type == XML_ATTRIBUTE_NODE) {
        xmlFreeProp(reinterpret_cast<xmlAttrPtr>(root));
    } else {
        xmlFreeNode(root);
    }
}

// Puts child in front of before, or at the end when before is null. Unlike xmlAddChild it does not
// merge adjacent texts and free the added node, so the caller's pointer stays valid. The child
// must be unlinked, and before must be a child of parent; neither is checked, and child->doc is
// left as it is.
void LinkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before)
{
    child->parent = parent;
    if (before != nullptr) {
        child->next = before;
        child->prev = before->prev;
        if (before->prev != nullptr) {
            before->prev->next = child;
        } else {
            parent->children = child;
        }
        before->prev = child;
    } else {
        child->next = nullptr;
        child->prev = parent->last;
        if (parent->last != nullptr) {
            parent->last->next = child;
        } else {
            parent->children = child;
        }
        parent->last = child;
    }
}

// The attribute counterpart of LinkChild. An element has no pointer to its last attribute, so
// appending walks the list. Names are not compared, so avoiding duplicates is up to the caller.
void LinkAttribute(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr before)
{
    attribute->parent = element;
    if (before != nullptr) {
        attribute->next = before;
        attribute->prev = before->prev;
        if (before->prev != nullptr) {
            before->prev->next = attribute;
        } else {
            element->properties = attribute;
        }
        before->prev = attribute;
        return;
    }
    attribute->next = nullptr;
    xmlAttrPtr last = element->properties;
    if (last == nullptr) {
        attribute->prev = nullptr;
        element->properties = attribute;
        return;
    }
    while (last->next != nullptr) last = last->next;
    last->next = attribute;
    attribute->prev = last;
}

// Compares names as written, prefix included, not namespace URIs. A null element or a node of
// another type gives null.
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qualifiedName)
{
    if (element == nullptr || element->type != XML_ELEMENT_NODE) return nullptr;
    for (xmlAttrPtr a = element->properties; a != nullptr; a = a->next) {
        if (HasQualifiedName(reinterpret_cast<xmlNodePtr>(a), qualifiedName)) return a;
    }
    return nullptr;
}

// The pool owns its declarations, so no node that will still be used may refer to them by now.
NamespacePool::~NamespacePool()
{
    if (m_head != nullptr) xmlFreeNsList(m_head);
}

// Returns an existing entry for the same prefix and URI, so the list grows only with distinct
// pairs. Entries stay at their address until the pool is destroyed. Passing no node to xmlNewNs
// creates a declaration attached to no element.
xmlNsPtr NamespacePool::Get(const xmlChar* prefix, const xmlChar* href)
{
    for (xmlNsPtr ns = m_head; ns != nullptr; ns = ns->next) {
        if (SamePrefix(ns->prefix, prefix) && View(ns->href) == View(href)) return ns;
    }
    xmlNsPtr ns = xmlNewNs(nullptr, href, prefix);
    if (ns == nullptr) throw std::bad_alloc();
    ns->next = m_head;
    m_head = ns;
    return ns;
}

// Afterwards the names in the subtree refer only to declarations inside it, to the pool, or to the
// xml namespace. It must run while the outer declarations still exist, because their prefix and
// URI are read to make the pool entries.
void DetachScope(xmlNodePtr root, NamespacePool& pool)
{
    if (!IsElementOrAttribute(root)) return;
    NsScope scope;
    auto fix = [&](xmlNsPtr& ns) {
        // Compares pointers, not URIs: what matters is whether this very declaration travels with
        // the subtree.
        if (ns != nullptr && !IsXmlNamespace(ns) && scope.Lookup(ns->prefix) != ns) {
            ns = pool.Get(ns->prefix, ns->href);
        }
    };
    WalkTree(
        root,
        [&](xmlNodePtr n) {
            // An attribute on its own brings no declarations along, so its namespace goes to the
            // pool.
            if (n->type == XML_ATTRIBUTE_NODE) {
                fix(n->ns);
                return false;
            }
            if (n->type != XML_ELEMENT_NODE) return false;
            scope.Push(n);
            fix(n->ns);
            for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) fix(a->ns);
            return true;
        },
        [&](xmlNodePtr n) {
            if (n->type == XML_ELEMENT_NODE) scope.Pop();
        });
}

// The counterpart of DetachScope: gives the names of a subtree declarations that are visible in
// its new place. The root must already be linked, because the outer scope is read from
// root->parent.
void AdoptScope(xmlDocPtr doc, xmlNodePtr root)
{
    if (!IsElementOrAttribute(root)) return;
    NsScope scope;
    scope.AddAncestors(root->parent);

    // Declares a namespace for a name of owner: an element declares it on itself (shadowing an
    // outer declaration of the prefix if need be); an attribute needs a prefix unbound here
    // (its own, else a fresh one) declared on its element.
    auto declare = [&](xmlNodePtr owner, bool isElementName, bool ownerInScope, const xmlChar* prefix,
                       const xmlChar* href) -> xmlNsPtr {
        if (isElementName) {
            // xmlNewNs gives null when the element itself already declares this prefix. Control
            // then goes on to the part below, which picks a fresh prefix.
            if (xmlNsPtr d = xmlNewNs(owner, href, prefix)) {
                scope.AddToCurrentFrame(d);
                return d;
            }
        }
        std::string fresh;
        // If an attribute needs p for one URI while p is bound to another here, it gets "ns0", or
        // the next free name, instead.
        if (prefix == nullptr || scope.Lookup(prefix) != nullptr) {
            fresh = scope.FreshPrefix();
            prefix = Chars(fresh);
        }
        xmlNsPtr d = xmlNewNs(owner, href, prefix);
        if (d == nullptr) throw std::bad_alloc();
        // When the walked root is an attribute, its element was never pushed and there is no frame
        // to add to, so the declaration goes to the root level.
        if (ownerInScope) {
            scope.AddToCurrentFrame(d);
        } else {
            scope.AddRootLevel(d);
        }
        return d;
    };
    auto fix = [&](xmlNodePtr n, xmlNodePtr element, bool elementInScope) {
        if (n->ns == nullptr) {
            // A literal prefix is resolved now if the new place binds it: "p:x" turns into the
            // name "x" with the namespace of p. If p is unbound or its URI is empty, the name
            // stays as it is.
            const std::size_t colon = LiteralColon(n);
            if (colon == std::string_view::npos) return;
            const std::string prefix(View(n->name).substr(0, colon));
            if (prefix == kXmlnsPrefix) return;
            xmlNsPtr found =
                prefix == kXmlPrefix ? xmlSearchNs(doc, element, Chars(prefix)) : scope.Lookup(Chars(prefix));
            if (found == nullptr || found->href == nullptr || *found->href == 0) return;
            // Has to be a copy, because xmlNodeSetName replaces the string the view points into.
            const std::string local(View(n->name).substr(colon + 1));
            xmlNodeSetName(n, Chars(local));
            n->ns = found;
            return;
        }
        // The xml namespace object belongs to a document, so it is looked up again for the
        // document given here.
        if (IsXmlNamespace(n->ns)) {
            n->ns = xmlSearchNs(doc, element, n->ns->prefix);
            return;
        }
        const bool isElementName = n->type == XML_ELEMENT_NODE;
        xmlNsPtr bound = scope.Lookup(n->ns->prefix);
        if (bound == n->ns) return;
        // The same prefix with the same URI is already declared, so that declaration is used. An
        // attribute cannot use one without prefix, since the default namespace does not apply to
        // it, and goes on to get a prefix of its own.
        if (bound != nullptr && View(bound->href) == View(n->ns->href) && (isElementName || bound->prefix != nullptr)) {
            n->ns = bound;
            return;
        }
        n->ns = declare(element, isElementName, elementInScope, n->ns->prefix, n->ns->href);
    };
    WalkTree(
        root,
        [&](xmlNodePtr n) {
            if (n->type == XML_ATTRIBUTE_NODE) {
                if (n->parent != nullptr) fix(n, n->parent, false);
                return false;
            }
            if (n->type != XML_ELEMENT_NODE) return false;
            scope.Push(n);
            // The element's name comes before its attributes, so they can use a declaration that
            // was just added for it.
            fix(n, n, true);
            for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) fix(reinterpret_cast<xmlNodePtr>(a), n, true);
            return true;
        },
        [&](xmlNodePtr n) {
            if (n->type == XML_ELEMENT_NODE) scope.Pop();
        });
}

// For a document each top-level node is written followed by CR LF, and no XML declaration is added
// here. An attribute is written as its name and quoted value. Types not listed give an empty
// string.
std::string SerializeNode(xmlDocPtr doc, xmlNodePtr node)
{
    switch (node->type) {
    case XML_DOCUMENT_NODE: {
        std::string text;
        for (xmlNodePtr c = node->children; c != nullptr; c = c->next) {
            text += SerializeNode(doc, c);
            text += "\r\n";
        }
        return text;
    }
    case XML_ATTRIBUTE_NODE: {
        std::string text = QualifiedName(node);
        text += "=\"";
        AppendEscapedAttributeValue(text, TextOf(node));
        text += '"';
        return text;
    }
    case XML_ELEMENT_NODE: return SerializeElement(doc, node);
    case XML_TEXT_NODE:
    case XML_CDATA_SECTION_NODE:
    case XML_COMMENT_NODE:
    case XML_PI_NODE: return Dump(doc, node);
    default: return {};
    }
}

// A null budget switches off the accounting, so the null overBudget is never touched. The copy
// comes back unlinked and may refer to the pool, which AdoptScope resolves once the copy is in
// place.
xmlNodePtr CopySubtree(xmlDocPtr doc, xmlNodePtr src, bool deep, NamespacePool& pool)
{
    return CopyNodes(doc, src, deep, pool, nullptr, nullptr);
}

// Brings a parsed document into the form used afterwards: no entity references, no split texts
// after expansion, no overlong texts, blanks removed unless wanted, and no DTD. The budget is
// shared by all rounds of expansion. A failure returns at once and leaves the document half
// processed.
HRESULT NormalizeParsed(xmlDocPtr doc, bool preserveWhiteSpace, std::size_t budget)
{
    bool expanded = false;
    {
        // Copied entity content may refer to this pool, so it has to live until AdoptScope has
        // rebound the names below.
        NamespacePool entityPool;
        for (int round = 0;; ++round) {
            std::size_t replaced = 0;
            const HRESULT hr = ExpandEntityReferences(doc, entityPool, budget, &replaced);
            if (FAILED(hr)) return hr;
            if (replaced == 0) break;
            expanded = true;
            // Each round opens one level of nesting. If kMaxEntityDepth were 2, rounds 0 and 1
            // could replace references, but a replacement in round 2 would fail. This also ends a
            // chain that never runs out of references.
            if (round >= kMaxEntityDepth) return XML_E_EXPANSION_LIMIT;
        }
        if (expanded) {
            // Copied entity content may use namespaces of the places it was expanded in.
            for (xmlNodePtr c = doc->children; c != nullptr; c = c->next) AdoptScope(doc, c);
            // Collected before merging, since merging frees text nodes the walk might still step
            // through. Attributes are included because their values are text children too.
            std::vector<xmlNodePtr> parents;
            WalkTree(reinterpret_cast<xmlNodePtr>(doc), [&](xmlNodePtr n) {
                if (n->type == XML_ELEMENT_NODE) {
                    parents.push_back(n);
                    for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
                        parents.push_back(reinterpret_cast<xmlNodePtr>(a));
                    }
                    return true;
                }
                return n->type == XML_DOCUMENT_NODE;
            });
            for (xmlNodePtr p : parents) {
                const HRESULT hr = MergeAdjacentText(p);
                if (FAILED(hr)) return hr;
            }
        }
    }
    // Comes after merging, when the texts have their final length. Without any expansion it is the
    // only length check made here.
    if (const HRESULT hr = CheckTextLengths(doc); FAILED(hr)) return hr;

    if (!preserveWhiteSpace) {
        std::vector<xmlNodePtr> blanks;
        // A stack of the white space setting in force, one entry for each open element above a
        // first entry for the document, so back() is valid throughout the walk.
        std::vector<bool> preserve{false};
        WalkTree(
            reinterpret_cast<xmlNodePtr>(doc),
            [&](xmlNodePtr n) {
                if (n->type == XML_TEXT_NODE) {
                    // Only noted here and removed after the walk, which still needs the node's
                    // links. Blank CDATA sections have another type and stay.
                    if (!preserve.back() && IsWhitespaceOnly(n->content)) blanks.push_back(n);
                    return false;
                }
                if (n->type != XML_ELEMENT_NODE) return n->type == XML_DOCUMENT_NODE;
                bool keep = preserve.back();
                // Starting from the inherited setting, xml:space="preserve" or "default" changes
                // it for this element and its descendants. Other values leave it unchanged.
                for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
                    if (IsXmlNamespace(a->ns) && View(a->name) == "space") {
                        const std::string value = TextOf(reinterpret_cast<xmlNodePtr>(a));
                        if (value == "preserve") keep = true;
                        if (value == "default") keep = false;
                    }
                }
                preserve.push_back(keep);
                return true;
            },
            [&](xmlNodePtr n) {
                if (n->type == XML_ELEMENT_NODE) preserve.pop_back();
            });
        for (xmlNodePtr n : blanks) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
    }

    // The DTD owns the entity declarations that reference nodes pointed to, so it can go only
    // after expansion. The document's pointer is cleared because xmlFreeDtd does not do so, and
    // freeing the document would otherwise release the DTD twice.
    if (xmlDtdPtr dtd = doc->intSubset) {
        xmlUnlinkNode(reinterpret_cast<xmlNodePtr>(dtd));
        doc->intSubset = nullptr;
        xmlFreeDtd(dtd);
    }
    // The external subset is not in the document's child list, so clearing the pointer is enough
    // before freeing it.
    if (xmlDtdPtr dtd = doc->extSubset) {
        doc->extSubset = nullptr;
        xmlFreeDtd(dtd);
    }
    return S_OK;
}

// Moves the top-level nodes, with all below them, behind whatever the target already holds and in
// the same order. The source document is left without children but is not freed.
void MoveDocumentContent(xmlDocPtr from, xmlDocPtr to)
{
    xmlNodePtr next = nullptr;
    for (xmlNodePtr c = from->children; c != nullptr; c = next) {
        // Read before unlinking, which clears c->next.
        next = c->next;
        xmlUnlinkNode(c);
        WalkTree(c, [&](xmlNodePtr n) {
            n->doc = to;
            if (n->type == XML_ELEMENT_NODE) {
                for (xmlAttrPtr a = n->properties; a != nullptr; a = a->next) {
                    // The ID table of the old document refers to this attribute, so the entry has
                    // to go while the attribute still belongs to that document.
                    if (a->atype == XML_ATTRIBUTE_ID) xmlRemoveID(from, a);
                    a->doc = to;
                    for (xmlNodePtr t = a->children; t != nullptr; t = t->next) t->doc = to;
                    // The xml namespace object stays with the old document, so it is replaced by
                    // that of the new one. Other declarations hang on elements and move along with
                    // them.
                    if (IsXmlNamespace(a->ns)) a->ns = xmlSearchNs(to, n, a->ns->prefix);
                }
                if (IsXmlNamespace(n->ns)) n->ns = xmlSearchNs(to, n, n->ns->prefix);
            }
            return true;
        });
        LinkChild(reinterpret_cast<xmlNodePtr>(to), c, nullptr);
    }
}

bool StartsWithXmlDeclaration(std::string_view bytes)
{
    // Compares characters of step bytes each, starting after offset bytes; lowByte tells which
    // byte of a character holds the ASCII value.
    auto matches = [&](std::size_t offset, std::size_t step, std::size_t lowByte) {
        static constexpr std::string_view kDecl = "<?xml";
        // Needs the five characters of the declaration's start and one more after them. With a
        // UTF-16 byte order mark that makes 2 + 6 * 2 = 14 bytes.
        if (bytes.size() < offset + (kDecl.size() + 1) * step) return false;
        for (std::size_t i = 0; i <= kDecl.size(); ++i) {
            for (std::size_t b = 0; b < step; ++b) {
                const char c = bytes[offset + i * step + b];
                if (b == lowByte) {
                    // After the five characters white space must follow, which keeps a processing
                    // instruction named "xml-stylesheet" from matching.
                    if (i < kDecl.size() ? c != kDecl[i] : !(c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
                        return false;
                    }
                } else if (c != 0) {
                    // The other byte of a two-byte character has to be zero, as it is for ASCII in
                    // UTF-16.
                    return false;
                }
            }
        }
        return true;
    };
    // A byte order mark settles the encoding, so only one layout is tried: UTF-8, little-endian
    // UTF-16 or big-endian UTF-16. Without a mark all three are tried from the first byte.
    if (bytes.starts_with("\xEF\xBB\xBF")) return matches(3, 1, 0);
    if (bytes.starts_with("\xFF\xFE")) return matches(2, 2, 0);
    if (bytes.starts_with("\xFE\xFF")) return matches(2, 2, 1);
    return matches(0, 1, 0) || matches(0, 2, 0) || matches(0, 2, 1);
}

}  // namespace wren::xml
