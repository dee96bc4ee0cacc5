#pragma once
// The business object's own interfaces of the GenericDtm type library: the service interface
// IGenericDtm and its companions, through which GUI objects, controls, document objects, the
// method host and the DTM's own worker threads reach the business object.
//
// All are dual interfaces. Texts are BSTRs, flags VARIANT_BOOL (VARIANT_TRUE for yes), values
// VARIANTs. Item lists travel as one-dimensional SAFEARRAYs of the item records
// (DataItemRecords.h): DataItem for names, DataItemValue for values to write, DataItemResult
// for write results, DataItemValueResult for read results. Out-parameters are allocated by the
// callee and owned by the caller. invokeId names a GUI object or a frame request, requestId
// one read or write.

#include "platform/automation/RecordInfo.h"
#include "platform/automation/SafeArray.h"

struct IXmlObject;
struct IDtmContainerControl;

// The type library that declares these interfaces, the item records, the document and the
// control interfaces.
inline constexpr GUID LIBID_GenericDtm = GuidFromLiteral("1434E8AA-FA71-430A-B995-E90689AB361D");
inline constexpr WORD kGenericDtmLibMajorVersion = 1;
inline constexpr WORD kGenericDtmLibMinorVersion = 0;

DECLARE_IID(IGenericDtm, "24808C8A-7C12-4B34-BD35-49E51166386A");
DECLARE_IID(IGenericDtm1, "7F3439DA-B838-4468-A0A3-602FB0443195");
DECLARE_IID(IGenericDtm2, "BE89F5B0-B175-4D40-9373-613E49397FA2");
DECLARE_IID(IGenericAuditTrail, "3E5EBF44-556D-4824-BF16-0E3204612B56");
DECLARE_IID(ITypeInfoProvider, "84ABECE4-B38E-420C-B97A-3806BA07FD1E");
DECLARE_IID(IDtmDataExchange, "F1457ABC-76DB-49A1-BBED-D75B1F08A752");
DECLARE_IID(IGenericDtmExternal, "183C853F-4427-48E2-B47B-9FC8883091D8");

// Receiver of asynchronous read and write results, called on the business object's worker
// thread. results is a SAFEARRAY of DataItemValueResult (reads) or DataItemResult (writes),
// borrowed for the call; status is the request's overall DtmLib::StatusCode.
struct IDtmDataExchange : IDispatch {
    STDMETHOD(ReadAsyncCallback)(SAFEARRAY* results, LPWSTR requestId, ULONG status) PURE;
    STDMETHOD(WriteAsyncCallback)(SAFEARRAY* results, LPWSTR requestId, ULONG status) PURE;

protected:
    ~IDtmDataExchange() = default;
};

