// Lines, shapes, fills, raster operations, edges and frame controls.

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SystemLook.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace wren::gdi;

namespace {

// COLORREF keeps red in the low byte, the surface keeps blue there, so the two outer bytes change
// places and alpha is set to opaque: 0x00563412 (red 0x12, green 0x34, blue 0x56) becomes
// 0xFF123456.
std::uint32_t ToPixel(COLORREF c)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// Runs fn on each pixel of a rectangle in device units that the DC may draw on.
template <class Fn>
void ForEachPixel(const DcObject& dc, RECT deviceRect, Fn fn)
{
    const auto target = dc.Target();
    if (!target) {
        return;
    }
    // From device units to surface coordinates, the space in which the effective clip is
    // intersected here. fn gets x and y in surface coordinates too, so callers that compare them
    // with device values must add or subtract dc.origin.
    OffsetRect(&deviceRect, dc.origin.x, dc.origin.y);
    const Region area = dc.EffectiveClip().Intersect(Region(deviceRect));
    if (area.Empty()) {
        return;
    }
    // Cairo may hold back drawing, so the surface is flushed before its memory is touched directly
    // and marked dirty afterwards. Without this pair cairo and the direct writes could overwrite
    // or miss one another.
    target->Flush();
    // The loop makes no bounds check of its own; it relies on the effective clip to keep the rows
    // and columns inside the surface.
    for (const RECT& r : area.Rects()) {
        for (LONG y = r.top; y < r.bottom; ++y) {
            std::uint32_t* row = target->Row(y);
            for (LONG x = r.left; x < r.right; ++x) {
                fn(row[x], x, y);
            }
        }
    }
    target->MarkDirty();
}

// Maps two opposite corners and sorts them, so a negative width or a mirrored mapping still gives
// left <= right and top <= bottom. With corners at device x 10 and 4 the result spans 4 to 10.
RECT DeviceRect(const DcObject& dc, int left, int top, int right, int bottom)
{
    const POINT a = dc.ToDevice(left, top);
    const POINT b = dc.ToDevice(right, bottom);
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Pixels of a cosmetic pen, in device units, drawn with the DC's ROP2.
class PixelPen {
public:
    // Keeps references to the DC and the pen, so it must not outlive either. One object should
    // draw a whole figure, because the position in the dash pattern is part of its state.
    PixelPen(const DcObject& dc, const PenObject& pen) : m_dc(dc), m_pen(pen)
    {
        // Run lengths in pixels, alternately on and off, starting with on. Other styles leave the
        // pattern empty, which Plot treats as a solid line.
        switch (pen.style & PS_STYLE_MASK) {
        case PS_DASH: m_pattern = {18, 6}; break;
        case PS_DOT: m_pattern = {3, 3}; break;
        case PS_DASHDOT: m_pattern = {9, 6, 3, 6}; break;
        case PS_DASHDOTDOT: m_pattern = {9, 3, 3, 3, 3, 3}; break;
        default: break;
        }
        // The stock DC_PEN has no colour of its own; its colour belongs to the DC state and can
        // differ from one DC to the next.
        m_color = ToPixel(pen.handle == GetStockObject(DC_PEN) ? dc.state.dcPenColor : pen.color);
    }

    // Finds the run that holds the current step by subtracting run lengths; even runs are on, odd
    // ones off. For dash-dot {9, 6, 3, 6}, total 24, step 16 leaves 7 after the first run and 1
    // after the second, so it lies in run 2 and is on. The step advances before any clipping, so a
    // partly covered line keeps its dashes in place.
    void Plot(LONG x, LONG y)
    {
        bool on = true;
        if (!m_pattern.empty()) {
            int total = 0;
            for (int part : m_pattern) {
                total += part;
            }
            int at = m_step++ % total;
            for (std::size_t i = 0; i < m_pattern.size(); ++i) {
                if (at < m_pattern[i]) {
                    on = i % 2 == 0;
                    break;
                }
                at -= m_pattern[i];
            }
        }
        // Gaps stay untouched in transparent mode; in OPAQUE mode they are drawn in the background
        // colour, through the same ROP2 as the dashes.
        if (!on && m_dc.state.bkMode != OPAQUE) {
            return;
        }
        const std::uint32_t color = on ? m_color : ToPixel(m_dc.state.bkColor);
        const int rop = m_dc.state.rop2;
        // Going through ForEachPixel for a one-pixel rectangle applies origin and clip. Inverting
        // or XORing also clears the alpha byte, hence the OR that makes the pixel opaque again.
        ForEachPixel(m_dc, RECT{x, y, x + 1, y + 1}, [&](std::uint32_t& p, LONG, LONG) {
            switch (rop) {
            case R2_BLACK: p = 0xFF000000u; break;
            case R2_WHITE: p = 0xFFFFFFFFu; break;
            case R2_NOT: p = ~p | 0xFF000000u; break;
            case R2_XORPEN: p = (p ^ color) | 0xFF000000u; break;
            case R2_NOP: break;
            default: p = color; break;
            }
        });
    }

    // Bresenham from a to b, b left out.
    void Line(POINT a, POINT b)
    {
        // dy is kept negative, so one error term serves both axes and all directions. From (0,0)
        // to (3,1) the error starts at 3 - 1 = 2 and the pixels are (0,0), (1,0), (2,1). Leaving
        // out the end lets joined segments share a corner without plotting it twice, which under
        // R2_XORPEN or R2_NOT would cancel it. Equal end points draw nothing.
        LONG dx = std::abs(b.x - a.x);
        LONG dy = -std::abs(b.y - a.y);
        const LONG sx = a.x < b.x ? 1 : -1;
        const LONG sy = a.y < b.y ? 1 : -1;
        LONG error = dx + dy;
        LONG x = a.x;
        LONG y = a.y;
        while (x != b.x || y != b.y) {
            Plot(x, y);
            const LONG e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y += sy;
            }
        }
    }

private:
    const DcObject& m_dc;
    const PenObject& m_pen;
    std::vector<int> m_pattern;
    // Runs on from one Line to the next, so dashes continue around the corners of a polyline.
    int m_step = 0;
    std::uint32_t m_color;
};

// Sets colour, width, caps and joins for the next cairo_stroke. The width is taken in the units of
// the matrix in force when stroking, so callers undo any scaling used to build the path first.
void SetPenStroke(cairo_t* cr, const DcObject& dc, const PenObject& pen)
{
    SetColorSource(cr, pen.handle == GetStockObject(DC_PEN) ? dc.state.dcPenColor : pen.color);
    // Cairo draws nothing for a line width of 0, so the thinnest pen is one unit wide.
    cairo_set_line_width(cr, std::max(pen.width, 1));
    // Round caps and round joins have the value 0 in the pen style, so they arrive in the default
    // branches.
    switch (pen.style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
    case PS_ENDCAP_FLAT: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
    default: cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); break;
    }
    switch (pen.style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
    case PS_JOIN_MITER: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
    default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
    }
}

