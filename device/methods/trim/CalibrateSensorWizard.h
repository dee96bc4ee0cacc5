#pragma once
// CalibrateSensorWizard: the wizard of the sensor calibration (907). Its start reads the device
// status: a failed read (a busy answer among them) shows "AbortOnError", a device malfunction
// "AbortingDeviceStatus", a write-protected device `DtmMethodMessage`, a locked one
// "HartLockMessage"; else `SelectCalibrationType`.
//
// User-interface thread only.

#include "DtmLib/method/DtmMethodWizard.h"

class CalibrateSensorWizard : public DtmLib::DtmMethodWizard {
    DECLARE_DYNCREATE(CalibrateSensorWizard)

public:
    BOOL OnInitDialog() override;
    // Switches off what the trim switched on when the window goes before its undo pages ran.
    bool PrepareToRelease() override;

    // The frame's 16-bit function identifier, sign-extended.
    int MethodId() const;
};
