// Command, transaction and parameter definitions, read with an element table of the kind the
// HART layer registers for its own configuration file.

#include "ConfigTestSupport.h"

#include "DtmLib/config/CommandDefinition.h"
#include "DtmLib/config/ParameterDefinition.h"
#include "DtmLib/config/Section.h"
#include "DtmLib/config/TransactionDefinitions.h"

#include <gtest/gtest.h>

using DtmLib::CommandDefinition;
using DtmLib::ParameterDefinition;
using DtmLib::TransactionDefinition;
using wren::test::LoadXmlElement;
using wren::test::Names;

namespace {

// Builds command, transaction and parameter definitions from literal XML and checks what their
// getters return. CommandParser owns the table from tag to class; Parse creates the root as the
// requested type, and the table decides the classes of everything below it. A command reaches its
// parameters through its transaction child and that child's request and reply lists. Elements
// refer to the parser's table by pointer, so the tests declare the parser before the elements it
// returns.
class CommandParser {
public:
    // Tags are matched exactly, and an element whose tag is not registered here is left out of the
    // tree together with its children.
    CommandParser()
    {
        m_provider.Register(L"commandSection", RUNTIME_CLASS(DtmLib::Section));
        m_provider.Register(L"command", RUNTIME_CLASS(CommandDefinition));
        m_provider.Register(L"transaction", RUNTIME_CLASS(TransactionDefinition));
        m_provider.Register(L"request", RUNTIME_CLASS(DtmLib::TransactionRequestDefinition));
        m_provider.Register(L"reply", RUNTIME_CLASS(DtmLib::TransactionResponseDefinition));
        m_provider.Register(L"param", RUNTIME_CLASS(ParameterDefinition));
    }

    // The root's type comes from T, not from its tag. The provider has to be set before ParseXML,
    // because parsing creates the children through it; without it the root would have none.
    template <class T>
    std::unique_ptr<T> Parse(const std::wstring& xml)
    {
        auto element = std::make_unique<T>();
        element->SetRuntimeClassProvider(&m_provider);
        element->ParseXML(LoadXmlElement(xml));
        return element;
    }

private:
    DtmLib::ElementClassProvider m_provider;
};

}  // namespace

// The comparison is exact and case-sensitive, so 'Read', an absent attribute and other text all
// give a write command.
TEST(CommandDefinition, OnlyTheExactTextReadMakesAReadCommand)
{
    const struct {
        const wchar_t* attributes;
        int operation;
    } cases[] = {
        {L"operation='read'", DtmLib::kCommandOperationRead},
        {L"operation='Read'", DtmLib::kCommandOperationWrite},
        {L"operation='write'", DtmLib::kCommandOperationWrite},
        {L"", DtmLib::kCommandOperationWrite},
    };
    CommandParser parser;
    for (const auto& c : cases) {
        const auto command = parser.Parse<CommandDefinition>(std::wstring(L"<command ") + c.attributes + L"/>");
        EXPECT_EQ(command->GetOperation(), c.operation) << c.attributes;
    }
    // A command that has not been parsed starts as a read; it is parsing without operation='read'
    // that makes it a write.
    EXPECT_EQ(CommandDefinition().GetOperation(), DtmLib::kCommandOperationRead);

    const auto command = parser.Parse<CommandDefinition>(
        L"<command name='readPv' operation='read' type='ReadCommand' source='Device' processItemName='pv'/>");
    EXPECT_EQ(command->GetType(), L"ReadCommand");
    EXPECT_EQ(command->GetSource(), L"Device");
    EXPECT_EQ(command->GetProcessItemName(), L"pv");
}

