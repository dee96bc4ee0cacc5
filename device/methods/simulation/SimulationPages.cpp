/*
 * Takes a simulated value and status from the user, applies them to the device, shows what the
 * device then reports and ends the simulation again. The entry and status pages leave their input
 * in method values, and SimulationIsBeingApplied writes it after switching fast update on. Two
 * flags, kSimulationApplied and kFastUpdateOn, record what the device holds or may hold; the
 * ending code acts on them and clears each one once the device accepts the undoing.
 * DeactivateSimulation is a separate chain that ends the simulation of one variable per page and
 * collects the failures for the last page.
 */
#include "device/methods/simulation/SimulationPages.h"

#include "device/methods/sensor/TranslatedFormat.h"
#include "device/methods/simulation/SimulatedVariables.h"
#include "device/model/ItemValues.h"

#include "DtmLib/data/ValueFormat.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

IMPLEMENT_DYNCREATE(EnterFixedSimulatedValue, MethodTextBoxPage)
IMPLEMENT_DYNCREATE(SelectDeviceVariableStatus, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(SimulationIsBeingApplied, SimulationEndingPage)
IMPLEMENT_DYNCREATE(SupplyVoltageFixed, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(AbortOriginalOutputVoltage, SimulationEndingPage)
IMPLEMENT_DYNCREATE(DeactivateSimulation, CWrenRev1DtmMethodPage)

namespace {

constexpr std::uint32_t kSimulationUpdateFailure = 0x04000008u;
constexpr int kSimulationFastUpdateInterval = 600;
constexpr wchar_t kFastUpdateItem[] = L"time_interval_setup";
constexpr int kFastUpdateOff = 0;
// A busy device is asked again up to this many times before the page says what it still holds.
constexpr int kRestoreBusyBound = 20;
// The refusals of an attempt to apply a simulation: the fast update interval, the simulated value.
constexpr wchar_t kFastUpdateRefusedText[] = L"simulation_fast_update_refused_text";
constexpr wchar_t kSimulationRefusedText[] = L"simulation_refused_text";

// Tests the top bit alone, so a warning is no error here, although IsSuccess may still turn it
// down. The choice between the two tests decides whether a warning stops a step.
bool SimulationError(DtmLib::StatusCode status) { return (status.GetCode() & 0x80000000u) != 0; }

// A write the device did not answer, or did not finish: it may have taken it.
bool Unanswered(DtmLib::StatusCode status) { return CWrenRev1DtmMethodPage::NoAnswer(status); }
constexpr wchar_t kSimulationUnansweredText[] = L"simulation_unanswered_text";
constexpr wchar_t kFastUpdateUnansweredText[] = L"simulation_fast_update_unanswered_text";

_variant_t SimulatedReal4(float value)
{
    _variant_t variant;
    variant.vt = VT_R4;
    variant.fltVal = value;
    return variant;
}

}  // namespace

// ---- EnterFixedSimulatedValue

void EnterFixedSimulatedValue::Bind()
{
    // Runs when the page is created and at each activation, because the user can come back to this
    // page from SupplyVoltageFixed to fix another value.
    ShowLabelText(kTextBoxMessage, _Message);
    (void)SetDtmDataControlName(kTextBoxEntry, _ProcessItem);
    (void)SetDtmDataControlName(kTextBoxUnit, _UnitItem);
}

BOOL EnterFixedSimulatedValue::OnInitDialog()
{
    _WndHandle = m_hWnd;
    Bind();
    // Calls DtmPropertyPage directly and so passes over the OnInitDialog of the classes between.
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL EnterFixedSimulatedValue::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    Bind();
    return TRUE;
}

int EnterFixedSimulatedValue::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("EnterFixedSimulatedValue::HandleOKBtnClick");
    double typed = 0.0;
    // An entry that is not accepted is replaced by the previous value, and the page stays without
    // storing anything.
    if (!TypedNumber(_ProcessItem, false, &typed)) {
        PutPreviousValue(kTextBoxEntry);
        return 0;
    }
    // The number is narrowed to the four-byte float the device value uses, so 3.3 is kept as about
    // 3.29999995. Apply later fetches it through the variable's entered item.
    SetMethodValue(DtmLib::ItemValue(_ProcessItem, SimulatedReal4(static_cast<float>(typed))));
    return GoToNextPage();
}

// ---- SelectDeviceVariableStatus

BOOL SelectDeviceVariableStatus::OnInitDialog()
{
    CWrenRev1DtmMethodPage::OnInitDialog();
    // One class serves both the quality and the limit status page; the process item tells which.
    // The limit status page keeps the labels of its dialog template.
    const bool quality = IsQualityItem(_ProcessItem);
    if (quality && m_hWnd != nullptr) {
        const wchar_t* labels[] = {L"Bad", L"Poor accuracy", L"Manual / Fixed", L"Good"};
        for (int i = 0; i < 4; ++i) ::SetDlgItemTextW(m_hWnd, kStatusButtons[i], labels[i]);
    }
    // The preselection is the status found before the method, not an earlier choice of the user. A
    // stored 2 checks the third button; a value outside 0 to 3, such as 7, checks the first.
    const int stored = AsInteger(GetMethodValue(quality ? kDataQuality : kLimitStatus).GetValueRef());
    const int checked = stored >= 0 && stored <= 3 ? kStatusButtons[stored] : kStatusButtons[0];
    // CheckRadioButton clears the identifiers from the first to the last button, so the four have
    // to form one range.
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kStatusButtons[0], kStatusButtons[3], checked);
    return TRUE;
}

