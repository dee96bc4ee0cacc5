// Channels and channel modules.

#include "ConfigTestSupport.h"

#include "DtmLib/config/ChannelDefinitions.h"

#include <gtest/gtest.h>

using DtmLib::ChannelDefinition;
using DtmLib::ChannelModuleDefinition;
using wren::test::ElementParser;

// Parses short channel and channelModule elements from literal XML and compares the typed getters
// with expected values. Number attributes are read as decimal text and then narrowed to 16 bits,
// while text attributes come back as written. A channel module hands out its channels by option
// name, appending them to a list that the caller owns.
TEST(ChannelDefinition, ReadsItsAttributesKeepingTheLow16Bits)
{
    // Narrowing keeps the value modulo 65536: 70000 becomes 4464, 40000 becomes -25536 in a signed
    // field, and -1 becomes 65535 in an unsigned one. Reading stops at the first non-digit, so
    // '7x' gives 7.
    const struct {
        const wchar_t* attributes;
        std::int16_t slot;
        std::int16_t index;
        std::uint16_t bitPosition;
        std::uint16_t bitLength;
        std::uint16_t byteCount;
        bool isProtected;
        std::uint16_t api;
        std::int16_t commandNumber;
    } cases[] = {
        {L"", 0, 0, 0, 0, 0, false, 0, 0},
        {L"slot='2' index='-1' bitPosition='32' bitLength='8' byteCount='4' protected='true' api='9' commandNumber='3'",
         2, -1, 32, 8, 4, true, 9, 3},
        {L"commandNumber='70000'", 0, 0, 0, 0, 0, false, 0, 4464},
        {L"commandNumber='40000'", 0, 0, 0, 0, 0, false, 0, -25536},
        {L"bitPosition='-1' byteCount='65537'", 0, 0, 65535, 0, 1, false, 0, 0},
        {L"protected='True' slot='7x'", 7, 0, 0, 0, 0, false, 0, 0},
    };
    ElementParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "attributes " << c.attributes);
        const auto channel = parser.Parse<ChannelDefinition>(std::wstring(L"<channel ") + c.attributes + L"/>");
        EXPECT_EQ(channel->GetSlot(), c.slot);
        EXPECT_EQ(channel->GetIndex(), c.index);
        EXPECT_EQ(channel->GetBitPosition(), c.bitPosition);
        EXPECT_EQ(channel->GetBitLength(), c.bitLength);
        EXPECT_EQ(channel->GetByteCount(), c.byteCount);
        EXPECT_EQ(channel->IsProtected(), c.isProtected);
        EXPECT_EQ(channel->GetApi(), c.api);
        EXPECT_EQ(channel->GetCommandNumber(), c.commandNumber);
    }
    const auto texts =
        parser.Parse<ChannelDefinition>(L"<channel dataType='Float' channelType='analog' operation='input'/>");
    EXPECT_EQ(texts->GetDataType(), L"Float");
    EXPECT_EQ(texts->GetChannelType(), L"analog");
    EXPECT_EQ(texts->GetOperation(), L"input");
}

TEST(ChannelModuleDefinition, AppendsTheChannelsOfAnOption)
{
    ElementParser parser;
    const auto module = parser.Parse<ChannelModuleDefinition>(
        L"<channelModule name='standard'><option name='default'><channelElement name='PV'/>"
        L"<channelElement name='SV'/><channelElement/></option><option name='empty'/></channelModule>");

    // The entry already in the list shows that the call appends and does not clear.
    std::list<std::wstring> channels{L"earlier"};
    module->GetChannelCollection(L"default", channels);
    // A channelElement without a name contributes its tag name.
    EXPECT_EQ(channels, (std::list<std::wstring>{L"earlier", L"PV", L"SV", L"channelElement"}));
    // Option names are case-sensitive, so this call matches nothing, and the empty option adds
    // nothing either; the count stays at 4.
    module->GetChannelCollection(L"Default", channels);
    module->GetChannelCollection(L"empty", channels);
    EXPECT_EQ(channels.size(), 4u);

    // An option without channels is still found, which tells it apart from an absent one.
    EXPECT_NE(module->GetOption(L"default"), nullptr);
    EXPECT_NE(module->GetOption(L"empty"), nullptr);
    EXPECT_EQ(module->GetOption(L"missing"), nullptr);
}
