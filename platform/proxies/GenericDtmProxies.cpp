// Proxies of the business object's own interfaces (IGenericDtm and its companions), of the data
// exchange interface of GUI objects, of the GUI objects' container interfaces and of the method
// host.

#include "platform/proxies/InterfaceProxies.h"
#include "platform/proxies/ProxyRegistration.h"

#include "platform/gendtm/ActiveXHost.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/gendtm/XmlDocument.h"

namespace wren::proxies {
namespace {

// The frame, the channel, GUI objects and data-exchange receivers are handed out marshalled;
// Parse's document object goes out as it is (see InterfaceProxies.h).
class GenericDtmProxy : public InterfaceProxy<IGenericDtm> {
public:
    using InterfaceProxy::InterfaceProxy;
    // Scripts and other late-bound callers come in through these methods, the typed callers
    // through the ones below.
    WREN_PROXY_IDISPATCH_METHODS()
    STDMETHOD(GetFrameApplication)(IUnknown** frame) override
    {
        // The call inside the lambda yields the frame pointer as the business object holds it, and
        // MarshalOut turns it into one the calling thread may use. The four other methods below
        // that use MarshalOut follow the same pattern; a new method that hands out an object bound
        // to a thread should too.
        return MarshalOut(frame, [&] { return Target()->GetFrameApplication(frame); });
    }
    // Windows are opened by functionId but closed and released by invokeId, so the two numbers are
    // not interchangeable: several open windows are told apart by their invokeId.
    WREN_PROXY_METHOD(OpenActiveXControl, (int functionId), (functionId))
    WREN_PROXY_METHOD(OpenDialogActiveXControl, (int functionId), (functionId))
    WREN_PROXY_METHOD(CloseActiveXByInvokeID, (BSTR invokeId), (invokeId))
    WREN_PROXY_METHOD(RegisterActiveX, (IDispatch * control, BSTR invokeId), (control, invokeId))
    WREN_PROXY_METHOD(CloseActiveX, (IDtmContainerControl * control), (control))
    WREN_PROXY_METHOD(ReleaseActiveX, (BSTR invokeId), (invokeId))
    WREN_PROXY_METHOD(CloseAllActiveXControls, (), ())
    WREN_PROXY_METHOD(DtmFunctionCall, (BSTR moduleName, BSTR functionName, BSTR argument),
                      (moduleName, functionName, argument))
    WREN_PROXY_METHOD(Validate, (BSTR itemName, VARIANT value, BSTR* message, VARIANT_BOOL* accepted),
                      (itemName, value, message, accepted))
    WREN_PROXY_METHOD(GetSystemTag, (BSTR * systemTag), (systemTag))
    STDMETHOD(GetCommunicationDtm)(IUnknown** communication) override
    {
        // Without MarshalOut the caller would talk to the communication object directly, from a
        // thread that the object does not belong to.
        return MarshalOut(communication, [&] { return Target()->GetCommunicationDtm(communication); });
    }
    STDMETHOD(GetDtmInstanceManager)(IUnknown** manager) override
    {
        // The lambda captures by reference, so the pointer is written to the caller's own
        // variable, the same one that MarshalOut works on.
        return MarshalOut(manager, [&] { return Target()->GetDtmInstanceManager(manager); });
    }
    // ReadSync and WriteSync return their results array and status directly. ReadAsync has no
    // output parameter; its requestId is what IDtmDataExchange::ReadAsyncCallback passes back with
    // the results. Arrays and strings returned through output parameters belong to the caller by
    // COM rules, to be freed with SafeArrayDestroy and SysFreeString.
    WREN_PROXY_METHOD(GetCommunicationReference, (BSTR * communicationReference), (communicationReference))
    WREN_PROXY_METHOD(GetAppPath, (BSTR * path), (path))
    WREN_PROXY_METHOD(GetAppDataPath, (BSTR * path), (path))
    WREN_PROXY_METHOD(GetFileContentAsBSTR, (BSTR fileName, BSTR* text, VARIANT_BOOL useCache),
                      (fileName, text, useCache))
    WREN_PROXY_METHOD(SaveRequest, (VARIANT_BOOL * result), (result))
    WREN_PROXY_METHOD(Parse, (BSTR progId, BSTR xml, IXmlObject** object), (progId, xml, object))
    WREN_PROXY_METHOD(ReadAsync, (SAFEARRAY * items, BSTR invokeId, BSTR requestId), (items, invokeId, requestId))
    WREN_PROXY_METHOD(ReadSync, (SAFEARRAY * items, SAFEARRAY** results, ULONG* status), (items, results, status))
    WREN_PROXY_METHOD(WriteSync, (SAFEARRAY * values, SAFEARRAY** results, ULONG* status), (values, results, status))
    WREN_PROXY_METHOD(ReadOffLineItems, (SAFEARRAY * items, SAFEARRAY** results), (items, results))
    WREN_PROXY_METHOD(WriteOffLineItems, (SAFEARRAY * values, SAFEARRAY** results), (values, results))
    WREN_PROXY_METHOD(GetModifiedOffLineItems, (SAFEARRAY * *items), (items))
    WREN_PROXY_METHOD(SetOffLineFile, (BSTR path), (path))
    STDMETHOD(GetDtmContainerControl)(BSTR invokeId, IDtmContainerControl** control) override
    {
        // Looks the GUI object up by its invokeId. That object has a thread of its own, so the
        // pointer is marshalled before it is given out.
        return MarshalOut(control, [&] { return Target()->GetDtmContainerControl(invokeId, control); });
    }
    // The found and accepted flags are answers beside the HRESULT: GetApplicationData can succeed
    // as a call and still report that the key was not there, so value should be used after
    // checking found. The parameter called unused in NotifyModule is passed on like the others,
    // which keeps the forwarded argument list complete.
    WREN_PROXY_METHOD(GetUserLevel, (BSTR * userLevel), (userLevel))
    WREN_PROXY_METHOD(UploadFinished, (BSTR invokeId, LONG status), (invokeId, status))
    WREN_PROXY_METHOD(SetAllDataLoaded, (BSTR invokeId, VARIANT_BOOL success), (invokeId, success))
    WREN_PROXY_METHOD(DeviceValidityCallBack, (SAFEARRAY * results, int readOk), (results, readOk))
    WREN_PROXY_METHOD(NotifyModule, (int unused, int functionId, int notification), (unused, functionId, notification))
    WREN_PROXY_METHOD(NotifyPage, (int first, int functionId, BSTR page, int last), (first, functionId, page, last))
    WREN_PROXY_METHOD(GetApplicationData, (BSTR key, VARIANT* value, VARIANT_BOOL* found), (key, value, found))
    WREN_PROXY_METHOD(SetApplicationData, (BSTR key, VARIANT value, VARIANT_BOOL* found), (key, value, found))
    WREN_PROXY_METHOD(GetChannelData, (BSTR context, BSTR protocolId, BSTR channelId, BSTR* document),
                      (context, protocolId, channelId, document))
    WREN_PROXY_METHOD(SetChannelData,
                      (BSTR context, BSTR protocolId, BSTR channelId, BSTR document, VARIANT_BOOL* accepted),
                      (context, protocolId, channelId, document, accepted))
    WREN_PROXY_METHOD(GetMenuItem, (BSTR itemName, VARIANT* value), (itemName, value))
    WREN_PROXY_METHOD(RefreshItems, (SAFEARRAY * items), (items))
    WREN_PROXY_METHOD(UserDialog, (BSTR userMessage, BSTR* answer), (userMessage, answer))
    WREN_PROXY_METHOD(ShowUserDialog,
                      (BSTR messageType, BSTR buttons, BSTR defaultButton, BSTR title, BSTR message, BSTR* answer),
                      (messageType, buttons, defaultButton, title, message, answer))
    STDMETHOD(GetDtmDataExchangeCallback)(BSTR invokeId, IDtmDataExchange** dataExchange) override
    {
        // The data exchange receiver found here is the one that gets asynchronous results; the
        // marshalled pointer lets the calling thread deliver them on the receiver's own thread.
        return MarshalOut(dataExchange, [&] { return Target()->GetDtmDataExchangeCallback(invokeId, dataExchange); });
    }
    // Takes the same parameters as ReadSync, so the proxy treats the two alike; the difference
    // lies wholly in the target.
    WREN_PROXY_METHOD(ReadSyncWithoutMessage, (SAFEARRAY * items, SAFEARRAY** results, ULONG* status),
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

// A companion interface with one method. Its parameters match those of ReadSync, so a caller can
// handle the results and status in the same way.
class GenericDtm1Proxy : public InterfaceProxy<IGenericDtm1> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(ReadDataFromCache, (SAFEARRAY * items, SAFEARRAY** results, ULONG* status),
                      (items, results, status))
};

// Extends the asynchronous calls with a priority. The requestId given to ReadAsync2 or WriteAsync2
// is also the key for RemoveRequestFromQueueByRequestID, so it should be unique among the requests
// still waiting.
class GenericDtm2Proxy : public InterfaceProxy<IGenericDtm2> {
public:
    using InterfaceProxy::InterfaceProxy;
    // The data set methods take no system tag, unlike those of IFdtContainer, because the business
    // object stands for a single DTM. Their flags are output parameters: a call can succeed and
    // still report that the lock was not obtained.
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(RemoveRequestFromQueueByRequestID, (BSTR requestId), (requestId))
    WREN_PROXY_METHOD(ReportErrorMessageToFrame, (BSTR message), (message))
    WREN_PROXY_METHOD(FdtDeviceTypeSupported, (BSTR busCategory, VARIANT_BOOL* result), (busCategory, result))
    WREN_PROXY_METHOD(IsLanguageSupported, (LONG languageId, VARIANT_BOOL* result), (languageId, result))
    WREN_PROXY_METHOD(WriteAsync2, (SAFEARRAY * values, BSTR invokeId, BSTR requestId, int priority),
                      (values, invokeId, requestId, priority))
    WREN_PROXY_METHOD(ReadAsync2, (SAFEARRAY * items, BSTR invokeId, BSTR requestId, int priority),
                      (items, invokeId, requestId, priority))
    WREN_PROXY_METHOD(LockDataSet, (VARIANT_BOOL * locked), (locked))
    WREN_PROXY_METHOD(UnlockDataSet, (VARIANT_BOOL * unlocked), (unlocked))
    WREN_PROXY_METHOD(IsDataSetLocked, (VARIANT_BOOL * locked), (locked))
};

// Mirrors the start, event and end calls of IFdtAuditTrailEvents without the system tag. The order
// of the calls is the caller's task; nothing is checked or stored here.
class GenericAuditTrailProxy : public InterfaceProxy<IGenericAuditTrail> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(StartAuditSequence, (VARIANT_BOOL * result), (result))
    WREN_PROXY_METHOD(EndAuditSequence, (VARIANT_BOOL * result), (result))
    WREN_PROXY_METHOD(AuditTrailEvent, (BSTR eventDocument), (eventDocument))
};

// The record information is shared by every thread and goes out as it is.
class TypeInfoProviderProxy : public InterfaceProxy<ITypeInfoProvider> {
public:
    using InterfaceProxy::InterfaceProxy;
    // GetRecordInfo uses the plain macro instead of MarshalOut, so the caller gets the very
    // pointer the target returned and releases it when done.
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(GetRecordInfo, (BSTR recordName, IRecordInfo** recordInfo), (recordName, recordInfo))
};

// The return path of asynchronous reads and writes: a worker's call is carried to the thread of
// the object that waits for the results.
class DtmDataExchangeProxy : public InterfaceProxy<IDtmDataExchange> {
public:
    using InterfaceProxy::InterfaceProxy;
    // requestId is an LPWSTR here, although ReadAsync takes it as a BSTR. A receiver must rely on
    // the terminating null and not call SysStringLen, which needs the length prefix of a real
    // BSTR.
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(ReadAsyncCallback, (SAFEARRAY * results, LPWSTR requestId, ULONG status),
                      (results, requestId, status))
    WREN_PROXY_METHOD(WriteAsyncCallback, (SAFEARRAY * results, LPWSTR requestId, ULONG status),
                      (results, requestId, status))
};

// A method host is registered with both an invokeId and a functionId, then removed by the first
// and looked up by the second.
class GenericDtmExternalProxy : public InterfaceProxy<IGenericDtmExternal> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(GetFunctionCallDocument, (int functionId, BSTR* functionCall), (functionId, functionCall))
    WREN_PROXY_METHOD(GetMeta, (int functionId, BSTR* meta), (functionId, meta))
    WREN_PROXY_METHOD(RegisterMethodHost, (IUnknown * host, BSTR invokeId, int functionId),
                      (host, invokeId, functionId))
    WREN_PROXY_METHOD(UnRegisterMethodHost, (BSTR invokeId), (invokeId))
    STDMETHOD(GetMethodHostByFunctionId)(int functionId, IUnknown** host) override
    {
        // The host comes back marshalled, since the thread that asks for it need not be the one
        // that registered it.
        return MarshalOut(host, [&] { return Target()->GetMethodHostByFunctionId(functionId, host); });
    }
    WREN_PROXY_METHOD(IsPrivateDialogEnabled, (VARIANT_BOOL * enabled), (enabled))
};

// The side of a GUI object that the business object calls, for example to refresh its window or
// ask whether it is busy. Such calls have to run on the thread that owns the window.
class DtmContainerControlProxy : public InterfaceProxy<IDtmContainerControl> {
public:
    using InterfaceProxy::InterfaceProxy;
    // RefreshItems takes a SAFEARRAY** here but a SAFEARRAY* in IGenericDtm, and page is an LPWSTR
    // here but a BSTR there. The signatures must stay as they are in the interface, or the
    // overrides no longer match.
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(UserValueChanged, (IDtmControl * control), (control))
    WREN_PROXY_METHOD(GetInvokeID, (BSTR * invokeId), (invokeId))
    WREN_PROXY_METHOD(Notify, (int code), (code))
    WREN_PROXY_METHOD(NotifyPage, (int first, LPWSTR page, int last), (first, page, last))
    WREN_PROXY_METHOD(GetFunctionId, (LONG * functionId), (functionId))
    WREN_PROXY_METHOD(RefreshWindow, (), ())
    WREN_PROXY_METHOD(RefreshItems, (SAFEARRAY * *items), (items))
    WREN_PROXY_METHOD(LaunchUI, (int functionId), (functionId))
    WREN_PROXY_METHOD(IsBusy, (VARIANT_BOOL * busy), (busy))
};

// Kept apart from IDtmContainerControl, so a caller has to query for it before it can close the
// control.
class DtmContainerControl1Proxy : public InterfaceProxy<IDtmContainerControl1> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(CloseContainerControl, (), ())
};

