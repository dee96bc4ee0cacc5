/*
 * Collects the description of a dial (geometry, scale, zones, pointers, texts) and paints it to
 * PNG bytes on request. The setters mostly just store, replacing numbers that can't be used, and
 * the decisions that depend on several settings wait until Draw, so the scale may be set before or
 * after the zones and pointers. AngleOf turns scale values into directions for zones, ticks,
 * labels and pointers alike, which keeps them aligned. renderImage makes a fresh canvas, lets Draw
 * paint it from back to front, and has ImageBytes wrap the result in a byte array for the caller.
 */
#include "platform/chart/MeterChart.h"

#include "platform/chart/ChartValues.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace wren::chart {
namespace {

constexpr std::uint32_t kFace = 0xFFE0E0E0u;
constexpr std::uint32_t kBorder = 0xFF404040u;
constexpr double kMinorLength = 5;
constexpr double kMicroLength = 3;
constexpr double kEndCosine = 0.1;        // ticks within about 6 degrees of the horizontal are ends
constexpr double kLabelClearance = 2;     // between a pointer's tip and a label it points at
constexpr double kShortestPointer = 0.4;  // of the radius: a label nearer the centre is passed over

// The area a label covers on the canvas, in pixels with y growing downwards, so top is less than
// bottom.
struct LabelBox {
    double left, top, right, bottom;
};

// How far from (x, y) along the unit direction (dx, dy) the ray enters the box; infinity when it
// misses it.
double RayEntry(double x, double y, double dx, double dy, const LabelBox& box)
{
    // Keeps the stretch of the ray that lies within both the horizontal and the vertical extent of
    // the box. Going straight up from (0, 0) to a box from y -60 to -80 around x 0, the stretch is
    // 60 to 80 and the result 60. A start inside the box gives 0.
    double nearest = 0, farthest = std::numeric_limits<double>::infinity();
    const auto slab = [&](double origin, double direction, double low, double high) {
        if (std::fabs(direction) < 1e-12) {
            // A ray parallel to the slab is either inside it all along or never. The -1 lies below
            // any value of nearest, so the box counts as missed.
            if (origin < low || origin > high) farthest = -1;
            return;
        }
        const double a = (low - origin) / direction, b = (high - origin) / direction;
        nearest = std::max(nearest, std::min(a, b));
        farthest = std::min(farthest, std::max(a, b));
    };
    slab(x, dx, box.left, box.right);
    slab(y, dy, box.top, box.bottom);
    return nearest <= farthest ? nearest : std::numeric_limits<double>::infinity();
}

}  // namespace

HRESULT ImageBytes(const ChartCanvas& canvas, LONG format, VARIANT* bytes)
{
    // Encodes only for the PNG format; for any other the overload below gets no bytes and returns
    // the error.
    return ImageBytes(format == kChartImagePng ? canvas.Png() : std::vector<unsigned char>(), format, bytes);
}

HRESULT ImageBytes(const std::vector<unsigned char>& png, LONG format, VARIANT* bytes)
{
    if (bytes == nullptr) return E_POINTER;
    // Initialised before the format check so that every later failure leaves an empty VARIANT. Old
    // content isn't freed, so the caller must pass one that holds nothing.
    VariantInit(bytes);
    if (format != kChartImagePng) return E_INVALIDARG;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(png.size()));
    if (array == nullptr) return E_OUTOFMEMORY;
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
        SafeArrayDestroy(array);
        return E_UNEXPECTED;
    }
    std::copy(png.begin(), png.end(), static_cast<unsigned char*>(data));
    SafeArrayUnaccessData(array);
    // The array is handed over only once it is filled; from here the caller owns it and frees it
    // with VariantClear.
    bytes->vt = VT_ARRAY | VT_UI1;
    bytes->parray = array;
    return S_OK;
}

CComPtr<CComObject<MeterChart>> MeterChart::Create(const Style& style)
{
    auto chart = MakeComObject<MeterChart>();
    if (chart) chart->m_style = style;
    return chart;
}

