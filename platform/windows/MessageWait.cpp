/*
 * Pumps the calling thread's messages, either while waiting for a handle or until the queue is
 * idle. Each round of the wait probes the handle, checks the deadline, delivers sent items and
 * takes at most one message, blocking only when none was taken. Both functions leave WM_QUIT for
 * an outer loop to see.
 */
#include "platform/windows/MessageWait.h"

#include "platform/threading/Clock.h"
#include "platform/threading/SyncCore.h"
#include "platform/windows/MessageQueue.h"

namespace wren {

MessageWaitResult WaitWithMessageLoop(HANDLE handle, DWORD timeoutMs, const MessageWaitOptions& options)
{
    using namespace rt;
    const auto queue = CurrentQueue(true);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return MessageWaitResult::Failed;
    }
    const std::int64_t deadline = DeadlineAfterMs(timeoutMs);
    const std::function<bool(const MSG&)>* stop = options.stopAt ? &options.stopAt : nullptr;
    bool quit = false;
    int quitCode = 0;
    // Every exit after this point goes through here, so a WM_QUIT removed during the wait is
    // posted again whatever the result.
    auto finish = [&](MessageWaitResult result) {
        if (quit) {
            PostQuitMessage(quitCode);
        }
        return result;
    };
    const DWORD handles = handle != nullptr ? 1 : 0;
    for (;;) {
        if (handle != nullptr) {
            // Probing before the clock check means a handle that is already signalled wins even
            // with a timeoutMs of 0.
            const DWORD state = WaitForSingleObject(handle, 0);
            if (state == WAIT_OBJECT_0 || state == WAIT_ABANDONED_0) {
                return finish(MessageWaitResult::Signalled);
            }
            if (state == WAIT_FAILED) {
                return finish(MessageWaitResult::Failed);
            }
        }
        if (Clock::NowNs() >= deadline) {
            return finish(MessageWaitResult::TimedOut);
        }
        DeliverSentItems();
        MSG msg{};
        bool taken = false;
        bool stopped = false;
        {
            // The lock covers only the taking; it is released before DispatchMessageW runs a
            // window procedure, which may itself send, post or wait.
            SyncGuard lock(SyncMutex());
            taken =
                TakeMessageLocked(*queue, &msg, nullptr, 0, 0, true, QS_ALLINPUT | QS_ALLPOSTMESSAGE, stop, &stopped);
        }
        if (stopped) {
            return finish(MessageWaitResult::Stopped);
        }
        if (taken) {
            // WM_QUIT does not end the wait: its code is remembered and pumping goes on. If a
            // second one arrives, its code replaces the first.
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = static_cast<int>(msg.wParam);
            } else {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            continue;
        }
        const DWORD result = MsgWaitForMultipleObjectsEx(handles, &handle, MsUntil(deadline), QS_ALLINPUT, 0);
        // With no handle the count is 0, so WAIT_OBJECT_0 then means input, not a signal; hence
        // the test of handles. A real signal must return at once, because this wait has already
        // consumed an auto-reset event and the next probe would miss it. Input or a time-out falls
        // through to the next round.
        if (handles == 1 && (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED_0)) {
            return finish(MessageWaitResult::Signalled);
        }
        if (result == WAIT_FAILED) {
            return finish(MessageWaitResult::Failed);
        }
    }
}

std::size_t PumpPendingMessages()
{
    std::size_t count = 0;
    MSG msg{};
    // Looking without removing lets a WM_QUIT end the loop while it stays queued and uncounted.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (msg.message == WM_QUIT) {
            break;
        }
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // The removing call may fetch a different message from the one just seen, so WM_QUIT
            // is tested again and posted back.
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            ++count;
        }
    }
    return count;
}

}  // namespace wren
