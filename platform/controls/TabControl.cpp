// The tab control ("SysTabControl32"): one row of tabs above a raised panel, chosen by the mouse or
// the arrow keys. Before the selection changes the parent hears TCN_SELCHANGING and may refuse by
// answering TRUE; after it TCN_SELCHANGE. TCM_SETCURSEL changes it without notifications. Owner-drawn
// tabs (TCS_OWNERDRAWFIXED) are drawn by the parent (WM_DRAWITEM, ODT_TAB, itemData the tab's
// lParam).

#include "platform/controls/ControlSupport.h"

#include "platform/gdi/SystemLook.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace wren::controls {
namespace {

const int kKey = 0;
constexpr int kPadding = 6;
constexpr int kLift = 2;  // the selected tab stands this much higher and wider

struct Tab {
    std::wstring text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
};

struct TabState : WindowExtension {
    HFONT font = nullptr;
    std::vector<Tab> tabs;
    int current = -1;
    int focus = -1;
    SIZE fixed{0, 0};  // TCM_SETITEMSIZE
    int padding = kPadding;
    int minWidth = -1;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
int Count(const TabState& s) { return static_cast<int>(s.tabs.size()); }

int RowHeight(const TabState& s) { return s.fixed.cy > 0 ? s.fixed.cy : FontCell(s.font).cy + 6; }

// The rectangle of tab i as it stands when not selected.
RECT TabRect(HWND hwnd, const TabState& s, int index)
{
    const MeasureDc dc(s.font);
    int x = kLift;
    RECT r{};
    for (int i = 0; i <= index && i < Count(s); ++i) {
        int width = (StyleOf(hwnd) & TCS_FIXEDWIDTH) && s.fixed.cx > 0
                        ? s.fixed.cx
                        : dc.Width(s.tabs[static_cast<std::size_t>(i)].text) + 2 * s.padding;
        if (s.minWidth >= 0) width = std::max(width, s.minWidth);
        r = RECT{x, kLift, x + width, kLift + RowHeight(s)};
        x += width;
    }
    return r;
}

RECT Panel(HWND hwnd, const TabState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    client.top = kLift + RowHeight(s);
    return client;
}

int HitTest(HWND hwnd, const TabState& s, POINT p)
{
    for (int i = 0; i < Count(s); ++i) {
        RECT r = TabRect(hwnd, s, i);
        if (i == s.current) InflateRect(&r, kLift, kLift);
        if (PtInRect(&r, p)) return i;
    }
    return -1;
}

// A person chose tab `index`: the parent may refuse.
void Choose(HWND hwnd, TabState& s, int index)
{
    if (index < 0 || index >= Count(s) || index == s.current) {
        return;
    }
    NMHDR header{};
    if (NotifyParent(hwnd, &header, TCN_SELCHANGING) != 0) {
        return;
    }
    s.current = index;
    s.focus = index;
    InvalidateRect(hwnd, nullptr, TRUE);
    NMHDR changed{};
    NotifyParent(hwnd, &changed, TCN_SELCHANGE);
}

void Paint(HWND hwnd, const TabState& s)
{
    PaintScope paint(hwnd, s.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
    RECT panel = Panel(hwnd, s);
    DrawEdge(hdc, &panel, EDGE_RAISED, BF_RECT | BF_SOFT);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool focused = GetFocus() == hwnd;
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    // The selected tab last, over its neighbours and the panel's edge.
    std::vector<int> order;
    for (int i = 0; i < Count(s); ++i) {
        if (i != s.current) order.push_back(i);
    }
    if (s.current >= 0) order.push_back(s.current);
    for (const int i : order) {
        RECT r = TabRect(hwnd, s, i);
        const bool selected = i == s.current;
        if (selected) {
            InflateRect(&r, kLift, kLift);
            r.bottom += 1;
        }
        RECT face = r;
        FillRect(hdc, &face, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(hdc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        const Tab& tab = s.tabs[static_cast<std::size_t>(i)];
        RECT text = r;
        InflateRect(&text, -2, -2);
        if (StyleOf(hwnd) & TCS_OWNERDRAWFIXED) {
            const UINT state = (selected ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED);
            SendDrawItem(hwnd, ODT_TAB, static_cast<UINT>(i), ODA_DRAWENTIRE, state, hdc, text,
                         static_cast<ULONG_PTR>(tab.param));
        } else {
            DrawControlText(hdc, tab.text, text, DT_SINGLELINE | DT_CENTER | DT_VCENTER, enabled);
        }
        if (selected && focused) {
            InflateRect(&text, -1, -1);
            DrawFocusRect(hdc, &text);
        }
    }
}

void SetItem(TabState& s, int index, UINT mask, const std::wstring* text, int image, LPARAM param, DWORD state,
             DWORD stateMask)
{
    Tab& tab = s.tabs[static_cast<std::size_t>(index)];
    if ((mask & TCIF_TEXT) && text != nullptr) tab.text = *text;
    if (mask & TCIF_IMAGE) tab.image = image;
    if (mask & TCIF_PARAM) tab.param = param;
    if (mask & TCIF_STATE) tab.state = (tab.state & ~stateMask) | (state & stateMask);
}

// The W and A item messages share this: text comes as wide text or UTF-8.
template <class Item>
LRESULT ItemMessage(HWND hwnd, TabState& s, UINT kind, int index, Item* item)
{
    if (item == nullptr) {
        return kind == TCM_INSERTITEMW ? -1 : FALSE;
    }
    std::wstring text;
    if ((item->mask & TCIF_TEXT) && item->pszText != nullptr) {
        if constexpr (std::is_same_v<Item, TCITEMA>) {
            text = WideOf(item->pszText);
        } else {
            text = item->pszText;
        }
    }
    switch (kind) {
    case TCM_INSERTITEMW: {
        if (index < 0) return -1;
        index = std::min(index, Count(s));
        s.tabs.insert(s.tabs.begin() + index, Tab{});
        SetItem(s, index, item->mask, &text, item->iImage, item->lParam, item->dwState, item->dwStateMask);
        if (s.current >= index) ++s.current;
        if (s.current < 0) s.current = 0;
        if (s.focus >= index) ++s.focus;
        InvalidateRect(hwnd, nullptr, TRUE);
        return index;
    }
    case TCM_SETITEMW:
        if (index < 0 || index >= Count(s)) return FALSE;
        SetItem(s, index, item->mask, &text, item->iImage, item->lParam, item->dwState, item->dwStateMask);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    default: {
        if (index < 0 || index >= Count(s)) return FALSE;
        const Tab& tab = s.tabs[static_cast<std::size_t>(index)];
        if (item->mask & TCIF_TEXT) CopyText(tab.text, item->pszText, item->cchTextMax);
        if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
        if (item->mask & TCIF_PARAM) item->lParam = tab.param;
        if (item->mask & TCIF_STATE) item->dwState = tab.state & item->dwStateMask;
        return TRUE;
    }
    }
}

LRESULT TabMessage(HWND hwnd, TabState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int index = static_cast<int>(wParam);
    switch (message) {
    case TCM_INSERTITEMW: return ItemMessage(hwnd, s, TCM_INSERTITEMW, index, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_INSERTITEMA: return ItemMessage(hwnd, s, TCM_INSERTITEMW, index, reinterpret_cast<TCITEMA*>(lParam));
    case TCM_SETITEMW: return ItemMessage(hwnd, s, TCM_SETITEMW, index, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMA: return ItemMessage(hwnd, s, TCM_SETITEMW, index, reinterpret_cast<TCITEMA*>(lParam));
    case TCM_GETITEMW: return ItemMessage(hwnd, s, TCM_GETITEMW, index, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_GETITEMA: return ItemMessage(hwnd, s, TCM_GETITEMW, index, reinterpret_cast<TCITEMA*>(lParam));
    case TCM_DELETEITEM:
        if (index < 0 || index >= Count(s)) return FALSE;
        s.tabs.erase(s.tabs.begin() + index);
        if (s.current == index) s.current = -1;
        else if (s.current > index) --s.current;
        if (s.focus >= index) s.focus = std::max(-1, s.focus - 1);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_DELETEALLITEMS:
        s.tabs.clear();
        s.current = s.focus = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMCOUNT: return Count(s);
    case TCM_GETCURSEL: return s.current;
    case TCM_SETCURSEL: {
        if (index < 0 || index >= Count(s)) return -1;
        const int old = s.current;
        s.current = s.focus = index;
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS: return s.focus;
    case TCM_SETCURFOCUS:
        if (index >= 0 && index < Count(s)) Choose(hwnd, s, index);
        return 0;
    case TCM_GETITEMRECT: {
        if (index < 0 || index >= Count(s) || lParam == 0) return FALSE;
        RECT r = TabRect(hwnd, s, index);
        if (index == s.current) InflateRect(&r, kLift, kLift);
        *reinterpret_cast<RECT*>(lParam) = r;
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (info == nullptr) return -1;
        const int hit = HitTest(hwnd, s, info->pt);
        info->flags = hit >= 0 ? TCHT_ONITEMLABEL : TCHT_NOWHERE;
        return hit;
    }
    case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r == nullptr) return 0;
        const int top = kLift + RowHeight(s);
        if (wParam) {
            // Display area to window rectangle.
            r->left -= 2;
            r->right += 2;
            r->bottom += 2;
            r->top -= top + 2;
        } else {
            r->left += 2;
            r->right -= 2;
            r->bottom -= 2;
            r->top += top + 2;
        }
        return 0;
    }
    case TCM_SETITEMSIZE: {
        const SIZE old = s.fixed.cx > 0 ? s.fixed : SIZE{0, RowHeight(s)};
        s.fixed = SIZE{LOWORD(lParam), HIWORD(lParam)};
        InvalidateRect(hwnd, nullptr, TRUE);
        return MAKELONG(old.cx, old.cy);
    }
    case TCM_SETPADDING:
        s.padding = LOWORD(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TCM_SETMINTABWIDTH: {
        const int old = s.minWidth;
        s.minWidth = static_cast<int>(lParam);
        return old;
    }
    case TCM_GETROWCOUNT: return 1;
    case TCM_SETITEMEXTRA: return Count(s) == 0;
    case TCM_GETIMAGELIST:
    case TCM_SETIMAGELIST:
    case TCM_GETTOOLTIPS:
    case TCM_SETTOOLTIPS: return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto state = StateOf<TabState>(hwnd, &kKey, message == WM_NCCREATE);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    TabState& s = *state;
    switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, s); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN: {
        const int hit = HitTest(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (hit >= 0 && (StyleOf(hwnd) & TCS_FOCUSONBUTTONDOWN) && !(StyleOf(hwnd) & TCS_FOCUSNEVER)) {
            SetFocus(hwnd);
        }
        Choose(hwnd, s, hit);
        return 0;
    }
    case WM_LBUTTONUP: {
        NMHDR header{};
        NotifyParent(hwnd, &header, NM_CLICK);
        return 0;
    }
    case WM_KEYDOWN: {
        NMTCKEYDOWN key{};
        key.wVKey = static_cast<WORD>(wParam);
        key.flags = static_cast<UINT>(HIWORD(lParam));
        NotifyParent(hwnd, &key.hdr, TCN_KEYDOWN);
        const int from = s.current < 0 ? 0 : s.current;
        switch (wParam) {
        case VK_LEFT: Choose(hwnd, s, from - 1); break;
        case VK_RIGHT: Choose(hwnd, s, from + 1); break;
        case VK_HOME: Choose(hwnd, s, 0); break;
        case VK_END: Choose(hwnd, s, Count(s) - 1); break;
        default: break;
        }
        return 0;
    }
    default: return TabMessage(hwnd, s, message, wParam, lParam);
    }
}

[[maybe_unused]] const bool kRegistered = (RegisterControlClass(WC_TABCONTROLW, TabProc, CS_DBLCLKS), true);

}  // namespace
}  // namespace wren::controls
