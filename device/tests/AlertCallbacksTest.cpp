// The alert callbacks over tables of read results: which of the six alerts each set of results
// makes active, and the caller's results left as they were.
#include "device/model/AlertCallbacks.h"

#include "platform/automation/ComVariant.h"
#include "platform/text/Utf8.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One read result of a case. The status defaults to success, so a row names it only when the
// status is the point.
struct ResultEntry {
    const wchar_t* item;
    CComVariant value;
    DtmLib::StatusCode status = DtmLib::kStatusSuccess;
};

// Adds the entries in the order given, each with its own status.
DtmLib::ItemValueResultCollection Results(const std::vector<ResultEntry>& entries)
{
    DtmLib::ItemValueResultCollection results;
    for (const ResultEntry& entry : entries)
        results.Add(DtmLib::ItemValueResult(entry.item, entry.value, entry.status));
    return results;
}

// "name value" of the list and of the index, to compare a collection before and after.
std::vector<std::string> Shape(const DtmLib::ItemValueResultCollection& results)
{
    // Each line holds the variant's type tag, so a conversion done in place shows up: the text
    // "128" has type 8 (VT_BSTR) and would turn into 3 (VT_I4) as a long. An entry added by
    // looking up a missing item would show as an extra line.
    std::vector<std::string> lines;
    for (const DtmLib::ItemValueResult& result : results) {
        lines.push_back("list " + wren::utf8::FromWide(result.GetName()) + " " +
                        std::to_string(result.GetValueRef().vt));
    }
    // The index is walked as well as the list, so a change that reaches just one of the two is
    // noticed.
    for (const auto& [name, result] : results.GetIndex()) {
        lines.push_back("index " + wren::utf8::FromWide(name) + " " + std::to_string(result.GetValueRef().vt));
    }
    return lines;
}

using Alert = int (*)(DtmLib::ItemValueResultCollection);
struct NamedAlert {
    const char* name;
    Alert alert;
};
// The order here is the order in which the test gathers active names, so AlertCase::active has to
// follow it.
const NamedAlert kAlerts[] = {
    {"AlertElectronicsFailure", AlertElectronicsFailure},
    {"AlertTerminalBlockFailure", AlertTerminalBlockFailure},
    {"AlertRadioFailure", AlertRadioFailure},
    {"AlertHistoryElectronicsFailure", AlertHistoryElectronicsFailure},
    {"AlertHistoryTerminalBlockFailure", AlertHistoryTerminalBlockFailure},
    {"AlertHistoryRadioFailure", AlertHistoryRadioFailure},
};

// An empty active list means that all six alerts must answer 0.
struct AlertCase {
    const char* label;
    std::vector<ResultEntry> results;
    std::vector<std::string> active;
};

