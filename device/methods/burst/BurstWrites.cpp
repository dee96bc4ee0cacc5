/*
 * Sends burst settings to the device as repeatable attempts and turns each final answer into a
 * next step or a wizard page. BurstWriter hands MethodRetry an attempt, a judge for the final
 * answer and a handler for used-up repetitions. The attempts go through the wizard's journal, and
 * failures pass through EndFailed, so that old values are put back before the explaining page
 * appears. When a change is complete, CompleteChange forgets the journal and adds the change to
 * the cancel page's note. The wizard carries the shared state: method values, pages and journal.
 */
#include "device/methods/burst/BurstWrites.h"

#include "device/methods/burst/BurstNames.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

namespace BurstWrites {

namespace {

// Each rule pairs a status code with its repeat count. Rules(false) holds one rule, the delayed
// response with 32 repeats; Rules(true) holds four, the added three with 6 repeats each.
std::vector<MethodRetry::Rule> Rules(bool withBusy)
{
    std::vector<MethodRetry::Rule> rules{{kStatusDelayedResponse, kDelayedRepeats}};
    if (withBusy) {
        for (std::uint32_t busy : {kStatusBusy, kStatusDelayedInitiated, kStatusDelayedRunning})
            rules.push_back({busy, kBusyRepeats});
    }
    return rules;
}

bool Fails(DtmLib::StatusCode status) { return !status.IsSuccess(); }

// The sending is passed in as a callback so that the journal can record the old values before it
// runs. WriteStatus then judges the request result together with the results of the single items.
DtmLib::StatusCode Write(CWrenRev1DtmMethodPage& caller, DtmLib::ItemValueCollection values)
{
    return JournaledWrite(caller, std::move(values), [&caller](DtmLib::ItemValueCollection& written) {
        DtmLib::ItemResultCollection results;
        const long requestResult = caller.WriteItems(written, results);
        return CWrenRev1DtmMethodPage::WriteStatus(requestResult, written, results);
    });
}

void Activate(CWrenRev1DtmMethodPage& caller, const std::wstring& pageName)
{
    if (DtmLib::DtmMethodWizard* wizard = caller.GetWizard()) wizard->SetActivePageByName(pageName);
}

// What a Cancel after a completed change names as staying in the device.
constexpr wchar_t kCancelPage[] = L"MethodCancelPageBroadCast";
constexpr wchar_t kCompletePage[] = L"MethodCompletePageBroadCast";
constexpr wchar_t kKeptChanges[] = L"changes_kept";
constexpr wchar_t kKeptSettings[] = L"settings_kept";
constexpr wchar_t kKeptText[] = L"broadcast_changes_kept_text";
constexpr wchar_t kKeptSettingsText[] = L"broadcast_changes_kept_settings_text";
constexpr wchar_t kBurstPart[] = L"broadcast_burst_part";
constexpr wchar_t kSettingOfMessage[] = L"broadcast_setting_of_message_text";
// Indexed from 0 while the names count from 1: index 2 gives broadcast_message_3_part. There is no
// bounds check here, so callers must make sure the index is 0 to 2.
constexpr const wchar_t* kMessageParts[] = {L"broadcast_message_1_part", L"broadcast_message_2_part",
                                            L"broadcast_message_3_part"};

// The cancel page of the broadcast-style methods; null in a method without it (the burst message
// view methods end on their own), which is no missing name.
CWrenRev1DtmMethodPage* BroadcastCancelPage(DtmLib::DtmMethodWizard& wizard)
{
    // Pages of other classes fail the cast and are passed over; the first page with the matching
    // text is taken.
    for (int index = 0; index < wizard.GetPageCount(); ++index) {
        auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard.GetPage(index));
        if (page != nullptr && page->GetPageText() == kCancelPage) return page;
    }
    return nullptr;
}

// The pages that end a run of repetitions.
void GiveUp(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status)
{
    DTM_LOG_ERROR(FormatWide(L"BurstWrites gave up on 0x%08X", status.GetCode()));
    // The status is captured by value because the put-back can end after this function has
    // returned. The page is captured by reference and must still exist by then.
    EndFailed(caller, [&caller, status] {
        // Both retry helpers end here. A last answer of delayed response leads to the
        // could-not-be-stored page, while the busy codes lead to the not-completed page.
        Activate(caller, status.GetCode() == kStatusDelayedResponse ? BurstNames::kCouldNotBeStored
                                                                    : BurstNames::kNotCompleted);
    });
}

}  // namespace

