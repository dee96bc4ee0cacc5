#pragma once
// The persisted form of the standard OLE font (CLSID_StdFont), as a control's property stream
// holds it after the font's class identifier (every integer little-endian):
//
//   u8   version, 1
//   u16  character set
//   u8   style flags (kFontItalic, kFontUnderline, kFontStrikethrough)
//   u16  weight (400 normal, 700 bold)
//   u32  size in 1/10,000 point (82,500 is 8.25 pt)
//   u8   length of the name in bytes
//   the name in the ANSI code page (UTF-8 on this platform), no terminator
//
// Any thread.

#include "platform/automation/Variant.h"

#include <span>
#include <string>
#include <vector>

DECLARE_CLSID(StdFont, "0BE35203-8F91-11CE-9DE3-00AA004BB851");

inline constexpr BYTE kFontStreamVersion = 1;
inline constexpr BYTE kFontItalic = 0x02;
inline constexpr BYTE kFontUnderline = 0x04;
inline constexpr BYTE kFontStrikethrough = 0x08;

struct FontDescription {
    std::wstring name;
    ULONG size = 0;  // 1/10,000 point
    USHORT weight = 0;
    SHORT charset = 0;
    BYTE style = 0;

    bool operator==(const FontDescription&) const = default;
};

// E_INVALIDARG, with *bytes untouched, for a name longer than 255 bytes in the ANSI code page.
[[nodiscard]] HRESULT EncodeStdFont(const FontDescription& font, std::vector<BYTE>* bytes);

// Reads the font from the start of bytes; bytes after its name (a record's padding) are not looked
// at. A short stream, another version or a name that runs past the end is E_FAIL with *error (may be
// null) telling why; *font is replaced only on success. Name bytes that are not valid UTF-8 become
// U+FFFD.
[[nodiscard]] HRESULT DecodeStdFont(std::span<const BYTE> bytes, FontDescription* font, std::wstring* error = nullptr);
