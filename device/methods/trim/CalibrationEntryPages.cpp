#include "device/methods/trim/CalibrationEntryPages.h"

#include "device/methods/trim/TrimGraph.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

using namespace Wren::Trim;

IMPLEMENT_DYNCREATE(SelectCalibrationType, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(SelectLowerOrUpperTrim, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(EnterTwoWireOffsetValue, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(RevertSensorUnits, Wren::Trim::TrimMethodPage)

namespace {

// The page of the calibration table's edge (a Page step).
void FollowCalibration(TrimMethodPage& page, const wchar_t* from, const wchar_t* event)
{
    if (const TrimEdge* edge = FindTrimEdge(from, event, TrimBranch::Calibration); edge && edge->page)
        page.ActivatePage(edge->page);
}

}  // namespace

// ---- SelectCalibrationType

SelectCalibrationType::SelectCalibrationType() : TrimMethodPage(kDialogId) {}

BOOL SelectCalibrationType::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    ShowLabelText(kChoiceLabel, _Message);
    SetControlText(kChoiceFirst, kEventCalibrateSensor);
    SetControlText(kChoiceSecond, kEventResetFactory);
    SetControlText(kChoiceThird, kEventLeadCorrection);
    CheckRadio(kChoiceFirst, kChoiceThird, kChoiceFirst);
    return TRUE;
}

int SelectCalibrationType::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SelectCalibrationType::HandleOKBtnClick");
    switch (CheckedRadio(kChoiceFirst, kChoiceThird)) {
    case kChoiceFirst: {
        DtmLib::DtmMethodWizard* wizard = GetWizard();
        if (wizard == nullptr || StartTrim(*wizard, MethodIdOf(wizard), *this) == 0) return 0;
        DtmLib::ItemValueResult type;
        if (!ReadItem(kSensorType, type).IsSuccess())
            DTM_LOG_ERROR("SelectCalibrationType::ReadItem failed for sensor_1_type");
        FollowCalibration(
            *this, kSelectCalibrationType,
            AsInteger(type.GetValueRef()) == kSensorNotUsed ? kEventSensorNotUsed : kEventCalibrateSensor);
        break;
    }
    case kChoiceSecond: FollowCalibration(*this, kSelectCalibrationType, kEventResetFactory); break;
    case kChoiceThird: (void)TwoWireSensorLeadCorrectionSetting(); break;
    default: break;
    }
    return 0;
}

int SelectCalibrationType::TwoWireSensorLeadCorrectionSetting()
{
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(kSensorConnection));
    items.Add(DtmLib::Item(kSensorType));
    DtmLib::ItemValueResultCollection results;
    (void)ReadItems(items, results);
    DtmLib::StatusCode status;
    if (DtmLib::DtmMethodWizard::CheckReadResults(results, &status) == 0)
        DTM_LOG_ERROR("SelectCalibrationType::Readitem Failed for sensor_1_type and sensor_1_connection");
    const int connection =
        results.Contains(kSensorConnection) ? AsInteger(results[kSensorConnection].GetValueRef()) : 0;
    const int type = results.Contains(kSensorType) ? AsInteger(results[kSensorType].GetValueRef()) : 0;
    FollowCalibration(*this, kSelectCalibrationType,
                      TwoWireCorrectionApplies(connection, type) ? kEventLeadCorrection : kEventNotApplicable);
    return 0;
}

// ---- SelectLowerOrUpperTrim

SelectLowerOrUpperTrim::SelectLowerOrUpperTrim() : TrimMethodPage(kDialogId) {}

