#pragma once
// CDeviceDtmBase: the core of a device DTM, one object per business object. It holds what the
// DTM knows at run time (the frame's interfaces, the FDT life-cycle state, the configuration,
// data sources, the transaction manager, open controls, persisted attributes, settings) and
// carries out every call the frame and the DTM's own components make through the business
// object (DtmImpl.h), which forwards each call unchanged to the operation of the same name.
//
// The protocol layer derives from it and the device class from that; only the most derived
// class is instantiated, with new, by the business object, which deletes it through the
// virtual destructor.
//
// Life: constructor (state Created) -> SetGenericDtm -> DtmFinalConstruct (Initialize) ->
// UpdateDtmDeviceTypeID; then the frame drives the life cycle (DtmStateMachine.h). The object
// holds the business object's IGenericDtm, also in the Global Interface Table, from
// SetGenericDtm until NotifyPreparedToRelease: a business object the frame releases without
// PrepareToRelease stays alive.
//
// Every frame operation that the life cycle governs starts with CheckState. Operations whose
// work is not built yet answer E_NOTIMPL (or FALSE through their answer flag) and log so at
// error level.
//
// User-interface thread only (the frame's single-threaded apartment); other threads reach the
// business object and the frame through the Global Interface Table by the cookies kept here.

#include "DtmLib/bo/DtmStateMachine.h"
#include "DtmLib/bo/MessageHandler.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/data/IReadWrite.h"
#include "DtmLib/updown/HandlerThread.h"
#include "DtmLib/worker/Request.h"

#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/automation/ComSupport.h"
#include "platform/fdt/FdtDtm.h"
#include "platform/gendtm/ContainerControl.h"
#include "platform/gendtm/GenericDtm.h"
#include "platform/gendtm/XmlDocument.h"
#include "platform/persist/Persist.h"
#include "platform/registry/Registry.h"
#include "platform/xml/XmlDom.h"

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

struct _DeviceType;
struct _OnlineCompare;

namespace DtmLib {

// A language file's texts by key.
using TranslationTable = std::unordered_map<std::wstring, std::wstring>;

class CHiddenWindow;
class CDTMUserMessage;
class DataSetHandler;
class DownloadHandler;
class UseCaseDefinition;
class SingleDeviceAccess;
struct TransferContext;
class DataSource;
class DtmConfiguration;
class DtmUser;
class PersistManager;
class DeviceInformationDefinition;
class TransactionManager;
enum CommunicationErrorType : int;

// A method host started for a function (the out-of-process user interface of a method).
struct MethodHostRecord {
    CComPtr<IUnknown> m_pInterface;
    int m_functionId = 0;
};

// An FDT version as four numbers.
struct FdtVersionNumbers {
    unsigned short major = 0;
    unsigned short minor = 0;
    unsigned short build = 0;
    unsigned short release = 0;
};

// An FDT version as the configuration declares it.
struct FdtVersionTexts {
    _bstr_t major;
    _bstr_t minor;
    _bstr_t build;
    _bstr_t release;
};

// A validator that the configuration names ("validatorModule"), exported by a module of the
// program folder: the item's name, the business object, a copy of the value (the validator
// clears it), the message for a refused value (set by the validator, freed by the caller) and
// the configuration helper; VARIANT_TRUE accepts the value.
using ValidatorFunction = VARIANT_BOOL (*)(const wchar_t* itemName, IGenericDtm* dtm, VARIANT value, BSTR* message,
                                           DtmConfigurationHelper* helper);

// The text of a BSTR, its whole length; a null BSTR is an empty text.
inline std::wstring BstrText(BSTR text) { return wren::BstrToWString(text); }

// The language of a new instance and the fallback for an unsupported one (English).
inline constexpr LCID kDefaultLanguageId = 0x409;

// The name in the frame's schema folder (lower case) by which the test frame is recognised.
inline constexpr wchar_t kTestFrameName[] = L"probelark";
// The DTM's icon below the data folder, for the information document and the method host.
inline constexpr wchar_t kDeviceIconFile[] = L"images/devicesmall.ico";
// The user level that may look but not change.
inline constexpr wchar_t kObserverLevel[] = L"observer";
// The user level that may operate but not change the device's data set.
inline constexpr wchar_t kOperatorLevel[] = L"Operator";

// Application-data keys served here.
inline constexpr wchar_t kDtmStateMachineKey[] = L"DTM_STATE_MACHINE";

// The connection to the device (_ConnectionStatus); the transaction manager keeps the first
// three of its own.
enum ConnectionStatus : long {
    kConnectionNotConnected = 0,
    kConnectionConnected = 1,
    kConnectionAborted = 2,
    kConnectionInvalidDevice = 3,
};

// What the DTM knows of the identity of the device behind the channel (_DeviceIdentity). Only a
// verified device is read, written or transferred; the DTM's own identity read goes ahead.
enum class DeviceIdentity : int {
    Unchecked,   // no connect answered yet
    Pending,     // connected, the identity read has not come back
    Verified,    // the device is the one the DTM serves (or the check is switched off)
    Invalid,     // another device
    Unreadable,  // the identity read failed: the device is not known
};

// The ids (invoke id and request id at once) of the DTM's own background reads, whose results
// the business object receives itself.
inline constexpr wchar_t kDeviceValidationRequestId[] = L"Generic dtm device validation callback";
inline constexpr wchar_t kFeaturesReadRequestId[] = L"Features Read";

// Status codes of the data access.
inline constexpr StatusCode kStatusNotInCache{0x80000012u};
inline constexpr StatusCode kStatusWaitTimedOut{0x80000016u};
inline constexpr StatusCode kStatusRecordInfoMissing{0x80000028u};
inline constexpr StatusCode kStatusRejectedNoManager{0x80000029u};
inline constexpr StatusCode kStatusLockRefused{0x8000002Bu};
inline constexpr StatusCode kStatusQueueRefused{0x80004005u};
// The answer of the COM cache read when an item has no cached value.
inline constexpr HRESULT kNotInCacheResult = static_cast<HRESULT>(0xE0000001u);
// The time a synchronous request may stay queued before its caller gives up.
inline constexpr unsigned long kSyncRequestTimeoutMs = 20000;

class CDeviceDtmBase : public IReadWrite, public IMessageHandler, public RequestOwner {
public:
    CDeviceDtmBase();
    ~CDeviceDtmBase() override;
    CDeviceDtmBase(const CDeviceDtmBase&) = delete;
    CDeviceDtmBase& operator=(const CDeviceDtmBase&) = delete;

