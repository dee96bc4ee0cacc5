#include "controls/PixbufDecoder.h"

#include <dlfcn.h>
#include <emf2svg.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "platform/gdi/Picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

namespace wren::controls {
namespace {

// The formats gdk-pixbuf decodes for us, by the bytes they start with. Only these loaders are
// asked, never gdk-pixbuf's guess, so no other format's loader sees outside bytes.
struct PixbufFormat {
    std::string_view signature;
    const char* loader;
};
constexpr std::array<PixbufFormat, 9> kPixbufFormats{{
    {{"BM", 2}, "bmp"},
    {{"\x00\x00\x01\x00", 4}, "ico"},
    {{"\x00\x00\x02\x00", 4}, "ico"},  // cursor
    {{"GIF87a", 6}, "gif"},
    {{"GIF89a", 6}, "gif"},
    {{"\xFF\xD8\xFF", 3}, "jpeg"},
    {{"\xD7\xCD\xC6\x9A", 4}, "wmf"},  // placeable metafile
    {{"\x01\x00\x09\x00\x00\x03", 6}, "wmf"},
    {{"\x02\x00\x09\x00\x00\x03", 6}, "wmf"},
}};

// libwmf draws a metafile's texts with the Type 1 fonts of fonts-urw-base35 and gives no picture at
// all without them, text or not.
std::string& MetafileFontFolder()
{
    static std::string folder = "/usr/share/fonts/type1/urw-base35";
    return folder;
}
constexpr const char* kMetafileFont = "NimbusSans-Regular.t1";

bool MetafileFontsPresent()
{
    std::error_code error;
    return std::filesystem::is_regular_file(std::filesystem::path(MetafileFontFolder()) / kMetafileFont, error);
}

void SetReason(std::string* reason, std::string text)
{
    if (reason != nullptr) *reason = std::move(text);
}

// Larger images are refused from their header, before their pixels are decoded.
constexpr gint64 kMaxPixels = kMaxPicturePixels;
// The bytes reach a loader in pieces of this size, so that one too large stops at its header.
constexpr std::size_t kLoaderChunk = 4096;

const char* PixbufLoaderFor(const std::vector<BYTE>& bytes)
{
    for (const PixbufFormat& format : kPixbufFormats) {
        if (bytes.size() >= format.signature.size() &&
            std::memcmp(bytes.data(), format.signature.data(), format.signature.size()) == 0) {
            return format.loader;
        }
    }
    return nullptr;
}

// The little-endian number of `size` bytes at `at`.
std::uint64_t Little(const std::vector<BYTE>& bytes, std::size_t at, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
    return value;
}

std::uint32_t Little32(const std::vector<BYTE>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(Little(bytes, at, 4));
}

std::int32_t LittleSigned32(const std::vector<BYTE>& bytes, std::size_t at)
{
    return static_cast<std::int32_t>(Little32(bytes, at));
}

// An enhanced metafile starts with its header record (type 1) that holds " EMF" at byte 40.
constexpr std::uint32_t kEmfHeaderRecord = 1;
constexpr std::uint32_t kEmfEndRecord = 14;
constexpr std::uint32_t kEmfSignature = 0x464D4520;
constexpr std::size_t kEmfSmallestHeader = 88;

// libuemf's check of one record's counts and offsets against its size (0: unsafe).
using RecordCheckFunction = int (*)(const char* record);

struct MetafileShape {
    std::size_t length = 0;  // up to the end of its end record
    int width = 0;           // pixels at 96 dots an inch
    int height = 0;
    long long boundsWidth = 0;  // its bounds in device pixels, edges included
    long long boundsHeight = 0;
};

// The header's description (UTF-16, read up to its terminating zero) and pixel format inside the
// header record. An empty description may point at byte 0, where the record type ends it at once.
bool HeaderPartsInside(const std::vector<BYTE>& bytes, std::uint32_t headerSize)
{
    const std::uint64_t descriptionLength = Little32(bytes, 60);
    const std::uint64_t description = Little32(bytes, 64);
    if (description != 0 || descriptionLength != 0) {
        if (description + 2 * descriptionLength > headerSize) return false;
        bool ended = false;
        for (std::uint64_t at = description; at + 1 < headerSize && !ended; at += 2) {
            ended = bytes[at] == 0 && bytes[at + 1] == 0;
        }
        if (!ended) return false;
    }
    constexpr std::uint32_t kHeaderWithPixelFormat = 100;
    if (headerSize >= kHeaderWithPixelFormat) {
        const std::uint64_t formatSize = Little32(bytes, 88);
        const std::uint64_t format = Little32(bytes, 92);
        if (formatSize != 0 && format + formatSize > headerSize) return false;
    }
    return true;
}

// Pixels at 96 dots an inch of a span in 0.01 mm.
long long PixelsOfHimetric(long long span) { return std::llround(static_cast<double>(span) * 96.0 / 2540.0); }

// The records of an enhanced metafile walked before a converter sees them: each at least its type
// and size, a whole number of 32-bit words and inside the bytes, up to the end record; the picture
// of its frame (0.01 mm; the bounds in pixels when the frame is empty) no larger than kMaxPixels.
bool CheckEnhancedMetafile(const std::vector<BYTE>& bytes, RecordCheckFunction recordIsSafe, MetafileShape* shape,
                           std::string* failure)
{
    const std::uint32_t headerSize = Little32(bytes, 4);
    const std::uint32_t declared = Little32(bytes, 48);
    if (headerSize < kEmfSmallestHeader || headerSize % 4 != 0 || headerSize > bytes.size()) {
        *failure = "its header record has a size of " + std::to_string(headerSize) + " bytes";
        return false;
    }
    if (declared > bytes.size()) {
        *failure = "it is shorter than its header says (" + std::to_string(bytes.size()) + " of " +
                   std::to_string(declared) + " bytes)";
        return false;
    }
    if (!HeaderPartsInside(bytes, headerSize)) {
        *failure = "its description or pixel format lies outside its header record";
        return false;
    }
    std::size_t at = 0;
    bool ended = false;
    while (!ended) {
        if (bytes.size() - at < 8) {
            *failure = "it ends without its end record";
            return false;
        }
        const std::uint32_t type = Little32(bytes, at);
        const std::uint32_t size = Little32(bytes, at + 4);
        if (size < 8 || size % 4 != 0 || size > bytes.size() - at) {
            *failure = "the record at byte " + std::to_string(at) + " has a size of " + std::to_string(size) + " bytes";
            return false;
        }
        if (at > 0 && type == kEmfHeaderRecord) {
            *failure = "a second header record at byte " + std::to_string(at);
            return false;
        }
        if (recordIsSafe(reinterpret_cast<const char*>(bytes.data() + at)) == 0) {
            *failure = "the record at byte " + std::to_string(at) + " (type " + std::to_string(type) +
                       ") has counts or offsets outside it";
            return false;
        }
        ended = type == kEmfEndRecord;
        at += size;
    }
    const long long boundsWidth = static_cast<long long>(LittleSigned32(bytes, 16)) - LittleSigned32(bytes, 8) + 1;
    const long long boundsHeight = static_cast<long long>(LittleSigned32(bytes, 20)) - LittleSigned32(bytes, 12) + 1;
    long long width = PixelsOfHimetric(static_cast<long long>(LittleSigned32(bytes, 32)) - LittleSigned32(bytes, 24));
    long long height = PixelsOfHimetric(static_cast<long long>(LittleSigned32(bytes, 36)) - LittleSigned32(bytes, 28));
    if (width <= 0 || height <= 0) {
        width = boundsWidth;
        height = boundsHeight;
    }
    if (width <= 0 || height <= 0 || boundsWidth <= 0 || boundsHeight <= 0) {
        *failure = "its frame or bounds are empty";
        return false;
    }
    if (width * height > kMaxPixels || boundsWidth * boundsHeight > kMaxPixels) {
        *failure = width * height > kMaxPixels ? PictureTooLargeReason(width, height)
                                               : PictureTooLargeReason(boundsWidth, boundsHeight);
        return false;
    }
    shape->length = at;
    shape->width = static_cast<int>(width);
    shape->height = static_cast<int>(height);
    shape->boundsWidth = boundsWidth;
    shape->boundsHeight = boundsHeight;
    return true;
}

// libemf2svg, opened on first use with its symbols kept to itself: its libuemf exports a wmf_free
// of its own, which would take the place of libwmf's (gdk-pixbuf's metafile loader) in the
// process's global scope and crash every Windows metafile drawn after it. libemf2svg trusts the
// counts and offsets inside records; libuemf's record check, run on every record first, does not.
using Emf2SvgFunction = decltype(&emf2svg);
constexpr const char* kMetafileConverter = "libemf2svg.so.1";
constexpr const char* kMetafileConverterMissing =
    "an enhanced metafile cannot be drawn without the package libemf2svg1 (libemf2svg.so.1 cannot be opened)";

struct MetafileConverter {
    Emf2SvgFunction convert = nullptr;
    RecordCheckFunction recordIsSafe = nullptr;
};

const MetafileConverter& OpenMetafileConverter()
{
    static const MetafileConverter converter = [] {
        MetafileConverter opened;
        void* library = dlopen(kMetafileConverter, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return opened;
        opened.convert = reinterpret_cast<Emf2SvgFunction>(dlsym(library, "emf2svg"));
        opened.recordIsSafe = reinterpret_cast<RecordCheckFunction>(dlsym(library, "U_emf_record_safe"));
        return opened;
    }();
    return converter;
}

// libemf2svg keeps no promise about calls from several threads.
std::mutex& MetafileConverterMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The metafile as SVG (libemf2svg); empty when it cannot be converted.
std::string EnhancedMetafileAsSvg(Emf2SvgFunction convert, const std::vector<BYTE>& bytes, std::size_t length)
{
    std::vector<char> contents(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
    char emptyNamespace[] = "";
    generatorOptions options{};
    options.nameSpace = emptyNamespace;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    char* svg = nullptr;
    std::size_t svgLength = 0;
    int converted = 0;
    {
        std::lock_guard<std::mutex> lock(MetafileConverterMutex());
        converted = convert(contents.data(), contents.size(), &svg, &svgLength, &options);
    }
    const std::unique_ptr<char, decltype(&std::free)> owned(svg, &std::free);
    if (converted != 1 || svg == nullptr) return {};
    return std::string(svg, svgLength);
}

// Whether every link of the SVG stays inside it (data: and #fragment): a metafile's text is copied
// into the SVG, so a crafted one could add elements that point elsewhere.
bool LinksStayInside(const std::string& svg)
{
    for (std::size_t at = svg.find("href="); at != std::string::npos; at = svg.find("href=", at + 1)) {
        if (at + 6 > svg.size()) return false;
        const std::string_view value = std::string_view(svg).substr(at + 6, 5);
        if (value.substr(0, 5) != "data:" && value.substr(0, 1) != "#") return false;
    }
    return true;
}

// libemf2svg draws in the device pixels of the metafile's bounds but sizes the drawing one pixel
// short of them (right - left): the root element's width and height become the bounds with their
// edges, which changes the canvas and not the scale (the drawing has no viewBox).
void SizeSvgToBounds(std::string* svg, long long width, long long height)
{
    const std::size_t root = svg->find("<svg ");
    if (root == std::string::npos) return;
    auto replace = [&](const std::string& attribute, long long value) {
        const std::size_t end = svg->find('>', root);
        const std::string opening = " " + attribute + "=\"";
        const std::size_t at = svg->find(opening, root);
        if (at == std::string::npos || at > end) return;
        const std::size_t from = at + opening.size();
        const std::size_t to = svg->find('"', from);
        if (to == std::string::npos || to > end) return;
        svg->replace(from, to - from, std::to_string(value));
    };
    replace("width", width);
    replace("height", height);
}

struct LoaderLimits {
    bool tooLarge = false;
    int width = 0;  // 0: the image's own size
    int height = 0;
    std::string refusal;  // why the image is too large
};

void LimitImageSize(GdkPixbufLoader* loader, gint width, gint height, gpointer data)
{
    auto* limits = static_cast<LoaderLimits*>(data);
    if (limits->width > 0) {
        gdk_pixbuf_loader_set_size(loader, limits->width, limits->height);
    } else if (static_cast<gint64>(width) * height > kMaxPixels) {
        limits->tooLarge = true;
        limits->refusal = PictureTooLargeReason(width, height);
        gdk_pixbuf_loader_set_size(loader, 1, 1);
    }
}

// The bytes through the named gdk-pixbuf loader as PNG bytes, drawn `width` x `height` when given.
std::vector<BYTE> DecodeWithLoader(const char* loaderName, const BYTE* data, std::size_t size, int width, int height,
                                   std::string* reason)
{
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(loaderName, &error);
    if (loader == nullptr) {
        SetReason(reason, std::string("no gdk-pixbuf loader for ") + loaderName + ": " +
                              (error != nullptr ? error->message : "unknown error"));
        g_clear_error(&error);
        return {};
    }
    LoaderLimits limits{false, width, height, {}};
    g_signal_connect(loader, "size-prepared", G_CALLBACK(LimitImageSize), &limits);
    std::string failure;
    // Written piece by piece: an image too large stops at the piece that holds its header.
    gboolean written = TRUE;
    for (std::size_t at = 0; at < size && written && !limits.tooLarge; at += kLoaderChunk) {
        written = gdk_pixbuf_loader_write(loader, data + at, std::min(kLoaderChunk, size - at), &error);
    }
    if (error != nullptr) failure = error->message;
    g_clear_error(&error);
    // Closed also after a failed write: the loader reports truncated data only here.
    const gboolean closed = gdk_pixbuf_loader_close(loader, &error);
    if (error != nullptr && failure.empty()) failure = error->message;
    g_clear_error(&error);
    std::vector<BYTE> png;
    GdkPixbuf* pixbuf = written && closed && !limits.tooLarge ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    gchar* buffer = nullptr;
    gsize saved = 0;
    if (limits.tooLarge) {
        failure = limits.refusal;  // the loader may also say that the bytes it saw end early
    } else if (pixbuf != nullptr && gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &saved, "png", &error, nullptr)) {
        png.assign(reinterpret_cast<const BYTE*>(buffer), reinterpret_cast<const BYTE*>(buffer) + saved);
    } else if (error != nullptr && failure.empty()) {
        failure = error->message;
    }
    g_clear_error(&error);
    g_free(buffer);
    g_object_unref(loader);
    if (png.empty()) SetReason(reason, std::string(loaderName) + ": " + (failure.empty() ? "no image" : failure));
    return png;
}

std::vector<BYTE> DecodeEnhancedMetafile(const std::vector<BYTE>& bytes, std::string* reason)
{
    const MetafileConverter& converter = OpenMetafileConverter();
    if (converter.convert == nullptr || converter.recordIsSafe == nullptr) {
        SetReason(reason, kMetafileConverterMissing);
        return {};
    }
    MetafileShape shape;
    std::string failure;
    if (!CheckEnhancedMetafile(bytes, converter.recordIsSafe, &shape, &failure)) {
        SetReason(reason, "enhanced metafile: " + failure);
        return {};
    }
    std::string svg = EnhancedMetafileAsSvg(converter.convert, bytes, shape.length);
    if (svg.empty()) {
        SetReason(reason, "enhanced metafile: its records cannot be read");
        return {};
    }
    if (!LinksStayInside(svg)) {
        SetReason(reason, "enhanced metafile: its drawing links to something outside it");
        return {};
    }
    SizeSvgToBounds(&svg, shape.boundsWidth, shape.boundsHeight);
    std::vector<BYTE> png = DecodeWithLoader("svg", reinterpret_cast<const BYTE*>(svg.data()), svg.size(), shape.width,
                                             shape.height, reason);
    if (png.empty() && reason != nullptr) *reason = "enhanced metafile drawn as " + *reason;
    return png;
}

}  // namespace

bool IsEnhancedMetafile(const std::vector<BYTE>& bytes)
{
    return bytes.size() >= kEmfSmallestHeader && Little32(bytes, 0) == kEmfHeaderRecord &&
           Little32(bytes, 40) == kEmfSignature;
}

std::vector<BYTE> DecodeToPngWithPixbuf(const std::vector<BYTE>& bytes, std::string* reason)
{
    if (IsEnhancedMetafile(bytes)) return DecodeEnhancedMetafile(bytes, reason);
    const char* loaderName = PixbufLoaderFor(bytes);
    if (loaderName == nullptr) {
        SetReason(reason, "bytes of no image format the picture loader reads, or a corrupt PNG or bitmap");
        return {};
    }
    if (std::strcmp(loaderName, "wmf") == 0 && !MetafileFontsPresent()) {
        SetReason(reason, "a Windows metafile cannot be drawn without the fonts of the package fonts-urw-base35 (" +
                              MetafileFontFolder() + "/" + kMetafileFont + " is missing)");
        return {};
    }
    return DecodeWithLoader(loaderName, bytes.data(), bytes.size(), 0, 0, reason);
}

std::string SetMetafileFontFolderForTesting(std::string folder)
{
    return std::exchange(MetafileFontFolder(), std::move(folder));
}

bool CutShortBitmapOrIcon(const std::vector<BYTE>& bytes)
{
    auto little = [&](std::size_t at, std::size_t size) { return Little(bytes, at, size); };
    constexpr std::size_t kBitmapHeader = 14;
    constexpr std::size_t kIconHeader = 6;
    constexpr std::size_t kIconEntry = 16;
    if (bytes.size() >= kBitmapHeader && bytes[0] == 'B' && bytes[1] == 'M') {
        const std::uint64_t fileSize = little(2, 4);  // 0 in some writers: unknown
        return fileSize > bytes.size();
    }
    if (bytes.size() >= kIconHeader && little(0, 2) == 0 && (little(2, 2) == 1 || little(2, 2) == 2)) {
        const std::uint64_t count = little(4, 2);
        if (bytes.size() < kIconHeader + count * kIconEntry) return true;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::size_t entry = kIconHeader + static_cast<std::size_t>(i) * kIconEntry;
            if (little(entry + 12, 4) + little(entry + 8, 4) > bytes.size()) return true;
        }
    }
    return false;
}

}  // namespace wren::controls
