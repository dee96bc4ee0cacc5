/*
 * Asks for consent to reset the device, then writes a fixed set-up as a chain of steps that either
 * completes or is put back. The warning page only leads to the progress page, whose timer reads
 * the sensor type, records the current settings in the journal and starts RunStep. Each step goes
 * through Retried and WriteStep, which takes its values from StepValues, and the handler of its
 * final answer starts the next one. The chain ends in Finish or in EndRefused. The steps share the
 * journal, _ErrorFlag and _TriggerUnits, and the last must be set before StepValues is first
 * called.
 */
#include "device/methods/maintenance/DefaultConfiguration.h"

#include "device/methods/common/MessagePages.h"
#include "device/methods/sensor/TranslatedFormat.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace DefaultConfigNames = Wren::DefaultConfiguration;

IMPLEMENT_DYNCREATE(WarnSettingsWillBeModified, CWrenRev1DtmMethodPage)
IMPLEMENT_DYNCREATE(ConfigurationInProgress, CWrenRev1DtmMethodPage)

namespace default_configuration_detail {

// True for warnings as well as refusals. Together with Refused it separates three outcomes:
// success, carried out with a warning, and not carried out.
bool Fails(DtmLib::StatusCode status) { return !status.IsSuccess(); }
// The device did not carry the write out (a warning is carried out).
bool Refused(DtmLib::StatusCode status) { return (status.GetCode() & DtmLib::StatusCode::kFailureBit) != 0; }

constexpr wchar_t kSensorType[] = L"sensor_1_type";
constexpr int kBurstCommand = 178;
// 60 s in units of 1/32 ms.
constexpr int kUpdatePeriod = 1920000;
constexpr int kTrendVariable = 2;
constexpr int kTrendInterval = 60;

// The order is the order of writing and also the index into the table in StepText, so a new step
// needs its text at the same position. The three modes must stay adjacent because StepValues
// subtracts kMode0 to get the message number. kDone must stay last: it bounds the recording loop
// and makes RunStep finish.
enum Step {
    kBurstCommandStep,
    kBurstVariables,
    kTrigger,
    kPeriods,
    kMode0,
    kMode1,
    kMode2,
    kPower,
    kEvents,
    kTrend,
    kCalibrator,
    kAccuracy,
    kDone
};

_variant_t ByteValue(unsigned char value)
{
    _variant_t variant;
    variant.vt = VT_UI1;
    variant.bVal = value;
    return variant;
}

_variant_t DoubleValue(double value)
{
    _variant_t variant;
    variant.vt = VT_R8;
    variant.dblVal = value;
    return variant;
}

// Fails, unless it is the one warning the step accepts.
bool FailsBut(DtmLib::StatusCode status, std::uint32_t accepted)
{
    return Fails(status) && status.GetCode() != accepted;
}

}  // namespace default_configuration_detail

namespace DCD = default_configuration_detail;

const wchar_t* Wren::DefaultConfiguration::StepText(int step)
{
    static constexpr const wchar_t* kTexts[] = {
        L"default_configuration_burst_command_text",      L"default_configuration_burst_variables_text",
        L"default_configuration_burst_trigger_text",      L"default_configuration_update_periods_text",
        L"default_configuration_burst_mode_1_text",       L"default_configuration_burst_mode_2_text",
        L"default_configuration_burst_mode_3_text",       L"default_configuration_power_mode_text",
        L"default_configuration_event_notification_text", L"default_configuration_trend_text",
        L"default_configuration_calibrator_mode_text",    L"default_configuration_accuracy_mode_text"};
    // The table has 12 entries, for steps 0 to 11. kDone, which is 12, or a negative step gives an
    // empty key instead of a read outside the table.
    return step >= 0 && step < static_cast<int>(std::size(kTexts)) ? kTexts[step] : L"";
}

unsigned char Wren::DefaultConfiguration::TriggerUnits(int sensorType)
{
    switch (sensorType) {
    case 0: return 37;    // ohms
    case 128: return 36;  // millivolts
    default: return 250;  // not used
    }
}

// ---- WarnSettingsWillBeModified