// A polyline in logical units with the selected pen.
void StrokePolyline(const DcObject& dc, const POINT* points, int count, bool closed)
{
    const PenObject& pen = *dc.state.pen;
    if (pen.Null() || count < 2) {
        return;
    }
    // Cosmetic pens are plotted pixel by pixel in device units, which gives them dash patterns and
    // ROP2; other pens go to cairo in logical units. A single PixelPen serves all segments, so the
    // dashes do not restart at the corners.
    if (pen.Cosmetic()) {
        PixelPen pixels(dc, pen);
        for (int i = 0; i + 1 < count; ++i) {
            pixels.Line(dc.ToDevice(points[i].x, points[i].y), dc.ToDevice(points[i + 1].x, points[i + 1].y));
        }
        // The closing segment stops just before the first point, which the first segment has
        // already plotted.
        if (closed) {
            pixels.Line(dc.ToDevice(points[count - 1].x, points[count - 1].y), dc.ToDevice(points[0].x, points[0].y));
        }
        return;
    }
    cairo_t* cr = dc.BeginCairo();
    if (cr == nullptr) {
        return;
    }
    // Cairo's whole coordinates lie on pixel edges. With one unit per pixel, a 3-wide line at x =
    // 10 is centred on 10.5 and covers 9 to 12 exactly; a 2-wide line at 10 covers 9 to 11 and
    // needs no shift.
    const double half = (pen.width % 2 == 1) ? 0.5 : 0.0;
    cairo_move_to(cr, points[0].x + half, points[0].y + half);
    for (int i = 1; i < count; ++i) {
        cairo_line_to(cr, points[i].x + half, points[i].y + half);
    }
    if (closed) {
        cairo_close_path(cr);
    }
    SetPenStroke(cr, dc, pen);
    cairo_stroke(cr);
    cairo_destroy(cr);
}

