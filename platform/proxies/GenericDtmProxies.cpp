// Proxies of the business object's own interfaces (platform/gendtm/GenericDtm.h), so that its worker
// threads and other apartments can call it through the Global Interface Table.
//
// Each proxy forwards every method as it is (platform/apartment/Proxy.h); interface pointers
// handed out by a call are not marshalled.

#include "platform/gendtm/GenericDtm.h"
#include "platform/apartment/Proxy.h"

namespace {

class DtmDataExchangeProxy : public wren::InterfaceProxy<IDtmDataExchange> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(ReadAsyncCallback, (SAFEARRAY* results, LPWSTR requestId, ULONG status),
                      (results, requestId, status))
    WREN_PROXY_METHOD(WriteAsyncCallback, (SAFEARRAY* results, LPWSTR requestId, ULONG status),
                      (results, requestId, status))
};

class GenericDtmProxy : public wren::InterfaceProxy<IGenericDtm> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(GetFrameApplication, (IUnknown** frame), (frame))
    WREN_PROXY_METHOD(OpenActiveXControl, (int functionId), (functionId))
    WREN_PROXY_METHOD(OpenDialogActiveXControl, (int functionId), (functionId))
    WREN_PROXY_METHOD(CloseActiveXByInvokeID, (BSTR invokeId), (invokeId))
    WREN_PROXY_METHOD(RegisterActiveX, (IDispatch* control, BSTR invokeId), (control, invokeId))
    WREN_PROXY_METHOD(CloseActiveX, (IDtmContainerControl* control), (control))
    WREN_PROXY_METHOD(ReleaseActiveX, (BSTR invokeId), (invokeId))
    WREN_PROXY_METHOD(CloseAllActiveXControls, (), ())
    WREN_PROXY_METHOD(DtmFunctionCall, (BSTR moduleName, BSTR functionName, BSTR argument),
                      (moduleName, functionName, argument))
    WREN_PROXY_METHOD(Validate, (BSTR itemName, VARIANT value, BSTR* message, VARIANT_BOOL* accepted),
                      (itemName, value, message, accepted))
    WREN_PROXY_METHOD(GetSystemTag, (BSTR* systemTag), (systemTag))
    WREN_PROXY_METHOD(GetCommunicationDtm, (IUnknown** communication), (communication))
    WREN_PROXY_METHOD(GetDtmInstanceManager, (IUnknown** manager), (manager))
    WREN_PROXY_METHOD(GetCommunicationReference, (BSTR* communicationReference), (communicationReference))
    WREN_PROXY_METHOD(GetAppPath, (BSTR* path), (path))
    WREN_PROXY_METHOD(GetAppDataPath, (BSTR* path), (path))
    WREN_PROXY_METHOD(GetFileContentAsBSTR, (BSTR fileName, BSTR* text, VARIANT_BOOL useCache),
                      (fileName, text, useCache))
    WREN_PROXY_METHOD(SaveRequest, (VARIANT_BOOL* result), (result))
    WREN_PROXY_METHOD(Parse, (BSTR progId, BSTR xml, IXmlObject** object), (progId, xml, object))
    WREN_PROXY_METHOD(ReadAsync, (SAFEARRAY* items, BSTR invokeId, BSTR requestId), (items, invokeId, requestId))
    WREN_PROXY_METHOD(ReadSync, (SAFEARRAY* items, SAFEARRAY** results, ULONG* status), (items, results, status))
    WREN_PROXY_METHOD(WriteSync, (SAFEARRAY* values, SAFEARRAY** results, ULONG* status), (values, results, status))
    WREN_PROXY_METHOD(ReadOffLineItems, (SAFEARRAY* items, SAFEARRAY** results), (items, results))
    WREN_PROXY_METHOD(WriteOffLineItems, (SAFEARRAY* values, SAFEARRAY** results), (values, results))
    WREN_PROXY_METHOD(GetModifiedOffLineItems, (SAFEARRAY** items), (items))
    WREN_PROXY_METHOD(SetOffLineFile, (BSTR path), (path))
    WREN_PROXY_METHOD(GetDtmContainerControl, (BSTR invokeId, IDtmContainerControl** control), (invokeId, control))
    WREN_PROXY_METHOD(GetUserLevel, (BSTR* userLevel), (userLevel))
    WREN_PROXY_METHOD(UploadFinished, (BSTR invokeId, LONG status), (invokeId, status))
    WREN_PROXY_METHOD(SetAllDataLoaded, (BSTR invokeId, VARIANT_BOOL success), (invokeId, success))
    WREN_PROXY_METHOD(DeviceValidityCallBack, (SAFEARRAY* results, int readOk), (results, readOk))
    WREN_PROXY_METHOD(NotifyModule, (int unused, int functionId, int notification),
                      (unused, functionId, notification))
    WREN_PROXY_METHOD(NotifyPage, (int first, int functionId, BSTR page, int last), (first, functionId, page, last))
    WREN_PROXY_METHOD(GetApplicationData, (BSTR key, VARIANT* value, VARIANT_BOOL* found), (key, value, found))
    WREN_PROXY_METHOD(SetApplicationData, (BSTR key, VARIANT value, VARIANT_BOOL* found), (key, value, found))
    WREN_PROXY_METHOD(GetChannelData, (BSTR context, BSTR protocolId, BSTR channelId, BSTR* document),
                      (context, protocolId, channelId, document))
    WREN_PROXY_METHOD(SetChannelData, (BSTR context, BSTR protocolId, BSTR channelId, BSTR document, VARIANT_BOOL* accepted),
                      (context, protocolId, channelId, document, accepted))
    WREN_PROXY_METHOD(GetMenuItem, (BSTR itemName, VARIANT* value), (itemName, value))
    WREN_PROXY_METHOD(RefreshItems, (SAFEARRAY* items), (items))
    WREN_PROXY_METHOD(UserDialog, (BSTR userMessage, BSTR* answer), (userMessage, answer))
    WREN_PROXY_METHOD(ShowUserDialog, (BSTR messageType, BSTR buttons, BSTR defaultButton, BSTR title, BSTR message, BSTR* answer),
                      (messageType, buttons, defaultButton, title, message, answer))
    WREN_PROXY_METHOD(GetDtmDataExchangeCallback, (BSTR invokeId, IDtmDataExchange** dataExchange),
                      (invokeId, dataExchange))
    WREN_PROXY_METHOD(ReadSyncWithoutMessage, (SAFEARRAY* items, SAFEARRAY** results, ULONG* status),
                      (items, results, status))
    WREN_PROXY_METHOD(GetString, (BSTR key, BSTR* text), (key, text))
    WREN_PROXY_METHOD(Fatal, (BSTR source, BSTR text), (source, text))
    WREN_PROXY_METHOD(Error, (BSTR source, BSTR text), (source, text))
    WREN_PROXY_METHOD(Debug, (BSTR source, BSTR text), (source, text))
    WREN_PROXY_METHOD(Info, (BSTR source, BSTR text), (source, text))
    WREN_PROXY_METHOD(GetElementXml, (BSTR section, BSTR element, BSTR* xml), (section, element, xml))
    WREN_PROXY_METHOD(GetSectionXml, (BSTR section, BSTR* xml), (section, xml))
    WREN_PROXY_METHOD(GetUseCaseNameByID, (BSTR useCaseId, BSTR* name), (useCaseId, name))
    WREN_PROXY_METHOD(NotifyPreparedToRelease, (), ())
    WREN_PROXY_METHOD(EvaluateExpression, (BSTR expression, VARIANT_BOOL* result), (expression, result))
    WREN_PROXY_METHOD(GetProtocolErrorDescription, (LONG status, BSTR* description), (status, description))
};

