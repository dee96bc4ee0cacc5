/*
 * Takes the user from the choice of calibration to the point where a trim, a factory reset or a
 * lead offset goes on. The pages do not name their successors: they pass an event to
 * FollowCalibration, which looks up the page in the Calibration branch of the trim graph. Choices
 * travel on as method values, while the lead offset and the restored units are written to the
 * device. Device failures in the offset and restore pages end the method through AbortOnError, and
 * the lead correction is decided in a callback once its reads are done.
 */
#include "device/methods/trim/CalibrationEntryPages.h"

#include "device/methods/trim/TrimGraph.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include <memory>

IMPLEMENT_DYNCREATE(SelectCalibrationType, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(SelectLowerOrUpperTrim, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(EnterTwoWireOffsetValue, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(RevertSensorUnits, Wren::Trim::TrimMethodPage)

namespace {

// The page of the calibration table's edge (a Page step).
void FollowCalibration(Wren::Trim::TrimMethodPage& page, const wchar_t* from, const wchar_t* event)
{
    // A missing edge, or one that carries no page, leaves the current page showing without an
    // error, so a new event also needs its entry in the graph.
    if (const Wren::Trim::TrimEdge* edge = Wren::Trim::FindTrimEdge(from, event, Wren::Trim::TrimBranch::Calibration);
        edge && edge->page)
        page.ActivatePage(edge->page);
}

}  // namespace

// ---- SelectCalibrationType

SelectCalibrationType::SelectCalibrationType() : Wren::Trim::TrimMethodPage(kDialogId) {}

BOOL SelectCalibrationType::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    ShowLabelText(Wren::Trim::kChoiceLabel, _Message);
    SetControlText(Wren::Trim::kChoiceFirst, Wren::Trim::kEventCalibrateSensor);
    SetControlText(Wren::Trim::kChoiceSecond, Wren::Trim::kEventResetFactory);
    SetControlText(Wren::Trim::kChoiceThird, Wren::Trim::kEventLeadCorrection);
    CheckRadio(Wren::Trim::kChoiceFirst, Wren::Trim::kChoiceThird, Wren::Trim::kChoiceFirst);
    return TRUE;
}

int SelectCalibrationType::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SelectCalibrationType::HandleOKBtnClick");
    switch (CheckedRadio(Wren::Trim::kChoiceFirst, Wren::Trim::kChoiceThird)) {
    case Wren::Trim::kChoiceFirst: {
        DtmLib::DtmMethodWizard* wizard = GetWizard();
        // The start check reads the sensor type; a read that fails has ended on the page naming it.
        int type = 0;
        // 0 means StartTrim did not let the trim go on, so no edge may be followed and type may
        // not be relied on.
        if (wizard == nullptr || StartTrim(*wizard, Wren::Trim::MethodIdOf(wizard), *this, &type) == 0) return 0;
        // A sensor set to "not used" gets its own edge; each other type takes the normal
        // calibration edge.
        FollowCalibration(
            *this, Wren::Trim::kSelectCalibrationType,
            type == Wren::Trim::kSensorNotUsed ? Wren::Trim::kEventSensorNotUsed : Wren::Trim::kEventCalibrateSensor);
        break;
    }
    case Wren::Trim::kChoiceSecond:
        FollowCalibration(*this, Wren::Trim::kSelectCalibrationType, Wren::Trim::kEventResetFactory);
        break;
    case Wren::Trim::kChoiceThird: (void)TwoWireSensorLeadCorrectionSetting(); break;
    default: break;
    }
    // The result is 0 whether or not a page was activated, so it does not tell a caller if the
    // method moved on.
    return 0;
}

int SelectCalibrationType::TwoWireSensorLeadCorrectionSetting()
{
    // Shared with the callback, which holds its own reference: the collection stays alive if the
    // reads finish after this function has returned.
    auto results = std::make_shared<DtmLib::ItemValueResultCollection>();
    // Whether the correction applies depends on both: nothing is decided on a value not read.
    ReadRetried({Wren::Trim::kSensorConnection, Wren::Trim::kSensorType}, results,
                Wren::Trim::kLeadCorrectionNotReadText, [this, results] {
                    const int connection = AsInteger((*results)[Wren::Trim::kSensorConnection].GetValueRef());
                    const int type = AsInteger((*results)[Wren::Trim::kSensorType].GetValueRef());
                    // Both outcomes change the page: an unsuitable connection and type lead to the
                    // "not applicable" edge instead of leaving the user here without an answer.
                    FollowCalibration(*this, Wren::Trim::kSelectCalibrationType,
                                      Wren::Trim::TwoWireCorrectionApplies(connection, type)
                                          ? Wren::Trim::kEventLeadCorrection
                                          : Wren::Trim::kEventNotApplicable);
                });
    return 0;
}

// ---- SelectLowerOrUpperTrim

SelectLowerOrUpperTrim::SelectLowerOrUpperTrim() : Wren::Trim::TrimMethodPage(kDialogId) {}

// Runs at initialisation and again on each activation, so a user who comes back round the loop
// finds the lower trim selected, not the previous choice.
void SelectLowerOrUpperTrim::SetUpChoice()
{
    ShowLabelText(Wren::Trim::kChoiceLabel, _Message);
    SetControlText(Wren::Trim::kChoiceFirst, Wren::Trim::kEventLowerTrim);
    SetControlText(Wren::Trim::kChoiceSecond, Wren::Trim::kEventUpperTrim);
    SetControlText(Wren::Trim::kChoiceThird, Wren::Trim::kEventExit);
    CheckRadio(Wren::Trim::kChoiceFirst, Wren::Trim::kChoiceThird, Wren::Trim::kChoiceFirst);
}

BOOL SelectLowerOrUpperTrim::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    SetUpChoice();
    return TRUE;
}

