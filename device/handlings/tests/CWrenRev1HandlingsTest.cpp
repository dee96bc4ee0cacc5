// The screen post-processors over a fake page: per class a table of read results and what the
// page shows after the run (values handed with their VARIANT type, controls shown and enabled,
// group boxes, tab stops, renamed controls), the log texts of the failures, and the registries of
// the three GUI classes.

#include "device/handlings/CWrenRev1Handlings.h"

#include "FakePage.h"

#include "DtmLib/gui/DtmGui.h"

#include "testsupport/CallRecorder.h"
#include "testsupport/FakeGenericDtm.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MainApartment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <list>
#include <optional>
#include <string>
#include <vector>

// The tests create and call COM interfaces such as IDtmControl and IGenericDtm on the thread that
// runs them. COINIT_APARTMENTTHREADED names a single-threaded apartment, in which an object is
// called on the thread that owns it, so a test that moved a page to a worker thread would need its
// own apartment there.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

// A status is the third field of a Read; a Read without one stands for a good value. kFailed and
// kTimedOut both have the top bit set and differ only in the low bits, and the cases depend on
// that difference: a failed item makes a status picture show 255, a timed-out one makes it show
// 254.
constexpr std::uint32_t kFailed = 0x80000001u;
// The top bit is clear, so this is no failure, but the processors do not agree on it. The status
// pictures and Trends take a warned value as it stands, CalibrateSensorType counts it as 0, and
// Wireless takes a warned mode as inactive. The cases below fix each of these choices.
constexpr std::uint32_t kWarning = 0x04000000u;
constexpr std::uint32_t kTimedOut = 0x80000002u;  // the exchange timed out: the device is lost

// Expected and actual values are compared as narrow strings, so the contents count; EXPECT_EQ on
// two wide pointers would compare addresses. The argument is built from a wide pointer, which must
// not be null, so the tests deal with a nullptr code before they come here.
std::string Text(const std::wstring& text) { return ToUtf8(text); }

// ---- Status pictures

struct ImageCase {
    // The processor is run by its registered name, as the page would run it, so a case also fails
    // when the name leads to the wrong class.
    const wchar_t* processor;
    // An item missing from this list was not read at all, which is not the same as an item read
    // with a failure. For the pictures the first leaves the control untouched, while the second
    // writes 255.
    std::vector<Read> reads;
    const wchar_t* control;
    const wchar_t* code;  // nullptr: the picture keeps what it shows
};

// The fixture holds no state. Each case builds its own page, so no picture can carry over a value
// from the case before.
class StatusImage : public ::testing::TestWithParam<ImageCase> {};

// The page holds one data control, the one the case names. A processor that wrote to another
// picture would leave page.values without the expected entry, so the control name is tested
// together with the code.
TEST_P(StatusImage, WritesTheCodeAsAByteToThePicture)
{
    const ImageCase& c = GetParam();
    FakePage page;
    page.AddDataControl(c.control);
    page.RunPostProcessor(c.processor, Results(c.reads));
    // count() is used because it leaves the map as it is. An entry with empty text would still be
    // a write, and it would wrongly clear the picture; only a missing entry proves that the
    // processor handed over nothing.
    if (c.code == nullptr) {
        EXPECT_EQ(page.values.count(c.control), 0u);
        return;
    }
    // This has to stop the test when the entry is missing, because the operator[] below would
    // create an empty one and the failure would then be reported as a wrong text.
    ASSERT_EQ(page.values.count(c.control), 1u);
    EXPECT_EQ(Text(page.values[c.control].text), Text(c.code));
    // The type is checked apart from the text, since "4" reads the same from a byte and an int.
    // These pictures get an unsigned byte, whereas the Overview and communication pictures get
    // VT_INT.
    EXPECT_EQ(page.values[c.control].type, VT_UI1);
}

// With a limit status, quality 2 becomes 4 when the limit is 3 and stays 2 otherwise; 1 and 3 pass
// unchanged, and other qualities such as 7 give 0. With a sensor type, qualities 0 and 2 become 4
// for types up to 128 but keep their value for 129: cjcPDQ 0 gives 4 with type 5 and 0 with type
// 129. An alarm direction of 1 or 2 gives 1, and 0 gives 0. A timeout on any item overrides all of
// this with 254.
INSTANTIATE_TEST_SUITE_P(
    Rules, StatusImage,
    ::testing::Values(
        // quality and limit
        ImageCase{
            L"SensorTwoStatusImagePostProcessor", {{L"sensor1PDQ", 2}, {L"sensor1LS", 3}}, L"imgSensorStatus2", L"4"},
        ImageCase{
            L"SensorTwoStatusImagePostProcessor", {{L"sensor1PDQ", 2}, {L"sensor1LS", 0}}, L"imgSensorStatus2", L"2"},
        ImageCase{
            L"SensorTwoStatusImagePostProcessor", {{L"sensor1PDQ", 2}, {L"sensor1LS", 2}}, L"imgSensorStatus2", L"2"},
        ImageCase{
            L"SensorTwoStatusImagePostProcessor", {{L"sensor1PDQ", 3}, {L"sensor1LS", 3}}, L"imgSensorStatus2", L"3"},
        ImageCase{L"SensorTwoStatusImagePostProcessor", {{L"sensor1PDQ", 1}}, L"imgSensorStatus2", L"1"},
        ImageCase{L"SensorTwoStatusImagePostProcessor", {{L"sensor1PDQ", 0}}, L"imgSensorStatus2", L"0"},
        ImageCase{L"SensorTwoStatusImagePostProcessor", {{L"sensor1PDQ", 7}}, L"imgSensorStatus2", L"0"},
        // the limit status is read only for quality 2
        ImageCase{L"SensorTwoStatusImagePostProcessor",
                  {{L"sensor1PDQ", 3}, {L"sensor1LS", 0, kFailed}},
                  L"imgSensorStatus2",
                  L"3"},
        ImageCase{L"SensorTwoStatusImagePostProcessor", {{L"sensor1PDQ", 2}}, L"imgSensorStatus2", nullptr},
        // a value read with a warning counts, one whose read failed shows as not read, a read
        // without the status item changes nothing
        ImageCase{L"SensorTwoStatusImagePostProcessor",
                  {{L"sensor1PDQ", 3, kWarning}, {L"sensor1LS", 0}},
                  L"imgSensorStatus2",
                  L"3"},
        ImageCase{L"OverviewSensorTwoStatusImagePostProcessor",
                  {{L"sensor1PDQ", 3, kFailed}, {L"sensor1LS", 0}},
                  L"imgSensorStatus2",
                  L"255"},
        ImageCase{L"SensorTwoStatusImagePostProcessor",
                  {{L"sensor1PDQ", 2}, {L"sensor1LS", 3, kFailed}},
                  L"imgSensorStatus2",
                  L"255"},
        ImageCase{L"SensorPageSensorTwoStatusImagePostProcessor", {{L"other", 1}}, L"imgSensorStatus2", nullptr},
        // a read that lost the device shows no good status, also from items it still carried
        ImageCase{L"OverviewSensorTwoStatusImagePostProcessor",
                  {{L"sensor1PDQ", 3}, {L"sensor1LS", 0}, {L"sensor1_digital_value", 0, kTimedOut}},
                  L"imgSensorStatus2",
                  L"254"},
        ImageCase{L"SensorZeroStatusImagePostProcessor", {{L"batteryPDQ", 3, kTimedOut}}, L"imgSensorStatus0", L"254"},
        ImageCase{L"SensorDrilledTwoStatusImagePostProcessor",
                  {{L"sensor1DrilledPDQ", 2}, {L"sensor1DrilledLS", 3}},
                  L"imgSensorStatus2_drilled",
                  L"4"},
        ImageCase{
            L"SensorFourStatusImagePostProcessor", {{L"PCNTRNGPDQ", 2}, {L"PCNTRNGLS", 3}}, L"imgSensorStatus4", L"4"},
        ImageCase{L"SensorPageSensorFourStatusImagePostProcessor", {{L"PCNTRNGPDQ", 1}}, L"imgSensorStatus4", L"1"},
        // item names are case-sensitive
        ImageCase{L"SensorDrilledFourStatusImagePostProcessor",
                  {{L"PCNTRNGDRILLEDPDQ", 3}},
                  L"imgSensorStatus4_drilled",
                  nullptr},
        ImageCase{L"SensorDrilledFourStatusImagePostProcessor",
                  {{L"pcntRngDrilledPDQ", 3}},
                  L"imgSensorStatus4_drilled",
                  L"3"},
        // quality
        ImageCase{L"SensorZeroStatusImagePostProcessor", {{L"batteryPDQ", 2}}, L"imgSensorStatus0", L"2"},
        ImageCase{L"SensorZeroStatusImagePostProcessor", {{L"batteryPDQ", 4}}, L"imgSensorStatus0", L"0"},
        ImageCase{L"SensorZeroStatusImagePostProcessor", {{L"batteryPDQ", 3, kFailed}}, L"imgSensorStatus0", L"255"},
        ImageCase{L"SensorDrilledZeroStatusImagePostProcessor",
                  {{L"batteryDrilledPDQ", 3}},
                  L"imgSensorStatus0_drilled",
                  L"3"},
        ImageCase{L"SensorOneStatusImagePostProcessor", {{L"ambientPDQ", 1}}, L"imgSensorStatus1", L"1"},
        ImageCase{
            L"DeviceTemperatureSensorOneStatusImagePostProcessor", {{L"ambientPDQ", -1}}, L"imgSensorStatus1", L"0"},
        ImageCase{L"SensorDrilledOneStatusImagePostProcessor",
                  {{L"ambientDrilledPDQ", 2}},
                  L"imgSensorStatus1_drilled",
                  L"2"},
        // quality and sensor type
        ImageCase{L"SensorThreeStatusImagePostProcessor",
                  {{L"cjcPDQ", 2}, {L"sensor_1_type", 128}},
                  L"imgSensorStatus3",
                  L"4"},
        ImageCase{L"SensorThreeStatusImagePostProcessor",
                  {{L"cjcPDQ", 2}, {L"sensor_1_type", 129}},
                  L"imgSensorStatus3",
                  L"2"},
        ImageCase{L"SensorThreeStatusImagePostProcessor",
                  {{L"cjcPDQ", 0}, {L"sensor_1_type", 129}},
                  L"imgSensorStatus3",
                  L"0"},
        ImageCase{
            L"SensorThreeStatusImagePostProcessor", {{L"cjcPDQ", 0}, {L"sensor_1_type", 5}}, L"imgSensorStatus3", L"4"},
        ImageCase{L"DeviceTemperatureSensorThreeStatusImagePostProcessor",
                  {{L"cjcPDQ", 3}, {L"sensor_1_type", 5}},
                  L"imgSensorStatus3",
                  L"3"},
        ImageCase{L"DeviceTemperatureSensorThreeStatusImagePostProcessor",
                  {{L"cjcPDQ", 1}, {L"sensor_1_type", 250}},
                  L"imgSensorStatus3",
                  L"1"},
        ImageCase{L"SensorDrilledThreeStatusImagePostProcessor", {{L"other", 0}}, L"imgSensorStatus3_drilled", nullptr},
        // the sensor type is read only for the qualities 0 and 2
        ImageCase{L"SensorThreeStatusImagePostProcessor", {{L"cjcPDQ", 1}}, L"imgSensorStatus3", L"1"},
        ImageCase{L"SensorThreeStatusImagePostProcessor",
                  {{L"cjcPDQ", 2}, {L"sensor_1_type", 129, kFailed}},
                  L"imgSensorStatus3",
                  L"255"},
        // alarm direction
        ImageCase{L"LoAlarmImagePostProcessor", {{L"alert_7_direction", 2}}, L"Alert7Img", L"1"},
        ImageCase{L"LoAlarmImagePostProcessor", {{L"alert_7_direction", 0}}, L"Alert7Img", L"0"},
        ImageCase{L"LoLoAlarmImagePostProcessor", {{L"alert_8_direction", 1}}, L"Alert8Img", L"1"},
        ImageCase{L"LoLoAlarmImagePostProcessor", {{L"alert_8_direction", 0, kFailed}}, L"Alert8Img", L"255"}));

