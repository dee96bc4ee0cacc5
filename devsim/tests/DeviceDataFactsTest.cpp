// Facts about the Wren's data that its methods and screens rely on, held against the generated
// "DtmConfiguration.xml" and "HartConfiguration.xml" and against the simulated device: a later
// catalogue or simulator change that contradicts one of them fails here, naming the fact.

#include "DevSimTestSupport.h"

#include "devsim/WrenSimulator.h"
#include "hartlib/HartCommand.h"
#include "platform/threading/Clock.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using DevSim::WrenSimulator;
using wren::test::DataPath;
using wren::test::ToUtf8;

CComPtr<IXMLDOMDocument2> Load(const wchar_t* name)
{
    CComPtr<IXMLDOMDocument2> document;
    EXPECT_OK(CreateXmlDocument(&document));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    EXPECT_OK(document->load(CComVariant(DataPath(name).c_str()), &loaded));
    EXPECT_EQ(loaded, VARIANT_TRUE) << ToUtf8(name);
    return document;
}

// The texts of the nodes (attributes) the query selects, in document order.
std::vector<std::wstring> Texts(IXMLDOMDocument2* document, const std::wstring& query)
{
    std::vector<std::wstring> texts;
    CComPtr<IXMLDOMNodeList> nodes;
    if (FAILED(document->selectNodes(CComBSTR(query.c_str()), &nodes)) || !nodes) return texts;
    long count = 0;
    nodes->get_length(&count);
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        CComBSTR text;
        if (SUCCEEDED(nodes->get_item(i, &node)) && node && SUCCEEDED(node->get_text(&text))) {
            texts.emplace_back(text ? static_cast<const wchar_t*>(text) : L"");
        }
    }
    return texts;
}

class DeviceDataFactsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_OK(device.LoadCommands(DataPath(L"HartConfiguration.xml"))); }

    // Sends a command as the DTM does (an extended one through command 31).
    DevSim::HartReply Send(std::uint16_t command, DevSim::Bytes data)
    {
        return device.Exchange({command, std::move(data)});
    }

    CComPtr<IXMLDOMDocument2> dtm = Load(L"DtmConfiguration.xml");
    CComPtr<IXMLDOMDocument2> hart = Load(L"HartConfiguration.xml");
    WrenSimulator device;
};

// Response codes of the commands, as the methods and the frame test their statuses.
TEST_F(DeviceDataFactsTest, ResponseCodesHaveTheStatusTheMethodsTest)
{
    struct Fact {
        int command;
        int code;
        std::uint32_t status;
        const char* why;
    };
    const Fact facts[] = {
        {109, 8, 0x0400000Fu, "update period increased: the default configuration accepts it for the burst modes"},
        {108, 8, 0x0400000Cu, "burst condition conflict: accepted for the burst command"},
        {107, 8, 0x0400000Cu, "burst condition conflict: accepted for the burst variables"},
        {104, 8, 0x0400000Cu, "burst condition conflict: accepted for the burst trigger"},
        {103, 8, 0x0400000Du, "update times adjusted: the write tells it, the update rate methods take it"},
        {773, 8, 0x0400000Eu, "network ID change pending: the join goes on to verify the join mode"},
        {155, 8, 0x04000007u, "engineering units changed: the sensor configuration ends on its success page"},
        {155, 65, 0x800000F0u, "invalid sensor type: the sensor configuration asks for the type again"},
        {155, 66, 0x800000F1u, "invalid connection: the sensor configuration asks for the connection again"},
        {34, 8, 0x04000015u, "damping set to the nearest possible value: the write tells it"},
        {92, 11, 0x800000C0u, "a trend of a device variable the device does not have"},
        {71, 10, 0x80000107u, "a lock code the device does not have"},
        {151, 65, 0x80000151u, "a power mode the device does not have"},
        {149, 65, 0x80000135u, "an alert mode the device does not have"},
    };
    const auto& statuses = HartLib::HartCommand::SharedCommandStatusMap();
    for (const Fact& fact : facts) {
        SCOPED_TRACE(std::to_string(fact.command) + " code " + std::to_string(fact.code) + ": " + fact.why);
        const std::vector<std::wstring> names =
            Texts(hart, L"//command[@commandNumber='" + std::to_wstring(fact.command) +
                            L"']/responseCodes/responseCode[@code='" + std::to_wstring(fact.code) + L"']/@name");
        ASSERT_FALSE(names.empty()) << "no command names the code";
        for (const std::wstring& name : names) {
            const auto status = statuses.find(name);
            ASSERT_NE(status, statuses.end()) << ToUtf8(name);
            EXPECT_EQ(status->second.GetCode(), fact.status) << ToUtf8(name);
        }
    }
}

