/*
 * Keeps named VARIANT values in a map guarded by one mutex. Write stores an independent copy, and
 * Read hands out another copy, converted if the caller asks for a type, so callers never share
 * storage with the bag. The lock covers only access to the map; conversion and error reporting run
 * after it is released.
 */
#include "platform/persist/MemoryPropertyBag.h"

#include <new>

namespace {

void ReportMissing(IErrorLog* errorLog, LPCOLESTR name)
{
    if (errorLog == nullptr) return;
    // AddError gets the strings on loan: both are freed here once it returns.
    EXCEPINFO info{};
    info.scode = E_INVALIDARG;
    info.bstrSource = SysAllocString(name);
    info.bstrDescription = SysAllocString(L"The property bag holds no value of this name.");
    errorLog->AddError(name, &info);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
}

}  // namespace

CComPtr<CComObject<MemoryPropertyBag>> MemoryPropertyBag::Create() { return MakeComObject<MemoryPropertyBag>(); }

std::vector<std::wstring> MemoryPropertyBag::Names() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<std::wstring> names;
    names.reserve(m_values.size());
    for (const auto& entry : m_values) names.push_back(entry.first);
    return names;
}

bool MemoryPropertyBag::Contains(const std::wstring& name) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_values.count(name) != 0;
}

// pVar is input as well as output: its vt names the wanted type, so the caller must initialise it
// before the call.
STDMETHODIMP MemoryPropertyBag::Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog)
{
    if (pszPropName == nullptr || pVar == nullptr) return E_POINTER;
    try {
        CComVariant value;
        bool found = false;
        {
            // The lock ends with this block, before the error log is called. The mutex is not
            // recursive, so a log that called back into the bag would otherwise deadlock.
            std::lock_guard<std::mutex> guard(m_lock);
            const auto entry = m_values.find(pszPropName);
            if (entry != m_values.end()) {
                found = true;
                const HRESULT hr = value.Copy(&entry->second);
                if (FAILED(hr)) return hr;
            }
        }
        if (!found) {
            ReportMissing(pErrorLog, pszPropName);
            return E_INVALIDARG;
        }
        const VARTYPE wanted = pVar->vt;
        // A stored VT_I4 of 5 read with vt VT_BSTR comes back as the string "5"; with VT_EMPTY it
        // stays VT_I4.
        if (wanted != VT_EMPTY && wanted != value.vt) {
            // Converting into a separate variant keeps pVar untouched when the conversion fails.
            CComVariant converted;
            const HRESULT hr = VariantChangeType(&converted, &value, 0, wanted);
            if (FAILED(hr)) return hr;
            value = std::move(converted);
        }
        return value.Detach(pVar);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

STDMETHODIMP MemoryPropertyBag::Write(LPCOLESTR pszPropName, VARIANT* pVar)
{
    if (pszPropName == nullptr || pVar == nullptr) return E_POINTER;
    try {
        // By-reference values are stored as the values they point to: the caller's storage
        // may be gone by the time the value is read.
        CComVariant copy;
        const HRESULT hr = VariantCopyInd(&copy, pVar);
        if (FAILED(hr)) return hr;
        // Taken after the copy is made, so a failed copy leaves the old value in place.
        std::lock_guard<std::mutex> guard(m_lock);
        m_values[pszPropName] = std::move(copy);
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CreateMemoryPropertyBag(IPropertyBag** bag)
{
    if (bag == nullptr) return E_POINTER;
    *bag = nullptr;
    CComPtr<CComObject<MemoryPropertyBag>> created = MemoryPropertyBag::Create();
    if (!created) return E_OUTOFMEMORY;
    *bag = created.Detach();
    return S_OK;
}