// The page is left without controls, so the write itself fails after the code has been computed.
// The processor reports that and returns normally. ElementsAre accepts exactly one entry, so a
// second message for the same failure would break the test.
TEST(StatusImageFailures, NoPictureOnThePageIsLoggedUnderTheClassName)
{
    FakePage page;
    LogCapture log(::log4cxx::Level::getError());
    page.RunPostProcessor(L"LoAlarmImagePostProcessor", Results({{L"alert_7_direction", 2}}));
    EXPECT_THAT(log.Errors(), ElementsAre("LoAlarmImagePostProcessor::Execute SetDtmControlValue failed"));
}

// The processors are built by hand so that one of their two pointers can stay unset. The first has
// results and no page, the second a page and no results, and each must stop at its own check with
// its own text. The blank at the end of the texts belongs to them.
TEST(StatusImageFailures, MissingPageOrResultsIsLoggedAndChangesNothing)
{
    FakePage page;
    page.AddDataControl(L"imgSensorStatus2");
    LogCapture log(::log4cxx::Level::getError());
    SensorTwoStatusImagePostProcessor noPage;
    // The processor gets the address of this collection, so it has to be a local that is still
    // alive when Execute runs.
    DtmLib::ItemValueResultCollection results = Results({{L"sensor1PDQ", 3}});
    noPage.results = &results;
    noPage.Execute();
    SensorTwoStatusImagePostProcessor noResults;
    noResults.uiBase = &page;
    noResults.Execute();
    EXPECT_THAT(log.Errors(),
                ElementsAre("CWrenRev1Handlings::SensorTwoStatusImagePostProcessor DtmUIBase Null ",
                            "CWrenRev1Handlings::SensorTwoStatusImagePostProcessor _ItemValueCollection Null "));
    EXPECT_TRUE(page.values.empty());
}

// The text cannot be converted to a quality, and the exception passes through Execute to the
// caller instead of being logged. It is raised before anything is written, so the picture keeps
// what it showed and no half-finished state is left on the page.
TEST(StatusImageFailures, ValueThatIsNoIntegerThrowsOutOfExecute)
{
    FakePage page;
    page.AddDataControl(L"imgSensorStatus0");
    EXPECT_ANY_THROW(page.RunPostProcessor(L"SensorZeroStatusImagePostProcessor",
                                           Results({{L"batteryPDQ", CComVariant(L"not a number")}})));
    EXPECT_TRUE(page.values.empty());
}

// A page part without a page window (no property page).
class WindowlessPage : public DtmLib::DtmUIBase {
public:
    // Both overrides are empty because the check below needs only an object that is a DtmUIBase
    // and not a property page; it never subscribes to anything.
    void StartSubscription() override {}
    void StopSubscription() override {}
};

// Each processor must find out that the page is not a property page, log it once and return.
// Looking for dialog items on such a page would have no window to search.
TEST(PageWindowCheck, ProcessorsThatUseDialogItemsStopOnAPageWithoutWindow)
{
    // Each pair holds one class name twice, wide for the lookup and narrow for the log text, so a
    // processor that logged under a different name would fail here.
    const std::vector<std::pair<const wchar_t*, const char*>> processors{
        {L"CalibrateSensorTypePostProcessor", "CalibrateSensorTypePostProcessor"},
        {L"WirelessPostProcessor", "WirelessPostProcessor"},
        {L"ShowMsgOneBurstVariablesPostProcessor", "ShowMsgOneBurstVariablesPostProcessor"},
        {L"TerminalTemperaturePostProcessor", "TerminalTemperaturePostProcessor"},
        {L"VariablesFastUpdatePostProcessor", "VariablesFastUpdatePostProcessor"},
        {L"ProcessSensorPostProcessor", "ProcessSensorPostProcessor"}};
    for (const auto& [name, text] : processors) {
        WindowlessPage page;
        // The results hold items that these processors decide on, so the single expected message
        // comes from the page check and not from a lack of results.
        DtmLib::ItemValueResultCollection results = Results({{L"sensor_1_type", 5}, {L"physical_signaling_code", 4}});
        // CreateObject makes a new object that the caller owns, and the unique_ptr deletes it at
        // the end of the round. The cast down from the returned base is valid only because the
        // registered records derive from DtmPostProcessorBase, which the registry test at the end
        // of the file checks. The name must be a registered one, as the lookup gives nullptr for
        // an unknown name.
        std::unique_ptr<DtmLib::DtmPostProcessorBase> processor(
            static_cast<DtmLib::DtmPostProcessorBase*>(WrenRev1PostProcessorClass(name)->CreateObject()));
        processor->results = &results;
        processor->uiBase = &page;
        // The capture begins after the set-up, so the list below holds only what Execute logged in
        // this round.
        LogCapture log(::log4cxx::Level::getError());
        processor->Execute();
        EXPECT_THAT(log.Errors(), ElementsAre("CWrenRev1Handlings::" + std::string(text) + " pPage is Null "));
    }
}

// ---- Overview

// A read of every item the Overview decides on: the status bytes, the connection and the burst
// messages, each 0 unless the case gives it (a case's read replaces the item's).
std::vector<Read> OverviewRead(const std::vector<Read>& reads)
{
    // The result always holds the whole list of names, in the order of the loop. A case therefore
    // states only what differs from a quiet device, and no picture stays unwritten just because
    // one of its inputs was forgotten.
    std::vector<Read> all;
    for (const wchar_t* name :
         {L"device_specific_status_0", L"device_specific_status_1", L"device_specific_status_2",
          L"device_specific_status_3", L"device_specific_status_5", L"extended_fld_device_status",
          L"standardized_status_0", L"standardized_status_3", L"physical_signaling_code", L"wireless_mode",
          L"join_status", L"compat_burst_mode_0", L"compat_burst_cmd_0", L"compat_burst_mode_1", L"compat_burst_cmd_1",
          L"compat_burst_mode_2", L"compat_burst_cmd_2"}) {
        // The case's read is taken whole, with its status, and the first one wins if a name is
        // given twice. A read whose name is not in the list above is dropped without notice, so
        // extra items such as sensor1_digital_value have to be appended to the returned vector, as
        // the "device lost" case does.
        const auto given = std::find_if(reads.begin(), reads.end(), [&](const Read& r) { return r.name == name; });
        // The device's own default: operational on its network.
        const int value = std::wstring(name) == L"wireless_mode" ? 4 : 0;
        // With mode 4 and a standardized status 3 of 0, an empty case gives the communication code
        // 4. A default of 0 for the mode would give 0 in every case that does not speak of the
        // connection.
        all.push_back(given != reads.end() ? *given : Read{name, value});
    }
    return all;
}

// Each of the Overview's items read with a failure, as a refused command leaves them.
std::vector<Read> Refused(std::initializer_list<const wchar_t*> names)
{
    // The value is 0, which is also what a healthy device sends. A processor that looked at the
    // value and not at the status would show 0, so an expected 255 proves that the status was
    // looked at.
    std::vector<Read> reads;
    for (const wchar_t* name : names) reads.push_back({name, 0, kFailed});
    return reads;
}

// One read and everything the Overview derives from it. All parts are checked in every case, so a
// rule for one picture that leaked into another would show up in a case written for something
// else.
struct OverviewCase {
    const char* what;
    std::vector<Read> reads;
    const wchar_t* device;         // nullptr: not written
    const wchar_t* communication;  // nullptr: not written
    const wchar_t* simulation;     // nullptr: hidden
    int period;                    // the update period shown, -1 none
    // Used only when no period is shown; otherwise the label keeps its own name. The default means
    // that the messages were read and none of them publishes, while update_rate_not_read_label
    // means that this could not be found out.
    const char* rateLabel = "update_rate_unknown_label";
};

class Overview : public ::testing::TestWithParam<OverviewCase> {};

