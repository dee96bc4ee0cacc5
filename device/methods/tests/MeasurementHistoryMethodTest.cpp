// The measurement history (function 146): the record fetch (status class, text key, value
// formats, routing at the end of the store), the status conditions page, the date entry pages
// with their ranges and the written time stamp, and the refused searches.
#include "device/methods/history/DateEntryPages.h"
#include "device/methods/history/MeasurementHistoryWizard.h"
#include "device/methods/history/RecordResultPages.h"
#include "device/methods/history/SelectDatabaseSearch.h"
#include "device/methods/tests/MethodFixture.h"

#include "platform/automation/Bstr.h"
#include "platform/automation/WideFormat.h"
#include "platform/text/Utf8.h"

#include <gmock/gmock.h>

#include <optional>

namespace wren::test {
namespace measurement_history {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::StartsWith;

// The top bit is set in all four statuses, so they turn negative when cast to LONG, as OpenHistory
// does to register their texts. The first two are answers the method shows and then completes on;
// the last two end it on an abort page.
constexpr std::uint32_t kAllRead = 0x8000012Fu;
constexpr std::uint32_t kEmpty = 0x80000132u;
constexpr std::uint32_t kSearchError = 0x80000130u;
constexpr std::uint32_t kReadError = 0x80000131u;

// 2010-06-05 08:04 UTC.
constexpr std::uint32_t kJune2010 = 1275725040u;

// One stored measurement as the scripted store answers it. The defaults give a record without
// status bits, with a CJC value and network time, so that a test case names only the fields in
// which it differs.
struct Record {
    std::uint32_t time = kJune2010;
    int deviceStatus = 0;
    int specific0 = 0;
    int specific1 = 0;
    int specific2 = 0;
    int specific3 = 0;
    int specific5 = 0;
    int standardized3 = 0;
    // The code 32 shows as degC. The code 250 selects the text keys ending in _250, whose texts
    // leave out the CJC value and its unit.
    int cjcUnits = 32;
    // The value 1 selects the network time text; the cases below get the uncertain time text for
    // both 0 and 2.
    int timeStatus = 1;
    // The measured values are variants and not floats so that a test can put a text in place of a
    // number, as ValuesThatAreNoNumberShowAsNaN does.
    CComVariant sensor = CComVariant(12.34f);
    CComVariant cjc = CComVariant(7.1f);
    CComVariant ambient = CComVariant(23.5f);
    CComVariant battery = CComVariant(123.456f);
};

// Gives the status and unit codes the variant type of an unsigned byte (VT_UI1); a plain int would
// make the variant a VT_I4.
CComVariant Byte(int value) { return CComVariant(static_cast<BYTE>(value)); }

// Runs function 146 against a scripted store. A test scripts the records, opens the method with
// OpenHistory, moves on with Choose, Enter or Click, and then compares the active page's name and
// texts and the list of writes the bench has recorded.
class MeasurementHistoryMethodTest : public MethodFixture {
protected:
    // The store answers the records in order, then `end` (a failure status) for every later read.
    void ScriptStore(const std::vector<Record>& records, std::optional<std::uint32_t> end = kAllRead)
    {
        // Builds one list of answers per item: the first read of an item belongs to the first
        // record, the second read to the second. The lists advance separately, so the items of a
        // record stay together only while each is read once per record.
        auto script = [&](const wchar_t* item, auto value) {
            std::vector<DtmLib::ItemValueResult> answers;
            for (const Record& record : records) answers.push_back(MethodBench::Value(item, value(record)));
            // With no records the failure is the first answer, which is how
            // FailedReadsEndOnTheirPages makes the very first fetch fail.
            if (end) answers.push_back(MethodBench::Failure(item, *end));
            bench.ScriptRead(item, answers);
        };
        // This item and battery_digital_value_DB below carry the same value, so the battery figure
        // expected in the record text is the same whichever of the two is read.
        script(L"battery_digital_value_DB_DNM", [](const Record& r) { return r.battery; });
        script(L"read_time", [](const Record& r) { return CComVariant(static_cast<ULONG>(r.time)); });
        script(L"device_status_DB", [](const Record& r) { return Byte(r.deviceStatus); });
        script(L"device_specific_status_0_DB", [](const Record& r) { return Byte(r.specific0); });
        script(L"device_specific_status_1_DB", [](const Record& r) { return Byte(r.specific1); });
        script(L"device_specific_status_2_DB", [](const Record& r) { return Byte(r.specific2); });
        script(L"device_specific_status_3_DB", [](const Record& r) { return Byte(r.specific3); });
        script(L"device_specific_status_5_DB", [](const Record& r) { return Byte(r.specific5); });
        script(L"standardized_status_3_DB", [](const Record& r) { return Byte(r.standardized3); });
        script(L"sensor1_digital_value_DB", [](const Record& r) { return r.sensor; });
        // The sensor and ambient units stay at 32; only the CJC units vary, because only they
        // change the text key.
        script(L"sensor1_digital_units_DB", [](const Record&) { return Byte(32); });
        script(L"cjc_digital_value_DB", [](const Record& r) { return r.cjc; });
        script(L"cjc_digital_units_DB", [](const Record& r) { return Byte(r.cjcUnits); });
        script(L"ambient_digital_value_DB", [](const Record& r) { return r.ambient; });
        script(L"ambient_digital_units_DB", [](const Record&) { return Byte(32); });
        script(L"battery_digital_value_DB", [](const Record& r) { return r.battery; });
        script(L"time_status", [](const Record& r) { return Byte(r.timeStatus); });
    }
    // Ends on the search page with nothing searched yet. A failed assertion in here leaves only
    // this helper and not the test that called it, so the test goes on and reports its own
    // failures after it.
    void OpenHistory()
    {
        // A write-protected or locked device would end on HistoryWriteProtected or HistoryLocked,
        // and the search page asserted below would not be reached.
        SetDeviceState(0, 0);
        // The pages show the description of a failed status, so each status gets a text of its own
        // and the tests can tell by the words which failure arrived.
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kAllRead), L"All elements have been read");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kEmpty), L"Database is empty");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kSearchError), L"Database search error");
        dtm->SetProtocolErrorDescription(static_cast<LONG>(kReadError), L"Database read error");
        Open(L"MeasurementHistory", 146);
        ASSERT_EQ(ActiveName(), L"SelectDatabaseSearch");
    }
    MeasurementHistoryWizard* History() const { return dynamic_cast<MeasurementHistoryWizard*>(wizard); }
    // Marks one radio button and presses OK. The marks alone move nothing; the page acts on them
    // when OK is pressed.
    void Choose(int radio)
    {
        ASSERT_NE(Active(), nullptr);
        // The search page and the result pages each have their own radio group, and the id tells
        // which one is meant. CheckRadioButton clears the other buttons between the first and last
        // id it is given, so the limits must be those of the group on the active page.
        const bool result = radio >= RecordResultPage::kReadNext && radio <= RecordResultPage::kExit;
        ::CheckRadioButton(Active()->m_hWnd, result ? RecordResultPage::kReadNext : SelectDatabaseSearch::kNewest,
                           result ? RecordResultPage::kExit : SelectDatabaseSearch::kOldest, radio);
        Click(DtmLib::kMethodOkButton);
    }
    // Reads a value the method has stored under a name, such as the status class or a date field,
    // and converts it with the method pages' own AsInteger.
    int MethodInteger(const wchar_t* name) const
    {
        return CWrenRev1DtmMethodPage::AsInteger(wizard->GetMethodValue(name).GetValueRef());
    }
    // Types the entry into the date page's box and presses Next.
    void Enter(const wchar_t* text)
    {
        const CComPtr<IDTMDataControl> entry = Active()->GetDtmDataControlFromID(DateEntryPage::kEntryBox);
        ASSERT_TRUE(entry);
        CComVariant value(text);
        // The entry goes in as text, as typed, so parsing and checking are left to the page.
        // Setting has to succeed even for a text such as "1.5" that is refused later, when OK is
        // pressed.
        ASSERT_TRUE(SUCCEEDED(entry->SetUserValue(&value)));
        Click(DtmLib::kMethodOkButton);
    }
    // Gives the entry's value as text, or an empty string when the control is missing or its value
    // cannot be read or converted. A number carries no leading zero here: June is "6" and not
    // "06".
    std::wstring EntryShown() const
    {
        const CComPtr<IDTMDataControl> entry = Active()->GetDtmDataControlFromID(DateEntryPage::kEntryBox);
        CComVariant value;
        if (!entry || FAILED(entry->get_Value(&value)) || FAILED(value.ChangeType(VT_BSTR))) return {};
        return BstrToWString(value.bstrVal);
    }
    // The client rectangle's top of a control of the active page.
    int ClientTop(int id) const { return ClientRect(id).top; }
    // GetWindowRect answers in screen coordinates. Mapping both corners from the desktop to the
    // page makes them relative to the page, so they can be compared with fixed layout values
    // wherever the window stands.
    RECT ClientRect(int id) const
    {
        HWND control = ::GetDlgItem(Active()->m_hWnd, id);
        RECT rect{};
        ::GetWindowRect(control, &rect);
        ::MapWindowPoints(nullptr, Active()->m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
};

// The page and text key of a record by its status class, CJC units and time source; the record
// text is the translated format with twelve arguments, or ten without the CJC.
// A write-protected or locked device takes no search: the method went on to its first search and
// ended on "Access restricted" without the lock message the other methods give at their start.
TEST_F(MeasurementHistoryMethodTest, ProtectedOrLockedDeviceStopsBeforeTheFirstPage)
{
    // In the last row both states are set and the write protection is the one named, so it takes
    // precedence over the lock.
    const struct {
        const char* name;
        int writeProtect;
        int lock;
        const wchar_t* page;
        const wchar_t* words;
    } cases[] = {
        {"write-protected", 1, 0, L"HistoryWriteProtected", L"The device is write-protected."},
        {"locked", 0, 1, L"HistoryLocked", L"The device is locked by another host."},
        {"both", 1, 1, L"HistoryWriteProtected", L"The device is write-protected."},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // Has to follow Reset, which sets both states back to 0. The method is then opened
        // directly, because OpenHistory would clear the states again and insist on the search
        // page.
        SetDeviceState(row.writeProtect, row.lock);
        Open(L"MeasurementHistory", 146);
        EXPECT_EQ(ActiveName(), row.page);
        EXPECT_THAT(ControlName(kMethodMessageControl), ::testing::StartsWith(row.words));
        // The search items are written when a search starts, so an empty list shows that the
        // device was not touched.
        EXPECT_THAT(bench.writes, ::testing::IsEmpty());
    }
}

// Each row fetches one record and follows it through three results: the status class stored by the
// method, the page chosen from it, and the text key chosen from the class, the time status and the
// CJC units.
TEST_F(MeasurementHistoryMethodTest, RecordShowsOnItsPageWithTheKeyOfItsClass)
{
    // Class 0 uses the plain keys; for classes 1 to 3 the key ends in 1 with network time and in 2
    // with uncertain time, and _250 follows without a CJC. Uncertain time with specific 3 = 0x20
    // and units 250 is therefore class 3 and label2_250. The last row shows that the bits of
    // specific 5 alone leave the record in class 0.
    const struct {
        const char* name;
        Record record;
        int statusClass;
        const wchar_t* page;
        const wchar_t* key;
    } cases[] = {
        {"clean, network time", {}, 0, L"MHFoundRecordPage", L"found_record_network_time_date_label"},
        {"clean, uncertain time",
         {.timeStatus = 0},
         0,
         L"MHFoundRecordPage",
         L"found_record_uncertain_time_date_label"},
        {"no CJC, network", {.cjcUnits = 250}, 0, L"MHFoundRecordPage", L"found_record_network_time_date_label_250"},
        {"no CJC, uncertain",
         {.cjcUnits = 250, .timeStatus = 2},
         0,
         L"MHFoundRecordPage",
         L"found_record_uncertain_time_date_label_250"},
        {"device failure wins",
         {.deviceStatus = 0x80, .specific1 = 0x40},
         1,
         L"MHFoundRecordAdditionalSignalPage",
         L"found_record_network_time_date_label1"},
        {"status 0x40 only",
         {.deviceStatus = 0x40, .timeStatus = 0},
         3,
         L"MHFoundRecordAdditionalSignalPage",
         L"found_record_uncertain_time_date_label2"},
        {"specific 0 = 0x30",
         {.specific0 = 0x30, .cjcUnits = 250},
         2,
         L"MHFoundRecordAdditionalSignalPage",
         L"found_record_network_time_date_label1_250"},
        {"specific 3 = 0x20",
         {.specific3 = 0x20, .cjcUnits = 250, .timeStatus = 0},
         3,
         L"MHFoundRecordAdditionalSignalPage",
         L"found_record_uncertain_time_date_label2_250"},
        {"specific 2 = 0x80",
         {.specific2 = 0x80},
         3,
         L"MHFoundRecordAdditionalSignalPage",
         L"found_record_network_time_date_label1"},
        {"specific 5 alone", {.specific5 = 0xFF}, 0, L"MHFoundRecordPage", L"found_record_network_time_date_label"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        ScriptStore({row.record});
        OpenHistory();
        const bool noCjc = row.record.cjcUnits == 250;
        // Set after OpenHistory, because opening loads the texts of the data folder and would put
        // the real one in place of this one. The bars keep the arguments apart, so a wrong order,
        // rounding or padding shows in the comparison.
        dtm->SetTranslation(row.key,
                            noCjc ? L"K %s|%s|%d|%s|%s|%s|%s|%s|%s|%s" : L"K %s|%s|%d|%s|%s|%s|%s|%s|%s|%s|%s|%s");
        Click(DtmLib::kMethodOkButton);
        // OK is pressed without choosing, so the search page's preselected choice decides the
        // type: 1 here, while Newest writes 2 and the time stamp search 0.
        EXPECT_THAT(bench.writes, ElementsAre(L"search_type=1", L"search_timestamp=0"));
        ASSERT_EQ(ActiveName(), row.page);
        EXPECT_EQ(MethodInteger(L"status"), row.statusClass);
        // Values are rounded to one decimal and padded on the left, sensor and CJC to four
        // characters, ambient and battery to six: 7.1 becomes " 7.1", 23.5 becomes "  23.5" and
        // 123.456 becomes " 123.5". The texts without a CJC lack its value and unit, which leaves
        // ten arguments.
        const std::wstring expected = noCjc ? L"K 06|05|10|08|04|12.3|degC|  23.5|degC| 123.5"
                                            : L"K 06|05|10|08|04|12.3|degC| 7.1|degC|  23.5|degC| 123.5";
        EXPECT_EQ(Active()->GetMessage(), expected);
        EXPECT_EQ(ControlName(kMethodMessageControl), expected);
    }
}

// A value that arrives as text and is no number prints as NaN however it was spelled, without
// padding and with its unit still behind it. The battery stays a number, to show that one bad
// value does not affect the next.
TEST_F(MeasurementHistoryMethodTest, ValuesThatAreNoNumberShowAsNaN)
{
    Record record;
    record.sensor = CComVariant(L"#####");
    record.cjc = CComVariant(L"nan");
    record.ambient = CComVariant(L"NaN");
    record.battery = CComVariant(7.0f);
    ScriptStore({record});
    OpenHistory();
    dtm->SetTranslation(L"found_record_network_time_date_label", L"%s|%s|%d|%s|%s|%s|%s|%s|%s|%s|%s|%s");
    Click(DtmLib::kMethodOkButton);
    EXPECT_EQ(Active()->GetMessage(), L"06|05|10|08|04|NaN|degC|NaN|degC|NaN|degC|   7.0");
}

// Newest record, then the walk through the store: each result page asks for the next record
// (search type 3) and the end of the store leads back to the page that asked.
TEST_F(MeasurementHistoryMethodTest, EndOfStoreReturnsToThePageThatAskedForTheNextRecord)
{
    // The method value PreviousPage remembers which page asked for the next record: 10 for the
    // plain record page, 5 for the one with status and 15 for the status list. The way back from
    // the end of the store is checked against it.
    const struct {
        const char* name;
        Record last;
        bool listStatus;
        int previousPage;
        const wchar_t* back;
    } cases[] = {
        {"found record page", {}, false, 10, L"MHFoundRecordPage"},
        {"record with status", {.deviceStatus = 0x80}, false, 5, L"MHFoundRecordAdditionalSignalPage"},
        {"status list", {.deviceStatus = 0x80, .specific0 = 0x01}, true, 15, L"MHShowingAdditionalRecordPage"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // The first record is clean and the second decides the page from which the third fetch is
        // made. That third fetch finds both records used up and gets kAllRead.
        ScriptStore({Record{}, row.last});
        OpenHistory();
        Choose(SelectDatabaseSearch::kNewest);
        ASSERT_EQ(ActiveName(), L"MHFoundRecordPage");
        Choose(RecordResultPage::kReadNext);
        // The status list is not reached by a fetch but through the choice on the record page,
        // which writes nothing: the writes expected below are the same for all three rows.
        if (row.listStatus) {
            ASSERT_EQ(ActiveName(), L"MHFoundRecordAdditionalSignalPage");
            Choose(RecordResultPage::kShowStatus);
            ASSERT_EQ(ActiveName(), L"MHShowingAdditionalRecordPage");
        }
        // Kept for the comparison after the return: a fetch that found nothing must leave the text
        // of the last good record on its page.
        const std::wstring before =
            ControlName(row.listStatus ? MHShowingAdditionalRecordPage::kListLabel : kMethodMessageControl);
        Choose(RecordResultPage::kReadNext);
        // Only the first search writes a time stamp; going on to the next record writes the search
        // type 3 alone, once per step.
        EXPECT_THAT(bench.writes,
                    ElementsAre(L"search_type=2", L"search_timestamp=0", L"search_type=3", L"search_type=3"));
        EXPECT_EQ(MethodInteger(L"PreviousPage"), row.previousPage);
        ASSERT_EQ(ActiveName(), L"DisplayResponseMessage");
        EXPECT_EQ(ControlName(kMethodMessageControl), L"All elements have been read");
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), row.back);
        EXPECT_EQ(ControlName(row.listStatus ? MHShowingAdditionalRecordPage::kListLabel : kMethodMessageControl),
                  before);
        // The choices must be usable again after the return, or the user could not leave the page.
        EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(Active()->m_hWnd, RecordResultPage::kReadNext)));
    }
}

