// The list view ("SysListView32") in report view: rows of items with sub-items under the columns of
// a "SysHeader32" child (in the header's display order), selection (single with LVS_SINGLESEL) and
// the focus item by mouse and keys, a vertical scroll bar, grid lines and full-row selection
// (LVS_EX_GRIDLINES, LVS_EX_FULLROWSELECT), custom drawing (NM_CUSTOMDRAW with NMLVCUSTOMDRAW
// colours), and sorting by the parent's comparison (LVM_SORTITEMS).
//
// The parent hears LVN_ITEMCHANGING (TRUE refuses) and LVN_ITEMCHANGED for every change of an
// item's state, LVN_INSERTITEM, LVN_DELETEITEM, LVN_DELETEALLITEMS, LVN_COLUMNCLICK, LVN_KEYDOWN,
// NM_CLICK, NM_DBLCLK and LVN_ITEMACTIVATE. Other views draw as the report view.

#include "platform/controls/ControlSupport.h"

#include "platform/gdi/SystemLook.h"

#include <algorithm>
#include <type_traits>
#include <vector>

namespace wren::controls::listview {
namespace {

// Its address, not its value, is what StateOf receives to find this control's state on a window.
const int kKey = 0;
// Pixels left free on both sides of a cell's text. The automatic column width adds it twice, so a
// widest text of 40 pixels gives a column of 52.
constexpr int kTextIndent = 6;
// Child window id of the header. WM_NOTIFY recognises the header by its window handle, so nothing
// depends on this number being unique.
constexpr int kHeaderId = 0;

// One item. texts[0] is the item's own text and texts[n] that of sub-item n. The vector may be
// shorter than the number of columns, because SetItem grows it on demand and TextOf reads a
// missing entry as empty.
struct Row {
    std::vector<std::wstring> texts;  // by sub-item
    // The parent's own value: it goes out with state and deletion notifications and is what the
    // sort comparison receives.
    LPARAM param = 0;
    // LVIS_ bits. After insertion they change through SetState, which keeps the parent informed;
    // writing them directly would bypass its consent.
    UINT state = 0;
    int image = -1;
};

struct ListViewState : WindowExtension {
    HFONT font = nullptr;
    // Child window created in WM_CREATE. It is the sole record of the columns: their count,
    // widths, order and alignment are asked of it by message each time and not copied here.
    HWND header = nullptr;
    std::vector<Row> rows;
    // Index of the first row shown. SetTop is the only writer and keeps it between 0 and the last
    // position that still fills a page.
    int top = 0;
    // Item from which a shift selection extends, -1 for none. Insertions and deletions before it
    // move it, so that it stays on the same row.
    int mark = -1;
    DWORD exStyle = 0;
    // CLR_INVALID means that no colour was set; the system colour is then looked up at each use,
    // so it follows a change of the system colours.
    COLORREF background = CLR_INVALID;
    COLORREF text = CLR_INVALID;
    COLORREF textBackground = CLR_INVALID;
};

// Read afresh on each call, so a style changed after creation takes effect without any notice to
// this code.
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
int Count(const ListViewState& s) { return static_cast<int>(s.rows.size()); }
// Font height plus 4 pixels: a cell height of 16 gives rows of 20. It is computed at each use, so
// a new font leaves no stale value behind.
int RowHeight(const ListViewState& s) { return FontCell(s.font).cy + 4; }
int Columns(const ListViewState& s) { return static_cast<int>(SendMessageW(s.header, HDM_GETITEMCOUNT, 0, 0)); }

// The style is tested first because a hidden header window keeps its rectangle and would still
// report a height. The difference of two screen coordinates needs no conversion to client
// coordinates.
int HeaderHeight(HWND hwnd, const ListViewState& s)
{
    if (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) return 0;
    RECT r{};
    GetWindowRect(s.header, &r);
    return r.bottom - r.top;
}

// Whole rows that fit under the header. With a client height of 210, a header of 24 and rows of
// 20, 186 / 20 gives 9, and the partly visible tenth is not counted. The minimum of 1 keeps paging
// and scrolling going in a window too small for one row.
int PerPage(HWND hwnd, const ListViewState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    return std::max(1, static_cast<int>((client.bottom - HeaderHeight(hwnd, s)) / RowHeight(s)));
}

// `column` is the header's item index, not its place on the screen, so callers get the right
// position after the columns were reordered. The rectangle stays empty if the header does not fill
// it.
RECT ColumnRect(const ListViewState& s, int column)
{
    RECT r{};
    SendMessageW(s.header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    return r;
}

// Also works for rows scrolled out of view: those before `top` get a y above the header's lower
// edge. With a header of 24, rows of 20 and top 5, item 7 starts at 24 + 2 * 20 = 64. The right
// edge is the largest of all columns, since display order may put any of them last.
RECT RowRect(HWND hwnd, const ListViewState& s, int index)
{
    const int y = HeaderHeight(hwnd, s) + (index - s.top) * RowHeight(s);
    int right = 0;
    for (int c = 0; c < Columns(s); ++c) right = std::max<int>(right, ColumnRect(s, c).right);
    return RECT{0, y, right, y + RowHeight(s)};
}

// Out-of-range sub-items give an empty string, so callers may loop over the header's columns
// without checking how many texts a row holds.
std::wstring TextOf(const Row& row, int sub)
{
    return sub >= 0 && sub < static_cast<int>(row.texts.size()) ? row.texts[static_cast<std::size_t>(sub)]
                                                                : std::wstring();
}

// The range is inclusive, and Windows limits the position to maximum - page + 1. For 100 rows and
// a page of 9 that is 99 - 9 + 1 = 91, the same limit that SetTop computes as 100 - 9.
void UpdateScrollBar(HWND hwnd, const ListViewState& s)
{
    if (StyleOf(hwnd) & LVS_NOSCROLL) return;
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, Count(s) - 1),
                  static_cast<UINT>(PerPage(hwnd, s)),
                  s.top,
                  0};
    SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

// HDM_LAYOUT makes the header work out its own place within the client rectangle; SetWindowPos
// then applies it. With LVS_NOCOLUMNHEADER the window is hidden but not destroyed, because the
// columns live in it.
void LayoutHeader(HWND hwnd, const ListViewState& s)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    WINDOWPOS pos{};
    HDLAYOUT layout{&client, &pos};
    SendMessageW(s.header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    SetWindowPos(
        s.header, nullptr, pos.x, pos.y, pos.cx, pos.cy,
        SWP_NOZORDER | SWP_NOACTIVATE | ((StyleOf(hwnd) & LVS_NOCOLUMNHEADER) ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}

// Callers may pass any value, including the present top: after a deletion or a resize that pulls
// it back into range. With 20 rows and a page of 8 the limit is 12, and after one deletion it is
// 11. The scroll bar is updated even when top stays, since the row count or the page may have
// changed.
void SetTop(HWND hwnd, ListViewState& s, int top)
{
    top = std::clamp(top, 0, std::max(0, Count(s) - PerPage(hwnd, s)));
    if (top != s.top) {
        s.top = top;
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    UpdateScrollBar(hwnd, s);
}

// Scrolls by the least amount: a row above the view becomes the first, a row below it the last
// whole one. With a page of 8 and top 0, item 10 gives top 3, which shows items 3 to 10.
void EnsureVisible(HWND hwnd, ListViewState& s, int index)
{
    if (index < s.top)
        SetTop(hwnd, s, index);
    else if (index >= s.top + PerPage(hwnd, s))
        SetTop(hwnd, s, index - PerPage(hwnd, s) + 1);
}

// Returns the parent's answer, which matters for LVN_ITEMCHANGING and LVN_DELETEALLITEMS; other
// callers drop it.
LRESULT NotifyItem(HWND hwnd, UINT code, int item, int sub = 0, UINT newState = 0, UINT oldState = 0, UINT changed = 0,
                   LPARAM param = 0)
{
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.uChanged = changed;
    nm.lParam = param;
    return NotifyParent(hwnd, &nm.hdr, code);
}

bool SingleSelection(HWND hwnd) { return (StyleOf(hwnd) & LVS_SINGLESEL) != 0; }

// Declared ahead because UnselectOthers and SetState call each other. The recursion ends at once:
// UnselectOthers only clears the selected bit, and SetState calls it only when that bit is being
// set.
bool SetState(HWND hwnd, ListViewState& s, int index, UINT state, UINT mask);

// With LVS_SINGLESEL, selecting an item unselects every other one.
void UnselectOthers(HWND hwnd, ListViewState& s, int index)
{
    // Goes through SetState so that the parent is asked and told about every item that loses its
    // selection; one it refuses stays selected.
    for (int i = 0; i < Count(s); ++i) {
        if (i != index) SetState(hwnd, s, i, 0, LVIS_SELECTED);
    }
}

// Changes the state bits of one item, with the parent's consent; false when refused or unchanged.
bool SetState(HWND hwnd, ListViewState& s, int index, UINT state, UINT mask)
{
    const UINT before = s.rows[static_cast<std::size_t>(index)].state;
    // Bits outside the mask survive. With before 3 (focused and selected), state 0 and mask
    // LVIS_SELECTED (2), next is 1: still focused, no longer selected.
    const UINT next = (before & ~mask) | (state & mask);
    if (next == before) return false;
    // The parent is asked before anything is altered, so a refusal needs no undoing and the other
    // items keep their selection.
    if (NotifyItem(hwnd, LVN_ITEMCHANGING, index, 0, next, before, LVIF_STATE,
                   s.rows[static_cast<std::size_t>(index)].param) != 0)
        return false;
    // Runs only when the selected bit goes from clear to set. The parent therefore hears of the
    // items losing the selection before it hears LVN_ITEMCHANGED for this one.
    if ((next & ~before & LVIS_SELECTED) && SingleSelection(hwnd)) UnselectOthers(hwnd, s, index);
    // The row is looked up again because the parent's handlers ran in between: rows inserted there
    // can move the vector's storage, which would leave an earlier reference dangling. The state is
    // also read again, so bits outside the mask that a handler changed are not overwritten with
    // old ones.
    Row& row = s.rows[static_cast<std::size_t>(index)];
    const UINT old = row.state;
    row.state = (old & ~mask) | (state & mask);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyItem(hwnd, LVN_ITEMCHANGED, index, 0, row.state, old, LVIF_STATE, row.param);
    return true;
}

// Every item at once; selecting them all is refused with LVS_SINGLESEL.
bool SetStateAll(HWND hwnd, ListViewState& s, UINT state, UINT mask)
{
    // Clearing the selection passes this test, since state & mask then lacks the selected bit. The
    // result tells whether the request was accepted, not whether the parent agreed to each item's
    // change.
    if ((state & mask & LVIS_SELECTED) && SingleSelection(hwnd)) return false;
    for (int i = 0; i < Count(s); ++i) SetState(hwnd, s, i, state, mask);
    return true;
}

// The focus is held only in the rows' state bits, so inserting, deleting and sorting carry it
// along with nothing to adjust. The scan returns the first match, or -1.
int Focused(const ListViewState& s)
{
    for (int i = 0; i < Count(s); ++i) {
        if (s.rows[static_cast<std::size_t>(i)].state & LVIS_FOCUSED) return i;
    }
    return -1;
}

// A person chose item `index`: it becomes the focus, the only selected item unless control is
// held (which toggles it) or the list allows many and shift extends from the mark.
void Choose(HWND hwnd, ListViewState& s, int index, bool shift, bool control)
{
    if (index < 0 || index >= Count(s)) return;
    const bool single = SingleSelection(hwnd);
    const int focus = Focused(s);
    // The old focus is cleared before the new one is set, because Focused returns the first row
    // with the bit and could otherwise still find the old one.
    if (focus >= 0 && focus != index) SetState(hwnd, s, focus, 0, LVIS_FOCUSED);
    UINT selected = LVIS_SELECTED;
    // Control is tested before shift, so with both held the item is toggled. The mark moves to it
    // even when the toggle unselects it.
    if (!single && control) {
        selected = (s.rows[static_cast<std::size_t>(index)].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED;
        s.mark = index;
    } else if (!single && shift && s.mark >= 0) {
        // The mark stays where it is, so further shift choices start from the same item: with mark
        // 3, choosing 6 selects 3 to 6, and choosing 2 next selects 2 to 3 and clears the rest.
        // The chosen item is left to the SetState at the end.
        for (int i = 0; i < Count(s); ++i) {
            const bool inside = (i >= std::min(s.mark, index) && i <= std::max(s.mark, index));
            if (i != index) SetState(hwnd, s, i, inside ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    } else {
        // Also the path for shift without a mark and for LVS_SINGLESEL with any key held. The
        // chosen item is skipped: clearing and then setting it again would send the parent two
        // needless changes.
        for (int i = 0; i < Count(s); ++i) {
            if (i != index) SetState(hwnd, s, i, 0, LVIS_SELECTED);
        }
        s.mark = index;
    }
    // One change of the chosen item: selected (or toggled) and the focus.
    SetState(hwnd, s, index, selected | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EnsureVisible(hwnd, s, index);
}

// Takes a point in client coordinates. The result is the item or -1; `sub` receives the column
// under x even when no row is hit, and callers must go by the result first.
int HitTest(HWND hwnd, const ListViewState& s, POINT p, int* sub, UINT* flags)
{
    *sub = -1;
    RECT client{};
    GetClientRect(hwnd, &client);
    if (p.y < HeaderHeight(hwnd, s)) {
        *flags = p.y < 0 ? LVHT_ABOVE : LVHT_NOWHERE;
        return -1;
    }
    if (p.y >= client.bottom) {
        *flags = LVHT_BELOW;
        return -1;
    }
    // The division drops the offset within the row: with top 5, a header of 24 and rows of 20, y =
    // 70 gives 5 + 46 / 20 = 7. The header and lower edge checks above ensure that the offset is
    // not negative.
    const int index = s.top + (p.y - HeaderHeight(hwnd, s)) / RowHeight(s);
    for (int c = 0; c < Columns(s); ++c) {
        const RECT r = ColumnRect(s, c);
        if (p.x >= r.left && p.x < r.right) *sub = c;
    }
    // A point beside the columns counts as LVHT_TORIGHT only at the height of an existing row;
    // below the last row it is LVHT_NOWHERE.
    if (index >= Count(s) || *sub < 0) {
        *flags = *sub < 0 && index < Count(s) ? LVHT_TORIGHT : LVHT_NOWHERE;
        return -1;
    }
    *flags = LVHT_ONITEMLABEL;
    return index;
}

// Fills the whole client area itself, because WM_ERASEBKGND leaves the background alone. Rows
// follow with their selection band, text and focus rectangle, and the grid lines come last.
void Paint(HWND hwnd, const ListViewState& s)
{
    PaintScope paint(hwnd, s.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    const COLORREF background = s.background != CLR_INVALID ? s.background : GetSysColor(COLOR_WINDOW);
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(hdc, &client, brush);
    DeleteObject(brush);
    const bool focused = GetFocus() == hwnd;
    // Without the keyboard focus, selected rows look like the others unless LVS_SHOWSELALWAYS is
    // set; they then get the button colours and not the highlight.
    const bool showSelection = focused || (StyleOf(hwnd) & LVS_SHOWSELALWAYS);
    const bool fullRow = (s.exStyle & LVS_EX_FULLROWSELECT) != 0;
    const int columns = Columns(s);
    std::vector<int> order(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) order[static_cast<std::size_t>(c)] = c;
    // From here on drawing is confined to the area under the header, so that rows cannot paint
    // over its strip.
    IntersectClipRect(hdc, 0, HeaderHeight(hwnd, s), client.right, client.bottom);
    SetBkMode(hdc, TRANSPARENT);
    CustomDraw draw(hwnd, hdc, client);
    const LRESULT prePaint = draw.PrePaint();
    for (int i = s.top; i < Count(s); ++i) {
        const RECT row = RowRect(hwnd, s, i);
        // The test is on the top edge, so a row cut off by the lower border is still painted.
        if (row.top >= client.bottom) break;
        const Row& item = s.rows[static_cast<std::size_t>(i)];
        // This is the selection as shown, not as stored: custom drawing gets CDIS_SELECTED only
        // when the highlight is visible.
        const bool selected = showSelection && (item.state & LVIS_SELECTED);
        UINT itemState = (selected ? CDIS_SELECTED : 0) | ((item.state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
        const LRESULT answer = draw.ItemPrePaint(static_cast<DWORD_PTR>(i), &itemState, row);
        // The parent drew the row itself, so its cells, its focus rectangle and the post-paint
        // call are all passed over. Grid lines are still drawn.
        if (answer & CDRF_SKIPDEFAULT) continue;
        const COLORREF selectedBack = GetSysColor(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
        const COLORREF selectedText = GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT);
        // Runs in item order and not in display order; ColumnRect puts each cell where the header
        // currently shows its column.
        for (int c = 0; c < columns; ++c) {
            RECT cell = ColumnRect(s, c);
            cell.top = row.top;
            cell.bottom = row.bottom;
            const std::wstring text = TextOf(item, c);
            RECT textRect = cell;
            InflateRect(&textRect, -kTextIndent, 0);
            if (selected && (fullRow || c == 0)) {
                RECT band = cell;
                // Without full-row selection the band hugs the first column's text. With the
                // column at 0 and a text 50 pixels wide, the text runs from 6 to 56 and the band
                // from 3 to 59, cut off at the column's right edge.
                if (c == 0 && !fullRow) {
                    RECT measured = textRect;
                    // DT_CALCRECT only measures and draws nothing. DT_NOPREFIX must match the real
                    // drawing below, or a text with an ampersand would be measured at another
                    // width.
                    DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &measured,
                              DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
                    band.right = std::min<LONG>(cell.right, measured.right + kTextIndent / 2);
                    band.left = textRect.left - kTextIndent / 2;
                }
                HBRUSH b = CreateSolidBrush(selectedBack);
                FillRect(hdc, &band, b);
                DeleteObject(b);
                SetTextColor(hdc, selectedText);
            } else {
                SetTextColor(hdc, s.text != CLR_INVALID ? s.text : GetSysColor(COLOR_WINDOWTEXT));
            }
            // The alignment is kept by the header alone, so it is asked for here. Anything but
            // right or centre is drawn to the left.
            HDITEMW column{};
            column.mask = HDI_FORMAT;
            SendMessageW(s.header, HDM_GETITEMW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
            UINT align = DT_LEFT;
            if ((column.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT) align = DT_RIGHT;
            if ((column.fmt & HDF_JUSTIFYMASK) == HDF_CENTER) align = DT_CENTER;
            DrawTextW(hdc, text.c_str(), static_cast<int>(text.size()), &textRect,
                      DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
        }
        if (focused && (item.state & LVIS_FOCUSED)) {
            RECT focus = fullRow ? row : ColumnRect(s, 0);
            focus.top = row.top;
            focus.bottom = row.bottom;
            DrawFocusRect(hdc, &focus);
        }
        draw.ItemPostPaint(static_cast<DWORD_PTR>(i), itemState, row, answer);
    }
    // Drawn after the rows, whose selection bands would otherwise cover the lines.
    if (s.exStyle & LVS_EX_GRIDLINES) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
        HGDIOBJ old = SelectObject(hdc, pen);
        // Each line takes the last pixel of a row: with a header of 24 and rows of 20, y is 43, 63
        // and so on. The lines go on below the last item down to the window's edge.
        for (int y = HeaderHeight(hwnd, s) + RowHeight(s) - 1; y < client.bottom; y += RowHeight(s)) {
            MoveToEx(hdc, 0, y, nullptr);
            LineTo(hdc, client.right, y);
        }
        for (int c = 0; c < columns; ++c) {
            const int x = ColumnRect(s, c).right - 1;
            MoveToEx(hdc, x, HeaderHeight(hwnd, s), nullptr);
            LineTo(hdc, x, client.bottom);
        }
        // The old pen goes back first, because a pen still selected into a device context must not
        // be deleted.
        SelectObject(hdc, old);
        DeleteObject(pen);
    }
    draw.PostPaint(prePaint);
}

// A pointer of -1 is LPSTR_TEXTCALLBACK, a marker and not an address, so it must be caught before
// any read. It gives an empty text, as null does. The branch is chosen at compile time, since the
// two item types hold different character types.
template <class Item>
std::wstring ItemText(const Item& item)
{
    if (item.pszText == nullptr || reinterpret_cast<LONG_PTR>(item.pszText) == -1) return {};
    if constexpr (std::is_same_v<Item, LVITEMA>) {
        return WideOf(item.pszText);
    } else {
        return item.pszText;
    }
}

// Inserts whole items only; texts of sub-items come later through SetItem. The position is
// clamped, so iItem 1000 in a list of 5 rows appends at 5, and the caller must use the returned
// index.
template <class Item>
LRESULT InsertItem(HWND hwnd, ListViewState& s, const Item* item)
{
    if (item == nullptr || item->iSubItem != 0) return -1;
    const int index = std::clamp(item->iItem, 0, Count(s));
    Row row;
    // The first text is present even when none was given, so a new row starts with one entry.
    row.texts.push_back((item->mask & LVIF_TEXT) ? ItemText(*item) : std::wstring());
    if (item->mask & LVIF_PARAM) row.param = item->lParam;
    if (item->mask & LVIF_IMAGE) row.image = item->iImage;
    // The initial state is stored without LVN_ITEMCHANGING or LVN_ITEMCHANGED; the parent hears
    // LVN_INSERTITEM once the row is in place.
    if (item->mask & LVIF_STATE) row.state = item->state & item->stateMask;
    s.rows.insert(s.rows.begin() + index, row);
    // An insertion at or before the mark pushes its row down by one: mark 3 with an insertion at 3
    // becomes 4.
    if (s.mark >= index) ++s.mark;
    // Must follow the insertion, because `index` has to name the new row for it to be spared.
    if ((row.state & LVIS_SELECTED) && SingleSelection(hwnd)) UnselectOthers(hwnd, s, index);
    UpdateScrollBar(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    NotifyItem(hwnd, LVN_INSERTITEM, index);
    return index;
}

// `textOnly` serves LVM_SETITEMTEXT, which carries the item in wParam and has no use for the mask,
// so the mask is then ignored. Otherwise the mask decides which fields are taken, and everything
// but the text belongs to sub-item 0.
template <class Item>
LRESULT SetItem(HWND hwnd, ListViewState& s, const Item* item, bool textOnly, int index)
{
    if (item == nullptr || index < 0 || index >= Count(s) || item->iSubItem < 0) return FALSE;
    Row& row = s.rows[static_cast<std::size_t>(index)];
    if (textOnly || (item->mask & LVIF_TEXT)) {
        // Grows the row just far enough: one text and iSubItem 3 give four entries, with the ones
        // between left empty.
        if (static_cast<int>(row.texts.size()) <= item->iSubItem)
            row.texts.resize(static_cast<std::size_t>(item->iSubItem) + 1);
        row.texts[static_cast<std::size_t>(item->iSubItem)] = ItemText(*item);
    }
    if (!textOnly && item->iSubItem == 0) {
        if (item->mask & LVIF_PARAM) row.param = item->lParam;
        if (item->mask & LVIF_IMAGE) row.image = item->iImage;
        // Comes last because it calls the parent, whose handler may move the rows; `row` is not
        // used after it.
        if (item->mask & LVIF_STATE) SetState(hwnd, s, index, item->state, item->stateMask);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// With `textOnly` the result is the value from CopyText, otherwise TRUE or FALSE. Text goes into
// the caller's buffer, with cchTextMax passed as its size, and a missing sub-item reads as empty.
template <class Item>
LRESULT GetItem(const ListViewState& s, Item* item, bool textOnly, int index)
{
    if (item == nullptr || index < 0 || index >= Count(s)) return textOnly ? 0 : FALSE;
    const Row& row = s.rows[static_cast<std::size_t>(index)];
    int copied = 0;
    if (textOnly || (item->mask & LVIF_TEXT))
        copied = CopyText(TextOf(row, item->iSubItem), item->pszText, item->cchTextMax);
    if (textOnly) return copied;
    if (item->mask & LVIF_PARAM) item->lParam = row.param;
    if (item->mask & LVIF_IMAGE) item->iImage = row.image;
    // Only the bits named in stateMask are reported.
    if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
    return TRUE;
}

// Translates a list column into a header item and passes it on, since the header owns the columns.
// `kind` is the wide message constant for both character sets; the type of `Column` alone decides
// whether the ANSI or wide header message is sent, so the text pointer goes through unconverted.
template <class Column>
LRESULT ColumnMessage(HWND hwnd, ListViewState& s, UINT kind, int index, Column* column)
{
    // Failure is -1 for an insertion, whose result is an index where 0 is valid, and FALSE for the
    // others.
    if (column == nullptr) return kind == LVM_INSERTCOLUMNW ? -1 : FALSE;
    using HeaderItem = std::conditional_t<std::is_same_v<Column, LVCOLUMNA>, HDITEMA, HDITEMW>;
    HeaderItem item{};
    // For a query this hands the header the caller's own buffer to write the text into, which is
    // why nothing is copied back for LVCF_TEXT below.
    if (column->mask & LVCF_TEXT) {
        item.mask |= HDI_TEXT;
        item.pszText = column->pszText;
        item.cchTextMax = column->cchTextMax;
    }
    if (column->mask & LVCF_WIDTH) {
        item.mask |= HDI_WIDTH;
        item.cxy = column->cx;
    }
    if (column->mask & LVCF_FMT) {
        item.mask |= HDI_FORMAT;
        // The alignment bits have the same values in both controls. HDF_STRING is added so that
        // the header shows the text.
        item.fmt = (column->fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
    }
    if (column->mask & LVCF_ORDER) {
        item.mask |= HDI_ORDER;
        item.iOrder = column->iOrder;
    }
    constexpr bool ansi = std::is_same_v<Column, LVCOLUMNA>;
    switch (kind) {
    case LVM_INSERTCOLUMNW: {
        const LRESULT at = SendMessageW(s.header, ansi ? HDM_INSERTITEMA : HDM_INSERTITEMW, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(&item));
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }
    case LVM_SETCOLUMNW: {
        const LRESULT ok = SendMessageW(s.header, ansi ? HDM_SETITEMA : HDM_SETITEMW, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(&item));
        InvalidateRect(hwnd, nullptr, TRUE);
        return ok;
    }
    default: {
        if (!SendMessageW(s.header, ansi ? HDM_GETITEMA : HDM_GETITEMW, static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(&item))) {
            return FALSE;
        }
        if (column->mask & LVCF_WIDTH) column->cx = item.cxy;
        // Only the alignment goes back, without HDF_STRING, which was added on the way in.
        if (column->mask & LVCF_FMT) column->fmt = item.fmt & HDF_JUSTIFYMASK;
        if (column->mask & LVCF_ORDER) column->iOrder = item.iOrder;
        if (column->mask & LVCF_SUBITEM) column->iSubItem = index;
        return TRUE;
    }
    }
}

// The search excludes `start`, so -1 begins at the first item and passing the last result
// continues from there. An item must have all the wanted bits; with none wanted, the neighbouring
// item matches. LVNI_ABOVE walks towards item 0.
int NextItem(const ListViewState& s, int start, UINT flags)
{
    const UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
    int step = 1;
    if (flags & LVNI_ABOVE) step = -1;
    for (int i = start + step; i >= 0 && i < Count(s); i += step) {
        if ((s.rows[static_cast<std::size_t>(i)].state & wanted) == wanted) return i;
    }
    return -1;
}

// Its rows, each with its columns' texts, read in order; the header is a part of it.
void Describe(HWND hwnd, const ListViewState& s, WindowDescription& description)
{
    // Two rows with the texts a, b and c, d become "a | b; c | d". Texts come in sub-item order,
    // whatever the display order of the columns.
    std::wstring rows;
    for (const Row& row : s.rows) {
        std::wstring cells;
        for (const std::wstring& text : row.texts) cells += (cells.empty() ? L"" : L" | ") + text;
        rows += (rows.empty() ? L"" : L"; ") + cells;
    }
    description.text = JoinDescription(
        {L"list", std::to_wstring(Count(s)) + (Count(s) == 1 ? L" row" : L" rows"), rows, DisabledState(hwnd)});
    description.listed = true;
    description.childrenAreParts = true;
}

// Answers the control's own messages and leaves the rest to DefWindowProcW. ListViewProc also
// calls it directly for hit testing.
LRESULT ListViewMessage(HWND hwnd, ListViewState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam is not an item for every message: for column messages this is a column and for
    // LVM_GETNEXTITEM the starting point. `valid` has meaning only where wParam names an item.
    const int index = static_cast<int>(wParam);
    const bool valid = index >= 0 && index < Count(s);
    switch (message) {
    case WM_GETDESCRIPTION: Describe(hwnd, s, *reinterpret_cast<WindowDescription*>(lParam)); return 0;
    case LVM_INSERTCOLUMNW:
        return ColumnMessage(hwnd, s, LVM_INSERTCOLUMNW, index, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_INSERTCOLUMNA:
        return ColumnMessage(hwnd, s, LVM_INSERTCOLUMNW, index, reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNW: return ColumnMessage(hwnd, s, LVM_SETCOLUMNW, index, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_SETCOLUMNA: return ColumnMessage(hwnd, s, LVM_SETCOLUMNW, index, reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_GETCOLUMNW: return ColumnMessage(hwnd, s, LVM_GETCOLUMNW, index, reinterpret_cast<LVCOLUMNW*>(lParam));
    case LVM_GETCOLUMNA: return ColumnMessage(hwnd, s, LVM_GETCOLUMNW, index, reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_DELETECOLUMN: {
        const LRESULT ok = SendMessageW(s.header, HDM_DELETEITEM, wParam, 0);
        // The texts are removed only if the header agreed, so rows and columns stay in step.
        // Deleting column 1 turns a, b, c into a, c, just as the header renumbers its own items.
        if (ok) {
            for (Row& row : s.rows) {
                if (index < static_cast<int>(row.texts.size())) row.texts.erase(row.texts.begin() + index);
            }
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return ok;
    }
    case LVM_GETCOLUMNWIDTH: {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        return SendMessageW(s.header, HDM_GETITEMW, wParam, reinterpret_cast<LPARAM>(&item)) ? item.cxy : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
        HDITEMW item{};
        item.mask = HDI_WIDTH;
        // The cast through short keeps the sign of the low word; without it LVSCW_AUTOSIZE (-1)
        // would arrive as 65535 and be taken for a width.
        item.cxy = static_cast<int>(static_cast<short>(LOWORD(lParam)));
        if (item.cxy == LVSCW_AUTOSIZE || item.cxy == LVSCW_AUTOSIZE_USEHEADER) {
            MeasureDc dc(s.font);
            int widest = 0;
            // Measures every row, not just the visible ones, so the cost grows with the length of
            // the list.
            for (const Row& row : s.rows) widest = std::max(widest, dc.Width(TextOf(row, index)));
            if (item.cxy == LVSCW_AUTOSIZE_USEHEADER) {
                wchar_t title[128] = L"";
                HDITEMW text{};
                text.mask = HDI_TEXT;
                text.pszText = title;
                text.cchTextMax = 128;
                SendMessageW(s.header, HDM_GETITEMW, wParam, reinterpret_cast<LPARAM>(&text));
                widest = std::max(widest, dc.Width(title));
            }
            item.cxy = widest + 2 * kTextIndent;
        }
        const LRESULT ok = SendMessageW(s.header, HDM_SETITEMW, wParam, reinterpret_cast<LPARAM>(&item));
        InvalidateRect(hwnd, nullptr, TRUE);
        return ok;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(s.header);
    case LVM_SETCOLUMNORDERARRAY:
    case LVM_GETCOLUMNORDERARRAY: {
        const LRESULT ok = SendMessageW(
            s.header, message == LVM_SETCOLUMNORDERARRAY ? HDM_SETORDERARRAY : HDM_GETORDERARRAY, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return ok;
    }
    case LVM_INSERTITEMW: return InsertItem(hwnd, s, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_INSERTITEMA: return InsertItem(hwnd, s, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_SETITEMW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        // The item number sits inside the structure here, so a null pointer is turned into -1,
        // which SetItem rejects.
        return SetItem(hwnd, s, item, false, item != nullptr ? item->iItem : -1);
    }
    case LVM_SETITEMA: {
        const auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        return SetItem(hwnd, s, item, false, item != nullptr ? item->iItem : -1);
    }
    case LVM_SETITEMTEXTW: return SetItem(hwnd, s, reinterpret_cast<const LVITEMW*>(lParam), true, index);
    case LVM_SETITEMTEXTA: return SetItem(hwnd, s, reinterpret_cast<const LVITEMA*>(lParam), true, index);
    case LVM_GETITEMW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        return GetItem(s, item, false, item != nullptr ? item->iItem : -1);
    }
    case LVM_GETITEMA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        return GetItem(s, item, false, item != nullptr ? item->iItem : -1);
    }
    case LVM_GETITEMTEXTW: return GetItem(s, reinterpret_cast<LVITEMW*>(lParam), true, index);
    case LVM_GETITEMTEXTA: return GetItem(s, reinterpret_cast<LVITEMA*>(lParam), true, index);
    case LVM_DELETEITEM:
        if (!valid) return FALSE;
        // Sent while the row still exists, so the parent can still query the item and release what
        // its param refers to.
        NotifyItem(hwnd, LVN_DELETEITEM, index, 0, 0, 0, 0, s.rows[static_cast<std::size_t>(index)].param);
        s.rows.erase(s.rows.begin() + index);
        // The mark is dropped with its own row and moves up by one when an earlier row goes.
        if (s.mark == index)
            s.mark = -1;
        else if (s.mark > index)
            --s.mark;
        // Passing the present top clamps it to the shorter list and updates the scroll bar.
        SetTop(hwnd, s, s.top);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_DELETEALLITEMS:
        // A TRUE answer to LVN_DELETEALLITEMS asks for no LVN_DELETEITEM per item.
        if (NotifyItem(hwnd, LVN_DELETEALLITEMS, -1) == 0) {
            for (int i = 0; i < Count(s); ++i) {
                NotifyItem(hwnd, LVN_DELETEITEM, i, 0, 0, 0, 0, s.rows[static_cast<std::size_t>(i)].param);
            }
        }
        s.rows.clear();
        s.mark = -1;
        SetTop(hwnd, s, 0);
        // Needed besides SetTop, which repaints only when top changes and does nothing of the kind
        // if it was already 0.
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETITEMCOUNT: return Count(s);
    // Only reserves memory; the number of items stays the same.
    case LVM_SETITEMCOUNT: s.rows.reserve(wParam); return TRUE;
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (item == nullptr) return FALSE;
        if (index == -1) return SetStateAll(hwnd, s, item->state, item->stateMask) ? TRUE : FALSE;
        if (!valid) return FALSE;
        // Setting the focus on one item first takes it from its present holder, as Choose does,
        // because SetState itself looks after the selection only.
        if ((item->stateMask & LVIS_FOCUSED) && (item->state & LVIS_FOCUSED)) {
            const int focus = Focused(s);
            if (focus >= 0 && focus != index) SetState(hwnd, s, focus, 0, LVIS_FOCUSED);
        }
        SetState(hwnd, s, index, item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return valid ? static_cast<LRESULT>(s.rows[static_cast<std::size_t>(index)].state & lParam) : 0;
    case LVM_GETNEXTITEM: return NextItem(s, index, static_cast<UINT>(lParam));
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(s.rows.begin(), s.rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK: return s.mark;
    case LVM_SETSELECTIONMARK: {
        const int old = s.mark;
        s.mark = static_cast<int>(lParam);
        return old;
    }
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!valid || r == nullptr) return FALSE;
        const RECT row = RowRect(hwnd, s, index);
        // On entry r->left holds the LVIR_ code of the wanted part, so it is read before the
        // result overwrites it. The label, and the selection bounds without full-row selection,
        // are the first column's cell; the icon part is an empty strip at the row's left edge.
        if (r->left == LVIR_LABEL || (r->left == LVIR_SELECTBOUNDS && !(s.exStyle & LVS_EX_FULLROWSELECT))) {
            RECT first = ColumnRect(s, 0);
            *r = RECT{first.left, row.top, first.right, row.bottom};
        } else if (r->left == LVIR_ICON) {
            *r = RECT{row.left, row.top, row.left, row.bottom};
        } else {
            *r = row;
        }
        return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!valid || r == nullptr || r->top < 0 || r->top >= Columns(s)) return FALSE;
        const RECT row = RowRect(hwnd, s, index);
        // On entry r->top holds the sub-item, hence the range check above. Sub-item 0 stands for
        // the whole row, the others for their own column.
        RECT column = r->top == 0 ? row : ColumnRect(s, r->top);
        *r = RECT{column.left, row.top, column.right, row.bottom};
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (info == nullptr) return -1;
        int sub = -1;
        info->iItem = HitTest(hwnd, s, info->pt, &sub, &info->flags);
        // Without full-row selection, LVM_HITTEST accepts only the first column, while
        // LVM_SUBITEMHITTEST reports a hit in any column.
        if (message == LVM_SUBITEMHITTEST)
            info->iSubItem = info->iItem >= 0 ? sub : -1;
        else if (info->iItem >= 0 && sub != 0 && !(s.exStyle & LVS_EX_FULLROWSELECT)) {
            info->flags = LVHT_NOWHERE;
            info->iItem = -1;
        }
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        if (!valid) return FALSE;
        EnsureVisible(hwnd, s, index);
        return TRUE;
    // lParam is a distance in pixels, while the list scrolls by whole rows: 50 pixels with rows of
    // 20 move it by 2.
    case LVM_SCROLL: SetTop(hwnd, s, s.top + static_cast<int>(lParam) / RowHeight(s)); return TRUE;
    case LVM_GETTOPINDEX: return s.top;
    case LVM_GETCOUNTPERPAGE: return PerPage(hwnd, s);
    case LVM_REDRAWITEMS:
    case LVM_UPDATE: InvalidateRect(hwnd, nullptr, TRUE); return TRUE;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = s.exStyle;
        // A mask of 0 means that all bits are replaced. Otherwise the others are kept: old 0x01
        // with mask 0x20 and value 0x20 gives 0x21.
        const DWORD mask = wParam != 0 ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        s.exStyle = (s.exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return s.exStyle;
    case LVM_SETBKCOLOR: s.background = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_GETBKCOLOR: return s.background != CLR_INVALID ? s.background : GetSysColor(COLOR_WINDOW);
    case LVM_SETTEXTCOLOR: s.text = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_GETTEXTCOLOR: return s.text != CLR_INVALID ? s.text : GetSysColor(COLOR_WINDOWTEXT);
    case LVM_SETTEXTBKCOLOR: s.textBackground = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_GETTEXTBKCOLOR: return s.textBackground;
    case LVM_SORTITEMS: {
        const auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (compare == nullptr) return FALSE;
        // Whole rows move, so texts, selection and focus stay with their items, and items that
        // compare equal keep their order. The callback receives the params of two items, not their
        // indexes, and must give a consistent ordering, as std::stable_sort requires.
        std::stable_sort(s.rows.begin(), s.rows.end(), [&](const Row& a, const Row& b) {
            return compare(a.param, b.param, static_cast<LPARAM>(wParam)) < 0;
        });
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETIMAGELIST:
    case LVM_SETIMAGELIST: return 0;
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void KeyDown(HWND hwnd, ListViewState& s, WPARAM key)
{
    NMLVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    // The parent hears of each key first, even in an empty list. The row count and focus are read
    // only afterwards, since its handler may have changed them.
    NotifyParent(hwnd, &nm.hdr, LVN_KEYDOWN);
    if (Count(s) == 0) return;
    // Without a focus the movement starts from item 0. Down is the exception: it then goes to item
    // 0 itself and not past it.
    const int focus = std::max(Focused(s), 0);
    int to = focus;
    switch (key) {
    case VK_UP: to = focus - 1; break;
    case VK_DOWN: to = Focused(s) < 0 ? 0 : focus + 1; break;
    // One row less than a page, so that a row of the old view remains visible: a page of 9 moves
    // by 8. The minimum of 1 keeps the key working when only one row fits.
    case VK_PRIOR: to = focus - std::max(1, PerPage(hwnd, s) - 1); break;
    case VK_NEXT: to = focus + std::max(1, PerPage(hwnd, s) - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count(s) - 1; break;
    case VK_RETURN: {
        NMITEMACTIVATE activate{};
        activate.iItem = Focused(s);
        NotifyParent(hwnd, &activate.hdr, LVN_ITEMACTIVATE);
        return;
    }
    default: return;
    }
    // Moves beyond either end stop at the first or last item; the early return for an empty list
    // keeps the upper limit from falling to -1. Control is passed as false, so it does not toggle
    // items from the keyboard.
    Choose(hwnd, s, std::clamp(to, 0, Count(s) - 1), GetKeyState(VK_SHIFT) < 0, false);
}

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The third argument is true only for WM_NCCREATE. Messages that find no state go to the
    // default procedure, so the code below can count on having one.
    const auto state = StateOf<ListViewState>(hwnd, &kKey, message == WM_NCCREATE);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    ListViewState& s = *state;
    switch (message) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        // The height of 20 is provisional; LayoutHeader replaces it at once with what the header
        // asks for.
        s.header =
            CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | WS_VISIBLE, 0, 0, create->cx, 20, hwnd,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kHeaderId)), create->hInstance, nullptr);
        LayoutHeader(hwnd, s);
        UpdateScrollBar(hwnd, s);
        // Returning -1 makes the creation of the list fail, as it cannot work without its header.
        return s.header != nullptr ? 0 : -1;
    }
    // Makes a dialog leave arrow keys and characters to the list and not use them to move between
    // controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        // The header gets the font before the layout, because its height may depend on it, and the
        // page size for the scroll bar depends on that height in turn.
        SendMessageW(s.header, WM_SETFONT, wParam, lParam);
        LayoutHeader(hwnd, s);
        UpdateScrollBar(hwnd, s);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_SIZE:
        LayoutHeader(hwnd, s);
        // A taller window fits more rows, so the present top may now lie too far down; clamping it
        // again fills the page.
        SetTop(hwnd, s, s.top);
        return 0;
    // Reports the background as erased; Paint fills it, which avoids a flash of empty background
    // between the two.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, s); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        InvalidateRect(hwnd, nullptr, TRUE);
        NMHDR header{};
        NotifyParent(hwnd, &header, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // Taken before the hit is handled, so the parent hears NM_SETFOCUS ahead of the selection
        // changes and the click.
        if (GetFocus() != hwnd) SetFocus(hwnd);
        const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        LVHITTESTINFO info{p, 0, -1, -1, 0};
        // Uses the message and not HitTest directly, so that a click follows the same rule on
        // full-row selection as a query by the parent.
        const int hit = static_cast<int>(ListViewMessage(hwnd, s, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        if (hit >= 0) {
            Choose(hwnd, s, hit, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0);
        } else {
            SetStateAll(hwnd, s, 0, LVIS_SELECTED);  // a click on no item clears the selection
        }
        NMITEMACTIVATE nm{};
        nm.iItem = hit;
        nm.ptAction = p;
        // Sent after the selection was updated, so the parent can read the new state in its
        // handler. iItem is -1 for a click on no item.
        NotifyParent(hwnd, &nm.hdr, message == WM_LBUTTONDOWN ? NM_CLICK : NM_DBLCLK);
        if (message == WM_LBUTTONDBLCLK && hit >= 0) {
            NMITEMACTIVATE activate{};
            activate.iItem = hit;
            activate.ptAction = p;
            NotifyParent(hwnd, &activate.hdr, LVN_ITEMACTIVATE);
        }
        return 0;
    }
    case WM_KEYDOWN: KeyDown(hwnd, s, wParam); return 0;
    case WM_VSCROLL:
        SetTop(hwnd, s,
               ScrolledTop(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), s.top, PerPage(hwnd, s), Count(s)));
        return 0;
    // One notch (120) scrolls three rows, and a positive delta moves up. Multiplying before
    // dividing lets smaller steps count: a delta of 40 gives 120 / 120 = 1 row.
    case WM_MOUSEWHEEL: SetTop(hwnd, s, s.top - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA); return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == s.header) {
            const auto* nm = reinterpret_cast<const NMHEADERW*>(lParam);
            // The parent learns the column through iSubItem, with -1 as the item. LVS_NOSORTHEADER
            // suppresses the notification.
            if (header->code == HDN_ITEMCLICKW && !(StyleOf(hwnd) & LVS_NOSORTHEADER)) {
                NotifyItem(hwnd, LVN_COLUMNCLICK, -1, nm->iItem);
            } else if (header->code == HDN_ITEMCHANGEDW || header->code == HDN_TRACKW) {
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    }
    default: return ListViewMessage(hwnd, s, message, wParam, lParam);
    }
}

// The initialiser registers the window class at program start, before a list can be created; the
// comma expression only supplies a value to store. CS_DBLCLKS is required for WM_LBUTTONDBLCLK to
// arrive at all.
[[maybe_unused]] const bool kRegistered = (RegisterControlClass(WC_LISTVIEWW, ListViewProc, CS_DBLCLKS), true);

}  // namespace
}  // namespace wren::controls::listview
