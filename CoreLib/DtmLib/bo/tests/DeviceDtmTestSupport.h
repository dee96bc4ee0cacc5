#pragma once
// Test doubles and fixtures of the device DTM base's tests: a most derived device DTM that
// records the protocol layer's hooks and opens its members to the tests, a business object over
// it, an installed DTM (a registry of the test's own naming a copy of the fixture data folder,
// with the document library registered), the base of fixtures that take their objects down
// whatever state a test leaves them in, and a reader of XML documents by XPath.

#include "testsupport/BoTestSupport.h"
#include "testsupport/TempFolder.h"

#include "DtmLib/bo/DeviceDtmBase.h"
#include "DtmLib/bo/DtmImpl.h"
#include "DtmLib/data/DataSource.h"
#include "DtmLib/data/OffLineDataSource.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/tests/TempRegistry.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace wren::test {

inline constexpr wchar_t kRegistryKey[] = L"Pellimore\\DTMWrenRev1";
// The DTM name of the fixture data folder's information templates and configuration.
inline constexpr wchar_t kFixtureDtmName[] = L"Wren Test DTM";
inline constexpr wchar_t kHartBusCategory[] = L"036D1498-387B-11D4-86E1-00E0987270B9";

// A transaction manager that tells when it is gone, with short waits.
class ProbeManager : public DtmLib::TransactionManager {
public:
    explicit ProbeManager(std::atomic<bool>& destroyed);
    ~ProbeManager() override;

private:
    std::atomic<bool>& m_destroyed;
};

// A data source that answers from a table: each item read gets its scripted value and status
// (VT_EMPTY and 0x8000002D when it has none), each request the request status. Hold() keeps
// the worker inside the next request until Release(); a source given the business object's
// cookie calls back into it (through the Global Interface Table) while it reads, as the HART
// source does, so that a read only ends while the business object's thread is served.
class ScriptedSource : public DtmLib::DataSource {
public:
    ScriptedSource();
    ~ScriptedSource() override;

    void SetAnswer(const std::wstring& name, const CComVariant& value, DtmLib::StatusCode status = 0u);
    std::atomic<std::uint32_t> requestStatus{0};
    void Hold();
    void Release();
    // True once the worker waits inside a held request.
    std::atomic<bool> holding{false};
    void CallBackThrough(IGlobalInterfaceTable* table, DWORD cookie);

    std::atomic<int> reads{0};
    std::atomic<int> writes{0};
    // The request ids of the requests processed, in order.
    std::vector<std::wstring> Processed();
    // Forgets the ids of the requests processed so far (a long test's own record would grow).
    void ForgetProcessed();
    std::vector<std::wstring> applicationDataChanges;

    void Initialize() override {}
    DtmLib::StatusCode Read(DtmLib::DtmReadRequest* request) override;
    DtmLib::StatusCode Read(DtmLib::ItemCollection& items, DtmLib::ItemValueResultCollection& results) override;
    DtmLib::StatusCode Write(DtmLib::DtmWriteRequest* request) override;
    DtmLib::StatusCode Write(DtmLib::ItemValueCollection& values, DtmLib::ItemResultCollection& results) override;
    void OnApplicationDataChanged(std::wstring key) override { applicationDataChanges.push_back(key); }

private:
    void Enter(const DtmLib::Request& request);

    std::mutex m_lock;
    std::map<std::wstring, std::pair<CComVariant, DtmLib::StatusCode>> m_answers;
    std::vector<std::wstring> m_processed;
    HANDLE m_gate = nullptr;
    CComPtr<IGlobalInterfaceTable> m_table;
    DWORD m_cookie = 0;
};

