#include "device/methods/maintenance/DefaultConfiguration.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <algorithm>
#include <memory>

namespace DefaultConfigNames = Wren::DefaultConfiguration;

IMPLEMENT_DYNCREATE(WarnSettingsWillBeModified, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(ConfigurationInProgress, CWrenRev1DtmMethodPage)

namespace default_configuration_detail {

bool Fails(DtmLib::StatusCode status) { return !status.IsSuccess(); }

constexpr wchar_t kSensorType[] = L"sensor_1_type";
constexpr int kBurstCommand = 178;
// 60 s in units of 1/32 ms.
constexpr int kUpdatePeriod = 1920000;
constexpr int kTrendVariable = 2;
constexpr int kTrendInterval = 60;

enum Step {
    kBurstCommandStep,
    kBurstVariables,
    kTrigger,
    kPeriods,
    kMode0,
    kMode1,
    kMode2,
    kPower,
    kEvents,
    kTrend,
    kCalibrator,
    kAccuracy,
    kDone
};

_variant_t ByteValue(unsigned char value)
{
    _variant_t variant;
    variant.vt = VT_UI1;
    variant.bVal = value;
    return variant;
}

_variant_t DoubleValue(double value)
{
    _variant_t variant;
    variant.vt = VT_R8;
    variant.dblVal = value;
    return variant;
}

// Fails, unless it is the one warning the step accepts.
bool FailsBut(DtmLib::StatusCode status, std::uint32_t accepted)
{
    return Fails(status) && status.GetCode() != accepted;
}

}  // namespace default_configuration_detail

namespace DCD = default_configuration_detail;

unsigned char Wren::DefaultConfiguration::TriggerUnits(int sensorType)
{
    switch (sensorType) {
    case 0: return 37;    // ohms
    case 128: return 36;  // millivolts
    default: return 250;  // not used
    }
}

// ---- WarnSettingsWillBeModified

WarnSettingsWillBeModified::WarnSettingsWillBeModified() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL WarnSettingsWillBeModified::OnInitDialog()
{
    DTM_SCOPE_TRACE("WarnSettingsWillBeModified::OnInitDialog");
    _WndHandle = m_hWnd;
    ShowLabelText(kMessageControl, GetMessage());
    if (m_hWnd != nullptr) {
        ::SetDlgItemTextW(m_hWnd, kCancelChoice, L"Cancel - Don't reset the device.");
        ::SetDlgItemTextW(m_hWnd, kContinueChoice, L"Continue - Reset this device.");
        ::CheckRadioButton(m_hWnd, kCancelChoice, kContinueChoice, kCancelChoice);
    }
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

int WarnSettingsWillBeModified::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("WarnSettingsWillBeModified::HandleOKBtnClick");
    const bool goOn = m_hWnd != nullptr && ::IsDlgButtonChecked(m_hWnd, kContinueChoice) == BST_CHECKED;
    ActivatePage(goOn ? DefaultConfigNames::kProgressPage : DtmLib::kMethodCompletePage);
    return 0;
}

// ---- ConfigurationInProgress

ConfigurationInProgress::ConfigurationInProgress() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL ConfigurationInProgress::OnSetActive()
{
    DTM_SCOPE_TRACE("ConfigurationInProgress::OnSetActive");
    // The pass begins 2 s after the page is shown, whatever delay the screen gives.
    SetPageTimer(DefaultConfigNames::kStartDelayMs, 0);
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    ShowMessageText(GetMessage());
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

void ConfigurationInProgress::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("ConfigurationInProgress::OnTimer");
    if (HandleRetryTimer(timerId) || _BusyRetry.OnTimer(timerId)) return;
    if (std::find(_PageTimerIds.begin(), _PageTimerIds.end(), timerId) == _PageTimerIds.end()) {
        DtmLib::DtmPropertyPage::OnTimer(timerId);
        return;
    }
    ::KillTimer(m_hWnd, timerId);
    // Each pass starts clean: an earlier pass's errors say nothing about this one.
    _ErrorFlag = 0;
    DtmLib::ItemValueResult sensorType;
    if (ReadItemAndReportError(DCD::kSensorType, sensorType) == 0) return;
    _TriggerUnits = DefaultConfigNames::TriggerUnits(AsInteger(sensorType.GetValueRef()));
    RunStep(DCD::kBurstCommandStep);
}

DtmLib::StatusCode ConfigurationInProgress::WriteOne(const wchar_t* name, const _variant_t& value, bool cancellable)
{
    if (cancellable) return CancellableWriteItem(name, value);
    DtmLib::ItemResult result;
    return WriteItem(name, value, result);
}

DtmLib::StatusCode ConfigurationInProgress::WriteAll(DtmLib::ItemValueCollection values, bool cancellable)
{
    DtmLib::ItemResultCollection results;
    long request = 0;
    if (cancellable) {
        const DtmLib::StatusCode status = CancellableWriteItems(values, results);
        request = (status.GetCode() & DtmLib::StatusCode::kFailureBit) != 0 ? -1 : 0;
    } else {
        request = WriteItems(values, results);
    }
    return WriteStatus(request, values, results);
}

void ConfigurationInProgress::Retried(Write write, bool delayedRepeats,
                                      std::function<void(DtmLib::StatusCode, bool)> done)
{
    // Whether the device answered 0xBD at least once in this step.
    auto delayed = std::make_shared<bool>(false);
    auto request = [write, delayed]() {
        const DtmLib::StatusCode status = write();
        if (status.GetCode() == kStatusDelayedResponse) *delayed = true;
        return status;
    };
    auto answer = [done, delayed](DtmLib::StatusCode status) { done(status, *delayed); };
    auto giveUp = [this, done, delayed](DtmLib::StatusCode status) {
        if (status.GetCode() == kStatusDelayedResponse) {
            DTM_LOG_ERROR("ConfigurationInProgress::WriteWithRetry the device kept answering 0xBD");
            ActivatePage(DefaultConfigNames::kNotStoredPage);
            return;
        }
        done(status, *delayed);
    };
    // 0xBD is repeated only where the step allows it; elsewhere it is the step's answer.
    MethodRetry& retry = delayedRepeats ? _Retry : _BusyRetry;
    retry.Start(m_hWnd, std::move(request), std::move(answer), std::move(giveUp));
}

BOOL ConfigurationInProgress::OnKillActive()
{
    _BusyRetry.Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

void ConfigurationInProgress::RunStep(int step)
{
    const auto next = [this, step] { RunStep(step + 1); };
    // The table's steps: the write, whether 0xBD is repeated, and the judgement of the answer.
    const auto flagUnless = [this, next](std::uint32_t accepted) {
        return [this, next, accepted](DtmLib::StatusCode status, bool) {
            if (DCD::FailsBut(status, accepted)) _ErrorFlag = 1;
            next();
        };
    };
    switch (step) {
    case DCD::kBurstCommandStep:
        Retried([this] { return WriteOne(L"compat_burst_cmd_0", IntValue(DCD::kBurstCommand), true); }, false,
                flagUnless(DefaultConfigNames::kStatusBurstConflict));
        return;
    case DCD::kBurstVariables: {
        DtmLib::ItemValueCollection values;
        const int codes[] = {2, 3, 1, 0, 250, 250, 250, 250};
        for (int slot = 0; slot < 8; ++slot)
            values.Add(DtmLib::ItemValue(L"compat_burst_vars_" + std::to_wstring(slot) + L"_0", IntValue(codes[slot])));
        Retried([this, values] { return WriteAll(values, true); }, true,
                flagUnless(DefaultConfigNames::kStatusBurstConflict));
        return;
    }
    case DCD::kTrigger: {
        DtmLib::ItemValueCollection values;
        values.Add(DtmLib::ItemValue(L"compat_burst_trig_mode_0", IntValue(0)));
        values.Add(DtmLib::ItemValue(L"compat_burst_trig_class_0", IntValue(0)));
        values.Add(DtmLib::ItemValue(L"compat_burst_trig_units_0", DCD::ByteValue(_TriggerUnits)));
        values.Add(DtmLib::ItemValue(L"compat_trig_level_0", DCD::DoubleValue(0.0)));
        Retried([this, values] { return WriteAll(values, false); }, false,
                flagUnless(DefaultConfigNames::kStatusBurstConflict));
        return;
    }
    case DCD::kPeriods: {
        DtmLib::ItemValueCollection values;
        values.Add(DtmLib::ItemValue(L"compat_update_per_0", IntValue(DCD::kUpdatePeriod)));
        values.Add(DtmLib::ItemValue(L"compat_max_update_per_0", IntValue(DCD::kUpdatePeriod)));
        Retried([this, values] { return WriteAll(values, false); }, false,
                flagUnless(DefaultConfigNames::kStatusBurstConflict));
        return;
    }
    case DCD::kMode0:
    case DCD::kMode1:
    case DCD::kMode2: {
        DtmLib::ItemValueCollection values;
        const int message = step - DCD::kMode0;
        values.Add(DtmLib::ItemValue(L"compat_burst_mode_" + std::to_wstring(message), IntValue(message == 0 ? 2 : 0)));
        Retried([this, values] { return WriteAll(values, false); }, false,
                flagUnless(DefaultConfigNames::kStatusUpdatePeriodIncreased));
        return;
    }
    case DCD::kPower:
        Retried([this] { return WriteOne(L"power_mode", IntValue(0), true); }, false, flagUnless(0));
        return;
    case DCD::kEvents: {
        DtmLib::ItemValueCollection values;
        values.Add(DtmLib::ItemValue(L"event_notification_control_n", IntValue(0)));
        // A refused first write marks the pass even when a repetition is then taken.
        Retried([this, values] { return WriteAll(values, true); }, true,
                [this, next](DtmLib::StatusCode status, bool delayed) {
                    if (delayed || DCD::Fails(status)) _ErrorFlag = 1;
                    next();
                });
        return;
    }
    case DCD::kTrend: {
        DtmLib::ItemValueCollection values;
        values.Add(DtmLib::ItemValue(L"trend_control", IntValue(0)));
        values.Add(DtmLib::ItemValue(L"trend_device_variable_code", IntValue(DCD::kTrendVariable)));
        values.Add(DtmLib::ItemValue(L"trend_sample_interval", IntValue(DCD::kTrendInterval)));
        Retried([this, values] { return WriteAll(values, true); }, true,
                [this, next](DtmLib::StatusCode status, bool) {
                    if (status.GetCode() == kStatusAccessRestricted) {
                        ActivatePage(DefaultConfigNames::kLockedPage);
                        return;
                    }
                    if (DCD::Fails(status)) _ErrorFlag = 1;
                    next();
                });
        return;
    }
    case DCD::kCalibrator:
        Retried([this] { return WriteOne(L"calibrator_mode", IntValue(0), false); }, false,
                [this, next](DtmLib::StatusCode status, bool) {
                    if (!DCD::Fails(status)) {
                        next();
                        return;
                    }
                    _ErrorFlag = 1;
                    DTM_LOG_ERROR("ConfigurationInProgress::WriteCalibrationModes write failed for calibrator_mode");
                    AbortOnError(status);
                });
        return;
    case DCD::kAccuracy:
        Retried(
            [this] { return WriteOne(L"sensor_accuracy_mode", IntValue(0), false); }, false,
            [this, next](DtmLib::StatusCode status, bool) {
                if (!DCD::Fails(status)) {
                    next();
                    return;
                }
                DTM_LOG_ERROR("ConfigurationInProgress::WriteCalibrationModes write failed for sensor_accuracy_mode");
                AbortOnError(status);
            });
        return;
    default: Finish(); return;
    }
}

void ConfigurationInProgress::Finish()
{
    ActivatePage(_ErrorFlag != 0 ? DefaultConfigNames::kSomeErrorsPage : DefaultConfigNames::kSuccessfulPage);
}
