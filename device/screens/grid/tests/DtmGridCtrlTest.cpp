// The editable grid on a headless list view: the current column under keys (also with the columns
// dragged into another order) and clicks, Ctrl+A, the modified-cell map and the in-place editor.

#include "device/screens/grid/DtmGridCtrl.h"
#include "device/screens/grid/InHouseEdit.h"

#include "platform/windows/MessageWait.h"
#include "platform/windows/UserInput.h"
#include "testsupport/MainApartment.h"

#include <gtest/gtest.h>

WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace {

using Wren::DtmGridCtrl;

// Subclasses a real list view in a plain popup parent. Tests that loop over cases destroy both
// windows and call Make again on the same grid object.
class Grid : public ::testing::Test {
protected:
    void Make(DWORD style = LVS_REPORT | LVS_ALIGNLEFT | LVS_NOSCROLL | WS_BORDER, int rows = 3)
    {
        wren::ResetUserInputForTesting();
        parent = ::CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                   nullptr);
        HWND list = ::CreateWindowExW(0, L"SysListView32", L"", WS_CHILD | WS_VISIBLE | style, 10, 10, 360, 250, parent,
                                      reinterpret_cast<HMENU>(1083), nullptr, nullptr);
        // The columns and rows go in through the grid's own methods, so the window must be
        // attached first.
        ASSERT_TRUE(grid.SubclassWindow(list));
        ASSERT_TRUE(grid.InsertColumns({L"Status", L"Value"}));
        for (int i = 0; i < rows; ++i) {
            ASSERT_TRUE(grid.AddRow(i, {L"Good", L" " + std::to_wstring(i) + L".500000"}));
        }
        ::SetFocus(list);
    }
    // The list goes before its parent, while the grid object is still alive; both checks allow for
    // tests that have already destroyed the windows.
    ~Grid() override
    {
        if (grid.GetSafeHwnd() != nullptr) grid.DestroyWindow();
        if (parent != nullptr) ::DestroyWindow(parent);
        wren::PumpPendingMessages();
    }
    void Key(UINT key) { grid.SendMessage(WM_KEYDOWN, key, 0); }
    // The point is in the list's client coordinates, as GetCellRect gives them; a cell without a
    // rectangle fails the test.
    POINT CellCentre(int row, int column)
    {
        RECT cell{};
        EXPECT_TRUE(grid.GetCellRect(row, column, cell));
        return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }

    HWND parent = nullptr;
    DtmGridCtrl grid;
};

TEST_F(Grid, ColumnsAndRowsTakeExactlyTheColumnCount)
{
    Make();
    // Make has already inserted the two columns; this refused call must leave them usable, as the
    // row text read below shows.
    EXPECT_FALSE(grid.InsertColumns({L"One"}));
    EXPECT_FALSE(grid.AddRow(3, {L"only one"}));
    EXPECT_EQ(grid.GetItemCount(), 3);
    EXPECT_EQ(grid.GetItemText(2, 1), CString(L" 2.500000"));
    const DWORD extended = grid.GetExtendedStyle();
    for (DWORD style : {LVS_EX_DOUBLEBUFFER, LVS_EX_FULLROWSELECT, LVS_EX_HEADERDRAGDROP, LVS_EX_GRIDLINES}) {
        EXPECT_NE(extended & style, 0u) << style;
    }
}

TEST_F(Grid, LeftAndRightFollowTheDisplayOrder)
{
    struct Case {
        const char* what;
        bool dragged;
        std::vector<UINT> keys;
        std::vector<int> columns;  // the current column after each key
    };
    // Starting from -1, Right enters the first displayed column and stops at the last, and Left
    // steps out to -1 again. With the columns dragged to the order 1, 0 the first Right gives
    // column 1 and the second column 0.
    const Case cases[] = {
        {"in order", false, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT, VK_LEFT, VK_LEFT}, {0, 1, 1, 0, -1, -1}},
        {"dragged", true, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT, VK_LEFT}, {1, 0, 0, 1, -1}},
        {"left first", false, {VK_LEFT, VK_RIGHT}, {-1, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        Make();
        if (row.dragged) {
            // The index is the display position, the value the column shown there.
            int order[] = {1, 0};
            grid.SendMessage(LVM_SETCOLUMNORDERARRAY, 2, reinterpret_cast<LPARAM>(order));
        }
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            Key(row.keys[i]);
            EXPECT_EQ(grid.CurrentColumn(), row.columns[i]) << "after key " << i;
        }
        grid.DestroyWindow();
        ::DestroyWindow(parent);
        // Keeps the fixture's destructor from destroying the same window again after the last
        // case.
        parent = nullptr;
    }
}

TEST_F(Grid, EmptyListHasNoCurrentColumn)
{
    Make(LVS_REPORT, 0);
    // Sets a column first, so that the -1 expected below cannot simply be the initial value left
    // unchanged.
    grid.SetCurrentColumn(1);
    Key(VK_RIGHT);
    EXPECT_EQ(grid.CurrentColumn(), -1);
}

