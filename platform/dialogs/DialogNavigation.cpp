// The dialog manager's keyboard: tab order and groups (through WS_EX_CONTROLPARENT children), the
// focus and the default push button, mnemonics, and IsDialogMessage.

#include "platform/dialogs/DialogInternal.h"

#include <algorithm>
#include <cwctype>

namespace wren::dialogs {
namespace {

// Turns key messages into focus moves, clicks and commands. IsDialogMessageW sorts the messages,
// for WM_KEYDOWN and WM_CHAR after asking the control which keys it wants. Tab, arrow and mnemonic
// searches run over the flat list that DialogControls builds anew from the child windows, with
// ControlOf mapping a focused inner window to its entry. Focus changes go through SetDialogFocus,
// which ends in CheckDefaultButton so that the button drawn as default keeps up with the focus.
LONG StyleOf(HWND hwnd) { return GetWindowLongW(hwnd, GWL_STYLE); }

// Sibling order is the tab order, and a usable container's children are put in at its place. A
// hidden or disabled container is listed itself, so the searches skip it and never see its
// children.
void Collect(HWND parent, std::vector<HWND>& out)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        const LONG exStyle = GetWindowLongW(child, GWL_EXSTYLE);
        if ((exStyle & WS_EX_CONTROLPARENT) && IsUsable(child)) {
            Collect(child, out);
        } else {
            out.push_back(child);
        }
    }
}

// With a message the control can answer for that very key; without one it is asked only for its
// kind.
LRESULT DialogCode(HWND control, const MSG* msg = nullptr)
{
    return SendMessageW(control, WM_GETDLGCODE, msg != nullptr ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
}

bool IsPushButton(LRESULT code) { return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

// The mnemonic of a text: the character after a single '&', or 0.
wchar_t Mnemonic(const std::wstring& text)
{
    // "Save &As" gives 'A'. "R&&D" gives 0, because the extra step skips the second half of a
    // doubled '&'. A '&' at the very end has no character after it and is not looked at.
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == L'&') {
            if (text[i + 1] != L'&') {
                return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[i + 1])));
            }
            ++i;
        }
    }
    return 0;
}

