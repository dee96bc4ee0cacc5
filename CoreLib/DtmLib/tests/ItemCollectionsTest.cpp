/*
 * Checks the item collections as two views of the same additions: a list that keeps each added
 * entry in order, repeats included, and an index that holds one entry per name. The name helpers
 * read one view each, by iteration and through GetIndex(), so a test can compare both after a
 * change. ResultsABA() builds a new collection with a repeated name, which lets a test see which
 * of the two entries a lookup or a subset took.
 */
#include "DtmLib/data/ItemCollections.h"

#include <gtest/gtest.h>

using namespace DtmLib;

namespace {

template <class Collection>
std::vector<std::wstring> ListNames(const Collection& collection)
{
    std::vector<std::wstring> names;
    for (const auto& element : collection) names.push_back(element.name);
    return names;
}

template <class Collection>
std::vector<std::wstring> IndexNames(const Collection& collection)
{
    std::vector<std::wstring> names;
    for (const auto& [name, element] : collection.GetIndex()) names.push_back(name);
    return names;
}

ItemValueResultCollection ResultsABA()
{
    ItemValueResultCollection results;
    results.Add(ItemValueResult(L"A", CComVariant(1), kStatusSuccess, 0x10));
    results.Add(ItemValueResult(L"B", CComVariant(2), kStatusSuccess, 0x20));
    // The second A differs from the first in value (3 against 1), status and device status (0x30
    // against 0x10), so a check on one of them tells which entry was used.
    results.Add(ItemValueResult(L"A", CComVariant(3), StatusCode(0x04000001), 0x30));
    return results;
}

}  // namespace

