#pragma once
// Connectable objects and event sinks.
//
// Source side: a class derives from IConnectionPointContainerImpl<T> and one
// IConnectionPointImpl<T, &IID_Events> per event interface, and lists them:
//
//   BEGIN_CONNECTION_POINT_MAP(Gauge)
//       CONNECTION_POINT_ENTRY(DIID__GaugeEvents)
//       CONNECTION_POINT_ENTRY(IID_IPropertyNotifySink)
//   END_CONNECTION_POINT_MAP()
//
// and fires with IConnectionPointImpl<T, piid>::FireDispatch(dispid, {args...}) (dispinterfaces) or
// ForEachSink. A sink may unadvise itself or another sink while an event is delivered: a removed
// sink gets nothing more, a sink advised during the delivery gets the next event. Each point holds a
// reference on the sinks it delivers to for the length of the call.
//
// Sink side: IDispEventImpl<id, T, &DIID_Events> is a dispatch sink for the control with dialog
// id `id` (or any source object); its handlers are listed in the class's sink map:
//
//   BEGIN_SINK_MAP(Panel)
//       SINK_ENTRY_EX(1203, DIID__MenuEvents, 1, &Panel::OnLoadDialog)   // void OnLoadDialog(BSTR key)
//   END_SINK_MAP()
//
// The handlers' parameters are converted from the event's arguments by their C++ types (BSTR, LONG,
// SHORT, double, VARIANT, interface pointers...). A null event IID (the default of IDispEventImpl)
// asks the source for its default event interface through IProvideClassInfo2. AtlAdviseSinkMap
// advises every sink of the map to the control of its id in the window of the object.
//
// Thread of the object (apartment-threaded).

#include "platform/automation/DispatchMap.h"
#include "platform/com/ComObject.h"
#include "platform/ole/ConnectionPoint.h"
#include "platform/windows/WinUser.h"

#include <initializer_list>
#include <vector>

struct _ATL_CONNMAP_ENTRY {
    const IID* iid;
    wren::ConnectionPoint* (*point)(void* self);  // self is the map's class
};

// One connection point of T for the interface *piid.
template <class T, const IID* piid>
class IConnectionPointImpl {
public:
    wren::ConnectionPoint& Point() { return m_point; }
    void FireDispatch(DISPID dispid, std::initializer_list<VARIANT> args = {}) { m_point.FireDispatch(dispid, args); }

protected:
    IConnectionPointImpl() = default;
    ~IConnectionPointImpl() = default;

private:
    static IUnknown* Container(void* owner)
    {
        return static_cast<T*>(static_cast<IConnectionPointImpl*>(owner))->GetUnknown();
    }
    wren::ConnectionPoint m_point{*piid, &IConnectionPointImpl::Container, this};
};

// IPropertyNotifySink as a connection point (CComControl's FireOnChanged and FireOnRequestEdit use it).
template <class T>
class IPropertyNotifySinkCP : public IConnectionPointImpl<T, &IID_IPropertyNotifySink> {};

template <class T>
class IConnectionPointContainerImpl : public IConnectionPointContainer {
public:
    STDMETHOD(EnumConnectionPoints)(IEnumConnectionPoints** ppEnum) override
    {
        if (ppEnum == nullptr) {
            return E_POINTER;
        }
        std::vector<IConnectionPoint*> points;
        for (const _ATL_CONNMAP_ENTRY* e = T::GetConnMap(); e->iid != nullptr; ++e) {
            points.push_back(e->point(static_cast<T*>(this)));
        }
        return wren::CreateConnectionPointEnumerator(points, static_cast<T*>(this)->GetUnknown(), ppEnum);
    }
    STDMETHOD(FindConnectionPoint)(REFIID riid, IConnectionPoint** ppCP) override
    {
        if (ppCP == nullptr) {
            return E_POINTER;
        }
        *ppCP = nullptr;
        for (const _ATL_CONNMAP_ENTRY* e = T::GetConnMap(); e->iid != nullptr; ++e) {
            if (*e->iid == riid) {
                *ppCP = e->point(static_cast<T*>(this));
                (*ppCP)->AddRef();
                return S_OK;
            }
        }
        return CONNECT_E_NOCONNECTION;
    }

protected:
    ~IConnectionPointContainerImpl() = default;
};

