/*
 * Appending goes through Add entry by entry, and GetSubCollection looks results up in the name
 * index that stands beside the list.
 */
#include "DtmLib/ItemCollections.h"

namespace DtmLib {

void ItemCollection::Append(const ItemCollection& other)
{
    // A self-append walks a copy, so that Add does not change m_list while the loop runs over it.
    if (&other == this) {
        const ItemCollection copy = other;
        Append(copy);
        return;
    }
    for (const Item& item : other.m_list) {
        Add(item);
    }
}

void ItemValueResultCollection::Append(const ItemValueResultCollection& other)
{
    if (&other == this) {
        const ItemValueResultCollection copy = other;
        Append(copy);
        return;
    }
    for (const ItemValueResult& result : other.m_list) {
        Add(result);
    }
}

ItemValueResultCollection ItemValueResultCollection::GetSubCollection(const ItemCollection& items) const
{
    ItemValueResultCollection subset;
    for (const Item& item : items) {
        const auto found = m_index.find(item.name);
        // An unknown name adds a default-constructed result instead of being skipped.
        subset.Add(found != m_index.end() ? found->second : ItemValueResult());
    }
    return subset;
}

}  // namespace DtmLib
