#pragma once
// Proxies: how an interface of an object that lives in a single-threaded apartment is called
// from another thread. Each method of a proxy packages its call as a closure that runs on the
// object's thread (carried there through its message queue) while the caller waits; a caller that
// is itself an apartment thread serves calls into its own apartment meanwhile, so a call back
// does not deadlock. The closure's HRESULT is the method's result; RPC_E_DISCONNECTED when the
// object's apartment has ended, RPC_E_SERVERFAULT when the call threw.
//
// Writing the proxy of an interface (registered once per process, before it is needed):
//
//   class FooProxy : public wren::InterfaceProxy<IFoo> {
//   public:
//       using InterfaceProxy::InterfaceProxy;
//       WREN_PROXY_METHOD(Add, (LONG a, LONG b, LONG* sum), (a, b, sum))
//       STDMETHOD(Name)(BSTR* name) override { return Marshal([&] { return Target()->Name(name); }); }
//   };
//   WREN_REGISTER_PROXY(IFoo, FooProxy);
//
// Arguments travel as they are (the caller waits, so pointers stay valid). Interface pointers
// handed out by a proxied call (out-parameters) are NOT marshalled by Marshal: they are the
// object's own pointers, to be used on its thread. A method whose interface out-parameter
// reaches objects bound to their thread uses MarshalOut instead, which hands the caller the
// pointer as the Global Interface Table would. Interface in-parameters always travel as they
// are; pass interfaces between threads through the Global Interface Table. A proxy's
// QueryInterface asks the object (on its thread) and answers with a proxy for the other interface
// when a factory is registered for it, else E_NOINTERFACE. The proxy's last Release releases the
// object on its own thread. Proxies may be used from any thread.
//
// Any thread. Registration in a static library needs the object file to be linked in: keep
// WREN_REGISTER_PROXY beside code that is referenced, or call wren::RegisterProxy<IFoo, FooProxy>().

#include "platform/com/Unknown.h"

#include <functional>
#include <memory>
#include <source_location>
#include <utility>

namespace wren {

namespace rt {
class ObjectHolder;
}

class ProxyManager;

// The part of a proxy that does not depend on its interface.
class InterfaceProxyBase {
public:
    virtual ~InterfaceProxyBase();
    InterfaceProxyBase(const InterfaceProxyBase&) = delete;
    InterfaceProxyBase& operator=(const InterfaceProxyBase&) = delete;

    // The interface pointer (an I*) the proxy gives out.
    virtual void* InterfacePointer() = 0;
    const std::shared_ptr<rt::ObjectHolder>& Holder() const { return m_target; }

protected:
    InterfaceProxyBase(ProxyManager& manager, std::shared_ptr<rt::ObjectHolder> target);

