/*
 * Keeps a map from cookies to shared object holders, through which interface pointers pass between
 * apartments. Registering wraps the pointer in a holder bound to the current apartment, or gets a
 * holder of the object behind a proxy. Getting copies the holder out and unmarshals it for the
 * calling thread, and revoking drops the map's share. Each of these three refuses a thread without
 * an apartment, then calls its Impl method and turns exceptions into E_OUTOFMEMORY, so that none
 * crosses the COM boundary.
 */
#include "platform/apartment/GlobalInterfaceTable.h"

#include "platform/apartment/Apartment.h"
#include "platform/apartment/ApartmentInternal.h"

#include <map>
#include <mutex>

namespace wren::rt {
namespace {

class GlobalInterfaceTable final : public IGlobalInterfaceTable {
public:
    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == IID_IGlobalInterfaceTable) {
            *ppv = static_cast<IGlobalInterfaceTable*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The table lives as long as the process.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }

    STDMETHOD(RegisterInterfaceInGlobal)(IUnknown* pUnk, REFIID riid, DWORD* pdwCookie) override
    {
        if (GetCurrentApartmentKind() == ApartmentKind::None) {
            return CO_E_NOTINITIALIZED;
        }
        try {
            return RegisterInterfaceInGlobalImpl(pUnk, riid, pdwCookie);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT RegisterInterfaceInGlobalImpl(IUnknown* pUnk, REFIID riid, DWORD* pdwCookie)
    {
        if (pdwCookie == nullptr || pUnk == nullptr) {
            return E_INVALIDARG;
        }
        *pdwCookie = 0;
        std::shared_ptr<ObjectHolder> holder;
        // A proxy is registered as the object behind it, so later calls go straight to that
        // object's apartment and not through this thread. S_FALSE means pUnk is no proxy and is
        // queried here.
        HRESULT hr = HolderOfProxy(pUnk, riid, &holder);
        if (FAILED(hr)) {
            return hr;
        }
        if (hr == S_FALSE) {
            void* raw = nullptr;
            hr = pUnk->QueryInterface(riid, &raw);
            if (FAILED(hr)) {
                return hr;
            }
            if (raw == nullptr) {
                return E_NOINTERFACE;
            }
            // Create takes over the reference QueryInterface gave, so raw is not released here.
            // Current() is null in the MTA, which marks the object as callable from any thread.
            holder = ObjectHolder::Create(static_cast<IUnknown*>(raw), Apartment::Current());
            if (!holder) {
                return CO_E_NOTINITIALIZED;
            }
        }
        // Locked only now: the calls above may run object code or wait for another thread, which
        // may itself need this table.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Zero is skipped when the counter wraps: after 0xFFFFFFFF comes 1.
        if (++m_lastCookie == 0) {
            ++m_lastCookie;
        }
        m_entries.emplace(m_lastCookie, std::move(holder));
        *pdwCookie = m_lastCookie;
        return S_OK;
    }

    STDMETHOD(RevokeInterfaceFromGlobal)(DWORD dwCookie) override
    {
        if (GetCurrentApartmentKind() == ApartmentKind::None) {
            return CO_E_NOTINITIALIZED;
        }
        try {
            return RevokeInterfaceFromGlobalImpl(dwCookie);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT RevokeInterfaceFromGlobalImpl(DWORD dwCookie)
    {
        std::shared_ptr<ObjectHolder> dropped;  // released after the lock
        // Declared after dropped and so destroyed before it: the mutex is free by the time the
        // holder's last share can go and release the object on its thread.
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_entries.find(dwCookie);
        if (found == m_entries.end()) {
            return E_INVALIDARG;
        }
        dropped = std::move(found->second);
        m_entries.erase(found);
        return S_OK;
    }

    STDMETHOD(GetInterfaceFromGlobal)(DWORD dwCookie, REFIID riid, void** ppv) override
    {
        if (GetCurrentApartmentKind() == ApartmentKind::None) {
            return CO_E_NOTINITIALIZED;
        }
        try {
            return GetInterfaceFromGlobalImpl(dwCookie, riid, ppv);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT GetInterfaceFromGlobalImpl(DWORD dwCookie, REFIID riid, void** ppv)
    {
        if (ppv == nullptr) {
            return E_INVALIDARG;
        }
        *ppv = nullptr;
        std::shared_ptr<ObjectHolder> holder;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto found = m_entries.find(dwCookie);
            if (found == m_entries.end()) {
                return E_INVALIDARG;
            }
            // The copied share keeps the holder alive through the unmarshalling below, even if
            // another thread revokes the cookie meanwhile.
            holder = found->second;
        }
        return UnmarshalHeldObject(holder, riid, ppv);
    }

private:
    std::mutex m_mutex;
    // Guarded by m_mutex, as is m_entries.
    DWORD m_lastCookie = 0;
    std::map<DWORD, std::shared_ptr<ObjectHolder>> m_entries;
};

GlobalInterfaceTable& TheTable()
{
    static auto* table = new GlobalInterfaceTable;
    return *table;
}

}  // namespace
}  // namespace wren::rt

HRESULT GetGlobalInterfaceTable(IGlobalInterfaceTable** table)
{
    if (table == nullptr) {
        return E_POINTER;
    }
    *table = &wren::rt::TheTable();
    (*table)->AddRef();
    return S_OK;
}
