// The HART data source end to end: items read and written through the commands against a
// scripted channel, with the request each command sends, the results in order and the cache.
#include "HartChannelFixture.h"
#include "testsupport/LogCapture.h"

#include "hartlib/HartExchange.h"

#include "platform/automation/Bstr.h"

#include <gtest/gtest.h>

namespace {

using wren::test::Bytes;
using wren::test::CommandResponse;
using wren::test::CommunicationErrorResponse;
using wren::test::CommunicationStatusResponse;
using wren::test::LogCapture;
using wren::test::ResultRows;
using wren::test::SentRequest;
using Rows = std::vector<std::string>;

class HartDataSourceTest : public wren::test::HartChannelFixture {
protected:
    // "number data" of every request sent so far.
    std::vector<std::string> SentRows() const
    {
        std::vector<std::string> rows;
        for (const SentRequest& sent : Sent()) {
            rows.push_back(wren::test::Narrow(sent.commandNumber + L" " + sent.data));
        }
        return rows;
    }

    std::string Status(DtmLib::StatusCode status) const { return wren::test::StatusText(status); }
};

const Bytes kPvReply = {0x20, 0x3F, 0x80, 0x00, 0x00, 'T', 'A', 'G'};  // units 32, pv 1.0, tag "TAG"

TEST_F(HartDataSourceTest, ReadSendsOneRequestPerCommandInCommandNameOrderAndAnswersEveryItem)
{
    Answer(CommandResponse(0, kPvReply, 0x40));
    Answer(CommandResponse(0, Bytes{0x01, 0x02, 0x03}, 0x10));  // alerts a, b, c
    DtmLib::ItemValueResultCollection results;
    const DtmLib::StatusCode status = ReadItems({L"alert_b", L"pv", L"no_such_item", L"pv_units"}, &results);

    EXPECT_EQ(Status(status), "00000000");
    EXPECT_EQ(SentRows(), (Rows{"1 -", "48 -"}));
    EXPECT_EQ(ResultRows(results), (Rows{"no_such_item 80000024 EMPTY", "pv 00000000 R4 0x3F800000",
                                         "pv_units 00000000 UI1 32", "alert_b 00000000 UI1 2"}));
    EXPECT_EQ(results.GetList()[1].deviceStatus, 0x40);
    EXPECT_EQ(results.GetList()[3].deviceStatus, 0x10);
    ASSERT_TRUE(source.IsInCache(HartLib::kHartDeviceStatusItem));  // of the last response
    EXPECT_EQ(wren::test::Show(source.GetCachedValue(HartLib::kHartDeviceStatusItem)), "I2 16");
}

TEST_F(HartDataSourceTest, CachableStaticItemIsServedFromTheCacheUntilItsExpiry)
{
    Answer(CommandResponse(0, kPvReply), 2);
    struct Step {
        std::int64_t at;  // seconds after the first read
        std::size_t sentAfter;
    };
    // pv_units: cachable, "cacheExpiry" 10; an entry is expired once 10 s have passed.
    const Step steps[] = {{0, 1}, {5, 1}, {9, 1}, {10, 2}, {11, 2}};
    const std::int64_t start = seconds;
    for (const Step& step : steps) {
        seconds = start + step.at;
        DtmLib::ItemValueResultCollection results;
        EXPECT_EQ(Status(ReadItems({L"pv_units"}, &results)), "00000000");
        EXPECT_EQ(ResultRows(results), (Rows{"pv_units 00000000 UI1 32"})) << step.at;
        EXPECT_EQ(Sent().size(), step.sentAfter) << "at " << step.at << " s";
    }
}

TEST_F(HartDataSourceTest, ItemWithoutCacheExpiryIsReadFromTheDeviceEveryTime)
{
    Answer(CommandResponse(0, kPvReply), 2);
    DtmLib::ItemValueResultCollection first, second;
    EXPECT_EQ(Status(ReadItems({L"tag"}, &first)), "00000000");
    EXPECT_EQ(Status(ReadItems({L"tag"}, &second)), "00000000");
    EXPECT_EQ(Sent().size(), 2u);
    EXPECT_EQ(ResultRows(second), (Rows{"tag 00000000 BSTR 'TAG'"}));
}

TEST_F(HartDataSourceTest, StaticItemsAreCachedOnlyWhenReadWithoutFailureOrWarning)
{
    // Code 8 maps to a warning: values decoded, nothing cached; then a clean read caches.
    Answer(CommandResponse(8, kPvReply));
    Answer(CommandResponse(0, kPvReply));
    DtmLib::ItemValueResultCollection warned, clean;
    EXPECT_EQ(Status(ReadItems({L"tag"}, &warned)), "04000008");
    EXPECT_EQ(ResultRows(warned), (Rows{"tag 04000008 BSTR 'TAG'"}));
    EXPECT_FALSE(source.IsInCache(L"tag"));
    EXPECT_FALSE(source.IsInCache(L"pv_units"));
    EXPECT_EQ(Status(ReadItems({L"tag"}, &clean)), "00000000");
    EXPECT_TRUE(source.IsInCache(L"tag"));
    EXPECT_TRUE(source.IsInCache(L"pv_units"));  // decoded from the same reply
}

TEST_F(HartDataSourceTest, ApplicationItemIsAnsweredFromItsDefaultThenFromTheCacheAndNeverSent)
{
    DtmLib::ItemValueResultCollection first, afterWrite;
    EXPECT_EQ(Status(ReadItems({L"app_item"}, &first)), "00000000");
    EXPECT_EQ(ResultRows(first), (Rows{"app_item 00000000 BSTR 'initial'"}));
    DtmLib::ItemResultCollection written;
    EXPECT_EQ(Status(WriteValues({{L"app_item", CComVariant(L"changed")}}, &written)), "00000000");
    seconds += 100000;
    EXPECT_EQ(Status(ReadItems({L"app_item"}, &afterWrite)), "00000000");
    EXPECT_EQ(ResultRows(afterWrite), (Rows{"app_item 00000000 BSTR 'changed'"}));
    EXPECT_TRUE(Sent().empty());
}

TEST_F(HartDataSourceTest, ApplicationDataChangeExpiresTheWholeCache)
{
    Answer(CommandResponse(0, kPvReply), 2);
    DtmLib::ItemValueResultCollection results;
    EXPECT_EQ(Status(ReadItems({L"pv_units"}, &results)), "00000000");
    source.OnApplicationDataChanged(L"ANY_KEY");
    EXPECT_EQ(Status(ReadItems({L"pv_units"}, &results)), "00000000");
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(HartDataSourceTest, ReadRequestCarriesConstantAndCachedParametersInOrder)
{
    source.UpdateCacheValue(L"selector", seconds, CComVariant(BYTE{3}));
    Answer(CommandResponse(0, Bytes{0x40, 0x00, 0x00, 0x00}));
    DtmLib::ItemValueResultCollection results;
    EXPECT_EQ(Status(ReadItems({L"variable_value"}, &results)), "00000000");
    EXPECT_EQ(SentRows(), (Rows{"9 0503"}));
    EXPECT_EQ(ResultRows(results), (Rows{"variable_value 00000000 R4 0x40000000"}));
}

TEST_F(HartDataSourceTest, ReadWhoseRequestCannotBeBuiltSendsNothingAndFailsItsItems)
{
    // "selector" has no value: a request without it would shift the device's fields.
    LogCapture log;
    DtmLib::ItemValueResultCollection results;
    EXPECT_EQ(Status(ReadItems({L"variable_value"}, &results)), "80000022");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(ResultRows(results), (Rows{"variable_value 80000022 EMPTY"}));
    EXPECT_TRUE(log.Contains("no value for the request parameter selector"));
}

TEST_F(HartDataSourceTest, ReadGivesEveryItemAResultWhateverTheResponse)
{
    struct Case {
        const char* label;
        std::wstring response;
        std::string status;
        Rows rows;
    };
    const Bytes shortReply = {0x20, 0x3F};
    const Case cases[] = {
        {"communication error",
         CommunicationErrorResponse(L"abort"),
         "80000002",
         {"pv 80000002 EMPTY", "tag 80000002 EMPTY"}},
        {"communication status",
         CommunicationStatusResponse(0x88),
         "8000000B",
         {"pv 8000000B EMPTY", "tag 8000000B EMPTY"}},
        {"success without data", CommandResponse(0), "8000000B", {"pv 8000000B EMPTY", "tag 8000000B EMPTY"}},
        {"error code without data", CommandResponse(16), "800000B7", {"pv 800000B7 EMPTY", "tag 800000B7 EMPTY"}},
        {"reply too short", CommandResponse(0, shortReply), "80000012", {"pv 80000012 EMPTY", "tag 80000012 EMPTY"}},
        // A refused command's bytes (an extended command's number) are never read as its items.
        {"error code with a short reply",
         CommandResponse(16, shortReply),
         "800000B7",
         {"pv 800000B7 EMPTY", "tag 800000B7 EMPTY"}},
        {"error code with a whole reply",
         CommandResponse(16, kPvReply),
         "800000B7",
         {"pv 800000B7 EMPTY", "tag 800000B7 EMPTY"}},
        {"unknown code", CommandResponse(99, kPvReply), "80000000", {"pv 80000000 EMPTY", "tag 80000000 EMPTY"}},
    };
    for (const Case& c : cases) {
        channel->ClearTransactionRules();
        Answer(c.response);
        DtmLib::ItemValueResultCollection results;
        EXPECT_EQ(Status(ReadItems({L"pv", L"tag"}, &results)), c.status) << c.label;
        EXPECT_EQ(ResultRows(results), c.rows) << c.label;
    }
}

TEST_F(HartDataSourceTest, ReadReportsTheWorstStatusOfItsCommands)
{
    // A_Read_PV fails, M_Read_Alerts (later by name) succeeds: the request still fails.
    Answer(CommandResponse(16));
    Answer(CommandResponse(0, Bytes{0x01, 0x02, 0x03}));
    DtmLib::ItemValueResultCollection results;
    EXPECT_EQ(Status(ReadItems({L"pv", L"alert_a"}, &results)), "800000B7");
    EXPECT_EQ(ResultRows(results), (Rows{"pv 800000B7 EMPTY", "alert_a 00000000 UI1 1"}));
}

TEST_F(HartDataSourceTest, WriteSendsTheValueAndExpiresWrittenReplyAndRelatedItems)
{
    source.UpdateCacheValue(L"pv_units", seconds, CComVariant(BYTE{1}));
    source.UpdateCacheValue(L"echo_units", seconds, CComVariant(BYTE{1}));
    Answer(CommandResponse(0, Bytes{0x21}));
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"pv_units", CComVariant(33)}}, &results)), "00000000");
    EXPECT_EQ(SentRows(), (Rows{"44 21"}));
    EXPECT_EQ(ResultRows(results), (Rows{"pv_units 00000000"}));
    EXPECT_TRUE(source.IsCacheExpired(L"pv_units", 100));
    EXPECT_TRUE(source.IsCacheExpired(L"echo_units", 100));
    EXPECT_EQ(dtm->ApplicationData(HartLib::kWriteFromDtmKey).value_or(CComVariant()).lVal, 1);
}

