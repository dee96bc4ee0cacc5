/*
 * Keeps the old values and the writes of one change to the device, and writes the old values back
 * when the change has to be undone. JournaledWrite shows the order needed: Record runs before the
 * write, because Written takes the old values from what Record stored. An undo runs in steps while
 * a page exists, each answer starting the next request through PutBackNext, or as a plain loop in
 * PutBackNow when the window is going. Both add to the same outcome, so PutBackNow can take over a
 * put-back that is half done.
 */
#include "device/methods/WriteJournal.h"

#include "device/methods/CWrenRev1DtmMethodPage.h"

#include "DtmLib/gui/DtmGui.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/method/DtmMethodWizard.h"

#include "platform/automation/WideFormat.h"

namespace {

// Whether the device carried the write out: no error bit (a warning is carried out).
bool Taken(DtmLib::StatusCode status) { return (status.GetCode() & DtmLib::StatusCode::kFailureBit) == 0; }

constexpr wchar_t kKeptText[] = L"method_settings_kept_text";
constexpr wchar_t kPutBackText[] = L"method_settings_put_back_text";
constexpr wchar_t kLeftText[] = L"method_settings_left_text";
constexpr wchar_t kOthersPutBackText[] = L"method_settings_others_put_back_text";
constexpr wchar_t kUnknownText[] = L"method_settings_unknown_text";

// Values of different types (a byte read, an integer written) that mean the same number are the same.
bool SameValue(const VARIANT& first, const VARIANT& second)
{
    // Both values are converted to double first, so a byte 5 equals an integer 5. If either does
    // not convert, for example a text that is no number, the variants are compared as they are.
    VARIANT a;
    VARIANT b;
    VariantInit(&a);
    VariantInit(&b);
    const bool numbers =
        SUCCEEDED(VariantChangeType(&a, &first, 0, VT_R8)) && SUCCEEDED(VariantChangeType(&b, &second, 0, VT_R8));
    const bool same = numbers ? a.dblVal == b.dblVal : _variant_t(first) == second;
    VariantClear(&a);
    VariantClear(&b);
    return same;
}

}  // namespace

WriteJournal::WriteJournal() : m_retry(MethodRetry::RestoringRules()) {}

DtmLib::ItemCollection WriteJournal::ItemsOf(const DtmLib::ItemValueCollection& values)
{
    DtmLib::ItemCollection items;
    for (const DtmLib::ItemValue& value : values) items.Add(DtmLib::Item(value.GetName()));
    return items;
}

// An item already recorded is not read again: by then the device may hold a value the method
// wrote, and that would replace the one to go back to.
DtmLib::StatusCode WriteJournal::Record(CWrenRev1DtmMethodPage& page, const DtmLib::ItemCollection& items)
{
    DTM_SCOPE_TRACE("WriteJournal::Record");
    DtmLib::ItemCollection unknown;
    for (const DtmLib::Item& item : items) {
        if (!m_recorded.Contains(item.GetName()) && !unknown.Contains(item.GetName())) unknown.Add(item);
    }
    if (unknown.empty()) return DtmLib::kStatusSuccess;
    DtmLib::ItemValueResultCollection results;
    (void)page.ReadItems(unknown, results);
    // The status of the request as a whole is dropped. Each item is judged by its own result, and
    // an item without a result counts as failed.
    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
    for (const DtmLib::Item& item : unknown) {
        const DtmLib::ItemValueResult* result =
            results.Contains(item.GetName()) ? &results.GetIndex().at(item.GetName()) : nullptr;
        const DtmLib::StatusCode read = result != nullptr ? result->GetStatus() : DtmLib::kStatusFailure;
        if (result != nullptr && Taken(read)) {
            m_recorded.Add(DtmLib::ItemValue(item.GetName(), result->GetValueRef()));
        } else if (Taken(status)) {
            // The first failure becomes the status returned, but the loop goes on, so the other
            // items that were read are still recorded.
            DTM_LOG_ERROR(FormatWide(L"WriteJournal::Record could not read %ls, status 0x%08X", item.GetName().c_str(),
                                     read.GetCode()));
            status = Taken(read) ? DtmLib::kStatusFailure : read;
        }
    }
    return status;
}

void WriteJournal::Written(const DtmLib::ItemValueCollection& values, DtmLib::StatusCode status)
{
    // The status sorts a write into taken, unanswered or refused. A refused write is not kept, so
    // no later put-back touches it.
    const bool unanswered = !Taken(status) && CWrenRev1DtmMethodPage::NoAnswer(status);
    if ((!Taken(status) && !unanswered) || values.empty()) return;
    Entry entry;
    entry.unanswered = unanswered;
    for (const DtmLib::ItemValue& value : values) {
        entry.after.Add(value);
        // If an item goes from 5 to 7 and then to 9, both entries hold 5 in before, since
        // m_recorded keeps the first value. An item that was not recorded is in after alone, which
        // is how Split tells it apart.
        if (m_recorded.Contains(value.GetName())) entry.before.Add(m_recorded.GetIndex().at(value.GetName()));
    }
    m_entries.push_back(std::move(entry));
}

