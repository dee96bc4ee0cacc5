// The transaction manager: transactions on the frame's channel, the worker's queue and data
// sources, and the stop protocol.
#include "DtmLib/worker/TransactionManager.h"

#include "DtmLib/data/DataSource.h"
#include "DtmLib/worker/callback.h"

#include "testsupport/LogCapture.h"

#include "platform/apartment/Apartment.h"
#include "platform/automation/ComSupport.h"
#include "platform/tests/RuntimeTestSupport.h"
#include "testsupport/FakeFrame.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace DtmLib;
using wren::test::Contains;
using wren::test::DeliveryMode;
using wren::test::Event;
using wren::test::FakeCommunication;
using wren::test::FakeFrame;
using wren::test::FakeGenericDtm;
using wren::test::kLongWait;
using wren::test::TestThread;
using wren::test::TestWindowClass;
using wren::test::TransactionReply;

namespace {

// The name under which the fake channel records a request; Sent and the check of the arguments
// look calls up by this exact text.
constexpr wchar_t kTransactionRequest[] = L"IFdtCommunication::TransactionRequest";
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
    // The target is read once, so the pointer that is tested is also the one called, even if
    // SetTarget runs on another thread in between. The channel gets S_OK whatever the manager
    // answered; that answer is kept in lastAnswer.
    STDMETHOD(OnTransactionResponse)(BSTR invokeId, BSTR response) override
    {
        TransactionManager* target = m_target;
        if (target != nullptr) lastAnswer = target->OnTransactionResponse(invokeId, response);
        return S_OK;
    }

    // -1 until an answer was forwarded; then 0 when the manager took the response and 1 when it
    // matched no request.
    std::atomic<long> lastAnswer{-1};

private:
    std::atomic<TransactionManager*> m_target{nullptr};
};

// A frame with its channel in the Global Interface Table, and a connected channel that
// answers a transaction manager.
class ChannelFixture : public ::testing::Test {
protected:
    // Registers the channel first, because managers reach it through the cookie and not through a
    // pointer, then connects it with the sink as receiver of its events. The recorder is cleared
    // last, so the connect call does not show up in what a test looks up.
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
    // The sink loses its target before the channel shuts down, so an answer still on its way finds
    // no manager to call. The cookie is revoked last.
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
        // The manager waits in slices and looks at its state between them; 5 ms keeps that quick.
        // With the 200 ms time-out below, a wait without an answer lasts about 40 slices. Tests
        // that need other values set them after Prepare, which would overwrite them.
        manager.SetTimings(timings);
        manager.SetTransactionTimeout(200);
        // The sink is pointed at the manager last, when its table, cookie and status are in place.
        sink->SetTarget(&manager);
    }

    std::size_t Sent() const { return channel->Recorder().Count(kTransactionRequest); }

    // One transaction that gets no answer, with the default timings (15 s in slices of 1 s) on
    // a clock the test moves; *slices tells how many slices the wait took.
    StatusCode ExecuteWithDefaultTimings(TransactionManager& manager, int* slices)
    {
        // The manual clock has to exist before the wait begins; from then on time moves just when
        // the ticker moves it, so the 15 s pass without really waiting.
        wren::ManualClockForTesting clock;
        manager.SetTimings(TransactionManagerTimings{});
        manager.SetTransactionTimeout(kDefaultTransactionTimeoutMs);
        channel->SetUnmatchedReply(TransactionReply::TimeOut());
        std::atomic<bool> done{false};
        std::atomic<int> moved{0};
        // Plays the passing of time: whenever something sits in a timed wait, the clock jumps to
        // the next deadline, which ends one slice. It needs its own thread because ExecuteCommand
        // blocks this one.
        TestThread ticker([&] {
            while (!done) {
                // The limit on this wait lets the loop come back to done when nobody waits any
                // more; done is tested again so that the clock is not moved after the command has
                // ended.
                if (clock.WaitForTimedWaiters(1, 50) && !done) {
                    // Counted only when the clock moves: the waiter may not have woken yet.
                    const std::int64_t before = wren::Clock::NowNs();
                    clock.AdvanceToNextDeadline();
                    if (wren::Clock::NowNs() > before) ++moved;
                }
            }
        });
        wchar_t* response = nullptr;
        const StatusCode result =
            manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<request/>"), &response);
        // Set before the join, since the ticker loops until it sees it.
        done = true;
        ticker.Join();
        // The response stays null when the transaction fails, and SysFreeString accepts null.
        SysFreeString(response);
        *slices = moved.load();
        return result;
    }

    // Runs action on another thread as soon as the channel has taken a request.
    std::unique_ptr<TestThread> WhenSent(std::function<void()> action)
    {
        // Polls the recorder for up to 10000 sleeps of 1 ms and then runs the action even if
        // nothing was sent. The recorder must be empty beforehand: a request left from an earlier
        // round would start the action at once, before the wait it is meant to disturb.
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

// One way a transaction can end. before runs on the test's thread ahead of the call, duringWait on
// a helper thread once the request is out, and sent tells whether the request got as far as the
// channel.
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
    // The sent column shows the order of the manager's checks. A stop, an abort or a missing
    // channel is noticed before anything goes out (0 requests), whereas a status of not connected
    // is noticed in the wait, after the request was sent (1). Setting kConnected again during the
    // wait ends it as well: the renewal counts, not the value.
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
        // The fixture is shared by all cases, so calls, delivery mode and rules of the previous
        // case are put back first.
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
        const StatusCode result =
            manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<request/>"), &response);
        // The helper refers to this round's manager, so it is disposed of before the results are
        // checked and the manager goes out of scope.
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
        // An answer from the channel's own thread may still be returning through the sink; it is
        // awaited before the target is dropped and the manager destroyed.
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
    EXPECT_EQ(
        manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-7}"), const_cast<wchar_t*>(L"<cmd n=\"0\"/>"), &response),
        kStatusSuccess);
    SysFreeString(response);
    const auto call = channel->Recorder().Last(kTransactionRequest);
    ASSERT_TRUE(call.has_value());
    // The recorded arguments are the invoke id and then the request, both unchanged, including the
    // quotes inside the command.
    EXPECT_EQ(call->args, (std::vector<std::wstring>{L"{tx-7}", L"<cmd n=\"0\"/>"}));
    EXPECT_EQ(sink->lastAnswer.load(), 0);
}

TEST_F(ChannelFixture, ExecuteCommandTimesOutAfterTheSlicesOfItsTimeOut)
{
    TransactionManager manager;
    Prepare(manager);
    wren::test::LogCapture capture(log4cxx::Level::getError());
    int slices = 0;
    EXPECT_EQ(ExecuteWithDefaultTimings(manager, &slices), kStatusTransactionTimedOut);
    // 15 s in slices of 1 s make 15 moves of the clock; one more is allowed. Fewer would mean that
    // the manager gave up early.
    EXPECT_GE(slices, 15);
    EXPECT_LE(slices, 16);
    EXPECT_TRUE(Contains(capture.Messages(log4cxx::Level::getError()),
                         "TransactionManager::ExecuteCommand : TransactionRequest Time out occured"));
}

