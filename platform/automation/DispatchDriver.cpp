/*
 * Makes late-bound calls through the IDispatch held in p. The property and method calls pack their
 * arguments into a DISPPARAMS block and end in the static Call, which turns a reported exception
 * into a plain HRESULT plus the thread's error object. The by-name forms first resolve the name
 * through GetIDOfName, then go on to the DISPID form.
 */
#include "platform/automation/DispatchDriver.h"

#include "platform/automation/ErrorInfo.h"
#include "platform/automation/Locale.h"

#include <vector>

CComDispatchDriver::CComDispatchDriver(IUnknown* object)
{
    // With a null object p stays null, and later calls answer E_POINTER instead of crashing. The
    // query's result is not reported, so callers test the driver with operator bool.
    if (object != nullptr) {
        object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&p));
    }
}

HRESULT CComDispatchDriver::Call(IDispatch* dispatch, DISPID dispid, WORD flags, DISPPARAMS* params, VARIANT* result)
{
    if (dispatch == nullptr) {
        return E_POINTER;
    }
    EXCEPINFO exception{};
    HRESULT hr = dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, params, result, &exception, nullptr);
    if (hr == DISP_E_EXCEPTION) {
        // A callee may postpone filling in the block, so this must run before scode and the
        // strings are read.
        if (exception.pfnDeferredFillIn != nullptr) {
            exception.pfnDeferredFillIn(&exception);
        }
        // An scode that is no failure, such as 0, becomes E_FAIL, so an exception never reaches
        // the caller as success.
        hr = FAILED(exception.scode) ? exception.scode : E_FAIL;
        // Keep the description for the caller, as the thread's error object.
        CComPtr<ICreateErrorInfo> create;
        if (exception.bstrDescription != nullptr && SUCCEEDED(CreateErrorInfo(&create))) {
            create->SetDescription(exception.bstrDescription);
            if (exception.bstrSource != nullptr) {
                create->SetSource(exception.bstrSource);
            }
            CComPtr<IErrorInfo> error;
            if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&error)))) {
                SetErrorInfo(0, error);
            }
        }
        // The strings of a raised exception belong to the caller of Invoke. They are freed only
        // now because the error object copies its text from them; null strings are allowed.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    }
    return hr;
}

HRESULT CComDispatchDriver::GetIDOfName(LPCOLESTR name, DISPID* dispid) const
{
    if (p == nullptr) {
        return E_POINTER;
    }
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return p->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, dispid);
}

HRESULT CComDispatchDriver::GetProperty(DISPID dispid, VARIANT* value) const
{
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return Call(p, dispid, DISPATCH_PROPERTYGET, &none, value);
}

HRESULT CComDispatchDriver::PutProperty(DISPID dispid, const VARIANT* value) const
{
    // A put marks its value as a named argument with this DISPID, hence one argument and one name.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{const_cast<VARIANT*>(value), &named, 1, 1};
    return Call(p, dispid, DISPATCH_PROPERTYPUT, &params, nullptr);
}

HRESULT CComDispatchDriver::PutPropertyRef(DISPID dispid, const VARIANT* value) const
{
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{const_cast<VARIANT*>(value), &named, 1, 1};
    return Call(p, dispid, DISPATCH_PROPERTYPUTREF, &params, nullptr);
}

HRESULT CComDispatchDriver::GetPropertyByName(LPCOLESTR name, VARIANT* value) const
{
    DISPID dispid = DISPID_UNKNOWN;
    const HRESULT hr = GetIDOfName(name, &dispid);
    return FAILED(hr) ? hr : GetProperty(dispid, value);
}

HRESULT CComDispatchDriver::PutPropertyByName(LPCOLESTR name, const VARIANT* value) const
{
    DISPID dispid = DISPID_UNKNOWN;
    const HRESULT hr = GetIDOfName(name, &dispid);
    return FAILED(hr) ? hr : PutProperty(dispid, value);
}

HRESULT CComDispatchDriver::InvokeN(DISPID dispid, std::initializer_list<const VARIANT*> args, VARIANT* result) const
{
    // The block holds the arguments last to first; the callee neither frees nor keeps them.
    std::vector<VARIANT> reversed;
    reversed.reserve(args.size());
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) {
        if (*it == nullptr) {
            return E_POINTER;
        }
        // A shallow copy: strings and interface pointers still belong to the caller, so nothing
        // here is cleared afterwards. For the arguments {a, b} the block becomes [b, a].
        reversed.push_back(**it);
    }
    DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    return Call(p, dispid, DISPATCH_METHOD, &params, result);
}

HRESULT CComDispatchDriver::InvokeN(LPCOLESTR name, std::initializer_list<const VARIANT*> args, VARIANT* result) const
{
    DISPID dispid = DISPID_UNKNOWN;
    const HRESULT hr = GetIDOfName(name, &dispid);
    return FAILED(hr) ? hr : InvokeN(dispid, args, result);
}
