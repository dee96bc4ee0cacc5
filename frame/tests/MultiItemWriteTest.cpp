// Writes of one item of a command that carries several, against the simulated Wren: the other
// items go back as the device holds them, byte for byte, also where the DTM cannot show them (a
// date that cannot exist, NaN, a code no entry names). The table is made from the generated HART
// configuration, so a command added to the catalogue is covered as it comes.

#include "frame/FrameCommands.h"
#include "frame/Session.h"

#include "FrameTestSupport.h"

#include "devsim/FieldCodec.h"
#include "devsim/WrenSimulator.h"

#include "platform/text/Utf8.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace utf8 = wren::utf8;

const std::string kData = std::string(WREN_LIBRARY_DIR) + "/data/";
constexpr int kExtendedCommand = 31;

std::string FileText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Attribute(const std::string& element, const std::string& name)
{
    std::smatch found;
    const std::regex pattern("\\s" + name + "=\"([^\"]*)\"");
    return std::regex_search(element, found, pattern) ? found[1].str() : std::string();
}

// A number attribute; 0 when there is none.
int Number(const std::string& text) { return text.empty() ? 0 : std::stoi(text, nullptr, 0); }

struct Field {
    std::string item;
    std::string type;
    int position = 0;
    int length = 0;
    bool sendsHeld = false;  // writes="false": the command is not the item's writer
};

struct Command {
    std::string name;
    int number = 0;
    bool extended = false;
    std::vector<Field> request;
};

// The generated configuration's write commands (their request fields that carry items) and the
// items some read command's reply carries.
struct Configuration {
    std::vector<Command> writes;
    std::set<std::string> readable;
    std::map<std::string, std::string> enumerationOf;       // item -> enumeration
    std::map<std::string, std::set<int>> enumerationCodes;  // enumeration -> codes
    std::map<std::string, std::string> accessOf;            // item -> access
};

Configuration LoadConfiguration()
{
    Configuration configuration;
    std::istringstream hart(FileText(kData + "HartConfiguration.xml"));
    std::string line;
    Command command;
    bool reads = false;
    std::string part;
    while (std::getline(hart, line)) {
        if (line.find("<command ") != std::string::npos) {
            command = Command{Attribute(line, "name"),
                              Number(Attribute(line, "commandNumber")),
                              Attribute(line, "type").rfind("TwoByte", 0) == 0,
                              {}};
            reads = Attribute(line, "type").find("Write") == std::string::npos;
        } else if (line.find("<request>") != std::string::npos) {
            part = "request";
        } else if (line.find("<reply>") != std::string::npos) {
            part = "reply";
        } else if (line.find("</transaction>") != std::string::npos) {
            part.clear();
        } else if (line.find("<param ") != std::string::npos && !part.empty()) {
            if (part == "reply" && reads) configuration.readable.insert(Attribute(line, "name"));
            if (part == "request" && !reads && Attribute(line, "isConstantParam") != "true") {
                command.request.push_back({Attribute(line, "name"), Attribute(line, "type"),
                                           Number(Attribute(line, "position")), Number(Attribute(line, "length")),
                                           Attribute(line, "writes") == "false"});
            }
        } else if (line.find("</command>") != std::string::npos && !reads && command.request.size() > 1) {
            configuration.writes.push_back(command);
        }
    }
    std::istringstream dtm(FileText(kData + "DtmConfiguration.xml"));
    std::string enumeration;
    while (std::getline(dtm, line)) {
        if (line.find("<dataItem ") != std::string::npos) {
            configuration.accessOf[Attribute(line, "name")] = Attribute(line, "access");
            if (!Attribute(line, "enumeration").empty()) {
                configuration.enumerationOf[Attribute(line, "name")] = Attribute(line, "enumeration");
            }
        } else if (line.find("<enumeration ") != std::string::npos) {
            enumeration = Attribute(line, "name");
        } else if (line.find("<enum ") != std::string::npos && !enumeration.empty()) {
            configuration.enumerationCodes[enumeration].insert(Number(Attribute(line, "code")));
        } else if (line.find("</enumeration>") != std::string::npos) {
            enumeration.clear();
        }
    }
    return configuration;
}

