// CDeviceDtmBase: reads and writes of data items through the transaction manager: the
// admission of every request and the map of pending ones, the asynchronous entry points and
// their completions on the worker thread, cancellation, the look-up of a user-interface
// object's interfaces by invoke id, the switch of the data source, and the synchronous reads
// and writes that wait for the worker (with or without a message loop).
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/data/DataSetHandler.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/DtmUser.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/threading/Threading.h"
#include "platform/windows/WinUser.h"

namespace DtmLib {

namespace {

// ReadAsync has no priority parameter and passes this value on to ReadAsync2. Synchronous requests
// take kDefaultRequestPriority instead.
constexpr std::int32_t kAsyncReadPriority = 1;
constexpr wchar_t kDeviceNotIdentifiedText[] =
    L"The connected device is not identified as the device of this DTM, data exchange impossible!!!";

// Only the failure bit counts, so a warning without that bit passes as a success and keeps its
// values.
bool IsFailure(StatusCode status) { return (status.GetCode() & StatusCode::kFailureBit) != 0; }

// A synchronous request of this DTM: a new GUID as request id, priority 2, no data exchange.
template <class R>
R* NewSyncRequest(RequestType type)
{
    // The caller owns the returned request. It has to delete it when the queue refuses it or the
    // worker has completed it, and hand it to AbandonRequest when it stops waiting earlier.
    auto* request = new R();
    request->SetRequestId(CreateGuidString().c_str());
    request->SetPriority(kDefaultRequestPriority);
    request->SetOwnRequest(1);
    request->SetAsynchronous(false);
    request->SetRequestType(type);
    return request;
}

// An asynchronous request for an invoke id.
void FillAsyncRequest(Request& request, BSTR invokeId, BSTR requestId, int priority, RequestType type)
{
    // The id comes from the caller here, not from a new GUID. It is also the key in
    // m_pendingRequests, so it has to differ from the ids of the requests still pending.
    request.SetRequestId(requestId);
    request.SetInvokeId(invokeId);
    request.SetPriority(priority);
    request.SetOwnRequest(0);
    request.SetAsynchronous(true);
    request.SetRequestType(type);
}

}  // namespace

// --- Admission and the pending requests ---------------------------------------------------------

bool CDeviceDtmBase::PutRequestInQueue(Request* request)
{
    // A return of false leaves the request with the caller, who must delete it. After true the
    // worker may complete an asynchronous request at any moment, and its completion deletes it, so
    // the caller must not touch it again.
    if (_TransactionManager == nullptr || request == nullptr) return false;
    // Copied up front, because the request object may no longer be there once it has been queued.
    const std::wstring id = request->GetRequestId();
    if (!IsDeviceAccessAllowed(id)) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::PutRequestInQueue the connected device is not identified, request refused: " +
                      id);
        return false;
    }
    // Entered before the worker can see it, since its completion removes the entry.
    {
        std::lock_guard lock(m_requestLock);
        m_pendingRequests[id] = request;
    }
    // Called without m_requestLock held: the completion on the worker thread takes the same lock
    // to remove its entry.
    if (_TransactionManager->AddRequestToQueue(request)) return true;
    std::lock_guard lock(m_requestLock);
    const auto found = m_pendingRequests.find(id);
    // The lock was free during the queue call, so the entry is looked up again and removed only if
    // it still points to this request. An entry of another request under the same id stays.
    if (found != m_pendingRequests.end() && found->second == request) m_pendingRequests.erase(found);
    return false;
}

// Erasing an id that is not in the map does nothing, so this may follow a cancellation that has
// already taken the entry out.
void CDeviceDtmBase::RemovePendingRequest(const std::wstring& requestId)
{
    std::lock_guard lock(m_requestLock);
    m_pendingRequests.erase(requestId);
}

// The lock covers the look-up only, not the use of the result. The caller has to be sure that the
// request is still alive, since an asynchronous completion deletes its request.
Request* CDeviceDtmBase::FindPendingRequest(const std::wstring& requestId)
{
    std::lock_guard lock(m_requestLock);
    const auto found = m_pendingRequests.find(requestId);
    return found != m_pendingRequests.end() ? found->second : nullptr;
}

// Ownership passes to the list. The request stays there until FreeReleasedRequests finds that the
// worker has let it go.
void CDeviceDtmBase::KeepAbandonedRequest(Request* request)
{
    std::lock_guard lock(m_requestLock);
    m_abandonedRequests.push_back(request);
}

