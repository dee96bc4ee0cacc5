#pragma once
// Show769Status: reports that network identifier and join key were written, from a read of the
// radio state ("wireless_mode"): a radio that answers busy or with a transmitter-specific error
// shows the page message and Next cancels the method; a good read shows that identifier and key
// have been written and Next completes it. Other failures are read again after a pause, a bounded
// number of times (page timers; the user interface never waits), then "RadioNotResponding" naming
// the device's last answer.
// Until the answer the page says that it reads the radio state.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/MethodRetry.h"

class Show769Status : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(Show769Status)

public:
    static constexpr UINT kDialogId = 8251;

    Show769Status();

    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    BOOL OnKillActive() override;
    int HandleOKBtnClick() override;

    int RadioReadFailedForTesting() const { return _RadioReadFailed; }

private:
    void OnRadioAnswer(DtmLib::StatusCode status);

    int _RadioReadFailed = 0;
    MethodRetry _RadioRead;
    // The status of the last read of the radio state, as the device answered it.
    DtmLib::StatusCode _LastRead;
};
