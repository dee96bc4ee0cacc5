/*
 * Builds the chart of a single-item trend from scratch on each call and puts it in the viewer as a
 * rendered picture. A constant recipe holds what differs between the two trends, while the
 * caller's state carries the histories, the time window and the y range from one drawing to the
 * next. The view port read from the viewer picks the visible slice of that range, and the range is
 * either handed to the y axis or taken back from it after layout. A separate helper adds a boxed
 * title to a chart the caller supplies.
 */
#include "controls/trend/SingleTrendDrawing.h"

#include "controls/ResourceManager.h"
#include "controls/trend/TrendViewer.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/chart/ChartViewer.h"
#include "platform/usercontrol/RuntimeFunctions.h"

#include <algorithm>
#include <cmath>

namespace wren::controls {

const SingleTrendRecipe kDataTrendRecipe{75, L"Software: <*bgColor=FFCCCC*> {value|2} ", UnknownUnit::OwnText, false,
                                         true};
const SingleTrendRecipe kDynamicTrendRecipe{35, L"<*bgColor=FFCCCC*> {value|2} ", UnknownUnit::UnknownUnlessEmpty, true,
                                            false};

// The view port counts down from the upper end, so its top edge gives the larger value. For a
// range of 0 to 100 with viewTop 0.25 and viewHeight 0.5, bottom is 100 - 75 = 25 and top is 100 -
// 25 = 75.
VisibleRange VisiblePart(double low, double high, double viewTop, double viewHeight)
{
    return VisibleRange{high - (viewTop + viewHeight) * (high - low), high - viewTop * (high - low)};
}

// The box style needs an effect number from the api first. If that call fails, the title already
// added stays on the chart without its background.
HRESULT AddBoxedTitle(IChartApi* api, IXYChart* chart, const std::wstring& text)
{
    const CComVariant transparent(kTrendTransparent);
    CComPtr<IChartBox> box;
    HRESULT hr = chart->addTitle(CComBSTR(text.c_str()), CComBSTR(L"timesbi.ttf"), 15, CComVariant(kTrendTextColour),
                                 transparent, transparent, &box);
    LONG effect = 0;
    if (SUCCEEDED(hr)) hr = api->effectValue(3, 8, 5, &effect);
    if (SUCCEEDED(hr)) hr = box->setBackground(CComVariant(0xDDDDDD), CComVariant(0), effect);
    return hr;
}

namespace {

[[nodiscard]] HRESULT ViewPort(IDispatch* viewer, double* top, double* height)
{
    const HRESULT hr = ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortTop, top);
    return FAILED(hr) ? hr : ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortHeight, height);
}

}  // namespace

