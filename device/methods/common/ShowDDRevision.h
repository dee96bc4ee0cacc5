#pragma once
// ShowDDRevision: the page of method 1130. It tells which device the DTM's device description is
// for and shows, read from the connected device and the DTM, the revisions to compare it with
// (field device revision, software revision, DTM revision). The revisions are read just after the
// page is shown (busy and delayed answers repeated); Finish waits for them. Revisions that cannot
// be read end on "AbortOnError" naming the read: the page never shows a revision it did not read.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

class ShowDDRevision : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ShowDDRevision)

public:
    static constexpr UINT kDialogId = 8251;
    // The pause before the read: the page is shown first.
    static constexpr UINT kReadDelayMs = 100;

    ShowDDRevision();

    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;

private:
    void ReadRevisions();
};
