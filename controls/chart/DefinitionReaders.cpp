/*
 * Reads an enumeration definition from its XML element into entry slots. ReadEnumerationNode walks
 * the children and uses the two attribute helpers for each of them; the helpers report a missing
 * attribute as a success with a flag, so the reader can tell it from a DOM failure.
 */
#include "controls/chart/DefinitionReaders.h"

#include "controls/ResourceManager.h"
#include "controls/data/DataControlRecords.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"

namespace wren::controls {
HRESULT AttributesOf(IXMLDOMNode* node, IXMLDOMNamedNodeMap** attributes)
{
    const HRESULT hr = node->get_attributes(attributes);
    if (FAILED(hr)) return hr;
    // The DOM reports a node without attributes as S_FALSE with a null map, which FAILED lets
    // through, so the pointer has to be tested too.
    return *attributes ? S_OK : HResultFromErrorNumber(kErrObjectVariableNotSet);
}

HRESULT AttributeText(IXMLDOMNamedNodeMap* attributes, const wchar_t* name, std::wstring* text, bool* present)
{
    *present = false;
    CComPtr<IXMLDOMNode> attribute;
    HRESULT hr = attributes->getNamedItem(CComBSTR(name), &attribute);
    if (FAILED(hr)) return hr;
    // S_FALSE passes a FAILED test, so callers must look at *present; *text keeps its old content
    // here.
    if (!attribute) return S_FALSE;
    CComBSTR value;
    hr = attribute->get_text(&value);
    if (FAILED(hr)) return hr;
    *text = value.str();
    *present = true;
    return S_OK;
}

HRESULT ReadEnumerationNode(IXMLDOMNode* node, EnumerationEntries* entries)
{
    bool named = false;
    HRESULT hr = IsElementNamed(node, L"enumeration", &named);
    if (FAILED(hr) || !named) return hr;
    CComPtr<IXMLDOMNodeList> children;
    if (FAILED(node->get_childNodes(&children)) || !children) return S_OK;
    long count = 0;
    hr = children->get_length(&count);
    // The old entries are replaced only once the count is known, so a failure up to here leaves
    // them whole.
    if (FAILED(hr)) return hr;
    *entries = std::vector<EnumerationEntry>(static_cast<std::size_t>(count) + 1);
    // Counts filled slots separately from children, so a skipped child leaves no gap. Four
    // children with one lacking a code give five slots, 0 to 2 filled and two empty.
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
        // Only an absent label falls back to the name; a label that is present but empty stays
        // empty.
        if (!hasLabel) entry.label = entry.name;
        // The entry is moved into its slot only after translation, so a failure here leaves no
        // half-filled slot behind.
        hr = GetLocalizedString(entry.label, &entry.text);
        if (FAILED(hr)) return hr;
        (**entries)[fill++] = std::move(entry);
    }
    return S_OK;
}

}  // namespace wren::controls
