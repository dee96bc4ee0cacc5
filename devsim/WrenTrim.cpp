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
        m_correction = applied - m_input;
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
