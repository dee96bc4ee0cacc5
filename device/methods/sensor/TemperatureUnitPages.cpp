/*
 * Sets the temperature units after the sensor type is written. SelectTempUnit writes the sensor's
 * unit, and SelectTemperatureUnits asks whether the same unit is to serve for all temperatures. On
 * Yes the terminal page, for the types that need it, and the electronics page follow with that
 * unit offered; on No the method goes straight to RouteCommand155Response. UnitPage carries what
 * the unit pages share: binding the combo box to _ProcessItem, repeating a failed read, fetching
 * the chosen code and ending the method on a refusal.
 */
#include "device/methods/sensor/TemperatureUnitPages.h"

#include "device/methods/sensor/ConfigureSensorWizard.h"
#include "device/methods/sensor/SensorConfigPages.h"
#include "device/methods/sensor/SensorTypePages.h"
#include "device/methods/sensor/TranslatedFormat.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <memory>

// The macros name CWrenRev1DtmMethodPage as the runtime base of the unit pages too, although these
// take their shared behaviour from UnitPage.
IMPLEMENT_DYNCREATE(SelectTempUnit, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(SelectTemperatureUnits, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(SelectUnitsUsedTerminalTemperature, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(SelectUnitsUsedOtherTemperature, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kSameUnitsPage[] = L"SelectTemperatureUnits";
constexpr wchar_t kOtherTemperaturePage[] = L"SelectUnitsUsedOtherTemperature";
constexpr wchar_t kTerminalTemperaturePage[] = L"SelectUnitsUsedTerminalTemperature";
// Written to device_variable_code before the type and connection are sent, on the No branch of
// SelectTemperatureUnits as well as at the end of SelectUnitsUsedOtherTemperature.
constexpr int kSensorDeviceVariable = 2;

}  // namespace

// ---- UnitPage

void UnitPage::BindUnit()
{
    ShowMessageText(_Message);
    (void)SetDtmDataControlName(kUnitCombo, _ProcessItem);
}

BOOL UnitPage::OnInitDialog()
{
    _WndHandle = m_hWnd;
    BindUnit();
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

void UnitPage::OnBtnOk()
{
    (void)ClearHot(kUnitCombo);
    // With the mark cleared the base does not write the unit by itself; the page's
    // HandleOKBtnClick writes it and sees the device's answer.
    DtmLib::DtmMethodPage::OnBtnOk();
}

// After the base has handled the results, looks at the page's own unit. A value read, even with a
// warning, is noted as the one the device holds, and the sensor's unit may then be offered over
// it. A failed read puts a note on the page and starts the repeated reading. Results without the
// unit, or a page without a window, are left to the base.
void UnitPage::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    CWrenRev1DtmMethodPage::ProcessReadResponse(results);
    if (!results.Contains(_ProcessItem) || m_hWnd == nullptr) return;
    if ((results[_ProcessItem].GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) == 0) {
        NoteUnitHeld(*this, _ProcessItem, AsInteger(results[_ProcessItem].GetValueRef()));
        OfferSensorUnit();
        return;
    }
    DTM_LOG_ERROR(L"UnitPage::ProcessReadResponse read failed for " + _ProcessItem);
    // Until the unit is read the page says so, and what the method has written meanwhile.
    std::wstring note = RefusalText(L"units_read_again_text", results[_ProcessItem].GetStatus());
    DtmLib::DtmMethodWizard* wizard = GetWizard();
    if (wizard != nullptr && SensorConfigWritten(*wizard)) note += L"\n" + WrittenSensorConfiguration(*this, L", ");
    SetNote(note);
    ReadUnitAgain();
}

// Repeats the read through _Retry and returns at once; the answer arrives in the callback. The
// result object is shared by both lambdas, so it outlives this call and the callback sees what the
// last attempt read.
void UnitPage::ReadUnitAgain()
{
    // The read lets messages through while it waits: the page's own answer may come meanwhile.
    if (_ReadingUnit || _Retry.IsWaiting()) return;
    // Shared ownership is needed here: a local result would be gone by the time a later attempt
    // fills it.
    auto unit = std::make_shared<DtmLib::ItemValueResult>();
    // A final failure ends the method, since the unit to put back would be unknown. On success
    // this does what ProcessReadResponse does for a good read: the note is cleared, the value goes
    // to the base, and it is noted as held before the sensor's unit is offered.
    const auto answer = [this, unit](DtmLib::StatusCode status) {
        if ((status.GetCode() & DtmLib::StatusCode::kFailureBit) != 0) {
            EndOnRefusal(UnitNotReadKey(), status);
            return;
        }
        SetNote(L"");
        DtmLib::ItemValueResultCollection results;
        results.Add(*unit);
        // The qualified call passes over this class's override, whose remaining steps follow here.
        CWrenRev1DtmMethodPage::ProcessReadResponse(results);
        NoteUnitHeld(*this, _ProcessItem, AsInteger(unit->GetValueRef()));
        OfferSensorUnit();
    };
    // Both callbacks are the same lambda, so however the attempts end, the status is judged in one
    // place. Each attempt starts from an empty result, so no value of an earlier one remains. A
    // failed request counts before the item's status, which says something only once the request
    // went through.
    _Retry.Start(
        m_hWnd,
        [this, unit]() -> DtmLib::StatusCode {
            *unit = DtmLib::ItemValueResult();
            _ReadingUnit = true;
            const DtmLib::StatusCode request = CancellableReadItem(_ProcessItem, *unit);
            _ReadingUnit = false;
            return (request.GetCode() & DtmLib::StatusCode::kFailureBit) != 0 ? request : unit->GetStatus();
        },
        answer, answer);
}

// Preselects the unit written for the sensor when the user answered Yes to the same units. It only
// fills the combo box; the device gets the unit when the user presses Next.
void UnitPage::OfferSensorUnit()
{
    if (!FollowsSensorUnit() || AsInteger(GetMethodValue(kSameUnitsForAll).GetValueRef()) != 1) return;
    const _variant_t chosen = GetMethodValue(kChosenSensorUnit).GetValueRef();
    // An empty method value means that no sensor unit has been accepted yet, so there is nothing
    // to offer.
    if (chosen.vt == VT_EMPTY || _ConfigurationHelper == nullptr) return;
    // Only a unit the page's variable takes (a millivolt or ohm sensor's unit is no temperature's).
    DtmLib::DataItemDefinition* item = _ConfigurationHelper->GetDataItemDefinition(_ProcessItem);
    const DtmLib::EnumerationDefinition* units =
        item != nullptr ? _ConfigurationHelper->GetEnumerationDefinition(item->GetEnumeration()) : nullptr;
    // A code without a label in the enumeration of this page's item is not one the variable takes,
    // and the combo box keeps the unit read from the device.
    if (units == nullptr || units->GetEnumLabel(std::to_wstring(AsInteger(chosen))).empty()) return;
    if (const CComPtr<IDTMDataControl> unit = GetDtmDataControlFromID(kUnitCombo)) {
        _variant_t offered = IntValue(AsInteger(chosen));
        (void)unit->SetUserValue(&offered);
    }
}

// Gives the chosen code, or false when the control has no value or one that does not fit 16 bits.
// Callers then return without writing, which leaves the user on the page.
bool UnitPage::FetchUnit(unsigned& unit, const char* what)
{
    _variant_t value = IntValue(0);
    if (GetDtmControlValue(_ProcessItem, value) == 0 || !AsUnsigned16(value, unit)) {
        DTM_LOG_ERROR(what);
        // The page stays: Cancel, which the base turned off for the step, works again.
        SetButtonEnabled(DtmLib::kMethodCancelButton, _EnableCancel != 0);
        return false;
    }
    return true;
}

// Hands the refusal to the abort page, which can put back what the method changed before it names
// the refusal. Where that page is not found, AbortOnRefusal reports it directly.
void UnitPage::EndOnRefusal(const wchar_t* refusedKey, DtmLib::StatusCode status)
{
    DTM_LOG_ERROR(std::wstring(L"UnitPage::EndOnRefusal ") + refusedKey);
    auto* abortPage = dynamic_cast<AbortAMSensor1Config*>(GetPageByName(kAbortSensorConfigPage));
    if (abortPage == nullptr) {
        AbortOnRefusal(refusedKey, status);
        return;
    }
    // Has to precede the activation, as the abort page decides by the stored refusal how it ends.
    abortPage->SetRefusal(refusedKey, status);
    ActivatePage(kAbortSensorConfigPage);
    // After the activation, so that Cancel on the abort page does not run it again.
    ClearAbortMethods();
}

// ---- SelectTempUnit

int SelectTempUnit::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SelectTempUnit::HandleOKBtnClick");
    unsigned unit = 0;
    if (!FetchUnit(unit, "SelectTempUnit::HandleOKBtnClick GetDtmControlValue Failed")) return 0;
    _variant_t written;
    written.vt = VT_UI2;
    written.uiVal = static_cast<unsigned short>(unit);
    DtmLib::ItemResult result;
    const DtmLib::StatusCode status = WriteItem(_ProcessItem, written, result);

    _variant_t stored;
    stored.vt = VT_UI1;
    stored.bVal = static_cast<unsigned char>(unit & 0xFF);
    SetMethodValue(DtmLib::ItemValue(_ProcessItem, stored));
    // The enumeration of the item's name when there is one, else the item's own enumeration.
    const std::wstring code = std::to_wstring(stored.bVal);
    // Stays empty when there is no configuration helper or no definition of the item; the message
    // is then formatted with an empty name.
    std::wstring label;
    if (_ConfigurationHelper != nullptr) {
        if (_ConfigurationHelper->FindEnumerationDefinition(_ProcessItem) != nullptr) {
            label = GetEnumLabel(_ProcessItem, code);
        } else if (DtmLib::DataItemDefinition* item = _ConfigurationHelper->GetDataItemDefinition(_ProcessItem)) {
            label = GetEnumLabel(item->GetEnumeration(), code);
        }
    }
    const std::wstring message =
        FormatTranslated(GetLocalizedString(L"should_be_used_all_temperature_related_label").GetString(),
                         "SelectTempUnit::HandleOKBtnClick", label);
    if (auto* sameUnits = GetPageByName(kSameUnitsPage)) sameUnits->SetMessage(message);

    if (status.IsSuccess()) {
        NoteUnitsWritten(*this, _ProcessItem, static_cast<int>(unit));
        // Set only after the device took the unit, so OfferSensorUnit does not propose a refused
        // one on the following pages.
        SetMethodValue(DtmLib::ItemValue(kChosenSensorUnit, IntValue(static_cast<int>(unit))));
        ActivatePage(kSameUnitsPage);
    } else {
        DTM_LOG_ERROR("SelectTempUnit::HandleOKBtnClick WriteItem Failed");
        EndOnRefusal(L"sensor_units_refused_text", status);
    }
    return 0;
}

// ---- SelectTemperatureUnits

BOOL SelectTemperatureUnits::OnInitDialog()
{
    CWrenRev1DtmMethodPage::OnInitDialog();
    // Yes is checked from the start, so Next without a choice keeps one unit for all temperatures.
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kSameUnitsYes, kSameUnitsNo, kSameUnitsYes);
    return TRUE;
}

int SelectTemperatureUnits::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SelectTemperatureUnits::HandleOKBtnClick");
    const bool same = m_hWnd != nullptr && ::IsDlgButtonChecked(m_hWnd, kSameUnitsYes) == BST_CHECKED;
    // OfferSensorUnit on the following pages tests this value for 1, so it is stored before any of
    // them is activated.
    SetMethodValue(DtmLib::ItemValue(kSameUnitsForAll, IntValue(same ? 1 : 0)));
    if (same) {
        const int type = AsInteger(GetMethodValue(L"sensor_1_type").GetValueRef());
        // Types below the first thermocouple code and the no-sensor code 250 skip the terminal
        // temperature; the others set its unit first and reach the electronics page from there.
        ActivatePage(type < kFirstThermocoupleType || type == kNoSensorType ? kOtherTemperaturePage
                                                                            : kTerminalTemperaturePage);
        return 0;
    }
    DtmLib::ItemResult result;
    const DtmLib::StatusCode status = WriteItem(L"device_variable_code", IntValue(kSensorDeviceVariable), result);
    if (!status.IsSuccess()) {
        AbortOnError(status);
        return 0;
    }
    RouteCommand155Response(*this);
    return 0;
}

