#pragma once
// The member table of a class with IDispatchImpl bases: late binding by name and DISPID, as a type
// library would give it. Each entry names the member, its DISPID, the C++ method and the automation
// types (the result's, then the parameters'); the types are checked against the method at compile
// time, and arguments are converted to them by the automation rules (VariantChangeType).
//
//   class Gauge : public CComObjectRootEx<CComSingleThreadModel>, public IDispatchImpl<IGauge> {
//   public:
//       BEGIN_DISPATCH_MAP(Gauge)
//           DISP_METHOD(L"Init", 0x6003000A, &Gauge::Init, VT_EMPTY, VT_DISPATCH)
//           DISP_METHOD(L"Scale", 5, &Gauge::Scale, VT_R8, VT_R8, VT_I4)   // last C++ parameter: retval
//           DISP_PROPERTY(L"Visible", 0x68030001, &Gauge::get_Visible, &Gauge::put_Visible, VT_BOOL)
//           DISP_PROPERTY_GET(L"Count", 7, &Gauge::get_Count, VT_I4)
//       END_DISPATCH_MAP()
//   };
//
// A class with several dual interfaces whose members share names or DISPIDs gives each interface a
// table of its own; a call through one interface then knows only that interface's members:
//
//   BEGIN_INTERFACE_DISPATCH_MAP(Dtm, DtmMembers)
//       DISP_METHOD(L"InitNew", 2, &Dtm::InitNew, VT_BOOL, VT_BSTR)
//   END_INTERFACE_DISPATCH_MAP()
//   BEGIN_DISPATCH_INTERFACES(Dtm)
//       DISPATCH_INTERFACE(IDtm, DtmMembers)
//   END_DISPATCH_INTERFACES()
//
// An interface the list does not name has no members.
//
// Names are matched without regard to case. A put of an object property (VT_DISPATCH, VT_UNKNOWN)
// also answers DISPATCH_PROPERTYPUTREF. A class may extend its base's table with
// END_DISPATCH_MAP_CHAIN(Base); its own entries win.
//
// Parameters map to C++ types as follows: VT_I2/VT_BOOL SHORT (VARIANT_BOOL), VT_I4/VT_INT/VT_ERROR
// LONG or int, VT_UI1 BYTE, VT_UI2 USHORT, VT_UI4/VT_UINT ULONG, VT_I8 LONGLONG, VT_R4 float,
// VT_R8/VT_DATE double, VT_BSTR BSTR (borrowed for the call), VT_VARIANT VARIANT (by value, borrowed)
// or VARIANT*, VT_DISPATCH/VT_UNKNOWN any interface pointer (queried for its IID; a failing query is a
// type mismatch), VT_ARRAY|vt SAFEARRAY*. A result of the same types goes to the caller's VARIANT.
// VT_BYREF|vt is an out or in/out parameter: a pointer to the C++ type of vt (BSTR*, VARIANT_BOOL*,
// SAFEARRAY**, IUnknown**...). The caller passes a VARIANT of exactly that type and the method writes
// through it; a VT_BYREF|VT_VARIANT parameter also takes a plain value, whose changes are then lost.

#include "platform/automation/Dispatch.h"
#include "platform/automation/SafeArray.h"
#include "platform/com/ComPtr.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>

