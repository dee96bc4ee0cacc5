// CDeviceDtmBase: opening a function's user interface (the class the frame creates, tabbed and
// popup openings with the one-method and popup rules, the function-call document), the registry
// of open controls (register, notify, refresh, close now or deferred, release with their
// requests) and functions of libraries that controls call by name.
//
// User-interface thread only: the transaction worker reaches the registry through the business
// object's proxy, so its calls run here too.
#include "DtmLib/bo/DeviceDtmBase.h"

#include "DtmLib/bo/HiddenWindow.h"
#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"
#include "DtmLib/worker/TransactionManager.h"

#include "platform/activation/Activation.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/gendtm/ActiveXHost.h"
#include "xmldocs/GenericDtmWrenR1.h"

#include <algorithm>

namespace DtmLib {

namespace {

constexpr wchar_t kOnlineMode[] = L"Online";
constexpr wchar_t kOfflineMode[] = L"Offline";
// Modes are compared as whole strings. A substring test would find both "Offline" and "Online"
// inside this value and treat it as either one.
constexpr wchar_t kBothModes[] = L"OfflineOnline";
// This name and the two below are searched for as parts of a function's class name, to tell which
// bookkeeping applies to it.
constexpr wchar_t kScreenContainer[] = L"DtmGuiContainer";
constexpr wchar_t kMethodContainer[] = L"DtmMethod";
constexpr wchar_t kNavigationContainer[] = L"NavigationContainer";
// Must stay lower case: OpenDialogActiveXControl lowers the frame's schema path before it searches
// for this text.
constexpr wchar_t kPopupFrameName[] = L"fdt2vantorix";

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

// A function exported by a library that a control names: result, 0, the business object, "".
using LibraryFunction = void (*)(long* result, int reserved, IGenericDtm* dtm, const wchar_t* argument);

}  // namespace

// --- The function-call document and the class of a function --------------------------------------

BSTR CDeviceDtmBase::BuildFunctionCallDocument(int functionId)
{
    // Fills the function id into a template document and serialises it again. The caller owns the
    // returned string and must free it; null means that a step failed and was logged.
    CComBSTR text;
    if (!GetFileContent(L"FunctionCallTemplate.xml", &text)) {
        DTM_LOG_ERROR("CDeviceDtmBase::BuildFunctionCallDocument GetFileData failed");
        return nullptr;
    }
    CComPtr<IXmlObject> document;
    if (FAILED(ParseDocument(L"DTMFunctionCall", text, document)) || !document) {
        DTM_LOG_ERROR("CDeviceDtmBase::BuildFunctionCallDocument Parse failed");
        return nullptr;
    }
    CComQIPtr<_DTMFunctionCall> call(document.p);
    if (!call) {
        DTM_LOG_ERROR("CDeviceDtmBase::BuildFunctionCallDocument objConnect Null");
        return nullptr;
    }
    (void)call->put_functionID(static_cast<short>(functionId));
    CComQIPtr<IXmlBuilder> builder(document.p);
    if (!builder) {
        DTM_LOG_ERROR("CDeviceDtmBase::BuildFunctionCallDocument xmlBuilder Null");
        return nullptr;
    }
    // Starts as null, so if Build yields nothing the callers see a null document, the same as
    // after the failures above.
    BSTR built = nullptr;
    (void)builder->Build(&built);
    return built;
}

// Resolves in two steps, from id to use case name in the configuration and from name to definition
// in the helper. Null comes back when there is no configuration or the id has no name, so callers
// must test the result. They don't own it.
UseCaseDefinition* CDeviceDtmBase::FindUseCase(const std::wstring& functionId)
{
    const std::wstring name = _Configuration != nullptr ? _Configuration->GetUseCaseNameByID(functionId) : L"";
    return name.empty() ? nullptr : _DtmConfigurationHelper.GetUseCaseDefinition(name);
}

// Tells whether the connection state permits a mode. While connected, "Offline" is refused and
// "Online" passes; while not connected it is the reverse. In any other connection state both pass,
// as does a mode text not known here.
bool CDeviceDtmBase::IsFunctionAvailable(const std::wstring& mode) const
{
    if (mode == kBothModes) return true;
    if (_ConnectionStatus == kConnectionConnected && mode == kOfflineMode) return false;
    if (_ConnectionStatus == kConnectionNotConnected && mode == kOnlineMode) return false;
    return true;
}

// Common part of GetActiveXGuid and GetActiveXProgId. Besides giving another form of answer, the
// progId variant records the mode, the GUI request and the current class name, so the two are not
// interchangeable.
HRESULT CDeviceDtmBase::ClassOfFunction(BSTR functionCall, BSTR* answer, bool progId)
{
    // After this check the answer holds an empty string until a class is found. Failures below
    // return S_OK with that empty string, so a caller has to look at the text and not at the
    // result code.
    if (answer == nullptr) return E_POINTER;
    *answer = SysAllocString(L"");
    const std::string name = progId ? "CDeviceDtmBase::GetActiveXProgId" : "CDeviceDtmBase::GetActiveXGuid";
    const std::wstring functionId = GetFunctionCallID(functionCall);
    // An id of "0" counts as no id at all and ends the lookup here.
    if (functionId == L"0") {
        DTM_LOG_ERROR(wren::utf8::ToWide(name) + L" function Id  not available = " + functionId);
        return S_OK;
    }
    // Being able to read this file is a precondition for a class name; its content is not looked
    // at here. The GUID variant has no such condition.
    if (progId) {
        CComBSTR offline;
        if (!m_genericDtm ||
            FAILED(m_genericDtm->GetFileContentAsBSTR(CComBSTR(L"DTMFunctionsOffLine.xml"), &offline, VARIANT_TRUE))) {
            DTM_LOG_ERROR(" CDeviceDtmBase::GetActiveXProgId DTMFunctionsOffLine GetFileContent Failed");
            return S_OK;
        }
    }
    UseCaseDefinition* useCase = FindUseCase(functionId);
    if (useCase == nullptr) {
        DTM_LOG_ERROR(name + " UseCaseDefinition Null");
        return S_OK;
    }
    const std::wstring mode = useCase->GetOperationalMode();
    const std::wstring classId = useCase->GetProgId();
    // Recorded before the availability check, so a refused function leaves its mode and request
    // here too. "OfflineOnline" raises neither request flag.
    if (progId) {
        _OperationalMode = mode;
        if (mode == kOfflineMode) {
            _OfflineGuiRequested = true;
        } else if (mode == kOnlineMode) {
            _OnlineGuiRequested = true;
        }
    }
    // OpenDialogActiveXControl raises the screen count or the method flag before it asks the frame
    // to open anything. When the function is refused at this later point, the matching one is
    // taken back, and the count never drops below zero.
    if (!IsFunctionAvailable(mode)) {
        DTM_LOG_ERROR(wren::utf8::ToWide(name) + L" Function not available for this dtm state functionId: " +
                      functionId + L", Connection Status: " + std::to_wstring(_ConnectionStatus));
        if (Contains(classId, kScreenContainer)) {
            if (_OpenScreenCount > 0) --_OpenScreenCount;
        } else if (Contains(classId, kMethodContainer)) {
            _MethodOpen = 0;
        }
        return S_OK;
    }
    if (progId) {
        _CurrentProgId = classId;
        // Frees the empty string set at the start before the pointer is overwritten; the GUID
        // branch below has to do the same.
        SysFreeString(*answer);
        *answer = SysAllocString(classId.c_str());
        return S_OK;
    }
    // The configuration holds only the class name, so the GUID comes from the class registration.
    // If that lookup fails, the answer stays empty.
    CLSID clsid{};
    const HRESULT hr = CLSIDFromProgID(classId.c_str(), &clsid);
    if (FAILED(hr)) {
        DTM_LOG_ERROR("CDeviceDtmBase::GetActiveXGuid CLSIDFromProgID failed, hr = " + Decimal(hr));
        return S_OK;
    }
    SysFreeString(*answer);
    *answer = SysAllocString(GuidToWString(clsid).c_str());
    return S_OK;
}

HRESULT CDeviceDtmBase::GetActiveXGuid(BSTR functionCall, BSTR* clsid)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetActiveXGuid");
    return ClassOfFunction(functionCall, clsid, false);
}

