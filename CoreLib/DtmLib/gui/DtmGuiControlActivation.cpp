// DtmGuiControl: construction, Init, the deferred initialisation and the runtime container.
#include "DtmLib/gui/DtmGuiControl.h"

#include "DtmLib/config/DeviceInformationDefinitions.h"
#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/config/ScreenDefinition.h"
#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/gui/ControlContainer.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/logging/Logging.h"
#include "DtmLib/util/util.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/loader/Loader.h"
#include "platform/mfc/Afxwin.h"
#include "platform/mfc/CDialogTemplate.h"
#include "platform/resources/Resources.h"
#include "platform/threading/Synchronization.h"
#include "xmldocs/GenericDtmWrenR1.h"

#include <algorithm>
#include <cstdio>

namespace DtmLib {

namespace {

// Brings up the user interface control in two stages and builds the screen it shows. Init connects
// to the business object and the frame, turns the function call into _FunctionId, attaches _Wnd to
// the control's window, asks the client site for room and posts WM_DTM_INIT_ACTIVEX. The second
// stage, OnInitActiveX, runs Initialize and CreateView, which look up the use case again and
// launch it. CreateRuntimeContainer finds the screen class through a provider module, fills the
// new window with the control's state, creates it and has it laid out. The use case found from
// _FunctionId drives both stages, so without one there is nothing to create.
constexpr wchar_t kClassProviderModule[] = L"classProviderMethod";
constexpr wchar_t kFunctionCallProgId[] = L"GenericDtmWrenR1.DTMFunctionCall";
constexpr wchar_t kDefaultUserLevel[] = L"observer";

// The FDT user-message keywords and their message-box values.
constexpr std::pair<const wchar_t*, int> kUserMessageKeywords[] = {
    {L"messageExclamation", MB_ICONEXCLAMATION},
    {L"messageInformation", MB_ICONINFORMATION},
    {L"messageQuestion", MB_ICONQUESTION},
    {L"messageStop", MB_ICONSTOP},
    {L"buttonsAbortRetryIgnore", MB_ABORTRETRYIGNORE},
    {L"buttonsOk", MB_OK},
    {L"buttonsOkCancel", MB_OKCANCEL},
    {L"buttonsRetryCancel", MB_RETRYCANCEL},
    {L"buttonsYesNo", MB_YESNO},
    {L"buttonsYesNoCancel", MB_YESNOCANCEL},
    {L"buttonAbort", IDABORT},
    {L"buttonRetry", IDRETRY},
    {L"buttonIgnore", IDIGNORE},
    {L"buttonOk", IDOK},
    {L"buttonCancel", IDCANCEL},
    {L"buttonYes", IDYES},
    {L"buttonNo", IDNO},
};

}  // namespace

// Pads to eight upper-case hex digits, so E_NOINTERFACE reads 0x80004002. That is ten characters
// and the terminator, which fits the buffer of 16. It stands outside the unnamed namespace because
// the closing code logs with it too.
std::wstring HResultText(HRESULT hr)
{
    wchar_t text[16];
    std::swprintf(text, 16, L"0x%08X", static_cast<unsigned>(hr));
    return text;
}

namespace {

// The search goes on behind the inserted text, so a replacement is not scanned again and one pass
// only shortens a run: four backslashes replaced pairwise leave two. The from text must not be
// empty, because find would then match at every position and the loop would not end.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Thrown out of Init's steps as a COM error.
void ThrowIfFailed(HRESULT hr)
{
    // Success codes such as S_FALSE pass; a failure leaves as a _com_error, which Init catches and
    // logs.
    if (FAILED(hr)) _com_issue_error(hr);
}

}  // namespace

DtmGuiControl::DtmGuiControl()
{
    // A system colour brush belongs to Windows and must not be deleted, which is why the
    // destructor leaves it alone.
    _BackgroundBrush = GetSysColorBrush(COLOR_BTNFACE);
    for (const auto& [keyword, value] : kUserMessageKeywords) _UserMessageMap.emplace(keyword, value);
}

// Undoes what Init built, for the case that no closing path ran before. The scroller loses its
// pointer to _Wnd before _Wnd is deleted, and exceptions are swallowed because none may leave a
// destructor.
DtmGuiControl::~DtmGuiControl()
{
    try {
        if (_ScrollHelper) _ScrollHelper->window = nullptr;
        if (_Wnd != nullptr) {
            // Detach comes first because a CWnd that still holds a handle destroys that window in
            // its destructor, and this handle was only borrowed from the control.
            _Wnd->Detach();
            delete _Wnd;
            _Wnd = nullptr;
        }
        _ScrollHelper.reset();
        delete _NavigationWindow;
        _NavigationWindow = nullptr;
        _UseCase = nullptr;
        _ContainerPtr.Release();
        _EventsPtr.Release();
        _GenericDtmPtr.Release();
        _GenericDtm2Ptr.Release();
    } catch (...) {
    }
    // Callbacks posted to a window that is gone are the control's last hold on them.
    std::lock_guard lock(_CallbackLock);
    for (Callback* callback : m_posted) {
        if (callback->IsAsynchronous()) delete callback;
    }
    m_posted.clear();
    // Does nothing if a closing path has already closed the handle, since that also cleared it.
    CloseMethodMutex();
}

// This default gives no interface. Init and CreateRuntimeContainer both test the answer and carry
// on with a null control pointer, so a control that wants to be registered has to supply its own.
CComPtr<IUnknown> DtmGuiControl::OCXGetIUnknown()
{
    DTM_LOG_ERROR(
        "IDtmActiveXControl::OCXGetIUnknown ****PLEASE OVERWRITE THIS USING GENFDT_IMPLEMENT_GETACTIVEXPRT ****");
    return nullptr;
}

// The outcome is in result, not in the return value: apart from E_POINTER for a null result, every
// path returns S_OK. Result turns true only as the last step, so an early return or an exception
// leaves it false, while the members set up to that point keep their values.
HRESULT DtmGuiControl::Init(LPWSTR invokeId, LPWSTR functionCall, IDtm* dtm, VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::Init");
    if (result == nullptr) return E_POINTER;
    *result = VARIANT_FALSE;
    try {
        _InvokeId = invokeId;
        // A null id is allowed. A given id that leaves the string null means that the copy could
        // not be allocated.
        if (invokeId != nullptr && !_InvokeId) _com_issue_error(E_OUTOFMEMORY);
        if (dtm != nullptr) {
            HRESULT hr = dtm->QueryInterface(IID_IGenericDtm, reinterpret_cast<void**>(&_GenericDtmPtr));
            // A missing interface is not an error here: without IGenericDtm the check below ends
            // Init, and without IGenericDtm2 the pointer just stays empty. Other failures throw.
            if (hr != E_NOINTERFACE) ThrowIfFailed(hr);
            hr = dtm->QueryInterface(IID_IGenericDtm2, reinterpret_cast<void**>(&_GenericDtm2Ptr));
            if (hr != E_NOINTERFACE) ThrowIfFailed(hr);
        }
        if (!_GenericDtmPtr) {
            DTM_LOG_ERROR("IDtmActiveXControl::Init _GenericDtmPtr is NULL");
            return S_OK;
        }
        DTM_LOG_INFO("IDtmActiveXControl::Init Initialize Logger");
        if (!IsLogEnabled(_GenericDtmPtr)) ConfigureLogging(_GenericDtmPtr);

        DTM_LOG_INFO("IDtmActiveXControl::Init Helper Initialize");
        // The use case, module, screen and device lookups further down all go through this helper,
        // so it gets the business object and is initialised before them.
        _ConfigurationHelper.SetGenericDtm(_GenericDtmPtr);
        _ConfigurationHelper.Initialize();

        CComBSTR userLevel;
        // An empty level is treated like a failed call, and both fall back to observer.
        if (SUCCEEDED(_GenericDtmPtr->GetUserLevel(&userLevel)) && userLevel.Length() > 0) {
            _UserLevel = wren::BstrToWString(userLevel);
        } else {
            _UserLevel = kDefaultUserLevel;
        }

        CComPtr<IDispatch> control;
        if (CComPtr<IUnknown> self = OCXGetIUnknown()) {
            self->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&control));
        }
        // Only logged: registration below still goes ahead with a null control.
        if (!control) DTM_LOG_ERROR("IDtmActiveXControl::Init pControl is NULL");

