/*
 * Builds an array variant from a copied SAFEARRAY and compares two variants by exact type first,
 * then by value.
 */
#include "platform/automation/ComVariant.h"

#include "platform/automation/SafeArray.h"

#include <cstring>

// A constructor cannot return an HRESULT, so a failed type query or copy leaves VT_ERROR with
// E_OUTOFMEMORY, whatever the cause. A null array leaves VT_EMPTY.
CComVariant::CComVariant(const SAFEARRAY* psa)
{
    VariantInit(this);
    VARTYPE elementType = VT_EMPTY;
    SAFEARRAY* copy = nullptr;
    auto* source = const_cast<SAFEARRAY*>(psa);
    if (psa != nullptr && SUCCEEDED(SafeArrayGetVartype(source, &elementType)) &&
        SUCCEEDED(SafeArrayCopy(source, &copy))) {
        vt = static_cast<VARTYPE>(VT_ARRAY | elementType);
        parray = copy;
    } else if (psa != nullptr) {
        vt = VT_ERROR;
        scode = E_OUTOFMEMORY;
    }
}

bool CComVariant::operator==(const CComVariant& o) const
{
    if (vt != o.vt) return false;
    switch (vt) {
    case VT_EMPTY:
    case VT_NULL: return true;
    // Lengths are compared first, so wmemcmp stays within both strings and characters after an
    // embedded zero count too. A null BSTR has length 0 and equals an empty one.
    case VT_BSTR:
        return SysStringLen(bstrVal) == SysStringLen(o.bstrVal) &&
               std::wmemcmp(bstrVal ? bstrVal : L"", o.bstrVal ? o.bstrVal : L"", SysStringLen(bstrVal)) == 0;
    case VT_I1:
    case VT_UI1: return bVal == o.bVal;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return iVal == o.iVal;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return lVal == o.lVal;
    case VT_R4: return fltVal == o.fltVal;
    case VT_R8:
    case VT_DATE: return dblVal == o.dblVal;
    case VT_I8:
    case VT_UI8:
    case VT_CY: return llVal == o.llVal;
    case VT_UNKNOWN:
    case VT_DISPATCH: return punkVal == o.punkVal;
    default:
        return std::memcmp(static_cast<const VARIANT*>(this), static_cast<const VARIANT*>(&o), sizeof(VARIANT)) == 0;
    }
}
