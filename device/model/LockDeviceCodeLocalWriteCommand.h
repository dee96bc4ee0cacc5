#pragma once
// LockDeviceCodeLocalWriteCommand: writes the DTM-side item "lock_device_code_local" (the lock page's choice).

#include "device/model/LocalValueCommands.h"

class LockDeviceCodeLocalWriteCommand : public LocalValueWriteCommand {
    DECLARE_DYNCREATE(LockDeviceCodeLocalWriteCommand)

public:
    static constexpr const wchar_t* kKey = L"lock_device_code_local";

protected:
    const wchar_t* Key() const override { return kKey; }
};