void EndFailed(CWrenRev1DtmMethodPage& caller, std::function<void()> show)
{
    WriteJournal* journal = WizardJournal(caller);
    if (journal == nullptr) {
        show();
        return;
    }
    journal->PutBack(caller, [&caller, show](const WriteJournal::Outcome& outcome) {
        // The order matters: `show` activates the failure's page, and the note goes to whichever
        // page is active. The other way round, the note would land on the page being left.
        show();
        caller.NoteOnActivePage(WriteJournal::Describe(caller, outcome));
    });
}

void Complete(CWrenRev1DtmMethodPage& caller)
{
    WriteJournal* journal = WizardJournal(caller);
    if (journal == nullptr) return;
    // Names the change for the cancel page: message index 1 gives broadcast_message_2_part, and an
    // index that IsMessage does not accept gives the general burst part.
    const int message = MessageIndex(caller.GetWizard());
    (void)CompleteChange(caller, *journal, BurstNames::IsMessage(message) ? kMessageParts[message] : kBurstPart);
}

namespace {

// The label of a setting the journal names; a burst message's own setting ("compat_..._N", which
// shares its label with the other messages') with the message after it.
std::wstring SettingLabel(CWrenRev1DtmMethodPage& caller, const std::wstring& item)
{
    const std::wstring label = caller.ItemLabel(item);
    const std::size_t last = item.size() - 1;
    // The prefix test comes first and guards the indexing: a name that starts with "compat_" has
    // at least seven characters, so `last - 1` exists. For example, "compat_burst_mode_1" passes
    // and its final digit picks the text of message 2, while "event_notification_control_n" keeps
    // its plain label.
    if (item.rfind(L"compat_", 0) != 0 || item[last - 1] != L'_' || item[last] < L'0' || item[last] > L'2')
        return label;
    return FormatWide(std::wstring(caller.GetLocalizedString(kSettingOfMessage).GetString()).c_str(), label,
                      std::wstring(caller.GetLocalizedString(kMessageParts[item[last] - L'0']).GetString()));
}

// The wizard's method value `name`, a list apart by ", ", with each of `entries` added that it does
// not hold yet.
std::wstring AddToList(DtmLib::DtmMethodWizard& wizard, const wchar_t* name, const std::vector<std::wstring>& entries)
{
    // A value that is not a string, such as one not set yet, counts as an empty list.
    const VARIANT& held = wizard.GetMethodValue(name).GetValueRef();
    std::wstring list = held.vt == VT_BSTR && held.bstrVal != nullptr ? std::wstring(held.bstrVal) : std::wstring();
    for (const std::wstring& entry : entries) {
        // Both sides are wrapped in separators so that only whole entries match: with "Mode 1,
        // Level" held, "Mode" is not found in ", Mode 1, Level," and is added. As the list grows
        // inside the loop, a duplicate within `entries` is dropped too.
        if ((L", " + list + L",").find(L", " + entry + L",") == std::wstring::npos)
            list = list.empty() ? entry : list + L", " + entry;
    }
    // The list is stored back so that the next completed change in the same wizard extends it
    // instead of starting anew.
    wizard.SetMethodValue(DtmLib::ItemValue(name, _variant_t(list.c_str())));
    return list;
}

}  // namespace

std::wstring CompleteChange(CWrenRev1DtmMethodPage& caller, WriteJournal& journal, const std::wstring& partKey)
{
    // Whether the journal holds anything, and which items changed, must be read before Forget
    // empties it. The two can differ: a journal may hold writes while no setting changed, and the
    // note then names only the change itself.
    const bool written = !journal.IsEmpty();
    std::vector<std::wstring> changed;
    std::wstring labels;
    for (const std::wstring& item : journal.ChangedItems()) {
        changed.push_back(SettingLabel(caller, item));
        labels += (labels.empty() ? L"" : L", ") + changed.back();
    }
    // From here on a later failure can no longer put this change back, which is why the cancel
    // page has to name it below.
    journal.Forget();
    DtmLib::DtmMethodWizard* wizard = caller.GetWizard();
    CWrenRev1DtmMethodPage* cancel = wizard != nullptr ? BroadcastCancelPage(*wizard) : nullptr;
    // The labels go back to the caller even where no note is made, since the caller may show them
    // itself.
    if (!written || cancel == nullptr) return labels;
    // The text of the key joins those of earlier changes: completing message 1 and then message 2
    // makes the note name both, each once.
    const std::wstring parts = AddToList(*wizard, kKeptChanges, {caller.GetLocalizedString(partKey).GetString()});
    const std::wstring settings = AddToList(*wizard, kKeptSettings, changed);
    // Each setting by its label, so that the user knows what to set back by hand.
    cancel->SetNote(settings.empty()
                        ? FormatWide(std::wstring(caller.GetLocalizedString(kKeptText).GetString()).c_str(), parts)
                        : FormatWide(std::wstring(caller.GetLocalizedString(kKeptSettingsText).GetString()).c_str(),
                                     parts, settings));
    return labels;
}

