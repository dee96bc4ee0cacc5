// Input: focus, activation and capture per thread, key states, cursors, WH_CALLWNDPROC hooks, the
// clipboard, the keyboard layout of TranslateMessage, and wren::UserInput, which makes the
// messages of a person's input.

#include "platform/windows/WindowInternal.h"

#include "platform/gdi/SystemLook.h"
#include "platform/threading/Clock.h"
#include "platform/threading/SyncCore.h"
#include "platform/threading/ThreadState.h"
#include "platform/threading/Timing.h"
#include "platform/windows/MessageQueue.h"
#include "platform/windows/MessageWait.h"
#include "platform/windows/UserInput.h"

#include <cstring>
#include <cwctype>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace wren::rt {
namespace {

// ---- Hooks.
struct Hook {
    // Identifies the hook for UnhookWindowsHookEx and CallNextHookEx; it is a plain number from
    // Hooks::next, not an address.
    HHOOK handle;
    int id;
    HOOKPROC proc;
    DWORD thread;  // 0: every thread
};

struct Hooks {
    std::mutex mutex;
    std::vector<Hook> chain;  // most recently set first
    // Advances by 4 for each hook set and is not wound back on removal, so an old handle does not
    // come to name a newer hook.
    std::uintptr_t next = 0x50000;
};

Hooks& HookTable()
{
    // Allocated on first use and not deleted, so threads that still run while static objects are
    // destroyed at exit can go on using it.
    static auto* hooks = new Hooks;
    return *hooks;
}

// The hooks of a kind that apply to the calling thread, in calling order.
std::vector<Hook> HooksFor(int id)
{
    // Returns copies, so callers run the hook procedures after the mutex is released. A procedure
    // may therefore set or remove hooks itself without deadlocking on this mutex.
    Hooks& h = HookTable();
    std::lock_guard<std::mutex> lock(h.mutex);
    std::vector<Hook> found;
    const DWORD self = CurrentThreadId();
    for (const Hook& hook : h.chain) {
        if (hook.id == id && (hook.thread == 0 || hook.thread == self)) {
            found.push_back(hook);
        }
    }
    return found;
}

// ---- Process-wide input state (the one screen, pointer and keyboard), under the registry lock.
struct SystemInput {
    POINT pointer{0, 0};
    // Indexed by virtual key, mouse buttons included; 0x80 means down. The toggle bit is not kept
    // here.
    BYTE keys[256] = {};
    HCURSOR cursor = nullptr;
    int cursorShown = 0;
    UINT doubleClickTime = 500;
    // The last button press, for double clicks.
    UINT lastDownMessage = 0;
    HWND lastDownWindow = nullptr;
    // In nanoseconds of Clock::NowNs, whereas doubleClickTime is in milliseconds.
    std::int64_t lastDownTime = 0;
    POINT lastDownPoint{0, 0};
    // Set by a scripted double click: its second press pairs with the first however slowly the
    // machine delivered them.
    bool pairNextDown = false;
};

SystemInput& Input()
{
    static auto* input = new SystemInput;
    return *input;
}

struct SystemCursor {
    WORD id;
    const wchar_t* name;
};
// A cursor's position in this table determines its handle, and CursorName searches the table the
// same way, so reordering entries changes handle values.
constexpr SystemCursor kCursors[] = {
    {32512, L"IDC_ARROW"},       {32513, L"IDC_IBEAM"},    {32514, L"IDC_WAIT"},     {32515, L"IDC_CROSS"},
    {32516, L"IDC_UPARROW"},     {32642, L"IDC_SIZENWSE"}, {32643, L"IDC_SIZENESW"}, {32644, L"IDC_SIZEWE"},
    {32645, L"IDC_SIZENS"},      {32646, L"IDC_SIZEALL"},  {32648, L"IDC_NO"},       {32649, L"IDC_HAND"},
    {32650, L"IDC_APPSTARTING"}, {32651, L"IDC_HELP"},
};
constexpr std::uintptr_t kCursorBase = 0x60000;

// Index 2 (IDC_WAIT) gives 0x60008. The handle is a tag to compare, with no object behind it.
HCURSOR CursorHandle(std::size_t index) { return reinterpret_cast<HCURSOR>(kCursorBase + 4 * index); }

// ---- Global memory and the clipboard.
struct GlobalBlock {
    std::vector<BYTE> bytes;
};

// One mutex guards both the memory blocks and the clipboard state, because clipboard calls free
// blocks while they change the data map.
struct Clipboard {
    std::mutex mutex;
    // Keyed by the block's own address, which is also the handle that GlobalAlloc returns.
    std::map<std::uintptr_t, std::unique_ptr<GlobalBlock>> blocks;
    // The thread that has the clipboard open; 0 while it is closed.
    DWORD openThread = 0;
    HWND openWindow = nullptr;
    HWND owner = nullptr;
    // Handles of blocks the clipboard has taken over: they are freed when replaced or when the
    // clipboard is emptied.
    std::map<UINT, HANDLE> data;
    std::map<std::wstring, UINT> formats;
    UINT nextFormat = 0xC000;
};

Clipboard& TheClipboard()
{
    static auto* clipboard = new Clipboard;
    return *clipboard;
}

// The character a key gives on a US layout, or 0.
wchar_t KeyCharacter(int vk, bool shift, bool control)
{
    // Letter keys carry the uppercase code. 'C' (67) gives 3 with Control, 'C' with Shift and 'c'
    // with neither; Control wins over Shift.
    if (vk >= 'A' && vk <= 'Z') {
        if (control) {
            return static_cast<wchar_t>(vk - 'A' + 1);
        }
        return static_cast<wchar_t>(shift ? vk : vk - 'A' + 'a');
    }
    // Control with a key that is not a letter yields no character, so TranslateMessage posts
    // nothing for it.
    if (control) {
        return 0;
    }
    if (vk >= '0' && vk <= '9') {
        // Indexed by the digit, so Shift with '2' gives '@'.
        static constexpr wchar_t kShifted[] = L")!@#$%^&*(";
        return shift ? kShifted[vk - '0'] : static_cast<wchar_t>(vk);
    }
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        return static_cast<wchar_t>('0' + vk - VK_NUMPAD0);
    }
    struct Key {
        int vk;
        wchar_t plain;
        wchar_t shifted;
    };
    static constexpr Key kKeys[] = {
        {VK_SPACE, L' ', L' '},     {VK_RETURN, L'\r', L'\r'},   {VK_BACK, L'\b', L'\b'},   {VK_TAB, L'\t', L'\t'},
        {VK_ESCAPE, 27, 27},        {VK_OEM_1, L';', L':'},      {VK_OEM_PLUS, L'=', L'+'}, {VK_OEM_COMMA, L',', L'<'},
        {VK_OEM_MINUS, L'-', L'_'}, {VK_OEM_PERIOD, L'.', L'>'}, {VK_OEM_2, L'/', L'?'},    {0xC0, L'`', L'~'},
        {0xDB, L'[', L'{'},         {0xDC, L'\\', L'|'},         {0xDD, L']', L'}'},        {0xDE, L'\'', L'"'},
        {VK_MULTIPLY, L'*', L'*'},  {VK_ADD, L'+', L'+'},        {VK_SUBTRACT, L'-', L'-'}, {VK_DECIMAL, L'.', L'.'},
        {VK_DIVIDE, L'/', L'/'},
    };
    for (const Key& key : kKeys) {
        if (key.vk == vk) {
            return shift ? key.shifted : key.plain;
        }
    }
    return 0;
}