// An open user-interface object: records the notifications it gets and the results delivered
// to it, with the thread they arrive on.
class FakeGuiObject : public CComObjectRootEx<CComSingleThreadModel>,
                      public IDispatchImpl<IDtmContainerControl>,
                      public IDispatchImpl<IDtmDataExchange> {
public:
    BEGIN_COM_MAP(FakeGuiObject)
        COM_INTERFACE_ENTRY(IDtmContainerControl)
        COM_INTERFACE_ENTRY2(IDispatch, IDtmContainerControl)
        COM_INTERFACE_ENTRY(IDtmDataExchange)
    END_COM_MAP()

    struct Delivery {
        std::wstring kind;  // "read" or "write"
        std::wstring requestId;
        ULONG status = 0;
        long count = -1;  // elements of the result array; -1 for none
        std::thread::id thread;
    };
    std::vector<int> notified;
    std::vector<Delivery> deliveries;
    // A screen with unsaved changes answers the notification 333 by telling this business object.
    IGenericDtm* reportsDirtyTo = nullptr;
    // Where it says its Apply puts them ("SET_DIRTY_EDITS_TARGET"); null: it does not say.
    const wchar_t* dirtyEditsTarget = nullptr;
    LONG functionId = 10;
    HRESULT deliveryAnswer = S_OK;  // what the two callbacks answer (a dead host: RPC_E_DISCONNECTED)

    STDMETHOD(UserValueChanged)(IDtmControl*) override { return S_OK; }
    STDMETHOD(GetInvokeID)(BSTR* invokeId) override { return CComBSTR(L"gui-1").CopyTo(invokeId); }
    STDMETHOD(Notify)(int code) override;
    STDMETHOD(NotifyPage)(int, LPWSTR, int) override { return S_OK; }
    STDMETHOD(GetFunctionId)(LONG* id) override { return *id = functionId, S_OK; }
    STDMETHOD(RefreshWindow)() override { return S_OK; }
    STDMETHOD(RefreshItems)(SAFEARRAY**) override { return S_OK; }
    STDMETHOD(LaunchUI)(int) override { return S_OK; }
    STDMETHOD(IsBusy)(VARIANT_BOOL* busy) override { return *busy = VARIANT_FALSE, S_OK; }
    STDMETHOD(ReadAsyncCallback)(SAFEARRAY* results, LPWSTR requestId, ULONG status) override;
    STDMETHOD(WriteAsyncCallback)(SAFEARRAY* results, LPWSTR requestId, ULONG status) override;
};

// A document object that builds a fixed text (the connect and disconnect requests).
class FixedDocument : public CComObjectRootEx<CComSingleThreadModel>,
                      public IDispatchImpl<IXmlObject>,
                      public IDispatchImpl<IXmlBuilder> {
public:
    BEGIN_COM_MAP(FixedDocument)
        COM_INTERFACE_ENTRY(IXmlObject)
        COM_INTERFACE_ENTRY2(IDispatch, IXmlObject)
        COM_INTERFACE_ENTRY(IXmlBuilder)
    END_COM_MAP()

    std::wstring text;
    STDMETHOD(Init)(IGenericDtm*, IDispatch*) override { return S_OK; }
    STDMETHOD(Build)(BSTR* xml) override { return CComBSTR(text.c_str()).CopyTo(xml); }
};

