#pragma once
// An image in memory that device contexts draw into: a cairo image surface (32 bits per pixel,
// 0x00RRGGBB for opaque images, premultiplied ARGB for images with alpha), with PNG output and
// input. Bitmaps and the images of top-level windows are surfaces.
//
// Any thread; a surface is drawn into by one thread at a time.

#include "platform/gdi/WinGdi.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using cairo_surface_t = struct _cairo_surface;

namespace wren::gdi {

class Surface {
public:
    // A surface of at least 1x1 pixels filled with fill (alpha: whether it keeps an alpha channel).
    static std::shared_ptr<Surface> Create(int width, int height, COLORREF fill = RGB(0, 0, 0), bool alpha = false);
    // Decodes PNG or BMP bytes; null for anything else or corrupt data, and for an image of more
    // than maxPixels (its header read before any pixel is decoded).
    static std::shared_ptr<Surface> Decode(const std::vector<BYTE>& bytes, std::int64_t maxPixels = INT64_MAX);
    // The width and height the header of PNG or BMP bytes gives (a bottom-up bitmap's height as a
    // positive number); nullopt for other bytes or a header cut short.
    static std::optional<std::pair<std::int64_t, std::int64_t>> HeaderSize(const std::vector<BYTE>& bytes);
    // Whether a header size has more than maxPixels pixels (any 32-bit width and height, no overflow).
    static bool MoreThan(const std::optional<std::pair<std::int64_t, std::int64_t>>& size, std::int64_t maxPixels);
    ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool HasAlpha() const { return m_alpha; }
    cairo_surface_t* Cairo() const { return m_surface; }

    COLORREF Pixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF color);
    // Raw pixel row (after Flush); MarkDirty after writing.
    std::uint32_t* Row(int y);
    const std::uint32_t* Row(int y) const;
    void Flush() const;
    void MarkDirty();
    // A copy of a part (clipped to the surface), without alpha.
    std::shared_ptr<Surface> Copy(const RECT& part) const;
    // The PNG bytes of the surface (the same pixels always give the same bytes).
    std::vector<BYTE> EncodePng() const;
    bool WritePng(const std::string& path) const;
    static std::shared_ptr<Surface> ReadPng(const std::string& path);

private:
    Surface(cairo_surface_t* surface, bool alpha);
    cairo_surface_t* m_surface;
    int m_width;
    int m_height;
    bool m_alpha;
};

// The result of comparing two images.
struct ImageDifference {
    bool sameSize = false;
    int differingPixels = 0;  // pixels whose channels differ by more than the tolerance
    int largestChannelDifference = 0;
    // Red where the images differ beyond the tolerance, the expected image faded elsewhere.
    std::shared_ptr<Surface> picture;
};
// Compares two images pixel by pixel; a channel difference up to `tolerance` counts as equal.
ImageDifference CompareImages(const Surface& expected, const Surface& actual, int tolerance);

}  // namespace wren::gdi
