// Lint of the device's data files: "DtmConfiguration.xml", "HartConfiguration.xml", the string
// file of the default language and the offline data set template must agree with each other
// and load through the DTM's own loaders. Every check names the file entry it found wrong.

#include "DevSimTestSupport.h"

#include "DtmLib/config/DataItemDefinition.h"
#include "DtmLib/config/DeviceInformationDefinitions.h"
#include "DtmLib/config/DtmConfiguration.h"
#include "DtmLib/config/EnumerationDefinitions.h"
#include "DtmLib/config/ItemListDefinitions.h"
#include "devsim/Fault.h"
#include "devsim/HartCommandLayouts.h"
#include "hartlib/HartCommand.h"
#include "hartlib/HartConfiguration.h"
#include "platform/xml/XmlDom.h"
#include "testsupport/HResultChecks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using DtmLib::ConfigurationElementDefinition;
using DtmLib::DataItemDefinition;
using DtmLib::DefinitionCast;
using HartLib::HartCommandDefinition;
using HartLib::HartParameterDefinition;
using wren::test::DataPath;
using wren::test::Parameters;
using wren::test::ToUtf8;

// Loads the DTM and HART configurations once for the whole suite and checks them against each
// other, against the string file and against the documents that describe the DTM and its offline
// data. Static helpers flatten the loaded trees into lists, maps and sets, and the tests compare
// these with one another and with the read and write commands the HART configuration picks for an
// item. The suite setup must have loaded both files before a test body runs. Most checks are not
// fatal, so one run can report many wrong entries.
constexpr const wchar_t* kDtmName = L"Wren V01 Wireless DTM 5B1F01h";

// Command classes of the HART layer, which the "type" of a command names.
const std::set<std::wstring> kCommandClasses = {L"ReadCommand",
                                                L"OperationReadCommand",
                                                L"ProcessVariableHartCommand",
                                                L"StaticValueReadCommand",
                                                L"TwoByteReadCommand",
                                                L"WriteCommand",
                                                L"TwoByteWriteCommand",
                                                L"StaticValueWriteCommand",
                                                L"DeviceStatusReadCommand",
                                                L"RangeWriteCommand"};
// A number above 255 does not fit the one-byte command field, so commands of these classes carry
// it in their first two data bytes: 773 goes out as 0x03 0x05. Their own parameters therefore
// start at position 2.
const std::set<std::wstring> kExtendedCommandClasses = {L"TwoByteReadCommand", L"TwoByteWriteCommand"};

// Keys the DTM's code translates: device check, user interface, protocol error descriptions.
constexpr const wchar_t* kKeysOfTheCode[] = {L"INVALID_DEVICE",
                                             L"INVALID_TRANSMITTER_REVISION",
                                             L"WARNING_MESSAGE_FOR_TRANSMITTER_REVISION",
                                             L"INVALID_SOFTWARE_REVISION",
                                             L"INVALID_HARDWARE_REVISION",
                                             L"INFORMATION",
                                             L"DIRTY_ITEM_WARNING",
                                             L"IO_IN_PROGRESS_TITLE",
                                             L"IO_IN_PROGRESS_MESSAGE",
                                             L"COMMUNICATION_ABORT_MSG",
                                             L"Method Error",
                                             L"Write Error",
                                             L"WARNING",
                                             L"Empty_value_not_allowed",
                                             L"BadSimulationFileAccessDenied_Label",
                                             L"no_command_specific_errors",
                                             L"busy_desc",
                                             L"too_few_data_bytes_recieved_desc",
                                             L"in_write_protect_mode_desc",
                                             L"delayed_response_initiated",
                                             L"delayed_response_running",
                                             L"delayed_response_dead",
                                             L"delayed_response_conflict",
                                             L"invalid_selection_desc",
                                             L"xmtr_specific_command_error_desc",
                                             L"access_restricted_desc",
                                             L"invalid_units",
                                             L"invalid_span",
                                             L"Invalid_burst_message_desc",
                                             L"Invalid_network_ID_desc",
                                             L"invalid_poll_address_selection",
                                             L"invalid_mode_selection",
                                             L"update_failure",
                                             L"Update_period_increased",
                                             L"Network_ID_change_pending"};

