#pragma once
// The message pages that many methods reuse under their own page names: the plain message page,
// its broadcast-style twin (larger dialog), the page whose Cancel is disabled, and the page that
// acknowledges a message and returns to a given page. Each shows its page message in the message
// control every time it becomes active, so a caller may change the message between activations.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

// Next and Cancel as the base has them: Next to the next page (Finish on a finish page), Cancel to
// the cancel page.
class DtmMethodMessage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DtmMethodMessage)

public:
    BOOL OnSetActive() override { return ActivateMessagePage(); }
};

class DtmMethodMessageBroadCast : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DtmMethodMessageBroadCast)

public:
    BOOL OnSetActive() override { return ActivateMessagePage(); }
};

// Cancel disabled at every activation; Next activates the next page name and never advances on
// its own.
class DtmMethodMessageCancelDisabled : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DtmMethodMessageCancelDisabled)

public:
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override { return GoToNextPage(); }
};

// A caller fills the page message, sets the next page name to the page to return to and
// activates this page; Next goes back there (an empty name stays).
class AcknowledgeAndActivatePage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(AcknowledgeAndActivatePage)

public:
    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override { return GoToNextPage(); }
};

// A device response shown to the user (the end or emptiness of a record store, for instance): the
// caller sets the page message and the next page name; Next goes there (an empty name stays).
class DisplayResponseMessage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DisplayResponseMessage)

public:
    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override { return GoToNextPage(); }
};

namespace Wren {

// Ends a method whose user chose not to change the device: the cancel page, saying that nothing
// was changed (never the page that tells the method was carried out).
void EndWithNothingChanged(CWrenRev1DtmMethodPage& page);

}  // namespace Wren
