/*
 * Carries out a burst change as a chain of timer ticks and callbacks. OnTimer calls RunStep, which
 * takes the requests of the current step from StepWrites; RunWrites sends them one by one through
 * _Retry, Judge accepts or refuses each answer, and StepDone arms the timer for the next step.
 * _Step holds the progress between ticks, and _Period keeps the value settled at step 0 for the
 * later steps. The journal is filled before the first write and told of each attempt, so that
 * Refused can put the old values back; Finish forgets it.
 */
#include "device/methods/updaterate/ChangingBurstRateConfig.h"

#include "device/methods/burst/BurstNames.h"
#include "device/methods/burst/BurstWrites.h"
#include "device/methods/updaterate/UpdateRateNames.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/automation/WideFormat.h"

#include <limits>

IMPLEMENT_DYNCREATE(ChangingBurstRateConfig, CWrenRev1DtmMethodPage)

namespace {

// Message 0's variables of the generic set-up, slot 0 to 7.
constexpr int kGenericBurstVariables[] = {2, 3, 1, 0, 245, 244, 250, 250};
// Headlines of the abort page: this one for a failed reading before the first write, the four
// below chosen in Refused.
constexpr wchar_t kNotReadText[] = L"update_rate_setup_not_read_text";
constexpr wchar_t kRefusedText[] = L"update_rate_write_refused_text";
constexpr wchar_t kRatePartlyChangedText[] = L"update_rate_partly_changed_text";
constexpr wchar_t kRateNoAnswerText[] = L"update_rate_no_answer_text";
constexpr wchar_t kRateStayedBusyText[] = L"update_rate_stayed_busy_text";

// Builds one write request: the items of one collection go to the device together, so separate
// Values calls in StepWrites mean separate requests.
DtmLib::ItemValueCollection Values(std::initializer_list<std::pair<std::wstring, int>> values)
{
    DtmLib::ItemValueCollection collection;
    for (const auto& [name, value] : values)
        collection.Add(DtmLib::ItemValue(name, CWrenRev1DtmMethodPage::IntValue(value)));
    return collection;
}

}  // namespace

ChangingBurstRateConfig::ChangingBurstRateConfig() : CWrenRev1DtmMethodPage(kDialogId) {}

