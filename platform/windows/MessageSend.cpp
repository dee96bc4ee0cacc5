// Posting and sending messages to windows.

#include "platform/windows/MessageQueue.h"
#include "platform/windows/WindowObject.h"

#include "platform/threading/SyncCore.h"
#include "platform/threading/ThreadState.h"

using namespace wren::rt;

namespace {

// Sends to a window of another thread; 0 or the Win32 error.
DWORD SendAcross(DWORD threadId, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, std::int64_t deadline, bool waited,
                 LRESULT* result)
{
    // Shared ownership lets the item outlive this call: after a time-out, or when nobody waits,
    // the receiving thread's queue can still hold it.
    auto item = std::make_shared<SentItem>();
    item->hwnd = hWnd;
    item->message = Msg;
    item->wParam = wParam;
    item->lParam = lParam;
    item->waited = waited;
    const DWORD error = SendToThread(threadId, item, deadline);
    // A time-out keeps its own code because the window may still exist and handle the message
    // later.
    if (error == ERROR_TIMEOUT) {
        return ERROR_TIMEOUT;
    }
    if (error != 0) {
        // The window's thread ended before handling the message, taking its windows along.
        return ERROR_INVALID_WINDOW_HANDLE;
    }
    // Read only after SendToThread returned 0; for a waited item that means the receiver has
    // finished writing it. Callers that don't wait pass null.
    if (result != nullptr) {
        *result = item->result;
    }
    return 0;
}

}  // namespace

// Queues the message and returns without waiting for it to be handled. A null window posts to the
// calling thread itself.
BOOL PostMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (hWnd == nullptr) {
        return PostThreadMessageW(GetCurrentThreadId(), Msg, wParam, lParam);
    }
    const auto window = wren::GetWindowObject(hWnd);
    if (!window) {
        SetLastError(hWnd == HWND_BROADCAST ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Held from the queue lookup through the post, so the owning thread can't retire its queue in
    // between.
    SyncGuard lock(SyncMutex());
    MessageQueue* queue = QueueOfThreadLocked(window->ThreadId());
    const DWORD error = queue == nullptr ? ERROR_INVALID_WINDOW_HANDLE : PostLocked(*queue, hWnd, Msg, wParam, lParam);
    if (error != 0) {
        // Callers passed a window, so a thread error is reported as a bad window. Other codes pass
        // unchanged, such as ERROR_NOT_ENOUGH_QUOTA when the queue already holds 10000 messages.
        SetLastError(error == ERROR_INVALID_THREAD_ID ? ERROR_INVALID_WINDOW_HANDLE : error);
        return FALSE;
    }
    return TRUE;
}

// Calls the procedure directly for a window of this thread; otherwise blocks without a deadline.
// Sent items arriving meanwhile are still handled, so two threads sending to each other don't
// deadlock. A return of 0 can be a real result or a failure.
LRESULT SendMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    const auto window = wren::GetWindowObject(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (window->ThreadId() == CurrentThreadId()) {
        bool valid = false;
        const LRESULT result = CallProcSentOfWindow(hWnd, Msg, wParam, lParam, &valid);
        if (!valid) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        }
        return result;
    }
    LRESULT result = 0;
    const DWORD error = SendAcross(window->ThreadId(), hWnd, Msg, wParam, lParam, kNoDeadline, true, &result);
    if (error != 0) {
        SetLastError(error);
        return 0;
    }
    return result;
}

LRESULT SendMessageTimeoutW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT, UINT uTimeout,
                            PDWORD_PTR lpdwResult)
{
    const auto window = wren::GetWindowObject(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LRESULT result = 0;
    if (window->ThreadId() == CurrentThreadId()) {
        // Tells a procedure that returned 0 from a window that is gone.
        bool valid = false;
        result = CallProcSentOfWindow(hWnd, Msg, wParam, lParam, &valid);
        if (!valid) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
    } else {
        // Only this branch is bounded by uTimeout; a procedure on the calling thread runs to its
        // end.
        const DWORD error =
            SendAcross(window->ThreadId(), hWnd, Msg, wParam, lParam, DeadlineAfterMs(uTimeout), true, &result);
        if (error != 0) {
            SetLastError(error);
            return 0;
        }
    }
    // Written on success only; after a failure the caller's variable keeps its old value.
    if (lpdwResult != nullptr) {
        *lpdwResult = static_cast<DWORD_PTR>(result);
    }
    return 1;
}

// Runs the procedure before returning for a window of this thread. For another thread, TRUE means
// only that the message was queued.
BOOL SendNotifyMessageW(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    const auto window = wren::GetWindowObject(hWnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->ThreadId() == CurrentThreadId()) {
        bool valid = false;
        CallProcSentOfWindow(hWnd, Msg, wParam, lParam, &valid);
        return valid ? TRUE : FALSE;
    }
    const DWORD error = SendAcross(window->ThreadId(), hWnd, Msg, wParam, lParam, kNoDeadline, false, nullptr);
    if (error != 0) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}
