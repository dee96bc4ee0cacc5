/*
 * Gives the abstract converter base its out-of-line virtual destructor.
 */
#include "hartlib/HostToDeviceConverter.h"

namespace DtmLib {

HostToDeviceConverter::~HostToDeviceConverter() = default;

}  // namespace DtmLib