// The pictures start visible, while the period boxes and the labels start hidden. A hidden
// simulation picture and a shown period box are therefore both changes made by the processor, not
// left-overs of the set-up.
TEST_P(Overview, StatusCodesSimulationAndUpdateRate)
{
    const OverviewCase& c = GetParam();
    FakePage page;
    for (const wchar_t* picture : {L"DEVICE_STATUS", L"COMMUNICATION_STATUS", L"SIMULATION_STATUS"})
        page.AddDataControl(picture);
    // Hidden at the start, so that the one box expected later must have been shown by the
    // processor.
    for (const wchar_t* period : {L"compat_update_per_0", L"compat_update_per_1", L"compat_update_per_2"})
        page.AddDataControl(period).put_Visible(VARIANT_FALSE);
    page.AddControl(L"Second_label").put_Visible(VARIANT_FALSE);
    // The processor changes the name of this control to change its text, so the test gives it the
    // id 5010 and later asks by id which name it has.
    page.AddControl(L"update_rate_label", 5010).put_Visible(VARIANT_FALSE);

    page.RunPostProcessor(L"OverviewPostProcessor", Results(c.reads));

    // The three pictures follow one rule: nullptr in the case means that no value was handed over.
    // This is checked on the map of writes, since a picture that merely looks unchanged could have
    // been written with the same code.
    for (const auto& [picture, code] :
         {std::pair{L"DEVICE_STATUS", c.device}, std::pair{L"COMMUNICATION_STATUS", c.communication},
          std::pair{L"SIMULATION_STATUS", c.simulation}}) {
        SCOPED_TRACE(Text(picture));
        if (code == nullptr) {
            EXPECT_EQ(page.values.count(picture), 0u) << c.what;
            continue;
        }
        EXPECT_EQ(Text(page.values[picture].text), Text(code)) << c.what;
        EXPECT_EQ(page.values[picture].type, VT_INT);
    }
    // For this picture the code and the visibility go together. It is hidden when the device is
    // known not to simulate, and shown for 1 as well as for 254 and 255, so that an unknown state
    // is not mistaken for no simulation.
    EXPECT_EQ(page.Visible(L"SIMULATION_STATUS"), c.simulation != nullptr) << c.what;
    // A period of -1 equals none of the three numbers, so the same comparison also demands that
    // all the boxes are hidden when there is no rate.
    for (int message = 0; message < 3; ++message)
        EXPECT_EQ(page.Visible(L"compat_update_per_" + std::to_wstring(message)), message == c.period) << c.what;
    // The seconds label belongs to the box shown; without a period it would stand alone beside the
    // notice.
    EXPECT_EQ(page.Visible(L"Second_label"), c.period >= 0) << c.what;
    EXPECT_TRUE(page.Visible(L"update_rate_label"));
    EXPECT_EQ(Text(page.NameOf(5010)), c.period >= 0 ? "update_rate_label" : c.rateLabel) << c.what;
}

// Among the device codes 1, 2 and 3 the lower number wins. Bit 0x01 of standardized_status_0
// reports simulation and gives 3; with 0x11 the bit 0x10 raises the device code to 2, while the
// simulation picture still shows 1. Only certain bits count: 0x02 in device_specific_status_1
// gives 1, but 0x01 there gives 0. For the update rate the messages are searched from 0 upwards
// and the first one found publishing ends the search; a message with mode 1 and command 3 is
// passed over, so message 2 gives the rate in that case.
INSTANTIATE_TEST_SUITE_P(
    Groups, Overview,
    ::testing::Values(
        OverviewCase{"all clear", OverviewRead({}), L"0", L"4", nullptr, -1},
        OverviewCase{"ds1 0x02", OverviewRead({{L"device_specific_status_1", 0x02}}), L"1", L"4", nullptr, -1},
        OverviewCase{"ds1 0x01", OverviewRead({{L"device_specific_status_1", 0x01}}), L"0", L"4", nullptr, -1},
        OverviewCase{"simulation", OverviewRead({{L"standardized_status_0", 0x01}}), L"3", L"4", L"1", -1},
        OverviewCase{"simulation and 0x10", OverviewRead({{L"standardized_status_0", 0x11}}), L"2", L"4", L"1", -1},
        OverviewCase{"ds5 0x10", OverviewRead({{L"device_specific_status_5", 0x10}}), L"3", L"4", nullptr, -1},
        OverviewCase{"ds5 0x0F", OverviewRead({{L"device_specific_status_5", 0x0F}}), L"0", L"4", nullptr, -1},
        OverviewCase{"extended 0x04", OverviewRead({{L"extended_fld_device_status", 0x04}}), L"1", L"4", nullptr, -1},
        OverviewCase{"group 1 wins",
                     OverviewRead({{L"device_specific_status_0", 0x0C},
                                   {L"device_specific_status_3", 0x20},
                                   {L"device_specific_status_2", 0x40}}),
                     L"1",
                     L"4",
                     nullptr,
                     -1},
        // The connection: the wireless mode decides, with standardized status 3 when operational;
        // neither the physical signaling code (always 4 here) nor the join status bits do.
        OverviewCase{"signaling 4, mode 0",
                     OverviewRead({{L"physical_signaling_code", 4}, {L"wireless_mode", 0}}),
                     L"0",
                     L"0",
                     nullptr,
                     -1},
        OverviewCase{"signaling 4, mode 1",
                     OverviewRead({{L"physical_signaling_code", 4}, {L"wireless_mode", 1}}),
                     L"0",
                     L"1",
                     nullptr,
                     -1},
        OverviewCase{"signaling 0, mode 0, advertisement heard",
                     OverviewRead({{L"physical_signaling_code", 0}, {L"wireless_mode", 0}, {L"join_status", 0x08}}),
                     L"0",
                     L"0",
                     nullptr,
                     -1},
        OverviewCase{"mode 4, capacity denied",
                     OverviewRead(
                         {{L"physical_signaling_code", 4}, {L"wireless_mode", 4}, {L"standardized_status_3", 0x01}}),
                     L"0",
                     L"0",
                     nullptr,
                     -1},
        OverviewCase{"mode 4, capacity denied and bandwidth pending",
                     OverviewRead({{L"wireless_mode", 4}, {L"standardized_status_3", 0x05}}),
                     L"0",
                     L"3",
                     nullptr,
                     -1},
        OverviewCase{"mode 4, another bit of status 3",
                     OverviewRead({{L"wireless_mode", 4}, {L"standardized_status_3", 0x02}}),
                     L"0",
                     L"4",
                     nullptr,
                     -1},
        OverviewCase{"mode 6, advertisement heard",
                     OverviewRead({{L"wireless_mode", 6}, {L"join_status", 0x08}}),
                     L"0",
                     L"1",
                     nullptr,
                     -1},
        OverviewCase{"mode 3", OverviewRead({{L"wireless_mode", 3}}), L"0", L"2", nullptr, -1},
        OverviewCase{"mode 5", OverviewRead({{L"wireless_mode", 5}}), L"0", L"0", nullptr, -1},
        // message 2 is not read once message 1 publishes (its text would not convert)
        OverviewCase{"message 1 publishes 178",
                     OverviewRead({{L"compat_burst_mode_0", 0},
                                   {L"compat_burst_cmd_0", 9},
                                   {L"compat_burst_mode_1", 1},
                                   {L"compat_burst_cmd_1", 178},
                                   {L"compat_burst_mode_2", CComVariant(L"x")},
                                   {L"compat_burst_cmd_2", CComVariant(L"x")}}),
                     L"0",
                     L"4",
                     nullptr,
                     1},
        OverviewCase{"message 0 publishes 9",
                     OverviewRead({{L"compat_burst_mode_0", 3}, {L"compat_burst_cmd_0", 9}}),
                     L"0",
                     L"4",
                     nullptr,
                     0},
        OverviewCase{"command 3 does not count",
                     OverviewRead({{L"compat_burst_mode_0", 1},
                                   {L"compat_burst_cmd_0", 3},
                                   {L"compat_burst_mode_2", 2},
                                   {L"compat_burst_cmd_2", 9}}),
                     L"0",
                     L"4",
                     nullptr,
                     2},
        // The device status bytes refused (command 48): the device, simulation and connection
        // status (standardized status 3 is one of its inputs) are not known.
        OverviewCase{"status bytes refused, wireless",
                     OverviewRead(Refused({L"device_specific_status_0", L"device_specific_status_1",
                                           L"device_specific_status_2", L"device_specific_status_3",
                                           L"device_specific_status_5", L"extended_fld_device_status",
                                           L"standardized_status_0", L"standardized_status_3"})),
                     L"255",
                     L"255",
                     L"255",
                     -1},
        // The wireless mode refused (command 769): the connection is not known.
        OverviewCase{"wireless mode refused",
                     OverviewRead({{L"wireless_mode", 0, kFailed}, {L"join_status", 0, kFailed}}),
                     L"0",
                     L"255",
                     nullptr,
                     -1},
        // Nothing is decided on the join status or the signaling code: their failed reads alone
        // leave the connection known.
        OverviewCase{"join status and signaling code refused",
                     OverviewRead({{L"physical_signaling_code", 0, kFailed}, {L"join_status", 0, kFailed}}),
                     L"0",
                     L"4",
                     nullptr,
                     -1},
        // A read that lost the device (here the device variables timed out): every picture says so,
        // also the ones whose own items were read, and no update rate is shown.
        OverviewCase{"device lost",
                     [] {
                         // Message 0 publishes here, and alone it would show the first period box.
                         // The expected -1 proves that the lost device outranks a rate that was
                         // read well.
                         std::vector<Read> reads = OverviewRead({{L"compat_burst_mode_0", 1}, {L"compat_burst_cmd_0", 9}});
                         // This item is not one of the Overview's own inputs, and OverviewRead
                         // would drop it, so it is appended afterwards. A timeout on any item of
                         // the read counts as the loss of the device.
                         reads.push_back({L"sensor1_digital_value", 0, kTimedOut});
                         return reads;
                     }(),
                     L"254",
                     L"254",
                     L"254",
                     -1,
                     "update_rate_not_read_label"},
        OverviewCase{"status bytes refused, wireless mode 4",
                     [] {
                         // Only two status bytes fail here, and that is enough:
                         // standardized_status_0 feeds the device and simulation pictures, and
                         // standardized_status_3 feeds the connection while the mode is 4.
                         std::vector<Read> reads = Refused({L"standardized_status_0", L"standardized_status_3"});
                         reads.push_back({L"wireless_mode", 4});
                         // The remaining items are filled in as good zeros, so the 255 codes can
                         // come only from the two refused bytes.
                         return OverviewRead(reads);
                     }(),
                     L"255",
                     L"255",
                     L"255",
                     -1},
        OverviewCase{"connection not read",
                     OverviewRead(Refused({L"physical_signaling_code", L"wireless_mode"})),
                     L"0",
                     L"255",
                     nullptr,
                     -1},
        // The burst messages refused (command 105): the rate is not known, not "not published".
        OverviewCase{"burst messages refused",
                     OverviewRead(Refused({L"compat_burst_mode_0", L"compat_burst_cmd_0", L"compat_burst_mode_1",
                                           L"compat_burst_cmd_1", L"compat_burst_mode_2", L"compat_burst_cmd_2"})),
                     L"0",
                     L"4",
                     nullptr,
                     -1,
                     "update_rate_not_read_label"},
        // A message found publishing before the refused one still gives the rate.
        OverviewCase{"message 1 publishes, message 2 refused",
                     OverviewRead({{L"compat_burst_mode_0", 1},
                                   {L"compat_burst_cmd_0", 9},
                                   {L"compat_burst_mode_1", 0, kFailed}}),
                     L"0",
                     L"4",
                     nullptr,
                     0}));