HRESULT CDeviceDtmBase::GetActiveXProgId(BSTR functionCall, BSTR* progId)
{
    DTM_SCOPE_TRACE("CDeviceDtmBase::GetActiveXProgId");
    return ClassOfFunction(functionCall, progId, true);
}

// --- Opening ------------------------------------------------------------------------------------

HRESULT CDeviceDtmBase::OpenActiveXControl(int functionId)
{
    // Opens the function through the frame's basic interface, which is also the fallback of
    // OpenDialogActiveXControl. Failures are logged and S_OK is returned either way.
    DTM_SCOPE_TRACE("CDeviceDtmBase::OpenActiveXControl");
    CComBSTR document;
    // Attach takes over the string without copying it, so it is freed when this method ends.
    document.Attach(BuildFunctionCallDocument(functionId));
    if (!document) return S_OK;
    CComQIPtr<IFdtActiveX> frame(_DtmEventsPtr.p);
    if (!frame) {
        DTM_LOG_ERROR("CDeviceDtmBase::OpenActiveXControl activeXptr Null");
        return S_OK;
    }
    VARIANT_BOOL opened = VARIANT_FALSE;
    // Any result but S_OK is logged, including success codes such as S_FALSE. The opened flag is
    // not evaluated.
    if (frame->OpenActiveXControlRequest(_SystemTag, document, &opened) != S_OK) {
        DTM_LOG_ERROR("OpenActiveXControlRequest  failed in CDeviceDtmBase::OpenActiveXControl");
    }
    return S_OK;
}

