// Whole sessions of the built DTM in the reference frame against the simulated device: the values
// the DTM reads are the device's, writes reach the device and read back, a busy device is asked
// again, a time-out and a wrong device are reported, and the saved state starts a new session.

#include "frame/FrameCommands.h"
#include "frame/FrameText.h"
#include "frame/Session.h"

#include "FrameTestSupport.h"

#include "DtmLib/logging/BlockEntryLog.h"
#include "devsim/WrenCodes.h"
#include "hartlib/HartConfiguration.h"
#include "hartlib/HartDefinitions.h"

#include "platform/registry/RegKey.h"
#include "platform/tests/TempRegistry.h"
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using DevSim::Value;
using wren::frame::DeviceFault;
using wren::frame::ItemReading;
using wren::frame::Session;
using wren::frame::SessionOptions;
using wren::test::File;

std::wstring TrimmedEnd(std::wstring text)
{
    while (!text.empty() && text.back() == L' ') text.pop_back();
    return text;
}

// Whether the text the DTM shows is the device's value.
bool Shows(const std::wstring& shown, const DevSim::Value& value)
{
    wchar_t* end = nullptr;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        const long long number = std::wcstoll(shown.c_str(), &end, 10);
        // Times are kept in 1/32 ms and shown in seconds.
        constexpr long long kUnitsPerSecond = 32000;
        return !shown.empty() && *end == L'\0' && (number == *integer || number * kUnitsPerSecond == *integer);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        const double number = std::wcstod(shown.c_str(), &end);
        return !shown.empty() && *end == L'\0' &&
               (static_cast<float>(number) == static_cast<float>(*real) || (std::isnan(number) && std::isnan(*real)));
    }
    return TrimmedEnd(shown) == TrimmedEnd(std::get<std::wstring>(value));
}

class SessionTest : public wren::test::RegisteredFrameTest {
protected:
    std::unique_ptr<Session> Connected(SessionOptions options = {})
    {
        auto session =
            std::make_unique<Session>(std::move(options), wren::frame::FrameConsole{sink.get(), sink.get(), true});
        EXPECT_TRUE(session->Start()) << Output();
        EXPECT_TRUE(session->Connect()) << Output();
        return session;
    }

    const ItemReading* Find(const std::vector<ItemReading>& readings, const std::wstring& name)
    {
        for (const ItemReading& reading : readings) {
            if (reading.name == name) return &reading;
        }
        return nullptr;
    }
};

// Every item of the list that the device carries is shown as the device holds it.
void ExpectDeviceValues(const std::vector<std::wstring>& list, const std::vector<ItemReading>& readings,
                        Session& session)
{
    std::size_t compared = 0;
    for (const std::wstring& name : list) {
        SCOPED_TRACE(wren::frame::Narrow(name));
        const auto reading = std::find_if(readings.begin(), readings.end(),
                                          [&](const ItemReading& candidate) { return candidate.name == name; });
        ASSERT_NE(reading, readings.end());
        const std::optional<DevSim::Value> value = session.Device().Get(name);
        if (!value) continue;  // an item the device does not carry
        EXPECT_TRUE(reading->ok());
        EXPECT_TRUE(Shows(reading->value, *value)) << wren::frame::Narrow(reading->value);
        ++compared;
    }
    EXPECT_GT(compared, 20u);
}

TEST_F(SessionTest, UploadedValuesAreTheDevicesAndTheSessionEndsCleanly)
{
    std::unique_ptr<Session> session = Connected();
    const std::vector<std::wstring> list = session->UploadList();
    ASSERT_GT(list.size(), 20u);
    session->Device().Set(L"descriptor", std::wstring(L"UPLOADED"));
    ASSERT_EQ(session->Upload(), Session::Transfer::Done) << Output();
    EXPECT_GT(session->Frame().progressShown, 0);
    const auto uploaded = session->ReadOffline(list);
    ASSERT_TRUE(uploaded) << Output();
    ExpectDeviceValues(list, *uploaded, *session);
    EXPECT_TRUE(session->Disconnect()) << Output();
    EXPECT_TRUE(session->Save((folder.Path() / "wren.dtm").string())) << Output();
    EXPECT_TRUE(session->Release()) << Output();
    EXPECT_TRUE(session->Frame().errorMessages.empty()) << Output();
    EXPECT_EQ(session->ChannelCounts().connects, 1u);
    EXPECT_EQ(session->ChannelCounts().disconnects, 1u);
}

TEST_F(SessionTest, ValuesReadOnlineAreTheDevices)
{
    std::unique_ptr<Session> session = Connected();
    const std::vector<std::wstring> list = session->UploadList();
    const auto readings = session->Read(list);
    ASSERT_TRUE(readings) << Output();
    ExpectDeviceValues(list, *readings, *session);
}

