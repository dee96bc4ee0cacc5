/*
 * Checks how the HART configuration is loaded from XML and indexed, so that an item name leads to
 * the command that reads it and the command that writes it. The fixture registers the element
 * classes, loads the file and calls Initialize. The tests then ask for commands by item name, or
 * walk from the command section through a transaction to its request and reply parameters and
 * check the attributes parsed there. The last two tests build their own configuration, to show
 * what the lookups give when the file is missing or has no command section.
 */
#include "hartlib/HartConfiguration.h"

#include "testsupport/LogCapture.h"

#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using HartLib::HartCommandDefinition;
using HartLib::HartConfiguration;
using HartLib::HartParameterDefinition;
using wren::test::LogCapture;

// The name is appended directly, so HARTLIB_TESTDATA has to be a wide string that ends with a path
// separator.
std::wstring DataPath(const wchar_t* name) { return std::wstring(HARTLIB_TESTDATA) + name; }

std::wstring NameOf(const HartCommandDefinition* command)
{
    // Turning null into a text lets a lookup that finds nothing be compared like the others, and a
    // failed check then prints a readable name instead of crashing.
    return command != nullptr ? command->GetName() : L"(none)";
}

// The small fixture configuration, loaded and indexed as the HART device DTM does it.
class HartConfigurationFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The classes are registered before loading so that the XML elements can be created as
        // HART types, and Initialize comes last because it works on the loaded elements. A failed
        // load ends SetUp here, and GoogleTest then skips the test body.
        _Configuration->RegisterElementClasses();
        ASSERT_OK(_Configuration->LoadConfiguration(DataPath(L"HartConfiguration.xml")));
        _Configuration->Initialize();
    }

    // The command section itself is not checked for null, so this needs a configuration that has
    // one. The result is null when the element is not a HART command.
    HartCommandDefinition* Command(const wchar_t* name) const
    {
        return DtmLib::DefinitionCast<HartCommandDefinition>(
            _Configuration->GetChild(L"commandSection")->GetChild(name));
    }

    // The list is "request" or "reply". No step on the way is checked, so the command, its
    // transaction and the list must exist in the test data; only the final cast may give null.
    HartParameterDefinition* Parameter(const wchar_t* command, const wchar_t* list, const wchar_t* name) const
    {
        DtmLib::ConfigurationElementDefinition* transaction = Command(command)->GetChild(L"transaction");
        return DtmLib::DefinitionCast<HartParameterDefinition>(transaction->GetChild(list)->GetChild(name));
    }

    std::unique_ptr<HartConfiguration> _Configuration = std::make_unique<HartConfiguration>();
};

TEST_F(HartConfigurationFixture, FindsTheReadCommandOfAnItem)
{
    EXPECT_EQ(NameOf(_Configuration->GetReadCommandDefinition(L"pv_units")), L"Read_PV");
    EXPECT_EQ(NameOf(_Configuration->GetReadCommandDefinition(L"loop_current")), L"Read_Dynamic_Variables");
    EXPECT_EQ(NameOf(_Configuration->GetReadCommandDefinition(L"device_variable_value")), L"Read_Device_Variable");
    EXPECT_EQ(NameOf(_Configuration->GetReadCommandDefinition(L"sensor_status")), L"Read_Sensor_Information");
    EXPECT_EQ(NameOf(_Configuration->GetReadCommandDefinition(L"rtd_wires")), L"Read_Sensor_Information");
    EXPECT_EQ(NameOf(_Configuration->GetReadCommandDefinition(L"no_such_item")), L"(none)");
}

TEST_F(HartConfigurationFixture, ItemDeliveredByTwoReadCommandsIsReadByTheLaterOne)
{
    // Read_PV carries pv in its reply as well, but the index keeps one read command per item and
    // the later registration replaces the earlier one.
    EXPECT_EQ(NameOf(_Configuration->GetReadCommandDefinition(L"pv")), L"Read_Dynamic_Variables");
}

TEST_F(HartConfigurationFixture, WriteCommandRepliesAreNotRead)
{
    // Write_PV_Units has no "operation": a write command, whose reply reads nothing.
    EXPECT_EQ(NameOf(_Configuration->GetReadCommandDefinition(L"echoed_units")), L"(none)");
    EXPECT_FALSE(Command(L"Write_PV_Units")->IsReadCommand());
    EXPECT_FALSE(Command(L"Write_Trim")->IsReadCommand());  // "Read" is not "read"
}

