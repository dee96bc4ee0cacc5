// The standard scroll bars of a window: SCROLLINFO, showing and hiding with the range, drawing,
// and the mouse on arrows, pages and the thumb (SB_THUMBTRACK with SIF_TRACKPOS while dragging).

#include "platform/windows/WindowInternal.h"

#include "platform/gdi/SystemLook.h"
#include "platform/windows/ScrollBarLook.h"

namespace wren {
namespace {

// Lower limit in pixels, so that the thumb can still be grabbed when the range is huge compared
// with the page.
constexpr int kMinimumThumb = 8;

}  // namespace

// The last position is the one where the last page is in view: a range of 0 to 99 with a page of
// 10 ends at 90. A page of 0 or 1 gives nMax itself.
int LargestScrollPosition(const SCROLLINFO& si) { return si.nMax - std::max(static_cast<int>(si.nPage) - 1, 0); }

// False when the page covers the whole range: 0 to 9 with a page of 10 has 0 as its only position.
bool Scrollable(const SCROLLINFO& si) { return LargestScrollPosition(si) > si.nMin; }

// Takes over the fields named in fMask, in an order that matters: the page is limited by the new
// range, and the position by both. The position is clamped even without SIF_POS, so a smaller
// range pulls it in.
void MergeScrollInfo(SCROLLINFO& si, const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        si.nMin = info.nMin;
        si.nMax = std::max(info.nMax, info.nMin);
    }
    if (info.fMask & SIF_PAGE) {
        si.nPage = std::min<UINT>(info.nPage, static_cast<UINT>(si.nMax - si.nMin + 1));
    }
    if (info.fMask & SIF_POS) {
        si.nPos = info.nPos;
    }
    // The inner max keeps the upper bound from falling below nMin, which std::clamp requires. A
    // range cut to 0 to 9 while the page stays 100 would otherwise give an upper bound of -90.
    si.nPos = std::clamp(si.nPos, si.nMin, std::max(si.nMin, LargestScrollPosition(si)));
}

// Computes offsets in pixels from the start of the bar, the same for both directions. The position
// is a separate argument so that a dragged thumb can be placed by nTrackPos. A thumbSize of 0
// means that there is no thumb.
ScrollBarLayout LayoutScrollBar(const RECT& bar, bool vertical, const SCROLLINFO& si, int position)
{
    ScrollBarLayout layout{};
    const int along = vertical ? bar.bottom - bar.top : bar.right - bar.left;
    // On a short bar each arrow gets at most half the length, so the two never overlap.
    layout.arrow = std::min(GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL), along / 2);
    layout.start = layout.arrow;
    layout.length = std::max(0, along - 2 * layout.arrow);
    if (!Scrollable(si)) {
        return layout;
    }
    const int range = si.nMax - si.nMin + 1;
    // The thumb takes the share of the track that the page has of the range. With a track of 100,
    // a range of 0 to 99 and a page of 10 it is 10 pixels long. The product is formed in 64 bits
    // because it can exceed an int.
    layout.thumbSize = si.nPage == 0 ? GetSystemMetrics(vertical ? SM_CYVTHUMB : SM_CXHTHUMB)
                                     : static_cast<int>(static_cast<long long>(layout.length) * si.nPage / range);
    layout.thumbSize = std::max(layout.thumbSize, kMinimumThumb);
    if (layout.thumbSize > layout.length) {
        layout.thumbSize = 0;
        return layout;
    }
    // Greater than zero here, since bars that cannot scroll have returned above; the division
    // relies on it. Continuing the example with arrows of 16, position 45 gives 16 + 90 * 45 / 90
    // = 61.
    const int span = LargestScrollPosition(si) - si.nMin;
    layout.thumbStart = layout.start + static_cast<int>(static_cast<long long>(layout.length - layout.thumbSize) *
                                                        (position - si.nMin) / span);
    return layout;
}

// Turns the offsets back into the coordinates of bar. Without a thumb the rectangle is empty, so
// it is neither drawn nor hit.
RECT ScrollBarThumbRect(const RECT& bar, bool vertical, const ScrollBarLayout& layout)
{
    if (layout.thumbSize == 0) {
        return RECT{0, 0, 0, 0};
    }
    if (vertical) {
        return RECT{bar.left, bar.top + layout.thumbStart, bar.right, bar.top + layout.thumbStart + layout.thumbSize};
    }
    return RECT{bar.left + layout.thumbStart, bar.top, bar.left + layout.thumbStart + layout.thumbSize, bar.bottom};
}