// The response names the HART commands turn into statuses.
class ResponseNames : public HartLib::HartCommand {
public:
    // The map is inherited from the command class, so the names looked up here are those the HART
    // commands use. It has to be filled before Knows or ClassOf is called.
    ResponseNames() { InitializeCommandStatusMap(); }
    bool Knows(const std::wstring& name) const { return CommandStatusMap.count(name) != 0; }
    // "success", "warning" or "error", as the status of the name says.
    std::string ClassOf(const std::wstring& name) const
    {
        const auto found = CommandStatusMap.find(name);
        // "unknown" equals none of the classes HartClassOf returns, so a name without a status
        // fails the class comparison as well.
        if (found == CommandStatusMap.end()) return "unknown";
        const std::uint32_t status = found->second.GetCode();
        // The failure bit is tested first: a status that had both bits would count as an error.
        if ((status & DtmLib::StatusCode::kFailureBit) != 0) return "error";
        return (status & DtmLib::StatusCode::kWarningBit) != 0 ? "warning" : "success";
    }
};

// A parameter of a command as the lint sees it: the item it carries and the data type it has.
struct Carried {
    std::wstring item;
    // For a group item whose reply parameter is not found this is a bracketed note, which then
    // shows up as the wrong type in the failure message.
    std::wstring type;
    // Only names the culprit in failure messages; nothing is compared with it.
    std::wstring command;
};

// Owns both configurations for the suite. The pointers its helpers hand out lead into those trees
// and are valid until the suite is torn down.
class DeviceDataTest : public ::testing::Test {
protected:
    // Keeps the load results instead of asserting them, so that every test can report a failed
    // load for itself in SetUp.
    static void SetUpTestSuite()
    {
        s_dtm = std::make_unique<DtmLib::DtmConfiguration>();
        // Registration goes before loading. The helpers depend on elements having become typed
        // definitions, since DataItems and Commands pass over whatever does not cast.
        s_dtm->RegisterElementClasses();
        s_dtmLoaded = s_dtm->LoadConfiguration(DataPath(L"DtmConfiguration.xml"));
        s_hart = std::make_unique<HartLib::HartConfiguration>();
        s_hart->RegisterElementClasses();
        s_hartLoaded = s_hart->LoadConfiguration(DataPath(L"HartConfiguration.xml"));
        // Only a configuration that loaded is initialised; otherwise the stored result makes each
        // test fail in SetUp.
        if (SUCCEEDED(s_hartLoaded)) {
            s_hart->Initialize();
        }
    }
    static void TearDownTestSuite()
    {
        s_dtm.reset();
        s_hart.reset();
    }

    // Both assertions are fatal, so no test body runs on a configuration that did not load.
    void SetUp() override
    {
        ASSERT_OK(s_dtmLoaded);
        ASSERT_OK(s_hartLoaded);
    }

    // A missing section gives an empty list and no failure. Loops over it would then check nothing
    // and pass, which is why FilesHoldTheSectionsTheDtmReads demands that every section used here
    // has entries.
    static std::vector<ConfigurationElementDefinition*> Section(const ConfigurationElementDefinition* root,
                                                                const wchar_t* name)
    {
        std::vector<ConfigurationElementDefinition*> children;
        if (const ConfigurationElementDefinition* section = root->GetChild(name)) {
            for (ConfigurationElementDefinition* child : *section->GetChildren()) {
                children.push_back(child);
            }
        }
        return children;
    }

    // Sorted by name, not in file order. Of two items with one name the first is kept and the
    // second reported, each time the map is built.
    static std::map<std::wstring, DataItemDefinition*> DataItems()
    {
        std::map<std::wstring, DataItemDefinition*> items;
        for (ConfigurationElementDefinition* element : Section(s_dtm.get(), L"dataItemSection")) {
            if (auto* item = DefinitionCast<DataItemDefinition>(element)) {
                EXPECT_TRUE(items.emplace(item->GetName(), item).second)
                    << "data item twice: " << ToUtf8(item->GetName());
            }
        }
        return items;
    }

    // Keeps the order of the file, on which TheLastCommandWhoseRequestCarriesAnItemWritesIt
    // depends.
    static std::vector<HartCommandDefinition*> Commands()
    {
        std::vector<HartCommandDefinition*> commands;
        for (ConfigurationElementDefinition* element : Section(s_hart.get(), L"commandSection")) {
            if (auto* command = DefinitionCast<HartCommandDefinition>(element)) {
                commands.push_back(command);
            }
        }
        return commands;
    }

    // Looks only for the transaction named "transaction".
    // CommandLayoutsAreOnesTheDtmAndTheDeviceAgreeOn asserts that every command has it.
    static ConfigurationElementDefinition* Transaction(const HartCommandDefinition* command)
    {
        return DtmLib::CommandDefinition::GetTransaction(command, L"transaction");
    }

