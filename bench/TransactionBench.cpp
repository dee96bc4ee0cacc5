// Transactions: item reads and writes through the business object, its transaction manager and
// the HART layer, in the reference frame against the simulated Wren, answering at once and after
// the slow device's delay. The device sums up the time it spends answering; everything else
// between the request and its result is the DTM's (the frame's channel and its documents
// included, so the figures err against us).

#include "bench/Bench.h"

#include "frame/Session.h"

#include "platform/automation/ComBstr.h"
#include "platform/automation/SafeArray.h"
#include "platform/com/ComObject.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/DataItemRecords.h"
#include "platform/gendtm/GenericDtm.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace wren::bench {

namespace {

constexpr char kTransactionsMeasure[] = "transactions";
constexpr wchar_t kReadItem[] = L"loop_current";  // a dynamic item: every read asks the device
constexpr wchar_t kWriteItem[] = L"descriptor";
// For a whole queue, whatever its size; a queue not delivered by then makes the batch fail.
constexpr auto kQueueLimit = std::chrono::seconds(120);

// What one batch of requests cost.
struct Batch {
    double wallUs = 0;
    double deviceUs = 0;
    std::size_t transactions = 0;  // requests the device received
    bool ok = true;

    // With 1000 us on the clock, 600 us of them in the device, and 4 transactions, the DTM's own
    // part is 100 us each and the device's 150 us. Zero transactions give 0 instead of a division
    // by zero.
    double OwnPerTransaction() const { return transactions == 0 ? 0 : (wallUs - deviceUs) / transactions; }
    double DevicePerTransaction() const { return transactions == 0 ? 0 : deviceUs / transactions; }
};

// Runs the work between a reset and a reading of the device's counters. The work must return only
// once its results are in, and nothing else may be talking to the device, or the time and the
// requests counted would not belong together.
Batch Timed(frame::Session& session, const std::function<bool()>& work)
{
    DevSim::WrenSimulator& device = session.Device();
    device.ResetCounters();
    const auto start = Clock::now();
    Batch batch;
    batch.ok = work();
    batch.wallUs = Microseconds(Clock::now() - start);
    batch.deviceUs = std::chrono::duration<double, std::micro>(device.BusyTime()).count();
    batch.transactions = device.RequestCount();
    return batch;
}

// One read after another; the first that brings no good reading ends the batch with ok false, and
// its figures are then partial.
Batch Reads(frame::Session& session, int count)
{
    return Timed(session, [&] {
        for (int i = 0; i < count; ++i) {
            const auto readings = session.Read({kReadItem});
            if (!readings || readings->empty() || !readings->front().ok()) return false;
        }
        return true;
    });
}

Batch Writes(frame::Session& session, int count)
{
    return Timed(session, [&] {
        for (int i = 0; i < count; ++i) {
            // The text alternates, so that within a batch no write repeats the value just written.
            if (!session.Write({{kWriteItem, i % 2 == 0 ? L"BENCH EVEN" : L"BENCH ODD"}})) return false;
        }
        return true;
    });
}

// A one-item list for the asynchronous reads, destroyed with its records.
class ItemList {
public:
    // When the array cannot be created Get() stays null, which Queued checks before it uses the
    // list.
    explicit ItemList(const wchar_t* name)
    {
        CComPtr<IRecordInfo> info;
        if (FAILED(GetItemRecordInfo(kDataItemRecordName, &info))) return;
        m_array = SafeArrayCreateVectorEx(VT_RECORD, 0, 1, info);
        DataItem* records = nullptr;
        if (m_array == nullptr || FAILED(SafeArrayAccessData(m_array, reinterpret_cast<void**>(&records)))) return;
        // The string belongs to the record from here on: SafeArrayDestroy clears the record and
        // frees it, so nothing else may.
        records[0].name = SysAllocString(name);
        (void)SafeArrayUnaccessData(m_array);
    }
    ~ItemList()
    {
        if (m_array != nullptr) (void)SafeArrayDestroy(m_array);
    }
    // A copy would destroy the same array a second time.
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    // Lent, not given: the list still destroys the array.
    SAFEARRAY* Get() const { return m_array; }

private:
    SAFEARRAY* m_array = nullptr;
};

// Where the queued reads' results go: an open user-interface object of the DTM as far as the
// business object can tell, counting the results delivered to it (on the frame's thread).
class ResultCounter : public CComObjectRootEx<CComSingleThreadModel>,
                      public IDispatchImpl<IDtmContainerControl>,
                      public IDispatchImpl<IDtmDataExchange> {
public:
    // Both interfaces derive from IDispatch, so a plain entry for it would be ambiguous; the
    // second entry settles on the IDtmContainerControl side.
    BEGIN_COM_MAP(ResultCounter)
        COM_INTERFACE_ENTRY(IDtmContainerControl)
        COM_INTERFACE_ENTRY2(IDispatch, IDtmContainerControl)
        COM_INTERFACE_ENTRY(IDtmDataExchange)
    END_COM_MAP()

    static constexpr wchar_t kInvokeId[] = L"bench-queue";
    // Counts failed results too, so that the wait in Queued ends even when reads go wrong. There
    // is no lock around either counter, so the callbacks must not run at the same time as the wait
    // reads them.
    std::size_t delivered = 0;
    std::size_t failed = 0;

    STDMETHOD(UserValueChanged)(IDtmControl*) override { return S_OK; }
    // The id under which Queued registers this object; the caller gets a copy of its own to free.
    STDMETHOD(GetInvokeID)(BSTR* invokeId) override { return CComBSTR(kInvokeId).CopyTo(invokeId); }
    STDMETHOD(Notify)(int) override { return S_OK; }
    STDMETHOD(NotifyPage)(int, LPWSTR, int) override { return S_OK; }
    STDMETHOD(GetFunctionId)(LONG* functionId) override
    {
        if (functionId == nullptr) return E_POINTER;
        *functionId = 0;
        return S_OK;
    }
    STDMETHOD(RefreshWindow)() override { return S_OK; }
    STDMETHOD(RefreshItems)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(LaunchUI)(int) override { return E_NOTIMPL; }
    STDMETHOD(IsBusy)(VARIANT_BOOL* busy) override
    {
        if (busy == nullptr) return E_POINTER;
        *busy = VARIANT_FALSE;
        return S_OK;
    }
    STDMETHOD(ReadAsyncCallback)(SAFEARRAY*, LPWSTR, ULONG status) override
    {
        ++delivered;
        // The top bit is the severity bit of an HRESULT: 0x80004005 counts as failed, 0 and 1 do
        // not. The items in the array are not looked at.
        if ((status & 0x80000000u) != 0) ++failed;
        return S_OK;
    }
    STDMETHOD(WriteAsyncCallback)(SAFEARRAY*, LPWSTR, ULONG) override { return S_OK; }

protected:
    // Protected, so that the object is made only through CComObject, which supplies the reference
    // counting.
    ResultCounter() = default;
    ~ResultCounter() = default;
};

// `count` asynchronous reads queued at once; done when the last result has been delivered.
Batch Queued(frame::Session& session, int count)
{
    CComQIPtr<IGenericDtm> generic(session.Dtm());
    const ItemList items(kReadItem);
    CComPtr<CComObject<ResultCounter>> receiver = MakeComObject<ResultCounter>();
    const CComBSTR invokeId(ResultCounter::kInvokeId);
    // Registered before the first read is queued and under the same id that each ReadAsync passes,
    // which ties the results to this receiver.
    if (!generic || items.Get() == nullptr || !receiver ||
        FAILED(generic->RegisterActiveX(static_cast<IDtmContainerControl*>(receiver.p), invokeId))) {
        return Batch{0, 0, 0, false};
    }
    // The outcome is kept rather than returned at once, so that the receiver is unregistered after
    // a failed batch as well.
    Batch batch = Timed(session, [&] {
        for (int i = 0; i < count; ++i) {
            // Each request has an id of its own, while the invoke id is the same for the whole
            // queue.
            const std::wstring id = L"bench-read-" + std::to_wstring(i);
            if (FAILED(generic->ReadAsync(items.Get(), invokeId, CComBSTR(id.c_str())))) return false;
        }
        // The clock runs from the first request queued to the last result delivered, so the wall
        // time covers the whole queue and not a single read.
        return PumpUntil([&] { return receiver->delivered >= static_cast<std::size_t>(count); }, kQueueLimit) &&
               receiver->failed == 0;
    });
    (void)generic->ReleaseActiveX(invokeId);
    return batch;
}

// Holds the calling thread this long without giving it up.
void Spin(std::chrono::nanoseconds time)
{
    // A sleep could last far longer than the few microseconds asked for and blur the regression.
    // The end is fixed once, so the cost of the loop does not add up.
    const auto end = Clock::now() + time;
    while (Clock::now() < end) {
    }
}

// Part of the row names, and so of the key against earlier runs: figures taken with another delay
// never meet in one comparison.
std::string DelayText(std::chrono::milliseconds delay)
{
    return delay.count() == 0 ? "at once" : "device " + std::to_string(delay.count()) + " ms";
}

}  // namespace

