#pragma once
// The fast-update method. EnterFastUpdateWizard writes the time interval "time_interval_setup" :=
// 600 as it opens (fast update on for ten minutes); the method's pages are the configured ones and
// the first stays active. A write that fails (error or warning, a failed request, no result) ends
// the method on "AbortOnError", which says that fast update has not been switched on (or, without
// an answer, that whether it is on is not known).
//
// FastUpdateStarted, the first page, tells that fast update is on; its Next completes the method,
// the end page saying that fast update stays on for the next ten minutes.
// Its Cancel switches fast update off again before the cancel page (busy answers repeated), which
// says so, or names fast update as staying on for up to ten minutes when the device did not switch
// it off. Closing the window before the method completed switches it off as well (a warning says so
// when the device keeps it on); once completed, fast update stays on as the method meant.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/MethodRetry.h"

#include "DtmLib/method/DtmMethodWizard.h"

namespace Wren::FastUpdate {

inline constexpr wchar_t kIntervalItem[] = L"time_interval_setup";
// Ten minutes of fast update; 0 switches it off.
inline constexpr int kOnInterval = 600;
inline constexpr int kOff = 0;
// The method value that tells that the method switched fast update on (1).
inline constexpr wchar_t kSwitchedOn[] = L"fast_update_switched_on";

}  // namespace Wren::FastUpdate

class EnterFastUpdateWizard : public DtmLib::DtmMethodWizard {
    DECLARE_DYNCREATE(EnterFastUpdateWizard)

public:
    BOOL OnInitDialog() override;
    // Switches fast update off unless the method completed; true in every case.
    bool PrepareToRelease() override;

private:
    bool _SwitchOffTried = false;
};

class FastUpdateStarted : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(FastUpdateStarted)

public:
    static constexpr UINT kDialogId = 8251;

    FastUpdateStarted();

    BOOL OnSetActive() override { return ActivateMessagePage(); }
    void OnTimer(UINT_PTR timerId) override;
    BOOL OnKillActive() override;
    int HandleOKBtnClick() override;
    void OnBtnCancel() override;

private:
    // Goes on to the cancel page, which tells the outcome of the switch-off.
    void Cancelled(DtmLib::StatusCode switchOff);

    MethodRetry _SwitchOff{MethodRetry::RestoringRules()};
};
