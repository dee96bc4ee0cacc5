#pragma once
// Dialogs of the user-interface test library for dialog and control tests: a dialog procedure that
// records the notifications its dialog hears (WM_COMMAND and WM_NOTIFY, in order) and may end the
// dialog, a fixture with an owner window, and keys handed to the dialog manager as a message loop
// hands them (IsDialogMessage).

#include "platform/controls/CommCtrl.h"
#include "platform/dialogs/DialogTemplate.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/loader/Loader.h"
#include "platform/tests/UiTestSupport.h"

#include <functional>
#include <ostream>
#include <vector>

namespace wren::testing {

struct Notification {
    int id;
    UINT code;
    bool operator==(const Notification& other) const { return id == other.id && code == other.code; }
};
inline std::ostream& operator<<(std::ostream& out, const Notification& n)
{
    return out << "{" << n.id << ", " << static_cast<int>(n.code) << "}";
}

struct DialogRecorder {
    HWND dialog = nullptr;
    std::vector<Notification> commands;
    std::vector<Notification> notifies;
    std::vector<Notification> scrolls;  // {control id, SB_ code} of WM_HSCROLL and WM_VSCROLL
    int ticks = 0;
    bool ownerDisabled = false;
    int endOn = 0;  // a command id that ends the dialog with that id
    std::function<void(HWND)> onInit;
    std::function<void(HWND, int)> onTimer;
    // The parent's answer to a WM_NOTIFY code (TCN_SELCHANGING vetoes...), 0 otherwise.
    std::function<LRESULT(HWND, const NMHDR&)> onNotify;
    // Only these notification codes are recorded (all when empty).
    std::vector<UINT> only;

    std::vector<Notification> Commands() const { return commands; }
    std::vector<Notification> Notifies() const { return notifies; }
    void Clear()
    {
        commands.clear();
        notifies.clear();
        scrolls.clear();
    }
    bool Wanted(UINT code) const { return only.empty() || std::find(only.begin(), only.end(), code) != only.end(); }
};

inline DialogRecorder& Recorder()
{
    static DialogRecorder recorder;
    return recorder;
}

inline INT_PTR CALLBACK RecordingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogRecorder& r = Recorder();
    switch (message) {
    case WM_INITDIALOG:
        r.dialog = dialog;
        if (r.onInit) r.onInit(dialog);
        return TRUE;
    case WM_TIMER:
        ++r.ticks;
        r.ownerDisabled = r.ownerDisabled ||
                          (GetWindow(dialog, GW_OWNER) != nullptr && !IsWindowEnabled(GetWindow(dialog, GW_OWNER)));
        if (r.onTimer) r.onTimer(dialog, r.ticks);
        return TRUE;
    case WM_COMMAND:
        if (r.Wanted(HIWORD(wParam))) r.commands.push_back(Notification{LOWORD(wParam), HIWORD(wParam)});
        if (r.endOn != 0 && LOWORD(wParam) == r.endOn) {
            KillTimer(dialog, 7);
            EndDialog(dialog, r.endOn);
        }
        return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
        r.scrolls.push_back(Notification{GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), LOWORD(wParam)});
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (r.Wanted(header->code)) r.notifies.push_back(Notification{static_cast<int>(header->idFrom), header->code});
        const LRESULT answer = r.onNotify ? r.onNotify(dialog, *header) : 0;
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
        return TRUE;
    }
    default: return FALSE;
    }
}

inline std::wstring TextOf(HWND hwnd)
{
    wchar_t buffer[256] = L"";
    GetWindowTextW(hwnd, buffer, 256);
    return buffer;
}

class DialogFixture : public UiFixture {
protected:
    DialogFixture() : UiFixture(L"WrenDialogOwner")
    {
        Recorder() = DialogRecorder{};
        owner = Make(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{0, 0, 640, 480}, 0, L"Owner");
        PumpPendingMessages();
    }
    ~DialogFixture() override
    {
        for (HWND dialog : m_dialogs) {
            if (IsWindow(dialog)) DestroyWindow(dialog);
        }
        Recorder() = DialogRecorder{};
    }

    static HMODULE Module() { return LoadLibraryW(L"WrenUiTestLib.dll"); }

    // A modeless dialog of the library with its list and combo box strings (as MFC's dialogs fill
    // them), shown, its painting done.
    HWND Open(int id)
    {
        HWND dialog = CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), owner, &RecordingDialogProc, 0);
        if (dialog != nullptr) {
            m_dialogs.push_back(dialog);
            ApplyDialogInit(dialog, Module(), MAKEINTRESOURCEW(id));
            ShowWindow(dialog, SW_SHOW);
            PumpPendingMessages();
        }
        return dialog;
    }

    // The centre of a control, in its client coordinates.
    static POINT Centre(HWND control)
    {
        RECT r{};
        GetClientRect(control, &r);
        return POINT{r.right / 2, r.bottom / 2};
    }

    // A key pressed and released on the focus window, through the dialog manager.
    static void Press(HWND dialog, int vk, bool shift = false)
    {
        if (shift) UserInputKeyState(VK_SHIFT, true);
        for (const UINT message : {WM_KEYDOWN, WM_KEYUP}) {
            MSG msg{GetFocus(), message, static_cast<WPARAM>(vk), 0, 0, {}};
            if (!IsDialogMessageW(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            PumpPendingMessages();
        }
        if (shift) UserInputKeyState(VK_SHIFT, false);
    }
    // A character typed on the focus window, through the dialog manager.
    static void Char(HWND dialog, wchar_t c)
    {
        MSG msg{GetFocus(), WM_CHAR, static_cast<WPARAM>(c), 0, 0, {}};
        if (!IsDialogMessageW(dialog, &msg)) DispatchMessageW(&msg);
        PumpPendingMessages();
    }

    HWND owner = nullptr;

private:
    static void UserInputKeyState(int vk, bool down)
    {
        if (down) {
            UserInput::KeyDown(vk);
        } else {
            UserInput::KeyUp(vk);
        }
    }
    std::vector<HWND> m_dialogs;
};

}  // namespace wren::testing