// A read without the Overview's items claims nothing: pictures and the update rate stay as they are.
TEST(OverviewStatus, ReadWithoutTheStatusItemsChangesNothing)
{
    // The controls are left visible, as they would be after an earlier good read. Had they started
    // hidden, a processor that hid them by mistake would pass unnoticed.
    FakePage page;
    for (const wchar_t* picture : {L"DEVICE_STATUS", L"COMMUNICATION_STATUS", L"SIMULATION_STATUS"})
        page.AddDataControl(picture);
    page.AddDataControl(L"compat_update_per_0");
    page.AddControl(L"Second_label");
    page.AddControl(L"update_rate_label", 5010);
    // The only item is one the Overview does not know. Missing items must not be treated as zeros,
    // which would show a good device, nor as failures, which would show 255.
    page.RunPostProcessor(L"OverviewPostProcessor", Results({{L"other", 1}}));
    EXPECT_TRUE(page.values.empty());
    EXPECT_TRUE(page.Visible(L"SIMULATION_STATUS"));
    EXPECT_TRUE(page.Visible(L"compat_update_per_0"));
    EXPECT_TRUE(page.Visible(L"Second_label"));
    EXPECT_EQ(Text(page.NameOf(5010)), "update_rate_label");
}

// Command 48 refused after a good read: the device status picture showed "good" from the empty
// values of the refused read.
TEST(OverviewStatus, StatusThatCouldNotBeReadIsNeverShownGood)
{
    // Both runs use the same page, because the point is what replaces a picture that is already
    // there.
    FakePage page;
    page.AddDataControl(L"DEVICE_STATUS");
    page.AddDataControl(L"COMMUNICATION_STATUS");
    page.AddDataControl(L"SIMULATION_STATUS");
    page.RunPostProcessor(L"OverviewPostProcessor", Results(OverviewRead({})));
    // The first run must really have shown 0; without that, the 255 below would not prove that a
    // good status was replaced.
    ASSERT_EQ(Text(page.values[L"DEVICE_STATUS"].text), "0");
    // One failed byte among good zeros is enough to make the whole device status unknown, since
    // the missing byte could hold the bit that matters.
    page.RunPostProcessor(L"OverviewPostProcessor", Results(OverviewRead({{L"device_specific_status_0", 0, kFailed}})));
    EXPECT_EQ(Text(page.values[L"DEVICE_STATUS"].text), "255") << "a later refused read replaces the good status";
}

// The device holds the periods in 1/32 ms; the boxes stand beside the seconds label.
TEST(OverviewPeriods, ReadPeriodsReachTheOneBoxShownInSeconds)
{
    FakePage page;
    // The boxes get ids because their real windows are checked further down, and WindowVisible
    // finds a window by its id.
    page.AddDataControl(L"compat_update_per_0", 5011);
    page.AddDataControl(L"compat_update_per_1", 5012);
    page.AddDataControl(L"compat_update_per_2", 5013);
    page.AddControl(L"Second_label");
    page.AddControl(L"update_rate_label", 5010);
    // The collection is a local because the processor rewrites the periods inside it, and the test
    // reads them back afterwards. Dividing by 32 gives milliseconds: 1920000 becomes 60000 ms,
    // shown as 60, and 16000 becomes 500 ms, shown as 0.5. The third value is no number, to show
    // that a failed conversion leaves it alone and does not stop the run.
    DtmLib::ItemValueResultCollection results = Results({{L"compat_burst_mode_0", 1},
                                                         {L"compat_burst_cmd_0", 9},
                                                         {L"compat_update_per_0", 1920000},
                                                         {L"compat_update_per_1", 16000},
                                                         {L"compat_update_per_2", CComVariant(L"x")}});
    page.RunPostProcessorOn(L"OverviewPostProcessor", results);
    // The boxes only show the seconds: as text that fits them.
    EXPECT_EQ(Text(CComVariant(results[L"compat_update_per_0"].GetValue()).bstrVal), "60");
    // This period is converted although its box stays hidden, so the conversion does not depend on
    // which message publishes. The temporary CComVariant lives until the end of the whole
    // expression, so its string is still there when Text copies it.
    EXPECT_EQ(Text(CComVariant(results[L"compat_update_per_1"].GetValue()).bstrVal), "0.5");
    EXPECT_EQ(Text(CComVariant(results[L"compat_update_per_2"].GetValue()).bstrVal), "x") << "no period: as read";
    EXPECT_TRUE(page.Visible(L"compat_update_per_0"));
    // The boxes lie on top of one another: only the window of the box shown is visible.
    EXPECT_TRUE(page.WindowVisible(5011));
    // The boxes are checked by their windows as well as by their controls, because a control that
    // reports itself hidden while its window stays up would still cover the box beneath it.
    EXPECT_FALSE(page.WindowVisible(5012));
    EXPECT_FALSE(page.WindowVisible(5013));
}

// The device and communication pictures are not on the page, and the processor must still finish
// its work. The simulation picture stays visible for the simulation bit, and the first period box,
// visible at the start, is hidden because no message publishes. That last step shows that the run
// went on to the update rate.
TEST(OverviewFailures, MissingPicturesAreLoggedAndTheRestIsDone)
{
    FakePage page;
    page.AddControl(L"SIMULATION_STATUS");
    for (const wchar_t* period : {L"compat_update_per_0", L"compat_update_per_1", L"compat_update_per_2"})
        page.AddDataControl(period);
    page.AddControl(L"Second_label");
    page.AddControl(L"update_rate_label", 5010);
    LogCapture log(::log4cxx::Level::getError());
    page.RunPostProcessor(L"OverviewPostProcessor", Results(OverviewRead({{L"standardized_status_0", 1}})));
    EXPECT_THAT(log.Errors(), ElementsAre("OverviewPostProcessor::Execute SetDtmControlValue failed",
                                          "OverviewPostProcessor::Execute SetDtmControlValue failed"));
    EXPECT_TRUE(page.Visible(L"SIMULATION_STATUS"));
    EXPECT_FALSE(page.Visible(L"compat_update_per_0"));
}

// ---- Calibration screens

struct OffsetCase {
    // Printed with a failing check, since the parameter itself does not tell which rule the case
    // stands for.
    const char* what;
    std::vector<Read> reads;
    // One flag covers the label, the box and the unit, because the three form one row and must
    // never be seen apart.
    bool shown;
};

class CalibrateSensorType : public ::testing::TestWithParam<OffsetCase> {};

// The offset is shown when the connection is 2 and the sensor type is below 128. The tab stop is a
// window style of its own, separate from visibility, so it is checked by the id of the box that
// takes input.
TEST_P(CalibrateSensorType, ShowsTheTwoWireOffsetWithItsTabStop)
{
    const OffsetCase& c = GetParam();
    FakePage page;
    page.AddControl(L"rtd_2_wire_offset_label", 4004);
    page.AddDataControl(L"sensor_1_two_wire_offset", 4003);
    page.AddControl(L"ohms_label_two_wire", 1464);
    page.RunPostProcessor(L"CalibrateSensorTypePostProcessor", Results(c.reads));
    for (const wchar_t* name : {L"rtd_2_wire_offset_label", L"sensor_1_two_wire_offset", L"ohms_label_two_wire"})
        EXPECT_EQ(page.Visible(name), c.shown) << c.what << " " << Text(name);
    EXPECT_EQ(page.TabStop(4003), c.shown) << c.what;
}

// The border lies between 127, shown, and 128, hidden. A value whose status is not good is
// replaced by 0 before the rule is applied: type 200 with a warning would hide the row as 200 but
// shows it as 0, and connection 2 with a failure counts as 0 and hides it. A connection that was
// not read hides the row as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalibrateSensorType,
    ::testing::Values(
        OffsetCase{"two-wire 127", {{L"sensor_1_connection", 2}, {L"sensor_1_type", 127}}, true},
        OffsetCase{"two-wire 128", {{L"sensor_1_connection", 2}, {L"sensor_1_type", 128}}, false},
        OffsetCase{"three-wire", {{L"sensor_1_connection", 3}, {L"sensor_1_type", 5}}, false},
        OffsetCase{"type warned counts 0", {{L"sensor_1_connection", 2}, {L"sensor_1_type", 200, kWarning}}, true},
        OffsetCase{"connection failed counts 0", {{L"sensor_1_connection", 2, kFailed}, {L"sensor_1_type", 5}}, false},
        OffsetCase{"connection not read", {{L"sensor_1_type", 5}}, false},
        OffsetCase{"neither read", {{L"other", 2}}, false}));

// ---- Wireless

