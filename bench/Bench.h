#pragma once
// The measures of wren-bench and what they share: the options of a run, a message pump for the
// frame's thread, a clock and the process's memory figures. Each measure adds its rows to the
// run's table (Table.h); a measure that cannot run reports why on err and returns false.
//
// The calling thread is the frame's user-interface thread: the measures pump its messages while
// they wait, as the reference frame does.

#include "bench/Table.h"
#include "frame/Session.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace wren::bench {

struct Options {
    int runs = 5;                             // runs of each measure; median, minimum, maximum
    int transactions = 20;                    // synchronous reads and writes per run and delay
    std::vector<int> queueSizes{1, 10, 100};  // requests queued at once
    std::vector<int> instanceCounts{1, 100, 1000};
    int configurationLoads = 20;          // loads per run
    int soakTransactions = 10000;         // transactions of the soak's session per run
    std::chrono::milliseconds delay{50};  // the slow device's answer delay
    // A deliberate regression: the frame's channel spends as long again on every transaction
    // as the DTM did (measured first), so that the DTM's share should double.
    bool regression = false;
    std::vector<std::string> only;  // measures to run (all when empty)
    std::FILE* err = stderr;
};

// A session of the reference frame started and connected to the simulated device, the frame's own
// output going nowhere; `session` is empty (and the reason on err) when it could not start.
struct BenchSession {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> devNull{nullptr, &std::fclose};  // outlives the session
    std::unique_ptr<frame::Session> session;
};
BenchSession StartSession(const Options& options);

// The measures; each returns false when it could not run.
bool MeasureTransactions(const Options& options, Table& table);
bool MeasureConfiguration(const Options& options, const std::wstring& dataFolder, Table& table);
bool MeasureUpload(const Options& options, Table& table);
bool MeasureInstances(const Options& options, const std::wstring& dataFolder, Table& table);
bool MeasureSoak(const Options& options, Table& table);

using Clock = std::chrono::steady_clock;

inline double Microseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

// Dispatches the thread's messages until done() holds (true) or the limit passes (false).
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
// Dispatches what is waiting now and what arrives within the time given.
void PumpFor(std::chrono::milliseconds time);

// The resident set of the process, and the bytes the C heap has handed out and not taken back.
std::size_t ResidentBytes();
std::size_t HeapBytes();

// Memory the process holds: the C heap's blocks in use (HeapBytes) and the anonymous resident pages
// outside the allocator's heaps (thread stacks, large blocks mapped on their own, other mappings).
// What a leak grows, without the pages of libraries and data files (the kernel drops and reads
// those again as it likes) and without the pages the allocator keeps after their blocks were freed.
std::size_t HeldBytes();
// The anonymous pages of a /proc/<pid>/smaps listing outside the allocator's heaps ("[heap]", and
// the anonymous mappings aligned to the C library's 64 MiB heap size), in bytes.
std::size_t AnonymousOutsideAllocatorHeaps(std::istream& smaps);

// Fills the calling thread's cache of freed small blocks. The C library keeps a few freed blocks of
// each small size per thread and counts them as in use; filled before a measure, the cache stays
// full instead of growing over its first rounds.
void FillThreadCache();

}  // namespace wren::bench
