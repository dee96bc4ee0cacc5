#pragma once
// The default configuration (method 1900). WarnSettingsWillBeModified asks whether the device is to
// be reset to its factory set-up (not resetting is the default); ConfigurationInProgress then
// writes that set-up step by step on its page timer: burst message 0 (command, variables, trigger,
// update periods), the three burst modes, the power mode, event notification, the trend and the
// calibration modes.
//
// The set-up is one change: the pass reads every setting it replaces before its first write (a
// failed read ends it on "AbortOnError" before anything is written), and a step the device refuses
// (error bit, or busy beyond the bound) ends it after the steps already written have been put back
// (WriteJournal): on "DeviceIsLocked" when the trend is refused as access restricted, on
// "ConcfigurationCouldNotBeStored" when the device keeps answering 0xBD, else on "AbortOnError"
// naming the refused step and the device's answer; each tells what the device then holds. A warning
// the step does not accept (the device carried it out) only marks the pass, which ends on
// "SomeErrorsWereEncountered" instead of "DefaultConfigurationSuccessful"; so does an event
// notification first answered 0xBD.
//
// Busy and delayed answers (0xBA, 0xC3, 0xC4) of every step, and 0xBD of the burst variables,
// event notification and trend, are repeated through the page's retry helper, paced and bounded;
// an answer still busy after the bound is that step's failure.
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/WriteJournal.h"

#include <functional>

namespace Wren::DefaultConfiguration {

inline constexpr wchar_t kWarningPage[] = L"WarnSettingsWillBeModified";
inline constexpr wchar_t kProgressPage[] = L"ConfigurationInProgress";
inline constexpr wchar_t kSuccessfulPage[] = L"DefaultConfigurationSuccessful";
inline constexpr wchar_t kSomeErrorsPage[] = L"SomeErrorsWereEncountered";
inline constexpr wchar_t kLockedPage[] = L"DeviceIsLocked";
inline constexpr wchar_t kNotStoredPage[] = L"ConcfigurationCouldNotBeStored";
// Texts of the abort page: the settings could not be read; a step was refused, stayed busy or got
// no answer (formats for the step's text, StepText).
inline constexpr wchar_t kNotReadText[] = L"default_configuration_not_read_text";
inline constexpr wchar_t kRefusedText[] = L"default_configuration_refused_text";
inline constexpr wchar_t kStayedBusyText[] = L"default_configuration_stayed_busy_text";
inline constexpr wchar_t kNoAnswerText[] = L"default_configuration_no_answer_text";

inline constexpr std::uint32_t kStatusBurstConflict = 0x0400000Cu;
inline constexpr std::uint32_t kStatusUpdatePeriodIncreased = 0x0400000Fu;
inline constexpr UINT kStartDelayMs = 2000;

// The text key that names a step of the pass (0 the burst command to 11 the sensor accuracy mode).
const wchar_t* StepText(int step);

// The burst trigger units of a sensor type: ohms, millivolts, or "not used" for the others.
unsigned char TriggerUnits(int sensorType);

}  // namespace Wren::DefaultConfiguration

class WarnSettingsWillBeModified : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(WarnSettingsWillBeModified)

public:
    static constexpr UINT kDialogId = 9770;
    static constexpr int kMessageControl = 1067;
    static constexpr int kCancelChoice = 1351;
    static constexpr int kContinueChoice = 1352;

    WarnSettingsWillBeModified();

    BOOL OnInitDialog() override;
    int HandleOKBtnClick() override;
};

class ConfigurationInProgress : public CWrenRev1DtmMethodPage {
    DECLARE_DYNCREATE(ConfigurationInProgress)

public:
    static constexpr UINT kDialogId = 8258;

    ConfigurationInProgress();

    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    BOOL OnKillActive() override;

    bool HasErrors() const { return _ErrorFlag != 0; }

private:
    // One step of the pass: its write, repeated as the step allows, and what its final answer
    // means; the step that follows is started from there (or the pass ends).
    void RunStep(int step);
    void Retried(int step, bool cancellable, bool delayedRepeats, std::function<void(DtmLib::StatusCode, bool)> done);
    void Finish();
    // Puts back what the pass wrote, then shows the page (AbortOnError naming the step when none)
    // with what the device holds.
    void EndRefused(int step, DtmLib::StatusCode status, const wchar_t* pageName);

    // The items and values a step writes.
    DtmLib::ItemValueCollection StepValues(int step) const;
    // Writes the step's values and keeps them in the journal when the device took them.
    DtmLib::StatusCode WriteStep(int step, bool cancellable);
    DtmLib::StatusCode WriteOne(const wchar_t* name, const _variant_t& value, bool cancellable);
    DtmLib::StatusCode WriteAll(DtmLib::ItemValueCollection values, bool cancellable);

    // Busy and delayed-response answers only (0xBD is the answer of the steps that do not repeat
    // it); _Retry repeats 0xBD as well.
    MethodRetry _BusyRetry{{{kStatusBusy, 20, MethodRetry::kBusyWithinMs}, {0x800000C3u, 20}, {0x800000C4u, 20}}};
    // The wizard's journal, so that a window closed during the pass puts back what it wrote; the
    // page's own in a wizard that keeps none.
    WriteJournal& Journal();
    WriteJournal _OwnJournal;
    int _ErrorFlag = 0;
    unsigned char _TriggerUnits = 250;
};
