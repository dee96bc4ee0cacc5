/*
 * Writes one burst message to the device as a chain of steps and then chooses the page that
 * follows. OnTimer picks the order of the steps; each one gathers its method values and hands them
 * to StoreBurstItems together with the step to run next. _Store performs the write and its
 * repetitions, and Judge either runs the next step or ends the change through the journal. A chain
 * that gets through ends in MoveOn. The item names used throughout are set at activation, so they
 * must be in place before the page timer fires.
 */
#include "device/methods/burst/ReadingBurstConfiguration.h"

#include "device/methods/burst/BurstNames.h"
#include "device/methods/burst/BurstWrites.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/WideFormat.h"

IMPLEMENT_DYNCREATE(ReadingBurstConfiguration, CWrenRev1DtmMethodPage)

namespace {

// Pairs each repeatable status with its own limit. The delayed response has a separate limit, and
// GiveUp also gives it a separate end page; the other three share both.
std::vector<MethodRetry::Rule> StoreRules()
{
    return {{kStatusDelayedResponse, BurstWrites::kDelayedRepeats},
            {kStatusBusy, BurstWrites::kBusyRepeats},
            {BurstWrites::kStatusDelayedInitiated, BurstWrites::kBusyRepeats},
            {BurstWrites::kStatusDelayedRunning, BurstWrites::kBusyRepeats}};
}

}  // namespace

ReadingBurstConfiguration::ReadingBurstConfiguration()
    : CWrenRev1DtmMethodPage(kDialogId), _Store(StoreRules(), BurstWrites::kRepeatPauseMs)
{
    TrackRetry(_Store);
}

BOOL ReadingBurstConfiguration::OnInitDialog()
{
    DtmLib::DtmPropertyPage::OnInitDialog();
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    return TRUE;
}

BOOL ReadingBurstConfiguration::OnSetActive()
{
    DTM_SCOPE_TRACE("ReadingBurstConfiguration::OnSetActive");
    UpdateButtons();
    StartPageTimer();
    (void)DtmLib::DtmPropertyPage::OnSetActive();
    ShowMessageText(GetMessage());
    // Looked up again at each activation, because another message may have been chosen since the
    // page was last shown.
    SetBurstItemNames();
    SetButtonEnabled(DtmLib::kMethodOkButton, false);
    SetButtonEnabled(DtmLib::kMethodCancelButton, false);
    return TRUE;
}

BOOL ReadingBurstConfiguration::OnKillActive()
{
    // Stopped first, so that no waiting repetition writes or continues the chain once the page is
    // left.
    _Store.Stop();
    return CWrenRev1DtmMethodPage::OnKillActive();
}

void ReadingBurstConfiguration::SetBurstItemNames()
{
    const int message = BurstWrites::MessageIndex(GetWizard());
    if (!BurstNames::IsMessage(message)) return;
    _ModeItem = BurstNames::ModeItem(message);
    _CommandItem = BurstNames::CommandItem(message);
    // kVariableSlots must not exceed the eight entries of _SlotItems, since the index is not
    // checked.
    for (int slot = 0; slot < BurstNames::kVariableSlots; ++slot)
        _SlotItems[static_cast<std::size_t>(slot)] = BurstNames::VariableItem(slot, message);
}

void ReadingBurstConfiguration::OnTimer(UINT_PTR timerId)
{
    DTM_SCOPE_TRACE("ReadingBurstConfiguration::OnTimer");
    // Several timers share this handler. The first helper that recognises the id ends the tick,
    // and only an id that none of them claims goes on as the page timer.
    if (_Store.OnTimer(timerId) || HandleRetryTimer(timerId) || BurstWrites::JournalTimer(*this, timerId)) return;
    // Once per activation: the writes below must not start again while they wait.
    ::KillTimer(m_hWnd, timerId);
    if (GetWizard() == nullptr) return;
    const bool broadcasting = BurstWrites::IsAdvancedBroadcasting(GetWizard());
    const bool commandChanged = AsInteger(GetMethodValue(BurstNames::kCommandNumberChanged).GetValueRef()) == 1;
    const bool changed = AsInteger(GetMethodValue(BurstNames::kChanged).GetValueRef()) == 1;
    // In this method a changed command alone writes nothing: MoveOn tests that flag itself and
    // returns to the view page.
    if (broadcasting) {
        if (!changed) {
            MoveOn();
            return;
        }
        // The steps are nested because a write may wait for repetitions. Called one after another,
        // the later writes would start before the earlier answer had been judged.
        StoreBurstMode([this] {
            RefreshBurstVariables();
            StoreBurstVariables([this] { StoreBurstCommand([this] { MoveOn(); }); });
        });
        return;
    }
    if (!changed && !commandChanged) {
        MoveOn();
        return;
    }
    // The slots go before the command in both methods, because StoreBurstCommand replaces the
    // number that decides how many slots are written.
    StoreBurstVariables([this] { StoreBurstCommand([this] { StoreBurstMode([this] { MoveOn(); }); }); });
}

