// Message queues: posting, retrieval, WM_QUIT, timers, cross-thread SendMessage and the waits
// that keep messages flowing.

#include "RuntimeTestSupport.h"
#include "testsupport/HResultChecks.h"

#include <unistd.h>

#include <atomic>

using wren::MessageWaitOptions;
using wren::MessageWaitResult;
using wren::test::Event;
using wren::test::PumpingThread;
using wren::test::TestThread;
using wren::test::TestWindowClass;

namespace {

// The completion messages of the system (a read and a write finished on a worker thread).
constexpr UINT WM_TEST_READ_DONE = WM_USER + 112;
constexpr UINT WM_TEST_WRITE_DONE = WM_USER + 113;
constexpr UINT WM_TEST_FLOOD = WM_APP + 7;
constexpr UINT WM_TEST_ABORT = WM_USER + 217;

// Gives each test a window class and, on request, a window on the test's own thread. A queue
// belongs to its thread and these tests share one, so the destructor has to leave it empty for the
// next test.
class MessageQueue : public ::testing::Test {
protected:
    MessageQueue() : windowClass(L"WrenMessageQueueTest") {}
    ~MessageQueue() override
    {
        // A test may have destroyed the window itself, hence the check with IsWindow.
        if (window != nullptr && IsWindow(window)) {
            DestroyWindow(window);
        }
        MSG msg;
        // Leftovers are removed but not dispatched: the handlers set by the tests capture locals
        // that no longer exist by now. This also takes away an unread WM_QUIT.
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    // A message-only window is never shown and gets no broadcasts, so little besides the test's
    // own traffic reaches it. It belongs to the thread that calls this.
    void CreateWindowHere() { window = windowClass.Create(HWND_MESSAGE); }

    TestWindowClass windowClass;
    HWND window = nullptr;
};

TEST_F(MessageQueue, PeekSeesPostedMessagesInOrderAndRemovesOnlyWithRemove)
{
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP + 1, 10, 20));
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP + 2, 11, 21));
    MSG msg{};
    // Without removal the message stays at the front, so the next peek returns the same one again.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_APP + 1u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_APP + 1u);
    EXPECT_EQ(msg.wParam, 10u);
    EXPECT_EQ(msg.lParam, 20);
    // A message posted to a thread rather than to a window carries no window handle.
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_APP + 2u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, FiltersByMessageRangeAndWindow)
{
    CreateWindowHere();
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 1, 0, 0);
    PostMessageW(window, WM_APP + 2, 0, 0);
    PostMessageW(window, WM_APP + 3, 0, 0);
    MSG msg{};
    // A filter may take a message from behind others; those skipped keep their place and order.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP + 3, WM_APP + 3, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_APP + 3u);
    ASSERT_TRUE(PeekMessageW(&msg, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_APP + 2u);
    EXPECT_EQ(msg.hwnd, window);
    // One message is still queued, but it was posted to the thread, and a filter on a window does
    // not show it.
    EXPECT_FALSE(PeekMessageW(&msg, window, 0, 0, PM_REMOVE));
    // The handle value -1 selects only messages that have no window, that is, those posted to the
    // thread.
    ASSERT_TRUE(PeekMessageW(&msg, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_APP + 1u);
}

TEST_F(MessageQueue, PostingFailsForUnknownThreadsAndWindowsAndBeyondTheQuota)
{
    EXPECT_FALSE(PostThreadMessageW(0x7FFFFFF0, WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    DWORD noQueue = 0;
    // The temporary is joined within this statement, so the thread has surely ended before its id
    // is used.
    TestThread([&] { noQueue = GetCurrentThreadId(); }).Join();
    EXPECT_FALSE(PostThreadMessageW(noQueue, WM_APP, 0, 0)) << "an ended thread has no queue";
    EXPECT_FALSE(PostMessageW(reinterpret_cast<HWND>(UINT_PTR{0x88}), WM_APP, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);

    int posted = 0;
    // The post is tried first, so a failure skips the count and leaves its error code as the last
    // one: post 10,001 fails with posted at 10000. The bound of 20000 only ends the loop should no
    // quota apply.
    while (PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0) && posted < 20000) {
        ++posted;
    }
    EXPECT_EQ(posted, 10000);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
}

TEST_F(MessageQueue, QuitComesAfterPostedMessagesWithItsExitCode)
{
    // The quit request comes first and is still delivered last, because it is a state of the queue
    // and not a message in it. WM_QUIT is made up only when no posted message remains.
    PostQuitMessage(3);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    MSG msg{};
    // Compared with 0 and not just tested for truth, because GetMessage reports an error as -1.
    EXPECT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_APP);
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "one PostQuitMessage, one WM_QUIT";
}

TEST_F(MessageQueue, GetMessageBlocksUntilAnotherThreadPosts)
{
    const DWORD self = GetCurrentThreadId();
    MSG msg{};
    // The peek makes sure this thread has a message queue before the other thread posts to it; a
    // post to a thread without one fails.
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    TestThread poster([&] { PostThreadMessageW(self, WM_APP + 5, 1, 2); });
    ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0);
    EXPECT_EQ(msg.message, WM_APP + 5u);
}

TEST_F(MessageQueue, WorkerPostsToAWindowThatAWaitingThreadDispatches)
{
    CreateWindowHere();
    Event done;
    std::atomic<int> reads{0};
    // The handler notes the message and returns false, leaving the rest of its handling to the
    // window class. The event to signal travels in lParam.
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        if (message == WM_TEST_READ_DONE) {
            // The worker only posts; the procedure runs on the thread that owns the window, here
            // from within its wait.
            EXPECT_EQ(GetCurrentThreadId(), GetWindowThreadProcessId(window, nullptr));
            // Only the third completion sets the event, so the wait must go on dispatching after
            // the first two.
            if (++reads == 3) {
                SetEvent(reinterpret_cast<HANDLE>(lParam));
            }
        }
        return false;
    });
    TestThread worker([&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(PostMessageW(window, WM_TEST_READ_DONE, 0, reinterpret_cast<LPARAM>(done.Get())));
        }
    });
    EXPECT_EQ(wren::WaitWithMessageLoop(done, INFINITE), MessageWaitResult::Signalled);
    EXPECT_EQ(reads.load(), 3);
}

