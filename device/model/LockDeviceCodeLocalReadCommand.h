#pragma once
// LockDeviceCodeLocalReadCommand: reads the DTM-side item "lock_device_code_local" (the lock page's choice).

#include "device/model/LocalValueCommands.h"

class LockDeviceCodeLocalReadCommand : public LocalValueReadCommand {
    DECLARE_DYNCREATE(LockDeviceCodeLocalReadCommand)

public:
    static constexpr const wchar_t* kKey = L"lock_device_code_local";

protected:
    const wchar_t* Key() const override { return kKey; }
};
