// The data history configuration (function 9000) and the trend refresh (function 188): the pages
// by the control value, the write order, the device's refusals and the refresh mark.
#include "device/methods/datahistory/ConfigureDataHistory.h"
#include "device/methods/datahistory/ConfigureDataHistory2.h"
#include "device/methods/tests/MethodFixture.h"

#include "platform/text/Utf8.h"
#include "testsupport/HResultChecks.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace wren::test {
namespace data_history_method {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::uint32_t kFailure = 0x80000999u;
constexpr std::uint32_t kRc6 = 0x800000BDu;
constexpr std::uint32_t kRc16 = 0x800000B7u;

class DataHistoryMethodTest : public MethodFixture {
protected:
    void OpenConfiguration()
    {
        SetDeviceState(0, 0);
        bench.ScriptRead(L"data_history_local", {MethodBench::Value(L"data_history_local", CComVariant(2))});
        bench.ScriptRead(L"trend_sample_interval", {MethodBench::Value(L"trend_sample_interval", CComVariant(60))});
        // What the writes replace: the device records no data history.
        bench.ScriptRead(L"trend_control", {MethodBench::Value(L"trend_control", CComVariant(0))});
        bench.ScriptRead(L"trend_device_variable_code",
                         {MethodBench::Value(L"trend_device_variable_code", CComVariant(1))});
        Open(L"ConfigureDataHistory", 9000);
        ASSERT_EQ(ActiveName(), L"ConfigureDataHistory");
    }
    void SetUserValue(int id, const CComVariant& value)
    {
        CComPtr<IDTMDataControl> control = Active()->GetDtmDataControlFromID(id);
        ASSERT_TRUE(control) << id;
        CComVariant copy(value);
        ASSERT_OK(control->SetUserValue(&copy));
    }
    // The first page's choice, then Next.
    void Choose(int trendControl)
    {
        SetUserValue(ConfigureDataHistory::kTrendControlBox, CComVariant(trendControl));
        Click(DtmLib::kMethodOkButton);
    }
    // The second page's entries, then Next.
    void Configure(const wchar_t* interval)
    {
        SetUserValue(ConfigureDataHistory2::kDeviceVariableBox, CComVariant(2));
        SetUserValue(ConfigureDataHistory2::kSampleIntervalBox, CComVariant(interval));
        Click(DtmLib::kMethodOkButton);
    }
};

TEST_F(DataHistoryMethodTest, OffEndsAtOnceOnTheSuccessPage)
{
    OpenConfiguration();
    Choose(0);
    EXPECT_THAT(bench.writes, ElementsAre(L"trend_control=0"));
    EXPECT_EQ(ActiveName(), L"Configuredatahistorysucessful");
}

TEST_F(DataHistoryMethodTest, OnWritesControlVariableAndIntervalInOneRequestInOrder)
{
    OpenConfiguration();
    Choose(1);
    ASSERT_EQ(ActiveName(), L"ConfigureDataHistory2");
    EXPECT_THAT(bench.writes, ElementsAre(L"trend_control=1"));
    Configure(L"30");
    EXPECT_THAT(bench.writes, ElementsAre(L"trend_control=1", L"trend_control=1", L"trend_device_variable_code=2",
                                          L"trend_sample_interval=30"));
    EXPECT_EQ(ActiveName(), L"Configuredatahistorysucessful");
}

TEST_F(DataHistoryMethodTest, BackReturnsToTheFirstPageWhoseNextWritesAgain)
{
    OpenConfiguration();
    Choose(1);
    ASSERT_EQ(ActiveName(), L"ConfigureDataHistory2");
    EXPECT_TRUE(Enabled(DtmLib::kMethodBackButton));
    Click(DtmLib::kMethodBackButton);
    EXPECT_EQ(ActiveName(), L"ConfigureDataHistory");
    Choose(0);
    EXPECT_THAT(bench.writes, ElementsAre(L"trend_control=1", L"trend_control=0"));
    EXPECT_EQ(ActiveName(), L"Configuredatahistorysucessful");
}

// Back, then Next with the choice the device had taken wrote it a second time: it is not written
// again, and the interval typed on the second page before Back is still there after Next.
TEST_F(DataHistoryMethodTest, BackThenNextKeepsWhatWasTypedAndWritesNothingTwice)
{
    OpenConfiguration();
    Choose(1);
    ASSERT_EQ(ActiveName(), L"ConfigureDataHistory2");
    SetUserValue(ConfigureDataHistory2::kSampleIntervalBox, CComVariant(L"45"));
    Click(DtmLib::kMethodBackButton);
    ASSERT_EQ(ActiveName(), L"ConfigureDataHistory");
    Choose(1);
    ASSERT_EQ(ActiveName(), L"ConfigureDataHistory2");
    EXPECT_THAT(bench.writes, ElementsAre(L"trend_control=1"));
    CComVariant shown;
    ASSERT_OK(Active()->GetDtmDataControlFromID(ConfigureDataHistory2::kSampleIntervalBox)->get_Value(&shown));
    ASSERT_OK(shown.ChangeType(VT_BSTR));
    EXPECT_EQ(std::wstring(shown.bstrVal), L"45");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(ActiveName(), L"Configuredatahistorysucessful");
    EXPECT_THAT(bench.writes, Contains(L"trend_sample_interval=45"));
    EXPECT_EQ(std::count(bench.writes.begin(), bench.writes.end(), L"trend_control=1"), 2)
        << "the first page's write and the second page's own";
}

// "60.5" was written as 60 or 61, "1e3" and "12,5" read as other numbers, and 0 or 200000 sent to
// the device, all without a word: an interval the page cannot take is refused naming the rule and
// the range, the box shows its previous value and only the first page's write was made.
TEST_F(DataHistoryMethodTest, IntervalIsWholeSecondsWithinTheRangeOrRefused)
{
    const std::wstring range = L"The sample interval must be between 1 and 134217 seconds.";
    const struct {
        const wchar_t* typed;
        const wchar_t* written;  // null: refused
        std::wstring message = {};
    } cases[] = {
        {L"1", L"trend_sample_interval=1"},
        {L"134217", L"trend_sample_interval=134217"},
        {L"0", nullptr, L"Sample Interval: " + range},
        {L"134218", nullptr, L"Sample Interval: " + range},
        {L"-1", nullptr, L"Sample Interval: " + range},
        {L"60.5", nullptr, L"Sample Interval: The value takes whole numbers only"},
        {L"12,5", nullptr, L"Sample Interval: Type the number without thousands separators"},
        {L"1e3", nullptr, L"Sample Interval: Type the number in full, without an exponent"},
        {L"abc", nullptr, L"Sample Interval: The value is not a number"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(utf8::FromWide(row.typed));
        Reset();
        OpenConfiguration();
        Choose(1);
        ASSERT_EQ(ActiveName(), L"ConfigureDataHistory2");
        Configure(row.typed);
        if (row.written != nullptr) {
            EXPECT_THAT(bench.messages, IsEmpty());
            EXPECT_THAT(bench.writes, Contains(row.written));
            EXPECT_EQ(ActiveName(), L"Configuredatahistorysucessful");
            continue;
        }
        EXPECT_EQ(ActiveName(), L"ConfigureDataHistory2");
        ASSERT_EQ(bench.messages.size(), 1u);
        EXPECT_EQ(bench.messages.front().title, L"Warning");
        EXPECT_THAT(bench.messages.front().text, testing::StartsWith(row.message));
        EXPECT_THAT(bench.messages.front().text, testing::EndsWith(range));
        EXPECT_THAT(bench.writes, ElementsAre(L"trend_control=1")) << "only the first page's write";
        EXPECT_TRUE(Enabled(DtmLib::kMethodBackButton));
    }
}

// The device's refusals on either page: response codes 6 and 16 show the method's error page with
// their message, leading to the cancel page; other failures (on the first page they used to go on
// as after success) show the abort page with the description.
TEST_F(DataHistoryMethodTest, RefusedWritesShowTheirPages)
{
    const struct {
        const char* name;
        bool secondPage;
        std::uint32_t status;
        const wchar_t* page;
        const wchar_t* message;
    } cases[] = {
        {"first page, RC6", false, kRc6, L"AbortErrorCode16", L"warning_message_rc6_label"},
        {"first page, RC16", false, kRc16, L"AbortErrorCode16", L"method_configure_data_history_1_help"},
        {"first page, other failure", false, kFailure, L"AbortOnError", L"Unknown Error"},
        {"first page, no result", false, MethodBench::kNoWriteResult, L"AbortOnError", L"Unknown Error"},
        {"second page, RC6", true, kRc6, L"AbortErrorCode16", L"warning_message_rc6_label"},
        {"second page, RC16", true, kRc16, L"AbortErrorCode16", L"method_configure_data_history_1_help"},
        {"second page, other failure", true, kFailure, L"AbortOnError", L"Unknown Error"},
        {"second page, no result", true, MethodBench::kNoWriteResult, L"AbortOnError", L"Unknown Error"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // The second page's failure comes with its last item.
        bench.ScriptWrite(row.secondPage ? L"trend_sample_interval" : L"trend_control", {row.status});
        OpenConfiguration();
        Choose(1);
        if (row.secondPage) {
            ASSERT_EQ(ActiveName(), L"ConfigureDataHistory2");
            Configure(L"30");
        }
        EXPECT_EQ(ActiveName(), row.page);
        // The second page's failure comes after the first page's write, which is put back.
        EXPECT_EQ(ControlName(kMethodMessageControl),
                  std::wstring(row.message) +
                      (row.secondPage ? L"\n\nThe settings already written were put back: the device holds the "
                                        L"values it had before."
                                      : L""));
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), L"MethodCancelPage");
    }
}

// The first page's write stayed in the device when the second page's write was refused or the
// method cancelled: the device recorded a data history nobody had configured. Now it is put back,
// and the end page says so; a put-back the device refuses is named with what the device holds.
TEST_F(DataHistoryMethodTest, FirstPageWriteIsPutBackWhenTheMethodDoesNotComplete)
{
    const struct {
        const char* name;
        std::vector<std::uint32_t> controlWrites;  // the answers to the writes of trend_control
        std::uint32_t intervalWrite;               // the answer to the second page's write
        bool cancelOnSecondPage;
        const wchar_t* page;
        std::vector<std::wstring> writes;
        const wchar_t* note;
    } cases[] = {
        {"second page refused (RC16)",
         {0, 0, 0},
         kRc16,
         false,
         L"AbortErrorCode16",
         {L"trend_control=1", L"trend_control=1", L"trend_device_variable_code=2", L"trend_sample_interval=30",
          L"trend_control=0"},
         L"put back"},
        {"second page failed",
         {0, 0, 0},
         kFailure,
         false,
         L"AbortOnError",
         {L"trend_control=1", L"trend_control=1", L"trend_device_variable_code=2", L"trend_sample_interval=30",
          L"trend_control=0"},
         L"put back"},
        {"cancel on the second page",
         {0, 0},
         0,
         true,
         L"MethodCancelPage",
         {L"trend_control=1", L"trend_control=0"},
         L"put back"},
        {"cancel, the put-back refused",
         {0, kRc16},
         0,
         true,
         L"MethodCancelPage",
         {L"trend_control=1", L"trend_control=0"},
         L"Data History"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        bench.ScriptWrite(L"trend_control", row.controlWrites);
        bench.ScriptWrite(L"trend_sample_interval", {row.intervalWrite});
        OpenConfiguration();
        Choose(1);
        ASSERT_EQ(ActiveName(), L"ConfigureDataHistory2");
        if (row.cancelOnSecondPage) {
            Click(DtmLib::kMethodCancelButton);
        } else {
            Configure(L"30");
        }
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_EQ(bench.writes, row.writes);
        auto* page = dynamic_cast<CWrenRev1DtmMethodPage*>(Active());
        ASSERT_NE(page, nullptr);
        EXPECT_THAT(utf8::FromWide(page->GetNote()), testing::HasSubstr(utf8::FromWide(row.note)));
    }
}

// Off, or on through both pages: the change is complete and nothing is put back, not even when the
// window goes afterwards.
TEST_F(DataHistoryMethodTest, CompletedChangeStays)
{
    for (int choice : {0, 1}) {
        SCOPED_TRACE(choice);
        Reset();
        OpenConfiguration();
        Choose(choice);
        if (choice != 0) Configure(L"30");
        ASSERT_EQ(ActiveName(), L"Configuredatahistorysucessful");
        const std::size_t writes = bench.writes.size();
        EXPECT_TRUE(wizard->PrepareToRelease());
        EXPECT_EQ(bench.writes.size(), writes) << "nothing put back";
    }
}

TEST_F(DataHistoryMethodTest, ProtectedOrLockedDeviceGetsItsMessagePage)
{
    const struct {
        int writeProtect;
        int lock;
        const wchar_t* page;
    } cases[] = {{1, 0, L"DtmMethodMessage"}, {0, 1, L"HartLockMessage"}, {1, 1, L"DtmMethodMessage"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.page);
        Reset();
        SetDeviceState(row.writeProtect, row.lock);
        Open(L"ConfigureDataHistory", 9000);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_FALSE(initResult);
    }
}

// The refresh ended the process it ran in (the frame's, when the method ran inside it).
TEST_F(DataHistoryMethodTest, TrendRefreshMarksTheRebuildAndClosesOnlyTheMethod)
{
    SetDeviceState(0, 0);
    Open(L"RefreshTrend", 188);
    EXPECT_THAT(bench.cacheWrites, Contains(L"refresh_trend=1"));
    EXPECT_GE(bench.closes, 1);
    // Still here: the test's process runs on.
    SUCCEED();
}

}  // namespace data_history_method
}  // namespace wren::test
