/*
 * Answers the Win32 queries for system colours, metrics and user interface parameters from fixed
 * tables, so the results do not depend on the machine. Colours are found by position in kColors
 * and metrics by a search through kMetrics; SystemParametersInfoW builds its larger answers from
 * those metrics and from MessageFont. The two wheel settings are the values a caller can change:
 * they are atomics, shared by the whole process, and ResetSystemParametersForTesting puts them
 * back. The system brushes are made together on the first request.
 */
#include "platform/gdi/SystemLook.h"

#include "platform/gdi/GdiObjects.h"

#include <atomic>
#include <cstring>
#include <cwchar>

namespace {

// The classic scheme.
constexpr COLORREF kColors[] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // 25, unused
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};
// Bounds both GetSysColor and the brush array. Colours are found by position, so the table needs
// an entry even for an index without a COLOR_ name.
constexpr int kColorCount = static_cast<int>(sizeof kColors / sizeof kColors[0]);

struct Metric {
    int index;
    int value;
};

// Classic metrics at 96 DPI on a 1024x768 screen.
constexpr Metric kMetrics[] = {
    {SM_CXSCREEN, 1024},
    {SM_CYSCREEN, 768},
    {SM_CXVSCROLL, 16},
    {SM_CYHSCROLL, 16},
    {SM_CYCAPTION, 19},
    {SM_CXBORDER, 1},
    {SM_CYBORDER, 1},
    {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3},
    {SM_CYVTHUMB, 16},
    {SM_CXHTHUMB, 16},
    {SM_CXICON, 32},
    {SM_CYICON, 32},
    {SM_CXCURSOR, 32},
    {SM_CYCURSOR, 32},
    {SM_CYMENU, 19},
    {SM_CXFULLSCREEN, 1024},
    {SM_CYFULLSCREEN, 749},
    {SM_CYVSCROLL, 16},
    {SM_CXHSCROLL, 16},
    {SM_SWAPBUTTON, 0},
    {SM_CXMIN, 112},
    {SM_CYMIN, 27},
    {SM_CXSIZE, 18},
    {SM_CYSIZE, 18},
    {SM_CXFRAME, 4},
    {SM_CYFRAME, 4},
    {SM_CXDOUBLECLK, 4},
    {SM_CYDOUBLECLK, 4},
    {SM_CXEDGE, 2},
    {SM_CYEDGE, 2},
    {SM_CXSMICON, 16},
    {SM_CYSMICON, 16},
    {SM_CYSMCAPTION, 15},
    {SM_CXMENUCHECK, 13},
    {SM_CYMENUCHECK, 13},
    {SM_CXDRAG, 4},
    {SM_CYDRAG, 4},
    {SM_MOUSEPRESENT, 1},
    {SM_MOUSEWHEELPRESENT, 1},
    {SM_CMOUSEBUTTONS, 3},
    {SM_CXVIRTUALSCREEN, 1024},
    {SM_CYVIRTUALSCREEN, 768},
    {SM_CMONITORS, 1},
};

// One default serves both settings, lines and characters.
constexpr UINT kDefaultWheelLines = 3;
std::atomic<UINT> g_wheelLines{kDefaultWheelLines};
std::atomic<UINT> g_wheelChars{kDefaultWheelLines};

}  // namespace

// An index outside 0 to 30 gives 0, the same value as black, so the result alone can't tell a bad
// index from COLOR_WINDOWTEXT.
DWORD GetSysColor(int nIndex) { return nIndex >= 0 && nIndex < kColorCount ? kColors[nIndex] : 0; }

HBRUSH GetSysColorBrush(int nIndex)
{
    // Initialising a local static runs the lambda once, even if several threads make the first
    // call together. The array is never freed, so the handles can be read until the process ends.
    static HBRUSH* brushes = [] {
        auto* made = new HBRUSH[kColorCount];
        for (int i = 0; i < kColorCount; ++i) {
            auto brush = std::make_shared<wren::gdi::BrushObject>();
            brush->style = BS_SOLID;
            // The brush gets the index here and no colour value.
            brush->sysColorIndex = i;
            brush->stock = true;
            made[i] = static_cast<HBRUSH>(wren::gdi::AddObject(brush));
        }
        return made;
    }();
    return nIndex >= 0 && nIndex < kColorCount ? brushes[nIndex] : nullptr;
}

