// Proxies of the FDT interfaces of the business object and of its user-interface controls.

#include "platform/proxies/InterfaceProxies.h"
#include "platform/proxies/ProxyRegistration.h"

#include "platform/fdt/FdtDtm.h"

namespace wren::proxies {
namespace {

// Each macro line gives a method's name, its typed parameters and the same names again as
// arguments. Keep both lists in the same order: two BSTR arguments swapped in the second, such as
// invokeId and functionCall, would still compile and reach the DTM the wrong way round. The
// container and communication pointers are listed like plain arguments, without the MarshalOut
// step that DtmChannelProxy uses for a pointer coming back.
class DtmProxy : public InterfaceProxy<IDtm> {
public:
    using InterfaceProxy::InterfaceProxy;
    // Supplies the IDispatch part of the interface, so the lines below name only its own methods.
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(Environment, (BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result),
                      (systemTag, container, result))
    WREN_PROXY_METHOD(InitNew, (BSTR deviceType, VARIANT_BOOL* result), (deviceType, result))
    WREN_PROXY_METHOD(Config, (BSTR userInformation, VARIANT_BOOL* result), (userInformation, result))
    WREN_PROXY_METHOD(SetCommunication, (IFdtCommunication * communication, VARIANT_BOOL* result),
                      (communication, result))
    WREN_PROXY_METHOD(PrepareToRelease, (VARIANT_BOOL * result), (result))
    WREN_PROXY_METHOD(PrepareToReleaseCommunication, (VARIANT_BOOL * result), (result))
    WREN_PROXY_METHOD(ReleaseCommunication, (VARIANT_BOOL * result), (result))
    WREN_PROXY_METHOD(PrepareToDelete, (VARIANT_BOOL * result), (result))
    WREN_PROXY_METHOD(SetLanguage, (LONG languageId, VARIANT_BOOL* result), (languageId, result))
    WREN_PROXY_METHOD(GetFunctions, (BSTR operationPhase, BSTR* functions), (operationPhase, functions))
    WREN_PROXY_METHOD(InvokeFunctionRequest, (BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result),
                      (invokeId, functionCall, result))
    WREN_PROXY_METHOD(PrivateDialogEnabled, (VARIANT_BOOL enabled, VARIANT_BOOL* result), (enabled, result))
};

// Covers only what IDtm2 adds; the methods of IDtm go through DtmProxy. Environment2 has
// frameInformation between the container and the result, so its argument list is not that of
// Environment with something added at the end.
class Dtm2Proxy : public InterfaceProxy<IDtm2> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(Environment2,
                      (BSTR systemTag, IFdtContainer* container, BSTR frameInformation, VARIANT_BOOL* result),
                      (systemTag, container, frameInformation, result))
    WREN_PROXY_METHOD(SetSystemGuiLabel, (BSTR systemGuiLabel, VARIANT_BOOL* result), (systemGuiLabel, result))
};

// The text comes back through a BSTR pointer. By the COM rule for out parameters the caller owns
// it and frees it with SysFreeString.
class DtmInformationProxy : public InterfaceProxy<IDtmInformation> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(GetInformation, (BSTR * information), (information))
};

// Both inputs are BSTRs, so the compiler cannot notice if they change places: the device type
// comes first, then the protocol.
class DtmInformation2Proxy : public InterfaceProxy<IDtmInformation2> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(GetDeviceIdentificationInformation, (BSTR deviceTypeId, BSTR protocolId, BSTR* identification),
                      (deviceTypeId, protocolId, identification))
};

class DtmDocumentationProxy : public InterfaceProxy<IDtmDocumentation> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(GetDocumentation, (BSTR functionCall, BSTR* documentation), (functionCall, documentation))
};

// Both identifiers come back as text: clsid is a BSTR here, not a CLSID structure, and a caller
// has to convert it before creating anything from it.
class DtmActiveXInformationProxy : public InterfaceProxy<IDtmActiveXInformation> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(GetActiveXGuid, (BSTR functionCall, BSTR* clsid), (functionCall, clsid))
    WREN_PROXY_METHOD(GetActiveXProgId, (BSTR functionCall, BSTR* progId), (functionCall, progId))
};

// SetParameters answers twice, with its HRESULT and with a VARIANT_BOOL, and a successful HRESULT
// does not imply a true result. VARIANT_TRUE is -1, so test the result against VARIANT_FALSE, not
// against 1.
class DtmParameterProxy : public InterfaceProxy<IDtmParameter> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(GetParameters, (BSTR parameterPath, BSTR* parameters), (parameterPath, parameters))
    WREN_PROXY_METHOD(SetParameters, (BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result),
                      (parameterPath, parameters, result))
};

// None of these methods hands back parameter data: besides the HRESULT there is only a
// VARIANT_BOOL. Upload and download have the same signature, so a mix-up of their names would not
// show in the types.
class DtmOnlineParameterProxy : public InterfaceProxy<IDtmOnlineParameter> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(CancelAction, (BSTR invokeId, VARIANT_BOOL* result), (invokeId, result))
    WREN_PROXY_METHOD(DownloadRequest, (BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result),
                      (invokeId, parameterPath, result))
    WREN_PROXY_METHOD(UploadRequest, (BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result),
                      (invokeId, parameterPath, result))
};

