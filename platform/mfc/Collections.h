/*
 * Keeps a growable sequence in a std::vector behind MFC's signed-index interface. Access to
 * existing elements goes through one range check, while the calls that insert, remove or grow test
 * their own arguments before forming iterators. Growth can move the storage, which ends earlier
 * element references and GetData pointers.
 */
#pragma once
// The MFC array classes the code above uses: CArray<TYPE, ARG_TYPE> and CStringArray. An index
// outside the array throws CInvalidArgException from the checked accessors (GetAt, SetAt,
// ElementAt, operator[]), as MFC's checked builds assert; SetAtGrow grows the array.
//
// Values: one thread at a time per object.

#include "platform/mfc/CString.h"
#include "platform/mfc/Exceptions.h"

#include <vector>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_items.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.empty(); }
    // An empty array gives -1, so a loop running up to and including this bound does not execute.
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // A negative size empties the array, and the growth hint is ignored. Added elements are
    // value-initialised.
    void SetSize(INT_PTR size, INT_PTR /*growBy*/ = -1)
    {
        m_items.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    }
    void RemoveAll() { m_items.clear(); }

    const TYPE& GetAt(INT_PTR index) const { return m_items[Checked(index)]; }
    TYPE& ElementAt(INT_PTR index) { return m_items[Checked(index)]; }
    void SetAt(INT_PTR index, ARG_TYPE item) { m_items[Checked(index)] = item; }
    const TYPE& operator[](INT_PTR index) const { return GetAt(index); }
    TYPE& operator[](INT_PTR index) { return ElementAt(index); }
    const TYPE* GetData() const { return m_items.data(); }
    TYPE* GetData() { return m_items.data(); }

    INT_PTR Add(ARG_TYPE item)
    {
        m_items.push_back(item);
        return GetSize() - 1;
    }
    // Returns the old size, which is the index of the first appended element.
    INT_PTR Append(const CArray& other)
    {
        const INT_PTR first = GetSize();
        m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
        return first;
    }
    void Copy(const CArray& other) { m_items = other.m_items; }
    // With 3 elements, index 5 resizes to 6, value-initialises elements 3 and 4, and stores the
    // item at 5.
    void SetAtGrow(INT_PTR index, ARG_TYPE item)
    {
        if (index < 0) {
            AfxThrowInvalidArgException();
        }
        if (index >= GetSize()) {
            m_items.resize(static_cast<std::size_t>(index) + 1);
        }
        m_items[static_cast<std::size_t>(index)] = item;
    }
    void InsertAt(INT_PTR index, ARG_TYPE item, INT_PTR count = 1)
    {
        if (index < 0 || count < 0) {
            AfxThrowInvalidArgException();
        }
        // Pads the gap so the insert position exists: 2 elements, index 4 and count 1 end as 5
        // elements. An index equal to the size simply appends.
        if (index > GetSize()) {
            m_items.resize(static_cast<std::size_t>(index));
        }
        m_items.insert(m_items.begin() + index, static_cast<std::size_t>(count), item);
    }
    void RemoveAt(INT_PTR index, INT_PTR count = 1)
    {
        // With 4 elements, index 3 and count 2 throws, because 5 > 4. A count of 0 removes
        // nothing.
        if (index < 0 || count < 0 || index + count > GetSize()) {
            AfxThrowInvalidArgException();
        }
        m_items.erase(m_items.begin() + index, m_items.begin() + index + count);
    }

private:
    std::size_t Checked(INT_PTR index) const
    {
        if (index < 0 || index >= GetSize()) {
            AfxThrowInvalidArgException();
        }
        return static_cast<std::size_t>(index);
    }

    std::vector<TYPE> m_items;
};

// Items are passed as plain wide strings and stored as CString objects built from them.
class CStringArray : public CArray<CString, const wchar_t*> {};
