#pragma once
// ChangingBurstRateConfig: puts the chosen update period and the burst set-up into the device, one
// step per tick of its page timer (the screen's delayInterval; the firing timer is killed first
// and the next step starts one interval later), with Next and Cancel disabled:
//
//   step  "halvorn_burst_config_flag" 1 (optimized)       0 (generic)
//   0     periods of message 0 (update and maximum)        the same
//   1     mode 0 := 2, command 0 := 178                    message 0's eight variables, mode 0 := 2, command 0 := 9
//   2     mode 1 := 0                                      periods of message 1, mode 1 := 2, command 1 := 48
//   3     mode 2 := 0                                      the same
//   4     finish
//
// The period is "update_period_local_time", times 32000 when "update_rate_method_local" is 7 or
// more (entered in seconds). A failed write shows its description in the message label and the
// steps go on. The finish ends on "AbortOnError" with the first failure's description when any
// write failed; else, when the device adjusted the period of message 0 (0x0400000D,
// "warn_displayed" 1), it reads the period back and shows it in seconds on "UpdateTimeAdjusted"
// (then "MethodCompletePageBroadCast") through the format "config_update_rate_set_label"; else it
// shows "DisplayMessageSuccessfully". A failed read-back ends on "AbortOnError".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include <cstdint>
#include <optional>
#include <string>

class ChangingBurstRateConfig : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ChangingBurstRateConfig)

public:
    static constexpr UINT kDialogId = 9781;
    static constexpr std::uint32_t kStatusUpdateTimeAdjusted = 0x0400000Du;
    static constexpr int kFinished = 5;

    ChangingBurstRateConfig();

    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    int HandleOKBtnClick() override;

    int StepForTesting() const { return _Step; }
    // The period to write, in 1/32 ms; nothing when it does not fit the device's field.
    static std::optional<std::int64_t> PeriodToWrite(int choice, std::int64_t period);

private:
    void RunStep();
    void WritePeriods(int message);
    void WriteBurstVariables();
    void WriteItemAndShowError(const std::wstring& item, int value);
    // Notes a failed status (the first one is kept) and shows its description.
    void NoteFailure(DtmLib::StatusCode status);
    void ShowErrorDescription(DtmLib::StatusCode status);
    void Finish();
    bool Optimized();

    int _Step = 0;
    std::optional<DtmLib::StatusCode> _FirstFailure;
};
