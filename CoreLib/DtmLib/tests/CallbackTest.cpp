// Completion callbacks and the message-pumping waits of the user-interface thread.
#include "DtmLib/util/util.h"
#include "DtmLib/worker/ReadWriteCallbackInterface.h"
#include "DtmLib/worker/callback.h"

#include "testsupport/LogCapture.h"

#include "platform/tests/RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

using namespace DtmLib;
using wren::test::Contains;
using wren::test::Event;
using wren::test::TestThread;
using wren::test::TestWindowClass;

namespace {

// A message that the page under test would handle; it only counts.
constexpr UINT WM_TEST_BUSY = WM_APP + 0x51;

// The user-interface thread of a test: a window that handles the completions the way the
// user-interface framework does (lParam is the callback).
class UserInterfaceThread : public ::testing::Test {
protected:
    UserInterfaceThread() : windowClass(L"WrenCallbackTestWindow")
    {
        window = windowClass.Create(HWND_MESSAGE);
        // lParam is turned into a callback pointer for every message but used only for the two
        // completion messages. The other messages carry no callback there, so a new case must not
        // dereference it.
        windowClass.SetHandler([this](HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT*) {
            auto* callback = reinterpret_cast<Callback*>(lParam);
            if (message == WM_DTM_READ_CALLBACK) callback->ReadCall();
            if (message == WM_DTM_WRITE_CALLBACK) callback->WriteCall();
            if (message == WM_TEST_BUSY) {
                ++busyHandled;
                // With a manual clock attached, each busy message costs 10 ms of simulated time,
                // which makes the number of messages handled before a time-out predictable.
                if (clock != nullptr) clock->Advance(10);
            }
            if (message == WM_DTM_ABORT_WAIT) seenAbortLookalikes.push_back(wParam);
            return false;
        });
    }
    ~UserInterfaceThread() override
    {
        DestroyWindow(window);
        // The tests share one thread and so one message queue. Whatever a test left behind, such
        // as an abort message, is drained here so that it cannot end a wait in the next test.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        // Sets the id back to 0, since one test registers a user-interface thread of its own
        // choice.
        SetUserInterfaceThreadId(0);
    }

    // Posts a completion from another thread, as the delivery does.
    void DeliverFromWorker(UINT message, Callback* callback)
    {
        TestThread worker([&] { PostMessageW(window, message, 0, reinterpret_cast<LPARAM>(callback)); });
    }

    // Keeps another thread posting WM_TEST_BUSY until the returned flag is set.
    void Flood(std::atomic<bool>& stop, std::unique_ptr<TestThread>& thread)
    {
        thread = std::make_unique<TestThread>([this, &stop] {
            while (!stop) {
                if (!PostMessageW(window, WM_TEST_BUSY, 0, 0)) Sleep(0);  // queue full: let it drain
            }
        });
    }

    TestWindowClass windowClass;
    HWND window = nullptr;
    std::atomic<int> busyHandled{0};
    wren::ManualClockForTesting* clock = nullptr;
    std::vector<WPARAM> seenAbortLookalikes;
};

}  // namespace

