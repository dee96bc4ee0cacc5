#pragma once
// Little-endian integers and UTF-16LE text in byte buffers, for the stream forms of this folder.

#include "platform/com/WinTypes.h"
#include "platform/text/Utf16.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wren::persist {

// A class identifier's stream form: Data1, Data2 and Data3 little-endian, then Data4's bytes.
inline constexpr ULONG kClassIdBytes = 16;
// Record bodies are read in pieces, so that a count larger than what the stream holds costs no
// more memory than the stream's own bytes.
inline constexpr ULONG kReadChunk = 64 * 1024;

inline void AppendLittleEndian(std::vector<BYTE>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

inline std::uint64_t LittleEndian(const BYTE* in, int bytes)
{
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | in[i];
    return value;
}

// The at most 32-bit fields most stream forms hold.
inline std::uint32_t LittleEndian32(const BYTE* in, int bytes)
{
    return static_cast<std::uint32_t>(LittleEndian(in, bytes));
}

// The text as UTF-16LE code units (utf16::FromWide), no terminator.
inline void AppendUtf16(std::vector<BYTE>& out, std::wstring_view text)
{
    for (const char16_t unit : utf16::FromWide(text)) AppendLittleEndian(out, unit, 2);
}

// units UTF-16LE code units as wide text (utf16::ToWide).
inline std::wstring DecodeUtf16(const BYTE* in, std::size_t units)
{
    std::u16string text(units, u'\0');
    for (std::size_t i = 0; i < units; ++i) text[i] = static_cast<char16_t>(LittleEndian(in + 2 * i, 2));
    return utf16::ToWide(text);
}

}  // namespace wren::persist
