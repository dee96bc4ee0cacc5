#include "device/methods/events/EventNotificationPage2.h"

#include "device/methods/burst/BurstWrites.h"
#include "device/methods/burst/SelectConfigureMessage.h"
#include "device/methods/events/EventNames.h"
#include "device/methods/events/EventNotices.h"
#include "device/methods/events/StatusMaskTable.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/automation/WideFormat.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(EventNotificationPage2, CWrenRev1DtmMethodPage)

namespace {

// The control write repeats busy and delayed answers as every method does (MethodRetry's standard
// rules); the masks and the timing repeat only the device-specific delayed answer.
std::vector<MethodRetry::Rule> EventWriteRules(bool withBusy)
{
    std::vector<MethodRetry::Rule> rules = MethodRetry::StandardRules();
    if (!withBusy)
        std::erase_if(rules, [](const MethodRetry::Rule& rule) { return rule.status != kStatusDelayedResponse; });
    return rules;
}

// What each write carries, for the closing text of writes the device refused.
struct CommandPart {
    int command;
    const wchar_t* textKey;
};
constexpr CommandPart kCommandParts[] = {
    {116, L"event_status_masks_part"}, {117, L"event_timing_part"}, {118, L"event_control_part"}};
constexpr wchar_t kRefusedText[] = L"event_notification_refused_text";
// What the hub tells of a pass that failed (then what the device holds), or whose timing the device
// adjusted.
constexpr wchar_t kFailedAnswerText[] = L"event_configuration_failed_answer_text";
constexpr wchar_t kTimeAdjustedText[] = L"event_update_time_adjusted_text";

struct TimeEntry {
    const wchar_t* item;
    int controlId;
};
// The time entries in the order they are checked and warned about.
constexpr TimeEntry kEventTimeEntries[] = {
    {L"max_update_time_event", EventNotificationPage2::kMaxUpdateTime},
    {L"event_notification_retry_time_event", EventNotificationPage2::kRetryTime},
    {L"event_debounce_interval_event", EventNotificationPage2::kDebounceInterval}};
// The longest time the device's field holds (2^32 - 1 units of 1/32 ms), in whole seconds.
constexpr double kMaxEventSeconds = 134217;
constexpr wchar_t kTimeRangeText[] = L"event_time_range_text";
constexpr wchar_t kEventControlItem[] = L"event_notification_control_n";
constexpr wchar_t kNotReadText[] = L"event_notification_not_read_text";
constexpr wchar_t kEventsPart[] = L"broadcast_events_part";

}  // namespace

EventNotificationPage2::EventNotificationPage2()
    : CWrenRev1DtmMethodPage(kDialogId),
      _Plain(EventWriteRules(false), kRepeatPauseMs),
      _Control(EventWriteRules(true), kRepeatPauseMs)
{
    TrackRetry(_Plain);
    TrackRetry(_Control);
}

EventNotificationPage2::Route EventNotificationPage2::RouteOf(int command, std::uint32_t status)
{
    if ((status & 0x84000000u) == 0) return {Action::GoOn, nullptr};
    if (status == kStatusWriteProtected) {
        switch (command) {
        case 116: return {Action::HandOverTiming, EventNames::kWriteProtected116};
        case 117: return {Action::HandOverControl, EventNames::kWriteProtected117};
        default: return {Action::Activate, EventNames::kWriteProtected118};
        }
    }
    if (status == kStatusAccessRestricted) return {Action::AccessRestricted, nullptr};
    if (status == kStatusPeriodAdjusted) {
        if (command == 117) return {Action::HandOverControl, EventNames::kConflictPage};
        if (command == 118) return {Action::Activate, EventNames::kTimeAdjustedPage};
    }
    // Busy answers that were repeated until they ended otherwise never reach here as busy; a
    // busy answer to 116 or 117, and one the repetitions gave up on, is described.
    return {Action::Description, nullptr};
}

BOOL EventNotificationPage2::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    EnableButton(DtmLib::kMethodBackButton, true);
    return TRUE;
}

BOOL EventNotificationPage2::OnSetActive()
{
    DTM_SCOPE_TRACE("EventNotificationPage2::OnSetActive");
    // The page works only on Next: no page timer, whatever the configuration says.
    _PageTimerInterval = 0;
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    EnableButton(DtmLib::kMethodBackButton, true);
    return TRUE;
}

