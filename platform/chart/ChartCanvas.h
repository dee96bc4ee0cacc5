#pragma once
// The drawing surface of one chart render: a cairo context over an off-screen image, with the
// chart's colours (0xAARRGGBB), fonts from the platform's font table and the chart's text marks.
//
// Any thread; one render at a time.

#include "platform/gdi/Surface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using cairo_t = struct _cairo;

namespace wren::gdi {
class FontFace;
}

namespace wren::chart {

struct ChartFont {
    std::wstring name = L"arial.ttf";
    double size = 8;                     // points
    std::uint32_t colour = 0xFF000000u;  // text colour
    double angle = 0;                    // degrees, counter-clockwise
};

class ChartCanvas {
public:
    // width and height are clamped to 1..4000 pixels.
    ChartCanvas(double width, double height, bool antialias = true);
    ~ChartCanvas();
    ChartCanvas(const ChartCanvas&) = delete;
    ChartCanvas& operator=(const ChartCanvas&) = delete;

    cairo_t* Cairo() const { return m_cairo; }
    int Width() const;
    int Height() const;
    void SetColour(std::uint32_t colour);
    void Fill(std::uint32_t colour);
    void FillRectangle(double x, double y, double width, double height, std::uint32_t colour);
    void StrokeRectangle(double x, double y, double width, double height, std::uint32_t colour, double lineWidth = 1);
    void Line(double x1, double y1, double x2, double y2, std::uint32_t colour, double lineWidth = 1);
    // A raised edge of the given width inside the rectangle.
    void RaisedEdge(double x, double y, double width, double height, double edge);

    // The size of a text (marks dropped), unrotated, in pixels.
    void Measure(const std::wstring& text, const ChartFont& font, double* width, double* height);
    // Draws text (marks applied) so that the point x, y is at the alignment point of its box
    // (alignment as addText's: 7 8 9 / 4 5 6 / 1 2 3), rotated about that point.
    void Text(double x, double y, const std::wstring& text, const ChartFont& font, int alignment);

    // The picture as PNG bytes.
    std::vector<unsigned char> Png() const;
    const gdi::Surface& Image() const;

private:
    // A piece of text that one face draws: the chart font's, or a fallback face for characters
    // that face lacks.
    struct FaceRun {
        std::shared_ptr<gdi::FontFace> face;
        std::wstring text;
    };
    static std::vector<FaceRun> FaceRuns(const std::wstring& text, const ChartFont& font);
    void UseFont(const ChartFont& font);
    std::shared_ptr<gdi::Surface> m_surface;
    cairo_t* m_cairo = nullptr;
};

}  // namespace wren::chart
