// The dialog's window procedure (DefDlgProc) and modal dialogs: their message loop and EndDialog.

#include "platform/dialogs/DialogInternal.h"
#include "platform/windows/WindowDescription.h"

#include "platform/gdi/SystemLook.h"

#include <functional>
#include <utility>

namespace wren::dialogs {
namespace {

// Messages whose answer the dialog procedure returns itself rather than through DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message)
{
    // For these the return value is itself the answer, such as a brush or a sort order, so
    // DefDlgProcW hands it on unchanged.
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON: return true;
    default: return false;
    }
}

// The focus the dialog should get back: the one it had, else its first tab stop.
HWND FocusToRestore(HWND dialog, DialogState* state)
{
    // The saved control may have been destroyed or moved to another parent since, so it is checked
    // before use.
    if (state != nullptr && state->savedFocus != nullptr && IsWindow(state->savedFocus) &&
        IsChild(dialog, state->savedFocus)) {
        return state->savedFocus;
    }
    return GetNextDlgTabItem(dialog, nullptr, FALSE);
}

LRESULT DefaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Holding the pointer keeps the state alive for the whole message, even if a message sent from
    // here destroys the dialog. It can be empty, hence the tests below.
    const auto state = StateOf(dialog);
    switch (message) {
    // A dialog holds its controls: they are told, its caption is no control.
    case WM_GETDESCRIPTION: reinterpret_cast<WindowDescription*>(lParam)->listed = false; return 0;
    case WM_NCCREATE:
        AttachCreatingState(dialog, reinterpret_cast<const CREATESTRUCTW*>(lParam));
        return DefWindowProcW(dialog, message, wParam, lParam);
    case WM_ERASEBKGND: {
        // Sent to the dialog itself, so that its dialog procedure can choose the background brush.
        auto brush =
            reinterpret_cast<HBRUSH>(SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
        if (brush == nullptr) {
            brush = GetSysColorBrush(COLOR_BTNFACE);
        }
        RECT client{};
        GetClientRect(dialog, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND focus = GetFocus();
            if (state && focus != nullptr && IsChild(dialog, focus)) {
                // Kept for FocusToRestore, which prefers it to the first tab stop on the next
                // activation.
                state->savedFocus = focus;
            }
        } else if (HWND target = FocusToRestore(dialog, state.get())) {
            SetDialogFocus(dialog, target);
        } else {
            SetFocus(dialog);
        }
        return 0;
    case WM_SETFOCUS:
        if (HWND target = FocusToRestore(dialog, state.get())) {
            SetDialogFocus(dialog, target);
        }
        return 0;
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel == nullptr || IsWindowEnabled(cancel)) {
            // Closing only asks for a cancel: the dialog goes away when its procedure answers
            // IDCANCEL. A disabled Cancel button makes WM_CLOSE do nothing.
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        }
        return 0;
    }
    case WM_NEXTDLGCTL: {
        HWND target = nullptr;
        // A nonzero low word means wParam is the control to go to; otherwise wParam is a
        // direction, nonzero for backwards.
        if (LOWORD(lParam) != 0) {
            target = reinterpret_cast<HWND>(wParam);
        } else {
            target = GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
        }
        if (target != nullptr) {
            SetDialogFocus(dialog, target);
        }
        return 0;
    }
    case DM_GETDEFID: return state && state->defaultId != 0 ? MAKELRESULT(state->defaultId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (state) {
            state->defaultId = static_cast<WORD>(wParam);
            // Moves the default look to the new button at once, unless a push button has the focus
            // and keeps it.
            CheckDefaultButton(dialog, GetFocus());
        }
        return TRUE;
    case WM_GETFONT: return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case WM_SETFONT:
        if (state) {
            state->font = reinterpret_cast<HFONT>(wParam);
        }
        return 0;
    default: return DefWindowProcW(dialog, message, wParam, lParam);
    }
}

}  // namespace
}  // namespace wren::dialogs

using namespace wren::dialogs;