// An index that is not listed gives 0, just as SM_SWAPBUTTON does with its listed value.
int GetSystemMetrics(int nIndex)
{
    for (const Metric& m : kMetrics) {
        if (m.index == nIndex) {
            return m.value;
        }
    }
    return 0;
}

// The last argument is ignored. An unknown action returns FALSE and writes nothing.
BOOL SystemParametersInfoW(UINT uiAction, UINT uiParam, PVOID pvParam, UINT)
{
    switch (uiAction) {
    case SPI_GETWHEELSCROLLLINES:
        if (pvParam == nullptr) {
            return FALSE;
        }
        *static_cast<UINT*>(pvParam) = g_wheelLines;
        return TRUE;
    case SPI_SETWHEELSCROLLLINES: g_wheelLines = uiParam; return TRUE;
    case SPI_GETWHEELSCROLLCHARS:
        if (pvParam == nullptr) {
            return FALSE;
        }
        *static_cast<UINT*>(pvParam) = g_wheelChars;
        return TRUE;
    case SPI_SETWHEELSCROLLCHARS: g_wheelChars = uiParam; return TRUE;
    // These three share one answer: keyboard cues read as on, flat menus and full-window dragging
    // as off.
    case SPI_GETKEYBOARDCUES:
    case SPI_GETFLATMENU:
    case SPI_GETDRAGFULLWINDOWS:
        if (pvParam == nullptr) {
            return FALSE;
        }
        *static_cast<BOOL*>(pvParam) = uiAction == SPI_GETKEYBOARDCUES ? TRUE : FALSE;
        return TRUE;
    // The screen without a strip of 30 pixels at the bottom: 0, 0, 1024, 738.
    case SPI_GETWORKAREA:
        if (pvParam == nullptr) {
            return FALSE;
        }
        *static_cast<RECT*>(pvParam) = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 30};
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* metrics = static_cast<NONCLIENTMETRICSW*>(pvParam);
        // A size one int short is accepted, which is the structure without its last field,
        // iPaddedBorderWidth.
        if (metrics == nullptr || metrics->cbSize < sizeof(NONCLIENTMETRICSW) - sizeof(int)) {
            return FALSE;
        }
        // Kept aside because the memset clears cbSize too. Only the bytes the caller declared are
        // cleared, so the shorter form is not written past its end.
        const UINT size = metrics->cbSize;
        std::memset(metrics, 0, size);
        metrics->cbSize = size;
        metrics->iBorderWidth = 1;
        metrics->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        metrics->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        metrics->iCaptionWidth = GetSystemMetrics(SM_CXSIZE);
        metrics->iCaptionHeight = GetSystemMetrics(SM_CYSIZE);
        metrics->lfCaptionFont = wren::gdi::MessageFont();
        metrics->lfCaptionFont.lfWeight = FW_BOLD;
        metrics->iSmCaptionWidth = 12;
        metrics->iSmCaptionHeight = 15;
        // Copied after the weight is set, so small captions are bold too.
        metrics->lfSmCaptionFont = metrics->lfCaptionFont;
        metrics->iMenuWidth = 18;
        metrics->iMenuHeight = 18;
        metrics->lfMenuFont = wren::gdi::MessageFont();
        metrics->lfStatusFont = wren::gdi::MessageFont();
        metrics->lfMessageFont = wren::gdi::MessageFont();
        return TRUE;
    }
    default: return FALSE;
    }
}

namespace wren::gdi {

LOGFONTW MessageFont()
{
    LOGFONTW lf{};
    // A negative height asks for the em size, not the cell height: 8 * 96 / 72 is 10.67, rounded
    // to 11.
    lf.lfHeight = -11;  // 8 points at 96 DPI
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    // The name was zeroed above and its last element is never written, so it stays terminated.
    std::wcsncpy(lf.lfFaceName, L"MS Shell Dlg", LF_FACESIZE - 1);
    return lf;
}

void ResetSystemParametersForTesting()
{
    g_wheelLines = kDefaultWheelLines;
    g_wheelChars = kDefaultWheelLines;
}

}  // namespace wren::gdi
