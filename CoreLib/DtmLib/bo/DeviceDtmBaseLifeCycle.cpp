// CDeviceDtmBase: the life-cycle operations besides the environment and persistence: the
// device type of a new instance, the user, the language, deletion and release, and the
// transaction manager's start and stop.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DataFileFault.h"
#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/data/DataSetHandler.h"
#include "DtmLib/data/DataSource.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/DtmUser.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/Request.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/gendtm/ActiveXHost.h"
#include "platform/threading/Threading.h"
#include "xmldocs/GenericDtmWrenR1.h"

#include <algorithm>
#include <cwctype>
#include <exception>
#include <memory>
#include <utility>

namespace DtmLib {

namespace {

constexpr wchar_t kZombieDataState[] = L"zombie";
// The answer of the user dialog that forces a method host closed.
constexpr wchar_t kButtonYes[] = L"buttonYes";
// CloseActiveXHostWindow: ask, or force.
constexpr VARIANT_BOOL kAskToClose = 0;
constexpr VARIANT_BOOL kForceClose = -1;

}  // namespace

// --- Device type, user, language ------------------------------------------------------------

HRESULT CDeviceDtmBase::InitNew(BSTR deviceType, VARIANT_BOOL* result)
{
    // S_OK is returned for a refused device type too; only VARIANT_TRUE in result tells the frame
    // that the instance was accepted. The state moves on after the last check, so a refused device
    // type leaves it where it was.
    DTM_SCOPE_TRACE("CDeviceDtmBase::InitNew");
    if (const auto refusal = CheckState(DtmOperation::InitNew, result)) return *refusal;
    CComPtr<IXmlObject> document;
    HRESULT hr = ParseDocument(L"DeviceType", deviceType, document);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CDeviceDtmBase::InitNew failed to create pxmlObject hr = " + std::to_string(hr));
        return S_OK;
    }
    CComPtr<_DeviceType> types;
    if (FAILED(document.QueryInterface(&types)) || !types) {
        DTM_LOG_ERROR("CDeviceDtmBase::InitNew pDeviceType Null");
        return S_OK;
    }
    std::vector<std::wstring> categories;
    hr = ReadDeviceTypeList(types, DeviceTypeList::BusCategories, categories);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CDeviceDtmBase::InitNew get_BusCategory failed hr =" + std::to_string(hr));
        return S_OK;
    }
    if (categories.empty()) {
        DTM_LOG_ERROR("CDeviceDtmBase::InitNew protocol id not given by frame application. invalid configuration");
        return S_OK;
    }
    // Only the first bus category counts.
    if (!IsFdtDeviceTypeSupported(categories.front())) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::InitNew Porotocol id " + categories.front() + L" Not supported by this DTM");
        // An empty supported list matches nothing, so the fault lies in the DTM's own information
        // and the frame gets a message with the file and the reason. With a filled list the frame
        // asked for a bus category outside it, which is only logged.
        if (_SupportedBusCategories.empty() && _DtmEventsPtr) {
            // Not the frame's fault: the DTM information, read by Environment, gave no bus category.
            const std::wstring file = _AppDataFolder + InformationTemplateName();
            std::wstring why = DescribeXmlFile(file);
            if (why.empty()) why = L"it names no bus category the DTM serves";
            const std::wstring text = L"cannot read the DTM information " + DataFileFault(file, why);
            DTM_LOG_ERROR(L"CDeviceDtmBase::InitNew " + text);
            (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(text.c_str()));
        }
        return S_OK;
    }
    if (!_NewInstanceFault.empty()) {
        // A new instance starts from its data files: without them an upload or a save would keep
        // nothing (or no channels).
        const std::wstring text = L"cannot start a new instance from " + _NewInstanceFault;
        DTM_LOG_ERROR(L"CDeviceDtmBase::InitNew " + text);
        if (_DtmEventsPtr) (void)_DtmEventsPtr->OnErrorMessage(_SystemTag, CComBSTR(text.c_str()));
        return S_OK;
    }
    SetDtmState(GetNextDtmState(DtmOperation::InitNew, _DtmState));
    SetAnswer(result, VARIANT_TRUE);
    return S_OK;
}

