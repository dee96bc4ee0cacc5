// The "ListBox" class and the "ComboLBox" list of combo boxes: strings (sorted with LBS_SORT) or
// owner data, single, multiple (LBS_MULTIPLESEL) and extended (LBS_EXTENDEDSEL) selection by mouse
// and keys, owner-drawn items of fixed or variable height (WM_MEASUREITEM, WM_DRAWITEM), a vertical
// scroll bar, and LBN_SELCHANGE, LBN_DBLCLK, LBN_SETFOCUS, LBN_KILLFOCUS with LBS_NOTIFY.
//
// A "ComboLBox" belongs to the combo box that made it (ListBoxOwner): owner drawing and measuring
// then go to the combo box's parent in the combo box's name (ODT_COMBOBOX), and the list tells the
// combo box of clicks and keys through kComboListChosen.

#include "platform/controls/ListBoxInternal.h"

#include "platform/gdi/SystemLook.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace wren::controls::listbox {
namespace {

// ListBoxProc passes the address of this constant to StateOf as the key for its window state; the
// value 0 plays no part.
const int kKey = 0;

// One entry. A list with strings fills `text` on insertion and leaves `data` at 0 until
// LB_SETITEMDATA; a list without strings keeps the sender's value in `data` and `text` stays
// empty.
struct Item {
    std::wstring text;
    ULONG_PTR data = 0;
    // Read in multiple and extended selection lists; a single-selection list goes by
    // ListBoxState::current instead.
    bool selected = false;
    // Filled for LBS_OWNERDRAWVARIABLE lists. 0 makes HeightOf fall back to the common height.
    int height = 0;
};

// The state of one list window. `current`, `caret`, `anchor` and `top` are indexes into `items`,
// so Insert and DeleteItem have to shift or clamp the ones that a change of the items affects.
struct ListBoxState : WindowExtension {
    HFONT font = nullptr;
    std::vector<Item> items;
    // -1 means that nothing is selected.
    int current = -1;  // the selection of a single-selection list
    int caret = 0;     // the focus item
    // The fixed end of a Shift range in an extended selection list, or -1 when there is none yet.
    int anchor = -1;
    // Index of the first item shown. SetTop limits it so that the last page stays filled.
    int top = 0;
    // Height in pixels of items without a height of their own. It is set in WM_NCCREATE, before
    // anything divides the client area into items.
    int itemHeight = 0;
    // The combo box served, or null for a list that stands on its own.
    HWND combo = nullptr;
    // True from a button press on an item until the button is released or the capture is lost.
    bool tracking = false;
    bool scrollBar = false;  // WS_VSCROLL at creation (the style loses it while the bar hides)
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool OwnerDraw(HWND hwnd) { return (StyleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// A list that isn't owner-drawn has strings whatever its style says; an owner-drawn one has them
// only with LBS_HASSTRINGS.
bool HasStrings(HWND hwnd) { return !OwnerDraw(hwnd) || (StyleOf(hwnd) & LBS_HASSTRINGS); }
bool MultiSelect(HWND hwnd) { return (StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool Variable(HWND hwnd) { return (StyleOf(hwnd) & LBS_OWNERDRAWVARIABLE) != 0; }
int Count(const ListBoxState& s) { return static_cast<int>(s.items.size()); }

// Where owner drawing and notifications go, and in whose name.
struct Speaker {
    HWND parent;
    HWND control;
    UINT type;
};
Speaker SpeakerOf(HWND hwnd, const ListBoxState& s)
{
    if (s.combo != nullptr) {
        return Speaker{GetParent(s.combo), s.combo, ODT_COMBOBOX};
    }
    return Speaker{GetParent(hwnd), hwnd, ODT_LISTBOX};
}

// The list of a combo box sends no LBN_ codes itself; the combo box hears of choices through
// kComboListChosen.
void Notify(HWND hwnd, const ListBoxState& s, WORD code)
{
    if (s.combo == nullptr && (StyleOf(hwnd) & LBS_NOTIFY)) {
        NotifyCommand(hwnd, code);
    }
}

// An index out of range gets the common height, which lets ItemRect answer for index 0 of an empty
// list.
int HeightOf(HWND hwnd, const ListBoxState& s, int index)
{
    if (Variable(hwnd) && index >= 0 && index < Count(s) && s.items[static_cast<std::size_t>(index)].height > 0) {
        return s.items[static_cast<std::size_t>(index)].height;
    }
    return s.itemHeight;
}

// Asks the parent for the height of an item. The font height goes in as the proposal, so a parent
// that leaves the structure alone, or a missing parent, yields that height.
int Measure(HWND hwnd, const ListBoxState& s, int index, ULONG_PTR data)
{
    int height = FontCell(s.font).cy;
    if (OwnerDraw(hwnd)) {
        const Speaker speaker = SpeakerOf(hwnd, s);
        const auto id = static_cast<UINT>(GetDlgCtrlID(speaker.control));
        MEASUREITEMSTRUCT mis{speaker.type, id, static_cast<UINT>(index), 0, static_cast<UINT>(height), data};
        if (speaker.parent != nullptr) {
            SendMessageW(speaker.parent, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&mis));
        }
        height = static_cast<int>(mis.itemHeight);
    }
    // At least one pixel, so that each measured item takes up room when heights are added up.
    return std::max(1, height);
}

// Client coordinates of an item, found by adding up heights from `top`, since heights can differ.
// Items above `top` get negative coordinates: with top 3 and height 16, item 1 starts at y = -32.
RECT ItemRect(HWND hwnd, const ListBoxState& s, int index)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    int y = 0;
    if (index >= s.top) {
        for (int i = s.top; i < index; ++i) y += HeightOf(hwnd, s, i);
    } else {
        for (int i = index; i < s.top; ++i) y -= HeightOf(hwnd, s, i);
    }
    return RECT{0, y, client.right, y + HeightOf(hwnd, s, index)};
}

// How many items from `top` on fit entirely. With a client height of 50 and items of 16 the sums
// are 16, 32, 48 and 64, so the result is 3.
int VisibleCount(HWND hwnd, const ListBoxState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    int count = 0;
    for (int i = s.top, y = 0; i < Count(s); ++i) {
        y += HeightOf(hwnd, s, i);
        // The first item counts even when it is taller than the client area; otherwise a page
        // could be empty and scrolling would stand still.
        if (y > client.bottom && count > 0) break;
        ++count;
    }
    return std::max(1, count);
}

// How many items fill the client area, counting from the bottom.
int PageFromEnd(HWND hwnd, const ListBoxState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    int count = 0;
    for (int i = Count(s) - 1, y = 0; i >= 0; --i) {
        y += HeightOf(hwnd, s, i);
        if (y > client.bottom && count > 0) break;
        ++count;
    }
    return std::max(1, count);
}

void UpdateScrollBar(HWND hwnd, const ListBoxState& s)
{
    if (!s.scrollBar) {
        return;
    }
    // The range ends at the last index and the page is the number of items shown. For 10 items and
    // a page of 3 the thumb can reach 9 - 3 + 1 = 7, which is also the limit SetTop applies to
    // items of equal height.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count(s) - 1), 0, s.top, 0};
    // Without this flag Windows hides the bar when everything fits; with it the bar stays and is
    // disabled.
    si.fMask |= (StyleOf(hwnd) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
    si.nPage = static_cast<UINT>(VisibleCount(hwnd, s));
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// Scrolls to `top` after limiting it, so callers may pass values out of range. 10 items with 3 on
// the last page allow 0 to 7.
void SetTop(HWND hwnd, ListBoxState& s, int top)
{
    top = std::clamp(top, 0, std::max(0, Count(s) - PageFromEnd(hwnd, s)));
    if (top != s.top) {
        s.top = top;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    // Done even if the top didn't move, because callers also come here after the item count or the
    // window size has changed.
    UpdateScrollBar(hwnd, s);
}

// Scrolls no further than needed to bring an item into view; an item already in full view moves
// nothing.
void ShowItem(HWND hwnd, ListBoxState& s, int index)
{
    if (index < 0 || index >= Count(s)) {
        return;
    }
    if (index < s.top) {
        SetTop(hwnd, s, index);
    } else if (index >= s.top + VisibleCount(hwnd, s)) {
        int top = index;
        RECT client{};
        GetClientRect(hwnd, &client);
        // The item is to be the last one shown, so the loop walks upwards while the item above
        // still fits. For item 10, height 16 and a client height of 50, y grows to 32 and 48 and
        // top ends at 8, which shows 8, 9 and 10.
        for (int y = HeightOf(hwnd, s, index); top > 0 && y + HeightOf(hwnd, s, top - 1) <= client.bottom;) {
            y += HeightOf(hwnd, s, --top);
        }
        SetTop(hwnd, s, top);
    }
}

bool Less(HWND, const std::wstring& a, const std::wstring& b) { return CompareNoCase(a, b) < 0; }

// Adds an item and returns its index. `value` is a string pointer or the item data, depending on
// HasStrings. A bad index gives LB_ERR before anything has changed.
LRESULT Insert(HWND hwnd, ListBoxState& s, int index, LPARAM value, bool sorted)
{
    Item item;
    if (HasStrings(hwnd)) {
        item.text = value != 0 ? reinterpret_cast<LPCWSTR>(value) : L"";
    } else {
        item.data = static_cast<ULONG_PTR>(value);
    }
    if (sorted && HasStrings(hwnd)) {
        // The search takes the existing items to be in order already. Case is ignored and an equal
        // string goes behind its equals: "pear" added to "apple", "Pear" gets index 2.
        index = static_cast<int>(
            std::upper_bound(s.items.begin(), s.items.end(), item,
                             [&](const Item& a, const Item& b) { return Less(hwnd, a.text, b.text); }) -
            s.items.begin());
    } else if (index < 0 || index > Count(s)) {
        // -1 means append; other indexes out of range are refused.
        if (index != -1) return LB_ERR;
        index = Count(s);
    }
    if (Variable(hwnd)) {
        // Measured before the insertion, so the parent is asked about an index at which the new
        // item does not stand yet.
        item.height = Measure(hwnd, s, index, item.data);
    }
    s.items.insert(s.items.begin() + index, item);
    // Keeps the selection on the same item. With no selection, `current` is -1, which is below any
    // index, and stays so.
    if (s.current >= index) ++s.current;
    if (s.anchor >= index) ++s.anchor;
    // The count already includes the new item, so the caret stays at 0 when the first item goes
    // into an empty list.
    if (s.caret >= index && Count(s) > 1) ++s.caret;
    UpdateScrollBar(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return index;
}

// Removes one item and puts the indexes right. The index must be valid, as the callers make sure.
void DeleteItem(HWND hwnd, ListBoxState& s, int index)
{
    const Item item = s.items[static_cast<std::size_t>(index)];
    if (OwnerDraw(hwnd)) {
        const Speaker speaker = SpeakerOf(hwnd, s);
        const auto id = static_cast<UINT>(GetDlgCtrlID(speaker.control));
        DELETEITEMSTRUCT dis{speaker.type, id, static_cast<UINT>(index), speaker.control, item.data};
        // Sent before the erase, while the item still stands in the list, so the owner can release
        // what its data refers to.
        if (speaker.parent != nullptr) SendMessageW(speaker.parent, WM_DELETEITEM, id, reinterpret_cast<LPARAM>(&dis));
    }
    s.items.erase(s.items.begin() + index);
    if (s.current == index)
        s.current = -1;
    else if (s.current > index)
        --s.current;
    // An anchor on the deleted item moves to the one before it, and from item 0 to -1, which means
    // no anchor.
    if (s.anchor >= index) s.anchor = std::max(-1, s.anchor - 1);
    // A caret on the deleted item stays at its index and so lands on the following item. If the
    // last of three items goes, caret 2 is clamped to 1; in an emptied list it is 0.
    s.caret = std::clamp(s.caret > index ? s.caret - 1 : s.caret, 0, std::max(0, Count(s) - 1));
    // The shorter list may no longer fill the page from the old top, so the same top is passed
    // through the limit again.
    SetTop(hwnd, s, s.top);
    InvalidateRect(hwnd, nullptr, TRUE);
}

bool IsSelected(HWND hwnd, const ListBoxState& s, int index)
{
    return MultiSelect(hwnd) ? s.items[static_cast<std::size_t>(index)].selected : s.current == index;
}

// Selects an item of a single-selection list, moves the caret there and scrolls it into view. An
// index out of range clears the selection and leaves the caret and the scroll position alone.
void SetCurrent(HWND hwnd, ListBoxState& s, int index)
{
    if (index < -1 || index >= Count(s)) index = -1;
    if (s.current != index) {
        s.current = index;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    if (index >= 0) {
        s.caret = index;
        ShowItem(hwnd, s, index);
    }
}

// Both ends are included, may come in either order and are clipped to the items. It doesn't
// repaint; callers invalidate the window afterwards.
void SelectRange(ListBoxState& s, int from, int to, bool select)
{
    for (int i = std::max(0, std::min(from, to)); i <= std::max(from, to) && i < Count(s); ++i) {
        s.items[static_cast<std::size_t>(i)].selected = select;
    }
}

// Finds the item by height from `top` down. Above the client area it gives the top item, below the
// last item it gives that last item, both with `outside` set; an empty list gives -1.
int ItemFromPoint(HWND hwnd, const ListBoxState& s, POINT p, bool* outside)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    *outside = !PtInRect(&client, p);
    int y = 0;
    for (int i = s.top; i < Count(s); ++i) {
        y += HeightOf(hwnd, s, i);
        if (p.y < y) return i;
    }
    *outside = true;
    return Count(s) - 1;
}

// A click or a key chose item `index` (with the keys held then).
void Choose(HWND hwnd, ListBoxState& s, int index, bool shift, bool control, bool toggle)
{
    if (index < 0 || index >= Count(s) || (StyleOf(hwnd) & LBS_NOSEL)) {
        return;
    }
    const DWORD style = StyleOf(hwnd);
    if (style & LBS_MULTIPLESEL) {
        if (toggle)
            s.items[static_cast<std::size_t>(index)].selected = !s.items[static_cast<std::size_t>(index)].selected;
    } else if (style & LBS_EXTENDEDSEL) {
        if (shift && s.anchor >= 0) {
            // Clearing first lets a range shrink: with anchor 2, Shift and item 5 select 2 to 5,
            // then Shift and item 3 leave 2 to 3. With Control the items outside the range keep
            // their state.
            if (!control) SelectRange(s, 0, Count(s) - 1, false);
            // The anchor is not moved here, so the next Shift choice extends from the same item.
            SelectRange(s, s.anchor, index, true);
        } else if (control) {
            s.items[static_cast<std::size_t>(index)].selected = !s.items[static_cast<std::size_t>(index)].selected;
            s.anchor = index;
        } else {
            SelectRange(s, 0, Count(s) - 1, false);
            s.items[static_cast<std::size_t>(index)].selected = true;
            s.anchor = index;
        }
    } else {
        SetCurrent(hwnd, s, index);
    }
    s.caret = index;
    ShowItem(hwnd, s, index);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void Paint(HWND hwnd, const ListBoxState& s)
{
    PaintScope paint(hwnd, s.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    const Speaker speaker = SpeakerOf(hwnd, s);
    // Asked in the combo box's name if there is one. The handler may also set the text colour of
    // the DC, so GetTextColor has to come after this call.
    HBRUSH background = SendControlColor(s.combo != nullptr ? s.combo : hwnd, hdc, WM_CTLCOLORLISTBOX);
    FillRect(hdc, &client, background);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool focused = GetFocus() == hwnd || (s.combo != nullptr);
    const COLORREF text = GetTextColor(hdc);
    // The text is drawn over the background or highlight already filled in, so it must not paint
    // its own.
    SetBkMode(hdc, TRANSPARENT);
    for (int i = s.top; i < Count(s); ++i) {
        RECT r = ItemRect(hwnd, s, i);
        // Stops at the first item wholly below the client area; one cut off by the lower edge is
        // still drawn, though VisibleCount leaves it out.
        if (r.top >= client.bottom) break;
        const Item& item = s.items[static_cast<std::size_t>(i)];
        const bool selected = IsSelected(hwnd, s, i);
        const bool hasFocus = focused && i == s.caret && GetFocus() == hwnd;
        if (OwnerDraw(hwnd)) {
            UINT state = (selected ? ODS_SELECTED : 0) | (hasFocus ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED);
            const auto id = static_cast<UINT>(GetDlgCtrlID(speaker.control));
            DRAWITEMSTRUCT dis{speaker.type, id, static_cast<UINT>(i), ODA_DRAWENTIRE, state, speaker.control, hdc, r,
                               item.data};
            if (speaker.parent != nullptr)
                SendMessageW(speaker.parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        if (selected) {
            FillRect(hdc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            // Set again for each unselected item, because a selected one before it leaves the
            // highlight text colour in the DC.
            SetTextColor(hdc, enabled ? text : GetSysColor(COLOR_GRAYTEXT));
        }
        RECT t = r;
        t.left += 2;
        DrawTextW(hdc, item.text.c_str(), static_cast<int>(item.text.size()), &t,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | ((StyleOf(hwnd) & LBS_USETABSTOPS) ? DT_EXPANDTABS : 0));
        if (hasFocus) DrawFocusRect(hdc, &r);
    }
}

// Works out the target from the key, limits it to the items and then moves the caret or chooses
// the item, depending on the style.
void KeyDown(HWND hwnd, ListBoxState& s, WPARAM key)
{
    if (Count(s) == 0) {
        return;
    }
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool control = GetKeyState(VK_CONTROL) < 0;
    // One less than a page, so that an item of the old page stays in view as a reference.
    const int page = std::max(1, VisibleCount(hwnd, s) - 1);
    const int from = MultiSelect(hwnd) ? s.caret : std::max(s.current, 0);
    int to = from;
    switch (key) {
    case VK_UP:
    // With nothing selected yet, the first arrow key picks item 0 instead of stepping past it.
    case VK_LEFT: to = s.current < 0 && !MultiSelect(hwnd) ? 0 : from - 1; break;
    case VK_DOWN:
    case VK_RIGHT: to = s.current < 0 && !MultiSelect(hwnd) ? 0 : from + 1; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count(s) - 1; break;
    case VK_SPACE:
        if (StyleOf(hwnd) & LBS_MULTIPLESEL) {
            Choose(hwnd, s, s.caret, false, false, true);
            Notify(hwnd, s, LBN_SELCHANGE);
        }
        return;
    default: return;
    }
    to = std::clamp(to, 0, Count(s) - 1);
    // Here movement keys move only the caret; the space bar above changes the selection.
    if (StyleOf(hwnd) & LBS_MULTIPLESEL) {
        s.caret = to;
        ShowItem(hwnd, s, to);
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    const int before = s.current;
    Choose(hwnd, s, to, shift, control && false, false);
    if (s.combo != nullptr) {
        // FALSE marks a choice by key; the mouse paths send TRUE.
        SendMessageW(s.combo, kComboListChosen, static_cast<WPARAM>(to), FALSE);
    } else if (before != s.current || MultiSelect(hwnd)) {
        // In multiple selection lists `current` doesn't follow the choice, so comparing it would
        // show no change; they notify on each such key.
        Notify(hwnd, s, LBN_SELCHANGE);
    }
}

// Searches circularly, beginning behind `after`, and tries that item last: with 5 items and after
// = 3 the order is 4, 0, 1, 2, 3. -1 starts at item 0. Unless `exact` is set, the beginning of an
// item is enough; case is ignored.
int FindString(HWND hwnd, const ListBoxState& s, int after, LPCWSTR text, bool exact)
{
    if (text == nullptr || Count(s) == 0) {
        return static_cast<int>(LB_ERR);
    }
    const std::wstring wanted = text;
    for (int n = 0; n < Count(s); ++n) {
        const int i = (after + 1 + n) % Count(s);
        const Item& item = s.items[static_cast<std::size_t>(i)];
        if (!HasStrings(hwnd)) {
            // Without strings the argument is not a pointer to text but the item data to look for.
            if (item.data == reinterpret_cast<ULONG_PTR>(text)) return i;
            continue;
        }
        const std::wstring candidate = exact ? item.text : item.text.substr(0, wanted.size());
        if (CompareNoCase(candidate, wanted) == 0) {
            return i;
        }
    }
    return static_cast<int>(LB_ERR);
}

// Handles the LB_ messages and passes the rest to DefWindowProcW. Many messages carry an item
// index in wParam, which is why it is checked up front; the cases that use wParam otherwise ignore
// `valid`.
LRESULT ListMessage(HWND hwnd, ListBoxState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int index = static_cast<int>(wParam);
    const bool valid = index >= 0 && index < Count(s);
    switch (message) {
    case LB_ADDSTRING: return Insert(hwnd, s, -1, lParam, (StyleOf(hwnd) & LBS_SORT) != 0);
    case LB_INSERTSTRING: return Insert(hwnd, s, index, lParam, false);
    case LB_DELETESTRING:
        if (!valid) return LB_ERR;
        DeleteItem(hwnd, s, index);
        return Count(s);
    case LB_RESETCONTENT:
        while (Count(s) > 0) DeleteItem(hwnd, s, Count(s) - 1);
        s.top = 0;
        s.caret = 0;
        s.anchor = -1;
        return 0;
    case LB_GETCOUNT: return Count(s);
    case LB_GETTEXT:
        if (!valid) return LB_ERR;
        if (!HasStrings(hwnd)) {
            if (lParam != 0) *reinterpret_cast<ULONG_PTR*>(lParam) = s.items[static_cast<std::size_t>(index)].data;
            return sizeof(ULONG_PTR);
        }
        // The message carries no buffer size, so the sender has to provide room for the text and
        // its terminator, which LB_GETTEXTLEN helps to work out.
        return CopyText(s.items[static_cast<std::size_t>(index)].text, reinterpret_cast<LPWSTR>(lParam), 0x7FFFFFFF);
    case LB_GETTEXTLEN:
        if (!valid) return LB_ERR;
        return HasStrings(hwnd) ? static_cast<LRESULT>(s.items[static_cast<std::size_t>(index)].text.size())
                                : static_cast<LRESULT>(sizeof(ULONG_PTR));
    case LB_GETITEMDATA: return valid ? static_cast<LRESULT>(s.items[static_cast<std::size_t>(index)].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid) return LB_ERR;
        s.items[static_cast<std::size_t>(index)].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    // A multiple-selection list has no single selection, so the focus item is reported.
    case LB_GETCURSEL: return MultiSelect(hwnd) ? s.caret : s.current;
    case LB_SETCURSEL:
        if (MultiSelect(hwnd)) return LB_ERR;
        SetCurrent(hwnd, s, index);
        return valid ? index : LB_ERR;
    case LB_GETSEL: return valid ? (IsSelected(hwnd, s, index) ? 1 : 0) : LB_ERR;
    case LB_SETSEL: {
        if (!MultiSelect(hwnd)) return LB_ERR;
        // Here lParam holds the item and wParam the new state; -1 stands for all items.
        const int item = static_cast<int>(lParam);
        if (item == -1)
            SelectRange(s, 0, Count(s) - 1, wParam != 0);
        else if (item >= 0 && item < Count(s))
            s.items[static_cast<std::size_t>(item)].selected = wParam != 0;
        else
            return LB_ERR;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX:
        if (!MultiSelect(hwnd)) return LB_ERR;
        // This form packs both ends into the 16-bit halves of lParam and takes the state from
        // wParam. The EX form passes full integers and the order decides: 2 to 5 selects, 5 to 2
        // deselects the same items.
        if (message == LB_SELITEMRANGE)
            SelectRange(s, LOWORD(lParam), HIWORD(lParam), wParam != 0);
        else
            SelectRange(s, index, static_cast<int>(lParam), index <= static_cast<int>(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETSELCOUNT:
        if (!MultiSelect(hwnd)) return LB_ERR;
        return std::count_if(s.items.begin(), s.items.end(), [](const Item& i) { return i.selected; });
    case LB_GETSELITEMS: {
        if (!MultiSelect(hwnd)) return LB_ERR;
        auto* out = reinterpret_cast<int*>(lParam);
        int n = 0;
        // `index` is wParam and here means how many entries the sender's array can hold, so the
        // loop stops when it is full.
        for (int i = 0; i < Count(s) && n < index; ++i) {
            if (s.items[static_cast<std::size_t>(i)].selected) out[n++] = i;
        }
        return n;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        return FindString(hwnd, s, index, reinterpret_cast<LPCWSTR>(lParam), message == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
        const int found = FindString(hwnd, s, index, reinterpret_cast<LPCWSTR>(lParam), false);
        if (found >= 0 && !MultiSelect(hwnd)) SetCurrent(hwnd, s, found);
        return found;
    }
    case LB_GETTOPINDEX: return s.top;
    case LB_SETTOPINDEX:
        // Index 0 is accepted for an empty list as well. SetTop may still stop earlier than asked,
        // and the message reports success all the same.
        if (index < 0 || index >= std::max(1, Count(s))) return LB_ERR;
        SetTop(hwnd, s, index);
        return 0;
    case LB_GETITEMRECT:
        // An empty list still answers for item 0, with a rectangle of the common height.
        if (!valid && !(index == 0 && Count(s) == 0)) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, s, index);
        return 1;
    case LB_GETITEMHEIGHT: return HeightOf(hwnd, s, Variable(hwnd) ? index : 0);
    case LB_SETITEMHEIGHT:
        // Heights from 1 to 255 are accepted. They go to one item in a variable-height list and to
        // all items otherwise.
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
        if (Variable(hwnd)) {
            if (!valid) return LB_ERR;
            s.items[static_cast<std::size_t>(index)].height = LOWORD(lParam);
        } else {
            s.itemHeight = LOWORD(lParam);
        }
        UpdateScrollBar(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETCARETINDEX: return Count(s) > 0 ? s.caret : LB_ERR;
    case LB_SETCARETINDEX:
        if (!valid) return LB_ERR;
        s.caret = index;
        ShowItem(hwnd, s, index);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETANCHORINDEX: return s.anchor;
    case LB_SETANCHORINDEX:
        if (!valid) return LB_ERR;
        s.anchor = index;
        return 0;
    case LB_ITEMFROMPOINT: {
        bool outside = false;
        const int item = ItemFromPoint(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        // The item is in the low word and the outside flag in the high word. An empty list gives
        // item 0 with the flag set instead of -1.
        return MAKELONG(static_cast<WORD>(std::max(item, 0)), outside ? 1 : 0);
    }
    case LB_INITSTORAGE: s.items.reserve(s.items.size() + wParam); return Count(s) + static_cast<LRESULT>(wParam);
    case LB_SETTABSTOPS:
    case LB_SETCOLUMNWIDTH:
    case LB_SETHORIZONTALEXTENT: return TRUE;
    case LB_GETHORIZONTALEXTENT: return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

// The entries chosen and how many there are.
void Describe(HWND hwnd, const ListBoxState& s, WindowDescription& description)
{
    std::wstring chosen;
    for (int i = 0; i < Count(s); ++i) {
        const bool selected = MultiSelect(hwnd) ? s.items[static_cast<std::size_t>(i)].selected : s.current == i;
        if (!selected) continue;
        if (!chosen.empty()) chosen += L"; ";
        chosen += s.items[static_cast<std::size_t>(i)].text;
    }
    description.text = JoinDescription(
        {chosen, L"list", std::to_wstring(Count(s)) + (Count(s) == 1 ? L" entry" : L" entries"), DisabledState(hwnd)});
    description.listed = true;
}

// The window procedure of both classes. Window messages are handled here and the rest goes on to
// ListMessage. Without a state for the window, default handling takes over.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto state = StateOf<ListBoxState>(hwnd, &kKey, message == WM_NCCREATE);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ListBoxState& s = *state;
    switch (message) {
    case WM_GETDESCRIPTION: Describe(hwnd, s, *reinterpret_cast<WindowDescription*>(lParam)); return 0;
    case WM_NCCREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // A combo box passes its own handle as the creation parameter; this, not the class name,
        // makes the list act for it.
        s.combo = static_cast<HWND>(create->lpCreateParams);
        s.scrollBar = (create->style & WS_VSCROLL) != 0;
        if (s.combo != nullptr && !IsWindow(s.combo)) s.combo = nullptr;
        s.itemHeight = FontCell(nullptr).cy;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_CREATE:
        // Fixed-height owner drawing asks for the height once, at creation; with variable height
        // Insert asks for each item.
        if (OwnerDraw(hwnd) && !Variable(hwnd)) s.itemHeight = Measure(hwnd, s, 0, 0);
        UpdateScrollBar(hwnd, s);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        // Owner-drawn heights come from the parent, so a new font doesn't change them.
        if (!OwnerDraw(hwnd)) s.itemHeight = FontCell(s.font).cy;
        UpdateScrollBar(hwnd, s);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    // A taller window may have room for more items than remain below the top, so the top is
    // limited again and the scroll bar page updated.
    case WM_SIZE: SetTop(hwnd, s, s.top); return 0;
    // Paint fills the whole client area itself; erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, s); return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, s, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        bool outside = false;
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const int item = ItemFromPoint(hwnd, s, p, &outside);
        // The list of a combo box doesn't take the focus when clicked.
        if (s.combo == nullptr && GetFocus() != hwnd) SetFocus(hwnd);
        if (message == WM_LBUTTONDBLCLK && !outside) {
            Notify(hwnd, s, LBN_DBLCLK);
            return 0;
        }
        if (outside) {
            // A press outside the items reports -1 to the combo box, meaning that no item was
            // chosen.
            if (s.combo != nullptr) SendMessageW(s.combo, kComboListChosen, static_cast<WPARAM>(-1), TRUE);
            return 0;
        }
        const int before = s.current;
        Choose(hwnd, s, item, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0, true);
        s.tracking = true;
        // With the capture, the list gets the mouse moves and the button release even outside its
        // window.
        SetCapture(hwnd);
        // The combo box is not told yet; it hears of the choice on release, so the user can still
        // drag to another item.
        if (s.combo == nullptr && (before != s.current || MultiSelect(hwnd))) Notify(hwnd, s, LBN_SELCHANGE);
        return 0;
    }
    case WM_MOUSEMOVE:
        // Dragging moves the selection in single-selection lists. Outside the items the last
        // selection stays.
        if (s.tracking && !MultiSelect(hwnd)) {
            bool outside = false;
            const int item = ItemFromPoint(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
            if (!outside && item != s.current) {
                SetCurrent(hwnd, s, item);
                if (s.combo == nullptr) Notify(hwnd, s, LBN_SELCHANGE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (s.tracking) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this window while it
            // runs.
            s.tracking = false;
            ReleaseCapture();
            if (s.combo != nullptr) SendMessageW(s.combo, kComboListChosen, static_cast<WPARAM>(s.current), TRUE);
        }
        return 0;
    // Losing the capture to another window ends the drag without a report to the combo box.
    case WM_CAPTURECHANGED: s.tracking = false; return 0;
    case WM_KEYDOWN: KeyDown(hwnd, s, wParam); return 0;
    case WM_CHAR:
        // Leaves out the space and control characters, which also arrive as WM_CHAR.
        if (HasStrings(hwnd) && wParam > L' ' && !MultiSelect(hwnd)) {
            // A character selects the next item that starts with it.
            const wchar_t text[2] = {static_cast<wchar_t>(wParam), 0};
            // Starting behind the current item makes repeated presses of one key step through all
            // items with that first letter.
            const int found = FindString(hwnd, s, s.current, text, false);
            if (found >= 0 && found != s.current) {
                SetCurrent(hwnd, s, found);
                if (s.combo != nullptr)
                    SendMessageW(s.combo, kComboListChosen, static_cast<WPARAM>(found), FALSE);
                else
                    Notify(hwnd, s, LBN_SELCHANGE);
            }
        }
        return 0;
    case WM_VSCROLL:
        SetTop(hwnd, s,
               ScrolledTop(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), s.top, VisibleCount(hwnd, s), Count(s)));
        return 0;
    // Three items per wheel notch: a delta of 120 lowers the top by 3 and -120 raises it by 3.
    // Multiplying before dividing lets a partial delta of 40 still move one item.
    case WM_MOUSEWHEEL: SetTop(hwnd, s, s.top - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA); return 0;
    default: return ListMessage(hwnd, s, message, wParam, lParam);
    }
}

// The comma expression registers both classes while the static variables are initialised.
// CS_DBLCLKS is needed for WM_LBUTTONDBLCLK, without which LBN_DBLCLK would not be sent.
[[maybe_unused]] const bool kRegistered = (RegisterControlClass(L"ListBox", ListBoxProc, CS_DBLCLKS),
                                           RegisterControlClass(L"ComboLBox", ListBoxProc, CS_DBLCLKS), true);

}  // namespace
}  // namespace wren::controls::listbox