WarnSettingsWillBeModified::WarnSettingsWillBeModified() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL WarnSettingsWillBeModified::OnInitDialog()
{
    DTM_SCOPE_TRACE("WarnSettingsWillBeModified::OnInitDialog");
    _WndHandle = m_hWnd;
    ShowLabelText(kMessageControl, GetMessage());
    // Without a window there are no choices to fill in, and HandleOKBtnClick then takes the cancel
    // path.
    if (m_hWnd != nullptr) {
        ::SetDlgItemTextW(m_hWnd, kCancelChoice, L"Cancel - Don't reset the device.");
        ::SetDlgItemTextW(m_hWnd, kContinueChoice, L"Continue - Reset this device.");
        ::CheckRadioButton(m_hWnd, kCancelChoice, kContinueChoice, kCancelChoice);
    }
    (void)DtmLib::DtmPropertyPage::OnInitDialog();
    return TRUE;
}

int WarnSettingsWillBeModified::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("WarnSettingsWillBeModified::HandleOKBtnClick");
    // Only a checked Continue button starts the reset; a missing window or no selection at all
    // counts as cancelling.
    const bool goOn = m_hWnd != nullptr && ::IsDlgButtonChecked(m_hWnd, kContinueChoice) == BST_CHECKED;
    if (goOn) {
        ActivatePage(DefaultConfigNames::kProgressPage);
    } else {
        Wren::EndWithNothingChanged(*this);
    }
    return 0;
}

// ---- ConfigurationInProgress

ConfigurationInProgress::ConfigurationInProgress() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL ConfigurationInProgress::OnSetActive()
{
    DTM_SCOPE_TRACE("ConfigurationInProgress::OnSetActive");
    // The pass begins 2 s after the page is shown, whatever delay the screen gives.
    SetPageTimer(DefaultConfigNames::kStartDelayMs, 0);
    UpdateButtons();
    // Must follow SetPageTimer, so that the timer starts with the delay set there.
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    ShowMessageText(GetMessage());
    // Both buttons go off for the length of the pass, and nothing in this class turns them on
    // again; the pass leaves the page by activating another one.
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

void ConfigurationInProgress::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("ConfigurationInProgress::OnTimer");
    // The retry helpers and the journal look at the tick first. A tick that belongs to one of them
    // continues a step or a put-back already under way and must not start the pass again.
    if (HandleRetryTimer(timerId) || _BusyRetry.OnTimer(timerId) || Journal().OnTimer(timerId)) return;
    // Only a page timer starts the pass. It is killed straight after this check because a Windows
    // timer keeps firing, and another tick would begin a second pass over the running one.
    if (std::find(_PageTimerIds.begin(), _PageTimerIds.end(), timerId) == _PageTimerIds.end()) {
        DtmLib::DtmPropertyPage::OnTimer(timerId);
        return;
    }
    ::KillTimer(m_hWnd, timerId);
    // Each pass starts clean: an earlier pass's errors say nothing about this one.
    _ErrorFlag = 0;
    Journal().Forget();
    DtmLib::ItemValueResult sensorType;
    // The sensor type decides the trigger units, so the pass cannot go on without it. Nothing has
    // been written at this point, so there is nothing to put back.
    if (ReadItemAndReportError(DCD::kSensorType, sensorType) == 0) return;
    _TriggerUnits = DefaultConfigNames::TriggerUnits(AsInteger(sensorType.GetValueRef()));
    // What the pass replaces is read before its first write, so that a refused step can put it back.
    DtmLib::ItemCollection items;
    // The names come from the same StepValues that the writes use, so a setting added to a step is
    // also recorded for putting back, with no second list to maintain.
    for (int step = DCD::kBurstCommandStep; step < DCD::kDone; ++step)
        items.Append(WriteJournal::ItemsOf(StepValues(step)));
    const DtmLib::StatusCode recorded = Journal().Record(*this, items);
    if (!recorded.IsSuccess()) {
        DTM_LOG_ERROR(FormatWide(L"ConfigurationInProgress::OnTimer the settings could not be read, status 0x%08X",
                                 recorded.GetCode()));
        // An incomplete record is dropped; no write has been made that would need it.
        Journal().Forget();
        AbortOnRefusal(DefaultConfigNames::kNotReadText, recorded);
        return;
    }
    // Starts the chain. Later steps are started from the answer handlers in RunStep, not from this
    // timer.
    RunStep(DCD::kBurstCommandStep);
}

