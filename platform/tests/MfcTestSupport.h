/*
 * Provides window procedures that keep enough state to drive dialogs and property sheets, and a
 * log that is emptied as it is read. A click or arrow key in TabProc becomes an index for Select,
 * which asks the parent through Notify, stores the selection unless it is refused, and then
 * reports it. Tab state lives in one map keyed by window, from the window's first message to
 * WM_NCDESTROY; a button's check lives in its window's user data. EnsureTestControls must run
 * before a window of these classes is created, and repeating it does no harm.
 */
#pragma once
// Support of the MFC layer's tests: stand-ins for the controls the tests put on dialogs and sheets
// ("Button", "Edit", "SysTabControl32"), registered only where the platform has no such class yet,
// so that the tests speak the controls' messages whatever the platform offers; and an event log.
//
// User-interface thread only.

#include "platform/mfc/Afxwin.h"
#include "platform/mfc/DialogTemplateWriter.h"
#include "platform/windows/MessageWait.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace wren::test {

// What the test objects did, in order.
class EventLog {
public:
    void Add(const std::string& event) { m_events.push_back(event); }
    // Swaps the events out, so each call returns what happened since the last one. Tests also call
    // it just to discard the events of their preparation.
    std::vector<std::string> Take()
    {
        std::vector<std::string> events;
        events.swap(m_events);
        return events;
    }

private:
    std::vector<std::string> m_events;
};

namespace standin {

// A tab control: items with texts, a selection, tabs 64 pixels wide and 20 high, clicks and arrow
// keys that ask the parent with TCN_SELCHANGING and tell it with TCN_SELCHANGE.
struct TabState {
    std::vector<std::wstring> items;
    // -1 while there is no tab; the first insertion selects tab 0.
    int selected = -1;
};

inline std::map<HWND, TabState>& Tabs()
{
    static std::map<HWND, TabState> tabs;
    return tabs;
}

constexpr int kTabWidth = 64;
constexpr int kTabHeight = 20;

// Sends the notification and waits for the answer. True means nonzero, which for TCN_SELCHANGING
// is a refusal.
inline bool Notify(HWND tab, UINT code)
{
    NMHDR header{tab, static_cast<UINT_PTR>(GetDlgCtrlID(tab)), code};
    return SendMessageW(GetParent(tab), WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header)) != 0;
}

// The path of user input only: TCM_SETCURSEL changes the selection without notifying. Indexes out
// of range, including the -1 of a failed hit test, and the tab already selected are ignored
// without asking the parent.
inline void Select(HWND tab, int index)
{
    TabState& state = Tabs()[tab];
    if (index < 0 || index >= static_cast<int>(state.items.size()) || index == state.selected) {
        return;
    }
    if (Notify(tab, TCN_SELCHANGING)) {
        return;
    }
    // Looked up afresh, because the parent's handler has run in between.
    Tabs()[tab].selected = index;
    InvalidateRect(tab, nullptr, TRUE);
    Notify(tab, TCN_SELCHANGE);
}