// The dialog procedure goes first, and a zero answer passes the message on to
// DefaultDialogMessage. WM_NCCREATE runs the other way round, because the procedure may need state
// that is attached only by the default handling.
LRESULT DefDlgProcW(HWND hDlg, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    const auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC));
    if (proc != nullptr && Msg != WM_NCCREATE) {
        // Cleared before the call, so that a procedure that handles the message without setting a
        // result yields 0 rather than a value left by an earlier message.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(hDlg, Msg, wParam, lParam);
        // The procedure may have destroyed the dialog, after which its window data can no longer
        // be read.
        if (!IsWindow(hDlg)) {
            return handled;
        }
        if (handled != 0) {
            return ReturnsDirectly(Msg) ? handled : GetWindowLongPtrW(hDlg, DWLP_MSGRESULT);
        }
    }
    if (Msg == WM_NCCREATE) {
        const LRESULT created = DefaultDialogMessage(hDlg, Msg, wParam, lParam);
        // The dialog procedure sees WM_NCCREATE once the state is attached.
        if (const auto attached = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(hDlg, DWLP_DLGPROC))) {
            attached(hDlg, Msg, wParam, lParam);
        }
        return created;
    }
    return DefaultDialogMessage(hDlg, Msg, wParam, lParam);
}

// Only marks the dialog as ended and hides it. RunModal sees the flag, leaves its loop and
// destroys the window, so the caller can go on using the handle until it returns to the loop.
BOOL EndDialog(HWND hDlg, INT_PTR nResult)
{
    const auto state = StateOf(hDlg);
    if (!state) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    state->ended = true;
    state->result = nResult;
    if (state->disabledOwner != nullptr) {
        // The owner is enabled before the dialog is hidden, as the system would otherwise activate
        // some other window. The exchange to null keeps RunModal from enabling it again.
        EnableWindow(std::exchange(state->disabledOwner, nullptr), TRUE);
    }
    ShowWindow(hDlg, SW_HIDE);
    // Wakes the modal loop should it be waiting.
    PostMessageW(hDlg, WM_NULL, 0, 0);
    return TRUE;
}

namespace {

INT_PTR RunModal(HWND owner, const std::function<HWND(HWND)>& create)
{
    // The owner of a modal dialog is a top-level window.
    while (owner != nullptr && (GetWindowLongW(owner, GWL_STYLE) & WS_CHILD) && GetParent(owner) != nullptr) {
        owner = GetParent(owner);
    }
    // An owner that was already disabled is left so, and is not enabled at the end: whoever
    // disabled it still relies on that.
    const bool disable = owner != nullptr && IsWindowEnabled(owner);
    HWND dialog = create(owner);
    if (dialog == nullptr) {
        return -1;
    }
    // This pointer keeps ended and result readable after the window is destroyed.
    const auto state = StateOf(dialog);
    // The dialog procedure may call EndDialog while the dialog is still being created; then the
    // owner is not disabled, the dialog is never shown and the loop does not run.
    if (disable && !state->ended) {
        EnableWindow(owner, FALSE);
        state->disabledOwner = owner;
    }
    if (!state->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
    }
    MSG msg{};
    bool quit = false;
    while (!state->ended && IsWindow(dialog)) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // GetMessageW gives 0 for WM_QUIT and -1 for an error; only the first is passed on
            // below.
            quit = got == 0;
            break;
        }
        if (!IsDialogMessageW(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    // -1 also stands for a dialog destroyed without EndDialog and for a loop cut short.
    const INT_PTR result = state->ended ? state->result : -1;
    // Still set when EndDialog was not called; enabled before DestroyWindow, so that the owner can
    // take the activation.
    if (state->disabledOwner != nullptr) {
        EnableWindow(std::exchange(state->disabledOwner, nullptr), TRUE);
    }
    if (IsWindow(dialog)) {
        DestroyWindow(dialog);
    }
    if (owner != nullptr && IsWindow(owner) && GetWindowThreadProcessId(owner, nullptr) == GetCurrentThreadId()) {
        SetActiveWindow(owner);
    }
    if (quit) {
        // The quit message was taken out by this loop, so it is posted again with its exit code
        // for the loop outside.
        PostQuitMessage(static_cast<int>(msg.wParam));
    }
    return result;
}

}  // namespace

INT_PTR DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                        LPARAM dwInitParam)
{
    return RunModal(hWndParent, [&](HWND owner) {
        return CreateFromResource(hInstance, lpTemplateName, owner, lpDialogFunc, dwInitParam, true);
    });
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate, HWND hWndParent,
                                DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    return RunModal(hWndParent, [&](HWND owner) {
        // A template in memory brings no initialisation data for its controls, hence the empty
        // span.
        return CreateFromMemory(hInstance, hDialogTemplate, {}, owner, lpDialogFunc, dwInitParam, true);
    });
}
