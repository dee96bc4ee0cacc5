// The state of a window: text, styles, visibility, enabled state, window longs, position,
// properties, and the default window procedure.

#include "platform/windows/WindowInternal.h"

#include "platform/threading/ThreadState.h"

#include <unistd.h>
#include <cstring>
#include <cwchar>

namespace wren::rt {
namespace {

// Integer names and string names share one map. An IS_INTRESOURCE name is a number held in the
// pointer and must not be dereferenced, so 42 becomes "#42"; a string goes through Folded. Setting
// and looking up must both use this key.
std::wstring PropertyKey(LPCWSTR name)
{
    if (IS_INTRESOURCE(name)) {
        return L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(name));
    }
    return Folded(name);
}

}  // namespace

// Reads one window long, and false means the index is not valid for this width. Named indexes come
// from fields; the others are byte offsets into m_extraBytes. The caller holds the registry lock.
// SetLong also relies on this as its check before writing.
bool WindowAccess::ReadLongLocked(const WindowObject& window, int index, LONG_PTR* value, std::size_t width)
{
    switch (index) {
    // The entries that hold pointers or handles demand the full width, so a LONG-sized call fails
    // instead of returning half a pointer.
    case GWLP_WNDPROC: *value = reinterpret_cast<LONG_PTR>(window.m_proc); return width == sizeof(LONG_PTR);
    case GWLP_HINSTANCE: *value = reinterpret_cast<LONG_PTR>(window.m_instance); return width == sizeof(LONG_PTR);
    case GWLP_HWNDPARENT:
        *value = reinterpret_cast<LONG_PTR>(window.m_parent != nullptr ? window.m_parent : window.m_owner);
        return width == sizeof(LONG_PTR);
    case GWLP_ID: *value = window.m_id; return true;
    // The cast to LONG sign-extends: a style with WS_POPUP (0x80000000) reads as a negative
    // LONG_PTR.
    case GWL_STYLE: *value = static_cast<LONG>(window.m_style); return true;
    case GWL_EXSTYLE: *value = static_cast<LONG>(window.m_exStyle); return true;
    case GWLP_USERDATA: *value = window.m_userData; return true;
    default: break;
    }
    // The sign is tested first because a negative index would wrap when cast to size_t. With 8
    // extra bytes, index 4 passes for a width of 4 (4 + 4 = 8) but fails for a width of 8 (12 >
    // 8).
    if (index < 0 || static_cast<std::size_t>(index) + width > window.m_extraBytes.size()) {
        return false;
    }
    if (width == sizeof(LONG_PTR)) {
        std::memcpy(value, window.m_extraBytes.data() + index, width);
    } else {
        // Going through a LONG sign-extends the result and fills all of value. The copy uses
        // memcpy because the offset need not be aligned.
        LONG small = 0;
        std::memcpy(&small, window.m_extraBytes.data() + index, sizeof small);
        *value = small;
    }
    return true;
}

// Returns the previous value, which may itself be 0, so the last error is cleared first to let the
// caller tell that from failure. The old value is read and the new one stored inside one
// WithWindow call.
LONG_PTR WindowAccess::SetLong(HWND hwnd, int index, LONG_PTR newValue, std::size_t width)
{
    SetLastError(ERROR_SUCCESS);
    LONG_PTR old = 0;
    bool ok = false;
    bool otherThread = false;
    WithWindow(hwnd, [&](WindowObject& window) {
        // Must come before the switch: the copies into m_extraBytes below do no range check of
        // their own.
        if (!ReadLongLocked(window, index, &old, width)) {
            return;
        }
        switch (index) {
        case GWLP_WNDPROC:
            // Only the window's own thread may replace its procedure. The flag carries the reason
            // out of the lambda, so that the error below is not reported as a bad index.
            if (window.m_threadId != CurrentThreadId()) {
                otherThread = true;
                return;
            }
            window.m_proc = reinterpret_cast<WNDPROC>(newValue);
            break;
        case GWLP_HINSTANCE: window.m_instance = reinterpret_cast<HINSTANCE>(newValue); break;
        case GWLP_HWNDPARENT: window.m_owner = reinterpret_cast<HWND>(newValue); break;
        case GWLP_ID: window.m_id = newValue; break;
        case GWL_STYLE: window.m_style = static_cast<DWORD>(newValue); break;
        case GWL_EXSTYLE: window.m_exStyle = static_cast<DWORD>(newValue); break;
        case GWLP_USERDATA: window.m_userData = newValue; break;
        default:
            if (width == sizeof(LONG_PTR)) {
                std::memcpy(window.m_extraBytes.data() + index, &newValue, width);
            } else {
                const auto small = static_cast<LONG>(newValue);
                std::memcpy(window.m_extraBytes.data() + index, &small, sizeof small);
            }
            break;
        }
        ok = true;
    });
    if (!ok) {
        if (otherThread) {
            SetLastError(ERROR_ACCESS_DENIED);
        } else if (IsWindow(hwnd)) {
            SetLastError(ERROR_INVALID_INDEX);
        }
        return 0;
    }
    return old;
}

