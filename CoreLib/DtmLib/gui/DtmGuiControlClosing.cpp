// DtmGuiControl: PrepareToRelease, the final close, and the requests to close.
#include "DtmLib/gui/DtmGuiControl.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/mfc/Afxwin.h"
#include "platform/threading/Synchronization.h"

#include <cstdio>
#include <vector>

namespace DtmLib {

namespace {

// Takes the control down, or refuses to while work is still open. PrepareToRelease answers false
// while a method runs, I/O is pending or the user keeps unwritten edits; otherwise it lets the
// window do its last work, cancels callbacks and runs FinalClose, which destroys the window and
// then informs the business object, the frame and the method host. ReleaseWithoutWindow serves a
// control that has no screen, and OnDestroyWindow one whose window goes first. The paths share
// steps and may overlap, so handles and window pointers are cleared once released and a repeated
// step finds nothing to do.
constexpr wchar_t kMethodRunningText[] = L"Method execution is in progress, cannot close user interface";
// The keys of the question about unwritten edits, by where Apply puts them.
constexpr wchar_t kDirtyItemsQuestion[] = L"DIRTY_ITEM_WARNING";
constexpr wchar_t kDirtyOfflineItemsQuestion[] = L"DIRTY_OFFLINE_ITEM_WARNING";

}  // namespace

// Null when the control has no window. As the owner of a message box that simply means a box
// without an owner.
HWND DtmGuiControl::ParentOfControlWindow() const
{
    const HWND window = ControlWindow();
    return window != nullptr ? GetParent(window) : nullptr;
}

// Clearing the handle lets the destructor and every closing path call this without closing it
// twice.
void DtmGuiControl::CloseMethodMutex()
{
    if (_MethodMutex != nullptr) {
        CloseHandle(_MethodMutex);
        _MethodMutex = nullptr;
    }
}

// Blanks the entry that Init wrote under the same key, so _OperationalMode must still hold the
// value it had then. A method host was never recorded and has nothing to blank.
void DtmGuiControl::ClearUserInterfaceRecord()
{
    if (_IsMethodHostMode || !_GenericDtmPtr) return;
    const wchar_t* key = _OperationalMode == L"Offline" ? L"OFFLINE_UI_HANDLE" : L"ONLINE_UI_HANDLE";
    VARIANT_BOOL found = VARIANT_FALSE;
    _GenericDtmPtr->SetApplicationData(CComBSTR(key), CComVariant(L""), &found);
}

// Used when there is no screen to prepare or destroy. It ends the audit sequence before the
// business object and the frame are told that the control is going.
void DtmGuiControl::ReleaseWithoutWindow()
{
    _Active = false;
    CancelPendingCallbacks();
    // The method mutex and the open-UI record go on this path too, or the next method could
    // never start and the business object would keep a user interface that is gone.
    CloseMethodMutex();
    if (_GenericDtmPtr) {
        CComPtr<IGenericAuditTrail> auditTrail;
        if (SUCCEEDED(_GenericDtmPtr->QueryInterface(IID_IGenericAuditTrail, reinterpret_cast<void**>(&auditTrail))) &&
            auditTrail) {
            VARIANT_BOOL ended = VARIANT_FALSE;
            auditTrail->EndAuditSequence(&ended);
        }
    }
    InitmateDtmBoCloseingActiveXControl();
    InitmateFrameAppToCloseActiveXControl();
    ClearUserInterfaceRecord();
}

// S_OK with a false result means "not now": the control stays and the caller may ask again. Checks
// that can refuse come first, and nothing is torn down until all of them have passed.
HRESULT DtmGuiControl::PrepareToRelease(VARIANT_BOOL* result)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::PrepareToRelease");
    if (result == nullptr) return E_POINTER;
    *result = VARIANT_FALSE;
    if (_IsMethodHostMode && _GenericDtmPtr) {
        CComVariant simulate;
        VARIANT_BOOL found = VARIANT_FALSE;
        // Only a boolean true blocks the close. A missing entry or one of another type counts as
        // no method running.
        if (SUCCEEDED(_GenericDtmPtr->GetApplicationData(CComBSTR(L"SimulateIOInProgress"), &simulate, &found)) &&
            simulate.vt == VT_BOOL && simulate.boolVal == VARIANT_TRUE) {
            ShowMethodRunningMessage();
            return S_OK;
        }
    }
    if (_DtmWindow == nullptr) {
        *result = VARIANT_TRUE;
        ReleaseWithoutWindow();
        return S_OK;
    }
    // Any one of these is enough to refuse, because a completion or a build step still under way
    // would otherwise meet a window that has been deleted. The attempt is counted for the log.
    if (_IOCallbackCounter > 0 || pendingReads > 0 || pendingWrites > 0 || _Initializing || screenCreationInProgress) {
        ++_CloseAttempts;
        DTM_LOG_INFO(L"Skiping PrepareTo Release, Pending IO Found, _ReadCounter " + std::to_wstring(pendingReads) +
                     L" Write Counter " + std::to_wstring(pendingWrites) + L" _IOCallbackCounter " +
                     std::to_wstring(_IOCallbackCounter) + L" CLOSE Attempt " + std::to_wstring(_CloseAttempts));
        ShowIOInProgressMessage();
        return S_OK;
    }
    DTM_LOG_INFO(L"Closing Active X Control, No Pending IO, Attempt : " + std::to_wstring(_CloseAttempts));
    // Evaluated from left to right: the question appears only if there are edits and the close is
    // not forced. A 0 from SaveDirtyItems leaves the control open and active.
    if (_DtmWindow->IsDirty() && !_ForceClose && SaveDirtyItems() == 0) return S_OK;
    try {
        // The window's last writes (a method ending what it started on the device) go while the
        // control can still reach the device.
        PrepareWindowToRelease();
        // Cleared after the window's last writes and before the teardown, so that
        // CreateRuntimeContainer refuses to build a new screen from here on.
        _Active = false;
        StopSubscription();
        CancelPendingCallbacks();
        // Goes through preparing, unsubscribing and cancelling once more. The window is not
        // prepared twice, because _PreparedWindow remembers it.
        FinalClose();
        *result = VARIANT_TRUE;
    } catch (...) {
        DTM_LOG_ERROR("IDtmActiveXControl::PrepareToRelease Unknown exception occured");
    }
    // Also reached after an exception, so the record of the open interface goes even if the
    // teardown stopped partway and result stayed false.
    ClearUserInterfaceRecord();
    return S_OK;
}

