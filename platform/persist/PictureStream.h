#pragma once
// The persisted form of the standard OLE picture (CLSID_StdPicture), as a control's property stream
// holds it after the picture's class identifier (every integer little-endian):
//
//   u32  0x0000746C ("lt")
//   u32  N: the length of the image
//   the image file's N bytes (PNG, BMP, ...); N = 0 is no picture
//
// Any thread.

#include "platform/automation/Variant.h"

#include <span>
#include <string>
#include <vector>

DECLARE_CLSID(StdPicture, "0BE35204-8F91-11CE-9DE3-00AA004BB851");

inline constexpr DWORD kPictureStreamMagic = 0x0000746C;

std::vector<BYTE> EncodeStdPicture(std::span<const BYTE> image);

// The image from the start of bytes; bytes after it (a record's padding) are not looked at. A short
// stream, another magic or a length that runs past the end is E_FAIL with *error (may be null)
// telling why; *image is replaced only on success.
[[nodiscard]] HRESULT DecodeStdPicture(std::span<const BYTE> bytes, std::vector<BYTE>* image,
                                       std::wstring* error = nullptr);
