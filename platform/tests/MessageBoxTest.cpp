// MessageBoxW as a modal box with its own loop, answered by scripts, keys and the environment; the
// wall clock behind GetLocalTime / GetSystemTime.

#include "platform/tests/GoldenImage.h"
#include "platform/tests/UiTestSupport.h"
#include "platform/threading/Clock.h"
#include "platform/threading/WallClock.h"
#include "platform/windows/WindowImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {

using wren::MessageBoxScript;

constexpr UINT kCompletion = WM_APP + 0x51;
// Not 0, so a sender that gets this value knows the handler answered and not some default.
constexpr LRESULT kCompletionResult = 42;

// Owns the window the boxes are opened over. Its handler records what reaches the owner while
// MessageBoxW is blocking, and the tests read those records once the call has returned.
class MessageBoxTest : public wren::test::UiFixture {
protected:
    MessageBoxTest() : UiFixture(L"WrenMessageBoxOwner")
    {
        windowClass.SetHandler([this](HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT* result) {
            if (message == WM_TIMER) {
                ++ticks;
                // Once a tick has found the owner disabled the flag stays true, so ticks that
                // arrive after the box has closed cannot clear it.
                ownerDisabledWhileOpen = ownerDisabledWhileOpen || !IsWindowEnabled(hwnd);
                return true;
            }
            if (message == kCompletion) {
                completed = true;
                *result = kCompletionResult;
                return true;
            }
            return false;
        });
        owner = Make(nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, RECT{0, 0, 400, 300}, 0, L"Owner");
        // Handles whatever creating the window left in the queue, so a test starts with an empty
        // one.
        wren::PumpPendingMessages();
    }

    HWND owner = nullptr;
    int ticks = 0;
    bool ownerDisabledWhileOpen = false;
    bool completed = false;
};

// MessageBoxW blocks this thread in the box's own loop, so the clock has to be moved by the
// worker. The worker first proves that the loop answers a sent message, then steps time until the
// scripted answer closes the box.
TEST_F(MessageBoxTest, ScriptedAnswerComesWhileTimersAndCrossThreadCallsRun)
{
    wren::ManualClockForTesting clock;
    SetTimer(owner, 1, 100, nullptr);
    // The answer is arranged before the box opens, because MessageBoxW does not return until it
    // has one. At 100 per step the clock reaches 500 after five steps, which leaves room for ticks
    // of the owner's timer.
    MessageBoxScript::Answer(IDNO, 500);
    std::atomic<LRESULT> sent{0};
    wren::test::TestThread worker([&] {
        // The user-interface thread waits in the box's loop, with timers pending.
        ASSERT_TRUE(clock.WaitForTimedWaiters(1));
        sent = SendMessageW(owner, kCompletion, 0, 0);  // handled in the box's loop
        // Each step waits until the other thread is back in a timed wait, so that the work due at
        // one step is done before the clock moves again.
        while (wren::FindMessageBox() != nullptr) {
            ASSERT_TRUE(clock.WaitForTimedWaiters(1));
            clock.Advance(100);
        }
    });
    const int answer = MessageBoxW(owner, L"Apply the changes?", L"Wren", MB_YESNOCANCEL | MB_ICONQUESTION);
    worker.JoinPumping();
    KillTimer(owner, 1);
    EXPECT_EQ(answer, IDNO);
    EXPECT_EQ(sent, kCompletionResult);
    EXPECT_TRUE(completed);
    EXPECT_GE(ticks, 1) << "the owner's timer kept firing";
    EXPECT_TRUE(ownerDisabledWhileOpen);
    // The box disables its owner only while it is open; leaving it disabled would lock the user
    // out of the window.
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(wren::FindMessageBox(), nullptr);
    const auto history = MessageBoxScript::History();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].text, L"Apply the changes?");
    EXPECT_EQ(history[0].caption, L"Wren");
    EXPECT_EQ(history[0].buttons, (std::vector<int>{IDYES, IDNO, IDCANCEL}));
    EXPECT_EQ(history[0].answer, IDNO);
}

TEST_F(MessageBoxTest, BoxLooksLikeAMessageBox)
{
    // The handler runs while the box is on screen, which is the only time its window can be
    // rendered. The value it returns becomes the answer.
    MessageBoxScript::SetHandler([](const wren::MessageBoxInfo& info) {
        const auto image = wren::RenderWindow(info.hwnd);
        EXPECT_TRUE(wren::test::MatchesGolden(*image, "message-box"));
        return IDOK;
    });
    EXPECT_EQ(MessageBoxW(owner, L"Connection with target system has been lost, method execution will be terminated.",
                          L"Communication Error", MB_OK | MB_ICONSTOP),
              IDOK);
}

