// DtmGuiControl: completions from the business object and their delivery on the window thread.
#include "DtmLib/gui/DtmGuiControl.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <cstdio>

namespace DtmLib {

bool DtmGuiControl::PostCallback(UINT message, Callback* callback)
{
    std::lock_guard lock(_CallbackLock);
    const HWND window = ControlWindow();
    // Tracked even when the post fails: the control's destructor then reclaims it.
    m_posted.insert(callback);
    return window != nullptr && PostMessageW(window, message, 0, reinterpret_cast<LPARAM>(callback));
}

// Completions run on any thread, so a callback they give up on goes to the window thread cancelled,
// where its delivery drops (and frees) it: the thread that handed it over may still be using it.
void DtmGuiControl::Retire(UINT message, Callback* callback)
{
    callback->Cancel();
    PostCallback(message, callback);
}

HRESULT DtmGuiControl::ReadAsyncCallback(SAFEARRAY* results, LPWSTR requestId, ULONG status)
{
    std::lock_guard lock(_CallbackLock);
    DTM_SCOPE_TRACE("IDtmActiveXControl::ReadAsyncCallback");
    return Complete(true, results, requestId, status);
}

HRESULT DtmGuiControl::WriteAsyncCallback(SAFEARRAY* results, LPWSTR requestId, ULONG status)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::WriteAsyncCallback");
    std::lock_guard lock(_CallbackLock);
    return Complete(false, results, requestId, status);
}

// Under _CallbackLock: the request's callback leaves the map, gets the results and is posted.
HRESULT DtmGuiControl::Complete(bool read, SAFEARRAY* results, LPWSTR requestId, ULONG status)
{
    const std::wstring id = requestId != nullptr ? requestId : L"";
    const wchar_t* name = read ? L"IDtmActiveXControl::ReadAsyncCallback" : L"IDtmActiveXControl::WriteAsyncCallback";
    Callback* callback = nullptr;
    {
        DTM_SCOPE_TRACE("DtmGui::GetAndRemoveCallback");
        if (auto entry = pendingCallbacks.find(id); entry != pendingCallbacks.end()) {
            callback = entry->second;
            pendingCallbacks.erase(entry);
        }
    }
    const UINT message = read ? WM_DTM_READ_CALLBACK : WM_DTM_WRITE_CALLBACK;
    if (!_Active) {
        if (callback != nullptr) {
            Retire(message, callback);
        } else if (!read) {
            DTM_LOG_ERROR(std::wstring(name) + L" Callback or resultCollection null");
        }
        return S_OK;
    }
    if (callback != nullptr && callback->GetState() == kCallbackCancelled) {
        DTM_LOG_ERROR(std::wstring(name) +
                      (read ? L" Callback Cancelled for ReuestId   " : L" Callback Cancelled for ReuestId ") + id);
        Retire(message, callback);
        return S_OK;
    }
    if (callback == nullptr || results == nullptr) {
        // Never registered, taken back, or a repeated completion of a request already delivered.
        DTM_LOG_ERROR(std::wstring(name) + L" Callback or resultCollection null");
        // Without results there is nothing to deliver; a waiting caller ends by its time-out.
        if (callback != nullptr && callback->IsAsynchronous()) Retire(message, callback);
        return S_OK;
    }
    callback->SetRequestId(id);
    callback->SetStatus(StatusCode{status});
    HRESULT hr = S_OK;
    if (read) {
        ItemValueResultCollection converted;
        hr = ItemValueResultCollection::FromSafeArray(results, converted);
        if (SUCCEEDED(hr)) callback->GetValueResults() = std::move(converted);
    } else {
        ItemResultCollection converted;
        hr = ItemResultCollection::FromSafeArray(results, converted);
        if (SUCCEEDED(hr)) callback->GetResults() = std::move(converted);
    }
    if (FAILED(hr)) {
        DTM_LOG_ERROR(std::wstring(read ? L"IDtmActiveXControl::ReadAsyncCallback ItemValueResultCollection:: "
                                        : L"IDtmActiveXControl::WriteAsyncCallback ItemResultCollection:: ") +
                      L"\t\t\t\t\t\t\t\t\t\t\t\t FromSafeArray failed hr = " + HResultText(hr));
    }
    PostCallback(message, callback);
    return S_OK;
}

LRESULT DtmGuiControl::OnAsyncReadCallback(LPARAM lParam)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::OnAsyncReadCallback");
    return Deliver(true, lParam);
}

LRESULT DtmGuiControl::OnAsyncWriteCallback(LPARAM lParam)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::OnAsyncWriteCallback");
    return Deliver(false, lParam);
}

LRESULT DtmGuiControl::Deliver(bool read, LPARAM lParam)
{
    auto* callback = reinterpret_cast<Callback*>(lParam);
    const std::wstring name =
        read ? L"IDtmActiveXControl::OnAsyncReadCallback" : L"IDtmActiveXControl::OnAsyncWriteCallback";
    {
        std::lock_guard lock(_CallbackLock);
        // A callback taken back since it was posted (its waiter gave up, the control was
        // released) is no longer ours to touch.
        if (callback == nullptr || m_posted.erase(callback) == 0) {
            DTM_LOG_ERROR(name + L" Callback null");
            return 0;
        }
    }
    if (!_Active) {
        Discard(callback);
        return 0;
    }
    if (callback->GetState() == kCallbackCancelled) {
        DTM_LOG_INFO(name + L" Callback cancelled OSCancelled");
        Discard(callback);
        return 0;
    }
    ++_IOCallbackCounter;
    try {
        if (read) {
            callback->ReadCall();
        } else {
            callback->WriteCall();
        }
    } catch (...) {
        DTM_LOG_ERROR(std::wstring(read ? L"ERROR on pCallback->ReadCall()" : L"Error while pCallback->WriteCall()"));
    }
    --_IOCallbackCounter;
    // Delivered: an asynchronous callback has done its work; a synchronous one is its waiter's.
    if (callback->IsAsynchronous()) delete callback;
    return 0;
}

std::size_t DtmGuiControl::PendingCallbackCountForTesting()
{
    std::lock_guard lock(_CallbackLock);
    return pendingCallbacks.size();
}

std::size_t DtmGuiControl::PostedCallbackCountForTesting()
{
    std::lock_guard lock(_CallbackLock);
    return m_posted.size();
}

}  // namespace DtmLib