    // The items each command carries: request parameters that are not constant, reply parameters,
    // and for a command with parameter groups the group items typed as the reply parameter they
    // name (its reply parameters then only lay the reply out).
    static std::vector<Carried> CarriedItems()
    {
        std::vector<Carried> carried;
        for (HartCommandDefinition* command : Commands()) {
            ConfigurationElementDefinition* transaction = Transaction(command);
            for (HartParameterDefinition* parameter :
                 Parameters(DtmLib::TransactionDefinition::GetRequest(transaction))) {
                // A constant is a fixed byte value of the request, so there is no data item to
                // look for.
                if (!parameter->IsConstantParam()) {
                    carried.push_back({parameter->GetName(), parameter->GetType(), command->GetName()});
                }
            }
            const std::vector<HartParameterDefinition*> reply =
                Parameters(DtmLib::TransactionDefinition::GetReply(transaction));
            DtmLib::ConfigurationElementList* groups =
                HartLib::HartTransactionDefinition::GetExtensionReply(transaction);
            // Without groups the reply parameters are themselves the items. With groups they only
            // describe the layout and are left out, or their names would be reported as missing
            // data items.
            if (groups == nullptr) {
                for (HartParameterDefinition* parameter : reply) {
                    carried.push_back({parameter->GetName(), parameter->GetType(), command->GetName()});
                }
                continue;
            }
            for (ConfigurationElementDefinition* group : *groups) {
                for (HartParameterDefinition* parameter : Parameters(group->GetChildren())) {
                    // Starts as a note that no data item type can equal. If the loop below finds
                    // no reply parameter of that name, the type check fails and the message shows
                    // which name was missing.
                    std::wstring type = L"(no reply parameter " + parameter->GetType() + L")";
                    for (HartParameterDefinition* layout : reply) {
                        // In a group, the type attribute holds the name of a reply parameter and
                        // not a data type. An item with type "X" gets the data type of the reply
                        // parameter called "X".
                        if (layout->GetName() == parameter->GetType()) {
                            type = layout->GetType();
                        }
                    }
                    carried.push_back({parameter->GetName(), type, command->GetName()});
                }
            }
        }
        return carried;
    }

    // Reads the string file through the XML DOM and not through a DTM loader, parsing it anew on
    // each call. If it has no usable strings the set stays empty, so the key checks of the caller
    // fail too.
    static std::set<std::wstring> StringKeys()
    {
        CComPtr<IXMLDOMDocument2> document;
        EXPECT_OK(CreateXmlDocument(&document));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        EXPECT_OK(document->load(CComVariant(DataPath(L"Languages/1033/string.xml").c_str()), &loaded));
        EXPECT_EQ(loaded, VARIANT_TRUE);
        std::set<std::wstring> keys;
        CComPtr<IXMLDOMNodeList> strings;
        if (FAILED(document->selectNodes(CComBSTR(L"/configuration/stringSection/string"), &strings)) || !strings) {
            ADD_FAILURE() << "no strings";
            return keys;
        }
        long count = 0;
        strings->get_length(&count);
        for (long i = 0; i < count; ++i) {
            CComPtr<IXMLDOMNode> node;
            strings->get_item(i, &node);
            const std::wstring key = ConfigurationElementDefinition::GetNodeAttribute(node, L"name");
            EXPECT_FALSE(key.empty()) << "a string without its key";
            // The set would swallow a second entry silently, so the result of the insertion is
            // what reveals it.
            EXPECT_TRUE(keys.insert(key).second) << "string key twice (the first one wins): " << ToUtf8(key);
        }
        return keys;
    }

    static inline std::unique_ptr<DtmLib::DtmConfiguration> s_dtm;
    static inline std::unique_ptr<HartLib::HartConfiguration> s_hart;
    // Both results start as failures, so a load that never ran cannot pass for a good one.
    static inline HRESULT s_dtmLoaded = E_FAIL;
    static inline HRESULT s_hartLoaded = E_FAIL;
};

// Guards the other tests, whose loops over an empty section would pass without having checked
// anything.
TEST_F(DeviceDataTest, FilesHoldTheSectionsTheDtmReads)
{
    for (const wchar_t* section : {L"deviceInformationSection", L"deviceValidityItemSection", L"dataItemSection",
                                   L"enumerationSection", L"uploadSection", L"downloadSection"}) {
        EXPECT_FALSE(Section(s_dtm.get(), section).empty()) << ToUtf8(section);
    }
    EXPECT_FALSE(Commands().empty());
}