// Returns 1 when closing may go on and 0 when the control must stay. Yes gives the outcome of
// ApplyDirtyItems, No gives 1 and leaves the edits unwritten, and Cancel gives 0.
int DtmGuiControl::SaveDirtyItems()
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::SaveDirtyItems");
    CComBSTR title;
    CComBSTR text;
    if (_GenericDtmPtr) {
        // The question says what Yes does: write to the device, or keep in the DTM's data set.
        const bool toDevice = _DtmWindow == nullptr || _DtmWindow->DirtyEditsGoToDevice();
        _GenericDtmPtr->GetString(CComBSTR(L"INFORMATION"), &title);
        _GenericDtmPtr->GetString(CComBSTR(toDevice ? kDirtyItemsQuestion : kDirtyOfflineItemsQuestion), &text);
    }
    // A question that could not be asked keeps the control open: closing would drop the edits.
    if (!_IsMethodHostMode) {
        CComBSTR answer;
        // A missing business object is turned into E_POINTER, so it takes the same path as a
        // dialog that failed.
        const HRESULT hr = _GenericDtmPtr ? _GenericDtmPtr->ShowUserDialog(
                                                CComBSTR(L"messageQuestion"), CComBSTR(L"buttonsYesNoCancel"),
                                                CComBSTR(L"buttonCancel"), title, text, &answer)
                                          : E_POINTER;
        if (FAILED(hr) || answer.Length() == 0) {
            DTM_LOG_DEBUG(L"IDtmActiveXControl::SaveDirtyItems ShowUserDialog Failed hr  = " + HResultText(hr));
            return 0;
        }
        const std::wstring pressed = wren::BstrToWString(answer);
        if (pressed == L"buttonCancel") return 0;
        // Any answer other than Cancel or Yes is taken as No.
        return pressed == L"buttonYes" ? ApplyDirtyItems() : 1;
    }
    // A method host asks with a plain message box instead of going through the business object. A
    // text that could not be fetched is null and is replaced by an empty one.
    const int pressed = MessageBoxW(ParentOfControlWindow(), text.m_str != nullptr ? text.m_str : L"",
                                    title.m_str != nullptr ? title.m_str : L"", MB_YESNOCANCEL | MB_ICONQUESTION);
    // MessageBoxW returns 0 when the box could not be shown, which is handled like Cancel: the
    // edits are kept.
    if (pressed == 0) {
        DTM_LOG_DEBUG("IDtmActiveXControl::SaveDirtyItems ShowUserDialog Failed hr  = ");
        return 0;
    }
    if (pressed == IDCANCEL) return 0;
    return pressed == IDYES ? ApplyDirtyItems() : 1;
}