// Compare answers with a VARIANT_BOOL here, whereas the method of the same name in
// IDtmOnlineDiagnosis returns a text. They belong to two interfaces and need two proxies.
class DtmDiagnosisProxy : public InterfaceProxy<IDtmDiagnosis> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(Verify, (VARIANT_BOOL * result), (result))
    WREN_PROXY_METHOD(InitCompare, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
    WREN_PROXY_METHOD(Compare, (VARIANT_BOOL * result), (result))
    WREN_PROXY_METHOD(ReleaseCompare, (VARIANT_BOOL * result), (result))
};

class DtmOnlineDiagnosisProxy : public InterfaceProxy<IDtmOnlineDiagnosis> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(Compare, (BSTR * compareResult), (compareResult))
    WREN_PROXY_METHOD(GetDeviceStatus, (BSTR * deviceStatus), (deviceStatus))
};

// The channel collection lives with the DTM: it goes out marshalled.
class DtmChannelProxy : public InterfaceProxy<IDtmChannel> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    STDMETHOD(GetChannels)(IFdtChannelCollection** channels) override
    {
        // Written out because the macro has no step for an interface pointer that comes back. The
        // lambda makes the real call and fills *channels, and MarshalOut gets the same pointer to
        // deal with the result. The lambda captures by reference, so it must run before this
        // method returns. The collection's own proxy, FdtChannelCollectionProxy, is registered by
        // RegisterFdtCommunicationProxies.
        return MarshalOut(channels, [&] { return Target()->GetChannels(channels); });
    }
};

// Only OnUnlockDataSet has a result to pass back; the other notifications report nothing but their
// HRESULT.
class FdtEventsProxy : public InterfaceProxy<IFdtEvents> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OnChildParameterChanged, (BSTR systemTag), (systemTag))
    WREN_PROXY_METHOD(OnParameterChanged, (BSTR systemTag, BSTR parameterDocument), (systemTag, parameterDocument))
    WREN_PROXY_METHOD(OnLockDataSet, (BSTR systemTag, BSTR userName), (systemTag, userName))
    WREN_PROXY_METHOD(OnUnlockDataSet, (BSTR systemTag, BSTR userName, VARIANT_BOOL* result),
                      (systemTag, userName, result))
};

// The list, read and write requests have no out parameter, so their HRESULT is all a caller gets
// from the call itself. Only CancelRequest also gives a VARIANT_BOOL.
class DtmSingleDeviceDataAccessProxy : public InterfaceProxy<IDtmSingleDeviceDataAccess> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(CancelRequest, (BSTR invokeId, VARIANT_BOOL* result), (invokeId, result))
    WREN_PROXY_METHOD(ItemListRequest, (BSTR invokeId), (invokeId))
    WREN_PROXY_METHOD(ReadRequest, (BSTR invokeId, BSTR itemSelectionList), (invokeId, itemSelectionList))
    WREN_PROXY_METHOD(WriteRequest, (BSTR invokeId, BSTR itemList), (invokeId, itemList))
};

// Unlike the device requests above, these methods return their data from the same call. The result
// of Write is a text, not a VARIANT_BOOL.
class DtmSingleInstanceDataAccessProxy : public InterfaceProxy<IDtmSingleInstanceDataAccess> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(GetItemList, (BSTR * itemList), (itemList))
    WREN_PROXY_METHOD(Read, (BSTR itemSelectionList, BSTR* itemList), (itemSelectionList, itemList))
    WREN_PROXY_METHOD(Write, (BSTR itemList, BSTR* result), (itemList, result))
};

// Init takes LPWSTR where the other interfaces here take BSTR. Such a pointer need not carry a
// length in front, so SysStringLen must not be used on it.
class DtmActiveXControlProxy : public InterfaceProxy<IDtmActiveXControl> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(Init, (LPWSTR invokeId, LPWSTR functionCall, IDtm* dtm, VARIANT_BOOL* result),
                      (invokeId, functionCall, dtm, result))
    WREN_PROXY_METHOD(PrepareToRelease, (VARIANT_BOOL * result), (result))
};

}  // namespace

// The proxy classes sit in an unnamed namespace, so this function is the only way for other files
// to bring them into use.
HRESULT RegisterFdtDtmProxies()
{
    // Each ProxyOf ties an interface to the class that stands in for it. A new proxy class has to
    // be added to this list as well: one left out still compiles but is never registered.
    return RegisterAll<
        ProxyOf<IDtm, DtmProxy>, ProxyOf<IDtm2, Dtm2Proxy>, ProxyOf<IDtmInformation, DtmInformationProxy>,
        ProxyOf<IDtmInformation2, DtmInformation2Proxy>, ProxyOf<IDtmDocumentation, DtmDocumentationProxy>,
        ProxyOf<IDtmActiveXInformation, DtmActiveXInformationProxy>, ProxyOf<IDtmParameter, DtmParameterProxy>,
        ProxyOf<IDtmOnlineParameter, DtmOnlineParameterProxy>, ProxyOf<IDtmDiagnosis, DtmDiagnosisProxy>,
        ProxyOf<IDtmOnlineDiagnosis, DtmOnlineDiagnosisProxy>, ProxyOf<IDtmChannel, DtmChannelProxy>,
        ProxyOf<IFdtEvents, FdtEventsProxy>, ProxyOf<IDtmSingleDeviceDataAccess, DtmSingleDeviceDataAccessProxy>,
        ProxyOf<IDtmSingleInstanceDataAccess, DtmSingleInstanceDataAccessProxy>,
        ProxyOf<IDtmActiveXControl, DtmActiveXControlProxy>>();
}

}  // namespace wren::proxies
