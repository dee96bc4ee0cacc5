#pragma once
// BurstWrites: the burst write operations of the burst message methods (view message 1 to 3, the
// advanced broadcasting method and the pages that plug into it: event notification, update rate).
// They run on whichever method wizard owns the calling page and use only what the
// DtmLib::DtmMethodWizard base holds (the method values and the pages), so no page casts one
// wizard class to another:
//
//   BurstWrites::BurstWriter _Writer;                       // a member of the page
//   _Writer.WriteItems(*this, values, [this] { WriteTrigger(); });
//   // in the page's OnTimer:      if (_Writer.OnTimer(timerId)) return;
//   // in the page's OnKillActive: _Writer.Stop();
//
// A write's answer is judged once, whether it is the first answer or the one that ends a run of
// repetitions: success calls `done`; any failure activates the page that explains it (and `done`
// is not called). Repetitions go through the page's retry helper (page timers, never a loop that
// blocks): the transmitter-specific error 0x800000BD is repeated at most kDelayedRepeats times
// and then ends on "ConfigurationCouldNotBeStoredBroadCast"; in the advanced broadcasting method
// busy and delayed-response answers (0x800000BA, 0x800000C3, 0x800000C4) are repeated at most
// kBusyRepeats times and then end on "ConfigurationHasNotBeenCompleted".
//
// The burst change under way (a message's mode, command and variables, then its periods and
// trigger) is journaled on a wizard that keeps a journal (WriteJournalOwner): each write records
// the values it replaces first, a failure puts back what the change wrote before its page is
// shown, and that page then tells what the device holds; the change's end (its success page)
// forgets the journal.
//
// The method values read: "MethodType" ("AdvancedBroadcasting" marks the broadcasting method)
// and "burstMsgNum"; written: "isCmnd104Sent" and "StatusCode" (the trigger write).
//
// User-interface thread only.

#include "device/methods/CWrenRev1DtmMethodPage.h"
#include "device/methods/MethodRetry.h"
#include "device/methods/WriteJournal.h"

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include <functional>
#include <string>

namespace BurstWrites {

inline constexpr std::uint32_t kStatusDelayedInitiated = 0x800000C3u;
inline constexpr std::uint32_t kStatusDelayedRunning = 0x800000C4u;
inline constexpr std::uint32_t kStatusWriteProtected = 0x800000BEu;
inline constexpr std::uint32_t kStatusUpdateTimeAdjusted = 0x0400000Du;
inline constexpr std::uint32_t kStatusBurstConditionConflict = 0x0400000Cu;
inline constexpr std::uint32_t kStatusTooLarge = 0x800000A5u;
inline constexpr std::uint32_t kStatusTooSmall = 0x800000A6u;
inline constexpr std::uint32_t kStatusInvalidTriggerMode = 0x80000100u;

inline constexpr int kDelayedRepeats = 32;
// Each busy attempt already carries the HART layer's own resends (three, a second or more apart):
// six more attempts keep a busy device's page to about half a minute.
inline constexpr int kBusyRepeats = 6;
inline constexpr UINT kRepeatPauseMs = 250;

// True for busy and the two delayed-response answers.
bool IsBusy(DtmLib::StatusCode status);
// The method values that the burst pages branch on (false / -1 without a wizard).
bool IsAdvancedBroadcasting(DtmLib::DtmMethodWizard* wizard);
int MessageIndex(DtmLib::DtmMethodWizard* wizard);

// Looks the page up; when the wizard has it, sets its abort message to the text and activates it.
void ShowPageWithText(CWrenRev1DtmMethodPage& caller, const std::wstring& pageName, const std::wstring& text);
// What a burst message's failure says: that the message has not been configured (or, without an
// answer, that whether the device took its settings is not known), then the status text.
std::wstring NotTakenText(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status);
// "AbortOnErrorBroadCast" with NotTakenText.
void AbortOnErrorBroadCast(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status);
// "DisplayCmnd107Response" (in the broadcasting method the one of message "burstMsgNum") with
// NotTakenText.
void ShowCommand107Response(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status);
// "DisplayCmnd107Response" with NotTakenText, its Next leading back to the hub in the broadcasting
// method (nowhere in the view method); never to the message's success page.
void ShowBurstWriteResponse(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status);
// "WriteProtectionEnabled"; in the broadcasting method with the text of message "burstMsgNum".
void ShowWriteProtection(CWrenRev1DtmMethodPage& caller);

// Puts back what the change wrote, then runs `show` (which activates the failure's page) and sets
// on that page what the device holds. Without a journal `show` runs at once.
void EndFailed(CWrenRev1DtmMethodPage& caller, std::function<void()> show);
// The change is complete: its journal is forgotten (see CompleteChange).
void Complete(CWrenRev1DtmMethodPage& caller);
// The change is complete: the journal is forgotten. When the device took any of its writes, the
// method's cancel page ("MethodCancelPageBroadCast") names the change (the text of the key) and
// each setting it changed among those that stay in the device, so that a later Cancel does not seem
// to undo it. The labels of the settings changed, apart by commas (empty when none changed).
std::wstring CompleteChange(CWrenRev1DtmMethodPage& caller, WriteJournal& journal, const std::wstring& partKey);
// As the window goes on a page that does not say so (the hub, a later step): tells the user what the
// cancel page would name as staying, once.
void WarnKeptChangesOnRelease(DtmLib::DtmMethodWizard& wizard);
// Shows the note on the wizard's active page after what the cancel page already names as staying.
void NoteAfterKeptChanges(CWrenRev1DtmMethodPage& caller, const std::wstring& note);
// The page hands its timers to the journal first (true when it was the journal's).
bool JournalTimer(CWrenRev1DtmMethodPage& caller, UINT_PTR timerId);

// Owned by the calling page; one write at a time (a new write stops the pending one).
class BurstWriter {
public:
    BurstWriter();
    BurstWriter(const BurstWriter&) = delete;
    BurstWriter& operator=(const BurstWriter&) = delete;

    // Writes the collection in one request.
    void WriteItems(CWrenRev1DtmMethodPage& caller, DtmLib::ItemValueCollection values, std::function<void()> done);
    // Writes the burst trigger from the method values of the two names: the mode (VT_INT), and
    // unless the mode is 0 or 4 the level as stored. "isCmnd104Sent" := 1 after the write; a
    // failed write stores "StatusCode" := "IsNotGood" and ends on the page of its answer (a level
    // out of range, an invalid trigger mode, write protection, or the write response page); each
    // attempt clears the mark of an earlier one first.
    void WriteTrigger(CWrenRev1DtmMethodPage& caller, const std::wstring& modeName, const std::wstring& levelName,
                      std::function<void()> done);

    bool OnTimer(UINT_PTR timerId) { return m_withBusy.OnTimer(timerId) || m_withoutBusy.OnTimer(timerId); }
    void Stop();
    bool IsWaiting() const { return m_withBusy.IsWaiting() || m_withoutBusy.IsWaiting(); }

private:
    MethodRetry& RetryFor(CWrenRev1DtmMethodPage& caller);
    void JudgeItems(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status, const std::function<void()>& done);
    void JudgeTrigger(CWrenRev1DtmMethodPage& caller, DtmLib::StatusCode status, const std::function<void()>& done);

    MethodRetry m_withBusy;
    MethodRetry m_withoutBusy;
};

}  // namespace BurstWrites