TEST_F(MessageBoxTest, KeysAnswerLikeAPerson)
{
    struct Row {
        const char* name;
        UINT style;
        std::vector<int> keys;
        int answer;
    };
    // With MB_DEFBUTTON2 the default of Yes/No is No, so Enter gives IDNO. In the last row Tab
    // moves the default from OK to Cancel, so the same Enter gives IDCANCEL.
    const Row rows[] = {
        {"Enter presses the default button", MB_YESNO | MB_DEFBUTTON2, {VK_RETURN}, IDNO},
        {"Escape cancels", MB_YESNOCANCEL, {VK_ESCAPE}, IDCANCEL},
        {"Escape does nothing without Cancel; the mnemonic answers", MB_YESNO, {VK_ESCAPE, 'Y'}, IDYES},
        {"Tab moves the default button", MB_OKCANCEL, {VK_TAB, VK_RETURN}, IDCANCEL},
    };
    for (const Row& row : rows) {
        MessageBoxScript::SetHandler([&](const wren::MessageBoxInfo&) {
            for (int key : row.keys) {
                wren::UserInput::Key(key);
            }
            // Returning 0 gives no scripted answer, so the box stays open and the keys queued
            // above decide.
            return 0;
        });
        EXPECT_EQ(MessageBoxW(owner, L"Text", L"Caption", row.style), row.answer) << row.name;
    }
}

TEST_F(MessageBoxTest, CloseIsGreyedWithoutCancel)
{
    MessageBoxScript::SetHandler([](const wren::MessageBoxInfo& info) {
        // FALSE fetches the menu the box is using now; TRUE would reset it to the standard one and
        // lose the greyed state.
        HMENU menu = GetSystemMenu(info.hwnd, FALSE);
        EXPECT_TRUE(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED);
        SendMessageW(info.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);  // nothing happens
        // The box has no Cancel to stand for closing, so it must outlive the close command and end
        // through the answer returned below.
        EXPECT_NE(wren::FindMessageBox(), nullptr);
        return IDRETRY;
    });
    EXPECT_EQ(MessageBoxW(owner, L"Retry?", L"Caption", MB_ABORTRETRYIGNORE), IDRETRY);
}

TEST_F(MessageBoxTest, ReferenceFrameAnswersFromTheEnvironment)
{
    // The list is used up in order, one entry for each box, and an entry may be a constant's name,
    // a button's caption or a number; 7 is IDNO. Reset comes after setenv so that the new list is
    // taken up.
    setenv("WREN_MESSAGEBOX_ANSWERS", "IDRETRY,Cancel,7", 1);
    MessageBoxScript::Reset();
    EXPECT_EQ(MessageBoxW(owner, L"1", L"", MB_RETRYCANCEL), IDRETRY);
    EXPECT_EQ(MessageBoxW(owner, L"2", L"", MB_RETRYCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, L"3", L"", MB_YESNO), IDNO);
    unsetenv("WREN_MESSAGEBOX_ANSWERS");
    // The ampersand that marks the mnemonic is ignored in the comparison, and a name that fits no
    // button gives 0.
    EXPECT_EQ(wren::MessageBoxButtonOfName(L"&Yes"), IDYES);
    EXPECT_EQ(wren::MessageBoxButtonOfName(L"Maybe"), 0);
}

TEST(WallClock, MovesWithThePlatformClock)
{
    wren::ManualClockForTesting clock;
    // The third field is the day of the week and the fourth the day, so this is Sunday 1 March
    // 2026, 23:59:59.500. The 60 below is the local offset in minutes ahead of UTC.
    const SYSTEMTIME start{2026, 3, 0, 1, 23, 59, 59, 500};
    wren::WallClockForTesting wall(start, 60);
    // 1.5 seconds carry the time through the second, minute, hour and day at once, to 2 March
    // 00:00:01.000.
    clock.Advance(1500);
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    EXPECT_EQ(utc.wYear, 2026);
    EXPECT_EQ(utc.wMonth, 3);
    EXPECT_EQ(utc.wDay, 2);
    EXPECT_EQ(utc.wHour, 0);
    EXPECT_EQ(utc.wSecond, 1);
    EXPECT_EQ(utc.wMilliseconds, 0);
    EXPECT_EQ(utc.wDayOfWeek, 1) << "2 March 2026 is a Monday";
    SYSTEMTIME local{};
    GetLocalTime(&local);
    EXPECT_EQ(local.wHour, 1);
    std::int64_t ms = 0;
    // 1 January 1970 is the zero point of Unix time and was a Thursday, day 4.
    ASSERT_TRUE(wren::SystemTimeToUnixMs(SYSTEMTIME{1970, 1, 4, 1, 0, 0, 0, 0}, &ms));
    EXPECT_EQ(ms, 0);
    EXPECT_FALSE(wren::SystemTimeToUnixMs(SYSTEMTIME{2026, 13, 0, 1, 0, 0, 0, 0}, &ms));
}

}  // namespace
