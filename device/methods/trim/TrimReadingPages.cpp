#include "device/methods/trim/TrimReadingPages.h"

#include "device/methods/trim/TrimGraph.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

IMPLEMENT_DYNCREATE(ApplyInputBetweenPrevious, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(EnterAppliedCalibration, Wren::Trim::TrimMethodPage)
IMPLEMENT_DYNCREATE(DisplayResponse82Command, Wren::Trim::TrimMethodPage)

// ---- ApplyInputBetweenPrevious

ApplyInputBetweenPrevious::ApplyInputBetweenPrevious() : TrimMethodPage(kDialogId) {}

BOOL ApplyInputBetweenPrevious::OnInitDialog()
{
    ShowMessageText(_Message);
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL ApplyInputBetweenPrevious::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    ShowMessageText(_Message);
    SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimTimerStatus, IntValue(1)));
    StartRefresh(kFirstRefreshMs);
    return TRUE;
}

void ApplyInputBetweenPrevious::StartRefresh(UINT intervalMs)
{
    StopRefresh();
    if (m_hWnd == nullptr) return;
    _RefreshTimerId = DtmLib::NextWindowTimerId(m_hWnd);
    ::SetTimer(m_hWnd, _RefreshTimerId, intervalMs, nullptr);
}

void ApplyInputBetweenPrevious::StopRefresh()
{
    if (_RefreshTimerId != 0 && m_hWnd != nullptr) ::KillTimer(m_hWnd, _RefreshTimerId);
    _RefreshTimerId = 0;
}

BOOL ApplyInputBetweenPrevious::OnKillActive()
{
    StopRefresh();
    return TrimMethodPage::OnKillActive();
}

void ApplyInputBetweenPrevious::OnTimer(UINT_PTR timerId)
{
    if (HandleRetryTimer(timerId)) return;
    ::KillTimer(m_hWnd, timerId);
    if (timerId == _PageTimerId) ::KillTimer(m_hWnd, _PageTimerId);
    StopRefresh();
    if (AsInteger(GetMethodValue(Wren::Trim::kTrimTimerStatus).GetValueRef()) == 0) return;
    Refresh();
}

void ApplyInputBetweenPrevious::Refresh()
{
    const std::wstring trimPoint = Wren::Trim::TrimPointItemFor(MethodType());
    DtmLib::ItemCollection items;
    for (const std::wstring& name :
         {std::wstring(Wren::Trim::kDrilledValue), std::wstring(Wren::Trim::kDrilledUnits), trimPoint,
          std::wstring(Wren::Trim::kLowerSensorLimit), std::wstring(Wren::Trim::kUpperSensorLimit)})
        items.Add(DtmLib::Item(name));
    DtmLib::ItemValueResultCollection results;
    (void)CancellableReadItems(items, results);
    DtmLib::StatusCode status;
    (void)DtmLib::DtmMethodWizard::CheckReadResults(results, &status);
    // A result missing for an item read is no good read either.
    for (const DtmLib::Item& item : items) {
        if (!results.Contains(item.GetName())) status = DtmLib::kStatusFailure;
    }
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR("ApplyInputBetweenPrevious::OnTimer Read falied sensor1Drilled_value,sensor1Drilled_units");
        AbortOnError(status);
        return;
    }
    ShowMessageText(Wren::Trim::ComposeApplyInputMessage(
        GetLocalizedString(Wren::Trim::kApplyInputText).GetString(),
        UnitsText(results[Wren::Trim::kDrilledUnits].GetValueRef()), results[Wren::Trim::kDrilledValue].GetValueRef(),
        results[trimPoint].GetValueRef(), results[Wren::Trim::kLowerSensorLimit].GetValueRef(),
        results[Wren::Trim::kUpperSensorLimit].GetValueRef()));
    StartRefresh(kRefreshMs);
}

void ApplyInputBetweenPrevious::OnBtnCancel()
{
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    // The refresh ends with the page: Cancel leaves it for the cancel or the abort pages.
    StopRefresh();
    SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimTimerStatus, IntValue(0)));
    DtmLib::DtmMethodPage::OnBtnCancel();
}

int ApplyInputBetweenPrevious::HandleOKBtnClick()
{
    StopRefresh();
    SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimTimerStatus, IntValue(0)));
    DtmLib::ItemValueResult type;
    const DtmLib::StatusCode status = ReadItem(Wren::Trim::kSensorType, type);
    ActivatePage(Wren::Trim::CalibrationUnitPageFor(!status.IsSuccess(), AsInteger(type.GetValueRef())));
    return 0;
}

// ---- EnterAppliedCalibration

EnterAppliedCalibration::EnterAppliedCalibration() : TrimMethodPage(kDialogId) {}

void EnterAppliedCalibration::KeepTrimUnits()
{
    const _variant_t units = IntValue(AsInteger(GetMethodValue(Wren::Trim::kTrimUnits).GetValueRef()));
    DtmLib::ItemResult result;
    // The unit is a DTM-side item: when the write does not take it, the value cache does.
    if (!WriteItem(Wren::Trim::kTrimUnitsLocal, units, result).IsSuccess())
        (void)DtmLib::IReadWrite::WriteDataToCache(Wren::Trim::kTrimUnitsLocal, units);
}

