/*
 * Implements record types described at run time by a size and a list of typed fields at byte
 * offsets. Create validates the layout once, and the other methods rely on that when they turn
 * offsets into typed pointers. Strings, interface pointers and variants inside a record are owned
 * by it, so clearing, copying and storing go field by field through ClearField, CopyField and
 * ForgetField, while scalars move as plain bytes. A record must be zeroed by RecordInit or
 * RecordCreate before it is cleared, copied into or given a field value.
 */
#include "platform/automation/RecordType.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

namespace {

// Returns 0 for a type that cannot be a field, which Create turns into E_INVALIDARG.
ULONG FieldBytes(VARTYPE vt)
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
    case VT_BSTR: return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH: return sizeof(IUnknown*);
    case VT_VARIANT: return sizeof(VARIANT);
    default: return 0;
    }
}

// Eight-byte types ask the compiler, since their alignment can be smaller than their size on some
// 32-bit targets. For the smaller scalars size and alignment agree. An unsupported type would give
// 0, so Create must reject it before dividing by the result.
ULONG FieldAlignment(VARTYPE vt)
{
    switch (vt) {
    case VT_BSTR: return alignof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH: return alignof(IUnknown*);
    case VT_VARIANT: return alignof(VARIANT);
    case VT_I8:
    case VT_UI8:
    case VT_CY: return alignof(LONGLONG);
    case VT_R8:
    case VT_DATE: return alignof(DOUBLE);
    default: return FieldBytes(vt);
    }
}

bool IsInterface(VARTYPE vt) { return vt == VT_UNKNOWN || vt == VT_DISPATCH; }
bool OwnsResources(VARTYPE vt) { return vt == VT_BSTR || vt == VT_VARIANT || IsInterface(vt); }

unsigned char* FieldAt(PVOID record, const RecordField& field)
{
    return static_cast<unsigned char*>(record) + field.offset;
}

// Releases what the field owns and leaves it null or VT_EMPTY; scalar fields are left alone.
[[nodiscard]] HRESULT ClearField(PVOID record, const RecordField& field)
{
    unsigned char* p = FieldAt(record, field);
    switch (field.vt) {
    case VT_BSTR: {
        auto* s = reinterpret_cast<BSTR*>(p);
        SysFreeString(*s);
        *s = nullptr;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        auto* u = reinterpret_cast<IUnknown**>(p);
        if (*u != nullptr) (*u)->Release();
        *u = nullptr;
        return S_OK;
    }
    case VT_VARIANT: return VariantClear(reinterpret_cast<VARIANT*>(p));
    default: return S_OK;
    }
}

// Fills the zeroed resource field of dst with a copy of src's.
[[nodiscard]] HRESULT CopyField(PVOID src, PVOID dst, const RecordField& field)
{
    const unsigned char* from = FieldAt(src, field);
    unsigned char* to = FieldAt(dst, field);
    switch (field.vt) {
    case VT_BSTR: {
        BSTR s = *reinterpret_cast<const BSTR*>(from);
        if (s == nullptr) return S_OK;
        // Copies by stored length, so embedded null characters survive.
        BSTR copy = SysAllocStringLen(s, SysStringLen(s));
        if (copy == nullptr) return E_OUTOFMEMORY;
        *reinterpret_cast<BSTR*>(to) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* u = *reinterpret_cast<IUnknown* const*>(from);
        if (u != nullptr) u->AddRef();
        *reinterpret_cast<IUnknown**>(to) = u;
        return S_OK;
    }
    // VariantCopy clears its destination first, so the field must already hold a valid variant;
    // ForgetField sees to that in RecordCopy.
    case VT_VARIANT: return VariantCopy(reinterpret_cast<VARIANT*>(to), reinterpret_cast<const VARIANT*>(from));
    default: return S_OK;
    }
}

// Puts a null or VT_EMPTY value into a resource field without releasing what it held.
void ForgetField(PVOID record, const RecordField& field)
{
    unsigned char* p = FieldAt(record, field);
    if (field.vt == VT_VARIANT) {
        VariantInit(reinterpret_cast<VARIANT*>(p));
    } else if (OwnsResources(field.vt)) {
        std::memset(p, 0, FieldBytes(field.vt));
    }
}

}  // namespace

