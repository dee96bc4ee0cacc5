#pragma once
// The device-to-host converters, one class per HART data-type name. HART sends multi-byte
// numbers most significant byte first; HexString is the one field read least significant
// byte first.

#include "hartlib/DeviceToHostConverter.h"
#include "hartlib/HartFieldLimits.h"

#include <map>
#include <memory>
#include <string>

namespace HartLib {

// "UInt8": the first byte after the mask and shift rule, VT_UI1.
class DeviceToHostUInt8Converter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "Byte": the byte at index bitPosition after the mask and shift rule, VT_UI1.
class DeviceToHostByteConverter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "Int16": the bytes at bitPosition and bitPosition + 1, VT_I2.
class DeviceToHostInt16Converter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "UInt16": the bytes at bitPosition and bitPosition + 1, VT_UI2.
class DeviceToHostUInt16Converter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "Int24": all bytes folded into 32 bits, VT_I4, not sign-extended.
class DeviceToHostInt24Converter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "UInt24": all bytes folded into 32 bits, VT_UI4.
class DeviceToHostUInt24Converter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "Int32": all bytes folded into 32 bits, VT_I4.
class DeviceToHostInt32Converter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "UInt32": all bytes folded into 32 bits, VT_UI4.
class DeviceToHostUInt32Converter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "Int64": all bytes folded into 64 bits, VT_I8.
class DeviceToHostInt64Converter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "UInt64": all bytes folded into 64 bits, VT_UI8.
class DeviceToHostUInt64Converter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "Float": four bytes of an IEEE 754 single, sign and exponent first, VT_R4.
class DeviceToHostFloatConverter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "HexString": all bytes, least significant first, folded into 32 bits, VT_I4.
class DeviceToHostHexStringConverter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "String": the bytes up to the first zero byte as Latin-1 text, VT_BSTR.
class DeviceToHostStringConverter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "PackedAscii": four 6-bit characters in every three bytes, VT_BSTR.
class DeviceToHostPackedStringConverter : public DtmLib::DeviceToHostConverter {
public:
    static constexpr std::size_t MaxFieldBytes = kMaxPackedAsciiBytes;

    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "Bool": VT_BOOL holding 1 when the first byte is exactly 1, otherwise 0.
class DeviceToHostBoolConverter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "Bit": bit number bitPosition of the number one to four bytes hold, VT_INT 1 or 0.
class DeviceToHostBitConverter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "ProgVarStatus": the two most significant bits of the first byte, VT_UI1 0 to 3.
class DeviceToHostProgVarStatusConverter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "DATE": day, month, year - 1900 as the text month/day/year, VT_BSTR.
class DeviceToHostDATEConverter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// "Time_Value": a count of 1/32 ms shown as _Format says ("%S", "%M", "%H" or an empty format
// give whole seconds, minutes or hours as VT_I4, "%H:%M:%S" the text); another format fails.
class DeviceToHostTimeValueConverter : public DtmLib::DeviceToHostConverter {
public:
    int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) override;
};

// The data source's table: one converter object per type name.
using DeviceToHostConverterTable = std::map<std::wstring, std::unique_ptr<DtmLib::DeviceToHostConverter>>;

// One object of every device-to-host converter, keyed by its type name.
DeviceToHostConverterTable CreateDeviceToHostConverters();

}  // namespace HartLib
