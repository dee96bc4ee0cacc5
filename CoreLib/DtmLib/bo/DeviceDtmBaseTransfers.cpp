// CDeviceDtmBase: the frame's upload and download requests and their cancel, the end of an
// upload and of a download as the handlers report it, the two transfers between the offline data
// set and the value cache, and the starting of handlers on threads of their own and the wait for
// them before the DTM goes.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/bo/HiddenWindow.h"
#include "DtmLib/data/DataSetHandler.h"
#include "DtmLib/data/DataSource.h"
#include "DtmLib/data/OffLineDataSource.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/updown/DownloadHandler.h"
#include "DtmLib/updown/UploadHandler.h"
#include "DtmLib/util/DtmUser.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/threading/Threading.h"

#include <chrono>

namespace DtmLib {

namespace {

// Each wait gets the full limit. A download that meets a pending connect can spend 20000 ms on it,
// 20000 ms on its own attempt and pass the same limit to the identity check: 60000 ms in all.
constexpr unsigned long kConnectWaitMs = 20000;
// Values of _DataState. A complete upload or download sets the first; a failed upload sets the
// second unless all data was loaded before.
constexpr wchar_t kAllDataLoaded[] = L"allDataLoaded";
constexpr wchar_t kValidModified[] = L"validModified";
constexpr wchar_t kTransientStorage[] = L"transient";
constexpr wchar_t kNotOnlineText[] = L" Dtm is not in Online state data exchange impossible!!!";
constexpr wchar_t kTransferRunningText[] = L"An upload or download is already running, data exchange impossible!!!";
// How long the DTM waits for its handlers to end before it goes on without them.
constexpr auto kHandlerEndLimit = std::chrono::seconds(30);

// The phases of the running transfer (_TransferPhase): a cancel is taken only while it reads.
constexpr int kTransferReading = 0;
// Writing and cancelled are both entered from reading by compare-and-exchange, so only one of them
// can win for a transfer. The phase returns to reading when the next transfer is set up.
constexpr int kTransferWriting = 1;
constexpr int kTransferCancelled = 2;

}  // namespace

// --- Handlers ---------------------------------------------------------------------------------

DownloadHandler* CDeviceDtmBase::CreateDownloadHandler() { return new DownloadHandler(); }

// Returns an unsignalled manual-reset event, or null when none could be created. Manual reset
// matters: a handler may test the event several times, and each test must see the cancel.
HANDLE CDeviceDtmBase::NewCancelEvent()
{
    HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    if (event != nullptr) ResetEvent(event);
    return event;
}

// Gathers what a handler needs on its own thread. The setup holds a plain pointer to this DTM, so
// the DTM must outlive its handlers; WaitForHandlers exists for that.
HandlerSetup CDeviceDtmBase::MakeHandlerSetup(const std::wstring& invokeId, HANDLE cancelEvent, bool ownsEvent)
{
    HandlerSetup setup;
    setup.dtm = this;
    setup.table = _GIT;
    // Cookies, not interface pointers, are handed over, because the handler works on another
    // thread.
    setup.genericDtmCookie = _GenericDtmCookie;
    setup.containerCookie = _FdtContainerCookie;
    setup.invokeId = invokeId;
    setup.systemTag = BstrText(_SystemTag);
    setup.cancelEvent = cancelEvent;
    // An owned event is closed with the handler: true for uploads and downloads, false for
    // single-device requests, whose events stay in the map.
    setup.ownsCancelEvent = ownsEvent;
    setup.userMessage = GetUserMessage();
    // Each handler set up here counts in _RunningHandlers. UploadRequest and DownloadRequest add
    // further counters, so that a wait can be limited to uploads or to transfers.
    setup.running.push_back(_RunningHandlers);
    return setup;
}

// Taken on the requesting thread when the transfer is set up, so the handler need not ask the DTM
// for these settings later.
TransferContext CDeviceDtmBase::MakeTransferContext() const
{
    TransferContext context;
    context.testFrame = IsTestFrame();
    context.frameRelease = _FrameFdtVersion.release;
    context.selectableDownloadList = _SelectableDownloadList;
    context.downloadSelection = _DownloadItems;
    context.downloadListFlag = _DownloadListFlag;
    return context;
}

// Takes over the handler in both outcomes: a started one deletes itself, one that got no thread is
// deleted here. Callers must drop the pointer either way.
bool CDeviceDtmBase::StartHandler(HandlerThread* handler, const char* failure)
{
    // Set before the thread exists, because the handler may finish, and be gone, before
    // CreateNewThread returns.
    handler->SetAutoDelete(true);
    if (CreateNewThread(handler)) return true;
    DTM_LOG_ERROR(failure);
    delete handler;
    return false;
}

// Waits until the given counter is zero or the limit has passed, and does not tell which; a caller
// that depends on the end must read the counter again. With cancel set, the running transfer and
// the single-device requests are signalled first, whichever counter is waited for.
void CDeviceDtmBase::WaitForHandlers(const RunningHandlerCount& count, bool cancel)
{
    if (*count == 0) return;
    if (cancel) {
        // The event of a transfer that has ended is closed already.
        if (_EventCancelUpdownloadOperation != nullptr && *_RunningTransfers > 0) {
            SetEvent(_EventCancelUpdownloadOperation);
        }
        for (const auto& [invokeId, event] : _SingleDeviceRequests) {
            if (event != nullptr) SetEvent(event);
        }
    }
    // The handlers call into this thread while they end: keep serving it.
    const auto end = std::chrono::steady_clock::now() + kHandlerEndLimit;
    // Each round empties the message queue, tests the counter and the limit, then sleeps until
    // input arrives or 1 ms has passed. The short sleep is needed because nothing signals that the
    // counter dropped.
    while (*count > 0) {
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // The dispatched messages may have let the last handler end, so the counter is read before
        // the limit is judged.
        if (*count == 0) break;
        if (std::chrono::steady_clock::now() >= end) {
            DTM_LOG_ERROR("CDeviceDtmBase::WaitForHandlers handlers still running: " + Decimal(count->load()));
            return;
        }
        (void)MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

// --- Communication for a transfer ---------------------------------------------------------------

int CDeviceDtmBase::WaitForEvent(HANDLE event, unsigned long timeoutMs)
{
    const LONGLONG start = QueryWaitCounter();
    // Counter ticks per millisecond: a frequency of 10000000 gives 10000, so 200010000 ticks count
    // as 20001 ms. The test below for a value above 0 avoids a division by zero.
    const LONGLONG perMs = m_performanceFrequency / 1000;
    for (;;) {
        if (event == nullptr) return 0;
        if (WaitForSingleObject(event, 0) == WAIT_OBJECT_0) return 1;
        MSG message{};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // A dispatched message may be what signals the event, so it is tested again before the
        // time is; a signal that comes with the last messages still counts.
        if (WaitForSingleObject(event, 0) == WAIT_OBJECT_0) return 1;
        const LONGLONG elapsed = perMs > 0 ? (QueryWaitCounter() - start) / perMs : 0;
        // Strictly greater: with a limit of 20000 the wait goes on at 20000 ms and ends at 20001.
        if (elapsed > static_cast<LONGLONG>(timeoutMs)) return 0;
        (void)MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
}

// True only when the device is connected and identified. The flag chooses how a connect already
// under way is treated: downloads pass true, uploads and single-device requests pass false.
bool CDeviceDtmBase::EstablishCommunication(const char* operation, bool waitPendingFirst)
{
    const std::string name(operation);
    // A device found to be another one is not connected again behind the user's back.
    if (_ConnectionStatus == kConnectionInvalidDevice) {
        DTM_LOG_ERROR(name + " the connected device is invalid");
        return false;
    }
    if (_ConnectionStatus != kConnectionConnected) ConnectForTransfer(name, waitPendingFirst);
    // ConnectForTransfer returns nothing; the status it leaves behind tells whether the connection
    // came up.
    if (_ConnectionStatus != kConnectionConnected) return false;
    if (!WaitForDeviceIdentity(kConnectWaitMs)) {
        DTM_LOG_ERROR(name + " the connected device is not identified");
        return false;
    }
    return true;
}

// With waitPendingFirst a pending connect is waited for, and if it fails a new one is started.
// Without it a pending connect is only waited for, and a new one starts only when none is pending.
void CDeviceDtmBase::ConnectForTransfer(const std::string& name, bool waitPendingFirst)
{
    if (waitPendingFirst) {
        if (_ConnectPending) (void)WaitForEvent(_EventOnline, kConnectWaitMs);
        if (_ConnectionStatus != kConnectionConnected) {
            DTM_LOG_DEBUG(name + " _EventOnline Reseted");
            // Must come before the connect starts. A signal left from an earlier connection would
            // end the wait at once, and a reset after the start could wipe out the signal of a
            // quick connect.
            ResetEvent(_EventOnline);
            (void)InitializeCommunication();
            (void)WaitForEvent(_EventOnline, kConnectWaitMs);
            _ConnectPending = false;
        }
    } else {
        // Starting a second connect beside a pending one is avoided; both cases share the wait
        // below.
        if (!_ConnectPending) {
            DTM_LOG_DEBUG(name +
                          " communication not initialized, present CONNECTION STATUS = " + Decimal(_ConnectionStatus));
            DTM_LOG_DEBUG(name + " _EventOnline Reseted");
            ResetEvent(_EventOnline);
            (void)InitializeCommunication();
        }
        (void)WaitForEvent(_EventOnline, kConnectWaitMs);
        _ConnectPending = false;
    }
}

// True means that the request must stop, and the frame has then been told. Upload and download
// call it twice, before and after connecting, because the waits in between let other requests in.
bool CDeviceDtmBase::RefuseSecondTransfer(const char* operation)
{
    // A transfer that has done its work (or was cancelled) only winds down: it is waited for.
    if (*_RunningTransfers > 0 && !_IsUpDownloadRunning) WaitForHandlers(_RunningTransfers, false);
    // Read again because the wait above can end at its limit with the transfer still counted.
    if (*_RunningTransfers == 0) return false;
    DTM_LOG_ERROR(std::string(operation) + " another upload or download is running");
    ReportErrorToFrame(kTransferRunningText);
    return true;
}

// Claims the write phase; false means that a cancel came first, or that writing was claimed
// already. From a true result on, CancelAction is turned down. The local variable is needed
// because a failed exchange overwrites it.
bool CDeviceDtmBase::BeginTransferWrite()
{
    int reading = kTransferReading;
    return _TransferPhase.compare_exchange_strong(reading, kTransferWriting);
}

// --- Upload and download ----------------------------------------------------------------------

HRESULT CDeviceDtmBase::UploadRequest(BSTR invokeId, BSTR, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::UploadRequest");
    _ModifiedInDevice = VARIANT_FALSE;
    // Preset to false, so that each early return below reads as a request not taken.
    SetAnswer(result, VARIANT_FALSE);
    try {
        if (const auto refusal = CheckState(DtmOperation::UploadRequest, result)) {
            if (_GIT) ReportErrorToFrame(kNotOnlineText);  // before the environment there is no frame
            return *refusal;
        }
        if (!_Communication) {
            ReportErrorToFrame(L"UploadRequest: Communication is null exchange impossible!!!");
            return S_OK;
        }
        if (RefuseSecondTransfer("CDeviceDtmBase::UploadRequest")) return S_OK;
        if (!EstablishCommunication("CDeviceDtmBase::UploadRequest", false)) {
            DTM_LOG_ERROR("CDeviceDtmBase::UploadRequest communication not estabilished, data exchange impossible!!!");
            ReportErrorToFrame(L"Communication state is not set, data exchange impossible!!!");
            // The request is answered as taken, and its failure follows as a finished event with
            // VARIANT_FALSE.
            SetAnswer(result, VARIANT_TRUE);
            if (_DtmEventsPtr) (void)_DtmEventsPtr->OnUploadFinished(invokeId, VARIANT_FALSE);
            return S_OK;
        }
        // The waits above pump: another transfer may have started meanwhile.
        if (RefuseSecondTransfer("CDeviceDtmBase::UploadRequest")) return S_OK;
        // Taken after the last refusal, since the returns above do not unlock. The lock outlives
        // this call: UploadFinished releases it, or the branch below when no thread starts.
        if (!_DataSetHandler || !_DataSetHandler->LockDataSet()) {
            ReportErrorToFrame(L"Unable to lock dataset, data exchange impossible!!!");
            return S_OK;
        }
        auto* handler = new UploadHandler();
        // The handler owns this event; the member only borrows the handle, so it must be dropped
        // once the handler is gone.
        _EventCancelUpdownloadOperation = NewCancelEvent();
        // Set before the thread starts, because the phase still shows how the previous transfer
        // ended.
        _TransferPhase = kTransferReading;
        HandlerSetup setup = MakeHandlerSetup(BstrText(invokeId), _EventCancelUpdownloadOperation, true);
        // Counted as an upload for ReadRequest, which waits for uploads, and as a transfer for
        // RefuseSecondTransfer and CancelAction.
        setup.running.push_back(_RunningUploads);
        setup.running.push_back(_RunningTransfers);
        handler->Setup(std::move(setup));
        handler->SetContext(MakeTransferContext());
        if (_TransactionManager != nullptr) _TransactionManager->ExpireAllItemsCache();
        // Set before the start, since the handler can run to its end before StartHandler returns.
        _IsUpDownloadRunning = true;
        // No handler will report the end, so the flag, the handle and the data set lock are all
        // taken back here.
        if (!StartHandler(handler, "CDeviceDtmBase::UploadRequest CreateNewThread failed ")) {
            _IsUpDownloadRunning = false;
            _EventCancelUpdownloadOperation = nullptr;  // closed with the handler
            (void)_DataSetHandler->UnlockDataSet();
            return S_OK;
        }
        SetAnswer(result, VARIANT_TRUE);
    } catch (...) {
        DTM_LOG_ERROR("IDtmOnlineParameter::UploadRequest Unknown exception caught");
    }
    return S_OK;
}

// Names the level in the refusal: "unknown" without a user object, "not given" when the level text
// is empty, otherwise the text itself. WriteRequest and DownloadRequest share it.
std::wstring CDeviceDtmBase::UserLevelRefusalText() const
{
    const std::wstring level = _DtmUser ? _UserLevel : std::wstring(L"unknown");
    return L" Dtm User Level is " + (level.empty() ? std::wstring(L"not given") : level) +
           L" data exchange impossible!!!";
}

// Refusals come first, from the cheapest to those that ask the user or wait for a connection. Only
// then is the cache filled from the offline data set and the handler started, so a refused
// download leaves the cache as it was.
HRESULT CDeviceDtmBase::DownloadRequest(BSTR invokeId, BSTR, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::DownloadRequest");
    _ModifiedInDevice = VARIANT_FALSE;
    SetAnswer(result, VARIANT_FALSE);
    try {
        if (const auto refusal = CheckState(DtmOperation::DownloadRequest, result)) {
            if (_GIT) ReportErrorToFrame(kNotOnlineText);  // before the environment there is no frame
            return *refusal;
        }
        if (!_DtmUser) {
            DTM_LOG_ERROR("CDeviceDtmBase::DownloadRequest _DtmUser Null");
            return S_OK;
        }
        if (_DtmUser->IsUserLevel(kObserverLevel) || _DtmUser->IsUserLevel(kOperatorLevel)) {
            ReportErrorToFrame(UserLevelRefusalText());
            DTM_LOG_ERROR("CDeviceDtmBase::DownloadRequest User Level observer or Operator, rejecting parameter");
            return S_OK;
        }
        if (RefuseSecondTransfer("CDeviceDtmBase::DownloadRequest")) return S_OK;
        // Edits and a download choice the open user interface has not stored: the question
        // settles them first, so that the download writes what the screens show (Cancel: none).
        if (!CheckUnsavedChanges()) return S_OK;
        // Passes true: a pending connect that fails is followed by a fresh attempt before the
        // download gives up.
        if (!EstablishCommunication("CDeviceDtmBase::DownloadRequest", true)) {
            DTM_LOG_ERROR(
                "CDeviceDtmBase::DownloadRequest communication not estabilished, data exchange impossible!!!");
            ReportErrorToFrame(L"Communication state is not set data exchange impossible!!!");
            SetAnswer(result, VARIANT_TRUE);
            if (_DtmEventsPtr) (void)_DtmEventsPtr->OnDownloadFinished(invokeId, VARIANT_FALSE);
            return S_OK;
        }
        if (RefuseSecondTransfer("CDeviceDtmBase::DownloadRequest")) return S_OK;
        // Must precede the handler's start, so that the cache already holds the offline values
        // when the download begins.
        UpdateCacheFromOfflineDataSource();
        DownloadHandler* handler = CreateDownloadHandler();
        _EventCancelUpdownloadOperation = NewCancelEvent();
        _TransferPhase = kTransferReading;
        HandlerSetup setup = MakeHandlerSetup(BstrText(invokeId), _EventCancelUpdownloadOperation, true);
        // Not counted in _RunningUploads, so a ReadRequest does not wait for a download.
        setup.running.push_back(_RunningTransfers);
        handler->Setup(std::move(setup));
        handler->SetContext(MakeTransferContext());
        _IsUpDownloadRunning = true;
        if (!StartHandler(handler, "CDeviceDtmBase::DownloadRequest CreateNewThread failed ")) {
            _IsUpDownloadRunning = false;
            _EventCancelUpdownloadOperation = nullptr;  // closed with the handler
            return S_OK;
        }
        // "allDataLoaded" follows when the handler reports a download that succeeded.
        SetAnswer(result, VARIANT_TRUE);
    } catch (...) {
        DTM_LOG_ERROR("CDeviceDtmBase::DownloadRequest Unknown exception caught");
    }
    return S_OK;
}

// Cancels the running transfer only while it is still reading. A cancel with nothing to stop, or
// one that comes too late, returns S_OK without setting the result to true.
HRESULT CDeviceDtmBase::CancelAction(BSTR, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::CancelAction");
    try {
        if (const auto refusal = CheckState(DtmOperation::CancelAction, result)) return *refusal;
        // A transfer that has done its work has nothing left to cancel; its event goes with it.
        if (*_RunningTransfers == 0 || !_IsUpDownloadRunning) _EventCancelUpdownloadOperation = nullptr;
        if (_EventCancelUpdownloadOperation == nullptr) {
            DTM_LOG_ERROR(
                "CDeviceDtmBase::CancelAction _EventCancelUpdownloadOperation is null, not possible to cancel "
                "Upload/Download operation");
            return S_OK;
        }
        // Only a cancel that stops the transfer is acknowledged: a download that writes goes on.
        int reading = kTransferReading;
        // Competes with BeginTransferWrite for the same phase: whichever exchanges first wins, so
        // a cancel is not acknowledged for a download that has begun to write.
        if (!_TransferPhase.compare_exchange_strong(reading, kTransferCancelled)) {
            DTM_LOG_ERROR("CDeviceDtmBase::CancelAction the download is writing to the device, it cannot be stopped");
            return S_OK;
        }
        DTM_LOG_INFO("CDeviceDtmBase::CancelAction Upload/Download operation canceled by user event = " +
                     Decimal(reinterpret_cast<std::intptr_t>(_EventCancelUpdownloadOperation)));
        SetEvent(_EventCancelUpdownloadOperation);
        // The handler closes the event when it ends.
        _EventCancelUpdownloadOperation = nullptr;
        // The handler is still counted but now only winds down, so the next request waits for it
        // in RefuseSecondTransfer instead of being refused at once.
        _IsUpDownloadRunning = false;
        SetAnswer(result, VARIANT_TRUE);
    } catch (...) {
        DTM_LOG_ERROR("CDeviceDtmBase::CancelAction exception occured ");
    }
    return S_OK;
}

// Stores the uploaded values and sets the states by the outcome, then releases the data set lock
// taken by UploadRequest. The lock is released after a cancel or a failure too; otherwise the next
// upload could not lock the data set.
HRESULT CDeviceDtmBase::UploadFinished(BSTR, LONG status)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::UploadFinished");
    const StatusCode result(static_cast<std::uint32_t>(status));
    DTM_LOG_DEBUG(L"CDeviceDtmBase::UploadFinished entry DataState = " + _DataState + L", StorageState = " +
                  _StorageState + L", Result = " + std::to_wstring(result.GetCode()));
    // A cancelled upload leaves both states as they were.
    if (!(result == kStatusCancelledByUser)) {
        // Done for a failed upload as well, so the values that did reach the cache are kept in the
        // offline data set.
        UpdateOfflineDataSourceFromCache();
        if (result == kStatusSuccess) {
            _StorageState = kTransientStorage;
            // After success the state becomes "allDataLoaded". After a failure "validModified"
            // replaces other states, but an earlier "allDataLoaded" stays.
            _DataState = kAllDataLoaded;
        } else if (_DataState != kAllDataLoaded) {
            _DataState = kValidModified;
        }
    }
    if (_DataSetHandler) {
        (void)_DataSetHandler->UnlockDataSet();
    } else {
        DTM_LOG_ERROR("CDeviceDtmBase::UploadFinished : DataSet handler null");
    }
    return S_OK;
}

// A download that failed leaves _DataState as it was instead of lowering it.
HRESULT CDeviceDtmBase::SetAllDataLoaded(BSTR, VARIANT_BOOL success)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::SetAllDataLoaded");
    // Only a download that reached the device as a whole loads all data.
    if (success != VARIANT_FALSE) _DataState = kAllDataLoaded;
    return S_OK;
}

HRESULT CDeviceDtmBase::GetUserLevel(BSTR* userLevel)
{
    if (userLevel == nullptr) return E_POINTER;
    *userLevel = SysAllocString(_UserLevel.c_str());
    return S_OK;
}

// --- Offline data set and value cache -------------------------------------------------------------

void CDeviceDtmBase::BeginTransfer()
{
    if (_DataSource) _DataSource->BeginTransfer();
}

void CDeviceDtmBase::EndTransfer()
{
    if (_DataSource) _DataSource->EndTransfer();
}

void CDeviceDtmBase::UpdateCacheFromOfflineDataSource()
{
    // The item list is asked of the concrete class, hence the cast; a missing store and one of
    // another class both end in the error below.
    auto* offline = dynamic_cast<OffLineDataSource*>(_OffLineDataStore.get());
    if (offline == nullptr || !_DataSource) {
        DTM_LOG_ERROR("CDeviceDtmBase::UpdateCacheFromOfflineDataSource no offline data set or no data source");
        return;
    }
    ItemCollection items;
    offline->GetOffLineItems(items);
    ItemValueResultCollection results;
    (void)offline->Read(items, results);
    // Read once, so that all values of this transfer carry the same time in the cache.
    const std::int64_t now = _DataSource->CurrentTime();
    for (const ItemValueResult& result : results) {
        CComVariant value(result.GetValue());
        _DataSource->UpdateCacheValue(result.name, now, value);
    }
}

// The reverse of UpdateCacheFromOfflineDataSource, used when an upload ends. It copies what the
// cache holds at that moment and needs only the store's general interface, so no cast is made.
void CDeviceDtmBase::UpdateOfflineDataSourceFromCache()
{
    if (!_DataSource || !_OffLineDataStore) {
        DTM_LOG_ERROR("CDeviceDtmBase::UpdateOfflineDataSourceFromCache no offline data set or no data source");
        return;
    }
    ItemValueCollection values;
    for (const auto& [name, entry] : _DataSource->GetCacheSnapshot()) values.Add(ItemValue(name, entry.value));
    // Write asks for a place to put its item results; they are dropped, so an item the store
    // rejects is not reported here.
    ItemResultCollection ignored;
    (void)_OffLineDataStore->Write(values, ignored);
}

}  // namespace DtmLib
