/*
 * Runs a two-column list with a current cell and editing in place. Keys and clicks choose the
 * current column, the list's own focus gives the row, and custom drawing frames the cell where the
 * two meet. A double click opens an editor whose text comes back as a message; it is written to
 * the cell and recorded beside the old text, and the drawing code colours the cells that have such
 * a record. Columns must be inserted before rows, because a row is checked against the column
 * count.
 */
#include "device/screens/grid/DtmGridCtrl.h"

#include "device/screens/grid/InHouseEdit.h"

namespace Wren {

namespace {

constexpr int kGridColumnWidth = 150;
// The background colour the list draws unmodified cells with; taken from the first notification
// that carries another colour. Shared by all grids, which all draw on the one user-interface thread.
COLORREF g_defaultBackground = 0;

// Row in the low word, column in the high word, as in the message that ends an edit: row 2, column
// 1 gives 0x00010002. Both must fit in 16 bits.
int GridCellKey(unsigned short row, unsigned short column) { return static_cast<int>(MAKELONG(row, column)); }

}  // namespace

IMPLEMENT_DYNAMIC(DtmGridCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(DtmGridCtrl, CListCtrl)
    ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &DtmGridCtrl::OnCustomDraw)
    ON_WM_KEYDOWN()
    ON_WM_LBUTTONDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_MESSAGE(WM_END_CELL_EDIT, &DtmGridCtrl::OnEndCellEdit)
END_MESSAGE_MAP()

DtmGridCtrl::DtmGridCtrl() = default;

DtmGridCtrl::~DtmGridCtrl() = default;

// Called for a control created in code as well as for one attached to a dialog item, so both get
// the styles.
void DtmGridCtrl::PreSubclassWindow()
{
    CListCtrl::PreSubclassWindow();
    for (DWORD style : {LVS_EX_DOUBLEBUFFER, LVS_EX_FULLROWSELECT, LVS_EX_HEADERDRAGDROP, LVS_EX_GRIDLINES}) {
        const DWORD current = static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE));
        // A mask of 0 replaces the whole set of extended styles, so the current ones are read and
        // merged in each time.
        SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, static_cast<LPARAM>(current | style));
    }
}

bool DtmGridCtrl::InsertColumns(const std::vector<std::wstring>& titles)
{
    if (titles.size() != 2) return false;
    m_columnCount = 2;
    for (int i = 0; i < 2; ++i)
        InsertColumn(i, titles[static_cast<std::size_t>(i)].c_str(), LVCFMT_CENTER, kGridColumnWidth, i);
    return true;
}

bool DtmGridCtrl::AddRow(int row, const std::vector<std::wstring>& texts)
{
    // The number of texts must match the columns; otherwise nothing is inserted.
    if (static_cast<int>(texts.size()) != m_columnCount) return false;
    if (texts.empty()) return true;
    // The list decides the final index, for example the end when row is past it, so the texts are
    // set by the returned index.
    const int item = InsertItem(row, texts[0].c_str());
    for (int i = 0; i < m_columnCount; ++i) SetItemText(item, i, texts[static_cast<std::size_t>(i)].c_str());
    return true;
}

void DtmGridCtrl::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Left and right are not passed on, so the list does not scroll sideways by itself.
    if (key == VK_LEFT) return MoveCurrentColumn(Direction::Backward);
    if (key == VK_RIGHT) return MoveCurrentColumn(Direction::Forward);
    if (key == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000) != 0 && (GetStyle() & LVS_SINGLESEL) == 0) {
        // Index -1 applies the state to every row; single-selection lists are left out by the test
        // above.
        SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    }
    CListCtrl::OnKeyDown(key, repeat, flags);
}

// Moves by the order on screen, not by column index, since the user can drag the headers. A
// current column of -1 means that no single cell is current.
void DtmGridCtrl::MoveCurrentColumn(Direction direction)
{
    if (GetItemCount() <= 0) {
        m_currentColumn = -1;
        return;
    }
    CHeaderCtrl* header = GetHeaderCtrl();
    const int columns = header != nullptr ? header->GetItemCount() : 0;
    if (m_currentColumn < 0) {
        if (direction == Direction::Forward && columns > 0) m_currentColumn = header->OrderToIndex(0);
    } else {
        int position = -1;
        for (int order = 0; order < columns; ++order) {
            if (header->OrderToIndex(order) == m_currentColumn) {
                position = order;
                break;
            }
        }
        // With column 1 dragged in front of column 0 and column 1 current, forward goes from
        // position 0 to 1 and so to column 0. Backward from the first position gives up the cell
        // (-1); forward from the last stays put.
        position += direction == Direction::Forward ? 1 : -1;
        if (position >= 0 && position < columns) {
            m_currentColumn = header->OrderToIndex(position);
        } else if (direction == Direction::Backward) {
            m_currentColumn = -1;
        }
    }
    if (m_currentColumn >= 0) static_cast<void>(EnsureColumnVisible(m_currentColumn));
    RedrawFocusedRow();
}

