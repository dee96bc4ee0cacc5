// CDeviceDtmBase: online communication (the frame's channel, connect and disconnect, aborts,
// transaction responses, communication errors) and the validity of the connected device (its
// identity read after a connect, revisions, the FDT 1.2.1 device identification).
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/config/DeviceInformationDefinitions.h"
#include "DtmLib/config/ItemListDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/sheet/NotifyCodes.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/automation/WideFormat.h"
#include "platform/threading/Threading.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <exception>

namespace DtmLib {

namespace {

// Text key of the message shown when the connected device's identity cannot be read.
constexpr wchar_t kValidityReadFailedKey[] = L"DEVICE_IDENTITY_UNREADABLE";

// The text of a value of the validity read; an empty value gives an empty text.
std::wstring ReadText(const ItemValueResult& result)
{
    // The conversion throws for a value it cannot turn into text. Catching it here keeps the
    // exception out of the validity check, which then compares an empty text and finds the
    // difference itself.
    try {
        return result.GetStringValue();
    } catch (const std::exception&) {
        return std::wstring();
    }
}

// The integer of a value of the validity read; an empty value, or one that is no number,
// gives 0.
long ReadInteger(const ItemValueResult& result)
{
    // The 0 given for an unusable value is compared like a real one, so a missing manufacturer
    // code fails against any configured code other than 0.
    try {
        return result.GetIntValue();
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// --- Taking the channel -----------------------------------------------------------------------

bool CDeviceDtmBase::IsTestFrame() const
{
    // The search runs on a lower-case copy, which makes it independent of the spelling of the
    // path. The name it looks for has to be in lower case too.
    std::wstring path = _FrameSchemaPath;
    std::transform(path.begin(), path.end(), path.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return path.find(kTestFrameName) != std::wstring::npos;
}

// The answer false means that the user pressed Cancel, and the caller then stops its change of the
// channel. Each other way out returns true. The notifications below make the open pages report
// their edits; HandleSetApplicationData stores such reports in the dirty flag and the target
// tested here.
bool CDeviceDtmBase::CheckUnsavedChanges()
{
    // The target is set back first because a report for the device is not overwritten by a later
    // one for the data set. An old target would choose the wrong question.
    _DirtyEditsTarget = DirtyEditsTarget::Unknown;
    if (!_OnlineUiHandle.empty()) NotifyActiveX(_OnlineUiHandle, kNotifyPublishDirty);
    // The offline interface is asked just when the dirty flag is not set yet; one report is enough
    // to put the question.
    if (!_CheckIsDirty && !_OfflineUiHandle.empty()) NotifyActiveX(_OfflineUiHandle, kNotifyPublishDirty);
    if (!_CheckIsDirty || !m_genericDtm) return true;

    CComBSTR title;
    CComBSTR text;
    (void)m_genericDtm->GetString(CComBSTR(L"INFORMATION"), &title);
    // The question says what Yes does: write to the device, or keep in the DTM's data set.
    const bool offline = _DirtyEditsTarget == DirtyEditsTarget::DataSet;
    (void)m_genericDtm->GetString(CComBSTR(offline ? L"DIRTY_OFFLINE_ITEM_WARNING" : L"DIRTY_ITEM_WARNING"), &text);
    CComBSTR answer;
    const HRESULT hr = m_genericDtm->ShowUserDialog(CComBSTR(L"messageQuestion"), CComBSTR(L"buttonsYesNoCancel"),
                                                    CComBSTR(L"buttonCancel"), title, text, &answer);
    // A dialog that fails or gives no answer does not hold up the channel. The edits stay marked
    // as dirty, since nothing was decided about them.
    if (FAILED(hr) || !answer) return true;
    const std::wstring pressed = BstrText(answer);
    if (pressed == L"buttonCancel") return false;
    // Yes tells the pages to apply their edits and No to redraw. Any other answer gives 0 and is
    // treated like no answer.
    const int code = pressed == L"buttonYes" ? kNotifyApplyAll : pressed == L"buttonNo" ? kNotifyRedraw : 0;
    if (code == 0) return true;
    if (!_OnlineUiHandle.empty()) NotifyActiveX(_OnlineUiHandle, code);
    if (!_OfflineUiHandle.empty()) NotifyActiveX(_OfflineUiHandle, code);
    // The question is settled, so the next check does not ask again about the same edits.
    _CheckIsDirty = false;
    return true;
}

// This ends the use of the channel in steps: identity, own reference, worker, global registration.
// The worker gives up its cookie before the cookie is revoked, so it is not left with one that no
// longer leads to an interface.
void CDeviceDtmBase::DetachCommunication()
{
    // Leaving the pending state also signals the identity event, which lets go a thread that waits
    // in WaitForDeviceIdentity.
    SetDeviceIdentity(DeviceIdentity::Unchecked);
    _Communication.Release();
    if (_TransactionManager != nullptr) {
        _TransactionManager->ClearCommunicationCookie();
        _TransactionManager->SwitchDatasource(kSwitchToOffline);
    }
    m_dataSourceStatus = kSwitchToOffline;
    // The value 0 stands for no registration, so a second call does not revoke the same cookie
    // again.
    if (_CommunicationCookie != 0) {
        const HRESULT hr = RevokeInterfaceFromGlobal(_CommunicationCookie);
        if (FAILED(hr)) {
            DTM_LOG_ERROR(
                "CDeviceDtmBase::PrepareToReleaseCommunication: RevokeInterfaceFromGlobal failed for "
                "_CommunicationCookie while removing comm interface from GIT, hr = " +
                std::to_string(hr));
        }
        _CommunicationCookie = 0;
    }
}

// A refusal is told through the result argument while the HRESULT is mostly S_OK. The argument is
// therefore set to false at once, and the early returns below need not touch it.
HRESULT CDeviceDtmBase::SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::SetCommunication");
    SetAnswer(result, VARIANT_FALSE);
    if (_OfflineGuiRequested) {
        CComBSTR answer;
        const HRESULT hr = ShowUserDialog(CComBSTR(L"messageQuestion"), CComBSTR(L"buttonsYesNo"),
                                          CComBSTR(L"buttonCancel"), CComBSTR(L"Warning"),
                                          CComBSTR(L"Offline screens are open. Do you want to proceed with connect "
                                                   L"request?"),
                                          &answer);
        // Just the explicit No stops the connect. A dialog that fails, or another answer, lets it
        // go on.
        if (SUCCEEDED(hr) && BstrText(answer) == L"buttonNo") return S_OK;
    }
    if (!CheckUnsavedChanges()) return S_OK;

    if (communication == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::SetCommunication Icommunication parameter is NULL");
        // Only a DTM that holds a channel can give it back.
        if (_DtmState != DtmState::CommunicationSet) {
            DTM_LOG_ERROR(GetDtmStateRefusalText(DtmOperation::SetCommunication, _DtmState));
            return S_OK;
        }
        DetachCommunication();
        SetAnswer(result, VARIANT_TRUE);
        return S_OK;
    }
    // The state is checked after the case of a null channel, which has its own rule above. A
    // refusal carries the HRESULT to return.
    if (const auto refusal = CheckState(DtmOperation::SetCommunication, result)) return *refusal;

    // The channel is taken only once it is registered: a failure leaves the DTM as it was.
    if (!_GIT) {
        DTM_LOG_ERROR("CDeviceDtmBase::SetCommunication _GIT Null");
        return S_OK;
    }
    DWORD cookie = 0;
    // The global interface table lets another apartment fetch its own usable pointer for the
    // cookie. A COM pointer must not simply be handed from one apartment to another, so the
    // transaction manager gets the cookie below and not the pointer.
    const HRESULT hr = _GIT->RegisterInterfaceInGlobal(communication, IID_IFdtCommunication, &cookie);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CDeviceDtmBase::SetCommunication RegisterInterfaceInGlobal failed for IFdtCommunication, hr = " +
                      std::to_string(hr));
        return S_OK;
    }
    // State, pointer and cookie change together, after the step that can fail.
    SetDtmState(GetNextDtmState(DtmOperation::SetCommunication, _DtmState));
    _Communication = communication;
    _CommunicationCookie = cookie;
    if (_TransactionManager != nullptr) {
        _TransactionManager->SetCommunicationCookie(_CommunicationCookie);
    } else {
        DTM_LOG_ERROR("CDeviceDtmBase::SetCommunication _TransactionManager Null");
    }
    // True means that the channel was taken. It is given before the connect is started, so a
    // connect that fails afterwards does not take it back.
    SetAnswer(result, VARIANT_TRUE);
    // This just sends the request. The outcome of the connect arrives later in OnConnectResponse,
    // or in OnAbort.
    if (!InitializeCommunication()) {
        DTM_LOG_ERROR("CDeviceDtmBase::SetCommunication InitializeCommunication failed");
        return S_OK;
    }
    // A new connection starts with clean counters. They are reset after the connect has been
    // started, so a failed start leaves them as they were.
    _PrepareToReleaseCalled = 0;
    _OpenScreenCount = 0;
    return S_OK;
}

// The return value tells whether the frame learned of the failure: 1 when its event returned S_OK,
// otherwise 0. It does not mean that a connection exists.
int CDeviceDtmBase::ConnectFailed()
{
    _ConnectionStatus = kConnectionNotConnected;
    if (!_DtmEventsPtr) {
        DTM_LOG_ERROR("CDeviceDtmBase::InitializeCommunication _DtmEventsPtr Null ");
        return 0;
    }
    if (_DtmEventsPtr->OnFunctionChanged(_SystemTag) != S_OK) {
        DTM_LOG_ERROR("CDeviceDtmBase::InitializeCommunication OnFunctionChanged Failed");
        return 0;
    }
    return 1;
}

// The steps are to build the request document, turn it into text and hand it to the channel
// together with the object that receives the answer. A result of 1 means that the request was
// accepted, or that it failed and the frame was told.
int CDeviceDtmBase::InitializeCommunication()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::InitializeCommunication");
    // The mark is set before the request goes out. The answer clears it in OnConnectResponse, and
    // an answer that came during ConnectRequest would otherwise be followed by a mark that nobody
    // clears.
    _ConnectPending = true;
    CComPtr<IXmlObject> document;
    // Attach takes over the reference that comes with the returned pointer without adding one, so
    // the smart pointer releases it once.
    document.Attach(PrepareConnectRequest());
    CComPtr<IXmlBuilder> builder;
    if (document) (void)document.QueryInterface(&builder);
    if (!builder) {
        DTM_LOG_ERROR("CDeviceDtmBase::InitializeCommunication PrepareConnectRequest failed");
        return 0;
    }
    CComBSTR request;
    HRESULT hr = builder->Build(&request);
    if (hr != S_OK) {
        DTM_LOG_ERROR("CDeviceDtmBase::InitializeCommunication XmlBuilder Build failed hr = " + std::to_string(hr));
        return 0;
    }
    CComPtr<IFdtCommunicationEvents> callback;
    if (m_genericDtm) (void)m_genericDtm.QueryInterface(&callback);
    // A fresh identifier names this request.
    const CComBSTR invokeId(CreateGuidString().c_str());
    if (!_Communication) {
        DTM_LOG_ERROR("CDeviceDtmBase::InitializeCommunication _Communication Null");
        (void)ConnectFailed();
        return 0;
    }
    VARIANT_BOOL accepted = VARIANT_FALSE;
    hr = _Communication->ConnectRequest(callback, invokeId, _ProtocolId, request, &accepted);
    // The call can succeed and still be declined through its last argument, so both are tested.
    // Under the test frame the connect counts as failed whatever the channel answered.
    if (FAILED(hr) || accepted == VARIANT_FALSE || IsTestFrame()) {
        DTM_LOG_ERROR("CDeviceDtmBase::InitializeCommunication _Communication->ConnectRequest Failed hr = " +
                      std::to_string(hr) + ", result = " + std::to_string(accepted));
        return ConnectFailed();
    }
    return 1;
}

// --- The channel's answers --------------------------------------------------------------------

HRESULT CDeviceDtmBase::OnConnectResponse(BSTR invokeId, BSTR response)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::OnConnectResponse");
    DTM_LOG_DEBUG(L"CDeviceDtmBase::OnConnectResponse " + BstrText(response));
    // An answer that arrives in a state that does not allow it ends here and leaves the pending
    // mark as it is.
    if (const auto refusal = CheckState(DtmOperation::OnConnectResponse)) return *refusal;
    _ConnectPending = false;
    return HandleConnectResponse(invokeId, response);
}

