/*
 * Judges the values of a write against the device state before they are stored. CheckWrite first
 * lets CheckEnumeratedCodes refuse a code, then chooses a rule by the command number; a command
 * without a rule is accepted. The rules share one result: a refusal carries a code and no values,
 * while a warning leaves the write accepted and may list values to store in place of those sent.
 * Neither map is changed here.
 */
#include "devsim/WrenRefusals.h"

#include "devsim/WrenCodes.h"
#include "devsim/WrenSensor.h"

#include "hartlib/HartUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>

namespace DevSim {

namespace {

// Response codes (public HART command specifications).
constexpr std::uint8_t kInvalidSelection = 2;
constexpr std::uint8_t kParameterTooLarge = 3;
constexpr std::uint8_t kParameterTooSmall = 4;
constexpr std::uint8_t kUpdateTimesAdjusted = 8;  // warning (command 103)
// Code numbers have a meaning only together with their command: 9 and 12 each stand for two
// different answers in this list.
constexpr std::uint8_t kInvalidDate = 9;          // command 18
constexpr std::uint8_t kLowerRangeTooHigh = 9;    // command 35
constexpr std::uint8_t kLowerRangeTooLow = 10;
constexpr std::uint8_t kUpperRangeTooHigh = 11;
constexpr std::uint8_t kUpperRangeTooLow = 12;
constexpr std::uint8_t kBothRangeValuesOutOfLimits = 13;
constexpr std::uint8_t kSpanTooSmall = 14;  // warning
constexpr std::uint8_t kInvalidRangeUnits = 18;
constexpr std::uint8_t kInvalidUnits = 12;  // commands 44 and 82

constexpr int kMaxPollingAddress = 63;
constexpr double kMaxDampingSeconds = 32.0;
constexpr std::int64_t kUnitsPerSecond = 32000;  // "Time_Value" counts 1/32 ms
constexpr std::int64_t kMinUpdatePeriod = 1 * kUnitsPerSecond;
// One hour is 115,200,000 units.
constexpr std::int64_t kMaxUpdatePeriod = 3600 * kUnitsPerSecond;

constexpr std::uint16_t kWriteCountryCode = 513;
constexpr wchar_t kCountryCodeItem[] = L"country_code";

// The sent value of the item named prefix + suffix ("" or "_N" of a burst message).
std::optional<Value> Sent(const std::map<std::wstring, Value>& sent, const std::wstring& name)
{
    const auto found = sent.find(name);
    return found == sent.end() ? std::nullopt : std::optional<Value>(found->second);
}

// The burst message suffix ("_0", with its underscore) of the first sent item that starts with prefix.
std::optional<std::wstring> BurstSuffix(const std::map<std::wstring, Value>& sent, const std::wstring& prefix)
{
    for (const auto& [name, value] : sent) {
        // The map is sorted, so the first match is the lowest name. Both callers pass a prefix
        // that ends with an underscore, so the search from the end finds one:
        // "compat_update_per_0" gives "_0".
        if (name.rfind(prefix, 0) == 0) return name.substr(name.rfind(L'_'));
    }
    return std::nullopt;
}

bool IsCalendarDate(const std::wstring& text)
{
    unsigned month = 0, day = 0, year = 0;
    if (std::swscanf(text.c_str(), L"%u/%u/%u", &month, &day, &year) != 3 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month was checked above, so the index stays within the table. February gains a day in
    // leap years: 2/29/2000 is a date, 2/29/1900 is not.
    return day <= kDays[month - 1] + (month == 2 && leap ? 1u : 0u);
}

WriteCheck Refuse(std::uint8_t code) { return {code, true, {}}; }

std::optional<double> StateReal(const std::map<std::wstring, Value>& state, const wchar_t* item)
{
    const auto found = state.find(item);
    return found == state.end() ? std::nullopt : std::optional<double>(AsReal(found->second));
}

// The range values against the sensor limits, which the device holds in the limits' units and
// compares in the units the range values come in.
WriteCheck CheckRangeValues(const std::map<std::wstring, Value>& sent, const std::map<std::wstring, Value>& state)
{
    const auto held = state.find(L"pv_range_units");
    // Units left out of the request are those the device holds. They are settled and checked
    // first, because the limits below are converted into them.
    const std::int64_t units =
        AsInteger(Sent(sent, L"pv_range_units").value_or(held != state.end() ? held->second : Value(std::int64_t{0})));
    if (!SensorTakesUnits(state, units)) return Refuse(kInvalidRangeUnits);
    const double upper = AsReal(Sent(sent, L"upperRange_value").value_or(Value(0.0)));
    const double lower = AsReal(Sent(sent, L"lowerRange_value").value_or(Value(0.0)));
    const auto limitsUnits = state.find(L"sensor1_limits_units");
    auto inRangeUnits = [&](const wchar_t* item) -> std::optional<double> {
        const std::optional<double> limit = StateReal(state, item);
        // Without a limit or its units there is nothing to compare with, and the limit checks are
        // skipped as a whole.
        if (!limit || limitsUnits == state.end()) return std::nullopt;
        return HartLib::ConvertUnit(*limit, static_cast<int>(AsInteger(limitsUnits->second)), static_cast<int>(units));
    };
    const std::optional<double> high = inRangeUnits(L"sensor1_upper_sensor_limit");
    const std::optional<double> low = inRangeUnits(L"sensor1_lower_sensor_limit");
    if (high && low) {
        const bool upperHigh = upper > *high, upperLow = upper < *low;
        const bool lowerHigh = lower > *high, lowerLow = lower < *low;
        // The case of both values outside comes first, or one of the single codes would hide it.
        // With limits of -200 to 850 degC, an upper value of 900 and a lower of 0 give code 11,
        // while 900 and -300 give 13.
        if ((upperHigh || upperLow) && (lowerHigh || lowerLow)) return Refuse(kBothRangeValuesOutOfLimits);
        if (lowerHigh) return Refuse(kLowerRangeTooHigh);
        if (lowerLow) return Refuse(kLowerRangeTooLow);
        if (upperHigh) return Refuse(kUpperRangeTooHigh);
        if (upperLow) return Refuse(kUpperRangeTooLow);
    }
    // Values within the limits can still be the wrong way round, and this also covers a device
    // whose limits are unknown. Equal values pass here and meet the span check.
    if (lower > upper) return Refuse(kLowerRangeTooHigh);
    const std::optional<double> span = StateReal(state, L"sensor1_minimum_span");
    const std::optional<double> minimum =
        span && limitsUnits != state.end()
            ? HartLib::ConvertSpan(*span, static_cast<int>(AsInteger(limitsUnits->second)), static_cast<int>(units))
            : std::nullopt;
    if (minimum && upper - lower < *minimum) {
        return {kSpanTooSmall, false, {}};  // stored as sent
    }
    return {};
}

// The update period and the maximum update period of a burst message: the device keeps each
// within 1 s to 1 h, and the maximum no shorter than the period, and says so with a warning.
WriteCheck CheckBurstPeriod(const std::map<std::wstring, Value>& sent, const std::map<std::wstring, Value>& state)
{
    const std::optional<std::wstring> suffix = BurstSuffix(sent, L"compat_update_per_");
    const std::optional<std::wstring> maximumSuffix = BurstSuffix(sent, L"compat_max_update_per_");
    if (!suffix && !maximumSuffix) return {};
    // Either period may be sent alone, so the message is named by whichever is there.
    const std::wstring message = suffix ? *suffix : *maximumSuffix;
    const std::wstring periodName = L"compat_update_per" + message;
    const std::wstring maximumName = L"compat_max_update_per" + message;
    auto value = [&](const std::wstring& name) -> std::int64_t {
        // The sent value counts first, then the held one, then the shortest period allowed. Thus a
        // period sent alone is still weighed against the maximum the device holds.
        if (const std::optional<Value> given = Sent(sent, name)) return AsInteger(*given);
        const auto held = state.find(name);
        return held != state.end() ? AsInteger(held->second) : kMinUpdatePeriod;
    };
    const std::int64_t period = std::clamp(value(periodName), kMinUpdatePeriod, kMaxUpdatePeriod);
    // The period is clamped first, since the maximum is measured against the period as kept. A
    // period of 1,920,000 (60 s) sent with a maximum of 320,000 (10 s) stays as it is, and the
    // maximum rises to 1,920,000.
    const std::int64_t maximum = std::clamp(std::max(value(maximumName), period), kMinUpdatePeriod, kMaxUpdatePeriod);
    WriteCheck check;
    for (const auto& [name, kept] : {std::pair{periodName, period}, std::pair{maximumName, maximum}}) {
        const std::optional<Value> given = Sent(sent, name);
        // A value that was not sent is listed too when it has to change: a period raised above the
        // held maximum takes that maximum with it.
        if ((given && AsInteger(*given) != kept) || (!given && value(name) != kept)) {
            check.responseCode = kUpdateTimesAdjusted;
            check.adjusted[name] = Value(kept);
        }
    }
    return check;
}

// The units of a process alert against the variable it watches (command 149, alerts 5 to 8). A
// variable and units the device holds already come back unchanged.
WriteCheck CheckAlertUnits(const std::map<std::wstring, Value>& sent, const std::map<std::wstring, Value>& state)
{
    constexpr std::wstring_view kUnitsSuffix = L"_units";
    for (const auto& [name, units] : sent) {
        if (name.rfind(L"alert_", 0) != 0 || !name.ends_with(kUnitsSuffix)) continue;
        // "alert_5_units" is cut to "alert_5", from which the name of the variable item is built.
        const std::wstring alert = name.substr(0, name.size() - kUnitsSuffix.size());
        const std::optional<Value> variable = Sent(sent, alert + L"_var_assign");
        if (!variable) return {};
        const auto held = [&](const std::wstring& item, const Value& value) {
            const auto found = state.find(item);
            return found != state.end() && AsInteger(found->second) == AsInteger(value);
        };
        // Both must be as held; the same units with another variable are a new pair and are
        // judged. This lets a host send back a pair that stopped fitting after a change of sensor.
        if (held(name, units) && held(alert + L"_var_assign", *variable)) return {};
        if (!AlertVariableTakesUnits(state, AsInteger(*variable), AsInteger(units))) {
            return Refuse(kInvalidAlertUnitsCode);
        }
    }
    return {};
}

// Two capital letters of ISO 3166, the first in the high byte.
bool IsCountryCode(std::int64_t code)
{
    const auto letter = [](std::int64_t c) { return c >= 'A' && c <= 'Z'; };
    // The range test keeps the high part to one byte. "US" is 0x5553, with 0x55 and 0x53 both
    // capital letters; 0x7573, in small letters, fails.
    return code >= 0 && code <= 0xFFFF && letter(code >> 8) && letter(code & 0xFF);
}

}  // namespace

WriteCheck CheckWrite(std::uint16_t number, bool extended, const std::map<std::wstring, Value>& sent,
                      const std::map<std::wstring, Value>& state)
{
    // Only a refusal ends the check here; with any other result the rule of the command still
    // decides.
    if (WriteCheck enumerated = CheckEnumeratedCodes(number, sent, state); enumerated.refused) return enumerated;
    // Extended commands leave before the switch, because their numbers are a separate series: an
    // extended 35 must not be judged as command 35.
    if (extended) {
        const std::optional<Value> country = Sent(sent, kCountryCodeItem);
        if (number == kWriteCountryCode && country && !IsCountryCode(AsInteger(*country))) {
            return Refuse(kInvalidSelection);
        }
        return {};
    }
    switch (number) {
    case 6: {
        const std::int64_t address = AsInteger(Sent(sent, L"polling_address").value_or(Value(std::int64_t{0})));
        if (address < 0 || address > kMaxPollingAddress) return Refuse(kInvalidSelection);
        return {};
    }
    case 18: {
        // The date the device holds goes back unchanged with a new tag or descriptor, whatever it is.
        const std::optional<Value> date = Sent(sent, L"date");
        const auto held = state.find(L"date");
        // The comparison is made on the text, so a held date that is no calendar date can still be
        // sent back.
        const bool same = held != state.end() && date && AsText(held->second) == AsText(*date);
        if (date && !same && !IsCalendarDate(AsText(*date))) return Refuse(kInvalidDate);
        return {};
    }
    case 34: {
        const double damping = AsReal(Sent(sent, L"pv_damping").value_or(Value(0.0)));
        // NaN needs its own test, as it compares false with both bounds and would be accepted. The
        // bounds themselves, 0 and 32 s, are allowed.
        if (std::isnan(damping) || damping > kMaxDampingSeconds) return Refuse(kParameterTooLarge);
        if (damping < 0) return Refuse(kParameterTooSmall);
        return {};
    }
    case 35: return CheckRangeValues(sent, state);
    case 155: return CheckSensorConfiguration(sent, state);
    case 44: {
        const std::optional<Value> units = Sent(sent, L"sensor1_digital_units");
        if (units && !SensorTakesUnits(state, AsInteger(*units))) return Refuse(kInvalidUnits);
        return {};
    }
    case 82: {
        // Trim units have a rule of their own, because a temperature sensor can also be trimmed in
        // ohms or millivolts.
        const std::optional<Value> units = Sent(sent, L"sensor_1_trim_units");
        if (units && !TrimTakesUnits(state, AsInteger(*units))) return Refuse(kInvalidUnits);
        return {};
    }
    case 103: return CheckBurstPeriod(sent, state);
    case 149: return CheckAlertUnits(sent, state);
    default: return {};
    }
}

}  // namespace DevSim
