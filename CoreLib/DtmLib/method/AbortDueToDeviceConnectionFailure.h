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
    AbortDueToDeviceConnectionFailure() = default;
    explicit AbortDueToDeviceConnectionFailure(UINT dialogTemplateId) : DtmMethodPage(dialogTemplateId) {}

    BOOL OnSetActive() override;
    void OnBtnOk() override;
};

}  // namespace DtmLib
