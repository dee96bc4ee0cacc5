#include "device/methods/locate/LocatePages.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

IMPLEMENT_DYNCREATE(DeviceDisplayEnabled, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(DeviceContinueDisplay, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(StopFindingDevice, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kStopFindingDevice[] = L"StopFindingDevice";
constexpr wchar_t kLocateItem[] = L"locate_device_local";
constexpr wchar_t kLocateRefusedText[] = L"find_device_refused_text";
constexpr wchar_t kLocateNoAnswerText[] = L"find_device_no_answer_text";
constexpr wchar_t kLocateAskingText[] = L"find_device_asking_text";
constexpr wchar_t kLocateStayedBusyText[] = L"find_device_stayed_busy_text";
constexpr wchar_t kLocateBusyAfterTakenText[] = L"find_device_busy_after_taken_text";
// The delayed-response answers: the device is carrying the request out.
constexpr std::uint32_t kLocateDelayedInitiated = 0x800000C3u;
constexpr std::uint32_t kLocateDelayedRunning = 0x800000C4u;

}  // namespace

BOOL DeviceDisplayEnabled::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    return TRUE;
}

int DeviceDisplayEnabled::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DeviceDisplayEnabled::HandleOKBtnClick");
    // The abort method that stops the locate is added once the device has taken it.
    ActivatePage(L"DeviceContinueDisplay");
    return 0;
}

DeviceContinueDisplay::DeviceContinueDisplay() : _BusyRead({{kStatusBusy, 20, MethodRetry::kBusyWithinMs}})
{
    TrackRetry(_BusyRead);
}

BOOL DeviceContinueDisplay::OnInitDialog()
{
    _WndHandle = m_hWnd;
    ShowMessageText(_Taken ? _Message : std::wstring(GetLocalizedString(kLocateAskingText).GetString()));
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL DeviceContinueDisplay::OnSetActive()
{
    DTM_SCOPE_TRACE("DeviceContinueDisplay::OnSetActive");
    UpdateButtons();
    DtmLib::DtmPropertyPage::OnSetActive();
    _Taken = false;
    ShowMessageText(GetLocalizedString(kLocateAskingText).GetString());
    DtmLib::ItemValueResult result;
    (void)ReadItem(kLocateItem, result);
    // Only a good answer is taken here; any other is judged by the poll.
    if ((result.GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) == 0) Taken();
    // The poll starts once the first request has its answer: a tick while that read waits (a device
    // that does not answer) would judge its answer inside this activation, where no page can follow.
    StartPageTimer();
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    return TRUE;
}

BOOL DeviceContinueDisplay::OnKillActive()
{
    _BusyRead.Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

void DeviceContinueDisplay::Taken()
{
    if (_Taken) return;
    _Taken = true;
    AddAbortMethod(kStopFindingDevice, true);
    ShowMessageText(_Message);
}

void DeviceContinueDisplay::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("DeviceContinueDisplay::OnTimer");
    if (_BusyRead.OnTimer(timerId) || HandleRetryTimer(timerId)) return;
    ::KillTimer(m_hWnd, timerId);
    _BusyRead.Start(
        m_hWnd,
        [this] {
            DtmLib::ItemValueResult result;
            (void)CancellableReadItem(kLocateItem, result);
            return result.GetStatus();
        },
        [this](DtmLib::StatusCode status) { OnLocateAnswer(status); },
        [this](DtmLib::StatusCode status) {
            // Busy beyond the bound: the method stops asking, and says whether the pattern was shown.
            DTM_LOG_ERROR(FormatWide(L"DeviceContinueDisplay::OnTimer device stayed busy 0x%08X", status.GetCode()));
            RemoveAbortMethod(kStopFindingDevice);
            AbortOnRefusal(_Taken ? kLocateBusyAfterTakenText : kLocateStayedBusyText, status);
        });
}

void DeviceContinueDisplay::OnLocateAnswer(DtmLib::StatusCode answer)
{
    const std::uint32_t status = answer.GetCode();
    if (status == kStatusUnableToSquawk) {
        // The locate has ended: nothing is left to stop, and the end page is final when shown.
        RemoveAbortMethod(kStopFindingDevice);
        ActivatePage(L"DeviceFound");
    } else if (status == kStatusAccessRestricted) {
        // Refused: no pattern is left to stop, so no page that says it was stopped and the method
        // completed follows.
        RemoveAbortMethod(kStopFindingDevice);
        ActivatePage(L"AccessRestricted");
    } else if (KeepsLocating(answer)) {
        if ((status & DtmLib::StatusCode::kFailureBit) == 0) Taken();
        StartPageTimer();
    } else {
        // The device refused Find Device, or stopped answering: it shows no pattern, so the page
        // that says it does goes, and there is nothing left to stop.
        DTM_LOG_ERROR(FormatWide(L"DeviceContinueDisplay::OnTimer locate failed 0x%08X", status));
        RemoveAbortMethod(kStopFindingDevice);
        AbortOnRefusal(NoAnswer(answer) ? kLocateNoAnswerText : kLocateRefusedText, answer);
    }
}

bool DeviceContinueDisplay::KeepsLocating(DtmLib::StatusCode status)
{
    // The device shows the pattern (a warning carries the request out), or is carrying the request
    // out and will be asked again at the next tick.
    const std::uint32_t code = status.GetCode();
    return (code & DtmLib::StatusCode::kFailureBit) == 0 || code == kStatusDelayedResponse ||
           code == kLocateDelayedInitiated || code == kLocateDelayedRunning;
}

BOOL StopFindingDevice::OnSetActive()
{
    ActivateMessagePage();
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

int StopFindingDevice::HandleOKBtnClick()
{
    ActivatePage(DtmLib::kMethodCompletePage);
    return 0;
}
