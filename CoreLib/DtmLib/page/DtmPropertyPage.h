#pragma once
// DtmPropertyPage: base of every screen page: a property page joined to the control binding
// (DtmUIBase), with the page title, the periodic refresh of the subscription items, first and
// later activation, the apply (write) step with its online/offline guard, the reaction to a
// user's edit, a vertical scroll bar for pages taller than the sheet and the page background.
//
// Refresh cycle: each timer tick stops the timer and reads the subscription items; the read
// completion shows the response and starts the timer again (DtmUIBase::ReadCallbackFunc), so
// one read is under way at a time and ticks follow one interval after the last response.
//
// Timer ids come from a counter of the page window (NextWindowTimerId), so that every timer of
// one window has its own id.
//
// Scrolling: a page whose content (_PageHeight) is taller than what the sheet shows
// (_VisibleHeight), both in dialog units of the page's template, scrolls in units of 5 pixels over
// (content - visible) / 5 units, rounded up, once both are mapped to pixels with the page's
// dialog base units. A page made taller than its template and than its content (a frame's image of
// the whole page) shows it all: the bar goes, the content back at the top; made shorter again, the
// range comes back.
//
// The owner (property sheet or method wizard) sets the page title and fills the binding base
// before it creates the page window (DtmUIBase.h).
//
// User-interface thread only.

#include "DtmLib/page/DtmUIBase.h"

#include "platform/mfc/Afxwin.h"

namespace DtmLib {

// The first id NextWindowTimerId gives a window.
inline constexpr UINT_PTR kFirstPageTimerId = 0xC000;
// Pixels per scroll unit.
inline constexpr int kScrollUnitPixels = 5;
// The visible and default content height of a page, in dialog units.
inline constexpr unsigned short kDefaultPageHeight = 361;

// A timer id that no earlier call gave for the same window; 0 for no window.
UINT_PTR NextWindowTimerId(HWND window);

class DtmPropertyPage : public CPropertyPage, public DtmUIBase {
    DECLARE_DYNCREATE(DtmPropertyPage)

public:
    DtmPropertyPage();
    explicit DtmPropertyPage(UINT templateId);
    ~DtmPropertyPage() override;

    BOOL Create(UINT templateId, CWnd* parent) override
    {
        return CDialog::Create(MAKEINTRESOURCEW(templateId), parent);
    }
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override;
    BOOL OnApply() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    LRESULT OnWizardBack() override { return CPropertyPage::OnWizardBack(); }
    LRESULT OnWizardNext() override { return CPropertyPage::OnWizardNext(); }
    BOOL OnWizardFinish() override { return CPropertyPage::OnWizardFinish(); }

    virtual BOOL ReDrawPage();
    virtual void UserValueChanged(IDtmControl* control);
    virtual void OnTimer(UINT_PTR timerId);
    virtual void OnDestroy();

    // DtmUIBase
    void StartSubscription() override;
    void StopSubscription() override;
    BOOL RefreshPage() override;

    void SetPageTitle(CString title);
    // From now on neither the refresh timer nor an activation starts a read.
    void MarkStopped() { _ReadsStopped = true; }
    // From now on read and write results are logged and ignored (the owner releases the page).
    void MarkReleased() { SetClosingWindow(); }
    // Re-reads, under "REFRESHRELATION", those of items that a control of the page shows.
    void RefreshBoundItems(ItemCollection& items);
    static void SetClosingWindow(DtmPropertyPage* page);
    using DtmUIBase::SetClosingWindow;

    HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT controlType);
    void OnVScroll(UINT code, UINT position, CScrollBar* scrollBar);
    void OnSize(UINT type, int width, int height);
    // Scrolls the content back to the top (for pages that rebuild their content).
    void ScrollToTop();

    // ---- Test access
    UINT_PTR SubscriptionTimerIdForTesting() const { return _SubscriptionTimerId; }
    BOOL SubscriptionStoppedForTesting() const { return _SubscriptionStopped; }
    int ScrollMaxForTesting() const { return _ScrollMax; }
    int ScrollPosForTesting() const { return _ScrollPos; }
    void SetPageHeightForTesting(unsigned short height) { _PageHeight = height; }

protected:
    // Invalidates the sheet's tab row and the page with its children.
    void RedrawWithTabs();
    // Adds the inputs of the enumeration entries' conditions ("refreshRelation" of their
    // features) to the subscription.
    void SubscribeConditionInputs();
    void SetUpScrollBar();
    // The scroll range for the page's size now (after WM_SIZE, once the page is initialised).
    virtual void FitScrollToContent();

    int _FirstActivationDone = 0;
    bool _ReadsStopped = false;
    std::wstring _DataItemName;
    HBRUSH _BackgroundBrush = nullptr;
    int _Activating = 0;
    int _ScrollPage = 0;
    int _ScrollMax = 0;
    int _ScrollPos = 0;
    RECT _ClientRect{};
    unsigned short _PageHeight = kDefaultPageHeight;
    unsigned short _VisibleHeight = kDefaultPageHeight;
    // The client height the template gave the page, in pixels.
    int _TemplateClientHeight = 0;

    DECLARE_MESSAGE_MAP()
};

}  // namespace DtmLib
