/*
 * Runs the pages that come before the trim itself: warnings, the question about active calibrators
 * and the notice about a two-wire offset. Most OK handlers turn the user's choice or the
 * calibrator mode into an event, and RunEdge looks up the step for that page, event and method
 * branch and carries it out. Where the calibrator mode is switched on, the order is write,
 * register the abort page, then go on, because later steps read that registration to know what to
 * switch off.
 */
#include "device/methods/trim/TrimPreparationPages.h"

#include "device/methods/trim/TrimGraph.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

// MFC creates such pages from their runtime class through a constructor without arguments, which
// is why each constructor takes its dialog from the class's own kDialogId.
IMPLEMENT_DYNCREATE(WarnAffectLowerSensor, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(WarnAffectSensorCalibration, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(ActiveCalibratorsRequireLowerSensor, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(ActiveCalibratorsRequire, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(SensorConnection2WOffset0Ohms, Wren::Trim::TrimMethodPage)

namespace {

// Runs the step of the table's edge for the page's branch.
void RunEdge(Wren::Trim::TrimMethodPage& page, const wchar_t* from, const wchar_t* event, bool readPdq)
{
    // The branch comes from the stored method type, so StartTrim or its caller must have set it
    // before a page gets here. Without a matching edge nothing happens and the page stays.
    const Wren::Trim::TrimEdge* edge = Wren::Trim::FindTrimEdge(from, event, Wren::Trim::BranchOf(page.MethodType()));
    if (edge == nullptr) return;
    switch (edge->step) {
    case Wren::Trim::TrimStep::Page: page.ActivatePage(edge->page); break;
    // The one step that uses `readPdq`; the others ignore it.
    case Wren::Trim::TrimStep::ApplyInput: page.StartApplyInputStep(readPdq); break;
    case Wren::Trim::TrimStep::HighPowerRefresh: page.TurnOnHighPowerRefresh(); break;
    case Wren::Trim::TrimStep::UnitPage: page.ShowCalibrationUnitPage(); break;
    case Wren::Trim::TrimStep::NextPage: break;
    }
}

}  // namespace

// ---- WarnAffectLowerSensor

WarnAffectLowerSensor::WarnAffectLowerSensor() : Wren::Trim::TrimMethodPage(kDialogId) {}

BOOL WarnAffectLowerSensor::OnSetActive() { return ActivateMessagePage(); }

int WarnAffectLowerSensor::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("WarnAffectLowerSensor::HandleOKBtnClick");
    DtmLib::ItemValueResult mode;
    if (!ReadItem(Wren::Trim::kCalibratorMode, mode).IsSuccess())
        DTM_LOG_ERROR("WarnAffectLowerSensor::ReadItem failed for calibrator_mode");
    // Any mode other than 0 counts as on, so a mode of 2 takes the same edge as 1.
    RunEdge(*this, Wren::Trim::kWarnAffectLowerSensor,
            AsInteger(mode.GetValueRef()) == 0 ? Wren::Trim::kEventCalibratorOff : Wren::Trim::kEventCalibratorOn,
            true);
    return 0;
}

// ---- WarnAffectSensorCalibration

WarnAffectSensorCalibration::WarnAffectSensorCalibration() : Wren::Trim::TrimMethodPage(kDialogId) {}

BOOL WarnAffectSensorCalibration::OnSetActive() { return ActivateMessagePage(); }

int WarnAffectSensorCalibration::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("WarnAffectSensorCalibration::HandleOKBtnClick");
    // The mode comes from the method values and is not read from the device here, so it is as
    // recent as the step that stored it. With the mode off the user is asked first; otherwise the
    // refresh is switched on at once and leads to the unit page.
    if (AsInteger(GetMethodValue(Wren::Trim::kCalibratorMode).GetValueRef()) == 0) {
        ActivatePage(Wren::Trim::kActiveCalibratorsRequire);
    } else {
        TurnOnHighPowerRefresh();
    }
    return 0;
}

// ---- ActiveCalibratorsRequireLowerSensor

ActiveCalibratorsRequireLowerSensor::ActiveCalibratorsRequireLowerSensor() : Wren::Trim::TrimMethodPage(kDialogId) {}

BOOL ActiveCalibratorsRequireLowerSensor::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    CheckRadio(kYes, kNo, kYes);
    return TRUE;
}

BOOL ActiveCalibratorsRequireLowerSensor::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    // Repeated on activation as well as on creation, so a user who comes back finds Yes chosen
    // again, whatever was picked before.
    CheckRadio(kYes, kNo, kYes);
    return TRUE;
}

