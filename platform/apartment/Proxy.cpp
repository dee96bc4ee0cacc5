#include "platform/apartment/Proxy.h"

#include "platform/apartment/ApartmentInternal.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

// Answered only by proxy managers: lets the platform recognise its own proxies.
DECLARE_IID(IWrenProxyManager, "5E0C6F4A-8B51-4C57-9E0B-6D2A4F1C3B71");
struct IWrenProxyManager : IUnknown {
protected:
    ~IWrenProxyManager() = default;
};

namespace wren {

namespace {

// The proxy managers that exist, by the apartment they were given to and the object's identity:
// one apartment sees one identity of an object.
struct ManagerKey {
    std::uint64_t apartment;
    const void* identity;
    auto operator<=>(const ManagerKey&) const = default;
};

struct ManagerTable {
    std::mutex mutex;
    std::map<ManagerKey, ProxyManager*> managers;
};

ManagerTable& Managers()
{
    static auto* table = new ManagerTable;
    return *table;
}

}  // namespace

// The identity of one object in one apartment: it owns the interface proxies made for it and
// answers IUnknown. Any thread.
class ProxyManager final : public IWrenProxyManager {
public:
    // The manager of the holder's object for the calling thread's apartment, with a reference for
    // the caller; null when out of memory.
    static ProxyManager* Acquire(const std::shared_ptr<rt::ObjectHolder>& holder)
    {
        const ManagerKey key{rt::Apartment::CurrentId(), holder->Identity()};
        ManagerTable& table = Managers();
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto found = table.managers.find(key);
        if (found != table.managers.end() && found->second->TryAddRef()) {
            return found->second;
        }
        // None yet, or the one there is on its way out (it leaves the table only if still its entry).
        auto* manager = new (std::nothrow) ProxyManager(holder, key);
        if (manager == nullptr) {
            return nullptr;
        }
        try {
            table.managers[key] = manager;
        } catch (...) {
            manager->m_registered = false;
        }
        return manager;
    }

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        *ppv = nullptr;
        try {
            return QueryInterfaceOrThrow(riid, ppv);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    STDMETHOD_(ULONG, AddRef)() override { return ++m_refs; }
    STDMETHOD_(ULONG, Release)() override
    {
        const ULONG refs = --m_refs;
        if (refs == 0) {
            delete this;
        }
        return refs;
    }

    // A holder of the object's interface riid, from the object's QueryInterface on its thread.
    [[nodiscard]] HRESULT HolderFor(REFIID riid, std::shared_ptr<rt::ObjectHolder>* holder)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& [iid, proxy] : m_proxies) {
                if (iid == riid) {
                    *holder = proxy->Holder();
                    return S_OK;
                }
            }
        }
        const rt::ObjectHolder& identity = *m_identity;
        return identity.Invoke(
            [&]() -> HRESULT {
                void* raw = nullptr;
                const HRESULT hr = identity.Object()->QueryInterface(riid, &raw);
                if (FAILED(hr)) {
                    return hr;
                }
                if (raw == nullptr) {
                    return E_NOINTERFACE;
                }
                *holder = rt::ObjectHolder::Create(static_cast<IUnknown*>(raw), identity.Home());
                return *holder ? S_OK : RPC_E_DISCONNECTED;
            },
            "QueryInterface");
    }

private:
    ProxyManager(std::shared_ptr<rt::ObjectHolder> identity, ManagerKey key)
        : m_identity(std::move(identity)), m_key(key)
    {}
    ~ProxyManager()
    {
        if (!m_registered) {
            return;
        }
        ManagerTable& table = Managers();
        std::lock_guard<std::mutex> lock(table.mutex);
        const auto found = table.managers.find(m_key);
        if (found != table.managers.end() && found->second == this) {
            table.managers.erase(found);
        }
    }

    // Under the table's lock: a reference unless the last one has gone already.
    bool TryAddRef()
    {
        ULONG refs = m_refs.load();
        while (refs != 0) {
            if (m_refs.compare_exchange_weak(refs, refs + 1)) {
                return true;
            }
        }
        return false;
    }

    HRESULT QueryInterfaceOrThrow(REFIID riid, void** ppv)
    {
        if (riid == IID_IUnknown || riid == IID_IWrenProxyManager) {
            *ppv = static_cast<IWrenProxyManager*>(this);
            AddRef();
            return S_OK;
        }
        InterfaceProxyBase* proxy = nullptr;
        const HRESULT hr = ProxyFor(riid, &proxy);
        if (FAILED(hr)) {
            return hr;
        }
        *ppv = proxy->InterfacePointer();
        AddRef();
        return S_OK;
    }

    HRESULT ProxyFor(REFIID riid, InterfaceProxyBase** result)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& [iid, proxy] : m_proxies) {
                if (iid == riid) {
                    *result = proxy.get();
                    return S_OK;
                }
            }
        }
        const ProxyFactory factory = FindProxyFactory(riid);
        if (factory == nullptr) {
            return E_NOINTERFACE;
        }
        // Not under the lock: the call waits for the object's thread, and this thread may serve
        // calls meanwhile that use this very proxy.
        std::shared_ptr<rt::ObjectHolder> holder;
        const HRESULT hr = HolderFor(riid, &holder);
        if (FAILED(hr)) {
            return hr;
        }
        std::unique_ptr<InterfaceProxyBase> made = factory(*this, std::move(holder));
        if (!made) {
            return E_OUTOFMEMORY;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& [iid, proxy] : m_proxies) {
            if (iid == riid) {
                *result = proxy.get();  // another thread was faster; `made` goes
                return S_OK;
            }
        }
        *result = made.get();
        m_proxies.emplace_back(riid, std::move(made));
        return S_OK;
    }

    std::atomic<ULONG> m_refs{1};
    const std::shared_ptr<rt::ObjectHolder> m_identity;
    const ManagerKey m_key;
    bool m_registered = true;  // in the table (until destroyed)
    std::mutex m_mutex;
    std::vector<std::pair<IID, std::unique_ptr<InterfaceProxyBase>>> m_proxies;
};