void CDeviceDtmBase::FreeReleasedRequests()
{
    // Released requests are collected under the lock and deleted after it is given back. With A
    // and C released and B still held by the worker, A and C are deleted and B waits for a later
    // call.
    std::list<Request*> released;
    {
        std::lock_guard lock(m_requestLock);
        for (auto it = m_abandonedRequests.begin(); it != m_abandonedRequests.end();) {
            // The successor is taken before the splice. The splice moves the node into the other
            // list, and stepping on from it afterwards would walk through that list.
            const auto next = std::next(it);
            if ((*it)->IsReleasedByWorker()) released.splice(released.end(), m_abandonedRequests, it);
            it = next;
        }
    }
    for (Request* request : released) delete request;
}

void CDeviceDtmBase::AbandonRequest(Request* request)
{
    // A request whose caller stopped waiting is taken back, so that a write its caller was told
    // had failed does not reach the device after all.
    const std::wstring id = request->GetRequestId();
    RemovePendingRequest(id);
    // Success here means that the request was still queued and the worker never took it, so it can
    // be deleted at once. Without success the worker has it or has already completed it.
    if (_TransactionManager != nullptr && _TransactionManager->RemoveRequestFromQueueByRequestID(id.c_str())) {
        (void)request->Cancel();
        delete request;
        return;
    }
    // Completed meanwhile: nobody holds it any more. Otherwise the worker holds it and still
    // completes it: it is kept until the worker lets it go.
    if (request->Cancel() == kNotCancelled && request->GetState() == kRequestCompleted) {
        delete request;
    } else {
        KeepAbandonedRequest(request);
    }
    FreeReleasedRequests();
}

// Returns an empty pointer when there is no generic DTM, when it offers no ITypeInfoProvider or
// when the provider does not deliver the record. Callers have to test the result.
CComPtr<IRecordInfo> CDeviceDtmBase::RecordInfoFromProvider(const wchar_t* recordName)
{
    CComPtr<ITypeInfoProvider> provider;
    if (m_genericDtm) (void)m_genericDtm.QueryInterface(&provider);
    CComPtr<IRecordInfo> record;
    if (provider) (void)provider->GetRecordInfo(CComBSTR(recordName), &record);
    return record;
}

// --- Asynchronous requests ----------------------------------------------------------------------

HRESULT CDeviceDtmBase::ReadAsync(SAFEARRAY* items, BSTR invokeId, BSTR requestId)
{
    return ReadAsync2(items, invokeId, requestId, kAsyncReadPriority);
}