HRESULT CDeviceDtmBase::OnConnectResponse2(BSTR invokeId, BSTR parentInformation, BSTR response)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::OnConnectResponse2");
    // The response is handled first. The information about the parent is looked at just when that
    // returned S_OK, and otherwise the caller gets the result of the first part.
    const HRESULT hr = OnConnectResponse(invokeId, response);
    if (hr != S_OK) {
        DTM_LOG_ERROR("CDeviceDtmBase::OnConnectResponse2  OnConnectResponse failed");
        return hr;
    }
    return HandleParentInformation(parentInformation);
}

HRESULT CDeviceDtmBase::OnDisconnectResponse(BSTR, BSTR)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::OnDisconnectResponse");
    // This tells the frame that the device is offline and changes no state of the DTM. When the
    // DTM gives back the channel, PrepareToReleaseCommunication does its own clean-up without
    // waiting for this answer.
    if (_DtmEventsPtr) (void)_DtmEventsPtr->OnOnlineStateChanged(_SystemTag, VARIANT_FALSE);
    return S_OK;
}

HRESULT CDeviceDtmBase::OnAbort(BSTR)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::OnAbort");
    if (const auto refusal = CheckState(DtmOperation::OnAbort)) return *refusal;
    if (_DtmEventsPtr) (void)_DtmEventsPtr->OnOnlineStateChanged(_SystemTag, VARIANT_FALSE);
    // The status changes before the frame is told that the functions changed, so a frame that asks
    // back during the event already sees the aborted connection.
    _ConnectionStatus = kConnectionAborted;
    if (!_DtmEventsPtr) {
        DTM_LOG_ERROR("CDeviceDtmBase::OnAbort _DtmEventsPtr Null ");
        return S_OK;
    }
    const HRESULT hr = _DtmEventsPtr->OnFunctionChanged(_SystemTag);
    if (hr != S_OK) {
        DTM_LOG_ERROR("CDeviceDtmBase::OnAbort OnFunctionChanged Failed");
        return hr;
    }
    // The worker is stopped before the user gets the message, and the state of the DTM moves on
    // last.
    if (_TransactionManager != nullptr) _TransactionManager->AbortCommunication();
    ReportErrorToFrame(GetLocalizedString(L"COMMUNICATION_ABORT_MSG"));
    SetDtmState(GetNextDtmState(DtmOperation::OnAbort, _DtmState));
    return S_OK;
}

