#pragma once
// WriteJournal: what a method has written to the device for one change, so that a write the
// device refuses part-way can be undone. The one helper of every method that writes several
// requests for one change.
//
// Record reads, before the first write, the values that the writes will replace (each item once:
// the first value read is the one put back). Written keeps a write that the device took (no error
// bit: a warning was carried out) together with the values it replaced, and one the device gave no
// final answer to (a time-out, a request it had not finished): it may have taken it. PutBack writes those values
// back, the newest write first, one request per write with the items it carried, busy and delayed
// answers repeated through the retry helper (page timers, bounded); a write it cannot put back is
// reported with the values the method had written there, which the device then still holds (of a
// write without a final answer: which it may hold). The journal is empty afterwards, as after
// Forget (the change is complete).
//
//   WriteJournal _Journal;                                  // a member of the page or its wizard
//   if (!_Journal.Record(*this, items).IsSuccess()) ...     // before the first write
//   const DtmLib::StatusCode status = Write(values);
//   _Journal.Written(values, status);
//   ...
//   _Journal.PutBack(*this, [this, status](const WriteJournal::Outcome& outcome) {
//       SetNote(WriteJournal::Describe(*this, outcome));    // on the failure page it activates
//   });
//   // in the page's OnTimer:      if (_Journal.OnTimer(timerId)) return;
//   // in the page's OnKillActive: _Journal.Stop();
//
// An item that cannot be read (write-only, a secret) cannot be put back; a method writes such
// items last, after every write that may still be refused.
//
// User-interface thread only (the page's thread).

#include "device/methods/MethodRetry.h"

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"

#include <functional>
#include <string>
#include <vector>

class CWrenRev1DtmMethodPage;
namespace DtmLib {
class DtmMethodWizard;
}

class WriteJournal {
public:
    struct Outcome {
        // Writes the journal held, and of those the ones put back.
        int written = 0;
        int putBack = 0;
        // The items not put back, with the value the method wrote (what the device holds).
        std::vector<DtmLib::ItemValue> left;
        // The same of writes the device gave no final answer to: it may hold these values.
        std::vector<DtmLib::ItemValue> unknown;
    };
    using Done = std::function<void(const Outcome&)>;

    WriteJournal();
    WriteJournal(const WriteJournal&) = delete;
    WriteJournal& operator=(const WriteJournal&) = delete;

    // Reads the items not yet recorded from the device. Success, or the first failing status of
    // the read (an item read with an error, or without a result, is not recorded).
    DtmLib::StatusCode Record(CWrenRev1DtmMethodPage& page, const DtmLib::ItemCollection& items);
    // The items of the values, for Record.
    static DtmLib::ItemCollection ItemsOf(const DtmLib::ItemValueCollection& values);
    // Keeps the write when the device took it (the status has no error bit) or may have taken it
    // (no final answer).
    void Written(const DtmLib::ItemValueCollection& values, DtmLib::StatusCode status);

    // Puts every kept write back (see above), then calls `done` with what it did; the journal is
    // then empty. With nothing kept `done` runs at once.
    void PutBack(CWrenRev1DtmMethodPage& page, Done done);
    // The page hands its timers here first; true when the timer was the journal's.
    bool OnTimer(UINT_PTR timerId) { return m_retry.OnTimer(timerId); }
    // Puts back at once, one request a write and without repetition, what is still to be put back
    // (the kept writes, or the rest of a put-back under way, whose `done` is then not called): for
    // a wizard whose window goes while a change is unfinished. The journal is empty afterwards.
    using Write = std::function<DtmLib::StatusCode(DtmLib::ItemValueCollection&)>;
    Outcome PutBackNow(const Write& write);
    // Ends a put-back that waits for a repetition; `done` is not called.
    void Stop() { m_retry.Stop(); }
    bool IsPuttingBack() const { return m_putting; }

    // Drops what the journal holds: the change is complete.
    void Forget();
    bool IsEmpty() const { return m_entries.empty(); }
    // The value recorded for the item (empty when none).
    CComVariant RecordedValue(const std::wstring& item) const;
    // The items the kept writes changed, each once, in the order first written: an item whose last
    // written value is the one recorded for it is left out.
    std::vector<std::wstring> ChangedItems() const;

    // What the device holds after the put-back, in the words of the pages: that it keeps its
    // settings, that those already written were put back, or which settings it now holds (or may
    // hold).
    static std::wstring Describe(CWrenRev1DtmMethodPage& page, const Outcome& outcome);

private:
    struct Entry {
        DtmLib::ItemValueCollection before;  // the recorded values of the items written
        DtmLib::ItemValueCollection after;   // the values written
        bool unanswered = false;             // no final answer: the device may hold `after`
    };
    // The written values whose items were recorded (they can be put back), and the others.
    struct Parts {
        DtmLib::ItemValueCollection recorded;
        DtmLib::ItemValueCollection unrecorded;
    };
    static Parts Split(const Entry& entry);
    void PutBackNext(CWrenRev1DtmMethodPage& page);
    void Leave(const DtmLib::ItemValueCollection& values, bool unanswered);

    DtmLib::ItemValueCollection m_recorded;
    std::vector<Entry> m_entries;
    MethodRetry m_retry;
    // The put-back under way: the entries still to go, the one being written last.
    std::vector<Entry> m_pending;
    Outcome m_outcome;
    Done m_done;
    bool m_putting = false;
};

// A wizard whose pages write one change across several pages, or whose window may go while a
// page's change is unfinished, keeps the change's journal.
class WriteJournalOwner {
public:
    virtual ~WriteJournalOwner() = default;
    WriteJournal& Journal() { return m_journal; }
    // Puts back at once what an unfinished change wrote (WriteJournal::PutBackNow, through the
    // wizard's GUI object) as the wizard's window goes; tells the user in a message what the device
    // then holds when that is not what it held before.
    void PutBackOnRelease(DtmLib::DtmMethodWizard& wizard);

private:
    WriteJournal m_journal;
};

// The journal that the page's wizard keeps; null when it keeps none.
WriteJournal* WizardJournal(CWrenRev1DtmMethodPage& page);

// Writes the values in one request through `write`, the values they replace recorded first when the
// wizard keeps a journal (a failed read writes nothing and gives the read's status), and keeps the
// write in the journal when the device took it. The write's status.
DtmLib::StatusCode JournaledWrite(CWrenRev1DtmMethodPage& page, DtmLib::ItemValueCollection values,
                                  const std::function<DtmLib::StatusCode(DtmLib::ItemValueCollection&)>& write);
