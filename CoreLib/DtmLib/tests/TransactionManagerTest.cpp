// The transaction manager: transactions on the frame's channel, the worker's queue and data
// sources, and the stop protocol.
#include "DtmLib/TransactionManager.h"

#include "CaptureAppender.h"

#include "platform/apartment/Apartment.h"
#include "platform/automation/ComSupport.h"
#include "platform/tests/RuntimeTestSupport.h"
#include "platform/tests/TestSupport.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/FakeGenericDtm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace DtmLib;
using wren::testing::Event;
using wren::testing::TestThread;
using wren::test::DeliveryMode;
using wren::test::FakeCommunication;
using wren::test::FakeFrame;
using wren::test::FakeGenericDtm;
using wren::test::TransactionReply;

namespace {

constexpr wchar_t kTransactionRequest[] = L"IFdtCommunication::TransactionRequest";
constexpr DWORD kLongWait = 10000;

bool Contains(const std::vector<std::string>& messages, const std::string& text)
{
    return std::find(messages.begin(), messages.end(), text) != messages.end();
}

// Plays the business object's part for the channel's answers: forwards them to the manager.
class ResponseSink : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IFdtCommunicationEvents> {
public:
    BEGIN_COM_MAP(ResponseSink)
        COM_INTERFACE_ENTRY(IFdtCommunicationEvents)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void SetTarget(TransactionManager* target) { m_target = target; }
    STDMETHOD(OnAbort)(BSTR) override { return S_OK; }
    STDMETHOD(OnConnectResponse)(BSTR, BSTR) override { return S_OK; }
    STDMETHOD(OnDisconnectResponse)(BSTR, BSTR) override { return S_OK; }
    STDMETHOD(OnTransactionResponse)(BSTR invokeId, BSTR response) override
    {
        TransactionManager* target = m_target;
        if (target != nullptr) lastAnswer = target->OnTransactionResponse(invokeId, response);
        return S_OK;
    }

    std::atomic<long> lastAnswer{-1};

private:
    std::atomic<TransactionManager*> m_target{nullptr};
};

// A frame with its channel in the Global Interface Table, and a connected channel that
// answers a transaction manager.
class ChannelFixture : public ::testing::Test {
protected:
    ChannelFixture()
    {
        EXPECT_OK(GetGlobalInterfaceTable(&table));
        channel = frame->Channel();
        EXPECT_OK(table->RegisterInterfaceInGlobal(channel->GetUnknown(), IID_IFdtCommunication, &channelCookie));
        VARIANT_BOOL accepted = VARIANT_FALSE;
        _bstr_t id(L"connect"), protocol(L"HART"), request(L"<connect/>");
        EXPECT_OK(channel->ConnectRequest(sink, id, protocol, request, &accepted));
        channel->Recorder().Clear();
    }
    ~ChannelFixture() override
    {
        sink->SetTarget(nullptr);
        channel->Shutdown();
        EXPECT_OK(table->RevokeInterfaceFromGlobal(channelCookie));
    }

    // A manager ready for transactions on the calling thread, not started.
    void Prepare(TransactionManager& manager)
    {
        manager.SetGlobalInterfaceTable(table);
        manager.SetCommunicationCookie(channelCookie);
        manager.SetCommunicationStatus(kConnected);
        TransactionManagerTimings timings;
        timings.transactionWaitSliceMs = 5;
        manager.SetTimings(timings);
        manager.SetTransactionTimeout(200);
        sink->SetTarget(&manager);
    }

    std::size_t Sent() const { return channel->Recorder().Count(kTransactionRequest); }

    // Runs action on another thread as soon as the channel has taken a request.
    std::unique_ptr<TestThread> WhenSent(std::function<void()> action)
    {
        return std::make_unique<TestThread>([this, action = std::move(action)] {
            for (int i = 0; i < 10000 && Sent() == 0; ++i) Sleep(1);
            action();
        });
    }

    CComPtr<FakeFrame> frame = FakeFrame::Create();
    CComPtr<FakeCommunication> channel;
    CComPtr<ResponseSink> sink = MakeComObject<ResponseSink>();
    CComPtr<IGlobalInterfaceTable> table;
    DWORD channelCookie = 0;
};

struct ExecuteCase {
    const char* label;
    std::function<void(TransactionManager&, FakeCommunication&)> before;
    TransactionReply reply;
    std::function<void(TransactionManager&)> duringWait;  // null: nothing happens meanwhile
    StatusCode expected;
    std::size_t sent;
};

}  // namespace

