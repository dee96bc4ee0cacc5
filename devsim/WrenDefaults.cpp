#include "devsim/WrenDefaults.h"

#include <cstdint>
#include <limits>

namespace DevSim {

std::map<std::wstring, Value> WrenDefaultState()
{
    // The catalogue's "default" value of every item (device/datasrc/catalogue), generated.
    return {
#include "WrenDefaultsTable.inc"
    };
}

}  // namespace DevSim
