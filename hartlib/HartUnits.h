#pragma once
// HART unit codes of the temperatures and the other quantities of a temperature transmitter, and
// the conversion of a temperature between them. Stateless; any thread.

#include <optional>

namespace HartLib {

inline constexpr int kUnitDegC = 32;
inline constexpr int kUnitDegF = 33;
inline constexpr int kUnitDegR = 34;
inline constexpr int kUnitKelvin = 35;
inline constexpr int kUnitMillivolt = 36;
inline constexpr int kUnitOhm = 37;
inline constexpr int kUnitPercent = 57;
inline constexpr int kUnitVolt = 58;
inline constexpr int kUnitNotUsed = 250;

// Whether the code is one of the four temperature units (degC, degF, degR, Kelvin).
constexpr bool IsTemperatureUnit(int unit) { return unit >= kUnitDegC && unit <= kUnitKelvin; }

// The value in toUnit: the same value for the same unit, a converted one between two temperature
// units; none between any other two.
std::optional<double> ConvertUnit(double value, int fromUnit, int toUnit);

// A difference of two temperatures (a span) in toUnit; none as for ConvertUnit.
std::optional<double> ConvertSpan(double span, int fromUnit, int toUnit);

}  // namespace HartLib
