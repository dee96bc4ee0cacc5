/*
 * Leads the user through disabling, enabling and configuring the process alarms 5 to 8, and
 * through clearing the alert history. An alarm is reached either by a wizard started for that one
 * alarm or from the menu page that offers all four. The pages pass data on through method values:
 * units, setpoint and deadband are stored under their item names, and the page that writes the
 * alarm collects them, so they must be stored before it acts. Alarm writes are repeated while the
 * device is busy, and their callbacks choose the next page. What was written is noted, so that the
 * user can be told which changes stay.
 */
#include "device/methods/alerts/ProcessAlerts.h"

#include "device/methods/common/MessagePages.h"
#include "device/methods/common/WizardStart.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/WideFormat.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace AlertNames = Wren::ProcessAlerts;

// MFC creates objects of these classes from their run-time class, which needs a default
// constructor in each and the right base class named here.
IMPLEMENT_DYNCREATE(AlertClearHistory, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(Alert5ConfigWizard, DtmLib::DtmMethodWizard)
IMPLEMENT_DYNCREATE(Alert5ModeDisabled, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(Alert5ModeEnabled, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(ConfigureProcessAlarms, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(DisablingProcessAlarm, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(AlertDeadbandPage, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(ProcessAlarmConfiguredPage, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(AlarmConfiguredPage, CWrenRev1DtmMethodPage)

namespace process_alerts_detail {

// Set to 0 when the page opens and to 1 once the user has chosen to clear, before the clearing
// itself is requested.
constexpr wchar_t kHistoryCleared[] = L"method_alert_history_cleared";
constexpr wchar_t kHistoryClearOption[] = L"status_history_clear_option";
// Both pages that configure an alarm write this same assignment, whichever alarm it is.
constexpr int kVariableAssignment = 2;
constexpr wchar_t kAlarmNotRead[] = L"process_alarm_not_read_text";
constexpr wchar_t kAlarmSettingsNotRead[] = L"alert_settings_not_read_text";
// The words of an alarm write the device did not carry out: refused, or not answered (whether it
// took the settings is then not known).
const wchar_t* AlarmNotTaken(DtmLib::StatusCode status)
{
    return CWrenRev1DtmMethodPage::NoAnswer(status) ? L"alert_no_answer_text" : L"alert_not_configured_text";
}

// Without a window every button counts as unchecked, so callers have to decide what that means for
// them, as the menu page does.
bool Checked(HWND page, int id) { return page != nullptr && ::IsDlgButtonChecked(page, id) == BST_CHECKED; }

// The names of the alarms of alerts 5 to 8.
constexpr const wchar_t* kAlarmLabels[] = {L"hi_hi_alarm_label", L"hi_alarm_label", L"lo_alarm_label",
                                           L"lo_lo_alarm_label"};

// Reads the item; a read that fails ends the method on the abort page saying that the alarm's
// settings could not be read. True when read.
bool ReadOrAbortNamingIt(CWrenRev1DtmMethodPage& page, const std::wstring& item, DtmLib::ItemValueResult& result)
{
    (void)page.ReadItem(item, result);
    if (result.GetStatus().IsSuccess()) return true;
    DTM_LOG_ERROR(L"ProcessAlerts read failed for " + item);
    // The abort page has been requested by the time false is returned, so a caller must simply
    // return and not choose a page of its own.
    page.AbortOnRefusal(kAlarmSettingsNotRead, result.GetStatus());
    return false;
}

// The menu's prompt, and the method value that holds what it tells of the last choice.
constexpr wchar_t kMenuPrompt[] = L"select_process_alarm_option_label";
constexpr wchar_t kLastOutcome[] = L"process_alarms_last_outcome";

std::wstring LastOutcome(CWrenRev1DtmMethodPage& page)
{
    const CComVariant value = page.GetMethodValue(kLastOutcome).GetValue();
    // Anything but a text counts as no outcome, and the menu then shows its prompt alone.
    return value.vt == VT_BSTR && value.bstrVal != nullptr ? wren::BstrToWString(value.bstrVal) : std::wstring();
}

}  // namespace process_alerts_detail

namespace PAD = process_alerts_detail;

// Builds the item names used throughout: alert 5 with the field "mode" gives "alert_5_mode".
std::wstring Wren::ProcessAlerts::AlertItem(int alert, const wchar_t* field)
{
    return L"alert_" + std::to_wstring(alert) + L"_" + field;
}

int Wren::ProcessAlerts::AlertOf(const std::wstring& item)
{
    for (const int alert : {5, 6, 7, 8}) {
        const std::wstring name = L"alert_" + std::to_wstring(alert);
        // The name must match whole or be followed by an underscore. A plain prefix test would
        // take "alert_55_mode" for alert 5.
        if (item == name || item.rfind(name + L"_", 0) == 0) return alert;
    }
    return 0;
}

// 1 for the two high alarms, 5 and 6, and 0 for the two low ones. The user is not asked for it, as
// it follows from the alarm.
int Wren::ProcessAlerts::Direction(int alert) { return alert == 5 || alert == 6 ? 1 : 0; }

// Gives the alarm that a method started on its own deals with. 0 means the method belongs to no
// alarm, and the wizard then aborts.
int Wren::ProcessAlerts::AlertOfMethod(int methodId)
{
    switch (methodId) {
    case 325: return 5;
    case 332: return 6;
    case 333: return 7;
    case 340: return 8;
    default: return 0;
    }
}

namespace process_alerts_detail {

constexpr int kDegC = 32;
constexpr int kDegF = 33;
constexpr int kDegR = 34;
constexpr int kKelvin = 35;

// Relies on the four temperature codes being consecutive. A new temperature unit outside 32 to 35
// needs a change here and in both conversions.
bool IsTemperature(int units) { return units >= kDegC && units <= kKelvin; }

// Kelvin is the common step between two units, so each unit needs one formula each way. Example:
// 212 degF gives (212 + 459.67) * 5 / 9 = 373.15. A code not listed passes unchanged, which is
// right for Kelvin; callers test with IsTemperature first.
double ToKelvin(double value, int units)
{
    switch (units) {
    case kDegC: return value + 273.15;
    case kDegF: return (value + 459.67) * 5.0 / 9.0;
    case kDegR: return value * 5.0 / 9.0;
    default: return value;
    }
}

// The inverse of ToKelvin: 373.15 K in degF is 373.15 * 9 / 5 - 459.67 = 212. The two switches
// must be kept in step.
double FromKelvin(double kelvin, int units)
{
    switch (units) {
    case kDegC: return kelvin - 273.15;
    case kDegF: return kelvin * 9.0 / 5.0 - 459.67;
    case kDegR: return kelvin * 9.0 / 5.0;
    default: return kelvin;
    }
}

}  // namespace process_alerts_detail

// Checks a setpoint against the sensor limits and a deadband against their span; any other item is
// accepted without a read. The three results ask different things of the caller: Refused has shown
// a warning and the user stays on the page, while NotRead has already led to the abort page.
Wren::ProcessAlerts::EntryCheck Wren::ProcessAlerts::CheckAlertEntry(CWrenRev1DtmMethodPage& page,
                                                                     const std::wstring& item, double value)
{
    const int alert = AlertOf(item);
    const bool setpoint = alert != 0 && item == AlertItem(alert, L"setpoint");
    const bool deadband = alert != 0 && item == AlertItem(alert, L"deadband");
    if (!setpoint && !deadband) return EntryCheck::Accepted;

    constexpr const wchar_t* kLimitItems[] = {L"sensor1_lower_sensor_limit", L"sensor1_upper_sensor_limit",
                                              L"sensor1_limits_units", kSensorUnits};
    DtmLib::ItemCollection items;
    for (const wchar_t* name : kLimitItems) items.Add(DtmLib::Item(name));
    DtmLib::ItemValueResultCollection results;
    DtmLib::StatusCode status = page.ReadItems(items, results);
    // A request that succeeds may still lack an item or carry a failed one. The first such case
    // becomes the status, so the limits are used only when all four items were read.
    for (const wchar_t* name : kLimitItems) {
        if (!status.IsSuccess()) break;
        if (!results.Contains(name))
            status = DtmLib::kStatusFailure;
        else if (!results[name].GetStatus().IsSuccess())
            status = results[name].GetStatus();
    }
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR(L"CheckAlertEntry sensor limits not read for " + item);
        page.AbortOnRefusal(L"alert_limits_not_read_text", status);
        return EntryCheck::NotRead;
    }
    const auto number = [&](const wchar_t* name) {
        CComVariant converted;
        return SUCCEEDED(VariantChangeType(&converted, &results[name].GetValueRef(), 0, VT_R8)) ? converted.dblVal
                                                                                                : 0.0;
    };
    const int limitsUnits = CWrenRev1DtmMethodPage::AsInteger(results[L"sensor1_limits_units"].GetValueRef());
    const int units = CWrenRev1DtmMethodPage::AsInteger(results[kSensorUnits].GetValueRef());
    double low = number(L"sensor1_lower_sensor_limit");
    double high = number(L"sensor1_upper_sensor_limit");
    // Limits and entry can be compared when their units are equal or both are temperatures. With
    // limits in code 32 and a sensor unit outside 32 to 35 there is no conversion, and the limits
    // are not used.
    const bool comparable = units == limitsUnits || (PAD::IsTemperature(units) && PAD::IsTemperature(limitsUnits));
    if (comparable && units != limitsUnits) {
        // The limits are brought to the units of the entry, so that the warning shows them in
        // those units too. Example: limits of -200 and 850 degC become -328 and 1562 for an entry
        // in degF.
        low = PAD::FromKelvin(PAD::ToKelvin(low, limitsUnits), units);
        high = PAD::FromKelvin(PAD::ToKelvin(high, limitsUnits), units);
    }
    // A deadband is a difference, so it may run from 0 to the span of the limits. Taking the span
    // after the conversion cancels the offset: 1562 - (-328) = 1890 degF, which is 1050 degC * 9 /
    // 5.
    const double from = setpoint ? low : 0.0;
    const double to = setpoint ? high : high - low;
    const bool inRange = value >= from && (!comparable || value <= to);
    // Without comparable units there is no upper bound. A setpoint is then accepted whatever its
    // value, while a deadband must still not be below 0.
    if (inRange || (!comparable && setpoint)) return EntryCheck::Accepted;

    std::wstring warning;
    if (comparable) {
        warning = std::wstring(page.GetLocalizedString(setpoint ? L"alert_setpoint_out_of_range_text"
                                                                : L"alert_deadband_out_of_range_text")
                                   .GetString()) +
                  L" " + FormatWide(L"%.2f", from) + L" to " + FormatWide(L"%.2f", to) + L" " +
                  page.GetEnumLabel(L"sensor_units", std::to_wstring(units)) + L".";
    } else {
        warning = page.GetLocalizedString(L"alert_deadband_negative_text").GetString();
    }
    page.ShowWarning(warning);
    return EntryCheck::Refused;
}

void Wren::ProcessAlerts::TellOnMenu(CWrenRev1DtmMethodPage& page, const std::wstring& outcome)
{
    // The outcome is kept as a method value, so it is stored only when the page has a wizard. An
    // empty text wipes the previous outcome.
    if (page.GetWizard() != nullptr)
        page.SetMethodValue(DtmLib::ItemValue(PAD::kLastOutcome, _variant_t(outcome.c_str())));
}

// Adds one alarm to the list of changes that stay on the device. The list is built anew from two
// bit masks at each call, so an alarm written twice is still named once.
void Wren::ProcessAlerts::NoteAlarmWritten(CWrenRev1DtmMethodPage& page, int alert, bool wholeAlert)
{
    if (alert < 5 || alert > 8) return;
    // Two masks of alerts 5 to 8: those written, and of those the ones written whole (not only the
    // mode, as disable-all writes it).
    constexpr wchar_t kWrittenAlarms[] = L"process_alarms_written";
    constexpr wchar_t kWholeAlarms[] = L"process_alarms_written_whole";
    const auto add = [&page](const wchar_t* name, int bit) {
        const int mask = CWrenRev1DtmMethodPage::AsInteger(page.GetMethodValue(name).GetValueRef()) | bit;
        page.SetMethodValue(DtmLib::ItemValue(name, CWrenRev1DtmMethodPage::IntValue(mask)));
        return mask;
    };
    // Alert 5 is bit 0 and alert 8 is bit 3. Writing alert 6 and then alert 7 gives the mask 2 and
    // then 6.
    const int written = add(kWrittenAlarms, 1 << (alert - 5));
    // A write of the mode alone adds no bit but clears none either, so an alarm once written whole
    // stays listed with all its settings.
    const int whole = add(kWholeAlarms, wholeAlert ? 1 << (alert - 5) : 0);
    // Each alarm with the labels of the settings written: "Hi-Hi alarm (Alert Mode, Setpoint, ...)".
    const auto label = [&page](const wchar_t* key) { return std::wstring(page.GetLocalizedString(key).GetString()); };
    std::wstring names;
    for (int bit = 0; bit < 4; ++bit) {
        if ((written & (1 << bit)) == 0) continue;
        if (!names.empty()) names += L"; ";
        names += label(PAD::kAlarmLabels[bit]) + L" (";
        std::wstring fields;
        for (const wchar_t* field : {L"mode", L"var_assign", L"units", L"setpoint", L"deadband", L"direction"}) {
            fields += (fields.empty() ? L"" : L", ") + page.ItemLabel(AlertItem(bit + 5, field));
            // The mode is the first field in the list, so an alarm of which only the mode was
            // written gets that one label and no more.
            if ((whole & (1 << bit)) == 0) break;
        }
        names += fields + L")";
    }
    Wren::SetChangesThatStay(page, label(L"process_alarms_written_stay_text") + L" " + names + L".");
}

// ---- AlertClearHistory

AlertClearHistory::AlertClearHistory() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL AlertClearHistory::OnInitDialog()
{
    DTM_SCOPE_TRACE("AlertClearHistory::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    // CheckRadioButton clears every button whose id lies between the first two ids, so these ids
    // must enclose this group and nothing else.
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kClear, kKeep, kClear);
    DtmLib::ItemResult result;
    (void)WriteItem(PAD::kHistoryCleared, IntValue(0), result);
    return TRUE;
}

int AlertClearHistory::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("AlertClearHistory::HandleOKBtnClick");
    // An unticked button and a page without a window both end here, and the clearing is never
    // requested by default.
    if (!PAD::Checked(m_hWnd, kClear)) {
        Wren::EndWithNothingChanged(*this);
        return 0;
    }
    // The status of this write is not looked at; the page shown next depends on the clearing
    // request alone.
    DtmLib::ItemResult flag;
    (void)WriteItem(PAD::kHistoryCleared, IntValue(1), flag);
    RunRetried(
        [this] {
            DtmLib::ItemResult result;
            return WriteItem(PAD::kHistoryClearOption, IntValue(0), result);
        },
        [this](DtmLib::StatusCode status) {
            if (status.IsSuccess()) {
                ActivatePage(L"DtmMethodMessageCancelDisabled");
                return;
            }
            DTM_LOG_ERROR("ClearAlertHistory::HandleOKBtnClick Write item Failed status_history_clear_option");
            AbortOnError(status);
        });
    // This says nothing about the write. Its result arrives in the callback above, which chooses
    // the next page.
    return 0;
}

// ---- Alert5ConfigWizard

void Alert5ConfigWizard::Abort(DtmLib::StatusCode status) { (void)Wren::ShowWizardAbortPage(*this, status); }

bool Alert5ConfigWizard::ReadOrAbort(const std::wstring& item, const char* failure, int& value)
{
    DtmLib::ItemValueResult result;
    // Starting from a failure sends an absent device access or an empty item name down the same
    // path as a failed read. On that path value is left as the caller set it.
    result.SetStatus(DtmLib::kStatusFailure);
    if (readWrite != nullptr && !item.empty()) (void)readWrite->ReadItem(DtmLib::Item(item), result);
    if (!result.GetStatus().IsSuccess()) {
        DTM_LOG_ERROR(failure);
        (void)Wren::ShowWizardRefusalPage(*this, PAD::kAlarmSettingsNotRead, result.GetStatus());
        return false;
    }
    value = CWrenRev1DtmMethodPage::AsInteger(result.GetValueRef());
    return true;
}

BOOL Alert5ConfigWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("Alert5ConfigWizard::OnInitDialog");
    (void)DtmLib::DtmMethodWizard::OnInitDialog();
    // The protection page takes the place of the method, so no alarm is read and no other page is
    // activated.
    if (Wren::ShowProtectionPage(*this)) return 0;
    // The id is narrowed to 16 bits before the lookup. This one wizard class serves all four
    // alarms, told apart by that id alone.
    const int alert = AlertNames::AlertOfMethod(static_cast<std::int16_t>(functionId));
    if (alert == 0) {
        DTM_LOG_ERROR("Alert5ConfigWizard::OnInitDialog no process alert for the method");
        Abort(DtmLib::kStatusFailure);
        return 0;
    }
    int mode = 0;
    if (!ReadOrAbort(AlertNames::AlertItem(alert, L"mode"),
                     "Alert5ConfigWizard::OnInitDialog ReadItem Failed for alert_5_mode", mode))
        return 0;
    // The start page is activated before the units are read. If that read fails, the refusal page
    // is activated after it and is the one that remains.
    SetActivePageByName(mode == 0 ? L"Alert5ModeDisabled" : L"Alert5ModeEnabled");
    (void)AlertModeDisabledPageValueAssign(AlertNames::AlertItem(alert, L"units"));
    return 0;
}

// Stores the units of the sensor as the units of the alarm, where the configuring page later finds
// them. It runs for an enabled alarm too, since the user can leave it enabled and go on to its
// settings.
bool Alert5ConfigWizard::AlertModeDisabledPageValueAssign(std::wstring unitsName)
{
    int units = 0;
    if (!ReadOrAbort(AlertNames::kSensorUnits, "Alert5ConfigWizard::ReadItem Failed for sensor1_digital_units", units))
        return false;
    SetMethodValue(DtmLib::ItemValue(unitsName, CWrenRev1DtmMethodPage::IntValue(units)));
    return true;
}

// ---- Alert5ModeDisabled

Alert5ModeDisabled::Alert5ModeDisabled() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL Alert5ModeDisabled::OnInitDialog()
{
    DTM_SCOPE_TRACE("Alert5ModeDisabled::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kEnable, kLeaveDisabled, kEnable);
    return TRUE;
}

int Alert5ModeDisabled::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("Alert5ModeDisabled::HandleOKBtnClick");
    // Leaving the alarm disabled ends the method without a write. Choosing to enable it writes
    // nothing here either: the mode becomes 1 together with the other settings, once they have
    // been entered.
    if (PAD::Checked(m_hWnd, kLeaveDisabled)) {
        ActivatePage(DtmLib::kMethodCompletePage);
        return 0;
    }
    return GoToNextPage();
}

// ---- Alert5ModeEnabled

Alert5ModeEnabled::Alert5ModeEnabled() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL Alert5ModeEnabled::OnInitDialog()
{
    DTM_SCOPE_TRACE("Alert5ModeEnabled::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kDisable, kLeaveEnabled, kDisable);
    return TRUE;
}

BOOL Alert5ModeEnabled::OnSetActive()
{
    (void)ActivateMessagePage();
    // The choice goes back to disabling each time the page is shown, also when the user returns to
    // it.
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kDisable, kLeaveEnabled, kDisable);
    return TRUE;
}

int Alert5ModeEnabled::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("Alert5ModeEnabled::HandleOKBtnClick");
    // Leaving the alarm enabled moves on to its settings. Only the choice to disable writes from
    // this page, and it sends the mode alone.
    if (!PAD::Checked(m_hWnd, kDisable)) return GoToNextPage();
    // Busy is repeated; an answer still busy after the bound is a failure.
    RunRetried(
        [this] {
            DtmLib::ItemResult result;
            return WriteItem(_ProcessItem, IntValue(0), result);
        },
        [this](DtmLib::StatusCode status) {
            if (status.IsSuccess()) {
                ActivatePage(DtmLib::kMethodCompletePage);
                return;
            }
            DTM_LOG_ERROR(L"Alert5ModeEnabled::HandleOKBtnClick Write item Failed for " + _ProcessItem);
            AbortOnError(status);
        });
    return 0;
}

// ---- ConfigureProcessAlarms

ConfigureProcessAlarms::ConfigureProcessAlarms() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL ConfigureProcessAlarms::OnInitDialog()
{
    DTM_SCOPE_TRACE("ConfigureProcessAlarms::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kDisableAll, kFinished, kDisableAll);
    return TRUE;
}

BOOL ConfigureProcessAlarms::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kDisableAll, kFinished, kDisableAll);
    // The prompt, and below it what became of the last choice when the device did not take it.
    std::wstring prompt = GetLocalizedString(PAD::kMenuPrompt).GetString();
    // The menu is shown again after each alarm, so its text is built at every activation and not
    // once when the dialog is created.
    const std::wstring outcome = PAD::LastOutcome(*this);
    if (!outcome.empty()) prompt += L"\n" + outcome;
    ShowLabelText(kPrompt, prompt);
    return TRUE;
}

int ConfigureProcessAlarms::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigureProcessAlarms::HandleOKBtnClick");
    // A new choice: the menu no longer tells the last one.
    AlertNames::TellOnMenu(*this, L"");
    if (PAD::Checked(m_hWnd, kDisableAll)) {
        ActivatePage(L"DisablingProcessAlarm");
        return 0;
    }
    // Without a window no button counts as checked. That case is treated as finished, so the
    // method ends and does not wait on a page that cannot be used.
    if (PAD::Checked(m_hWnd, kFinished) || m_hWnd == nullptr) {
        ActivatePage(DtmLib::kMethodCompletePage);
        return 0;
    }
    int alert = 0;
    for (const int choice : {kHiHi, kHi, kLo, kLoLo}) {
        // The four button ids must be consecutive and in the order of the alarms: kHiHi gives 5
        // and the id three above it gives 8.
        if (PAD::Checked(m_hWnd, choice)) alert = 5 + (choice - kHiHi);
    }
    if (alert == 0) return 0;
    DtmLib::ItemValueResult units;
    if (!PAD::ReadOrAbortNamingIt(*this, AlertNames::kSensorUnits, units)) return 0;
    // The units are stored before the next page opens, because the page that writes the alarm
    // takes them from the method values.
    SetMethodValue(DtmLib::ItemValue(AlertNames::AlertItem(alert, L"units"), IntValue(AsInteger(units.GetValueRef()))));
    DtmLib::ItemValueResult mode;
    if (!PAD::ReadOrAbortNamingIt(*this, AlertNames::AlertItem(alert, L"mode"), mode)) return 0;
    const std::wstring number = std::to_wstring(alert);
    // The page name is put together from the number and the mode: alert 6 with mode 0 leads to
    // "Alert6ModeDisabled". Pages must be registered under exactly these names.
    ActivatePage(L"Alert" + number + (AsInteger(mode.GetValueRef()) == 0 ? L"ModeDisabled" : L"ModeEnabled"));
    return 0;
}

// ---- DisablingProcessAlarm

DisablingProcessAlarm::DisablingProcessAlarm() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL DisablingProcessAlarm::OnInitDialog()
{
    DTM_SCOPE_TRACE("DisablingProcessAlarm::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    SetPageTimer(AlertNames::kDisableDelayMs, 0);
    return TRUE;
}

BOOL DisablingProcessAlarm::OnSetActive()
{
    DTM_SCOPE_TRACE("DisablingProcessAlarm::OnSetActive");
    // The writes begin 3 s after the page is shown, whatever delay the screen gives.
    SetPageTimer(AlertNames::kDisableDelayMs, 0);
    // The page can be entered again from the menu, so the refusals of an earlier run are dropped
    // before the alarms are tried anew.
    _ErrorFlag = 0;
    _Refusals.clear();
    _RefusedAlarms.clear();
    (void)ActivateMessagePage();
    // Both buttons stay disabled while the alarms are written one after the other. Finish enables
    // OK again if something failed; otherwise the page moves on by itself.
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

void DisablingProcessAlarm::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("DisablingProcessAlarm::OnTimer");
    // The retry helper sees each timer first, as its repetitions arrive here too. Of the rest, the
    // page's own timers start the writing and others go to the base class.
    if (HandleRetryTimer(timerId)) return;
    if (std::find(_PageTimerIds.begin(), _PageTimerIds.end(), timerId) == _PageTimerIds.end()) {
        DtmLib::DtmPropertyPage::OnTimer(timerId);
        return;
    }
    ::KillTimer(m_hWnd, timerId);
    // The timer has just been stopped, because a window timer repeats and would start the whole
    // chain a second time.
    DisableAlert(5);
}

// One link of a chain over the alerts 5 to 8: read the mode, write 0, then call this method for
// the next alert from the callback. An alert begins only after the one before has its answer, so
// their requests do not overlap. Number 9 ends the chain in Finish.
void DisablingProcessAlarm::DisableAlert(int alert)
{
    if (alert > 8) {
        Finish();
        return;
    }
    const std::wstring item = AlertNames::AlertItem(alert, L"mode");
    const std::wstring alarm = GetLocalizedString(PAD::kAlarmLabels[alert - 5]).GetString();
    // A failure, or a busy answer after the bound, is shown; the other alerts are still written.
    const auto judge = [this, alert, item, alarm](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            DTM_LOG_ERROR(L"DisablingProcessAlarm::DisableAlert write failed for " + item);
            _Refusals.push_back(alarm + L": " + GetStatusDescription(status));
            _RefusedAlarms.push_back(alarm);
            _ErrorFlag = 1;
            // Busy is the one failure that ends the chain early. After any other, for example on
            // alert 6, alert 7 is still tried.
            if (status.GetCode() == kStatusBusy) {
                SkipAlertsFrom(alert + 1);
                return;
            }
        } else {
            // The last argument says that only the mode was written, so the list of changes that
            // stay names no other setting.
            AlertNames::NoteAlarmWritten(*this, alert, false);
        }
        DisableAlert(alert + 1);
    };
    // The alert is read first: its write carries the settings read with it, so an alert that cannot
    // be read is not written, and the page says so instead of naming a refusal.
    const auto read = [this, alert, item, alarm, judge](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            DTM_LOG_ERROR(L"DisablingProcessAlarm::DisableAlert read failed for " + item);
            _RefusedAlarms.push_back(alarm);
            _Refusals.push_back(alarm + L": " + std::wstring(GetLocalizedString(PAD::kAlarmNotRead).GetString()) +
                                L" " + GetStatusDescription(status));
            _ErrorFlag = 1;
            if (status.GetCode() == kStatusBusy) {
                SkipAlertsFrom(alert + 1);
                return;
            }
            DisableAlert(alert + 1);
            return;
        }
        // The same function is given for both outcomes, so an answer and the end of the
        // repetitions are judged alike by their status.
        _Retry.Start(
            m_hWnd, [this, item] { return CancellableWriteItem(item, IntValue(0)); }, judge, judge);
    };
    _Retry.Start(
        m_hWnd,
        [this, item] {
            DtmLib::ItemValueResult result;
            const DtmLib::StatusCode request = CancellableReadItem(item, result);
            // A request that went out well may still bring back a failed item, so the status of
            // the item decides once the request has succeeded.
            return request.IsSuccess() ? result.GetStatus() : request;
        },
        read, read);
}