// Right and bottom are exclusive. A rectangle with reversed edges counts as empty and draws
// nothing, so callers that accept negative sizes sort the edges first. The brush source may
// decline to paint, but the context is destroyed either way.
void FillLogicalRect(const DcObject& dc, const RECT& rect, const BrushObject& brush)
{
    if (IsRectEmpty(&rect)) {
        return;
    }
    cairo_t* cr = dc.BeginCairo();
    if (cr == nullptr) {
        return;
    }
    if (SetBrushSource(cr, dc, brush)) {
        cairo_rectangle(cr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
}

// Uses a temporary brush that has no GDI handle. Apart from the colour it keeps the defaults of
// BrushObject, so those defaults must describe a solid brush.
void FillColor(const DcObject& dc, const RECT& rect, COLORREF color)
{
    BrushObject brush;
    brush.color = color;
    FillLogicalRect(dc, rect, brush);
}

// A closed path (built by the caller in logical units) filled with the brush and outlined with
// the pen.
template <class Path>
BOOL FillAndStroke(HDC hdc, Path path)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return FALSE;
    }
    // Without a drawing context there is nothing to paint on, and the call still counts as
    // successful.
    cairo_t* cr = dc->BeginCairo();
    if (cr == nullptr) {
        return TRUE;
    }
    cairo_set_fill_rule(cr, dc->state.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    // The caller's path runs up to twice: with offset 0.0 for the fill, whose edges lie on pixel
    // edges, and with 0.5 for the outline, whose centre line then runs through pixel centres. It
    // must leave the matrix as it found it, or the pen width would be scaled along with the shape.
    path(cr, 0.0);
    if (SetBrushSource(cr, *dc, *dc->state.brush)) {
        cairo_fill(cr);
    }
    // cairo_fill clears the path, but it is skipped when the brush paints nothing; without this
    // line the unshifted path would then be stroked together with the shifted one.
    cairo_new_path(cr);
    if (!dc->state.pen->Null()) {
        path(cr, 0.5);
        SetPenStroke(cr, *dc, *dc->state.pen);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return TRUE;
}

// General ternary raster operation on 24-bit colours: bit i of the code gives the result for
// pattern, source and destination bits (P << 2 | S << 1 | D).
std::uint32_t Rop3(DWORD rop, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    // The operation code is in bits 16 to 23. Each set bit adds the pixels' bits that match its
    // combination of P, S and D, for all bits of the colour at once. SRCCOPY has 0xCC, bits 2, 3,
    // 6 and 7, which are the four combinations with S = 1, so the result is s.
    const std::uint32_t code = (rop >> 16) & 0xFF;
    std::uint32_t result = 0;
    for (std::uint32_t i = 0; i < 8; ++i) {
        if ((code >> i) & 1u) {
            result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
        }
    }
    return (result & 0x00FFFFFFu) | 0xFF000000u;
}

// The source pixels of a blit, scaled to the destination size, in a surface of their own.
std::shared_ptr<Surface> SourcePixels(const DcObject& src, int x, int y, int w, int h, int outW, int outH, int mode)
{
    const auto target = src.Target();
    auto out = Surface::Create(std::abs(outW), std::abs(outH));
    // A source DC without a surface yields the new surface with nothing drawn into it.
    if (!target) {
        return out;
    }
    const POINT at = src.ToDevice(x, y);
    cairo_t* cr = cairo_create(out->Cairo());
    cairo_matrix_t matrix;
    cairo_matrix_init_identity(&matrix);
    // A pattern matrix maps from the output back to the source, and the step added last is applied
    // first: mirror shift, then scale, then move to the source position. With w = 10 and outW =
    // 20, output column 8 reads 4 columns into the source.
    cairo_matrix_translate(&matrix, src.origin.x + at.x, src.origin.y + at.y);
    cairo_matrix_scale(&matrix, static_cast<double>(w) / outW, static_cast<double>(h) / outH);
    // Mirrored blits start at the far edge.
    cairo_matrix_translate(&matrix, outW < 0 ? outW : 0, outH < 0 ? outH : 0);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(target->Cairo());
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_filter(pattern, mode == HALFTONE ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    // Output pixels that fall outside the source surface become transparent black, which Blit's
    // forced alpha turns into plain black for SRCCOPY.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
    cairo_set_source(cr, pattern);
    // SOURCE replaces the output pixels together with their alpha instead of blending them over
    // what is there.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so both must be released.
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    return out;
}

BOOL Blit(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc, int hSrc,
          DWORD rop, const COLORREF* transparent = nullptr)
{
    const auto dst = FindDc(hdcDest);
    if (!dst) {
        return FALSE;
    }
    // Compares the result bits for S = 1 with those for S = 0; the operation needs a source if any
    // pair differs. PATCOPY (0xF0) gives 0xF0 ^ 0x3C = 0xCC, and masked with 0x33 that is 0.
    // SRCCOPY (0xCC) gives 0xFF, masked 0x33. Without a source, hdcSrc is not looked at and may be
    // null.
    const bool usesSource = (((rop >> 2) ^ rop) & 0x330000) != 0;
    std::shared_ptr<DcObject> src;
    std::shared_ptr<Surface> pixels;
    if (usesSource) {
        src = FindDc(hdcSrc);
        if (!src) {
            return FALSE;
        }
        // The source is copied in full before the destination changes, so a blit within one
        // surface may overlap itself, as when scrolling.
        pixels = SourcePixels(*src, xSrc, ySrc, wSrc, hSrc, wDest, hDest, src->state.stretchMode);
        pixels->Flush();
    }
    const RECT area = DeviceRect(*dst, xDest, yDest, xDest + wDest, yDest + hDest);
    const BrushObject& brush = *dst->state.brush;
    const std::uint32_t pattern = ToPixel(BrushColor(brush));
    // The corner of the unclipped area in surface coordinates. Source pixels are counted from
    // here, so clipping does not shift the picture: with area.left 10 and origin 5 the base is 15,
    // and x = 18 reads source column 3.
    const LONG baseX = area.left + dst->origin.x;
    const LONG baseY = area.top + dst->origin.y;
    ForEachPixel(*dst, area, [&](std::uint32_t& d, LONG x, LONG y) {
        const std::uint32_t s = pixels ? pixels->Row(y - baseY)[x - baseX] : 0;
        // Alpha is left out of the comparison, as a COLORREF carries none. A match leaves the
        // destination pixel as it was.
        if (transparent != nullptr && (s & 0x00FFFFFFu) == (ToPixel(*transparent) & 0x00FFFFFFu)) {
            return;
        }
        // SRCCOPY is the common case and skips the loop in Rop3; the result is the same.
        d = rop == SRCCOPY ? (s | 0xFF000000u) : Rop3(rop, pattern, s, d);
    });
    return TRUE;
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return FALSE;
    }
    if (lppt != nullptr) {
        *lppt = dc->state.position;
    }
    // The position is kept in logical units as given; LineTo maps it when it draws.
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return FALSE;
    }
    const POINT points[] = {dc->state.position, POINT{x, y}};
    StrokePolyline(*dc, points, 2, false);
    // The position moves on even if a null pen drew nothing.
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* apt, int cpt)
{
    const auto dc = FindDc(hdc);
    if (!dc || apt == nullptr || cpt < 2) {
        return FALSE;
    }
    // Neither uses nor moves the current position, unlike LineTo.
    StrokePolyline(*dc, apt, cpt, false);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* apt, int cpt)
{
    if (apt == nullptr || cpt < 2) {
        return FALSE;
    }
    const auto dc = FindDc(hdc);
    if (dc && dc->state.pen->Cosmetic()) {
        // Fill with cairo, outline pixel for pixel.
        std::shared_ptr<PenObject> pen = dc->state.pen;
        // The null pen makes FillAndStroke fill without an outline. The local shared pointer keeps
        // the real pen alive meanwhile, and it must be back in the DC before StrokePolyline, which
        // reads the pen from there.
        dc->state.pen = Find<PenObject>(GetStockObject(NULL_PEN), OBJ_PEN);
        FillAndStroke(hdc, [&](cairo_t* cr, double) {
            cairo_move_to(cr, apt[0].x, apt[0].y);
            for (int i = 1; i < cpt; ++i) {
                cairo_line_to(cr, apt[i].x, apt[i].y);
            }
            cairo_close_path(cr);
        });
        dc->state.pen = pen;
        StrokePolyline(*dc, apt, cpt, true);
        return TRUE;
    }
    // Other pens take this way, and so does an unknown DC, for which FillAndStroke returns FALSE.
    return FillAndStroke(hdc, [&](cairo_t* cr, double half) {
        cairo_move_to(cr, apt[0].x + half, apt[0].y + half);
        for (int i = 1; i < cpt; ++i) {
            cairo_line_to(cr, apt[i].x + half, apt[i].y + half);
        }
        cairo_close_path(cr);
    });
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return FALSE;
    }
    if (right < left) {
        std::swap(left, right);
    }
    if (bottom < top) {
        std::swap(top, bottom);
    }
    const PenObject& pen = *dc->state.pen;
    if (pen.Null()) {
        // With a null pen the fill still ends one unit short at the right and bottom, as GDI does:
        // Rectangle(0, 0, 10, 10) fills 9 by 9 units.
        FillLogicalRect(*dc, RECT{left, top, right - 1, bottom - 1}, *dc->state.brush);
        return TRUE;
    }
    // The fill begins inside the frame, so the pen meets the old background and not the brush,
    // which matters when the ROP2 combines the two.
    const int w = pen.Cosmetic() ? 1 : pen.width;
    FillLogicalRect(*dc, RECT{left + w, top + w, right - w, bottom - w}, *dc->state.brush);
    if (pen.Cosmetic()) {
        // Right and bottom are exclusive, so the last frame column is right - 1: from 0 to 10 the
        // frame uses columns 0 and 9.
        const POINT frame[] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
        StrokePolyline(*dc, frame, 4, true);
    } else {
        // The frame lies inside the rectangle.
        cairo_t* cr = dc->BeginCairo();
        if (cr != nullptr) {
            // The centre line is set in by half the pen width. With w = 4 and edges at 0 and 20 it
            // runs at 2 and 18, and the stroke covers 0 to 4 and 16 to 20.
            cairo_rectangle(cr, left + w / 2.0, top + w / 2.0, right - left - w, bottom - top - w);
            SetPenStroke(cr, *dc, pen);
            // Must follow SetPenStroke, which sets the pen's own join; the mitre keeps the corners
            // square.
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            cairo_stroke(cr);
            cairo_destroy(cr);
        }
    }
    return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    return FillAndStroke(hdc, [&](cairo_t* cr, double half) {
        // width and height are the full diameters of the corner ellipse, so the radii are half of
        // them.
        const double rx = width / 2.0;
        const double ry = height / 2.0;
        const double l = left + half;
        const double t = top + half;
        const double r = right - 1 + half;
        const double b = bottom - 1 + half;
        cairo_save(cr);
        cairo_new_sub_path(cr);
        // Draws a quarter of a unit circle, scaled to the radii. Cairo joins each arc to the one
        // before by a straight line, which makes the sides. The radii are at least 0.5, because a
        // scale of 0 would put the context into an error state. Restoring resets the matrix but
        // keeps the path.
        auto corner = [&](double cx, double cy, double from) {
            cairo_save(cr);
            cairo_translate(cr, cx, cy);
            cairo_scale(cr, std::max(rx, 0.5), std::max(ry, 0.5));
            cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
            cairo_restore(cr);
        };
        // Clockwise from the top right corner; the order matters, as the connecting lines follow
        // it.
        corner(r - rx, t + ry, -M_PI / 2);
        corner(r - rx, b - ry, 0);
        corner(l + rx, b - ry, M_PI / 2);
        corner(l + rx, t + ry, M_PI);
        cairo_close_path(cr);
        cairo_restore(cr);
    });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return FillAndStroke(hdc, [&](cairo_t* cr, double half) {
        const double w = right - left - 1;
        const double h = bottom - top - 1;
        // A box at most one unit wide or high adds no path, which also avoids a scale of 0; the
        // call still returns TRUE. For a box from 0 to 11, w is 10 and the outline runs from 0.5
        // to 10.5.
        if (w <= 0 || h <= 0) {
            return;
        }
        cairo_save(cr);
        cairo_translate(cr, left + half + w / 2, top + half + h / 2);
        cairo_scale(cr, w / 2, h / 2);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    });
}