// Does not clear the last error as SetLong does, so a caller that must tell a stored 0 from a
// failure has to clear it before calling.
LONG_PTR WindowAccess::GetLong(HWND hwnd, int index, std::size_t width)
{
    LONG_PTR value = 0;
    bool ok = false;
    if (!WithWindow(hwnd, [&](WindowObject& window) { ok = ReadLongLocked(window, index, &value, width); })) {
        return 0;
    }
    if (!ok) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    return value;
}

// Offers the message to the scroll, paint and input handlers in that order. The first to set
// handled decides the result, and the switch sees only what all three left.
LRESULT WindowAccess::DefaultProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = DefaultScrollMessage(hwnd, message, wParam, lParam, &handled);
    if (!handled) {
        result = DefaultPaintMessage(hwnd, message, wParam, lParam, &handled);
    }
    if (!handled) {
        result = DefaultInputMessage(hwnd, message, wParam, lParam, &handled);
    }
    if (handled) {
        return result;
    }
    switch (message) {
    case WM_WINDOWPOSCHANGED: {
        // The size and move messages come from here, as on Windows.
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (pos == nullptr) {
            return 0;
        }
        // WM_SIZE packs the client width into the low word and the height into the high word: 300
        // by 200 gives 200 * 65536 + 300 = 13107500. It is sent before WM_MOVE when both apply.
        if (!(pos->flags & SWP_NOSIZE)) {
            RECT client{};
            GetClientRect(hwnd, &client);
            SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
        }
        if (!(pos->flags & SWP_NOMOVE)) {
            RECT client{};
            GetClientRect(hwnd, &client);
            POINT origin{0, 0};
            // Takes the client origin to the screen and back into the parent's client coordinates.
            // An origin at screen (130, 70) under a parent whose client area starts at (100, 50)
            // is reported as (30, 20).
            ClientToScreen(hwnd, &origin);
            if (const HWND parent = Parent(hwnd)) {
                ScreenToClient(parent, &origin);
            }
            SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
        }
        return 0;
    }
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The name can be an integer resource instead of a string, and reading that as text would
        // dereference a small number. The string is copied before WithWindow, so the creator's
        // memory is not read inside it.
        if (create != nullptr && create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName)) {
            const std::wstring text = create->lpszName;
            WithWindow(hwnd, [&](WindowObject& window) { window.m_text = text; });
        }
        return TRUE;
    }
    case WM_SETTEXT: {
        const std::wstring text = lParam != 0 ? reinterpret_cast<LPCWSTR>(lParam) : L"";
        return WithWindow(hwnd,
                          [&](WindowObject& window) {
                              window.m_text = text;
                              // WS_CAPTION consists of two bits, one of which is WS_BORDER, so the
                              // whole mask is compared. A window with just a border has no caption
                              // to repaint.
                              if ((window.m_style & WS_CAPTION) == WS_CAPTION) {
                                  // The caption shows the text.
                                  window.m_ncPaint = true;
                                  UpdatePaintStateLocked(window);
                              }
                          })
                   ? TRUE
                   : FALSE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPWSTR>(lParam);
        // wParam counts characters including the terminator. Zero has to be turned away here
        // because wParam - 1 would wrap to a huge count.
        if (buffer == nullptr || wParam == 0) {
            return 0;
        }
        std::size_t copied = 0;
        WithWindow(hwnd, [&](WindowObject& window) {
            // "Hello" with wParam 4 copies "Hel", ends it with a zero and returns 3. If the window
            // is gone, copied stays 0 and the buffer becomes an empty string.
            copied = std::min<std::size_t>(window.m_text.size(), wParam - 1);
            std::wmemcpy(buffer, window.m_text.data(), copied);
        });
        buffer[copied] = L'\0';
        return static_cast<LRESULT>(copied);
    }
    case WM_GETTEXTLENGTH: {
        std::size_t length = 0;
        WithWindow(hwnd, [&](WindowObject& window) { length = window.m_text.size(); });
        return static_cast<LRESULT>(length);
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    default: return 0;
    }
}