// The next record landing on the page already shown activates it again: new text, choices on.
TEST_F(MeasurementHistoryMethodTest, NextRecordOnTheSamePageShowsItsText)
{
    // Only the sensor value differs from the first record, so the sixth argument is the one place
    // where the two texts can differ: 12.3 and then 99.0.
    Record second;
    second.sensor = CComVariant(99.0f);
    ScriptStore({Record{}, second});
    OpenHistory();
    // The format takes the first six of the twelve arguments; the others are passed and not
    // printed.
    dtm->SetTranslation(L"found_record_network_time_date_label", L"%s|%s|%d|%s|%s|%s");
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), L"MHFoundRecordPage");
    EXPECT_EQ(ControlName(kMethodMessageControl), L"06|05|10|08|04|12.3");
    Choose(RecordResultPage::kReadNext);
    // The name is the same before and after the step, so the text below is what proves that the
    // second record was shown.
    ASSERT_EQ(ActiveName(), L"MHFoundRecordPage");
    EXPECT_EQ(ControlName(kMethodMessageControl), L"06|05|10|08|04|99.0");
    EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(Active()->m_hWnd, RecordResultPage::kReadNext)));
    Choose(RecordResultPage::kExit);
    EXPECT_EQ(ActiveName(), L"MethodCompletePageBroadCast");
}

