// The read handling of the Radio, Display, Sensor and Wireless screens over a page of recording
// controls: the MAC address text stored (or not, with the error logged), the display options by
// sensor type with an edit the type no longer allows undone, the choice lists rebuilt only on a
// new sensor type, and the burst-message rows moved to their slots, active ones first.

#include "device/screens/ScreenReadHandling.h"

#include "FakePage.h"

#include "testsupport/LogCapture.h"
#include "testsupport/MainApartment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

// Feeds hand-built read results to the screens' read functions and checks what they leave behind
// on a fake page. A case lists reads as item name, value and optional status; Results turns them
// into a collection, and the test then looks at the page's controls, its recorded cache, the
// collection itself or the returned value. The functions treat a read's status differently: the
// MAC text and the display options ignore it, the sensor type watch skips a failed read but takes
// a warning, and the burst rows count a warning as inactive and a failure as shown.
WREN_TEST_MAIN_APARTMENT(COINIT_APARTMENTTHREADED);

namespace wren::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The top bit tells the two codes apart: it is set here and clear in kWarning, so a function that
// tests only for failure lets a warning through.
constexpr std::uint32_t kFailed = 0x80000001u;
constexpr std::uint32_t kWarning = 0x04000000u;

// A page that keeps what is written to its value cache and answers the hot items a test names.
class ReadHandlingPage : public FakePage {
public:
    // Keeps values as text, so tests compare them whatever variant type was written; a second
    // write of an item replaces the first. The using declaration below is needed because this
    // override would otherwise hide the base's other overloads of the same name.
    long WriteDataToCache(DtmLib::ItemValueCollection values) override
    {
        for (const auto& [name, value] : values.GetIndex()) cached[name] = ArgText(value.GetValueRef());
        return 0;
    }
    using FakePage::WriteDataToCache;

    // Answers from the list hot alone, not from the controls: a test that marks a control hot must
    // also name it there. Each name comes with the value 1, whatever the control holds.
    void CollectionHotItems(DtmLib::ItemValueCollection& values) override
    {
        for (const std::wstring& name : hot) values.Add(DtmLib::ItemValue(name, CComVariant(1)));
    }

    // Stays empty until something is written, so an empty map proves that no write took place.
    std::map<std::wstring, std::wstring> cached;
    std::vector<std::wstring> hot;
};

// ---- Radio

struct MacCase {
    const char* name;
    std::vector<Read> reads;
    // The text expected in the cache and in the results, or nullopt where an item is missing or
    // unusable and nothing may be stored.
    std::optional<std::wstring> text;
    std::vector<std::string> errors;
};

class RadioMacAddress : public ::testing::TestWithParam<MacCase> {};

TEST_P(RadioMacAddress, StoresTheTextOrLogsTheMissingItem)
{
    const MacCase& c = GetParam();
    ReadHandlingPage page;
    LogCapture log(::log4cxx::Level::getError());
    std::vector<Read> reads = c.reads;
    // With this failed entry already present, a success must replace it rather than add a second
    // one, and a refusal must leave its failed status as it was.
    reads.push_back({L"variable_mac_add", CComVariant(), kFailed});  // read from the cache before it was stored
    DtmLib::ItemValueResultCollection results = Results(reads);
    Wren::StoreMacAddress(page, results);
    // Looked up only after the call, so that it is the entry as StoreMacAddress left it.
    const DtmLib::ItemValueResult& shown = results.GetIndex().at(L"variable_mac_add");
    if (c.text) {
        // Has to stop the test when the item is absent: the operator[] on the next line would
        // insert an empty text and hide that nothing was written.
        ASSERT_EQ(page.cached.count(L"variable_mac_add"), 1u);
        EXPECT_EQ(ToUtf8(page.cached[L"variable_mac_add"]), ToUtf8(*c.text));
        // This read hands the text to the bound controls: one successful entry of the item.
        EXPECT_EQ(std::count_if(results.begin(), results.end(),
                                [](const auto& result) { return result.name == L"variable_mac_add"; }),
                  1);
        EXPECT_EQ(shown.GetStatus().GetCode(), 0u);
        EXPECT_EQ(ToUtf8(ArgText(shown.GetValueRef())), ToUtf8(*c.text));
    } else {
        EXPECT_THAT(page.cached, IsEmpty());
        EXPECT_EQ(shown.GetStatus().GetCode(), kFailed);
    }
    // The whole list is compared, so the cases that store a text also fail if any error is logged.
    EXPECT_EQ(log.Errors(), c.errors);
}