void CDeviceDtmBase::SetCommunicationErrorType(CommunicationErrorType type, const std::wstring& message)
{
    // A message goes out when the kind of error changes. With the errors A, A, B the frame gets
    // two messages, one for the first A and one for B, so a lasting fault does not flood it.
    if (type != static_cast<CommunicationErrorType>(_CommunicationErrorType)) {
        (void)ReportErrorMessageToFrame(CComBSTR(message.c_str()));
    }
    _CommunicationErrorType = type;
}

// --- Giving the channel back ------------------------------------------------------------------

HRESULT CDeviceDtmBase::DisconnectRequest()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::DisconnectRequest");
    CComPtr<IXmlObject> document;
    // The returned pointer brings its own reference, which Attach takes over.
    document.Attach(PrepareDisConnectRequest());
    if (!document) {
        DTM_LOG_ERROR("CDeviceDtmBase::DisconnectRequest xmlObjPtr NULL");
        return S_OK;
    }
    CComPtr<IXmlBuilder> builder;
    // Without a builder or a channel there is nothing to send, and that is no error for the
    // caller.
    if (FAILED(document.QueryInterface(&builder)) || !builder || !_Communication) return S_OK;
    CComBSTR request;
    (void)builder->Build(&request);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    const HRESULT hr = _Communication->DisconnectRequest(CComBSTR(CreateGuidString().c_str()), request, &accepted);
    if (FAILED(hr)) DTM_LOG_ERROR("Communication->DisconnectRequest failed with code " + std::to_string(hr));
    // The HRESULT of the call is the result; whether the channel accepted the request is not
    // passed on.
    return hr;
}

