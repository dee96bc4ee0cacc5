#include "devsim/WrenRefusals.h"

#include "devsim/WrenSensor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>

namespace DevSim {

namespace {

// Response codes (public HART command specifications).
constexpr std::uint8_t kInvalidSelection = 2;
constexpr std::uint8_t kParameterTooLarge = 3;
constexpr std::uint8_t kParameterTooSmall = 4;
constexpr std::uint8_t kUpdatePeriodIncreased = 8;  // warning (command 103)
constexpr std::uint8_t kInvalidDate = 9;            // command 18
constexpr std::uint8_t kLowerRangeTooHigh = 9;      // command 35
constexpr std::uint8_t kLowerRangeTooLow = 10;
constexpr std::uint8_t kUpperRangeTooHigh = 11;
constexpr std::uint8_t kUpperRangeTooLow = 12;
constexpr std::uint8_t kBothRangeValuesOutOfLimits = 13;
constexpr std::uint8_t kSpanTooSmall = 14;  // warning
constexpr std::uint8_t kInvalidRangeUnits = 18;
constexpr std::uint8_t kInvalidModeSelection = 12;  // command 6
constexpr std::uint8_t kInvalidUnits = 12;          // commands 44 and 104
constexpr std::uint8_t kInvalidClassification = 11;
constexpr std::uint8_t kInvalidTriggerMode = 13;

constexpr int kMaxPollingAddress = 63;
constexpr double kMaxDampingSeconds = 32.0;
constexpr std::int64_t kUnitsPerSecond = 32000;  // "Time_Value" counts 1/32 ms
constexpr std::int64_t kMinUpdatePeriod = 1 * kUnitsPerSecond;
constexpr std::int64_t kMaxUpdatePeriod = 3600 * kUnitsPerSecond;

// Unit codes.
constexpr std::int64_t kDegC = 32, kDegF = 33, kDegR = 34, kKelvin = 35, kMillivolt = 36, kOhm = 37;
constexpr std::int64_t kPercent = 57, kVolt = 58, kNotUsed = 250;
constexpr std::int64_t kPercentOfRange = 244, kLoopCurrent = 245;
// The dynamic variables by their device variable codes: primary, secondary, tertiary, quaternary.
constexpr std::int64_t kPrimaryVariable = 246, kSecondaryVariable = 247, kTertiaryVariable = 248,
                       kQuaternaryVariable = 249;
constexpr std::int64_t kTemperatureClass = 64;

bool OneOf(std::int64_t value, std::initializer_list<std::int64_t> codes)
{
    return std::find(codes.begin(), codes.end(), value) != codes.end();
}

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
    return day <= kDays[month - 1] + (month == 2 && leap ? 1u : 0u);
}

WriteCheck Refuse(std::uint8_t code) { return {code, true, {}}; }

WriteCheck CheckRangeValues(const std::map<std::wstring, Value>& sent, const std::map<std::wstring, Value>& state)
{
    const std::int64_t units = AsInteger(Sent(sent, L"pv_range_units").value_or(Value(kDegC)));
    if (!OneOf(units, {kDegC, kDegF, kDegR, kKelvin, kMillivolt, kOhm})) return Refuse(kInvalidRangeUnits);
    const double upper = AsReal(Sent(sent, L"upperRange_value").value_or(Value(0.0)));
    const double lower = AsReal(Sent(sent, L"lowerRange_value").value_or(Value(0.0)));
    // The limits hold in the unit of the limits ("sensor1_limits_units"); range values sent in
    // another unit are not checked against them.
    auto limit = [&](const wchar_t* item) -> std::optional<double> {
        const auto limitsUnits = state.find(L"sensor1_limits_units");
        const auto found = state.find(item);
        if (found == state.end() || limitsUnits == state.end() || AsInteger(limitsUnits->second) != units) {
            return std::nullopt;
        }
        return AsReal(found->second);
    };
    const std::optional<double> high = limit(L"sensor1_upper_sensor_limit");
    const std::optional<double> low = limit(L"sensor1_lower_sensor_limit");
    if (high && low) {
        const bool upperHigh = upper > *high, upperLow = upper < *low;
        const bool lowerHigh = lower > *high, lowerLow = lower < *low;
        if ((upperHigh || upperLow) && (lowerHigh || lowerLow)) return Refuse(kBothRangeValuesOutOfLimits);
        if (lowerHigh) return Refuse(kLowerRangeTooHigh);
        if (lowerLow) return Refuse(kLowerRangeTooLow);
        if (upperHigh) return Refuse(kUpperRangeTooHigh);
        if (upperLow) return Refuse(kUpperRangeTooLow);
    }
    if (lower > upper) return Refuse(kLowerRangeTooHigh);
    const auto span = state.find(L"sensor1_minimum_span");
    if (span != state.end() && high && upper - lower < AsReal(span->second)) {
        return {kSpanTooSmall, false, {}};  // stored as sent
    }
    return {};
}

WriteCheck CheckBurstPeriod(const std::map<std::wstring, Value>& sent)
{
    const std::optional<std::wstring> suffix = BurstSuffix(sent, L"compat_update_per_");
    if (!suffix) return {};
    WriteCheck check;
    for (const std::wstring& name : {L"compat_update_per" + *suffix, L"compat_max_update_per" + *suffix}) {
        const std::optional<Value> value = Sent(sent, name);
        if (!value) continue;
        const std::int64_t period = AsInteger(*value);
        if (period < kMinUpdatePeriod || period > kMaxUpdatePeriod) {
            check.responseCode = kUpdatePeriodIncreased;
            check.adjusted[name] = Value(std::clamp(period, kMinUpdatePeriod, kMaxUpdatePeriod));
        }
    }
    return check;
}

WriteCheck CheckBurstTrigger(const std::map<std::wstring, Value>& sent)
{
    for (const auto& [name, value] : sent) {
        const std::int64_t code = AsInteger(value);
        if (name.rfind(L"compat_burst_trig_mode_", 0) == 0 && (code < 0 || code > 4))
            return Refuse(kInvalidTriggerMode);
        if (name.rfind(L"compat_burst_trig_class_", 0) == 0 && !OneOf(code, {0, kTemperatureClass})) {
            return Refuse(kInvalidClassification);
        }
        if (name.rfind(L"compat_burst_trig_units_", 0) == 0 &&
            !OneOf(code, {kDegC, kDegF, kDegR, kKelvin, kMillivolt, kOhm, kPercent, kVolt, kNotUsed})) {
            return Refuse(kInvalidUnits);
        }
    }
    return {};
}

// Whether every sent item whose name starts with prefix has one of the codes.
bool AllOf(const std::map<std::wstring, Value>& sent, const wchar_t* prefix, std::initializer_list<std::int64_t> codes)
{
    return std::all_of(sent.begin(), sent.end(), [&](const auto& entry) {
        return entry.first.rfind(prefix, 0) != 0 || OneOf(AsInteger(entry.second), codes);
    });
}

}  // namespace

