/*
 * Shows the page message at once and adds the device and DTM revisions after a short timer.
 * Activation disables OK and starts the timer, OnTimer starts the read, and the read's answer
 * either completes the text and enables OK or aborts. The attempts and the answer share one result
 * collection.
 */
#include "device/methods/common/ShowDDRevision.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

#include <memory>

IMPLEMENT_DYNCREATE(ShowDDRevision, CWrenRev1DtmMethodPage)

namespace {

// The revisions shown, in order.
constexpr const wchar_t* kRevisionItems[] = {L"transmitter_revision", L"software_revision", L"dtm_revision"};
constexpr wchar_t kNotReadText[] = L"dd_revision_not_read_text";

}  // namespace

ShowDDRevision::ShowDDRevision() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL ShowDDRevision::OnSetActive()
{
    DTM_SCOPE_TRACE("ShowDDRevision::OnSetActive");
    (void)ActivateMessagePage();
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetPageTimer(kReadDelayMs, 0);
    return TRUE;
}

void ShowDDRevision::OnTimer(UINT_PTR timerId)
{
    // A timer that TakePageTimer does not claim must not start a read.
    if (!TakePageTimer(timerId)) return;
    ReadRevisions();
}

void ShowDDRevision::ReadRevisions()
{
    // Shared ownership keeps the collection alive after this method returns, since later attempts
    // and the answer still use it.
    auto results = std::make_shared<DtmLib::ItemValueResultCollection>();
    // Passed for both callbacks of the retry, so it tells success from failure by the status
    // itself.
    const auto answer = [this, results](DtmLib::StatusCode status) {
        if (!status.IsSuccess()) {
            DTM_LOG_ERROR(FormatWide(L"ShowDDRevision::ReadRevisions read failed, status 0x%08X", status.GetCode()));
            AbortOnRefusal(kNotReadText, status);
            return;
        }
        // Starts from the page message, not from the text on display, so a repeated activation
        // does not list the revisions twice.
        std::wstring text = _Message;
        for (const wchar_t* item : kRevisionItems) text += L"\n" + ItemValueText((*results)[item]);
        ShowMessageText(text);
        SetButtonEnabled(DtmLib::kMethodOkButton, true);
    };
    _Retry.Start(
        m_hWnd,
        [this, results] {
            DtmLib::ItemCollection items;
            for (const wchar_t* item : kRevisionItems) items.Add(DtmLib::Item(item));
            // Without this, an item left from an earlier attempt could pass the Contains test
            // below and be shown as freshly read.
            results->Clear();
            const DtmLib::StatusCode request = ReadItems(items, *results);
            if (!request.IsSuccess()) return request;
            // The first item that was not read decides; one without an answer is not read either.
            for (const wchar_t* item : kRevisionItems) {
                if (!results->Contains(item)) return DtmLib::StatusCode(DtmLib::kStatusFailure);
                const DtmLib::StatusCode status = (*results)[item].GetStatus();
                if (!status.IsSuccess()) return status;
            }
            return DtmLib::StatusCode(DtmLib::kStatusSuccess);
        },
        answer, answer);
}
