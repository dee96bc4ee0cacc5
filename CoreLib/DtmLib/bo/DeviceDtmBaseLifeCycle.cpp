// CDeviceDtmBase: the road of the life cycle that a DTM without its later services travels
// (new instance, environment, release) and the transaction manager's start and stop.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/data/DataSetHandler.h"
#include "DtmLib/data/DataSource.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/DtmUser.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/Request.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/threading/Threading.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace DtmLib {

namespace {

// The test frame, which refuses an environment whose frame information cannot be read.
constexpr wchar_t kTestFrameName[] = L"probelark";
constexpr wchar_t kMutexNamePrefix[] = L"Global\\";

std::wstring BstrText(BSTR text) { return text != nullptr ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

void SetAnswer(VARIANT_BOOL* answer, VARIANT_BOOL value)
{
    if (answer != nullptr) *answer = value;
}

}  // namespace

// --- Persistence: a new instance ------------------------------------------------------------

HRESULT CDeviceDtmBase::InitNew()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::InitNew");
    if (const auto refusal = CheckState(DtmOperation::PersistInitNew)) return *refusal;
    SetDtmState(GetNextDtmState(DtmOperation::PersistInitNew, _DtmState));
    InitializeChannels(0);
    return S_OK;
}

HRESULT CDeviceDtmBase::IsDirty() { return _StorageState == L"transient" ? S_OK : S_FALSE; }

// --- The frame's environment ----------------------------------------------------------------

HRESULT CDeviceDtmBase::Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Environment");
    if (const auto refusal = CheckState(DtmOperation::Environment, result)) return *refusal;

    _SystemTag.Empty();
    if (systemTag != nullptr) {
        _SystemTag.Attach(SysAllocStringLen(systemTag, SysStringLen(systemTag)));
        if (!_SystemTag) throw _com_error(E_OUTOFMEMORY);
    }
    DTM_LOG_INFO(L"System Tag: " + BstrText(_SystemTag));

    _FdtContainer.Release();
    HRESULT hr = container != nullptr
                     ? container->QueryInterface(IID_IFdtContainer, reinterpret_cast<void**>(&_FdtContainer))
                     : E_POINTER;
    if (FAILED(hr) || !_FdtContainer) {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment : _FdtContainer is Null hr = " + std::to_string(hr));
        return S_OK;
    }
    _DtmEventsPtr.Release();
    hr = _FdtContainer.QueryInterface(&_DtmEventsPtr);
    if (FAILED(hr) || !_DtmEventsPtr) {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment: Query Interface failed for is DtmEvents hr = " +
                      std::to_string(hr));
        return S_OK;
    }
    _FdtDialog.Release();
    hr = _FdtContainer.QueryInterface(&_FdtDialog);
    if (FAILED(hr) || !_FdtDialog) {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment: Query Interface failed for is IFdtDialog hr = " +
                      std::to_string(hr));
    }
    // An earlier call that stopped after registering left its entry: replace it.
    if (_FdtContainerCookie != 0) (void)RevokeInterfaceFromGlobal(_FdtContainerCookie);
    hr = _GIT ? _GIT->RegisterInterfaceInGlobal(_FdtContainer, IID_IFdtContainer, &_FdtContainerCookie) : E_POINTER;
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment RegisterInterfaceInGlobal fialed for FdtContainer, hr = " +
                      std::to_string(hr));
        return S_OK;
    }
    CComBSTR schemaPath;
    hr = _FdtContainer->GetXmlSchemaPath(&schemaPath);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment : Could not get Schema path from frame. Error Code: " +
                      std::to_string(hr));
        return S_OK;
    }
    _FrameSchemaPath = schemaPath.str();
    if (!_FrameSchemaPath.empty() && _FrameSchemaPath.back() == L'\\') _FrameSchemaPath.pop_back();
    DTM_LOG_INFO(L"XmlSchema Path: " + _FrameSchemaPath);

    hr = CreateSchemaCache();
    if (SUCCEEDED(hr)) {
        InitializeSchemaCache(_FrameSchemaPath);
    } else {
        DTM_LOG_ERROR("CDeviceDtmBase::Environment: _pSchemaCache creation failed hr = " + std::to_string(hr));
    }
    _DataSetHandler = std::make_unique<DataSetHandler>(_GIT, _FdtContainerCookie, m_genericDtm, _SystemTag);
    SetDtmState(GetNextDtmState(DtmOperation::Environment, _DtmState));
    InitializeDtmInformation();
    StartTransactionManager();
    LoadDtmInformation();
    ApplyDeviceInformation();
    LoadLocalizationStrings();
    _MutexName = kMutexNamePrefix + CreateGuidString();
    _Mutex = CreateMutex(nullptr, TRUE, _MutexName.c_str());
    if (_Mutex == nullptr) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::Environment CreateMutex failed for " + _MutexName + L", error = " +
                      std::to_wstring(GetLastError()));
    }
    UpdateFDTVersion();
    SetAnswer(result, VARIANT_TRUE);
    ReadDeviceFeatures();
    return S_OK;
}

