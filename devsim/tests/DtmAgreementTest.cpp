// The simulated device and the DTM's HART layer agree on every field of every command of the
// shipped "HartConfiguration.xml": what the device sends, the DTM's device-to-host converters read
// as the device's state holds it; what the DTM's host-to-device converters write, the device
// stores as the value that was written.

#include "devsim/HartCommandLayouts.h"
#include "devsim/WrenCodes.h"
#include "devsim/WrenSimulator.h"

#include "DevSimTestSupport.h"

#include "hartlib/HartConfiguration.h"
#include "hartlib/HartDeviceToHostConverter.h"
#include "hartlib/HartHostToDeviceConverter.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>

namespace {

using DevSim::Bytes;
using DevSim::Value;
using DevSim::WrenSimulator;
using DtmLib::ConfigurationElementDefinition;
using DtmLib::DefinitionCast;
using HartLib::HartCommandDefinition;
using HartLib::HartParameterDefinition;
using wren::test::Parameters;
using wren::test::ToUtf8;

constexpr std::int64_t kUnitsPerSecond = 32000;

double AsDouble(const VARIANT& value)
{
    CComVariant number;
    if (FAILED(VariantChangeType(&number, &value, 0, VT_R8))) {
        return std::nan("");
    }
    return number.dblVal;
}

std::wstring AsText(const VARIANT& value)
{
    return value.vt == VT_BSTR && value.bstrVal ? value.bstrVal : L"(no text)";
}

// What the DTM should read for a field of the given type and format holding value.
void ExpectReadAs(const VARIANT& read, const Value& value, const HartParameterDefinition& parameter)
{
    const std::wstring type = parameter.GetType();
    if (type == L"PackedAscii" || type == L"String" || type == L"DATE") {
        EXPECT_EQ(ToUtf8(AsText(read)), ToUtf8(DevSim::AsText(value)));
    } else if (type == L"Time_Value" && parameter.GetFormat() == L"%H:%M:%S") {
        const std::int64_t seconds = DevSim::AsInteger(value) / kUnitsPerSecond;
        char text[32];
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
        EXPECT_EQ(ToUtf8(AsText(read)), text);
    } else if (type == L"Time_Value") {
        EXPECT_EQ(ToUtf8(parameter.GetFormat()), "%S");
        EXPECT_EQ(AsDouble(read), static_cast<double>(DevSim::AsInteger(value) / kUnitsPerSecond));
    } else if (type == L"Float") {
        const double expected = static_cast<float>(DevSim::AsReal(value));
        const double actual = AsDouble(read);
        EXPECT_TRUE(actual == expected || (std::isnan(actual) && std::isnan(expected))) << actual << " " << expected;
    } else {
        EXPECT_EQ(AsDouble(read), static_cast<double>(DevSim::AsInteger(value)));
    }
}

// The request bytes the DTM's read command sends: its constants, and the items it sends from its
// cache (the device's own values), converted as it converts them.
Bytes ReadRequest(const std::vector<HartParameterDefinition*>& request, const WrenSimulator& device,
                  HartLib::HostToDeviceConverterTable& converters)
{
    Bytes data;
    for (HartParameterDefinition* parameter : request) {
        CComVariant value(parameter->GetValue().c_str());
        if (!parameter->IsConstantParam()) {
            const Value own = *device.Get(parameter->GetName());
            value = std::holds_alternative<std::wstring>(own) ? CComVariant(DevSim::AsText(own).c_str())
                                                              : CComVariant(static_cast<int>(DevSim::AsInteger(own)));
        }
        DtmLib::HostToDeviceConverter& converter = *converters.at(parameter->GetType());
        converter._Length = static_cast<unsigned>(parameter->GetLength());
        converter._Format = parameter->GetFormat();
        std::vector<unsigned char> field;
        EXPECT_EQ(converter.Convert(value, &field), 1) << ToUtf8(parameter->GetName());
        data.insert(data.end(), field.begin(), field.end());
    }
    return data;
}

// The constant values of a request, in order.
std::vector<std::wstring> ConstantsOf(const std::vector<HartParameterDefinition*>& request)
{
    std::vector<std::wstring> constants;
    for (HartParameterDefinition* parameter : request) {
        if (parameter->IsConstantParam()) constants.push_back(parameter->GetValue());
    }
    return constants;
}

class DtmAgreementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::wstring path = wren::test::DataPath(L"HartConfiguration.xml");
        configuration.RegisterElementClasses();
        ASSERT_OK(configuration.LoadConfiguration(path));
        configuration.Initialize();
        ASSERT_OK(device.LoadCommands(path));
    }

    // The device commands of the file, with their only transaction.
    std::vector<std::pair<HartCommandDefinition*, ConfigurationElementDefinition*>> DeviceCommands(bool reads)
    {
        std::vector<std::pair<HartCommandDefinition*, ConfigurationElementDefinition*>> commands;
        for (ConfigurationElementDefinition* element : *configuration.GetChild(L"commandSection")->GetChildren()) {
            auto* command = DefinitionCast<HartCommandDefinition>(element);
            if (command != nullptr && !DevSim::IsDtmLocalCommandType(command->GetType()) &&
                command->GetType() != L"OperationReadCommand" && command->IsReadCommand() == reads) {
                commands.emplace_back(command, DtmLib::CommandDefinition::GetTransaction(command, L"transaction"));
            }
        }
        return commands;
    }

    // Sends data as the DTM does: an extended command through command 31 behind its number.
    DevSim::HartReply Send(const HartCommandDefinition& command, Bytes data)
    {
        const bool extended = command.GetType().rfind(L"TwoByte", 0) == 0;
        if (!extended) {
            return device.Exchange({command.GetCommandNumber(), std::move(data)});
        }
        data.insert(data.begin(), {static_cast<std::uint8_t>(command.GetCommandNumber() >> 8),
                                   static_cast<std::uint8_t>(command.GetCommandNumber() & 0xFF)});
        return device.Exchange({DevSim::kExtendedCommand, std::move(data)});
    }

    HartLib::HartConfiguration configuration;
    WrenSimulator device;
    HartLib::DeviceToHostConverterTable readers = HartLib::CreateDeviceToHostConverters();
    HartLib::HostToDeviceConverterTable writers = HartLib::CreateHostToDeviceConverters();
};

