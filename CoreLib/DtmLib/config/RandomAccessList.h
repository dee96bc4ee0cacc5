#pragma once
// RandomAccessList: values kept in insertion order and found by key.
//
// Every value is appended to a list; a map from key to value serves Find. A repeated key gives
// a second list entry while the map keeps the value added last. The list does not own its
// values. Not thread-safe: one thread at a time.

#include <cstddef>
#include <list>
#include <map>
#include <utility>

namespace DtmLib {

template <class Key, class Value>
class RandomAccessList {
public:
    using List = std::list<Value>;
    using iterator = typename List::iterator;
    using const_iterator = typename List::const_iterator;

    void Add(const Key& key, const Value& value)
    {
        m_list.push_back(value);
        try {
            m_map[key] = value;
        } catch (...) {
            m_list.pop_back();
            throw;
        }
    }

    // Takes the first list entry equal to value out of the list, then the first map entry
    // (in key order) holding value out of the map.
    void Remove(const Value& value)
    {
        for (auto it = m_list.begin(); it != m_list.end(); ++it) {
            if (*it == value) {
                m_list.erase(it);
                break;
            }
        }
        for (auto it = m_map.begin(); it != m_map.end(); ++it) {
            if (it->second == value) {
                m_map.erase(it);
                break;
            }
        }
    }

    // The value stored under key, or a default (null) value when there is none.
    Value Find(const Key& key) const
    {
        const auto found = m_map.find(key);
        return found != m_map.end() ? found->second : Value{};
    }

    bool Contains(const Key& key) const { return m_map.find(key) != m_map.end(); }

    void Clear()
    {
        m_list.clear();
        m_map.clear();
    }

    std::size_t Count() const { return m_list.size(); }
    std::size_t size() const { return m_list.size(); }
    bool empty() const { return m_list.empty(); }

    const List& GetList() const { return m_list; }
    iterator begin() { return m_list.begin(); }
    iterator end() { return m_list.end(); }
    const_iterator begin() const { return m_list.begin(); }
    const_iterator end() const { return m_list.end(); }

private:
    List m_list;
    std::map<Key, Value> m_map;
};

}  // namespace DtmLib