// Angles are degrees clockwise from straight up: -90 points left, 0 up, 90 right. Ends that are no
// number fall back to the upper half circle.
STDMETHODIMP MeterChart::setMeterGeometry(double centreX, double centreY, double radius, double startAngle,
                                          double endAngle)
{
    m_centreX = FiniteOr(centreX, 0);
    m_centreY = FiniteOr(centreY, 0);
    m_radius = std::clamp(FiniteOr(radius, 0), 0.0, 4000.0);
    m_startAngle = FiniteOr(startAngle, -90);
    m_endAngle = FiniteOr(endAngle, 90);
    return S_OK;
}

STDMETHODIMP MeterChart::setMeterStyle(VARIANT face, LONG borderWidth, VARIANT border, VARIANT ticks,
                                       VARIANT pointerBase)
{
    // A colour that isn't given stays unset here, and Draw picks the default.
    m_face = ColourOf(face);
    m_faceBorderWidth = std::clamp<LONG>(borderWidth, 0, 50);
    m_border = ColourOf(border);
    m_tickColour = ColourOf(ticks);
    m_pointerBase = ColourOf(pointerBase);
    return S_OK;
}

STDMETHODIMP MeterChart::setLabelStyle(BSTR font, double size, VARIANT colour, double angle)
{
    m_labelFont = ChartFont{TextOf(font), size, ColourOf(colour).value_or(kInk), FiniteOr(angle, 0)};
    return S_OK;
}

// Lower may be greater than upper for a scale that runs backwards. Ends that can't be drawn switch
// the scale off: no zones, ticks or labels, and pointers rest at the start angle. The steps need
// no check, because ScaleTicks gives no ticks for a bad one.
STDMETHODIMP MeterChart::setScale(double lower, double upper, double majorStep, double minorStep, double microStep)
{
    m_lower = lower;
    m_upper = upper;
    m_major = majorStep;
    m_minor = minorStep;
    m_micro = microStep;
    m_hasScale = IsDrawable(lower) && IsDrawable(upper);
    return S_OK;
}

// Stored as given; Draw sorts the ends and radii and passes over zones it can't use. Zones are
// painted in the order added, so a later one covers an earlier one.
STDMETHODIMP MeterChart::addZone(double start, double end, double innerRadius, double outerRadius, VARIANT colour,
                                 VARIANT edge)
{
    m_zones.push_back(Zone{start, end, innerRadius, outerRadius, ColourOf(colour), ColourOf(edge)});
    return S_OK;
}

STDMETHODIMP MeterChart::setLabelFormat(BSTR format)
{
    m_labelFormat = TextOf(format);
    return S_OK;
}

STDMETHODIMP MeterChart::addPointer(VARIANT value, VARIANT colour, LONG shape)
{
    const auto number = NumberOf(value);
    // A value that is no number still takes its place in the list, but Draw leaves that pointer
    // out.
    m_pointers.push_back(Pointer{number.value_or(kChartNoValue), ColourOf(colour).value_or(kInk), shape});
    return S_OK;
}

STDMETHODIMP MeterChart::addText(double x, double y, BSTR text, BSTR font, double size, VARIANT colour, LONG alignment,
                                 double angle, VARIANT_BOOL vertical)
{
    // Vertical text is turned by a further 90 degrees, so an angle of 30 becomes 120.
    ChartFont f{TextOf(font), size, ColourOf(colour).value_or(kInk), FiniteOr(angle, 0) + (vertical ? 90 : 0)};
    m_texts.push_back(FreeText{FiniteOr(x, 0), FiniteOr(y, 0), TextOf(text), f,
                               alignment >= 1 && alignment <= 9 ? static_cast<int>(alignment) : 7});
    return S_OK;
}

// Returns the ticks of the finest step: a scale of 0 to 100 with micro step 5 gives 21 values.
// Without a scale the array is empty and the call still succeeds. Only major ticks carry labels,
// so a text set for another of these values doesn't appear.
STDMETHODIMP MeterChart::tickValues(VARIANT* values)
{
    if (values == nullptr) return E_POINTER;
    VariantInit(values);
    const std::vector<double> ticks = m_hasScale ? ScaleTicks(m_lower, m_upper, m_micro) : std::vector<double>();
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(ticks.size()));
    if (array == nullptr) return E_OUTOFMEMORY;
    for (LONG i = 0; i < static_cast<LONG>(ticks.size()); ++i) {
        double v = ticks[static_cast<std::size_t>(i)];
        SafeArrayPutElement(array, &i, &v);
    }
    values->vt = VT_ARRAY | VT_R8;
    values->parray = array;
    return S_OK;
}

