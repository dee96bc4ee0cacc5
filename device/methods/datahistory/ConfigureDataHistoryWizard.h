#pragma once
// ConfigureDataHistoryWizard: the wizard of the data history configuration. It refuses a
// write-protected or locked device (their message pages) and otherwise opens on
// "ConfigureDataHistory". It keeps the journal of the pages' writes: a window that goes before the
// method completes puts back what they wrote.
//
// User-interface thread only.

#include "device/methods/WriteJournal.h"

#include "DtmLib/method/DtmMethodWizard.h"

class ConfigureDataHistoryWizard : public DtmLib::DtmMethodWizard, public WriteJournalOwner {
    DECLARE_DYNCREATE(ConfigureDataHistoryWizard)

public:
    BOOL OnInitDialog() override;
    // Puts back an unfinished change of the journal; true.
    bool PrepareToRelease() override;
};
