/*
 * Holds an XY chart's data and settings, works out its axis ranges and paints it to PNG. Boxes,
 * legends, axes and layers are small COM objects over state held by shared pointers, so a setter
 * on a part that shares the chart's state shows in the next rendering. Changes to data or scales
 * also call Changed on the chart. LayOut turns the data into the shown ends and steps of both axes
 * and is skipped while m_laidOut is set. Draw needs those values, so it calls LayOut first, then
 * paints from back to front, and renderImage adds the plot rectangle to the finished bytes.
 */
#include "platform/chart/XYChart.h"

#include "platform/chart/ChartValues.h"
#include "platform/chart/MeterChart.h"
#include "platform/chart/PlotAreaNote.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace wren::chart {
namespace {

constexpr LONG kWidestGap = 8;

// Common end of the Create functions: a failed allocation arrives as a null object and becomes
// E_OUTOFMEMORY, with the out pointer already cleared. On success QueryInterface takes the
// caller's reference, while the one held by `object` is released on return.
template <class T, class... A>
HRESULT Hand(CComPtr<CComObject<T>> object, REFIID iid, void** out)
{
    if (out == nullptr) return S_OK;  // the caller does not want the part
    *out = nullptr;
    if (!object) return E_OUTOFMEMORY;
    return object->QueryInterface(iid, out);
}

// The pixel of a value on an axis of length `length` from `origin` (upwards when `up`).
double Place(const AxisState& axis, double value, double origin, double length, bool up)
{
    // On an axis showing 0 to 50, with origin 30 and length 200, the value 20 gives f = 0.4: pixel
    // 110 across, or 230 - 80 = 150 upwards. An axis without extent puts its values in the middle
    // instead of dividing by zero.
    const double span = axis.shownUpper - axis.shownLower;
    const double f = span != 0 ? (value - axis.shownLower) / span : 0.5;
    return up ? origin + length - f * length : origin + f * length;
}

// A fixed scale shows exactly its ends; a range left open is chosen from the data, rounded outward
// to steps unless the axis keeps the data's ends.
void LayOutAxis(AxisState& axis, double low, double high)
{
    if (axis.hasScale) {
        axis.shownLower = axis.lower;
        axis.shownUpper = axis.upper;
        // A step of 0 stands for "not given" and is chosen from the fixed ends.
        axis.shownStep = axis.step != 0 ? axis.step : ChooseStep(axis.lower, axis.upper);
        return;
    }
    const AutoRange range = ChooseRange(low, high);
    // The data's own ends can serve only if they span something; a single value, or no data at
    // all, falls back to the chosen range even with keepEnds set.
    const bool exact = axis.keepEnds && IsDrawable(low) && IsDrawable(high) && low < high;
    axis.shownLower = exact ? low : range.lower;
    axis.shownUpper = exact ? high : range.upper;
    axis.shownStep = exact ? ChooseStep(low, high) : range.step;
}

}  // namespace

// --- ChartBox ---------------------------------------------------------------------------------

HRESULT ChartBox::Create(std::shared_ptr<BoxState> state, IChartBox** box)
{
    if (box == nullptr) return S_OK;
    auto object = MakeComObject<ChartBox>();
    // The box shares this state with whoever passed it in, so a later setBackground reaches the
    // chart if the chart kept the same pointer.
    if (object) object->m_state = std::move(state);
    return Hand(object, IID_IChartBox, reinterpret_cast<void**>(box));
}

STDMETHODIMP ChartBox::setBackground(VARIANT colour, VARIANT edgeColour, LONG effect)
{
    m_state->background = ColourOf(colour);
    m_state->edge = ColourOf(edgeColour);
    // Zero means flat. Otherwise only the low byte counts and is held to 1 to 10: 3 stays 3, 0x100
    // has a low byte of 0 and becomes 1, and -1 becomes 10.
    m_state->raised = effect == 0 ? 0 : std::clamp<int>(effect & 0xFF, 1, 10);
    return S_OK;
}

// --- ChartLegend ------------------------------------------------------------------------------