        // The getter writes straight into the string's pointer, so an old tag is freed first;
        // otherwise a second Init would leak it.
        _SystemTag.Empty();
        if (const HRESULT hr = _GenericDtmPtr->GetSystemTag(&_SystemTag); FAILED(hr)) {
            DTM_LOG_DEBUG(L"IDtmActiveXControl::Init GetSystemTag failed hr = " + HResultText(hr));
        }
        DTM_LOG_INFO("IDtmActiveXControl::Init RegisterActiveX");
        if (const HRESULT hr = _GenericDtmPtr->RegisterActiveX(control, _InvokeId); FAILED(hr)) {
            DTM_LOG_ERROR(L"IDtmActiveXControl::Init RegisterActiveX failed hr = " + HResultText(hr));
        }

        // This mode decides more than the mutex: it also governs whether the open interface is
        // recorded, how much height the layout adds, and which messages are shown and sent on
        // closing.
        _IsMethodHostMode = IsDtmOwnHostInvokeId(invokeId);
        // Created once per control and kept open until CloseMethodMutex. The name is built from
        // the system tag, so a tag of T1 gives T1::METHOD, and TRUE asks for ownership at
        // creation.
        if (_IsMethodHostMode && _MethodMutex == nullptr) {
            const std::wstring name = wren::BstrToWString(_SystemTag) + L"::METHOD";
            _MethodMutex = CreateMutexW(nullptr, TRUE, name.c_str());
        }

