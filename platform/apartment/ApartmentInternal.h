#pragma once
// Internal to the platform: single-threaded apartments and the references held on their objects
// from other threads.

#include "platform/com/Unknown.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <source_location>

namespace wren::rt {

class ObjectHolder;

// A single-threaded apartment: one thread, whose objects are called only on that thread.
// Any thread; TearDown on the owner thread only.
class Apartment {
public:
    explicit Apartment(DWORD ownerThread);
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;

    // The calling thread's single-threaded apartment; null in the MTA or without apartment.
    static std::shared_ptr<Apartment> Current();
    // A number no other apartment of the process has (0 is left for the MTA).
    static std::uint64_t CurrentId();

    std::uint64_t Id() const { return m_id; }
    DWORD OwnerThread() const { return m_owner; }
    bool IsOwnerThread() const;
    bool Alive() const;

    // Runs the call on the owner thread and returns its result, while the calling thread serves
    // calls into its own apartment. RPC_E_DISCONNECTED when the apartment has ended (or ends
    // before running the call); RPC_E_SERVERFAULT when the call throws. The name (null: the
    // calling function's) and the place of the call travel with it, for the reports of calls
    // left over when the apartment ends.
    [[nodiscard]] HRESULT Invoke(const std::function<HRESULT()>& call, const char* name = nullptr,
                                 std::source_location where = std::source_location::current());

    // On the owner thread: ends the apartment (see Apartment.h).
    void TearDown();

private:
    friend class ObjectHolder;
    HRESULT InvokeAcross(const std::function<HRESULT()>& call, const char* name, std::source_location where);
    const DWORD m_owner;
    const std::uint64_t m_id;
    // Guarded by SyncMutex().
    bool m_alive = true;
    std::set<ObjectHolder*> m_holders;
};

// Runs a call, turning exceptions into HRESULTs.
[[nodiscard]] HRESULT CallAndCatch(const std::function<HRESULT()>& call);

// One reference on an object of an apartment (or of the MTA), held from anywhere and released on
// the object's own thread. Any thread.
class ObjectHolder {
public:
    // Takes over one reference of object; on the object's own thread. apartment null: the MTA.
    // Null when the apartment has ended (the reference is then released at once).
    static std::shared_ptr<ObjectHolder> Create(IUnknown* object, std::shared_ptr<Apartment> apartment);
    ~ObjectHolder();
    ObjectHolder(const ObjectHolder&) = delete;
    ObjectHolder& operator=(const ObjectHolder&) = delete;

    // The object; use it on its apartment's thread only (any thread for the MTA).
    IUnknown* Object() const { return m_object; }
    // The object's IUnknown, as a key for its identity only (never called through).
    const void* Identity() const { return m_identity; }
    const std::shared_ptr<Apartment>& Home() const { return m_apartment; }
    // True when calls can reach the object from the calling thread without marshalling.
    bool IsDirect() const { return !m_apartment || m_apartment->IsOwnerThread(); }
    // Runs the call where the object lives (named as Apartment::Invoke).
    [[nodiscard]] HRESULT Invoke(const std::function<HRESULT()>& call, const char* name = nullptr,
                                 std::source_location where = std::source_location::current()) const;

private:
    friend class Apartment;
    ObjectHolder(IUnknown* object, const void* identity, std::shared_ptr<Apartment> apartment)
        : m_object(object), m_identity(identity), m_apartment(std::move(apartment))
    {}
    IUnknown* const m_object;
    const void* const m_identity;
    const std::shared_ptr<Apartment> m_apartment;
    bool m_released = false;  // guarded by SyncMutex()
};

// Gives an interface of a held object to the calling thread: the object itself where it can be
// called directly, else a proxy (E_NOINTERFACE when no proxy factory knows riid, CO_E_OBJNOTCONNECTED
// when the apartment has ended). Proxies of one object given to one apartment share one identity
// (IUnknown, which is what riid IID_IUnknown gives) as long as any of them lives.
[[nodiscard]] HRESULT UnmarshalHeldObject(const std::shared_ptr<ObjectHolder>& holder, REFIID riid, void** ppv);

// The process's host single-threaded apartment, started on first use and kept for the life of the
// process: objects of single-threaded classes created from the multi-threaded apartment live there.
[[nodiscard]] HRESULT GetHostApartment(std::shared_ptr<Apartment>* apartment);

// When `object` is one of our proxies: a holder of its object for riid (marshalled QueryInterface).
// S_FALSE when it is not a proxy.
[[nodiscard]] HRESULT HolderOfProxy(IUnknown* object, REFIID riid, std::shared_ptr<ObjectHolder>* holder);

}  // namespace wren::rt
