// Range writes (command 35: units, upper and lower value) against the simulated Wren, in every unit
// a sensor takes: values are judged against the sensor limits in the units the same request sends,
// before anything goes out, and units written alone keep the physical range.

#include "frame/FrameCommands.h"

#include "FrameTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// A float as a HART request carries it: big-endian IEEE 754, upper-case hex.
std::string FloatHex(float value)
{
    char text[9] = {};
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(std::bit_cast<std::uint32_t>(value)));
    return text;
}

std::string UnitsHex(int code)
{
    char text[3] = {};
    std::snprintf(text, sizeof text, "%02X", code);
    return text;
}

// The data bytes of every command 35 request on the channel, from the frame's trace.
std::vector<std::string> RangeRequests(const std::string& trace)
{
    const std::regex request(
        "<DataExchangeRequest commandNumber=\"35\"[^>]*><fdt:CommunicationData byteArray=\""
        "([0-9A-Fa-f]*)\"");
    std::vector<std::string> sent;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), request); it != std::sregex_iterator(); ++it) {
        std::string bytes = (*it)[1].str();
        for (char& c : bytes) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        sent.push_back(bytes);
    }
    return sent;
}

class RangeWriteTest : public wren::test::RegisteredFrameTest {};

// A mV sensor (limits -10 to 100 mV) and a resistance sensor (0 to 2000 ohm), their range in their
// own units.
const std::vector<std::string> kMillivoltSensor = {
    "--device", "sensor_1_type=128",   "--device", "sensor1_digital_units=36", "--device", "pv_range_units=36",
    "--device", "upperRange_value=50", "--device", "lowerRange_value=0"};
const std::vector<std::string> kOhmSensor = {"--device", "sensor_1_type=0",    "--device", "sensor1_digital_units=37",
                                             "--device", "pv_range_units=37",  "--device", "upperRange_value=200",
                                             "--device", "lowerRange_value=20"};