TEST_F(HartDataSourceTest, WriteStatusFollowsTheResponse)
{
    struct Case {
        const char* label;
        std::wstring response;
        std::string status;
    };
    const Case cases[] = {
        {"success", CommandResponse(0, Bytes{0x21}), "00000000"},
        {"warning code", CommandResponse(8, Bytes{0x21}), "04000008"},
        {"error code", CommandResponse(2, Bytes{}), "800000A4"},
        {"unnamed code", CommandResponse(77, Bytes{}), "80000000"},
        {"communication error", CommunicationErrorResponse(L""), "80000016"},
        // A device that reports a communication status did not take the command.
        {"communication status", CommunicationStatusResponse(0x88), "80000002"},
    };
    for (const Case& c : cases) {
        channel->ClearTransactionRules();
        Answer(c.response);
        DtmLib::ItemResultCollection results;
        EXPECT_EQ(Status(WriteValues({{L"pv_units", CComVariant(33)}}, &results)), c.status) << c.label;
        EXPECT_EQ(ResultRows(results), (Rows{"pv_units " + c.status})) << c.label;
    }
}

TEST_F(HartDataSourceTest, WriteWhoseFieldIsRefusedSendsNothing)
{
    LogCapture log;
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"pv_units", CComVariant(300)}}, &results)), "80000022");
    // Only the read that tells whether the device holds the value (it would go back as its bytes).
    EXPECT_EQ(SentRows(), (Rows{"1 -"}));
    EXPECT_EQ(ResultRows(results), (Rows{"pv_units 80000022"}));
    EXPECT_TRUE(log.Contains("pv_units refused: 300 is out of range: the item holds 0 to 255"));
}