HRESULT ChartLegend::Create(std::shared_ptr<State> state, IChartLegend** legend)
{
    if (legend == nullptr) return S_OK;
    auto object = MakeComObject<ChartLegend>();
    if (object) object->m_state = std::move(state);
    return Hand(object, IID_IChartLegend, reinterpret_cast<void**>(legend));
}

STDMETHODIMP ChartLegend::setLegendColours(VARIANT background, VARIANT edge, VARIANT text)
{
    m_state->box.background = ColourOf(background);
    m_state->box.edge = ColourOf(edge);
    // Unlike background and edge, which are cleared when the variant yields no colour, the text
    // keeps its present colour.
    if (auto colour = ColourOf(text)) m_state->font.colour = *colour;
    return S_OK;
}

STDMETHODIMP ChartLegend::legendSetting(LONG maxWidth)
{
    // Zero, also the result of a negative argument, means no limit in DrawLegend.
    m_state->maxWidth = std::max<LONG>(maxWidth, 0);
    return S_OK;
}

// --- ChartAxis --------------------------------------------------------------------------------

HRESULT ChartAxis::Create(XYChart* chart, std::shared_ptr<AxisState> state, IChartAxis** axis)
{
    // A null out pointer is an error here, whereas boxes and legends treat it as a part the caller
    // does not want.
    if (axis == nullptr) return E_POINTER;
    auto object = MakeComObject<ChartAxis>();
    if (object) {
        object->m_owner = chart;
        object->m_chart = chart;
        object->m_state = std::move(state);
    }
    return Hand(object, IID_IChartAxis, reinterpret_cast<void**>(axis));
}

STDMETHODIMP ChartAxis::setTitle(BSTR text, BSTR font, double size, VARIANT colour, IChartBox** title)
{
    m_state->title = TextOf(text);
    // The angle is 0 for both axes; DrawAxes turns the y title itself on a copy of the font.
    m_state->titleFont = ChartFont{TextOf(font), size, ColourOf(colour).value_or(kInk), 0};
    // This box has a state of its own, separate from the axis state; the title is drawn from the
    // text and font stored above.
    return ChartBox::Create(std::make_shared<BoxState>(), title);
}

STDMETHODIMP ChartAxis::setLabelFormat(BSTR format)
{
    m_state->labelFormat = TextOf(format);
    return S_OK;
}

STDMETHODIMP ChartAxis::setLabelStyle(BSTR font, double size, VARIANT colour, double angle, IChartBox** labels)
{
    m_state->labelFont = ChartFont{TextOf(font), size, ColourOf(colour).value_or(kInk), FiniteOr(angle, 0)};
    return ChartBox::Create(std::make_shared<BoxState>(), labels);
}

STDMETHODIMP ChartAxis::setScale(double lower, double upper, double majorStep, double)
{
    // Unless both ends are drawable the axis returns to a range taken from the data, so passing
    // such an end undoes an earlier fixed scale. The minor step is not used.
    m_state->hasScale = IsDrawable(lower) && IsDrawable(upper);
    m_state->lower = lower;
    m_state->upper = upper;
    m_state->step = std::isfinite(majorStep) ? majorStep : 0;
    m_owner->Changed();
    return S_OK;
}

STDMETHODIMP ChartAxis::setLinearScale(double lower, double upper, double step, double minorStep)
{
    const HRESULT hr = setScale(lower, upper, step, minorStep);
    // Matters when the ends were not drawable: the axis then shows exactly the data's lowest and
    // highest values instead of rounding outward to steps. With a fixed scale LayOutAxis never
    // looks at it.
    m_state->keepEnds = true;
    return hr;
}

STDMETHODIMP ChartAxis::axisPair(LONG labelGap, LONG titleGap)
{
    // Gaps only move labels and titles at drawing time, so the computed ranges stay valid and
    // Changed is not needed.
    m_state->labelGap = std::clamp<LONG>(labelGap, 0, kWidestGap);
    m_state->titleGap = std::clamp<LONG>(titleGap, 0, kWidestGap);
    return S_OK;
}

STDMETHODIMP ChartAxis::axisOption(LONG lineWidth)
{
    m_state->lineWidth = std::clamp<LONG>(lineWidth, 0, 10);
    return S_OK;
}

