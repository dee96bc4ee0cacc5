// DtmGuiControl: reads and writes through the business object, the value cache, feature items
// and user messages.
#include "DtmLib/gui/DtmGuiControl.h"

#include "DtmLib/config/FunctionDefinitions.h"
#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"
#include "DtmLib/util/util.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/ComVariant.h"
#include "platform/windows/WinUser.h"

#include <cstdio>
#include <sstream>

namespace DtmLib {

namespace {

// As ERROR_TIMEOUT is 1460, this is 0x800705B4, a failure code: FAILED catches a timeout like
// other errors, and WriteFailureText can still tell it apart.
constexpr HRESULT kTimedOut = HRESULT_FROM_WIN32(ERROR_TIMEOUT);
constexpr wchar_t kLockRefusedText[] = L"Frame application denied write access. Data exchange impossible!!!";

// A result for every item: what a failed synchronous read reports.
void FailEveryItem(const ItemCollection& items, ItemValueResultCollection& results)
{
    results.Clear();
    for (const Item& item : items.GetList()) results.Add(ItemValueResult(item.GetName(), kStatusFailure));
}

// Puts an entry in results for each value, so a page finds its item there even when nothing
// reached the device.
void FailEveryValue(const ItemValueCollection& values, ItemResultCollection& results, StatusCode status,
                    const wchar_t* message = nullptr)
{
    results.Clear();
    // With the default null message the string stays null, so the entries carry a status but no
    // text.
    const CComBSTR text(message);
    for (const ItemValue& value : values.GetList()) results.Add(ItemResult(value.GetName(), status, text));
}

// What a page shows for the items of a synchronous write that failed as a whole.
const wchar_t* WriteFailureText(HRESULT hr)
{
    return hr == kTimedOut ? L"The device did not answer the write in time." : L"The write could not be sent.";
}

}  // namespace

// Asks the DTM for the record description that the item arrays are built with. A null return means
// failure, and hr then holds E_NOINTERFACE when no DTM is attached, or else what the last call
// returned, which need not be a failure code.
CComPtr<IRecordInfo> DtmGuiControl::RecordInfo(const wchar_t* recordName, HRESULT* hr)
{
    CComPtr<ITypeInfoProvider> provider;
    CComPtr<IRecordInfo> record;
    *hr = E_NOINTERFACE;
    if (_GenericDtmPtr) {
        *hr = _GenericDtmPtr->QueryInterface(IID_ITypeInfoProvider, reinterpret_cast<void**>(&provider));
    }
    if (!provider) return nullptr;
    *hr = provider->GetRecordInfo(CComBSTR(recordName), &record);
    return record;
}

// Files the callback under its request id so that the answer can find it. Filing the same pointer
// again changes nothing; a different pointer under a known id takes the place of the old one,
// which is discarded.
void DtmGuiControl::AddCallback(const std::wstring& requestId, Callback* callback)
{
    DTM_SCOPE_TRACE("DtmGui::AddCallback");
    std::lock_guard lock(_CallbackLock);
    // On a duplicate id try_emplace leaves the map as it is, so entry->second is still the earlier
    // callback in the test below.
    auto [entry, added] = pendingCallbacks.try_emplace(requestId, callback);
    if (!added && entry->second != callback) {
        // The earlier request of that id can no longer be completed through the map.
        DTM_LOG_ERROR(L"DtmGui::AddCallback request id registered twice " + requestId);
        Discard(entry->second);
        entry->second = callback;
    }
}

// Searches by pointer and not by id, because AddCallback may have given the id to another
// callback. It takes the lock itself and deletes nothing; afterwards neither pendingCallbacks nor
// m_posted refers to the callback.
void DtmGuiControl::Forget(Callback* callback)
{
    std::lock_guard lock(_CallbackLock);
    std::erase_if(pendingCallbacks, [&](const auto& entry) { return entry.second == callback; });
    m_posted.erase(callback);
}

// Ends a callback that will get no answer. An asynchronous one was allocated with new and is
// deleted; a synchronous one lives on the stack of ReadItems or WriteItems and is only cancelled.
// No container may keep the pointer afterwards, so callers remove or replace it under the lock.
void DtmGuiControl::Discard(Callback* callback)
{
    if (callback == nullptr) return;
    callback->Cancel();
    if (callback->IsAsynchronous()) delete callback;
}

// Sends the read and then calls Wait on the callback. An asynchronous callback belongs to this
// method from the call on: it is discarded when the control is inactive or the DTM does not accept
// the request. The array stays the caller's. S_FALSE reports an inactive control, E_POINTER a
// missing DTM interface.
long DtmGuiControl::Read(SAFEARRAY* items, std::wstring requestId, Callback* callback, int priority)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::Read");
    if (!_Active) {
        Discard(callback);
        return S_FALSE;
    }
    ++pendingReads;
    readPending = true;
    // Must come before ReadAsync2, since the answer may arrive before that call returns and would
    // find no entry.
    AddCallback(requestId, callback);
    HRESULT hr = E_POINTER;
    if (_GenericDtm2Ptr) hr = _GenericDtm2Ptr->ReadAsync2(items, _InvokeId, CComBSTR(requestId.c_str()), priority);
    if (hr == S_OK) {
        callback->Wait();
    } else {
        DTM_LOG_ERROR("IDtmActiveXControl::Read Generic Dtm ReadAsync Failed");
        // Nobody will complete it: an asynchronous callback goes now, a waiting caller takes its own back.
        if (callback->IsAsynchronous()) {
            // Forget has to run first: Discard deletes the callback, and the map would keep a
            // dangling pointer.
            Forget(callback);
            Discard(callback);
        }
    }
    --pendingReads;
    readPending = false;
    if (pendingReads > 0) DTM_LOG_INFO(L"IDtmActiveXControl::Read  _ReadCounter" + std::to_wstring(pendingReads));
    return hr;
}

