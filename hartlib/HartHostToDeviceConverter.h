#pragma once
// The host-to-device converters, one class per HART data-type name. Multi-byte numbers are
// written most significant byte first. A clearing converter empties the byte vector after a
// successful coercion and before it writes; the others append to what the vector holds.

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

// "UInt8": 1 byte; appends.
class HostToDeviceUInt8Converter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "Byte": 1 byte; appends.
class HostToDeviceByteConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "Int16": 2 bytes; clears.
class HostToDeviceInt16Converter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "UInt16": 2 bytes; clears (the extended commands rely on it for the command number).
class HostToDeviceUInt16Converter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "Int24": the low 24 bits of a 32-bit number, 3 bytes; clears.
class HostToDeviceInt24Converter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "UInt24": a number below 0x1000000, 3 bytes; clears.
class HostToDeviceUInt24Converter : public DtmLib::HostToDeviceConverter {
public:
    static constexpr ULONG Limit = 0x1000000;

    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "Int32": 4 bytes; clears.
class HostToDeviceInt32Converter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "UInt32": 4 bytes; clears.
class HostToDeviceUInt32Converter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "Int64": 8 bytes; clears.
class HostToDeviceInt64Converter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "UInt64": 8 bytes; clears.
class HostToDeviceUInt64Converter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "Float": an IEEE 754 single, 4 bytes; appends. Numbers out of range give 0.0; the texts
// "-1.#INF", "1.#INF" and "NAN" give the infinities and a quiet NaN.
class HostToDeviceFloatConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "String": the text, one byte per character, cut or blank-filled to _Length bytes; appends.
class HostToDeviceStringConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "PackedAscii": (_Length / 6) * 8 upper-case characters, four in every three bytes, in a
// field of _Length bytes; appends.
class HostToDevicePackedStringConverter : public DtmLib::HostToDeviceConverter {
public:
    static constexpr int MaxFieldBytes = 336;

    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "HexString": a 32-bit number, 4 bytes; clears. When _BitNumber is 1 to 32, bit
// _BitNumber - 1 is inverted first; 0 leaves the number as it is.
class HostToDeviceHexStringConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;

    std::uint16_t _BitNumber = 0;
};

// "Bool": 0xFF for true, 0x00 for false; appends.
class HostToDeviceBoolConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "Bit": sets bit _BitPosition of the register in _ProcessItemValue when the value is 1 and
// clears it otherwise; writes no bytes and answers 0.
class HostToDeviceBitConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "Time_Value": a duration in 1/32 ms by _Format ("%H:%M:%S" text, or a number of "%S",
// "%M" or "%H"), 4 bytes; clears.
class HostToDeviceTimeValueConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// "DATE": the text month/day/year as day, month, year - 1900, 3 bytes; clears.
class HostToDeviceDATEConverter : public DtmLib::HostToDeviceConverter {
public:
    int Convert(const VARIANT& value, std::vector<unsigned char>* data) override;
};

// The data source's table: one converter object per type name.
using HostToDeviceConverterTable = std::map<std::wstring, std::unique_ptr<DtmLib::HostToDeviceConverter>>;

// One object of every host-to-device converter, keyed by its type name.
HostToDeviceConverterTable CreateHostToDeviceConverters();

}  // namespace HartLib
