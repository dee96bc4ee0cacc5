#pragma once
// WrenEvents: the update-period warnings of the Wren on demand. The event notification commands
// (115 read, 116 masks, 117 timing, 118 control, 119 acknowledge) are served from the command
// table like any other; two settings of the simulated device (set with wren-frame's --device)
// make it adjust what a write sends, store the adjusted values and answer with warning code 8:
//
//   "sim_adjust_update_period" 1   command 103: the update and maximum periods rise to the next
//                                  whole multiple of 4 seconds ("Update_time_adjusted",
//                                  0x0400000D); a period already on it is still answered so
//   "sim_adjust_event_timing" 1    command 117: the debounce interval rises to whole seconds
//                                  ("Update_period_or_debounce_interval_adjusted", 0x0400001D)
//
//   WrenEvents::AddSettings(state);                       // both settings 0
//   WriteCheck check = WrenEvents::OnDemand(103, sent, state);
//
// Stateless; any thread.

#include "devsim/Value.h"
#include "devsim/WrenRefusals.h"

#include <cstdint>
#include <map>
#include <string>

namespace DevSim::WrenEvents {

inline constexpr wchar_t kAdjustUpdatePeriod[] = L"sim_adjust_update_period";
inline constexpr wchar_t kAdjustEventTiming[] = L"sim_adjust_event_timing";
inline constexpr std::uint8_t kWarningAdjusted = 8;
inline constexpr std::int64_t kPeriodStep = 4 * 32000;
inline constexpr std::int64_t kUnitsPerSecond = 32000;

// Adds the two settings (off) to a device state that lacks them.
void AddSettings(std::map<std::wstring, Value>& state);
// The adjustment a setting asks for, or nothing (response code 0, no values).
WriteCheck OnDemand(std::uint16_t number, const std::map<std::wstring, Value>& sent,
                    const std::map<std::wstring, Value>& state);

}  // namespace DevSim::WrenEvents
