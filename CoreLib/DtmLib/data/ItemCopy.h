#pragma once
// ItemCopy: a DTM-side item that copies another item: its definition says copyOf="item", and
// copyBit="n" when it copies bit n of that item (a mask; the copy is then 0 or 1). The online data
// source reads and writes the copied item in the copy's place; the offline data set answers a copy
// from the copied item's value, so the two never differ. Any thread.

#include "platform/automation/ComVariant.h"

#include <cstdint>
#include <optional>
#include <string>

namespace DtmLib {

class DataItemDefinition;

struct ItemCopy {
    std::wstring item;  // the item copied
    int bit = -1;       // the bit of it, -1 for the whole value
};

// What the definition copies; nothing for an item that is no copy, or whose bit is no bit of a
// 32-bit value (logged).
std::optional<ItemCopy> ItemCopyOf(const DataItemDefinition* definition);

// The value as a 32-bit integer (an empty value is 0; text is taken as a number); nothing when it
// does not convert.
std::optional<std::int32_t> CopyInteger(const VARIANT& value);

// The copy's value from the copied item's value: the value itself, or the bit as 0 or 1; nothing
// when a bit is asked of a value that is no integer.
std::optional<CComVariant> CopiedValue(const ItemCopy& copy, const VARIANT& value);

// The copied item's value with the copy's bit set to the copy's value (non-zero sets it); nothing
// when either is no integer.
std::optional<std::int32_t> WithCopiedBit(const ItemCopy& copy, const VARIANT& item, const VARIANT& bit);

}  // namespace DtmLib