// The answer arrives before the wait starts, so Wait has nothing to pump: the busy message posted
// in between is neither handled nor removed.
TEST_F(UserInterfaceThread, SyncCallbackAlreadyAnsweredReturnsWithoutTouchingTheQueue)
{
    SyncCallback callback;
    callback.ReadCall();
    PostMessageW(window, WM_TEST_BUSY, 0, 0);
    EXPECT_EQ(callback.Wait(), kSyncWaitSignalled);
    EXPECT_EQ(callback.GetState(), kCallbackCompleted);
    EXPECT_EQ(busyHandled.load(), 0);
    MSG msg{};
    // PM_NOREMOVE only looks. The message is taken out later by the fixture's drain.
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(UserInterfaceThread, SyncCallbackWakesWhenItsCompletionIsDispatchedDuringTheWait)
{
    // Either kind of completion ends the wait. The window handler runs ReadCall or WriteCall on
    // the waiting thread while Wait dispatches messages.
    for (UINT message : {WM_DTM_READ_CALLBACK, WM_DTM_WRITE_CALLBACK}) {
        SyncCallback callback;
        EXPECT_FALSE(callback.IsAsynchronous());
        EXPECT_EQ(callback.GetTimeout(), 660000u);
        callback.SetRequestId(L"req-1");
        callback.SetStatus(kStatusSuccess);
        callback.GetValueResults().Add(ItemValueResult(L"pv", CComVariant(21.5f)));
        callback.GetResults().Add(ItemResult(L"tag", kStatusSuccess));
        DeliverFromWorker(message, &callback);
        EXPECT_EQ(callback.Wait(), kSyncWaitSignalled);
        EXPECT_EQ(callback.GetState(), kCallbackCompleted);
        // Unlike the asynchronous callback, which empties its lists after handing them over, the
        // synchronous one keeps them, because the code after Wait reads them.
        EXPECT_EQ(callback.GetValueResults().size(), 1u) << "the results stay for the waiting code";
        EXPECT_EQ(callback.GetResults().size(), 1u);
    }
}

TEST_F(UserInterfaceThread, SyncCallbackCancelWakesTheWaiterWithEmptyLists)
{
    SyncCallback callback;
    callback.GetValueResults().Add(ItemValueResult(L"pv", CComVariant(1)));
    callback.GetResults().Add(ItemResult(L"tag"));
    // Replaces the fixture's handler, so the busy message now cancels the callback from inside the
    // wait's own message dispatch.
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_TEST_BUSY) callback.Cancel();
        return false;
    });
    TestThread worker([&] { PostMessageW(window, WM_TEST_BUSY, 0, 0); });
    // A cancelled wait returns the same value as a completed one. Callers must look at the state
    // to tell the two apart.
    EXPECT_EQ(callback.Wait(), kSyncWaitSignalled);
    EXPECT_EQ(callback.GetState(), kCallbackCancelled);
    EXPECT_TRUE(callback.GetValueResults().GetList().empty());
    EXPECT_TRUE(callback.GetResults().GetList().empty());
}

// Only the message with both agreed parameters ends the wait. The one posted first with 1 and 2 is
// dispatched to the window like any other, and the wait goes on.
TEST_F(UserInterfaceThread, SyncCallbackAbortMessageEndsTheWaitAndStaysQueued)
{
    SyncCallback callback;
    PostMessageW(window, WM_DTM_ABORT_WAIT, 1, 2);  // other parameters: an ordinary message
    PostThreadMessageW(GetCurrentThreadId(), WM_DTM_ABORT_WAIT, kAbortWaitWParam, kAbortWaitLParam);
    EXPECT_EQ(callback.Wait(), kSyncWaitAborted);
    EXPECT_EQ(callback.GetState(), kCallbackCancelled);
    EXPECT_EQ(callback.GetStatus(), kStatusFailure);
    EXPECT_EQ(seenAbortLookalikes, std::vector<WPARAM>{1}) << "the look-alike was dispatched";
    MSG msg{};
    // The abort message is still in the queue after the wait, so an enclosing message loop can see
    // it too.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_DTM_ABORT_WAIT);
    EXPECT_EQ(msg.wParam, kAbortWaitWParam);
}

// A time-out changes neither state nor status: the callback still counts as waiting and keeps
// 0x1234, whereas an abort sets it to cancelled with a failure status.
TEST_F(UserInterfaceThread, SyncCallbackTimesOutAndStaysWaiting)
{
    wren::ManualClockForTesting manualClock;
    SyncCallback callback;
    callback.SetTimeout(50);
    callback.SetStatus(0x1234u);
    TestThread ticker([&] {
        // Time must move only after the wait has begun. If the clock advanced earlier, the 50 ms
        // would be counted from the later time and never run out.
        manualClock.WaitForTimedWaiters(1);
        manualClock.Advance(51);
    });
    EXPECT_EQ(callback.Wait(), kSyncWaitTimedOut);
    EXPECT_EQ(callback.GetState(), kCallbackWaiting);
    EXPECT_EQ(callback.GetStatus(), StatusCode(0x1234u));
}