STDMETHODIMP ChartAxis::axisFlags(VARIANT_BOOL keepEnds, VARIANT_BOOL hideLabels)
{
    m_state->keepEnds = keepEnds != VARIANT_FALSE;
    m_state->hideLabels = hideLabels != VARIANT_FALSE;
    m_owner->Changed();
    return S_OK;
}

STDMETHODIMP ChartAxis::minValue(double* value)
{
    if (value == nullptr) return E_POINTER;
    // The shown ends exist only after a layout, so this runs one if data or scale changed since
    // the last. The value returned is therefore the one the next picture uses, provided nothing is
    // changed in between.
    m_owner->LayOut();
    *value = m_state->shownLower;
    return S_OK;
}

STDMETHODIMP ChartAxis::maxValue(double* value)
{
    if (value == nullptr) return E_POINTER;
    m_owner->LayOut();
    *value = m_state->shownUpper;
    return S_OK;
}

// --- ChartLineLayer ---------------------------------------------------------------------------

HRESULT ChartLineLayer::Create(XYChart* chart, std::shared_ptr<LayerState> state, IChartLineLayer** layer)
{
    auto object = MakeComObject<ChartLineLayer>();
    if (object) {
        object->m_owner = chart;
        object->m_chart = chart;
        object->m_state = std::move(state);
    }
    return Hand(object, IID_IChartLineLayer, reinterpret_cast<void**>(layer));
}

STDMETHODIMP ChartLineLayer::setXData(VARIANT values, VARIANT)
{
    m_state->x = SeriesOf(values);
    // The x values widen or narrow the x range, and they also decide which points count for the y
    // range.
    m_owner->Changed();
    return S_OK;
}

STDMETHODIMP ChartLineLayer::addDataSet(VARIANT values, VARIANT colour, BSTR name, IChartBox** dataSet)
{
    // Sets are drawn in the order they were added, later ones on top, and named ones enter the
    // legend in that order.
    m_state->sets.push_back(DataSet{SeriesOf(values), ColourOf(colour).value_or(kInk), TextOf(name)});
    m_owner->Changed();
    return ChartBox::Create(std::make_shared<BoxState>(), dataSet);
}

STDMETHODIMP ChartLineLayer::layerSetting(LONG lineWidth)
{
    m_state->lineWidth = std::clamp<LONG>(lineWidth, 1, 20);
    return S_OK;
}

// --- XYChart ----------------------------------------------------------------------------------

CComPtr<CComObject<XYChart>> XYChart::Create(const Style& style)
{
    auto chart = MakeComObject<XYChart>();
    if (chart) chart->m_style = style;
    return chart;
}

STDMETHODIMP XYChart::setPlotArea(double x, double y, double width, double height, VARIANT background,
                                  VARIANT alternate, VARIANT edge, VARIANT horizontalGrid, VARIANT verticalGrid,
                                  IChartBox** plotArea)
{
    m_plot.x = FiniteOr(x, 0);
    m_plot.y = FiniteOr(y, 0);
    // At least 1 pixel, also for NaN or infinity. A positive size is what makes PlotBounds use the
    // given one rather than derive it from the picture.
    m_plot.width = std::max(1.0, FiniteOr(width, 1));
    m_plot.height = std::max(1.0, FiniteOr(height, 1));
    m_plot.background = ColourOf(background);
    m_plot.alternate = ColourOf(alternate);
    m_plot.edge = ColourOf(edge);
    m_plot.horizontalGrid = ColourOf(horizontalGrid);
    m_plot.verticalGrid = ColourOf(verticalGrid);
    // The box shares m_plot.box, so colours set through it count in Draw wherever the plot area
    // has none of its own.
    return ChartBox::Create(m_plot.box, plotArea);
}

STDMETHODIMP XYChart::chartFlag(LONG flag)
{
    // Any flag other than 0 turns antialiasing off for the canvas made in renderImage.
    m_antialias = flag == 0;
    return S_OK;
}

STDMETHODIMP XYChart::addTitle(BSTR text, BSTR font, double size, VARIANT colour, VARIANT background, VARIANT edge,
                               IChartBox** title)
{
    Title t;
    t.text = TextOf(text);
    t.font = ChartFont{TextOf(font), size, ColourOf(colour).value_or(kInk), 0};
    t.box->background = ColourOf(background);
    t.box->edge = ColourOf(edge);
    // The copy shares the box pointer with `t`, so the box handed out below still edits the title
    // that is drawn.
    m_title = t;
    return ChartBox::Create(t.box, title);
}