// The Wireless screen's controls, each row's launch button disabled as in the template.
void AddWirelessControls(FakePage& page, bool withThirdButton = true)
{
    // The command labels and boxes count their messages from 0 or 1, the buttons from 1, and the
    // ids follow no order, so the rows have to be matched by name and not by arithmetic.
    page.AddControl(L"burst_command_number_label", 5035);
    page.AddControl(L"compat_burst_cmd_1_label", 5036);
    page.AddControl(L"compat_burst_cmd_2_label", 5039);
    // The command boxes only display a value. They start disabled and must stay so when the
    // processor enables the buttons of the same rows.
    page.AddDataControl(L"compat_burst_cmd_0", 5037).put_Enable(VARIANT_FALSE);
    page.AddDataControl(L"compat_burst_cmd_1", 5038).put_Enable(VARIANT_FALSE);
    page.AddDataControl(L"compat_burst_cmd_2", 5024).put_Enable(VARIANT_FALSE);
    page.AddControl(L"method_view_configure_message_1", 5041).put_Enable(VARIANT_FALSE);
    page.AddControl(L"method_view_configure_message_2", 5042).put_Enable(VARIANT_FALSE);
    // Leaving out this one button lets a test see how far the processor gets when a control it
    // needs is missing.
    if (withThirdButton) page.AddControl(L"method_view_configure_message_3", 5018).put_Enable(VARIANT_FALSE);
    // Only the frame for three rows is visible at the start, so the cases with fewer rows need a
    // real change of frame.
    for (int box : {1041, 1042, 1043, 1044}) page.AddGroupBox(box, box == 1041);
}

struct WirelessCase {
    std::vector<Read> reads;
    // The frame follows from the number of rows shown: 1041 for three, 1043 for two, 1042 for one
    // and 1044 for none.
    int box;
    // In the order of the messages, so the first entry belongs to compat_burst_mode_0 and to the
    // button named method_view_configure_message_1.
    std::array<bool, 3> rows;
};

class Wireless : public ::testing::TestWithParam<WirelessCase> {};

// Each row is a command box, a button and a label that appear together, and the frame must match
// the number of rows. The rows keep their places: a single active third message shows the third
// row and not the first.
TEST_P(Wireless, ShowsTheRowsOfTheActiveMessagesInTheirFrame)
{
    const WirelessCase& c = GetParam();
    FakePage page;
    AddWirelessControls(page);
    page.RunPostProcessor(L"WirelessPostProcessor", Results(c.reads));
    // All four frames are checked, because a frame that was not hidden would be drawn together
    // with the right one.
    for (int box : {1041, 1042, 1043, 1044}) EXPECT_EQ(page.WindowVisible(box), box == c.box) << box;
    const std::array<const wchar_t*, 3> commands{L"compat_burst_cmd_0", L"compat_burst_cmd_1", L"compat_burst_cmd_2"};
    const std::array<const wchar_t*, 3> buttons{L"method_view_configure_message_1", L"method_view_configure_message_2",
                                                L"method_view_configure_message_3"};
    const std::array<const wchar_t*, 3> labels{L"burst_command_number_label", L"compat_burst_cmd_1_label",
                                               L"compat_burst_cmd_2_label"};
    const std::array<int, 3> buttonIds{5041, 5042, 5018};
    for (std::size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(page.Visible(commands[row]), c.rows[row]) << "row " << row + 1;
        EXPECT_EQ(page.Visible(buttons[row]), c.rows[row]) << "row " << row + 1;
        EXPECT_EQ(page.Visible(labels[row]), c.rows[row]) << "row " << row + 1;
        // The buttons are the controls the user reaches with the keyboard, so their tab stops have
        // to follow the rows.
        EXPECT_EQ(page.TabStop(buttonIds[row]), c.rows[row]) << "row " << row + 1;
        // Buttons are enabled in hidden rows too: enabling depends on the data mode, showing on
        // the burst mode. The command boxes next to them stay disabled in every case.
        EXPECT_TRUE(page.Enabled(buttons[row])) << "row " << row + 1;
        EXPECT_FALSE(page.Enabled(commands[row])) << "row " << row + 1;
    }
}

// All three modes are read well here. The cases with warnings, failures or missing items write
// their reads out in full.
std::vector<Read> Modes(int m0, int m1, int m2)
{
    return {{L"compat_burst_mode_0", m0}, {L"compat_burst_mode_1", m1}, {L"compat_burst_mode_2", m2}};
}

// Modes 2 and 3 make a message active, 0 and 1 do not, so Modes(0, 3, 1) shows only the second
// row, in frame 1042. A failed mode counts as a shown row when the frame is chosen: with mode 0
// failed and mode 1 equal to 2, two rows are shown in 1043. All three failed give the full frame
// 1041 and not the empty one.
INSTANTIATE_TEST_SUITE_P(
    EightCombinations, Wireless,
    ::testing::Values(
        WirelessCase{Modes(0, 1, 0), 1044, {false, false, false}},
        WirelessCase{Modes(2, 0, 0), 1042, {true, false, false}},
        WirelessCase{Modes(0, 3, 1), 1042, {false, true, false}},
        WirelessCase{Modes(0, 0, 2), 1042, {false, false, true}},
        WirelessCase{Modes(3, 2, 0), 1043, {true, true, false}},
        WirelessCase{Modes(2, 0, 3), 1043, {true, false, true}},
        WirelessCase{Modes(1, 2, 2), 1043, {false, true, true}}, WirelessCase{Modes(2, 2, 2), 1041, {true, true, true}},
        // a mode read with a warning, or not read at all, is inactive
        WirelessCase{{{L"compat_burst_mode_0", 2, kWarning}, {L"compat_burst_mode_1", 2}}, 1042, {false, true, false}},
        WirelessCase{{{L"other", 2}}, 1044, {false, false, false}},
        // a mode whose read failed keeps its row in sight (its command box shows the failure)
        WirelessCase{{{L"compat_burst_mode_0", 0, kFailed}, {L"compat_burst_mode_1", 2}}, 1043, {true, true, false}},
        WirelessCase{{{L"compat_burst_mode_0", 0, kFailed},
                      {L"compat_burst_mode_1", 0, kFailed},
                      {L"compat_burst_mode_2", 0, kFailed}},
                     1041,
                     {true, true, true}}));

// The modes are all 0, so a complete run would hide every row and change to frame 1044. The
// processor collects its controls before it changes any visibility, so the missing third button
// leaves rows and frame as they were. Enabling comes earlier, which is why the first button is
// enabled although the run was broken off.
TEST(WirelessFailures, MissingControlIsLoggedAfterTheFoundButtonsAreEnabledAndNothingIsShown)
{
    FakePage page;
    AddWirelessControls(page, false);
    LogCapture log(::log4cxx::Level::getError());
    page.RunPostProcessor(L"WirelessPostProcessor", Results(Modes(0, 0, 0)));
    EXPECT_THAT(log.Errors(), ElementsAre("CWrenRev1Handlings::WirelessPostProcessor GetDtmControlFromID is failed "));
    EXPECT_TRUE(page.Enabled(L"method_view_configure_message_1"));
    EXPECT_TRUE(page.Visible(L"compat_burst_cmd_0"));
    EXPECT_TRUE(page.WindowVisible(1041));
}

// The frame is looked up before the buttons are touched, so here even the enabling does not take
// place. The other log text tells this early stop from the one for a missing control.
TEST(WirelessFailures, MissingThreeRowFrameIsLoggedAndNothingChanges)
{
    FakePage page;
    page.AddControl(L"method_view_configure_message_1", 5041).put_Enable(VARIANT_FALSE);
    LogCapture log(::log4cxx::Level::getError());
    page.RunPostProcessor(L"WirelessPostProcessor", Results(Modes(2, 2, 2)));
    EXPECT_THAT(log.Errors(), ElementsAre("CWrenRev1Handlings::WirelessPostProcessor GetDlgItem is failed "));
    EXPECT_FALSE(page.Enabled(L"method_view_configure_message_1"));
}

// The message buttons were enabled whatever the data mode, and offline a window showed them enabled
// until the screen disabled them again: the post-processor enables a button only in its data mode.
struct WirelessModeCase {
    std::optional<bool> online;  // the DTM's "DATA_MODE"; none: not to be had
    LONG buttonMode;
    bool enabled;
};

class WirelessDataMode : public ::testing::TestWithParam<WirelessModeCase> {};

// The result depends on two settings together, the mode of the DTM and the mode of the button. The
// buttons start disabled, so an enabled one was enabled by the processor.
TEST_P(WirelessDataMode, EnablesTheMessageButtonsOnlyInTheirDataMode)
{
    const WirelessModeCase& c = GetParam();
    FakePage page;
    AddWirelessControls(page);
    CComPtr<FakeGenericDtm> dtm = FakeGenericDtm::Create();
    // Without a value the property is not set on the DTM at all, which is how the case brings
    // about a mode that cannot be told. Writing false instead would mean offline.
    if (c.online) dtm->PutApplicationData(L"DATA_MODE", CComVariant(*c.online));
    page.SetGenericDtm(CComPtr<IGenericDtm>(dtm));
    for (const wchar_t* name :
         {L"method_view_configure_message_1", L"method_view_configure_message_2", L"method_view_configure_message_3"}) {
        // The page gives the controls of one name as a list, since a name may occur more than
        // once. The mode is set on each of them before the processor runs, because that is when
        // the processor reads it.
        std::list<IDtmControl*> buttons;
        page.FindControlList(name, buttons);
        for (IDtmControl* button : buttons) ASSERT_EQ(button->put_DataMode(c.buttonMode), S_OK);
    }
    // The third message is inactive, yet its button is expected to follow the same rule as the
    // others. This keeps the data mode apart from the question of which rows are shown.
    page.RunPostProcessor(L"WirelessPostProcessor", Results(Modes(2, 2, 0)));
    for (const wchar_t* name :
         {L"method_view_configure_message_1", L"method_view_configure_message_2", L"method_view_configure_message_3"})
        EXPECT_EQ(page.Enabled(name), c.enabled) << std::string(name, name + std::wcslen(name));
}

