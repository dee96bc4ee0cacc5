/*
 * Implements SAFEARRAYs on the C heap: one block holds a private prefix and the descriptor, and a
 * second holds the element data. SafeArrayCreateEx is where arrays are built; the other create
 * functions and SafeArrayCopy go through it. The element type and record info kept in the prefix
 * steer ClearElement and CopyElement, which give each element its ownership rules. Element access
 * turns indices into a flat position through IndexOf. The lock count in the descriptor makes
 * destroying and resizing fail while it is above zero, so each lock or data access needs a
 * matching unlock first.
 */
#include "platform/automation/SafeArray.h"

#include "platform/automation/RecordInfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Before every descriptor: the record info (FADF_RECORD) and the element type.
struct Prefix {
    // Holds one reference, taken in SafeArrayCreateEx and dropped in SafeArrayDestroy; null for
    // arrays of other types.
    IRecordInfo* recordInfo;
    // ClearElement, CopyElement and SafeArrayGetVartype go by this value, not by fFeatures.
    VARTYPE vt;
};
// Rounded up to a multiple of 16 so that the descriptor behind the prefix keeps the alignment of
// the allocated block. A 16-byte Prefix stays at 16, and an 8-byte one (32-bit pointers) also
// takes 16.
constexpr std::size_t kPrefixSize = (sizeof(Prefix) + 15) & ~std::size_t(15);
// cDims is 16 bits wide.
constexpr UINT kMaxDims = 0xFFFF;
// As an element has at least one byte, this also caps the element count, so it fits a ULONG. With
// 8-byte elements the limit is 268,435,455 elements.
constexpr unsigned long long kMaxDataBytes = 0x7FFFFFFF;

// Steps back from the descriptor to the start of its block. It works only for descriptors laid out
// by SafeArrayCreateEx; a SAFEARRAY built elsewhere has no prefix in front of it.
Prefix* PrefixOf(SAFEARRAY* psa)
{
    return reinterpret_cast<Prefix*>(reinterpret_cast<unsigned char*>(psa) - kPrefixSize);
}

// A result of 0 means the type cannot be an element, and SafeArrayCreateEx then refuses it. A
// record type gives 0 when its info is missing or its GetSize fails.
ULONG ElementSize(VARTYPE vt, IRecordInfo* record)
{
    switch (vt) {
    case VT_I1:
    case VT_UI1: return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL: return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR: return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE: return 8;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH: return sizeof(void*);
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_RECORD: {
        ULONG size = 0;
        if (record == nullptr || FAILED(record->GetSize(&size))) return 0;
        return size;
    }
    default: return 0;
    }
}

// FADF_HAVEVARTYPE goes with every element type except records, which are marked by FADF_RECORD
// alone.
USHORT FeaturesOf(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR: return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_UNKNOWN: return FADF_UNKNOWN | FADF_HAVEVARTYPE;
    case VT_DISPATCH: return FADF_DISPATCH | FADF_HAVEVARTYPE;
    case VT_VARIANT: return FADF_VARIANT | FADF_HAVEVARTYPE;
    case VT_RECORD: return FADF_RECORD;
    default: return FADF_HAVEVARTYPE;
    }
}

// rgsabound is stored rightmost dimension first; dimension d (1-based) is rgsabound[cDims - d].
SAFEARRAYBOUND& Bound(SAFEARRAY* psa, UINT dim) { return psa->rgsabound[psa->cDims - dim]; }

// The product fits because creation and redim have passed the same bounds through CountElements.
// One dimension with no elements makes the total 0.
ULONG TotalElements(SAFEARRAY* psa)
{
    ULONG n = 1;
    for (UINT i = 0; i < psa->cDims; ++i) n *= psa->rgsabound[i].cElements;
    return n;
}

// The index is the flat position from IndexOf or a loop counter and is not checked here. It is
// widened before the multiplication so that the byte offset is computed in size_t.
void* ElementAt(SAFEARRAY* psa, ULONG index)
{
    return static_cast<unsigned char*>(psa->pvData) + std::size_t(index) * psa->cbElements;
}