WriteCheck CheckWrite(std::uint16_t number, bool extended, const std::map<std::wstring, Value>& sent,
                      const std::map<std::wstring, Value>& state)
{
    if (extended) {
        if (number == 771 && !AllOf(sent, L"join_mode", {0, 1, 2})) return Refuse(kInvalidSelection);
        return {};
    }
    switch (number) {
    case 6: {
        const std::int64_t address = AsInteger(Sent(sent, L"polling_address").value_or(Value(std::int64_t{0})));
        if (address < 0 || address > kMaxPollingAddress) return Refuse(kInvalidSelection);
        if (!AllOf(sent, L"loop_current_mode", {0, 1})) return Refuse(kInvalidModeSelection);
        return {};
    }
    case 18: {
        const std::optional<Value> date = Sent(sent, L"date");
        if (date && !IsCalendarDate(AsText(*date))) return Refuse(kInvalidDate);
        return {};
    }
    case 34: {
        const double damping = AsReal(Sent(sent, L"pv_damping").value_or(Value(0.0)));
        if (std::isnan(damping) || damping > kMaxDampingSeconds) return Refuse(kParameterTooLarge);
        if (damping < 0) return Refuse(kParameterTooSmall);
        return {};
    }
    case 35: return CheckRangeValues(sent, state);
    case 155: return CheckSensorConfiguration(sent);
    case kWriteDeviceVariableUnits: return CheckDeviceVariableUnits(sent);
    case 44:
        if (!AllOf(sent, L"sensor1_digital_units", {kDegC, kDegF, kDegR, kKelvin, kMillivolt, kOhm})) {
            return Refuse(kInvalidUnits);
        }
        return {};
    case 103: return CheckBurstPeriod(sent);
    case 104: return CheckBurstTrigger(sent);
    case 107:
        // The four device variables, percent of range, loop current and the dynamic variables.
        if (!AllOf(sent, L"compat_burst_vars_",
                   {0, 1, 2, 3, kPercentOfRange, kLoopCurrent, kPrimaryVariable, kSecondaryVariable, kTertiaryVariable,
                    kQuaternaryVariable, kNotUsed}))
            return Refuse(kInvalidSelection);
        return {};
    case 108:
        if (!AllOf(sent, L"compat_burst_cmd_", {1, 2, 3, 9, 33, 48, 178})) return Refuse(kInvalidSelection);
        return {};
    case 109:
        if (!AllOf(sent, L"compat_burst_mode_", {0, 1, 2, 3})) return Refuse(kInvalidSelection);
        return {};
    default: return {};
    }
}

}  // namespace DevSim