// "name status: message" of each result, in order.
Rows MessageRows(const DtmLib::ItemResultCollection& results)
{
    Rows rows;
    for (const DtmLib::ItemResult& result : results) {
        rows.push_back(wren::test::Narrow(result.GetName()) + " " + wren::test::StatusText(result.GetStatus()) + ": " +
                       wren::test::Narrow(wren::BstrToWString(result.GetMessageRef())));
    }
    return rows;
}

// A value that its field could not hold was found when its command came, after the commands
// before it had written theirs (here C_Write_Units before G_Write_Extended). Every value is
// checked first: nothing is sent, and each item says why.
TEST_F(HartDataSourceTest, WriteWithARefusedValueHadSentTheValuesBeforeIt)
{
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"pv_units", CComVariant(3)}, {L"ext_setting", CComVariant(L"1.5")}}, &results)),
              "80000022");
    EXPECT_EQ(SentRows(), Rows{});
    EXPECT_EQ(MessageRows(results),
              (Rows{"ext_setting 80000022: '1.5' is not a whole number: the item holds whole numbers only",
                    "pv_units 80000000: not written: the value of ext_setting was refused"}));
}

TEST_F(HartDataSourceTest, WriteSaysWhyAnItemCannotBeWritten)
{
    DtmLib::ItemResultCollection results;
    (void)WriteValues({{L"no_such_item", CComVariant(1)}, {L"serial_number", CComVariant(1)}}, &results);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(MessageRows(results), (Rows{"no_such_item 80000024: unknown item: the device has no item of this name",
                                          "serial_number 80000024: the item is read-only"}));
}