bool DtmGridCtrl::EnsureColumnVisible(int column)
{
    CHeaderCtrl* header = GetHeaderCtrl();
    if (header == nullptr || column < 0 || column >= header->GetItemCount()) return false;
    RECT place{};
    if (!header->GetItemRect(column, &place)) return false;
    const int scroll = GetScrollPos(SB_HORZ);
    RECT client{};
    GetClientRect(&client);
    int amount = 0;
    // A column that is cut off on the left or wider than the view is aligned to the left edge;
    // otherwise its right edge is brought in. A column from 150 to 300 in a view 200 wide, not
    // scrolled, needs 300 - 200 - 0 = 100.
    if (place.right - place.left > client.right - client.left || place.left - scroll < 0) {
        amount = place.left - scroll;
    } else if (place.right - scroll <= client.right) {
        return true;
    } else {
        amount = place.right - client.right - scroll;
    }
    if (amount == 0) return true;
    return Scroll(CSize(amount, 0)) != FALSE;
}

void DtmGridCtrl::SetCurrentColumn(int column)
{
    m_currentColumn = column;
    RedrawFocusedRow();
}

// Repaints at once. Needed after each change of the current column, as the list itself does not
// know of it and would leave the old frame standing.
void DtmGridCtrl::RedrawFocusedRow()
{
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    if (focused < 0) return;
    RECT bounds{};
    if (GetItemRect(focused, &bounds, LVIR_BOUNDS)) InvalidateRect(&bounds, TRUE);
    UpdateWindow();
}

int DtmGridCtrl::HitSubItem(CPoint point, int& item)
{
    LVHITTESTINFO hit{};
    hit.pt = point;
    SubItemHitTest(&hit);
    item = hit.iItem;
    return hit.iSubItem;
}

void DtmGridCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    int item = -1;
    m_currentColumn = HitSubItem(point, item);
    // The list moves its focus here, so the redraw has to follow to reach the newly focused row.
    CListCtrl::OnLButtonDown(flags, point);
    RedrawFocusedRow();
}

void DtmGridCtrl::OnRButtonDown(UINT flags, CPoint point)
{
    int item = -1;
    const int column = HitSubItem(point, item);
    // A right click beside the rows keeps the current column.
    if (item < 0) return CListCtrl::OnRButtonDown(flags, point);
    m_currentColumn = column;
    CListCtrl::OnRButtonDown(flags, point);
    RedrawFocusedRow();
}

void DtmGridCtrl::OnLButtonDblClk(UINT flags, CPoint point)
{
    int item = -1;
    const int column = HitSubItem(point, item);
    // The list's own double-click handling takes the focus; it runs first so that the editor
    // keeps the focus it takes (it ends itself when it loses it).
    CListCtrl::OnLButtonDblClk(flags, point);
    if (editingEnabled == 0) return;
    m_currentColumn = column;
    RECT cell{};
    if (item >= 0 && GetCellRect(item, m_currentColumn, cell)) {
        const CString text = GetItemText(item, m_currentColumn);
        // The grid keeps no pointer to the editor; the new text arrives in OnEndCellEdit.
        new InHouseEdit(cell, this, static_cast<unsigned short>(item), static_cast<unsigned short>(m_currentColumn),
                        text.GetString(), kEditByDoubleClick);
    }
}

// Takes left and right from the header and top and bottom from the row, which gives column 0 its
// own cell instead of the whole row. Header positions ignore scrolling: 150 to 300 with a scroll
// of 40 becomes 110 to 260.
bool DtmGridCtrl::GetCellRect(int row, int column, RECT& rect)
{
    RECT bounds{};
    RECT place{};
    CHeaderCtrl* header = GetHeaderCtrl();
    if (!GetItemRect(row, &bounds, LVIR_BOUNDS) || header == nullptr || !header->GetItemRect(column, &place))
        return false;
    const int scroll = GetScrollPos(SB_HORZ);
    rect = RECT{place.left - scroll, bounds.top, place.right - scroll, bounds.bottom};
    return true;
}

