// The waits of util.h that keep the thread's window messages flowing.
#include "DtmLib/util/util.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include "platform/threading/Threading.h"
#include "platform/windows/MessageWait.h"

#include <atomic>

namespace DtmLib {

namespace {

std::atomic<DWORD> g_userInterfaceThreadId{0};

}  // namespace

void SetUserInterfaceThreadId(DWORD threadId) { g_userInterfaceThreadId = threadId; }

DWORD GetUserInterfaceThreadId() { return g_userInterfaceThreadId; }

bool IsUserInterfaceThread()
{
    const DWORD threadId = g_userInterfaceThreadId;
    return threadId == 0 || threadId == GetCurrentThreadId();
}

int WaitWithMessageLoop(HANDLE handle, DWORD timeoutMs)
{
    DTM_SCOPE_TRACE("DtmLib::WaitWithMessageLoop");
    if (!IsUserInterfaceThread()) DTM_LOG_ERROR("DtmLib::WaitWithMessageLoop called from Non-UI Thread");
    // An already signalled handle returns before any message is touched.
    if (WaitForSingleObject(handle, 0) == WAIT_OBJECT_0) return 1;
    // The platform's wait looks at the handle and the clock after every message, so a steady
    // stream of messages cannot hold it past its time-out.
    switch (wren::WaitWithMessageLoop(handle, timeoutMs)) {
    case wren::MessageWaitResult::Signalled: return 1;
    case wren::MessageWaitResult::Failed:
        DTM_LOG_ERROR("DtmLib::WaitWithMessageLoop wait failed, error = " + std::to_string(GetLastError()));
        return 0;
    default: {
        DTM_SCOPE_TRACE("DtmLib::WaitWithMessageLoop Timed out Block");
        return 0;
    }
    }
}

}  // namespace DtmLib