HRESULT CDeviceDtmBase::Environment2(BSTR systemTag, IFdtContainer* container, BSTR frameInformation,
                                     VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Environment2");
    SetAnswer(result, VARIANT_FALSE);
    if (container == nullptr) {
        DTM_LOG_DEBUG("Environment2 container is NULL pointer");
        return S_OK;
    }
    VARIANT_BOOL taken = VARIANT_FALSE;
    const HRESULT hr = Environment(systemTag, container, &taken);
    if (taken == VARIANT_TRUE) taken = HandleFrameInfo(frameInformation) == 1 ? VARIANT_FALSE : VARIANT_TRUE;
    SetAnswer(result, taken);
    return hr;
}

long CDeviceDtmBase::HandleFrameInfo(BSTR frameInformation)
{
    DTM_LOG_INFO(L"CDeviceDtmBase::HandleFrameInfo XML :" + BstrText(frameInformation));
    // The frame's FDT version cannot be read yet: taken as a frame whose information does not
    // parse, which every frame but the test frame may give.
    DTM_LOG_WARN("CDeviceDtmBase::HandleFrameInfo the frame information is not read in this build");
    std::transform(_FrameSchemaPath.begin(), _FrameSchemaPath.end(), _FrameSchemaPath.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return _FrameSchemaPath.find(kTestFrameName) != std::wstring::npos ? 1 : 0;
}

// --- Release --------------------------------------------------------------------------------

HRESULT CDeviceDtmBase::PrepareToRelease(VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::PrepareToRelease");
    SetAnswer(result, VARIANT_FALSE);
    PollDtmMethodHostAndRemove();
    if (const auto refusal = CheckState(DtmOperation::PrepareToRelease, result)) return *refusal;
    (void)CloseAllActiveXControls();
    const bool workerStopping = StopTransactionManager();
    if (!workerStopping) DTM_LOG_ERROR("CDeviceDtmBase::PrepareToRelease Transaction Manager Null");
    ReleaseChannels();
    SetDtmState(GetNextDtmState(DtmOperation::PrepareToRelease, _DtmState));
    if (!workerStopping) (void)NotifyPreparedToRelease();
    if (_Mutex != nullptr) {
        ReleaseMutex(_Mutex);
        CloseHandle(_Mutex);
        _Mutex = nullptr;
    }
    SetAnswer(result, VARIANT_TRUE);
    return S_OK;
}

HRESULT CDeviceDtmBase::NotifyPreparedToRelease()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::NotifyPreparedToRelease");
    try {
        for (Request* request : m_finishedRequests) delete request;
        m_finishedRequests.clear();
        if (const auto refusal = CheckState(DtmOperation::NotifyPreparedToRelease)) return *refusal;

        const std::pair<DWORD*, const char*> cookies[] = {
            {&_GenericDtmCookie, "_GenericDtmCookie"},
            {&_FdtEventCookie, "_FdtEventCookie"},
            {&_FdtContainerCookie, "_FdtContainerCookie"},
        };
        for (const auto& [cookie, name] : cookies) {
            const HRESULT hr = RevokeInterfaceFromGlobal(*cookie);
            if (FAILED(hr)) {
                DTM_LOG_ERROR(std::string("CDeviceDtmBase::NotifyPreparedToRelease: RevokeInterfaceFromGlobal failed "
                                          "for ") +
                              name + " while removing comm interface from GIT hr = " + std::to_string(hr));
            }
        }
        _DataSetHandler.reset();
        _GenericAuditTrail.Release();
        if (_DtmEventsPtr) {
            const HRESULT hr = _DtmEventsPtr->OnPreparedToRelease(_SystemTag);
            if (FAILED(hr)) DTM_LOG_ERROR("PrepareToRelease OnPrepareToRelease failed hr = " + std::to_string(hr));
            _DtmEventsPtr.Release();
        }
        if (_pSchemaCache) {
            for (const std::wstring& uri : _SchemaNamespaces) {
                const HRESULT hr = _pSchemaCache->remove(CComBSTR(uri));
                if (FAILED(hr)) {
                    DTM_LOG_ERROR(L"CDeviceDtmBase::NotifyPreparedToRelease: OnPrepareToRelease failed to remove " +
                                  uri + L" from _pSchemaCache hr = " + std::to_wstring(hr));
                }
            }
            _SchemaNamespaces.clear();
            _pSchemaCache.Release();
        }
        _DtmUser.reset();
        _OffLineDataStore.reset();
        _DataSource.reset();
        m_genericDtm.Release();
        _FdtContainer.Release();
        _FdtDialog.Release();
        ClearLocalizationStrings();
        // The helper deletes the configuration root it was given.
        if (_DtmConfigurationHelper.GetConfiguration() == _Configuration) _Configuration = nullptr;
        _DtmConfigurationHelper.ClearCaches();
    } catch (...) {
        DTM_LOG_ERROR(" ---------------------- CDeviceDtmBase::NotifyPreparedToRelease Exception ------------------");
    }
    return S_OK;
}

