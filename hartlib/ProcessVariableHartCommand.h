#pragma once
// ProcessVariableHartCommand: reads the items of the device's process variables with a command
// whose one request byte is the process variable code. The "parameterGroup" children of the
// transaction's "extensionReply" say which items the reply for each code delivers; a group
// parameter's "type" names the reply parameter that gives its bytes and conversion. One
// exchange per code, codes in ascending order (as unsigned 64-bit numbers); each asked item
// gets the response code's status when it converts, and a failure when it does not or when the
// exchange or the response fails.
//
// One request, one thread (the data source's); no locks.

#include "hartlib/HartCommand.h"

namespace HartLib {

class ProcessVariableHartCommand : public HartCommand {
    DECLARE_DYNCREATE(ProcessVariableHartCommand)

public:
    ProcessVariableHartCommand();
    ~ProcessVariableHartCommand() override;

    // The worst status of the items' results; 0x80000000 when no asked item is in a group.
    [[nodiscard]] DtmLib::StatusCode Read(const DtmLib::ItemCollection& items,
                                          DtmLib::ItemValueResultCollection& results) override;
};

}  // namespace HartLib
