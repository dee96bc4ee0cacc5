#pragma once
// The pages that undo a trim's device settings: the abort pages run in the order the trim pages
// registered them when the method is cancelled (AbortActiveCalibratorDisabling: calibrator mode
// off; AbortHighPowerRefreshDisabling: high power refresh off), and AbortAMSensor1Trim returns
// the device to its factory trim when the engineer chooses so.
//
// Each waits for its page timer, then writes. A busy device is asked again through the retry
// helper, a bounded number of times (the revert every 3 s). When an abort page's write is still
// refused, or busy past the bound, the page shows the status's description and enables Next,
// which goes on with the rest of the chain; the page the cancel ends on names the setting that
// stays on (a device that does not answer is asked again a few times first). A refused revert (busy past the bound included) ends
// the method on "AbortOnError", which says that the new trim stays in the device and why; the
// settings the trim switched on are switched off by its Next or Cancel. No write is repeated for
// ever and no button stays disabled for ever.
//
// User-interface thread only.

#include "device/methods/MethodRetry.h"
#include "device/methods/trim/TrimMethodPage.h"

namespace Wren::Trim {

// The window of a trim is going while its undo pages are still registered (closed mid-trim, or
// while a write waits for a busy device): the settings they would switch off are switched off at
// once, in one write, and the pages are taken off the wizard. When the device refuses, the user is
// told which settings stay on before the window goes; so too when a cancel's switch-off was refused
// and the window goes before the page that names it.
void SwitchOffSettingsOnRelease(DtmLib::DtmMethodWizard& wizard);

class SettingOffPage : public TrimMethodPage {
    DECLARE_DYNAMIC(SettingOffPage)

public:
    static constexpr UINT kDialogId = 8251;
    // Without a configured delay the page would never write.
    static constexpr UINT kDefaultDelayMs = 1000;

    // Unanswered writes (no answer, time-out) asked again this often before the setting is named
    // as staying on.
    static constexpr int kNoAnswerBound = 3;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnTimer(UINT_PTR timerId) override;

    static std::vector<MethodRetry::Rule> SwitchOffRules();

protected:
    SettingOffPage(const wchar_t* item, bool disableNext, const char* trace);

private:
    void OnWritten(DtmLib::StatusCode status);

    MethodRetry _SwitchOff{SwitchOffRules()};

    const wchar_t* _Item;
    bool _DisableNext;
    const char* _Trace;
};

}  // namespace Wren::Trim

class AbortActiveCalibratorDisabling : public Wren::Trim::SettingOffPage {
    DECLARE_DYNCREATE(AbortActiveCalibratorDisabling)

public:
    AbortActiveCalibratorDisabling();
};

class AbortHighPowerRefreshDisabling : public Wren::Trim::SettingOffPage {
    DECLARE_DYNCREATE(AbortHighPowerRefreshDisabling)

public:
    AbortHighPowerRefreshDisabling();
};

class AbortAMSensor1Trim : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(AbortAMSensor1Trim)

public:
    static constexpr UINT kDialogId = 8258;
    static constexpr UINT kRevertPauseMs = 3000;
    // Busy answers repeated at most this often (one minute).
    static constexpr int kRevertBound = 20;
    AbortAMSensor1Trim();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;
    void OnTimer(UINT_PTR timerId) override;

private:
    void OnReverted(DtmLib::StatusCode status);
    void Finish();

    MethodRetry _Revert;
};