// A button for one mode is enabled only when the DTM is known to be in that mode, and a button for
// both modes is enabled in any case. When the mode is unknown the answer is therefore no for an
// online button: it must not start something on a device that may not be connected.
INSTANTIATE_TEST_SUITE_P(ModesOfDtmAndButton, WirelessDataMode,
                         ::testing::Values(WirelessModeCase{true, kDataModeOnline, true},
                                           WirelessModeCase{false, kDataModeOnline, false},
                                           WirelessModeCase{false, kDataModeOffline, true},
                                           WirelessModeCase{true, kDataModeOffline, false},
                                           WirelessModeCase{false, kDataModeOnlineOffline, true},
                                           WirelessModeCase{true, kDataModeOnlineOffline, true},
                                           // a data mode that cannot be told enables only the buttons made for both
                                           WirelessModeCase{std::nullopt, kDataModeOnline, false},
                                           WirelessModeCase{std::nullopt, kDataModeOnlineOffline, true}));

// ---- Burst message variables

constexpr std::array<const wchar_t*, 8> kSlotLabelNames{
    L"first_variable_label", L"second_variable_label", L"third_variable_label",   L"fourth_variable_label",
    L"fifth_variable_label", L"sixth_variable_label",  L"seventh_variable_label", L"eighth_variable_label"};

// The message page with the slots of messages 1 and 2, all hidden; 1399 visible unless broadcast.
void AddSlots(FakePage& page, bool broadcast)
{
    // The slot comes first in the name and the message second, both counted from 0:
    // compat_burst_vars_7_0 is the eighth variable of the first message. Swapping the two numbers
    // would still give valid names for small slots, so the order matters.
    for (int message = 0; message < 2; ++message)
        for (int slot = 0; slot < 8; ++slot)
            page.AddDataControl(L"compat_burst_vars_" + std::to_wstring(slot) + L"_" + std::to_wstring(message))
                .put_Visible(VARIANT_FALSE);
    // There is one set of labels for both messages, unlike the slots, which each message has for
    // itself.
    for (const wchar_t* label : kSlotLabelNames) page.AddControl(label).put_Visible(VARIANT_FALSE);
    // The three frames fit no slots (1399), four slots (1400) and eight slots (1398).
    page.AddGroupBox(1399, !broadcast);
    page.AddGroupBox(1400, false);
    page.AddGroupBox(1398, false);
}

struct SlotCase {
    const wchar_t* processor;
    std::vector<Read> reads;
    // Counted from 0, like the end of the slot names. The slots of the other message are found as
    // 1 minus this number, which works only as long as there are two messages.
    int message;
    std::size_t shown;
    std::array<bool, 3> boxes;  // 1399, 1400, 1398
    // Tells AddSlots to start with 1399 hidden. The broadcast processors are expected not to touch
    // that frame, so it has to be hidden from the start to prove that they do not show it.
    bool broadcast = false;
};

class BurstVariables : public ::testing::TestWithParam<SlotCase> {};

// Slots are always filled from the first one on, so one number describes them all: with 4 shown,
// slots 0 to 3 and their labels are visible and 4 to 7 are not.
TEST_P(BurstVariables, ShowsTheSlotsOfTheCommandAndTheirFrame)
{
    const SlotCase& c = GetParam();
    FakePage page;
    AddSlots(page, c.broadcast);
    page.RunPostProcessor(c.processor, Results(c.reads));
    for (std::size_t slot = 0; slot < 8; ++slot) {
        const std::wstring suffix = std::to_wstring(slot) + L"_";
        EXPECT_EQ(page.Visible(L"compat_burst_vars_" + suffix + std::to_wstring(c.message)), slot < c.shown) << slot;
        // A processor deals only with the slots of its own message. Those of the other one start
        // hidden and must stay so, even when the read also holds the other message's command.
        EXPECT_FALSE(page.Visible(L"compat_burst_vars_" + suffix + std::to_wstring(1 - c.message))) << slot;
        EXPECT_EQ(page.Visible(kSlotLabelNames[slot]), slot < c.shown) << slot;
    }
    EXPECT_EQ(page.WindowVisible(1399), c.boxes[0]);
    EXPECT_EQ(page.WindowVisible(1400), c.boxes[1]);
    EXPECT_EQ(page.WindowVisible(1398), c.boxes[2]);
}

// Command 33 shows four variables and command 9 shows eight; 1 and 3 show none. A command whose
// read failed also shows none, even though its value is 9, since slots for an unconfirmed command
// would carry values without a known meaning. In the second message's cases the command of message
// 1 is 9 but has no effect.
INSTANTIATE_TEST_SUITE_P(
    Commands, BurstVariables,
    ::testing::Values(
        SlotCase{L"ShowMsgOneBurstVariablesPostProcessor", {{L"compat_burst_cmd_0", 33}}, 0, 4, {false, true, false}},
        SlotCase{L"ShowMsgOneBurstVariablesPostProcessor", {{L"compat_burst_cmd_0", 9}}, 0, 8, {false, false, true}},
        SlotCase{L"ShowMsgOneBurstVariablesPostProcessor", {{L"compat_burst_cmd_0", 3}}, 0, 0, {true, false, false}},
        SlotCase{L"ShowMsgOneBurstVariablesPostProcessor",
                 {{L"compat_burst_cmd_0", 9, kFailed}},
                 0,
                 0,
                 {true, false, false}},
        // message 2 reacts only to its own command
        SlotCase{L"ShowMsgTwoBurstVariablesPostProcessor",
                 {{L"compat_burst_cmd_0", 9}, {L"compat_burst_cmd_1", 33}},
                 1,
                 4,
                 {false, true, false}},
        SlotCase{L"ShowMsgTwoBurstVariablesPostProcessor", {{L"compat_burst_cmd_0", 9}}, 1, 0, {true, false, false}},
        // the broadcast page leaves 1399 as it is
        SlotCase{L"ShowMsgOneBurstVariablesBrodCastPostProcessor",
                 {{L"compat_burst_cmd_0", 9}},
                 0,
                 8,
                 {false, false, true},
                 true},
        SlotCase{L"ShowMsgTwoBurstVariablesBrodCastPostProcessor",
                 {{L"compat_burst_cmd_1", 33}},
                 1,
                 4,
                 {false, true, false},
                 true},
        SlotCase{L"ShowMsgOneBurstVariablesBrodCastPostProcessor",
                 {{L"compat_burst_cmd_0", 1}},
                 0,
                 0,
                 {false, false, false},
                 true}));

// The first run opens all eight slots, and the second uses the same page. Unlike the status
// pictures, which keep their state when their items are missing, these slots are closed again, and
// the frame goes back from 1398 to 1399.
TEST(BurstVariablesRepeated, ReadWithoutTheCommandHidesWhatAnEarlierReadShowed)
{
    FakePage page;
    AddSlots(page, false);
    page.RunPostProcessor(L"ShowMsgOneBurstVariablesPostProcessor", Results({{L"compat_burst_cmd_0", 9}}));
    EXPECT_TRUE(page.Visible(L"compat_burst_vars_7_0"));
    page.RunPostProcessor(L"ShowMsgOneBurstVariablesPostProcessor", Results({{L"other", 9}}));
    EXPECT_FALSE(page.Visible(L"compat_burst_vars_0_0"));
    EXPECT_FALSE(page.Visible(L"eighth_variable_label"));
    EXPECT_TRUE(page.WindowVisible(1399));
    EXPECT_FALSE(page.WindowVisible(1398));
}

// ---- Terminal temperature

class TerminalTemperature : public ::testing::TestWithParam<std::pair<std::vector<Read>, bool>> {};

// Everything starts visible, so a hidden section is the processor's own doing. The frames are
// checked by window id and the controls by name, because the frames are plain dialog items without
// a control of their own.
TEST_P(TerminalTemperature, ShowsTheSectionForThermocouples)
{
    const auto& [reads, shown] = GetParam();
    FakePage page;
    for (int box : {1053, 1054, 1050, 1052}) page.AddGroupBox(box, true);
    const std::vector<const wchar_t*> names{L"units_label",
                                            L"cjc_digital_units",
                                            L"maximum_label",
                                            L"cjc_upper_sensor_limit",
                                            L"minimum_label",
                                            L"cjc_lower_sensor_limit",
                                            L"terminal_temperature_label",
                                            L"cjc_digital_value",
                                            L"imgSensorStatus3"};
    for (const wchar_t* name : names) page.AddDataControl(name);
    page.RunPostProcessor(L"TerminalTemperaturePostProcessor", Results(reads));
    for (int box : {1053, 1054, 1050, 1052}) EXPECT_EQ(page.WindowVisible(box), shown) << box;
    for (const wchar_t* name : names) EXPECT_EQ(page.Visible(name), shown) << Text(name);
}

// Types above 128 show the section, with 250 as the exception: 129 and 251 show it, 128 and 250
// hide it. Type 129 with a failed read hides it as well, as does a read without the type, so the
// section appears only for a type that is really known.
INSTANTIATE_TEST_SUITE_P(Types, TerminalTemperature,
                         ::testing::Values(std::pair{std::vector<Read>{{L"sensor_1_type", 128}}, false},
                                           std::pair{std::vector<Read>{{L"sensor_1_type", 250}}, false},
                                           std::pair{std::vector<Read>{{L"sensor_1_type", 129}}, true},
                                           std::pair{std::vector<Read>{{L"sensor_1_type", 251}}, true},
                                           std::pair{std::vector<Read>{{L"sensor_1_type", 129, kFailed}}, false},
                                           std::pair{std::vector<Read>{{L"other", 129}}, false}));

// ---- Fast update

struct FastUpdateCase {
    std::vector<Read> reads;
    bool shown;
    // The name that the time stamp box has after the run. The processor shows a different item in
    // the same box by changing its name.
    const wchar_t* boxName;
};

class VariablesFastUpdate : public ::testing::TestWithParam<FastUpdateCase> {};

