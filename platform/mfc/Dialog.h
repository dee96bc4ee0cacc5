#pragma once
// CDialog with dialog data exchange (CDataExchange and the DDX_ functions).
//
// A dialog comes from a template: a resource of the resource module (AfxGetResourceHandle) named by
// id or name, or a template in memory (CreateIndirect, InitModalIndirect). Create makes it modeless,
// DoModal runs it in the dialog manager's modal loop until EndDialog. The dialog's object gets its
// messages from WM_NCCREATE on; WM_INITDIALOG applies the template's list and combo strings
// (RT_DLGINIT) and calls OnInitDialog, whose default exchanges the data into the controls
// (UpdateData(FALSE)) and ends the dialog with -1 when that fails.
//
// UpdateData runs DoDataExchange. A DDX_ function that finds no control with its id (PrepareCtrl)
// throws CNotSupportedException; one whose text does not convert tells the user and throws
// CUserException. UpdateData catches both: it reports other failures than the user's in a message
// box and answers FALSE.
//
// User-interface thread only.

#include "platform/dialogs/Dialogs.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/Wnd.h"

class CDataExchange;

// The dialog procedure of the layer's dialogs: the object's message map does the work, so the
// procedure only asks for the default focus.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);

    // Modeless from the template given here or at construction.
    virtual BOOL Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // DoModal then uses this template in memory.
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd = nullptr);
    // IDOK, IDCANCEL or what EndDialog gave; -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }
    DWORD GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }
    void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }

    virtual BOOL OnInitDialog();
    // IDOK: UpdateData(TRUE), then EndDialog(IDOK) when it succeeded. IDCANCEL: EndDialog(IDCANCEL).
    virtual void OnOK();
    virtual void OnCancel();
    // Modeless dialogs run the dialog manager's keyboard (IsDialogMessage) here.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // The template: a resource name (or MAKEINTRESOURCE id) of m_hTemplateInstance, or a template in
    // memory.
    LPCWSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
    CWnd* m_pParentWnd = nullptr;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // The module the template comes from: the resource module when the dialog is made.
    virtual HINSTANCE TemplateInstance() const;
    // Makes the modeless dialog window from the template. A template in memory that also has a
    // resource name takes the initialisation data (RT_DLGINIT) of that resource.
    HWND CreateFromTemplate(HWND parent);
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    bool m_modal = false;

    DECLARE_MESSAGE_MAP()
};

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate);

    // The control nIDC of the dialog; throws CNotSupportedException when there is none.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Puts the focus on the control last prepared (selecting an edit's text) and throws
    // CUserException: the user was told what is wrong.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_idLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// Subclasses control nIDC with rControl (once: nothing happens when rControl has a window).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// The control's text as text or as a number; a text that is no number of the type fails.
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// The check state (BST_UNCHECKED, BST_CHECKED, BST_INDETERMINATE) of a check box.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked radio button of the group that starts with nIDC (WS_GROUP); -1: none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// The selected index of a list or combo box.
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
