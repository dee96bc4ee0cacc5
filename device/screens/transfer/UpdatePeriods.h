#pragma once
// The burst messages' update periods: the device holds them in units of 1/32 ms, the download
// page shows and takes seconds. Both ways are computed in 64 bits and keep fractions of a
// second, so that no period is shown in device units under a seconds label and no entry
// overflows on its way to the device. Any thread.

#include "platform/automation/ComVariant.h"

#include <cstdint>
#include <optional>

namespace Wren {

inline constexpr std::int64_t kPeriodUnitsPerSecond = 32000;
// The largest period a 32-bit unsigned device value holds.
inline constexpr std::int64_t kMaxPeriodUnits = 0xFFFFFFFFLL;

// Seconds for a period read in device units; none for a value that is no number or is negative.
std::optional<double> PeriodSeconds(const VARIANT& deviceUnits);
// Device units for a period entered in seconds (a number or its text, either decimal separator);
// none for a value that is no number, negative or beyond kMaxPeriodUnits.
std::optional<std::int64_t> PeriodDeviceUnits(const VARIANT& seconds);

}  // namespace Wren