HRESULT CDeviceDtmBase::ReadAsync2(SAFEARRAY* items, BSTR invokeId, BSTR requestId, int priority)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::ReadAsync2");
    if (_TransactionManager == nullptr || _DtmState == DtmState::Zombie) {
        DTM_LOG_ERROR(
            "CDeviceDtmBase::ReadAsync2 eighter Dtm state is Zombie OR Transaction manager is NULL so read request "
            "rejected...DtmState = " +
            std::to_string(static_cast<std::int32_t>(_DtmState)));
        return E_FAIL;
    }
    if (items == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReadAsync2 itemCollection NULL");
        return E_FAIL;
    }
    // Until PutRequestInQueue accepts it, the request belongs to this method, so each error exit
    // below deletes it. After that ReadAsyncCallback deletes it.
    auto* request = new ReadAsyncRequest();
    const HRESULT hr = ItemCollection::FromSafeArray(items, request->items);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReadAsync2 ItemCollection::FromSafeArray failed hr = " + std::to_string(hr));
        delete request;
        return hr;
    }
    FillAsyncRequest(*request, invokeId, requestId, priority, kReadRequest);
    // Has to be set before the request is queued, because the worker may take it up immediately.
    request->SetOwner(this);
    if (!PutRequestInQueue(request)) {
        delete request;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CDeviceDtmBase::WriteAsync2(SAFEARRAY* values, BSTR invokeId, BSTR requestId, int priority)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::WriteAsync2");
    if (_TransactionManager == nullptr || _DtmState == DtmState::Zombie) {
        DTM_LOG_ERROR(
            "CDeviceDtmBase::WriteAsync2 : eighter Dtm state is Zombie OR Transaction manager is NULL so read "
            "request rejected...DtmState = " +
            std::to_string(static_cast<std::int32_t>(_DtmState)));
        // Unlike ReadAsync2, which answers E_FAIL in this state, a refused write gives S_FALSE.
        // SUCCEEDED is true for that value, so a caller has to compare with S_OK.
        return S_FALSE;
    }
    auto* request = new WriteAsyncRequest();
    (void)ItemValueCollection::FromSafeArray(values, request->values);  // a bad array writes nothing
    FillAsyncRequest(*request, invokeId, requestId, priority, kWriteRequest);
    // As with reads, the request must be complete before it is queued, and it is not touched again
    // after it was accepted.
    request->SetOwner(this);
    if (!PutRequestInQueue(request)) {
        delete request;
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CDeviceDtmBase::RemoveRequestFromQueueByRequestID(BSTR requestId)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::RemoveRequestFromQueueByRequestID");
    const std::wstring id = BstrText(requestId);
    // The result is kept for the decision at the end: it tells whether the request left the queue
    // before the worker could take it.
    const bool removed =
        _TransactionManager != nullptr && _TransactionManager->RemoveRequestFromQueueByRequestID(id.c_str());
    Request* request = nullptr;
    CancelResult cancelled = kNotCancelled;
    {
        std::lock_guard lock(m_requestLock);
        const auto found = m_pendingRequests.find(id);
        // An unknown id, or one whose request has completed meanwhile, is not an error: there is
        // nothing left to cancel.
        if (found == m_pendingRequests.end()) return S_OK;
        request = found->second;
        m_pendingRequests.erase(found);
        // Under the lock: the completion of a taken request takes it to remove the entry before it
        // deletes the request.
        cancelled = request->Cancel();
    }
    // Only a request the worker can no longer meet may go: one taken still completes (and its
    // completion delivers and deletes it); a synchronous one belongs to its waiting caller.
    if (removed && cancelled == kCancelledQueued && request->IsAsynchronous()) delete request;
    // S_OK does not say that the request was stopped. One the worker had already taken may still
    // deliver its results through its completion.
    return S_OK;
}

HRESULT CDeviceDtmBase::GetDtmDataExchangeCallback(BSTR invokeId, IDtmDataExchange** dataExchange)
{
    if (dataExchange == nullptr) return E_POINTER;
    *dataExchange = nullptr;
    // Done before the look-up, so that no iterator into _ContainerMap is held should this call
    // change the map.
    RemoveFailedMethodHosts();
    const std::wstring id = BstrText(invokeId);
    const auto found = _ContainerMap.find(id);
    if (found != _ContainerMap.end() && found->second) {
        // An entry in the map decides the answer: if its object does not support the interface,
        // that error is returned and the generic DTM is not tried.
        const HRESULT hr = found->second->QueryInterface(IID_IDtmDataExchange, reinterpret_cast<void**>(dataExchange));
        if (FAILED(hr)) {
            DTM_LOG_ERROR(
                "CDeviceDtmBase::GetDtmDataExchangeCallback QueryInterface failed for IID_IDtmDataExchange hr = " +
                std::to_string(hr));
        }
        return hr;
    }
    // These two ids have no entry of their own in the map at this point; the generic DTM itself
    // receives their results. Any other unknown id ends in E_FAIL.
    if (id == kDeviceValidationRequestId || id == kFeaturesReadRequestId) {
        if (!m_genericDtm) return E_POINTER;
        const HRESULT hr = m_genericDtm->QueryInterface(IID_IDtmDataExchange, reinterpret_cast<void**>(dataExchange));
        if (FAILED(hr)) {
            DTM_LOG_ERROR(
                "CDeviceDtmBase::GetDtmDataExchangeCallback QueryInterface(DEVICE_VALIDATION_CALLBACK) failed for "
                "IID_IDtmDataExchange hr = " +
                std::to_string(hr));
        }
        return hr;
    }
    DTM_LOG_ERROR(L"CDeviceDtmBase::GetDtmDataExchangeCallback unable to find DataExchange callback for given id = " +
                  id);
    return E_FAIL;
}

HRESULT CDeviceDtmBase::GetDtmContainerControl(BSTR invokeId, IDtmContainerControl** control)
{
    if (control == nullptr) return E_POINTER;
    const std::wstring id = BstrText(invokeId);
    const auto found = _ContainerMap.find(id);
    if (found == _ContainerMap.end() || !found->second) {
        DTM_LOG_WARN(
            L"CDeviceDtmBase::GetDtmContainerControl _ContainerMap not having container prt for given invokeID = " +
            id);
        // S_FALSE leaves *control as the caller passed it, so the caller must check for S_OK
        // before using the pointer.
        return S_FALSE;
    }
    // CopyTo adds a reference, which the caller has to release.
    return found->second.CopyTo(control);
}

// Takes over the request: whatever the receiver answers, the method ends by removing the pending
// entry and deleting the request.
void CDeviceDtmBase::ReadAsyncCallback(DtmReadRequest* request)
{
    SAFEARRAY* results = nullptr;
    CComPtr<IRecordInfo> record;
    // Without the record description the array stays null, but the receiver is still called with
    // the request id and status, so it learns that its request has ended.
    if (SUCCEEDED(GetRecordInfo(CComBSTR(L"DataItemValueResult"), &record)) && record) {
        results = ItemValueResultCollection::ToSafeArray(request->results, record);
    }
    const ULONG status = request->GetStatusCode().GetCode();
    if (IDtmDataExchange* exchange = request->GetDataExchange()) {
        HRESULT hr = E_FAIL;
        // An exception from the receiver is turned into a failed call. Otherwise it would skip the
        // clean-up below and leave the array, the pending entry and the request behind.
        try {
            hr = exchange->ReadAsyncCallback(results, request->GetRequestIdRef(), status);
        } catch (...) {
            hr = E_FAIL;
        }
        if (FAILED(hr)) {
            DTM_LOG_ERROR(
                "Failed dataExchange->ReadAsyncCallback, may be the method host or active-x no longer available");
            // Only a host opened under one of the DTM's own invoke ids is dropped after a failed
            // delivery; for other ids the failure is just logged.
            if (IsDtmOwnHostInvokeId(request->GetInvokeIdRef()))
                DropFailedMethodHost(BstrText(request->GetInvokeIdRef()));
        }
    } else {
        (void)HandleOwnReadResults(results, request->GetRequestIdRef(), status);
    }
    // The array stays the property of this method and is destroyed once the receiver has returned.
    if (results != nullptr) SafeArrayDestroy(results);
    // Must come before the delete. RemoveRequestFromQueueByRequestID calls Cancel under the same
    // lock, so this line waits for it, and afterwards no look-up can find the deleted request.
    RemovePendingRequest(request->GetRequestId());
    delete request;
}

// Follows the same course as ReadAsyncCallback with write results, except that a request without a
// data exchange is only logged: there is no own handling of write results.
void CDeviceDtmBase::WriteAsyncCallback(DtmWriteRequest* request)
{
    SAFEARRAY* results = nullptr;
    CComPtr<IRecordInfo> record;
    if (SUCCEEDED(GetRecordInfo(CComBSTR(L"DataItemResult"), &record)) && record) {
        results = ItemResultCollection::ToSafeArray(request->results, record);
    }
    if (IDtmDataExchange* exchange = request->GetDataExchange()) {
        HRESULT hr = E_FAIL;
        try {
            hr = exchange->WriteAsyncCallback(results, request->GetRequestIdRef(), request->GetStatusCode().GetCode());
        } catch (...) {
            hr = E_FAIL;
        }
        if (FAILED(hr)) {
            DTM_LOG_ERROR(
                "Failed dataExchange->WriteAsyncCallback, may be the method host or active-x no longer available");
            if (IsDtmOwnHostInvokeId(request->GetInvokeIdRef()))
                DropFailedMethodHost(BstrText(request->GetInvokeIdRef()));
        }
    } else {
        DTM_LOG_ERROR("CDeviceDtmBase::WriteAsyncCallback dataExchange is NULL");
    }
    if (results != nullptr) SafeArrayDestroy(results);
    RemovePendingRequest(request->GetRequestId());
    delete request;
}

void CDeviceDtmBase::SetDataSourceStatus(long status)
{
    if (_TransactionManager != nullptr) _TransactionManager->SwitchDatasource(static_cast<DatasourceStatus>(status));
    // Kept even without a transaction manager. The synchronous requests with a message loop read
    // it to decide whether to wait for the device identity first.
    m_dataSourceStatus = status;
}

// --- Waiting for a request ----------------------------------------------------------------------

LONGLONG CDeviceDtmBase::QueryWaitCounter()
{
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

namespace {

// Whole milliseconds between two counter readings.
LONGLONG ElapsedMs(LONGLONG start, LONGLONG now, LONGLONG frequency)
{
    // With a frequency of 10,000,000 ticks per second perMs is 10,000, so a difference of 25,000
    // ticks gives 2 ms. A frequency below 1000 gives perMs 0; the result is then 0 instead of a
    // division by zero, and no timeout is ever reached.
    const LONGLONG perMs = frequency / 1000;
    return perMs > 0 ? (now - start) / perMs : 0;
}

}  // namespace

// Returns 1 only for a completed request. On 0 the request is still the caller's, who passes it to
// AbandonRequest. While waiting, the thread dispatches its window messages, so other code of this
// DTM can run inside this call and even start another wait.
int CDeviceDtmBase::WaitWithMessageLoop(Request* request, unsigned long timeoutMs)
{
    if (!IsUserInterfaceThread()) DTM_LOG_WARN("CDeviceDtmBase::WaitWithMessageLoop called from Non-UI Thread");
    const LONGLONG start = QueryWaitCounter();
    if (request == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::WaitWithMessageLoop request is NULL");
        return 0;
    }
    request->SetCompletionEvent(m_requestCompleted);
    // Without an event the count is 0, and the wait below ends only for messages or after its
    // millisecond. The event is a member shared by all waits, so it is just a hint: the state of
    // the request decides.
    const DWORD events = m_requestCompleted != nullptr ? 1 : 0;
    try {
        for (;;) {
            const std::int32_t state = request->GetState();
            if (state == kRequestCompleted) return 1;
            if (state == kRequestCancelled) return 0;  // nobody completes it for this caller
            MSG message{};
            // The message is only looked at first, because its window decides whether the Unicode
            // or the ANSI functions have to fetch and dispatch it. Mixing the two would garble
            // character messages.
            if (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
                const bool wide = message.hwnd == nullptr || IsWindowUnicode(message.hwnd);
                const BOOL taken = wide ? GetMessageW(&message, nullptr, 0, 0) : GetMessageA(&message, nullptr, 0, 0);
                // GetMessage returns 0 for WM_QUIT and -1 for an error; neither is dispatched.
                if (taken > 0) {
                    TranslateMessage(&message);
                    if (wide) {
                        DispatchMessageW(&message);
                    } else {
                        DispatchMessageA(&message);
                    }
                }
                // Checked right after the dispatch, since the handled message may have changed the
                // state of the DTM.
                if (_DtmState == DtmState::Zombie) {
                    DTM_LOG_ERROR("CDeviceDtmBase::WaitWithMessageLoop DTM state machine went to Zombie");
                    return 0;
                }
                continue;
            }
            // The timeout applies only while the request is still queued. Once the worker has
            // taken it, the loop waits for its completion however long that takes. Pending
            // messages are handled first, so the time is checked only when none is left.
            if (state == kRequestQueued &&
                ElapsedMs(start, QueryWaitCounter(), m_performanceFrequency) > static_cast<LONGLONG>(timeoutMs)) {
                return 0;
            }
            // Wakes at once for a message or a completion; otherwise looks at the request again
            // within a millisecond (another wait may have taken the completion's signal).
            (void)MsgWaitForMultipleObjects(events, &m_requestCompleted, FALSE, 1, QS_ALLINPUT);
        }
    } catch (...) {
        DTM_LOG_ERROR("CDeviceDtmBase::WaitWithMessageLoop Unknown exception occured");
    }
    return 0;
}

// Same result and same timeout rule as WaitWithMessageLoop, but the thread fetches no messages, so
// its windows do not react until the wait ends.
int CDeviceDtmBase::WaitWithoutMessageLoop(Request* request, unsigned long timeoutMs)
{
    const LONGLONG start = QueryWaitCounter();
    if (request == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::WaitWithoutMessageLoop request Null");
        return 0;
    }
    request->SetCompletionEvent(m_requestCompleted);
    // Wakes at once for a completion; otherwise looks at the request again within 10 ms.
    const auto pause = [this] {
        if (m_requestCompleted != nullptr) {
            (void)WaitForSingleObject(m_requestCompleted, 10);
        } else {
            Sleep(10);
        }
    };
    for (;;) {
        const std::int32_t state = request->GetState();
        if (state == kRequestCompleted) return 1;
        if (state == kRequestCancelled) return 0;
        // There is no message dispatch here that could change the state, so another thread's
        // change is looked for on every round.
        if (_DtmState == DtmState::Zombie) {
            DTM_LOG_ERROR("CDeviceDtmBase::WaitWithoutMessageLoop DTM state machine went to Zombie");
            return 0;
        }
        if (state == kRequestQueued &&
            ElapsedMs(start, QueryWaitCounter(), m_performanceFrequency) > static_cast<LONGLONG>(timeoutMs)) {
            return 0;
        }
        pause();
    }
}

// --- Synchronous reads --------------------------------------------------------------------------

StatusCode CDeviceDtmBase::ReadItemsWaiting(ItemCollection& items, ItemValueResultCollection& results, bool messageLoop)
{
    // An empty collection is refused before anything is queued, and the results of the caller stay
    // as they were.
    if (items.empty()) return kStatusFailure;
    // Waiting for the identity is left to the variant with a message loop; the other goes straight
    // to the check below.
    if (messageLoop && m_dataSourceStatus == kSwitchToOnline) (void)WaitForDeviceIdentity(kSyncRequestTimeoutMs);
    // PutRequestInQueue checks again with the real id but only logs a refusal. This earlier check
    // with an empty id also tells the frame application.
    if (!IsDeviceAccessAllowed(std::wstring())) {
        ReportErrorToFrame(kDeviceNotIdentifiedText);
        return kStatusQueueRefused;
    }
    auto* request = NewSyncRequest<DtmReadRequest>(kReadRequest);
    request->items = items;
    if (!PutRequestInQueue(request)) {
        delete request;
        return kStatusQueueRefused;
    }
    const int done = messageLoop ? WaitWithMessageLoop(request, kSyncRequestTimeoutMs)
                                 : WaitWithoutMessageLoop(request, kSyncRequestTimeoutMs);
    if (done == 0) {
        DTM_LOG_ERROR(std::string(messageLoop ? "CDeviceDtmBase::ReadItems WaitWithMessageLoop timeout!!!"
                                              : "CDeviceDtmBase::ReadItemsWithoutMessageQueue WaitWithoutMessageLoop "
                                                "timeout!!!"));
        // Passes ownership on: the request may already be deleted when this returns.
        AbandonRequest(request);
        return kStatusWaitTimedOut;
    }
    RemovePendingRequest(request->GetRequestId());
    const StatusCode status = request->GetStatusCode();
    // A warning keeps the values it came with, on this road as on the others.
    if (messageLoop || !IsFailure(status)) {
        results = request->results;
    } else {
        DTM_LOG_ERROR("CDeviceDtmBase::ReadItemsWithoutMessageQueue Read Failed ");
    }
    delete request;  // the worker let it go when it completed it
    FreeReleasedRequests();
    return status;
}

StatusCode CDeviceDtmBase::ReadItems(ItemCollection& items, ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::ReadItems");
    return ReadItemsWaiting(items, results, true);
}

StatusCode CDeviceDtmBase::ReadItemsWithoutMessageQueue(ItemCollection& items, ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::ReadItemsWithoutMessageQueue");
    return ReadItemsWaiting(items, results, false);
}

StatusCode CDeviceDtmBase::ReadItemWithoutMessageQueue(const Item& item, ItemValueResult& result)
{
    ItemCollection items;
    items.Add(item);
    ItemValueResultCollection results;
    const StatusCode status = ReadItemsWithoutMessageQueue(items, results);
    // Assigned only if the read returned something; otherwise the caller's result keeps its old
    // content and only the status tells the outcome.
    if (!results.empty()) result = results.GetList().front();
    return status;
}

HRESULT CDeviceDtmBase::ReadSync(SAFEARRAY* items, SAFEARRAY** results, ULONG* status)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::ReadSync");
    if (results == nullptr || status == nullptr) return E_POINTER;
    if (_TransactionManager == nullptr || _DtmState == DtmState::Zombie) {
        DTM_LOG_ERROR(
            "CDeviceDtmBase::ReadSync eighter Dtm state is Zombie OR Transaction manager is NULL so read request "
            "rejected...DtmState = " +
            std::to_string(static_cast<std::int32_t>(_DtmState)));
        *status = kStatusRejectedNoManager.GetCode();
        return S_FALSE;
    }
    // An array that yields no items ends in E_FAIL below, since ReadItems refuses an empty
    // collection.
    ItemCollection collection;
    (void)ItemCollection::FromSafeArray(items, collection);
    ItemValueResultCollection read;
    const StatusCode result = ReadItems(collection, read);
    *status = result.GetCode();
    // A failed read still hands out what it read: each result carries its own status, and
    // S_FALSE says that some failed. Without any result it fails.
    if (IsFailure(result) && read.empty()) return E_FAIL;
    CComPtr<IRecordInfo> record;
    if (FAILED(GetRecordInfo(CComBSTR(L"DataItemValueResult"), &record)) || !record) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReadSync pRecInfo null");
        *status = kStatusRecordInfoMissing.GetCode();
        return E_FAIL;
    }
    *results = ItemValueResultCollection::ToSafeArray(read, record);
    return IsFailure(result) ? S_FALSE : S_OK;
}