// The key and shift state (in the high byte, 1 for Shift) that give a character, or -1.
SHORT KeyOfCharacter(wchar_t c)
{
    // Inverts KeyCharacter by trying each key, first without and then with Shift. 'a' gives 0x41,
    // 'A' gives 0x141, and '\n', which no key produces without Control, gives -1.
    for (int vk = 1; vk < 0xFF; ++vk) {
        // Without this skip '-' would be found at VK_SUBTRACT (0x6D) before the loop reached
        // VK_OEM_MINUS (0xBD).
        if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) {
            continue;  // the main keys come first
        }
        for (int shift = 0; shift < 2; ++shift) {
            if (KeyCharacter(vk, shift != 0, false) == c) {
                return static_cast<SHORT>(vk | (shift << 8));
            }
        }
    }
    return -1;
}

// Builds the MK_ flags of a mouse message from the 0x80 bits. Callers pass the shared key table
// and hold the registry lock.
WPARAM MouseKeyFlags(const BYTE* keys)
{
    WPARAM flags = 0;
    flags |= (keys[VK_LBUTTON] & 0x80) ? MK_LBUTTON : 0;
    flags |= (keys[VK_RBUTTON] & 0x80) ? MK_RBUTTON : 0;
    flags |= (keys[VK_MBUTTON] & 0x80) ? MK_MBUTTON : 0;
    flags |= (keys[VK_SHIFT] & 0x80) ? MK_SHIFT : 0;
    flags |= (keys[VK_CONTROL] & 0x80) ? MK_CONTROL : 0;
    return flags;
}

void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, POINT pt)
{
    const DWORD thread = WindowAccess::ThreadOf(hwnd);
    // Thread 0 stands for an unknown window; its input is dropped silently.
    if (thread == 0) {
        return;
    }
    SyncGuard lock(SyncMutex());
    (void)PostInputLocked(thread, MSG{hwnd, message, wParam, lParam, GetTickCount(), pt});
}

// Lets the calling thread react when the input went to one of its windows.
void PumpIfMine(HWND hwnd)
{
    // A caller that simulates input on the window's own thread is not in its message loop at that
    // moment, so the posted input is handled here. Windows of other threads are left to their own
    // loops.
    if (hwnd != nullptr && WindowAccess::ThreadOf(hwnd) == CurrentThreadId()) {
        PumpPendingMessages();
    }
}

// The window that has the mouse captured, on any thread (the foreground thread's first).
HWND SystemCapture()
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    WindowRegistry& r = Registry();
    // Captures are kept per thread, so several can exist at once; the foreground thread's decides,
    // and otherwise the first one found.
    if (r.foreground != nullptr) {
        if (WindowObject* w = WindowAccess::FindLocked(r.foreground)) {
            const HWND capture = r.threadInput[w->ThreadId()].capture;
            if (capture != nullptr) {
                return capture;
            }
        }
    }
    for (const auto& [thread, state] : r.threadInput) {
        if (state.capture != nullptr) {
            return state.capture;
        }
    }
    return nullptr;
}

// The window keys go to: the focus window of the foreground window's thread, else that of the
// calling thread; *active is set when there is no focus and the active window takes them.
HWND KeyTarget(bool* active)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    WindowRegistry& r = Registry();
    DWORD thread = CurrentThreadId();
    if (r.foreground != nullptr) {
        if (WindowObject* w = WindowAccess::FindLocked(r.foreground)) {
            thread = w->ThreadId();
        }
    }
    const WindowRegistry::ThreadInput state = r.threadInput[thread];
    *active = state.focus == nullptr;
    // Null when the thread has neither a focus nor an active window; callers then drop the input.
    return state.focus != nullptr ? state.focus : state.active;
}

