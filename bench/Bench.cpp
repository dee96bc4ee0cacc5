/*
 * Provides the groundwork of the measures: a connected session, a message pump for the calling
 * thread and memory figures of the process. The memory figures come from two sources, the C
 * library's own count and the kernel's listings under /proc/self, and HeldBytes adds them so that
 * allocator heaps are not counted twice. FillThreadCache belongs before the first memory reading,
 * because the blocks it leaves cached would otherwise show up as growth.
 */
#include "bench/Bench.h"

#include "platform/windows/WinUser.h"

#include <malloc.h>
#include <unistd.h>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace wren::bench {

BenchSession StartSession(const Options& options)
{
    BenchSession started;
    started.devNull.reset(std::fopen("/dev/null", "w"));
    if (!started.devNull) return started;
    // Declared after started, so on a failed start the session is destroyed while the stream it
    // writes to is still open.
    auto session = std::make_unique<frame::Session>(frame::SessionOptions{},
                                                    frame::FrameConsole{started.devNull.get(), options.err, true});
    if (!session->Start() || !session->Connect()) {
        std::fprintf(options.err, "wren-bench: the session against the simulated device did not start\n");
        return started;
    }
    started.session = std::move(session);
    return started;
}

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto end = Clock::now() + limit;
    for (;;) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Tested after the queue is drained and before the clock, so a zero limit still dispatches
        // once and a condition met at the last moment counts. Without messages the wait below
        // lasts about 1 ms, which bounds how late a change made by another thread is noticed.
        if (done()) return true;
        if (Clock::now() >= end) return false;
        // Wakes at once for a message.
        (void)MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

void PumpFor(std::chrono::milliseconds time)
{
    (void)PumpUntil([] { return false; }, time);
}

std::size_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    std::size_t resident = 0;
    // Both fields are in pages: 2,500 resident pages of 4,096 bytes give 10,240,000. An unreadable
    // file leaves 0.
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// uordblks leaves out large blocks that malloc maps on their own; HeldBytes picks those up from
// smaps.
std::size_t HeapBytes() { return mallinfo2().uordblks; }

namespace {

// The C library's heaps besides "[heap]" are anonymous mappings aligned to their largest size.
constexpr std::uintptr_t kAllocatorHeapAlignment = std::uintptr_t{64} << 20;

// Whether a mapping line of /proc/self/smaps is one of the allocator's heaps.
bool IsAllocatorHeap(const std::string& mapping)
{
    std::istringstream fields(mapping);
    std::string range;
    std::string permissions;
    std::string offset;
    std::string device;
    std::string inode;
    std::string path;
    fields >> range >> permissions >> offset >> device >> inode >> path;
    if (path == "[heap]") return true;
    if (!path.empty() || inode != "0") return false;
    // Parsing stops at the dash of the range. A start of 7f1234000000 is a multiple of 0x4000000
    // and counts as a heap; 7f1236000000 leaves 0x2000000 and does not.
    const std::uintptr_t start = std::strtoull(range.c_str(), nullptr, 16);
    return start % kAllocatorHeapAlignment == 0;
}

}  // namespace

std::size_t AnonymousOutsideAllocatorHeaps(std::istream& smaps)
{
    std::size_t outside = 0;
    bool allocator = false;
    std::string line;
    while (std::getline(smaps, line)) {
        const std::size_t colon = line.find(':');
        const std::size_t space = line.find(' ');
        // In a field such as "Anonymous:  12 kB" the colon comes before the first space; in a
        // mapping line the first colon is in the device, after a space.
        if (colon == std::string::npos || (space != std::string::npos && space < colon)) {
            // A mapping: "start-end permissions offset device inode path"; its fields follow.
            allocator = IsAllocatorHeap(line);
        } else if (!allocator && line.compare(0, colon, "Anonymous") == 0) {
            // The number is in kB, so 12 adds 12,288 bytes; strtoull skips the blanks before it
            // and stops at the unit.
            outside += std::strtoull(line.c_str() + colon + 1, nullptr, 10) * 1024;
        }
    }
    return outside;
}

std::size_t HeldBytes()
{
    std::ifstream smaps("/proc/self/smaps");
    return HeapBytes() + AnonymousOutsideAllocatorHeaps(smaps);
}

void FillThreadCache()
{
    // Seven blocks of each size up to 1,032 bytes by default (GLIBC_TUNABLES can raise it).
    constexpr std::size_t kLargest = 1032;
    constexpr std::size_t kStep = 16;
    constexpr int kEachSize = 16;
    std::vector<void*> blocks;
    blocks.reserve(kLargest / kStep * kEachSize);
    // Runs from 16 to 1,024, which is 64 sizes of 16 blocks, exactly the 1,024 entries reserved,
    // so the vector does not reallocate in between.
    for (std::size_t size = kStep; size <= kLargest; size += kStep) {
        for (int i = 0; i < kEachSize; ++i) blocks.push_back(std::malloc(size));
    }
    // Freed only once all are allocated; freeing inside the loop would let the next malloc take
    // the same block back and leave the cache nearly empty.
    for (void* block : blocks) std::free(block);
}

}  // namespace wren::bench