// A wait that looked at the time only when its queue was empty would never end here, since another
// thread keeps the queue filled.
TEST_F(UserInterfaceThread, SyncCallbackTimeOutHoldsUnderAFloodOfMessages)
{
    wren::ManualClockForTesting manualClock;
    clock = &manualClock;  // every message handled costs 10 ms
    std::atomic<bool> stop{false};
    std::unique_ptr<TestThread> flood;
    Flood(stop, flood);
    SyncCallback callback;
    callback.SetTimeout(1000);
    EXPECT_EQ(callback.Wait(), kSyncWaitTimedOut);
    // The posting loop ends only on this flag, so it is set before the thread object is released.
    stop = true;
    flood.reset();
    // 1000 ms at 10 ms a message takes 100 messages to use up. The upper bound leaves room for two
    // more.
    EXPECT_GE(busyHandled.load(), 100);
    EXPECT_LE(busyHandled.load(), 102) << "the time-out is looked at after every message";
}

TEST_F(UserInterfaceThread, WaitOnAnotherThreadThanTheUserInterfaceIsLoggedAndGoesOn)
{
    // Any id other than the current thread's will do to make this thread look like the wrong one.
    SetUserInterfaceThreadId(GetCurrentThreadId() + 1);
    wren::test::LogCapture capture(log4cxx::Level::getError());
    SyncCallback callback;
    callback.ReadCall();
    EXPECT_EQ(callback.Wait(), kSyncWaitSignalled);
    Event signalled(true, true);
    // The error is only logged. Both waits still give their normal result, here 1 for an event
    // that is already signalled, even with a time-out of 0.
    EXPECT_EQ(WaitWithMessageLoop(signalled, 0), 1);
    EXPECT_EQ(capture.Messages(), (std::vector<std::string>{"SynCallback::WaitMessageLoop called from Non-UI Thread",
                                                            "DtmLib::WaitWithMessageLoop called from Non-UI Thread"}));
    // Cleared so that the last check sees only what the wait on the registered thread logs. The
    // callback is still completed, so waiting on it again returns at once.
    capture.Clear();
    SetUserInterfaceThreadId(GetCurrentThreadId());
    EXPECT_EQ(callback.Wait(), kSyncWaitSignalled);
    EXPECT_TRUE(capture.Messages().empty());
}

TEST_F(UserInterfaceThread, WaitWithMessageLoopReturnsOneWhenSignalledDuringTheWait)
{
    Event done;
    windowClass.SetHandler([&](HWND, UINT message, WPARAM, LPARAM, LRESULT*) {
        if (message == WM_TEST_BUSY) done.Set();
        return false;
    });
    TestThread worker([&] { PostMessageW(window, WM_TEST_BUSY, 0, 0); });
    // The result is 1 when the event was signalled and 0 when the time ran out.
    EXPECT_EQ(WaitWithMessageLoop(done, 180000), 1);
}

TEST_F(UserInterfaceThread, WaitWithMessageLoopTimeOutHoldsUnderAFloodOfMessages)
{
    wren::ManualClockForTesting manualClock;
    clock = &manualClock;
    std::atomic<bool> stop{false};
    std::unique_ptr<TestThread> flood;
    Flood(stop, flood);
    wren::test::LogCapture capture;
    Event never;
    EXPECT_EQ(WaitWithMessageLoop(never, 500), 0);
    stop = true;
    flood.reset();
    // 500 ms at 10 ms a message is 50 messages, again with room for two more.
    EXPECT_LE(busyHandled.load(), 52);
    EXPECT_TRUE(Contains(capture.Messages(), "DtmLib::WaitWithMessageLoop Timed out Block Entering "));
}