STDMETHODIMP MeterChart::setTickLabel(double value, BSTR text)
{
    // Added without looking for an earlier text for the same value; LabelOf searches from the end,
    // so the latest wins.
    m_tickLabels.emplace_back(value, TextOf(text));
    return S_OK;
}

STDMETHODIMP MeterChart::setMeterOption(VARIANT_BOOL labelsBelow, LONG tickLength)
{
    m_labelsBelow = labelsBelow != VARIANT_FALSE;
    m_majorLength = std::clamp<LONG>(tickLength, 0, 100);
    return S_OK;
}

STDMETHODIMP MeterChart::renderImage(LONG format, VARIANT* bytes)
{
    // Refused before a canvas is made, with the result emptied as on other failures.
    if (format != kChartImagePng) {
        if (bytes) VariantInit(bytes);
        return E_INVALIDARG;
    }
    ChartCanvas canvas(m_style.width, m_style.height);
    Draw(canvas);
    return ImageBytes(canvas, format, bytes);
}

// Maps linearly from scale to dial and returns radians. With 0 to 100 over -90 to 90 degrees, 75
// gives 45 degrees. Values beyond the scale aren't cut, so 110 gives 108 degrees; Draw limits
// zones itself.
double MeterChart::AngleOf(double value) const
{
    double degrees = m_startAngle;
    // Equal ends would divide by zero, so every value then gets the start angle.
    if (m_hasScale && m_upper != m_lower) {
        degrees += (value - m_lower) / (m_upper - m_lower) * (m_endAngle - m_startAngle);
    }
    return degrees * kPi / 180.0;
}

std::wstring MeterChart::LabelOf(double tick) const
{
    // Computed ticks carry rounding errors, so texts are matched within a billionth of the range,
    // or of 1 for smaller ranges. For 0 to 1000 that is 0.000001.
    const double near = 1e-9 * std::max(1.0, std::fabs(m_upper - m_lower));
    for (auto it = m_tickLabels.rbegin(); it != m_tickLabels.rend(); ++it) {
        if (std::fabs(it->first - tick) <= near) return it->second;
    }
    return FormatChartValue(tick, m_labelFormat);
}

std::vector<std::wstring> MeterChart::TickLabelsForTesting() const
{
    std::vector<std::wstring> labels;
    // Uses the same major ticks and LabelOf as Draw, so the texts match the drawn ones in scale
    // order.
    if (!m_hasScale) return labels;
    for (double tick : ScaleTicks(m_lower, m_upper, m_major)) labels.push_back(LabelOf(tick));
    return labels;
}

std::vector<double> MeterChart::PointersForTesting() const
{
    std::vector<double> values;
    for (const Pointer& p : m_pointers) values.push_back(p.value);
    return values;
}

