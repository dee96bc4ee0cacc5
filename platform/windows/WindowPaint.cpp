// Painting: update regions, WM_PAINT / WM_NCPAINT / WM_ERASEBKGND, RedrawWindow and its flags,
// window device contexts, scrolling the client area, the default drawing of the non-client area
// and the default colours of controls.

#include "platform/windows/WindowInternal.h"

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/SystemLook.h"
#include "platform/threading/SyncCore.h"
#include "platform/threading/ThreadState.h"
#include "platform/windows/MessageQueue.h"

#include <cwchar>
#include <utility>

namespace wren::rt {
namespace {

// Whether RedrawWindow's flags take the children of a window along.
bool IncludesChildren(UINT flags, DWORD style)
{
    // RDW_ALLCHILDREN wins even when RDW_NOCHILDREN is set too. With neither flag the style
    // decides: a parent without WS_CLIPCHILDREN takes its children along.
    return (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(style & WS_CLIPCHILDREN));
}

// Values from 1 to COLOR_MENUBAR + 1 are read as a colour index plus one, anything larger as a
// real brush handle. COLOR_WINDOW is 5, so a class value of 6 gives GetSysColorBrush(5). Null
// comes back as null, which WM_ERASEBKGND takes as "no background".
HBRUSH BrushOfClassValue(HBRUSH value)
{
    // A class brush of COLOR_xxx + 1 stands for the system colour's brush.
    const auto number = reinterpret_cast<ULONG_PTR>(value);
    if (number != 0 && number <= COLOR_MENUBAR + 1) {
        return GetSysColorBrush(static_cast<int>(number) - 1);
    }
    return value;
}

}  // namespace

// Works out afresh whether the window has anything to paint and hands the answer to the message
// queue's side. It has to run after a change to m_update, m_internalPaint or m_ncPaint, or the
// pending state goes stale. m_erase does not count by itself.
void WindowAccess::UpdatePaintStateLocked(WindowObject& window)
{
    const bool pending = window.m_state == State::Alive && VisibleLocked(window) &&
                         (!window.m_update.Empty() || window.m_internalPaint || window.m_ncPaint);
    const int depth = DepthLocked(window);
    // SyncMutex guards the pending state, so it is taken only after the window's own fields have
    // been read.
    SyncGuard lock(SyncMutex());
    SetPaintPendingLocked(window.m_threadId, window.m_hwnd, depth, pending);
}

// Applies the flags to one window and then, by recursion, to the children under the area. The area
// is in window coordinates, with 0,0 at the outer corner of the frame, while m_update is kept in
// client coordinates.
void WindowAccess::ApplyRedrawLocked(WindowObject& window, const gdi::Region& area, UINT flags,
                                     std::vector<HWND>& affected)
{
    // This return also skips the other flags and the children. Validating a hidden window still
    // goes through.
    if (!VisibleLocked(window) && (flags & RDW_INVALIDATE)) {
        return;  // hidden windows collect nothing; showing them invalidates them whole
    }
    const RECT client = ClientAreaLocked(window);
    // With the client area starting at 4,24 in the window, an area of {4,24,14,34} is stored as
    // {0,0,10,10}.
    const gdi::Region clientArea = area.Intersect(gdi::Region(client)).Offset(-client.left, -client.top);
    // Whatever lies outside the client rectangle counts as frame. An area equal to the client
    // rectangle therefore never asks for WM_NCPAINT, even with RDW_FRAME set.
    const bool touchesFrame = !area.Subtract(gdi::Region(client)).Empty();
    if (flags & RDW_INVALIDATE) {
        window.m_update = window.m_update.Union(clientArea);
        // The erase request is sticky: a later invalidation without RDW_ERASE does not cancel one
        // that is still waiting.
        window.m_erase = window.m_erase || ((flags & RDW_ERASE) && !clientArea.Empty());
        window.m_ncPaint = window.m_ncPaint || ((flags & RDW_FRAME) && touchesFrame);
    }
    if (flags & RDW_INTERNALPAINT) {
        window.m_internalPaint = true;
    }
    if (flags & RDW_VALIDATE) {
        window.m_update = window.m_update.Subtract(clientArea);
        // Once nothing is left to paint there is nothing to erase either; RDW_NOERASE drops the
        // request even while part of the region remains.
        if (window.m_update.Empty() || (flags & RDW_NOERASE)) {
            window.m_erase = false;
        }
        if ((flags & RDW_NOFRAME) && touchesFrame) {
            window.m_ncPaint = false;
        }
    }
    if (flags & RDW_NOINTERNALPAINT) {
        window.m_internalPaint = false;
    }
    UpdatePaintStateLocked(window);
    affected.push_back(window.m_hwnd);
    if (!IncludesChildren(flags, window.m_style)) {
        return;
    }
    // The children get the part of the area over them, their frames included.
    const UINT childFlags = flags | ((flags & RDW_INVALIDATE) ? RDW_FRAME : 0);
    // Children are cut to the parent's client area, so the part of the area over the parent's
    // frame never reaches them.
    const gdi::Region inClient = area.Intersect(gdi::Region(client));
    for (HWND c : std::vector<HWND>(window.m_children)) {
        WindowObject* child = FindLocked(c);
        if (child == nullptr) {
            continue;
        }
        // A child's m_rect is relative to the parent's client area. Adding the client origin
        // brings it into the parent's window coordinates, where the area is: a child at 10,10
        // under a client origin of 4,24 lies at 14,34. The offset by -childRect below then gives
        // the child's own window coordinates.
        RECT childRect = child->m_rect;
        OffsetRect(&childRect, client.left, client.top);
        const gdi::Region over = inClient.Intersect(gdi::Region(childRect));
        if (!over.Empty()) {
            ApplyRedrawLocked(*child, over.Offset(-childRect.left, -childRect.top), childFlags, affected);
        }
    }
}

// Both rect and region are in client coordinates, and the region wins if both are given. Marking
// happens inside WithWindow; painting at once happens after it, because that sends messages whose
// handlers may come back into this class. FALSE means that the window was not found.
BOOL WindowAccess::Redraw(HWND hwnd, const RECT* rect, const gdi::Region* region, UINT flags)
{
    if (hwnd == nullptr) {
        // The desktop: every top-level window.
        for (HWND top : TopLevel(0)) {
            // The rectangle and region are dropped here, so each top-level window is treated
            // whole, frame and children included.
            Redraw(top, nullptr, nullptr, flags | RDW_ALLCHILDREN | RDW_FRAME);
        }
        return TRUE;
    }
    std::vector<HWND> affected;
    if (!WithWindow(hwnd, [&](WindowObject& window) {
            const RECT client = ClientAreaLocked(window);
            gdi::Region area;
            if (region != nullptr) {
                area = region->Offset(client.left, client.top);
            } else if (rect != nullptr) {
                RECT r = *rect;
                OffsetRect(&r, client.left, client.top);
                area = gdi::Region(r);
            } else if (flags & RDW_FRAME) {
                // With neither region nor rectangle, RDW_FRAME widens the area to the whole
                // window; otherwise only the client area is meant.
                area = gdi::Region(
                    RECT{0, 0, window.m_rect.right - window.m_rect.left, window.m_rect.bottom - window.m_rect.top});
            } else {
                area = gdi::Region(client);
            }
            ApplyRedrawLocked(window, area, flags, affected);
        })) {
        return FALSE;
    }
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        // RDW_ERASENOW without RDW_UPDATENOW stops after the frame and the background and leaves
        // WM_PAINT pending.
        PaintNow(hwnd, flags, !(flags & RDW_UPDATENOW));
    }
    return TRUE;
}

