// The retry helper on the manual clock: busy and delayed answers are repeated on window timers
// after the pause, up to each rule's bound; every other answer, repeated or not, reaches the
// page's answer handler; nothing waits in a loop.
#include "device/methods/MethodRetry.h"

#include "platform/tests/UiTestSupport.h"
#include "platform/threading/Clock.h"
#include "platform/windows/MessageWait.h"
#include "testsupport/MethodBench.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace wren::test {
namespace {

constexpr std::uint32_t kBusy = 0x800000BAu;
constexpr std::uint32_t kDelayed = 0x800000BDu;
constexpr std::uint32_t kOther = 0x80000999u;
constexpr UINT kPause = 100;

class MethodRetryTest : public ::testing::Test {
protected:
    MethodRetryTest()
    {
        window = windowClass.Create(nullptr, WS_OVERLAPPEDWINDOW, RECT{0, 0, 100, 100});
        windowClass.SetHandler([this](HWND, UINT message, WPARAM id, LPARAM, LRESULT*) {
            return message == WM_TIMER &&
                   (retry.OnTimer(static_cast<UINT_PTR>(id)) || timed.OnTimer(static_cast<UINT_PTR>(id)));
        });
    }
    ~MethodRetryTest() override
    {
        retry.Stop();
        timed.Stop();
        DestroyWindow(window);
        PumpPendingMessages();
    }

    void Start(std::deque<std::uint32_t> script, HWND target) { Start(retry, std::move(script), target); }
    void Start(MethodRetry& helper, std::deque<std::uint32_t> script, HWND target)
    {
        answers = std::move(script);
        helper.Start(
            target,
            [this] {
                ++requests;
                const std::uint32_t status = answers.size() > 1 ? answers.front() : answers.back();
                if (answers.size() > 1) answers.pop_front();
                return DtmLib::StatusCode(status);
            },
            [this](DtmLib::StatusCode status) {
                answered = status.GetCode();
                heard.push_back("answer");
            },
            [this](DtmLib::StatusCode status) {
                gaveUp = status.GetCode();
                heard.push_back("give up");
            });
    }

