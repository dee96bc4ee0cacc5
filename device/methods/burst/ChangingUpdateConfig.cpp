/*
 * Writes a fixed burst set-up for messages 1 to 3 as a chain of steps, started by a timer after
 * the page is activated. OnTimer first records the values to be replaced, then builds the steps;
 * Write sends each one with repetitions, and Judge calls the next step or ends the chain. A
 * failure puts the recorded values back before its page is shown. A burst condition conflict on
 * variables or a command is only flagged, and Finish acts on it at the end. The method value
 * "notOptimized" selects between two variants of the set-up.
 */
#include "device/methods/burst/ChangingUpdateConfig.h"

#include "device/methods/burst/BurstNames.h"
#include "device/methods/burst/BurstWrites.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

IMPLEMENT_DYNCREATE(ChangingUpdateConfig, CWrenRev1DtmMethodPage)

namespace {

constexpr wchar_t kChangedHelp[] = L"method_configure_advanced_broadcasting_4_help";
constexpr wchar_t kSettingsChanged[] = L"broadcast_settings_changed_text";
constexpr wchar_t kNotReadText[] = L"burst_setup_not_read_text";

// The delayed-response rule applies to every write here. The busy rules join it only for the
// helper that Write uses for burst modes and event notification.
std::vector<MethodRetry::Rule> Rules(bool withBusy)
{
    std::vector<MethodRetry::Rule> rules{{kStatusDelayedResponse, BurstWrites::kDelayedRepeats}};
    if (withBusy) {
        for (std::uint32_t busy :
             {kStatusBusy, BurstWrites::kStatusDelayedInitiated, BurstWrites::kStatusDelayedRunning})
            rules.push_back({busy, BurstWrites::kBusyRepeats});
    }
    return rules;
}

// Message 1's variables of the standard set-up, slot 0 to 7.
constexpr int kStandardVariables[] = {2, 3, 1, 0, 244, 245, 250, 250};

}  // namespace

ChangingUpdateConfig::ChangingUpdateConfig()
    : CWrenRev1DtmMethodPage(kDialogId),
      _Plain(Rules(false), BurstWrites::kRepeatPauseMs),
      _WithBusy(Rules(true), BurstWrites::kRepeatPauseMs)
{}