// This is the first of two steps with which the frame takes the channel back; ReleaseCommunication
// is the second. The questions to the user come first, then the wait for running work, then the
// checks, and just after these is the connection touched. A refusal before that point leaves it in
// use.
HRESULT CDeviceDtmBase::PrepareToReleaseCommunication(VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::PrepareToReleaseCommunication");
    SetAnswer(result, VARIANT_FALSE);
    // The mark is set before anything can refuse, and a refused release keeps it. SetCommunication
    // clears it after the next connect has been started, and the key
    // PARAM_PREPARE_TO_RELEASE_CALLED reads it.
    _PrepareToReleaseCalled = 1;
    if (_OnlineGuiRequested && !IsTestFrame()) {
        CComBSTR answer;
        const HRESULT hr = ShowUserDialog(CComBSTR(L"messageQuestion"), CComBSTR(L"buttonsYesNo"),
                                          CComBSTR(L"buttonCancel"), CComBSTR(L"Warning"),
                                          CComBSTR(L"Online screens are open. Do you want to proceed with disconnect "
                                                   L"request?"),
                                          &answer);
        if (SUCCEEDED(hr) && BstrText(answer) == L"buttonNo") return S_OK;
    }
    if (!CheckUnsavedChanges()) return S_OK;
    // Single-device requests, a download and an upload that has done its work (or was cancelled)
    // end before the channel goes; a running upload refuses below.
    if (*_RunningUploads == 0 || !_IsUpDownloadRunning) WaitForHandlers(_RunningHandlers, false);
    // The state is checked after the dialogs and the wait, so the decision rests on the state at
    // the moment of the release.
    if (const auto refusal = CheckState(DtmOperation::PrepareToReleaseCommunication, result)) return *refusal;
    // A transfer still counted after the wait above is in use of the channel. The frame gets S_OK
    // with the answer false and may ask again later.
    if (*_RunningTransfers > 0) {
        DTM_LOG_ERROR(
            "CDeviceDtmBase::PrepareToReleaseCommunication Upload or Download in progress unable to release "
            "communication return false");
        return S_OK;
    }
    if (!_DtmEventsPtr) {
        DTM_LOG_ERROR("CDeviceDtmBase::PrepareToReleaseCommunication _DtmEventsPtr Null ");
        return S_OK;
    }
    (void)DisconnectRequest();
    // The channel itself stays held until ReleaseCommunication.
    CComPtr<IFdtCommunication> channel = _Communication;
    // DetachCommunication releases the member as well. The local copy keeps the channel alive
    // meanwhile and is put back afterwards.
    DetachCommunication();
    _Communication = channel;
    // The frame hears that the channel is free to go after the worker has been switched offline,
    // so no new work is started on it by then. If the event does not return S_OK, the answer stays
    // false.
    HRESULT hr = _DtmEventsPtr->OnPreparedToReleaseCommunication(_SystemTag);
    if (hr != S_OK) {
        DTM_LOG_ERROR("CDeviceDtmBase::PrepareToReleaseCommunication OnPreparedToReleaseCommunication Failed");
        return hr;
    }
    _ConnectionStatus = kConnectionNotConnected;
    hr = _DtmEventsPtr->OnFunctionChanged(_SystemTag);
    if (hr != S_OK) {
        DTM_LOG_ERROR("CDeviceDtmBase::PrepareToReleaseCommunication OnFunctionChanged Failed");
        return hr;
    }
    SetAnswer(result, VARIANT_TRUE);
    _OpenScreenCount = 0;
    return S_OK;
}

// This second step drops the reference that PrepareToReleaseCommunication had kept, and moves the
// state on. After it the DTM needs a new SetCommunication before it can talk to the device.
HRESULT CDeviceDtmBase::ReleaseCommunication(VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::ReleaseCommunication");
    if (const auto refusal = CheckState(DtmOperation::ReleaseCommunication, result)) return *refusal;
    // The worker learns of the missing connection before the channel is released.
    if (_TransactionManager != nullptr) _TransactionManager->SetCommunicationStatus(kNotConnected);
    _Communication.Release();
    SetDtmState(GetNextDtmState(DtmOperation::ReleaseCommunication, _DtmState));
    _ConnectionStatus = kConnectionNotConnected;
    SetDeviceIdentity(DeviceIdentity::Unchecked);
    // A thread that waits for the online event blocks from now on until the event is set again.
    if (_EventOnline != nullptr) ResetEvent(_EventOnline);
    if (!_DtmEventsPtr) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReleaseCommunication _DtmEventsPtr Null ");
        return S_OK;
    }
    const HRESULT hr = _DtmEventsPtr->OnFunctionChanged(_SystemTag);
    if (hr != S_OK) {
        DTM_LOG_ERROR("CDeviceDtmBase::ReleaseCommunication: OnFunctionChanged Failed");
        return hr;
    }
    // This comes after the event to the frame, so it is not reached when that event fails or no
    // event interface is there. GetCachedItem serves an expired entry of the online source but
    // asks for a fresh read.
    if (_TransactionManager != nullptr) _TransactionManager->ExpireAllItemsCache();
    SetAnswer(result, VARIANT_TRUE);
    return S_OK;
}

