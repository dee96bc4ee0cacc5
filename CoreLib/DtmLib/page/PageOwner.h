#pragma once
// What a page needs of the objects that own it: the GUI object's read/write service (IPageGui)
// and the window part of the property sheet or method wizard that holds the page
// (IPageWindow). The GUI object's DtmGui and the window classes implement these; the page
// holds plain pointers to them and owns neither.
//
// User-interface thread only (the page's window thread).

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"

#include "platform/automation/SafeArray.h"

#include <string>

struct CRuntimeClass;

namespace DtmLib {

class Callback;
class UseCaseDefinition;

// Request priorities of the pages' requests.
inline constexpr int kAsyncReadPriority = 0;
inline constexpr int kSyncRequestPriority = 2;

// CheckMethodHostConnection: the business object is gone and the method host has been ended.
inline constexpr int kMethodHostEnded = -1;

class IPageGui {
public:
    // Queues an asynchronous read of the "DataItem" records under requestId; the result comes
    // back through callback (ReadCall on the page's window thread). The GUI object takes over
    // the callback, also when it cannot queue the request, and deletes it once it has been
    // delivered or cancelled. The caller keeps the array.
    virtual HRESULT Read(SAFEARRAY* items, const std::wstring& requestId, Callback* callback, int priority) = 0;
    // Synchronous read and write with priority 2: wait, with window messages flowing, for the
    // results. A negative result means the request failed.
    virtual HRESULT ReadItems(ItemCollection& items, ItemValueResultCollection& results) = 0;
    virtual long WriteItems(ItemValueCollection& values, ItemResultCollection& results) = 0;
    // The business object's value cache.
    virtual StatusCode ReadDataFromCache(ItemCollection& items, ItemValueResultCollection& results) = 0;
    virtual long WriteDataToCache(ItemValueCollection values) = 0;
    // A user message of five FDT keyword texts; answer gets the pressed button's keyword.
    virtual HRESULT ShowUserMessage(const std::wstring& kind, const std::wstring& buttons,
                                    const std::wstring& defaultButton, const std::wstring& title,
                                    const std::wstring& text, std::wstring& answer) = 0;
    // The device is connected.
    virtual bool IsConnected() = 0;
    // Checks that the business object still answers (a method host ends when it does not).
    virtual void CheckHostConnection() = 0;
    // The busy flag: while set the GUI object reports itself busy.
    virtual void SetBusy(bool busy) = 0;
    // The post-processor class registered under the name, or null.
    virtual CRuntimeClass* FindPostProcessor(const std::wstring& name) = 0;
    // A synchronous read under the caller's request id, which CancelRequest takes back while the
    // read waits (a method page leaving). This default reads under an id of its own.
    virtual HRESULT ReadItems(const std::wstring& /*requestId*/, ItemCollection& items,
                              ItemValueResultCollection& results)
    {
        return ReadItems(items, results);
    }
    virtual void CancelRequest(const std::wstring& /*requestId*/) {}
    // Closes the GUI object (a method wizard's end); refused while work is under way.
    virtual void Close() {}
    // 1 in the DTM's own method host while the business object answers, else 0;
    // kMethodHostEnded once the check has ended the host (the caller then stops).
    virtual int CheckMethodHostConnection() { return 0; }

protected:
    ~IPageGui() = default;
};

class IPageWindow {
public:
    // The page-initialising flag of the owning window.
    virtual void SetInitializing(bool initializing) = 0;
    // The use case the window shows (its "operationalMode" guards writes); may be null.
    virtual UseCaseDefinition* GetUseCase() = 0;
    // A page recomputed whether it holds unwritten edits, or became the active page.
    virtual void EditStateChanged() {}

protected:
    ~IPageWindow() = default;
};

}  // namespace DtmLib
