#include "device/methods/trim/TrimAbortPages.h"

#include "device/methods/trim/TrimGraph.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/WideFormat.h"

#include <utility>

namespace Wren::Trim {

void SwitchOffSettingsOnRelease(DtmLib::DtmMethodWizard& wizard)
{
    DTM_SCOPE_TRACE("SwitchOffSettingsOnRelease");
    DtmLib::ItemValueCollection values;
    for (const auto& [page, item] : {std::pair{kAbortActiveCalibratorDisabling, kCalibratorMode},
                                     std::pair{kAbortHighPowerRefreshDisabling, kTimeIntervalSetup}}) {
        if (!wizard.IsAbortMethodAdded(page)) continue;
        values.Add(DtmLib::ItemValue(item, CWrenRev1DtmMethodPage::IntValue(0)));
        wizard.RemoveAbortMethod(page);
    }
    // What stays in the device (a trim written and not accepted, a setting the device kept on): told
    // before the window goes, unless the page shown names it already.
    std::wstring stays;
    for (const wchar_t* name : {kTrimStays, kSettingsLeftOn}) {
        std::wstring part;
        try {
            part = wizard.GetMethodValue(name).GetStringValue();
        } catch (...) {
        }
        if (!part.empty()) stays += (stays.empty() ? L"" : L" ") + part;
    }
    bool named = false;
    for (const wchar_t* page : {DtmLib::kMethodCancelPage, kAbortOnErrorPage}) {
        const DtmLib::DtmMethodPage* end = wizard.GetPageByName(page);
        named = named || (end != nullptr && end->m_hWnd != nullptr && ::IsWindowVisible(end->m_hWnd));
    }
    if (!stays.empty() && !named) WarnWhileReleasing(wizard, stays);
    if (values.empty()) return;
    const DtmLib::StatusCode status = WriteWhileReleasing(wizard, values);
    if (status.IsSuccess()) return;
    DTM_LOG_ERROR("SwitchOffSettingsOnRelease the device did not switch the trim's settings off");
    WarnWhileReleasing(wizard, L"trim_settings_left_on_text", status);
}

IMPLEMENT_DYNAMIC(SettingOffPage, TrimMethodPage)

SettingOffPage::SettingOffPage(const wchar_t* item, bool disableNext, const char* trace)
    : TrimMethodPage(kDialogId), _Item(item), _DisableNext(disableNext), _Trace(trace)
{
    TrackRetry(_SwitchOff);
}

BOOL SettingOffPage::OnInitDialog()
{
    DTM_SCOPE_TRACE(_Trace);
    DtmLib::DtmPropertyPage::OnInitDialog();
    ShowMessageText(_Message);
    return TRUE;
}

BOOL SettingOffPage::OnSetActive()
{
    if (_PageTimerInterval == 0) _PageTimerInterval = kDefaultDelayMs;
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    ShowMessageText(_Message);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    if (_DisableNext) SetButtonEnabled(DtmLib::kMethodOkButton, false);
    return TRUE;
}

std::vector<MethodRetry::Rule> SettingOffPage::SwitchOffRules()
{
    // Busy and delayed as every write that switches a setting off; a device that did not answer is
    // asked again too, a few times, before the page says the setting stays on.
    std::vector<MethodRetry::Rule> rules = MethodRetry::RestoringRules();
    // The failure of an exchange without an answer, and the communication time-out.
    for (const std::uint32_t unanswered : {0x80000000u, 0x80000016u}) rules.push_back({unanswered, kNoAnswerBound});
    return rules;
}

BOOL SettingOffPage::OnKillActive()
{
    _SwitchOff.Stop();
    return TrimMethodPage::OnKillActive();
}

void SettingOffPage::OnTimer(UINT_PTR timerId)
{
    if (_SwitchOff.OnTimer(timerId) || HandleRetryTimer(timerId)) return;
    ::KillTimer(m_hWnd, timerId);
    const std::wstring item = _Item;
    _SwitchOff.Start(
        m_hWnd, [this, item] { return CancellableWriteItem(item, IntValue(0)); },
        [this](DtmLib::StatusCode status) { OnWritten(status); },
        [this](DtmLib::StatusCode status) { OnWritten(status.IsSuccess() ? DtmLib::kStatusFailure : status); });
}

void SettingOffPage::OnWritten(DtmLib::StatusCode status)
{
    if (status.IsSuccess()) {
        if (std::wstring(_Item) == kTimeIntervalSetup) TellFastUpdateEnded();
        OnBtnOk();
        return;
    }
    DTM_LOG_ERROR(std::string(_Trace) + " write failed");
    // The cancel goes on with the rest of its chain; the page it ends on names what stays on.
    std::wstring label = _Item;
    if (_ConfigurationHelper != nullptr && _GenericDtmPtr) {
        if (DtmLib::DataItemDefinition* definition = _ConfigurationHelper->GetDataItemDefinition(_Item)) {
            CComBSTR text;
            (void)_GenericDtmPtr->GetString(CComBSTR(definition->GetLabel().c_str()), &text);
            if (text.Length() > 0) label = wren::BstrToWString(text);
        }
    }
    std::wstring leftOn;
    try {
        leftOn = GetMethodValue(kSettingsLeftOn).GetStringValue();
    } catch (...) {
    }
    const std::wstring description = GetStatusDescription(status);
    const std::wstring stays =
        FormatWide(GetLocalizedString(kSettingLeftOnText).GetString(), label.c_str(), description.c_str());
    KeepWhatStays(kSettingsLeftOn, leftOn.empty() ? stays : leftOn + L" " + stays);
    ShowMessageText(description);
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
}

}  // namespace Wren::Trim

