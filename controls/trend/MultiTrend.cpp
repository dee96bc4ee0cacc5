/*
 * Reads a trend's definition from XML, records its values over time and draws them as an XY chart
 * for the viewer. ReadTrendNode fills in colours, labels and item names, and AddBand later draws
 * just those band lines whose item name is not empty. Sample adds one entry to every history, so
 * that DrawMultiTrend can use the time history as the x data of all lines. Drawing also changes
 * the state: it moves the time window to the newest sample and may save the y range from which
 * zoomed drawings are cut.
 */
#include "controls/trend/MultiTrend.h"

#include "controls/chart/DefinitionReaders.h"
#include "controls/chart/GaugeDefinition.h"
#include "controls/trend/SingleTrendDrawing.h"
#include "controls/trend/TrendViewer.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/ComBstr.h"
#include "platform/chart/ChartViewer.h"

namespace wren::controls {
namespace {

// A y-axis end larger than this in magnitude switches the axis to the "{value|e5}" label format.
constexpr double kLargestPlainTrendValue = 99999;

// selectSingleNode answers S_FALSE when nothing matches. That becomes S_OK with a null child here,
// so callers test the pointer to learn whether the element exists.
[[nodiscard]] HRESULT Child(IXMLDOMNode* node, const wchar_t* name, IXMLDOMNode** child)
{
    const HRESULT hr = node->selectSingleNode(CComBSTR(name), child);
    return FAILED(hr) ? hr : S_OK;
}

// Strips spaces only; tabs and line breaks stay. A text of nothing but spaces becomes empty, which
// Included relies on to recognise a blank condition.
std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return {};
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

// Whether a band line is included: no condition, a blank one, or one that evaluates true.
[[nodiscard]] HRESULT Included(IXMLDOMNamedNodeMap* attributes, const wchar_t* name, const EvaluateCondition& evaluate,
                               bool* included)
{
    std::wstring condition;
    bool present = false;
    HRESULT hr = AttributeText(attributes, name, &condition, &present);
    if (FAILED(hr)) return hr;
    *included = true;
    // A missing condition returns before the evaluator is looked at, so a definition without
    // conditions can be read with no evaluator set.
    if (!present) return S_OK;
    condition = Trimmed(condition);
    bool result = false;
    // A condition that is present needs an evaluator even when it is blank. The blank text is
    // evaluated too: its result does not matter, but a failure still ends the reading.
    if (!evaluate) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    if (FAILED(hr = evaluate(condition, &result))) return hr;
    *included = condition.empty() || result;
    return S_OK;
}

// Reads one band. Both conditions are evaluated before anything is stored, so a failing one leaves
// the band as it was.
[[nodiscard]] HRESULT ReadBand(IXMLDOMNode* node, const wchar_t* name, const EvaluateCondition& evaluate,
                               RangeSource* band)
{
    CComPtr<IXMLDOMNode> element;
    HRESULT hr = Child(node, name, &element);
    // Without the element this returns S_OK, as a band is optional.
    if (FAILED(hr) || !element) return hr;
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (FAILED(hr = AttributesOf(element, &attributes))) return hr;
    bool high = false, low = false;
    if (FAILED(hr = Included(attributes, L"itemHiincludeIf", evaluate, &high)) ||
        FAILED(hr = Included(attributes, L"itemLowincludeIf", evaluate, &low))) {
        return hr;
    }
    // With both lines excluded, color and label are not asked for, so such a band may lack them
    // without causing an error.
    if (!high && !low) return S_OK;
    std::wstring colour;
    if (FAILED(hr = RequiredAttribute(attributes, L"color", &colour)) ||
        FAILED(hr = DecimalColourText(colour, &band->color)) ||
        FAILED(hr = RequiredAttribute(attributes, L"label", &band->label))) {
        return hr;
    }
    // The item name is required only for an included line, so an excluded line may leave it out.
    if (high && FAILED(hr = RequiredAttribute(attributes, L"itemNameHi", &band->itemNameHigh))) return hr;
    if (low && FAILED(hr = RequiredAttribute(attributes, L"itemNameLow", &band->itemNameLow))) return hr;
    return S_OK;
}

// Empty is caught here because SampleOf would turn it into 0 and draw a line at zero for a band
// that was never set.
double BandSample(const VARIANT& value) { return value.vt == VT_EMPTY ? kChartNoValue : SampleOf(value); }

[[nodiscard]] HRESULT AddLine(IChartLineLayer* layer, const History& history, const std::wstring& colour,
                              const std::wstring& name)
{
    CComVariant series;
    HRESULT hr = history.ToVariant(&series);
    CComPtr<IChartBox> box;
    if (SUCCEEDED(hr)) hr = layer->addDataSet(series, CComVariant(colour.c_str()), CComBSTR(name.c_str()), &box);
    return hr;
}

// Adds the band's lines to the layer. With both present, the high line gets an empty name and the
// low line carries the label, so the label is given once per band.
[[nodiscard]] HRESULT AddBand(IChartLineLayer* layer, const RangeSource& band, const History& high, const History& low)
{
    const bool hasHigh = !band.itemNameHigh.empty(), hasLow = !band.itemNameLow.empty();
    HRESULT hr = S_OK;
    if (hasHigh && hasLow) {
        if (FAILED(hr = AddLine(layer, high, band.color, L""))) return hr;
        return AddLine(layer, low, band.color, band.label);
    }
    if (hasHigh) return AddLine(layer, high, band.color, band.label);
    if (hasLow) return AddLine(layer, low, band.color, band.label);
    return S_OK;
}

// The limits themselves still count as plain: 99999 keeps the normal labels, while 100000 and
// -100000 do not.
bool Beyond(double v) { return v > kLargestPlainTrendValue || v < -kLargestPlainTrendValue; }

}  // namespace

// Only absence is an error; an attribute that is present but empty passes with an empty text.
HRESULT RequiredAttribute(IXMLDOMNamedNodeMap* attributes, const wchar_t* name, std::wstring* text)
{
    bool present = false;
    const HRESULT hr = AttributeText(attributes, name, text, &present);
    if (FAILED(hr)) return hr;
    return present ? S_OK : HResultFromErrorNumber(kErrObjectVariableNotSet);
}

// ColourText may put a blank where a minus sign would stand, so one leading space is dropped: "
// 16711680" becomes "16711680", while "-1" stays as it is.
HRESULT DecimalColourText(const std::wstring& hexadecimal, std::wstring* text)
{
    std::wstring numberText;
    const HRESULT hr = ColourText(hexadecimal, &numberText);
    if (FAILED(hr)) return hr;
    *text = !numberText.empty() && numberText[0] == L' ' ? numberText.substr(1) : numberText;
    return S_OK;
}

// Fills the definition step by step, so a failure leaves the parts read before it in place. The
// bands are read in the order range, limit, alert, which is also the order in which their
// conditions are evaluated.
HRESULT ReadTrendNode(IXMLDOMNode* node, const EvaluateCondition& evaluate, TrendDefinition* definition)
{
    if (node == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    HRESULT hr = AttributesOf(node, &attributes);
    if (FAILED(hr)) return hr;
    std::wstring legend;
    if (FAILED(hr = RequiredAttribute(attributes, L"lowerRange", &definition->axisLowItem)) ||
        FAILED(hr = RequiredAttribute(attributes, L"upperRange", &definition->axisHighItem)) ||
        FAILED(hr = RequiredAttribute(attributes, L"isLegend", &legend))) {
        return hr;
    }
    definition->isLegend = legend == L"true";

    CComPtr<IXMLDOMNode> source;
    if (FAILED(hr = Child(node, L"trendSource", &source))) return hr;
    if (source) {
        CComPtr<IXMLDOMNamedNodeMap> sourceAttributes;
        std::wstring colour;
        if (FAILED(hr = AttributesOf(source, &sourceAttributes)) ||
            FAILED(hr = RequiredAttribute(sourceAttributes, L"color", &colour)) ||
            FAILED(hr = DecimalColourText(colour, &definition->trend.color)) ||
            FAILED(hr = RequiredAttribute(sourceAttributes, L"label", &definition->trend.label)) ||
            FAILED(hr = RequiredAttribute(sourceAttributes, L"itemName", &definition->trend.itemName))) {
            return hr;
        }
    }
    if (FAILED(hr = ReadBand(node, L"rangeSource", evaluate, &definition->range))) return hr;
    if (FAILED(hr = ReadBand(node, L"limitSource", evaluate, &definition->limit))) return hr;
    return ReadBand(node, L"alertSource", evaluate, &definition->alert);
}

// The histories are matched by position when drawn, so each needs exactly one entry per call. A
// new history must get its Append here as well.
void MultiTrendHistories::Sample(double t, const MultiTrendValues& values)
{
    time.Append(t);
    alertHigh.Append(BandSample(values.alertHigh));
    alertLow.Append(BandSample(values.alertLow));
    limitHigh.Append(BandSample(values.limitHigh));
    limitLow.Append(BandSample(values.limitLow));
    rangeHigh.Append(BandSample(values.rangeHigh));
    rangeLow.Append(BandSample(values.rangeLow));
    item.Append(SampleOf(values.item));
}

HRESULT DrawMultiTrend(IChartApi* api, IDispatch* viewer, double widthTwips, double heightTwips, MultiTrendState& state)
{
    if (api == nullptr) return HResultFromErrorNumber(kErrObjectVariableNotSet);
    // At 96 dots per inch a pixel is 15 twips, so 9000 twips become 600 pixels.
    const double width = widthTwips / 15, height = heightTwips / 15;
    CComPtr<IXYChart> chart;
    HRESULT hr = api->createXYChart(width, height, CComVariant(kTrendBackground), 0, 0, &chart);
    if (FAILED(hr)) return hr;
    const CComVariant none(-1), grid(kTrendGrid), transparent(kTrendTransparent), textColour(kTrendTextColour);
    CComPtr<IChartBox> box;
    if (FAILED(hr = chart->setPlotArea(95, 80, 0.73 * width, 0.59 * height, CComVariant(kTrendPlotBackground), none,
                                       none, grid, grid, &box))) {
        return hr;
    }
    // The pointer is emptied before it is used as an output again, because CComPtr's address
    // operator expects it to be null and would otherwise lose a reference.
    box.Release();
    if (FAILED(hr = chart->chartFlag(0))) return hr;
    if (FAILED(hr = AddBoxedTitle(api, chart, state.xLabel))) return hr;
    if (state.definition.isLegend) {
        CComPtr<IChartLegend> legend;
        LONG colour = 0;
        if (FAILED(hr = chart->addLegend(100, 26, 4, CComBSTR(L"arialbd.ttf"), 9, &legend)) ||
            FAILED(hr = api->get_colourParam(&colour)) ||
            FAILED(hr = legend->setLegendColours(CComVariant(static_cast<int>(colour)),
                                                 CComVariant(static_cast<int>(colour)), CComVariant(0))) ||
            FAILED(hr = legend->legendSetting(540))) {
            return hr;
        }
    }
    CComPtr<IChartAxis> x, y;
    if (FAILED(hr = chart->xAxis(&x)) || FAILED(hr = chart->yAxis(&y))) return hr;
    if (FAILED(hr = y->setTitle(CComBSTR(state.yLabel.c_str()), CComBSTR(L"arialbd.ttf"), 10, textColour, &box))) {
        return hr;
    }
    box.Release();
    if (FAILED(hr = x->axisPair(75, 15)) || FAILED(hr = x->axisOption(0)) || FAILED(hr = y->axisOption(0))) return hr;

    const MultiTrendHistories& h = state.histories;
    const double newest = h.time.Newest();
    state.window.Follow(newest);
    // Without a sample there is neither an x scale nor a line layer, but the empty chart with its
    // titles and y axis still goes to the viewer.
    if (TimeWindow::HasData(newest)) {
        const TimeWindow& win = state.window;
        // The same shift goes into the axis ends and the times below. Applied to one alone, it
        // would move the lines against their axis.
        const double shift = state.labelOffset;
        // Ten steps across the window: one that is 3600 long gets a step of 360.
        if (FAILED(hr = x->setLinearScale(win.start + shift, win.end + shift, (win.end - win.start) / 10, 0)) ||
            FAILED(hr = x->setLabelFormat(CComBSTR(L"{value|hh:nn:ss}")))) {
            return hr;
        }
        CComPtr<IChartLineLayer> layer;
        if (FAILED(hr = chart->addLineLayer(CComVariant(0), CComVariant(0), &layer)) ||
            FAILED(hr = layer->layerSetting(3))) {
            return hr;
        }
        const TrendDefinition& d = state.definition;
        if (FAILED(hr = AddLine(layer, h.item, d.trend.color, d.trend.label))) return hr;
        CComVariant times;
        if (FAILED(hr = h.time.ToVariant(&times, shift)) || FAILED(hr = layer->setXData(times, CComVariant()))) {
            return hr;
        }
        if (FAILED(hr = x->setLabelStyle(CComBSTR(L"SSERIFE.FON"), 8, CComVariant(0), 20, &box))) return hr;
        box.Release();
        if (FAILED(hr = AddBand(layer, d.range, h.rangeHigh, h.rangeLow)) ||
            FAILED(hr = AddBand(layer, d.limit, h.limitHigh, h.limitLow)) ||
            FAILED(hr = AddBand(layer, d.alert, h.alertHigh, h.alertLow))) {
            return hr;
        }
    }

    LONG mode = 0, flag = 0;
    if (FAILED(hr = ViewerGetLong(viewer, DISPID_ChartViewer_mouseMode, &mode)) ||
        FAILED(hr = ViewerGetLong(viewer, DISPID_ChartViewer_viewSettingA, &flag))) {
        return hr;
    }
    // The saved ends start out equal at 0, so the first drawing counts as unknown whatever the
    // viewer's flag says.
    const bool rangeUnknown = flag == 0 || state.savedYMin == state.savedYMax;
    // Saves the axis ends the chart is using, so the scale has to be set or laid out before this
    // runs.
    const auto readBack = [&]() -> HRESULT {
        HRESULT readHr = y->minValue(&state.savedYMin);
        return FAILED(readHr) ? readHr : y->maxValue(&state.savedYMax);
    };
    // Mouse mode 0 shows the configured axis range. It is saved only while the range is unknown,
    // so an earlier saved range survives.
    if (mode == 0) {
        if (FAILED(hr = y->setScale(state.axisLow, state.axisHigh, (state.axisHigh - state.axisLow) / 10, 0)))
            return hr;
        if (rangeUnknown && FAILED(hr = readBack())) return hr;
    } else if (rangeUnknown) {
        // No scale was given here, so the chart has to lay itself out and choose one before its
        // ends can be read.
        if (FAILED(hr = chart->layout()) || FAILED(hr = readBack())) return hr;
    } else {
        double top = 0, span = 1;
        if (FAILED(hr = ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortTop, &top)) ||
            FAILED(hr = ViewerGetDouble(viewer, DISPID_ChartViewer_viewPortHeight, &span))) {
            return hr;
        }
        // The visible part is cut from the saved full range, which this branch leaves alone, so
        // drawing again does not narrow the view further.
        const VisibleRange visible = VisiblePart(state.savedYMin, state.savedYMax, top, span);
        if (FAILED(hr = y->setScale(visible.bottom, visible.top, 0, 0)) ||
            FAILED(hr = y->axisFlags(VARIANT_FALSE, VARIANT_FALSE))) {
            return hr;
        }
        if ((Beyond(visible.bottom) || Beyond(visible.top)) &&
            FAILED(hr = y->setLabelFormat(CComBSTR(L"{value|e5}")))) {
            return hr;
        }
    }
    // The ends are asked of the axis, as they can come from any of the three branches above. A
    // range of 0 to 150000 gets the "{value|e5}" labels here.
    double yMax = 0, yMin = 0;
    if (FAILED(hr = y->maxValue(&yMax)) || FAILED(hr = y->minValue(&yMin))) return hr;
    if ((Beyond(yMax) || Beyond(yMin)) && FAILED(hr = y->setLabelFormat(CComBSTR(L"{value|e5}")))) return hr;
    return ViewerPutChart(viewer, chart);
}

}  // namespace wren::controls
