/*
 * Converts temperature readings and spans between units by way of kelvin. ScaleOf supplies each
 * unit's factor and offset; ConvertUnit uses both, ConvertSpan only the factor.
 */
#include "hartlib/HartUnits.h"

namespace HartLib {

namespace {

constexpr double kAbsoluteZeroKelvin = 273.15;
constexpr double kRankineZero = 459.67;
constexpr double kFahrenheitPerKelvin = 1.8;

// Kelvin per degree of the unit, and the unit's reading at 0 K.
struct Scale {
    // Degrees of the unit in one kelvin, 1.8 for degF and degR, so dividing by it leads to kelvin.
    double perKelvin;
    double atAbsoluteZero;
};

Scale ScaleOf(int unit)
{
    switch (unit) {
    case kUnitDegC: return {1.0, -kAbsoluteZeroKelvin};
    case kUnitDegF: return {kFahrenheitPerKelvin, -kRankineZero};
    case kUnitDegR: return {kFahrenheitPerKelvin, 0.0};
    default: return {1.0, 0.0};  // Kelvin
    }
}

}  // namespace

std::optional<double> ConvertUnit(double value, int fromUnit, int toUnit)
{
    if (fromUnit == toUnit) return value;
    if (!IsTemperatureUnit(fromUnit) || !IsTemperatureUnit(toUnit)) return std::nullopt;
    const Scale from = ScaleOf(fromUnit);
    const Scale to = ScaleOf(toUnit);
    // 25 degC to degF: (25 + 273.15) / 1 = 298.15 K, then 298.15 x 1.8 - 459.67 = 77.
    const double kelvin = (value - from.atAbsoluteZero) / from.perKelvin;
    return kelvin * to.perKelvin + to.atAbsoluteZero;
}

std::optional<double> ConvertSpan(double span, int fromUnit, int toUnit)
{
    if (fromUnit == toUnit) return span;
    if (!IsTemperatureUnit(fromUnit) || !IsTemperatureUnit(toUnit)) return std::nullopt;
    // Offsets cancel in a difference: 10 degC become 18 degF, not 50.
    return span / ScaleOf(fromUnit).perKelvin * ScaleOf(toUnit).perKelvin;
}

}  // namespace HartLib
