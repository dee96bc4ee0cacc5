#include "device/methods/join/Show771Status.h"

#include "device/methods/join/JoinModeBranch.h"
#include "device/methods/join/RadioPoll.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

using namespace Wren::Join;

IMPLEMENT_DYNCREATE(Show771Status, CWrenRev1DtmMethodPage)

Show771Status::Show771Status() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL Show771Status::OnSetActive()
{
    DTM_SCOPE_TRACE("Show771Status::OnSetActive");
    // Without a configured delay the page would wait with both buttons disabled for ever.
    if (_PageTimerInterval == 0) _PageTimerInterval = kJoinWaitMs;
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    (void)SetDtmDataControlName(kMessageLabel, GetMessage());
    EnableButton(DtmLib::kMethodOkButton, false);
    EnableButton(DtmLib::kMethodCancelButton, false);
    SetPageTimer(kJoinWaitMs, 0);
    _Attempts = 0;
    return TRUE;
}

void Show771Status::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("Show771Status::OnTimer");
    ::KillTimer(m_hWnd, timerId);
    ++_Attempts;
    DtmLib::ItemValueResult result;
    (void)CancellableReadItem(kWirelessMode, result);
    const DtmLib::StatusCode status = result.GetStatus();
    if (RadioDoesNotAnswer(status)) {
        ActivatePage(kRadioNotResponding);
        return;
    }
    if (status.IsSuccess()) {
        ActivatePage(kJoinKeysChanged);
        return;
    }
    DTM_LOG_ERROR(L"Show771Status::OnTimer wireless_mode read failed, status " + StatusText(status));
    if (_Attempts >= RadioPoll::kAttempts) {
        ActivatePage(kRadioNotResponding);
        return;
    }
    const UINT_PTR retry = DtmLib::NextWindowTimerId(m_hWnd);
    ::SetTimer(m_hWnd, retry, RadioPoll::kPauseMs, nullptr);
    _PageTimerIds.push_back(retry);
}
