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
    for (const wchar_t* item : {L"standardized_status_3_drilled", L"sensor_1_lower_trim_point_value_80",
                                L"battery_digital_units33", L"PCNTRNGSTATUS"}) {
        DtmLib::ItemValueResult result;
        if (ReadItemAndReportError(item, result) == 0) return;
    }
    ActivatePage(TrimResetNames::kDelayPage);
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
