/*
 * Carries the answer of one pending read or write to whoever issued it. The asynchronous kind
 * forwards results and status to its target and then empties the lists; the synchronous kind sets
 * an event on which Wait sleeps while messages are dispatched. ReadCall and WriteCall only pass on
 * or announce what the callback already holds, so request id, status and results have to be stored
 * before either runs.
 */
#include "DtmLib/worker/callback.h"

#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/ReadWriteCallbackInterface.h"

#include "platform/threading/Threading.h"
#include "platform/windows/MessageWait.h"

namespace DtmLib {

Callback::Callback(bool asynchronous) : m_asynchronous(asynchronous) {}

Callback::~Callback() = default;

void Callback::ClearResultLists()
{
    m_valueResults.GetList().clear();
    m_results.GetList().clear();
}

AsyncCallback::AsyncCallback(ReadWriteCallbackInterface* target) : Callback(true), m_target(target) {}

SyncWaitOperation AsyncCallback::Wait() { return kSyncWaitSignalled; }

void AsyncCallback::Cancel()
{
    m_state = kCallbackCancelled;
    ClearResultLists();
}

void AsyncCallback::ReadCall()
{
    // A null target is tolerated: the error is logged and the results are dropped below.
    if (m_target != nullptr) {
        m_target->ReadCallbackFunc(m_valueResults, m_requestId, m_status);
    } else {
        DTM_LOG_ERROR("AsyncCallback::ReadCall no target");
    }
    ClearResultLists();
}

void AsyncCallback::WriteCall()
{
    if (m_target != nullptr) {
        m_target->WriteCallbackFunc(m_results, m_requestId, m_status);
    } else {
        DTM_LOG_ERROR("AsyncCallback::WriteCall no target");
    }
    ClearResultLists();
}

// The event is manual-reset and starts unset, so an answer that arrives before Wait is called
// still ends that wait.
SyncCallback::SyncCallback() : Callback(false), m_event(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (m_event == nullptr) DTM_LOG_ERROR("SyncCallback::SyncCallback CreateEvent failed");
}

SyncCallback::~SyncCallback()
{
    if (m_event != nullptr) CloseHandle(m_event);
}

SyncWaitOperation SyncCallback::Wait()
{
    // Signalled covers both an answer and a Cancel; only the state tells the two apart.
    const SyncWaitOperation result = WaitWithMessageLoop(m_event, m_timeoutMs);
    if (result == kSyncWaitAborted) {
        m_state = kCallbackCancelled;
        m_status = kStatusFailure;
    }
    return result;
}

void SyncCallback::Cancel()
{
    m_state = kCallbackCancelled;
    SetEvent(m_event);
    ClearResultLists();
}

void SyncCallback::ReadCall()
{
    // The state is stored before the event is set, so a waiter that wakes never finds
    // kCallbackWaiting.
    m_state = kCallbackCompleted;
    SetEvent(m_event);
}

void SyncCallback::WriteCall() { ReadCall(); }

SyncWaitOperation SyncCallback::WaitWithMessageLoop(void* event, unsigned long timeoutMs)
{
    if (!IsUserInterfaceThread()) DTM_LOG_ERROR("SynCallback::WaitMessageLoop called from Non-UI Thread");
    // An answer that is already there ends the wait before any message is touched.
    if (WaitForSingleObject(event, 0) == WAIT_OBJECT_0) return kSyncWaitSignalled;
    wren::MessageWaitOptions options;
    // Message and both parameters must match; the same message number with other parameters does
    // not stop the wait.
    options.stopAt = [](const MSG& msg) {
        return msg.message == WM_DTM_ABORT_WAIT && msg.wParam == kAbortWaitWParam && msg.lParam == kAbortWaitLParam;
    };
    // The platform's wait looks at the event and the clock after every message it dispatches,
    // so a steady stream of messages cannot hold it past its time-out.
    const DWORD limit = timeoutMs >= INFINITE ? INFINITE : static_cast<DWORD>(timeoutMs);
    // Where unsigned long has 64 bits, the clamp above keeps a time-out of 0x100000000 from being
    // cut to 0.
    switch (wren::WaitWithMessageLoop(event, limit, options)) {
    case wren::MessageWaitResult::Signalled: return kSyncWaitSignalled;
    case wren::MessageWaitResult::Stopped: return kSyncWaitAborted;
    case wren::MessageWaitResult::Failed:
        DTM_LOG_ERROR("SyncCallback::WaitWithMessageLoop wait failed, error = " + std::to_string(GetLastError()));
        // A failed wait is reported as a time-out, so Wait leaves state and status as they were.
        return kSyncWaitTimedOut;
    default: return kSyncWaitTimedOut;
    }
}

}  // namespace DtmLib