int SelectDeviceVariableStatus::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SelectDeviceVariableStatus::HandleOKBtnClick");
    // The choice stays 0 when no button is checked or the page has no window.
    unsigned char choice = 0;
    for (unsigned char i = 0; i < 4; ++i) {
        if (m_hWnd != nullptr && ::IsDlgButtonChecked(m_hWnd, kStatusButtons[i]) == BST_CHECKED) choice = i;
    }
    _variant_t value;
    value.vt = VT_UI1;
    value.bVal = choice;
    // The button's index is the status code itself. Stored under the process item, it is what
    // Apply reads as the variable's quality or limit status.
    SetMethodValue(DtmLib::ItemValue(_ProcessItem, value));
    return GoToNextPage();
}

// ---- SimulationIsBeingApplied

BOOL SimulationIsBeingApplied::OnSetActive() { return ActivateWaitingPage(); }

void SimulationIsBeingApplied::OnTimer(UINT_PTR timerId)
{
    if (TakePageTimer(timerId)) Apply();
}

// The order matters: the abort method is registered, fast update goes on, the value is written and
// then read back. A failure at any of these steps leaves through a page that tells it, with the
// flags showing what has to be undone.
void SimulationIsBeingApplied::Apply()
{
    DTM_SCOPE_TRACE("SimulationIsBeingApplied::Apply");
    // Registered before the first write, so that leaving from here on undoes it. The check
    // prevents a second registration when the user fixes another value and this page runs again.
    if (!IsAbortMethodAdded(kAbortSimulationPage)) AddAbortMethod(kAbortSimulationPage, true);
    const SimulatedVariable* variable = SimulatedVariableOfItem(_ProcessItem);
    if (variable == nullptr) {
        DTM_LOG_ERROR(L"SimulationIsBeingApplied no variable for " + _ProcessItem);
        AbortOnError(DtmLib::kStatusFailure);
        return;
    }
    // On failure SwitchFastUpdateOn has already opened the page that tells the refusal.
    if (!SwitchFastUpdateOn()) return;

    float entered = 0.0f;
    try {
        entered = GetMethodValue(variable->entered).GetFloatValue();
    } catch (...) {
        DTM_LOG_ERROR("SimulationIsBeingApplied no entered value");
    }
    // Quality and limit status are the user's choices, while the family status is the one the
    // device reported at the start. "Manual / Fixed" (2) with limit status 3 and family status 0
    // gives (8 | 3) << 4 = 176.
    const int statusByte = SimulationStatusByte(AsInteger(GetMethodValue(variable->quality).GetValueRef()),
                                                AsInteger(GetMethodValue(variable->limitStatus).GetValueRef()),
                                                AsInteger(GetMethodValue(kDeviceFamilyStatus).GetValueRef()));
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(variable->code, IntValue(1)));
    values.Add(DtmLib::ItemValue(variable->fixedValue, SimulatedReal4(entered)));
    values.Add(DtmLib::ItemValue(variable->statusByte, IntValue(statusByte)));
    DtmLib::ItemResultCollection results;
    const DtmLib::StatusCode request = CancellableWriteItems(values, results);
    // WriteStatus joins the outcome of the request with the results of the single items; -1 stands
    // for a request that failed as a whole.
    DtmLib::StatusCode status = WriteStatus(SimulationError(request) ? -1 : 0, values, results);
    // Tested before the refusal below, because a missing answer is an error too and would
    // otherwise be handled as if the device had taken nothing.
    if (SimulationError(status) && Unanswered(status)) {
        // Not refused: the device may simulate the value. The abort method ends the simulation as if
        // it had been taken, and its page tells what became of it.
        SetMethodValue(DtmLib::ItemValue(kSimulationApplied, IntValue(1)));
        SetMethodValue(DtmLib::ItemValue(kSimulatedValueWritten, SimulatedReal4(entered)));
        KeepRefusal(kSimulationUnansweredText, status);
        AbortOnRefusal(kSimulationUnansweredText, status);
        return;
    }
    if (SimulationError(status)) {
        // The abort method stays: it switches fast update off again (and ends an earlier value), and
        // its page tells the refusal.
        KeepRefusal(kSimulationRefusedText, status);
        // A locked device gets its own page. The refusal is kept beforehand in either case, so the
        // abort page can still tell it.
        if (status.GetCode() == kStatusAccessRestricted) {
            ActivatePage(L"HartLockIsEnabled");
        } else {
            AbortOnRefusal(kSimulationRefusedText, status);
        }
        return;
    }
    // A refusal of an earlier attempt no longer counts once a value was taken; left in place, it
    // would send the abort page's Next to the cancel page.
    SetMethodValue(DtmLib::ItemValue(kSimulationRefusal, _variant_t(L"")));
    // Set before the read-back, because EndAppliedSimulation ends a simulation only when this flag
    // is 1 and a failed read-back relies on it.
    SetMethodValue(DtmLib::ItemValue(kSimulationApplied, IntValue(1)));
    SetMethodValue(DtmLib::ItemValue(kSimulatedValueWritten, SimulatedReal4(entered)));

    DtmLib::ItemValueResultCollection readBack;
    status = ReadBack(*variable, readBack);
    // A simulated variable may report its update failure and still carry the value, so that one
    // code goes on to the result page.
    if (!status.IsSuccess() && status.GetCode() != kSimulationUpdateFailure) {
        // The device took the value: it is not left simulating a reading nobody has seen.
        const std::wstring outcome = EndAppliedSimulation();
        // The abort methods are dropped only when both flags are cleared; otherwise they remain
        // for another try. The note follows AbortOnError so that it goes to the page active after
        // it.
        if (!LeftOnInTheDevice()) ClearAbortMethods();
        AbortOnError(status);
        NoteOnActivePage(outcome);
        return;
    }

    const DtmLib::ItemValueResult& reported = readBack[variable->value];
    std::wstring valueText;
    float value = 0.0f;
    // A value that cannot be converted is shown through the text for "nan", which takes the units
    // alone.
    try {
        valueText = reported.GetStringValue();
        value = reported.GetFloatValue();
    } catch (...) {
        valueText = L"nan";
    }
    std::wstring unitsText;
    try {
        unitsText = readBack[variable->units].GetStringValue();
    } catch (...) {
    }
    // The unit is read as a code and turned into its label here; a unit that cannot be fetched as
    // text leaves the code empty.
    const std::wstring units = GetEnumLabel(_UnitItem, unitsText);
    const std::wstring resultText = GetLocalizedString(variable->resultText).GetString();
    // A large value shows the digits the float holds, not dozens in fixed notation.
    const std::wstring large = DtmLib::LargeValueFormat(resultText, static_cast<double>(value));
    // The arguments have to match the chosen text: the NaN text takes the units alone, the usual
    // one a number and the units, and the large value format the digits as text and the units.
    // Passing the number to the last would not fit its placeholders.
    const std::wstring message =
        IsNanValueString(valueText) ? FormatTranslated(GetLocalizedString(variable->nanResultText).GetString(),
                                                       "SimulationIsBeingApplied::OnTimer", units)
        : large.empty()
            ? FormatTranslated(resultText, "SimulationIsBeingApplied::OnTimer", static_cast<double>(value), units)
            : FormatTranslated(large, "SimulationIsBeingApplied::OnTimer", DtmLib::ShortestFloatText(value), units);
    // The message is set before the page is activated, because SupplyVoltageFixed shows its
    // message while it is being created.
    if (auto* result = GetPageByName(L"SupplyVoltageFixed")) result->SetLocalizedMessage(message);
    // Primes the entry with the value the device reports, in case the user fixes another one. Its
    // result is ignored, since the simulation already runs.
    DtmLib::ItemResult primed;
    (void)WriteItem(variable->entered, SimulatedReal4(value), primed);
    ActivatePage(L"SupplyVoltageFixed");
}