BOOL ChangingUpdateConfig::OnSetActive()
{
    DTM_SCOPE_TRACE("ChangingUpdateConfig::OnSetActive");
    (void)ActivateMessagePage();
    // With OK and Cancel disabled, those buttons cannot end the method while the chain runs. The
    // page is left when Finish or a failure activates another one.
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

BOOL ChangingUpdateConfig::OnKillActive()
{
    // Both retry helpers and the journal are stopped before the page is left, so that no pending
    // repetition or put-back goes on from an inactive page.
    _Plain.Stop();
    _WithBusy.Stop();
    Journal().Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

WriteJournal& ChangingUpdateConfig::Journal()
{
    WriteJournal* journal = WizardJournal(*this);
    // Falls back to the page's own journal, so the callers need no null check and the put-back
    // also works in a wizard that keeps none.
    return journal != nullptr ? *journal : _OwnJournal;
}

// Read anew in several steps of the chain. It must not change while the chain runs, because the
// items to record were chosen from it at the start.
bool ChangingUpdateConfig::NotOptimized() { return AsInteger(GetMethodValue(L"notOptimized").GetValueRef()) != 0; }

void ChangingUpdateConfig::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("ChangingUpdateConfig::OnTimer");
    // Timers of running repetitions and of the journal are handled first; a timer that none of
    // them claims starts the chain.
    if (_Plain.OnTimer(timerId) || _WithBusy.OnTimer(timerId) || HandleRetryTimer(timerId) ||
        Journal().OnTimer(timerId))
        return;
    // Once per activation.
    ::KillTimer(m_hWnd, timerId);
    if (GetWizard() == nullptr) return;
    // What the change replaces is read before its first write, so that a refusal can put it back.
    Journal().Forget();
    // The list must cover every item the chain writes. A step added below needs its item here too,
    // or a failure could not put the old value back.
    DtmLib::ItemCollection items;
    for (const wchar_t* item : {L"event_notification_control_n", L"compat_burst_cmd_0", L"compat_burst_trig_mode_0",
                                L"compat_burst_mode_0", L"compat_burst_mode_1", L"compat_burst_mode_2"})
        items.Add(DtmLib::Item(item));
    for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
        items.Add(DtmLib::Item(BurstNames::VariableItem(slot, 0)));
    if (NotOptimized()) {
        items.Add(DtmLib::Item(L"compat_burst_cmd_1"));
        items.Add(DtmLib::Item(L"compat_burst_trig_mode_1"));
    }
    const DtmLib::StatusCode recorded = Journal().Record(*this, items);
    if (!recorded.IsSuccess()) {
        // Nothing has been written yet, so there is nothing to put back and the abort page is
        // shown directly.
        Journal().Forget();
        AbortOnRefusalBroadCast(kNotReadText, recorded);
        return;
    }

    // The steps are built from last to first because each captures its successor by value. They
    // run the other way: event notification, variables, command 0, message 1, command 1, message
    // 2, message 3, Finish.
    const Step message3 = [this] { Write(L"compat_burst_mode_2", 0, Kind::BurstMode, [this] { Finish(); }); };
    const Step message2 = [this, message3] {
        ReadTriggerLevels();
        if (NotOptimized()) {
            // With "notOptimized" set, message 2 gets its trigger mode first and then burst mode
            // 2. Otherwise its burst mode is simply written as 0, as for message 3.
            Write(L"compat_burst_trig_mode_1", 0, Kind::TriggerMode,
                  [this, message3] { Write(L"compat_burst_mode_1", 2, Kind::BurstMode, message3); });
        } else {
            Write(L"compat_burst_mode_1", 0, Kind::BurstMode, message3);
        }
    };
    const Step command1 = [this, message2] {
        if (NotOptimized()) {
            Write(L"compat_burst_cmd_1", 48, Kind::Command, message2);
        } else {
            message2();
        }
    };
    const Step message1 = [this, command1] {
        ReadTriggerLevels();
        Write(L"compat_burst_trig_mode_0", 0, Kind::TriggerMode,
              [this, command1] { Write(L"compat_burst_mode_0", 2, Kind::BurstMode, command1); });
    };
    const Step command0 = [this, message1] {
        const int command = NotOptimized() ? 9 : 178;
        SetMethodValue(DtmLib::ItemValue(L"compat_burst_cmd_0", IntValue(command)));
        Write(L"compat_burst_cmd_0", command, Kind::Command, message1);
    };
    const Step variables = [this, command0] {
        DtmLib::ItemValueCollection values;
        // The array is indexed by slot, so it needs at least kVariableSlots entries; slot 4, for
        // example, gets 244.
        for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
            values.Add(DtmLib::ItemValue(BurstNames::VariableItem(slot, 0), IntValue(kStandardVariables[slot])));
        Write(std::move(values), Kind::Variables, command0);
    };
    // Only the first step is started here. The others follow from Judge as the answers come in.
    Write(L"event_notification_control_n", 0, Kind::EventNotification, variables);
}

// The status and value of each read are dropped, so a level that cannot be read does not stop the
// chain.
void ChangingUpdateConfig::ReadTriggerLevels()
{
    for (const wchar_t* item : {L"compat_trig_level_0", L"compat_burst_trig_level_1", L"compat_burst_trig_level_2"}) {
        DtmLib::ItemValueResult result;
        (void)CancellableReadItem(item, result);
    }
}

void ChangingUpdateConfig::Write(const std::wstring& item, int value, Kind kind, Step next)
{
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(item, IntValue(value)));
    Write(std::move(values), kind, std::move(next));
}

