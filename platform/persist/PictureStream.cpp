/*
 * Wraps an image file's bytes in an 8-byte header of magic and length, and unwraps them again. The
 * image itself is opaque here: its format is neither checked nor changed. DecodeStdPicture
 * validates the header before it touches the output vector.
 */
#include "platform/persist/PictureStream.h"

#include "platform/automation/WideFormat.h"
#include "platform/persist/LittleEndian.h"

namespace {

using wren::persist::AppendLittleEndian;
using wren::persist::LittleEndian32;

constexpr std::size_t kPictureHeaderBytes = 8;

}  // namespace

std::vector<BYTE> EncodeStdPicture(std::span<const BYTE> image)
{
    std::vector<BYTE> out;
    out.reserve(kPictureHeaderBytes + image.size());
    // The magic comes first, stored as 6C 74 00 00.
    AppendLittleEndian(out, kPictureStreamMagic, 4);
    AppendLittleEndian(out, static_cast<std::uint32_t>(image.size()), 4);
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

HRESULT DecodeStdPicture(std::span<const BYTE> bytes, std::vector<BYTE>* image, std::wstring* error)
{
    if (image == nullptr) return E_POINTER;
    auto fail = [&](std::wstring why) {
        if (error != nullptr) *error = std::move(why);
        return E_FAIL;
    };
    if (bytes.size() < kPictureHeaderBytes) {
        return fail(FormatWide(L"a picture needs %zu bytes, the stream has %zu", kPictureHeaderBytes, bytes.size()));
    }
    const std::uint32_t magic = LittleEndian32(bytes.data(), 4);
    if (magic != kPictureStreamMagic) {
        return fail(FormatWide(L"picture stream magic 0x%08X is not 0x%08X", magic, kPictureStreamMagic));
    }
    const std::size_t length = LittleEndian32(bytes.data() + 4, 4);
    // Subtracting is sound because the size was checked to be at least 8, and it avoids a sum that
    // could wrap. A 20-byte stream allows a length of up to 12.
    if (length > bytes.size() - kPictureHeaderBytes) {
        return fail(
            FormatWide(L"the picture's %zu bytes run past the end of the stream (%zu bytes)", length, bytes.size()));
    }
    // Copies length bytes, not the rest of the stream; a length of 0 leaves the vector empty and
    // still succeeds.
    image->assign(bytes.begin() + kPictureHeaderBytes,
                  bytes.begin() + static_cast<std::ptrdiff_t>(kPictureHeaderBytes + length));
    return S_OK;
}
