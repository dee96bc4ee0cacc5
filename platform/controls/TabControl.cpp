// The tab control ("SysTabControl32"): tabs above a raised panel, chosen by the mouse or the arrow
// keys. Tabs that do not fit one row scroll with a pair of arrows at its right end (the selected
// tab is scrolled into view); with TCS_MULTILINE they take as many rows as they need instead, the
// selected tab's row next to the panel, each row stretched to the width unless TCS_RAGGEDRIGHT. Before the selection changes the parent hears TCN_SELCHANGING and may refuse by
// answering TRUE; after it TCN_SELCHANGE. TCM_SETCURSEL changes it without notifications. Owner-drawn
// tabs (TCS_OWNERDRAWFIXED) are drawn by the parent (WM_DRAWITEM, ODT_TAB, itemData the tab's
// lParam).

#include "platform/controls/ControlSupport.h"

#include "platform/gdi/SystemLook.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace wren::controls::tabs {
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

// current, focus and first are indices into tabs, so inserting or deleting a tab has to shift them
// along with it. -1 in current or focus means none.
struct TabState : WindowExtension {
    HFONT font = nullptr;
    std::vector<Tab> tabs;
    int current = -1;
    int focus = -1;
    // A zero in either part means "not set": the width then comes from the text and the height
    // from the font.
    SIZE fixed{0, 0};  // TCM_SETITEMSIZE
    int padding = kPadding;
    // Negative means no minimum.
    int minWidth = -1;
    int first = 0;  // the first tab shown in one scrolled row
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
int Count(const TabState& s) { return static_cast<int>(s.tabs.size()); }

int RowHeight(const TabState& s) { return s.fixed.cy > 0 ? s.fixed.cy : FontCell(s.font).cy + 6; }

// Where the tabs stand (unselected) and what the row needs.
struct Layout {
    // Holds an entry for every tab under the tab's own index, including those scrolled out of
    // sight.
    std::vector<RECT> tabs;
    int rows = 1;
    bool arrows = false;   // one row that does not fit: the scroll arrows show
    RECT left{}, right{};  // the arrows
    int clipRight = 0;     // tabs are cut off here
    int lastFirst = 0;     // the largest first tab that still fills the row
};

// Works out the whole arrangement from the state on each call and keeps nothing. A change to
// texts, font or sizes therefore needs no cache cleared, but a caller must not go on using a
// Layout after changing the state.
Layout LayOut(HWND hwnd, const TabState& s)
{
    Layout l;
    RECT client{};
    GetClientRect(hwnd, &client);
    const int height = RowHeight(s);
    // Leaves kLift free at both ends for the selected tab, which is drawn larger than its place. A
    // client width of 300 gives 296; the minimum of 1 covers a control with no width.
    const int room = std::max(1, static_cast<int>(client.right) - 2 * kLift);
    const MeasureDc dc(s.font);
    std::vector<int> widths;
    for (const Tab& tab : s.tabs) {
        // A fixed width needs both the style and a width from TCM_SETITEMSIZE. Otherwise the
        // padding goes on both sides of the text: 40 pixels of text with a padding of 6 make a tab
        // of 52.
        int width =
            (StyleOf(hwnd) & TCS_FIXEDWIDTH) && s.fixed.cx > 0 ? s.fixed.cx : dc.Width(tab.text) + 2 * s.padding;
        if (s.minWidth >= 0) width = std::max(width, s.minWidth);
        widths.push_back(width);
    }
    l.clipRight = client.right;
    if (StyleOf(hwnd) & TCS_MULTILINE) {
        // Rows filled in order; the selected tab's row moves next to the panel, the rows after it
        // coming round to the top.
        std::vector<std::pair<int, int>> rows;  // [first, end) of each row
        // A row takes its first tab without asking whether it fits, so a tab wider than the
        // control gets a row of its own and the loop still advances. With room for 296 and widths
        // 100, 120, 90 and 80, the third would bring the row to 310, so the rows are [0, 2) and
        // [2, 4).
        for (int i = 0; i < Count(s);) {
            int end = i + 1;
            int used = widths[static_cast<std::size_t>(i)];
            while (end < Count(s) && used + widths[static_cast<std::size_t>(end)] <= room) {
                used += widths[static_cast<std::size_t>(end++)];
            }
            rows.emplace_back(i, end);
            i = end;
        }
        // With no tabs there is still one row, which keeps the panel's top in the same place as
        // with a single row of tabs.
        l.rows = std::max<int>(1, static_cast<int>(rows.size()));
        l.tabs.resize(widths.size());
        // With no tab selected the last row counts as the selected one, and the rows then stay in
        // their natural order.
        int selectedRow = static_cast<int>(rows.size()) - 1;
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            if (s.current >= rows[static_cast<std::size_t>(r)].first &&
                s.current < rows[static_cast<std::size_t>(r)].second)
                selectedRow = r;
        }
        const bool stretch = rows.size() > 1 && !(StyleOf(hwnd) & TCS_RAGGEDRIGHT);
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const auto [from, end] = rows[static_cast<std::size_t>(r)];
            // With three rows and the first one selected, row 0 gets (0 - 0 - 1 + 6) % 3 = 2, the
            // bottom line next to the panel, row 1 gets 0 and row 2 gets 1. Adding twice the row
            // count keeps the left side of % from being negative.
            const int line = (r - selectedRow - 1 + 2 * l.rows) % l.rows;  // 0 at the top
            int used = 0;
            for (int i = from; i < end; ++i) used += widths[static_cast<std::size_t>(i)];
            const int extra = stretch ? std::max(0, room - used) : 0;
            int x = kLift;
            for (int i = from; i < end; ++i) {
                const int n = i - from;
                // Each share is the difference of two running totals, so that rounding loses no
                // pixel. An extra of 10 over three tabs gives 3, 3 and 4, and the row ends exactly
                // at the room's edge.
                const int share = extra * (n + 1) / (end - from) - extra * n / (end - from);
                const int width = widths[static_cast<std::size_t>(i)] + share;
                l.tabs[static_cast<std::size_t>(i)] =
                    RECT{x, kLift + line * height, x + width, kLift + (line + 1) * height};
                x += width;
            }
        }
        return l;
    }
    int total = 0;
    for (const int width : widths) total += width;
    // A single tab that is too wide gets no arrows, as there is nothing to scroll to.
    l.arrows = total > room && Count(s) > 1;
    if (l.arrows) {
        const int arrow = GetSystemMetrics(SM_CXVSCROLL);
        // The arrows stand at the foot of the row, one pixel above its end. With a row height of
        // 22 and arrows of 17 they run from 6 to 23, while the row ends at 24. The limit to 0
        // keeps them inside the control when the row is lower than an arrow.
        const int top = kLift + height - arrow - 1;
        l.right = RECT{client.right - arrow, std::max(0, top), client.right, std::max(0, top) + arrow};
        l.left = RECT{l.right.left - arrow, l.right.top, l.right.left, l.right.bottom};
        l.clipRight = l.left.left;
        // The last first tab: from it on every tab fits before the arrows.
        int tail = 0;
        // Adds widths from the end until they no longer fit. With widths 80, 90, 100 and 70 and
        // 260 pixels before the arrows, the sums are 70, 170, 260 and 340, so the answer is 1. It
        // starts at the last tab, which remains the answer even if that tab alone is too wide.
        l.lastFirst = Count(s) - 1;
        for (int i = Count(s) - 1; i >= 0; --i) {
            tail += widths[static_cast<std::size_t>(i)];
            if (tail > l.clipRight - kLift) break;
            l.lastFirst = i;
        }
    }
    // The stored first may be out of date, for example after the control grew. The state is const
    // here, so only a local copy is limited.
    const int first = l.arrows ? std::clamp(s.first, 0, l.lastFirst) : 0;
    int x = kLift;
    // Tabs before the first one shown get places left of the control: with first at 1 and a first
    // tab 80 wide, that tab starts at -78 and the next at 2.
    for (int i = 0; i < first; ++i) x -= widths[static_cast<std::size_t>(i)];
    for (const int width : widths) {
        l.tabs.push_back(RECT{x, kLift, x + width, kLift + height});
        x += width;
    }
    return l;
}

