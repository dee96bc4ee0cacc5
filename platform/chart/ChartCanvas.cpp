/*
 * Draws shapes and text through one cairo context over a white off-screen surface, then gives the
 * result out as PNG bytes or as the surface itself. Colour, line width and font stay set in the
 * context between calls, so the drawing methods set what they need before they draw. Text parses
 * the marks, measures the box and then draws it run by run, switching faces where the chosen font
 * lacks a character.
 */
#include "platform/chart/ChartCanvas.h"

#include "platform/chart/ChartValues.h"
#include "platform/gdi/FontTable.h"
#include "platform/text/Utf8.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace wren::chart {
namespace {

constexpr double kMostPixels = 4000;

// Non-finite sizes are caught first, since converting them to int is undefined. 0.4 rounds to 0
// and is raised to 1; 5000 comes down to 4000.
int Clamped(double v)
{
    if (!std::isfinite(v)) return 1;
    return static_cast<int>(std::clamp(std::round(v), 1.0, kMostPixels));
}

}  // namespace

ChartCanvas::ChartCanvas(double width, double height, bool antialias)
    : m_surface(gdi::Surface::Create(Clamped(width), Clamped(height), RGB(255, 255, 255)))
{
    m_cairo = cairo_create(m_surface->Cairo());
    cairo_set_antialias(m_cairo, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_line_cap(m_cairo, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(m_cairo, CAIRO_LINE_JOIN_ROUND);
}

ChartCanvas::~ChartCanvas() { cairo_destroy(m_cairo); }

int ChartCanvas::Width() const { return m_surface->Width(); }
int ChartCanvas::Height() const { return m_surface->Height(); }

void ChartCanvas::SetColour(std::uint32_t colour)
{
    // Here the top byte is opacity itself, not its complement as in the interface's colours:
    // 0x80FF0000 is red at 128 / 255.
    cairo_set_source_rgba(m_cairo, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                          (colour & 0xFF) / 255.0, (colour >> 24) / 255.0);
}

void ChartCanvas::Fill(std::uint32_t colour) { FillRectangle(0, 0, Width(), Height(), colour); }

void ChartCanvas::FillRectangle(double x, double y, double width, double height, std::uint32_t colour)
{
    SetColour(colour);
    cairo_rectangle(m_cairo, x, y, width, height);
    cairo_fill(m_cairo);
}

void ChartCanvas::StrokeRectangle(double x, double y, double width, double height, std::uint32_t colour,
                                  double lineWidth)
{
    SetColour(colour);
    cairo_set_line_width(m_cairo, lineWidth);
    // Cairo centres a stroke on its path, so the path is inset by half the line width. A 100 pixel
    // box with a 1 pixel line gets a 99 pixel path, and the ink stays inside the box.
    cairo_rectangle(m_cairo, x + lineWidth / 2, y + lineWidth / 2, width - lineWidth, height - lineWidth);
    cairo_stroke(m_cairo);
}

void ChartCanvas::Line(double x1, double y1, double x2, double y2, std::uint32_t colour, double lineWidth)
{
    SetColour(colour);
    cairo_set_line_width(m_cairo, lineWidth);
    cairo_move_to(m_cairo, x1, y1);
    cairo_line_to(m_cairo, x2, y2);
    cairo_stroke(m_cairo);
}

// Draws nested one-pixel rings from the outside in, white on the left and top, grey on the right
// and bottom. A width of 2.7 gives two rings, and one below 1 gives none.
void ChartCanvas::RaisedEdge(double x, double y, double width, double height, double edge)
{
    for (int i = 0; i < static_cast<int>(edge); ++i) {
        // The half pixel puts a one-pixel line on a whole pixel row instead of across two.
        const double d = i + 0.5;
        Line(x + d, y + height - d, x + d, y + d, 0xFFFFFFFFu);
        Line(x + d, y + d, x + width - d, y + d, 0xFFFFFFFFu);
        Line(x + width - d, y + d, x + width - d, y + height - d, 0xFF808080u);
        Line(x + width - d, y + height - d, x + d, y + height - d, 0xFF808080u);
    }
}

void ChartCanvas::UseFont(const ChartFont& font)
{
    const auto face = gdi::LoadFontFace(gdi::ResolveFontFile(font.name));
    // If no face loads, the context keeps the face it had.
    if (face) cairo_set_font_face(m_cairo, face->Cairo());
    const double size = std::isfinite(font.size) ? std::clamp(font.size, 1.0, 200.0) : 8.0;
    // Points to pixels at 96 DPI: 12 points become 16 pixels.
    cairo_set_font_size(m_cairo, size * 96.0 / 72.0);
}

// Joins neighbouring characters that share a face into one run, so a text the primary face covers
// fully stays a single run. Order is kept, since the runs are drawn one after another.
std::vector<ChartCanvas::FaceRun> ChartCanvas::FaceRuns(const std::wstring& text, const ChartFont& font)
{
    const auto primary = gdi::LoadFontFace(gdi::ResolveFontFile(font.name));
    const bool bold = primary && primary->File().find("Bold") != std::string::npos;
    std::vector<FaceRun> runs;
    for (const wchar_t c : text) {
        int fallback = 0;
        auto face = gdi::FaceForCharacter(primary, c, bold, &fallback);
        if (runs.empty() || runs.back().face != face) runs.push_back(FaceRun{face, {}});
        runs.back().text.push_back(c);
    }
    return runs;
}

void ChartCanvas::Measure(const std::wstring& text, const ChartFont& font, double* width, double* height)
{
    UseFont(font);
    cairo_font_extents_t fontExtents{};
    // Read before a fallback run can change the face, so the height is that of the chart font
    // whatever characters follow.
    cairo_font_extents(m_cairo, &fontExtents);
    *width = 0;
    for (const FaceRun& run : FaceRuns(ParseMarkup(text).text, font)) {
        if (run.face) cairo_set_font_face(m_cairo, run.face->Cairo());
        cairo_text_extents_t extents{};
        // The advance counts spaces at the ends, which the ink width would leave out.
        cairo_text_extents(m_cairo, utf8::FromWide(run.text).c_str(), &extents);
        *width += extents.x_advance;
    }
    // Puts the chart font back after the runs; Text reads the font extents straight after this
    // call and relies on it.
    UseFont(font);
    *height = fontExtents.ascent + fontExtents.descent;
}

void ChartCanvas::Text(double x, double y, const std::wstring& text, const ChartFont& font, int alignment)
{
    const MarkedText marked = ParseMarkup(text);
    if (marked.text.empty()) return;
    double width = 0, height = 0;
    Measure(marked.text, font, &width, &height);
    cairo_font_extents_t fontExtents{};
    cairo_font_extents(m_cairo, &fontExtents);
    // Offsets of the box's top left from the alignment point.
    const int column = (alignment - 1) % 3;  // 0 left, 1 centre, 2 right
    const int row = (alignment - 1) / 3;     // 0 bottom, 1 middle, 2 top
    // Alignment 8 gives column 1 and row 2, so left is -width / 2 and top is 0; alignment 3 gives
    // -width and -height. A code outside 1 to 9 acts as top left.
    const double left = alignment >= 1 && alignment <= 9 ? -width * column / 2 : 0;
    const double top = alignment >= 1 && alignment <= 9 ? -height * (2 - row) / 2 : 0;
    cairo_save(m_cairo);
    cairo_translate(m_cairo, x, y);
    // Cairo's positive angles turn clockwise with y pointing down, hence the minus sign. The
    // translation comes first so that the text turns about x, y.
    if (std::isfinite(font.angle) && font.angle != 0) cairo_rotate(m_cairo, -font.angle * kPi / 180.0);
    // Painted before the glyphs so that it lies behind them, and one pixel wider on both sides.
    if (marked.background) {
        SetColour(*marked.background);
        cairo_rectangle(m_cairo, left - 1, top, width + 2, height);
        cairo_fill(m_cairo);
    }
    SetColour(font.colour);
    // Cairo places text by its baseline, which lies one ascent below the top of the box.
    cairo_move_to(m_cairo, left, top + fontExtents.ascent);
    // Each run from its face; the current point moves on after each.
    for (const FaceRun& run : FaceRuns(marked.text, font)) {
        if (run.face) cairo_set_font_face(m_cairo, run.face->Cairo());
        cairo_show_text(m_cairo, utf8::FromWide(run.text).c_str());
    }
    UseFont(font);
    cairo_restore(m_cairo);
}

std::vector<unsigned char> ChartCanvas::Png() const
{
    // Pending drawing must reach the image memory before the pixels are read directly.
    cairo_surface_flush(m_surface->Cairo());
    return m_surface->EncodePng();
}

// The reference is to the canvas's own surface, so it must not be used after the canvas is gone.
const gdi::Surface& ChartCanvas::Image() const
{
    cairo_surface_flush(m_surface->Cairo());
    return *m_surface;
}

}  // namespace wren::chart