TEST_F(ChannelFixture, ExecuteCommandEndsWithTheCodeOfWhatHappened)
{
    const auto nothing = [](TransactionManager&, FakeCommunication&) {};
    const ExecuteCase cases[] = {
        {"response", nothing, TransactionReply::Respond(L"<response/>"), nullptr, kStatusSuccess, 1},
        {"response from the channel's thread",
         [](TransactionManager&, FakeCommunication& c) { c.SetDeliveryMode(DeliveryMode::WorkerThread); },
         TransactionReply::Respond(L"<response/>"), nullptr, kStatusSuccess, 1},
        {"refused request", nothing, TransactionReply::Refuse(), nullptr, kStatusTransactionRefused, 1},
        {"failed request call", nothing, TransactionReply::Fail(E_UNEXPECTED), nullptr, kStatusTransactionRefused, 1},
        {"stop requested before", [](TransactionManager& m, FakeCommunication&) { m.StopThread(); },
         TransactionReply::Respond(L"<response/>"), nullptr, kStatusFailure, 0},
        {"aborted before", [](TransactionManager& m, FakeCommunication&) { m.AbortCommunication(); },
         TransactionReply::Respond(L"<response/>"), nullptr, kStatusNotConnected, 0},
        {"no channel in the table", [](TransactionManager& m, FakeCommunication&) { m.SetCommunicationCookie(0); },
         TransactionReply::Respond(L"<response/>"), nullptr, kStatusNoCommunicationChannel, 0},
        {"not connected", [](TransactionManager& m, FakeCommunication&) { m.SetCommunicationStatus(kNotConnected); },
         TransactionReply::TimeOut(), nullptr, kStatusNotConnected, 1},
        {"stop during the wait", nothing, TransactionReply::TimeOut(), [](TransactionManager& m) { m.StopThread(); },
         kStatusFailure, 1},
        {"disconnected during the wait", nothing, TransactionReply::TimeOut(),
         [](TransactionManager& m) { m.SetCommunicationStatus(kNotConnected); }, kStatusNotConnected, 1},
        {"connection status renewed during the wait", nothing, TransactionReply::TimeOut(),
         [](TransactionManager& m) { m.SetCommunicationStatus(kConnected); }, kStatusCommunicationStatusChanged, 1},
        {"abort during the wait", nothing, TransactionReply::TimeOut(),
         [](TransactionManager& m) { m.AbortCommunication(); }, kStatusNotConnected, 1},
    };
    for (const ExecuteCase& c : cases) {
        SCOPED_TRACE(c.label);
        channel->Recorder().Clear();
        channel->SetDeliveryMode(DeliveryMode::Synchronous);
        channel->ClearTransactionRules();
        channel->SetUnmatchedReply(c.reply);
        TransactionManager manager;
        Prepare(manager);
        manager.SetTransactionTimeout(kLongWait);  // nothing here may end by time-out
        c.before(manager, *channel);
        std::unique_ptr<TestThread> helper;
        if (c.duringWait) helper = WhenSent([&] { c.duringWait(manager); });
        wchar_t* response = nullptr;
        const StatusCode result = manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-1}"),
                                                         const_cast<wchar_t*>(L"<request/>"), &response);
        helper.reset();
        EXPECT_EQ(result.GetCode(), c.expected.GetCode());
        EXPECT_EQ(Sent(), c.sent);
        if (result == kStatusSuccess) {
            ASSERT_NE(response, nullptr);
            EXPECT_EQ(std::wstring(response), L"<response/>");
            SysFreeString(response);
        } else {
            EXPECT_EQ(response, nullptr) << "the response is not written";
        }
        EXPECT_TRUE(channel->WaitForDeliveries());
        sink->SetTarget(nullptr);
    }
}

TEST_F(ChannelFixture, ExecuteCommandSendsTheInvokeIdAndTheRequest)
{
    TransactionManager manager;
    Prepare(manager);
    channel->SetUnmatchedReply(TransactionReply::Respond(L"<response/>"));
    wchar_t* response = nullptr;
    EXPECT_EQ(manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-7}"), const_cast<wchar_t*>(L"<cmd n=\"0\"/>"), &response),
              kStatusSuccess);
    SysFreeString(response);
    const auto call = channel->Recorder().Last(kTransactionRequest);
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->args, (std::vector<std::wstring>{L"{tx-7}", L"<cmd n=\"0\"/>"}));
    EXPECT_EQ(sink->lastAnswer.load(), 0);
}