// Locks the DTM's data set, sends the values and then waits as Read does, with the same ownership
// of callback and array. A refused lock is not a failed call: the method returns S_OK and leaves
// kStatusWriteAccessDenied on the callback, where WaitSync and WriteItems look for it.
long DtmGuiControl::Write(SAFEARRAY* values, std::wstring requestId, Callback* callback, int priority)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::Write");
    if (!_Active) {
        Discard(callback);
        return S_FALSE;
    }
    ++pendingWrites;
    VARIANT_BOOL locked = VARIANT_FALSE;
    const HRESULT lockHr = _GenericDtm2Ptr ? _GenericDtm2Ptr->LockDataSet(&locked) : E_POINTER;
    // The lock counts only if the call gives S_OK and the flag is set; a missing interface ends up
    // here through E_POINTER.
    if (lockHr != S_OK || locked == VARIANT_FALSE) {
        DTM_LOG_ERROR("LockDataSet failed!");
        if (_GenericDtm2Ptr) _GenericDtm2Ptr->ReportErrorMessageToFrame(CComBSTR(kLockRefusedText));
        callback->SetStatus(kStatusWriteAccessDenied);
        --pendingWrites;
        DTM_LOG_INFO(L"IDtmActiveXControl::Write LockDataSet failed _WriteCounter" + std::to_wstring(pendingWrites));
        if (callback->IsAsynchronous()) {
            // Its receiver still hears of the write, refused item by item.
            ItemValueCollection refused;
            (void)ItemValueCollection::FromSafeArray(values, refused);
            // The lock covers both filling and posting, so CancelCallback, which takes it too,
            // cannot run between the two steps.
            std::lock_guard lock(_CallbackLock);
            FailEveryValue(refused, callback->GetResults(), kStatusWriteAccessDenied);
            callback->SetRequestId(requestId);
            PostCallback(WM_DTM_WRITE_CALLBACK, callback);
        }
        return S_OK;
    }
    writePending = true;
    // Tested a second time because the control may have become inactive during the LockDataSet
    // call. The callback is not registered yet, so Discard is enough without Forget.
    if (!_Active) {
        DTM_LOG_ERROR("IDtmActiveXControl::Write IO not Acceptable returning.");
        --pendingWrites;
        writePending = false;
        DTM_LOG_INFO(L"IDtmActiveXControl::Write  IO not Acceptable _WriteCounter" + std::to_wstring(pendingWrites));
        Discard(callback);
        return E_FAIL;
    }
    AddCallback(requestId, callback);
    const HRESULT hr = _GenericDtm2Ptr->WriteAsync2(values, _InvokeId, CComBSTR(requestId.c_str()), priority);
    if (hr == S_OK) {
        callback->Wait();
    } else {
        DTM_LOG_ERROR("IDtmActiveXControl::Write Generic Dtm ReadAsync Failed");
        if (callback->IsAsynchronous()) {
            Forget(callback);
            Discard(callback);
        }
    }
    --pendingWrites;
    writePending = false;
    if (pendingWrites > 0) DTM_LOG_INFO(L"IDtmActiveXControl::Write   _WriteCounter" + std::to_wstring(pendingWrites));
    return hr;
}

