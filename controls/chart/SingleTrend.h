#pragma once
// What the data trend and the dynamic trend share over the single-item data members: the sampled
// histories and their grid, the time window and the y range (controls/trend/SingleTrendDrawing.h),
// the subscription items, the drawing (createChart) into ChartViewer1, the navigation of the tool
// buttons, the scroll bars and the viewer's event 20, and the smallest size. A class passes
// SingleTrendRules for what differs.
//
// - Start (CreateConstituents, after the layout and the creation values): the chart API object, the
//   grid's first time from the present, the viewer's settings 2 and mouse mode 0, the buttons'
//   pictures and the handlers. Nothing redraws inside a member call: a member asks the viewer for
//   a redraw (RequestRedraw) and its event 20 draws.
// - Sampling (SampleValues) takes the grid times due at the present, at most one history length of
//   them, each with the control's value at that time (none before the first: noValue); a value
//   that is no number is sampled as noValue. Times come from the trend's clock (TrendClock), whose
//   label offset the drawing adds.
// - createChart logs its failures ("Error on createChart <number> ,Description = ...") and
//   succeeds; a failure before the picture is cleared leaves the previous picture.
//
// User-interface thread only.

#include "controls/chart/SingleItemChart.h"
#include "controls/trend/SingleTrendDrawing.h"
#include "controls/trend/TrendSampling.h"
#include "platform/chart/ChartInterfaces.h"

#include <vector>

namespace wren::controls {

struct SingleTrendRules {
    std::size_t historyLength;  // 1500 (data trend) or 2500 (dynamic trend)
    double windowWidth;         // 3600 or 600 seconds
    double windowUnset;         // the window start before the first drawing with data: 0 or noValue
    SampleGrid::Due due;        // whether a sample time equal to the present is due
    double stepDivisor;         // the grid step is DataRateTimer's interval over this (100 or 1000)
    const SingleTrendRecipe* recipe;
    bool vScrollChangeScrolls;  // VScrollbar's Change runs its Scroll handler
    bool chartTimerRedraws;     // ChartUpdateTimer's tick asks for a redraw (dynamic trend)
    bool samplesOnDrawing;      // the drawing samples first (data trend); else DataRateTimer's tick
};

class SingleTrend : public SingleItemChart {
public:
    // For tests: what the drawings and sampling read.
    const SingleTrendState& TrendForTesting() const { return m_trend; }
    double NextSampleTimeForTesting() const { return m_grid.Next(); }
    ActiveXConstituent* ViewerForTesting() const { return ChartViewer1; }
    Timer* DataRateTimerForTesting() const { return DataRateTimer; }
    int DrawingsForTesting() const { return m_drawings; }

protected:
    SingleTrend(UserControlBase& control, const ChartClassInfo& info, const SingleItemRules& itemRules,
                const SingleTrendRules& rules);

    // CreateConstituents of the class: the layout, the creation values, then the trend's start.
    [[nodiscard]] HRESULT CreateTrend(const TrendLayout& layout);
    // The item names in this order (the caller owns the array).
    [[nodiscard]] static HRESULT NameArray(const std::vector<std::wstring>& names, SAFEARRAY** items);
    // updateRequest(True, False) to ChartViewer1: its event 20 draws.
    [[nodiscard]] HRESULT RequestRedraw();
    // Appends the samples due at the present.
    [[nodiscard]] HRESULT SampleValues();
    // createChart: failures logged, success returned.
    HRESULT DrawTrend();
    // A tenth of the y range, computed while it is 0 and then kept.
    [[nodiscard]] HRESULT YMajorTick(double* step);
    // The control keeps at least 6630 x 3610 twips.
    void ResizeTrend();
    void ReleaseHeld() override;
    void OnValueStored() override;
    CComPtr<IDispatch> ViewerDispatch() const;

    const SingleTrendRules m_trendRules;
    SingleTrendState m_trend;
    SampleGrid m_grid;
    CComPtr<IChartApi> m_chartApi;
    TrendClock m_clock;
    ValueTimeline<double> m_samples;
    double m_yTickStep = 0;

private:
    void WireNavigation();
    int m_drawings = 0;
};

// Whether a value is sampled as a number (not noValue): what CalculateRange can take.
bool IsSampledNumber(const VARIANT& value);

}  // namespace wren::controls