// Init hands the host its invokeId, the function call and the DTM, and reports in result whether
// that worked, so it comes before the other calls.
class ActiveXHostProxy : public InterfaceProxy<IActiveXHost> {
public:
    using InterfaceProxy::InterfaceProxy;
    // CloseActiveXHostWindow has two flags: force goes in, closed comes out. A succeeded HRESULT
    // with closed at VARIANT_FALSE means that the window is still open.
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(Init, (BSTR invokeId, BSTR functionCall, BSTR hostDescription, IDtm* dtm, VARIANT_BOOL* result),
                      (invokeId, functionCall, hostDescription, dtm, result))
    WREN_PROXY_METHOD(CloseActiveXHostWindow, (VARIANT_BOOL force, VARIANT_BOOL* closed), (force, closed))
    WREN_PROXY_METHOD(Activate, (), ())
    WREN_PROXY_METHOD(GetProcessId, (LONG * processId), (processId))
};

}  // namespace

HRESULT RegisterGenericDtmProxies()
{
    // Registration stops at the first failure and undoes nothing: if IGenericDtm2, the third of
    // ten, failed, the two before it would stay registered and the seven after it would be left
    // out. RegisterInterfaceProxies runs this family first and still calls the other three, but
    // the failure reported is the one from here.
    return RegisterAll<
        ProxyOf<IGenericDtm, GenericDtmProxy>, ProxyOf<IGenericDtm1, GenericDtm1Proxy>,
        ProxyOf<IGenericDtm2, GenericDtm2Proxy>, ProxyOf<IGenericAuditTrail, GenericAuditTrailProxy>,
        ProxyOf<ITypeInfoProvider, TypeInfoProviderProxy>, ProxyOf<IDtmDataExchange, DtmDataExchangeProxy>,
        ProxyOf<IGenericDtmExternal, GenericDtmExternalProxy>, ProxyOf<IDtmContainerControl, DtmContainerControlProxy>,
        ProxyOf<IDtmContainerControl1, DtmContainerControl1Proxy>, ProxyOf<IActiveXHost, ActiveXHostProxy>>();
}

}  // namespace wren::proxies
