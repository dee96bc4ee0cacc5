/*
 * Wraps a VARIANT so that its string, array or interface reference is released with the object.
 * Constructors store a value together with its type tag, copies go through VariantCopy, and moves
 * transfer the raw bytes and then reset the source so that only one side frees the content.
 * Assignment from a plain value builds a temporary and moves it in. Attach, Detach and CopyTo
 * exchange values with bare VARIANTs and differ in what they do to the old content of the target.
 */
#pragma once
// CComVariant: an owned VARIANT.

#include "platform/automation/ComBstr.h"
#include "platform/automation/Dispatch.h"

#include <string_view>

class CComVariant : public VARIANT {
public:
    CComVariant() noexcept { VariantInit(this); }
    ~CComVariant() { VariantClear(this); }
    // VariantCopy clears its destination before writing, so the fresh object must be a valid
    // VT_EMPTY first.
    CComVariant(const VARIANT& v)
    {
        VariantInit(this);
        VariantCopy(this, &v);
    }
    CComVariant(const CComVariant& v) : CComVariant(static_cast<const VARIANT&>(v)) {}
    // Resetting v to VT_EMPTY keeps its destructor from freeing the content that this object now
    // holds.
    CComVariant(CComVariant&& v) noexcept
    {
        *static_cast<VARIANT*>(this) = v;
        VariantInit(&v);
    }
    CComVariant(LPCOLESTR s) { SetBstr(SysAllocString(s)); }
    CComVariant(std::wstring_view s) { SetBstr(SysAllocStringLen(s.data(), static_cast<UINT>(s.size()))); }
    CComVariant(const CComBSTR& s) { SetBstr(s.Copy()); }
    CComVariant(bool b) noexcept { Set(VT_BOOL).boolVal = b ? VARIANT_TRUE : VARIANT_FALSE; }
    CComVariant(BYTE v) noexcept { Set(VT_UI1).bVal = v; }
    CComVariant(char v) noexcept { Set(VT_I1).cVal = v; }
    CComVariant(short v) noexcept { Set(VT_I2).iVal = v; }
    CComVariant(unsigned short v) noexcept { Set(VT_UI2).uiVal = v; }
    CComVariant(int v, VARTYPE vt = VT_I4) noexcept { Set(vt).lVal = v; }
    CComVariant(unsigned int v, VARTYPE vt = VT_UI4) noexcept { Set(vt).ulVal = v; }
    CComVariant(long long v) noexcept { Set(VT_I8).llVal = v; }
    CComVariant(unsigned long long v) noexcept { Set(VT_UI8).ullVal = v; }
    CComVariant(float v) noexcept { Set(VT_R4).fltVal = v; }
    CComVariant(double v, VARTYPE vt = VT_R8) noexcept { Set(vt).dblVal = v; }
    CComVariant(CY v) noexcept { Set(VT_CY).cyVal = v; }
    // The added reference is the one VariantClear releases in the destructor; a null pointer still
    // gives VT_DISPATCH.
    CComVariant(IDispatch* p) noexcept
    {
        Set(VT_DISPATCH).pdispVal = p;
        if (p) p->AddRef();
    }
    CComVariant(IUnknown* p) noexcept
    {
        Set(VT_UNKNOWN).punkVal = p;
        if (p) p->AddRef();
    }
    // Takes a copy of the array.
    CComVariant(const SAFEARRAY* psa);

    CComVariant& operator=(const CComVariant& v)
    {
        if (this != &v) VariantCopy(this, &v);
        return *this;
    }
    CComVariant& operator=(CComVariant&& v) noexcept
    {
        if (this != &v) {
            VariantClear(this);
            *static_cast<VARIANT*>(this) = v;
            VariantInit(&v);
        }
        return *this;
    }
    CComVariant& operator=(const VARIANT& v)
    {
        if (&v != this) VariantCopy(this, &v);
        return *this;
    }
    // Types derived from VARIANT are excluded so that they reach the copy and move overloads
    // above.
    template <class T>
    requires(!std::is_base_of_v<VARIANT, std::remove_cvref_t<T>>) CComVariant& operator=(T&& v)
    {
        return *this = CComVariant(std::forward<T>(v));
    }

    HRESULT Clear() { return VariantClear(this); }
    HRESULT Copy(const VARIANT* src) { return VariantCopy(this, src); }
    // Initialises dest without clearing it, so it may be raw memory, but a value it already owned
    // would not be freed.
    HRESULT CopyTo(VARIANT* dest) const
    {
        if (dest == nullptr) return E_POINTER;
        VariantInit(dest);
        return VariantCopy(dest, this);
    }
    HRESULT Attach(VARIANT* src)
    {
        if (src == nullptr) return E_INVALIDARG;
        const HRESULT hr = VariantClear(this);
        if (FAILED(hr)) return hr;
        *static_cast<VARIANT*>(this) = *src;
        src->vt = VT_EMPTY;
        return S_OK;
    }
    // Unlike CopyTo, this clears dest first, so dest must already be a valid VARIANT.
    HRESULT Detach(VARIANT* dest)
    {
        if (dest == nullptr) return E_POINTER;
        const HRESULT hr = VariantClear(dest);
        if (FAILED(hr)) return hr;
        *dest = *static_cast<VARIANT*>(this);
        VariantInit(this);
        return S_OK;
    }
    HRESULT ChangeType(VARTYPE vtNew, const VARIANT* src = nullptr)
    {
        return VariantChangeType(this, src ? src : this, 0, vtNew);
    }

    bool operator==(const CComVariant& o) const;
    bool operator!=(const CComVariant& o) const { return !(*this == o); }

private:
    // Meant for constructors: it overwrites the old content without freeing it. The caller then
    // writes the union field that matches t.
    VARIANT& Set(VARTYPE t) noexcept
    {
        VariantInit(this);
        vt = t;
        return *this;
    }
    // Takes ownership of s. A null s still gives VT_BSTR, which is a valid empty string.
    void SetBstr(BSTR s)
    {
        VariantInit(this);
        vt = VT_BSTR;
        bstrVal = s;
    }
};
