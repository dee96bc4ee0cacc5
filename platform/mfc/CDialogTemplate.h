#pragma once
// CDialogTemplate: a copy of a dialog template (either layout) that can tell its size and font.
// SetTemplate copies and reads the template; a template that does not read (cut short, corrupt)
// is refused with FALSE and leaves the object empty. The copy is a GlobalAlloc block in
// m_hTemplate, as code that hands the template on expects.
//
// Any thread, one thread at a time per object.

#include "platform/dialogs/DialogTemplate.h"
#include "platform/mfc/CString.h"

class CDialogTemplate {
public:
    // Empty; SetTemplate or Load fill it (a template is taken only with its size).
    CDialogTemplate() = default;
    ~CDialogTemplate();
    CDialogTemplate(const CDialogTemplate&) = delete;
    CDialogTemplate& operator=(const CDialogTemplate&) = delete;

    BOOL SetTemplate(const DLGTEMPLATE* pTemplate, UINT cb);
    // Template `lpDialogTemplateID` of the resource module (AfxGetResourceHandle).
    BOOL Load(LPCWSTR lpDialogTemplateID);
    BOOL Load(HINSTANCE instance, LPCWSTR lpDialogTemplateID);
    // (0, 0) for an empty object.
    void GetSizeInDialogUnits(SIZE* pSize) const;
    void GetSizeInPixels(SIZE* pSize) const;
    // The face and point size the template names; FALSE when it names none.
    BOOL GetFont(CString& strFaceName, WORD& nFontSize) const;
    BOOL IsEmpty() const { return m_hTemplate == nullptr; }
    // Hands the block over to the caller (GlobalFree is then the caller's).
    HGLOBAL Detach();

    HGLOBAL m_hTemplate = nullptr;
    DWORD m_dwTemplateSize = 0;
    BOOL m_bSystemFont = TRUE;

private:
    void Clear();

    wren::DialogTemplateInfo m_info;
};