// One decision shows or hides the whole area; a second one, the name of the time stamp box, is
// made only while the area is shown. The name is looked up by the id 9003, which stays the same
// when the name changes.
TEST_P(VariablesFastUpdate, ShowsTheFastUpdateAreaAndNamesTheTimeStamp)
{
    const FastUpdateCase& c = GetParam();
    FakePage page;
    page.AddGroupBox(4238, true);
    page.AddControl(L"last_update_time_label", 9161);
    page.AddDataControl(L"time_stamp", 9003);
    page.AddControl(L"enter_fast_update_mode_label", 6096);
    page.AddControl(L"device_specific_status_2_drilled_0X80", 1128);
    page.RunPostProcessor(L"VariablesFastUpdatePostProcessor", Results(c.reads));
    EXPECT_EQ(page.WindowVisible(4238), c.shown);
    for (const wchar_t* name : {L"last_update_time_label", L"time_stamp", L"enter_fast_update_mode_label",
                                L"device_specific_status_2_drilled_0X80"})
        EXPECT_EQ(page.Visible(name), c.shown) << Text(name);
    EXPECT_EQ(Text(page.NameOf(9003)), Text(c.boxName));
}

// Signaling code 4 shows the area, and bit 0x80 of the status byte then selects
// time_stamp_drilled. 0x7F has all the other bits of the byte set and selects nothing, so the bit
// is tested alone. With code 1 the bit is set too, but the name stays. A failed or missing code
// hides the area.
INSTANTIATE_TEST_SUITE_P(
    Codes, VariablesFastUpdate,
    ::testing::Values(FastUpdateCase{{{L"physical_signaling_code", 4}, {L"device_specific_status_2_drilled", 0x80}},
                                     true,
                                     L"time_stamp_drilled"},
                      FastUpdateCase{{{L"physical_signaling_code", 4}, {L"device_specific_status_2_drilled", 0x7F}},
                                     true,
                                     L"time_stamp"},
                      FastUpdateCase{{{L"physical_signaling_code", 1}, {L"device_specific_status_2_drilled", 0x80}},
                                     false,
                                     L"time_stamp"},
                      FastUpdateCase{{{L"physical_signaling_code", 4, kFailed}}, false, L"time_stamp"},
                      FastUpdateCase{{{L"other", 4}}, false, L"time_stamp"}));

// The frame and two of the controls are absent here. The two controls present start hidden and
// must still be shown, so a missing part is passed over and does not end the run, unlike on the
// Wireless screen.
TEST(VariablesFastUpdateWithoutFrame, StillShowsTheControls)
{
    FakePage page;
    page.AddControl(L"last_update_time_label", 9161).put_Visible(VARIANT_FALSE);
    page.AddDataControl(L"time_stamp", 9003).put_Visible(VARIANT_FALSE);
    page.RunPostProcessor(L"VariablesFastUpdatePostProcessor", Results({{L"physical_signaling_code", 4}}));
    EXPECT_TRUE(page.Visible(L"last_update_time_label"));
    EXPECT_TRUE(page.Visible(L"time_stamp"));
}

// ---- Trends

struct TrendCase {
    std::vector<Read> reads;
    const wchar_t* labelName;
    // One flag for all the settings: they are shown together, or give way together to the notice.
    bool settings;
};

class Trends : public ::testing::TestWithParam<TrendCase> {};

// The heading label serves as the notice as well. It stays on the screen and only changes its
// name, so the test looks at its name by id and at the visibility of the settings.
TEST_P(Trends, ShowsTheSettingsOrTheNotConfiguredNotice)
{
    const TrendCase& c = GetParam();
    FakePage page;
    page.AddControl(L"device_variable_label", 5047);
    const std::vector<const wchar_t*> settings{L"trend_device_variable_code", L"sample_interval_label",
                                               L"SECOND_OVERVIEW_LABEL", L"trend_sample_interval",
                                               L"view_data_history_label"};
    for (const wchar_t* name : settings) page.AddControl(name);
    page.RunPostProcessor(L"TrendsPostProcessor", Results(c.reads));
    EXPECT_EQ(Text(page.NameOf(5047)), Text(c.labelName));
    for (const wchar_t* name : settings) EXPECT_EQ(page.Visible(name), c.settings) << Text(name);
}

// The value 1 shows the settings and 0 replaces them with the notice. In the failed case the value
// is also 1, so the changed label can only come from the status of the read.
INSTANTIATE_TEST_SUITE_P(
    Controls, Trends,
    ::testing::Values(TrendCase{{{L"trend_control", 1}}, L"device_variable_label", true},
                      TrendCase{{{L"trend_control", 0}}, L"data_history_not_configured_label", false},
                      // a failed read says the settings could not be read, not that history is off
                      TrendCase{{{L"trend_control", 1, kFailed}}, L"data_history_not_read_label", false},
                      TrendCase{{{L"trend_control", 1, kWarning}}, L"device_variable_label", true},
                      // not read: the screen stays as it was
                      TrendCase{{{L"other", 0}}, L"device_variable_label", true}));

// ---- Communication status

class CommunicationStatus : public ::testing::TestWithParam<std::pair<std::vector<Read>, const wchar_t*>> {};

// The code is computed from several items and written into comm_status, which none of the reads
// contains. Its entry in page.values therefore comes from the processor alone.
TEST_P(CommunicationStatus, ComputesTheCodeOfThePicture)
{
    const auto& [reads, code] = GetParam();
    FakePage page;
    page.AddDataControl(L"comm_status", 1401);
    page.RunPostProcessor(L"CommunicationStatusPostProcessor", Results(reads));
    if (code == nullptr) {
        EXPECT_EQ(page.values.count(L"comm_status"), 0u) << "a read without the items changes nothing";
        return;
    }
    EXPECT_EQ(Text(page.values[L"comm_status"].text), Text(code));
    EXPECT_EQ(page.values[L"comm_status"].type, VT_INT);
}

using CommunicationCase = std::pair<std::vector<Read>, const wchar_t*>;
// Modes 0 and 5 give 0, modes 1 and 6 give 1, modes 2 and 3 give 2. Mode 4 goes on to standardized
// status 3: bit 0x04 gives 3, otherwise bit 0x01 gives 0, otherwise the code is 4. With 0x05 both
// bits are set and 0x04 wins, giving 3; 0x100 has neither and gives 4. A failed status 3 gives 255
// even with mode 6, where its value would not be used.
INSTANTIATE_TEST_SUITE_P(
    Modes, CommunicationStatus,
    ::testing::Values(
        // The physical signaling code (always 4 here) does not decide alone: the wireless mode does.
        CommunicationCase{{{L"physical_signaling_code", 4}, {L"wireless_mode", 4}, {L"standardized_status_3", 0}},
                          L"4"},
        CommunicationCase{{{L"physical_signaling_code", 4}, {L"wireless_mode", 0}, {L"standardized_status_3", 0}},
                          L"0"},
        CommunicationCase{{{L"physical_signaling_code", 4}, {L"wireless_mode", 1}, {L"standardized_status_3", 0}},
                          L"1"},
        CommunicationCase{{{L"physical_signaling_code", 1}, {L"wireless_mode", 4}, {L"standardized_status_3", 0x04}},
                          L"3"},
        CommunicationCase{{{L"physical_signaling_code", 1}, {L"wireless_mode", 4}, {L"standardized_status_3", 0x01}},
                          L"0"},
        CommunicationCase{{{L"physical_signaling_code", 1}, {L"wireless_mode", 4}, {L"standardized_status_3", 0x05}},
                          L"3"},
        CommunicationCase{{{L"physical_signaling_code", 1}, {L"wireless_mode", 4}, {L"standardized_status_3", 0x100}},
                          L"4"},
        CommunicationCase{{{L"physical_signaling_code", 1}, {L"wireless_mode", 3}, {L"standardized_status_3", 0}},
                          L"2"},
        CommunicationCase{{{L"physical_signaling_code", 1}, {L"wireless_mode", 2}, {L"standardized_status_3", 0}},
                          L"2"},
        CommunicationCase{{{L"physical_signaling_code", 1}, {L"wireless_mode", 1}, {L"standardized_status_3", 0}},
                          L"1"},
        CommunicationCase{{{L"physical_signaling_code", 1}, {L"wireless_mode", 6}, {L"standardized_status_3", 0}},
                          L"1"},
        CommunicationCase{{{L"physical_signaling_code", 1}, {L"wireless_mode", 5}, {L"standardized_status_3", 0}},
                          L"0"},
        // a value read with a warning is the device's value
        CommunicationCase{
            {{L"physical_signaling_code", 1}, {L"wireless_mode", 6, kWarning}, {L"standardized_status_3", 0}}, L"1"},
        CommunicationCase{{{L"other", 4}}, nullptr},
        // a read that lacks an input changes nothing
        CommunicationCase{{{L"physical_signaling_code", 4}, {L"wireless_mode", 4}}, nullptr},
        // the signaling code is no input: its failed read leaves the status known
        CommunicationCase{
            {{L"physical_signaling_code", 4, kFailed}, {L"wireless_mode", 4}, {L"standardized_status_3", 0}}, L"4"},
        // a failed read of an input shows the status as not read
        CommunicationCase{{{L"wireless_mode", 4, kFailed}}, L"255"},
        CommunicationCase{
            {{L"physical_signaling_code", 4}, {L"wireless_mode", 6, kFailed}, {L"standardized_status_3", 0}}, L"255"},
        CommunicationCase{
            {{L"physical_signaling_code", 1}, {L"wireless_mode", 4}, {L"standardized_status_3", 0, kFailed}}, L"255"},
        CommunicationCase{
            {{L"physical_signaling_code", 1}, {L"wireless_mode", 6}, {L"standardized_status_3", 0, kFailed}}, L"255"},
        // an input lost with the device says so
        CommunicationCase{
            {{L"physical_signaling_code", 4}, {L"wireless_mode", 4, kTimedOut}, {L"standardized_status_3", 0}}, L"254"},
        // as does any item of a read that lost the device
        CommunicationCase{{{L"physical_signaling_code", 4},
                           {L"wireless_mode", 4},
                           {L"standardized_status_3", 0},
                           {L"sensor1_digital_value", 0, kTimedOut}},
                          L"254"}));