void WarnKeptChangesOnRelease(DtmLib::DtmMethodWizard& wizard)
{
    CWrenRev1DtmMethodPage* cancel = BroadcastCancelPage(wizard);
    // An empty note means that nothing is kept in the device, or that the user has already been
    // told.
    if (cancel == nullptr || cancel->GetNote().empty()) return;
    // The cancel page, the end page and the page that told the change just made say it themselves.
    const auto* active = dynamic_cast<DtmLib::DtmMethodPage*>(wizard.GetActivePage());
    const std::wstring page = active != nullptr ? active->GetPageText() : std::wstring();
    if (page == kCancelPage || page == kCompletePage || page == DtmLib::kMethodCompletePage ||
        page == BurstNames::kDisplayErrorPage)
        return;
    // The note is copied before it is cleared. Clearing it makes a second call return at the check
    // above, so the warning comes once.
    const std::wstring note = cancel->GetNote();
    cancel->SetNote(L"");
    Wren::WarnWhileReleasing(wizard, note);
}

void NoteAfterKeptChanges(CWrenRev1DtmMethodPage& caller, const std::wstring& note)
{
    DtmLib::DtmMethodWizard* wizard = caller.GetWizard();
    auto* page = wizard != nullptr ? dynamic_cast<CWrenRev1DtmMethodPage*>(wizard->GetActivePage()) : nullptr;
    if (page == nullptr) return;
    // The page's own note stays in front and the new one follows after a space. An active page of
    // another class gets no note.
    page->SetNote(page->GetNote().empty() ? note : page->GetNote() + L" " + note);
}

bool JournalTimer(CWrenRev1DtmMethodPage& caller, UINT_PTR timerId)
{
    WriteJournal* journal = WizardJournal(caller);
    // Without a journal the answer is false, so the page goes on to its own timer handling.
    return journal != nullptr && journal->OnTimer(timerId);
}

// These are the three codes that Rules adds for `withBusy`, and the two lists must stay in step.
// kStatusDelayedResponse is not among them; it has a rule of its own.
bool IsBusy(DtmLib::StatusCode status)
{
    const std::uint32_t code = status.GetCode();
    return code == kStatusBusy || code == kStatusDelayedInitiated || code == kStatusDelayedRunning;
}

bool IsAdvancedBroadcasting(DtmLib::DtmMethodWizard* wizard)
{
    if (wizard == nullptr) return false;
    const VARIANT& value = wizard->GetMethodValue(BurstNames::kMethodType).GetValueRef();
    // The type and the pointer are checked before the comparison, so a missing or non-string
    // method type counts as not advanced.
    return value.vt == VT_BSTR && value.bstrVal != nullptr &&
           std::wstring(value.bstrVal) == BurstNames::kAdvancedBroadcasting;
}

int MessageIndex(DtmLib::DtmMethodWizard* wizard)
{
    if (wizard == nullptr) return -1;
    const DtmLib::ItemValue value = wizard->GetMethodValue(BurstNames::kMessageNumber);
    // An unset number means the first message.
    if (value.GetValueRef().vt == VT_EMPTY) return 0;
    // Only the low byte is kept, so 258 gives 2 and a stored -1 gives 255. A result of -1
    // therefore means just one thing, that there is no wizard. Values above 2 can come through, so
    // callers check before using the result as an index.
    return CWrenRev1DtmMethodPage::AsInteger(value.GetValueRef()) & 0xFF;
}

