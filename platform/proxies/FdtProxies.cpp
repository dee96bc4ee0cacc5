// Proxies of the frame's interfaces a DTM calls (platform/fdt/FdtFrame.h) and of the communication
// interfaces (platform/fdt/FdtCommunication.h), so that a DTM's worker threads can call the frame
// and its channel through the Global Interface Table, and the channel can answer a DTM that lives
// in another apartment.
//
// Each proxy forwards every method as it is (platform/apartment/Proxy.h); interface pointers
// handed out by a call are not marshalled.

#include "platform/fdt/FdtCommunication.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/apartment/Proxy.h"

namespace {

// Brings a channel's answers back to the DTM that made the requests. OnAbort names the connection
// by its communicationReference, while the responses name the request by invokeId. The base is
// written wren::InterfaceProxy because these classes stand outside that namespace; inside the
// class the short name is found through the base.
class FdtCommunicationEventsProxy : public wren::InterfaceProxy<IFdtCommunicationEvents> {
public:
    using InterfaceProxy::InterfaceProxy;
    // Covers callers that use the object through IDispatch instead of the typed methods below.
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OnAbort, (BSTR communicationReference), (communicationReference))
    WREN_PROXY_METHOD(OnConnectResponse, (BSTR invokeId, BSTR response), (invokeId, response))
    WREN_PROXY_METHOD(OnDisconnectResponse, (BSTR invokeId, BSTR response), (invokeId, response))
    WREN_PROXY_METHOD(OnTransactionResponse, (BSTR invokeId, BSTR response), (invokeId, response))
};

// A separate interface with a single method, which adds parentInformation to the connect response.
// It needs its own proxy because proxies are registered by interface: one for
// IFdtCommunicationEvents does not serve this one.
class FdtCommunicationEvents2Proxy : public wren::InterfaceProxy<IFdtCommunicationEvents2> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OnConnectResponse2, (BSTR invokeId, BSTR parentInformation, BSTR response),
                      (invokeId, parentInformation, response))
};

// Requests are answered in two steps. accepted tells the caller at once whether the request was
// taken; the outcome follows through the events interface under the same invokeId, so
// ConnectRequest is answered by OnConnectResponse and TransactionRequest by OnTransactionResponse.
// The callback is given when connecting, and the later requests do not repeat it.
class FdtCommunicationProxy : public wren::InterfaceProxy<IFdtCommunication> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(ConnectRequest, (IFdtCommunicationEvents* callback, BSTR invokeId, BSTR protocolId, BSTR request, VARIANT_BOOL* accepted),
                      (callback, invokeId, protocolId, request, accepted))
    WREN_PROXY_METHOD(DisconnectRequest, (BSTR invokeId, BSTR request, VARIANT_BOOL* accepted),
                      (invokeId, request, accepted))
    WREN_PROXY_METHOD(TransactionRequest, (BSTR invokeId, BSTR request, VARIANT_BOOL* accepted),
                      (invokeId, request, accepted))
};

// Has no typed methods of its own, so a caller works through the IDispatch methods. A method added
// to IFdtChannel needs a line here too, or the proxy becomes abstract and cannot be created.
class FdtChannelProxy : public wren::InterfaceProxy<IFdtChannel> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
};

// As with the channel, the collection is used through IDispatch alone.
class FdtChannelCollectionProxy : public wren::InterfaceProxy<IFdtChannelCollection> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
};

// The system tag says which DTM instance a request is about, so one container can serve several
// DTMs. LockDataSet and UnlockDataSet are forwarded independently; the proxy does not remember
// whether a lock is held.
class FdtContainerProxy : public wren::InterfaceProxy<IFdtContainer> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(SaveRequest, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
    WREN_PROXY_METHOD(LockDataSet, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
    WREN_PROXY_METHOD(UnlockDataSet, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
    WREN_PROXY_METHOD(GetXmlSchemaPath, (BSTR* path), (path))
};

// Upload, download and closing are reported by the invokeId of the action, the other events by the
// systemTag of the DTM. Both are plain strings to the proxy, so a caller that mixes them up gets
// no error here.
class DtmEventsProxy : public wren::InterfaceProxy<IDtmEvents> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OnParameterChanged, (BSTR systemTag, BSTR parameterDocument), (systemTag, parameterDocument))
    WREN_PROXY_METHOD(OnErrorMessage, (BSTR systemTag, BSTR message), (systemTag, message))
    WREN_PROXY_METHOD(OnProgress, (BSTR systemTag, BSTR title, SHORT percentage, VARIANT_BOOL show),
                      (systemTag, title, percentage, show))
    WREN_PROXY_METHOD(OnUploadFinished, (BSTR invokeId, VARIANT_BOOL success), (invokeId, success))
    WREN_PROXY_METHOD(OnDownloadFinished, (BSTR invokeId, VARIANT_BOOL success), (invokeId, success))
    WREN_PROXY_METHOD(OnApplicationClosed, (BSTR invokeId), (invokeId))
    WREN_PROXY_METHOD(OnFunctionChanged, (BSTR systemTag), (systemTag))
    WREN_PROXY_METHOD(OnOnlineStateChanged, (BSTR systemTag, VARIANT_BOOL online), (systemTag, online))
    WREN_PROXY_METHOD(OnPreparedToRelease, (BSTR systemTag), (systemTag))
    WREN_PROXY_METHOD(OnPreparedToReleaseCommunication, (BSTR systemTag), (systemTag))
};

