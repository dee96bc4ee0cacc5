// Menus as data: items with ids, texts and states, and the system menu of a window (its Close
// item is what SC_CLOSE and the caption's close button follow). No menu is shown or tracked.

#include "platform/windows/WindowInternal.h"

#include <map>
#include <utility>

namespace {

struct MenuItem {
    UINT_PTR id;
    UINT flags;
    std::wstring text;
};

struct Menus {
    std::mutex mutex;
    // Items stay in the order they were appended, and a position is an index into this vector with
    // separators counted.
    std::map<std::uintptr_t, std::vector<MenuItem>> menus;
    // The next handle to give out. It grows by 4 a time: the first menu is 0x70000, the second
    // 0x70004, and the handle of a destroyed menu is not given out again.
    std::uintptr_t next = 0x70000;
};

Menus& Table()
{
    // Allocated once and not deleted, so menu calls made while static objects are being destroyed
    // still find the table and its mutex.
    static auto* menus = new Menus;
    return *menus;
}

HMENU NewMenu()
{
    Menus& m = Table();
    std::lock_guard<std::mutex> lock(m.mutex);
    const std::uintptr_t handle = m.next;
    m.next += 4;
    // Indexing creates the empty item list; without the entry the handle would be unknown to the
    // other functions.
    m.menus[handle];
    return reinterpret_cast<HMENU>(handle);
}

// Runs fn on the item (by command or position) under the lock; false when there is none.
template <class F>
bool WithItem(HMENU menu, UINT item, UINT flags, F&& fn)
{
    // fn runs with the table's mutex held, and std::mutex is not recursive, so fn must not call a
    // menu function.
    Menus& m = Table();
    std::lock_guard<std::mutex> lock(m.mutex);
    const auto found = m.menus.find(reinterpret_cast<std::uintptr_t>(menu));
    if (found == m.menus.end()) {
        return false;
    }
    std::vector<MenuItem>& items = found->second;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // By position, separators count: Close in the standard system menu is at 6. By command
        // they are skipped, because a separator's id of 0 would otherwise match a lookup of
        // command 0. The first match wins when ids repeat.
        if ((flags & MF_BYPOSITION) ? i == item : (items[i].id == item && !(items[i].flags & MF_SEPARATOR))) {
            fn(items, i);
            return true;
        }
    }
    return false;
}

HMENU StandardSystemMenu()
{
    HMENU menu = NewMenu();
    AppendMenuW(menu, MF_STRING, SC_RESTORE, L"&Restore");
    AppendMenuW(menu, MF_STRING, SC_MOVE, L"&Move");
    AppendMenuW(menu, MF_STRING, SC_SIZE, L"&Size");
    AppendMenuW(menu, MF_STRING, SC_MINIMIZE, L"Mi&nimize");
    AppendMenuW(menu, MF_STRING, SC_MAXIMIZE, L"Ma&ximize");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, SC_CLOSE, L"&Close\tAlt+F4");
    return menu;
}

}  // namespace

HMENU CreateMenu() { return NewMenu(); }

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU hMenu)
{
    Menus& m = Table();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.menus.erase(reinterpret_cast<std::uintptr_t>(hMenu)) > 0 ? TRUE : FALSE;
}

BOOL IsMenu(HMENU hMenu)
{
    Menus& m = Table();
    std::lock_guard<std::mutex> lock(m.mutex);
    return m.menus.count(reinterpret_cast<std::uintptr_t>(hMenu)) != 0 ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCWSTR lpNewItem)
{
    Menus& m = Table();
    std::lock_guard<std::mutex> lock(m.mutex);
    const auto found = m.menus.find(reinterpret_cast<std::uintptr_t>(hMenu));
    if (found == m.menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    // MF_BYPOSITION says how a caller names an item and is no state of it, so it is not stored.
    found->second.push_back(MenuItem{uIDNewItem, uFlags & ~MF_BYPOSITION, lpNewItem != nullptr ? lpNewItem : L""});
    return TRUE;
}

BOOL RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
{
    return WithItem(hMenu, uPosition, uFlags,
                    [](std::vector<MenuItem>& items, std::size_t i) {
                        items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
                    })
               ? TRUE
               : FALSE;
}

BOOL DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags) { return RemoveMenu(hMenu, uPosition, uFlags); }

// Changes just the grey and disabled bits. MF_ENABLED is 0, so passing it clears both: after
// MF_GRAYED, a call with MF_ENABLED returns MF_GRAYED, the state before the call. A missing item
// gives -1, since 0 means that the item was enabled.
BOOL EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
{
    UINT previous = 0;
    constexpr UINT kStates = MF_GRAYED | MF_DISABLED;
    if (!WithItem(hMenu, uIDEnableItem, uEnable, [&](std::vector<MenuItem>& items, std::size_t i) {
            previous = items[i].flags & kStates;
            items[i].flags = (items[i].flags & ~kStates) | (uEnable & kStates);
        })) {
        return -1;
    }
    return static_cast<BOOL>(previous);
}

UINT GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
{
    UINT state = 0;
    if (!WithItem(hMenu, uId, uFlags, [&](std::vector<MenuItem>& items, std::size_t i) { state = items[i].flags; })) {
        return static_cast<UINT>(-1);
    }
    return state;
}

int GetMenuItemCount(HMENU hMenu)
{
    Menus& m = Table();
    std::lock_guard<std::mutex> lock(m.mutex);
    const auto found = m.menus.find(reinterpret_cast<std::uintptr_t>(hMenu));
    return found == m.menus.end() ? -1 : static_cast<int>(found->second.size());
}

UINT GetMenuItemID(HMENU hMenu, int nPos)
{
    UINT id = static_cast<UINT>(-1);
    // A negative nPos becomes a huge unsigned position that no item has, so id keeps its -1.
    WithItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION,
             [&](std::vector<MenuItem>& items, std::size_t i) { id = static_cast<UINT>(items[i].id); });
    return id;
}

namespace wren::rt {

// Returns the window's system menu, building it on the first request. With revert it drops the
// current menu and returns null; the next plain call builds a fresh standard one.
HMENU WindowAccess::SystemMenu(HWND hwnd, bool revert)
{
    HMENU menu = nullptr;
    HMENU dropped = nullptr;
    bool hasMenu = false;
    if (!WithWindow(hwnd,
                    [&](WindowObject& window) {
                        hasMenu = (window.m_style & WS_SYSMENU) != 0;
                        menu = window.m_systemMenu;
                        if (revert) {
                            dropped = std::exchange(window.m_systemMenu, nullptr);
                        }
                    }) ||
        !hasMenu) {
        return nullptr;
    }
    if (revert) {
        if (dropped != nullptr) {
            DestroyMenu(dropped);
        }
        return nullptr;
    }
    if (menu != nullptr) {
        return menu;
    }
    // Built outside WithWindow, so two threads can both get here for one window. The second null
    // check below lets the first to arrive install its menu, and both return that one.
    HMENU made = StandardSystemMenu();
    WithWindow(hwnd, [&](WindowObject& window) {
        if (window.m_systemMenu == nullptr) {
            window.m_systemMenu = made;
            made = nullptr;
        }
        menu = window.m_systemMenu;
    });
    // Still set when another call installed its menu first or the window is gone. No one else has
    // this handle, so it is destroyed here.
    if (made != nullptr) {
        DestroyMenu(made);
    }
    return menu;
}

}  // namespace wren::rt

HMENU GetSystemMenu(HWND hWnd, BOOL bRevert) { return wren::rt::WindowAccess::SystemMenu(hWnd, bRevert != FALSE); }

BOOL DrawMenuBar(HWND hWnd)
{
    return RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
}
