// CDeviceDtmBase: construction, set-up by the business object, the life-cycle state, the
// hidden window and the small services of the business object's own interfaces.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/updown/HandlerThread.h"
#include "DtmLib/usermsg/DTMUserMessage.h"

#include "DtmLib/bo/HiddenWindow.h"
#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/data/DataSetHandler.h"
#include "DtmLib/data/DataSource.h"
#include "DtmLib/data/OffLineDataSource.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/DtmUser.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/activation/Activation.h"
#include "platform/threading/Threading.h"

#include <log4cxx/logger.h>

namespace DtmLib {

namespace {

constexpr long kDefaultLogLifeDays = 7;

}  // namespace

// A failed system call does not stop construction: without a GUID the instance id stays empty, and
// an event that cannot be made stays null, which the destructor tests for before closing it.
CDeviceDtmBase::CDeviceDtmBase()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::CDeviceDtmBase");
    SetDtmState(DtmState::Created);
    _ConnectionStatus = 0;
    if (SUCCEEDED(CoCreateGuid(&_InstanceGuid))) {
        _InstanceId = DtmLib::GuidToString(_InstanceGuid);
    } else {
        DTM_LOG_ERROR("CDeviceDtmBase::CDeviceDtmBase CoCreateGuid failed");
    }
    _StorageState = L"transient";
    _DataState = L"default";
    _OperationalMode = L"OnlineOffline";
    m_languageId = kDefaultLanguageId;
    _TransactionTimeOut = kDefaultTransactionTimeoutMs;
    _DelayedResponseWaitTime = kDefaultDelayedResponseWaitMs;
    _LogLife = kDefaultLogLifeDays;
    _EventOnline = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // Starts signalled because the identity starts as Unchecked, and a wait must block only while
    // a check is pending. _EventOnline starts unsignalled, matching the unconnected status set
    // above.
    _EventIdentified = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    LARGE_INTEGER frequency{};
    if (QueryPerformanceFrequency(&frequency)) m_performanceFrequency = frequency.QuadPart;
    m_requestCompleted = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CDeviceDtmBase::~CDeviceDtmBase()
{
    // Normally gone by now (PrepareToRelease, final release); workers left running use the data
    // stores and events below: they end before any of it goes.
    WaitForHandlers(_RunningHandlers, true);
    {
        DTM_SCOPE_TRACE("CDeviceDtmBase::~CDeviceDtmBase");
        if (_EventOnline != nullptr) CloseHandle(_EventOnline);
        _EventOnline = nullptr;
        if (_EventIdentified != nullptr) CloseHandle(_EventIdentified);
        _EventIdentified = nullptr;
        _OffLineDataStore.reset();
        _ProtocolConfiguration.reset();
    }
    // The cancel events, current and retired, are closed only after the wait at the top, since
    // running handlers may still be using them.
    for (auto& [invokeId, event] : _SingleDeviceRequests) {
        if (event != nullptr) CloseHandle(event);
    }
    for (HANDLE event : _RetiredCancelEvents) CloseHandle(event);
    if (StopTransactionManager()) {
        DTM_LOG_ERROR("CDeviceDtmBase::~CDeviceDtmBase the transaction manager was still running, stopped now");
    }
    // A request the worker has not let go may still be in its hands (its stop runs on): left.
    FreeReleasedRequests();
    // ReleaseMutex succeeds only on the thread that owns the mutex; closing the handle alone would
    // not give up the ownership.
    if (_Mutex != nullptr) {
        ReleaseMutex(_Mutex);
        CloseHandle(_Mutex);
    }
    if (m_requestCompleted != nullptr) CloseHandle(m_requestCompleted);
}

// Each step needs the one before it: the table, then IGenericDtm, then its registration, then the
// audit trail. The first failure is logged and ends the method, and nothing tells the caller, so
// the members of the later steps keep what they held.
void CDeviceDtmBase::SetGenericDtm(IDtm* owner)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::SetGenericDtm");
    // Emptied first, because the call below writes through the pointer's address and would not
    // release an interface still held there.
    _GIT.Release();
    HRESULT hr = CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&_GIT));
    if (FAILED(hr) || !_GIT) {
        DTM_LOG_ERROR("CDeviceDtmBase::SetGenericDtm CoCreateInstance of Global Interface Table failed, hr = " +
                      std::to_string(hr));
        return;
    }
    if (owner == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::SetGenericDtm: In parameter Null");
        return;
    }
    m_genericDtm.Release();
    hr = owner->QueryInterface(IID_IGenericDtm, reinterpret_cast<void**>(&m_genericDtm));
    if (FAILED(hr) || !m_genericDtm) {
        DTM_LOG_ERROR("CDeviceDtmBase::SetGenericDtm: Query interface failed for  GenericDtm");
        return;
    }
    // Gives the cookie by which other threads get an IGenericDtm usable in their own apartment;
    // m_genericDtm itself belongs to this one.
    hr = _GIT->RegisterInterfaceInGlobal(m_genericDtm, IID_IGenericDtm, &_GenericDtmCookie);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CDeviceDtmBase::SetGenericDtm RegisterInterfaceInGlobal fialed for GenericDtm hr = " +
                      std::to_string(hr));
        return;
    }
    _GenericAuditTrail.Release();
    hr = owner->QueryInterface(IID_IGenericAuditTrail, reinterpret_cast<void**>(&_GenericAuditTrail));
    if (FAILED(hr) || !_GenericAuditTrail) {
        DTM_LOG_ERROR("CDeviceDtmBase::SetGenericDtm: Query interface failed for  GenericDtm");
    }
}

