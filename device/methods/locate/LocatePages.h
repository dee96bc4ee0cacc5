#pragma once
// The pages of the device locate (method 520 of CommonMethodWizard, with the local display on):
// DeviceDisplayEnabled starts the locate and registers "StopFindingDevice" as the abort method;
// DeviceContinueDisplay reads "locate_device_local" on its page timer until the device answers
// "unable_to_squawk" ("DeviceFound") or "access_restricted" ("AccessRestricted"), both with the
// abort method removed; a good, busy or delayed answer reads again after the screen's delay; any
// other refusal, or no answer, ends on "AbortOnError" saying so (the device shows no pattern, and
// no page that says it was stopped and the method completed follows); Cancel runs the abort
// method. StopFindingDevice ends the method on "MethodCompletePage".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

inline constexpr std::uint32_t kStatusUnableToSquawk = 0x80000125u;

class DeviceDisplayEnabled : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DeviceDisplayEnabled)

public:
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};

class DeviceContinueDisplay : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DeviceContinueDisplay)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;

    // Whether the answer to a read of "locate_device_local" lets the locate go on.
    static bool KeepsLocating(DtmLib::StatusCode status);
};

class StopFindingDevice : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(StopFindingDevice)

public:
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};
