/*
 * Resets the device after a confirmation, along one of two paths. The start page reads the
 * signaling code and either hands over to a page that sends the reset from a timer, or sends it
 * itself and hands over to a page that polls until the device answers. On both paths the shed time
 * has to be written before the reset, and a step that returns 0 has already shown its abort page,
 * so the caller just stops. The shed time kept as a method value tells the polling page whether to
 * mention it on the end pages.
 */
#include "device/methods/maintenance/MasterReset.h"

#include "device/methods/common/MessagePages.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <algorithm>

namespace MasterResetNames = Wren::MasterReset;

IMPLEMENT_DYNCREATE(DeviceMasterReset, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(MasterResetRequest, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(MasterResetProgressPlease, CWrenRev1DtmMethodPage)

namespace master_reset_detail {

// Everything short of success counts as a failure here, which is stricter than the failure bit
// tests on the start page.
bool Fails(DtmLib::StatusCode status) { return !status.IsSuccess(); }

// Tells a page's own timers from others that reach the same OnTimer, such as those of the retry
// helpers.
bool IsPageTimer(const std::vector<UINT_PTR>& ids, UINT_PTR timerId)
{
    return std::find(ids.begin(), ids.end(), timerId) != ids.end();
}

// The reset refused (or not answered: it may have been taken): the abort page names the refusal,
// and the shed time written for the reset, which stays in the device.
void AbortOnResetRefused(CWrenRev1DtmMethodPage& page, DtmLib::StatusCode status, bool shedTimeWritten)
{
    // No answer and a refusal get different texts, because without an answer the device may still
    // have taken the reset.
    page.AbortOnRefusal(CWrenRev1DtmMethodPage::NoAnswer(status) ? L"master_reset_request_no_answer_text"
                                                                 : L"master_reset_refused_text",
                        status);
    if (shedTimeWritten) page.NoteOnEndPages(page.GetLocalizedString(L"master_reset_shed_time_stays_text").GetString());
}

}  // namespace master_reset_detail

namespace MRD = master_reset_detail;

// ---- DeviceMasterReset

DeviceMasterReset::DeviceMasterReset() : CWrenRev1DtmMethodPage(kDialogId) {}

// Preselects "do not reset", so pressing OK without a choice changes nothing in the device.
BOOL DeviceMasterReset::OnInitDialog()
{
    DTM_SCOPE_TRACE("DeviceMasterReset::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kDoNotReset, kReset, kDoNotReset);
    return TRUE;
}

int DeviceMasterReset::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DeviceMasterReset::HandleOKBtnClick");
    // A missing window counts as "do not reset": the reset needs the button to be positively
    // checked.
    if (m_hWnd == nullptr || ::IsDlgButtonChecked(m_hWnd, kReset) != BST_CHECKED) {
        Wren::EndWithNothingChanged(*this);
        return 0;
    }
    DtmLib::ItemValueResult signaling;
    (void)ReadItem(MasterResetNames::kSignalingCode, signaling);
    // Just the failure bit is tested, so a status without it goes on with the value that was read.
    if ((signaling.GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) != 0) {
        DTM_LOG_ERROR("DeviceMasterReset::HandleOKBtnClick ReadItem failed for physical_signaling_code");
        AbortOnRefusal(L"master_reset_not_read_text", signaling.GetStatus());
        return 0;
    }
    // With signaling code 4 nothing is sent from this page and the wireless mode is not read;
    // MasterResetRequest does both writes after its wait.
    if (AsInteger(signaling.GetValueRef()) == MasterResetNames::kRequestSignaling) {
        ActivatePage(MasterResetNames::kRequestPage);
        return 0;
    }
    DtmLib::ItemValueResult wireless;
    (void)ReadItem(MasterResetNames::kWirelessMode, wireless);
    if ((wireless.GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) != 0) {
        DTM_LOG_ERROR("DeviceMasterReset::HandleOKBtnClick ReadItem failed for wireless_mode");
        AbortOnRefusal(L"master_reset_wireless_not_read_text", wireless.GetStatus());
        return 0;
    }
    const bool operational = AsInteger(wireless.GetValueRef()) == MasterResetNames::kWirelessOperational;
    // The shed time is written in wireless mode 4 alone, and a failed write stops here before any
    // reset is sent. Past this line `operational` also means that the shed time was written, which
    // is why it is passed on as that flag.
    if (operational && SendCommand770() == 0) return 0;
    if (SendCommand42(operational) == 0) return 0;
    ActivatePage(MasterResetNames::kProgressPage);
    return 0;
}

// Writes the shed time and, on success, stores the same value as a method value.
// MasterResetProgressPlease later reads that value to decide whether its end pages must name the
// shed time, so it must not be stored after a failed write.
int DeviceMasterReset::SendCommand770()
{
    DtmLib::ItemResult result;
    const DtmLib::StatusCode status =
        WriteItem(MasterResetNames::kShedTime, IntValue(MasterResetNames::kShedTimeValue), result);
    if (!MRD::Fails(status)) {
        // The end pages name it: it stays in the device.
        SetMethodValue(DtmLib::ItemValue(MasterResetNames::kShedTime, IntValue(MasterResetNames::kShedTimeValue)));
        return 1;
    }
    DTM_LOG_ERROR("DeviceMasterReset::HandleOKBtnClick Write falied for shed_time");
    AbortOnError(status);
    return 0;
}

int DeviceMasterReset::SendCommand42(bool shedTimeWritten)
{
    // Reading this item is what requests the reset, so the read must not be repeated casually. The
    // value is ignored and the status alone tells whether the device took it.
    DtmLib::ItemValueResult result;
    (void)ReadItem(MasterResetNames::kDeviceReset, result);
    if (!MRD::Fails(result.GetStatus())) return 1;
    DTM_LOG_ERROR("DeviceMasterReset::HandleOKBtnClick Write falied for device_reset");
    MRD::AbortOnResetRefused(*this, result.GetStatus(), shedTimeWritten);
    return 0;
}

// ---- MasterResetRequest

MasterResetRequest::MasterResetRequest() : CWrenRev1DtmMethodPage(kDialogId) {}

// Sets the page up for an unattended wait: the delay is set before StartPageTimer, and both
// buttons are switched off after the base class has run, so the timer leads on from here.
BOOL MasterResetRequest::OnSetActive()
{
    DTM_SCOPE_TRACE("MasterResetRequest::OnSetActive");
    // The request goes 10 s after the page is shown, whatever delay the screen gives.
    SetPageTimer(MasterResetNames::kResetWaitMs, 0);
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    ShowMessageText(GetMessage());
    return TRUE;
}

void MasterResetRequest::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("MasterResetRequest::OnTimer");
    // The retry helper gets the timer first; an id it takes must not be treated as the end of the
    // wait.
    if (HandleRetryTimer(timerId)) return;
    if (!MRD::IsPageTimer(_PageTimerIds, timerId)) {
        DtmLib::DtmPropertyPage::OnTimer(timerId);
        return;
    }
    ::KillTimer(m_hWnd, timerId);
    // The page timer has just been killed, because a Windows timer repeats and would send the
    // reset again every 10 s. The || keeps the reset from going out after a failed shed time
    // write, and the flag is true because that write has succeeded by then.
    if (SendCommand770() == 0 || SendCommand42(true) == 0) return;
    ActivatePage(MasterResetNames::kRequestCompletedPage);
}

// Uses the cancellable write, unlike the start page, and stores no method value: on this path the
// flag given to SendCommand42 carries the fact.
int MasterResetRequest::SendCommand770()
{
    const DtmLib::StatusCode status =
        CancellableWriteItem(MasterResetNames::kShedTime, IntValue(MasterResetNames::kShedTimeValue));
    if (!MRD::Fails(status)) return 1;
    DTM_LOG_ERROR("MasterResetRequest::SendCommand770 Write failed for shed_time");
    AbortOnError(status);
    return 0;
}

int MasterResetRequest::SendCommand42(bool shedTimeWritten)
{
    // As on the start page, the read itself is the reset request and its value is not used.
    DtmLib::ItemValueResult result;
    (void)CancellableReadItem(MasterResetNames::kDeviceReset, result);
    if (!MRD::Fails(result.GetStatus())) return 1;
    DTM_LOG_ERROR("MasterResetRequest::SendCommand42 Read failed for device_reset");
    MRD::AbortOnResetRefused(*this, result.GetStatus(), shedTimeWritten);
    return 0;
}

// ---- MasterResetProgressPlease

MasterResetProgressPlease::MasterResetProgressPlease()
    : CWrenRev1DtmMethodPage(kDialogId),
      _Poll({{kStatusBusy, MasterResetNames::kBusyPolls}}, MasterResetNames::kPollPauseMs)
{}

// Starts the wait before the first poll. With ten repetitions 1000 ms apart, a device that stays
// busy is given about 10 s + 10 s, plus the time of the polls, before the struck page is shown.
BOOL MasterResetProgressPlease::OnSetActive()
{
    DTM_SCOPE_TRACE("MasterResetProgressPlease::OnSetActive");
    // One timer: the first poll 10 s after the page is shown.
    SetPageTimer(MasterResetNames::kResetWaitMs, 0);
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    ShowMessageText(GetMessage());
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    return TRUE;
}

void MasterResetProgressPlease::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("MasterResetProgressPlease::OnTimer");
    // Two helpers run timers on this page, the status poll and the retry of the calibrator read,
    // and each must see the id before the page's own ids are checked.
    if (_Poll.OnTimer(timerId) || HandleRetryTimer(timerId)) return;
    if (!MRD::IsPageTimer(_PageTimerIds, timerId)) {
        DtmLib::DtmPropertyPage::OnTimer(timerId);
        return;
    }
    ::KillTimer(m_hWnd, timerId);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    // Busy answers are polled again every second, ten times at most; any other answer (a failure
    // included) ends the wait.
    _Poll.Start(
        m_hWnd,
        [this] {
            // The poll cares about the status alone; the value read is dropped. A busy status
            // brings the next poll, another one goes to OnDeviceAnswered, and running out of
            // repetitions goes to OnDeviceStruck.
            DtmLib::ItemValueResult result;
            (void)CancellableReadItem(MasterResetNames::kDeviceStatus, result);
            return result.GetStatus();
        },
        [this](DtmLib::StatusCode status) { OnDeviceAnswered(status); },
        [this](DtmLib::StatusCode) { OnDeviceStruck(); });
}