HRESULT CDeviceDtmBase::Config(BSTR userInformation, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::Config");
    if (const auto refusal = CheckState(DtmOperation::Config, result)) return *refusal;
    try {
        CComPtr<IXmlObject> document;
        if (FAILED(ParseDocument(L"UserInformation", userInformation, document))) {
            DTM_LOG_ERROR("CDeviceDtmBase::Config Failed to get user information");
            return S_OK;
        }
        // The new user is complete before the old one is replaced, so if its constructor throws,
        // _DtmUser and the state stay unchanged.
        _DtmUser = std::make_unique<DtmUser>(document);
        SetDtmState(GetNextDtmState(DtmOperation::Config, _DtmState));
        _UserLevel = _DtmUser->GetUserLevel();
        SetAnswer(result, VARIANT_TRUE);
    } catch (const _com_error& error) {
        DTM_LOG_ERROR(L" CDeviceDtmBase::Config Configuring catch block hr = " + std::to_wstring(error.Error()) +
                      L", Description = " + BstrText(error.Description()));
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("CDeviceDtmBase::Config Exception in Configuring ") + error.what());
    }
    return S_OK;
}

// A language the DTM does not support is not a hard failure: the default language is stored and
// its strings are loaded, but VARIANT_TRUE is withheld so that the frame can tell. The strings are
// loaded on both paths.
HRESULT CDeviceDtmBase::SetLanguage(LONG languageId, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::SetLanguage");
    if (const auto refusal = CheckState(DtmOperation::SetLanguage, result)) return *refusal;
    if (IsValidLanguageID(languageId) == 1) {
        m_languageId = static_cast<LCID>(languageId);
        SetAnswer(result, VARIANT_TRUE);
    } else {
        m_languageId = kDefaultLanguageId;
        DTM_LOG_ERROR("CDeviceDtmBase::SetLanguage DTM not support language " + std::to_string(languageId) +
                      ". loading default language strings");
    }
    (void)LoadLocalizationStrings(static_cast<int>(m_languageId));
    return S_OK;
}

// --- Deletion -------------------------------------------------------------------------------

