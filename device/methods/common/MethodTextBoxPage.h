#pragma once
// MethodTextBoxPage: value entry of the screen's process item, with its unit beside it. Next
// takes the entry as a 32-bit float (a text that is no plain number, TypedNumberFault, warns with
// the rule it breaks, restores the previous value and stays; an alarm setpoint or deadband outside
// the sensor limits warns with their range and stays, as does a sensor constant outside the range
// its page states), stores it as the method value of the item
// and then, by item: the deadband of a
// process alert 5 to 8 writes the whole alert in one request and shows the next page (or
// "AlarmConfiguredPage"); a simulated value goes to "SelectDeviceVariableStatus"; any other item
// goes on to the configured next page.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

inline constexpr int kTextBoxMessage = 1372;
inline constexpr int kTextBoxEntry = 1373;
inline constexpr int kTextBoxUnit = 1374;

class MethodTextBoxPage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(MethodTextBoxPage)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

    // The values of process alert n (5 to 8) in the order they are written.
    DtmLib::ItemValueCollection ProcessAlertValues(int alert);

private:
    void BindControls();
    void WriteProcessAlert(int alert);
};