namespace wren {

// Default visibility, as DispatchTable has wherever Dispatch.h declared it first (a precompiled
// header built without -fvisibility=hidden): a table may not see further than its members.
struct WREN_EXPORT DispatchMember {
    const wchar_t* name;
    DISPID dispid;
    WORD kind;       // DISPATCH_METHOD, DISPATCH_PROPERTYGET or DISPATCH_PROPERTYPUT
    VARTYPE result;  // VT_EMPTY: none
    const VARTYPE* params;
    UINT paramCount;
    // args: converted to params, in declaration order; argError: the failing parameter's position.
    HRESULT (*call)(void* self, VARIANT* args, VARIANT* result, UINT* argError);
};

// Calls one member with an argument block as Invoke has it (conversion, counts, EXCEPINFO).
HRESULT DispatchCallMember(const DispatchMember& member, void* self, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError);

struct DispatchTable {
    const DispatchMember* members;
    std::size_t count;
    const DispatchTable* (*base)();  // null: none
    void* (*toBase)(void* self);
};

namespace dispatch {

template <class F>
struct MemberTraits;
template <class C, class... A>
struct MemberTraits<HRESULT (C::*)(A...)> {
    using Owner = C;
    using Args = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};
// Event handlers may answer nothing.
template <class C, class... A>
struct MemberTraits<void (C::*)(A...)> {
    using Owner = C;
    using Args = std::tuple<A...>;
    static constexpr std::size_t arity = sizeof...(A);
};

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
inline constexpr bool isInterfacePointer =
    std::is_pointer_v<T>&& std::is_base_of_v<IUnknown, std::remove_cv_t<std::remove_pointer_t<T>>>;

// Whether a C++ parameter or result type holds an automation type.
template <class T>
constexpr bool Fits(VARTYPE vt)
{
    using P = Plain<T>;
    if ((vt & VT_BYREF) != 0) {
        if constexpr (std::is_pointer_v<P> && !std::is_const_v<std::remove_pointer_t<P>>) {
            using Pointee = std::remove_pointer_t<P>;
            return vt != (VT_BYREF | VT_VARIANT) ? Fits<Pointee>(static_cast<VARTYPE>(vt & ~VT_BYREF))
                                                 : std::is_same_v<Pointee, VARIANT>;
        } else {
            return false;
        }
    }
    if constexpr (std::is_same_v<P, VARIANT> || std::is_same_v<P, VARIANT*> || std::is_same_v<P, const VARIANT*>) {
        return vt == VT_VARIANT;
    } else if constexpr (isInterfacePointer<P>) {
        return vt == VT_DISPATCH || vt == VT_UNKNOWN;
    } else if constexpr (std::is_same_v<P, SAFEARRAY*>) {
        return (vt & VT_ARRAY) != 0;
    } else if constexpr (std::is_same_v<P, BSTR> || std::is_same_v<P, const OLECHAR*>) {
        return vt == VT_BSTR;
    } else if constexpr (std::is_floating_point_v<P>) {
        return sizeof(P) == 4 ? vt == VT_R4 : (vt == VT_R8 || vt == VT_DATE);
    } else if constexpr (std::is_integral_v<P> && std::is_signed_v<P>) {
        switch (sizeof(P)) {
        case 1: return vt == VT_I1;
        case 2: return vt == VT_I2 || vt == VT_BOOL;
        case 4: return vt == VT_I4 || vt == VT_INT || vt == VT_ERROR;
        default: return vt == VT_I8;
        }
    } else if constexpr (std::is_integral_v<P> || std::is_enum_v<P>) {
        switch (sizeof(P)) {
        case 1: return vt == VT_UI1;
        case 2: return vt == VT_UI2;
        case 4: return vt == VT_UI4 || vt == VT_UINT || vt == VT_I4;  // OLE_COLOR is a VT_I4 in type libraries
        default: return vt == VT_UI8;
        }
    } else {
        return false;
    }
}

// Reads a converted argument as the C++ parameter type; interface arguments are queried and held.
template <class T>
class Arg {
public:
    HRESULT Take(VARIANT& v)
    {
        using P = Plain<T>;
        if constexpr (isInterfacePointer<P>) {
            using I = std::remove_cv_t<std::remove_pointer_t<P>>;
            IUnknown* unknown = v.vt == VT_DISPATCH ? v.pdispVal : v.punkVal;
            if (unknown == nullptr) {
                return S_OK;
            }
            if constexpr (std::is_same_v<I, IUnknown>) {
                m_value = unknown;
            } else {
                void* raw = nullptr;
                if (FAILED(unknown->QueryInterface(__uuidof(I), &raw)) || raw == nullptr) {
                    return DISP_E_TYPEMISMATCH;
                }
                m_held.Attach(static_cast<IUnknown*>(static_cast<I*>(raw)));
                m_value = static_cast<I*>(raw);
            }
        } else if constexpr (std::is_same_v<P, VARIANT>) {
            m_value = v;
        } else if constexpr (std::is_same_v<P, VARIANT*> || std::is_same_v<P, const VARIANT*>) {
            m_value = v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v;
        } else if constexpr (std::is_same_v<P, SAFEARRAY*>) {
            m_value = v.parray;
        } else if constexpr (std::is_same_v<P, BSTR> || std::is_same_v<P, const OLECHAR*>) {
            m_value = v.bstrVal;
        } else if constexpr (std::is_pointer_v<P>) {
            // A by-reference parameter: the caller's own storage.
            m_value = static_cast<P>(v.byref);
        } else {
            m_value = Read<P>(v);
        }
        return S_OK;
    }
    T Get() { return m_value; }

