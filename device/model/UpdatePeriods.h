#pragma once
// The burst messages' update periods: the device holds them in units of 1/32 ms, every page that
// shows them shows and takes seconds. Both ways are computed in 64 bits and keep fractions of a
// second, so that no period is shown in device units under a seconds label, a shown value written
// back unchanged gives the device's value again, and no entry overflows on its way to the device.
// Any thread.

#include "platform/automation/ComVariant.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace DtmLib {
class ItemValueCollection;
class ItemValueResultCollection;
}  // namespace DtmLib

namespace Wren {

inline constexpr std::int64_t kPeriodUnitsPerSecond = 32000;
// The largest period a 32-bit unsigned device value holds.
inline constexpr std::int64_t kMaxPeriodUnits = 0xFFFFFFFFLL;

// The six period items ("compat_update_per_0..2", "compat_max_update_per_0..2"), in the order
// they are converted.
std::span<const wchar_t* const> UpdatePeriodItems();

// Seconds for a period read in device units; none for a value that is no number or is negative.
std::optional<double> PeriodSeconds(const VARIANT& deviceUnits);
// Device units for a period entered in seconds (a number or its text, either decimal separator);
// none for a value that is no number, negative or beyond kMaxPeriodUnits.
std::optional<std::int64_t> PeriodDeviceUnits(const VARIANT& seconds);
// The device's 32-bit unsigned value for a period in device units (0..kMaxPeriodUnits).
CComVariant PeriodDeviceValue(std::int64_t units);

// The seconds of a period as text in the user's decimal separator, without an exponent: every digit
// the period has (a 1/32 ms period has eight decimals at most), or, when that is longer than
// maxChars, the decimals rounded off until it fits (whole seconds at the least).
std::wstring PeriodSecondsText(double seconds, std::size_t maxChars = std::wstring::npos);

// Replaces each period read successfully by its value in seconds, at the end of the results; a
// failed read and a value that is no period stay as they are. With maxChars the seconds are given
// as PeriodSecondsText, for a box that only shows them.
void ShowPeriodsInSeconds(DtmLib::ItemValueResultCollection& results,
                          std::optional<std::size_t> maxChars = std::nullopt);
// Replaces each period entered in seconds by its device value, at the end of the values; returns
// the names of the entries that do not convert, which are taken out of the values.
std::vector<std::wstring> PeriodsToDeviceUnits(DtmLib::ItemValueCollection& values);

}  // namespace Wren
