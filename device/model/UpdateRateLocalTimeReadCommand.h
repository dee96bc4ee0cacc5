/*
 * Supplies only the item key and leaves the reading to LocalValueReadCommand;
 * UpdateRateLocalTimeWriteCommand repeats the text, so change both together.
 */
#pragma once
// UpdateRateLocalTimeReadCommand: reads the DTM-side item "update_period_local_time".

#include "device/model/LocalValueCommands.h"

class UpdateRateLocalTimeReadCommand : public LocalValueReadCommand {
    DECLARE_DYNCREATE(UpdateRateLocalTimeReadCommand)

public:
    static constexpr const wchar_t* kKey = L"update_period_local_time";

protected:
    const wchar_t* Key() const override { return kKey; }
};
