#include "platform/proxies/InterfaceProxies.h"

namespace wren {

HRESULT RegisterInterfaceProxies()
{
    static const HRESULT result = [] {
        const HRESULT families[] = {
            proxies::RegisterGenericDtmProxies(),
            proxies::RegisterFdtFrameProxies(),
            proxies::RegisterFdtCommunicationProxies(),
            proxies::RegisterFdtDtmProxies(),
        };
        for (const HRESULT hr : families) {
            if (FAILED(hr)) {
                return hr;
            }
        }
        return S_OK;
    }();
    return result;
}

namespace {
// Loading the library registers the proxies, before any thread can fetch an interface.
[[maybe_unused]] const HRESULT registeredOnLoad = RegisterInterfaceProxies();
}  // namespace

}  // namespace wren
