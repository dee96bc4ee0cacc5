#include "device/model/ValueValidators.h"

#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/config/DataItemChildDefinitions.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/automation/ComVariant.h"
#include "platform/text/Decimal.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>

static_assert(std::is_same_v<decltype(&RangeValidator), DtmLib::ValidatorFunction>);
static_assert(std::is_same_v<decltype(&LengthValidator), DtmLib::ValidatorFunction>);

namespace {

constexpr wchar_t kRangeValidation[] = L"rangeValidation";
constexpr wchar_t kLengthValidation[] = L"lengthValidation";

// The validator entry of the item, or null.
DtmLib::ValidatorElementDefinition* FindEntry(const wchar_t* itemName, DtmLib::DtmConfigurationHelper* helper,
                                              const wchar_t* validator)
{
    if (itemName == nullptr || helper == nullptr) return nullptr;
    DtmLib::DataItemDefinition* item = helper->GetDataItemDefinition(itemName);
    return item != nullptr ? item->GetValidator(validator) : nullptr;
}

// The VARIANT type a range is compared in, by the item's data type.
VARTYPE ComparisonType(DtmLib::DataItemType type)
{
    switch (type) {
    case DtmLib::DataItemType::Bit: return VT_UI1;
    case DtmLib::DataItemType::Bool: return VT_BOOL;
    case DtmLib::DataItemType::UInt8: return VT_I2;
    case DtmLib::DataItemType::Int16:
    case DtmLib::DataItemType::UInt16: return VT_I4;
    case DtmLib::DataItemType::Int32:
    case DtmLib::DataItemType::UInt32: return VT_I8;
    default: return VT_R4;
    }
}

bool IsInterface(const VARIANT& value) { return value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH; }

// Converts in place; floats take the user's decimal separator, and a point too.
bool Convert(CComVariant& value, VARTYPE type)
{
    if (IsInterface(value)) return false;
    if (type == VT_R4) return SUCCEEDED(DtmLib::VariantChangeTypeFloat(&value, &value)) && !std::isnan(value.fltVal);
    return SUCCEEDED(VariantChangeType(&value, &value, 0, type));
}

// Whether typed text is a number as it stands: blanks around, an optional "-", digits and, for a
// float, one decimal separator (the user's, or a point) with digits after it and an exponent. The
// conversion would read "12,5" as 125 (a thousands separator) and round "1.5" for a whole number:
// such text is refused, never checked as another number.
bool IsPlainNumberText(const VARIANT& value, VARTYPE type)
{
    if (value.vt != VT_BSTR || type == VT_BOOL) return true;
    std::wstring_view text(value.bstrVal != nullptr ? value.bstrVal : L"", SysStringLen(value.bstrVal));
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
    const auto digits = [&text] {
        std::size_t count = 0;
        while (count < text.size() && text[count] >= L'0' && text[count] <= L'9') ++count;
        text.remove_prefix(count);
        return count;
    };
    const auto sign = [&text] {
        if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) text.remove_prefix(1);
    };
    if (!text.empty() && text.front() == L'-') text.remove_prefix(1);
    const std::size_t whole = digits();
    if (type != VT_R4) return whole > 0 && text.empty();
    const std::wstring separator = DtmLib::GetUserDecimalSeparator();
    std::size_t fraction = 0;
    if (!separator.empty() && text.substr(0, separator.size()) == separator) {
        text.remove_prefix(separator.size());
        fraction = digits();
    } else if (!text.empty() && text.front() == L'.') {
        text.remove_prefix(1);
        fraction = digits();
    }
    if (whole == 0 && fraction == 0) return false;
    if (!text.empty() && (text.front() == L'e' || text.front() == L'E')) {
        text.remove_prefix(1);
        sign();
        if (digits() == 0) return false;
    }
    return text.empty();
}

// -1, 0 or 1 as a is below, equal to or above b (both of the comparison type).
int Compare(const VARIANT& a, const VARIANT& b)
{
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (a.vt) {
    case VT_UI1: return order(a.bVal, b.bVal);
    case VT_BOOL: return order(a.boolVal, b.boolVal);
    case VT_I2: return order(a.iVal, b.iVal);
    case VT_I4: return order(a.lVal, b.lVal);
    case VT_I8: return order(a.llVal, b.llVal);
    default: return order(a.fltVal, b.fltVal);
    }
}

