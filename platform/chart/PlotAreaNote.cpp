/*
 * Stores a plot rectangle inside finished PNG bytes and reads it back without decoding the image.
 * The writer formats four doubles as text, wraps them in a tEXt chunk and inserts it directly
 * behind the header chunk. The reader walks the chunks from the header on and parses the first one
 * with the same keyword. Neither direction keeps state, and both check size and signature before
 * using an offset.
 */
#include "platform/chart/PlotAreaNote.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace wren::chart {
namespace {

constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr char kKeyword[] = "WrenPlotArea";
constexpr std::size_t kHeaderChunkEnd = 8 + 4 + 4 + 13 + 4;  // signature, then IHDR: length, type, data, CRC

std::uint32_t Crc(const unsigned char* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::vector<unsigned char>& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

std::uint32_t BigEndian(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

bool IsPng(const std::vector<unsigned char>& png)
{
    return png.size() >= kHeaderChunkEnd && std::memcmp(png.data(), kSignature, sizeof kSignature) == 0;
}

}  // namespace

std::vector<unsigned char> WithPlotArea(std::vector<unsigned char> png, const PlotRectangle& plot)
{
    if (!IsPng(png)) return png;
    char text[160];
    // Seventeen significant digits bring a double back exactly when it is read again.
    const int length =
        std::snprintf(text, sizeof text, "%.17g %.17g %.17g %.17g", plot.x, plot.y, plot.width, plot.height);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return png;
    std::vector<unsigned char> chunk;
    // The length counts the data only: 13 bytes of keyword with its zero plus the text, so "50 20
    // 400 200" gives 26.
    PutBigEndian(chunk, static_cast<std::uint32_t>(sizeof kKeyword + static_cast<std::size_t>(length)));
    for (char c : std::string("tEXt")) chunk.push_back(static_cast<unsigned char>(c));
    chunk.insert(chunk.end(), kKeyword, kKeyword + sizeof kKeyword);  // with its terminating zero
    chunk.insert(chunk.end(), text, text + length);
    // The CRC covers type and data but not the length field, hence the skip of four bytes.
    PutBigEndian(chunk, Crc(chunk.data() + 4, chunk.size() - 4));
    png.insert(png.begin() + kHeaderChunkEnd, chunk.begin(), chunk.end());
    return png;
}

std::optional<PlotRectangle> PlotAreaOf(const std::vector<unsigned char>& png)
{
    if (!IsPng(png)) return std::nullopt;
    for (std::size_t at = sizeof kSignature; png.size() - at >= 12;) {
        const std::uint32_t length = BigEndian(&png[at]);
        // Keeps `at` within the bytes, so the unsigned subtraction in the loop condition cannot
        // wrap.
        if (length > png.size() - at - 12) return std::nullopt;
        const unsigned char* type = &png[at + 4];
        const unsigned char* data = type + 4;
        if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return std::nullopt;
        if (std::memcmp(type, "tEXt", 4) == 0 && length > sizeof kKeyword &&
            std::memcmp(data, kKeyword, sizeof kKeyword) == 0) {
            const std::string text(reinterpret_cast<const char*>(data) + sizeof kKeyword, length - sizeof kKeyword);
            PlotRectangle plot;
            // Catches trailing text: anything but blanks after the fourth number makes the count
            // 5, and the note is refused.
            char rest = 0;
            const int read =
                std::sscanf(text.c_str(), "%lf %lf %lf %lf %c", &plot.x, &plot.y, &plot.width, &plot.height, &rest);
            const bool usable = std::isfinite(plot.x) && std::isfinite(plot.y) && std::isfinite(plot.width) &&
                                std::isfinite(plot.height) && plot.width > 0 && plot.height > 0;
            if (read != 4 || !usable) return std::nullopt;
            return plot;
        }
        at += 12 + length;
    }
    return std::nullopt;
}

}  // namespace wren::chart
