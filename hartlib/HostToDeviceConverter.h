#pragma once
// Base of the converters that turn a host value into the bytes of one HART request field.

#include "platform/automation/ComVariant.h"
#include "platform/runtime/RuntimeClass.h"

#include <string>
#include <vector>

namespace DtmLib {

// One object per data-type name, shared by every command of its data source. The command
// sets the public settings immediately before each Convert; they stay on the object until the
// next caller overwrites them. Any thread, one conversion at a time.
class HostToDeviceConverter : public CObject {
public:
    HostToDeviceConverter() = default;
    ~HostToDeviceConverter() override;
    HostToDeviceConverter(const HostToDeviceConverter&) = delete;
    HostToDeviceConverter& operator=(const HostToDeviceConverter&) = delete;

    // Converts a copy of value and puts the field's bytes into *data (clearing converters
    // replace what it held, the others append). Returns 1 when the field's bytes were produced,
    // 0 when nothing was (bad value, failed coercion, range error); the bit converter, whose
    // output goes into _ProcessItemValue, always answers 0.
    virtual int Convert(const VARIANT& value, std::vector<unsigned char>* data) = 0;

    // A copy of _ProcessItemValue.
    CComVariant GetProcessItemValue() const { return _ProcessItemValue; }

    int _Length = 0;                // "length": bytes the field occupies
    CComVariant _ProcessItemValue;  // register a bit field is merged into, read back after Convert
    BYTE _BitPosition = 0;          // "bitPosition"
    std::wstring _Format;           // "format"
    // Why the last Convert produced nothing, for the user ("the character '~' ..."); empty when
    // it gave no reason. Set by the converters that refuse what the field cannot hold.
    std::wstring _Refusal;
};

}  // namespace DtmLib
