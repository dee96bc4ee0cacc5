#pragma once
// The abort pages that end a method after a failed step: each shows the abort message (the
// description of the failing status, set through CWrenRev1DtmMethodPage::SetAbortMessage) in its
// message control every time it becomes active. The abort message is separate from the page
// message. AbortOnError is the plain method's page, AbortOnErrorBroadCast and
// AbortOnErrorBroadCastMsg those of the broadcast-style methods (larger dialog).
//
// An abort ends the method, so Next first undoes what the method switched on for its duration:
// while abort methods are registered (a trim's high power refresh and calibrator mode, say), Next
// runs them as Cancel does and the method ends on the cancel page; otherwise Next goes to the
// page's next page.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include <string>

class AbortMessagePage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNAMIC(AbortMessagePage)

public:
    ~AbortMessagePage() override = default;

    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;

    void SetAbortText(std::wstring text) { _AbortMessage = std::move(text); }
    const std::wstring& GetAbortText() const { return _AbortMessage; }

protected:
    AbortMessagePage() = default;

    std::wstring _AbortMessage;
};

class AbortOnError : public AbortMessagePage {
    DECLARE_DYNCREATE(AbortOnError)
};

class AbortOnErrorBroadCast : public AbortMessagePage {
    DECLARE_DYNCREATE(AbortOnErrorBroadCast)
};

class AbortOnErrorBroadCastMsg : public AbortMessagePage {
    DECLARE_DYNCREATE(AbortOnErrorBroadCastMsg)
};
