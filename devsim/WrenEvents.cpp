/*
 * Adjusts burst periods and event timing on request, under two switches kept in the state map
 * beside the device's items. AddSettings puts the switches there, and OnDemand reads them on a
 * write and returns a warning with the rounded values, leaving both maps unchanged.
 */
#include "devsim/WrenEvents.h"

namespace DevSim::WrenEvents {

namespace {

constexpr std::uint16_t kWriteBurstPeriod = 103;
constexpr std::uint16_t kWriteEventTiming = 117;

bool IsOn(const std::map<std::wstring, Value>& state, const wchar_t* setting)
{
    // A missing switch counts as off, as does a value other than 1.
    const auto found = state.find(setting);
    return found != state.end() && AsInteger(found->second) == 1;
}

std::int64_t RoundUp(std::int64_t value, std::int64_t step)
{
    // Zero and negative values become one full step, so the result is never 0. With step 10, 21
    // gives 30 and 30 stays 30.
    if (value <= 0) return step;
    return (value + step - 1) / step * step;
}

}  // namespace

void AddSettings(std::map<std::wstring, Value>& state)
{
    // emplace keeps a value already present, so a switch set earlier survives.
    state.emplace(kAdjustUpdatePeriod, Value(std::int64_t{0}));
    state.emplace(kAdjustEventTiming, Value(std::int64_t{0}));
}

WriteCheck OnDemand(std::uint16_t number, const std::map<std::wstring, Value>& sent,
                    const std::map<std::wstring, Value>& state)
{
    WriteCheck check;
    if (number == kWriteBurstPeriod && IsOn(state, kAdjustUpdatePeriod)) {
        for (const auto& [name, value] : sent) {
            // rfind from position 0 is a prefix test. A matching item raises the warning even if
            // its value is already a multiple.
            if (name.rfind(L"compat_update_per_", 0) == 0 || name.rfind(L"compat_max_update_per_", 0) == 0) {
                check.responseCode = kWarningAdjusted;
                check.adjusted[name] = Value(RoundUp(AsInteger(value), kPeriodStep));
            }
        }
    } else if (number == kWriteEventTiming && IsOn(state, kAdjustEventTiming)) {
        // Set before the lookup, so the warning is given even when no debounce interval was sent.
        check.responseCode = kWarningAdjusted;
        const auto debounce = sent.find(L"event_debounce_interval_event");
        if (debounce != sent.end())
            check.adjusted[debounce->first] = Value(RoundUp(AsInteger(debounce->second), kUnitsPerSecond));
    }
    return check;
}

}  // namespace DevSim::WrenEvents
