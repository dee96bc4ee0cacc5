#pragma once
// IPropertyBag and IErrorLog: named values that an object saves and loads.

#include "platform/automation/Dispatch.h"

DECLARE_IID(IErrorLog, "3127CA40-446E-11CE-8135-00AA004BB851");
DECLARE_IID(IPropertyBag, "55272A00-42CB-11CE-8135-00AA004BB851");

struct IErrorLog : IUnknown {
    // Records a failure for the named property; the log copies what it keeps.
    STDMETHOD(AddError)(LPCOLESTR pszPropName, EXCEPINFO* pExcepInfo) PURE;

protected:
    ~IErrorLog() = default;
};

struct IPropertyBag : IUnknown {
    // pVar is in/out: a type other than VT_EMPTY on entry asks for the value in that type.
    // A property the bag does not hold is E_INVALIDARG.
    STDMETHOD(Read)(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) PURE;
    STDMETHOD(Write)(LPCOLESTR pszPropName, VARIANT* pVar) PURE;

protected:
    ~IPropertyBag() = default;
};