BOOL SelectLowerOrUpperTrim::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    SetUpChoice();
    return TRUE;
}

int SelectLowerOrUpperTrim::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SelectLowerOrUpperTrim::HandleOKBtnClick");
    const int checked = CheckedRadio(Wren::Trim::kChoiceFirst, Wren::Trim::kChoiceThird);
    // Exit is handled before the trim type is stored, so leaving the loop keeps the value of the
    // last trim chosen.
    if (checked == Wren::Trim::kChoiceThird) {
        FollowCalibration(*this, Wren::Trim::kSelectLowerOrUpperTrim, Wren::Trim::kEventExit);
        return 0;
    }
    // With no button checked the page stays and nothing is stored; without this test the code
    // below would take it for an upper trim.
    if (checked != Wren::Trim::kChoiceFirst && checked != Wren::Trim::kChoiceSecond) return 0;
    // Stored as 1 for lower and 2 for upper: with button 1339 checked, the comparison with
    // kChoiceFirst (1338) fails and 2 is stored.
    SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimType, IntValue(checked == Wren::Trim::kChoiceFirst ? 1 : 2)));
    // The successor of the warning page is set here at run time, before the page change, so that
    // it is in place if the edge leads there. A wizard without that page skips the step.
    if (DtmLib::DtmMethodPage* warning = GetPageByName(Wren::Trim::kLoopToManualWarning))
        warning->SetNextPage(Wren::Trim::kWarnAffectLowerSensor);
    FollowCalibration(*this, Wren::Trim::kSelectLowerOrUpperTrim,
                      checked == Wren::Trim::kChoiceFirst ? Wren::Trim::kEventLowerTrim : Wren::Trim::kEventUpperTrim);
    return 0;
}

// ---- EnterTwoWireOffsetValue

EnterTwoWireOffsetValue::EnterTwoWireOffsetValue() : Wren::Trim::TrimMethodPage(kDialogId) {}

BOOL EnterTwoWireOffsetValue::OnInitDialog()
{
    _WndHandle = m_hWnd;
    (void)SetDtmDataControlName(kEntry, _ProcessItem);
    // Kept in a member because OnSetActive falls back on it whenever _Message is empty.
    _Prompt = GetLocalizedString(L"enter_2_wire_sensor_lead_label").GetString();
    ShowLabelText(kPrompt, _Prompt);
    if (!_UnitItem.empty()) (void)SetDtmDataControlName(kUnit, _UnitItem);
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

// Prompt and control names are set again on each activation, so that a message or item name
// assigned after initialisation takes effect.
BOOL EnterTwoWireOffsetValue::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    ShowLabelText(kPrompt, _Message.empty() ? _Prompt : _Message);
    (void)SetDtmDataControlName(kEntry, _ProcessItem);
    if (!_UnitItem.empty()) (void)SetDtmDataControlName(kUnit, _UnitItem);
    return TRUE;
}

