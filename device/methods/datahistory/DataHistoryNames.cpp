/*
 * Holds the ways in which the data history pages end: refusal, Cancel and completion. The first
 * two put the journaled writes back before they show their page, and go there directly when there
 * is no journal or nothing in it. Completion makes the journal forget, so that later ends leave
 * the device as it is.
 */
#include "device/methods/datahistory/DataHistoryNames.h"

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/WriteJournal.h"

#include "DtmLib/method/DtmMethodPage.h"

namespace Wren::DataHistory {

bool ShowDeviceRefusal(DtmLib::DtmMethodPage& page, DtmLib::StatusCode status)
{
    const wchar_t* message = status == kTransmitterSpecificError ? kTransmitterSpecificErrorMessage
                             : status == kAccessRestricted       ? kAccessRestrictedMessage
                                                                 : nullptr;
    if (message == nullptr) return false;
    if (DtmLib::DtmMethodPage* errorPage = page.GetPageByName(kErrorPage)) {
        errorPage->SetMessage(message);
        errorPage->SetNextPage(DtmLib::kMethodCancelPage);
        page.ActivatePage(kErrorPage);
    }
    // True even without an error page, so EndRefused does not go on to the abort page for these
    // two answers.
    return true;
}

void EndRefused(CWrenRev1DtmMethodPage& page, DtmLib::StatusCode status)
{
    // The status is captured by value because the put-back may finish on a later timer tick, after
    // this function has returned.
    const auto show = [&page, status] {
        if (!ShowDeviceRefusal(page, status)) page.AbortOnError(status);
    };
    WriteJournal* journal = WizardJournal(page);
    // An empty journal may still be in the middle of a put-back; only when neither holds can the
    // refusal be shown at once.
    if (journal == nullptr || (journal->IsEmpty() && !journal->IsPuttingBack())) {
        show();
        return;
    }
    journal->PutBack(page, [&page, show](const WriteJournal::Outcome& outcome) {
        // The refusal comes first because the note goes to whichever page is active at that
        // moment.
        show();
        page.NoteOnActivePage(WriteJournal::Describe(page, outcome));
    });
}

void CancelPuttingBack(CWrenRev1DtmMethodPage& page, const std::function<void()>& hold,
                       const std::function<void()>& cancel)
{
    WriteJournal* journal = WizardJournal(page);
    if (journal == nullptr || (journal->IsEmpty() && !journal->IsPuttingBack())) {
        cancel();
        return;
    }
    if (journal->IsPuttingBack()) return;  // the Cancel under way ends the method
    // The buttons go off before the put-back starts, so that neither Next nor a second Cancel can
    // interfere while it waits.
    hold();
    journal->PutBack(page, [&page, cancel](const WriteJournal::Outcome& outcome) {
        cancel();
        page.NoteOnActivePage(WriteJournal::Describe(page, outcome));
    });
}

void Complete(CWrenRev1DtmMethodPage& page)
{
    if (WriteJournal* journal = WizardJournal(page)) journal->Forget();
}

bool JournalTimer(CWrenRev1DtmMethodPage& page, UINT_PTR timerId)
{
    WriteJournal* journal = WizardJournal(page);
    return journal != nullptr && journal->OnTimer(timerId);
}

}  // namespace Wren::DataHistory