// The Overview's communication status and the communication screens' join status told two rules:
// standardized status 3 = 5 was "Connection lost" on one and "Connected, limited bandwidth" on the
// other; wireless mode 0 with the join status 0x08 "Joined" and "Not connected". Both screens now
// give the same code from the same read, for every wireless mode and bit of status 3.
TEST(CommunicationStatusOnBothScreens, EveryReadGivesBothPicturesTheSameCode)
{
    // Eight modes, seven status values and three join values make 168 reads. The loop compares the
    // two screens with each other and not with a fixed code, so it also covers mode 7, for which
    // no other case states a result. A change to the rule on one screen alone fails here.
    for (int mode = 0; mode <= 7; ++mode) {
        for (int standardized3 : {0x00, 0x01, 0x02, 0x04, 0x05, 0x08, 0xFF}) {
            // The join status must not change either picture. The values are varied to show that
            // neither screen has begun to use it.
            for (int join : {0x00, 0x08, 0x0580}) {
                SCOPED_TRACE("wireless mode " + std::to_string(mode) + ", status 3 " + std::to_string(standardized3) +
                             ", join status " + std::to_string(join));
                // The full Overview read also contains everything the communication screen needs,
                // so both processors can be run on the very same items.
                const std::vector<Read> reads = OverviewRead(
                    {{L"wireless_mode", mode}, {L"standardized_status_3", standardized3}, {L"join_status", join}});
                // Each processor has its own page, so neither can find a value that the other one
                // wrote.
                FakePage overview;
                overview.AddDataControl(L"COMMUNICATION_STATUS");
                overview.RunPostProcessor(L"OverviewPostProcessor", Results(reads));
                FakePage communication;
                communication.AddDataControl(L"comm_status", 1401);
                communication.RunPostProcessor(L"CommunicationStatusPostProcessor", Results(reads));
                // Both pictures must have been written. If neither were, operator[] would create
                // two empty entries and the comparison would succeed without having tested
                // anything.
                ASSERT_EQ(overview.values.count(L"COMMUNICATION_STATUS"), 1u);
                ASSERT_EQ(communication.values.count(L"comm_status"), 1u);
                EXPECT_EQ(Text(overview.values[L"COMMUNICATION_STATUS"].text),
                          Text(communication.values[L"comm_status"].text));
            }
        }
    }
}

// All the inputs of the status are present and good, so the processor gets as far as writing. If
// one were missing, it would change nothing and there would be no failed write to log.
TEST(CommunicationStatusFailures, NoPictureIsLogged)
{
    FakePage page;
    LogCapture log(::log4cxx::Level::getError());
    page.RunPostProcessor(
        L"CommunicationStatusPostProcessor",
        Results({{L"physical_signaling_code", 1}, {L"wireless_mode", 1}, {L"standardized_status_3", 0}}));
    EXPECT_THAT(log.Errors(), ElementsAre("CommunicationStatusPostProcessor::Execute SetDtmControlValue failed"));
}

// ---- Sensor screen

struct SensorCase {
    std::vector<Read> reads;
    bool shown;
};

class ProcessSensor : public ::testing::TestWithParam<SensorCase> {};

// The row and the choice of frame depend on one condition. Frame 1049 surrounds the screen with
// the offset row and 1050 the one without it, so exactly one of them is visible after a run that
// found its items.
TEST_P(ProcessSensor, ShowsTheTwoWireOffsetRowAndItsFrame)
{
    const SensorCase& c = GetParam();
    FakePage page;
    page.AddControl(L"rtd_2_wire_offset_label");
    page.AddDataControl(L"sensor_1_two_wire_offset", 5015);
    page.AddControl(L"ohms_label_two_wire");
    // The frames start in the state without the offset row, so the cases that show the row need
    // both frames to change.
    page.AddGroupBox(1049, false);
    page.AddGroupBox(1050, true);
    page.RunPostProcessor(L"ProcessSensorPostProcessor", Results(c.reads));
    for (const wchar_t* name : {L"rtd_2_wire_offset_label", L"sensor_1_two_wire_offset", L"ohms_label_two_wire"})
        EXPECT_EQ(page.Visible(name), c.shown) << Text(name);
    EXPECT_EQ(page.TabStop(5015), c.shown);
    EXPECT_EQ(page.WindowVisible(1049), c.shown);
    EXPECT_EQ(page.WindowVisible(1050), !c.shown);
}

// The rule is the same as on the calibration screen, connection 2 and a type below 128, but the
// inputs are treated differently. A failed read counts with the value it carries, so 2 and 127
// show the row here, whereas CalibrateSensorType replaces them with 0. A missing type does not
// hide the row either.
INSTANTIATE_TEST_SUITE_P(
    Connections, ProcessSensor,
    ::testing::Values(SensorCase{{{L"sensor_1_connection", 2}, {L"sensor_1_type", 127}}, true},
                      // the read status is not looked at
                      SensorCase{{{L"sensor_1_connection", 2, kFailed}, {L"sensor_1_type", 127, kFailed}}, true},
                      SensorCase{{{L"sensor_1_connection", 2}, {L"sensor_1_type", 128}}, false},
                      SensorCase{{{L"sensor_1_connection", 3}, {L"sensor_1_type", 5}}, false},
                      SensorCase{{{L"sensor_1_connection", 2}}, true}));

// The frames start the other way round from the parameter cases, with the offset row shown. A
// processor that took the missing items as zeros would hide the row and swap the frames, which
// these checks would catch.
TEST(ProcessSensorNotRead, ResultsWithNeitherItemChangeNothing)
{
    FakePage page;
    page.AddControl(L"rtd_2_wire_offset_label");
    page.AddDataControl(L"sensor_1_two_wire_offset", 5015);
    page.AddGroupBox(1049, true);
    page.AddGroupBox(1050, false);
    page.RunPostProcessor(L"ProcessSensorPostProcessor", Results({{L"other", 2}}));
    EXPECT_TRUE(page.Visible(L"rtd_2_wire_offset_label"));
    EXPECT_TRUE(page.WindowVisible(1049));
    EXPECT_FALSE(page.WindowVisible(1050));
}

// ---- The window state the screens' code changes, as tests read it on the headless tree

TEST(HeadlessWindowState, MoveKeepsTheSizeAndStylesAndShowCommandsAreKept)
{
    // The tests above rely on window visibility and tab stops read from the fake page. This one
    // checks that those readings follow the real Win32 and MFC calls, so that a passing test on
    // the screens means something.
    FakePage page;
    page.AddGroupBox(1042, false);
    const HWND box = ::GetDlgItem(page.GetSafeHwnd(), 1042);
    RECT before{};
    ::GetWindowRect(box, &before);
    // The position is relative to the parent's client area. SWP_NOSIZE makes the two zeros for
    // width and height count for nothing, and SWP_NOZORDER does the same for the null window;
    // without the first flag the box would shrink to an empty size.
    ASSERT_TRUE(::SetWindowPos(box, nullptr, 20, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    RECT after{};
    ::GetWindowRect(box, &after);
    // GetWindowRect gives screen coordinates, while the move was given in those of the parent, so
    // the corner is converted before it is compared. The size is a difference of two edges and
    // needs no conversion.
    POINT origin{after.left, after.top};
    ::ScreenToClient(page.GetSafeHwnd(), &origin);
    EXPECT_EQ(origin.x, 20);
    EXPECT_EQ(origin.y, 40);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    // The box was created hidden, and a move without a show flag must not make it appear.
    EXPECT_FALSE(page.WindowVisible(1042));
    ::ShowWindow(box, SW_SHOWNORMAL);
    EXPECT_TRUE(page.WindowVisible(1042));
    // The static ModifyStyle takes the styles to remove first and those to add second, and returns
    // TRUE only if the style really changed. The box therefore must not have a tab stop before
    // this call, and the second call swaps the two arguments to take it away again.
    EXPECT_TRUE(CWnd::ModifyStyle(box, 0, WS_TABSTOP, 0));
    EXPECT_TRUE(page.TabStop(1042));
    EXPECT_TRUE(CWnd::ModifyStyle(box, WS_TABSTOP, 0, 0));
    EXPECT_FALSE(page.TabStop(1042));
}

// ---- Registries of the GUI classes

class RegistryGui : public DtmLib::DtmGui {};

TEST(PostProcessorRegistries, EachGuiClassRegistersTheRecordsOfItsList)
{
    // The expected size of each set. Adding a processor to a set or taking one away means changing
    // the number here, so an entry cannot be lost or gained by accident.
    const std::vector<std::pair<DtmLib::PostProcessorSet, std::size_t>> sets{
        {DtmLib::PostProcessorSet::Screen, 31},
        {DtmLib::PostProcessorSet::Method, 6},
        {DtmLib::PostProcessorSet::Navigation, 31}};
    for (const auto& [set, count] : sets) {
        // A new object for each set, because the registrations would otherwise add up and the
        // counts would no longer belong to one set.
        RegistryGui gui;
        RegisterWrenRev1PostProcessors(gui, set);
        EXPECT_EQ(gui.postProcessors.Count(), count);
        // The count alone would not notice one class registered in place of another. Every name of
        // the set is therefore looked up, and the record found must bear the same class name.
        for (const std::wstring& name : DtmLib::PostProcessorNames(set)) {
            CRuntimeClass* record = gui.postProcessors.Find(name);
            // The next checks read from the record, so the test has to stop when it was not found.
            ASSERT_NE(record, nullptr) << Text(name);
            EXPECT_EQ(record->m_lpszClassName, Text(name));
            // Objects made from these records are cast to DtmPostProcessorBase without a further
            // check, as in the window test above. A record of any other class would make that cast
            // invalid.
            EXPECT_TRUE(record->IsDerivedFrom(RUNTIME_CLASS(DtmLib::DtmPostProcessorBase)));
        }
    }
    RegistryGui method;
    RegisterWrenRev1PostProcessors(method, DtmLib::PostProcessorSet::Method);
    // A class that exists but belongs to another set must not be found, so the sets are kept apart
    // and are not all registered at once. An unknown name gives a null pointer and no exception,
    // which callers have to check before they create an object.
    EXPECT_EQ(method.postProcessors.Find(L"OverviewPostProcessor"), nullptr);
    EXPECT_EQ(WrenRev1PostProcessorClass(L"NoSuchPostProcessor"), nullptr);
}

}  // namespace
}  // namespace wren::test
