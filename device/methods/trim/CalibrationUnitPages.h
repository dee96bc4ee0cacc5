#pragma once
// The calibration-unit pages: the unit in which the applied input of a trim is entered, offered
// by sensor type. The choice is stored as the method value "sensor_1_trim_units" (a HART unit
// code) for EnterAppliedCalibration; nothing is written to the device. The two pages with several
// units preselect the unit the device reports on every activation: the sensor's digital units in
// the calibration, the trim units in a trim.
//
//   page                           units (radio id: code)
//   SelectCalibrationUnitMaxOhm    degC 1103:32, degF 1098:33, degR 1099:34, Kelvin 1100:35, mV 1101:36
//   SelectCalibrationUnitMinOhm    degC, degF, degR, Kelvin, ohm 1097:37
//   SelectCalibrationUnitMV        mV
//   SelectCalibrationUnitOhm       ohm
//   SelectCalibrationUnitNotUsed   Not Used 1104:250
//
// User-interface thread only.

#include "device/methods/trim/TrimMethodPage.h"

#include <optional>
#include <span>

namespace Wren::Trim {

struct UnitChoice {
    int radio;
    int code;
};

// The radio buttons of the unit choices.
inline constexpr int kRadioDegC = 1103;
inline constexpr int kRadioDegF = 1098;
inline constexpr int kRadioDegR = 1099;
inline constexpr int kRadioKelvin = 1100;
inline constexpr int kRadioMillivolt = 1101;
inline constexpr int kRadioOhm = 1097;
inline constexpr int kRadioNotUsed = 1104;

class CalibrationUnitPage : public TrimMethodPage {
    DECLARE_DYNAMIC(CalibrationUnitPage)

public:
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;

    // The radio button the unit code preselects (the first choice for a code not offered).
    static int PreselectedRadio(std::span<const UnitChoice> choices, int code);
    // The code of the checked radio button, 0 for none.
    static int CodeOfRadio(std::span<const UnitChoice> choices, int radio);
    // Whether the page preselects the unit the device holds (read as it shows).
    bool ReadsDevice() const { return _ReadsDevice; }

protected:
    CalibrationUnitPage(UINT dialogTemplateId, std::span<const UnitChoice> choices, bool readsDevice,
                        const char* trace);

private:
    // The unit the device holds; none when it could not be read.
    std::optional<int> CurrentUnit();
    void Preselect();

    std::span<const UnitChoice> _Choices;
    bool _ReadsDevice = false;
    const char* _Trace = "";
};

}  // namespace Wren::Trim

class SelectCalibrationUnitMaxOhm : public Wren::Trim::CalibrationUnitPage {
    DECLARE_DYNCREATE(SelectCalibrationUnitMaxOhm)

public:
    SelectCalibrationUnitMaxOhm();
};

class SelectCalibrationUnitMinOhm : public Wren::Trim::CalibrationUnitPage {
    DECLARE_DYNCREATE(SelectCalibrationUnitMinOhm)

public:
    SelectCalibrationUnitMinOhm();
};

class SelectCalibrationUnitMV : public Wren::Trim::CalibrationUnitPage {
    DECLARE_DYNCREATE(SelectCalibrationUnitMV)

public:
    SelectCalibrationUnitMV();
};

class SelectCalibrationUnitOhm : public Wren::Trim::CalibrationUnitPage {
    DECLARE_DYNCREATE(SelectCalibrationUnitOhm)

public:
    SelectCalibrationUnitOhm();
};

class SelectCalibrationUnitNotUsed : public Wren::Trim::CalibrationUnitPage {
    DECLARE_DYNCREATE(SelectCalibrationUnitNotUsed)

public:
    SelectCalibrationUnitNotUsed();
};
