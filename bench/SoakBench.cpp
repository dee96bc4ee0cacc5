// Soak: one long session against the simulated Wren, reads with writes, uploads and downloads
// among them in the proportions of a frame that keeps a screen open. Memory is taken once the
// first thousand transactions have settled the caches and again at the end; what the process
// holds more at the end, per thousand transactions, is what a session of days would pile up.

#include "bench/Bench.h"

#include "frame/Session.h"

#include <malloc.h>

#include <algorithm>
#include <memory>

namespace wren::bench {

namespace {

constexpr char kSoakMeasure[] = "soak";
constexpr wchar_t kSoakReadItem[] = L"loop_current";  // a dynamic item: every read asks the device
constexpr wchar_t kSoakWriteItem[] = L"descriptor";
// Of every 10,000 transactions: 200 writes, 20 uploads, 5 downloads; the rest are reads.
constexpr int kWriteEvery = 50;
constexpr int kUploadEvery = 500;
constexpr int kDownloadEvery = 2000;
constexpr int kSoakSettled = 1000;
// At most this much more per 1,000 transactions: a soak of 10,000 stays under 2 MiB (a session
// that kept every finished request grew by about 2.5 MiB per 1,000).
constexpr double kMostGrowthKiB = 200;

struct SoakMemory {
    std::size_t resident = 0;
    std::size_t heap = 0;
};

// Memory once the session is quiet. A transfer's data (about 5.5 MiB of documents) is released
// through messages after the transfer has returned; taken right after an upload or a download, the
// figure would count it, and the growth would swing by that much either way from run to run.
// So the messages are pumped until the heap no longer changes (at most kMostSettleTime).
SoakMemory SettledMemory()
{
    constexpr auto kSettleSlice = std::chrono::milliseconds(50);
    constexpr auto kMostSettleTime = std::chrono::seconds(5);
    const auto settleEnd = Clock::now() + kMostSettleTime;
    (void)malloc_trim(0);
    SoakMemory memory{ResidentBytes(), HeapBytes()};
    for (;;) {
        PumpFor(kSettleSlice);
        (void)malloc_trim(0);
        const SoakMemory again{ResidentBytes(), HeapBytes()};
        const bool quiet = again.heap == memory.heap;
        memory = again;
        if (quiet || Clock::now() >= settleEnd) return memory;
    }
}

bool SoakTransaction(frame::Session& session, int i)
{
    if (i % kDownloadEvery == 0) return session.Download() == frame::Session::Transfer::Done;
    if (i % kUploadEvery == 0) return session.Upload() == frame::Session::Transfer::Done;
    if (i % kWriteEvery == 0) return session.Write({{kSoakWriteItem, i % 2 == 0 ? L"SOAK EVEN" : L"SOAK ODD"}});
    const auto readings = session.Read({kSoakReadItem});
    return readings && !readings->empty() && readings->front().ok();
}

double KiBPerThousand(std::size_t before, std::size_t after, int transactions)
{
    const double grown = static_cast<double>(after) - static_cast<double>(before);
    return grown / 1024 / (transactions / 1000.0);
}

}  // namespace

bool MeasureSoak(const Options& options, Table& table)
{
    const BenchSession started = StartSession(options);
    if (!started.session) return false;
    frame::Session& session = *started.session;
    session.Device().SetAnswerDelay(std::chrono::microseconds{0});
    const int settled = std::min(kSoakSettled, options.soakTransactions / 2);
    const int measured = options.soakTransactions - settled;
    for (int run = 0; run < options.runs; ++run) {
        SoakMemory start;
        auto began = Clock::now();
        for (int i = 1; i <= options.soakTransactions; ++i) {
            if (!SoakTransaction(session, i)) {
                std::fprintf(options.err, "wren-bench: soak transaction %d failed\n", i);
                return false;
            }
            if (i == settled) {
                const auto settling = Clock::now();
                start = SettledMemory();
                began += Clock::now() - settling;  // the time per transaction leaves the settling out
            }
        }
        const auto ended = Clock::now();
        const SoakMemory end = SettledMemory();
        Row& resident = table.Add(kSoakMeasure, "resident growth per 1,000 transactions", "KiB");
        resident.samples.push_back(KiBPerThousand(start.resident, end.resident, measured));
        resident.goal = Goal::AtMost(kMostGrowthKiB);
        table.Add(kSoakMeasure, "heap growth per 1,000 transactions", "KiB")
            .samples.push_back(KiBPerThousand(start.heap, end.heap, measured));
        table.Add(kSoakMeasure, "resident memory at the end", "MiB")
            .samples.push_back(static_cast<double>(end.resident) / (1 << 20));
        table.Add(kSoakMeasure, "time per transaction", "us")
            .samples.push_back(Microseconds(ended - began) / options.soakTransactions);
    }
    return session.Release();
}

}  // namespace wren::bench
