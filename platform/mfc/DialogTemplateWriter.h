#pragma once
// Writes dialog templates in memory (the classic DLGTEMPLATE layout): what the property sheet
// makes its own window from, and what code that builds a dialog at run time hands to
// CDialog::CreateIndirect or CPropertyPage::SetTemplate.
//
//   wren::mfc::DialogTemplateWriter t(WS_CHILD | DS_SETFONT, {0, 0, 200, 120}, L"", L"MS Shell Dlg", 8);
//   t.AddControl(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, {140, 100, 50, 14});
//   CDialog dialog;
//   dialog.CreateIndirect(t.Template(), parent);
//
// Sizes are in dialog units. Any thread (a value).

#include "platform/dialogs/Dialogs.h"

#include <string>
#include <vector>

namespace wren::mfc {

struct DialogUnitsRect {
    short x, y, cx, cy;
};

class DialogTemplateWriter {
public:
    // A face (with DS_SETFONT added to the style) when `face` is not empty.
    DialogTemplateWriter(DWORD style, DialogUnitsRect rect, const std::wstring& caption = L"",
                         const std::wstring& face = L"", WORD pointSize = 8, DWORD exStyle = 0);

    // The class is a name ("Button", "SysTabControl32", a ProgID...); WS_CHILD | WS_VISIBLE are added.
    void AddControl(const std::wstring& className, const std::wstring& text, WORD id, DWORD style, DialogUnitsRect rect,
                    DWORD exStyle = 0);

    const DLGTEMPLATE* Template() const { return reinterpret_cast<const DLGTEMPLATE*>(m_bytes.data()); }
    std::size_t Size() const { return m_bytes.size(); }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

private:
    void Word(WORD value);
    void Dword(DWORD value);
    void Text(const std::wstring& text);
    void Align(std::size_t boundary);

    std::vector<BYTE> m_bytes;
};

}  // namespace wren::mfc
