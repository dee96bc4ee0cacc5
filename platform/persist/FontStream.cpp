#include "platform/persist/FontStream.h"

#include "platform/automation/WideFormat.h"
#include "platform/persist/LittleEndian.h"
#include "platform/text/Utf8.h"

namespace {

constexpr std::size_t kFixedBytes = 11;  // version to name length
constexpr std::size_t kMaxNameBytes = 0xFF;

void Append(std::vector<BYTE>& out, std::uint32_t value, int bytes)
{
    wren::persist::AppendLittleEndian(out, value, bytes);
}

std::uint32_t Read(const BYTE* at, int bytes)
{
    return static_cast<std::uint32_t>(wren::persist::LittleEndian(at, bytes));
}

}  // namespace

HRESULT EncodeStdFont(const FontDescription& font, std::vector<BYTE>* bytes)
{
    if (bytes == nullptr) return E_POINTER;
    const std::string name = wren::utf8::FromWide(font.name);
    if (name.size() > kMaxNameBytes) return E_INVALIDARG;
    std::vector<BYTE> out;
    Append(out, kFontStreamVersion, 1);
    Append(out, static_cast<USHORT>(font.charset), 2);
    Append(out, font.style, 1);
    Append(out, font.weight, 2);
    Append(out, font.size, 4);
    Append(out, static_cast<std::uint32_t>(name.size()), 1);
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
    if (kFixedBytes + nameBytes > bytes.size()) {
        return fail(FormatWide(L"the font's name of %zu bytes runs past the end of the stream", nameBytes));
    }
    FontDescription read;
    read.charset = static_cast<SHORT>(Read(at + 1, 2));
    read.style = at[3];
    read.weight = static_cast<USHORT>(Read(at + 4, 2));
    read.size = Read(at + 6, 4);
    read.name = wren::utf8::ToWide(std::string_view(reinterpret_cast<const char*>(at + kFixedBytes), nameBytes));
    *font = std::move(read);
    return S_OK;
}