// Clears the mark that an out-of-range value left on the entry before the base class handles the
// new attempt.
void EnterTwoWireOffsetValue::OnBtnOk()
{
    (void)ClearHot(kEntry);
    DtmLib::DtmMethodPage::OnBtnOk();
}

int EnterTwoWireOffsetValue::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("EnterTwoWireOffsetValue::HandleOKBtnClick");
    double typed = 0.0;
    // Without a number the entry gets its previous value back and the page stays; nothing reaches
    // the device.
    if (!TypedNumber(_ProcessItem, false, &typed)) {
        DTM_LOG_ERROR("EnterTwoWireOffsetValue::HandleOKBtnClick no number entered");
        PutPreviousValue(kEntry);
        return 0;
    }
    _variant_t number;
    number.vt = VT_R4;
    // Narrowed to float before the range check, so the value tested is exactly the value written.
    // A typed 0.1, for example, is checked and sent as about 0.1000000015.
    number.fltVal = static_cast<float>(typed);
    if (!Wren::Trim::TwoWireOffsetInRange(number.fltVal)) {
        // Marks the entry before leaving, so the field at fault stands out when the user returns
        // to this page; a control that cannot be found is skipped.
        if (const CComPtr<IDTMDataControl> entry = GetDtmDataControlFromID(kEntry)) (void)entry->put_Hot(VARIANT_TRUE);
        FollowCalibration(*this, Wren::Trim::kEnterTwoWireOffsetValue, Wren::Trim::kEventOffsetOutOfRange);
        return 0;
    }
    DtmLib::ItemResult result;
    const DtmLib::StatusCode status = WriteItem(Wren::Trim::kTwoWireOffset, number, result);
    constexpr std::uint32_t kTooLarge = 0x800000A5u;
    constexpr std::uint32_t kTooSmall = 0x800000A6u;
    if (status.GetCode() == kTooLarge || status.GetCode() == kTooSmall) {
        AbortOnError(status);
        return 0;
    }
    if (!status.IsSuccess()) {
        // Any other refusal is no success either: the method ends on the status's description.
        AbortOnError(status);
        return 0;
    }
    // Reached only after the device accepted the offset, so this event can be relied on to mean
    // that the write succeeded.
    FollowCalibration(*this, Wren::Trim::kEnterTwoWireOffsetValue, Wren::Trim::kEventOffsetWritten);
    return 0;
}

// ---- RevertSensorUnits

RevertSensorUnits::RevertSensorUnits() : Wren::Trim::TrimMethodPage(kDialogId) {}

BOOL RevertSensorUnits::OnInitDialog()
{
    DTM_SCOPE_TRACE("RevertSensorUnits::OnInitDialog");
    DtmLib::DtmPropertyPage::OnInitDialog();
    ShowMessageText(_Message);
    return TRUE;
}

BOOL RevertSensorUnits::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    // Disabled after the base activation. The page leaves by itself when the timer has done the
    // restore, and neither button should cut in before that.
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

// Retry ticks are dealt with first. Any other tick starts the restore, and its timer is killed
// before the device is accessed so that it cannot fire again and repeat the write.
void RevertSensorUnits::OnTimer(UINT_PTR timerId)
{
    if (HandleRetryTimer(timerId)) return;
    ::KillTimer(m_hWnd, timerId);
    DtmLib::ItemValueResult units;
    const DtmLib::StatusCode read = CancellableReadItem(Wren::Trim::kUnitsToRestore, units);
    // Without the saved units there is nothing to write back, so the device keeps the units it has
    // now.
    if (!read.IsSuccess()) {
        AbortOnError(read);
        return;
    }
    const DtmLib::StatusCode written =
        CancellableWriteItem(Wren::Trim::kDigitalUnits, IntValue(AsInteger(units.GetValueRef())));
    if (!written.IsSuccess()) {
        AbortOnError(written);
        return;
    }
    // Moves on as if OK had been pressed, although the button itself is disabled.
    OnBtnOk();
}
