// The debug-build thread checker: binding, faults from other threads, the windows' thread contract.

#include "platform/tests/UiTestSupport.h"
#include "platform/threading/ThreadChecker.h"
#include "platform/windows/OwnerDraw.h"
#include "platform/windows/WindowThread.h"
#include "testsupport/TestThread.h"
#include "testsupport/ThreadCheckCapture.h"

#include <gtest/gtest.h>

using namespace wren::test;

namespace {

// Skipping in SetUp keeps the test body from running when NDEBUG is defined; the tests expect
// faults, which would then be missing. The capture belongs to the fixture, so each test begins
// with its own.
class ThreadCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
#ifdef NDEBUG
        GTEST_SKIP() << "the checker checks in debug builds only";
#endif
    }
    // Runs body on a thread of its own and waits for it.
    static void OnOtherThread(std::function<void()> body) { TestThread(std::move(body)).Join(); }

    ThreadCheckCapture capture;
};

TEST_F(ThreadCheckerTest, BindsToTheFirstThreadThatChecks)
{
    // Made without a thread id, so the checker belongs to no thread until its first Check. That
    // call comes from the other thread, and the binding outlasts that thread: the later check here
    // is the one at fault.
    wren::ThreadChecker checker;
    OnOtherThread([&] { checker.Check("first"); });
    EXPECT_TRUE(capture.Faults().empty());
    checker.Check("Thing::Change");
    const auto faults = capture.Faults();
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(faults[0].starts_with("Thing::Change called on thread ")) << faults[0];
    // The message must name the file of the caller, this one, and not that of the checker.
    EXPECT_NE(faults[0].find("ThreadCheckerTest.cpp:"), std::string::npos) << faults[0];
}

TEST_F(ThreadCheckerTest, CallFromAnotherThreadFiresAndDetachRebinds)
{
    // Given a thread id, the checker is bound from the start and does not wait for a first check.
    wren::ThreadChecker checker(GetCurrentThreadId());
    checker.Check("own thread");
    OnOtherThread([&] { checker.Check("other thread"); });
    ASSERT_EQ(capture.Faults().size(), 1u);
    EXPECT_TRUE(capture.Faults()[0].starts_with("other thread called on thread ")) << capture.Faults()[0];

    // Drops the fault from above, so that the list is empty only if the check after Detach raised
    // none. Detach leaves the checker unbound, and the next thread to check takes it.
    capture.Clear();
    checker.Detach();
    OnOtherThread([&] { checker.Check("after detach"); });
    EXPECT_TRUE(capture.Faults().empty());
}

class WindowThreadCheck : public UiFixture {
protected:
    void SetUp() override
    {
#ifdef NDEBUG
        GTEST_SKIP() << "the checker checks in debug builds only";
#endif
    }
    ThreadCheckCapture capture;
};

TEST_F(WindowThreadCheck, OwnerDrawingFromAnotherThreadFires)
{
    HWND window = Make(nullptr, WS_POPUP, RECT{0, 0, 40, 20});
    const RECT item{0, 0, 10, 10};
    // The same call from the window's own thread comes first, to show that the later fault is due
    // to the thread and not to the arguments.
    EXPECT_FALSE(wren::SendDrawItem(window, ODT_BUTTON, 0, ODA_DRAWENTIRE, 0, nullptr, item));
    EXPECT_TRUE(capture.Faults().empty());

    // A captured fault does not stop the call, so all three run and are listed in this order. Join
    // comes before the list is read, so it is complete by then.
    TestThread([&] {
        wren::SendDrawItem(window, ODT_BUTTON, 0, ODA_DRAWENTIRE, 0, nullptr, item);
        wren::CustomDraw(window, nullptr, item).PrePaint();
        wren::CheckWindowThread(window, "Page::Apply");
    }).Join();
    const auto faults = capture.Faults();
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_TRUE(faults[0].starts_with("SendDrawItem called on thread ")) << faults[0];
    EXPECT_TRUE(faults[1].starts_with("CustomDraw called on thread ")) << faults[1];
    EXPECT_TRUE(faults[2].starts_with("Page::Apply called on thread ")) << faults[2];
    EXPECT_NE(faults[2].find("ThreadCheckerTest.cpp:"), std::string::npos) << faults[2];
}

}  // namespace