void DisablingProcessAlarm::SkipAlertsFrom(int alert)
{
    // A device still busy after the bound would keep the user waiting as long again for each alarm
    // left, with no way out: those are not tried, and named.
    for (; alert <= 8; ++alert) {
        const std::wstring alarm = GetLocalizedString(PAD::kAlarmLabels[alert - 5]).GetString();
        _RefusedAlarms.push_back(alarm);
        _Refusals.push_back(alarm + L": " + GetLocalizedString(L"process_alarm_not_tried_text").GetString());
    }
    Finish();
}

void DisablingProcessAlarm::Finish()
{
    // The flag is set by any failed read or write, so one alarm that was not disabled is enough to
    // keep the user on this page.
    if (_ErrorFlag != 0) {
        // The alarms the device refused keep their settings: the page names them, and Next leads
        // back to the menu, never to the page that tells all were disabled.
        std::wstring text = GetLocalizedString(L"process_alarms_not_disabled_text").GetString();
        std::wstring named = text;
        for (const std::wstring& refusal : _Refusals) text += L"\n" + refusal;
        ShowMessageText(text);
        // The menu has room for the names alone.
        const wchar_t* separator = L" ";
        // The names are separated by commas, so two of them read as the text followed by "A, B"
        // and a full stop.
        for (const std::wstring& alarm : _RefusedAlarms) {
            named += separator + alarm;
            separator = L", ";
        }
        AlertNames::TellOnMenu(*this, named + L".");
        SetButtonEnabled(DtmLib::kMethodOkButton, true);
        return;
    }
    OnBtnOk();
}