// Success is judged by whether the window is still dirty afterwards, not by an answer from the
// apply step. The pointer is tested again because applying may run code that removes the window;
// then nothing is left to keep.
int DtmGuiControl::ApplyDirtyItems()
{
    if (_DtmWindow == nullptr) return 1;
    _DtmWindow->OnButtonApplyAll();
    // An edit the device refused (or that was not valid) stays: closing would drop it unasked.
    if (_DtmWindow != nullptr && _DtmWindow->IsDirty()) {
        DTM_LOG_ERROR("IDtmActiveXControl::SaveDirtyItems the edits were not all written; the user interface stays");
        return 0;
    }
    return 1;
}

void DtmGuiControl::ShowMethodRunningMessage()
{
    if (_Wnd != nullptr && _Wnd->GetSafeHwnd() != nullptr) {
        // Greys the Close entry of the window's system menu, so the user is not offered it while
        // the method runs.
        if (HMENU menu = GetSystemMenu(_Wnd->GetSafeHwnd(), FALSE)) EnableMenuItem(menu, SC_CLOSE, MF_GRAYED);
    }
    CComBSTR title;
    if (_GenericDtmPtr) _GenericDtmPtr->GetString(CComBSTR(L"IO_IN_PROGRESS_TITLE"), &title);
    CComBSTR answer;
    // ShowUserMessage takes non-const text, so caption and message are held in local strings whose
    // buffers can be passed.
    std::wstring caption = wren::BstrToWString(title);
    std::wstring text = kMethodRunningText;
    ShowUserMessage(const_cast<wchar_t*>(L"messageStop"), const_cast<wchar_t*>(L"buttonsOk"),
                    const_cast<wchar_t*>(L"buttonOk"), caption.data(), text.data(), &answer);
}

// Differs from the method message in that its text also comes from the business object, and the
// Close entry stays enabled.
void DtmGuiControl::ShowIOInProgressMessage()
{
    CComBSTR title;
    CComBSTR message;
    if (_GenericDtmPtr) {
        _GenericDtmPtr->GetString(CComBSTR(L"IO_IN_PROGRESS_TITLE"), &title);
        _GenericDtmPtr->GetString(CComBSTR(L"IO_IN_PROGRESS_MESSAGE"), &message);
    }
    CComBSTR answer;
    std::wstring caption = wren::BstrToWString(title);
    std::wstring text = wren::BstrToWString(message);
    ShowUserMessage(const_cast<wchar_t*>(L"messageStop"), const_cast<wchar_t*>(L"buttonsOk"),
                    const_cast<wchar_t*>(L"buttonOk"), caption.data(), text.data(), &answer);
}