void MasterResetProgressPlease::OnDeviceAnswered(DtmLib::StatusCode poll)
{
    if (NoAnswer(poll)) {
        // The wait is over without an answer: the reset was sent, but nothing tells that the device
        // started again.
        DTM_LOG_ERROR("MasterResetProgressPlease::OnTimer no answer after the reset");
        AbortOnRefusal(L"master_reset_no_answer_text", poll);
        // The start page stores 115200000 under this name once its write has succeeded, so a value
        // other than 0 means the shed time is still in the device.
        if (AsInteger(GetMethodValue(MasterResetNames::kShedTime).GetValueRef()) != 0)
            NoteOnEndPages(GetLocalizedString(L"master_reset_shed_time_stays_text").GetString());
        return;
    }
    // The calibrator mode after the reset, busy read again; one that cannot be read ends the method
    // naming the read (the reset itself has been taken).
    const auto answer = [this](DtmLib::StatusCode status) {
        if (!MRD::Fails(status)) {
            ActivatePage(MasterResetNames::kCompletedPage);
            return;
        }
        DTM_LOG_ERROR("MasterResetProgressPlease::Send158 read failed for calibrator_mode");
        AbortOnRefusal(L"master_reset_calibrator_not_read_text", status);
        if (AsInteger(GetMethodValue(MasterResetNames::kShedTime).GetValueRef()) != 0)
            NoteOnEndPages(GetLocalizedString(L"master_reset_shed_time_stays_text").GetString());
    };
    _Retry.Start(
        m_hWnd,
        [this] {
            DtmLib::ItemValueResult result;
            const DtmLib::StatusCode request = CancellableReadItem(MasterResetNames::kCalibratorMode, result);
            // A failed request whose item still reads success returns the request's status, so the
            // completed page is not shown for a read that did not happen.
            return MRD::Fails(request) && !MRD::Fails(result.GetStatus()) ? request : result.GetStatus();
        },
        answer, answer);
}

// Reached when the busy polls are used up. The calibrator mode is read once without a retry; a
// failure is logged and the struck page follows either way.
void MasterResetProgressPlease::OnDeviceStruck()
{
    DtmLib::ItemValueResult result;
    (void)CancellableReadItem(MasterResetNames::kCalibratorMode, result);
    if (MRD::Fails(result.GetStatus()))
        DTM_LOG_ERROR("MasterResetProgressPlease::Send158 read failed for calibrator_mode");
    ActivatePage(MasterResetNames::kStruckPage);
}

BOOL MasterResetProgressPlease::OnKillActive()
{
    // Stops the poll before the page is left, so that no later poll result switches pages from a
    // page no longer active.
    _Poll.Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}
