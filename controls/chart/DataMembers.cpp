/*
 * Turns variant values into the texts the chart controls test and show. ValueText is the base
 * conversion; the not-a-number test and the unit look-up build on it, the test going through
 * GeneralNumberText when the caller's rule asks for that. UpdateEnumString rewrites the entry
 * texts that GetUnitText later returns, and both walk the slots with the same bound.
 */
#include "controls/chart/DataMembers.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ComVariant.h"

#include <algorithm>
#include <cwctype>

namespace wren::controls {
namespace {

// Follows one level of reference and returns the caller's own variant, not a copy, so the result
// is good only as long as that variant lives.
const VARIANT& Dereferenced(const VARIANT& value)
{
    return value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal != nullptr ? *value.pvarVal : value;
}

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// The search is case-sensitive, which is why IsNotNumber lowers its text first.
bool Holds(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

}  // namespace

HRESULT ValueText(const VARIANT& original, std::wstring* text)
{
    const VARIANT& value = Dereferenced(original);
    if (value.vt == VT_NULL) return HResultFromErrorNumber(kErrInvalidUseOfNull);
    if (value.vt == VT_EMPTY) {
        text->clear();
        return S_OK;
    }
    CComVariant converted;
    const HRESULT hr = VariantChangeType(&converted, &value, 0, VT_BSTR);
    // Callers get one code for every failed conversion, whatever the platform reported.
    if (FAILED(hr)) return HResultFromErrorNumber(kErrTypeMismatch);
    *text = converted.bstrVal != nullptr ? converted.bstrVal : L"";
    return S_OK;
}

HRESULT GeneralNumberText(const VARIANT& original, std::wstring* text)
{
    const VARIANT& value = Dereferenced(original);
    if (value.vt == VT_NULL || value.vt == VT_EMPTY) {
        text->clear();
        return S_OK;
    }
    if (value.vt == VT_BSTR || value.vt == (VT_BYREF | VT_BSTR)) {
        CComVariant number;
        // Going through a double normalises the text: "007" becomes "7" and "1e3" becomes "1000".
        if (SUCCEEDED(VariantChangeType(&number, &value, 0, VT_R8))) return ValueText(number, text);
        return ValueText(value, text);
    }
    if (value.vt == VT_BOOL) {
        // True and False are numbers (-1, 0) in this form.
        return ValueText(CComVariant(value.boolVal != VARIANT_FALSE ? -1 : 0), text);
    }
    return ValueText(value, text);
}

HRESULT IsNotNumber(const VARIANT& value, NumberTest rule, bool* notNumber)
{
    std::wstring text;
    // Under GeneralNumber, Null and Empty give an empty text and so do not count as "not a
    // number"; under TextMarks Null ends the test here with *notNumber unset.
    const HRESULT hr = rule == NumberTest::TextMarks ? ValueText(value, &text) : GeneralNumberText(value, &text);
    if (FAILED(hr)) return hr;
    text = Lower(text);
    *notNumber = Holds(text, L"nan") || Holds(text, L"#") || (rule == NumberTest::TextMarks && Holds(text, L"$"));
    return S_OK;
}

HRESULT GetUnitText(const VARIANT& unitValue, const EnumerationEntries& entries, UnknownUnit rule, std::wstring* text)
{
    std::wstring code;
    const HRESULT hr = ValueText(unitValue, &code);
    if (FAILED(hr)) return hr;
    std::optional<std::wstring> found;
    if (entries) {
        // Adding to i rather than subtracting from size() keeps an empty vector from wrapping. The
        // loop runs on after a match, so a later duplicate code wins.
        for (std::size_t i = 0; i + 1 < entries->size(); ++i) {
            if ((*entries)[i].code == code) found = (*entries)[i].text;
        }
    }
    // A matching entry wins over the rule even when its text is empty. Without a match, the
    // starred rule shows "12*" as it stands but turns "57" into the unknown text.
    if (found) {
        *text = *found;
    } else if (rule == UnknownUnit::UnknownUnlessEmptyOrStarred && !code.empty() && !Holds(code, L"*")) {
        *text = kUnknownUnits;
    } else if (rule == UnknownUnit::UnknownUnlessEmpty && !code.empty()) {
        *text = kUnknownUnits;
    } else {
        *text = code;
    }
    return S_OK;
}

HRESULT UpdateEnumString(EnumerationEntries* entries, const std::wstring& code, const std::wstring& label)
{
    if (!*entries) return HResultFromErrorNumber(kErrSubscriptOutOfRange);
    // Only the shown text changes; the entry's name and label keep what the definition gave. A
    // code without a match is no error.
    for (std::size_t i = 0; i + 1 < (*entries)->size(); ++i) {
        if ((**entries)[i].code == code) (**entries)[i].text = label;
    }
    return S_OK;
}

}  // namespace wren::controls
