// The header control ("SysHeader32"): a row of column buttons in a display order of their own
// (HDM_SETORDERARRAY, HDM_ORDERTOINDEX). A click on a button tells the parent HDN_ITEMCLICK; a drag
// of a divider resizes its column (HDN_BEGINTRACK, HDN_TRACK, HDN_ENDTRACK, and HDN_ITEMCHANGING,
// whose TRUE answer keeps the width, then HDN_ITEMCHANGED). The list view keeps its columns here.

#include "platform/controls/ControlSupport.h"

#include "platform/gdi/SystemLook.h"

#include <algorithm>
#include <numeric>
#include <type_traits>
#include <vector>

namespace wren::controls {
namespace {

// Its address, not its value, is passed to StateOf as the key for this control's state.
const int kKey = 0;
// Distance in pixels on both sides of a column's right edge that still counts as the divider. A
// right edge at 100 is hit from 97 to 103.
constexpr int kDividerSlack = 3;

// A column's place in the columns vector is the index that messages and notifications use. Its
// place on screen is held separately in HeaderState::order.
struct Column {
    std::wstring text;
    int width = 0;
    int format = HDF_LEFT | HDF_STRING;
    LPARAM param = 0;
};

// The order vector must stay a permutation of 0 to Count - 1, because painting and measuring use
// its entries to index columns without a check. Inserting or deleting a column therefore renumbers
// order in the same step.
struct HeaderState : WindowExtension {
    HFONT font = nullptr;
    std::vector<Column> columns;
    std::vector<int> order;  // display position -> index
    // Index of the column held down by the mouse, or -1. A button press sets at most one of
    // pressed and tracking, and WM_CAPTURECHANGED clears both.
    int pressed = -1;
    int tracking = -1;  // the column whose divider is dragged
    // Mouse x at the start of the drag minus the column's width then, so that width is always
    // mouse x minus this value.
    int trackStart = 0;
};

int Count(const HeaderState& s) { return static_cast<int>(s.columns.size()); }

// Adds up widths in display order until it meets the column. With widths {50, 80} and order {1,
// 0}, column 0 spans 80 to 130. An index that is not in order gives an empty rectangle.
RECT ItemRect(HWND hwnd, const HeaderState& s, int index)
{
    RECT client{};
    GetClientRect(hwnd, &client);
    int x = 0;
    for (const int i : s.order) {
        const int width = s.columns[static_cast<std::size_t>(i)].width;
        if (i == index) return RECT{x, 0, x + width, client.bottom};
        x += width;
    }
    return RECT{0, 0, 0, 0};
}

// Returns the parent's answer, which callers read as a refusal when it is not zero. The changed
// item is passed by pointer, so the parent can edit it before the caller goes on to use it.
int Notify(HWND hwnd, UINT code, int item, HDITEMW* changed = nullptr)
{
    NMHEADERW nm{};
    nm.iItem = item;
    nm.pitem = changed;
    return static_cast<int>(NotifyParent(hwnd, &nm.hdr, code));
}

// The item under a point and whether the point is on its right divider.
int HitTest(HWND hwnd, const HeaderState& s, POINT p, bool* divider)
{
    *divider = false;
    RECT client{};
    GetClientRect(hwnd, &client);
    if (p.y < 0 || p.y >= client.bottom) return -1;
    // Dividers are tested before column bodies because their zone reaches into the next column.
    // With a right edge at 100, x = 102 lies inside the neighbour but must still resize the column
    // on the left. Where two zones overlap, the first in display order wins.
    for (const int i : s.order) {
        const RECT r = ItemRect(hwnd, s, i);
        if (std::abs(p.x - r.right) <= kDividerSlack) {
            *divider = true;
            return i;
        }
    }
    for (const int i : s.order) {
        const RECT r = ItemRect(hwnd, s, i);
        if (p.x >= r.left && p.x < r.right) return i;
    }
    return -1;
}

void Paint(HWND hwnd, const HeaderState& s)
{
    PaintScope paint(hwnd, s.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    RECT client{};
    GetClientRect(hwnd, &client);
    // The whole client area is filled here, which is why WM_ERASEBKGND can report the background
    // as done.
    FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    int right = 0;
    for (const int i : s.order) {
        RECT r = ItemRect(hwnd, s, i);
        right = r.right;
        const Column& column = s.columns[static_cast<std::size_t>(i)];
        DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (i == s.pressed ? DFCS_PUSHED : 0));
        if (column.format & HDF_OWNERDRAW) {
            SendDrawItem(hwnd, ODT_HEADER, static_cast<UINT>(i), ODA_DRAWENTIRE, i == s.pressed ? ODS_SELECTED : 0, hdc,
                         r, static_cast<ULONG_PTR>(column.param));
            continue;
        }
        RECT text = r;
        InflateRect(&text, -6, -1);
        UINT align = DT_LEFT;
        // The justification is a small value within the mask, not a set of independent flags, so
        // it is compared after masking.
        if ((column.format & HDF_JUSTIFYMASK) == HDF_RIGHT) align = DT_RIGHT;
        if ((column.format & HDF_JUSTIFYMASK) == HDF_CENTER) align = DT_CENTER;
        DrawTextW(hdc, column.text.c_str(), static_cast<int>(column.text.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | align);
    }
    // Covers the strip to the right of the last column. With no columns, right is still 0 and the
    // strip is the full header.
    if (right < client.right) {
        RECT rest{right, 0, client.right, client.bottom};
        DrawEdge(hdc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
}

// Copies just the fields named in the mask and leaves the others alone, so it serves both a fresh
// column and an update. ANSI text is widened first, and negative widths become 0. HDI_ORDER is
// left to the caller, since the position is not part of Column.
template <class Item>
void Apply(Column& column, const Item& item)
{
    if ((item.mask & HDI_TEXT) && item.pszText != nullptr) {
        if constexpr (std::is_same_v<Item, HDITEMA>) {
            column.text = WideOf(item.pszText);
        } else {
            column.text = item.pszText;
        }
    }
    if (item.mask & HDI_WIDTH) column.width = std::max(0, item.cxy);
    if (item.mask & HDI_FORMAT) column.format = item.fmt;
    if (item.mask & HDI_LPARAM) column.param = item.lParam;
}

// Shared body for the ANSI and wide messages: kind is always the wide code, and the type of Item
// tells the text encoding.
template <class Item>
LRESULT ItemMessage(HWND hwnd, HeaderState& s, UINT kind, int index, Item* item)
{
    if (item == nullptr) return kind == HDM_INSERTITEMW ? -1 : FALSE;
    switch (kind) {
    case HDM_INSERTITEMW: {
        if (index < 0) return -1;
        index = std::min(index, Count(s));
        Column column;
        Apply(column, *item);
        s.columns.insert(s.columns.begin() + index, column);
        // Columns at or after the new index have moved up by one, so their entries in order must
        // follow before the new index goes in. Inserting at 1 into order {1, 0} first gives {2,
        // 0}, then {2, 1, 0}.
        for (int& i : s.order) {
            if (i >= index) ++i;
        }
        // The column is already in columns but not yet in order, so Count(s) - 1 equals
        // order.size() and means the end of the row.
        const int position = (item->mask & HDI_ORDER) ? std::clamp(item->iOrder, 0, Count(s) - 1)
                                                      : std::min(index, static_cast<int>(s.order.size()));
        s.order.insert(s.order.begin() + position, index);
        InvalidateRect(hwnd, nullptr, TRUE);
        return index;
    }
    case HDM_SETITEMW: {
        if (index < 0 || index >= Count(s)) return FALSE;
        // A refusal returns before Apply, so text, format and order sent along with the width are
        // dropped too.
        if ((item->mask & HDI_WIDTH) && Notify(hwnd, HDN_ITEMCHANGINGW, index) != 0) return FALSE;
        Apply(s.columns[static_cast<std::size_t>(index)], *item);
        if (item->mask & HDI_ORDER) {
            // The entry is removed before it is inserted again, so iOrder counts positions among
            // the remaining columns and Count(s) - 1 is the end.
            s.order.erase(std::find(s.order.begin(), s.order.end(), index));
            s.order.insert(s.order.begin() + std::clamp(item->iOrder, 0, Count(s) - 1), index);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, HDN_ITEMCHANGEDW, index);
        return TRUE;
    }
    default: {
        if (index < 0 || index >= Count(s)) return FALSE;
        const Column& column = s.columns[static_cast<std::size_t>(index)];
        if (item->mask & HDI_TEXT) CopyText(column.text, item->pszText, item->cchTextMax);
        if (item->mask & HDI_WIDTH) item->cxy = column.width;
        if (item->mask & HDI_FORMAT) item->fmt = column.format;
        if (item->mask & HDI_LPARAM) item->lParam = column.param;
        if (item->mask & HDI_ORDER) {
            item->iOrder = static_cast<int>(std::find(s.order.begin(), s.order.end(), index) - s.order.begin());
        }
        return TRUE;
    }
    }
}

LRESULT HeaderMessage(HWND hwnd, HeaderState& s, UINT message, WPARAM wParam, LPARAM lParam)
{
    const int index = static_cast<int>(wParam);
    switch (message) {
    case HDM_INSERTITEMW: return ItemMessage(hwnd, s, HDM_INSERTITEMW, index, reinterpret_cast<HDITEMW*>(lParam));
    case HDM_INSERTITEMA: return ItemMessage(hwnd, s, HDM_INSERTITEMW, index, reinterpret_cast<HDITEMA*>(lParam));
    case HDM_SETITEMW: return ItemMessage(hwnd, s, HDM_SETITEMW, index, reinterpret_cast<HDITEMW*>(lParam));
    case HDM_SETITEMA: return ItemMessage(hwnd, s, HDM_SETITEMW, index, reinterpret_cast<HDITEMA*>(lParam));
    case HDM_GETITEMW: return ItemMessage(hwnd, s, HDM_GETITEMW, index, reinterpret_cast<HDITEMW*>(lParam));
    case HDM_GETITEMA: return ItemMessage(hwnd, s, HDM_GETITEMW, index, reinterpret_cast<HDITEMA*>(lParam));
    case HDM_DELETEITEM:
        if (index < 0 || index >= Count(s)) return FALSE;
        s.columns.erase(s.columns.begin() + index);
        // The entry is found by its old number, so it must go before the higher ones are shifted
        // down. Deleting column 0 from order {2, 0, 1} leaves {2, 1}, which becomes {1, 0}.
        s.order.erase(std::find(s.order.begin(), s.order.end(), index));
        for (int& i : s.order) {
            if (i > index) --i;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case HDM_GETITEMCOUNT: return Count(s);
    case HDM_LAYOUT: {
        auto* layout = reinterpret_cast<HDLAYOUT*>(lParam);
        if (layout == nullptr || layout->prc == nullptr) return FALSE;
        const int height = FontCell(s.font).cy + 6;
        // The position is filled in before prc->top moves, because the header takes the top strip
        // of the rectangle and the caller keeps what is left. With a font cell 16 high, the header
        // is 22 high and top grows by 22.
        if (layout->pwpos != nullptr) {
            *layout->pwpos = WINDOWPOS{hwnd, nullptr, layout->prc->left, layout->prc->top,
                                       layout->prc->right - layout->prc->left, height, 0};
        }
        layout->prc->top += height;
        return TRUE;
    }
    case HDM_GETITEMRECT:
        if (index < 0 || index >= Count(s) || lParam == 0) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(hwnd, s, index);
        return TRUE;
    case HDM_HITTEST: {
        auto* info = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (info == nullptr) return -1;
        bool divider = false;
        info->iItem = HitTest(hwnd, s, info->pt, &divider);
        info->flags = info->iItem < 0 ? HHT_NOWHERE : (divider ? HHT_ONDIVIDER : HHT_ONHEADER);
        return info->iItem;
    }
    // A position outside the row is handed back unchanged.
    case HDM_ORDERTOINDEX: return index >= 0 && index < Count(s) ? s.order[static_cast<std::size_t>(index)] : index;
    case HDM_GETORDERARRAY: {
        // The caller's count must match exactly, since the copy writes one int per column into its
        // buffer.
        if (index != Count(s) || lParam == 0) return FALSE;
        std::copy(s.order.begin(), s.order.end(), reinterpret_cast<int*>(lParam));
        return TRUE;
    }
    case HDM_SETORDERARRAY: {
        if (index != Count(s) || lParam == 0) return FALSE;
        std::vector<int> order(reinterpret_cast<const int*>(lParam), reinterpret_cast<const int*>(lParam) + index);
        // Sorting a copy and comparing it with 0, 1, 2 and so on rejects duplicates and
        // out-of-range values alike. For three columns {2, 0, 1} passes and {0, 0, 2} is refused,
        // leaving the old order in place.
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(static_cast<std::size_t>(index));
        std::iota(expected.begin(), expected.end(), 0);
        if (sorted != expected) return FALSE;  // not a permutation of the items
        s.order = order;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    default: return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto state = StateOf<HeaderState>(hwnd, &kKey, message == WM_NCCREATE);
    if (!state) {
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    HeaderState& s = *state;
    // Meaningful for mouse messages only. The signed macros matter because captured mouse moves
    // can have negative coordinates.
    const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_SETFONT:
        s.font = reinterpret_cast<HFONT>(wParam);
        if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, s); return 0;
    case WM_LBUTTONDOWN: {
        bool divider = false;
        const int hit = HitTest(hwnd, s, p, &divider);
        if (hit < 0) return 0;
        // Capture keeps moves and the button release coming here when the mouse leaves the header.
        // It also makes WM_CAPTURECHANGED the one place where a press or drag is cleared.
        SetCapture(hwnd);
        if (divider) {
            if (Notify(hwnd, HDN_BEGINTRACKW, hit) == 0) {
                s.tracking = hit;
                // With a width of 100 and the mouse at 203 this stores 103, so moving to 223 gives
                // a width of 120. Grabbing the divider slightly off its edge causes no jump.
                s.trackStart = p.x - s.columns[static_cast<std::size_t>(hit)].width;
            }
        } else {
            s.pressed = hit;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.tracking >= 0) {
            HDITEMW item{};
            item.mask = HDI_WIDTH;
            item.cxy = std::max(0, static_cast<int>(p.x) - s.trackStart);
            Notify(hwnd, HDN_TRACKW, s.tracking, &item);
            // Takes the same path as HDM_SETITEMW, so the parent can refuse each step through
            // HDN_ITEMCHANGING. It uses the item the parent has just seen in HDN_TRACK, including
            // any change made to cxy.
            ItemMessage(hwnd, s, HDM_SETITEMW, s.tracking, &item);
        }
        return 0;
    case WM_LBUTTONUP: {
        // Both are copied first because ReleaseCapture sends WM_CAPTURECHANGED before it returns,
        // and that resets them to -1.
        const int pressed = s.pressed;
        const int tracking = s.tracking;
        ReleaseCapture();
        if (tracking >= 0) {
            Notify(hwnd, HDN_ENDTRACKW, tracking);
        } else if (pressed >= 0) {
            bool divider = false;
            // A click counts only if the button is released over the column where it was pressed.
            if (HitTest(hwnd, s, p, &divider) == pressed) Notify(hwnd, HDN_ITEMCLICKW, pressed);
        }
        return 0;
    }
    // Runs after a normal release and also when another window takes the capture. Widths were
    // applied during the drag, so they stay.
    case WM_CAPTURECHANGED:
        s.tracking = -1;
        if (s.pressed >= 0) {
            s.pressed = -1;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    default: return HeaderMessage(hwnd, s, message, wParam, lParam);
    }
}

// The comma expression registers the window class while static objects are initialised. The
// constant exists just to trigger that call.
[[maybe_unused]] const bool kRegistered = (RegisterControlClass(WC_HEADERW, HeaderProc, CS_DBLCLKS), true);

}  // namespace
}  // namespace wren::controls
