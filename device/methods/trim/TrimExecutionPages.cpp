/*
 * Takes a written trim to its end: one page waits for the device, reads the adjusted value and
 * hands the text to the next page, and one shared choice page turns a radio button into an event.
 * Both look up where to go with FindTrimEdge, so the routes live in the table and not here. The
 * read goes through the retry helper, so its outcome arrives in a callback.
 */
#include "device/methods/trim/TrimExecutionPages.h"

#include "device/methods/trim/CalibrationEntryPages.h"
#include "device/methods/trim/TrimGraph.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include <memory>

IMPLEMENT_DYNCREATE(PerformingLowerSensor, Wren::Trim::TrimMethodPage)

// ---- PerformingLowerSensor

PerformingLowerSensor::PerformingLowerSensor() : TrimMethodPage(kDialogId) {}

BOOL PerformingLowerSensor::OnInitDialog()
{
    DTM_SCOPE_TRACE("PerformingLowerSensor::OnInitDialog");
    DtmLib::DtmPropertyPage::OnInitDialog();
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    SetPageTimer(kWaitMs, 0);
    return TRUE;
}

BOOL PerformingLowerSensor::OnSetActive() { return ActivateWaitingPage(); }

// A tick that HandleRetryTimer takes must not fall through, or a retry would count as the end of
// the wait. The page timer is killed before the work because a Windows timer repeats until it is
// killed.
void PerformingLowerSensor::OnTimer(UINT_PTR timerId)
{
    if (HandleRetryTimer(timerId)) return;
    ::KillTimer(m_hWnd, timerId);
    if (MethodType() == Wren::Trim::kCalibration) Read142and80();
    OnBtnOk();
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
}

void PerformingLowerSensor::Read142and80()
{
    DtmLib::ItemValueResult status;
    if (!CancellableReadItem(Wren::Trim::kDrilledStatus3, status).IsSuccess())
        DTM_LOG_ERROR("PerformingLowerSensor::readItem failed for command 142");
    DtmLib::ItemValueResult lower;
    if (!CancellableReadItem(Wren::Trim::kLowerTrimPoint80, lower).IsSuccess())
        DTM_LOG_ERROR("PerformingLowerSensor::readItem failed for command 80");
}

int PerformingLowerSensor::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("PerformingLowerSensor::HandleOKBtnClick");
    // Shared and captured by value, so that the collection still exists when a later attempt or
    // the answer runs after this function has returned.
    auto results = std::make_shared<DtmLib::ItemValueResultCollection>();
    // The reading after the trim, busy read again; one that cannot be read ends the method naming it.
    const auto answer = [this, results](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            AbortOnRefusal(Wren::Trim::kAdjustedReadingNotReadText, status);
            return;
        }
        // Missing units become an empty variant. The digital value needs no such test, because the
        // read below turns its absence into a failure.
        const CComVariant units = results->Contains(Wren::Trim::kDigitalUnits)
                                      ? (*results)[Wren::Trim::kDigitalUnits].GetValue()
                                      : CComVariant();
        const std::wstring text =
            Wren::Trim::ComposeAdjustedReading(GetLocalizedString(Wren::Trim::kAdjustedReadingText).GetString(),
                                               GetLocalizedString(Wren::Trim::kAdjustedReadingNanText).GetString(),
                                               (*results)[Wren::Trim::kDigitalValue].GetValueRef(), UnitsText(units));
        if (DtmLib::DtmMethodPage* page = GetPageByName(Wren::Trim::kAdjustedReading)) page->SetMessage(text);
        if (const Wren::Trim::TrimEdge* edge = Wren::Trim::FindTrimEdge(
                Wren::Trim::kPerformingLowerSensor, Wren::Trim::kEventNext, Wren::Trim::TrimBranch::Any))
            ActivatePage(edge->page);
    };
    _Retry.Start(
        m_hWnd,
        [this, results]() -> DtmLib::StatusCode {
            DtmLib::ItemCollection items;
            items.Add(DtmLib::Item(Wren::Trim::kDigitalValue));
            items.Add(DtmLib::Item(Wren::Trim::kDigitalUnits));
            *results = DtmLib::ItemValueResultCollection();
            // The status is settled in order: the items' own results, then the request's, then a
            // missing digital value. An item's busy answer is therefore not hidden by a general
            // failure of the request. The collection was emptied above so that a value from an
            // earlier attempt cannot pass the Contains test.
            const DtmLib::StatusCode request = CancellableReadItems(items, *results);
            DtmLib::StatusCode status;
            (void)DtmLib::DtmMethodWizard::CheckReadResults(*results, &status);
            if (status.IsSuccess() && !request.IsSuccess()) status = request;
            if (status.IsSuccess() && !results->Contains(Wren::Trim::kDigitalValue)) status = DtmLib::kStatusFailure;
            // While it is read again the page says why it still waits.
            if (status.GetCode() == kStatusBusy) SetNote(RefusalText(Wren::Trim::kAdjustedReadingAgainText, status));
            return status;
        },
        answer, answer);
    return 0;
}