TEST_F(ChannelFixture, ResponsesAreMatchedByTheirExactInvokeId)
{
    TransactionManager manager;
    Prepare(manager);
    channel->SetUnmatchedReply(TransactionReply::TimeOut());
    // Three answers come in while {tx-1} is waited for: one with other letter case and one with a
    // null id are turned away with 1, the exact id is taken with 0. The wait must survive the
    // first two.
    std::unique_ptr<TestThread> helper = WhenSent([&] {
        EXPECT_EQ(manager.OnTransactionResponse(const_cast<wchar_t*>(L"{TX-1}"), const_cast<wchar_t*>(L"<a/>")), 1)
            << "letter case counts";
        EXPECT_EQ(manager.OnTransactionResponse(nullptr, const_cast<wchar_t*>(L"<a/>")), 1);
        EXPECT_EQ(manager.OnTransactionResponse(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"")), 0)
            << "an empty response is still taken";
    });
    // Starting the capture after the helper loses nothing, because the helper stays quiet until
    // ExecuteCommand has sent its request.
    wren::test::LogCapture capture(log4cxx::Level::getError());
    wchar_t* response = nullptr;
    EXPECT_EQ(manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<r/>"), &response),
              kStatusSuccess);
    helper.reset();
    // An empty response is a success with a string of length 0, which the caller must free; a null
    // response is a failure, as a later test shows.
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(std::wstring(response), L"");
    SysFreeString(response);
    const auto errors = capture.Messages(log4cxx::Level::getError());
    // Two messages for the two answers turned away; the empty one that was accepted has its own
    // message.
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "TransactionManager::OnTransactionResponse Response not match with Request"),
              2);
    EXPECT_TRUE(
        Contains(errors, "TransactionManager::OnTransactionResponse response received but either NULL or empty"));
}

