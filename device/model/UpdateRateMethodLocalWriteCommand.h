/*
 * Supplies only the item key and leaves the writing to LocalValueWriteCommand;
 * UpdateRateMethodLocalReadCommand repeats the text, so change both together.
 */
#pragma once
// UpdateRateMethodLocalWriteCommand: writes the DTM-side item "update_rate_method_local".

#include "device/model/LocalValueCommands.h"

class UpdateRateMethodLocalWriteCommand : public LocalValueWriteCommand {
    DECLARE_DYNCREATE(UpdateRateMethodLocalWriteCommand)

public:
    static constexpr const wchar_t* kKey = L"update_rate_method_local";

protected:
    const wchar_t* Key() const override { return kKey; }
};
