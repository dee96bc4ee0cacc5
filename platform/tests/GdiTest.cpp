// GDI over cairo: regions, text metrics and layout, pixel-exact primitives, and a window drawing
// every primitive the user interface uses, compared with a golden image.

#include "platform/gdi/FontTable.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SystemLook.h"
#include "platform/tests/GoldenImage.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/windows/WindowImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

using wren::gdi::Region;

namespace {

// Writes the rectangles as (left,top,right,bottom) in the order the region holds them. The order
// is part of the comparison, so a region that covers the right area but is cut or sorted
// differently fails.
std::string Describe(const Region& region)
{
    std::string out;
    for (const RECT& r : region.Rects()) {
        out += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom) + ")";
    }
    return out.empty() ? "empty" : out;
}

TEST(GdiRegion, CombinesIntoCanonicalBands)
{
    struct Row {
        const char* name;
        RECT a;
        RECT b;
        int mode;
        const char* expected;
    };
    // Expected rectangles run from top to bottom and then left to right. In "overlap or" the edges
    // cut the area at y 5 and 10: above 5 only a counts (x 0 to 10), between them both join to x 0
    // to 15, below 10 only b is left (x 5 to 15). Neighbours that form one rectangle must come out
    // merged, as the two "merges" rows show.
    const Row rows[] = {
        {"overlap and", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_AND, "(5,5,10,10)"},
        {"overlap or", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_OR, "(0,0,10,5)(0,5,15,10)(5,10,15,15)"},
        {"hole diff", {0, 0, 9, 9}, {3, 3, 6, 6}, RGN_DIFF, "(0,0,9,3)(0,3,3,6)(6,3,9,6)(0,6,9,9)"},
        {"disjoint and", {0, 0, 2, 2}, {5, 5, 6, 6}, RGN_AND, "empty"},
        {"side by side or merges", {0, 0, 5, 5}, {5, 0, 10, 5}, RGN_OR, "(0,0,10,5)"},
        {"stacked or merges", {0, 0, 5, 5}, {0, 5, 5, 10}, RGN_OR, "(0,0,5,10)"},
        {"xor of equal", {1, 1, 4, 4}, {1, 1, 4, 4}, RGN_XOR, "empty"},
    };
    for (const Row& row : rows) {
        HRGN a = CreateRectRgnIndirect(&row.a);
        HRGN b = CreateRectRgnIndirect(&row.b);
        // CombineRgn needs an existing region as its target and replaces what it holds, so an
        // empty one will do.
        HRGN out = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(out, a, b, row.mode);
        EXPECT_EQ(Describe(wren::gdi::RegionOf(out)), row.expected) << row.name;
        for (HRGN h : {a, b, out}) {
            DeleteObject(h);
        }
    }
}