BOOL EventNotificationPage2::OnKillActive()
{
    // The writes under way stop with the page; the notice pages start what is left on this page's
    // timers, and a put-back of the journal runs on them too while another page is shown.
    _Plain.Stop();
    _Control.Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

void EventNotificationPage2::OnTimer(UINT_PTR timerId)
{
    if (_Plain.OnTimer(timerId) || _Control.OnTimer(timerId) || Journal().OnTimer(timerId)) return;
    CWrenRev1DtmMethodPage::OnTimer(timerId);
}

WriteJournal& EventNotificationPage2::Journal()
{
    WriteJournal* journal = WizardJournal(*this);
    return journal != nullptr ? *journal : _OwnJournal;
}

void EventNotificationPage2::EndShort(Next show, std::wstring hubOutcome)
{
    StopWriting();
    Journal().PutBack(*this, [this, show, hubOutcome](const WriteJournal::Outcome& outcome) {
        show();
        const std::wstring held = WriteJournal::Describe(*this, outcome);
        NoteOnActivePage(held);
        if (hubOutcome.empty()) return;
        // The device's answer ends without a stop of its own.
        const bool stopped = hubOutcome.back() == L'.';
        SelectConfigureMessage::TellOutcome(*this,
                                            held.empty() ? hubOutcome : hubOutcome + (stopped ? L" " : L". ") + held);
    });
}

void EventNotificationPage2::CancelChange()
{
    DTM_SCOPE_TRACE("EventNotificationPage2::CancelChange");
    StopWriting();
    Journal().PutBack(*this, [this](const WriteJournal::Outcome& outcome) {
        ActivatePage(EventNames::kCancelPage);
        BurstWrites::NoteAfterKeptChanges(*this, WriteJournal::Describe(*this, outcome));
    });
}

void EventNotificationPage2::OnBtnOk()
{
    DTM_SCOPE_TRACE("EventNotificationPage2::OnBtnOk");
    for (int id : {kMaxUpdateTime, kDebounceInterval, kRetryTime, kControl}) (void)ClearHot(id);
    DtmLib::DtmMethodPage::OnBtnOk();
    // A write still repeating keeps Next off until its page is shown; Cancel ends the repeats.
    if (IsWriting()) {
        EnableButton(DtmLib::kMethodOkButton, false);
        EnableButton(DtmLib::kMethodCancelButton, true);
    }
}

void EventNotificationPage2::StopWriting()
{
    _Plain.Stop();
    _Control.Stop();
}

long EventNotificationPage2::WriteHotItems(DtmLib::ItemResultCollection&) { return 0; }

bool EventNotificationPage2::CollectEntries()
{
    _variant_t times[3];
    for (std::size_t i = 0; i < 3; ++i) {
        times[i] = IntValue(0);
        if (GetDtmControlValue(kEventTimeEntries[i].item, times[i]) == 0) {
            DTM_LOG_ERROR(std::wstring(L"EventNotificationPage2::HandleOKBtnClick GetDtmControlValue failed for ") +
                          kEventTimeEntries[i].item);
            return false;
        }
    }
    _variant_t control;
    if (GetDtmControlValue(kEventControlItem, control) == 0) {
        DTM_LOG_ERROR(std::wstring(L"EventNotificationPage2::HandleOKBtnClick GetDtmControlValue failed for ") +
                      kEventControlItem);
        return false;
    }
    bool valid = true;
    // Whole seconds as typed, each within what the device's time field holds: the device takes whole
    // seconds, so "2.5" would reach it as 2; "1e3" or "12,5" is not read as another number. A control
    // that delivered nothing (an empty value) is refused too, never written as 0. Every entry is
    // checked, each refusal with its own warning.
    for (std::size_t i = 0; i < 3; ++i) {
        double seconds = 0.0;
        if (!TypedNumberWithin(kEventTimeEntries[i].item, true, 0, kMaxEventSeconds, &seconds,
                               GetLocalizedString(kTimeRangeText).GetString())) {
            PutPreviousValue(static_cast<std::uint32_t>(kEventTimeEntries[i].controlId));
            valid = false;
            continue;
        }
        times[i].Clear();
        times[i].vt = VT_R4;
        times[i].fltVal = static_cast<float>(seconds);
    }
    if (control.vt == VT_EMPTY || FAILED(VariantChangeType(&control, &control, 0, VT_I2))) {
        DTM_LOG_ERROR(L"EventNotificationPage2::HandleOKBtnClick no valid event notification control");
        valid = false;
    }
    if (!valid) return false;
    _TimingItems.Clear();
    _TimingItems.Add(DtmLib::ItemValue(kEventTimeEntries[1].item, times[1]));
    _TimingItems.Add(DtmLib::ItemValue(kEventTimeEntries[0].item, times[0]));
    _TimingItems.Add(DtmLib::ItemValue(kEventTimeEntries[2].item, times[2]));
    _ControlItems.Clear();
    _ControlItems.Add(DtmLib::ItemValue(kEventControlItem, control));
    return true;
}

int EventNotificationPage2::HandleOKBtnClick()
{
    DTM_SCOPE_TRACE("EventNotificationPage2::HandleOKBtnClick");
    if (!CollectEntries()) return 0;
    _Refused.clear();
    // What the pass replaces is read before its first write, so that a refusal or a cancel can put
    // it back.
    Journal().Forget();
    DtmLib::ItemCollection items = WriteJournal::ItemsOf(_MaskItems);
    items.Append(WriteJournal::ItemsOf(_TimingItems));
    items.Append(WriteJournal::ItemsOf(_ControlItems));
    const DtmLib::StatusCode recorded = Journal().Record(*this, items);
    if (!recorded.IsSuccess()) {
        Journal().Forget();
        AbortOnRefusalBroadCast(kNotReadText, recorded);
        return 0;
    }
    EnableButton(DtmLib::kMethodBackButton, false);
    const Next control = [this] { SendCommand118(_ControlItems, [this] { ShowClosingMessage(); }); };
    const Next timing = [this, control] { SendCommand117(_TimingItems, control); };
    if (_MaskItems.empty()) {
        timing();
        return 0;
    }
    // The masks count as tried whatever the device answers.
    if (GetWizard() != nullptr) SetMethodValue(DtmLib::ItemValue(EventNames::kMasksWritten, IntValue(1)));
    ClearMaskControlsHot(this);
    SendCommand116(_MaskItems, timing);
    return 0;
}

void EventNotificationPage2::SendCommand116(DtmLib::ItemValueCollection items, Next next)
{
    Send(116, std::move(items), std::move(next));
}

void EventNotificationPage2::SendCommand117(DtmLib::ItemValueCollection items, Next next)
{
    Send(117, std::move(items), std::move(next));
}

void EventNotificationPage2::SendCommand118(DtmLib::ItemValueCollection items, Next next)
{
    Send(118, std::move(items), std::move(next));
}

void EventNotificationPage2::Send(int command, DtmLib::ItemValueCollection items, Next next)
{
    DTM_SCOPE_TRACE("EventNotificationPage2::Send");
    StopWriting();
    MethodRetry& retry = command == 118 ? _Control : _Plain;
    retry.Start(
        m_hWnd,
        [this, items]() mutable {
            DtmLib::ItemResultCollection results;
            const long request = WriteItems(items, results);
            const DtmLib::StatusCode status = WriteStatus(request, items, results);
            Journal().Written(items, status);
            return status;
        },
        [this, command, next](DtmLib::StatusCode status) { Judge(command, status, next); },
        [this](DtmLib::StatusCode status) {
            DTM_LOG_ERROR(FormatWide(L"EventNotificationPage2 gave up on 0x%08X", status.GetCode()));
            EndShort([this, status] {
                ActivatePage(status.GetCode() == kStatusDelayedResponse ? L"ConfigurationCouldNotBeStoredBroadCast"
                                                                        : L"ConfigurationHasNotBeenCompleted");
            });
        });
}

void EventNotificationPage2::Judge(int command, DtmLib::StatusCode status, const Next& next)
{
    const Route route = RouteOf(command, status.GetCode());
    if (route.action != Action::GoOn)
        DTM_LOG_ERROR(FormatWide(L"EventNotificationPage2 command %d answered 0x%08X", command, status.GetCode()));
    // A refused write is not configured, whatever the writes after it answer.
    if (status.GetCode() == kStatusWriteProtected) _Refused.push_back(command);
    switch (route.action) {
    case Action::GoOn:
        if (next) next();
        return;
    case Action::HandOverTiming: HandOver(route.page, _TimingItems); return;
    case Action::HandOverControl: HandOver(route.page, _ControlItems); return;
    case Action::Activate:
        // The device took the control and adjusted its timing: the pass is complete.
        if (status.GetCode() == kStatusPeriodAdjusted) {
            BurstWrites::CompleteChange(*this, Journal(), kEventsPart);
            SelectConfigureMessage::TellOutcome(*this, GetLocalizedString(kTimeAdjustedText).GetString());
        }
        ActivatePage(route.page);
        return;
    case Action::AccessRestricted:
        EndShort(
            [this, status] {
                if (auto* abort = dynamic_cast<CWrenRev1DtmMethodPage*>(GetPageByName(kAbortOnErrorBroadCastPage))) {
                    SetAbortMessage(abort, GetStatusDescription(status));
                    abort->SetNextPage(EventNames::kCancelPage);
                    ActivatePage(kAbortOnErrorBroadCastPage);
                    return;
                }
                // No abort page: the refusal is still a failure, described like any other.
                ShowDescription(status);
            },
            RefusalText(kFailedAnswerText, status));
        return;
    case Action::Description:
        EndShort([this, status] { ShowDescription(status); }, RefusalText(kFailedAnswerText, status));
        return;
    }
}

void EventNotificationPage2::HandOver(const wchar_t* pageName, const DtmLib::ItemValueCollection& items)
{
    if (auto* notice = dynamic_cast<PendingItemsNotice*>(GetPageByName(pageName))) notice->SetPendingItems(items);
    ActivatePage(pageName);
}

void EventNotificationPage2::ShowDescription(DtmLib::StatusCode status)
{
    if (DtmLib::DtmMethodPage* page = GetPageByName(EventNames::kMessagePage)) {
        page->SetMessage(GetStatusDescription(status));
        page->SetNextPage(EventNames::kFailedPage);
    }
    ActivatePage(EventNames::kMessagePage);
}

std::wstring EventNotificationPage2::ClosingText()
{
    if (_Refused.empty()) return EventNames::kDoneText;
    std::wstring parts;
    for (const CommandPart& part : kCommandParts) {
        if (std::find(_Refused.begin(), _Refused.end(), part.command) == _Refused.end()) continue;
        if (!parts.empty()) parts += L", ";
        parts += GetLocalizedString(part.textKey).GetString();
    }
    return FormatWide(std::wstring(GetLocalizedString(kRefusedText).GetString()), parts);
}

void EventNotificationPage2::ShowClosingMessage()
{
    // The pass is over; what the device did not take the closing text names.
    BurstWrites::CompleteChange(*this, Journal(), kEventsPart);
    ClearControlHot(kRetryTime);
    ClearControlHot(kMaxUpdateTime);
    const std::wstring closing = ClosingText();
    SelectConfigureMessage::TellOutcome(*this, closing);
    if (DtmLib::DtmMethodPage* page = GetPageByName(EventNames::kMessagePage)) {
        page->SetMessage(closing);
        page->SetNextPage(EventNames::kHubPage);
    }
    ActivatePage(EventNames::kMessagePage);
}

void EventNotificationPage2::ClearMaskControlsHot(EventNotificationPage2* page)
{
    if (page == nullptr) return;
    auto* page1 = dynamic_cast<CWrenRev1DtmMethodPage*>(page->GetPageByName(EventNames::kPage1));
    if (page1 == nullptr) return;
    for (const EventMasks::Box& box : EventMasks::kBoxes)
        page1->ClearControlHot(static_cast<std::uint32_t>(box.controlId));
}

void EventNotificationPage2::OnBtnBack()
{
    DTM_SCOPE_TRACE("EventNotificationPage2::OnBtnBack");
    EnableButton(DtmLib::kMethodBackButton, false);
    EnableButton(DtmLib::kMethodOkButton, false);
    if (DtmLib::DtmMethodWizard* wizard = GetWizard()) {
        const int step = AsInteger(GetMethodValue(EventNames::kStep).GetValueRef());
        wizard->SetMethodValue(DtmLib::ItemValue(EventNames::kStep, IntValue(step - 1)));
    }
    ActivatePage(EventNames::kPage1);
}

void EventNotificationPage2::OnBtnCancel() { CancelChange(); }