void SetError(BSTR* error, const std::wstring& text)
{
    if (error != nullptr) *error = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

VARIANT_BOOL CheckRange(const wchar_t* itemName, IGenericDtm* dtm, CComVariant& value, BSTR* error,
                        DtmLib::DtmConfigurationHelper* helper)
{
    DtmLib::ValidatorElementDefinition* entry = FindEntry(itemName, helper, kRangeValidation);
    if (entry == nullptr || dtm == nullptr) return VARIANT_FALSE;
    CComVariant min = entry->GetAttributeAsVariant(L"min");
    CComVariant max = entry->GetAttributeAsVariant(L"max");
    const std::wstring errorText = entry->GetAttribute(L"errorString");
    const VARTYPE type = ComparisonType(helper->GetDataItemDefinition(itemName)->GetDataType());
    if (!Convert(min, type) || !Convert(max, type)) return VARIANT_FALSE;
    CComVariant typed = value;
    if (!Convert(value, type)) return VARIANT_FALSE;
    if (!IsPlainNumberText(typed, type)) {
        // The text's own fault first: "1.5" lies within 0 to 63, it is no whole number.
        const std::wstring text = typed.bstrVal != nullptr ? std::wstring(typed.bstrVal) : std::wstring();
        const std::wstring fault = type == VT_R4 ? L"' is not a number as written" : L"' is not a whole number";
        SetError(error, L"'" + text + fault + (errorText.empty() ? L"" : L". " + errorText));
        return VARIANT_FALSE;
    }
    if (Compare(value, max) > 0 || Compare(value, min) < 0) {
        SetError(error, errorText);
        return VARIANT_FALSE;
    }
    return VARIANT_TRUE;
}

VARIANT_BOOL CheckLength(const wchar_t* itemName, CComVariant& value, BSTR* error,
                         DtmLib::DtmConfigurationHelper* helper)
{
    DtmLib::ValidatorElementDefinition* entry = FindEntry(itemName, helper, kLengthValidation);
    if (entry == nullptr) return VARIANT_TRUE;
    const auto min = static_cast<std::uint32_t>(wren::ParseDecimalInt(entry->GetAttribute(L"min")));
    const auto max = static_cast<std::uint32_t>(wren::ParseDecimalInt(entry->GetAttribute(L"max")));
    if (IsInterface(value)) return VARIANT_FALSE;
    CComVariant text;
    if (FAILED(DtmLib::VariantChangeTypeString(&value, &text)) || text.vt != VT_BSTR) return VARIANT_TRUE;
    const std::uint32_t length = SysStringLen(text.bstrVal);
    if (length < min || length > max) {
        SetError(error, entry->GetAttribute(L"errorString"));
        return VARIANT_FALSE;
    }
    return VARIANT_TRUE;
}

// Runs a check on the validator's own copy of the value, which is cleared afterwards; a check
// that fails refuses the value (logged).
template <class Check>
VARIANT_BOOL Guarded(const char* validator, VARIANT& value, Check check)
{
    CComVariant owned;
    (void)owned.Attach(&value);
    try {
        return check(owned);
    } catch (const std::exception& failure) {
        DTM_LOG_ERROR(std::string(validator) + " failed: " + failure.what());
    } catch (...) {
        DTM_LOG_ERROR(std::string(validator) + " failed");
    }
    return VARIANT_FALSE;
}

}  // namespace

extern "C" {

WREN_EXPORT VARIANT_BOOL RangeValidator(const wchar_t* itemName, IGenericDtm* dtm, VARIANT value, BSTR* error,
                                        DtmLib::DtmConfigurationHelper* helper)
{
    return Guarded(__func__, value,
                   [&](CComVariant& owned) { return CheckRange(itemName, dtm, owned, error, helper); });
}

WREN_EXPORT VARIANT_BOOL LengthValidator(const wchar_t* itemName, IGenericDtm*, VARIANT value, BSTR* error,
                                         DtmLib::DtmConfigurationHelper* helper)
{
    return Guarded(__func__, value, [&](CComVariant& owned) { return CheckLength(itemName, owned, error, helper); });
}

}  // extern "C"
