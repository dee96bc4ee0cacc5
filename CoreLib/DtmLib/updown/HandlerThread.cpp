/*
 * Carries a handler through its life on a worker thread and gives derived classes their calls into
 * the business object. Setup stores plain values and table cookies before the start. ThreadEntry
 * turns the cookies into proxies for this thread, the helpers work through _GenericDtmPtr while
 * the handler runs, and ThreadExit lets everything go before the apartment is left. The helpers
 * that transfer items pack them into safe arrays, make one synchronous call and unpack the answer.
 */
#include "DtmLib/updown/HandlerThread.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/usermsg/DTMUserMessage.h"

#include "platform/apartment/Apartment.h"
#include "platform/automation/ComSupport.h"
#include "platform/text/Utf8.h"

#include <utility>

namespace DtmLib {

HandlerThread::HandlerThread(const char* logName) : _LogName(logName) {}

// After a normal run ThreadExit has already emptied these members and the calls do nothing; they
// matter for a handler whose thread never ran. The event is not closed twice, because ThreadExit
// sets the handle to null.
HandlerThread::~HandlerThread()
{
    _DtmEventsPtr.Release();
    _FdtContainerPtr.Release();
    _GenericDtmPtr.Release();
    _GIT.Release();
    if (_OwnsCancelEvent && _EventCancel != nullptr) CloseHandle(_EventCancel);
    // Comes after the releases, so that whoever waits for the count to reach zero does not go on
    // while this handler still holds the interfaces or the event.
    for (const RunningHandlerCount& count : m_running) --*count;
}

void HandlerThread::Setup(HandlerSetup setup)
{
    _Dtm = setup.dtm;
    _GIT = std::move(setup.table);
    _GenericDtmCookie = setup.genericDtmCookie;
    _FdtContainerCookie = setup.containerCookie;
    _InvokeId = setup.invokeId.c_str();
    _SystemTag = setup.systemTag.c_str();
    _EventCancel = setup.cancelEvent;
    _OwnsCancelEvent = setup.ownsCancelEvent;
    _UserMessage = setup.userMessage;
    m_running = std::move(setup.running);
    // Counted here, on the starting thread, so the handler is already included before its own
    // thread gets going. The destructor takes back one for each count in the same list.
    for (const RunningHandlerCount& count : m_running) ++*count;
}

void HandlerThread::ThreadEntry()
{
    const std::string name(_LogName);
    DTM_SCOPE_TRACE(name + "::ThreadEntry");
    // S_FALSE, for an apartment already entered on this thread, is a success too and needs its own
    // CoUninitialize, so SUCCEEDED decides the flag.
    HRESULT hr = CoInitialize(nullptr);
    m_apartmentEntered = SUCCEEDED(hr);
    if (FAILED(hr)) DTM_LOG_ERROR(name + "::ThreadEntry CoInitialize failed hr = " + Decimal(hr));
    if (_GIT) {
        // The pointer's address goes out as a raw out parameter that simply overwrites it, so a
        // reference still held would be lost without this release.
        _GenericDtmPtr.Release();
        hr =
            _GIT->GetInterfaceFromGlobal(_GenericDtmCookie, IID_IGenericDtm, reinterpret_cast<void**>(&_GenericDtmPtr));
        // A failure here does not stop the thread: the pointer stays null and the handler's Run
        // has to test it, as DownloadHandler::Run does.
        if (FAILED(hr)) {
            DTM_LOG_ERROR(name + "::ThreadEntry getting GenericDtmPtr interface from GIT failed hr = " + Decimal(hr));
        }
        _FdtContainerPtr.Release();
        hr = _GIT->GetInterfaceFromGlobal(_FdtContainerCookie, IID_IFdtContainer,
                                          reinterpret_cast<void**>(&_FdtContainerPtr));
        if (FAILED(hr)) {
            DTM_LOG_ERROR(name + "::ThreadEntry getting FdtContainer interface from GIT failed hr = " + Decimal(hr));
        }
        // The events interface is asked of the container itself, so without a container there are
        // no events either.
        if (_FdtContainerPtr) (void)_FdtContainerPtr.QueryInterface(&_DtmEventsPtr);
    }
    if (!_DtmEventsPtr) DTM_LOG_ERROR("_DtmEventsPtr Null in " + name + "::ThreadEntry ");
    if (_Dtm == nullptr) DTM_LOG_ERROR(" " + name + "::ThreadEntry _Dtm is Null this should not happen!!!");
    if (_GenericDtmPtr) {
        // The configuration, looked up through this thread's proxy of the business object.
        _DtmConfigurationHelper.SetGenericDtm(_GenericDtmPtr);
        // The exception is kept from leaving the thread's entry; the proxy stays set, and the
        // handler goes on after the log entry.
        try {
            _DtmConfigurationHelper.Initialize();
        } catch (const _com_error& error) {
            DTM_LOG_ERROR(name + "::ThreadEntry configuration failed hr = " + Decimal(error.Error()));
        }
    } else {
        DTM_LOG_ERROR(" " + name + "::ThreadEntry _DtmConfigurationHelper is Null this should not happen!!!");
    }
}

void HandlerThread::ThreadExit()
{
    const std::string name(_LogName);
    DTM_SCOPE_TRACE(name + "::ThreadExit");
    // The definitions and the proxy of the business object belong to this thread.
    _DtmConfigurationHelper.ClearCaches();
    // Every interface pointer has to be released before CoUninitialize, which ends the apartment
    // the proxies belong to.
    _GIT.Release();
    _GenericDtmPtr.Release();
    _FdtContainerPtr.Release();
    _DtmEventsPtr.Release();
    if (_OwnsCancelEvent && _EventCancel != nullptr) {
        DTM_LOG_DEBUG(name + "::ThreadExit Closing cancel event handle");
        CloseHandle(_EventCancel);
        _EventCancel = nullptr;
    }
    // Balances only a CoInitialize that succeeded; an unmatched call would take away an entry made
    // by someone else.
    if (m_apartmentEntered) CoUninitialize();
    m_apartmentEntered = false;
    // No member is used after this call, as the handler deletes itself when its thread ends.
    CThread::ThreadExit();
}

bool HandlerThread::IsCancelled() const
{
    // Without an event the handler cannot be cancelled and this is false throughout.
    return _EventCancel != nullptr && WaitForSingleObject(_EventCancel, 0) == WAIT_OBJECT_0;
}

CComPtr<IRecordInfo> HandlerThread::RecordInfo(const wchar_t* recordName)
{
    // A null business object gives a null provider, so that case ends in the same log entry and
    // null result as a failed look-up.
    CComQIPtr<ITypeInfoProvider> provider(_GenericDtmPtr.p);
    CComPtr<IRecordInfo> record;
    if (!provider || FAILED(provider->GetRecordInfo(CComBSTR(recordName), &record))) {
        DTM_LOG_ERROR(wren::utf8::ToWide(_LogName) + L" record information missing: " + recordName);
        return nullptr;
    }
    return record;
}

StatusCode HandlerThread::ReadThroughBusinessObject(ItemCollection& items, ItemValueResultCollection& results)
{
    const CComPtr<IRecordInfo> record = RecordInfo(L"DataItem");
    if (!record || !_GenericDtmPtr) return StatusCode(0u);
    SAFEARRAY* input = ItemCollection::ToSafeArray(items, record);
    SAFEARRAY* output = nullptr;
    ULONG status = 0;
    if (_GenericDtmPtr->ReadSync(input, &output, &status) == S_OK) {
        // Emptied only once the call has succeeded, which is what keeps the caller's earlier
        // results after a failure.
        results = ItemValueResultCollection();
        (void)ItemValueResultCollection::FromSafeArray(output, results);
    }
    // The output array passes to the caller with the call, so both arrays are destroyed here on
    // either outcome.
    if (input != nullptr) SafeArrayDestroy(input);
    if (output != nullptr) SafeArrayDestroy(output);
    return StatusCode(status);
}

StatusCode HandlerThread::WriteThroughBusinessObject(ItemValueCollection& values, ItemResultCollection& results)
{
    const CComPtr<IRecordInfo> record = RecordInfo(L"DataItemValue");
    if (!record || !_GenericDtmPtr) return kStatusFailure;
    SAFEARRAY* input = ItemValueCollection::ToSafeArray(values, record);
    SAFEARRAY* output = nullptr;
    ULONG status = 0;
    const HRESULT hr = _GenericDtmPtr->WriteSync(input, &output, &status);
    StatusCode result(status);
    if (hr == S_OK) {
        (void)ItemResultCollection::FromSafeArray(output, results);
    } else if (result.IsSuccess()) {
        result = kStatusFailure;
    }
    if (input != nullptr) SafeArrayDestroy(input);
    if (output != nullptr) SafeArrayDestroy(output);
    return result;
}

std::wstring HandlerThread::Translate(const std::wstring& key)
{
    CComBSTR text;
    // Only a null text falls back to the key; an empty translation that is not null is returned as
    // empty.
    if (!_GenericDtmPtr || FAILED(_GenericDtmPtr->GetString(CComBSTR(key.c_str()), &text)) || !text) return key;
    return std::wstring(text, text.Length());
}

bool HandlerThread::PostUserMessage(PostedUserMessage message)
{
    // The texts are moved out of the by-value parameter. True means that the message was posted,
    // not that it has been shown.
    if (_UserMessage == nullptr || !_UserMessage->PostUserMessage(std::move(message.type), std::move(message.buttons),
                                                                  std::move(message.defaultButton),
                                                                  std::move(message.title), std::move(message.text))) {
        DTM_LOG_ERROR(std::string(_LogName) + " the user message cannot be posted");
        return false;
    }
    return true;
}

bool HandlerThread::GetApplicationData(const wchar_t* key, CComVariant& value)
{
    VARIANT_BOOL found = VARIANT_FALSE;
    // Cleared before any test, so that no earlier content survives a failure and none is
    // overwritten unreleased by the call.
    value.Clear();
    if (!_GenericDtmPtr) return false;
    return _GenericDtmPtr->GetApplicationData(CComBSTR(key), &value, &found) == S_OK && found == VARIANT_TRUE;
}

}  // namespace DtmLib
