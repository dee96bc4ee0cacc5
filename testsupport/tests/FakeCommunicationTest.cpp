/*
 * Drives a scripted communication channel through its request methods and reads back, from the
 * recorders of the channel and of the callback, what was asked and what was delivered. Connecting
 * hands the channel the callback, so a test that expects deliveries connects before it sends.
 * Rules and default replies then decide each request, and the tests keep three outcomes apart: the
 * HRESULT, the accepted flag and the response at the callback. Delivery runs on the calling thread
 * until a test switches to the worker thread. From then on the test has to wait for deliveries
 * before it reads the callback's recorder.
 */
#include "testsupport/FakeCommunication.h"

#include "platform/automation/ComBstr.h"
#include "platform/fdt/FdtCategories.h"
#include "testsupport/HResultChecks.h"

#include <thread>
#include <vector>

namespace wren::test {
namespace {

// GoogleTest builds a new fixture for each test, so rules, replies and recorded calls start empty.
// The exact counts in the tests depend on that.
class FakeCommunicationTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the channel is shut down while both it and the
    // callback are still referenced here.
    ~FakeCommunicationTest() override { channel->Shutdown(); }

    // The ASSERT checks leave only this helper: after a failed connect the failure is reported but
    // the calling test goes on. Tests that look at the connect call expect the fixed invoke id
    // "connect-1".
    void Connect()
    {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        ASSERT_OK(channel->ConnectRequest(events, CComBSTR(L"connect-1"), CComBSTR(kFdtHartProtocolId),
                                          CComBSTR(L"<FDT><ConnectRequest/></FDT>"), &accepted));
        ASSERT_EQ(accepted, VARIANT_TRUE);
    }

    // Sends a transaction request; returns the accepted flag.
    VARIANT_BOOL Send(const wchar_t* invokeId, const wchar_t* request, HRESULT expected = S_OK)
    {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a returned 7 shows that the
        // channel did not write the flag.
        VARIANT_BOOL accepted = 7;
        EXPECT_HR(expected, channel->TransactionRequest(CComBSTR(invokeId), CComBSTR(request), &accepted));
        return accepted;
    }

    // A copy of what has arrived so far; call it again after further requests. Answers to connect
    // and disconnect go to other methods and are not in it.
    std::vector<RecordedCall> Responses() const
    {
        return events->Recorder().CallsTo(L"IFdtCommunicationEvents::OnTransactionResponse");
    }

    CComPtr<FakeCommunication> channel = FakeCommunication::Create();
    CComPtr<RecordingCommunicationEvents> events = RecordingCommunicationEvents::Create();
};

TEST_F(FakeCommunicationTest, AnswersMatchingRequestBeforeTheRequestReturns)
{
    Connect();
    channel->AddTransactionRule(RequestContains(L"commandNumber=\"0\""), TransactionReply::Respond(L"<response 0/>"));

    EXPECT_EQ(Send(L"T1", L"<DataExchangeRequest commandNumber=\"0\"/>"), VARIANT_TRUE);

    // No wait is needed: in the default mode the response is recorded before Send returns, and the
    // thread id below confirms that it came on the calling thread.
    const auto responses = Responses();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].args, (std::vector<std::wstring>{L"T1", L"<response 0/>"}));
    EXPECT_EQ(responses[0].thread, std::this_thread::get_id());
    const auto request = channel->Recorder().Last(L"IFdtCommunication::TransactionRequest");
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->args, (std::vector<std::wstring>{L"T1", L"<DataExchangeRequest commandNumber=\"0\"/>"}));
    // The channel also records its own delivery under the callback's method name, with the result
    // text as an extra last argument.
    const auto delivery = channel->Recorder().Last(L"IFdtCommunicationEvents::OnTransactionResponse");
    ASSERT_TRUE(delivery.has_value());
    EXPECT_EQ(delivery->args.back(), L"S_OK");
}