// The top-level window a window belongs to (owners are not followed).
HWND RootOf(HWND hwnd)
{
    // An unknown handle comes back unchanged and null stays null, so a caller that needs a real
    // window must still check the result.
    HWND root = hwnd;
    std::lock_guard<std::mutex> lock(Registry().mutex);
    for (WindowObject* w = WindowAccess::FindLocked(hwnd); w != nullptr; w = WindowAccess::ParentLocked(*w)) {
        root = w->Handle();
    }
    return root;
}

enum class MouseEvent { Move, Down, Up };

UINT MouseMessage(MouseEvent event, int button)
{
    // Relies on the message numbering: up is down plus 1, so WM_LBUTTONDOWN (0x0201) gives
    // WM_LBUTTONUP (0x0202). A button other than right or middle counts as left.
    const UINT base = button == VK_RBUTTON ? WM_RBUTTONDOWN : button == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
    switch (event) {
    case MouseEvent::Move: return WM_MOUSEMOVE;
    case MouseEvent::Down: return base;
    default: return base + 1;
    }
}

// Turns one pointer event into a message: records the button, picks the target by capture or hit
// test, offers activation and the cursor, detects a double click, then posts. The registry lock is
// held just for short reads and writes, because the messages sent in between run window procedures
// that take it too.
void Mouse(MouseEvent event, int button)
{
    POINT pointer{};
    WPARAM keys = 0;
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        SystemInput& in = Input();
        if (event != MouseEvent::Move) {
            // Changed before the flags are computed, so a press carries its own MK_ flag and a
            // release no longer does.
            in.keys[button] = static_cast<BYTE>(event == MouseEvent::Down ? 0x80 : 0);
        }
        pointer = in.pointer;
        keys = MouseKeyFlags(in.keys);
    }
    UINT message = MouseMessage(event, button);
    const LPARAM screen = MAKELPARAM(pointer.x, pointer.y);
    HWND target = SystemCapture();
    LRESULT hit = HTCLIENT;
    // With a capture this whole block is skipped: no hit test, activation or WM_SETCURSOR, and hit
    // stays HTCLIENT, so the captor gets client messages wherever the pointer is.
    if (target == nullptr) {
        // A window that answers HTTRANSPARENT (a static label, a group box) lets the pointer through
        // to what lies below it.
        std::vector<HWND> transparent;
        for (;;) {
            target = WindowAccess::WindowFromPoint(pointer, transparent);
            if (target == nullptr) {
                return;
            }
            hit = SendMessageW(target, WM_NCHITTEST, 0, screen);
            if (hit != HTTRANSPARENT) {
                break;
            }
            // The window is passed over in the next search, so each round looks one window deeper
            // until one answers or none is left.
            transparent.push_back(target);
        }
        if (event == MouseEvent::Down) {
            const HWND root = RootOf(target);
            // Activation is offered for windows of the calling thread alone, since SetActiveWindow
            // refuses those of other threads.
            if (GetActiveWindow() != root && WindowAccess::ThreadOf(root) == CurrentThreadId()) {
                const LRESULT answer = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                                    MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
                // An answer of 0, from a procedure that did not decide, counts as MA_ACTIVATE.
                if (answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT || answer == 0) {
                    SetActiveWindow(root);
                }
                // The eating answers drop the press before it is posted or remembered for a double
                // click; the button still counts as held until its release.
                if (answer == MA_ACTIVATEANDEAT || answer == MA_NOACTIVATEANDEAT) {
                    PumpIfMine(target);
                    return;
                }
            }
        }
        SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
    }
    if (event == MouseEvent::Down) {
        // A second press soon and near enough makes a double click for classes that want them.
        bool dblclks = false;
        if (auto object = GetWindowObject(target)) {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            const std::wstring name = object->ClassName();
            // Looked up before the registry lock is taken below. Without CS_DBLCLKS the class gets
            // a second plain press.
            dblclks = GetClassInfoExW(nullptr, name.c_str(), &wc) && (wc.style & CS_DBLCLKS);
        }
        std::lock_guard<std::mutex> lock(Registry().mutex);
        SystemInput& in = Input();
        const std::int64_t now = Clock::NowNs();
        // The metric is the full width of the zone, so half of it is allowed to each side: a width
        // of 4 accepts up to 2 pixels left or right.
        const bool near = std::abs(pointer.x - in.lastDownPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                          std::abs(pointer.y - in.lastDownPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // Milliseconds to nanoseconds: 500 becomes 500,000,000. The cast comes before the product
        // to keep it in 64 bits.
        const bool soon =
            in.pairNextDown || now - in.lastDownTime <= static_cast<std::int64_t>(in.doubleClickTime) * 1000000;
        in.pairNextDown = false;
        if (dblclks && in.lastDownMessage == message && in.lastDownWindow == target && near && soon) {
            message += 2;  // WM_xBUTTONDBLCLK
            // Forgets the pair, so a third quick press is a plain one that starts a new pair
            // rather than a second double click.
            in.lastDownMessage = 0;
        } else {
            in.lastDownMessage = message;
            in.lastDownWindow = target;
            in.lastDownTime = now;
            in.lastDownPoint = pointer;
        }
    }
    if (hit == HTCLIENT) {
        // Client messages carry client coordinates, which can be negative or beyond the window
        // under capture; the MSG itself keeps the screen point.
        POINT client = pointer;
        ScreenToClient(target, &client);
        PostInput(target, message, keys, MAKELPARAM(client.x, client.y), pointer);
    } else {
        // Non-client messages: WM_NCMOUSEMOVE and the WM_NC*BUTTON* messages.
        const UINT nc = message - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        // The shift maps WM_LBUTTONDOWN to WM_NCLBUTTONDOWN: 0x0201 - 0x0200 + 0x00A0 = 0x00A1.
        // Here wParam is the hit code instead of the key flags, and the position stays in screen
        // coordinates.
        PostInput(target, nc, static_cast<WPARAM>(hit), screen, pointer);
    }
    PumpIfMine(target);
}

// Records the key in the shared table, builds the lParam from the old and new state, and posts the
// message to the key target. The table changes even when no window takes the key.
void KeyEvent(int vk, bool down)
{
    LPARAM lParam = 1;
    bool alt = false;
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        SystemInput& in = Input();
        const bool wasDown = (in.keys[vk & 0xFF] & 0x80) != 0;
        in.keys[vk & 0xFF] = static_cast<BYTE>(down ? 0x80 : 0);
        // The left and right variants also set the generic key, which is the one MouseKeyFlags and
        // the Alt test read.
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) {
            in.keys[VK_SHIFT] = in.keys[vk];
        } else if (vk == VK_LCONTROL || vk == VK_RCONTROL) {
            in.keys[VK_CONTROL] = in.keys[vk];
        } else if (vk == VK_LMENU || vk == VK_RMENU) {
            in.keys[VK_MENU] = in.keys[vk];
        }
        alt = (in.keys[VK_MENU] & 0x80) != 0 && vk != VK_MENU;
        // Bit 30 is the previous state and bit 31 the release. With the repeat count of 1, a first
        // press gives 0x00000001, a repeated press 0x40000001 and a release 0xC0000001.
        lParam |= (wasDown ? (1L << 30) : 0) | (down ? 0 : (1L << 30) | (1UL << 31));
        if (alt) {
            // Bit 29 tells the receiver that Alt is held.
            lParam |= 1L << 29;
        }
    }
    bool activeOnly = false;
    HWND target = KeyTarget(&activeOnly);
    if (target == nullptr) {
        return;
    }
    UINT message = down ? WM_KEYDOWN : WM_KEYUP;
    // Keys become system keys with Alt held, for Alt and F10 themselves, and when no window has
    // the focus, so the active window gets them as WM_SYSKEY messages.
    if (alt || activeOnly || vk == VK_F10 || vk == VK_MENU) {
        message = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    }
    POINT pointer{};
    GetCursorPos(&pointer);
    PostInput(target, message, static_cast<WPARAM>(vk), lParam, pointer);
    PumpIfMine(target);
}

}  // namespace

