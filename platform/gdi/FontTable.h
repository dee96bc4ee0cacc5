#pragma once
// The one table that maps the faces and font files Windows code names ("MS Shell Dlg",
// "MS Sans Serif", "Tahoma", "arial.ttf", "arialbd.ttf", "timesbi.ttf", "SSERIFE.FON", the chart styles "bold"...) to
// DejaVu faces, and the faces loaded from their files with FreeType. DejaVu Sans Condensed at
// 8 points (11 pixels at 96 DPI) gives the 6x13 dialog base units of "MS Shell Dlg".
//
// The fonts are read from /usr/share/fonts/truetype/dejavu, or from $WREN_FONT_DIR when set.
// Any thread.

#include "platform/gdi/WinGdi.h"

#include <memory>
#include <string>

using cairo_font_face_t = struct _cairo_font_face;

namespace wren::gdi {

// A loaded font file. Metrics are in font units.
class FontFace {
public:
    virtual ~FontFace() = default;
    virtual cairo_font_face_t* Cairo() const = 0;
    virtual unsigned long GlyphIndex(wchar_t c) const = 0;
    virtual int UnitsPerEm() const = 0;
    virtual int Ascent() const = 0;        // Windows ascent (OS/2 usWinAscent)
    virtual int Descent() const = 0;       // Windows descent (OS/2 usWinDescent)
    virtual int AverageWidth() const = 0;  // OS/2 xAvgCharWidth
    virtual const std::string& File() const = 0;
    virtual const std::wstring& Family() const = 0;
};

// The DejaVu file for a face name or font file name with the given weight and slant; names the
// table does not know get DejaVu Sans (Condensed for the dialog faces). Never empty.
std::string ResolveFontFile(const std::wstring& faceOrFile, LONG weight = FW_NORMAL, bool italic = false);
// The loaded face of a resolved file (cached for the process); null when the file cannot be read.
std::shared_ptr<FontFace> LoadFontFace(const std::string& file);

}  // namespace wren::gdi
