/*
 * Decides whether a value may be accepted for a data item, by the rules of the item's validator
 * entries in the configuration. Each exported function passes its value to Guarded, which owns it
 * for the call and turns an exception into a refusal, and through it to the matching Check
 * function. That function finds its entry with FindEntry, converts and compares the value, and may
 * leave an error text for the caller. The enumeration and sensor limit checks also read values
 * through the DTM, from the device while connected and from the offline data set otherwise.
 */
#include "device/model/ValueValidators.h"

#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/config/DataItemChildDefinitions.h"
#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"
#include "hartlib/HartUnits.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/text/Decimal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The exports have C linkage, so a changed parameter list could go unnoticed by the linker; these
// checks make it fail the build instead.
static_assert(std::is_same_v<decltype(&RangeValidator), DtmLib::ValidatorFunction>);
static_assert(std::is_same_v<decltype(&LengthValidator), DtmLib::ValidatorFunction>);
static_assert(std::is_same_v<decltype(&EnumerationValidator), DtmLib::ValidatorFunction>);
static_assert(std::is_same_v<decltype(&SensorLimitsValidator), DtmLib::ValidatorFunction>);

namespace {

// Entry names as the configuration spells them; FindEntry looks the entries up by this text.
constexpr wchar_t kRangeValidation[] = L"rangeValidation";
constexpr wchar_t kLengthValidation[] = L"lengthValidation";
constexpr wchar_t kEnumValidation[] = L"enumValidation";
constexpr wchar_t kSensorLimitsValidation[] = L"sensorLimitsValidation";
// A limit converted between units is compared with this much room, relative to its size.
constexpr double kLimitTolerance = 1e-6;

// The validator entry of the item, or null.
DtmLib::ValidatorElementDefinition* FindEntry(const wchar_t* itemName, DtmLib::DtmConfigurationHelper* helper,
                                              const wchar_t* validator)
{
    // No helper, no item and no entry all give null, which CheckRange answers with a refusal and
    // the other checks with acceptance. A result that is not null also proves that the helper and
    // the item exist, which the checks rely on when they use both without a test.
    if (itemName == nullptr || helper == nullptr) return nullptr;
    DtmLib::DataItemDefinition* item = helper->GetDataItemDefinition(itemName);
    return item != nullptr ? item->GetValidator(validator) : nullptr;
}

// The VARIANT type a range is compared in, by the item's data type.
VARTYPE ComparisonType(DtmLib::DataItemType type)
{
    // Most integer types are compared in a wider signed type, so that a value just outside the
    // item's own range still converts and is refused by the comparison, with its text. For a
    // UInt8, -1 fits VT_I2 and falls below a min of 0; as an unsigned byte it would fail to
    // convert and be refused without one.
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

// Object pointers are kept away from the conversions, because VariantChangeType would ask an
// IDispatch object for its default property and so call into it.
bool IsInterface(const VARIANT& value) { return value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH; }

// Converts in place; floats take the user's decimal separator, and a point too.
bool Convert(CComVariant& value, VARTYPE type)
{
    if (IsInterface(value)) return false;
    // NaN must not get through: it is neither below nor above a bound, so Compare would give 0 and
    // the range would accept it.
    if (type == VT_R4) return SUCCEEDED(DtmLib::VariantChangeTypeFloat(&value, &value)) && !std::isnan(value.fltVal);
    return SUCCEEDED(VariantChangeType(&value, &value, 0, type));
}

// Whether typed text is a number as it stands: blanks around, an optional "-", digits and, for a
// float, one decimal separator (the user's, or a point) with digits after it and an exponent. The
// conversion would read "12,5" as 125 (a thousands separator) and round "1.5" for a whole number:
// such text is refused, never checked as another number.
bool IsPlainNumberText(const VARIANT& value, VARTYPE type)
{
    // Only text has a spelling to judge; numeric variants pass. Bool is let through because its
    // texts are words such as "True".
    if (value.vt != VT_BSTR || type == VT_BOOL) return true;
    // SysStringLen gives 0 for a null BSTR, so null is handled as empty text and refused below for
    // want of digits.
    std::wstring_view text(value.bstrVal != nullptr ? value.bstrVal : L"", SysStringLen(value.bstrVal));
    while (!text.empty() && text.front() == L' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == L' ') text.remove_suffix(1);
    // Takes the leading digits off text and returns their count. The view always starts at the
    // first character not yet read, so whatever is left at the end is text that fits no part of a
    // number.
    const auto digits = [&text] {
        std::size_t count = 0;
        while (count < text.size() && text[count] >= L'0' && text[count] <= L'9') ++count;
        text.remove_prefix(count);
        return count;
    };
    // Serves the exponent, where "+" is allowed as well; before the number itself only "-" is
    // taken, so "1e+5" passes and "+5" does not.
    const auto sign = [&text] {
        if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) text.remove_prefix(1);
    };
    if (!text.empty() && text.front() == L'-') text.remove_prefix(1);
    const std::size_t whole = digits();
    // A whole number must use up the text: "1.5" leaves ".5" unread and is refused.
    if (type != VT_R4) return whole > 0 && text.empty();
    const std::wstring separator = DtmLib::GetUserDecimalSeparator();
    std::size_t fraction = 0;
    // The user's separator is tried before the point, and only one of the two is taken. With a
    // comma as separator "12,5" reads as 12 and 5; with a point the comma stays unread and the
    // last line refuses the text.
    if (!separator.empty() && text.substr(0, separator.size()) == separator) {
        text.remove_prefix(separator.size());
        fraction = digits();
    } else if (!text.empty() && text.front() == L'.') {
        text.remove_prefix(1);
        fraction = digits();
    }
    // Digits on one side of the separator are enough: "5." and ".5" pass, "." and "-" do not.
    if (whole == 0 && fraction == 0) return false;
    if (!text.empty() && (text.front() == L'e' || text.front() == L'E')) {
        text.remove_prefix(1);
        sign();
        // An exponent mark needs digits after it, so "1e" and "1e-" are refused.
        if (digits() == 0) return false;
    }
    return text.empty();
}

// -1, 0 or 1 as a is below, equal to or above b (both of the comparison type).
int Compare(const VARIANT& a, const VARIANT& b)
{
    // Both variants must have gone through Convert with the same type, since a.vt alone chooses
    // the union member read from each.
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (a.vt) {
    case VT_UI1: return order(a.bVal, b.bVal);
    case VT_BOOL: return order(a.boolVal, b.boolVal);
    case VT_I2: return order(a.iVal, b.iVal);
    case VT_I4: return order(a.lVal, b.lVal);
    case VT_I8: return order(a.llVal, b.llVal);
    // Reads the float member, so any type that ComparisonType adds needs its own case here.
    default: return order(a.fltVal, b.fltVal);
    }
}

// Hands the caller a new string, or does nothing when the caller wants none. Whatever *error held
// is overwritten without being freed, so a check sets the text once, just before it refuses.
void SetError(BSTR* error, const std::wstring& text)
{
    if (error != nullptr) *error = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Converts both bounds and the value to the item's comparison type, then looks at the spelling of
// the text and last at the interval. The order decides which refusal the user sees.
VARIANT_BOOL CheckRange(const wchar_t* itemName, IGenericDtm* dtm, CComVariant& value, BSTR* error,
                        DtmLib::DtmConfigurationHelper* helper)
{
    DtmLib::ValidatorElementDefinition* entry = FindEntry(itemName, helper, kRangeValidation);
    if (entry == nullptr || dtm == nullptr) return VARIANT_FALSE;
    CComVariant min = entry->GetAttributeAsVariant(L"min");
    CComVariant max = entry->GetAttributeAsVariant(L"max");
    const std::wstring errorText = entry->GetAttribute(L"errorString");
    const VARTYPE type = ComparisonType(helper->GetDataItemDefinition(itemName)->GetDataType());
    // The bounds go through the same conversion as the value, so that all three have the one type
    // Compare needs.
    if (!Convert(min, type) || !Convert(max, type)) return VARIANT_FALSE;
    // Convert overwrites the value, while the spelling test and its message need it as it was
    // typed.
    CComVariant typed = value;
    // Text that does not convert at all, such as "abc", ends here without a message. "1.5" for an
    // Int16 converts to 2 and is caught by the spelling test that follows.
    if (!Convert(value, type)) return VARIANT_FALSE;
    if (!IsPlainNumberText(typed, type)) {
        // The text's own fault first: "1.5" lies within 0 to 63, it is no whole number.
        const std::wstring text = typed.bstrVal != nullptr ? std::wstring(typed.bstrVal) : std::wstring();
        const std::wstring fault = type == VT_R4 ? L"' is not a number as written" : L"' is not a whole number";
        SetError(error, L"'" + text + fault + (errorText.empty() ? L"" : L". " + errorText));
        return VARIANT_FALSE;
    }
    // Both bounds belong to the range: with 0 to 63, 63 passes and 64 is refused.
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
    // The cast makes a negative bound very large: -1 becomes 4294967295, which is harmless as a
    // max but out of reach as a min.
    const auto min = static_cast<std::uint32_t>(wren::ParseDecimalInt(entry->GetAttribute(L"min")));
    const auto max = static_cast<std::uint32_t>(wren::ParseDecimalInt(entry->GetAttribute(L"max")));
    if (IsInterface(value)) return VARIANT_FALSE;
    // The text goes into a variant of its own, so the value keeps its type.
    CComVariant text;
    if (FAILED(DtmLib::VariantChangeTypeString(&value, &text)) || text.vt != VT_BSTR) return VARIANT_TRUE;
    // Counts UTF-16 units without the terminating null; a null BSTR has length 0.
    const std::uint32_t length = SysStringLen(text.bstrVal);
    if (length < min || length > max) {
        SetError(error, entry->GetAttribute(L"errorString"));
        return VARIANT_FALSE;
    }
    return VARIANT_TRUE;
}

// The translation of a text key through the business object; the key itself without one.
std::wstring Translated(IGenericDtm* dtm, const std::wstring& key)
{
    // Each way of getting no translation, an empty one included, falls back to the key, so a
    // message still names the thing it speaks of.
    CComBSTR text;
    if (dtm == nullptr || key.empty() || FAILED(dtm->GetString(CComBSTR(key.c_str()), &text)) || text.Length() == 0) {
        return key;
    }
    return wren::BstrToWString(text);
}

// Whether the DTM is connected to its device.
bool Connected(IGenericDtm* dtm)
{
    // The caller must pass a DTM that is not null. A mode that is missing, or is not a Bool,
    // counts as not connected.
    CComVariant mode;
    VARIANT_BOOL found = VARIANT_FALSE;
    return SUCCEEDED(dtm->GetApplicationData(CComBSTR(L"DATA_MODE"), &mode, &found)) && found != VARIANT_FALSE &&
           mode.vt == VT_BOOL && mode.boolVal != VARIANT_FALSE;
}

// The values the device holds for the items while the DTM is connected (read through the DTM,
// which answers the values it keeps from its cache and reads the others), else those of the
// offline data set; an item whose value cannot be had is left out. A value the device gave with a
// warning is its value all the same.
std::map<std::wstring, CComVariant> HeldValues(IGenericDtm* dtm, const std::vector<std::wstring>& names)
{
    // Stays empty when the DTM cannot supply the record description; callers then find no value
    // for any name, the same as when a read fails.
    std::map<std::wstring, CComVariant> held;
    CComPtr<ITypeInfoProvider> provider;
    CComPtr<IRecordInfo> record;
    // The record description of "DataItem" is needed to build the request arrays, so nothing can
    // be asked without it.
    if (dtm == nullptr || FAILED(dtm->QueryInterface(IID_ITypeInfoProvider, reinterpret_cast<void**>(&provider))) ||
        !provider || FAILED(provider->GetRecordInfo(CComBSTR(L"DataItem"), &record)) || !record) {
        return held;
    }
    // Copies the usable results into the map, so the array can be destroyed afterwards. Only the
    // failure bit rules a result out, and an empty value is left out so that a caller does not
    // take it for a held one.
    const auto take = [&held](SAFEARRAY* results) {
        DtmLib::ItemValueResultCollection read;
        if (results == nullptr || FAILED(DtmLib::ItemValueResultCollection::FromSafeArray(results, read))) return;
        for (const DtmLib::ItemValueResult& result : read) {
            if ((result.GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) == 0 &&
                result.GetValueRef().vt != VT_EMPTY) {
                held[result.name] = result.GetValue();
            }
        }
    };
    // The outcome is ignored because cache simply stays null when the DTM lacks this interface,
    // and ask then skips the offline read.
    CComPtr<IGenericDtm1> cache;
    (void)dtm->QueryInterface(IID_IGenericDtm1, reinterpret_cast<void**>(&cache));
    const auto ask = [&](const std::vector<std::wstring>& items, bool device) {
        if (!device && !cache) return;
        DtmLib::ItemCollection collection;
        for (const std::wstring& name : items) collection.Add(DtmLib::Item(name));
        SAFEARRAY* request = DtmLib::ItemCollection::ToSafeArray(collection, record);
        // Starts as null, so that a call which fails before it sets an array leaves nothing to
        // destroy.
        SAFEARRAY* results = nullptr;
        ULONG status = 0;
        const HRESULT hr =
            device ? dtm->ReadSync(request, &results, &status) : cache->ReadDataFromCache(request, &results, &status);
        // The overall status is not used, since take judges each result by its own. Both arrays
        // belong to this function and are destroyed whether or not the call succeeded.
        if (SUCCEEDED(hr)) take(results);
        if (results != nullptr) SafeArrayDestroy(results);
        if (request != nullptr) SafeArrayDestroy(request);
    };
    if (Connected(dtm)) {
        ask(names, true);
    } else {
        // The offline data set answers an item list only when it holds every item: one at a time.
        for (const std::wstring& name : names) ask({name}, false);
    }
    return held;
}

// The value the offline data set holds for the item; none when it holds none.
std::optional<CComVariant> OfflineValue(IGenericDtm* dtm, const std::wstring& name)
{
    // Unlike HeldValues, asks for the offline data set even while the DTM is connected. The caller
    // must pass a DTM that is not null.
    CComPtr<ITypeInfoProvider> provider;
    CComPtr<IRecordInfo> record;
    if (FAILED(dtm->QueryInterface(IID_ITypeInfoProvider, reinterpret_cast<void**>(&provider))) || !provider ||
        FAILED(provider->GetRecordInfo(CComBSTR(L"DataItem"), &record)) || !record) {
        return std::nullopt;
    }
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(name));
    SAFEARRAY* request = DtmLib::ItemCollection::ToSafeArray(items, record);
    SAFEARRAY* results = nullptr;
    std::optional<CComVariant> value;
    DtmLib::ItemValueResultCollection read;
    // Stricter than HeldValues: only S_OK and a result with plain success count, so a value that
    // comes with a warning is treated as none.
    if (dtm->ReadOffLineItems(request, &results) == S_OK &&
        SUCCEEDED(DtmLib::ItemValueResultCollection::FromSafeArray(results, read)) && !read.empty() &&
        read.GetList().front().GetStatus().IsSuccess() && read.GetList().front().GetValueRef().vt != VT_EMPTY) {
        value = read.GetList().front().GetValue();
    }
    if (results != nullptr) SafeArrayDestroy(results);
    if (request != nullptr) SafeArrayDestroy(request);
    return value;
}

// A whole number as the value gives it (text as it stands: "1.5" or "12,5" is none).
std::optional<std::int64_t> WholeNumber(const VARIANT& value)
{
    // The spelling is tested before the conversion, which would round "1.5" to 2 and let it pass
    // as a code.
    if (IsInterface(value) || !IsPlainNumberText(value, VT_I8)) return std::nullopt;
    CComVariant number;
    if (FAILED(VariantChangeType(&number, &value, 0, VT_I8))) return std::nullopt;
    return number.llVal;
}

// Reads a code as the configuration writes it. Base 0 lets the prefix choose the base: "10" is 10,
// "0x10" is 16 and "010" is 8, so a leading zero changes the number.
std::optional<std::int64_t> Code(const std::wstring& text)
{
    if (text.empty()) return std::nullopt;
    wchar_t* end = nullptr;
    const long long code = std::wcstoll(text.c_str(), &end, 0);
    // The whole text must have been read: "12a" stops at the "a" and gives no code.
    return end != nullptr && *end == L'\0' ? std::optional<std::int64_t>(code) : std::nullopt;
}

// The codes a list of codes ("246 247") names.
std::vector<std::int64_t> Codes(const std::wstring& list)
{
    std::vector<std::int64_t> codes;
    std::wistringstream words(list);
    std::wstring word;
    // Words that are no number are passed over: "246 x 247" gives 246 and 247.
    while (words >> word) {
        if (const auto code = Code(word)) codes.push_back(*code);
    }
    return codes;
}

// Gives a value a form that fits into an error text, with a general phrase for one that has no
// text, so that building the message cannot fail on the value it reports.
std::wstring ValueText(const VARIANT& value)
{
    CComVariant text;
    if (IsInterface(value) || FAILED(DtmLib::VariantChangeTypeString(const_cast<VARIANT*>(&value), &text)) ||
        text.vt != VT_BSTR) {
        return L"the value";
    }
    return wren::BstrToWString(text.bstrVal);
}

// Accepts from the cheapest source to the dearest: the enumeration's own codes, then the entry's
// "also" list, and last the value held, which may mean a read from the device.
VARIANT_BOOL CheckEnumeration(const wchar_t* itemName, IGenericDtm* dtm, CComVariant& value, BSTR* error,
                              DtmLib::DtmConfigurationHelper* helper)
{
    DtmLib::ValidatorElementDefinition* entry = FindEntry(itemName, helper, kEnumValidation);
    if (entry == nullptr) return VARIANT_TRUE;
    DtmLib::DataItemDefinition* item = helper->GetDataItemDefinition(itemName);
    DtmLib::EnumerationDefinition* enumeration = helper->GetEnumerationDefinition(item->GetEnumeration());
    if (enumeration == nullptr) {
        DTM_LOG_ERROR(L"EnumerationValidator: no enumeration " + item->GetEnumeration() + L" for " + itemName);
        return VARIANT_TRUE;  // the device judges
    }
    // From here on code holds a number, so a comparison with an optional that is empty is false.
    const std::optional<std::int64_t> code = WholeNumber(value);
    if (!code) {
        SetError(error, L"'" + ValueText(value) + L"' is not a whole number");
        return VARIANT_FALSE;
    }
    std::wstring taken;
    bool listed = false;
    // Goes through all children even after a match, because the same pass collects the codes and
    // labels for the message.
    for (DtmLib::ConfigurationElementDefinition* child : *enumeration->GetChildren()) {
        const auto* choice = DtmLib::DefinitionCast<DtmLib::EnumItem>(child);
        if (choice == nullptr) continue;
        const std::optional<std::int64_t> entryCode = Code(choice->GetCode());
        // Compares numbers, not spellings, so a choice written "0x0A" matches 10; a choice whose
        // code cannot be read matches nothing.
        listed = listed || entryCode == code;
        taken += (taken.empty() ? L"" : L", ") + choice->GetCode() + L" (" + Translated(dtm, choice->GetLabel()) + L")";
    }
    const std::vector<std::int64_t> also = Codes(entry->GetAttribute(L"also"));
    if (listed || std::find(also.begin(), also.end(), *code) != also.end()) return VARIANT_TRUE;
    // What the device holds goes back unchanged.
    const std::map<std::wstring, CComVariant> held = HeldValues(dtm, {itemName});
    const auto own = held.find(itemName);
    // If the device holds 250 and no list names it, writing 250 back passes while 251 is refused.
    // A held value that is missing or no whole number does not match.
    if (own != held.end() && WholeNumber(own->second) == code) return VARIANT_TRUE;
    // The extra codes have no label in the entry, so the message shows them as bare numbers.
    for (const std::int64_t extra : also) taken += L", " + std::to_wstring(extra);
    SetError(error, std::to_wstring(*code) + L" is no code " + Translated(dtm, item->GetLabel()) +
                        L" takes; it takes " + taken);
    return VARIANT_FALSE;
}

}  // namespace

// A limit as the message shows it: at most two decimals, no trailing zeros.
std::wstring LimitText(double limit)
{
    wchar_t text[64] = {};
    // Always printing two decimals lets the trimming of zeros stop at the point: 100 prints as
    // "100.00" and becomes "100." and then "100", while 73.15 stays whole.
    std::swprintf(text, std::size(text), L"%.2f", limit);
    std::wstring shown = text;
    while (!shown.empty() && shown.back() == L'0') shown.pop_back();
    if (!shown.empty() && shown.back() == L'.') shown.pop_back();
    // A small negative limit such as -0.001 prints as "-0.00" and is trimmed to "-0"; the sign is
    // dropped.
    return shown == L"-0" ? L"0" : shown;
}

// The room is a millionth of the limit's size, but at least 0.000001, so that a limit of 0 has
// some too. Around 850 it is 0.00085: 850.0005 passes and 850.001 does not. It also covers the
// rounding of the number to a 32-bit float, which is far smaller.
bool WithinLimits(double number, double low, double high)
{
    const auto room = [](double limit) { return kLimitTolerance * std::max(1.0, std::fabs(limit)); };
    return number >= low - room(low) && number <= high + room(high);
}

// Looks the code up by its decimal text. A missing helper, item or enumeration gives an empty
// label, which the caller leaves out of its message.
std::wstring UnitsLabel(IGenericDtm* dtm, DtmLib::DtmConfigurationHelper* helper, const std::wstring& unitsItem,
                        int code)
{
    DtmLib::DataItemDefinition* definition = helper != nullptr ? helper->GetDataItemDefinition(unitsItem) : nullptr;
    if (definition == nullptr) return {};
    DtmLib::EnumerationDefinition* names = helper->GetEnumerationDefinition(definition->GetEnumeration());
    return names != nullptr ? Translated(dtm, names->GetEnumLabel(std::to_wstring(code))) : std::wstring();
}

namespace {

// Reads the two limits and both units, collects the units the number may be meant in, and converts
// the limits into each until one pair encloses the number. Only when none does is the value
// refused, with the limits of the first units in the text.
VARIANT_BOOL CheckSensorLimits(const wchar_t* itemName, IGenericDtm* dtm, CComVariant& value, BSTR* error,
                               DtmLib::DtmConfigurationHelper* helper)
{
    DtmLib::ValidatorElementDefinition* entry = FindEntry(itemName, helper, kSensorLimitsValidation);
    if (entry == nullptr) return VARIANT_TRUE;
    const std::wstring errorText = entry->GetAttribute(L"errorString");
    CComVariant typed = value;
    // The spelling is tested before the conversion here, and both failures share one message, so
    // text that is no number is refused with a reason. The copy keeps the typed form for it.
    if (!IsPlainNumberText(typed, VT_R4) || !Convert(value, VT_R4)) {
        SetError(error, L"'" + ValueText(typed) + L"' is not a number as written" +
                            (errorText.empty() ? L"" : L". " + errorText + L"."));
        return VARIANT_FALSE;
    }
    const double number = value.fltVal;
    const std::wstring lowerItem = entry->GetAttribute(L"lower");
    const std::wstring upperItem = entry->GetAttribute(L"upper");
    const std::wstring limitsUnitsItem = entry->GetAttribute(L"limitsUnits");
    DtmLib::DataItemDefinition* item = helper->GetDataItemDefinition(itemName);
    const std::wstring unitsItem = item->GetUnitItem();
    // Asks for all four items together, so that a connected DTM gets a single request.
    std::map<std::wstring, CComVariant> held = HeldValues(dtm, {lowerItem, upperItem, limitsUnitsItem, unitsItem});
    // Passes a missing value through as none and turns one that does not convert into none, so one
    // test below covers both.
    const auto real = [](std::optional<CComVariant> value) -> std::optional<double> {
        CComVariant number;
        if (!value || FAILED(VariantChangeType(&number, &*value, 0, VT_R8))) return std::nullopt;
        return number.dblVal;
    };
    const auto heldReal = [&held, &real](const std::wstring& name) -> std::optional<double> {
        const auto found = held.find(name);
        return real(found == held.end() ? std::nullopt : std::optional<CComVariant>(found->second));
    };
    const std::optional<double> lower = heldReal(lowerItem);
    const std::optional<double> upper = heldReal(upperItem);
    const std::optional<double> limitsUnits = heldReal(limitsUnitsItem);
    const std::optional<double> units = heldReal(unitsItem);
    if (!lower || !upper || !limitsUnits || !units) return VARIANT_TRUE;  // the device judges
    // The value goes with the units the device holds, with those of the offline data set in a
    // download, or with any units the same write sends (the write command judges it in those): it
    // is refused only when it lies outside the limits in every one of them.
    std::vector<int> candidates = {static_cast<int>(*units)};
    // The DTM cannot be null here: HeldValues finds nothing without one, and the check has then
    // already returned.
    if (Connected(dtm)) {
        if (const std::optional<double> offline = real(OfflineValue(dtm, unitsItem))) {
            candidates.push_back(static_cast<int>(*offline));
        }
    }
    if (DtmLib::DataItemDefinition* unitsDefinition = helper->GetDataItemDefinition(unitsItem)) {
        if (DtmLib::EnumerationDefinition* codes =
                helper->GetEnumerationDefinition(unitsDefinition->GetEnumeration())) {
            // The held units usually turn up again in this list; a repeated candidate only repeats
            // a comparison that has already failed.
            for (DtmLib::ConfigurationElementDefinition* child : *codes->GetChildren()) {
                const auto* choice = DtmLib::DefinitionCast<DtmLib::EnumItem>(child);
                if (const std::optional<std::int64_t> code =
                        choice != nullptr ? Code(choice->GetCode()) : std::nullopt) {
                    candidates.push_back(static_cast<int>(*code));
                }
            }
        }
    }
    const int from = static_cast<int>(*limitsUnits);
    std::optional<double> low, high;
    // With limits of -200 to 850 °C, 1500 lies outside in °C but inside -328 to 1562 °F, so it is
    // accepted when °F is among the candidates.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const int to = candidates[i];
        const std::optional<double> inLow = HartLib::ConvertUnit(*lower, from, to);
        const std::optional<double> inHigh = HartLib::ConvertUnit(*upper, from, to);
        if (!inLow || !inHigh) {
            // Only the held units end the check this way; other units that do not convert merely
            // drop out.
            if (i == 0) return VARIANT_TRUE;  // the device judges
            continue;                         // units the limits do not convert into
        }
        if (WithinLimits(number, *inLow, *inHigh)) return VARIANT_TRUE;
        // Keeps the first pair only. The first candidate has either returned above or been
        // converted, so low and high are set when the loop ends and belong to candidates.front(),
        // whose label the message adds.
        if (!low) {
            low = inLow;
            high = inHigh;
        }
    }
    const std::wstring unitText = UnitsLabel(dtm, helper, unitsItem, candidates.front());
    // Without an "errorString" or a label, the text reads for example "The value must lie within
    // the sensor limits, -200 to 850."
    SetError(error, (errorText.empty() ? std::wstring(L"The value must lie within the sensor limits") : errorText) +
                        L", " + LimitText(*low) + L" to " + LimitText(*high) +
                        (unitText.empty() ? L"" : L" " + unitText) + L".");
    return VARIANT_FALSE;
}

// Runs a check on the validator's own copy of the value, which is cleared afterwards; a check
// that fails refuses the value (logged).
template <class Check>
VARIANT_BOOL Guarded(const char* validator, VARIANT& value, Check check)
{
    // Attach takes the contents over without copying them and leaves the source empty, so they are
    // cleared once, when owned goes out of scope, even if the check throws.
    CComVariant owned;
    (void)owned.Attach(&value);
    // No exception may leave through the exported C functions, whose callers expect only an
    // answer.
    try {
        return check(owned);
    } catch (const std::exception& failure) {
        DTM_LOG_ERROR(std::string(validator) + " failed: " + failure.what());
    } catch (...) {
        DTM_LOG_ERROR(std::string(validator) + " failed");
    }
    // Reached only after an exception; the caller then gets a refusal without a new error text,
    // unless the check had already set one.
    return VARIANT_FALSE;
}

}  // namespace

