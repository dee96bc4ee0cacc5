/*
 * Keeps one provider pointer per thread; a lookup either echoes the key or makes one GetString
 * call through that thread's pointer, so no lock is needed.
 */
#include "controls/ResourceManager.h"

#include "platform/automation/ComBstr.h"
#include "platform/com/ComPtr.h"

namespace {

thread_local CComPtr<IGenericDtm> t_provider;

}  // namespace

void InitResourceManager(IGenericDtm* provider) { t_provider = provider; }

HRESULT GetLocalizedString(const std::wstring& key, std::wstring* text)
{
    if (text == nullptr) return E_POINTER;
    if (key.empty() || !t_provider) {
        *text = key;
        return S_OK;
    }
    // The provider may call back into InitResourceManager: hold it for the call.
    CComPtr<IGenericDtm> provider = t_provider;
    // Owns the returned string, so it is freed on the failure path too.
    CComBSTR translated;
    const HRESULT hr = provider->GetString(CComBSTR(key), &translated);
    if (FAILED(hr)) return hr;
    *text = std::wstring(translated.view());
    return S_OK;
}
