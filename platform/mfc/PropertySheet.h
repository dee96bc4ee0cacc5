#pragma once
// CPropertySheet and CPropertyPage: a dialog window with a row of tabs (or, as a wizard, Back,
// Next and Finish buttons) that shows one page at a time.
//
// The sheet is made modal (DoModal) or modeless (Create; WS_CHILD in the styles makes it a child
// inside another window, placed at the parent's client origin). Its size fits the largest page
// template, each measured with its own font. A modeless sheet that is no wizard has no OK, Cancel
// and Apply buttons (Enter and Escape do not close it). Page windows are made when a page is first shown, as child dialogs
// (DS_CONTROL, WS_EX_CONTROLPARENT) sized to the display area of the tab control, and stay until
// the sheet is destroyed; page objects belong to whoever added them.
//
// The pages hear of changes through PSN_ notifications (WM_NOTIFY from the sheet, which
// CPropertyPage turns into its virtual functions):
//   tab click / arrow keys / Ctrl+Tab: PSN_KILLACTIVE to the page shown (a page that refuses keeps
//     the sheet where it is), then PSN_SETACTIVE to the new page;
//   SetActivePage / PSM_SETCURSEL: the same, also for the page already shown (its OnSetActive runs
//     again);
//   Next / Back (wizard): PSN_WIZNEXT / PSN_WIZBACK (-1 stays, a template id goes to that page),
//     then PSN_KILLACTIVE and PSN_SETACTIVE; a page whose OnSetActive refuses is passed over in the
//     same direction;
//   Finish: PSN_WIZFINISH (non-zero answer keeps the wizard open);
//   OK / Apply: PSN_KILLACTIVE, then PSN_APPLY to every page that has a window;
//   Cancel: PSN_QUERYCANCEL (non-zero answer keeps the sheet), then PSN_RESET to every page.
// PSM_PRESSBUTTON posts the button's command to the sheet (nothing happens for a disabled button);
// PSM_SETWIZBUTTONS enables Back and Next and swaps Next for Finish; PSM_GETTABCONTROL answers the
// tab control (hidden in a wizard); PSM_GETCURRENTPAGEHWND answers null once the sheet was closed.
//
// User-interface thread only.

#include "platform/mfc/Controls.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/PropertySheetRecords.h"

#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    CPropertyPage();
    // nIDCaption: a string resource for the tab text (PSP_USETITLE), 0 for the template's caption.
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGEW));
    explicit CPropertyPage(LPCWSTR lpszTemplateName, UINT nIDCaption = 0, DWORD dwSize = sizeof(PROPSHEETPAGEW));
    void Construct(UINT nIDTemplate, UINT nIDCaption = 0);

    // A template in memory instead of a resource (PSP_DLGINDIRECT); the bytes must outlive the page.
    void SetTemplate(const DLGTEMPLATE* pTemplate, std::size_t size);

    // Tells the sheet that the page has (no) changes to apply: PSM_CHANGED / PSM_UNCHANGED.
    void SetModified(BOOL bChanged = TRUE);
    void CancelToClose();
    LRESULT QuerySiblings(WPARAM wParam, LPARAM lParam);

    // Defaults: OnSetActive exchanges the data into the controls (from the second activation on)
    // and accepts; OnKillActive takes the data from the controls and refuses when that fails;
    // OnApply runs OnOK; OnReset runs OnCancel; OnQueryCancel allows; the wizard steps go on.
    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    void OnOK() override;
    void OnCancel() override;
    virtual BOOL OnQueryCancel();
    // 0: the next (previous) page; -1: stay; another value: the template id of the page to go to.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    // TRUE lets the wizard finish.
    virtual BOOL OnWizardFinish();

    BOOL PreTranslateMessage(MSG* pMsg) override;

    PROPSHEETPAGEW m_psp{};
    CString m_strCaption;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    HINSTANCE TemplateInstance() const override;
    CPropertySheet* GetSheet() const;

    BOOL m_bFirstSetActive = TRUE;

private:
    friend class CPropertySheet;
    // The page's template, made a child dialog (read from the resource or the memory given).
    bool PrepareTemplate(std::wstring* error);
    // The size of the page's template in pixels, with its own font; (0, 0) when it cannot be read.
    SIZE TemplateSize() const;
    CString TabText() const;

    std::size_t m_templateSize = 0;
    std::vector<BYTE> m_childTemplate;
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    void Construct(LPCWSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);

    // dwStyle (DWORD)-1 gives a popup with caption and system menu.
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
    // IDOK, IDCANCEL or ID_WIZFINISH; -1 when the sheet could not be made.
    virtual INT_PTR DoModal();

    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage);
    void SetTitle(LPCWSTR lpszText, UINT nStyle = 0);
    CTabCtrl* GetTabControl() const;
    void SetWizardMode() { m_psh.dwFlags |= PSH_WIZARD; }
    bool IsWizard() const { return (m_psh.dwFlags & PSH_WIZARD) != 0; }
    void SetWizardButtons(DWORD dwFlags) { SendMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(dwFlags)); }
    void SetFinishText(LPCWSTR lpszText) { SendMessage(PSM_SETFINISHTEXTW, 0, reinterpret_cast<LPARAM>(lpszText)); }
    void PressButton(int nButton) { SendMessage(PSM_PRESSBUTTON, static_cast<WPARAM>(nButton)); }
    void EndDialog(int nEndID);

    // Builds the sheet (tabs, buttons, first page); a derived OnInitDialog calls it first.
    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* pMsg) override;

    PROPSHEETHEADERW m_psh{};
    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    afx_msg void OnNcDestroy();

    DECLARE_MESSAGE_MAP()

private:
    std::vector<BYTE> SheetTemplate(DWORD style, DWORD exStyle) const;
    void Layout();
    void AddTab(int index);
    CRect PageRect() const;
    LRESULT NotifyPage(CPropertyPage* page, UINT code, LPARAM lParam = 0);
    // PSN_KILLACTIVE to the page shown; false when it refuses.
    bool LeaveCurrentPage();
    // Shows page `index` (made on first use) and sends it PSN_SETACTIVE; false when it refuses.
    bool EnterPage(int index);
    bool ChangePage(int index);
    void WizardStep(int direction);
    void Finish();
    bool Apply(bool closing);
    void Cancel();
    void Close(int result);
    // Enables and shows the wizard's buttons and makes the one that leads on the default button.
    void SetWizardButtonState(DWORD flags);
    // The focus to the shown wizard page's first tab stop, else to the default button.
    void FocusWizardPage();
    int ButtonOf(int pressButton) const;

    std::vector<CPropertyPage*> m_pages;
    int m_current = -1;
    bool m_modal = false;
    bool m_closed = false;
    bool m_changing = false;
    int m_result = 0;
    bool m_destroying = false;
    HWND m_tab = nullptr;
};
