#pragma once
// The pages of the simulation of a device variable and of its deactivation. Each finds its
// variable by its process item (SimulatedVariables.h):
//
//   page                          does
//   EnterFixedSimulatedValue      entry of another fixed value (the value-entry page's Next)
//   SelectDeviceVariableStatus    quality (Bad .. Good) or limit status of the fixed value
//   SimulationIsBeingApplied      on its timer: code 1, the value and the status byte written,
//                                 read back and shown on "SupplyVoltageFixed"; from here on
//                                 Cancel ends the simulation ("AbortOriginalOutputVoltage")
//   SupplyVoltageFixed            Yes: another value; No: the simulation ends
//   AbortOriginalOutputVoltage    code 0 and the device family status written back, then fast
//                                 update off; a refusal is shown (the simulation stays applied for
//                                 the close); when the device took no value, the refusal of the
//                                 attempt. After a refusal Next ends on the cancel page naming what
//                                 stays on, never on the page that says the method completed
//
// A simulation the device took is always ended: a read-back that fails after the device took the
// value ends it at once, before the abort page names the failure and the outcome.
//   DeactivateSimulation          one step of the deactivation: code 0 and the family status read
//                                 from the device on its timer, then the next variable's step; the
//                                 end page names the variables whose simulation did not end
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/common/MethodTextBoxPage.h"
#include "device/methods/simulation/SimulatedVariables.h"

inline constexpr int kStatusButtons[] = {1408, 1409, 1410, 1411};
inline constexpr int kFixAnotherYes = 1382;
inline constexpr int kFixAnotherNo = 1383;

class EnterFixedSimulatedValue : public MethodTextBoxPage {
    DECLARE_DYNCREATE(EnterFixedSimulatedValue)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;

private:
    void Bind();
};

class SelectDeviceVariableStatus : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(SelectDeviceVariableStatus)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override;
};

// The pages that end a simulation the device took.
class SimulationEndingPage : public CWrenRev1DtmMethodPage {
public:
    // Ends the simulation of the page's variable when the device took a value, then switches off
    // the fast update the method switched on; the words that tell the outcome (what stays on in the
    // device, with its answer, when it refused).
    std::wstring EndAppliedSimulation();
    // True while the device may still simulate or update fast because of the method.
    bool LeftOnInTheDevice();

protected:
    // Switches the fast update the method switched on off again (a busy answer asked again within
    // the bound); success when there was nothing to switch off.
    DtmLib::StatusCode SwitchFastUpdateOff();
};

class SimulationIsBeingApplied : public SimulationEndingPage {
    DECLARE_DYNCREATE(SimulationIsBeingApplied)

public:
    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;

private:
    void Apply();
    // Writes the fast update interval; false after a failure, which has gone to the abort page.
    bool SwitchFastUpdateOn();
    // Keeps the words of a refused step for the page that ends the method.
    void KeepRefusal(const wchar_t* textKey, DtmLib::StatusCode status);
    // The variable's limit status, quality, value and units as the device now reports them (a busy
    // answer asked again within the bound); the status of the read.
    DtmLib::StatusCode ReadBack(const SimulatedVariable& variable, DtmLib::ItemValueResultCollection& readBack);
};

class SupplyVoltageFixed : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(SupplyVoltageFixed)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override;
};

class AbortOriginalOutputVoltage : public SimulationEndingPage {
    DECLARE_DYNCREATE(AbortOriginalOutputVoltage)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    // Ends the simulation of the page's variable when the device took a value, then switches fast
    // update off (also when the end was refused); what failed is shown on the page; 1.
    int WriteSimulateBattery();
    // After a refusal the cancel page, else the page's next page.
    int HandleOKBtnClick() override;

private:
    bool _Refused = false;
};

class DeactivateSimulation : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DeactivateSimulation)

public:
    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    // The step after the one of the code item; empty for another item.
    static std::wstring NextStep(const std::wstring& codeItem);

private:
    // Reads the variable's device family status and writes the end of its simulation; the status
    // of the first step that failed.
    DtmLib::StatusCode EndSimulation(const SimulatedVariable& variable);
    // The end page names the variables whose simulation did not end (none: its own message).
    void TellTheEnd();
    std::wstring MethodText(const wchar_t* name);
};

// The method value that names the variables whose simulation did not end, and the end page.
inline constexpr wchar_t kSimulationNotEnded[] = L"_simulationNotEnded";
inline constexpr wchar_t kSimulationDisabledPage[] = L"SimulationDisabled";