// Looked up on every call rather than kept, so the recording, the writes and the put-back all
// reach the journal by the same rule.
WriteJournal& ConfigurationInProgress::Journal()
{
    WriteJournal* journal = WizardJournal(*this);
    return journal != nullptr ? *journal : _OwnJournal;
}

// The result depends only on the step and _TriggerUnits. It is built once for recording and again
// for each write attempt, and these must agree, or the pass would write settings it had not
// recorded. An unknown step gives an empty collection.
DtmLib::ItemValueCollection ConfigurationInProgress::StepValues(int step) const
{
    DtmLib::ItemValueCollection values;
    const auto add = [&values](const std::wstring& name, const _variant_t& value) {
        values.Add(DtmLib::ItemValue(name, value));
    };
    switch (step) {
    case DCD::kBurstCommandStep: add(L"compat_burst_cmd_0", IntValue(DCD::kBurstCommand)); break;
    case DCD::kBurstVariables: {
        // The position in the array is the slot, which is the first number in the item name: slot
        // 0 writes 2 to compat_burst_vars_0_0, and slot 4 writes 250 to compat_burst_vars_4_0.
        const int codes[] = {2, 3, 1, 0, 250, 250, 250, 250};
        for (int slot = 0; slot < 8; ++slot)
            add(L"compat_burst_vars_" + std::to_wstring(slot) + L"_0", IntValue(codes[slot]));
        break;
    }
    case DCD::kTrigger:
        add(L"compat_burst_trig_mode_0", IntValue(0));
        add(L"compat_burst_trig_class_0", IntValue(0));
        add(L"compat_burst_trig_units_0", DCD::ByteValue(_TriggerUnits));
        add(L"compat_trig_level_0", DCD::DoubleValue(0.0));
        break;
    case DCD::kPeriods:
        add(L"compat_update_per_0", IntValue(DCD::kUpdatePeriod));
        add(L"compat_max_update_per_0", IntValue(DCD::kUpdatePeriod));
        break;
    case DCD::kMode0:
    case DCD::kMode1:
    case DCD::kMode2: {
        // For kMode1, step 5 minus kMode0, 4, gives message 1, so compat_burst_mode_1 is set to 0.
        // Only message 0 gets the value 2.
        const int message = step - DCD::kMode0;
        add(L"compat_burst_mode_" + std::to_wstring(message), IntValue(message == 0 ? 2 : 0));
        break;
    }
    case DCD::kPower: add(L"power_mode", IntValue(0)); break;
    case DCD::kEvents: add(L"event_notification_control_n", IntValue(0)); break;
    case DCD::kTrend:
        add(L"trend_control", IntValue(0));
        add(L"trend_device_variable_code", IntValue(DCD::kTrendVariable));
        add(L"trend_sample_interval", IntValue(DCD::kTrendInterval));
        break;
    case DCD::kCalibrator: add(L"calibrator_mode", IntValue(0)); break;
    case DCD::kAccuracy: add(L"sensor_accuracy_mode", IntValue(0)); break;
    default: break;
    }
    return values;
}

DtmLib::StatusCode ConfigurationInProgress::WriteStep(int step, bool cancellable)
{
    DtmLib::ItemValueCollection values = StepValues(step);
    DtmLib::StatusCode status;
    // Steps with one value use the single-item write, except event notification and the burst
    // modes, which go through the collection write although they too hold one value. So kPower
    // takes WriteOne, while kMode0 and the four-value kTrigger take WriteAll.
    if (values.size() == 1 && step != DCD::kEvents && step != DCD::kMode0 && step != DCD::kMode1 &&
        step != DCD::kMode2) {
        const DtmLib::ItemValue& value = *values.begin();
        status = WriteOne(value.GetName().c_str(), _variant_t(value.GetValueRef()), cancellable);
    } else {
        status = WriteAll(values, cancellable);
    }
    // Runs after every attempt, repeated ones included, and passes the status along so that the
    // journal can tell which values the device took.
    Journal().Written(values, status);
    return status;
}

