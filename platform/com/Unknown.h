#pragma once
// IUnknown and IClassFactory.

#include "platform/com/Guid.h"

DECLARE_IID(IUnknown, "00000000-0000-0000-C000-000000000046");
DECLARE_IID(IClassFactory, "00000001-0000-0000-C000-000000000046");

// Interfaces have no virtual destructor: objects are destroyed by their own Release.
struct IUnknown {
    STDMETHOD(QueryInterface)(REFIID riid, void** ppvObject) PURE;
    STDMETHOD_(ULONG, AddRef)() PURE;
    STDMETHOD_(ULONG, Release)() PURE;

    // Typed query: p->QueryInterface(&pFoo).
    template <class Q>
    HRESULT QueryInterface(Q** pp)
    {
        return QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp));
    }

protected:
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
    STDMETHOD(CreateInstance)(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) PURE;
    STDMETHOD(LockServer)(BOOL fLock) PURE;

protected:
    ~IClassFactory() = default;
};

// For calls that take an IID and a void** out-parameter.
#define IID_PPV_ARGS(pp) \
    __uuidof(std::remove_pointer_t<std::remove_reference_t<decltype(*(pp))>>), reinterpret_cast<void**>(pp)
