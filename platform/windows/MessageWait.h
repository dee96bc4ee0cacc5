#pragma once
// Waiting while the thread's messages keep flowing: the wait of a user-interface thread for work
// done elsewhere (a synchronous read that a worker completes by posting WM_USER + 112 / + 113,
// timers that must keep firing, calls from other apartments).
//
// User-interface threads only in spirit, any thread in fact: the wait creates the thread's queue.

#include "platform/windows/WinUser.h"

#include <cstddef>
#include <functional>

namespace wren {

enum class MessageWaitResult {
    Signalled,  // the handle was signalled (and, for an auto-reset event or a mutex, taken)
    TimedOut,
    Stopped,  // options.stopAt matched a message, which stays in the queue
    Failed,   // the handle is invalid (GetLastError tells)
};

struct MessageWaitOptions {
    // Shown each message before it is taken from the queue; true ends the wait with Stopped and
    // leaves the message where it is. Runs under the platform's lock: look at the message only.
    std::function<bool(const MSG&)> stopAt;
};

// Waits until the handle is signalled or timeoutMs (platform clock; INFINITE for none) has
// passed, dispatching the thread's sent messages, posted messages and due timers meanwhile, one at
// a time. The handle and the clock are checked after every message, so the time-out holds however
// many messages keep arriving. A WM_QUIT taken from the queue is posted again when the wait
// returns, for the thread's own message loop. A null handle just pumps until the time-out.
MessageWaitResult WaitWithMessageLoop(HANDLE handle, DWORD timeoutMs, const MessageWaitOptions& options = {});

// Dispatches the messages waiting in the calling thread's queue (sent, posted and due timers)
// until none is left; returns how many were dispatched. A WM_QUIT met on the way stays in the
// queue and ends the pumping. For tests that run the user-interface pump until idle.
std::size_t PumpPendingMessages();

}  // namespace wren