// Gives each test a fresh white bitmap of 40 by 30 pixels in a memory device context, so that
// single pixels can be read back without a window.
class Canvas : public ::testing::Test {
protected:
    Canvas()
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateCompatibleBitmap(dc, 40, 30);
        // The former bitmap is kept because the test's own must be taken out of the context before
        // it can be deleted.
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, 40, 30};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    ~Canvas() override
    {
        // The order matters: a bitmap still selected into a context must not be deleted, so the
        // former one goes back first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) { return GetPixel(dc, x, y); }

    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

TEST_F(Canvas, CosmeticLineLeavesOutItsLastPoint)
{
    MoveToEx(dc, 2, 5, nullptr);
    // Draws x 2 to 9. The point at 10 is left out but becomes the current position, so a following
    // LineTo would start there and a chain of lines draws each corner once.
    LineTo(dc, 10, 5);
    EXPECT_EQ(At(2, 5), kBlack);
    EXPECT_EQ(At(9, 5), kBlack);
    EXPECT_EQ(At(10, 5), kWhite);
    POINT p{};
    GetCurrentPositionEx(dc, &p);
    EXPECT_EQ(p.x, 10);
}

TEST_F(Canvas, RectangleBorderLiesInsideAndFillsWithTheBrush)
{
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ previous = SelectObject(dc, red);
    // Right and bottom are exclusive: 1 to 6 covers pixels 1 to 5. The black border comes from the
    // context's default pen and takes pixels 1 and 5, which leaves 2 to 4 for the brush.
    Rectangle(dc, 1, 1, 6, 6);
    EXPECT_EQ(At(1, 1), kBlack);
    EXPECT_EQ(At(5, 5), kBlack);
    EXPECT_EQ(At(6, 6), kWhite);
    EXPECT_EQ(At(3, 3), RGB(255, 0, 0));
    SelectObject(dc, previous);
    DeleteObject(red);
}

TEST_F(Canvas, GeometricSquareCapPenCoversBothEnds)
{
    // The group box frame: a one-pixel geometric pen with square caps reaches its end points.
    LOGBRUSH lb{BS_SOLID, RGB(128, 128, 128), 0};
    HPEN pen = ExtCreatePen(PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_SQUARE, 1, &lb, 0, nullptr);
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, 0, 29, nullptr);
    LineTo(dc, 39, 29);
    // Ends on the last column of the top row. A cosmetic pen would leave (39,0) white; the square
    // cap covers it. Row 28 is checked to show that the pen stays one pixel wide.
    LineTo(dc, 39, 0);
    EXPECT_EQ(At(0, 29), RGB(128, 128, 128));
    EXPECT_EQ(At(39, 29), RGB(128, 128, 128));
    EXPECT_EQ(At(39, 0), RGB(128, 128, 128));
    EXPECT_EQ(At(20, 28), kWhite);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

TEST_F(Canvas, FocusRectangleDrawnTwiceLeavesNoTrace)
{
    const RECT r{2, 2, 12, 9};
    DrawFocusRect(dc, &r);
    int changed = 0;
    for (int x = 0; x < 14; ++x) {
        // The top edge covers x 2 to 11, ten pixels, of which every other one changes: five. The
        // loop runs from 0 to 13 to catch dots beyond either end too.
        changed += At(x, 2) != kWhite ? 1 : 0;
    }
    EXPECT_EQ(changed, 5) << "every other pixel of the top edge";
    EXPECT_EQ(At(5, 5), kWhite) << "inside stays";
    // The rectangle is drawn by XOR, so the same call with the same rectangle takes it away again.
    DrawFocusRect(dc, &r);
    for (int x = 0; x < 14; ++x) {
        EXPECT_EQ(At(x, 2), kWhite) << x;
    }
}

TEST_F(Canvas, SunkenEdgeUsesShadowAboveAndHighlightBelow)
{
    RECT r{0, 0, 10, 10};
    // The edge is two rings of one pixel: the outer at 0 and 9, the inner at 1 and 8. BF_ADJUST
    // then moves each side of r in by those two pixels, from 0 to 2 and from 10 to 8.
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    EXPECT_EQ(At(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(At(1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(9, 9), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(8, 8), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(r.left, 2) << "BF_ADJUST leaves the inside";
    EXPECT_EQ(r.bottom, 8);
}

TEST_F(Canvas, ClippingKeepsDrawingInside)
{
    IntersectClipRect(dc, 5, 5, 10, 10);
    RECT all{0, 0, 40, 30};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(At(5, 5), kBlack);
    // Reading obeys the clip region as well, so the pixel just left of it gives CLR_INVALID and
    // not its white.
    EXPECT_EQ(GetPixel(dc, 4, 5), CLR_INVALID) << "outside the clip region";
    RECT box{};
    // SIMPLEREGION says that the clip is a single rectangle. Its right side is exclusive, so 10
    // means that column 9 is the last one drawn.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.right, 10);
}

TEST_F(Canvas, BlitsCopyAndStretch)
{
    SetPixel(dc, 0, 0, RGB(0, 0, 255));
    SetPixel(dc, 1, 0, RGB(0, 255, 0));
    BitBlt(dc, 10, 10, 2, 1, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(At(10, 10), RGB(0, 0, 255));
    EXPECT_EQ(At(11, 10), RGB(0, 255, 0));
    // Doubles the two source pixels in both directions: blue fills x 20 and 21, green 22 and 23,
    // each on rows 20 and 21. The pixels read are those next to the seam between the colours.
    StretchBlt(dc, 20, 20, 4, 2, dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(At(21, 21), RGB(0, 0, 255));
    EXPECT_EQ(At(22, 20), RGB(0, 255, 0));
    // DSTINVERT works on the target alone, which is why no source context is needed. Blue
    // (0,0,255) becomes yellow (255,255,0).
    BitBlt(dc, 10, 10, 1, 1, nullptr, 0, 0, DSTINVERT);
    EXPECT_EQ(At(10, 10), RGB(255, 255, 0));
}

TEST_F(Canvas, DisabledStateTextIsEmbossed)
{
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT all{0, 0, 40, 30};
    // A white ground would hide the highlight, so the canvas gets the button face colour, against
    // which both darker and lighter pixels can be told.
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    const wchar_t* text = L"HH";
    // The text travels in the LPARAM. Length 0 means that it ends at its null character, and width
    // and height 0 let the call measure it.
    DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 5, 5, 0, 0, DST_PREFIXTEXT | DSS_DISABLED);
    // Antialiased strokes: darker than the face where the shadow text lies, lighter where only
    // the highlight copy shows.
    const int face = GetGValue(GetSysColor(COLOR_BTNFACE));
    bool shadow = false;
    bool highlight = false;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            shadow = shadow || GetGValue(At(x, y)) < face - 40;
            highlight = highlight || GetGValue(At(x, y)) > face + 20;
        }
    }
    EXPECT_TRUE(shadow);
    EXPECT_TRUE(highlight);
    SelectObject(dc, previous);
}

TEST(GdiText, DialogFontGivesSixByThirteenBaseUnits)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // 8 points at 96 dots per inch are 10.67 pixels, which MulDiv rounds to 11. The minus sign
    // asks for that character height rather than the height of the whole cell.
    HFONT font =
        CreateFontW(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    SelectObject(dc, font);
    const wchar_t* letters = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, letters, 52, &size));
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    // Averages the 52 letters with rounding: cx / 26 is twice the mean width, and adding 1 before
    // halving rounds it. Widths from 286 to 337 give 6; 338 would give 7.
    EXPECT_EQ((size.cx / 26 + 1) / 2, 6);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(size.cy, 13);
    // The font is still selected into the context, so the context goes first.
    DeleteDC(dc);
    DeleteObject(font);
}

TEST(GdiText, DrawTextMeasuresAndPlacesLines)
{
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE file{};
    // Expected widths are measured from the same font and not written as numbers, so the rows test
    // the layout and not the width of the letters.
    GetTextExtentPoint32W(dc, L"File", 4, &file);
    struct Row {
        const char* name;
        const wchar_t* text;
        UINT format;
        LONG width;  // of the measuring rectangle
        LONG expectedRight;
        LONG expectedBottom;
        int expectedReturn;
    };
    // A negative expectedRight stands for "wider than File", used where the ampersand is drawn
    // too. In the word break row the width holds one word but not a second, so three lines of 13
    // give 39.
    const Row rows[] = {
        {"prefix is not drawn", L"&File", DT_SINGLELINE | DT_CALCRECT, 200, file.cx, 13, 13},
        {"no prefix keeps the ampersand", L"&File", DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX, 200, -1, 13, 13},
        {"two lines", L"File\nFile", DT_CALCRECT, 200, file.cx, 26, 26},
        {"word break", L"File File File", DT_CALCRECT | DT_WORDBREAK, file.cx + 2, file.cx, 39, 39},
        {"single line ignores breaks", L"File\nFile", DT_SINGLELINE | DT_CALCRECT, 200, 2 * file.cx, 13, 13},
    };
    for (const Row& row : rows) {
        // The height starts at zero; with DT_CALCRECT the call sets the size itself and draws
        // nothing.
        RECT r{0, 0, row.width, 0};
        EXPECT_EQ(DrawTextW(dc, row.text, -1, &r, row.format), row.expectedReturn) << row.name;
        if (row.expectedRight >= 0) {
            EXPECT_EQ(r.right, row.expectedRight) << row.name;
        } else {
            EXPECT_GT(r.right, file.cx) << row.name;
        }
        EXPECT_EQ(r.bottom, row.expectedBottom) << row.name;
    }
    // Vertical centring on a line of zero height (the group box caption) returns the text's bottom.
    RECT line{10, 20, 60, 20};
    // The return value is counted from the rectangle's top. The text is 13 high and centred on y
    // 20, so its bottom lies 6 below that line and 7 rows lie above. DT_NOCLIP is needed because a
    // rectangle without height would clip away all of the text.
    EXPECT_EQ(DrawTextW(dc, L"File", -1, &line, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP), 6);
    DeleteDC(dc);
}

TEST(GdiText, FontTableMapsNamedFilesToDejaVu)
{
    struct Row {
        const wchar_t* name;
        const char* file;
    };
    // The rows take the kinds of name in turn: a face name, a font file, a file with its Windows
    // path, a bare style word, and an unknown face, which must still give a usable font.
    const Row rows[] = {
        {L"MS Shell Dlg", "DejaVuSansCondensed.ttf"},
        {L"Tahoma", "DejaVuSansCondensed.ttf"},
        {L"SSERIFE.FON", "DejaVuSansCondensed.ttf"},
        {L"arial.ttf", "DejaVuSans.ttf"},
        {L"C:\\Windows\\Fonts\\arialbd.ttf", "DejaVuSans-Bold.ttf"},
        {L"timesbi.ttf", "DejaVuSerif-BoldItalic.ttf"},
        {L"bold", "DejaVuSans-Bold.ttf"},
        {L"Unknown Face", "DejaVuSans.ttf"},
    };
    for (const Row& row : rows) {
        const std::string file = wren::gdi::ResolveFontFile(row.name);
        // Compares the part after the last slash, since the folder depends on the machine. A name
        // without a slash is kept whole, because npos + 1 wraps to 0.
        EXPECT_EQ(file.substr(file.find_last_of('/') + 1), row.file);
        // A right name is not enough: the file has to exist on this machine and open as a font.
        EXPECT_TRUE(wren::gdi::LoadFontFace(file)) << file;
    }
}

// The pixels of a text drawn black on white in the dialog font (bold when asked), 60x16.
std::vector<COLORREF> DrawnPixels(const wchar_t* text, bool bold = false)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 60, 16);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font =
        CreateFontW(-11, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg");
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT all{0, 0, 60, 16};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TextOutW(dc, 1, 1, text, static_cast<int>(std::wcslen(text)));
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 60; ++x) {
            // Row by row, 960 pixels in all, so two drawings can be compared as plain vectors.
            pixels.push_back(GetPixel(dc, x, y));
        }
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return pixels;
}

