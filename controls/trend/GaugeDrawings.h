#pragma once
// The dials of the angular gauge and of the dynamic gauge (their createChart), drawn through the
// chart component from the gauge's state (DataGaugeState, controls/chart/DataGaugeDrawing.h) and
// shown as the viewer's picture through the gauge's DataGaugeHost.
//
// Angular gauge: the data gauge's dial with its own recipe: labels always with two decimals, a
// value beyond the range drawn where it is (the gauge's value is not moved), "NaN" as the text
// whenever the value or a range end is no number, the value line in "arial.ttf".
//
// Dynamic gauge: the range is the one that follows the values (lowerValue and upperValue hold its
// ends); no zones; the five inner major-tick labels blank, so only the two ends are labelled; a
// black pointer.
//
// Both test "no number" by the "General Number" rule and take the unit's own text when the
// enumeration has no entry for it. The first failure ends the drawing and is returned (the gauge
// logs it); before the viewer's picture is cleared, the previous picture stays.
//
// User-interface thread only, as the gauges.

#include "controls/chart/DataGaugeDrawing.h"

namespace wren::controls {

[[nodiscard]] HRESULT DrawAngularGauge(IChartApi* api, const DataGaugeState& state, DataGaugeHost& host);
[[nodiscard]] HRESULT DrawDynamicGauge(IChartApi* api, const DataGaugeState& state, DataGaugeHost& host);

}  // namespace wren::controls
