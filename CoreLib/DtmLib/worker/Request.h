#pragma once
// Requests: a queued read, write or other work item of the transaction manager, with its
// priority, state and result. The issuer creates a request, fills it and queues it; the worker
// takes it from the queue, lets the current data source process it and calls Complete once.
// Requests are never copied; the queue never creates, completes or destroys one.
//
// The family of request classes lives here together:
//   Request            base: ids, priority, type, state, status, owner, data exchange
//   DtmReadRequest     items to read and their results; Complete marks it completed
//   ReadAsyncRequest   Complete hands it to its owner's ReadAsyncCallback
//   DtmWriteRequest    values to write and their results; Complete marks it completed
//   WriteAsyncRequest  Complete hands it to its owner's WriteAsyncCallback
//
// Threads: created and filled on the issuing thread, processed on the worker thread. State
// and status may be read and changed from both at any time (they are atomic; completing a
// request publishes its results to a thread that sees the completed state). Everything else
// is set before the request is queued, or by the worker alone while it holds the request.

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"

#include "platform/automation/ComBstr.h"
#include "platform/com/ComPtr.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

struct IDtmDataExchange;

namespace DtmLib {

class DtmReadRequest;
class DtmWriteRequest;

// What the request type field holds; the data source dispatches on it.
enum RequestType : std::int32_t {
    kReadRequest = 0,
    kWriteRequest = 1,
};

// The life of a request.
enum RequestState : std::int32_t {
    kRequestQueued = 0,     // new or queued
    kRequestTaken = 1,      // taken by the worker
    kRequestCompleted = 2,  // Complete of a synchronous request ran
    kRequestCancelled = 3,  // taken back by its issuer
};

// What Cancel found. Converts to false only for kNotCancelled.
enum CancelResult : std::int32_t {
    kNotCancelled = 0,     // completed (or cancelled) already: nothing changed
    kCancelledQueued = 1,  // not taken by the worker yet: it will skip the request if it pops it
    kCancelledTaken = 2,   // the worker holds it: it still calls Complete, so the issuer must not
                           // destroy the request before that
};

// The priority a request has unless its issuer sets another; larger is served first.
inline constexpr std::int32_t kDefaultRequestPriority = 2;

// The issuer of asynchronous requests (the device DTM base): Complete of an asynchronous read
// or write hands the request to it. The receiver delivers the results, forgets the request
// and destroys it; the worker does not touch the request afterwards.
class RequestOwner {
public:
    virtual void ReadAsyncCallback(DtmReadRequest* request) = 0;
    virtual void WriteAsyncCallback(DtmWriteRequest* request) = 0;

protected:
    ~RequestOwner() = default;
};

class Request {
public:
    Request();
    virtual ~Request();
    // Called by the worker once processing is over: marks the request completed (a cancelled
    // request stays cancelled). The asynchronous classes hand it to the owner instead.
    virtual void Complete();

    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Replaces the id with a copy; null stores a null id. A failed copy throws
    // _com_error(E_OUTOFMEMORY) and keeps the old id.
    void SetRequestId(const wchar_t* requestId);
    void SetInvokeId(const wchar_t* invokeId);
    // Copies of the ids (a null id gives "").
    std::wstring GetRequestId() const;
    std::wstring GetInvokeID() const;
    // The stored ids themselves, for comparing without a copy (may be null).
    BSTR GetRequestIdRef() const noexcept { return m_requestId; }
    BSTR GetInvokeIdRef() const noexcept { return m_invokeId; }

    std::int32_t GetPriority() const noexcept { return m_priority; }
    void SetPriority(std::int32_t priority) noexcept { m_priority = priority; }
    // The order of arrival in the queue, stamped by PriorityQueue::push (a tie-break among
    // equal priorities).
    std::uint64_t GetArrival() const noexcept { return m_arrival; }
    void SetArrival(std::uint64_t arrival) noexcept { m_arrival = arrival; }
    // 1 when the business object issued the request for itself (no data exchange look-up),
    // 0 when it asked on behalf of a user-interface object.
    std::int32_t GetOwnRequest() const noexcept { return m_ownRequest; }
    void SetOwnRequest(std::int32_t ownRequest) noexcept { m_ownRequest = ownRequest; }
    std::int32_t GetRequestType() const noexcept { return m_requestType; }
    void SetRequestType(std::int32_t requestType) noexcept { m_requestType = requestType; }
    bool IsAsynchronous() const noexcept { return m_asynchronous; }
    void SetAsynchronous(bool asynchronous) noexcept { m_asynchronous = asynchronous; }