    ManualClockForTesting clock;
    UiWindowClass windowClass{L"WrenMethodRetryTest"};
    HWND window = nullptr;
    MethodRetry retry{{{kBusy, 3}, {kDelayed, 2}}, kPause};
    // Busy repeated by time: no repetition once the run is 3.5 pauses old.
    MethodRetry timed{{{kBusy, 100, kPause * 7 / 2}, {kDelayed, 100}}, kPause};
    std::deque<std::uint32_t> answers;
    int requests = 0;
    std::optional<std::uint32_t> answered;
    std::optional<std::uint32_t> gaveUp;
    // What the handlers heard, in order (a wait handler set by the test adds to it).
    std::vector<std::string> heard;
};

TEST_F(MethodRetryTest, AnswersAfterRepetitionsOrGivesUpAtTheBound)
{
    const struct {
        const char* name;
        std::deque<std::uint32_t> script;
        int requests;
        std::optional<std::uint32_t> answered;
        std::optional<std::uint32_t> gaveUp;
    } cases[] = {
        {"a first success", {0}, 1, 0u, {}},
        {"a first failure is the page's", {kOther}, 1, kOther, {}},
        {"busy twice, then success", {kBusy, kBusy, 0}, 3, 0u, {}},
        {"a repeated answer is judged like a first one", {kBusy, kOther}, 2, kOther, {}},
        {"busy beyond the bound", {kBusy}, 4, {}, kBusy},
        {"delayed beyond its own bound", {kDelayed}, 3, {}, kDelayed},
        {"each status counts apart", {kBusy, kDelayed, kBusy, kDelayed, kBusy, 0}, 6, 0u, {}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        requests = 0;
        answered.reset();
        gaveUp.reset();
        Start(row.script, window);
        // The first request ran at once; nothing waited.
        EXPECT_EQ(requests, 1);
        AdvanceAndPump(clock, kPause * 10);
        EXPECT_EQ(requests, row.requests);
        EXPECT_EQ(answered, row.answered);
        EXPECT_EQ(gaveUp, row.gaveUp);
        EXPECT_FALSE(retry.IsWaiting());
    }
}

TEST_F(MethodRetryTest, RepeatsOnlyAfterThePause)
{
    Start({kBusy, 0}, window);
    EXPECT_TRUE(retry.IsWaiting());
    AdvanceAndPump(clock, kPause - 10);
    EXPECT_EQ(requests, 1);
    AdvanceAndPump(clock, 10);
    EXPECT_EQ(requests, 2);
    EXPECT_EQ(answered, 0u);
    EXPECT_EQ(retry.Repetitions(), 1);
}

TEST_F(MethodRetryTest, BusyBoundByTimeGivesUpOnceTheRunIsThatOld)
{
    // Answers at 0, 1, 2 and 3 pauses are repeated; the one at 4 pauses comes after the bound.
    Start(timed, {kBusy}, window);
    AdvanceAndPump(clock, kPause * 10);
    EXPECT_EQ(requests, 5);
    EXPECT_EQ(gaveUp, kBusy);
    EXPECT_FALSE(answered.has_value());

    // A device that stops being busy within the bound is answered as ever.
    requests = 0;
    gaveUp.reset();
    Start(timed, {kBusy, kBusy, kBusy, 0}, window);
    AdvanceAndPump(clock, kPause * 10);
    EXPECT_EQ(requests, 4);
    EXPECT_EQ(answered, 0u);
    EXPECT_FALSE(gaveUp.has_value());

    // A rule without a time bound keeps its count however long the run lasts.
    requests = 0;
    answered.reset();
    Start(timed, {kDelayed, kDelayed, kDelayed, kDelayed, kDelayed, kDelayed, 0}, window);
    AdvanceAndPump(clock, kPause * 10);
    EXPECT_EQ(requests, 7);
    EXPECT_EQ(answered, 0u);
}

TEST_F(MethodRetryTest, RestoringWritesRepeatBusyByCountAlone)
{
    // The standard rules bound busy by time as well; the writes that put a device back do not.
    const auto busyRule = [](const std::vector<MethodRetry::Rule>& rules) {
        for (const MethodRetry::Rule& rule : rules) {
            if (rule.status == kBusy) return rule;
        }
        return MethodRetry::Rule{0, 0};
    };
    EXPECT_EQ(busyRule(MethodRetry::StandardRules()).withinMs, MethodRetry::kBusyWithinMs);
    EXPECT_EQ(busyRule(MethodRetry::RestoringRules()).withinMs, 0u);
    EXPECT_EQ(busyRule(MethodRetry::RestoringRules()).bound, busyRule(MethodRetry::StandardRules()).bound);
}

// The HART layer asks a device that keeps answering "delayed response running" for ten minutes: such
// an answer reaching a page is final, also for a restoring write. Each repetition cost ten minutes more.
TEST_F(MethodRetryTest, DelayedAnswersAreRepeatedOnlyWithinAMinute)
{
    for (const auto& rules : {MethodRetry::StandardRules(), MethodRetry::RestoringRules()}) {
        for (const std::uint32_t delayed : {0x800000C3u, 0x800000C4u}) {
            SCOPED_TRACE(delayed);
            MethodRetry helper(rules, kPause);
            requests = 0;
            gaveUp.reset();
            answered.reset();
            // The first request took the HART layer's ten minutes.
            helper.Start(
                window,
                [this, delayed] {
                    ++requests;
                    clock.Advance(600000);
                    return DtmLib::StatusCode(delayed);
                },
                [this](DtmLib::StatusCode status) { answered = status.GetCode(); },
                [this](DtmLib::StatusCode status) { gaveUp = status.GetCode(); });
            EXPECT_EQ(requests, 1);
            EXPECT_EQ(gaveUp, delayed);
            EXPECT_FALSE(answered.has_value());
        }
    }
}

TEST_F(MethodRetryTest, StopEndsThePendingRepetition)
{
    Start({kBusy, 0}, window);
    retry.Stop();
    AdvanceAndPump(clock, kPause * 3);
    EXPECT_EQ(requests, 1);
    EXPECT_FALSE(answered.has_value());
    EXPECT_FALSE(gaveUp.has_value());
}

TEST_F(MethodRetryTest, WithoutAWindowABusyAnswerGivesUpAtOnce)
{
    Start({kBusy, 0}, nullptr);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(gaveUp, kBusy);
}

// The page hears when a repetition first waits and when the run ends, before the handler that
// ends it, so that it takes no second request meanwhile and gives its buttons back first.
TEST_F(MethodRetryTest, WaitHandlerHearsTheWaitAndItsEndBeforeTheHandler)
{
    const struct {
        const char* name;
        std::deque<std::uint32_t> script;
        bool stop;
        std::vector<std::string> heard;
    } cases[] = {
        {"a first answer waits for nothing", {0}, false, {"answer"}},
        {"busy twice, then the answer", {kBusy, kBusy, 0}, false, {"wait", "end", "answer"}},
        {"busy beyond the bound", {kBusy}, false, {"wait", "end", "give up"}},
        {"stopped while waiting", {kBusy, 0}, true, {"wait", "end"}},
    };
    retry.SetWaitHandler([this](bool waiting) { heard.push_back(waiting ? "wait" : "end"); });
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        heard.clear();
        Start(row.script, window);
        if (row.stop) retry.Stop();
        AdvanceAndPump(clock, kPause * 10);
        retry.Stop();  // nothing waits: no second end
        EXPECT_EQ(heard, row.heard);
    }
}

TEST_F(MethodRetryTest, AnswerHandlerMayStartTheNextStep)
{
    int steps = 0;
    int calls = 0;
    std::function<void()> step = [&] {
        retry.Start(
            window, [&] { return DtmLib::StatusCode(calls++ == 0 ? kBusy : 0u); },
            [&](DtmLib::StatusCode) {
                if (++steps < 3) step();
            },
            [](DtmLib::StatusCode) {});
    };
    step();
    AdvanceAndPump(clock, kPause * 5);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(calls, 4);
}

}  // namespace
}  // namespace wren::test
