/*
 * Configures what the device's local display shows, using a wizard and two pages. Configurelcd
 * reads the operating mode and offers Disabled or Periodic; Disabled is written at once, while
 * Periodic only stores the mode and opens ConfigurelcdUnit. That page lets the user pick among
 * five variables and writes mode and variables in one request. The pages pass their choices to the
 * wizard as method values, which must be set before its write methods run. Reads that fail are
 * repeated through _Retry, and Next stays off until they succeed or the method ends.
 */
#include "device/methods/display/ConfigureDeviceDisplay.h"

#include "device/methods/common/WizardStart.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <algorithm>
#include <array>
#include <memory>

namespace DisplayNames = Wren::DeviceDisplay;

IMPLEMENT_DYNCREATE(ConfigureDeviceDisplayWizard, DtmLib::DtmMethodWizard)
IMPLEMENT_DYNCREATE(Configurelcd, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(ConfigurelcdUnit, CWrenRev1DtmMethodPage)

const std::wstring& Wren::DeviceDisplay::DisplayItem(int bit)
{
    // The names live in a function-local static, so the returned references stay valid and the
    // table is built on first use, whatever the order of static initialisation.
    static const std::array<std::wstring, 5> items = {L"lcd_display_items_bit0", L"lcd_display_items_bit1",
                                                      L"lcd_display_items_bit2", L"lcd_display_items_bit3",
                                                      L"lcd_display_items_bit4"};
    // Valid bits are 0 to 4; at() throws std::out_of_range for anything else, including a negative
    // bit, which the cast turns into a huge index.
    return items.at(static_cast<std::size_t>(bit));
}

// Types from 129 up have the terminal temperature, except 250: 128 gives false, 129 true, 250
// false and 251 true.
bool Wren::DeviceDisplay::HasTerminalTemperature(int sensorType) { return sensorType >= 129 && sensorType != 250; }

// ---- ConfigureDeviceDisplayWizard

BOOL ConfigureDeviceDisplayWizard::OnInitDialog()
{
    DTM_SCOPE_TRACE("ConfigureDeviceDisplayWizard::OnInitDialog");
    (void)DtmLib::DtmMethodWizard::OnInitDialog();
    if (!Wren::ShowProtectionPage(*this)) SetActivePageByName(DisplayNames::kModePage);
    return 0;
}

void ConfigureDeviceDisplayWizard::ShowResponse(DtmLib::StatusCode status)
{
    // What was not done first, then the device's answer.
    if (DtmLib::DtmMethodPage* page = GetPageByName(DisplayNames::kResponsePage)) {
        const wchar_t* text = CWrenRev1DtmMethodPage::NoAnswer(status) ? L"local_display_no_answer_text"
                                                                       : L"local_display_not_configured_text";
        page->SetMessage(std::wstring(page->GetLocalizedString(text).GetString()) + L" " +
                         page->GetStatusDescription(status));
    }
    SetActivePageByName(DisplayNames::kResponsePage);
}

// Writes the mode alone, for the Disabled choice. Configurelcd must have stored the mode as a
// method value before it calls this.
void ConfigureDeviceDisplayWizard::WriteDisplayMode()
{
    DTM_SCOPE_TRACE("ConfigureDeviceDisplayWizard::WriteDisplayMode");
    DtmLib::ItemValue mode(DisplayNames::kOperatingMode, GetMethodValue(DisplayNames::kOperatingMode).GetValueRef());
    DtmLib::ItemResult result;
    // Failure is the starting value, so that a wizard without a readWrite object ends on the
    // response page instead of reporting a configured display.
    result.SetStatus(DtmLib::kStatusFailure);
    if (readWrite != nullptr) (void)readWrite->WriteItem(mode, result);
    // A warning counts as done here.
    if ((result.GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) != 0) {
        DTM_LOG_ERROR("ConfigureDeviceDisplayWizard::WriteDisplayMode write failed for lcd_operating_mode");
        ShowResponse(result.GetStatus());
        return;
    }
    SetActivePageByName(DisplayNames::kConfiguredPage);
}

// Sends the mode and the five variable choices in one request, all taken from method values. The
// mode comes from Configurelcd and the variables from ConfigurelcdUnit, so both pages must have
// stored theirs first.
void ConfigureDeviceDisplayWizard::WriteDisplayConfiguration()
{
    DTM_SCOPE_TRACE("ConfigureDeviceDisplayWizard::WriteDisplayConfiguration");
    DtmLib::ItemValueCollection values;
    values.Add(
        DtmLib::ItemValue(DisplayNames::kOperatingMode, GetMethodValue(DisplayNames::kOperatingMode).GetValueRef()));
    for (int bit = 0; bit < 5; ++bit) {
        const std::wstring& item = DisplayNames::DisplayItem(bit);
        values.Add(DtmLib::ItemValue(item, GetMethodValue(item).GetValueRef()));
    }
    DtmLib::ItemResultCollection results;
    // A negative request means that nothing was sent. It is the starting value, so a missing
    // readWrite object takes the failure path below.
    long request = -1;
    if (readWrite != nullptr) request = readWrite->WriteItems(values, results);
    // Failure holds unless the request went out and the results contain an entry for the mode,
    // whose status then decides.
    DtmLib::StatusCode status = DtmLib::kStatusFailure;
    if (request >= 0 && results.Contains(DisplayNames::kOperatingMode))
        status = results[DisplayNames::kOperatingMode].GetStatus();
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR("ConfigureDeviceDisplayWizard::WriteDisplayConfiguration write failed for lcd_operating_mode");
        ShowResponse(status);
        return;
    }
    SetActivePageByName(DisplayNames::kConfiguredPage);
}

