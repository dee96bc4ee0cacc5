#pragma once
// Show771Status: follows a join under way. It waits with Next and Cancel disabled (the screen's
// delay, 18 s when none is configured), then reads the radio state: busy or a transmitter-specific
// error leads to "RadioNotResponding", a good read to "NetworkIdandJoinKeyChangedPage"; other
// failures are read again after a pause, a bounded number of times, then "RadioNotResponding".
// That page then says the device was set to join and whether it joins is not known, with the answer.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/MethodRetry.h"

class Show771Status : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(Show771Status)

public:
    static constexpr UINT kDialogId = 8251;
    static constexpr UINT kJoinWaitMs = 18000;

    Show771Status();

    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    BOOL OnKillActive() override;

private:
    void OnRadioAnswer(DtmLib::StatusCode status);
    // The end page after the radio state could not be read (the last read's status).
    void EndRadioNotRead(DtmLib::StatusCode status);

    MethodRetry _RadioRead;
    DtmLib::StatusCode _LastRead;
};