void CDeviceDtmBase::ReleaseGenericDtm()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::ReleaseGenericDtm");
    (void)RevokeInterfaceFromGlobal(_GenericDtmCookie);  // a failure is logged there
    // The table's entry and these two pointers each hold a reference of their own, so all three
    // have to go before the business object is free of this object.
    _GenericAuditTrail.Release();
    m_genericDtm.Release();
}

// A failed Initialize is only logged, so the object goes on to exist without a loaded
// configuration; GetElementXml and its neighbours test for that themselves.
void CDeviceDtmBase::DtmFinalConstruct(const std::wstring& registryKey)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::DtmFinalConstruct");
    if (Initialize(registryKey) != 1) {
        DTM_LOG_ERROR("CDeviceDtmBase::DtmFinalConstruct : Initialize Failed");
    }
}

int CDeviceDtmBase::Initialize(const std::wstring& registryKey)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Initialize");
    UpdateRegistryInfo(registryKey);
    SetUpLogging();
    LoadTypeLibrary();
    // The file name is appended as it stands, so _AppDataFolder has to end with a separator by
    // now: "C:\Data\" gives "C:\Data\DtmConfiguration.xml".
    const long loaded = LoadConfiguration(_AppDataFolder + L"DtmConfiguration.xml");
    if (loaded != 0) {
        DTM_LOG_ERROR(" CDeviceDtmBase::Initialize DtmConfiguration Load failed: hResult =" + std::to_string(loaded));
        // Leaves before the data sources and the protocol configuration are set up, so after a 0
        // neither may be relied on.
        return 0;
    }
    InitializeDataSource();
    // The cast gives null for an empty store or one of another type, and then no change notices
    // are sent. The listener captures this object, which is sound because the destructor drops the
    // store while the object still exists.
    if (auto* offline = dynamic_cast<OffLineDataSource*>(_OffLineDataStore.get())) {
        offline->SetChangeListener([this] { NoticeOfflineDataChanged(); });
    }
    InitializeProtocolConfiguration();
    InitializeProtocolErrorDescription();
    _PrepareToReleaseCalled = 0;
    return 1;
}

void CDeviceDtmBase::UpdateDtmDeviceTypeID(BSTR identifier, BSTR version)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::UpdateDtmDeviceTypeID");
    // The _bstr_t members take copies, so the caller still owns both strings.
    _DtmDeviceTypeId = identifier;
    _DtmDeviceTypeVersion = version;
}

void CDeviceDtmBase::DtmFinalRelease()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::DtmFinalRelease");
    // A transfer the frame let go without a release it was granted (an interrupted run) is cancelled
    // and ends here, while the whole object, its derived parts too, still stands.
    WaitForHandlers(_RunningHandlers, true);
    // The lock is needed even this late, as file texts may be read through the cache on any
    // thread.
    std::lock_guard guard(_FileCacheLock);
    _FileCache.clear();
}

void CDeviceDtmBase::SetDtmState(DtmState state)
{
    _DtmState = state;
    // The log carries the bare number, so renumbering DtmState changes how existing logs read.
    DTM_LOG_INFO("DTM State Set To: " + std::to_string(static_cast<std::int32_t>(state)));
}

std::optional<HRESULT> CDeviceDtmBase::CheckState(DtmOperation operation, VARIANT_BOOL* answer) const
{
    // Set before the check, so a caller that returns the refusal at once already has FALSE in its
    // answer. An empty result means the operation may go ahead.
    if (answer != nullptr) *answer = VARIANT_FALSE;
    return CheckDtmState(operation, _DtmState);
}

// --- Services of the business object's own interfaces --------------------------------------

HRESULT CDeviceDtmBase::GetCommunicationReference(BSTR* communicationReference)
{
    // The caller gets a copy of its own and has to free it; the same holds for the two path
    // getters below.
    return _CommunicationReference.CopyTo(communicationReference);
}

HRESULT CDeviceDtmBase::GetAppPath(BSTR* path) { return m_appPath.CopyTo(path); }

HRESULT CDeviceDtmBase::GetAppDataPath(BSTR* path) { return _AppDataPath.CopyTo(path); }

HRESULT CDeviceDtmBase::GetElementXml(BSTR section, BSTR element, BSTR* xml)
{
    if (xml == nullptr) return E_POINTER;
    *xml = nullptr;
    // Comes after the output was nulled, so a caller that frees the text without looking at the
    // result does no harm. The two methods below follow the same order.
    if (_Configuration == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetElementXml no configuration is loaded");
        return E_FAIL;
    }
    return _Configuration->GetElementXml(section, element, xml);
}