TEST_F(HartDataSourceTest, WriteWithAFieldOfUnknownTypeSendsNothing)
{
    LogCapture log;
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"odd_item", CComVariant(1)}}, &results)), "80000022");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(ResultRows(results), (Rows{"odd_item 80000022"}));
    EXPECT_TRUE(log.Contains("HostToDeviceConverter not found for the item  odd_item"));
}

TEST_F(HartDataSourceTest, ItemOfACommandClassNotRegisteredStillGetsAResult)
{
    DtmLib::ItemValueResultCollection results;
    EXPECT_EQ(Status(ReadItems({L"orphan_item"}, &results)), "00000000");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(ResultRows(results), (Rows{"orphan_item 80000000 EMPTY"}));
    EXPECT_EQ(static_cast<std::uint32_t>(source.LookupStatusCode(5)), 0x80000000u);
}

TEST_F(HartDataSourceTest, BitFieldIsMergedIntoTheRegisterReadFromTheDevice)
{
    // The register is not known: it is read first (command 51), then written with bit 3 set.
    Answer(CommandResponse(0, Bytes{0x12, 0x01}));
    Answer(CommandResponse(0, Bytes{}));
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"alarm_enable", CComVariant(1)}}, &results)), "00000000");
    EXPECT_EQ(SentRows(), (Rows{"51 -", "52 1209"}));
    EXPECT_EQ(ResultRows(results), (Rows{"alarm_enable 00000000"})) << "the register was not asked for";
    ASSERT_TRUE(source.IsInCache(L"alarm_register"));
    EXPECT_EQ(wren::test::Show(source.GetCachedValue(L"alarm_register")), "UI4 4617");
}

TEST_F(HartDataSourceTest, TwoBitFieldsOfOneRegisterAreBothMerged)
{
    source.UpdateCacheValue(L"alarm_register", seconds, CComVariant(ULONG{0x00F0}));
    Answer(CommandResponse(0, Bytes{}));
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"alarm_enable", CComVariant(0)}, {L"alarm_latch", CComVariant(1)}}, &results)),
              "00000000");
    EXPECT_EQ(SentRows(), (Rows{"52 00F1"}));  // bit 3 stays clear, bit 0 set, the rest kept
}

TEST_F(HartDataSourceTest, BitFieldIsMergedIntoTheRegisterWrittenWithIt)
{
    source.UpdateCacheValue(L"alarm_register", seconds, CComVariant(ULONG{0x00F0}));
    Answer(CommandResponse(0, Bytes{}));
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(
        Status(WriteValues({{L"alarm_register", CComVariant(0x0100)}, {L"alarm_enable", CComVariant(1)}}, &results)),
        "00000000");
    EXPECT_EQ(SentRows(), (Rows{"52 0108"}));
}