TEST(CommandDefinition, GivesRequestAndReplyParameters)
{
    CommandParser parser;
    const auto command = parser.Parse<CommandDefinition>(
        L"<command name='cmd3' operation='read'><transaction><request/><reply>"
        L"<param name='pv' type='Float' position='0' length='4'/><param name='units' type='UInt8'/>"
        L"<param name='pv' type='Float' position='4' length='4'/></reply></transaction></command>");
    ASSERT_NE(command->GetReplyParameters(), nullptr);
    // Parameters of one name are all kept, in document order.
    EXPECT_EQ(Names(command->GetReplyParameters()), (std::vector<std::wstring>{L"pv", L"units", L"pv"}));
    // Look-up by name gives the last of the two 'pv' parameters; position 4 rather than 0 proves
    // which one it is.
    const auto* later = DtmLib::DefinitionCast<ParameterDefinition>(command->GetReplyParameters()->Find(L"pv"));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->GetPosition(), 4);
    ASSERT_NE(command->GetRequestParameters(), nullptr);
    // An empty request element gives an empty list, whereas an absent one gives null, as checked
    // below.
    EXPECT_TRUE(command->GetRequestParameters()->empty());

    const DtmLib::ConfigurationElementDefinition* transaction =
        CommandDefinition::GetTransaction(command.get(), L"transaction");
    ASSERT_NE(transaction, nullptr);
    // The static helpers and the command's own getters return the same list object, not copies.
    EXPECT_EQ(TransactionDefinition::GetReply(transaction), command->GetReplyParameters());
    EXPECT_EQ(TransactionDefinition::GetRequest(transaction), command->GetRequestParameters());
    EXPECT_EQ(CommandDefinition::GetTransaction(command.get(), L"other"), nullptr);
    // A null transaction is accepted, so the result of GetTransaction can be passed on without a
    // check.
    EXPECT_EQ(TransactionDefinition::GetReply(nullptr), nullptr);

    const auto noTransaction = parser.Parse<CommandDefinition>(L"<command name='c'/>");
    EXPECT_EQ(noTransaction->GetRequestParameters(), nullptr);
    EXPECT_EQ(noTransaction->GetReplyParameters(), nullptr);
    // Request and reply are looked up independently; a transaction with only a reply still gives
    // its reply list.
    const auto noRequest =
        parser.Parse<CommandDefinition>(L"<command name='c'><transaction><reply/></transaction></command>");
    EXPECT_EQ(noRequest->GetRequestParameters(), nullptr);
    ASSERT_NE(noRequest->GetReplyParameters(), nullptr);
}

TEST(ParameterDefinition, ReadsDecimalNumbersAndKeepsTheDefaultSource)
{
    CommandParser parser;
    const auto bare = parser.Parse<ParameterDefinition>(L"<param name='p'/>");
    EXPECT_EQ(bare->GetSource(), L"Device");
    EXPECT_EQ(bare->GetType(), L"");
    // Each of these number attributes reads as 0 when it is absent.
    for (int number : {bare->GetLength(), bare->GetPosition(), bare->GetBitmask(), bare->GetShiftLeft(),
                       bare->GetShiftRight(), bare->GetBitPosition(), bare->GetBitLength()}) {
        EXPECT_EQ(number, 0);
    }
    // An empty source counts as absent and keeps the default 'Device'; only non-empty text
    // replaces it.
    EXPECT_EQ(parser.Parse<ParameterDefinition>(L"<param source=''/>")->GetSource(), L"Device");
    EXPECT_EQ(parser.Parse<ParameterDefinition>(L"<param source='Application'/>")->GetSource(), L"Application");

    const auto full = parser.Parse<ParameterDefinition>(
        L"<param name='units' type='UInt8' length='1' position='5' bitmask='15' shiftLeft='2' shiftRight='4' "
        L"bitPosition='3' bitLength='2' processItemName='pv' format='%d'/>");
    EXPECT_EQ(full->GetType(), L"UInt8");
    EXPECT_EQ(full->GetLength(), 1);
    EXPECT_EQ(full->GetPosition(), 5);
    EXPECT_EQ(full->GetBitmask(), 15);
    EXPECT_EQ(full->GetShiftLeft(), 2);
    EXPECT_EQ(full->GetShiftRight(), 4);
    EXPECT_EQ(full->GetBitPosition(), 3);
    EXPECT_EQ(full->GetBitLength(), 2);
    EXPECT_EQ(full->GetProcessItemName(), L"pv");
    EXPECT_EQ(full->GetFormat(), L"%d");

    // Decimal reading stops at the 'x', so '0x0F' gives 0. A mask has to be written in decimal,
    // such as 15.
    EXPECT_EQ(parser.Parse<ParameterDefinition>(L"<param bitmask='0x0F'/>")->GetBitmask(), 0);
    full->SetIndex(7);
    EXPECT_EQ(full->GetIndex(), 7);
}