TEST_F(RangeWriteTest, RangeIsJudgedAndKeptInTheUnitsSent)
{
    struct Case {
        const char* name;
        std::vector<std::string> device;  // the simulator's default: a Pt100, -200 to 850 degC, 0 to 100 degC
        std::vector<std::string> write;
        int units = 0;  // the request sent: units, upper, lower; units 0: nothing sent
        float upper = 0;
        float lower = 0;
        const char* said;  // in the frame's output
    };
    const Case cases[] = {
        // Units alone: the held range converted into them.
        {"degF alone",
         {},
         {"pv_range_units=33"},
         33,
         212.0f,
         32.0f,
         "pv_range_units: written: the range 0 to 100 degC converted to 32 to 212 degF"},
        {"degR alone",
         {},
         {"pv_range_units=34"},
         34,
         671.67f,
         491.67f,
         "the range 0 to 100 degC converted to 491.67 to 671.67 degR"},
        {"K alone",
         {},
         {"pv_range_units=35"},
         35,
         373.15f,
         273.15f,
         "the range 0 to 100 degC converted to 273.15 to 373.15 K"},
        {"degC alone, as held", {}, {"pv_range_units=32"}, 32, 100.0f, 0.0f, ""},
        {"degC alone from degF",
         {"--device", "pv_range_units=33", "--device", "upperRange_value=212", "--device", "lowerRange_value=32"},
         {"pv_range_units=32"},
         32,
         100.0f,
         0.0f,
         "the range 32 to 212 degF converted to 0 to 100 degC"},
        {"degC alone on a mV sensor",
         kMillivoltSensor,
         {"pv_range_units=32"},
         0,
         0,
         0,
         "upperRange_value 50 mV cannot be given in degC: write the range values with the units"},
        // Values with their units: judged in those units.
        {"degF with a value inside",
         {},
         {"pv_range_units=33", "upperRange_value=1500"},
         33,
         1500.0f,
         32.0f,
         "lowerRange_value 0 degC converted to 32 degF"},
        {"degF with a value outside",
         {},
         {"pv_range_units=33", "upperRange_value=1600"},
         0,
         0,
         0,
         "The upper range value must lie within the sensor limits, -328 to 1562 degF."},
        {"degR inside",
         {},
         {"pv_range_units=34", "lowerRange_value=140", "upperRange_value=2000"},
         34,
         2000.0f,
         140.0f,
         ""},
        {"K below the limits",
         {},
         {"pv_range_units=35", "lowerRange_value=50", "upperRange_value=373.15"},
         0,
         0,
         0,
         "The lower range value must lie within the sensor limits, 73.15 to 1123.15 K."},
        {"degC value alone outside",
         {},
         {"upperRange_value=1000"},
         0,
         0,
         0,
         "The upper range value must lie within the sensor limits, -200 to 850 degC."},
        {"degC value alone inside", {}, {"upperRange_value=800"}, 32, 800.0f, 0.0f, ""},
        {"mV inside", kMillivoltSensor, {"pv_range_units=36", "upperRange_value=90"}, 36, 90.0f, 0.0f, ""},
        {"mV outside", kMillivoltSensor, {"upperRange_value=5000"}, 0, 0, 0, "-10 to 100 mV"},
        {"ohm inside",
         kOhmSensor,
         {"pv_range_units=37", "lowerRange_value=10", "upperRange_value=300"},
         37,
         300.0f,
         10.0f,
         ""},
        {"ohm outside", kOhmSensor, {"upperRange_value=5000"}, 0, 0, 0, "0 to 2000 Ohm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"write"};
        args.insert(args.end(), c.write.begin(), c.write.end());
        args.insert(args.end(), {"--quiet", "--trace"});
        args.insert(args.end(), c.device.begin(), c.device.end());
        wren::test::File out{std::tmpfile()};
        const int exit = wren::frame::RunCommand(args, out.get(), out.get());
        const std::string text = wren::test::Contents(out.get());
        const std::vector<std::string> sent = RangeRequests(text);
        if (c.units == 0) {
            EXPECT_EQ(exit, wren::frame::kExitFailed);
            EXPECT_TRUE(sent.empty()) << sent.front();
        } else {
            EXPECT_EQ(exit, wren::frame::kExitOk) << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent.front(), UnitsHex(c.units) + FloatHex(c.upper) + FloatHex(c.lower));
        }
        if (*c.said != '\0') {
            EXPECT_NE(text.find(c.said), std::string::npos) << c.said;
        }
    }
}

// The Sensor screen (function 12) writes the Upper Range Value with the range units the device
// holds: judged in those units at Apply (the field takes a value that fits the limits in some
// units), a refused value sends nothing.
TEST_F(RangeWriteTest, SensorScreenJudgesTheRangeInTheUnitsItSends)
{
    struct Case {
        const char* typed;
        std::vector<std::string> device;
        const char* sent;  // the command 35 request; empty: none
    };
    const std::vector<std::string> fahrenheit = {"--device", "pv_range_units=33",  "--device", "upperRange_value=212",
                                                 "--device", "lowerRange_value=32"};
    const Case cases[] = {
        {"1600", {}, ""},                            // above 850 degC, though inside the limits in degR
        {"1500", fahrenheit, "2144BB800042000000"},  // inside -328 to 1562 degF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.device.empty() ? " degC" : " degF"));
        const std::filesystem::path script = folder.Path() / "range.script";
        std::ofstream(script) << "click 480 105\nkey END\n"
                              << "key BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\nkey BACK\n"
                              << "type " << c.typed << "\nkey TAB\nwait\npress Apply\nwait\nanswer buttonNo\n";
        std::vector<std::string> args = {"open", "12", "--quiet", "--trace", "--input", script.string()};
        args.insert(args.end(), c.device.begin(), c.device.end());
        wren::test::File out{std::tmpfile()};
        (void)wren::frame::RunCommand(args, out.get(), out.get());
        const std::string text = wren::test::Contents(out.get());
        const std::vector<std::string> sent = RangeRequests(text);
        if (*c.sent == '\0') {
            EXPECT_TRUE(sent.empty()) << sent.front();
        } else {
            ASSERT_EQ(sent.size(), 1u) << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
            EXPECT_EQ(sent.front(), c.sent);
        }
    }
}

}  // namespace
