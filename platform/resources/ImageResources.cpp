// Bitmaps and icons from resources and files: LoadBitmap, LoadIcon, LoadImage, icon objects and
// their drawing.

#include "platform/resources/ResourceModule.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/SystemLook.h"
#include "platform/resources/ResourceText.h"
#include "platform/text/Utf8.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace wren::rt {
namespace {

using gdi::Surface;

// Turns bitmap and icon data from module resources, files and existing bitmaps into GDI bitmap and
// icon handles, and draws icons. Icon data passes through DecodeIconImage, which takes PNG or DIB
// bytes, then Stretched, and ends as an IconObject registered by AddIcon. Bitmap data goes through
// Surface::Decode and BitmapFromImage instead. The icon functions share one process-wide table
// behind a mutex that is not recursive, so AddIcon and FindIcon must be called without holding it.
constexpr std::size_t kBitmapFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr BYTE kPngSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr int kLargestIcon = 1024;

// What an HICON or HCURSOR stands for. CopyIcon copies this struct but not the pixels, so several
// objects may point at one Surface; the pixels must not be changed once the object is registered.
struct IconObject {
    std::shared_ptr<Surface> image;  // premultiplied ARGB
    bool isIcon = true;
    POINT hotspot{0, 0};
    // Set for icons that LoadResourceIcon caches under LR_SHARED; DestroyIcon then leaves them in
    // the table.
    bool shared = false;
};

// The mutex guards the other members. The icons are held by shared_ptr, so an object that FindIcon
// has handed out outlives a DestroyIcon on another thread.
struct IconTable {
    std::mutex mutex;
    std::map<std::uintptr_t, std::shared_ptr<IconObject>> icons;
    std::uintptr_t next = 0x300000;
    // LR_SHARED icons by module, name and size.
    std::map<std::tuple<HINSTANCE, std::wstring, int, int>, HICON> shared;
};

IconTable& Icons()
{
    static auto* table = new IconTable;
    return *table;
}

HICON AddIcon(std::shared_ptr<IconObject> icon)
{
    IconTable& table = Icons();
    std::lock_guard<std::mutex> lock(table.mutex);
    const std::uintptr_t handle = table.next;
    // Handles count up and are not handed out again after DestroyIcon, so a stale handle is not
    // found rather than naming a newer icon. The first is 0x300000, the second 0x300004.
    table.next += 4;
    table.icons.emplace(handle, std::move(icon));
    return reinterpret_cast<HICON>(handle);
}

std::shared_ptr<IconObject> FindIcon(HICON icon)
{
    IconTable& table = Icons();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.icons.find(reinterpret_cast<std::uintptr_t>(icon));
    return found == table.icons.end() ? nullptr : found->second;
}

bool IsPng(const BYTE* bytes, std::size_t size)
{
    return size >= sizeof kPngSignature && std::memcmp(bytes, kPngSignature, sizeof kPngSignature) == 0;
}

std::uint32_t Premultiplied(BYTE r, BYTE g, BYTE b, BYTE a)
{
    // Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives (25600 +
    // 127) / 255 = 100. Alpha 255 leaves a channel unchanged and alpha 0 makes it 0.
    auto mul = [a](BYTE c) { return static_cast<std::uint32_t>((c * a + 127) / 255); };
    return (static_cast<std::uint32_t>(a) << 24) | (mul(r) << 16) | (mul(g) << 8) | mul(b);
}

// An image with an alpha channel: the surface itself or an opaque copy of it.
std::shared_ptr<Surface> WithAlpha(const std::shared_ptr<Surface>& image)
{
    if (image->HasAlpha()) {
        return image;
    }
    auto copy = Surface::Create(image->Width(), image->Height(), RGB(0, 0, 0), true);
    image->Flush();
    copy->Flush();
    for (int y = 0; y < image->Height(); ++y) {
        const std::uint32_t* in = image->Row(y);
        std::uint32_t* out = copy->Row(y);
        for (int x = 0; x < image->Width(); ++x) {
            out[x] = in[x] | 0xFF000000u;
        }
    }
    copy->MarkDirty();
    return copy;
}

// The image stretched to cx, cy (the same image when the size already fits or is 0).
std::shared_ptr<Surface> Stretched(const std::shared_ptr<Surface>& image, int cx, int cy)
{
    if (cx <= 0 || cy <= 0 || (cx == image->Width() && cy == image->Height())) {
        return image;
    }
    auto out = Surface::Create(cx, cy, RGB(0, 0, 0), image->HasAlpha());
    image->Flush();
    cairo_t* cr = cairo_create(out->Cairo());
    cairo_scale(cr, static_cast<double>(cx) / image->Width(), static_cast<double>(cy) / image->Height());
    cairo_set_source_surface(cr, image->Cairo(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    // Padding repeats the border pixels, so the bilinear filter does not blend the edges with
    // transparent black from outside the image.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    // SOURCE replaces the destination, alpha included, instead of blending over the initial fill.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    out->MarkDirty();
    return out;
}

// The bytes of a DIB (BITMAPINFOHEADER, colours, bits) as a BMP file.
std::vector<BYTE> BmpFileOfDib(const BYTE* dib, std::size_t size, LONG heightOverride = 0)
{
    std::vector<BYTE> file;
    if (size < kInfoHeader) {
        return file;
    }
    const DWORD headerSize = ReadResourceDword(dib, 0);
    const WORD bits = ReadResourceWord(dib, 14);
    const DWORD compression = ReadResourceDword(dib, 16);
    DWORD colours = ReadResourceDword(dib, 32);
    // Up to 8 bits the image has a palette, and a count of 0 or one beyond the possible maximum
    // means the full palette: 8 bits with 0 gives 256 entries, or 1024 bytes. Deeper images are
    // counted as having none, whatever the header says.
    if (bits <= 8 && (colours == 0 || colours > (1u << bits))) {
        colours = 1u << bits;
    } else if (bits > 8) {
        colours = 0;
    }
    std::size_t colourBytes = static_cast<std::size_t>(colours) * 4;
    // With the 40-byte header the three colour masks of BI_BITFIELDS follow it as separate DWORDs,
    // 12 bytes before the pixels; larger headers hold the masks themselves.
    if (compression == BI_BITFIELDS && headerSize == kInfoHeader) {
        colourBytes += 12;
    }
    const auto total = static_cast<DWORD>(kBitmapFileHeader + size);
    // Where the pixels begin, counted from the start of the file: an 8-bit image with a full
    // palette gives 14 + 40 + 1024 = 1078.
    const auto offset = static_cast<DWORD>(kBitmapFileHeader + headerSize + colourBytes);
    file = {'B', 'M'};
    for (DWORD value : {total, DWORD{0}, offset}) {
        for (int i = 0; i < 4; ++i) {
            file.push_back(static_cast<BYTE>(value >> (8 * i)));
        }
    }
    file.insert(file.end(), dib, dib + size);
    // Replaces the height in the copied header only; the caller's DIB stays as it was.
    // DecodeIconDib uses this so that the AND mask is not decoded as further rows of colour.
    if (heightOverride != 0) {
        for (int i = 0; i < 4; ++i) {
            file[kBitmapFileHeader + 8 + static_cast<std::size_t>(i)] =
                static_cast<BYTE>(static_cast<DWORD>(heightOverride) >> (8 * i));
        }
    }
    return file;
}

// An icon image stored as a DIB: the colour bits (height doubled: colour, then the 1-bit AND mask).
std::shared_ptr<Surface> DecodeIconDib(const BYTE* dib, std::size_t size)
{
    if (size < kInfoHeader) {
        return nullptr;
    }
    const auto width = static_cast<LONG>(ReadResourceDword(dib, 4));
    const auto doubled = static_cast<LONG>(ReadResourceDword(dib, 8));
    const WORD bits = ReadResourceWord(dib, 14);
    // A 32 by 32 icon stores 64 here. A negative height, which marks a top-down DIB, is rejected
    // below.
    const LONG height = doubled / 2;
    if (width <= 0 || height <= 0 || width > kLargestIcon || height > kLargestIcon) {
        return nullptr;
    }
    const auto colour = Surface::Decode(BmpFileOfDib(dib, size, height));
    if (!colour) {
        return nullptr;
    }
    const DWORD headerSize = ReadResourceDword(dib, 0);
    DWORD colours = bits <= 8 ? std::max<DWORD>(ReadResourceDword(dib, 32), 0) : 0;
    if (bits <= 8 && (colours == 0 || colours > (1u << bits))) {
        colours = 1u << bits;
    }
    // Rows of a DIB are padded to 4 bytes: 33 pixels of 24 bits are 99 bytes and take (792 + 31) /
    // 32 * 4 = 100. The mask rows are padded likewise, so 33 pixels of 1 bit take 8.
    const std::size_t colourStride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t bitsAt = headerSize + static_cast<std::size_t>(colours) * 4;
    const std::size_t maskAt = bitsAt + colourStride * static_cast<std::size_t>(height);
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const bool hasMask = maskAt + maskStride * static_cast<std::size_t>(height) <= size;
    // A 32-bit image carries its alpha; one whose alpha is all 0 uses the mask instead.
    bool alphaUsed = false;
    if (bits == 32) {
        for (LONG y = 0; y < height && !alphaUsed; ++y) {
            for (LONG x = 0; x < width && !alphaUsed; ++x) {
                alphaUsed =
                    dib[bitsAt + colourStride * static_cast<std::size_t>(y) + 4 * static_cast<std::size_t>(x) + 3] != 0;
            }
        }
    }
    auto image = Surface::Create(width, height, RGB(0, 0, 0), true);
    image->Flush();
    colour->Flush();
    for (LONG y = 0; y < height; ++y) {
        // The stored rows run bottom up while the decoded surface is read from the top, so in an
        // icon 32 high, y = 0 takes its alpha from stored row 31.
        const std::size_t row = static_cast<std::size_t>(height - 1 - y);
        std::uint32_t* out = image->Row(y);
        for (LONG x = 0; x < width; ++x) {
            const COLORREF c = colour->Pixel(x, y);
            BYTE alpha = 255;
            if (alphaUsed) {
                alpha = dib[bitsAt + colourStride * row + 4 * static_cast<std::size_t>(x) + 3];
            } else if (hasMask) {
                const BYTE maskByte = dib[maskAt + maskStride * row + static_cast<std::size_t>(x) / 8];
                // The leftmost pixel is the highest bit, and a set bit means transparent: x = 10
                // reads bit 5 of byte 1.
                alpha = (maskByte >> (7 - x % 8)) & 1 ? 0 : 255;
            }
            out[x] = Premultiplied(GetRValue(c), GetGValue(c), GetBValue(c), alpha);
        }
    }
    image->MarkDirty();
    return image;
}

std::shared_ptr<Surface> DecodeIconImage(const BYTE* bytes, std::size_t size)
{
    if (IsPng(bytes, size)) {
        const auto image = Surface::Decode(std::vector<BYTE>(bytes, bytes + size), kMaxPicturePixels);
        return image ? WithAlpha(image) : nullptr;
    }
    return DecodeIconDib(bytes, size);
}

// A result of 0 tells Stretched to keep the image's own size; only LR_DEFAULTSIZE turns an unset
// size into the system metric.
int DefaultIconSize(int requested, UINT flags, int metric)
{
    if (requested > 0) {
        return requested;
    }
    return (flags & LR_DEFAULTSIZE) ? GetSystemMetrics(metric) : 0;
}

// One image of an icon directory: its size and where its bytes are.
struct IconChoice {
    int width;
    int height;
    int bits;
    std::size_t index;
};

// The image closest to the wanted size (0: the system icon size), the deepest on a tie.
std::size_t ClosestIcon(const std::vector<IconChoice>& choices, int cx, int cy)
{
    // The list must not be empty, as index 0 is returned when nothing beats it.
    if (cx <= 0) cx = GetSystemMetrics(SM_CXICON);
    if (cy <= 0) cy = GetSystemMetrics(SM_CYICON);
    std::size_t best = 0;
    for (std::size_t i = 1; i < choices.size(); ++i) {
        // Distance is the sum of both differences. For 32 by 32, images of 16 by 16 and 48 by 48
        // are both 32 away, so the deeper wins; at equal depth the earlier entry stays.
        const auto distance = [&](const IconChoice& c) { return std::abs(c.width - cx) + std::abs(c.height - cy); };
        const int d = distance(choices[i]);
        const int bestD = distance(choices[best]);
        if (d < bestD || (d == bestD && choices[i].bits > choices[best].bits)) {
            best = i;
        }
    }
    return best;
}

// Icon directories: 6 bytes of header, then entries of `entrySize` bytes (14 in a resource, 16 in
// a file), each beginning with width, height (0 for 256), colour count, reserved, planes, bits.
std::vector<IconChoice> DirectoryChoices(const BYTE* bytes, std::size_t size, std::size_t entrySize)
{
    std::vector<IconChoice> choices;
    if (size < 6 || ReadResourceWord(bytes, 0) != 0 || ReadResourceWord(bytes, 2) != 1) {
        return choices;
    }
    const WORD count = ReadResourceWord(bytes, 4);
    // Entries that do not fit wholly within size are dropped even if the count promises them: 38
    // bytes of a file hold two entries of 16. Callers rely on this to read the rest of an entry
    // without another check.
    for (WORD i = 0; i < count && 6 + (static_cast<std::size_t>(i) + 1) * entrySize <= size; ++i) {
        const std::size_t at = 6 + static_cast<std::size_t>(i) * entrySize;
        choices.push_back(IconChoice{bytes[at] == 0 ? 256 : bytes[at], bytes[at + 1] == 0 ? 256 : bytes[at + 1],
                                     ReadResourceWord(bytes, at + 6), i});
    }
    return choices;
}

// The bytes of a picture file; none for what is no regular file or is larger than a picture may be.
std::vector<BYTE> ReadFile(LPCWSTR path)
{
    std::wstring name(path);
    std::replace(name.begin(), name.end(), L'\\', L'/');
    const std::filesystem::path file(utf8::FromWide(name));
    std::error_code error;
    // With the error_code overload a failed file_size returns the largest possible value, which is
    // over the limit, so failure also ends in the empty result.
    if (!std::filesystem::is_regular_file(file, error) ||
        std::filesystem::file_size(file, error) > kMaxPictureFileBytes) {
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// LR_LOADMAP3DCOLORS and LR_LOADTRANSPARENT on a bitmap's pixels.
void MapColours(Surface& image, UINT flags)
{
    if (!(flags & (LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT)) || image.Width() == 0) {
        return;
    }
    // Read before the loop, because the loop overwrites pixel 0, 0 itself when LR_LOADTRANSPARENT
    // is set.
    const COLORREF transparent = image.Pixel(0, 0);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            const COLORREF c = image.Pixel(x, y);
            if ((flags & LR_LOADTRANSPARENT) && c == transparent) {
                image.SetPixel(x, y, GetSysColor(COLOR_WINDOW));
            } else if (flags & LR_LOADMAP3DCOLORS) {
                if (c == RGB(128, 128, 128))
                    image.SetPixel(x, y, GetSysColor(COLOR_3DSHADOW));
                else if (c == RGB(192, 192, 192))
                    image.SetPixel(x, y, GetSysColor(COLOR_3DFACE));
                else if (c == RGB(223, 223, 223))
                    image.SetPixel(x, y, GetSysColor(COLOR_3DLIGHT));
            }
        }
    }
}

// Takes a decoded image, or null, to a bitmap handle. The colours are mapped in place, so the
// image must belong to this call alone.
HBITMAP BitmapFromImage(std::shared_ptr<Surface> image, int cx, int cy, UINT flags)
{
    if (!image) {
        return nullptr;
    }
    if (image->HasAlpha()) {
        image = image->Copy(RECT{0, 0, image->Width(), image->Height()});
    }
    image = Stretched(image, cx, cy);
    MapColours(*image, flags);
    return gdi::MakeBitmap(std::move(image));
}

// The resource holds a DIB without a file header, so BmpFileOfDib adds one for the decoder. When
// the resource is not found, the error and failure text set by Find stay in place.
HBITMAP LoadResourceBitmap(HINSTANCE instance, LPCWSTR name, int cx, int cy, UINT flags)
{
    HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
    if (resource == nullptr) {
        return nullptr;
    }
    const auto* dib = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
    const auto image = Surface::Decode(BmpFileOfDib(dib, SizeofResource(instance, resource)));
    if (!image) {
        SetResourceFailure(L"RT_BITMAP " + ResourceNameText(name) + L" is no bitmap");
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return BitmapFromImage(image, cx, cy, flags);
}

// Goes in two steps: the RT_GROUP_ICON directory names the id of the best RT_ICON, and that
// resource holds the image. Under LR_SHARED the finished handle is cached, so a repeated request
// returns the same one.
HICON LoadResourceIcon(HINSTANCE instance, LPCWSTR name, int cx, int cy, UINT flags)
{
    // The size is part of the key, so one icon asked for at 16 and at 32 gives two shared handles.
    // The name is used as text, which makes ordinal 5 and the string #5 the same key.
    const std::tuple<HINSTANCE, std::wstring, int, int> key{instance, ResourceNameText(name), cx, cy};
    if (flags & LR_SHARED) {
        IconTable& table = Icons();
        // Held for the look-up only: CreateIconFromResourceEx further down registers through
        // AddIcon, which locks the same mutex.
        std::lock_guard<std::mutex> lock(table.mutex);
        if (const auto found = table.shared.find(key); found != table.shared.end()) {
            return found->second;
        }
    }
    HRSRC group = FindResourceW(instance, name, RT_GROUP_ICON);
    if (group == nullptr) {
        return nullptr;
    }
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(instance, group)));
    const int id = LookupIconIdFromDirectoryEx(directory, TRUE, cx, cy, flags);
    HRSRC image = id > 0 ? FindResourceW(instance, MAKEINTRESOURCEW(id), RT_ICON) : nullptr;
    if (image == nullptr) {
        SetResourceFailure(L"RT_GROUP_ICON " + ResourceNameText(name) + L" names no RT_ICON image");
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(instance, image)));
    HICON icon = CreateIconFromResourceEx(bytes, SizeofResource(instance, image), TRUE, 0x00030000, cx, cy, flags);
    if (icon != nullptr && (flags & LR_SHARED)) {
        // FindIcon locks the table, so this must come before the lock below.
        if (auto object = FindIcon(icon)) {
            object->shared = true;
        }
        IconTable& table = Icons();
        std::lock_guard<std::mutex> lock(table.mutex);
        table.shared.emplace(key, icon);
    }
    return icon;
}

HICON LoadIconFile(LPCWSTR path, int cx, int cy, UINT flags)
{
    const std::vector<BYTE> bytes = ReadFile(path);
    if (IsPng(bytes.data(), bytes.size())) {
        return CreateIconFromResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), TRUE, 0x00030000, cx, cy,
                                        flags);
    }
    const std::vector<IconChoice> choices = DirectoryChoices(bytes.data(), bytes.size(), 16);
    if (choices.empty()) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // DirectoryChoices listed only whole entries, so the reads at 8 and 12, the image's length and
    // its offset in the file, stay inside the bytes.
    const std::size_t entry = 6 + 16 * choices[ClosestIcon(choices, cx, cy)].index;
    const DWORD length = ReadResourceDword(bytes.data(), entry + 8);
    const DWORD offset = ReadResourceDword(bytes.data(), entry + 12);
    // Comparing by subtraction avoids an overflow of offset + length, and the first test keeps the
    // subtraction from wrapping. With 1000 bytes and offset 900, length 100 passes and 101 fails.
    if (offset > bytes.size() || length > bytes.size() - offset) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return CreateIconFromResourceEx(bytes.data() + offset, length, TRUE, 0x00030000, cx, cy, flags);
}

}  // namespace
}  // namespace wren::rt