TEST_F(DtmAgreementTest, EveryReplyFieldReadsAsTheDeviceStateHoldsIt)
{
    for (auto [command, transaction] : DeviceCommands(true)) {
        SCOPED_TRACE(ToUtf8(command->GetName()));
        const auto reply = Parameters(DtmLib::TransactionDefinition::GetReply(transaction));
        const Bytes request =
            ReadRequest(Parameters(DtmLib::TransactionDefinition::GetRequest(transaction)), device, writers);

        // A command with parameter groups is sent once per group, its code as the only data byte;
        // the group's items are read through the reply parameters they name.
        std::vector<std::pair<Bytes, std::vector<std::pair<std::wstring, HartParameterDefinition*>>>> exchanges;
        if (DtmLib::ConfigurationElementList* groups =
                HartLib::HartTransactionDefinition::GetExtensionReply(transaction)) {
            for (ConfigurationElementDefinition* element : *groups) {
                auto* group = DefinitionCast<HartLib::ParameterGroupDefinition>(element);
                std::vector<std::pair<std::wstring, HartParameterDefinition*>> fields;
                for (HartParameterDefinition* item : Parameters(group->GetChildren())) {
                    for (HartParameterDefinition* layout : reply) {
                        if (layout->GetName() == item->GetType()) {
                            fields.emplace_back(item->GetName(), layout);
                        }
                    }
                }
                exchanges.emplace_back(Bytes{static_cast<std::uint8_t>(group->GetCode())}, fields);
            }
        } else {
            std::vector<std::pair<std::wstring, HartParameterDefinition*>> fields;
            for (HartParameterDefinition* parameter : reply) {
                fields.emplace_back(parameter->GetName(), parameter);
            }
            exchanges.emplace_back(request, fields);
        }

        // A further definition of a command the device answers from its own layout reads some of
        // its fields under other names: such a field holds the value of the device's field there.
        const std::set<std::wstring> carried = device.CarriedItems();
        auto stateOf = [&](const std::wstring& item, const HartParameterDefinition& field) -> std::optional<Value> {
            if (carried.count(item) != 0 || field.GetBitmask() != 0) return device.Get(item);
            const DevSim::CommandLayout* own =
                DevSim::FindHartLayout(static_cast<std::uint16_t>(command->GetCommandNumber()), false,
                                       ConstantsOf(Parameters(DtmLib::TransactionDefinition::GetRequest(transaction))));
            for (const DevSim::LayoutField& ownField :
                 own != nullptr ? own->reply : std::vector<DevSim::LayoutField>{}) {
                if (ownField.position == field.GetPosition() && ownField.length == field.GetLength())
                    return device.Get(ownField.item);
            }
            return device.Get(item);
        };

        for (const auto& [data, fields] : exchanges) {
            const DevSim::HartReply answer = Send(*command, data);
            ASSERT_EQ(answer.responseCode, 0);
            for (const auto& [item, parameter] : fields) {
                SCOPED_TRACE(ToUtf8(item));
                // The time stamp of command 9 is the device's clock (DeviceDataFactsTest).
                if (command->GetCommandNumber() == 9 && parameter->GetType() == L"Time_Value") continue;
                const auto end = static_cast<std::size_t>(parameter->GetPosition() + parameter->GetLength());
                ASSERT_LE(end, answer.data.size());
                const std::vector<unsigned char> field(answer.data.begin() + parameter->GetPosition(),
                                                       answer.data.begin() + static_cast<std::ptrdiff_t>(end));
                DtmLib::DeviceToHostConverter& converter = *readers.at(parameter->GetType());
                converter._Bitmask = parameter->GetBitmask();
                converter._ShiftRight = parameter->GetShiftRight();
                converter._ShiftLeft = parameter->GetShiftLeft();
                converter._Format = parameter->GetFormat();
                CComVariant read;
                ASSERT_EQ(converter.Convert(field, &read, parameter->GetBitPosition()), 1);
                const std::optional<Value> state = stateOf(item, *parameter);
                ExpectReadAs(read, state.value_or(Value(std::int64_t{0})), *parameter);
            }
        }
    }
}

