/*
 * Runs the button flow of a wizard page and ties its requests and timers to the time the page is
 * active. OnSetActive sets the buttons and starts the timer; OnKillActive cancels the recorded
 * requests and kills the timers. An OK click, or the timer posting the same command, goes through
 * OnBtnOk to HandleOKBtnClick, whose result decides whether the page stays. Moving on tries
 * waiting abort methods first, then _NextPage, then the wizard's choice. OnBtnCancel also carries
 * out Finish on a final page. _OKInProgress and _CancelInProgress keep the two handlers from
 * running inside each other.
 */
#include "DtmLib/method/DtmMethodPage.h"

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"
#include "DtmLib/page/PageOwner.h"
#include "DtmLib/util/util.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"

namespace DtmLib {

IMPLEMENT_DYNCREATE(DtmMethodPage, DtmPropertyPage)

BEGIN_MESSAGE_MAP(DtmMethodPage, DtmPropertyPage)
    ON_BN_CLICKED(kMethodOkButton, &DtmMethodPage::OnOkClicked)
    ON_BN_CLICKED(kMethodCancelButton, &DtmMethodPage::OnCancelClicked)
    ON_BN_CLICKED(kMethodBackButton, &DtmMethodPage::OnBackClicked)
    ON_MESSAGE(WM_DTM_ABORT_WAIT, &DtmMethodPage::OnAbortWait)
END_MESSAGE_MAP()

DtmMethodPage::DtmMethodPage() { _PageId = -1; }

DtmMethodPage::DtmMethodPage(UINT dialogTemplateId) : DtmPropertyPage(dialogTemplateId) { _PageId = -1; }

DtmMethodPage::~DtmMethodPage() = default;

// Null when the page has no sheet or the sheet is not a method wizard, so callers test the result.
DtmMethodWizard* DtmMethodPage::GetWizard() const { return dynamic_cast<DtmMethodWizard*>(GetSheet()); }

void DtmMethodPage::SetPageTimer(UINT intervalMs, UINT commandId)
{
    // Only stores the values; a timer starts at the next StartPageTimer, normally when the page
    // becomes active. An interval of 0 means no timer.
    _PageTimerInterval = intervalMs;
    _PageTimerCommand = commandId;
}

void DtmMethodPage::EnableButton(int id, bool enable)
{
    // Noted even without a window or button. OnBtnOk disables Cancel before it sets _OKInProgress,
    // so its own change does not count as one made by the step.
    if (id == kMethodCancelButton && _OKInProgress != 0) _CancelSetByStep = true;
    if (m_hWnd == nullptr) return;
    if (const HWND button = ::GetDlgItem(m_hWnd, id)) ::EnableWindow(button, enable ? TRUE : FALSE);
}

bool DtmMethodPage::ButtonEnabled(int id) const
{
    const HWND button = m_hWnd != nullptr ? ::GetDlgItem(m_hWnd, id) : nullptr;
    return button != nullptr && ::IsWindowEnabled(button) != FALSE;
}

void DtmMethodPage::CloseMethod()
{
    if (DtmMethodWizard* wizard = GetWizard()) wizard->Close();
}

BOOL DtmMethodPage::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    return DtmPropertyPage::OnSetActive();
}

bool DtmMethodPage::AbortMethodsPending() const
{
    const DtmMethodWizard* wizard = GetWizard();
    return wizard != nullptr && wizard->AbortMethodCount() != 0;
}

int DtmMethodPage::ShownPageKind() const
{
    // A final page with abort methods still to run offers Next (they run) and Cancel; it stays a
    // final page and offers Finish again once they have run.
    return _PageKind == kFinalPage && !AbortMethodsPending() ? kFinalPage : kIntermediatePage;
}