// Wraps the window procedure of a sent message in the two hook kinds. The front hook alone is
// called; it passes the call on through CallNextHookEx if the others are to see it.
LRESULT CallProcSentOfWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* valid)
{
    std::vector<Hook> before = HooksFor(WH_CALLWNDPROC);
    if (!before.empty()) {
        // The hook gets a copy, so changes it makes to the structure do not reach the window
        // procedure.
        CWPSTRUCT cwp{lParam, wParam, message, hwnd};
        before.front().proc(HC_ACTION, 0, reinterpret_cast<LPARAM>(&cwp));
    }
    const LRESULT result = CallProcOfWindow(hwnd, message, wParam, lParam, valid);
    // Collected again after the procedure has run, because it may have set or removed hooks.
    // Skipped when the call was not valid, as there is no result to report.
    std::vector<Hook> after = HooksFor(WH_CALLWNDPROCRET);
    if (!after.empty() && *valid) {
        CWPRETSTRUCT ret{result, lParam, wParam, message, hwnd};
        after.front().proc(HC_ACTION, 0, reinterpret_cast<LPARAM>(&ret));
    }
    return result;
}

void CallGetMessageHooks(MSG* msg)
{
    std::vector<Hook> hooks = HooksFor(WH_GETMESSAGE);
    if (!hooks.empty()) {
        // The hook gets the caller's own MSG, so it can change the message in place before it is
        // handled further.
        hooks.front().proc(HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(msg));
    }
}

// Removes a window from the input state of all threads, so that no later input goes to its handle.
// It sends no WM_KILLFOCUS or WM_CAPTURECHANGED, and the caller must hold the registry lock.
void WindowAccess::ForgetInputLocked(HWND hwnd)
{
    WindowRegistry& r = Registry();
    for (auto& [thread, state] : r.threadInput) {
        for (HWND* slot : {&state.focus, &state.active, &state.capture}) {
            if (*slot == hwnd) {
                *slot = nullptr;
            }
        }
    }
    if (r.foreground == hwnd) {
        r.foreground = nullptr;
    }
    std::erase(r.zOrder, hwnd);
    // Keeps a press on this window from pairing with a later one that arrives under the same
    // handle.
    if (Input().lastDownWindow == hwnd) {
        Input().lastDownWindow = nullptr;
    }
}