// --- Device validity --------------------------------------------------------------------------

void CDeviceDtmBase::SetDeviceIdentity(DeviceIdentity identity)
{
    // The identity is stored before the event is signalled, so a thread that wakes up finds the
    // new value. A signalled event means that the identity is not pending, not that the device is
    // the right one.
    _DeviceIdentity = identity;
    if (_EventIdentified == nullptr) return;
    if (identity == DeviceIdentity::Pending) {
        ResetEvent(_EventIdentified);
    } else {
        SetEvent(_EventIdentified);
    }
}

namespace {

// How long, in real time, a wait for the device's identity follows an identity read still outstanding.
constexpr auto kIdentityReadLimit = std::chrono::seconds(120);
// The wait is cut into short slices so that the loop also notices when the request has gone from
// the list without a signal, or when the span is over.
constexpr unsigned long kIdentityPollMs = 50;

// A device whose identity is confirmed, or one no connect has asked about (a data source made
// current without the protocol layer's connect).
bool IsUsable(DeviceIdentity identity)
{
    // Pending, Unreadable and Invalid are not usable, so access is refused while the read is under
    // way and after it failed.
    return identity == DeviceIdentity::Verified || identity == DeviceIdentity::Unchecked;
}

}  // namespace

bool CDeviceDtmBase::WaitForDeviceIdentity(unsigned long timeoutMs)
{
    // The first wait follows the caller's limit. With 5000 ms and a read still outstanding after
    // it, the loop below can add up to about 120 seconds; if the read is no longer listed, the
    // method returns after the 5 seconds.
    if (_DeviceIdentity == DeviceIdentity::Pending) (void)WaitForEvent(_EventIdentified, timeoutMs);
    // An identity read still outstanding after the span ends by itself (the device's answer, or the
    // limits of its transaction): a loaded machine, or a fast test clock, took the time, and the
    // device is not given up as unknown before it could answer. Real time guards against a hang.
    const auto end = std::chrono::steady_clock::now() + kIdentityReadLimit;
    while (_DeviceIdentity == DeviceIdentity::Pending && FindPendingRequest(kDeviceValidationRequestId) != nullptr &&
           std::chrono::steady_clock::now() < end) {
        (void)WaitForEvent(_EventIdentified, kIdentityPollMs);
    }
    // If the identity is still pending here, the answer is false, the same as for an unreadable or
    // wrong device.
    return IsUsable(_DeviceIdentity);
}

bool CDeviceDtmBase::IsDeviceAccessAllowed(const std::wstring& requestId) const
{
    // The offline data set is always there; the device only once it is known.
    if (m_dataSourceStatus != kSwitchToOnline) return true;
    // The identity read has to pass while the device is still unknown; without this exception the
    // identity could not be found out at all.
    return IsUsable(_DeviceIdentity) || requestId == kDeviceValidationRequestId;
}

void CDeviceDtmBase::IdentifyConnectedDevice()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::IdentifyConnectedDevice");
    if (_IgnoreDeviceValidity) {
        SetDeviceIdentity(DeviceIdentity::Verified);
        return;
    }
    // Pending is set before the read starts. Its answer can arrive at any time, and a later
    // assignment here would overwrite the outcome.
    SetDeviceIdentity(DeviceIdentity::Pending);
    // A result of 0 says that the read could not be started. No answer will come then, so the
    // identity must not stay pending.
    if (!IsValidDevice()) DeviceNotIdentified(kStatusFailure.GetCode());
}

void CDeviceDtmBase::DeviceNotIdentified(ULONG status)
{
    DTM_LOG_ERROR(
        "CDeviceDtmBase::DeviceNotIdentified the identity of the connected device could not be read, "
        "status = " +
        Decimal(static_cast<long long>(status)));
    // An unknown device is not connected: a later transfer connects and checks it again.
    _ConnectionStatus = kConnectionNotConnected;
    // This wakes the waiting threads, so it follows the change of the connection status, and they
    // find both values in agreement.
    SetDeviceIdentity(DeviceIdentity::Unreadable);
    TellFrameOffline(GetLocalizedString(kValidityReadFailedKey), "CDeviceDtmBase::DeviceNotIdentified");
}

// Despite the name the result does not tell whether the device fits: 1 means that the read was
// started or that nothing has to be checked. The comparison happens in DeviceValidityCallBack when
// the values arrive.
int CDeviceDtmBase::IsValidDevice()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::IsValidDevice");
    const DeviceValidityItemDefinition* validity = _DtmConfigurationHelper.GetDeviceValidityItemDefinition(_DtmName);
    if (validity == nullptr) {
        // Nothing to check the device against.
        SetDeviceIdentity(DeviceIdentity::Verified);
        return 1;
    }
    ItemCollection items;
    // The five items are asked for in one request. The answer is searched by name, so their order
    // carries no meaning.
    for (const std::wstring& name :
         {validity->GetManufacturerCodeItem(), validity->GetSoftwareRevisionItem(), validity->GetHardwareRevisionItem(),
          validity->GetDeviceTypeIdItem(), validity->GetDeviceRevisionItem()}) {
        items.Add(Item(name));
    }
    const CComPtr<IRecordInfo> record = RecordInfoFromProvider(L"DataItem");
    if (!record) {
        DTM_LOG_ERROR(" CDeviceDtmBase::IsValidDevice : typeInfoProvider is Null");
        return 0;
    }
    SAFEARRAY* array = ItemCollection::ToSafeArray(items, record);
    const CComBSTR id(kDeviceValidationRequestId);
    // The same id is passed for both arguments. IsDeviceAccessAllowed lets it through before the
    // device is known, and HandleOwnReadResults recognises the answer by it.
    const HRESULT hr = ReadAsync(array, id, id);
    if (array != nullptr) SafeArrayDestroy(array);
    // An identity read that could not be started leaves the device unknown.
    return SUCCEEDED(hr) ? 1 : 0;
}

