#pragma once
// The waveform's parts: its trend definition (ReadTrendNode: "lowerRange", "upperRange",
// "lineColor" as a decimal colour text, "isLegend"; a missing attribute stops the reading there,
// the attributes before it read), the arrays the host hands in (copied, so the host's later changes
// do not reach the drawing) and its drawing (DrawChart).
//
// The scales follow the viewer's mouse mode: mode 0 the host's x bounds (step a tenth of the upper
// bound) and the y values' smallest to largest (step a tenth of the largest); in another mode the
// first drawing lets the chart choose both ranges and keeps them as the full ranges, later ones
// show the part that the view port selects. A drawing in zoom-out mode marks the control zoomed
// out; once the view port's top is back at 0 the mode returns to 0.
//
// DrawChart before the y values fails (kErrSubscriptOutOfRange), as does an element that is no
// number (kErrTypeMismatch).
//
// User-interface thread only.

#include "platform/automation/ComVariant.h"
#include "platform/automation/SafeArray.h"
#include "platform/chart/ChartInterfaces.h"
#include "platform/xml/XmlDom.h"

#include <optional>
#include <string>
#include <vector>

namespace wren::controls {

struct WaveformDefinition {
    std::wstring lowerRange, upperRange, lineColour;
    bool isLegend = false;
};

[[nodiscard]] HRESULT ReadWaveformNode(IXMLDOMNode* node, WaveformDefinition* definition);

struct WaveformState {
    WaveformDefinition definition;
    std::wstring xLabel, yLabel, title;
    CComVariant xLower, xUpper;
    CComVariant xValues, yValues;  // copies of the host's arrays; Empty until given
    double dataMin = 0, dataMax = 0;
    double xFullMin = 0, xFullMax = 0;
    bool zoomedOut = false;
};

// A copy of an array the host hands in by reference (a null array: Empty).
[[nodiscard]] HRESULT CopyArray(SAFEARRAY* const* values, CComVariant* copy);

[[nodiscard]] HRESULT DrawWaveform(IChartApi* api, IDispatch* viewer, double widthTwips, double heightTwips,
                                   WaveformState& state);

}  // namespace wren::controls
