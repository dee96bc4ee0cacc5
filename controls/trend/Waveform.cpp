/*
 * Turns a waveform's XML definition and the host's arrays into a line chart shown in the viewer.
 * The definition and the copied arrays must be in the WaveformState before the drawing, which
 * reads them and also writes back to the state. The data range, the full x range and the
 * zoomed-out mark are kept there, so the scales of one drawing depend on the viewer's mouse mode
 * and on the drawings before it. The viewer's picture is replaced as the last step, so a drawing
 * that fails earlier leaves the old picture.
 */
#include "controls/trend/Waveform.h"

#include "controls/chart/DefinitionReaders.h"
#include "controls/trend/MultiTrend.h"
#include "controls/trend/SingleTrendDrawing.h"
#include "controls/trend/TrendNavigation.h"
#include "controls/trend/TrendSampling.h"
#include "controls/trend/TrendViewer.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/chart/ChartViewer.h"

namespace wren::controls {
namespace {

// The smallest and largest element, each starting with the element at the lower bound.
[[nodiscard]] HRESULT Extremes(const VARIANT& values, double* smallest, double* largest)
{
    // Accepts a one-dimensional array of VARIANTs with at least one element. An Empty value, as
    // before the host has given its array, ends here too, and so does an array of plain doubles.
    if (values.vt != (VT_ARRAY | VT_VARIANT) || values.parray == nullptr || values.parray->cDims != 1 ||
        values.parray->rgsabound[0].cElements == 0) {
        return HResultFromErrorNumber(kErrSubscriptOutOfRange);
    }
    const auto* elements = static_cast<const VARIANT*>(values.parray->pvData);
    // Starting from the first element instead of 0 keeps 0 out of the result: 10, 20, 15 gives 10
    // and 20.
    HRESULT hr = NumberOrZero(elements[0], smallest);
    if (FAILED(hr)) return hr;
    *largest = *smallest;
    for (ULONG i = 0; i < values.parray->rgsabound[0].cElements; ++i) {
        double v = 0;
        // A failure in the middle leaves the extremes found so far in the outputs.
        if (FAILED(hr = NumberOrZero(elements[i], &v))) return hr;
        if (v > *largest) *largest = v;
        if (v < *smallest) *smallest = v;
    }
    return S_OK;
}

}  // namespace

HRESULT ReadWaveformNode(IXMLDOMNode* node, WaveformDefinition* definition)
{
    if (node == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    HRESULT hr = AttributesOf(node, &attributes);
    std::wstring colour, legend;
    // The chain stops at the first failure, and each range is written as it is read. A node
    // without "lineColor" therefore leaves new ranges beside the previous colour and legend. The
    // colour goes through a local text first, because the definition holds its decimal form:
    // FF0000 becomes 16711680.
    if (FAILED(hr) || FAILED(hr = RequiredAttribute(attributes, L"lowerRange", &definition->lowerRange)) ||
        FAILED(hr = RequiredAttribute(attributes, L"upperRange", &definition->upperRange)) ||
        FAILED(hr = RequiredAttribute(attributes, L"lineColor", &colour)) ||
        FAILED(hr = DecimalColourText(colour, &definition->lineColour)) ||
        FAILED(hr = RequiredAttribute(attributes, L"isLegend", &legend))) {
        return hr;
    }
    // The comparison is exact, so "True" and "1" both mean no legend.
    definition->isLegend = legend == L"true";
    return S_OK;
}

// Clears the target first, so a null array or a failed copy leaves it Empty and not with the
// previous values.
HRESULT CopyArray(SAFEARRAY* const* values, CComVariant* copy)
{
    copy->Clear();
    if (values == nullptr || *values == nullptr) return S_OK;
    SAFEARRAY* duplicate = nullptr;
    const HRESULT hr = SafeArrayCopy(*values, &duplicate);
    if (FAILED(hr)) return hr;
    VARTYPE type = VT_VARIANT;
    if (FAILED(SafeArrayGetVartype(duplicate, &type))) type = VT_VARIANT;
    // The variant takes over the duplicate here. Its type must name the real element type, because
    // Extremes checks for VT_VARIANT elements before it reads the memory directly.
    copy->vt = static_cast<VARTYPE>(VT_ARRAY | type);
    copy->parray = duplicate;
    return S_OK;
}

HRESULT DrawWaveform(IChartApi* api, IDispatch* viewer, double widthTwips, double heightTwips, WaveformState& state)
{
    if (api == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    const CComVariant ys = state.yValues, xs = state.xValues;
    const double w = widthTwips, h = heightTwips;
    CComPtr<IXYChart> chart;
    // Twips become pixels at 15 to 1: 11130 by 7305 gives 742 by 487.
    HRESULT hr = api->createXYChart(w / 15, h / 15, CComVariant(kTrendBackground), 0, 0, &chart);
    if (FAILED(hr)) return hr;
    const CComVariant none(-1), grid(kTrendGrid), transparent(kTrendTransparent), textColour(kTrendTextColour);
    CComPtr<IChartBox> box;
    // Dividing twips by 20 and 24 instead of 15 yields pixels and a share of the chart at once: 75
    // % of the width and 62.5 % of the height, here 556.5 by 304.375.
    if (FAILED(hr = chart->setPlotArea(90, h / 94, w / 20, h / 24, CComVariant(kTrendPlotBackground), none, none, grid,
                                       transparent, &box))) {
        return hr;
    }
    // The box itself is not needed; releasing it lets the same variable receive the axis titles'
    // boxes below.
    box.Release();
    if (FAILED(hr = chart->chartFlag(0))) return hr;
    if (FAILED(hr = AddBoxedTitle(api, chart, state.title))) return hr;
    CComPtr<IChartLineLayer> layer;
    if (FAILED(hr = chart->addLineLayerWithData(ys, CComVariant(state.definition.lineColour.c_str()), CComBSTR(L""), 0,
                                                &layer)) ||
        FAILED(hr = layer->setXData(xs, CComVariant()))) {
        return hr;
    }
    // Runs at each drawing and before the mouse mode is read, so both branches start from the
    // range of the values themselves. Without y values the drawing ends here, with the viewer
    // untouched.
    if (FAILED(hr = Extremes(ys, &state.dataMin, &state.dataMax))) return hr;
    const double yStep = state.dataMax / 10;
    double xLower = 0, xUpper = 0;
    if (FAILED(hr = NumberOrZero(state.xLower, &xLower)) || FAILED(hr = NumberOrZero(state.xUpper, &xUpper))) return hr;
    const double xStep = xUpper / 10;
    CComPtr<IChartAxis> x, y;
    if (FAILED(hr = chart->xAxis(&x)) || FAILED(hr = chart->yAxis(&y))) return hr;
    if (FAILED(hr = y->setTitle(CComBSTR(state.yLabel.c_str()), CComBSTR(L"arialbd.ttf"), 10, textColour, &box))) {
        return hr;
    }
    box.Release();
    if (FAILED(hr = x->setTitle(CComBSTR(state.xLabel.c_str()), CComBSTR(L"arialbd.ttf"), 10, textColour, &box))) {
        return hr;
    }
    box.Release();

    LONG mode = 0, flag = 0;
    if (FAILED(hr = ViewerGetLong(viewer, DISPID_ChartViewer_mouseMode, &mode))) return hr;
    if (mode == kMouseModeHome) {
        if (FAILED(hr = x->setScale(xLower, xUpper, xStep, 0)) ||
            FAILED(hr = y->setScale(state.dataMin, state.dataMax, yStep, 0))) {
            return hr;
        }
        // A home drawing ends the zoom-out state, so a view port top of 0 does not trigger the
        // return to home again.
        state.zoomedOut = false;
    } else {
        if (FAILED(hr = ViewerGetLong(viewer, DISPID_ChartViewer_viewSettingA, &flag))) return hr;
        // Equal ends mean that no full x range has been chosen yet, as in a new state, where both
        // are 0.
        if (flag == 0 || state.xFullMin == state.xFullMax) {
            // The layout has to come first: an axis that scales itself has its ends only after the
            // chart is laid out.
            if (FAILED(hr = chart->layout()) || FAILED(hr = y->minValue(&state.dataMin)) ||
                FAILED(hr = y->maxValue(&state.dataMax)) || FAILED(hr = x->minValue(&state.xFullMin)) ||
                FAILED(hr = x->maxValue(&state.xFullMax))) {
                return hr;
            }
        } else {
            double t = 0, height = 1, l = 0, width = 1;
            if (FAILED(hr = ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortTop, &t)) ||
                FAILED(hr = ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortHeight, &height)) ||
                FAILED(hr = ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortLeft, &l)) ||
                FAILED(hr = ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortWidth, &width))) {
                return hr;
            }
            // The view port is given in fractions of the full range: 0 to 20 with top 0.25 and
            // height 0.5 shows 5 to 15.
            const VisibleRange visible = VisiblePart(state.dataMin, state.dataMax, t, height);
            const double xSpan = state.xFullMax - state.xFullMin;
            // The mode changes here, but this drawing still uses the view port's scales. The home
            // scales come with the next drawing, which also clears the mark.
            if (t == 0 && state.zoomedOut &&
                FAILED(hr = ViewerPutLong(viewer, DISPID_ChartViewer_mouseMode, kMouseModeHome))) {
                return hr;
            }
            // The x part counts from the lower end: a full range of 0 to 200 with left 0.25 and
            // width 0.5 shows 50 to 150.
            if (FAILED(hr = y->setScale(visible.bottom, visible.top, 0, 0)) ||
                FAILED(hr = y->axisFlags(VARIANT_FALSE, VARIANT_FALSE)) ||
                FAILED(hr = x->setScale(state.xFullMin + l * xSpan, state.xFullMin + (l + width) * xSpan, 0, 0)) ||
                FAILED(hr = x->axisFlags(VARIANT_FALSE, VARIANT_FALSE))) {
                return hr;
            }
            // Read again because the mode may just have been set back to home; with the old value
            // the control would be marked as zoomed out once more.
            if (FAILED(hr = ViewerGetLong(viewer, DISPID_ChartViewer_mouseMode, &mode))) return hr;
            if (mode == kMouseModeZoomOut) state.zoomedOut = true;
        }
    }

    return ViewerShowRendered(viewer, chart);
}

}  // namespace wren::controls