IMPLEMENT_DYNCREATE(AbortActiveCalibratorDisabling, Wren::Trim::SettingOffPage)
IMPLEMENT_DYNCREATE(AbortHighPowerRefreshDisabling, Wren::Trim::SettingOffPage)
IMPLEMENT_DYNCREATE(AbortAMSensor1Trim, Wren::Trim::TrimMethodPage)

AbortActiveCalibratorDisabling::AbortActiveCalibratorDisabling()
    : SettingOffPage(Wren::Trim::kCalibratorMode, true, "AbortActiveCalibratorDisabling::OnInitDialog")
{}

// Next waits for the write as on the calibrator page: a Next before it went on without switching
// high power refresh off.
AbortHighPowerRefreshDisabling::AbortHighPowerRefreshDisabling()
    : SettingOffPage(Wren::Trim::kTimeIntervalSetup, true, "AbortHighPowerRefreshDisabling::OnInitDialog")
{}

// ---- AbortAMSensor1Trim

AbortAMSensor1Trim::AbortAMSensor1Trim()
    : TrimMethodPage(kDialogId), _Revert({{kStatusBusy, kRevertBound}}, kRevertPauseMs)
{
    TrackRetry(_Revert);
}

BOOL AbortAMSensor1Trim::OnInitDialog()
{
    DTM_SCOPE_TRACE("AbortAMSensor1Trim::OnInitDialog");
    DtmLib::DtmPropertyPage::OnInitDialog();
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    SetPageTimer(kRevertPauseMs, 0);
    return TRUE;
}

BOOL AbortAMSensor1Trim::OnSetActive() { return ActivateWaitingPage(); }

BOOL AbortAMSensor1Trim::OnKillActive()
{
    _Revert.Stop();
    return TrimMethodPage::OnKillActive();
}

void AbortAMSensor1Trim::OnTimer(UINT_PTR timerId)
{
    if (_Revert.OnTimer(timerId) || HandleRetryTimer(timerId)) return;
    ::KillTimer(m_hWnd, timerId);
    _Revert.Start(
        m_hWnd,
        [this] { return CancellableWriteItem(Wren::Trim::kTrimCode, IntValue(Wren::Trim::kRevertToFactoryTrim)); },
        [this](DtmLib::StatusCode status) { OnReverted(status); },
        // Still busy after the bound: the trim was not reverted either.
        [this](DtmLib::StatusCode status) { OnReverted(status.IsSuccess() ? DtmLib::kStatusFailure : status); });
}

void AbortAMSensor1Trim::OnReverted(DtmLib::StatusCode status)
{
    if (!status.IsSuccess()) {
        // The new trim stays in the device: the method ends on the failure page, which names the
        // refusal; its Next (or Cancel) switches off what the trim switched on.
        DTM_LOG_ERROR(FormatWide(L"AbortAMSensor1Trim: the revert was refused (0x%08X)", status.GetCode()));
        const std::wstring refused =
            FormatWide(GetLocalizedString(Wren::Trim::kRevertRefusedText).GetString(), GetStatusDescription(status));
        if (GetWizard() == nullptr) return;
        // The method stops here: what the trim switched on goes off now, not when the window closes;
        // a setting the device keeps on is named with the refusal.
        SwitchRegisteredSettingsOff([this, refused](const std::wstring& staysOn) {
            if (!staysOn.empty()) KeepWhatStays(Wren::Trim::kSettingsLeftOn, staysOn);
            if (DtmLib::DtmMethodWizard* wizard = GetWizard())
                Wren::Trim::AbortWizardWithText(*wizard, Wren::JoinSentences(refused, staysOn));
        });
        return;
    }
    Finish();
}

void AbortAMSensor1Trim::Finish()
{
    DtmLib::ItemValueResult units;
    (void)CancellableReadItem(Wren::Trim::kTrimUnits80, units);
    DtmLib::ItemValueResult drilled;
    (void)CancellableReadItem(Wren::Trim::kDrilledStatus3, drilled);
    const std::wstring methodType = MethodType();
    if (methodType != Wren::Trim::kCalibration && methodType != Wren::Trim::kLowerTrim &&
        methodType != Wren::Trim::kUpperTrim) {
        // The page no longer asks to wait: the device took the factory trim.
        ShowMessageText(GetLocalizedString(Wren::Trim::kRevertedText).GetString());
        SetButtonEnabled(DtmLib::kMethodOkButton, true);
        return;
    }
    const Wren::Trim::TrimEdge* edge = Wren::Trim::FindTrimEdge(
        Wren::Trim::kAbortAMSensor1Trim, Wren::Trim::kEventReverted, Wren::Trim::BranchOf(methodType));
    const std::wstring next = edge != nullptr ? edge->page : Wren::Trim::kMethodCompletePage;
    // The factory trim is back: the trim written no longer stays.
    KeepWhatStays(Wren::Trim::kTrimStays, {});
    if (GetWizard() == nullptr) {
        ActivatePage(next);
        return;
    }
    // The abort methods stay registered until both settings are off: a refused write ends on
    // "AbortOnError", whose Next runs them.
    SwitchSettingsOff(true, [this, next] {
        ClearAbortMethods();
        ActivatePage(next);
    });
}
