// Fonts and text: metrics, TextOut/ExtTextOut, DrawText with its DT_ flags, DrawState.

#include "platform/gdi/FontTable.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SystemLook.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

using namespace wren::gdi;

namespace {

// The em size in pixels for a font whose lfHeight is 0.
constexpr double kDefaultEm = 12.0;

// The font's size drawn from a face, with fixed options (no hinting, grey or no antialiasing), so
// that images do not depend on the machine's font configuration.
cairo_scaled_font_t* CreateScaled(const FontObject& font, const FontFace& face)
{
    // Separate horizontal and vertical sizes are what let lfWidth stretch or narrow the glyphs.
    // Both must be set in the font before this is called.
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, font.emPixelsX, font.emPixels);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(
        options, font.logFont.lfQuality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // Makes cairo round the font's metrics to whole pixels, in keeping with the integer positions
    // of the layout.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face.Cairo(), &matrix, &identity, options);
    // The scaled font holds its own copy of the options, so they can go here.
    cairo_font_options_destroy(options);
    return scaled;
}

// Resolves the face, size and metrics of a font on first use.
bool Resolve(FontObject& font)
{
    // Held for the whole function, so threads that share a font resolve it once. A non-null scaled
    // marks the work as done; after a failed load it stays null and the next call tries again.
    std::lock_guard<std::mutex> lock(font.mutex);
    if (font.scaled != nullptr) {
        return true;
    }
    const LOGFONTW& lf = font.logFont;
    const std::wstring name(lf.lfFaceName);
    font.face = LoadFontFace(ResolveFontFile(name, lf.lfWeight, lf.lfItalic != 0));
    if (!font.face) {
        // The substitute is asked for by name alone, without the weight or slant of the request.
        font.face = LoadFontFace(ResolveFontFile(L"Arial"));
    }
    if (!font.face) {
        return false;
    }
    const FontFace& face = *font.face;
    const double upem = face.UnitsPerEm();
    const double cellUnits = face.Ascent() + face.Descent();
    // A negative height is the em size; a positive one is the cell height, ascent plus descent.
    // With 1000 units per em, ascent 900 and descent 300, a height of 24 gives an em of 24 * 1000
    // / 1200 = 20 pixels.
    if (lf.lfHeight < 0) {
        font.emPixels = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        font.emPixels = lf.lfHeight * upem / cellUnits;
    } else {
        font.emPixels = kDefaultEm;
    }
    const double em = font.emPixels;
    double emX = em;
    // lfWidth is the wanted average character width: with an average of 500 units in 1000 per em,
    // a width of 8 gives 16 pixels. Without one, glyphs keep their natural proportions.
    if (lf.lfWidth > 0 && face.AverageWidth() > 0) {
        emX = lf.lfWidth * upem / face.AverageWidth();
    }
    font.emPixelsX = emX;
    font.scaled = CreateScaled(font, face);

    TEXTMETRICW& tm = font.metrics;
    // Fields not set below stay zero, among them tmExternalLeading, so DT_EXTERNALLEADING adds
    // nothing to a line in DrawTextW.
    tm = TEXTMETRICW{};
    tm.tmAscent = static_cast<LONG>(std::lround(face.Ascent() * em / upem));
    tm.tmDescent = static_cast<LONG>(std::lround(face.Descent() * em / upem));
    // Summed from the rounded parts rather than rounded by itself, so that ascent and descent
    // always fill the line exactly.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight - static_cast<LONG>(std::lround(em));
    tm.tmAveCharWidth = static_cast<LONG>(std::lround(face.AverageWidth() * emX / upem));
    tm.tmMaxCharWidth = static_cast<LONG>(std::lround(emX));
    tm.tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    // TMPF_FIXED_PITCH (1) set means a variable pitch; vector (2) and TrueType (4).
    tm.tmPitchAndFamily = static_cast<BYTE>(0x06 | (face.File().find("Mono") == std::string::npos ? 1 : 0));
    tm.tmCharSet = lf.lfCharSet;
    return true;
}

// The scaled font of a glyph's face (0: the font's own).
cairo_scaled_font_t* ScaledFor(FontObject& font, int face)
{
    // Needs no lock: Resolve set this font before any layout could produce a glyph number.
    if (face == 0) {
        return font.scaled;
    }
    std::lock_guard<std::mutex> lock(font.mutex);
    const auto found = font.fallbackScaled.find(face);
    // Glyph adds the entry while the text is laid out, so it is there when DrawRun asks for it.
    return found != font.fallbackScaled.end() ? found->second : font.scaled;
}

// A character's glyph: from the font's face, else from the first fallback face that has it, else
// the font's missing-glyph box.
FontObject::GlyphInfo Glyph(FontObject& font, wchar_t c)
{
    // Covers both caches, glyphs and fallbackScaled, which threads drawing with the same font
    // share.
    std::lock_guard<std::mutex> lock(font.mutex);
    const auto found = font.glyphs.find(c);
    if (found != font.glyphs.end()) {
        return found->second;
    }
    int number = 0;
    // Sets number to 0 when the font's own face is used. From semibold upwards a bold fallback is
    // asked for.
    const auto face = FaceForCharacter(font.face, c, font.logFont.lfWeight >= FW_SEMIBOLD, &number);
    FontObject::GlyphInfo info{face->GlyphIndex(c), 0, number};
    cairo_scaled_font_t* scaled = font.scaled;
    if (number != 0) {
        // The lookup adds an empty slot for a new face. It is filled once and then serves every
        // later character from that face, at the sizes of the font itself.
        auto& fallback = font.fallbackScaled[number];
        if (fallback == nullptr) {
            fallback = CreateScaled(font, *face);
        }
        scaled = fallback;
    }
    cairo_glyph_t glyph{info.index, 0, 0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(scaled, &glyph, 1, &extents);
    // Whole-pixel advances keep the layout in integers, so measured and drawn widths agree.
    info.advance = static_cast<int>(std::lround(extents.x_advance));
    font.glyphs.emplace(c, info);
    return info;
}

// glyphs and faces run in parallel. offsets has an entry for each character plus one for the end;
// an expanded tab has an offset but no glyph, so after one, character and glyph indexes differ.
struct Layout {
    std::vector<cairo_glyph_t> glyphs;
    std::vector<int> faces;    // the face of each glyph (see FontObject::GlyphInfo)
    std::vector<int> offsets;  // left edge of each character
    int width = 0;
};

// Characters laid out from x = 0; tabs advance to the next multiple of tabWidth when given.
Layout LayOut(FontObject& font, const std::wstring& text, int tabWidth = 0, const INT* dx = nullptr)
{
    Layout layout;
    int x = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        layout.offsets.push_back(x);
        if (c == L'\t' && tabWidth > 0) {
            // A tab always moves on, even from a stop: with a width of 40, both 40 and 79 go to
            // 80.
            x = (x / tabWidth + 1) * tabWidth;
            continue;
        }
        const FontObject::GlyphInfo glyph = Glyph(font, c);
        layout.glyphs.push_back(cairo_glyph_t{glyph.index, static_cast<double>(x), 0});
        layout.faces.push_back(glyph.face);
        // Given widths replace the font's advances and are indexed by character, so dx needs an
        // entry for each one.
        x += dx != nullptr ? dx[i] : glyph.advance;
    }
    // The closing entry makes offsets[i + 1] the right edge of character i, even for the last; the
    // underline code relies on it.
    layout.offsets.push_back(x);
    layout.width = x;
    return layout;
}

// A non-null result is already resolved, so callers can read its metrics and scaled font at once.
// The shared pointer keeps the font alive while they draw.
std::shared_ptr<FontObject> DcFont(const DcObject& dc)
{
    const auto font = dc.state.font;
    return font && Resolve(*font) ? font : nullptr;
}

// Draws one run of text with its top-left corner at (x, top), in logical units; underlines the
// character at `underline` (-1: none) besides what the font underlines.
void DrawRun(const DcObject& dc, FontObject& font, const std::wstring& text, int x, int top, COLORREF color,
             bool opaque, int underline = -1, int tabWidth = 0, const INT* dx = nullptr)
{
    const Layout layout = LayOut(font, text, tabWidth, dx);
    const TEXTMETRICW& tm = font.metrics;
    cairo_t* cr = dc.BeginCairo(true);
    if (cr == nullptr) {
        return;
    }
    // Fills the full line height behind the run, before the glyphs. Without antialiasing its edges
    // stay sharp.
    if (opaque) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        SetColorSource(cr, dc.state.bkColor);
        cairo_rectangle(cr, x, top, layout.width, tm.tmHeight);
        cairo_fill(cr);
    }
    std::vector<cairo_glyph_t> glyphs = layout.glyphs;
    // The layout starts at 0, 0, and cairo places glyphs by their baseline, hence the ascent added
    // to the top.
    for (cairo_glyph_t& g : glyphs) {
        g.x += x;
        g.y = top + tm.tmAscent;
    }
    SetColorSource(cr, color);
    // One pass per face, in the order the faces first occur.
    std::vector<int> faces;
    // cairo_show_glyphs draws with one scaled font at a time, and glyph indexes have a meaning
    // only within their own face.
    for (const int face : layout.faces) {
        if (std::find(faces.begin(), faces.end(), face) == faces.end()) {
            faces.push_back(face);
        }
    }
    for (const int face : faces) {
        std::vector<cairo_glyph_t> run;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (layout.faces[i] == face) {
                run.push_back(glyphs[i]);
            }
        }
        cairo_set_scaled_font(cr, ScaledFor(font, face));
        cairo_show_glyphs(cr, run.data(), static_cast<int>(run.size()));
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // A fourteenth of the em, at least one pixel: an em of 11 gives 1, an em of 28 gives 2.
    const int thickness = std::max(1, static_cast<int>(std::lround(font.emPixels / 14)));
    // A third of the descent below the baseline, but at least one pixel, so that the line does not
    // touch it: a descent of 6 gives 2, a descent of 2 gives 1.
    const int underlineY = top + tm.tmAscent + std::max(1, tm.tmDescent / 3);
    if (font.logFont.lfUnderline) {
        cairo_rectangle(cr, x, underlineY, layout.width, thickness);
        cairo_fill(cr);
    }
    if (font.logFont.lfStrikeOut) {
        cairo_rectangle(cr, x, top + tm.tmAscent - tm.tmAscent / 3, layout.width, thickness);
        cairo_fill(cr);
    }
    // An index past the text is ignored, which also keeps the two reads of offsets in range.
    if (underline >= 0 && static_cast<std::size_t>(underline) < text.size()) {
        const int from = layout.offsets[static_cast<std::size_t>(underline)];
        const int to = layout.offsets[static_cast<std::size_t>(underline) + 1];
        cairo_rectangle(cr, x + from, underlineY, to - from, thickness);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
}

// underline is an index into text after the prefixes are removed, or -1 for none.
struct TextLine {
    std::wstring text;
    int underline = -1;
};

// Removes prefix characters: "&x" underlines x (the last such), "&&" is "&".
TextLine StripPrefixes(const std::wstring& text, UINT format)
{
    TextLine line;
    if (format & DT_NOPREFIX) {
        line.text = text;
        return line;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "&Save && e&xit" becomes "Save & exit" with underline 8: the S was marked first, and the
        // x replaced it.
        if (text[i] == L'&' && i + 1 < text.size()) {
            ++i;
            // DT_HIDEPREFIX still removes the ampersand but marks no character.
            if (text[i] != L'&' && !(format & DT_HIDEPREFIX)) {
                line.underline = static_cast<int>(line.text.size());
            }
        } else if (text[i] == L'&') {
            // A single ampersand at the very end has nothing to mark and is dropped.
            continue;
        }
        line.text.push_back(text[i]);
    }
    return line;
}

}  // namespace

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
{
    const auto dc = FindDc(hdc);
    const auto font = dc ? DcFont(*dc) : nullptr;
    // A null string is accepted only with a count of 0, which measures as width 0 and the full
    // line height.
    if (!font || psizl == nullptr || (lpString == nullptr && c > 0) || c < 0) {
        return FALSE;
    }
    // Ampersands and tabs are measured as ordinary characters here; DrawTextW is the one that
    // interprets them.
    const Layout layout =
        LayOut(*font, std::wstring(lpString != nullptr ? lpString : L"", static_cast<std::size_t>(c)));
    *psizl = SIZE{layout.width, font->metrics.tmHeight};
    return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* lptm)
{
    const auto dc = FindDc(hdc);
    const auto font = dc ? DcFont(*dc) : nullptr;
    if (!font || lptm == nullptr) {
        return FALSE;
    }
    *lptm = font->metrics;
    return TRUE;
}

