#pragma once
// UpdateRateReadCommand: answers each asked item, a reply parameter of its command's
// "transaction", with the value of the parameter's "source" item in whole seconds (the device
// counts 1/32 ms). The source items of the asked items alone are read through the data source
// that created the command, from its cache or the device; nothing is sent for the command
// itself. Each asked item gets one result; one that is no reply parameter fails.
//
// One request, one thread (the data source's); no locks.

#include "hartlib/ReadCommand.h"

namespace HartLib {

// Device time values per second.
inline constexpr int kTimeValueUnitsPerSecond = 32000;

class UpdateRateReadCommand : public ReadCommand {
    DECLARE_DYNCREATE(UpdateRateReadCommand)

public:
    UpdateRateReadCommand();
    ~UpdateRateReadCommand() override;

    // A reply's value is VT_INT seconds (truncated toward zero) with the source read's status; a
    // source that failed, gave no result or no integer gives no value and a failure status.
    // Returns the worst status of the results; 0 with none.
    [[nodiscard]] DtmLib::StatusCode Read(const DtmLib::ItemCollection& items,
                                          DtmLib::ItemValueResultCollection& results) override;

private:
    std::wstring _SourceItem;  // of the reply parameter in hand
};

}  // namespace HartLib
