/*
 * Takes one number for the page's process item, checks it, and stores it as a method value before
 * deciding where the method goes. The controls are bound to the item at creation and again at each
 * activation. HandleOKBtnClick returns 1 only when the base may advance; on 0 the page either
 * stays or moves by its own call. For an alert deadband that move waits for the outcome of a
 * retried write, which gathers units and setpoint from the method values stored earlier.
 */
#include "device/methods/common/MethodTextBoxPage.h"

#include "device/methods/alerts/ProcessAlerts.h"
#include "device/methods/sensor/SensorCoefficientPages.h"

#include "DtmLib/logging/BlockEntryLog.h"

#include <array>
#include <string>

IMPLEMENT_DYNCREATE(MethodTextBoxPage, CWrenRev1DtmMethodPage)

namespace {

// The process alert whose deadband the item is (5 to 8), else 0.
int DeadbandAlert(const std::wstring& item)
{
    // The whole name must match: "alert_7_deadband" gives 7, while "alert_4_deadband" or
    // "alert_7_setpoint" gives 0.
    for (const int alert : {5, 6, 7, 8}) {
        if (item == L"alert_" + std::to_wstring(alert) + L"_deadband") return alert;
    }
    return 0;
}

bool IsSimulatedValue(const std::wstring& item)
{
    return item == L"simulate_sensor1_digital_value" || item == L"simulate_ambient_digital_value" ||
           item == L"simulate_battery_digital_value";
}

}  // namespace

// Safe to repeat, as it only sets the label and the item names again from the current members. An
// empty unit item leaves the unit control's name untouched.
void MethodTextBoxPage::BindControls()
{
    // A sensor constant's page states the range the entry takes.
    ShowLabelText(kTextBoxMessage, Wren::SensorConstants::MessageWithRange(*this, _ProcessItem, _Message));
    (void)SetDtmDataControlName(kTextBoxEntry, _ProcessItem);
    if (!_UnitItem.empty()) (void)SetDtmDataControlName(kTextBoxUnit, _UnitItem);
}

BOOL MethodTextBoxPage::OnInitDialog()
{
    DTM_SCOPE_TRACE("MethodTextBoxPage::OnInitDialog");
    _WndHandle = m_hWnd;
    // The names are set before the base initialisation, so the controls already know their items
    // when it runs.
    BindControls();
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL MethodTextBoxPage::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    // Bound again because the item, unit or message may have been changed since the window was
    // created.
    BindControls();
    return TRUE;
}

void MethodTextBoxPage::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
    DtmLib::DtmUIBase::ProcessReadResponse(results);
}

void MethodTextBoxPage::OnBtnOk()
{
    (void)ClearHot(kTextBoxEntry);
    DtmLib::DtmMethodPage::OnBtnOk();
}

int MethodTextBoxPage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("MethodTextBoxPage::HandleOKBtnClick");
    double typed = 0.0;
    // RangeOf gives null for an item that is no sensor constant, and the entry is then checked as
    // a plain number.
    if (const Wren::SensorConstants::ConstantRange* constant = Wren::SensorConstants::RangeOf(_ProcessItem)) {
        // A constant no sensor can have (R0 of 0 ohm, say) is refused with its range.
        if (!Wren::SensorConstants::TypedConstant(*this, *constant, kTextBoxEntry, &typed)) return 0;
    } else if (!TypedNumber(_ProcessItem, false, &typed)) {
        PutPreviousValue(kTextBoxEntry);
        return 0;
    }
    _variant_t number;
    number.vt = VT_R4;
    // The entry is narrowed before the alert check, so the limits are tested on the very 32-bit
    // value that is stored, not on the typed double.
    number.fltVal = static_cast<float>(typed);
    // An alarm's setpoint or deadband outside the sensor limits is refused with their range.
    switch (Wren::ProcessAlerts::CheckAlertEntry(*this, _ProcessItem, number.fltVal)) {
    case Wren::ProcessAlerts::EntryCheck::Accepted: break;
    case Wren::ProcessAlerts::EntryCheck::Refused: PutPreviousValue(kTextBoxEntry); return 0;
    // Unlike a refusal, this keeps the typed text in place: the limits were not read, so nothing
    // was found wrong with the entry.
    case Wren::ProcessAlerts::EntryCheck::NotRead: return 0;
    }
    // Must precede the alert write, because ProcessAlertValues takes the deadband from the method
    // values and would otherwise send an earlier one.
    SetMethodValue(DtmLib::ItemValue(_ProcessItem, number));
    if (const int alert = DeadbandAlert(_ProcessItem); alert != 0) {
        // The page change belongs to the write's answer, so 0 is returned to keep the base from
        // advancing meanwhile.
        WriteProcessAlert(alert);
        return 0;
    }
    if (IsSimulatedValue(_ProcessItem)) {
        // OnBtnOk cleared the hot state of the entry; a simulated value needs it set again before
        // the page is left.
        if (const CComPtr<IDTMDataControl> entry = GetDtmDataControlFromID(kTextBoxEntry))
            (void)entry->put_Hot(VARIANT_TRUE);
        ActivatePage(L"SelectDeviceVariableStatus");
        return 0;
    }
    return 1;
}

// Mode, assignment and direction are fixed here; units, setpoint and deadband must already be
// method values. Direction is 1 for alerts 5 and 6 and 0 for 7 and 8, so alert 7 is sent with mode
// 1, assignment 2, its three entered values and direction 0.
DtmLib::ItemValueCollection MethodTextBoxPage::ProcessAlertValues(int alert)
{
    const std::wstring prefix = L"alert_" + std::to_wstring(alert) + L"_";
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(prefix + L"mode", IntValue(1)));
    values.Add(DtmLib::ItemValue(prefix + L"var_assign", IntValue(2)));
    for (const wchar_t* entered : {L"units", L"setpoint", L"deadband"}) {
        const std::wstring name = prefix + entered;
        values.Add(DtmLib::ItemValue(name, GetMethodValue(name).GetValueRef()));
    }
    values.Add(DtmLib::ItemValue(prefix + L"direction", IntValue(alert <= 6 ? 1 : 0)));
    return values;
}

void MethodTextBoxPage::WriteProcessAlert(int alert)
{
    // Each attempt builds its values and results afresh, so no item result of a failed attempt
    // reaches the next status. The alarm is noted as written, and the page left, only after
    // success.
    RunRetried(
        [this, alert] {
            DtmLib::ItemValueCollection values = ProcessAlertValues(alert);
            DtmLib::ItemResultCollection results;
            const long requestResult = WriteItems(values, results);
            return WriteStatus(requestResult, values, results);
        },
        [this, alert](DtmLib::StatusCode status) {
            if (!status.IsSuccess()) {
                AbortOnError(status);
                return;
            }
            Wren::ProcessAlerts::NoteAlarmWritten(*this, alert);
            ActivatePage(_NextPage.empty() ? std::wstring(L"AlarmConfiguredPage") : _NextPage);
        });
}
