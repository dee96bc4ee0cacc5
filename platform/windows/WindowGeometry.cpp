// Window geometry: non-client frames, client areas, screen coordinates, z-order, hit testing,
// SetWindowPos with WM_WINDOWPOSCHANGING / WM_WINDOWPOSCHANGED.

#include "platform/windows/WindowInternal.h"

#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemLook.h"
#include "platform/threading/ThreadState.h"

namespace wren::rt {

// The thickness of the frame and caption on each side, scroll bars not counted.
RECT FrameInsets(DWORD style, DWORD exStyle)
{
    int border = 0;
    // One frame style counts, the first that matches. WS_CAPTION contains the WS_DLGFRAME bit, so
    // a captioned window without WS_THICKFRAME takes the dialog frame width and does not reach the
    // WS_BORDER case.
    if (style & WS_THICKFRAME) {
        border = GetSystemMetrics(SM_CXFRAME);
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        border = GetSystemMetrics(SM_CXDLGFRAME);
    } else if (style & WS_BORDER) {
        border = GetSystemMetrics(SM_CXBORDER);
    }
    // An edge comes on top of the frame width; the client edge wins when both edge styles are set.
    if (exStyle & WS_EX_CLIENTEDGE) {
        border += GetSystemMetrics(SM_CXEDGE);
    } else if (exStyle & WS_EX_STATICEDGE) {
        border += GetSystemMetrics(SM_CXBORDER);
    }
    RECT insets{border, border, border, border};
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Without the comparison, a window with a
    // plain border would get room for a caption.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        insets.top += GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    }
    return insets;
}

// Null for a top-level window, and also when the parent's handle is no longer found. Like the
// other helpers ending in Locked, it expects the registry mutex to be held, and the pointer is
// meant for use under that lock.
WindowObject* WindowAccess::ParentLocked(const WindowObject& window)
{
    return window.m_parent != nullptr ? FindLocked(window.m_parent) : nullptr;
}

WindowObject* WindowAccess::RootLocked(WindowObject& window)
{
    WindowObject* w = &window;
    while (WindowObject* parent = ParentLocked(*w)) {
        w = parent;
    }
    return w;
}

// The client area in window coordinates, with the window's top left corner at 0,0. With insets of
// 3, 22, 3 and 3, a 200 by 100 window without scroll bars has the client area {3, 22, 197, 97}.
// Scroll bars that are shown take their strip from the right and the bottom. A message-only window
// has no frame.
RECT WindowAccess::ClientAreaLocked(const WindowObject& window)
{
    const LONG width = window.m_rect.right - window.m_rect.left;
    const LONG height = window.m_rect.bottom - window.m_rect.top;
    if (window.m_messageOnly) {
        return RECT{0, 0, width, height};
    }
    const RECT insets = FrameInsets(window.m_style, window.m_exStyle);
    RECT client{insets.left, insets.top, width - insets.right, height - insets.bottom};
    if (window.m_scrollShown[SB_VERT]) {
        client.right -= GetSystemMetrics(SM_CXVSCROLL);
    }
    if (window.m_scrollShown[SB_HORZ]) {
        client.bottom -= GetSystemMetrics(SM_CYHSCROLL);
    }
    // A window smaller than its frame and scroll bars gets an empty client area instead of an
    // inverted one.
    client.right = std::max(client.right, client.left);
    client.bottom = std::max(client.bottom, client.top);
    return client;
}

// A child's rectangle is relative to its parent's client area, so each level adds the parent's
// screen origin and client offset. With a top-level window at 100,50 whose client area starts at
// 3,22, a child at 10,10 lies at 113,82 on the screen.
POINT WindowAccess::ScreenOriginLocked(const WindowObject& window)
{
    const WindowObject* parent = ParentLocked(window);
    if (parent == nullptr) {
        return POINT{window.m_rect.left, window.m_rect.top};
    }
    const POINT origin = ScreenOriginLocked(*parent);
    const RECT client = ClientAreaLocked(*parent);
    return POINT{origin.x + client.left + window.m_rect.left, origin.y + client.top + window.m_rect.top};
}

// The same walk as ScreenOriginLocked, but the root counts as 0,0 wherever it stands on the
// screen. The child at 10,10 from that example gives 13,32. Visible regions are computed in these
// coordinates.
POINT WindowAccess::RootOffsetLocked(const WindowObject& window)
{
    const WindowObject* parent = ParentLocked(window);
    if (parent == nullptr) {
        return POINT{0, 0};
    }
    const POINT origin = RootOffsetLocked(*parent);
    const RECT client = ClientAreaLocked(*parent);
    return POINT{origin.x + client.left + window.m_rect.left, origin.y + client.top + window.m_rect.top};
}

int WindowAccess::DepthLocked(const WindowObject& window)
{
    int depth = 0;
    for (const WindowObject* w = ParentLocked(window); w != nullptr; w = ParentLocked(*w)) {
        ++depth;
    }
    return depth;
}

// One hidden ancestor is enough to make the window invisible, even if its own WS_VISIBLE bit is
// set.
bool WindowAccess::VisibleLocked(const WindowObject& window)
{
    if (window.m_messageOnly) {
        return false;
    }
    for (const WindowObject* w = &window; w != nullptr; w = ParentLocked(*w)) {
        if (!(w->m_style & WS_VISIBLE)) {
            return false;
        }
    }
    return true;
}

bool WindowAccess::EnabledLocked(const WindowObject& window) { return !(window.m_style & WS_DISABLED); }

// The part of the window that can be seen, in root coordinates. It starts from the whole window or
// its client area, is cut to the client area of each ancestor, then loses what covers it. The
// result is empty if the window or an ancestor is hidden.
gdi::Region WindowAccess::VisibleRegionLocked(const WindowObject& window, bool client, bool clipChildren)
{
    if (!VisibleLocked(window)) {
        return gdi::Region();
    }
    const POINT offset = RootOffsetLocked(window);
    RECT area{0, 0, window.m_rect.right - window.m_rect.left, window.m_rect.bottom - window.m_rect.top};
    if (client) {
        area = ClientAreaLocked(window);
    }
    OffsetRect(&area, offset.x, offset.y);
    gdi::Region visible(area);
    auto windowRectInRoot = [](const WindowObject& w) {
        const POINT o = RootOffsetLocked(w);
        return RECT{o.x, o.y, o.x + w.m_rect.right - w.m_rect.left, o.y + w.m_rect.bottom - w.m_rect.top};
    };
    // child follows one level below parent, so the sibling test is repeated for each ancestor: a
    // window lying over an ancestor covers this window too, if that ancestor has WS_CLIPSIBLINGS.
    const WindowObject* child = &window;
    for (const WindowObject* parent = ParentLocked(window); parent != nullptr;
         child = parent, parent = ParentLocked(*parent)) {
        RECT parentClient = ClientAreaLocked(*parent);
        const POINT parentOffset = RootOffsetLocked(*parent);
        OffsetRect(&parentClient, parentOffset.x, parentOffset.y);
        visible = visible.Intersect(gdi::Region(parentClient));
        if (child->m_style & WS_CLIPSIBLINGS) {
            for (HWND sibling : parent->m_children) {
                // Children are kept topmost first, so only those before this one lie above it.
                // Those after it must not be subtracted.
                if (sibling == child->m_hwnd) {
                    break;
                }
                const WindowObject* s = FindLocked(sibling);
                if (s != nullptr && (s->m_style & WS_VISIBLE)) {
                    visible = visible.Subtract(gdi::Region(windowRectInRoot(*s)));
                }
            }
        }
    }
    // The caller decides about the children; the window's own WS_CLIPCHILDREN style is not looked
    // at here.
    if (clipChildren) {
        for (HWND c : window.m_children) {
            const WindowObject* w = FindLocked(c);
            if (w != nullptr && (w->m_style & WS_VISIBLE)) {
                visible = visible.Subtract(gdi::Region(windowRectInRoot(*w)));
            }
        }
    }
    return visible;
}

// Returns the root's surface, replacing it when the window size no longer matches. A caller that
// still holds the old pointer keeps the old surface, so the pointer should be fetched again after
// a size change.
std::shared_ptr<gdi::Surface> WindowAccess::SurfaceLocked(WindowObject& root)
{
    // At least one pixel each way, so an empty window still has a surface.
    const int width = std::max<int>(1, root.m_rect.right - root.m_rect.left);
    const int height = std::max<int>(1, root.m_rect.bottom - root.m_rect.top);
    if (root.m_surface && root.m_surface->Width() == width && root.m_surface->Height() == height) {
        return root.m_surface;
    }
    auto surface = gdi::Surface::Create(width, height, GetSysColor(COLOR_WINDOW));
    if (root.m_surface) {
        // Keep what was drawn; the rest is invalidated by the caller.
        const auto old = root.m_surface;
        // Both surfaces are flushed before their rows are accessed directly. Only the overlap is
        // copied: going from 300 by 200 to 400 by 150 keeps 300 pixels in each of 150 rows.
        old->Flush();
        surface->Flush();
        for (int y = 0; y < std::min(height, old->Height()); ++y) {
            std::copy_n(old->Row(y), std::min(width, old->Width()), surface->Row(y));
        }
        surface->MarkDirty();
    }
    root.m_surface = surface;
    return surface;
}

// Classifies a screen point from the inside out: client area, scroll bars, caption, and what is
// left is border. Each test relies on the earlier ones having failed.
LRESULT WindowAccess::HitTestLocked(const WindowObject& window, POINT screen)
{
    const POINT origin = ScreenOriginLocked(window);
    const POINT p{screen.x - origin.x, screen.y - origin.y};
    const RECT whole{0, 0, window.m_rect.right - window.m_rect.left, window.m_rect.bottom - window.m_rect.top};
    if (!PtInRect(&whole, p)) {
        return HTNOWHERE;
    }
    const RECT client = ClientAreaLocked(window);
    if (PtInRect(&client, p)) {
        return HTCLIENT;
    }
    for (int bar : {SB_VERT, SB_HORZ}) {
        RECT area{};
        if (ScrollBarRects(window, bar, &area, nullptr) && PtInRect(&area, p)) {
            return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
        }
    }
    const RECT insets = FrameInsets(window.m_style, window.m_exStyle);
    // The caption is the band of SM_CYCAPTION rows directly above the bottom of the top inset;
    // frame rows above that band fall through to HTBORDER.
    if ((window.m_style & WS_CAPTION) == WS_CAPTION && p.y >= insets.top - GetSystemMetrics(SM_CYCAPTION) &&
        p.y < insets.top) {
        if ((window.m_style & WS_SYSMENU) && p.x >= whole.right - insets.right - GetSystemMetrics(SM_CXSIZE) - 2) {
            return HTCLOSE;
        }
        return HTCAPTION;
    }
    return HTBORDER;
}

// Finds the topmost direct child at a point given in the parent's client coordinates, the same
// system as the children's rectangles. It does not look into grandchildren. The flags test the
// child's own style bits, and windows in skip are passed over whatever the flags say.
HWND WindowAccess::ChildFromPointLocked(const WindowObject& parent, POINT client, UINT flags,
                                        const std::vector<HWND>& skip)
{
    for (HWND c : parent.m_children) {
        const WindowObject* w = FindLocked(c);
        if (w == nullptr || !PtInRect(&w->m_rect, client) || std::find(skip.begin(), skip.end(), c) != skip.end()) {
            continue;
        }
        if ((flags & CWP_SKIPINVISIBLE) && !(w->m_style & WS_VISIBLE)) {
            continue;
        }
        if ((flags & CWP_SKIPDISABLED) && (w->m_style & WS_DISABLED)) {
            continue;
        }
        if ((flags & CWP_SKIPTRANSPARENT) && (w->m_exStyle & WS_EX_TRANSPARENT)) {
            continue;
        }
        return c;
    }
    return nullptr;
}

// Picks the first visible top-level window under the point, then descends from child to child. A
// top-level rectangle is already in screen coordinates and is compared directly. Windows in skip
// are passed over at every level.
HWND WindowAccess::WindowFromPoint(POINT screen, const std::vector<HWND>& skip)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    for (HWND top : Registry().zOrder) {
        const WindowObject* w = FindLocked(top);
        if (w == nullptr || !(w->m_style & WS_VISIBLE) || !PtInRect(&w->m_rect, screen) ||
            std::find(skip.begin(), skip.end(), top) != skip.end()) {
            continue;
        }
        // Down through the visible, enabled children under the point.
        for (;;) {
            const POINT origin = ScreenOriginLocked(*w);
            const RECT client = ClientAreaLocked(*w);
            const POINT p{screen.x - origin.x - client.left, screen.y - origin.y - client.top};
            // p is relative to the client area, so the offset is added back for the test. A point
            // on the frame or a scroll bar belongs to this window, and its children are not
            // searched.
            if (!PtInRect(&client, POINT{p.x + client.left, p.y + client.top})) {
                return w->m_hwnd;
            }
            const HWND child = ChildFromPointLocked(*w, p, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT, skip);
            const WindowObject* c = child != nullptr ? FindLocked(child) : nullptr;
            // Disabled children are deliberately not skipped in the search above. One that is hit
            // ends the descent and its parent gets the point, rather than a sibling lying beneath
            // the disabled child.
            if (c == nullptr || (c->m_style & WS_DISABLED)) {
                return w->m_hwnd;
            }
            w = c;
        }
    }
    return nullptr;
}

