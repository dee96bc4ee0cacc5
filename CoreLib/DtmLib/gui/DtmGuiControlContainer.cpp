// DtmGuiControl: the container-control interface and the window's own messages.
#include "DtmLib/gui/DtmGuiControl.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/automation/Bstr.h"

namespace DtmLib {

// Passes the change straight on to the window. With no window the change is dropped and the caller
// still gets S_OK.
HRESULT DtmGuiControl::UserValueChanged(IDtmControl* control)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::UserValueChanged");
    DTM_SCOPE_TRACE("IDtmActiveXControl::HandleUserValueChanged");
    if (_DtmWindow != nullptr) _DtmWindow->UserValueChanged(control);
    return S_OK;
}

// Hands out a newly allocated BSTR that the caller has to free. An unset id comes back as null,
// also with S_OK.
HRESULT DtmGuiControl::GetInvokeID(BSTR* invokeId)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::GetInvokeID");
    if (invokeId == nullptr) return E_POINTER;
    // The whole length, so that embedded zero characters survive.
    *invokeId = _InvokeId.m_str != nullptr ? SysAllocStringLen(_InvokeId.m_str, SysStringLen(_InvokeId)) : nullptr;
    return S_OK;
}

// S_FALSE tells the caller that no window took the code. It still passes SUCCEEDED, so a caller
// has to compare with S_OK to notice.
HRESULT DtmGuiControl::Notify(int code)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::Notify");
    if (_DtmWindow == nullptr) {
        DTM_LOG_ERROR("IDtmActiveXControl::Notify Sheet Null");
        return S_FALSE;
    }
    _DtmWindow->Notify(code);
    return S_OK;
}

HRESULT DtmGuiControl::NotifyPage(int first, LPWSTR page, int last)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::NotifyPage");
    if (_DtmWindow == nullptr) {
        DTM_LOG_ERROR("IDtmActiveXControl::NotifyPage Sheet Null");
        return S_FALSE;
    }
    _DtmWindow->NotifyPage(first, page, last);
    return S_OK;
}

HRESULT DtmGuiControl::GetFunctionId(LONG* functionId)
{
    if (functionId == nullptr) return E_POINTER;
    *functionId = _FunctionId;
    return S_OK;
}

HRESULT DtmGuiControl::RefreshWindow()
{
    DTM_SCOPE_TRACE("DtmGUIImpl::RefreshWindow");
    const HWND window = ControlWindow();
    if (window != nullptr && IsWindow(window)) {
        InvalidateRect(window, nullptr, TRUE);
        // RDW_ALLCHILDREN extends the invalidation to the child windows. Nothing is painted here:
        // without RDW_UPDATENOW the painting waits for later WM_PAINT messages.
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
    return S_OK;
}

// The window is called only when the array yields at least one item; a null or empty array ends in
// S_OK without a refresh.
HRESULT DtmGuiControl::RefreshItems(SAFEARRAY** items)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::RefreshItems");
    ItemCollection collection;
    if (items != nullptr && *items != nullptr) (void)ItemCollection::FromSafeArray(*items, collection);
    if (_DtmWindow != nullptr && !collection.GetList().empty()) _DtmWindow->RefreshItems(collection);
    return S_OK;
}

// Reflects updateInProgress alone. The outstanding reads and writes that Close() looks at do not
// count here.
HRESULT DtmGuiControl::IsBusy(VARIANT_BOOL* busy)
{
    if (busy == nullptr) return E_POINTER;
    *busy = updateInProgress ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

void DtmGuiControl::OnSize()
{
    // Runs before the refresh, so that the repaint follows whatever the helper changed.
    if (_ScrollHelper) _ScrollHelper->HandleSize();
    RefreshWindow();
}

void DtmGuiControl::OnMove() { RefreshWindow(); }

void DtmGuiControl::OnHScroll(UINT code)
{
    // A helper that has no window yet is passed over, but the refresh runs either way.
    if (_ScrollHelper && _ScrollHelper->window != nullptr) _ScrollHelper->HandleHScroll(code, nullptr);
    RefreshWindow();
}

void DtmGuiControl::OnVScroll(UINT code)
{
    if (_ScrollHelper && _ScrollHelper->window != nullptr) _ScrollHelper->HandleVScroll(code, nullptr);
    RefreshWindow();
}

}  // namespace DtmLib