// A device value of the field that the DTM cannot show as an entry; empty when the type has none.
std::string UnshowableValue(const Configuration& configuration, const Field& field)
{
    if (field.type == "DATE") return "2/30/2020";
    if (field.type == "Float") return "nan";
    const auto enumeration = configuration.enumerationOf.find(field.item);
    if (field.type == "UInt8" && enumeration != configuration.enumerationOf.end()) {
        const std::set<int>& codes = configuration.enumerationCodes.at(enumeration->second);
        for (int code = 200; code < 256; ++code) {
            if (codes.count(code) == 0) return std::to_string(code);  // a code no entry names, a unit without label
        }
    }
    return {};
}

std::string Hex(const DevSim::Bytes& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// The data bytes of the last request of the command on the channel, from the frame's trace.
std::optional<std::string> SentBytes(const std::string& trace, const Command& command)
{
    const std::regex request(
        "<DataExchangeRequest commandNumber=\"(\\d+)\"[^>]*>"
        "<fdt:CommunicationData byteArray=\"([0-9A-Fa-f]*)\"");
    std::optional<std::string> last;
    for (auto it = std::sregex_iterator(trace.begin(), trace.end(), request); it != std::sregex_iterator(); ++it) {
        std::string bytes = (*it)[2].str();
        for (char& c : bytes) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const int number = std::stoi((*it)[1].str());
        if (command.extended ? number == kExtendedCommand && bytes.size() >= 4 &&
                                   std::stoi(bytes.substr(0, 4), nullptr, 16) == command.number
                             : number == command.number) {
            last = bytes;
        }
    }
    return last;
}

class MultiItemWriteTest : public wren::test::RegisteredFrameTest {};

// Each write command that carries several items, one item written (its own value again) on a
// device whose other items hold values the DTM cannot show: the request carries the other items'
// bytes as the device encodes what it holds. Commands with an item no command reads back (the join
// keys, the trim point) cannot be completed this way and are refused (see below).
TEST_F(MultiItemWriteTest, OtherItemsGoBackAsTheDeviceHoldsThem)
{
    const Configuration configuration = LoadConfiguration();
    ASSERT_FALSE(configuration.writes.empty());
    int checked = 0;
    for (const Command& command : configuration.writes) {
        SCOPED_TRACE(command.name);
        const Field* written = nullptr;
        bool completable = true;
        for (const Field& field : command.request) {
            if (configuration.readable.count(field.item) == 0) completable = false;
            if (written == nullptr && !field.sendsHeld && configuration.accessOf.at(field.item) == "ReadWrite" &&
                field.type != "DATE" && field.type != "Float" && field.type != "Time_Value") {
                written = &field;
            }
        }
        if (!completable || written == nullptr) continue;

        DevSim::WrenSimulator device;
        ASSERT_TRUE(SUCCEEDED(device.LoadCommands(utf8::ToWide(kData + "HartConfiguration.xml"))));
        std::vector<std::string> args = {"write", "", "--trace", "--quiet"};
        for (const Field& field : command.request) {
            const std::string value = UnshowableValue(configuration, field);
            if (&field == written || value.empty()) continue;
            ASSERT_EQ(wren::frame::SetDeviceItem(device, utf8::ToWide(field.item), utf8::ToWide(value)), "");
            args.push_back("--device");
            args.push_back(field.item + "=" + value);
        }
        const std::optional<DevSim::Value> own = device.Get(utf8::ToWide(written->item));
        ASSERT_TRUE(own);
        args[1] = written->item + "=" + utf8::FromWide(DevSim::AsText(*own));

        wren::test::File out{std::tmpfile()};
        (void)wren::frame::RunCommand(args, out.get(), out.get());
        const std::string trace = wren::test::Contents(out.get());
        const std::optional<std::string> sent = SentBytes(trace, command);
        if (!sent) {
            ADD_FAILURE() << "no request of the command on the channel:\n"
                          << trace.substr(trace.size() > 4000 ? trace.size() - 4000 : 0);
            continue;
        }
        for (const Field& field : command.request) {
            if (&field == written) continue;
            DevSim::Bytes held(field.length);
            ASSERT_TRUE(DevSim::EncodeField({utf8::ToWide(field.type), field.length},
                                            *device.Get(utf8::ToWide(field.item)), held, 0));
            const std::size_t at = 2 * static_cast<std::size_t>(field.position);
            ASSERT_LE(at + 2 * held.size(), sent->size());
            EXPECT_EQ(sent->substr(at, 2 * held.size()), Hex(held))
                << field.item << " (" << field.type << ") went out other than the device holds it";
        }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

// A write of part of a command whose other items cannot be read back says which items go with it.
TEST_F(MultiItemWriteTest, PartOfACommandThatCannotBeCompletedNamesTheItemsToWriteWithIt)
{
    struct Case {
        const char* assignment;
        const char* refusal;
    };
    const Case cases[] = {
        {"join_key_1=5",
         "join_key_1: not written: command 768 (Write_Join_Key) also carries join_key_2, join_key_3 and join_key_4, "
         "which cannot be read from the device: write join_key_1 together with them"},
        {"sensor_1_trim_units=32",
         "sensor_1_trim_units: not written: command 82 (Write_Device_Variable_Trim_Point) also carries "
         "sensor_trim_point_supported and sensor_1_trim_point, which cannot be read from the device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.assignment);
        wren::test::File out{std::tmpfile()};
        const int exit = wren::frame::RunCommand({"write", c.assignment, "--quiet", "--trace"}, out.get(), out.get());
        const std::string text = wren::test::Contents(out.get());
        EXPECT_EQ(exit, wren::frame::kExitFailed) << text;
        EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
        EXPECT_EQ(text.find("<DataExchangeRequest commandNumber=\"82\""), std::string::npos) << "sent";
        EXPECT_EQ(text.find("byteArray=\"0300"), std::string::npos) << "sent";  // command 768 through 31
    }
}

// Command 79 gives the simulated value the units the device reads the variable in; units that
// cannot be read are not guessed: nothing is sent.
TEST_F(MultiItemWriteTest, SimulatedValueGoesInTheUnitsTheDeviceHolds)
{
    struct Case {
        std::vector<std::string> device;
        const char* sent;  // the request's first three bytes (selector, code, units); empty: none sent
    };
    const Case cases[] = {
        {{"--device", "sensor1_digital_units=33"}, "020121"},  // degF
        {{"--device", "sensor1_digital_units=35"}, "020123"},  // K
        {{}, "020120"},                                        // degC
        {{"--device-code", "33=64"}, ""},                      // the units' read refused
    };
    const Command command{"Write_Device_Variable_Sensor", 79, false, {}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        std::vector<std::string> args = {
            "write",  "sensor_write_dev_var_code=1", "sensor1_digital_value=55.5", "sensor1PDQ_LS_DFS=192", "--trace",
            "--quiet"};
        args.insert(args.end(), c.device.begin(), c.device.end());
        wren::test::File out{std::tmpfile()};
        const int exit = wren::frame::RunCommand(args, out.get(), out.get());
        const std::string trace = wren::test::Contents(out.get());
        const std::optional<std::string> sent = SentBytes(trace, command);
        if (*c.sent == '\0') {
            EXPECT_EQ(exit, wren::frame::kExitFailed);
            EXPECT_FALSE(sent) << *sent;
            EXPECT_NE(trace.find("also carries sensor1_digital_units, which could not be read"), std::string::npos)
                << trace;
        } else {
            EXPECT_EQ(exit, wren::frame::kExitOk);
            ASSERT_TRUE(sent);
            EXPECT_EQ(sent->substr(0, 6), c.sent);
        }
    }
}

}  // namespace