int GetTextFaceW(HDC hdc, int c, LPWSTR lpName)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return 0;
    }
    // This is the name the font was created with, even where Resolve loaded a substitute.
    const std::wstring face = dc->state.font->logFont.lfFaceName;
    if (lpName == nullptr) {
        // Without a buffer, the result is the size to allocate, terminator included.
        return static_cast<int>(face.size()) + 1;
    }
    if (c <= 0) {
        return 0;
    }
    // Leaves room for the terminator: "MS Shell Dlg" with c = 6 stores "MS Sh" and returns 6.
    const int copied = std::min(static_cast<int>(face.size()), c - 1);
    std::wmemcpy(lpName, face.data(), static_cast<std::size_t>(copied));
    lpName[copied] = L'\0';
    return copied + 1;
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c, const INT* lpDx)
{
    const auto dc = FindDc(hdc);
    const auto font = dc ? DcFont(*dc) : nullptr;
    if (!font) {
        return FALSE;
    }
    // A null string counts as empty, so a call with ETO_OPAQUE and a rectangle can serve just to
    // fill it.
    const std::wstring text(lpString != nullptr ? lpString : L"", lpString != nullptr ? c : 0);
    if ((options & ETO_OPAQUE) && lprect != nullptr) {
        cairo_t* cr = dc->BeginCairo();
        if (cr != nullptr) {
            SetColorSource(cr, dc->state.bkColor);
            cairo_rectangle(cr, lprect->left, lprect->top, lprect->right - lprect->left, lprect->bottom - lprect->top);
            cairo_fill(cr);
            cairo_destroy(cr);
        }
    }
    const UINT align = dc->state.textAlign;
    // With this flag the arguments x and y are ignored in favour of the current position.
    if (align & TA_UPDATECP) {
        x = dc->state.position.x;
        y = dc->state.position.y;
    }
    const Layout layout = LayOut(*font, text, 0, lpDx);
    const TEXTMETRICW& tm = font->metrics;
    int left = x;
    // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the wider value
    // is compared in full and tested first.
    if ((align & TA_CENTER) == TA_CENTER) {
        left = x - layout.width / 2;
    } else if (align & TA_RIGHT) {
        left = x - layout.width;
    }
    int top = y;
    if ((align & TA_BASELINE) == TA_BASELINE) {
        top = y - tm.tmAscent;
    } else if (align & TA_BOTTOM) {
        top = y - tm.tmHeight;
    }
    if (align & TA_UPDATECP) {
        // Moves the position past the text for the next call: from x = 100 with a width of 30,
        // left-aligned text leaves it at 130 and right-aligned text at 70.
        dc->state.position.x = (align & TA_RIGHT) ? left : left + layout.width;
    }
    // With ETO_OPAQUE the background is the caller's rectangle, so the run gets none of its own.
    const bool opaque = dc->state.bkMode == OPAQUE && !(options & ETO_OPAQUE);
    if ((options & ETO_CLIPPED) && lprect != nullptr) {
        // Saving the state is what lets the clip be undone. The current position was moved before
        // this, so RestoreDC does not take it back.
        const int saved = SaveDC(hdc);
        IntersectClipRect(hdc, lprect->left, lprect->top, lprect->right, lprect->bottom);
        DrawRun(*dc, *font, text, left, top, dc->state.textColor, opaque, -1, 0, lpDx);
        RestoreDC(hdc, saved);
    } else {
        DrawRun(*dc, *font, text, left, top, dc->state.textColor, opaque, -1, 0, lpDx);
    }
    return TRUE;
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
{
    // A negative count is refused because the conversion to UINT would make it huge.
    return c < 0 ? FALSE : ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

int DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    const auto dc = FindDc(hdc);
    const auto font = dc ? DcFont(*dc) : nullptr;
    if (!font || lprc == nullptr || lpchText == nullptr) {
        return 0;
    }
    const std::wstring all(lpchText, cchText < 0 ? std::wcslen(lpchText) : static_cast<std::size_t>(cchText));
    const TEXTMETRICW& tm = font->metrics;
    const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    // Tab stops lie eight average characters apart: 48 pixels at an average of 6. At 0, LayOut
    // treats a tab as an ordinary character.
    const int tabWidth = (format & DT_EXPANDTABS) ? 8 * tm.tmAveCharWidth : 0;
    const int width = lprc->right - lprc->left;

    // Lines: split at line ends unless single-line, then wrapped at blanks.
    std::vector<TextLine> lines;
    const bool single = (format & DT_SINGLELINE) != 0;
    std::vector<std::wstring> pieces;
    std::wstring current;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const wchar_t c = all[i];
        if (c == L'\r' || c == L'\n') {
            // On a single line, line ends are dropped without a blank, so "a\r\nb" becomes "ab".
            // Otherwise "\r\n" counts as one break.
            if (!single) {
                pieces.push_back(current);
                current.clear();
                if (c == L'\r' && i + 1 < all.size() && all[i + 1] == L'\n') {
                    ++i;
                }
            }
            continue;
        }
        current.push_back(c);
    }
    // Added even when empty, so empty text is one line high and text ending in a line end gets an
    // empty last line.
    pieces.push_back(current);
    for (const std::wstring& piece : pieces) {
        // Done before wrapping, so that removed ampersands take up no width.
        TextLine line = StripPrefixes(piece, format);
        if (single || !(format & DT_WORDBREAK)) {
            lines.push_back(line);
            continue;
        }
        // Word wrap: the longest run of words that fits; a word wider than the box stays whole.
        std::size_t start = 0;
        const std::wstring& t = line.text;
        // The test comes last so that an empty piece still gives a line.
        do {
            std::size_t end = start;
            // npos means that no word has been taken yet. The first is taken whatever its width,
            // so an overwide word can't stall the loop. At 10 pixels a character and a width of
            // 75, "one two three" gives "one two" (70) and "three".
            std::size_t lastFit = std::wstring::npos;
            while (end <= t.size()) {
                const std::size_t blank = t.find(L' ', end);
                const std::size_t wordEnd = blank == std::wstring::npos ? t.size() : blank;
                if (LayOut(*font, t.substr(start, wordEnd - start), tabWidth).width > width &&
                    lastFit != std::wstring::npos) {
                    break;
                }
                lastFit = wordEnd;
                end = wordEnd + 1;
                if (blank == std::wstring::npos) {
                    break;
                }
            }
            TextLine part;
            part.text = t.substr(start, lastFit - start);
            // The underline goes to the part that holds its character, counted from that part's
            // start: index 8 in "one two three" becomes 0 in "three".
            if (line.underline >= static_cast<int>(start) && line.underline < static_cast<int>(lastFit)) {
                part.underline = line.underline - static_cast<int>(start);
            }
            lines.push_back(part);
            start = lastFit;
            // The blanks at a break belong to neither line.
            while (start < t.size() && t[start] == L' ') {
                ++start;
            }
        } while (start < t.size());
    }
    // Ellipsis: cut each line that does not fit and end it with "...".
    if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        // The three ellipsis flags act alike: each cuts at the end of the line.
        for (TextLine& line : lines) {
            if (LayOut(*font, line.text, tabWidth).width <= width) {
                continue;
            }
            std::wstring cut = line.text;
            // Measured with the dots included. In a box narrower than the dots, the dots alone
            // remain.
            while (!cut.empty() && LayOut(*font, cut + L"...", tabWidth).width > width) {
                cut.pop_back();
            }
            line.text = cut + L"...";
            // The underlined character was cut off, and the index would now point at a dot or past
            // the end.
            if (line.underline >= static_cast<int>(cut.size())) {
                line.underline = -1;
            }
        }
    }
    int textWidth = 0;
    for (const TextLine& line : lines) {
        textWidth = std::max(textWidth, LayOut(*font, line.text, tabWidth).width);
    }
    const int textHeight = lineHeight * static_cast<int>(lines.size());
    // Only measures: left and top stay, and nothing is drawn. Wrapping and ellipsis have already
    // been applied with the width passed in.
    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + textWidth;
        lprc->bottom = lprc->top + textHeight;
        return textHeight;
    }
    int top = lprc->top;
    // Vertical alignment applies only to single-line text: a height of 14 between 10 and 40 starts
    // at (50 - 14) / 2 = 18.
    if (single && (format & DT_VCENTER)) {
        top = (lprc->top + lprc->bottom - textHeight) / 2;
    } else if (single && (format & DT_BOTTOM)) {
        top = lprc->bottom - textHeight;
    }
    // Stays 0 with DT_NOCLIP, which tells the end of the function that there is nothing to
    // restore.
    int saved = 0;
    if (!(format & DT_NOCLIP)) {
        saved = SaveDC(hdc);
        IntersectClipRect(hdc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    }
    const bool opaque = dc->state.bkMode == OPAQUE;
    int y = top;
    for (const TextLine& line : lines) {
        // Each line is aligned by its own width, not by that of the widest.
        const int w = LayOut(*font, line.text, tabWidth).width;
        int x = lprc->left;
        if (format & DT_CENTER) {
            x = (lprc->left + lprc->right - w) / 2;
        } else if (format & DT_RIGHT) {
            x = lprc->right - w;
        }
        if (format & DT_PREFIXONLY) {
            if (line.underline >= 0) {
                // Only the underline: draw the text in the background colour's absence.
                const Layout layout = LayOut(*font, line.text, tabWidth);
                const auto u = static_cast<std::size_t>(line.underline);
                cairo_t* cr = dc->BeginCairo();
                if (cr != nullptr) {
                    SetColorSource(cr, dc->state.textColor);
                    cairo_rectangle(cr, x + layout.offsets[u], y + tm.tmAscent + std::max(1, tm.tmDescent / 3),
                                    layout.offsets[u + 1] - layout.offsets[u], 1);
                    cairo_fill(cr);
                    cairo_destroy(cr);
                }
            }
        } else {
            DrawRun(*dc, *font, line.text, x, y, dc->state.textColor, opaque, line.underline, tabWidth);
        }
        y += lineHeight;
    }
    if (saved != 0) {
        RestoreDC(hdc, saved);
    }
    // For centred or bottom text, the distance from the top of the rectangle to the end of the
    // text: in the example above, 18 - 10 + 14 = 22.
    return single && (format & (DT_VCENTER | DT_BOTTOM)) ? top - lprc->top + textHeight : textHeight;
}

