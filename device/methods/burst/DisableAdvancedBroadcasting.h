#pragma once
// DisableAdvancedBroadcasting: asks whether the device's broadcasting optimizations stay on
// (1382 "Yes - Continue", selected at creation) or are switched off (1383); stores
// "notOptimized" 0 or 1 and goes to its next page name.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class DisableAdvancedBroadcasting : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DisableAdvancedBroadcasting)

public:
    static constexpr UINT kDialogId = 9778;
    static constexpr int kKeep = 1382;
    static constexpr int kDisable = 1383;

    DisableAdvancedBroadcasting();

    BOOL OnInitDialog() override;
    int HandleOKBtnClick() override;
};
