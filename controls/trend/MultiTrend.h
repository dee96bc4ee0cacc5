#pragma once
// The multi-trend's parts: its trend definition (ReadTrendNode), its histories sampled together,
// and its drawing (createChart), which hands the viewer a new chart on every call.
//
// Definition: an element with "lowerRange", "upperRange" (the items of the y-axis bounds) and
// "isLegend" (a legend only for the exact text "true"); optional children "trendSource" (color,
// label, itemName) and "rangeSource", "limitSource", "alertSource" (bands of a high and a low line,
// each line included when its "itemHiincludeIf" / "itemLowincludeIf" condition is missing, blank
// or evaluates true; an included band reads color and label, and the item name of each included
// line). Colours become decimal texts of the hexadecimal number (FF0000 -> "16711680", FFFF ->
// "-1"). Nothing is cleared first: what a definition does not give keeps its earlier value. A
// missing required attribute (kErrObjectVariableNotSet) or a failing evaluation ends the reading
// there.
//
// Sampling: every sample appends to all eight histories together, so values stay aligned with
// their times; a band value never set (Empty) or no number goes in as noValue, the item's Empty
// value as 0 and its value that is no number as noValue.
//
// User-interface thread only.

#include "controls/trend/TimeWindow.h"
#include "controls/trend/TrendSampling.h"
#include "platform/automation/ComVariant.h"
#include "platform/xml/XmlDom.h"

#include <functional>
#include <string>

namespace wren::controls {

struct ItemSource {
    std::wstring label, itemName, color;
};

struct RangeSource {
    std::wstring label, color, itemNameHigh, itemNameLow;
};

struct TrendDefinition {
    std::wstring axisLowItem, axisHighItem;
    bool isLegend = false;
    ItemSource trend;
    RangeSource range, alert, limit;
};

// The business object's condition evaluation (IGenericDtm::EvaluateExpression).
using EvaluateCondition = std::function<HRESULT(const std::wstring& condition, bool* result)>;

[[nodiscard]] HRESULT ReadTrendNode(IXMLDOMNode* node, const EvaluateCondition& evaluate, TrendDefinition* definition);

// The text of a required attribute; a missing one is kErrObjectVariableNotSet.
[[nodiscard]] HRESULT RequiredAttribute(IXMLDOMNamedNodeMap* attributes, const wchar_t* name, std::wstring* text);

// The hexadecimal colour of a definition as a decimal text ("FF0000" -> "16711680").
[[nodiscard]] HRESULT DecimalColourText(const std::wstring& hexadecimal, std::wstring* text);

// The current values set through IDtmTrendControl.
struct MultiTrendValues {
    CComVariant item, rangeHigh, rangeLow, alertHigh, alertLow, limitHigh, limitLow;
};

inline constexpr std::size_t kMultiTrendLength = 1500;

struct MultiTrendHistories {
    History time{kMultiTrendLength}, item{kMultiTrendLength};
    History rangeHigh{kMultiTrendLength}, rangeLow{kMultiTrendLength};
    History alertHigh{kMultiTrendLength}, alertLow{kMultiTrendLength};
    History limitHigh{kMultiTrendLength}, limitLow{kMultiTrendLength};

    void Sample(double time, const MultiTrendValues& values);
};

struct MultiTrendState {
    TrendDefinition definition;
    MultiTrendHistories histories;
    TimeWindow window = TimeWindow::Starting(3600, 0);
    double labelOffset = 0;  // added to the times for the x axis (TrendClock)
    double axisLow = 0, axisHigh = 0;
    double savedYMin = 0, savedYMax = 0;
    std::wstring xLabel, yLabel;
};

[[nodiscard]] HRESULT DrawMultiTrend(IChartApi* api, IDispatch* viewer, double widthTwips, double heightTwips,
                                     MultiTrendState& state);

}  // namespace wren::controls
