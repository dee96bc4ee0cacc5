// The HART retry rules in fake time: how often a command is sent, the pauses between the
// sends, what is handed out, and how the loop ends (final answer, limits, ten minutes, stop).
#include "HartChannelFixture.h"
#include "testsupport/TestThread.h"
#include "testsupport/ThreadCheckCapture.h"

#include "platform/threading/Clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace {

using wren::test::CommandResponse;
using wren::test::CommunicationErrorResponse;
using wren::test::TransactionReply;

// Pause gaps between two sends, run-length coded: {gap in ms, how many in a row}.
using Gaps = std::vector<std::pair<std::uint64_t, int>>;

class RecordingObserver : public HartLib::HartTransactionObserver {
public:
    void SetCommunicationErrorType(DtmLib::CommunicationErrorType type, const std::wstring&) override
    {
        errors.push_back(type);
    }
    void ShowProgress(int percent, const std::wstring& text, bool visible) override
    {
        progress.push_back({percent, text, visible});
    }
    std::wstring GetFrameApplicationName() override { return frameName; }
    void OnDeviceLost() override { ++losses; }

    struct Progress {
        int percent;
        std::wstring text;
        bool visible;
    };
    std::vector<DtmLib::CommunicationErrorType> errors;
    std::vector<Progress> progress;
    std::wstring frameName = L"Test Frame";
    int losses = 0;
};

class HartRetryRules : public wren::test::HartChannelFixture {
protected:
    HartRetryRules() { manager.SetObserver(&observer); }

    // The channel answers the i-th request with replies[i], the last one ever after; each
    // send's time is recorded.
    void Script(std::vector<std::wstring> replies)
    {
        channel->AddTransactionRule(
            wren::test::AnyRequest(),
            TransactionReply::RespondWith([this, replies](const std::wstring&, const std::wstring&) {
                sendTimes.push_back(clock->now);
                return replies[std::min(sendTimes.size(), replies.size()) - 1];
            }));
    }

    // Runs one command; the response handed out, if any.
    std::optional<std::wstring> Execute(DtmLib::StatusCode* status = nullptr)
    {
        std::wstring id = L"caller-id";
        std::wstring request = L"<request/>";
        BSTR response = nullptr;
        start = clock->now;
        const DtmLib::StatusCode result = manager.ExecuteCommand(id.data(), request.data(), &response);
        if (status != nullptr) *status = result;
        end = clock->now;
        if (response == nullptr) return std::nullopt;
        std::wstring text(response, SysStringLen(response));
        SysFreeString(response);
        return text;
    }

    Gaps SendGaps() const
    {
        Gaps gaps;
        for (std::size_t i = 1; i < sendTimes.size(); ++i) {
            const std::uint64_t gap = sendTimes[i] - sendTimes[i - 1];
            if (!gaps.empty() && gaps.back().first == gap) {
                ++gaps.back().second;
            } else {
                gaps.push_back({gap, 1});
            }
        }
        return gaps;
    }

    // A command whose wait ends 5 s in, during its fourth pause, ends within one step of the pause,
    // after four sends (at 0, 1.3, 2.6 and 3.9 s).
    void ExpectTheCallEndsWithinOneStep(const std::function<void()>& endTheWait);

    RecordingObserver observer;
    std::vector<std::uint64_t> sendTimes;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
};

const std::wstring kFinal = CommandResponse(0, std::vector<unsigned char>{0x01});
const std::wstring kBusy = CommandResponse(32);
const std::wstring kInitiated = CommandResponse(33);
const std::wstring kRunning = CommandResponse(34);
const std::wstring kDead = CommandResponse(35);
const std::wstring kTimeout = CommunicationErrorResponse(L"timeout");

// A pause of n seconds sleeps in 300 ms steps until it is over; 100 ms pass before the resend.
constexpr std::uint64_t kGap1s = 1300, kGap2s = 2200, kGap4s = 4300, kGap8s = 8200, kGap16s = 16300, kGap30s = 30100;