// The most derived class of the tests: records the hooks it is asked for.
class TestDeviceDtm : public DtmLib::CDeviceDtmBase {
public:
    using CDeviceDtmBase::AbandonRequest;
    using CDeviceDtmBase::AddHelpDocument;
    using CDeviceDtmBase::GetDeviceStatus;
    using CDeviceDtmBase::InitializeChannels;
    using CDeviceDtmBase::NoticeDeviceLost;
    using CDeviceDtmBase::ReleaseChannels;
    // Steps and members the tests reach.
    using CDeviceDtmBase::_AppDataFolder;
    using CDeviceDtmBase::_AuditSequenceCount;
    using CDeviceDtmBase::_CheckedBoxes;
    using CDeviceDtmBase::_CheckIsDirty;
    using CDeviceDtmBase::_Communication;
    using CDeviceDtmBase::_CommunicationCookie;
    using CDeviceDtmBase::_ConnectionStatus;
    using CDeviceDtmBase::_ConnectPending;
    using CDeviceDtmBase::_ContainerMap;
    using CDeviceDtmBase::_DataSource;
    using CDeviceDtmBase::_DelayedResponseWaitTime;
    using CDeviceDtmBase::_DeviceTypeId;
    using CDeviceDtmBase::_DownloadItems;
    using CDeviceDtmBase::_DtmConfigurationHelper;
    using CDeviceDtmBase::_DtmDate;
    using CDeviceDtmBase::_DtmExternalHostMap;
    using CDeviceDtmBase::_DtmFdtVersion;
    using CDeviceDtmBase::_DtmName;
    using CDeviceDtmBase::_DtmVersion;
    using CDeviceDtmBase::_EnableLog;
    using CDeviceDtmBase::_EventCancelUpdownloadOperation;
    using CDeviceDtmBase::_EventOnline;
    using CDeviceDtmBase::_FrameFdtVersion;
    using CDeviceDtmBase::_GIT;
    using CDeviceDtmBase::_IgnoreDeviceValidity;
    using CDeviceDtmBase::_IsUpDownloadRunning;
    using CDeviceDtmBase::_LogConfigFile;
    using CDeviceDtmBase::_LogDirectory;
    using CDeviceDtmBase::_LogLife;
    using CDeviceDtmBase::_ManufacturerId;
    using CDeviceDtmBase::_MaxDelayedResponseTries;
    using CDeviceDtmBase::_ModifiedInDevice;
    using CDeviceDtmBase::_OffLineDataStore;
    using CDeviceDtmBase::_OfflineGuiRequested;
    using CDeviceDtmBase::_OfflineUiHandle;
    using CDeviceDtmBase::_OnlineGuiRequested;
    using CDeviceDtmBase::_OnlineUiHandle;
    using CDeviceDtmBase::_ParentFdtVersion;
    using CDeviceDtmBase::_PrivateDialogEnabled;
    using CDeviceDtmBase::_ProtocolId;
    using CDeviceDtmBase::_RunningHandlers;
    using CDeviceDtmBase::_RunningTransfers;
    using CDeviceDtmBase::_RunningUploads;
    using CDeviceDtmBase::_SchemaNamespaces;
    using CDeviceDtmBase::_StringCache;
    using CDeviceDtmBase::_SupportedBusCategories;
    using CDeviceDtmBase::_SupportedLanguages;
    using CDeviceDtmBase::_TransactionTimeOut;
    using CDeviceDtmBase::_UserLevel;
    using CDeviceDtmBase::_VendorName;
    using CDeviceDtmBase::CreateSchemaCache;
    using CDeviceDtmBase::GetItemValue;
    using CDeviceDtmBase::InitializeSchemaCache;
    using CDeviceDtmBase::m_appPath;
    using CDeviceDtmBase::m_dataSourceStatus;
    using CDeviceDtmBase::PrintScreens;
    using CDeviceDtmBase::PutRequestInQueue;
    using CDeviceDtmBase::ReadDeviceFeatures;
    using CDeviceDtmBase::SetDeviceIdentity;
    using CDeviceDtmBase::UpdateRegistryInfo;
    using CDeviceDtmBase::WaitForDeviceIdentity;

    // Plays the protocol layer's part: the connect and disconnect request documents (none
    // while empty), and a connect response handled as the HART layer does (a response that
    // holds "communicationError" is a failed connect).
    std::wstring connectRequest;
    std::wstring disconnectRequest;
    bool handlesConnectResponse = false;
    // Items GetFeatureItems hands out (none: no feature read, as the base).
    std::vector<std::wstring> featureItems;
    int GetFeatureItems(DtmLib::ItemCollection& items) override;
    // Each reading of the wait clock advances it by this many milliseconds (0: the real clock).
    std::atomic<long long> waitClockStepMs{0};
    std::size_t PendingRequests()
    {
        std::lock_guard lock(m_requestLock);
        return m_pendingRequests.size();
    }
    // Enters a request as outstanding, as PutRequestInQueue does (nullptr: takes it back).
    void SetPendingRequest(const std::wstring& id, DtmLib::Request* request)
    {
        std::lock_guard lock(m_requestLock);
        if (request != nullptr) {
            m_pendingRequests[id] = request;
        } else {
            m_pendingRequests.erase(id);
        }
    }
    std::size_t AbandonedRequests()
    {
        std::lock_guard lock(m_requestLock);
        return m_abandonedRequests.size();
    }

    std::vector<std::string> hooks;
    bool createsManager = true;
    std::atomic<bool> managerCreated{false};
    std::atomic<bool> managerDestroyed{false};