// Succeeds only with a result for each of the four items, which lets the caller index the
// collection by item name.
DtmLib::StatusCode SimulationIsBeingApplied::ReadBack(const SimulatedVariable& variable,
                                                      DtmLib::ItemValueResultCollection& readBack)
{
    DtmLib::ItemCollection items;
    for (const wchar_t* name : {variable.limitStatus, variable.quality, variable.value, variable.units})
        items.Add(DtmLib::Item(name));
    DtmLib::StatusCode status;
    // One first read and up to 20 repeats, 21 in all, with a repeat only while the device is busy.
    // If it stays busy, that status is returned and the caller ends the simulation.
    for (int attempt = 0; attempt <= kRestoreBusyBound; ++attempt) {
        // Emptied for each attempt, so that the size check below counts the results of this read
        // and not of an earlier one.
        readBack = DtmLib::ItemValueResultCollection();
        const DtmLib::StatusCode request = CancellableReadItems(items, readBack);
        status = DtmLib::StatusCode();
        (void)DtmLib::DtmMethodWizard::CheckReadResults(readBack, &status);
        // A request error is used when the items themselves show no failure; an item's own status
        // says more and is kept.
        if (SimulationError(request) && status.IsSuccess()) status = request;
        if (status.IsSuccess() && readBack.size() < items.size()) status = DtmLib::kStatusFailure;
        if (status.GetCode() != kStatusBusy) break;
    }
    return status;
}

