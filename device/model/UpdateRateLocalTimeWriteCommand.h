/*
 * Supplies only the item key and leaves the writing to LocalValueWriteCommand;
 * UpdateRateLocalTimeReadCommand repeats the text, so change both together.
 */
#pragma once
// UpdateRateLocalTimeWriteCommand: writes the DTM-side item "update_period_local_time".

#include "device/model/LocalValueCommands.h"

class UpdateRateLocalTimeWriteCommand : public LocalValueWriteCommand {
    DECLARE_DYNCREATE(UpdateRateLocalTimeWriteCommand)

public:
    static constexpr const wchar_t* kKey = L"update_period_local_time";

protected:
    const wchar_t* Key() const override { return kKey; }
};