// Default handling of input messages. *handled becomes false just for messages not listed here;
// otherwise the return value is the answer, even when it is 0.
LRESULT WindowAccess::DefaultInputMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, bool* handled)
{
    *handled = true;
    switch (message) {
    case WM_NCHITTEST: {
        LRESULT hit = HTNOWHERE;
        WithWindow(hwnd, [&](WindowObject& window) {
            hit = HitTestLocked(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        });
        return hit;
    }
    case WM_SETCURSOR: {
        HWND parent = nullptr;
        HCURSOR classCursor = nullptr;
        WithWindow(hwnd, [&](WindowObject& window) {
            parent = (window.m_style & WS_CHILD) ? window.m_parent : nullptr;
            classCursor = window.m_class->cursor;
        });
        // The parent is asked first and can settle the cursor by returning nonzero. Each default
        // handler asks its own parent in turn, so the outermost ancestor decides before the
        // child's class cursor is used.
        if (parent != nullptr && SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) {
            return TRUE;
        }
        const auto hit = static_cast<short>(LOWORD(lParam));
        if (hit == HTCLIENT) {
            if (classCursor != nullptr) {
                SetCursor(classCursor);
            }
            // Without a class cursor the current one stays, and FALSE tells the child that asked
            // that it may still choose its own.
            return classCursor != nullptr ? TRUE : FALSE;
        }
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return FALSE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
        DWORD style = 0;
        Style(hwnd, &style);
        const HWND parent = Parent(hwnd);
        // The wheel climbs from child to parent until a procedure handles it; at a window that is
        // not a child it ends with 0.
        return (style & WS_CHILD) && parent != nullptr ? SendMessageW(parent, message, wParam, lParam) : 0;
    }
    case WM_MOUSEACTIVATE: {
        DWORD style = 0;
        Style(hwnd, &style);
        const HWND parent = Parent(hwnd);
        if ((style & WS_CHILD) && parent != nullptr) {
            const LRESULT answer = SendMessageW(parent, message, wParam, lParam);
            // An answer of 0 from the parent is no decision, and the default below applies.
            if (answer != 0) {
                return answer;
            }
        }
        return MA_ACTIVATE;
    }
    case WM_ACTIVATE:
        // Gives the focus to the window being activated, unless it is minimized. SetFocus finds it
        // already active, because SetActiveWindow stores it before sending WM_ACTIVATE.
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd)) {
            SetFocus(hwnd);
        }
        return 0;
    case WM_NCACTIVATE:
        // The caption changes colour: the frame alone is repainted.
        WithWindow(hwnd, [](WindowObject& window) {
            window.m_ncPaint = true;
            UpdatePaintStateLocked(window);
        });
        return TRUE;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are not part of its code: 0xF063 still counts as
        // SC_CLOSE (0xF060).
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            HMENU menu = GetSystemMenu(hwnd, FALSE);
            if (menu != nullptr && (GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED))) {
                return 0;  // Close is greyed: nothing happens
            }
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
        }
        return 0;
    case WM_NCLBUTTONUP:
        // Releasing the button on the close box goes through WM_SYSCOMMAND and from there to
        // WM_CLOSE, so a window can step in at either stage.
        if (wParam == static_cast<WPARAM>(HTCLOSE)) {
            SendMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
        }
        return 0;
    default: *handled = false; return 0;
    }
}

}  // namespace wren::rt

using namespace wren::rt;

// ---- Focus, activation, capture.

HWND SetFocus(HWND hWnd)
{
    const DWORD self = CurrentThreadId();
    if (hWnd != nullptr) {
        const DWORD thread = WindowAccess::ThreadOf(hWnd);
        // A thread can focus its own windows only. Null is also what a successful call returns
        // when nothing had the focus, so the last error tells them apart.
        if (thread != self) {
            SetLastError(thread == 0 ? ERROR_INVALID_WINDOW_HANDLE : ERROR_ACCESS_DENIED);
            return nullptr;
        }
        const HWND root = RootOf(hWnd);
        if (GetActiveWindow() != root) {
            // Activation comes first, and its WM_ACTIVATE handler may move the focus to the root
            // through a nested SetFocus. The old focus is therefore read afterwards, and the root
            // then gets WM_KILLFOCUS before the child gets WM_SETFOCUS.
            SetActiveWindow(root);
        }
    }
    HWND old = nullptr;
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        old = Registry().threadInput[self].focus;
    }
    if (old == hWnd) {
        return old;
    }
    if (old != nullptr) {
        // Sent without the registry lock, since the handler may call GetFocus or SetFocus, which
        // take it. The old window is still recorded as the focus at this point.
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    }
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        // Looks the window up again, because the WM_KILLFOCUS handler may have destroyed it; the
        // focus is then null.
        Registry().threadInput[self].focus = hWnd != nullptr && WindowAccess::FindLocked(hWnd) ? hWnd : nullptr;
    }
    if (hWnd != nullptr && IsWindow(hWnd)) {
        SendMessageW(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    }
    return old;
}

HWND GetFocus()
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    return Registry().threadInput[CurrentThreadId()].focus;
}

// Swaps the active window in a fixed order: the old one is told, focus inside it is dropped, the
// new one is stored and raised, then the new one is told. Activating the window that is already
// active sends nothing.
HWND SetActiveWindow(HWND hWnd)
{
    const DWORD self = CurrentThreadId();
    if (hWnd != nullptr && WindowAccess::ThreadOf(hWnd) != self) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    HWND old = nullptr;
    HWND focus = nullptr;
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        old = Registry().threadInput[self].active;
        focus = Registry().threadInput[self].focus;
    }
    if (old == hWnd) {
        return old;
    }
    if (old != nullptr) {
        SendMessageW(old, WM_NCACTIVATE, FALSE, 0);
        SendMessageW(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(hWnd));
    }
    // Focus must not stay in a window that is no longer active. SetFocus(nullptr) sends
    // WM_KILLFOCUS and does not touch activation.
    if (focus != nullptr && (focus == old || IsChild(old, focus))) {
        SetFocus(nullptr);
    }
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        WindowRegistry& r = Registry();
        // Stored before the messages below, so a SetFocus from their handlers sees the new active
        // window and does not activate it again.
        r.threadInput[self].active = hWnd;
        if (hWnd != nullptr) {
            // Passing null clears the active window but leaves the foreground as it was.
            r.foreground = hWnd;
            // Raises a window that is already listed; one that is not in zOrder is not added here.
            if (std::find(r.zOrder.begin(), r.zOrder.end(), hWnd) != r.zOrder.end()) {
                std::erase(r.zOrder, hWnd);
                r.zOrder.insert(r.zOrder.begin(), hWnd);
            }
        }
    }
    if (hWnd != nullptr) {
        SendMessageW(hWnd, WM_NCACTIVATE, TRUE, 0);
        SendMessageW(hWnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetActiveWindow()
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    return Registry().threadInput[CurrentThreadId()].active;
}

namespace {
std::mutex g_allowedForegroundMutex;
std::vector<DWORD> g_allowedForeground;
}  // namespace

BOOL AllowSetForegroundWindow(DWORD dwProcessId)
{
    std::lock_guard<std::mutex> lock(g_allowedForegroundMutex);
    // The permission is recorded and nothing more: SetForegroundWindow does not consult this list.
    g_allowedForeground.push_back(dwProcessId);
    return TRUE;
}

std::vector<DWORD> wren::TakeAllowedForegroundProcessesForTesting()
{
    std::lock_guard<std::mutex> lock(g_allowedForegroundMutex);
    // Hands over the list and empties it in one step, so each recorded id is reported once.
    return std::exchange(g_allowedForeground, {});
}

BOOL SetForegroundWindow(HWND hWnd)
{
    // A child stands for its top-level window, which is what becomes the foreground.
    const HWND root = RootOf(hWnd);
    if (!IsWindow(root)) {
        return FALSE;
    }
    // A window of another thread becomes the foreground without activation messages, because
    // SetActiveWindow works for the calling thread's windows alone.
    if (WindowAccess::ThreadOf(root) == CurrentThreadId()) {
        SetActiveWindow(root);
    }
    std::lock_guard<std::mutex> lock(Registry().mutex);
    // Also needed on the window's own thread: SetActiveWindow returns early for a root that is
    // already active, though another thread's window may be the foreground.
    Registry().foreground = root;
    return TRUE;
}

HWND GetForegroundWindow()
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    return Registry().foreground;
}