TEST_F(MessageQueue, SynchronousWaitEndsWhenTheCompletionItDispatchesSignals)
{
    // As a synchronous read does: the worker posts the completion, whose handler sets the event
    // the waiting thread watches.
    CreateWindowHere();
    Event completed;
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
        if (message == WM_TEST_WRITE_DONE) {
            SetEvent(reinterpret_cast<HANDLE>(lParam));
        }
        return false;
    });
    // Nobody advances this clock, so the time-out of 180000 cannot run out and only the signal can
    // end the wait.
    wren::ManualClockForTesting clock;
    TestThread worker([&] { PostMessageW(window, WM_TEST_WRITE_DONE, 0, reinterpret_cast<LPARAM>(completed.Get())); });
    EXPECT_EQ(wren::WaitWithMessageLoop(completed, 180000), MessageWaitResult::Signalled);
}

// A wait that looked at its deadline only when the queue was empty would never end here, since the
// other thread refills the queue as fast as it is drained.
TEST_F(MessageQueue, WaitTimeOutHoldsUnderAFloodOfPostedMessages)
{
    CreateWindowHere();
    wren::ManualClockForTesting clock;
    std::atomic<int> handled{0};
    // Each message takes 10 ms of (test) time to handle.
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_TEST_FLOOD) {
            ++handled;
            // Time moves only here, which ties the limit of 1000 to the number of messages: at 10
            // ms each it is reached after 100 of them.
            clock.Advance(10);
        }
        return false;
    });
    std::atomic<bool> stop{false};
    TestThread flood([&] {
        while (!stop) {
            if (!PostMessageW(window, WM_TEST_FLOOD, 0, 0)) {
                Sleep(0);  // the queue is full; the waiting thread drains it
            }
        }
    });
    Event never;
    EXPECT_EQ(wren::WaitWithMessageLoop(never, 1000), MessageWaitResult::TimedOut);
    // The flag goes up before the join, as the flooding thread would otherwise never leave its
    // loop.
    stop = true;
    flood.Join();
    EXPECT_GE(handled.load(), 100);
    EXPECT_LE(handled.load(), 101) << "the time-out is checked after every message";
}

