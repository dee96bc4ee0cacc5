#pragma once
// DtmPropertySheet: the runtime container of a device screen. A modeless property sheet, created
// as a child of the screen GUI object's window, with one page per "screenInfo" of the use case
// (in document order; a screen whose "includeIf" feature answers 0 is left out), a coloured tab
// row (CColorTabCtrl) and a row of buttons under the pages: Apply All (10000, unless the use case
// says applyAll="false"), Apply (11000) and Cancel (12000) for a "Tab" use case; a single Close
// (12000) for any other use case. The apply buttons stay disabled unless apply="true", and then
// until a page holds an edit that was not written.
//
// Pages are made from the run-time class that the configured provider ("classProviderMethod")
// names for the screen's type; the sheet owns them from AddPage until its window is destroyed.
//
// The GUI object drives it through CDtmWindow. Apply, Apply All and the redraw (notification 222)
// do nothing while the GUI object's operationInProgress is set; otherwise they run under
// BeginOperation/EndOperation with updateInProgress set (the navigation container's wait cursor).
// Notifications: 0 refreshes every page with a window, 111 applies all, 222 redraws every page,
// 333 publishes IsDirty under the application data "SET_CHECK_IS_DIRTY" and, when dirty, where
// Apply puts the edits under "SET_DIRTY_EDITS_TARGET"; 444 reads again the pages that show the
// offline data set.
//
// The wheel scrolls the GUI object's window: WM_VSCROLL line steps are posted to the parent.
//
// User-interface thread only.

#include "DtmLib/gui/DtmWindow.h"
#include "DtmLib/page/PageOwner.h"
#include "DtmLib/sheet/ColorTabCtrl.h"
#include "DtmLib/sheet/NotifyCodes.h"

#include "platform/mfc/Afxwin.h"

namespace DtmLib {

class DtmPropertyPage;
class ScreenInfo;

// Command ids of the sheet's buttons.
inline constexpr UINT kApplyAllButtonId = 10000;
inline constexpr UINT kApplyButtonId = 11000;
inline constexpr UINT kCloseButtonId = 12000;
// The application-data key notification 333 publishes the unsaved-edits state under.
inline constexpr wchar_t kCheckIsDirtyKey[] = L"SET_CHECK_IS_DIRTY";

class DtmPropertySheet : public CPropertySheet, public CDtmWindow, public IPageWindow {
    DECLARE_DYNCREATE(DtmPropertySheet)

public:
    DtmPropertySheet();
    ~DtmPropertySheet() override;

    // ---- CDtmWindow
    void Initialize() override;
    BOOL Create(CWnd* parent) override;
    void Destroy() override;
    void OnButtonApplyAll() override;
    long Notify(int code) override;
    long NotifyPage(int unused, wchar_t* pageName, int mode) override;
    void StopSubscription() override;
    bool PrepareToRelease() override;
    int IsParameterChanged() override;
    bool IsDirty() override;
    bool DirtyEditsGoToDevice() override;
    long UserValueChanged(IDtmControl* control) override;
    void RefreshItems(ItemCollection& items) override;
    bool HasPage(const std::wstring& screenName) override;
    void ActivatePageByName(const std::wstring& screenName) override;
    int SetBusy(int value) override;

    // ---- IPageWindow (what the pages ask of their owner)
    void SetInitializing(bool initializing) override { SetBusy(initializing ? 1 : 0); }
    UseCaseDefinition* GetUseCase() override { return useCase; }
    void EditStateChanged() override { UpdateApplyButtons(); }

    BOOL OnInitDialog() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    void OnButtonApply();
    void OnButtonClose();
    // The redraw of notification 222.
    void ReDrawUI();

    // The screen pages, in page order (null for a page that is no DtmPropertyPage).
    DtmPropertyPage* ScreenPage(int index) const;
    CColorTabCtrl& TabControl() { return tabControl; }

    CButton applyAllButton;
    CButton applyButton;
    CButton closeButton;
    int applyEnabled = 0;
    int applyAllEnabled = 0;
    CColorTabCtrl tabControl;
    HBRUSH backgroundBrush = nullptr;

protected:
    afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT controlType);
    afx_msg void OnDestroy();
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    DECLARE_MESSAGE_MAP()

private:
    // Adds the page of one "screenInfo"; false when the remaining screens are not to be added.
    bool AddScreen(ScreenInfo* info);
    // Whether the screen of a "screenInfo" with includeIf = feature is shown.
    bool IncludeScreen(const std::wstring& feature);
    // Runs work under the GUI object's operation flags; nothing while an operation is under way.
    template <class Work>
    void RunOperation(Work work);
    // Apply is enabled while the active page holds unwritten edits, Apply All while any page does
    // (both only for a use case with apply="true").
    void UpdateApplyButtons();
    // Cleans up, removes and deletes every page, the active page last.
    void ReleasePages();
    void CreateButton(CButton& button, const wchar_t* text, UINT id, int right, int bottom, CFont* font);
};

}  // namespace DtmLib
