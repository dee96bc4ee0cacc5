// The tree of windows: parents, owners, children, siblings, dialog items, enumeration.

#include "platform/windows/WindowInternal.h"

namespace wren::rt {

// The result is a copy and includes the window itself. Children have a stored list on their
// parent; top-level windows have none, so they are gathered from the registry, keeping
// message-only windows apart from the others.
std::vector<HWND> WindowAccess::SiblingsLocked(const WindowObject& window)
{
    if (window.m_parent != nullptr) {
        if (WindowObject* parent = FindLocked(window.m_parent)) {
            return parent->m_children;
        }
        return {};
    }
    std::vector<HWND> top;
    for (const auto& [value, other] : Registry().windows) {
        if (other->m_parent == nullptr && other->m_messageOnly == window.m_messageOnly &&
            other->m_state != State::Destroyed) {
            top.push_back(other->m_hwnd);
        }
    }
    // This order follows handle values, not stacking, so first, last, next and previous mean that
    // for top-level windows.
    std::sort(top.begin(), top.end());
    return top;
}

// A threadId of 0 selects the windows of every thread. Message-only and destroyed windows are left
// out.
std::vector<HWND> WindowAccess::TopLevelLocked(DWORD threadId)
{
    std::vector<HWND> top;
    for (const auto& [value, window] : Registry().windows) {
        if (window->m_parent == nullptr && !window->m_messageOnly && window->m_state != State::Destroyed &&
            (threadId == 0 || window->m_threadId == threadId)) {
            top.push_back(window->m_hwnd);
        }
    }
    std::sort(top.begin(), top.end());
    return top;
}

// Depth first, each window before its own children: if A holds A1 and B follows A, the result is
// A, A1, B. A child that is no longer found is skipped with everything below it.
void WindowAccess::DescendantsLocked(const WindowObject& window, std::vector<HWND>& out)
{
    for (HWND child : window.m_children) {
        if (WindowObject* c = FindLocked(child)) {
            out.push_back(child);
            DescendantsLocked(*c, out);
        }
    }
}

// Works on a list collected beforehand, so proc runs without the registry lock and may itself
// create or destroy windows.
BOOL WindowAccess::Enumerate(const std::vector<HWND>& windows, WNDENUMPROC proc, LPARAM lParam)
{
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (HWND hwnd : windows) {
        // An earlier callback may have destroyed this window, so each handle is checked just
        // before use.
        if (IsWindow(hwnd) && !proc(hwnd, lParam)) {
            break;
        }
    }
    return TRUE;
}

// A window without a parent reports its owner only if it has WS_POPUP. Null is also a normal
// answer, which is why the last error is cleared first.
HWND WindowAccess::Parent(HWND hwnd)
{
    SetLastError(ERROR_SUCCESS);
    HWND result = nullptr;
    WithWindow(hwnd, [&](WindowObject& window) {
        if (window.m_parent != nullptr) {
            result = window.m_parent;
        } else if (window.m_style & WS_POPUP) {
            result = window.m_owner;
        }
    });
    return result;
}

// Every check comes before the first change, so a failed call leaves the tree as it was. Returns
// the former parent, which is null for a top-level window; the last error tells that from failure.
HWND WindowAccess::Reparent(HWND child, HWND newParent)
{
    SetLastError(ERROR_SUCCESS);
    std::lock_guard<std::mutex> lock(Registry().mutex);
    WindowObject* window = FindLocked(child);
    if (window == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // HWND_MESSAGE is a marker, not a registered window, so it must not be looked up. Like null it
    // leaves the window without a parent, but sets m_messageOnly.
    const bool messageOnly = newParent == HWND_MESSAGE;
    WindowObject* parent = nullptr;
    if (newParent != nullptr && !messageOnly) {
        parent = FindLocked(newParent);
        if (parent == nullptr) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // A window cannot become its own descendant.
        for (WindowObject* p = parent; p != nullptr; p = p->m_parent ? FindLocked(p->m_parent) : nullptr) {
            // The walk starts at the new parent itself, so making a window its own parent is
            // refused too. A cycle would keep walks such as VisibleWithAncestors from ending.
            if (p == window) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return nullptr;
            }
        }
    }
    // Must be read before the window is detached. Below, m_parent is assigned only for a real
    // parent, so the other two cases count on RemoveFromParentLocked to clear it.
    const HWND old = window->m_parent;
    RemoveFromParentLocked(*window);
    window->m_messageOnly = messageOnly;
    if (parent != nullptr) {
        window->m_parent = newParent;
        // The child goes to the end of the list and so becomes the GW_HWNDLAST sibling.
        parent->m_children.push_back(child);
    }
    return old;
}

HWND WindowAccess::Relative(HWND hwnd, UINT command)
{
    SetLastError(ERROR_SUCCESS);
    HWND result = nullptr;
    WithWindow(hwnd, [&](WindowObject& window) {
        switch (command) {
        case GW_CHILD:
            if (!window.m_children.empty()) result = window.m_children.front();
            return;
        case GW_OWNER: result = window.m_owner; return;
        default: break;
        }
        // The remaining commands need the window's place among its siblings. With A, B, C and the
        // window at C, GW_HWNDPREV gives B and GW_HWNDNEXT gives null.
        const std::vector<HWND> siblings = SiblingsLocked(window);
        const auto self = std::find(siblings.begin(), siblings.end(), hwnd);
        if (siblings.empty() || self == siblings.end()) {
            return;
        }
        switch (command) {
        case GW_HWNDFIRST: result = siblings.front(); break;
        case GW_HWNDLAST: result = siblings.back(); break;
        case GW_HWNDNEXT: result = std::next(self) == siblings.end() ? nullptr : *std::next(self); break;
        case GW_HWNDPREV: result = self == siblings.begin() ? nullptr : *std::prev(self); break;
        default: SetLastError(ERROR_INVALID_PARAMETER); break;
        }
    });
    return result;
}

// Matches at any depth, but a window is not its own descendant. The lock is held for the whole
// walk so that the chain cannot change midway.
bool WindowAccess::IsDescendant(HWND parent, HWND hwnd)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    WindowObject* window = FindLocked(hwnd);
    while (window != nullptr && window->m_parent != nullptr) {
        if (window->m_parent == parent) {
            return true;
        }
        window = FindLocked(window->m_parent);
    }
    return false;
}

