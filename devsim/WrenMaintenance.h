#pragma once
// WrenMaintenance: the Wren while it restarts after a master reset (command 42). For kRestartMs
// after the reset the device answers its status read (command 48) "busy"; the other commands are
// served, so that a host keeps its connection. The shed time (command 770) is kept like any
// written item.
//
//   WrenMaintenance maintenance;
//   maintenance.StartReset(nowMs);                              // after the command 42 reply
//   if (maintenance.Busy(nowMs, number)) return StatusOnly(kResponseBusy);
//
// Not thread-safe: the simulator calls it under its lock.

#include <cstdint>
#include <optional>

namespace DevSim {

class WrenMaintenance {
public:
    static constexpr std::uint64_t kRestartMs = 12000;
    static constexpr std::uint16_t kReadAdditionalStatus = 48;

    // A reset at nowMs.
    void StartReset(std::uint64_t nowMs) { m_resetAt = nowMs; }
    // Whether the device answers command `number` (not extended) "busy" at nowMs.
    bool Busy(std::uint64_t nowMs, std::uint16_t number) const
    {
        return number == kReadAdditionalStatus && m_resetAt && nowMs - *m_resetAt < kRestartMs;
    }

private:
    std::optional<std::uint64_t> m_resetAt;
};

}  // namespace DevSim
