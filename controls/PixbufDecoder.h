#pragma once
// The picture formats the platform's picture loader does not read, decoded by gdk-pixbuf for
// LoadPictureFromBytes. Any thread.

#include "platform/com/WinTypes.h"

#include <string>
#include <vector>

namespace wren::controls {

// The image of bytes that start as a BMP, an icon or cursor, a GIF (its first frame), a JPEG, a
// Windows metafile or an enhanced metafile, as PNG bytes. Only the gdk-pixbuf loader of that format
// sees the bytes (never its guess); an enhanced metafile is turned into SVG by libemf2svg, once its
// records are found whole and its size is known, and drawn by gdk-pixbuf's SVG loader at its
// frame's size (96 dots an inch). Empty for bytes of another format, corrupt bytes, an image of
// more than kMaxPicturePixels (refused from its header, before its pixels are decoded), or when the format's loader is
// missing; then `reason`, when given, says why. A metafile is not decoded when the fonts libwmf draws its
// texts with are missing (it would give no picture and print to stderr): the reason names them.
std::vector<BYTE> DecodeToPngWithPixbuf(const std::vector<BYTE>& bytes, std::string* reason = nullptr);

// Whether the bytes start as an enhanced metafile (its header record with the " EMF" signature).
bool IsEnhancedMetafile(const std::vector<BYTE>& bytes);

// Points the check for libwmf's fonts (Debian's fonts-urw-base35) at another folder; returns the
// folder it looked in before.
std::string SetMetafileFontFolderForTesting(std::string folder);

// Whether a bitmap or icon is shorter than its header says (the decoders would show the rows
// that are there): the file size of a bitmap, the images of an icon's directory.
bool CutShortBitmapOrIcon(const std::vector<BYTE>& bytes);

}  // namespace wren::controls