// Releases what the element owns and, for strings, interfaces and plain values, leaves zero bytes
// behind. Variants and records follow VariantClear and RecordClear, whose result is passed on.
HRESULT ClearElement(SAFEARRAY* psa, void* element)
{
    const VARTYPE vt = PrefixOf(psa)->vt;
    switch (vt) {
    case VT_BSTR: {
        auto* s = static_cast<BSTR*>(element);
        SysFreeString(*s);
        *s = nullptr;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        auto* u = static_cast<IUnknown**>(element);
        if (*u) (*u)->Release();
        *u = nullptr;
        return S_OK;
    }
    case VT_VARIANT: return VariantClear(static_cast<VARIANT*>(element));
    case VT_RECORD: return PrefixOf(psa)->recordInfo->RecordClear(element);
    default: std::memset(element, 0, psa->cbElements); return S_OK;
    }
}

// Copies one element deep from src into the cleared or zeroed dst.
HRESULT CopyElement(SAFEARRAY* psa, const void* src, void* dst)
{
    const VARTYPE vt = PrefixOf(psa)->vt;
    switch (vt) {
    case VT_BSTR: {
        BSTR s = *static_cast<const BSTR*>(src);
        BSTR copy = nullptr;
        if (s != nullptr && (copy = SysAllocStringLen(s, SysStringLen(s))) == nullptr) return E_OUTOFMEMORY;
        *static_cast<BSTR*>(dst) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* u = *static_cast<IUnknown* const*>(src);
        if (u) u->AddRef();
        *static_cast<IUnknown**>(dst) = u;
        return S_OK;
    }
    case VT_VARIANT:
        // The target may be raw memory, such as the caller's buffer in SafeArrayGetElement.
        // VariantCopy clears its destination first, so without this step it could free garbage.
        VariantInit(static_cast<VARIANT*>(dst));
        return VariantCopy(static_cast<VARIANT*>(dst), static_cast<const VARIANT*>(src));
    case VT_RECORD: return PrefixOf(psa)->recordInfo->RecordCopy(const_cast<void*>(src), dst);
    default: std::memcpy(dst, src, psa->cbElements); return S_OK;
    }
}

// Element count of the bounds; false when the data would exceed kMaxDataBytes.
bool CountElements(const SAFEARRAYBOUND* bounds, UINT cDims, ULONG elementSize, ULONG* total)
{
    unsigned long long n = 1;
    for (UINT i = 0; i < cDims; ++i) {
        n *= bounds[i].cElements;
        // Checking after each factor keeps the 64-bit product from wrapping: the size so far is
        // below 2^31 and the next count below 2^32, so the product stays below 2^63.
        if (n * elementSize > kMaxDataBytes) return false;
    }
    *total = static_cast<ULONG>(n);
    return true;
}

// Element data, zeroed. An array without elements still gets a data block, so that a data pointer
// of null always means "no data" rather than "no elements".
void* AllocateData(ULONG total, ULONG elementSize) { return std::calloc(total ? total : 1, elementSize); }

// Turns one index per dimension, leftmost first, into a flat element position; the leftmost
// dimension varies fastest. For bounds of 3 by 4 with lower bounds 0, indices {2, 1} give 2 * 1 +
// 1 * 3 = 5. The output is written only on success.
HRESULT IndexOf(SAFEARRAY* psa, const LONG* rgIndices, ULONG* index)
{
    if (psa == nullptr || rgIndices == nullptr) return E_INVALIDARG;
    ULONG offset = 0;
    ULONG stride = 1;
    for (UINT d = 1; d <= psa->cDims; ++d) {
        const SAFEARRAYBOUND& b = Bound(psa, d);
        // Taken in 64 bits so that extreme bounds cannot overflow. With a lower bound of -2, index
        // 3 becomes position 5.
        const long long i = static_cast<long long>(rgIndices[d - 1]) - b.lLbound;
        if (i < 0 || i >= static_cast<long long>(b.cElements)) return DISP_E_BADINDEX;
        offset += static_cast<ULONG>(i) * stride;
        stride *= b.cElements;
    }
    // The bounds outlive SafeArrayDestroyData, so valid indices can still meet an array without
    // data.
    if (psa->pvData == nullptr) return E_UNEXPECTED;
    *index = offset;
    return S_OK;
}

}  // namespace