HRESULT CDeviceDtmBase::GetSectionXml(BSTR section, BSTR* xml)
{
    if (xml == nullptr) return E_POINTER;
    *xml = nullptr;
    if (_Configuration == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetSectionXml no configuration is loaded");
        return E_FAIL;
    }
    return _Configuration->GetSectionXml(section, xml);
}

HRESULT CDeviceDtmBase::GetUseCaseNameByID(BSTR useCaseId, BSTR* name)
{
    if (name == nullptr) return E_POINTER;
    *name = nullptr;
    if (_Configuration == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetUseCaseNameByID no configuration is loaded");
        return E_FAIL;
    }
    // The name passes through a temporary CComBSTR, whose CopyTo makes the string the caller
    // frees; the temporary frees its own at the end of the statement.
    return CComBSTR(_Configuration->GetUseCaseNameByID(BstrText(useCaseId))).CopyTo(name);
}

// S_FALSE counts as success for SUCCEEDED and the text is not written, so a caller has to compare
// with S_OK before using it.
HRESULT CDeviceDtmBase::GetProtocolErrorDescription(LONG, BSTR*) { return S_FALSE; }

// The document pointer is not written, so its content means nothing after this failure.
HRESULT CDeviceDtmBase::HandleGetChannelData(BSTR, BSTR, BSTR, BSTR*) { return E_FAIL; }

// Unlike the getter, an unhandled key is no error here: the call succeeds and only the flag says
// that nothing took the data.
HRESULT CDeviceDtmBase::HandleSetChannelData(BSTR, BSTR, BSTR, BSTR, VARIANT_BOOL* found)
{
    if (found != nullptr) *found = VARIANT_FALSE;
    return S_OK;
}

void CDeviceDtmBase::InitializeProtocolErrorDescription() {}

int CDeviceDtmBase::InitializeChannels(int) { return 1; }

int CDeviceDtmBase::ReleaseChannels() { return 0; }

// The collection is left as it came, so a device class without features need not override this.
int CDeviceDtmBase::GetFeatureItems(ItemCollection&) { return 1; }

int CDeviceDtmBase::AddHelpDocument(BSTR*) { return 0; }

TransactionManager* CDeviceDtmBase::CreateTransactionManager() { return new TransactionManager(); }

// --- Hidden window --------------------------------------------------------------------------

CHiddenWindow* CDeviceDtmBase::GetHiddenWindow()
{
    if (!_HiddenWindow) {
        _HiddenWindow = std::make_unique<CHiddenWindow>();
        // Set before the handle is stored, so a thread that posts through _HiddenWindowHandle
        // reaches a window whose messages already come here.
        _HiddenWindow->SetMessageHandler(this);
        _HiddenWindowHandle = _HiddenWindow->GetSafeHwnd();
    }
    return _HiddenWindow.get();
}

void CDeviceDtmBase::HandleMessage(UINT message, void* parameter)
{
    // This message and the next two are handled before the null test because they use no
    // parameter; behind it, one posted with null would be lost.
    if (message == WM_DTM_DROP_METHOD_HOSTS) {
        RemoveFailedMethodHosts();
        return;
    }
    if (message == WM_DTM_DEVICE_LOST) {
        HandleDeviceLost();
        return;
    }
    if (message == WM_DTM_OFFLINE_DATA_CHANGED) {
        HandleOfflineDataChanged();
        return;
    }
    if (parameter == nullptr) return;
    if (message == WM_DTM_CLOSE_ACTIVEX) {
        // The sender gives up the heap string with the message. Taking it into a unique_ptr first
        // frees it even if the close below throws.
        const std::unique_ptr<std::wstring> invokeId(static_cast<std::wstring*>(parameter));
        CloseActiveXByInvokeIDInternal(*invokeId);
    }
}

CDTMUserMessage* CDeviceDtmBase::GetUserMessage()
{
    if (!_UserMessage) _UserMessage = std::make_unique<CDTMUserMessage>();
    // Passed on at each call, not just at creation, so that a later SetGenericDtm with a new
    // cookie reaches the existing object too.
    _UserMessage->SetGenericDtm(_GIT, _GenericDtmCookie);
    return _UserMessage.get();
}

// --- Stubs' answers -------------------------------------------------------------------------

HRESULT CDeviceDtmBase::NotImplemented(const char* operation)
{
    DTM_LOG_ERROR(std::string(operation) + " is not implemented");
    return E_NOTIMPL;
}

HRESULT CDeviceDtmBase::RefuseNotImplemented(const char* operation, VARIANT_BOOL* answer)
{
    // The E_NOTIMPL of NotImplemented is dropped on purpose: the call itself succeeds, so the
    // refusal shows only in the flag and a caller that tests the HRESULT alone will miss it.
    if (answer != nullptr) *answer = VARIANT_FALSE;
    NotImplemented(operation);
    return S_OK;
}

void CDeviceDtmBase::NotAvailable(const char* step)
{
    DTM_LOG_WARN(std::string(step) + " is not available in this build");
}

}  // namespace DtmLib
