#pragma once
// The device variable trim reset (method 890): after the warning, DeviceVarTrimResetMessage writes
// the trim reset code and reads the items the reset changes again; DeviceVarTrimResetDelay waits
// 3 s, reads the supply voltage and the percent of range status once more and ends the method.
// A busy answer to the reset is repeated through the page's retry helper; a failed (or still
// busy) reset or re-read ends on "AbortOnError".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

namespace Wren::TrimReset {

inline constexpr wchar_t kTrimCode[] = L"device_variable_trim_code";
inline constexpr int kResetCode = 2;
inline constexpr wchar_t kDelayPage[] = L"DeviceVarTrimResetDelay";
inline constexpr UINT kDelayMs = 3000;

}  // namespace Wren::TrimReset

class DeviceVarTrimResetMessage : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DeviceVarTrimResetMessage)

public:
    static constexpr UINT kDialogId = 8251;

    DeviceVarTrimResetMessage();

    BOOL OnSetActive() override { return ActivateMessagePage(); }
    int HandleOKBtnClick() override;

private:
    void ReadAgain();
};

class DeviceVarTrimResetDelay : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DeviceVarTrimResetDelay)

public:
    static constexpr UINT kDialogId = 8251;

    DeviceVarTrimResetDelay();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
};