TEST(GdiText, CharactersDejaVuLacksDrawFromTheFallbackFaces)
{
    // U+0378 is assigned to no character: every face draws it as the missing-glyph box.
    const auto box = DrawnPixels(L"\u0378");
    const auto blank = DrawnPixels(L"");
    // If the box drew nothing, "not the box" and "not blank" would be the same check and the rows
    // below would prove less, so the test stops here.
    ASSERT_NE(box, blank);
    struct Row {
        const char* name;
        const wchar_t* text;
        bool bold;
    };
    const Row rows[] = {
        {"Chinese", L"\u6E29", false},    {"Japanese kana", L"\u30C6", false}, {"Korean", L"\uD55C", false},
        {"Arabic", L"\u0639", false},     {"Devanagari", L"\u0915", false},    {"Thai", L"\u0E01", false},
        {"symbol", L"\U0001F5D1", false}, {"Arabic bold", L"\u0639", true},
    };
    // A character passes only when it differs from both pictures: being unlike the box alone would
    // let a face that draws nothing through.
    for (const Row& row : rows) {
        const auto drawn = DrawnPixels(row.text, row.bold);
        EXPECT_NE(drawn, box) << row.name << " draws as the missing-glyph box";
        EXPECT_NE(drawn, blank) << row.name << " draws nothing";
    }
    // A bold fallback face where the family has one.
    EXPECT_NE(DrawnPixels(L"\u0639", true), DrawnPixels(L"\u0639"));
}

