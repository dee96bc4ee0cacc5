#pragma once
// The elements that an XPath selects from a node of the frame's XML documents.

#include "platform/xml/XmlDom.h"

#include <vector>

namespace wren::frame {

// In document order; other nodes are left out; nothing when the node is null or the XPath fails.
std::vector<CComPtr<IXMLDOMElement>> SelectElements(IXMLDOMNode* from, const wchar_t* xpath);

}  // namespace wren::frame