    // Runs the call (any callable returning HRESULT) on the object's thread; see above for the
    // results. E_OUTOFMEMORY when the call cannot even be queued. The call carries its name (null:
    // the proxy method's) and place, which the reports of a call left over name.
    template <class F>
    [[nodiscard]] HRESULT Marshal(F&& call, const char* name = nullptr,
                                  std::source_location where = std::source_location::current()) const noexcept
    {
        try {
            return MarshalFunction(std::function<HRESULT()>(std::ref(call)), name, where);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    // Like Marshal, for a call that hands out an interface pointer through *ppv: the caller gets
    // it as the Global Interface Table would give it to the calling thread (the object itself
    // where the caller may call it directly, else a proxy; for IUnknown a proxy's identity,
    // which answers QueryInterface with the proxies registered). A *ppv the call leaves as it
    // was counts as not handed out and stays. When the pointer cannot reach the caller (no proxy
    // is registered for I, the object's apartment has ended) *ppv is null and the result is
    // that failure.
    template <class I, class F>
    [[nodiscard]] HRESULT MarshalOut(I** ppv, F&& call, const char* name = nullptr,
                                     std::source_location where = std::source_location::current()) const noexcept
    {
        if (ppv == nullptr) {
            return Marshal(call, name, where);
        }
        try {
            I* const before = *ppv;
            std::shared_ptr<rt::ObjectHolder> handedOut;
            auto closure = [&]() -> HRESULT {
                const HRESULT result = call();
                I* const given = *ppv;
                if (given == before || given == nullptr) {
                    return result;
                }
                *ppv = nullptr;
                const HRESULT held = HoldHandedOut(given, __uuidof(I), &handedOut);
                return FAILED(held) ? held : result;
            };
            const HRESULT hr = MarshalFunction(std::function<HRESULT()>(std::ref(closure)), name, where);
            if (!handedOut) {
                return hr;
            }
            void* unmarshalled = nullptr;
            const HRESULT given = UnmarshalHandedOut(handedOut, __uuidof(I), &unmarshalled);
            *ppv = static_cast<I*>(unmarshalled);
            return FAILED(given) ? given : hr;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }
    [[nodiscard]] HRESULT MarshalFunction(const std::function<HRESULT()>& call, const char* name = nullptr,
                                          std::source_location where = std::source_location::current()) const;
    // The object's interface pointer, to be used inside Marshal's closure only.
    void* TargetPointer() const;

    // On the object's thread: takes over the reference of an interface pointer the object
    // handed out, for UnmarshalHandedOut. The reference is released when it fails.
    [[nodiscard]] HRESULT HoldHandedOut(IUnknown* object, REFIID riid, std::shared_ptr<rt::ObjectHolder>* held) const;
    // On the caller's thread: the held pointer for the calling thread, with a reference.
    [[nodiscard]] static HRESULT UnmarshalHandedOut(const std::shared_ptr<rt::ObjectHolder>& held, REFIID riid,
                                                    void** ppv);

    ULONG ManagerAddRef();
    ULONG ManagerRelease();
    HRESULT ManagerQueryInterface(REFIID riid, void** ppv);

private:
    ProxyManager& m_manager;
    const std::shared_ptr<rt::ObjectHolder> m_target;
};

// Base of the proxy of interface I: IUnknown is supplied, the proxy writes I's own methods.
template <class I>
class InterfaceProxy : public I, public InterfaceProxyBase {
public:
    InterfaceProxy(ProxyManager& manager, std::shared_ptr<rt::ObjectHolder> target)
        : InterfaceProxyBase(manager, std::move(target))
    {}

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override { return ManagerQueryInterface(riid, ppv); }
    STDMETHOD_(ULONG, AddRef)() override { return ManagerAddRef(); }
    STDMETHOD_(ULONG, Release)() override { return ManagerRelease(); }
    void* InterfacePointer() override { return static_cast<I*>(this); }

protected:
    I* Target() const { return static_cast<I*>(TargetPointer()); }
};

using ProxyFactory = std::unique_ptr<InterfaceProxyBase> (*)(ProxyManager& manager,
                                                             std::shared_ptr<rt::ObjectHolder> target);

template <class P>
std::unique_ptr<InterfaceProxyBase> CreateProxy(ProxyManager& manager, std::shared_ptr<rt::ObjectHolder> target)
{
    return std::make_unique<P>(manager, std::move(target));
}

// S_OK, or S_FALSE when a factory was registered for the interface before (that one stays).
HRESULT RegisterProxyFactory(REFIID riid, ProxyFactory factory);
// The factory for the interface, or null.
ProxyFactory FindProxyFactory(REFIID riid);

template <class I, class P>
HRESULT RegisterProxy()
{
    return RegisterProxyFactory(__uuidof(I), &CreateProxy<P>);
}

}  // namespace wren

#define WREN_PROXY_CONCAT_(a, b) a##b
#define WREN_PROXY_CONCAT(a, b) WREN_PROXY_CONCAT_(a, b)
// Registers ProxyClass as the proxy of Interface when the module is loaded.
#define WREN_REGISTER_PROXY(Interface, ProxyClass)                                            \
    [[maybe_unused]] static const bool WREN_PROXY_CONCAT(wrenProxyRegistered_, __COUNTER__) = \
        ::wren::RegisterProxy<Interface, ProxyClass>() >= 0

// A proxy method that forwards its arguments: WREN_PROXY_METHOD(Add, (LONG a, LONG b, LONG* sum), (a, b, sum)).
#define WREN_PROXY_METHOD(Method, Parameters, Arguments)                                  \
    STDMETHOD(Method) Parameters override                                                 \
    {                                                                                     \
        return Marshal([&]() -> HRESULT { return Target()->Method Arguments; }, #Method); \
    }

// The four IDispatch methods, for the proxies of dual interfaces.
#define WREN_PROXY_IDISPATCH_METHODS()                                                                               \
    WREN_PROXY_METHOD(GetTypeInfoCount, (UINT * pctinfo), (pctinfo))                                                 \
    WREN_PROXY_METHOD(GetTypeInfo, (UINT iTInfo, LCID lcid, ITypeInfo * *ppTInfo), (iTInfo, lcid, ppTInfo))          \
    WREN_PROXY_METHOD(GetIDsOfNames, (REFIID riid, LPOLESTR * rgszNames, UINT cNames, LCID lcid, DISPID * rgDispId), \
                      (riid, rgszNames, cNames, lcid, rgDispId))                                                     \
    WREN_PROXY_METHOD(Invoke,                                                                                        \
                      (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS * pDispParams,           \
                       VARIANT * pVarResult, EXCEPINFO * pExcepInfo, UINT * puArgErr),                               \
                      (dispIdMember, riid, lcid, wFlags, pDispParams, pVarResult, pExcepInfo, puArgErr))
