#include "device/model/CommunicationStatus.h"

#include <gtest/gtest.h>

#include <string>

namespace Wren {
namespace {

// Every wireless mode, alone and with the bits of standardized status 3 that matter.
TEST(CommunicationStatus, WirelessModeDecidesAndStatusThreeQualifiesTheOperationalMode)
{
    using enum NetworkConnection;
    struct Row {
        std::int32_t mode;
        std::int32_t standardized3;
        NetworkConnection status;
    };
    const Row rows[] = {
        // operational: connected, limited while an allocation is pending, not connected when denied
        {4, 0x00, Connected},
        {4, 0x02, Connected},
        {4, 0x08, Connected},
        {4, 0x100, Connected},  // beyond the status byte
        {4, 0x04, LimitedBandwidth},
        {4, 0x05, LimitedBandwidth},
        {4, 0xFF, LimitedBandwidth},
        {4, 0x01, NotConnected},
        // the other modes, whatever status 3 says
        {0, 0x00, NotConnected},
        {0, 0x04, NotConnected},
        {1, 0x00, Searching},
        {6, 0x05, Searching},
        {2, 0x00, Joining},
        {3, 0x01, Joining},
        {5, 0x00, NotConnected},
        {7, 0x00, NotConnected},
        {-1, 0x00, NotConnected},
        {255, 0x00, NotConnected},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("mode " + std::to_string(row.mode) + ", status 3 " + std::to_string(row.standardized3));
        EXPECT_EQ(CommunicationStatus(row.mode, row.standardized3), row.status);
    }
}

}  // namespace
}  // namespace Wren
