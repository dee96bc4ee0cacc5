// DtmGuiControl: starting a method in the DTM's own method host ("DTM.ActiveXHost"), one method of
// a DTM instance at a time, the method host's check of its link to the business object, the close
// of a method, and the reads that prepare a use case's view before it is created.
#include "DtmLib/gui/DtmGuiControl.h"

#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/activation/Activation.h"
#include "platform/automation/Bstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/gendtm/ActiveXHost.h"
#include "platform/threading/Process.h"
#include "platform/threading/Synchronization.h"
#include "platform/windows/MessageBox.h"

#include <string>
#include <vector>

namespace DtmLib {

namespace {

// This title and the text below serve twice in LaunchUI: as the keys handed to GetString, and as
// the wording shown when GetString yields an empty string.
constexpr wchar_t kMethodErrorTitle[] = L"Method Error";
constexpr wchar_t kMethodRunningError[] =
    L"A method is already running.\nPlease close the running method to execute another";
constexpr wchar_t kHostLostText[] =
    L"Connection with target system has been lost, method execution will be terminated.";
constexpr wchar_t kHostLostTitle[] = L"Communication Error";
constexpr wchar_t kForceKillText[] = L"Error while closing method, Do you want to force kill method?";
constexpr wchar_t kForceKillTitle[] = L"Force kill method host?";
constexpr wchar_t kNotRespondingTitle[] = L"Communication Failure";
constexpr wchar_t kNotRespondingText[] =
    L"Device appears to be not responding to the request. Do you want to force close method execution?";
// The tag of the request ids of the reads that prepare a view: "PrepareToLaunch::<use case>::<guid>".
constexpr wchar_t kPrepareToLaunchTag[] = L"PrepareToLaunch::";
constexpr unsigned long kOwnHostData1 = 0x85858585;
constexpr unsigned short kOwnHostData3 = 0x9999;

// A new invoke id that marks the DTM's own method host: first group 85858585, third group 9999.
std::wstring NewOwnHostInvokeId()
{
    GUID guid{};
    (void)CoCreateGuid(&guid);
    // Only these two groups are fixed. The others keep their generated values, so ids still differ
    // from launch to launch: {85858585-xxxx-9999-xxxx-xxxxxxxxxxxx}.
    guid.Data1 = kOwnHostData1;
    guid.Data3 = kOwnHostData3;
    LPOLESTR text = nullptr;
    if (FAILED(StringFromCLSID(guid, &text)) || text == nullptr) return {};
    std::wstring id(text);
    // StringFromCLSID allocates the text with the COM task allocator, so it is copied into the
    // wstring first and then given back to that allocator.
    CoTaskMemFree(text);
    return id;
}

// The connection status as an integer; -1 when the query fails or gives no integer.
long ConnectionStatus(IGenericDtm* dtm)
{
    // Starts at -1, so a query that succeeds without touching the value still reads as unknown and
    // not as a real status.
    CComVariant value(-1);
    VARIANT_BOOL found = VARIANT_FALSE;
    if (dtm == nullptr || FAILED(dtm->GetApplicationData(CComBSTR(L"PARAM_GET_CONNECTION_STATUS"), &value, &found))) {
        return -1;
    }
    CComVariant number;
    // The status may arrive in another variant type. A text "1", for instance, converts to the
    // number 1, while text that is no number fails and gives -1.
    if (FAILED(VariantChangeType(&number, &value, 0, VT_I4))) return -1;
    return number.lVal;
}

// Brings a running host to the front.
void ActivateHost(IActiveXHost* host)
{
    DTM_LOG_DEBUG("StartUI: Calling pAactiveX->GetProcessId...");
    LONG processId = 0;
    if (FAILED(host->GetProcessId(&processId))) return;
    // Windows lets a process take the foreground only if it has the right to. This process passes
    // its own right on to the host, which must happen before Activate() or the host's window may
    // stay behind. Without a process id there is nobody to pass it to, so the host is then not
    // activated at all.
    AllowSetForegroundWindow(static_cast<DWORD>(processId));
    DTM_LOG_DEBUG("StartUI: Calling pAactiveX->Activate...");
    (void)host->Activate();
}

// The "includeIf" conditions of a use case's screen infos, trimmed, in document order.
std::vector<std::wstring> ScreenConditions(UseCaseDefinition& useCase)
{
    // Duplicates are kept, so two screens with the same condition give two entries. Children that
    // are not a ScreenInfo, and conditions that are empty or only blanks, are left out.
    std::vector<std::wstring> names;
    if (auto* children = useCase.GetChildren()) {
        for (ConfigurationElementDefinition* child : children->GetList()) {
            const auto* screenInfo = dynamic_cast<ScreenInfo*>(child);
            if (screenInfo == nullptr) continue;
            std::wstring condition = Trim(screenInfo->GetIncludeIf());
            if (!condition.empty()) names.push_back(std::move(condition));
        }
    }
    return names;
}

}  // namespace

// Asks the business object anew on each call; nothing is cached. Only status 1 counts as
// connected, so a failed query (-1) reads as not connected.
bool DtmGuiControl::IsConnected() { return _GenericDtmPtr && ConnectionStatus(_GenericDtmPtr) == 1; }

// Works through a chain of checks, then creates, initialises, registers and activates the host, in
// that order. Each refusal or failure is logged and still returns S_OK, so the result does not
// tell a caller whether a method was started.
HRESULT DtmGuiControl::LaunchUI(int functionId)
{
    DTM_SCOPE_TRACE("IDtmApplication::StartUI");
    if (_UserLevel == L"observer") {
        DTM_LOG_ERROR(L"LaunchUI cancelled, observer not allowed to run method " + std::to_wstring(functionId));
        return S_OK;
    }
    if (!_GenericDtmPtr) {
        DTM_LOG_ERROR("StartUI: no business object, DtmMethodHost won't be launched!!!");
        return S_OK;
    }

    // A host of this function that still runs is brought to the front.
    CComPtr<IGenericDtmExternal> external;
    (void)_GenericDtmPtr->QueryInterface(IID_IGenericDtmExternal, reinterpret_cast<void**>(&external));
    // A missing interface is tolerated at this point, since it only means that no running host can
    // be looked up. Starting a new host does need it, which is checked further down.
    if (external) {
        DTM_SCOPE_TRACE("StartUI: IGenericDtmExternalPtr");
        CComPtr<IUnknown> running;
        if (SUCCEEDED(external->GetMethodHostByFunctionId(functionId, &running)) && running) {
            CComPtr<IActiveXHost> host;
            const HRESULT hr = running->QueryInterface(IID_IActiveXHost, reinterpret_cast<void**>(&host));
            if (SUCCEEDED(hr) && host) {
                DTM_LOG_DEBUG("DtmGuiImpl:LaunchUI Calling pAactiveX->GetProcessId...");
                ActivateHost(host);
                return S_OK;
            }
            // No return here: a registered object that is not an IActiveXHost does not block the
            // launch, which goes on to the remaining checks.
            DTM_LOG_ERROR(L"DtmGuiImpl::LaunchUI: QueryInterface for IID_IActiveXHost failed..." + HResultText(hr));
        }
    }

    // Online-only functions need a connected device.
    const std::wstring useCaseName = _ConfigurationHelper.GetUseCaseNameByID(std::to_wstring(functionId));
    UseCaseDefinition* useCase = useCaseName.empty() ? nullptr : _ConfigurationHelper.GetUseCaseDefinition(useCaseName);
    // A function without a use case definition, or with a mode other than exactly "Online", skips
    // the connection check and may start offline.
    if (useCase != nullptr) {
        const std::wstring mode = useCase->GetAttribute(L"operationalMode");
        if (mode == L"Online") {
            const long status = ConnectionStatus(_GenericDtmPtr);
            if (status != 1) {
                DTM_LOG_ERROR(L"StartUI: GetOperationMode returns " + mode + L", GetApplicationData returns " +
                              std::to_wstring(status) + L" condition failed!!! DtmMethodHost won't be launched!!!");
                return S_OK;
            }
        }
    }

    // Checked before the mutex and before any host process is created, so that a business object
    // without IDtm costs nothing more than this query.
    CComPtr<IDtm> dtm;
    if (FAILED(_GenericDtmPtr->QueryInterface(IID_IDtm, reinterpret_cast<void**>(&dtm))) || !dtm) {
        DTM_LOG_ERROR(
            "StartUI: IDtmPtr dtmPtr = _GenericDtmPtr assignment failed!!! DtmMethodHost won't be launched!!!");
        return S_OK;
    }

    // One method of this DTM instance at a time.
    const std::wstring mutexName = wren::BstrToWString(_SystemTag) + L"::METHOD";
    // The existence of the named mutex is the whole signal: it is opened, not waited on or taken.
    // The system tag in the name keeps DTM instances apart, so a method of another instance does
    // not block this one.
    if (HANDLE running = OpenMutexW(SYNCHRONIZE, FALSE, mutexName.c_str())) {
        CComBSTR title;
        CComBSTR text;
        (void)_GenericDtmPtr->GetString(CComBSTR(kMethodErrorTitle), &title);
        (void)_GenericDtmPtr->GetString(CComBSTR(kMethodRunningError), &text);
        // Held in local strings because ShowUserMessage takes writable buffers, which data()
        // provides for as long as the strings live.
        std::wstring caption = title.Length() != 0 ? wren::BstrToWString(title) : kMethodErrorTitle;
        std::wstring message = text.Length() != 0 ? wren::BstrToWString(text) : kMethodRunningError;
        CComBSTR answer;
        ShowUserMessage(const_cast<wchar_t*>(L"messageStop"), const_cast<wchar_t*>(L"buttonsOk"),
                        const_cast<wchar_t*>(L"buttonOk"), caption.data(), message.data(), &answer);
        // A named mutex exists as long as any handle to it is open. Keeping this one would make
        // later launches find a running method even after that method had ended.
        CloseHandle(running);
        DTM_LOG_ERROR(
            "StartUI: A method is already running.Please close the running method to execute another.."
            "DtmMethodHost won't be launched!!!");
        return S_OK;
    }

    if (!external) {
        DTM_LOG_ERROR(
            "StartUI: IGenericDtmExternalPtr genericDtmExternalPtr = _GenericDtmPtr assignment failed!!! "
            "DtmMethodHost won't be launched!!!");
        return S_OK;
    }
    CComBSTR functionCall;
    (void)external->GetFunctionCallDocument(functionId, &functionCall);

    DTM_LOG_DEBUG("StartUI: Calling CLSIDFromProgID...");
    CLSID hostClass{};
    // The class is looked up by its ProgID at each launch, so an unregistered method host ends
    // here, before any attempt to create it.
    HRESULT hr = CLSIDFromProgID(kProgIdActiveXHost, &hostClass);
    if (FAILED(hr)) {
        DTM_LOG_ERROR(L"StartUI: CLSIDFromProgID failed to get DtmMethodHost Class ID " + HResultText(hr));
        return S_OK;
    }
    DTM_LOG_DEBUG("StartUI: Calling CoCreateInstance 1st time...");
    CComPtr<IUnknown> created;
    hr = CoCreateInstance(hostClass, nullptr, CLSCTX_SERVER, IID_IUnknown, reinterpret_cast<void**>(&created));
    if (FAILED(hr)) {
        DTM_LOG_ERROR(L"StartUI: CoCreateInstance failed to create DtmMethodHost Instance 1st time " + HResultText(hr));
        // One second attempt after a pause, for a host that could not be created at once. The
        // calling thread is blocked for the length of the pause.
        Sleep(kMethodHostRetryDelayMs);
        hr = CoCreateInstance(hostClass, nullptr, CLSCTX_SERVER, IID_IUnknown, reinterpret_cast<void**>(&created));
        if (FAILED(hr)) {
            DTM_LOG_ERROR(L"StartUI: CoCreateInstance failed to create DtmMethodHost Instance 2nd time " +
                          HResultText(hr));
            return S_OK;
        }
    }
    CComPtr<IActiveXHost> host;
    hr = created->QueryInterface(IID_IActiveXHost, reinterpret_cast<void**>(&host));
    if (FAILED(hr) || !host) {
        DTM_LOG_ERROR(L"StartUI: QueryInterface for IID_IActiveXHost failed..." + HResultText(hr));
        return S_OK;
    }
    DTM_LOG_DEBUG("StartUI: Quering IID_IDtm inferface...");
    // The reference from the earlier check is released first, so that the query writes into an
    // empty pointer and no reference is lost.
    dtm.Release();
    hr = _GenericDtmPtr->QueryInterface(IID_IDtm, reinterpret_cast<void**>(&dtm));
    if (FAILED(hr) || !dtm) {
        DTM_LOG_ERROR(L"StartUI: QueryInterface for IID_IDtm failed..." + HResultText(hr));
        return S_OK;
    }
    CComBSTR description;
    (void)external->GetMeta(functionId, &description);

    // The same id goes to Init and to RegisterMethodHost, so the host and the business object know
    // this run by one name.
    const CComBSTR invokeId(NewOwnHostInvokeId().c_str());
    VARIANT_BOOL initialised = VARIANT_FALSE;
    hr = host->Init(invokeId, functionCall, description, dtm, &initialised);
    if (FAILED(hr)) {
        DTM_LOG_ERROR(L"StartUI: pAactiveX->Init failed..." + HResultText(hr));
        return S_OK;
    }
    // Registered only after Init succeeded, so a host that failed to initialise is not recorded. A
    // failed registration is logged but does not stop the launch: the host is already initialised
    // and is still brought to the front.
    hr = external->RegisterMethodHost(created, invokeId, functionId);
    if (FAILED(hr)) DTM_LOG_ERROR(L"IDtmActiveXControl::Init RegisterMethodHost failed hr = " + HResultText(hr));
    ActivateHost(host);
    return S_OK;
}

// Returns 0 outside the method host, where there is no link to check, and 1 when the business
// object answers. Otherwise the user is told and the host process is ended.
int DtmGuiControl::CheckMethodHostConnection()
{
    if (!_IsMethodHostMode) return 0;
    CComPtr<IGenericDtmExternal> external;
    if (_GenericDtmPtr)
        (void)_GenericDtmPtr->QueryInterface(IID_IGenericDtmExternal, reinterpret_cast<void**>(&external));
    VARIANT_BOOL enabled = VARIANT_FALSE;
    // The call serves as a probe: its success proves the link, and the value it puts into enabled
    // is not used. A missing business object or interface counts as a lost link too.
    if (external && SUCCEEDED(external->IsPrivateDialogEnabled(&enabled))) return 1;
    DTM_LOG_ERROR("IDtmActiveXControl::CheckHostConnection the business object does not answer, the method host ends");
    MessageBoxW(ParentOfControlWindow(), kHostLostText, kHostLostTitle, MB_OK | MB_ICONSTOP);
    // The host did not end as it should: a failure, whatever the user pressed.
    wren::EndHost(kMethodHostLostExitCode);
    return kMethodHostEnded;
}

// Only leaves a trace. The view is created by PrepareToLaunch, either directly or through
// ReadCallbackFunc.
void DtmGuiControl::Launch() { DTM_SCOPE_TRACE("IDtmActiveXControl::Launch"); }

// Takes one of two paths. When idle, it saves unsaved changes and asks the business object to
// close the control. When busy, it refuses with a message, unless this is a method host that has
// lost its connection; there the user may end the process.
void DtmGuiControl::Close()
{
    DTM_LOG_DEBUG("IDtmActiveXControl::Close");
    // Any single flag or counter is enough. _IOCallbackCounter is above zero while Deliver runs a
    // callback, so a close requested from inside a callback takes the busy path.
    const bool busy = readPending || writePending || operationInProgress || _IOCallbackCounter > 0 ||
                      pendingReads > 0 || pendingWrites > 0;
    if (!busy) {
        if (_DtmWindow != nullptr && _DtmWindow->IsDirty()) {
            // A result of 0 abandons the close and leaves the control as it was. Any other result
            // goes on with _ForceClose set.
            if (SaveDirtyItems() == 0) return;
            _ForceClose = true;
        }
        // The business object closes the control later, from its own message loop.
        const HRESULT hr = _GenericDtmPtr ? _GenericDtmPtr->CloseActiveXByInvokeID(_InvokeId) : E_POINTER;
        if (SUCCEEDED(hr)) return;
        DTM_LOG_ERROR(L"IDtmActiveXControl::Close CloseActiveXByInvokeID failed hr = " + HResultText(hr));
        // In the method host a business object that cannot be reached leaves nobody to close it.
        if (_IsMethodHostMode &&
            MessageBoxW(ParentOfControlWindow(), kForceKillText, kForceKillTitle, MB_YESNO | MB_ICONSTOP) == IDYES) {
            wren::EndHost(kMethodHostLostExitCode);
        }
        return;
    }
    // With a live connection the outstanding work can still complete, and outside the method host
    // the process is not this control's to end. Both cases only show the message.
    if (IsConnected() || !_IsMethodHostMode) {
        ShowIOInProgressMessage();
        return;
    }
    std::wstring title = kNotRespondingTitle;
    std::wstring text = kNotRespondingText;
    CComBSTR answer;
    ShowUserMessage(const_cast<wchar_t*>(L"messageExclamation"), const_cast<wchar_t*>(L"buttonsYesNo"),
                    const_cast<wchar_t*>(L"buttonYes"), title.data(), text.data(), &answer);
    // Anything but an explicit yes, including an answer left empty, keeps the method running.
    if (wren::BstrToWString(answer) != L"buttonYes") {
        ShowIOInProgressMessage();
        return;
    }
    // Has to come before EndHost, while the process is still there to withdraw the outstanding
    // callbacks.
    CancelPendingCallbacks();
    DTM_LOG_ERROR("IDtmActiveXControl::Close forcefully terminating method host");
    wren::EndHost(kMethodHostLostExitCode);
}

// Collects the items that decide how the view looks, reads them asynchronously and leaves the
// creation of the view to ReadCallbackFunc. With no items to read, or when the read cannot be
// queued, the view is created here. Without a use case definition no view is created.
void DtmGuiControl::PrepareToLaunch()
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::PrepareToLaunch");
    _UseCase = GetUseCaseDefinition();
    // Cleared before the early return, so that names left from an earlier launch are not reported
    // as unread in this one.
    unreadConditionItems.clear();
    if (_UseCase == nullptr) return;
    _LaunchUseCaseName = _UseCase->GetName();
    // The items behind the use case's features, then those behind its pages' conditions.
    ItemCollection items = GetFeatureListItems(_UseCase->GetFeatures());
    // Kept apart from the feature items because only the condition items are tracked as unread; a
    // feature item that fails to read is not logged by ReadCallbackFunc.
    const ItemCollection conditionItems = GetFeatureRelationItems(ScreenConditions(*_UseCase));
    for (const Item& item : conditionItems.GetList()) items.Add(item);
    if (items.GetList().empty()) {
        CreateRuntimeContainer();
        return;
    }
    // Every item counts as unread until its result comes back usable.
    for (const Item& item : conditionItems.GetList()) unreadConditionItems.insert(item.name);
    // The view follows when the read completes (ReadCallbackFunc); a read that cannot be queued
    // never completes, so the view is created at once from the values at hand.
    if (AsyncReadItemsLocal(kPrepareToLaunchTag + _LaunchUseCaseName, items) != S_OK) {
        DTM_LOG_ERROR(L"IDtmActiveXControl::PrepareToLaunch the read of the feature items failed for " +
                      _LaunchUseCaseName);
        CreateRuntimeContainer();
    }
}