TEST_F(MessageQueue, WaitStopsAtTheAbortMessageAndLeavesItQueued)
{
    PostThreadMessageW(GetCurrentThreadId(), WM_TEST_ABORT, 1, 2);  // not the abort: other parameters
    PostThreadMessageW(GetCurrentThreadId(), WM_TEST_ABORT, 10101, 20202);
    MessageWaitOptions options;
    // All three fields are compared, so the first message, with the same number but other
    // parameters, is dispatched like any other.
    options.stopAt = [](const MSG& msg) {
        return msg.message == WM_TEST_ABORT && msg.wParam == 10101 && msg.lParam == 20202;
    };
    Event never;
    EXPECT_EQ(wren::WaitWithMessageLoop(never, INFINITE, options), MessageWaitResult::Stopped);
    MSG msg{};
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 10101u) << "the first message was dispatched, the abort stayed";
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueue, WaitPutsATakenQuitBackForTheThreadsOwnLoop)
{
    wren::ManualClockForTesting clock;
    // The wait below meets this quit while it pumps. Swallowing it would keep the thread's own
    // loop from ever ending, so it must be there again afterwards, with exit code 5.
    PostQuitMessage(5);
    TestThread ticker([&] {
        // Advancing before the wait has begun would move its start along with the clock and leave
        // the deadline out of reach.
        clock.WaitForTimedWaiters(1);
        clock.Advance(50);
    });
    // With no handle to watch, only the time-out can end the wait.
    EXPECT_EQ(wren::WaitWithMessageLoop(nullptr, 50), MessageWaitResult::TimedOut);
    MSG msg{};
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.wParam, 5u);
}

TEST_F(MessageQueue, WaitOnAnInvalidHandleFails)
{
    EXPECT_EQ(wren::WaitWithMessageLoop(reinterpret_cast<HANDLE>(UINT_PTR{0x99}), 0), MessageWaitResult::Failed);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(MessageQueue, MsgWaitReportsInputAfterTheHandles)
{
    Event a;
    HANDLE handles[] = {a};
    // The handle is not signalled and the queue is empty, so a time-out of 0 returns at once.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    // Input is reported as the index just past the handles; with one handle that is WAIT_OBJECT_0
    // + 1.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, FALSE, 0, QS_TIMER), WAIT_TIMEOUT)
        << "posted input is not timer input";
    a.Set();
    EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0) << "handles come first";
    // The unknown bit is in the wake mask, the fourth argument; the flags are 0.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, 0x80000000u, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}

TEST_F(MessageQueue, MsgWaitWakesWhenAnotherThreadPosts)
{
    const DWORD self = GetCurrentThreadId();
    MSG msg{};
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    TestThread poster([&] { PostThreadMessageW(self, WM_APP, 0, 0); });
    // With no handles, the index past them is 0, so input alone gives WAIT_OBJECT_0.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0);
}

TEST_F(MessageQueue, TimerFiresWhenDueAfterPostedMessagesAndAgainOneIntervalLater)
{
    CreateWindowHere();
    wren::ManualClockForTesting clock;
    // For a window's timer the call returns the id it was given, and this id arrives later in
    // wParam.
    ASSERT_EQ(SetTimer(window, 7, 100, nullptr), 7u);
    MSG msg{};
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    clock.Advance(100);
    // Posted after the timer fell due and still retrieved first: a timer message is made only when
    // nothing posted is waiting.
    PostMessageW(window, WM_APP, 0, 0);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_APP) << "timers come after posted messages";
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, window);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "no second WM_TIMER before the next interval";
    // More than two intervals pass at once, from 100 to 350, and still only one WM_TIMER comes of
    // it.
    clock.Advance(250);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "missed intervals do not pile up";
    EXPECT_TRUE(KillTimer(window, 7));
    clock.Advance(1000);
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // The first call removed the timer, so there is nothing left to kill under this id.
    EXPECT_FALSE(KillTimer(window, 7));
}

