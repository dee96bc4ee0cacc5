#pragma once
// DtmMethodPage: base of every page of a method wizard (DtmMethodWizard). On top of the screen
// page it adds the page kind (an intermediate page whose OK button reads "Next", or a final page
// whose OK button reads "Finish" and whose Cancel button is disabled), the handling of the page's
// own buttons OK (1), Cancel (2) and Back (4) with the wizard's page flow, the cancel page and the
// abort methods, a page timer that presses a button by itself, reads and writes whose pending
// requests are cancelled when the page is left, and forwarders to the wizard's shared services.
// A final page stays final: while abort methods wait it shows Next, which runs them, and Finish
// again once they have run.
//
// A page reaches its wizard as its property sheet; every wizard operation is skipped when the page
// has none. Timer ids come from the page window's counter (NextWindowTimerId).
//
// While OK or Cancel is handled (nested message loops of reads, writes and message boxes run
// meanwhile) a second click does nothing and keyboard messages are not translated. OK disables
// both buttons while its step runs; a page that stays (HandleOKBtnClick 0) gets Next back, and
// Cancel as it was before the click unless the step set Cancel itself or left the page.
//
// User-interface thread only (the wizard's window thread).

#include "DtmLib/page/DtmPropertyPage.h"
#include "DtmLib/worker/callback.h"

#include "platform/automation/ComVariant.h"

#include <string>
#include <vector>

namespace DtmLib {

class DtmMethodWizard;

// Button ids of a method page's dialog.
inline constexpr int kMethodOkButton = 1;
inline constexpr int kMethodCancelButton = 2;
inline constexpr int kMethodBackButton = 4;
// Page kinds.
inline constexpr int kIntermediatePage = 1;
inline constexpr int kFinalPage = 2;
// The end pages of a method.
inline constexpr wchar_t kMethodCancelPage[] = L"MethodCancelPage";
inline constexpr wchar_t kMethodCompletePage[] = L"MethodCompletePage";

class DtmMethodPage : public DtmPropertyPage {
    DECLARE_DYNCREATE(DtmMethodPage)

public:
    DtmMethodPage();
    explicit DtmMethodPage(UINT dialogTemplateId);
    ~DtmMethodPage() override;

    // ---- Virtual operations of the method pages
    virtual void SetPageTimer(UINT intervalMs, UINT commandId);
    virtual void OnBtnOk();
    virtual void OnBtnCancel();
    virtual void OnBtnBack();
    // 0 keeps the page (derived pages check and write their values here).
    virtual int HandleOKBtnClick();
    // True while the page waits to repeat a request the device answered busy: Next is not taken
    // and stays disabled after the step that started the wait.
    virtual bool WaitsForDevice() const { return false; }
    virtual void StartPageTimer();
    virtual StatusCode CancellableWriteItems(ItemValueCollection& values, ItemResultCollection& results);

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnTimer(UINT_PTR timerId) override;
    BOOL PreTranslateMessage(MSG* msg) override;

    // ---- Services for derived pages and the wizard
    void ActivatePage(const std::wstring& name);
    DtmMethodPage* GetPageByName(const std::wstring& name);
    void UpdateButtons();
    void AddAbortMethod(const std::wstring& name, const bool& isPage);
    bool IsAbortMethodAdded(const std::wstring& name);
    void RemoveAbortMethod(const std::wstring& name);
    void ClearAbortMethods();
    int ExecuteAbortMethods();
    void SetMethodValue(const ItemValue& value);
    ItemValue GetMethodValue(const std::wstring& name);
    StatusCode CancellableReadItems(ItemCollection& items, ItemValueResultCollection& results);
    StatusCode CancellableReadItem(const std::wstring& name, ItemValueResult& result);
    StatusCode CancellableWriteItem(const std::wstring& name, const VARIANT& value);
    void SetLocalizedMessage(std::wstring key);
    void SetMessage(std::wstring text);
    virtual std::wstring GetStatusDescription(StatusCode status);
    std::wstring GetEnumLabel(const std::wstring& enumeration, const std::wstring& value);

    // The wizard that holds the page; null without one.
    DtmMethodWizard* GetWizard() const;
    const std::wstring& GetPageText() const { return _PageText; }
    int GetPageId() const { return _PageId; }
    int GetPageKind() const { return _PageKind; }
    // The kind the buttons show: a final page with abort methods still to run shows Next.
    int ShownPageKind() const;
    const std::wstring& GetMessage() const { return _Message; }
    // What the page tells stays in the device (translated text); empty when it tells nothing.
    virtual std::wstring WhatStays() const { return {}; }
    void SetNextPage(const std::wstring& name) { _NextPage = name; }

    // ---- Test access
    const std::vector<UINT_PTR>& PageTimerIdsForTesting() const { return _PageTimerIds; }
    const std::vector<std::wstring>& PendingRequestsForTesting() const { return _PendingRequests; }

protected:
    friend class DtmMethodWizard;

    LRESULT OnAbortWait(WPARAM wParam, LPARAM lParam);
    void OnOkClicked() { OnBtnOk(); }
    void OnCancelClicked() { OnBtnCancel(); }
    void OnBackClicked() { OnBtnBack(); }
    // Enables (or disables) a button of the page's dialog; a missing button is skipped.
    void EnableButton(int id, bool enable);
    // Whether the button of the page's dialog is there and enabled.
    bool ButtonEnabled(int id) const;
    // The wizard's close of the method (through the GUI object).
    void CloseMethod();
    // Checks the method host's link to the business object; true when the check ended the host.
    bool HostEnded();
    // Whether the wizard holds abort methods still to run.
    bool AbortMethodsPending() const;

    int _PageKind = kIntermediatePage;
    int _EnableOK = 1;
    int _EnableCancel = 1;
    int _OKInProgress = 0;
    int _CancelInProgress = 0;
    // Set when the page's OK step enables or disables Cancel itself.
    bool _CancelSetByStep = false;
    int _IsPageCancelCalled = 0;
    int _IsAbortPage = 0;
    std::wstring _PreviousPage;
    std::wstring _NextPage;
    std::wstring _CancelPage;
    std::wstring _Message;
    std::wstring _UnitItem;
    std::wstring _ProcessItem;
    CComVariant _ProcessValue;
    UINT _PageTimerInterval = 0;
    UINT_PTR _PageTimerId = 0;
    UINT _PageTimerCommand = 0;
    int _StepValue = 0;
    std::vector<UINT_PTR> _PageTimerIds;
    std::vector<std::wstring> _PendingRequests;

    DECLARE_MESSAGE_MAP()
};

}  // namespace DtmLib