// An item that several commands carry is compared once for each of them, so the message names the
// very command that disagrees.
TEST_F(DeviceDataTest, EveryItemACommandCarriesIsADataItemOfTheSameType)
{
    const auto items = DataItems();
    for (const Carried& carried : CarriedItems()) {
        const auto item = items.find(carried.item);
        if (item == items.end()) {
            ADD_FAILURE() << ToUtf8(carried.command) << " carries " << ToUtf8(carried.item) << ", no data item";
            // There is no definition to compare the type with, and the remaining items are still
            // to be checked.
            continue;
        }
        EXPECT_EQ(ToUtf8(item->second->GetType()), ToUtf8(carried.type))
            << "type of " << ToUtf8(carried.item) << " in " << ToUtf8(carried.command);
    }
}

// Sorts out the items that live only in the DTM first, then holds the access attribute of the rest
// against the read and write commands the HART configuration finds for the name.
TEST_F(DeviceDataTest, EveryDataItemIsReadOrWrittenByACommandAsItsAccessSays)
{
    for (const auto& [name, item] : DataItems()) {
        SCOPED_TRACE(ToUtf8(name));
        EXPECT_NE(item->GetDataType(), DtmLib::DataItemType::Unknown) << "no data type";
        const bool readable = s_hart->GetReadCommandDefinition(name) != nullptr;
        const bool writable = s_hart->GetWriteCommandDefinition(name) != nullptr;
        const std::wstring access = item->GetAttribute(L"access");
        // Pseudo items that screen code writes into picture controls (the status pictures) are
        // never read: DTM-side and carried by no command.
        const bool pseudo = item->GetAttribute(L"source") == L"DTM" && !readable && !writable;
        if (access == L"Read" && pseudo) {
            continue;
        }
        // Values the DTM keeps in its cache for the pages (the date fields of the record search):
        // written and read there, never by a command.
        if (pseudo && item->GetAttribute(L"storageType") == L"ApplicationRequest") {
            continue;
        }
        // The offline twins that the upload and download pages bind: the offline data set's
        // values, which no command reads or writes.
        if (pseudo && name.ends_with(L"_offline")) {
            continue;
        }
        if (access == L"Read") {
            EXPECT_TRUE(readable) << "read-only item without a read command";
            EXPECT_FALSE(writable) << "read-only item with a write command";
        } else if (access == L"ReadWrite") {
            EXPECT_TRUE(readable) << "no read command";
            EXPECT_TRUE(writable) << "no write command";
        } else if (access == L"Write") {
            // A read command is neither demanded nor refused for a write-only item.
            EXPECT_TRUE(writable) << "no write command";
        } else {
            // Also reached when the attribute is missing or spelled differently.
            ADD_FAILURE() << "access \"" << ToUtf8(access) << "\"";
        }
    }
}

TEST_F(DeviceDataTest, EnumerationsAndStringKeysThatOneFileNamesExistInTheOther)
{
    const std::set<std::wstring> keys = StringKeys();
    // Every enumeration enters with false, and the items that name it turn it to true. What is
    // still false at the end has no user.
    std::map<std::wstring, bool> enumerationsUsed;
    for (ConfigurationElementDefinition* element : Section(s_dtm.get(), L"enumerationSection")) {
        auto* enumeration = DefinitionCast<DtmLib::EnumerationDefinition>(element);
        // Fatal, because the definition is used right below.
        ASSERT_TRUE(enumeration) << ToUtf8(element->GetName());
        EXPECT_TRUE(enumerationsUsed.emplace(enumeration->GetName(), false).second)
            << "enumeration twice: " << ToUtf8(enumeration->GetName());
        // Made anew for each enumeration: the same code may stand in two of them, but not twice in
        // one. Codes are compared as text.
        std::set<std::wstring> codes;
        for (ConfigurationElementDefinition* entry : *enumeration->GetChildren()) {
            auto* item = DefinitionCast<DtmLib::EnumItem>(entry);
            ASSERT_TRUE(item);
            EXPECT_TRUE(codes.insert(item->GetCode()).second)
                << ToUtf8(enumeration->GetName()) << ": code twice " << ToUtf8(item->GetCode());
            EXPECT_TRUE(keys.count(item->GetLabel()))
                << ToUtf8(enumeration->GetName()) << ": no string " << ToUtf8(item->GetLabel());
        }
    }
    for (const auto& [name, item] : DataItems()) {
        EXPECT_TRUE(keys.count(item->GetLabel())) << ToUtf8(name) << ": no string " << ToUtf8(item->GetLabel());
        if (!item->GetEnumeration().empty()) {
            const auto found = enumerationsUsed.find(item->GetEnumeration());
            if (found == enumerationsUsed.end()) {
                ADD_FAILURE() << ToUtf8(name) << ": no enumeration " << ToUtf8(item->GetEnumeration());
            } else {
                found->second = true;
            }
        }
        for (const std::wstring& other : {item->GetUnitItem()}) {
            // An empty name means that the item has no unit item.
            EXPECT_TRUE(other.empty() || DataItems().count(other))
                << ToUtf8(name) << ": no unit item " << ToUtf8(other);
        }
    }
    // A subscription control (a gauge) takes the enumeration named after its unit item.
    for (const auto& [name, used] : enumerationsUsed) {
        EXPECT_TRUE(used || DataItems().count(name)) << "enumeration no item uses: " << ToUtf8(name);
    }
    // These keys stand in code and not in the configuration files, so the loops above cannot come
    // across them.
    for (const wchar_t* key : kKeysOfTheCode) {
        EXPECT_TRUE(keys.count(key)) << "no string for the code's key " << ToUtf8(key);
    }
}

