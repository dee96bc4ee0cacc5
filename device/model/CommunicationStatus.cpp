/*
 * Turns a wireless mode into a connection state; the status bits count only in the operational
 * mode.
 */
#include "device/model/CommunicationStatus.h"

namespace Wren {

NetworkConnection CommunicationStatus(std::int32_t wirelessMode, std::int32_t standardizedStatus3)
{
    switch (wirelessMode) {
    case kWirelessOperational:
        // A pending allocation still carries the device's messages, a denied capacity does not.
        if ((standardizedStatus3 & kBandwidthAllocationPending) != 0) return NetworkConnection::LimitedBandwidth;
        // Reached only with the pending bit clear: status 0x05 has both bits set and has already
        // returned LimitedBandwidth.
        if ((standardizedStatus3 & kCapacityDenied) != 0) return NetworkConnection::NotConnected;
        return NetworkConnection::Connected;
    case kWirelessNegotiating:
    case kWirelessQuarantined: return NetworkConnection::Joining;
    case kWirelessActiveSearch:
    case kWirelessDeepSleep: return NetworkConnection::Searching;
    default: return NetworkConnection::NotConnected;
    }
}

}  // namespace Wren
