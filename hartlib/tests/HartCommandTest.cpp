/*
 * Checks how a HART response code becomes a status: the command's definition turns the number into
 * a response name, and that name is looked up in the command's status map. The first fixture fills
 * just the map and tests the lookup by name. The second also loads the XML test configuration, so
 * that commands carry definitions and both steps can run one after the other. Both fill the map
 * with InitializeCommandStatusMap before any lookup. The last tests cover the default Read and
 * Write and the runtime class.
 */
#include "hartlib/HartCommand.h"

#include "hartlib/HartConfiguration.h"

#include "testsupport/LogCapture.h"

#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using wren::test::LogCapture;

// A command as the data source prepares it, with its status map open to the tests.
class TestCommand : public HartLib::HartCommand {
public:
    using HartLib::HartCommand::CommandStatusMap;
};

class HartCommandStatus : public ::testing::Test {
protected:
    void SetUp() override { _Command.InitializeCommandStatusMap(); }

    std::uint32_t StatusOf(const std::wstring& name) const
    {
        return _Command.GetCommandSpecificStatusCode(name).GetCode();
    }

    TestCommand _Command;
};

TEST_F(HartCommandStatus, MapsResponseNamesToTheirStatuses)
{
    // Names are matched by exact case: Command_Response_Truncated and command_response_truncated
    // are separate entries, one an error and the other a warning. Different names may share a
    // status, as the two aux_do names do with 0x80000179.
    const std::pair<const wchar_t*, std::uint32_t> cases[] = {
        {L"busy", 0x800000BA},
        {L"delayed_response_initiated", 0x800000C3},
        {L"no_command_specific_errors", 0x00000000},
        {L"response_8_good_79", 0x00000008},
        {L"Command_Response_Truncated", 0x80000102},
        {L"command_response_truncated", 0x04000020},
        {L"invalid_sensor_number_help", 0x80000206},
        {L"warning_engineering_units_label", 0x04000007},
        {L"device_variable_not_allowed", 0x800000C2},
        {L"device_variable_not_allowed_label", 0x800000C2},
        {L"aux_do_indx_oor", 0x80000179},
        {L"aux_do_polarity_oor", 0x80000179},
        {L"BadTimeOut", 0x80000016},
        {L"Invalid_trend_number_label", 0x8000022C},
    };
    LogCapture log;
    for (const auto& [name, status] : cases) {
        EXPECT_EQ(StatusOf(name), status) << std::string(name, name + std::wcslen(name));
    }
    EXPECT_TRUE(log.Errors().empty());
    // Success does not mean zero. 0x00000008 has neither the error bit nor the warning bit set, so
    // it still counts as a success.
    EXPECT_TRUE(_Command.GetCommandSpecificStatusCode(L"response_8_good_79").IsSuccess());
    EXPECT_FALSE(_Command.GetCommandSpecificStatusCode(L"update_failure").IsSuccess());
}

TEST_F(HartCommandStatus, TableHoldsEveryNameOnceWithAValidStatus)
{
    std::size_t successes = 0, warnings = 0, errors = 0;
    for (const auto& [name, status] : _Command.CommandStatusMap) {
        const std::uint32_t code = status.GetCode();
        EXPECT_FALSE(name.empty());
        // A status with both bits set would be counted as an error below and its warning bit would
        // go unnoticed, so the combination is ruled out first.
        EXPECT_FALSE((code & 0x80000000u) != 0 && (code & 0x04000000u) != 0) << std::string(name.begin(), name.end());
        // The error bit is tested first, then the warning bit: 0x800000BA counts as an error,
        // 0x04000020 as a warning, and 0x00000008 has neither bit and counts as a success.
        if (code & 0x80000000u) {
            ++errors;
        } else if (code & 0x04000000u) {
            ++warnings;
        } else {
            ++successes;
        }
    }
    // The three counts must add up to this size, 2 + 23 + 308 = 333. Adding a name to the table
    // therefore means raising the size and the count of its kind.
    EXPECT_EQ(_Command.CommandStatusMap.size(), 333u);
    EXPECT_EQ(successes, 2u);
    // Code 64 is an error, code 14 of commands 35 and 48 (span too small, status bytes mismatch) a warning.
    EXPECT_EQ(warnings, 23u);
    EXPECT_EQ(errors, 308u);
}

TEST_F(HartCommandStatus, UnknownOrMiscasedNameFailsAndIsLogged)
{
    LogCapture log;
    // The table holds "busy", so the capital letter alone makes the lookup miss. A miss gives the
    // general failure 0x80000000 and one log entry that quotes the name as it was asked for.
    EXPECT_EQ(StatusOf(L"Busy"), 0x80000000u);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                "Command Specific Response name not found in CommandStatusMap.Please verify and add "
                                "commandspecific ResponseName Busy in CommandStatusMap"});
}