// The class of a response code as the simulated device knows it: 64 "command not implemented" is an
// error, code 14 of command 35 ("span too small": the values were applied) a warning.
std::string HartClassOf(int code)
{
    // Zero is settled first, so the simulator is asked only about codes that report something.
    if (code == 0) return "success";
    return DevSim::IsWarningResponseCode(code) ? "warning" : "error";
}

// Judges each code twice: its name through the status the DTM gives it, its number through the
// rules of the simulated device. Both have to agree on success, warning or error.
TEST_F(DeviceDataTest, EveryResponseCodeHasAStatusAndDeviceCommandsKnowBusyAndDelayedResponses)
{
    const ResponseNames names;
    for (HartCommandDefinition* command : Commands()) {
        SCOPED_TRACE(ToUtf8(command->GetName()));
        std::set<int> codes;
        if (const ConfigurationElementDefinition* responseCodes = command->GetChild(L"responseCodes")) {
            for (ConfigurationElementDefinition* element : *responseCodes->GetChildren()) {
                auto* code = DefinitionCast<HartLib::ResponseCodeDefinition>(element);
                ASSERT_TRUE(code);
                // Compares the number as written with the one the definition keeps. Held in a
                // single byte, 264 would come back as 8, and the two would differ.
                EXPECT_EQ(code->GetAttributeAsInt(L"code"), code->GetCode()) << "code outside 0 to 255";
                EXPECT_TRUE(codes.insert(code->GetCode()).second) << "code twice: " << int(code->GetCode());
                EXPECT_TRUE(names.Knows(code->GetName())) << "no status for " << ToUtf8(code->GetName());
                // A name with a failure status under a warning code would make the DTM report
                // values as refused that the device has applied.
                EXPECT_EQ(names.ClassOf(code->GetName()), HartClassOf(code->GetCode()))
                    << "response code " << int(code->GetCode()) << " " << ToUtf8(code->GetName());
            }
        }
        if (!DevSim::IsDtmLocalCommandType(command->GetType())) {
            // 0 is success, 32 busy, 33 to 36 the delayed response states (initiated, running,
            // dead, conflict) and 64 command not implemented. A device may give these to any
            // command, so each needs a name for them.
            for (int code : {0, 32, 33, 34, 35, 36, 64}) {
                EXPECT_TRUE(codes.count(code)) << "no name for response code " << code;
            }
        }
    }
}

