#pragma once
// Internal to platform/xml: the SelectionNamespaces property and XPath evaluation.

#include "platform/com/HResult.h"

#include <libxml/tree.h>

#include <string>
#include <string_view>
#include <vector>

namespace wren::xml {

struct SelectionNamespace {
    std::string prefix;  // empty for a default declaration, which XPath 1.0 cannot use
    std::string uri;
};

// Parses "xmlns:a='uri' xmlns:b=\"uri\" ..." (white space between declarations, either quote).
// E_INVALIDARG for anything else; an empty or blank text gives no declarations. A prefix bound
// to the empty URI is accepted and matches no element (elements without namespace included).
[[nodiscard]] HRESULT ParseSelectionNamespaces(std::wstring_view text, std::vector<SelectionNamespace>* out);

// The nodes an XPath 1.0 expression selects from context, in document order (namespace nodes
// are left out); firstOnly stops at the first. E_FAIL for a syntax or evaluation error and for
// an expression whose value is not a node-set.
[[nodiscard]] HRESULT SelectNodes(xmlDocPtr doc, xmlNodePtr context, std::wstring_view expression,
                                  const std::vector<SelectionNamespace>& namespaces, bool firstOnly,
                                  std::vector<xmlNodePtr>* result);

}  // namespace wren::xml