TEST_F(MessageQueue, TimerMessageReachesTheWindowThroughDispatch)
{
    CreateWindowHere();
    wren::ManualClockForTesting clock;
    // The page timers of the system use registered message numbers as timer ids.
    const UINT timerId = RegisterWindowMessageW(L"{6D3B5D3E-4C6B-4E8A-9B5B-2D8E7F3A1C10}");
    ASSERT_EQ(SetTimer(window, timerId, 500, nullptr), timerId);
    TestThread ticker([&] {
        // Waits until GetMessage is blocked with the timer as its deadline, so the test shows a
        // wake-up and not a timer that was already due.
        clock.WaitForTimedWaiters(1);
        clock.AdvanceToNextDeadline();
    });
    MSG msg{};
    ASSERT_GT(GetMessageW(&msg, nullptr, 0, 0), 0) << "GetMessage wakes when the timer is due";
    EXPECT_EQ(msg.message, WM_TIMER);
    DispatchMessageW(&msg);
    // The messages listed are left out of the result; they come from creating the window. What
    // remains must be the one timer message.
    const auto timers = windowClass.Log().Messages(window, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE});
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(timers[0], WM_TIMER);
    KillTimer(window, timerId);
}

// A timer procedure receives no pointer to data of its own, so the count has to be global. The
// test that uses it sets it to 0 first.
std::atomic<int> g_timerProcCalls{0};
void CALLBACK CountTimer(HWND, UINT message, UINT_PTR, DWORD)
{
    if (message == WM_TIMER) {
        ++g_timerProcCalls;
    }
}

TEST_F(MessageQueue, ThreadTimerCallsItsProcedureUntilKilled)
{
    wren::ManualClockForTesting clock;
    g_timerProcCalls = 0;
    // Without a window the id passed in does not matter; the one returned is needed to kill the
    // timer.
    const UINT_PTR id = SetTimer(nullptr, 0, 1, &CountTimer);  // raised to the 10 ms minimum
    ASSERT_NE(id, 0u);
    // At 9 ms nothing is due although 1 ms was asked for; one more reaches the minimum of 10.
    clock.Advance(9);
    EXPECT_EQ(wren::PumpPendingMessages(), 0u);
    clock.Advance(1);
    EXPECT_EQ(wren::PumpPendingMessages(), 1u);
    EXPECT_EQ(g_timerProcCalls.load(), 1);
    EXPECT_TRUE(KillTimer(nullptr, id));
    clock.Advance(100);
    EXPECT_EQ(wren::PumpPendingMessages(), 0u);
    EXPECT_EQ(g_timerProcCalls.load(), 1);
}

TEST_F(MessageQueue, TimersKeepFiringDuringAMessageLoopWait)
{
    CreateWindowHere();
    wren::ManualClockForTesting clock;
    SetTimer(window, 1, 100, nullptr);
    std::atomic<int> ticks{0};
    Event enough;
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        // The third tick, at 300 on the test clock, sets the event, far short of the limit of
        // 10000.
        if (message == WM_TIMER && ++ticks == 3) {
            enough.Set();
        }
        return false;
    });
    std::atomic<bool> waiting{true};
    TestThread ticker([&] {
        while (waiting) {
            // The bounded wait lets the loop look at the flag again. Once the main thread has
            // stopped waiting no timed waiter may ever appear, and an unbounded wait would then
            // hang the join.
            if (clock.WaitForTimedWaiters(1, 50)) {
                clock.AdvanceToNextDeadline();
            }
        }
    });
    EXPECT_EQ(wren::WaitWithMessageLoop(enough, 10000), MessageWaitResult::Signalled);
    waiting = false;
    ticker.Join();
    // Exactly three, because the wait returns after the dispatch that set the event and nothing
    // pumps after that.
    EXPECT_EQ(ticks.load(), 3);
    KillTimer(window, 1);
}

TEST_F(MessageQueue, SetTimerRefusesWindowsOfOtherThreads)
{
    CreateWindowHere();
    // Starts at a value other than 0, so the 0 expected below must come from the call.
    UINT_PTR id = 1;
    DWORD error = 0;
    TestThread([&] {
        id = SetTimer(window, 3, 100, nullptr);
        // The last error is kept per thread, so it has to be read on the thread that made the
        // failing call.
        error = GetLastError();
    }).Join();
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
}

TEST_F(MessageQueue, SendMessageToAnotherThreadRunsTheProcedureThere)
{
    HWND remote = nullptr;
    PumpingThread owner;
    // A window belongs to the thread that creates it, so it is made on the pumping thread for its
    // procedure to run there.
    owner.Run([&] { remote = windowClass.Create(HWND_MESSAGE); });
    windowClass.SetHandler([](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message == WM_APP + 9) {
            *result = static_cast<LRESULT>(wParam * 2 + GetCurrentThreadId() * 0);
            return true;
        }
        return false;
    });
    // The handler doubles wParam, so 21 comes back as 42 through the other thread's reply.
    EXPECT_EQ(SendMessageW(remote, WM_APP + 9, 21, 0), 42);
    const auto records = windowClass.Log().Records();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().message, WM_APP + 9u);
    EXPECT_EQ(records.back().threadId, owner.Id());
    // DestroyWindow works only on the thread that owns the window, hence the trip back to it.
    owner.Run([&] { DestroyWindow(remote); });
}

