/*
 * Owns one reference to a COM object and releases it on destruction. Copying or assigning a raw
 * pointer adds a reference, while moving, Attach and Detach hand over an existing one uncounted.
 * Out-parameter use, queries and activation store a pointer that the callee has already counted.
 * CComQIPtr adds assignment from any IUnknown through QueryInterface.
 */
#pragma once
// CComPtr: a counted interface pointer. CComQIPtr: one that queries on assignment.

#include "platform/com/Unknown.h"

#include <cassert>
#include <memory>
#include <utility>

template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    CComPtr(T* p) noexcept : p(p)
    {
        if (p) p->AddRef();
    }
    CComPtr(const CComPtr& o) noexcept : CComPtr(o.p) {}
    CComPtr(CComPtr&& o) noexcept : p(std::exchange(o.p, nullptr)) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> CComPtr(const CComPtr<U>& o)
    noexcept : CComPtr(static_cast<T*>(o.p)) {}
    ~CComPtr() { Release(); }

    // The new object is counted before the old one is released, because the old object may hold
    // the last other reference to the new one. The member is switched before that release, so code
    // run by a destructor already sees the new value.
    CComPtr& operator=(T* q) noexcept
    {
        if (q != p) {
            if (q) q->AddRef();
            T* old = std::exchange(p, q);
            if (old) old->Release();
        }
        return *this;
    }
    CComPtr& operator=(const CComPtr& o) noexcept { return *this = o.p; }
    CComPtr& operator=(CComPtr&& o) noexcept
    {
        // std::addressof is needed because the class overloads the address operator, which returns
        // the inner pointer's address and asserts that it is empty.
        if (this != std::addressof(o)) {
            T* old = std::exchange(p, std::exchange(o.p, nullptr));
            if (old) old->Release();
        }
        return *this;
    }
    CComPtr& operator=(std::nullptr_t) noexcept
    {
        Release();
        return *this;
    }

    operator T*() const noexcept { return p; }
    T* operator->() const noexcept
    {
        assert(p != nullptr);
        return p;
    }
    T& operator*() const noexcept { return *p; }
    // Address for an out-parameter: the pointer must be empty.
    T** operator&() noexcept
    {
        // The callee overwrites the pointer without releasing it, so a reference still held here
        // would leak.
        assert(p == nullptr);
        return &p;
    }
    bool operator!() const noexcept { return p == nullptr; }
    explicit operator bool() const noexcept { return p != nullptr; }
    bool operator==(const CComPtr& other) const noexcept { return p == other.p; }
    bool operator==(T* q) const noexcept { return p == q; }
    bool operator==(std::nullptr_t) const noexcept { return p == nullptr; }

    void Release() noexcept
    {
        // The member is cleared first, so a nested or repeated call finds null and cannot release
        // twice.
        if (T* old = std::exchange(p, nullptr)) old->Release();
    }
    // Takes over the caller's reference without AddRef. Attaching the pointer already held drops
    // one count: with one reference here and one from the caller, two become one.
    void Attach(T* q) noexcept
    {
        if (T* old = std::exchange(p, q)) old->Release();
    }
    [[nodiscard]] T* Detach() noexcept { return std::exchange(p, nullptr); }
    // The caller receives a reference of its own to release. An empty pointer stores null and
    // still returns S_OK.
    HRESULT CopyTo(T** pp) const noexcept
    {
        if (pp == nullptr) return E_POINTER;
        *pp = p;
        if (p) p->AddRef();
        return S_OK;
    }
    template <class Q>
    HRESULT QueryInterface(Q** pp) const noexcept
    {
        assert(pp != nullptr && *pp == nullptr);
        return p ? p->QueryInterface(__uuidof(Q), reinterpret_cast<void**>(pp)) : E_POINTER;
    }
    bool IsEqualObject(IUnknown* other) const noexcept
    {
        if (p == nullptr && other == nullptr) return true;
        if (p == nullptr || other == nullptr) return false;
        // One object can have different addresses for different interfaces; COM guarantees a
        // single pointer only for IUnknown, so those are compared. The temporaries release the
        // queried references on return.
        CComPtr<IUnknown> a, b;
        p->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&a));
        other->QueryInterface(__uuidof(IUnknown), reinterpret_cast<void**>(&b));
        return a.p == b.p;
    }
    HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer = nullptr, DWORD context = 0x17);
    HRESULT CoCreateInstance(LPCOLESTR progId, IUnknown* outer = nullptr, DWORD context = 0x17);

    T* p = nullptr;
};

template <class T, const IID* piid = nullptr>
class CComQIPtr : public CComPtr<T> {
public:
    CComQIPtr() noexcept = default;
    CComQIPtr(T* p) noexcept : CComPtr<T>(p) {}
    // The query's result code is dropped, so callers test the pointer to learn whether the
    // interface was there. The constraint avoids a second constructor with the same signature when
    // T is IUnknown.
    CComQIPtr(IUnknown* u) noexcept requires(!std::is_same_v<T, IUnknown>)
    {
        if (u) u->QueryInterface(Iid(), reinterpret_cast<void**>(&this->p));
    }
    CComQIPtr& operator=(IUnknown* u) noexcept requires(!std::is_same_v<T, IUnknown>)
    {
        // The temporary leaves with the old pointer after the swap and releases it, once the new
        // interface is already held.
        CComQIPtr tmp(u);
        std::swap(this->p, tmp.p);
        return *this;
    }
    CComQIPtr& operator=(T* q) noexcept
    {
        CComPtr<T>::operator=(q);
        return *this;
    }

private:
    static const IID& Iid()
    {
        if constexpr (piid != nullptr)
            return *piid;
        else
            return __uuidof(T);
    }
};

// Activation helpers; defined with CoCreateInstance in the activation module.
HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv);
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);

template <class T>
HRESULT CComPtr<T>::CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context)
{
    assert(p == nullptr);
    return ::CoCreateInstance(clsid, outer, context, __uuidof(T), reinterpret_cast<void**>(&p));
}

template <class T>
HRESULT CComPtr<T>::CoCreateInstance(LPCOLESTR progId, IUnknown* outer, DWORD context)
{
    CLSID clsid;
    const HRESULT hr = CLSIDFromProgID(progId, &clsid);
    // A failed ProgID lookup returns before the uninitialised clsid is read.
    return FAILED(hr) ? hr : CoCreateInstance(clsid, outer, context);
}
