#pragma once
// One HART exchange with the simulated device, below the FDT documents: the command number and
// request data bytes that reach the device, and what comes back.

#include "devsim/FieldCodec.h"

#include <cstdint>
#include <string>

namespace DevSim {

// HART response codes the device gives on its own.
inline constexpr std::uint8_t kResponseSuccess = 0;
inline constexpr std::uint8_t kResponseInvalidSelection = 2;
inline constexpr std::uint8_t kResponseTooFewDataBytes = 5;
inline constexpr std::uint8_t kResponseWriteProtected = 7;
inline constexpr std::uint8_t kResponseAccessRestricted = 16;
inline constexpr std::uint8_t kResponseBusy = 32;
inline constexpr std::uint8_t kResponseDelayedResponseInitiated = 33;
inline constexpr std::uint8_t kResponseDelayedResponseRunning = 34;
inline constexpr std::uint8_t kResponseDelayedResponseConflict = 36;
inline constexpr std::uint8_t kResponseCommandNotImplemented = 64;

// Bits of the device status byte the device sets on its own.
inline constexpr std::uint8_t kStatusMoreStatusAvailable = 0x10;  // command 48 has something to report
inline constexpr std::uint8_t kStatusColdStart = 0x20;
inline constexpr std::uint8_t kStatusConfigurationChanged = 0x40;

// The command that carries the extended (16-bit) commands in its first two data bytes.
inline constexpr std::uint16_t kExtendedCommand = 31;
// The command whose status bytes "more status available" announces.
inline constexpr std::uint16_t kReadAdditionalDeviceStatus = 48;

struct HartRequest {
    std::uint16_t command = 0;
    Bytes data;
};

struct HartReply {
    enum class Kind {
        Response,             // a command response: response code, device status, data
        CommunicationStatus,  // the device reports a communication error of the request
        CommunicationError,   // the channel reports an error instead of a reply (FDT error name)
        NoAnswer,             // nothing comes back
    };

    Kind kind = Kind::Response;
    std::uint8_t responseCode = 0;    // Response: the response code; CommunicationStatus: the status
    std::uint8_t deviceStatus = 0;    // Response and CommunicationStatus
    Bytes data;                       // Response
    std::wstring communicationError;  // CommunicationError: "timeout", "noConnection", ...
};

}  // namespace DevSim
