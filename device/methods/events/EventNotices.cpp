/*
 * Resumes a pass of event notification writes that a notice page has interrupted. The process item
 * tells which write was refused, and Next sends those after it through EventNotificationPage2,
 * which does the writing, repeating and judging; the notice only holds the items handed to it.
 */
#include "device/methods/events/EventNotices.h"

#include "device/methods/events/EventNames.h"
#include "device/methods/events/EventNotificationPage2.h"

#include "DtmLib/logging/BlockEntryLog.h"

IMPLEMENT_DYNAMIC(PendingItemsNotice, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(WriteProtectionEnabledEvenNotification116, PendingItemsNotice)
IMPLEMENT_DYNCREATE(DisplayMessageUncertainBurstConditionConflict, PendingItemsNotice)

void PendingItemsNotice::OnBtnOk()
{
    // Must run first: the writes start under this call, so IsWriting has an answer only
    // afterwards.
    DtmLib::DtmMethodPage::OnBtnOk();
    // Next stays off while the writes it started repeat; Cancel ends them.
    auto* page2 = dynamic_cast<EventNotificationPage2*>(GetPageByName(EventNames::kPage2));
    if (page2 != nullptr && page2->IsWriting()) {
        EnableButton(DtmLib::kMethodOkButton, false);
        EnableButton(DtmLib::kMethodCancelButton, true);
    }
}

void PendingItemsNotice::OnBtnCancel()
{
    // The writes of the pass that the device took are put back before the method ends.
    if (auto* page2 = dynamic_cast<EventNotificationPage2*>(GetPageByName(EventNames::kPage2))) {
        page2->CancelChange();
        // CancelChange shows the cancel page itself once the put-back is over, so the base Cancel
        // must not run as well.
        return;
    }
    DtmLib::DtmMethodPage::OnBtnCancel();
}

int PendingItemsNotice::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("PendingItemsNotice::HandleOKBtnClick");
    auto* page2 = dynamic_cast<EventNotificationPage2*>(GetPageByName(EventNames::kPage2));
    if (page2 == nullptr) return 1;
    const EventNotificationPage2::Next closing = [page2] { page2->ShowClosingMessage(); };
    if (_ProcessItem == L"Command116") {
        // Command 118 is sent only if 117 goes through; a write-protected 117 drops this chain,
        // and the notice it brings up goes on with 118.
        page2->SendCommand117(_PendingItems,
                              [page2, closing] { page2->SendCommand118(page2->ControlItems(), closing); });
        return 0;
    }
    if (_ProcessItem == L"Command117") {
        page2->SendCommand118(_PendingItems, closing);
        return 0;
    }
    if (_ProcessItem == L"Command118") {
        closing();
        return 0;
    }
    return 1;
}