// ---- Configurelcd

Configurelcd::Configurelcd() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL Configurelcd::OnInitDialog()
{
    DTM_SCOPE_TRACE("Configurelcd::OnInitDialog");
    if (!_ProcessItem.empty()) _ReadItems.Add(DtmLib::Item(_ProcessItem));
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL Configurelcd::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    // Off until the mode has been read; the read of the activation may answer at once.
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    return TRUE;
}

// Uses the first answer that holds the mode to preset the choice. The subscription is stopped as
// soon as there is a choice or an answer for the mode, so a later answer cannot overwrite what the
// user picked.
void Configurelcd::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("Configurelcd::ProcessReadResponse");
    // Without a window there are no radio buttons to query or set, so a late answer is dropped.
    if (m_hWnd == nullptr) return;
    const bool chosen = ::IsDlgButtonChecked(m_hWnd, kDisabled) == BST_CHECKED ||
                        ::IsDlgButtonChecked(m_hWnd, kPeriodic) == BST_CHECKED;
    if (chosen) {
        // A later answer, or the first one of a new activation: the choice stays, and both
        // buttons that the activation turned off work again.
        StopSubscription();
        SetButtonEnabled(DtmLib::kMethodOkButton, true);
        SetButtonEnabled(DtmLib::kMethodCancelButton, true);
        return;
    }
    // An answer without the mode leaves both buttons off and the subscription running, so a later
    // answer can still bring it.
    if (!results.Contains(_ProcessItem)) return;
    DtmLib::ItemValueResult& mode = results[_ProcessItem];
    StopSubscription();
    // Cancel comes back before the status is looked at, so the user can leave even while a failed
    // read is being repeated.
    SetButtonEnabled(DtmLib::kMethodCancelButton, true);
    if ((mode.GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) != 0) {
        // The mode is unknown: nothing is offered until it is read (busy repeated); a mode that
        // cannot be read ends the method naming the read.
        DTM_LOG_ERROR(L"Configurelcd::ProcessReadResponse read failed for " + _ProcessItem);
        // A repeat that is already waiting is left alone; starting another would have two reads
        // answer for the same page.
        if (!_Retry.IsWaiting()) ReadModeAgain();
        return;
    }
    ShowMode(mode);
}

void Configurelcd::ShowMode(const DtmLib::ItemValueResult& mode)
{
    const int value = AsInteger(mode.GetValueRef());
    // Mode 0 checks Disabled and mode 1 leaves neither choice checked; any other value, such as 2,
    // checks Periodic.
    const int choice = value == 0 ? kDisabled : value == 1 ? kNoChoice : kPeriodic;
    ::CheckRadioButton(m_hWnd, kDisabled, kPeriodic, choice);
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
}

