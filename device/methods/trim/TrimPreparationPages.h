#pragma once
// The pages before a trim takes the applied input: the warnings that the reading is affected
// (WarnAffectLowerSensor, WarnAffectSensorCalibration), the question whether an active calibrator
// needs a steady sensor drive (ActiveCalibratorsRequireLowerSensor, ActiveCalibratorsRequire),
// and the 2-wire offset message of the trim start (SensorConnection2WOffset0Ohms).
//
// User-interface thread only.

#include "device/methods/trim/TrimMethodPage.h"

class WarnAffectLowerSensor : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(WarnAffectLowerSensor)

public:
    static constexpr UINT kDialogId = 8251;
    WarnAffectLowerSensor();

    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};

class WarnAffectSensorCalibration : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(WarnAffectSensorCalibration)

public:
    static constexpr UINT kDialogId = 8251;
    WarnAffectSensorCalibration();

    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};

class ActiveCalibratorsRequireLowerSensor : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(ActiveCalibratorsRequireLowerSensor)

public:
    static constexpr UINT kDialogId = 8254;
    static constexpr int kYes = 1095;
    static constexpr int kNo = 1096;
    ActiveCalibratorsRequireLowerSensor();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};

class ActiveCalibratorsRequire : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(ActiveCalibratorsRequire)

public:
    static constexpr UINT kDialogId = 8254;
    ActiveCalibratorsRequire();

    BOOL OnInitDialog() override;
    int HandleOKBtnClick() override;
    // Calibrator mode on; busy answers are repeated through the retry helper, then `done` runs.
    // A refusal ends on "AbortOnError" and `done` does not run.
    void TurnOnCalibratorMode(std::function<void()> done);
};

class SensorConnection2WOffset0Ohms : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(SensorConnection2WOffset0Ohms)

public:
    static constexpr UINT kDialogId = 8253;
    static constexpr int kMessage = 1093;
    static constexpr int kContinue = 1091;
    static constexpr int kAbort = 1092;
    SensorConnection2WOffset0Ohms();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;
};