// Paints from back to front: face, zones, ticks and labels, pointers, free texts. The labels must
// come before the pointers, whose lengths depend on where the labels ended up.
void MeterChart::Draw(ChartCanvas& canvas) const
{
    cairo_t* cr = canvas.Cairo();
    canvas.Fill(m_style.background.value_or(0xFFFFFFFFu));
    if (m_style.borderWidth > 0) {
        if (m_style.raised) {
            canvas.RaisedEdge(0, 0, canvas.Width(), canvas.Height(), m_style.borderWidth);
        } else {
            canvas.StrokeRectangle(0, 0, canvas.Width(), canvas.Height(), kBorder, m_style.borderWidth);
        }
    }
    // cairo measures angles from the x axis; the dial from straight up.
    const auto cairoAngle = [](double radians) { return radians - kPi / 2; };
    // Sorted because cairo_arc always runs towards the greater angle; a dial set up from right to
    // left would otherwise get the complementary slice.
    const double first = std::min(m_startAngle, m_endAngle) * kPi / 180.0;
    const double last = std::max(m_startAngle, m_endAngle) * kPi / 180.0;
    // The face reaches past the tick radius, so that its border, which is stroked half inwards,
    // stays clear of the scale line.
    const double rim = m_radius + m_faceBorderWidth + 2;

    // The face.
    cairo_new_path(cr);
    // Starting at the centre makes the arc a pie slice, joined to the centre by straight sides.
    cairo_move_to(cr, m_centreX, m_centreY);
    cairo_arc(cr, m_centreX, m_centreY, rim, cairoAngle(first), cairoAngle(last));
    cairo_close_path(cr);
    canvas.SetColour(m_face.value_or(kFace));
    cairo_fill_preserve(cr);
    if (m_faceBorderWidth > 0) {
        canvas.SetColour(m_border.value_or(kBorder));
        cairo_set_line_width(cr, m_faceBorderWidth);
        cairo_stroke(cr);
    }
    // Filling with preserve keeps the path when no border is stroked; it must not run into the
    // next shape.
    cairo_new_path(cr);

    // Zones.
    double innermostZone = std::numeric_limits<double>::infinity();
    for (const Zone& zone : m_zones) {
        if (!m_hasScale || !IsDrawable(zone.start) || !IsDrawable(zone.end) || !std::isfinite(zone.inner) ||
            !std::isfinite(zone.outer)) {
            continue;
        }
        // A zone reaching beyond the scale is cut at its ends; one wholly beyond it shows nothing.
        const double low = std::min(m_lower, m_upper), high = std::max(m_lower, m_upper);
        // On a scale of 0 to 100 a zone from 80 to 120 is cut to 80 to 100, while one from 120 to
        // 150 shrinks to 100 to 100 and is dropped below.
        const double start = std::clamp(std::min(zone.start, zone.end), low, high);
        const double end = std::clamp(std::max(zone.start, zone.end), low, high);
        if (!(start < end)) continue;
        // The angles are sorted again, since a backward scale or dial gives the lower value the
        // greater angle.
        const double a = AngleOf(start), b = AngleOf(end);
        const double from = cairoAngle(std::min(a, b)), to = cairoAngle(std::max(a, b));
        const double inner = std::clamp(std::min(zone.inner, zone.outer), 0.0, 4000.0);
        const double outer = std::clamp(std::max(zone.inner, zone.outer), 0.0, 4000.0);
        // Counts only zones that are really drawn, because the labels are moved inside this
        // radius.
        innermostZone = std::min(innermostZone, inner);
        cairo_new_path(cr);
        // The outer arc runs forwards and the inner one back, so closing the path gives a piece of
        // a ring. An inner radius of 0 gives a full wedge.
        cairo_arc(cr, m_centreX, m_centreY, outer, from, to);
        cairo_arc_negative(cr, m_centreX, m_centreY, inner, to, from);
        cairo_close_path(cr);
        canvas.SetColour(zone.colour.value_or(0xFFC0C0C0u));
        if (zone.edge) {
            cairo_fill_preserve(cr);
            canvas.SetColour(*zone.edge);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    }

    // Ticks and labels.
    std::vector<LabelBox> labelBoxes;
    if (m_hasScale) {
        const std::uint32_t ink = m_tickColour.value_or(kInk);
        // Draws from the radius inwards. The cosine is subtracted because y grows downwards.
        const auto tick = [&](double value, double length, double width) {
            const double a = AngleOf(value);
            const double s = std::sin(a), c = std::cos(a);
            canvas.Line(m_centreX + s * m_radius, m_centreY - c * m_radius, m_centreX + s * (m_radius - length),
                        m_centreY - c * (m_radius - length), ink, width);
        };
        // Finer ticks come first, so that the wider major ticks are painted over those at the same
        // values.
        for (double v : ScaleTicks(m_lower, m_upper, m_micro)) tick(v, kMicroLength, 1);
        for (double v : ScaleTicks(m_lower, m_upper, m_minor)) tick(v, kMinorLength, 1);
        const std::vector<double> majors = ScaleTicks(m_lower, m_upper, m_major);
        for (double v : majors) tick(v, m_majorLength, 2);
        // Labels keep inside the major ticks and inside the zones drawn, whose colour would hide
        // their outer characters (the minus of a negative end).
        const double labelRim = std::min(m_radius - m_majorLength - 2, innermostZone - 2);
        for (double v : majors) {
            const std::wstring label = LabelOf(v);
            double w = 0, h = 0;
            canvas.Measure(label, m_labelFont, &w, &h);
            const double a = AngleOf(v);
            const double s = std::sin(a), c = std::cos(a);
            // Half the label's extent along its direction from the centre. A label 30 wide and 12
            // high needs 6 at the top of the dial but 15 at the sides, so its outer edge keeps to
            // labelRim.
            const double half = std::fabs(s) * w / 2 + std::fabs(c) * h / 2;
            // On a small dial the label would pass through to the other side; it stops at the
            // centre instead.
            const double r = std::max(0.0, labelRim - half);
            double x = m_centreX + s * r, y = m_centreY - c * r;
            if (m_labelsBelow && c <= kEndCosine) {
                // An end label under the end of the scale line.
                x = m_centreX + s * (m_radius - m_majorLength / 2);
                // Below the centre line the tick itself lies lower by -c times the radius, so the
                // label moves down with it. At the horizontal a label 12 high is centred 9 pixels
                // under the centre.
                y = m_centreY + (c < 0 ? -c * m_radius : 0) + 3 + h / 2;
            } else if (m_endAngle - m_startAngle <= 180 + 1e-9 && m_startAngle >= -90 && m_endAngle <= 90) {
                // A dial that ends at the centre line keeps its labels above it.
                y = std::min(y, m_centreY - h / 2 - 1);
            }
            canvas.Text(x, y, label, m_labelFont, 5);
            // Centred on the drawn position, with one pixel to spare on each side.
            labelBoxes.push_back(LabelBox{x - w / 2 - 1, y - h / 2 - 1, x + w / 2 + 1, y + h / 2 + 1});
        }
    }

    // Pointers.
    for (const Pointer& p : m_pointers) {
        if (!IsDrawable(p.value)) continue;
        const double a = AngleOf(p.value);
        const double s = std::sin(a), c = std::cos(a);
        // A pointer stops short of the label it points at instead of covering it.
        double length = std::max(0.0, m_radius - 4);
        for (const LabelBox& box : labelBoxes) {
            // The direction is (s, -c) in canvas terms, the same as for ticks. A missed label
            // gives infinity and leaves the length alone.
            const double entry = RayEntry(m_centreX, m_centreY, s, -c, box);
            // With radius 100, a label entered at 70 cuts the pointer to 68. One entered at 30
            // would leave only 28, less than the shortest 40, so the pointer runs over it.
            if (entry - kLabelClearance >= kShortestPointer * m_radius)
                length = std::min(length, entry - kLabelClearance);
        }
        cairo_new_path(cr);
        if (p.shape == 1) {
            cairo_set_line_width(cr, 6);
            cairo_move_to(cr, m_centreX, m_centreY);
            cairo_line_to(cr, m_centreX + s * length, m_centreY - c * length);
            canvas.SetColour(p.colour);
            cairo_stroke(cr);
        } else {
            // Half the width of the pointer's foot. The two foot points lie across the pointer's
            // direction, which makes a slim triangle.
            const double base = 3.5;
            cairo_move_to(cr, m_centreX + s * length, m_centreY - c * length);
            cairo_line_to(cr, m_centreX - c * base, m_centreY - s * base);
            cairo_line_to(cr, m_centreX + c * base, m_centreY + s * base);
            cairo_close_path(cr);
            canvas.SetColour(p.colour);
            cairo_fill(cr);
        }
        // The hub is painted after each pointer to cover its foot, so a dial without a drawable
        // pointer has no hub.
        cairo_new_path(cr);
        cairo_arc(cr, m_centreX, m_centreY, 5, 0, 2 * kPi);
        canvas.SetColour(m_pointerBase.value_or(kBorder));
        cairo_fill(cr);
    }

    // Free texts come last, on top of everything. They use canvas coordinates and need no scale.
    for (const FreeText& t : m_texts) canvas.Text(t.x, t.y, t.text, t.font, t.alignment);
}

}  // namespace wren::chart