// Senders wait for their own reply only: each of many threads waiting at once gets its own answer
// once the busy receiver pumps, whatever else happens in the process meanwhile.
TEST_F(MessageQueue, ManySendersWaitingAtOnceEachGetTheirOwnReply)
{
    constexpr int kSenders = 16;
    HWND remote = nullptr;
    PumpingThread owner;
    owner.Run([&] { remote = windowClass.Create(HWND_MESSAGE); });
    windowClass.SetHandler([](HWND, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message == WM_APP + 12) {
            *result = static_cast<LRESULT>(wParam) * 3;
            return true;
        }
        return false;
    });
    Event go;
    // Posted and not run with Run, which comes back only when the work is done and would hold up
    // this thread until go is set.
    owner.Post([&] { WaitForSingleObject(go, wren::test::kLongWait); });  // busy: nothing is handled
    // Filled with -1, which no sender is answered with, so a reply that never came would show.
    // Each thread writes only its own element, so no lock is needed.
    std::vector<LRESULT> replies(kSenders, -1);
    {
        std::vector<std::unique_ptr<TestThread>> senders;
        for (int i = 0; i < kSenders; ++i) {
            // The index is captured by value because the loop changes it while earlier threads are
            // still running.
            senders.push_back(std::make_unique<TestThread>(
                [&, i] { replies[static_cast<std::size_t>(i)] = SendMessageW(remote, WM_APP + 12, i + 1, 0); }));
        }
        // Changes elsewhere in the process while they wait.
        Event unrelated;
        for (int i = 0; i < 100; ++i) {
            unrelated.Set();
            // These posts disturb the receiver's queue without being replies, so no sender may
            // take them for its own answer.
            PostThreadMessageW(owner.Id(), WM_NULL, 0, 0);
        }
        // Set inside the block: the senders go out of scope at its end, and they can finish only
        // once the receiver is free to reply.
        go.Set();
    }
    for (int i = 0; i < kSenders; ++i) {
        // Sender i sends i + 1 and gets three times that: sender 4 sends 5 and must read 15. A
        // reply handed to the wrong sender would give another number.
        EXPECT_EQ(replies[static_cast<std::size_t>(i)], (i + 1) * 3) << "sender " << i;
    }
    owner.Run([&] { DestroyWindow(remote); });
}

// Hand-overs back and forth many times, as a caller and a worker make them for every
// transaction: a posted message and the reply to a sent one wake the waiting thread once the
// thread that made them lets the queues' lock go. A wake-up lost there hangs a round (the long
// wait fails it instead).
TEST_F(MessageQueue, NoWakeUpIsLostInHandOversOfPostedAndSentMessages)
{
    constexpr int kRounds = 1000;
    constexpr UINT kAsk = WM_APP + 20;
    constexpr UINT kAnswer = WM_APP + 21;
    const DWORD self = GetCurrentThreadId();
    MSG msg{};
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    HWND remote = nullptr;
    PumpingThread owner;
    owner.Run([&] { remote = windowClass.Create(HWND_MESSAGE); });
    windowClass.SetHandler([self](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
        if (message != kAsk) return false;
        // lParam chooses the way back: 1 asks for a posted answer as well, 0 for the plain reply
        // only.
        if (lParam != 0) PostThreadMessageW(self, kAnswer, wParam, 0);
        *result = static_cast<LRESULT>(wParam) + 1;
        return true;
    });
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(PostMessageW(remote, kAsk, static_cast<WPARAM>(i), 1));
        // Only this post is on its way, so the wait is either woken by it or runs into the long
        // limit and fails the round.
        ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, wren::test::kLongWait, QS_POSTMESSAGE), WAIT_OBJECT_0)
            << "round " << i;
        ASSERT_TRUE(PeekMessageW(&msg, nullptr, kAnswer, kAnswer, PM_REMOVE)) << "round " << i;
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(i));
        // The second half of the round hands over by reply: the same window returns the round
        // number plus one.
        ASSERT_EQ(SendMessageW(remote, kAsk, static_cast<WPARAM>(i), 0), i + 1) << "round " << i;
    }
    owner.Run([&] { DestroyWindow(remote); });
}