// The order matters: the window goes before the helper's caches are cleared, because it holds a
// pointer to the helper and to the use case. The audit sequence is ended before anyone is told,
// and the method host comes last.
void DtmGuiControl::FinalClose()
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::FinalClose");
    CloseMethodMutex();
    UnInitialize();
    UnInitializeControl();
    _ConfigurationHelper.ClearCaches();
    // The definition came from the helper whose caches were just cleared, so the pointer is not
    // kept.
    _UseCase = nullptr;
    if (_GenericDtmPtr) {
        CComPtr<IGenericAuditTrail> auditTrail;
        if (SUCCEEDED(_GenericDtmPtr->QueryInterface(IID_IGenericAuditTrail, reinterpret_cast<void**>(&auditTrail))) &&
            auditTrail) {
            VARIANT_BOOL ended = VARIANT_FALSE;
            auditTrail->EndAuditSequence(&ended);
        }
        InitmateDtmBoCloseingActiveXControl();
        InitmateFrameAppToCloseActiveXControl();
        if (_IsMethodHostMode) InitmateMethodHostToCloseActiveXControl();
    }
}

// Destroys the screen, then asks the container to save if parameters had changed. Returns 0 only
// when that save failed or was refused; FinalClose does not look at the answer.
int DtmGuiControl::UnInitializeControl()
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::UnInitializeControl");
    if (_ScrollHelper) _ScrollHelper->ScrollToOrigin();
    StopSubscription();
    CancelPendingCallbacks();
    int changed = 0;
    if (_DtmWindow != nullptr) {
        // Has to be read before the window is deleted, because the save request that depends on it
        // comes afterwards.
        changed = _DtmWindow->IsParameterChanged();
        PrepareWindowToRelease();
        _DtmWindow->Destroy();
        delete _DtmWindow;
        _DtmWindow = nullptr;
        // Reset together with the window: a later window could be allocated at the same address
        // and would then be taken for one already prepared.
        _PreparedWindow = nullptr;
        _ScreenObject = nullptr;
    }
    if (changed != 0 && _ContainerPtr) {
        DTM_LOG_DEBUG("IDtmActiveXControl::UnInitializeControl Parameter Changed Entering ...");
        VARIANT_BOOL saved = VARIANT_FALSE;
        const HRESULT hr = _ContainerPtr->SaveRequest(_SystemTag, &saved);
        // A successful call that answers false is a refusal and counts like a failed call.
        if (FAILED(hr) || saved == VARIANT_FALSE) {
            DTM_LOG_ERROR(L"IDtmActiveXControl::UnInitializeControl SaveRequest failed hr = " + HResultText(hr) +
                          L", result = " + std::to_wstring(saved == VARIANT_FALSE ? 0 : 1));
            return 0;
        }
    }
    return 1;
}

// Covers a window that is destroyed without PrepareToRelease having finished. After a normal close
// _DtmWindow is null and nothing more happens. Otherwise the screen is taken down in the same
// order, but without asking about edits and without a save request, and the business object and
// the frame are not informed here.
void DtmGuiControl::OnDestroyWindow()
{
    // The window of a method goes when its host ends, however it ended: the next method may start.
    if (_IsMethodHostMode) CloseMethodMutex();
    if (_DtmWindow == nullptr) return;
    DTM_LOG_INFO("IDtmActiveXControl::OnDestroyWindow the window goes before the control was released");
    _Active = false;
    StopSubscription();
    CancelPendingCallbacks();
    PrepareWindowToRelease();
    _DtmWindow->Destroy();
    delete _DtmWindow;
    _DtmWindow = nullptr;
    _PreparedWindow = nullptr;
    _ScreenObject = nullptr;
}

void DtmGuiControl::PrepareWindowToRelease()
{
    // Prepares each window once, although several closing paths come through here. The mark is set
    // before the call, so a nested call made while the window is preparing returns at once.
    if (_DtmWindow == nullptr || _PreparedWindow == _DtmWindow) return;
    _PreparedWindow = _DtmWindow;
    (void)_DtmWindow->PrepareToRelease();
}

void DtmGuiControl::StopSubscription()
{
    if (_DtmWindow != nullptr) {
        _DtmWindow->StopSubscription();
    } else {
        DTM_LOG_DEBUG("IDtmActiveXControl::StopSubscription _DtmWindow Null");
    }
}