#define BEGIN_CONNECTION_POINT_MAP(Class)         \
    using _ConnMapClass = Class;                  \
    static const _ATL_CONNMAP_ENTRY* GetConnMap() \
    {                                             \
        static const _ATL_CONNMAP_ENTRY _entries[] = {
#define CONNECTION_POINT_ENTRY(iid)                                                                           \
    {&(iid), [](void* self) -> ::wren::ConnectionPoint* {                                                     \
         return &static_cast<IConnectionPointImpl<_ConnMapClass, &(iid)>*>(static_cast<_ConnMapClass*>(self)) \
                     ->Point();                                                                               \
     }},
#define END_CONNECTION_POINT_MAP() \
    {                              \
        nullptr, nullptr           \
    }                              \
    }                              \
    ;                              \
    return _entries;               \
    }

// ---------------------------------------------------------------------------------------------
// Event sinks.

namespace wren {

// The COM face of one dispatch sink: an object of its own inside the class that receives the
// events. Not reference counted: it lives as long as that object, and unadvises when it goes.
class DispEventSink final : public IDispatch {
public:
    using Handler = HRESULT (*)(void* owner, const IID& iid, DISPID dispid, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, UINT* argError);
    DispEventSink(void* owner, Handler handler) : m_owner(owner), m_handler(handler) {}
    DispEventSink(const DispEventSink&) = delete;
    DispEventSink& operator=(const DispEventSink&) = delete;
    ~DispEventSink() { Unadvise(); }

