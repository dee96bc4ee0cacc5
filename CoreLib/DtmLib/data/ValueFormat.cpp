/*
 * Turns a variant into display text. FormatItemValue takes the value as text, sorts out what is no
 * number and passes a Float on to FormatFloat, which chooses between the item's format, the short
 * form for large values and the shortest text. DisplayFormat finds the format beforehand.
 * IsSingleFloatFormat decides for both whether a text can serve as a format for one number.
 */
#include "DtmLib/data/ValueFormat.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/automation/WideFormat.h"
#include "platform/runtime/MissingNames.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <limits>

namespace DtmLib {
namespace {

// Text a device or a stored set gives for what is not a number: "1.#QNAN", "-1.#IND", "nan".
bool IsNotANumberText(std::wstring text)
{
    // The '#' also catches "1.#INF", so an infinity written that way shows as "NaN".
    if (text.find(L'#') != std::wstring::npos) return true;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text.find(L"nan") != std::wstring::npos;
}

}  // namespace

bool IsSingleFloatFormat(const std::wstring& format)
{
    // "%5.2f mm" passes width 5, precision 2 and f, and counts one conversion. "%d" fails at its
    // letter, "%f %f" counts two, and a text without a conversion counts none.
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') continue;
        if (++i >= format.size()) return false;
        // The index stands on the second '%' here, and the loop's own step passes it, so "%.1f %%"
        // still counts one.
        if (format[i] == L'%') continue;
        while (i < format.size() && std::wcschr(L"-+ #0", format[i]) != nullptr) ++i;
        while (i < format.size() && format[i] >= L'0' && format[i] <= L'9') ++i;
        if (i < format.size() && format[i] == L'.') {
            ++i;
            while (i < format.size() && format[i] >= L'0' && format[i] <= L'9') ++i;
        }
        // Skips one size letter at most: in "%llf" the second l meets the letter check and the
        // format is refused.
        if (i < format.size() && (format[i] == L'l' || format[i] == L'L')) ++i;
        if (i >= format.size() || std::wcschr(L"fFeEgGaA", format[i]) == nullptr) return false;
        ++conversions;
    }
    return conversions == 1;
}

std::wstring LargeValueFormat(const std::wstring& format, double value)
{
    // Infinities and NaN keep the caller's format.
    if (!std::isfinite(value) || std::fabs(value) < kLargeValueShownShortest) return {};
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%') continue;
        const std::size_t start = i;
        if (++i >= format.size()) return {};
        if (format[i] == L'%') continue;
        while (i < format.size() && std::wcschr(L"-+ #0123456789.*lLhqjzt", format[i]) != nullptr) ++i;
        if (i >= format.size() || (format[i] != L'f' && format[i] != L'F')) return {};
        // The whole conversion goes, flags, width and precision included: "%.2f bar" becomes "%s
        // bar".
        return format.substr(0, start) + L"%s" + format.substr(i + 1);
    }
    return {};
}

std::wstring LargeValueText(double value)
{
    // Beyond the float range the cast would have no defined result, so such a double is formatted
    // directly.
    if (std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max()))
        return ShortestFloatText(static_cast<float>(value));
    return FormatWide(L"%g", value);
}

std::wstring ShortestFloatText(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating null, so the text ends at result.ptr; on an error it is
    // empty.
    return std::wstring(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

std::wstring FormatFloat(float value, const std::wstring& format)
{
    if (IsSingleFloatFormat(format)) {
        const std::wstring large = LargeValueFormat(format, static_cast<double>(value));
        if (!large.empty()) return FormatWide(large, ShortestFloatText(value));
        return FormatWide(format, static_cast<double>(value));
    }
    if (!format.empty()) {
        DTM_LOG_ERROR(L"DtmLib::FormatFloat format \"" + format +
                      L"\" is no format of one number; the value is shown as it reads back");
    }
    return ShortestFloatText(value);
}

std::wstring DisplayFormat(const std::wstring& formatKey, const TranslateFunction& translate)
{
    // A "formatString" that is itself a format for one number is no text key: used as it stands.
    if (IsSingleFloatFormat(formatKey)) return formatKey;
    // This translation is not checked here; FormatFloat checks it and logs one that is no format.
    if (!formatKey.empty()) return translate(formatKey);
    // A language file need not hold the default: without it a value shows as it reads back.
    wren::NoteProbedName(L"text", kDefaultDisplayFormatKey);
    std::wstring format = translate(kDefaultDisplayFormatKey);
    // An untranslated default comes back as its own key. Empty text in its place lets FormatFloat
    // use the shortest text without logging an error.
    return IsSingleFloatFormat(format) ? format : std::wstring();
}

std::wstring FormatItemValue(const VARIANT& value, DataItemType type, const std::wstring& format)
{
    if (value.vt == VT_EMPTY || value.vt == VT_NULL) return {};
    std::wstring text;
    {
        CComVariant converted;
        if (SUCCEEDED(VariantChangeType(&converted, &value, 0, VT_BSTR))) text = wren::BstrToWString(converted.bstrVal);
    }
    if (type != DataItemType::Float || value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) return text;
    if (IsNotANumberText(text)) return kNotANumberText;
    // A copy, because the conversion below works in place and the caller's value must keep its
    // type.
    CComVariant number(value);
    if (FAILED(VariantChangeTypeFloat(&number, &number))) {
        // A text made of numeric characters that still does not convert shows unchanged. Empty
        // text has no character to object to, so it stays empty here.
        const bool numeric = std::none_of(text.begin(), text.end(), [](wchar_t c) { return IsNonNumericChar(c); });
        return numeric ? text : kNotANumberText;
    }
    if (std::isnan(number.fltVal)) return kNotANumberText;
    return FormatFloat(number.fltVal, format);
}

std::wstring StoredFloatText(float value) { return FormatWide(L"%.20f", static_cast<double>(value)); }

}  // namespace DtmLib
