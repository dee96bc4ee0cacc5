/*
 * Holds one BSTR and frees it on destruction, on replacement and on Empty. m_str is either null or
 * a string from the Sys functions with this object as its sole owner; Attach and Detach move that
 * ownership in and out, while the BSTR conversion and view only lend the text until the next
 * change. Operations that replace the text build the new string before freeing the old one, so the
 * source may lie inside the current text.
 */
#pragma once
// CComBSTR: an owned BSTR.

#include "platform/automation/Bstr.h"

#include <cassert>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

class CComBSTR {
public:
    CComBSTR() noexcept = default;
    CComBSTR(std::nullptr_t) noexcept {}
    CComBSTR(LPCOLESTR s) : m_str(SysAllocString(s)) {}
    CComBSTR(int nSize, LPCOLESTR s) : m_str(SysAllocStringLen(s, static_cast<UINT>(nSize))) {}
    // An empty view gives an allocated BSTR of length 0, not null.
    CComBSTR(std::wstring_view s) : m_str(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))) {}
    CComBSTR(const std::wstring& s) : CComBSTR(std::wstring_view(s)) {}
    CComBSTR(const CComBSTR& o) : m_str(o.Copy()) {}
    CComBSTR(CComBSTR&& o) noexcept : m_str(std::exchange(o.m_str, nullptr)) {}
    ~CComBSTR() { SysFreeString(m_str); }

    CComBSTR& operator=(const CComBSTR& o)
    {
        if (this != std::addressof(o)) {
            BSTR fresh = o.Copy();
            SysFreeString(m_str);
            m_str = fresh;
        }
        return *this;
    }
    CComBSTR& operator=(CComBSTR&& o) noexcept
    {
        // On a self-move the string would be freed and its dangling pointer stored again.
        if (this != std::addressof(o)) {
            SysFreeString(m_str);
            m_str = std::exchange(o.m_str, nullptr);
        }
        return *this;
    }
    CComBSTR& operator=(LPCOLESTR s)
    {
        // Assigning the held pointer changes nothing; a copy through SysAllocString would stop at
        // the first embedded zero.
        if (s != m_str) {
            BSTR fresh = SysAllocString(s);
            SysFreeString(m_str);
            m_str = fresh;
        }
        return *this;
    }
    CComBSTR& operator=(std::nullptr_t) noexcept
    {
        Empty();
        return *this;
    }

    operator BSTR() const noexcept { return m_str; }
    // For out-parameters: the callee overwrites the pointer, so a string still held would leak.
    // Because of this overload the assignments compare with std::addressof.
    BSTR* operator&() noexcept
    {
        assert(m_str == nullptr);
        return &m_str;
    }
    bool operator!() const noexcept { return m_str == nullptr; }

    unsigned int Length() const noexcept { return SysStringLen(m_str); }
    unsigned int ByteLength() const noexcept { return SysStringByteLen(m_str); }
    BSTR Copy() const { return m_str ? SysAllocStringLen(m_str, SysStringLen(m_str)) : nullptr; }
    HRESULT CopyTo(BSTR* p) const
    {
        if (p == nullptr) return E_POINTER;
        *p = Copy();
        // Copy also gives null for a null string, so only null from a non-null source means
        // failure.
        return (*p == nullptr && m_str != nullptr) ? E_OUTOFMEMORY : S_OK;
    }
    void Attach(BSTR s) noexcept
    {
        // Attaching the held pointer again must not free it.
        if (s != m_str) {
            SysFreeString(m_str);
            m_str = s;
        }
    }
    [[nodiscard]] BSTR Detach() noexcept { return std::exchange(m_str, nullptr); }
    void Empty() noexcept
    {
        SysFreeString(m_str);
        m_str = nullptr;
    }

    // Appending an empty view to null gives an allocated empty string. On failure the old text
    // stays.
    HRESULT Append(std::wstring_view s)
    {
        const UINT n = Length();
        BSTR fresh = SysAllocStringLen(nullptr, n + static_cast<UINT>(s.size()));
        if (fresh == nullptr) return E_OUTOFMEMORY;
        if (n) std::wmemcpy(fresh, m_str, n);
        if (!s.empty()) std::wmemcpy(fresh + n, s.data(), s.size());
        SysFreeString(m_str);
        m_str = fresh;
        return S_OK;
    }
    // A null s leaves even a null string as it is.
    HRESULT Append(LPCOLESTR s) { return s ? Append(std::wstring_view(s)) : S_OK; }
    HRESULT Append(const CComBSTR& s) { return Append(s.view()); }
    CComBSTR& operator+=(std::wstring_view s)
    {
        Append(s);
        return *this;
    }
    CComBSTR& operator+=(LPCOLESTR s)
    {
        Append(s);
        return *this;
    }
    CComBSTR& operator+=(const CComBSTR& s)
    {
        Append(s);
        return *this;
    }

    // Content comparison; null equals empty, as in ATL.
    bool operator==(const CComBSTR& o) const noexcept { return view() == o.view(); }
    bool operator==(LPCOLESTR s) const noexcept { return view() == std::wstring_view(s ? s : L""); }
    bool operator<(const CComBSTR& o) const noexcept { return view() < o.view(); }

    std::wstring_view view() const noexcept { return m_str ? std::wstring_view(m_str, Length()) : std::wstring_view(); }
    std::wstring str() const { return std::wstring(view()); }

    BSTR m_str = nullptr;
};