// The client size as a rectangle starting at 0,0. False, with rect untouched, if the window is not
// found.
bool WindowAccess::ClientRect(HWND hwnd, RECT* rect)
{
    return WithWindow(hwnd, [&](WindowObject& window) {
        const RECT client = ClientAreaLocked(window);
        *rect = RECT{0, 0, client.right - client.left, client.bottom - client.top};
    });
}

// The screen position of the window's corner or, with client set, of its client area's corner. The
// conversion functions below build on the latter.
bool WindowAccess::ScreenOrigin(HWND hwnd, bool client, POINT* origin)
{
    return WithWindow(hwnd, [&](WindowObject& window) {
        *origin = ScreenOriginLocked(window);
        if (client) {
            const RECT area = ClientAreaLocked(window);
            origin->x += area.left;
            origin->y += area.top;
        }
    });
}

// Moves, sizes, restacks, shows or hides a window in steps: read the old state, announce the
// change, store it, then update surface, visibility, activation and painting, and report it.
// Messages are sent between the locked sections, not inside them, because a handler may call back
// into functions that take the same mutex. A handler may also destroy the window, so later steps
// look it up again.
BOOL WindowAccess::SetPosition(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    RECT old{};
    bool topLevel = false;
    bool wasVisible = false;
    bool child = false;
    if (!WithWindow(hwnd, [&](WindowObject& window) {
            old = window.m_rect;
            topLevel = window.m_parent == nullptr;
            wasVisible = (window.m_style & WS_VISIBLE) != 0;
            child = (window.m_style & WS_CHILD) != 0;
        })) {
        return FALSE;
    }
    // Show and hide count only when they change something; the messages carry them as they apply.
    const bool showing = (flags & SWP_SHOWWINDOW) && !wasVisible;
    // With both flags given, showing wins.
    const bool hiding = (flags & SWP_HIDEWINDOW) && !(flags & SWP_SHOWWINDOW) && wasVisible;
    flags &= ~(SWP_SHOWWINDOW | SWP_HIDEWINDOW);
    flags |= showing ? SWP_SHOWWINDOW : (hiding ? SWP_HIDEWINDOW : 0);
    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    // The caller's coordinates are ignored under SWP_NOMOVE, and the size under SWP_NOSIZE; the
    // old values take their place so that the message handlers see the real ones.
    if (flags & SWP_NOMOVE) {
        pos.x = old.left;
        pos.y = old.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = old.right - old.left;
        pos.cy = old.bottom - old.top;
    }
    // A move to the same place, or a resize to the same size below, is marked as no change.
    if (pos.x == old.left && pos.y == old.top) {
        pos.flags |= SWP_NOMOVE;
    }
    if (pos.cx == old.right - old.left && pos.cy == old.bottom - old.top) {
        pos.flags |= SWP_NOSIZE;
    }
    const bool zOrder = !(flags & SWP_NOZORDER);
    // A call that changes nothing sends no messages: the same rectangle with SWP_NOZORDER is
    // silent, while a request for a new z-order is reported even if the position stays.
    const bool reported =
        (pos.flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE) || zOrder || showing || hiding;
    if (reported) {
        if (!(flags & SWP_NOSENDCHANGING)) {
            SendMessageW(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        }
    }
    // Built from pos after the message, so a WM_WINDOWPOSCHANGING handler can adjust position and
    // size. Negative sizes become zero.
    const RECT now{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
    const bool changed = !EqualRect(&now, &old);
    HWND parent = nullptr;
    RECT oldInParent = old;
    if (!WithWindow(hwnd, [&](WindowObject& window) {
            window.m_rect = now;
            parent = window.m_parent;
            // The old rectangle is relative to the parent's client area; adding the client offset
            // turns it into the window coordinates used for the redraw below.
            if (WindowObject* p = ParentLocked(window)) {
                const RECT client = ClientAreaLocked(*p);
                OffsetRect(&oldInParent, client.left, client.top);
            }
            if (!zOrder) {
                return;
            }
            // Children are ordered among their siblings, top-level windows in the registry's list.
            // In both, the front is the top.
            std::vector<HWND>& list = parent != nullptr ? FindLocked(parent)->m_children : Registry().zOrder;
            // A window that is not in the list is not added to it here.
            if (std::find(list.begin(), list.end(), hwnd) == list.end()) {
                return;
            }
            // Removed before the new place is searched, so that the position found is still right
            // at the insertion. With A, B, C, putting A after B gives B, A, C.
            std::erase(list, hwnd);
            if (insertAfter == HWND_BOTTOM) {
                list.push_back(hwnd);
            } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
                list.insert(list.begin(), hwnd);
            } else {
                const auto after = std::find(list.begin(), list.end(), insertAfter);
                // Directly below insertAfter, or on top if that window is not in the same list.
                list.insert(after == list.end() ? list.begin() : after + 1, hwnd);
            }
        })) {
        return FALSE;
    }
    // Fits an existing surface to the new size before anything is redrawn. A window that has no
    // surface yet does not get one here.
    if (topLevel) {
        WithWindow(hwnd, [](WindowObject& window) {
            if (window.m_surface) {
                SurfaceLocked(window);
            }
        });
    }
    if (showing || hiding) {
        ShowChange(hwnd, showing);
    }
    // A top-level window shown without SWP_NOACTIVATE becomes the active window before it hears
    // WM_WINDOWPOSCHANGED, as on Windows.
    if (showing && !child && !(flags & SWP_NOACTIVATE) && ThreadOf(hwnd) == CurrentThreadId()) {
        SetActiveWindow(hwnd);
    }
    // A new z-order needs repainting even when the rectangle is the same, since other parts may
    // now be covered or uncovered.
    if ((changed || zOrder) && !(flags & SWP_NOREDRAW)) {
        if (parent != nullptr) {
            // The parent shows again where the window was (its rectangle in window coordinates).
            const gdi::Region uncovered(oldInParent);
            Redraw(parent, nullptr, &uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
        }
        Redraw(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    // Showing, activating or redrawing may have run code that destroyed the window, so it is
    // checked once more before the final message.
    if (reported && IsWindow(hwnd)) {
        SendMessageW(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    }
    return TRUE;
}

}  // namespace wren::rt

using wren::rt::WindowAccess;

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint)
{
    // SWP_NOZORDER makes the null insertAfter meaningless, so the stacking order stays.
    return WindowAccess::SetPosition(hWnd, nullptr, X, Y, nWidth, nHeight,
                                     SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

// Shows or hides with SWP_SHOWWINDOW / SWP_HIDEWINDOW inside the position change (no WM_SHOWWINDOW:
// only ShowWindow sends that).
BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags)
{
    return WindowAccess::SetPosition(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags);
}

BOOL BringWindowToTop(HWND hWnd)
{
    // The zeros are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the z-order changes,
    // without activation.
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    if (lpRect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT rect{};
    POINT origin{};
    // Only the size is taken from Rect. The position comes from ScreenOrigin, as a child's stored
    // rectangle is relative to its parent.
    if (!WindowAccess::Rect(hWnd, &rect) || !WindowAccess::ScreenOrigin(hWnd, false, &origin)) {
        return FALSE;
    }
    *lpRect = RECT{origin.x, origin.y, origin.x + rect.right - rect.left, origin.y + rect.bottom - rect.top};
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    return lpRect != nullptr && WindowAccess::ClientRect(hWnd, lpRect) ? TRUE : FALSE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    POINT origin{};
    if (lpPoint == nullptr || !WindowAccess::ScreenOrigin(hWnd, true, &origin)) {
        return FALSE;
    }
    lpPoint->x += origin.x;
    lpPoint->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    POINT origin{};
    if (lpPoint == nullptr || !WindowAccess::ScreenOrigin(hWnd, true, &origin)) {
        return FALSE;
    }
    lpPoint->x -= origin.x;
    lpPoint->y -= origin.y;
    return TRUE;
}

// Moves points from one window's client coordinates to another's; a null window stands for the
// screen, with origin 0,0. With client origins 100,50 and 30,20, each point moves by 70,30. The
// result packs the low 16 bits of both offsets, so it is 0 for equal origins as well as on
// failure.
int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints)
{
    POINT from{0, 0};
    POINT to{0, 0};
    if ((hWndFrom != nullptr && !WindowAccess::ScreenOrigin(hWndFrom, true, &from)) ||
        (hWndTo != nullptr && !WindowAccess::ScreenOrigin(hWndTo, true, &to))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    const LONG dx = from.x - to.x;
    const LONG dy = from.y - to.y;
    for (UINT i = 0; lpPoints != nullptr && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// Grows a client rectangle to the window rectangle around it, the reverse of ClientAreaLocked
// without scroll bars. With insets 3, 22, 3 and 3, {0, 0, 100, 50} becomes {-3, -22, 103, 53}. The
// menu argument has no effect.
BOOL AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL, DWORD dwExStyle)
{
    if (lpRect == nullptr) {
        return FALSE;
    }
    const RECT insets = wren::rt::FrameInsets(dwStyle, dwExStyle);
    lpRect->left -= insets.left;
    lpRect->top -= insets.top;
    lpRect->right += insets.right;
    lpRect->bottom += insets.bottom;
    return TRUE;
}

HWND WindowFromPoint(POINT Point)
{
    // Windows of the calling thread that answer HTTRANSPARENT let the point through.
    std::vector<HWND> transparent;
    for (;;) {
        const HWND found = WindowAccess::WindowFromPoint(Point, transparent);
        // A window of another thread is returned without being asked. The search has released the
        // registry lock by now, so the handler of WM_NCHITTEST can use window functions.
        if (found == nullptr || WindowAccess::ThreadOf(found) != GetCurrentThreadId() ||
            SendMessageW(found, WM_NCHITTEST, 0, MAKELPARAM(Point.x, Point.y)) != HTTRANSPARENT) {
            return found;
        }
        // The next search passes over this window and finds what lies beneath it.
        transparent.push_back(found);
    }
}

// Three outcomes: null when the point is outside the client area or the window is unknown, the
// matching direct child, or hwnd itself when no child matches.
HWND ChildWindowFromPointEx(HWND hwnd, POINT pt, UINT flags)
{
    HWND found = nullptr;
    bool inside = false;
    if (!WindowAccess::WithWindow(hwnd, [&](wren::WindowObject& window) {
            const RECT area = WindowAccess::ClientAreaLocked(window);
            // Shifted to start at 0,0, because pt is in client coordinates.
            const RECT client{0, 0, area.right - area.left, area.bottom - area.top};
            inside = PtInRect(&client, pt) != FALSE;
            if (inside) {
                found = WindowAccess::ChildFromPointLocked(window, pt, flags);
            }
        })) {
        return nullptr;
    }
    if (!inside) {
        return nullptr;
    }
    return found != nullptr ? found : hwnd;
}

HWND ChildWindowFromPoint(HWND hWndParent, POINT Point) { return ChildWindowFromPointEx(hWndParent, Point, CWP_ALL); }

HWND RealChildWindowFromPoint(HWND hwndParent, POINT ptParentClientCoords)
{
    // Disabled children are still found, as CWP_SKIPDISABLED is not passed.
    return ChildWindowFromPointEx(hwndParent, ptParentClientCoords, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

BOOL IsIconic(HWND hWnd)
{
    DWORD style = 0;
    // Read from the style bit alone; an unknown window gives FALSE.
    return WindowAccess::Style(hWnd, &style) && (style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hWnd)
{
    DWORD style = 0;
    return WindowAccess::Style(hWnd, &style) && (style & WS_MAXIMIZE) ? TRUE : FALSE;
}
