#include "DtmLib/worker/Thread.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "DtmLib/logging/DtmLogger.h"

#include <exception>
#include <string>

namespace DtmLib {

namespace {

template <class F>
void RunStep(F step)
{
    try {
        step();
    } catch (const std::exception& error) {
        DTM_LOG_ERROR(std::string("DtmLib::_ThreadFunc exception in thread: ") + error.what());
    } catch (...) {
        DTM_LOG_ERROR("DtmLib::_ThreadFunc exception in thread");
    }
}

}  // namespace

CThread::~CThread()
{
    if (m_hThread != nullptr) CloseHandle(m_hThread);
    m_hThread = nullptr;
}

void CThread::ThreadEntry() {}

void CThread::ThreadExit() { m_bRunning = false; }

void CThread::SetFinished() { m_bFinished = true; }

void CThread::Run() {}

void CThread::StopThread() { m_bStop = true; }

bool CreateNewThread(CThread* thread)
{
    DTM_SCOPE_TRACE("DtmLib::CreateNewThread");
    if (thread == nullptr) return false;
    // The thread is created suspended, so that handle, id and running flag are in place before
    // it can run (and, with auto-delete, destroy the object).
    DWORD threadId = 0;
    const HANDLE handle = CreateThread(nullptr, 0, _ThreadFunc, thread, CREATE_SUSPENDED, &threadId);
    if (handle == nullptr) return false;
    thread->m_hThread = handle;
    thread->m_dwThreadId = threadId;
    thread->m_bRunning = true;
    ResumeThread(handle);
    return true;
}

DWORD WINAPI _ThreadFunc(void* parameter)
{
    DTM_SCOPE_TRACE("DtmLib::_ThreadFunc");
    auto* thread = static_cast<CThread*>(parameter);
    // No exception leaves the thread; ThreadExit runs even when the work failed, so that the
    // thread's interfaces and apartment are given back.
    RunStep([&] {
        thread->ThreadEntry();
        thread->Run();
    });
    RunStep([&] { thread->ThreadExit(); });
    thread->m_bRunning = false;
    // Read before SetFinished: an owner that destroys the object itself may do so as soon as it
    // sees the finished flag.
    const bool autoDelete = thread->m_bAutoDelete;
    thread->SetFinished();
    if (autoDelete) delete thread;
    return 0;
}

}  // namespace DtmLib
