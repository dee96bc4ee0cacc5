#include "controls/labels/DataRecords.h"

#include "controls/labels/ControlFrame.h"
#include "platform/automation/ComBstr.h"

namespace wren::controls {

HRESULT DefinitionNode(IDispatch* object, CComPtr<IXMLDOMNode>& node)
{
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
    if (FAILED(attribute->get_text(&text))) return false;
    *value = TextOf(text);
    return true;
}

void ReadDataItem(IXMLDOMNode* node, DeviceDataItem* item)
{
    if (NodeName(node) != L"dataItem") return;
    const std::pair<const wchar_t*, std::wstring DeviceDataItem::*> fields[] = {
        {L"name", &DeviceDataItem::name},
        {L"type", &DeviceDataItem::Type},
        {L"formatString", &DeviceDataItem::FormatString},
        {L"access", &DeviceDataItem::Access},
        {L"defaultValue", &DeviceDataItem::DefaultValue},
        {L"label", &DeviceDataItem::Label},
        {L"unit", &DeviceDataItem::Unit},
        {L"source", &DeviceDataItem::Source},
        {L"description", &DeviceDataItem::Description},
    };
    for (const auto& [name, field] : fields) {
        std::wstring value;
        if (Attribute(node, name, &value)) item->*field = value;
    }
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    CComPtr<IXMLDOMNode> validators;
    if (SUCCEEDED(node->get_attributes(&attributes)) && attributes &&
        SUCCEEDED(attributes->getNamedItem(CComBSTR(L"validators"), &validators)) && validators) {
        item->ValidatorNode = validators;
    }
}

}  // namespace wren::controls