// Sends WM_ERASEBKGND ahead of WM_PAINT. Only the erase flag is taken; m_update stays, so the
// painting itself is still due. The flag is cleared before the message goes out, so a handler that
// comes back here does not erase a second time.
void WindowAccess::EraseNow(HWND hwnd)
{
    gdi::Region update;
    bool erase = false;
    WithWindow(hwnd, [&](WindowObject& window) {
        erase = window.m_erase;
        window.m_erase = false;
        update = window.m_update;
    });
    if (!erase) {
        return;
    }
    // The DC is limited to the update region and leaves out the children whatever the window's
    // style, so valid pixels and child windows are not wiped.
    HDC hdc = MakeDc(hwnd, true, true, &update);
    if (hdc != nullptr) {
        SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
        ReleaseDC(hwnd, hdc);
    }
}

// Paints a window and its children synchronously, without waiting for the queue: frame first, then
// background, then content, and the parent before its children. State is copied under WithWindow
// and the messages are sent afterwards.
void WindowAccess::PaintNow(HWND hwnd, UINT flags, bool eraseOnly)
{
    bool ncPaint = false;
    bool paint = false;
    std::vector<HWND> children;
    DWORD style = 0;
    if (!WithWindow(hwnd, [&](WindowObject& window) {
            if (!VisibleLocked(window) || window.m_threadId != CurrentThreadId()) {
                // Leaving early keeps ncPaint and paint false and children empty, so a hidden
                // window, or one of another thread, gets no WM_NCPAINT or WM_PAINT from here and
                // its children are not visited.
                return;
            }
            ncPaint = window.m_ncPaint;
            // Cleared before WM_NCPAINT is sent, so that a BeginPaint in between does not send it
            // again. m_update is left alone, since BeginPaint in the WM_PAINT handler is what
            // empties it.
            window.m_ncPaint = false;
            paint = !window.m_update.Empty() || window.m_internalPaint;
            style = window.m_style;
            children = window.m_children;
            UpdatePaintStateLocked(window);
        })) {
        return;
    }
    if (ncPaint) {
        SendMessageW(hwnd, WM_NCPAINT, 1, 0);
    }
    EraseNow(hwnd);
    if (paint && !eraseOnly) {
        SendMessageW(hwnd, WM_PAINT, 0, 0);
    }
    if (IncludesChildren(flags, style)) {
        for (HWND child : children) {
            PaintNow(child, flags, eraseOnly);
        }
    }
}