void SelectLowerOrUpperTrim::SetUpChoice()
{
    ShowLabelText(kChoiceLabel, _Message);
    SetControlText(kChoiceFirst, kEventLowerTrim);
    SetControlText(kChoiceSecond, kEventUpperTrim);
    SetControlText(kChoiceThird, kEventExit);
    CheckRadio(kChoiceFirst, kChoiceThird, kChoiceFirst);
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
    const int checked = CheckedRadio(kChoiceFirst, kChoiceThird);
    if (checked == kChoiceThird) {
        FollowCalibration(*this, kSelectLowerOrUpperTrim, kEventExit);
        return 0;
    }
    if (checked != kChoiceFirst && checked != kChoiceSecond) return 0;
    SetMethodValue(DtmLib::ItemValue(kTrimType, IntValue(checked == kChoiceFirst ? 1 : 2)));
    if (DtmLib::DtmMethodPage* warning = GetPageByName(kLoopToManualWarning))
        warning->SetNextPage(kWarnAffectLowerSensor);
    FollowCalibration(*this, kSelectLowerOrUpperTrim, checked == kChoiceFirst ? kEventLowerTrim : kEventUpperTrim);
    return 0;
}

// ---- EnterTwoWireOffsetValue

EnterTwoWireOffsetValue::EnterTwoWireOffsetValue() : TrimMethodPage(kDialogId) {}

BOOL EnterTwoWireOffsetValue::OnInitDialog()
{
    _WndHandle = m_hWnd;
    (void)SetDtmDataControlName(kEntry, _ProcessItem);
    _Prompt = GetLocalizedString(L"enter_2_wire_sensor_lead_label").GetString();
    (void)SetDtmDataControlName(kPrompt, _Prompt);
    if (!_UnitItem.empty()) (void)SetDtmDataControlName(kUnit, _UnitItem);
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL EnterTwoWireOffsetValue::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    (void)SetDtmDataControlName(kPrompt, _Message.empty() ? _Prompt : _Message);
    (void)SetDtmDataControlName(kEntry, _ProcessItem);
    if (!_UnitItem.empty()) (void)SetDtmDataControlName(kUnit, _UnitItem);
    return TRUE;
}

void EnterTwoWireOffsetValue::OnBtnOk()
{
    (void)ClearHot(kEntry);
    DtmLib::DtmMethodPage::OnBtnOk();
}

int EnterTwoWireOffsetValue::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("EnterTwoWireOffsetValue::HandleOKBtnClick");
    _variant_t value;
    if (GetDtmControlValue(_ProcessItem, value) == 0) {
        DTM_LOG_ERROR("EnterTwoWireOffsetValue::HandleOKBtnClick GetDtmControlValue Failed");
        return 0;
    }
    _variant_t number;
    if (FAILED(VariantChangeType(&number, &value, 0, VT_R4))) {
        ShowInvalidDataWarning(kEntry);
        PutPreviousValue(kEntry);
        return 0;
    }
    if (!TwoWireOffsetInRange(number.fltVal)) {
        if (const CComPtr<IDTMDataControl> entry = GetDtmDataControlFromID(kEntry)) (void)entry->put_Hot(VARIANT_TRUE);
        FollowCalibration(*this, kEnterTwoWireOffsetValue, kEventOffsetOutOfRange);
        return 0;
    }
    DtmLib::ItemResult result;
    const DtmLib::StatusCode status = WriteItem(kTwoWireOffset, number, result);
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
    FollowCalibration(*this, kEnterTwoWireOffsetValue, kEventOffsetWritten);
    return 0;
}

// ---- RevertSensorUnits

RevertSensorUnits::RevertSensorUnits() : TrimMethodPage(kDialogId) {}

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
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

void RevertSensorUnits::OnTimer(UINT_PTR timerId)
{
    if (HandleRetryTimer(timerId)) return;
    ::KillTimer(m_hWnd, timerId);
    DtmLib::ItemValueResult units;
    const DtmLib::StatusCode read = CancellableReadItem(kUnitsToRestore, units);
    if (!read.IsSuccess()) {
        AbortOnError(read);
        return;
    }
    const DtmLib::StatusCode written = CancellableWriteItem(kDigitalUnits, IntValue(AsInteger(units.GetValueRef())));
    if (!written.IsSuccess()) {
        AbortOnError(written);
        return;
    }
    OnBtnOk();
}
