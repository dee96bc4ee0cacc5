#pragma once
// The bytes of one field of HART command data, as the Wren writes and reads them: numbers most
// significant byte first, "Float" an IEEE 754 single, "PackedAscii" four 6-bit characters in
// every three bytes, "String" Latin-1 filled with zero bytes, "DATE" day, month and year - 1900,
// "Bool" 1 for true, "Bit" one bit of the field.
//
// A field is described as in "HartConfiguration.xml": a type name, a length in bytes, and for
// parts of a byte a bit mask with a right shift (the value sits in the masked bits) or, for
// "Bit", a bit position. Types the device does not know ("HexString", "ProgVarStatus", ...)
// are refused.
//
// Stateless functions; any thread.

#include "devsim/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DevSim {

using Bytes = std::vector<std::uint8_t>;

struct FieldLayout {
    std::wstring type;
    int length = 0;       // bytes; 0 takes the type's own size
    int bitmask = 0;      // the masked bits of the field's first byte hold the value
    int shiftRight = 0;   // the value's lowest bit sits this many bits up in the mask
    int bitPosition = 0;  // "Bit": the bit of the field (0 is the lowest bit of the last byte)
};

// True for the type names EncodeField and DecodeField handle.
bool IsKnownFieldType(const std::wstring& type);

// The number of bytes the field takes: its length, or the type's own size when the length is 0.
int FieldSize(const FieldLayout& layout);

// Writes value into the field's bytes of data, which must hold them. A masked or "Bit" field
// changes only its bits, so that several such fields can share a byte. False, with data
// unchanged, for an unknown type, a field outside data, or a text that is no date.
bool EncodeField(const FieldLayout& layout, const Value& value, Bytes& data, std::size_t position);

// The value of the field that starts at position; nothing for an unknown type or a field that
// reaches beyond data.
std::optional<Value> DecodeField(const FieldLayout& layout, const Bytes& data, std::size_t position);

// The value of a constant parameter: its "value" text read as the type's value (decimal
// numbers); nothing when the text does not fit the type.
std::optional<Value> ParseConstant(const std::wstring& type, const std::wstring& text);

}  // namespace DevSim
