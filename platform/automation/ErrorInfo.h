#pragma once
// The thread's error object: the source and description of the last automation failure, as
// IErrorInfo, SetErrorInfo and GetErrorInfo keep it on Windows. A failing automation method sets it
// just before it returns its HRESULT; the caller takes it (GetErrorInfo clears it) to fill an
// EXCEPINFO or to report the error. Any thread; every thread has its own record.

#include "platform/automation/Bstr.h"
#include "platform/com/Unknown.h"

DECLARE_IID(IErrorInfo, "1CF2B120-547D-101B-8E65-08002B2BD119");
DECLARE_IID(ICreateErrorInfo, "22F03340-547D-101B-8E65-08002B2BD119");

struct IErrorInfo : IUnknown {
    // The interface that defined the error; GUID_NULL when none was set.
    STDMETHOD(GetGUID)(GUID* pGUID) PURE;
    // Each string getter hands out a new copy (null when the field was never set).
    STDMETHOD(GetSource)(BSTR* pBstrSource) PURE;
    STDMETHOD(GetDescription)(BSTR* pBstrDescription) PURE;
    STDMETHOD(GetHelpFile)(BSTR* pBstrHelpFile) PURE;
    STDMETHOD(GetHelpContext)(DWORD* pdwHelpContext) PURE;

protected:
    ~IErrorInfo() = default;
};

struct ICreateErrorInfo : IUnknown {
    STDMETHOD(SetGUID)(REFGUID rguid) PURE;
    // The setters copy the text.
    STDMETHOD(SetSource)(LPOLESTR szSource) PURE;
    STDMETHOD(SetDescription)(LPOLESTR szDescription) PURE;
    STDMETHOD(SetHelpFile)(LPOLESTR szHelpFile) PURE;
    STDMETHOD(SetHelpContext)(DWORD dwHelpContext) PURE;

protected:
    ~ICreateErrorInfo() = default;
};

// A new, empty error object; it answers IErrorInfo as well.
HRESULT CreateErrorInfo(ICreateErrorInfo** pperrinfo);

// Replaces the calling thread's error object (null clears it). dwReserved must be 0.
HRESULT SetErrorInfo(ULONG dwReserved, IErrorInfo* perrinfo);

// Takes the calling thread's error object out, leaving none: S_OK with the object, or S_FALSE
// and null when there is none. dwReserved must be 0.
HRESULT GetErrorInfo(ULONG dwReserved, IErrorInfo** pperrinfo);
