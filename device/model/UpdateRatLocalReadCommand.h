#pragma once
// UpdateRatLocalReadCommand: reads the DTM-side item "update_period_local" (the configuration names the class without the e of Rate).

#include "device/model/LocalValueCommands.h"

class UpdateRatLocalReadCommand : public LocalValueReadCommand {
    DECLARE_DYNCREATE(UpdateRatLocalReadCommand)

public:
    static constexpr const wchar_t* kKey = L"update_period_local";

protected:
    const wchar_t* Key() const override { return kKey; }
};