STDMETHODIMP XYChart::addLegend(double x, double y, LONG columns, BSTR font, double size, IChartLegend** legend)
{
    // A second call starts a fresh legend; objects handed out for the earlier one keep their old
    // state, which is no longer drawn.
    m_legend = std::make_shared<ChartLegend::State>();
    m_legend->x = FiniteOr(x, 0);
    m_legend->y = FiniteOr(y, 0);
    // Zero columns, also the result of a negative count, puts all names in one row.
    m_legend->columns = std::clamp<LONG>(columns, 0, 100);
    m_legend->font = ChartFont{TextOf(font), size, kInk, 0};
    return ChartLegend::Create(m_legend, legend);
}

// Each call makes a new object over the same axis state, so settings made through one are seen
// through the others.
STDMETHODIMP XYChart::yAxis(IChartAxis** axis) { return ChartAxis::Create(this, m_y, axis); }

STDMETHODIMP XYChart::xAxis(IChartAxis** axis) { return ChartAxis::Create(this, m_x, axis); }

HRESULT XYChart::AddLayer(VARIANT data, VARIANT colour, std::wstring name, IChartLineLayer** layer)
{
    auto state = std::make_shared<LayerState>();
    // Script callers may pass a variant by reference; one level is unwrapped to look at the type.
    const VARIANT* inner = data.vt == (VT_BYREF | VT_VARIANT) && data.pvarVal ? data.pvarVal : &data;
    // Without an array the layer starts with no data set, ready for addDataSet; an empty set would
    // not be the same, as a named one would still enter the legend.
    if ((inner->vt & VT_ARRAY) != 0) {
        state->sets.push_back(DataSet{SeriesOf(data), ColourOf(colour).value_or(kInk), std::move(name)});
    }
    // The layer joins the chart before its object is made, so it is drawn even if the caller
    // passes no out pointer or that allocation fails.
    m_layers.push_back(state);
    Changed();
    if (layer == nullptr) return S_OK;
    return ChartLineLayer::Create(this, state, layer);
}

STDMETHODIMP XYChart::addLineLayer(VARIANT data, VARIANT colour, IChartLineLayer** layer)
{
    return AddLayer(data, colour, {}, layer);
}

STDMETHODIMP XYChart::addLineLayerWithData(VARIANT data, VARIANT colour, BSTR name, LONG, IChartLineLayer** layer)
{
    return AddLayer(data, colour, TextOf(name), layer);
}

