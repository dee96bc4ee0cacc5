#pragma once
// DisplayLockDeviceCode: the lock page of method 139. It shows the lock state computed when the
// method started (method value "lock_device_code_local") once the page's first values have
// arrived, with Next and Cancel disabled until then. Next writes "lock_device_code" := 3 (lock, any
// choice but 0) or 0 (unlock) as one byte, busy and delayed answers repeated; on success it reads
// "lock_device_status_code" and shows "MethodCompletePage"; "cannot_lock_device" shows "Unlock3"
// (unlock) or "Unlock6" (lock); any other failure "AbortOnError".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

inline constexpr std::uint32_t kStatusCannotLockDevice = 0x80000108u;
inline constexpr int kLockChoiceControl = 1027;

class DisplayLockDeviceCode : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DisplayLockDeviceCode)

public:
    BOOL OnSetActive() override;
    // The choice is written as the lock command, never as itself: its user-changed mark goes first.
    void OnBtnOk() override;
    int HandleOKBtnClick() override;
    void ProcessReadResponse(DtmLib::ItemValueResultCollection& results) override;

private:
    void OnLockWritten(DtmLib::StatusCode status, bool lock);

    int _ValueShown = 0;
};
