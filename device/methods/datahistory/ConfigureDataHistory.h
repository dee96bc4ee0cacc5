#pragma once
// ConfigureDataHistory: whether the device records a data history ("trend_control"). Next writes
// the choice at once: off ends the method on its success page, on leads to the second page. The
// device's "transmitter-specific error" and "access restricted" show the method's error page with
// their message; any other failed write ends the method on the abort page with its description.
// The write goes through the wizard's journal: it stays only when the method completes.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class ConfigureDataHistory : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ConfigureDataHistory)

public:
    static constexpr UINT kDialogId = 9765;
    static constexpr int kTrendControlBox = 6056;

    ConfigureDataHistory();

    void OnBtnOk() override;
    void OnBtnCancel() override;
    void OnTimer(UINT_PTR timerId) override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

private:
    // 1 when the next page is to be chosen from the value written; 0 when the page stays or has
    // moved to an error page.
    int WriteTrendControl();
    void CheckTrendControl();
};
