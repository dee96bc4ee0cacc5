#pragma once
// The images of resource sources: PNG and BMP files turned into the DIBs of RT_BITMAP resources,
// PNG and ICO files into the images of icons.

#include "platform/gdi/WinGdi.h"
#include "tools/rc/ResourceSources.h"

#include <string>
#include <vector>

namespace wren::rc {

// "#RRGGBB".
bool ParseColour(const std::string& text, COLORREF* colour);
// A DIB (BITMAPINFOHEADER and bits, 24 bits per pixel, or 32 with the alpha channel kept) of a PNG
// file, or the DIB inside a BMP file; with flatten, a PNG's transparency is drawn over background.
bool DibOfImage(const std::vector<BYTE>& file, bool flatten, COLORREF background, std::vector<BYTE>* dib,
                std::string* error);
// The images of an icon: a PNG file is one image; an ICO file gives each of its images.
bool IconImagesOfFile(const std::vector<BYTE>& file, std::vector<IconImage>* images, std::string* error);

}  // namespace wren::rc