    // IReadWrite
    using IReadWrite::ReadDataFromCache;
    using IReadWrite::ReadItem;
    using IReadWrite::WriteDataToCache;
    StatusCode ReadItems(ItemCollection& items, ItemValueResultCollection& results) override;
    StatusCode ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results) override;
    long WriteDataToCache(ItemValueCollection values) override;

    // Set-up by the business object, in this order.
    void SetGenericDtm(IDtm* owner);
    void DtmFinalConstruct(const std::wstring& registryKey);
    // Lets go of what SetGenericDtm took (the business object's interfaces, its entry in the
    // Global Interface Table): a business object whose creation failed is deleted at once, and
    // must not be released from its own destructor.
    void ReleaseGenericDtm();
    // 1 on success, 0 when the configuration could not be loaded.
    virtual int Initialize(const std::wstring& registryKey);
    void UpdateDtmDeviceTypeID(BSTR identifier, BSTR version);
    // At the business object's final release.
    void DtmFinalRelease();

    // The life-cycle state. SetDtmState does not check the transition: its callers do.
    DtmState GetDtmState() const { return _DtmState; }
    void SetDtmState(DtmState state);

    // IDtm
    HRESULT Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result);
    HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result);
    HRESULT Config(BSTR userInformation, VARIANT_BOOL* result);
    HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result);
    HRESULT PrepareToRelease(VARIANT_BOOL* result);
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result);
    HRESULT ReleaseCommunication(VARIANT_BOOL* result);
    HRESULT PrepareToDelete(VARIANT_BOOL* result);
    HRESULT SetLanguage(LONG languageId, VARIANT_BOOL* result);
    HRESULT GetFunctions(BSTR operationPhase, BSTR* functions);
    HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result);
    HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result);
    virtual HRESULT Import(IStream* stream, VARIANT_BOOL* result);
    virtual HRESULT Export(IStream* stream, VARIANT_BOOL* result);
    // IDtm2
    HRESULT Environment2(BSTR systemTag, IFdtContainer* container, BSTR frameInformation, VARIANT_BOOL* result);
    HRESULT SetSystemGuiLabel(BSTR systemGuiLabel, VARIANT_BOOL* result);
    // 1 when the frame information is rejected, 0 when it is taken.
    long HandleFrameInfo(BSTR frameInformation);
    HRESULT HandleParentInformation(BSTR parentInformation);

    // IDtmInformation, IDtmInformation2, IDtmDocumentation, IDtmActiveXInformation
    HRESULT GetInformation(BSTR* information);
    HRESULT GetDeviceIdentificationInformation(BSTR deviceTypeId, BSTR protocolId, BSTR* identification);
    virtual HRESULT GetDocumentation(BSTR functionCall, BSTR* documentation);
    HRESULT GetActiveXGuid(BSTR functionCall, BSTR* clsid);
    HRESULT GetActiveXProgId(BSTR functionCall, BSTR* progId);

    // IDtmParameter, IDtmOnlineParameter
    HRESULT GetParameters(BSTR parameterPath, BSTR* parameters);
    HRESULT SetParameters(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result);
    HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result);
    HRESULT DownloadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result);
    HRESULT UploadRequest(BSTR invokeId, BSTR parameterPath, VARIANT_BOOL* result);

    // IFdtCommunicationEvents, IFdtCommunicationEvents2, IDtmChannel
    HRESULT OnAbort(BSTR communicationReference);
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response);
    HRESULT OnConnectResponse2(BSTR invokeId, BSTR parentInformation, BSTR response);
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response);
    // In state CommunicationSet hands the response to HandleTransactionResponse; otherwise
    // the response is dropped.
    virtual HRESULT OnTransactionResponse(BSTR invokeId, BSTR response);
    HRESULT GetChannels(IFdtChannelCollection** channels);

    // IDtmOnlineDiagnosis, IDtmDiagnosis
    HRESULT Compare(BSTR* compareResult);
    HRESULT GetDeviceStatus(BSTR* deviceStatus);
    HRESULT Verify(VARIANT_BOOL* result);
    HRESULT InitCompare(BSTR systemTag, VARIANT_BOOL* result);
    HRESULT Compare(VARIANT_BOOL* result);
    HRESULT ReleaseCompare(VARIANT_BOOL* result);

    // IFdtEvents
    HRESULT OnChildParameterChanged();
    HRESULT OnParameterChanged(BSTR systemTag, BSTR parameterDocument);
    HRESULT OnLockDataSet(BSTR systemTag, BSTR userName);
    HRESULT OnUnlockDataSet(BSTR systemTag, BSTR userName, VARIANT_BOOL* result);

    // IDtmSingleDeviceDataAccess
    HRESULT CancelRequest(BSTR invokeId, VARIANT_BOOL* result);
    HRESULT ItemListRequest(BSTR invokeId);
    HRESULT ReadRequest(BSTR invokeId, BSTR itemSelectionList);
    HRESULT WriteRequest(BSTR invokeId, BSTR itemList);

    // IPersistPropertyBag, IPersistStreamInit
    HRESULT InitNew();
    HRESULT Load(IPropertyBag* propertyBag, IErrorLog* errorLog);
    HRESULT Save(IPropertyBag* propertyBag);
    HRESULT IsDirty();
    HRESULT Load(IStream* stream);
    HRESULT Save(IStream* stream);
    HRESULT GetSizeMax(ULARGE_INTEGER* size);
    virtual HRESULT WriteToStream(PersistManager& persist);
    virtual HRESULT ReadFromStream(PersistManager& persist);

    // IGenericDtm: user-interface controls
    HRESULT GetFrameApplication(IUnknown** frame);
    HRESULT OpenActiveXControl(int functionId);
    HRESULT OpenDialogActiveXControl(int functionId);
    HRESULT CloseActiveXByInvokeID(BSTR invokeId);
    HRESULT CloseActiveXByInvokeIDInternal(const std::wstring& invokeId);
    HRESULT RegisterActiveX(IDispatch* control, BSTR invokeId);
    HRESULT CloseActiveX(IDtmContainerControl* control);
    HRESULT ReleaseActiveX(BSTR invokeId);
    HRESULT CloseAllActiveXControls();
    HRESULT DtmFunctionCall(BSTR moduleName, BSTR functionName, BSTR argument);
    HRESULT GetDtmContainerControl(BSTR invokeId, IDtmContainerControl** control);
    virtual HRESULT NotifyModule(int unused, int functionId, int notification);
    virtual HRESULT NotifyPage(int first, int functionId, BSTR page, int last);
    virtual HRESULT RefreshItems(SAFEARRAY* items);

    // IGenericDtm: frame accessors, validation, messages
    HRESULT Validate(BSTR itemName, VARIANT value, BSTR* message, VARIANT_BOOL* accepted);
    HRESULT GetSystemTag(BSTR* systemTag);
    HRESULT GetCommunicationDtm(IUnknown** communication);
    HRESULT GetDtmInstanceManager(IUnknown** manager);
    virtual HRESULT SaveRequest(VARIANT_BOOL* result);
    virtual HRESULT UserDialog(BSTR userMessage, BSTR* answer);
    virtual HRESULT ShowUserDialog(BSTR messageType, BSTR buttons, BSTR defaultButton, BSTR title, BSTR message,
                                   BSTR* answer);
    virtual HRESULT ReportErrorMessageToFrame(BSTR message);

    // IGenericDtm: paths, files, documents, configuration, strings
    HRESULT GetCommunicationReference(BSTR* communicationReference);
    HRESULT GetAppPath(BSTR* path);
    HRESULT GetAppDataPath(BSTR* path);
    HRESULT GetFileContentAsBSTR(BSTR fileName, BSTR* text, VARIANT_BOOL useCache);
    HRESULT Parse(BSTR progId, BSTR xml, IXmlObject** object);
    HRESULT GetElementXml(BSTR section, BSTR element, BSTR* xml);
    HRESULT GetSectionXml(BSTR section, BSTR* xml);
    HRESULT GetUseCaseNameByID(BSTR useCaseId, BSTR* name);
    HRESULT GetString(BSTR key, BSTR* text);
    virtual HRESULT GetRecordInfo(BSTR recordName, IRecordInfo** recordInfo);
    virtual HRESULT GetProtocolErrorDescription(LONG code, BSTR* text);

    // IGenericDtm: logging under the logger named by source
    HRESULT Fatal(BSTR source, BSTR text);
    HRESULT Error(BSTR source, BSTR text);
    HRESULT Debug(BSTR source, BSTR text);

    // IGenericDtm, IGenericDtm1, IGenericDtm2: data access
    HRESULT ReadAsync(SAFEARRAY* items, BSTR invokeId, BSTR requestId);
    HRESULT ReadSync(SAFEARRAY* items, SAFEARRAY** results, ULONG* status);
    virtual HRESULT WriteSync(SAFEARRAY* values, SAFEARRAY** results, ULONG* status);
    HRESULT ReadSyncWithoutMessage(SAFEARRAY* items, SAFEARRAY** results, ULONG* status);
    HRESULT ReadDataFromCache(SAFEARRAY* items, SAFEARRAY** results, ULONG* status);
    HRESULT ReadAsync2(SAFEARRAY* items, BSTR invokeId, BSTR requestId, int priority);
    HRESULT WriteAsync2(SAFEARRAY* values, BSTR invokeId, BSTR requestId, int priority);
    HRESULT RemoveRequestFromQueueByRequestID(BSTR requestId);
    HRESULT GetDtmDataExchangeCallback(BSTR invokeId, IDtmDataExchange** dataExchange);
    // The business object's own read results (IDtmDataExchange::ReadAsyncCallback).
    HRESULT HandleOwnReadResults(SAFEARRAY* results, LPWSTR requestId, ULONG status);
    HRESULT EvaluateExpression(BSTR expression, VARIANT_BOOL* result);

    // IGenericDtm: offline data set, upload and download, device validity
    virtual HRESULT ReadOffLineItems(SAFEARRAY* items, SAFEARRAY** results);
    virtual HRESULT WriteOffLineItems(SAFEARRAY* values, SAFEARRAY** results);
    virtual HRESULT GetModifiedOffLineItems(SAFEARRAY** items);
    virtual HRESULT SetOffLineFile(BSTR path);
    virtual HRESULT GetUserLevel(BSTR* userLevel);
    virtual HRESULT UploadFinished(BSTR invokeId, LONG status);
    virtual HRESULT SetAllDataLoaded(BSTR invokeId, VARIANT_BOOL success);
    virtual HRESULT DeviceValidityCallBack(SAFEARRAY* results, int readOk);
    virtual HRESULT FdtDeviceTypeSupported(BSTR busCategory, VARIANT_BOOL* result);
    virtual HRESULT IsLanguageSupported(LONG languageId, VARIANT_BOOL* result);

    // IGenericDtm: application data and channel data
    virtual HRESULT HandleGetApplicationData(BSTR key, VARIANT* value, VARIANT_BOOL* found);
    virtual HRESULT HandleSetApplicationData(BSTR key, VARIANT value, VARIANT_BOOL* found);
    virtual HRESULT HandleGetChannelData(BSTR context, BSTR protocolId, BSTR channelId, BSTR* document);
    virtual HRESULT HandleSetChannelData(BSTR context, BSTR protocolId, BSTR channelId, BSTR document,
                                         VARIANT_BOOL* found);
    virtual HRESULT GetMenuItem(BSTR itemName, VARIANT* value);

    // IGenericAuditTrail
    HRESULT StartAuditSequence(VARIANT_BOOL* result);
    HRESULT EndAuditSequence(VARIANT_BOOL* result);
    HRESULT AuditTrailEvent(BSTR eventDocument);

    // IGenericDtmExternal
    virtual HRESULT GetFunctionCallDocument(int functionId, BSTR* functionCall);
    virtual HRESULT GetMeta(int functionId, BSTR* meta);
    virtual HRESULT RegisterMethodHost(IUnknown* host, BSTR invokeId, int functionId);
    virtual HRESULT UnRegisterMethodHost(BSTR invokeId);
    virtual HRESULT GetMethodHostByInvokeId(int functionId, IUnknown** host);
    virtual HRESULT IsPrivateDialogEnabled(VARIANT_BOOL* enabled);

    // Online communication (DeviceDtmBaseCommunication.cpp). The transaction manager reports
    // the communication error of each transaction (worker thread): the text reaches the frame
    // once per change of the type.
    void SetCommunicationErrorType(CommunicationErrorType type, const std::wstring& message);
    HRESULT DisconnectRequest();
    long GetConnectionStatus() const { return _ConnectionStatus; }

    // Device validity (DeviceDtmBaseCommunication.cpp). The protocol layer starts the check
    // after a successful connect (IdentifyConnectedDevice); reads, writes and transfers reach the
    // device only once it is verified.
    void IdentifyConnectedDevice();
    DeviceIdentity GetDeviceIdentity() const { return _DeviceIdentity; }
    virtual bool ValidateSoftwareRevisions(std::wstring revision, DeviceInformationDefinition* deviceInfo);
    virtual bool ValidateHardwareRevisions(std::wstring revision, DeviceInformationDefinition* deviceInfo);
    void ReportInvalidDevice(const std::wstring& message);

    // Synchronous reads and writes (DeviceDtmBaseSyncAccess.cpp). The forms with a message loop
    // serve the user-interface thread, the others worker threads without one.
    StatusCode ReadItemsWithoutMessageQueue(ItemCollection& items, ItemValueResultCollection& results);
    StatusCode ReadItemWithoutMessageQueue(const Item& item, ItemValueResult& result);
    StatusCode WriteItems(ItemValueCollection& values, ItemResultCollection& results);
    StatusCode WriteItemsWithoutMessageLoop(ItemValueCollection& values, ItemResultCollection& results);
    StatusCode WriteItem(const ItemValue& value, ItemResult& result);
    // 1 when the request is done, 0 when the wait ended first (still queued after the time-out,
    // Zombie state, no request).
    int WaitWithMessageLoop(Request* request, unsigned long timeoutMs);
    int WaitWithoutMessageLoop(Request* request, unsigned long timeoutMs);

    // Asynchronous requests (DeviceDtmBaseAsyncAccess.cpp). Every admitted request is pending
    // under its request id until it completes or is cancelled.
    bool PutRequestInQueue(Request* request);
    void RemovePendingRequest(const std::wstring& requestId);
    Request* FindPendingRequest(const std::wstring& requestId);
    // RequestOwner: the completions of asynchronous requests (worker thread).
    void ReadAsyncCallback(DtmReadRequest* request) override;
    void WriteAsyncCallback(DtmWriteRequest* request) override;
    void SetDataSourceStatus(long status);

    // Value cache, offline items, conditions and features (DeviceDtmBaseCache.cpp).
    ItemValueResult GetCachedItem(const std::wstring& name);
    StatusCode ReadOffLineItems(ItemCollection& items, ItemValueResultCollection& results);
    StatusCode ReadOffLineItem(const Item& item, ItemValueResult& result);
    void ReadFeatures(ItemCollection items);
    void ReadFeature(const std::wstring& name);
    virtual long FeaturesReadCallback(SAFEARRAY* results);
    void RefreshRelationItems(ConfigurationElementDefinition& itemDefinition);

    // The end of the release road: the transaction worker calls it (through the business
    // object) once it has stopped, PrepareToRelease itself when there is no worker.
    HRESULT NotifyPreparedToRelease();
    // Revokes the cookie from the Global Interface Table and zeroes it.
    HRESULT RevokeInterfaceFromGlobal(DWORD& cookie);

    // The hidden message window, created on first use.
    CHiddenWindow* GetHiddenWindow();
    // The frame that shows the user messages of upload and download handlers, created on first
    // use (on the user-interface thread).
    CDTMUserMessage* GetUserMessage();
    // IMessageHandler: the deferred close of a control (WM_DTM_CLOSE_ACTIVEX) and the drop of the
    // method hosts whose deliveries failed (WM_DTM_DROP_METHOD_HOSTS).
    void HandleMessage(UINT message, void* parameter) override;

    DataSetHandler* GetDataSetHandler() const { return _DataSetHandler.get(); }
    TransactionManager* GetTransactionManager() const { return _TransactionManager; }

    // Upload and download (DeviceDtmBaseTransfers.cpp). A handler clears the running flag when
    // it ends (any thread).
    void ClearUpDownloadRunning() { _IsUpDownloadRunning = false; }
    bool IsUpDownloadRunning() const { return _IsUpDownloadRunning; }
    // The download handler's step from reading the offline data set to writing the device (its
    // thread): false when a cancel came first, which the download then obeys. A cancel that
    // comes after it is refused, since the write is not interrupted.
    bool BeginTransferWrite();
    // An upload's reads begin and end: the online data source's transfer hooks (nothing without
    // a source).
    void BeginTransfer();
    void EndTransfer();
    // The handlers started and not ended yet.
    int RunningHandlers() const { return *_RunningHandlers; }

    // Settings (DeviceDtmBaseSettings.cpp): the folder of the log files.
    std::wstring GetLogDirectory() const;

    // Data files (DeviceDtmBaseDocuments.cpp): the text of a file of the data folder, cached
    // once read. False, with an empty text, when the file cannot be read; a failed read is not
    // cached, so the next call tries again. Any thread: the HART worker's commands read their
    // templates through it while the business object's thread reads its own files.
    bool GetFileContent(const std::wstring& fileName, BSTR* text);

    // Localised strings (DeviceDtmBaseStrings.cpp). A key without translation stands for itself.
    bool LoadLocalizationStrings(int languageId);
    std::wstring GetString(const std::wstring& key);
    std::wstring GetLocalizedString(const std::wstring& key);
    // The item that holds the item's unit ("unitItem"); empty without a definition.
    std::wstring GetUnitItemName(const std::wstring& itemName);
    // 1 when the DTM information lists the language, else 0.
    int IsValidLanguageID(long languageId) const;

    // DTM information and functions (DeviceDtmBaseInformation.cpp, DeviceDtmBaseFunctions.cpp).
    // The bus category (any letter case) is one the DTM information lists.
    bool IsFdtDeviceTypeSupported(const std::wstring& busCategory) const;
    // False only when the functions document of the connection state says the function is not
    // printable.
    bool IsPrintEnabledForFunctionID(const std::wstring& functionId);

    // Messages to the frame (DeviceDtmBaseMessages.cpp). ShowProgress uses the frame's events
    // interface directly (user-interface thread; nothing before the environment);
    // ReportErrorToFrame may be called on any thread: it takes the frame from the Global
    // Interface Table.
    virtual HRESULT GetUserDialogResult(BSTR userMessage, BSTR* pressedButton);
    void ShowProgress(unsigned int percentage, const std::wstring& text, VARIANT_BOOL show);
    void ReportErrorToFrame(const std::wstring& message);
    // A damaged data file the DTM goes on without (the translated texts, a schema, the logging
    // configuration): logged, and told to the frame once per instance, at once when the frame's
    // events interface is there (user-interface thread), else when Environment brings it.
    void ReportDataFileFault(const std::wstring& message);
    // The frame's events interface for the calling thread, from the Global Interface Table;
    // null (hr tells why) when it cannot be had.
    CComPtr<IDtmEvents> FrameEventsFromGlobal(HRESULT& hr);

    // Life cycle (DeviceDtmBaseLifeCycle.cpp): a notification code for the control registered
    // under the invoke id, if any.
    void NotifyActiveX(std::wstring invokeId, int code);
    // 1 for the texts of infinities and undefined values ("1.#INF", "NaN"), else 0.
    static int IsNotANumber(std::wstring text);