// The default configuration writes the burst trigger units from the sensor type: the device takes
// the units its sensor measures in, and the enumeration of the trigger units names them.
TEST_F(DeviceDataFactsTest, BurstTriggerUnitsOfEachSensorTypeAreNamedAndTaken)
{
    struct Fact {
        int sensorType;
        int connection;
        std::uint8_t units;
        const char* family;
    };
    const Fact facts[] = {
        {0, 2, 37, "resistance: ohms"}, {128, 2, 36, "millivolt: millivolts"},   {250, 250, 250, "no sensor: not used"},
        {1, 3, 250, "RTD: not used"},   {129, 2, 250, "thermocouple: not used"},
    };
    for (const Fact& fact : facts) {
        SCOPED_TRACE(fact.family);
        EXPECT_EQ(Texts(dtm, L"//enumeration[@name='trigger_units']/enum[@code='" + std::to_wstring(fact.units) +
                                 L"']/@label")
                      .size(),
                  1u)
            << "the trigger units enumeration has no entry for " << int(fact.units);
        device.Set(L"sensor_1_type", DevSim::Value(std::int64_t{fact.sensorType}));
        device.Set(L"sensor_1_connection", DevSim::Value(std::int64_t{fact.connection}));
        // Command 104: message 0, continuous, no classification, the units, level 0.0.
        const DevSim::HartReply reply = Send(104, {0, 0, 0, fact.units, 0, 0, 0, 0});
        EXPECT_EQ(reply.responseCode, 0) << "the device refused the units " << int(fact.units);
        EXPECT_EQ(DevSim::AsInteger(*device.Get(L"compat_burst_trig_units_0")), fact.units);
    }
}

// The trigger-mode conditions name the commands a burst message may publish: each has its entry in
// the burst command enumeration, and the device publishes it.
TEST_F(DeviceDataFactsTest, BurstCommandsOfTheTriggerModeConditionsAreNamedAndTaken)
{
    const int commands[] = {1, 2, 3, 9, 33, 48, 90, 93, 178, 769, 778};
    for (const int command : commands) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Texts(dtm, L"//enumeration[@name='burst_command_enum']/enum[@code='" + std::to_wstring(command) +
                                 L"']/@label")
                      .size(),
                  1u);
        // Command 108: the command number, message 0.
        const DevSim::HartReply reply =
            Send(108, {static_cast<std::uint8_t>(command >> 8), static_cast<std::uint8_t>(command & 0xFF), 0});
        EXPECT_EQ(reply.responseCode, 0) << "the device refused to publish it";
        EXPECT_EQ(DevSim::AsInteger(*device.Get(L"compat_burst_cmd_0")), command);
    }
}

