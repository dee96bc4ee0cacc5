#include "device/methods/join/Show769Status.h"

#include "device/methods/join/JoinModeBranch.h"
#include "device/methods/join/RadioPoll.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

using namespace Wren::Join;

IMPLEMENT_DYNCREATE(Show769Status, CWrenRev1DtmMethodPage)

Show769Status::Show769Status() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL Show769Status::OnSetActive()
{
    DTM_SCOPE_TRACE("Show769Status::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    _Attempts = 0;
    ReadRadio();
    return TRUE;
}

void Show769Status::ReadRadio()
{
    ++_Attempts;
    DtmLib::ItemValueResult result;
    (void)ReadItem(kWirelessMode, result);
    const DtmLib::StatusCode status = result.GetStatus();
    if (RadioDoesNotAnswer(status)) {
        (void)SetDtmDataControlName(kMessageLabel, GetMessage());
        _RadioReadFailed = 1;
        EnableButton(DtmLib::kMethodOkButton, true);
        return;
    }
    if (status.IsSuccess()) {
        (void)SetDtmDataControlName(kMessageLabel, GetLocalizedString(L"network_id_join_key_been_label").GetString());
        EnableButton(DtmLib::kMethodOkButton, true);
        return;
    }
    DTM_LOG_ERROR(L"Show769Status::ReadRadio wireless_mode read failed, status " + StatusText(status));
    if (_Attempts >= RadioPoll::kAttempts || m_hWnd == nullptr) {
        ActivatePage(kRadioNotResponding);
        return;
    }
    // Next waits for the answer.
    EnableButton(DtmLib::kMethodOkButton, false);
    _RetryTimer = DtmLib::NextWindowTimerId(m_hWnd);
    ::SetTimer(m_hWnd, _RetryTimer, RadioPoll::kPauseMs, nullptr);
    _PageTimerIds.push_back(_RetryTimer);
}

void Show769Status::OnTimer(UINT_PTR timerId)
{
    if (timerId != 0 && timerId == _RetryTimer) {
        ::KillTimer(m_hWnd, timerId);
        _RetryTimer = 0;
        ReadRadio();
        return;
    }
    CWrenRev1DtmMethodPage::OnTimer(timerId);
}

int Show769Status::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("Show769Status::HandleOKBtnClick");
    ActivatePage(_RadioReadFailed == 1 ? DtmLib::kMethodCancelPage : DtmLib::kMethodCompletePage);
    return 0;
}