BOOL DrawStateW(HDC hdc, HBRUSH hbrFore, DRAWSTATEPROC qfnCallBack, LPARAM lData, WPARAM wData, int x, int y, int cx,
                int cy, UINT uFlags)
{
    const auto dc = FindDc(hdc);
    if (!dc) {
        return FALSE;
    }
    // The low four bits hold the kind of content; the DSS_ flags lie above them.
    const UINT type = uFlags & 0xF;
    const bool disabled = (uFlags & DSS_DISABLED) != 0;
    if (type == DST_TEXT || type == DST_PREFIXTEXT) {
        const auto* text = reinterpret_cast<LPCWSTR>(lData);
        if (text == nullptr) {
            return FALSE;
        }
        // A length of 0 means that the text is terminated by a null character.
        const int length = wData != 0 ? static_cast<int>(wData) : static_cast<int>(std::wcslen(text));
        UINT format = DT_SINGLELINE | DT_NOCLIP | (type == DST_TEXT ? DT_NOPREFIX : 0);
        format |= (uFlags & DSS_HIDEPREFIX) ? DT_HIDEPREFIX : 0;
        format |= (uFlags & DSS_PREFIXONLY) ? DT_PREFIXONLY : 0;
        // Each size left at 0 is measured by itself, and one that was given is kept. As the text
        // is drawn with DT_NOCLIP, the size does not cut it.
        if (cx == 0 || cy == 0) {
            RECT measure{0, 0, 0, 0};
            DrawTextW(hdc, text, length, &measure, format | DT_CALCRECT);
            cx = cx == 0 ? measure.right : cx;
            cy = cy == 0 ? measure.bottom : cy;
        }
        const COLORREF oldColor = dc->state.textColor;
        const int oldMode = dc->state.bkMode;
        // With an opaque background, the second drawing of disabled text would cover the highlight
        // under it.
        dc->state.bkMode = TRANSPARENT;
        RECT r{x, y, x + cx, y + cy};
        if (disabled) {
            // Embossed: a highlight copy one pixel down and right under the shadow-coloured text.
            dc->state.textColor = GetSysColor(COLOR_BTNHIGHLIGHT);
            RECT shifted{x + 1, y + 1, x + 1 + cx, y + 1 + cy};
            DrawTextW(hdc, text, length, &shifted, format);
            dc->state.textColor = GetSysColor(COLOR_BTNSHADOW);
        } else if (const auto brush = FindBrush(hbrFore)) {
            dc->state.textColor = BrushColor(*brush);
        }
        DrawTextW(hdc, text, length, &r, format);
        dc->state.textColor = oldColor;
        dc->state.bkMode = oldMode;
        return TRUE;
    }
    if (type == DST_BITMAP) {
        const auto bitmap = FindBitmap(reinterpret_cast<HBITMAP>(lData));
        if (!bitmap) {
            return FALSE;
        }
        HDC memory = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(memory, reinterpret_cast<HBITMAP>(lData));
        const int w = cx != 0 ? cx : bitmap->surface->Width();
        const int h = cy != 0 ? cy : bitmap->surface->Height();
        BitBlt(hdc, x, y, w, h, memory, 0, 0, SRCCOPY);
        if (disabled) {
            // Greyed: every pixel moves halfway to the button face.
            const COLORREF face = GetSysColor(COLOR_BTNFACE);
            // Works on the pixels just copied to the target, read back one at a time. Black over
            // the face colour (212, 208, 200) becomes (106, 104, 100); a pixel that can't be read
            // is left alone.
            for (int j = 0; j < h; ++j) {
                for (int i = 0; i < w; ++i) {
                    const COLORREF c = GetPixel(hdc, x + i, y + j);
                    if (c != CLR_INVALID) {
                        SetPixel(hdc, x + i, y + j,
                                 RGB(static_cast<BYTE>((GetRValue(c) + GetRValue(face)) / 2),
                                     static_cast<BYTE>((GetGValue(c) + GetGValue(face)) / 2),
                                     static_cast<BYTE>((GetBValue(c) + GetBValue(face)) / 2)));
                    }
                }
            }
        }
        // The bitmap is taken out of the memory context before that is deleted, so the caller can
        // select it elsewhere.
        SelectObject(memory, old);
        DeleteDC(memory);
        return TRUE;
    }
    if (type == DST_COMPLEX && qfnCallBack != nullptr) {
        // The callback draws as if its image began at 0, 0, and whatever it changes in the device
        // context is undone afterwards. It gets cx and cy as passed, even when they are 0.
        const int saved = SaveDC(hdc);
        OffsetViewportOrgEx(hdc, x, y, nullptr);
        const BOOL result = qfnCallBack(hdc, lData, wData, cx, cy);
        RestoreDC(hdc, saved);
        return result;
    }
    // Other kinds of content, and DST_COMPLEX without a callback, are refused with nothing drawn.
    return FALSE;
}
