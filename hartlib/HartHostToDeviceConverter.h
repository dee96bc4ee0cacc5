#pragma once
// The host-to-device converters, one class per HART data-type name. Multi-byte numbers are
// written most significant byte first. A clearing converter empties the byte vector after a
// successful coercion and before it writes; the others append to what the vector holds. A value
// that cannot be written as it is (out of range, unreadable) is refused: the result is 0, the
// vector stays as it was, and the refusal is logged.

#include "hartlib/HartFieldLimits.h"
#include "hartlib/HostToDeviceConverter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace HartLib {

// "HexInt32": the value's text read as a hexadecimal number, 4 bytes; appends.
class HostToDeviceHexInt32Converter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// The integer converters share one shape: an interface value is refused; a number with a
// fraction (the coercion would round it) and text with the locale's thousands separator (the
// coercion would skip it) are refused; the value is coerced to the converter's VARTYPE (the
// coercion is the range check of the type; a narrower field also checks its own range); a
// clearing converter then empties the vector; the number's low bytes are appended, most
// significant first. A refusal leaves the vector as it was, logs why and says it in _Refusal.
class HostToDeviceIntegerConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;

protected:
    struct Shape {
        const char* name;  // the class name, for the scope trace and the log
        VARTYPE vt;        // what the value is coerced to
        int bytes;         // bytes written
        bool clears;       // empties the vector before writing
        // The range of the coerced number, when narrower than its VARTYPE's.
        std::int64_t lowest = INT64_MIN;
        std::int64_t highest = INT64_MAX;
    };

    explicit HostToDeviceIntegerConverter(const Shape& shape) : _Shape(shape) {}

    // The number written, from the coerced one; HexString inverts a bit.
    virtual std::uint64_t Adjust(std::uint64_t number) const { return number; }

private:
    // "the item holds <lowest> to <highest>", for a refusal.
    std::wstring RangeText() const;

    Shape _Shape;
};

// "UInt8": 1 byte; appends.
class HostToDeviceUInt8Converter : public HostToDeviceIntegerConverter {
public:
    HostToDeviceUInt8Converter() : HostToDeviceIntegerConverter({"HostToDeviceUInt8Converter", VT_UI1, 1, false}) {}
};

// "Byte": 1 byte; appends.
class HostToDeviceByteConverter : public HostToDeviceIntegerConverter {
public:
    HostToDeviceByteConverter() : HostToDeviceIntegerConverter({"HostToDeviceByteConverter", VT_UI1, 1, false}) {}
};

// "Int16": 2 bytes; clears.
class HostToDeviceInt16Converter : public HostToDeviceIntegerConverter {
public:
    HostToDeviceInt16Converter() : HostToDeviceIntegerConverter({"HostToDeviceInt16Converter", VT_I2, 2, true}) {}
};

// "UInt16": 2 bytes; clears (the extended commands rely on it for the command number).
class HostToDeviceUInt16Converter : public HostToDeviceIntegerConverter {
public:
    HostToDeviceUInt16Converter() : HostToDeviceIntegerConverter({"HostToDeviceUInt16Converter", VT_UI2, 2, true}) {}
};

// "Int24": -0x800000 to 0xFFFFFF (read back unsigned), the low 24 bits in 3 bytes; clears.
class HostToDeviceInt24Converter : public HostToDeviceIntegerConverter {
public:
    HostToDeviceInt24Converter()
        : HostToDeviceIntegerConverter({"HostToDeviceInt24Converter", VT_I4, 3, true, -0x800000, 0xFFFFFF})
    {}
};

// "UInt24": a number below 0x1000000, 3 bytes; clears.
class HostToDeviceUInt24Converter : public HostToDeviceIntegerConverter {
public:
    static constexpr ULONG Limit = 0x1000000;

    HostToDeviceUInt24Converter()
        : HostToDeviceIntegerConverter({"HostToDeviceUInt24Converter", VT_UI4, 3, true, 0, Limit - 1})
    {}
};

// "Int32": 4 bytes; clears.
class HostToDeviceInt32Converter : public HostToDeviceIntegerConverter {
public:
    HostToDeviceInt32Converter() : HostToDeviceIntegerConverter({"HostToDeviceInt32Converter", VT_I4, 4, true}) {}
};