void ReadingBurstConfiguration::MoveOn()
{
    DtmLib::DtmMethodWizard* wizard = GetWizard();
    const bool broadcasting = BurstWrites::IsAdvancedBroadcasting(wizard);
    const int message = BurstWrites::MessageIndex(wizard);
    // This path leaves the journal uncompleted, as the change goes on at the view page and can
    // still be put back.
    if (AsInteger(GetMethodValue(BurstNames::kCommandNumberChanged).GetValueRef()) == 1) {
        ActivatePage(BurstNames::ViewPage(message, broadcasting));
        return;
    }
    DtmLib::ItemValueResult result;
    (void)ReadItem(_ModeItem, result);
    if (!result.GetStatus().IsSuccess()) {
        DTM_LOG_ERROR(L"ReadingBurstConfiguration::MoveOn the burst mode could not be read back");
        // The lambda takes its own copy of the status, so it does not depend on the local result.
        const DtmLib::StatusCode status = result.GetStatus();
        BurstWrites::EndFailed(*this, [this, status] { AbortOnError(status); });
        return;
    }
    const int mode = AsInteger(result.GetValueRef());
    const std::wstring details = BurstNames::DetailsPage(message);
    if (!broadcasting) {
        // Without details to follow, the message's change is complete.
        if (mode != 2) BurstWrites::Complete(*this);
        // Mode 2 leaves the change open for the details page; another mode has completed it just
        // above.
        ActivatePage(mode == 2 ? details : BurstNames::DonePage(message));
        return;
    }
    if (mode != 2) BurstWrites::Complete(*this);
    if (AsInteger(GetMethodValue(BurstNames::kDisplayWarn).GetValueRef()) == 1) {
        DtmLib::DtmMethodPage* conflict = GetPageByName(BurstNames::kBurstConditionConflict);
        if (conflict == nullptr) return;
        // The conflict page is a detour: its Next leads where the mode would have led without the
        // warning.
        conflict->SetNextPage(mode == 2 ? details : std::wstring(BurstNames::kSelectConfigureMessage));
        ActivatePage(BurstNames::kBurstConditionConflict);
        return;
    }
    ActivatePage(mode == 2 ? details : std::wstring(BurstNames::kSelectConfigureMessage));
}

void ReadingBurstConfiguration::StoreBurstMode(Step next)
{
    // The value stored by the view page, as an unsigned byte.
    const int mode = AsInteger(GetMethodValue(_ModeItem).GetValueRef());
    DtmLib::ItemValueCollection values;
    // The mask keeps the low byte: 2 stays 2, and 258 would also be written as 2.
    values.Add(DtmLib::ItemValue(_ModeItem, _variant_t(static_cast<BYTE>(mode & 0xFF))));
    StoreBurstItems(std::move(values), true, std::move(next));
}

// The results are dropped and the status is ignored, so a failed read does not stop the chain; the
// slots written next come from the method values.
void ReadingBurstConfiguration::RefreshBurstVariables()
{
    DtmLib::ItemCollection items;
    for (const std::wstring& slot : _SlotItems) items.Add(DtmLib::Item(slot));
    DtmLib::ItemValueResultCollection results;
    (void)CancellableReadItems(items, results);
}