        CComBSTR appPath;
        CComBSTR appDataPath;
        _GenericDtmPtr->GetAppPath(&appPath);
        _GenericDtmPtr->GetAppDataPath(&appDataPath);
        _AppPath = wren::BstrToWString(appPath);
        _AppDataPath = wren::BstrToWString(appDataPath);

        CComPtr<IUnknown> frame;
        // From here on a missing frame or container ends Init. Closing needs the container later,
        // for SaveRequest and for CloseActiveXControlRequest.
        if (FAILED(_GenericDtmPtr->GetFrameApplication(&frame)) || !frame) {
            DTM_LOG_ERROR("IDtmActiveXControl::Init GetFrameApplication failed ");
            return S_OK;
        }
        if (FAILED(frame->QueryInterface(IID_IFdtContainer, reinterpret_cast<void**>(&_ContainerPtr))) ||
            !_ContainerPtr) {
            DTM_LOG_ERROR("IDtmActiveXControl::Init QueryInterface failed for _ContainerPtr");
            return S_OK;
        }
        // Events are optional: a container without them leaves _EventsPtr empty, and the closing
        // code tests for that.
        if (const HRESULT hr = _ContainerPtr->QueryInterface(IID_IDtmEvents, reinterpret_cast<void**>(&_EventsPtr));
            hr != E_NOINTERFACE) {
            ThrowIfFailed(hr);
        }

        DTM_LOG_INFO("IDtmActiveXControl::Init parse functioncall");
        CComPtr<IXmlObject> document;
        const HRESULT parsed = _GenericDtmPtr->Parse(CComBSTR(kFunctionCallProgId), CComBSTR(functionCall), &document);
        DTM_LOG_DEBUG(L"IDtmActiveXControl::Init  DTMFunctionCall HR =" + HResultText(parsed));
        // The comparison is with S_OK rather than SUCCEEDED, so a success code such as S_FALSE
        // also counts as not parsed.
        if (parsed != S_OK || !document) return S_OK;
        document->QueryInterface(IID__DTMFunctionCall, reinterpret_cast<void**>(&_FunctionCallPtr));
        if (!_FunctionCallPtr) return S_OK;
        // Starts at 0, the value that ends Init below, so a getter that fails without writing
        // stops here as well.
        short functionId = 0;
        _FunctionCallPtr->get_functionID(&functionId);
        _FunctionId = functionId;
        DTM_LOG_DEBUG(L"IDtmActiveXControl::Init Got FunctionId   =  " + std::to_wstring(_FunctionId));
        if (_FunctionId == 0) return S_OK;

