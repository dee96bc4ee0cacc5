#pragma once
// ConfigureFixedSupplyVoltageWizard: fixes the supply voltage (method 142), the sensor (144) or
// the electronics temperature (145) to a simulated value and status. It refuses a write-protected
// or locked device, keeps the variable's device family status, quality and limit status, primes
// the entry with the reported value and opens "WarningMessage". The variable's name is kept as
// "SimulateMethodType", so that closing the wizard while a simulation is applied
// ("SimulateStatus" 1) switches the variable back and restores its device family status, or tells
// the user plainly that the device did not end the simulation; fast update the method switched on
// is switched off as well, whether or not the simulation ended (a warning names what stays on).
//
// User-interface thread only.

#include "DtmLib/method/DtmMethodWizard.h"

class ConfigureFixedSupplyVoltageWizard : public DtmLib::DtmMethodWizard {
    DECLARE_DYNCREATE(ConfigureFixedSupplyVoltageWizard)

public:
    BOOL OnInitDialog() override;
    // Ends an applied simulation and switches fast update off; true in every case.
    bool PrepareToRelease() override;
    // Shows the description of the status on "AbortOnError".
    void AbortOnError(DtmLib::StatusCode status);

    // The values written when the wizard closes with a simulation applied (empty otherwise).
    DtmLib::ItemValueCollection RestoreValues();

private:
    bool restoreTried = false;
};
