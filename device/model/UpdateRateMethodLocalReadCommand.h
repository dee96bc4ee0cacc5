/*
 * Supplies only the item key and leaves the reading to LocalValueReadCommand;
 * UpdateRateMethodLocalWriteCommand repeats the text, so change both together.
 */
#pragma once
// UpdateRateMethodLocalReadCommand: reads the DTM-side item "update_rate_method_local".

#include "device/model/LocalValueCommands.h"

class UpdateRateMethodLocalReadCommand : public LocalValueReadCommand {
    DECLARE_DYNCREATE(UpdateRateMethodLocalReadCommand)

public:
    static constexpr const wchar_t* kKey = L"update_rate_method_local";

protected:
    const wchar_t* Key() const override { return kKey; }
};