TEST_F(ChannelFixture, LateResponseOfAnEarlierTransactionIsNotTakenForTheNextOne)
{
    TransactionManager manager;
    Prepare(manager);
    // 30 ms are six slices of 5 ms, enough to reach the time-out quickly.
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
    // The same late answer is now refused: the manager expects the id of its latest transaction,
    // which is {tx-2}. Before that transaction started, {tx-1} was still the latest and the answer
    // was accepted.
    EXPECT_EQ(manager.OnTransactionResponse(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<late/>")), 1);
}

// Here the test's thread calls ExecuteCommand itself and no worker loop runs, so nothing drops the
// channel obtained for {tx-1}. The worker test on the lost cookie shows the other half, where the
// next request ends with kStatusNoCommunicationChannel.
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

TEST_F(ChannelFixture, AbortFollowedByAReconnectBeforeTheWorkerLooksIsNoSuccess)
{
    // The abort and the reconnect both happen while the frame takes the request; the abort's
    // response event is still set when the wait begins, with no response behind it.
    TransactionManager manager;
    Prepare(manager);
    manager.SetTransactionTimeout(kLongWait);
    // This reply runs inside the channel's request call, so both changes are made before
    // ExecuteCommand starts to wait.
    channel->SetUnmatchedReply(TransactionReply::RespondWith([&](const std::wstring&, const std::wstring&) {
        sink->SetTarget(nullptr);  // the frame's own answer never arrives
        manager.AbortCommunication();
        // The status reads connected again after this, so it no longer betrays the abort. The
        // missing response has to, and the transaction must not end as a success with a null
        // response.
        manager.SetCommunicationStatus(kConnected);
        return std::wstring(L"<ignored/>");
    }));
    wren::test::LogCapture capture(log4cxx::Level::getError());
    wchar_t* response = nullptr;
    EXPECT_EQ(manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<r/>"), &response),
              kStatusNotConnected);
    EXPECT_EQ(response, nullptr);
    EXPECT_TRUE(Contains(capture.Messages(log4cxx::Level::getError()),
                         "TransactionManager::ExecuteCommand : TransactionRequest ended without a response"));
    EXPECT_TRUE(channel->WaitForDeliveries());
}

// The helper races with the waiting manager, so the exact code may differ from round to round;
// just success is ruled out. Forty rounds give both orders a chance to occur.
TEST_F(ChannelFixture, AbortThenReconnectDuringTheWaitIsNeverASuccess)
{
    // Whichever the worker sees first, the abort or the reconnect, it has no response.
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        // Without this, the request of the previous round would let the helper abort before the
        // new one is sent.
        channel->Recorder().Clear();
        channel->SetUnmatchedReply(TransactionReply::TimeOut());
        TransactionManager manager;
        Prepare(manager);
        manager.SetTransactionTimeout(kLongWait);
        std::unique_ptr<TestThread> helper = WhenSent([&] {
            manager.AbortCommunication();
            manager.SetCommunicationStatus(kConnected);
        });
        wchar_t* response = nullptr;
        const StatusCode result =
            manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<r/>"), &response);
        helper.reset();
        EXPECT_NE(result, kStatusSuccess);
        EXPECT_EQ(response, nullptr);
        sink->SetTarget(nullptr);
    }
}

// The manager accepts a null response, returning 0, since the invoke id matches. The waiting
// command then finds nothing behind the event and ends as not connected, well before its long
// time-out.
TEST_F(ChannelFixture, NullResponseIsAFailureNotASuccess)
{
    TransactionManager manager;
    Prepare(manager);
    manager.SetTransactionTimeout(kLongWait);
    channel->SetUnmatchedReply(TransactionReply::TimeOut());
    std::unique_ptr<TestThread> helper =
        WhenSent([&] { EXPECT_EQ(manager.OnTransactionResponse(const_cast<wchar_t*>(L"{tx-1}"), nullptr), 0); });
    wchar_t* response = nullptr;
    EXPECT_EQ(manager.ExecuteCommand(const_cast<wchar_t*>(L"{tx-1}"), const_cast<wchar_t*>(L"<r/>"), &response),
              kStatusNotConnected);
    helper.reset();
    EXPECT_EQ(response, nullptr);
}

TEST_F(ChannelFixture, TransactionStartedWhileNotConnectedEndsWithinOneSlice)
{
    TransactionManager manager;
    Prepare(manager);
    // Set after Prepare, which marks the manager as connected.
    manager.SetCommunicationStatus(kNotConnected);
    int slices = 0;
    EXPECT_EQ(ExecuteWithDefaultTimings(manager, &slices), kStatusNotConnected);
    // The status is looked at after one slice at the latest; with the default timings the full
    // time-out would take 15.
    EXPECT_LE(slices, 1) << "not after its full time-out";
}

// One table leads from the error's name to its code, the other from the code to its text. The
// texts are compared exactly, with the blank at the end of the DTM-specific one and the empty text
// for an abort.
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

// ---------------------------------------------------------------------------------------------
// The worker thread.

namespace {

// What the worker did, in order; shared by the test's sources and requests.
struct Journal {
    void Add(std::wstring entry)
    {
        std::lock_guard guard(lock);
        entries.push_back(std::move(entry));
    }
    // Returns a copy taken under the lock, so the test can compare it while the worker goes on
    // adding.
    std::vector<std::wstring> Entries()
    {
        std::lock_guard guard(lock);
        return entries;
    }
    // Counts the entries that begin with the prefix: rfind from position 0 can match nowhere else.
    // "offline Q" counts "offline Q1" and "offline Q2" but not "complete Q1".
    std::size_t Count(const std::wstring& prefix)
    {
        std::lock_guard guard(lock);
        return std::count_if(entries.begin(), entries.end(),
                             [&](const std::wstring& e) { return e.rfind(prefix, 0) == 0; });
    }

    std::mutex lock;
    std::vector<std::wstring> entries;
};

// A read request that notes its completion.
class TrackedRead : public DtmReadRequest {
public:
    // ownRequest is 1 by default, which keeps the worker from looking up a data exchange; a test
    // for a page passes 0.
    TrackedRead(Journal& journal, const wchar_t* id, int priority = kDefaultRequestPriority, int ownRequest = 1)
        : m_journal(journal)
    {
        SetRequestId(id);
        SetPriority(priority);
        SetOwnRequest(ownRequest);
    }
    // The event is set after the base class has changed the state. A test woken by it reads the
    // final state and may let the request go out of scope, so nothing may touch the object after
    // the event.
    void Complete() override
    {
        ++completions;
        m_journal.Add(L"complete " + GetRequestId());
        DtmReadRequest::Complete();
        completed.Set();
    }

    std::atomic<int> completions{0};
    Event completed;

private:
    Journal& m_journal;
};

// A data source that notes what it processes. A request whose id begins with "hold" is held
// until the gate opens; one whose id begins with "tx" runs a transaction on the channel.
class JournalDataSource : public DataSource {
public:
    JournalDataSource(Journal& journal, std::wstring name) : m_journal(journal), m_name(std::move(name)) {}

    void Initialize() override {}
    // Runs on the worker's thread. It notes the id first, so the journal shows the order of
    // processing, and then lets the beginning of the id decide what else happens.
    StatusCode Read(DtmReadRequest* request) override
    {
        const std::wstring id = request->GetRequestId();
        m_journal.Add(m_name + L" " + id);
        // Both values are copied during the processing, because Complete changes the state
        // afterwards.
        dataExchangeSeen = request->GetDataExchange();
        stateSeen = request->GetState();
        StatusCode status = kStatusSuccess;
        if (id.rfind(L"hold", 0) == 0) {
            // Signalled before the worker blocks, so a test that waits for holding knows the
            // request has left the queue and the worker is occupied.
            holding.Set();
            WaitForSingleObject(gate, kLongWait);
        }
        if (id.rfind(L"tx", 0) == 0 && GetTransactionManager() != nullptr) {
            wchar_t* response = nullptr;
            // Called from the worker itself, as a source would do it; the journal entry carries
            // the resulting code, for example "transaction tx-1 " followed by the number.
            status = GetTransactionManager()->ExecuteCommand(const_cast<wchar_t*>(id.c_str()),
                                                             const_cast<wchar_t*>(L"<request/>"), &response);
            SysFreeString(response);
            m_journal.Add(L"transaction " + id + L" " + std::to_wstring(status.GetCode()));
        }
        // A request starts with a failure status, so a source that leaves it unset would report a
        // failure.
        request->SetStatusCode(status);
        return status;
    }
    StatusCode Read(ItemCollection&, ItemValueResultCollection&) override { return kStatusSuccess; }
    StatusCode Write(DtmWriteRequest* request) override
    {
        m_journal.Add(m_name + L" " + request->GetRequestId());
        return kStatusSuccess;
    }
    StatusCode Write(ItemValueCollection&, ItemResultCollection&) override { return kStatusSuccess; }
    void OnApplicationDataChanged(std::wstring key) override { m_journal.Add(m_name + L" data changed " + key); }

    Event gate;
    Event holding;
    // Holds no reference; the tests use it for comparing addresses.
    std::atomic<IDtmDataExchange*> dataExchangeSeen{nullptr};
    std::atomic<std::int32_t> stateSeen{-1};

private:
    Journal& m_journal;
    std::wstring m_name;
};

// A user-interface object's data exchange; the worker only hands it to the requests.
class RecordingDataExchange : public CComObjectRootEx<CComMultiThreadModel>, public IDispatchImpl<IDtmDataExchange> {
public:
    BEGIN_COM_MAP(RecordingDataExchange)
        COM_INTERFACE_ENTRY(IDtmDataExchange)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()
    STDMETHOD(ReadAsyncCallback)(SAFEARRAY*, LPWSTR requestId, ULONG status) override
    {
        std::lock_guard guard(lock);
        reads.emplace_back(requestId != nullptr ? requestId : L"", status);
        return S_OK;
    }
    STDMETHOD(WriteAsyncCallback)(SAFEARRAY*, LPWSTR, ULONG) override { return S_OK; }

    std::vector<std::pair<std::wstring, ULONG>> Reads()
    {
        std::lock_guard guard(lock);
        return reads;
    }

private:
    std::mutex lock;
    std::vector<std::pair<std::wstring, ULONG>> reads;
};

// Plays the business object's delivery of asynchronous reads: the answer goes to the asking
// object's data exchange the worker looked up, then the request is destroyed.
class ExchangeDelivery : public RequestOwner {
public:
    // The owner receives the request for good. The data exchange was put into it by the worker
    // before completion; if there is none, the answer is dropped, yet the request is still
    // destroyed and counted.
    void ReadAsyncCallback(DtmReadRequest* request) override
    {
        if (IDtmDataExchange* exchange = request->GetDataExchange()) {
            // A copy of its own is needed because the COM method takes a writable string.
            std::wstring id = request->GetRequestId();
            exchange->ReadAsyncCallback(nullptr, id.data(), request->GetStatusCode().GetCode());
        }
        delete request;
        ++delivered;
    }
    void WriteAsyncCallback(DtmWriteRequest* request) override { delete request; }

    std::atomic<int> delivered{0};
};

// A manager that tells when it is gone.
class ProbeManager : public TransactionManager {
public:
    explicit ProbeManager(Event& destroyed) : m_destroyed(destroyed) {}
    // Tells that destruction has begun: the base class destructor and the rest of the thread still
    // follow. A test that needs the thread gone must wait for its handle as well.
    ~ProbeManager() override { m_destroyed.Set(); }
    // A handle of the worker thread, for waiting until it has ended; the caller closes it.
    HANDLE DuplicateThreadHandle() const
    {
        HANDLE copy = nullptr;
        // The duplicate stays valid after the manager has deleted itself and closes independently
        // of the manager's own handle.
        DuplicateHandle(GetCurrentProcess(), m_hThread, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS);
        return copy;
    }

private:
    Event& m_destroyed;
};

// A business object whose user-interface controls close one by one while they are counted.
class ClosingControlsDtm : public FakeGenericDtm {
public:
    // The caller gets the present count, and the stored one is lowered afterwards for the next
    // call. Starting from 2, three calls see 2, 1 and 0.
    STDMETHOD(GetApplicationData)(BSTR key, VARIANT* value, VARIANT_BOOL* found) override
    {
        const HRESULT hr = FakeGenericDtm::GetApplicationData(key, value, found);
        if (std::wstring(key) == kActiveControlsCountKey && openControls > 0) {
            --openControls;
            PutApplicationData(kActiveControlsCountKey, CComVariant(openControls.load()));
        }
        return hr;
    }

    std::atomic<int> openControls{0};
};

// The business object's side of a running worker: the fake business object and the channel
// in the Global Interface Table, an offline source, and a started manager that deletes itself.
class WorkerFixture : public ChannelFixture {
protected:
    WorkerFixture() { Register(FakeGenericDtm::Create()); }
    // The gates open first, because a worker held in a source would not notice the stop. The
    // business object stays registered until the worker has ended, as the worker still reads the
    // control count and notifies it while stopping.
    ~WorkerFixture() override
    {
        offline.gate.Set();
        online.gate.Set();
        if (manager != nullptr) RequestStop();
        if (workerThread != nullptr) AwaitEnd();
        EXPECT_OK(table->RevokeInterfaceFromGlobal(dtmCookie));
    }

    // Replaces the business object, if there was one, and gives the new one a control count of 0.
    // It has to be called before Start, which hands the cookie to the manager; a count set earlier
    // is overwritten here.
    void Register(CComPtr<FakeGenericDtm> businessObject)
    {
        if (dtmCookie != 0) {
            EXPECT_OK(table->RevokeInterfaceFromGlobal(dtmCookie));
        }
        dtm = businessObject;
        dtm->PutApplicationData(kActiveControlsCountKey, CComVariant(0));
        EXPECT_OK(table->RegisterInterfaceInGlobal(dtm->GetUnknown(), IID_IGenericDtm, &dtmCookie));
    }

    // Sets the manager up as the business object does and starts it.
    void Start(bool switchToOffline = true)
    {
        manager = new ProbeManager(destroyed);
        Prepare(*manager);
        // Replaces the timings from Prepare as a whole, so the transaction slice has to be given
        // again.
        TransactionManagerTimings timings;
        timings.idlePollMs = 1;
        timings.stopWaitSliceMs = 1;
        timings.transactionWaitSliceMs = 5;
        manager->SetTimings(timings);
        // Overrides the 200 ms of Prepare, so that a transaction ends for the reason under test
        // and not by its time-out.
        manager->SetTransactionTimeout(kLongWait);
        manager->SetGenericDtmCookie(dtmCookie);
        manager->SetOfflineDataSource(&offline);
        offline.SetTransactionManager(manager);
        online.SetTransactionManager(manager);
        // Without this the worker runs but has no current source, which one test needs.
        if (switchToOffline) manager->SwitchDatasource(kSwitchToOffline);
        manager->SetAutoDelete(true);
        ASSERT_TRUE(CreateNewThread(manager));
        // The worker runs until it is asked to stop, so it is still there.
        workerThread = manager->DuplicateThreadHandle();
        ASSERT_NE(workerThread, nullptr);
    }

    // Asks the worker to stop and forgets it, as the business object does.
    void RequestStop()
    {
        manager->StopThread();
        manager = nullptr;
    }
    // Waits until the worker has deleted itself and its thread has ended.
    void AwaitEnd()
    {
        // First the object, then its thread: the event comes from the destructor, while the thread
        // still has steps to run. Only then may the journal and the sources go away. The sink's
        // target is cleared because it points to the destroyed manager.
        ASSERT_EQ(WaitForSingleObject(destroyed, kLongWait), WAIT_OBJECT_0);
        if (workerThread != nullptr) {
            EXPECT_EQ(WaitForSingleObject(workerThread, kLongWait), WAIT_OBJECT_0);
            CloseHandle(workerThread);
            workerThread = nullptr;
        }
        sink->SetTarget(nullptr);
    }
    void Stop()
    {
        RequestStop();
        AwaitEnd();
    }

    // The queue works with the caller's own object, so a request on the test's stack must stay
    // until it is completed, removed or the worker has ended.
    void Queue(TrackedRead& request) { ASSERT_TRUE(manager->AddRequestToQueue(&request)); }

    static void AwaitCompletion(TrackedRead& request)
    {
        ASSERT_EQ(WaitForSingleObject(request.completed, kLongWait), WAIT_OBJECT_0);
    }

    std::size_t Calls(const wchar_t* method) const { return dtm->Recorder().Count(method); }

    // Declared before the two sources, which refer to it, so it is also destroyed after them.
    Journal journal;
    JournalDataSource offline{journal, L"offline"};
    JournalDataSource online{journal, L"online"};
    CComPtr<FakeGenericDtm> dtm;
    DWORD dtmCookie = 0;
    Event destroyed;
    ProbeManager* manager = nullptr;
    HANDLE workerThread = nullptr;
};

}  // namespace

// Priorities 5, 3, 2 and -1 come out as D, B, A, C, although they were queued as A, B, C, D.
TEST_F(WorkerFixture, RunsQueuedRequestsHighestPriorityFirst)
{
    Start();
    TrackedRead blocker(journal, L"hold"), a(journal, L"A", 2), b(journal, L"B", 3), c(journal, L"C", -1),
        d(journal, L"D", 5);
    Queue(blocker);
    // The worker must be busy before the others are queued; an idle one would take A at once and
    // the priorities would not be compared.
    ASSERT_EQ(WaitForSingleObject(offline.holding, kLongWait), WAIT_OBJECT_0);
    for (TrackedRead* request : {&a, &b, &c, &d}) Queue(*request);
    // Four and not five: the blocker left the queue when the worker took it.
    EXPECT_EQ(manager->GetQueueSize(), 4u);
    offline.gate.Set();
    // C has the lowest priority, so once it is completed the others are too.
    AwaitCompletion(c);
    EXPECT_EQ(journal.Entries(),
              (std::vector<std::wstring>{L"offline hold", L"complete hold", L"offline D", L"complete D", L"offline B",
                                         L"complete B", L"offline A", L"complete A", L"offline C", L"complete C"}));
    for (TrackedRead* request : {&blocker, &a, &b, &c, &d}) {
        EXPECT_EQ(request->GetState(), kRequestCompleted);
        EXPECT_EQ(request->GetStatusCode(), kStatusSuccess);
    }
}

TEST_F(WorkerFixture, RequestIsMarkedTakenWhenTheWorkerTakesIt)
{
    Start();
    TrackedRead request(journal, L"R");
    EXPECT_EQ(request.GetState(), kRequestQueued);
    Queue(request);
    AwaitCompletion(request);
    // The source copied the state while it had the request: taken by then, and completed
    // afterwards.
    EXPECT_EQ(offline.stateSeen.load(), kRequestTaken) << "while the source processed it";
    EXPECT_EQ(request.GetState(), kRequestCompleted);
}

// The clock stands still, so only the queueing itself can wake the idle worker.
TEST_F(WorkerFixture, IdleWorkerTakesAQueuedRequestWithoutWaitingOutItsPoll)
{
    // Made before the worker starts, so that its idle wait already goes by this clock.
    wren::ManualClockForTesting clock;
    Start();
    // Makes sure the request meets an idle worker, not one that is still starting up and would
    // look into the queue anyway.
    ASSERT_TRUE(clock.WaitForTimedWaiters(1)) << "the worker idles in a timed wait";
    TrackedRead request(journal, L"R");
    Queue(request);
    // The limit goes by the standard library's clock, because the test's own clock does not move.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (request.GetState() != kRequestCompleted && std::chrono::steady_clock::now() < end) {
        std::this_thread::yield();
    }
    EXPECT_EQ(request.GetState(), kRequestCompleted);
}