namespace {

// The angle of a point seen from the centre of a box, in cairo's direction (y down).
double AngleOf(int left, int top, int right, int bottom, int x, int y)
{
    // With y pointing down, 0 is to the right of the centre and pi / 2 is below it, so angles grow
    // clockwise on the screen.
    return std::atan2(y - (top + bottom) / 2.0, x - (left + right) / 2.0);
}

}  // namespace

BOOL Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return FALSE;
    }
    cairo_t* cr = dc->BeginCairo();
    if (cr == nullptr || dc->state.pen->Null()) {
        if (cr != nullptr) {
            cairo_destroy(cr);
        }
        return TRUE;
    }
    // Counterclockwise on the screen from the start to the end point.
    const double start = AngleOf(x1, y1, x2, y2, x3, y3);
    const double end = AngleOf(x1, y1, x2, y2, x4, y4);
    cairo_save(cr);
    cairo_translate(cr, (x1 + x2) / 2.0, (y1 + y2) / 2.0);
    cairo_scale(cr, std::max((x2 - x1 - 1) / 2.0, 0.5), std::max((y2 - y1 - 1) / 2.0, 0.5));
    // Runs towards smaller angles, which is counterclockwise on the screen. From 0 (right) to pi /
    // 2 (below), cairo lowers the end to -3 pi / 2, so the arc takes the three quarters over the
    // top.
    cairo_arc_negative(cr, 0, 0, 1, start, end);
    // Restored before stroking, or the pen would be thicker along the longer axis of the box.
    cairo_restore(cr);
    SetPenStroke(cr, *dc, *dc->state.pen);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return TRUE;
}

