/*
 * Converts a FontDescription to and from a flat record: 11 fixed bytes, then the UTF-8 name.
 * EncodeStdFont appends the fields in order and DecodeStdFont picks them up at fixed offsets, so a
 * change to one must be matched in the other. Both fill a local first and hand it over at the end.
 */
#include "platform/persist/FontStream.h"

#include "platform/automation/WideFormat.h"
#include "platform/persist/LittleEndian.h"
#include "platform/text/Utf8.h"

namespace {

using wren::persist::AppendLittleEndian;
using wren::persist::LittleEndian32;

// 1 + 2 + 1 + 2 + 4 + 1 = 11, so the name's length sits at offset 10 and the name starts at offset
// 11.
constexpr std::size_t kFixedBytes = 11;  // version to name length
constexpr std::size_t kMaxNameBytes = 0xFF;

}  // namespace

HRESULT EncodeStdFont(const FontDescription& font, std::vector<BYTE>* bytes)
{
    if (bytes == nullptr) return E_POINTER;
    const std::string name = wren::utf8::FromWide(font.name);
    // The limit counts UTF-8 bytes, not characters: 100 characters of three bytes each make 300
    // and are refused.
    if (name.size() > kMaxNameBytes) return E_INVALIDARG;
    std::vector<BYTE> out;
    AppendLittleEndian(out, kFontStreamVersion, 1);
    AppendLittleEndian(out, static_cast<USHORT>(font.charset), 2);
    AppendLittleEndian(out, font.style, 1);
    AppendLittleEndian(out, font.weight, 2);
    AppendLittleEndian(out, font.size, 4);
    AppendLittleEndian(out, static_cast<std::uint32_t>(name.size()), 1);
    out.insert(out.end(), name.begin(), name.end());
    *bytes = std::move(out);
    return S_OK;
}

HRESULT DecodeStdFont(std::span<const BYTE> bytes, FontDescription* font, std::wstring* error)
{
    if (font == nullptr) return E_POINTER;
    auto fail = [&](std::wstring why) {
        if (error != nullptr) *error = std::move(why);
        return E_FAIL;
    };
    if (bytes.size() < kFixedBytes)
        return fail(FormatWide(L"a font needs %zu bytes, the stream has %zu", kFixedBytes, bytes.size()));
    const BYTE* at = bytes.data();
    if (at[0] != kFontStreamVersion) return fail(FormatWide(L"font stream version %u is not 1", at[0]));
    const std::size_t nameBytes = at[10];
    // A name length of 5 needs 16 bytes in all; a longer stream passes.
    if (kFixedBytes + nameBytes > bytes.size()) {
        return fail(FormatWide(L"the font's name of %zu bytes runs past the end of the stream", nameBytes));
    }
    FontDescription read;
    // The cast to SHORT brings the sign back: FF FF reads as -1.
    read.charset = static_cast<SHORT>(LittleEndian32(at + 1, 2));
    read.style = at[3];
    read.weight = static_cast<USHORT>(LittleEndian32(at + 4, 2));
    read.size = LittleEndian32(at + 6, 4);
    read.name = wren::utf8::ToWide(std::string_view(reinterpret_cast<const char*>(at + kFixedBytes), nameBytes));
    *font = std::move(read);
    return S_OK;
}