    template <class P>
    static P Read(const VARIANT& v)
    {
        if constexpr (std::is_floating_point_v<P>) {
            if constexpr (sizeof(P) == 4)
                return v.fltVal;
            else
                return v.dblVal;
        } else if constexpr (std::is_enum_v<P>) {
            return static_cast<P>(v.lVal);
        } else {
            switch (sizeof(P)) {
            case 1: return static_cast<P>(v.bVal);
            case 2: return static_cast<P>(v.uiVal);
            case 4: return static_cast<P>(v.ulVal);
            default: return static_cast<P>(v.ullVal);
            }
        }
    }

private:
    Plain<T> m_value{};
    CComPtr<IUnknown> m_held;
};

// Writes a result of the C++ type into the caller's VARIANT as vt (ownership moves to it).
template <class R>
HRESULT Store(R& value, VARTYPE vt, VARIANT* out)
{
    if constexpr (std::is_same_v<R, VARIANT>) {
        if (out == nullptr) {
            return VariantClear(&value);
        }
        *out = value;
        VariantInit(&value);
        return S_OK;
    } else if constexpr (isInterfacePointer<R>) {
        IUnknown* unknown = value;
        value = nullptr;
        if (out == nullptr || unknown == nullptr) {
            if (unknown) unknown->Release();
            if (out) out->vt = vt;
            return S_OK;
        }
        if (vt == VT_DISPATCH && !std::is_base_of_v<IDispatch, std::remove_pointer_t<R>>) {
            IDispatch* dispatch = nullptr;
            const HRESULT hr = unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
            unknown->Release();
            if (FAILED(hr)) {
                return DISP_E_TYPEMISMATCH;
            }
            unknown = dispatch;
        }
        out->vt = vt;
        if (vt == VT_DISPATCH) {
            out->pdispVal = static_cast<IDispatch*>(unknown);
        } else {
            out->punkVal = unknown;
        }
        return S_OK;
    } else if constexpr (std::is_same_v<R, SAFEARRAY*>) {
        if (out == nullptr) {
            return value ? SafeArrayDestroy(value) : S_OK;
        }
        out->vt = vt;
        out->parray = value;
        return S_OK;
    } else if constexpr (std::is_same_v<R, BSTR>) {
        if (out == nullptr) {
            SysFreeString(value);
            return S_OK;
        }
        out->vt = VT_BSTR;
        out->bstrVal = value;
        return S_OK;
    } else {
        if (out == nullptr) {
            return S_OK;
        }
        out->vt = vt;
        if constexpr (std::is_floating_point_v<R>) {
            if constexpr (sizeof(R) == 4)
                out->fltVal = value;
            else
                out->dblVal = value;
        } else {
            switch (sizeof(R)) {
            case 1: out->bVal = static_cast<BYTE>(value); break;
            case 2: out->uiVal = static_cast<USHORT>(value); break;
            case 4: out->ulVal = static_cast<ULONG>(value); break;
            default: out->ullVal = static_cast<ULONGLONG>(value); break;
            }
        }
        return S_OK;
    }
}

template <class Class, auto Fn, VARTYPE Result, VARTYPE... Params>
struct Thunk {
    using Traits = MemberTraits<decltype(Fn)>;
    static constexpr bool hasResult = Result != VT_EMPTY;
    static_assert(Traits::arity == sizeof...(Params) + (hasResult ? 1 : 0),
                  "the automation types do not match the method's parameters");
    static constexpr std::array<VARTYPE, sizeof...(Params)> params{Params...};

    template <std::size_t... I>
    static constexpr bool ParamsFit(std::index_sequence<I...>)
    {
        return (Fits<std::tuple_element_t<I, typename Traits::Args>>(Params) && ...);
    }
    static_assert(ParamsFit(std::make_index_sequence<sizeof...(Params)>{}),
                  "a parameter's C++ type does not hold its automation type");

    // The object as the class that declares the method (a base of Class, perhaps), so that the call
    // through the member pointer needs no conversion of its own: g++ -O2 treats that conversion of a
    // base's member pointer as a type-punned access.
    using Owner = typename Traits::Owner;
    static_assert(std::is_base_of_v<Owner, Class>, "the method is no member of the class or its bases");

    static HRESULT Call(void* self, VARIANT* args, VARIANT* result, UINT* argError)
    {
        return CallWith(static_cast<Owner*>(static_cast<Class*>(self)), args, result, argError,
                        std::make_index_sequence<sizeof...(Params)>{});
    }