TEST_F(Grid, ControlASelectsEveryRowOfAMultiSelectionGridOnly)
{
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single ? "single selection" : "multi selection");
        Make(LVS_REPORT | (single ? LVS_SINGLESEL : 0));
        // Ctrl must be down while the 'A' message is handled; it is released before the next grid
        // is made.
        wren::UserInput::KeyDown(VK_CONTROL);
        Key('A');
        wren::UserInput::KeyUp(VK_CONTROL);
        // No row is selected beforehand, so a single-selection grid that ignores the key stays at
        // 0 while the other one reaches all 3 rows.
        EXPECT_EQ(grid.SendMessage(LVM_GETSELECTEDCOUNT), single ? 0 : 3);
        grid.DestroyWindow();
        ::DestroyWindow(parent);
        parent = nullptr;
    }
}

TEST_F(Grid, ClicksSetTheCurrentColumnRightClickBelowTheRowsDoesNot)
{
    Make();
    wren::UserInput::Click(grid.GetSafeHwnd(), CellCentre(1, 1));
    EXPECT_EQ(grid.CurrentColumn(), 1);
    wren::UserInput::Click(grid.GetSafeHwnd(), CellCentre(1, 0), VK_RBUTTON);
    EXPECT_EQ(grid.CurrentColumn(), 0);
    // x = 200 lies within the second column (150 to 300), so a grid that looked at x alone would
    // move the current column to 1.
    wren::UserInput::Click(grid.GetSafeHwnd(), POINT{200, 230}, VK_RBUTTON);
    EXPECT_EQ(grid.CurrentColumn(), 0) << "no row hit";
}

TEST_F(Grid, ModifiedCellsFollowTheirUneditedText)
{
    Make();
    struct Step {
        const wchar_t* text;
        bool modified;
    };
    // Each text is compared with the first unedited one, "Good", not with the previous step: "Bad"
    // to "Manual" stays modified, and only the return to "Good" clears the mark.
    const Step steps[] = {{L"Poor", true}, {L"Good", false}, {L"Bad", true}, {L"Manual", true}, {L"Good", false}};
    for (const Step& step : steps) {
        // Sent straight to the grid in the editor's message form, so the map is tested without a
        // window for the editor.
        grid.SendMessage(Wren::WM_END_CELL_EDIT, reinterpret_cast<WPARAM>(step.text), MAKELONG(1, 0));
        EXPECT_EQ(grid.GetItemText(1, 0), CString(step.text));
        EXPECT_EQ(grid.IsCellModified(1, 0), step.modified) << std::wstring(step.text).size();
    }
    EXPECT_FALSE(grid.IsCellModified(0, 1));
}

TEST_F(Grid, DoubleClickOpensNoEditorWhileEditingIsOff)
{
    Make();
    wren::UserInput::DoubleClick(grid.GetSafeHwnd(), CellCentre(0, 1));
    // The editor is a child of the grid with a fixed id, so a null result means that none was
    // opened.
    EXPECT_EQ(::GetDlgItem(grid.GetSafeHwnd(), Wren::kInHouseEditId), nullptr);
}

TEST_F(Grid, EditorReportsAChangedTextEscapeReportsNothing)
{
    Make();
    grid.editingEnabled = 1;
    wren::UserInput::DoubleClick(grid.GetSafeHwnd(), CellCentre(2, 1));
    HWND editor = ::GetDlgItem(grid.GetSafeHwnd(), Wren::kInHouseEditId);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(::SendMessageW(editor, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);
    // The double click leaves the caret behind the text, so the editor holds " 2.50000077" until
    // Escape puts " 2.500000" back.
    wren::UserInput::Type(L"77");
    wren::UserInput::Key(VK_ESCAPE);
    wren::PumpPendingMessages();
    EXPECT_EQ(::GetDlgItem(grid.GetSafeHwnd(), Wren::kInHouseEditId), nullptr);
    EXPECT_FALSE(grid.IsCellModified(2, 1));
    EXPECT_EQ(grid.GetItemText(2, 1), CString(L" 2.500000"));

    wren::UserInput::DoubleClick(grid.GetSafeHwnd(), CellCentre(2, 1));
    editor = ::GetDlgItem(grid.GetSafeHwnd(), Wren::kInHouseEditId);
    ASSERT_NE(editor, nullptr);
    RECT before{};
    ::GetWindowRect(editor, &before);
    // Thirty digits make the text wider than the 150 pixel column, which forces the editor to
    // grow.
    wren::UserInput::Type(L"123456789012345678901234567890");
    RECT after{};
    ::GetWindowRect(editor, &after);
    EXPECT_GT(after.right - after.left, before.right - before.left) << "grows while typing";
    RECT client{};
    grid.GetClientRect(&client);
    EXPECT_LE(after.right - after.left, client.right - client.left) << "never beyond the grid";
    wren::UserInput::Key(VK_RETURN);
    wren::PumpPendingMessages();
    EXPECT_TRUE(grid.IsCellModified(2, 1));
    // The old text is still in front of the digits, which shows that a double click selects
    // nothing that typing would replace.
    EXPECT_EQ(grid.GetItemText(2, 1), CString(L" 2.500000123456789012345678901234567890"));
}

}  // namespace