namespace {

// A page receiving asynchronous completions.
class RecordingPage : public ReadWriteCallbackInterface {
public:
    // The list sizes are recorded during the call, because the callback empties its lists once the
    // target returns.
    void ReadCallbackFunc(ItemValueResultCollection& results, std::wstring& requestId, StatusCode status) override
    {
        ++reads;
        readResults = results.size();
        requestIdAddress = &requestId;
        requestIdSeen = requestId;
        statusSeen = status;
    }
    // The request id is a by-value parameter here, so the stored address dangles after the return.
    // It may be compared but not dereferenced.
    void WriteCallbackFunc(ItemResultCollection& results, std::wstring requestId, StatusCode status) override
    {
        ++writes;
        writeResults = results.size();
        requestIdAddress = &requestId;
        requestIdSeen = requestId;
        statusSeen = status;
    }

    int reads = 0, writes = 0;
    std::size_t readResults = 0, writeResults = 0;
    const std::wstring* requestIdAddress = nullptr;
    std::wstring requestIdSeen;
    StatusCode statusSeen;
};

// Two values but one item result, so a test can tell by the count which list its target received.
void FillAnswer(Callback& callback)
{
    callback.SetRequestId(L"req-9");
    callback.SetStatus(0x04000006u);
    callback.GetValueResults().Add(ItemValueResult(L"pv", CComVariant(1.5f)));
    callback.GetValueResults().Add(ItemValueResult(L"sv", CComVariant(2.5f)));
    callback.GetResults().Add(ItemResult(L"tag", kStatusSuccess));
}

}  // namespace

// An asynchronous wait reports success although nothing has been answered yet. The result means
// only that there is nothing to wait for.
TEST_F(UserInterfaceThread, AsyncCallbackWaitReturnsAtOnceWithoutPumping)
{
    RecordingPage page;
    AsyncCallback callback(&page);
    EXPECT_TRUE(callback.IsAsynchronous());
    EXPECT_EQ(callback.GetTimeout(), 660000u);
    PostMessageW(window, WM_TEST_BUSY, 0, 0);
    EXPECT_EQ(callback.Wait(), kSyncWaitSignalled);
    EXPECT_EQ(busyHandled.load(), 0);
}

TEST(AsyncCallback, ReadCallHandsTheResultsToItsTargetAndEmptiesTheLists)
{
    RecordingPage page;
    AsyncCallback callback(&page);
    FillAnswer(callback);
    callback.ReadCall();
    EXPECT_EQ(page.reads, 1);
    EXPECT_EQ(page.readResults, 2u);
    EXPECT_EQ(page.requestIdSeen, L"req-9");
    EXPECT_EQ(page.requestIdAddress, &callback.GetRequestId()) << "a read passes the request id by reference";
    EXPECT_EQ(page.statusSeen, StatusCode(0x04000006u));
    EXPECT_TRUE(callback.GetValueResults().GetList().empty());
    EXPECT_TRUE(callback.GetResults().GetList().empty());
    // Delivery does not mark an asynchronous callback as completed; its state stays at waiting.
    EXPECT_EQ(callback.GetState(), kCallbackWaiting);
}

TEST(AsyncCallback, WriteCallHandsACopyOfTheRequestId)
{
    RecordingPage page;
    AsyncCallback callback(&page);
    FillAnswer(callback);
    callback.WriteCall();
    EXPECT_EQ(page.writes, 1);
    EXPECT_EQ(page.writeResults, 1u);
    EXPECT_EQ(page.requestIdSeen, L"req-9");
    // The read passes its own string and the write a copy, so a target that changes the id affects
    // the callback only on a read.
    EXPECT_NE(page.requestIdAddress, &callback.GetRequestId());
    EXPECT_TRUE(callback.GetValueResults().GetList().empty());
    EXPECT_TRUE(callback.GetResults().GetList().empty());
}

// A cancelled callback drops its results silently; the target is not told.
TEST(AsyncCallback, CancelEmptiesTheListsWithoutCallingTheTarget)
{
    RecordingPage page;
    AsyncCallback callback(&page);
    FillAnswer(callback);
    callback.Cancel();
    EXPECT_EQ(callback.GetState(), kCallbackCancelled);
    EXPECT_EQ(page.reads + page.writes, 0);
    EXPECT_TRUE(callback.GetValueResults().GetList().empty());
    EXPECT_TRUE(callback.GetResults().GetList().empty());
}
