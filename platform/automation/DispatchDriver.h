#pragma once
// CComDispatchDriver: late-bound calls on an object's IDispatch, by DISPID or by name.
//
//   CComDispatchDriver control(unknown);              // queries IDispatch
//   control.PutPropertyByName(L"Caption", &text);
//   control.Invoke1(0x6003000A, &dtm);
//
// Failures come back as HRESULTs; a member that failed with DISP_E_EXCEPTION answers the code of its
// EXCEPINFO, and the description stays available through GetErrorInfo on the calling thread.
// Thread of the object (or a proxy of it).

#include "platform/automation/Dispatch.h"
#include "platform/com/ComPtr.h"

#include <initializer_list>

class CComDispatchDriver {
public:
    CComDispatchDriver() = default;
    explicit CComDispatchDriver(IUnknown* object);
    explicit CComDispatchDriver(IDispatch* dispatch) : p(dispatch) {}

    IDispatch* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }

    HRESULT GetIDOfName(LPCOLESTR name, DISPID* dispid) const;

    HRESULT GetProperty(DISPID dispid, VARIANT* value) const;
    HRESULT PutProperty(DISPID dispid, const VARIANT* value) const;
    // A put by reference (object properties that the object keeps).
    HRESULT PutPropertyRef(DISPID dispid, const VARIANT* value) const;
    HRESULT GetPropertyByName(LPCOLESTR name, VARIANT* value) const;
    HRESULT PutPropertyByName(LPCOLESTR name, const VARIANT* value) const;

    // Calls a method with its arguments in declaration order; result may be null.
    HRESULT InvokeN(DISPID dispid, std::initializer_list<const VARIANT*> args, VARIANT* result = nullptr) const;
    HRESULT InvokeN(LPCOLESTR name, std::initializer_list<const VARIANT*> args, VARIANT* result = nullptr) const;
    HRESULT Invoke0(DISPID dispid, VARIANT* result = nullptr) const { return InvokeN(dispid, {}, result); }
    HRESULT Invoke1(DISPID dispid, const VARIANT* arg, VARIANT* result = nullptr) const
    {
        return InvokeN(dispid, {arg}, result);
    }
    HRESULT Invoke2(DISPID dispid, const VARIANT* arg1, const VARIANT* arg2, VARIANT* result = nullptr) const
    {
        return InvokeN(dispid, {arg1, arg2}, result);
    }

    // The call as made, with the caller's own flags and argument block.
    static HRESULT Call(IDispatch* dispatch, DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result);

    CComPtr<IDispatch> p;
};
