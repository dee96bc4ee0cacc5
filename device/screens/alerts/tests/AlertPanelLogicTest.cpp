// The alert panels' decisions: the state of an alert from a read, the change rule over
// sequences of reads, the column layout of a group, the scroll steps and the result adjustments.

#include "device/screens/alerts/AlertPanelLogic.h"

#include "ConfigTestSupport.h"

#include "DtmLib/config/AlertDefinitions.h"
#include "DtmLib/config/DtmConfigurationHelper.h"
#include "platform/windows/WinUser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;
using Wren::AlertStateMap;

// The status is default-constructed, so inputs built here differ only in name and value. Tests
// about refused items build their results directly with an explicit status instead.
DtmLib::ItemValueResult Result(const wchar_t* name, const CComVariant& value)
{
    return DtmLib::ItemValueResult(name, value, DtmLib::StatusCode());
}

// ---- Change rule

TEST(AlertChangeRule, StateSequencesOfOneAlert)
{
    // One read of the alert: the state handed in, the two flags expected back and the value
    // expected in the maps after it.
    struct Step {
        int state;
        bool shown;
        bool changed;
        int stored;  // in both maps afterwards
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Only state 1 counts as active; it is stored as 1 and any other state here as 0. In the third
    // case 2, -1, 1, 2 are stored as 0, 0, 1, 0, so a change is counted at the third and fourth
    // step alone. An alert that goes out is still shown in that read, with its change, and stops
    // being shown with the next quiet one, as the last case has it.
    const Case cases[] = {
        {"0 1 0 1", {{0, false, false, 0}, {1, true, true, 1}, {0, true, true, 0}, {1, true, true, 1}}},
        {"first seen active", {{1, true, true, 1}, {1, true, false, 1}}},
        {"2 and -1 are not active",
         {{2, false, false, 0}, {-1, false, false, 0}, {1, true, true, 1}, {2, true, true, 0}}},
        {"gone out, then quiet", {{1, true, true, 1}, {-1, true, true, 0}, {0, false, false, 0}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        // Both maps are new for each case but live through all its steps, because the outcome of a
        // step depends on what the step before left in them.
        AlertStateMap previous;
        AlertStateMap current;
        for (std::size_t i = 0; i < row.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = row.steps[i];
            const Wren::AlertChange change = Wren::ApplyAlertState(previous, current, L"A", step.state);
            EXPECT_EQ(change.shown, step.shown);
            EXPECT_EQ(change.changed, step.changed);
            // at() throws for a name that is not there, so these two lines also demand that an
            // inactive alert is entered with 0 rather than left out.
            EXPECT_EQ(previous.at(L"A"), step.stored);
            EXPECT_EQ(current.at(L"A"), step.stored);
        }
    }
}

// The previous states are shared by the groups: the second group of a name sees it already
// active and neither counts a change nor shows it.
TEST(AlertChangeRule, OneNameInTwoGroupsIsShownByTheFirstOnly)
{
    // One map of previous states serves both groups, while each group has its own map of current
    // ones. The order of the two calls below decides which group gets the alert.
    AlertStateMap previous;
    AlertStateMap failed;
    AlertStateMap maintenance;
    EXPECT_TRUE(Wren::ApplyAlertState(previous, failed, L"A", 1).changed);
    const Wren::AlertChange second = Wren::ApplyAlertState(previous, maintenance, L"A", 1);
    // shown is true for the second group as well, so it cannot tell the groups apart. What keeps
    // the alert out of the second group is that its map gets no entry, not even a 0.
    EXPECT_TRUE(second.shown);
    EXPECT_FALSE(second.changed);
    EXPECT_EQ(failed.at(L"A"), 1);
    EXPECT_FALSE(maintenance.contains(L"A"));
}

// ---- Layout

TEST(AlertColumnLayout, ActiveBoxesInNameOrderOneBelowTheOther)
{
    // Covers the three outcomes: active with a height is placed, inactive with a height is hidden,
    // and a name without a height ("unknown") appears in neither list although its state is 1.
    const AlertStateMap current{{L"a_x", 1}, {L"B_x", 1}, {L"C", 0}, {L"D", 1}, {L"unknown", 1}};
    const std::map<std::wstring, int> heights{{L"a_x", 100}, {L"B_x", 80}, {L"C", 60}, {L"D", 50}};
    // An empty optional tells the layout that the panel has no box of that name.
    const Wren::AlertColumn column = Wren::LayOutAlertColumn(current, [&](const std::wstring& name) {
        const auto found = heights.find(name);
        return found == heights.end() ? std::nullopt : std::optional<int>(found->second);
    });
    std::vector<std::pair<std::wstring, int>> places;
    for (const auto& place : column.shown) places.emplace_back(place.name, place.y);
    // Code unit order: upper case before lower case.
    EXPECT_THAT(places, ElementsAre(std::pair<std::wstring, int>{L"B_x", 30}, std::pair<std::wstring, int>{L"D", 117},
                                    std::pair<std::wstring, int>{L"a_x", 174}));
    EXPECT_THAT(column.hidden, ElementsAre(L"C"));
    // 30 above the first box, then each box with a gap of 7 below it: 30 + (80 + 7) + (50 + 7) +
    // (100 + 7) = 281. The gap below the last box counts too.
    EXPECT_EQ(column.height, 30 + 87 + 57 + 107);
}

TEST(AlertColumnLayout, HiddenGroupTakesNoRoom)
{
    // Despite its name this gives a height of 40 for whatever alert is asked, so the two columns
    // differ only in the alert's state.
    const auto none = [](const std::wstring&) { return std::optional<int>(40); };
    const Wren::AlertColumn empty = Wren::LayOutAlertColumn(AlertStateMap{{L"A", 0}}, none);
    const Wren::AlertColumn one = Wren::LayOutAlertColumn(AlertStateMap{{L"A", 1}}, none);
    // A group that shows no box leaves the top for the next group where it was. With one box of 40
    // the height is 30 + 40 + 7 = 77, and a further 7 separates the groups, so the next one starts
    // at 94.
    EXPECT_EQ(Wren::NextGroupTop(10, empty), 10);
    EXPECT_EQ(one.height, 77);
    EXPECT_EQ(Wren::NextGroupTop(10, one), 10 + 77 + 7);
}

// ---- Scrolling

TEST(AlertPanelScrolling, StepsAreCutToTheScrollRange)
{
    // thumb matters to the SB_THUMBTRACK rows only and is 0 elsewhere. step is the signed distance
    // from pos, not the new position.
    struct Case {
        unsigned code;
        int thumb, pos, max, page;
        int step;
    };
    // The new position stays within 0 to max: a page of 10 down from 95 gives 5, a thumb at 500
    // from 50 gives 50. With a page size of 0 a page step still moves by 1, so the page keys never
    // stand still in mid-range.
    const Case cases[] = {
        {SB_LINEUP, 0, 0, 100, 10, 0},         {SB_LINEUP, 0, 5, 100, 10, -1},  {SB_LINEDOWN, 0, 100, 100, 10, 0},
        {SB_PAGEUP, 0, 50, 100, 10, -10},      {SB_PAGEUP, 0, 50, 100, 0, -1},  {SB_PAGEUP, 0, 4, 100, 10, -4},
        {SB_PAGEDOWN, 0, 95, 100, 10, 5},      {SB_PAGEDOWN, 0, 50, 100, 0, 1}, {SB_THUMBTRACK, 70, 50, 100, 10, 20},
        {SB_THUMBTRACK, 500, 50, 100, 10, 50}, {SB_TOP, 0, 42, 100, 10, -42},   {SB_BOTTOM, 0, 42, 100, 10, 58},
        {SB_ENDSCROLL, 0, 42, 100, 10, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << "code " << row.code << " pos " << row.pos);
        EXPECT_EQ(Wren::VerticalScrollStep(row.code, row.thumb, row.pos, row.max, row.page), row.step);
    }
    // The arguments are the delta, the position and the maximum: 20 - 30 would be -10 and is cut
    // to 0, hence -20; 90 + 30 would be 120 and is cut to 100, hence 10.
    EXPECT_EQ(Wren::ClampScrollDelta(-30, 20, 100), -20);
    EXPECT_EQ(Wren::ClampScrollDelta(30, 90, 100), 10);
}

// ---- Alert states from a read

class AlertStates : public ::testing::Test {
protected:
    AlertStates()
    {
        // Four ways for an alert to get its state: ITEM reads it from a named item, COMPUTED has
        // alert items but no module, UNBOUND has a module entry in the configuration below, and
        // LISTED names its alert item in an attribute.
        group = parser.Parse<DtmLib::AlertDefinition>(
            LR"(<alertGroup name="g">
            <alert name="ITEM" itemName="state_item"/>
            <alert name="COMPUTED" itemName=""><alertItems><status_item/></alertItems></alert>
            <alert name="UNBOUND" itemName=""><alertItems><status_item/></alertItems></alert>
            <alert name="LISTED" itemName=""><alertItems><alertItem name="listed_item"/></alertItems></alert>
          </alertGroup>)");
        // The entry is joined to the alert by name and refers to a library that does not exist, so
        // its callback cannot be bound.
        configuration = std::make_unique<wren::test::TempFile>(R"(<?xml version="1.0"?><configuration>
            <moduleSection><module name="UNBOUND" module="NoSuchLibrary.NoSuchFunction"/></moduleSection>
          </configuration>)");
        auto root = std::make_shared<DtmLib::DtmConfiguration>();
        root->RegisterElementClasses();
        static_cast<void>(root->LoadConfiguration(configuration->Path()));
        helper.SetConfiguration(root);
    }
    // Evaluates one alert against the fixture's configuration. The definition is dereferenced
    // directly, so alert must be one of the four names in the constructor's XML.
    int State(const wchar_t* alert, const DtmLib::ItemValueResultCollection& results)
    {
        return Wren::EvaluateAlertState(*group->GetAlert(alert), results, &helper, L"/nonexistent/", "Test");
    }

    // Members are destroyed in reverse order, so the parser outlives the group that it parsed.
    wren::test::ElementParser parser;
    std::unique_ptr<DtmLib::AlertDefinition> group;
    std::unique_ptr<wren::test::TempFile> configuration;
    DtmLib::DtmConfigurationHelper helper;
};

TEST_F(AlertStates, ItemValueIsTheStateAndWhatDoesNotConvertIsInactive)
{
    struct Case {
        const char* what;
        CComVariant value;
        int state;
    };
    // The value comes through as it is, 2 and -1 included; taking everything but 1 as not active
    // is left to ApplyAlertState. A text that holds a number converts, any other text gives 0.
    const Case cases[] = {
        {"one", CComVariant(1, VT_I4), 1},         {"two", CComVariant(2, VT_I4), 2},
        {"minus one", CComVariant(-1, VT_I4), -1}, {"text number", CComVariant(L"1"), 1},
        {"text", CComVariant(L"on"), 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        DtmLib::ItemValueResultCollection results;
        results.Add(Result(L"state_item", row.value));
        EXPECT_EQ(State(L"ITEM", results), row.state);
    }
    // An item that is absent from the read gives 0 too, without an exception.
    EXPECT_EQ(State(L"ITEM", DtmLib::ItemValueResultCollection()), 0);
}

TEST_F(AlertStates, AlertWithoutModuleOrWithUnboundCallbackIsInactive)
{
    DtmLib::ItemValueResultCollection results;
    // The status is not zero, so a result of 0 comes from the lack of a callback and not from the
    // data.
    results.Add(Result(L"status_item", CComVariant(0xFF, VT_I4)));
    EXPECT_EQ(State(L"COMPUTED", results), 0);
    EXPECT_EQ(State(L"UNBOUND", results), 0);
}

// Command 48 refused: its alert items came back empty with the failure status, which counted as
// "not active", and the panel said "No Active Alerts".
TEST_F(AlertStates, AlertWhoseItemsWereRefusedIsNotReadNotInactive)
{
    // Bit 31 is set, which marks a failure. The warning status used below, 0x04000000, has that
    // bit clear and so counts as read.
    constexpr std::uint32_t kRefused = 0x800000C0u;
    struct Case {
        const char* what;
        const wchar_t* alert;
        const wchar_t* item;
        std::uint32_t status;
        bool read;
    };
    // ITEM is judged by the item in its itemName, LISTED by those in its alertItems list. Both
    // paths are tried with a refused and a good status.
    const Case cases[] = {
        {"item read", L"ITEM", L"state_item", 0, true},
        {"item read with a warning", L"ITEM", L"state_item", 0x04000000u, true},
        {"item refused", L"ITEM", L"state_item", kRefused, false},
        {"alert item refused", L"LISTED", L"listed_item", kRefused, false},
        {"alert item read", L"LISTED", L"listed_item", 0, true},
        // not part of this read: nothing is known to have failed
        {"another item refused", L"ITEM", L"status_item", kRefused, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        DtmLib::ItemValueResultCollection results;
        // The value is empty in every row, the good ones included, so the answer can only come
        // from the status and from whether the item belongs to the alert.
        results.Add(DtmLib::ItemValueResult(row.item, CComVariant(), DtmLib::StatusCode(row.status)));
        EXPECT_EQ(Wren::AlertWasRead(*group->GetAlert(row.alert), results), row.read);
    }
}

// ---- Result adjustments

TEST(AlertResultAdjustment, PicturesFromDirectionsFailuresSetDirectionsAsInt)
{
    DtmLib::ItemValueResultCollection results;
    // The pictures go in as 0 and 1 and are expected as 1 and 0, so a pass that left them as read
    // would fail.
    results.Add(Result(L"Alert7Img", CComVariant(0, VT_I4)));
    results.Add(Result(L"Alert8Img", CComVariant(1, VT_I4)));
    results.Add(Result(L"alert_7_direction", CComVariant(2, VT_I4)));
    // A 16-bit value (VT_I2), to show that a direction keeps its number, 3, while its type becomes
    // VT_INT.
    results.Add(Result(L"alert_5_direction", CComVariant(static_cast<short>(3))));
    results.Add(Result(L"SENSOR_FAILURE", CComVariant(0, VT_I4)));
    Wren::AdjustAlertResults(results);

    struct Expected {
        const wchar_t* name;
        int value;
    };
    // Covers replaced entries and added ones: SENSOR_FAILURE was read as 0 and becomes 1, while
    // the other four failure names and alert_6_direction were not in the read and must be there
    // afterwards.
    for (const Expected& row :
         {Expected{L"Alert7Img", 1}, Expected{L"Alert8Img", 0}, Expected{L"ELECTRONICS_FAILURE", 1},
          Expected{L"TERMINAL_BLOCK_FAILURE", 1}, Expected{L"SENSOR_FAILURE", 1}, Expected{L"POWER_MODULE_FAIL", 1},
          Expected{L"ELECTRONICS_DATABASE_FAIL", 1}, Expected{L"alert_5_direction", 3},
          Expected{L"alert_6_direction", 0}}) {
        SCOPED_TRACE(testing::Message() << std::string(row.name, row.name + wcslen(row.name)));
        // Ends the test at a name that is absent, before the entry is used below.
        ASSERT_TRUE(results.Contains(row.name));
        const VARIANT& value = results[row.name].GetValueRef();
        // Most inputs are VT_I4, so the type alone tells that the entry was written by the
        // adjustment.
        EXPECT_EQ(value.vt, VT_INT);
        EXPECT_EQ(value.intVal, row.value);
    }
    const auto count = std::count_if(results.begin(), results.end(),
                                     [](const DtmLib::ItemValueResult& r) { return r.name == L"SENSOR_FAILURE"; });
    // A failure that was in the read must be replaced; adding it beside the old entry would make
    // the count 2.
    EXPECT_EQ(count, 1);
}

TEST(AlertResultAdjustment, OnePictureAloneStaysAsRead)
{
    // Only one of the two pictures is in the read, though a direction is there. The adjustment
    // needs both, so it must neither rewrite this one nor create the other.
    DtmLib::ItemValueResultCollection results;
    results.Add(Result(L"Alert7Img", CComVariant(5, VT_I4)));
    results.Add(Result(L"alert_7_direction", CComVariant(1, VT_I4)));
    Wren::AdjustAlertResults(results);
    // The type is still VT_I4 and not VT_INT, which shows that the entry was not even rewritten
    // with the same number.
    EXPECT_EQ(results[L"Alert7Img"].GetValueRef().vt, VT_I4);
    EXPECT_EQ(results[L"Alert7Img"].GetValueRef().lVal, 5);
    EXPECT_FALSE(results.Contains(L"Alert8Img"));
}

}  // namespace