// A window draws on the surface of its root window, so a DC is that surface plus an origin and a
// visible region. The origin moves 0,0 to the corner of the window or, with client set, of the
// client area. The caller gives the DC back through ReleaseDC or EndPaint, which delete it.
HDC WindowAccess::MakeDc(HWND hwnd, bool client, bool clipChildren, const gdi::Region* limit)
{
    std::shared_ptr<gdi::Surface> surface;
    POINT origin{};
    gdi::Region visible;
    if (!WithWindow(hwnd, [&](WindowObject& window) {
            WindowObject* root = RootLocked(window);
            if (root->m_messageOnly) {
                // Leaves surface unset while the lookup still succeeds, so the caller gets a
                // usable DC on the substitute surface below instead of null.
                return;
            }
            surface = SurfaceLocked(*root);
            origin = RootOffsetLocked(window);
            if (client) {
                const RECT area = ClientAreaLocked(window);
                origin.x += area.left;
                origin.y += area.top;
            }
            visible = VisibleRegionLocked(window, client, clipChildren);
            // The limit comes in the DC's own coordinates and is shifted to those of the root. A
            // null limit means no limit, whereas an empty region leaves nothing to draw on.
            if (limit != nullptr) {
                visible = visible.Intersect(limit->Offset(origin.x, origin.y));
            }
        })) {
        return nullptr;
    }
    if (!surface) {
        // Message-only windows draw nowhere.
        surface = gdi::Surface::Create(1, 1);
    }
    return gdi::MakeSurfaceDc(surface, origin, visible, hwnd, nullptr);
}