// "UInt32": 4 bytes; clears.
class HostToDeviceUInt32Converter : public HostToDeviceIntegerConverter {
public:
    HostToDeviceUInt32Converter() : HostToDeviceIntegerConverter({"HostToDeviceUInt32Converter", VT_UI4, 4, true}) {}
};

// "Int64": 8 bytes; clears.
class HostToDeviceInt64Converter : public HostToDeviceIntegerConverter {
public:
    HostToDeviceInt64Converter() : HostToDeviceIntegerConverter({"HostToDeviceInt64Converter", VT_I8, 8, true}) {}
};

// "UInt64": 8 bytes; clears.
class HostToDeviceUInt64Converter : public HostToDeviceIntegerConverter {
public:
    HostToDeviceUInt64Converter() : HostToDeviceIntegerConverter({"HostToDeviceUInt64Converter", VT_UI8, 8, true}) {}
};

// "Float": an IEEE 754 single, 4 bytes; appends. An infinity is written as the IEEE infinity,
// any not-a-number (and a text holding "NAN" or "QNB") as HART's not-a-number 0x7FA00000, the
// texts "-1.#INF" and "1.#INF" as the infinities; a finite number beyond the single-precision
// range, a text with the locale's thousands separator and a text that is no number are refused,
// with _Refusal saying why.
class HostToDeviceFloatConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "String": the text in Latin-1, one byte per character, zero-filled to _Length bytes; appends.
// A character Latin-1 cannot hold or a control character, a text longer than the field (beyond
// trailing blanks) and a field longer than a HART frame's data (255 bytes) are refused, with
// _Refusal saying why: the text is never altered.
class HostToDeviceStringConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "PackedAscii": _Length / 3 * 4 upper-case characters, four in every three bytes, in a field
// of _Length bytes; appends. Lower-case letters are sent as upper case, the one change packed
// ASCII makes; any other character outside 0x20 to 0x5F and a text longer than the field (beyond
// trailing blanks) are refused with _Refusal saying why, as is a length that is not a multiple of
// 3 or above 252.
class HostToDevicePackedStringConverter : public DtmLib::HostToDeviceConverter {
public:
    static constexpr std::size_t MaxFieldBytes = kMaxPackedAsciiBytes;

    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "HexString": a 32-bit number, 4 bytes; clears. When _BitNumber is 1 to 32, bit
// _BitNumber - 1 is inverted first; 0 leaves the number as it is.
class HostToDeviceHexStringConverter : public HostToDeviceIntegerConverter {
public:
    HostToDeviceHexStringConverter() : HostToDeviceIntegerConverter({"HostToDeviceHexStringConverter", VT_UI4, 4, true})
    {}

    std::uint16_t _BitNumber = 0;

protected:
    std::uint64_t Adjust(std::uint64_t number) const override;
};

// "Bool": the low byte of the VARIANT_BOOL, 0xFF for true, 0x00 for false; appends.
class HostToDeviceBoolConverter : public HostToDeviceIntegerConverter {
public:
    HostToDeviceBoolConverter() : HostToDeviceIntegerConverter({"HostToDeviceBoolConverter", VT_BOOL, 1, false}) {}
};

// "Bit": sets bit _BitPosition of the register in _ProcessItemValue when the value is 1 and
// clears it otherwise; writes no bytes and answers 0.
class HostToDeviceBitConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "Time_Value": a duration in 1/32 ms by _Format ("%H:%M:%S" text, or a number of "%S",
// "%M" or "%H"; any other format takes the number unscaled), 4 bytes; clears. A duration below
// 0 or beyond the 32-bit count (about 37 hours 16 minutes) is refused.
class HostToDeviceTimeValueConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "DATE": the text month/day/year (either separator "/" or "-", an optional time after a blank)
// as day, month, year - 1900, 3 bytes; clears. Text that is not a date, a month outside 1 to 12,
// a year outside 1900 to 2155 and a day its month does not have (2/30, 2/29 outside leap years)
// are refused, with _Refusal saying why.
class HostToDeviceDATEConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// The data source's table: one converter object per type name.
using HostToDeviceConverterTable = std::map<std::wstring, std::unique_ptr<DtmLib::HostToDeviceConverter>>;

// One object of every host-to-device converter, keyed by its type name.
HostToDeviceConverterTable CreateHostToDeviceConverters();

}  // namespace HartLib