// The store holds no record and answers the first fetch with the row's status. An empty or
// finished store is an answer the user reads before the method completes; a search or read error
// goes to the abort page and the method ends as cancelled.
TEST_F(MeasurementHistoryMethodTest, FailedReadsEndOnTheirPages)
{
    const struct {
        std::uint32_t status;
        const wchar_t* page;
        const wchar_t* text;
        const wchar_t* after;
    } cases[] = {
        {kEmpty, L"DisplayResponseMessage", L"Database is empty", L"MethodCompletePageBroadCast"},
        {kAllRead, L"DisplayResponseMessage", L"All elements have been read", L"MethodCompletePageBroadCast"},
        {kSearchError, L"AbortOnErrorBroadCast", L"Database search error", L"MethodCancelPageBroadCast"},
        {kReadError, L"AbortOnErrorBroadCast", L"Database read error", L"MethodCancelPageBroadCast"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(FormatWide(L"0x%08X", row.status));
        Reset();
        ScriptStore({}, row.status);
        OpenHistory();
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), row.page);
        EXPECT_EQ(ControlName(kMethodMessageControl), row.text);
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), row.after);
    }
}

// A search the device refuses ends on the abort page; the record read does not follow (it used
// to show the previous record as found).
TEST_F(MeasurementHistoryMethodTest, RefusedSearchEndsOnTheAbortPage)
{
    const struct {
        const char* name;
        const wchar_t* item;
        int choice;
    } cases[] = {
        {"oldest, type refused", L"search_type", SelectDatabaseSearch::kOldest},
        {"newest, time stamp refused", L"search_timestamp", SelectDatabaseSearch::kNewest},
        {"reference search refused", L"search_timestamp", SelectDatabaseSearch::kTimeStamp},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // The store does hold a readable record, so a fetch made in spite of the refusal would
        // succeed. The count of 0 for read_time below shows that none was made.
        ScriptStore({Record{}});
        bench.ScriptWrite(row.item, {kSearchError});
        OpenHistory();
        Choose(row.choice);
        EXPECT_EQ(ActiveName(), L"AbortOnError");
        EXPECT_EQ(ControlName(kMethodMessageControl), L"Database search error");
        EXPECT_EQ(bench.ReadCount(L"read_time"), 0);
    }
    // The next record's search refused.
    Reset();
    ScriptStore({Record{}, Record{}});
    // The first write of the type is accepted and the second refused, so the method finds one
    // record and fails on the way to the next.
    bench.ScriptWrite(L"search_type", {0, kSearchError});
    OpenHistory();
    Click(DtmLib::kMethodOkButton);
    ASSERT_EQ(ActiveName(), L"MHFoundRecordPage");
    Choose(RecordResultPage::kReadNext);
    EXPECT_EQ(ActiveName(), L"AbortOnError");
    // The one read belongs to the first record; the refused search has added none.
    EXPECT_EQ(bench.ReadCount(L"read_time"), 1);
}

