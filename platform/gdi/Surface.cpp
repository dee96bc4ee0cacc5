/*
 * Keeps images as 32-bit cairo image surfaces and moves them between memory, PNG and BMP bytes,
 * and files. Decode checks the size in the header first, then lets cairo read a PNG or DecodeBmp
 * unpack a BMP; EncodePng goes the other way, and the file functions wrap these two. Code that
 * touches pixels through Row must call Flush before and MarkDirty after writing, so that cairo's
 * own drawing and the direct access see the same data. Stored pixels are 0xAARRGGBB while COLORREF
 * has red in the low byte, hence the repeated shifting.
 */
#include "platform/gdi/Surface.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace wren::gdi {
namespace {

// The closure for ReadBytes. It only borrows the vector, which must outlive the read, and position
// never passes the vector's size.
struct ReadCursor {
    const std::vector<BYTE>* bytes;
    std::size_t position;
};

cairo_status_t ReadBytes(void* closure, unsigned char* data, unsigned int length)
{
    auto* cursor = static_cast<ReadCursor*>(closure);
    // Asking for more than is left is an error, not a short read, so a truncated PNG fails to
    // decode. The subtraction cannot wrap because position stays within the size.
    if (cursor->bytes->size() - cursor->position < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, cursor->bytes->data() + cursor->position, length);
    cursor->position += length;
    return CAIRO_STATUS_SUCCESS;
}

cairo_status_t WriteBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<BYTE>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Builds the number from its last byte down, so the bytes 34 12 (hex) give 0x1234. The caller must
// have checked that at + size lies within the vector; size may be at most 4.
std::uint32_t LittleEndian(const std::vector<BYTE>& b, std::size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | b[at + static_cast<std::size_t>(i)];
    }
    return value;
}

bool IsPng(const std::vector<BYTE>& bytes)
{
    static constexpr BYTE kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is tested first, since std::equal would otherwise read past the end of a short
    // input.
    return bytes.size() >= sizeof kPngSignature &&
           std::equal(std::begin(kPngSignature), std::end(kPngSignature), bytes.begin());
}