// Values the Wren takes for the items whose values it checks before a write; other items count up.
std::optional<double> AcceptedValue(const std::wstring& item)
{
    static const std::pair<const wchar_t*, double> accepted[] = {
        {L"sensor1_digital_units", 33},
        {L"pv_range_units", 33},
        {L"loop_current_mode", 1},
        {L"compat_burst_trig_mode_", 1},
        {L"compat_burst_trig_class_", 0},
        {L"compat_burst_trig_units_", 33},
        {L"compat_burst_vars_", 3},
        {L"compat_burst_cmd_", 48},
        {L"compat_burst_mode_", 1},
        {L"join_mode", 1},
        {L"lowerRange_value", -10.0},  // a span of 22.5 degF, above the minimum (10 degC, 18 degF)
        {L"compat_update_per_", 3840000},
        {L"compat_max_update_per_", 3840000},  // 120 s in 1/32 ms
        {L"country_code", 0x4445},             // "DE"
        {L"sensor_1_type", 2},                 // another resistance thermometer: the units stay
        // An alert on the electronics temperature, which takes every temperature unit.
        {L"alert_5_var_assign", 1},
        {L"alert_6_var_assign", 1},
        {L"alert_7_var_assign", 1},
        {L"alert_8_var_assign", 1},
    };
    for (const auto& [prefix, value] : accepted) {
        if (item.rfind(prefix, 0) == 0) return value;
    }
    return std::nullopt;
}

// Another code the enumerated item takes than the one it holds.
std::optional<std::int64_t> AnotherCode(const std::wstring& item, std::int64_t held)
{
    for (const DevSim::EnumeratedItem& row : DevSim::EnumeratedItems()) {
        if (row.item != item) continue;
        for (const std::int64_t code : row.codes) {
            if (code != held) return code;
        }
    }
    return std::nullopt;
}

TEST_F(DtmAgreementTest, EveryWrittenFieldReachesTheDeviceState)
{
    for (auto [command, transaction] : DeviceCommands(false)) {
        SCOPED_TRACE(ToUtf8(command->GetName()));
        // New values for the items, as a user would enter them, and what the device keeps of them.
        Bytes data;
        std::vector<std::pair<std::wstring, Value>> expected;
        for (HartParameterDefinition* parameter : Parameters(DtmLib::TransactionDefinition::GetRequest(transaction))) {
            const std::wstring type = parameter->GetType();
            const int length = parameter->GetLength();
            CComVariant value;
            Value kept;
            if (parameter->IsConstantParam()) {
                value = CComVariant(parameter->GetValue().c_str());
            } else if (type == L"PackedAscii") {
                value = CComVariant(L"new 1");
                kept = std::wstring(L"NEW 1").append(static_cast<std::size_t>(length / 3 * 4 - 5), L' ');
            } else if (type == L"String") {
                // Zero-filled, the field ends with the text.
                value = CComVariant(L"new long tag");
                kept = std::wstring(L"new long tag");
            } else if (type == L"DATE") {
                value = CComVariant(L"12/24/2023");
                kept = std::wstring(L"12/24/2023");
            } else if (type == L"Float") {
                const double number = AcceptedValue(parameter->GetName()).value_or(12.5);
                value = CComVariant(number);
                kept = number;
            } else if (type == L"Time_Value") {
                value = CComVariant(120);  // seconds
                kept = std::int64_t{120 * kUnitsPerSecond};
            } else {
                const std::optional<double> accepted = AcceptedValue(parameter->GetName());
                const std::int64_t held = DevSim::AsInteger(*device.Get(parameter->GetName()));
                const std::int64_t number = accepted
                                                ? static_cast<std::int64_t>(*accepted)
                                                : AnotherCode(parameter->GetName(), held).value_or((held + 1) % 200);
                value = CComVariant(static_cast<int>(number));
                kept = number;
            }
            DtmLib::HostToDeviceConverter& converter = *writers.at(type);
            converter._Length = static_cast<unsigned>(length);
            converter._Format = parameter->GetFormat();
            converter._BitPosition = static_cast<BYTE>(parameter->GetBitPosition());
            std::vector<unsigned char> field;
            ASSERT_EQ(converter.Convert(value, &field), 1) << ToUtf8(parameter->GetName());
            data.insert(data.end(), field.begin(), field.end());
            if (!parameter->IsConstantParam()) {
                expected.emplace_back(parameter->GetName(), kept);
            }
        }
        const DevSim::HartReply answer = Send(*command, data);
        ASSERT_EQ(answer.responseCode, 0);
        for (const auto& [item, kept] : expected) {
            EXPECT_EQ(device.Get(item), kept) << ToUtf8(item);
        }
    }
}

}  // namespace