HRESULT CDeviceDtmBase::PrepareToDelete(VARIANT_BOOL* result)
{
    // Deletion goes through only when no control is left in _ContainerMap. Until then the caches,
    // the state and _DataState are untouched, and the frame gets S_OK without VARIANT_TRUE.
    DTM_SCOPE_TRACE("CDeviceDtmBase::PrepareToDelete");
    if (const auto refusal = CheckState(DtmOperation::PrepareToDelete, result)) return *refusal;
    PollDtmMethodHostAndRemove();

    // A host released on the way leaves the map: walk a copy of its keys.
    std::vector<std::wstring> invokeIds;
    for (const auto& entry : _DtmExternalHostMap) invokeIds.push_back(entry.first);
    for (const std::wstring& invokeId : invokeIds) {
        // With the keys A and B copied, closing A may also take B out of the map; the lookup for B
        // then misses and the loop goes on, where a kept iterator would have become invalid.
        const auto found = _DtmExternalHostMap.find(invokeId);
        if (found == _DtmExternalHostMap.end()) continue;
        if (!found->second || !found->second->m_pInterface) {
            DTM_LOG_ERROR("CDeviceDtmBase::PrepareToDelete ended up with pInfo == NULL || pInfo->m_pInterface == NULL");
            continue;
        }
        // The local pointer holds its own reference, so the host survives ReleaseActiveX below
        // even if the map's entry goes, and can still be told to close by force.
        CComPtr<IActiveXHost> host;
        if (FAILED(found->second->m_pInterface.QueryInterface(&host)) || !host) continue;
        try {
            VARIANT_BOOL closed = VARIANT_FALSE;
            if (SUCCEEDED(host->CloseActiveXHostWindow(kAskToClose, &closed)) && closed == VARIANT_TRUE) continue;
            CComBSTR answer;
            (void)ShowUserDialog(CComBSTR(L"messageQuestion"), CComBSTR(L"buttonsYesNo"), CComBSTR(kButtonYes),
                                 CComBSTR(GetString(L"Abort method execution")),
                                 CComBSTR(GetString(L"Do you want to force close the method?")), &answer);
            // Any answer but yes spares the method, and that includes a dialog that failed and
            // left the answer empty.
            if (answer != kButtonYes) continue;  // the method goes on
            DTM_LOG_ERROR(
                "CDeviceDtmBase::PrepareToDelete DtmMethodHost refused to close forfully closing the process");
            (void)ReleaseActiveX(CComBSTR(invokeId));
            (void)host->CloseActiveXHostWindow(kForceClose, &closed);
        } catch (...) {
            DTM_LOG_ERROR(L"CDeviceDtmBase::PrepareToDelete the method host " + invokeId + L" could not be closed");
        }
    }
    if (!_ContainerMap.empty()) {
        DTM_LOG_ERROR("CDeviceDtmBase::PrepareToDelete dtm activex control(s) currently opened");
        return S_OK;
    }
    ReleaseSchemaCache(L"CDeviceDtmBase::PrepareToDelete failed to remove ");
    ClearConfigurationCaches();
    SetDtmState(GetNextDtmState(DtmOperation::PrepareToDelete, _DtmState));
    _DataState = kZombieDataState;
    SetAnswer(result, VARIANT_TRUE);
    return S_OK;
}

// Called on deletion and again on release. _Configuration is cleared before the helper frees the
// root, as it would otherwise point at deleted memory; a configuration from elsewhere is kept.
void CDeviceDtmBase::ClearConfigurationCaches()
{
    // The helper deletes the configuration root it was given.
    if (_DtmConfigurationHelper.GetConfiguration() == _Configuration) _Configuration = nullptr;
    _DtmConfigurationHelper.ClearCaches();
}
// --- Release --------------------------------------------------------------------------------

HRESULT CDeviceDtmBase::PrepareToRelease(VARIANT_BOOL* result)
{
    // The answer starts as VARIANT_FALSE and turns true only at the end. Controls are closed
    // first, then the worker is stopped, then the channels are released.
    DTM_SCOPE_TRACE("CDeviceDtmBase::PrepareToRelease");
    SetAnswer(result, VARIANT_FALSE);
    PollDtmMethodHostAndRemove();
    if (const auto refusal = CheckState(DtmOperation::PrepareToRelease, result)) return *refusal;
    (void)CloseAllActiveXControls();
    // True means a worker was told to stop. The teardown is then not run here, because it would
    // destroy the offline data store the worker was given in StartTransactionManager. False means
    // there is no worker, and NotifyPreparedToRelease is called directly below.
    const bool workerStopping = StopTransactionManager();
    if (!workerStopping) DTM_LOG_ERROR("CDeviceDtmBase::PrepareToRelease Transaction Manager Null");
    ReleaseChannels();
    // NotifyPreparedToRelease checks the state itself, so the new state has to be in place before
    // that call.
    SetDtmState(GetNextDtmState(DtmOperation::PrepareToRelease, _DtmState));
    if (!workerStopping) (void)NotifyPreparedToRelease();
    // Windows lets only the owning thread release a mutex. Nulling the handle keeps a second call
    // from closing it twice.
    if (_Mutex != nullptr) {
        ReleaseMutex(_Mutex);
        CloseHandle(_Mutex);
        _Mutex = nullptr;
    }
    SetAnswer(result, VARIANT_TRUE);
    return S_OK;
}