TEST(GdiText, NonLatinTextMatchesTheGoldenImage)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 200, 60);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT all{0, 0, 200, 60};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    // A translated label, a device tag typed in Japanese, Korean and Thai text and symbols beside
    // Latin text. (Scripts whose letters join or run right to left are drawn letter by letter in
    // typed order, so they are left out of the image.)
    RECT r{4, 4, 196, 56};
    DrawTextW(dc,
              L"\u6E29\u5EA6 Temperatur \u00B0C\n\u30BF\u30B0: TT-\u6E29\u5EA6-101 \u2713\n"
              L"\uC628\uB3C4 \u0E2D\u0E38\u0E13\u0E2B\u0E20\u0E39\u0E21\u0E34 \u2126 \u2622 \U0001F5D1",
              -1, &r, DT_LEFT);
    // Takes the surface behind the bitmap directly, as there is no window to render; it is
    // compared before the bitmap is deleted.
    const auto surface = wren::gdi::FindBitmap(bitmap)->surface;
    EXPECT_TRUE(wren::test::MatchesGolden(*surface, "gdi-non-latin-text"));
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
// A window drawing every primitive the user interface uses.
class GdiPrimitives : public wren::test::UiFixture {
protected:
    GdiPrimitives() : UiFixture(L"WrenGdiPrimitives")
    {
        // Set in the constructor, so the handler is in place before the test body makes the window
        // and its first WM_PAINT comes.
        windowClass.SetHandler([](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT*) {
            if (message == WM_PAINT) {
                PAINTSTRUCT ps;
                // BeginPaint also marks the window as painted. Without it WM_PAINT would keep
                // coming back and pumping the messages might not end.
                HDC dc = BeginPaint(hwnd, &ps);
                DrawEverything(dc);
                EndPaint(hwnd, &ps);
                return true;
            }
            return false;
        });
    }

