#pragma once
// ReadingBurstConfiguration: stores the burst message that a view page left behind as method
// values, then moves the method on. It shows its message with Next and Cancel disabled and does
// its work once per activation, on its page timer (a positive delayInterval is needed):
//
//   broadcasting method, "Changed" 1:   mode, read the slots, the slots, the command
//   view method, "Changed" or "_burstCmdNumberChanged" 1:   the slots, the command, the mode
//
// Slots written by "_burstCmdNumber" as it stood before the command is written: 9 all eight,
// 33 four, else slot 0. A changed command returns to the message's view page; otherwise the burst
// mode is read back and decides: mode 2 the message's details page, else "SelectConfigureMessage"
// (broadcasting) or the message's success page (view method); in the broadcasting method a burst
// condition conflict (warning 0x0400000C on a slot or command write, "display_warn") goes through
// "BurstConditionConflict" first.
//
// Every answer is judged once, the one that ends a run of repetitions like a first one:
// 0x800000BD and busy and delayed answers are repeated through the page's retry helper with
// bounds ("ConfigurationCouldNotBeStoredBroadCast",
// "ConfigurationHasNotBeenCompleted"); access restricted shows "AbortOnErrorBroadCast", write
// protection "WriteProtectionEnabled", any other failure the write response page.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/MethodRetry.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class ReadingBurstConfiguration : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ReadingBurstConfiguration)

public:
    static constexpr UINT kDialogId = 9781;

    ReadingBurstConfiguration();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    BOOL OnKillActive() override;

private:
    using Step = std::function<void()>;

    void SetBurstItemNames();
    void StoreBurstMode(Step next);
    void RefreshBurstVariables();
    void StoreBurstVariables(Step next);
    void StoreBurstCommand(Step next);
    void StoreBurstItems(DtmLib::ItemValueCollection values, bool isMode, Step next);
    void Judge(DtmLib::StatusCode status, bool isMode, const Step& next);
    void WriteProtection();
    void GiveUp(DtmLib::StatusCode status);
    // After the writes: back to the view page on a changed command, else by the mode read back.
    void MoveOn();

    MethodRetry _Store;
    std::wstring _ModeItem;
    std::wstring _CommandItem;
    std::array<std::wstring, 8> _SlotItems;
};