// Finds the request either still waiting in pendingCallbacks or already in m_posted; an id found
// in neither is ignored.
void DtmGuiControl::CancelCallback(std::wstring requestId)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::CancelCallback");
    std::lock_guard lock(_CallbackLock);
    if (auto entry = pendingCallbacks.find(requestId); entry != pendingCallbacks.end()) {
        Callback* callback = entry->second;
        // Erased before Discard, which may delete the callback the entry points to.
        pendingCallbacks.erase(entry);
        Discard(callback);
        return;
    }
    // Already completed and posted: the message handler finds it cancelled and drops it.
    for (Callback* callback : m_posted) {
        // Not deleted here, because a queued window message still carries this pointer.
        if (callback->GetRequestId() == requestId) callback->Cancel();
    }
}

// Runs one synchronous request and folds the call's result and the callback's state into one
// HRESULT. For example, when the DTM accepts a read with S_OK but the wait ends without an answer,
// the state is not kCallbackCompleted and the caller gets kTimedOut.
HRESULT DtmGuiControl::WaitSync(bool read, SAFEARRAY* array, const std::wstring& requestId, SyncCallback& callback)
{
    // Has to be set first, because Read and Write call Wait themselves before they return.
    callback.SetTimeout(_CallbackTimeOut);
    HRESULT hr = read ? Read(array, requestId, &callback, kGuiSyncPriority)
                      : Write(array, requestId, &callback, kGuiSyncPriority);
    // Whatever ended the wait, the request is the caller's again.
    Forget(&callback);
    // S_FALSE is not caught by FAILED, so an inactive control is turned into an error here; any
    // other S_FALSE from a read becomes E_FAIL below.
    if (hr == S_FALSE && !_Active) return E_ABORT;  // the control is being released
    if (FAILED(hr)) return hr;
    // A write refused at the lock never waited, so its state is not completed. Without this test
    // ahead of the state checks it would be reported as a timeout.
    if (!read && callback.GetStatus() == kStatusWriteAccessDenied) return hr;
    if (hr != S_OK) return E_FAIL;
    if (callback.GetState() == kCallbackCancelled) return E_ABORT;
    if (callback.GetState() != kCallbackCompleted) return kTimedOut;
    return S_OK;
}

// Converts the items to an array, waits for the answer and hands over its results. After a failure
// results holds kStatusFailure for the items, so callers can look there in either case.
long DtmGuiControl::ReadItems(std::wstring requestId, ItemCollection& items, ItemValueResultCollection& results)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::ReadItems");
    HRESULT hr = S_OK;
    CComPtr<IRecordInfo> record = RecordInfo(L"DataItem", &hr);
    if (!record) {
        DTM_LOG_ERROR("IDtmActiveXControl::ReadItems : typeInfoProvider Null  ");
        FailEveryItem(items, results);
        return E_FAIL;
    }
    SAFEARRAY* array = ItemCollection::ToSafeArray(items, record);
    SyncCallback callback;
    hr = WaitSync(true, array, requestId, callback);
    if (array != nullptr) SafeArrayDestroy(array);
    if (FAILED(hr)) {
        DTM_LOG_ERROR(L"IDtmActiveXControl::ReadItems Read Failed hr = " + HResultText(hr));
        FailEveryItem(items, results);
        return hr;
    }
    std::lock_guard lock(_CallbackLock);
    // The callback ends with this method, so its results are taken over now, under the lock that
    // guards callback data.
    results = callback.GetValueResults();
    return hr;
}