void DtmMethodPage::UpdateButtons()
{
    const int shown = ShownPageKind();
    EnableButton(kMethodOkButton, _EnableOK != 0);
    EnableButton(kMethodCancelButton, _EnableCancel != 0);
    if (m_hWnd == nullptr) return;
    if (const HWND ok = ::GetDlgItem(m_hWnd, kMethodOkButton)) {
        ::SetWindowTextW(ok, shown == kIntermediatePage ? L"Next" : L"Finish");
        EnableButton(kMethodCancelButton, shown == kIntermediatePage);
    }
}

void DtmMethodPage::StartPageTimer()
{
    if (_PageTimerInterval == 0 || m_hWnd == nullptr) return;
    // Ids from the window's counter: distinct for every timer of the window, however many start.
    _PageTimerId = NextWindowTimerId(m_hWnd);
    ::SetTimer(m_hWnd, _PageTimerId, _PageTimerInterval, nullptr);
    // The page may start a timer more than once while _PageTimerId holds only the newest id; the
    // list lets OnKillActive stop the earlier ones too.
    _PageTimerIds.push_back(_PageTimerId);
}

void DtmMethodPage::OnTimer(UINT_PTR timerId)
{
    // Only the newest timer presses the button, and it is killed first, so it fires once.
    if (timerId == _PageTimerId && _PageTimerId != 0) {
        ::KillTimer(m_hWnd, _PageTimerId);
        // With only the low word set, the notification code is 0, which is BN_CLICKED. A command
        // of 1 therefore arrives as a click on OK and takes the same path through the message map.
        if (_PageTimerCommand != 0) ::PostMessageW(m_hWnd, WM_COMMAND, LOWORD(_PageTimerCommand), 0);
    }
    DtmPropertyPage::OnTimer(timerId);
}

BOOL DtmMethodPage::OnKillActive()
{
    // Loops over a copy, so a change to _PendingRequests while CancelRequest runs cannot
    // invalidate the iteration.
    const std::vector<std::wstring> pending = _PendingRequests;
    for (const std::wstring& requestId : pending) {
        if (_DtmGui != nullptr) _DtmGui->CancelRequest(requestId);
    }
    _PendingRequests.clear();
    for (const UINT_PTR id : _PageTimerIds) ::KillTimer(m_hWnd, id);
    _PageTimerIds.clear();
    return DtmPropertyPage::OnKillActive();
}

BOOL DtmMethodPage::PreTranslateMessage(MSG* msg)
{
    if (_OKInProgress != 0 || _CancelInProgress != 0) return FALSE;
    return DtmPropertyPage::PreTranslateMessage(msg);
}

LRESULT DtmMethodPage::OnAbortWait(WPARAM, LPARAM)
{
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return 0;
}

bool DtmMethodPage::HostEnded()
{
    // The method host ends on its own thread's loop; the button must not act meanwhile.
    return _DtmGui != nullptr && _DtmGui->CheckMethodHostConnection() == kMethodHostEnded;
}

