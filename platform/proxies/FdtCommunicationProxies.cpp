// Proxies of the frame's communication channel, of a device DTM's answer sinks and of the
// channel objects a DTM offers its frame.

#include "platform/proxies/InterfaceProxies.h"
#include "platform/proxies/ProxyRegistration.h"

#include "platform/fdt/FdtCommunication.h"

namespace wren::proxies {
namespace {

// The callback of ConnectRequest travels as it is (Proxy.h): the channel calls it from its own
// threads, as it calls every device DTM's callback.
class FdtCommunicationProxy : public InterfaceProxy<IFdtCommunication> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(ConnectRequest,
                      (IFdtCommunicationEvents * callback, BSTR invokeId, BSTR protocolId, BSTR request,
                       VARIANT_BOOL* accepted),
                      (callback, invokeId, protocolId, request, accepted))
    WREN_PROXY_METHOD(DisconnectRequest, (BSTR invokeId, BSTR request, VARIANT_BOOL* accepted),
                      (invokeId, request, accepted))
    WREN_PROXY_METHOD(TransactionRequest, (BSTR invokeId, BSTR request, VARIANT_BOOL* accepted),
                      (invokeId, request, accepted))
};

class FdtCommunicationEventsProxy : public InterfaceProxy<IFdtCommunicationEvents> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OnAbort, (BSTR communicationReference), (communicationReference))
    WREN_PROXY_METHOD(OnConnectResponse, (BSTR invokeId, BSTR response), (invokeId, response))
    WREN_PROXY_METHOD(OnDisconnectResponse, (BSTR invokeId, BSTR response), (invokeId, response))
    WREN_PROXY_METHOD(OnTransactionResponse, (BSTR invokeId, BSTR response), (invokeId, response))
};

class FdtCommunicationEvents2Proxy : public InterfaceProxy<IFdtCommunicationEvents2> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OnConnectResponse2, (BSTR invokeId, BSTR parentInformation, BSTR response),
                      (invokeId, parentInformation, response))
};

// The channel interfaces declare no methods of their own (FdtCommunication.h).
class FdtChannelProxy : public InterfaceProxy<IFdtChannel> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
};

class FdtChannelCollectionProxy : public InterfaceProxy<IFdtChannelCollection> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
};

}  // namespace

HRESULT RegisterFdtCommunicationProxies()
{
    return RegisterAll<ProxyOf<IFdtCommunication, FdtCommunicationProxy>,
                       ProxyOf<IFdtCommunicationEvents, FdtCommunicationEventsProxy>,
                       ProxyOf<IFdtCommunicationEvents2, FdtCommunicationEvents2Proxy>,
                       ProxyOf<IFdtChannel, FdtChannelProxy>,
                       ProxyOf<IFdtChannelCollection, FdtChannelCollectionProxy>>();
}

}  // namespace wren::proxies
