/*
 * Carries a request through its states and settles the race between the worker that completes it
 * and the issuer that cancels it. TryTake, Cancel and MarkCompleted change one atomic state by
 * compare-and-exchange, so each change rests on the state actually found. Asynchronous requests
 * complete through their owner's callback, or directly when they have no owner.
 */
#include "DtmLib/worker/Request.h"

#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/ComSupport.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/threading/Synchronization.h"

namespace DtmLib {

namespace {

// A copy of text for an id field; null stays null.
CComBSTR CopyId(const wchar_t* text)
{
    if (text == nullptr) {
        return CComBSTR();
    }
    CComBSTR copy(text);
    // An empty result for non-null text means the allocation failed; throwing keeps that apart
    // from a null id.
    if (!copy) {
        _com_issue_error(E_OUTOFMEMORY);
    }
    return copy;
}

}  // namespace

Request::Request() : m_requestId(CopyId(L"")), m_invokeId(CopyId(L"")) { ++s_live; }

Request::~Request() { --s_live; }

void Request::Complete() { MarkCompleted(); }

void Request::MarkCompleted() noexcept
{
    // Read first: once completed, the request is its issuer's, who may free it.
    const HANDLE event = m_completionEvent.load();
    std::int32_t state = m_state.load();
    // A failed exchange reloads state, so a cancel that slips in after the load is seen and ends
    // the loop. If completion gets in first, a later Cancel returns kNotCancelled.
    while (state != kRequestCancelled && !m_state.compare_exchange_weak(state, kRequestCompleted)) {
    }
    if (state == kRequestCancelled) {
        // The last touch: the issuer that gave up on the request may destroy it from here on.
        m_releasedByWorker.store(true);
        return;
    }
    if (event != nullptr) SetEvent(event);
}

void Request::SetRequestId(const wchar_t* requestId) { m_requestId = CopyId(requestId); }

void Request::SetInvokeId(const wchar_t* invokeId) { m_invokeId = CopyId(invokeId); }

std::wstring Request::GetRequestId() const { return wren::BstrToWString(m_requestId); }

std::wstring Request::GetInvokeID() const { return wren::BstrToWString(m_invokeId); }

bool Request::TryTake() noexcept
{
    std::int32_t expected = kRequestQueued;
    // Only a queued request can be taken, so of several callers one succeeds, and a cancelled
    // request is refused.
    return m_state.compare_exchange_strong(expected, kRequestTaken);
}

CancelResult Request::Cancel() noexcept
{
    std::int32_t state = m_state.load();
    while (state == kRequestQueued || state == kRequestTaken) {
        if (m_state.compare_exchange_weak(state, kRequestCancelled)) {
            // After a successful exchange, state still holds the value that was replaced. It tells
            // the issuer whether a worker had already taken the request, in which case
            // m_releasedByWorker marks when the worker has let go of it.
            return state == kRequestQueued ? kCancelledQueued : kCancelledTaken;
        }
    }
    return kNotCancelled;
}

void Request::SetDataExchange(IDtmDataExchange* dataExchange) { m_dataExchange = dataExchange; }

ReadAsyncRequest::ReadAsyncRequest() { SetOwnRequest(0); }

void ReadAsyncRequest::Complete()
{
    if (RequestOwner* owner = GetOwner()) {
        owner->ReadAsyncCallback(this);
        // MarkCompleted is not called on this path; the request is left to the owner's callback.
        return;
    }
    // The id is read for the log before MarkCompleted, since the issuer may free the request after
    // that.
    DTM_LOG_ERROR(L"ReadAsyncRequest::Complete no owner for request = " + GetRequestId());
    MarkCompleted();
}

WriteAsyncRequest::WriteAsyncRequest() { SetOwnRequest(0); }

void WriteAsyncRequest::Complete()
{
    if (RequestOwner* owner = GetOwner()) {
        owner->WriteAsyncCallback(this);
        return;
    }
    // Logged first for the same reason as in the read request: this object may be gone once it is
    // marked completed.
    DTM_LOG_ERROR(L"WriteAsyncRequest::Complete no owner for request = " + GetRequestId());
    MarkCompleted();
}

}  // namespace DtmLib