TEST_F(FakeCommunicationTest, FirstMatchingRuleWithUsesLeftDecides)
{
    Connect();
    // The last argument limits this rule to one use. Request 1 ("A") uses it up and gets "busy";
    // request 2 ("B") matches only the catch-all and gets "other"; requests 3 and 4 ("A") pass
    // over the spent rule and get "done". The catch-all has to be added last, or it would decide
    // every request.
    channel->AddTransactionRule(RequestContains(L"A"), TransactionReply::Respond(L"busy"), 1);
    channel->AddTransactionRule(RequestContains(L"A"), TransactionReply::Respond(L"done"));
    channel->AddTransactionRule(AnyRequest(), TransactionReply::Respond(L"other"));

    Send(L"1", L"A");
    Send(L"2", L"B");
    Send(L"3", L"A");
    Send(L"4", L"A");

    const auto responses = Responses();
    ASSERT_EQ(responses.size(), 4u);
    const wchar_t* expected[] = {L"busy", L"other", L"done", L"done"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(responses[i].args[1], expected[i]) << i;
    }
}

TEST_F(FakeCommunicationTest, RepliesOtherThanResponsesReachTheCallerOnly)
{
    struct Case {
        const char* name;
        TransactionReply reply;
        HRESULT hr;
        VARIANT_BOOL accepted;  // 7: not written
    };
    // A time-out looks like success to the caller and shows only by the missing response, a
    // refusal shows in the flag, and a failure shows in the HRESULT with the flag left at 7.
    const Case cases[] = {
        {"time-out", TransactionReply::TimeOut(), S_OK, VARIANT_TRUE},
        {"refusal", TransactionReply::Refuse(), S_OK, VARIANT_FALSE},
        {"failure", TransactionReply::Fail(RPC_E_DISCONNECTED), RPC_E_DISCONNECTED, 7},
    };
    Connect();
    for (const Case& c : cases) {
        // Without this the rule of the first case, which has no use limit, would go on deciding,
        // because earlier rules win.
        channel->ClearTransactionRules();
        channel->AddTransactionRule(AnyRequest(), c.reply);
        EXPECT_EQ(Send(L"T", L"<request/>", c.hr), c.accepted) << c.name;
    }
    EXPECT_TRUE(Responses().empty());
    // The refused and the failed request are recorded too, so the count covers attempts, not
    // successes.
    EXPECT_EQ(channel->Recorder().Count(L"IFdtCommunication::TransactionRequest"), 3u);
}

TEST_F(FakeCommunicationTest, UnmatchedRequestTimesOutUnlessAnotherReplyIsSet)
{
    Connect();
    // With no rule at all the request is still accepted, and then nothing arrives.
    EXPECT_EQ(Send(L"T1", L"<request/>"), VARIANT_TRUE);
    EXPECT_TRUE(Responses().empty());

    channel->SetUnmatchedReply(TransactionReply::Respond(L"<error/>"));
    Send(L"T2", L"<request/>");
    ASSERT_EQ(Responses().size(), 1u);
    // The only response belongs to T2: setting the reply later does not answer the earlier T1.
    EXPECT_EQ(Responses()[0].args[0], L"T2");
}

TEST_F(FakeCommunicationTest, ResponderBuildsTheResponseFromInvokeIdAndRequest)
{
    Connect();
    channel->AddTransactionRule(
        AnyRequest(), TransactionReply::RespondWith(
                          [](const std::wstring& id, const std::wstring& request) { return id + L":" + request; }));
    Send(L"T7", L"cmd 48");
    ASSERT_EQ(Responses().size(), 1u);
    EXPECT_EQ(Responses()[0].args[1], L"T7:cmd 48");
}

