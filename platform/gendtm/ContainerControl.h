#pragma once
// The GUI objects' own interfaces: how data controls, the business object and window classes
// reach the screen, method or navigation container that shows a DTM function.
//
// Both are dual interfaces.

#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"

struct IDtmControl;

DECLARE_IID(IDtmContainerControl, "08D9202C-2433-469D-95A9-329F02F9C621");
DECLARE_IID(IDtmContainerControl1, "89DB8C9C-3AC0-4F57-906B-6654465BA43F");

struct IDtmContainerControl : IDispatch {
    // The user edited the value of control.
    STDMETHOD(UserValueChanged)(IDtmControl* control) PURE;
    // The invoke id the GUI object was initialised with; null when it has none.
    STDMETHOD(GetInvokeID)(BSTR* invokeId) PURE;
    // Notification codes of the business object (0 refresh, 111 apply all, 222 redraw,
    // 333 publish the unsaved-edits state).
    STDMETHOD(Notify)(int code) PURE;
    STDMETHOD(NotifyPage)(int first, LPWSTR page, int last) PURE;
    // The FDT function id shown, sign-extended from 16 bits.
    STDMETHOD(GetFunctionId)(LONG* functionId) PURE;
    STDMETHOD(RefreshWindow)() PURE;
    // Re-reads the items of a SAFEARRAY of DataItem records.
    STDMETHOD(RefreshItems)(SAFEARRAY** items) PURE;
    // Starts a method in the outside method host.
    STDMETHOD(LaunchUI)(int functionId) PURE;
    STDMETHOD(IsBusy)(VARIANT_BOOL* busy) PURE;

protected:
    ~IDtmContainerControl() = default;
};

struct IDtmContainerControl1 : IDispatch {
    // Asks the frame to close this GUI object: S_OK when the frame accepted, S_FALSE otherwise.
    STDMETHOD(CloseContainerControl)() PURE;

protected:
    ~IDtmContainerControl1() = default;
};
