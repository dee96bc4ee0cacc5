#pragma once
// WriteCommand: writes data items with one HART command. Each transaction of its command whose
// request carries a written item is sent once: the parameters that are neither written nor
// constant are read first through the data source, bit fields are merged into their register,
// and the request bytes are built from all parameters in order. A field that cannot be built
// fails the transaction's written items and nothing is sent. Every entry of the values then
// gets the status of the response (see HartCommand::WriteResponseStatus); cachable items, and
// the items of the reply, are expired so that the next read asks the device.
//
// One request, one thread (the data source's); no locks.

#include "hartlib/HartCommand.h"

namespace HartLib {

class WriteCommand : public HartCommand {
    DECLARE_DYNCREATE(WriteCommand)

public:
    WriteCommand();
    ~WriteCommand() override;

    // Works on its own copy of values. Returns the worst status of the transactions sent or
    // refused; 0x80000000 when no transaction carries a written item.
    [[nodiscard]] DtmLib::StatusCode Write(DtmLib::ItemValueCollection values,
                                           DtmLib::ItemResultCollection& results) override;

    // Never filled by Write; kept for the device's write commands.
    DtmLib::ItemResult GetWriteResult() const { return _WriteResult; }

private:
    DtmLib::ItemResult _WriteResult;
};

}  // namespace HartLib