// Follows each request byte by byte, since the DTM and the device must come to the same positions
// without a word between them. It also makes sure that a number with its constant bytes picks out
// one definition, apart from commands that have a layout in the simulator.
TEST_F(DeviceDataTest, CommandLayoutsAreOnesTheDtmAndTheDeviceAgreeOn)
{
    const auto items = DataItems();
    std::set<std::wstring> names;
    std::set<std::pair<int, std::wstring>> selections;  // command number and constant request bytes
    for (HartCommandDefinition* command : Commands()) {
        SCOPED_TRACE(ToUtf8(command->GetName()));
        EXPECT_TRUE(names.insert(command->GetName()).second) << "command name twice";
        EXPECT_TRUE(kCommandClasses.count(command->GetType()) || DevSim::IsDtmLocalCommandType(command->GetType()))
            << "no command class " << ToUtf8(command->GetType());
        ConfigurationElementDefinition* transaction = Transaction(command);
        ASSERT_TRUE(transaction) << "no transaction";
        ASSERT_TRUE(DtmLib::TransactionDefinition::GetRequest(transaction)) << "no request";
        ASSERT_TRUE(DtmLib::TransactionDefinition::GetReply(transaction)) << "no reply";
        if (DevSim::IsDtmLocalCommandType(command->GetType())) {
            // A command that stays inside the DTM needs a known class, a request and a reply, but
            // has no command number or byte positions to check.
            continue;
        }
        const bool extended = kExtendedCommandClasses.count(command->GetType()) != 0;
        EXPECT_FALSE(command->GetAttribute(L"commandNumber").empty()) << "no command number";
        // Checks both directions: 773 must have an extended class, and 109 must not.
        EXPECT_EQ(extended, command->GetCommandNumber() > 255) << "extended exactly above 255";
        const int start = extended ? 2 : 0;  // extended data starts with the command number

        // The DTM lays requests out parameter after parameter; the device reads them at their
        // positions. A read sends constants, or items another command reads (they come from the
        // DTM's cache); a write completes what it does not write by reading it, unless the items
        // can only be written (and so are written together).
        int next = start;
        // Collects the constants as position and value, so the constants 2 and 3 in the first two
        // bytes give "0=2;1=3;". Two commands of one number are told apart by this text.
        std::wstring selection;
        std::vector<std::wstring> constants;
        for (HartParameterDefinition* parameter : Parameters(DtmLib::TransactionDefinition::GetRequest(transaction))) {
            // Fails on a gap as well as on an overlap. In an extended request, a first parameter
            // of two bytes lies at 2, so the second has to lie at 4.
            EXPECT_EQ(parameter->GetPosition(), next) << "request parameter " << ToUtf8(parameter->GetName());
            EXPECT_GT(parameter->GetLength(), 0) << ToUtf8(parameter->GetName());
            // Goes on from where the parameter really lies and not from where it was expected, so
            // one misplaced parameter is reported once and does not drag all its followers along.
            next = parameter->GetPosition() + parameter->GetLength();
            if (parameter->IsConstantParam()) {
                selection += std::to_wstring(parameter->GetPosition()) + L"=" + parameter->GetValue() + L";";
                // The layout lookup below takes the bare values in request order, without their
                // positions.
                constants.push_back(parameter->GetValue());
            } else if (command->IsReadCommand()) {
                const HartCommandDefinition* reader = s_hart->GetReadCommandDefinition(parameter->GetName());
                // The command must not be its own reader: it would need the value before it could
                // ask for it.
                EXPECT_TRUE(reader != nullptr && reader != command)
                    << "a read command sends " << ToUtf8(parameter->GetName()) << ", which no other command reads";
            } else if (items.count(parameter->GetName()) &&
                       items.at(parameter->GetName())->GetAccess() != DtmLib::DataItemAccess::Write) {
                // Reached only for known items. A name without a data item is reported by
                // EveryItemACommandCarriesIsADataItemOfTheSameType.
                EXPECT_TRUE(s_hart->GetReadCommandDefinition(parameter->GetName()))
                    << "the write cannot read " << ToUtf8(parameter->GetName());
            }
        }
        // The device answers a command of its own layouts from them whichever definition asked: a
        // further definition only reads some of the same bytes under other names (compared with
        // the layouts by CompareWithHartLayouts). Any other command is defined once.
        const bool ownLayout = DevSim::FindHartLayout(static_cast<std::uint16_t>(command->GetCommandNumber()), extended,
                                                      constants) != nullptr;
        // The insertion stands first so that it takes place for every command. With ownLayout
        // first, commands that have a layout would be skipped, and a later clash with them missed.
        EXPECT_TRUE(selections.emplace(command->GetCommandNumber(), selection).second || ownLayout)
            << "another command of number " << command->GetCommandNumber() << " with the same request constants";
        for (HartParameterDefinition* parameter : Parameters(DtmLib::TransactionDefinition::GetReply(transaction))) {
            // Reply parameters may leave gaps or share bytes, unlike those of a request. They only
            // have to stay clear of the command number and have a length.
            EXPECT_GE(parameter->GetPosition(), start) << "reply parameter " << ToUtf8(parameter->GetName());
            EXPECT_GT(parameter->GetLength(), 0) << ToUtf8(parameter->GetName());
        }
    }
}