TEST_F(WorkerFixture, EqualPrioritiesAreServedInArrivalOrder)
{
    Start();
    // The three requests share the default priority. Sorted by id, "other" would come first; the
    // expected order is the one in which they were queued.
    TrackedRead blocker(journal, L"hold"), write(journal, L"write"), other(journal, L"other"), read(journal, L"read");
    Queue(blocker);
    ASSERT_EQ(WaitForSingleObject(offline.holding, kLongWait), WAIT_OBJECT_0);
    for (TrackedRead* request : {&write, &other, &read}) Queue(*request);
    offline.gate.Set();
    AwaitCompletion(read);
    EXPECT_EQ(journal.Entries(),
              (std::vector<std::wstring>{L"offline hold", L"complete hold", L"offline write", L"complete write",
                                         L"offline other", L"complete other", L"offline read", L"complete read"}));
}

TEST_F(WorkerFixture, CancelProtocolTellsRemovedFromTakenFromCompleted)
{
    Start();
    TrackedRead held(journal, L"hold"), queued(journal, L"Q"), done(journal, L"D");
    // Completed before anything is held, so the three requests stand in three different states
    // when they are cancelled.
    Queue(done);
    AwaitCompletion(done);
    Queue(held);
    ASSERT_EQ(WaitForSingleObject(offline.holding, kLongWait), WAIT_OBJECT_0);
    Queue(queued);

    // Still queued: removed, the issuer may destroy it.
    EXPECT_TRUE(manager->RemoveRequestFromQueueByRequestID(L"Q"));
    // Removing takes the request out of the queue but leaves its state, so Cancel still finds it
    // queued.
    EXPECT_EQ(queued.Cancel(), kCancelledQueued);
    // Held by the worker: not in the queue; cancelled, but still completed.
    EXPECT_FALSE(manager->RemoveRequestFromQueueByRequestID(L"hold"));
    // This answer obliges the issuer to keep the request, since the worker is still using it and
    // will complete it.
    EXPECT_EQ(held.Cancel(), kCancelledTaken);
    // Completed already.
    EXPECT_FALSE(manager->RemoveRequestFromQueueByRequestID(L"D"));
    EXPECT_EQ(done.Cancel(), kNotCancelled);

    offline.gate.Set();
    AwaitCompletion(held);
    // The completion arrives once, and the state stays cancelled all the same.
    EXPECT_EQ(held.completions.load(), 1);
    EXPECT_EQ(held.GetState(), kRequestCancelled);
    // With the worker gone nothing can complete the removed request any more, so the zero below is
    // final.
    Stop();
    EXPECT_EQ(queued.completions.load(), 0);
    EXPECT_EQ(journal.Count(L"offline Q"), 0u);
}