std::wstring TextOf(HWND hwnd)
{
    const int length = GetWindowTextLengthW(hwnd);
    // One character more than the length, for the terminator; the resize then cuts the text to
    // what was really copied.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

// Acts on the control whose mnemonic is c, searching from after the focus; false when none has it.
bool HandleMnemonic(HWND dialog, wchar_t c)
{
    c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    const std::vector<HWND> controls = DialogControls(dialog);
    if (controls.empty()) {
        return false;
    }
    const HWND focus = ControlOf(controls, GetFocus());
    const auto at = std::find(controls.begin(), controls.end(), focus);
    // The search starts after the focus and comes to the focused control last: with the focus at 2
    // of 4 controls the order is 3, 0, 1, 2. Controls sharing a mnemonic therefore take turns.
    const std::size_t start = at == controls.end() ? 0 : static_cast<std::size_t>(at - controls.begin()) + 1;
    for (std::size_t n = 0; n < controls.size(); ++n) {
        const HWND control = controls[(start + n) % controls.size()];
        if (!IsUsable(control) || Mnemonic(TextOf(control)) != c) {
            continue;
        }
        const LRESULT code = DialogCode(control);
        if ((code & DLGC_STATIC) && (GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX)) {
            continue;  // its "&" is shown, no access key
        }
        if (code & DLGC_STATIC) {
            // A label or group box: the focus goes to the control after it.
            if (HWND next = GetNextDlgTabItem(dialog, control, FALSE)) {
                SetDialogFocus(dialog, next);
            }
        } else if (IsPushButton(code)) {
            // A push button is clicked without SetDialogFocus, unlike the check boxes and radio
            // buttons below.
            SendMessageW(control, BM_CLICK, 0, 0);
        } else if (code & (DLGC_BUTTON | DLGC_RADIOBUTTON)) {
            SetDialogFocus(dialog, control);
            SendMessageW(control, BM_CLICK, 0, 0);
        } else {
            SetDialogFocus(dialog, control);
        }
        return true;
    }
    return false;
}

bool IsDialogWindow(HWND hwnd)
{
    wchar_t name[16] = {};
    return GetClassNameW(hwnd, name, 16) > 0 && std::wstring(name) == L"#32770";
}

// Enter: the push button with the focus (its click goes to the dialog that holds it, as a mouse
// click's does), else the default button of the nearest dialog round the focus that has one (a
// page inside a sheet before the sheet), else IDOK of the dialog.
void PressDefault(HWND dialog)
{
    const HWND focus = GetFocus();
    if (focus != nullptr && IsPushButton(DialogCode(focus))) {
        // A disabled button with the focus still uses up Enter; no other default button is tried.
        if (IsWindowEnabled(focus)) {
            SendMessageW(GetParent(focus), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                         reinterpret_cast<LPARAM>(focus));
        }
        return;
    }
    // Climbs from the focus's parent and stops short of `dialog`, which is handled after the loop
    // with its IDOK fallback. If the focus is not inside the dialog, the loop does not run.
    HWND holder = focus != nullptr && IsChild(dialog, focus) ? GetParent(focus) : dialog;
    for (; holder != nullptr && holder != dialog; holder = GetParent(holder)) {
        if (!IsDialogWindow(holder)) {
            continue;
        }
        const LRESULT defId = SendMessageW(holder, DM_GETDEFID, 0, 0);
        HWND button = HIWORD(defId) == DC_HASDEFID ? GetDlgItem(holder, LOWORD(defId)) : nullptr;
        // A missing or hidden default button lets the search go on outwards, while a disabled one
        // ends it with nothing pressed.
        if (button != nullptr && (GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE)) {
            if (IsWindowEnabled(button)) {
                SendMessageW(holder, WM_COMMAND, MAKEWPARAM(LOWORD(defId), BN_CLICKED),
                             reinterpret_cast<LPARAM>(button));
            }
            return;
        }
    }
    WORD id = IDOK;
    const LRESULT defId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(defId) == DC_HASDEFID) {
        id = LOWORD(defId);
    }
    // The command is sent even when no control has this id, with a null handle, so a dialog
    // without an OK button still hears of Enter.
    HWND button = GetDlgItem(dialog, id);
    if (button != nullptr && !IsWindowEnabled(button)) {
        return;
    }
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace

bool IsUsable(HWND control)
{
    // Reads the control's own style bits. IsWindowVisible would also need visible parents and so
    // would fail for every control of a dialog that is still hidden.
    const LONG style = StyleOf(control);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

std::vector<HWND> DialogControls(HWND dialog)
{
    std::vector<HWND> controls;
    Collect(dialog, controls);
    return controls;
}

HWND ControlOf(const std::vector<HWND>& controls, HWND hwnd)
{
    // Climbs through WS_CHILD windows only, since GetParent of a popup gives its owner, which is
    // not a container of it.
    for (HWND w = hwnd; w != nullptr; w = (StyleOf(w) & WS_CHILD) ? GetParent(w) : nullptr) {
        if (std::find(controls.begin(), controls.end(), w) != controls.end()) {
            return w;
        }
    }
    return nullptr;
}

void SetDialogFocus(HWND dialog, HWND control)
{
    if (DialogCode(control) & DLGC_HASSETSEL) {
        SendMessageW(control, EM_SETSEL, 0, -1);
    }
    SetFocus(control);
    // A control that hands its focus on to an edit inside it (an ActiveX text box): the edit's
    // text is selected as well, as the keyboard reached it.
    const HWND focus = GetFocus();
    if (focus != nullptr && focus != control && IsChild(control, focus) && (DialogCode(focus) & DLGC_HASSETSEL)) {
        SendMessageW(focus, EM_SETSEL, 0, -1);
    }
    CheckDefaultButton(dialog, control);
}

void CheckDefaultButton(HWND dialog, HWND focus)
{
    // A focused push button wins over the dialog's default id. If neither gives a button, wanted
    // stays null and the loop below takes the default look from any button that has it.
    HWND wanted = nullptr;
    if (focus != nullptr && IsChild(dialog, focus) && IsPushButton(DialogCode(focus))) {
        wanted = focus;
    } else {
        const LRESULT defId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        if (HIWORD(defId) == DC_HASDEFID) {
            wanted = GetDlgItem(dialog, LOWORD(defId));
        }
    }
    for (HWND control : DialogControls(dialog)) {
        const LRESULT code = DialogCode(control);
        // The code tells how a button is drawn now, so only buttons whose look must change get
        // BM_SETSTYLE and a repaint.
        if ((code & DLGC_DEFPUSHBUTTON) && control != wanted) {
            SendMessageW(control, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        } else if ((code & DLGC_UNDEFPUSHBUTTON) && control == wanted) {
            SendMessageW(control, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        }
    }
}

}  // namespace wren::dialogs

using namespace wren::dialogs;

HWND GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    const std::vector<HWND> controls = DialogControls(hDlg);
    if (controls.empty()) {
        return nullptr;
    }
    const auto n = static_cast<long>(controls.size());
    // Start values for when there is no current control: -1 makes the first step forwards land on
    // 0, and 0 makes the first step backwards land on the last control.
    long at = bPrevious ? 0 : -1;
    if (HWND current = ControlOf(controls, hCtl)) {
        at = static_cast<long>(std::find(controls.begin(), controls.end(), current) - controls.begin());
    }
    for (long step = 1; step <= n; ++step) {
        // % keeps the sign in C++, hence the added n: one step back from 0 of 5 is -1, then 4.
        // Step n comes round to the current control itself.
        const HWND candidate = controls[static_cast<std::size_t>(((at + (bPrevious ? -step : step)) % n + n) % n)];
        if (IsUsable(candidate) && (StyleOf(candidate) & WS_TABSTOP)) {
            return candidate;
        }
    }
    // Without a single usable tab stop the caller gets its own handle back, which may be null.
    return hCtl;
}

HWND GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious)
{
    const std::vector<HWND> controls = DialogControls(hDlg);
    const HWND current = ControlOf(controls, hCtl);
    if (current == nullptr) {
        return controls.empty() ? nullptr : controls.front();
    }
    // The group: from the nearest WS_GROUP control at or before the current one to before the next.
    auto at = std::find(controls.begin(), controls.end(), current);
    // With WS_GROUP on controls 0 and 3 of 5, control 2 gives the group 0 to 2 and control 4 gives
    // 3 to 4.
    auto first = at;
    while (first != controls.begin() && !(StyleOf(*first) & WS_GROUP)) {
        --first;
    }
    auto last = at + 1;
    while (last != controls.end() && !(StyleOf(*last) & WS_GROUP)) {
        ++last;
    }
    const std::vector<HWND> group(first, last);
    const auto n = static_cast<long>(group.size());
    const auto index = static_cast<long>(std::find(group.begin(), group.end(), current) - group.begin());
    // WS_TABSTOP is not asked for, so the arrows reach radio buttons that Tab passes over. The
    // current control is left out and returned only when no other is usable.
    for (long step = 1; step < n; ++step) {
        const HWND candidate = group[static_cast<std::size_t>(((index + (bPrevious ? -step : step)) % n + n) % n)];
        if (IsUsable(candidate)) {
            return candidate;
        }
    }
    return current;
}

// TRUE means the message was used up or has been dispatched here, so the caller must translate and
// dispatch only after FALSE.
BOOL IsDialogMessageW(HWND hDlg, LPMSG lpMsg)
{
    if (lpMsg == nullptr || hDlg == nullptr || (lpMsg->hwnd != hDlg && !IsChild(hDlg, lpMsg->hwnd))) {
        return FALSE;
    }
    switch (lpMsg->message) {
    case WM_KEYDOWN: {
        const LRESULT code = DialogCode(lpMsg->hwnd, lpMsg);
        // Such a control gets the key by normal dispatch, Enter and Escape included; a multi-line
        // edit is one example.
        if (code & DLGC_WANTMESSAGE) {
            break;
        }
        switch (static_cast<int>(lpMsg->wParam)) {
        case VK_TAB:
            if (!(code & DLGC_WANTTAB)) {
                // Sent to the dialog rather than done here, so its dialog procedure can step in.
                // The high bit of GetKeyState means Shift is down.
                SendMessageW(hDlg, WM_NEXTDLGCTL, (GetKeyState(VK_SHIFT) & 0x8000) ? 1 : 0, 0);
                return TRUE;
            }
            break;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (!(code & DLGC_WANTARROWS)) {
                const bool back = lpMsg->wParam == VK_LEFT || lpMsg->wParam == VK_UP;
                HWND next = GetNextDlgGroupItem(hDlg, GetFocus(), back ? TRUE : FALSE);
                if (next != nullptr && next != ControlOf(DialogControls(hDlg), GetFocus())) {
                    SetDialogFocus(hDlg, next);
                    // Moving onto a radio button of the group checks it.
                    if ((DialogCode(next) & DLGC_RADIOBUTTON) &&
                        SendMessageW(next, BM_GETCHECK, 0, 0) != static_cast<LRESULT>(BST_CHECKED)) {
                        SendMessageW(next, BM_CLICK, 0, 0);
                    }
                }
                return TRUE;
            }
            break;
        case VK_RETURN: PressDefault(hDlg); return TRUE;
        case VK_ESCAPE: {
            HWND cancel = GetDlgItem(hDlg, IDCANCEL);
            // Without a Cancel button IDCANCEL is still sent, with a null handle. A disabled one
            // blocks the command, but the key is used up all the same.
            if (cancel == nullptr || IsWindowEnabled(cancel)) {
                SendMessageW(hDlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
            }
            return TRUE;
        }
        default: break;
        }
        break;
    }
    case WM_CHAR: {
        const LRESULT code = DialogCode(lpMsg->hwnd, lpMsg);
        // A plain letter works as a mnemonic only where the control takes no characters. Codes
        // below the space, such as Tab or Enter, are never mnemonics.
        if ((code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE)) || lpMsg->wParam < L' ') {
            break;
        }
        if (HandleMnemonic(hDlg, static_cast<wchar_t>(lpMsg->wParam))) {
            return TRUE;
        }
        break;
    }
    case WM_SYSCHAR:
        // Alt with a letter is not text input, so the control is not asked whether it wants
        // characters.
        if (HandleMnemonic(hDlg, static_cast<wchar_t>(lpMsg->wParam))) {
            return TRUE;
        }
        break;
    default: break;
    }
    // Translating a key press posts the WM_CHAR or WM_SYSCHAR that later comes back through this
    // function as a possible mnemonic.
    TranslateMessage(lpMsg);
    DispatchMessageW(lpMsg);
    return TRUE;
}