TEST_F(HartRetryRules, SendsAgainOnBusyDelayedAndTimedOutAnswersWithGrowingPauses)
{
    struct Case {
        const char* label;
        std::vector<std::wstring> replies;  // the last one repeats
        std::size_t sends;
        Gaps gaps;
        std::wstring handedOut;
    };
    const Case cases[] = {
        {"final answer at once", {kFinal}, 1, {}, kFinal},
        {"busy every time: 3 resends", {kBusy}, 4, {{kGap1s, 3}}, kBusy},
        {"delayed once, then final", {kInitiated, kFinal}, 2, {{kGap1s, 1}}, kFinal},
        {"busy, then delayed forever: the busy limit holds", {kBusy, kRunning}, 4, {{kGap1s, 3}}, kRunning},
        {"delayed dead, then final", {kDead, kFinal}, 2, {{kGap1s, 1}}, kFinal},
        {"time-out every time: 5 resends", {kTimeout}, 6, {{kGap1s, 5}}, kTimeout},
        {"two time-outs, then final", {kTimeout, kTimeout, kFinal}, 3, {{kGap1s, 2}}, kFinal},
        {"delayed forever: ten minutes",
         {kRunning},
         64,
         {{kGap1s, 11}, {kGap2s, 11}, {kGap4s, 11}, {kGap8s, 11}, {kGap16s, 11}, {kGap30s, 8}},
         kRunning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        channel->ClearTransactionRules();
        sendTimes.clear();
        // A device that never answered is lost: the next case connects again.
        manager.SetCommunicationStatus(DtmLib::kConnected);
        Script(c.replies);
        DtmLib::StatusCode status = DtmLib::kStatusFailure;
        const std::optional<std::wstring> response = Execute(&status);
        EXPECT_EQ(status.GetCode(), 0u);
        EXPECT_EQ(sendTimes.size(), c.sends);
        EXPECT_EQ(SendGaps(), c.gaps);
        EXPECT_EQ(response.value_or(L"<none>"), c.handedOut);
        EXPECT_LE(end - start, HartLib::HartTransactionManager::kOverallLimitMs + 30000);
    }
}

TEST_F(HartRetryRules, EveryAttemptRunsUnderANewInvokeId)
{
    Script({kBusy});
    (void)Execute();
    std::vector<std::wstring> ids;
    for (const auto& call : channel->Recorder().CallsTo(L"IFdtCommunication::TransactionRequest")) {
        ids.push_back(call.args.at(0));
    }
    ASSERT_EQ(ids.size(), 4u);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
    EXPECT_EQ(std::count(ids.begin(), ids.end(), L"caller-id"), 0);
}

TEST_F(HartRetryRules, TimeOutsAreReportedAfterEachAttempt)
{
    Script({kTimeout});
    (void)Execute();
    EXPECT_EQ(observer.errors, std::vector<DtmLib::CommunicationErrorType>(6, DtmLib::kCommunicationTimeout));
}

// A device that answers no resend is lost: the commands queued after it fail at once instead of
// each waiting through its own resends, until the connection is set again.
TEST_F(HartRetryRules, CommandsAfterADeviceThatNeverAnsweredFailAtOnceAsNotConnected)
{
    Script({kTimeout});
    EXPECT_EQ(Execute().value_or(L"<none>"), kTimeout);
    EXPECT_EQ(observer.losses, 1);
    EXPECT_EQ(manager.GetCommunicationStatus(), DtmLib::kCommunicationAborted);

    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
    EXPECT_FALSE(Execute(&status).has_value());
    EXPECT_EQ(status.GetCode(), DtmLib::kStatusNotConnected.GetCode());
    EXPECT_EQ(sendTimes.size(), 6u);  // the first command's sends only
    EXPECT_EQ(end, start);
    EXPECT_EQ(observer.losses, 1);

    manager.SetCommunicationStatus(DtmLib::kConnected);
    EXPECT_EQ(Execute().value_or(L"<none>"), kTimeout);
    EXPECT_EQ(sendTimes.size(), 12u);
}

// Answers that come after time-outs, busy or delayed answers keep the device connected.
TEST_F(HartRetryRules, ADeviceThatAnswersInTheEndStaysConnected)
{
    for (const std::vector<std::wstring>& replies :
         {std::vector<std::wstring>{kTimeout, kTimeout, kFinal}, std::vector<std::wstring>{kBusy},
          std::vector<std::wstring>{kTimeout, kBusy}}) {
        channel->ClearTransactionRules();
        sendTimes.clear();
        Script(replies);
        (void)Execute();
        EXPECT_EQ(manager.GetCommunicationStatus(), DtmLib::kConnected);
    }
    EXPECT_EQ(observer.losses, 0);
}

TEST_F(HartRetryRules, TenMinutesOfDelayedAnswersEndAsDeviceDisconnectedWithProgressOnTheWay)
{
    Script({kRunning});
    DtmLib::StatusCode status = DtmLib::kStatusFailure;
    EXPECT_EQ(Execute(&status).value_or(L"<none>"), kRunning);
    EXPECT_EQ(status.GetCode(), 0u);
    ASSERT_FALSE(observer.errors.empty());
    EXPECT_EQ(observer.errors.back(), DtmLib::kCommunicationDtmSpecific);
    // Progress from the first answer after more than six seconds (the sixth, at 6.5 s), then
    // the closing report.
    ASSERT_EQ(observer.progress.size(), 64u - 5u + 1u);
    EXPECT_EQ(observer.progress.front().percent, 1);
    EXPECT_TRUE(observer.progress.front().visible);
    EXPECT_EQ(observer.progress.back().text, L"IO operation completed");
    EXPECT_FALSE(observer.progress.back().visible);
    EXPECT_EQ(observer.progress.back().percent, 0);
}

TEST_F(HartRetryRules, FrameNamedMeadowkeepGetsNoProgress)
{
    observer.frameName = L"The MEADOWKEEP Frame";
    Script({kBusy});
    (void)Execute();
    EXPECT_TRUE(observer.progress.empty());
}

void HartRetryRules::ExpectTheCallEndsWithinOneStep(const std::function<void()>& endTheWait)
{
    std::optional<std::uint64_t> endedAt;
    clock->onSleep = [&](std::uint64_t now) {
        if (!endedAt && now - start >= 5000) {
            endedAt = now;
            endTheWait();
        }
    };
    Script({kRunning});
    DtmLib::StatusCode status = DtmLib::kStatusFailure;
    EXPECT_EQ(Execute(&status).value_or(L"<none>"), kRunning);
    ASSERT_TRUE(endedAt.has_value());
    EXPECT_LE(end - *endedAt, HartLib::HartTransactionManager::kPauseStepMs);
    EXPECT_EQ(sendTimes.size(), 4u);
    ASSERT_FALSE(observer.errors.empty());
    EXPECT_EQ(observer.errors.back(), DtmLib::kCommunicationDtmSpecific);
}

TEST_F(HartRetryRules, StopDuringAPauseEndsTheCallWithinOneStep)
{
    ExpectTheCallEndsWithinOneStep([this] { manager.StopThread(); });
}

// The frame's abort (an interrupted frame) waited through the pause, up to 30 s, and a resend
// that could not pass.
TEST_F(HartRetryRules, AbortDuringAPauseEndsTheCallWithinOneStep)
{
    ExpectTheCallEndsWithinOneStep([this] { manager.AbortCommunication(); });
}

TEST_F(HartRetryRules, FailedFrameworkTransactionHandsOutNothingAndSaysWhy)
{
    channel->AddTransactionRule(wren::test::AnyRequest(), TransactionReply::Refuse());
    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
    EXPECT_FALSE(Execute(&status).has_value());
    EXPECT_EQ(status.GetCode(), DtmLib::kStatusTransactionRefused.GetCode());
    EXPECT_EQ(channel->Recorder().Count(L"IFdtCommunication::TransactionRequest"), 1u);
}

TEST(HartRetryTimer, RemainingTimeCountsDownToZero)
{
    auto clock = std::make_shared<wren::test::FakeClock>();
    HartLib::CTimer timer(clock);
    EXPECT_EQ(timer.GetRemainingTime(), 1u);  // never started
    timer.Start(600000);
    EXPECT_EQ(timer.GetRemainingTime(), 600001u);
    clock->SleepMs(599999);
    EXPECT_EQ(timer.GetRemainingTime(), 2u);
    clock->SleepMs(1);
    EXPECT_EQ(timer.GetRemainingTime(), 0u);
    EXPECT_TRUE(timer.IsExpired());
}

// The retry loop's own clock is the platform's: a test that runs the platform clock fast, or steps
// it, shortens the pauses and the ten-minute limit with it (it followed the steady clock and real
// sleeps, so a delayed answer kept a fast test waiting ten real minutes).
TEST(HartRetryTimer, SystemClockFollowsThePlatformClock)
{
    wren::ManualClockForTesting platformClock;
    const std::shared_ptr<HartLib::RetryClock> clock = HartLib::SystemRetryClock();
    HartLib::CTimer limit(clock);
    limit.Start(HartLib::HartTransactionManager::kOverallLimitMs);
    platformClock.Advance(HartLib::HartTransactionManager::kOverallLimitMs - 1);
    EXPECT_FALSE(limit.IsExpired());
    platformClock.Advance(1);
    EXPECT_TRUE(limit.IsExpired());

    const std::uint64_t before = clock->NowMs();
    std::thread pause([&] { clock->SleepMs(HartLib::HartTransactionManager::kFirstPauseMs); });
    EXPECT_TRUE(platformClock.WaitForTimedWaiters(1)) << "the pause sleeps in real time";
    platformClock.Advance(HartLib::HartTransactionManager::kFirstPauseMs);
    pause.join();
    EXPECT_EQ(clock->NowMs() - before, HartLib::HartTransactionManager::kFirstPauseMs);
}

TEST_F(HartRetryRules, SettingUpFromAnotherThreadFiresTheThreadCheck)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the checker checks in debug builds only";
#endif
    wren::test::ThreadCheckCapture capture;
    wren::test::TestThread([&] {
        manager.SetObserver(&observer);
        manager.SetClock(clock);
    }).Join();
    const auto faults = capture.Faults();
    ASSERT_EQ(faults.size(), 2u);
    EXPECT_TRUE(faults[0].starts_with("HartTransactionManager::SetObserver called on thread ")) << faults[0];
    EXPECT_TRUE(faults[1].starts_with("HartTransactionManager::SetClock called on thread ")) << faults[1];
}

}  // namespace
