/*
 * Turns a gauge definition node into range names, limit slots and colour texts, and derives the
 * zone bounds from the limit values received. ReadGaugeNode fetches attributes through Required
 * and passes colours to ColourText, which gets its final text from NumberText. The functions share
 * no state; the caller owns the definition and the vectors. Reading ends at the first failure and
 * returns its error, so a definition can be left partly filled.
 */
#include "controls/chart/GaugeDefinition.h"

#include "controls/chart/DefinitionReaders.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwctype>

namespace wren::controls {
namespace {

// Makes an absent attribute an error; the text itself is not tested.
[[nodiscard]] HRESULT Required(IXMLDOMNamedNodeMap* attributes, const wchar_t* name, std::wstring* text)
{
    bool present = false;
    const HRESULT hr = AttributeText(attributes, name, text, &present);
    if (FAILED(hr)) return hr;
    return present ? S_OK : HResultFromErrorNumber(kErrObjectVariableNotSet);
}

}  // namespace

std::wstring NumberText(double value)
{
    // Fixed spellings, because %G would write NAN and INF.
    if (std::isnan(value) || std::isinf(value)) {
        return std::isnan(value) ? L"NaN" : (value < 0 ? L"-Infinity" : L" Infinity");
    }
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.15G", value);
    std::wstring text = buffer;
    if (value == 0) text = L"0";  // not "-0"
    return (value >= 0 || text == L"0" ? L" " : L"") + text;
}

HRESULT ColourText(const std::wstring& hexadecimal, std::wstring* text)
{
    std::size_t digits = 0;
    while (digits < hexadecimal.size() && std::iswxdigit(hexadecimal[digits])) ++digits;
    // Checked before the digits are added up: eight fill the 32 bits exactly, a ninth would push
    // the first one out.
    if (digits > 8) return HResultFromErrorNumber(kErrOverflow);
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const wchar_t c = static_cast<wchar_t>(std::towupper(hexadecimal[i]));
        bits = bits * 16 + static_cast<std::uint32_t>(std::iswdigit(c) ? c - L'0' : c - L'A' + 10);
    }
    // The count of digits, leading zeros included, picks the width: FFFF is read as 16 bits and
    // gives -1, 00FFFF as 32 bits and gives 65535.
    const long long value = digits <= 4 ? static_cast<std::int16_t>(bits) : static_cast<std::int32_t>(bits);
    *text = NumberText(static_cast<double>(value));
    return S_OK;
}

HRESULT ReadGaugeNode(IXMLDOMNode* node, GaugeDefinition* definition)
{
    if (node == nullptr) return S_OK;
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    HRESULT hr = AttributesOf(node, &attributes);
    if (FAILED(hr)) return hr;
    if (FAILED(hr = Required(attributes, L"lowerRange", &definition->lowerRange))) return hr;
    if (FAILED(hr = Required(attributes, L"upperRange", &definition->upperRange))) return hr;
    std::wstring colour;
    if (FAILED(hr = Required(attributes, L"pointerColor", &colour))) return hr;
    if (FAILED(hr = ColourText(colour, &definition->pointerColour))) return hr;

    CComPtr<IXMLDOMNode> limit;
    hr = node->get_firstChild(&limit);
    if (FAILED(hr)) return hr;
    if (!limit) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    CComPtr<IXMLDOMNodeList> children;
    hr = limit->get_childNodes(&children);
    if (FAILED(hr)) return hr;
    long count = 0;
    // A null list counts as no children: count stays 0, so the loop below does not touch it.
    if (children && FAILED(hr = children->get_length(&count))) return hr;
    definition->limitNames.assign(static_cast<std::size_t>(count) + 1, std::wstring());
    definition->limitColours.assign(static_cast<std::size_t>(count) + 1, std::wstring());
    CComPtr<IXMLDOMNamedNodeMap> limitAttributes;
    if (FAILED(hr = AttributesOf(limit, &limitAttributes))) return hr;
    if (FAILED(hr = Required(limitAttributes, L"type", &definition->limitType))) return hr;
    definition->limitCount = 0;
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> child;
        if (FAILED(hr = children->get_item(i, &child))) return hr;
        if (!child) return HResultFromErrorNumber(kErrObjectVariableNotSet);
        CComPtr<IXMLDOMNamedNodeMap> childAttributes;
        if (FAILED(hr = AttributesOf(child, &childAttributes))) return hr;
        const auto slot = static_cast<std::size_t>(definition->limitCount);
        if (FAILED(hr = Required(childAttributes, L"name", &definition->limitNames[slot]))) return hr;
        if (FAILED(hr = Required(childAttributes, L"color", &colour))) return hr;
        if (FAILED(hr = ColourText(colour, &definition->limitColours[slot]))) return hr;
        // Moves on only once name and colour are both read: if child 2 fails, the count is 2 and
        // covers the complete slots 0 and 1.
        ++definition->limitCount;
    }
    return S_OK;
}

void ComputeZoneBounds(const VARIANT& lowerValue, const std::vector<CComVariant>& limitValues,
                       std::vector<CComVariant>* zoneStarts, std::vector<CComVariant>* zoneEnds)
{
    // The last element is the spare slot, not a limit. With lower value 0 and limit values 10, 20
    // and the spare, m is 2 and the zones are 0 to 10 and 10 to 20. The empty vector is handled
    // apart because size() - 1 would wrap round.
    const std::size_t m = limitValues.empty() ? 0 : limitValues.size() - 1;
    zoneStarts->resize(limitValues.size());
    zoneEnds->resize(limitValues.size());
    for (std::size_t k = 0; k < m; ++k) {
        (*zoneStarts)[k] = k == 0 ? CComVariant(lowerValue) : limitValues[k - 1];
        (*zoneEnds)[k] = limitValues[k];
    }
}

}  // namespace wren::controls