BOOL Pie(HDC hdc, int left, int top, int right, int bottom, int xr1, int yr1, int xr2, int yr2)
{
    return FillAndStroke(hdc, [&](cairo_t* cr, double half) {
        const double start = AngleOf(left, top, right, bottom, xr1, yr1);
        const double end = AngleOf(left, top, right, bottom, xr2, yr2);
        const double cx = (left + right) / 2.0 + half;
        const double cy = (top + bottom) / 2.0 + half;
        // Starting at the centre makes cairo draw a line to the start of the arc, and closing the
        // path adds the second radius.
        cairo_move_to(cr, cx, cy);
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, std::max((right - left - 1) / 2.0, 0.5), std::max((bottom - top - 1) / 2.0, 0.5));
        cairo_arc_negative(cr, 0, 0, 1, start, end);
        cairo_restore(cr);
        cairo_close_path(cr);
    });
}

int FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    const auto dc = FindDc(hDC);
    // A brush argument of COLOR_xxx + 1 stands for the system colour's brush.
    if (reinterpret_cast<ULONG_PTR>(hbr) <= COLOR_MENUBAR + 1 && hbr != nullptr) {
        // The index is one less than the value passed: COLOR_WINDOW + 1 is 6 and gives system
        // colour 5. The offset keeps colour 0 apart from a null handle.
        hbr = GetSysColorBrush(static_cast<int>(reinterpret_cast<ULONG_PTR>(hbr)) - 1);
    }
    const auto brush = FindBrush(hbr);
    if (!dc || !brush || lprc == nullptr) {
        return 0;
    }
    FillLogicalRect(*dc, *lprc, *brush);
    return 1;
}

int FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    const auto dc = FindDc(hDC);
    const auto brush = FindBrush(hbr);
    if (!dc || !brush || lprc == nullptr) {
        return 0;
    }
    const RECT& r = *lprc;
    if (IsRectEmpty(&r)) {
        return 1;
    }
    // Four strips, one logical unit thick, inside the rectangle. An empty rectangle has returned 1
    // above, as a success without drawing.
    FillLogicalRect(*dc, RECT{r.left, r.top, r.right, r.top + 1}, *brush);
    FillLogicalRect(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, *brush);
    FillLogicalRect(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, *brush);
    FillLogicalRect(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, *brush);
    return 1;
}