TEST_F(WorkerFixture, CancelledRequestIsSkippedWithoutCompletion)
{
    Start();
    // Priority 9 brings the cancelled request to the worker before Y. Once Y is completed, X has
    // been passed over for certain.
    TrackedRead blocker(journal, L"hold"), cancelled(journal, L"X", 9), next(journal, L"Y");
    Queue(blocker);
    ASSERT_EQ(WaitForSingleObject(offline.holding, kLongWait), WAIT_OBJECT_0);
    Queue(cancelled);
    Queue(next);
    // The request is cancelled but not removed, so the worker itself has to notice the state and
    // leave it alone.
    EXPECT_EQ(cancelled.Cancel(), kCancelledQueued);
    offline.gate.Set();
    AwaitCompletion(next);
    EXPECT_EQ(cancelled.completions.load(), 0);
    EXPECT_EQ(cancelled.GetState(), kRequestCancelled);
    EXPECT_EQ(journal.Count(L"offline X"), 0u);
}

TEST_F(WorkerFixture, SourceSwitchTakesEffectBeforeTheNextRequest)
{
    Start();
    TrackedRead blocker(journal, L"hold"), next(journal, L"R");
    Queue(blocker);
    ASSERT_EQ(WaitForSingleObject(offline.holding, kLongWait), WAIT_OBJECT_0);
    manager->SetOnlineDataSource(&online);
    // The switch is asked for while the held request is being processed. That one finishes on the
    // offline source, and the change applies when the worker takes R.
    manager->SwitchDatasource(kSwitchToOnline);
    Queue(next);
    offline.gate.Set();
    AwaitCompletion(next);
    EXPECT_EQ(journal.Entries(),
              (std::vector<std::wstring>{L"offline hold", L"complete hold", L"online R", L"complete R"}));
    EXPECT_EQ(manager->GetCurrentDataSource(), &online);
}