// False means that the page telling the failure is already open, so the caller just returns.
bool SimulationIsBeingApplied::SwitchFastUpdateOn()
{
    DtmLib::ItemResult fastUpdate;
    const DtmLib::StatusCode status = WriteItem(kFastUpdateItem, IntValue(kSimulationFastUpdateInterval), fastUpdate);
    // A warning counts as failure here too. After a plain refusal the flag is not set, and the
    // ending code then sends no switch-off for this attempt.
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR("SimulationIsBeingApplied::SwitchFastUpdateOn WriteItem failed for time_interval_setup");
        // Unanswered, the device may update fast: it is switched off as if it had been taken.
        const wchar_t* words = Unanswered(status) ? kFastUpdateUnansweredText : kFastUpdateRefusedText;
        if (Unanswered(status)) SetMethodValue(DtmLib::ItemValue(kFastUpdateOn, IntValue(1)));
        KeepRefusal(words, status);
        AbortOnRefusal(words, status);
        return false;
    }
    SetMethodValue(DtmLib::ItemValue(kFastUpdateOn, IntValue(1)));
    return true;
}

// Keeps the finished text and not the status, so that the ending pages can show it without knowing
// which write was refused.
void SimulationIsBeingApplied::KeepRefusal(const wchar_t* textKey, DtmLib::StatusCode status)
{
    SetMethodValue(DtmLib::ItemValue(kSimulationRefusal, _variant_t(RefusalText(textKey, status).c_str())));
}

// ---- SupplyVoltageFixed

BOOL SupplyVoltageFixed::OnInitDialog()
{
    CWrenRev1DtmMethodPage::OnInitDialog();
    // From here on the wizard's closing also sees the simulation through this flag, besides
    // kSimulationApplied.
    SetMethodValue(DtmLib::ItemValue(kSimulateStatus, IntValue(1)));
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kFixAnotherYes, kFixAnotherNo, kFixAnotherYes);
    ShowMessageText(_Message);
    return TRUE;
}

int SupplyVoltageFixed::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SupplyVoltageFixed::HandleOKBtnClick");
    // Yes returns to the entry page while the present value stays simulated; the next Apply
    // overwrites it, and the registered abort method still covers it.
    if (m_hWnd != nullptr && ::IsDlgButtonChecked(m_hWnd, kFixAnotherYes) == BST_CHECKED) {
        ActivatePage(L"EnterFixedSimulatedValue");
        return 0;
    }
    // No leaves through the abort methods, the same way a cancelled method ends its simulation.
    // kSimulationApplied remains 1 until the device accepts the end, so closing the wizard tries
    // again even though this status is already 0.
    SetMethodValue(DtmLib::ItemValue(kSimulateStatus, IntValue(0)));
    (void)ExecuteAbortMethods();
    return 0;
}

