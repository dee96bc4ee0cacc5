/*
 * Runs an XPath on an XML node and collects the matching elements as owning pointers.
 */
#include "frame/XmlElements.h"

#include "platform/automation/ComBstr.h"

namespace wren::frame {

std::vector<CComPtr<IXMLDOMElement>> SelectElements(IXMLDOMNode* from, const wchar_t* xpath)
{
    std::vector<CComPtr<IXMLDOMElement>> elements;
    CComPtr<IXMLDOMNodeList> nodes;
    if (from == nullptr || from->selectNodes(CComBSTR(xpath), &nodes) != S_OK || !nodes) return elements;
    // Stays 0 if the length cannot be read, giving an empty result.
    long count = 0;
    (void)nodes->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        if (nodes->get_item(i, &node) != S_OK) continue;
        // The query yields null for attributes or text nodes, which drops them.
        if (CComQIPtr<IXMLDOMElement> element(node.p); element) elements.push_back(element);
    }
    return elements;
}

}  // namespace wren::frame