TEST_F(WorkerFixture, RequestWithoutACurrentSourceFailsWithAnErrorEachTime)
{
    wren::test::LogCapture capture(log4cxx::Level::getError());
    // Starts the worker without choosing a source.
    Start(false);
    TrackedRead first(journal, L"first"), second(journal, L"second");
    Queue(first);
    AwaitCompletion(first);
    Queue(second);
    AwaitCompletion(second);
    for (TrackedRead* request : {&first, &second}) {
        EXPECT_EQ(request->GetState(), kRequestCompleted);
        // The requests are completed even though no source saw them, so an issuer that waits for
        // them is released with a failure.
        EXPECT_EQ(request->GetStatusCode(), kStatusFailure);
    }
    const auto errors = capture.Messages(log4cxx::Level::getError());
    // One error for each of the two requests: the first failure does not silence the second.
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         "TransactionManager::ChangeDatasource _DatasourceStatus is configured"),
              2);
}

TEST_F(WorkerFixture, DataExchangeOfTheAskingObjectIsLookedUpForItsRequestsOnly)
{
    auto exchange = MakeComObject<RecordingDataExchange>();
    dtm->SetDataExchangeCallback(L"gui-1", exchange);
    Start();
    // The last argument, 0, marks a request made for a user-interface object. The worker then asks
    // the business object for the exchange registered under the invoke id.
    TrackedRead forPage(journal, L"page", 2, 0);
    forPage.SetInvokeId(L"gui-1");
    Queue(forPage);
    AwaitCompletion(forPage);
    EXPECT_EQ(offline.dataExchangeSeen.load(), static_cast<IDtmDataExchange*>(exchange.p));
    EXPECT_EQ(forPage.GetDataExchange(), static_cast<IDtmDataExchange*>(exchange.p));
    const auto lookUp = dtm->Recorder().Last(L"IGenericDtm::GetDtmDataExchangeCallback");
    ASSERT_TRUE(lookUp.has_value());
    EXPECT_EQ(lookUp->args, std::vector<std::wstring>{L"gui-1"});

    // Cleared so that a count of 0 below speaks for the second request alone.
    dtm->Recorder().Clear();
    TrackedRead own(journal, L"own", 2, 1);
    own.SetInvokeId(L"gui-1");
    Queue(own);
    AwaitCompletion(own);
    // The invoke id is the same as before, so the own-request flag is what prevents the look-up.
    EXPECT_EQ(Calls(L"IGenericDtm::GetDtmDataExchangeCallback"), 0u);
    EXPECT_EQ(own.GetDataExchange(), nullptr);
}

TEST_F(WorkerFixture, RequestRefusedOnceTheStopIsRequested)
{
    Start();
    // A request in progress keeps the worker (and the manager) there after the stop request.
    TrackedRead blocker(journal, L"hold");
    Queue(blocker);
    ASSERT_EQ(WaitForSingleObject(offline.holding, kLongWait), WAIT_OBJECT_0);
    // RequestStop clears the fixture's pointer, so a copy is kept. Using it is sound just while
    // the held request keeps the worker from finishing.
    TransactionManager* stopping = manager;
    RequestStop();
    TrackedRead late(journal, L"late");
    wren::test::LogCapture capture(log4cxx::Level::getWarn());
    // A false return means the request was not queued: the worker will not complete it, and the
    // issuer must not wait for it.
    EXPECT_FALSE(stopping->AddRequestToQueue(&late));
    EXPECT_EQ(capture.Messages(log4cxx::Level::getWarn()),
              std::vector<std::string>{"TransactionManager::AddRequestToQueue m_bStop fag is set, returning"});
    offline.gate.Set();
    AwaitEnd();
    EXPECT_EQ(late.completions.load(), 0) << "the request stays with its issuer";
}

TEST_F(WorkerFixture, StopWithoutOpenControlsNotifiesTheBusinessObjectOnce)
{
    Start();
    wren::test::LogCapture capture(log4cxx::Level::getError());
    Stop();
    // The first count is already 0, so the stop goes on without a sleep and without a second look.
    EXPECT_EQ(Calls(L"IGenericDtm::GetApplicationData"), 1u) << "counted once, no wait";
    EXPECT_EQ(Calls(L"IGenericDtm::NotifyPreparedToRelease"), 1u);
    EXPECT_EQ(capture.Messages(log4cxx::Level::getError()), std::vector<std::string>{});
}

TEST_F(WorkerFixture, StopWaitsNineSlicesForControlsThatNeverClose)
{
    // The count stays at 3 because this business object does not lower it.
    dtm->PutApplicationData(kActiveControlsCountKey, CComVariant(3));
    Start();
    wren::test::LogCapture capture(log4cxx::Level::getError());
    Stop();
    // One look at the start plus one after each of the first eight sleeps makes nine; the ninth
    // sleep is not followed by another. The stop then logs the time-out and still notifies the
    // business object.
    EXPECT_EQ(Calls(L"IGenericDtm::GetApplicationData"), 9u) << "at the start and after the first eight sleeps";
    EXPECT_EQ(Calls(L"IGenericDtm::NotifyPreparedToRelease"), 1u);
    EXPECT_EQ(capture.Messages(log4cxx::Level::getError()),
              std::vector<std::string>{"TransactionManager::Run : Waiting for opened activex controls to close, "
                                       "timeout occurred"});
}

TEST_F(WorkerFixture, StopEndsItsWaitWhenTheControlsHaveClosed)
{
    auto closing = MakeComObject<ClosingControlsDtm>();
    ASSERT_NE(closing, nullptr);
    closing->openControls = 2;
    Register(closing.p);
    // Register has set the stored count to 0, so it is put back to 2 here to agree with
    // openControls.
    dtm->PutApplicationData(kActiveControlsCountKey, CComVariant(2));
    Start();
    wren::test::LogCapture capture(log4cxx::Level::getError());
    Stop();
    EXPECT_EQ(Calls(L"IGenericDtm::GetApplicationData"), 3u);  // 2, 1, then 0
    EXPECT_EQ(Calls(L"IGenericDtm::NotifyPreparedToRelease"), 1u);
    EXPECT_EQ(capture.Messages(log4cxx::Level::getError()), std::vector<std::string>{});
}

TEST_F(WorkerFixture, StopCompletesTheRequestsStillQueuedWithAFailure)
{
    Start();
    TrackedRead blocker(journal, L"hold"), first(journal, L"Q1"), second(journal, L"Q2"), cancelled(journal, L"Q3");
    Queue(blocker);
    ASSERT_EQ(WaitForSingleObject(offline.holding, kLongWait), WAIT_OBJECT_0);
    Queue(first);
    Queue(second);
    Queue(cancelled);
    // This one stays in the queue in its cancelled state, so the stop has to tell it from the two
    // that still want an answer.
    EXPECT_EQ(cancelled.Cancel(), kCancelledQueued);
    // Asked for while the worker is held, so all three requests are still queued when it comes
    // back and sees the stop.
    RequestStop();
    offline.gate.Set();
    AwaitEnd();
    for (TrackedRead* request : {&first, &second}) {
        EXPECT_EQ(request->completions.load(), 1) << "a waiting issuer is told";
        // Completed but with the failure they started with, since no source has processed them.
        EXPECT_EQ(request->GetState(), kRequestCompleted);
        EXPECT_EQ(request->GetStatusCode(), kStatusFailure);
    }
    EXPECT_EQ(cancelled.completions.load(), 0);
    // The request in progress when the stop came is finished normally.
    EXPECT_EQ(blocker.GetStatusCode(), kStatusSuccess);
    EXPECT_EQ(journal.Count(L"offline Q"), 0u) << "not processed";
    EXPECT_EQ(Calls(L"IGenericDtm::NotifyPreparedToRelease"), 1u);
}

