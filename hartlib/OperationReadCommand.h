#pragma once
// OperationReadCommand: an operation on the device, sent as its command number without request
// data, whose outcome is the response code. Every requested item that is a reply parameter of
// the command's "transaction" gets the value 0 (VT_INT) with the response code's status; the
// refresh relations of every reply parameter are expired. A response that is not a command
// response gives those items a failure.
//
// One request, one thread (the data source's); no locks.

#include "hartlib/HartCommand.h"

namespace HartLib {

class OperationReadCommand : public HartCommand {
    DECLARE_DYNCREATE(OperationReadCommand)

public:
    OperationReadCommand();
    ~OperationReadCommand() override;

    // The worst status of the exchange and the items' results.
    [[nodiscard]] DtmLib::StatusCode Read(const DtmLib::ItemCollection& items,
                                          DtmLib::ItemValueResultCollection& results) override;
};

}  // namespace HartLib
