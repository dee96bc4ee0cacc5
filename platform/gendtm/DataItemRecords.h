#pragma once
// The item records of the GenericDtm type library, in which item lists, values and results
// cross the COM interfaces as SAFEARRAYs of VT_RECORD (one-dimensional, lower bound 0).
//
// The structs take this platform's natural layout; the record descriptions below give each
// field's name, automation type and byte offset, which is what a record type (IRecordInfo)
// is built from. A null name marks a record that carries no item; a null message means none.

#include "platform/automation/RecordInfo.h"

#include <cstddef>
#include <span>
#include <string_view>

struct DataItem {
    BSTR name;
};

struct DataItemValue {
    BSTR name;
    VARIANT value;
};

struct DataItemResult {
    BSTR name;
    LONG status;  // a DtmLib::StatusCode
    BSTR message;
};

struct DataItemValueResult {
    BSTR name;
    VARIANT value;
    LONG status;         // a DtmLib::StatusCode
    SHORT deviceStatus;  // the HART device status of the response that carried the value
};

// One field of a record: its name, its automation type and its byte offset in the struct.
struct ItemRecordField {
    const wchar_t* name;
    VARTYPE vt;
    ULONG offset;
};

// One record type: the name under which it is looked up, its GUID, its size and its fields.
struct ItemRecordType {
    const wchar_t* name;
    GUID guid;
    ULONG size;
    std::span<const ItemRecordField> fields;
};

inline constexpr wchar_t kDataItemRecordName[] = L"DataItem";
inline constexpr wchar_t kDataItemValueRecordName[] = L"DataItemValue";
inline constexpr wchar_t kDataItemValueResultRecordName[] = L"DataItemValueResult";
inline constexpr wchar_t kDataItemResultRecordName[] = L"DataItemResult";

namespace wren::detail {
template <class Record>
constexpr ULONG RecordSize()
{
    return static_cast<ULONG>(sizeof(Record));
}

inline constexpr ItemRecordField kDataItemFields[] = {
    {L"name", VT_BSTR, offsetof(DataItem, name)},
};
inline constexpr ItemRecordField kDataItemValueFields[] = {
    {L"name", VT_BSTR, offsetof(DataItemValue, name)},
    {L"value", VT_VARIANT, offsetof(DataItemValue, value)},
};
inline constexpr ItemRecordField kDataItemResultFields[] = {
    {L"name", VT_BSTR, offsetof(DataItemResult, name)},
    {L"status", VT_I4, offsetof(DataItemResult, status)},
    {L"message", VT_BSTR, offsetof(DataItemResult, message)},
};
inline constexpr ItemRecordField kDataItemValueResultFields[] = {
    {L"name", VT_BSTR, offsetof(DataItemValueResult, name)},
    {L"value", VT_VARIANT, offsetof(DataItemValueResult, value)},
    {L"status", VT_I4, offsetof(DataItemValueResult, status)},
    {L"deviceStatus", VT_I2, offsetof(DataItemValueResult, deviceStatus)},
};
}  // namespace wren::detail

// The four record types, in the order in which the business object loads them.
inline constexpr ItemRecordType kItemRecordTypes[] = {
    {kDataItemRecordName, GuidFromLiteral("88C89C9C-1072-46EB-9287-10F406EDAB4C"), wren::detail::RecordSize<DataItem>(),
     wren::detail::kDataItemFields},
    {kDataItemValueRecordName, GuidFromLiteral("476A8403-EFFF-43B5-ABA6-C55CFD819C98"),
     wren::detail::RecordSize<DataItemValue>(), wren::detail::kDataItemValueFields},
    {kDataItemValueResultRecordName, GuidFromLiteral("742EE4CF-8396-405D-B8A5-328F798517EE"),
     wren::detail::RecordSize<DataItemValueResult>(), wren::detail::kDataItemValueResultFields},
    {kDataItemResultRecordName, GuidFromLiteral("2F1FDE26-8ACA-4A5E-B0F3-1E07799BD60C"),
     wren::detail::RecordSize<DataItemResult>(), wren::detail::kDataItemResultFields},
};

// The record type of that name (compared exactly), or null.
constexpr const ItemRecordType* FindItemRecordType(std::wstring_view name)
{
    for (const ItemRecordType& type : kItemRecordTypes) {
        if (name == type.name) {
            return &type;
        }
    }
    return nullptr;
}

// The record information of an item record by name (exact), AddRef'd; E_FAIL for any other
// name, E_POINTER for a null out-pointer. Every call for one name hands out the same object.
// Any thread.
HRESULT GetItemRecordInfo(LPCOLESTR recordName, IRecordInfo** recordInfo);