void DtmMethodPage::OnBtnOk()
{
    DTM_SCOPE_TRACE("DtmMethodPage::OnBtnOk");
    if (HostEnded() || WaitsForDevice()) return;
    DtmMethodWizard* wizard = GetWizard();
    // A final page skips this check, so it can still be finished when the wizard would refuse
    // further execution.
    if (wizard != nullptr && _PageKind != kFinalPage && !wizard->AllowOrTerminateMethodExecution()) return;
    if (wizard != nullptr && wizard->m_hWnd != nullptr) {
        if (const HMENU menu = ::GetSystemMenu(wizard->m_hWnd, FALSE)) ::EnableMenuItem(menu, SC_CLOSE, MF_GRAYED);
    }
    // Returns before the buttons are disabled, so the user can fill in the values and press Next
    // again.
    if (ValidateAllEmptyData() == 0) return;
    if (_OKInProgress != 0 || _CancelInProgress != 0) return;
    // Must be read before both buttons are disabled below, since it is what a page that stays
    // gives back to Cancel.
    const bool cancelWasEnabled = ButtonEnabled(kMethodCancelButton);
    EnableButton(kMethodOkButton, false);
    EnableButton(kMethodCancelButton, false);
    _OKInProgress = 1;
    _CancelSetByStep = false;
    // A final page with abort methods waiting goes on as a Next page (HandleOKBtnClick runs them).
    if (ShownPageKind() == kFinalPage) {
        // OnBtnCancel returns at once while _OKInProgress is set, so the flag has to be cleared
        // first. On a final page that call skips the cancel page and lets ProcessAbort decide
        // whether the method closes.
        _OKInProgress = 0;
        OnBtnCancel();
        EnableButton(kMethodOkButton, true);
        return;
    }
    WriteHotItemsAndProcessResult();
    if (HandleOKBtnClick() == 0) {
        // After a busy answer from the device, Next stays disabled until the wait is over;
        // otherwise the user can try again at once.
        EnableButton(kMethodOkButton, !WaitsForDevice());
        // A page that stays (a refused entry, a step that goes on later) offers Cancel as it did
        // before Next, unless the step set Cancel itself or left the page.
        const bool stillShown = wizard == nullptr || wizard->GetActivePage() == this;
        if (!_CancelSetByStep && _IsPageCancelCalled == 0 && stillShown)
            EnableButton(kMethodCancelButton, cancelWasEnabled);
        // Cleared after Cancel is restored, so that restoring also sets _CancelSetByStep. This has
        // no effect, because the next OK resets it before its step.
        _OKInProgress = 0;
        return;
    }
    // A final page never leads on to another page of the method while abort methods wait.
    if (_PageKind == kFinalPage && AbortMethodsPending()) {
        (void)ExecuteAbortMethods();
        _OKInProgress = 0;
        return;
    }
    // A page name set on this page takes precedence over the wizard's choice by page id and step
    // value.
    if (!_NextPage.empty()) {
        ActivatePage(_NextPage);
        _OKInProgress = 0;
        return;
    }
    if (wizard != nullptr) {
        // The action 1 goes to the following page, 2 to a page id, 3 to a page name, and other
        // values close the method. Only 3 passes through ActivatePage and is therefore refused
        // once this page has been cancelled.
        switch (wizard->GetNextPageAction(_PageId, _StepValue)) {
        case 1: wizard->PressNext(); break;
        case 2: wizard->SetActivePageById(wizard->GetTargetPageId()); break;
        case 3: ActivatePage(wizard->GetTargetPageName()); break;
        default: CloseMethod(); break;
        }
    }
    // The buttons stay disabled on this path; UpdateButtons sets them again when the page is next
    // activated.
    _OKInProgress = 0;
}

int DtmMethodPage::HandleOKBtnClick()
{
    // The undo steps still to run come first; the last of them leads to the end page. A final page
    // reached with undo steps pending ends a method that did not finish: it ends as cancelled.
    if (_PageKind == kFinalPage && AbortMethodsPending()) {
        // The wizard is not null here, because AbortMethodsPending is true only with a wizard.
        GetWizard()->SetCancelled(1);
        return ExecuteAbortMethods();
    }
    if (_PageKind == kFinalPage) {
        // As in OnBtnOk, the flag would make OnBtnCancel return without doing anything.
        _OKInProgress = 0;
        OnBtnCancel();
        return 0;
    }
    if (_IsAbortPage != 0) {
        // Reset before the run, so the abort methods are started from here once; a later OK on the
        // same page continues as an ordinary step.
        _IsAbortPage = 0;
        return ExecuteAbortMethods();
    }
    return 1;
}

