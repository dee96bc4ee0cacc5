#pragma once
// A fast reader of element attributes of the platform's DOM, for code that reads many of them
// (configuration loading).

#include "platform/com/HResult.h"

#include <string>
#include <string_view>

struct IXMLDOMNode;

namespace wren::xml {
class NodeObject;
}

// The platform's own node behind a DOM node, or null for a null node or a node of another DOM
// implementation. Valid as long as the node is: for a reader of many attributes of one element,
// which looks it up once.
wren::xml::NodeObject* PlatformXmlNode(IXMLDOMNode* node);

// What getAttribute answers, as a string: S_OK with the text of the element's attribute of that
// qualified name, S_FALSE with "" when there is none or the node is no element. Reads the tree
// directly (no BSTR, no VARIANT, no other interface). E_NOINTERFACE for a node of another DOM
// implementation, E_POINTER for a null node or value. The node's thread.
HRESULT ReadXmlAttribute(IXMLDOMNode* node, std::wstring_view name, std::wstring* value);
// The same of a node PlatformXmlNode found.
HRESULT ReadXmlAttribute(const wren::xml::NodeObject& node, std::wstring_view name, std::wstring* value);
