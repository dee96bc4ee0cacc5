#pragma once
// CThread: the base of every background activity of the DTM (the transaction worker, the
// upload, download and single-device handlers). A subclass overrides the steps that
// _ThreadFunc runs on the new thread in this order: ThreadEntry, Run, ThreadExit, then
// SetFinished. With auto-delete set before the start, the object destroys itself on its own
// thread when its work is over; its owner must then forget the pointer once it has asked the
// thread to stop.
//
// Flags may be read from any thread; StopThread may be called from any thread. Run
// implementations test IsStopRequested() (m_bStop) and return when it is set.

#include "platform/threading/Threading.h"

#include <atomic>

namespace DtmLib {

class CThread {
public:
    CThread() = default;
    // Closes the thread handle; does not stop, wait for or signal the thread.
    virtual ~CThread();

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // First step on the new thread; nothing by default.
    virtual void ThreadEntry();
    // The step after Run; clears the running flag by default.
    virtual void ThreadExit();
    // The last step of the thread's work: sets the finished flag.
    virtual void SetFinished();
    // The thread's work; nothing by default.
    virtual void Run();
    // Asks the thread to stop: sets the stop-requested flag.
    virtual void StopThread();

    void SetAutoDelete(bool autoDelete) { m_bAutoDelete = autoDelete; }
    bool IsAutoDelete() const { return m_bAutoDelete; }
    bool IsRunning() const { return m_bRunning; }
    bool IsFinished() const { return m_bFinished; }
    bool IsStopRequested() const { return m_bStop; }
    DWORD GetThreadId() const { return m_dwThreadId; }

protected:
    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
    std::atomic<bool> m_bAutoDelete{false};
    std::atomic<bool> m_bFinished{false};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};

    friend bool CreateNewThread(CThread* thread);
    friend DWORD WINAPI _ThreadFunc(void* parameter);
};

// Starts the thread of a thread object that has not run yet: true when it started. The
// object's handle, id and running flag are set before the new thread runs. A failed start
// leaves the object unstarted and not destroyed.
bool CreateNewThread(CThread* thread);

// The thread procedure; the parameter is the thread object.
DWORD WINAPI _ThreadFunc(void* parameter);

}  // namespace DtmLib