void ShowPageWithText(CWrenRev1DtmMethodPage& caller, const std::wstring& pageName, const std::wstring& text)
{
    DtmLib::DtmMethodWizard* wizard = caller.GetWizard();
    if (wizard == nullptr) return;
    auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard->GetPageByName(pageName));
    if (page == nullptr) {
        DTM_LOG_ERROR(L"BurstWrites::ShowPageWithText no page " + pageName);
        return;
    }
    // The text is set before the page is activated, so that it is in place when the page appears.
    CWrenRev1DtmMethodPage::SetAbortMessage(page, text);
    wizard->SetActivePageByName(pageName);
}

std::wstring NotTakenText(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status)
{
    return caller.RefusalText(CWrenRev1DtmMethodPage::NoAnswer(status) ? L"burst_message_no_answer_text"
                                                                       : L"burst_message_not_configured_text",
                              status);
}

void AbortOnErrorBroadCast(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status)
{
    ShowPageWithText(caller, kAbortOnErrorBroadCastPage, NotTakenText(caller, status));
}

void ShowCommand107Response(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status)
{
    DtmLib::DtmMethodWizard* wizard = caller.GetWizard();
    const std::wstring page = IsAdvancedBroadcasting(wizard) ? BurstNames::Command107ResponsePage(MessageIndex(wizard))
                                                             : std::wstring(BurstNames::kCommand107Response);
    ShowPageWithText(caller, page, NotTakenText(caller, status));
}

void ShowBurstWriteResponse(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status)
{
    DtmLib::DtmMethodWizard* wizard = caller.GetWizard();
    if (wizard == nullptr) return;
    // Back to the hub: the message's success page followed it, after a trigger the device refused.
    const std::wstring next =
        IsAdvancedBroadcasting(wizard) ? std::wstring(BurstNames::kSelectConfigureMessage) : std::wstring();
    auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard->GetPageByName(BurstNames::kCommand107Response));
    if (page == nullptr) return;
    // This one page serves whichever message failed, unlike ShowCommand107Response, which picks a
    // page per message. Its next page is therefore set on each call, so that a target left by an
    // earlier one does not remain.
    page->SetNextPage(next);
    CWrenRev1DtmMethodPage::SetAbortMessage(page, NotTakenText(caller, status));
    wizard->SetActivePageByName(BurstNames::kCommand107Response);
}

void ShowWriteProtection(CWrenRev1DtmMethodPage& caller)
{
    DtmLib::DtmMethodWizard* wizard = caller.GetWizard();
    if (wizard == nullptr) return;
    if (IsAdvancedBroadcasting(wizard)) {
        if (DtmLib::DtmMethodPage* page = wizard->GetPageByName(BurstNames::kWriteProtectionEnabled)) {
            const std::wstring key = BurstNames::WriteProtectionText(MessageIndex(wizard));
            // A message index without a text of its own clears the page's message, so that the
            // text of an earlier message does not stay on it.
            page->SetMessage(key.empty() ? std::wstring() : std::wstring(caller.GetLocalizedString(key).GetString()));
        }
    }
    wizard->SetActivePageByName(BurstNames::kWriteProtectionEnabled);
}

// Both helpers pause equally between attempts and differ only in their rules. The rules are fixed
// at construction, so the choice between them is made for each write in RetryFor.
BurstWriter::BurstWriter() : m_withBusy(Rules(true), kRepeatPauseMs), m_withoutBusy(Rules(false), kRepeatPauseMs) {}

void BurstWriter::Stop()
{
    m_withBusy.Stop();
    m_withoutBusy.Stop();
}

MethodRetry& BurstWriter::RetryFor(CWrenRev1DtmMethodPage& caller)
{
    // Both helpers are stopped, not just the one about to be used, so that a pending run of the
    // other cannot go on beside the new write.
    Stop();
    return IsAdvancedBroadcasting(caller.GetWizard()) ? m_withBusy : m_withoutBusy;
}

void BurstWriter::WriteItems(CWrenRev1DtmMethodPage& caller, DtmLib::ItemValueCollection values,
                             std::function<void()> done)
{
    DTM_SCOPE_TRACE("BurstWrites::WriteItems");
    // The values are captured by copy, so each repetition sends the same request. `this` and the
    // page are used by the callbacks until the run ends, so the page must call Stop before it goes
    // away.
    RetryFor(caller).Start(
        caller.m_hWnd, [&caller, values] { return Write(caller, values); },
        [this, &caller, done](DtmLib::StatusCode status) { JudgeItems(caller, status, done); },
        [&caller](DtmLib::StatusCode status) { GiveUp(caller, status); });
}