TEST_F(HartConfigurationFixture, FindsTheWriteCommandOfAnItem)
{
    EXPECT_EQ(NameOf(_Configuration->GetWriteCommandDefinition(L"pv_units")), L"Write_PV_Units");
    // pv can be read but is in no write command's request. The two lookups are separate, so a read
    // command is not offered as a way to write.
    EXPECT_EQ(NameOf(_Configuration->GetWriteCommandDefinition(L"pv")), L"(none)");
    EXPECT_EQ(NameOf(_Configuration->GetWriteCommandDefinition(L"no_such_item")), L"(none)");
}

TEST_F(HartConfigurationFixture, ReadCommandRequestParameterDoesNotBecomeTheWriteCommand)
{
    // In the request of a read command and of a later write command.
    EXPECT_EQ(NameOf(_Configuration->GetWriteCommandDefinition(L"device_variable_code")), L"Write_Device_Variable");
    // In the request of a write command and of a later read command: still the write command.
    EXPECT_EQ(NameOf(_Configuration->GetWriteCommandDefinition(L"trim_point")), L"Write_Trim");
    // Only in the request of a read command: no write command at all.
    EXPECT_EQ(NameOf(_Configuration->GetWriteCommandDefinition(L"read_only_selector")), L"(none)");
}

TEST_F(HartConfigurationFixture, ExtensionReplyGroupsAreRegisteredInOrder)
{
    DtmLib::ConfigurationElementDefinition* transaction = Command(L"Read_Sensor_Information")->GetChild(L"transaction");
    // The groups come back in a list whose order matters here: the front one is taken as the RTD
    // group and the back one as the thermocouple group.
    DtmLib::ConfigurationElementList* groups = HartLib::HartTransactionDefinition::GetExtensionReply(transaction);
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->size(), 2u);
    auto* rtd = DtmLib::DefinitionCast<HartLib::ParameterGroupDefinition>(groups->GetList().front());
    auto* thermocouple = DtmLib::DefinitionCast<HartLib::ParameterGroupDefinition>(groups->GetList().back());
    ASSERT_NE(rtd, nullptr);
    ASSERT_NE(thermocouple, nullptr);
    EXPECT_EQ(rtd->GetCode(), 12);
    EXPECT_EQ(thermocouple->GetCode(), -1);
    // Both classes offer this accessor, and comparing the pointers shows that they return the same
    // list and not a copy.
    EXPECT_EQ(HartLib::HartCommandDefinition::GetExtensionReply(transaction), groups);

    // Both groups hold "sensor_type": the later group's parameter is the registered one.
    auto* later = DtmLib::DefinitionCast<HartParameterDefinition>(thermocouple->GetChild(L"sensor_type"));
    ASSERT_NE(later, nullptr);
    // The type tells the later sensor_type from the earlier one, and the next check shows that the
    // registered parameter leads back to its command.
    EXPECT_EQ(later->GetType(), L"UInt16");
    EXPECT_EQ(later->GetReadCommand(), Command(L"Read_Sensor_Information"));
    EXPECT_EQ(NameOf(_Configuration->GetReadCommandDefinition(L"sensor_type")), L"Read_Sensor_Information");

    // A transaction without extension groups gives null, not an empty list, and a null transaction
    // is accepted too. Callers must check the result before they walk it.
    EXPECT_EQ(HartLib::HartTransactionDefinition::GetExtensionReply(Command(L"Read_PV")->GetChild(L"transaction")),
              nullptr);
    EXPECT_EQ(HartLib::HartTransactionDefinition::GetExtensionReply(nullptr), nullptr);
}