// ---- AbortOriginalOutputVoltage

BOOL AbortOriginalOutputVoltage::OnInitDialog()
{
    // The device is written while the page is created and not in OnSetActive, so activating the
    // page again does not repeat the writes.
    DTM_SCOPE_TRACE("AbortOriginalOutputVoltage::OnInitDialog");
    CWrenRev1DtmMethodPage::OnInitDialog();
    (void)WriteSimulateBattery();
    return TRUE;
}

BOOL AbortOriginalOutputVoltage::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    // The page already is the undoing, so Cancel has nothing left to stop. It is disabled last,
    // after the calls that set up the buttons.
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

int AbortOriginalOutputVoltage::WriteSimulateBattery()
{
    DTM_SCOPE_TRACE("AbortOriginalOutputVoltage::WriteSimulateBattery");
    const std::wstring outcome = EndAppliedSimulation();
    ShowMessageText(outcome);
    std::wstring refusal;
    try {
        refusal = GetMethodValue(kSimulationRefusal).GetStringValue();
    } catch (...) {
    }
    // Either a flag still set or a kept refusal counts. An unanswered write that was then ended
    // clears both flags, but its kept text still makes this true, because the simulation was never
    // confirmed.
    _Refused = LeftOnInTheDevice() || !refusal.empty();
    // A simulation the device refused, or whose end it refused, completed nothing: Next ends on the
    // cancel page, which names what stays on.
    if (_Refused) NoteOnCancelPage(outcome);
    return 1;
}

int AbortOriginalOutputVoltage::HandleOKBtnClick()
{
    // With nothing refused, Next follows the base page; otherwise the method ends as cancelled.
    if (!_Refused) return CWrenRev1DtmMethodPage::HandleOKBtnClick();
    ActivatePage(DtmLib::kMethodCancelPage);
    return 0;
}

// ---- SimulationEndingPage

bool SimulationEndingPage::LeftOnInTheDevice()
{
    // Judges by the method's own flags without asking the device, so a write that got no answer
    // counts as left on.
    return AsInteger(GetMethodValue(kSimulationApplied).GetValueRef()) == 1 ||
           AsInteger(GetMethodValue(kFastUpdateOn).GetValueRef()) == 1;
}