int DisablingProcessAlarm::HandleOKBtnClick()
{
    // The flag decides again where OK leads: after a run without failures the usual next page
    // follows, otherwise the menu.
    if (_ErrorFlag == 0) return CWrenRev1DtmMethodPage::HandleOKBtnClick();
    ActivatePage(L"ConfigureProcessAlarms");
    return 0;
}

// ---- AlertDeadbandPage

AlertDeadbandPage::AlertDeadbandPage() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL AlertDeadbandPage::OnInitDialog()
{
    DTM_SCOPE_TRACE("AlertDeadbandPage::OnInitDialog");
    _WndHandle = m_hWnd;
    ShowLabelText(kMessage, _Message);
    (void)SetDtmDataControlName(kEntry, _ProcessItem);
    if (!_UnitItem.empty()) (void)SetDtmDataControlName(kUnit, _UnitItem);
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

void AlertDeadbandPage::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    // OK is enabled by the arrival of a response, whatever its results hold.
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
    DtmLib::DtmUIBase::ProcessReadResponse(results);
}

void AlertDeadbandPage::OnBtnOk()
{
    (void)ClearHot(kEntry);
    DtmLib::DtmMethodPage::OnBtnOk();
}

// The order matters: the first step puts the deadband into the method values and the second fills
// _SensorUnits, and the write takes both from there. A step that returns false ends the click with
// nothing written.
int AlertDeadbandPage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("AlertDeadbandPage::HandleOKBtnClick");
    if (!StoreEnteredValue()) return 0;
    if (!ReadSensorUnits()) return 0;
    WriteAlertConfiguration();
    return 0;
}