// Answers to the reads that the DTM starts itself are sorted here by their request id. An id that
// is neither the identity read nor the feature read is ignored, and so is a null id, which becomes
// an empty text.
HRESULT CDeviceDtmBase::HandleOwnReadResults(SAFEARRAY* results, LPWSTR requestId, ULONG status)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::HandleOwnReadResults");
    const std::wstring id = requestId != nullptr ? std::wstring(requestId) : std::wstring();
    if (id == kDeviceValidationRequestId) {
        // A read that failed (a time-out, a lost connection, a refused transaction) says nothing
        // about the device: the user learns that the device could not be checked, not that it is
        // another one, and the device is not used.
        if ((status & StatusCode::kFailureBit) != 0) {
            // This also ends the pending state, so waiting threads go on at once and find the
            // device unusable.
            DeviceNotIdentified(status);
            return S_OK;
        }
        (void)DeviceValidityCallBack(results, 1);
    } else if (id == kFeaturesReadRequestId) {
        (void)FeaturesReadCallback(results);
    }
    return S_OK;
}

HRESULT CDeviceDtmBase::DeviceValidityCallBack(SAFEARRAY* results, int readOk)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::DeviceValidityCallBack");
    // HandleOwnReadResults passes 1 and handles failed reads itself; a caller that passes 0 gets
    // the device reported as invalid without any comparison.
    if (readOk == 0) {
        ReportInvalidDevice(GetLocalizedString(L"INVALID_DEVICE"));
        return S_OK;
    }
    ItemValueResultCollection values;
    (void)ItemValueResultCollection::FromSafeArray(results, values);
    const DeviceInformationDefinition* info = _DtmConfigurationHelper.GetDeviceInformationDefinition(_DtmName);
    if (info == nullptr) {
        DTM_LOG_ERROR("DeviceValidityCallBack deviceInfo  Null");
        // Nothing to check the device against, as without validity items.
        SetDeviceIdentity(DeviceIdentity::Verified);
        return S_OK;
    }
    bool failed = false;
    const DeviceValidityItemDefinition* validity = _DtmConfigurationHelper.GetDeviceValidityItemDefinition(_DtmName);
    if (validity != nullptr) {
        // An item that is missing from the answer gives an empty result. The readers above turn it
        // into 0 or an empty text, and it is then compared like any other value.
        const auto valueOf = [&](const std::wstring& name) {
            const auto found = values.GetIndex().find(name);
            return found != values.GetIndex().end() ? found->second : ItemValueResult();
        };
        const long manufacturer = ReadInteger(valueOf(validity->GetManufacturerCodeItem()));
        const std::wstring deviceType = ReadText(valueOf(validity->GetDeviceTypeIdItem()));
        const ItemValueResult revisionRead = valueOf(validity->GetDeviceRevisionItem());
        const long revision = ReadInteger(revisionRead);
        const std::wstring revisionText = ReadText(revisionRead);
        const std::wstring deviceName = info->GetDeviceName();
        // Manufacturer and device type both have to match. The type is compared as text, so "1A"
        // and "1a" are different.
        if (manufacturer != info->GetManufacturerCode() || deviceType != info->GetDeviceTypeId()) {
            DTM_LOG_ERROR(L"DeviceValidityCallBack connected device not valid one. Expected Manufacture ID = " +
                          std::to_wstring(info->GetManufacturerCode()) + L", Device ID = " + info->GetDeviceTypeId());
            DTM_LOG_ERROR(L"DeviceValidityCallBack Connected device Manufacture ID = " + std::to_wstring(manufacturer) +
                          L", Device ID = " + deviceType);
            DTM_LOG_ERROR(L"DeviceValidityCallBack Connected device Device Revision = " + std::to_wstring(revision) +
                          L", Device ID = " + deviceType);
            ReportInvalidDevice(FormatWide(GetLocalizedString(L"INVALID_DEVICE").c_str(), deviceName));
            failed = true;
        } else {
            const std::wstring configured = info->GetDeviceRevision();
            // Decimal reading: "0x03" is 0.
            const long expected = std::wcstol(configured.c_str(), nullptr, 10);
            // An older device is refused, and a newer one is accepted with a warning. With "3"
            // configured, revision 2 is invalid, 3 passes silently and 4 passes with the message.
            // With "0x03" the expected number is 0, so revision 3 counts as newer.
            if (revision < expected) {
                ReportInvalidDevice(
                    FormatWide(GetLocalizedString(L"INVALID_TRANSMITTER_REVISION").c_str(), revisionText, configured));
                failed = true;
            } else if (revision > expected) {
                // The warning takes two parts of the device name. "Alpha Beta Gamma" gives the
                // head "Alpha" and, without its last word, "Alpha Beta". A name without a space is
                // used whole for both.
                const std::wstring name = Trim(deviceName);
                const std::size_t first = name.find(L' ');
                const std::size_t last = name.rfind(L' ');
                const std::wstring head = first == std::wstring::npos ? name : name.substr(0, first);
                const std::wstring allButLast = last == std::wstring::npos ? name : name.substr(0, last);
                ReportErrorToFrame(FormatWide(GetLocalizedString(L"WARNING_MESSAGE_FOR_TRANSMITTER_REVISION").c_str(),
                                              head, configured, allButLast));
            }
        }
    }
    // The order is needed: the feature read has an id of its own, and IsDeviceAccessAllowed lets
    // it through just after the identity is verified.
    if (!failed) {
        SetDeviceIdentity(DeviceIdentity::Verified);
        ReadDeviceFeatures();
    }
    return S_OK;
}