        const HWND window = ControlWindow();
        if (window == nullptr || !IsWindow(window)) return S_OK;
        // Wraps the control's existing window instead of creating one. The null test keeps a
        // second Init from attaching again.
        if (_Wnd == nullptr) {
            _Wnd = new CWnd;
            _Wnd->Attach(window);
        }
        DTM_LOG_DEBUG("IDtmActiveXControl::Init this->m_hWnd Attached");
        if (!_ScrollHelper) {
            _ScrollHelper = std::make_unique<WindowScroller>();
            // The scroller only borrows _Wnd, so this pointer has to be cleared before _Wnd is
            // deleted.
            _ScrollHelper->window = _Wnd;
        }
        DTM_LOG_DEBUG("IDtmActiveXControl::Init this->_ScrollHelper Attached");

        // Needed already in this stage, because the operational mode and GetMaxSize both read it.
        _UseCase = GetUseCaseDefinition();
        if (_UseCase == nullptr) {
            // A function id without a configured use case has nothing to show.
            DTM_LOG_ERROR(L"IDtmActiveXControl::Init no use case for function id " + std::to_wstring(_FunctionId));
            return S_OK;
        }
        _OperationalMode = _UseCase->GetOperationalMode();

        DTM_LOG_INFO("IDtmActiveXControl::Init GetMaxSize");
        const SIZE size = GetMaxSize();
        // The right edge counts _NavigationLeft once as offset, then the menu width, the widest
        // screen and 50 pixels to spare. With left 200, menu width 200 and a largest screen of 600
        // by 400, the rectangle runs from 200 to 1050 and is 500 high.
        RECT place{_NavigationLeft, 0, _NavigationWidth + size.cx + 50 + _NavigationLeft, size.cy + 100};
        // Asking for room is optional: with no site or no in-place interface, Init goes on at the
        // present size.
        if (CComPtr<IOleClientSite> site = ControlClientSite()) {
            CComPtr<IOleInPlaceSite> inPlaceSite;
            if (SUCCEEDED(site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&inPlaceSite))) &&
                inPlaceSite) {
                inPlaceSite->OnPosRectChange(&place);
            }
        }

        // Records this invoke id as the open interface for its mode. ClearUserInterfaceRecord
        // picks the key by the same test, so the two must stay alike or the record would outlive
        // the control.
        if (!_IsMethodHostMode) {
            const wchar_t* key = _OperationalMode == L"Offline" ? L"OFFLINE_UI_HANDLE" : L"ONLINE_UI_HANDLE";
            VARIANT_BOOL found = VARIANT_FALSE;
            _GenericDtmPtr->SetApplicationData(CComBSTR(key), CComVariant(static_cast<BSTR>(_InvokeId)), &found);
        }

        DTM_LOG_INFO("IDtmActiveXControl::Init LateInitialize");
        // Posted, not sent, so Init does not wait for the view to be built.
        PostMessageW(window, WM_DTM_INIT_ACTIVEX, 0, 0);
        CComVariant deviceName;
        VARIANT_BOOL found = VARIANT_FALSE;
        if (SUCCEEDED(_GenericDtmPtr->GetApplicationData(CComBSTR(L"PARAM_GET_DTM_NAME"), &deviceName, &found)) &&
            deviceName.vt == VT_BSTR) {
            if (DeviceInformationDefinition* device =
                    _ConfigurationHelper.GetDeviceInformationDefinition(wren::BstrToWString(deviceName.bstrVal))) {
                // The device can only lengthen the timeout, never shorten it below the default. A
                // negative value is raised to 0 before the cast; otherwise -1 would become
                // 4294967295 and win the comparison.
                _CallbackTimeOut =
                    std::max<unsigned long>(kDefaultCallbackTimeoutMs,
                                            static_cast<unsigned long>(std::max(0, device->GetTransactionTimeOut())));
            }
        }
        *result = VARIANT_TRUE;
    } catch (const _com_error& error) {
        // Both handlers keep exceptions from crossing the COM boundary; the caller sees S_OK with
        // a false result.
        DTM_LOG_ERROR(L"IDtmActiveXControl::Init catch block hr = " + HResultText(error.Error()) + L", Description = " +
                      wren::BstrToWString(error.Description()));
    } catch (...) {
        DTM_LOG_ERROR("IDtmActiveXControl::Init catch block unkown error");
    }
    return S_OK;
}

