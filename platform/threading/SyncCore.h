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
#include <span>

namespace wren::rt {

std::mutex& SyncMutex();
// Wakes every thread waiting in SyncWait; the caller may or may not hold the lock. Threads
// waiting in SyncWaitOn are not woken: they wait for their objects alone.
void WakeAll();
// The object's state changed (under the lock): wakes the threads waiting in SyncWaitOn for it
// and, as WakeAll, every thread waiting in SyncWait.
void WakeObject(const void* object);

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
// As SyncWait, but woken only by WakeObject for one of the objects (and by changes of the
// clock): a thread waiting for its own objects is not woken by every other change in the
// process. Every change that can satisfy such a wait must call WakeObject.
bool SyncWaitOn(std::unique_lock<std::mutex>& lock, std::span<const void* const> objects, std::int64_t deadlineNs,
                std::chrono::milliseconds pollSlice = std::chrono::milliseconds(0));

}  // namespace wren::rt