void ChangingUpdateConfig::Write(DtmLib::ItemValueCollection values, Kind kind, Step next)
{
    // The kind decides how a busy answer is treated: for a burst mode it is repeated up to 6
    // times, for a command it goes straight to Judge and ends the chain.
    MethodRetry& retry = kind == Kind::BurstMode || kind == Kind::EventNotification ? _WithBusy : _Plain;
    retry.Start(
        m_hWnd,
        [this, values]() mutable {
            DtmLib::ItemResultCollection results;
            const DtmLib::StatusCode request = CancellableWriteItems(values, results);
            // The request's own status counts only when it failed without any item results.
            // Otherwise the item results decide.
            const DtmLib::StatusCode status =
                results.empty() && !request.IsSuccess() ? request : WriteStatus(0, values, results);
            // Each attempt is reported with its status, failed and repeated ones included, because
            // the put-back relies on the journal's record of the writes.
            Journal().Written(values, status);
            return status;
        },
        [this, kind, next](DtmLib::StatusCode status) { Judge(status, kind, next); },
        [this](DtmLib::StatusCode status) {
            DTM_LOG_ERROR(FormatWide(L"ChangingUpdateConfig gave up on 0x%08X", status.GetCode()));
            EndShort([this, status] {
                ActivatePage(status.GetCode() == kStatusDelayedResponse ? BurstNames::kCouldNotBeStored
                                                                        : BurstNames::kNotCompleted);
            });
        });
}

void ChangingUpdateConfig::Judge(DtmLib::StatusCode status, Kind kind, const Step& next)
{
    if (status.IsSuccess()) {
        next();
        return;
    }
    // For these two kinds the conflict does not stop the chain: a conflict on the variables sets
    // the flag to 1, the remaining steps still run, and Finish then puts everything back. On other
    // kinds the same code ends the chain at once.
    if ((kind == Kind::Variables || kind == Kind::Command) &&
        status.GetCode() == BurstWrites::kStatusBurstConditionConflict) {
        SetMethodValue(DtmLib::ItemValue(BurstNames::kDisplayWarn, IntValue(1)));
        next();
        return;
    }
    DTM_LOG_ERROR(FormatWide(L"ChangingUpdateConfig write failed 0x%08X", status.GetCode()));
    EndShort([this, status] { AbortOnErrorBroadCast(status); });
}

void ChangingUpdateConfig::EndShort(std::function<void()> show)
{
    Journal().PutBack(*this, [this, show](const WriteJournal::Outcome& outcome) {
        // The failure's page must be activated first, since the note goes to the active page.
        show();
        NoteOnActivePage(WriteJournal::Describe(*this, outcome));
    });
}

void ChangingUpdateConfig::Finish()
{
    if (AsInteger(GetMethodValue(BurstNames::kDisplayWarn).GetValueRef()) != 0) {
        // The abort page tells the conflict: the change does not stay behind it.
        EndShort([this] { AbortOnErrorBroadCast(DtmLib::StatusCode(BurstWrites::kStatusBurstConditionConflict)); });
        return;
    }
    // The labels are fetched here because CompleteChange also forgets the journal, after which
    // they can no longer be read from it.
    const std::wstring changed = BurstWrites::CompleteChange(*this, Journal(), L"broadcast_burst_part");
    // The display error page also serves as the success page: it gets the help text, the changed
    // settings if there are any, and a next page that leads back to choosing a message.
    if (DtmLib::DtmMethodPage* page = GetPageByName(BurstNames::kDisplayErrorPage)) {
        std::wstring message = GetLocalizedString(kChangedHelp).GetString();
        if (!changed.empty())
            message +=
                L" " + FormatWide(std::wstring(GetLocalizedString(kSettingsChanged).GetString()).c_str(), changed);
        page->SetMessage(message);
        page->SetNextPage(BurstNames::kSelectConfigureMessage);
    }
    ActivatePage(BurstNames::kDisplayErrorPage);
}