DtmLib::StatusCode ConfigurationInProgress::WriteOne(const wchar_t* name, const _variant_t& value, bool cancellable)
{
    if (cancellable) return CancellableWriteItem(name, value);
    DtmLib::ItemResult result;
    return WriteItem(name, value, result);
}

DtmLib::StatusCode ConfigurationInProgress::WriteAll(DtmLib::ItemValueCollection values, bool cancellable)
{
    DtmLib::ItemResultCollection results;
    long request = 0;
    if (cancellable) {
        const DtmLib::StatusCode status = CancellableWriteItems(values, results);
        // The cancellable call returns a status and the plain one a number, so the status is
        // reduced to the same form: -1 with the failure bit set, otherwise 0, also for a warning.
        // WriteStatus can then judge both paths alike.
        request = (status.GetCode() & DtmLib::StatusCode::kFailureBit) != 0 ? -1 : 0;
    } else {
        request = WriteItems(values, results);
    }
    return WriteStatus(request, values, results);
}

// Runs one step's write until it has a final answer, then calls done with that answer and with
// whether 0xBD was seen on the way. Retried itself returns without a result, so code that depends
// on the answer belongs in done.
void ConfigurationInProgress::Retried(int step, bool cancellable, bool delayedRepeats,
                                      std::function<void(DtmLib::StatusCode, bool)> done)
{
    // Whether the device answered 0xBD at least once in this step.
    auto delayed = std::make_shared<bool>(false);
    auto request = [this, step, cancellable, delayed]() {
        const DtmLib::StatusCode status = WriteStep(step, cancellable);
        if (status.GetCode() == kStatusDelayedResponse) *delayed = true;
        return status;
    };
    auto answer = [done, delayed](DtmLib::StatusCode status) { done(status, *delayed); };
    // Reached when the repeats are used up. A step still answered 0xBD ends here on its own page
    // and never reaches done; another status, such as busy, goes to the step's own judgement.
    auto giveUp = [this, step, done, delayed](DtmLib::StatusCode status) {
        if (status.GetCode() == kStatusDelayedResponse) {
            DTM_LOG_ERROR("ConfigurationInProgress::WriteWithRetry the device kept answering 0xBD");
            EndRefused(step, status, DefaultConfigNames::kNotStoredPage);
            return;
        }
        done(status, *delayed);
    };
    // 0xBD is repeated only where the step allows it; elsewhere it is the step's answer.
    MethodRetry& retry = delayedRepeats ? _Retry : _BusyRetry;
    retry.Start(m_hWnd, std::move(request), std::move(answer), std::move(giveUp));
}

