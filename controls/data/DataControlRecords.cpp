/*
 * Fills data item and enumeration records from the XML nodes that define them. DefinitionNode
 * turns an automation object into a node the two readers can take, and each reader first checks
 * the element name through IsElementNamed. A node of another kind is not an error: the reader
 * returns S_OK and leaves the caller's record or list as it was. ReadDeviceDataItem writes
 * straight into the record, while ReadEnumData gathers its entries aside and hands them over only
 * when all have been read.
 */
#include "controls/data/DataControlRecords.h"

#include "controls/ResourceManager.h"
#include "controls/chart/DefinitionReaders.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"

#include <limits>
#include <utility>

namespace wren::controls {
namespace {

// Strips spaces only, so tabs and line breaks stay. For L"  a b " first is 2 and the last
// non-space is 4, giving a length of 3 and L"a b".
std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// Whether the child stays in the list by its "includeIf" condition.
[[nodiscard]] HRESULT Included(IXMLDOMNamedNodeMap* attributes, IGenericDtm* genericDtm, bool* included)
{
    *included = true;
    std::wstring condition;
    bool present = false;
    HRESULT hr = AttributeText(attributes, L"includeIf", &condition, &present);
    if (FAILED(hr) || !present) return FAILED(hr) ? hr : S_OK;
    // An evaluator is needed only once a condition is present; children without one are kept even
    // when genericDtm is null.
    if (genericDtm == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    condition = Trimmed(condition);
    VARIANT_BOOL result = VARIANT_FALSE;
    hr = genericDtm->EvaluateExpression(CComBSTR(condition.c_str()), &result);
    if (FAILED(hr)) return hr;
    // A blank condition is still evaluated, so a failure there is returned, but its result is
    // ignored and the child stays.
    if (!condition.empty() && result == VARIANT_FALSE) *included = false;
    return S_OK;
}

}  // namespace

CComPtr<IXMLDOMNode> DefinitionNode(IDispatch* definition)
{
    CComPtr<IXMLDOMNode> node;
    // The result can be dropped because a failed query leaves node null, which IsElementNamed
    // accepts as "not named".
    if (definition != nullptr) (void)definition->QueryInterface(IID_IXMLDOMNode, reinterpret_cast<void**>(&node));
    return node;
}

HRESULT IsElementNamed(IXMLDOMNode* node, const wchar_t* name, bool* named)
{
    *named = false;
    if (node == nullptr) return S_OK;
    DOMNodeType type = NODE_INVALID;
    HRESULT hr = node->get_nodeType(&type);
    if (FAILED(hr) || type != NODE_ELEMENT) return FAILED(hr) ? hr : S_OK;
    CComBSTR nodeName;
    hr = node->get_nodeName(&nodeName);
    // The node name includes any namespace prefix, so a prefixed element does not match the bare
    // name.
    if (FAILED(hr)) return hr;
    *named = nodeName.str() == name;
    return S_OK;
}

// Attributes that are absent leave their fields unchanged, so a reused record keeps earlier
// values, apart from Secret. A failure partway leaves the fields already read in place.
HRESULT ReadDeviceDataItem(IXMLDOMNode* node, DeviceDataItem* record)
{
    bool named = false;
    HRESULT hr = IsElementNamed(node, L"dataItem", &named);
    if (FAILED(hr) || !named) return hr;
    // The secret flag belongs to this definition alone: a control bound anew to an open item shows it.
    record->Secret.clear();
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (FAILED(node->get_attributes(&attributes)) || !attributes) return S_OK;
    long count = 0;
    if (FAILED(attributes->get_length(&count)) || count == 0) return S_OK;
    // Maps each attribute to the member that receives it; the loop below needs no other change for
    // a further text attribute.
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
        {L"help", &DeviceDataItem::Help},
        {L"secret", &DeviceDataItem::Secret},
    };
    for (const auto& [attribute, field] : fields) {
        std::wstring text;
        bool present = false;
        hr = AttributeText(attributes, attribute, &text, &present);
        if (FAILED(hr)) return hr;
        if (present) record->*field = std::move(text);
    }
    // The attribute node itself.
    CComPtr<IXMLDOMNode> validators;
    // A missing attribute gives a success code with a null node, so the pointer has to be tested
    // as well as the result.
    hr = attributes->getNamedItem(CComBSTR(L"validators"), &validators);
    if (FAILED(hr)) return hr;
    if (validators) record->ValidatorNode = validators;
    return S_OK;
}

// With *read false, *entries is untouched. An enumeration with no usable children still sets *read
// and replaces the list with an empty one.
HRESULT ReadEnumData(IXMLDOMNode* node, IGenericDtm* genericDtm, std::vector<EnumData>* entries, bool* read)
{
    *read = false;
    bool named = false;
    HRESULT hr = IsElementNamed(node, L"enumeration", &named);
    if (FAILED(hr) || !named) return hr;
    CComPtr<IXMLDOMNodeList> children;
    if (FAILED(node->get_childNodes(&children)) || !children) return S_OK;
    long count = 0;
    hr = children->get_length(&count);
    if (FAILED(hr)) return hr;
    std::vector<EnumData> collected;
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> child;
        hr = children->get_item(i, &child);
        if (FAILED(hr)) return hr;
        if (!child) return HResultFromErrorNumber(kErrObjectVariableNotSet);
        CComPtr<IXMLDOMNamedNodeMap> attributes;
        hr = AttributesOf(child, &attributes);
        if (FAILED(hr)) return hr;
        bool included = true;
        hr = Included(attributes, genericDtm, &included);
        if (FAILED(hr)) return hr;
        if (!included) continue;
        EnumData entry;
        bool hasName = false, hasCode = false, hasLabel = false;
        if (FAILED(hr = AttributeText(attributes, L"name", &entry.name, &hasName)) ||
            FAILED(hr = AttributeText(attributes, L"code", &entry.code, &hasCode))) {
            return hr;
        }
        // An entry lacking either attribute is skipped silently and does not fail the whole list.
        if (!hasName || !hasCode) continue;
        hr = AttributeText(attributes, L"label", &entry.Label, &hasLabel);
        if (FAILED(hr)) return hr;
        // This must come before the lookup below, so that the name is localized when there is no
        // label.
        if (!hasLabel) entry.Label = entry.name;
        hr = GetLocalizedString(entry.Label, &entry.Local);
        if (FAILED(hr)) return hr;
        // Keeps the count within a SHORT: with 32767 entries collected, the next one to be kept
        // fails the read. Skipped children do not count.
        if (collected.size() >= static_cast<std::size_t>(std::numeric_limits<SHORT>::max())) {
            return HResultFromErrorNumber(kErrOverflow);
        }
        collected.push_back(std::move(entry));
    }
    *entries = std::move(collected);
    *read = true;
    return S_OK;
}

}  // namespace wren::controls
