#pragma once
// The compiler's COM support classes: _com_error, _bstr_t, _variant_t and _com_ptr_t with
// _COM_SMARTPTR_TYPEDEF. They report failures by throwing _com_error; catch it at every COM method,
// callback and library entry point.
//
// Differences from the Windows originals, kept small on purpose:
// - _com_error has no IErrorInfo; it may carry a description text of its own instead.
// - Integer widths follow this platform's types: int and LONG give VT_I4, long and long long (LONGLONG)
//   give VT_I8, unsigned int and ULONG give VT_UI4, unsigned long and unsigned long long give VT_UI8.
// - _bstr_t::Detach of a shared string returns a copy instead of failing; of a null string, null.
// - The narrow form of _bstr_t is UTF-8.

#include "platform/automation/Dispatch.h"
#include "platform/automation/WideFormat.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf8.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

class _bstr_t;

// ---------------------------------------------------------------------------------------------
// _com_error: the exception of the COM support classes. Any thread.
class WREN_EXPORT _com_error {
public:
    explicit _com_error(HRESULT hr);
    _com_error(HRESULT hr, const wchar_t* description);
    _com_error(HRESULT hr, const std::wstring& description);
    _com_error(const _com_error&) = default;
    _com_error& operator=(const _com_error&) = default;
    virtual ~_com_error();

    HRESULT Error() const noexcept { return m_hr; }
    // The dispatch exception code of an HRESULT in 0x80040200..0x8004FFFF, otherwise 0.
    WORD WCode() const noexcept { return HRESULTToWCode(m_hr); }
    // The system's text for the HRESULT ("Unspecified error", "Type mismatch.", "Unknown error 0x8...").
    const wchar_t* ErrorMessage() const noexcept { return m_message.c_str(); }
    // The description given when the error was raised; empty when there is none.
    _bstr_t Description() const;
    _bstr_t Source() const;
    DWORD HelpContext() const noexcept { return 0; }

    static HRESULT WCodeToHRESULT(WORD wCode) noexcept;
    static WORD HRESULTToWCode(HRESULT hr) noexcept;

private:
    HRESULT m_hr;
    std::wstring m_description;
    std::wstring m_message;
};

[[noreturn]] void _com_issue_error(HRESULT hr);
[[noreturn]] void _com_issue_error(HRESULT hr, const std::wstring& description);
[[noreturn]] void _com_issue_errorex(HRESULT hr, IUnknown* punk, REFIID riid);

namespace wren {

// Throws _com_error(hr) when hr is a failure; for code that works with exceptions between COM calls.
inline void ThrowIfFailed(HRESULT hr)
{
    if (FAILED(hr)) {
        _com_issue_error(hr);
    }
}

}  // namespace wren

