#include "hartlib/DeviceToHostConverter.h"

namespace DtmLib {

DeviceToHostConverter::~DeviceToHostConverter() = default;

}  // namespace DtmLib