// Uncompressed and bit-field BMP files of 1, 4, 8, 16, 24 and 32 bits per pixel.
std::shared_ptr<Surface> DecodeBmp(const std::vector<BYTE>& b)
{
    constexpr std::size_t kFileHeader = 14;
    // With 54 bytes present, the fixed header fields read below, the last of which ends at offset
    // 50, are in range.
    if (b.size() < kFileHeader + 40 || b[0] != 'B' || b[1] != 'M') {
        return nullptr;
    }
    const std::uint32_t dataOffset = LittleEndian(b, 10, 4);
    const std::uint32_t headerSize = LittleEndian(b, 14, 4);
    if (headerSize < 40 || kFileHeader + headerSize > b.size()) {
        return nullptr;
    }
    const auto width = static_cast<std::int32_t>(LittleEndian(b, 18, 4));
    const auto rawHeight = static_cast<std::int32_t>(LittleEndian(b, 22, 4));
    const int bits = static_cast<int>(LittleEndian(b, 28, 2));
    const std::uint32_t compression = LittleEndian(b, 30, 4);
    std::uint32_t colours = LittleEndian(b, 46, 4);
    constexpr std::int32_t kLargest = 16384;
    // A width of at least 1 also keeps stride, a divisor further down, from being zero.
    if (width <= 0 || rawHeight == 0 || width > kLargest || std::abs(rawHeight) > kLargest) {
        return nullptr;
    }
    // A negative height marks a file whose rows are stored from the top down; otherwise the bottom
    // row comes first.
    const bool topDown = rawHeight < 0;
    const int height = std::abs(rawHeight);
    if ((compression != BI_RGB && compression != BI_BITFIELDS) ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return nullptr;
    }
    // Defaults for files without their own masks: five bits a channel at 16 bits per pixel, eight
    // bits a channel with blue lowest at 24 and 32.
    std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits >= 24) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    if (compression == BI_BITFIELDS) {
        // The three masks take offsets 54 to 65, directly after the first 40 header bytes, so 66
        // bytes are needed.
        if (kFileHeader + 52 > b.size()) {
            return nullptr;
        }
        for (int i = 0; i < 3; ++i) {
            masks[i] = LittleEndian(b, 54 + 4 * static_cast<std::size_t>(i), 4);
        }
    }
    std::vector<COLORREF> palette;
    if (bits <= 8) {
        // A count of zero or one too large for the depth means the full table, for example 16
        // entries at 4 bits.
        if (colours == 0 || colours > (1u << bits)) {
            colours = 1u << bits;
        }
        const std::size_t at = kFileHeader + headerSize;
        if (at + colours * 4 > b.size()) {
            return nullptr;
        }
        for (std::uint32_t i = 0; i < colours; ++i) {
            // Palette entries are four bytes in the order blue, green, red and one unused.
            palette.push_back(RGB(b[at + 4 * i + 2], b[at + 4 * i + 1], b[at + 4 * i]));
        }
    }
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
    // is 3, so a row takes 12 bytes.
    const std::size_t stride = ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
    // The first test keeps the subtraction from wrapping. The second counts the whole rows that
    // fit, so the pixel loop can read without further bounds checks.
    if (dataOffset > b.size() || (b.size() - dataOffset) / stride < static_cast<std::size_t>(height)) {
        return nullptr;
    }
    auto channel = [](std::uint32_t value, std::uint32_t mask) -> BYTE {
        // A zero mask has no lowest set bit, so the loop below would find no place to stop.
        if (mask == 0) {
            return 0;
        }
        int shift = 0;
        while (((mask >> shift) & 1u) == 0) {
            ++shift;
        }
        const std::uint32_t max = mask >> shift;
        // Stretches the field to 0 to 255. With mask 0x7C00 the shift is 10 and max is 31, so a
        // field of 16 becomes 16 * 255 / 31 = 131.
        return static_cast<BYTE>(((value & mask) >> shift) * 255 / max);
    };
    auto surface = Surface::Create(width, height);
    surface->Flush();
    for (int y = 0; y < height; ++y) {
        // For a bottom-up image 3 rows high, output row 0 comes from file row 2.
        const std::size_t row = dataOffset + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        std::uint32_t* out = surface->Row(y);
        for (int x = 0; x < width; ++x) {
            COLORREF c = 0;
            const auto ux = static_cast<std::size_t>(x);
            if (bits <= 8) {
                const std::size_t bit = ux * static_cast<std::size_t>(bits);
                // The leftmost pixel sits in the highest bits of a byte. At 4 bits, x = 2 starts
                // at bit 8 and is shifted by 4, while x = 3 starts at bit 12 and is shifted by 0.
                const int shift = 8 - bits - static_cast<int>(bit % 8);
                const std::uint32_t index = (b[row + bit / 8] >> shift) & ((1u << bits) - 1);
                // The palette can be shorter than the depth allows, so an index beyond it gives
                // black.
                c = index < palette.size() ? palette[index] : 0;
            } else {
                const std::uint32_t v = LittleEndian(b, row + ux * static_cast<std::size_t>(bits / 8), bits / 8);
                c = RGB(channel(v, masks[0]), channel(v, masks[1]), channel(v, masks[2]));
            }
            out[x] = 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
                     (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
        }
    }
    surface->MarkDirty();
    return surface;
}

}  // namespace

// Takes over the caller's reference to the cairo surface, which the destructor gives back; the
// caller must not destroy it as well.
Surface::Surface(cairo_surface_t* surface, bool alpha)
    : m_surface(surface),
      m_width(cairo_image_surface_get_width(surface)),
      m_height(cairo_image_surface_get_height(surface)),
      m_alpha(alpha)
{}

Surface::~Surface() { cairo_surface_destroy(m_surface); }

