/*
 * Resets a device variable's trim in two pages: the first writes the reset code on OK and reads
 * the affected items back, the second waits on a timer, reads two items once more and ends the
 * method. The first page activates the second only after the whole read-back has succeeded. A
 * failed write or read-back leaves through an abort instead, and after a failed read-back the end
 * pages also carry the note that the reset stays in the device.
 */
#include "device/methods/maintenance/DeviceVarTrimReset.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <algorithm>

namespace TrimResetNames = Wren::TrimReset;

IMPLEMENT_DYNCREATE(DeviceVarTrimResetMessage, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(DeviceVarTrimResetDelay, CWrenRev1DtmMethodPage)

DeviceVarTrimResetMessage::DeviceVarTrimResetMessage() : CWrenRev1DtmMethodPage(kDialogId) {}

int DeviceVarTrimResetMessage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("DeviceVarTrimResetMessage::HandleOKBtnClick");
    // The write and the handling of its status are passed as two functions, so the read-back is
    // started from the handler and not after this call. The return value is 0 whatever the device
    // answers.
    RunRetried(
        [this] {
            DtmLib::ItemResult result;
            return WriteItem(TrimResetNames::kTrimCode, IntValue(TrimResetNames::kResetCode), result);
        },
        [this](DtmLib::StatusCode status) {
            if (!status.IsSuccess()) {
                DTM_LOG_ERROR(
                    "DeviceVarTrimResetMessage::HandleOKBtnClick Write item Failed for device_variable_trim_code");
                AbortOnError(status);
                return;
            }
            ReadAgain();
        });
    return 0;
}

void DeviceVarTrimResetMessage::ReadAgain()
{
    // Busy answers read the items again; an item that cannot be read ends the method naming the
    // read and the reset, which stays in the device.
    const auto answer = [this](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            AbortOnRefusal(L"trim_reset_not_read_back_text", status);
            NoteOnEndPages(GetLocalizedString(L"trim_reset_stays_text").GetString());
            return;
        }
        ActivatePage(TrimResetNames::kDelayPage);
    };
    // The same handler serves both endings of the retry, so busy answers that run out are treated
    // like another failed read.
    _Retry.Start(
        m_hWnd,
        [this]() -> DtmLib::StatusCode {
            // The first item that fails ends the pass; a repeated pass starts again from the first
            // item.
            for (const wchar_t* item : {L"standardized_status_3_drilled", L"sensor_1_lower_trim_point_value_80",
                                        L"battery_digital_units33", L"PCNTRNGSTATUS"}) {
                DtmLib::ItemValueResult result;
                const DtmLib::StatusCode request = CancellableReadItem(item, result);
                // A request can fail while the item's own status still reads success; the
                // request's status is then returned so that the failure is not lost. Otherwise the
                // item's status decides.
                const DtmLib::StatusCode status =
                    !request.IsSuccess() && result.GetStatus().IsSuccess() ? request : result.GetStatus();
                if (!status.IsSuccess()) {
                    DTM_LOG_ERROR(std::wstring(L"DeviceVarTrimResetMessage::ReadAgain read failed for ") + item);
                    return status;
                }
            }
            return DtmLib::kStatusSuccess;
        },
        answer, answer);
}

DeviceVarTrimResetDelay::DeviceVarTrimResetDelay() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL DeviceVarTrimResetDelay::OnInitDialog()
{
    DTM_SCOPE_TRACE("DeviceVarTrimResetDelay::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    ShowMessageText(_Message);
    SetPageTimer(TrimResetNames::kDelayMs, 0);
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

BOOL DeviceVarTrimResetDelay::OnSetActive()
{
    SetPageTimer(TrimResetNames::kDelayMs, 0);
    (void)ActivateMessagePage();
    // The method ends by itself after the wait.
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

void DeviceVarTrimResetDelay::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("DeviceVarTrimResetDelay::OnTimer");
    if (HandleRetryTimer(timerId)) return;
    // Timers that are not the page's own go to the base class. The page's own is killed before the
    // reads, since a Windows timer repeats and would run them again every 3000 ms.
    if (std::find(_PageTimerIds.begin(), _PageTimerIds.end(), timerId) == _PageTimerIds.end()) {
        DtmLib::DtmPropertyPage::OnTimer(timerId);
        return;
    }
    ::KillTimer(m_hWnd, timerId);
    // The values shown after the method; their answers do not change its end.
    for (const wchar_t* item : {L"battery_digital_value33", L"PCNTRNGSTATUS"}) {
        DtmLib::ItemValueResult result;
        (void)CancellableReadItem(item, result);
    }
    ActivatePage(DtmLib::kMethodCompletePage);
}