void DtmGridCtrl::OnCustomDraw(NMHDR* header, LRESULT* result)
{
    auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
    const int row = static_cast<int>(draw->nmcd.dwItemSpec);
    const bool gridLines = (GetExtendedStyle() & LVS_EX_GRIDLINES) != 0;
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    switch (draw->nmcd.dwDrawStage) {
    // Each stage has to ask for the next: without this answer no row stage comes, and without the
    // row's answer no cell stage.
    case CDDS_PREPAINT: *result = CDRF_NOTIFYITEMDRAW; return;
    case CDDS_ITEMPREPAINT:
        *result = CDRF_NOTIFYSUBITEMDRAW;
        // Takes the focus flag away so that the list draws no frame of its own, and asks for the
        // stage after painting, where the frame is drawn instead.
        if ((draw->nmcd.uItemState & CDIS_FOCUS) != 0 && row == focused && (m_currentColumn >= 0 || gridLines)) {
            draw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_FOCUS);
            *result |= CDRF_NOTIFYPOSTPAINT;
        }
        return;
    case CDDS_ITEMPOSTPAINT: {
        if (row != focused) return;
        const int border = ::GetSystemMetrics(SM_CXBORDER);
        RECT frame{};
        if (m_currentColumn >= 0) {
            if (!GetCellRect(row, m_currentColumn, frame)) return;
            if (gridLines) {
                CHeaderCtrl* columns = GetHeaderCtrl();
                if (columns == nullptr || columns->OrderToIndex(m_currentColumn) != 0) frame.left += border;
                frame.bottom -= border;
            }
        } else if (gridLines) {
            if (!GetItemRect(row, &frame, LVIR_BOUNDS)) return;
            frame.bottom -= border;
        } else {
            return;
        }
        ::DrawFocusRect(draw->nmcd.hdc, &frame);
        return;
    }
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
        // The current cell is drawn as not selected, so it stands out from the rest of the
        // selected row.
        if ((draw->nmcd.uItemState & CDIS_SELECTED) != 0 && draw->iSubItem == m_currentColumn && row == focused) {
            draw->nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
        }
        if (g_defaultBackground == 0 && draw->clrTextBk != kModifiedCellColour) g_defaultBackground = draw->clrTextBk;
        // Set for unmodified cells as well, since a colour given to one cell can carry over to the
        // next cells of the row.
        draw->clrTextBk = IsCellModified(static_cast<unsigned short>(row), static_cast<unsigned short>(draw->iSubItem))
                              ? kModifiedCellColour
                              : g_defaultBackground;
        *result = CDRF_DODEFAULT;
        return;
    }
    default: return;
    }
}

LRESULT DtmGridCtrl::OnEndCellEdit(WPARAM text, LPARAM cell)
{
    const auto row = static_cast<unsigned short>(LOWORD(cell));
    const auto column = static_cast<unsigned short>(HIWORD(cell));
    const std::wstring newText = reinterpret_cast<const wchar_t*>(text);
    // The old text must be fetched before the cell is overwritten, or the record would lose it.
    const CString current = GetItemText(row, column);
    RecordCellEdit(current.GetString(), newText, row, column);
    SetItemText(row, column, newText.c_str());
    return 0;
}

void DtmGridCtrl::RecordCellEdit(const std::wstring& oldText, const std::wstring& newText, unsigned short row,
                                 unsigned short column)
{
    const int key = GridCellKey(row, column);
    const auto entry = m_modifiedCells.find(key);
    if (entry == m_modifiedCells.end()) {
        m_modifiedCells.emplace(key, std::make_pair(oldText, newText));
        return;
    }
    // The first old text is kept through later edits: "a" to "b" to "c" leaves the pair ("a",
    // "c"). Going back to "a" removes the entry, and the cell loses its colour.
    entry->second.second = newText;
    if (entry->second.first == newText) m_modifiedCells.erase(entry);
}

bool DtmGridCtrl::IsCellModified(unsigned short row, unsigned short column) const
{
    return m_modifiedCells.contains(GridCellKey(row, column));
}

}  // namespace Wren