// Searches direct children only, and with duplicate ids the first in child order wins.
HWND WindowAccess::DialogItem(HWND dialog, int id)
{
    HWND result = nullptr;
    if (!WithWindow(dialog, [&](WindowObject& window) {
            for (HWND child : window.m_children) {
                WindowObject* c = FindLocked(child);
                if (c != nullptr && c->m_id == id) {
                    result = child;
                    return;
                }
            }
        })) {
        return nullptr;
    }
    // Reached only if the dialog exists, so this error means a missing id and not a bad dialog
    // handle.
    if (result == nullptr) {
        SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    }
    return result;
}

// Collects all levels below parent, not just direct children; the list is empty if parent is gone.
std::vector<HWND> WindowAccess::Children(HWND parent)
{
    std::vector<HWND> out;
    WithWindow(parent, [&](WindowObject& window) { DescendantsLocked(window, out); });
    return out;
}

std::vector<HWND> WindowAccess::TopLevel(DWORD threadId)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    return TopLevelLocked(threadId);
}

}  // namespace wren::rt

using wren::rt::WindowAccess;

HWND GetParent(HWND hWnd) { return WindowAccess::Parent(hWnd); }

HWND SetParent(HWND hWndChild, HWND hWndNewParent) { return WindowAccess::Reparent(hWndChild, hWndNewParent); }

HWND GetWindow(HWND hWnd, UINT uCmd) { return WindowAccess::Relative(hWnd, uCmd); }

BOOL IsChild(HWND hWndParent, HWND hWnd) { return WindowAccess::IsDescendant(hWndParent, hWnd) ? TRUE : FALSE; }

HWND GetDlgItem(HWND hDlg, int nIDDlgItem) { return WindowAccess::DialogItem(hDlg, nIDDlgItem); }

int GetDlgCtrlID(HWND hWnd) { return static_cast<int>(GetWindowLongPtrW(hWnd, GWLP_ID)); }

BOOL SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item != nullptr ? SetWindowTextW(item, lpString) : FALSE;
}

UINT GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (item == nullptr) {
        // Empties the buffer so that a caller ignoring the result does not read old contents.
        if (lpString != nullptr && cchMax > 0) lpString[0] = L'\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextW(item, lpString, cchMax));
}

// A missing item returns 0, which cannot be told from a message that answers 0.
LRESULT SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item != nullptr ? SendMessageW(item, Msg, wParam, lParam) : 0;
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    if (hWndParent == nullptr) {
        return EnumWindows(lpEnumFunc, lParam);
    }
    return WindowAccess::Enumerate(WindowAccess::Children(hWndParent), lpEnumFunc, lParam);
}

BOOL EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam)
{
    return WindowAccess::Enumerate(WindowAccess::TopLevel(0), lpEnumFunc, lParam);
}

BOOL EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam)
{
    // Zero has to be refused here because TopLevel would take it to mean every thread.
    if (dwThreadId == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WindowAccess::Enumerate(WindowAccess::TopLevel(dwThreadId), lpfn, lParam);
}
