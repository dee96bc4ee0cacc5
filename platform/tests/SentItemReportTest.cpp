// Reports of work sent to another thread: a time-out and a late handling name the work and where
// it was sent from.

#include "platform/threading/SyncCore.h"
#include "platform/windows/MessageQueue.h"
#include "testsupport/TestThread.h"

#include <gtest/gtest.h>

#include <string>

using namespace wren::test;

namespace {

TEST(SentItemReport, TimeOutAndLateHandlingNameTheCallAndItsPlace)
{
    Event queueReady;
    Event release;
    bool ran = false;
    TestThread receiver([&] {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, not served until released
        queueReady.Set();
        WaitForSingleObject(release, kLongWait);
        // Looking at the queue also runs work sent from other threads, even with PM_NOREMOVE, so
        // the late item is handled here.
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    });
    ASSERT_EQ(WaitForSingleObject(queueReady, kLongWait), WAIT_OBJECT_0);

    ::testing::internal::CaptureStderr();
    // The report names the line where the item is made, so the ClosureItem call must stay directly
    // below this one.
    const int line = __LINE__ + 1;
    const auto item = wren::rt::ClosureItem([&] { ran = true; }, "Refresh the page");
    // The deadline has already passed and the receiver is still waiting for release, so this send
    // cannot be answered in time.
    EXPECT_EQ(wren::rt::SendToThread(receiver.Id(), item, wren::rt::DeadlineAfterMs(0)), DWORD{ERROR_TIMEOUT});
    release.Set();
    // Only after the join is the late report surely written and ran free to be read.
    receiver.Join();
    const std::string reports = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(ran);
    const std::string named = "Refresh the page (" + std::string(__FILE__) + ":" + std::to_string(line) +
                              "), to thread " + std::to_string(receiver.Id()) + ": ";
    EXPECT_NE(reports.find(named + "no answer within the time-out"), std::string::npos) << reports;
    EXPECT_NE(reports.find(named + "handled after its sender stopped waiting"), std::string::npos) << reports;
}

TEST(SentItemReport, UnnamedClosureIsNamedAfterTheSendingFunction)
{
    const auto item = wren::rt::ClosureItem([] {});
    // Test bodies are compiled into a method called TestBody, which is the name the item takes
    // here.
    EXPECT_NE(wren::rt::DescribeSentItem(*item).find("TestBody"), std::string::npos)
        << wren::rt::DescribeSentItem(*item);
}

}  // namespace
