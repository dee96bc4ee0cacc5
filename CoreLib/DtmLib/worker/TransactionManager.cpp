/*
 * Runs the worker thread that serves queued requests one at a time through the current data
 * source, and carries out transactions on the communication channel. Run takes a request and
 * ProcessRequest first applies what other threads only noted (a data source switch, a channel
 * release), then CompleteRequest processes and completes it. ExecuteCommand sends a command and
 * blocks until OnTransactionResponse, a stop, a status change or the timeout ends the wait. The
 * queue, the source pointers, the cookie and the pending response are shared under m_queueLock.
 * Interfaces are fetched and released on the worker, so the interface table and cookies must be
 * set before they are needed.
 */
#include "DtmLib/worker/TransactionManager.h"

#include "DtmLib/data/DataSource.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/apartment/Apartment.h"
#include "platform/automation/ComSupport.h"

#include <functional>
#include <string>

namespace DtmLib {

namespace {

// One table row feeds two look-ups in the constructor: name to code, and code to text. For
// example, L"timeout" gives kCommunicationTimeout, which gives L"Received a Timeout Error". An
// empty text means that the error has no message of its own.
struct CommunicationErrorRow {
    const wchar_t* name;
    CommunicationErrorType code;
    const wchar_t* text;
};

constexpr CommunicationErrorRow kCommunicationErrors[] = {
    {L"noError", kCommunicationNoError, L""},
    {L"abort", kCommunicationAbort, L""},
    {L"invalidCommunicationReference", kCommunicationInvalidReference, L""},
    {L"noConnection", kCommunicationNoConnection, L"Device DTM Received a No Connection Error"},
    {L"noParallelServices", kCommunicationNoParallelServices, L""},
    {L"noPendingRequest", kCommunicationNoPendingRequest, L""},
    {L"unknownError", kCommunicationUnknownError, L""},
    {L"timeout", kCommunicationTimeout, L"Received a Timeout Error"},
    {L"dtmSpecific", kCommunicationDtmSpecific, L"Device Disconnected "},
    {L"notSupportedFeature", kCommunicationNotSupportedFeature, L""},
    {L"sequenceTimeExpired", kCommunicationSequenceTimeExpired, L""},
    {L"busy", kCommunicationBusy, L""},
};

// The three events a transaction waits for, in the order of the wait.
enum TransactionEvent : DWORD { kResponseEvent = 0, kStopEvent = 1, kStatusEvent = 2, kTransactionEventCount = 3 };

}  // namespace

TransactionManager::TransactionManager()
{
    // Manual-reset, so the signal stays until ExecuteCommand resets it just before sending the
    // next command. An answer that arrives before the worker starts to wait is therefore not lost.
    m_responseEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (m_responseEvent == nullptr) DTM_LOG_ERROR("TransactionRequest::TransactionManager CreateEvent failed ");
    m_stopEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (m_stopEvent != nullptr) ResetEvent(m_stopEvent);
    m_statusEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (m_statusEvent != nullptr) ResetEvent(m_statusEvent);
    // Auto-reset and initially unsignalled, unlike the other three: one wake-up uses the signal
    // up. If a request is queued between the worker's size check and its wait, the signal is kept
    // and the wait returns at once.
    m_queueEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (m_queueEvent == nullptr) DTM_LOG_ERROR("TransactionManager::TransactionManager CreateEvent failed ");
    for (const CommunicationErrorRow& row : kCommunicationErrors) {
        m_errorCodes.emplace(row.name, row.code);
        m_errorTexts.emplace(row.code, row.text);
    }
}

// Frees the events and an answer nobody collected. The data sources are only forgotten, not
// deleted, so they belong to whoever set them. Nothing here waits for the worker, which must be
// finished with the events by now.
TransactionManager::~TransactionManager()
{
    for (HANDLE event : {m_responseEvent, m_stopEvent, m_statusEvent, m_queueEvent}) {
        if (event != nullptr) CloseHandle(event);
    }
    SysFreeString(m_pendingResponse);
    m_currentDataSource = m_onlineDataSource = m_offlineDataSource = nullptr;
}

void TransactionManager::SetGlobalInterfaceTable(IGlobalInterfaceTable* table) { m_table = table; }

// ---------------------------------------------------------------------------------------------
// The worker thread.

void TransactionManager::ThreadEntry()
{
    // The interfaces fetched below belong to this thread's apartment. S_FALSE (already
    // initialised) also counts as success and needs its own CoUninitialize, hence SUCCEEDED rather
    // than a test for S_OK.
    HRESULT hr = CoInitialize(nullptr);
    m_apartmentEntered = SUCCEEDED(hr);
    if (FAILED(hr)) DTM_LOG_ERROR("TransactionManager::ThreadEntry CoInitialize failed hr = " + Decimal(hr));
    m_genericDtm.Release();
    // The business object lives in another apartment, so its pointer comes through the global
    // interface table instead of being shared directly. A failure does not end the thread:
    // requests are still processed, but without a data exchange look-up, a count of open controls
    // or the release notice.
    hr = m_table ? m_table->GetInterfaceFromGlobal(m_genericDtmCookie, IID_IGenericDtm,
                                                   reinterpret_cast<void**>(&m_genericDtm))
                 : E_POINTER;
    if (FAILED(hr)) {
        DTM_LOG_ERROR("TransactionManager::ThreadEntry getting Generic dtm interface from GIT failed hr = " +
                      Decimal(hr));
    }
    if (m_genericDtm) {
        m_typeInfoProvider.Release();
        hr = m_genericDtm->QueryInterface(IID_ITypeInfoProvider, reinterpret_cast<void**>(&m_typeInfoProvider));
        if (FAILED(hr)) {
            DTM_LOG_ERROR(
                "TransactionManager::ThreadEntry QueryInterface filed to get TypeInfoProvider interface hr = " +
                Decimal(hr));
        }
    }
}

// Every interface must be released before CoUninitialize, because a proxy may not be used once its
// apartment is gone. The uninitialise call is made only if ThreadEntry entered the apartment, and
// the flag is cleared so that it cannot be balanced twice.
void TransactionManager::ThreadExit()
{
    DTM_SCOPE_TRACE(" TransactionManager::ThreadExit");
    m_genericDtm.Release();
    m_typeInfoProvider.Release();
    m_communication.Release();
    if (m_apartmentEntered) CoUninitialize();
    m_apartmentEntered = false;
    CThread::ThreadExit();
}

// The flag is set before the event, so a worker woken by the event finds it set. The event is
// manual-reset and is not reset after construction, so it ends both the idle wait in Run and a
// transaction wait in ExecuteCommand.
void TransactionManager::StopThread()
{
    DTM_SCOPE_TRACE("TransactionManager::StopThread");
    m_bStop = true;
    if (m_stopEvent != nullptr) SetEvent(m_stopEvent);
}

// Pops the request of highest rank and marks it taken. A null result has two meanings, told apart
// by the flag: with cancelled true a request was dropped and more may follow; with cancelled false
// the queue was empty or held a null entry. CompleteQueuedRequests relies on this to know when to
// end.
Request* TransactionManager::TakeNextRequest(bool* cancelled)
{
    *cancelled = false;
    CComCritSecLock lock(m_queueLock);
    if (m_queue.empty()) return nullptr;
    Request* request = m_queue.top();
    m_queue.pop();
    // Decided under the lock: a cancelled request belongs to its issuer again and is not
    // touched once the lock is released.
    if (request != nullptr && !request->TryTake()) {
        *cancelled = true;
        return nullptr;
    }
    return request;
}

void TransactionManager::Run()
{
    // The stop flag is tested between requests, so a request already being processed runs to its
    // completion first. Whatever is still queued is left to StopProtocol.
    while (!m_bStop) {
        const std::size_t queued = GetQueueSize();
        if (queued == 0) {
            // A request queued or the stop wakes the worker at once.
            const HANDLE events[] = {m_queueEvent, m_stopEvent};
            // Without both events the wait would fail at once and the loop would spin, so plain
            // polling takes over. The time limit also makes the worker look at the queue and the
            // flag again when no signal comes.
            if (m_queueEvent != nullptr && m_stopEvent != nullptr) {
                (void)WaitForMultipleObjects(2, events, FALSE, m_timings.idlePollMs);
            } else {
                Sleep(m_timings.idlePollMs);
            }
            continue;
        }
        DTM_LOG_DEBUG("TransactionManager::Run() queue size = " + Decimal(static_cast<long long>(queued)));
        bool cancelled = false;
        Request* request = TakeNextRequest(&cancelled);
        if (cancelled) {
            // Its issuer has taken it back.
            DTM_LOG_DEBUG("TransactionManager::Run request cancelled continuing ....");
            continue;
        }
        if (request == nullptr) {
            DTM_LOG_DEBUG("TransactionManager::Run request null continuing ....");
            continue;
        }
        ProcessRequest(request);
    }
    StopProtocol();
}

// Changes asked for by other threads are applied here, between two requests, so the source and the
// channel do not change under a request in progress.
void TransactionManager::ProcessRequest(Request* request)
{
    bool changePending = false;
    bool releaseCommunication = false;
    {
        CComCritSecLock lock(m_queueLock);
        changePending = m_datasourceStatus != kDatasourceApplied;
        releaseCommunication = m_releaseCommunication;
        // Read and cleared under one lock: a ClearCommunicationCookie that comes later sets the
        // flag anew and is served before the next request. If no request follows, ThreadExit
        // releases the channel.
        m_releaseCommunication = false;
    }
    if (changePending) ChangeDatasource();
    if (releaseCommunication) {
        m_communication.Release();
        SetEvent(m_statusEvent);
    }
    CompleteRequest(request, [this](Request* taken) {
        if (DataSource* source = GetCurrentDataSource()) {
            (void)source->Process(taken);  // the source puts the status into the request
        } else {
            DTM_LOG_ERROR("TransactionManager::Run no data source is current, request failed");
            taken->SetStatusCode(kStatusFailure);
        }
    });
}

// The common road for processed requests and for those failed at the stop; only the step passed in
// differs. That step must leave a status in the request, since Complete may hand it to an owner
// who destroys it.
void TransactionManager::CompleteRequest(Request* request, const std::function<void(Request*)>& process)
{
    // The worker's own reference to the asking object's data exchange, held until the request
    // is completed: the completion delivers through it.
    CComPtr<IDtmDataExchange> dataExchange;
    // Only a request made on behalf of a user-interface object (own request 0) needs the look-up,
    // which goes by the invoke id. If it fails, the request is still processed and completed, just
    // without a data exchange set here.
    if (request->GetOwnRequest() == 0 && m_genericDtm) {
        _bstr_t invokeId(request->GetInvokeID());
        if (SUCCEEDED(m_genericDtm->GetDtmDataExchangeCallback(invokeId, &dataExchange)) && dataExchange) {
            request->SetDataExchange(dataExchange);
        }
    }
    process(request);
    // The request belongs to its issuer again once completed: it is not touched afterwards.
    request->Complete();
}

// The order matters: open controls get time to close, then the remaining requests are failed, and
// only then is the business object told that it may be released. All of this needs m_genericDtm,
// so it must run before ThreadExit.
void TransactionManager::StopProtocol()
{
    DTM_LOG_DEBUG("TransactionManager::Run : Waiting for opened activex controls to close");
    if (GetActiveControlsCount() > 0) {
        for (int slept = 1;; ++slept) {
            Sleep(m_timings.stopWaitSliceMs);
            // The limit is tested before the count. With stopWaitSlices at 3, the worker sleeps
            // three times, asks for the count after the first and second sleep, and gives up after
            // the third without asking again.
            if (slept >= m_timings.stopWaitSlices) {
                DTM_LOG_ERROR(
                    "TransactionManager::Run : Waiting for opened activex controls to close, timeout occurred");
                break;
            }
            if (GetActiveControlsCount() <= 0) break;
        }
    }
    DTM_LOG_DEBUG("All opened controls are closed");
    CompleteQueuedRequests();
    DTM_LOG_DEBUG("TransactionManager::Run : NotifyPreparedToRelease  Calling....");
    if (m_genericDtm) {
        m_genericDtm->NotifyPreparedToRelease();
    } else {
        DTM_LOG_ERROR("TransactionManager::Run : no business object to notify of the release");
    }
}

void TransactionManager::CompleteQueuedRequests()
{
    // A request still queued is told that it failed, on the road of a processed one: a waiting
    // issuer wakes up, and an asynchronous one is delivered to the asking object's data
    // exchange (and destroyed) by its owner.
    for (;;) {
        bool cancelled = false;
        Request* request = TakeNextRequest(&cancelled);
        if (cancelled) continue;
        if (request == nullptr) break;
        CompleteRequest(request, [](Request* taken) { taken->SetStatusCode(kStatusFailure); });
    }
    // The loop above also ends at a null entry, so anything behind it is dropped here.
    // AddRequestToQueue refuses new requests by now, because the stop flag was set before Run left
    // its loop.
    CComCritSecLock lock(m_queueLock);
    m_queue.Clear();
}

// Asks the business object for the number of open controls, kept as application data. A missing
// interface, key or number gives 0, which StopProtocol takes as no controls open, so a failed
// query does not delay the stop.
long TransactionManager::GetActiveControlsCount()
{
    DTM_SCOPE_TRACE("TransactionManager::GetActiveControlsCount");
    HRESULT hr = E_POINTER;
    VARIANT_BOOL found = VARIANT_FALSE;
    _variant_t value;
    if (m_genericDtm) {
        _bstr_t key(kActiveControlsCountKey);
        hr = m_genericDtm->GetApplicationData(key, &value, &found);
    }
    if (SUCCEEDED(hr) && found != VARIANT_FALSE) {
        VARIANT count;
        VariantInit(&count);
        // The value may be stored in another type, such as the text "2", which becomes the number
        // 2. The converted variant is a plain integer and owns nothing, so it needs no clearing.
        if (SUCCEEDED(VariantChangeType(&count, &value, 0, VT_I4))) return count.lVal;
        hr = DISP_E_TYPEMISMATCH;
    }
    DTM_LOG_ERROR("TransactionManager::GetActiveControlsCount GetParameterData call failed hr = " + Decimal(hr) +
                  ", result = " + Decimal(found));
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The queue and the data sources.

bool TransactionManager::AddRequestToQueue(Request* request)
{
    if (m_bStop) {
        DTM_LOG_WARN("TransactionManager::AddRequestToQueue m_bStop fag is set, returning");
        return false;
    }
    CComCritSecLock lock(m_queueLock);
    // Checked again under the lock: the stop protocol empties the queue under it.
    if (m_bStop) return false;
    m_queue.push(request);
    if (m_queueEvent != nullptr) SetEvent(m_queueEvent);
    return true;
}

// Affects only requests still in the queue; one the worker has already taken is not found here.
// Removed requests are neither completed nor destroyed, so their issuer must not wait for them.
void TransactionManager::RemoveRequestsByInvokeID(const wchar_t* invokeId)
{
    CComCritSecLock lock(m_queueLock);
    m_queue.RemoveByInvokeID(invokeId);
}

bool TransactionManager::RemoveRequestFromQueueByRequestID(const wchar_t* requestId)
{
    CComCritSecLock lock(m_queueLock);
    return m_queue.RemoveByRequestID(requestId);
}

std::size_t TransactionManager::GetQueueSize()
{
    CComCritSecLock lock(m_queueLock);
    return m_queue.size();
}

// Stores the source without making it current: that takes a SwitchDatasource followed by the next
// request. Until then the worker goes on using the pointer it already has.
void TransactionManager::SetOfflineDataSource(DataSource* dataSource)
{
    CComCritSecLock lock(m_queueLock);
    m_offlineDataSource = dataSource;
}

void TransactionManager::SetOnlineDataSource(DataSource* dataSource)
{
    CComCritSecLock lock(m_queueLock);
    m_onlineDataSource = dataSource;
}

// Only notes the wish. The worker carries it out in ChangeDatasource before its next request, and
// of several switches made in between only the last one counts.
void TransactionManager::SwitchDatasource(DatasourceStatus status)
{
    CComCritSecLock lock(m_queueLock);
    DTM_LOG_DEBUG("TransactionManager::SwitchDatasource data source switched to " + Decimal(status));
    m_datasourceStatus = status;
}

// The status is read again under the lock, so a switch made since ProcessRequest looked is
// honoured. kDatasourceNone stays as it is, so the error is logged again for each request until a
// switch is asked for.
void TransactionManager::ChangeDatasource()
{
    CComCritSecLock lock(m_queueLock);
    switch (m_datasourceStatus) {
    case kDatasourceNone: DTM_LOG_ERROR("TransactionManager::ChangeDatasource _DatasourceStatus is configured"); break;
    case kDatasourceApplied: DTM_LOG_WARN("TransactionManager::ChangeDatasource _DatasourceStatus not changed"); break;
    case kSwitchToOnline:
        m_currentDataSource = m_onlineDataSource;
        m_datasourceStatus = kDatasourceApplied;
        break;
    case kSwitchToOffline:
        m_currentDataSource = m_offlineDataSource;
        m_datasourceStatus = kDatasourceApplied;
        break;
    }
}

DataSource* TransactionManager::GetCurrentDataSource()
{
    CComCritSecLock lock(m_queueLock);
    return m_currentDataSource;
}

// The lock covers only the copying of the pointer, not the call into the source. The source may
// therefore be working on a request on the worker thread at the same time.
void TransactionManager::ExpireAllItemsCache()
{
    if (DataSource* source = GetCurrentDataSource()) {
        source->ExpireAllCache();
    } else {
        DTM_LOG_ERROR("TransactionManager::ExpireAllItemsCache DataSource null ");
    }
}

void TransactionManager::NotifyApplicationDataChanged(std::wstring key)
{
    // Application data may change before the first request has made a source current.
    if (DataSource* source = GetCurrentDataSource()) {
        source->OnApplicationDataChanged(key);
    } else {
        DTM_LOG_ERROR("TransactionManager::NotifyApplicationDataChanged DataSource null ");
    }
}

// ---------------------------------------------------------------------------------------------
// Transactions on the communication channel.

void TransactionManager::SetCommunicationCookie(DWORD cookie)
{
    CComCritSecLock lock(m_queueLock);
    m_communicationCookie = cookie;
}

// The caller may be on another thread, so the channel interface is not released here but flagged
// for the worker. A new cookie set before the next request is kept: the old interface goes first,
// then ExecuteCommand fetches the new one.
void TransactionManager::ClearCommunicationCookie()
{
    CComCritSecLock lock(m_queueLock);
    m_communicationCookie = 0;
    m_releaseCommunication = true;
}

void TransactionManager::SetCommunicationStatus(CommunicationStatus status)
{
    CComCritSecLock lock(m_queueLock);
    DTM_LOG_DEBUG("TransactionManager::SetCommunicationStatus Connection status set to " + Decimal(status));
    m_communicationStatus = status;
    SetEvent(m_statusEvent);
}

// AbortCommunication calls this while already holding m_queueLock, so the lock must allow the same
// thread to enter it again.
void TransactionManager::ForgetPendingResponse()
{
    CComCritSecLock lock(m_queueLock);
    SysFreeString(m_pendingResponse);
    m_pendingResponse = nullptr;
}

// The status is set before the event, so ExecuteCommand, woken through the response event, sees
// the abort and reports kStatusNotConnected. The dropped answer covers the case where the status
// has changed back to connected by then.
void TransactionManager::AbortCommunication()
{
    CComCritSecLock lock(m_queueLock);
    DTM_SCOPE_TRACE(" TransactionManager::AbortCommunication");
    m_communicationStatus = kCommunicationAborted;
    ForgetPendingResponse();
    if (m_responseEvent != nullptr) SetEvent(m_responseEvent);
}

// Returns 0 when the answer was stored and 1 when it was rejected, as with an id other than that
// of the latest command. An empty text is logged but still counts as an answer. A null one stores
// nothing yet wakes the worker, which then reports kStatusNotConnected.
long TransactionManager::OnTransactionResponse(wchar_t* invokeId, wchar_t* response)
{
    DTM_SCOPE_TRACE(" TransactionManager::OnTransactionResponse");
    CComCritSecLock lock(m_queueLock);
    DTM_LOG_DEBUG(wren::WStringOrEmpty(response));
    if (response == nullptr || *response == L'\0') {
        DTM_LOG_ERROR("TransactionManager::OnTransactionResponse response received but either NULL or empty");
    }
    if (invokeId == nullptr || m_pendingInvokeId != invokeId) {
        DTM_LOG_ERROR("TransactionManager::OnTransactionResponse Response not match with Request");
        return 1;
    }
    SysFreeString(m_pendingResponse);
    m_pendingResponse = SysAllocString(response);
    if (response != nullptr && m_pendingResponse == nullptr) {
        DTM_LOG_ERROR("TransactionManager::OnTransactionResponse out of memory for the response");
        return 1;
    }
    SetEvent(m_responseEvent);
    return 0;
}

// Sends one command and blocks until it is settled. Only one can be pending, since there is a
// single pending id, answer and event. m_communication is used without the lock and released by
// the worker, so this must run on the worker thread. On success the caller owns *response and
// frees it with SysFreeString; on any other status *response is not written.
StatusCode TransactionManager::ExecuteCommand(wchar_t* invokeId, wchar_t* request, wchar_t** response)
{
    DTM_SCOPE_TRACE("TransactionManager::ExecuteCommand");
    if (m_bStop) {
        DTM_LOG_ERROR("TransactionManager::ExecuteCommand Commmunication m_bStop fag is set, returning");
        return kStatusFailure;
    }
    // Only an abort ends the call before sending. Any other status than kConnected is noticed in
    // the wait below, after the command has gone out.
    if (m_communicationStatus == kCommunicationAborted) {
        DTM_LOG_ERROR(
            "TransactionManager::ExecuteCommand Commmunication Aborted in TransactionManager ExecuteCommand "
            "STATUS = " +
            Decimal(m_communicationStatus.load()));
        return kStatusNotConnected;
    }
    if (m_responseEvent == nullptr) {
        DTM_LOG_DEBUG("TransactionManager::ExecuteCommand hEvent Null ");
        return kStatusFailure;
    }
    // Fetched on first use and kept for later commands until the channel is released. The cookie
    // is copied under the lock, but the fetch runs outside it, so other threads are not held up by
    // a cross-apartment call.
    if (!m_communication) {
        DWORD cookie = 0;
        {
            CComCritSecLock lock(m_queueLock);
            cookie = m_communicationCookie;
        }
        const HRESULT hr = m_table ? m_table->GetInterfaceFromGlobal(cookie, IID_IFdtCommunication,
                                                                     reinterpret_cast<void**>(&m_communication))
                                   : E_POINTER;
        if (FAILED(hr)) {
            DTM_LOG_ERROR(
                "TransactionManager::ExecuteCommand getting Communication dtm interface from GIT failed hr = " +
                Decimal(hr));
            return kStatusNoCommunicationChannel;
        }
        if (!m_communication) {
            DTM_LOG_ERROR(
                "TransactionManager::ExecuteCommand getting Communication dtm interface from GIT failed "
                "Communication DTM Object null ");
            return kStatusNoCommunicationChannel;
        }
    }

    {
        // Under the lock, so that a late answer to an earlier transaction cannot slip in between.
        CComCritSecLock lock(m_queueLock);
        m_pendingInvokeId = wren::WStringOrEmpty(invokeId);
        SysFreeString(m_pendingResponse);
        m_pendingResponse = nullptr;
        // Must come before the send: the answer may arrive while TransactionRequest is still
        // running, and a later reset would wipe out its signal and let the command run into the
        // timeout.
        ResetEvent(m_responseEvent);
    }
    DTM_LOG_DEBUG("TransactionManager::ExecuteCommand Request Data");
    DTM_LOG_DEBUG(wren::WStringOrEmpty(request));

    VARIANT_BOOL accepted = VARIANT_FALSE;
    HRESULT hr = S_OK;
    // Building the strings can throw _com_error when memory runs out; it is turned into an HRESULT
    // so that it takes the same path as a refused command.
    try {
        _bstr_t invokeIdText(invokeId), requestText(request);
        hr = m_communication->TransactionRequest(invokeIdText, requestText, &accepted);
    } catch (const _com_error& error) {
        hr = error.Error();
    }
    if (FAILED(hr) || accepted == VARIANT_FALSE) {
        DTM_LOG_ERROR("TransactionManager::ExecuteCommand TransactionRequest Failed hr = " + Decimal(hr) +
                      ", result = " + Decimal(accepted));
        return kStatusTransactionRefused;
    }

    // Drops signals from before this wait, such as the one from connecting, which would otherwise
    // end it at once. A lost connection whose signal is dropped here is still found, because the
    // status itself is tested after every slice.
    ResetEvent(m_statusEvent);
    CHiPerfTimer timer;
    timer.Start(static_cast<long>(m_transactionTimeoutMs.load()));
    const HANDLE events[kTransactionEventCount] = {m_responseEvent, m_stopEvent, m_statusEvent};
    DWORD waited = WAIT_TIMEOUT;
    bool timedOut = false;
    for (;;) {
        // When several events are signalled the lowest index wins, so an answer beats a stop, and
        // a stop beats a status change. Slices let the status and the timer be checked in between,
        // so a timeout is noticed up to one slice late: with 1000 ms and slices of 300 ms, at
        // about 1200 ms.
        waited = WaitForMultipleObjects(kTransactionEventCount, events, FALSE, m_timings.transactionWaitSliceMs);
        if (waited != WAIT_TIMEOUT || m_communicationStatus != kConnected) break;
        if (timer.IsExpired()) {
            timedOut = true;
            break;
        }
    }

    // The status comes first: an abort also signals the response event.
    if (m_communicationStatus != kConnected) {
        DTM_LOG_ERROR("Commmunication not connected in TransactionManager::ExecuteCommand " +
                      Decimal(m_communicationStatus.load()));
        return kStatusNotConnected;
    }
    // The id stays pending, so a late answer is still accepted and stored. The next command frees
    // it and resets the event before sending.
    if (timedOut) {
        DTM_LOG_ERROR("TransactionManager::ExecuteCommand : TransactionRequest Time out occured");
        return kStatusTransactionTimedOut;
    }
    switch (waited) {
    case WAIT_OBJECT_0 + kResponseEvent: {
        CComCritSecLock lock(m_queueLock);
        if (m_pendingResponse == nullptr) {
            // An abort (perhaps followed by a reconnect before the worker looked) or a null
            // response from the frame: no answer, so no success.
            DTM_LOG_ERROR("TransactionManager::ExecuteCommand : TransactionRequest ended without a response");
            return kStatusNotConnected;
        }
        // Ownership of the string moves to the caller, or it is freed if the caller wants no
        // answer. The member is then cleared so that it is not freed a second time.
        if (response != nullptr) {
            *response = m_pendingResponse;
        } else {
            SysFreeString(m_pendingResponse);
        }
        m_pendingResponse = nullptr;
        return kStatusSuccess;
    }
    case WAIT_OBJECT_0 + kStopEvent:
        DTM_LOG_DEBUG("TransactionManager::ExecuteCommand : TransactionRequest stop thread event fired");
        return kStatusFailure;
    // Reached only when the status is kConnected again or still, for example after a loss and
    // reconnect within the wait. The command may have been lost with the old connection, so it
    // does not count as a success.
    case WAIT_OBJECT_0 + kStatusEvent:
        DTM_LOG_ERROR(
            "TransactionManager::ExecuteCommand : TransactionRequest communication status changed during "
            "transaction");
        ForgetPendingResponse();
        return kStatusCommunicationStatusChanged;
    // Covers a failed wait, which leaves the loop at once because its result is not WAIT_TIMEOUT.
    default: return kStatusFailure;
    }
}

}  // namespace DtmLib
