/*
 * Supplies only the item key and leaves the writing to LocalValueWriteCommand;
 * UpdateRatLocalReadCommand repeats the text, so change both together.
 */
#pragma once
// UpdateRateLocalWriteCommand: writes the DTM-side item "update_period_local".

#include "device/model/LocalValueCommands.h"

class UpdateRateLocalWriteCommand : public LocalValueWriteCommand {
    DECLARE_DYNCREATE(UpdateRateLocalWriteCommand)

public:
    static constexpr const wchar_t* kKey = L"update_period_local";

protected:
    const wchar_t* Key() const override { return kKey; }
};