void CDeviceDtmBase::ReportInvalidDevice(const std::wstring& message)
{
    // The status is set before the identity, because the identity wakes waiting threads that may
    // look at the status next.
    _ConnectionStatus = kConnectionInvalidDevice;
    SetDeviceIdentity(DeviceIdentity::Invalid);
    TellFrameOffline(message, "CDeviceDtmBase::ReportInvalidDevice");
}

// The three ways in which a device is given up end here: not identified, wrong device, and lost.
// The frame first gets the message and then the two events, and the operation name is there for
// the log.
void CDeviceDtmBase::TellFrameOffline(const std::wstring& message, const char* operation)
{
    const std::string name(operation);
    if (!_GIT) {
        DTM_LOG_ERROR(name + " GIT is NULL");
        return;
    }
    HRESULT hr = S_OK;
    // The event interface is fetched through the global interface table, which gives a pointer fit
    // for the calling thread. If that fails, the user gets no message either, just the log entry.
    const CComPtr<IDtmEvents> events = FrameEventsFromGlobal(hr);
    if (!events) {
        DTM_LOG_ERROR(name + " GetInterfaceFromGlobal failed for IID_IFdtEvents hr = " + std::to_string(hr));
        return;
    }
    ReportErrorToFrame(message);
    (void)events->OnOnlineStateChanged(_SystemTag, VARIANT_FALSE);
    (void)events->OnFunctionChanged(_SystemTag);
}

void CDeviceDtmBase::NoticeDeviceLost()
{
    // The connection state and the open controls belong to the user-interface thread.
    const HWND window = _HiddenWindowHandle.load();
    // Posting returns at once, so the calling thread does not wait for the user interface.
    // HandleDeviceLost is the part that does the work.
    if (window == nullptr || !PostMessageW(window, WM_DTM_DEVICE_LOST, 0, 0)) {
        DTM_LOG_ERROR("CDeviceDtmBase::NoticeDeviceLost the loss of the device cannot be posted");
    }
}

void CDeviceDtmBase::HandleDeviceLost()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::HandleDeviceLost");
    // Just a connection that still counts as connected is given up. If the loss is reported twice,
    // or the frame has disconnected meanwhile, the later call does nothing, and the user sees one
    // message.
    if (_ConnectionStatus != kConnectionConnected) return;
    _ConnectionStatus = kConnectionAborted;
    TellFrameOffline(GetLocalizedString(L"COMMUNICATION_ABORT_MSG"), "CDeviceDtmBase::HandleDeviceLost");
    // Every open screen reads again: its reads fail at once as not connected, and it shows that
    // the device does not answer instead of the values it read before. A copy: a control may
    // close meanwhile.
    std::vector<CComPtr<IDtmContainerControl>> open;
    // The smart pointers in the copy hold a reference each, so a control that leaves the map
    // during the loop stays alive until its turn is over.
    for (const auto& [invokeId, control] : _ContainerMap) {
        if (control) open.push_back(control);
    }
    for (const CComPtr<IDtmContainerControl>& control : open) (void)control->Notify(kNotifyRefresh);
}

void CDeviceDtmBase::NoticeOfflineDataChanged()
{
    // Without a hidden window no user interface is open to tell.
    const HWND window = _HiddenWindowHandle.load();
    // The exchange sets the mark and gives its former value in one step. If a hundred items change
    // before the user-interface thread gets to the message, one message is posted and the other
    // calls return here. Without a window the mark is not touched.
    if (window == nullptr || _OfflineChangePosted.exchange(true)) return;
    if (!PostMessageW(window, WM_DTM_OFFLINE_DATA_CHANGED, 0, 0)) {
        // The mark is taken back because no message is under way; otherwise later changes would be
        // held back for good.
        _OfflineChangePosted = false;
        DTM_LOG_ERROR("CDeviceDtmBase::NoticeOfflineDataChanged the change of the offline data set cannot be posted");
    }
}

void CDeviceDtmBase::HandleOfflineDataChanged()
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::HandleOfflineDataChanged");
    // A change from here on is told again.
    _OfflineChangePosted = false;
    // A copy: a control may close meanwhile.
    std::vector<CComPtr<IDtmContainerControl>> open;
    for (const auto& [invokeId, control] : _ContainerMap) {
        if (control) open.push_back(control);
    }
    // The mark was cleared before this loop, so a change that arrives while the controls are being
    // told posts a new message and is not lost.
    for (const CComPtr<IDtmContainerControl>& control : open) (void)control->Notify(kNotifyOfflineDataChanged);
}