// Works in two phases: under the lock it empties the pending list and marks the posted callbacks
// as cancelled, then without the lock it withdraws the requests from the business object's queue.
// The ids are copied out because the list is already empty by then.
void DtmGuiControl::CancelPendingCallbacks()
{
    std::vector<std::wstring> requestIds;
    {
        std::lock_guard lock(_CallbackLock);
        for (auto& [requestId, callback] : pendingCallbacks) {
            // An entry without a callback is dropped with the list, but its request is not
            // withdrawn from the queue.
            if (callback == nullptr) continue;
            requestIds.push_back(requestId);
            Discard(callback);
        }
        pendingCallbacks.clear();
        // Posted ones are dropped by their message handler, which finds them cancelled.
        for (Callback* callback : m_posted) callback->Cancel();
    }
    // Outside the lock: the business object may be delivering a completion meanwhile.
    CComPtr<IGenericDtm2> dtm2;
    if (_GenericDtmPtr) _GenericDtmPtr->QueryInterface(IID_IGenericDtm2, reinterpret_cast<void**>(&dtm2));
    // Without IGenericDtm2 the requests stay in the queue; the callbacks on this side are gone all
    // the same.
    if (!dtm2) return;
    for (const std::wstring& requestId : requestIds)
        dtm2->RemoveRequestFromQueueByRequestID(CComBSTR(requestId.c_str()));
}

// The counterpart of RegisterActiveX in Init, with the same invoke id. A failure is only logged,
// because closing goes on regardless.
void DtmGuiControl::InitmateDtmBoCloseingActiveXControl()
{
    if (!_GenericDtmPtr) return;
    if (const HRESULT hr = _GenericDtmPtr->ReleaseActiveX(_InvokeId); FAILED(hr)) {
        DTM_LOG_ERROR(L"IDtmActiveXControl::InitmateDtmBoCloseingActiveXControl ReleaseActiveX failed hr = " +
                      HResultText(hr));
    }
}

// With no events interface from Init the frame cannot be told, and closing continues without that
// notice.
void DtmGuiControl::InitmateFrameAppToCloseActiveXControl()
{
    if (!_EventsPtr) {
        DTM_LOG_ERROR("IDtmActiveXControl::CleanUp _EventsPtr is NULL");
        return;
    }
    _EventsPtr->OnApplicationClosed(_InvokeId);
}

void DtmGuiControl::InitmateMethodHostToCloseActiveXControl()
{
    // Posted, so this returns before the host acts on it and FinalClose can finish first. Without
    // a parent window there is no one to tell.
    if (const HWND parent = ParentOfControlWindow()) PostMessageW(parent, WM_DTM_CLOSE_METHOD_HOST, 0, 0);
}

// Only asks the container to close this control; nothing is released here. S_OK requires both a
// successful call and an accepted answer. Everything else gives S_FALSE, which is itself a success
// code, so callers must compare with S_OK instead of using SUCCEEDED.
HRESULT DtmGuiControl::CloseContainerControl()
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::CloseContainerControl");
    if (!_ContainerPtr) {
        DTM_LOG_ERROR("IDtmActiveXControl::CloseContainerControl fdtContainer pointer is NULL");
        return S_FALSE;
    }
    CComPtr<IFdtActiveX> activeX;
    _ContainerPtr->QueryInterface(IID_IFdtActiveX, reinterpret_cast<void**>(&activeX));
    if (!activeX) {
        DTM_LOG_ERROR("IDtmActiveXControl::CloseContainerControl activeXptr pointer is NULL");
        return S_FALSE;
    }
    VARIANT_BOOL accepted = VARIANT_FALSE;
    const HRESULT hr = activeX->CloseActiveXControlRequest(_InvokeId, &accepted);
    if (hr == S_OK && accepted == VARIANT_TRUE) return S_OK;
    DTM_LOG_ERROR(L"IDtmActiveXControl::CloseContainerControl CloseActiveXControlRequest failed, hr = " +
                  HResultText(hr) + L", result = " + std::to_wstring(accepted == VARIANT_FALSE ? 0 : 1));
    return S_FALSE;
}

}  // namespace DtmLib
