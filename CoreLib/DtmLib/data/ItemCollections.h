#pragma once
// The four item collections. Each keeps its elements in the order they were added (a name
// may occur several times) and, beside that list, an index from name to the element added
// last under that name. Each converts to and from a SAFEARRAY of its record type
// ("DataItem", "DataItemValue", "DataItemResult", "DataItemValueResult"), which is how item
// lists, values and results cross the COM interfaces.
// Collections are values: a copy duplicates list and index (and the device status).
// Any thread; one collection is not shared between threads.

#include "DtmLib/data/Items.h"

#include "platform/automation/SafeArray.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct IRecordInfo;

namespace DtmLib {

// HRESULT of FromSafeArray for a null array or one without element data.
inline constexpr HRESULT kNullArrayError = static_cast<HRESULT>(0x8032001C);

template <class T>
class ItemCollectionBase {
public:
    using Element = T;
    using List = std::vector<T>;
    using Index = std::map<std::wstring, T>;

    // Appends a copy and makes it the index entry of its name.
    void Add(const T& element)
    {
        m_list.push_back(element);
        m_index.insert_or_assign(element.name, element);
    }
    // True when the index holds the name.
    bool Contains(const std::wstring& name) const { return m_index.find(name) != m_index.end(); }
    // Removes every list entry of that name and its index entry.
    void Remove(const std::wstring& name)
    {
        std::erase_if(m_list, [&](const T& element) { return element.name == name; });
        m_index.erase(name);
    }
    void Clear()
    {
        m_list.clear();
        m_index.clear();
    }
    // The index entry of the name, for reading and writing. For a name the collection does
    // not hold, an empty entry is created in the index (the list is not changed).
    T& operator[](const std::wstring& name) { return m_index[name]; }

    // The ordered list: iterate it in order, take its size as the number of elements.
    const List& GetList() const noexcept { return m_list; }
    List& GetList() noexcept { return m_list; }
    const Index& GetIndex() const noexcept { return m_index; }
    std::size_t size() const noexcept { return m_list.size(); }
    bool empty() const noexcept { return m_list.empty(); }
    typename List::const_iterator begin() const noexcept { return m_list.begin(); }
    typename List::const_iterator end() const noexcept { return m_list.end(); }

protected:
    List m_list;
    Index m_index;
};

class ItemCollection : public ItemCollectionBase<Item> {
public:
    using ItemCollectionBase::Remove;
    void Remove(const Item& item) { Remove(item.name); }
    void Append(const ItemCollection& other);

    // A new array of "DataItem" records in list order (the caller destroys it); null when
    // recordInfo is null (logged) or the array cannot be created.
    static SAFEARRAY* ToSafeArray(const ItemCollection& collection, IRecordInfo* recordInfo);
    // Adds one item per record with a name to what collection holds. kNullArrayError for a
    // null array or one without data.
    [[nodiscard]] static HRESULT FromSafeArray(SAFEARRAY* array, ItemCollection& collection);
};

class ItemValueCollection : public ItemCollectionBase<ItemValue> {
public:
    // The index entry of the name; an empty entry is created for a name not held.
    ItemValue& GetItem(const std::wstring& name) { return (*this)[name]; }

    static SAFEARRAY* ToSafeArray(const ItemValueCollection& collection, IRecordInfo* recordInfo);
    [[nodiscard]] static HRESULT FromSafeArray(SAFEARRAY* array, ItemValueCollection& collection);
};

class ItemResultCollection : public ItemCollectionBase<ItemResult> {
public:
    static SAFEARRAY* ToSafeArray(const ItemResultCollection& collection, IRecordInfo* recordInfo);
    [[nodiscard]] static HRESULT FromSafeArray(SAFEARRAY* array, ItemResultCollection& collection);
};

class ItemValueResultCollection : public ItemCollectionBase<ItemValueResult> {
public:
    // Add for every element of other, in its list order; the device status stays.
    void Append(const ItemValueResultCollection& other);
    // A new collection with, for each item in its list order, a copy of this collection's
    // index entry of that name, or an empty result (empty name, status 0x80000000) for a
    // name this collection does not hold. Its device status is 0.
    ItemValueResultCollection GetSubCollection(const ItemCollection& items) const;

    static SAFEARRAY* ToSafeArray(const ItemValueResultCollection& collection, IRecordInfo* recordInfo);
    [[nodiscard]] static HRESULT FromSafeArray(SAFEARRAY* array, ItemValueResultCollection& collection);

    // Field-device status of the last device response that filled the collection.
    std::int16_t deviceStatus = 0;
};

}  // namespace DtmLib
