#pragma once
// The one table that maps the faces and font files Windows code names ("MS Shell Dlg",
// "MS Sans Serif", "Tahoma", "arial.ttf", "arialbd.ttf", "timesbi.ttf", "SSERIFE.FON", the chart styles "bold"...) to
// DejaVu faces, and the faces loaded from their files with FreeType. DejaVu Sans Condensed at
// 8 points (11 pixels at 96 DPI) gives the 6x13 dialog base units of "MS Shell Dlg".
//
// The fonts are read from /usr/share/fonts/truetype/dejavu, or from $WREN_FONT_DIR when set.
// Characters the DejaVu faces lack are drawn from the fallback faces: Noto Sans and its script
// faces (fonts-noto-core), and Noto Sans CJK for Chinese, Japanese and Korean (fonts-noto-cjk),
// read from /usr/share/fonts or $WREN_FALLBACK_FONT_DIR.
// Any thread.

#include "platform/gdi/WinGdi.h"

#include <memory>
#include <string>
#include <vector>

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
// The fallback font files in the order they are tried (bold files where a family has them); the
// same list for the life of the process. Files that are not installed are left out.
const std::vector<std::string>& FallbackFontFiles(bool bold);
// The face that draws a character: `primary` when it has the character (*fallback 0), else the
// first fallback face that has it (*fallback its place in FallbackFontFiles, from 1), else
// `primary`, which draws its missing-glyph box (*fallback 0).
std::shared_ptr<FontFace> FaceForCharacter(const std::shared_ptr<FontFace>& primary, wchar_t c, bool bold,
                                           int* fallback);

}  // namespace wren::gdi