HWND SetCapture(HWND hWnd)
{
    const DWORD self = CurrentThreadId();
    HWND old = nullptr;
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        old = std::exchange(Registry().threadInput[self].capture, hWnd);
    }
    // Capturing again with the same window is no change and sends nothing. The state is swapped
    // first, so the loser's handler already sees the new capture.
    if (old != nullptr && old != hWnd) {
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    }
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = nullptr;
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        old = std::exchange(Registry().threadInput[CurrentThreadId()].capture, nullptr);
    }
    if (old != nullptr) {
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    }
    return TRUE;
}

HWND GetCapture()
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    return Registry().threadInput[CurrentThreadId()].capture;
}

// ---- Keys.

SHORT GetKeyState(int nVirtKey)
{
    // Reads the key state kept in the calling thread's queue, under SyncMutex. GetAsyncKeyState
    // instead reads the shared table, which changes as soon as input is made.
    const auto queue = CurrentQueue(true);
    if (!queue) {
        return 0;
    }
    SyncGuard lock(SyncMutex());
    const BYTE state = queue->keyState[nVirtKey & 0xFF];
    // 0x8000 makes the SHORT negative while the key is down; the low bit is the toggle state.
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

SHORT GetAsyncKeyState(int vKey)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    return static_cast<SHORT>((Input().keys[vKey & 0xFF] & 0x80) ? 0x8000 : 0);
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (lpPoint == nullptr) {
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(Registry().mutex);
    *lpPoint = Input().pointer;
    return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    // Moves the pointer without any message; UserInput::MoveTo follows it with a mouse event.
    Input().pointer = POINT{X, Y};
    return TRUE;
}

UINT GetDoubleClickTime()
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    return Input().doubleClickTime;
}

BOOL SetDoubleClickTime(UINT uInterval)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    // Zero restores the default of 500 milliseconds.
    Input().doubleClickTime = uInterval == 0 ? 500 : uInterval;
    return TRUE;
}

UINT MapVirtualKeyW(UINT uCode, UINT uMapType)
{
    if (uMapType != MAPVK_VK_TO_CHAR) {
        return 0;
    }
    const wchar_t c = KeyCharacter(static_cast<int>(uCode), false, false);
    // This mapping reports letters in uppercase, while KeyCharacter without Shift gives lowercase:
    // 'A' goes to 'a' and back to 'A'.
    return c >= L'a' && c <= L'z' ? static_cast<UINT>(std::towupper(static_cast<wint_t>(c))) : static_cast<UINT>(c);
}

SHORT VkKeyScanW(WCHAR ch) { return KeyOfCharacter(ch); }

// Posts the character of a key press behind it in the queue and leaves the key message itself
// alone. FALSE means that nothing was posted.
BOOL TranslateMessage(const MSG* lpMsg)
{
    if (lpMsg == nullptr || (lpMsg->message != WM_KEYDOWN && lpMsg->message != WM_SYSKEYDOWN)) {
        return FALSE;
    }
    const int vk = static_cast<int>(lpMsg->wParam);
    wchar_t c = 0;
    if (vk == VK_PACKET) {
        // UserInput::Type packs the character into the high word: 0x00E90001 carries U+00E9.
        c = static_cast<wchar_t>(HIWORD(lpMsg->lParam));
    } else {
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
        c = KeyCharacter(vk, shift, control);
    }
    if (c == 0) {
        return FALSE;
    }
    const UINT message = lpMsg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    PostMessageW(lpMsg->hwnd, message, static_cast<WPARAM>(c), lpMsg->lParam);
    return TRUE;
}

// ---- Cursors.

HCURSOR LoadCursorW(HINSTANCE hInstance, LPCWSTR lpCursorName)
{
    // Predefined cursors are found by number; a module's own cursors and names given as strings
    // fail with an error.
    if (hInstance == nullptr && IS_INTRESOURCE(lpCursorName)) {
        const auto id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(lpCursorName));
        for (std::size_t i = 0; i < sizeof kCursors / sizeof kCursors[0]; ++i) {
            if (kCursors[i].id == id) {
                return CursorHandle(i);
            }
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    return std::exchange(Input().cursor, hCursor);
}

HCURSOR GetCursor()
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    return Input().cursor;
}

int ShowCursor(BOOL bShow)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    // A counter, not a flag: it starts at 0, and two hides need two shows to get back there.
    Input().cursorShown += bShow ? 1 : -1;
    return Input().cursorShown;
}

