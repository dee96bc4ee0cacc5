#pragma once
// WrenRadio: the Wren's radio as the wireless join commands see it. A join request (command 771
// with join mode 1) restarts the radio: for kRestartMs it answers command 769 "busy", then it
// reports the join under way over time, "wireless_mode" active search, negotiating and at last
// operational, with the join status bits and one more join attempt.
//
//   WrenRadio radio;
//   radio.StartJoin(nowMs, state);               // after the 771 write
//   if (radio.Busy(nowMs)) return StatusOnly(kResponseBusy);
//   radio.Apply(nowMs, state);                   // before a 769 reply is encoded
//
// Not thread-safe: the simulator calls it under its lock.

#include "devsim/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace DevSim {

class WrenRadio {
public:
    static constexpr std::uint64_t kRestartMs = 3000;
    static constexpr std::uint64_t kSearchMs = 2000;
    static constexpr std::uint64_t kNegotiateMs = 3000;

    // "wireless_mode" codes.
    static constexpr std::int64_t kActiveSearch = 1;
    static constexpr std::int64_t kNegotiating = 2;
    static constexpr std::int64_t kOperational = 4;
    // "join_status" bits.
    static constexpr std::int64_t kNetworkPacketsHeard = 0x0001;
    static constexpr std::int64_t kJoinRequested = 0x0008;
    static constexpr std::int64_t kNetworkJoined = 0x0080;
    static constexpr std::int64_t kJoinComplete = 0x0400;

    // A join request at nowMs; `state` is the device state that the request left.
    void StartJoin(std::uint64_t nowMs, const std::map<std::wstring, Value>& state);
    // Whether the radio restarts at nowMs (command 769 is answered "busy").
    bool Busy(std::uint64_t nowMs) const;
    // Puts the radio's state at nowMs into the device state; nothing before a join request.
    void Apply(std::uint64_t nowMs, std::map<std::wstring, Value>& state) const;

private:
    std::optional<std::uint64_t> m_joinStart;
    std::int64_t m_attemptsBefore = 0;
};

}  // namespace DevSim