// Accepts a layout when its size is not zero, its fields have unique non-empty names and supported
// types, and each field is aligned, inside the record and clear of the others. Gaps between fields
// are allowed.
HRESULT RecordType::Create(const RecordDescription& description, IRecordInfo** info)
{
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    if (description.size == 0) return E_INVALIDARG;
    ULONG alignment = 1;
    std::set<std::wstring> names;
    std::vector<std::pair<ULONG, ULONG>> spans;
    for (const RecordField& field : description.fields) {
        const ULONG bytes = FieldBytes(field.vt);
        if (field.name.empty() || bytes == 0 || !names.insert(field.name).second) return E_INVALIDARG;
        // Added in 64 bits, because an offset near the top of the ULONG range would wrap around
        // and pass the check.
        if (std::uint64_t(field.offset) + bytes > description.size) return E_INVALIDARG;
        const ULONG fieldAlignment = FieldAlignment(field.vt);
        if (field.offset % fieldAlignment != 0) return E_INVALIDARG;
        alignment = std::max(alignment, fieldAlignment);
        spans.emplace_back(field.offset, bytes);
    }
    // Records lie back to back in arrays: the size keeps every field of the next one aligned.
    if (description.size % alignment != 0) return E_INVALIDARG;
    // Once sorted by offset, comparing neighbours is enough to find an overlap. A 4-byte field at
    // 0 and a 2-byte field at 2 fail because 2 < 0 + 4; a second field at 4 passes.
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].first + spans[i - 1].second) return E_INVALIDARG;
    }
    try {
        CComPtr<CComObject<RecordType>> created = MakeComObject<RecordType>(description);
        if (!created) return E_OUTOFMEMORY;
        *info = created.Detach();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CreateRecordInfo(const RecordDescription& description, IRecordInfo** info)
{
    return RecordType::Create(description, info);
}

// The match is exact and case-sensitive. The name must not be null, which callers check first; the
// result points into this object's description and lives as long as it does.
const RecordField* RecordType::FindField(LPCOLESTR name) const
{
    for (const RecordField& field : m_description.fields) {
        if (field.name == name) return &field;
    }
    return nullptr;
}

// Expects raw storage: anything the memory owned before is overwritten without being released.
// Zero bytes serve as null pointers, VT_EMPTY variants and zero scalars alike.
STDMETHODIMP RecordType::RecordInit(PVOID pvNew)
{
    if (pvNew == nullptr) return E_INVALIDARG;
    std::memset(pvNew, 0, m_description.size);
    return S_OK;
}

STDMETHODIMP RecordType::RecordClear(PVOID pvExisting)
{
    if (pvExisting == nullptr) return E_INVALIDARG;
    HRESULT result = S_OK;
    for (const RecordField& field : m_description.fields) {
        const HRESULT hr = ClearField(pvExisting, field);
        // Keeps the first failure but goes on, so one field that cannot be cleared does not leave
        // the later ones unreleased.
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    return result;
}

STDMETHODIMP RecordType::RecordCopy(PVOID pvExisting, PVOID pvNew)
{
    if (pvExisting == nullptr || pvNew == nullptr) return E_INVALIDARG;
    // Without this exit the record would be cleared and rebuilt for nothing.
    if (pvExisting == pvNew) return S_OK;
    // Build the copy aside, so that a failure leaves the destination as it was.
    void* copy = std::malloc(m_description.size);
    if (copy == nullptr) return E_OUTOFMEMORY;
    // Brings over the scalars and the padding. The resource fields now alias the source's, so all
    // of them are forgotten before the first CopyField; otherwise the cleanup after a failure
    // would release what the source still owns.
    std::memcpy(copy, pvExisting, m_description.size);
    for (const RecordField& field : m_description.fields) ForgetField(copy, field);
    for (const RecordField& field : m_description.fields) {
        const HRESULT hr = CopyField(pvExisting, copy, field);
        if (FAILED(hr)) {
            // Fields not reached yet are null or VT_EMPTY, so clearing a half-built copy releases
            // just what was copied.
            RecordClear(copy);
            std::free(copy);
            return hr;
        }
    }
    // Releases the old contents, so pvNew must be an initialised record and not raw memory.
    RecordClear(pvNew);
    std::memcpy(pvNew, copy, m_description.size);
    // The bytes copied above carried ownership into pvNew, so the buffer is freed without clearing
    // its fields.
    std::free(copy);
    return S_OK;
}

STDMETHODIMP RecordType::GetGuid(GUID* pguid)
{
    if (pguid == nullptr) return E_INVALIDARG;
    *pguid = m_description.guid;
    return S_OK;
}

STDMETHODIMP RecordType::GetName(BSTR* pbstrName)
{
    if (pbstrName == nullptr) return E_INVALIDARG;
    *pbstrName = SysAllocStringLen(m_description.name.data(), static_cast<UINT>(m_description.name.size()));
    return *pbstrName != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP RecordType::GetSize(ULONG* pcbSize)
{
    if (pcbSize == nullptr) return E_INVALIDARG;
    *pcbSize = m_description.size;
    return S_OK;
}

STDMETHODIMP RecordType::GetTypeInfo(ITypeInfo** ppTypeInfo)
{
    if (ppTypeInfo != nullptr) *ppTypeInfo = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP RecordType::GetField(PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField)
{
    if (pvData == nullptr || szFieldName == nullptr || pvarField == nullptr) return E_INVALIDARG;
    const RecordField* field = FindField(szFieldName);
    if (field == nullptr) return TYPE_E_ELEMENTNOTFOUND;
    // The caller's variant must be initialised, since its old value is released here. This comes
    // after the lookup, so an unknown field name leaves it untouched.
    const HRESULT hr = VariantClear(pvarField);
    if (FAILED(hr)) return hr;
    const unsigned char* p = FieldAt(pvData, *field);
    switch (field->vt) {
    case VT_VARIANT: return VariantCopy(pvarField, reinterpret_cast<const VARIANT*>(p));
    case VT_BSTR: {
        BSTR s = *reinterpret_cast<const BSTR*>(p);
        // A null string stays null in the result, which is still typed VT_BSTR; it is not reported
        // as a failure.
        BSTR copy = s != nullptr ? SysAllocStringLen(s, SysStringLen(s)) : nullptr;
        if (s != nullptr && copy == nullptr) return E_OUTOFMEMORY;
        pvarField->vt = VT_BSTR;
        pvarField->bstrVal = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* u = *reinterpret_cast<IUnknown* const*>(p);
        if (u != nullptr) u->AddRef();
        pvarField->vt = field->vt;
        pvarField->punkVal = u;
        return S_OK;
    }
    default:
        pvarField->vt = field->vt;
        // The members of the variant's value union share one address, so copying the field's own
        // width fills the right member: 2 bytes for VT_BOOL, 8 for VT_R8.
        std::memcpy(&pvarField->llVal, p, FieldBytes(field->vt));
        return S_OK;
    }
}

STDMETHODIMP RecordType::GetFieldNoCopy(PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField, PVOID* ppvDataCArray)
{
    // Stays null on success too, as fields here are single values and not C arrays.
    if (ppvDataCArray != nullptr) *ppvDataCArray = nullptr;
    if (pvData == nullptr || szFieldName == nullptr || pvarField == nullptr) return E_INVALIDARG;
    const RecordField* field = FindField(szFieldName);
    if (field == nullptr) return TYPE_E_ELEMENTNOTFOUND;
    const HRESULT hr = VariantClear(pvarField);
    if (FAILED(hr)) return hr;
    // A VT_I4 field, for example, comes back as VT_BYREF | VT_I4 pointing into the record. Nothing
    // is copied or given an extra reference, so the variant is valid while the record keeps that
    // field.
    pvarField->vt = static_cast<VARTYPE>(VT_BYREF | field->vt);
    pvarField->byref = FieldAt(pvData, *field);
    return S_OK;
}

// Shared body of PutField and PutFieldNoCopy. It first builds an owned value of the field's type,
// then clears the field, then moves the value in. With takeOver the caller's variant gives up its
// contents; otherwise it is only read.
HRESULT RecordType::StoreField(PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField, bool takeOver)
{
    if (pvData == nullptr || szFieldName == nullptr || pvarField == nullptr) return E_INVALIDARG;
    const RecordField* field = FindField(szFieldName);
    if (field == nullptr) return TYPE_E_ELEMENTNOTFOUND;

    // value: an owned value of the field's type (any type for VT_VARIANT fields).
    VARIANT value;
    VariantInit(&value);
    const bool byReference = (pvarField->vt & VT_BYREF) != 0;
    // A value can be moved as it is when it needs no conversion and is held directly; by-reference
    // data belongs to someone else and has to be copied.
    if (takeOver && !byReference && (field->vt == VT_VARIANT || pvarField->vt == field->vt)) {
        value = *pvarField;
        // The bits now live in value, so the source is reset without a release, leaving one owner.
        VariantInit(pvarField);
    } else {
        VARIANT direct;
        VariantInit(&direct);
        // Follows a VT_BYREF source to what it points at. Since the copy is made before the field
        // is cleared, a variant from GetFieldNoCopy may refer to the very field being stored.
        HRESULT hr = VariantCopyInd(&direct, pvarField);
        if (SUCCEEDED(hr)) {
            if (field->vt == VT_VARIANT || direct.vt == field->vt) {
                // Ownership moves to value, so direct must not be cleared on this path; the
                // conversion path below makes a separate value and does clear it.
                value = direct;
            } else {
                hr = VariantChangeType(&value, &direct, 0, field->vt);
                VariantClear(&direct);
                if (SUCCEEDED(hr) && value.vt != field->vt) hr = DISP_E_TYPEMISMATCH;
            }
        }
        if (FAILED(hr)) {
            // The field has not been touched yet, so a failed copy or conversion leaves the record
            // as it was.
            VariantClear(&value);
            return hr;
        }
        // The field got its own copy or converted value, so the caller's original is released to
        // keep the promise of taking it over.
        if (takeOver) VariantClear(pvarField);
    }

    const HRESULT cleared = ClearField(pvData, *field);
    if (FAILED(cleared)) {
        VariantClear(&value);
        return cleared;
    }
    // From here the record owns the contents of value, which is therefore not cleared on return.
    unsigned char* p = FieldAt(pvData, *field);
    switch (field->vt) {
    case VT_VARIANT: std::memcpy(p, &value, sizeof value); break;
    case VT_BSTR: *reinterpret_cast<BSTR*>(p) = value.bstrVal; break;
    case VT_UNKNOWN:
    case VT_DISPATCH: *reinterpret_cast<IUnknown**>(p) = value.punkVal; break;
    default: std::memcpy(p, &value.llVal, FieldBytes(field->vt)); break;
    }
    return S_OK;
}

// The flags argument is ignored, here and in PutFieldNoCopy.
STDMETHODIMP RecordType::PutField(ULONG, PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField)
{
    return StoreField(pvData, szFieldName, pvarField, false);
}

STDMETHODIMP RecordType::PutFieldNoCopy(ULONG, PVOID pvData, LPCOLESTR szFieldName, VARIANT* pvarField)
{
    return StoreField(pvData, szFieldName, pvarField, true);
}

// Works in two calls: without an array it reports the number of fields; with one, pcNames gives
// the capacity on entry and the number filled on return. The caller frees the strings.
STDMETHODIMP RecordType::GetFieldNames(ULONG* pcNames, BSTR* rgBstrNames)
{
    if (pcNames == nullptr) return E_INVALIDARG;
    const auto count = static_cast<ULONG>(m_description.fields.size());
    if (rgBstrNames == nullptr) {
        *pcNames = count;
        return S_OK;
    }
    // With three fields and room for two, the first two names are returned and the count is 2,
    // with S_OK.
    const ULONG filled = std::min(*pcNames, count);
    for (ULONG i = 0; i < filled; ++i) {
        const std::wstring& name = m_description.fields[i].name;
        rgBstrNames[i] = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
        if (rgBstrNames[i] == nullptr) {
            // Takes back the names already handed out, so a failed call leaves the caller nothing
            // to free.
            for (ULONG j = 0; j < i; ++j) {
                SysFreeString(rgBstrNames[j]);
                rgBstrNames[j] = nullptr;
            }
            return E_OUTOFMEMORY;
        }
    }
    *pcNames = filled;
    return S_OK;
}

STDMETHODIMP_(BOOL) RecordType::IsMatchingType(IRecordInfo* pRecordInfo)
{
    if (pRecordInfo == nullptr) return FALSE;
    // The same object matches without any calls or string allocation.
    if (pRecordInfo == static_cast<IRecordInfo*>(this)) return TRUE;
    GUID guid{};
    ULONG size = 0;
    BSTR name = nullptr;
    if (FAILED(pRecordInfo->GetGuid(&guid)) || FAILED(pRecordInfo->GetSize(&size)) ||
        FAILED(pRecordInfo->GetName(&name))) {
        SysFreeString(name);
        return FALSE;
    }
    // Compares identity, size and name but not the fields, which lets it work with any
    // implementation of the interface. A null name counts as empty.
    const bool same = guid == m_description.guid && size == m_description.size &&
                      std::wstring_view(name ? name : L"", SysStringLen(name)) == m_description.name;
    SysFreeString(name);
    return same ? TRUE : FALSE;
}

// Returns null when memory runs out. The record is to be given back through RecordDestroy, which
// releases its fields and frees it with the matching std::free.
STDMETHODIMP_(PVOID) RecordType::RecordCreate()
{
    // calloc: a record of zeroes is an initialised record.
    return std::calloc(1, m_description.size);
}

STDMETHODIMP RecordType::RecordCreateCopy(PVOID pvSource, PVOID* ppvDest)
{
    if (ppvDest == nullptr) return E_INVALIDARG;
    *ppvDest = nullptr;
    if (pvSource == nullptr) return E_INVALIDARG;
    PVOID record = RecordCreate();
    if (record == nullptr) return E_OUTOFMEMORY;
    // The new record is zeroed, which makes it a valid destination for RecordCopy.
    const HRESULT hr = RecordCopy(pvSource, record);
    if (FAILED(hr)) {
        // Freeing is enough, because a failed RecordCopy leaves the destination zeroed and owning
        // nothing.
        std::free(record);
        return hr;
    }
    *ppvDest = record;
    return S_OK;
}

STDMETHODIMP RecordType::RecordDestroy(PVOID pvRecord)
{
    if (pvRecord == nullptr) return S_OK;
    const HRESULT hr = RecordClear(pvRecord);
    // Frees the memory even when a field could not be cleared, so the caller must not use or
    // destroy the record again after a failure code.
    std::free(pvRecord);
    return hr;
}