// Does the final teardown, in an order that matters: handlers finish first, then the entries in
// the global interface table go, the frame is told, and the remaining objects are released. An
// exception is logged and ends the teardown early, still with S_OK.
HRESULT CDeviceDtmBase::NotifyPreparedToRelease()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::NotifyPreparedToRelease");
    try {
        // Only what the worker has let go: a call before the release may come while it works.
        FreeReleasedRequests();
        if (const auto refusal = CheckState(DtmOperation::NotifyPreparedToRelease)) return *refusal;
        // Handlers use the members taken down below.
        WaitForHandlers(_RunningHandlers, true);

        // Each cookie is paired with its name for the log, and a failed revoke does not keep the
        // others from being tried. The pairs hold pointers, so the members themselves get zeroed.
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
        // The frame's event interface is used a last time and then dropped. Later calls of
        // ShowProgress find it null and return, and ReportDataFileFault keeps new messages queued.
        if (_DtmEventsPtr) {
            const HRESULT hr = _DtmEventsPtr->OnPreparedToRelease(_SystemTag);
            if (FAILED(hr)) DTM_LOG_ERROR("PrepareToRelease OnPrepareToRelease failed hr = " + std::to_string(hr));
            _DtmEventsPtr.Release();
        }
        ReleaseSchemaCache(L"CDeviceDtmBase::NotifyPreparedToRelease: OnPrepareToRelease failed to remove ");
        _DtmUser.reset();
        _OffLineDataStore.reset();
        _DataSource.reset();
        m_genericDtm.Release();
        _FdtContainer.Release();
        _FdtDialog.Release();
        ClearLocalizationStrings();
        ClearConfigurationCaches();
    } catch (...) {
        DTM_LOG_ERROR(" ---------------------- CDeviceDtmBase::NotifyPreparedToRelease Exception ------------------");
    }
    return S_OK;
}

// Zero stands for a cookie with no registration, so a repeated call does nothing. The cookie is
// zeroed after a failed revoke too, so there is no second attempt with it.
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

// --- Small services -------------------------------------------------------------------------

void CDeviceDtmBase::NotifyActiveX(std::wstring invokeId, int code)
{
    try {
        const auto found = _ContainerMap.find(invokeId);
        if (found == _ContainerMap.end() || !found->second) return;
        const CComPtr<IDtmContainerControl> control = found->second;  // it may unregister meanwhile
        (void)control->Notify(code);
    } catch (...) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::NotifyActiveX failed for " + invokeId);
    }
}

// Looks at the text only. "1.#INF" is caught by the '#', "-NaN" by the lower-case search, and
// "12.5" gives 0. Plain "inf" gives 0 as well, while any word containing "nan" gives 1.
int CDeviceDtmBase::IsNotANumber(std::wstring text)
{
    if (text.find(L'#') != std::wstring::npos) return 1;
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text.find(L"nan") != std::wstring::npos ? 1 : 0;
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
    // A started manager deletes itself, so nothing here deletes it after success. If no thread
    // starts, nothing would trigger that, hence the explicit delete below.
    manager->SetAutoDelete(true);
    if (!CreateNewThread(manager)) {
        DTM_LOG_ERROR("CDeviceDtmBase::StartTransactionManager the worker thread could not be started");
        delete manager;
        return false;
    }
    // Stored only after the thread was created, so a failed start leaves no pointer to the deleted
    // manager.
    _TransactionManager = manager;
    return true;
}

// The member is cleared before the stop request, because the manager may delete itself at any
// moment afterwards. A second call finds null and returns false. True says only that there was a
// worker to stop.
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
    // The output is nulled before the state check, so a refused caller does not keep a stale
    // pointer.
    if (channels != nullptr) *channels = nullptr;
    if (const auto refusal = CheckState(DtmOperation::GetChannels)) return *refusal;
    return HandleGetChannelsCollection(channels);
}

}  // namespace DtmLib