// ---- The choice pages

namespace Wren::Trim {

IMPLEMENT_DYNAMIC(TrimChoicePage, TrimMethodPage)

TrimChoicePage::TrimChoicePage(const wchar_t* pageName, bool calibration)
    : TrimMethodPage(kDialogId), _GraphName(pageName), _Calibration(calibration)
{}

void TrimChoicePage::SetUpChoice()
{
    ShowLabelText(kChoiceLabel, _Message);
    SetControlText(kChoiceFirst, kEventAccept);
    SetControlText(kChoiceSecond, kEventRecalibrate);
    // Only the caption varies. The click handler goes by the button's position, so the other
    // spelling for lower_trim still leads to the kEventRevert row.
    SetControlText(kChoiceThird,
                   !_Calibration && MethodType() == kLowerTrim ? L"Revert to Factory Calibration" : kEventRevert);
    CheckRadio(kChoiceFirst, kChoiceThird, kChoiceFirst);
}

BOOL TrimChoicePage::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    SetUpChoice();
    return TRUE;
}

// OnInitDialog runs once per window, but the engineer can return here after trimming again, so the
// message is refreshed and the selection goes back to Accept.
BOOL TrimChoicePage::OnSetActive()
{
    UpdateButtons();
    StartPageTimer();
    DtmLib::DtmPropertyPage::OnSetActive();
    SetUpChoice();
    return TRUE;
}

int TrimChoicePage::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE(_Calibration ? "CalibrationChoicePage::HandleOKBtnClick"
                                 : "LowerSensorChoicePage::HandleOKBtnClick");
    const Wren::Trim::TrimBranch branch =
        _Calibration ? Wren::Trim::TrimBranch::Calibration : Wren::Trim::TrimBranch::Trim;
    const wchar_t* event = nullptr;
    switch (CheckedRadio(kChoiceFirst, kChoiceThird)) {
    case kChoiceFirst: event = kEventAccept; break;
    case kChoiceSecond: event = kEventRecalibrate; break;
    case kChoiceThird: event = kEventRevert; break;
    default: return 0;
    }
    const Wren::Trim::TrimEdge* edge = Wren::Trim::FindTrimEdge(_GraphName, event, branch);
    if (edge == nullptr) return 0;
    // Comparing pointers is enough because event was set from this same array; a copy of the text
    // would not match.
    if (event == kEventAccept) {
        // The trim is the engineer's now: nothing to name as left behind.
        KeepWhatStays(kTrimStays, {});
        const std::wstring next = edge->page;
        if (GetWizard() == nullptr) {
            ActivatePage(next);
            return 0;
        }
        // The abort list is emptied only in the continuation, so the undo pages stay registered
        // until SwitchSettingsOff calls back.
        SwitchSettingsOff(false, [this, next] {
            ClearAbortMethods();
            ActivatePage(next);
        });
        return 0;
    }
    // Re-calibrate leads to ApplyInput in the trim methods and to HighPowerRefresh in the
    // calibration; Revert leads to Page in both.
    switch (edge->step) {
    case TrimStep::Page: ActivatePage(edge->page); break;
    case TrimStep::ApplyInput: StartApplyInputStep(false); break;
    case TrimStep::HighPowerRefresh:
        if (GetWizard() != nullptr) TurnOnHighPowerRefresh();
        break;
    default: break;
    }
    return 0;
}

}  // namespace Wren::Trim

IMPLEMENT_DYNCREATE(LowerSensorChoicePage, Wren::Trim::TrimChoicePage)
IMPLEMENT_DYNCREATE(CalibrationChoicePage, Wren::Trim::TrimChoicePage)

LowerSensorChoicePage::LowerSensorChoicePage() : TrimChoicePage(L"LowerSensorChoicePage", false) {}

CalibrationChoicePage::CalibrationChoicePage() : TrimChoicePage(L"CalibrationChoicePage", true) {}
