#pragma once
// EventNotificationPage2: the timing (maximum update time, debounce interval, retry time, in
// seconds) and the control of the event notification (dialog 9776). Next checks the entries
// (every time value whole seconds as typed, 0 to 134217, which the device's time field holds; the
// control value a 16-bit integer; a value a control cannot
// deliver counts as invalid, so nothing unread is written) and then writes, each step after the
// one before it succeeded: the status masks handed over by "EventNotificationPage1" (command 116;
// skipped when none were handed over), the timing (command 117) and the control (command 118),
// and ends on "DisplayErrorResonse" with the closing text, leading back to
// "SelectConfigureMessage". The page's generic write of changed controls writes nothing.
//
// Each write step judges the device's last answer by one table (RouteOf), whether it is the first
// answer or the one that ends a run of repetitions:
//
//   answer                  116                 117                        118
//   clean                   go on               go on                      go on
//   0x800000BD              repeated (at most kDelayedRepeats times, then "ConfigurationCouldNotBeStoredBroadCast")
//   busy, delayed           description         description                repeated (at most kBusyRepeats
//                                                                          times a second apart, busy for
//                                                                          MethodRetry::kBusyWithinMs at
//                                                                          most, then
//                                                                          "ConfigurationHasNotBeenCompleted")
//   write protection        notice 116 holding  notice 117 holding         notice 118
//                           the timing          the control
//   access restricted       "AbortOnErrorBroadCast" (then "MethodCancelPageBroadCast"); without that
//                           page the description
//   0x0400001D              description         conflict notice holding    "DisplayMessageUpdateTimeAdjusted"
//                                               the control
//   any other               description: "DisplayErrorResonse" with the status text, then
//                           "EvenNotificationConfigFailed"
//
// Repetitions run on this page's timers through MethodRetry, never in a blocking loop; Cancel
// stays enabled while they wait and ends them. The write steps are public so that the notice
// pages go on with what is left: the step calls `next` when the method may go on; otherwise it has
// activated the page that explains the answer. The closing text claims the event notification
// configured only when no write of the pass was refused for write protection; otherwise it names
// what the device did not take.
//
// The pass is one change: before its first write the page reads every value it may replace (masks,
// timing, control) into the wizard's write journal (a failed read writes nothing and ends on
// "AbortOnErrorBroadCast" naming the read), and each write the device takes is kept there. A pass
// that ends on a failure page, or that is cancelled (on this page or on a notice page), first puts
// back what it wrote, and the page then shown tells what the device holds. The closing message and
// "DisplayMessageUpdateTimeAdjusted" end the change: the journal is forgotten. The closing text,
// the adjusted timing and a failure that returns to the hub (with what the device holds) are what
// the hub then shows of the change.
//
// Back counts "step4" down and returns to "EventNotificationPage1"; Cancel goes to
// "MethodCancelPageBroadCast".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/MethodRetry.h"
#include "device/methods/WriteJournal.h"

#include "DtmLib/data/ItemCollections.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class EventNotificationPage2 : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(EventNotificationPage2)

public:
    static constexpr UINT kDialogId = 9776;
    static constexpr int kMaxUpdateTime = 6075;
    static constexpr int kDebounceInterval = 6076;
    static constexpr int kRetryTime = 1009;
    static constexpr int kControl = 1026;
    // The bounds and the pause of MethodRetry's standard rules (busy is bound by time as well).
    static constexpr int kDelayedRepeats = 32;
    static constexpr int kBusyRepeats = 20;
    static constexpr UINT kRepeatPauseMs = MethodRetry::kStandardPauseMs;

    static constexpr std::uint32_t kStatusWriteProtected = 0x800000BEu;
    static constexpr std::uint32_t kStatusPeriodAdjusted = 0x0400001Du;

    using Next = std::function<void()>;

    // What a write step does with the device's last answer.
    enum class Action { GoOn, HandOverTiming, HandOverControl, Activate, AccessRestricted, Description };
    struct Route {
        Action action;
        const wchar_t* page;  // the page handed to or activated (null for GoOn, AccessRestricted, Description)
    };
    // The route of a final answer (not one that is repeated) to the write of command 116, 117 or 118.
    static Route RouteOf(int command, std::uint32_t status);

    EventNotificationPage2();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnTimer(UINT_PTR timerId) override;
    void OnBtnOk() override;
    void OnBtnCancel() override;
    void OnBtnBack() override;
    int HandleOKBtnClick() override;
    long WriteHotItems(DtmLib::ItemResultCollection& results) override;

    void SetMaskItems(DtmLib::ItemValueCollection items) { _MaskItems = std::move(items); }
    void SendCommand116(DtmLib::ItemValueCollection items, Next next);
    void SendCommand117(DtmLib::ItemValueCollection items, Next next);
    void SendCommand118(DtmLib::ItemValueCollection items, Next next);
    // Clears the user-changed mark of the sixteen boxes of "EventNotificationPage1".
    static void ClearMaskControlsHot(EventNotificationPage2* page);
    // "DisplayErrorResonse" with the closing text, leading back to "SelectConfigureMessage".
    void ShowClosingMessage();
    // Ends the writes that still repeat (Cancel on this page or on a notice page).
    void StopWriting();
    // Cancel of the pass: ends its writes, puts back what it wrote, then "MethodCancelPageBroadCast"
    // telling what the device holds.
    void CancelChange();

    const DtmLib::ItemValueCollection& TimingItems() const { return _TimingItems; }
    const DtmLib::ItemValueCollection& ControlItems() const { return _ControlItems; }
    const DtmLib::ItemValueCollection& MaskItems() const { return _MaskItems; }
    bool IsWriting() const { return _Plain.IsWaiting() || _Control.IsWaiting(); }
    // The commands of this pass that the device refused for write protection.
    const std::vector<int>& RefusedCommands() const { return _Refused; }

private:
    void Send(int command, DtmLib::ItemValueCollection items, Next next);
    void Judge(int command, DtmLib::StatusCode status, const Next& next);
    void HandOver(const wchar_t* pageName, const DtmLib::ItemValueCollection& items);
    void ShowDescription(DtmLib::StatusCode status);
    std::wstring ClosingText();
    // Puts back what the pass wrote, then runs `show` (which activates the end page) and sets on that
    // page what the device holds; a pass that goes back to the hub leaves it `hubOutcome` with that.
    void EndShort(Next show, std::wstring hubOutcome = {});
    WriteJournal& Journal();
    // The entries as written; false (after the warnings) when one is invalid.
    bool CollectEntries();

    WriteJournal _OwnJournal;
    DtmLib::ItemValueCollection _TimingItems;
    DtmLib::ItemValueCollection _MaskItems;
    DtmLib::ItemValueCollection _ControlItems;
    MethodRetry _Plain;
    MethodRetry _Control;
    std::vector<int> _Refused;
};
