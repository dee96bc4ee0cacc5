/*
 * Runs XPath selections on libxml2 documents and reads the list of namespace declarations that
 * gives such selections their prefixes. SelectNodes borrows an XPath context, registers the
 * prefixes, takes the compiled expression from a cache and copies the matching node pointers to
 * the result. Context and cache are kept per thread, so no locking is needed, and a selection must
 * leave the context clean for the next one on its thread.
 */
#include "platform/xml/internal/XPathSelection.h"

#include "platform/xml/internal/XmlLibrary.h"
#include "platform/xml/internal/XmlString.h"

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cwctype>
#include <memory>
#include <string>
#include <unordered_map>

namespace wren::xml {

namespace {

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool IsNameChar(wchar_t c)
{
    // Characters beyond ASCII are all taken as name characters without a closer look; only the
    // ASCII range is sorted out here.
    return std::iswalnum(static_cast<wint_t>(c)) || c == L'_' || c == L'-' || c == L'.' || c > 0x7F;
}

// The thread's XPath context, made once: a new context registers every XPath function anew,
// which cost more than most selections themselves. A selection borrows it, sets document, node
// and namespaces, and gives it back clean; a selection within one (never expected) makes its own.
class ThreadXPathContext {
public:
    ThreadXPathContext() = default;
    ThreadXPathContext(const ThreadXPathContext&) = delete;
    ThreadXPathContext& operator=(const ThreadXPathContext&) = delete;
    ~ThreadXPathContext()
    {
        if (m_context != nullptr) xmlXPathFreeContext(m_context);
    }

    xmlXPathContextPtr Borrow(xmlDocPtr doc, xmlNodePtr node)
    {
        // Null means in use or out of memory. SelectionContext answers both by trying to make a
        // context of its own.
        if (m_borrowed) return nullptr;
        if (m_context == nullptr) m_context = xmlXPathNewContext(doc);
        if (m_context == nullptr) return nullptr;
        m_borrowed = true;
        m_context->doc = doc;
        m_context->node = node;
        // These are the values of a new context, where -1 stands for no size or position set.
        // Without the reset, values left by an earlier evaluation would carry over.
        m_context->contextSize = -1;
        m_context->proximityPosition = -1;
        m_context->namespaces = nullptr;
        m_context->nsNr = 0;
        return m_context;
    }
    void GiveBack()
    {
        // Prefixes registered for this selection are removed, or a later one could use a prefix it
        // never declared. Document and node are cleared because the document may be freed before
        // the next Borrow.
        xmlXPathRegisteredNsCleanup(m_context);
        m_context->doc = nullptr;
        m_context->node = nullptr;
        m_borrowed = false;
    }

private:
    xmlXPathContextPtr m_context = nullptr;
    bool m_borrowed = false;
};

// A context for one selection: the thread's own, or a fresh one while that is in use.
class SelectionContext {
public:
    SelectionContext(xmlDocPtr doc, xmlNodePtr node)
    {
        static thread_local ThreadXPathContext threadContext;
        m_context = threadContext.Borrow(doc, node);
        if (m_context != nullptr) {
            m_owner = &threadContext;
            return;
        }
        m_context = xmlXPathNewContext(doc);
        if (m_context != nullptr) m_context->node = node;
    }
    // A borrowed context goes back to the thread's holder, and only one made here is freed. The
    // holder keeps its context until the thread ends.
    ~SelectionContext()
    {
        if (m_owner != nullptr) {
            m_owner->GiveBack();
        } else if (m_context != nullptr) {
            xmlXPathFreeContext(m_context);
        }
    }
    SelectionContext(const SelectionContext&) = delete;
    SelectionContext& operator=(const SelectionContext&) = delete;
    xmlXPathContextPtr get() const { return m_context; }

private:
    xmlXPathContextPtr m_context = nullptr;
    ThreadXPathContext* m_owner = nullptr;
};

struct XPathCompDeleter {
    void operator()(xmlXPathCompExprPtr p) const { xmlXPathFreeCompExpr(p); }
};
using CompiledXPath = std::unique_ptr<xmlXPathCompExpr, XPathCompDeleter>;

// The thread's compiled expressions by their text: a document's handful of selections is
// compiled once, not on every call. A compiled expression holds no document and no namespace
// (prefixes are resolved when it is evaluated). Emptied when full.
class ThreadXPathCache {
public:
    static constexpr std::size_t kLimit = 512;