// Returns null for every failure, be it a bad argument, an unsupported type, too much data or no
// memory. On success the array is unlocked, its data is zeroed and records are initialised. The
// caller destroys it with SafeArrayDestroy.
SAFEARRAY* SafeArrayCreateEx(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound, PVOID pvExtra)
{
    if (cDims == 0 || cDims > kMaxDims || rgsabound == nullptr) return nullptr;
    auto* record = vt == VT_RECORD ? static_cast<IRecordInfo*>(pvExtra) : nullptr;
    if (vt == VT_RECORD && record == nullptr) return nullptr;
    const ULONG elementSize = ElementSize(vt, record);
    if (elementSize == 0) return nullptr;
    ULONG total = 0;
    if (!CountElements(rgsabound, cDims, elementSize, &total)) return nullptr;

    // SAFEARRAY already contains one bound, so only cDims - 1 more are added; three dimensions
    // need room for two extra bounds.
    const std::size_t descriptor = sizeof(SAFEARRAY) + (cDims - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<unsigned char*>(std::calloc(1, kPrefixSize + descriptor));
    if (block == nullptr) return nullptr;
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefixSize);
    new (block) Prefix{record, vt};
    // The reference must be taken before anything below can fail, because SafeArrayDestroy
    // releases it on the failure path.
    if (record) record->AddRef();
    psa->cDims = static_cast<USHORT>(cDims);
    psa->fFeatures = FeaturesOf(vt);
    psa->cbElements = elementSize;
    // The caller gives the bounds leftmost dimension first; they are stored the other way round.
    for (UINT d = 1; d <= cDims; ++d) Bound(psa, d) = rgsabound[d - 1];

    psa->pvData = AllocateData(total, elementSize);
    if (psa->pvData == nullptr) {
        SafeArrayDestroy(psa);
        return nullptr;
    }
    if (vt == VT_RECORD) {
        // Zeroed bytes need not be a valid record, so the record type sets up each one.
        for (ULONG i = 0; i < total; ++i) record->RecordInit(ElementAt(psa, i));
    }
    return psa;
}

// Records need their IRecordInfo, which this signature cannot carry, so VT_RECORD gives null.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* rgsabound)
{
    return vt == VT_RECORD ? nullptr : SafeArrayCreateEx(vt, cDims, rgsabound, nullptr);
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lLbound, ULONG cElements)
{
    SAFEARRAYBOUND b{cElements, lLbound};
    return SafeArrayCreate(vt, 1, &b);
}

SAFEARRAY* SafeArrayCreateVectorEx(VARTYPE vt, LONG lLbound, ULONG cElements, PVOID pvExtra)
{
    SAFEARRAYBOUND b{cElements, lLbound};
    return SafeArrayCreateEx(vt, 1, &b, pvExtra);
}

// Frees the elements but keeps the descriptor, its bounds and the record info. Calling it again is
// harmless, since pvData is then null. SafeArrayPtrOfIndex and the element functions return
// E_UNEXPECTED afterwards for valid indices.
HRESULT SafeArrayDestroyData(SAFEARRAY* psa)
{
    if (psa == nullptr) return E_INVALIDARG;
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
    if (psa->pvData != nullptr) {
        const ULONG n = TotalElements(psa);
        for (ULONG i = 0; i < n; ++i) ClearElement(psa, ElementAt(psa, i));
        std::free(psa->pvData);
        psa->pvData = nullptr;
    }
    return S_OK;
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa)
{
    if (psa == nullptr) return S_OK;
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
    // The data goes first: clearing record elements still needs the record info released below.
    const HRESULT hr = SafeArrayDestroyData(psa);
    if (FAILED(hr)) return hr;
    Prefix* prefix = PrefixOf(psa);
    if (prefix->recordInfo) prefix->recordInfo->Release();
    // The prefix is the start of the allocated block, so this frees the descriptor as well.
    std::free(prefix);
    return S_OK;
}

