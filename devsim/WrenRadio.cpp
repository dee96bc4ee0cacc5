/*
 * Works out how far a join has come from the time since StartJoin, with no timer: Busy covers the
 * restart, and Apply writes the phase reached after it.
 */
#include "devsim/WrenRadio.h"

namespace DevSim {

namespace {

constexpr wchar_t kWirelessMode[] = L"wireless_mode";
constexpr wchar_t kJoinStatus[] = L"join_status";
constexpr wchar_t kJoinAttempts[] = L"join_attempts";

}  // namespace

void WrenRadio::StartJoin(std::uint64_t nowMs, const std::map<std::wstring, Value>& state)
{
    m_joinStart = nowMs;
    // The count from before the join is kept so that repeated Apply calls write the same number
    // instead of counting up.
    m_attemptsBefore = IntegerOf(state, kJoinAttempts);
}

bool WrenRadio::Busy(std::uint64_t nowMs) const { return m_joinStart && nowMs - *m_joinStart < kRestartMs; }

void WrenRadio::Apply(std::uint64_t nowMs, std::map<std::wstring, Value>& state) const
{
    if (!m_joinStart || Busy(nowMs)) return;
    // For example, 6000 ms after the request this is 3000, between 2000 and 5000, so the radio is
    // negotiating; from 8000 ms on it is operational.
    const std::uint64_t elapsed = nowMs - *m_joinStart - kRestartMs;
    std::int64_t mode = kOperational;
    std::int64_t status = kNetworkPacketsHeard | kJoinRequested | kNetworkJoined | kJoinComplete;
    if (elapsed < kSearchMs) {
        mode = kActiveSearch;
        status = kJoinRequested;
    } else if (elapsed < kSearchMs + kNegotiateMs) {
        mode = kNegotiating;
        status = kNetworkPacketsHeard | kJoinRequested;
    }
    state[kWirelessMode] = Value(mode);
    state[kJoinStatus] = Value(status);
    state[kJoinAttempts] = Value(m_attemptsBefore + 1);
}

}  // namespace DevSim
