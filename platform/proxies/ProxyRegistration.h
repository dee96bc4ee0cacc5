#pragma once
// Registration of a family of proxies (internal to the proxy sources).

#include "platform/apartment/Proxy.h"

namespace wren::proxies {

// Registers the proxy P of each interface I in Pairs (RegisterProxy<I, P>); S_OK, or the first
// failure. A proxy registered before for an interface counts as success.
template <class... Pairs>
HRESULT RegisterAll()
{
    HRESULT hr = S_OK;
    const bool allRegistered = (SUCCEEDED(hr = Pairs::Register()) && ...);
    return allRegistered ? S_OK : hr;
}

// One interface and its proxy, for RegisterAll.
template <class I, class P>
struct ProxyOf {
    static HRESULT Register() { return RegisterProxy<I, P>(); }
};

}  // namespace wren::proxies
