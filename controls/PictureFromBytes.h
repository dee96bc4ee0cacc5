#pragma once
// LoadPictureFromBytes: a picture object from image file bytes held in memory, as the gauge and
// trend controls make one from the bytes their chart renders. Any thread.

#include "platform/automation/SafeArray.h"
#include "platform/com/ComPtr.h"
#include "platform/gdi/Picture.h"

// The picture of the bytes of a one-dimensional byte array (any lower bound; all its elements,
// from the first). No picture (null) for a null, empty or multi-dimensional array, an array of
// anything but bytes, or bytes the platform's picture loader does not read (PNG, BMP). Never fails.
CComPtr<IPicture> LoadPictureFromBytes(SAFEARRAY* bytes);
