#pragma once
// Base of the converters that turn the bytes of one HART reply field into a host value.

#include "platform/automation/Variant.h"
#include "platform/runtime/RuntimeClass.h"

#include <string>
#include <vector>

namespace DtmLib {

class ParameterDefinition;

// One object per data-type name, shared by every command of its data source. The command
// sets the public settings immediately before each Convert (TakeFieldSettings, which sets all
// of them, so nothing of the field decoded before carries over). Any thread, one conversion at
// a time.
class DeviceToHostConverter : public CObject {
public:
    DeviceToHostConverter() = default;
    ~DeviceToHostConverter() override;
    DeviceToHostConverter(const DeviceToHostConverter&) = delete;
    DeviceToHostConverter& operator=(const DeviceToHostConverter&) = delete;

    // Converts data, which holds only this field's bytes, into *value. bitPosition is the
    // parameter's "bitPosition": a byte index for Int16, UInt16 and Byte, a bit number for Bit.
    // Returns 1 when *value was filled, 0 when the data is too short or cannot be converted
    // (*value is then left as it was).
    virtual int Convert(const std::vector<unsigned char>& data, VARIANT* value, int bitPosition) = 0;

    // Takes the format, mask and shifts of the reply field about to be converted; a field that
    // names none gets none.
    void TakeFieldSettings(const ParameterDefinition& field);

    int _Bitmask = 0;      // "bitmask": low 8 bits ANDed into the byte when not 0
    int _ShiftRight = 0;   // "shiftRight"
    int _ShiftLeft = 0;    // "shiftLeft"
    std::wstring _Format;  // "format"
};

}  // namespace DtmLib