protected:
    // Hooks of the protocol layer and the device class.
    virtual void InitializeDataSource() = 0;
    virtual void InitializeProtocolConfiguration() = 0;
    virtual void InitializeProtocolErrorDescription();
    virtual void OnCommunicationSet() = 0;
    virtual HRESULT HandleGetParameter(BSTR parameterPath, BSTR* parameters) = 0;
    virtual HRESULT HandleSetParameter(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result) = 0;
    virtual int ExtendInformationDocument(IXmlObject* information) = 0;
    virtual HRESULT HandleConnectResponse(BSTR invokeId, BSTR response) = 0;
    virtual IXmlObject* PrepareConnectRequest() = 0;
    virtual IXmlObject* PrepareDisConnectRequest() = 0;
    // The device status item read from the device.
    virtual StatusCode GetDeviceStatus() = 0;
    virtual HRESULT HandleGetChannelsCollection(IFdtChannelCollection** channels) = 0;
    virtual HRESULT HandleTransactionResponse(BSTR invokeId, BSTR response) = 0;
    virtual HRESULT HandleDeviceIdentificationInformation(BSTR deviceTypeId, BSTR protocolId, BSTR* identification) = 0;
    // 1: the default channels are created (none here).
    virtual int InitializeChannels(int mode);
    virtual int ReleaseChannels();
    virtual int GetFeatureItems(ItemCollection& items);
    virtual int AddHelpDocument(BSTR* functions);
    virtual int IsValidDevice();
    virtual int InitializeCommunication();
    virtual HRESULT WriteSyncWithoutMessageLoop(SAFEARRAY* values, SAFEARRAY** results, ULONG* status);
    // A new transaction manager owned by this object, not started.
    virtual TransactionManager* CreateTransactionManager();
    virtual int ReservedHook() = 0;

    // The state check of a life-cycle operation: *answer (when given) is FALSE first; empty
    // when the operation is accepted, else its refusal (logged).
    [[nodiscard]] std::optional<HRESULT> CheckState(DtmOperation operation, VARIANT_BOOL* answer = nullptr) const;

    // Registry settings and logging (DeviceDtmBaseSettings.cpp).
    void UpdateRegistryInfo(const std::wstring& registryKey);
    void SetUpLogging();
    // The text of a value of an open key, of any length; false when it cannot be read as text.
    static bool ReadRegistryText(HKEY key, const wchar_t* valueName, std::wstring& text);

    // Configuration, record types and schemas (DeviceDtmBaseDocuments.cpp).
    long LoadTypeLibrary();
    HRESULT LoadType(const std::wstring& recordName, REFGUID recordGuid);
    long LoadConfiguration(const std::wstring& path);
    HRESULT CreateSchemaCache();
    // 1 when the folder was walked (now or before), 0 when it cannot be opened.
    int InitializeSchemaCache(const std::wstring& folder);
    int FindFileAndAddToSchemaCache(const std::wstring& folder);
    // Removes every namespace added from the collection and lets it go; a failure is logged as
    // failurePrefix, the namespace and the HRESULT.
    void ReleaseSchemaCache(const std::wstring& failurePrefix);
    // Parse of a document of the FDT document library by its class name ("DtmInformation"):
    // the object in document when it was created and parsed; otherwise the failure (E_FAIL when
    // no object came) and no object. Callers log their own texts.
    [[nodiscard]] HRESULT ParseDocument(const wchar_t* className, BSTR xml, CComPtr<IXmlObject>& document);

    // DTM information (DeviceDtmBaseInformation.cpp).
    void InitializeDtmInformation();
    void LoadDtmInformation();
    // The upper-case texts of the bus categories or languages of a device type document; the
    // failure of the property (E_FAIL when it gave no array).
    enum class DeviceTypeList { BusCategories, Languages };
    [[nodiscard]] static HRESULT ReadDeviceTypeList(_DeviceType* deviceType, DeviceTypeList list,
                                                    std::vector<std::wstring>& entries);
    // "DtmInformation.xml" for a frame that reported an FDT release, else "DtmInformation1_2.xml".
    const wchar_t* InformationTemplateName() const;

    // Functions documents (DeviceDtmBaseFunctions.cpp): the document of the connection state.
    const wchar_t* FunctionsDocumentName() const;

    // Frame environment (DeviceDtmBaseEnvironment.cpp).
    void ApplyDeviceInformation();
    void UpdateFDTVersion();

    // Localised strings (DeviceDtmBaseStrings.cpp).
    void ClearLocalizationStrings();
    // The translation of the key, from the cache or the language document (any thread); none
    // when the document has no entry for it, a miss then cached as the key itself if cacheMiss.
    std::optional<std::wstring> LookUpString(const std::wstring& key, bool cacheMiss);

    // Life cycle (DeviceDtmBaseLifeCycle.cpp): empties the configuration helper's caches, which
    // deletes the configuration root it holds.
    void ClearConfigurationCaches();

    // Persistence (DeviceDtmBasePersistence.cpp): the common part of the two forms of Load and
    // Save, the unlock of the data set after a save, and the frame's notice that the
    // parameters changed.
    HRESULT LoadFrom(PersistManager& persist, DtmState before);
    void RestoreAfterFailedLoad(IStream* snapshot, DtmState before);
    // True (logged) once PrepareToRelease has let the instance's data go.
    bool IsReleased(const char* operation) const;
    HRESULT SaveTo(PersistManager& persist);
    void UnlockAfterSave();
    void NotifyParameterChange();

    // The background read of the feature items (GetFeatureItems), which refreshes the cache.
    void ReadDeviceFeatures();
    // Creates the transaction manager, hands it what it needs and starts its worker; false
    // (logged, nothing kept) when it cannot be started.
    bool StartTransactionManager();
    // Tells the worker to stop and forgets the manager, which ends and disposes of itself;
    // false when there was none.
    bool StopTransactionManager();
    // Drops the method hosts whose process has ended.
    void PollDtmMethodHostAndRemove();

    // Upload, download and single-device handlers (DeviceDtmBaseTransfers.cpp).
    virtual DownloadHandler* CreateDownloadHandler();
    void UpdateCacheFromOfflineDataSource();
    void UpdateOfflineDataSourceFromCache();
    // What every handler is given; the event is the handler's to close when ownsEvent.
    HandlerSetup MakeHandlerSetup(const std::wstring& invokeId, HANDLE cancelEvent, bool ownsEvent);
    TransferContext MakeTransferContext() const;
    // Starts the handler's thread; false (the handler deleted, logged as failure) when it does
    // not start.
    bool StartHandler(HandlerThread* handler, const char* failure);
    // A new manual-reset event, not signalled.
    static HANDLE NewCancelEvent();
    // Connects when not connected and waits for the device and its identity check (pumping);
    // true when connected to a verified device. An invalid device is not connected again.
    // waitPendingFirst: a pending connect is waited for before a new one is started.
    bool EstablishCommunication(const char* operation, bool waitPendingFirst);
    void ConnectForTransfer(const std::string& name, bool waitPendingFirst);
    // Device identity (DeviceDtmBaseCommunication.cpp): the new state, which wakes the waits for
    // it; the wait (pumping) while the check is pending, true when the device is verified; the
    // identity read that failed (the DTM goes offline); whether a request of that id may reach
    // the device now (any thread).
    void SetDeviceIdentity(DeviceIdentity identity);
    bool WaitForDeviceIdentity(unsigned long timeoutMs);
    void DeviceNotIdentified(ULONG status);
    // Reports the message and tells the frame that the DTM is offline and its functions changed
    // (any thread: the frame comes from the Global Interface Table).
    void TellFrameOffline(const std::wstring& message, const char* operation);
    // The device stopped answering while connected (any thread): on the user-interface thread the
    // DTM counts as no longer connected (kConnectionAborted), tells the frame so and has every
    // open screen read again, so that each shows at once that the device does not answer.
    void NoticeDeviceLost();
    void HandleDeviceLost();
    // The offline data set changed (any thread): on the user-interface thread every open user
    // interface shows it again on its pages that show the data set. Changes that come while the
    // notice is under way share it.
    void NoticeOfflineDataChanged();
    void HandleOfflineDataChanged();
    bool IsDeviceAccessAllowed(const std::wstring& requestId) const;
    // Refuses a transfer while another one runs (reported to the frame); true when one runs.
    bool RefuseSecondTransfer(const char* operation);
    // The frame's message when the user's level may not change the device: names the level.
    std::wstring UserLevelRefusalText() const;
    // Waits for the event while pumping, on the wait clock: 1 when signalled, 0 after timeoutMs.
    int WaitForEvent(HANDLE event, unsigned long timeoutMs);
    // The walk of the online compare over the upload list (DeviceDtmBaseDiagnosis.cpp).
    void CompareWithDevice(_OnlineCompare* compare);
    // Documentation (DeviceDtmBaseDocumentation.cpp): the function id of a function-call
    // document ("0" without one); a condition by name, from or into the call's cache (none when
    // it cannot be evaluated); the header, the screens and one print group of the document.
    std::wstring GetFunctionCallID(BSTR functionCall);
    std::optional<bool> IncludeTest(const std::wstring& condition, std::map<std::wstring, bool>& cache);
    virtual HRESULT SetRootElement(IGenericDtmDocument* document, const std::wstring& title);
    void PrintScreens(IGenericDtmDocument* document, UseCaseDefinition& useCase);
    HRESULT SetDocumentVariables(IGenericDtmDocument* document, std::wstring groupName,
                                 std::map<std::wstring, bool>& cache);
    // The display text of an item's value (empty when the read failed; status tells): full adds
    // the rules of the printed item itself (bits as they are, floats formatted).
    std::wstring GetItemValue(const std::wstring& name, std::map<std::wstring, bool>& cache, StatusCode& status,
                              bool full);
    // The translated label of the enumeration entry whose code is the value text.
    std::wstring GetEnumerationString(const std::wstring& enumeration, const std::wstring& valueText,
                                      std::map<std::wstring, bool>& cache);
    // User-interface controls (DeviceDtmBaseControls.cpp): the function-call document of a
    // function (null when it cannot be built); the use case of a function id; whether a use case
    // of that operational mode may open now; the class of the function in a call document.
    BSTR BuildFunctionCallDocument(int functionId);
    UseCaseDefinition* FindUseCase(const std::wstring& functionId);
    bool IsFunctionAvailable(const std::wstring& mode) const;
    HRESULT ClassOfFunction(BSTR functionCall, BSTR* answer, bool progId);
    // 0 when the popup screen may open (its id is then listed), 1 when refused (the user is told).
    int IsPopUpOpen(std::vector<long>& popups, int functionId, int popupOnPopup);
    // True when the invoke id is a method host's, which is asked to close its window.
    bool AskHostToClose(const std::wstring& invokeId, const char* operation);
    // Undoes the one-method and popup bookkeeping of a control's function; mode becomes the use
    // case's operational mode.
    void UndoPopupBookkeeping(IDtmContainerControl* control, std::wstring& mode);
    // Clears the online (offline) user-interface flag once no control of that operational mode is
    // open and no navigation container holds its handle.
    void ForgetGuiRequestsOfClosedModes();
    // Forgets the pending requests of a released control.
    void DropPendingRequestsOf(const std::wstring& invokeId);
    IDtmContainerControl* FindContainerByFunctionId(int functionId);
    // Method hosts (DeviceDtmBaseMethodHost.cpp): the INI text of the host window of a function;
    // the removal of a method host whose process has ended, with its control.
    std::wstring MethodHostIni(int functionId);
    void RemoveActiveXHostReferences(const std::wstring& invokeId);
    // A delivery to the DTM's own method host failed (any thread): the host is dropped on the
    // user-interface thread, at the latest before the next delivery is looked up.
    void DropFailedMethodHost(const std::wstring& invokeId);
    void RemoveFailedMethodHosts();
    // Single-device requests (DeviceDtmBaseSingleDevice.cpp): starts the handler with a new
    // cancel event entered under the invoke id; false when it did not start.
    bool CreateSingleDeviceRequestHandler(SingleDeviceAccess* handler, const std::wstring& invokeId);
    // The ids the frame's selection document selects; none when it does not parse or selects
    // nothing.
    std::optional<std::vector<short>> GetDtmSelectionItemIDs(BSTR selection);
    // Pumps until the counted handlers have ended (at most the time limit); cancels first
    // when told to.
    void WaitForHandlers(const RunningHandlerCount& count, bool cancel);

    // Stubs' answers to a caller: logged at error level; E_NOTIMPL, or S_OK with the answer
    // flag FALSE.
    static HRESULT NotImplemented(const char* operation);
    static HRESULT RefuseNotImplemented(const char* operation, VARIANT_BOOL* answer);
    // A step that is not built yet and that its operation goes on without (logged at warning
    // level).
    static void NotAvailable(const char* step);

    // Online communication: the unsaved-changes question before a connect or disconnect
    // (true: go on); the connect request failed or was not sent; the test frame.
    bool CheckUnsavedChanges();
    int ConnectFailed();
    bool IsTestFrame() const;
    // The revision test of ValidateSoftwareRevisions (software) and ValidateHardwareRevisions.
    bool ValidateRevision(const std::wstring& revision, DeviceInformationDefinition* deviceInfo, bool software);
    // Drops the channel: the transaction manager forgets it, the cookie is revoked, the offline
    // source becomes current.
    void DetachCommunication();

    // Synchronous requests: the reads' common road; a write through the frame's data-set lock
    // with one of the two waits; a request whose wait ended early is taken back. A finished
    // request is freed as soon as its caller has its result; one abandoned while the worker
    // holds it is kept until the worker lets it go (FreeReleasedRequests) or the release.
    StatusCode ReadItemsWaiting(ItemCollection& items, ItemValueResultCollection& results, bool messageLoop);
    HRESULT WriteSyncWaiting(SAFEARRAY* values, SAFEARRAY** results, ULONG* status, bool messageLoop,
                             const char* operation);
    StatusCode WriteItemsThrough(ItemValueCollection& values, ItemResultCollection& results, bool messageLoop);
    void AbandonRequest(Request* request);
    void KeepAbandonedRequest(Request* request);
    void FreeReleasedRequests();
    // The business object's record information, for the C++ entry points; null when missing.
    CComPtr<IRecordInfo> RecordInfoFromProvider(const wchar_t* recordName);
    // The performance counter the waits measure time by (tests replace it).
    virtual LONGLONG QueryWaitCounter();

    // Members, by the concern that owns them.
    std::map<std::wstring, std::unique_ptr<MethodHostRecord>> _DtmExternalHostMap;
    std::atomic<bool> _IsUpDownloadRunning{false};
    // Set by the device class when the user may choose the items to download.
    bool _SelectableDownloadList = false;
    RunningHandlerCount _RunningHandlers = std::make_shared<std::atomic<int>>(0);
    RunningHandlerCount _RunningUploads = std::make_shared<std::atomic<int>>(0);
    // Uploads and downloads whose handlers have not ended: one at a time.
    RunningHandlerCount _RunningTransfers = std::make_shared<std::atomic<int>>(0);
    // The running transfer's phase (kTransferReading, kTransferWriting, kTransferCancelled).
    std::atomic<int> _TransferPhase{0};
    std::atomic<DeviceIdentity> _DeviceIdentity{DeviceIdentity::Unchecked};
    // Manual reset: set while the identity is not pending.
    HANDLE _EventIdentified = nullptr;
    std::wstring _FrameSchemaPath;
    std::vector<std::wstring> _DownloadItems;
    std::vector<long> _CheckedBoxes;
    long _DownloadListFlag = 0;
    long _WriteFromDtm = 1;
    std::wstring _OperationalMode;
    std::wstring _CurrentProgId;
    bool _OfflineGuiRequested = false;
    bool _OnlineGuiRequested = false;
    std::wstring _OnlineUiHandle;
    std::wstring _OfflineUiHandle;
    bool _CheckIsDirty = false;
    // Where the open user interfaces' unsaved edits go on Apply, as they published it: a question
    // about them names the DTM's data set only when every one said so.
    enum class DirtyEditsTarget { Unknown, Device, DataSet };
    DirtyEditsTarget _DirtyEditsTarget = DirtyEditsTarget::Unknown;
    bool _CompareInitialized = false;
    CComBSTR _CompareSystemTag;
    GUID _InstanceGuid{};
    std::wstring _InstanceId;
    long _PrivateDialogEnabled = 0;
    LCID m_languageId = 0;
    CComPtr<IFdtContainer> _FdtContainer;
    CComPtr<IDtmEvents> _DtmEventsPtr;
    CComPtr<IFdtDialog> _FdtDialog;
    DtmState _DtmState = DtmState::Created;
    CComPtr<IGenericDtm> m_genericDtm;
    CComPtr<IGenericAuditTrail> _GenericAuditTrail;
    long _ConnectionStatus = 0;
    long _CommunicationErrorType = 0;
    unsigned long _PrintScreenStep = 0;
    float _PrintProgress = 0.0f;
    std::map<std::wstring, CComPtr<IDtmContainerControl>> _ContainerMap;
    CComPtr<IFdtCommunication> _Communication;
    CComBSTR _CommunicationReference;
    CComBSTR m_appPath;
    CComBSTR _AppDataPath;
    std::wstring _AppDataFolder;
    CComBSTR _SystemTag;
    std::unique_ptr<DtmUser> _DtmUser;
    std::unique_ptr<DataSetHandler> _DataSetHandler;
    CComPtr<IGlobalInterfaceTable> _GIT;
    std::wstring _StorageState;
    std::wstring _DataState;
    std::mutex _FileCacheLock;
    std::map<std::wstring, std::wstring> _FileCache;  // guarded by _FileCacheLock
    // The worker completes the DTM's own reads (a device that cannot be identified is reported
    // in the current language) while the user-interface thread translates and changes the
    // language: the cache and the current language's table are used under _StringLock.
    std::mutex _StringLock;
    std::map<std::wstring, std::wstring> _StringCache;  // guarded by _StringLock
    std::unique_ptr<DataSource> _OffLineDataStore;
    std::unique_ptr<DataSource> _DataSource;
    std::shared_ptr<ConfigurationElementDefinition> _ProtocolConfiguration;
    std::map<std::wstring, CComPtr<IRecordInfo>> _RecordMap;
    CComPtr<IXMLDOMSchemaCollection> _pSchemaCache;
    std::vector<std::wstring> _SchemaNamespaces;
    // Runs its worker and disposes of itself when that ends; forgotten once told to stop.
    TransactionManager* _TransactionManager = nullptr;
    DWORD _GenericDtmCookie = 0;
    DWORD _FdtContainerCookie = 0;
    DWORD _CommunicationCookie = 0;
    DWORD _FdtEventCookie = 0;
    // Held by _DtmConfigurationHelper once handed over to it (shared by the instances).
    DtmConfiguration* _Configuration = nullptr;
    // What kept "DtmConfiguration.xml" from loading ("<path>: <what>"); "" once it loaded.
    std::wstring _ConfigurationFault;
    // Why a new instance cannot start: the data file of its data set or of its default channels
    // that did not load ("<path>: <what>", set by InitializeDataSource and InitializeChannels);
    // "" when both loaded. IDtm::InitNew refuses with it.
    std::wstring _NewInstanceFault;
    // ReportDataFileFault's messages: those told (or waiting for the frame), and those waiting.
    std::set<std::wstring> _DataFileFaults;
    std::vector<std::wstring> _PendingDataFileFaults;
    std::wstring _UserLevel;
    std::vector<std::wstring> _SupportedBusCategories;
    std::vector<long> _SupportedLanguages;
    HANDLE _EventOnline = nullptr;
    HANDLE _EventCancelUpdownloadOperation = nullptr;
    long _ChannelSize = 0;
    std::shared_ptr<const TranslationTable> _Translations;  // guarded by _StringLock
    std::wstring _DtmName;
    std::wstring _DtmVersion;
    DATE _DtmDate = 0;
    std::wstring _VendorName;
    LONG _DeviceTypeId = 0;
    LONG _ManufacturerId = 0;
    std::wstring _ClassificationId;
    std::wstring _LogConfigFile;
    std::wstring _RegistryKey;
    bool _EnableLog = false;
    bool _SimulateIOInProgress = false;
    DWORD _TransactionTimeOut = 0;
    unsigned short _DelayedResponseWaitTime = 0;
    unsigned short _MaxDelayedResponseTries = 0;
    bool _IgnoreDeviceValidity = false;
    DtmConfigurationHelper _DtmConfigurationHelper;
    LONGLONG m_performanceFrequency = 0;
    // Auto-reset: set when a synchronous request completes; wakes the waits for one.
    HANDLE m_requestCompleted = nullptr;
    // The map does not own its requests; the list owns the abandoned synchronous ones the
    // worker may still hold. Both are guarded by m_requestLock (user-interface, worker and
    // handler threads).
    std::mutex m_requestLock;
    std::map<std::wstring, Request*> m_pendingRequests;
    std::list<Request*> m_abandonedRequests;
    bool _ConnectPending = false;
    long _AuditSequenceCount = 0;
    long m_dataSourceStatus = 0;
    _bstr_t _ProtocolId;
    FdtVersionNumbers _FrameFdtVersion;
    FdtVersionNumbers _ParentFdtVersion;
    _bstr_t _SystemGuiLabel;
    HANDLE _UploadThread = nullptr;
    HANDLE _SingleDeviceReadThread = nullptr;
    HANDLE _SingleDeviceWriteThread = nullptr;
    HANDLE _DownloadThread = nullptr;
    std::map<std::wstring, HANDLE> _SingleDeviceRequests;
    std::vector<HANDLE> _RetiredCancelEvents;
    VARIANT_BOOL _ModifiedInDevice = VARIANT_FALSE;
    long _PrepareToReleaseCalled = 0;
    short _BusAddress = 0;
    std::wstring _DtmDisplayName;
    _bstr_t _DtmDeviceTypeId;
    _bstr_t _DtmDeviceTypeVersion;
    FdtVersionTexts _DtmFdtVersion;
    unsigned char _MethodOpen = 0;
    unsigned char _OpenScreenCount = 0;
    std::vector<long> _OnlinePopupFunctionIds;
    std::vector<long> _OfflinePopupFunctionIds;
    std::map<std::wstring, CComPtr<IDtmContainerControl>> _FrameControlMap;
    long _DownloadState = 0;
    long _LogLife = 0;
    std::wstring _LogDirectory;
    std::wstring _MutexName;
    HANDLE _Mutex = nullptr;
    std::unique_ptr<CHiddenWindow> _HiddenWindow;
    std::atomic<HWND> _HiddenWindowHandle{nullptr};  // for posts from worker threads
    std::atomic<bool> _OfflineChangePosted{false};
    std::unique_ptr<CDTMUserMessage> _UserMessage;
    std::mutex _FailedMethodHostsLock;  // guards _FailedMethodHosts
    std::vector<std::wstring> _FailedMethodHosts;
};

}  // namespace DtmLib
