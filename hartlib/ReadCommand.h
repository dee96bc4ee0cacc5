#pragma once
// ReadCommand: reads data items with one HART command. For every transaction of its command
// whose reply carries a requested item (in transaction-name order) it builds the request bytes
// from the request parameters, runs one exchange and decodes every reply parameter from the
// reply bytes; each value carries the status of the response code and the response's device
// status (also cached as "HART_DEVICE_STATUS"). Values of "Static" items are cached when they
// were read without failure or warning.
//
// Every requested item gets a result: a transaction that fails (request not buildable,
// exchange failed, no command response) gives its items the failure; Read returns the worst
// status of its transactions and of the requested items' results.
//
// One request, one thread (the data source's); no locks.

#include "hartlib/HartCommand.h"

#include <cstdint>
#include <vector>

namespace HartLib {

class ReadCommand : public HartCommand {
    DECLARE_DYNCREATE(ReadCommand)

public:
    ReadCommand();
    ~ReadCommand() override;

    [[nodiscard]] DtmLib::StatusCode Read(const DtmLib::ItemCollection& items,
                                          DtmLib::ItemValueResultCollection& results) override;

    // Appends the bytes of the request parameters, in order: a constant's "value" text, other
    // parameters their cached value, each through the converter of its type with the
    // parameter's length, format and bit position. A parameter without value or converter, or
    // whose conversion is refused, fails the request (logged); data is then to be dropped.
    [[nodiscard]] virtual DtmLib::StatusCode CalculateDataToWrite(const DtmLib::ConfigurationElementList* parameters,
                                                                  std::vector<unsigned char>* data);
    // The command number to send: the definition's "commandNumber".
    virtual std::uint16_t GetCommandNumber();

    // One transaction: request, exchange, decoding; results of its items go to results.
    [[nodiscard]] DtmLib::StatusCode ProcessTransaction(DtmLib::ConfigurationElementDefinition* transaction,
                                                        const DtmLib::ItemCollection& items,
                                                        DtmLib::ItemValueResultCollection& results);

protected:
    // Decodes a command response into the reply parameters' results; returns the response
    // code's status.
    DtmLib::StatusCode DecodeReply(const HartResponse& response, const DtmLib::ConfigurationElementList& reply,
                                   DtmLib::ItemValueResultCollection& results);

    std::uint16_t _CommandNumber = 0;  // of the transaction in hand
};

}  // namespace HartLib