    static void GroupBox(HDC dc, RECT frame, const wchar_t* caption, bool enabled)
    {
        // The framework's group box: etched frame with the caption set into the top line.
        HFONT font = CreateFontW(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_STROKE_PRECIS,
                                 CLIP_STROKE_PRECIS, PROOF_QUALITY, 0, L"MS Sans Serif");
        // Font, pens, text colour and background mode all change below. RestoreDC brings back the
        // caller's in one step, and it must run before the pens and the font are deleted, as they
        // are selected until then.
        const int saved = SaveDC(dc);
        const std::wstring text = std::wstring(L" ") + caption + L" ";
        SIZE h0{};
        // Measured twice on purpose: the caller's font sets the height of the frame's top line,
        // the caption font the width of the gap in it.
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &h0);
        SelectObject(dc, font);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // Puts the line at half the text height. With a frame top of 4 and a height of 13 that is
        // 4 + 6 - 1 = 9.
        const int ty = frame.top + h0.cy / 2 - 1;
        const int tl = frame.left + 8;
        const int tr = tl + size.cx;
        LOGBRUSH shadow{BS_SOLID, GetSysColor(COLOR_BTNSHADOW), 0};
        LOGBRUSH light{BS_SOLID, GetSysColor(COLOR_BTNHIGHLIGHT), 0};
        HPEN s = ExtCreatePen(PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_SQUARE, 1, &shadow, 0, nullptr);
        HPEN h = ExtCreatePen(PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_SQUARE, 1, &light, 0, nullptr);
        const LONG L = frame.left;
        const LONG R = frame.right;
        const LONG B = frame.bottom;
        SelectObject(dc, s);
        // Runs from the left of the caption round the frame to its right in one stroke. The
        // stretch from tl to tr is never drawn, which leaves the gap for the caption.
        MoveToEx(dc, tl, ty, nullptr);
        LineTo(dc, L, ty);
        LineTo(dc, L, B - 1);
        LineTo(dc, R - 1, B - 1);
        LineTo(dc, R - 1, ty);
        LineTo(dc, tr, ty);
        SelectObject(dc, h);
        // The highlight follows the shadow one pixel further right and down: inside it at the top
        // and left, outside it at the bottom and right, where it lies on R and B themselves. That
        // offset makes the frame look etched.
        MoveToEx(dc, tl, ty + 1, nullptr);
        LineTo(dc, L + 1, ty + 1);
        LineTo(dc, L + 1, B - 2);
        MoveToEx(dc, L + 1, B, nullptr);
        LineTo(dc, R, B);
        LineTo(dc, R, ty + 1);
        MoveToEx(dc, R - 2, ty + 1, nullptr);
        LineTo(dc, tr, ty + 1);
        SetTextColor(dc, 0);
        SetBkMode(dc, TRANSPARENT);
        if (enabled) {
            // A rectangle of no height on the line itself, so DT_VCENTER centres the caption on
            // it.
            RECT r{tl, ty, tr, ty};
            DrawTextW(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
        } else {
            // DrawStateW takes a corner and not a line to centre on, so half the text height is
            // subtracted by hand.
            DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text.c_str()), 0, tl, ty - size.cy / 2, size.cx,
                       size.cy, DST_PREFIXTEXT | DSS_DISABLED);
        }
        RestoreDC(dc, saved);
        DeleteObject(s);
        DeleteObject(h);
        DeleteObject(font);
    }

    // The sections share one context, and background mode, colours and font carry over from one to
    // the next, so moving a section can change the picture and break the golden image.
    static void DrawEverything(HDC dc)
    {
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        GroupBox(dc, RECT{6, 4, 150, 60}, L"Group", true);
        GroupBox(dc, RECT{156, 4, 300, 60}, L"Disabled", false);
        // A tab label on yellow (modified page) and a plain one.
        RECT tab{10, 66, 80, 84};
        FillRect(dc, &tab, GetSysColorBrush(COLOR_BTNFACE));
        // With an opaque background only the cells behind the letters turn yellow; the rest of the
        // tab keeps the face colour.
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(255, 255, 0));
        DrawTextW(dc, L"Setup", -1, &tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        RECT tab2{84, 66, 154, 84};
        // The bottom side is left out, as for a tab that runs into its page.
        DrawEdge(dc, &tab2, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
        SetBkMode(dc, TRANSPARENT);
        DrawTextW(dc, L"&Alarms", -1, &tab2, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        // Combo items: the current value on white, the others on yellow, the focused one framed.
        const wchar_t* items[] = {L"Celsius", L"Fahrenheit", L"Kelvin"};
        // Rows of 15 pixels that touch: 66 to 81, 81 to 96, 96 to 111. The middle one is the
        // current value.
        for (int i = 0; i < 3; ++i) {
            RECT item{160, 66 + 15 * i, 300, 81 + 15 * i};
            HBRUSH brush = CreateSolidBrush(i == 1 ? RGB(255, 255, 255) : RGB(255, 255, 0));
            FillRect(dc, &item, brush);
            // The brush was passed to FillRect and never selected, so it can go at once.
            DeleteObject(brush);
            SetBkColor(dc, i == 1 ? RGB(255, 255, 255) : RGB(255, 255, 0));
            TextOutW(dc, 161, item.top + 1, items[i], static_cast<int>(std::wcslen(items[i])));
            if (i == 2) {
                DrawFocusRect(dc, &item);
            }
        }
        // Edges.
        const UINT edges[] = {EDGE_RAISED, EDGE_SUNKEN, EDGE_ETCHED, EDGE_BUMP};
        for (int i = 0; i < 4; ++i) {
            // Boxes 32 wide at steps of 36 leave 4 pixels between them: 10 to 42, 46 to 78, 82 to
            // 114, 118 to 150.
            RECT r{10 + 36 * i, 92, 42 + 36 * i, 116};
            DrawEdge(dc, &r, edges[i], BF_RECT | BF_MIDDLE);
        }
        // Text: alignment, word break, ellipsis, opaque background.
        RECT box{10, 122, 150, 170};
        FrameRect(dc, &box, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        DrawTextW(dc, L"Centred text that wraps over lines", -1, &box, DT_CENTER | DT_WORDBREAK);
        RECT cut{160, 128, 240, 142};
        DrawTextW(dc, L"A long label that does not fit", -1, &cut, DT_SINGLELINE | DT_END_ELLIPSIS);
        RECT right{160, 146, 300, 160};
        SetBkMode(dc, OPAQUE);
        SetBkColor(dc, RGB(192, 220, 255));
        DrawTextW(dc, L"Right", -1, &right, DT_SINGLELINE | DT_RIGHT);
        // This also governs the shapes below: the gaps of the dashed pen and of the hatch let the
        // ground show through and are not filled with the background colour.
        SetBkMode(dc, TRANSPARENT);
        // Shapes with pens and brushes.
        HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 160));
        HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 0));
        HGDIOBJ oldPen = SelectObject(dc, dash);
        HGDIOBJ oldBrush = SelectObject(dc, hatch);
        Rectangle(dc, 10, 176, 70, 220);
        Ellipse(dc, 76, 176, 136, 220);
        const POINT triangle[] = {{150, 220}, {180, 176}, {210, 220}};
        Polygon(dc, triangle, 3);
        // Pen and brush have to leave the context before they are deleted.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(dash);
        DeleteObject(hatch);
        // A bitmap drawn and stretched.
        HDC memory = CreateCompatibleDC(dc);
        // Made for the window's context and not for the memory one, which starts with a monochrome
        // bitmap and would pass that format on.
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                SetPixel(memory, x, y, ((x + y) % 2 == 0) ? RGB(200, 0, 0) : RGB(255, 255, 255));
            }
        }
        BitBlt(dc, 220, 176, 8, 8, memory, 0, 0, SRCCOPY);
        // Enlarges four times, so each pixel of the chequered pattern becomes a block of 4 by 4
        // and a wrong scale or offset shows clearly.
        StretchBlt(dc, 240, 176, 32, 32, memory, 0, 0, 8, 8, SRCCOPY);
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
};

TEST_F(GdiPrimitives, WindowMatchesTheGoldenImageAndRendersTheSameBytesTwice)
{
    HWND hwnd =
        Make(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, RECT{0, 0, 320, 260}, 0, L"GDI primitives");
    // Lets the waiting paint messages run, so the window has been drawn before its image is taken.
    wren::PumpPendingMessages();
    const auto first = wren::RenderWindow(hwnd);
    // Stops here on failure, since the image is dereferenced below.
    ASSERT_TRUE(first);
    EXPECT_TRUE(wren::test::MatchesGolden(*first, "gdi-primitives"));
    // Marks the whole window for erasing and repainting, so the second image comes from a new run
    // of the drawing code. Equal bytes then show that the result doesn't depend on what was drawn
    // before.
    InvalidateRect(hwnd, nullptr, TRUE);
    wren::PumpPendingMessages();
    const auto second = wren::RenderWindow(hwnd);
    EXPECT_EQ(first->EncodePng(), second->EncodePng());
}

}  // namespace