CComVariant WriteJournal::RecordedValue(const std::wstring& item) const
{
    return m_recorded.Contains(item) ? m_recorded.GetIndex().at(item).GetValue() : CComVariant();
}

// Example: with A=1 and B=2 recorded, the writes A=3, B=4 and A=1 give the order A, B and the last
// values A=1, B=4. Only B is returned.
std::vector<std::wstring> WriteJournal::ChangedItems() const
{
    std::vector<std::wstring> order;
    DtmLib::ItemValueCollection last;
    for (const Entry& entry : m_entries) {
        for (const DtmLib::ItemValue& value : entry.after) {
            if (!last.Contains(value.GetName())) order.push_back(value.GetName());
            // Removing before adding lets the later value replace the earlier one, while the name
            // keeps its first place in order.
            last.Remove(value.GetName());
            last.Add(value);
        }
    }
    std::vector<std::wstring> changed;
    for (const std::wstring& name : order) {
        // An item that was not recorded has nothing to be compared with and counts as changed.
        if (m_recorded.Contains(name) &&
            SameValue(m_recorded.GetIndex().at(name).GetValueRef(), last.GetIndex().at(name).GetValueRef()))
            continue;
        changed.push_back(name);
    }
    return changed;
}

void WriteJournal::Forget()
{
    // Stopping comes first because the callbacks of a put-back under way use the last element of
    // m_pending, which is emptied below.
    Stop();
    m_outcome = Outcome{};
    m_entries.clear();
    m_recorded.Clear();
    m_pending.clear();
    m_putting = false;
}

void WriteJournal::PutBack(CWrenRev1DtmMethodPage& page, Done done)
{
    DTM_SCOPE_TRACE("WriteJournal::PutBack");
    Stop();
    // From here the entries live in m_pending, and IsEmpty is true although writes are still to be
    // put back. The records can go as well, as each entry carries its own old values.
    m_pending = std::move(m_entries);
    m_entries.clear();
    m_recorded.Clear();
    m_outcome = Outcome{};
    m_outcome.written = static_cast<int>(m_pending.size());
    m_done = std::move(done);
    m_putting = true;
    PutBackNext(page);
}

void WriteJournal::Leave(const DtmLib::ItemValueCollection& values, bool unanswered)
{
    for (const DtmLib::ItemValue& value : values) (unanswered ? m_outcome.unknown : m_outcome.left).push_back(value);
}

WriteJournal::Parts WriteJournal::Split(const Entry& entry)
{
    Parts parts;
    for (const DtmLib::ItemValue& value : entry.after)
        (entry.before.Contains(value.GetName()) ? parts.recorded : parts.unrecorded).Add(value);
    return parts;
}

// One step of the put-back: it starts the write for the last pending entry and returns. The answer
// removes that entry and calls this method again, until the list is empty and done is called.
void WriteJournal::PutBackNext(CWrenRev1DtmMethodPage& page)
{
    if (m_pending.empty()) {
        m_putting = false;
        // The callback is moved out before it runs, so a done that starts another put-back does
        // not overwrite the function being executed.
        const Done done = std::move(m_done);
        m_done = nullptr;
        if (done) done(m_outcome);
        return;
    }
    // Items that were not recorded cannot be put back; the others go back as one request. The
    // entry stays pending until its answer, so that a closing wizard still finds it.
    const Entry& entry = m_pending.back();
    const Parts parts = Split(entry);
    Leave(parts.unrecorded, entry.unanswered);
    // Nothing of this entry was recorded, so there is no request to send and the next entry
    // follows at once.
    if (entry.before.empty()) {
        m_pending.pop_back();
        PutBackNext(page);
        return;
    }
    // The callbacks may run after this method has returned, and they remove the entry themselves.
    // They therefore hold copies and no references into m_pending.
    const DtmLib::ItemValueCollection before = entry.before;
    const auto leave = [this, &page, left = parts.recorded, unanswered = entry.unanswered](DtmLib::StatusCode status) {
        DTM_LOG_ERROR(FormatWide(L"WriteJournal::PutBack refused, status 0x%08X", status.GetCode()));
        Leave(left, unanswered);
        m_pending.pop_back();
        PutBackNext(page);
    };
    m_retry.Start(
        page.m_hWnd,
        [&page, before] {
            // WriteItems takes a collection it may modify, so each attempt starts from a fresh
            // copy of the old values.
            DtmLib::ItemValueCollection values = before;
            DtmLib::ItemResultCollection results;
            const long request = page.WriteItems(values, results);
            return CWrenRev1DtmMethodPage::WriteStatus(request, values, results);
        },
        [this, &page, leave](DtmLib::StatusCode status) {
            if (!Taken(status)) {
                leave(status);
                return;
            }
            ++m_outcome.putBack;
            m_pending.pop_back();
            PutBackNext(page);
        },
        leave);
}

