#include "controls/chart/DefinitionReaders.h"

#include "controls/ResourceManager.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"

namespace wren::controls {
namespace {

// The node's name when it is an element of that name; false otherwise (null included).
[[nodiscard]] HRESULT IsNamed(IXMLDOMNode* node, const wchar_t* name, bool* named)
{
    *named = false;
    if (node == nullptr) return S_OK;
    CComBSTR nodeName;
    const HRESULT hr = node->get_nodeName(&nodeName);
    if (FAILED(hr)) return hr;
    *named = nodeName.str() == name;
    return S_OK;
}

}  // namespace

HRESULT AttributesOf(IXMLDOMNode* node, IXMLDOMNamedNodeMap** attributes)
{
    const HRESULT hr = node->get_attributes(attributes);
    if (FAILED(hr)) return hr;
    return *attributes ? S_OK : HResultFromErrorNumber(kErrObjectVariableNotSet);
}

HRESULT AttributeText(IXMLDOMNamedNodeMap* attributes, const wchar_t* name, std::wstring* text, bool* present)
{
    *present = false;
    CComPtr<IXMLDOMNode> attribute;
    HRESULT hr = attributes->getNamedItem(CComBSTR(name), &attribute);
    if (FAILED(hr)) return hr;
    if (!attribute) return S_FALSE;
    CComBSTR value;
    hr = attribute->get_text(&value);
    if (FAILED(hr)) return hr;
    *text = value.str();
    *present = true;
    return S_OK;
}

HRESULT ReadDataItemNode(IXMLDOMNode* node, DataItemRecord* record)
{
    bool named = false;
    HRESULT hr = IsNamed(node, L"dataItem", &named);
    if (FAILED(hr) || !named) return hr;
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (FAILED(node->get_attributes(&attributes)) || !attributes) return S_OK;
    long count = 0;
    if (FAILED(attributes->get_length(&count)) || count == 0) return S_OK;
    const std::pair<const wchar_t*, std::wstring DataItemRecord::*> fields[] = {
        {L"name", &DataItemRecord::name},
        {L"type", &DataItemRecord::type},
        {L"formatString", &DataItemRecord::formatString},
        {L"access", &DataItemRecord::access},
        {L"defaultValue", &DataItemRecord::defaultValue},
        {L"label", &DataItemRecord::label},
        {L"unit", &DataItemRecord::unit},
        {L"source", &DataItemRecord::source},
        {L"description", &DataItemRecord::description},
    };
    for (const auto& [attribute, field] : fields) {
        std::wstring text;
        bool present = false;
        hr = AttributeText(attributes, attribute, &text, &present);
        if (FAILED(hr)) return hr;
        if (present) record->*field = text;
    }
    CComPtr<IXMLDOMNode> validators;
    hr = attributes->getNamedItem(CComBSTR(L"validators"), &validators);
    if (FAILED(hr)) return hr;
    if (validators) record->validators = validators;
    return S_OK;
}

HRESULT ReadEnumerationNode(IXMLDOMNode* node, EnumerationEntries* entries)
{
    bool named = false;
    HRESULT hr = IsNamed(node, L"enumeration", &named);
    if (FAILED(hr) || !named) return hr;
    CComPtr<IXMLDOMNodeList> children;
    if (FAILED(node->get_childNodes(&children)) || !children) return S_OK;
    long count = 0;
    hr = children->get_length(&count);
    if (FAILED(hr)) return hr;
    *entries = std::vector<EnumerationEntry>(static_cast<std::size_t>(count) + 1);
    std::size_t fill = 0;
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> child;
        hr = children->get_item(i, &child);
        if (FAILED(hr)) return hr;
        if (!child) return HResultFromErrorNumber(kErrObjectVariableNotSet);
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        hr = AttributesOf(child, &attributes);
        if (FAILED(hr)) return hr;
        EnumerationEntry entry;
        bool hasName = false, hasCode = false, hasLabel = false;
        if (FAILED(hr = AttributeText(attributes, L"name", &entry.name, &hasName)) ||
            FAILED(hr = AttributeText(attributes, L"code", &entry.code, &hasCode))) {
            return hr;
        }
        if (!hasName || !hasCode) continue;
        hr = AttributeText(attributes, L"label", &entry.label, &hasLabel);
        if (FAILED(hr)) return hr;
        if (!hasLabel) entry.label = entry.name;
        hr = GetLocalizedString(entry.label, &entry.text);
        if (FAILED(hr)) return hr;
        (**entries)[fill++] = std::move(entry);
    }
    return S_OK;
}

}  // namespace wren::controls