STDMETHODIMP XYChart::formatValue(VARIANT value, BSTR format, BSTR* text)
{
    if (text == nullptr) return E_POINTER;
    *text = SysAllocString(FormatChartValue(NumberOf(value).value_or(kChartNoValue), TextOf(format)).c_str());
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP XYChart::layout()
{
    LayOut();
    return S_OK;
}

void XYChart::LayOut()
{
    if (m_laidOut) return;
    // The ends start crossed, so the first drawable point replaces all four. Without such a point
    // they stay crossed, and LayOutAxis does not take them as exact ends.
    double xLow = kChartNoValue, xHigh = -kChartNoValue, yLow = kChartNoValue, yHigh = -kChartNoValue;
    for (const auto& layer : m_layers) {
        for (const DataSet& set : layer->sets) {
            for (std::size_t i = 0; i < set.values.size(); ++i) {
                // Without x data the index serves as x. With x data shorter than the set, the
                // surplus has no place: 3 x values and 5 y values leave points 3 and 4 out.
                const double x =
                    layer->x.empty() ? static_cast<double>(i) : (i < layer->x.size() ? layer->x[i] : kChartNoValue);
                const double y = set.values[i];
                // A point counts only as a whole, so a missing y does not stretch the x axis to
                // its x.
                if (!IsDrawable(x) || !IsDrawable(y)) continue;
                xLow = std::min(xLow, x);
                xHigh = std::max(xHigh, x);
                yLow = std::min(yLow, y);
                yHigh = std::max(yHigh, y);
            }
        }
    }
    LayOutAxis(*m_x, xLow, xHigh);
    LayOutAxis(*m_y, yLow, yHigh);
    m_laidOut = true;
}

STDMETHODIMP XYChart::renderImage(LONG format, VARIANT* bytes)
{
    if (format != kChartImagePng) {
        // Leaves the caller an empty variant to clear, rather than whatever it held before.
        if (bytes) VariantInit(bytes);
        return E_INVALIDARG;
    }
    ChartCanvas canvas(m_style.width, m_style.height, m_antialias);
    Draw(canvas);
    // The note takes its rectangle from PlotBounds, as Draw does, so clicks mapped through it
    // agree with the pixels painted.
    return ImageBytes(WithPlotArea(canvas.Png(), PlotBounds()), format, bytes);
}

void XYChart::Draw(ChartCanvas& canvas)
{
    // Must come first: the ticks and every Place call below read the shown ends and steps.
    LayOut();
    cairo_t* cr = canvas.Cairo();
    canvas.Fill(m_style.background.value_or(0xFFFFFFFFu));
    if (m_style.borderWidth > 0) {
        if (m_style.raised) {
            canvas.RaisedEdge(0, 0, canvas.Width(), canvas.Height(), m_style.borderWidth);
        } else {
            canvas.StrokeRectangle(0, 0, canvas.Width(), canvas.Height(), 0xFF404040u, m_style.borderWidth);
        }
    }
    if (m_title) {
        double w = 0, h = 0;
        canvas.Measure(m_title->text, m_title->font, &w, &h);
        // The text starts 3 pixels down, which leaves the same margin below it.
        const double boxHeight = h + 6;
        const BoxState& box = *m_title->box;
        if (box.background) canvas.FillRectangle(0, 0, canvas.Width(), boxHeight, *box.background);
        if (box.raised > 0) canvas.RaisedEdge(0, 0, canvas.Width(), boxHeight, box.raised);
        if (box.edge) canvas.StrokeRectangle(0, 0, canvas.Width(), boxHeight, *box.edge);
        canvas.Text(canvas.Width() / 2.0, 3, m_title->text, m_title->font, 8);
    }

    const auto [x, y, w, h] = PlotBounds();
    // A background given to setPlotArea wins over the one set through the plot's box.
    if (auto bg = m_plot.background.has_value() ? m_plot.background : m_plot.box->background) {
        canvas.FillRectangle(x, y, w, h, *bg);
    }
    const std::vector<double> yTicks = AxisTicks(m_y->shownLower, m_y->shownUpper, m_y->shownStep);
    const std::vector<double> xTicks = AxisTicks(m_x->shownLower, m_x->shownUpper, m_x->shownStep);
    if (m_plot.alternate) {
        // Fills every other interval: ticks 0, 10, 20, 30, 40 give bands 0 to 10 and 20 to 30. A
        // last tick without a partner starts no band.
        for (std::size_t i = 0; i + 1 < yTicks.size(); i += 2) {
            const double a = Place(*m_y, yTicks[i], y, h, true), b = Place(*m_y, yTicks[i + 1], y, h, true);
            // Upwards means smaller y, so the upper tick usually has the lesser pixel; min and
            // fabs also cover a scale that runs the other way.
            canvas.FillRectangle(x, std::min(a, b), w, std::fabs(a - b), *m_plot.alternate);
        }
    }
    if (m_plot.horizontalGrid) {
        for (double t : yTicks) {
            // Half a pixel puts the centre of a thin line in the middle of a pixel row, so it does
            // not smear over two.
            const double py = std::round(Place(*m_y, t, y, h, true)) + 0.5;
            canvas.Line(x, py, x + w, py, *m_plot.horizontalGrid);
        }
    }
    if (m_plot.verticalGrid) {
        for (double t : xTicks) {
            const double px = std::round(Place(*m_x, t, x, w, false)) + 0.5;
            canvas.Line(px, y, px, y + h, *m_plot.verticalGrid);
        }
    }

    // The lines, clipped to the plot area and broken at missing points.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (const auto& layer : m_layers) {
        for (const DataSet& set : layer->sets) {
            canvas.SetColour(set.colour);
            cairo_set_line_width(cr, layer->lineWidth);
            cairo_new_path(cr);
            bool drawing = false;
            for (std::size_t i = 0; i < set.values.size(); ++i) {
                // The same rule for x as in LayOut. The two must stay alike, or points would be
                // drawn that the ranges did not take into account.
                const double vx =
                    layer->x.empty() ? static_cast<double>(i) : (i < layer->x.size() ? layer->x[i] : kChartNoValue);
                const double vy = set.values[i];
                if (!IsDrawable(vx) || !IsDrawable(vy)) {
                    // The next drawable point starts a new piece with move_to, so the gap is not
                    // bridged.
                    drawing = false;
                    continue;
                }
                const double px = Place(*m_x, vx, x, w, false), py = Place(*m_y, vy, y, h, true);
                // Finite values can still overflow in Place when the axis span is very small, and
                // cairo must not be given the result.
                if (!std::isfinite(px) || !std::isfinite(py)) {
                    drawing = false;
                    continue;
                }
                // Far-off points are kept within reach of the clip so cairo's fixed point holds.
                const double cx = std::clamp(px, -1e5, 1e5), cy = std::clamp(py, -1e5, 1e5);
                if (drawing) {
                    cairo_line_to(cr, cx, cy);
                } else {
                    cairo_move_to(cr, cx, cy);
                    cairo_line_to(cr, cx, cy);  // a lone point still shows as a dot with round caps
                    drawing = true;
                }
            }
            // The cap counts when the path is stroked, so setting it after the path is built is
            // early enough.
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            cairo_stroke(cr);
        }
    }
    // Lifts the clip, which would otherwise cut off the axis labels, titles and legend drawn
    // outside the plot area.
    cairo_restore(cr);

    // The edge from setPlotArea comes first, then the box's, then grey. Drawn after the lines, the
    // frame covers their ends at the border.
    const std::uint32_t edge = m_plot.edge.value_or(m_plot.box->edge.value_or(0xFF808080u));
    canvas.StrokeRectangle(x, y, w, h, edge);
    DrawAxes(canvas, x, y, w, h);
    DrawLegend(canvas);
}