int ActiveCalibratorsRequireLowerSensor::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ActiveCalibratorsRequireLowerSensor::HandleOKBtnClick");
    // CheckedRadio gives 0 when neither button is checked, and that counts as No here: the device
    // is written on a clear Yes alone.
    if (CheckedRadio(kYes, kNo) != kYes) {
        RunEdge(*this, Wren::Trim::kActiveCalibratorsRequireLowerSensor, Wren::Trim::kEventNo, false);
        return 0;
    }
    WriteRetried(Wren::Trim::kCalibratorMode, Wren::Trim::kCalibratorModeOn, [this](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            AbortOnError(status);
            return;
        }
        // Registered before the edge runs, since SwitchSettingsOff and SwitchRegisteredSettingsOff
        // test this page to decide whether the calibrator mode has to go off.
        AddAbortMethod(Wren::Trim::kAbortActiveCalibratorDisabling, true);
        RunEdge(*this, Wren::Trim::kActiveCalibratorsRequireLowerSensor, Wren::Trim::kEventYes, false);
    });
    return 0;
}

// ---- ActiveCalibratorsRequire

ActiveCalibratorsRequire::ActiveCalibratorsRequire() : Wren::Trim::TrimMethodPage(kDialogId) {}

BOOL ActiveCalibratorsRequire::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    // Uses the button identifiers of ActiveCalibratorsRequireLowerSensor, so both dialogs must
    // keep the same values for Yes and No.
    CheckRadio(ActiveCalibratorsRequireLowerSensor::kYes, ActiveCalibratorsRequireLowerSensor::kNo,
               ActiveCalibratorsRequireLowerSensor::kYes);
    return TRUE;
}

// `done` runs after a successful write and not otherwise. A failure ends on the abort page, so the
// caller's registration and next step do not happen for a mode that did not go on.
void ActiveCalibratorsRequire::TurnOnCalibratorMode(std::function<void()> done)
{
    WriteRetried(Wren::Trim::kCalibratorMode, Wren::Trim::kCalibratorModeOn, [this, done](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            AbortOnError(status);
            return;
        }
        done();
    });
}

int ActiveCalibratorsRequire::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ActiveCalibratorsRequire::HandleOKBtnClick");
    if (CheckedRadio(ActiveCalibratorsRequireLowerSensor::kYes, ActiveCalibratorsRequireLowerSensor::kNo) !=
        ActiveCalibratorsRequireLowerSensor::kYes) {
        RunEdge(*this, Wren::Trim::kActiveCalibratorsRequire, Wren::Trim::kEventNo, false);
        return 0;
    }
    TurnOnCalibratorMode([this] {
        AddAbortMethod(Wren::Trim::kAbortActiveCalibratorDisabling, true);
        RunEdge(*this, Wren::Trim::kActiveCalibratorsRequire, Wren::Trim::kEventYes, false);
    });
    return 0;
}

// ---- SensorConnection2WOffset0Ohms

SensorConnection2WOffset0Ohms::SensorConnection2WOffset0Ohms() : Wren::Trim::TrimMethodPage(kDialogId) {}

BOOL SensorConnection2WOffset0Ohms::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    // Shows whatever message is there when the window is made; OnSetActive fills the label again
    // with the text set since then.
    ShowLabelText(kMessage, _Message);
    CheckRadio(kContinue, kAbort, kContinue);
    return TRUE;
}

BOOL SensorConnection2WOffset0Ohms::OnSetActive()
{
    // The message is set by the trim start after the page window was made.
    const BOOL result = DtmLib::DtmMethodPage::OnSetActive();
    ShowLabelText(kMessage, _Message);
    return result;
}

int SensorConnection2WOffset0Ohms::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SensorConnection2WOffset0Ohms::HandleOKBtnClick");
    // Here a result of 0 from CheckedRadio means continue, as just a checked Abort leaves the
    // normal path. Continuing follows the wizard's own page order and not the edge table.
    if (CheckedRadio(kContinue, kAbort) == kAbort) {
        RunEdge(*this, Wren::Trim::kSensorConnection2WOffset0Ohms, Wren::Trim::kEventAbortToChange, false);
        return 0;
    }
    return GoToNextPage();
}