// Ends the simulation if one is applied, then switches fast update off in either case, and returns
// the sentences for the user. The caller learns through LeftOnInTheDevice whether something stayed
// on, not through the text.
std::wstring SimulationEndingPage::EndAppliedSimulation()
{
    DTM_SCOPE_TRACE("SimulationEndingPage::EndAppliedSimulation");
    std::wstring message;
    if (AsInteger(GetMethodValue(kSimulationApplied).GetValueRef()) != 1) {
        // The device took no simulated value: there is no simulation to end. Its refusal, when it
        // refused one, is what the page tells.
        SetMethodValue(DtmLib::ItemValue(kSimulateStatus, IntValue(0)));
        std::wstring refusal;
        try {
            refusal = GetMethodValue(kSimulationRefusal).GetStringValue();
        } catch (...) {
        }
        message =
            refusal.empty() ? std::wstring(GetLocalizedString(L"simulation_not_applied_text").GetString()) : refusal;
    } else {
        // The fast interval is written once more ahead of the end. A failure is only logged,
        // because the end of the simulation is attempted regardless.
        DtmLib::ItemResult fastUpdate;
        const DtmLib::StatusCode fastUpdateStatus =
            WriteItem(kFastUpdateItem, IntValue(kSimulationFastUpdateInterval), fastUpdate);
        if (!fastUpdateStatus.IsSuccess())
            DTM_LOG_ERROR(
                "AbortOriginalOutputVoltage::WriteItemAndReportError WriteItem falied for item time_interval_setup");
        const SimulatedVariable* variable = SimulatedVariableOfItem(_ProcessItem);
        if (variable == nullptr) {
            // The read-back page's process item is the code item as well; any other names the method's variable.
            std::wstring methodType;
            try {
                methodType = GetMethodValue(kSimulateMethodType).GetStringValue();
            } catch (...) {
            }
            variable = SimulatedVariableOfMethodType(methodType);
        }
        DtmLib::ItemValueCollection values;
        // The status byte the variable had: the device keeps the byte written, and reports it.
        const int statusFound = SimulationStatusByte(AsInteger(GetMethodValue(kDataQuality).GetValueRef()),
                                                     AsInteger(GetMethodValue(kLimitStatus).GetValueRef()),
                                                     AsInteger(GetMethodValue(kDeviceFamilyStatus).GetValueRef()));
        // An empty written value is left out by SimulationEndValues. Without a known variable
        // there is no status item to name, so code 0 goes to the process item alone.
        if (variable != nullptr) {
            const _variant_t written = GetMethodValue(kSimulatedValueWritten).GetValueRef();
            values = SimulationEndValues(*variable, statusFound, &written);
        } else {
            values.Add(DtmLib::ItemValue(_ProcessItem, IntValue(0)));
        }
        DtmLib::ItemResultCollection results;
        const long request = WriteItems(values, results);
        const DtmLib::StatusCode status = WriteStatus(request, values, results);
        if (!status.IsSuccess()) {
            // Still applied, as far as anyone knows: the page says so, and closing the wizard tries
            // again. Fast update goes off all the same: the method leaves no setting of its work on.
            DTM_LOG_ERROR("AbortOriginalOutputVoltage::WriteSimulateBattery WriteItems falied");
            SetMethodValue(DtmLib::ItemValue(kSimulateStatus, IntValue(1)));
            message = RefusalText(L"simulation_not_ended_text", status);
        } else {
            // Both flags are cleared together, since either one at 1 makes the wizard write the
            // end again when it closes.
            SetMethodValue(DtmLib::ItemValue(kSimulationApplied, IntValue(0)));
            SetMethodValue(DtmLib::ItemValue(kSimulateStatus, IntValue(0)));
            message = GetLocalizedString(L"configure_fixed_4_help").GetString();
        }
    }
    // Read before SwitchFastUpdateOff, which clears the flag on success; read afterwards, it would
    // be 0 and the closing sentence would never be added.
    const bool fastUpdateOn = AsInteger(GetMethodValue(kFastUpdateOn).GetValueRef()) == 1;
    // Outside both branches, because fast update is already on when the device refuses the
    // simulated value.
    const DtmLib::StatusCode restored = SwitchFastUpdateOff();
    if (!restored.IsSuccess()) {
        message = Wren::JoinSentences(message, RefusalText(L"simulation_fast_update_left_text", restored));
    } else if (fastUpdateOn) {
        // The interval cannot be read: a fast update that was on before the method is off now too.
        message = Wren::JoinSentences(message, GetLocalizedString(L"fast_update_ended_by_method_text").GetString());
    }
    return message;
}

DtmLib::StatusCode SimulationEndingPage::SwitchFastUpdateOff()
{
    // Fast update was never switched on by the method.
    if (AsInteger(GetMethodValue(kFastUpdateOn).GetValueRef()) != 1) return DtmLib::StatusCode();
    DtmLib::StatusCode status;
    // Up to 21 writes, repeated only while the device is busy. The item's own result is checked as
    // well, since a request can succeed while the item does not.
    for (int attempt = 0; attempt <= kRestoreBusyBound; ++attempt) {
        DtmLib::ItemResult result;
        status = WriteItem(kFastUpdateItem, IntValue(kFastUpdateOff), result);
        if (status.IsSuccess()) status = result.GetStatus();
        if (status.GetCode() != kStatusBusy) break;
    }
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR("AbortOriginalOutputVoltage::SwitchFastUpdateOff the device kept fast update");
        return status;
    }
    // Reached only after success. After a failure the flag stays 1, and closing the wizard tries
    // once more.
    SetMethodValue(DtmLib::ItemValue(kFastUpdateOn, IntValue(0)));
    return status;
}

// ---- DeactivateSimulation

std::wstring DeactivateSimulation::NextStep(const std::wstring& codeItem)
{
    // The order of the chain is fixed here by the code item just handled, and the ambient code
    // comes last. An unknown item gives an empty name, which OnTimer takes as no further step.
    if (codeItem == L"sensor_write_dev_var_code") return L"DeactivateSimulationElectronics";
    if (codeItem == L"battery_voltage_write_dev_var_code") return L"DeactivateSimulationSupply";
    if (codeItem == L"ambient_write_dev_var_code") return L"SimulationDisabled";
    return {};
}

BOOL DeactivateSimulation::OnSetActive() { return ActivateWaitingPage(); }

