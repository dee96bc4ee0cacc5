#pragma once
// ViewConfigureMessageWizard: the wizard of the burst message view methods. The method identifier
// picks the message: 950 message 1 (index 0), 970 message 2 (index 1), 990 message 3 (index 2).
// It reads the message's burst command number into "_burstCmdNumber", stores "burstMsgNum" and
// opens the message's view page ("ViewConfigureMsgOneWindow", "...Two...", "...Three..."). A read
// that fails (warning or error bit) shows "AbortOnErrorBroadCast" with the status text instead.
// The burst write operations of the method live in BurstWrites, for every wizard that needs them;
// a window that goes while a message's change is unfinished puts back what it wrote.
//
// User-interface thread only.

#include "device/methods/WriteJournal.h"

#include "DtmLib/method/DtmMethodWizard.h"

#include <string>

class ViewConfigureMessageWizard : public DtmLib::DtmMethodWizard, public WriteJournalOwner {
    DECLARE_DYNCREATE(ViewConfigureMessageWizard)

public:
    BOOL OnInitDialog() override;
    // Puts back an unfinished change of the journal; true.
    bool PrepareToRelease() override;

    // Reads the burst command item into "_burstCmdNumber" (VT_INT); 1. A failed read shows
    // "AbortOnErrorBroadCast" with the status text; 0.
    int ReadBurstCommandNumber(const std::wstring& itemName);

private:
    void AbortOnErrorBroadCast(DtmLib::StatusCode status);
};
