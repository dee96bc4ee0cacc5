#pragma once
// The drawing of the two single-item trends (createChart of the data trend and of the dynamic
// trend): one line of the sampled values over the time window, the caption as title, the unit as
// the y title, built anew on every drawing and shown as a picture in the viewer.
//
// The y axis: while the viewer's viewSettingA reads 0 or the range is empty, the chart chooses it
// and the range becomes the chart's choice; otherwise, in mouse mode 0, the full range; in the
// other modes the part of it that the view port's top and height select.
//
// The first failure ends the drawing and is returned (the control logs it); before the viewer's
// picture is cleared the previous picture stays.
//
// User-interface thread only.

#include "controls/chart/DataMembers.h"
#include "controls/trend/TimeWindow.h"
#include "controls/trend/TrendSampling.h"
#include "platform/automation/ComVariant.h"

#include <functional>
#include <string>

namespace wren::controls {

struct SingleTrendRecipe {
    double plotLeft;             // the plot area's left beyond the labels (75; the dynamic trend 35)
    const wchar_t* dataSetName;  // the legend template of the line
    UnknownUnit unitRule;        // GetUnitText's fallback
    bool widensAroundValue;      // the dynamic trend: each number widens the range to value +- 15 (what
                                 // is no number, the empty text included, leaves it)
    bool drawsOnlyWithWindow;    // the data trend: no x scale and no line before the window exists
};

extern const SingleTrendRecipe kDataTrendRecipe;
extern const SingleTrendRecipe kDynamicTrendRecipe;

struct SingleTrendState {
    SingleTrendState(std::size_t length, TimeWindow startWindow) : values(length), times(length), window(startWindow) {}
    History values;
    History times;
    TimeWindow window;
    double scaleLow = 0, scaleHigh = 0;
    double labelOffset = 0;  // added to the times for the x axis (TrendClock)
    double fixedScaleLow = 0, fixedScaleHigh = 0;
    CComVariant value{L""};
    CComVariant unitValue;
    std::wstring caption;
    EnumerationEntries entries;
};

struct TrendSurface {
    double widthTwips;
    double heightTwips;
    // The width of a text in the control's font, in pixels.
    std::function<double(const std::wstring& text)> textWidth;
};

[[nodiscard]] HRESULT DrawSingleTrend(IChartApi* api, IDispatch* viewer, const SingleTrendRecipe& recipe,
                                      const TrendSurface& surface, SingleTrendState& state);

// The visible part of a full y range from the view port's top and height (fractions counted down
// from the upper end): {bottom, top}.
struct VisibleRange {
    double bottom;
    double top;
};
VisibleRange VisiblePart(double low, double high, double viewTop, double viewHeight);

// The multi-trend's and the waveform's title: "timesbi.ttf" 15 points on a raised grey box.
[[nodiscard]] HRESULT AddBoxedTitle(IChartApi* api, IXYChart* chart, const std::wstring& text);

// Colours of the trends' charts.
inline constexpr int kTrendBackground = 0xF4F4F4;
inline constexpr int kTrendPlotBackground = 0xFFFFFF;
inline constexpr int kTrendGrid = 0xCCCCCC;
inline constexpr int kTrendTitleBackground = 0x33166;
inline constexpr int kTrendTransparent = static_cast<int>(0xFF000000u);
inline constexpr int kTrendTextColour = static_cast<int>(0xFFFF0002u);

}  // namespace wren::controls