// ---------------------------------------------------------------------------------------------
// _bstr_t: a shared, reference-counted BSTR. Copies share one string; changes (+=, assignment) make a
// new one, so a copy never sees them. Writing through GetBSTR or the wchar_t* conversion changes every
// copy, as on Windows. Different objects sharing one string may be used on different threads.
class _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const _bstr_t& s) noexcept;
    _bstr_t(_bstr_t&& s) noexcept : m_data(std::exchange(s.m_data, nullptr)) {}
    _bstr_t(const char* s);  // UTF-8
    _bstr_t(const wchar_t* s);
    _bstr_t(const std::wstring& s);
    _bstr_t(std::wstring_view s);
    _bstr_t(BSTR bstr, bool fCopy);  // fCopy false: takes ownership of bstr
    ~_bstr_t();

    _bstr_t& operator=(const _bstr_t& s) noexcept;
    _bstr_t& operator=(_bstr_t&& s) noexcept;
    _bstr_t& operator=(const char* s);
    _bstr_t& operator=(const wchar_t* s);
    _bstr_t& operator=(const std::wstring& s);

    _bstr_t& operator+=(const _bstr_t& s);
    _bstr_t operator+(const _bstr_t& s) const;
    friend _bstr_t operator+(const char* a, const _bstr_t& b);
    friend _bstr_t operator+(const wchar_t* a, const _bstr_t& b);

    operator const wchar_t*() const noexcept;
    operator wchar_t*() const noexcept;
    operator const char*() const;  // UTF-8, kept with the shared string
    operator char*() const;
    bool operator!() const noexcept;

    // Content comparison; a null string equals an empty one.
    bool operator==(const _bstr_t& s) const noexcept { return Compare(s.View()) == 0; }
    bool operator==(const wchar_t* s) const noexcept
    {
        return Compare(s ? std::wstring_view(s) : std::wstring_view()) == 0;
    }
    bool operator==(const char* s) const { return *this == _bstr_t(s); }
    bool operator!=(const _bstr_t& s) const noexcept { return !(*this == s); }
    bool operator!=(const wchar_t* s) const noexcept { return !(*this == s); }
    bool operator!=(const char* s) const { return !(*this == s); }
    bool operator<(const _bstr_t& s) const noexcept { return Compare(s.View()) < 0; }
    bool operator>(const _bstr_t& s) const noexcept { return Compare(s.View()) > 0; }
    bool operator<=(const _bstr_t& s) const noexcept { return Compare(s.View()) <= 0; }
    bool operator>=(const _bstr_t& s) const noexcept { return Compare(s.View()) >= 0; }

    // A new BSTR the caller frees (fCopy true), or the shared one itself (fCopy false).
    BSTR copy(bool fCopy = true) const;
    unsigned int length() const noexcept;
    // Replaces the string with a copy of s.
    void Assign(BSTR s);
    // The shared BSTR itself, for reading or replacing.
    BSTR& GetBSTR();
    // Empties the string and gives the address of its (null) BSTR for an out-parameter.
    BSTR* GetAddress();
    // Takes ownership of s.
    void Attach(BSTR s);
    [[nodiscard]] BSTR Detach();

    std::wstring_view View() const noexcept;

private:
    struct Data;
    int Compare(std::wstring_view other) const noexcept;
    static Data* NewData(BSTR owned);
    void ReleaseData() noexcept;

    Data* m_data = nullptr;
};

inline FormatArgument WrenFormatArgument(const _bstr_t& s)
{
    FormatArgument a = WrenFormatArgument(static_cast<const wchar_t*>(s));
    if (a.p != nullptr) a.length = s.length();
    a.typeName = "_bstr_t";
    return a;
}

// ---------------------------------------------------------------------------------------------
// _variant_t: an owned VARIANT whose conversions throw _com_error. One thread at a time.
class _variant_t : public VARIANT {
public:
    _variant_t() noexcept { VariantInit(this); }
    _variant_t(const VARIANT& v);
    _variant_t(const VARIANT* p);
    _variant_t(const _variant_t& v);
    _variant_t(_variant_t&& v) noexcept;
    _variant_t(VARIANT& v, bool fCopy);                   // fCopy false: takes v's value, v becomes VT_EMPTY
    _variant_t(short s, VARTYPE vtSrc = VT_I2);           // VT_I2 or VT_BOOL
    _variant_t(int i, VARTYPE vtSrc = VT_I4);             // VT_I4, VT_INT, VT_ERROR or VT_BOOL
    _variant_t(long l);                                   // VT_I8
    _variant_t(long long ll);                             // VT_I8
    _variant_t(unsigned short us);                        // VT_UI2
    _variant_t(unsigned int ui, VARTYPE vtSrc = VT_UI4);  // VT_UI4 or VT_UINT
    _variant_t(unsigned long ul);                         // VT_UI8
    _variant_t(unsigned long long ull);                   // VT_UI8
    _variant_t(float f);
    _variant_t(double d, VARTYPE vtSrc = VT_R8);  // VT_R8 or VT_DATE
    _variant_t(const CY& cy);
    _variant_t(bool b);
    _variant_t(BYTE b);
    _variant_t(char c);         // VT_I1
    _variant_t(signed char c);  // VT_I1
    _variant_t(const _bstr_t& s);
    _variant_t(const wchar_t* s);
    _variant_t(const char* s);  // UTF-8
    _variant_t(const std::wstring& s);
    _variant_t(IDispatch* p, bool fAddRef = true);
    _variant_t(IUnknown* p, bool fAddRef = true);
    ~_variant_t() { VariantClear(this); }