// The caller gives the address for the answer and owns the string it receives; the proxy does not
// interpret either text.
class FdtDialogProxy : public wren::InterfaceProxy<IFdtDialog> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(UserDialog, (BSTR systemTag, BSTR userMessage, BSTR* answer), (systemTag, userMessage, answer))
};

// result reports the frame's decision on the request, so it has to be checked in addition to the
// HRESULT.
class FdtActiveXProxy : public wren::InterfaceProxy<IFdtActiveX> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OpenActiveXControlRequest, (BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result),
                      (systemTag, functionCall, result))
    WREN_PROXY_METHOD(CloseActiveXControlRequest, (BSTR invokeId, VARIANT_BOOL* result), (invokeId, result))
};

// Holds the dialog variant of the open request alone; the close request belongs to IFdtActiveX.
class FdtActiveX2Proxy : public wren::InterfaceProxy<IFdtActiveX2> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OpenDialogActiveXControlRequest, (BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result),
                      (systemTag, functionCall, result))
};

// The start and end calls return the frame's answer in result, whereas an event in between has
// nothing but its HRESULT.
class FdtAuditTrailEventsProxy : public wren::InterfaceProxy<IFdtAuditTrailEvents> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OnStartTransaction, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
    WREN_PROXY_METHOD(OnAuditTrailEvent, (BSTR systemTag, BSTR eventDocument), (systemTag, eventDocument))
    WREN_PROXY_METHOD(OnEndTransaction, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
};

// GetDtmForSystemTag and ReleaseDtmForSystemTag belong together: a DTM obtained for a system tag
// is given back under the same tag. The reserved methods take no arguments and are still
// forwarded, since the interface has to be implemented in full.
class FdtTopologyProxy : public wren::InterfaceProxy<IFdtTopology> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(Reserved1, (), ())
    WREN_PROXY_METHOD(Reserved2, (), ())
    WREN_PROXY_METHOD(Reserved3, (), ())
    WREN_PROXY_METHOD(Reserved4, (), ())
    WREN_PROXY_METHOD(GetDtmForSystemTag, (BSTR systemTag, IUnknown** dtm), (systemTag, dtm))
    WREN_PROXY_METHOD(Reserved6, (), ())
    WREN_PROXY_METHOD(Reserved7, (), ())
    WREN_PROXY_METHOD(ReleaseDtmForSystemTag, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
};

// The item list, read and write answers share one form, an invokeId and a response text.
// ReservedAnswer2 holds the second position between them.
class DtmSingleDeviceDataAccessEventsProxy : public wren::InterfaceProxy<IDtmSingleDeviceDataAccessEvents> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OnItemListResponse, (BSTR invokeId, BSTR response), (invokeId, response))
    WREN_PROXY_METHOD(ReservedAnswer2, (), ())
    WREN_PROXY_METHOD(OnReadResponse, (BSTR invokeId, BSTR response), (invokeId, response))
    WREN_PROXY_METHOD(OnWriteResponse, (BSTR invokeId, BSTR response), (invokeId, response))
};

}  // namespace

// These lines stand at namespace scope, so no function has to be called for them. Each names the
// interface first and its proxy second; there are thirteen, one for each class above. A class
// added above without a line here compiles but is not tied to its interface.
WREN_REGISTER_PROXY(IFdtCommunicationEvents, FdtCommunicationEventsProxy);
WREN_REGISTER_PROXY(IFdtCommunicationEvents2, FdtCommunicationEvents2Proxy);
WREN_REGISTER_PROXY(IFdtCommunication, FdtCommunicationProxy);
// The channel and its collection are registered like the rest although they have no typed methods:
// a thread that fetches them still needs a proxy for the IDispatch calls.
WREN_REGISTER_PROXY(IFdtChannel, FdtChannelProxy);
WREN_REGISTER_PROXY(IFdtChannelCollection, FdtChannelCollectionProxy);
WREN_REGISTER_PROXY(IFdtContainer, FdtContainerProxy);
WREN_REGISTER_PROXY(IDtmEvents, DtmEventsProxy);
WREN_REGISTER_PROXY(IFdtDialog, FdtDialogProxy);
WREN_REGISTER_PROXY(IFdtActiveX, FdtActiveXProxy);
WREN_REGISTER_PROXY(IFdtActiveX2, FdtActiveX2Proxy);
WREN_REGISTER_PROXY(IFdtAuditTrailEvents, FdtAuditTrailEventsProxy);
WREN_REGISTER_PROXY(IFdtTopology, FdtTopologyProxy);
WREN_REGISTER_PROXY(IDtmSingleDeviceDataAccessEvents, DtmSingleDeviceDataAccessEventsProxy);
