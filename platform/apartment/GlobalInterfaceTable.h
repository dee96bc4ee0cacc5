#pragma once
// The Global Interface Table: the way an interface pointer moves between apartments.
//
// RegisterInterfaceInGlobal keeps a reference on the object (registering one of our proxies
// registers the object behind it). GetInterfaceFromGlobal gives:
//  - on the registering STA thread, or for an object registered from the MTA, the object's own
//    interface pointer;
//  - on any other thread, a proxy (Proxy.h) whose calls run on the registering thread; E_NOINTERFACE
//    when no proxy factory is registered for riid, CO_E_OBJNOTCONNECTED when that thread's
//    apartment has ended. The proxies one apartment gets of one object share one identity
//    (QueryInterface for IUnknown gives the same pointer), as long as any of them lives.
// Every method answers CO_E_NOTINITIALIZED on a thread that has not called CoInitialize(Ex).
// RevokeInterfaceFromGlobal drops the table's reference, which is released on the object's thread.
// Cookies are never 0 and never reused; an unknown cookie gives E_INVALIDARG.
//
// One table per process, which lives as long as the process. Any thread.

#include "platform/com/Unknown.h"

DECLARE_IID(IGlobalInterfaceTable, "00000146-0000-0000-C000-000000000046");
DECLARE_CLSID(StdGlobalInterfaceTable, "00000323-0000-0000-C000-000000000046");

struct IGlobalInterfaceTable : IUnknown {
    STDMETHOD(RegisterInterfaceInGlobal)(IUnknown* pUnk, REFIID riid, DWORD* pdwCookie) PURE;
    STDMETHOD(RevokeInterfaceFromGlobal)(DWORD dwCookie) PURE;
    STDMETHOD(GetInterfaceFromGlobal)(DWORD dwCookie, REFIID riid, void** ppv) PURE;

protected:
    ~IGlobalInterfaceTable() = default;
};

// The process's table, with a reference for the caller (as CoCreateInstance of
// CLSID_StdGlobalInterfaceTable gives it).
HRESULT GetGlobalInterfaceTable(IGlobalInterfaceTable** table);