BOOL ConfigurationInProgress::OnKillActive()
{
    // The repeats and the journal's work are stopped before the base class handles the page
    // change, so that their timers do not go on working for a page that has been left.
    _BusyRetry.Stop();
    Journal().Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

void ConfigurationInProgress::EndRefused(int step, DtmLib::StatusCode status, const wchar_t* pageName)
{
    DTM_LOG_ERROR(
        FormatWide(L"ConfigurationInProgress::OnTimer step %d refused, status 0x%08X", step, status.GetCode()));
    _ErrorFlag = 1;
    const std::wstring page = pageName != nullptr ? std::wstring(pageName) : std::wstring(kAbortOnErrorPage);
    // The next page is chosen only once the put-back reports its outcome. The callback may run
    // after EndRefused has returned, so it holds copies, including the page name as a string of
    // its own. A null pageName selects the abort page.
    Journal().PutBack(*this, [this, step, status, page](const WriteJournal::Outcome& outcome) {
        if (page != kAbortOnErrorPage) {
            ActivatePage(page);
        } else {
            // The step's translated name is inserted into the chosen sentence; step 9, for
            // example, supplies default_configuration_trend_text.
            const std::wstring refused = GetLocalizedString(DefaultConfigNames::StepText(step)).GetString();
            // A busy device and one that did not answer refused nothing: the words say which it was.
            const wchar_t* text = status.GetCode() == kStatusBusy ? DefaultConfigNames::kStayedBusyText
                                  : NoAnswer(status)              ? DefaultConfigNames::kNoAnswerText
                                                                  : DefaultConfigNames::kRefusedText;
            AbortOnRefusalText(
                FormatTranslated(GetLocalizedString(text).GetString(), "ConfigurationInProgress::EndRefused", refused),
                status);
        }
        // Comes after both branches because it writes on the page they have just activated.
        NoteOnActivePage(WriteJournal::Describe(*this, outcome));
    });
}

void ConfigurationInProgress::RunStep(int step)
{
    // The step number is copied, so the handler still knows its place when a late answer arrives.
    // After step 11 this calls RunStep(12), which falls to the default case and finishes.
    const auto next = [this, step] { RunStep(step + 1); };
    // The judgement of a step's final answer: a refusal (error bit) ends the pass and puts back
    // what it wrote; a warning the step does not accept marks the pass and it goes on.
    const auto judge = [this, step, next](std::uint32_t accepted) {
        // The accepted warning differs by step. 0x0400000F leaves the pass unmarked when a burst
        // mode answers it, but sets _ErrorFlag when the update periods do, since those accept only
        // 0x0400000C. The pass goes on in both cases.
        return [this, step, next, accepted](DtmLib::StatusCode status, bool) {
            if (DCD::Refused(status)) {
                EndRefused(step, status, nullptr);
                return;
            }
            if (DCD::FailsBut(status, accepted)) _ErrorFlag = 1;
            next();
        };
    };
    switch (step) {
    // The two flags are cancellable and delayedRepeats. Here 0xBD is not repeated but handed to
    // the judgement as the step's answer, unlike the burst variables below.
    case DCD::kBurstCommandStep: Retried(step, true, false, judge(DefaultConfigNames::kStatusBurstConflict)); return;
    case DCD::kBurstVariables: Retried(step, true, true, judge(DefaultConfigNames::kStatusBurstConflict)); return;
    case DCD::kTrigger:
    case DCD::kPeriods: Retried(step, false, false, judge(DefaultConfigNames::kStatusBurstConflict)); return;
    case DCD::kMode0:
    case DCD::kMode1:
    case DCD::kMode2: Retried(step, false, false, judge(DefaultConfigNames::kStatusUpdatePeriodIncreased)); return;
    // Passing 0 names no accepted warning, so a write carried out with a warning marks the pass.
    case DCD::kPower: Retried(step, true, false, judge(0)); return;
    case DCD::kEvents:
        // A first write answered 0xBD marks the pass even when a repetition is then taken.
        Retried(step, true, true, [this, step, next](DtmLib::StatusCode status, bool delayed) {
            if (DCD::Refused(status)) {
                EndRefused(step, status, nullptr);
                return;
            }
            if (delayed || DCD::Fails(status)) _ErrorFlag = 1;
            next();
        });
        return;
    case DCD::kTrend:
        Retried(step, true, true, [this, step, next](DtmLib::StatusCode status, bool) {
            // Must be tested before the general refusal, which would otherwise send a restricted
            // device to the abort page instead of the locked page.
            if (status.GetCode() == kStatusAccessRestricted) {
                EndRefused(step, status, DefaultConfigNames::kLockedPage);
                return;
            }
            if (DCD::Refused(status)) {
                EndRefused(step, status, nullptr);
                return;
            }
            if (DCD::Fails(status)) _ErrorFlag = 1;
            next();
        });
        return;
    case DCD::kCalibrator:
    case DCD::kAccuracy: Retried(step, false, false, judge(0)); return;
    default: Finish(); return;
    }
}

void ConfigurationInProgress::Finish()
{
    // The record is dropped before the page changes because the new settings are now meant to
    // stay, even when warnings marked the pass; a record still held could be used to put the old
    // ones back.
    Journal().Forget();
    ActivatePage(_ErrorFlag != 0 ? DefaultConfigNames::kSomeErrorsPage : DefaultConfigNames::kSuccessfulPage);
}