TEST_F(HartDataSourceTest, BitFieldWithUnknownRegisterFailsInsteadOfClearingTheOtherBits)
{
    // The register read fails: nothing is written.
    Answer(CommandResponse(16));
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"alarm_enable", CComVariant(1)}}, &results)), "800000B7");
    EXPECT_EQ(SentRows(), (Rows{"51 -"}));
    EXPECT_EQ(ResultRows(results), (Rows{"alarm_enable 800000B7"}));
    EXPECT_FALSE(source.IsInCache(L"alarm_register"));
}

TEST_F(HartDataSourceTest, RefusedWriteNamedFieldsTheUserDidNotAskFor)
{
    // The register is read to complete the request; the device refuses the write. Only the
    // caller's item gets a result, and its message says which command the device refused, why,
    // and what it carried.
    Answer(CommandResponse(0, Bytes{0x12, 0x01}));
    Answer(CommandResponse(16, Bytes{}));
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"alarm_enable", CComVariant(1)}}, &results)), "800000B7");
    EXPECT_EQ(ResultRows(results), (Rows{"alarm_enable 800000B7"}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(wren::test::Narrow(wren::BstrToWString(results.GetList().front().GetMessageRef())),
              "command 52 (E_Write_Alarms) refused with response code 16, access restricted; it carried alarm_enable");

    // A success or a failure of the channel carries no such message.
    channel->ClearTransactionRules();
    Answer(CommunicationErrorResponse(L""));
    DtmLib::ItemResultCollection lost;
    EXPECT_EQ(Status(WriteValues({{L"pv_units", CComVariant(33)}}, &lost)), "80000016");
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost.GetList().front().GetMessageRef(), nullptr);
}

TEST_F(HartDataSourceTest, EditedRegisterIsCachedOnlyAfterASuccessfulWrite)
{
    source.UpdateCacheValue(L"alarm_register", seconds, CComVariant(ULONG{0}));
    Answer(CommandResponse(16, Bytes{}));
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"alarm_enable", CComVariant(1)}}, &results)), "800000B7");
    EXPECT_EQ(SentRows(), (Rows{"52 0008"}));
    EXPECT_EQ(wren::test::Show(source.GetCachedValue(L"alarm_register")), "UI4 0");
}

TEST_F(HartDataSourceTest, ExtendedReadSendsCommand31WithTheExtendedNumberFirst)
{
    Answer(CommandResponse(0, Bytes{0x04, 0x01, 0xAB, 0xCD}));
    DtmLib::ItemValueResultCollection results;
    EXPECT_EQ(Status(ReadItems({L"ext_value"}, &results)), "00000000");
    EXPECT_EQ(SentRows(), (Rows{"31 040107"}));  // 1025, then the constant 7
    EXPECT_EQ(ResultRows(results), (Rows{"ext_value 00000000 UI2 43981"}));
}

TEST_F(HartDataSourceTest, ExtendedWriteTakesMissingFieldsFromTheCache)
{
    source.UpdateCacheValue(L"ext_mode", seconds, CComVariant(BYTE{2}));
    Answer(CommandResponse(0, Bytes{}));
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"ext_setting", CComVariant(0x1234)}}, &results)), "00000000");
    EXPECT_EQ(SentRows(), (Rows{"31 0402123402"}));
    EXPECT_EQ(ResultRows(results), (Rows{"ext_setting 00000000"}));
    EXPECT_TRUE(source.IsCacheExpired(L"ext_setting", 100));
}

TEST_F(HartDataSourceTest, ExtendedWriteWithAFieldOfNoValueSendsNothing)
{
    // ext_mode is neither written nor cached, and its read has no command: nothing is sent, and
    // the refusal says what to write with it.
    LogCapture log;
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"ext_setting", CComVariant(0x1234)}}, &results)), "80000022");
    EXPECT_TRUE(Sent().empty());
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(wren::BstrToWString(results.GetList().front().GetMessageRef()),
              L"not written: command 1026 (G_Write_Extended) also carries ext_mode, which cannot be read from the "
              L"device: write ext_setting together with it");
}