PlotRectangle XYChart::PlotBounds() const
{
    const double x = m_plot.x, y = m_plot.y;
    // A size that is not positive is derived from the picture, keeping 20 pixels free at the right
    // and 40 at the bottom: in a 400 by 300 picture with x 50 and y 30 the plot is 330 by 230.
    return PlotRectangle{x, y, m_plot.width > 0 ? m_plot.width : std::max(1.0, m_style.width - x - 20),
                         m_plot.height > 0 ? m_plot.height : std::max(1.0, m_style.height - y - 40)};
}

void XYChart::DrawAxes(ChartCanvas& canvas, double x, double y, double w, double h)
{
    // y axis: labels right-aligned left of the plot area, the title turned upwards beyond them.
    const AxisState& ya = *m_y;
    if (ya.lineWidth > 0) canvas.Line(x, y, x, y + h, kInk, ya.lineWidth);
    // Stays 0 with hidden labels, which lets the title move in towards the plot area.
    double widest = 0;
    if (!ya.hideLabels) {
        for (double t : AxisTicks(ya.shownLower, ya.shownUpper, ya.shownStep)) {
            const std::wstring label = FormatChartValue(t, ya.labelFormat);
            double lw = 0, lh = 0;
            canvas.Measure(label, ya.labelFont, &lw, &lh);
            widest = std::max(widest, lw);
            const double py = Place(ya, t, y, h, true);
            canvas.Line(x - 3, py, x, py, kInk);
            canvas.Text(x - 4 - ya.labelGap, py, label, ya.labelFont, 6);
        }
    }
    if (!ya.title.empty()) {
        double tw = 0, th = 0;
        ChartFont font = ya.titleFont;
        font.angle = 90;
        canvas.Measure(ya.title, font, &tw, &th);
        // The centre of the turned title, whose height now runs across. With x 60, gaps of 2 and
        // 4, labels 20 wide and a height of 12 it is 60 - 4 - 2 - 20 - 4 - 6 = 24. The lower bound
        // of half the height keeps it from sliding off the left edge.
        const double cx = std::max(th / 2, x - 4 - ya.labelGap - widest - ya.titleGap - th / 2);
        canvas.Text(cx, y + h / 2, ya.title, font, 5);
    }

    // x axis: labels below the plot area (hanging from their right end when turned).
    const AxisState& xa = *m_x;
    if (xa.lineWidth > 0) canvas.Line(x, y + h, x + w, y + h, kInk, xa.lineWidth);
    double tallest = 0;
    if (!xa.hideLabels) {
        for (double t : AxisTicks(xa.shownLower, xa.shownUpper, xa.shownStep)) {
            const std::wstring label = FormatChartValue(t, xa.labelFormat);
            double lw = 0, lh = 0;
            canvas.Measure(label, xa.labelFont, &lw, &lh);
            // The vertical room a turned label takes: 40 wide and 10 high at 30 degrees needs 0.5
            // * 40 + 10 = 30. At angle 0 it is the plain height. The largest value places the axis
            // title below.
            const double turned = std::fabs(std::sin(xa.labelFont.angle * kPi / 180)) * lw + lh;
            tallest = std::max(tallest, turned);
            const double px = Place(xa, t, x, w, false);
            canvas.Line(px, y + h, px, y + h + 3, kInk);
            canvas.Text(px, y + h + 4 + xa.labelGap, label, xa.labelFont, xa.labelFont.angle != 0 ? 9 : 8);
        }
    }
    if (!xa.title.empty()) {
        canvas.Text(x + w / 2, y + h + 4 + xa.labelGap + tallest + xa.titleGap, xa.title, xa.titleFont, 8);
    }
}

