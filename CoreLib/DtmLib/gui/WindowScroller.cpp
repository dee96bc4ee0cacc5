/*
 * Keeps a window's scroll bars and its content in line with one stored position per direction. A
 * size change goes through UpdateAxis for both directions, a scroll message through Step for one;
 * each returns a pixel distance that its caller gives to ScrollWindow. Axis holds references, so
 * both helpers change the scroller's own fields although they take it by value. The display sizes
 * have to be set first, as they give the scroll range.
 */
#include "DtmLib/gui/WindowScroller.h"

#include "platform/mfc/Afxwin.h"

namespace DtmLib {

namespace {

// The client area counting the space of the scroll bars that are shown.
SIZE UsableClientSize(CWnd& window)
{
    RECT outer{};
    window.GetWindowRect(&outer);
    window.ScreenToClient(&outer);
    RECT client{};
    window.GetClientRect(&client);
    SIZE size{client.right - client.left, client.bottom - client.top};
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    const int cy = GetSystemMetrics(SM_CYHSCROLL);
    // Counting shown bars keeps the page size from depending on them: with a client width of 383,
    // a bar of 17 and an outer right edge at 400, the width becomes 400.
    if (outer.right >= client.right + cx) size.cx += cx;
    if (outer.bottom >= client.bottom + cy) size.cy += cy;
    return size;
}

}  // namespace

void WindowScroller::Reset() { *this = WindowScroller{}; }

int WindowScroller::UpdateAxis(Axis axis, int newPage)
{
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    int amount = 0;
    if (newPage < axis.display) {
        info.nMin = 0;
        info.nMax = axis.display - 1;
        if (axis.page > 0 && axis.position > 0) {
            // Keeps the position in proportion to the page: 100 at page 200 becomes 150 at page
            // 300. The product is formed in 64 bits so that it cannot overflow.
            axis.position = static_cast<int>(static_cast<long long>(axis.position) * newPage / axis.page);
        }
        axis.page = newPage;
        if (axis.position > axis.display - axis.page - 1) axis.position = axis.display - axis.page - 1;
        // Old minus new position, read before SetScrollInfo overwrites the old one; a negative
        // amount moves the content left or up.
        amount = window->GetScrollPos(axis.bar) - axis.position;
    } else {
        // The content fits: the range stays 0 to 0, which hides the bar, and the old position is
        // returned to bring the content back.
        axis.page = 0;
        axis.position = 0;
        amount = window->GetScrollPos(axis.bar);
    }
    info.nPage = static_cast<UINT>(axis.page);
    info.nPos = axis.position;
    window->SetScrollInfo(axis.bar, &info, TRUE);
    return amount;
}

void WindowScroller::HandleSize()
{
    if (window == nullptr) return;
    const SIZE usable = UsableClientSize(*window);
    const int dx = UpdateAxis(Horizontal(), usable.cx);
    const int dy = UpdateAxis(Vertical(), usable.cy);
    if (dx != 0 || dy != 0) {
        RECT client{};
        window->GetClientRect(&client);
        window->ScrollWindow(dx, dy, nullptr, &client);
    }
}

int WindowScroller::Step(Axis axis, UINT code, CScrollBar* bar)
{
    int step = 0;
    switch (code) {
    // The vertical codes have the same values (SB_LINEUP equals SB_LINELEFT), so one switch serves
    // both directions.
    case SB_LINELEFT: step = -kLineStep; break;
    case SB_LINERIGHT: step = kLineStep; break;
    case SB_PAGELEFT: step = -axis.page; break;
    case SB_PAGERIGHT: step = axis.page; break;
    case SB_LEFT: step = -axis.position; break;
    case SB_RIGHT: step = axis.display - axis.page - axis.position; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_TRACKPOS;
        if (bar != nullptr) {
            bar->GetScrollInfo(&info, SIF_TRACKPOS);
        } else {
            window->GetScrollInfo(axis.bar, &info, SIF_TRACKPOS);
        }
        step = info.nTrackPos - axis.position;
        break;
    }
    default: return 0;
    }
    const int target = axis.position + step;
    if (target < 0) step = -axis.position;
    // With display 1000, page 300 and position 680, a line step of 60 is cut to 20.
    if (target > axis.display - axis.page) step = axis.display - axis.page - axis.position;
    if (step != 0) {
        axis.position += step;
        window->SetScrollPos(axis.bar, axis.position, TRUE);
    }
    return step;
}

void WindowScroller::HandleHScroll(UINT code, CScrollBar* bar)
{
    if (window == nullptr) return;
    if (const int step = Step(Horizontal(), code, bar); step != 0) {
        RECT client{};
        window->GetClientRect(&client);
        window->ScrollWindow(-step, 0, nullptr, &client);
    }
}

void WindowScroller::HandleVScroll(UINT code, CScrollBar* bar)
{
    if (window == nullptr) return;
    if (const int step = Step(Vertical(), code, bar); step != 0) {
        RECT client{};
        window->GetClientRect(&client);
        window->ScrollWindow(0, -step, nullptr, &client);
    }
}

void WindowScroller::ScrollToOrigin()
{
    if (window == nullptr) return;
    RECT client{};
    window->GetClientRect(&client);
    if (displayWidth > 0 && pageWidth > 0 && scrollX > 0) {
        const int moved = scrollX;
        scrollX = 0;
        window->SetScrollPos(SB_HORZ, 0, TRUE);
        window->ScrollWindow(moved, 0, nullptr, &client);
    }
    if (displayHeight > 0 && pageHeight > 0 && scrollY > 0) {
        const int moved = scrollY;
        scrollY = 0;
        window->SetScrollPos(SB_VERT, 0, TRUE);
        window->ScrollWindow(0, moved, nullptr, &client);
    }
}

}  // namespace DtmLib
