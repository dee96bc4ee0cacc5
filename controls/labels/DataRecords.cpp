/*
 * Wraps XML DOM access for the labels so that a missing node, name or attribute becomes an empty
 * or false result instead of an error code.
 */
#include "controls/labels/DataRecords.h"

#include "controls/labels/ControlFrame.h"
#include "platform/automation/ComBstr.h"

namespace wren::controls {

HRESULT DefinitionNode(IDispatch* object, CComPtr<IXMLDOMNode>& node)
{
    // The query below writes into the raw pointer, so a reference still held there would leak
    // without this release.
    node.Release();
    if (object == nullptr) return S_OK;
    if (FAILED(object->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node.p)))) {
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

std::wstring NodeName(IXMLDOMNode* node)
{
    CComBSTR name;
    if (node == nullptr || FAILED(node->get_nodeName(&name))) return {};
    return TextOf(name);
}

bool Attribute(IXMLDOMNode* node, const wchar_t* name, std::wstring* value)
{
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (node == nullptr || FAILED(node->get_attributes(&attributes)) || !attributes) return false;
    CComPtr<IXMLDOMNode> attribute;
    if (FAILED(attributes->getNamedItem(CComBSTR(name), &attribute)) || !attribute) return false;
    CComBSTR text;
    // From here the result is true, even for an attribute with empty text. On every false return
    // *value is left untouched.
    if (FAILED(attribute->get_text(&text))) return false;
    *value = TextOf(text);
    return true;
}

void ReadDataItem(IXMLDOMNode* node, DeviceDataItem* item)
{
    // The labels read what they can and keep the rest: a failed read is no error for them.
    (void)ReadDeviceDataItem(node, item);
}

}  // namespace wren::controls