// Sends what is due for the frame, takes over the update region and returns a DC clipped to it.
// The frame goes first because its handler can run any code, including more invalidation, which
// the region read afterwards then includes.
HDC WindowAccess::BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    if (ps == nullptr) {
        return nullptr;
    }
    bool ncPaint = false;
    // Reading and clearing in one step under WithWindow keeps the frame from being painted twice.
    if (!WithWindow(hwnd, [&](WindowObject& window) { ncPaint = std::exchange(window.m_ncPaint, false); })) {
        return nullptr;
    }
    if (ncPaint) {
        SendMessageW(hwnd, WM_NCPAINT, 1, 0);
    }
    gdi::Region update;
    bool erase = false;
    DWORD style = 0;
    WithWindow(hwnd, [&](WindowObject& window) {
        // Cutting with the present client area keeps anything outside it out of rcPaint.
        update = window.m_update.Intersect(ClientRegionOfLocked(window));
        erase = window.m_erase;
        style = window.m_style;
        // The window becomes valid here, before any drawing. Invalidation made during
        // WM_ERASEBKGND or the program's painting thus counts as new and brings another WM_PAINT;
        // clearing later would lose it, and not clearing would keep WM_PAINT pending.
        window.m_update = gdi::Region();
        window.m_erase = false;
        window.m_internalPaint = false;
        UpdatePaintStateLocked(window);
    });
    HDC hdc = MakeDc(hwnd, true, (style & WS_CLIPCHILDREN) != 0, &update);
    *ps = PAINTSTRUCT{};
    ps->hdc = hdc;
    // This is only the bounding box. Pending parts {0,0,10,10} and {50,50,60,60} give {0,0,60,60},
    // though the DC still clips to the two parts.
    ps->rcPaint = update.Box();
    ps->fErase = TRUE;
    if (erase && hdc != nullptr) {
        ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0 ? TRUE : FALSE;
    }
    return hdc;
}

// Reads the update region without validating it. The copy is made before a due erase is carried
// out, so what the WM_ERASEBKGND handler invalidates is not in the result.
bool WindowAccess::UpdateRegion(HWND hwnd, gdi::Region* region, bool erase)
{
    bool pendingErase = false;
    if (!WithWindow(hwnd, [&](WindowObject& window) {
            *region = window.m_update;
            pendingErase = window.m_erase;
        })) {
        return false;
    }
    if (erase && pendingErase) {
        EraseNow(hwnd);
    }
    return true;
}

// ClientAreaLocked gives the rectangle in window coordinates; here it is moved to 0,0 to match
// m_update.
gdi::Region WindowAccess::ClientRegionOfLocked(const WindowObject& window)
{
    const RECT client = ClientAreaLocked(window);
    return gdi::Region(RECT{0, 0, client.right - client.left, client.bottom - client.top});
}