    // The returned pointer belongs to the cache and is valid until a later call empties it, so it
    // should be evaluated before the next Find. Text that does not compile is not remembered and
    // is compiled again each time.
    xmlXPathCompExprPtr Find(xmlXPathContextPtr context, const std::string& text)
    {
        const auto found = m_compiled.find(text);
        if (found != m_compiled.end()) return found->second.get();
        CompiledXPath compiled(xmlXPathCtxtCompile(context, reinterpret_cast<const xmlChar*>(text.c_str())));
        if (!compiled) return nullptr;
        // Emptied before the insertion, so the new expression is not thrown away with the old
        // ones.
        if (m_compiled.size() >= kLimit) m_compiled.clear();
        return m_compiled.emplace(text, std::move(compiled)).first->second.get();
    }

private:
    std::unordered_map<std::string, CompiledXPath> m_compiled;
};
struct XPathObjectDeleter {
    void operator()(xmlXPathObjectPtr p) const { xmlXPathFreeObject(p); }
};

}  // namespace

// Reads declarations such as xmlns:a='u' xmlns:b="v", separated by white space. Empty text gives
// an empty list. The output is replaced only when the whole text is valid, so a failure leaves it
// alone.
HRESULT ParseSelectionNamespaces(std::wstring_view text, std::vector<SelectionNamespace>* out)
{
    std::vector<SelectionNamespace> result;
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && IsSpace(text[i])) ++i;
    };
    for (;;) {
        skipSpace();
        if (i == text.size()) break;
        if (text.substr(i, 5) != L"xmlns") return E_INVALIDARG;
        i += 5;
        std::wstring prefix;
        if (i < text.size() && text[i] == L':') {
            ++i;
            const std::size_t start = i;
            while (i < text.size() && IsNameChar(text[i])) ++i;
            if (i == start) return E_INVALIDARG;
            prefix = text.substr(start, i - start);
        }
        skipSpace();
        if (i == text.size() || text[i] != L'=') return E_INVALIDARG;
        ++i;
        skipSpace();
        if (i == text.size() || (text[i] != L'\'' && text[i] != L'"')) return E_INVALIDARG;
        const wchar_t quote = text[i++];
        const std::size_t end = text.find(quote, i);
        if (end == std::wstring_view::npos) return E_INVALIDARG;
        std::wstring uri(text.substr(i, end - i));
        i = end + 1;
        // A declaration must be followed by white space or the end; xmlns:a='u'xmlns:b='v' is
        // refused.
        if (i < text.size() && !IsSpace(text[i])) return E_INVALIDARG;
        result.push_back({ToUtf8(prefix), ToUtf8(uri)});
    }
    *out = std::move(result);
    return S_OK;
}

HRESULT SelectNodes(xmlDocPtr doc, xmlNodePtr context, std::wstring_view expression,
                    const std::vector<SelectionNamespace>& namespaces, bool firstOnly, std::vector<xmlNodePtr>* result)
{
    result->clear();
    EnsureXmlLibrary();
    ErrorCapture capture;
    const SelectionContext xpath(doc, context);
    if (xpath.get() == nullptr) return E_OUTOFMEMORY;
    for (const SelectionNamespace& ns : namespaces) {
        // A default namespace has no use here: in XPath 1.0 a name without a prefix is in no
        // namespace.
        if (ns.prefix.empty()) continue;
        if (xmlXPathRegisterNs(xpath.get(), reinterpret_cast<const xmlChar*>(ns.prefix.c_str()),
                               reinterpret_cast<const xmlChar*>(ns.uri.c_str())) != 0) {
            return E_FAIL;
        }
    }
    const std::string text = ToUtf8(expression);
    static thread_local ThreadXPathCache cache;
    xmlXPathCompExprPtr compiled = cache.Find(xpath.get(), text);
    if (compiled == nullptr) return E_FAIL;
    // Declared after the context, so the result object is freed before the context is given back.
    std::unique_ptr<xmlXPathObject, XPathObjectDeleter> value(xmlXPathCompiledEval(compiled, xpath.get()));
    // An expression that yields a number, string or boolean, such as count(*), is an error here. A
    // node set without matches is a success with an empty result.
    if (!value || value->type != XPATH_NODESET) return E_FAIL;
    if (xmlNodeSetPtr set = value->nodesetval) {
        for (int i = 0; i < set->nodeNr; ++i) {
            xmlNodePtr node = set->nodeTab[i];
            // Namespace entries are xmlNs structures behind a node pointer, and libxml2 frees them
            // with the result object, so they must not leave this function. The other pointers
            // still belong to the document.
            if (node == nullptr || node->type == XML_NAMESPACE_DECL) continue;
            result->push_back(node);
            if (firstOnly) break;
        }
    }
    return S_OK;
}

}  // namespace wren::xml