TEST_F(MessageQueue, SendMessageBackIntoTheWaitingSenderDoesNotDeadlock)
{
    CreateWindowHere();  // owned by this thread
    HWND remote = nullptr;
    PumpingThread owner;
    owner.Run([&] { remote = windowClass.Create(HWND_MESSAGE); });
    const DWORD self = GetCurrentThreadId();
    // Both windows share this handler, so the window handle is checked as well, to tell which side
    // of the exchange is running.
    windowClass.SetHandler([&](HWND hwnd, UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
        if (message == WM_APP + 10 && hwnd == remote) {
            // B, while A waits for this reply, asks A something.
            *result = SendMessageW(window, WM_APP + 11, wParam, 0) + 1;
            return true;
        }
        if (message == WM_APP + 11 && hwnd == window) {
            // The nested message is handled by the thread that is blocked in SendMessageW. If that
            // thread did not serve incoming sent messages while waiting, both would wait for each
            // other for ever.
            EXPECT_EQ(GetCurrentThreadId(), self);
            EXPECT_TRUE(InSendMessage());
            *result = static_cast<LRESULT>(wParam) * 10;
            return true;
        }
        return false;
    });
    // 4 goes to the remote window, which passes it on; this window answers 4 * 10 = 40, and the
    // remote one adds 1.
    EXPECT_EQ(SendMessageW(remote, WM_APP + 10, 4, 0), 41);
    EXPECT_FALSE(InSendMessage());
    owner.Run([&] { DestroyWindow(remote); });
}