HRESULT CDeviceDtmBase::ReadSyncWithoutMessage(SAFEARRAY*, SAFEARRAY**, ULONG*) { return E_NOTIMPL; }

// --- Synchronous writes -------------------------------------------------------------------------

HRESULT CDeviceDtmBase::WriteSyncWaiting(SAFEARRAY* values, SAFEARRAY** results, ULONG* status, bool messageLoop,
                                         const char* operation)
{
    // The refusals come in a fixed order: manager and state, device identity, user level, then the
    // lock on the data set. The first three return before the lock is touched, so they have
    // nothing to undo.
    DTM_SCOPE_TRACE(operation);
    if (results == nullptr || status == nullptr) return E_POINTER;
    if (_TransactionManager == nullptr || _DtmState == DtmState::Zombie) {
        DTM_LOG_ERROR(
            "CDeviceDtmBase::WriteSync eighter Dtm state is Zombie OR Transaction manager is NULL so read request "
            "rejected...DtmState = " +
            std::to_string(static_cast<std::int32_t>(_DtmState)));
        *status = kStatusRejectedNoManager.GetCode();
        return S_FALSE;
    }
    if (messageLoop && m_dataSourceStatus == kSwitchToOnline) (void)WaitForDeviceIdentity(kSyncRequestTimeoutMs);
    if (!IsDeviceAccessAllowed(std::wstring())) {
        ReportErrorToFrame(kDeviceNotIdentifiedText);
        DTM_LOG_ERROR("CDeviceDtmBase::WriteSync the connected device is not identified, nothing is written");
        *status = kStatusQueueRefused.GetCode();
        return E_FAIL;
    }
    // A write changes the device: the same users as a download may make it.
    if (_DtmUser && (_DtmUser->IsUserLevel(kObserverLevel) || _DtmUser->IsUserLevel(kOperatorLevel))) {
        ReportErrorToFrame(UserLevelRefusalText());
        DTM_LOG_ERROR("CDeviceDtmBase::WriteSync User Level observer or Operator, rejecting parameter");
        *status = kStatusQueueRefused.GetCode();
        return E_FAIL;
    }
    auto* request = NewSyncRequest<DtmWriteRequest>(kWriteRequest);
    (void)ItemValueCollection::FromSafeArray(values, request->values);
    // A lock held already (by a running upload) stays until its holder gives it back.
    const bool lockHeld = _DataSetHandler && _DataSetHandler->GetLockState() == kDataSetLockedByMe;
    // Uses _DataSetHandler without a test, so it may be called only after the check below. For a
    // lock that was held before, it reports success and unlocks nothing.
    const auto unlock = [&] { return lockHeld || _DataSetHandler->UnlockDataSet(); };
    if (!_DataSetHandler || !_DataSetHandler->LockDataSet()) {
        ReportErrorToFrame(L"Frame application denied write access. Data exchange impossible!!!");
        DTM_LOG_ERROR("CDeviceDtmBase::WriteSync lock dataset failed");
        delete request;
        *status = kStatusLockRefused.GetCode();
        return S_FALSE;
    }
    if (!PutRequestInQueue(request)) {
        delete request;
        (void)unlock();  // nothing is written
        return E_FAIL;
    }
    const int done = messageLoop ? WaitWithMessageLoop(request, kSyncRequestTimeoutMs)
                                 : WaitWithoutMessageLoop(request, kSyncRequestTimeoutMs);
    if (done == 0) {
        DTM_LOG_DEBUG("CDeviceDtmBase::WriteSync WaitWithMessageLoop function timed out");
        // The caller is told that the write failed: it must not happen later after all, and
        // the data set is not held for it.
        AbandonRequest(request);
        (void)unlock();
        *status = kStatusWaitTimedOut.GetCode();
        return S_FALSE;
    }
    // Reached only when the worker has completed the request; after a refusal or a timeout the
    // storage state stays as it was.
    _StorageState = L"transient";
    CComPtr<IRecordInfo> record;
    (void)GetRecordInfo(CComBSTR(L"DataItemResult"), &record);
    // A refused unlock is reported but does not change the result: the request has already been
    // carried out, and the caller still gets its results.
    if (!unlock()) {
        ReportErrorToFrame(L"Frame application refused to unlock the dataset!!!");
        DTM_LOG_ERROR("CDeviceDtmBase::WriteSync unlock dataset failed");
    }
    RemovePendingRequest(request->GetRequestId());
    // Only the result array cannot be built here; the request itself was completed, so S_FALSE
    // does not mean that the device was left unchanged.
    if (!record) {
        DTM_LOG_ERROR("CDeviceDtmBase::WriteSync pRecInfo null");
        *status = kStatusRecordInfoMissing.GetCode();
        delete request;
        FreeReleasedRequests();
        return S_FALSE;
    }
    *results = ItemResultCollection::ToSafeArray(request->results, record);
    *status = request->GetStatusCode().GetCode();
    delete request;  // the worker let it go when it completed it
    FreeReleasedRequests();
    // S_OK says that the request was completed, not that the values were accepted. That is found
    // in *status and in the single results.
    return S_OK;
}

