#pragma once
// The notice pages that interrupt the event notification writes of "EventNotificationPage2" and
// hold the items still to be written (plain message pages, dialog 9781). The screen's process
// item names the write that was refused; Next goes on with the writes after it, through
// "EventNotificationPage2", and ends on its closing message (which names what the device did not
// take):
//
//   "Command116"   the pending timing items (command 117), then that page's control items (118)
//   "Command117"   the pending control items (command 118)
//   "Command118"   nothing
//
// A write that fails again shows the page of its answer; Cancel ends writes that still repeat and
// puts back what the pass wrote ("EventNotificationPage2" tells what the device then holds).
// Without a page "EventNotificationPage2", or with another process item, Next moves on as the
// configuration says.
//
//   WriteProtectionEnabledEvenNotification116      write protection met ("...116" to "...118")
//   DisplayMessageUncertainBurstConditionConflict  the timing write answered 0x0400001D
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include "DtmLib/data/ItemCollections.h"

class PendingItemsNotice : public CWrenRev1DtmMethodPage {
    DECLARE_DYNAMIC(PendingItemsNotice)

public:
    BOOL OnSetActive() override { return ActivateMessagePage(); }
    void OnBtnOk() override;
    void OnBtnCancel() override;
    int HandleOKBtnClick() override;

    void SetPendingItems(DtmLib::ItemValueCollection items) { _PendingItems = std::move(items); }
    const DtmLib::ItemValueCollection& PendingItems() const { return _PendingItems; }

protected:
    PendingItemsNotice() = default;

    DtmLib::ItemValueCollection _PendingItems;
};

class WriteProtectionEnabledEvenNotification116 : public PendingItemsNotice {
    DECLARE_DYNCREATE(WriteProtectionEnabledEvenNotification116)
};

class DisplayMessageUncertainBurstConditionConflict : public PendingItemsNotice {
    DECLARE_DYNCREATE(DisplayMessageUncertainBurstConditionConflict)
};
