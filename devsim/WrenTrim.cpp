/*
 * Turns an input and a correction into the sensor reading and moves the correction when a trim
 * command is written. The two numbers live in the object, while everything reported goes into the
 * state map that the caller passes in. AfterWrite reads its arguments from that map, so the
 * written items must be stored first, as CarryOutLocked does. Changes to the input or the
 * correction end in ShowReading, which puts their sum under both reading items.
 */
#include "devsim/WrenTrim.h"

#include "hartlib/HartUnits.h"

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
        const double applied = RealOf(state, kTrimPoint);
        const bool upper = IntegerOf(state, kTrimPointSupported) == 2;
        // Selector 2 means the upper point, any other value the lower; the point is kept under
        // both names because two commands report it.
        state[upper ? kUpper80 : kLower80] = Value(applied);
        state[upper ? kUpper161 : kLower161] = Value(applied);
        state[kTrimUnits80] = Value(IntegerOf(state, kTrimUnits));
        // The trim point is in the trim units; the reading in its own. Units that are no
        // temperature (ohm, mV) are taken as the reading's.
        const std::int64_t readingUnits =
            state.count(kReadingUnits) != 0 ? IntegerOf(state, kReadingUnits) : HartLib::kUnitDegC;
        const double inReadingUnits = HartLib::ConvertUnit(applied, static_cast<int>(IntegerOf(state, kTrimUnits)),
                                                           static_cast<int>(readingUnits))
                                          .value_or(applied);
        // Measured from the raw input, not from the shown reading, so repeated trims do not add
        // up. Input 21.5 trimmed to 25.0 gives 3.5, and a later input of 30.0 reads 33.5.
        m_correction = inReadingUnits - m_input;
        ShowReading(state);
        break;
    }
    case kWriteCalibratorMode: state[kCalibratorMode161] = Value(IntegerOf(state, kCalibratorMode)); break;
    case kWriteTrimCode:
        // Other trim codes change nothing here.
        if (IntegerOf(state, kTrimCode) != kRevertToFactoryTrim) break;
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