StatusCode DtmGuiControl::ReadItems(ItemCollection& items, ItemValueResultCollection& results)
{
    // A new GUID keeps this request apart from others in pendingCallbacks. The return value tells
    // only whether the call failed; the status of a single item is in results.
    return ReadItems(CreateGuidString(), items, results) < 0 ? kStatusFailure : StatusCode{0u};
}

long DtmGuiControl::ReadItem(std::wstring requestId, const Item& item, ItemValueResult& result)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::ReadItem");
    ItemCollection items;
    items.Add(item);
    ItemValueResultCollection results;
    const HRESULT hr = ReadItems(std::move(requestId), items, results);
    // When the answer lacks the item, result keeps its old content. A failed read does set it,
    // because FailEveryItem adds an entry under the item's name.
    if (!results.GetList().empty() && results.Contains(item.GetName())) {
        result = results[item.GetName()];
    } else {
        DTM_LOG_ERROR("IDtmActiveXControl::ReadItem : either resultCollection or resultCollection[0] is NULL");
    }
    return hr;
}

// Writes synchronously and reports per value. A refused write returns S_OK, so callers must read
// the statuses in results as well as the return value; other failures return an error and mark the
// values kStatusFailure.
long DtmGuiControl::WriteItems(ItemValueCollection& values, ItemResultCollection& results)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::WriteItems");
    HRESULT hr = S_OK;
    CComPtr<IRecordInfo> record = RecordInfo(L"DataItemValue", &hr);
    if (!record) {
        if (hr == E_NOINTERFACE) {
            DTM_LOG_ERROR("IDtmActiveXControl::WriteItems : typeInfoProvider Null  ");
        } else {
            DTM_LOG_ERROR(
                L"IDtmActiveXControl::WriteItems : typeInfoProvider GetRecordInfo Failed \t\t\t\t\t\t\t\t\t\t\t  hr "
                L"= " +
                HResultText(hr));
        }
        FailEveryValue(values, results, kStatusFailure);
        return E_FAIL;
    }
    SAFEARRAY* array = ItemValueCollection::ToSafeArray(values, record);
    if (array == nullptr) {
        DTM_LOG_ERROR("IDtmActiveXControl::WriteItems :  ItemValueCollection::ToSafeArray  Failed");
        FailEveryValue(values, results, kStatusFailure);
        return E_FAIL;
    }
    SyncCallback callback;
    hr = WaitSync(false, array, CreateGuidString(), callback);
    SafeArrayDestroy(array);
    if (hr != S_OK) {
        DTM_LOG_ERROR(L"IDtmActiveXControl::WriteItems : Write Failed hr = " + HResultText(hr));
        FailEveryValue(values, results, kStatusFailure, WriteFailureText(hr));
        return hr;
    }
    // Write fills in item results only for asynchronous callbacks when the lock is refused, so
    // they are built here.
    if (callback.GetStatus() == kStatusWriteAccessDenied) {
        FailEveryValue(values, results, kStatusWriteAccessDenied);
        return S_OK;
    }
    std::lock_guard lock(_CallbackLock);
    results = callback.GetResults();
    return S_OK;
}

long DtmGuiControl::WriteItem(ItemValue& value, ItemResult& result)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::WriteItem");
    ItemValueCollection values;
    values.Add(value);
    ItemResultCollection results;
    const HRESULT hr = WriteItems(values, results);
    if (results.Contains(value.GetName())) result = results[value.GetName()];
    return hr;
}

