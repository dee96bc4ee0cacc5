// The frame's HART channel accepts a request at once and answers it later from the user-interface
// thread's message loop; a device that stays silent is answered with the channel's time-out.

#include "frame/HartChannel.h"

#include "platform/automation/ComBstr.h"
#include "testsupport/BoTestSupport.h"
#include "testsupport/FakeCommunication.h"
#include "testsupport/HResultChecks.h"
#include "testsupport/MainApartment.h"

#include <gtest/gtest.h>

#include <thread>

// Drives one channel over a simulated device from a single-threaded apartment, where answers
// arrive only while the thread pumps messages. Each test sends requests, sees whether they were
// accepted, then pumps until the recording events object has counted the expected callbacks.
// Because nothing pumps between a request and the next line, the state before the answer can be
// checked reliably.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace {

using wren::frame::HartChannel;
using wren::test::PumpUntil;
using wren::test::RecordingCommunicationEvents;

constexpr wchar_t kConnected[] = L"IFdtCommunicationEvents::OnConnectResponse";
constexpr wchar_t kDisconnected[] = L"IFdtCommunicationEvents::OnDisconnectResponse";
constexpr wchar_t kTransacted[] = L"IFdtCommunicationEvents::OnTransactionResponse";

class HartChannelTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(channel->Open(device, 50)); }
    // Also runs after a test that closed the channel itself, so closing twice has to be harmless.
    void TearDown() override { channel->Close(); }

    // Returns only the acceptance. It starts as VARIANT_FALSE, so a call that leaves it unset
    // counts as a refusal.
    VARIANT_BOOL Connect()
    {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        EXPECT_OK(
            channel->ConnectRequest(events, CComBSTR(L"c1"), CComBSTR(L"hart"), CComBSTR(L"<connect/>"), &accepted));
        return accepted;
    }
    // A refusal is expected to come back as a success code with VARIANT_FALSE, which is why the
    // HRESULT is checked even where tests expect no acceptance.
    VARIANT_BOOL Transaction(const wchar_t* invokeId)
    {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        EXPECT_OK(channel->TransactionRequest(CComBSTR(invokeId), CComBSTR(L"<exchange/>"), &accepted));
        return accepted;
    }
    std::size_t Count(const wchar_t* method) { return events->Recorder().Count(method); }

    // Shared with the channel, so a test can silence the device after the channel was opened on
    // it.
    std::shared_ptr<DevSim::DeviceChannel> device =
        std::make_shared<DevSim::DeviceChannel>(std::make_shared<DevSim::WrenSimulator>());
    CComPtr<CComObject<HartChannel>> channel = MakeComObject<HartChannel>();
    CComPtr<RecordingCommunicationEvents> events = RecordingCommunicationEvents::Create();
};

TEST_F(HartChannelTest, AnswersAfterTheRequestReturnedOnTheUserInterfaceThread)
{
    ASSERT_EQ(Connect(), VARIANT_TRUE);
    EXPECT_EQ(Count(kConnected), 0u) << "answered inside the request";
    EXPECT_EQ(channel->Outstanding(), 1u);
    ASSERT_TRUE(PumpUntil([&] { return Count(kConnected) == 1; }));
    const auto answer = events->Recorder().Last(kConnected);
    EXPECT_EQ(answer->thread, std::this_thread::get_id());
    EXPECT_EQ(answer->args.at(0), L"c1");
    // Argument 0 is the invoke id and argument 1 the response; an answer reporting an error still
    // counts as a connect below.
    EXPECT_NE(answer->args.at(1).find(L"unknownError"), std::wstring::npos) << "a request the device cannot read";
    EXPECT_EQ(channel->Outstanding(), 0u);
    EXPECT_EQ(channel->GetCounts().connects, 1u);
}

TEST_F(HartChannelTest, SilentDeviceIsAnsweredWithTheChannelTimeOut)
{
    device->SetConnectSilent(true);
    ASSERT_EQ(Connect(), VARIANT_TRUE);
    ASSERT_TRUE(PumpUntil([&] { return Count(kConnected) == 1; }));
    EXPECT_NE(events->Recorder().Last(kConnected)->args.at(1).find(L"timeout"), std::wstring::npos);
    EXPECT_EQ(channel->GetCounts().timeOuts, 1u);
    EXPECT_EQ(channel->Outstanding(), 0u);
}

TEST_F(HartChannelTest, AnswersInTheOrderOfTheRequests)
{
    ASSERT_EQ(Connect(), VARIANT_TRUE);
    // Both transactions are requested while the connect is still unanswered, so three requests
    // wait at once.
    ASSERT_EQ(Transaction(L"t1"), VARIANT_TRUE);
    ASSERT_EQ(Transaction(L"t2"), VARIANT_TRUE);
    ASSERT_TRUE(PumpUntil([&] { return Count(kTransacted) == 2; }));
    const auto calls = events->Recorder().CallsTo(kTransacted);
    EXPECT_EQ(calls[0].args.at(0), L"t1");
    EXPECT_EQ(calls[1].args.at(0), L"t2");
    EXPECT_EQ(channel->GetCounts().transactions, 2u);
}

TEST_F(HartChannelTest, RequestsWithoutAConnectionAreRefused)
{
    EXPECT_EQ(Transaction(L"t0"), VARIANT_FALSE);
    // Starts as VARIANT_TRUE so that the check below proves the refused call wrote VARIANT_FALSE.
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_HR(E_INVALIDARG, channel->ConnectRequest(nullptr, CComBSTR(L"c"), CComBSTR(L""), CComBSTR(L""), &accepted));
    EXPECT_EQ(accepted, VARIANT_FALSE);
    // After the disconnect answer the connection is over.
    ASSERT_EQ(Connect(), VARIANT_TRUE);
    ASSERT_OK(channel->DisconnectRequest(CComBSTR(L"d1"), CComBSTR(L"<disconnect/>"), &accepted));
    ASSERT_EQ(accepted, VARIANT_TRUE);
    // The refusal below holds only once this answer has arrived, so the test waits for it first.
    ASSERT_TRUE(PumpUntil([&] { return Count(kDisconnected) == 1; }));
    EXPECT_EQ(Transaction(L"t1"), VARIANT_FALSE);
}

TEST_F(HartChannelTest, ClosedChannelDropsWhatIsUnanswered)
{
    ASSERT_EQ(Connect(), VARIANT_TRUE);
    device->SetConnectSilent(true);
    channel->Close();
    (void)PumpUntil([] { return false; }, std::chrono::milliseconds(150));
    // Zero means something only because messages were pumped for 150 ms after the close; without
    // that, even a pending answer would not have shown up.
    EXPECT_EQ(Count(kConnected), 0u);
    EXPECT_EQ(channel->Outstanding(), 0u);
    EXPECT_EQ(Transaction(L"t1"), VARIANT_FALSE);
}

}  // namespace