void ReadingBurstConfiguration::StoreBurstVariables(Step next)
{
    // This is still the number from before the change. If it is 9 and the new command is 33, all
    // eight slots are written, not four.
    const int command = AsInteger(GetMethodValue(BurstNames::kCommandNumber).GetValueRef());
    DtmLib::ItemValueCollection values;
    for (int slot = 0; slot < BurstNames::SlotsOfCommand(command); ++slot) {
        const std::wstring& name = _SlotItems[static_cast<std::size_t>(slot)];
        values.Add(DtmLib::ItemValue(name, GetMethodValue(name).GetValueRef()));
    }
    StoreBurstItems(std::move(values), false, std::move(next));
}

void ReadingBurstConfiguration::StoreBurstCommand(Step next)
{
    const DtmLib::ItemValue command = GetMethodValue(_CommandItem);
    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(_CommandItem, command.GetValueRef()));
    // Updated before the write is answered. From here on kCommandNumber counts slots by the new
    // command, so StoreBurstVariables must already have run.
    SetMethodValue(DtmLib::ItemValue(BurstNames::kCommandNumber, IntValue(AsInteger(command.GetValueRef()))));
    StoreBurstItems(std::move(values), false, std::move(next));
}

void ReadingBurstConfiguration::StoreBurstItems(DtmLib::ItemValueCollection values, bool isMode, Step next)
{
    // The values are captured by copy because a repetition runs after this method has returned,
    // and each try starts from the same set.
    _Store.Start(
        m_hWnd,
        [this, values] {
            // Going through the journal is what lets EndFailed put the earlier values back if a
            // later step fails.
            return JournaledWrite(*this, values, [this](DtmLib::ItemValueCollection& written) {
                DtmLib::ItemResultCollection results;
                const DtmLib::StatusCode request = CancellableWriteItems(written, results);
                // A request that failed before any result keeps its own status.
                if (results.empty() && !request.IsSuccess()) return request;
                return WriteStatus(0, written, results);
            });
        },
        [this, isMode, next](DtmLib::StatusCode status) { Judge(status, isMode, next); },
        [this](DtmLib::StatusCode status) { GiveUp(status); });
}

void ReadingBurstConfiguration::Judge(DtmLib::StatusCode status, bool isMode, const Step& next)
{
    if (status.IsSuccess()) {
        next();
        return;
    }
    DTM_LOG_ERROR(FormatWide(L"ReadingBurstConfiguration::StoreBurstItems failed 0x%08X", status.GetCode()));
    // Only slot and command writes may continue on this warning; the same status on a mode write
    // ends the change. The flag stored here is read by MoveOn, which then shows the conflict page
    // in the broadcasting method.
    if (!isMode && status.GetCode() == BurstWrites::kStatusBurstConditionConflict) {
        SetMethodValue(DtmLib::ItemValue(BurstNames::kDisplayWarn, IntValue(1)));
        next();
        return;
    }
    // The page is chosen inside the lambda so that the journal can deal with the writes already
    // made before an end page appears.
    BurstWrites::EndFailed(*this, [this, status, isMode] {
        switch (status.GetCode()) {
        case kStatusAccessRestricted: AbortOnErrorBroadCast(status); return;
        case BurstWrites::kStatusWriteProtected: WriteProtection(); return;
        default: break;
        }
        // A mode failure with no description gets a fixed text, since the page would have nothing
        // to tell. If that page does not exist, the general response below is used.
        if (isMode && GetStatusDescription(status).empty() && GetPageByName(kAbortOnErrorBroadCastPage) != nullptr) {
            BurstWrites::ShowPageWithText(*this, kAbortOnErrorBroadCastPage, L"Write Error");
            return;
        }
        BurstWrites::ShowCommand107Response(*this, status);
    });
}

void ReadingBurstConfiguration::WriteProtection() { BurstWrites::ShowWriteProtection(*this); }

void ReadingBurstConfiguration::GiveUp(DtmLib::StatusCode status)
{
    DTM_LOG_ERROR(FormatWide(L"ReadingBurstConfiguration gave up on 0x%08X", status.GetCode()));
    BurstWrites::EndFailed(*this, [this, status] {
        // For example, a busy status that used up its repeats leads to kNotCompleted.
        ActivatePage(status.GetCode() == kStatusDelayedResponse ? BurstNames::kCouldNotBeStored
                                                                : BurstNames::kNotCompleted);
    });
}