inline LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Creates the entry on the window's first message, so no separate set-up is needed.
    TabState& state = Tabs()[hwnd];
    switch (message) {
    case TCM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        // An index past the end appends, and the position really used is returned.
        const auto at = std::min(static_cast<std::size_t>(wParam), state.items.size());
        state.items.insert(state.items.begin() + static_cast<std::ptrdiff_t>(at), item->pszText);
        if (state.selected < 0) {
            state.selected = 0;
        }
        return static_cast<LRESULT>(at);
    }
    case TCM_DELETEITEM:
        if (wParam >= state.items.size()) {
            return FALSE;
        }
        state.items.erase(state.items.begin() + static_cast<std::ptrdiff_t>(wParam));
        return TRUE;
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(state.items.size());
    case TCM_GETCURSEL: return state.selected;
    case TCM_SETCURSEL: {
        const int previous = state.selected;
        state.selected = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case TCM_GETITEMW: {
        auto* item = reinterpret_cast<TCITEMW*>(lParam);
        if (wParam >= state.items.size()) {
            return FALSE;
        }
        if ((item->mask & TCIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0) {
            // wcsncpy adds no terminator when the text fills the space, so the last place is kept
            // for one: cchTextMax 32 holds 31 characters.
            wcsncpy(item->pszText, state.items[wParam].c_str(), static_cast<std::size_t>(item->cchTextMax - 1));
            item->pszText[item->cchTextMax - 1] = L'\0';
        }
        return TRUE;
    }
    case TCM_SETITEMW: {
        const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
        if (wParam >= state.items.size()) {
            return FALSE;
        }
        if (item->mask & TCIF_TEXT) {
            state.items[wParam] = item->pszText;
        }
        return TRUE;
    }
    case TCM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        const int i = static_cast<int>(wParam);
        *rect = RECT{2 + i * kTabWidth, 2, 2 + (i + 1) * kTabWidth, 2 + kTabHeight};
        return wParam < state.items.size();
    }
    case TCM_ADJUSTRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        // wParam FALSE turns a window rectangle into the display area, TRUE does the reverse. For
        // 0, 0, 200, 100 the display area is 4, 26, 196, 96, the top giving way by 20 + 6.
        const int sign = wParam ? -1 : 1;
        rect->left += sign * 4;
        rect->right -= sign * 4;
        rect->top += sign * (kTabHeight + 6);
        rect->bottom -= sign * 4;
        return 0;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        info->flags = TCHT_NOWHERE;
        const int i = (info->pt.x - 2) / kTabWidth;
        // The test for x >= 2 is needed because division rounds toward zero: x = 1 would give
        // index 0 and hit the first tab.
        if (info->pt.y >= 2 && info->pt.y < 2 + kTabHeight && info->pt.x >= 2 &&
            i < static_cast<int>(state.items.size())) {
            info->flags = TCHT_ONITEM;
            return i;
        }
        return -1;
    }
    case WM_LBUTTONDOWN:
    // The class has CS_DBLCLKS, so a quick second press arrives as this message and must select
    // like a first one.
    case WM_LBUTTONDBLCLK: {
        TCHITTESTINFO info{{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, 0};
        SetFocus(hwnd);
        Select(hwnd, static_cast<int>(SendMessageW(hwnd, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info))));
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_LEFT || wParam == VK_RIGHT) {
            // Past either end the index becomes -1 or the item count, which Select ignores, so the
            // arrows do not wrap.
            Select(hwnd, state.selected + (wParam == VK_RIGHT ? 1 : -1));
            return 0;
        }
        break;
    // Keeps dialog keyboard handling from taking the arrow keys for moving between controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
        for (std::size_t i = 0; i < state.items.size(); ++i) {
            RECT r{};
            SendMessageW(hwnd, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
            FrameRect(hdc, &r,
                      GetSysColorBrush(static_cast<int>(i) == state.selected ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW));
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCDESTROY: Tabs().erase(hwnd); break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A button: BM_GETCHECK / BM_SETCHECK keep a state; a click tells the parent with BN_CLICKED.
inline LRESULT CALLBACK ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_GETCHECK: return GetWindowLongPtrW(hwnd, GWLP_USERDATA);
    case BM_SETCHECK: SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wParam)); return 0;
    // Reports the click but leaves the check as it is; only BM_SETCHECK changes it, even for the
    // auto button styles.
    case WM_LBUTTONUP:
        SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd));
        return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

inline void RegisterIfMissing(const wchar_t* name, WNDPROC proc)
{
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(nullptr, name, &existing)) {
        return;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // CS_GLOBALCLASS makes the class usable by windows that other modules create.
    wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
    wc.lpszClassName = name;
    RegisterClassExW(&wc);
}

}  // namespace standin

inline void EnsureTestControls()
{
    standin::RegisterIfMissing(L"Button", standin::ButtonProc);
    // DefWindowProcW keeps a window's text by itself, which is all that setting and reading an
    // edit's text needs.
    standin::RegisterIfMissing(L"Edit", DefWindowProcW);
    standin::RegisterIfMissing(WC_TABCONTROLW, standin::TabProc);
}

}  // namespace wren::test
