#pragma once
// WrenTrim: sensor 1 of the Wren as its trim commands see it. The reading is the input applied to
// the sensor terminals plus the trim's correction. A trim point written with command 82 makes the
// reading equal the applied value at that point (the correction moves) and is reported by
// commands 80 and 161; command 164 with code 2 returns to the factory trim (no correction, the
// factory trim points). The calibrator mode written with command 159 is also the one command 161
// reports.
//
//   WrenTrim trim;
//   trim.SetSensorInput(25.0, state);        // the input the test applies
//   trim.AfterWrite(82, state);              // after a write stored its items
//
// Not thread-safe: the simulator calls it under its lock.

#include "devsim/Value.h"

#include <cstdint>
#include <map>
#include <string>

namespace DevSim {

class WrenTrim {
public:
    static constexpr std::uint16_t kWriteTrimPoint = 82;
    static constexpr std::uint16_t kWriteCalibratorMode = 159;
    static constexpr std::uint16_t kWriteTrimCode = 164;
    static constexpr std::int64_t kRevertToFactoryTrim = 2;
    static constexpr double kFactoryLowerPoint = 0.0;
    static constexpr double kFactoryUpperPoint = 100.0;

    // The input applied to sensor 1; the readings follow with the current correction.
    void SetSensorInput(double input, std::map<std::wstring, Value>& state);
    // After a write command stored its items in the state.
    void AfterWrite(std::uint16_t command, std::map<std::wstring, Value>& state);

private:
    void ShowReading(std::map<std::wstring, Value>& state) const;

    double m_input = 21.5;
    double m_correction = 0.0;
};

}  // namespace DevSim
