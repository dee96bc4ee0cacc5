// Waiting on a handle while window messages keep flowing.
#include "DtmLib/util/util.h"

#include "testsupport/LogCapture.h"

#include "platform/threading/Synchronization.h"
#include "platform/windows/WinUser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr UINT kCountMessage = WM_USER + 1;   // counts; lParam > 0 posts itself again lParam - 1 times
constexpr UINT kSignalMessage = WM_USER + 2;  // sets the event in wParam
constexpr wchar_t kWindowClass[] = L"DtmLibWaitTestWindow";

// Counts the messages that reached the window procedure, which has no access to the test object.
// The fixture sets it back to 0 for each test.
std::atomic<int> g_dispatched{0};

LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kCountMessage:
        ++g_dispatched;
        // Posting from within the handler means the next message is already queued when this one
        // is done. A start value of 200 gives 201 dispatches if nothing ends the chain.
        if (lParam > 0) PostMessage(window, kCountMessage, 0, lParam - 1);
        return 0;
    case kSignalMessage:
        ++g_dispatched;
        SetEvent(reinterpret_cast<HANDLE>(wParam));
        return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}

// A message-only window of the test thread and an unsignalled manual-reset event.
class WaitWithMessageLoopTest : public ::testing::Test {
protected:
    WaitWithMessageLoopTest()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = TestWindowProc;
        windowClass.lpszClassName = kWindowClass;
        RegisterClass(&windowClass);
        window = CreateWindow(kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        g_dispatched = 0;
        // The wait logs an error when its caller is not the registered user interface thread, so
        // the test thread is registered here.
        DtmLib::SetUserInterfaceThreadId(GetCurrentThreadId());
    }
    ~WaitWithMessageLoopTest() override
    {
        // The window has to go before its class, because a class with a living window cannot be
        // unregistered.
        DestroyWindow(window);
        UnregisterClass(kWindowClass, nullptr);
        CloseHandle(event);
        DtmLib::SetUserInterfaceThreadId(0);
        MSG message;
        // Tests share one thread and so one queue. Messages left undispatched, a quit message
        // among them, would otherwise reach the next test.
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }

    HWND window = nullptr;
    HANDLE event = nullptr;
};

}  // namespace

// The handle is checked before the queue, so the posted message stays there and the count remains
// 0.
TEST_F(WaitWithMessageLoopTest, SignalledHandleReturnsWithoutDispatching)
{
    ASSERT_NE(window, nullptr);
    SetEvent(event);
    PostMessage(window, kCountMessage, 0, 0);
    EXPECT_EQ(DtmLib::WaitWithMessageLoop(event, 1000), 1);
    EXPECT_EQ(g_dispatched, 0);
}

TEST_F(WaitWithMessageLoopTest, TimesOutWithTheTimeOutTrace)
{
    wren::test::LogCapture capture;
    EXPECT_EQ(DtmLib::WaitWithMessageLoop(event, 5), 0);
    const std::vector<std::string> messages = capture.Messages();
    // The trailing space belongs to the logged text; the comparison is exact.
    EXPECT_NE(std::find(messages.begin(), messages.end(), "DtmLib::WaitWithMessageLoop Timed out Block Entering "),
              messages.end());
}

// The first message sets the event, and the handle is checked again before the second is taken.
// Draining the whole queue first would give a count of 2.
TEST_F(WaitWithMessageLoopTest, SignalDuringDispatchIsNoticedAfterThatMessage)
{
    PostMessage(window, kSignalMessage, reinterpret_cast<WPARAM>(event), 0);
    PostMessage(window, kCountMessage, 0, 0);
    EXPECT_EQ(DtmLib::WaitWithMessageLoop(event, 10000), 1);
    EXPECT_EQ(g_dispatched, 1);
}

// With a limit of 0 the wait has to end while the chain is still running. If the time were checked
// only on an empty queue, all 201 messages would be dispatched.
TEST_F(WaitWithMessageLoopTest, TimeOutHoldsWhileMessagesKeepArriving)
{
    PostMessage(window, kCountMessage, 0, 200);
    EXPECT_EQ(DtmLib::WaitWithMessageLoop(event, 0), 0);
    EXPECT_LT(g_dispatched, 201);
}

// The event may be set before or during the wait; both give 1. The 60000 ms are only an upper
// limit.
TEST_F(WaitWithMessageLoopTest, EventSetByAnotherThreadEndsTheWait)
{
    std::thread worker([this] { SetEvent(event); });
    EXPECT_EQ(DtmLib::WaitWithMessageLoop(event, 60000), 1);
    worker.join();
}

// The quit message does not end the wait, which runs into its time limit. Afterwards the message
// is still in the queue with its exit code 3, so the outer loop can end properly.
TEST_F(WaitWithMessageLoopTest, QuitMessageIsKeptForTheThreadsOwnLoop)
{
    PostQuitMessage(3);
    EXPECT_EQ(DtmLib::WaitWithMessageLoop(event, 5), 0);
    MSG message{};
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(WaitWithMessageLoopTest, CallFromAnotherThreadIsLoggedAndStillWaits)
{
    wren::test::LogCapture capture;
    int result = -1;
    std::thread worker([&] { result = DtmLib::WaitWithMessageLoop(event, 60000); });
    // The event is manual-reset and stays set, so the signal is not lost if the worker has not
    // begun to wait yet.
    SetEvent(event);
    worker.join();
    // Reading the result is free of a race only after the join.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(capture.Messages(log4cxx::Level::getError()),
              std::vector<std::string>{"DtmLib::WaitWithMessageLoop called from Non-UI Thread"});
}