TEST_F(SessionTest, DownloadWritesTheDataSetIntoTheDevice)
{
    std::unique_ptr<Session> session = Connected();
    ASSERT_EQ(session->Upload(), Session::Transfer::Done) << Output();
    session->Device().Set(L"descriptor", std::wstring(L"CHANGED"));
    const int progress = session->Frame().progressShown;
    ASSERT_EQ(session->Download(), Session::Transfer::Done) << Output();
    EXPECT_GT(session->Frame().progressShown, progress);
    EXPECT_EQ(TrimmedEnd(DevSim::AsText(*session->Device().Get(L"descriptor"))), L"TEMPERATURE");
}

// A full upload sends each command once: the items one reply carries are taken from it, and a
// read after the upload asks the device again.
TEST_F(SessionTest, UploadSentACommandOncePerItem)
{
    std::unique_ptr<Session> session = Connected();
    DevSim::WrenSimulator& device = session->Device();
    const std::vector<std::wstring> list = session->UploadList();
    device.ResetCounters();
    ASSERT_EQ(session->Upload(), Session::Transfer::Done) << Output();
    EXPECT_EQ(device.RequestCount(), device.DistinctRequestCount());
    EXPECT_EQ(device.RequestCount(13), 1u);  // tag, descriptor and date: one reply
    const auto uploaded = session->ReadOffline(list);
    ASSERT_TRUE(uploaded) << Output();
    ExpectDeviceValues(list, *uploaded, *session);

    device.ResetCounters();
    device.Set(L"loop_current", 12.5);
    const auto readings = session->Read({L"loop_current"});
    ASSERT_TRUE(readings) << Output();
    EXPECT_TRUE(Shows(readings->at(0).value, 12.5)) << wren::frame::Narrow(readings->at(0).value);
    EXPECT_EQ(device.RequestCount(), 1u);
}