    STDMETHOD(QueryInterface)(REFIID riid, void** ppv) override;
    STDMETHOD_(ULONG, AddRef)() override { return 1; }
    STDMETHOD_(ULONG, Release)() override { return 1; }
    STDMETHOD(GetTypeInfoCount)(UINT* pctinfo) override;
    STDMETHOD(GetTypeInfo)(UINT, LCID, ITypeInfo** ppTInfo) override;
    STDMETHOD(GetIDsOfNames)(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    STDMETHOD(Invoke)
    (DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
     EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // Advises this sink to source's connection point for iid (IID_NULL: the source's default event
    // interface, from IProvideClassInfo2). S_FALSE when it is advised already.
    HRESULT Advise(IUnknown* source, REFIID iid);
    HRESULT Unadvise();
    bool IsAdvised() const { return m_cookie != 0; }
    const IID& EventIid() const { return m_iid; }

private:
    void* m_owner;
    Handler m_handler;
    IID m_iid{};
    DWORD m_cookie = 0;
    CComPtr<IUnknown> m_source;
};

struct SinkMapEntry {
    UINT id;
    const IID* iid;  // null: the sink's own event interface
    DispatchMember member;
    DispEventSink* (*locate)(void* self);  // self is the map's class
};

HRESULT SinkMapInvoke(const SinkMapEntry* map, UINT id, const IID& iid, void* self, DISPID dispid, DISPPARAMS* params,
                      VARIANT* result, EXCEPINFO* exception, UINT* argError);
// Advises (or unadvises) each sink of the map to the control of its id in window.
HRESULT AdviseSinkMap(const SinkMapEntry* map, void* self, HWND window, bool advise);

// The sink of the events of the control (or source) with id nID, inside T.
template <UINT nID, class T>
class DispEventLocator {
public:
    DispEventSink& Sink() { return m_sink; }

protected:
    DispEventLocator() = default;
    ~DispEventLocator() = default;

private:
    static HRESULT Dispatch(void* owner, const IID& iid, DISPID dispid, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* exception, UINT* argError)
    {
        T* object = static_cast<T*>(static_cast<DispEventLocator*>(owner));
        return SinkMapInvoke(T::_GetSinkMap(), nID, iid, object, dispid, params, result, exception, argError);
    }
    DispEventSink m_sink{this, &DispEventLocator::Dispatch};
};

namespace dispatch {
// The automation type of a handler's parameter.
template <class T>
constexpr VARTYPE Deduce()
{
    using P = Plain<T>;
    if constexpr (std::is_same_v<P, VARIANT> || std::is_same_v<P, VARIANT*> || std::is_same_v<P, const VARIANT*>) {
        return VT_VARIANT;
    } else if constexpr (std::is_same_v<P, IDispatch*>) {
        return VT_DISPATCH;
    } else if constexpr (isInterfacePointer<P>) {
        return VT_UNKNOWN;
    } else if constexpr (std::is_same_v<P, BSTR> || std::is_same_v<P, const OLECHAR*>) {
        return VT_BSTR;
    } else if constexpr (std::is_floating_point_v<P>) {
        return sizeof(P) == 4 ? VT_R4 : VT_R8;
    } else if constexpr (std::is_integral_v<P> && std::is_signed_v<P>) {
        return sizeof(P) == 1 ? VT_I1 : sizeof(P) == 2 ? VT_I2 : sizeof(P) == 4 ? VT_I4 : VT_I8;
    } else if constexpr (std::is_integral_v<P>) {
        return sizeof(P) == 1 ? VT_UI1 : sizeof(P) == 2 ? VT_UI2 : sizeof(P) == 4 ? VT_UI4 : VT_UI8;
    } else {
        static_assert(sizeof(P) == 0, "an event handler parameter of a type that automation cannot pass");
        return VT_EMPTY;
    }
}

template <class Class, auto Fn, class Args>
struct SinkThunk;
template <class Class, auto Fn, class... A>
struct SinkThunk<Class, Fn, std::tuple<A...>> {
    using Type = Thunk<Class, Fn, VT_EMPTY, Deduce<A>()...>;
};

template <class Class, auto Fn>
constexpr DispatchMember SinkMember(DISPID dispid)
{
    return SinkThunk<Class, Fn, typename MemberTraits<decltype(Fn)>::Args>::Type::Member(L"", dispid, DISPATCH_METHOD);
}
}  // namespace dispatch

}  // namespace wren

template <UINT nID, class T, const IID* piid = &IID_NULL>
class IDispEventImpl : public wren::DispEventLocator<nID, T> {
public:
    HRESULT DispEventAdvise(IUnknown* source, const IID* iid = piid) { return this->Sink().Advise(source, *iid); }
    HRESULT DispEventUnadvise(IUnknown* = nullptr, const IID* = piid) { return this->Sink().Unadvise(); }
};

#define BEGIN_SINK_MAP(Class)                        \
    using _SinkMapClass = Class;                     \
    static const ::wren::SinkMapEntry* _GetSinkMap() \
    {                                                \
        static const ::wren::SinkMapEntry _entries[] = {
// iid: the event interface (IID_NULL: the sink's own, as advised).
#define SINK_ENTRY_EX(id, iid, dispid, fn)                                                     \
    {static_cast<UINT>(id), &(iid), ::wren::dispatch::SinkMember<_SinkMapClass, fn>(dispid),   \
     [](void* self) -> ::wren::DispEventSink* {                                                \
         return &static_cast<::wren::DispEventLocator<static_cast<UINT>(id), _SinkMapClass>*>( \
                     static_cast<_SinkMapClass*>(self))                                        \
                     ->Sink();                                                                 \
     }},
#define SINK_ENTRY(id, dispid, fn) SINK_ENTRY_EX(id, IID_NULL, dispid, fn)
#define END_SINK_MAP()                                \
    {                                                 \
        0, nullptr, ::wren::DispatchMember{}, nullptr \
    }                                                 \
    }                                                 \
    ;                                                 \
    return _entries;                                  \
    }

template <class T>
HRESULT AtlAdviseSinkMap(T* pT, bool bAdvise)
{
    return wren::AdviseSinkMap(T::_GetSinkMap(), pT, pT->m_hWnd, bAdvise);
}
