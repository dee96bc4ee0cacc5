// Proxies of the frame's interfaces: the container and what a DTM obtains from it.

#include "platform/proxies/InterfaceProxies.h"
#include "platform/proxies/ProxyRegistration.h"

#include "platform/fdt/FdtFrame.h"

namespace wren::proxies {
namespace {

// Lets threads other than the frame's use the container. The third macro argument repeats the
// parameter names in order, because it is the list handed to the target. The answer in result is
// separate from the HRESULT, so a call that succeeds can still report a refused lock.
class FdtContainerProxy : public InterfaceProxy<IFdtContainer> {
public:
    using InterfaceProxy::InterfaceProxy;
    // Late-bound calls through IDispatch have to reach the target just as the typed methods do, so
    // each proxy here carries this line.
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(SaveRequest, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
    WREN_PROXY_METHOD(LockDataSet, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
    WREN_PROXY_METHOD(UnlockDataSet, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
    WREN_PROXY_METHOD(GetXmlSchemaPath, (BSTR * path), (path))
};

// Carries notifications towards the frame. The methods take inputs alone, so the HRESULT is the
// one thing that comes back to the caller.
class DtmEventsProxy : public InterfaceProxy<IDtmEvents> {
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

// The answer is a string produced on the frame's side; by COM rules the caller owns it and frees
// it with SysFreeString.
class FdtDialogProxy : public InterfaceProxy<IFdtDialog> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(UserDialog, (BSTR systemTag, BSTR userMessage, BSTR* answer), (systemTag, userMessage, answer))
};

// Opening takes a system tag and closing takes an invoke id, so the two calls are not symmetrical:
// a caller needs the id to close what it opened.
class FdtActiveXProxy : public InterfaceProxy<IFdtActiveX> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OpenActiveXControlRequest, (BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result),
                      (systemTag, functionCall, result))
    WREN_PROXY_METHOD(CloseActiveXControlRequest, (BSTR invokeId, VARIANT_BOOL* result), (invokeId, result))
};

// IFdtActiveX2 does not extend IFdtActiveX; otherwise the open and close requests would have to be
// overridden here as well. A caller that needs both has to query for both.
class FdtActiveX2Proxy : public InterfaceProxy<IFdtActiveX2> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OpenDialogActiveXControlRequest, (BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result),
                      (systemTag, functionCall, result))
};

// Tracks no transaction itself: pairing a start with an end is up to the caller, and an event is
// passed on whether or not a start came before it.
class FdtAuditTrailEventsProxy : public InterfaceProxy<IFdtAuditTrailEvents> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OnStartTransaction, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
    WREN_PROXY_METHOD(OnAuditTrailEvent, (BSTR systemTag, BSTR eventDocument), (systemTag, eventDocument))
    WREN_PROXY_METHOD(OnEndTransaction, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
};

// The DTM instance the topology hands out lives on the frame's thread: it goes out marshalled.
class FdtTopologyProxy : public InterfaceProxy<IFdtTopology> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(Reserved1, (), ())
    WREN_PROXY_METHOD(Reserved2, (), ())
    WREN_PROXY_METHOD(Reserved3, (), ())
    WREN_PROXY_METHOD(Reserved4, (), ())
    STDMETHOD(GetDtmForSystemTag)(BSTR systemTag, IUnknown** dtm) override
    {
        // The lambda makes the real call and fills dtm; MarshalOut is given the same slot so that
        // the caller receives a pointer marshalled for its own thread. Plain forwarding would hand
        // over a pointer tied to the frame's thread.
        return MarshalOut(dtm, [&] { return Target()->GetDtmForSystemTag(systemTag, dtm); });
    }
    // The reserved names follow the method positions: GetDtmForSystemTag is the fifth, between
    // Reserved4 and Reserved6, and ReleaseDtmForSystemTag the eighth. They are forwarded because a
    // proxy must implement the whole interface.
    WREN_PROXY_METHOD(Reserved6, (), ())
    WREN_PROXY_METHOD(Reserved7, (), ())
    WREN_PROXY_METHOD(ReleaseDtmForSystemTag, (BSTR systemTag, VARIANT_BOOL* result), (systemTag, result))
};

// Responses carry the invokeId of the request they answer, which is how the receiver tells several
// pending requests apart.
class DtmSingleDeviceDataAccessEventsProxy : public InterfaceProxy<IDtmSingleDeviceDataAccessEvents> {
public:
    using InterfaceProxy::InterfaceProxy;
    WREN_PROXY_IDISPATCH_METHODS()
    WREN_PROXY_METHOD(OnItemListResponse, (BSTR invokeId, BSTR response), (invokeId, response))
    WREN_PROXY_METHOD(ReservedAnswer2, (), ())
    WREN_PROXY_METHOD(OnReadResponse, (BSTR invokeId, BSTR response), (invokeId, response))
    WREN_PROXY_METHOD(OnWriteResponse, (BSTR invokeId, BSTR response), (invokeId, response))
};

}  // namespace

HRESULT RegisterFdtFrameProxies()
{
    // Pairs are registered from left to right and the first failure stops the rest: if IFdtDialog,
    // the third of eight, failed, the five after it would not be tried. A new proxy class takes
    // effect once its pair is added here, interface first.
    return RegisterAll<ProxyOf<IFdtContainer, FdtContainerProxy>, ProxyOf<IDtmEvents, DtmEventsProxy>,
                       ProxyOf<IFdtDialog, FdtDialogProxy>, ProxyOf<IFdtActiveX, FdtActiveXProxy>,
                       ProxyOf<IFdtActiveX2, FdtActiveX2Proxy>, ProxyOf<IFdtAuditTrailEvents, FdtAuditTrailEventsProxy>,
                       ProxyOf<IFdtTopology, FdtTopologyProxy>,
                       ProxyOf<IDtmSingleDeviceDataAccessEvents, DtmSingleDeviceDataAccessEventsProxy>>();
}

}  // namespace wren::proxies