// Moves pixels, pending paint and, on request, children, and reports the strip that was uncovered.
// In a 100 by 100 client area with dy = -10 the source is {0,0,100,100}, the target {0,0,100,90}
// and the uncovered strip {0,90,100,100}. The result is the kind of that region, or ERROR for an
// unknown window.
int WindowAccess::Scroll(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRgn,
                         RECT* updateRect, UINT flags)
{
    RECT client{};
    if (!ClientRect(hwnd, &client)) {
        return ERROR;
    }
    const RECT scrollArea = scroll != nullptr ? *scroll : client;
    RECT clipArea = clip != nullptr ? *clip : client;
    IntersectRect(&clipArea, &clipArea, &client);
    RECT source{};
    IntersectRect(&source, &scrollArea, &clipArea);
    RECT moved = source;
    OffsetRect(&moved, dx, dy);
    RECT target{};
    // Pixels that would land outside the clip area are dropped. If the distance exceeds the area,
    // the target is empty and all of the source counts as uncovered.
    IntersectRect(&target, &moved, &clipArea);
    // The pixels move within the window's visible client area, children's pixels included.
    if (HDC hdc = MakeDc(hwnd, true, false, nullptr)) {
        HRGN clipRegion = CreateRectRgnIndirect(&target);
        SelectClipRgn(hdc, clipRegion);
        // SelectClipRgn works with a copy of the region, so the handle can go at once.
        DeleteObject(clipRegion);
        BitBlt(hdc, source.left + dx, source.top + dy, source.right - source.left, source.bottom - source.top, hdc,
               source.left, source.top, SRCCOPY);
        ReleaseDC(hwnd, hdc);
    }
    const gdi::Region uncovered = gdi::Region(source).Subtract(gdi::Region(target));
    std::vector<HWND> children;
    WithWindow(hwnd, [&](WindowObject& window) {
        // What was waiting to be painted moves along.
        const gdi::Region inside = window.m_update.Intersect(gdi::Region(source));
        window.m_update =
            window.m_update.Subtract(inside).Union(inside.Offset(dx, dy).Intersect(gdi::Region(clipArea)));
        UpdatePaintStateLocked(window);
        if (flags & SW_SCROLLCHILDREN) {
            for (HWND c : window.m_children) {
                const WindowObject* child = FindLocked(c);
                RECT overlap{};
                // With no scroll rectangle all children move; otherwise only those that overlap
                // it. They are just collected here and moved after WithWindow has returned.
                if (child != nullptr && (scroll == nullptr || IntersectRect(&overlap, &child->m_rect, &scrollArea))) {
                    children.push_back(c);
                }
            }
        }
    });
    for (HWND child : children) {
        RECT rect{};
        Rect(child, &rect);
        // SWP_NOREDRAW because the children's pixels have already been moved by the BitBlt above.
        SetPosition(child, nullptr, rect.left + dx, rect.top + dy, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    // Either flag invalidates the strip. With neither, the caller learns of it only through
    // updateRgn, updateRect and the result, and has to repaint it itself.
    if (flags & (SW_INVALIDATE | SW_ERASE)) {
        Redraw(hwnd, nullptr, &uncovered,
               RDW_INVALIDATE | ((flags & SW_ERASE) ? RDW_ERASE : 0) |
                   ((flags & SW_SCROLLCHILDREN) ? RDW_ALLCHILDREN : 0));
    }
    if (updateRgn != nullptr) {
        gdi::AssignRegion(updateRgn, uncovered);
    }
    if (updateRect != nullptr) {
        *updateRect = uncovered.Box();
    }
    return uncovered.Kind();
}

// Draws the frame from the outside in. The rectangle r starts as the whole window and shrinks by
// each layer drawn, so border, caption and client edge must keep this order. State is copied
// first, and drawing is done in window coordinates.
void WindowAccess::DrawNonClient(HWND hwnd)
{
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT whole{};
    RECT client{};
    RECT insets{};
    std::wstring caption;
    bool active = false;
    bool closeGrayed = false;
    // SB_HORZ is 0 and SB_VERT is 1, so the bar codes serve as indexes.
    RECT bars[2]{};
    bool shown[2]{};
    if (!WithWindow(hwnd, [&](WindowObject& window) {
            style = window.m_style;
            exStyle = window.m_exStyle;
            whole = RECT{0, 0, window.m_rect.right - window.m_rect.left, window.m_rect.bottom - window.m_rect.top};
            client = ClientAreaLocked(window);
            insets = FrameInsets(style, exStyle);
            caption = window.m_text;
            // The caption looks active for the foreground window and also for the active window of
            // its own thread.
            active = Registry().foreground == window.m_hwnd ||
                     Registry().threadInput[window.m_threadId].active == window.m_hwnd;
            for (int bar : {SB_HORZ, SB_VERT}) {
                shown[bar] = ScrollBarRects(window, bar, &bars[bar], nullptr);
            }
        })) {
        return;
    }
    if (HMENU menu = (style & WS_SYSMENU) ? GetSystemMenu(hwnd, FALSE) : nullptr) {
        closeGrayed = (GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
    }
    HDC hdc = MakeDc(hwnd, false, false, nullptr);
    if (hdc == nullptr) {
        return;
    }
    // Keeps every fill below off the client area, whose content is not repainted by WM_NCPAINT.
    ExcludeClipRect(hdc, client.left, client.top, client.right, client.bottom);
    RECT r = whole;
    // WS_CAPTION contains WS_DLGFRAME, so a window with a caption takes this branch and never the
    // thin border below.
    if (style & WS_THICKFRAME || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // The raised edge has used 2 pixels and BF_ADJUST has taken them off r. A frame metric of
        // 4 thus leaves two rings in the face colour.
        const int rest = ((style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME)) - 2;
        for (int i = 0; i < rest; ++i) {
            FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&r, -1, -1);
        }
    } else if (style & WS_BORDER) {
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    // The whole mask is compared because WS_CAPTION is two bits, and WS_BORDER alone would pass a
    // plain test.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const int height = GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
        // The last row of the caption height is a separating line: a height of 19 gives 18 rows of
        // bar and 1 of face colour.
        RECT bar{r.left, r.top, r.right, r.top + height - 1};
        FillRect(hdc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        RECT line{r.left, bar.bottom, r.right, bar.bottom + 1};
        FillRect(hdc, &line, GetSysColorBrush(COLOR_BTNFACE));
        LOGFONTW lf = gdi::MessageFont();
        lf.lfWeight = FW_BOLD;
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ oldFont = SelectObject(hdc, font);
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT text = bar;
        text.left += 3;
        if (style & WS_SYSMENU) {
            // Ends the text before the close button, so a long caption is shortened with an
            // ellipsis instead of running under it.
            text.right -= GetSystemMetrics(SM_CXSIZE) + 2;
            RECT close{bar.right - GetSystemMetrics(SM_CXSIZE) + 2, bar.top + 2, bar.right - 2, bar.bottom - 2};
            DrawFrameControl(hdc, &close, DFC_CAPTION, DFCS_CAPTIONCLOSE | (closeGrayed ? DFCS_INACTIVE : 0));
        }
        DrawTextW(hdc, caption.c_str(), static_cast<int>(caption.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The old font goes back first, since a font must not be deleted while it is selected into
        // a DC.
        SelectObject(hdc, oldFont);
        DeleteObject(font);
        r.top += height;
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    } else if (exStyle & WS_EX_STATICEDGE) {
        DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    }
    for (int bar : {SB_HORZ, SB_VERT}) {
        if (shown[bar]) {
            DrawScrollBar(hwnd, hdc, bar);
        }
    }
    if (shown[SB_HORZ] && shown[SB_VERT]) {
        // The square where the bars meet takes its columns from the vertical bar and its rows from
        // the horizontal one. Neither bar covers it.
        RECT corner{bars[SB_VERT].left, bars[SB_HORZ].top, bars[SB_VERT].right, bars[SB_HORZ].bottom};
        FillRect(hdc, &corner, GetSysColorBrush(COLOR_BTNFACE));
    }
    ReleaseDC(hwnd, hdc);
}

// Sets handled to true up front, and only the default case takes it back. A result of 0 therefore
// means something only together with handled.
LRESULT WindowAccess::DefaultPaintMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM, bool* handled)
{
    *handled = true;
    switch (message) {
    case WM_PAINT: {
        // The pair draws nothing but is needed: BeginPaint empties the update region, and without
        // that WM_PAINT would stay pending. The leading :: picks the global functions over the
        // member of the same name.
        PAINTSTRUCT ps;
        ::BeginPaint(hwnd, &ps);
        ::EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCPAINT: DrawNonClient(hwnd); return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = nullptr;
        WithWindow(hwnd, [&](WindowObject& window) { brush = BrushOfClassValue(window.m_class->background); });
        if (brush == nullptr) {
            // Returning 0 says that nothing was erased, and BeginPaint then leaves fErase set for
            // the program.
            return 0;
        }
        RECT client{};
        GetClientRect(hwnd, &client);
        // Filling the whole client area is fine because the DCs made by BeginPaint and EraseNow
        // are clipped to the update region.
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        auto hdc = reinterpret_cast<HDC>(wParam);
        // Edit fields and list boxes use the window colours, the others the button face. A scroll
        // bar differs only in the brush returned.
        const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
        const int background = field ? COLOR_WINDOW : COLOR_BTNFACE;
        SetTextColor(hdc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
        SetBkColor(hdc, GetSysColor(background));
        return reinterpret_cast<LRESULT>(
            GetSysColorBrush(message == WM_CTLCOLORSCROLLBAR ? COLOR_SCROLLBAR : background));
    }
    case WM_PRINTCLIENT: return 0;
    default: *handled = false; return 0;
    }
}

}  // namespace wren::rt

using wren::rt::WindowAccess;

// Null stands for the screen. For a window, WS_CLIPCHILDREN decides whether drawing can reach its
// children; a handle that names no window yields null from MakeDc.
HDC GetDC(HWND hWnd)
{
    if (hWnd == nullptr) {
        return CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    }
    DWORD style = 0;
    WindowAccess::Style(hWnd, &style);
    return WindowAccess::MakeDc(hWnd, true, (style & WS_CLIPCHILDREN) != 0, nullptr);
}

HDC GetWindowDC(HWND hWnd)
{
    if (hWnd == nullptr) {
        return GetDC(nullptr);
    }
    // Here 0,0 is the outer corner of the window, and children are not clipped out whatever the
    // style.
    return WindowAccess::MakeDc(hWnd, false, false, nullptr);
}

HDC GetDCEx(HWND hWnd, HRGN hrgnClip, DWORD flags)
{
    if (hWnd == nullptr) {
        return GetDC(nullptr);
    }
    DWORD style = 0;
    WindowAccess::Style(hWnd, &style);
    const bool clipChildren = (flags & DCX_CLIPCHILDREN) || (style & WS_CLIPCHILDREN);
    HDC hdc = WindowAccess::MakeDc(hWnd, !(flags & DCX_WINDOW), clipChildren, nullptr);
    // The region is used only if one of the two flags says how; with both set, intersecting wins.
    if (hdc != nullptr && hrgnClip != nullptr && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) {
        ExtSelectClipRgn(hdc, hrgnClip, (flags & DCX_INTERSECTRGN) ? RGN_AND : RGN_DIFF);
    }
    return hdc;
}

// GetDC makes a new DC per call, so releasing means deleting. Fonts, colours or clipping set on it
// do not survive to the next GetDC.
int ReleaseDC(HWND, HDC hDC) { return DeleteDC(hDC) ? 1 : 0; }

HWND WindowFromDC(HDC hDC) { return static_cast<HWND>(wren::gdi::WindowOfDc(hDC)); }

HDC BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) { return WindowAccess::BeginPaint(hWnd, lpPaint); }

// Only frees the DC. The window was already validated in BeginPaint.
BOOL EndPaint(HWND, const PAINTSTRUCT* lpPaint)
{
    if (lpPaint != nullptr && lpPaint->hdc != nullptr) {
        DeleteDC(lpPaint->hdc);
    }
    return TRUE;
}

// A null rectangle means the whole client area, and a null window all top-level windows. RDW_FRAME
// is not passed, so the window's own frame is left alone.
BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    return WindowAccess::Redraw(hWnd, lpRect, nullptr, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    if (hRgn == nullptr) {
        return InvalidateRect(hWnd, nullptr, bErase);
    }
    const wren::gdi::Region region = wren::gdi::RegionOf(hRgn);
    return WindowAccess::Redraw(hWnd, nullptr, &region, RDW_INVALIDATE | (bErase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hWnd, const RECT* lpRect) { return WindowAccess::Redraw(hWnd, lpRect, nullptr, RDW_VALIDATE); }

BOOL ValidateRgn(HWND hWnd, HRGN hRgn)
{
    if (hRgn == nullptr) {
        return ValidateRect(hWnd, nullptr);
    }
    const wren::gdi::Region region = wren::gdi::RegionOf(hRgn);
    return WindowAccess::Redraw(hWnd, nullptr, &region, RDW_VALIDATE);
}

// Reports the bounding box and whether anything is pending. The window stays invalid, so WM_PAINT
// still follows.
BOOL GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase)
{
    wren::gdi::Region region;
    if (!WindowAccess::UpdateRegion(hWnd, &region, bErase != FALSE)) {
        return FALSE;
    }
    if (lpRect != nullptr) {
        *lpRect = region.Box();
    }
    return region.Empty() ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hWnd, HRGN hRgn, BOOL bErase)
{
    wren::gdi::Region region;
    if (!WindowAccess::UpdateRegion(hWnd, &region, bErase != FALSE) || !wren::gdi::FindRegion(hRgn)) {
        return ERROR;
    }
    wren::gdi::AssignRegion(hRgn, region);
    return region.Kind();
}

BOOL UpdateWindow(HWND hWnd)
{
    if (!IsWindow(hWnd)) {
        return FALSE;
    }
    // As RDW_UPDATENOW | RDW_ALLCHILDREN: what is pending below the window is painted too.
    WindowAccess::PaintNow(hWnd, RDW_ALLCHILDREN, false);
    return TRUE;
}

BOOL RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags)
{
    // A region takes precedence, and lprcUpdate is then ignored.
    if (hrgnUpdate != nullptr) {
        const wren::gdi::Region region = wren::gdi::RegionOf(hrgnUpdate);
        return WindowAccess::Redraw(hWnd, nullptr, &region, flags);
    }
    return WindowAccess::Redraw(hWnd, lprcUpdate, nullptr, flags);
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

BOOL ScrollWindow(HWND hWnd, int XAmount, int YAmount, const RECT* lpRect, const RECT* lpClipRect)
{
    // Children move along only when the whole client area scrolls. The uncovered strip is always
    // invalidated with erasing.
    return WindowAccess::Scroll(hWnd, XAmount, YAmount, lpRect, lpClipRect, nullptr, nullptr,
                                SW_INVALIDATE | SW_ERASE | (lpRect == nullptr ? SW_SCROLLCHILDREN : 0)) != ERROR
               ? TRUE
               : FALSE;
}

int ScrollWindowEx(HWND hWnd, int dx, int dy, const RECT* prcScroll, const RECT* prcClip, HRGN hrgnUpdate,
                   LPRECT prcUpdate, UINT flags)
{
    return WindowAccess::Scroll(hWnd, dx, dy, prcScroll, prcClip, hrgnUpdate, prcUpdate, flags);
}

// Works on a DC alone, so no window is invalidated: the caller must repaint what hrgnUpdate or
// lprcUpdate report. Scrolling {0,0,50,50} by dx = 5 within the same clip leaves {0,0,5,50}.
BOOL ScrollDC(HDC hDC, int dx, int dy, const RECT* lprcScroll, const RECT* lprcClip, HRGN hrgnUpdate, LPRECT lprcUpdate)
{
    RECT box{};
    if (GetClipBox(hDC, &box) == ERROR) {
        return FALSE;
    }
    const RECT scroll = lprcScroll != nullptr ? *lprcScroll : box;
    RECT clip = lprcClip != nullptr ? *lprcClip : box;
    RECT target = scroll;
    OffsetRect(&target, dx, dy);
    IntersectRect(&target, &target, &clip);
    // The narrower clip is meant for the copy alone, so the DC's state is saved before and
    // restored after it.
    const int saved = SaveDC(hDC);
    IntersectClipRect(hDC, target.left, target.top, target.right, target.bottom);
    BitBlt(hDC, scroll.left + dx, scroll.top + dy, scroll.right - scroll.left, scroll.bottom - scroll.top, hDC,
           scroll.left, scroll.top, SRCCOPY);
    RestoreDC(hDC, saved);
    const wren::gdi::Region uncovered =
        wren::gdi::Region(scroll).Intersect(wren::gdi::Region(clip)).Subtract(wren::gdi::Region(target));
    if (hrgnUpdate != nullptr) {
        wren::gdi::AssignRegion(hrgnUpdate, uncovered);
    }
    if (lprcUpdate != nullptr) {
        *lprcUpdate = uncovered.Box();
    }
    return TRUE;
}
