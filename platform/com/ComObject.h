#pragma once
// The object base of our COM classes: a counted object with an interface map.
//
//   class Foo : public CComObjectRootEx<CComSingleThreadModel>, public IFoo, public IBar {
//   public:
//       BEGIN_COM_MAP(Foo)
//           COM_INTERFACE_ENTRY(IFoo)
//           COM_INTERFACE_ENTRY(IBar)
//       END_COM_MAP()
//   };
//   CComPtr<IFoo> foo = MakeComObject<Foo>();
//
// Foo stays abstract; CComObject<Foo> supplies IUnknown and destroys itself on the last Release.

#include "platform/com/ComPtr.h"

#include <atomic>
#include <new>
#include <utility>

struct ComMapEntry {
    const IID* iid;
    void* (*cast)(void* self);  // self is the map's class
};

class CComSingleThreadModel {};
class CComMultiThreadModel {};
using CComObjectThreadModel = CComSingleThreadModel;

class CComObjectRootBase {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

    static HRESULT InternalQueryInterface(void* self, const ComMapEntry* entries, REFIID iid, void** ppv)
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        *ppv = nullptr;
        if (entries == nullptr || entries[0].iid == nullptr) {
            return E_NOINTERFACE;
        }
        if (iid == IID_IUnknown) {
            *ppv = entries[0].cast(self);
        } else {
            for (const ComMapEntry* e = entries; e->iid != nullptr; ++e) {
                if (*e->iid == iid) {
                    *ppv = e->cast(self);
                    break;
                }
            }
        }
        if (*ppv == nullptr) {
            return E_NOINTERFACE;
        }
        static_cast<IUnknown*>(*ppv)->AddRef();
        return S_OK;
    }

    ULONG InternalAddRef() { return ++m_dwRef; }
    ULONG InternalRelease() { return --m_dwRef; }

protected:
    CComObjectRootBase() = default;
    ~CComObjectRootBase() = default;
    std::atomic<ULONG> m_dwRef{0};
};

template <class ThreadModel>
class CComObjectRootEx : public CComObjectRootBase {};

#define BEGIN_COM_MAP(Class)                \
public:                                     \
    using _ComMapClass = Class;             \
    static const ComMapEntry* _GetEntries() \
    {                                       \
        static const ComMapEntry _entries[] = {
#define COM_INTERFACE_ENTRY(I) \
    {&__uuidof(I), [](void* self) -> void* { return static_cast<I*>(static_cast<_ComMapClass*>(self)); }},
// An interface reached through one of several bases that all derive from it.
#define COM_INTERFACE_ENTRY2(I, Via) \
    {&__uuidof(I),                   \
     [](void* self) -> void* { return static_cast<I*>(static_cast<Via*>(static_cast<_ComMapClass*>(self))); }},
#define COM_INTERFACE_ENTRY_IID(iid, I) \
    {&(iid), [](void* self) -> void* { return static_cast<I*>(static_cast<_ComMapClass*>(self)); }},
#define END_COM_MAP()                                                                      \
    {                                                                                      \
        nullptr, nullptr                                                                   \
    }                                                                                      \
    }                                                                                      \
    ;                                                                                      \
    return _entries;                                                                       \
    }                                                                                      \
    IUnknown* GetUnknown() { return static_cast<IUnknown*>(_GetEntries()[0].cast(this)); } \
    HRESULT _InternalQueryInterface(REFIID iid, void** ppv)                                \
    {                                                                                      \
        return InternalQueryInterface(this, _GetEntries(), iid, ppv);                      \
    }

// The concrete, counted form of a COM class.
template <class Base>
class CComObject final : public Base {
public:
    template <class... Args>
    explicit CComObject(Args&&... args) : Base(std::forward<Args>(args)...)
    {}
    ~CComObject() { this->FinalRelease(); }

    STDMETHOD_(ULONG, AddRef)() override { return this->InternalAddRef(); }
    STDMETHOD_(ULONG, Release)() override
    {
        const ULONG refs = this->InternalRelease();
        if (refs == 0) {
            delete this;
        }
        return refs;
    }
    STDMETHOD(QueryInterface)(REFIID iid, void** ppv) override { return this->_InternalQueryInterface(iid, ppv); }

    // Creates an object with no reference yet held (as ATL does); FinalConstruct has run.
    template <class... Args>
    static HRESULT CreateInstance(CComObject** pp, Args&&... args)
    {
        if (pp == nullptr) {
            return E_POINTER;
        }
        *pp = nullptr;
        auto* obj = new (std::nothrow) CComObject(std::forward<Args>(args)...);
        if (obj == nullptr) {
            return E_OUTOFMEMORY;
        }
        obj->InternalAddRef();
        const HRESULT hr = obj->FinalConstruct();
        obj->InternalRelease();
        if (FAILED(hr)) {
            delete obj;
            return hr;
        }
        *pp = obj;
        return S_OK;
    }
};

// Creates a COM object and hands back an owning pointer; null if construction failed.
template <class Base, class... Args>
CComPtr<CComObject<Base>> MakeComObject(Args&&... args)
{
    CComObject<Base>* raw = nullptr;
    if (FAILED(CComObject<Base>::CreateInstance(&raw, std::forward<Args>(args)...))) {
        return nullptr;
    }
    return CComPtr<CComObject<Base>>(raw);
}

// Creates a COM object and queries it for riid.
template <class Base>
HRESULT CreateComInstance(REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    CComObject<Base>* raw = nullptr;
    HRESULT hr = CComObject<Base>::CreateInstance(&raw);
    if (FAILED(hr)) {
        return hr;
    }
    raw->AddRef();
    hr = raw->QueryInterface(riid, ppv);
    raw->Release();
    return hr;
}

// Gives a class its class identifier and a creator for the module's class table.
template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    static const CLSID& GetObjectCLSID() { return *pclsid; }
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
    {
        if (outer != nullptr) {
            if (ppv) *ppv = nullptr;
            return CLASS_E_NOAGGREGATION;
        }
        return CreateComInstance<T>(riid, ppv);
    }
};
