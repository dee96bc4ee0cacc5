/*
 * Drives a fake FDT communication channel whose requests are answered by a simulated device, and
 * checks what the client's event sink records. A request passes from the channel through the
 * device channel to the simulator, and the answer comes back as a recorded event. The fixture
 * connects before each test, because later requests must carry the communication reference of that
 * connection. The tests cover a normal answer, a silent device, a scripted rule placed ahead of
 * the device, and the disconnect.
 */
#include "devsim/FakeChannelBinding.h"

#include "DevSimTestSupport.h"

#include "devsim/ChannelDocuments.h"

#include "platform/automation/ComBstr.h"
#include "platform/fdt/FdtCategories.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

namespace {

using DevSim::DeviceChannel;
using DevSim::Fault;
using DevSim::WrenSimulator;
using wren::test::FakeCommunication;
using wren::test::RecordingCommunicationEvents;
using wren::test::RequestContains;
using wren::test::TransactionReply;

constexpr const wchar_t* kConnectRequest =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<ConnectRequest fdt:tag='WREN0001'><ShortAddress shortAddress='0'/></ConnectRequest></FDT>";

std::wstring Request(int command, const std::wstring& reference)
{
    return L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
           L"<DataExchangeRequest commandNumber='" +
           std::to_wstring(command) + L"' communicationReference='" + reference + L"'/></FDT>";
}

class FakeChannelBindingTest : public ::testing::Test {
protected:
    // ServeOn comes before ConnectRequest, so the connect request already finds the device behind
    // the channel. A fatal failure here keeps the test body from running on a channel that is not
    // connected.
    void SetUp() override
    {
        ASSERT_OK(device->LoadCommands(wren::test::DataPath(L"HartConfiguration.xml")));
        DevSim::ServeOn(*channel, deviceChannel);
        VARIANT_BOOL accepted = VARIANT_FALSE;
        ASSERT_OK(channel->ConnectRequest(events, CComBSTR(L"connect-1"), CComBSTR(kFdtHartProtocolId),
                                          CComBSTR(kConnectRequest), &accepted));
        ASSERT_EQ(accepted, VARIANT_TRUE);
        ASSERT_TRUE(deviceChannel->IsConnected());
    }
    // Runs before the members are released, so the channel shuts down while the sink, the device
    // channel and the simulator still exist.
    ~FakeChannelBindingTest() override { channel->Shutdown(); }

    VARIANT_BOOL Send(const wchar_t* invokeId, int command)
    {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a call that never writes its
        // result fails a comparison with either.
        VARIANT_BOOL accepted = 7;
        EXPECT_OK(channel->TransactionRequest(
            CComBSTR(invokeId), CComBSTR(Request(command, deviceChannel->CommunicationReference())), &accepted));
        return accepted;
    }

    std::vector<wren::test::RecordedCall> Responses() const
    {
        return events->Recorder().CallsTo(L"IFdtCommunicationEvents::OnTransactionResponse");
    }

    // Members are built in the order declared: the device must stay above deviceChannel, which is
    // constructed from it.
    std::shared_ptr<WrenSimulator> device = std::make_shared<WrenSimulator>();
    std::shared_ptr<DeviceChannel> deviceChannel = std::make_shared<DeviceChannel>(device);
    CComPtr<FakeCommunication> channel = FakeCommunication::Create();
    CComPtr<RecordingCommunicationEvents> events = RecordingCommunicationEvents::Create();
};

TEST_F(FakeChannelBindingTest, DeviceAnswersTheChannelsRequests)
{
    const auto connected = events->Recorder().Last(L"IFdtCommunicationEvents::OnConnectResponse");
    ASSERT_TRUE(connected);
    EXPECT_NE(connected->args[1].find(L"communicationReference=\"" + deviceChannel->CommunicationReference()),
              std::wstring::npos);

    EXPECT_EQ(Send(L"T1", 1), VARIANT_TRUE);
    const auto responses = Responses();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].args[0], L"T1");
    // The last four bytes, 41AC0000, are the IEEE single 21.5, most significant byte first.
    EXPECT_NE(responses[0].args[1].find(L"byteArray=\"2041AC0000\""), std::wstring::npos)
        << wren::test::ToUtf8(responses[0].args[1]);
    EXPECT_EQ(device->RequestCount(1), 1u);
}

TEST_F(FakeChannelBindingTest, SilentDeviceLeavesTheRequestUnanswered)
{
    // The fault is used up by one request: T1 gets no response, and T2 brings the total to one.
    device->Inject(Fault::NoAnswer());
    EXPECT_EQ(Send(L"T1", 0), VARIANT_TRUE) << "accepted, never answered";
    EXPECT_TRUE(Responses().empty());
    EXPECT_EQ(Send(L"T2", 0), VARIANT_TRUE);
    EXPECT_EQ(Responses().size(), 1u);
}

TEST_F(FakeChannelBindingTest, ScriptedRulesComeBeforeTheDevice)
{
    // The last argument limits the rule to one use, so T1 gets the scripted text and T2 falls
    // through to the device. The pattern has to match the single quotes that Request() writes.
    channel->AddTransactionRule(RequestContains(L"commandNumber='13'"), TransactionReply::Respond(L"<scripted/>"), 1);
    Send(L"T1", 13);
    Send(L"T2", 13);
    const auto responses = Responses();
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].args[1], L"<scripted/>");
    EXPECT_NE(responses[1].args[1].find(L"DataExchangeResponse"), std::wstring::npos);
    // One request counted for two sent: the scripted one never reached the device.
    EXPECT_EQ(device->RequestCount(13), 1u);
}

TEST_F(FakeChannelBindingTest, DisconnectEndsTheConnection)
{
    VARIANT_BOOL accepted = VARIANT_FALSE;
    const std::wstring request =
        L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml'><DisconnectRequest communicationReference='" +
        deviceChannel->CommunicationReference() + L"'/></FDT>";
    ASSERT_OK(channel->DisconnectRequest(CComBSTR(L"disconnect-1"), CComBSTR(request), &accepted));
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_EQ(events->Recorder().Count(L"IFdtCommunicationEvents::OnDisconnectResponse"), 1u);
    EXPECT_FALSE(deviceChannel->IsConnected());
}

}  // namespace
