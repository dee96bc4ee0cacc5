#pragma once
// WrenMaintenance: the Wren while it restarts after a master reset (command 42), and its alert
// history. For kRestartMs after the reset the device answers its status read (command 48) "busy";
// the other commands are served, so that a host keeps its connection. The shed time (command 770)
// and the process alert settings (command 149) are kept like any written item. The clear option 0
// of command 153 clears the alert history: every status byte the device keeps as history (the
// items ending "_h").
//
//   WrenMaintenance maintenance;
//   maintenance.StartReset(nowMs);                              // after the command 42 reply
//   if (maintenance.Busy(nowMs, number)) return StatusOnly(kResponseBusy);
//   maintenance.AfterWrite(number, state);                      // after a write was stored
//
// Not thread-safe: the simulator calls it under its lock.

#include "devsim/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace DevSim {

class WrenMaintenance {
public:
    static constexpr std::uint64_t kRestartMs = 12000;
    static constexpr std::uint16_t kReadAdditionalStatus = 48;
    static constexpr std::uint16_t kClearStatusHistory = 153;
    static constexpr std::int64_t kClearHistoryOption = 0;

    // A reset at nowMs.
    void StartReset(std::uint64_t nowMs) { m_resetAt = nowMs; }
    // Whether the device answers command `number` (not extended) "busy" at nowMs.
    bool Busy(std::uint64_t nowMs, std::uint16_t number) const
    {
        return number == kReadAdditionalStatus && m_resetAt && nowMs - *m_resetAt < kRestartMs;
    }

    // The effect of a write (not extended) of command `number` once its items are in `state`.
    static void AfterWrite(std::uint16_t number, std::map<std::wstring, Value>& state)
    {
        if (number != kClearStatusHistory) return;
        const auto option = state.find(L"status_history_clear_option");
        if (option == state.end() || AsInteger(option->second) != kClearHistoryOption) return;
        for (auto& [item, value] : state) {
            if (item.size() > 2 && item.compare(item.size() - 2, 2, L"_h") == 0) value = Value(std::int64_t{0});
        }
    }

private:
    std::optional<std::uint64_t> m_resetAt;
};

}  // namespace DevSim