// Completes what PrepareToLaunch began. Results that arrive when the control is inactive, carry no
// launch tag, or belong to another use case are ignored, so a late read from an earlier launch of
// a different use case does not create a view.
void DtmGuiControl::ReadCallbackFunc(ItemValueResultCollection& results, std::wstring& requestId, StatusCode)
{
    if (!_Active) return;
    const std::size_t tagged = requestId.find(kPrepareToLaunchTag);
    if (tagged == std::wstring::npos) return;
    // The use case is the text between the first "::" and the next one.
    const std::size_t first = requestId.find(L"::");
    // For "PrepareToLaunch::Calib::{guid}" first is 15 and next is 22, so the substring starts at
    // 17, has 22 - 15 - 2 = 5 characters and gives "Calib". Without a second "::" the rest of the
    // id is taken.
    const std::size_t next = requestId.find(L"::", first + 2);
    const std::wstring useCase =
        requestId.substr(first + 2, next == std::wstring::npos ? std::wstring::npos : next - first - 2);
    if (useCase != _LaunchUseCaseName) return;
    for (const ItemValueResult& result : results) {
        // Erasing a name that is not in the set does nothing, so the results of plain feature
        // items pass through here without effect.
        if (result.GetStatus().IsSuccess()) unreadConditionItems.erase(result.GetName());
    }
    for (const std::wstring& name : unreadConditionItems) {
        DTM_LOG_ERROR(L"IDtmActiveXControl::PrepareToLaunch " + name +
                      L" could not be read; the screens it decides are left out");
    }
    // Runs even when some items stayed unread: a partial read still leads to a view.
    CreateRuntimeContainer();
}

// Nothing waits for a write here: the launch sequence only reads, so its write results need no
// handling.
void DtmGuiControl::WriteCallbackFunc(ItemResultCollection&, std::wstring, StatusCode) {}

}  // namespace DtmLib
