/*
 * Two static functions do the work and keep no state: Convert changes a value's type, and
 * AccessTypeOf looks up an access name. The vtable methods and the late-bound forms only unpack
 * their arguments and end in one of them, GetAccessTypeLate by way of GetAccessType. The one
 * stored value, m_dataType, is written by put_DataType and read by get_DataType.
 */
#include "controls/text/DataTypeController.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/Locale.h"
#include "platform/usercontrol/RuntimeFunctions.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <string>

namespace {

struct TypeRow {
    const wchar_t* name;
    VARTYPE vt;
};

// Names must stay lower case here: Convert lower-cases the requested name before comparing, so an
// entry with a capital would not be found.
constexpr std::array<TypeRow, 6> kTypes{{
    {L"int16", VT_I2},
    {L"int32", VT_I4},
    {L"float", VT_R8},
    {L"bool", VT_BOOL},
    {L"boolean", VT_BOOL},
    {L"byte", VT_UI1},
}};

struct AccessRow {
    const wchar_t* name;
    AccessType access;
};

constexpr std::array<AccessRow, 3> kAccess{{
    {L"Read", AccessType::ReadOnly},
    {L"Write", AccessType::WriteOnly},
    {L"ReadWrite", AccessType::ReadWrite},
}};

// Goes by the exact type tag, so text holding digits, a VT_BOOL and a by-reference variant do not
// count as numbers.
bool IsNumber(const VARIANT& v)
{
    switch (v.vt) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_DECIMAL:
    case VT_CY: return true;
    default: return false;
    }
}

}  // namespace

// The result is initialised, not cleared, so it must own nothing on entry or that content leaks.
// On success the caller owns what it holds.
HRESULT DataTypeController::Convert(const VARIANT& value, std::wstring_view typeName, VARIANT* result)
{
    if (result == nullptr) return E_POINTER;
    VariantInit(result);
    std::wstring lower(typeName);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
    const auto row = std::find_if(kTypes.begin(), kTypes.end(), [&](const TypeRow& r) { return lower == r.name; });
    if (row == kTypes.end()) {
        std::wstring text;
        const HRESULT hr = wren::rt::CStr(value, &text);
        if (FAILED(hr)) return hr;
        result->vt = VT_BSTR;
        // The length is passed so that embedded nulls survive. Empty text still gets an allocated
        // string, which is why null can only mean that memory ran out.
        result->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return result->bstrVal != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // The number 300 becomes a VT_I2 under "int16" but fails with DISP_E_OVERFLOW under "byte".
    return VariantChangeTypeEx(result, &value, LOCALE_USER_DEFAULT, 0, row->vt);
}

AccessType DataTypeController::AccessTypeOf(std::wstring_view name)
{
    const auto row = std::find_if(kAccess.begin(), kAccess.end(), [&](const AccessRow& r) { return name == r.name; });
    return row == kAccess.end() ? AccessType::ReadOnly : row->access;
}

STDMETHODIMP DataTypeController::get_DataType(VARIANT* dataType)
{
    if (dataType == nullptr) return E_POINTER;
    VariantInit(dataType);
    // The tag is tested before the value, so a stored text "1" or True comes back unchanged.
    if (IsNumber(m_dataType)) {
        double number = 0;
        if (SUCCEEDED(wren::rt::CDbl(m_dataType, &number)) && number == 1) {
            return CComVariant(L"String").Detach(dataType);
        }
    }
    return VariantCopy(dataType, &m_dataType);
}

STDMETHODIMP DataTypeController::put_DataType(VARIANT dataType)
{
    // A reference is kept as the value it points to.
    return VariantCopyInd(&m_dataType, &dataType);
}

STDMETHODIMP DataTypeController::MatchType(VARIANT* newValue, BSTR* strType, VARIANT* result)
{
    if (newValue == nullptr) return E_POINTER;
    const std::wstring_view type =
        strType != nullptr && *strType != nullptr ? std::wstring_view(*strType, SysStringLen(*strType)) : L"";
    return Convert(*newValue, type, result);
}

STDMETHODIMP DataTypeController::GetAccessType(BSTR* strAccessType, LONG* result)
{
    if (result == nullptr) return E_POINTER;
    const std::wstring_view name = strAccessType != nullptr && *strAccessType != nullptr
                                       ? std::wstring_view(*strAccessType, SysStringLen(*strAccessType))
                                       : L"";
    *result = static_cast<LONG>(AccessTypeOf(name));
    return S_OK;
}

HRESULT DataTypeController::MatchTypeLate(VARIANT newValue, VARIANT strType, VARIANT* result)
{
    std::wstring type;
    // An omitted late-bound argument arrives as VT_ERROR; skipping it leaves the name empty, which
    // Convert answers with text.
    if (strType.vt != VT_ERROR && strType.vt != VT_EMPTY) {
        const HRESULT hr = wren::rt::CStr(strType, &type);
        if (FAILED(hr)) return hr;
    }
    return Convert(newValue, type, result);
}

HRESULT DataTypeController::GetAccessTypeLate(BSTR strAccessType, LONG* result)
{
    return GetAccessType(&strAccessType, result);
}
