#include "device/methods/updaterate/ChangingBurstRateConfig.h"

#include "device/methods/burst/BurstNames.h"
#include "device/methods/updaterate/UpdateRateNames.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/automation/WideFormat.h"

#include <limits>

IMPLEMENT_DYNCREATE(ChangingBurstRateConfig, CWrenRev1DtmMethodPage)

namespace {

// Message 0's variables of the generic set-up, slot 0 to 7.
constexpr int kGenericBurstVariables[] = {2, 3, 1, 0, 245, 244, 250, 250};

}  // namespace

ChangingBurstRateConfig::ChangingBurstRateConfig() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL ChangingBurstRateConfig::OnSetActive()
{
    DTM_SCOPE_TRACE("ChangingBurstRateConfig::OnSetActive");
    (void)ActivateMessagePage();
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

void ChangingBurstRateConfig::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("ChangingBurstRateConfig::OnTimer");
    if (HandleRetryTimer(timerId)) return;
    // Every tick is a single shot.
    ::KillTimer(m_hWnd, timerId);
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    RunStep();
}

int ChangingBurstRateConfig::HandleOKBtnClick()
{
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    StartPageTimer();
    return 0;
}

bool ChangingBurstRateConfig::Optimized()
{
    return AsInteger(GetMethodValue(UpdateRate::kOptimizedFlag).GetValueRef()) != 0;
}

std::optional<std::int64_t> ChangingBurstRateConfig::PeriodToWrite(int choice, std::int64_t period)
{
    const std::int64_t value = choice >= UpdateRate::kEnteredChoice ? period * UpdateRate::kUnitsPerSecond : period;
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return value;
}

void ChangingBurstRateConfig::RunStep()
{
    if (GetWizard() == nullptr) return;
    switch (_Step) {
    case 0: WritePeriods(0); break;
    case 1:
        if (Optimized()) {
            WriteItemAndShowError(L"compat_burst_mode_0", 2);
            WriteItemAndShowError(L"compat_burst_cmd_0", 178);
        } else {
            WriteBurstVariables();
            WriteItemAndShowError(L"compat_burst_mode_0", 2);
            WriteItemAndShowError(L"compat_burst_cmd_0", 9);
        }
        break;
    case 2:
        if (Optimized()) {
            WriteItemAndShowError(L"compat_burst_mode_1", 0);
        } else {
            WritePeriods(1);
            WriteItemAndShowError(L"compat_burst_mode_1", 2);
            WriteItemAndShowError(L"compat_burst_cmd_1", 48);
        }
        break;
    case 3: WriteItemAndShowError(L"compat_burst_mode_2", 0); break;
    case 4:
        _Step = kFinished;
        Finish();
        return;
    default: ActivatePage(UpdateRate::kSuccessPage); return;
    }
    ++_Step;
    StartPageTimer();
}

void ChangingBurstRateConfig::WritePeriods(int message)
{
    const int choice = AsInteger(GetMethodValue(UpdateRate::kMethodChoice).GetValueRef());
    const std::optional<std::int64_t> period =
        PeriodToWrite(choice, AsInteger(GetMethodValue(UpdateRate::kPeriod).GetValueRef()));
    if (!period) {
        // Never a wrapped product: the period is not written at all.
        DTM_LOG_ERROR(L"ChangingBurstRateConfig::WritePeriods period out of range");
        NoteFailure(DtmLib::StatusCode(0x800000A5u));
        return;
    }
    const std::wstring suffix = std::to_wstring(message);
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(L"compat_update_per_" + suffix, IntValue(static_cast<int>(*period))));
    values.Add(DtmLib::ItemValue(L"compat_max_update_per_" + suffix, IntValue(static_cast<int>(*period))));
    DtmLib::ItemResultCollection results;
    const DtmLib::StatusCode request = CancellableWriteItems(values, results);
    const DtmLib::StatusCode status =
        results.empty() && !request.IsSuccess() ? request : WriteStatus(0, values, results);
    if (status.IsSuccess()) return;
    const bool adjusted = status.GetCode() == kStatusUpdateTimeAdjusted;
    if (message == 0) {
        SetMethodValue(DtmLib::ItemValue(UpdateRate::kWarnDisplayed, IntValue(adjusted ? 1 : 0)));
        if (adjusted) {
            ShowErrorDescription(status);
            return;
        }
    } else if (adjusted) {
        // The device rounds message 1 as it rounded message 0: reported once, at the finish.
        if (AsInteger(GetMethodValue(UpdateRate::kWarnDisplayed).GetValueRef()) == 0) ShowErrorDescription(status);
        return;
    }
    NoteFailure(status);
}

void ChangingBurstRateConfig::WriteBurstVariables()
{
    DtmLib::ItemValueCollection values;
    for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
        values.Add(DtmLib::ItemValue(BurstNames::VariableItem(slot, 0), IntValue(kGenericBurstVariables[slot])));
    DtmLib::ItemResultCollection results;
    const DtmLib::StatusCode request = CancellableWriteItems(values, results);
    const DtmLib::StatusCode status =
        results.empty() && !request.IsSuccess() ? request : WriteStatus(0, values, results);
    if (!status.IsSuccess()) NoteFailure(status);
}

void ChangingBurstRateConfig::WriteItemAndShowError(const std::wstring& item, int value)
{
    DtmLib::ItemResult result;
    const DtmLib::StatusCode status = WriteItem(item, IntValue(value), result);
    if (!status.IsSuccess()) NoteFailure(status);
}

void ChangingBurstRateConfig::NoteFailure(DtmLib::StatusCode status)
{
    DTM_LOG_ERROR(FormatWide(L"ChangingBurstRateConfig write failed 0x%08X", status.GetCode()));
    if (!_FirstFailure) _FirstFailure = status;
    ShowErrorDescription(status);
}

void ChangingBurstRateConfig::ShowErrorDescription(DtmLib::StatusCode status)
{
    ShowMessageText(GetStatusDescription(status));
}

void ChangingBurstRateConfig::Finish()
{
    if (_FirstFailure) {
        // A write the device refused: the method did not set the rate.
        AbortOnError(*_FirstFailure);
        return;
    }
    if (AsInteger(GetMethodValue(UpdateRate::kWarnDisplayed).GetValueRef()) != 1) {
        ActivatePage(UpdateRate::kSuccessPage);
        return;
    }
    DtmLib::ItemValueResult period;
    const DtmLib::StatusCode request = CancellableReadItem(UpdateRate::kPeriodSeconds, period);
    const DtmLib::StatusCode status = request.IsSuccess() ? period.GetStatus() : request;
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR(std::wstring(L"ChangingBurstRateConfig::Finish Read failed for ") + UpdateRate::kPeriodSeconds);
        AbortOnError(status);
        return;
    }
    const int seconds = static_cast<int>(AsInteger(period.GetValueRef()));
    const std::wstring text =
        FormatWide(std::wstring(GetLocalizedString(L"config_update_rate_set_label").GetString()).c_str(), seconds);
    ShowMessageText(text);
    if (DtmLib::DtmMethodPage* page = GetPageByName(UpdateRate::kAdjustedPage)) {
        page->SetMessage(text);
        page->SetNextPage(UpdateRate::kCompletePage);
    }
    ActivatePage(UpdateRate::kAdjustedPage);
}
