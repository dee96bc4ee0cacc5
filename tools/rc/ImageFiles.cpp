/*
 * Turns image files held in memory into the forms that bitmap and icon resources store. For
 * bitmaps, a BMP loses its file header, while a PNG is decoded by cairo and rewritten row by row
 * as an uncompressed DIB. For icons nothing is decoded: a PNG is kept whole and an ICO is split
 * along its directory. The file kind is judged from the leading bytes, and failures are returned
 * as false with a message in error.
 */
#include "tools/rc/ImageFiles.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace wren::rc {
namespace {

constexpr BYTE kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;

bool IsPng(const std::vector<BYTE>& bytes)
{
    // The 24 bytes cover the signature (8), the chunk length and name (4 + 4) and the width and
    // height (4 + 4), so IconImagesOfFile can read both sizes without another length check.
    return bytes.size() >= 24 && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
}

// Reads size bytes, at most 4, starting from the most significant one at the end: 28 00 00 00
// gives 40. There is no bounds check, so callers must first make sure that at + size lies within
// b.
DWORD Little(const std::vector<BYTE>& b, std::size_t at, int size)
{
    DWORD value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | b[at + static_cast<std::size_t>(i)];
    }
    return value;
}

void PutLittle(std::vector<BYTE>& out, DWORD value, int size)
{
    for (int i = 0; i < size; ++i) {
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
    }
}

struct PngReader {
    const std::vector<BYTE>* bytes;
    std::size_t at;
};

// Cairo's read callback: it must deliver exactly length bytes or report an error. Since at never
// passes the end of the buffer, the subtraction cannot wrap.
cairo_status_t ReadPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->bytes->size() - reader->at < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->bytes->data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// The text is read as one hexadecimal number and split: "#336699" gives red 0x33, green 0x66 and
// blue 0x99, which COLORREF holds as 0x00996633. On failure colour is left untouched.
bool ParseColour(const std::string& text, COLORREF* colour)
{
    if (text.size() != 7 || text[0] != '#') {
        return false;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str() + 1, &end, 16);
    if (*end != '\0') {
        return false;
    }
    *colour = RGB(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value));
    return true;
}

// A BMP is copied as it is, so flatten and background affect only PNG files. The old content of
// dib is replaced on success and kept on failure.
bool DibOfImage(const std::vector<BYTE>& file, bool flatten, COLORREF background, std::vector<BYTE>* dib,
                std::string* error)
{
    if (file.size() >= kFileHeader + kInfoHeader && file[0] == 'B' && file[1] == 'M') {
        // The first field after the file header is the size of the info header; a value below 40
        // means an older, shorter layout.
        if (Little(file, kFileHeader, 4) < kInfoHeader) {
            *error = "a BMP file without a BITMAPINFOHEADER";
            return false;
        }
        dib->assign(file.begin() + kFileHeader, file.end());
        return true;
    }
    if (!IsPng(file)) {
        *error = "neither a PNG nor a BMP file";
        return false;
    }
    PngReader reader{&file, 0};
    cairo_surface_t* image = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        *error = "a PNG file cairo cannot read";
        return false;
    }
    // Cairo requires a flush before the pixel memory is read directly.
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* pixels = cairo_image_surface_get_data(image);
    const bool alpha = cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32 && !flatten;
    const int bits = alpha ? 32 : 24;
    // DIB rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 units, so 16 bytes for 15 bytes of colour.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    dib->clear();
    PutLittle(*dib, kInfoHeader, 4);
    PutLittle(*dib, static_cast<DWORD>(width), 4);
    PutLittle(*dib, static_cast<DWORD>(height), 4);  // bottom-up
    PutLittle(*dib, 1, 2);
    PutLittle(*dib, static_cast<DWORD>(bits), 2);
    PutLittle(*dib, 0, 4);  // BI_RGB
    PutLittle(*dib, static_cast<DWORD>(rowBytes * static_cast<std::size_t>(height)), 4);
    PutLittle(*dib, 3780, 4);  // 96 DPI
    PutLittle(*dib, 3780, 4);
    PutLittle(*dib, 0, 4);
    PutLittle(*dib, 0, 4);
    // Differs from alpha, which is also false when flattening: the source's transparency must
    // still be known then. Without an alpha channel the top byte of a pixel is undefined, so 255
    // is used instead.
    const bool hasAlpha = cairo_image_surface_get_format(image) == CAIRO_FORMAT_ARGB32;
    // A positive height means the bottom row is stored first, hence the walk from the last row up.
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::size_t>(y) * stride);
        const std::size_t start = dib->size();
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = row[x];
            const unsigned a = hasAlpha ? (p >> 24) : 255;
            // Cairo keeps colours premultiplied: undo that, or draw over the background.
            auto channel = [&](int shift, BYTE back) -> BYTE {
                const unsigned c = (p >> shift) & 0xFF;
                if (flatten) {
                    // c is already scaled by a, so only the background's share is added. With c =
                    // 128, a = 128 and back = 255 that share is (255 * 127 + 127) / 255 = 127,
                    // giving 255.
                    return static_cast<BYTE>(c + (back * (255 - a) + 127) / 255);
                }
                // Divides the alpha out again with rounding: c = 64 and a = 128 give (16320 + 64)
                // / 128 = 128. The test for 0 avoids a division by zero, and the limit keeps the
                // result within a byte.
                return a == 0 ? 0 : static_cast<BYTE>(std::min(255u, (c * 255 + a / 2) / a));
            };
            // DIB pixels are stored as blue, green, red, then alpha if kept.
            dib->push_back(channel(0, GetBValue(background)));
            dib->push_back(channel(8, GetGValue(background)));
            dib->push_back(channel(16, GetRValue(background)));
            if (alpha) {
                dib->push_back(static_cast<BYTE>(a));
            }
        }
        dib->resize(start + rowBytes, 0);
    }
    cairo_surface_destroy(image);
    return true;
}

