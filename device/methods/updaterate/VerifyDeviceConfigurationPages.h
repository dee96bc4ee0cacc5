#pragma once
// The confirmation pages of the update-rate method: page 1 (dialog 9789) asks a device without
// the broadcasting optimizations whether to enable them, page 2 (dialog 9790) asks a device with
// them whether to keep them. Next stores "halvorn_burst_config_flag" (1: write the optimized
// set-up) and, when the burst set-up changes, "need_changes" 1; gives "ChangingBurstRateConfig"
// its message and activates it.
//
//   page  answer                          flag  need_changes  message
//   1     6069 "No - Continue"            0     -             "changing_burst_rate_please_label"
//   1     6068 "Yes - Enable ..."         1     1             "changing_burst_configuration_this_label"
//   2     6066 "Yes - Continue"           1     -             "changing_burst_rate_please_label"
//   2     6065 "No - Disable ..."         0     1             "changing_burst_configuration_this_label"
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class VerifyDeviceConfigurationPage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNAMIC(VerifyDeviceConfigurationPage)

public:
    BOOL OnInitDialog() override;
    int HandleOKBtnClick() override;

protected:
    // `keep` is the button that keeps the device's set-up (checked at first), `change` the other;
    // `keepFlag` the flag the first answer stores.
    VerifyDeviceConfigurationPage(UINT dialogId, int keep, int change, int keepFlag);

private:
    int _Keep;
    int _Change;
    int _KeepFlag;
};

class VerifyDeviceConfigurationPage1 : public VerifyDeviceConfigurationPage {
    DECLARE_DYNCREATE(VerifyDeviceConfigurationPage1)

public:
    static constexpr UINT kDialogId = 9789;
    static constexpr int kNoContinue = 6069;
    static constexpr int kEnable = 6068;
    VerifyDeviceConfigurationPage1() : VerifyDeviceConfigurationPage(kDialogId, kNoContinue, kEnable, 0) {}
};

class VerifyDeviceConfigurationPage2 : public VerifyDeviceConfigurationPage {
    DECLARE_DYNCREATE(VerifyDeviceConfigurationPage2)

public:
    static constexpr UINT kDialogId = 9790;
    static constexpr int kYesContinue = 6066;
    static constexpr int kDisable = 6065;
    VerifyDeviceConfigurationPage2() : VerifyDeviceConfigurationPage(kDialogId, kYesContinue, kDisable, 1) {}
};