bool AlertDeadbandPage::StoreEnteredValue()
{
    _variant_t value = IntValue(0);
    // When the control gives no value, nothing is stored, and the write uses the deadband the
    // method values already hold.
    if (GetDtmControlValue(_ProcessItem, value) == 0) return true;
    // A deadband that is no plain number ("12,5", "1e9"), or lies outside the sensor limits' span,
    // is never written; one typed is kept as typed.
    double typed = 0.0;
    if (!TypedNumber(_ProcessItem, false, &typed)) {
        PutPreviousValue(kEntry);
        return false;
    }
    CComVariant number;
    number.vt = VT_R4;
    // The entry is narrowed to a float before the check, so the number compared with the limits is
    // the very one that is stored and written.
    number.fltVal = static_cast<float>(typed);
    switch (AlertNames::CheckAlertEntry(*this, _ProcessItem, number.fltVal)) {
    case AlertNames::EntryCheck::Accepted: break;
    case AlertNames::EntryCheck::Refused: PutPreviousValue(kEntry); return false;
    // No previous value is put back here, because CheckAlertEntry has already left for the abort
    // page.
    case AlertNames::EntryCheck::NotRead: return false;
    }
    SetMethodValue(DtmLib::ItemValue(_ProcessItem, number));
    return true;
}