TEST_F(FakeCommunicationTest, DecidedReplyIsChosenPerRequest)
{
    // The decider sees invoke id and request and may answer, stay silent or refuse.
    std::vector<std::wstring> seen;
    // Has to be set before Connect, which is the request it decides. Both deciders hold `seen` by
    // reference and stay in the channel, so no request may be sent after the test body ends.
    channel->SetConnectReply(TransactionReply::Decide([&](const std::wstring& id, const std::wstring&) {
        seen.push_back(id);
        return TransactionReply::Respond(L"<connected/>");
    }));
    channel->SetUnmatchedReply(TransactionReply::Decide([&](const std::wstring& id, const std::wstring& request) {
        seen.push_back(id);
        if (request == L"silent") return TransactionReply::TimeOut();
        if (request == L"refused") return TransactionReply::Refuse();
        // A decider's result is not decided a second time. The request counts as timed out, so it
        // is accepted and gets no response.
        if (request == L"undecided") return TransactionReply::Decide(nullptr);
        return TransactionReply::Respond(L"<answer " + request + L"/>");
    }));
    Connect();
    EXPECT_EQ(events->Recorder().Count(L"IFdtCommunicationEvents::OnConnectResponse"), 1u);

    EXPECT_EQ(Send(L"1", L"a"), VARIANT_TRUE);
    EXPECT_EQ(Send(L"2", L"silent"), VARIANT_TRUE);
    EXPECT_EQ(Send(L"3", L"refused"), VARIANT_FALSE);
    EXPECT_EQ(Send(L"4", L"undecided"), VARIANT_TRUE) << "a decider that decides again times out";

    const auto responses = Responses();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].args[1], L"<answer a/>");
    // Five ids for five requests: a decider runs once per request, the connect included, whatever
    // it returns.
    EXPECT_EQ(seen, (std::vector<std::wstring>{L"connect-1", L"1", L"2", L"3", L"4"}));
}

TEST_F(FakeCommunicationTest, WorkerThreadDeliversInOrderOnItsOwnThread)
{
    channel->SetDeliveryMode(DeliveryMode::WorkerThread);
    Connect();
    channel->AddTransactionRule(
        AnyRequest(),
        TransactionReply::RespondWith([](const std::wstring& id, const std::wstring&) { return L"answer " + id; }));
    for (const wchar_t* id : {L"1", L"2", L"3"}) {
        EXPECT_EQ(Send(id, L"<request/>"), VARIANT_TRUE);
    }
    // Send can return before the worker has delivered, so reading the responses without this wait
    // could find fewer than three.
    ASSERT_TRUE(channel->WaitForDeliveries());

    const auto responses = Responses();
    ASSERT_EQ(responses.size(), 3u);
    for (std::size_t i = 0; i < responses.size(); ++i) {
        // The ids were sent as 1, 2, 3, so index 0 must hold "1" and index 2 must hold "3"; any
        // reordering fails here.
        EXPECT_EQ(responses[i].args[0], std::to_wstring(i + 1));
        EXPECT_EQ(responses[i].thread, channel->WorkerThreadId());
    }
    // Rules out that the worker id compared above is simply the id of the test's own thread.
    EXPECT_NE(channel->WorkerThreadId(), std::this_thread::get_id());
}

TEST_F(FakeCommunicationTest, ConnectAnswerCarriesParentInformationWhenSet)
{
    channel->SetConnectReply(TransactionReply::Respond(L"<ConnectResponse/>"));
    Connect();
    const auto plain = events->Recorder().Last(L"IFdtCommunicationEvents::OnConnectResponse");
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->args, (std::vector<std::wstring>{L"connect-1", L"<ConnectResponse/>"}));
    const auto connect = channel->Recorder().Last(L"IFdtCommunication::ConnectRequest");
    ASSERT_TRUE(connect.has_value());
    EXPECT_EQ(connect->args[1], kFdtHartProtocolId);

    // From here a connect is answered through OnConnectResponse2, with the parent information
    // placed before the response.
    channel->SetParentInformation(L"<ParentInformation/>");
    Connect();
    const auto second = events->Recorder().Last(L"IFdtCommunicationEvents2::OnConnectResponse2");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->args, (std::vector<std::wstring>{L"connect-1", L"<ParentInformation/>", L"<ConnectResponse/>"}));
    // Still 1, from the first connect: the second answer went to the newer method only, not to
    // both.
    EXPECT_EQ(events->Recorder().Count(L"IFdtCommunicationEvents::OnConnectResponse"), 1u);
}