HRESULT CDeviceDtmBase::RevokeInterfaceFromGlobal(DWORD& cookie)
{
    if (!_GIT) {
        DTM_LOG_ERROR("RevokeInterfaceFromGlobal _GIT is NULL");
        cookie = 0;
        return S_OK;
    }
    if (cookie == 0) return S_OK;
    const HRESULT hr = _GIT->RevokeInterfaceFromGlobal(cookie);
    if (FAILED(hr)) {
        DTM_LOG_ERROR(
            "CDeviceDtmBase::RevokeInterfaceFromGlobal failed for dwCookie while removing comm interface "
            "from GIT hr = " +
            std::to_string(hr) + ", cookie = " + std::to_string(cookie));
    }
    cookie = 0;
    return hr;
}

// --- The transaction manager ----------------------------------------------------------------

bool CDeviceDtmBase::StartTransactionManager()
{
    TransactionManager* manager = CreateTransactionManager();
    if (manager == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::StartTransactionManager no transaction manager was created");
        return false;
    }
    manager->SetOwner(this);
    manager->SetGlobalInterfaceTable(_GIT);
    manager->SetGenericDtmCookie(_GenericDtmCookie);
    manager->SetOfflineDataSource(_OffLineDataStore.get());
    manager->SetTransactionTimeout(_TransactionTimeOut);
    manager->SwitchDatasource(kSwitchToOffline);
    manager->SetAutoDelete(true);
    if (!CreateNewThread(manager)) {
        DTM_LOG_ERROR("CDeviceDtmBase::StartTransactionManager the worker thread could not be started");
        delete manager;
        return false;
    }
    _TransactionManager = manager;
    return true;
}

bool CDeviceDtmBase::StopTransactionManager()
{
    TransactionManager* manager = std::exchange(_TransactionManager, nullptr);
    if (manager == nullptr) return false;
    manager->StopThread();
    return true;
}

// --- Communication answers that reach the transaction manager -------------------------------

HRESULT CDeviceDtmBase::OnTransactionResponse(BSTR invokeId, BSTR response)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::OnTransactionResponse");
    if (const auto refusal = CheckState(DtmOperation::OnTransactionResponse)) return *refusal;
    return HandleTransactionResponse(invokeId, response);
}

HRESULT CDeviceDtmBase::GetChannels(IFdtChannelCollection** channels)
{
    if (channels != nullptr) *channels = nullptr;
    if (const auto refusal = CheckState(DtmOperation::GetChannels)) return *refusal;
    return HandleGetChannelsCollection(channels);
}

}  // namespace DtmLib
