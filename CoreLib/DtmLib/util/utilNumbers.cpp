// Numbers in the user's locale.
#include "DtmLib/util/util.h"

#include "DtmLib/logging/BlockEntryLog.h"

#include "platform/automation/Locale.h"

namespace DtmLib {

namespace {

// Converts VARIANT values to numbers and to text while exchanging "." with the user's decimal
// separator. VariantChangeTypeFloat puts the separator into the source string before the
// conversion, and VariantChangeTypeString takes it out of the result afterwards. Both use
// ReplaceAll for the text and ReplaceBstr to swap the string inside the VARIANT. The separator is
// asked for on every call, so a changed user setting is picked up.
constexpr int kDecimalSeparatorCapacity = 20;  // LOCALE_SDECIMAL holds at most 19 characters

std::wstring ReplaceAll(const std::wstring& text, std::wstring_view from, std::wstring_view to)
{
    // An empty from would be found at every position without start moving on, so the loop below
    // would never end.
    if (from.empty() || from == to) {
        return text;
    }
    std::wstring result;
    result.reserve(text.size());
    std::size_t start = 0;
    // The search runs over the source text and not the result, so inserted text is never searched
    // again. "1.2.3" with "." to "," gives "1,2,3".
    for (std::size_t found; (found = text.find(from, start)) != std::wstring::npos; start = found + from.size()) {
        result.append(text, start, found - start);
        result.append(to);
    }
    result.append(text, start, std::wstring::npos);
    return result;
}

// Replaces the string of a VT_BSTR variant by a new one; false when out of memory.
bool ReplaceBstr(VARIANT* value, const std::wstring& text)
{
    // The new string is allocated before the old one is freed, so a failed allocation leaves the
    // VARIANT with its valid old string.
    BSTR fresh = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (fresh == nullptr) {
        return false;
    }
    SysFreeString(value->bstrVal);
    value->bstrVal = fresh;
    return true;
}

}  // namespace

std::wstring GetUserDecimalSeparator()
{
    wchar_t buffer[kDecimalSeparatorCapacity] = {};
    if (GetLocaleInfo(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, kDecimalSeparatorCapacity) <= 0) {
        // With "." as the fallback, both separator conversions return their text unchanged.
        return L".";
    }
    return buffer;
}

std::wstring ToLocaleDecimalSeparator(const std::wstring& number)
{
    return ReplaceAll(number, L".", GetUserDecimalSeparator());
}

std::wstring FromLocaleDecimalSeparator(const std::wstring& number)
{
    return ReplaceAll(number, GetUserDecimalSeparator(), L".");
}

HRESULT VariantChangeTypeFloat(VARIANT* result, VARIANT* value)
{
    DTM_SCOPE_TRACE("DtmLib::VariantChangeTypeFloat");
    if (result == nullptr || value == nullptr) {
        return E_POINTER;
    }
    // The conversion reads text by the user's locale: where the separator is a comma, "1.5" must
    // first become "1,5". The caller's string stays rewritten even if the conversion then fails.
    if (value->vt == VT_BSTR && !ReplaceBstr(value, ToLocaleDecimalSeparator(wren::BstrToWString(value->bstrVal)))) {
        return E_OUTOFMEMORY;
    }
    return VariantChangeType(result, value, 0, VT_R4);
}

HRESULT VariantChangeTypeString(VARIANT* value, VARIANT* result)
{
    DTM_SCOPE_TRACE("DtmLib::VariantChangeTypeString");
    if (result == nullptr || value == nullptr) {
        return E_POINTER;
    }
    // Read before the conversion, because result and value may be the same VARIANT, whose type
    // would then already be VT_BSTR.
    const VARTYPE sourceType = value->vt;
    const HRESULT hr = VariantChangeType(result, value, 0, VT_BSTR);
    if (SUCCEEDED(hr) && (sourceType == VT_R4 || sourceType == VT_BSTR) &&
        !ReplaceBstr(result, FromLocaleDecimalSeparator(wren::BstrToWString(result->bstrVal)))) {
        return E_OUTOFMEMORY;
    }
    return hr;
}

}  // namespace DtmLib
