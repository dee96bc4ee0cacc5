#pragma once
// AdvancedBroadcastingWizard: the wizard of the advanced broadcasting method (1037, and 4000). It
// refuses a write-protected ("DtmMethodMessageBroadCast") or locked ("HartLockMessageBroadCast")
// device, write protection first; otherwise it marks the method ("MethodType" :=
// "AdvancedBroadcasting" for 1037 and 4000; other identifiers run the pages as the view method)
// and opens the hub page "SelectConfigureMessage". The pages of the method share the burst writes
// of BurstWrites; a window that goes while a change is unfinished puts back what it wrote.
//
// User-interface thread only.

#include "device/methods/WriteJournal.h"

#include "DtmLib/method/DtmMethodWizard.h"

class AdvancedBroadcastingWizard : public DtmLib::DtmMethodWizard, public WriteJournalOwner {
    DECLARE_DYNCREATE(AdvancedBroadcastingWizard)

public:
    // TRUE when the method went to its selection page, FALSE on a refusal page.
    BOOL OnInitDialog() override;
    // Puts back an unfinished change of the journal; true.
    bool PrepareToRelease() override;
};