// Sets or clears WS_VISIBLE, brings the paint state of the subtree up to date, then asks for the
// redraw. Redraw is called after WithWindow has returned, on values collected inside it.
void WindowAccess::ShowChange(HWND hwnd, bool visible)
{
    HWND parent = nullptr;
    RECT where{};
    std::vector<HWND> subtree;
    if (!WithWindow(hwnd, [&](WindowObject& window) {
            window.m_style = visible ? (window.m_style | WS_VISIBLE) : (window.m_style & ~WS_VISIBLE);
            parent = window.m_parent;
            where = window.m_rect;
            // m_rect is relative to the parent's client area, so it is shifted by where that area
            // starts: a left edge of 10 with a client left of 4 becomes 14.
            if (WindowObject* p = ParentLocked(window)) {
                const RECT client = ClientAreaLocked(*p);
                OffsetRect(&where, client.left, client.top);
            }
            // Descendants are updated too, since a child is visible only while its ancestors are.
            std::vector<std::shared_ptr<WindowObject>> all;
            SubtreeLocked(window, all);
            for (const auto& w : all) {
                UpdatePaintStateLocked(*w);
            }
        })) {
        return;
    }
    if (visible) {
        // A shown window repaints itself and its children. A hidden one leaves a hole that the
        // parent must fill, so just that rectangle is invalidated there; without a parent there is
        // nothing to redraw here.
        Redraw(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    } else if (parent != nullptr) {
        const gdi::Region uncovered(where);
        Redraw(parent, nullptr, &uncovered, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
}

// The text of a window, read directly.
bool WindowAccess::Text(HWND hwnd, std::wstring* text)
{
    return WithWindow(hwnd, [&](WindowObject& window) { *text = window.m_text; });
}

bool WindowAccess::Style(HWND hwnd, DWORD* style)
{
    return WithWindow(hwnd, [&](WindowObject& window) { *style = window.m_style; });
}

// Changes style bits; false when the window is gone.
bool WindowAccess::ChangeStyle(HWND hwnd, DWORD set, DWORD clear, DWORD* old)
{
    return WithWindow(hwnd, [&](WindowObject& window) {
        *old = window.m_style;
        // Clearing comes before setting, so a bit named in both masks ends up set.
        window.m_style = (window.m_style & ~clear) | set;
    });
}

// Walks up to the root and stops at the first window without WS_VISIBLE. The registry mutex is
// held for the whole walk and is not recursive, so do not call this from inside a WithWindow
// lambda.
bool WindowAccess::VisibleWithAncestors(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    WindowObject* window = FindLocked(hwnd);
    if (window == nullptr) {
        return false;
    }
    for (; window != nullptr; window = window->m_parent ? FindLocked(window->m_parent) : nullptr) {
        if (!(window->m_style & WS_VISIBLE)) {
            return false;
        }
    }
    return true;
}

bool WindowAccess::Rect(HWND hwnd, RECT* rect)
{
    return WithWindow(hwnd, [&](WindowObject& window) { *rect = window.m_rect; });
}

// Setting a name again replaces its value. A null handle is stored like any other, but Property
// then returns the same result as for a missing entry.
BOOL WindowAccess::SetProperty(HWND hwnd, LPCWSTR name, HANDLE data)
{
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WithWindow(hwnd, [&](WindowObject& window) { window.m_properties[PropertyKey(name)] = data; }) ? TRUE
                                                                                                          : FALSE;
}

// Lookup and removal happen in one WithWindow call, so two threads removing the same name cannot
// both receive the handle. A null name, a missing window and a missing entry all give null.
HANDLE WindowAccess::Property(HWND hwnd, LPCWSTR name, bool remove)
{
    HANDLE data = nullptr;
    if (name == nullptr) {
        return nullptr;
    }
    WithWindow(hwnd, [&](WindowObject& window) {
        const auto found = window.m_properties.find(PropertyKey(name));
        if (found != window.m_properties.end()) {
            data = found->second;
            if (remove) {
                window.m_properties.erase(found);
            }
        }
    });
    return data;
}

// Returns 0 for a window that is not found, and the callers below use that as their test for an
// invalid handle.
DWORD WindowAccess::ThreadOf(HWND hwnd)
{
    const auto window = Find(hwnd);
    return window ? window->m_threadId : 0;
}

}  // namespace wren::rt

using wren::rt::CopyText;
using wren::rt::WindowAccess;

// On the window's own thread the text is asked for with WM_GETTEXT, so its procedure can answer.
// From another thread the stored text is copied directly, without waiting for that thread and
// without consulting the procedure.
int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount)
{
    // Ends the buffer first, so that the failure path below leaves an empty string and not old
    // contents.
    if (lpString != nullptr && nMaxCount > 0) {
        lpString[0] = L'\0';
    }
    const DWORD thread = WindowAccess::ThreadOf(hWnd);
    if (thread == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpString == nullptr || nMaxCount <= 0) {
        return 0;
    }
    if (thread == GetCurrentThreadId()) {
        return static_cast<int>(
            SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
    }
    std::wstring text;
    WindowAccess::Text(hWnd, &text);
    return CopyText(text, lpString, nMaxCount);
}

// Chooses between message and stored text exactly as GetWindowTextW does, so that length and text
// come from the same source.
int GetWindowTextLengthW(HWND hWnd)
{
    const DWORD thread = WindowAccess::ThreadOf(hWnd);
    if (thread == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (thread == GetCurrentThreadId()) {
        return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
    }
    std::wstring text;
    WindowAccess::Text(hWnd, &text);
    return static_cast<int>(text.size());
}

// Unlike the getters, this sends the message whichever thread calls, so the window procedure sees
// each change made here. A null string sets empty text in the default procedure.
BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString)
{
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) != 0 ? TRUE : FALSE;
}

// The result tells whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND hWnd, int nCmdShow)
{
    DWORD style = 0;
    if (!WindowAccess::Style(hWnd, &style)) {
        return FALSE;
    }
    const bool wasVisible = (style & WS_VISIBLE) != 0;
    const bool visible = nCmdShow != SW_HIDE;
    // Activation is for windows without WS_CHILD that belong to the calling thread, and not for
    // the commands that ask to show without activating.
    const bool activate = visible && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
                          nCmdShow != SW_SHOWMINNOACTIVE && !(style & WS_CHILD) &&
                          WindowAccess::ThreadOf(hWnd) == GetCurrentThreadId();
    if (visible != wasVisible) {
        // WM_SHOWWINDOW, then the change of position that shows or hides (and activates).
        SendMessageW(hWnd, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
        // SetPosition gets zeros for place and size, which SWP_NOMOVE and SWP_NOSIZE make it
        // ignore. Without activation SWP_NOZORDER also cancels HWND_TOP, so SW_SHOWNA does not
        // raise the window.
        UINT flags = SWP_NOMOVE | SWP_NOSIZE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
        if (!activate) {
            flags |= SWP_NOACTIVATE | SWP_NOZORDER;
        }
        WindowAccess::SetPosition(hWnd, HWND_TOP, 0, 0, 0, 0, flags);
    } else if (activate) {
        SetActiveWindow(hWnd);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hWnd) { return WindowAccess::VisibleWithAncestors(hWnd) ? TRUE : FALSE; }

// Returns whether the window was disabled before. The style bit changes before WM_ENABLE is sent,
// so a handler already sees the new state.
BOOL EnableWindow(HWND hWnd, BOOL bEnable)
{
    DWORD old = 0;
    if (!WindowAccess::ChangeStyle(hWnd, bEnable ? 0 : WS_DISABLED, bEnable ? WS_DISABLED : 0, &old)) {
        return FALSE;
    }
    const bool wasDisabled = (old & WS_DISABLED) != 0;
    // True only when the state changes: enabling a disabled window compares true with true and
    // sends WM_ENABLE; enabling an enabled one compares false with true and sends nothing.
    if (wasDisabled == (bEnable != FALSE)) {
        SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    }
    return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own bit alone; a disabled ancestor does not count, whereas IsWindowVisible
// does check ancestors.
BOOL IsWindowEnabled(HWND hWnd)
{
    DWORD style = 0;
    return WindowAccess::Style(hWnd, &style) && !(style & WS_DISABLED) ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) { return WindowAccess::GetLong(hWnd, nIndex, sizeof(LONG_PTR)); }

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong)
{
    return WindowAccess::SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG_PTR));
}

LONG GetWindowLongW(HWND hWnd, int nIndex)
{
    return static_cast<LONG>(WindowAccess::GetLong(hWnd, nIndex, sizeof(LONG)));
}

// dwNewLong is widened with its sign before it is stored, so for GWLP_USERDATA this overwrites the
// whole pointer-sized value, not just its lower half.
LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong)
{
    return static_cast<LONG>(WindowAccess::SetLong(hWnd, nIndex, dwNewLong, sizeof(LONG)));
}

DWORD GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId)
{
    const DWORD thread = WindowAccess::ThreadOf(hWnd);
    if (thread == 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (lpdwProcessId != nullptr) {
        *lpdwProcessId = static_cast<DWORD>(::getpid());
    }
    return thread;
}

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) { return WindowAccess::SetProperty(hWnd, lpString, hData); }

HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) { return WindowAccess::Property(hWnd, lpString, false); }

// Hands the stored handle back and frees nothing; releasing what it refers to is up to the caller.
HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) { return WindowAccess::Property(hWnd, lpString, true); }

LRESULT DefWindowProcW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    return WindowAccess::DefaultProc(hWnd, Msg, wParam, lParam);
}
