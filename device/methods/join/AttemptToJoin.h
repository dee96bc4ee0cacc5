#pragma once
// AttemptToJoin: asks whether the device is to join the network now. "Yes" writes join mode 1 with
// a join shed time of 900 s and goes on to follow the join; "No" ends the method. A join request
// the device refused (or did not answer) ends on "AbortOnError", which says that the join was not
// started and that the Network ID and Join Key written stay; its Next ends the method cancelled.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class AttemptToJoin : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(AttemptToJoin)

public:
    static constexpr UINT kDialogId = 9574;
    static constexpr int kJoinNow = 2114;
    static constexpr int kDoNotJoin = 2115;
    // The join shed time, 900 s. The item carries seconds (its command sends 1/32 ms, 28800000).
    static constexpr int kJoinShedTimeSeconds = 900;
    static constexpr int kJoinModeNow = 1;

    AttemptToJoin();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};