    LCID Language() const { return m_languageId; }
    const std::wstring& StorageState() const { return _StorageState; }
    const std::wstring& DataState() const { return _DataState; }
    void SetDataState(const std::wstring& state) { _DataState = state; }
    const std::wstring& OperationalMode() const { return _OperationalMode; }
    const std::wstring& InstanceId() const { return _InstanceId; }
    const std::wstring& FrameSchemaPath() const { return _FrameSchemaPath; }
    const std::wstring& MutexName() const { return _MutexName; }
    DWORD GenericDtmCookie() const { return _GenericDtmCookie; }
    DWORD ContainerCookie() const { return _FdtContainerCookie; }
    IGlobalInterfaceTable* Table() const { return _GIT; }
    const std::wstring& RegistryKey() const { return _RegistryKey; }
    std::wstring SystemGuiLabel() const { return std::wstring(_SystemGuiLabel.View()); }
    IXMLDOMSchemaCollection* SchemaCache() const { return _pSchemaCache; }
    bool HasUser() const { return _DtmUser != nullptr; }
    bool HasConfiguration() const { return _Configuration != nullptr; }
    void SetPaths(const wchar_t* appPath, const wchar_t* appData, const wchar_t* reference)
    {
        m_appPath = appPath;
        _AppDataPath = appData;
        _CommunicationReference = reference;
    }
    // Hands a loaded configuration to the helper, as loading the configuration does.
    void UseConfiguration(std::unique_ptr<DtmLib::DtmConfiguration> configuration);

protected:
    void InitializeDataSource() override { hooks.push_back("InitializeDataSource"); }
    void InitializeProtocolConfiguration() override { hooks.push_back("InitializeProtocolConfiguration"); }
    void InitializeProtocolErrorDescription() override { hooks.push_back("InitializeProtocolErrorDescription"); }
    void OnCommunicationSet() override { hooks.push_back("OnCommunicationSet"); }
    HRESULT HandleGetParameter(BSTR, BSTR*) override { return Hook("HandleGetParameter"); }
    HRESULT HandleSetParameter(BSTR, BSTR, VARIANT_BOOL*) override { return Hook("HandleSetParameter"); }
    int ExtendInformationDocument(IXmlObject*) override { return Hook("ExtendInformationDocument"); }
    HRESULT HandleConnectResponse(BSTR invokeId, BSTR response) override;
    IXmlObject* PrepareConnectRequest() override;
    IXmlObject* PrepareDisConnectRequest() override;
    LONGLONG QueryWaitCounter() override;
    DtmLib::StatusCode GetDeviceStatus() override { return Hook("GetDeviceStatus"), DtmLib::kStatusFailure; }
    HRESULT HandleGetChannelsCollection(IFdtChannelCollection**) override
    {
        return Hook("HandleGetChannelsCollection");
    }
    HRESULT HandleTransactionResponse(BSTR, BSTR) override { return Hook("HandleTransactionResponse"); }
    HRESULT HandleDeviceIdentificationInformation(BSTR, BSTR, BSTR*) override
    {
        return Hook("HandleDeviceIdentificationInformation");
    }
    int ReservedHook() override { return 0; }
    DtmLib::TransactionManager* CreateTransactionManager() override;

private:
    HRESULT Hook(const char* name)
    {
        hooks.push_back(name);
        return S_OK;
    }
    LONGLONG m_waitCounter = 0;
};

DECLARE_CLSID(TestBusinessObject, "0B7C4E2A-6D1F-4F58-A3C2-8E5D9B1A7F60");

// A business object over the test device DTM, set up as the DTM's own is.
class TestBusinessObject
    : public DtmLib::DtmImpl<TestBusinessObject, &CLSID_TestBusinessObject, CComSingleThreadModel> {
public:
    TestBusinessObject() : m_device(new TestDeviceDtm()) { _Dtm = m_device; }
    ~TestBusinessObject()
    {
        delete _Dtm;
        *destroyed = true;
    }
    HRESULT FinalConstruct()
    {
        _Dtm->SetGenericDtm(static_cast<IDtm*>(this));
        _Dtm->DtmFinalConstruct(kRegistryKey);
        _Dtm->UpdateDtmDeviceTypeID(CComBSTR(L"4FEB710B-DFB4-40C9-B285-4EBDE59FB998"), CComBSTR(L"1"));
        return S_OK;
    }
    void FinalRelease() { _Dtm->DtmFinalRelease(); }

    TestDeviceDtm& Device() { return *m_device; }
    // Set when the object is gone.
    const std::shared_ptr<std::atomic<bool>> destroyed = std::make_shared<std::atomic<bool>>(false);

private:
    TestDeviceDtm* m_device;
};

using BusinessObject = CComPtr<CComObject<TestBusinessObject>>;

std::int32_t StateOf(IGenericDtm* dtm);

// The frame's answer to a user dialog in which the user pressed the button.
std::wstring DialogAnswer(const wchar_t* button);

