#pragma once
// The codes the Wren takes for each item whose values an enumeration names, and the response code
// with which the command that writes the item refuses any other value. Generated from the device
// data catalogue (tools/devicedata/generate.py --codes): the enumeration's entries and the codes
// the catalogue says the device takes beyond them.
//
//   WriteCheck check = CheckEnumeratedCodes(149, sent, state);   // alert_5_mode = 9: code 65
//
// A value the device holds already is taken back unchanged, whatever the table says: a command
// that carries several items sends the others as the device has them.
//
// Stateless; any thread.

#include "devsim/WrenRefusals.h"

#include <cstdint>
#include <vector>

namespace DevSim {

struct EnumeratedItem {
    const wchar_t* item;
    std::uint16_t command;  // the extended number for a command served through command 31
    std::vector<std::int64_t> codes;
    std::uint8_t refusal;
};

// Every row of the table, in the catalogue's command order.
const std::vector<EnumeratedItem>& EnumeratedItems();

// The lowest code from 0 on that the row's item does not take and that is not `held`.
std::int64_t FirstCodeNotTakenForTesting(const EnumeratedItem& row, std::int64_t held);

// Refuses the write when a sent item of command `number` has a code the item does not take (and
// the device does not hold).
WriteCheck CheckEnumeratedCodes(std::uint16_t number, const std::map<std::wstring, Value>& sent,
                                const std::map<std::wstring, Value>& state);

}  // namespace DevSim
