/*
 * Collects the variable to record and the sample interval, and writes them together with the first
 * page's choice as one journaled request. Next turns Back off, checks the typed interval, builds
 * the three values and hands them to the journal. Success releases the journal, which also holds
 * the first page's write, and opens the success page; a failure goes to EndRefused, which puts the
 * earlier write back. Cancel and the timer use the same shared helpers as the first page.
 */
#include "device/methods/datahistory/ConfigureDataHistory2.h"

#include "device/methods/WriteJournal.h"
#include "device/methods/datahistory/DataHistoryNames.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComVariant.h"

namespace History = Wren::DataHistory;

IMPLEMENT_DYNCREATE(ConfigureDataHistory2, CWrenRev1DtmMethodPage)

ConfigureDataHistory2::ConfigureDataHistory2() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL ConfigureDataHistory2::OnInitDialog()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory2::OnInitDialog");
    SetButtonEnabled(DtmLib::kMethodBackButton, true);
    // Next stays off until ProcessReadResponse turns it on, so the page cannot be sent before a
    // read has answered.
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

BOOL ConfigureDataHistory2::OnSetActive()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory2::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    SetButtonEnabled(DtmLib::kMethodBackButton, true);
    return TRUE;
}

void ConfigureDataHistory2::ProcessReadResponse(DtmLib::ItemValueResultCollection& results)
{
    CWrenRev1DtmMethodPage::ProcessReadResponse(results);
    SetButtonEnabled(DtmLib::kMethodOkButton, true);
}

void ConfigureDataHistory2::OnBtnBack()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory2::OnBtnBack");
    ActivatePage(History::kFirstPage);
}

void ConfigureDataHistory2::OnBtnOk()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory2::OnBtnOk");
    (void)ClearHot(kDeviceVariableBox);
    (void)ClearHot(kSampleIntervalBox);
    CWrenRev1DtmMethodPage::OnBtnOk();
}

// Reports nothing written, which keeps edited controls out of the general write path;
// HandleOKBtnClick sends them itself, in one request with the control value.
long ConfigureDataHistory2::WriteHotItems(DtmLib::ItemResultCollection&) { return 0; }

int ConfigureDataHistory2::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory2::HandleOKBtnClick");
    // Back is off while the write runs, since leaving for the first page in the middle of it would
    // start a second change.
    SetButtonEnabled(DtmLib::kMethodBackButton, false);
    _variant_t variable;
    _variant_t shownInterval;
    if (GetDtmControlValue(History::kDeviceVariable, variable) == 0 ||
        GetDtmControlValue(History::kSampleInterval, shownInterval) == 0)
        return 0;
    // Whole seconds as typed, within what the device's interval takes: "60.5" is refused, not
    // rounded; "1e3" or "1,000" not read as another number; nothing is written.
    double seconds = 0.0;
    if (!TypedNumberWithin(History::kSampleInterval, true, History::kMinSampleInterval, History::kMaxSampleInterval,
                           &seconds, GetLocalizedString(History::kSampleIntervalRangeText).GetString())) {
        // A refused entry gives way to the previous value and Back works again, so the user can
        // correct the interval or return.
        PutPreviousValue(kSampleIntervalBox);
        SetButtonEnabled(DtmLib::kMethodBackButton, true);
        return 0;
    }
    _variant_t interval;
    interval.vt = VT_UI4;
    // The check above admits only whole numbers from 1 to 134217, so the cast loses nothing: 60.0
    // becomes 60.
    interval.ulVal = static_cast<ULONG>(seconds);
    DtmLib::ItemValueCollection values;
    // The choice comes from the method value that the first page stored, as this page has no
    // control for it.
    values.Add(DtmLib::ItemValue(History::kTrendControl, GetMethodValue(History::kTrendControl).GetValueRef()));
    // The variable is shown under one item name and written under another: the control is read as
    // kDeviceVariable, the request carries kDeviceVariableCode.
    values.Add(DtmLib::ItemValue(History::kDeviceVariableCode, variable));
    values.Add(DtmLib::ItemValue(History::kSampleInterval, interval));
    const DtmLib::StatusCode status = JournaledWrite(*this, values, [this](DtmLib::ItemValueCollection& written) {
        DtmLib::ItemResultCollection results;
        const long request = WriteItems(written, results);
        // WriteStatus forms one status from the request and the results of its items, so the
        // journal judges the three values as a whole.
        return WriteStatus(request, written, results);
    });
    if (status.IsSuccess()) {
        History::Complete(*this);
        ActivatePage(History::kSuccessPage);
    } else {
        History::EndRefused(*this, status);
    }
    return 0;
}

void ConfigureDataHistory2::OnBtnCancel()
{
    DTM_SCOPE_TRACE("ConfigureDataHistory2::OnBtnCancel");
    History::CancelPuttingBack(
        *this,
        [this] {
            for (int button : {DtmLib::kMethodOkButton, DtmLib::kMethodCancelButton, DtmLib::kMethodBackButton})
                SetButtonEnabled(button, false);
        },
        [this] { CWrenRev1DtmMethodPage::OnBtnCancel(); });
}

void ConfigureDataHistory2::OnTimer(UINT_PTR timerId)
{
    if (History::JournalTimer(*this, timerId)) return;
    CWrenRev1DtmMethodPage::OnTimer(timerId);
}