// The rectangle of tab i as it stands when not selected.
RECT TabRect(HWND hwnd, const TabState& s, int index) { return LayOut(hwnd, s).tabs[static_cast<std::size_t>(index)]; }

// Scrolls one row so that tab index shows whole (as far as the row allows).
void ScrollIntoView(HWND hwnd, TabState& s, int index)
{
    const Layout l = LayOut(hwnd, s);
    // Without arrows there is nothing to scroll, in one row that fits as well as in several rows.
    // The row also returns to its start when there is no valid tab to show.
    if (!l.arrows || index < 0 || index >= Count(s)) {
        s.first = 0;
        return;
    }
    s.first = std::clamp(s.first, 0, l.lastFirst);
    if (index < s.first) {
        s.first = index;
    } else {
        // Forward until the tab ends before the arrows.
        Layout moved = l;
        // The loop stops at the tab itself, so one wider than the row ends up as the first shown,
        // and at lastFirst, so the row is not scrolled past its end. The layout is made anew each
        // time because the places depend on s.first.
        while (s.first < std::min(index, l.lastFirst) &&
               moved.tabs[static_cast<std::size_t>(index)].right > moved.clipRight) {
            ++s.first;
            moved = LayOut(hwnd, s);
        }
    }
}

int HitTest(HWND hwnd, const TabState& s, POINT p)
{
    const Layout l = LayOut(hwnd, s);
    // From clipRight on, the space belongs to the arrows. Tabs may have places there, but they are
    // not visible.
    if (l.arrows && p.x >= l.clipRight) return -1;
    for (int i = 0; i < Count(s); ++i) {
        RECT r = l.tabs[static_cast<std::size_t>(i)];
        if (i == s.current) InflateRect(&r, kLift, kLift);
        if (PtInRect(&r, p)) return i;
    }
    return -1;
}

