#pragma once
// The abort pages that end a method after a failed step: each shows the abort message (the
// description of the failing status, set through CWrenRev1DtmMethodPage::SetAbortMessage) in its
// message control every time it becomes active. The abort message is separate from the page
// message. AbortOnError is the plain method's page, AbortOnErrorBroadCast and
// AbortOnErrorBroadCastMsg those of the broadcast-style methods (larger dialog).
//
// An abort ends the method: the undo steps still waiting (abort methods) run on Next, and the
// method then ends on its cancel page.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include <string>

class AbortMessagePage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNAMIC(AbortMessagePage)

public:
    ~AbortMessagePage() override = default;

    BOOL OnSetActive() override;
    // With abort methods waiting, Next runs them and the method ends as cancelled.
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
