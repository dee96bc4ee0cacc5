#pragma once
// DtmGui: the item and window service of a GUI object (screen, method or navigation container),
// offered to its pages, its hosted window (sheet or wizard) and the configuration callbacks:
// IReadWrite, synchronous and asynchronous reads and writes with request ids, closing, user
// messages, the connection state and the post-processor registry.
//
// This base holds the shared state and the defaults; the GUI objects (DtmGuiImpl) provide the
// operations. pendingCallbacks is the one map of pending completion callbacks by request id;
// every access holds _CallbackLock, because completions arrive on the business object's worker
// thread. The map does not own the callbacks.
//
// User-interface thread only, except pendingCallbacks under _CallbackLock.

#include "DtmLib/data/IReadWrite.h"
#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"
#include "DtmLib/page/PostProcessorRegistry.h"

#include "platform/automation/SafeArray.h"
#include "platform/runtime/RuntimeClass.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace DtmLib {

class Callback;
class ReadWriteCallbackInterface;

class DtmGui : public IReadWrite {
public:
    DtmGui() = default;
    ~DtmGui() override = default;
    DtmGui(const DtmGui&) = delete;
    DtmGui& operator=(const DtmGui&) = delete;

    // Closes the GUI object (refused while an operation is under way).
    virtual void Close() {}
    virtual void Launch() {}
    void BeginOperation() { operationInProgress = true; }
    void EndOperation() { operationInProgress = false; }

    // Queue a read or write of a SAFEARRAY of DataItem (DataItemValue) records under requestId; the
    // callback receives the result. This base queues nothing and answers 1.
    virtual long Read(SAFEARRAY* items, std::wstring requestId, Callback* callback, int priority);
    virtual long Write(SAFEARRAY* values, std::wstring requestId, Callback* callback, int priority);
    // Takes the pending callback of requestId out of the map and cancels it.
    virtual void CancelCallback(std::wstring /*requestId*/) {}
    // Shows a user message of five texts; *answer is the pressed button's name ("buttonYes"...).
    virtual long ShowUserMessage(wchar_t* kind, wchar_t* buttons, wchar_t* defaultButton, wchar_t* title, wchar_t* text,
                                 BSTR* answer);
    // Asynchronous write: the receiver's WriteCallbackFunc gets the results.
    virtual long WriteItemsAsync(ItemValueCollection& values, ItemResultCollection& results,
                                 ReadWriteCallbackInterface* receiver);
    // Synchronous reads and writes; the caller waits while window messages are pumped. The forms
    // without a request id are IReadWrite's ReadItems and ReadItem (a new GUID; a negative HRESULT
    // becomes the status 0x80000000).
    virtual long ReadItem(std::wstring requestId, const Item& item, ItemValueResult& result);
    virtual long ReadItems(std::wstring requestId, ItemCollection& items, ItemValueResultCollection& results);
    virtual long WriteItem(ItemValue& value, ItemResult& result);
    virtual long WriteItems(ItemValueCollection& values, ItemResultCollection& results);
    // The items of the "refreshRelation" elements of the named features.
    virtual ItemCollection GetFeatureRelationItems(std::vector<std::wstring> featureNames);
    // The same for a comma-separated list (names trimmed, empty names dropped).
    virtual ItemCollection GetFeatureListItems(std::wstring list);
    // Registers the GUI object's post-processor classes; none here.
    virtual void RegisterPostProcessors() {}
    // 0 unless the method runs in the DTM's own method host (Part of the method launch).
    virtual int CheckMethodHostConnection() { return 0; }
    virtual bool IsDeviceConnected() { return false; }

    // IReadWrite: this base has no business object; the GUI objects override them.
    StatusCode ReadItems(ItemCollection& items, ItemValueResultCollection& results) override;
    StatusCode ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results) override;
    long WriteDataToCache(ItemValueCollection values) override;
    using IReadWrite::ReadDataFromCache;
    using IReadWrite::ReadItem;
    using IReadWrite::WriteDataToCache;

    // Files a post-processor class under name, replacing an earlier one of that name.
    void RegisterPostProcessor(std::wstring name, CRuntimeClass* runtimeClass);

    // Pending completion callbacks by request id (under _CallbackLock).
    std::map<std::wstring, Callback*> pendingCallbacks;
    std::recursive_mutex _CallbackLock;
    bool operationInProgress = false;
    bool writePending = false;
    bool readPending = false;
    int pendingReads = 0;
    int pendingWrites = 0;
    // The post-processor classes the GUI object's pages may name.
    PostProcessorRegistry postProcessors;
    // The items of the view's conditions (the refresh relations of its features) that the read
    // before the view was built did not give usable: a condition that reads one of them cannot
    // be decided, so the sheet leaves its screen out rather than choose it from an unknown value.
    std::set<std::wstring> unreadConditionItems;
    // The busy flag: set around the sheet's apply and redraw, by pages while they bind and show a
    // read response, and by the navigation container while it changes screens.
    bool updateInProgress = false;
    // Set while the GUI object creates its hosted window.
    bool screenCreationInProgress = false;
};

}  // namespace DtmLib