void DtmMethodPage::OnBtnCancel()
{
    DTM_SCOPE_TRACE("DtmMethodPage::OnBtnCancel");
    if (HostEnded()) return;
    DtmMethodWizard* wizard = GetWizard();
    if (wizard != nullptr && _PageKind != kFinalPage && !wizard->AllowOrTerminateMethodExecution()) return;
    if (_OKInProgress != 0 || _CancelInProgress != 0) return;
    EnableButton(kMethodCancelButton, false);
    EnableButton(kMethodOkButton, false);
    // A first Cancel asks for confirmation on the cancel page, unless abort methods are waiting.
    const bool abortsWaiting = wizard != nullptr && wizard->AbortMethodCount() != 0;
    if (!abortsWaiting && _PageKind != kFinalPage) {
        // The page's own cancel page replaces the common one when it is set. The method is not
        // marked as cancelled yet, because the user can still change their mind there.
        ActivatePage(_CancelPage.empty() ? std::wstring(kMethodCancelPage) : _CancelPage);
        return;
    }
    // From here on ActivatePage refuses to leave this page by name, and an OK step still on the
    // stack does not give Cancel back.
    _IsPageCancelCalled = 1;
    // Otherwise the timer could press a button while the abort is being processed.
    if (_PageTimerInterval > 0) ::KillTimer(m_hWnd, _PageTimerId);
    _CancelInProgress = 1;
    if (wizard != nullptr) {
        wizard->SetCancelled(1);
        // A result of 0 leaves the method open, for instance while there is still something to
        // run.
        if (wizard->ProcessAbort() != 0) CloseMethod();
    } else {
        Default();
    }
    _CancelInProgress = 0;
}

void DtmMethodPage::OnBtnBack()
{
    DTM_SCOPE_TRACE("DtmMethodPage::OnBtnBack");
    if (HostEnded()) return;
    DtmMethodWizard* wizard = GetWizard();
    if (wizard != nullptr && !wizard->AllowOrTerminateMethodExecution()) return;
    ActivatePage(_PreviousPage);
}

void DtmMethodPage::ActivatePage(const std::wstring& name)
{
    if (_IsPageCancelCalled != 0) {
        DTM_LOG_ERROR(L"DtmMethodPage::ActivatePage<=========> _IsPageCancelCalled is TRUE for the page " + name);
        return;
    }
    if (DtmMethodWizard* wizard = GetWizard()) wizard->SetActivePageByName(name);
}

DtmMethodPage* DtmMethodPage::GetPageByName(const std::wstring& name)
{
    DtmMethodWizard* wizard = GetWizard();
    return wizard != nullptr ? wizard->GetPageByName(name) : nullptr;
}

void DtmMethodPage::AddAbortMethod(const std::wstring& name, const bool& isPage)
{
    if (DtmMethodWizard* wizard = GetWizard()) wizard->AddAbortMethod(name, isPage);
}

bool DtmMethodPage::IsAbortMethodAdded(const std::wstring& name)
{
    DtmMethodWizard* wizard = GetWizard();
    return wizard != nullptr && wizard->IsAbortMethodAdded(name);
}

void DtmMethodPage::RemoveAbortMethod(const std::wstring& name)
{
    if (DtmMethodWizard* wizard = GetWizard()) wizard->RemoveAbortMethod(name);
}

void DtmMethodPage::ClearAbortMethods()
{
    if (DtmMethodWizard* wizard = GetWizard()) wizard->ClearAbortMethods();
}

int DtmMethodPage::ExecuteAbortMethods()
{
    DtmMethodWizard* wizard = GetWizard();
    // Without a wizard there is nothing to undo; 1 makes HandleOKBtnClick report that the page may
    // move on.
    return wizard != nullptr ? wizard->ExecuteAbortMethods() : 1;
}

void DtmMethodPage::SetMethodValue(const ItemValue& value)
{
    if (DtmMethodWizard* wizard = GetWizard()) wizard->SetMethodValue(value);
}

ItemValue DtmMethodPage::GetMethodValue(const std::wstring& name)
{
    DtmMethodWizard* wizard = GetWizard();
    return wizard != nullptr ? wizard->GetMethodValue(name) : ItemValue();
}