TEST_F(MessageQueue, SendMessageFailsWhenTheWindowsThreadHasEnded)
{
    HWND remote = nullptr;
    // The thread ends without destroying its window, and the window goes with it; the handle is
    // stale by the time Join returns.
    TestThread([&] { remote = windowClass.Create(HWND_MESSAGE); }).Join();
    SetLastError(0);
    EXPECT_EQ(SendMessageW(remote, WM_APP, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(IsWindow(remote));
}

TEST_F(MessageQueue, WaitingSenderIsReleasedWhenTheReceiverEndsWithoutPumping)
{
    HWND remote = nullptr;
    Event created;
    // The receiver must not pump: GetQueueStatus only reports that a sent message has arrived and
    // leaves it unhandled, so the thread ends with a sender still waiting.
    TestThread receiver([&] {
        remote = windowClass.Create(HWND_MESSAGE);
        created.Set();
        // Ends as soon as the message is queued, without handling it.
        while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE)) {
            Sleep(1);
        }
    });
    // Needed before remote is read: the event says the other thread has written the handle.
    ASSERT_EQ(WaitForSingleObject(created, INFINITE), WAIT_OBJECT_0);
    SetLastError(0);
    EXPECT_EQ(SendMessageW(remote, WM_APP, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(MessageQueue, SendMessageTimeoutGivesUpOnABusyReceiver)
{
    wren::ManualClockForTesting clock;
    HWND remote = nullptr;
    Event created, finish;
    TestThread receiver([&] {
        remote = windowClass.Create(HWND_MESSAGE);
        created.Set();
        // Holds the receiver away from its queue until the sender has given up.
        WaitForSingleObject(finish, INFINITE);
        wren::PumpPendingMessages();  // the late message is still handled, its reply dropped
    });
    ASSERT_EQ(WaitForSingleObject(created, INFINITE), WAIT_OBJECT_0);
    TestThread ticker([&] {
        // The other waits in this test are INFINITE, so the one timed waiter looked for is the
        // send below; only then may time move.
        clock.WaitForTimedWaiters(1);
        clock.Advance(5000);
    });
    DWORD_PTR result = 99;
    EXPECT_EQ(SendMessageTimeoutW(remote, WM_APP, 0, 0, SMTO_NORMAL, 5000, &result), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    // Without a reply the output is left as it was, so a caller must look at the return value
    // first.
    EXPECT_EQ(result, 99u);
    // Lets the receiver go on to its pump and end; it would wait for ever otherwise.
    finish.Set();
}

TEST_F(MessageQueue, SendNotifyMessageDoesNotWait)
{
    HWND remote = nullptr;
    PumpingThread owner;
    owner.Run([&] { remote = windowClass.Create(HWND_MESSAGE); });
    Event handled;
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_APP + 12) handled.Set();
        return false;
    });
    EXPECT_TRUE(SendNotifyMessageW(remote, WM_APP + 12, 0, 0));
    // The call returns without waiting for the handler, so the test needs the event to know that
    // the message has been handled.
    EXPECT_EQ(WaitForSingleObject(handled, INFINITE), WAIT_OBJECT_0);
    owner.Run([&] { DestroyWindow(remote); });
}

TEST(RegisterWindowMessage, SameNameSameNumberInTheRegisteredRange)
{
    const UINT a = RegisterWindowMessageW(L"WrenTestMessage");
    // Registered numbers lie from 0xC000 to 0xFFFF, apart from the WM_USER and WM_APP ranges.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageW(L"wrentestmessage"), a) << "names are compared without case";
    EXPECT_NE(RegisterWindowMessageW(L"WrenTestMessage2"), a);
    // 0 reports failure and can never be a registered number; an empty name and a null one both
    // get it.
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
    EXPECT_EQ(RegisterWindowMessageW(nullptr), 0u);
}

// In a child process: filling the table would leave the test program without registered messages.
TEST(RegisterWindowMessageDeathTest, KeepsWindowsLimitOf16384Names)
{
    // This style starts the test program anew for the child instead of only forking it, which
    // suits a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const UINT first = RegisterWindowMessageW(L"WrenLimit.0");
            UINT last = first;
            for (int i = 1; last != 0; ++i) {
                // Runs until a name is refused; each new name is expected to take the next number.
                last = RegisterWindowMessageW((L"WrenLimit." + std::to_wstring(i)).c_str());
                if (last == 0) {
                    // Beyond 0xFFFF: 16,384 names in all, the known ones still answer.
                    const bool known = RegisterWindowMessageW(L"WrenLimit.0") == first;
                    // If the first name got 0xC000, numbers 0 to 16383 fill the range and i =
                    // 16384 is refused, which equals 0x10000 - 0xC000. Using first keeps the sum
                    // right when other names were registered earlier. _exit ends the child at
                    // once, without the usual clean-up.
                    _exit(i == static_cast<int>(0x10000 - first) && known ? 0 : 1);
                }
            }
            _exit(2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MessageQueue, SentMessagesAreHandledByAPeekForSentMessagesOnly)
{
    CreateWindowHere();
    PostThreadMessageW(GetCurrentThreadId(), WM_APP + 20, 0, 0);
    LRESULT reply = 0;
    TestThread sender([&] { reply = SendMessageW(window, WM_APP + 21, 0, 0); });
    // Makes sure the sent message has arrived before the queue's state is examined.
    ASSERT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE), WAIT_OBJECT_0);
    EXPECT_EQ(GetQueueStatus(QS_ALLINPUT) & (QS_SENDMESSAGE | QS_POSTMESSAGE), QS_SENDMESSAGE | QS_POSTMESSAGE);
    MSG msg{};
    // False although a message was handled: a sent message is dispatched inside the call and never
    // handed out. The extra flag keeps the posted one from being retrieved.
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_SENDMESSAGE));
    // The sender can end only because the peek above ran the procedure and so produced its reply.
    sender.Join();
    EXPECT_EQ(windowClass.Log().Messages(window).back(), WM_APP + 21u);
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "the posted message is still there";
    EXPECT_EQ(msg.message, WM_APP + 20u);
}

TEST_F(MessageQueue, WaitForAllHandlesEndsEarlyForInput)
{
    Event a, b;
    HANDLE handles[] = {a, b};
    a.Set();
    // One of the two handles is not enough when all are required.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, handles, 0, QS_ALLINPUT, MWMO_WAITALL), WAIT_TIMEOUT);
    PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
    // Input ends the wait even though b is not signalled, and is reported past the two handles.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, handles, 0, QS_ALLINPUT, MWMO_WAITALL), WAIT_OBJECT_0 + 2);
    b.Set();
    // The message is still queued, but once both handles are signalled they take precedence over
    // it.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(2, handles, 0, QS_ALLINPUT, MWMO_WAITALL), WAIT_OBJECT_0);
}

}  // namespace
