#pragma once
// The data and angular gauges' reading of a "dtmDataGauge" definition (ReadGaugeNode), the zone
// bounds they draw from it, and the two text forms they hand the chart component: colours from the
// definition's hexadecimal digits and numbers in number text form.
//
// User-interface thread only, as the gauges.

#include "platform/automation/ComVariant.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlDom.h"

#include <string>
#include <vector>

namespace wren::controls {

// A number as text: a leading blank for zero and positive numbers (a minus sign otherwise), "."
// as separator, at most 15 significant digits, exponent form when very large or small:
// 12.5 -> " 12.5", -0.25 -> "-0.25", 1e20 -> " 1E+20".
std::wstring NumberText(double value);

// A colour attribute as the gauges pass it on: the leading run of hexadecimal digits (either case;
// none gives 0) as a signed 16-bit number for one to four digits, a signed 32-bit number for five
// to eight, in number text form: "FF0000" -> " 16711680", "FFFF" -> "-1". More than eight digits
// overflow (kErrOverflow).
[[nodiscard]] HRESULT ColourText(const std::wstring& hexadecimal, std::wstring* text);

// What a gauge keeps of its definition.
struct GaugeDefinition {
    std::wstring lowerRange, upperRange;     // the gauge's range item names
    std::wstring pointerColour;              // colour text
    std::wstring limitType;                  // "low_limit", "high_limit" or anything else
    std::vector<std::wstring> limitNames;    // slots 0 to n; slot n stays empty
    std::vector<std::wstring> limitColours;  // colour texts, slots 0 to n
    int limitCount = 0;
};

// Reads node into definition, step by step: the range names, the pointer colour, then the limit
// element (the node's first child): fresh name and colour slots, its type, each child's name and
// colour. A null node changes nothing. A missing attribute or limit element stops the reading with
// kErrObjectVariableNotSet; the steps before it stay done.
[[nodiscard]] HRESULT ReadGaugeNode(IXMLDOMNode* node, GaugeDefinition* definition);

// Zone k runs from the previous limit value (the lower range value for k = 0) to limit value k, for
// k from 0 to the number of limit values - 1. The values are as received (Empty counts as 0 when
// drawn).
// The arrays keep the bounds 0 to n of limitValues.
void ComputeZoneBounds(const VARIANT& lowerValue, const std::vector<CComVariant>& limitValues,
                       std::vector<CComVariant>* zoneStarts, std::vector<CComVariant>* zoneEnds);

}  // namespace wren::controls