TEST_F(DeviceDataTest, TheLastCommandWhoseRequestCarriesAnItemWritesIt)
{
    // The DTM writes an item with the last command in the file whose request carries it, a read
    // command included (its write map may take read commands' requests): that must be a write. A
    // field marked writes="false" only sends what the device holds.
    std::map<std::wstring, HartCommandDefinition*> last;
    // The commands come in file order and each assignment replaces the one before, so the last
    // sender of an item remains. If a write and then a read send the same item, the read is left
    // here and the check below fails.
    for (HartCommandDefinition* command : Commands()) {
        for (HartParameterDefinition* parameter :
             Parameters(DtmLib::TransactionDefinition::GetRequest(Transaction(command)))) {
            if (!parameter->IsConstantParam() && parameter->GetAttribute(L"writes") != L"false") {
                last[parameter->GetName()] = command;
            }
        }
    }
    for (const auto& [item, command] : last) {
        EXPECT_FALSE(command->IsReadCommand())
            << ToUtf8(item) << " is last sent by the read command " << ToUtf8(command->GetName());
        // The lookup of the HART configuration has to arrive at the same command as the map worked
        // out here.
        EXPECT_EQ(s_hart->GetWriteCommandDefinition(item), command) << ToUtf8(item);
    }
}

// Every item of a group of command 33 was also carried by a later read command (3, 54), which
// read it instead: command 33 was never sent. Its items are its own now.
TEST_F(DeviceDataTest, DeviceVariablesAreReadByCommand33NotByALaterCommand)
{
    // Stays 0 if no command has the name looked for, so the count at the end also catches a
    // renamed command, for which the loop would check nothing.
    std::size_t groupItems = 0;
    for (HartCommandDefinition* command : Commands()) {
        if (command->GetName() != L"Read_Device_Variables") continue;
        DtmLib::ConfigurationElementList* groups =
            HartLib::HartTransactionDefinition::GetExtensionReply(Transaction(command));
        ASSERT_NE(groups, nullptr);
        for (ConfigurationElementDefinition* group : *groups) {
            for (HartParameterDefinition* parameter : Parameters(group->GetChildren())) {
                ++groupItems;
                const HartCommandDefinition* reader = s_hart->GetReadCommandDefinition(parameter->GetName());
                // Compares the definitions themselves and not their names. The message allows for
                // an item that no command reads.
                EXPECT_EQ(reader, command) << ToUtf8(parameter->GetName()) << " is read by "
                                           << (reader != nullptr ? ToUtf8(reader->GetName()) : "no command");
            }
        }
    }
    EXPECT_EQ(groupItems, 12U);  // code, unit and value of four device variables
}