// Warms up, slows the DTM down if a regression is asked for, then measures reads, writes and
// queues for each delay in each run. The first failure ends it with false; rows added until then
// stay in the table.
bool MeasureTransactions(const Options& options, Table& table)
{
    const BenchSession started = StartSession(options);
    if (!started.session) return false;
    frame::Session& session = *started.session;
    session.Device().SetAnswerDelay(std::chrono::microseconds{0});
    // Warm up: first reads fill caches of the DTM and of the process.
    const Batch warm = Reads(session, 5);
    // Reads that succeed without a request to the device would leave nothing to divide the time
    // by.
    if (!warm.ok || warm.transactions == 0) {
        std::fprintf(options.err, "wren-bench: reads of %ls do not reach the device\n", kReadItem);
        return false;
    }

    if (options.regression) {
        // As long again as the DTM spends on a transaction, in the frame's channel on the DTM's side.
        std::vector<double> own;
        // Measured before the observer is installed, so the delay it adds is not part of its own
        // baseline. Five batches are taken, and the middle one (index 2 once sorted) keeps a
        // single outlier from setting the figure.
        for (int i = 0; i < 5; ++i) own.push_back(Reads(session, options.transactions).OwnPerTransaction());
        std::sort(own.begin(), own.end());
        // From microseconds to nanoseconds: 41.5 us becomes 41500 ns.
        const auto extra = std::chrono::nanoseconds(static_cast<long long>(own[own.size() / 2] * 1000));
        session.Channel()->SetObserver([extra](frame::HartChannel::RequestKind kind, bool answer, const std::wstring&) {
            // Only on the way out and not on the answer, so each transaction is slowed once; the
            // DTM's time per transaction about doubles.
            if (kind == frame::HartChannel::RequestKind::Transaction && !answer) Spin(extra);
        });
        std::fprintf(options.err, "wren-bench: regression on purpose: %.1f us more per transaction\n",
                     std::chrono::duration<double, std::micro>(extra).count());
    }

    // If options.delay is zero too, both passes have the same row names and add their samples to
    // the same rows.
    const std::vector<std::chrono::milliseconds> delays{std::chrono::milliseconds{0}, options.delay};
    for (int run = 0; run < options.runs; ++run) {
        for (const std::chrono::milliseconds delay : delays) {
            session.Device().SetAnswerDelay(delay);
            const std::string at = DelayText(delay);
            const bool slow = delay.count() > 0;
            // A quarter is enough when each transaction waits for the device: 100 become 25, and
            // 3, which would round down to 0, become 1.
            const int count = slow ? std::max(1, options.transactions / 4) : options.transactions;

            for (const bool reading : {true, false}) {
                const char* what = reading ? "read" : "write";
                const Batch batch = reading ? Reads(session, count) : Writes(session, count);
                if (!batch.ok || batch.transactions == 0) {
                    std::fprintf(options.err, "wren-bench: the %ss failed\n", what);
                    return false;
                }
                // Add finds the row again in later runs, so each run gives it one sample.
                table.Add(kTransactionsMeasure, std::string(what) + ", " + at + ": DTM time per transaction", "us")
                    .samples.push_back(batch.OwnPerTransaction());
                // 1 means that each request cost one exchange with the device; 80 transactions for
                // 40 requests give 2.
                table.Add(kTransactionsMeasure, std::string(what) + ", " + at + ": transactions per request", "")
                    .samples.push_back(static_cast<double>(batch.transactions) / count);
                if (slow) {
                    Row& share = table.Add(kTransactionsMeasure,
                                           std::string(what) + ", " + at + ": DTM share of the round trip", "%");
                    // Divided by the device's time alone: 50 us of the DTM against 10,000 us of
                    // the device give 0.5 %. Taken only with a delay, as the device's time would
                    // otherwise be too small to compare with.
                    share.samples.push_back(100 * batch.OwnPerTransaction() / batch.DevicePerTransaction());
                    share.goal = Goal::AtMost(1.0);
                }
            }

            // Begun anew for each delay and filled in the order of queueSizes, so front and back
            // belong to the first and the last size.
            std::vector<double> perRequest;
            for (const int size : options.queueSizes) {
                const Batch batch = Queued(session, size);
                if (!batch.ok) {
                    std::fprintf(options.err, "wren-bench: %d queued reads were not all answered or failed\n", size);
                    return false;
                }
                // Per request queued, not per transaction, so it can be compared between sizes.
                const double time = batch.wallUs / size;
                perRequest.push_back(time);
                table
                    .Add(kTransactionsMeasure, "queue " + std::to_string(size) + ", " + at + ": time per request", "us")
                    .samples.push_back(time);
                table
                    .Add(kTransactionsMeasure, "queue " + std::to_string(size) + ", " + at + ": DTM time per request",
                         "us")
                    .samples.push_back((batch.wallUs - batch.deviceUs) / size);
            }
            if (perRequest.size() > 1) {
                Row& flat = table.Add(kTransactionsMeasure,
                                      "queue " + std::to_string(options.queueSizes.back()) + " vs " +
                                          std::to_string(options.queueSizes.front()) + ", " + at + ": time per request",
                                      "ratio");
                // Shows whether a request gets dearer as the queue grows, given sizes listed from
                // small to large: 200 us in the first queue and 220 us in the last give 1.1,
                // within the goal. A single size has nothing to be compared with.
                flat.samples.push_back(perRequest.back() / perRequest.front());
                flat.goal = Goal::AtMost(1.25);
            }
        }
    }
    // The observer and the delay are taken off first, so that neither slows what the release still
    // sends.
    session.Channel()->SetObserver({});
    session.Device().SetAnswerDelay(std::chrono::microseconds{0});
    // A session that does not release cleanly fails the measurement, although its rows are
    // complete.
    return session.Release();
}

}  // namespace wren::bench
