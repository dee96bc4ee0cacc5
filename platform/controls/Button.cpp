// The "Button" class: push buttons (default or not), check boxes (two and three states, automatic
// or not), radio buttons (automatic ones keep their group to one check), group boxes and owner-drawn
// buttons, driven by the mouse (press, leave, release), the space bar and BM_CLICK.

#include "platform/controls/ControlSupport.h"

#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemLook.h"
#include "platform/resources/Resources.h"

#include <algorithm>
#include <vector>

namespace wren::controls::button {
namespace {

// Only the address matters: ButtonProc hands it to StateOf to name this class's state.
const int kKey = 0;
// Side of the check box in pixels; radio buttons are drawn one pixel smaller.
constexpr int kCheckSize = 13;
constexpr int kCheckGap = 4;

// What one button remembers between messages. The font and image are handles given by the
// application, and nothing here deletes them.
struct ButtonState : WindowExtension {
    HFONT font = nullptr;
    WPARAM check = BST_UNCHECKED;
    // How the button looks, not whether a press is under way: it turns false while the mouse is
    // held outside, and its value at release decides whether there is a click.
    bool pushed = false;
    bool mouseDown = false;  // pressed with the mouse, capture held
    // Set by the key going down here, so that a space released after being pressed in another
    // window does not click.
    bool spaceDown = false;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
};

// The types are numbers, not flags, so they must be masked out and compared whole. The style is
// read afresh because BM_SETSTYLE can change it.
DWORD TypeOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & BS_TYPEMASK; }

// Serves only the WM_GETDLGCODE answer; painting sorts the types by its own chain of tests.
bool IsPushType(DWORD type)
{
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX || type == BS_USERBUTTON ||
           type == BS_OWNERDRAW;
}
bool IsCheckType(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadioType(DWORD type) { return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON; }

// Unchecks the other automatic radio buttons of the group the button belongs to (its siblings
// between WS_GROUP marks).
void UncheckGroup(HWND button)
{
    HWND parent = GetParent(button);
    if (parent == nullptr) {
        return;
    }
    // The children are listed before any message is sent, so the walk does not depend on what the
    // handlers do to the sibling order.
    std::vector<HWND> siblings;
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        siblings.push_back(c);
    }
    auto at = std::find(siblings.begin(), siblings.end(), button);
    if (at == siblings.end()) {
        return;
    }
    auto first = at;
    // Goes back to the nearest WS_GROUP mark, or to the first child if there is none. With A and D
    // marked among A, B, C, D, a click on C walks back to A, and the loop below covers A to C and
    // stops at D.
    while (first != siblings.begin() && !(GetWindowLongW(*first, GWL_STYLE) & WS_GROUP)) {
        --first;
    }
    for (auto it = first; it != siblings.end(); ++it) {
        // The first entry normally carries WS_GROUP itself, so only a later mark ends the group.
        if (it != first && (GetWindowLongW(*it, GWL_STYLE) & WS_GROUP)) {
            break;
        }
        // The dialog code is asked first because the low style bits mean other things in other
        // window classes; only a window that answers as a radio button has its type bits read.
        if (*it != button && SendMessageW(*it, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON &&
            TypeOf(*it) == BS_AUTORADIOBUTTON) {
            // Sent as a message so that the sibling's own SetCheck updates its state, tab stop and
            // picture. It does not notify the parent.
            SendMessageW(*it, BM_SETCHECK, BST_UNCHECKED, 0);
        }
    }
}

// The one place where the check changes, both for clicks and for BM_SETCHECK. Types without a
// check ignore the call.
void SetCheck(HWND hwnd, ButtonState& state, WPARAM check)
{
    const DWORD type = TypeOf(hwnd);
    if (!IsCheckType(type) && !IsRadioType(type)) {
        return;
    }
    // Only three-state boxes can show the third state; for the others it counts as checked.
    if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE) {
        check = BST_CHECKED;
    }
    if (IsRadioType(type)) {
        // A checked radio button is its group's tab stop.
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        // Done even when the check stays the same, so the tab stop is brought into line on each
        // call.
        SetWindowLongW(hwnd, GWL_STYLE, check == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
    }
    if (state.check != check) {
        state.check = check;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

// The button was clicked: automatic buttons change their check, then the parent hears of it.
void Clicked(HWND hwnd, ButtonState& state)
{
    switch (TypeOf(hwnd)) {
    case BS_AUTOCHECKBOX: SetCheck(hwnd, state, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    // Cycles unchecked, checked, indeterminate and back: 0, 1, 2, 0.
    case BS_AUTO3STATE: SetCheck(hwnd, state, (state.check + 1) % 3); break;
    case BS_AUTORADIOBUTTON:
        SetCheck(hwnd, state, BST_CHECKED);
        UncheckGroup(hwnd);
        break;
    default: break;
    }
    // Sent last, so a parent that asks for the check in its handler sees the new value. For the
    // types that are not automatic nothing has changed yet, and the parent sets the check itself.
    NotifyCommand(hwnd, BN_CLICKED);
}

// Repaints only on a real change, which matters because mouse moves and repeated key presses call
// it again and again.
void SetPushed(HWND hwnd, ButtonState& state, bool pushed)
{
    if (state.pushed != pushed) {
        state.pushed = pushed;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
}

UINT TextFormat(DWORD style, UINT horizontalDefault)
{
    UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE;
    // BS_CENTER is the left and right bits together, so it serves as the mask too. With neither
    // bit set the caller's default applies: centred for push buttons, left for check boxes.
    switch (style & BS_CENTER) {
    case BS_LEFT: format |= DT_LEFT; break;
    case BS_RIGHT: format |= DT_RIGHT; break;
    case BS_CENTER: format |= DT_CENTER; break;
    default: format |= horizontalDefault; break;
    }
    switch (style & BS_VCENTER) {
    case BS_TOP: format |= DT_TOP; break;
    case BS_BOTTOM: format |= DT_BOTTOM; break;
    default: format |= DT_VCENTER; break;
    }
    return format;
}

// Draws text (or the image) in a rectangle; returns the rectangle the text took, for the focus.
RECT DrawLabel(HWND hwnd, HDC hdc, const ButtonState& state, RECT area, UINT format, bool enabled)
{
    // An image replaces the text altogether.
    if (state.image != nullptr) {
        if (state.imageType == IMAGE_ICON) {
            const auto image = IconImage(static_cast<HICON>(state.image));
            if (image) {
                DrawIconEx(hdc, (area.left + area.right - image->Width()) / 2,
                           (area.top + area.bottom - image->Height()) / 2, static_cast<HICON>(state.image), 0, 0, 0,
                           nullptr, DI_NORMAL);
            }
        } else {
            BITMAP bm{};
            GetObjectW(state.image, sizeof bm, &bm);
            HDC memory = CreateCompatibleDC(hdc);
            HGDIOBJ old = SelectObject(memory, state.image);
            BitBlt(hdc, (area.left + area.right - bm.bmWidth) / 2, (area.top + area.bottom - bm.bmHeight) / 2,
                   bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
            // The bitmap must leave the memory DC before that is deleted, as it can be selected
            // into only one DC at a time.
            SelectObject(memory, old);
            DeleteDC(memory);
        }
        return area;
    }
    const std::wstring text = WindowText(hwnd);
    RECT measured = area;
    // Only measures. The vertical flags are removed because just the width and height are used;
    // the placing is done below.
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &measured,
              (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
    const int width = measured.right - measured.left;
    const int height = measured.bottom - measured.top;
    RECT placed = area;
    if (format & DT_CENTER) {
        // In an area 94 wide starting at 3, a text 40 wide begins at 3 + 54 / 2 = 30.
        placed.left = area.left + (area.right - area.left - width) / 2;
    } else if (format & DT_RIGHT) {
        placed.left = area.right - width;
    }
    placed.right = placed.left + width;
    if (format & DT_VCENTER) {
        placed.top = area.top + (area.bottom - area.top - height) / 2;
    } else if (format & DT_BOTTOM) {
        placed.top = area.bottom - height;
    }
    placed.bottom = placed.top + height;
    // The rectangle is already in place, so the alignment flags are taken out to keep them from
    // being applied a second time.
    DrawControlText(hdc, text, placed, (format & ~(DT_VCENTER | DT_BOTTOM | DT_CENTER | DT_RIGHT)) | DT_NOCLIP,
                    enabled);
    return placed;
}

void PaintPush(HWND hwnd, HDC hdc, const ButtonState& state, DWORD style, bool enabled, bool focused)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    // The returned brush is not needed, since DrawFrameControl paints the whole face; the text
    // colour is set after that.
    SendControlColor(hwnd, hdc, WM_CTLCOLORBTN);
    // A push-like check box or radio button stays down for as long as it is checked.
    const bool pushed = state.pushed || ((style & BS_PUSHLIKE) && state.check == BST_CHECKED);
    if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        // Makes room for the one-pixel outline of the default button, so the frame is drawn inside
        // it.
        InflateRect(&r, -1, -1);
    }
    DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    RECT area = r;
    InflateRect(&area, -3, -3);
    if (pushed) {
        // Moves the label with the pressed face. The focus rectangle is computed from the
        // unshifted frame and stays put.
        OffsetRect(&area, 1, 1);
    }
    DrawLabel(hwnd, hdc, state, area, TextFormat(style, DT_CENTER), enabled);
    if (focused) {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(hdc, &focus);
    }
}

void PaintCheck(HWND hwnd, HDC hdc, const ButtonState& state, DWORD style, bool enabled, bool focused)
{
    if (style & BS_PUSHLIKE) {
        PaintPush(hwnd, hdc, state, style, enabled, focused);
        return;
    }
    RECT r{};
    GetClientRect(hwnd, &r);
    // WM_ERASEBKGND erases nothing, so the background has to be filled here before the box and
    // label are drawn.
    FillRect(hdc, &r, SendControlColor(hwnd, hdc, WM_CTLCOLORSTATIC));
    const bool radio = IsRadioType(style & BS_TYPEMASK);
    const int size = radio ? kCheckSize - 1 : kCheckSize;
    const bool boxRight = (style & BS_LEFTTEXT) != 0;
    RECT box{boxRight ? r.right - size : r.left, 0, 0, 0};
    box.right = box.left + size;
    switch (style & BS_VCENTER) {
    case BS_TOP: box.top = r.top; break;
    case BS_BOTTOM: box.top = r.bottom - size; break;
    // Centres the box: in a height of 20, a size of 13 leaves 7, so it starts 3 pixels down.
    default: box.top = r.top + (r.bottom - r.top - size) / 2; break;
    }
    box.bottom = box.top + size;
    UINT look = radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK;
    if (state.check == BST_CHECKED) look |= DFCS_CHECKED;
    if (state.check == BST_INDETERMINATE) look |= DFCS_BUTTON3STATE | DFCS_CHECKED;
    if (state.pushed) look |= DFCS_PUSHED;
    if (!enabled) look |= DFCS_INACTIVE;
    if (style & BS_FLAT) look |= DFCS_FLAT;
    DrawFrameControl(hdc, &box, DFC_BUTTON, look);
    RECT area = r;
    if (boxRight) {
        area.right = box.left - kCheckGap;
    } else {
        area.left = box.right + kCheckGap;
    }
    const RECT text = DrawLabel(hwnd, hdc, state, area, TextFormat(style, DT_LEFT), enabled);
    if (focused) {
        RECT focus = text;
        InflateRect(&focus, 1, 1);
        // The rectangle grew by a pixel on each side and could otherwise leave the client area.
        IntersectRect(&focus, &focus, &r);
        DrawFocusRect(hdc, &focus);
    }
}

void PaintGroup(HWND hwnd, HDC hdc, const ButtonState& state, DWORD style, bool enabled)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    HBRUSH brush = SendControlColor(hwnd, hdc, WM_CTLCOLORSTATIC);
    TEXTMETRICW tm{};
    GetTextMetricsW(hdc, &tm);
    RECT frame = r;
    // Puts the top edge level with the middle of the caption: a text height of 16 starts the frame
    // at 8.
    frame.top += tm.tmHeight / 2;
    DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
    const std::wstring text = WindowText(hwnd);
    if (text.empty()) {
        return;
    }
    RECT label{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
    RECT measured = label;
    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &measured, DT_SINGLELINE | DT_CALCRECT);
    const int width = measured.right - measured.left;
    switch (style & BS_CENTER) {
    case BS_RIGHT: label.left = label.right - width; break;
    case BS_CENTER: label.left = (r.left + r.right - width) / 2; break;
    default: break;
    }
    // A caption that is too long ends 8 pixels before the right edge.
    label.right = std::min(label.left + width, r.right - 8);
    // The text interrupts the frame.
    RECT gap{label.left - 2, label.top, label.right + 2, label.bottom};
    // Must come after the edge and before the text: it wipes a stretch of the line, two pixels
    // wider than the caption at each end.
    FillRect(hdc, &gap, brush);
    DrawControlText(hdc, text, label, DT_SINGLELINE | DT_LEFT | DT_TOP, enabled);
    (void)state;
}

void Paint(HWND hwnd, ButtonState& state)
{
    PaintScope paint(hwnd, state.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    const DWORD type = style & BS_TYPEMASK;
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool focused = GetFocus() == hwnd;
    if (type == BS_OWNERDRAW) {
        RECT r{};
        GetClientRect(hwnd, &r);
        UINT itemState = 0;
        if (state.pushed) itemState |= ODS_SELECTED;
        if (focused) itemState |= ODS_FOCUS;
        if (!enabled) itemState |= ODS_DISABLED;
        // The parent does the drawing; if the call reports that it did not, the button is at least
        // filled with its background.
        if (!SendDrawItem(hwnd, ODT_BUTTON, 0, ODA_DRAWENTIRE, itemState, hdc, r)) {
            FillRect(hdc, &r, SendControlColor(hwnd, hdc, WM_CTLCOLORBTN));
        }
    } else if (type == BS_GROUPBOX) {
        PaintGroup(hwnd, hdc, state, style, enabled);
    } else if (IsCheckType(type) || IsRadioType(type)) {
        PaintCheck(hwnd, hdc, state, style, enabled, focused);
    } else {
        PaintPush(hwnd, hdc, state, style, enabled, focused);
    }
}

// A button as read out: its caption, its kind and its state.
void Describe(HWND hwnd, const ButtonState& state, DWORD type, WindowDescription& description)
{
    const std::wstring caption = ReadableText(WindowText(hwnd));
    if (type == BS_GROUPBOX) {
        description.text = JoinDescription({caption, L"group"});
    } else if (IsCheckType(type) || IsRadioType(type)) {
        const wchar_t* checked = state.check == BST_CHECKED         ? L"checked"
                                 : state.check == BST_INDETERMINATE ? L"indeterminate"
                                                                    : L"not checked";
        description.text = JoinDescription(
            {caption, IsRadioType(type) ? L"radio button" : L"check box", checked, DisabledState(hwnd)});
    } else {
        // A button with a picture and no caption is read out as "image" so that it does not go
        // nameless.
        description.text =
            JoinDescription({caption.empty() && state.image != nullptr ? std::wstring(L"image") : caption, L"button",
                             IsWindowEnabled(hwnd) ? L"enabled" : L"disabled"});
    }
    description.listed = true;
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The last argument is true only for WM_NCCREATE. Messages for which there is no state get the
    // default handling.
    const auto state = StateOf<ButtonState>(hwnd, &kKey, message == WM_NCCREATE);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    const DWORD type = TypeOf(hwnd);
    switch (message) {
    case WM_GETDLGCODE:
        if (type == BS_GROUPBOX) return DLGC_STATIC;
        if (type == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (IsPushType(type)) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadioType(type)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    // Lets the mouse through to the controls that lie within the frame.
    case WM_NCHITTEST: return type == BS_GROUPBOX ? HTTRANSPARENT : DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETDESCRIPTION: Describe(hwnd, *state, type, *reinterpret_cast<WindowDescription*>(lParam)); return 0;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_SETTEXT: {
        // The default procedure stores the new text first, so the repaint picks it up.
        const LRESULT result = DefWindowProcW(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    // Claims the erasing is done, which avoids flicker; the paint functions fill what they need.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, *state); return 0;
    case WM_LBUTTONDBLCLK:
        // These types report the double click, as does any button with BS_NOTIFY. The message then
        // also counts as an ordinary press, so two quick clicks both take effect.
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW ||
            (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY)) {
            NotifyCommand(hwnd, BN_DOUBLECLICKED);
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX) return 0;
        if (GetFocus() != hwnd) SetFocus(hwnd);
        // With the capture held, moves and the release arrive even when the pointer is outside the
        // button.
        SetCapture(hwnd);
        state->mouseDown = true;
        SetPushed(hwnd, *state, true);
        return 0;
    case WM_MOUSEMOVE:
        if (state->mouseDown) {
            RECT r{};
            GetClientRect(hwnd, &r);
            // Dragging off the button lifts it and dragging back presses it again. The coordinates
            // are signed, since they go negative to the left of or above the window.
            SetPushed(hwnd, *state, PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (state->mouseDown) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; that handler
            // then finds no press to cancel.
            state->mouseDown = false;
            // Read before SetPushed clears it; a release outside the button is no click.
            const bool inside = state->pushed;
            SetPushed(hwnd, *state, false);
            ReleaseCapture();
            if (inside) Clicked(hwnd, *state);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Something else took the capture, so the press ends without a click.
        if (state->mouseDown && reinterpret_cast<HWND>(lParam) != hwnd) {
            state->mouseDown = false;
            SetPushed(hwnd, *state, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Holding the key repeats this message, but the button is already down and nothing more
        // happens. The click waits for the key to come up.
        if (wParam == VK_SPACE && type != BS_GROUPBOX && !state->mouseDown) {
            state->spaceDown = true;
            SetPushed(hwnd, *state, true);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE && state->spaceDown) {
            state->spaceDown = false;
            SetPushed(hwnd, *state, false);
            Clicked(hwnd, *state);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (message == WM_KILLFOCUS) {
            // Leaving the button abandons a press begun with the key. For the mouse,
            // ReleaseCapture brings WM_CAPTURECHANGED, which clears mouseDown.
            state->spaceDown = false;
            if (state->mouseDown) ReleaseCapture();
            SetPushed(hwnd, *state, false);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        if (GetWindowLongW(hwnd, GWL_STYLE) & BS_NOTIFY) {
            NotifyCommand(hwnd, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
        }
        return 0;
    case BM_GETCHECK: return static_cast<LRESULT>(state->check);
    case BM_SETCHECK: SetCheck(hwnd, *state, wParam); return 0;
    case BM_GETSTATE:
        // Check, pushed and focus bits share one number: a checked button with the focus gives 1 |
        // 8 = 9.
        return static_cast<LRESULT>(state->check | (state->pushed ? BST_PUSHED : 0) |
                                    (GetFocus() == hwnd ? BST_FOCUS : 0));
    // Changes the look only; no click follows.
    case BM_SETSTATE: SetPushed(hwnd, *state, wParam != 0); return 0;
    case BM_SETSTYLE: {
        const auto style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
        // Replaces the button style in the low word and keeps the window style in the high word,
        // WS_TABSTOP and WS_GROUP among it: 0x50010001 with 0 becomes 0x50010000.
        SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & 0xFFFF0000u) | LOWORD(wParam)));
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case BM_CLICK:
        // Clicks at once, without showing the button pressed. Disabled buttons and group boxes
        // ignore it.
        if (type != BS_GROUPBOX && IsWindowEnabled(hwnd)) {
            if (GetFocus() != hwnd && IsWindowVisible(hwnd)) SetFocus(hwnd);
            Clicked(hwnd, *state);
        }
        return 0;
    case BM_GETIMAGE: return wParam == state->imageType ? reinterpret_cast<LRESULT>(state->image) : 0;
    case BM_SETIMAGE: {
        const HANDLE old = state->image;
        state->image = reinterpret_cast<HANDLE>(lParam);
        state->imageType = static_cast<UINT>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        // Hands back the previous image so that the caller can free it.
        return reinterpret_cast<LRESULT>(old);
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The constant exists for its initializer, which registers the class as a side effect. CS_DBLCLKS
// is needed for WM_LBUTTONDBLCLK to arrive at all.
[[maybe_unused]] const bool kRegistered = (RegisterControlClass(L"Button", ButtonProc, CS_DBLCLKS), true);

}  // namespace
}  // namespace wren::controls::button
