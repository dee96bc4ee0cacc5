#pragma once
// Completion callbacks: what stands, on the user-interface side, for one pending read or write
// of a user-interface object. The answer arrives on the object's IDtmDataExchange (possibly on
// another thread); the user-interface framework stores request id, status and results into
// the callback and posts it to the object's window as WM_DTM_READ_CALLBACK or
// WM_DTM_WRITE_CALLBACK, whose handler calls ReadCall or WriteCall.
//
// AsyncCallback passes the results on to a ReadWriteCallbackInterface (a page).
// SyncCallback lets the issuing code Wait on the user-interface thread, with its messages
// flowing, until the answer arrives, the time-out passes or the owner of the thread posts
// WM_DTM_ABORT_WAIT (wParam kAbortWaitWParam, lParam kAbortWaitLParam) to end the wait.
//
// User-interface thread, except that the delivery may fill request id, status and results on
// another thread before it posts the message, and may read the state.

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"

#include "platform/windows/WindowMessages.h"

#include <atomic>
#include <string>

namespace DtmLib {

class ReadWriteCallbackInterface;

// The completions posted to a user-interface object's window; lParam is the Callback*.
inline constexpr UINT WM_DTM_READ_CALLBACK = WM_USER + 112;
inline constexpr UINT WM_DTM_WRITE_CALLBACK = WM_USER + 113;
// Ends a synchronous wait as aborted when it carries exactly these parameters.
inline constexpr UINT WM_DTM_ABORT_WAIT = WM_USER + 217;
inline constexpr WPARAM kAbortWaitWParam = 10101;
inline constexpr LPARAM kAbortWaitLParam = 20202;

// The longest wait of a synchronous callback unless its issuer sets another. It outlasts the
// longest a device DTM's worker may take for one command: the HART layer asks a device that keeps
// answering "delayed response running" for ten minutes, and a page that stopped waiting sooner
// told a request still under way as failed, while the worker held every later request behind it.
inline constexpr unsigned long kDefaultCallbackTimeoutMs = 660000;

enum SyncWaitOperation : int {
    kSyncWaitSignalled = 0,  // the answer or a cancellation arrived
    kSyncWaitTimedOut = 3,
    kSyncWaitAborted = 4,  // WM_DTM_ABORT_WAIT
};

enum CallbackState : int {
    kCallbackWaiting = 0,
    kCallbackCompleted = 2,
    kCallbackCancelled = 3,
};

class Callback {
public:
    virtual SyncWaitOperation Wait() = 0;
    virtual ~Callback();
    // The request was taken back or its object closes: the callback is cancelled and its
    // result lists are emptied.
    virtual void Cancel() = 0;
    // The answer of a read, resp. a write, has arrived.
    virtual void ReadCall() = 0;
    virtual void WriteCall() = 0;

    Callback(const Callback&) = delete;
    Callback& operator=(const Callback&) = delete;

    const std::wstring& GetRequestId() const { return m_requestId; }
    void SetRequestId(const std::wstring& requestId) { m_requestId = requestId; }
    bool IsAsynchronous() const { return m_asynchronous; }
    CallbackState GetState() const { return m_state; }
    unsigned long GetTimeout() const { return m_timeoutMs; }
    void SetTimeout(unsigned long timeoutMs) { m_timeoutMs = timeoutMs; }
    StatusCode GetStatus() const { return m_status; }
    void SetStatus(StatusCode status) { m_status = status; }
    // Results of a read, resp. a write.
    ItemValueResultCollection& GetValueResults() { return m_valueResults; }
    ItemResultCollection& GetResults() { return m_results; }

protected:
    explicit Callback(bool asynchronous);
    // Empties the ordered lists of both result collections.
    void ClearResultLists();

    std::wstring m_requestId;
    const bool m_asynchronous;
    std::atomic<CallbackState> m_state{kCallbackWaiting};
    unsigned long m_timeoutMs = kDefaultCallbackTimeoutMs;
    ItemValueResultCollection m_valueResults;
    ItemResultCollection m_results;
    StatusCode m_status = kStatusFailure;
};

// A completion delivered later to a target, which the callback does not own.
class AsyncCallback : public Callback {
public:
    explicit AsyncCallback(ReadWriteCallbackInterface* target);

    // Returns kSyncWaitSignalled at once.
    SyncWaitOperation Wait() override;
    // Cancelled; the target is not called.
    void Cancel() override;
    // Hands the results to the target's ReadCallbackFunc, resp. WriteCallbackFunc, then
    // empties the lists.
    void ReadCall() override;
    void WriteCall() override;

private:
    ReadWriteCallbackInterface* m_target;
};

// A completion that its issuer waits for.
class SyncCallback : public Callback {
public:
    SyncCallback();
    ~SyncCallback() override;

    // Waits with the thread's messages flowing; an abort cancels the callback with status
    // 0x80000000. A time-out leaves state and status alone.
    SyncWaitOperation Wait() override;
    // Cancelled, the waiter woken, the lists emptied.
    void Cancel() override;
    // Completed and the waiter woken; the results stay for it.
    void ReadCall() override;
    void WriteCall() override;

    // Waits for the event while dispatching the calling thread's messages: kSyncWaitSignalled,
    // kSyncWaitAborted when WM_DTM_ABORT_WAIT is next in the queue (it stays there), or
    // kSyncWaitTimedOut once timeoutMs have passed, however many messages keep arriving.
    static SyncWaitOperation WaitWithMessageLoop(void* event, unsigned long timeoutMs);

private:
    HANDLE m_event;
};

}  // namespace DtmLib