// The reference time of a time stamp search that could not be read ended on the device's answer
// alone (a busy one at once), the search written for it unnamed: it is read again while busy, and
// a refusal names the read and the search that stays.
TEST_F(MeasurementHistoryMethodTest, ReferenceTimeNotReadIsReadAgainOrNamed)
{
    // Each row gives the answers to the read of the reference time. The last answer repeats for
    // later reads, so a single busy answer stands for a device that stays busy.
    const struct {
        const char* name;
        std::vector<DtmLib::ItemValueResult> reads;
        const wchar_t* page;
    } cases[] = {
        {"busy, then read",
         {MethodBench::Failure(L"read_time", kStatusBusy),
          MethodBench::Value(L"read_time", CComVariant(static_cast<ULONG>(kJune2010)))},
         L"EnterYear"},
        {"refused", {MethodBench::Failure(L"read_time", kReadError)}, L"AbortOnError"},
        {"busy for ever", {MethodBench::Failure(L"read_time", kStatusBusy)}, L"AbortOnError"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        // The pauses between repeated reads follow this clock, so the test moves time itself and
        // does not wait for it.
        ManualClockForTesting clock;
        ScriptStore({Record{}});
        // Replaces the answers ScriptStore has just set for read_time and leaves the other items
        // as they are, so it must come second.
        bench.ScriptRead(L"read_time", row.reads);
        OpenHistory();
        Choose(SelectDatabaseSearch::kTimeStamp);
        // Thirty standard pauses are enough both for the second read of the first row and for the
        // endlessly busy device to be given up.
        AdvanceAndPump(clock, 30 * MethodRetry::kStandardPauseMs);
        EXPECT_EQ(ActiveName(), row.page);
        if (std::wstring(row.page) == L"AbortOnError") {
            EXPECT_THAT(ControlName(kMethodMessageControl),
                        ::testing::HasSubstr(L"The time of the record found could not be read"));
            EXPECT_THAT(ControlName(kMethodMessageControl),
                        ::testing::HasSubstr(L"keeps the time stamp search written for it (Search type 0"));
            // The cancel page that follows must still name the search type left in the device,
            // since it is the last page the user sees.
            Click(DtmLib::kMethodOkButton);
            EXPECT_EQ(ActiveName(), L"MethodCancelPage");
            EXPECT_THAT(ControlName(kMethodMessageControl), ::testing::HasSubstr(L"(Search type 0"))
                << "named to the end";
        }
    }
}

// Gives one record with several status bits set, opens its status list and compares the labels,
// their order and the place of the choices below them.
TEST_F(MeasurementHistoryMethodTest, StatusListHoldsTheLabelsOfTheSetBitsInTableOrder)
{
    // The number of labels sets the top. In the third row 0xFE has seven bits and 0x41 two, which
    // makes nine labels and a top of 220; in the last, 0xF0 gives four and 0x01 one, so five and
    // 170. When no set bit has a label, the list holds the single blank text and counts as one.
    const struct {
        const char* name;
        Record record;
        std::vector<std::wstring> keys;
        int top;
    } cases[] = {
        {"0x81 and bandwidth pending",
         {.deviceStatus = 0x80, .specific0 = 0x81, .standardized3 = 0x04},
         {L"rom_failure_label", L"nv_non_corr_failure_label", L"bandwidth_allocation_pending_label"},
         120},
        {"class 3 without a listed bit",
         {.deviceStatus = 0x02, .specific1 = 0x01, .specific5 = 0x0F},
         {L"blank_text_label1"},
         120},
        {"nine labels",
         {.deviceStatus = 0x80, .specific1 = 0xFE, .specific2 = 0x41},
         {L"radio_malfunction_label1", L"board_temp_warning_label", L"board_temp_failure_label",
          L"supply_voltage_failure_label1", L"stuck_button_label2", L"supply_voltage_low_label2",
          L"radio_internal_communication_label2", L"publish_failed_label", L"configuration_alert_label"},
         220},
        {"four labels",
         {.deviceStatus = 0x80, .specific3 = 0x0F},
         {L"sensor2_saturated_label", L"sensor2_out_limits_label", L"sensor2_communication_failure_label",
          L"sensor2_malfunction_label"},
         170},
        {"limits and bandwidth",
         {.deviceStatus = 0x80, .specific5 = 0xF0, .standardized3 = 0x01},
         {L"hi_hi_lim_label1", L"hi_lim_label1", L"lo_lim_label1", L"lo_lo_lim_label2", L"bandwidth_denied_label"},
         170},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Reset();
        ScriptStore({row.record});
        OpenHistory();
        std::wstring expected;
        for (const std::wstring& key : row.keys) {
            // Each label is translated to its own key in angle brackets, so the joined text shows
            // which labels were taken, in which order and where each ends.
            dtm->SetTranslation(key, L"<" + key + L">");
            expected += L"<" + key + L">";
        }
        // The list page has a header text of its own: this key ends in _1, the record page's in 1.
        // The format uses only the five date and time arguments.
        dtm->SetTranslation(L"found_record_network_time_date_label_1", L"H %s/%s/%d %s:%s");
        Click(DtmLib::kMethodOkButton);
        ASSERT_EQ(ActiveName(), L"MHFoundRecordAdditionalSignalPage");
        Choose(RecordResultPage::kShowStatus);
        ASSERT_EQ(ActiveName(), L"MHShowingAdditionalRecordPage");
        EXPECT_EQ(ControlName(MHShowingAdditionalRecordPage::kListLabel), expected);
        EXPECT_EQ(ControlName(MHShowingAdditionalRecordPage::kHeaderLabel), L"H 06/05/10 08:04");
        EXPECT_EQ(ClientTop(RecordResultPage::kReadNext), row.top);
        EXPECT_EQ(ClientTop(RecordResultPage::kExit), row.top + 30);
        // The list ends above the choices and keeps the room they leave for its lines.
        const RECT list = ClientRect(MHShowingAdditionalRecordPage::kListLabel);
        // The two bounds leave a band of ten units: with a top of 170 the list has to end between
        // 160 and 170. Lower would cover the choices, higher would waste room the labels need.
        EXPECT_LE(list.bottom, row.top);
        EXPECT_GE(list.bottom, row.top - 10);
    }
}

TEST_F(MeasurementHistoryMethodTest, ChoiceTopFollowsTheNumberOfLabels)
{
    // The pairs stand on both sides of each step: up to 3 labels give 120, 4 to 7 give 170, and
    // from 8 on it is 220, up to the 11 tried here.
    const int tops[][2] = {{1, 120}, {3, 120}, {4, 170}, {7, 170}, {8, 220}, {9, 220}, {11, 220}};
    for (const auto& row : tops) EXPECT_EQ(MHShowingAdditionalRecordPage::ChoiceTop(row[0]), row[1]) << row[0];
}

// The time stamp search: the reference record's fields are offered on the five pages; each entry
// is checked against its range after the fields before it.
class DateEntryTest : public MeasurementHistoryMethodTest {
protected:
    // The first record is the reference whose time fills the date pages. The second, one hour
    // later, is what the search for the entered time finds, so two fetches succeed.
    void StartDateEntry()
    {
        ScriptStore({Record{}, Record{.time = 1275725040u + 3600u}});
        OpenHistory();
        Choose(SelectDatabaseSearch::kTimeStamp);
        ASSERT_EQ(ActiveName(), L"EnterYear");
    }
    // Enters the fields in order; false when a page refused one.
    bool EnterAll(const std::vector<const wchar_t*>& fields)
    {
        for (const wchar_t* field : fields) {
            const std::wstring page = ActiveName();
            Enter(field);
            // An accepted field moves on to another page. A refusal shows in one of two ways: a
            // text that is no whole number leaves the page as it was, and a number out of range
            // leads to the acknowledge page.
            if (ActiveName() == page || ActiveName() == L"AcknowledgeAndActivatePage") return false;
        }
        return true;
    }
};

// Takes over each offered field unchanged, so the time written at the end must equal the time of
// the reference record. That time falls on a full minute, and nothing is lost by entering no
// seconds.
TEST_F(DateEntryTest, ReferenceSearchOffersTheFirstRecordsFields)
{
    StartDateEntry();
    // The time stamp search first runs with a time stamp of 0 to fetch the reference record. Its
    // year is then written as two digits, 2010 as 10.
    EXPECT_THAT(bench.writes, ElementsAre(L"search_type=0", L"search_timestamp=0", L"dd_mm_yy_year=10"));
    EXPECT_EQ(EntryShown(), L"10");
    // The fields are offered without leading zeros, unlike in the record text, where the same date
    // reads 06, 05, 08 and 04.
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> pages = {
        {L"EnterMonth", L"6"}, {L"EnterDay", L"5"}, {L"EnterHour", L"8"}, {L"EnterMinute", L"4"}};
    Enter(L"10");
    for (const auto& [page, shown] : pages) {
        ASSERT_EQ(ActiveName(), page);
        EXPECT_EQ(EntryShown(), shown);
        Enter(shown);
    }
    // 2010-06-05 08:04 written as the search time stamp, then the record read.
    EXPECT_EQ(bench.writes.back(), L"search_timestamp=1275725040");
    EXPECT_EQ(ActiveName(), L"MHFoundRecordPage");
    EXPECT_EQ(MethodInteger(L"Year_value"), 10);
    EXPECT_EQ(MethodInteger(L"Hour_value"), 8);
}

TEST_F(DateEntryTest, EachFieldTakesItsRangeAfterTheFieldsBeforeIt)
{
    // The upper limits come from the largest signed 32-bit time, 2038-01-19 03:14:07. They narrow
    // a field only when the fields before it are at their own limits: after 38/1/19 the hour ends
    // at 3, after 10/1/1 at 23. The February rows check the length of the month by year: 28 days
    // in 2010, 29 in 2008 and 2000.
    const struct {
        std::vector<const wchar_t*> before;
        const wchar_t* entry;
        bool accepted;
    } cases[] = {
        {{}, L"0", true},
        {{}, L"38", true},
        {{}, L"39", false},
        {{}, L"68", false},
        {{}, L"-1", false},
        {{L"10"}, L"0", false},
        {{L"10"}, L"12", true},
        {{L"10"}, L"13", false},
        {{L"38"}, L"1", true},
        {{L"38"}, L"2", false},
        {{L"10", L"2"}, L"28", true},
        {{L"10", L"2"}, L"29", false},
        {{L"8", L"2"}, L"29", true},
        {{L"0", L"2"}, L"30", false},
        {{L"10", L"4"}, L"31", false},
        {{L"10", L"12"}, L"31", true},
        {{L"10", L"12"}, L"32", false},
        {{L"10", L"12"}, L"0", false},
        {{L"38", L"1"}, L"19", true},
        {{L"38", L"1"}, L"20", false},
        {{L"10", L"1", L"1"}, L"23", true},
        {{L"10", L"1", L"1"}, L"24", false},
        {{L"38", L"1", L"19"}, L"3", true},
        {{L"38", L"1", L"19"}, L"4", false},
        {{L"10", L"1", L"1", L"0"}, L"59", true},
        {{L"10", L"1", L"1", L"0"}, L"60", false},
        {{L"38", L"1", L"19", L"3"}, L"14", true},
        {{L"38", L"1", L"19", L"3"}, L"15", false},
    };
    for (const auto& row : cases) {
        std::wstring name;
        for (const wchar_t* field : row.before) name += std::wstring(field) + L"/";
        SCOPED_TRACE(utf8::FromWide(name + row.entry));
        Reset();
        StartDateEntry();
        // The fields before must be accepted, or the entry below would land on the wrong page.
        ASSERT_TRUE(EnterAll(row.before));
        const std::wstring page = ActiveName();
        Enter(row.entry);
        // What follows an accepted entry depends on the field, the next date page or, after the
        // minute, the record found; so it is only checked that the page was left without a
        // refusal.
        if (row.accepted) {
            EXPECT_NE(ActiveName(), L"AcknowledgeAndActivatePage");
            EXPECT_NE(ActiveName(), page);
            continue;
        }
        ASSERT_EQ(ActiveName(), L"AcknowledgeAndActivatePage");
        const std::wstring shown = Active()->GetMessage();
        // The message opens with the refused entry, so the user sees which value was meant.
        EXPECT_THAT(shown, StartsWith(std::wstring(row.entry) + L" is no valid"));
        Click(DtmLib::kMethodOkButton);
        EXPECT_EQ(ActiveName(), page);
        // After the refusal is acknowledged the page offers the reference record's value again and
        // not the one just refused.
        EXPECT_NE(EntryShown(), row.entry) << "the converter's field again";
    }
}

TEST_F(DateEntryTest, LatestMinuteIsWrittenAsTheLargestTime)
{
    StartDateEntry();
    ASSERT_TRUE(EnterAll({L"38", L"1", L"19", L"3"}));
    Enter(L"14");
    // This is 2038-01-19 03:14:00, seven seconds below the largest signed 32-bit time of
    // 2147483647; minute 15 would already pass it.
    EXPECT_EQ(bench.writes.back(), L"search_timestamp=2147483640");
}

// "1.5" was taken as a year and rounded to 2, "1e1" read as 10 and "1,0" as 10; each refusal said
// only "Please enter valid data for". A text that is no whole number is refused naming the rule and
// the field's range, nothing stored or written.
TEST_F(DateEntryTest, TextThatIsNoWholeNumberIsRefusedWithTheFieldsRange)
{
    const std::wstring range = L" Enter a whole number from 0 to 38.";
    const std::wstring monthRange = L" Enter a whole number from 1 to 12.";
    // Each message is compared from its start, so the rows without a range check only the first
    // words. The eleven digits of 99999999999 break no rule of form, so that message has the range
    // alone. It comes in a warning box, while 39 in the test above leads to the acknowledge page.
    const struct {
        std::vector<const wchar_t*> before;
        const wchar_t* text;
        std::wstring message;
    } cases[] = {
        {{},
         L"abc",
         L"Year: The value is not a number: type digits, a \"-\" first and at most one decimal "
         L"separator. Nothing was written." +
             range},
        {{}, L"12abc", L"Year: The value is not a number"},
        {{},
         L"1.5",
         L"Year: The value takes whole numbers only: type no decimal separator. Nothing was written." + range},
        {{}, L"10.01", L"Year: The value takes whole numbers only"},
        {{}, L"1e1", L"Year: Type the number in full, without an exponent. Nothing was written." + range},
        {{}, L"1,0", L"Year: Type the number without thousands separators or spaces. Nothing was written." + range},
        {{}, L"99999999999", L"Year:" + range},
        {{L"10"},
         L"6.5",
         L"Month: The value takes whole numbers only: type no decimal separator. Nothing was "
         L"written." +
             monthRange},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(utf8::FromWide(row.text));
        Reset();
        StartDateEntry();
        ASSERT_TRUE(EnterAll(row.before));
        const std::wstring page = ActiveName();
        // Opening the date pages has already written the search and the year, so the count is
        // taken here and must not grow.
        const std::size_t writes = bench.writes.size();
        // Emptied so that exactly one box is counted for the entry, whatever was shown on the way
        // to this page.
        bench.messages.clear();
        Enter(row.text);
        EXPECT_EQ(ActiveName(), page);
        ASSERT_EQ(bench.messages.size(), 1u);
        EXPECT_EQ(bench.messages.front().title, L"Warning");
        EXPECT_THAT(bench.messages.front().text, StartsWith(row.message));
        EXPECT_EQ(bench.writes.size(), writes);
    }
}

}  // namespace measurement_history
}  // namespace wren::test