// The inverse of LayoutScrollBar: turns an offset of the thumb into a position, rounded to the
// nearest. With 90 free pixels and a span of 9, 14 pixels give position 1 and 15 give 2.
int ScrollPositionOfThumb(const ScrollBarLayout& layout, const SCROLLINFO& si, int thumbStart)
{
    const int free = layout.length - layout.thumbSize;
    // Dragging past either end stops at the first or last position.
    const int start = std::clamp(thumbStart - layout.start, 0, std::max(free, 0));
    const int span = LargestScrollPosition(si) - si.nMin;
    return free > 0 ? si.nMin + static_cast<int>((static_cast<long long>(start) * span + free / 2) / free) : si.nMin;
}

void DrawScrollBarLook(HDC hdc, const RECT& whole, bool vertical, const SCROLLINFO& si, int position, bool enabled)
{
    const ScrollBarLayout layout = LayoutScrollBar(whole, vertical, si, position);
    RECT first = whole;
    RECT second = whole;
    if (vertical) {
        first.bottom = first.top + layout.arrow;
        second.top = second.bottom - layout.arrow;
    } else {
        first.right = first.left + layout.arrow;
        second.left = second.right - layout.arrow;
    }
    // A bar can be visible with nothing to scroll, through SIF_DISABLENOSCROLL; its arrows are
    // then drawn inactive.
    const UINT inactive = enabled && Scrollable(si) ? 0 : DFCS_INACTIVE;
    DrawFrameControl(hdc, &first, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | inactive);
    DrawFrameControl(hdc, &second, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | inactive);
    RECT track = whole;
    if (vertical) {
        track.top = first.bottom;
        track.bottom = second.top;
    } else {
        track.left = first.right;
        track.right = second.left;
    }
    // The classic track: a checkerboard of highlight and face.
    HBITMAP pattern = CreateBitmap(2, 2, 1, 32, nullptr);
    HDC memory = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(memory, pattern);
    SetPixel(memory, 0, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
    SetPixel(memory, 1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    SetPixel(memory, 1, 0, GetSysColor(COLOR_BTNFACE));
    SetPixel(memory, 0, 1, GetSysColor(COLOR_BTNFACE));
    // The bitmap has to leave the memory DC before the brush is made from it and before it is
    // deleted, as GDI does not delete a bitmap that is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    HBRUSH brush = CreatePatternBrush(pattern);
    FillRect(hdc, &track, brush);
    DeleteObject(brush);
    DeleteObject(pattern);
    RECT thumb = ScrollBarThumbRect(whole, vertical, layout);
    // The thumb is drawn last, over the track. A disabled bar shows none.
    if (enabled && !IsRectEmpty(&thumb)) {
        DrawEdge(hdc, &thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
}

}  // namespace wren

namespace wren::rt {
namespace {

// m_scrollTracking holds bar + 2 * part: 0 and 1 are the thumb of the horizontal and vertical bar,
// 2 and 3 the arrows and track of the same bars, and a negative value means that no button is
// held. Modulo 2 gives back the bar, division by 2 the part.
constexpr int kThumbPart = 0;
constexpr int kOtherPart = 1;

}  // namespace

// Gives the bar and its thumb in window coordinates. For a hidden bar it returns false and leaves
// both outputs untouched. The bars lie directly right of and below the client area.
bool WindowAccess::ScrollBarRects(const WindowObject& window, int bar, RECT* whole, RECT* thumb)
{
    if (!window.m_scrollShown[bar]) {
        return false;
    }
    const RECT client = ClientAreaLocked(window);
    RECT r{};
    if (bar == SB_VERT) {
        r = RECT{client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
    } else {
        r = RECT{client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    }
    if (whole != nullptr) {
        *whole = r;
    }
    if (thumb != nullptr) {
        const SCROLLINFO& si = window.m_scroll[bar];
        // During a drag the thumb follows nTrackPos, as nPos changes only when the program sets
        // it.
        const bool tracking = window.m_scrollTracking == bar + 2 * kThumbPart;
        const ScrollBarLayout layout = LayoutScrollBar(r, bar == SB_VERT, si, tracking ? si.nTrackPos : si.nPos);
        *thumb = ScrollBarThumbRect(r, bar == SB_VERT, layout);
    }
    return true;
}

// Copies the scroll data under WithWindow and draws afterwards, so no GDI call runs inside the
// lambda.
void WindowAccess::DrawScrollBar(HWND hwnd, HDC hdc, int bar)
{
    RECT whole{};
    SCROLLINFO si{};
    int position = 0;
    if (!WithWindow(hwnd, [&](WindowObject& window) {
            ScrollBarRects(window, bar, &whole, nullptr);
            si = window.m_scroll[bar];
            const bool tracking = window.m_scrollTracking == bar + 2 * kThumbPart;
            position = tracking ? si.nTrackPos : si.nPos;
        })) {
        return;
    }
    DrawScrollBarLook(hdc, whole, bar == SB_VERT, si, position, true);
}

// Merges the new values, shows or hides the bar to suit them and returns the position after
// clamping, which may differ from the one asked for.
int WindowAccess::SetScroll(HWND hwnd, int bar, const SCROLLINFO& info, bool redraw)
{
    if (bar != SB_HORZ && bar != SB_VERT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int position = 0;
    bool shownChanged = false;
    RECT barRect{};
    RECT client{};
    if (!WithWindow(hwnd, [&](WindowObject& window) {
            SCROLLINFO& si = window.m_scroll[bar];
            MergeScrollInfo(si, info);
            // While the mouse is held on this bar, nTrackPos belongs to the drag. A program that
            // answers SB_THUMBTRACK by setting the position must not overwrite it.
            if (window.m_scrollTracking < 0 || window.m_scrollTracking % 2 != bar) {
                si.nTrackPos = si.nPos;
            }
            position = si.nPos;
            // Only a new range or page can show or hide the bar; setting a position alone never
            // does.
            if (info.fMask & (SIF_RANGE | SIF_PAGE)) {
                const bool shown = Scrollable(si) || (info.fMask & SIF_DISABLENOSCROLL);
                if (shown != window.m_scrollShown[bar]) {
                    // The flag and the style bit have to change together, as ShowBar does too.
                    window.m_scrollShown[bar] = shown;
                    const DWORD styleBit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
                    window.m_style = shown ? (window.m_style | styleBit) : (window.m_style & ~styleBit);
                    shownChanged = true;
                }
            }
            // Measured after the switch above, so that WM_SIZE reports the new size.
            const RECT area = ClientAreaLocked(window);
            client = RECT{0, 0, area.right - area.left, area.bottom - area.top};
            if (ScrollBarRects(window, bar, &barRect, nullptr)) {
                // Redraw expects client coordinates, so the bar's rectangle then lies beyond the
                // right or bottom edge of the client area.
                OffsetRect(&barRect, -area.left, -area.top);
            }
        })) {
        return 0;
    }
    if (shownChanged) {
        // The client area changed with the bar.
        SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        Redraw(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    } else if (redraw && !IsRectEmpty(&barRect)) {
        // The bar lies outside the client area, so RDW_FRAME is what turns this into a WM_NCPAINT;
        // without it nothing would be redrawn.
        Redraw(hwnd, &barRect, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
    }
    return position;
}

// Fills in only the fields that fMask asks for, and writes nothing when it fails.
bool WindowAccess::GetScroll(HWND hwnd, int bar, SCROLLINFO* info)
{
    if (info == nullptr || (bar != SB_HORZ && bar != SB_VERT)) {
        return false;
    }
    SCROLLINFO si{};
    bool shown = false;
    if (!WithWindow(hwnd, [&](WindowObject& window) {
            si = window.m_scroll[bar];
            shown = window.m_scrollShown[bar] || (window.m_style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL));
        })) {
        return false;
    }
    if (info->fMask & SIF_RANGE) {
        info->nMin = si.nMin;
        info->nMax = si.nMax;
    }
    if (info->fMask & SIF_PAGE) {
        info->nPage = si.nPage;
    }
    if (info->fMask & SIF_POS) {
        info->nPos = si.nPos;
    }
    // This is how a program gets the full position during a drag, since the scroll messages carry
    // only 16 bits of it.
    if (info->fMask & SIF_TRACKPOS) {
        info->nTrackPos = si.nTrackPos;
    }
    (void)shown;
    return true;
}

// Follows the mouse from press to release. A press on a bar records the part in m_scrollTracking
// and takes the capture, moves drag the thumb, and release or loss of the capture ends it.
// Messages that are not its own return with handled false.
LRESULT WindowAccess::DefaultScrollMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled)
{
    *handled = false;
    int tracking = -1;
    WithWindow(hwnd, [&](WindowObject& window) { tracking = window.m_scrollTracking; });
    if (message == WM_NCLBUTTONDOWN &&
        (wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL))) {
        *handled = true;
        const int bar = wParam == static_cast<WPARAM>(HTVSCROLL) ? SB_VERT : SB_HORZ;
        const POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // SB_ENDSCROLL serves as the mark for "nothing hit" and stays if the bar is hidden or
        // cannot scroll. The press then counts as handled but starts no tracking.
        WORD code = SB_ENDSCROLL;
        bool thumbHit = false;
        WithWindow(hwnd, [&](WindowObject& window) {
            RECT whole{};
            RECT thumb{};
            if (!ScrollBarRects(window, bar, &whole, &thumb) || !Scrollable(window.m_scroll[bar])) {
                return;
            }
            const POINT origin = ScreenOriginLocked(window);
            // Non-client mouse messages carry screen coordinates, while the bar's rectangles are
            // in window coordinates.
            const POINT p{screen.x - origin.x, screen.y - origin.y};
            const bool vertical = bar == SB_VERT;
            const int along = vertical ? p.y - whole.top : p.x - whole.left;
            const int size = vertical ? whole.bottom - whole.top : whole.right - whole.left;
            const ScrollBarLayout layout =
                LayoutScrollBar(whole, vertical, window.m_scroll[bar], window.m_scroll[bar].nPos);
            if (along < layout.arrow) {
                // The vertical codes serve both bars, because SB_LINELEFT and the other horizontal
                // names have the same values.
                code = SB_LINEUP;
            } else if (along >= size - layout.arrow) {
                code = SB_LINEDOWN;
            } else if (PtInRect(&thumb, p)) {
                thumbHit = true;
                // Remembers where on the thumb it was grabbed, so it does not jump to the pointer.
                // Pressing at 65 on a thumb starting at 61 stores 4, and a pointer at 75 later
                // puts the start at 71.
                window.m_trackOffset = along - layout.thumbStart;
                window.m_scroll[bar].nTrackPos = window.m_scroll[bar].nPos;
            } else {
                code = along < layout.thumbStart ? SB_PAGEUP : SB_PAGEDOWN;
            }
            window.m_scrollTracking = bar + 2 * (thumbHit ? kThumbPart : kOtherPart);
        });
        if (!thumbHit && code == SB_ENDSCROLL) {
            return 0;
        }
        // With the capture, the window gets the moves and the release even when the pointer leaves
        // it.
        SetCapture(hwnd);
        if (!thumbHit) {
            SendMessageW(hwnd, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, 0), 0);
        }
        return 0;
    }
    if (tracking < 0) {
        return 0;
    }
    const int bar = tracking % 2;
    const bool thumb = tracking / 2 == kThumbPart;
    const UINT scrollMessage = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
    if (message == WM_MOUSEMOVE && thumb) {
        *handled = true;
        int position = 0;
        bool moved = false;
        RECT barRect{};
        WithWindow(hwnd, [&](WindowObject& window) {
            RECT whole{};
            ScrollBarRects(window, bar, &whole, nullptr);
            SCROLLINFO& si = window.m_scroll[bar];
            const bool vertical = bar == SB_VERT;
            const ScrollBarLayout layout = LayoutScrollBar(whole, vertical, si, si.nPos);
            const RECT client = ClientAreaLocked(window);
            // The pointer in client coordinates, along the bar in window coordinates.
            const int pointer = vertical ? GET_Y_LPARAM(lParam) + client.top - whole.top
                                         : GET_X_LPARAM(lParam) + client.left - whole.left;
            position = ScrollPositionOfThumb(layout, si, pointer - window.m_trackOffset);
            // Several pixels can map to one position, so SB_THUMBTRACK is sent only when the
            // position changes.
            moved = position != si.nTrackPos;
            si.nTrackPos = position;
            barRect = whole;
            OffsetRect(&barRect, -client.left, -client.top);
        });
        if (moved) {
            Redraw(hwnd, &barRect, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
            // Only the low 16 bits fit into the message: position 70000 arrives as 4464. nPos is
            // not touched here; moving it is up to the program.
            SendMessageW(hwnd, scrollMessage, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(position)), 0);
        }
        return 0;
    }
    if (message == WM_LBUTTONUP || message == WM_CAPTURECHANGED) {
        *handled = message == WM_LBUTTONUP;
        int position = 0;
        WithWindow(hwnd, [&](WindowObject& window) {
            // Must come before ReleaseCapture, which brings a WM_CAPTURECHANGED. With tracking
            // still set, that message would enter this branch again and send the closing messages
            // twice.
            window.m_scrollTracking = -1;
            position = window.m_scroll[bar].nTrackPos;
        });
        if (message == WM_LBUTTONUP) {
            ReleaseCapture();
        }
        if (thumb) {
            // Sent after tracking has ended, so a position set by the handler reaches nTrackPos
            // too. If the handler sets none, the thumb is next drawn at nPos again.
            SendMessageW(hwnd, scrollMessage, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(position)), 0);
        }
        SendMessageW(hwnd, scrollMessage, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
        return 0;
    }
    return 0;
}

// Switches the flag and the style bit and tells whether anything changed, without sending a
// message or redrawing; that is left to the caller. The bar is used as an index unchecked, so it
// has to be SB_HORZ or SB_VERT.
bool WindowAccess::ShowBar(HWND hwnd, int bar, bool show)
{
    bool changed = false;
    WithWindow(hwnd, [&](WindowObject& window) {
        changed = window.m_scrollShown[bar] != show;
        window.m_scrollShown[bar] = show;
        const DWORD styleBit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        window.m_style = show ? (window.m_style | styleBit) : (window.m_style & ~styleBit);
    });
    return changed;
}

}  // namespace wren::rt

using wren::rt::WindowAccess;

// SB_CTL addresses a scroll-bar control, which answers SBM_SETSCROLLINFO and SBM_GETSCROLLINFO.
int SetScrollInfo(HWND hwnd, int nBar, LPCSCROLLINFO lpsi, BOOL redraw)
{
    if (lpsi == nullptr) {
        return 0;
    }
    if (nBar == SB_CTL) {
        return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(lpsi)));
    }
    return WindowAccess::SetScroll(hwnd, nBar, *lpsi, redraw != FALSE);
}

BOOL GetScrollInfo(HWND hwnd, int nBar, LPSCROLLINFO lpsi)
{
    if (nBar == SB_CTL) {
        return lpsi != nullptr && SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpsi)) ? TRUE
                                                                                                           : FALSE;
    }
    return WindowAccess::GetScroll(hwnd, nBar, lpsi) ? TRUE : FALSE;
}

int SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw)
{
    // Read before the change, because SetScrollInfo returns the new position and not the old one.
    const int previous = GetScrollPos(hWnd, nBar);
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return previous;
}

int GetScrollPos(HWND hWnd, int nBar)
{
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    // A failure also gives 0, so the result does not tell it from a real position of 0.
    return GetScrollInfo(hWnd, nBar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    // Page and position are kept, but the position is clamped to the new range and the bar may
    // appear or disappear.
    SCROLLINFO si{sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetScrollInfo(hWnd, nBar, &si, bRedraw);
    return IsWindow(hWnd);
}

BOOL GetScrollRange(HWND hWnd, int nBar, int* lpMinPos, int* lpMaxPos)
{
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    // On any failure neither output is written.
    if (!GetScrollInfo(hWnd, nBar, &si) || lpMinPos == nullptr || lpMaxPos == nullptr) {
        return FALSE;
    }
    *lpMinPos = si.nMin;
    *lpMaxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hWnd, int wBar, BOOL bShow)
{
    bool changed = false;
    RECT client{};
    // The empty lambda only tests whether the window exists.
    if (!WindowAccess::WithWindow(hWnd, [&](wren::WindowObject&) {})) {
        return FALSE;
    }
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (wBar != bar && wBar != SB_BOTH) {
            continue;
        }
        // ShowBar stands first so that it runs for both bars; after "changed ||" the second call
        // would be skipped once the first had changed something.
        changed = WindowAccess::ShowBar(hWnd, bar, bShow != FALSE) || changed;
    }
    if (changed) {
        // Done once after both bars are switched, so SB_BOTH leads to a single WM_SIZE with the
        // final client size.
        GetClientRect(hWnd, &client);
        SendMessageW(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hWnd, UINT, UINT) { return IsWindow(hWnd); }