namespace {

// The revision lists of the device information and the texts of their test.
struct RevisionList {
    // A pointer to a member function picks the list, so one routine can test both kinds of
    // revision.
    ConfigurationElementList* (DeviceInformationDefinition::*list)() const;
    const char* missingLog;
    const wchar_t* messageKey;
};

// An element of another type gives an empty text, and ValidateRevision skips such entries.
template <class Revision>
std::wstring RevisionText(const ConfigurationElementDefinition* element)
{
    const auto* entry = dynamic_cast<const Revision*>(element);
    return entry != nullptr ? entry->GetRevision() : std::wstring();
}

}  // namespace

bool CDeviceDtmBase::ValidateRevision(const std::wstring& revision, DeviceInformationDefinition* deviceInfo,
                                      bool software)
{
    // The order is fixed by the index below: entry 0 is for hardware and entry 1 for software.
    static const RevisionList kLists[] = {
        {&DeviceInformationDefinition::GetHardwareRevisions,
         "CDeviceDtmBase::ValidateHardwareRevisions hardwareRevs NULL", L"INVALID_HARDWARE_REVISION"},
        {&DeviceInformationDefinition::GetSoftwareRevisions,
         "CDeviceDtmBase::ValidateSoftwareRevisions softwareRevs NULL", L"INVALID_SOFTWARE_REVISION"},
    };
    const RevisionList& which = kLists[software ? 1 : 0];
    // Without device information there is no list, which is handled like a missing list: a log
    // entry and false, but no message to the user.
    const ConfigurationElementList* revisions = deviceInfo != nullptr ? (deviceInfo->*which.list)() : nullptr;
    if (revisions == nullptr) {
        DTM_LOG_ERROR(std::string(which.missingLog));
        return false;
    }
    std::wstring allowed;
    // The comparison is one of texts, so "1" does not match "1.0". With the entries "1" and "2"
    // and a device at "3", the loop collects "1;2;" for the message and the result is false. An
    // empty list is refused too.
    for (const ConfigurationElementDefinition* element : *revisions) {
        const std::wstring text = software ? RevisionText<SoftwareRevisionDefinition>(element)
                                           : RevisionText<HardwareRevisionDefinition>(element);
        // Empty entries are passed over before the comparison, so an empty revision does not match
        // one of them.
        if (text.empty()) continue;
        if (text == revision) return true;
        allowed += text + L";";
    }
    const std::wstring message = FormatWide(GetLocalizedString(which.messageKey).c_str(), revision, allowed);
    HRESULT hr = S_OK;
    // The returned interface is just tested here; the message itself goes out through
    // ReportErrorToFrame.
    if (FrameEventsFromGlobal(hr)) {
        ReportErrorToFrame(message);
    } else {
        DTM_LOG_ERROR("ReportInvalidDevice GetInterfaceFromGlobal failed for IID_IFdtEvents hr = " +
                      std::to_string(hr));
    }
    return false;
}

bool CDeviceDtmBase::ValidateSoftwareRevisions(std::wstring revision, DeviceInformationDefinition* deviceInfo)
{
    return ValidateRevision(revision, deviceInfo, true);
}

bool CDeviceDtmBase::ValidateHardwareRevisions(std::wstring revision, DeviceInformationDefinition* deviceInfo)
{
    return ValidateRevision(revision, deviceInfo, false);
}

// --- Device identification --------------------------------------------------------------------

HRESULT CDeviceDtmBase::GetDeviceIdentificationInformation(BSTR deviceTypeId, BSTR protocolId, BSTR* identification)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetDeviceIdentificationInformation");
    if (identification == nullptr) return E_POINTER;
    *identification = SysAllocString(L"");
    // An id of length 0 may be a null pointer, from which no string can be built, so it is
    // replaced by an empty literal.
    const std::wstring own(_DtmDeviceTypeId.length() != 0 ? static_cast<const wchar_t*>(_DtmDeviceTypeId) : L"");
    // It is enough that the requested text contains the DTM's own id; it need not be equal to it.
    if (BstrText(deviceTypeId).find(own) == std::wstring::npos) {
        ReportErrorToFrame(L"DTMdeviceID is not supported; Not possible to send device identificationInformation");
        return S_OK;
    }
    // Refusals in this method return S_OK and leave the empty string made above, so the caller
    // still gets a BSTR that it has to free.
    if (!IsFdtDeviceTypeSupported(BstrText(protocolId))) {
        DTM_LOG_INFO("IDtmInformation2::GetDeviceIdentificationInformation ProtocolD is not supported");
        ReportErrorToFrame(L"ProtocolD is not supported; Not possible to send device identificationInformation");
        return S_OK;
    }
    // The refusal's own HRESULT is not passed on; the caller sees S_OK with the empty string.
    if (const auto refusal = CheckState(DtmOperation::GetDeviceIdentificationInformation)) return S_OK;
    // The empty string has to be freed before the handler writes its own, or it would leak. The
    // pointer is then null, so it does not lead to freed memory if the handler fails without
    // setting it.
    SysFreeString(*identification);
    *identification = nullptr;
    const HRESULT hr = HandleDeviceIdentificationInformation(deviceTypeId, protocolId, identification);
    if (hr != S_OK) {
        DTM_LOG_ERROR(
            "IDtmInformation2::GetDeviceIdentificationInformation HandleDeviceIdentificationInformation Failed");
        return hr;
    }
    return S_OK;
}

}  // namespace DtmLib
