// The "ScrollBar" class: a scroll bar as a control of its own (SBS_HORZ or SBS_VERT), with the look
// of the window scroll bars. It tells its parent what the mouse and keys ask (WM_HSCROLL or
// WM_VSCROLL with the control in lParam); the parent moves it with SetScrollInfo(SB_CTL) or the SBM_
// messages, as a window scroll bar.

#include "platform/controls/ControlSupport.h"

#include "platform/windows/ScrollBarLook.h"

#include <algorithm>

namespace wren::controls::scrollbar {
namespace {

// Only the address of this constant matters: ScrollBarProc hands it to StateOf as the key of this
// class's state. Its value is not read.
const int kKey = 0;

// What a held mouse button is doing. Arrows also stands for a press on the track, since ButtonDown
// sets it for every accepted press outside the thumb. Only Thumb makes MouseMove act and
// EndTracking send SB_THUMBPOSITION.
enum class Part { None, Arrows, Thumb };

struct ScrollBarState : WindowExtension {
    ScrollBarState() { si.cbSize = sizeof si; }
    SCROLLINFO si{};
    UINT disabledArrows = ESB_ENABLE_BOTH;
    Part tracking = Part::None;
    // Distance from the thumb's start to the point pressed. With the thumb at 40 and a press at 47
    // it is 7, so moving to 60 asks for a thumb start of 53 and the thumb does not jump under the
    // mouse.
    int trackOffset = 0;
};

// SBS_HORZ is 0 and cannot be tested for, so a bar without SBS_VERT counts as horizontal.
bool IsVertical(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & SBS_VERT) != 0; }

RECT Bar(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// The position travels in the high word of wParam, so just its low 16 bits arrive: 70000 reaches
// the parent as 4464. The full value can be read from nTrackPos with SBM_GETSCROLLINFO.
// SendMessageW waits for the parent, which may well change this bar's state before Tell returns.
void Tell(HWND hwnd, WORD code, int position = 0)
{
    if (HWND parent = GetParent(hwnd)) {
        SendMessageW(parent, IsVertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                     reinterpret_cast<LPARAM>(hwnd));
    }
}

int SetInfo(HWND hwnd, ScrollBarState& state, const SCROLLINFO& info, bool redraw)
{
    SCROLLINFO& si = state.si;
    MergeScrollInfo(si, info);
    // During a thumb drag nTrackPos belongs to the mouse. Without this test, a parent that sets
    // its own position while handling SB_THUMBTRACK would pull the painted thumb away from the
    // pointer.
    if (state.tracking != Part::Thumb) {
        si.nTrackPos = si.nPos;
    }
    if (redraw) {
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return si.nPos;
}

// Writes only the fields named in the caller's fMask and leaves the others as they were.
void GetInfo(const ScrollBarState& state, SCROLLINFO* info)
{
    if (info->fMask & SIF_RANGE) {
        info->nMin = state.si.nMin;
        info->nMax = state.si.nMax;
    }
    if (info->fMask & SIF_PAGE) {
        info->nPage = state.si.nPage;
    }
    if (info->fMask & SIF_POS) {
        info->nPos = state.si.nPos;
    }
    if (info->fMask & SIF_TRACKPOS) {
        info->nTrackPos = state.si.nTrackPos;
    }
}

void ButtonDown(HWND hwnd, ScrollBarState& state, POINT p)
{
    if (!Scrollable(state.si) || state.disabledArrows == ESB_DISABLE_BOTH) {
        return;
    }
    const bool vertical = IsVertical(hwnd);
    const RECT bar = Bar(hwnd);
    const ScrollBarLayout layout = LayoutScrollBar(bar, vertical, state.si, state.si.nPos);
    const RECT thumb = ScrollBarThumbRect(bar, vertical, layout);
    const int along = vertical ? p.y : p.x;
    const int size = vertical ? bar.bottom : bar.right;
    // Without WS_TABSTOP a click leaves the focus where it is, so using the bar does not take it
    // from the control being scrolled.
    if (GetFocus() != hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_TABSTOP)) {
        SetFocus(hwnd);
    }
    // The capture brings moves and the release here even when the pointer has left the bar. Losing
    // it is also what ends the tracking, through WM_CAPTURECHANGED.
    SetCapture(hwnd);
    if (PtInRect(&thumb, p)) {
        state.tracking = Part::Thumb;
        state.trackOffset = along - layout.thumbStart;
        state.si.nTrackPos = state.si.nPos;
        return;
    }
    state.tracking = Part::Arrows;
    // The thumb is already ruled out here. On a bar 200 long with arrows of 16 and the thumb
    // starting at 80, a press at 10 is a line up, 190 a line down (184 and beyond), 50 a page up
    // and 150 a page down. The SB_LINEUP family has the same values as SB_LINELEFT and its kin, so
    // one set of codes serves both directions.
    if (along < layout.arrow) {
        Tell(hwnd, SB_LINEUP);
    } else if (along >= size - layout.arrow) {
        Tell(hwnd, SB_LINEDOWN);
    } else {
        Tell(hwnd, along < layout.thumbStart ? SB_PAGEUP : SB_PAGEDOWN);
    }
}

void MouseMove(HWND hwnd, ScrollBarState& state, POINT p)
{
    if (state.tracking != Part::Thumb) {
        return;
    }
    const bool vertical = IsVertical(hwnd);
    const ScrollBarLayout layout = LayoutScrollBar(Bar(hwnd), vertical, state.si, state.si.nPos);
    const int position = ScrollPositionOfThumb(layout, state.si, (vertical ? p.y : p.x) - state.trackOffset);
    // Several pixels can map to one position, so the parent hears only of real changes. nTrackPos
    // is stored before Tell, because the parent may ask for it while handling the message.
    if (position != state.si.nTrackPos) {
        state.si.nTrackPos = position;
        InvalidateRect(hwnd, nullptr, TRUE);
        Tell(hwnd, SB_THUMBTRACK, position);
    }
}

// Runs when the button is released and also when another window takes the capture, so a drag is
// concluded either way. SB_THUMBPOSITION goes out before SB_ENDSCROLL.
void EndTracking(HWND hwnd, ScrollBarState& state)
{
    const Part part = state.tracking;
    // Cleared before the parent is told, so that a SetInfo call made in its handler brings
    // nTrackPos back in line with nPos.
    state.tracking = Part::None;
    if (part == Part::Thumb) {
        Tell(hwnd, SB_THUMBPOSITION, state.si.nTrackPos);
    }
    if (part != Part::None) {
        Tell(hwnd, SB_ENDSCROLL);
    }
    // If the parent did not move the bar, the thumb falls back: dragged from 10 to 30 and ignored,
    // it is drawn at 10 again.
    state.si.nTrackPos = state.si.nPos;
    InvalidateRect(hwnd, nullptr, TRUE);
}

bool KeyDown(HWND hwnd, WPARAM key)
{
    const bool vertical = IsVertical(hwnd);
    // SB_ENDSCROLL stands for "nothing to send". An arrow key across the bar's direction, such as
    // VK_LEFT on a vertical bar, is still reported as handled but tells the parent nothing.
    WORD code = SB_ENDSCROLL;
    switch (key) {
    case VK_UP: code = vertical ? SB_LINEUP : SB_ENDSCROLL; break;
    case VK_LEFT: code = vertical ? SB_ENDSCROLL : SB_LINEUP; break;
    case VK_DOWN: code = vertical ? SB_LINEDOWN : SB_ENDSCROLL; break;
    case VK_RIGHT: code = vertical ? SB_ENDSCROLL : SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: return false;
    }
    if (code != SB_ENDSCROLL) {
        Tell(hwnd, code);
        Tell(hwnd, SB_ENDSCROLL);
    }
    return true;
}

void Paint(HWND hwnd, const ScrollBarState& state)
{
    PaintScope paint(hwnd, nullptr);
    if (paint.Dc() == nullptr) {
        return;
    }
    const bool enabled = IsWindowEnabled(hwnd) && state.disabledArrows != ESB_DISABLE_BOTH;
    // While dragged, the thumb is drawn where the mouse has it, even if the parent leaves nPos
    // alone until the drag ends.
    const int position = state.tracking == Part::Thumb ? state.si.nTrackPos : state.si.nPos;
    DrawScrollBarLook(paint.Dc(), Bar(hwnd), IsVertical(hwnd), state.si, position, enabled);
    if (GetFocus() == hwnd) {
        const RECT bar = Bar(hwnd);
        const ScrollBarLayout layout = LayoutScrollBar(bar, IsVertical(hwnd), state.si, position);
        RECT thumb = ScrollBarThumbRect(bar, IsVertical(hwnd), layout);
        if (!IsRectEmpty(&thumb)) {
            InflateRect(&thumb, -2, -2);
            DrawFocusRect(paint.Dc(), &thumb);
        }
    }
}

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto state = StateOf<ScrollBarState>(hwnd, &kKey, message == WM_NCCREATE);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_GETDESCRIPTION: reinterpret_cast<WindowDescription*>(lParam)->listed = false; return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, *state); return 0;
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    // With CS_DBLCLKS the second of two quick presses arrives as a double click. Treating it as a
    // press keeps fast clicking from losing every other step.
    case WM_LBUTTONDBLCLK: ButtonDown(hwnd, *state, p); return 0;
    case WM_MOUSEMOVE: MouseMove(hwnd, *state, p); return 0;
    case WM_LBUTTONUP:
        if (state->tracking != Part::None) {
            ReleaseCapture();  // WM_CAPTURECHANGED ends the tracking
        }
        return 0;
    case WM_CAPTURECHANGED: EndTracking(hwnd, *state); return 0;
    case WM_KEYDOWN: return KeyDown(hwnd, wParam) ? 0 : DefWindowProcW(hwnd, message, wParam, lParam);
    case SBM_SETSCROLLINFO:
        return lParam != 0 ? SetInfo(hwnd, *state, *reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0) : 0;
    case SBM_GETSCROLLINFO:
        if (lParam == 0) return FALSE;
        GetInfo(*state, reinterpret_cast<SCROLLINFO*>(lParam));
        return TRUE;
    case SBM_SETPOS: {
        const int old = state->si.nPos;
        // The mask limits the merge to the position, so the zeros given for range and page are not
        // taken over. The reply is the position before the change, unlike SBM_SETSCROLLINFO, which
        // returns the one after it.
        SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
        SetInfo(hwnd, *state, si, lParam != 0);
        return old;
    }
    case SBM_GETPOS: return state->si.nPos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        const int old = state->si.nPos;
        SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        SetInfo(hwnd, *state, si, message == SBM_SETRANGEREDRAW);
        return old;
    }
    case SBM_GETRANGE:
        if (wParam != 0) *reinterpret_cast<int*>(wParam) = state->si.nMin;
        if (lParam != 0) *reinterpret_cast<int*>(lParam) = state->si.nMax;
        return 0;
    case SBM_ENABLE_ARROWS:
        state->disabledArrows = static_cast<UINT>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The comma expression registers the class while the program's static objects are initialised. The
// constant is true whatever the registration returns.
[[maybe_unused]] const bool kRegistered = (RegisterControlClass(L"ScrollBar", ScrollBarProc, CS_DBLCLKS), true);

}  // namespace
}  // namespace wren::controls::scrollbar
