/*
 * Runs DownloadSelection against a real device DTM object, through its get and set application
 * data handlers. A Page pairs a selection with its box states, and a DeviceDtmData owns one DTM,
 * so two pages see each other's choices when they are given the same DeviceDtmData. The tests open
 * a page, change boxes, apply, and then compare the DTM's chosen list with the names built from
 * the group tables. List order is part of the expectation: storing a page takes its names out and
 * puts them back at the end.
 */
#include "device/screens/transfer/DownloadSelection.h"

#include "device/WrenRev1DeviceDtm.h"
#include "device/screens/transfer/DownloadParametersOne.h"
#include "device/screens/transfer/DownloadParametersTwo.h"

#include "platform/automation/ComBstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Wren {
namespace {

// The device DTM with its chosen list in view.
class InspectedDeviceDtm : public CWrenRev1DeviceDtm {
public:
    using DtmLib::CDeviceDtmBase::_DownloadItems;
};

// The application data of one device DTM object: each instance keeps its own chosen list.
class DeviceDtmData : public ApplicationData {
public:
    HRESULT Get(const std::wstring& key, VARIANT* value, VARIANT_BOOL* found) override
    {
        // The temporary CComBSTR lives until the handler has returned, so the key's string is good
        // for the length of this call.
        return m_dtm->HandleGetApplicationData(CComBSTR(key.c_str()), value, found);
    }
    HRESULT Set(const std::wstring& key, const VARIANT& value, VARIANT_BOOL* handled) override
    {
        return m_dtm->HandleSetApplicationData(CComBSTR(key.c_str()), value, handled);
    }
    // Hands out a copy, so a list taken before a later Store or Apply does not change with it.
    std::vector<std::wstring> Chosen() const { return m_dtm->_DownloadItems; }
    long Checked(int id)
    {
        // The box id goes in through the same VARIANT that brings the state back. Were the value
        // left untouched, the caller would see the id, such as 6029, and not 0 or 1.
        CComVariant value(id);
        VARIANT_BOOL found = VARIANT_FALSE;
        EXPECT_EQ(Get(L"CHECK_BOX_STATUS", &value, &found), S_OK);
        return value.lVal;
    }
    long DownloadList()
    {
        CComVariant value;
        VARIANT_BOOL found = VARIANT_FALSE;
        EXPECT_EQ(Get(L"DOWNLOAD_LIST", &value, &found), S_OK);
        return value.lVal;
    }

private:
    std::unique_ptr<InspectedDeviceDtm> m_dtm = std::make_unique<InspectedDeviceDtm>();
};

// A page as the selection sees it: its check boxes and the business object of its DTM instance.
struct Page {
    DownloadSelection selection;
    // Runs parallel to selection.Groups(): boxes[i] is the tick of the i-th group. Empty until
    // Open has filled it.
    std::vector<bool> boxes;