// ---- SelectUnitsUsedTerminalTemperature

BOOL SelectUnitsUsedTerminalTemperature::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    BindUnit();
    return TRUE;
}

int SelectUnitsUsedTerminalTemperature::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SelectUnitsUsedTerminalTemperature::HandleOKBtnClick");
    unsigned unit = 0;
    if (!FetchUnit(unit, "SelectUnitsUsedTerminalTemperature::HandleOKBtnClick GetDtmControlValue Failed")) return 0;
    DtmLib::ItemResult result;
    const DtmLib::StatusCode status = WriteItem(L"cjc_digital_units", IntValue(static_cast<int>(unit)), result);
    if (status.IsSuccess()) {
        // Noted only after a successful write, so the units recorded as changed are those the
        // device took.
        NoteUnitsWritten(*this, L"cjc_digital_units", static_cast<int>(unit));
        ActivatePage(kOtherTemperaturePage);
        return 0;
    }
    EndOnRefusal(L"terminal_units_refused_text", status);
    return 0;
}

// ---- SelectUnitsUsedOtherTemperature

BOOL SelectUnitsUsedOtherTemperature::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    BindUnit();
    return TRUE;
}

// The last unit step: writes the electronics unit, selects the device variable and sends the type
// and connection through the wizard. A refused unit ends the method before anything more is sent.
int SelectUnitsUsedOtherTemperature::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SelectUnitsUsedOtherTemperature::HandleOKBtnClick");
    unsigned unit = 0;
    if (!FetchUnit(unit, "SelectUnitsUsedOtherTemperature::HandleOKBtnClick VariantChangeType Failed")) return 0;
    DtmLib::ItemResult result;
    const DtmLib::StatusCode status = WriteItem(L"ambient_digital_units", IntValue(static_cast<int>(unit)), result);
    if (!status.IsSuccess()) {
        EndOnRefusal(L"electronics_units_refused_text", status);
        return 0;
    }
    NoteUnitsWritten(*this, L"ambient_digital_units", static_cast<int>(unit));
    DtmLib::ItemResult codeResult;
    (void)WriteItem(L"device_variable_code", IntValue(kSensorDeviceVariable), codeResult);
    auto* wizard = dynamic_cast<ConfigureSensorWizard*>(GetWizard());
    // A non-zero return leads to the success page. On 0 this handler activates no page itself, and
    // RouteCommand155Response is used only when the wizard is not a ConfigureSensorWizard.
    if (wizard != nullptr && wizard->SendCommand155() != 0) {
        SetButtonEnabled(DtmLib::kMethodCancelButton, false);
        // Cleared before the success page appears: the configuration is complete, and a registered
        // abort page would undo it on Cancel.
        ClearAbortMethods();
        ActivatePage(kConfigSuccessPage);
    } else if (wizard == nullptr) {
        RouteCommand155Response(*this);
    }
    return 0;
}