    template <std::size_t... I>
    static HRESULT CallWith(Owner* object, VARIANT* args, VARIANT* result, UINT* argError, std::index_sequence<I...>)
    {
        std::tuple<Arg<std::tuple_element_t<I, typename Traits::Args>>...> held;
        (void)argError;  // with no parameters there is nothing to report
        HRESULT hr = S_OK;
        (void)((SUCCEEDED(hr = std::get<I>(held).Take(args[I])) || (*argError = static_cast<UINT>(I), false)) && ...);
        if (FAILED(hr)) {
            return hr;
        }
        if constexpr (hasResult) {
            using Out = std::tuple_element_t<Traits::arity - 1, typename Traits::Args>;
            static_assert(std::is_pointer_v<Out>, "the result is the method's last parameter, a pointer");
            using R = std::remove_pointer_t<Out>;
            static_assert(Fits<R>(Result), "the result's C++ type does not hold its automation type");
            R value{};
            if constexpr (std::is_same_v<R, VARIANT>) {
                VariantInit(&value);
            }
            hr = (object->*Fn)(std::get<I>(held).Get()..., &value);
            if (FAILED(hr)) {
                return hr;
            }
            const HRESULT stored = Store(value, Result, result);
            return FAILED(stored) ? stored : hr;
        } else if constexpr (std::is_void_v<decltype((object->*Fn)(std::get<I>(held).Get()...))>) {
            (object->*Fn)(std::get<I>(held).Get()...);
            return S_OK;
        } else {
            return (object->*Fn)(std::get<I>(held).Get()...);
        }
    }

    static constexpr DispatchMember Member(const wchar_t* name, DISPID dispid, WORD kind)
    {
        return DispatchMember{name, dispid, kind, Result, params.data(), static_cast<UINT>(params.size()), &Call};
    }
};

}  // namespace dispatch
}  // namespace wren

#define BEGIN_DISPATCH_MAP(Class)                                          \
public:                                                                    \
    using _DispatchMapClass = Class;                                       \
    const ::wren::DispatchTable* GetDispatchTable(void** self) override    \
    {                                                                      \
        *self = static_cast<void*>(static_cast<_DispatchMapClass*>(this)); \
        return _DispatchTableOfClass();                                    \
    }                                                                      \
    static const ::wren::DispatchTable* _DispatchTableOfClass()            \
    {                                                                      \
        static const ::wren::DispatchMember _members[] = {
#define DISP_METHOD(name, dispid, fn, result, ...)                                                          \
    ::wren::dispatch::Thunk<_DispatchMapClass, fn, result __VA_OPT__(, ) __VA_ARGS__>::Member(name, dispid, \
                                                                                              DISPATCH_METHOD),
#define DISP_PROPERTY_GET(name, dispid, getter, vt) \
    ::wren::dispatch::Thunk<_DispatchMapClass, getter, vt>::Member(name, dispid, DISPATCH_PROPERTYGET),
#define DISP_PROPERTY_PUT(name, dispid, putter, vt) \
    ::wren::dispatch::Thunk<_DispatchMapClass, putter, VT_EMPTY, vt>::Member(name, dispid, DISPATCH_PROPERTYPUT),
#define DISP_PROPERTY(name, dispid, getter, putter, vt) \
    DISP_PROPERTY_GET(name, dispid, getter, vt) DISP_PROPERTY_PUT(name, dispid, putter, vt)
#define END_DISPATCH_MAP()                                                                      \
    }                                                                                           \
    ;                                                                                           \
    static const ::wren::DispatchTable _table{_members, std::size(_members), nullptr, nullptr}; \
    return &_table;                                                                             \
    }
#define END_DISPATCH_MAP_CHAIN(Base)                                                              \
    }                                                                                             \
    ;                                                                                             \
    static const ::wren::DispatchTable _table{                                                    \
        _members, std::size(_members), &Base::_DispatchTableOfClass, [](void* self) -> void* {    \
            return static_cast<void*>(static_cast<Base*>(static_cast<_DispatchMapClass*>(self))); \
        }};                                                                                       \
    return &_table;                                                                               \
    }

#define BEGIN_INTERFACE_DISPATCH_MAP(Class, TableName) \
    static const ::wren::DispatchTable* TableName()    \
    {                                                  \
        using _DispatchMapClass = Class;               \
        static const ::wren::DispatchMember _members[] = {
// Ends a table as END_DISPATCH_MAP() does.
#define END_INTERFACE_DISPATCH_MAP END_DISPATCH_MAP
#define BEGIN_DISPATCH_INTERFACES(Class)                                               \
public:                                                                                \
    const ::wren::DispatchTable* GetDispatchTableOf(REFIID _iid, void** self) override \
    {                                                                                  \
        *self = static_cast<void*>(static_cast<Class*>(this));
#define DISPATCH_INTERFACE(Interface, TableName) \
    if (_iid == __uuidof(Interface)) return TableName();
#define END_DISPATCH_INTERFACES() \
    *self = nullptr;              \
    return nullptr;               \
    }