namespace {

struct FactoryTable {
    std::mutex mutex;
    std::map<IID, ProxyFactory> factories;
};

FactoryTable& Factories()
{
    static auto* table = new FactoryTable;
    return *table;
}

}  // namespace

InterfaceProxyBase::InterfaceProxyBase(ProxyManager& manager, std::shared_ptr<rt::ObjectHolder> target)
    : m_manager(manager), m_target(std::move(target))
{}

InterfaceProxyBase::~InterfaceProxyBase() = default;

HRESULT InterfaceProxyBase::MarshalFunction(const std::function<HRESULT()>& call, const char* name,
                                            std::source_location where) const
{
    return m_target->Invoke(call, name, where);
}

void* InterfaceProxyBase::TargetPointer() const { return m_target->Object(); }

HRESULT InterfaceProxyBase::HoldHandedOut(IUnknown* object, REFIID riid, std::shared_ptr<rt::ObjectHolder>* held) const
{
    // One of our proxies (an object of a third apartment): hold that object itself.
    HRESULT hr = rt::HolderOfProxy(object, riid, held);
    if (hr != S_FALSE) {
        object->Release();
        return FAILED(hr) ? hr : S_OK;
    }
    try {
        *held = rt::ObjectHolder::Create(object, m_target->Home());
    } catch (...) {
        object->Release();
        return E_OUTOFMEMORY;
    }
    return *held ? S_OK : RPC_E_DISCONNECTED;
}

HRESULT InterfaceProxyBase::UnmarshalHandedOut(const std::shared_ptr<rt::ObjectHolder>& held, REFIID riid, void** ppv)
{
    return rt::UnmarshalHeldObject(held, riid, ppv);
}

ULONG InterfaceProxyBase::ManagerAddRef() { return m_manager.AddRef(); }

ULONG InterfaceProxyBase::ManagerRelease() { return m_manager.Release(); }

HRESULT InterfaceProxyBase::ManagerQueryInterface(REFIID riid, void** ppv)
{
    return m_manager.QueryInterface(riid, ppv);
}

HRESULT RegisterProxyFactory(REFIID riid, ProxyFactory factory)
{
    if (factory == nullptr) {
        return E_INVALIDARG;
    }
    FactoryTable& t = Factories();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.factories.emplace(riid, factory).second ? S_OK : S_FALSE;
}

ProxyFactory FindProxyFactory(REFIID riid)
{
    FactoryTable& t = Factories();
    std::lock_guard<std::mutex> lock(t.mutex);
    const auto found = t.factories.find(riid);
    return found == t.factories.end() ? nullptr : found->second;
}

namespace rt {

HRESULT UnmarshalHeldObject(const std::shared_ptr<ObjectHolder>& holder, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    const std::shared_ptr<Apartment>& home = holder->Home();
    if (home && !home->Alive()) {
        return CO_E_OBJNOTCONNECTED;
    }
    if (holder->IsDirect()) {
        return holder->Object()->QueryInterface(riid, ppv);
    }
    // IUnknown needs no proxy factory: it is the manager, the proxy's identity.
    if (riid != IID_IUnknown && FindProxyFactory(riid) == nullptr) {
        return E_NOINTERFACE;
    }
    ProxyManager* manager = ProxyManager::Acquire(holder);
    if (manager == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = manager->QueryInterface(riid, ppv);
    manager->Release();
    return hr;
}

HRESULT HolderOfProxy(IUnknown* object, REFIID riid, std::shared_ptr<ObjectHolder>* holder)
{
    void* raw = nullptr;
    if (FAILED(object->QueryInterface(IID_IWrenProxyManager, &raw)) || raw == nullptr) {
        return S_FALSE;
    }
    auto* manager = static_cast<ProxyManager*>(static_cast<IWrenProxyManager*>(raw));
    const HRESULT hr = manager->HolderFor(riid, holder);
    manager->Release();
    return FAILED(hr) ? hr : S_OK;
}

}  // namespace rt
}  // namespace wren