// Every command 9 the DTM sends is answered as a HART 7 device answers it: the extended device
// status, eight bytes a requested device variable, then the four-byte time stamp of slot 0's
// reading: the device's clock (1/32 ms from its start) when it was taken, which moves on with the
// clock when the reading changes.
TEST_F(DeviceDataFactsTest, DeviceVariablesWithStatusEndWithTheTimeStampOfTheReadings)
{
    std::vector<DevSim::Bytes> requests;
    for (const std::wstring& command : Texts(hart, L"//command[@commandNumber='9']/@name")) {
        DevSim::Bytes request;
        for (const std::wstring& code :
             Texts(hart, L"//command[@name='" + command + L"']/transaction/request/param/@value")) {
            request.push_back(static_cast<std::uint8_t>(std::stoi(code)));
        }
        requests.push_back(request);
    }
    ASSERT_GE(requests.size(), 3u);
    const auto stampOf = [](const DevSim::Bytes& data) {
        return static_cast<std::uint32_t>(data[data.size() - 4]) << 24 | data[data.size() - 3] << 16 |
               data[data.size() - 2] << 8 | data[data.size() - 1];
    };
    for (const DevSim::Bytes& request : requests) {
        SCOPED_TRACE(wren::test::Hex(request));
        const DevSim::HartReply reply = Send(9, request);
        ASSERT_EQ(reply.responseCode, 0);
        ASSERT_EQ(reply.data.size(), 1 + 8 * request.size() + 4);
        for (std::size_t slot = 0; slot < request.size(); ++slot) {
            EXPECT_EQ(reply.data[1 + 8 * slot], request[slot]) << "slot " << slot << " names its device variable";
        }
        EXPECT_EQ(stampOf(reply.data), 0u) << "readings unchanged since the device started";
    }
    // The sensor (variable 2) reads another temperature 1.5 s later.
    wren::ManualClockForTesting clock;
    const DevSim::Bytes sensorFirst = {2, 3, 1, 0};
    clock.Advance(1500);
    EXPECT_EQ(stampOf(Send(9, sensorFirst).data), 0u) << "still the same readings";
    device.SetSensorInput(30.0);
    const std::uint32_t taken = stampOf(Send(9, sensorFirst).data);
    EXPECT_GE(taken, 1500u * 32u) << "taken after the clock moved on";
    clock.Advance(2000);
    EXPECT_EQ(stampOf(Send(9, sensorFirst).data), taken) << "the same readings keep their time";
    device.SetSensorInput(31.0);
    EXPECT_EQ(stampOf(Send(9, sensorFirst).data), taken + 2000u * 32u);
}

// Ranges the methods check before they write: the item refuses the same values.
TEST_F(DeviceDataFactsTest, ItemRangesAreThoseTheMethodsCheck)
{
    struct Fact {
        const wchar_t* item;
        const wchar_t* min;
        const wchar_t* max;
    };
    const Fact facts[] = {
        {L"network_id", L"1", L"36863"},  // the join page refuses 0 and 36864
    };
    for (const Fact& fact : facts) {
        SCOPED_TRACE(ToUtf8(fact.item));
        const std::wstring validator = L"/configuration/dataItemSection/dataItem[@name='" + std::wstring(fact.item) +
                                       L"']/validators/validator[@name='rangeValidation']";
        EXPECT_EQ(Texts(dtm, validator + L"/@min"), std::vector<std::wstring>{fact.min});
        EXPECT_EQ(Texts(dtm, validator + L"/@max"), std::vector<std::wstring>{fact.max});
    }
}

// A fresh device is in the factory state the default configuration writes, so the wireless update
// rate, which needs event notification off, offers its choice on a device out of the box.
TEST_F(DeviceDataFactsTest, FreshDeviceHasTheFactoryStateOfTheDefaultConfiguration)
{
    struct Fact {
        const wchar_t* item;
        std::int64_t value;
    };
    const Fact facts[] = {
        {L"event_notification_control_n", 0},
        {L"compat_burst_mode_2", 0},
        {L"compat_burst_trig_mode_0", 0},
        {L"power_mode", 0},
        {L"calibrator_mode", 0},
    };
    for (const Fact& fact : facts) {
        const std::optional<DevSim::Value> value = device.Get(fact.item);
        ASSERT_TRUE(value) << ToUtf8(fact.item);
        EXPECT_EQ(DevSim::AsInteger(*value), fact.value) << ToUtf8(fact.item);
    }
}

}  // namespace
