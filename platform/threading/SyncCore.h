#pragma once
// Internal to the platform: the one lock and condition under which kernel objects, message
// queues and apartments change state, and the timed wait on the platform clock.
//
// Every state change that a waiter may be waiting for happens under SyncMutex() and is followed by
// WakeAll(). Waiters re-check their condition after every wake-up. No code runs user callbacks
// (window procedures, COM calls, object releases) while holding the lock.

#include "platform/com/WinTypes.h"

#include <chrono>
#include <cstdint>
#include <mutex>

namespace wren::rt {

std::mutex& SyncMutex();
// Wakes every thread waiting in SyncWait; the caller may or may not hold the lock.
void WakeAll();

constexpr std::int64_t kNoDeadline = INT64_MAX;
// The clock deadline `ms` from now; INFINITE gives kNoDeadline.
std::int64_t DeadlineAfterMs(DWORD ms);
// Milliseconds from now until the deadline, rounded up; 0 once passed, INFINITE for none.
DWORD MsUntil(std::int64_t deadlineNs);

// Waits until woken, the clock deadline passes or, when pollSlice is positive, at most that
// long in real time. Returns false without waiting when the deadline has already passed.
// The caller holds `lock` on SyncMutex().
bool SyncWait(std::unique_lock<std::mutex>& lock, std::int64_t deadlineNs,
              std::chrono::milliseconds pollSlice = std::chrono::milliseconds(0));

}  // namespace wren::rt