TEST_F(WorkerFixture, StopGivesThePageOfAQueuedReadTheFailureThroughItsDataExchange)
{
    auto exchange = MakeComObject<RecordingDataExchange>();
    dtm->SetDataExchangeCallback(L"page-1", exchange);
    Start();
    TrackedRead blocker(journal, L"hold");
    Queue(blocker);
    ASSERT_EQ(WaitForSingleObject(offline.holding, kLongWait), WAIT_OBJECT_0);
    ExchangeDelivery delivery;
    // Created with new because the delivery deletes it. The constructor clears the own-request
    // flag, so the worker looks up the exchange for page-1 even though it is stopping.
    auto* read = new ReadAsyncRequest;
    read->SetRequestId(L"page-read");
    read->SetInvokeId(L"page-1");
    read->SetOwner(&delivery);
    read->SetAsynchronous(true);
    ASSERT_TRUE(manager->AddRequestToQueue(read));
    RequestStop();
    offline.gate.Set();
    AwaitEnd();
    EXPECT_EQ(delivery.delivered.load(), 1);
    // The page hears of the failure through the same path as a normal answer, so it does not wait
    // for a read that will not happen.
    EXPECT_EQ(exchange->Reads(),
              (std::vector<std::pair<std::wstring, ULONG>>{{L"page-read", kStatusFailure.GetCode()}}));
    EXPECT_EQ(journal.Count(L"offline page-read"), 0u) << "not processed";
}

TEST_F(WorkerFixture, StopEndsATransactionUnderWayAtOnce)
{
    channel->SetUnmatchedReply(TransactionReply::TimeOut());
    Start();
    TrackedRead transaction(journal, L"tx-1");
    Queue(transaction);
    // Calls StopThread directly and leaves the fixture's pointer alone, which the test's thread
    // still uses.
    std::unique_ptr<TestThread> stopper = WhenSent([&] { manager->StopThread(); });
    AwaitCompletion(transaction);
    stopper.reset();
    EXPECT_EQ(transaction.GetStatusCode(), kStatusFailure);
    EXPECT_EQ(journal.Count(L"transaction tx-1 " + std::to_wstring(kStatusFailure.GetCode())), 1u);
    // The stop was already requested, so the manager may be gone; clearing the pointer keeps the
    // fixture from asking it again.
    manager = nullptr;
    AwaitEnd();
    EXPECT_EQ(Calls(L"IGenericDtm::NotifyPreparedToRelease"), 1u);
}

TEST_F(WorkerFixture, TransactionsRunFromTheWorkerAndLoseTheChannelWithItsCookie)
{
    channel->SetUnmatchedReply(TransactionReply::Respond(L"<response/>"));
    channel->SetDeliveryMode(DeliveryMode::WorkerThread);
    Start();
    TrackedRead first(journal, L"tx-1");
    Queue(first);
    AwaitCompletion(first);
    EXPECT_EQ(first.GetStatusCode(), kStatusSuccess);
    // Just the cookie is cleared here; the worker gives up its channel when it takes tx-2, so that
    // transaction is not sent and the count stays at 1.
    manager->ClearCommunicationCookie();
    TrackedRead second(journal, L"tx-2");
    Queue(second);
    AwaitCompletion(second);
    EXPECT_EQ(second.GetStatusCode(), kStatusNoCommunicationChannel) << "the worker dropped its channel";
    EXPECT_EQ(Sent(), 1u);
    // The registration in the table was not revoked, so the same cookie value still leads to the
    // channel.
    manager->SetCommunicationCookie(channelCookie);
    TrackedRead third(journal, L"tx-3");
    Queue(third);
    AwaitCompletion(third);
    EXPECT_EQ(third.GetStatusCode(), kStatusSuccess) << "a new cookie gives a new channel";
}

TEST_F(WorkerFixture, ApplicationDataChangeBeforeTheFirstRequestIsHarmless)
{
    wren::test::LogCapture capture(log4cxx::Level::getError());
    // This manager is not started and has no source; both calls log an error and return.
    TransactionManager idle;
    idle.NotifyApplicationDataChanged(L"CACHE::pv");
    idle.ExpireAllItemsCache();
    EXPECT_EQ(capture.Messages(log4cxx::Level::getError()),
              (std::vector<std::string>{"TransactionManager::NotifyApplicationDataChanged DataSource null ",
                                        "TransactionManager::ExpireAllItemsCache DataSource null "}));
    Start();
    TrackedRead first(journal, L"first");
    // The worker applies the switch to the offline source when it takes a request, so one must
    // have run before the notification can reach a source.
    Queue(first);
    AwaitCompletion(first);
    manager->NotifyApplicationDataChanged(L"CACHE::pv");
    // Checked without waiting, because the source is told before NotifyApplicationDataChanged
    // returns.
    EXPECT_EQ(journal.Count(L"offline data changed CACHE::pv"), 1u);
}

// ---------------------------------------------------------------------------------------------
// The road of one read to a waiting user-interface object.

namespace {

// Lies in the range that Windows leaves to applications, from WM_APP upwards, and stands for the
// page's other messages.
constexpr UINT WM_TEST_WORKER_BUSY = WM_APP + 0x52;

// Plays the business object and the user-interface framework for asynchronous reads: the
// completion (on the worker) puts the answer into the waiting callback and posts it to the
// object's window, unless the callback was cancelled meanwhile; then the request is destroyed.
class PageDelivery : public RequestOwner {
public:
    // Has to be called before the read is queued, since the worker may complete it, and use both
    // values, right afterwards.
    void Expect(Callback* callback, HWND window)
    {
        m_callback = callback;
        m_window = window;
    }
    // Runs on the worker's thread. The callback is filled before its address is posted, so the
    // page finds the answer complete when the message arrives. Only the pointer travels, so the
    // callback must outlive the message.
    void ReadAsyncCallback(DtmReadRequest* request) override
    {
        Callback* callback = m_callback;
        if (callback->GetState() == kCallbackCancelled) {
            // A cancelled callback gets neither values nor a message; its waiter has already left.
            callback->Cancel();
        } else {
            callback->SetRequestId(request->GetRequestId());
            callback->SetStatus(request->GetStatusCode());
            callback->GetValueResults().Add(ItemValueResult(L"pv", CComVariant(21.5f)));
            PostMessageW(m_window, WM_DTM_READ_CALLBACK, 0, reinterpret_cast<LPARAM>(callback));
        }
        delete request;
        // Set last, so a test woken by it knows that the message, if there is one, is already
        // posted.
        delivered.Set();
    }
    void WriteAsyncCallback(DtmWriteRequest* request) override { delete request; }