TEST(AlertCallbacks, ActiveAlertsOfEachSetOfResultsLeavingTheCallersResultsUnchanged)
{
    const DtmLib::StatusCode failed{0x80000001u};
    // The rows fix which bits count. Electronics takes 0x08 of device status 0, or 0x02 or 0x04 of
    // standardized status 0; the terminal block takes 0x04 or 0x08 of device status 3; radio takes
    // 0x80 or 0x02 of device status 1. The history alerts read the items ending in _h, so 0x82 in
    // the live radio item with 0 in its _h twin gives the live alert alone.
    const AlertCase cases[] = {
        {"no results", {}, {}},
        {"electronics bit 3",
         {{L"device_specific_status_0", CComVariant(0x08)}, {L"standardized_status_0", CComVariant(0)}},
         {"AlertElectronicsFailure"}},
        {"bit 2 and standardized bit 0 are not electronics",
         {{L"device_specific_status_0", CComVariant(0x04)}, {L"standardized_status_0", CComVariant(0x01)}},
         {}},
        {"standardized bit 2 alone", {{L"standardized_status_0", CComVariant(0x04)}}, {"AlertElectronicsFailure"}},
        {"standardized bit 1 alone", {{L"standardized_status_0", CComVariant(0x02)}}, {"AlertElectronicsFailure"}},
        {"terminal block 0x02", {{L"device_specific_status_3", CComVariant(0x02)}}, {}},
        {"terminal block 0x04", {{L"device_specific_status_3", CComVariant(0x04)}}, {"AlertTerminalBlockFailure"}},
        {"terminal block 0x08", {{L"device_specific_status_3", CComVariant(0x08)}}, {"AlertTerminalBlockFailure"}},
        {"radio 0x80", {{L"device_specific_status_1", CComVariant(0x80)}}, {"AlertRadioFailure"}},
        {"radio 0x02", {{L"device_specific_status_1", CComVariant(0x02)}}, {"AlertRadioFailure"}},
        {"radio 0x01", {{L"device_specific_status_1", CComVariant(0x01)}}, {}},
        {"live items do not make history alerts",
         {{L"device_specific_status_1", CComVariant(0x82)}, {L"device_specific_status_1_h", CComVariant(0)}},
         {"AlertRadioFailure"}},
        {"history items do not make live alerts",
         {{L"device_specific_status_0_h", CComVariant(0x08)},
          {L"standardized_status_0_h", CComVariant(0x02)},
          {L"device_specific_status_3_h", CComVariant(0x0C)},
          {L"device_specific_status_1_h", CComVariant(0x80)}},
         {"AlertHistoryElectronicsFailure", "AlertHistoryTerminalBlockFailure", "AlertHistoryRadioFailure"}},
        {"the read status is not looked at",
         {{L"device_specific_status_3", CComVariant(0x04), failed}},
         {"AlertTerminalBlockFailure"}},
        {"an empty value is 0", {{L"device_specific_status_1", CComVariant()}}, {}},
        {"a value in text", {{L"device_specific_status_1", CComVariant(L"128")}}, {"AlertRadioFailure"}},
    };
    for (const AlertCase& c : cases) {
        // One collection serves all six calls, so a change made by one alert would also reach the
        // alerts after it.
        const DtmLib::ItemValueResultCollection results = Results(c.results);
        const std::vector<std::string> before = Shape(results);
        std::vector<std::string> active;
        for (const NamedAlert& named : kAlerts) {
            const int answer = named.alert(results);
            // The answer has to be exactly 0 or 1; another value fails here and is not counted as
            // active.
            EXPECT_TRUE(answer == 0 || answer == 1) << c.label << ": " << named.name;
            if (answer == 1) active.push_back(named.name);
        }
        EXPECT_EQ(active, c.active) << c.label;
        // Compared once after the six calls, so a failure names the case but not the alert that
        // caused it.
        EXPECT_EQ(Shape(results), before) << c.label << ": the caller's results changed";
    }
}

TEST(AlertCallbacks, ValueThatIsNoIntegerKeepsTheAlertInactiveAndIsLogged)
{
    // Has to exist before the alerts run, since the messages counted below are those logged while
    // it is in place.
    wren::test::LogCapture capture(log4cxx::Level::getError());
    const DtmLib::ItemValueResultCollection results =
        Results({{L"device_specific_status_0", CComVariant(L"broken")}, {L"standardized_status_0", CComVariant(0x04)}});
    // The text "broken" drops out, but 0x04 in standardized status 0 is enough by itself, so the
    // answer is 1.
    EXPECT_EQ(AlertElectronicsFailure(results), 1) << "the other item still counts";
    // Text in hexadecimal form is not read as a number, while the decimal text "128" in the table
    // above is. Hence 0, although 0x80 is a radio bit.
    EXPECT_EQ(AlertRadioFailure(Results({{L"device_specific_status_1", CComVariant(L"0x80")}})), 0);
    // One message for each of the two unreadable values. The assertion also guards the access to
    // the second message, which comes from the radio call.
    ASSERT_EQ(capture.Messages().size(), 2u);
    EXPECT_EQ(capture.Messages()[1],
              "AlertRadioFailure device_specific_status_1 is not an integer: Not an Integer value");
}

}  // namespace
