#pragma once
// TransactionManager: the business object's worker thread. The user-interface thread queues
// requests; the worker takes them one at a time, highest priority first, and lets the current
// data source (offline, or the protocol layer's online source) process them; the online source
// runs its transactions on the frame's communication channel through ExecuteCommand. The
// manager also decides which data source is current and runs the stop protocol when the DTM
// is released.
//
// Threads: the business object calls from the user-interface thread; Run, ThreadEntry,
// ThreadExit, ChangeDatasource, GetActiveControlsCount and ExecuteCommand run on the worker;
// OnTransactionResponse and the communication operations may come on any thread. The worker
// enters its own single-threaded apartment and takes its own proxies of the business object's
// IGenericDtm and of the frame's IFdtCommunication from the Global Interface Table by cookie.
//
// One re-entrant lock, the queue lock, guards the queue, the data-source fields, the
// communication cookie, status and pending response. It is never held while a request is
// processed or a transaction awaited, and no other lock is taken inside it.
//
// Every wait and poll is settable (TransactionManagerTimings, SetTransactionTimeout).
//
// Life: the business object creates the manager, gives it the interface table, its cookie,
// the offline source, the transaction time-out and SwitchDatasource(kSwitchToOffline), sets
// auto-delete and starts it with CreateNewThread. StopThread ends it: a transaction under way
// returns at once, the worker waits for the open user-interface controls to close (at most
// stopWaitSlices slices), completes every request still queued with a failure status (with
// the asking object's data exchange looked up, as for a processed request), tells the
// business object NotifyPreparedToRelease once, and the manager deletes itself.

#include "DtmLib/data/Items.h"
#include "DtmLib/worker/HiPerfTimer.h"
#include "DtmLib/worker/PriorityQueue.h"
#include "DtmLib/worker/Request.h"
#include "DtmLib/worker/Thread.h"

#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/FdtCommunication.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/threading/Threading.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>

namespace DtmLib {

class CDeviceDtmBase;
class DataSource;

// A pending change of the current data source, applied by the worker before its next request.
enum DatasourceStatus : int {
    kDatasourceNone = 0,
    kDatasourceApplied = 1,
    kSwitchToOnline = 2,
    kSwitchToOffline = 3,
};

enum CommunicationStatus : int {
    kNotConnected = 0,
    kConnected = 1,
    kCommunicationAborted = 2,
};

// The communication errors a transaction response can name.
enum CommunicationErrorType : int {
    kCommunicationNoError = 0,
    kCommunicationAbort = 1,
    kCommunicationInvalidReference = 2,
    kCommunicationNoConnection = 3,
    kCommunicationNoParallelServices = 4,
    kCommunicationNoPendingRequest = 5,
    kCommunicationUnknownError = 6,
    kCommunicationTimeout = 7,
    kCommunicationDtmSpecific = 8,
    kCommunicationNotSupportedFeature = 9,
    kCommunicationSequenceTimeExpired = 10,
    kCommunicationBusy = 11,
};

// Results of ExecuteCommand besides kStatusSuccess and kStatusFailure (stop requested, no
// response event, a failed wait).
inline constexpr StatusCode kStatusCommunicationStatusChanged{0x80000002u};
inline constexpr StatusCode kStatusTransactionRefused{0x80000004u};
inline constexpr StatusCode kStatusNoCommunicationChannel{0x80000010u};
inline constexpr StatusCode kStatusTransactionTimedOut{0x80000016u};
inline constexpr StatusCode kStatusNotConnected{0x80000027u};

// The application data key whose value is the number of open user-interface controls.
inline constexpr wchar_t kActiveControlsCountKey[] = L"ACTIVE_ACTIVEX_COUNT";

inline constexpr DWORD kDefaultTransactionTimeoutMs = 15000;

struct TransactionManagerTimings {
    DWORD idlePollMs = 10;                // longest wait of the idle worker (a new request wakes it)
    DWORD stopWaitSliceMs = 1000;         // one sleep of the stop protocol
    int stopWaitSlices = 9;               // at most this many sleeps while controls are open
    DWORD transactionWaitSliceMs = 1000;  // the time-out is tested once per slice
};

class TransactionManager : public CThread {
public:
    TransactionManager();
    ~TransactionManager() override;

    // CThread
    void ThreadEntry() override;
    void ThreadExit() override;
    void Run() override;
    // Sets the stop flag and the stop event (any thread).
    void StopThread() override;

    // Sends one transaction on the frame's channel and waits for its response (worker thread).
    // kStatusSuccess hands the response (a BSTR) to the caller, who frees it; any other code
    // leaves *response unwritten. A wait ended by the response event without a response (an
    // abort, even one followed by a reconnect, or a null response) is kStatusNotConnected.
    virtual StatusCode ExecuteCommand(wchar_t* invokeId, wchar_t* request, wchar_t** response);
    // The frame's response to the pending transaction (any thread): 0 when taken, 1 when its
    // invoke id is not the pending one (exact comparison).
    long OnTransactionResponse(wchar_t* invokeId, wchar_t* response);

