// The device channel speaks the documents the DTM's own document classes build and read: the
// requests here are built, and the answers read, by the HART document library.

#include "devsim/DeviceChannel.h"

#include "DevSimTestSupport.h"

#include "hartxml/ConnectRequest.h"
#include "hartxml/ConnectResponse.h"
#include "hartxml/DataExchangeRequest.h"
#include "hartxml/DataExchangeResponse.h"
#include "hartxml/DisconnectRequest.h"
#include "hartxml/DisconnectResponse.h"
#include "hartxml/tests/HartXmlTestSupport.h"

namespace {

using namespace wren::test;
using DevSim::ChannelAnswer;
using DevSim::DeviceChannel;
using DevSim::Fault;
using DevSim::WrenSimulator;

// Runs one DeviceChannel over a simulated device with connect, data exchange and disconnect
// documents, and checks both the answers and the device behind them. Each request is filled in
// from a template, passed to the channel as text, and the answer's text is loaded into the
// matching response class, whose getters the test reads. Connecting yields the communication
// reference that later exchanges must hand back, so a test connects first unless the refusal
// itself is its subject. The device is shared with the channel: a value set or a fault injected on
// it shows in the answers that follow.
class DeviceChannelTest : public HartXmlTest {
protected:
    // A failed load is fatal here, so the test body does not run against a device without its
    // commands.
    void SetUp() override { ASSERT_OK(device->LoadCommands(wren::test::DataPath(L"HartConfiguration.xml"))); }

    // Address 0 is where a fresh device answers; a test passes another one to miss it.
    std::wstring ConnectRequest(long shortAddress = 0)
    {
        auto request = Make<_ConnectRequest, HartXml::ConnectRequest>(logger, Template("ConnectRequest.xml"));
        EXPECT_OK(request->put_tag(CComBSTR(L"WREN0001")));
        EXPECT_OK(request->put_ShortAddress(shortAddress));
        return Built(request);
    }

    // Its checks are not fatal: after a failed connect the test goes on, with whatever reference
    // the response held.
    std::wstring Connect()
    {
        const ChannelAnswer answer = channel.Connect(ConnectRequest());
        EXPECT_TRUE(answer.answered);
        auto response = Make<_ConnectResponse, HartXml::ConnectResponse>(logger, answer.document);
        CComBSTR reference;
        EXPECT_OK(response->get_CommunicationReference(&reference));
        return reference.str();
    }

    std::wstring DataExchangeRequest(short command, const std::wstring& reference, const std::vector<BYTE>& data)
    {
        auto request =
            Make<_DataExchangeRequest, HartXml::DataExchangeRequest>(logger, Template("DataExchangeRequest.xml"));
        EXPECT_OK(request->put_CommandNumber(command));
        EXPECT_OK(request->put_CommunicationReference(CComBSTR(reference)));
        // Without data the setter is not called at all, and the document keeps what the template
        // has there.
        if (!data.empty()) {
            SAFEARRAY* array = ByteArray(data);
            EXPECT_OK(request->put_CommunicationData(&array));
            // The setter takes the array by address but leaves it to the caller, who destroys it
            // once the request holds the bytes.
            SafeArrayDestroy(array);
        }
        return Built(request);
    }

    // Expects an answer and parses it, so a test of a silent device has to call Transaction
    // itself.
    CComPtr<_DataExchangeResponse> Exchange(short command, const std::wstring& reference,
                                            const std::vector<BYTE>& data = {})
    {
        const ChannelAnswer answer = channel.Transaction(DataExchangeRequest(command, reference, data));
        EXPECT_TRUE(answer.answered);
        return Make<_DataExchangeResponse, HartXml::DataExchangeResponse>(logger, answer.document);
    }

    // The communication error of a response; "(none)" when it has none.
    static std::wstring ErrorOf(_DataExchangeResponse* response)
    {
        CComBSTR error;
        EXPECT_OK(response->get_CommunicationError(&error));
        return error.m_str != nullptr ? error.str() : L"(none)";
    }