class GenericDtm1Proxy : public wren::InterfaceProxy<IGenericDtm1> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(ReadDataFromCache, (SAFEARRAY* items, SAFEARRAY** results, ULONG* status),
                      (items, results, status))
};

class GenericDtm2Proxy : public wren::InterfaceProxy<IGenericDtm2> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(RemoveRequestFromQueueByRequestID, (BSTR requestId), (requestId))
    WREN_PROXY_METHOD(ReportErrorMessageToFrame, (BSTR message), (message))
    WREN_PROXY_METHOD(FdtDeviceTypeSupported, (BSTR busCategory, VARIANT_BOOL* result), (busCategory, result))
    WREN_PROXY_METHOD(IsLanguageSupported, (LONG languageId, VARIANT_BOOL* result), (languageId, result))
    WREN_PROXY_METHOD(WriteAsync2, (SAFEARRAY* values, BSTR invokeId, BSTR requestId, int priority),
                      (values, invokeId, requestId, priority))
    WREN_PROXY_METHOD(ReadAsync2, (SAFEARRAY* items, BSTR invokeId, BSTR requestId, int priority),
                      (items, invokeId, requestId, priority))
    WREN_PROXY_METHOD(LockDataSet, (VARIANT_BOOL* locked), (locked))
    WREN_PROXY_METHOD(UnlockDataSet, (VARIANT_BOOL* unlocked), (unlocked))
    WREN_PROXY_METHOD(IsDataSetLocked, (VARIANT_BOOL* locked), (locked))
};

class GenericAuditTrailProxy : public wren::InterfaceProxy<IGenericAuditTrail> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(StartAuditSequence, (VARIANT_BOOL* result), (result))
    WREN_PROXY_METHOD(EndAuditSequence, (VARIANT_BOOL* result), (result))
    WREN_PROXY_METHOD(AuditTrailEvent, (BSTR eventDocument), (eventDocument))
};

class TypeInfoProviderProxy : public wren::InterfaceProxy<ITypeInfoProvider> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(GetRecordInfo, (BSTR recordName, IRecordInfo** recordInfo), (recordName, recordInfo))
};

class GenericDtmExternalProxy : public wren::InterfaceProxy<IGenericDtmExternal> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(GetFunctionCallDocument, (int functionId, BSTR* functionCall), (functionId, functionCall))
    WREN_PROXY_METHOD(GetMeta, (int functionId, BSTR* meta), (functionId, meta))
    WREN_PROXY_METHOD(RegisterMethodHost, (IUnknown* host, BSTR invokeId, int functionId),
                      (host, invokeId, functionId))
    WREN_PROXY_METHOD(UnRegisterMethodHost, (BSTR invokeId), (invokeId))
    WREN_PROXY_METHOD(GetMethodHostByFunctionId, (int functionId, IUnknown** host), (functionId, host))
    WREN_PROXY_METHOD(IsPrivateDialogEnabled, (VARIANT_BOOL* enabled), (enabled))
};

}  // namespace

WREN_REGISTER_PROXY(IDtmDataExchange, DtmDataExchangeProxy);
WREN_REGISTER_PROXY(IGenericDtm, GenericDtmProxy);
WREN_REGISTER_PROXY(IGenericDtm1, GenericDtm1Proxy);
WREN_REGISTER_PROXY(IGenericDtm2, GenericDtm2Proxy);
WREN_REGISTER_PROXY(IGenericAuditTrail, GenericAuditTrailProxy);
WREN_REGISTER_PROXY(ITypeInfoProvider, TypeInfoProviderProxy);
WREN_REGISTER_PROXY(IGenericDtmExternal, GenericDtmExternalProxy);