void Configurelcd::ReadModeAgain()
{
    // The result is shared between the read and the answer, because repeated attempts outlive this
    // call and a local variable would be gone by then.
    auto mode = std::make_shared<DtmLib::ItemValueResult>();
    const auto answer = [this, mode](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            AbortOnRefusal(L"local_display_mode_not_read_text", status);
            return;
        }
        ShowMode(*mode);
    };
    // The first function makes one attempt and returns its status. It clears the shared result
    // beforehand, so an attempt cannot pass on the status of the one before. Both ways of
    // finishing use the same answer function, which tells success from failure by the status.
    _Retry.Start(
        m_hWnd,
        [this, mode] {
            *mode = DtmLib::ItemValueResult();
            (void)ReadItem(_ProcessItem, *mode);
            return mode->GetStatus();
        },
        answer, answer);
}

int Configurelcd::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("Configurelcd::HandleOKBtnClick");
    // Nothing checked (the device is in a mode neither choice shows) counts as "Disabled".
    const bool periodic = m_hWnd != nullptr && ::IsDlgButtonChecked(m_hWnd, kPeriodic) == BST_CHECKED;
    const int mode = periodic ? DisplayNames::kModePeriodic : DisplayNames::kModeDisabled;
    SetMethodValue(DtmLib::ItemValue(DisplayNames::kOperatingMode, IntValue(mode)));
    // Periodic writes nothing yet, because the variables are still to be chosen; the next page
    // causes mode and variables to be written together.
    if (periodic) {
        ActivatePage(DisplayNames::kUnitPage);
        return 0;
    }
    if (auto* wizard = dynamic_cast<ConfigureDeviceDisplayWizard*>(GetWizard())) wizard->WriteDisplayMode();
    return 0;
}

// ---- ConfigurelcdUnit

ConfigurelcdUnit::ConfigurelcdUnit() : CWrenRev1DtmMethodPage(kDialogId) {}

namespace {

// What Next writes back (the five variables) and what decides the choices (the sensor type).
const std::array<std::wstring, 6>& UnitPageItems()
{
    // The first five entries follow the bit numbers; the sensor type comes last and is read only,
    // never part of the write.
    static const std::array<std::wstring, 6> items = {DisplayNames::DisplayItem(0), DisplayNames::DisplayItem(1),
                                                      DisplayNames::DisplayItem(2), DisplayNames::DisplayItem(3),
                                                      DisplayNames::DisplayItem(4), DisplayNames::kSensorType};
    return items;
}

// Only the failure bit counts, so a read that ends with a warning is taken as read.
bool ReadFailed(DtmLib::StatusCode status) { return (status.GetCode() & DtmLib::StatusCode::kFailureBit) != 0; }

}  // namespace

// True once every item of the page has been read successfully at least once. _Read gathers names
// over several answers, so the items need not arrive together.
bool ConfigurelcdUnit::AllRead() const
{
    return std::all_of(UnitPageItems().begin(), UnitPageItems().end(),
                       [this](const std::wstring& item) { return _Read.count(item) != 0; });
}

void ConfigurelcdUnit::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("ConfigurelcdUnit::ProcessReadResponse");
    bool failed = false;
    for (const std::wstring& item : UnitPageItems()) {
        if (!results.Contains(item)) continue;
        // A failed item stays out of _Read, which is what makes ReadMissing ask for it again.
        if (ReadFailed(results[item].GetStatus())) {
            DTM_LOG_ERROR(L"ConfigurelcdUnit::ProcessReadResponse read failed for " + item);
            failed = true;
        } else {
            _Read.insert(item);
        }
    }
    // The terminal temperature box depends on the sensor type, so it is touched only when this
    // answer holds a valid type; otherwise it keeps its state.
    if (results.Contains(DisplayNames::kSensorType) && !ReadFailed(results[DisplayNames::kSensorType].GetStatus())) {
        const int sensorType = AsInteger(results[DisplayNames::kSensorType].GetValueRef());
        const bool terminal = DisplayNames::HasTerminalTemperature(sensorType);
        if (const CComPtr<IDtmControl> box = GetDtmControlFromID(kTerminalTemperature))
            (void)box->put_Enable(terminal ? VARIANT_TRUE : VARIANT_FALSE);
        // An edit of a box that has just been disabled no longer counts.
        if (!terminal) (void)ClearHot(kTerminalTemperature);
    }
    DtmLib::DtmUIBase::ProcessReadResponse(results);
    // A failure matters only while something is still unread. If the sensor type fails now but all
    // six items were read earlier, no new read starts.
    if (failed && !AllRead() && m_hWnd != nullptr) ReadMissing();
}

