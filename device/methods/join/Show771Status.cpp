#include "device/methods/join/Show771Status.h"

#include "device/methods/join/JoinModeBranch.h"

#include "DtmLib/logging/BlockEntryLog.h"

namespace Join = Wren::Join;

IMPLEMENT_DYNCREATE(Show771Status, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kRadioNotReadText[] = L"join_radio_not_read_text";

}  // namespace

Show771Status::Show771Status()
    : CWrenRev1DtmMethodPage(kDialogId), _RadioRead(Join::RadioReadRules(), Join::kRadioReadPauseMs)
{}

BOOL Show771Status::OnSetActive()
{
    DTM_SCOPE_TRACE("Show771Status::OnSetActive");
    // Without a configured delay the page would wait with both buttons disabled for ever.
    if (_PageTimerInterval == 0) _PageTimerInterval = kJoinWaitMs;
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    ShowMessageText(GetMessage());
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    SetPageTimer(kJoinWaitMs, 0);
    return TRUE;
}

void Show771Status::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("Show771Status::OnTimer");
    if (_RadioRead.OnTimer(timerId) || HandleRetryTimer(timerId)) return;
    // The wait is over (the page timer); the timer is not started again.
    ::KillTimer(m_hWnd, timerId);
    _RadioRead.Start(
        m_hWnd,
        [this] {
            DtmLib::ItemValueResult result;
            (void)CancellableReadItem(Join::kWirelessMode, result);
            _LastRead = result.GetStatus();
            return Join::RadioReadStatus(_LastRead);
        },
        [this](DtmLib::StatusCode status) { OnRadioAnswer(status); },
        [this](DtmLib::StatusCode) { EndRadioNotRead(_LastRead); });
}

void Show771Status::EndRadioNotRead(DtmLib::StatusCode status)
{
    // The device was set to join, but nothing tells that it does: the end page says so, and the
    // warning as the window goes names the join set up with the keys.
    if (DtmLib::DtmMethodPage* end = GetPageByName(Join::kRadioNotResponding))
        end->SetMessage(RefusalText(kRadioNotReadText, status));
    ActivatePage(Join::kRadioNotResponding);
}

void Show771Status::OnRadioAnswer(DtmLib::StatusCode status)
{
    if (Join::RadioDoesNotAnswer(status)) {
        EndRadioNotRead(status);
        return;
    }
    // The device joins with what was written: nothing is left over to tell as the window goes.
    Wren::SetChangesThatStay(*this, L"");
    ActivatePage(Join::kJoinKeysChanged);
}

BOOL Show771Status::OnKillActive()
{
    _RadioRead.Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}
