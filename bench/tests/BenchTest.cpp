// The bench's count of held memory: anonymous pages outside the allocator's heaps, read from a
// listing of the process's mappings, and the live process's count growing by a block it keeps.

#include "bench/Bench.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace wren::bench {
namespace {

// One mapping of each kind; only the anonymous pages of the counted ones add up (in kB).
constexpr char kMappings[] =
    // The allocator's main heap and a heap of a thread's arena (aligned to 64 MiB, its reserve
    // beside it): the pages the allocator keeps are left to its own count of blocks in use.
    "55d0c0a00000-55d0c0a21000 rw-p 00000000 00:00 0                          [heap]\n"
    "Size:                132 kB\n"
    "Rss:                 100 kB\n"
    "Anonymous:           100 kB\n"
    "VmFlags: rd wr mr mw me ac sd\n"
    "7f1a00000000-7f1a00021000 rw-p 00000000 00:00 0 \n"
    "Anonymous:            16 kB\n"
    "7f1a00021000-7f1a04000000 ---p 00000000 00:00 0 \n"
    "Anonymous:             0 kB\n"
    // A thread's stack: counted.
    "7f18f6fe7000-7f18f77e7000 rw-p 00000000 00:00 0 \n"
    "Anonymous:            12 kB\n"
    // A library's pages written at load, at an address aligned like a heap, and a path with a
    // space and a colon: counted.
    "7f1c00000000-7f1c00006000 r--p 0031a000 fe:00 5489302                    /opt/a lib:1/libx.so\n"
    "Size:                 24 kB\n"
    "Anonymous:           428 kB\n"
    // The process's own stack, a named anonymous mapping: counted.
    "7ffffbab6000-7ffffbad7000 rw-p 00000000 00:00 0                          [stack]\n"
    "Anonymous:            80 kB\n"
    "7f1d00000000-7f1d00001000 rw-p 00000000 00:00 0                          [anon:cache]\n"
    "Anonymous:             4 kB\n"
    // A file read into memory: no anonymous pages.
    "7f1e00010000-7f1e00020000 r--s 00000000 fe:00 77                         /data/file.xml\n"
    "Anonymous:             0 kB\n";

TEST(HeldBytes, CountsAnonymousPagesOutsideTheAllocatorsHeaps)
{
    std::istringstream mappings(kMappings);
    EXPECT_EQ(AnonymousOutsideAllocatorHeaps(mappings), std::size_t{12 + 428 + 80 + 4} * 1024);

    std::istringstream empty("");
    EXPECT_EQ(AnonymousOutsideAllocatorHeaps(empty), 0U);
}

TEST(HeldBytes, GrowsByABlockKeptAndTouched)
{
    constexpr std::size_t kBlock = std::size_t{8} << 20;
    const std::size_t before = HeldBytes();
    auto* block = static_cast<char*>(std::malloc(kBlock));
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, kBlock);
    // The pages are written before they are counted.
    asm volatile("" : : "r"(block) : "memory");
    const std::size_t kept = HeldBytes();
    std::free(block);
    EXPECT_GE(kept, before + kBlock * 9 / 10);
}

}  // namespace
}  // namespace wren::bench