// Makes a deep, unlocked copy that shares only the record info, with its own reference. A null
// source succeeds with a null result; on failure *ppsaOut is null.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** ppsaOut)
{
    if (ppsaOut == nullptr) return E_INVALIDARG;
    *ppsaOut = nullptr;
    if (psa == nullptr) return S_OK;
    Prefix* prefix = PrefixOf(psa);
    std::vector<SAFEARRAYBOUND> bounds(psa->cDims);
    // The bounds are turned back to leftmost first, the order SafeArrayCreateEx expects before it
    // reverses them again.
    for (UINT d = 1; d <= psa->cDims; ++d) bounds[d - 1] = Bound(psa, d);
    SAFEARRAY* copy = SafeArrayCreateEx(prefix->vt, psa->cDims, bounds.data(), prefix->recordInfo);
    if (copy == nullptr) return E_OUTOFMEMORY;
    if (psa->pvData == nullptr) {
        // The original's data was destroyed: so is the copy's.
        SafeArrayDestroyData(copy);
        *ppsaOut = copy;
        return S_OK;
    }
    const ULONG n = TotalElements(psa);
    for (ULONG i = 0; i < n; ++i) {
        const HRESULT hr = CopyElement(copy, ElementAt(psa, i), ElementAt(copy, i));
        if (FAILED(hr)) {
            // Elements not reached yet are still zeroed or initialised, so the partly filled copy
            // can be destroyed like a full one.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *ppsaOut = copy;
    return S_OK;
}

// Locks are counted and nest; destroying and redimensioning return DISP_E_ARRAYISLOCKED until each
// has been undone.
HRESULT SafeArrayLock(SAFEARRAY* psa)
{
    if (psa == nullptr) return E_INVALIDARG;
    ++psa->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa)
{
    if (psa == nullptr) return E_INVALIDARG;
    if (psa->cLocks == 0) return E_UNEXPECTED;
    --psa->cLocks;
    return S_OK;
}

// Locks the array even when its data has been destroyed, in which case *ppvData is null and the
// unlock is still due.
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** ppvData)
{
    if (psa == nullptr || ppvData == nullptr) return E_INVALIDARG;
    ++psa->cLocks;
    *ppvData = psa->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) { return SafeArrayUnlock(psa); }

UINT SafeArrayGetDim(SAFEARRAY* psa) { return psa ? psa->cDims : 0; }
UINT SafeArrayGetElemsize(SAFEARRAY* psa) { return psa ? psa->cbElements : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT nDim, LONG* plLbound)
{
    if (psa == nullptr || plLbound == nullptr) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    *plLbound = Bound(psa, nDim).lLbound;
    return S_OK;
}

// The upper bound is inclusive: lower bound 1 with 5 elements gives 5, and lower bound 0 with no
// elements gives -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT nDim, LONG* plUbound)
{
    if (psa == nullptr || plUbound == nullptr) return E_INVALIDARG;
    if (nDim < 1 || nDim > psa->cDims) return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = Bound(psa, nDim);
    *plUbound = static_cast<LONG>(static_cast<long long>(b.lLbound) + b.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* pvt)
{
    if (psa == nullptr || pvt == nullptr) return E_INVALIDARG;
    *pvt = PrefixOf(psa)->vt;
    return S_OK;
}

// The caller releases the returned info. An array that holds no records gives E_INVALIDARG and a
// null *prinfo.
HRESULT SafeArrayGetRecordInfo(SAFEARRAY* psa, IRecordInfo** prinfo)
{
    if (psa == nullptr || prinfo == nullptr) return E_INVALIDARG;
    *prinfo = PrefixOf(psa)->recordInfo;
    if (*prinfo == nullptr) return E_INVALIDARG;
    (*prinfo)->AddRef();
    return S_OK;
}

// Hands out a pointer into the array's own data without locking it, so the pointer dies with the
// next redim or destroy.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, LONG* rgIndices, void** ppvData)
{
    if (ppvData == nullptr) return E_INVALIDARG;
    ULONG index = 0;
    const HRESULT hr = IndexOf(psa, rgIndices, &index);
    if (FAILED(hr)) return hr;
    *ppvData = ElementAt(psa, index);
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    if (pv == nullptr) return E_INVALIDARG;
    ULONG index = 0;
    HRESULT hr = IndexOf(psa, rgIndices, &index);
    if (FAILED(hr)) return hr;
    // The caller's buffer may hold anything, so it is made a valid record before RecordCopy writes
    // to it.
    if (PrefixOf(psa)->vt == VT_RECORD) PrefixOf(psa)->recordInfo->RecordInit(pv);
    return CopyElement(psa, ElementAt(psa, index), pv);
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, LONG* rgIndices, void* pv)
{
    ULONG index = 0;
    HRESULT hr = IndexOf(psa, rgIndices, &index);
    if (FAILED(hr)) return hr;
    if (psa->cLocks > 0 && psa->fFeatures & FADF_FIXEDSIZE) return DISP_E_ARRAYISLOCKED;
    const VARTYPE vt = PrefixOf(psa)->vt;
    void* element = ElementAt(psa, index);
    if (vt == VT_RECORD) {
        if (pv == nullptr) return E_INVALIDARG;
        return PrefixOf(psa)->recordInfo->RecordCopy(pv, element);
    }
    // BSTR and interface elements are passed by value; the rest by address.
    void* source = (vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH) ? &pv : pv;
    // For strings and interfaces, source is the address of the parameter itself, so a null string
    // or pointer may be stored. For the other types null is no value.
    if (source == pv && pv == nullptr) return E_INVALIDARG;
    // Large enough for each type that gets here, as records have returned above and VARIANT is the
    // largest of the rest.
    alignas(VARIANT) unsigned char fresh[sizeof(VARIANT)] = {};
    // The new value is copied before the old one is cleared, so a failed copy leaves the element
    // as it was, and pv may even point at the element being replaced.
    hr = CopyElement(psa, source, fresh);
    if (FAILED(hr)) return hr;
    ClearElement(psa, element);
    std::memcpy(element, fresh, psa->cbElements);
    return S_OK;
}

// Gives the rightmost dimension new bounds. Shrinking a 3 by 4 array to 3 by 2 keeps elements 0 to
// 5 and clears 6 to 11; growing adds zeroed or initialised elements. An array whose data was
// destroyed gets a new block.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* psaboundNew)
{
    if (psa == nullptr || psaboundNew == nullptr) return E_INVALIDARG;
    if (psa->cLocks > 0) return DISP_E_ARRAYISLOCKED;
    // Only the last dimension (stored first) changes; it varies slowest, so the elements that
    // stay keep their places.
    std::vector<SAFEARRAYBOUND> bounds(psa->rgsabound, psa->rgsabound + psa->cDims);
    bounds[0] = *psaboundNew;
    ULONG newTotal = 0;
    if (!CountElements(bounds.data(), psa->cDims, psa->cbElements, &newTotal)) return E_OUTOFMEMORY;
    const ULONG oldTotal = psa->pvData != nullptr ? TotalElements(psa) : 0;

    void* data = AllocateData(newTotal, psa->cbElements);
    if (data == nullptr) return E_OUTOFMEMORY;
    const ULONG kept = std::min(oldTotal, newTotal);
    // Kept elements move as raw bytes and ownership goes with them, so they must not be cleared in
    // the old block.
    if (kept > 0) std::memcpy(data, psa->pvData, std::size_t(kept) * psa->cbElements);
    for (ULONG i = newTotal; i < oldTotal; ++i) ClearElement(psa, ElementAt(psa, i));
    std::free(psa->pvData);
    psa->pvData = data;
    // Set only after the last step that can fail, so an error leaves the old array whole.
    psa->rgsabound[0] = *psaboundNew;
    if (PrefixOf(psa)->vt == VT_RECORD) {
        for (ULONG i = kept; i < newTotal; ++i) PrefixOf(psa)->recordInfo->RecordInit(ElementAt(psa, i));
    }
    return S_OK;
}
