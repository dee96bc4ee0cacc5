/*
 * Conversions between the three alternatives of a Value, and lookups that apply them to a state
 * map. Each conversion tests the held alternative and falls back to a neutral result instead of
 * throwing, so callers needn't check the type first.
 */
#include "devsim/Value.h"

#include <cwchar>

namespace DevSim {

std::int64_t AsInteger(const Value& value)
{
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return *number;
    }
    if (const auto* real = std::get_if<double>(&value)) {
        // NaN and numbers beyond the 64-bit range give 0.
        return *real > -9.2e18 && *real < 9.2e18 ? static_cast<std::int64_t>(*real) : 0;
    }
    return 0;
}

double AsReal(const Value& value)
{
    if (const auto* real = std::get_if<double>(&value)) {
        return *real;
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return static_cast<double>(*number);
    }
    return 0.0;
}

std::wstring AsText(const Value& value)
{
    if (const auto* text = std::get_if<std::wstring>(&value)) {
        return *text;
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return std::to_wstring(*number);
    }
    // Only a double is left here, so std::get cannot throw. %g keeps six significant digits:
    // 1234567.0 becomes "1.23457e+06".
    wchar_t text[64];
    std::swprintf(text, sizeof text / sizeof text[0], L"%g", std::get<double>(value));
    return text;
}

std::int64_t IntegerOf(const std::map<std::wstring, Value>& values, const wchar_t* item)
{
    // find leaves the const map untouched; a missing item and a stored 0 look the same to the
    // caller.
    const auto found = values.find(item);
    return found != values.end() ? AsInteger(found->second) : 0;
}

double RealOf(const std::map<std::wstring, Value>& values, const wchar_t* item)
{
    const auto found = values.find(item);
    return found != values.end() ? AsReal(found->second) : 0.0;
}

}  // namespace DevSim