// Reads the items that are not in _Read yet, with Next off meanwhile. A good answer goes through
// ProcessReadResponse like any other; a failure ends the method with a text that names the read.
void ConfigurelcdUnit::ReadMissing()
{
    // The read lets messages through while it waits: the page's own answer may come meanwhile.
    if (_ReadingMissing || _Retry.IsWaiting()) return;
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    auto results = std::make_shared<DtmLib::ItemValueResultCollection>();
    const auto answer = [this, results](DtmLib::StatusCode status) {
        if (ReadFailed(status)) {
            AbortOnRefusal(L"local_display_variables_not_read_text", status);
            return;
        }
        // Every requested item was found without a failure by now, so this call marks them as read
        // and does not come back to ReadMissing.
        ProcessReadResponse(*results);
        SetButtonEnabled(DtmLib::kMethodOkButton, true);
    };
    _Retry.Start(
        m_hWnd,
        [this, results]() -> DtmLib::StatusCode {
            // The list is built anew for each attempt, since the page's own answer may have
            // delivered some items in between. With two of six read, four are requested.
            DtmLib::ItemCollection items;
            for (const std::wstring& item : UnitPageItems())
                if (_Read.count(item) == 0) items.Add(DtmLib::Item(item));
            *results = DtmLib::ItemValueResultCollection();
            // Set only around the blocking read: a failed answer handled inside it would otherwise
            // start a second read.
            _ReadingMissing = true;
            const DtmLib::StatusCode request = CancellableReadItems(items, *results);
            _ReadingMissing = false;
            for (const DtmLib::Item& item : items) {
                // An item without a result counts as failed; otherwise it would never enter _Read
                // and Next would be turned on too early.
                if (!results->Contains(item.GetName())) return DtmLib::kStatusFailure;
                if (ReadFailed((*results)[item.GetName()].GetStatus())) return (*results)[item.GetName()].GetStatus();
            }
            return ReadFailed(request) ? request : DtmLib::kStatusSuccess;
        },
        answer, answer);
}

void ConfigurelcdUnit::OnBtnOk()
{
    // The edit marks are dropped before the base handles Next, as the boxes are sent only through
    // the wizard's combined request.
    for (const int box : {kSensor, kPercentOfRange, kTerminalTemperature, kElectronicsTemperature, kSupplyVoltage})
        (void)ClearHot(box);
    DtmLib::DtmMethodPage::OnBtnOk();
}

int ConfigurelcdUnit::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigurelcdUnit::HandleOKBtnClick");
    // A variable not read would be written as the box shows it, unchecked.
    if (!AllRead()) {
        ReadMissing();
        // The base turned Cancel off for the step; the read can be cancelled.
        SetButtonEnabled(DtmLib::kMethodCancelButton, _EnableCancel != 0);
        return 0;
    }
    // The values are gathered here first and become method values only after all checks, so a
    // control that cannot be read or an empty choice leaves the stored ones unchanged.
    DtmLib::ItemValueCollection chosen;
    bool any = false;
    for (int bit = 0; bit < 5; ++bit) {
        const std::wstring& item = DisplayNames::DisplayItem(bit);
        _variant_t value;
        if (GetDtmControlValue(item, value) == 0) {
            DTM_LOG_ERROR(L"ConfigurelcdUnit::HandleOKBtnClick GetDtmControlValue failed for " + item);
            return 0;
        }
        // One non-zero box is enough: 0, 0, 1, 0, 0 passes, five zeros lead to the warning.
        any = any || AsInteger(value) != 0;
        chosen.Add(DtmLib::ItemValue(item, value));
    }
    // A periodic display of no variable would cycle through nothing: refused, nothing written.
    if (!any) {
        ShowWarning(GetLocalizedString(L"local_display_no_variable_text").GetString());
        return 0;
    }
    // This has to come before the wizard's write, which takes the five variables from the method
    // values and not from the controls.
    for (const DtmLib::ItemValue& value : chosen) SetMethodValue(value);
    if (auto* wizard = dynamic_cast<ConfigureDeviceDisplayWizard*>(GetWizard())) wizard->WriteDisplayConfiguration();
    return 0;
}
