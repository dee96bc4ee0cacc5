// Device information with its revision and version lists, and the data gauge.

#include "ConfigTestSupport.h"

#include "DtmLib/config/DeviceInformationDefinitions.h"
#include "DtmLib/config/DtmDataGaugeDefinition.h"

#include <gtest/gtest.h>

using DtmLib::DeviceInformationDefinition;
using wren::test::ElementParser;

// Pins what a definition reports when its element carries no attribute but the name. The three
// timing values fall back to numbers other than zero (1000, 15000 and 50), while the remaining
// numbers read 0 and the texts read empty, so a caller cannot tell an absent address from an
// address of 0.
TEST(DeviceInformationDefinition, AnElementWithOnlyANameHasTheDefaults)
{
    ElementParser parser;
    const auto information = parser.Parse<DeviceInformationDefinition>(L"<deviceInformation name='Wren'/>");
    EXPECT_EQ(information->GetDelayedResponseWaitTime(), 1000);
    EXPECT_EQ(information->GetTransactionTimeOut(), 15000);
    EXPECT_EQ(information->GetMaxDRTries(), 50);
    EXPECT_EQ(information->GetManufacturerCode(), 0);
    EXPECT_EQ(information->GetAddress1(), 0);
    EXPECT_EQ(information->GetAddress2(), 0);
    EXPECT_EQ(information->GetAddress3(), 0);
    EXPECT_EQ(information->GetShortAddress(), 0);
    EXPECT_FALSE(information->Is8xx());
    EXPECT_EQ(information->GetOnlineSupportRev(), 0);
    // The loop compares the text getters in one go; a failure shows the offending text but not
    // which getter gave it.
    for (const std::wstring& text :
         {information->GetDtmVersion(), information->GetDeviceTypeId(), information->GetDeviceRevision(),
          information->GetDeviceName(), information->GetHardwareRevision(), information->GetProtocol(),
          information->GetDeviceImage()}) {
        EXPECT_EQ(text, L"");
    }
    // A list whose element is absent is a null pointer, not an empty collection, so callers have
    // to test the pointer before they iterate.
    EXPECT_EQ(information->GetSoftwareRevisions(), nullptr);
    EXPECT_EQ(information->GetHardwareRevisions(), nullptr);
    EXPECT_EQ(information->GetFDTversions(), nullptr);
}

// Covers the conversion from attribute text to number for each kind of bad or oversized input,
// with the untouched attributes of a row expected at their defaults.
TEST(DeviceInformationDefinition, ConvertsNumbersWithTruncationAndKeepsTimingDefaultsForEmptyText)
{
    // Empty text and unreadable text differ for the timing values: delayedResponseWaitTime=''
    // keeps 1000, but 'abc' gives 0. Values too large for the field keep their low bits: 70000 -
    // 65536 = 4464 for the 16-bit maxDRTries, 300 - 256 = 44 for the 8-bit address1, and -1 wraps
    // to 255. The flag is compared with regard to case, so 'TRUE' counts as false.
    const struct {
        const wchar_t* attributes;
        std::uint16_t delayedResponseWaitTime;
        int transactionTimeOut;
        std::uint16_t maxDRTries;
        std::uint8_t address1;
        int manufacturerCode;
        bool is8xx;
    } cases[] = {
        {L"delayedResponseWaitTime='250'", 250, 15000, 50, 0, 0, false},
        {L"delayedResponseWaitTime=''", 1000, 15000, 50, 0, 0, false},
        {L"delayedResponseWaitTime='abc'", 0, 15000, 50, 0, 0, false},
        {L"transactionTimeOut='20000' maxDRTries='70000'", 1000, 20000, 4464, 0, 0, false},
        {L"transactionTimeOut='' maxDRTries=''", 1000, 15000, 50, 0, 0, false},
        {L"transactionTimeOut='x'", 1000, 0, 50, 0, 0, false},
        {L"address1='300' manufacturerCode='38'", 1000, 15000, 50, 44, 38, false},
        {L"address1='-1' is8xx='true'", 1000, 15000, 50, 255, 0, true},
        {L"is8xx='TRUE'", 1000, 15000, 50, 0, 0, false},
    };
    ElementParser parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "attributes " << c.attributes);
        // The first operand has to be a std::wstring, because two wide character pointers cannot
        // be added.
        const auto information =
            parser.Parse<DeviceInformationDefinition>(std::wstring(L"<deviceInformation ") + c.attributes + L"/>");
        EXPECT_EQ(information->GetDelayedResponseWaitTime(), c.delayedResponseWaitTime);
        EXPECT_EQ(information->GetTransactionTimeOut(), c.transactionTimeOut);
        EXPECT_EQ(information->GetMaxDRTries(), c.maxDRTries);
        EXPECT_EQ(information->GetAddress1(), c.address1);
        EXPECT_EQ(information->GetManufacturerCode(), c.manufacturerCode);
        EXPECT_EQ(information->Is8xx(), c.is8xx);
    }
}

