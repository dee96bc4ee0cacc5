#pragma once
// The persisted properties of a control of the control library: the stream that the DTM's dialog
// templates carry for every control placed on them, and that a control's property bag saves.
//
// Stream (every integer little-endian):
//   u32  0 (a reader accepts any value)
//   u32  signature 0x0000B293
//   i32  N: bytes from the signature to the end of the last record (the stream is N + 4 bytes)
//   the records, back to back, each a multiple of 4 bytes long:
//     u16  type: VT_I2, VT_I4, VT_BSTR, VT_BOOL or VT_UNKNOWN
//     u16  name length in UTF-16 code units
//     u32  hash of the name (HashControlPropertyName)
//     i32  next: bytes from this record to the next; in the last record minus its offset from the
//          first, so that the records form a ring (0 when there is only one)
//     the name in lower case, UTF-16LE, no terminator
//     the value: VT_I2 2 bytes; VT_I4 4 bytes; VT_BOOL 2 bytes (True FF FF, False 00 00);
//       VT_BSTR a u32 count of code units and the text, no terminator; VT_UNKNOWN the object's
//       class identifier and its own persisted stream, which fills the rest of the record
//     zero padding up to a multiple of 4
//
// Streams come from dialog templates, so a reader trusts nothing in them: it checks the whole
// stream before it hands anything out. A length, count or next offset that leaves the stream or
// its record, a ring that does not close, a hash that does not match its name or an unknown type
// fails the load with kControlPropertiesCorrupt and a text that says what is wrong where.
//
// The codec knows values only as bytes: turning an object's bytes into an object (the standard
// OLE font above all, platform/persist/FontStream.h) is the property bag's work.

#include "platform/automation/Variant.h"
#include "platform/persist/Stream.h"

#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

inline constexpr DWORD kControlPropertySignature = 0x0000B293;

// A stream that breaks its own layout (STG_E_DOCFILECORRUPT).
inline constexpr HRESULT kControlPropertiesCorrupt = HResultOf(0x80030109);

// An object value as persisted: its class and its own stream. Read from a stream, data is the
// rest of the record, the record's zero padding included.
struct PersistedObject {
    CLSID clsid{};
    std::vector<BYTE> data;

    bool operator==(const PersistedObject&) const = default;
};

// A value of one of the five persisted types; the alternatives stand, in order, for VT_I2, VT_I4,
// VT_BSTR, VT_BOOL and VT_UNKNOWN.
using ControlPropertyValue = std::variant<SHORT, LONG, std::wstring, bool, PersistedObject>;

// The variant type a value is stored under.
VARTYPE ControlPropertyType(const ControlPropertyValue& value);

struct ControlProperty {
    std::wstring name;  // lower case
    ControlPropertyValue value;

    bool operator==(const ControlProperty&) const = default;
};

// The hash of a property name: h starts at 0 and, for each UTF-16 code unit of the lower-case
// name, is rotated left by 13 bits and exclusive-ored with the unit. "font" gives 0xBC0DF375.
DWORD HashControlPropertyName(std::wstring_view name);

// The properties of one control, in stream order. Any thread; one set is not for concurrent use.
class ControlPropertySet {
public:
    // The value stored under the name, compared without regard to case; null when there is none.
    // A stream that holds a name twice answers the first.
    const ControlPropertyValue* Find(std::wstring_view name) const;

    // Stores value under the name (kept in lower case): in place of the value already stored
    // under it, else after the last property.
    void Set(std::wstring_view name, ControlPropertyValue value);

    const std::vector<ControlProperty>& Properties() const { return m_properties; }

    // The stream form. E_INVALIDARG, with *bytes untouched, when a name is longer than 65,535
    // code units or the stream would be longer than 2^31 - 1 bytes.
    [[nodiscard]] HRESULT ToBytes(std::vector<BYTE>* bytes) const;

    // Parses the stream at the start of bytes: the N + 4 bytes its header declares (bytes after
    // them are not looked at). A corrupt stream is kControlPropertiesCorrupt with *error (may be
    // null) telling why; *set is replaced only on success.
    [[nodiscard]] static HRESULT FromBytes(std::span<const BYTE> bytes, ControlPropertySet* set,
                                           std::wstring* error = nullptr);

private:
    std::vector<ControlProperty> m_properties;
};

// Writes the stream at the stream's position; a failure of ToBytes writes nothing.
HRESULT SaveControlProperties(IStream* stream, const ControlPropertySet& set);

// Reads one stream from the stream's position, leaving the position after it. A stream that ends
// before its declared length is corrupt; a large declared length costs no more memory than the
// stream really holds. After any failure *set is unchanged and the position is back where it was.
HRESULT LoadControlProperties(IStream* stream, ControlPropertySet* set, std::wstring* error = nullptr);