TEST_F(HartConfigurationFixture, ReadsTheHartAttributes)
{
    EXPECT_EQ(Command(L"Read_PV")->GetCommandNumber(), 1);
    EXPECT_EQ(Command(L"Read_PV")->GetType(), L"ReadCommand");
    // The number is kept in 16 bits, so 70000 in the file is read as 4464.
    EXPECT_EQ(Command(L"Write_Device_Variable")->GetCommandNumber(), 70000 - 65536);  // low 16 bits
    EXPECT_EQ(Command(L"Write_Trim")->GetCommandNumber(), 0);                         // missing

    auto* transaction = DtmLib::DefinitionCast<HartLib::HartTransactionDefinition>(
        Command(L"Read_Device_Variable")->GetChild(L"transaction"));
    ASSERT_NE(transaction, nullptr);
    EXPECT_EQ(transaction->GetCode(), 7);

    HartParameterDefinition* constant = Parameter(L"Read_Sensor_Information", L"request", L"extended_command");
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(constant->IsConstantParam());
    EXPECT_EQ(constant->GetValue(), L"1024");
    EXPECT_FALSE(Parameter(L"Read_Sensor_Information", L"request", L"shouting_constant")->IsConstantParam());
    EXPECT_FALSE(Parameter(L"Read_Sensor_Information", L"request", L"numeric_constant")->IsConstantParam());
    EXPECT_FALSE(Parameter(L"Read_PV", L"reply", L"pv")->IsConstantParam());

    HartParameterDefinition* masked = Parameter(L"Read_Sensor_Information", L"reply", L"sensor_status");
    // 240 is 0xF0, so together with the shift by 4 it selects the high half of a byte: 0xA5 masked
    // gives 0xA0, and shifted gives 10.
    EXPECT_EQ(masked->GetBitmask(), 240);
    EXPECT_EQ(masked->GetShiftRight(), 4);
    EXPECT_EQ(Parameter(L"Read_PV", L"reply", L"pv")->GetPosition(), 1);
    EXPECT_EQ(Parameter(L"Read_PV", L"reply", L"pv")->GetLength(), 4);
}

TEST_F(HartConfigurationFixture, ResponseCodeKeepsTheLowEightBits)
{
    auto* codes = Command(L"Read_PV")->GetChild(L"responseCodes");
    ASSERT_NE(codes, nullptr);
    auto* truncated =
        DtmLib::DefinitionCast<HartLib::ResponseCodeDefinition>(codes->GetChild(L"xmtr_specific_command_error"));
    ASSERT_NE(truncated, nullptr);
    // The file lists this code as 300, which is 0x12C. Its low byte 0x2C is 44, and that is the
    // number a device response has to carry to match it.
    EXPECT_EQ(truncated->GetCode(), 44);
}

TEST_F(HartConfigurationFixture, CreatesOnlyTheHartElements)
{
    EXPECT_EQ(_Configuration->GetChild(L"dataItemSection"), nullptr);
    // The count is exact, so registering another element class means changing it here as well.
    EXPECT_EQ(_Configuration->GetRuntimeClassProvider()->Count(), 10u);
    EXPECT_EQ(_Configuration->GetRuntimeClassProvider()->Find(L"dataItem"), nullptr);
}

TEST(HartConfiguration, UnloadedConfigurationFindsNoCommand)
{
    // The capture is declared before the configuration so that it is in place for the load and for
    // both lookups.
    LogCapture log;
    HartConfiguration configuration;
    configuration.RegisterElementClasses();
    EXPECT_HR(E_FAIL, configuration.LoadConfiguration(DataPath(L"NoSuchFile.xml")));
    // Initialize has not run, so there is no index to search. The lookup must return null and log
    // the reason instead of following a null map.
    EXPECT_EQ(configuration.GetReadCommandDefinition(L"pv"), nullptr);
    EXPECT_EQ(configuration.GetWriteCommandDefinition(L"pv"), nullptr);
    EXPECT_TRUE(log.Contains("HartConfiguration::GetReadCommandDefinition _ReadParamMap Null"));
}

TEST(HartConfiguration, FileWithoutCommandSectionGivesAnEmptyConfiguration)
{
    LogCapture log;
    HartConfiguration configuration;
    configuration.RegisterElementClasses();
    ASSERT_OK(configuration.LoadConfiguration(DataPath(L"NoCommandSection.xml")));
    configuration.Initialize();
    EXPECT_EQ(configuration.GetReadCommandDefinition(L"pv"), nullptr);
    EXPECT_EQ(configuration.GetWriteCommandDefinition(L"pv"), nullptr);
    // One error covers the load, Initialize and both lookups together. Searching the empty index
    // is therefore not an error in itself, unlike searching before Initialize, which is logged.
    EXPECT_EQ(log.Errors().size(), 1u);
}

}  // namespace