BOOL ChangingBurstRateConfig::OnSetActive()
{
    DTM_SCOPE_TRACE("ChangingBurstRateConfig::OnSetActive");
    (void)ActivateMessagePage();
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

BOOL ChangingBurstRateConfig::OnKillActive()
{
    Journal().Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

void ChangingBurstRateConfig::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("ChangingBurstRateConfig::OnTimer");
    // The retry helper and the journal run timers on this window too. Their ticks must end here:
    // one that reached RunStep would send the current step again from its first request.
    if (HandleRetryTimer(timerId) || Journal().OnTimer(timerId)) return;
    // Every tick is a single shot.
    ::KillTimer(m_hWnd, timerId);
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    RunStep();
}

// Sends nothing itself: it only arms the page timer, so the steps run from OnTimer alone.
int ChangingBurstRateConfig::HandleOKBtnClick()
{
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    StartPageTimer();
    return 0;
}

// Prefers the journal found through the wizard, which outlasts this page, and falls back on the
// page's own, so callers need no null check.
WriteJournal& ChangingBurstRateConfig::Journal()
{
    WriteJournal* journal = WizardJournal(*this);
    return journal != nullptr ? *journal : _OwnJournal;
}

// Asked anew at each StepWrites call. The flag must therefore keep its value through a pass, or
// the steps would write items that were not recorded at step 0.
bool ChangingBurstRateConfig::Optimized()
{
    return AsInteger(GetMethodValue(UpdateRate::kOptimizedFlag).GetValueRef()) != 0;
}

// A fixed choice comes in device units already, an entered one in seconds. Choice 7 with 90 gives
// 90 * 32000 = 2880000. The product is formed in 64 bits and then held against the 32-bit limit:
// 67108 s still fits (2147456000), 67109 s (2147488000) gives nothing.
std::optional<std::int64_t> ChangingBurstRateConfig::PeriodToWrite(int choice, std::int64_t period)
{
    const std::int64_t value = choice >= UpdateRate::kEnteredChoice ? period * UpdateRate::kUnitsPerSecond : period;
    if (value < 0 || value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return value;
}

// Each element of the result is one request, sent in this order. RunStep uses the function twice,
// to collect the items to record and to write them, so a write added to an existing step is
// recorded without further change.
std::vector<DtmLib::ItemValueCollection> ChangingBurstRateConfig::StepWrites(int step, std::int64_t period)
{
    // Loses nothing: PeriodToWrite has already kept the period within 32 bits.
    const int value = static_cast<int>(period);
    const auto periods = [value](int message) {
        const std::wstring suffix = std::to_wstring(message);
        return Values({{L"compat_update_per_" + suffix, value}, {L"compat_max_update_per_" + suffix, value}});
    };
    const bool optimized = Optimized();
    switch (step) {
    case 0: return {periods(0)};
    case 1: {
        if (optimized) return {Values({{L"compat_burst_mode_0", 2}}), Values({{L"compat_burst_cmd_0", 178}})};
        DtmLib::ItemValueCollection variables;
        // All eight variables go in one request. The table has eight entries, so kVariableSlots
        // must not exceed that.
        for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
            variables.Add(DtmLib::ItemValue(BurstNames::VariableItem(slot, 0), IntValue(kGenericBurstVariables[slot])));
        return {variables, Values({{L"compat_burst_mode_0", 2}}), Values({{L"compat_burst_cmd_0", 9}})};
    }
    case 2:
        if (optimized) return {Values({{L"compat_burst_mode_1", 0}})};
        return {periods(1), Values({{L"compat_burst_mode_1", 2}}), Values({{L"compat_burst_cmd_1", 48}})};
    case 3: return {Values({{L"compat_burst_mode_2", 0}})};
    default: return {};
    }
}

void ChangingBurstRateConfig::RunStep()
{
    // A tick that arrives after a refusal, or without a wizard, ends here.
    if (GetWizard() == nullptr || _Step == kStopped) return;
    if (_Step == 0) {
        const int choice = AsInteger(GetMethodValue(UpdateRate::kMethodChoice).GetValueRef());
        const std::optional<std::int64_t> period =
            PeriodToWrite(choice, AsInteger(GetMethodValue(UpdateRate::kPeriod).GetValueRef()));
        // Entries of an earlier pass must not be put back by this one.
        Journal().Forget();
        if (!period) {
            // Never a wrapped product: nothing is written.
            DTM_LOG_ERROR(L"ChangingBurstRateConfig::RunStep period out of range");
            Refused(DtmLib::StatusCode(BurstWrites::kStatusTooLarge));
            return;
        }
        // Kept for the later ticks, so that step 2 gives message 1 the same period as step 0 gave
        // message 0.
        _Period = *period;
        // What the change replaces is read before its first write, so that a refusal can put it back.
        DtmLib::ItemCollection items;
        // Covers the steps that write, 0 to 3: 17 items for the generic set-up, 6 for the
        // optimized one. A further step needs this bound, the finish test below and kFinished
        // moved along with it.
        for (int step = 0; step < 4; ++step) {
            for (const DtmLib::ItemValueCollection& values : StepWrites(step, _Period))
                items.Append(WriteJournal::ItemsOf(values));
        }
        const DtmLib::StatusCode recorded = Journal().Record(*this, items);
        // Nothing has been sent yet, so there is nothing to put back and the abort page can open
        // at once.
        if (!recorded.IsSuccess()) {
            Journal().Forget();
            AbortOnRefusalBroadCast(kNotReadText, recorded);
            return;
        }
    }
    if (_Step == 4) {
        // Set before Finish runs, so that a further tick opens the success page instead of
        // finishing twice.
        _Step = kFinished;
        Finish();
        return;
    }
    if (_Step >= kFinished) {
        ActivatePage(UpdateRate::kSuccessPage);
        return;
    }
    RunWrites(StepWrites(_Step, _Period), 0);
}

// Sends the request at `index` only; Judge calls back with the next index once the answer is
// accepted. Running past the end completes the step.
void ChangingBurstRateConfig::RunWrites(std::vector<DtmLib::ItemValueCollection> writes, std::size_t index)
{
    if (index >= writes.size()) {
        StepDone();
        return;
    }
    const DtmLib::ItemValueCollection values = writes[index];
    // The callbacks hold copies of the request and the list, because a repeated attempt runs from
    // a later tick, when the locals of this call are gone.
    _Retry.Start(
        m_hWnd,
        [this, values] {
            // Each attempt starts from a fresh copy of the captured values.
            DtmLib::ItemValueCollection written = values;
            DtmLib::ItemResultCollection results;
            const DtmLib::StatusCode request = CancellableWriteItems(written, results);
            // The status of the request counts only when it failed without any item result;
            // otherwise the results decide.
            const DtmLib::StatusCode status =
                results.empty() && !request.IsSuccess() ? request : WriteStatus(0, written, results);
            // Told after each attempt, before the answer is judged, so that a put-back knows what
            // may have reached the device.
            Journal().Written(written, status);
            return status;
        },
        [this, values, writes, index](DtmLib::StatusCode status) { Judge(values, status, writes, index); },
        [this](DtmLib::StatusCode status) { Refused(status); });
}

void ChangingBurstRateConfig::Judge(const DtmLib::ItemValueCollection& values, DtmLib::StatusCode status,
                                    const std::vector<DtmLib::ItemValueCollection>& writes, std::size_t index)
{
    if (!status.IsSuccess()) {
        // The device took a period and set the nearest one it supports: reported at the finish.
        const bool periods = values.Contains(L"compat_update_per_0") || values.Contains(L"compat_update_per_1");
        // The adjusted status is accepted for a period request only; the same code on a mode or
        // command write is refused.
        if (!periods || status.GetCode() != kStatusUpdateTimeAdjusted) {
            Refused(status);
            return;
        }
        // Only message 0 sets the mark that makes Finish read the period back; an adjusted period
        // of message 1 is accepted without it.
        if (values.Contains(L"compat_update_per_0"))
            SetMethodValue(DtmLib::ItemValue(UpdateRate::kWarnDisplayed, IntValue(1)));
    }
    RunWrites(writes, index + 1);
}

void ChangingBurstRateConfig::StepDone()
{
    ++_Step;
    StartPageTimer();
}

void ChangingBurstRateConfig::Refused(DtmLib::StatusCode status)
{
    DTM_LOG_ERROR(FormatWide(L"ChangingBurstRateConfig write refused 0x%08X", status.GetCode()));
    // No attempt of the refused write may run on while the old values are being put back.
    _Retry.Stop();
    // The pass is over: a later tick runs nothing.
    _Step = kStopped;
    // The page changes only once the outcome is known. The tests run in order of weight: a busy
    // answer with written values still in the device gives the partly changed headline, not the
    // busy one.
    Journal().PutBack(*this, [this, status](const WriteJournal::Outcome& outcome) {
        // The headline follows what the device holds: unchanged only when nothing written stays.
        // A write not answered may have been carried out: its headline claims nothing.
        const wchar_t* text = NoAnswer(status)                  ? kRateNoAnswerText
                              : !outcome.left.empty()           ? kRatePartlyChangedText
                              : status.GetCode() == kStatusBusy ? kRateStayedBusyText
                                                                : kRefusedText;
        AbortOnRefusalBroadCast(text, status);
        // Must follow the line above, as the note goes to whichever page is active.
        NoteOnActivePage(WriteJournal::Describe(*this, outcome));
    });
}

void ChangingBurstRateConfig::Finish()
{
    // Every write was taken: the change is complete.
    Journal().Forget();
    if (AsInteger(GetMethodValue(UpdateRate::kWarnDisplayed).GetValueRef()) != 1) {
        ActivatePage(UpdateRate::kSuccessPage);
        return;
    }
    DtmLib::ItemValueResult period;
    const DtmLib::StatusCode request = CancellableReadItem(UpdateRate::kPeriodSeconds, period);
    const DtmLib::StatusCode status = request.IsSuccess() ? period.GetStatus() : request;
    if (!status.IsSuccess()) {
        // The rate was changed; only the device's rounding of it cannot be told.
        DTM_LOG_ERROR(FormatWide(L"ChangingBurstRateConfig::Finish read back of %ls failed 0x%08X",
                                 UpdateRate::kPeriodSeconds, status.GetCode()));
        ActivatePage(UpdateRate::kSuccessPage);
        return;
    }
    const int seconds = static_cast<int>(AsInteger(period.GetValueRef()));
    // The localized text is itself the format and gets `seconds` as its one argument, so each
    // translation needs exactly one integer placeholder.
    const std::wstring text =
        FormatWide(std::wstring(GetLocalizedString(L"config_update_rate_set_label").GetString()).c_str(), seconds);
    ShowMessageText(text);
    // Text and next page are set before the page is activated below.
    if (DtmLib::DtmMethodPage* page = GetPageByName(UpdateRate::kAdjustedPage)) {
        page->SetMessage(text);
        page->SetNextPage(UpdateRate::kCompletePage);
    }
    ActivatePage(UpdateRate::kAdjustedPage);
}