// Compares the same identity in three places: the device information, the DTM information
// document, and the validity items with the commands that read them.
TEST_F(DeviceDataTest, IdentityAndValidityItemsDescribeTheWren)
{
    const auto items = DataItems();
    auto* information = DefinitionCast<DtmLib::DeviceInformationDefinition>(
        s_dtm->GetSection(L"deviceInformationSection")->GetChild(kDtmName));
    ASSERT_TRUE(information) << "no device information under the DTM's name";
    // The id is kept as decimal text, so 0x5B1F has to read "23327".
    EXPECT_EQ(information->GetDeviceTypeId(), std::to_wstring(0x5B1F));
    EXPECT_EQ(information->GetManufacturerCode(), 91);
    EXPECT_EQ(information->GetDeviceRevision(), L"1");
    ASSERT_TRUE(information->GetSoftwareRevisions());
    ASSERT_TRUE(information->GetHardwareRevisions());
    ASSERT_TRUE(information->GetFDTversions());

    // The DTM information document names the DTM alike and gives the type as manufacturer and
    // device type bytes.
    CComPtr<IXMLDOMDocument2> document;
    ASSERT_OK(CreateXmlDocument(&document));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->load(CComVariant(DataPath(L"DtmInformation.xml").c_str()), &loaded));
    // The elements of this document belong to namespaces, and a path without prefixes would not
    // find them. The prefixes i and fdt are chosen here for the queries below and need not occur
    // in the document.
    ASSERT_OK(document->setProperty(CComBSTR(L"SelectionNamespaces"),
                                    CComVariant(L"xmlns:i='x-schema:DTMInformationSchema.xml' "
                                                L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'")));
    CComPtr<IXMLDOMNode> name, type;
    // Compared with S_OK and not merely tested for success: when nothing matches, the query
    // returns S_FALSE, which counts as success, and leaves the node null for the next call.
    ASSERT_EQ(document->selectSingleNode(CComBSTR(L"/i:FDT/i:DtmInfo/fdt:VersionInformation/@name"), &name), S_OK);
    CComBSTR text;
    name->get_text(&text);
    EXPECT_EQ(text.str(), kDtmName);
    ASSERT_EQ(document->selectSingleNode(CComBSTR(L"//fdt:DtmDeviceType"), &type), S_OK);
    const int manufacturer =
        DtmLib::ParseDecimalInt(ConfigurationElementDefinition::GetNodeAttribute(type, L"manufacturerId"));
    const int deviceType =
        DtmLib::ParseDecimalInt(ConfigurationElementDefinition::GetNodeAttribute(type, L"deviceTypeId"));
    EXPECT_EQ(manufacturer, information->GetManufacturerCode());
    // This document gives the two bytes apart, the other file one number. With manufacturer 91 and
    // device type 31 the result is 91 * 256 + 31 = 23327, which is 0x5B1F.
    EXPECT_EQ(std::to_wstring(manufacturer << 8 | deviceType), information->GetDeviceTypeId());

    auto* validity = DefinitionCast<DtmLib::DeviceValidityItemDefinition>(
        s_dtm->GetSection(L"deviceValidityItemSection")->GetChild(kDtmName));
    ASSERT_TRUE(validity) << "no validity items under the DTM's name";
    for (const std::wstring& item :
         {validity->GetDeviceTypeIdItem(), validity->GetManufacturerCodeItem(), validity->GetDeviceRevisionItem(),
          validity->GetSoftwareRevisionItem(), validity->GetHardwareRevisionItem()}) {
        EXPECT_TRUE(items.count(item)) << "validity item " << ToUtf8(item);
        // Being a data item is not enough: the value has to come from the device, so some command
        // must read it.
        EXPECT_TRUE(s_hart->GetReadCommandDefinition(item)) << "validity item without read command " << ToUtf8(item);
    }
}

// Ties three lists together: what is uploaded must be readable, what is downloaded must be
// writable and uploaded too, and the offline data set must hold exactly the uploaded items.
TEST_F(DeviceDataTest, UploadReadsAndDownloadWritesItemsOfTheDevice)
{
    const auto items = DataItems();
    std::set<std::wstring> uploaded;
    for (ConfigurationElementDefinition* entry : Section(s_dtm.get(), L"uploadSection")) {
        EXPECT_TRUE(uploaded.insert(entry->GetName()).second) << "uploaded twice: " << ToUtf8(entry->GetName());
        EXPECT_TRUE(items.count(entry->GetName())) << "upload of no data item: " << ToUtf8(entry->GetName());
        EXPECT_TRUE(s_hart->GetReadCommandDefinition(entry->GetName()))
            << "upload unreadable " << ToUtf8(entry->GetName());
    }
    std::set<std::wstring> downloaded;
    for (ConfigurationElementDefinition* entry : Section(s_dtm.get(), L"downloadSection")) {
        EXPECT_TRUE(downloaded.insert(entry->GetName()).second) << "downloaded twice: " << ToUtf8(entry->GetName());
        // The offline data set has the uploaded items and no others, so a further item in the
        // download list would have no value there.
        EXPECT_TRUE(uploaded.count(entry->GetName()))
            << "download of an item upload leaves out: " << ToUtf8(entry->GetName());
        EXPECT_TRUE(s_hart->GetWriteCommandDefinition(entry->GetName()))
            << "download unwritable " << ToUtf8(entry->GetName());
    }

    // The offline data set of a new DTM holds the uploaded items.
    CComPtr<IXMLDOMDocument2> document;
    ASSERT_OK(CreateXmlDocument(&document));
    VARIANT_BOOL loaded = VARIANT_FALSE;
    ASSERT_OK(document->load(CComVariant(DataPath(L"OffLineDataSourceTemplate.xml").c_str()), &loaded));
    CComPtr<IXMLDOMNodeList> offline;
    ASSERT_OK(document->selectNodes(CComBSTR(L"/configuration/dataSection/dataItem"), &offline));
    long count = 0;
    offline->get_length(&count);
    std::set<std::wstring> inDataSet;
    for (long i = 0; i < count; ++i) {
        CComPtr<IXMLDOMNode> node;
        offline->get_item(i, &node);
        const std::wstring name = ConfigurationElementDefinition::GetNodeAttribute(node, L"name");
        // Entries with this name may occur without a data item, and they do not count in the
        // comparison with the upload list.
        if (name != L"RESERVED") {
            EXPECT_TRUE(items.count(name)) << "offline item without data item: " << ToUtf8(name);
            inDataSet.insert(name);
        }
    }
    // Works in both directions: an uploaded item without a place in the template fails, and so
    // does a template item that upload never fills.
    EXPECT_EQ(inDataSet, uploaded);
}

}  // namespace
