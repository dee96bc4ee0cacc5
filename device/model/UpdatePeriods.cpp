/*
 * Converts the burst messages' update periods between device units and seconds, in item
 * collections as well as for single values. After a read, ShowPeriodsInSeconds goes through
 * PeriodSeconds; before a write, PeriodsToDeviceUnits goes through PeriodDeviceUnits and
 * PeriodDeviceValue. Nothing marks a value as converted, so each direction must run once per
 * collection: a second pass would scale again, turning 48000 into 1.5 and then into 0.000046875.
 */
#include "device/model/UpdatePeriods.h"

#include "DtmLib/data/ItemCollections.h"

#include "platform/automation/ComVariant.h"
#include "platform/automation/Locale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>

namespace Wren {

namespace {

constexpr const wchar_t* kUpdatePeriods[] = {L"compat_update_per_0",     L"compat_update_per_1",
                                             L"compat_update_per_2",     L"compat_max_update_per_0",
                                             L"compat_max_update_per_1", L"compat_max_update_per_2"};

// The number a value holds: numbers as they are, text read whole in the C locale (a decimal
// comma taken for a point); none for anything else.
std::optional<double> PeriodNumber(const VARIANT& value)
{
    if (value.vt == VT_BSTR) {
        if (value.bstrVal == nullptr) return std::nullopt;
        std::wstring text(value.bstrVal);
        while (!text.empty() && std::iswspace(text.back())) text.pop_back();
        // Each comma becomes a point, so "1,5" is 1.5 and "1,000" is 1, while "1,000.5" has two
        // points and is refused below.
        for (wchar_t& c : text) {
            if (c == L',') c = L'.';
        }
        if (text.empty()) return std::nullopt;
        wchar_t* end = nullptr;
        const double number = std::wcstod(text.c_str(), &end);
        // Refuses text without a leading number, text with anything after it such as "5 s", and
        // "inf", "nan" or an overflow.
        if (end == text.c_str() || *end != L'\0' || !std::isfinite(number)) return std::nullopt;
        return number;
    }
    // An empty variant would convert to 0 and pass for a real period, and an object could answer
    // with its default property, so these types are turned away first.
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
    case VT_UNKNOWN:
    case VT_DISPATCH: return std::nullopt;
    default: break;
    }
    CComVariant number;
    if (FAILED(number.ChangeType(VT_R8, &value)) || !std::isfinite(number.dblVal)) return std::nullopt;
    return number.dblVal;
}

}  // namespace

std::span<const wchar_t* const> UpdatePeriodItems() { return kUpdatePeriods; }

std::optional<double> PeriodSeconds(const VARIANT& deviceUnits)
{
    const std::optional<double> units = PeriodNumber(deviceUnits);
    if (!units || *units < 0) return std::nullopt;
    return *units / static_cast<double>(kPeriodUnitsPerSecond);
}

std::optional<std::int64_t> PeriodDeviceUnits(const VARIANT& seconds)
{
    const std::optional<double> number = PeriodNumber(seconds);
    if (!number || *number < 0) return std::nullopt;
    // Rounding takes out the small error of decimal fractions in binary and picks the nearest
    // whole unit.
    const double units = std::round(*number * static_cast<double>(kPeriodUnitsPerSecond));
    // Checked before the cast, so the result always fits 32 bits: 134217.72796875 seconds gives
    // the largest value, 4294967295, and 134217.728 is refused.
    if (units > static_cast<double>(kMaxPeriodUnits)) return std::nullopt;
    return static_cast<std::int64_t>(units);
}

CComVariant PeriodDeviceValue(std::int64_t units)
{
    // VT_UI4 holds every period up to kMaxPeriodUnits.
    CComVariant value;
    // Unsigned, because units above 2147483647 would turn negative in a signed 32-bit variant.
    value.vt = VT_UI4;
    value.ulVal = static_cast<ULONG>(units);
    return value;
}

std::wstring PeriodSecondsText(double seconds, std::size_t maxChars)
{
    // 32000 = 2^8 * 5^3: a whole number of units has eight decimals at most.
    constexpr int kPeriodDecimals = 8;
    std::wstring separator(4, L'\0');
    // The returned length counts the terminating null and is 0 on failure; raising it to at least
    // 1 before subtracting gives an empty separator then, which the next line replaces by a point.
    separator.resize(static_cast<std::size_t>(
                         std::max(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator.data(), 4), 1)) -
                     1);
    if (separator.empty()) separator = L".";
    std::wstring text;
    // Each round formats the original number anew, so rounding errors do not add up. With room for
    // 8 characters, 134217.72796875 loses decimals until "134217.7" fits.
    for (int decimals = kPeriodDecimals; decimals >= 0; --decimals) {
        wchar_t buffer[64];
        std::swprintf(buffer, std::size(buffer), L"%.*f", decimals, seconds);
        text = buffer;
        // Zeros are stripped only behind a decimal point, so "1.50000000" becomes "1.5" and a
        // whole "100" keeps its zeros.
        if (const std::size_t point = text.find(L'.'); point != std::wstring::npos) {
            while (text.back() == L'0') text.pop_back();
            if (text.back() == L'.') text.pop_back();
            // The text is longer than point only while the decimal point is still there.
            if (text.size() > point) text.replace(point, 1, separator);
        }
        if (text.size() <= maxChars) break;
    }
    return text;
}

void ShowPeriodsInSeconds(DtmLib::ItemValueResultCollection& results, std::optional<std::size_t> maxChars)
{
    for (const wchar_t* item : kUpdatePeriods) {
        if (!results.Contains(item)) continue;
        // A copy, because its status is still needed after the entry is removed.
        DtmLib::ItemValueResult read = results[item];
        // Only the failure bit keeps a period out; one read with a warning is converted too and
        // keeps its status.
        if ((read.GetStatus().GetCode() & DtmLib::StatusCode::kFailureBit) != 0) continue;
        const CComVariant value = read.GetValue();
        const std::optional<double> seconds = PeriodSeconds(value);
        if (!seconds) continue;
        results.Remove(item);
        const CComVariant shown =
            maxChars ? CComVariant(PeriodSecondsText(*seconds, *maxChars).c_str()) : CComVariant(*seconds);
        results.Add(DtmLib::ItemValueResult(item, shown, read.GetStatus()));
    }
}

std::vector<std::wstring> PeriodsToDeviceUnits(DtmLib::ItemValueCollection& values)
{
    std::vector<std::wstring> refused;
    for (const wchar_t* item : kUpdatePeriods) {
        if (!values.Contains(item)) continue;
        const CComVariant entered = values.GetItem(item).GetValue();
        const std::optional<std::int64_t> units = PeriodDeviceUnits(entered);
        // Removed before the check, so an entry that does not convert cannot go on to the device
        // in seconds; its name in the returned list is all that is left of it.
        values.Remove(item);
        if (!units) {
            refused.emplace_back(item);
            continue;
        }
        values.Add(DtmLib::ItemValue(item, PeriodDeviceValue(*units)));
    }
    return refused;
}

}  // namespace Wren