TEST_F(FakeCommunicationTest, NothingIsDeliveredWithoutAConnectedCallback)
{
    channel->AddTransactionRule(AnyRequest(), TransactionReply::Respond(L"<response/>"));
    // The request is accepted although there is nobody to answer; the channel notes the
    // undeliverable reply as NoCallback.
    EXPECT_EQ(Send(L"T1", L"<request/>"), VARIANT_TRUE);
    EXPECT_EQ(channel->Recorder().Count(L"FakeCommunication::NoCallback"), 1u);

    // A refused connect must not leave the callback in place, so the next request raises the
    // NoCallback count from 1 to 2.
    channel->SetConnectReply(TransactionReply::Refuse());
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_OK(
        channel->ConnectRequest(events, CComBSTR(L"c"), CComBSTR(kFdtHartProtocolId), CComBSTR(L"<r/>"), &accepted));
    EXPECT_EQ(accepted, VARIANT_FALSE);
    Send(L"T2", L"<request/>");
    EXPECT_EQ(channel->Recorder().Count(L"FakeCommunication::NoCallback"), 2u);
    EXPECT_TRUE(Responses().empty());
}

TEST_F(FakeCommunicationTest, DisconnectAnswersAndLetsGoOfTheCallback)
{
    channel->SetDisconnectReply(TransactionReply::Respond(L"<DisconnectResponse/>"));
    channel->AddTransactionRule(AnyRequest(), TransactionReply::Respond(L"<response/>"));
    Connect();
    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_OK(channel->DisconnectRequest(CComBSTR(L"D1"), CComBSTR(L"<DisconnectRequest/>"), &accepted));
    EXPECT_EQ(accepted, VARIANT_TRUE);
    // The callback is let go only after it has received the answer to the disconnect.
    EXPECT_EQ(events->Recorder().Count(L"IFdtCommunicationEvents::OnDisconnectResponse"), 1u);

    // The rule is still set, so the missing response comes from the released callback and not from
    // an unmatched request.
    Send(L"T1", L"<request/>");
    EXPECT_TRUE(Responses().empty());
}

TEST_F(FakeCommunicationTest, AbortGoesToTheConnectedCallback)
{
    channel->SetDeliveryMode(DeliveryMode::WorkerThread);
    Connect();
    channel->SimulateAbort(L"reference-9");
    ASSERT_TRUE(channel->WaitForDeliveries());
    const auto abort = events->Recorder().Last(L"IFdtCommunicationEvents::OnAbort");
    ASSERT_TRUE(abort.has_value());
    EXPECT_EQ(abort->args, std::vector<std::wstring>{L"reference-9"});
}

TEST_F(FakeCommunicationTest, ReleasingTheChannelWithDeliveriesQueuedDropsThemSafely)
{
    // A channel of its own, because the test has to drop the last reference while deliveries may
    // still be queued; the fixture's callback outlives it.
    CComPtr<FakeCommunication> shortLived = FakeCommunication::Create();
    shortLived->SetDeliveryMode(DeliveryMode::WorkerThread);
    VARIANT_BOOL accepted = VARIANT_FALSE;
    ASSERT_OK(
        shortLived->ConnectRequest(events, CComBSTR(L"c"), CComBSTR(kFdtHartProtocolId), CComBSTR(L"<r/>"), &accepted));
    shortLived->AddTransactionRule(AnyRequest(), TransactionReply::Respond(L"<response/>"));
    for (int i = 0; i < 50; ++i) {
        shortLived->TransactionRequest(CComBSTR(L"T"), CComBSTR(L"<request/>"), &accepted);
    }
    shortLived.Release();  // joins the worker; what was not delivered is dropped
    // How many arrive before the release depends on timing, so any number from 0 to 50 passes.
    // What matters is that the release returns with deliveries pending.
    EXPECT_LE(Responses().size(), 50u);
}

}  // namespace
}  // namespace wren::test