std::shared_ptr<Surface> Surface::Create(int width, int height, COLORREF fill, bool alpha)
{
    // Sizes below 1 are raised to 1, so an empty request still gives a surface with one pixel.
    cairo_surface_t* s = cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                                    std::max(width, 1), std::max(height, 1));
    std::shared_ptr<Surface> surface(new Surface(s, alpha));
    const std::uint32_t value = (alpha ? 0u : 0xFF000000u) | (static_cast<std::uint32_t>(GetRValue(fill)) << 16) |
                                (static_cast<std::uint32_t>(GetGValue(fill)) << 8) | GetBValue(fill);
    cairo_surface_flush(s);
    for (int y = 0; y < surface->m_height; ++y) {
        // A surface with alpha starts fully transparent and ignores fill; only an opaque one takes
        // the colour.
        std::fill_n(surface->Row(y), surface->m_width, alpha ? 0u : value);
    }
    cairo_surface_mark_dirty(s);
    return surface;
}

// Reads the size without decoding pixels or checking that the rest is valid. The result is empty
// for bytes that are neither PNG nor BMP or end before the size fields, and the numbers may be
// zero.
std::optional<std::pair<std::int64_t, std::int64_t>> Surface::HeaderSize(const std::vector<BYTE>& bytes)
{
    if (IsPng(bytes)) {
        // The IHDR chunk comes first: width and height big-endian at 16 and 20.
        constexpr std::size_t kHeaderEnd = 24;
        if (bytes.size() < kHeaderEnd) return std::nullopt;
        const auto bigEndian = [&](std::size_t at) {
            return (std::int64_t{bytes[at]} << 24) | (std::int64_t{bytes[at + 1]} << 16) |
                   (std::int64_t{bytes[at + 2]} << 8) | std::int64_t{bytes[at + 3]};
        };
        return std::make_pair(bigEndian(16), bigEndian(20));
    }
    constexpr std::size_t kBmpSizeEnd = 26;
    if (bytes.size() < kBmpSizeEnd || bytes[0] != 'B' || bytes[1] != 'M') return std::nullopt;
    const auto width = static_cast<std::int32_t>(LittleEndian(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(LittleEndian(bytes, 22, 4));
    // Widened to 64 bits before std::abs, because the lowest 32-bit value has no positive
    // counterpart in 32 bits. The sign of the height only tells the row order.
    return std::make_pair(std::abs(std::int64_t{width}), std::abs(std::int64_t{height}));
}

bool Surface::MoreThan(const std::optional<std::pair<std::int64_t, std::int64_t>>& size, std::int64_t maxPixels)
{
    // An unknown or zero size is not called too large; rejecting such input is left to the
    // decoders.
    if (!size || size->first <= 0 || size->second <= 0) return false;
    // Dividing avoids the overflow that a product could have. With 4194304 pixels allowed and a
    // width of 2048 the quotient is 2048, so a height of 2048 passes and 2049 does not.
    return size->second > maxPixels / size->first;
}

std::shared_ptr<Surface> Surface::Decode(const std::vector<BYTE>& bytes, std::int64_t maxPixels)
{
    // Must come before both decoders, which allocate the full image from the size in the header.
    if (MoreThan(HeaderSize(bytes), maxPixels)) return nullptr;
    if (IsPng(bytes)) {
        ReadCursor cursor{&bytes, 0};
        cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadBytes, &cursor);
        // On failure cairo returns a surface in an error state, not null, so the status has to be
        // asked.
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return nullptr;
        }
        const bool alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
        if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32 &&
            cairo_image_surface_get_format(s) != CAIRO_FORMAT_RGB24) {
            // Grey or other layouts: draw onto a colour surface.
            auto converted = Create(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s), 0, true);
            cairo_t* cr = cairo_create(converted->Cairo());
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            // The source is released only after painting; converted holds its own pixels by then.
            cairo_surface_destroy(s);
            return converted;
        }
        return std::shared_ptr<Surface>(new Surface(s, alpha));
    }
    // Bytes of another kind end up here too, and DecodeBmp returns null when the BM signature is
    // absent.
    return DecodeBmp(bytes);
}

// Drops the alpha byte. On a surface with alpha the colour comes back as cairo stores it,
// premultiplied.
COLORREF Surface::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return CLR_INVALID;
    }
    Flush();
    const std::uint32_t v = Row(y)[x];
    return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
}

