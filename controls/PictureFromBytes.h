#pragma once
// LoadPictureFromBytes: a picture object from image file bytes held in memory, as the gauge and
// trend controls make one from the bytes their chart renders. Any thread.

#include "platform/automation/SafeArray.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Picture.h"

#include <string>

// The picture of the bytes of a one-dimensional byte array (any lower bound; all its elements,
// from the first). PNG and BMP go to the platform's picture loader, which keeps the bytes as the
// picture's original format; icons and cursors, GIF (its first frame), JPEG, Windows and enhanced
// metafiles and the bitmaps the platform does not read (compressed ones) are decoded by gdk-pixbuf
// (an enhanced metafile through libemf2svg) and kept as PNG. No picture (null) for a null, empty
// or multi-dimensional array, an array of anything but bytes, bytes of another format, corrupt
// bytes (a bitmap or icon shorter than its header says, a metafile whose records do not hold
// together among them), an image of more than kMaxPicturePixels, a Windows metafile when the fonts it
// is drawn with are missing or an enhanced one when libemf2svg is; then `reason`, when given, says
// why. Never throws.
CComPtr<IPicture> LoadPictureFromBytes(SAFEARRAY* bytes, std::string* reason = nullptr);
