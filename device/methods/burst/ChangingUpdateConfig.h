#pragma once
// ChangingUpdateConfig: puts the optimized ("notOptimized" 0: message 1 sends command 178,
// message 2 is switched off) or the standard ("notOptimized" 1: message 1 sends command 9 with its
// eight variables, message 2 command 48) burst set-up into the device, once per activation on the
// page timer (a positive delayInterval is needed), with Next and Cancel disabled:
//
//   event notification off, message 1's variables, message 1's command, (trigger levels read),
//   message 1 trigger mode 0, message 1 burst mode 2, [standard: message 2 command 48],
//   (trigger levels read), [standard: message 2 trigger mode 0, burst mode 2 | optimized: message
//   2 burst mode 0], message 3 burst mode 0
//
// The set-up is one change: before its first write the page reads every value it will replace
// into the wizard's write journal (a failed read writes nothing and ends on
// "AbortOnErrorBroadCast" naming the read), and each write the device takes is kept there.
//
// Each answer is judged once, the one that ends a run of repetitions like a first one. 0x800000BD
// is repeated through the page's retry helper at most BurstWrites::kDelayedRepeats times
// ("ConfigurationCouldNotBeStoredBroadCast" after that); a write of the event notification or of a
// burst mode answered busy or delayed is repeated at most BurstWrites::kBusyRepeats times
// ("ConfigurationHasNotBeenCompleted"). The burst condition conflict warning (0x0400000C) on the
// variables or a command sets "display_warn" and goes on; any other failure, the event
// notification's too, ends on "AbortOnErrorBroadCast". Whatever ends the change short, the
// conflict at the end included, first puts back what it wrote, and its page then tells what the
// device holds. A complete change forgets the journal and shows "DisplayErrorResonse", which
// explains the change and returns to "SelectConfigureMessage".
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/MethodRetry.h"
#include "device/methods/WriteJournal.h"

#include <functional>
#include <string>

class ChangingUpdateConfig : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ChangingUpdateConfig)

public:
    static constexpr UINT kDialogId = 9781;

    ChangingUpdateConfig();

    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    BOOL OnKillActive() override;

private:
    enum class Kind { EventNotification, Variables, Command, TriggerMode, BurstMode };
    using Step = std::function<void()>;

    void Write(DtmLib::ItemValueCollection values, Kind kind, Step next);
    void Write(const std::wstring& item, int value, Kind kind, Step next);
    void Judge(DtmLib::StatusCode status, Kind kind, const Step& next);
    void ReadTriggerLevels();
    bool NotOptimized();
    void Finish();
    // Puts back what the change wrote, then runs `show` (which activates the end page) and sets on
    // that page what the device holds.
    void EndShort(std::function<void()> show);
    WriteJournal& Journal();

    WriteJournal _OwnJournal;
    MethodRetry _Plain;
    MethodRetry _WithBusy;
};
