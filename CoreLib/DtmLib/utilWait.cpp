// Waiting on a handle while the calling thread's window messages keep flowing.
#include "DtmLib/util.h"

#include "DtmLib/BlockEntryLog.h"
#include "DtmLib/DtmLogger.h"

#include "platform/threading/Synchronization.h"
#include "platform/threading/Timing.h"
#include "platform/windows/WinUser.h"

#include <unistd.h>

namespace DtmLib {

namespace {

// The application's user-interface thread is the process's initial thread.
bool OnMainThread() { return ::gettid() == ::getpid(); }

// Waits for a handle by polling it while the calling thread's window messages are taken and
// dispatched. WaitWithMessageLoop tests the handle after every message and after each
// one-millisecond sleep, and compares the clock with the limit once the queue is empty. A WM_QUIT
// met on the way is held by QuitKeeper until the wait returns. Handlers run inside the wait, so
// callers must expect their own code to be re-entered.
bool IsSignalled(HANDLE handle) { return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0; }

// Posts a WM_QUIT taken during the wait again when the wait ends, for the thread's own loop.
class QuitKeeper {
public:
    QuitKeeper() = default;
    ~QuitKeeper()
    {
        if (m_taken) PostQuitMessage(m_exitCode);
    }
    QuitKeeper(const QuitKeeper&) = delete;
    QuitKeeper& operator=(const QuitKeeper&) = delete;
    void Taken(int exitCode)
    {
        m_taken = true;
        m_exitCode = exitCode;
    }

private:
    bool m_taken = false;
    int m_exitCode = 0;
};

}  // namespace

int WaitWithMessageLoop(HANDLE handle, DWORD timeoutMs)
{
    DTM_SCOPE_TRACE("DtmLib::WaitWithMessageLoop");
    if (!OnMainThread()) {
        DTM_LOG_ERROR("DtmLib::WaitWithMessageLoop called from Non-UI Thread");
    }
    // Declared before the first return so that its destructor runs on every way out. Posting the
    // quit again inside the loop would only make the next PeekMessage find it once more.
    QuitKeeper quit;
    LARGE_INTEGER frequency{};
    LARGE_INTEGER start{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    // A frequency of 10,000,000 gives 10,000 ticks per millisecond. One below 1,000 would divide
    // to 0, so 1 is used to keep the later division valid.
    const LONGLONG ticksPerMs = frequency.QuadPart / 1000 > 0 ? frequency.QuadPart / 1000 : 1;
    Sleep(1);
    if (IsSignalled(handle)) {
        return 1;
    }
    for (;;) {
        MSG message{};
        // The message is only looked at here, because its window decides whether the W or the A
        // functions must retrieve and dispatch it.
        while (PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            const bool unicode = message.hwnd == nullptr || IsWindowUnicode(message.hwnd);
            const BOOL taken = unicode ? GetMessageW(&message, nullptr, 0, 0) : GetMessageA(&message, nullptr, 0, 0);
            if (taken > 0) {
                TranslateMessage(&message);
                if (unicode) {
                    DispatchMessageW(&message);
                } else {
                    DispatchMessageA(&message);
                }
            } else if (taken == 0) {
                quit.Taken(static_cast<int>(message.wParam));
            }
            // A handler may have signalled the handle; returning now leaves the remaining messages
            // to the thread's own loop.
            if (IsSignalled(handle)) {
                return 1;
            }
        }
        LARGE_INTEGER now{};
        QueryPerformanceCounter(&now);
        const LONGLONG elapsedMs = (now.QuadPart - start.QuadPart) / ticksPerMs;
        // The comparison is strict: with a limit of 50, an elapsed time of 50 still gets another
        // round and 51 ends the wait.
        if (elapsedMs > static_cast<LONGLONG>(timeoutMs)) {
            DTM_SCOPE_TRACE("DtmLib::WaitWithMessageLoop Timed out Block");
            return 0;
        }
        Sleep(1);
        if (IsSignalled(handle)) {
            return 1;
        }
    }
}

}  // namespace DtmLib