bool AlertDeadbandPage::ReadSensorUnits()
{
    DtmLib::ItemValueResult units;
    if (!PAD::ReadOrAbortNamingIt(*this, AlertNames::kSensorUnits, units)) return false;
    _SensorUnits = IntValue(AsInteger(units.GetValueRef()));
    return true;
}

void AlertDeadbandPage::SelectAlertItems()
{
    const int alert = AlertNames::AlertOf(_ProcessItem);
    // The item names are set only when _ProcessItem is exactly the deadband of one of the alerts 5
    // to 8. WriteAlertConfiguration recognises any other item by _ModeItem still being empty.
    if (alert == 0 || _ProcessItem != AlertNames::AlertItem(alert, L"deadband")) return;
    _VarAssignItem = AlertNames::AlertItem(alert, L"var_assign");
    _ModeItem = AlertNames::AlertItem(alert, L"mode");
    _UnitsItem = AlertNames::AlertItem(alert, L"units");
    _SetpointItem = AlertNames::AlertItem(alert, L"setpoint");
    _DirectionItem = AlertNames::AlertItem(alert, L"direction");
}

void AlertDeadbandPage::WriteAlertConfiguration()
{
    SelectAlertItems();
    if (_ModeItem.empty()) {
        DTM_LOG_ERROR(L"AlertDeadbandPage::WriteAlertConfiguration no process alert for " + _ProcessItem);
        return;
    }
    const int alert = AlertNames::AlertOf(_ProcessItem);
    // All six settings go out in one request, so the alarm is switched on together with the units,
    // setpoint and deadband that belong to it.
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(_VarAssignItem, IntValue(PAD::kVariableAssignment)));
    values.Add(DtmLib::ItemValue(_ModeItem, IntValue(1)));
    values.Add(DtmLib::ItemValue(_UnitsItem, _SensorUnits));
    // The setpoint is not entered on this page. It must have been stored in the method values
    // under its own item name before.
    values.Add(DtmLib::ItemValue(_SetpointItem, GetMethodValue(_SetpointItem).GetValueRef()));
    values.Add(DtmLib::ItemValue(_ProcessItem, GetMethodValue(_ProcessItem).GetValueRef()));
    values.Add(DtmLib::ItemValue(_DirectionItem, IntValue(AlertNames::Direction(alert))));
    // A failure, or a busy answer after the bound, is shown before the menu comes back.
    const auto judge = [this, alert](DtmLib::StatusCode status) {
        if (status.IsSuccess()) {
            AlertNames::NoteAlarmWritten(*this, alert);
            ActivatePage(AlertNames::kMenuPage);
            return;
        }
        DTM_LOG_ERROR(L"AlertDeadbandPage::WriteAlertConfiguration write failed for " + _ProcessItem);
        // The page names the alarm and that it was not configured, then the device's answer.
        std::wstring text = RefusalText(PAD::AlarmNotTaken(status), status);
        if (alert >= 5 && alert <= 8)
            text = std::wstring(GetLocalizedString(PAD::kAlarmLabels[alert - 5]).GetString()) + L": " + text;
        // The text is stored for the menu as well as for the error page, so the user still finds
        // the reason after returning to the menu.
        AlertNames::TellOnMenu(*this, text);
        if (DtmLib::DtmMethodPage* page = GetPageByName(AlertNames::kWriteErrorPage)) {
            page->SetMessage(text);
            // The error page is not tied to one successor, so it is told here to lead back to the
            // menu, where the user can try the alarm again.
            page->SetNextPage(AlertNames::kMenuPage);
        }
        ActivatePage(AlertNames::kWriteErrorPage);
    };
    _Retry.Start(
        m_hWnd,
        [this, values] {
            // The repeated request runs this function again. Each attempt gets its own copy, as
            // WriteItems may modify the collection passed to it.
            DtmLib::ItemValueCollection all = values;
            DtmLib::ItemResultCollection results;
            const long request = WriteItems(all, results);
            return WriteStatus(request, all, results);
        },
        judge, judge);
}

