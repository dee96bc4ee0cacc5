#pragma once
// DisplayLockDeviceCode: the lock page of method 139. It shows the lock state computed when the
// method started (method value "lock_device_code_local") once the page's first values have
// arrived, with Next and Cancel disabled until then. When the method could not read the state, the
// page reads "lock_device_status_code" again (busy and delayed answers repeated) and offers no
// choice before it has it; a read that still fails ends on "AbortOnError" naming the read, nothing
// written. Next writes "lock_device_code" := 3 (lock, any choice but 0) or 0 (unlock) as one byte,
// busy and delayed answers repeated; on success it reads "lock_device_status_code" and shows
// "MethodCompletePage" (a failed read-back is named there: the command was carried out);
// "cannot_lock_device" shows "Unlock3" (unlock) or "Unlock6" (lock); any other failure
// "AbortOnError".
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
    // Reads the lock state again when the method could not; the choice is offered once it is read.
    void ReadLockState();
    // Shows the method's lock state in the choice box and enables the buttons, once the state is
    // known and the page's first values have arrived.
    void OfferChoice();
    bool StateKnown();

    bool _ValuesArrived = false;

    int _ValueShown = 0;
};