LRESULT DtmGuiControl::OnInitActiveX(BOOL& handled)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::OnInitActiveX");
    handled = TRUE;
    // While this is set PrepareToRelease refuses to close, so the view is not torn down halfway
    // through being built.
    _Initializing = true;
    Initialize();
    _Initializing = false;
    return 0;
}

// The post processors are registered even when no view came up; the return value speaks for the
// view alone.
VARIANT_BOOL DtmGuiControl::Initialize()
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::Initialize");
    const VARIANT_BOOL created = CreateView();
    RegisterPostProcessors();
    return created;
}

void DtmGuiControl::RegisterPostProcessors()
{
    // The qualifier is needed: inside the class the plain name means this method, which hides the
    // free function.
    const std::size_t count = DtmLib::RegisterPostProcessors(postProcessors, _PostProcessorSet);
    DTM_LOG_DEBUG(L"IDtmActiveXControl::RegisterPostProcessors " + std::to_wstring(count) + L" classes");
}

// Looks the use case up afresh and opens the audit sequence before launching. That sequence is
// ended by FinalClose or ReleaseWithoutWindow. A business object without an audit trail is fine,
// and the answer to the start request is not examined.
VARIANT_BOOL DtmGuiControl::CreateView()
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::CreateView");
    _UseCase = GetUseCaseDefinition();
    if (_UseCase == nullptr) return VARIANT_FALSE;
    CComPtr<IGenericAuditTrail> auditTrail;
    if (_GenericDtmPtr &&
        SUCCEEDED(_GenericDtmPtr->QueryInterface(IID_IGenericAuditTrail, reinterpret_cast<void**>(&auditTrail))) &&
        auditTrail) {
        VARIANT_BOOL started = VARIANT_FALSE;
        auditTrail->StartAuditSequence(&started);
    }
    InitializeControl();
    return VARIANT_TRUE;
}

void DtmGuiControl::InitializeControl()
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::InitializeControl");
    PrepareToLaunch();
}

// Launches like CreateView but opens no audit sequence, so the one begun there carries on across
// the change.
VARIANT_BOOL DtmGuiControl::ChangeView()
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::ChangeView");
    _UseCase = GetUseCaseDefinition();
    if (_UseCase == nullptr) return VARIANT_FALSE;
    PrepareToLaunch();
    return VARIANT_TRUE;
}

// Goes in two steps, from id to name and from name to definition. The id is looked up as decimal
// text, so 12 is sought as "12". Null means that no name is configured or that the helper has no
// such definition.
UseCaseDefinition* DtmGuiControl::GetUseCaseDefinition()
{
    const std::wstring name = _ConfigurationHelper.GetUseCaseNameByID(std::to_wstring(_FunctionId));
    if (name.empty()) return nullptr;
    return _ConfigurationHelper.GetUseCaseDefinition(name);
}