    // The queue. AddRequestToQueue refuses (false) once the stop is requested: the request stays
    // with its issuer. Removal neither completes nor destroys the removed requests.
    //
    // Taking a request back (the issuer, any thread): first RemoveRequestFromQueueByRequestID;
    // true means the request was still queued and the worker will never see it, so the issuer
    // may destroy it. Otherwise Request::Cancel tells the rest: kCancelledTaken means the worker
    // holds it and will still complete it (an asynchronous one reaches its owner, which destroys
    // it), so it must not be destroyed before; kNotCancelled means it was already completed.
    bool AddRequestToQueue(Request* request);
    void RemoveRequestsByInvokeID(const wchar_t* invokeId);
    bool RemoveRequestFromQueueByRequestID(const wchar_t* requestId);
    std::size_t GetQueueSize();

    // Data sources (not owned). Setting a source does not make it current.
    void SetOfflineDataSource(DataSource* dataSource);
    void SetOnlineDataSource(DataSource* dataSource);
    void SwitchDatasource(DatasourceStatus status);
    // Applies the pending change (worker thread).
    void ChangeDatasource();
    DataSource* GetCurrentDataSource();
    // Both do nothing (logged) while no source is current.
    void ExpireAllItemsCache();
    void NotifyApplicationDataChanged(std::wstring key);

    // The business object's count of open user-interface controls (worker thread); 0 when it
    // cannot be had.
    long GetActiveControlsCount();

    // Communication.
    void SetCommunicationCookie(DWORD cookie);
    // Forgets the channel: the worker drops its proxy before its next request.
    void ClearCommunicationCookie();
    void SetCommunicationStatus(CommunicationStatus status);
    CommunicationStatus GetCommunicationStatus() const { return m_communicationStatus; }
    // Ends a transaction under way at once; later ones are refused until the status is set again.
    void AbortCommunication();
    const std::map<std::wstring, CommunicationErrorType>& GetErrorCodes() const { return m_errorCodes; }
    const std::map<CommunicationErrorType, std::wstring>& GetErrorTexts() const { return m_errorTexts; }

    // Set by the business object before the start.
    void SetGlobalInterfaceTable(IGlobalInterfaceTable* table);
    void SetGenericDtmCookie(DWORD cookie) { m_genericDtmCookie = cookie; }
    void SetTransactionTimeout(DWORD timeoutMs) { m_transactionTimeoutMs = timeoutMs; }
    DWORD GetTransactionTimeout() const { return m_transactionTimeoutMs; }
    void SetOwner(CDeviceDtmBase* owner) { m_owner = owner; }
    CDeviceDtmBase* GetOwner() const { return m_owner; }
    void SetTimings(const TransactionManagerTimings& timings) { m_timings = timings; }
    const TransactionManagerTimings& GetTimings() const { return m_timings; }
    // Copied in from the device information; not used here.
    unsigned short m_delayedResponseWaitMs = 1000;
    unsigned short m_delayedResponseTries = 50;

protected:
    // The worker's own proxies (worker thread only).
    CComPtr<IGenericDtm> m_genericDtm;
    CComPtr<ITypeInfoProvider> m_typeInfoProvider;
    CComPtr<IFdtCommunication> m_communication;

private:
    // Pops the next request under the lock and marks it taken; null when the queue is empty or
    // the request popped was cancelled (*cancelled, and it is not touched again).
    Request* TakeNextRequest(bool* cancelled);
    // Runs one request on the current data source and completes it (worker thread).
    void ProcessRequest(Request* request);
    // The road of every taken request: the asking object's data exchange is looked up, process
    // sets the result, and the request is completed (worker thread).
    void CompleteRequest(Request* request, const std::function<void(Request*)>& process);
    // The stop protocol (worker thread).
    void StopProtocol();
    // Completes every request still queued with a failure status (worker thread).
    void CompleteQueuedRequests();
    void ForgetPendingResponse();

    CComAutoCriticalSection m_queueLock;
    DWORD m_genericDtmCookie = 0;
    DWORD m_communicationCookie = 0;  // guarded by m_queueLock
    CComPtr<IGlobalInterfaceTable> m_table;
    CDeviceDtmBase* m_owner = nullptr;
    DataSource* m_currentDataSource = nullptr;              // guarded by m_queueLock
    DataSource* m_onlineDataSource = nullptr;               // guarded by m_queueLock
    DataSource* m_offlineDataSource = nullptr;              // guarded by m_queueLock
    DatasourceStatus m_datasourceStatus = kDatasourceNone;  // guarded by m_queueLock
    PriorityQueue m_queue;                                  // guarded by m_queueLock
    HANDLE m_responseEvent = nullptr;
    HANDLE m_stopEvent = nullptr;
    HANDLE m_statusEvent = nullptr;
    HANDLE m_queueEvent = nullptr;     // auto-reset: set for every request queued
    BSTR m_pendingResponse = nullptr;  // guarded by m_queueLock
    std::wstring m_pendingInvokeId;    // guarded by m_queueLock
    std::atomic<CommunicationStatus> m_communicationStatus{kNotConnected};
    std::atomic<DWORD> m_transactionTimeoutMs{kDefaultTransactionTimeoutMs};
    bool m_releaseCommunication = false;  // guarded by m_queueLock
    bool m_apartmentEntered = false;      // worker thread only
    TransactionManagerTimings m_timings;
    std::map<std::wstring, CommunicationErrorType> m_errorCodes;
    std::map<CommunicationErrorType, std::wstring> m_errorTexts;
};

}  // namespace DtmLib