// Positions outside the image are ignored, and a written pixel becomes fully opaque.
void Surface::SetPixel(int x, int y, COLORREF color)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return;
    }
    Flush();
    Row(y)[x] = 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
                (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
    MarkDirty();
}

// The stride is in bytes and may exceed four times the width, so the offset is added before the
// cast. y is not checked, and the pointer is valid only while the surface lives.
std::uint32_t* Surface::Row(int y)
{
    return reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(m_surface) +
                                            static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(m_surface));
}

const std::uint32_t* Surface::Row(int y) const
{
    return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(m_surface) +
                                                  static_cast<std::ptrdiff_t>(y) *
                                                      cairo_image_surface_get_stride(m_surface));
}

void Surface::Flush() const { cairo_surface_flush(m_surface); }

void Surface::MarkDirty() { cairo_surface_mark_dirty(m_surface); }

std::shared_ptr<Surface> Surface::Copy(const RECT& part) const
{
    const int left = std::clamp<int>(part.left, 0, m_width);
    const int top = std::clamp<int>(part.top, 0, m_height);
    // Clamping from left, not from 0, keeps the width from going negative when part is inverted or
    // outside. In an image 100 wide, 90 to 120 becomes 90 to 100.
    const int right = std::clamp<int>(part.right, left, m_width);
    const int bottom = std::clamp<int>(part.bottom, top, m_height);
    auto copy = Create(right - left, bottom - top);
    Flush();
    copy->Flush();
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* out = copy->Row(y - top);
        const std::uint32_t* in = Row(y);
        for (int x = left; x < right; ++x) {
            // Forces the copy opaque, whatever alpha the source had.
            out[x - left] = in[x] | 0xFF000000u;
        }
    }
    copy->MarkDirty();
    return copy;
}

std::vector<BYTE> Surface::EncodePng() const
{
    std::vector<BYTE> bytes;
    Flush();
    cairo_surface_write_to_png_stream(m_surface, WriteBytes, &bytes);
    return bytes;
}

// Replaces an existing file. The result is false when the file cannot be opened.
bool Surface::WritePng(const std::string& path) const
{
    const std::vector<BYTE> bytes = EncodePng();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::shared_ptr<Surface> Surface::ReadPng(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Decode chooses by content, so a BMP file is accepted here as well. Null means that the file
    // could not be opened or decoded.
    return Decode(bytes);
}

ImageDifference CompareImages(const Surface& expected, const Surface& actual, int tolerance)
{
    ImageDifference result;
    result.sameSize = expected.Width() == actual.Width() && expected.Height() == actual.Height();
    // The canvas covers both images, so that pixels found in only one of them are compared too.
    const int width = std::max(expected.Width(), actual.Width());
    const int height = std::max(expected.Height(), actual.Height());
    result.picture = Surface::Create(width, height, RGB(255, 255, 255));
    expected.Flush();
    actual.Flush();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF e = expected.Pixel(x, y);
            const COLORREF a = actual.Pixel(x, y);
            // Stays at 255, the greatest difference, where one image has no pixel. Images of
            // different size therefore differ at any tolerance below 255.
            int largest = 255;
            if (e != CLR_INVALID && a != CLR_INVALID) {
                largest = std::max({std::abs(GetRValue(e) - GetRValue(a)), std::abs(GetGValue(e) - GetGValue(a)),
                                    std::abs(GetBValue(e) - GetBValue(a))});
            }
            result.largestChannelDifference = std::max(result.largestChannelDifference, largest);
            // A difference equal to tolerance still counts as the same: with tolerance 2, channels
            // 100 and 102 match and 103 does not.
            if (largest > tolerance) {
                ++result.differingPixels;
                result.picture->SetPixel(x, y, RGB(255, 0, 0));
            } else if (e != CLR_INVALID) {
                // The expected image, faded, so the differences stand out.
                result.picture->SetPixel(
                    x, y,
                    RGB(static_cast<BYTE>(192 + GetRValue(e) / 4), static_cast<BYTE>(192 + GetGValue(e) / 4),
                        static_cast<BYTE>(192 + GetBValue(e) / 4)));
            }
        }
    }
    return result;
}

}  // namespace wren::gdi