BOOL InvertRect(HDC hDC, const RECT* lprc)
{
    const auto dc = FindDc(hDC);
    if (!dc || lprc == nullptr) {
        return FALSE;
    }
    // Inverting the same area a second time restores it. The rectangle may be reversed, since
    // DeviceRect sorts its edges.
    ForEachPixel(*dc, DeviceRect(*dc, lprc->left, lprc->top, lprc->right, lprc->bottom),
                 [](std::uint32_t& p, LONG, LONG) { p = ~p | 0xFF000000u; });
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return CLR_INVALID;
    }
    const POINT d = dc->ToDevice(x, y);
    bool drawn = false;
    // The callback runs only if the pixel lies inside the clip and there is a surface, so drawn
    // tells the caller whether anything was set.
    ForEachPixel(*dc, RECT{d.x, d.y, d.x + 1, d.y + 1}, [&](std::uint32_t& p, LONG, LONG) {
        p = ToPixel(color);
        drawn = true;
    });
    return drawn ? color : CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return CLR_INVALID;
    }
    const POINT d = dc->ToDevice(x, y);
    const int sx = d.x + dc->origin.x;
    const int sy = d.y + dc->origin.y;
    // Tested in surface coordinates and before the surface is used, so a point outside the clip
    // gives CLR_INVALID and reads nothing.
    if (!dc->EffectiveClip().Contains(sx, sy)) {
        return CLR_INVALID;
    }
    return dc->Target()->Pixel(sx, sy);
}

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return FALSE;
    }
    // PATCOPY paints with the brush itself, whereas Blit reduces the brush to one colour. Sorting
    // the edges allows negative sizes: x = 10 with w = -4 fills 6 to 10.
    if (rop == PATCOPY) {
        FillLogicalRect(*dc, RECT{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)},
                        *dc->state.brush);
        return TRUE;
    }
    // The null source suits operations that do not depend on one, such as DSTINVERT (0x55) or
    // PATINVERT (0x5A).
    return Blit(hdc, x, y, w, h, nullptr, 0, 0, w, h, rop);
}

BOOL BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop)
{
    return Blit(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop);
}

BOOL StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                int hSrc, DWORD rop)
{
    // Destination sizes are divisors when SourcePixels computes its scale, so zero must be stopped
    // here.
    if (wDest == 0 || hDest == 0 || wSrc == 0 || hSrc == 0) {
        return FALSE;
    }
    // A negative destination size mirrors: draw into the normalised rectangle from the far edge.
    if (wDest < 0) {
        // The sign moves over to the source. With xDest 50, wDest -20, xSrc 0 and wSrc 10, the
        // call becomes xDest 30, wDest 20, xSrc 10 and wSrc -10, so the leftmost output column
        // reads the right end of the source. If both widths were negative, they both end up
        // positive and nothing is mirrored.
        xDest += wDest;
        wDest = -wDest;
        xSrc += wSrc;
        wSrc = -wSrc;
    }
    if (hDest < 0) {
        yDest += hDest;
        hDest = -hDest;
        ySrc += hSrc;
        hSrc = -hSrc;
    }
    return Blit(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop);
}

BOOL TransparentBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
                    int hSrc, UINT transparentColor)
{
    const COLORREF transparent = transparentColor;
    // The colour is compared after scaling. If the source DC's stretch mode is HALFTONE, edge
    // pixels are blended and may no longer match the transparent colour.
    return Blit(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, SRCCOPY, &transparent);
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    const auto dc = FindDc(hdc);
    const auto brush = FindBrush(hbr);
    const auto region = FindRegion(hrgn);
    if (!dc || !brush || !region) {
        return FALSE;
    }
    // Regions are in device units; fill them without the logical offset.
    const POINT zero = dc->ToDevice(0, 0);
    // FillLogicalRect adds the offset again, so it is subtracted first: with zero.x = 5, a region
    // edge at 20 is passed as 15 and lands on 20. This counts on one logical unit being one device
    // unit.
    for (const RECT& r : region->region.Rects()) {
        FillLogicalRect(*dc, RECT{r.left - zero.x, r.top - zero.y, r.right - zero.x, r.bottom - zero.y}, *brush);
    }
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN hrgn)
{
    const auto dc = FindDc(hdc);
    // Passes the selected brush by its handle, which FillRgn looks up again.
    return dc ? FillRgn(hdc, hrgn, static_cast<HBRUSH>(dc->state.brush->handle)) : FALSE;
}