// ---- Hooks.

HHOOK SetWindowsHookExW(int idHook, HOOKPROC lpfn, HINSTANCE, DWORD dwThreadId)
{
    if (lpfn == nullptr || (idHook != WH_CALLWNDPROC && idHook != WH_CALLWNDPROCRET && idHook != WH_GETMESSAGE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Hooks& h = HookTable();
    std::lock_guard<std::mutex> lock(h.mutex);
    const auto handle = reinterpret_cast<HHOOK>(h.next);
    h.next += 4;
    // Inserted at the front, so the newest hook is called first.
    h.chain.insert(h.chain.begin(), Hook{handle, idHook, lpfn, dwThreadId});
    return handle;
}

BOOL UnhookWindowsHookEx(HHOOK hhk)
{
    Hooks& h = HookTable();
    std::lock_guard<std::mutex> lock(h.mutex);
    const auto removed = std::erase_if(h.chain, [&](const Hook& hook) { return hook.handle == hhk; });
    if (removed == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hhk, int nCode, WPARAM wParam, LPARAM lParam)
{
    // Stays -1 for an unknown handle. No hook of that kind can be set, so the chain is empty and
    // the result is 0.
    int id = -1;
    {
        Hooks& h = HookTable();
        std::lock_guard<std::mutex> lock(h.mutex);
        for (const Hook& hook : h.chain) {
            if (hook.handle == hhk) {
                id = hook.id;
            }
        }
    }
    const std::vector<Hook> chain = HooksFor(id);
    // Steps along the hooks of the same kind that apply to this thread, so one set for another
    // thread is passed over. The last hook has no successor and gets 0.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        if (chain[i].handle == hhk) {
            return chain[i + 1].proc(nCode, wParam, lParam);
        }
    }
    return 0;
}

// ---- Global memory and the clipboard.

HANDLE GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    auto block = std::make_unique<GlobalBlock>();
    // The memory is zeroed whatever the flags ask for.
    block->bytes.assign(dwBytes, 0);
    (void)uFlags;
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Taken before the move in the next line, after which block would be null.
    const auto key = reinterpret_cast<std::uintptr_t>(block.get());
    c.blocks.emplace(key, std::move(block));
    return reinterpret_cast<HANDLE>(key);
}

LPVOID GlobalLock(HANDLE hMem)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    const auto found = c.blocks.find(reinterpret_cast<std::uintptr_t>(hMem));
    if (found == c.blocks.end()) {
        return nullptr;
    }
    // An empty vector may have no data pointer, so a block of size 0 yields its own address: null
    // is left to mean an unknown handle.
    return found->second->bytes.empty() ? static_cast<LPVOID>(found->second.get()) : found->second->bytes.data();
}

// Locks are not counted. A block's bytes do not move, so the pointer from GlobalLock holds until
// the block is freed.
BOOL GlobalUnlock(HANDLE) { return FALSE; }

SIZE_T GlobalSize(HANDLE hMem)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    const auto found = c.blocks.find(reinterpret_cast<std::uintptr_t>(hMem));
    return found == c.blocks.end() ? 0 : found->second->bytes.size();
}

HANDLE GlobalFree(HANDLE hMem)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Null means success; a handle that is not known comes back as the failure value.
    return c.blocks.erase(reinterpret_cast<std::uintptr_t>(hMem)) > 0 ? nullptr : hMem;
}

BOOL OpenClipboard(HWND hWndNewOwner)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    const DWORD self = CurrentThreadId();
    // The thread that already has it open may open it again, which replaces the window that
    // EmptyClipboard will make the owner.
    if (c.openThread != 0 && c.openThread != self) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    c.openThread = self;
    c.openWindow = hWndNewOwner;
    return TRUE;
}

BOOL CloseClipboard()
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.openThread != CurrentThreadId()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    c.openThread = 0;
    c.openWindow = nullptr;
    return TRUE;
}

BOOL EmptyClipboard()
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.openThread != CurrentThreadId()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    for (const auto& [format, data] : c.data) {
        // The clipboard owns what was stored in it, so pointers and handles obtained from it end
        // here.
        c.blocks.erase(reinterpret_cast<std::uintptr_t>(data));
    }
    c.data.clear();
    // Ownership changes here and not in SetClipboardData, so a window becomes the owner by opening
    // and then emptying.
    c.owner = c.openWindow;
    return TRUE;
}

HANDLE SetClipboardData(UINT uFormat, HANDLE hMem)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    // A null handle is refused with the same error as a clipboard that this thread has not opened.
    if (c.openThread != CurrentThreadId() || hMem == nullptr) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // The replaced block is freed, except when the same handle is stored again, which would
    // destroy the data being set.
    if (const auto found = c.data.find(uFormat); found != c.data.end() && found->second != hMem) {
        c.blocks.erase(reinterpret_cast<std::uintptr_t>(found->second));
    }
    c.data[uFormat] = hMem;
    return hMem;
}

HANDLE GetClipboardData(UINT uFormat)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    if (c.openThread != CurrentThreadId()) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    const auto found = c.data.find(uFormat);
    // The block still belongs to the clipboard and lasts until its format is replaced or the
    // clipboard emptied.
    return found == c.data.end() ? nullptr : found->second;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.data.count(format) != 0 ? TRUE : FALSE;
}

UINT RegisterClipboardFormatW(LPCWSTR lpszFormat)
{
    if (lpszFormat == nullptr || *lpszFormat == L'\0') {
        return 0;
    }
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    // Lookup uses the folded name, so names that fold alike share one format number.
    const std::wstring key = Folded(lpszFormat);
    if (const auto found = c.formats.find(key); found != c.formats.end()) {
        return found->second;
    }
    // Numbers run from 0xC000 to 0xFFFF, 16,384 in all; after that new names get 0, while known
    // ones still resolve.
    if (c.nextFormat > 0xFFFF) {
        return 0;
    }
    const UINT format = c.nextFormat++;
    c.formats.emplace(key, format);
    return format;
}

