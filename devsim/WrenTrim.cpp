#include "devsim/WrenTrim.h"

namespace DevSim {

namespace {

constexpr const wchar_t* kDrilledValue = L"sensor1Drilled_value";
constexpr const wchar_t* kDigitalValue = L"sensor1_digital_value";
constexpr const wchar_t* kTrimPointSupported = L"sensor_trim_point_supported";
constexpr const wchar_t* kTrimPoint = L"sensor_1_trim_point";
constexpr const wchar_t* kTrimUnits = L"sensor_1_trim_units";
constexpr const wchar_t* kTrimUnits80 = L"sensor_1_trim_units_80";
constexpr const wchar_t* kLower80 = L"sensor_1_lower_trim_point_value_80";
constexpr const wchar_t* kUpper80 = L"sensor_1_upper_trim_point_value_80";
constexpr const wchar_t* kLower161 = L"sensor_1_lower_trim_point_value";
constexpr const wchar_t* kUpper161 = L"sensor_1_upper_trim_point_value";
constexpr const wchar_t* kCalibratorMode = L"calibrator_mode";
constexpr const wchar_t* kCalibratorMode161 = L"calibrator_mode_161";
constexpr const wchar_t* kTrimCode = L"device_variable_trim_code";
constexpr const wchar_t* kReadingUnits = L"sensor1_digital_units";

// A temperature in Kelvin from a units code (32 degC, 33 degF, 34 degR, 35 Kelvin), and back; false
// for a code that is no temperature.
bool ToKelvin(std::int64_t units, double value, double* kelvin)
{
    switch (units) {
    case 32: *kelvin = value + 273.15; return true;
    case 33: *kelvin = (value + 459.67) * 5.0 / 9.0; return true;
    case 34: *kelvin = value * 5.0 / 9.0; return true;
    case 35: *kelvin = value; return true;
    default: return false;
    }
}

bool FromKelvin(std::int64_t units, double kelvin, double* value)
{
    switch (units) {
    case 32: *value = kelvin - 273.15; return true;
    case 33: *value = kelvin * 9.0 / 5.0 - 459.67; return true;
    case 34: *value = kelvin * 9.0 / 5.0; return true;
    case 35: *value = kelvin; return true;
    default: return false;
    }
}

double Real(const std::map<std::wstring, Value>& state, const wchar_t* item)
{
    const auto found = state.find(item);
    return found != state.end() ? AsReal(found->second) : 0.0;
}

std::int64_t Integer(const std::map<std::wstring, Value>& state, const wchar_t* item)
{
    const auto found = state.find(item);
    return found != state.end() ? AsInteger(found->second) : 0;
}

}  // namespace

void WrenTrim::ShowReading(std::map<std::wstring, Value>& state) const
{
    state[kDrilledValue] = Value(m_input + m_correction);
    state[kDigitalValue] = Value(m_input + m_correction);
}

void WrenTrim::SetSensorInput(double input, std::map<std::wstring, Value>& state)
{
    m_input = input;
    ShowReading(state);
}

void WrenTrim::AfterWrite(std::uint16_t command, std::map<std::wstring, Value>& state)
{
    switch (command) {
    case kWriteTrimPoint: {
        const double applied = Real(state, kTrimPoint);
        const bool upper = Integer(state, kTrimPointSupported) == 2;
        state[upper ? kUpper80 : kLower80] = Value(applied);
        state[upper ? kUpper161 : kLower161] = Value(applied);
        state[kTrimUnits80] = Value(Integer(state, kTrimUnits));
        // The trim point is in the trim units; the reading in its own. Units that are no
        // temperature (ohm, mV) are taken as the reading's.
        double kelvin = 0.0, inReadingUnits = applied;
        const std::int64_t readingUnits = state.count(kReadingUnits) != 0 ? Integer(state, kReadingUnits) : 32;
        if (ToKelvin(Integer(state, kTrimUnits), applied, &kelvin))
            (void)FromKelvin(readingUnits, kelvin, &inReadingUnits);
        m_correction = inReadingUnits - m_input;
        ShowReading(state);
        break;
    }
    case kWriteCalibratorMode: state[kCalibratorMode161] = Value(Integer(state, kCalibratorMode)); break;
    case kWriteTrimCode:
        if (Integer(state, kTrimCode) != kRevertToFactoryTrim) break;
        m_correction = 0.0;
        state[kLower80] = Value(kFactoryLowerPoint);
        state[kUpper80] = Value(kFactoryUpperPoint);
        state[kLower161] = Value(kFactoryLowerPoint);
        state[kUpper161] = Value(kFactoryUpperPoint);
        ShowReading(state);
        break;
    default: break;
    }
}

}  // namespace DevSim
