#pragma once
// Internal to the platform: the per-thread record (thread id, state of other platform parts,
// actions run when the thread ends).

#include "platform/com/WinTypes.h"

#include <functional>
#include <memory>

namespace wren::rt {

// Order of the actions at thread end: the apartment releases its objects first (their
// destructors may still use windows), then the thread's windows go, then its message queue
// (pending senders are failed), then the mutexes it still owns are abandoned.
constexpr int kExitOrderApartment = 10;
constexpr int kExitOrderWindows = 20;
constexpr int kExitOrderQueue = 30;
constexpr int kExitOrderMutexes = 40;

// Slots other platform parts keep per thread.
enum class ThreadSlot { MessageQueue, Apartment, OwnedMutexes, Count };

DWORD CurrentThreadId();
DWORD AllocateThreadId();
// For threads started by CreateThread: the id handed to the creator.
void AdoptThreadId(DWORD id);

// The slot's value on the calling thread; null when unset or when the thread has ended.
std::shared_ptr<void> GetThreadSlot(ThreadSlot slot);
// False when the thread has already run its exit actions.
bool SetThreadSlot(ThreadSlot slot, std::shared_ptr<void> value);

// Runs fn on the calling thread when it ends. A thread that has already ended runs it at once.
void AtCurrentThreadExit(int order, std::function<void()> fn);
// Runs the exit actions now (CreateThread does so before signalling the thread's handle);
// later calls do nothing.
void RunThreadExitActions();

}  // namespace wren::rt
