#pragma once
// The state of a Wren fresh from the factory: a value for every data item its HART commands
// carry (device type 0x5B1F, device revision 1, manufacturer 91; sensor at 21.5 degC; burst
// message 1 publishing command 9 every minute, message 2 command 48 every 15 minutes,
// message 3 off; event notification off, as the default configuration leaves it). The values are
// the "default" attributes of the device data catalogue; --device sets any other state.

#include "devsim/Value.h"

#include <map>
#include <string>

namespace DevSim {

std::map<std::wstring, Value> WrenDefaultState();

}  // namespace DevSim
