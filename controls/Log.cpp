/*
 * Creates a logger, initialises it and hands it over only when both steps succeed.
 */
#include "controls/Log.h"

HRESULT GetLogger(IGenericDtm* genericDtm, std::wstring_view name, _Logger** logger)
{
    if (logger == nullptr) return E_POINTER;
    *logger = nullptr;
    CComPtr<_Logger> created;
    HRESULT hr = CreateComInstance<Logger>(IID__Logger, reinterpret_cast<void**>(&created));
    if (FAILED(hr)) return hr;
    hr = created->Init(genericDtm, CComBSTR(name));
    // The smart pointer releases the half-made logger here; the caller's pointer stays null.
    if (FAILED(hr)) return hr;
    *logger = created.Detach();
    return S_OK;
}
