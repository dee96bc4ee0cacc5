#pragma once
// The FDT HART communication documents as the frame's side of the channel sees them: the
// connect, disconnect and data-exchange requests the DTM sends are read, the responses built.
// Texts taken from a request (the communication reference) are escaped in the responses.
//
// Stateless functions; any thread (each call uses a document of its own).

#include "devsim/HartExchange.h"

#include <cstdint>
#include <optional>
#include <string>

namespace DevSim {

struct DataExchangeRequestDocument {
    std::uint16_t command = 0;
    std::wstring communicationReference;
    Bytes data;
};

struct ConnectRequestDocument {
    std::wstring tag;
    std::int64_t shortAddress = 0;
    bool hasLongAddress = false;
    std::int64_t deviceTypeId = 0;
    std::int64_t address[3] = {0, 0, 0};
};

// The request's contents; nothing, with the reason in problem, when the text is not a
// well-formed request of its kind (missing element, command number outside 0 to 65535, byte
// array that is no even number of hexadecimal digits).
std::optional<DataExchangeRequestDocument> ReadDataExchangeRequest(const std::wstring& xml, std::wstring* problem);
std::optional<ConnectRequestDocument> ReadConnectRequest(const std::wstring& xml, std::wstring* problem);
// The communication reference of a disconnect request.
std::optional<std::wstring> ReadDisconnectRequest(const std::wstring& xml, std::wstring* problem);

// The response to a data-exchange request for a device reply of kind Response or
// CommunicationStatus, or the error document for a CommunicationError.
std::wstring DataExchangeResponseText(const DataExchangeRequestDocument& request, const HartReply& reply);
// A document holding only an FDT communication error ("timeout", "noConnection", ...).
std::wstring CommunicationErrorText(const std::wstring& error);

struct ConnectResponseDocument {
    std::wstring tag;
    std::wstring communicationReference;
    std::int64_t preambleCount = 5;
    std::int64_t shortAddress = 0;
    std::int64_t manufacturerId = 0;
    std::int64_t deviceTypeId = 0;
    std::int64_t address[3] = {0, 0, 0};
};
std::wstring ConnectResponseText(const ConnectResponseDocument& response);
std::wstring DisconnectResponseText(const std::wstring& communicationReference);

}  // namespace DevSim