// The business object's service interface (54 methods after those of IDispatch).
struct IGenericDtm : IDispatch {
    // The frame's application object given with the environment.
    STDMETHOD(GetFrameApplication)(IUnknown** frame) PURE;
    // Opens the user interface of a DTM function in the frame: as a tab, or as a popup dialog.
    STDMETHOD(OpenActiveXControl)(int functionId) PURE;
    STDMETHOD(OpenDialogActiveXControl)(int functionId) PURE;
    // Closes a GUI object later, on the business object's thread.
    STDMETHOD(CloseActiveXByInvokeID)(BSTR invokeId) PURE;
    // GUI objects register on start-up and release themselves when they end.
    STDMETHOD(RegisterActiveX)(IDispatch* control, BSTR invokeId) PURE;
    STDMETHOD(CloseActiveX)(IDtmContainerControl* control) PURE;
    STDMETHOD(ReleaseActiveX)(BSTR invokeId) PURE;
    STDMETHOD(CloseAllActiveXControls)() PURE;
    // Calls a function exported by a library of the DTM's installation folder.
    STDMETHOD(DtmFunctionCall)(BSTR moduleName, BSTR functionName, BSTR argument) PURE;
    // Runs the item's configured validators; message is the refusing validator's text.
    STDMETHOD(Validate)(BSTR itemName, VARIANT value, BSTR* message, VARIANT_BOOL* accepted) PURE;
    STDMETHOD(GetSystemTag)(BSTR* systemTag) PURE;
    // The frame's communication channel, usable on the calling thread.
    STDMETHOD(GetCommunicationDtm)(IUnknown** communication) PURE;
    STDMETHOD(GetDtmInstanceManager)(IUnknown** manager) PURE;
    STDMETHOD(GetCommunicationReference)(BSTR* communicationReference) PURE;
    STDMETHOD(GetAppPath)(BSTR* path) PURE;
    // The data folder, ending with a path separator.
    STDMETHOD(GetAppDataPath)(BSTR* path) PURE;
    // A file of the data folder; with useCache VARIANT_TRUE read once and then cached.
    STDMETHOD(GetFileContentAsBSTR)(BSTR fileName, BSTR* text, VARIANT_BOOL useCache) PURE;
    STDMETHOD(SaveRequest)(VARIANT_BOOL* result) PURE;
    // Creates the document object of progId, initialises it and parses xml into it.
    STDMETHOD(Parse)(BSTR progId, BSTR xml, IXmlObject** object) PURE;
    STDMETHOD(ReadAsync)(SAFEARRAY* items, BSTR invokeId, BSTR requestId) PURE;
    STDMETHOD(ReadSync)(SAFEARRAY* items, SAFEARRAY** results, ULONG* status) PURE;
    STDMETHOD(WriteSync)(SAFEARRAY* values, SAFEARRAY** results, ULONG* status) PURE;
    // The offline data set.
    STDMETHOD(ReadOffLineItems)(SAFEARRAY* items, SAFEARRAY** results) PURE;
    STDMETHOD(WriteOffLineItems)(SAFEARRAY* values, SAFEARRAY** results) PURE;
    STDMETHOD(GetModifiedOffLineItems)(SAFEARRAY** items) PURE;
    STDMETHOD(SetOffLineFile)(BSTR path) PURE;
    STDMETHOD(GetDtmContainerControl)(BSTR invokeId, IDtmContainerControl** control) PURE;
    STDMETHOD(GetUserLevel)(BSTR* userLevel) PURE;
    // status is the upload's DtmLib::StatusCode.
    STDMETHOD(UploadFinished)(BSTR invokeId, LONG status) PURE;
    STDMETHOD(SetAllDataLoaded)(BSTR invokeId, VARIANT_BOOL success) PURE;
    STDMETHOD(DeviceValidityCallBack)(SAFEARRAY* results, int readOk) PURE;
    // Passes a notification to the GUI object that shows functionId.
    STDMETHOD(NotifyModule)(int unused, int functionId, int notification) PURE;
    STDMETHOD(NotifyPage)(int first, int functionId, BSTR page, int last) PURE;
    // Keyed application data; the caller initialises value and found.
    STDMETHOD(GetApplicationData)(BSTR key, VARIANT* value, VARIANT_BOOL* found) PURE;
    STDMETHOD(SetApplicationData)(BSTR key, VARIANT value, VARIANT_BOOL* found) PURE;
    // Channel parameter documents of a channel of the communication channel's protocol.
    STDMETHOD(GetChannelData)(BSTR context, BSTR protocolId, BSTR channelId, BSTR* document) PURE;
    STDMETHOD(SetChannelData)
    (BSTR context, BSTR protocolId, BSTR channelId, BSTR document, VARIANT_BOOL* accepted) PURE;
    STDMETHOD(GetMenuItem)(BSTR itemName, VARIANT* value) PURE;
    // Hands an item list to every registered GUI object for a refresh.
    STDMETHOD(RefreshItems)(SAFEARRAY* items) PURE;
    // User dialogs through the frame: a whole user-message document, or one composed of five
    // texts; answer is the answer document, resp. the keyword of the pressed button.
    STDMETHOD(UserDialog)(BSTR userMessage, BSTR* answer) PURE;
    STDMETHOD(ShowUserDialog)
    (BSTR messageType, BSTR buttons, BSTR defaultButton, BSTR title, BSTR message, BSTR* answer) PURE;
    STDMETHOD(GetDtmDataExchangeCallback)(BSTR invokeId, IDtmDataExchange** dataExchange) PURE;
    STDMETHOD(ReadSyncWithoutMessage)(SAFEARRAY* items, SAFEARRAY** results, ULONG* status) PURE;
    // The translation of a string key; the key itself when it has none.
    STDMETHOD(GetString)(BSTR key, BSTR* text) PURE;
    // Logging under the logger named source.
    STDMETHOD(Fatal)(BSTR source, BSTR text) PURE;
    STDMETHOD(Error)(BSTR source, BSTR text) PURE;
    STDMETHOD(Debug)(BSTR source, BSTR text) PURE;
    STDMETHOD(Info)(BSTR source, BSTR text) PURE;
    // The configuration: one element of a section, a whole section, a use-case name by id.
    STDMETHOD(GetElementXml)(BSTR section, BSTR element, BSTR* xml) PURE;
    STDMETHOD(GetSectionXml)(BSTR section, BSTR* xml) PURE;
    STDMETHOD(GetUseCaseNameByID)(BSTR useCaseId, BSTR* name) PURE;
    // Called by the transaction worker at the end of its stop protocol.
    STDMETHOD(NotifyPreparedToRelease)() PURE;
    // Evaluates an "includeIf" condition.
    STDMETHOD(EvaluateExpression)(BSTR expression, VARIANT_BOOL* result) PURE;
    // The translated description of a protocol or response status.
    STDMETHOD(GetProtocolErrorDescription)(LONG status, BSTR* description) PURE;

protected:
    ~IGenericDtm() = default;
};

