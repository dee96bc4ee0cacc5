#pragma once
// The device's connection to its wireless network, as every screen that shows it tells it (the
// Overview's communication status, the communication screens' join status): one rule from the
// wireless operating mode and standardized status 3. The physical signaling code of this device is
// always 4 (wireless) and the join status bits tell the steps of a join, not its outcome, so
// neither decides. Any thread.

#include <cstdint>

namespace Wren {

// The codes are those of the status pictures' enumerations ("communication_status_image",
// "comm_status_image").
enum class NetworkConnection : int {
    NotConnected = 0,      // idle, suspended, or operational with its capacity denied
    Searching = 1,         // active or passive (deep sleep) search
    Joining = 2,           // negotiating or quarantined
    LimitedBandwidth = 3,  // operational, its bandwidth allocation pending
    Connected = 4,         // operational
};

// Wireless operating modes ("wireless_mode").
inline constexpr std::int32_t kWirelessActiveSearch = 1;
inline constexpr std::int32_t kWirelessNegotiating = 2;
inline constexpr std::int32_t kWirelessQuarantined = 3;
inline constexpr std::int32_t kWirelessOperational = 4;
inline constexpr std::int32_t kWirelessDeepSleep = 6;
// Bits of standardized status 3 (its low byte).
inline constexpr std::int32_t kCapacityDenied = 0x01;
inline constexpr std::int32_t kBandwidthAllocationPending = 0x04;

NetworkConnection CommunicationStatus(std::int32_t wirelessMode, std::int32_t standardizedStatus3);

}  // namespace Wren
