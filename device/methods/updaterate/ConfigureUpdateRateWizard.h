#pragma once
// ConfigureUpdateRateWizard: the wizard of the wireless update-rate method (4000). It refuses a
// write-protected ("DtmMethodMessageBroadCast") or locked ("HartLockMessageBroadCast") device,
// write protection first; reads the burst set-up of the three messages and the event notification
// control, and hands any set-up but the optimized one (message 0 command 178, messages 1 and 2
// off) and the generic one (message 0 command 9, message 1 command 48, message 2 off; both with
// continuous triggering and event notification off) to "AdvancedBroadcastingEnabled" with
// "MethodType" "AdvancedBroadcasting". Otherwise it reads the update period of message 0, keeps
// its choice index ("update_rate_method_local", method value and DTM item) and opens the choice
// page. Every failed read ends on "AbortOnErrorBroadCast" with its status, then
// "MethodCancelPageBroadCast". The change its writing page makes is journaled here: a window that
// goes while the change is unfinished puts back what it wrote.
//
// User-interface thread only.

#include "device/methods/WriteJournal.h"

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/method/DtmMethodWizard.h"

class ConfigureUpdateRateWizard : public DtmLib::DtmMethodWizard, public WriteJournalOwner {
    DECLARE_DYNCREATE(ConfigureUpdateRateWizard)

public:
    BOOL OnInitDialog() override;
    // Puts back an unfinished change of the journal; true.
    bool PrepareToRelease() override;

    // The start after the protection checks: false when it stopped on a page of its own.
    bool CheckBurstConfiguration();
    // The choice index of the current period; false after the abort page was shown.
    bool ReadUpdateRateMethod();
    void AbortOnErrorBroadCast(DtmLib::StatusCode status);

private:
    // Reads the items in one request; false after the abort page was shown. `errorsOnly`
    // ignores a warning.
    bool ReadAll(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results, bool errorsOnly);
};