TEST_F(HartDataSourceTest, OperationSendsNoDataAndAnswersItsReplyItemsWithTheCodeStatus)
{
    struct Case {
        std::wstring response;
        std::string status;
        std::string row;
        bool relationsExpired;
    };
    const Case cases[] = {
        {CommandResponse(0), "00000000", "reset_device 00000000 INT 0", true},
        {CommandResponse(16), "800000B7", "reset_device 800000B7 INT 0", true},
        {CommunicationStatusResponse(0x88), "80000002", "reset_device 80000002 EMPTY", true},
        {CommunicationErrorResponse(L"abort"), "80000002", "reset_device 80000002 EMPTY", false},
    };
    for (const Case& c : cases) {
        channel->ClearTransactionRules();
        channel->Recorder().Clear();
        source.UpdateCacheValue(L"pv_units", seconds, CComVariant(BYTE{1}));
        Answer(c.response);
        DtmLib::ItemValueResultCollection results;
        EXPECT_EQ(Status(ReadItems({L"reset_device"}, &results)), c.status) << c.row;
        EXPECT_EQ(SentRows(), (Rows{"42 -"}));
        EXPECT_EQ(ResultRows(results), (Rows{c.row}));
        EXPECT_EQ(source.IsCacheExpired(L"pv_units", 100), c.relationsExpired) << c.row;  // its refresh relation
    }
}

TEST_F(HartDataSourceTest, ProcessVariablesAreReadOneCodeAfterTheOtherWithTheResponseCodeApplied)
{
    Answer(CommandResponse(8, Bytes{0x3F, 0x80, 0x00, 0x00, 0x20}));
    Answer(CommandResponse(0, Bytes{0x40, 0x00, 0x00, 0x00, 0x21}));
    DtmLib::ItemValueResultCollection results;
    EXPECT_EQ(Status(ReadItems({L"temp2", L"temp1", L"temp1_units"}, &results)), "04000008");
    EXPECT_EQ(SentRows(), (Rows{"33 00", "33 01"}));
    // The results in the order asked.
    EXPECT_EQ(ResultRows(results),
              (Rows{"temp2 00000000 R4 0x40000000", "temp1 04000008 R4 0x3F800000", "temp1_units 04000008 UI1 32"}));
}

// The converters are shared: a field decoded after a masked field of another command (alert_level:
// the high nibble of its byte) takes its own settings, whichever command decodes it.
TEST_F(HartDataSourceTest, OneByteFieldAfterAMaskedFieldOfAnotherCommandKeepsItsWholeByte)
{
    const Bytes alerts = {0xA5, 0x02, 'x'};                 // command 48
    const Bytes variable = {0x3F, 0x80, 0x00, 0x00, 0x21};  // command 33, code 0
    struct Case {
        const wchar_t* first;
        Bytes firstReply;
        const wchar_t* second;
        Bytes secondReply;
        std::string expected;
    };
    const Case cases[] = {
        {L"alert_level", alerts, L"temp1_units", variable, "temp1_units 00000000 UI1 33"},  // process-variable read
        {L"alert_level", alerts, L"alert_a", alerts, "alert_a 00000000 UI1 165"},           // plain read
        {L"temp1_units", variable, L"alert_level", alerts, "alert_level 00000000 UI1 10"},  // the mask after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wren::test::Narrow(std::wstring(c.first) + L" then " + c.second));
        channel->ClearTransactionRules();
        Answer(CommandResponse(0, c.firstReply));
        Answer(CommandResponse(0, c.secondReply));
        DtmLib::ItemValueResultCollection before, results;
        EXPECT_EQ(Status(ReadItems({c.first}, &before)), "00000000");
        EXPECT_EQ(Status(ReadItems({c.second}, &results)), "00000000");
        EXPECT_EQ(ResultRows(results), Rows{c.expected});
    }
}

// A communication status carries no values, and a refused command's bytes are not its values.
TEST_F(HartDataSourceTest, ProcessVariableResponsesThatCarryNoValuesFailTheirItems)
{
    for (const Bytes& refused : {Bytes{}, Bytes{0x40, 0x00, 0x00, 0x00, 0x21}}) {
        channel->ClearTransactionRules();
        Answer(CommunicationStatusResponse(0x88));
        Answer(CommandResponse(16, refused));
        DtmLib::ItemValueResultCollection results;
        EXPECT_EQ(Status(ReadItems({L"temp1", L"temp2"}, &results)), "80000002");
        EXPECT_EQ(ResultRows(results), (Rows{"temp1 80000002 EMPTY", "temp2 800000B7 EMPTY"})) << refused.size();
    }
}

