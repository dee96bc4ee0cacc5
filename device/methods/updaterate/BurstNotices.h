#pragma once
// The notices of the burst message methods (plain message pages, dialog 9781):
//
//   WirelessUpdateRateWasSetToTheNearest   the device set the period to the nearest one it
//       supports (0x0400000D); the page names the update rate and maximum update rate it read back
//       from the device, in seconds. Next writes the burst trigger of message "burstMsgNum" from the
//       method values that "trigger_mode" and "local_trigger_level" name, unless "isCmnd104Sent"
//       says it is written (a failed write shows the page of its answer), then goes to the
//       message's success page, or in the view method with "display_warn" set to
//       "BurstConditionConflict" first; the burst change is then complete (its journal forgotten).
//   BurstConditionConflict   Next clears "display_warn" and goes to the configured next page, or
//       to "MethodCancelPageBroadCast" without one.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/burst/BurstWrites.h"

class WirelessUpdateRateWasSetToTheNearest : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(WirelessUpdateRateWasSetToTheNearest)

public:
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnTimer(UINT_PTR timerId) override;
    int HandleOKBtnClick() override;

private:
    void MoveOn();
    // The page message followed by the rates of message "burstMsgNum" read back from the device.
    std::wstring RatesSet();

    BurstWrites::BurstWriter _Writer;
};

class BurstConditionConflict : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(BurstConditionConflict)

public:
    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override;
};
