#pragma once
// AbortDueToDeviceConnectionFailure: the method page that ends a method after the user chose not
// to go on without the device: its only button reads "Finish" and closes the method.
//
// User-interface thread only.

#include "DtmLib/method/DtmMethodPage.h"

namespace DtmLib {

class AbortDueToDeviceConnectionFailure : public DtmMethodPage {
    DECLARE_DYNCREATE(AbortDueToDeviceConnectionFailure)

public:
    // On the template that the device's screen factory sets, when it has set one.
    AbortDueToDeviceConnectionFailure();
    explicit AbortDueToDeviceConnectionFailure(UINT dialogTemplateId) : DtmMethodPage(dialogTemplateId) {}

    BOOL OnSetActive() override;
    void OnBtnOk() override;

    // The template of pages made with the default constructor from now on; -1 (the start): none.
    static void SetDialogTemplateId(int dialogTemplateId);
    static int GetDialogTemplateId();
};

}  // namespace DtmLib