// Uses one element that carries texts, numbers and the three nested lists, to show that the lists
// are read from child elements while the rest comes from attributes.
TEST(DeviceInformationDefinition, ReadsTextsAndListsRevisionsAndVersions)
{
    ElementParser parser;
    const auto information = parser.Parse<DeviceInformationDefinition>(
        L"<deviceInformation name='Wren V01' dtmVersion='1.0' deviceTypeId='5B1F' deviceRevision='1' "
        L"deviceName='Wren' hardwareRevision='2' protocol='HART' deviceImage='wren.bmp' address2='3' address3='4' "
        L"shortAddress='5' onlineSupportRev='7' protocolType='WirelessHart'>"
        L"<softwareRevisions><softwareRevision revision='1'/><softwareRevision revision='2'/></softwareRevisions>"
        L"<hardwareRevisions><hardwareRevision revision='A'/></hardwareRevisions>"
        L"<fdtVersions><fdtVersion major='1' minor='2' release='1' build='0'/></fdtVersions></deviceInformation>");
    EXPECT_EQ(information->GetDtmVersion(), L"1.0");
    EXPECT_EQ(information->GetDeviceTypeId(), L"5B1F");
    EXPECT_EQ(information->GetDeviceRevision(), L"1");
    EXPECT_EQ(information->GetDeviceName(), L"Wren");
    EXPECT_EQ(information->GetHardwareRevision(), L"2");
    EXPECT_EQ(information->GetProtocol(), L"HART");
    EXPECT_EQ(information->GetDeviceImage(), L"wren.bmp");
    EXPECT_EQ(information->GetAddress2(), 3);
    EXPECT_EQ(information->GetAddress3(), 4);
    EXPECT_EQ(information->GetShortAddress(), 5);
    EXPECT_EQ(information->GetOnlineSupportRev(), 7);

    // The assertion stops the test here when the list is missing, since the loop below
    // dereferences the pointer.
    ASSERT_NE(information->GetSoftwareRevisions(), nullptr);
    std::vector<std::wstring> revisions;
    // Entries come back as base class pointers in document order, so each one is cast to its own
    // class before its revision is read. The order matters to the comparison below, which expects
    // 1 before 2.
    for (auto* entry : *information->GetSoftwareRevisions()) {
        const auto* revision = DtmLib::DefinitionCast<DtmLib::SoftwareRevisionDefinition>(entry);
        ASSERT_NE(revision, nullptr);
        revisions.push_back(revision->GetRevision());
    }
    EXPECT_EQ(revisions, (std::vector<std::wstring>{L"1", L"2"}));

    ASSERT_NE(information->GetHardwareRevisions(), nullptr);
    // The count is asserted before front() is called, because front() on an empty list is
    // undefined.
    ASSERT_EQ(information->GetHardwareRevisions()->Count(), 1u);
    const auto* hardware = DtmLib::DefinitionCast<DtmLib::HardwareRevisionDefinition>(
        information->GetHardwareRevisions()->GetList().front());
    ASSERT_NE(hardware, nullptr);
    EXPECT_EQ(hardware->GetRevision(), L"A");

    ASSERT_NE(information->GetFDTversions(), nullptr);
    // The fdtVersion element has no name attribute, so it is found under its tag name instead.
    const auto* version =
        DtmLib::DefinitionCast<DtmLib::FdtVersionDefinition>(information->GetFDTversions()->Find(L"fdtVersion"));
    ASSERT_NE(version, nullptr);
    // The parts of the version stay text, so comparing two of them as numbers needs a conversion
    // first.
    EXPECT_EQ(version->GetMajor(), L"1");
    EXPECT_EQ(version->GetMinor(), L"2");
    EXPECT_EQ(version->GetRelease(), L"1");
    EXPECT_EQ(version->GetBuild(), L"0");
}

// The gauge getters hand back the attribute text as written, without converting or checking it.
// That lets a limit hold a number such as '10' as well as a word such as 'high_item', and code
// that needs a number has to parse it and cope with text that is none.
TEST(DtmDataGaugeDefinition, KeepsItsAttributesAsText)
{
    ElementParser parser;
    const auto partial =
        parser.Parse<DtmLib::DtmDataGaugeDefinition>(L"<dtmDataGauge name='g' lowerRange='-40' upperRange='85.5'/>");
    EXPECT_EQ(partial->GetLowerRange(), L"-40");
    EXPECT_EQ(partial->GetUpperRange(), L"85.5");
    // An absent limit or colour reads as empty text, which differs from a limit written as '0'.
    for (const std::wstring& text :
         {partial->GetHighLimit(), partial->GetLowLimit(), partial->GetHighHighLimit(), partial->GetLowLowLimit(),
          partial->GetHighLimitColor(), partial->GetLowLimitColor(), partial->GetHighHighLimitColor(),
          partial->GetLowLowLimitColor()}) {
        EXPECT_EQ(text, L"");
    }

    // The four colours use four different notations, and each must come back character for
    // character.
    const auto full = parser.Parse<DtmLib::DtmDataGaugeDefinition>(
        L"<dtmDataGauge highLimit='high_item' lowLimit='10' highHighLimit='90' lowLowLimit='0' "
        L"highLimitColor='#FFA500' lowLimitColor='RGB(0, 0, 255)' highHighLimitColor='red' "
        L"lowLowLimitColor='0x0000FF'/>");
    EXPECT_EQ(full->GetHighLimit(), L"high_item");
    EXPECT_EQ(full->GetLowLimit(), L"10");
    EXPECT_EQ(full->GetHighHighLimit(), L"90");
    EXPECT_EQ(full->GetLowLowLimit(), L"0");
    EXPECT_EQ(full->GetHighLimitColor(), L"#FFA500");
    EXPECT_EQ(full->GetLowLimitColor(), L"RGB(0, 0, 255)");
    EXPECT_EQ(full->GetHighHighLimitColor(), L"red");
    EXPECT_EQ(full->GetLowLowLimitColor(), L"0x0000FF");
}
