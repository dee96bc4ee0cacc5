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
// more (entered in seconds). The change is one: before its first write the page reads every value
// it will replace into the wizard's write journal (a failed read writes nothing), and each write the
// device takes is kept there. Busy and delayed answers are repeated (the page's retry helper). The
// device adjusting a period (0x0400000D) is taken; any other warning or error, or no answer, stops
// the steps, puts back what the change wrote and ends on "AbortOnErrorBroadCast" with the device's
// answer and what the device then holds (the headline says the rate is unchanged only when nothing
// written stays, and calls an unanswered write no refusal). At the finish the journal is forgotten; when the device adjusted the
// period of message 0 ("warn_displayed" 1) the period is read back and shown in seconds on
// "UpdateTimeAdjusted" (then "MethodCompletePageBroadCast") through the format
// "config_update_rate_set_label"; else, or when the read-back fails, "DisplayMessageSuccessfully".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/WriteJournal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ChangingBurstRateConfig : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ChangingBurstRateConfig)

public:
    static constexpr UINT kDialogId = 9781;
    static constexpr std::uint32_t kStatusUpdateTimeAdjusted = 0x0400000Du;
    static constexpr int kFinished = 5;
    // A refused write ended the pass.
    static constexpr int kStopped = -1;

    ChangingBurstRateConfig();

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnTimer(UINT_PTR timerId) override;
    int HandleOKBtnClick() override;

    int StepForTesting() const { return _Step; }
    // The period to write, in 1/32 ms; nothing when it does not fit the device's field.
    static std::optional<std::int64_t> PeriodToWrite(int choice, std::int64_t period);

private:
    // The write requests of a step, in order.
    std::vector<DtmLib::ItemValueCollection> StepWrites(int step, std::int64_t period);
    void RunStep();
    void RunWrites(std::vector<DtmLib::ItemValueCollection> writes, std::size_t index);
    void Judge(const DtmLib::ItemValueCollection& values, DtmLib::StatusCode status,
               const std::vector<DtmLib::ItemValueCollection>& writes, std::size_t index);
    void StepDone();
    // Stops the change: puts back what it wrote, then the abort page with the answer and the outcome.
    void Refused(DtmLib::StatusCode status);
    void Finish();
    bool Optimized();
    WriteJournal& Journal();

    int _Step = 0;
    // The period of this pass, in 1/32 ms.
    std::int64_t _Period = 0;
    WriteJournal _OwnJournal;
};
