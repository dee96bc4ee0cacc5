#pragma once
// The texts the data labels show of their own, beside their enumeration's: the screens' template
// check measures them in every unit label's room. Any thread.

namespace wren::controls {

// The text of a value its enumeration has no entry for (a unit code the device knows and the DTM
// does not).
inline constexpr wchar_t kDataLabelUnknownUnits[] = L"Unknown Units";

}  // namespace wren::controls