TEST(ItemCollection, RepeatedNameGivesTwoListEntriesAndOneIndexEntry)
{
    ItemCollection items;
    items.Add(Item(L"A"));
    items.Add(Item(L"B"));
    items.Add(Item(L"A"));
    EXPECT_EQ(ListNames(items), (std::vector<std::wstring>{L"A", L"B", L"A"}));
    EXPECT_EQ(IndexNames(items), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(items.size(), 3u);
    EXPECT_TRUE(items.Contains(L"A"));
    // Names are compared with their case.
    EXPECT_FALSE(items.Contains(L"a"));

    // Removal goes by name: both A entries leave the list and the single A leaves the index, so
    // only B is left in each.
    items.Remove(Item(L"A"));
    EXPECT_EQ(ListNames(items), std::vector<std::wstring>{L"B"});
    EXPECT_EQ(IndexNames(items), std::vector<std::wstring>{L"B"});
    // Removing a name that is not held changes nothing.
    items.Remove(L"Absent");
    EXPECT_EQ(items.size(), 1u);
}

TEST(ItemCollection, AppendAddsInOrderIncludingItself)
{
    ItemCollection first;
    first.Add(Item(L"A"));
    ItemCollection second;
    second.Add(Item(L"B"));
    second.Add(Item(L"A"));
    first.Append(second);
    EXPECT_EQ(ListNames(first), (std::vector<std::wstring>{L"A", L"B", L"A"}));
    // The source grows while it is being read here. Only the three entries held at the start may
    // be added, giving 3 + 3 = 6; a loop up to the live end would not stop.
    first.Append(first);
    EXPECT_EQ(first.size(), 6u);
}

TEST(ItemValueCollection, IndexHoldsTheLastValueAddedUnderAName)
{
    ItemValueCollection values;
    values.Add(ItemValue(L"A", CComVariant(1)));
    values.Add(ItemValue(L"A", CComVariant(2)));
    // The second Add replaces the index entry, while the list keeps the first value at its front.
    EXPECT_EQ(values.GetItem(L"A").GetValueRef().lVal, 2);
    EXPECT_EQ(values.GetList().front().GetValueRef().lVal, 1);
}

TEST(ItemValueCollection, GetItemOfAbsentNameCreatesEmptyIndexEntryOnly)
{
    ItemValueCollection values;
    values.Add(ItemValue(L"A", CComVariant(1)));
    // The lookup writes to the index: it adds a default entry under X and returns a reference to
    // it. The list is not touched, so size() stays 1 although Contains(X) turns true.
    ItemValue& created = values.GetItem(L"X");
    EXPECT_TRUE(created.name.empty());
    EXPECT_EQ(created.GetValueRef().vt, VT_EMPTY);
    EXPECT_EQ(values.size(), 1u);
    EXPECT_TRUE(values.Contains(L"X"));

    // The reference leads into the index, so the change is seen by the next lookup through
    // operator[].
    values.GetItem(L"A").SetValue(CComVariant(5));
    EXPECT_EQ(values[L"A"].GetValueRef().lVal, 5);

    values.Clear();
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(values.Contains(L"A"));
}

TEST(ItemResultCollection, KeepsStatusAndMessageInListAndIndex)
{
    ItemResultCollection results;
    CComBSTR message(L"Write Failed");
    results.Add(ItemResult(L"A", kStatusFailure, message));
    results.Add(ItemResult(L"B", kStatusSuccess));
    ASSERT_TRUE(results.Contains(L"A"));
    EXPECT_EQ(CComBSTR(results[L"A"].GetMessageRef()), L"Write Failed");
    EXPECT_EQ(results[L"B"].GetStatus(), kStatusSuccess);
    EXPECT_EQ(results.GetList()[0].GetStatus(), kStatusFailure);
}

TEST(ItemValueResultCollection, CopyAndAssignmentTakeTheDeviceStatus)
{
    ItemValueResultCollection results = ResultsABA();
    results.deviceStatus = 0x4242;
    const ItemValueResultCollection copy = results;
    EXPECT_EQ(copy.deviceStatus, 0x4242);
    ItemValueResultCollection assigned;
    assigned = results;
    EXPECT_EQ(assigned.deviceStatus, 0x4242);
    EXPECT_EQ(ListNames(assigned), (std::vector<std::wstring>{L"A", L"B", L"A"}));
}

TEST(ItemValueResultCollection, AddAndAppendLeaveTheDeviceStatus)
{
    ItemValueResultCollection target;
    target.deviceStatus = 7;
    ItemValueResultCollection source = ResultsABA();
    source.deviceStatus = 9;
    // Append takes over the three entries but not the source's own status 9, so the target keeps
    // 7. With C added the size is 4.
    target.Append(source);
    target.Add(ItemValueResult(L"C"));
    EXPECT_EQ(target.deviceStatus, 7);
    EXPECT_EQ(target.size(), 4u);
}

TEST(ItemValueResultCollection, RemoveTakesEveryEntryOfTheName)
{
    ItemValueResultCollection results = ResultsABA();
    results.Remove(L"A");
    EXPECT_EQ(ListNames(results), std::vector<std::wstring>{L"B"});
    EXPECT_EQ(IndexNames(results), std::vector<std::wstring>{L"B"});
}

TEST(ItemValueResultCollection, SubCollectionFollowsItemOrderWithEmptyResultsForAbsentNames)
{
    ItemValueResultCollection results;
    results.deviceStatus = 0x55;
    results.Add(ItemValueResult(L"Y", CComVariant(8), kStatusSuccess, 0x11));
    ItemCollection items;
    items.Add(Item(L"X"));
    items.Add(Item(L"Y"));

    const ItemValueResultCollection subset = results.GetSubCollection(items);
    ASSERT_EQ(subset.size(), 2u);
    // The collection's 0x55 is not handed on; only the entries keep their device status.
    EXPECT_EQ(subset.deviceStatus, 0);
    const ItemValueResult& absent = subset.GetList()[0];
    // The placeholder has an empty name, not X. It holds the place of the missing item, so that
    // result i still belongs to item i.
    EXPECT_TRUE(absent.name.empty());
    EXPECT_EQ(absent.GetStatus(), kStatusFailure);
    EXPECT_EQ(absent.GetValueRef().vt, VT_EMPTY);
    EXPECT_EQ(absent.deviceStatus, 0);
    const ItemValueResult& present = subset.GetList()[1];
    EXPECT_EQ(present.name, L"Y");
    EXPECT_EQ(present.GetValueRef().lVal, 8);
    EXPECT_EQ(present.deviceStatus, 0x11);
}

TEST(ItemValueResultCollection, SubCollectionTakesTheIndexEntryOfARepeatedName)
{
    const ItemValueResultCollection results = ResultsABA();
    ItemCollection items;
    items.Add(Item(L"A"));
    const ItemValueResultCollection subset = results.GetSubCollection(items);
    ASSERT_EQ(subset.size(), 1u);
    // The subset is filled from the index, which holds the A added last, with value 3, and gives
    // one entry although the list has two.
    EXPECT_EQ(subset.GetList()[0].GetValueRef().lVal, 3);
    EXPECT_EQ(subset.GetList()[0].GetStatus(), StatusCode(0x04000001));
}
