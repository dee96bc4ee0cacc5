/*
 * Runs the editing of one grid cell from the opening key to the report back. The constructor
 * creates and fills the window and places the caret by that key; OnChar and OnKeyDown then either
 * feed the base edit or give the focus to the grid. Tab, Return, Escape and the leaving arrow keys
 * all finish through that focus change: OnKillFocus calls EndEdit, which sends a changed text and
 * closes the window, and PostNcDestroy deletes the object.
 */
#include "device/screens/grid/InHouseEdit.h"

#include "device/screens/grid/DtmGridCtrl.h"

#include <algorithm>

namespace Wren {

namespace {

constexpr DWORD kInHouseEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_RIGHT;

// VK_LEFT to VK_DOWN are consecutive codes for Left, Up, Right and Down; Home and End are not
// included and stay with the edit.
bool IsEditorNavigationKey(UINT key) { return key == VK_PRIOR || key == VK_NEXT || (key >= VK_LEFT && key <= VK_DOWN); }

}  // namespace

BEGIN_MESSAGE_MAP(InHouseEdit, CEdit)
    ON_WM_KILLFOCUS()
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_CREATE()
END_MESSAGE_MAP()

InHouseEdit::InHouseEdit(const RECT& cell, CWnd* grid, unsigned short row, unsigned short column,
                         const std::wstring& text, UINT firstKey)
    : m_row(row),
      m_column(column),
      m_restoreText(text),
      m_initialText(text),
      m_startedByKey(firstKey != kEditByDoubleClick ? 1 : 0),
      m_cell(cell)
{
    if (!Create(kInHouseEditStyle, cell, grid, kInHouseEditId)) return;
    if (CFont* font = grid->GetFont()) SetFont(font, TRUE);
    SetWindowText(text.c_str());
    SetFocus();
    const int length = static_cast<int>(text.size());
    // Caret behind the text, nothing selected, so typing appends; other keys select everything, so
    // the first character replaces the text.
    if (firstKey == kEditByDoubleClick || firstKey == VK_RETURN || firstKey == VK_BACK) {
        SetSel(length, -1);
    } else {
        SetSel(0, -1);
    }
    SendMessage(EM_SCROLLCARET);
    const bool selectOnly = firstKey == kEditByDoubleClick || firstKey == VK_RETURN || firstKey == VK_TAB ||
                            (firstKey >= VK_SPACE && firstKey <= VK_DOWN);
    // Posted, so the character passes through OnChar once construction is over; Backspace thus
    // erases the last character.
    if (!selectOnly) PostMessage(firstKey < 0x80 ? WM_CHAR : WM_IME_CHAR, firstKey, 0);
}

InHouseEdit::~InHouseEdit() = default;

BOOL InHouseEdit::PreTranslateMessage(MSG* message)
{
    if (message->message == WM_SYSCHAR) return TRUE;
    return CEdit::PreTranslateMessage(message);
}

void InHouseEdit::PostNcDestroy()
{
    CEdit::PostNcDestroy();
    delete this;
}

int InHouseEdit::OnCreate(LPCREATESTRUCT create) { return CEdit::OnCreate(create); }

// Without this a dialog would take Tab, Return and Escape before OnChar sees them.
UINT InHouseEdit::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void InHouseEdit::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (IsEditorNavigationKey(key) && (m_startedByKey != 0 || (::GetKeyState(VK_CONTROL) & 0x8000) != 0)) {
        // SetFocus runs OnKillFocus before it returns and that deletes this object, so return
        // without touching a member.
        GetParent()->SetFocus();
        return;
    }
    CEdit::OnKeyDown(key, repeat, flags);
}

void InHouseEdit::OnChar(UINT key, UINT repeat, UINT flags)
{
    if (key == VK_TAB || key == VK_RETURN) {
        GetParent()->SetFocus();
        return;
    }
    if (key == VK_ESCAPE) {
        // Must precede the focus change, because EndEdit compares the window text with
        // m_initialText.
        SetWindowText(m_restoreText.c_str());
        GetParent()->SetFocus();
        return;
    }
    CEdit::OnChar(key, repeat, flags);
    Grow();
}

void InHouseEdit::Grow()
{
    CString text;
    GetWindowText(text);
    const std::wstring measured = std::wstring(text.GetString()) + L"  ";
    CClientDC dc(this);
    CFont* font = GetFont();
    CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
    SIZE size{};
    ::GetTextExtentPoint32W(dc.GetSafeHdc(), measured.c_str(), static_cast<int>(measured.size()), &size);
    if (old != nullptr) dc.SelectObject(old);
    RECT client{};
    GetParent()->GetClientRect(&client);
    if (size.cx <= m_cell.right - m_cell.left) return;
    // With a cell from 150 to 300 and a client right of 350, a 180 wide text moves the right edge
    // to 330, a 260 wide one to 350.
    m_cell.right = std::min<LONG>(m_cell.left + size.cx, client.right);
    MoveWindow(&m_cell, TRUE);
}

void InHouseEdit::OnKillFocus(CWnd* newFocus)
{
    CEdit::OnKillFocus(newFocus);
    EndEdit();
}

void InHouseEdit::EndEdit()
{
    CString text;
    GetWindowText(text);
    const std::wstring finalText = text.GetString();
    if (finalText != m_initialText) {
        HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
        // A child window has no owner, so the parent grid receives the message.
        if (owner == nullptr) owner = ::GetParent(m_hWnd);
        ::SendMessageW(owner, WM_END_CELL_EDIT, reinterpret_cast<WPARAM>(finalText.c_str()),
                       static_cast<LPARAM>(MAKELONG(m_row, m_column)));
    }
    if (::IsWindow(m_hWnd)) SendMessage(WM_CLOSE);
}

}  // namespace Wren
