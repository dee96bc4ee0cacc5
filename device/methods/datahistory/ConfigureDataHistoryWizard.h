#pragma once
// ConfigureDataHistoryWizard: the wizard of the data history configuration. It refuses a
// write-protected or locked device (their message pages) and otherwise opens on
// "ConfigureDataHistory".
//
// User-interface thread only.

#include "DtmLib/method/DtmMethodWizard.h"

class ConfigureDataHistoryWizard : public DtmLib::DtmMethodWizard {
    DECLARE_DYNCREATE(ConfigureDataHistoryWizard)

public:
    BOOL OnInitDialog() override;
};