// A person chose tab `index`: the parent may refuse.
void Choose(HWND hwnd, TabState& s, int index)
{
    // Callers rely on this check: the arrow keys pass an index one before the first or one past
    // the last, and a click beside the tabs passes -1. Choosing the current tab again sends no
    // notification.
    if (index < 0 || index >= Count(s) || index == s.current) {
        return;
    }
    NMHDR header{};
    // Asked while s.current still holds the old tab, so a parent that calls TCM_GETCURSEL here
    // gets the tab being left, and during TCN_SELCHANGE the new one.
    if (NotifyParent(hwnd, &header, TCN_SELCHANGING) != 0) {
        return;
    }
    s.current = index;
    s.focus = index;
    ScrollIntoView(hwnd, s, index);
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
    const Layout l = LayOut(hwnd, s);
    RECT panel = client;
    // Two rows of 20 put the panel's top at 42. TCM_ADJUSTRECT uses the same sum, and the two must
    // agree or the pages will not fit the panel.
    panel.top = kLift + l.rows * RowHeight(s);
    DrawEdge(hdc, &panel, EDGE_RAISED, BF_RECT | BF_SOFT);
    if (l.arrows) {
        RECT left = l.left;
        RECT right = l.right;
        DrawFrameControl(hdc, &left, DFC_SCROLL, DFCS_SCROLLLEFT | (s.first > 0 ? 0 : DFCS_INACTIVE));
        DrawFrameControl(hdc, &right, DFC_SCROLL, DFCS_SCROLLRIGHT | (s.first < l.lastFirst ? 0 : DFCS_INACTIVE));
        // The clip is set after the arrows are drawn. It keeps a tab that is cut off at the right
        // from painting over them.
        IntersectClipRect(hdc, 0, 0, l.clipRight, client.bottom);
    }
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
        RECT r = l.tabs[static_cast<std::size_t>(i)];
        const bool selected = i == s.current;
        if (selected) {
            InflateRect(&r, kLift, kLift);
            // Together with kLift the selected tab reaches 3 pixels into the panel. Its face
            // covers the panel's top edge there, so the tab and the panel look like one piece.
            r.bottom += 1;
        }
        RECT face = r;
        FillRect(hdc, &face, GetSysColorBrush(COLOR_BTNFACE));
        // The bottom edge is left out, so the tab is open towards the panel.
        DrawEdge(hdc, &r, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        const Tab& tab = s.tabs[static_cast<std::size_t>(i)];
        RECT text = r;
        InflateRect(&text, -2, -2);
        // The tab's face and edges are already drawn. The parent gets only the inside, less 2
        // pixels on each side, and finds its own lParam in itemData.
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

// The index must be valid; ItemMessage checks or limits it before calling.
void SetItem(TabState& s, int index, UINT mask, const std::wstring* text, int image, LPARAM param, DWORD state,
             DWORD stateMask)
{
    Tab& tab = s.tabs[static_cast<std::size_t>(index)];
    if ((mask & TCIF_TEXT) && text != nullptr) tab.text = *text;
    if (mask & TCIF_IMAGE) tab.image = image;
    if (mask & TCIF_PARAM) tab.param = param;
    // Only the bits in stateMask change: a state of 0101 with mask 0011 and new bits 0010 becomes
    // 0110.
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
        // The choice has to be made at compile time, because the two item types have different
        // character pointers and both branches would not compile for either type.
        if constexpr (std::is_same_v<Item, TCITEMA>) {
            text = WideOf(item->pszText);
        } else {
            text = item->pszText;
        }
    }
    switch (kind) {
    case TCM_INSERTITEMW: {
        if (index < 0) return -1;
        // An index past the end appends: with 3 tabs, 99 becomes 3.
        index = std::min(index, Count(s));
        // A blank tab goes in first and SetItem then fills what the mask names, so the rest keeps
        // the defaults, such as -1 for the image.
        s.tabs.insert(s.tabs.begin() + index, Tab{});
        SetItem(s, index, item->mask, &text, item->iImage, item->lParam, item->dwState, item->dwStateMask);
        // Inserting at or before the selected tab moves its index up, so the same tab remains
        // selected.
        if (s.current >= index) ++s.current;
        // If nothing was selected, the first tab becomes the selected one, and the parent is not
        // notified.
        if (s.current < 0) s.current = 0;
        if (s.focus >= index) ++s.focus;
        // Unlike the tests above, this one leaves out equality: a tab inserted exactly at the
        // first shown place becomes the first shown, while one inserted before it shifts the index
        // and the view stays put.
        if (s.first > index) ++s.first;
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

// The tab chosen among them.
void Describe(HWND hwnd, const TabState& s, WindowDescription& description)
{
    const int count = static_cast<int>(s.tabs.size());
    // With no tab selected the index is -1 and must not be used on the vector. The position is
    // told counting from one, so index 1 among four tabs reads "2 of 4".
    const bool chosen = s.current >= 0 && s.current < count;
    std::wstring all;
    for (const Tab& tab : s.tabs) all += (all.empty() ? L"" : L" | ") + ReadableText(tab.text);
    description.text = JoinDescription(
        {chosen ? ReadableText(s.tabs[static_cast<std::size_t>(s.current)].text) : std::wstring(), L"tab",
         chosen ? std::to_wstring(s.current + 1) + L" of " + std::to_wstring(count) : L"none chosen", L"tabs: " + all,
         DisabledState(hwnd)});
    description.listed = true;
}

LRESULT TabMessage(HWND hwnd, TabState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int index = static_cast<int>(wParam);
    switch (message) {
    case WM_GETDESCRIPTION: Describe(hwnd, s, *reinterpret_cast<WindowDescription*>(lParam)); return 0;
    case TCM_INSERTITEMW: return ItemMessage(hwnd, s, TCM_INSERTITEMW, index, reinterpret_cast<TCITEMW*>(lParam));
    // The A messages pass the W code as the kind of operation. What tells the text's encoding is
    // the item type the template is made with.
    case TCM_INSERTITEMA: return ItemMessage(hwnd, s, TCM_INSERTITEMW, index, reinterpret_cast<TCITEMA*>(lParam));
    case TCM_SETITEMW: return ItemMessage(hwnd, s, TCM_SETITEMW, index, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_SETITEMA: return ItemMessage(hwnd, s, TCM_SETITEMW, index, reinterpret_cast<TCITEMA*>(lParam));
    case TCM_GETITEMW: return ItemMessage(hwnd, s, TCM_GETITEMW, index, reinterpret_cast<TCITEMW*>(lParam));
    case TCM_GETITEMA: return ItemMessage(hwnd, s, TCM_GETITEMW, index, reinterpret_cast<TCITEMA*>(lParam));
    case TCM_DELETEITEM:
        if (index < 0 || index >= Count(s)) return FALSE;
        s.tabs.erase(s.tabs.begin() + index);
        // Deleting the selected tab leaves none selected and sends no notification. Deleting one
        // before it lowers the index, so the same tab remains selected.
        if (s.current == index)
            s.current = -1;
        else if (s.current > index)
            --s.current;
        if (s.focus >= index) s.focus = std::max(-1, s.focus - 1);
        if (s.first > index) --s.first;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_DELETEALLITEMS:
        s.tabs.clear();
        s.current = s.focus = -1;
        s.first = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMCOUNT: return Count(s);
    case TCM_GETCURSEL: return s.current;
    case TCM_SETCURSEL: {
        if (index < 0 || index >= Count(s)) return -1;
        const int old = s.current;
        s.current = s.focus = index;
        ScrollIntoView(hwnd, s, index);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS: return s.focus;
    // Goes through Choose, so unlike TCM_SETCURSEL it notifies the parent, which may refuse the
    // change.
    case TCM_SETCURFOCUS:
        if (index >= 0 && index < Count(s)) Choose(hwnd, s, index);
        return 0;
    case TCM_GETITEMRECT: {
        if (index < 0 || index >= Count(s) || lParam == 0) return FALSE;
        RECT r = TabRect(hwnd, s, index);
        // The selected tab is reported at its enlarged size, as HitTest also counts it.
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
        // The two directions undo each other. With one row of 20, top is 22: a window rectangle of
        // 0, 0, 300, 200 becomes the display area 2, 24, 298, 198, and that turns back into the
        // first. The 2 pixels on each side are the panel's edge.
        const int top = kLift + LayOut(hwnd, s).rows * RowHeight(s);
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
        // If no fixed width was set, the old size is reported as width 0 with the row height
        // actually in use.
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
        // A value of -1 removes the minimum again.
        s.minWidth = static_cast<int>(lParam);
        return old;
    }
    case TCM_GETROWCOUNT: return LayOut(hwnd, s).rows;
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
    // Without DLGC_WANTARROWS a dialog would use the arrow keys to move between its controls, and
    // they would not reach WM_KEYDOWN here.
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
    case WM_SIZE:
        // A new width can make the arrows appear or vanish and changes how far the row may scroll,
        // so the first tab shown is worked out again, keeping the selected tab in view.
        ScrollIntoView(hwnd, s, s.current);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: {
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const Layout l = LayOut(hwnd, s);
        // The arrows are tested before the tabs. A press moves the row by one tab within its
        // limits and leaves the selection as it is, so the selected tab may scroll out of sight.
        if (l.arrows && (PtInRect(&l.left, at) || PtInRect(&l.right, at))) {
            s.first = std::clamp(s.first + (PtInRect(&l.left, at) ? -1 : 1), 0, l.lastFirst);
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        }
        const int hit = HitTest(hwnd, s, at);
        // The focus is taken before Choose, so the control already has it when the parent hears of
        // the change.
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
        // The parent hears of every key first, including those that move nothing. The selection is
        // read only afterwards, so a change the parent makes in its handler is taken into account.
        NotifyParent(hwnd, &key.hdr, TCN_KEYDOWN);
        // With nothing selected the keys count from tab 0: VK_RIGHT asks for tab 1, and VK_LEFT
        // asks for -1, which Choose ignores.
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
}  // namespace wren::controls::tabs