// The text is a fixed start of three bytes, then the low two bytes of device_type and the low
// three of device_id, each as two hex digits. For example 0x0107 gives 01-07 and 0x00070809 gives
// 07-08-09; of 0x7F3C4D5E only 3C-4D-5E remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, RadioMacAddress,
    ::testing::Values(
        MacCase{"both", {{L"device_type", 0x1A2B}, {L"device_id", 0x3C4D5E}}, L"00-1B-1E-1A-2B-3C-4D-5E", {}},
        MacCase{
            "leading zeros", {{L"device_type", 0x0107}, {L"device_id", 0x00070809}}, L"00-1B-1E-01-07-07-08-09", {}},
        MacCase{"high id byte dropped",
                {{L"device_type", 0x1A2B}, {L"device_id", 0x7F3C4D5E}},
                L"00-1B-1E-1A-2B-3C-4D-5E",
                {}},
        MacCase{"high type bits dropped",
                {{L"device_type", 0x00051A2B}, {L"device_id", 0x3C4D5E}},
                L"00-1B-1E-1A-2B-3C-4D-5E",
                {}},
        MacCase{"read status not looked at",
                {{L"device_type", 0x1A2B, kFailed}, {L"device_id", 0x3C4D5E, kWarning}},
                L"00-1B-1E-1A-2B-3C-4D-5E",
                {}},
        MacCase{
            "no type", {{L"device_id", 0x3C4D5E}}, std::nullopt, {"item device_type is not found in the collection "}},
        MacCase{"no id", {{L"device_type", 0x1A2B}}, std::nullopt, {"item device_id is not found in the collection "}},
        MacCase{"id no integer",
                {{L"device_type", 0x1A2B}, {L"device_id", CComVariant(L"abc")}},
                std::nullopt,
                {"item device_id is not an integer "}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "no
        // type" becomes "no_type". The names must also stay unique within the suite.
        std::string name = info.param.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// ---- Display

struct DisplayCase {
    std::vector<Read> reads;
    // Expected of all six controls and of the group box around them; they show or hide together.
    bool visible;
    // Concerns the terminal temperature check box alone and is independent of visible: type 250
    // hides the box yet leaves it enabled, type 128 shows it disabled.
    bool terminalEnabled;
};

// Serves the plain tests below directly and the parameterised ones through DisplayOptions.
class DisplayPage : public ::testing::Test {
protected:
    static constexpr const wchar_t* kControls[] = {L"lcd_display_items_bit0", L"lcd_display_items_bit1",
                                                   L"lcd_display_items_bit2", L"lcd_display_items_bit3",
                                                   L"lcd_display_items_bit4", L"manual_setup_display_page_help"};
    void SetUp() override
    {
        for (const wchar_t* name : kControls) {
            // Compared as strings, since == on the two pointers would compare addresses. This
            // check box also gets its window id, while the help text is added as a plain control
            // because it carries no data item.
            if (std::wstring(name) == L"lcd_display_items_bit2")
                page.AddDataControl(name, Wren::kTerminalTemperatureCheckBox);
            else if (std::wstring(name) == L"manual_setup_display_page_help")
                page.AddControl(name);
            else
                page.AddDataControl(name);
        }
        page.AddGroupBox(Wren::kDisplayOptionsBox, true);
    }
    ReadHandlingPage page;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one of DisplayPage.
class DisplayOptions : public DisplayPage, public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(DisplayOptions, FollowTheSensorType)
{
    const DisplayCase& c = GetParam();
    Wren::AdjustDisplayOptions(page, Results(c.reads));
    for (const wchar_t* name : kControls) EXPECT_EQ(page.Visible(name), c.visible) << ToUtf8(name);
    EXPECT_EQ(page.WindowVisible(Wren::kDisplayOptionsBox), c.visible);
    EXPECT_EQ(page.Enabled(L"lcd_display_items_bit2"), c.terminalEnabled);
}

INSTANTIATE_TEST_SUITE_P(Types, DisplayOptions,
                         ::testing::Values(DisplayCase{{{L"sensor_1_type", 250}}, false, true},
                                           DisplayCase{{{L"sensor_1_type", 129}}, true, true},
                                           DisplayCase{{{L"sensor_1_type", 251}}, true, true},
                                           DisplayCase{{{L"sensor_1_type", 128}}, true, false},
                                           DisplayCase{{{L"sensor_1_type", -3}}, true, false},
                                           // the read status is not looked at
                                           DisplayCase{{{L"sensor_1_type", 250, kFailed}}, false, true}));

TEST_F(DisplayPage, AReadWithoutTheTypeOrWithATextChangesNothing)
{
    // Hides everything first, so that either of the next two reads would be noticed if it were
    // taken as a type that shows the options.
    Wren::AdjustDisplayOptions(page, Results({{L"sensor_1_type", 250}}));
    Wren::AdjustDisplayOptions(page, Results({{L"other", 128}}));
    Wren::AdjustDisplayOptions(page, Results({{L"sensor_1_type", CComVariant(L"x")}}));
    EXPECT_FALSE(page.Visible(L"lcd_display_items_bit0"));
    EXPECT_FALSE(page.WindowVisible(Wren::kDisplayOptionsBox));
}

TEST_F(DisplayPage, AnEditOfTheTerminalTemperatureIsUndoneOnlyWhenTheTypeForbidsIt)
{
    TestDtmControl* terminal = TestDtmControl::Find(L"lcd_display_items_bit2");
    ASSERT_NE(terminal, nullptr);
    // An edit has three traces here, all set by hand: the control's hot mark, the page's list of
    // hot items and its unsaved flag.
    terminal->put_Hot(VARIANT_TRUE);
    page.hot = {L"lcd_display_items_bit2"};
    page.SetUnsavedForTesting();

    // Type 129 allows the terminal temperature, so the pending edit and the unsaved flag must both
    // survive the read.
    Wren::AdjustDisplayOptions(page, Results({{L"sensor_1_type", 129}}));
    EXPECT_TRUE(terminal->IsHot());
    EXPECT_TRUE(page.HasUnsavedChanges());

    // Type 128 disables the check box. The edit could then no longer be taken back by the user, so
    // the hot mark goes, and with it the unsaved flag, as no other edit is pending.
    Wren::AdjustDisplayOptions(page, Results({{L"sensor_1_type", 128}}));
    EXPECT_FALSE(terminal->IsHot());
    EXPECT_FALSE(page.HasUnsavedChanges());
}

// ---- Sensor

TEST(SensorTypeWatch, AsksForNewListsOnlyOnTheFirstAndOnAChangedType)
{
    struct Step {
        std::vector<Read> reads;
        bool rebuild;
    };
    // The steps run in order on one watch, so each expectation depends on the type kept so far:
    // none, then 129 through all the skipped reads, then 34, then 129 again. Inserting or moving a
    // step can change the results after it.
    const std::vector<Step> steps = {
        {{{L"other", 1}}, false},                     // nothing seen yet, nothing to build
        {{{L"sensor_1_type", 129}}, true},            // first type
        {{{L"sensor_1_type", 129}}, false},           // same type
        {{{L"other", 1}}, false},                     // no type: kept
        {{{L"sensor_1_type", 129, kFailed}}, false},  // not read: kept
        // A failed read's value is none the device holds: taken as a new type, it emptied the
        // Units and Connection lists of a device that was lost.
        {{{L"sensor_1_type", 0, kFailed}}, false},
        {{{L"sensor_1_type", CComVariant(L"x")}}, false},  // no integer: kept
        {{{L"sensor_1_type", 34}}, true},                  // changed
        {{{L"sensor_1_type", 129, kWarning}}, true},       // changed back
    };
    Wren::SensorTypeWatch watch;
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(watch.NewType(Results(steps[i].reads)), steps[i].rebuild) << "step " << i;
}

TEST(SensorLists, AReadIsDroppedWithoutBothDataComboBoxes)
{
    const DtmLib::ItemValueResultCollection results = Results({{L"sensor_1_type", 34}});
    {
        // Only the units combo box exists here and only the connection one in the next block;
        // either gap alone must make the refresh return false. Each block has its own watch, so no
        // type is carried over.
        ReadHandlingPage page;
        page.AddDataControl(L"sensor1_digital_units", Wren::kSensorUnitsCombo);
        Wren::SensorTypeWatch watch;
        EXPECT_FALSE(Wren::RefreshSensorLists(page, watch, results));
    }
    {
        ReadHandlingPage page;
        page.AddDataControl(L"sensor_1_connection", Wren::kSensorConnectionCombo);
        Wren::SensorTypeWatch watch;
        EXPECT_FALSE(Wren::RefreshSensorLists(page, watch, results));
    }
    ReadHandlingPage page;
    page.AddDataControl(L"sensor1_digital_units", Wren::kSensorUnitsCombo);
    page.AddDataControl(L"sensor_1_connection", Wren::kSensorConnectionCombo);
    Wren::SensorTypeWatch watch;
    EXPECT_TRUE(Wren::RefreshSensorLists(page, watch, results));
    // A fresh watch would answer true for type 34; false shows that the refresh passed the read on
    // to this one.
    EXPECT_FALSE(watch.NewType(results));  // the watch saw the type
}

// ---- Wireless

struct SlotCase {
    std::vector<Read> reads;
    // The position is the slot and the value is the row, counted from 1, that goes there. For
    // modes 0, 0, 2 the result {3, 1, 2} puts row 3 first, then rows 1 and 2; read the other way
    // round, as the slot of each row, it would be {2, 3, 1}.
    std::array<int, 3> slots;
};

class BurstRows : public ::testing::TestWithParam<SlotCase> {};

TEST_P(BurstRows, ActiveMessagesComeFirst)
{
    EXPECT_EQ(Wren::BurstRowSlots(Results(GetParam().reads)), GetParam().slots);
}

// Builds three successful reads; item suffix 0 belongs to message 1, suffix 2 to message 3.
std::vector<Read> Modes(int first, int second, int third)
{
    return {{L"compat_burst_mode_0", first}, {L"compat_burst_mode_1", second}, {L"compat_burst_mode_2", third}};
}

// Within the active and the inactive group the rows keep their own order: modes 2, 0, 2 give rows
// 1 and 3, then row 2.
INSTANTIATE_TEST_SUITE_P(
    Modes, BurstRows,
    ::testing::Values(
        SlotCase{Modes(0, 0, 0), {1, 2, 3}}, SlotCase{Modes(2, 0, 0), {1, 2, 3}}, SlotCase{Modes(0, 2, 0), {2, 1, 3}},
        SlotCase{Modes(0, 0, 2), {3, 1, 2}}, SlotCase{Modes(2, 2, 0), {1, 2, 3}}, SlotCase{Modes(2, 0, 2), {1, 3, 2}},
        SlotCase{Modes(0, 2, 2), {2, 3, 1}}, SlotCase{Modes(2, 2, 2), {1, 2, 3}},
        // modes 0, 1, 2: only message 3 is active
        SlotCase{Modes(0, 1, 2), {3, 1, 2}},
        // mode 3 is active, 1 is not
        SlotCase{Modes(1, 3, 1), {2, 1, 3}},
        // missing modes and modes read with a warning count as inactive
        SlotCase{{{L"compat_burst_mode_2", 2}}, {3, 1, 2}},
        SlotCase{{{L"compat_burst_mode_0", 2}, {L"compat_burst_mode_1", 2, kWarning}, {L"compat_burst_mode_2", 2}},
                 {1, 3, 2}},
        // a mode whose read failed keeps its row among the shown ones
        SlotCase{{{L"compat_burst_mode_0", 0}, {L"compat_burst_mode_1", 0, kFailed}, {L"compat_burst_mode_2", 2}},
                 {2, 3, 1}},
        SlotCase{{{L"compat_burst_mode_0", CComVariant(L"x")}, {L"compat_burst_mode_1", 2}}, {2, 1, 3}}));

TEST(BurstRowsMove, EveryWindowGoesToItsSlotKeepingItsSize)
{
    FakePage page;
    // Row n: label, combo box, button.
    const int ids[3][3] = {{5035, 5037, 5041}, {5036, 5038, 5042}, {5039, 5024, 5018}};
    std::array<Wren::BurstRowWindows, 3> rows;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) page.AddControl(L"row" + std::to_wstring(row), ids[row][column]);
        // The windows are given in the order label, combo box, button, so the columns of ids must
        // keep that order. The ids of the third row do not follow on from the others and cannot be
        // computed.
        rows[static_cast<std::size_t>(row)] = {page.GetDlgItem(ids[row][0]), page.GetDlgItem(ids[row][1]),
                                               page.GetDlgItem(ids[row][2])};
    }
    // Without a slot table the rows go to built-in places, which are the positions expected below.
    Wren::MoveBurstRows(rows, Results(Modes(0, 0, 2)));

    // Gives x, y, width and height. GetWindowRect answers in screen coordinates, so the corner is
    // converted to the page's own; the expected values then do not depend on where the page's
    // window stands.
    const auto at = [&](int id) {
        RECT rect{};
        ::GetWindowRect(::GetDlgItem(page.GetSafeHwnd(), id), &rect);
        POINT corner{rect.left, rect.top};
        ::ScreenToClient(page.GetSafeHwnd(), &corner);
        return std::vector<long>{corner.x, corner.y, rect.right - rect.left, rect.bottom - rect.top};
    };
    // Row 3 in slot 1, row 1 in slot 2, row 2 in slot 3; every site keeps its 10 x 10 size.
    EXPECT_THAT(at(5039), ElementsAre(53, 243, 10, 10));
    EXPECT_THAT(at(5024), ElementsAre(25, 258, 10, 10));
    EXPECT_THAT(at(5018), ElementsAre(314, 239, 10, 10));
    EXPECT_THAT(at(5035), ElementsAre(53, 301, 10, 10));
    EXPECT_THAT(at(5037), ElementsAre(25, 315, 10, 10));
    EXPECT_THAT(at(5041), ElementsAre(314, 296, 10, 10));
    EXPECT_THAT(at(5036), ElementsAre(53, 359, 10, 10));
    EXPECT_THAT(at(5038), ElementsAre(25, 372, 10, 10));
    EXPECT_THAT(at(5042), ElementsAre(314, 353, 10, 10));
}

TEST(BurstRowsMove, RowsMoveAmongThePlacesTheTemplateGivesThem)
{
    FakePage page;
    const int ids[3][3] = {{5035, 5037, 5041}, {5036, 5038, 5042}, {5039, 5024, 5018}};
    std::array<Wren::BurstRowWindows, 3> rows;
    // Each window is placed at x = 10 * column and y = 100 + 30 * row, away from the built-in
    // places, so a move that ignored the table would show. SWP_NOSIZE makes the zero width and
    // height count for nothing.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            page.AddControl(L"row" + std::to_wstring(row), ids[row][column]);
            ::SetWindowPos(::GetDlgItem(page.GetSafeHwnd(), ids[row][column]), nullptr, 10 * column, 100 + 30 * row, 0,
                           0, SWP_NOSIZE | SWP_NOZORDER);
        }
        rows[static_cast<std::size_t>(row)] = {page.GetDlgItem(ids[row][0]), page.GetDlgItem(ids[row][1]),
                                               page.GetDlgItem(ids[row][2])};
    }
    // Must be taken before the move, while every row still stands in its own place; afterwards the
    // rows would be recorded in their shuffled order.
    const Wren::BurstRowSlotTable slots = Wren::CurrentBurstRowSlots(rows);
    // Index 2 is the third place and the combo box is column 1, hence x = 10 * 1 and y = 100 + 30
    // * 2.
    EXPECT_EQ(slots[2].combo.x, 10);
    EXPECT_EQ(slots[2].combo.y, 160);

    // Message 3 alone is active: its row takes the first place, rows 1 and 2 the next ones.
    Wren::MoveBurstRows(rows, Results(Modes(0, 0, 2)), slots);
    const auto top = [&](int id) {
        RECT rect{};
        ::GetWindowRect(::GetDlgItem(page.GetSafeHwnd(), id), &rect);
        POINT corner{rect.left, rect.top};
        ::ScreenToClient(page.GetSafeHwnd(), &corner);
        return corner.y;
    };
    // The samples cover all three columns: label and button of row 3, the label of row 1 and the
    // combo box of row 2.
    EXPECT_EQ(top(5039), 100);
    EXPECT_EQ(top(5018), 100);
    EXPECT_EQ(top(5035), 130);
    EXPECT_EQ(top(5038), 160);
}

}  // namespace
}  // namespace wren::test
