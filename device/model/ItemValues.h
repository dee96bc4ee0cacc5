#pragma once
// The integer of an item's value for the device model's decisions. A value that is not an
// integer (text that is no number, an interface pointer) must not end a read or a callback: it
// gives nothing, logged once here with who asked. Any thread.

#include "DtmLib/data/ItemCollections.h"
#include "DtmLib/data/Items.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The value as a 32-bit integer (an empty value is 0); nothing when it does not convert.
std::optional<std::int32_t> IntegerValue(const DtmLib::ItemValue& value, const char* who);

// A test of status bits: any bit of the mask set in the item's value.
struct StatusBits {
    const wchar_t* item;
    std::int32_t mask;
};

// True when a test holds for the results (looked up by name, whatever their read status); an
// item missing from them (entered empty) or whose value is no integer counts as 0.
bool AnyStatusBitSet(DtmLib::ItemValueResultCollection& results, std::span<const StatusBits> tests, const char* who);

// True when a value text is no number to show or enter: it contains "#" (how the C runtime writes
// some NaNs) or, lower-cased, "nan".
bool IsNanValueString(std::wstring text);

// True when the read of the result failed (the failure bit of its status): the device did not
// give the value, whatever the result holds.
bool ReadFailed(const DtmLib::ItemValueResult& result);

// The burst-message rows of the Wireless screen that show, for messages 1 to 3: a message enabled
// on the wireless link (bit 1 of its burst mode, read successfully), and a message whose mode could
// not be read, whose row then shows the failure instead of hiding the message. A mode missing from
// the results, read with a warning or that is no integer counts as not enabled.
std::array<bool, 3> ShownBurstRows(const DtmLib::ItemValueResultCollection& results);