// Returns what the window's Create returned, or 0 if it never got that far. The control must be
// active and have a use case beforehand.
int DtmGuiControl::CreateRuntimeContainer()
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::CreateRuntimeContainer");
    if (!_Active || _UseCase == nullptr) return 0;
    ModuleDefinition* provider = _ConfigurationHelper.GetModuleDefinition(kClassProviderModule);
    if (provider == nullptr) return 0;
    const std::wstring providerName = provider->GetModule();
    DTM_LOG_DEBUG(L"IDtmActiveXControl::CreateRuntimeContainer runtimeProviderName = " + providerName);
    // The provider name is resolved to a factory function that maps a type text to a class record.
    // A missing factory, record or class all end in the same way.
    const RuntimeClassProvider factory = GetRuntimeClassIDInfo(_AppPath, providerName);
    const RuntimeClassRecord* record = factory != nullptr ? factory(_UseCase->GetType()) : nullptr;
    if (record == nullptr || record->runtimeClass == nullptr) {
        DTM_LOG_ERROR("IDtmActiveXControl::CreateRuntimeContainer runTimeClass is NULL");
        return 0;
    }

    EnableControlContainer();
    // PrepareToRelease refuses while this is set. Each return from here on has to clear it, or the
    // control could no longer be closed.
    screenCreationInProgress = true;
    CObject* object = record->runtimeClass->CreateObject();
    if (object == nullptr) {
        DTM_LOG_ERROR("IDtmActiveXControl::CreateRuntimeContainer pObject is NULL");
        screenCreationInProgress = false;
        return 0;
    }
    // One object seen through two bases: _ScreenObject and _DtmWindow will point to the same
    // instance. That is why closing deletes it through _DtmWindow and merely clears the other
    // pointer.
    CWnd* screen = dynamic_cast<CWnd*>(object);
    CDtmWindow* window = dynamic_cast<CDtmWindow*>(object);
    if (screen == nullptr || window == nullptr) {
        DTM_LOG_ERROR(std::string(screen == nullptr ? "IDtmActiveXControl::CreateRuntimeContainer _Window is NULL"
                                                    : "IDtmActiveXControl::CreateRuntimeContainer _DtmWindow is NULL"));
        delete object;
        screenCreationInProgress = false;
        return 0;
    }
    _ScreenObject = screen;
    _DtmWindow = window;

    // The window is filled before its Initialize and Create so that both can rely on these values.
    // It gets raw pointers to this control and its members, so it must not outlive the control.
    window->useCase = _UseCase;
    window->configurationHelper = &_ConfigurationHelper;
    window->readWrite = this;
    window->pageGui = &_PageGui;
    CComPtr<IDtmContainerControl> self;
    if (CComPtr<IUnknown> unknown = OCXGetIUnknown()) {
        unknown->QueryInterface(IID_IDtmContainerControl, reinterpret_cast<void**>(&self));
    }
    window->SetContainerControl(self);
    // Only the exact type Tab gives 0.
    window->nonTabUseCase = _UseCase->GetType() != L"Tab" ? 1 : 0;
    window->SetGenericDtm(_GenericDtmPtr);
    window->SetDtmEvents(_EventsPtr);
    window->functionId = _FunctionId;
    CComBSTR userLevel;
    // Asks the business object again instead of using _UserLevel, and has no fallback: on failure
    // the window keeps the level it was built with.
    if (_GenericDtmPtr && SUCCEEDED(_GenericDtmPtr->GetUserLevel(&userLevel))) {
        window->userLevel = wren::BstrToWString(userLevel);
    }
    window->SetAppPath(_AppPath);

    window->Initialize();
    const BOOL created = window->Create(_Wnd);
    // The layout needs a window handle, so it is done only after a successful Create.
    if (created == 1) RelayoutScreenWindow();

    _CurrentModule = _UseCase->GetName();
    SetCurrentModule();
    screenCreationInProgress = false;
    return created;
}