StatusCode DtmMethodPage::CancellableReadItems(ItemCollection& items, ItemValueResultCollection& results)
{
    const std::wstring requestId = CreateGuidString();
    // Recorded before the read starts, because messages are handled while it runs: if the page is
    // left meanwhile, OnKillActive finds the id and cancels the read.
    _PendingRequests.push_back(requestId);
    if (_DtmGui == nullptr) return kStatusFailure;
    const HRESULT hr = _DtmGui->ReadItems(requestId, items, results);
    // Negative results are merged into kStatusFailure, while others keep their value: 0x80004005
    // becomes kStatusFailure, and 1 stays 1.
    return hr < 0 ? kStatusFailure : StatusCode(static_cast<std::uint32_t>(hr));
}

StatusCode DtmMethodPage::CancellableReadItem(const std::wstring& name, ItemValueResult& result)
{
    DTM_SCOPE_TRACE("DtmUIBase::CancellableReadItem");
    ItemCollection items;
    items.Add(Item(name));
    ItemValueResultCollection results;
    const StatusCode status = CancellableReadItems(items, results);
    // The item's own status goes into result, while the return value tells how the whole call
    // went, so callers may need both. With no results only the status is set, and the name and
    // value the caller passed in stay as they were.
    if (!results.empty()) {
        const ItemValueResult& first = results.GetList().front();
        result.SetName(first.GetName());
        result.SetValue(first.GetValueRef());
        result.SetStatus(first.GetStatus());
        result.deviceStatus = first.deviceStatus;
    } else {
        result.SetStatus(kStatusFailure);
    }
    return status;
}

StatusCode DtmMethodPage::CancellableWriteItems(ItemValueCollection& values, ItemResultCollection& results)
{
    _PendingRequests.push_back(CreateGuidString());
    if (_DtmGui == nullptr) return kStatusFailure;
    const long written = _DtmGui->WriteItems(values, results);
    const StatusCode status = written < 0 ? kStatusFailure : StatusCode(static_cast<std::uint32_t>(written));
    ItemCollection items;
    for (const ItemValue& value : values) items.Add(Item(value.GetName()));
    // Runs for the names that were passed in even when the write failed.
    RefreshRelationItems(items);
    return status;
}

StatusCode DtmMethodPage::CancellableWriteItem(const std::wstring& name, const VARIANT& value)
{
    ItemValueCollection values;
    values.Add(ItemValue(name, value));
    ItemResultCollection results;
    const StatusCode status = CancellableWriteItems(values, results);
    // A call that succeeds can still have refused the item, so the item's own status is returned.
    // If the call failed or holds no result for the name, the caller gets the general
    // kStatusFailure and not the call's code.
    if ((status.GetCode() & StatusCode::kFailureBit) == 0 && results.Contains(name)) return results[name].GetStatus();
    return kStatusFailure;
}

void DtmMethodPage::SetLocalizedMessage(std::wstring key) { _Message = GetLocalizedString(key).GetString(); }

void DtmMethodPage::SetMessage(std::wstring text) { _Message = std::move(text); }

std::wstring DtmMethodPage::GetStatusDescription(StatusCode status)
{
    CComBSTR text;
    // Only S_OK with a string counts; S_FALSE gives empty text as well.
    if (!_GenericDtmPtr ||
        _GenericDtmPtr->GetProtocolErrorDescription(static_cast<LONG>(status.GetCode()), &text) != S_OK || !text) {
        return {};
    }
    return wren::BstrToWString(text);
}

std::wstring DtmMethodPage::GetEnumLabel(const std::wstring& enumeration, const std::wstring& value)
{
    EnumerationDefinition* definition =
        _ConfigurationHelper != nullptr ? _ConfigurationHelper->GetEnumerationDefinition(enumeration) : nullptr;
    if (definition == nullptr) return {};
    // The label from the definition is itself a text key, so it is looked up again in the user's
    // language.
    return GetLocalizedString(definition->GetEnumLabel(value)).GetString();
}

}  // namespace DtmLib