    // Declared before the channel, because members are initialised in this order and the channel
    // is built from the device.
    std::shared_ptr<WrenSimulator> device = std::make_shared<WrenSimulator>();
    DeviceChannel channel{device};
};

TEST_F(DeviceChannelTest, ConnectResponseDescribesTheDevice)
{
    const ChannelAnswer answer = channel.Connect(ConnectRequest());
    ASSERT_TRUE(answer.answered);
    auto response = Make<_ConnectResponse, HartXml::ConnectResponse>(logger, answer.document);
    // The results start with values the test does not expect, so a getter that succeeds without
    // writing anything still fails the comparison.
    VARIANT_BOOL flag = VARIANT_TRUE;
    EXPECT_OK(response->get_IsCommunicationError(&flag));
    EXPECT_EQ(flag, VARIANT_FALSE);
    CComBSTR tag, reference;
    EXPECT_OK(response->get_tag(&tag));
    EXPECT_EQ(tag.str(), L"WREN0001");
    EXPECT_OK(response->get_CommunicationReference(&reference));
    EXPECT_EQ(reference.str(), channel.CommunicationReference());
    EXPECT_FALSE(reference.str().empty());
    short value = -1;
    EXPECT_OK(response->get_PreambleCount(&value));
    EXPECT_EQ(value, 5);
    EXPECT_OK(response->get_ShortAddress(&value));
    EXPECT_EQ(value, 0);
    EXPECT_OK(response->get_manufacturerId(&value));
    EXPECT_EQ(value, 91);
    EXPECT_OK(response->get_deviceTypeId(&value));
    // The high byte repeats the manufacturer: 0x5B is 91, and 0x1F is the type within it.
    EXPECT_EQ(value, 0x5B1F);
    EXPECT_OK(response->get_address3(&value));
    EXPECT_EQ(value, 0x3C);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DeviceChannelTest, ConnectFindsNoDeviceAtAnotherAddress)
{
    const ChannelAnswer answer = channel.Connect(ConnectRequest(3));
    auto response = Make<_ConnectResponse, HartXml::ConnectResponse>(logger, answer.document);
    CComBSTR error;
    EXPECT_OK(response->get_CommunicationErrorString(&error));
    // The channel does answer here, with a document that carries the error; staying silent is a
    // separate case.
    EXPECT_EQ(error.str(), L"noConnection");
    EXPECT_FALSE(channel.IsConnected());

    // After command 6 moved the device to address 3, it is found there.
    device->Set(L"polling_address", std::int64_t{3});
    EXPECT_EQ(channel.Connect(ConnectRequest(3)).document.find(L"CommunicationError"), std::wstring::npos);
}

TEST_F(DeviceChannelTest, DataExchangeCarriesResponseCodeStatusAndData)
{
    const std::wstring reference = Connect();
    auto response = Exchange(1, reference);
    EXPECT_EQ(ErrorOf(response), L"(none)");
    HartStatusResponseType type = HartUnkownResponse;
    EXPECT_OK(response->get_DeviceStatusType(&type));
    EXPECT_EQ(type, HartCommandResponse);
    short code = -1, status = -1;
    EXPECT_OK(response->get_CommandResponse(&code));
    EXPECT_EQ(code, 0);
    EXPECT_OK(response->get_DeviceStatus(&status));
    EXPECT_EQ(status, 0);
    SAFEARRAY* data = nullptr;
    EXPECT_OK(response->get_CommunicationData(&data));
    // One byte for the unit, then a big-endian float: 0x41AC0000 is 21.5. The response code and
    // the device status are not among these bytes, as they have their own getters.
    EXPECT_EQ(Bytes(data), (std::vector<BYTE>{0x20, 0x41, 0xAC, 0x00, 0x00}));
    SafeArrayDestroy(data);

    // A write through an extended command, as the DTM sends it: command 31 with the number first.
    response = Exchange(31, reference, {0x03, 0x05, 0x04, 0xD2});
    EXPECT_OK(response->get_CommandResponse(&code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(device->Get(L"network_id"), DevSim::Value(std::int64_t{1234}));

    // An error reply carries no data element.
    response = Exchange(200, reference);
    EXPECT_OK(response->get_CommandResponse(&code));
    EXPECT_EQ(code, 64);
    VARIANT_BOOL available = VARIANT_TRUE;
    EXPECT_OK(response->get_IsCommunicationDataAvailable(&available));
    EXPECT_EQ(available, VARIANT_FALSE);
    EXPECT_TRUE(Errors().empty());
}

TEST_F(DeviceChannelTest, FaultsReachTheDtmAsTheFrameReportsThem)
{
    const std::wstring reference = Connect();
    // Each fault is injected right before the exchange that is to meet it.
    device->Inject(Fault::TimeOut());
    EXPECT_EQ(ErrorOf(Exchange(0, reference)), L"timeout");

    device->Inject(Fault::CommunicationStatus(0x88));
    auto response = Exchange(0, reference);
    HartStatusResponseType type = HartUnkownResponse;
    EXPECT_OK(response->get_DeviceStatusType(&type));
    // Bit 7 is set in 0x88, which in the first HART status byte marks a communication error
    // instead of a response code. The response therefore has to show the other status type, and
    // the value is read from CommunicationStatus.
    EXPECT_EQ(type, HartCommunicationStatus);
    short status = 0;
    EXPECT_OK(response->get_CommunicationStatus(&status));
    EXPECT_EQ(status, 0x88);

    device->Inject(Fault::Busy());
    response = Exchange(0, reference);
    short code = 0;
    EXPECT_OK(response->get_CommandResponse(&code));
    // Busy is an ordinary response code, 32, and not a communication error.
    EXPECT_EQ(code, 32);

    device->Inject(Fault::NoAnswer());
    EXPECT_FALSE(channel.Transaction(DataExchangeRequest(0, reference, {})).answered);
}

TEST_F(DeviceChannelTest, RequestsOutsideTheConnectionAreRefused)
{
    // Before a connect the missing connection is what gets reported, whatever the reference; a
    // wrong reference is named as such only while connected.
    EXPECT_EQ(ErrorOf(Exchange(0, L"any")), L"noConnection");
    const std::wstring reference = Connect();
    EXPECT_EQ(ErrorOf(Exchange(0, reference + L"x")), L"invalidCommunicationReference");
    // Cut off in the middle of a tag, so it cannot be parsed. The channel still has to answer with
    // a document the response class can read.
    const ChannelAnswer malformed = channel.Transaction(L"<FDT><DataExchangeRequest");
    ASSERT_TRUE(malformed.answered);
    EXPECT_EQ(ErrorOf(Make<_DataExchangeResponse, HartXml::DataExchangeResponse>(logger, malformed.document)),
              L"unknownError");
    // The successful connect above does not count as a device request either.
    EXPECT_EQ(device->RequestCount(), 0u) << "none of them reached the device";

    auto disconnect = Make<_DisconnectRequest, HartXml::DisconnectRequest>(logger, Template("DisconnectRequest.xml"));
    EXPECT_OK(disconnect->put_CommunicationReference(CComBSTR(reference)));
    const ChannelAnswer answer = channel.Disconnect(Built(disconnect));
    auto response = Make<_DisconnectResponse, HartXml::DisconnectResponse>(logger, answer.document);
    CComBSTR echoed;
    EXPECT_OK(response->get_CommunicationReference(&echoed));
    EXPECT_EQ(echoed.str(), reference);
    // The reference was valid a moment ago, yet the error is the missing connection and not an
    // invalid reference.
    EXPECT_EQ(ErrorOf(Exchange(0, reference)), L"noConnection");
}

TEST_F(DeviceChannelTest, TagWithMarkupCharactersKeepsTheResponseWellFormed)
{
    device->Set(L"tag", std::wstring(L"A&B<\"C>"));
    const ChannelAnswer answer = channel.Connect(ConnectRequest());
    auto response = Make<_ConnectResponse, HartXml::ConnectResponse>(logger, answer.document);
    CComBSTR tag;
    EXPECT_OK(response->get_tag(&tag));
    // Unescaped, these characters would break the answer's markup. The request still names
    // WREN0001, so the result also shows that the tag comes from the device.
    EXPECT_EQ(tag.str(), L"A&B<\"C>");
}

TEST_F(DeviceChannelTest, ConnectCanBeRefusedOrLeftUnanswered)
{
    channel.SetConnectSilent(true);
    EXPECT_FALSE(channel.Connect(ConnectRequest()).answered);
    // Silence is lifted before the error is set, so that each setting is seen alone.
    channel.SetConnectSilent(false);
    channel.SetConnectError(L"busy");
    const ChannelAnswer answer = channel.Connect(ConnectRequest());
    auto response = Make<_ConnectResponse, HartXml::ConnectResponse>(logger, answer.document);
    CComBSTR error;
    EXPECT_OK(response->get_CommunicationErrorString(&error));
    EXPECT_EQ(error.str(), L"busy");
    EXPECT_FALSE(channel.IsConnected());
}

}  // namespace