TEST_F(ChannelFixture, ExecuteCommandTimesOutAfterTheSlicesOfItsTimeOut)
{
    // The defaults: 15 s in slices of 1 s, on a clock the test moves.
    wren::ManualClockForTesting clock;
    TransactionManager manager;
    Prepare(manager);
    manager.SetTimings(TransactionManagerTimings{});
    manager.SetTransactionTimeout(kDefaultTransactionTimeoutMs);
    channel->SetUnmatchedReply(TransactionReply::TimeOut());
    std::atomic<bool> done{false};
    std::atomic<int> slices{0};
    TestThread ticker([&] {
        while (!done) {
            if (clock.WaitForTimedWaiters(1, 50) && !done) {
                // Counted only when the clock moves: the waiter may not have woken yet.
                const std::int64_t before = wren::Clock::NowNs();
                clock.AdvanceToNextDeadline();
                if (wren::Clock::NowNs() > before) ++slices;
            }
        }
    });
    wchar_t* response = nullptr;
    DtmLibTest::LogCapture capture(log4cxx::Level::getError());
    const StatusCode result =
        manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<request/>"), &response);
    done = true;
    ticker.Join();
    EXPECT_EQ(result, kStatusTransactionTimedOut);
    EXPECT_GE(slices.load(), 15);
    EXPECT_LE(slices.load(), 16);
    EXPECT_TRUE(Contains(capture.Messages(), "TransactionManager::ExecuteCommand : TransactionRequest Time out occured"));
}

TEST_F(ChannelFixture, ResponsesAreMatchedByTheirExactInvokeId)
{
    TransactionManager manager;
    Prepare(manager);
    channel->SetUnmatchedReply(TransactionReply::TimeOut());
    std::unique_ptr<TestThread> helper = WhenSent([&] {
        EXPECT_EQ(manager.OnTransactionResponse(const_cast<wchar_t*>(L"{TX-1}"), const_cast<wchar_t*>(L"<a/>")), 1)
            << "letter case counts";
        EXPECT_EQ(manager.OnTransactionResponse(nullptr, const_cast<wchar_t*>(L"<a/>")), 1);
        EXPECT_EQ(manager.OnTransactionResponse(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"")), 0)
            << "an empty response is still taken";
    });
    DtmLibTest::LogCapture capture(log4cxx::Level::getError());
    wchar_t* response = nullptr;
    EXPECT_EQ(manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<r/>"), &response),
              kStatusSuccess);
    helper.reset();
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(std::wstring(response), L"");
    SysFreeString(response);
    const auto errors = capture.Messages();
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "TransactionManager::OnTransactionResponse Response not match with Request"),
              2);
    EXPECT_TRUE(Contains(errors, "TransactionManager::OnTransactionResponse response received but either NULL or empty"));
}

TEST_F(ChannelFixture, LateResponseOfAnEarlierTransactionIsNotTakenForTheNextOne)
{
    TransactionManager manager;
    Prepare(manager);
    manager.SetTransactionTimeout(30);
    channel->SetUnmatchedReply(TransactionReply::TimeOut());
    wchar_t* response = nullptr;
    EXPECT_EQ(manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<r/>"), &response),
              kStatusTransactionTimedOut);
    // The late answer arrives before the next transaction: it is kept for now...
    EXPECT_EQ(manager.OnTransactionResponse(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<late/>")), 0);
    // ...but the next transaction does not take it for its own.
    EXPECT_EQ(manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-2}"), const_cast<wchar_t*>(L"<r/>"), &response),
              kStatusTransactionTimedOut);
    EXPECT_EQ(manager.OnTransactionResponse(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<late/>")), 1);
}

TEST_F(ChannelFixture, ClearedCookieKeepsTheChannelUntilTheWorkersNextRequest)
{
    TransactionManager manager;
    Prepare(manager);
    channel->SetUnmatchedReply(TransactionReply::Respond(L"<response/>"));
    wchar_t* response = nullptr;
    EXPECT_EQ(manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<r/>"), &response),
              kStatusSuccess);
    SysFreeString(response);
    response = nullptr;
    // The channel proxy of the worker lives on until the worker takes its next request.
    manager.ClearCommunicationCookie();
    EXPECT_EQ(manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-2}"), const_cast<wchar_t*>(L"<r/>"), &response),
              kStatusSuccess);
    SysFreeString(response);
}

TEST(TransactionManager, CommunicationErrorTablesHoldEveryCode)
{
    TransactionManager manager;
    const auto& codes = manager.GetErrorCodes();
    const auto& texts = manager.GetErrorTexts();
    EXPECT_EQ(codes.size(), 12u);
    EXPECT_EQ(texts.size(), 12u);
    EXPECT_EQ(codes.at(L"noConnection"), kCommunicationNoConnection);
    EXPECT_EQ(codes.at(L"busy"), kCommunicationBusy);
    EXPECT_EQ(texts.at(kCommunicationNoConnection), L"Device DTM Received a No Connection Error");
    EXPECT_EQ(texts.at(kCommunicationTimeout), L"Received a Timeout Error");
    EXPECT_EQ(texts.at(kCommunicationDtmSpecific), L"Device Disconnected ");
    EXPECT_EQ(texts.at(kCommunicationAbort), L"");
    EXPECT_EQ(manager.GetTransactionTimeout(), kDefaultTransactionTimeoutMs);
}
