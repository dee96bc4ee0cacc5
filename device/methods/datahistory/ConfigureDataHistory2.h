#pragma once
// ConfigureDataHistory2: the device variable that the data history records and its sample
// interval. Next checks the interval (whole seconds as typed, 1 to 134217, else refused naming the
// range) and writes the control value of the first page, the variable
// and the interval in one request; Back returns to the first page. The page's edited controls are
// written only by its own Next handling. A refused write or Cancel puts back what the first page
// wrote (the wizard's journal) before the method ends.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class ConfigureDataHistory2 : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ConfigureDataHistory2)

public:
    static constexpr UINT kDialogId = 9766;
    static constexpr int kDeviceVariableBox = 6057;
    static constexpr int kSampleIntervalBox = 4215;

    ConfigureDataHistory2();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnBtnOk() override;
    void OnBtnBack() override;
    void OnBtnCancel() override;
    void OnTimer(UINT_PTR timerId) override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;
    long WriteHotItems(DtmLib::ItemResultCollection& results) override;
};
