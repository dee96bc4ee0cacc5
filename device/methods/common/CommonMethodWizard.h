#pragma once
// CommonMethodWizard: the wizard of the device methods without one of their own. Its only own
// behaviour is the choice of the first page by method identifier, and the refusal to start a
// method that changes the device while the device is write-protected ("DtmMethodMessage") or
// locked ("HartLockMessage"); write protection is tested first. The methods of the first table
// below start without these checks.
//
//   identifier  before the checks                           page
//   188         "refresh_trend" := 1 into the value cache   none: the method ends
//   520         reads "lcd_operating_mode"                  "DeviceDisplayDisabled" (0) / "DeviceDisplayEnabled"
//                                                           / "AbortOnError" naming the read
//   1130        -                                           "ShowDDRevision"
//   139         ReadLockDeviceCode                          "DisplayLockDeviceCode"
//   137         -                                           "AlertClearHistory"
//   3000        -                                           "DeactivateSimulation"
//
// After the checks, the page of kCheckedMethodPages; 0 keeps the first configured page and
// OnInitDialog returns TRUE; any other identifier returns FALSE with the first page kept.
//
// It keeps the journal of a page whose change may be unfinished when the window goes (the default
// configuration's pass): closing puts back what that change wrote. Closing on a page other than an
// end page also tells what a method named as staying in the device (Wren::SetChangesThatStay).
//
// User-interface thread only.

#include "device/methods/WriteJournal.h"

#include "DtmLib/method/DtmMethodWizard.h"

class CommonMethodWizard : public DtmLib::DtmMethodWizard, public WriteJournalOwner {
    DECLARE_DYNCREATE(CommonMethodWizard)

public:
    BOOL OnInitDialog() override;
    // Puts back an unfinished change of the journal, tells what stays changed; true.
    bool PrepareToRelease() override;

    // Sets "lock_device_code_local" (cache and method value) to bit 0 of the device's
    // "lock_device_status_code"; a failed read is logged and sets nothing (the lock page reads the
    // state again before it offers a choice); 1.
    int ReadLockDeviceCode();

    // The method identifier: the frame's 16-bit function identifier, sign-extended.
    int MethodId() const;

protected:
    // Ends the method once the window has been created (a posted close of the GUI object).
    void EndMethodLater();
    LRESULT OnEndMethod(WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
};