WriteJournal::Outcome WriteJournal::PutBackNow(const Write& write)
{
    DTM_SCOPE_TRACE("WriteJournal::PutBackNow");
    m_retry.Stop();
    // When a put-back is interrupted, its remaining entries are taken and its counts kept. If one
    // of three writes is already back, written stays 3, putBack stays 1 and two entries are tried
    // here.
    std::vector<Entry> entries = m_putting ? std::move(m_pending) : std::move(m_entries);
    if (!m_putting) {
        m_outcome = Outcome{};
        m_outcome.written = static_cast<int>(entries.size());
    }
    const Outcome outcome = [&] {
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
            const Parts parts = Split(*entry);
            Leave(parts.unrecorded, entry->unanswered);
            if (entry->before.empty()) continue;
            DtmLib::ItemValueCollection values = entry->before;
            const DtmLib::StatusCode status = write(values);
            if (Taken(status)) {
                ++m_outcome.putBack;
            } else {
                DTM_LOG_ERROR(FormatWide(L"WriteJournal::PutBackNow refused, status 0x%08X", status.GetCode()));
                Leave(parts.recorded, entry->unanswered);
            }
        }
        return m_outcome;
    }();
    // Forget resets m_outcome, which is why the block above returned a copy of it first.
    Forget();
    // Forget leaves m_done alone, so the callback of an interrupted put-back is dropped here.
    m_done = nullptr;
    return outcome;
}

std::wstring WriteJournal::Describe(CWrenRev1DtmMethodPage& page, const Outcome& outcome)
{
    const auto text = [&page](const wchar_t* key) { return std::wstring(page.GetLocalizedString(key).GetString()); };
    if (outcome.written == 0) return text(kKeptText);
    if (outcome.left.empty() && outcome.unknown.empty()) return text(kPutBackText);
    // One paragraph, so that a long list wraps instead of running off the page.
    std::wstring shown;
    for (const auto& [lead, values] :
         {std::pair{kLeftText, &outcome.left}, std::pair{kUnknownText, &outcome.unknown}}) {
        if (values->empty()) continue;
        std::wstring part = text(lead);
        const wchar_t* separator = L" ";
        // The first separator is a blank and the later ones are semicolons, so two values read as
        // the lead text followed by "a; b" and a full stop.
        for (const DtmLib::ItemValue& value : *values) {
            part += separator + page.ItemValueText(value);
            separator = L"; ";
        }
        shown = Wren::JoinSentences(shown, part + L".");
    }
    if (outcome.putBack > 0) shown += L" " + text(kOthersPutBackText);
    return shown;
}

WriteJournal* WizardJournal(CWrenRev1DtmMethodPage& page)
{
    // The cast goes across from the wizard to a second base class, so a wizard gains a journal
    // just by deriving from WriteJournalOwner. A page without a wizard gives null as well.
    auto* owner = dynamic_cast<WriteJournalOwner*>(page.GetWizard());
    return owner != nullptr ? &owner->Journal() : nullptr;
}

DtmLib::StatusCode JournaledWrite(CWrenRev1DtmMethodPage& page, DtmLib::ItemValueCollection values,
                                  const std::function<DtmLib::StatusCode(DtmLib::ItemValueCollection&)>& write)
{
    WriteJournal* journal = WizardJournal(page);
    if (journal != nullptr) {
        const DtmLib::StatusCode recorded = journal->Record(page, WriteJournal::ItemsOf(values));
        if (!recorded.IsSuccess()) return recorded;
    }
    const DtmLib::StatusCode status = write(values);
    // The values are journaled after the write, so the journal holds them as the write function
    // left them.
    if (journal != nullptr) journal->Written(values, status);
    return status;
}

void WriteJournalOwner::PutBackOnRelease(DtmLib::DtmMethodWizard& wizard)
{
    // Both tests are needed: a put-back under way has moved its entries to the pending list, and
    // IsEmpty alone would then end this too early.
    if (m_journal.IsEmpty() && !m_journal.IsPuttingBack()) return;
    const WriteJournal::Outcome outcome = m_journal.PutBackNow(
        [&wizard](DtmLib::ItemValueCollection& values) { return Wren::WriteWhileReleasing(wizard, values); });
    if (outcome.left.empty() && outcome.unknown.empty()) return;
    // No page is left to show it on: the user is told before the window goes.
    auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(wizard.GetActivePage());
    // The text needs a page for its labels, so no message appears when the active page is of
    // another class.
    if (page != nullptr) Wren::WarnWhileReleasing(wizard, WriteJournal::Describe(*page, outcome));
}