void BurstWriter::JudgeItems(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status,
                             const std::function<void()>& done)
{
    if (!Fails(status)) {
        if (done) done();
        return;
    }
    DTM_LOG_ERROR(FormatWide(L"BurstWrites::WriteItems failed 0x%08X", status.GetCode()));
    // The device took the periods and adjusted them: no refusal to undo.
    if (status.GetCode() == kStatusUpdateTimeAdjusted) {
        // This answer does not count as success, so `done` is not called, but the journal is not
        // put back either.
        Activate(caller, BurstNames::kUpdateRateAdjusted);
        return;
    }
    EndFailed(caller, [&caller, status] {
        if (status.GetCode() == kStatusWriteProtected) {
            ShowWriteProtection(caller);
        } else {
            AbortOnErrorBroadCast(caller, status);
        }
    });
}

void BurstWriter::WriteTrigger(CWrenRev1DtmMethodPage& caller, const std::wstring& modeName,
                               const std::wstring& levelName, std::function<void()> done)
{
    DTM_SCOPE_TRACE("BurstWrites::WriteTrigger");
    DtmLib::DtmMethodWizard* wizard = caller.GetWizard();
    if (wizard == nullptr) return;
    // Each attempt is judged on its own: the mark of an earlier refused attempt goes.
    wizard->SetMethodValue(DtmLib::ItemValue(BurstNames::kStatusCode, _variant_t()));
    const int mode = CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(modeName).GetValueRef());
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(modeName, CWrenRev1DtmMethodPage::IntValue(mode)));
    // Modes 0 and 4 are sent alone. With mode 1, for example, the mode and the level go out
    // together in one request.
    if (mode != 0 && mode != 4)
        values.Add(DtmLib::ItemValue(levelName, wizard->GetMethodValue(levelName).GetValueRef()));
    RetryFor(caller).Start(
        caller.m_hWnd,
        [&caller, values] {
            const DtmLib::StatusCode status = Write(caller, values);
            // Set after each attempt whatever the device answered, so it tells that the write was
            // tried, not that it was accepted. The wizard is looked up again because a repetition
            // runs later, from a timer.
            if (DtmLib::DtmMethodWizard* owner = caller.GetWizard())
                owner->SetMethodValue(DtmLib::ItemValue(BurstNames::kTriggerSent, CWrenRev1DtmMethodPage::IntValue(1)));
            return status;
        },
        [this, &caller, done](DtmLib::StatusCode status) { JudgeTrigger(caller, status, done); },
        [&caller](DtmLib::StatusCode status) {
            // The mark is stored before GiveUp, so that it is already there when the failure's
            // page is activated.
            if (DtmLib::DtmMethodWizard* owner = caller.GetWizard())
                owner->SetMethodValue(
                    DtmLib::ItemValue(BurstNames::kStatusCode, _variant_t(BurstNames::kStatusNotGood)));
            GiveUp(caller, status);
        });
}

void BurstWriter::JudgeTrigger(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status,
                               const std::function<void()>& done)
{
    if (!Fails(status)) {
        if (done) done();
        return;
    }
    DTM_LOG_ERROR(FormatWide(L"BurstWrites::WriteTrigger failed 0x%08X", status.GetCode()));
    // Stored ahead of the put-back, so the mark is set even while old values are still being
    // written back.
    if (DtmLib::DtmMethodWizard* wizard = caller.GetWizard())
        wizard->SetMethodValue(DtmLib::ItemValue(BurstNames::kStatusCode, _variant_t(BurstNames::kStatusNotGood)));
    EndFailed(caller, [&caller, status] {
        // A level too large and one too small share a page. Codes without a case of their own go
        // to the response page, which shows the status text.
        switch (status.GetCode()) {
        case kStatusTooLarge:
        case kStatusTooSmall: Activate(caller, BurstNames::kTriggerOutOfRange); break;
        case kStatusAccessRestricted: AbortOnErrorBroadCast(caller, status); break;
        case kStatusWriteProtected: ShowWriteProtection(caller); break;
        case kStatusInvalidTriggerMode: Activate(caller, BurstNames::kIncompatibleTriggerMode); break;
        default: ShowBurstWriteResponse(caller, status); break;
        }
    });
}

}  // namespace BurstWrites
