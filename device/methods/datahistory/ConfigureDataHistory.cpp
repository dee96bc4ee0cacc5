/*
 * Offers the choice between recording a data history and not, and picks the way on from it. Next
 * keeps the control's value as a method value, writes it through the wizard's journal and then
 * reads the control again: zero completes the method, anything else opens the second page. Cancel
 * and timer ticks go to the shared data history helpers first, because the journal may hold a
 * write that has to be put back.
 */
#include "device/methods/datahistory/ConfigureDataHistory.h"

#include "device/methods/WriteJournal.h"
#include "device/methods/datahistory/DataHistoryNames.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComVariant.h"

namespace History = Wren::DataHistory;

IMPLEMENT_DYNCREATE(ConfigureDataHistory, CWrenRev1DtmMethodPage)

ConfigureDataHistory::ConfigureDataHistory() : CWrenRev1DtmMethodPage(kDialogId) {}

void ConfigureDataHistory::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    CWrenRev1DtmMethodPage::ProcessReadResponse(results);
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
}

void ConfigureDataHistory::OnBtnOk()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory::OnBtnOk");
    (void)ClearHot(kTrendControlBox);
    CWrenRev1DtmMethodPage::OnBtnOk();
}

int ConfigureDataHistory::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory::HandleOKBtnClick");
    // A result of 0 covers both an unusable control value and a refused write; for a refusal
    // EndRefused has already taken over, so no page may be chosen here.
    if (WriteTrendControl() == 1) CheckTrendControl();
    return 0;
}

int ConfigureDataHistory::WriteTrendControl()
{
    _variant_t shown;
    if (GetDtmControlValue(History::kTrendControl, shown) == 0) return 0;
    _variant_t value;
    if (FAILED(VariantChangeType(&value, &shown, 0, VT_UI2))) return 0;
    // Stored before the write because the second page builds its own request from this method
    // value, not from this page's control.
    SetMethodValue(DtmLib::ItemValue(History::kTrendControl, value));
    // Back, then Next with the choice the device took already: nothing is written twice.
    if (const _variant_t taken = GetMethodValue(History::kTrendControlTaken).GetValueRef();
        taken.vt != VT_EMPTY && AsInteger(taken) == AsInteger(value))
        return 1;
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(History::kTrendControl, value));
    const DtmLib::StatusCode status = JournaledWrite(*this, values, [this](DtmLib::ItemValueCollection& written) {
        // The verdict is the status in the item's result; the return value of WriteItem is dropped
        // on purpose.
        DtmLib::ItemResult result;
        (void)WriteItem(History::kTrendControl, written.begin()->GetValueRef(), result);
        return result.GetStatus();
    });
    // A choice the device did not take must not be reported as configured.
    if (!status.IsSuccess()) {
        DTM_LOG_ERROR("ConfigureDataHistory::WriteTrendControl trend_control write failed");
        History::EndRefused(*this, status);
        return 0;
    }
    // Recorded only after a successful write, so that a refused choice is not mistaken for one the
    // device already holds.
    SetMethodValue(DtmLib::ItemValue(History::kTrendControlTaken, value));
    return 1;
}

void ConfigureDataHistory::OnBtnCancel()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory::OnBtnCancel");
    History::CancelPuttingBack(
        *this,
        [this] {
            SetButtonEnabled(DtmLib::kMethodOkButton, false);
            SetButtonEnabled(DtmLib::kMethodCancelButton, false);
        },
        [this] { CWrenRev1DtmMethodPage::OnBtnCancel(); });
}

void ConfigureDataHistory::OnTimer(UINT_PTR timerId)
{
    if (History::JournalTimer(*this, timerId)) return;
    CWrenRev1DtmMethodPage::OnTimer(timerId);
}

void ConfigureDataHistory::CheckTrendControl()
{
    _variant_t value;
    CComVariant wide;
    if (GetDtmControlValue(History::kTrendControl, value) == 0 || FAILED(VariantChangeType(&wide, &value, 0, VT_UI8))) {
        DTM_LOG_ERROR("ConfigureDataHistory::HandleOKBtnClick GetDtmControlValue Failed for trend_control");
        return;
    }
    // Only the low 32 bits decide: 0 goes on to the success page, 1 opens the second page.
    if ((wide.ullVal & 0xFFFFFFFFu) != 0) {
        ActivatePage(History::kSecondPage);
        return;
    }
    History::Complete(*this);
    ActivatePage(History::kSuccessPage);
}
