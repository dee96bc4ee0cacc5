#pragma once
// DtmGridCtrl: a report list view that behaves like a small spreadsheet. Besides the selected row
// it keeps a current column (a column index, -1 for none); Left and Right move it along the
// display order (columns may be dragged) and scroll it into view; the current cell of the focused
// row is framed and drawn unselected. With editing on, a double click opens an InHouseEdit over
// the cell; a cell whose text was changed through it is drawn yellow until its text is edited back.
//
// User-interface thread only.

#include "platform/mfc/Afxwin.h"
#include "platform/mfc/Controls.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Wren {

// Sent by the editor when its text changed: WPARAM the new text (valid for the call), LPARAM
// MAKELONG(row, column).
inline constexpr UINT WM_END_CELL_EDIT = WM_USER + 1001;
// The background of a cell changed through the editor.
inline constexpr COLORREF kModifiedCellColour = 0xFFFF;

class DtmGridCtrl : public CListCtrl {
    DECLARE_DYNAMIC(DtmGridCtrl)

public:
    DtmGridCtrl();
    ~DtmGridCtrl() override;

    // Exactly two titles: two centred columns 150 pixels wide. Any other number: false.
    bool InsertColumns(const std::vector<std::wstring>& titles);
    // Inserts a row at row with one text per column; false when the count differs.
    bool AddRow(int row, const std::vector<std::wstring>& texts);

    void PreSubclassWindow() override;

    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnRButtonDown(UINT flags, CPoint point);
    virtual void OnLButtonDblClk(UINT flags, CPoint point);
    virtual void OnCustomDraw(NMHDR* header, LRESULT* result);
    LRESULT OnEndCellEdit(WPARAM text, LPARAM cell);

    bool IsCellModified(unsigned short row, unsigned short column) const;
    int CurrentColumn() const { return m_currentColumn; }
    void SetCurrentColumn(int column);
    bool GetCellRect(int row, int column, RECT& rect);
    // Records an edit of a cell from old to new text.
    void RecordCellEdit(const std::wstring& oldText, const std::wstring& newText, unsigned short row,
                        unsigned short column);

    // In-place editing: off at construction, never changed by the grid.
    int editingEnabled = 0;

protected:
    enum class Direction { Backward, Forward };
    void MoveCurrentColumn(Direction direction);
    bool EnsureColumnVisible(int column);
    void RedrawFocusedRow();
    // The sub-item under point (its item in item).
    int HitSubItem(CPoint point, int& item);

    int m_columnCount = 0;
    int m_currentColumn = -1;
    // Cell key MAKELONG(row, column) -> (unedited text, current text).
    std::map<int, std::pair<std::wstring, std::wstring>> m_modifiedCells;

    DECLARE_MESSAGE_MAP()
};

}  // namespace Wren