TEST_F(HartDataSourceTest, StaticReadGivesEachItemItsOwnStatus)
{
    DtmLib::ItemValueResultCollection results;
    EXPECT_EQ(Status(ReadItems({L"static_c", L"static_a", L"static_b"}, &results)), "80000000");
    EXPECT_TRUE(Sent().empty());
    // static_b has no definition; static_c after it keeps its own success.
    EXPECT_EQ(ResultRows(results),
              (Rows{"static_c 00000000 BSTR 'gamma'", "static_a 00000000 BSTR 'alpha'", "static_b 80000000 BSTR ''"}));
}

// A command answers every item of its reply; the read hands out only the asked ones, each once
// per asking.
TEST_F(HartDataSourceTest, ReadAnswersOnlyTheAskedItemsOfACommandThatAnswersMore)
{
    DtmLib::ItemValueResultCollection results;
    (void)ReadItems({L"static_a", L"static_a"}, &results);
    EXPECT_EQ(ResultRows(results), (Rows{"static_a 00000000 BSTR 'alpha'", "static_a 00000000 BSTR 'alpha'"}));
}

TEST_F(HartDataSourceTest, StaticWriteStoresTheTextThatLaterStaticReadsAnswer)
{
    DtmLib::ItemResultCollection written;
    EXPECT_EQ(Status(WriteValues({{L"static_a", CComVariant(5)}}, &written)), "00000000");
    EXPECT_EQ(ResultRows(written), (Rows{"static_a 00000000"}));
    DtmLib::ItemValueResultCollection results;
    (void)ReadItems({L"static_a"}, &results);
    EXPECT_EQ(ResultRows(results).front(), "static_a 00000000 BSTR '5'");
    EXPECT_TRUE(Sent().empty());
}

TEST_F(HartDataSourceTest, DeviceStatusIsTheMostSevereGroupWithAnActiveAlert)
{
    struct Case {
        int code;
        Bytes alerts;  // alert_a (advisory), alert_b (maintenance), alert_c (failed, as text)
        std::string row;
    };
    const Case cases[] = {
        {0, {0, 0, '0'}, "DEVICE_STATUS 00000000 I4 0"},
        {0, {1, 0, '0'}, "DEVICE_STATUS 00000000 I4 3"},
        {0, {1, 1, '0'}, "DEVICE_STATUS 00000000 I4 2"},
        {0, {1, 0, '1'}, "DEVICE_STATUS 00000000 I4 1"},
        {0, {2, 0, '0'}, "DEVICE_STATUS 00000000 I4 0"},
        // A warning keeps the alerts it came with.
        {14, {0, 1, '0'}, "DEVICE_STATUS 04000129 I4 2"},
        // A refused read decides nothing.
        {16, {1, 1, '1'}, "DEVICE_STATUS 80000000 I4 0"},
    };
    for (const Case& c : cases) {
        channel->ClearTransactionRules();
        Answer(CommandResponse(c.code, c.alerts));
        DtmLib::ItemValueResultCollection results;
        EXPECT_EQ(Status(ReadItems({L"DEVICE_STATUS"}, &results)), c.row.substr(14, 8));
        // The alert items were read to decide, not asked for.
        EXPECT_EQ(ResultRows(results), (Rows{c.row})) << wren::test::Narrow(wren::test::HexText(c.alerts));
    }
}

// The alert items asked beside the status were answered twice, once by their own command and once
// by the status evaluation's second exchange.
TEST_F(HartDataSourceTest, AlertItemsReadWithTheDeviceStatusAreAnsweredOnce)
{
    Answer(CommandResponse(0, Bytes{0, 1, '0'}));  // the status evaluation's read comes first
    Answer(CommandResponse(0, Bytes{1, 0, '1'}));
    DtmLib::ItemValueResultCollection results;
    EXPECT_EQ(Status(ReadItems({L"alert_b", L"DEVICE_STATUS", L"alert_a"}, &results)), "00000000");
    EXPECT_EQ(ResultRows(results),
              (Rows{"DEVICE_STATUS 00000000 I4 2", "alert_b 00000000 UI1 0", "alert_a 00000000 UI1 1"}));
}