// Width and height are maximised separately over the child screens, so 600 by 300 and 400 by 500
// give 600 by 500. Children without a screen or a usable template are passed over, and with no
// provider the answer is 0 by 0.
SIZE DtmGuiControl::GetMaxSize()
{
    SIZE size{0, 0};
    ModuleDefinition* provider = _ConfigurationHelper.GetModuleDefinition(kClassProviderModule);
    if (provider == nullptr) {
        DTM_LOG_ERROR(" DtmPropertySheet::Initialize : Module Definition null");
        return size;
    }
    const std::wstring providerName = provider->GetModule();
    std::wstring file = _AppPath + L"\\" + providerName;
    ReplaceAll(file, L".GetDtmRuntimeClass", L".dll");
    ReplaceAll(file, L"\\\\", L"\\");
    ReplaceAll(file, L"\\\\", L"\\");
    if (_UseCase != nullptr && _UseCase->GetChildren() != nullptr) {
        for (ConfigurationElementDefinition* child : _UseCase->GetChildren()->GetList()) {
            if (child == nullptr) continue;
            ScreenDefinition* screen = _ConfigurationHelper.GetScreenDefinition(child->GetName());
            if (screen == nullptr) {
                DTM_LOG_ERROR(" DtmPropertySheet::Initialize : Screen Definition null");
                continue;
            }
            const RuntimeClassProvider factory = GetRuntimeClassIDInfo(_AppPath, providerName);
            const RuntimeClassRecord* record = factory != nullptr ? factory(screen->GetType()) : nullptr;
            // Compared as a signed number, so an id of 0 or one with the top bit set counts as
            // having no template.
            if (record != nullptr && static_cast<int>(record->dialogTemplateId) > 0) {
                const SIZE templateSize = GetDialogTemplateSize(file, static_cast<int>(record->dialogTemplateId));
                size.cx = std::max(size.cx, templateSize.cx);
                size.cy = std::max(size.cy, templateSize.cy);
            }
        }
    }
    DTM_LOG_INFO(L"GetMaxSize " + std::to_wstring(size.cx) + L", " + std::to_wstring(size.cy));
    return size;
}

// Any failure gives 0 by 0, which cannot raise the maximum in GetMaxSize, so one missing template
// does no harm to the others.
SIZE DtmGuiControl::GetDialogTemplateSize(const std::wstring& path, int dialogId)
{
    SIZE size{0, 0};
    if (path.empty()) return size;
    CDialogTemplate dialogTemplate;
    if (LoadDialogTemplate(path, dialogTemplate, dialogId)) dialogTemplate.GetSizeInPixels(&size);
    return size;
}

bool DtmGuiControl::LoadDialogTemplate(const std::wstring& path, CDialogTemplate& dialogTemplate, int dialogId)
{
    HMODULE module = LoadLibraryW(path.c_str());
    if (module == nullptr) return false;
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(dialogId), RT_DIALOG);
    if (resource == nullptr) return false;
    // LockResource returns null for a null handle, so the single test below also covers a failed
    // LoadResource.
    const void* bytes = LockResource(LoadResource(module, resource));
    if (bytes == nullptr) return false;
    return dialogTemplate.SetTemplate(static_cast<const DLGTEMPLATE*>(bytes), SizeofResource(module, resource)) !=
           FALSE;
}

// Places the screen to the right of the menu and tells the scroller the resulting extent. It
// returns at once if the screen has no window handle yet.
void DtmGuiControl::RelayoutScreenWindow()
{
    if (_ScreenObject == nullptr || _ScreenObject->GetSafeHwnd() == nullptr) return;
    // Scrolling back comes first, because MoveWindow below takes coordinates that assume an
    // unscrolled parent.
    if (_ScrollHelper) _ScrollHelper->ScrollToOrigin();
    RECT rect{};
    _ScreenObject->GetWindowRect(&rect);
    // Converted to the screen's own client coordinates, right and bottom serve as width and
    // height. A borderless screen of 600 by 400 gives 600 and 400, and the bottom then becomes
    // 500, or 450 in a method host.
    _ScreenObject->ScreenToClient(&rect);
    rect.top = 0;
    rect.bottom += _IsMethodHostMode ? 50 : 100;
    _ScreenObject->MoveWindow(_NavigationLeft, 0, rect.right, rect.bottom, TRUE);
    _ScreenObject->Invalidate();
    if (_ScrollHelper) {
        // The screen stands right of the menu: the menu counts once.
        _ScrollHelper->displayWidth = (rect.right - rect.left) + _NavigationLeft;
        _ScrollHelper->displayHeight = rect.bottom;
        // HandleSize works on the attached window, so it is skipped when that window is already
        // gone.
        if (_ScrollHelper->window != nullptr && IsWindow(_ScrollHelper->window->GetSafeHwnd())) {
            _ScrollHelper->HandleSize();
        }
    }
    if (const HWND window = ControlWindow()) UpdateWindow(window);
    if (_Wnd != nullptr) _Wnd->Invalidate();
}

}  // namespace DtmLib
