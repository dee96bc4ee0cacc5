#pragma once
// The pages after the trim point was written: PerformingLowerSensor gives the device 2 s with both
// buttons disabled, then shows the adjusted reading on "AdjustedReading"; the choice pages let the
// engineer accept the trim, trim again or go back to the factory trim (LowerSensorChoicePage in
// the trim methods, CalibrationChoicePage in the calibration). Accepting switches high power
// refresh and the calibrator mode off and empties the abort list.
//
// User-interface thread only.

#include "device/methods/trim/TrimMethodPage.h"

class PerformingLowerSensor : public Wren::Trim::TrimMethodPage {
    DECLARE_DYNCREATE(PerformingLowerSensor)

public:
    static constexpr UINT kDialogId = 8258;
    static constexpr UINT kWaitMs = 2000;
    PerformingLowerSensor();

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    void OnTimer(UINT_PTR timerId) override;
    int HandleOKBtnClick() override;
    void Read142and80();
};

namespace Wren::Trim {

class TrimChoicePage : public TrimMethodPage {
    DECLARE_DYNAMIC(TrimChoicePage)

public:
    static constexpr UINT kDialogId = 9756;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    int HandleOKBtnClick() override;

protected:
    TrimChoicePage(const wchar_t* pageName, bool calibration);

private:
    void SetUpChoice();

    const wchar_t* _GraphName;
    bool _Calibration;
};

}  // namespace Wren::Trim

class LowerSensorChoicePage : public Wren::Trim::TrimChoicePage {
    DECLARE_DYNCREATE(LowerSensorChoicePage)

public:
    LowerSensorChoicePage();
};

class CalibrationChoicePage : public Wren::Trim::TrimChoicePage {
    DECLARE_DYNCREATE(CalibrationChoicePage)

public:
    CalibrationChoicePage();
};
