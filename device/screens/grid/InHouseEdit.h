#pragma once
// InHouseEdit: the grid's in-place editor. Made with new over a cell, it takes the keyboard,
// grows to the right while the user types (never beyond the grid's client area, never narrower),
// and when it loses the focus sends the changed text to the grid (WM_END_CELL_EDIT) and destroys
// itself. Escape restores the text first, so nothing is reported.
//
// User-interface thread only.

#include "platform/mfc/Afxwin.h"
#include "platform/mfc/Controls.h"

#include <string>

namespace Wren {

inline constexpr UINT kInHouseEditId = 122;
// The first key of an editor opened by a double click.
inline constexpr UINT kEditByDoubleClick = 1;

class InHouseEdit : public CEdit {
public:
    // Creates the window at once; the object deletes itself with its window.
    InHouseEdit(const RECT& cell, CWnd* grid, unsigned short row, unsigned short column, const std::wstring& text,
                UINT firstKey);
    ~InHouseEdit() override;

    BOOL PreTranslateMessage(MSG* message) override;
    void PostNcDestroy() override;

    void OnKillFocus(CWnd* newFocus);
    void OnChar(UINT key, UINT repeat, UINT flags);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    UINT OnGetDlgCode();
    int OnCreate(LPCREATESTRUCT create);

    const RECT& CellRectForTesting() const { return m_cell; }

private:
    void EndEdit();
    void Grow();

    unsigned short m_row;
    unsigned short m_column;
    std::wstring m_restoreText;
    std::wstring m_initialText;
    int m_startedByKey;
    RECT m_cell;

    DECLARE_MESSAGE_MAP()
};

}  // namespace Wren