TEST_F(HartDataSourceTest, AlertValueThatIsNoIntegerCountsAsInactiveInsteadOfThrowing)
{
    LogCapture log;
    Answer(CommandResponse(0, Bytes{0, 1, 'x'}));
    DtmLib::ItemValueResultCollection results;
    EXPECT_EQ(Status(ReadItems({L"DEVICE_STATUS"}, &results)), "00000000");
    EXPECT_EQ(ResultRows(results).back(), "DEVICE_STATUS 00000000 I4 2");
    EXPECT_TRUE(log.Contains("value of alert_c is not an integer"));
}

TEST_F(HartDataSourceTest, FailingWriteCommandStopsTheLaterOnesWhoseItemsStillGetAResult)
{
    Answer(CommandResponse(2, Bytes{}));
    DtmLib::ItemResultCollection results;
    EXPECT_EQ(Status(WriteValues({{L"ext_setting", CComVariant(1)}, {L"pv_units", CComVariant(3)}}, &results)),
              "800000A4");
    EXPECT_EQ(SentRows(), (Rows{"44 03"}));
    EXPECT_EQ(ResultRows(results), (Rows{"pv_units 800000A4", "ext_setting 80000000"}));
}

// In a transfer a read is answered from the reply its command gave earlier in the transfer, once
// per item; an item read again, a write and the end of the transfer go to the device.
TEST_F(HartDataSourceTest, TransferSentTheCommandAgainForEveryItemItCarries)
{
    source.UpdateCacheValue(L"pv_units", seconds, CComVariant(BYTE{1}));
    source.UpdateCacheValue(L"echo_units", seconds, CComVariant(BYTE{1}));
    Answer(CommandResponse(0, kPvReply), 2);
    Answer(CommandResponse(0, Bytes{0x21}));
    Answer(CommandResponse(0, kPvReply), 3);
    struct Step {
        const char* label;
        bool inTransfer;
        const wchar_t* read;  // null: write pv_units
        std::string row;
        std::size_t sentAfter;
    };
    const Step steps[] = {
        {"first item of command 1", true, L"pv", "pv 00000000 R4 0x3F800000", 1},
        {"second item, same reply", true, L"tag", "tag 00000000 BSTR 'TAG'", 1},
        {"an item read again", true, L"pv", "pv 00000000 R4 0x3F800000", 2},
        {"a write", true, nullptr, "pv_units 00000000", 3},
        {"after the write", true, L"tag", "tag 00000000 BSTR 'TAG'", 4},
        {"after the transfer", false, L"tag", "tag 00000000 BSTR 'TAG'", 5},
        {"after the transfer, an item of the same reply", false, L"pv", "pv 00000000 R4 0x3F800000", 6},
    };
    source.BeginTransfer();
    for (const Step& step : steps) {
        if (!step.inTransfer) source.EndTransfer();
        Rows rows;
        if (step.read != nullptr) {
            DtmLib::ItemValueResultCollection results;
            (void)ReadItems({step.read}, &results);
            rows = ResultRows(results);
        } else {
            DtmLib::ItemResultCollection results;
            (void)WriteValues({{L"pv_units", CComVariant(33)}}, &results);
            rows = ResultRows(results);
        }
        EXPECT_EQ(rows, (Rows{step.row})) << step.label;
        EXPECT_EQ(Sent().size(), step.sentAfter) << step.label;
    }
}

// A command that failed in a transfer fails the other items it carries with its status, unsent.
TEST_F(HartDataSourceTest, TransferSentAFailedCommandAgainPerItem)
{
    Answer(CommunicationErrorResponse(L"abort"));
    Answer(CommandResponse(16));
    source.BeginTransfer();
    DtmLib::ItemValueResultCollection pv, tag;
    EXPECT_EQ(Status(ReadItems({L"pv"}, &pv)), "80000002");
    EXPECT_EQ(Status(ReadItems({L"tag"}, &tag)), "80000002");
    EXPECT_EQ(ResultRows(tag), (Rows{"tag 80000002 EMPTY"}));
    EXPECT_EQ(Sent().size(), 1u);
    source.EndTransfer();
}

}  // namespace