struct IGenericDtm1 : IDispatch {
    // Item values from the value cache; results is a SAFEARRAY of DataItemValueResult.
    STDMETHOD(ReadDataFromCache)(SAFEARRAY* items, SAFEARRAY** results, ULONG* status) PURE;

protected:
    ~IGenericDtm1() = default;
};

struct IGenericDtm2 : IDispatch {
    STDMETHOD(RemoveRequestFromQueueByRequestID)(BSTR requestId) PURE;
    STDMETHOD(ReportErrorMessageToFrame)(BSTR message) PURE;
    STDMETHOD(FdtDeviceTypeSupported)(BSTR busCategory, VARIANT_BOOL* result) PURE;
    STDMETHOD(IsLanguageSupported)(LONG languageId, VARIANT_BOOL* result) PURE;
    // Asynchronous requests of a GUI object; results come back through its IDtmDataExchange.
    STDMETHOD(WriteAsync2)(SAFEARRAY* values, BSTR invokeId, BSTR requestId, int priority) PURE;
    STDMETHOD(ReadAsync2)(SAFEARRAY* items, BSTR invokeId, BSTR requestId, int priority) PURE;
    // The frame's data-set lock, held by the DTM instance.
    STDMETHOD(LockDataSet)(VARIANT_BOOL* locked) PURE;
    STDMETHOD(UnlockDataSet)(VARIANT_BOOL* unlocked) PURE;
    STDMETHOD(IsDataSetLocked)(VARIANT_BOOL* locked) PURE;

protected:
    ~IGenericDtm2() = default;
};

// Audit-trail sequences and events, passed on to the frame.
struct IGenericAuditTrail : IDispatch {
    STDMETHOD(StartAuditSequence)(VARIANT_BOOL* result) PURE;
    STDMETHOD(EndAuditSequence)(VARIANT_BOOL* result) PURE;
    STDMETHOD(AuditTrailEvent)(BSTR eventDocument) PURE;

protected:
    ~IGenericAuditTrail() = default;
};

// The record descriptions of the item records, by record name ("DataItem", ...).
struct ITypeInfoProvider : IDispatch {
    STDMETHOD(GetRecordInfo)(BSTR recordName, IRecordInfo** recordInfo) PURE;

protected:
    ~ITypeInfoProvider() = default;
};

// What the method host and the GUI objects that launch it use.
struct IGenericDtmExternal : IDispatch {
    STDMETHOD(GetFunctionCallDocument)(int functionId, BSTR* functionCall) PURE;
    // The INI text that describes the method host's window.
    STDMETHOD(GetMeta)(int functionId, BSTR* meta) PURE;
    STDMETHOD(RegisterMethodHost)(IUnknown* host, BSTR invokeId, int functionId) PURE;
    STDMETHOD(UnRegisterMethodHost)(BSTR invokeId) PURE;
    // The running method host of functionId, or null.
    STDMETHOD(GetMethodHostByFunctionId)(int functionId, IUnknown** host) PURE;
    STDMETHOD(IsPrivateDialogEnabled)(VARIANT_BOOL* enabled) PURE;

protected:
    ~IGenericDtmExternal() = default;
};