extern "C" {

// The VARIANT arrives by value but still shares its string with the caller's, and Guarded clears
// it, so the caller must hand over a copy it no longer needs.
WREN_EXPORT VARIANT_BOOL RangeValidator(const wchar_t* itemName, IGenericDtm* dtm, VARIANT value, BSTR* error,
                                        DtmLib::DtmConfigurationHelper* helper)
{
    // __func__ is taken outside the lambda, where it still names the exported function for the
    // log.
    return Guarded(__func__, value,
                   [&](CComVariant& owned) { return CheckRange(itemName, dtm, owned, error, helper); });
}

// The DTM is not needed to measure a text; the parameter stays unnamed so that the signature fits
// ValidatorFunction.
WREN_EXPORT VARIANT_BOOL LengthValidator(const wchar_t* itemName, IGenericDtm*, VARIANT value, BSTR* error,
                                         DtmLib::DtmConfigurationHelper* helper)
{
    return Guarded(__func__, value, [&](CComVariant& owned) { return CheckLength(itemName, owned, error, helper); });
}

WREN_EXPORT VARIANT_BOOL EnumerationValidator(const wchar_t* itemName, IGenericDtm* dtm, VARIANT value, BSTR* error,
                                              DtmLib::DtmConfigurationHelper* helper)
{
    // Capturing by reference is enough, as Guarded runs the check before it returns.
    return Guarded(__func__, value,
                   [&](CComVariant& owned) { return CheckEnumeration(itemName, dtm, owned, error, helper); });
}

// May read from the device while the DTM is connected, so a call can take as long as that read.
WREN_EXPORT VARIANT_BOOL SensorLimitsValidator(const wchar_t* itemName, IGenericDtm* dtm, VARIANT value, BSTR* error,
                                               DtmLib::DtmConfigurationHelper* helper)
{
    return Guarded(__func__, value,
                   [&](CComVariant& owned) { return CheckSensorLimits(itemName, dtm, owned, error, helper); });
}

}  // extern "C"
