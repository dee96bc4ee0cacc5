#include "device/methods/trim/TrimPreparationPages.h"

#include "device/methods/trim/TrimGraph.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

using namespace Wren::Trim;

IMPLEMENT_DYNCREATE(WarnAffectLowerSensor, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(WarnAffectSensorCalibration, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(ActiveCalibratorsRequireLowerSensor, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(ActiveCalibratorsRequire, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(SensorConnection2WOffset0Ohms, Wren::Trim::TrimMethodPage)

namespace {

// Runs the step of the table's edge for the page's branch.
void RunEdge(TrimMethodPage& page, const wchar_t* from, const wchar_t* event, bool readPdq)
{
    const TrimEdge* edge = FindTrimEdge(from, event, BranchOf(page.MethodType()));
    if (edge == nullptr) return;
    switch (edge->step) {
    case TrimStep::Page: page.ActivatePage(edge->page); break;
    case TrimStep::ApplyInput: page.StartApplyInputStep(readPdq); break;
    case TrimStep::HighPowerRefresh: page.TurnOnHighPowerRefresh(); break;
    case TrimStep::UnitPage: page.ShowCalibrationUnitPage(); break;
    case TrimStep::NextPage: break;
    }
}

}  // namespace

// ---- WarnAffectLowerSensor

WarnAffectLowerSensor::WarnAffectLowerSensor() : TrimMethodPage(kDialogId) {}

BOOL WarnAffectLowerSensor::OnSetActive() { return ActivateMessagePage(); }

int WarnAffectLowerSensor::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("WarnAffectLowerSensor::HandleOKBtnClick");
    DtmLib::ItemValueResult mode;
    if (!ReadItem(kCalibratorMode, mode).IsSuccess())
        DTM_LOG_ERROR("WarnAffectLowerSensor::ReadItem failed for calibrator_mode");
    RunEdge(*this, kWarnAffectLowerSensor,
            AsInteger(mode.GetValueRef()) == 0 ? kEventCalibratorOff : kEventCalibratorOn, true);
    return 0;
}

// ---- WarnAffectSensorCalibration

WarnAffectSensorCalibration::WarnAffectSensorCalibration() : TrimMethodPage(kDialogId) {}

BOOL WarnAffectSensorCalibration::OnSetActive() { return ActivateMessagePage(); }

int WarnAffectSensorCalibration::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("WarnAffectSensorCalibration::HandleOKBtnClick");
    if (AsInteger(GetMethodValue(kCalibratorMode).GetValueRef()) == 0) {
        ActivatePage(kActiveCalibratorsRequire);
    } else {
        TurnOnHighPowerRefresh();
    }
    return 0;
}

// ---- ActiveCalibratorsRequireLowerSensor

ActiveCalibratorsRequireLowerSensor::ActiveCalibratorsRequireLowerSensor() : TrimMethodPage(kDialogId) {}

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
    CheckRadio(kYes, kNo, kYes);
    return TRUE;
}

int ActiveCalibratorsRequireLowerSensor::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ActiveCalibratorsRequireLowerSensor::HandleOKBtnClick");
    if (CheckedRadio(kYes, kNo) != kYes) {
        RunEdge(*this, kActiveCalibratorsRequireLowerSensor, kEventNo, false);
        return 0;
    }
    WriteRetried(kCalibratorMode, kCalibratorModeOn, [this](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            AbortOnError(status);
            return;
        }
        AddAbortMethod(kAbortActiveCalibratorDisabling, true);
        RunEdge(*this, kActiveCalibratorsRequireLowerSensor, kEventYes, false);
    });
    return 0;
}

// ---- ActiveCalibratorsRequire

ActiveCalibratorsRequire::ActiveCalibratorsRequire() : TrimMethodPage(kDialogId) {}

BOOL ActiveCalibratorsRequire::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    CheckRadio(ActiveCalibratorsRequireLowerSensor::kYes, ActiveCalibratorsRequireLowerSensor::kNo,
               ActiveCalibratorsRequireLowerSensor::kYes);
    return TRUE;
}

void ActiveCalibratorsRequire::TurnOnCalibratorMode(std::function<void()> done)
{
    WriteRetried(kCalibratorMode, kCalibratorModeOn, [this, done](DtmLib::StatusCode status) {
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
        RunEdge(*this, kActiveCalibratorsRequire, kEventNo, false);
        return 0;
    }
    TurnOnCalibratorMode([this] {
        AddAbortMethod(kAbortActiveCalibratorDisabling, true);
        RunEdge(*this, kActiveCalibratorsRequire, kEventYes, false);
    });
    return 0;
}

// ---- SensorConnection2WOffset0Ohms

SensorConnection2WOffset0Ohms::SensorConnection2WOffset0Ohms() : TrimMethodPage(kDialogId) {}

BOOL SensorConnection2WOffset0Ohms::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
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
    if (CheckedRadio(kContinue, kAbort) == kAbort) {
        RunEdge(*this, kSensorConnection2WOffset0Ohms, kEventAbortToChange, false);
        return 0;
    }
    return GoToNextPage();
}
