/*
 * Supplies the parts of the reusable message pages that need more than a plain activation, and the
 * shared ending for a method that changed nothing.
 */
#include "device/methods/common/MessagePages.h"

IMPLEMENT_DYNCREATE(DtmMethodMessage, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(DtmMethodMessageBroadCast, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(DtmMethodMessageCancelDisabled, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(AcknowledgeAndActivatePage, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(DisplayResponseMessage, CWrenRev1DtmMethodPage)

BOOL DtmMethodMessageCancelDisabled::OnSetActive()
{
    ActivateMessagePage();
    // Comes after the activation, so that the activation cannot leave Cancel in another state.
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

void Wren::EndWithNothingChanged(CWrenRev1DtmMethodPage& page)
{
    // The page change comes first because the note is meant for the page that is then active.
    page.ActivatePage(DtmLib::kMethodCancelPage);
    page.NoteOnActivePage(page.GetLocalizedString(L"method_nothing_changed_text").GetString());
}