// Changes to state are not undone on failure: a range already widened or a window already moved
// stays so for the next drawing.
HRESULT DrawSingleTrend(IChartApi* api, IDispatch* viewer, const SingleTrendRecipe& recipe, const TrendSurface& surface,
                        SingleTrendState& state)
{
    if (api == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    const double w = surface.widthTwips, h = surface.heightTwips;
    CComPtr<IXYChart> chart;
    // Twips become pixels at 15 to one (1440 twips an inch at 96 pixels an inch), so a width of
    // 6000 gives 400.
    HRESULT hr = api->createXYChart(w / 15, h / 15, CComVariant(kTrendBackground), 0, 0, &chart);
    if (FAILED(hr)) return hr;

    // The widening lasts, since it is written to state. From 0 to 0, a value of 100 leaves the low
    // end alone (85 is not below 0) and lifts the high end to 115; a later 40 changes neither.
    if (recipe.widensAroundValue) {
        // Only a number widens the range: the empty text before the first value, or a text that is
        // no number, leaves it (and the drawing goes on).
        const double number = SampleOf(state.value);
        if (number != kChartNoValue) {
            if (number - 15 < state.scaleLow) state.scaleLow = number - 15;
            if (number + 15 > state.scaleHigh) state.scaleHigh = number + 15;
        }
    }
    double viewTop = 0, viewHeight = 1;
    if (FAILED(hr = ViewPort(viewer, &viewTop, &viewHeight))) return hr;
    // The labels are measured on the range as it stands before layout. A range the chart chooses
    // further down reaches this measurement only on the next drawing.
    VisibleRange visible = VisiblePart(state.scaleLow, state.scaleHigh, viewTop, viewHeight);
    const double labelWidth = std::round(std::max(surface.textWidth(rt::Format(visible.bottom, L"0.00")),
                                                  surface.textWidth(rt::Format(visible.top, L"0.00"))));

    const CComVariant none(-1), grid(kTrendGrid), textColour(kTrendTextColour);
    CComPtr<IChartBox> box;
    // The label width is added to the left and taken off the width, so the right edge stays at
    // plotLeft + w / 17 however wide the labels are.
    if (FAILED(hr = chart->setPlotArea(labelWidth + recipe.plotLeft, h / 94, w / 17 - labelWidth, h / 24,
                                       CComVariant(kTrendPlotBackground), none, none, grid, grid, &box))) {
        return hr;
    }
    // The pointer has to be empty before its address is passed again, or the next call would
    // overwrite a reference that was never released.
    box.Release();
    if (FAILED(hr = chart->chartFlag(0))) return hr;
    std::wstring title;
    if (FAILED(hr = GetLocalizedString(state.caption, &title))) return hr;
    if (FAILED(hr = chart->addTitle(CComBSTR(title.c_str()), CComBSTR(L""), 13, CComVariant(kTrendPlotBackground),
                                    CComVariant(kTrendTitleBackground), CComVariant(kTrendTransparent), &box))) {
        return hr;
    }
    box.Release();

    CComPtr<IChartAxis> x, y;
    if (FAILED(hr = chart->xAxis(&x)) || FAILED(hr = chart->yAxis(&y))) return hr;
    std::wstring unit;
    if (FAILED(hr = GetUnitText(state.unitValue, state.entries, recipe.unitRule, &unit))) return hr;
    if (FAILED(hr = y->setTitle(CComBSTR(unit.c_str()), CComBSTR(L"arialbd.ttf"), 10, textColour, &box))) return hr;
    box.Release();
    if (FAILED(hr = x->axisPair(75, 15)) || FAILED(hr = x->axisOption(2)) || FAILED(hr = y->axisOption(2)) ||
        FAILED(hr = y->setLabelFormat(CComBSTR(L"{value|P4}")))) {
        return hr;
    }

    const double newest = state.times.Newest();
    // The window must move before the x scale is set, as the axis limits below are read from it.
    state.window.Follow(newest);
    if (!recipe.drawsOnlyWithWindow || TimeWindow::HasData(newest)) {
        TimeWindow& win = state.window;
        // The shift goes on the axis limits and on the sample times alike, so the line keeps its
        // place and only the clock labels move. The stored window and history stay unshifted.
        const double shift = state.labelOffset;
        if (FAILED(hr = x->setLinearScale(win.start + shift, win.end + shift, (win.end - win.start) / 10, 0)) ||
            FAILED(hr = x->setLabelFormat(CComBSTR(L"{value|hh:nn:ss}")))) {
            return hr;
        }
        CComPtr<IChartLineLayer> layer;
        if (FAILED(hr = chart->addLineLayer(CComVariant(0), CComVariant(0), &layer))) return hr;
        CComVariant times, values;
        if (FAILED(hr = state.times.ToVariant(&times, shift)) || FAILED(hr = state.values.ToVariant(&values))) {
            return hr;
        }
        if (FAILED(hr = layer->setXData(times, CComVariant()))) return hr;
        if (FAILED(hr = x->setLabelStyle(CComBSTR(L"SSERIFE.FON"), 8, CComVariant(0), 20, &box))) return hr;
        box.Release();
        CComBSTR name;
        if (FAILED(hr = chart->formatValue(CComVariant(state.values.Newest()), CComBSTR(recipe.dataSetName), &name))) {
            return hr;
        }
        if (FAILED(hr = layer->addDataSet(values, CComVariant(0xFF0000), name, &box))) return hr;
        box.Release();
    }

    LONG settingA = 0, mouseMode = 0;
    if (FAILED(hr = ViewerGetLong(viewer, DISPID_ChartViewer_viewSettingA, &settingA))) return hr;
    // The axis has its limits only once the chart is laid out, so layout comes before they are
    // read. They replace the stored range and are the starting point of the next drawing.
    if (settingA == 0 || state.scaleHigh == state.scaleLow) {
        if (FAILED(hr = chart->layout()) || FAILED(hr = y->minValue(&state.scaleLow)) ||
            FAILED(hr = y->maxValue(&state.scaleHigh))) {
            return hr;
        }
    } else {
        if (FAILED(hr = ViewPort(viewer, &viewTop, &viewHeight))) return hr;
        visible = VisiblePart(state.scaleLow, state.scaleHigh, viewTop, viewHeight);
        if (FAILED(hr = ViewerGetLong(viewer, DISPID_ChartViewer_mouseMode, &mouseMode))) return hr;
        // Mode 0 ignores the view port and shows the whole range; the other modes show just the
        // slice computed above.
        if (mouseMode == 0) {
            state.fixedScaleLow = state.scaleLow;
            state.fixedScaleHigh = state.scaleHigh;
            hr = y->setScale(state.fixedScaleLow, state.fixedScaleHigh, 0, 0);
        } else {
            hr = y->setScale(visible.bottom, visible.top, 0, 0);
        }
        if (FAILED(hr) || FAILED(hr = y->axisFlags(VARIANT_TRUE, VARIANT_FALSE))) return hr;
    }

    return ViewerShowRendered(viewer, chart);
}

}  // namespace wren::controls
