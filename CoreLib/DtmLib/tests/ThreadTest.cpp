// The worker thread base: the order of its steps, its flags and auto-delete.
#include "DtmLib/worker/Thread.h"

#include "platform/tests/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using namespace DtmLib;
using wren::test::Event;
using wren::test::kLongWait;

namespace {

// What a probe saw; it outlives the probe.
struct Trace {
    void Add(std::string step)
    {
        std::lock_guard guard(lock);
        steps.push_back(std::move(step));
    }
    std::vector<std::string> Steps()
    {
        std::lock_guard guard(lock);
        return steps;
    }

    // Waits until the probe's thread has ended (not only its object).
    void AwaitThreadEnd()
    {
        ASSERT_EQ(WaitForSingleObject(destroyed, kLongWait), WAIT_OBJECT_0);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(WaitForSingleObject(thread, kLongWait), WAIT_OBJECT_0);
        CloseHandle(thread);
        thread = nullptr;
    }

    std::mutex lock;
    std::vector<std::string> steps;
    HANDLE thread = nullptr;  // a copy of the probe's thread handle
    std::atomic<DWORD> destroyedOn{0};
    std::atomic<bool> runningAtFinish{true};
    std::atomic<bool> stopSeenByRun{false};
    Event destroyed;
    Event finished;
};

// Records every step; Run waits for `release` when one is given.
class Probe : public CThread {
public:
    Probe(Trace& trace, HANDLE release = nullptr) : m_trace(trace), m_release(release) {}
    ~Probe() override
    {
        m_trace.destroyedOn = GetCurrentThreadId();
        m_trace.destroyed.Set();
    }
    void ThreadEntry() override
    {
        DuplicateHandle(GetCurrentProcess(), m_hThread, GetCurrentProcess(), &m_trace.thread, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
        m_trace.Add("ThreadEntry");
    }
    void Run() override
    {
        m_trace.Add("Run");
        m_trace.stopSeenByRun = IsStopRequested();
        if (m_release != nullptr && !IsStopRequested()) WaitForSingleObject(m_release, kLongWait);
    }
    void ThreadExit() override
    {
        m_trace.Add("ThreadExit");
        CThread::ThreadExit();
    }
    void SetFinished() override
    {
        m_trace.Add("SetFinished");
        m_trace.runningAtFinish = IsRunning();
        CThread::SetFinished();
        m_trace.finished.Set();
    }

private:
    Trace& m_trace;
    HANDLE m_release;
};

// Keeps the running flag set in ThreadExit, as a careless subclass might.
class KeepsRunningFlag : public Probe {
public:
    using Probe::Probe;
    void ThreadExit() override {}
};

class ThrowsInRun : public Probe {
public:
    using Probe::Probe;
    void Run() override { throw std::runtime_error("broken device"); }
};

}  // namespace

TEST(CThread, RunsItsStepsInOrderAndDeletesItselfOnItsOwnThread)
{
    Trace trace;
    auto* probe = new Probe(trace);
    probe->SetAutoDelete(true);
    ASSERT_TRUE(CreateNewThread(probe));
    trace.AwaitThreadEnd();
    EXPECT_EQ(trace.Steps(), (std::vector<std::string>{"ThreadEntry", "Run", "ThreadExit", "SetFinished"}));
    EXPECT_FALSE(trace.runningAtFinish);
    EXPECT_NE(trace.destroyedOn.load(), GetCurrentThreadId());
}

TEST(CThread, FlagsFollowTheThreadWithoutAutoDelete)
{
    Trace trace;
    Event release;
    Probe probe(trace, release);
    EXPECT_FALSE(probe.IsRunning());
    ASSERT_TRUE(CreateNewThread(&probe));
    EXPECT_TRUE(probe.IsRunning());
    EXPECT_NE(probe.GetThreadId(), 0u);
    EXPECT_FALSE(probe.IsFinished());
    release.Set();
    ASSERT_EQ(WaitForSingleObject(trace.finished, kLongWait), WAIT_OBJECT_0);
    // The object is still the owner's: give the thread its last step, then look.
    while (!probe.IsFinished()) Sleep(0);
    EXPECT_FALSE(probe.IsRunning());
    EXPECT_EQ(WaitForSingleObject(trace.destroyed, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(trace.thread, kLongWait), WAIT_OBJECT_0);
    CloseHandle(trace.thread);
}

TEST(CThread, StopRequestedBeforeTheStartIsSeenByRun)
{
    Trace trace;
    Event neverSet;
    auto* probe = new Probe(trace, neverSet);
    probe->StopThread();
    EXPECT_TRUE(probe->IsStopRequested());
    probe->SetAutoDelete(true);
    ASSERT_TRUE(CreateNewThread(probe));
    trace.AwaitThreadEnd();
    EXPECT_TRUE(trace.stopSeenByRun);
}

TEST(CThread, RunningFlagIsClearedEvenWhenThreadExitKeepsIt)
{
    Trace trace;
    auto* probe = new KeepsRunningFlag(trace);
    probe->SetAutoDelete(true);
    ASSERT_TRUE(CreateNewThread(probe));
    trace.AwaitThreadEnd();
    EXPECT_FALSE(trace.runningAtFinish);
}

TEST(CThread, ExceptionInRunStillEndsTheThreadCleanly)
{
    Trace trace;
    auto* probe = new ThrowsInRun(trace);
    probe->SetAutoDelete(true);
    ASSERT_TRUE(CreateNewThread(probe));
    trace.AwaitThreadEnd();
    EXPECT_EQ(trace.Steps(), (std::vector<std::string>{"ThreadEntry", "ThreadExit", "SetFinished"}));
}

TEST(CThread, ShortLivedAutoDeleteThreadsNeverOutliveTheirStart)
{
    // A thread that ends at once must not be touched by its starter afterwards (AddressSanitizer
    // reports a use after free otherwise).
    for (int i = 0; i < 20; ++i) {
        Trace trace;
        auto* probe = new Probe(trace);
        probe->SetAutoDelete(true);
        ASSERT_TRUE(CreateNewThread(probe));
        trace.AwaitThreadEnd();
    }
}
