#pragma once
// ReplacePower: the power module replacement (method 126). It asks whether the battery life is to
// be reset (reset is the default); reset reads "reset_battery", which resets the device's battery
// life, and shows "BatteryLifeIndicator". A refused reset shows the description of the device's
// answer on "DisplayResponseStatusPage" first, whose Next leads on to "BatteryLifeIndicator".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class ReplacePower : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ReplacePower)

public:
    static constexpr UINT kDialogId = 9730;
    static constexpr int kReset = 1335;
    static constexpr int kDoNotReset = 1336;

    ReplacePower();

    BOOL OnInitDialog() override;
    int HandleOKBtnClick() override;
};
