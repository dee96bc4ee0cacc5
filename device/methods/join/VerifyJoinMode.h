#pragma once
// VerifyJoinMode: shown when the device holds a network identifier change pending; Next reads the
// join mode and goes on to ask for a join (mode 0) or to follow the join under way.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class VerifyJoinMode : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(VerifyJoinMode)

public:
    static constexpr UINT kDialogId = 8251;

    VerifyJoinMode();

    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};