void XYChart::DrawLegend(ChartCanvas& canvas)
{
    if (!m_legend) return;
    // Points into the layers' own vectors, which holds only as long as no set is added while the
    // legend is drawn.
    std::vector<const DataSet*> named;
    for (const auto& layer : m_layers) {
        for (const DataSet& set : layer->sets) {
            if (!set.name.empty()) named.push_back(&set);
        }
    }
    if (named.empty()) return;
    const ChartFont& font = m_legend->font;
    // Never 0, since `named` is not empty here, so the divisions below are defined.
    const std::size_t columns = m_legend->columns > 0 ? static_cast<std::size_t>(m_legend->columns) : named.size();
    double cellWidth = 0, cellHeight = 0;
    for (const DataSet* set : named) {
        double lw = 0, lh = 0;
        canvas.Measure(set->name, font, &lw, &lh);
        // The name starts 16 pixels into its cell, behind the colour swatch, which leaves 2 pixels
        // after it.
        cellWidth = std::max(cellWidth, lw + 18);
        cellHeight = std::max(cellHeight, lh + 2);
    }
    if (m_legend->maxWidth > 0) cellWidth = std::min(cellWidth, m_legend->maxWidth / static_cast<double>(columns));
    // Rounds up: 7 names in 3 columns give (7 + 2) / 3 = 3 rows.
    const std::size_t rows = (named.size() + columns - 1) / columns;
    // With fewer names than columns the box covers only the cells in use. The extra 4 are a margin
    // of 2 on each side, which the cell origins below start from.
    const double boxWidth = cellWidth * static_cast<double>(std::min(columns, named.size())) + 4;
    const double boxHeight = cellHeight * static_cast<double>(rows) + 4;
    const BoxState& box = m_legend->box;
    if (box.background) canvas.FillRectangle(m_legend->x, m_legend->y, boxWidth, boxHeight, *box.background);
    if (box.edge) canvas.StrokeRectangle(m_legend->x, m_legend->y, boxWidth, boxHeight, *box.edge);
    for (std::size_t i = 0; i < named.size(); ++i) {
        // Fills row by row: with 3 columns, name 4 lands in column 1 of row 1, counted from 0.
        const double cx = m_legend->x + 2 + cellWidth * static_cast<double>(i % columns);
        const double cy = m_legend->y + 2 + cellHeight * static_cast<double>(i / columns);
        canvas.FillRectangle(cx + 2, cy + cellHeight / 2 - 4, 10, 8, named[i]->colour);
        canvas.Text(cx + 16, cy + cellHeight / 2, named[i]->name, font, 4);
    }
}

}  // namespace wren::chart
