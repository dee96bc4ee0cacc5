#pragma once
// A misbehaviour that tests and users switch on in the simulated device (WrenSimulator::Inject):
// a busy device, a delayed response, a forced response code, a communication error reported by
// the device or by the channel, or no answer at all.

#include <cstdint>
#include <string>

namespace DevSim {

// Whether a command-specific response code is a warning in the HART command specifications, that
// is the command was carried out: 8, 14, 24 to 27, 30, 31 and 96 to 111. Every other code but 0 is
// an error: the command had no effect.
constexpr bool IsWarningResponseCode(int code)
{
    return code == 8 || code == 14 || (code >= 24 && code <= 27) || code == 30 || code == 31 ||
           (code >= 96 && code <= 111);
}

struct Fault {
    enum class Kind { Busy, DelayedResponse, ResponseCode, CommunicationStatus, CommunicationError, NoAnswer };

    // Response code 32; the request has no effect.
    static Fault Busy() { return Of(Kind::Busy); }
    // Response code 33 (delayed response initiated), then `running` times 34 (running) for the
    // same request, then the request is carried out and answered; a request of the same command
    // with other data, or another delayed one, meanwhile gets 36 (delayed response conflict), other
    // commands are answered as usual. A negative `running` answers 34 for ever.
    static Fault DelayedResponse(int running)
    {
        Fault fault = Of(Kind::DelayedResponse);
        fault.running = running;
        return fault;
    }
    // The response code `code`. With data the request is carried out and answered with its data
    // and this code (a warning); without, it has no effect and the reply carries no data.
    static Fault ResponseCode(std::uint8_t code, bool withData = false)
    {
        Fault fault = Of(Kind::ResponseCode);
        fault.code = code;
        fault.withData = withData;
        return fault;
    }
    // The response code `code` with the effect its class gives it: a warning carries out the
    // request, an error does not.
    static Fault HartResponseCode(std::uint8_t code) { return ResponseCode(code, IsWarningResponseCode(code)); }
    // The device answers with a communication status byte (a communication error it detected).
    static Fault CommunicationStatus(std::uint8_t status)
    {
        Fault fault = Of(Kind::CommunicationStatus);
        fault.code = status;
        return fault;
    }
    // The channel reports the FDT communication error `name` instead of a reply.
    static Fault CommunicationError(std::wstring name)
    {
        Fault fault = Of(Kind::CommunicationError);
        fault.communicationError = std::move(name);
        return fault;
    }
    // The channel reports a time-out: the communication error "timeout".
    static Fault TimeOut() { return CommunicationError(L"timeout"); }
    // Nothing comes back; the frame's own time-out ends the transaction.
    static Fault NoAnswer() { return Of(Kind::NoAnswer); }

    Kind kind = Kind::Busy;
    std::uint8_t code = 0;
    bool withData = false;
    int running = 0;
    std::wstring communicationError;

private:
    static Fault Of(Kind kind)
    {
        Fault fault;
        fault.kind = kind;
        return fault;
    }
};

}  // namespace DevSim
