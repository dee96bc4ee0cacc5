#pragma once
// WindowScroller: scroll bars for a GUI object's window whose hosted sheet or wizard is larger
// than the window. It keeps the visible size (page), the content size (display) and the scroll
// position of each direction, keeps the window's scroll bars in step, and moves the content with
// ScrollWindow. The GUI object sets window, then displayWidth and displayHeight once it has laid
// its content out, and forwards WM_SIZE, WM_HSCROLL and WM_VSCROLL to it.
//
// User-interface thread only.

#include "platform/windows/WinUser.h"

class CWnd;
class CScrollBar;

namespace DtmLib {

struct WindowScroller {
    // Pixels a line step moves.
    static constexpr int kLineStep = 60;

    void Reset();
    // Recomputes the page sizes and the scroll bars after a change of the window's size.
    void HandleSize();
    // Scrolls by a scroll-bar code (SB_LINELEFT...); bar is the scroll-bar control or null.
    void HandleHScroll(UINT code, CScrollBar* bar);
    void HandleVScroll(UINT code, CScrollBar* bar);
    void ScrollToOrigin();

    CWnd* window = nullptr;
    int pageWidth = 0;
    int pageHeight = 0;
    int displayWidth = 0;
    int displayHeight = 0;
    int scrollX = 0;
    int scrollY = 0;

private:
    // One direction's fields.
    struct Axis {
        int bar;
        int& page;
        int& display;
        int& position;
    };
    Axis Horizontal() { return {SB_HORZ, pageWidth, displayWidth, scrollX}; }
    Axis Vertical() { return {SB_VERT, pageHeight, displayHeight, scrollY}; }
    int UpdateAxis(Axis axis, int newPage);
    int Step(Axis axis, UINT code, CScrollBar* bar);
};

}  // namespace DtmLib