    _variant_t& operator=(const _variant_t& v);
    _variant_t& operator=(_variant_t&& v) noexcept;
    _variant_t& operator=(const VARIANT& v);
    template <class T>
    requires(!std::is_base_of_v<VARIANT, std::remove_cvref_t<T>> &&
             std::is_constructible_v<_variant_t, T&&>) _variant_t&
    operator=(T&& value)
    {
        _variant_t fresh(std::forward<T>(value));
        Swap(fresh);
        return *this;
    }

    void Clear();
    // Converts src (this when null) to vartype into this.
    void ChangeType(VARTYPE vartype, const _variant_t* src = nullptr);
    void Attach(VARIANT& v);
    [[nodiscard]] VARIANT Detach() noexcept;
    VARIANT& GetVARIANT() noexcept { return *this; }
    // Clears the value and gives its address for an out-parameter.
    VARIANT* GetAddress();
    void SetString(const char* s);

    // Same type and value (texts by content, interfaces by pointer).
    bool operator==(const VARIANT& v) const noexcept;
    bool operator==(const VARIANT* p) const noexcept { return p != nullptr && *this == *p; }
    bool operator!=(const VARIANT& v) const noexcept { return !(*this == v); }
    bool operator!=(const VARIANT* p) const noexcept { return !(*this == p); }

    // Extraction: the value converted as VariantChangeType does; a failed conversion throws.
    operator short() const;
    operator unsigned short() const;
    operator int() const;
    operator unsigned int() const;
    operator long() const;
    operator unsigned long() const;
    operator long long() const;
    operator unsigned long long() const;
    operator float() const;
    operator double() const;
    operator CY() const;
    operator bool() const;
    operator BYTE() const;
    operator char() const;
    operator _bstr_t() const;
    // The interface extractors AddRef the pointer they return, as on Windows: the caller releases it.
    operator IDispatch*() const;
    operator IUnknown*() const;

    void Swap(_variant_t& other) noexcept;

private:
    // The value as type vt: this, or a converted copy in holder.
    const VARIANT& As(VARTYPE vt, _variant_t& holder) const;
};

// ---------------------------------------------------------------------------------------------
// _com_ptr_t: a counted interface pointer that queries for its interface when given another one.
// A failed query gives null for E_NOINTERFACE and throws _com_error for any other failure; ->, *,
// AddRef and Release on a null pointer throw _com_error(E_POINTER). One thread at a time.

template <class I, const IID* piid>
struct _com_IIID {
    using Interface = I;
    static const IID& GetIID() noexcept { return *piid; }
};

namespace wren::detail {
// CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER
constexpr DWORD kAllClassContexts = 0x17;

// Whether a and b are the same object (by their IUnknown identities).
bool SameComObject(IUnknown* a, IUnknown* b) noexcept;
}  // namespace wren::detail

template <class IIID>
class _com_ptr_t {
public:
    using ThisIIID = IIID;
    using Interface = typename IIID::Interface;
    static const IID& GetIID() noexcept { return IIID::GetIID(); }