    void Open(ApplicationData& data)
    {
        // StartingStates fills the boxes that Store then writes, so the order matters. MarkApplied
        // is left out: opening a page stores its choice but does not mark it applied.
        ASSERT_EQ(selection.StartingStates(data, boxes), S_OK);
        ASSERT_EQ(selection.Store(data, boxes), S_OK);
    }
    void Apply(ApplicationData& data)
    {
        // A failed assertion returns from here, so a page whose Store failed is not marked
        // applied.
        ASSERT_EQ(selection.Store(data, boxes), S_OK);
        ASSERT_EQ(selection.MarkApplied(data), S_OK);
    }
    // Keeps the number of boxes, so it has an effect only after Open has given the page its boxes.
    void SetAll(bool checked) { boxes.assign(boxes.size(), checked); }
};

Page PageOne() { return {DownloadSelection(DownloadParametersOneGroups(), kDownloadParametersOneTemplate), {}}; }
Page PageTwo() { return {DownloadSelection(DownloadParametersTwoGroups(), kDownloadParametersTwoTemplate), {}}; }

// Builds the expected list: the names of the ticked groups in table order, each group's names in
// their own order. It indexes checked by group, so checked needs at least as many entries as there
// are groups.
std::vector<std::wstring> ItemsOf(std::span<const DownloadGroup> groups, const std::vector<bool>& checked)
{
    std::vector<std::wstring> items;
    for (std::size_t index = 0; index < groups.size(); ++index) {
        if (checked[index]) items.insert(items.end(), groups[index].items.begin(), groups[index].items.end());
    }
    return items;
}

std::vector<std::wstring> Concat(std::vector<std::wstring> a, const std::vector<std::wstring>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DownloadSelection, GroupTablesHoldEveryNameOnce)
{
    // 18 and 19 are the group counts of the two pages; a page that gains a group needs its number
    // raised here.
    std::vector<std::wstring> all = Concat(ItemsOf(DownloadParametersOneGroups(), std::vector<bool>(18, true)),
                                           ItemsOf(DownloadParametersTwoGroups(), std::vector<bool>(19, true)));
    EXPECT_EQ(all.size(), 76u + 94u);
    std::sort(all.begin(), all.end());
    // Sorting brought equal names together, so finding no equal neighbours proves that no name
    // occurs twice, within a page or across the two.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(DownloadParametersOneGroups()[0].items[15], L"compat_trig_level_0_offline");
    EXPECT_EQ(DownloadParametersOneGroups()[1].items[15], L"compat_burst_trig_level_1_offline");
}

TEST(DownloadSelection, FirstOpeningStoresTheDefaultGroups)
{
    struct Case {
        const char* page;
        Page (*make)();
        // Names in the list after the first opening: page one stores 66 of its 76, page two 91 of
        // its 94, the three trend names being left out with box 5088.
        std::size_t names;
        std::vector<int> unchecked;
    };
    for (const Case& c :
         {Case{"one", PageOne, 66, {6036, 6040, 6041, 6042, 6043, 6044, 6046}}, Case{"two", PageTwo, 91, {5088}}}) {
        SCOPED_TRACE(c.page);
        // A new DTM for each page, so that the counts hold one page's names alone.
        DeviceDtmData dtm;
        Page page = c.make();
        page.Open(dtm);
        const auto groups = page.selection.Groups();
        std::size_t chosenIds = 0;
        for (std::size_t index = 0; index < groups.size(); ++index) {
            const bool expected =
                std::find(c.unchecked.begin(), c.unchecked.end(), groups[index].checkBox) == c.unchecked.end();
            EXPECT_EQ(page.boxes[index], expected) << groups[index].checkBox;
            EXPECT_EQ(dtm.Checked(groups[index].checkBox), expected ? 1 : 0) << groups[index].checkBox;
            chosenIds += expected ? 1 : 0;
        }
        // Catches an unchecked id that is in no group: page one must come to 18 - 7 = 11, and a
        // wrong id there would give 12.
        EXPECT_EQ(chosenIds, groups.size() - c.unchecked.size());
        EXPECT_EQ(dtm.Chosen().size(), c.names);
        EXPECT_EQ(dtm.Chosen(), ItemsOf(groups, page.boxes));
        EXPECT_EQ(dtm.DownloadList(), 1);
    }
}

TEST(DownloadSelection, NoneAndAllReplaceOnlyThisPagesEntries)
{
    DeviceDtmData dtm;
    Page one = PageOne();
    Page two = PageTwo();
    one.Open(dtm);
    two.Open(dtm);
    const std::vector<std::wstring> twoDefaults = ItemsOf(two.selection.Groups(), two.boxes);

    one.SetAll(false);
    one.Apply(dtm);
    // Emptying page one leaves page two's names in place and in order, which is also why the
    // download list flag below stays 1.
    EXPECT_EQ(dtm.Chosen(), twoDefaults);
    EXPECT_EQ(dtm.Checked(6029), 0);
    EXPECT_EQ(dtm.Checked(5070), 1);
    EXPECT_EQ(dtm.DownloadList(), 1);

    one.SetAll(true);
    one.Apply(dtm);
    // All 76 names of page one now count, not the 66 of its defaults, because SetAll also ticks
    // the seven boxes that start unticked.
    EXPECT_EQ(dtm.Chosen().size(), 91u + 76u);
    EXPECT_EQ(dtm.Chosen(), Concat(twoDefaults, ItemsOf(one.selection.Groups(), one.boxes)));
}

TEST(DownloadSelection, ApplyingPageOneMovesItsNamesBehindPageTwos)
{
    DeviceDtmData dtm;
    Page one = PageOne();
    Page two = PageTwo();
    one.Open(dtm);
    two.Open(dtm);
    const auto oneNames = ItemsOf(one.selection.Groups(), one.boxes);
    const auto twoNames = ItemsOf(two.selection.Groups(), two.boxes);
    EXPECT_EQ(dtm.Chosen(), Concat(oneNames, twoNames));
    // No box has changed since opening, yet applying still moves page one's names to the end.
    one.Apply(dtm);
    EXPECT_EQ(dtm.Chosen(), Concat(twoNames, oneNames));

    // Trend checked and applied: its items end the list, 5088 joins the set.
    two.boxes.back() = true;
    two.Apply(dtm);
    const auto chosen = dtm.Chosen();
    ASSERT_GE(chosen.size(), 3u);
    EXPECT_EQ(std::vector<std::wstring>(chosen.end() - 3, chosen.end()),
              (std::vector<std::wstring>{L"trend_control", L"trend_device_variable_code", L"trend_sample_interval"}));
    EXPECT_EQ(dtm.Checked(5088), 1);
}

TEST(DownloadSelection, AppliedStateIsKeptPerDtmInstance)
{
    DeviceDtmData first;
    DeviceDtmData second;
    Page one = PageOne();
    one.Open(first);
    one.boxes[0] = false;  // burst message 1 left out
    one.boxes[7] = true;   // write protect in
    one.Apply(first);

    // The same instance opens with what was applied there.
    Page again = PageOne();
    // A new Page object has no boxes of its own, so the two changed ticks can only come back from
    // the DTM.
    again.Open(first);
    EXPECT_EQ(again.boxes, one.boxes);

    // Another instance was never applied: defaults, and a full default choice, not an empty one.
    Page other = PageOne();
    other.Open(second);
    Page defaults = PageOne();
    DeviceDtmData fresh;
    defaults.Open(fresh);
    EXPECT_EQ(other.boxes, defaults.boxes);
    EXPECT_EQ(second.Chosen().size(), 66u);

    // Applying page one does not change how page two opens.
    Page two = PageTwo();
    // Page two opens here for the first time on an instance where page one was applied. It must
    // still come up with its defaults: the trend box off, the first box on.
    two.Open(first);
    EXPECT_FALSE(two.boxes.back());
    EXPECT_TRUE(two.boxes.front());
}

TEST(DownloadSelection, AlarmItemsKeepDirectionAfterDeadband)
{
    const auto groups = DownloadParametersTwoGroups();
    EXPECT_EQ(groups[13].checkBox, 5083);
    // Vector equality compares order too, so swapping deadband and direction in the table fails
    // here.
    EXPECT_EQ(groups[13].items,
              (std::vector<std::wstring>{L"alert_6_mode", L"alert_6_var_assign", L"alert_6_units", L"alert_6_setpoint",
                                         L"alert_6_deadband", L"alert_6_direction", L"alert_6_name"}));
}

}  // namespace
}  // namespace Wren
