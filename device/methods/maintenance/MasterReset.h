#pragma once
// The master reset (method 138): DeviceMasterReset asks for confirmation and chooses the path by
// the device's physical signaling code. Code 4: MasterResetRequest sends the shed time and the
// reset 10 s after it is shown and ends on "MasterResetRequestCompleted". Otherwise the start page
// sends the shed time (wireless mode 4 only) and the reset at once, and MasterResetProgressPlease
// polls the device 10 s later, every second while it answers busy (ten repetitions at most), then
// ends on "MasterResetCompleted" or "MasterResetStruck"; a poll that gets no answer at all ends on
// "AbortOnError" saying that the reset was sent and the device has not answered since.
//
// A shed time write or a reset request that fails ends the method on "AbortOnError" with the
// description of the device's answer; the reset is never reported as sent when it was refused.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

namespace Wren::MasterReset {

inline constexpr wchar_t kSignalingCode[] = L"physical_signaling_code";
inline constexpr wchar_t kWirelessMode[] = L"wireless_mode";
inline constexpr wchar_t kShedTime[] = L"shed_time";
inline constexpr wchar_t kDeviceReset[] = L"device_reset";
inline constexpr wchar_t kDeviceStatus[] = L"device_specific_status_0";
inline constexpr wchar_t kCalibratorMode[] = L"calibrator_mode";

inline constexpr wchar_t kRequestPage[] = L"MasterResetRequest";
inline constexpr wchar_t kProgressPage[] = L"MasterResetProgressPlease";
inline constexpr wchar_t kRequestCompletedPage[] = L"MasterResetRequestCompleted";
inline constexpr wchar_t kCompletedPage[] = L"MasterResetCompleted";
inline constexpr wchar_t kStruckPage[] = L"MasterResetStruck";

inline constexpr int kRequestSignaling = 4;
inline constexpr int kWirelessOperational = 4;
// 3600 s in units of 1/32 ms.
inline constexpr int kShedTimeValue = 115200000;
inline constexpr UINT kResetWaitMs = 10000;
inline constexpr UINT kPollPauseMs = 1000;
inline constexpr int kBusyPolls = 10;

}  // namespace Wren::MasterReset

class DeviceMasterReset : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(DeviceMasterReset)

public:
    static constexpr UINT kDialogId = 9734;
    static constexpr int kDoNotReset = 1343;
    static constexpr int kReset = 1344;

    DeviceMasterReset();

    BOOL OnInitDialog() override;
    int HandleOKBtnClick() override;

    // 1 when the shed time was written, else 0 after the abort page was shown.
    int SendCommand770();
    // 1 when the device took the reset request, else 0 after the abort page was shown, naming the
    // shed time when it was written before.
    int SendCommand42(bool shedTimeWritten);
};

class MasterResetRequest : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(MasterResetRequest)

public:
    static constexpr UINT kDialogId = 8258;

    MasterResetRequest();

    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;

    int SendCommand770();
    int SendCommand42(bool shedTimeWritten);
};

class MasterResetProgressPlease : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(MasterResetProgressPlease)

public:
    static constexpr UINT kDialogId = 8251;

    MasterResetProgressPlease();

    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    BOOL OnKillActive() override;

private:
    // After the poll's answer (`poll`, not busy): a device that did not answer ends on the abort page
    // saying so; one that answered has "calibrator_mode" read (busy read again), then ends on the
    // completed page, or on the abort page naming the read.
    void OnDeviceAnswered(DtmLib::StatusCode poll);
    void OnDeviceStruck();

    MethodRetry _Poll;
};