// Despite its name this also registers: 0 means the popup may open and its id is now in the list,
// 1 means it was refused and the user was told. With 12 in the list, 15 is refused when
// popupOnPopup is 0 and added when it is 1; a second 12 is refused in both cases.
int CDeviceDtmBase::IsPopUpOpen(std::vector<long>& popups, int functionId, int popupOnPopup)
{
    const bool listed = std::find(popups.begin(), popups.end(), functionId) != popups.end();
    if (!listed && (popups.empty() || popupOnPopup == 1)) {
        popups.push_back(functionId);
        return 0;
    }
    DTM_LOG_ERROR("OpenDialogActiveXControl  : A screen already Opened");
    CComBSTR answer;
    const HRESULT hr = ShowUserDialog(
        CComBSTR(L"messageStop"), CComBSTR(L"buttonsOk"), CComBSTR(L"buttonOk"), CComBSTR(L"Screen Error"),
        CComBSTR(L"A popup screen is open. Please close it to open another popup screen."), &answer);
    if (FAILED(hr)) DTM_LOG_ERROR("OpenDialogActiveXControl  failed in ShowUserDialog hr : " + Decimal(hr));
    return 1;
}

HRESULT CDeviceDtmBase::OpenDialogActiveXControl(int functionId)
{
    // Applies the opening rules and does the bookkeeping first, then tries a popup dialog and
    // falls back to a tabbed opening. S_FALSE means that a method or popup rule refused the
    // function; an observer or a missing connection ends with S_OK and opens nothing.
    DTM_SCOPE_TRACE("CDeviceDtmBase::OpenDialogActiveXControl");
    if (_UserLevel == kObserverLevel) return S_OK;
    CComBSTR document;
    // A null document is tested only just before the dialog request, because the tabbed fallbacks
    // build their own.
    document.Attach(BuildFunctionCallDocument(functionId));
    // A function without a use case definition skips the rules and the bookkeeping but is still
    // opened.
    if (UseCaseDefinition* useCase = FindUseCase(std::to_wstring(functionId))) {
        const std::wstring mode = useCase->GetOperationalMode();
        // Stricter than IsFunctionAvailable: an "Online" function needs the connected state
        // itself, not just any state other than not connected. An "Offline" function while
        // connected is not stopped here but in ClassOfFunction, when its class is asked for.
        if (_ConnectionStatus != kConnectionConnected && mode == kOnlineMode) {
            DTM_LOG_ERROR("OpenDialogActiveXControl  failed becuase of _ConnectionStatus = NotConnected ");
            return S_OK;
        }
        // A dialog screen type stands for a method. One method may run at a time, whatever its
        // mode, and the flag stays set until the control is closed or released or its class is
        // refused.
        if (useCase->GetScreenType() == kScreenTypeDialog) {
            if (_MethodOpen == 1) {
                DTM_LOG_ERROR("OpenDialogActiveXControl  : A method already Opened");
                CComBSTR answer;
                const HRESULT hr = ShowUserDialog(
                    CComBSTR(L"messageStop"), CComBSTR(L"buttonsOk"), CComBSTR(L"buttonOk"), CComBSTR(L"Method Error"),
                    CComBSTR(L"A method is already running.\nPlease close the running method to "
                             L"execute another"),
                    &answer);
                if (FAILED(hr)) DTM_LOG_ERROR("OpenDialogActiveXControl  failed in ShowUserDialog hr : " + Decimal(hr));
                return S_FALSE;
            }
            _MethodOpen = 1;
        } else {
            // Each mode has its own popup list, so an online popup does not block an offline one.
            // "OfflineOnline" goes to the offline list. UndoPopupBookkeeping must choose the list
            // by the same test, or ids would stay behind and block later openings.
            std::vector<long>& popups = mode == kOnlineMode ? _OnlinePopupFunctionIds : _OfflinePopupFunctionIds;
            if (IsPopUpOpen(popups, functionId, useCase->GetIsPopupOnPopup() ? 1 : 0) != 0) return S_FALSE;
            ++_OpenScreenCount;
        }
    }
    if (!_DtmEventsPtr) {
        DTM_LOG_ERROR("_DtmEventsPtr is Null in CDeviceDtmBase::OpenDialogActiveXControl ");
        return S_OK;
    }
    // From here on, each reason not to use a popup dialog leads to the tabbed opening: a frame
    // release of 0, a matching schema path, no IFdtActiveX2 interface or a failed dialog request.
    // The bookkeeping done above is kept for it.
    if (_FrameFdtVersion.release == 0) return OpenActiveXControl(functionId);
    // Lowers the member itself and not a copy, so the path stays in lower case from here on.
    std::transform(_FrameSchemaPath.begin(), _FrameSchemaPath.end(), _FrameSchemaPath.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    if (Contains(_FrameSchemaPath, kPopupFrameName)) return OpenActiveXControl(functionId);
    CComQIPtr<IFdtActiveX2> dialogs(_DtmEventsPtr.p);
    if (!dialogs) {
        DTM_LOG_INFO(
            "CDeviceDtmBase::OpenDialogActiveXControl : IFdtActiveX2Ptr is Null;Cannot dialog as popup dialog; "
            "Opening dialog as tabbed");
        return OpenActiveXControl(functionId);
    }
    if (!document) return S_OK;
    VARIANT_BOOL opened = VARIANT_FALSE;
    const HRESULT hr = dialogs->OpenDialogActiveXControlRequest(_SystemTag, document, &opened);
    if (hr != S_OK) {
        DTM_LOG_ERROR("OpenDialogActiveXControl  failed in CDeviceDtmBase::OpenActiveXControl hr : " + Decimal(hr));
        return OpenActiveXControl(functionId);
    }
    return S_OK;
}

HRESULT CDeviceDtmBase::DtmFunctionCall(BSTR moduleName, BSTR functionName, BSTR)
{
    // The function is looked up by name and cast to LibraryFunction without any check of its
    // signature, so an export named by a control must have exactly that form.
    const auto function =
        GetModuleFunction<LibraryFunction>(BstrText(m_appPath), BstrText(moduleName), BstrText(functionName));
    if (function == nullptr) {
        DTM_LOG_ERROR(L"CDeviceDtmBase::DtmFunctionCall DtmFunction Null for ModuleName : " + BstrText(moduleName) +
                      L" FunctionName " + BstrText(functionName));
        return S_OK;
    }
    // Receives the function's result, which is dropped: the caller gets S_OK whether or not the
    // function was found.
    long result = 0;
    function(&result, 0, m_genericDtm, L"");
    return S_OK;
}

// --- The registry of open controls ------------------------------------------------------------------

HRESULT CDeviceDtmBase::RegisterActiveX(IDispatch* control, BSTR invokeId)
{
    // Enters the control under its invoke id. If it is null or lacks the container interface, the
    // error is logged and a null entry is made, which is why the loops over _ContainerMap test
    // each control.
    CComPtr<IDtmContainerControl> container;
    const HRESULT hr = control != nullptr
                           ? control->QueryInterface(IID_IDtmContainerControl, reinterpret_cast<void**>(&container))
                           : E_POINTER;
    if (FAILED(hr)) DTM_LOG_ERROR("CDeviceDtmBase::RegisterActiveX QueryInterface failed hr = " + Decimal(hr));
    const std::wstring id = BstrText(invokeId);
    // A second registration with the same invoke id replaces the first.
    _ContainerMap[id] = container;
    // _ContainerMap holds controls of both kinds, _FrameControlMap only those that the frame
    // hosts. The difference later shows which controls the frame has already closed.
    if (!IsDtmOwnHostInvokeId(id.c_str())) _FrameControlMap[id] = container;
    return S_OK;
}

HRESULT CDeviceDtmBase::CloseActiveX(IDtmContainerControl* control)
{
    // Closes at once, inside this call, whereas CloseActiveXByInvokeID defers the work through a
    // window message. A null control or one without an invoke id is ignored.
    if (control == nullptr) return S_OK;
    CComBSTR invokeId;
    if (SUCCEEDED(control->GetInvokeID(&invokeId))) (void)CloseActiveXByInvokeIDInternal(BstrText(invokeId));
    return S_OK;
}

HRESULT CDeviceDtmBase::CloseActiveXByInvokeID(BSTR invokeId)
{
    CHiddenWindow* window = GetHiddenWindow();
    // The text must outlive this call, so it lives on the heap and its ownership travels with the
    // posted message. It is deleted here only when the message could not be posted.
    auto* parameter = new std::wstring(BstrText(invokeId));
    if (window == nullptr || window->GetSafeHwnd() == nullptr ||
        !PostMessageW(window->GetSafeHwnd(), WM_DTM_CLOSE_ACTIVEX, WM_DTM_CLOSE_ACTIVEX,
                      reinterpret_cast<LPARAM>(parameter))) {
        DTM_LOG_ERROR("CDeviceDtmBase::CloseActiveXByInvokeID the close cannot be posted");
        delete parameter;
    }
    return S_OK;
}

bool CDeviceDtmBase::AskHostToClose(const std::wstring& invokeId, const char* operation)
{
    // True means that the invoke id belongs to an external host and the frame must not be asked,
    // not that the window closed. A host without a usable interface, or one that declines,
    // therefore also gives true.
    const auto found = _DtmExternalHostMap.find(invokeId);
    if (found == _DtmExternalHostMap.end()) return false;
    const std::string name(operation);
    if (!found->second || !found->second->m_pInterface) {
        DTM_LOG_ERROR(name + " pUnknownInterface = extItr->second is NULL!!!");
        return true;
    }
    CComQIPtr<IActiveXHost> host(found->second->m_pInterface.p);
    if (!host) {
        DTM_LOG_ERROR(name + ": QueryInterface for IID_IActiveXHost failed...");
        return true;
    }
    DTM_LOG_DEBUG(name + " calling CloseActiveXHostWindow");
    VARIANT_BOOL closed = VARIANT_FALSE;
    (void)host->CloseActiveXHostWindow(VARIANT_FALSE, &closed);
    DTM_LOG_DEBUG(name + " _DtmExternalHostMap CloseActiveXHostWindow returns " +
                  (closed == VARIANT_TRUE ? "TRUE" : "FALSE"));
    return true;
}

void CDeviceDtmBase::UndoPopupBookkeeping(IDtmContainerControl* control, std::wstring& mode)
{
    // Reverses what OpenDialogActiveXControl recorded. It also sets _CurrentProgId to the class of
    // this control, which both callers test afterwards. If the function can't be determined, mode
    // stays as passed in, which for the callers is empty.
    LONG functionId = 0;
    if (control == nullptr || FAILED(control->GetFunctionId(&functionId))) return;
    UseCaseDefinition* useCase = FindUseCase(std::to_wstring(functionId));
    if (useCase == nullptr) return;
    mode = useCase->GetOperationalMode();
    _CurrentProgId = useCase->GetProgId();
    if (useCase->GetScreenType() == kScreenTypeDialog) {
        _MethodOpen = 0;
    } else if (Contains(_CurrentProgId, kScreenContainer)) {
        // The same choice of list as at opening. An id that is not listed is no error, and the
        // count stops at zero.
        std::vector<long>& popups = mode == kOnlineMode ? _OnlinePopupFunctionIds : _OfflinePopupFunctionIds;
        const auto listed = std::find(popups.begin(), popups.end(), functionId);
        if (listed != popups.end()) popups.erase(listed);
        if (_OpenScreenCount > 0) --_OpenScreenCount;
    }
}

HRESULT CDeviceDtmBase::CloseActiveXByInvokeIDInternal(const std::wstring& invokeId)
{
    DTM_LOG_DEBUG(L"CDeviceDtmBase::CloseActiveXByInvokeID InvokeId is " + invokeId);
    // External hosts come first: their controls are not the frame's, so for them neither the frame
    // request nor the bookkeeping below takes place.
    if (AskHostToClose(invokeId, "CDeviceDtmBase::CloseActiveXByInvokeID")) return S_OK;
    std::wstring mode;
    CComQIPtr<IFdtActiveX> frame(_DtmEventsPtr.p);
    if (!frame) {
        DTM_LOG_ERROR("CDeviceDtmBase::CloseActiveXByInvokeID activeXptr is NULL");
        return S_OK;
    }
    VARIANT_BOOL closed = VARIANT_FALSE;
    const HRESULT hr = frame->CloseActiveXControlRequest(CComBSTR(invokeId.c_str()), &closed);
    // The close counts only with S_OK and a true flag. Otherwise the control is still open, so its
    // bookkeeping is left untouched and the caller gets S_FALSE.
    if (hr != S_OK || closed != VARIANT_TRUE) {
        DTM_LOG_ERROR("CDeviceDtmBase::CloseActiveXByInvokeID CloseActiveXControlRequest return valur hr = " +
                      Decimal(hr));
        return S_FALSE;
    }
    if (const auto found = _FrameControlMap.find(invokeId); found != _FrameControlMap.end()) {
        // This reference keeps the control alive while it is queried and its map entry is erased.
        // The entry in _ContainerMap stays until ReleaseActiveX; as the one erased here is then
        // gone, the bookkeeping is not undone twice.
        const CComPtr<IDtmContainerControl> control = found->second;
        UndoPopupBookkeeping(control, mode);
        _FrameControlMap.erase(invokeId);
    }
    // UndoPopupBookkeeping has just set this class name if the control was known. An empty mode
    // clears neither window handle; "OfflineOnline" clears the online one.
    if (Contains(_CurrentProgId, kNavigationContainer)) {
        _OfflineGuiRequested = false;
        _OnlineGuiRequested = false;
        _CheckIsDirty = false;
        if (mode == kOfflineMode) {
            _OfflineUiHandle.clear();
        } else if (!mode.empty()) {
            _OnlineUiHandle.clear();
        }
    }
    ForgetGuiRequestsOfClosedModes();
    return S_OK;
}

void CDeviceDtmBase::ForgetGuiRequestsOfClosedModes()
{
    // Works out afresh which modes still have an open control. A request flag is dropped only when
    // no such control is left and the mode's window handle is empty. With one "Online" control
    // open, the online flag stays and the offline flag can go; an "OfflineOnline" control holds
    // neither.
    bool online = false;
    bool offline = false;
    for (const auto& [id, control] : _ContainerMap) {
        // A frame control that the frame closed waits only for its release.
        if (!control || (!IsDtmOwnHostInvokeId(id.c_str()) && _FrameControlMap.count(id) == 0)) continue;
        LONG functionId = 0;
        if (FAILED(control->GetFunctionId(&functionId))) continue;
        const UseCaseDefinition* useCase = FindUseCase(std::to_wstring(functionId));
        if (useCase == nullptr) continue;
        const std::wstring mode = useCase->GetOperationalMode();
        online = online || mode == kOnlineMode;
        offline = offline || mode == kOfflineMode;
    }
    if (!online && _OnlineUiHandle.empty()) _OnlineGuiRequested = false;
    if (!offline && _OfflineUiHandle.empty()) _OfflineGuiRequested = false;
}

HRESULT CDeviceDtmBase::ReleaseActiveX(BSTR invokeId)
{
    // Removes the last traces of a control: its registry entries, then its queued and pending
    // requests, then the GUI requests. An unknown invoke id is logged, but the remaining steps
    // still run.
    const std::wstring id = BstrText(invokeId);
    DTM_LOG_DEBUG(L"CDeviceDtmBase::ReleaseActiveX invokeid is " + id);
    std::wstring mode;
    // The host's record leaves the map at once and is released at the end, with the maps in order:
    // its release may serve calls into this apartment.
    const auto host = _DtmExternalHostMap.extract(id);
    if (const auto found = _ContainerMap.find(id); found != _ContainerMap.end()) {
        _ContainerMap.erase(found);
    } else {
        DTM_LOG_ERROR(L"CDeviceDtmBase::ReleaseActiveX invokeid not found _ContainerMap, invokeID = " + id);
    }
    // Found only if the frame control was not closed through CloseActiveXByInvokeIDInternal, which
    // erases this entry and has then already done the bookkeeping.
    if (const auto found = _FrameControlMap.find(id); found != _FrameControlMap.end()) {
        const CComPtr<IDtmContainerControl> control = found->second;
        UndoPopupBookkeeping(control, mode);
        _FrameControlMap.erase(id);
    }
    // Must come before DropPendingRequestsOf, which deletes requests and relies on their being out
    // of the worker's queue; otherwise the queue could still hand out a deleted request.
    if (_TransactionManager != nullptr) _TransactionManager->RemoveRequestsByInvokeID(id.c_str());
    DropPendingRequestsOf(id);
    if (Contains(_CurrentProgId, kNavigationContainer)) {
        _CheckIsDirty = false;
        if (mode == kOfflineMode) {
            _OfflineUiHandle.clear();
        } else if (!mode.empty()) {
            _OnlineUiHandle.clear();
        }
        // In contrast to the close path, a request is forgotten here only if that mode has no
        // window handle left.
        if (_OfflineUiHandle.empty()) _OfflineGuiRequested = false;
        if (_OnlineUiHandle.empty()) _OnlineGuiRequested = false;
    }
    ForgetGuiRequestsOfClosedModes();
    return S_OK;
}

void CDeviceDtmBase::DropPendingRequestsOf(const std::wstring& invokeId)
{
    // Requests are collected under the lock and deleted after it is released, so no destructor
    // runs while the lock is held.
    std::vector<Request*> dropped;
    {
        std::lock_guard lock(m_requestLock);
        for (auto entry = m_pendingRequests.begin(); entry != m_pendingRequests.end();) {
            Request* request = entry->second;
            if (request == nullptr || request->GetInvokeID() != invokeId) {
                ++entry;
                continue;
            }
            // The entry goes whatever Cancel answers. Erase returns the next position, so the loop
            // must not advance again. Synchronous requests lose their entry too but are not
            // deleted here.
            entry = m_pendingRequests.erase(entry);
            // Cancelled under the lock: a request the worker took is deleted by its completion,
            // which takes this lock to remove the entry first. One it has not taken (out of the
            // queue already) is nobody's now.
            if (request->Cancel() == kCancelledQueued && request->IsAsynchronous()) dropped.push_back(request);
        }
    }
    for (Request* request : dropped) delete request;
}

HRESULT CDeviceDtmBase::CloseAllActiveXControls()
{
    if (_ContainerMap.empty()) {
        DTM_LOG_DEBUG("CDeviceDtmBase::CloseAllActiveXControls map size is zero");
        return S_OK;
    }
    // The ids are copied first because closing a control can lead to ReleaseActiveX, which erases
    // from _ContainerMap and would invalidate an iterator of a running loop.
    std::vector<std::wstring> invokeIds;
    for (const auto& entry : _ContainerMap) invokeIds.push_back(entry.first);
    DTM_LOG_DEBUG("CDeviceDtmBase::CloseAllActiveXControls vector size is = " + Decimal(invokeIds.size()));
    // Results are not evaluated, so one control that refuses to close does not keep the others
    // from being asked.
    for (const std::wstring& invokeId : invokeIds) {
        if (!AskHostToClose(invokeId, "CDeviceDtmBase::CloseAllActiveXControls")) {
            (void)CloseActiveXByInvokeIDInternal(invokeId);
        }
    }
    return S_OK;
}

IDtmContainerControl* CDeviceDtmBase::FindContainerByFunctionId(int functionId)
{
    // Searches frame and host controls alike and returns the first match in map order. The pointer
    // carries no reference of its own: it is valid only as long as the map entry exists, so
    // callers must use it at once and not release it.
    for (const auto& [invokeId, control] : _ContainerMap) {
        LONG id = 0;
        if (control && control->GetFunctionId(&id) == S_OK && id == functionId) return control;
    }
    return nullptr;
}

HRESULT CDeviceDtmBase::NotifyModule(int, int functionId, int notification)
{
    // Reaches a single control even if the function is open more than once. S_FALSE says that none
    // was found; the control's own result is dropped.
    IDtmContainerControl* control = FindContainerByFunctionId(functionId);
    if (control == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::NotifyModule : Container not founf for function Id " + Decimal(functionId));
        return S_FALSE;
    }
    (void)control->Notify(notification);
    return S_OK;
}

HRESULT CDeviceDtmBase::NotifyPage(int first, int functionId, BSTR page, int last)
{
    IDtmContainerControl* control = FindContainerByFunctionId(functionId);
    if (control == nullptr) {
        DTM_LOG_ERROR("CDeviceDtmBase::NotifyPage : Container not founf for function Id " + Decimal(functionId));
        return S_FALSE;
    }
    (void)control->NotifyPage(first, page, last);
    return S_OK;
}

HRESULT CDeviceDtmBase::RefreshItems(SAFEARRAY* items)
{
    // Goes to all registered controls, whatever their function or mode. Null entries from failed
    // registrations are skipped, and a control's failure does not stop the round.
    for (const auto& [invokeId, control] : _ContainerMap) {
        if (control) (void)control->RefreshItems(&items);
    }
    return S_OK;
}

}  // namespace DtmLib