BOOL EnterAppliedCalibration::OnInitDialog()
{
    KeepTrimUnits();
    DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL EnterAppliedCalibration::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    // A unit chosen again (a trim repeated) shows beside the entry too.
    KeepTrimUnits();
    return DtmLib::DtmPropertyPage::OnSetActive();
}

void EnterAppliedCalibration::OnBtnOk()
{
    (void)ClearHot(kEntry);
    DtmLib::DtmMethodPage::OnBtnOk();
}

int EnterAppliedCalibration::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("EnterAppliedCalibration::HandleOKBtnClick");
    const int units = AsInteger(GetMethodValue(Wren::Trim::kTrimUnits).GetValueRef());
    _variant_t value;
    if (GetDtmControlValue(Wren::Trim::kDigitalValue, value) != 1) return 0;
    _variant_t number;
    if (FAILED(VariantChangeType(&number, &value, 0, VT_R4))) {
        ShowInvalidDataWarning(kEntry);
        PutPreviousValue(kEntry);
        DTM_LOG_DEBUG("EnterAppliedCalibration::Entered sensor value is not within the range");
        return 0;
    }
    const int trimType = TrimType();
    const std::wstring methodType = MethodType();
    const int code = Wren::Trim::TrimPointCode(methodType, trimType);
    DtmLib::ItemValueCollection values;
    if (code != 0) {
        values.Add(DtmLib::ItemValue(Wren::Trim::kTrimPointSupported, IntValue(code)));
        values.Add(DtmLib::ItemValue(Wren::Trim::kTrimPoint, number));
        values.Add(DtmLib::ItemValue(Wren::Trim::kTrimUnits, IntValue(units)));
    }
    DtmLib::ItemResultCollection results;
    // An empty write (no method type) is no trim: nothing was written, so it counts as failed.
    const DtmLib::StatusCode status =
        values.empty() ? DtmLib::kStatusFailure : WriteStatus(WriteItems(values, results), values, results);
    if (!status.IsSuccess()) {
        if (!Wren::Trim::EntryCanCureRefusal(status)) {
            // No other value gets this trim written: the method ends, its abort page's Next switching
            // off what the trim switched on.
            AbortOnError(status);
            return 0;
        }
        if (const CComPtr<IDTMDataControl> entry = GetDtmDataControlFromID(kEntry)) (void)entry->put_Hot(VARIANT_TRUE);
        if (DtmLib::DtmMethodPage* page = GetPageByName(Wren::Trim::kDisplayResponse82Command))
            page->SetLocalizedMessage(GetStatusDescription(status));
        ActivatePage(Wren::Trim::kDisplayResponse82Command);
        return 0;
    }
    if (methodType == Wren::Trim::kCalibration) {
        DtmLib::ItemCollection items;
        for (const wchar_t* name :
             {Wren::Trim::kTrimUnits80, Wren::Trim::kUpperTrimPoint80, Wren::Trim::kLowerTrimPoint80})
            items.Add(DtmLib::Item(name));
        DtmLib::ItemValueResultCollection readBack;
        (void)ReadItems(items, readBack);
        DtmLib::StatusCode readStatus;
        (void)DtmLib::DtmMethodWizard::CheckReadResults(readBack, &readStatus);
        if (!readStatus.IsSuccess()) {
            const std::wstring description = GetStatusDescription(readStatus);
            if (DtmLib::DtmMethodPage* message = GetPageByName(Wren::Trim::kDtmMethodMessage)) {
                message->SetMessage(description);
                const int again = TrimType();
                SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimPoint, number));
                SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimUnits, IntValue(units)));
                if (again == 1 || again == 2) {
                    RemoveAbortMethod(Wren::Trim::kRevertSensorUnits);
                    message->SetNextPage(Wren::Trim::PerformingPageFor(again));
                }
            }
            ActivatePage(Wren::Trim::kDtmMethodMessage);
            return 0;
        }
    }
    SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimPoint, number));
    SetMethodValue(DtmLib::ItemValue(Wren::Trim::kTrimUnits, IntValue(units)));
    RemoveAbortMethod(Wren::Trim::kRevertSensorUnits);
    ActivatePage(Wren::Trim::PerformingPageFor(trimType));
    return 0;
}

// ---- DisplayResponse82Command

DisplayResponse82Command::DisplayResponse82Command() : TrimMethodPage(kDialogId) {}

BOOL DisplayResponse82Command::OnSetActive() { return ActivateMessagePage(); }

int DisplayResponse82Command::HandleOKBtnClick()
{
    if (const Wren::Trim::TrimEdge* edge = Wren::Trim::FindTrimEdge(
            Wren::Trim::kDisplayResponse82Command, Wren::Trim::kEventNext, Wren::Trim::TrimBranch::Any))
        ActivatePage(edge->page);
    return 0;
}