// ---- ProcessAlarmConfiguredPage

ProcessAlarmConfiguredPage::ProcessAlarmConfiguredPage() : CWrenRev1DtmMethodPage(8251) {}

int ProcessAlarmConfiguredPage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ProcessAlarmConfiguredPage::HandleOKBtnClick");
    const int alert = AlertNames::AlertOf(_ProcessItem);
    // AlertOf also accepts names with a field, such as "alert_5_mode". This page needs the bare
    // "alert_5", hence the second comparison.
    if (alert == 0 || _ProcessItem != L"alert_" + std::to_wstring(alert)) {
        DTM_LOG_ERROR(L"ProcessAlarmConfiguredPage::HandleOKBtnClick no process alert for " + _ProcessItem);
        return 0;
    }
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(AlertNames::AlertItem(alert, L"mode"), IntValue(1)));
    values.Add(DtmLib::ItemValue(AlertNames::AlertItem(alert, L"var_assign"), IntValue(PAD::kVariableAssignment)));
    // These three come from the method values, where the steps before this page must have stored
    // them; mode, assignment and direction are fixed by the code.
    for (const wchar_t* entered : {L"units", L"setpoint", L"deadband"}) {
        const std::wstring name = AlertNames::AlertItem(alert, entered);
        values.Add(DtmLib::ItemValue(name, GetMethodValue(name).GetValueRef()));
    }
    values.Add(DtmLib::ItemValue(AlertNames::AlertItem(alert, L"direction"), IntValue(AlertNames::Direction(alert))));
    RunRetried(
        [this, values] {
            DtmLib::ItemValueCollection all = values;
            DtmLib::ItemResultCollection results;
            const long request = WriteItems(all, results);
            return WriteStatus(request, all, results);
        },
        [this, alert](DtmLib::StatusCode status) {
            if (!status.IsSuccess()) {
                // Unlike the deadband page, which returns to the menu after a failure, this page
                // ends the method on the abort page.
                AbortOnRefusal(PAD::AlarmNotTaken(status), status);
                return;
            }
            // The write is noted before the page changes, so the list of changes that stay already
            // includes this alarm if the method is ended later.
            AlertNames::NoteAlarmWritten(*this, alert);
            (void)GoToNextPage();
        });
    return 0;
}

// ---- AlarmConfiguredPage

AlarmConfiguredPage::AlarmConfiguredPage() : CWrenRev1DtmMethodPage(8251) {}
