#pragma once
// HandlerThread: the worker-thread base of the handlers that answer the frame's upload,
// download and single-device requests. The device DTM fills a HandlerSetup on the
// user-interface thread, hands it to the handler (Setup) and starts the thread; from then on
// nothing outside the handler holds a pointer to it, and it deletes itself when its thread ends.
//
// On its own thread the handler enters a single-threaded apartment (ThreadEntry) and takes the
// business object's IGenericDtm, the frame's IFdtContainer and IDtmEvents from the Global
// Interface Table: proxies whose calls run on the user-interface thread, which keeps pumping
// while it waits. Through them go every call into the business object and the frame, the
// synchronous writes (so that the data-set lock stays on its own thread) and the configuration
// look-ups (a helper of the handler's own over its proxy). The device DTM object itself is used
// directly only for the transaction queue's reads for worker threads
// (ReadItemWithoutMessageQueue), which are made for any thread.
//
// The device DTM counts its running handlers (the shared count, taken back by the destructor)
// and waits for them before it takes its members down; the cancel event is the only way into
// a running handler.
//
// Any thread before the start (the device DTM's), the handler's own thread after it.

#include "DtmLib/config/DtmConfigurationHelper.h"
#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/worker/Thread.h"

#include "platform/apartment/GlobalInterfaceTable.h"
#include "platform/fdt/FdtFrame.h"
#include "platform/gendtm/GenericDtm.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace DtmLib {

class CDeviceDtmBase;
class CDTMUserMessage;

// The number of handlers a device DTM has started that have not ended yet.
using RunningHandlerCount = std::shared_ptr<std::atomic<int>>;

// Bit 31: the read or write failed (a warning alone does not count).
inline bool HasFailureBit(StatusCode status) { return (status.GetCode() & StatusCode::kFailureBit) != 0; }

// The status a handler gives a transfer the user cancelled.
inline constexpr StatusCode kStatusCancelledByUser{0x80000030u};

// The texts of a user message shown later, on the user-interface thread.
struct PostedUserMessage {
    std::wstring type;
    std::wstring buttons;
    std::wstring defaultButton;
    std::wstring title;
    std::wstring text;
};

// What the device DTM gives a handler before its start.
struct HandlerSetup {
    CDeviceDtmBase* dtm = nullptr;
    CComPtr<IGlobalInterfaceTable> table;
    DWORD genericDtmCookie = 0;
    DWORD containerCookie = 0;
    std::wstring invokeId;
    std::wstring systemTag;
    // Signalled by the business object to cancel; owned by the handler when ownsCancelEvent.
    HANDLE cancelEvent = nullptr;
    bool ownsCancelEvent = false;
    // Shows posted user messages on the user-interface thread (the device DTM's).
    CDTMUserMessage* userMessage = nullptr;
    // Counts that hold the handler while it runs.
    std::vector<RunningHandlerCount> running;
};

class HandlerThread : public CThread {
public:
    // logName starts the handler's log texts ("UploadDownloadBase", "SingleDeviceAccess").
    explicit HandlerThread(const char* logName);
    ~HandlerThread() override;

    // Takes the setup (once, before the start) and counts the handler as running.
    void Setup(HandlerSetup setup);

    void ThreadEntry() override;
    void ThreadExit() override;

protected:
    // True when the cancel event is signalled (tested without waiting).
    bool IsCancelled() const;
    // The business object's record information of that name; null when it cannot be had.
    CComPtr<IRecordInfo> RecordInfo(const wchar_t* recordName);
    // Reads through the business object's synchronous read; results stay as they were when the
    // call fails. The status the call reported (0 when it reported none).
    StatusCode ReadThroughBusinessObject(ItemCollection& items, ItemValueResultCollection& results);
    // Writes through the business object's synchronous write (with the data-set lock). The
    // status the call reported; 0x80000000 when the call itself failed.
    StatusCode WriteThroughBusinessObject(ItemValueCollection& values, ItemResultCollection& results);
    // The business object's translation of a string key; the key itself when there is none.
    std::wstring Translate(const std::wstring& key);
    // Hands a user message to the user-message frame, which shows it through the business object
    // on the user-interface thread; false when it cannot be posted (logged).
    bool PostUserMessage(PostedUserMessage message);
    // The business object's application data; false when the call fails or the key is unknown.
    bool GetApplicationData(const wchar_t* key, CComVariant& value);

    const char* _LogName;
    CDeviceDtmBase* _Dtm = nullptr;
    CComPtr<IGlobalInterfaceTable> _GIT;
    DWORD _GenericDtmCookie = 0;
    DWORD _FdtContainerCookie = 0;
    CComBSTR _InvokeId;
    CComBSTR _SystemTag;
    HANDLE _EventCancel = nullptr;
    bool _OwnsCancelEvent = false;
    CDTMUserMessage* _UserMessage = nullptr;
    // Taken on the handler's thread by ThreadEntry, let go by ThreadExit.
    CComPtr<IGenericDtm> _GenericDtmPtr;
    CComPtr<IFdtContainer> _FdtContainerPtr;
    CComPtr<IDtmEvents> _DtmEventsPtr;
    DtmConfigurationHelper _DtmConfigurationHelper;

private:
    std::vector<RunningHandlerCount> m_running;
    bool m_apartmentEntered = false;
};

}  // namespace DtmLib
