#pragma once
// Commands for items whose value lives in the DTM's own configuration (the "value" attribute of
// the item's "dataItem"), not in the device: nothing is sent.
//
// One request, one thread (the data source's); no locks.

#include "hartlib/ReadCommand.h"
#include "hartlib/WriteCommand.h"

namespace HartLib {

// Answers every reply parameter of the command's "transaction" whose "source" is not "Device"
// with its item's configured value as text, whether asked or not. An item without definition
// gets an empty text and 0x80000000; the others 0.
class StaticValueReadCommand : public ReadCommand {
    DECLARE_DYNCREATE(StaticValueReadCommand)

public:
    StaticValueReadCommand();
    ~StaticValueReadCommand() override;

    // The worst status of the results; 0 with none.
    [[nodiscard]] DtmLib::StatusCode Read(const DtmLib::ItemCollection& items,
                                          DtmLib::ItemValueResultCollection& results) override;
};

// Stores each written value, as text, into its item's definition held by the data source's
// configuration helper (later static reads through that helper see it). An item without
// definition, or whose value has no text form, gets a failure and keeps its value.
class StaticValueWriteCommand : public WriteCommand {
    DECLARE_DYNCREATE(StaticValueWriteCommand)

public:
    StaticValueWriteCommand();
    ~StaticValueWriteCommand() override;

    // Always 0.
    [[nodiscard]] DtmLib::StatusCode Write(DtmLib::ItemValueCollection values,
                                           DtmLib::ItemResultCollection& results) override;
    // The value is kept as text: nothing is refused.
    std::wstring WriteValueRefusal(const DtmLib::ItemValue&) override { return {}; }
};

}  // namespace HartLib