HRESULT CDeviceDtmBase::WriteSync(SAFEARRAY* values, SAFEARRAY** results, ULONG* status)
{
    return WriteSyncWaiting(values, results, status, true, "CDeviceDtmBase::WriteSync");
}

HRESULT CDeviceDtmBase::WriteSyncWithoutMessageLoop(SAFEARRAY* values, SAFEARRAY** results, ULONG* status)
{
    return WriteSyncWaiting(values, results, status, false, "CDeviceDtmBase::WriteSyncWithoutMessageLoop");
}

StatusCode CDeviceDtmBase::WriteItemsThrough(ItemValueCollection& values, ItemResultCollection& results,
                                             bool messageLoop)
{
    CComPtr<IRecordInfo> record;
    if (!m_genericDtm || FAILED(GetRecordInfo(CComBSTR(L"DataItemValue"), &record)) || !record) {
        DTM_LOG_ERROR("CDeviceDtmBase::WriteItems typeInfoProvider null");
        return kStatusFailure;
    }
    // The values are packed as for an outside caller, so both routes below run the same checks,
    // lock and wait as WriteSync. Both arrays belong to this method and are destroyed before it
    // returns.
    SAFEARRAY* input = ItemValueCollection::ToSafeArray(values, record);
    SAFEARRAY* output = nullptr;
    ULONG status = 0;
    // With a message loop the call goes through the generic DTM's interface; without one it goes
    // directly to the method of this class.
    const HRESULT hr = messageLoop ? m_genericDtm->WriteSync(input, &output, &status)
                                   : WriteSyncWithoutMessageLoop(input, &output, &status);
    StatusCode result(status);
    if (input != nullptr) SafeArrayDestroy(input);
    // SUCCEEDED would not do, since S_FALSE stands for a refused or timed-out write. A timeout in
    // WriteSyncWaiting, for example, gives S_FALSE with kStatusWaitTimedOut, and the caller of
    // this method receives kStatusFailure.
    if (hr == S_OK) {
        (void)ItemResultCollection::FromSafeArray(output, results);
    } else {
        result = kStatusFailure;
    }
    if (output != nullptr) SafeArrayDestroy(output);
    return result;
}

StatusCode CDeviceDtmBase::WriteItems(ItemValueCollection& values, ItemResultCollection& results)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::WriteItems");
    return WriteItemsThrough(values, results, true);
}

StatusCode CDeviceDtmBase::WriteItemsWithoutMessageLoop(ItemValueCollection& values, ItemResultCollection& results)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::WriteItemsWithoutMessageLoop");
    return WriteItemsThrough(values, results, false);
}

StatusCode CDeviceDtmBase::WriteItem(const ItemValue& value, ItemResult& result)
{
    ItemValueCollection values;
    values.Add(value);
    ItemResultCollection results;
    const StatusCode status = WriteItems(values, results);
    // A write that was refused or timed out brings no results, so the caller's result is left
    // alone and the status has to be checked.
    if (!results.empty()) result = results.GetList().front();
    return status;
}

}  // namespace DtmLib
