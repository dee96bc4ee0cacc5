#pragma once
// Internal to platform/xml: operations on libxml2 trees that the DOM objects share.
//
// Namespace invariants kept by these helpers:
// - an attached node (and attribute) refers to the nearest declaration of its prefix, or to
//   the document's "xml" namespace;
// - a detached subtree refers only to declarations inside it or to namespaces of the
//   document's NamespacePool, which lives as long as the document;
// - an element or attribute named with a prefix but without namespace ("p:name" from
//   createElement) takes the namespace of p when it is put where p is declared.

#include "platform/com/HResult.h"

#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace wren::xml {

// A libxml2 document owned on its own (not yet, or no longer, held by a DOM document).
struct DocDeleter {
    void operator()(xmlDocPtr doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocDeleter>;

inline std::string_view View(const xmlChar* s)
{
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}
inline const xmlChar* Chars(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Names as the DOM shows them.
std::string QualifiedName(xmlNodePtr node);  // "p:name"; "#text", "#comment", ... for other kinds
std::string_view LocalName(xmlNodePtr node);
std::string_view PrefixOf(xmlNodePtr node);
std::string_view NamespaceUriOf(xmlNodePtr node);
bool HasQualifiedName(xmlNodePtr node, std::string_view qualifiedName);

// The DOM text: of elements and documents the text of all descendants; of attributes their
// value; of character data and processing instructions their content.
std::string TextOf(xmlNodePtr node);

// Visits root and its descendants in document order (attributes are not visited unless
// root is one). enter(node) returns whether to descend; leave(node) follows the subtree.
template <class Enter, class Leave>
void WalkTree(xmlNodePtr root, Enter&& enter, Leave&& leave)
{
    xmlNodePtr node = root;
    for (;;) {
        if (enter(node) && node->children != nullptr && node->type != XML_ENTITY_REF_NODE) {
            node = node->children;
            continue;
        }
        for (;;) {
            leave(node);
            if (node == root) {
                return;
            }
            if (node->next != nullptr) {
                node = node->next;
                break;
            }
            node = node->parent;
        }
    }
}
template <class Enter>
void WalkTree(xmlNodePtr root, Enter&& enter)
{
    WalkTree(root, enter, [](xmlNodePtr) {});
}

// Whether any node of the subtree (attributes included) has a DOM object.
bool SubtreeHasWrappers(xmlNodePtr root);
// Frees a subtree that is linked nowhere.
void FreeSubtree(xmlNodePtr root);

// Links child (linked nowhere) under parent before `before` (null: at the end); parent may be
// an element, a document or an attribute. No merging of text nodes.
void LinkChild(xmlNodePtr parent, xmlNodePtr child, xmlNodePtr before);
// Links attribute (linked nowhere) into element's attributes before `before` (null: at the end).
void LinkAttribute(xmlNodePtr element, xmlAttrPtr attribute, xmlAttrPtr before);
// The attribute of element with that qualified name, or null.
xmlAttrPtr FindAttribute(xmlNodePtr element, std::string_view qualifiedName);

// Namespaces that detached nodes refer to; owned by the document.
class NamespacePool {
public:
    NamespacePool() = default;
    ~NamespacePool();
    NamespacePool(const NamespacePool&) = delete;
    NamespacePool& operator=(const NamespacePool&) = delete;
    xmlNsPtr Get(const xmlChar* prefix, const xmlChar* href);

private:
    xmlNsPtr m_head = nullptr;
};

// After root was unlinked: its references to declarations outside it go to the pool.
void DetachScope(xmlNodePtr root, NamespacePool& pool);
// After root was linked: every reference is made the nearest declaration of its prefix,
// declaring what is missing; prefixed names without namespace take the declared one.
void AdoptScope(xmlDocPtr doc, xmlNodePtr root);

// Serialisation as the xml property gives it.
std::string SerializeNode(xmlDocPtr doc, xmlNodePtr node);

// A copy of src (deep: with its descendants; an element's attributes are always copied),
// linked nowhere. Entity references are copied as references.
xmlNodePtr CopySubtree(xmlDocPtr doc, xmlNodePtr src, bool deep, NamespacePool& pool);

// Entities nest at most this deep (expansions inside expansions).
inline constexpr int kMaxEntityDepth = 40;

// The longest text (text node, attribute value, comment, processing instruction) a loaded
// document may hold, in UTF-8 bytes: the platform's limit for persisted texts.
inline constexpr std::size_t kMaxTextBytes = 64u * 1024u * 1024u;

// Prepares a freshly parsed document for the DOM: expands entity references (failing with
// XML_E_EXPANSION_LIMIT beyond budget bytes), merges the text this leaves side by side, checks
// every text against kMaxTextBytes (XML_E_TEXT_LIMIT), drops whitespace-only text unless
// preserveWhiteSpace (xml:space="preserve" is honoured) and removes the DTD.
[[nodiscard]] HRESULT NormalizeParsed(xmlDocPtr doc, bool preserveWhiteSpace, std::size_t budget);

// Moves every top-level node of from to the end of to (their owner document becomes to).
void MoveDocumentContent(xmlDocPtr from, xmlDocPtr to);

// Whether the raw document bytes (any of the encodings the parser detects) start with an XML declaration.
bool StartsWithXmlDeclaration(std::string_view bytes);

}  // namespace wren::xml