    _com_ptr_t() noexcept = default;
    _com_ptr_t(Interface* p) noexcept : m_p(p)
    {
        if (m_p) m_p->AddRef();
    }
    _com_ptr_t(Interface* p, bool fAddRef) noexcept : m_p(p)
    {
        if (m_p && fAddRef) m_p->AddRef();
    }
    _com_ptr_t(const _com_ptr_t& o) noexcept : _com_ptr_t(o.m_p) {}
    _com_ptr_t(_com_ptr_t&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class OtherIIID>
    requires(!std::is_same_v<OtherIIID, IIID>) _com_ptr_t(const _com_ptr_t<OtherIIID>& o)
    {
        QueryFrom(o.GetInterfacePtr());
    }
    template <class Q>
    requires(std::is_base_of_v<IUnknown, Q> && !std::is_same_v<std::remove_cv_t<Q>, Interface>) _com_ptr_t(Q* p)
    {
        QueryFrom(p);
    }
    // From an ATL pointer: shares it when it holds this interface, queries otherwise.
    template <class Q>
    _com_ptr_t(const CComPtr<Q>& p)
    {
        if constexpr (std::is_same_v<Q, Interface>) {
            m_p = p.p;
            if (m_p) m_p->AddRef();
        } else {
            QueryFrom(p.p);
        }
    }
    // From a VT_UNKNOWN or VT_DISPATCH value (VT_EMPTY and VT_NULL give null).
    _com_ptr_t(const _variant_t& v) { FromVariant(v); }
    // Creates an instance of the class; a failure other than E_NOINTERFACE throws.
    explicit _com_ptr_t(const CLSID& clsid, IUnknown* outer = nullptr, DWORD context = wren::detail::kAllClassContexts)
    {
        const HRESULT hr = CreateInstance(clsid, outer, context);
        if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
    }
    ~_com_ptr_t() { ReleaseIfAny(); }

    _com_ptr_t& operator=(Interface* p) noexcept
    {
        if (p != m_p) {
            if (p) p->AddRef();
            Interface* old = std::exchange(m_p, p);
            if (old) old->Release();
        }
        return *this;
    }
    _com_ptr_t& operator=(const _com_ptr_t& o) noexcept { return *this = o.m_p; }
    _com_ptr_t& operator=(_com_ptr_t&& o) noexcept
    {
        if (this != std::addressof(o)) {
            Interface* old = std::exchange(m_p, std::exchange(o.m_p, nullptr));
            if (old) old->Release();
        }
        return *this;
    }
    template <class OtherIIID>
    requires(!std::is_same_v<OtherIIID, IIID>) _com_ptr_t& operator=(const _com_ptr_t<OtherIIID>& o)
    {
        _com_ptr_t fresh(o);
        std::swap(m_p, fresh.m_p);
        return *this;
    }
    template <class Q>
    requires(std::is_base_of_v<IUnknown, Q> && !std::is_same_v<std::remove_cv_t<Q>, Interface>) _com_ptr_t& operator=(
        Q* p)
    {
        _com_ptr_t fresh(p);
        std::swap(m_p, fresh.m_p);
        return *this;
    }
    template <class Q>
    _com_ptr_t& operator=(const CComPtr<Q>& p)
    {
        _com_ptr_t fresh(p);
        std::swap(m_p, fresh.m_p);
        return *this;
    }
    _com_ptr_t& operator=(const _variant_t& v)
    {
        _com_ptr_t fresh(v);
        std::swap(m_p, fresh.m_p);
        return *this;
    }

    HRESULT CreateInstance(const CLSID& clsid, IUnknown* outer = nullptr,
                           DWORD context = wren::detail::kAllClassContexts)
    {
        ReleaseIfAny();
        return ::CoCreateInstance(clsid, outer, context, GetIID(), reinterpret_cast<void**>(&m_p));
    }
    // A braced CLSID text or a ProgID.
    HRESULT CreateInstance(LPCWSTR clsidOrProgId, IUnknown* outer = nullptr,
                           DWORD context = wren::detail::kAllClassContexts)
    {
        ReleaseIfAny();
        if (clsidOrProgId == nullptr) return E_INVALIDARG;
        CLSID clsid{};
        const HRESULT hr =
            clsidOrProgId[0] == L'{' ? CLSIDFromString(clsidOrProgId, &clsid) : CLSIDFromProgID(clsidOrProgId, &clsid);
        return FAILED(hr) ? hr : CreateInstance(clsid, outer, context);
    }
    HRESULT CreateInstance(LPCSTR clsidOrProgId, IUnknown* outer = nullptr,
                           DWORD context = wren::detail::kAllClassContexts)
    {
        if (clsidOrProgId == nullptr) {
            ReleaseIfAny();
            return E_INVALIDARG;
        }
        return CreateInstance(wren::utf8::ToWide(clsidOrProgId).c_str(), outer, context);
    }

    template <class T>
    HRESULT QueryInterface(const IID& iid, T*& p) const noexcept
    {
        p = nullptr;
        return m_p ? m_p->QueryInterface(iid, reinterpret_cast<void**>(&p)) : E_POINTER;
    }
    template <class T>
    HRESULT QueryInterface(const IID& iid, T** p) const noexcept
    {
        if (p == nullptr) return E_POINTER;
        return QueryInterface(iid, *p);
    }

    void Attach(Interface* p) noexcept
    {
        Interface* old = std::exchange(m_p, p);
        if (old) old->Release();
    }
    void Attach(Interface* p, bool fAddRef) noexcept
    {
        if (p && fAddRef) p->AddRef();
        Attach(p);
    }
    [[nodiscard]] Interface* Detach() noexcept { return std::exchange(m_p, nullptr); }

    Interface* GetInterfacePtr() const noexcept { return m_p; }
    Interface*& GetInterfacePtr() noexcept { return m_p; }

    void AddRef()
    {
        if (m_p == nullptr) _com_issue_error(E_POINTER);
        m_p->AddRef();
    }
    void Release()
    {
        if (m_p == nullptr) _com_issue_error(E_POINTER);
        std::exchange(m_p, nullptr)->Release();
    }

    operator Interface*() const noexcept { return m_p; }
    Interface* operator->() const
    {
        if (m_p == nullptr) _com_issue_error(E_POINTER);
        return m_p;
    }
    Interface& operator*() const
    {
        if (m_p == nullptr) _com_issue_error(E_POINTER);
        return *m_p;
    }
    // Releases the pointer and gives its address for an out-parameter.
    Interface** operator&() noexcept
    {
        ReleaseIfAny();
        return &m_p;
    }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    bool operator!() const noexcept { return m_p == nullptr; }

    // Comparisons are by object identity: two interfaces of one object are equal.
    bool operator==(Interface* p) const noexcept { return wren::detail::SameComObject(m_p, p); }
    template <class Q>
    requires(std::is_base_of_v<IUnknown, Q> && !std::is_same_v<std::remove_cv_t<Q>, Interface>) bool operator==(
        Q* p) const noexcept
    {
        return wren::detail::SameComObject(m_p, p);
    }
    template <class OtherIIID>
    bool operator==(const _com_ptr_t<OtherIIID>& o) const noexcept
    {
        return wren::detail::SameComObject(m_p, o.GetInterfacePtr());
    }
    bool operator!=(Interface* p) const noexcept { return !(*this == p); }
    template <class OtherIIID>
    bool operator!=(const _com_ptr_t<OtherIIID>& o) const noexcept
    {
        return !(*this == o);
    }

private:
    void ReleaseIfAny() noexcept
    {
        if (Interface* old = std::exchange(m_p, nullptr)) old->Release();
    }
    void QueryFrom(IUnknown* p)
    {
        m_p = nullptr;
        if (p == nullptr) return;
        Interface* q = nullptr;
        const HRESULT hr = p->QueryInterface(GetIID(), reinterpret_cast<void**>(&q));
        if (FAILED(hr)) {
            if (hr != E_NOINTERFACE) _com_issue_error(hr);
            return;
        }
        m_p = q;
    }
    void FromVariant(const _variant_t& v)
    {
        m_p = nullptr;
        const VARTYPE type = static_cast<VARTYPE>(v.vt & ~VT_BYREF);
        if (type == VT_EMPTY || type == VT_NULL) return;
        IUnknown* unknown = v;  // AddRef'd; throws when the value is no interface
        try {
            QueryFrom(unknown);
        } catch (...) {
            if (unknown) unknown->Release();
            throw;
        }
        if (unknown) unknown->Release();
    }

    Interface* m_p = nullptr;
};

// IFooPtr for IFoo: _COM_SMARTPTR_TYPEDEF(IFoo, __uuidof(IFoo));
#define _COM_SMARTPTR_TYPEDEF(Interface, iid) using Interface##Ptr = _com_ptr_t<_com_IIID<Interface, &(iid)>>

_COM_SMARTPTR_TYPEDEF(IUnknown, __uuidof(IUnknown));
_COM_SMARTPTR_TYPEDEF(IDispatch, __uuidof(IDispatch));