DtmLib::StatusCode DeactivateSimulation::EndSimulation(const SimulatedVariable& variable)
{
    // The status byte the command carries holds the device family status the variable reports.
    // A warning carries the value (a simulated variable may report its update failure): only a
    // status that was not read keeps the simulation from its end.
    DtmLib::ItemValueResult familyStatus;
    (void)CancellableReadItem(variable.status, familyStatus);
    // The status is read before the write because it is part of what is written; without it
    // nothing is sent.
    if (SimulationError(familyStatus.GetStatus())) return familyStatus.GetStatus();
    // Quality and limit status are not known here, so the byte is the family status alone: 5 is
    // written as 5. No fixed value is passed either, as this chain wrote none.
    DtmLib::ItemValueCollection values = SimulationEndValues(variable, AsInteger(familyStatus.GetValueRef()));
    DtmLib::ItemResultCollection results;
    const DtmLib::StatusCode request = CancellableWriteItems(values, results);
    const DtmLib::StatusCode status = WriteStatus(SimulationError(request) ? -1 : 0, values, results);
    if (!status.IsSuccess()) return status;
    // A warning on any of them counts as failed as well.
    for (const DtmLib::ItemResult& result : results) {
        if (!result.GetStatus().IsSuccess()) return result.GetStatus();
    }
    return status;
}

void DeactivateSimulation::OnTimer(UINT_PTR timerId)
{
    if (!TakePageTimer(timerId)) return;
    const std::wstring next = NextStep(_ProcessItem);
    const SimulatedVariable* variable = SimulatedVariableOfItem(_ProcessItem);
    // Without a known variable, code 0 is written straight to the process item, with no status
    // byte.
    const DtmLib::StatusCode status =
        variable != nullptr ? EndSimulation(*variable) : CancellableWriteItem(_ProcessItem, IntValue(0));
    if (status.IsSuccess() && next.empty()) {
        // A step of no known variable: let the engineer go on to the configured page.
        DTM_LOG_ERROR(L"DeactivateSimulation::OnTimer no step after " + _ProcessItem);
        SetButtonEnabled(DtmLib::kMethodOkButton, true);
        SetButtonEnabled(DtmLib::kMethodCancelButton, true);
        return;
    }
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR(L"DeactivateSimulation::OnTimer the simulation did not end for " + _ProcessItem);
        // The variables still simulated, for the end page.
        std::wstring failed = MethodText(kSimulationNotEnded);
        // The names add up over the pages of the chain: after a first failure the text is "A",
        // after a second "A, B". An unknown variable is listed by its item.
        failed += std::wstring(failed.empty() ? L"" : L", ") +
                  (variable != nullptr ? GetLocalizedString(variable->label).GetString() : _ProcessItem.c_str());
        SetMethodValue(DtmLib::ItemValue(kSimulationNotEnded, _variant_t(failed.c_str())));
    }
    // Done after this step's failure was added and whether or not this step succeeded, because an
    // earlier one may have failed.
    if (next == kSimulationDisabledPage) TellTheEnd();
    if (status.IsSuccess()) {
        ActivatePage(next);
        return;
    }
    const std::wstring description = GetStatusDescription(status);
    ShowMessageText(description);
    // A failed step does not stop the chain: the message page is put in between, and its next page
    // is the step that would have followed.
    if (auto* message = GetPageByName(L"DtmMethodMessage")) {
        message->SetMessage(variable != nullptr ? std::wstring(GetLocalizedString(variable->label).GetString()) +
                                                      L": " + RefusalText(L"simulation_not_ended_text", status)
                                                : description);
        message->SetNextPage(next);
    }
    ActivatePage(L"DtmMethodMessage");
}

// A value that cannot be fetched as text counts as empty, so the first failure starts the list
// without a comma.
std::wstring DeactivateSimulation::MethodText(const wchar_t* name)
{
    try {
        return GetMethodValue(name).GetStringValue();
    } catch (const std::exception&) {
        return {};
    }
}

void DeactivateSimulation::TellTheEnd()
{
    const std::wstring failed = MethodText(kSimulationNotEnded);
    // With no failure recorded, the end page keeps the message it was configured with.
    if (failed.empty()) return;
    if (auto* end = GetPageByName(kSimulationDisabledPage))
        end->SetMessage(std::wstring(GetLocalizedString(L"simulation_not_ended_for_text").GetString()) + L" " + failed);
}
