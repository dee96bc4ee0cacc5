#pragma once
// EventNotificationPage1: the status masks of the event notification as sixteen check boxes in
// three groups (dialog 9777, EventMasks::kBoxes). The masks are read from the device on the first
// activation, and again on a later one once "EventNotificationPage2" has tried to write them
// ("CommandNum116" 1); a failed read ends the method on "AbortOnError". Next counts "step4" up,
// builds the masks from the boxes (bits no box stands for stay as read), stores them as method
// values, hands them to "EventNotificationPage2" and activates it; the boxes' items are never
// written. Cancel goes to "MethodCancelPageBroadCast".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class EventNotificationPage1 : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(EventNotificationPage1)

public:
    static constexpr UINT kDialogId = 9777;

    EventNotificationPage1();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnTimer(UINT_PTR timerId) override;
    void OnBtnCancel() override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;
    long WriteHotItems(DtmLib::ItemResultCollection& results) override;

    // Reads the seven masks into the method values; false (the status kept for the abort page)
    // when the read failed.
    bool ReadStatusMasks();
    // The category values F, M and A from the mask method values.
    void DeriveNotificationCategories();
    // The boxes from the category values.
    void ShowNotificationCategories();
    // The masks from the boxes, stored as method values and returned in the hand-over order.
    DtmLib::ItemValueCollection BuildStatusMasks();

private:
    // The status of a failed first read, shown when the page becomes active.
    DtmLib::StatusCode _ReadFailure{0};
    // The abort page is shown from a timer once the activation is over.
    UINT_PTR _AbortTimerId = 0;
    DtmLib::StatusCode _PendingAbort{0};
};
