/*
 * Ties the container's dialog to the hosted menu control and carries a picked entry through to a
 * new view. CreateNavigation comes first: it fills _DtmNavigation and _NavigationControl, and the
 * other methods test these before use, so they may run with no menu bound. The state that decides
 * about a switch lives in the GUI object behind m_control: _FunctionId, _CurrentModule, the I/O
 * counters and updateInProgress. ChangeDialogView checks that state, saves edits, tears the old
 * view down and lets ChangeView build the next one.
 */
#include "DtmLib/navigation/NavigationMenuBinding.h"

#include "DtmLib/config/UseCaseDefinitions.h"
#include "DtmLib/gui/DtmGuiControl.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/navigation/NavigationWindow.h"

#include "platform/atl/AtlHost.h"
#include "platform/automation/Bstr.h"
#include "platform/automation/ComBstr.h"
#include "platform/mfc/Afxwin.h"
#include "platform/text/Utf8.h"

namespace DtmLib {

namespace {

constexpr char kCreateNavigation[] = "NavigationContainerImpl::CreateNavigation ";

void LogCreateFailure(const std::string& what, HRESULT hr)
{
    DTM_LOG_DEBUG(kCreateNavigation + what + " hr  = " + wren::utf8::FromWide(HResultText(hr)));
}

}  // namespace

// The steps build on each other: host window, interface, Init, Load, then the width.
// _NavigationControl and _NavigationLeft change only after Load succeeds, so an earlier failure
// leaves both as they were.
long NavigationMenuBinding::CreateNavigation(HWND ownWindow, IDtmContainerControl* self)
{
    const HWND menu = ::GetDlgItem(ownWindow, _NavigationControlId);
    CComPtr<IUnknown> hosted;
    const bool found = menu != nullptr && SUCCEEDED(AtlAxGetControl(menu, &hosted)) && hosted;

    // On the first call the pointer is null and delete does nothing. The new cursor window is
    // created even when no control is hosted, because the test of found comes after it.
    delete m_control._NavigationWindow;
    auto* window = new CNavigationWindow;
    window->gui = &m_control;
    if (menu != nullptr) window->SubclassWindow(menu);
    m_control._NavigationWindow = window;
    if (!found) return 1;

    // The smart pointer must be empty before its address is handed out, or the reference from an
    // earlier call would be overwritten and leak.
    _DtmNavigation.Release();
    HRESULT hr = hosted->QueryInterface(IID_IDtmNavigation, reinterpret_cast<void**>(&_DtmNavigation));
    if (FAILED(hr) || !_DtmNavigation) {
        LogCreateFailure("_DtmNavigation Null or Query interface failed", hr);
        return 1;
    }
    CComBSTR dataPath;
    // A null _GenericDtmPtr becomes E_POINTER and so takes the same exit as a failed call. S_OK
    // with a null string is refused too.
    hr = m_control._GenericDtmPtr ? m_control._GenericDtmPtr->GetAppDataPath(&dataPath) : E_POINTER;
    if (hr != S_OK || !dataPath) {
        LogCreateFailure("GetAppDataPath failed", hr);
        return 1;
    }
    // Only S_OK counts as success here and for Load, so S_FALSE also ends the binding.
    hr = _DtmNavigation->Init(m_control._GenericDtmPtr, self);
    if (hr != S_OK) {
        LogCreateFailure("_DtmNavigation Init failed", hr);
        return 1;
    }
    const CComPtr<IXMLDOMNode> section = m_control._ConfigurationHelper.GetNavigation();
    hr = _DtmNavigation->Load(section);
    if (hr != S_OK) {
        LogCreateFailure("_DtmNavigation Load failed", hr);
        return 1;
    }
    _NavigationControl = CWnd::FromHandle(menu);
    if (_NavigationControl == nullptr) {
        DTM_LOG_DEBUG("NavigationContainerImpl::CreateNavigation _NavigationControl Null");
        return 1;
    }
    RECT rect{};
    ::GetWindowRect(menu, &rect);
    // A menu 200 pixels wide gives 200 + 10 = 210 as the left edge of the screen.
    m_control._NavigationLeft = (rect.right - rect.left) + kNavigationGap;
    return 0;
}

void NavigationMenuBinding::RedrawMenu()
{
    if (_NavigationControl == nullptr || _NavigationControl->GetSafeHwnd() == nullptr) return;
    ::InvalidateRect(_NavigationControl->GetSafeHwnd(), nullptr, TRUE);
    ::UpdateWindow(_NavigationControl->GetSafeHwnd());
}

void NavigationMenuBinding::SetCurrentModule(IDtmContainerControl* self)
{
    DTM_SCOPE_TRACE("NavigationContainerImpl::SetCurrentModule");
    const std::wstring& module = m_control._CurrentModule;
    DTM_LOG_INFO(L"SetCurrentModule " + module);
    if (_DtmNavigation) {
        VARIANT_BOOL found = VARIANT_FALSE;
        // The call's result is dropped: found starts as VARIANT_FALSE, so a call that fails
        // without setting it is logged as False.
        static_cast<void>(_DtmNavigation->ActivateMenu(CComBSTR(module.c_str()), &found));
        DTM_LOG_INFO((found == VARIANT_TRUE ? L"ActivateMenu True " : L"ActivateMenu False ") + module);
    }
    RedrawMenu();
    if (self != nullptr) static_cast<void>(self->RefreshWindow());
}

void NavigationMenuBinding::ChangeDialogView(const std::wstring& key, IDtmContainerControl* self)
{
    DTM_SCOPE_TRACE("NavigationContainerImpl::ChangeDialogView");
    DtmGuiControl& gui = m_control;
    RedrawMenu();
    if (gui._Wnd != nullptr && gui._Wnd->GetSafeHwnd() != nullptr) {
        ::PostMessageW(gui._Wnd->GetSafeHwnd(), WM_MOVE, 0, 0);
    }
    DTM_LOG_INFO(L"ChangeDialogView " + key);
    // The counter lines are logged for these three states only; the refusal below also covers
    // updateInProgress, readPending and writePending.
    if (gui.pendingReads > 0 || gui.pendingWrites > 0 || gui._Initializing) {
        DTM_LOG_WARN("ChangeDialogView ignored, active read/write progress found; _ReadCounter << " +
                     std::to_string(gui.pendingReads));
        DTM_LOG_WARN("ChangeDialogView ignored, active read/write progress found; _WriteCounter << " +
                     std::to_string(gui.pendingWrites));
    }
    if (gui.pendingReads > 0 || gui.pendingWrites > 0 || gui._Initializing || gui.updateInProgress || gui.readPending ||
        gui.writePending) {
        gui.ShowIOInProgressMessage();
        // Activates the entry of _CurrentModule again, since the screen has not changed.
        SetCurrentModule(self);
        return;
    }

    // Set before SaveDirtyItems, which may ask the user: a pick that arrives meanwhile is then
    // refused by the test above.
    gui.updateInProgress = true;
    if (gui._DtmWindow != nullptr && gui._DtmWindow->IsDirty() && gui.SaveDirtyItems() == 0) {
        gui.updateInProgress = false;
        SetCurrentModule(self);
        return;
    }
    UseCaseDefinition* useCase = gui._ConfigurationHelper.GetUseCaseDefinition(key);
    if (useCase == nullptr) {
        gui.updateInProgress = false;
        return;
    }
    // The id is read as decimal text: "302" gives 302, and text with no leading digits gives 0.
    const int functionId = static_cast<int>(std::wcstol(useCase->GetId().c_str(), nullptr, 10));
    if (functionId == gui._FunctionId) {
        gui.updateInProgress = false;
        return;
    }
    // Ids must fit a short, or the comparison above would not recognise the screen shown.
    gui._FunctionId = static_cast<short>(functionId);
    // The subscription ends before the view is torn down, and both pointers are cleared before
    // ChangeView, so nothing there can reach the old screen through them.
    gui.StopSubscription();
    gui.UnInitializeControl();
    gui._ScreenObject = nullptr;
    gui._DtmWindow = nullptr;
    gui.ChangeView();
    gui.updateInProgress = false;
}

void NavigationMenuBinding::UnInitialize()
{
    DTM_SCOPE_TRACE("NavigationContainerImpl::UnInitialize");
    // A second call finds the pointer released and does nothing.
    if (!_DtmNavigation) return;
    static_cast<void>(_DtmNavigation->Uninitialize());
    _DtmNavigation.Release();
}

}  // namespace DtmLib
