#pragma once
// Interfaces of the FDT frame application that a DTM calls: the container handed to
// IDtm::Environment and what a DTM obtains from it by QueryInterface (events, dialogs, opening
// and closing user interfaces, audit trail, topology, single-device answers).
//
// All are dual interfaces. The frame's interfaces are larger than what this DTM uses; where
// an interface is declared only partly, its header comment says so. Placeholder methods
// (Reserved...) keep the places of the methods that follow them; this DTM never calls them.
// Texts are BSTRs, flags VARIANT_BOOL (VARIANT_TRUE for yes). systemTag is the tag under which
// the frame knows the DTM instance; invokeId names one request or one user interface.

#include "platform/automation/Dispatch.h"

DECLARE_IID(IFdtContainer, "036D1487-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IDtmEvents, "F15BA42E-BBF1-42ED-8009-7F664A002CFB");
// The two identifiers below are not fixed by the frame's documentation at hand; they are ours.
DECLARE_IID(IFdtDialog, "267DC56C-C2E8-41E8-BC25-1B5AD9F39017");
DECLARE_IID(IFdtActiveX2, "4A792024-6810-41FB-AA19-6264DCE9B1AA");
DECLARE_IID(IFdtActiveX, "5959F485-2C51-4A55-80A7-DD3C45D8BAF2");
DECLARE_IID(IFdtAuditTrailEvents, "036D1479-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IFdtTopology, "036D147A-387B-11D4-86E1-00E0987270B9");
DECLARE_IID(IDtmSingleDeviceDataAccessEvents, "2357691C-E69A-4E0A-A8AA-EB7F1D080CEF");

// The frame's container. Declares the methods this DTM uses.
struct IFdtContainer : IDispatch {
    // Asks the frame to save the DTM's data set; result tells whether it did.
    STDMETHOD(SaveRequest)(BSTR systemTag, VARIANT_BOOL* result) PURE;
    // The frame's data-set lock; result tells whether the DTM holds (resp. gave up) the lock.
    STDMETHOD(LockDataSet)(BSTR systemTag, VARIANT_BOOL* result) PURE;
    STDMETHOD(UnlockDataSet)(BSTR systemTag, VARIANT_BOOL* result) PURE;
    // The folder of the frame's FDT XML schemas.
    STDMETHOD(GetXmlSchemaPath)(BSTR* path) PURE;

protected:
    ~IFdtContainer() = default;
};

// The frame's event sink. Declares the methods this DTM uses, in their order; the sixth
// method is the close notification of a user interface.
struct IDtmEvents : IDispatch {
    STDMETHOD(OnParameterChanged)(BSTR systemTag, BSTR parameterDocument) PURE;
    STDMETHOD(OnErrorMessage)(BSTR systemTag, BSTR message) PURE;
    // Shows or updates (show = VARIANT_TRUE) or ends (VARIANT_FALSE) the progress display.
    STDMETHOD(OnProgress)(BSTR systemTag, BSTR title, SHORT percentage, VARIANT_BOOL show) PURE;
    STDMETHOD(OnUploadFinished)(BSTR invokeId, VARIANT_BOOL success) PURE;
    STDMETHOD(OnDownloadFinished)(BSTR invokeId, VARIANT_BOOL success) PURE;
    // The user interface of invokeId has closed.
    STDMETHOD(OnApplicationClosed)(BSTR invokeId) PURE;
    STDMETHOD(OnFunctionChanged)(BSTR systemTag) PURE;
    STDMETHOD(OnOnlineStateChanged)(BSTR systemTag, VARIANT_BOOL online) PURE;
    STDMETHOD(OnPreparedToRelease)(BSTR systemTag) PURE;
    STDMETHOD(OnPreparedToReleaseCommunication)(BSTR systemTag) PURE;

protected:
    ~IDtmEvents() = default;
};

// User dialogs shown by the frame. Declares the method this DTM uses.
struct IFdtDialog : IDispatch {
    // Shows an FDT user-message document; answer is the frame's answer document.
    STDMETHOD(UserDialog)(BSTR systemTag, BSTR userMessage, BSTR* answer) PURE;

protected:
    ~IFdtDialog() = default;
};

// Opening and closing a DTM function's user interface in the frame's window.
struct IFdtActiveX : IDispatch {
    STDMETHOD(OpenActiveXControlRequest)(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) PURE;
    STDMETHOD(CloseActiveXControlRequest)(BSTR invokeId, VARIANT_BOOL* result) PURE;

protected:
    ~IFdtActiveX() = default;
};

// FDT 1.2.1: opening a function's user interface as a dialog. Declares the method this DTM uses.
struct IFdtActiveX2 : IDispatch {
    STDMETHOD(OpenDialogActiveXControlRequest)(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) PURE;

protected:
    ~IFdtActiveX2() = default;
};

// The frame's audit trail. Declares the methods this DTM uses: a transaction brackets events.
struct IFdtAuditTrailEvents : IDispatch {
    STDMETHOD(OnStartTransaction)(BSTR systemTag, VARIANT_BOOL* result) PURE;
    STDMETHOD(OnAuditTrailEvent)(BSTR systemTag, BSTR eventDocument) PURE;
    STDMETHOD(OnEndTransaction)(BSTR systemTag, VARIANT_BOOL* result) PURE;

protected:
    ~IFdtAuditTrailEvents() = default;
};

// The frame's project topology: hands out and takes back another DTM instance. Declares the
// two methods this DTM uses, at their places (fifth and eighth).
struct IFdtTopology : IDispatch {
    STDMETHOD(Reserved1)() PURE;
    STDMETHOD(Reserved2)() PURE;
    STDMETHOD(Reserved3)() PURE;
    STDMETHOD(Reserved4)() PURE;
    // The DTM object of the instance the frame knows under systemTag.
    STDMETHOD(GetDtmForSystemTag)(BSTR systemTag, IUnknown** dtm) PURE;
    STDMETHOD(Reserved6)() PURE;
    STDMETHOD(Reserved7)() PURE;
    STDMETHOD(ReleaseDtmForSystemTag)(BSTR systemTag, VARIANT_BOOL* result) PURE;

protected:
    ~IFdtTopology() = default;
};

// FDT 1.2.1: the frame's receiver of single-device data access answers, obtained from
// IDtmEvents. Declares the methods this DTM uses, at their places (first, third, fourth).
struct IDtmSingleDeviceDataAccessEvents : IDispatch {
    STDMETHOD(OnItemListResponse)(BSTR invokeId, BSTR response) PURE;
    STDMETHOD(ReservedAnswer2)() PURE;
    STDMETHOD(OnReadResponse)(BSTR invokeId, BSTR response) PURE;
    STDMETHOD(OnWriteResponse)(BSTR invokeId, BSTR response) PURE;

protected:
    ~IDtmSingleDeviceDataAccessEvents() = default;
};
