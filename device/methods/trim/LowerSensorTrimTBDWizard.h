#pragma once
// LowerSensorTrimTBDWizard: the wizard of the lower (860) and upper (880) sensor trim. Its start
// reads the device status: a failed read (a busy answer among them) shows "AbortOnError", a device
// malfunction "AbortingDeviceStatus"; then a write-protected device "WriteLockEnabled", a locked
// one "HartLockEnabled"; else the start check of the trim (StartTrim) picks the first page.
//
// User-interface thread only.

#include "DtmLib/method/DtmMethodWizard.h"

class LowerSensorTrimTBDWizard : public DtmLib::DtmMethodWizard {
    DECLARE_DYNCREATE(LowerSensorTrimTBDWizard)

public:
    BOOL OnInitDialog() override;
    // Switches off what the trim switched on when the window goes before its undo pages ran.
    bool PrepareToRelease() override;

    // The frame's 16-bit function identifier, sign-extended.
    int MethodId() const;
};
