/*
 * Copies a reply field's format, bitmask and shifts into the converter, replacing whatever the
 * previously converted field had set there.
 */
#include "hartlib/DeviceToHostConverter.h"

#include "DtmLib/config/ParameterDefinition.h"

namespace DtmLib {

DeviceToHostConverter::~DeviceToHostConverter() = default;

void DeviceToHostConverter::TakeFieldSettings(const ParameterDefinition& field)
{
    _Format = field.GetFormat();
    _Bitmask = field.GetBitmask();
    _ShiftLeft = field.GetShiftLeft();
    _ShiftRight = field.GetShiftRight();
}

}  // namespace DtmLib