long DtmGuiControl::WriteItemsAsync(ItemValueCollection& values, ItemResultCollection&,
                                    ReadWriteCallbackInterface* receiver)
{
    DTM_SCOPE_TRACE("IDtmActiveXControl::WriteItems");
    HRESULT hr = S_OK;
    CComPtr<IRecordInfo> record = RecordInfo(L"DataItemValue", &hr);
    if (!record) {
        DTM_LOG_ERROR("IDtmActiveXControl::WriteItems : typeInfoProvider Null  ");
        return S_OK;
    }
    SAFEARRAY* array = ItemValueCollection::ToSafeArray(values, record);
    if (array == nullptr) {
        DTM_LOG_ERROR("IDtmActiveXControl::WriteItems :  ItemValueCollection::ToSafeArray  Failed");
        return S_OK;
    }
    auto* callback = new AsyncCallback(receiver);
    const std::wstring requestId = CreateGuidString();
    // Set before Write, which may discard the callback; the pointer must not be used once Write
    // has returned.
    callback->SetRequestId(requestId);
    hr = Write(array, requestId, callback, kGuiSyncPriority);
    SafeArrayDestroy(array);
    if (hr != S_OK) DTM_LOG_ERROR(L"IDtmActiveXControl::WriteItems : Write Failed hr = " + HResultText(hr));
    return S_OK;
}

// Starts a read whose results go to the receiver. The callback passes to Read, while the array is
// destroyed here as soon as Read returns.
long DtmGuiControl::AsyncReadItems(std::wstring requestId, ItemCollection& items, ReadWriteCallbackInterface* receiver)
{
    DTM_SCOPE_TRACE("DtmGuiImpl::AsyncReadItems");
    HRESULT hr = S_OK;
    CComPtr<IRecordInfo> record = RecordInfo(L"DataItem", &hr);
    if (!record) {
        DTM_LOG_ERROR("IDtmActiveXControl::ReadItems : typeInfoProvider Null  ");
        // The record can be null although hr reports success, so E_FAIL stands in to keep the
        // return value an error.
        return FAILED(hr) ? hr : E_FAIL;
    }
    // An empty collection ends here before a callback exists, so the receiver hears nothing and
    // S_FALSE is the only sign.
    if (items.GetList().empty()) return S_FALSE;
    SAFEARRAY* array = ItemCollection::ToSafeArray(items, record);
    auto* callback = new AsyncCallback(receiver);
    callback->SetRequestId(requestId);
    hr = Read(array, requestId, callback, kGuiAsyncReadPriority);
    DTM_LOG_DEBUG(L"DtmUIBase::AsyncReadItems RequestId " + requestId);
    if (array != nullptr) SafeArrayDestroy(array);
    return hr;
}

long DtmGuiControl::AsyncReadItemsLocal(std::wstring prefix, ItemCollection& items)
{
    DTM_SCOPE_TRACE("DtmGuiImpl::AsyncReadItemsLocal");
    std::wstring requestId = CreateGuidString();
    prefix = Trim(prefix);
    // The prefix lets a receiver recognise its own requests: "Page1" gives "Page1::" followed by
    // the GUID, and a blank prefix gives the GUID alone.
    if (!prefix.empty()) requestId = prefix + L"::" + requestId;
    return AsyncReadItems(requestId, items, this);
}

// Asks the DTM directly, without a callback or a wait. It returns kStatusFailure when the record
// description or IGenericDtm1 cannot be had, and results is then left as it was.
StatusCode DtmGuiControl::ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results)
{
    HRESULT hr = S_OK;
    CComPtr<IRecordInfo> record = RecordInfo(L"DataItem", &hr);
    CComPtr<IGenericDtm1> dtm1;
    if (_GenericDtmPtr) _GenericDtmPtr->QueryInterface(IID_IGenericDtm1, reinterpret_cast<void**>(&dtm1));
    if (!record || !dtm1) return kStatusFailure;
    SAFEARRAY* array = ItemCollection::ToSafeArray(items, record);
    SAFEARRAY* answer = nullptr;
    ULONG status = 0;
    hr = dtm1->ReadDataFromCache(array, &answer, &status);
    if (hr == static_cast<HRESULT>(0xE0000001)) status = kStatusFailure.GetCode();
    // The answer array is owned here once the DTM has returned it, so it is converted and
    // destroyed whatever hr says.
    if (answer != nullptr) {
        (void)ItemValueResultCollection::FromSafeArray(answer, results);
        SafeArrayDestroy(answer);
    }
    if (array != nullptr) SafeArrayDestroy(array);
    return StatusCode{status};
}

