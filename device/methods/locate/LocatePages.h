#pragma once
// The pages of the device locate (method 520 of CommonMethodWizard, with the local display on):
// DeviceDisplayEnabled starts the locate; DeviceContinueDisplay reads "locate_device_local" on its
// page timer until the device answers "unable_to_squawk" ("DeviceFound") or "access_restricted"
// ("AccessRestricted"), both with the abort method removed; a good or delayed answer reads again
// after the screen's delay; a busy answer is asked again within MethodRetry's bound for busy, then
// the method ends on "AbortOnError" saying the device stayed busy; any other refusal, or no answer,
// ends there saying so (the device shows no pattern, and no page that says it was stopped and the
// method completed follows). Until the device has taken a request the page says that it asks the
// device, not that the device shows the pattern, and Cancel goes to the cancel page; once it has,
// "StopFindingDevice" is the abort method that Cancel runs. StopFindingDevice ends the method on
// "MethodCompletePage".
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
    DeviceContinueDisplay();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnTimer(UINT_PTR timerId) override;

    // Whether the answer to a read of "locate_device_local" lets the locate go on.
    static bool KeepsLocating(DtmLib::StatusCode status);

private:
    void OnLocateAnswer(DtmLib::StatusCode status);
    // A good answer: the device shows the pattern, and Cancel stops it from here on.
    void Taken();

    MethodRetry _BusyRead;
    bool _Taken = false;
};

class StopFindingDevice : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(StopFindingDevice)

public:
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};