// A DTM installed for one test: $WREN_REGISTRY points to a registry of its own, in which the
// document library is registered and the DTM's settings name a copy of the fixture data folder
// (AppData) and the folder of the test validators (AppPath).
class InstalledDtm {
public:
    InstalledDtm();
    InstalledDtm(const InstalledDtm&) = delete;
    InstalledDtm& operator=(const InstalledDtm&) = delete;

    // A text value under the DTM's settings key; RemoveSetting deletes one.
    void SetSetting(const wchar_t* name, const std::wstring& text);
    void RemoveSetting(const wchar_t* name);
    // The copy of the fixture data folder, with a trailing separator.
    std::wstring DataFolder() const { return m_data.WidePathWithSeparator(); }
    std::filesystem::path DataPath(const std::string& relative) const { return m_data.Path() / relative; }
    // The text of a file, empty when it cannot be read.
    static std::string ReadFile(const std::filesystem::path& file);

private:
    TempRegistry m_registry;
    wren::test::TempFolder m_data;
};

// Base of fixtures that create business objects: the test thread is the frame's apartment, and
// every object created is taken down at the end (through its release road) and destroyed. A
// fixture that keeps an object in a member releases it in its own TearDown first.
class BusinessObjectTest : public ::testing::Test {
protected:
    BusinessObject CreateObject();
    // Takes the object down, drops the caller's reference and checks that it is destroyed.
    void ReleaseObject(BusinessObject& object);
    void TearDown() override;

    ApartmentScope apartment;

private:
    std::vector<BusinessObject> m_created;
};

// One business object of the installed DTM, created for the test, and a recording frame whose
// schema folder is the fixture's.
class InstalledObject : public BusinessObjectTest {
protected:
    void SetUp() override;
    void TearDown() override;

    TestDeviceDtm& Dtm() { return object->Device(); }
    template <class I>
    CComQIPtr<I> As()
    {
        return CComQIPtr<I>(static_cast<IDtm*>(object.p));
    }
    std::int32_t State() { return StateOf(As<IGenericDtm>()); }
    // A new instance (IPersistStreamInit::InitNew) in the frame's environment (IDtm::Environment).
    void TakeEnvironment();

    InstalledDtm installed;
    CComPtr<wren::test::FakeFrame> frame = wren::test::FakeFrame::Create();
    CComBSTR tag{L"wren-1"};
    BusinessObject object;
};

// The frame's documents of a device type with these bus categories and of a user with this level.
std::wstring DeviceTypesDocument(std::initializer_list<const wchar_t*> categories);
std::wstring UserInformationDocument(const wchar_t* level);

// An installed object taken to Configured through the frame's calls (Configure), with the
// offline data source and, optionally, an online one set up first.
class ConfiguredObject : public InstalledObject {
protected:
    // With a scripted offline source (offline), or with the one given; for a user of that level.
    void Configure(std::unique_ptr<DtmLib::DataSource> offlineSource = {}, const wchar_t* userLevel = L"Maintenance");
    // A connected device: SetCommunication with the frame's channel, which answers the connect
    // request with a response the test device DTM takes as a connect.
    void Connect();

    ScriptedSource* offline = nullptr;  // owned by the device DTM
    void TearDown() override;
};

// A configured object whose offline data set is the given document, connected to a scripted
// device (device validity not checked); the frame's calls so far are forgotten.
class OnlineObject : public ConfiguredObject {
protected:
    void GoOnlineWith(const wchar_t* dataSetXml, const wchar_t* userLevel = L"Maintenance");

    ScriptedSource* device = nullptr;  // owned by the device DTM
    DtmLib::OffLineDataSource* dataSet = nullptr;
};

// A document read back for checks, with prefixes for XPath bound by namespaces (a
// SelectionNamespaces value).
class XmlReader {
public:
    XmlReader(const std::wstring& xml, const wchar_t* namespaces);

    bool Loaded() const { return m_loaded; }
    long Count(const wchar_t* xpath) const;
    // The attribute of the first element the XPath selects; kMissing when either is missing.
    std::wstring Attribute(const wchar_t* xpath, const wchar_t* name) const;
    static constexpr wchar_t kMissing[] = L"(missing)";

private:
    CComPtr<IXMLDOMDocument2> m_document;
    bool m_loaded = false;
};

}  // namespace wren::test
