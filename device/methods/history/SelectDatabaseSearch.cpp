/*
 * Starts a search of the measurement history from the user's choice of oldest, newest or a time
 * stamp. The first two write the search and have the wizard fetch the record. The third writes its
 * search, reads a reference time through the retry helper, converts it in the wizard and opens the
 * year entry. The search type is kept in a member that must be set before the search is written.
 */
#include "device/methods/history/SelectDatabaseSearch.h"

#include "device/methods/history/HistoryNames.h"
#include "device/methods/history/MeasurementHistoryWizard.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <memory>

namespace MH = Wren::History;

IMPLEMENT_DYNCREATE(SelectDatabaseSearch, CWrenRev1DtmMethodPage)

SelectDatabaseSearch::SelectDatabaseSearch() : CWrenRev1DtmMethodPage(kDialogId) {}

MeasurementHistoryWizard* SelectDatabaseSearch::HistoryWizard() const
{
    return dynamic_cast<MeasurementHistoryWizard*>(GetWizard());
}

BOOL SelectDatabaseSearch::OnInitDialog()
{
    DTM_SCOPE_TRACE("SelectDatabaseSearch::OnInitDialog");
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    if (m_hWnd != nullptr) ::CheckRadioButton(m_hWnd, kNewest, kOldest, kOldest);
    return TRUE;
}

// Sends m_searchType as it stands, so the caller sets it first.
bool SelectDatabaseSearch::WriteSearch(bool together)
{
    if (together) {
        DtmLib::ItemValueCollection values;
        values.Add(DtmLib::ItemValue(MH::kSearchType, IntValue(m_searchType)));
        values.Add(DtmLib::ItemValue(MH::kSearchTimestamp, IntValue(0)));
        DtmLib::ItemResultCollection results;
        DtmLib::StatusCode status;
        return WriteItemsAndReportError(values, results, status) == 1;
    }
    DtmLib::ItemResult result;
    // The time is written only after the type was accepted, as the second call is skipped when the
    // first fails.
    return WriteItemAndReportError(MH::kSearchType, IntValue(m_searchType), result) == 1 &&
           WriteItemAndReportError(MH::kSearchTimestamp, IntValue(0), result) == 1;
}

int SelectDatabaseSearch::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("SelectDatabaseSearch::HandleOKBtnClick");
    if (m_hWnd == nullptr) return 0;
    if (::IsDlgButtonChecked(m_hWnd, kOldest) == BST_CHECKED || ::IsDlgButtonChecked(m_hWnd, kNewest) == BST_CHECKED) {
        m_searchType = ::IsDlgButtonChecked(m_hWnd, kOldest) == BST_CHECKED ? MH::kSearchOldest : MH::kSearchNewest;
        if (!WriteSearch(false)) return 0;
        if (MeasurementHistoryWizard* wizard = HistoryWizard()) wizard->FetchRecord();
    } else if (::IsDlgButtonChecked(m_hWnd, kTimeStamp) == BST_CHECKED) {
        m_searchType = MH::kSearchAtTimestamp;
        ReadReferenceTime();
    }
    return 0;
}

void SelectDatabaseSearch::ReadReferenceTime()
{
    DTM_SCOPE_TRACE("SelectDatabaseSearch::ReadReferenceTime");
    // The waiting test comes first, so another OK click during a retried read neither writes the
    // search again nor starts a second read.
    if (_Retry.IsWaiting() || !WriteSearch(true)) return;
    // Shared by both lambdas, because a retried read can finish after this function has returned.
    auto time = std::make_shared<DtmLib::ItemValueResult>();
    // Serves as both callbacks of _Retry.Start and tells success from failure by the status alone.
    const auto answer = [this, time](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            // No time is offered that was not read; the search written stays in the device.
            AbortOnRefusal(L"history_reference_time_not_read_text", status);
            NoteOnEndPages(GetLocalizedString(L"history_search_stays_text").GetString());
            return;
        }
        m_referenceTime = AsInteger(time->GetValueRef());
        if (MeasurementHistoryWizard* wizard = HistoryWizard()) {
            // FromSeconds takes no argument and works on this field, so it has to be set first.
            wizard->Converter().seconds = m_referenceTime;
            wizard->Converter().FromSeconds();
        }
        StartTimeStampEntry();
    };
    _Retry.Start(
        m_hWnd,
        [this, time] {
            *time = DtmLib::ItemValueResult();
            const DtmLib::StatusCode request = CancellableReadItem(MH::kReadTime, *time);
            // A request can fail without touching the result, which would then still show success.
            // In that case the status of the request is returned; otherwise the result's own
            // status counts.
            return !request.IsSuccess() && time->GetStatus().IsSuccess() ? request : time->GetStatus();
        },
        answer, answer);
}

void SelectDatabaseSearch::StartTimeStampEntry()
{
    MeasurementHistoryWizard* wizard = HistoryWizard();
    if (wizard == nullptr) return;
    const std::wstring message = wizard->GetDateTimeText(L"enter_year_label");
    DtmLib::DtmMethodPage* page = GetPageByName(MH::kEnterYear);
    if (page == nullptr) return;
    // Set before activation, so the page already has its message when it becomes active.
    page->SetMessage(message);
    ActivatePage(MH::kEnterYear);
}
