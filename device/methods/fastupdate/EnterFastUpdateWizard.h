#pragma once
// EnterFastUpdateWizard: the fast-update method. On opening it writes the time interval
// "time_interval_setup" := 600; the method's pages are the configured ones and the first stays
// active. A write that fails (error or warning, a failed request, no result) ends the method on
// "AbortOnError" with the description of the status.
//
// User-interface thread only.

#include "DtmLib/method/DtmMethodWizard.h"

class EnterFastUpdateWizard : public DtmLib::DtmMethodWizard {
    DECLARE_DYNCREATE(EnterFastUpdateWizard)

public:
    BOOL OnInitDialog() override;
};
