#include "controls/PixbufDecoder.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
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

// Larger images are refused before their pixels are allocated.
constexpr gint64 kMaxPixels = 64 * 1024 * 1024;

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

void RefuseHugeImage(GdkPixbufLoader* loader, gint width, gint height, gpointer tooLarge)
{
    if (static_cast<gint64>(width) * height > kMaxPixels) {
        *static_cast<bool*>(tooLarge) = true;
        gdk_pixbuf_loader_set_size(loader, 1, 1);
    }
}

}  // namespace

std::vector<BYTE> DecodeToPngWithPixbuf(const std::vector<BYTE>& bytes, std::string* reason)
{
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
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(loaderName, &error);
    if (loader == nullptr) {
        SetReason(reason, std::string("no gdk-pixbuf loader for ") + loaderName + ": " +
                              (error != nullptr ? error->message : "unknown error"));
        g_clear_error(&error);
        return {};
    }
    bool tooLarge = false;
    g_signal_connect(loader, "size-prepared", G_CALLBACK(RefuseHugeImage), &tooLarge);
    std::string failure;
    const gboolean written = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error);
    if (error != nullptr) failure = error->message;
    g_clear_error(&error);
    // Closed also after a failed write: the loader reports truncated data only here.
    const gboolean closed = gdk_pixbuf_loader_close(loader, &error);
    if (error != nullptr && failure.empty()) failure = error->message;
    g_clear_error(&error);
    std::vector<BYTE> png;
    GdkPixbuf* pixbuf = written && closed && !tooLarge ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    gchar* buffer = nullptr;
    gsize size = 0;
    if (pixbuf != nullptr && gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", &error, nullptr)) {
        png.assign(reinterpret_cast<const BYTE*>(buffer), reinterpret_cast<const BYTE*>(buffer) + size);
    } else if (tooLarge) {
        failure = "the image has more than 64 megapixels";
    } else if (error != nullptr && failure.empty()) {
        failure = error->message;
    }
    g_clear_error(&error);
    g_free(buffer);
    g_object_unref(loader);
    if (png.empty()) SetReason(reason, std::string(loaderName) + ": " + (failure.empty() ? "no image" : failure));
    return png;
}

std::string SetMetafileFontFolderForTesting(std::string folder)
{
    return std::exchange(MetafileFontFolder(), std::move(folder));
}

bool CutShortBitmapOrIcon(const std::vector<BYTE>& bytes)
{
    auto little = [&](std::size_t at, std::size_t size) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint64_t>(bytes[at + i]) << (8 * i);
        return value;
    };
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