// A command that fails during an upload fails every item it carries with one exchange (busy is
// resent by the transaction manager's own rule, not per item).
TEST_F(SessionTest, UploadResentAFailedCommandPerItem)
{
    struct Case {
        const char* label;
        DevSim::Fault fault;
        std::size_t sent;
    };
    const Case cases[] = {
        {"64", DevSim::Fault::HartResponseCode(64), 1},
        {"busy", DevSim::Fault::Busy(), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<Session> session = Connected();
        DevSim::WrenSimulator& device = session->Device();
        device.ResetCounters();
        device.Inject(c.fault, DevSim::WrenSimulator::kEveryTime, 15);
        EXPECT_EQ(session->Upload(), Session::Transfer::Failed) << Output();
        EXPECT_EQ(device.RequestCount(15), c.sent);
        ASSERT_EQ(session->Frame().errorMessages.size(), 1u) << Output();
        const std::wstring& message = session->Frame().errorMessages.front();
        std::size_t failed = 0;
        for (std::size_t at = message.find(L"Read failed for"); at != std::wstring::npos;
             at = message.find(L"Read failed for", at + 1)) {
            ++failed;
        }
        EXPECT_GT(failed, 1u) << wren::frame::Narrow(message);
        device.ClearFaults();
        EXPECT_TRUE(session->Release()) << Output();
    }
}

// A download sends each write command once (the reads of the items its checks compare with may
// repeat).
TEST_F(SessionTest, DownloadSentAWriteCommandTwice)
{
    std::unique_ptr<Session> session = Connected();
    ASSERT_EQ(session->Upload(), Session::Transfer::Done) << Output();
    DevSim::WrenSimulator& device = session->Device();
    device.ResetCounters();
    ASSERT_EQ(session->Download(), Session::Transfer::Done) << Output();
    ASSERT_FALSE(device.WriteCommandsReceived().empty());
    for (const std::uint16_t command : device.WriteCommandsReceived()) {
        EXPECT_EQ(device.RequestCount(command), device.DistinctRequestCount(command)) << command;
    }
}

TEST_F(SessionTest, WrittenValuesReachTheDeviceAndReadBack)
{
    std::unique_ptr<Session> session = Connected();
    const std::vector<std::pair<std::wstring, std::wstring>> values = {{L"tag", L"TT-101"}, {L"pv_damping", L"2.5"}};
    ASSERT_TRUE(session->Write(values)) << Output();
    EXPECT_EQ(TrimmedEnd(DevSim::AsText(*session->Device().Get(L"tag"))), L"TT-101");
    EXPECT_EQ(DevSim::AsReal(*session->Device().Get(L"pv_damping")), 2.5);
    const auto readings = session->Read({L"tag", L"pv_damping"});
    ASSERT_TRUE(readings) << Output();
    EXPECT_EQ(TrimmedEnd(Find(*readings, L"tag")->value), L"TT-101");
    EXPECT_EQ(Find(*readings, L"pv_damping")->value, L"2.5");
    // A value the item cannot take, or that its validator refuses, is refused before anything is
    // sent: the device keeps every value of the write, the valid ones too.
    for (const wchar_t* refused : {L"fast", L"-5", L"33"}) {
        EXPECT_FALSE(session->Write({{L"tag", L"NOT-SENT"}, {L"pv_damping", refused}}));
        EXPECT_EQ(DevSim::AsReal(*session->Device().Get(L"pv_damping")), 2.5);
        EXPECT_EQ(TrimmedEnd(DevSim::AsText(*session->Device().Get(L"tag"))), L"TT-101");
    }
    EXPECT_NE(Output().find("cannot write pv_damping: The damping must be between 0 and 32 seconds."),
              std::string::npos)
        << Output();
}

TEST_F(SessionTest, SingleDeviceAccessReadsAndWritesItemsByName)
{
    std::unique_ptr<Session> session = Connected();
    const auto items = session->SingleDeviceItems();
    ASSERT_TRUE(items) << Output();
    ASSERT_FALSE(items->empty());
    std::vector<std::wstring> names;
    for (const wren::frame::SingleDeviceItem& item : *items) names.push_back(item.name);
    const auto readings = session->SingleDeviceRead(names);
    ASSERT_TRUE(readings) << Output();
    for (const ItemReading& reading : *readings) {
        SCOPED_TRACE(wren::frame::Narrow(reading.name));
        const std::optional<DevSim::Value> value = session->Device().Get(reading.name);
        ASSERT_TRUE(value);
        EXPECT_TRUE(reading.ok());
        if (std::holds_alternative<double>(*value)) {
            EXPECT_TRUE(Shows(reading.value, *value)) << wren::frame::Narrow(reading.value);
        }
    }
    ASSERT_TRUE(session->SingleDeviceWrite({{L"descriptor", L"SINGLE <&> DEV"}, {L"pv_damping", L"4.25"}})) << Output();
    EXPECT_EQ(TrimmedEnd(DevSim::AsText(*session->Device().Get(L"descriptor"))), L"SINGLE <&> DEV");
    EXPECT_EQ(DevSim::AsReal(*session->Device().Get(L"pv_damping")), 4.25);
    // A value that a validator refuses is not sent, nor are the others of the write.
    EXPECT_FALSE(session->SingleDeviceWrite({{L"descriptor", L"NOT SENT"}, {L"pv_damping", L"33"}}));
    EXPECT_EQ(DevSim::AsReal(*session->Device().Get(L"pv_damping")), 4.25);
    EXPECT_EQ(TrimmedEnd(DevSim::AsText(*session->Device().Get(L"descriptor"))), L"SINGLE <&> DEV");
    EXPECT_NE(Output().find("cannot write pv_damping: The damping"), std::string::npos) << Output();
    // A read-only item is refused; an item the DTM does not offer is reported before anything is sent.
    EXPECT_FALSE(session->SingleDeviceWrite({{L"device_id", L"5"}}));
    EXPECT_EQ(DevSim::AsInteger(*session->Device().Get(L"device_id")), 1715004);
    EXPECT_FALSE(session->SingleDeviceRead({L"no_such_item"}));
    EXPECT_NE(Output().find("the DTM offers no item no_such_item"), std::string::npos);
}

TEST_F(SessionTest, BusyDeviceIsAskedAgain)
{
    std::unique_ptr<Session> session = Connected();
    session->Device().ResetCounters();
    session->Device().Inject(DevSim::Fault::Busy(), 2);
    const auto readings = session->Read({L"tag"});
    ASSERT_TRUE(readings) << Output();
    EXPECT_TRUE(readings->at(0).ok());
    EXPECT_EQ(readings->at(0).value.substr(0, 8), L"WREN0001");
    EXPECT_EQ(session->Device().RequestCount(), 3u) << "two busy answers, then the read";
}

TEST_F(SessionTest, DeviceThatTimesOutIsReported)
{
    std::unique_ptr<Session> session = Connected();
    session->Device().Inject(DevSim::Fault::TimeOut(), DevSim::WrenSimulator::kEveryTime);
    const auto readings = session->Read({L"tag"});
    EXPECT_TRUE(!readings || !readings->at(0).ok()) << "read although every request timed out";
    bool reported = false;
    for (const std::wstring& message : session->Frame().errorMessages) {
        reported = reported || message.find(L"Timeout") != std::wstring::npos;
    }
    EXPECT_TRUE(reported) << Output();
    session->Device().ClearFaults();
    EXPECT_TRUE(session->Release()) << Output();
}

TEST_F(SessionTest, WrongDeviceIsReportedInvalid)
{
    SessionOptions options;
    options.wrongDevice = true;
    Session session(std::move(options), {sink.get(), sink.get(), true});
    ASSERT_TRUE(session.Start()) << Output();
    EXPECT_FALSE(session.Connect());
    EXPECT_TRUE(session.IsInvalidDevice());
    EXPECT_FALSE(session.Frame().errorMessages.empty());
    EXPECT_NE(Output().find("invalid"), std::string::npos);
    EXPECT_TRUE(session.Release()) << Output();
}

// One device answer on every road: written with write, the single-device write and a download;
// a command the device did not carry out (64, 7, busy) fails on each and leaves the device as it
// was, a warning (code 14 of command 35: span too small, the values applied) succeeds on each.
TEST_F(SessionTest, CommandNotImplementedWasReportedAsSuccess)
{
    struct Case {
        const char* label;
        std::uint16_t command;
        std::optional<DevSim::Fault> fault;
        const wchar_t* item;
        const wchar_t* value;
        double written;
        bool applied;
        const char* message;  // what a refused write says
    };
    const Case cases[] = {
        {"0", 34, std::nullopt, L"pv_damping", L"7", 7.0, true, ""},
        {"64 on 34", 34, DevSim::Fault::HartResponseCode(64), L"pv_damping", L"7", 7.0, false,
         "cannot write pv_damping: command 34 (Write_Primary_Variable_Damping_Value) refused with response code 64, "
         "The device does not implement the command; it carried pv_damping"},
        {"7 on 34", 34, DevSim::Fault::HartResponseCode(7), L"pv_damping", L"7", 7.0, false,
         "refused with response code 7, in write protect mode"},
        {"busy on 34", 34, DevSim::Fault::Busy(), L"pv_damping", L"7", 7.0, false, "cannot write pv_damping"},
        {"14 on 35", 35, DevSim::Fault::HartResponseCode(14), L"upperRange_value", L"150", 150.0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<Session> session = Connected();
        ASSERT_EQ(session->Upload(), Session::Transfer::Done) << Output();
        DevSim::WrenSimulator& device = session->Device();
        const double before = DevSim::AsReal(*device.Get(c.item));
        if (c.fault) device.Inject(*c.fault, DevSim::WrenSimulator::kEveryTime, c.command);
        auto applied = [&] {
            const bool changed = DevSim::AsReal(*device.Get(c.item)) == c.written;
            device.Set(c.item, before);
            return changed;
        };

        EXPECT_EQ(session->Write({{c.item, c.value}}), c.applied) << Output();
        EXPECT_EQ(applied(), c.applied) << "write";
        EXPECT_NE(Output().find(c.message), std::string::npos) << Output();
        EXPECT_EQ(session->SingleDeviceWrite({{c.item, c.value}}), c.applied) << Output();
        EXPECT_EQ(applied(), c.applied) << "single-device write";
        // The download writes back what the upload read.
        device.Set(c.item, c.written);
        EXPECT_EQ(session->Download() == Session::Transfer::Done, c.applied) << Output();
        EXPECT_EQ(DevSim::AsReal(*device.Get(c.item)) == before, c.applied) << "download";
        device.ClearFaults();
        EXPECT_TRUE(session->Release()) << Output();
    }
}

// A read whose one command fails still gives the values of its other commands.
TEST_F(SessionTest, OneFailedCommandHidTheOtherValuesOfTheRead)
{
    std::unique_ptr<Session> session = Connected();
    session->Device().Inject(DevSim::Fault::HartResponseCode(64), DevSim::WrenSimulator::kEveryTime, 15);
    const auto readings = session->Read({L"pv_damping", L"tag"});
    ASSERT_TRUE(readings) << Output();
    ASSERT_EQ(readings->size(), 2u);
    EXPECT_FALSE(Find(*readings, L"pv_damping")->ok());
    EXPECT_EQ(static_cast<std::uint32_t>(Find(*readings, L"pv_damping")->status), 0x8000022Du);
    ASSERT_TRUE(Find(*readings, L"tag")->ok());
    EXPECT_EQ(Find(*readings, L"tag")->value.substr(0, 8), L"WREN0001");
    session->Device().ClearFaults();
}

// From the command line: the exit code and the message agree with what the device did.
// The reply fields of the shipped commands that hold part of a byte (a mask and shift), by item,
// and the one-byte fields of the process-variable read (command 33).
struct ShippedFields {
    std::vector<std::wstring> masked;
    std::vector<std::wstring> processVariableBytes;
};

ShippedFields ShippedOneByteFields()
{
    HartLib::HartConfiguration configuration;
    configuration.RegisterElementClasses();
    EXPECT_EQ(configuration.LoadConfiguration(WREN_LIBRARY_DIR L"/data/HartConfiguration.xml"), S_OK);
    configuration.Initialize();
    ShippedFields fields;
    for (DtmLib::ConfigurationElementDefinition* element : *configuration.GetChild(L"commandSection")->GetChildren()) {
        const auto* command = DtmLib::DefinitionCast<HartLib::HartCommandDefinition>(element);
        if (command == nullptr || !command->IsReadCommand()) continue;
        DtmLib::ConfigurationElementDefinition* transaction =
            DtmLib::CommandDefinition::GetTransaction(command, L"transaction");
        DtmLib::ConfigurationElementList* reply = DtmLib::TransactionDefinition::GetReply(transaction);
        if (reply == nullptr) continue;
        if (DtmLib::ConfigurationElementList* groups =
                HartLib::HartTransactionDefinition::GetExtensionReply(transaction)) {
            for (DtmLib::ConfigurationElementDefinition* groupElement : *groups) {
                for (DtmLib::ConfigurationElementDefinition* item : *groupElement->GetChildren()) {
                    const auto* layout =
                        DtmLib::DefinitionCast<DtmLib::ParameterDefinition>(reply->Find(item->GetType()));
                    if (layout != nullptr && layout->GetLength() == 1)
                        fields.processVariableBytes.push_back(item->GetName());
                }
            }
            continue;
        }
        for (DtmLib::ConfigurationElementDefinition* parameterElement : *reply) {
            const auto* parameter = DtmLib::DefinitionCast<DtmLib::ParameterDefinition>(parameterElement);
            if (parameter != nullptr && (parameter->GetBitmask() != 0 || parameter->GetShiftRight() != 0)) {
                fields.masked.push_back(parameter->GetName());
            }
        }
    }
    return fields;
}

// The process-variable read shares its one-byte converter with every other command: after any
// masked field, its units and variable codes are still the device's whole bytes.
TEST_F(SessionTest, ProcessVariableBytesReadAfterEveryMaskedFieldAreTheDevices)
{
    const ShippedFields fields = ShippedOneByteFields();
    ASSERT_GE(fields.processVariableBytes.size(), 8u);
    ASSERT_GT(fields.masked.size(), 20u);
    std::unique_ptr<Session> session = Connected();
    for (const std::wstring& masked : fields.masked) {
        if (!session->Device().Get(masked)) continue;  // a field that is no item of the device
        SCOPED_TRACE("after " + wren::frame::Narrow(masked));
        ASSERT_TRUE(session->Read({masked})) << Output();
        const std::size_t exchanges = session->Device().RequestCount(33);
        const auto readings = session->Read(fields.processVariableBytes);
        ASSERT_TRUE(readings) << Output();
        EXPECT_GT(session->Device().RequestCount(33), exchanges) << "answered without asking the device";
        for (const std::wstring& name : fields.processVariableBytes) {
            const ItemReading* reading = Find(*readings, name);
            ASSERT_NE(reading, nullptr) << wren::frame::Narrow(name);
            EXPECT_TRUE(reading->ok()) << wren::frame::Narrow(name);
            EXPECT_TRUE(Shows(reading->value, *session->Device().Get(name)))
                << wren::frame::Narrow(name) << " read as " << wren::frame::Narrow(reading->value);
        }
    }
}

TEST_F(SessionTest, CommandLineWritesReportWhatTheDeviceDid)
{
    struct Case {
        std::vector<std::string> args;
        int exit;
        const char* message;
    };
    const Case cases[] = {
        {{"write", "pv_damping=7", "--device-code", "34=64"},
         wren::frame::kExitFailed,
         "The device does not implement the command"},
        {{"write", "upperRange_value=150", "--device-code", "35=14"}, wren::frame::kExitOk, "upperRange_value = 150"},
        // Write-only items are written and not read back.
        {{"write", "join_key_1=1", "join_key_2=2", "join_key_3=3", "join_key_4=4", "tag=TT-7"},
         wren::frame::kExitOk,
         "join_key_4: written (write-only, not read back)\ntag = TT-7"},
        // A refused write names the user's item and not the fields read to complete the request.
        {{"write", "join_shed_time=60", "--device-code", "771=3"},
         wren::frame::kExitFailed,
         "(Force_Join_Mode) refused with response code 3"},
        {{"write", "join_shed_time=99999999"}, wren::frame::kExitFailed, "cannot write join_shed_time"},
        // Text that the field cannot hold is refused, not altered.
        {{"write", "message=h\xC3\xA9llo~{x}"}, wren::frame::kExitFailed, "the character '\xC3\xA9' cannot be sent"},
        {{"write", "--device-code", "34=300"}, wren::frame::kExitUsage, "--device-code takes COMMAND=CODE"},
        {{"write", "--device-code", "34=slow"}, wren::frame::kExitUsage, "--device-code takes COMMAND=CODE"},
        {{"write", "--device-code", "busy"}, wren::frame::kExitUsage, "--device-code takes COMMAND=CODE"},
        // A fault by name meets every request of the command, and only of that command.
        {{"write", "pv_damping=7", "--device-code", "34=busy"}, wren::frame::kExitFailed, "pv_damping"},
        {{"write", "pv_damping=7", "--device-code", "34=time-out"}, wren::frame::kExitFailed, "pv_damping"},
        {{"write", "pv_damping=7", "--device-code", "35=busy"}, wren::frame::kExitOk, "pv_damping = 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.at(1));
        File out{std::tmpfile()};
        std::vector<std::string> args = c.args;
        args.push_back("--quiet");
        EXPECT_EQ(wren::frame::RunCommand(args, out.get(), out.get()), c.exit);
        const std::string text = wren::test::Contents(out.get());
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        if (c.args.at(1).rfind("join_shed_time", 0) == 0) {
            EXPECT_EQ(text.find("join_mode"), std::string::npos) << text;
        }
    }
}

// A warning (code 8 of command 33: update failure) failed the upload and single-device reads while
// a plain read gave the value: every road now keeps the value and tells the warning.
TEST_F(SessionTest, CommandLineReadsKeepTheValueTheDeviceGaveWithAWarning)
{
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::vector<const char*> present;
        std::vector<const char*> absent;
    };
    const Case cases[] = {
        {{"read", "sensor1_digital_units"},
         wren::frame::kExitOk,
         {"sensor1_digital_units = 32\n", "sensor1_digital_units: read with a warning: Update failure"},
         {"failed"}},
        // A single-device answer cannot carry the warning: the value is answered bad, never as healthy.
        {{"read", "--single-device", "sensor1_digital_units"},
         wren::frame::kExitFailed,
         {"sensor1_digital_units: not read: answered bad: invalidValue"},
         {"sensor1_digital_units = 32"}},
        {{"upload"},
         wren::frame::kExitOk,
         {"\nsensor1_digital_units = 32\n", "Read with a warning for Sensor Units"},
         {"failed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.front() + " " + c.args.back());
        File out{std::tmpfile()};
        std::vector<std::string> args = c.args;
        for (const char* option : {"--device-code", "33=8", "--quiet"}) args.push_back(option);
        const int exit = wren::frame::RunCommand(args, out.get(), out.get());
        const std::string text = wren::test::Contents(out.get());
        EXPECT_EQ(exit, c.exit) << text;
        for (const char* expected : c.present) EXPECT_NE(text.find(expected), std::string::npos) << text;
        for (const char* unexpected : c.absent) EXPECT_EQ(text.find(unexpected), std::string::npos) << text;
    }
}

// Floats print as their items format them (they printed with twenty decimals): online, through
// single-device access, after a write and from the offline data set.
TEST_F(SessionTest, CommandLineFloatsPrintAsTheirItemsFormatThem)
{
    struct Case {
        std::vector<std::string> args;
        const char* printed;
    };
    const Case cases[] = {
        {{"read", "pv_damping", "loop_current", "--device", "pv_damping=0.1", "--device", "loop_current=12.3456"},
         "pv_damping = 0.10\nloop_current = 12.346\n"},
        {{"read", "--single-device", "pv_damping", "--device", "pv_damping=0.1"}, "pv_damping = 0.10\n"},
        {{"write", "pv_damping=2.5"}, "pv_damping = 2.50\n"},
        {{"upload", "--device", "pv_damping=0.1"}, "\npv_damping = 0.10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.at(0) + " " + c.args.at(1));
        File out{std::tmpfile()};
        std::vector<std::string> args = c.args;
        args.push_back("--quiet");
        EXPECT_EQ(wren::frame::RunCommand(args, out.get(), out.get()), wren::frame::kExitOk);
        const std::string text = wren::test::Contents(out.get());
        EXPECT_NE(text.find(c.printed), std::string::npos) << text;
        EXPECT_EQ(text.find("0000000"), std::string::npos) << text;
    }
}

TEST_F(SessionTest, SavedStateStartsTheNextSession)
{
    const std::string saved = (folder.Path() / "wren.dtm").string();
    {
        std::unique_ptr<Session> session = Connected();
        ASSERT_TRUE(session->Save(saved)) << Output();
    }
    SessionOptions options;
    options.loadFile = saved;
    Session loaded(options, {sink.get(), sink.get(), true});
    ASSERT_TRUE(loaded.Start()) << Output();
    const auto offline = loaded.ReadOffline({L"device_type"});
    ASSERT_TRUE(offline) << Output();
    EXPECT_TRUE(offline->at(0).ok());
    EXPECT_TRUE(loaded.Release());

    // A state file that is not one is reported, and nothing is started from it.
    std::ofstream(saved, std::ios::binary | std::ios::trunc) << "not a saved DTM";
    Session broken(options, {sink.get(), sink.get(), true});
    EXPECT_FALSE(broken.Start());
    EXPECT_NE(Output().find("load failed"), std::string::npos) << Output();
}

// What the DTM checks before a write reaches the device: a code that an enumerated item does not
// take is refused with the codes it takes on each write road, before anything is sent; the range
// values are held to the sensor limits the device holds, in its units.
class WriteChecksTest : public SessionTest {
protected:
    // What the console got since the last call.
    std::string NewOutput()
    {
        const std::string all = Output();
        const std::string added = all.substr(std::min(seen, all.size()));
        seen = all.size();
        return added;
    }

    std::size_t seen = 0;
};

// Every item of the catalogue's table: the DTM refuses the lowest code the device does not take,
// says which codes it takes, and sends no write at all.
TEST_F(WriteChecksTest, ACodeAnEnumeratedItemDoesNotTakeIsRefusedBeforeAnythingIsSent)
{
    std::unique_ptr<Session> session = Connected();
    DevSim::WrenSimulator& device = session->Device();
    device.ResetCounters();
    for (const DevSim::EnumeratedItem& row : DevSim::EnumeratedItems()) {
        const std::string item = wren::frame::Narrow(row.item);
        SCOPED_TRACE(item);
        const std::int64_t code = DevSim::FirstCodeNotTakenForTesting(row, DevSim::AsInteger(*device.Get(row.item)));
        EXPECT_FALSE(session->Write({{row.item, std::to_wstring(code)}}));
        const std::string said = NewOutput();
        EXPECT_NE(said.find("cannot write " + item + ": " + std::to_string(code) + " is no code "), std::string::npos)
            << said;
        EXPECT_NE(said.find("; it takes " + std::to_string(row.codes.front()) + " ("), std::string::npos) << said;
    }
    EXPECT_EQ(device.WriteCommandsReceived(), std::vector<std::uint16_t>{});
    EXPECT_TRUE(session->Release()) << Output();
}

// The other roads: single-device access refuses the value with the reason, and a download of a
// data set that holds a code the device does not take writes nothing; a code the device holds
// although its enumeration lacks it is written back unchanged.
TEST_F(WriteChecksTest, EveryWriteRoadRefusesTheCodeAndKeepsTheDevicesOwn)
{
    const std::string saved = (folder.Path() / "other-device.dtm").string();
    {
        // A data set uploaded from a device that was given a power mode this Wren does not have.
        std::unique_ptr<Session> session = Connected();
        session->Device().Set(L"power_mode", Value(std::int64_t{7}));
        ASSERT_EQ(session->Upload(), Session::Transfer::Done) << Output();
        // Its own code goes back as it is.
        EXPECT_TRUE(session->Write({{L"power_mode", L"7"}})) << Output();
        EXPECT_TRUE(session->Save(saved)) << Output();
        EXPECT_TRUE(session->Release()) << Output();
    }
    SessionOptions options;
    options.loadFile = saved;
    std::unique_ptr<Session> session = Connected(options);
    DevSim::WrenSimulator& device = session->Device();
    device.ResetCounters();
    NewOutput();
    EXPECT_EQ(session->Download(), Session::Transfer::Failed);
    EXPECT_NE(NewOutput().find("(power_mode) '7': 7 is no code Power Mode takes; it takes 0 ("), std::string::npos)
        << Output();
    EXPECT_FALSE(session->SingleDeviceWrite({{L"alert_6_mode", L"4"}}));
    EXPECT_NE(NewOutput().find("4 is no code"), std::string::npos) << Output();
    EXPECT_EQ(device.WriteCommandsReceived(), std::vector<std::uint16_t>{});
    EXPECT_EQ(DevSim::AsInteger(*device.Get(L"power_mode")), 0);
    EXPECT_TRUE(session->Release()) << Output();
}

// The range values against the limits the device holds: a resistance thermometer in degC, degF
// and Kelvin, a thermocouple, and limits the device narrowed. Inside them the device takes the
// value; outside, the DTM refuses it with the limits in the units of the range.
TEST_F(WriteChecksTest, RangeValuesAreHeldToTheDevicesSensorLimitsInItsUnits)
{
    struct Case {
        const char* label;
        std::vector<std::pair<std::wstring, Value>> device;  // the device's state
        const wchar_t* item;
        const wchar_t* value;
        const char* refusal;  // null: written
    };
    const std::vector<std::pair<std::wstring, Value>> degF = {{L"sensor1_digital_units", Value(std::int64_t{33})},
                                                              {L"pv_range_units", Value(std::int64_t{33})}};
    const std::vector<std::pair<std::wstring, Value>> kelvin = {{L"pv_range_units", Value(std::int64_t{35})},
                                                                {L"lowerRange_value", Value(300.0)}};
    const std::vector<std::pair<std::wstring, Value>> typeK = {{L"sensor_1_type", Value(std::int64_t{132})},
                                                               {L"sensor_1_connection", Value(std::int64_t{2})},
                                                               {L"sensor1_upper_sensor_limit", Value(1372.0)},
                                                               {L"sensor1_lower_sensor_limit", Value(-180.0)}};
    const std::vector<std::pair<std::wstring, Value>> narrowed = {{L"sensor1_upper_sensor_limit", Value(500.0)}};
    const Case cases[] = {
        {"RTD degC inside", {}, L"upperRange_value", L"850", nullptr},
        {"RTD degC above",
         {},
         L"upperRange_value",
         L"851",
         "The upper range value must lie within the sensor limits, -200 to 850 degC."},
        {"RTD degC below",
         {},
         L"lowerRange_value",
         L"-201",
         "The lower range value must lie within the sensor limits, -200 to 850 degC."},
        {"RTD degF inside", degF, L"upperRange_value", L"1000", nullptr},
        {"RTD degF above", degF, L"upperRange_value", L"1600",
         "The upper range value must lie within the sensor limits, -328 to 1562 degF."},
        {"RTD Kelvin inside", kelvin, L"upperRange_value", L"1000", nullptr},
        {"RTD Kelvin below", kelvin, L"lowerRange_value", L"-250",
         "The lower range value must lie within the sensor limits, 73.15 to 1123.15 K."},
        {"thermocouple K inside", typeK, L"upperRange_value", L"1300", nullptr},
        {"thermocouple K above", typeK, L"upperRange_value", L"1400",
         "The upper range value must lie within the sensor limits, -180 to 1372 degC."},
        {"narrowed inside", narrowed, L"upperRange_value", L"450", nullptr},
        {"narrowed above", narrowed, L"upperRange_value", L"600",
         "The upper range value must lie within the sensor limits, -200 to 500 degC."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SessionOptions options;
        for (const auto& [item, value] : c.device) {
            options.deviceValues.emplace_back(item, DevSim::AsText(value));
        }
        std::unique_ptr<Session> session = Connected(options);
        DevSim::WrenSimulator& device = session->Device();
        device.ResetCounters();
        NewOutput();
        EXPECT_EQ(session->Write({{c.item, c.value}}), c.refusal == nullptr) << Output();
        if (c.refusal != nullptr) {
            EXPECT_NE(NewOutput().find(c.refusal), std::string::npos) << Output();
            EXPECT_EQ(device.WriteCommandsReceived(), std::vector<std::uint16_t>{});
        } else {
            EXPECT_DOUBLE_EQ(DevSim::AsReal(*device.Get(c.item)), std::stod(wren::frame::Narrow(c.value)));
        }
        EXPECT_TRUE(session->Release()) << Output();
    }
}

// The save wrote PATH.partial and renamed it over PATH: a symbolic link became a file of its own
// (its target kept the old state), and a FIFO or a device node was replaced.
TEST_F(SessionTest, SaveWritesThroughALinkKeepsTheModeAndReplacesNoSpecialFile)
{
    const std::filesystem::path target = folder.Path() / "target.dtm";
    std::ofstream(target) << "old";
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    const std::filesystem::path link = folder.Path() / "link.dtm";
    std::filesystem::create_symlink("target.dtm", link);
    const std::filesystem::path fifo = folder.Path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    Session session(SessionOptions{}, {sink.get(), sink.get(), true});
    ASSERT_TRUE(session.Start()) << Output();
    ASSERT_TRUE(session.Save(link.string())) << Output();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_GT(std::filesystem::file_size(target), 100u);
    EXPECT_EQ(
        std::filesystem::status(target).permissions() & std::filesystem::perms::all,
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);

    EXPECT_FALSE(session.Save(fifo.string()));
    EXPECT_NE(Output().find("fifo is a FIFO, not a regular file: it was not replaced"), std::string::npos) << Output();
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(session.Release()) << Output();
    // Nothing written beside them stays.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 3);
}

}  // namespace

// The frame links its own copy of the framework library: its scope traces (the value formats,
// the channel components) wrote into the DTM's log although EnableFunctionLog was 0. They follow
// the DTM's setting.
TEST_F(SessionTest, TheFramesOwnScopeTracesFollowTheFunctionLogSetting)
{
    const struct {
        const wchar_t* setting;  // null: not set
        bool traced;
    } cases[] = {{L"0", false}, {L"1", true}, {L"true", false}, {nullptr, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.setting != nullptr ? wren::frame::Narrow(row.setting) : "not set");
        CRegKey key;
        ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Pellimore\\DTMWrenRev1"), ERROR_SUCCESS);
        if (row.setting != nullptr) {
            ASSERT_EQ(key.SetStringValue(L"EnableFunctionLog", row.setting), ERROR_SUCCESS);
        } else {
            (void)key.DeleteValue(L"EnableFunctionLog");
        }
        DtmLib::SetFunctionLogEnabled(!row.traced);
        Session session(SessionOptions{}, wren::frame::FrameConsole{sink.get(), sink.get(), true});
        EXPECT_TRUE(session.Start()) << Output();
        EXPECT_EQ(DtmLib::IsFunctionLogEnabled(), row.traced);
        EXPECT_TRUE(session.Release()) << Output();
    }
    DtmLib::SetFunctionLogEnabled(true);
}

// The DTM gives a silent device up after its transaction time-out (15 s); the frame went on
// waiting for the channel's own, much later time-out, and the command ended only after 50 s. The
// channel here waits far longer than the bound, and the bound is far above the DTM's time-out, which
// a loaded machine stretches (30 s seen at a load of 30 on eight cores).
TEST_F(SessionTest, ACommandAgainstASilentDeviceEndsWhenTheDtmGivesUp)
{
    constexpr auto kChannelTimeOut = std::chrono::minutes(30);
    constexpr auto kBound = std::chrono::minutes(5);
    const auto start = std::chrono::steady_clock::now();
    const int exit = wren::frame::RunCommand(
        {"read", "tag", "--silent", "1", "--channel-time-out",
         std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(kChannelTimeOut).count())},
        sink.get(), sink.get());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_NE(exit, wren::frame::kExitOk) << "the device never answered the identity read";
    EXPECT_LT(took, kBound) << Output();
}
