#pragma once
// Show769Status: reports that network identifier and join key were written, from a read of the
// radio state ("wireless_mode"): a radio that answers busy or with a transmitter-specific error
// shows the page message and Next cancels the method; a good read shows that identifier and key
// have been written and Next completes it. Other failures are read again after a pause, a bounded
// number of times (page timers; the user interface never waits), then "RadioNotResponding".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class Show769Status : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(Show769Status)

public:
    static constexpr UINT kDialogId = 8251;
    static constexpr int kMessageLabel = 8082;

    Show769Status();

    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    int HandleOKBtnClick() override;

    int RadioReadFailedForTesting() const { return _RadioReadFailed; }

private:
    void ReadRadio();

    int _RadioReadFailed = 0;
    int _Attempts = 0;
    UINT_PTR _RetryTimer = 0;
};
