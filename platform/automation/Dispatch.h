#pragma once
// IDispatch, its parameter blocks and IDispatchImpl, the base of dual interfaces.

#include "platform/automation/Variant.h"

DECLARE_IID(IDispatch, "00020400-0000-0000-C000-000000000046");
DECLARE_IID(ITypeInfo, "00020401-0000-0000-C000-000000000046");

// Type information is not provided by this platform; the interface exists only as a name.
struct ITypeInfo : IUnknown {
protected:
    ~ITypeInfo() = default;
};

struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
    SCODE scode;
};

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_VALUE = 0;
constexpr DISPID DISPID_PROPERTYPUT = -3;
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;
constexpr WORD DISPATCH_PROPERTYPUTREF = 0x8;

struct IDispatch : IUnknown {
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) PURE;
    STDMETHOD(GetTypeInfo)(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) PURE;
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) PURE;
    STDMETHOD(Invoke)
    (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
     EXCEPINFO* pExcepInfo, UINT* puArgErr) PURE;

protected:
    ~IDispatch() = default;
};
using LPDISPATCH = IDispatch*;

namespace wren {
struct DispatchTable;
// The dispatch engine behind IDispatchImpl (DispatchMap.h has the tables). A null table knows no
// names and no members.
HRESULT DispatchGetIDsOfNames(const DispatchTable* table, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids);
HRESULT DispatchInvoke(const DispatchTable* table, void* self, DISPID member, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception, UINT* argError);
}  // namespace wren

// Implements the IDispatch part of a dual interface T: late binding by name and DISPID through the
// member table of the class (BEGIN_DISPATCH_MAP in DispatchMap.h). A class without a table answers
// DISP_E_UNKNOWNNAME and DISP_E_MEMBERNOTFOUND. There is no type information.
template <class T>
class IDispatchImpl : public T {
public:
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override
    {
        if (pctinfo == nullptr) return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        if (ppTInfo) *ppTInfo = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHOD(GetIDsOfNames)(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) override
    {
        void* self = nullptr;
        return wren::DispatchGetIDsOfNames(GetDispatchTableOf(DispatchIid(), &self), riid, rgszNames, cNames, rgDispId);
    }
    STDMETHOD(Invoke)
    (DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
     EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        void* self = nullptr;
        const wren::DispatchTable* table = GetDispatchTableOf(DispatchIid(), &self);
        return wren::DispatchInvoke(table, self, dispIdMember, riid, wFlags, pDispParams, pVarResult, pExcepInfo,
                                    puArgErr);
    }

protected:
    ~IDispatchImpl() = default;
    // The interface's identifier; IID_NULL for a base that declares none.
    static const IID& DispatchIid()
    {
        if constexpr (requires { WrenIidOf(static_cast<T*>(nullptr)); }) {
            return uuidof<T>();
        } else {
            return IID_NULL;
        }
    }
    // The member table of the object's class and the object as that class (BEGIN_DISPATCH_MAP
    // overrides this once for every IDispatchImpl base of the class).
    virtual const wren::DispatchTable* GetDispatchTable(void** self)
    {
        *self = nullptr;
        return nullptr;
    }
    // The member table of the dual interface iid: the class's one table, unless the class gives each
    // of its dual interfaces a table of its own (BEGIN_DISPATCH_INTERFACES in DispatchMap.h).
    virtual const wren::DispatchTable* GetDispatchTableOf(REFIID, void** self) { return GetDispatchTable(self); }
};