long DtmGuiControl::WriteDataToCache(ItemValueCollection values)
{
    if (!_GenericDtmPtr) return 0;
    for (const ItemValue& value : values.GetList()) {
        VARIANT_BOOL found = VARIANT_FALSE;
        // A value named "Damping" is stored under "CACHE::Damping", which keeps it apart from
        // application data filed under the plain name.
        const std::wstring key = L"CACHE::" + value.GetName();
        _GenericDtmPtr->SetApplicationData(CComBSTR(key.c_str()), value.GetValue(), &found);
    }
    return 0;
}

// Collects the names found under each feature's refreshRelation element as items. Features that
// are unknown or have no such element add nothing, so the collection may be empty.
ItemCollection DtmGuiControl::GetFeatureRelationItems(std::vector<std::wstring> featureNames)
{
    ItemCollection items;
    for (const std::wstring& name : featureNames) {
        FeatureDefinition* feature = _ConfigurationHelper.GetFeatureDefinition(name);
        if (feature == nullptr) continue;
        ConfigurationElementDefinition* relation = feature->GetChild(L"refreshRelation");
        if (relation == nullptr || relation->GetChildren() == nullptr) continue;
        for (ConfigurationElementDefinition* child : relation->GetChildren()->GetList()) {
            if (child != nullptr) items.Add(Item(child->GetName()));
        }
    }
    return items;
}

ItemCollection DtmGuiControl::GetFeatureListItems(std::wstring list)
{
    std::vector<std::wstring> names;
    std::wstringstream stream(Trim(list));
    std::wstring piece;
    // The list "A, ,B" splits into "A", " " and "B"; the blank piece is dropped, leaving the
    // features A and B.
    while (std::getline(stream, piece, L',')) {
        piece = Trim(piece);
        if (!piece.empty()) names.push_back(piece);
    }
    return GetFeatureRelationItems(names);
}

// Connected is the state 1 only: an aborted communication (2) or an invalid device (3) is not.
bool DtmGuiControl::IsDeviceConnected() { return IsConnected(); }

// Leaves the dialog to the DTM unless the control runs in method host mode, where it shows a
// message box itself and translates the pressed button into the button names used here.
long DtmGuiControl::ShowUserMessage(wchar_t* kind, wchar_t* buttons, wchar_t* defaultButton, wchar_t* title,
                                    wchar_t* text, BSTR* answer)
{
    if (!_IsMethodHostMode) {
        if (!_GenericDtmPtr) return E_POINTER;
        return _GenericDtmPtr->ShowUserDialog(CComBSTR(kind), CComBSTR(buttons), CComBSTR(defaultButton),
                                              CComBSTR(title), CComBSTR(text), answer);
    }
    // A null or unmapped keyword gives 0, which adds nothing to the style; if both give 0 the box
    // has a single OK button.
    auto styleOf = [&](const wchar_t* keyword) {
        const auto found = keyword != nullptr ? _UserMessageMap.find(keyword) : _UserMessageMap.end();
        return found != _UserMessageMap.end() ? found->second : 0;
    };
    const UINT style = static_cast<UINT>(styleOf(buttons) | styleOf(kind));
    const int pressed = MessageBoxW(ParentOfControlWindow(), text, title, style);
    const std::wstring buttonSet = buttons != nullptr ? buttons : L"";
    const wchar_t* name = nullptr;
    if (buttonSet == L"buttonsYesNo") {
        // Whatever is not IDYES counts as No, including the 0 that MessageBoxW returns when it
        // fails.
        name = pressed == IDYES ? L"buttonYes" : L"buttonNo";
    } else if (buttonSet == L"buttonsYesNoCancel") {
        // Closing the box with Escape yields IDCANCEL and so buttonCancel, as does a failed call.
        name = pressed == IDYES ? L"buttonYes" : pressed == IDNO ? L"buttonNo" : L"buttonCancel";
    } else if (buttonSet == L"buttonsOkCancel") {
        name = pressed == IDOK ? L"buttonOk" : L"buttonCancel";
    }
    // For other button sets the answer is left untouched. A string returned here belongs to the
    // caller, who frees it with SysFreeString.
    if (name != nullptr && answer != nullptr) *answer = SysAllocString(name);
    return S_OK;
}

}  // namespace DtmLib