TEST_F(HartCommandStatus, InitializingAgainKeepsOtherEntriesAndRestoresTableStatuses)
{
    // One name from outside the table and one from inside it are set by hand. The second
    // initialization must overwrite the table's own names, taking busy from 0 back to 0x800000BA,
    // without clearing the map.
    _Command.CommandStatusMap[L"device_own_response"] = DtmLib::StatusCode(0x80001234u);
    _Command.CommandStatusMap[L"busy"] = DtmLib::StatusCode(0u);
    _Command.InitializeCommandStatusMap();
    EXPECT_EQ(StatusOf(L"device_own_response"), 0x80001234u);
    EXPECT_EQ(StatusOf(L"busy"), 0x800000BAu);
}

// Commands of the fixture configuration.
class HartCommandResponse : public ::testing::Test {
protected:
    void SetUp() override
    {
        _Configuration->RegisterElementClasses();
        ASSERT_OK(_Configuration->LoadConfiguration(std::wstring(HARTLIB_TESTDATA) + L"HartConfiguration.xml"));
        _Configuration->Initialize();
    }

    // Builds a command on a definition from the loaded configuration. A failed cast leaves the
    // definition null and the name empty, which lets a test prepare a command without a
    // definition. The definition is a plain pointer reached through _Configuration, so the command
    // should not be used after the fixture is gone.
    std::unique_ptr<TestCommand> Prepare(const wchar_t* commandName)
    {
        auto command = std::make_unique<TestCommand>();
        auto* definition = DtmLib::DefinitionCast<DtmLib::CommandDefinition>(
            _Configuration->GetChild(L"commandSection")->GetChild(commandName));
        command->SetDefinition(definition);
        command->SetName(definition != nullptr ? definition->GetName() : L"");
        command->InitializeCommandStatusMap();
        return command;
    }

    std::unique_ptr<HartLib::HartConfiguration> _Configuration = std::make_unique<HartLib::HartConfiguration>();
};

TEST_F(HartCommandResponse, NamesAResponseCodeByItsFirstListing)
{
    std::unique_ptr<TestCommand> command = Prepare(L"Read_PV");
    ASSERT_NE(command->GetHartDefinition(), nullptr);
    EXPECT_EQ(command->GetHartDefinition()->GetCommandNumber(), 1);
    EXPECT_EQ(command->GetResponseName(0), L"no_command_specific_errors");
    EXPECT_EQ(command->GetResponseName(32), L"busy");
    EXPECT_EQ(command->GetResponseName(33), L"delayed_response_initiated");
    EXPECT_EQ(command->GetResponseName(44), L"xmtr_specific_command_error");  // listed as 300
    EXPECT_EQ(command->GetResponseName(5), L"");
    // Cut to eight bits, 300 would become 44 and -224 would become 32, and both of those are
    // listed. The empty names show that the argument is compared uncut, unlike the code in the
    // configuration.
    EXPECT_EQ(command->GetResponseName(300), L"");  // outside 0 to 255: never matches
    EXPECT_EQ(command->GetResponseName(-224), L"");

    EXPECT_EQ(command->GetCommandSpecificStatusCode(command->GetResponseName(32)).GetCode(), 0x800000BAu);
    EXPECT_EQ(command->GetCommandSpecificStatusCode(command->GetResponseName(0)).GetCode(), 0u);
}

TEST_F(HartCommandResponse, CommandWithoutResponseCodesFailsEveryCode)
{
    for (const wchar_t* name : {L"Read_Dynamic_Variables", L"No_Such_Command"}) {
        std::unique_ptr<TestCommand> command = Prepare(name);
        // A new capture for each pass keeps the first command's message out of the exact
        // comparison for the second.
        LogCapture log;
        const std::wstring responseName = command->GetResponseName(0);
        EXPECT_EQ(responseName, L"");
        EXPECT_EQ(command->GetCommandSpecificStatusCode(responseName).GetCode(), 0x80000000u);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{
                                    "Command Specific Response name not found in CommandStatusMap.Please verify and "
                                    "add commandspecific ResponseName  in CommandStatusMap"});
    }
}

TEST(HartCommand, DefaultReadAndWriteFailWithoutResults)
{
    HartLib::HartCommand command;
    DtmLib::ItemCollection items;
    items.Add(DtmLib::Item(L"pv"));
    DtmLib::ItemValueResultCollection readResults;
    // The earlier entry shows that a failing Read leaves the collection alone: it neither clears
    // it nor adds a result for pv.
    readResults.Add(DtmLib::ItemValueResult(L"earlier", DtmLib::kStatusSuccess));
    EXPECT_EQ(command.Read(items, readResults).GetCode(), 0x80000000u);
    EXPECT_EQ(readResults.size(), 1u);

    DtmLib::ItemValueCollection values;
    values.Add(DtmLib::ItemValue(L"pv", CComVariant(1)));
    DtmLib::ItemResultCollection writeResults;
    EXPECT_EQ(command.Write(values, writeResults).GetCode(), 0x80000000u);
    EXPECT_TRUE(writeResults.empty());
}

TEST(HartCommand, IsACommandOfTheGenericFamily)
{
    HartLib::HartCommand command;
    EXPECT_TRUE(command.IsKindOf(RUNTIME_CLASS(DtmLib::DtmCommand)));
    EXPECT_TRUE(command.IsKindOf(RUNTIME_CLASS(HartLib::HartCommand)));
}

}  // namespace