HWND GetClipboardOwner()
{
    Clipboard& c = TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.owner;
}

// ---- wren::UserInput.

namespace wren {

void UserInput::MoveTo(POINT screen)
{
    // The position must be set first, because Mouse reads the pointer from the shared state.
    SetCursorPos(screen.x, screen.y);
    Mouse(MouseEvent::Move, 0);
}

void UserInput::MoveTo(HWND hwnd, POINT client)
{
    ClientToScreen(hwnd, &client);
    MoveTo(client);
}

void UserInput::ButtonDown(int button) { Mouse(MouseEvent::Down, button); }

void UserInput::ButtonUp(int button) { Mouse(MouseEvent::Up, button); }

void UserInput::Click(HWND hwnd, POINT client, int button)
{
    MoveTo(hwnd, client);
    ButtonDown(button);
    ButtonUp(button);
}

void UserInput::DoubleClick(HWND hwnd, POINT client)
{
    {
        // The first press starts the pair, whatever press came just before.
        std::lock_guard<std::mutex> lock(Registry().mutex);
        Input().lastDownMessage = 0;
    }
    Click(hwnd, client);
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        // Lifts the time limit for the next press alone; the window class, the target and the
        // distance must still match.
        Input().pairNextDown = true;
    }
    Click(hwnd, client);
    std::lock_guard<std::mutex> lock(Registry().mutex);
    // The second press may not have reached the double-click test, for example when it was eaten,
    // and a leftover flag would affect a later click.
    Input().pairNextDown = false;
}

void UserInput::Drag(HWND hwnd, POINT from, POINT to, int steps)
{
    MoveTo(hwnd, from);
    ButtonDown(VK_LBUTTON);
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        // Multiplies before dividing, so rounding does not add up and the last step lands on the
        // end: 10 to 20 in 4 steps gives 12, 15, 17, 20.
        MoveTo(hwnd, POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    }
    ButtonUp(VK_LBUTTON);
}

void UserInput::Wheel(int delta)
{
    bool activeOnly = false;
    // The wheel goes to the window that takes the keys, not to the one under the pointer.
    HWND target = KeyTarget(&activeOnly);
    if (target == nullptr) {
        return;
    }
    POINT pointer{};
    WPARAM keys = 0;
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        pointer = Input().pointer;
        keys = MouseKeyFlags(Input().keys);
    }
    // The delta is the signed high word of wParam: -120 is stored as 0xFF88.
    PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(static_cast<WORD>(keys), static_cast<WORD>(static_cast<short>(delta))),
              MAKELPARAM(pointer.x, pointer.y), pointer);
    PumpIfMine(target);
}

void UserInput::KeyDown(int vk) { KeyEvent(vk, true); }

void UserInput::KeyUp(int vk) { KeyEvent(vk, false); }

void UserInput::Key(int vk)
{
    KeyDown(vk);
    KeyUp(vk);
}

// Types each character as real key events, with Shift around it when needed. Typing stops if a
// character without a key finds no target window.
void UserInput::Type(const std::wstring& text)
{
    for (wchar_t c : text) {
        const SHORT key = KeyOfCharacter(c);
        if (key < 0) {
            // A character without a key: VK_PACKET carries it.
            bool activeOnly = false;
            HWND target = KeyTarget(&activeOnly);
            if (target == nullptr) {
                return;
            }
            POINT pointer{};
            GetCursorPos(&pointer);
            const auto lParam = static_cast<LPARAM>((static_cast<DWORD>(c) << 16) | 1);
            PostInput(target, WM_KEYDOWN, VK_PACKET, lParam, pointer);
            // Sets bits 30 and 31, which mark a release as in KeyEvent. No entry of the key table
            // changes for these characters.
            PostInput(target, WM_KEYUP, VK_PACKET, lParam | static_cast<LPARAM>(0xC0000000u), pointer);
            PumpIfMine(target);
            continue;
        }
        // 'A' comes as 0x141: the high byte asks for Shift, the low byte is the key 0x41.
        const bool shift = (key >> 8) & 1;
        if (shift) {
            KeyDown(VK_SHIFT);
        }
        Key(key & 0xFF);
        if (shift) {
            KeyUp(VK_SHIFT);
        }
    }
}

std::wstring CursorName(HCURSOR cursor)
{
    if (cursor == nullptr) {
        return L"";
    }
    // Compares handles rather than looking inside them, so a handle that LoadCursorW did not give
    // out is reported as custom.
    for (std::size_t i = 0; i < sizeof rt::kCursors / sizeof rt::kCursors[0]; ++i) {
        if (rt::CursorHandle(i) == cursor) {
            return rt::kCursors[i].name;
        }
    }
    return L"custom";
}

void ResetUserInputForTesting()
{
    {
        std::lock_guard<std::mutex> lock(Registry().mutex);
        // Restores pointer, keys, cursor and double-click state together. Focus, capture and hooks
        // live elsewhere and keep their values.
        Input() = rt::SystemInput{};
    }
    rt::Clipboard& c = rt::TheClipboard();
    std::lock_guard<std::mutex> lock(c.mutex);
    for (const auto& [format, data] : c.data) {
        // Frees the blocks the clipboard holds; other global memory and the registered format
        // numbers survive the reset.
        c.blocks.erase(reinterpret_cast<std::uintptr_t>(data));
    }
    c.data.clear();
    c.openThread = 0;
    c.openWindow = nullptr;
    c.owner = nullptr;
}

}  // namespace wren