BOOL DrawEdge(HDC hdc, LPRECT qrc, UINT edge, UINT grfFlags)
{
    const auto dc = FindDc(hdc);
    if (!dc || qrc == nullptr) {
        return FALSE;
    }
    RECT r = *qrc;
    // Colours of the outer and inner lines: top-left, bottom-right.
    struct Line {
        COLORREF topLeft;
        COLORREF bottomRight;
        bool present;
    };
    // BF_SOFT exchanges the top-left colours of the outer and inner lines; bottom and right keep
    // theirs.
    const bool soft = (grfFlags & BF_SOFT) != 0;
    Line outer{0, 0, false};
    Line inner{0, 0, false};
    if (edge & BDR_RAISEDOUTER) {
        outer = {GetSysColor(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW), true};
    } else if (edge & BDR_SUNKENOUTER) {
        outer = {GetSysColor(soft ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), true};
    }
    if (edge & BDR_RAISEDINNER) {
        inner = {GetSysColor(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), true};
    } else if (edge & BDR_SUNKENINNER) {
        inner = {GetSysColor(soft ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT), true};
    }
    if (grfFlags & BF_MONO) {
        // The old present flags are read before they are replaced, so the order of these two
        // assignments matters. Mono style gives one line if either edge was asked for.
        outer = {GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME), outer.present || inner.present};
        inner = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW), false};
    } else if (grfFlags & BF_FLAT) {
        outer = {GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW), outer.present || inner.present};
        inner = {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE), inner.present && outer.present};
    }
    // Outer line first, then inner; r shrinks in between, so the second line lies directly inside
    // the first.
    for (const Line& line : {outer, inner}) {
        if (!line.present) {
            continue;
        }
        // Top and left first; bottom and right take the far corners.
        if (grfFlags & BF_LEFT) {
            FillColor(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, line.topLeft);
        }
        if (grfFlags & BF_TOP) {
            FillColor(*dc, RECT{r.left, r.top, r.right, r.top + 1}, line.topLeft);
        }
        if (grfFlags & BF_RIGHT) {
            FillColor(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, line.bottomRight);
        }
        if (grfFlags & BF_BOTTOM) {
            FillColor(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, line.bottomRight);
        }
        // Shrinks only on the sides that were drawn. EDGE_RAISED with BF_RECT on (0, 0, 20, 10)
        // leaves (2, 2, 18, 8) for the middle and, with BF_ADJUST, for the caller.
        r.left += (grfFlags & BF_LEFT) ? 1 : 0;
        r.top += (grfFlags & BF_TOP) ? 1 : 0;
        r.right -= (grfFlags & BF_RIGHT) ? 1 : 0;
        r.bottom -= (grfFlags & BF_BOTTOM) ? 1 : 0;
    }
    if (grfFlags & BF_MIDDLE) {
        FillColor(*dc, r, GetSysColor((grfFlags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    if (grfFlags & BF_ADJUST) {
        *qrc = r;
    }
    return TRUE;
}

BOOL DrawFocusRect(HDC hDC, const RECT* lprc)
{
    const auto dc = FindDc(hDC);
    if (!dc || lprc == nullptr || IsRectEmpty(lprc)) {
        return FALSE;
    }
    const RECT r = DeviceRect(*dc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    // Every other pixel of the one-pixel frame, on the screen's checkerboard.
    auto onFrame = [&](LONG x, LONG y) {
        // ForEachPixel reports surface coordinates while r is in device units, so the origin is
        // taken off before comparing.
        const LONG dx = x - dc->origin.x;
        const LONG dy = y - dc->origin.y;
        return dx == r.left || dx == r.right - 1 || dy == r.top || dy == r.bottom - 1;
    };
    ForEachPixel(*dc, r, [&](std::uint32_t& p, LONG x, LONG y) {
        // The pattern is tied to surface coordinates, not to the rectangle's corner. XOR with
        // white makes a second call with the same rectangle erase the first.
        if (onFrame(x, y) && ((x + y) & 1) == 0) {
            p = (p ^ 0x00FFFFFFu) | 0xFF000000u;
        }
    });
    return TRUE;
}

BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState)
{
    const auto dc = FindDc(hdc);
    if (!dc || lprc == nullptr) {
        return FALSE;
    }
    RECT r = *lprc;
    const bool pushed = (uState & DFCS_PUSHED) != 0;
    const bool inactive = (uState & DFCS_INACTIVE) != 0;
    auto button = [&] {
        if (uState & DFCS_FLAT) {
            FillColor(*dc, r, GetSysColor(COLOR_BTNFACE));
            return;
        }
        // r is passed without BF_ADJUST and stays the full rectangle, from which the arrows and
        // the cross are then placed. BF_FLAT gives the pushed button lines in one shadow colour.
        DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT | (pushed ? BF_FLAT : 0));
    };
    auto triangle = [&](int direction) {
        // A filled arrow in the middle: 0 up, 1 down, 2 left, 3 right.
        const int size = std::max<int>(2, std::min(r.right - r.left, r.bottom - r.top) / 4);
        // A pushed button moves its arrow one unit right and down.
        const int cx = (r.left + r.right) / 2 + (pushed ? 1 : 0);
        const int cy = (r.top + r.bottom) / 2 + (pushed ? 1 : 0);
        const COLORREF color = GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        // Starts at the tip; strip i is 2 * i + 1 long. A 16 by 16 button gives size 4 and strips
        // of 1, 3, 5 and 7.
        for (int i = 0; i < size; ++i) {
            const int half = i;
            switch (direction) {
            case 0:
                FillColor(*dc, RECT{cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1}, color);
                break;
            case 1:
                FillColor(*dc, RECT{cx - half, cy + size / 2 - i, cx + half + 1, cy + size / 2 - i + 1}, color);
                break;
            case 2:
                FillColor(*dc, RECT{cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1}, color);
                break;
            default:
                FillColor(*dc, RECT{cx + size / 2 - i, cy - half, cx + size / 2 - i + 1, cy + half + 1}, color);
                break;
            }
        }
    };
    switch (uType) {
    case DFC_SCROLL:
        button();
        // The low four bits hold the kind of arrow, the higher ones states such as pushed or
        // inactive. DFCS_SCROLLUP is 0, so it has to be compared as a value and cannot be tested
        // as a flag.
        switch (uState & 0xF) {
        case DFCS_SCROLLUP: triangle(0); break;
        case DFCS_SCROLLDOWN:
        case DFCS_SCROLLCOMBOBOX: triangle(1); break;
        case DFCS_SCROLLLEFT: triangle(2); break;
        default: triangle(3); break;
        }
        return TRUE;
    case DFC_CAPTION: {
        button();
        const COLORREF color = GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
        // A cross of two diagonals made of two-unit runs. At a width of 16 the inset is 4 and
        // eight rows are drawn; the row count comes from the width, so the glyph suits a square
        // box.
        const int inset = (r.right - r.left) / 4;
        for (int i = 0; i <= r.right - r.left - 2 * inset - 1; ++i) {
            FillColor(*dc, RECT{r.left + inset + i, r.top + inset + i, r.left + inset + i + 2, r.top + inset + i + 1},
                      color);
            FillColor(*dc, RECT{r.right - inset - i - 2, r.top + inset + i, r.right - inset - i, r.top + inset + i + 1},
                      color);
        }
        return TRUE;
    }
    case DFC_BUTTON:
        if (uState & DFCS_BUTTONPUSH) {
            button();
            return TRUE;
        }
        // Push and radio have flags of their own, while DFCS_BUTTONCHECK is 0, so a check box is
        // what remains after these tests.
        if (uState & DFCS_BUTTONRADIO) {
            cairo_t* cr = dc->BeginCairo();
            if (cr != nullptr) {
                const double cx = (r.left + r.right) / 2.0;
                const double cy = (r.top + r.bottom) / 2.0;
                const double radius = std::min(r.right - r.left, r.bottom - r.top) / 2.0;
                // Discs are painted over one another: shadow, then a face 2 smaller in radius,
                // which leaves a ring, then the dot. A 13 by 13 box has radii 6.5, 4.5 and about
                // 2.2.
                SetColorSource(cr, GetSysColor(COLOR_BTNSHADOW));
                cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
                cairo_fill(cr);
                SetColorSource(cr, GetSysColor(pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW));
                cairo_arc(cr, cx, cy, radius - 2, 0, 2 * M_PI);
                cairo_fill(cr);
                if (uState & DFCS_CHECKED) {
                    SetColorSource(cr, GetSysColor(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
                    cairo_arc(cr, cx, cy, std::max(radius / 3, 1.5), 0, 2 * M_PI);
                    cairo_fill(cr);
                }
                cairo_destroy(cr);
            }
            return TRUE;
        }
        if (uState & DFCS_FLAT) {
            // A flat box: one line instead of the sunken edge.
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
            InflateRect(&r, -1, -1);
        } else {
            // BF_ADJUST moves r inside the edge, as InflateRect does for the flat box, so the fill
            // and the check mark below work on the interior in both cases.
            DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        }
        {
            // The third state is a grey check on the button face.
            const bool third = (uState & DFCS_BUTTON3STATE) && (uState & DFCS_CHECKED);
            FillColor(*dc, r, GetSysColor(pushed || inactive || third ? COLOR_BTNFACE : COLOR_WINDOW));
        }
        if (uState & DFCS_CHECKED) {
            // A check mark of three-pixel strokes.
            const COLORREF color = GetSysColor(inactive                       ? COLOR_GRAYTEXT
                                               : (uState & DFCS_BUTTON3STATE) ? COLOR_BTNSHADOW
                                                                              : COLOR_WINDOWTEXT);
            const int x0 = r.left + (r.right - r.left - 7) / 2;
            // The mark is 7 by 7. Its strokes reach from y0 - 2 to y0 + 4, so the added 2 centres
            // it.
            const int y0 = r.top + (r.bottom - r.top - 7) / 2 + 2;
            for (int i = 0; i < 7; ++i) {
                // The top falls for three columns, y0 to y0 + 2, then rises by one per column to
                // y0 - 2 at i = 6.
                const int top = i < 3 ? y0 + i : y0 + 2 - (i - 2);
                FillColor(*dc, RECT{x0 + i, top, x0 + i + 1, top + 3}, color);
            }
        }
        return TRUE;
    // Other control types draw nothing and report failure.
    default: return FALSE;
    }
}