    Event delivered;

private:
    std::atomic<Callback*> m_callback{nullptr};
    HWND m_window = nullptr;
};

class PageFixture : public WorkerFixture {
protected:
    PageFixture() : windowClass(L"WrenTransactionPageWindow")
    {
        // A message-only window owned by the test's thread: what the worker posts to it is handled
        // when this thread dispatches messages, inside Wait or PumpPendingMessages.
        window = windowClass.Create(HWND_MESSAGE);
        windowClass.SetHandler([this](HWND, UINT message, WPARAM, LPARAM lParam, LRESULT*) {
            if (message == WM_DTM_READ_CALLBACK) {
                auto* callback = reinterpret_cast<Callback*>(lParam);
                // The callback may be cancelled after the worker posted it, so the state is looked
                // at once more here; such an arrival is counted instead of completing the
                // callback.
                if (callback->GetState() == kCallbackCancelled) {
                    ++lateCompletions;
                } else {
                    callback->ReadCall();
                }
            }
            if (message == WM_TEST_WORKER_BUSY) ++busyHandled;
            return false;
        });
    }
    // The delivery and the window are members of this class and are destroyed before the base
    // destructor runs, so stopping the worker cannot be left to WorkerFixture.
    ~PageFixture() override
    {
        // The worker must be gone before the delivery it calls.
        offline.gate.Set();
        if (manager != nullptr) RequestStop();
        if (workerThread != nullptr) AwaitEnd();
        DestroyWindow(window);
        wren::PumpPendingMessages();
    }

    // Queues an asynchronous read for the page, answered through callback.
    void ReadFor(Callback& callback, const wchar_t* requestId)
    {
        // Comes before the queueing, as the worker may answer before this method returns.
        delivery.Expect(&callback, window);
        // The delivery deletes the request after answering it, so it must not be touched once it
        // is queued.
        auto* request = new ReadAsyncRequest;
        request->SetRequestId(requestId);
        request->SetInvokeId(L"page-1");
        request->SetOwner(&delivery);
        request->SetAsynchronous(true);
        request->items.Add(Item(L"pv"));
        ASSERT_TRUE(manager->AddRequestToQueue(request));
    }

    TestWindowClass windowClass;
    HWND window = nullptr;
    PageDelivery delivery;
    std::atomic<int> busyHandled{0};
    std::atomic<int> lateCompletions{0};
};

}  // namespace

TEST_F(PageFixture, SyncCallbackWaitsWhileTheUserInterfaceKeepsDispatching)
{
    Start();
    SyncCallback callback;
    // Posted ahead of the read, so they lie in the queue before its answer and are dispatched
    // during Wait; had Wait blocked without dispatching, neither they nor the answer would be
    // handled.
    for (int i = 0; i < 3; ++i) PostMessageW(window, WM_TEST_WORKER_BUSY, 0, 0);
    ReadFor(callback, L"req-1");
    EXPECT_EQ(callback.Wait(), kSyncWaitSignalled);
    EXPECT_EQ(busyHandled.load(), 3) << "the page's own messages went on meanwhile";
    EXPECT_EQ(callback.GetState(), kCallbackCompleted);
    EXPECT_EQ(callback.GetRequestId(), L"req-1");
    EXPECT_EQ(callback.GetStatus(), kStatusSuccess);
    ASSERT_EQ(callback.GetValueResults().size(), 1u);
    EXPECT_EQ(journal.Count(L"offline req-1"), 1u);
}

TEST_F(PageFixture, AbortedWaitCancelsAndTheLateAnswerIsDropped)
{
    Start();
    SyncCallback callback;
    // The id begins with "hold", so the source keeps the read until the gate opens and no answer
    // can arrive before the abort.
    ReadFor(callback, L"hold-1");
    ASSERT_EQ(WaitForSingleObject(offline.holding, kLongWait), WAIT_OBJECT_0);
    // Posted to the thread and not to a window, before Wait begins, which finds it there.
    PostThreadMessageW(GetCurrentThreadId(), WM_DTM_ABORT_WAIT, kAbortWaitWParam, kAbortWaitLParam);
    EXPECT_EQ(callback.Wait(), kSyncWaitAborted);
    EXPECT_EQ(callback.GetState(), kCallbackCancelled);
    EXPECT_EQ(callback.GetStatus(), kStatusFailure);
    MSG abort{};
    // Wait leaves the abort message in the queue, so outer waits can see it too; the test takes it
    // out to keep it from ending a later wait.
    EXPECT_TRUE(PeekMessageW(&abort, nullptr, WM_DTM_ABORT_WAIT, WM_DTM_ABORT_WAIT, PM_REMOVE));
    offline.gate.Set();
    ASSERT_EQ(WaitForSingleObject(delivery.delivered, kLongWait), WAIT_OBJECT_0);
    // Gives a wrongly posted answer the chance to be dispatched, without which the zero below
    // would prove nothing.
    wren::PumpPendingMessages();
    EXPECT_EQ(lateCompletions.load(), 0) << "a cancelled callback is not posted";
    EXPECT_TRUE(callback.GetValueResults().GetList().empty());
}

TEST_F(PageFixture, TimedOutWaitLeavesTheCallbackWaitingForItsLateAnswer)
{
    Start();
    SyncCallback callback;
    // The source holds the read, so the 20 ms run out before an answer can come.
    callback.SetTimeout(20);
    ReadFor(callback, L"hold-2");
    ASSERT_EQ(WaitForSingleObject(offline.holding, kLongWait), WAIT_OBJECT_0);
    EXPECT_EQ(callback.Wait(), kSyncWaitTimedOut);
    // Unlike an abort, a time-out does not cancel. The worker will still write into the callback,
    // so it has to stay alive until the late answer has been handled.
    EXPECT_EQ(callback.GetState(), kCallbackWaiting);
    offline.gate.Set();
    ASSERT_EQ(WaitForSingleObject(delivery.delivered, kLongWait), WAIT_OBJECT_0);
    // Dispatches the posted answer; the window's handler calls ReadCall, which moves the callback
    // from waiting to completed.
    wren::PumpPendingMessages();
    EXPECT_EQ(callback.GetState(), kCallbackCompleted) << "the late answer still arrives";
}
