/*
 * Manages the lifetime of VARIANT values: initialising, clearing, deep copying and resolving
 * references. The type tag decides what a value owns, and a value tagged VT_BYREF owns nothing.
 * VariantCopyInd reduces a reference to a borrowed direct value and leaves the owning copy to
 * VariantCopy, which clears the old destination through VariantClear. Arrays are passed on to the
 * SafeArray functions and records to their IRecordInfo.
 */
#include "platform/automation/Variant.h"

#include "platform/automation/RecordInfo.h"
#include "platform/automation/SafeArray.h"

#include <cstring>

// Overwrites without releasing anything, so it is meant for raw memory or a value whose contents
// have been handed on.
void VariantInit(VARIANTARG* v)
{
    if (v != nullptr) {
        std::memset(v, 0, sizeof *v);
        v->vt = VT_EMPTY;
    }
}

// Releases what the value owns and leaves it VT_EMPTY, so a second call does nothing more. The
// variant must have been initialised, because the tag decides which pointer is freed.
HRESULT VariantClear(VARIANTARG* v)
{
    if (v == nullptr) {
        return E_INVALIDARG;
    }
    HRESULT hr = S_OK;
    if ((v->vt & VT_BYREF) == 0) {
        if (v->vt & VT_ARRAY) {
            hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr)) {
                // A locked array cannot be destroyed; the variant is left unchanged and still owns
                // it.
                return hr;
            }
        } else {
            switch (v->vt) {
            case VT_BSTR: SysFreeString(v->bstrVal); break;
            case VT_UNKNOWN:
            case VT_DISPATCH:
                if (v->punkVal) v->punkVal->Release();
                break;
            case VT_RECORD:
                if (v->brecVal.pRecInfo) {
                    // The record is destroyed before the reference to its info is dropped, since
                    // the info does the destroying.
                    if (v->brecVal.pvRecord) v->brecVal.pRecInfo->RecordDestroy(v->brecVal.pvRecord);
                    v->brecVal.pRecInfo->Release();
                }
                break;
            default: break;
            }
        }
    }
    VariantInit(v);
    return hr;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src)
{
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    if (dest == src) {
        return S_OK;
    }
    // The copy is built aside, so an allocation failure returns with dest untouched. It also
    // allows src to lie inside something dest owns, such as an element of its array, because dest
    // is cleared only afterwards.
    VARIANT copy;
    std::memcpy(&copy, src, sizeof copy);
    // A reference is copied as the bare pointer, so both variants then refer to the same storage.
    if ((src->vt & VT_BYREF) == 0) {
        if (src->vt & VT_ARRAY) {
            copy.parray = nullptr;
            if (src->parray != nullptr) {
                const HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
                if (FAILED(hr)) {
                    return hr;
                }
            }
        } else {
            switch (src->vt) {
            case VT_BSTR:
                if (src->bstrVal != nullptr) {
                    copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
                    if (copy.bstrVal == nullptr) {
                        return E_OUTOFMEMORY;
                    }
                }
                break;
            case VT_UNKNOWN:
            case VT_DISPATCH:
                if (copy.punkVal) copy.punkVal->AddRef();
                break;
            case VT_RECORD:
                if (src->brecVal.pRecInfo == nullptr) {
                    return E_INVALIDARG;
                }
                copy.brecVal.pvRecord = nullptr;
                if (src->brecVal.pvRecord != nullptr) {
                    const HRESULT hr =
                        src->brecVal.pRecInfo->RecordCreateCopy(src->brecVal.pvRecord, &copy.brecVal.pvRecord);
                    if (FAILED(hr)) {
                        return hr;
                    }
                }
                // Taken only once the record copy has succeeded, so the error return above has no
                // reference to give back.
                copy.brecVal.pRecInfo->AddRef();
                break;
            default: break;
            }
        }
    }
    VariantClear(dest);
    std::memcpy(dest, &copy, sizeof copy);
    return S_OK;
}

// Copies like VariantCopy but follows references, so dest ends up owning a direct value. For a
// reference, dest may be src itself, which resolves it in place.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src)
{
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    if ((src->vt & VT_BYREF) == 0) {
        return VariantCopy(dest, src);
    }
    if (src->byref == nullptr) {
        return E_INVALIDARG;
    }
    // Removes only the reference bit: VT_BYREF | VT_I4 is 0x4003 and becomes 3, while VT_ARRAY
    // stays set for the test below.
    const VARTYPE vt = static_cast<VARTYPE>(src->vt & ~VT_BYREF);
    if (vt == VT_VARIANT) {
        // The variant pointed to may itself be a reference, so the call repeats until it finds a
        // direct value.
        return VariantCopyInd(dest, src->pvarVal);
    }
    VARIANT direct;
    VariantInit(&direct);
    direct.vt = vt;
    if (vt & VT_ARRAY) {
        direct.parray = *src->pparray;
    } else {
        // Grouped by width, not meaning: a VT_R4 is read as a 4-byte integer, which keeps its bits
        // unchanged.
        switch (vt) {
        case VT_I1:
        case VT_UI1: direct.bVal = *src->pbVal; break;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL: direct.iVal = *src->piVal; break;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_ERROR:
        case VT_R4: direct.lVal = *src->plVal; break;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
        case VT_DATE: direct.llVal = *src->pllVal; break;
        case VT_BSTR: direct.bstrVal = *src->pbstrVal; break;
        case VT_UNKNOWN:
        case VT_DISPATCH: direct.punkVal = *src->ppunkVal; break;
        default: return DISP_E_BADVARTYPE;
        }
    }
    // direct borrows the referenced value; VariantCopy makes the owned copy.
    return VariantCopy(dest, &direct);
}

std::wstring wren::VariantDisplayText(const VARIANT& value)
{
    VARIANT text;
    VariantInit(&text);
    // The text is a temporary owned here; on failure the result is simply an empty string.
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
    std::wstring result = BstrToWString(text.bstrVal);
    (void)VariantClear(&text);
    return result;
}

// The widths agree with the scalar cases of ElementSize in SafeArray.cpp and the groups in
// VariantCopyInd; a new scalar type has to be added to all three.
std::size_t wren::FixedVariantSize(VARTYPE vt)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_INT:
    case VT_UINT:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    default: return 0;
    }
}