    StatusCode GetStatusCode() const noexcept { return StatusCode(m_status.load()); }
    void SetStatusCode(StatusCode status) noexcept { m_status.store(status.GetCode()); }

    std::int32_t GetState() const noexcept { return m_state.load(); }
    void SetState(std::int32_t state) noexcept { m_state.store(state); }
    // The worker takes the request: queued becomes taken. False (state unchanged) when the
    // request is in any other state, a cancelled one above all.
    bool TryTake() noexcept;
    // The issuer takes the request back: queued or taken becomes cancelled, and the answer says
    // which it was (see TransactionManager for the whole protocol); kNotCancelled when it is
    // completed or already cancelled.
    CancelResult Cancel() noexcept;
    // True once the worker has let go of a request its issuer cancelled while the worker held
    // it: Complete has run and the worker no longer touches it, so the issuer may destroy it.
    bool IsReleasedByWorker() const noexcept { return m_releasedByWorker.load(); }

    // The requests alive in this process (created and not yet destroyed).
    static std::size_t LiveCount() noexcept { return s_live.load(); }

    RequestOwner* GetOwner() const noexcept { return m_owner; }
    void SetOwner(RequestOwner* owner) noexcept { m_owner = owner; }

    // An event set when the request is completed (not owned: it must outlive the request's
    // completion), so that a waiting issuer wakes at once instead of at its next look.
    void SetCompletionEvent(HANDLE event) noexcept { m_completionEvent.store(event); }

    // The user-interface object's data exchange: one reference held, the previous released.
    void SetDataExchange(IDtmDataExchange* dataExchange);
    IDtmDataExchange* GetDataExchange() const noexcept { return m_dataExchange; }

protected:
    // Completed, unless cancelled meanwhile.
    void MarkCompleted() noexcept;

private:
    CComBSTR m_requestId;
    CComBSTR m_invokeId;
    std::int32_t m_priority = kDefaultRequestPriority;
    std::uint64_t m_arrival = 0;
    std::int32_t m_ownRequest = 0;
    std::int32_t m_requestType = kReadRequest;
    std::atomic<std::int32_t> m_state{kRequestQueued};
    std::atomic<bool> m_releasedByWorker{false};
    std::atomic<HANDLE> m_completionEvent{nullptr};
    std::atomic<std::uint32_t> m_status{kStatusFailure.GetCode()};
    RequestOwner* m_owner = nullptr;
    CComPtr<IDtmDataExchange> m_dataExchange;
    bool m_asynchronous = false;
    static inline std::atomic<std::size_t> s_live{0};
};

// A read: the issuer fills items, the data source fills results and the status.
class DtmReadRequest : public Request {
public:
    // A copy of the items.
    ItemCollection GetItems() const { return items; }

    ItemCollection items;
    ItemValueResultCollection results;
};

class ReadAsyncRequest : public DtmReadRequest {
public:
    ReadAsyncRequest();
    // Hands the request to the owner's ReadAsyncCallback; without an owner it is only logged
    // and marked completed.
    void Complete() override;
};

// A write: the issuer fills values, the data source fills results and the status.
class DtmWriteRequest : public Request {
public:
    // A copy of the values.
    ItemValueCollection GetValues() const { return values; }

    ItemValueCollection values;
    ItemResultCollection results;
};

class WriteAsyncRequest : public DtmWriteRequest {
public:
    WriteAsyncRequest();
    // Hands the request to the owner's WriteAsyncCallback; without an owner it is only logged
    // and marked completed.
    void Complete() override;
};

}  // namespace DtmLib