using namespace wren::rt;
using wren::gdi::Surface;

HBITMAP LoadBitmapW(HINSTANCE hInstance, LPCWSTR lpBitmapName)
{
    return LoadResourceBitmap(hInstance, lpBitmapName, 0, 0, 0);
}

// Loads at the system icon size as a shared icon, so repeated calls return one handle and
// DestroyIcon does not remove it.
HICON LoadIconW(HINSTANCE hInstance, LPCWSTR lpIconName)
{
    return LoadResourceIcon(hInstance, lpIconName, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED);
}

HANDLE LoadImageW(HINSTANCE hInst, LPCWSTR name, UINT type, int cx, int cy, UINT fuLoad)
{
    if (name == nullptr || (type != IMAGE_BITMAP && type != IMAGE_ICON)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (type == IMAGE_ICON) {
        // Sizes are settled before LoadResourceIcon builds its cache key, so LR_DEFAULTSIZE with 0
        // and the same size given outright find the same shared icon.
        cx = DefaultIconSize(cx, fuLoad, SM_CXICON);
        cy = DefaultIconSize(cy, fuLoad, SM_CYICON);
        if (fuLoad & LR_LOADFROMFILE) {
            return IS_INTRESOURCE(name) ? nullptr : LoadIconFile(name, cx, cy, fuLoad);
        }
        return LoadResourceIcon(hInst, name, cx, cy, fuLoad);
    }
    if (fuLoad & LR_LOADFROMFILE) {
        if (IS_INTRESOURCE(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        const std::vector<BYTE> bytes = ReadFile(name);
        const auto image = Surface::Decode(bytes, kMaxPicturePixels);
        if (!image) {
            SetLastError(bytes.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_DATA);
            return nullptr;
        }
        return BitmapFromImage(image, cx, cy, fuLoad);
    }
    return LoadResourceBitmap(hInst, name, cx, cy, fuLoad);
}

// Decodes the bytes into a surface of its own, so presbits is needed only during the call;
// LoadIconFile passes a local buffer. LR_SHARED has no effect here, as LoadResourceIcon does the
// sharing. The hotspot stays at 0, 0.
HICON CreateIconFromResourceEx(const BYTE* presbits, DWORD dwResSize, BOOL fIcon, DWORD, int cxDesired, int cyDesired,
                               UINT Flags)
{
    if (presbits == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto image = DecodeIconImage(presbits, dwResSize);
    if (!image) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto icon = std::make_shared<IconObject>();
    icon->image =
        Stretched(image, DefaultIconSize(cxDesired, Flags, SM_CXICON), DefaultIconSize(cyDesired, Flags, SM_CYICON));
    icon->isIcon = fIcon != FALSE;
    return AddIcon(std::move(icon));
}

int LookupIconIdFromDirectoryEx(const BYTE* presbits, BOOL, int cxDesired, int cyDesired, UINT)
{
    if (presbits == nullptr) {
        return 0;
    }
    // A resource directory's size is not passed: its count says how long it is.
    const std::size_t size = 6 + 14 * static_cast<std::size_t>(ReadResourceWord(presbits, 4));
    const std::vector<IconChoice> choices = DirectoryChoices(presbits, size, 14);
    if (choices.empty()) {
        return 0;
    }
    // The last WORD of a 14-byte entry is the id of the RT_ICON: for index 1 it is read at 6 + 14
    // + 12 = 32. Callers take 0 as failure.
    return ReadResourceWord(presbits, 6 + 14 * choices[ClosestIcon(choices, cxDesired, cyDesired)].index + 12);
}

// Builds the icon from a copy of the pixels, so both bitmaps remain the caller's. The colour
// bitmap is required; without a mask, an image with no alpha becomes fully opaque.
HICON CreateIconIndirect(PICONINFO piconinfo)
{
    if (piconinfo == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const auto colour = wren::gdi::SurfaceOfBitmap(piconinfo->hbmColor);
    if (!colour) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto image = Surface::Create(colour->Width(), colour->Height(), RGB(0, 0, 0), true);
    const auto mask = wren::gdi::SurfaceOfBitmap(piconinfo->hbmMask);
    image->Flush();
    colour->Flush();
    for (int y = 0; y < colour->Height(); ++y) {
        const std::uint32_t* in = colour->Row(y);
        std::uint32_t* out = image->Row(y);
        for (int x = 0; x < colour->Width(); ++x) {
            if (colour->HasAlpha()) {
                out[x] = in[x];
            } else {
                // White in the mask means transparent. Such pixels become 0 in every channel,
                // because premultiplied colour cannot exceed its alpha.
                const bool transparent = mask && mask->Pixel(x, y) == RGB(255, 255, 255);
                out[x] = transparent ? 0u : (in[x] | 0xFF000000u);
            }
        }
    }
    image->MarkDirty();
    auto icon = std::make_shared<IconObject>();
    icon->image = std::move(image);
    icon->isIcon = piconinfo->fIcon != FALSE;
    icon->hotspot = POINT{static_cast<LONG>(piconinfo->xHotspot), static_cast<LONG>(piconinfo->yHotspot)};
    return AddIcon(std::move(icon));
}

// Accepts bitmap pictures only. The hotspot is the middle, 16, 16 for a 32 by 32 bitmap, and no
// mask is given, so transparency can come only from the bitmap's own alpha.
HCURSOR CreateCursorFromPicture(IPicture* picture)
{
    SHORT type = PICTYPE_NONE;
    OLE_HANDLE handle = 0;
    if (picture == nullptr || FAILED(picture->get_Type(&type)) || type != PICTYPE_BITMAP ||
        FAILED(picture->get_Handle(&handle)) || handle == 0) {
        return nullptr;
    }
    const auto bitmap = reinterpret_cast<HBITMAP>(static_cast<UINT_PTR>(handle));
    BITMAP shape{};
    if (GetObjectW(bitmap, sizeof shape, &shape) == 0) return nullptr;
    ICONINFO info{FALSE, static_cast<DWORD>(shape.bmWidth / 2), static_cast<DWORD>(shape.bmHeight / 2), nullptr,
                  bitmap};
    return CreateIconIndirect(&info);
}

HICON CopyIcon(HICON hIcon)
{
    const auto icon = FindIcon(hIcon);
    if (!icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto copy = std::make_shared<IconObject>(*icon);
    // A copy of a shared icon is an ordinary one that DestroyIcon can remove.
    copy->shared = false;
    return AddIcon(std::move(copy));
}

BOOL DestroyIcon(HICON hIcon)
{
    IconTable& table = Icons();
    std::lock_guard<std::mutex> lock(table.mutex);
    const auto found = table.icons.find(reinterpret_cast<std::uintptr_t>(hIcon));
    if (found == table.icons.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A shared icon is kept but the call still succeeds, since later LR_SHARED loads return the
    // same handle from the cache.
    if (!found->second->shared) {
        table.icons.erase(found);
    }
    return TRUE;
}

// Makes two new bitmaps on each successful call, which the caller has to delete. Icons report the
// centre of the image as hotspot, cursors the stored one.
BOOL GetIconInfo(HICON hIcon, PICONINFO piconinfo)
{
    const auto icon = FindIcon(hIcon);
    if (!icon || piconinfo == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const Surface& image = *icon->image;
    auto colour = Surface::Create(image.Width(), image.Height(), RGB(0, 0, 0), true);
    auto mask = Surface::Create(image.Width(), image.Height(), RGB(0, 0, 0));
    image.Flush();
    colour->Flush();
    for (int y = 0; y < image.Height(); ++y) {
        std::copy_n(image.Row(y), image.Width(), colour->Row(y));
        for (int x = 0; x < image.Width(); ++x) {
            // Only alpha 0 counts as transparent in the mask; partly transparent pixels stay black
            // there, and their alpha is in the colour bitmap.
            if ((image.Row(y)[x] >> 24) == 0) {
                mask->SetPixel(x, y, RGB(255, 255, 255));
            }
        }
    }
    colour->MarkDirty();
    piconinfo->fIcon = icon->isIcon ? TRUE : FALSE;
    piconinfo->xHotspot = icon->isIcon ? static_cast<DWORD>(image.Width() / 2) : static_cast<DWORD>(icon->hotspot.x);
    piconinfo->yHotspot = icon->isIcon ? static_cast<DWORD>(image.Height() / 2) : static_cast<DWORD>(icon->hotspot.y);
    piconinfo->hbmColor = wren::gdi::MakeBitmap(std::move(colour));
    piconinfo->hbmMask = wren::gdi::MakeBitmap(std::move(mask));
    return TRUE;
}

BOOL DrawIcon(HDC hDC, int X, int Y, HICON hIcon) { return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL); }

BOOL DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth, UINT, HBRUSH, UINT diFlags)
{
    const auto icon = FindIcon(hIcon);
    const auto dc = wren::gdi::FindDc(hdc);
    if (!icon || !dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const Surface& image = *icon->image;
    if (cxWidth == 0) cxWidth = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : image.Width();
    if (cyWidth == 0) cyWidth = (diFlags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : image.Height();
    cairo_t* cr = dc->BeginCairo(true);
    if (cr == nullptr) {
        return TRUE;  // nothing of the DC is drawable
    }
    image.Flush();
    // Moving before scaling keeps xLeft and yTop unscaled: an image 16 wide drawn 32 wide at x =
    // 10 is scaled by 2 and covers 10 to 42.
    cairo_translate(cr, xLeft, yTop);
    cairo_scale(cr, static_cast<double>(cxWidth) / image.Width(), static_cast<double>(cyWidth) / image.Height());
    cairo_set_source_surface(cr, image.Cairo(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_rectangle(cr, 0, 0, image.Width(), image.Height());
    cairo_fill(cr);
    cairo_destroy(cr);
    return TRUE;
}

namespace wren {

// Returns the icon's own surface, not a copy; it stays alive after DestroyIcon but must not be
// drawn on.
std::shared_ptr<gdi::Surface> IconImage(HICON icon)
{
    const auto object = rt::FindIcon(icon);
    return object ? object->image : nullptr;
}

}  // namespace wren