// Images are appended to what the vector already holds. When a later ICO entry fails, those added
// before it remain, so callers should not use the list after false.
bool IconImagesOfFile(const std::vector<BYTE>& file, std::vector<IconImage>* images, std::string* error)
{
    if (IsPng(file)) {
        // IHDR: width and height, big-endian, after the signature, the chunk length and its name.
        auto big = [&](std::size_t at) {
            return static_cast<int>((file[at] << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3]);
        };
        IconImage image;
        image.width = big(16);
        image.height = big(20);
        image.bits = 32;
        image.bytes = file;
        if (image.width <= 0 || image.height <= 0 || image.width > 256 || image.height > 256) {
            *error = "an icon image is from 1x1 to 256x256 pixels";
            return false;
        }
        images->push_back(std::move(image));
        return true;
    }
    // The length test comes first because Little reads the 6-byte header unchecked.
    if (file.size() < 6 || Little(file, 0, 2) != 0 || Little(file, 2, 2) != 1) {
        *error = "neither a PNG nor an ICO file";
        return false;
    }
    const DWORD count = Little(file, 4, 2);
    for (DWORD i = 0; i < count; ++i) {
        // Directory entries of 16 bytes follow the header: entry 2 starts at 6 + 32 = 38.
        const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
        if (entry + 16 > file.size()) {
            *error = "an ICO file cut short in its directory";
            return false;
        }
        const DWORD size = Little(file, entry + 8, 4);
        const DWORD offset = Little(file, entry + 12, 4);
        // Comparing size with what is left after offset avoids the 32-bit overflow that offset +
        // size could have.
        if (offset > file.size() || size > file.size() - offset) {
            *error = "an ICO image lies outside the file";
            return false;
        }
        IconImage image;
        // The directory has one byte per dimension, so 256 is stored as 0.
        image.width = file[entry] == 0 ? 256 : file[entry];
        image.height = file[entry + 1] == 0 ? 256 : file[entry + 1];
        image.bits = static_cast<int>(Little(file, entry + 6, 2));
        image.bytes.assign(file.begin() + offset, file.begin() + offset + size);
        images->push_back(std::move(image));
    }
    return true;
}

}  // namespace wren::rc
