#pragma once
// What the Wren answers to the values of a write before it stores them: the response codes that
// the public HART command specifications give each command for a bad value (2 invalid selection,
// 3 and 4 too large or small, 9 to 13 and 18 for range values and units, 9 a bad date other than
// the one it holds, 12 units the sensor cannot measure in), the code each command gives a value its
// item's enumeration lacks (WrenCodes.h), and the warnings with which it stores an adjusted value
// (8 update times adjusted, 14 span too small).
//
//   WriteCheck check = CheckWrite(35, false, sent, state);
//   if (check.refused) return StatusOnly(check.responseCode);
//
// Stateless; any thread.

#include "devsim/Value.h"

#include <cstdint>
#include <map>
#include <string>

namespace DevSim {

struct WriteCheck {
    std::uint8_t responseCode = 0;  // 0: accepted as sent
    bool refused = false;           // an error: nothing is stored
    // Values the device stores instead of those sent (with a warning code).
    std::map<std::wstring, Value> adjusted;
};

// `sent`: the items of the request (constants left out); `state`: the device's values before
// the write. `number` is the command number (the extended one for command 31).
WriteCheck CheckWrite(std::uint16_t number, bool extended, const std::map<std::wstring, Value>& sent,
                      const std::map<std::wstring, Value>& state);

}  // namespace DevSim
